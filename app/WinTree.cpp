/*
 * Shows a window with a tree of the desktop window and its descendants, one row per window,
 * describing its class, process, thread, keyboard layout and program file. A reload empties the
 * tree and walks down from the desktop window: AddWindows gathers one chain of siblings, AddWindow
 * reads one of them, stores the result in a new node and calls AddWindows again for its children.
 * The tree's events draw text and icons from those stored rows, so the display is a snapshot that
 * stays as it was until the next reload. The popup menu and the two edits copy parts of a row to
 * the clipboard. ShowWinTree keeps a single form, building and placing it when there is none.
 */
#include "WinTree.h"

#include <algorithm>
#include <vector>

#include "DM.h"
#include "IndicatorPlatform.h"
#include "KeyboardLayouts.h"
#include "Overlays.h"
#include "Startup.h"
#include "frame/Clipbrd.h"
#include "vtree/Header.h"

// Null while no form exists. ShowWinTree sets it and the destructor clears it.
TfWinTree* fWinTree = nullptr;

namespace {

// Looked up in the system image list for the tree's first node, in place of the path of its
// process.
const wchar_t* const DesktopIcon = L"shell:::{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}";
// The three colour bytes are equal, so the blue-green-red order of TColor makes no difference.
constexpr TColor Gainsboro = 0xDCDCDC;
// The images of VIL_Images.
constexpr int32_t RefreshIndex = 0;
// Both indexes follow the order of the names given to NewSvgIconList in the constructor, so the
// two must change together.
constexpr int32_t ContentCopyIndex = 1;
// Window names are read into buffers of this many characters.
constexpr int NameBufferLength = 128;
// The session holds at most this many window handles: a longer sibling chain
// is windows moving in the Z order while the walk follows it.
constexpr size_t MaxSiblings = 65536;

// An entry's position is its column number: vstWinTreeGetText switches on 0 to 8 and
// vstWinTreeGetImageIndex tests 0, 5 and 7. Moving or inserting an entry means renumbering both.
const struct {
    const wchar_t* Header;
    int32_t Width;
    TAlignment Alignment;
} Columns[] = {
    {L"Window Class", 200, taLeftJustify}, {L"Title", 200, taLeftJustify},     {L"Handle", 70, taRightJustify},
    {L"Process ID", 70, taRightJustify},   {L"Thread ID", 70, taRightJustify}, {L"Layout", 80, taCenter},
    {L"Lang", 125, taLeftJustify},         {L"Filename", 150, taLeftJustify},  {L"Full Path", 250, taLeftJustify},
};

// What a name call wrote into Buffer: up to the length it answers or its
// first null, never beyond the buffer.
String BufferText(const wchar_t* Buffer, int Length) {
    // A Length of 0 gives an empty string without reading Buffer, which callers leave
    // uninitialised when a call fails. A Length of 300 is cut to 127, and wcsnlen then stops at
    // the first null before that.
    return String(Buffer, wcsnlen(Buffer, static_cast<size_t>(std::clamp(Length, 0, NameBufferLength - 1))));
}

// The language of the thread's keyboard layout, read with the input of this
// thread attached to it.
void ReadThreadLanguage(DWORD ThreadId, TWinTree& Row) {
    // A thread needs no attaching to itself. Attached remembers whether the call succeeded, so
    // that the detach below undoes only an attachment made here; the layout is read either way.
    const DWORD Own = GetCurrentThreadId();
    const bool Attached = ThreadId != Own && AttachThreadInput(Own, ThreadId, TRUE);
    // The low word of a layout handle is its language identifier: 0x04090409 gives 0x0409, English
    // (United States).
    const LANGID Language = LOWORD(reinterpret_cast<uintptr_t>(KeyboardLayoutSource().ThreadLayout(ThreadId)));
    // Detached as soon as the layout is read, because attached threads share their input state,
    // such as focus and key state.
    if (Attached) AttachThreadInput(Own, ThreadId, FALSE);
    wchar_t Name[NameBufferLength];
    // For a buffer that is too small this call answers the length it needs, not the length
    // written, which is why BufferText limits it.
    Row.LanguageName = BufferText(Name, static_cast<int>(VerLanguageNameW(Language, Name, NameBufferLength)));
    if (KeyboardLayoutSource().LocaleInfo(Language, LOCALE_SISO639LANGNAME, Row.ISO639))
        Row.ISO639 = UpperCase(Row.ISO639);
    // The country code also serves as the name under which vstWinTreeGetImageIndex finds the flag.
    if (KeyboardLayoutSource().LocaleInfo(Language, LOCALE_SISO3166CTRYNAME, Row.ISO3166))
        Row.ISO3166 = UpperCase(Row.ISO3166);
}

// Name is reused, so the class name is copied into the row before the title overwrites it. A
// window that closes midway leaves blank or zero fields here; AddWindow checks for that afterwards
// and drops the row.
TWinTree ReadWindow(HWND Window) {
    TWinTree Row;
    wchar_t Name[NameBufferLength];
    Row.ClassName = ShownClassName(BufferText(Name, GetClassNameW(Window, Name, NameBufferLength)));
    Row.Title = BufferText(Name, GetWindowTextW(Window, Name, NameBufferLength));
    Row.Handle = Window;
    DWORD ProcessId = 0;
    Row.ThreadId = GetWindowThreadProcessId(Window, &ProcessId);
    Row.ProcessId = ProcessId;
    ReadThreadLanguage(Row.ThreadId, Row);
    ProcessImagePath(ProcessId, Row.FullPath);
    return Row;
}

// The shell icon of a path; -1 for a blank one.
TImageIndex PathIcon(const String& Path) {
    return Trim(Path).empty() ? -1 : DM->SysImageList->ImageIndexOf(Path, false);
}

void SetBoldCaptionFont(TSkCustomItem* Item) {
    Item->FontSettings()->SetStyle(TFontStyles{fsBold});
    Item->FontSettings()->SetSize(90);
}

// A flat panel along one side of Parent, Height design pixels high.
TPanel* NewBar(TWinControl* Parent, TAlign Align, int32_t Height) {
    // The parent owns the panel and so frees it. Height counts for a top or bottom bar; for a bar
    // on the right the alignment sets the height and the caller sets the width.
    auto* Panel = new TPanel(Parent);
    Panel->SetBevelOuter(bvNone);
    Panel->SetParent(Parent);
    Panel->SetAlign(Align);
    Panel->SetHeight(Height);
    return Panel;
}

// A caption at Left design pixels, centred in Parent's height.
TLabel* NewLabel(TWinControl* Parent, int32_t Left, const String& Caption) {
    // Top is worked out once, so Parent must have its final height before this is called: a label
    // 15 high in a bar of 35 goes to 10.
    auto* Label = new TLabel(Parent);
    Label->SetParent(Parent);  // measured in the parent's font
    Label->SetCaption(Caption);
    Label->SetLeft(Left);
    Label->SetTop((Parent->Height() - Label->Height()) / 2);
    return Label;
}

}  // namespace

