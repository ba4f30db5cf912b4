// The windows the indicators draw outside the settings window: the desktop
// indicator, the mouse indicator, the caret tag and the screen-edge strips.
// What they show is set from outside; they keep their layout, clocks and
// dragging.
#pragma once

#include <span>

#include "controls/PngSpeedButton.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "frame/StdCtrls.h"
#include "skins/Controls.h"

// Set while the settings window creates the overlays: forms made then are
// ownerless tool windows. Forms made while it is clear (the previews) keep
// the usual parameters, so that they can be embedded in a page.
extern bool IsCreatingOverlays;

// Control's font: Segoe UI, Height pixels, in Style.
void SetSegoeFont(TControl* Control, int32_t Height, TFontStyles Style = {});

// Makes Form's window topmost (or not) without moving, sizing or activating it.
void SetStayOnTop(TCustomForm* Form, bool Value);

// Shows or hides Form's window on top without moving, sizing or activating
// it, leaving its Visible flag alone.
void SetOverlayShown(TCustomForm* Form, bool Shown);
// Moves Form the least it takes to lie wholly on the work area of the
// monitor at At (its top left corner kept where the form is larger).
void KeepOnWorkArea(TCustomForm* Form, TPoint At);
inline TPoint CenterPoint(const TRect& R) { return {(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }
// Stops Timer and, when Enable, starts it again for Seconds.
void RestartAutoHide(TTimer* Timer, int32_t Seconds, bool Enable);
// Starts the clock timers at one moment, so that one wake of the message
// loop serves them all, and has each show the time at once.
void StartClocks(std::span<TTimer* const> Clocks);

// A borderless overlay form that lets the session end.
class TOverlayForm : public TForm {
public:
    explicit TOverlayForm(TComponent* AOwner);

protected:
    void CreateParams(TCreateParams& Params) override;
    // Shown on its own it never takes the activation from the window the
    // user works in.
    void Dispatch(TMessage& Message) override;
    void WMQueryEndSession(TMessage& Message) override;
    void WMEndSession(TMessage& Message) override;
};

// An overlay with lock lamps that the user cannot close.
class TIndicatorForm : public TOverlayForm {
public:
    explicit TIndicatorForm(TComponent* AOwner);

    // The colours of a lock lamp bar with the lock off and on.
    TColor LedOffColor = 0x808080;
    TColor LedOnColor = 0x00FF00;

protected:
    // A new colour repaints the whole form at once: the language label lets
    // the form's colour show through and would keep the old one.
    void Dispatch(TMessage& Message) override;
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // A left-button press starts the system's move loop.
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Has a press on each of Controls (the form among them) move the form.
    void DragBy(std::initializer_list<TControl*> Controls);
};

// The desktop indicator: lock lamps, language, clock and date, and the
// Settings and Tools buttons.
class TfLangInfo : public TIndicatorForm {
public:
    explicit TfLangInfo(TComponent* AOwner);

    TPanel* PanelBorderT;
    TPanel* PanelBorderB;
    TPanel* PanelBorderL;
    TPanel* PanelBorderR;
    TPanel* Panel_Caps_Nums;
    TLabel* L_CAPS;
    TLabel* L_NUM;
    TPanel* Panel_CapsInd;
    TPanel* Panel_NumInd;
    TSkLabel* L_Lang;
    TPanel* Panel_Time;
    TPanel* Panel_Date;
    TPanel* PanelR;
    TPngSpeedButton* btnDemo;
    TPngSpeedButton* btnMenu;
    TTimer* TimerTime;

protected:
    void Dispatch(TMessage& Message) override;
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormAfterMonitorDpiChanged(TObject* Sender, int OldDPI, int NewDPI);
    void TimerTimeTimer(TObject* Sender);
    void btnDemoClick(TObject* Sender);
    // Opens the tools menu below the Tools button.
    void btnMenuClick(TObject* Sender);
};

// The panel that follows the mouse pointer: lock lamps, language, the
// window under the pointer and a clock.
class TfLangInfoMouse : public TIndicatorForm {
public:
    explicit TfLangInfoMouse(TComponent* AOwner);

    TPanel* PanelBorderT;
    TPanel* PanelBorderB;
    TPanel* PanelBorderL;
    TPanel* PanelBorderR;
    TPanel* PanelMain;
    TPanel* PanelMainInfo;
    TPanel* Panel_Caps_Nums_Lang;
    TLabel* L_CAPS;
    TLabel* L_NUM;
    TPanel* Panel_CapsInd;
    TPanel* Panel_NumInd;
    TSkLabel* L_Lang;
    TLabel* L_WindowClass;
    TLabel* L_AppName;
    TLabel* L_Time;
    TTimer* TimerTime;
    TTimer* TimerAutoHide;

    // Shows or hides the clock's label. The clock runs only while its label
    // shows: a change starts or stops it with the other clocks.
    void ShowTime(bool Shown);

protected:
    // The indicator's clock runs only while its window shows: hidden, it
    // stops; shown, it starts with the other clocks, the time shown at once.
    void Dispatch(TMessage& Message) override;
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormAfterMonitorDpiChanged(TObject* Sender, int OldDPI, int NewDPI);
    void TimerTimeTimer(TObject* Sender);
    void TimerAutoHideTimer(TObject* Sender);
};

// The tag beside the text caret: flag, language and lock states.
class TfLangInfoCaret : public TIndicatorForm {
public:
    explicit TfLangInfoCaret(TComponent* AOwner);

    TLabel* L_Lang;
    TLabel* L_CAPS;
    TLabel* L_NUM;
    TTimer* TimerAutoHide;

    // The flag image the tag paints.
    int32_t FlagIndex = 0;
    // The performance-counter value of the tag's last showing.
    int64_t ShownAt = 0;

protected:
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormAfterMonitorDpiChanged(TObject* Sender, int OldDPI, int NewDPI);
    void FormPaint(TObject* Sender);
    void TimerAutoHideTimer(TObject* Sender);
};

// One coloured strip along a screen edge.
class TfDesktopBorder : public TOverlayForm {
public:
    explicit TfDesktopBorder(TComponent* AOwner);
};

// The first (non-preview) instances, made by the settings window.
extern TfLangInfo* fLangInfo;
extern TfLangInfoMouse* fLangInfoMouse;
extern TfLangInfoCaret* fLangInfoCaret;
// The previews the settings window embeds in its pages, owned by it; none
// until its first show.
extern TfLangInfo* fLangInfoPreview;
extern TfLangInfoMouse* fLangInfoMousePreview;
// The strips along the left, right, top and bottom edge of the primary
// monitor's work area and of the taskbar.
extern TfDesktopBorder* WorkareaBorders[4];
extern TfDesktopBorder* TaskbarBorders[4];

// The user's locale's formatting, for the clocks: read once, and again by
// RefreshUserFormatSettings when the system announces changed settings.
const TFormatSettings& UserFormatSettings();
void RefreshUserFormatSettings();
