/*
 * Builds the settings window, starts and stops the indicator overlays, and moves the window
 * between screen, taskbar and tray. The constructor lays out the controls and attaches the form's
 * events; FormCreate then makes the overlays, loads the settings and fills the navigation tree and
 * the layout rows, in that order. A one-shot timer started there shows the overlays and attaches
 * the idle handler, the mouse hook and the tray icon. Selecting a navigation node shows that
 * page's panel and hides the others. TrayIcon's tag is the shared record of whether the window
 * counts as hidden (1) or shown (0). FormDestroy detaches the indicators before it frees the
 * overlays.
 */
#include "MainWindow.h"

#include <commctrl.h>
#include <dwmapi.h>

#include <iterator>

#include "DM.h"
#include "IndicatorPlatform.h"
#include "KeyboardLayouts.h"
#include "MouseHook.h"
#include "NewsPage.h"
#include "Overlays.h"
#include "Startup.h"
#include "UpdateEngine.h"
#include "WinTree.h"
#include "vtree/AncestorVCL.h"

TfMain* fMain = nullptr;
DWORD OwnProcessId = 0;
int64_t PerfFrequency = 0;
int64_t LastUpdateStamp = 0;
int32_t CaretX = 0;
int32_t CaretY = 0;
bool PagesFilled = false;
bool IsFillingDesktopIndicatorPage = false;
bool IsFillingDesktopBorderPage = false;
bool IsFillingMouseIndicatorPage = false;
bool IsFillingExcludePages = false;
bool IsFillingTrayPage = false;
bool IsFillingCaretPage = false;

namespace {

TVirtualStringTree* NewLangTree(TComponent* Owner) {
    auto* Tree = new TVirtualStringTree(Owner);
    // The data type is set before the first row is added, because AddLangRow takes a TLangsData
    // reference straight out of each new node.
    Tree->SetNodeDataType<TLangsData>();
    return Tree;
}

// The border colour of a row without its own: one of six distinct colours
// by the row's position, black from the seventh row on.
TColor DefaultBorderColor(uint32_t Row) {
    // TColor holds its bytes as blue, green, red, so these are green, red, aqua, fuchsia, yellow
    // and blue.
    static const TColor Colors[] = {0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFF0000};
    // Row counts from 1: row 1 takes Colors[0], row 6 takes Colors[5], and row 7 gives 6, which is
    // past the end, so black. The subtraction is unsigned, so row 0 wraps to a huge number and
    // gets black too instead of reading before the table.
    return Row - 1 < std::size(Colors) ? Colors[Row - 1] : 0x000000;
}

// Appends the flag picture of Country at the list's size, named by the code
// in lower case; a code without a picture (the empty code too) gets the "XX"
// flag under its own name.
void AddFlag(TPngImageList& List, const String& Country) {
    const HMODULE Program = GetModuleHandleW(nullptr);
    // The list's width selects the picture size: a list 16 wide and the code "US" give
    // "png4x3_16_us", with "png4x3_16_xx" as the fallback.
    const String Prefix = L"png4x3_" + IntToStr(List.Width()) + L"_";
    const String Code = LowerCase(Country);
    String Resource = Prefix + Code;
    if (!FindResourceW(Program, Resource.c_str(), RT_RCDATA)) Resource = Prefix + L"xx";
    TPngImage Png;
    Png.LoadFromResourceName(Program, Resource);
    // AddPng returns the new picture's index, through which the picture is named. The name is the
    // layout's own code even where the fallback was loaded, so a lookup by code still finds an
    // entry.
    List.PngImages()->Items(List.AddPng(&Png, clNone))->SetName(Code);
}

// A new top-level row of Tree holding Layout's names.
TLangsData& AddLangRow(TBaseVirtualTree& Tree, const TLangsData& Layout) {
    // The reference points into the node's own data, so it holds only until the tree is cleared,
    // as LoadKeyboardLayouts does at each run.
    TLangsData& Row = *Tree.GetNodeData<TLangsData>(Tree.AddChild(nullptr));
    // The whole record is copied, colours included, so callers must set their colours after this
    // call, not before.
    Row = Layout;
    return Row;
}

// Four red topmost strips laid along R.
void CreateStrips(TfDesktopBorder* (&Strips)[4], const TRect& R) {
    // The loop variable is a reference to the pointer, so the new strips land in the caller's
    // array. All four must exist before LayStrips gets the array. They have no owner; FormDestroy
    // frees them.
    for (TfDesktopBorder*& Strip : Strips) Strip = new TfDesktopBorder(nullptr);
    LayStrips(Strips, R, ScaleByDpi(2));
    for (TfDesktopBorder* Strip : Strips) {
        Strip->SetColor(clRed);
        SetStayOnTop(Strip, true);
    }
}

// The pages in the page control's order: the tab sheet, its caption and tag,
// and the panel of the page's content.
const struct {
    const wchar_t* Sheet;
    const wchar_t* Caption;
    // BuildNavigationTree puts a page with tag 1 at the top level and a page with another value
    // under the node added just before it: the Exclude List, with 2, becomes a child of Mouse
    // Indicator.
    intptr_t Tag;
    // A pointer to member, so that this constant table can name a field of the window: CreatePages
    // stores the new panel through it, and FormCreate and vstActionsChange reach the panel the
    // same way.
    TPanel* TfMain::*Panel;
    const wchar_t* PanelName;
} Pages[] = {
    {L"tsCommon", L"Common Settings", 1, &TfMain::Panel_Common, L"Panel_Common"},
    {L"tsDesktopIndicator", L"Desktop Indicator", 1, &TfMain::Panel_DesktopIndicator, L"Panel_DesktopIndicator"},
    {L"tsDesktopBorder", L"Desktop Border", 1, &TfMain::Panel_DesktopBorder, L"Panel_DesktopBorder"},
    {L"tsMouseIndicator", L"Mouse Indicator", 1, &TfMain::Panel_MouseIndicator, L"Panel_MouseIndicator"},
    {L"tsExcludeList", L"Exclude List", 2, &TfMain::Panel_ExcludeList, L"Panel_ExcludeList"},
    {L"ts_TrayIndicator", L"System Tray Indicator", 1, &TfMain::Panel_SystemTrayIndicator,
     L"Panel_SystemTrayIndicator"},
    {L"tsCaretIndicator", L"Caret Indicator", 1, &TfMain::Panel_CaretIndicator, L"Panel_CaretIndicator"},
    {L"tsAbout", L"About", 1, &TfMain::Panel_About, L"Panel_About"},
};

// The design size of the window's client area and of the pages' area in it.
constexpr int32_t DesignClientWidth = 984;
constexpr int32_t DesignClientHeight = 611;
constexpr int32_t PagesWidth = 783;
constexpr int32_t PagesHeight = 508;

const wchar_t* const ProgramVersion = L"v.2025.02.04";
const wchar_t* const WebSiteAddress = L"http://www.norvane.app/";
const wchar_t* const SupportAddress = L"http://www.norvane.app/support/";

// A flat panel of Parent, owned by Owner.
TPanel* NewNamedPanel(TComponent* Owner, TWinControl* Parent, const String& Name, TAlign Align) {
    auto* Panel = new TPanel(Owner);
    Panel->SetName(Name);
    Panel->SetBevelOuter(bvNone);
    Panel->SetParent(Parent);
    Panel->SetAlign(Align);
    return Panel;
}

// A white preview strip Height high along the top of Page, labelled in its
// top left corner.
TPanel* NewPreviewPanel(TComponent* Owner, TWinControl* Page, const String& Name, int32_t Height) {
    TPanel* Panel = NewNamedPanel(Owner, Page, Name, alTop);
    Panel->SetHeight(Height);
    Panel->SetColor(clWhite);
    auto* Label = new TLabel(Owner);
    Label->SetParent(Panel);
    Label->SetCaption(L"Preview:");
    Label->SetBounds(8, 4, Label->Width(), Label->Height());
    return Panel;
}

// A label of Parent aligned by Align, Height high, its text centred in
// Tahoma Size pixels high.
TLabel* NewCentredLabel(TComponent* Owner, TWinControl* Parent, const String& Name, TAlign Align, int32_t Height,
                        int32_t Size) {
    auto* Label = new TLabel(Owner);
    Label->SetName(Name);
    // Automatic sizing is switched off before the height is set; otherwise the label would shrink
    // to its caption and Height would not hold.
    Label->SetAutoSize(false);
    Label->SetParent(Parent);
    Label->SetAlign(Align);
    Label->SetHeight(Height);
    Label->SetAlignment(taCenter);
    Label->Font()->SetName(L"Tahoma");
    // A negative font height asks for the height of the characters without the internal leading; a
    // positive one would count the leading in and give smaller text.
    Label->Font()->SetHeight(-Size);
    return Label;
}

// A speed button of Parent with Caption, Width x Height.
TSpeedButton* NewButton(TComponent* Owner, TWinControl* Parent, const String& Name, const String& Caption,
                        int32_t Width, int32_t Height) {
    auto* Button = new TSpeedButton(Owner);
    Button->SetName(Name);
    Button->SetCaption(Caption);
    Button->SetParent(Parent);
    Button->SetBounds(0, 0, Width, Height);
    return Button;
}

}  // namespace