// These are window classes that the system itself registers under numbers. The readable name is
// what the row stores, so the edit and the copy commands also give "Dialog Box" and not "#32770".
String ShownClassName(const String& WindowClass) {
    if (WindowClass == L"#32769") return L"Desktop";
    if (WindowClass == L"#32770") return L"Dialog Box";
    if (WindowClass == L"#32771") return L"Task Switch Window";
    return WindowClass;
}

// The order of the steps matters: the menu and the panels use VIL_Images, the tree takes the
// finished menu, and ReloadTree needs the tree, the hidden windows switch and the path list's
// settings.
TfWinTree::TfWinTree(TComponent* AOwner) : TForm(AOwner), FFullPaths(std::make_unique<TStringList>()) {
    SetCaption(L"Windows Tree");
    SetSegoeFont(this, 12);
    // Lets the form see Escape before the focused control does, which FormKeyDown relies on to
    // close it.
    SetKeyPreview(true);
    SetShowHint(true);
    RECT Frame = {0, 0, 1234, 711};  // the client area, in a frame of the design density
    // The call grows the rectangle outwards, so left and top turn negative and the window's size
    // is the difference of the edges.
    AdjustWindowRectExForDpi(&Frame, WS_OVERLAPPEDWINDOW, FALSE, 0, USER_DEFAULT_SCREEN_DPI);
    SetBounds(0, 0, Frame.right - Frame.left, Frame.bottom - Frame.top);
    VIL_Images = DM->NewSvgIconList(this, ScaleByDpi(20), {L"Navigation\\refresh", L"Edit\\content_copy"});
    CreatePopupMenu();
    CreateTopPanel();
    CreateBottomPanel();
    CreateTree();
    // Duplicates are ignored only in a sorted list. Many windows share a program, and this way
    // ReloadTree asks for the icon of each path once.
    FFullPaths->SetSorted(true);
    FFullPaths->SetDuplicates(dupIgnore);
    OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    ReloadTree();
}

