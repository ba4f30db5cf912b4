// The settings window, which is the program's main window.
#pragma once

#include "Settings.h"
#include "controls/Switch.h"
#include "frame/Buttons.h"
#include "frame/ComCtrls.h"
#include "frame/Dialogs.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "frame/StdCtrls.h"
#include "vtree/StringTree.h"

// A node of the navigation tree: one page of the settings window.
struct TDataAction {
    String Caption;         // the tab sheet's caption
    int32_t PageIndex = 0;  // the tab sheet's index
};

class TfMain : public TForm, public ISettingsFormValues {
public:
    // The window's page control; it leaves the display area to the tab control.
    class TPageControl : public ::TPageControl {
    public:
        using ::TPageControl::TPageControl;

    protected:
        void Dispatch(TMessage& Message) override;

    private:
        void TCMAdjustRect(TMessage& Message);
    };

    explicit TfMain(TComponent* AOwner);

    // Where the window stands when restored, whatever its state: minimised
    // (and so hidden to the tray) it stands far off the screen.
    TRect MainWindowBounds() const override;
    void SetMainWindowLeft(int32_t Value) override { SetLeft(Value); }
    void SetMainWindowTop(int32_t Value) override { SetTop(Value); }
    // Until the switches exist, their values are kept here, so that they pass
    // through a load and a save unchanged; so is the desktop indicator's
    // position until the indicator exists.
    bool MinimizeSwitch(TMinimizeSwitch Switch) const override { return FMinimizeSwitches[Switch]; }
    void SetMinimizeSwitch(TMinimizeSwitch Switch, bool Checked) override { FMinimizeSwitches[Switch] = Checked; }
    TRect DesktopIndicatorBounds() const override;
    void SetDesktopIndicatorLeft(int32_t Value) override;
    void SetDesktopIndicatorTop(int32_t Value) override;

    // Shows or hides the window through the tray.
    void ToggleMainWindow();
    void HideToTray();
    // Brings the window up on the page PageIndex; the tray then counts it as
    // shown.
    void ShowSettingsPage(int32_t PageIndex);

    // The frame around the pages: the title on top, the navigation on the
    // left, the window's buttons at the bottom.
    TPanel* PanelTop;
    TLabel* L_ProgramTitle;
    TLabel* L_ProgramVersion;
    TLabel* L_WebSite;
    TPanel* PanelLeft;
    // One node per page (TDataAction); selecting a node shows its page.
    TVirtualStringTree* vstActions;
    TSpeedButton* btnWinTree;
    TPanel* PanelBottom;
    TSpeedButton* btnExit;
    TSpeedButton* btnHide;

    // Fills vstActions from the page control's tab sheets: a sheet of Tag 1
    // at the root, any other under the node before it; then selects the
    // first page.
    void BuildNavigationTree();
    void btnWinTreeClick(TObject* Sender);
    void btnHideClick(TObject* Sender);
    void btnExitClick(TObject* Sender);

    // Rebuilds the three per-language trees, one row per installed layout
    // with its colours from AppSettings, and the data module's flag lists.
    // A country without a flag picture shows the "XX" flag.
    void LoadKeyboardLayouts();

    // Per-language colours, one TLangsData row per installed layout, with a
    // swatch per colour; a click on a swatch chooses its colour. Each tree's
    // Tag holds the swatch column under the pointer, -1 for none.
    TVirtualStringTree* vstLang_DesktopIndicator;
    TVirtualStringTree* vstLang_DesktopBorder;
    TVirtualStringTree* vstLang_MouseIndicator;
    // Shared by the three trees.
    TColorDialog* ColorDialog;
    // The rows of the three trees into their settings lists of AppSettings.
    void LangTreesToSettings();

    // Holds the page panels, of which the navigation shows one.
    TPanel* PanelTabs;
    // Its tab sheets define the pages; it stays hidden.
    TPageControl* PC;
    TPanel* Panel_Common;
    TPanel* Panel_DesktopIndicator;
    TPanel* Panel_DesktopBorder;
    TPanel* Panel_MouseIndicator;
    TPanel* Panel_ExcludeList;
    TPanel* Panel_SystemTrayIndicator;
    TPanel* Panel_CaretIndicator;
    TPanel* Panel_About;
    // Common Settings: the autorun state, read from the registry at start.
    TNvSwitch* swAutorun;
    TLabel* L_Note;
    // The strips that hold the previews of the two indicators.
    TPanel* PanelPreviewDesktopIndicator;
    TPanel* PanelPreviewMouseIndicator;
    // The caret page's preview, with a box to type in beside the caret tag.
    TPanel* Panel_Preview_CaretIndicator;
    TEdit* edTest_CaretIndicator;