void CentreInParent(TControl* Control) {
    // Both widths are halved as integers: a control 200 wide in a parent 783 wide goes to 391 -
    // 100 = 291. A control wider than its parent gets a negative left and sticks out equally on
    // both sides. Without a parent nothing moves.
    if (TWinControl* Parent = Control->Parent()) Control->SetLeft(Parent->Width() / 2 - Control->Width() / 2);
}

void EmbedForm(TCustomForm* Form, TWinControl* Panel, bool Visible, TAlign Align) {
    // With a parent and no border the form becomes a plain child window that moves and clips with
    // Panel, instead of a window of its own on the desktop.
    Form->SetParent(Panel);
    Form->SetBorderStyle(bsNone);
    Form->SetVisible(Visible);
    Form->SetAlign(Align);
}

void TfMain::TPageControl::Dispatch(TMessage& Message) {
    // Everything but this one message goes straight to the base class.
    if (Message.Msg == TCM_ADJUSTRECT) return TCMAdjustRect(Message);
    ::TPageControl::Dispatch(Message);
}

// The qualified call goes to the base class's Dispatch. An unqualified one would come back to the
// override above, which would call this method again without end.
void TfMain::TPageControl::TCMAdjustRect(TMessage& Message) { ::TPageControl::Dispatch(Message); }

TfMain::TfMain(TComponent* AOwner)
    : TForm(AOwner),
      vstLang_DesktopIndicator(NewLangTree(this)),
      vstLang_DesktopBorder(NewLangTree(this)),
      vstLang_MouseIndicator(NewLangTree(this)),
      ColorDialog(new TColorDialog(this)),
      TimerStart(new TTimer(this)),
      TimerUpdate(new TTimer(this)),
      TrayIcon(new TTrayIcon(this)),
      TrayIcon_CAPS(new TTrayIcon(this)),
      TrayIcon_NumLock(new TTrayIcon(this)) {
    SetName(L"fMain");
    SetCaption(L"Norvane");
    // Both timers are created stopped. FormCreate starts this one as its last act, and
    // TimerStartTimer starts TimerUpdate once the indicators run, so neither handler meets missing
    // overlays.
    TimerStart->SetEnabled(false);
    TimerStart->SetInterval(300);
    TimerStart->SetOnTimer([this](TObject* Sender) { TimerStartTimer(Sender); });
    TimerUpdate->SetEnabled(false);
    // In milliseconds: once a minute.
    TimerUpdate->SetInterval(60000);
    TimerUpdate->SetOnTimer([this](TObject* Sender) { TimerUpdateTimer(Sender); });
    ColorDialog->SetOptions({cdFullOpen});
    TrayIcon->SetHint(L"Norvane");
    for (TTrayIcon* Icon : {TrayIcon, TrayIcon_CAPS, TrayIcon_NumLock})
        Icon->OnClick = [this](TObject* Sender) { TrayIconClick(Sender); };
    // The form sees key presses before the focused control does; FormKeyDown needs this to catch
    // Escape wherever the focus is.
    SetKeyPreview(true);
    SetConstraints({.MinWidth = 850, .MinHeight = 600});
    // Without biMaximize the window has no working maximise button.
    SetBorderIcons({biSystemMenu, biMinimize});
    Font()->SetName(L"Tahoma");
    Font()->SetHeight(-11);
    // The client area the pages are laid out for, in a frame of the design
    // density; the creation then sets the width.
    RECT Frame = {0, 0, DesignClientWidth, DesignClientHeight};
    AdjustWindowRectExForDpi(&Frame, WS_OVERLAPPEDWINDOW, FALSE, 0, USER_DEFAULT_SCREEN_DPI);
    // The adjusted frame starts at negative coordinates, as the borders and caption grow outwards
    // from a client area at 0, 0. The window size is therefore the difference of the edges, not
    // right and bottom alone.
    SetBounds(0, 0, Frame.right - Frame.left, Frame.bottom - Frame.top);
    // The order of these steps matters: CreateFrame makes the outer panels, CreatePages puts the
    // pages in the space they leave and gives the language trees their parents, and only then are
    // the trees and the settings controls set up.
    CreateFrame();
    CreatePages();
    for (TVirtualStringTree* Tree : {vstLang_DesktopIndicator, vstLang_DesktopBorder, vstLang_MouseIndicator})
        SetUpLangTree(Tree);
    CreateSettingsPages();
    // The handlers are attached last, so no form event reaches these methods while the controls
    // they use are still being made.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    OnAfterMonitorDpiChanged = [this](TObject* Sender, int OldDPI, int NewDPI) {
        FormAfterMonitorDpiChanged(Sender, OldDPI, NewDPI);
    };
}