TfWinTree::~TfWinTree() {
    // The next ShowWinTree then builds a new form instead of using a freed one. The test leaves
    // the pointer alone when it names another instance.
    if (fWinTree == this) fWinTree = nullptr;
}

void TfWinTree::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Gives the window a taskbar button of its own even though it may have an owner. The inherited
    // call comes first because it fills in Params.
    Params.ExStyle |= WS_EX_APPWINDOW;
}

void TfWinTree::CreateTopPanel() {
    PanelTop = NewBar(this, alTop, 30);
    btnReload = new TPngSpeedButton(this);
    btnReload->SetBounds(0, 0, 30, 30);
    btnReload->SetFlat(true);
    btnReload->SetHint(L"Update");
    btnReload->SetImages(VIL_Images);
    btnReload->SetImageIndex(RefreshIndex);
    btnReload->SetParent(PanelTop);
    btnReload->OnClick = [this](TObject*) { ReloadTree(); };
    swShowHiddenWindows = new TNvSwitch(this);
    swShowHiddenWindows->SetParent(PanelTop);
    swShowHiddenWindows->SetLeft(40);
    swShowHiddenWindows->SetTop((PanelTop->Height() - swShowHiddenWindows->Height()) / 2);
    // Hidden windows are left out during the walk, not while painting, so a change of the switch
    // needs a new walk.
    swShowHiddenWindows->OnClick = [this](TObject*) { ReloadTree(); };
    lblShowHiddenWindows = NewLabel(PanelTop, 40 + 52, L"Show Hidden Windows");
}

TButtonedEdit* TfWinTree::NewCopyEdit(TWinControl* Parent, int32_t Left) {
    auto* Edit = new TButtonedEdit(this);
    Edit->SetReadOnly(true);
    Edit->SetBorderStyle(bsNone);
    Edit->SetColor(Gainsboro);
    SetSegoeFont(Edit, 13, {fsBold});
    Edit->SetImages(VIL_Images);
    Edit->RightButton()->SetImageIndex(ContentCopyIndex);
    Edit->RightButton()->SetHint(L"Copy to Clipboard");
    Edit->RightButton()->SetVisible(true);
    // Both edits share this handler, which tells them apart by Sender.
    Edit->OnRightButtonClick = [this](TObject* Sender) { edWindowsClassRightButtonClick(Sender); };
    Edit->SetParent(Parent);
    Edit->SetBounds(Left, (Parent->Height() - Edit->Height()) / 2, 270, Edit->Height());
    return Edit;
}

void TfWinTree::CreateBottomPanel() {
    PanelBottom = NewBar(this, alBottom, 35);
    lblWindowsClass = NewLabel(PanelBottom, 8, L"Window Class:");
    edWindowsClass = NewCopyEdit(PanelBottom, 100);
    lblProcessName = NewLabel(PanelBottom, 390, L"Process Name:");
    edProcessName = NewCopyEdit(PanelBottom, 482);
    // A strip along the right edge keeps the button there as the form is sized.
    TPanel* CloseStrip = NewBar(PanelBottom, alRight, 35);
    // The button is 90 wide at the strip's left, which leaves a gap of 8 to the window's edge.
    CloseStrip->SetWidth(98);
    btnClose = new TSpeedButton(this);
    btnClose->SetCaption(L"Close");
    btnClose->SetParent(CloseStrip);
    btnClose->SetBounds(0, 2, 90, 30);
    btnClose->OnClick = [this](TObject*) { Close(); };
}

