// The settings window, which is the program's main window.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "KeyboardLayouts.h"
#include "Settings.h"
#include "controls/ColorPickerButton.h"
#include "controls/Switch.h"
#include "frame/ActnList.h"
#include "frame/Buttons.h"
#include "frame/ComCtrls.h"
#include "frame/Dialogs.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "frame/NumberBox.h"
#include "frame/StdCtrls.h"
#include "skins/Controls.h"
#include "vtree/StringTree.h"

class THtmlViewer;
class TNewsDownload;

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
    // The Common page's switches. The desktop indicator's position is kept
    // here until the indicator exists.
    bool MinimizeSwitch(TMinimizeSwitch Switch) const override;
    void SetMinimizeSwitch(TMinimizeSwitch Switch, bool Checked) override;
    TRect DesktopIndicatorBounds() const override;
    void SetDesktopIndicatorLeft(int32_t Value) override;
    void SetDesktopIndicatorTop(int32_t Value) override;

    // Shows or hides the window through the tray.
    void ToggleMainWindow();
    void HideToTray();
    // Brings the window up on the page PageIndex; the tray then counts it as
    // shown.
    void ShowSettingsPage(int32_t PageIndex);
    // Starts together the clocks that show: the desktop indicator's, whose
    // ticks also drive the update passes, the mouse indicator's while its
    // window and its time show, and a preview's while its page shows in this
    // window (the mouse preview's while its time shows too). The others
    // stop: a clock nobody sees would only wake the message loop.
    void RunClocks();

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
    // Shared by the three trees and the pages' colour buttons.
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
    // Shows the news file; its pictures, style sheets and frames come only
    // from the page itself or the program.
    THtmlViewer* HtmlViewer;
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
    void TimerUpdateTimer(TObject* Sender);
    // Starts the news page's download on a worker thread, which keeps the
    // window (and so the mouse hook) answering; a 200 answer within
    // MaxNewsPageSize replaces the news file when it comes, anything else
    // leaves the file as it was. Closing the window cancels the download.
    void DownloadNewsPage();
    // From the download's start until its answer was taken (or dropped).
    bool IsDownloadingNews() const { return FNewsDownload != nullptr; }
    // A link of the About page: web and mail links open with the shell,
    // other targets nowhere; only "#name" links are left to the viewer.
    void HtmlViewerHotSpotClick(TObject* Sender, const String& SRC, bool& Handled);
    // L_WebSite and L_Note open the address in their hint with the shell.
    void L_WebSiteClick(TObject* Sender);
    // Bold and underlined while the pointer is over the label.
    void L_WebSiteMouseEnter(TObject* Sender);
    void L_WebSiteMouseLeave(TObject* Sender);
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

    // The page controls, from the settings once the window first shows;
    // every change on a page reads the pages back into AppSettings and saves
    // the file, unless the page is being filled.

    // ---- Common Settings page (the minimize switches save at once)
    TNvSwitch* swAutorun;
    TNvSwitch* swMinimizedOnStart;
    TNvSwitch* swMinimizedOnClose;
    TNvSwitch* swMinimizedToTray;
    TNvSwitch* swMinimizedOnEsc;
    // Writes the program into the user's Run key or takes it out; nothing
    // while the program starts.
    void swAutorunClick(TObject* Sender);
    void swMinimizedClick(TObject* Sender);
    // Checks swAutorun when the Run key names the program, quoted or not;
    // read at start.
    void ReadAutorunState();

    // ---- Desktop Indicator page
    TNvSwitch* swShowDesktopIndicator;
    TNumberBox* edBorderWidth;
    TNvSwitch* swTransparent;
    TNumberBox* edTransparent;
    TNvSwitch* swColorsByLang;
    TNvSwitch* swShowTime;
    TColorPickerButton* btnColor_Time_Font;
    TColorPickerButton* btnColor_Time_Background;
    TNvSwitch* swShowDate;
    TColorPickerButton* btnColor_Date_Font;
    TColorPickerButton* btnColor_Date_Background;
    TColorPickerButton* btnColor_Led_Off;
    TColorPickerButton* btnColor_Led_On;
    TColorPickerButton* btnColor_Main_Font;
    TColorPickerButton* btnColor_Main_Background;
    TSpeedButton* btnDesktopIndicatorReset;
    void swShowTimeClick(TObject* Sender);
    void edBorderWidthChangeValue(TObject* Sender);
    void btnColor_Time_FontChange(TObject* Sender);
    // Lets the user pick the clicked button's colour in the colour dialog.
    void btnColor_Time_FontClick(TObject* Sender);
    void btnDesktopIndicatorResetClick(TObject* Sender);

    // ---- Desktop Border page
    TPanel* PanelPreviewWorkareaBorder;
    TPanel* PanelPreviewTaskbarBorder;
    TShape* ShapeLineL;
    TShape* ShapeLineR;
    TShape* ShapeLineT;
    TShape* ShapeLineB;
    TShape* ShapeLineL2;
    TShape* ShapeLineR2;
    TShape* ShapeLineT2;
    TShape* ShapeLineB2;
    TNvSwitch* swShowWorkareaBorder;
    TCheckBox* cbShowWorkareaBorder_L;
    TCheckBox* cbShowWorkareaBorder_R;
    TCheckBox* cbShowWorkareaBorder_T;
    TCheckBox* cbShowWorkareaBorder_B;
    TNvSwitch* swShowTaskbarBorder;
    TCheckBox* cbShowTaskbarBorder_L;
    TCheckBox* cbShowTaskbarBorder_R;
    TCheckBox* cbShowTaskbarBorder_T;
    TCheckBox* cbShowTaskbarBorder_B;
    TNumberBox* edDesktopBorderWidth;
    TSpeedButton* btnDesktopBorderReset;
    void swShowWorkareaBorderClick(TObject* Sender);
    void edDesktopBorderWidthChangeValue(TObject* Sender);
    void btnDesktopBorderResetClick(TObject* Sender);
    // The preview strips: the border width, the colour of the previewed
    // country's border row (grey without one) and the sides switched on.
    void UpdateBorderPreview();

    // ---- Mouse Indicator page
    TNvSwitch* swShowMouseIndicator;
    TNvSwitch* swMouseIndicatorAutoHide;
    TNumberBox* edMouseIndicatorAutoHideSec;
    TNvSwitch* swTransparent_MouseIndicator;
    TNumberBox* edTransparent_MouseIndicator;
    TNvSwitch* swColorsByLang_MouseIndicator;
    TNvSwitch* swShowTime_MouseIndicator;
    TColorPickerButton* btnColor_MouseIndicator_Time_Font;
    TColorPickerButton* btnColor_MouseIndicator_Time_Background;
    TNvSwitch* swShowWinInfo_MouseIndicator;
    TColorPickerButton* btnColor_MouseIndicator_Led_Off;
    TColorPickerButton* btnColor_MouseIndicator_Led_On;
    TColorPickerButton* btnColor_MouseIndicator_Main_Font;
    TColorPickerButton* btnColor_MouseIndicator_Main_Background;
    TSpeedButton* btnMouseIndicatorReset;
    void swShowMouseIndicatorClick(TObject* Sender);
    void edMouseIndicatorAutoHideSecChangeValue(TObject* Sender);
    void btnColor_MouseIndicator_Time_FontChange(TObject* Sender);
    void btnColor_MouseIndicator_Time_BackgroundClick(TObject* Sender);
    void btnMouseIndicatorResetClick(TObject* Sender);

    // ---- Exclude List page: the working copy of the exclude lists, which
    // the mouse hook takes up on Apply.
    TNvSwitch* swDontShowByWindowClass;
    TNvSwitch* swDontShowByApplicationFilename;
    TVirtualStringTree* vstExclude_WindowClass;
    TVirtualStringTree* vstExclude_AppName;
    TActionList* ActionList;
    TAction* Act_AddWinClassName;
    TAction* Act_AddAppName;
    TAction* Act_AddAppNameFromFolder;
    TOpenDialog* OpenDialog;
    TSpeedButton* btnExcludeListReset;
    TSpeedButton* btnExcludeListApply;
    void vstExclude_WindowClassInitNode(TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                                        TVirtualNodeInitStates& InitialStates);
    void vstExclude_WindowClassGetText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                       TVSTTextType TextType, String& CellText);
    void vstExclude_WindowClassNewText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                       const String& NewText);
    void vstExclude_WindowClassKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void Act_AddWinClassNameExecute(TObject* Sender);
    void Act_AddAppNameExecute(TObject* Sender);
    void Act_AddAppNameFromFolderExecute(TObject* Sender);
    void btnExcludeListApplyClick(TObject* Sender);
    void btnExcludeListResetClick(TObject* Sender);
    // Adds the class and the program named by the mouse indicator to the
    // lists and tells the user; once per press of both Shift keys.
    void CaptureExcludeEntries();
    // Both Shift keys were let go: the next press captures again.
    void ExcludeCaptureKeysReleased() { FExcludeCaptured = false; }

    // ---- System Tray Indicator page
    TNvSwitch* sw_TrayShowCapsLockIndicator;
    TSkRadioGroup* grTray_CAPS_Mode;
    TNvSwitch* sw_TrayShowNumLockIndicator;
    TSkRadioGroup* grTray_NumLock_Mode;
    TSpeedButton* btnSystemTrayIndicatorReset;
    // Saves, then shows the lamp tray icons as the page says.
    void sw_TrayShowCapsLockIndicatorClick(TObject* Sender);
    void btnSystemTrayIndicatorResetClick(TObject* Sender);

    // ---- Caret Indicator page
    TNvSwitch* swShowCaretIndicator;
    TNvSwitch* swShowCaretIndicatorCapsNum;
    TNvSwitch* swCaretIndicatorAutoHide;
    TNumberBox* edCaretIndicatorAutoHideValue;
    TNvSwitch* swCaretIndicatorTransparent;
    TNumberBox* edCaretIndicatorTransparentValue;
    TComboBox* cbCaretIndicatorPosition;
    void swShowCaretIndicatorClick(TObject* Sender);
    void edCaretIndicatorAutoHideValueChangeValue(TObject* Sender);
    void cbCaretIndicatorPositionChange(TObject* Sender);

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
    // The threads of the foreground window and of the window with the focus
    // that the last update pass found, and the codes of its layout's locale.
    TWindowThread FForegroundThread, FFocusThread;
    TLocaleCodes FLocaleCodes;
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
    void CreateOverlays();
    // Makes the previews of the desktop and the mouse indicator.
    void CreatePreviews();
    // The previews and the caret page's test box centred in their strips,
    // which are laid out only while their page shows, and the lamp previews
    // level with their modes.
    void CentrePreviews();
    // Each lamp preview of the tray page level with its mode's row.
    void LineUpLampPreviews();
    // The idle handler, the flag tray icon and the mouse hook, which keep the
    // indicators going once the start timer has fired; idempotent both ways.
    void AttachIndicators();
    void DetachIndicators();
    // Hides to the tray or minimises, as the switches say.
    void HideOrMinimize();
    // The pages' controls, each page in its own.
    void CreateSettingsPages();
    void CreateCommonPage();
    void CreateDesktopIndicatorPage();
    void CreateDesktopBorderPage();
    void CreateMouseIndicatorPage();
    void CreateExcludePage();
    void CreateTrayPage();
    void CreateCaretPage();
    // Reads the pages back and saves, unless Filling (a page's guard).
    void SavePages(bool Filling);
    // The colour dialog on Button's colour; a confirmed colour is set and
    // saved (again unless Filling).
    void PickButtonColor(TColorPickerButton* Button, bool Filling);
    // A checked row of Text at the end of Tree; Select focuses and selects it.
    void AddExcludeRow(TVirtualStringTree* Tree, const String& Text, bool Select);

    // The About page and the news file.
    void CreateAboutPage();
    // The news file of the settings folder, else the one beside the
    // executable, else nothing; an empty or unreadable file counts as none.
    void LoadNewsPage();
    void HtmlViewerFilenameExpanded(TObject* Sender, String& Filename);
    void WMNewsDownloaded(TMessage& Message);

    std::shared_ptr<TNewsDownload> FNewsDownload;
    // Which news file, with what content, the About page last showed.
    size_t FNewsShown = 0;
    // The tray page's lamp previews, each with its mode's row.
    std::vector<std::pair<TSkRadioButton*, TSkLabel*>> FLampPreviews;
    bool FExcludeCaptured = false;
    // Set while the settings set the minimize switches, which then save nothing.
    bool FFillingCommonPage = false;
    TPoint FDesktopIndicatorPos{};
    bool FIndicatorsStarted = false;
};

extern TfMain* fMain;

// Writes AppSettings to the settings file as they stand, with the windows'
// places and the Common page's switches; nothing while there are none.
void SaveAppSettings();

// Puts Form inside Panel, without a frame, shown as Visible says and aligned
// by Align.
void EmbedForm(TCustomForm* Form, TWinControl* Panel, bool Visible, TAlign Align);
// Control centred across its parent, at the height it stands; one without
// a parent stays where it is.
void CentreInParent(TControl* Control);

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