void TfMain::CreateFrame() {
    PanelTop = NewNamedPanel(this, this, L"PanelTop", alTop);
    PanelTop->SetHeight(69);
    L_ProgramTitle = NewCentredLabel(this, PanelTop, L"L_ProgramTitle", alTop, 36, 27);
    L_ProgramVersion = NewCentredLabel(this, PanelTop, L"L_ProgramVersion", alTop, 16, 13);
    // Labels aligned to the top stack by their Top values, so each starts where the last one ends:
    // 0 + 36 = 36, 36 + 16 = 52, and 52 + 16 = 68 fits the panel's 69.
    L_ProgramVersion->SetTop(36);
    L_WebSite = NewCentredLabel(this, PanelTop, L"L_WebSite", alTop, 16, 13);
    L_WebSite->SetTop(52);
    L_WebSite->Font()->SetColor(clHotLight);
    L_WebSite->SetCursor(crHandPoint);
    L_WebSite->OnClick = [this](TObject* Sender) { L_WebSiteClick(Sender); };
    L_WebSite->OnMouseEnter = [this](TObject* Sender) { L_WebSiteMouseEnter(Sender); };
    L_WebSite->OnMouseLeave = [this](TObject* Sender) { L_WebSiteMouseLeave(Sender); };

    PanelBottom = NewNamedPanel(this, this, L"PanelBottom", alBottom);
    PanelBottom->SetHeight(34);
    btnHide = NewButton(this, PanelBottom, L"btnHide", L"Hide", 90, 30);
    btnHide->SetAlign(alRight);
    btnHide->OnClick = [this](TObject* Sender) { btnHideClick(Sender); };
    btnExit = NewButton(this, PanelBottom, L"btnExit", L"Exit", 90, 30);
    btnExit->SetAlign(alRight);
    btnExit->Hide();
    btnExit->OnClick = [this](TObject* Sender) { btnExitClick(Sender); };

    PanelLeft = NewNamedPanel(this, this, L"PanelLeft", alLeft);
    PanelLeft->SetWidth(201);
    TPanel* ButtonStrip = NewNamedPanel(this, PanelLeft, L"PanelWinTree", alBottom);
    ButtonStrip->SetHeight(40);
    btnWinTree = NewButton(this, ButtonStrip, L"btnWinTree", L"Windows Tree", 120, 30);
    btnWinTree->SetLeft(35);
    btnWinTree->SetTop(5);
    btnWinTree->SetFlat(true);
    btnWinTree->OnClick = [this](TObject* Sender) { btnWinTreeClick(Sender); };
    CreateNavigationTree();
}

void TfMain::CreateNavigationTree() {
    vstActions = new TVirtualStringTree(this);
    vstActions->SetName(L"vstActions");
    // Set before BuildNavigationTree adds nodes, as it writes a TDataAction into each of them.
    vstActions->SetNodeDataType<TDataAction>();
    vstActions->SetParent(PanelLeft);
    vstActions->SetAlign(alClient);
    vstActions->SetBorderStyle(bsNone);
    vstActions->SetColor(clBtnFace);
    vstActions->Font()->SetName(L"Tahoma");
    vstActions->Font()->SetHeight(-13);
    TVTHeader* Header = vstActions->Header();
    // One column is enough: vstActionsGetText answers for column 0. Its header stays hidden, but
    // automatic resizing still stretches the column to the tree's full width.
    Header->Columns()->Add();
    Header->SetAutoSizeIndex(0);
    Header->SetOptions((Header->Options() | hoAutoResize) - hoVisible);
    vstActions->SetIndent(12);
    vstActions->SetMargin(3);
    vstActions->SetTextMargin(3);
    TCustomVirtualTreeOptions* Options = vstActions->TreeOptions();
    // No drop target: with no drag-over handler it would refuse every drop,
    // and registering the window starts COM's server thread.
    Options->SetMiscOptions((Options->MiscOptions() | toVariableNodeHeight) - toAcceptOLEDrop);
    // With toAlwaysSelectNode a click on empty space does not clear the selection, so the page
    // shown keeps its marked node.
    Options->SetSelectionOptions(Options->SelectionOptions() | toFullRowSelect | toAlwaysSelectNode);
    Options->SetPaintOptions(Options->PaintOptions() | toShowHorzGridLines);
    // The two colours are equal so that the current page stays marked in the same way when the
    // focus moves to a control on the page.
    vstActions->Colors()->SetFocusedSelectionColor(0xEAC291);
    vstActions->Colors()->SetUnfocusedSelectionColor(0xEAC291);
    // An empty set of operations: nodes cannot be dragged out of the tree.
    vstActions->SetDragOperations({});
    vstActions->OnChange = [this](TBaseVirtualTree* Sender, PVirtualNode Node) { vstActionsChange(Sender, Node); };
    vstActions->OnCollapsing = [this](TBaseVirtualTree* Sender, PVirtualNode Node, bool& Allowed) {
        vstActionsCollapsing(Sender, Node, Allowed);
    };
    vstActions->OnGetText = [this](TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                   TVSTTextType TextType,
                                   String& CellText) { vstActionsGetText(Sender, Node, Column, TextType, CellText); };
    vstActions->OnMeasureItem = [this](TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                       int32_t& NodeHeight) {
        vstActionsMeasureItem(Sender, TargetCanvas, Node, NodeHeight);
    };
    vstActions->OnPaintText = [this](TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                     TColumnIndex Column, TVSTTextType TextType) {
        vstActionsPaintText(Sender, TargetCanvas, Node, Column, TextType);
    };
}