// Narrows the process name edit when the Close strip would otherwise cover it. At 96 DPI the edit
// starts at 482: with the strip at 1136 there is room for 646 and it gets 270, with the strip at
// 702 it gets 212. The strip's position is right only after the form has been aligned.
void TfWinTree::FitBottomRow() {
    const int32_t Room = btnClose->Parent()->Left() - ScaleByDpi(8) - edProcessName->Left();
    edProcessName->SetWidth(std::min(ScaleByDpi(270), Room));
}

void TfWinTree::CreateTree() {
    vstWinTree = new TVirtualStringTree(this);
    // AddWindow stores a TWinTree in each node and the events read it back, so the type is set
    // before any node is added.
    vstWinTree->SetNodeDataType<TWinTree>();
    vstWinTree->SetParent(this);
    vstWinTree->SetAlign(alClient);
    SetSegoeFont(vstWinTree, 11);
    TVTHeader* Header = vstWinTree->Header();
    for (const auto& Column : Columns) {
        TVirtualTreeColumn* Added = Header->Columns()->Add();
        Added->SetText(Column.Header);
        Added->SetWidth(Column.Width);
        Added->SetAlignment(Column.Alignment);
    }
    Header->SetHeight(24);
    Header->SetOptions(Header->Options() | hoVisible);
    vstWinTree->SetImages(DM->SysImageList);
    // The flags are a separate list, asked for with the kind ikState, while the shell icons are
    // asked for as normal images.
    vstWinTree->SetStateImages(DM->IL_Flag16);
    vstWinTree->SetDefaultNodeHeight(static_cast<uint32_t>(17));
    TCustomStringTreeOptions* Options = vstWinTree->TreeOptions();
    Options->SetPaintOptions((Options->PaintOptions() - toShowTreeLines) | toShowButtons | toShowRoot |
                             toShowVertGridLines | toFullVertGridLines);
    // A right click also selects the row it hits, so the popup menu acts on the row under the
    // mouse.
    Options->SetSelectionOptions(Options->SelectionOptions() | toFullRowSelect | toRightClickSelect |
                                 toAlwaysSelectNode);
    vstWinTree->SetHintMode(hmTooltip);
    vstWinTree->SetShowHint(true);
    TStringList Formats;
    Formats.Add(L"Plain text");
    Formats.Add(L"Unicode text");
    vstWinTree->SetClipboardFormats(&Formats);
    vstWinTree->SetPopupMenu(pmWinTree);
    vstWinTree->OnGetText = [this](TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                   TVSTTextType TextType,
                                   String& CellText) { vstWinTreeGetText(Sender, Node, Column, TextType, CellText); };
    vstWinTree->OnGetImageIndex = [this](TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind,
                                         TColumnIndex Column, bool& Ghosted, TImageIndex& ImageIndex) {
        vstWinTreeGetImageIndex(Sender, Node, Kind, Column, Ghosted, ImageIndex);
    };
    vstWinTree->OnChange = [this](TBaseVirtualTree* Sender, PVirtualNode Node) { vstWinTreeChange(Sender, Node); };
}

// Items appear in the order of these calls, so the order in CreatePopupMenu is the order of the
// menu.
TSkItem* TfWinTree::NewCommandItem(const String& Caption, const TNotifyEvent& Click) {
    auto* Item = new TSkItem(pmWinTree);
    Item->SetCaption(Caption);
    Item->OnClick = Click;
    pmWinTree->Items()->Add(Item);
    return Item;
}