    // Fires once, 300 ms after creation, and brings the indicators to life.
    TTimer* TimerStart;
    // Armed by the start timer: the news page's download, a minute later.
    TTimer* TimerUpdate;
    // Tag 1 while the window is hidden to the tray. It shows the flag of the
    // foreground window's layout.
    TTrayIcon* TrayIcon;
    // The Caps Lock and Num Lock lamps.
    TTrayIcon* TrayIcon_CAPS;
    TTrayIcon* TrayIcon_NumLock;

    // One update pass of the indicators, at most one per 50 ms: the
    // foreground window's layout, the caret and the lock keys shown on
    // every indicator, strip and tray icon.
    void UpdateIndicators();

protected:
    void Dispatch(TMessage& Message) override;
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormAfterMonitorDpiChanged(TObject* Sender, int OldDPI, int NewDPI);
    void TimerStartTimer(TObject* Sender);
    void TrayIconClick(TObject* Sender);
    void ApplicationEventsMinimize(TObject* Sender);
    void WMQueryEndSession(TMessage& Message) override;
    void WMEndSession(TMessage& Message) override;
    // The application's idle handler.
    void AppIdle(TObject* Sender, bool& Done);

    // The navigation tree's events.
    void vstActionsChange(TBaseVirtualTree* Sender, PVirtualNode Node);
    void vstActionsCollapsing(TBaseVirtualTree* Sender, PVirtualNode Node, bool& Allowed);
    void vstActionsGetText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType,
                           String& CellText);
    void vstActionsMeasureItem(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, int32_t& NodeHeight);
    void vstActionsPaintText(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, TColumnIndex Column,
                             TVSTTextType TextType);

    // The events of the three language trees, one family for all three.
    void vstLangInitNode(TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                         TVirtualNodeInitStates& InitialStates);
    void vstLangGetText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType,
                        String& CellText);
    void vstLangGetImageIndex(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                              bool& Ghosted, TImageIndex& ImageIndex);
    void vstLangAfterCellPaint(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, TColumnIndex Column,
                               const TRect& CellRect);
    void vstLangGetCursor(TBaseVirtualTree* Sender, TCursor& Cursor);
    void vstLangClick(TObject* Sender);

private:
    // The tab sheets with their page panels, and what the pages hold that
    // the window's showing needs.
    void CreatePages();
    // The title panel, the navigation panel and the buttons' panel.
    void CreateFrame();
    void CreateNavigationTree();
    // Columns, look and events of a language tree.
    void SetUpLangTree(TVirtualStringTree* Tree);
    // The colours a language tree's rows carry: border or font and background.
    bool IsBorderTree(const TBaseVirtualTree* Tree) const { return Tree == vstLang_DesktopBorder; }
    // Whether the user has the program start with Windows.
    void ReadAutorunState();
    void CreateOverlays();
    // Makes the previews of the desktop and the mouse indicator.
    void CreatePreviews();
    // The idle handler, the flag tray icon and the mouse hook, which keep the
    // indicators going once the start timer has fired; idempotent both ways.
    void AttachIndicators();
    void DetachIndicators();
    // Hides to the tray or minimises, as the switches say.
    void HideOrMinimize();
    // Starts the indicators' clocks together with the previews' while this
    // window is visible; a hidden window's previews show no clock, and their
    // timers would only wake the message loop.
    void RunClocks();

    bool FMinimizeSwitches[4] = {false, true, true, true};
    TPoint FDesktopIndicatorPos{};
    bool FIndicatorsStarted = false;
};

extern TfMain* fMain;

// Puts Form inside Panel, without a frame, shown as Visible says and aligned
// by Align.
void EmbedForm(TCustomForm* Form, TWinControl* Panel, bool Visible, TAlign Align);

// Process-wide values the indicators share, set when the window is created.
extern DWORD OwnProcessId;
extern int64_t PerfFrequency;
extern int64_t LastUpdateStamp;
extern int32_t CaretX;
extern int32_t CaretY;
extern bool PagesFilled;
// Set while a page's controls are filled from the settings, so that their
// change handlers save nothing.
extern bool IsFillingDesktopIndicatorPage;
extern bool IsFillingDesktopBorderPage;
extern bool IsFillingMouseIndicatorPage;
extern bool IsFillingExcludePages;
extern bool IsFillingTrayPage;
extern bool IsFillingCaretPage;