void TfMain::CreatePages() {
    PanelTabs = NewNamedPanel(this, this, L"PanelTabs", alClient);
    PC = new TPageControl(this);
    PC->SetName(L"PC");
    PC->SetParent(PanelTabs);
    PC->SetBounds(0, 0, PagesWidth, PagesHeight);
    for (const auto& Page : Pages) {
        auto* Sheet = new TTabSheet(this);
        Sheet->SetName(Page.Sheet);
        Sheet->SetCaption(Page.Caption);
        Sheet->SetTag(Page.Tag);
        // This appends the sheet to the page control, so a page's index there equals its row in
        // Pages. Navigation nodes carry that index and vstActionsChange uses it to pick a row of
        // Pages, so the two orders must stay the same.
        Sheet->SetPageControl(PC);
        this->*Page.Panel = NewNamedPanel(this, Sheet, Page.PanelName, alClient);
    }
    // The preview strips are aligned to the top of their pages; the language trees below are
    // aligned alClient and take the space that is left.
    PanelPreviewDesktopIndicator = NewPreviewPanel(this, Panel_DesktopIndicator, L"PanelPreviewDesktopIndicator", 83);
    PanelPreviewMouseIndicator = NewPreviewPanel(this, Panel_MouseIndicator, L"PanelPreviewMouseIndicator", 83);
    Panel_Preview_CaretIndicator = NewPreviewPanel(this, Panel_CaretIndicator, L"Panel_Preview_CaretIndicator", 150);
    edTest_CaretIndicator = new TEdit(this);
    edTest_CaretIndicator->SetName(L"edTest_CaretIndicator");
    edTest_CaretIndicator->SetParent(Panel_Preview_CaretIndicator);
    edTest_CaretIndicator->SetWidth(200);
    edTest_CaretIndicator->SetCaption(L"Type any text here ...");

    // The trees were created in the constructor's initialiser list without a parent; here each
    // gets its page. The border page has no preview strip, so its tree starts at the top.
    const std::pair<TVirtualStringTree*, TPanel*> LangPages[] = {{vstLang_DesktopIndicator, Panel_DesktopIndicator},
                                                                 {vstLang_DesktopBorder, Panel_DesktopBorder},
                                                                 {vstLang_MouseIndicator, Panel_MouseIndicator}};
    for (const auto& [Tree, Page] : LangPages) {
        Tree->SetParent(Page);
        Tree->SetAlign(alClient);
    }

    L_Note = NewCentredLabel(this, Panel_Common, L"L_Note", alBottom, 60, 16);
    L_Note->SetWordWrap(true);
    L_Note->SetColor(clWhite);
    L_Note->Font()->SetColor(clHotLight);
    L_Note->SetCursor(crHandPoint);
    L_Note->OnClick = [this](TObject* Sender) { L_WebSiteClick(Sender); };
    L_Note->SetCaption(
        L"Note: You can order a modification of the program according to your requirements \r\n(including New "
        L"Brand, White Label, etc.)");
    CreateAboutPage();
}

void TfMain::Dispatch(TMessage& Message) {
    // The two private messages end here and are not passed on to the base class.
    if (Message.Msg == WM_NEWS_DOWNLOADED) return WMNewsDownloaded(Message);
    if (Message.Msg == WM_MOUSEHOOK_ERROR) return ReportMouseHookErrors();
    TForm::Dispatch(Message);
    // Done after the base class has handled the change, because RunClocks reads the form's
    // visibility and must see the new state.
    if (Message.Msg == CM_VISIBLECHANGED) RunClocks();
}

// Gives the rectangle the window has when restored, so the result is usable even while the window
// is minimised. Without a window handle, or if the system call fails, the form's own bounds stand
// in.
TRect TfMain::MainWindowBounds() const {
    if (!HandleAllocated()) return BoundsRect();
    WINDOWPLACEMENT Placement = {};
    // GetWindowPlacement requires the structure's length to be filled in by the caller.
    Placement.length = sizeof(Placement);
    if (!GetWindowPlacement(FHandle, &Placement)) return BoundsRect();
    // Counted from the top left of the work area of the window's monitor.
    TRect Normal = Placement.rcNormalPosition;
    MONITORINFO Monitor = {};
    Monitor.cbSize = sizeof(Monitor);
    // Placement coordinates leave out a taskbar at the left or top. With a work area that starts
    // 48 pixels below the monitor's top edge, a stored top of 100 is 148 on the screen. With the
    // taskbar at the bottom or right both offsets are 0.
    if (GetMonitorInfoW(MonitorFromRect(&Normal, MONITOR_DEFAULTTONEAREST), &Monitor))
        OffsetRect(&Normal, Monitor.rcWork.left - Monitor.rcMonitor.left, Monitor.rcWork.top - Monitor.rcMonitor.top);
    return Normal;
}

TRect TfMain::DesktopIndicatorBounds() const {
    // While the overlay does not exist, the remembered position is returned with an empty size.
    return fLangInfo ? fLangInfo->BoundsRect() : Bounds(FDesktopIndicatorPos.x, FDesktopIndicatorPos.y, 0, 0);
}

// This and SetDesktopIndicatorTop choose between window and remembered position by the same test
// as DesktopIndicatorBounds, so a value is read back from where it was written.
void TfMain::SetDesktopIndicatorLeft(int32_t Value) {
    if (fLangInfo)
        fLangInfo->SetLeft(Value);
    else
        FDesktopIndicatorPos.x = Value;
}

void TfMain::SetDesktopIndicatorTop(int32_t Value) {
    if (fLangInfo)
        fLangInfo->SetTop(Value);
    else
        FDesktopIndicatorPos.y = Value;
}

void TfMain::FormCreate(TObject*) {
    OwnProcessId = GetCurrentProcessId();
    SetWidth(ScaleByDpi(900));
    CaretX = 0;
    CaretY = 0;
    PagesFilled = false;
    // The loop takes addresses, so the flags themselves are cleared and not copies of them.
    for (bool* Guard : {&IsFillingDesktopIndicatorPage, &IsFillingDesktopBorderPage, &IsFillingMouseIndicatorPage,
                        &IsFillingExcludePages, &IsFillingTrayPage, &IsFillingCaretPage})
        *Guard = false;
    ScreenPPI = IndicatorPlatform().ScreenPixelsPerInch();
    PerfFrequency = IndicatorPlatform().PerformanceFrequency();
    // The first interval is measured from here, in ticks of the counter whose rate PerfFrequency
    // holds.
    LastUpdateStamp = IndicatorPlatform().PerformanceCounter();
    // The panels move out of their tab sheets into PanelTabs, and the page control is hidden. From
    // then on it serves as the list of captions, tags and order for BuildNavigationTree, while
    // vstActionsChange switches pages by showing and hiding the panels.
    for (const auto& Page : Pages) {
        TPanel* Panel = this->*Page.Panel;
        Panel->Hide();
        Panel->SetParent(PanelTabs);
    }
    PC->Hide();
    for (TVirtualStringTree* Tree : {vstLang_DesktopIndicator, vstLang_DesktopBorder, vstLang_MouseIndicator})
        Tree->Clear();
    // Both lists must exist before BuildExcludeMatchLists runs below; FormDestroy frees them.
    ExcludeClassMatchList = new TStringList;
    ExcludeAppMatchList = new TStringList;

    // The overlays come before the settings: the lines after the load apply transparency and
    // visibility to fLangInfo, and once it exists the position setters above write directly to it.
    CreateOverlays();
    TrayIcon->SetIcons(DM->IL_Flag16);
    TrayIcon_CAPS->SetIcons(DM->IL_Tray_A);
    TrayIcon_NumLock->SetIcons(DM->IL_Tray_NumLock);
    for (TTrayIcon* Icon : {TrayIcon, TrayIcon_CAPS, TrayIcon_NumLock}) Icon->SetPopupMenu(DM->PopupMenu);
    for (TVirtualStringTree* Tree : {vstLang_DesktopIndicator, vstLang_DesktopBorder, vstLang_MouseIndicator})
        Tree->SetImages(DM->IL_Flag25);
    Application->OnMinimize = [this](TObject* Sender) { ApplicationEventsMinimize(Sender); };

    // A global that other functions test for null; it is set here and cleared again in
    // FormDestroy.
    AppSettings = new TSettings(*this);
    try {
        AppSettings->LoadFromFile(SettingsFile);
    } catch (const ESettingsFileError&) {
        // Told so, the program goes on with the defaults.
        Application->HandleException(this);
    }
    // A place saved on a monitor that is gone, or at another density, could
    // put the window (its bottom row with it) off every screen.
    KeepOnWorkArea(this, CenterPoint(BoundsRect()));
    fLangInfo->SetAlphaBlendValue(static_cast<uint8_t>(AppSettings->TransparentValue));
    fLangInfo->SetAlphaBlend(AppSettings->IsTransparent);
    fLangInfo->SetVisible(AppSettings->IsShowDesktopIndicator);

    // Selecting the first node in here runs vstActionsChange, so the panels must already be in
    // PanelTabs. The previews do not exist yet, which CentrePreviews and RunClocks allow for.
    BuildNavigationTree();
    // Comes after the load because the row colours are looked up in the lists of AppSettings.
    LoadKeyboardLayouts();
    AppSettings->BuildExcludeMatchLists();

    L_ProgramTitle->SetCaption(L"Norvane");
    L_ProgramVersion->SetCaption(ProgramVersion);
    L_WebSite->SetCaption(WebSiteAddress);
    L_WebSite->SetHint(WebSiteAddress);
    L_Note->SetHint(SupportAddress);
    ReadAutorunState();

    // The indicators are not started here but 300 ms later in TimerStartTimer, once the message
    // loop is running.
    TimerStart->SetEnabled(true);
    IsStarting = false;
}