// A heading label, the copy item below it, and a separator after them.
TSkItem* TfWinTree::NewCopyItem(const String& Heading, TSkLabelItem*& Label) {
    Label = new TSkLabelItem(pmWinTree);
    Label->SetCaption(Heading);
    Label->FontSettings()->SetColor(clHighlight);
    SetBoldCaptionFont(Label);
    pmWinTree->Items()->Add(Label);
    // Starts without a caption: pmWinTreePopup fills in caption and hint whenever the menu opens.
    TSkItem* Item = NewCommandItem(String(), [this](TObject* Sender) { pmm_CopyToClipboardClick(Sender); });
    SetBoldCaptionFont(Item);
    Item->SetImageIndex(ContentCopyIndex);
    pmWinTree->Items()->Add(new TSkSeparatorItem(pmWinTree));
    return Item;
}

void TfWinTree::CreatePopupMenu() {
    pmWinTree = new TSkPopupMenu(this);
    pmWinTree->SetImages(VIL_Images);
    pmm_CopyToClipboard = NewCopyItem(L"Copy text", pml_CopyText);
    pmm_CopyToClipboard_Class = NewCopyItem(L"Copy Window Class", pml_CopyWindowClass);
    pmm_CopyToClipboard_Filename = NewCopyItem(L"Copy Process Name", pml_CopyProcessName);
    pmm_ExpandAll = NewCommandItem(L"Expand All", [this](TObject* Sender) { pmm_ExpandAllClick(Sender); });
    pmm_CollapseAll = NewCommandItem(L"Collapse All", [this](TObject* Sender) { pmm_CollapseAllClick(Sender); });
    pmWinTree->Items()->Add(new TSkSeparatorItem(pmWinTree));
    pmm_Update = NewCommandItem(L"Update", [this](TObject*) { ReloadTree(); });
    pmm_Update->SetImageIndex(RefreshIndex);
    pmWinTree->OnPopup = [this](TObject* Sender) { pmWinTreePopup(Sender); };
}

// ---- The walk -------------------------------------------------------------------------

void TfWinTree::ReloadTree() {
    vstWinTree->Clear();
    FFullPaths->Clear();
    vstWinTree->BeginUpdate();
    {
        // Ends the update even when the walk throws; otherwise the tree would stay locked against
        // repainting.
        TFinally EndUpdate([this] { vstWinTree->EndUpdate(); });
        AddWindows(nullptr, GetDesktopWindow());
    }
    if (PVirtualNode Desktop = vstWinTree->GetFirst()) vstWinTree->SetExpanded(Desktop, true);
    // Fills the shell's icon cache before the rows are painted.
    for (int32_t Index = 0; Index < FFullPaths->Count(); ++Index) {
        const String& Path = (*FFullPaths)[Index];
        // A path without a file name, such as the empty one of a process whose image path could
        // not be read, is skipped.
        if (!Trim(ExtractFileName(Path)).empty()) DM->SysImageList->ImageIndexOf(Path, false);
    }
}

// The siblings are taken before any is read, so that one closed meanwhile
// does not cut the chain of the next ones.
void TfWinTree::AddWindows(PVirtualNode Parent, HWND First) {
    std::vector<HWND> Siblings;
    // The limit applies to one chain of siblings; the children of each window start a count of
    // their own.
    for (HWND Window = First; Window && Siblings.size() < MaxSiblings; Window = GetWindow(Window, GW_HWNDNEXT))
        Siblings.push_back(Window);
    for (HWND Window : Siblings) AddWindow(Parent, Window);
}

// A window closed while it is read gets no row, nor do its children.
void TfWinTree::AddWindow(PVirtualNode Parent, HWND Window) {
    // Leaving here skips the children too. That loses no visible window, since IsWindowVisible is
    // also false for a window with a hidden ancestor.
    if (!swShowHiddenWindows->Checked() && !IsWindowVisible(Window)) return;
    TWinTree Row = ReadWindow(Window);
    // Tested after the read, because the window can close at any moment during it. No node exists
    // yet, so nothing has to be undone.
    if (!IsWindow(Window)) return;
    PVirtualNode Node = vstWinTree->AddChild(Parent);
    // The path is taken before the next statement moves Row into the node and leaves its strings
    // unspecified.
    FFullPaths->Add(Row.FullPath);
    *vstWinTree->GetNodeData<TWinTree>(Node) = std::move(Row);
    // Without children GetWindow answers null, AddWindows finds no siblings and the recursion
    // ends.
    AddWindows(Node, GetWindow(Window, GW_CHILD));
}

