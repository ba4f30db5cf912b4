// The Exclude List page: the two check-box trees of window classes and
// program file names, their editing, Apply and Reset, and the capture of the
// window under the pointer.
#include "DM.h"
#include "MainWindow.h"
#include "MouseHook.h"
#include "Overlays.h"
#include "SettingsPages.h"
#include "Startup.h"

namespace {

// The text of a row as stored: the entry after its flag and separator, at
// most 256 characters.
String EntryText(const String& Entry) { return Entry.substr(std::min<size_t>(2, Entry.size()), 256); }

// Ends a tree's update however the fill ends.
class TTreeUpdate {
public:
    explicit TTreeUpdate(TBaseVirtualTree& Tree) : FTree(Tree) { FTree.BeginUpdate(); }
    ~TTreeUpdate() { FTree.EndUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TBaseVirtualTree& FTree;
};

void FillExcludeTree(TVirtualStringTree& Tree, const TStringList& Entries) {
    Tree.Clear();
    TTreeUpdate Update(Tree);
    for (int32_t I = 0; I < Entries.Count(); ++I) {
        const String Entry = Entries[I];
        const PVirtualNode Node = Tree.AddChild(nullptr);
        Tree.SetCheckState(Node, !Entry.empty() && Entry[0] == L'1' ? csCheckedNormal : csUncheckedNormal);
        Tree.GetNodeData<TStringData>(Node)->Text = EntryText(Entry);
    }
}

void ReadExcludeTree(TVirtualStringTree& Tree, TStringList& Entries) {
    Entries.Clear();
    for (PVirtualNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
        Entries.Add((Tree.CheckState(Node) == csCheckedNormal ? L"1;" : L"0;") + Tree.GetNodeData<TStringData>(Node)->Text);
}

// A check-box tree of one editable column without a header.
TVirtualStringTree* NewExcludeTree(TfMain* Owner, TWinControl* Parent, const String& Name) {
    auto* Tree = new TVirtualStringTree(Owner);
    Tree->SetName(Name);
    Tree->SetNodeDataType<TStringData>();
    Tree->SetParent(Parent);
    Tree->SetAlign(alClient);
    Tree->SetBorderStyle(bsNone);
    Tree->SetDefaultNodeHeight(17);
    Tree->Header()->Columns()->Add();
    Tree->Header()->SetAutoSizeIndex(0);
    Tree->Header()->SetOptions((Tree->Header()->Options() - hoVisible) | hoAutoResize);
    TCustomVirtualTreeOptions& Options = *Tree->TreeOptions();
    Options.SetMiscOptions(Options.MiscOptions() | toCheckSupport | toEditable | toEditOnClick);
    Options.SetSelectionOptions(Options.SelectionOptions() | toFullRowSelect | toAlwaysSelectNode |
                                toSelectNextNodeOnRemoval);
    Tree->OnInitNode = [Owner](TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                               TVirtualNodeInitStates& States) {
        Owner->vstExclude_WindowClassInitNode(Sender, ParentNode, Node, States);
    };
    Tree->OnGetText = [Owner](TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TVSTTextType Type,
                              String& Text) { Owner->vstExclude_WindowClassGetText(Sender, Node, Column, Type, Text); };
    Tree->OnNewText = [Owner](TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, const String& Text) {
        Owner->vstExclude_WindowClassNewText(Sender, Node, Column, Text);
    };
    Tree->OnKeyDown = [Owner](TObject* Sender, WORD& Key, TShiftState Shift) {
        Owner->vstExclude_WindowClassKeyDown(Sender, Key, Shift);
    };
    return Tree;
}

// A panel of Parent, aligned by Align.
TPanel* NewExcludePanel(TfMain* Owner, TWinControl* Parent, TAlign Align, int32_t Size) {
    auto* Panel = new TPanel(Owner);
    Panel->SetBevelOuter(bvNone);
    Panel->SetParent(Parent);
    Panel->SetAlign(Align);
    if (Align == alLeft) Panel->SetWidth(Size);
    if (Align == alTop || Align == alBottom) Panel->SetHeight(Size);
    return Panel;
}

// A label of Parent at Left, Top.
TLabel* NewExcludeLabel(TfMain* Owner, TWinControl* Parent, const String& Caption, int32_t Left, int32_t Top) {
    auto* Label = new TLabel(Owner);
    Label->SetParent(Parent);
    Label->SetCaption(Caption);
    Label->SetLeft(Left);
    Label->SetTop(Top);
    return Label;
}

// A button at Left in a row, Width x 25.
TSpeedButton* NewExcludeButton(TfMain* Owner, TWinControl* Parent, int32_t Left, int32_t Width) {
    auto* Button = new TSpeedButton(Owner);
    Button->SetParent(Parent);
    Button->SetBounds(Left, 3, Width, 25);
    return Button;
}

// A flat add button of Parent at Left, running Action, showing the icon
// IconName of Icons and the action's hint.
void NewAddButton(TfMain* Owner, TWinControl* Parent, int32_t Left, TAction* Action, TCustomImageList* Icons,
                  const wchar_t* IconName) {
    TSpeedButton* Button = NewExcludeButton(Owner, Parent, Left, 28);
    Button->SetFlat(true);
    Button->SetAction(Action);
    Button->SetShowHint(true);
    if (!Icons) return;
    Button->SetImages(Icons);
    Button->SetImageIndex(Icons->GetIndexByName(IconName));
}

// A strip Width design pixels wide at the right end of Header, for its
// add buttons, which so keep to the end however wide the list is.
TPanel* NewButtonStrip(TfMain* Owner, TWinControl* Header, int32_t Width) {
    TPanel* Strip = NewExcludePanel(Owner, Header, alRight, 0);
    Strip->SetWidth(Width);
    return Strip;
}

// An action with a hint and no caption: its buttons show an icon alone.
TAction* NewExcludeAction(TfMain* Owner, const String& Name, const String& Hint, TNotifyEvent OnExecute) {
    auto* Action = new TAction(Owner);
    Action->SetName(Name);
    Action->SetActionList(Owner->ActionList);
    Action->SetHint(Hint);
    Action->OnExecute = std::move(OnExecute);
    return Action;
}

// A header row with a switch and its caption above Tree's place.
TNvSwitch* NewExcludeHeader(TfMain* Owner, TWinControl* Parent, const String& Name, const String& Caption) {
    TPanel* Header = NewExcludePanel(Owner, Parent, alTop, 31);
    auto* Switch = new TNvSwitch(Owner);
    Switch->SetName(Name);
    Switch->SetParent(Header);
    Switch->SetBounds(4, 5, 44, Switch->Height());
    Switch->SetChecked(true);
    NewExcludeLabel(Owner, Header, Caption, 54, 8);
    return Switch;
}

}  // namespace

void TSettings::FillExcludePages(TfMain& Form) {
    TFillingPage Filling(IsFillingExcludePages);
    Form.swDontShowByWindowClass->SetChecked(IsDontShowByWindowClass);
    Form.swDontShowByApplicationFilename->SetChecked(IsDontShowByApplicationFilename);
    FillExcludeTree(*Form.vstExclude_WindowClass, *SL_Exclude_WindowClass);
    FillExcludeTree(*Form.vstExclude_AppName, *SL_Exclude_AppFileName);
}

void TSettings::ReadExcludePages(TfMain& Form) {
    IsDontShowByWindowClass = Form.swDontShowByWindowClass->Checked();
    IsDontShowByApplicationFilename = Form.swDontShowByApplicationFilename->Checked();
    ReadExcludeTree(*Form.vstExclude_WindowClass, *SL_Exclude_WindowClass);
    ReadExcludeTree(*Form.vstExclude_AppName, *SL_Exclude_AppFileName);
}

void TfMain::CreateExcludePage() {
    TPanel* Top = NewExcludePanel(this, Panel_ExcludeList, alTop, 75);
    Top->SetColor(clWhite);
    // Orange-red lines, each below the last, the panel as high as they need.
    // A text grows a little more than its design size at higher densities,
    // so the lines keep a gap that takes that up.
    constexpr int32_t LineGap = 2;
    int32_t Line = 4;
    const auto AddLine = [&](const String& Text, int32_t Height, TFontStyles Style) {
        auto* Label = new TLabel(this);
        Label->Font()->SetName(L"Segoe UI");
        Label->Font()->SetHeight(-Height);
        Label->Font()->SetStyle(Style);
        Label->Font()->SetColor(0x0045FF);
        Label->SetParent(Top);
        Label->SetCaption(Text);
        Label->SetLeft(16);
        Label->SetTop(Line);
        Line += Label->Height() + LineGap;
    };
    AddLine(L"When you see \"Windows Class\" and \"Application Name\" on mouse indicator:", 13, {});
    for (const wchar_t* Text : {L"Press", L"[Left Shift] + [Right Shift]", L"to copy text to lists"})
        AddLine(Text, 16, {fsBold});
    Top->SetHeight(std::max(Top->Height(), Line + 4));

    TPanel* Bottom = NewExcludePanel(this, Panel_ExcludeList, alBottom, 30);
    btnExcludeListReset = NewExcludeButton(this, Bottom, 8, 90);
    btnExcludeListReset->SetCaption(L"Reset");
    btnExcludeListReset->OnClick = [this](TObject* S) { btnExcludeListResetClick(S); };
    btnExcludeListApply = NewExcludeButton(this, Bottom, 106, 90);
    btnExcludeListApply->SetCaption(L"Apply");
    btnExcludeListApply->Font()->SetStyle({fsBold});
    btnExcludeListApply->OnClick = [this](TObject* S) { btnExcludeListApplyClick(S); };
    NewExcludeLabel(this, Bottom, L"[F2], [Enter] - Edit", 210, 1)->Font()->SetColor(clGray);
    NewExcludeLabel(this, Bottom, L"[Del] - Delete", 210, 15)->Font()->SetColor(clGray);

    ActionList = new TActionList(this);
    Act_AddWinClassName = NewExcludeAction(this, L"Act_AddWinClassName", L"Add",
                                           [this](TObject* S) { Act_AddWinClassNameExecute(S); });
    Act_AddAppName = NewExcludeAction(this, L"Act_AddAppName", L"Add", [this](TObject* S) { Act_AddAppNameExecute(S); });
    Act_AddAppNameFromFolder = NewExcludeAction(this, L"Act_AddAppNameFromFolder", L"Add via Open Dialog",
                                                [this](TObject* S) { Act_AddAppNameFromFolderExecute(S); });
    OpenDialog = new TOpenDialog(this);
    TVirtualImageList* AddIcons = DM ? DM->NewSvgIconList(this, ScaleByDpi(16), {L"plus", L"folder-plus"}) : nullptr;

    TPanel* Left = NewExcludePanel(this, Panel_ExcludeList, alLeft, 300);
    swDontShowByWindowClass = NewExcludeHeader(this, Left, L"swDontShowByWindowClass", L"Don't show by Window Class");
    NewAddButton(this, NewButtonStrip(this, swDontShowByWindowClass->Parent(), 36), 4, Act_AddWinClassName, AddIcons,
                 L"plus");
    vstExclude_WindowClass = NewExcludeTree(this, Left, L"vstExclude_WindowClass");
    // Made after the panel it resizes, so aligned right of it.
    auto* Splitter = new TSplitter(this);
    Splitter->SetWidth(3);
    Splitter->SetParent(Panel_ExcludeList);

    TPanel* Right = NewExcludePanel(this, Panel_ExcludeList, alClient, 0);
    swDontShowByApplicationFilename =
        NewExcludeHeader(this, Right, L"swDontShowByApplicationFilename", L"Don't show by Application Filename");
    TPanel* AppButtons = NewButtonStrip(this, swDontShowByApplicationFilename->Parent(), 66);
    NewAddButton(this, AppButtons, 4, Act_AddAppName, AddIcons, L"plus");
    NewAddButton(this, AppButtons, 34, Act_AddAppNameFromFolder, AddIcons, L"folder-plus");
    vstExclude_AppName = NewExcludeTree(this, Right, L"vstExclude_AppName");
}

void TfMain::vstExclude_WindowClassInitNode(TBaseVirtualTree* Sender, PVirtualNode, PVirtualNode Node,
                                            TVirtualNodeInitStates&) {
    Sender->SetNodeHeight(Node, ScaleByDpi(24));
    Node->CheckType = ctCheckBox;
}

void TfMain::vstExclude_WindowClassGetText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                           TVSTTextType, String& CellText) {
    if (Column <= 0) CellText = Sender->GetNodeData<TStringData>(Node)->Text;
}

void TfMain::vstExclude_WindowClassNewText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                           const String& NewText) {
    if (Column <= 0) Sender->GetNodeData<TStringData>(Node)->Text = Trim(NewText);
}