void TfMain::FormShow(TObject*) {
    // Runs at each showing, but a preview that already exists is left alone.
    CreatePreviews();
    CentrePreviews();
    // Filled once: a later showing keeps the pages as the user left them.
    if (PagesFilled) return;
    TSettings& Settings = *AppSettings;
    Settings.FillDesktopIndicatorPage(*this);
    Settings.FillDesktopBorderPage(*this);
    Settings.FillMouseIndicatorPage(*this);
    Settings.FillExcludePages(*this);
    Settings.FillTrayPage(*this);
    Settings.FillCaretPage(*this);
    // Set last, so if filling a page throws, the next showing fills the pages again.
    PagesFilled = true;
}

void TfMain::CreatePreviews() {
    if (!fLangInfoPreview) {
        fLangInfoPreview = new TfLangInfo(this);
        // In C++ new runs just the constructor, so AfterConstruction is called by hand for each of
        // these forms.
        fLangInfoPreview->AfterConstruction();
        fLangInfoPreview->SetHeight(ScaleByDpi(30));
        fLangInfoPreview->SetAlphaBlendValue(200);
        fLangInfoPreview->SetAlphaBlend(true);
        fLangInfoPreview->SetColor(0xCC6600);
        fLangInfoPreview->Font()->SetColor(0xFFFFFF);
        EmbedForm(fLangInfoPreview, PanelPreviewDesktopIndicator, true, alNone);
        fLangInfoPreview->SetTop(ScaleByDpi(10));
        // Lamps and labels as the update engine shows them with the locks off.
        fLangInfoPreview->SetColor(clGray);
        // The other labels copy their colour from L_CAPS below, so this line must come first.
        fLangInfoPreview->L_CAPS->Font()->SetColor(clSilver);
        fLangInfoPreview->Panel_Caps_Nums->SetColor(fLangInfoPreview->Color());
        fLangInfoPreview->PanelR->SetColor(fLangInfoPreview->Color());
        fLangInfoPreview->L_NUM->Font()->SetColor(fLangInfoPreview->L_CAPS->Font()->Color());
        fLangInfoPreview->L_Lang->Font()->SetColor(fLangInfoPreview->L_CAPS->Font()->Color());
    }
    if (!fLangInfoMousePreview) {
        fLangInfoMousePreview = new TfLangInfoMouse(this);
        fLangInfoMousePreview->AfterConstruction();
        fLangInfoMousePreview->SetHeight(ScaleByDpi(40));
        fLangInfoMousePreview->SetColor(0xE1FFFF);
        fLangInfoMousePreview->Font()->SetColor(0x000000);
        EmbedForm(fLangInfoMousePreview, PanelPreviewMouseIndicator, true, alNone);
        fLangInfoMousePreview->SetTop(ScaleByDpi(10));
        fLangInfoMousePreview->L_WindowClass->SetCaption(L"TWindowClass");
        fLangInfoMousePreview->L_AppName->SetCaption(L"ApplicationName.exe");
    }
}

void TfMain::CentrePreviews() {
    // A preview may still be null, since the navigation tree is built before the first showing.
    // The casts give both pointers one type, which the braced list needs.
    for (TControl* Preview : {static_cast<TControl*>(fLangInfoPreview), static_cast<TControl*>(fLangInfoMousePreview)})
        if (Preview) CentreInParent(Preview);
    CentreInParent(edTest_CaretIndicator);
    // The same integer halves as in CentreInParent, but vertically: a box 21 high in a strip of
    // 150 goes to 75 - 10 = 65.
    edTest_CaretIndicator->SetTop(Panel_Preview_CaretIndicator->Height() / 2 - edTest_CaretIndicator->Height() / 2);
    LineUpLampPreviews();
}