// ---- The tree's events ----------------------------------------------------------------

void TfWinTree::vstWinTreeGetText(TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column, TVSTTextType,
                                  String& CellText) {
    const TWinTree& Row = *vstWinTree->GetNodeData<TWinTree>(Node);
    switch (Column) {
    case 0:
        CellText = Row.ClassName;
        break;
    case 1:
        CellText = Row.Title;
        break;
    case 2:
        // The handle is shown as a signed decimal number: 0x10010 reads 65552.
        CellText = IntToStr(static_cast<int64_t>(reinterpret_cast<intptr_t>(Row.Handle)));
        break;
    case 3:
        CellText = IntToStr(static_cast<int64_t>(Row.ProcessId));
        break;
    case 4:
        CellText = IntToStr(static_cast<int64_t>(Row.ThreadId));
        break;
    case 5:
        // English (United States) reads "EN-US".
        CellText = Row.ISO639 + L"-" + Row.ISO3166;
        break;
    case 6:
        CellText = Row.LanguageName;
        break;
    case 7:
        CellText = ExtractFileName(Row.FullPath);
        break;
    case 8:
        CellText = Row.FullPath;
        break;
    }
}

void TfWinTree::vstWinTreeGetImageIndex(TBaseVirtualTree*, PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                                        bool&, TImageIndex& ImageIndex) {
    const TWinTree& Row = *vstWinTree->GetNodeData<TWinTree>(Node);
    // A selected row asks with a kind of its own and gets the same icon.
    const bool Normal = Kind == ikNormal || Kind == ikSelected;
    if (Column == 0 && Normal) {
        // The first node is the desktop at level 0, and level 1 holds the top-level windows.
        // Deeper rows keep the ImageIndex they came with, so a program's icon is not repeated on
        // all its child windows in this column.
        if (Node == vstWinTree->GetFirst())
            ImageIndex = DM->SysImageList->ImageIndexOf(DesktopIcon, false);
        else if (vstWinTree->GetNodeLevel(Node) == 1)
            ImageIndex = PathIcon(Row.FullPath);
    } else if (Column == 5 && Kind == ikState) {
        ImageIndex = DM->IL_Flag16->FindIndexByName(Row.ISO3166);
    } else if (Column == 7 && Normal) {
        ImageIndex = PathIcon(Row.FullPath);
    }
}

void TfWinTree::vstWinTreeChange(TBaseVirtualTree*, PVirtualNode Node) {
    // Without a node the edits keep the last row's texts.
    if (!Node) return;
    const TWinTree& Row = *vstWinTree->GetNodeData<TWinTree>(Node);
    edWindowsClass->SetText(Row.ClassName);
    edProcessName->SetText(ExtractFileName(Row.FullPath));
}

// ---- Commands ---------------------------------------------------------------------------

void TfWinTree::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_ESCAPE) Close();
}

void TfWinTree::pmm_ExpandAllClick(TObject*) { vstWinTree->FullExpand(); }

void TfWinTree::pmm_CollapseAllClick(TObject*) {
    vstWinTree->FullCollapse();
    // Collapsing everything closes the desktop's node as well; opening it again keeps the
    // top-level windows in view.
    if (PVirtualNode Root = vstWinTree->GetFirst()) vstWinTree->SetExpanded(Root, true);
}

void TfWinTree::edWindowsClassRightButtonClick(TObject* Sender) {
    auto* Edit = static_cast<TButtonedEdit*>(Sender);
    Edit->SelectAll();
    // Focus makes the selection visible as a sign of what was copied. SetFocus raises an exception
    // on a control that cannot take it, hence the test.
    if (Edit->CanFocus()) Edit->SetFocus();
    Clipboard()->SetAsText(Edit->Text());
}

