// The settings window, which is the program's main window.
#pragma once

#include "Settings.h"
#include "frame/ComCtrls.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "frame/StdCtrls.h"
#include "vtree/StringTree.h"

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

    // Rebuilds the three per-language trees, one row per installed layout
    // with its colours from AppSettings, and the data module's flag lists.
    // A country without a flag picture shows the "XX" flag.
    void LoadKeyboardLayouts();

    // Per-language colours, one TLangsData row per installed layout.
    TVirtualStringTree* vstLang_DesktopIndicator;
    TVirtualStringTree* vstLang_DesktopBorder;
    TVirtualStringTree* vstLang_MouseIndicator;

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
    // The strips that hold the previews of the two indicators.
    TPanel* PanelPreviewDesktopIndicator;
    TPanel* PanelPreviewMouseIndicator;
    // The caret page's preview, with a box to type in beside the caret tag.
    TPanel* Panel_Preview_CaretIndicator;
    TEdit* edTest_CaretIndicator;

    // Fires once, 300 ms after creation, and brings the indicators to life.
    TTimer* TimerStart;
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
    void WMQueryEndSession(TMessage& Message) override;
    void WMEndSession(TMessage& Message) override;
    // The application's idle handler.
    void AppIdle(TObject* Sender, bool& Done);

private:
    // The tab sheets with their page panels, and what the pages hold that
    // the window's showing needs.
    void CreatePages();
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