void TfMain::CreateOverlays() {
    // Stays true while the overlay forms are constructed and is lowered at the end, so code that
    // runs during their creation can tell them from forms made later, such as the previews.
    IsCreatingOverlays = true;

    // Created without an owner, like the other overlays, so nothing frees it by itself;
    // FormDestroy does.
    fLangInfo = new TfLangInfo(nullptr);
    fLangInfo->AfterConstruction();
    fLangInfo->SetHeight(ScaleByDpi(30));
    fLangInfo->SetTop(5);
    const TMonitor Primary = Screen->PrimaryMonitor();
    // The left edge, not the middle, goes to the centre of the primary monitor: 960 on a monitor
    // 1920 wide that starts at 0.
    fLangInfo->SetLeft(Primary.Left() + Primary.Width() / 2);
    // The label fills the height between the two border panels: in a form 30 high with borders of
    // 2 it starts at 2 and is 30 - 2 - 2 = 26 high.
    fLangInfo->L_Lang->SetTop(fLangInfo->PanelBorderT->Height());
    fLangInfo->L_Lang->SetHeight(fLangInfo->Height() - fLangInfo->PanelBorderT->Height() -
                                 fLangInfo->PanelBorderB->Height());
    SetStayOnTop(fLangInfo, true);

    fLangInfoMouse = new TfLangInfoMouse(nullptr);
    fLangInfoMouse->AfterConstruction();
    fLangInfoMouse->SetHeight(ScaleByDpi(40));
    fLangInfoMouse->SetWidth(ScaleByDpi(70));
    fLangInfoMouse->L_Time->Hide();
    // Zeroed first, so a failing GetCursorPos leaves the point 0, 0 instead of random values.
    TPoint Pointer{};
    GetCursorPos(&Pointer);
    // The overlay sits to the right of the pointer with its bottom edge level with it: for a
    // pointer at 500, 300 and a height of 40, left is 520 and top is 260.
    fLangInfoMouse->SetLeft(Pointer.x + 20);
    fLangInfoMouse->SetTop(Pointer.y - fLangInfoMouse->Height());
    fLangInfoMouse->SetAlphaBlendValue(255);
    fLangInfoMouse->SetAlphaBlend(true);
    fLangInfoMouse->Hide();
    fLangInfoMouse->TimerTime->SetEnabled(false);  // runs once the indicator shows

    fLangInfoCaret = new TfLangInfoCaret(nullptr);
    fLangInfoCaret->AfterConstruction();
    fLangInfoCaret->SetHeight(ScaleByDpi(18));
    // The width follows the right edge of L_NUM plus a small margin: a label at 30 that is 12 wide
    // gives 46 at normal density. Moving or widening the label therefore resizes the overlay.
    fLangInfoCaret->SetWidth(fLangInfoCaret->L_NUM->Left() + fLangInfoCaret->L_NUM->Width() + ScaleByDpi(4));
    fLangInfoCaret->SetLeft(20);
    fLangInfoCaret->SetTop(20);
    fLangInfoCaret->SetAlphaBlendValue(220);
    fLangInfoCaret->SetAlphaBlend(true);
    fLangInfoCaret->HandleNeeded();  // made now, as an overlay, though shown only later

    SetStayOnTop(fLangInfoMouse, true);

    CreateStrips(WorkareaBorders, IndicatorPlatform().PrimaryWorkArea());
    TRect Taskbar{};  // empty without a taskbar
    IndicatorPlatform().TaskbarRect(Taskbar);
    CreateStrips(TaskbarBorders, Taskbar);

    IsCreatingOverlays = false;
}

// Rebuilds the three trees and both flag lists from the installed layouts. Each pass adds one row
// to each tree and one picture to each list, so row and picture share an index. Everything is
// cleared first because this runs again after a change of density, and the rows would otherwise
// double.
void TfMain::LoadKeyboardLayouts() {
    for (TVirtualStringTree* Tree : {vstLang_DesktopIndicator, vstLang_DesktopBorder, vstLang_MouseIndicator})
        Tree->Clear();
    DM->IL_Flag16->Clear();
    DM->IL_Flag25->Clear();

    const TSettings& Settings = *AppSettings;
    for (const TLangsData& Layout : InstalledKeyboardLayouts()) {
        const String& Country = Layout.ISO3166;
        TLangsData& Desktop = AddLangRow(*vstLang_DesktopIndicator, Layout);
        // Each colour is looked up by country code, with the last argument as the default: here
        // white text on blue, as the bytes of 0xCC6600 are blue CC, green 66, red 00.
        Desktop.FontColor = LangColor(*Settings.SL_Lang_Color_Font, Country, 0xFFFFFF);
        Desktop.BackgroundColor = LangColor(*Settings.SL_Lang_Color_Background, Country, 0xCC6600);

        AddFlag(*DM->IL_Flag16, Country);
        AddFlag(*DM->IL_Flag25, Country);

        TLangsData& Border = AddLangRow(*vstLang_DesktopBorder, Layout);
        // RootNodeCount already includes the row just added, so the first layout asks
        // DefaultBorderColor for row 1, as that function expects.
        Border.BorderColor = LangColor(*Settings.SL_Lang_DesktopBorder_Color, Country,
                                       DefaultBorderColor(vstLang_DesktopBorder->RootNodeCount()));

        TLangsData& Mouse = AddLangRow(*vstLang_MouseIndicator, Layout);
        Mouse.FontColor = LangColor(*Settings.MouseIndicator_SL_Lang_Color_Font, Country, 0x000000);
        // The default for the mouse indicator is black text on pale yellow.
        Mouse.BackgroundColor = LangColor(*Settings.MouseIndicator_SL_Lang_Color_Background, Country, 0xE1FFFF);
    }
}

void TfMain::TimerStartTimer(TObject*) {
    // Stopped at once, so that the start runs a single time.
    TimerStart->SetEnabled(false);
    fLangInfo->Show();
    fLangInfoMouse->Show();
    RunClocks();
    UpdateIndicators();
    // Tells WMEndSession that there is something to attach again if the session's end is
    // cancelled.
    FIndicatorsStarted = true;
    AttachIndicators();
    if (MinimizeSwitch(msMinimizedOnStart)) HideOrMinimize();
    TimerUpdate->SetEnabled(true);
}

void TfMain::RunClocks() {
    // Visibility changes and page changes can call this before CreateOverlays has run, or while
    // FormDestroy has already cleared the pointers; both cases end here.
    if (!fLangInfo || !fLangInfoMouse) return;
    // Holds at most the clock of fLangInfo and the three of Others, so Count stays within 4. The
    // first is included without a condition.
    TTimer* Clocks[4] = {fLangInfo->TimerTime};
    size_t Count = 1;
    // HandleAllocated is asked first because reading Handle would create the window just to test
    // it. A preview's clock counts as shown only while both the form and its page are visible.
    const std::pair<TTimer*, bool> Others[] = {
        {fLangInfoMouse->TimerTime, fLangInfoMouse->HandleAllocated() && IsWindowVisible(fLangInfoMouse->Handle()) &&
                                        fLangInfoMouse->L_Time->Visible()},
        {fLangInfoPreview ? fLangInfoPreview->TimerTime : nullptr, Visible() && Panel_DesktopIndicator->Visible()},
        {fLangInfoMousePreview ? fLangInfoMousePreview->TimerTime : nullptr,
         Visible() && Panel_MouseIndicator->Visible() && fLangInfoMousePreview->L_Time->Visible()}};
    for (const auto& [Clock, Shows] : Others) {
        if (!Clock) continue;
        // A clock is stopped before the decision, so one that no longer shows stays stopped, and
        // one that does starts afresh together with the rest. With the settings hidden and the
        // mouse indicator showing its time, Count is 2.
        Clock->SetEnabled(false);
        if (Shows) Clocks[Count++] = Clock;
    }
    StartClocks({Clocks, Count});
}