// The cell under the mouse when it is one of the focused row (a right click
// focuses the row it hits), else the focused cell (the menu key).
TColumnIndex TfWinTree::PopupColumn(PVirtualNode Node) {
    TPoint At;
    GetCursorPos(&At);
    At = vstWinTree->ScreenToClient(At);
    THitInfo Hit;
    vstWinTree->GetHitTestInfoAt(At.x, At.y, true, Hit);
    // With the mouse over the Title cell of the focused row this gives 1. Over another row, or
    // where HitColumn is negative because no column was hit, the focused column is used.
    return Hit.HitNode == Node && Hit.HitColumn >= 0 ? Hit.HitColumn : vstWinTree->FocusedColumn();
}

void TfWinTree::pmWinTreePopup(TObject*) {
    PVirtualNode Node = vstWinTree->FocusedNode();
    if (!Node) return;
    const String Text = vstWinTree->Text(Node, PopupColumn(Node));
    // The hint carries the text to pmm_CopyToClipboardClick, which copies Hint and not the
    // caption.
    pmm_CopyToClipboard->SetHint(Text);
    pmm_CopyToClipboard->SetCaption(Text);
    const bool HasText = !Trim(Text).empty();
    // A blank cell leaves nothing to copy, so the item goes together with its heading.
    pmm_CopyToClipboard->SetVisible(HasText);
    pml_CopyText->SetVisible(HasText);
    const TWinTree& Row = *vstWinTree->GetNodeData<TWinTree>(Node);
    pmm_CopyToClipboard_Class->SetHint(Row.ClassName);
    pmm_CopyToClipboard_Class->SetCaption(Row.ClassName);
    const String FileName = ExtractFileName(Row.FullPath);
    pmm_CopyToClipboard_Filename->SetHint(FileName);
    pmm_CopyToClipboard_Filename->SetCaption(FileName);
}

void TfWinTree::pmm_CopyToClipboardClick(TObject* Sender) {
    // Serves the three copy items alike; what is copied was fixed when the menu opened.
    Clipboard()->SetAsText(static_cast<TTBCustomItem*>(Sender)->Hint());
}

void ShowWinTree(TComponent* Owner) {
    if (!fWinTree) {
        fWinTree = new TfWinTree(Owner);
        fWinTree->AfterConstruction();
        // Centred on the owner's window, or on the primary screen without
        // one, and kept wholly on the work area of the monitor it is on,
        // made smaller where it is larger.
        RECT Area = IndicatorPlatform().PrimaryWorkArea();
        auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner);
        // Replaces the work area as the rectangle to centre on. HandleAllocated is asked first
        // because Handle would create a window for an owner that has none yet.
        if (OwnerForm && OwnerForm->HandleAllocated()) GetWindowRect(OwnerForm->Handle(), &Area);
        const TRect Work = IndicatorPlatform().WorkAreaAt(CenterPoint(Area));
        // The size is limited before the position, since std::clamp requires that its lower bound
        // not exceed its upper one. On a work area from 0 to 1920, a form 1250 wide over an owner
        // from 100 to 900 would start at -125 and is moved to 0; the furthest it may start is 670.
        const int32_t Width = std::min<int32_t>(fWinTree->Width(), Work.right - Work.left);
        const int32_t Height = std::min<int32_t>(fWinTree->Height(), Work.bottom - Work.top);
        const int32_t Left = std::clamp<int32_t>((Area.left + Area.right - Width) / 2, Work.left, Work.right - Width);
        const int32_t Top = std::clamp<int32_t>((Area.top + Area.bottom - Height) / 2, Work.top, Work.bottom - Height);
        fWinTree->SetBounds(Left, Top, Width, Height);
    }
    // A form that exists already is shown with the rows of its last walk.
    fWinTree->Show();
    fWinTree->FitBottomRow();  // laid out by now at the window's size
}