void TfMain::vstExclude_WindowClassKeyDown(TObject* Sender, WORD& Key, TShiftState) {
    auto& Tree = *static_cast<TVirtualStringTree*>(Sender);
    const PVirtualNode Node = Tree.FocusedNode();
    if (Tree.IsEditing() || !Node) return;
    if (Key == VK_F2 || Key == VK_RETURN)
        Tree.EditNode(Node, 0);
    else if (Key == VK_DELETE)
        Tree.DeleteNode(Node);
}

void TfMain::AddExcludeRow(TVirtualStringTree* Tree, const String& Text, bool Select) {
    const PVirtualNode Node = Tree->AddChild(nullptr);
    Tree->SetCheckState(Node, csCheckedNormal);
    Tree->GetNodeData<TStringData>(Node)->Text = Text;
    if (!Select) return;
    Tree->SetFocusedNode(Node);
    Tree->SetSelected(Node, true);
}

// The new row's number is its index: the count of rows before it.
void TfMain::Act_AddWinClassNameExecute(TObject*) {
    const int64_t Index = vstExclude_WindowClass->RootNodeCount();
    AddExcludeRow(vstExclude_WindowClass, L"WindowClass" + IntToStr(Index), true);
}

void TfMain::Act_AddAppNameExecute(TObject*) {
    const int64_t Index = vstExclude_AppName->RootNodeCount();
    AddExcludeRow(vstExclude_AppName, L"AppName" + IntToStr(Index) + L".exe", true);
}