void TfMain::AttachIndicators() {
    Application->OnIdle = [this](TObject* Sender, bool& Done) { AppIdle(Sender, Done); };
    TrayIcon->SetVisible(true);
    // The test keeps a repeated call from installing a second hook and losing the first handle,
    // without which it could not be removed. Thread id 0 covers the whole desktop, and the system
    // calls a low-level hook through this thread's message loop.
    if (!MouseHook) MouseHook = SetWindowsHookExW(WH_MOUSE_LL, LowLevelMouseProc, GetModuleHandleW(nullptr), 0);
    WatchWindowSystem(true);
}

// Undoes AttachIndicators. It may run twice, at the session's end and again in FormDestroy; the
// hook is cleared to null so the second run does not unhook it again.
void TfMain::DetachIndicators() {
    Application->OnIdle = nullptr;
    TrayIcon->SetVisible(false);
    if (MouseHook) UnhookWindowsHookEx(MouseHook);
    MouseHook = nullptr;
    WatchWindowSystem(false);
}

// Runs each time the message queue empties, while the handler is attached.
void TfMain::AppIdle(TObject*, bool&) { UpdateIndicators(); }

void TfMain::HideOrMinimize() {
    if (MinimizeSwitch(msMinimizedToTray))
        HideToTray();
    else
        Application->Minimize();
}

void TfMain::FormCloseQuery(TObject*, bool& CanClose) {
    // Tag 1 is set by btnExitClick and means a real exit. In that case, or with the switch off,
    // CanClose is left as it came; otherwise the closing turns into hiding or minimising.
    if (Tag() == 1 || !MinimizeSwitch(msMinimizedOnClose)) return;
    CanClose = false;
    HideOrMinimize();
}

void SaveAppSettings() {
    // Does nothing once FormDestroy has deleted the settings or before FormCreate has made them.
    if (AppSettings) AppSettings->SaveToFile(SettingsFile);
}

// A save that fails is reported, and the window closes all the same: the
// program can always be ended.
void TfMain::FormClose(TObject*, TCloseAction&) {
    try {
        SaveAppSettings();
    } catch (const Exception&) {
        Application->HandleException(this);
    }
}

void TfMain::FormDestroy(TObject*) {
    // The worker holds the download; it ends by itself once cancelled.
    if (FNewsDownload) FNewsDownload->Cancel();
    FNewsDownload.reset();
    // Comes before the frees below, so that neither an idle call nor the hook reaches a window
    // that is gone.
    DetachIndicators();
    Application->OnMinimize = nullptr;
    FreeAndNil(fLangInfo);
    // The previews have this form as owner. A freed component leaves its owner's list, so the
    // form's own destruction does not free them a second time.
    FreeAndNil(fLangInfoPreview);
    FreeAndNil(fLangInfoMouse);
    FreeAndNil(fLangInfoMousePreview);
    FreeAndNil(fLangInfoCaret);
    FreeAndNil(fWinTree);
    // Taken by reference, so the array entries become null and not a copy of them.
    for (TfDesktopBorder*& Strip : WorkareaBorders) FreeAndNil(Strip);
    for (TfDesktopBorder*& Strip : TaskbarBorders) FreeAndNil(Strip);
    delete AppSettings;
    AppSettings = nullptr;
    FreeAndNil(ExcludeClassMatchList);
    FreeAndNil(ExcludeAppMatchList);
}

namespace {

// At the session's end nobody is there to answer a message box, which would
// only hold the end up: a save that fails leaves the file as last saved.
void SaveAtSessionEnd() {
    try {
        SaveAppSettings();
    } catch (const Exception&) {
    }
}

}  // namespace

// A tray program is nearly always ended by the session's end, so the
// settings are saved when it is asked, and again when the end is certain;
// the process may be ended at any moment after that. Asking stops nothing:
// another program may yet cancel the end.
void TfMain::WMQueryEndSession(TMessage& Message) {
    SaveAtSessionEnd();
    // A result of 1 agrees to the end of the session.
    Message.Result = 1;
}

// Once the session really ends the indicators stop; a cancelled end keeps
// them going, attached again where needed.
void TfMain::WMEndSession(TMessage& Message) {
    // WParam is nonzero if the session really ends and zero if the end was cancelled.
    if (Message.WParam) {
        SaveAtSessionEnd();
        DetachIndicators();
    } else if (FIndicatorsStarted) {
        // Without the test above, an end cancelled before TimerStartTimer has run would start the
        // hook and the idle handler early. Attaching twice is harmless for the hook, which is
        // tested for null.
        AttachIndicators();
    }
    Message.Result = 1;
}

void TfMain::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_ESCAPE && MinimizeSwitch(msMinimizedOnEsc)) HideToTray();
}

void TfMain::FormAfterMonitorDpiChanged(TObject*, int, int) {
    // Node heights are scaled and the flags are drawn for a given size, so both are built anew.
    // Building the tree selects its first node, so the window returns to the first page.
    BuildNavigationTree();
    LoadKeyboardLayouts();
}

void TfMain::TrayIconClick(TObject*) { ToggleMainWindow(); }

void TfMain::ApplicationEventsMinimize(TObject*) {
    // Back to 0 because a minimised window counts as shown; the next click on the tray icon still
    // brings it up, as IsInFront rejects a minimised window.
    TrayIcon->SetTag(0);
    if (MinimizeSwitch(msMinimizedOnClose)) HideOrMinimize();
}

// Counted as hidden once minimised: minimising counts the window as shown
// again (ApplicationEventsMinimize).
void TfMain::HideToTray() {
    Application->Minimize();
    TrayIcon->SetTag(1);
    TCustomForm* Main = Application->MainForm();
    if (!Main) return;
    Main->SetVisible(false);
    Main->SetWindowState(TWindowState::wsMinimized);
    // The explicit hide comes last, so the window is off the screen whatever the change of state
    // did.
    ShowWindow(Main->Handle(), SW_HIDE);
}

namespace {

// Restores the application and brings its main window up in front.
void BringUpMainWindow() {
    TCustomForm* Main = Application->MainForm();
    if (!Main) return;
    Application->Restore();
    // HideToTray leaves the form in the minimised state; it must be normal before it is made
    // visible, or it would come up minimised.
    if (Main->WindowState() == TWindowState::wsMinimized) Main->SetWindowState(TWindowState::wsNormal);
    Main->SetVisible(true);
    SetForegroundWindow(Main->Handle());
    BringWindowToTop(Main->Handle());
}

// Whether another program's window covers part of Window: a shown window
// above it in the z-order that overlaps it. Tool windows (the taskbar, whose
// click may have made it the foreground window, tooltips) and windows the
// system keeps cloaked cover nothing the user counts.
bool IsCoveredByAnotherProgram(HWND Window) {
    RECT Own{};
    GetWindowRect(Window, &Own);
    DWORD OwnProcess = 0;
    GetWindowThreadProcessId(Window, &OwnProcess);
    // GW_HWNDPREV steps upwards in the z-order, so the walk sees the windows above this one and
    // ends at the topmost.
    for (HWND Above = GetWindow(Window, GW_HWNDPREV); Above; Above = GetWindow(Above, GW_HWNDPREV)) {
        DWORD Process = 0;
        GetWindowThreadProcessId(Above, &Process);
        // Windows of this program are skipped: its overlays and strips stay on top and would
        // otherwise count as covering the settings window.
        if (Process == OwnProcess || !IsWindowVisible(Above) || IsIconic(Above)) continue;
        if (GetWindowLongW(Above, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) continue;
        DWORD Cloaked = 0;
        // If the attribute cannot be read, the window counts as not cloaked.
        if (SUCCEEDED(DwmGetWindowAttribute(Above, DWMWA_CLOAKED, &Cloaked, sizeof(Cloaked))) && Cloaked) continue;
        RECT Other{}, Common{};
        // IntersectRect returns false for rectangles that merely touch: one ending at 900 and one
        // starting at 900 share an edge but no area, so the window is not covered.
        if (GetWindowRect(Above, &Other) && IntersectRect(&Common, &Own, &Other)) return true;
    }
    return false;
}

// Shown in front of the user: the foreground window, or a shown window that
// no other program's window covers.
bool IsInFront(TCustomForm* Main) {
    const HWND Window = Main->Handle();
    // IsWindowVisible is true for a minimised window too, hence the second test.
    if (!IsWindowVisible(Window) || IsIconic(Window)) return false;
    const HWND Foreground = GetForegroundWindow();
    // GA_ROOTOWNER climbs through parents and owners, so a dialog that belongs to the main window
    // also counts as the main window being in front.
    if (Foreground && GetAncestor(Foreground, GA_ROOTOWNER) == Window) return true;
    return !IsCoveredByAnotherProgram(Window);
}

}  // namespace

// A window that shows but is covered comes to the front; only one in front
// is hidden.
void TfMain::ToggleMainWindow() {
    TCustomForm* Main = Application->MainForm();
    // With tag 1 the window is brought up without further tests. For example, a click after
    // HideToTray finds 1, resets it to 0 and shows the window; the next click finds 0 and hides it
    // if it is in front. Without a main form, tag 0 also leads to HideToTray.
    if (TrayIcon->Tag() == 0 && (!Main || IsInFront(Main))) return HideToTray();
    TrayIcon->SetTag(0);
    BringUpMainWindow();
}

void TfMain::ShowSettingsPage(int32_t PageIndex) {
    TrayIcon->SetTag(0);
    BringUpMainWindow();
    // Searches the nodes, children included, for the one that carries PageIndex. If none does, the
    // window has still come up, with its page unchanged.
    for (PVirtualNode Node = vstActions->GetFirst(); Node; Node = vstActions->GetNext(Node)) {
        if (vstActions->GetNodeData<TDataAction>(Node)->PageIndex != PageIndex) continue;
        vstActions->SetFocusedNode(Node);
        // The selection is what switches the page, through vstActionsChange; the focus alone would
        // not.
        vstActions->SetSelected(Node, true);
        return;
    }
}

// ---- Navigation ------------------------------------------------------------

void TfMain::BuildNavigationTree() {
    PC->SetAlign(alClient);
    PC->SetActivePageIndex(0);
    vstActions->Clear();
    // Holds back repainting until all nodes are in; EndUpdate must follow.
    vstActions->BeginUpdate();
    PVirtualNode Last = nullptr;
    for (int Index = 0; Index < PC->PageCount(); ++Index) {
        TTabSheet* Sheet = PC->Pages(Index);
        // Last is both the node just added and the possible parent of the next one, so the first
        // page must have tag 1 or it would hang on a null parent like a top-level node.
        Last = vstActions->AddChild(Sheet->Tag() == 1 ? nullptr : Last);
        vstActions->SetNodeHeight(Last, ScaleByDpi(50));
        TDataAction& Action = *vstActions->GetNodeData<TDataAction>(Last);
        Action.Caption = Sheet->Caption();
        Action.PageIndex = Index;
    }
    vstActions->EndUpdate();
    // Child pages are opened here and stay open, because vstActionsCollapsing refuses to close
    // them.
    vstActions->FullExpand();
    // Selecting after EndUpdate lets vstActionsChange show the first page's panel.
    vstActions->SetSelected(vstActions->GetFirst(), true);
    PC->SetActivePageIndex(0);
}

void TfMain::vstActionsChange(TBaseVirtualTree* Sender, PVirtualNode Node) {
    // The change event also comes for a node that loses its selection, or with no node at all;
    // neither names a page to show.
    if (!Node || !Sender->Selected(Node)) return;
    const int32_t Page = Sender->GetNodeData<TDataAction>(Node)->PageIndex;
    for (int32_t Index = 0; Index < static_cast<int32_t>(std::size(Pages)); ++Index)
        (this->*Pages[Index].Panel)->SetVisible(Index == Page);
    // Both calls follow the switch of panels: the previews are centred in their pages as now laid
    // out, and RunClocks asks which page is visible.
    CentrePreviews();
    RunClocks();
    // This 1 and the 7 below are rows of Pages, Desktop Indicator and About, so reordering that
    // table means changing them too.
    if (Page == 1) {
        UpdateIndicators();
        Panel_DesktopIndicator->SetTag(1);
    } else if (Page == 7) {
        LoadNewsPage();
    }
}

void TfMain::vstActionsCollapsing(TBaseVirtualTree*, PVirtualNode, bool& Allowed) { Allowed = false; }

void TfMain::vstActionsGetText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TVSTTextType,
                               String& CellText) {
    if (Column == 0) CellText = Sender->GetNodeData<TDataAction>(Node)->Caption;
}

void TfMain::vstActionsMeasureItem(TBaseVirtualTree*, TCanvas*, PVirtualNode, int32_t& NodeHeight) {
    NodeHeight = ScaleByDpi(30);
}

// The page shown is the selected node (a node is always selected, focused
// or not); the light selection colour needs dark text.
void TfMain::vstActionsPaintText(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, TColumnIndex,
                                 TVSTTextType) {
    if (Node != Sender->FocusedNode() && !Sender->Selected(Node)) return;
    TFont* Font = TargetCanvas->Font();
    Font->SetStyle(Font->Style() | fsBold);
    Font->SetColor(clWindowText);
}

void TfMain::btnWinTreeClick(TObject*) { ShowWinTree(this); }

void TfMain::btnHideClick(TObject*) { ToggleMainWindow(); }

void TfMain::btnExitClick(TObject*) {
    // The tag is set before Close, because FormCloseQuery reads it during that call and would
    // otherwise hide the window when closing is set to minimise.
    SetTag(1);
    Close();
}