void TfMain::Act_AddAppNameFromFolderExecute(TObject*) {
    if (OpenDialog->Execute()) AddExcludeRow(vstExclude_AppName, ExtractFileName(OpenDialog->FileName()), false);
}

void TfMain::btnExcludeListApplyClick(TObject*) {
    AppSettings->ReadFromUI(*this);
    AppSettings->BuildExcludeMatchLists();
    AppSettings->SaveToFile(SettingsFile);
}

// Nothing is saved or applied until Apply.
void TfMain::btnExcludeListResetClick(TObject*) {
    vstExclude_WindowClass->Clear();
    vstExclude_AppName->Clear();
    swDontShowByWindowClass->SetChecked(true);
    swDontShowByApplicationFilename->SetChecked(true);
    for (const wchar_t* Class :
         {L"MSTaskListWClass", L"MSTaskSwWClass", L"Shell_TrayWnd", L"Start", L"TrayNotifyWnd", L"TrayButton"})
        AddExcludeRow(vstExclude_WindowClass, Class, false);
    for (const wchar_t* App : {L"SystemSettings.exe", L"calc.exe", L"CalculatorApp.exe"})
        AddExcludeRow(vstExclude_AppName, App, false);
}

// Holding both Shift keys over a window would otherwise add its entries on
// every update pass and ask the user each time: a press adds them once. The
// program's own windows are never excluded.
void TfMain::CaptureExcludeEntries() {
    if (FExcludeCaptured || PointerOverOwnWindow() || !AppSettings->MouseIndicator_IsShow ||
        !fLangInfoMouse->Visible())
        return;
    const String Class = fLangInfoMouse->L_WindowClass->Caption();
    const String App = fLangInfoMouse->L_AppName->Caption();
    if (Class.empty() && App.empty()) return;
    FExcludeCaptured = true;
    if (!Class.empty()) AddExcludeRow(vstExclude_WindowClass, Class, true);
    if (!App.empty()) AddExcludeRow(vstExclude_AppName, App, true);
    ShowSettingsPage(4);
    DialogService().ShowMessageBox(
        Handle(), L"Window Class: " + Class + L"\r\n\r\nApp Name: " + App + L"\r\n\r\nhas been added to list.",
        L"Norvane", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}
