// Forms, data modules, the application object and the screen.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <type_traits>

#include "Controls.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
// The buttons of a top-level form's caption.
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = TSet<TBorderIcon>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TMonitorDpiChangedEvent = std::function<void(TObject* Sender, int OldDPI, int NewDPI)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, std::exception_ptr E)>;
// A help request (a HELP_ command and its data); the answer says whether it
// was shown.
using THelpEvent = std::function<bool(WORD Command, intptr_t Data)>;

// A top-level window, or a child window while it has a parent. It starts
// hidden. A form is built in design pixels at 96 pixels per inch; once it
// is whole (after the most derived constructor) it is scaled to the
// screen's density, then OnCreate fires. OnDestroy fires before its
// destructors run.
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Asks OnCloseQuery whether the form may close, then OnClose what to
    // do; closing the main form ends the application.
    void Close();
    bool CloseQuery();
    // Frees the form once the messages now queued for it are handled.
    void Release();

    // With AlphaBlend the window is layered and drawn with AlphaBlendValue
    // (0 transparent .. 255 opaque).
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool Value);
    uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(uint8_t Value);
    // Minimised only while the window exists; a hidden form keeps the value
    // for its next showing.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState Value);

    // Draws on the form's client area in OnPaint, before its controls.
    TCanvas* Canvas() const { return FCanvas.get(); }

    // With KeyPreview the form's key events see the keys of its controls
    // first; a handler that clears the key keeps it from the control.
    bool KeyPreview() const override { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    // The frame and caption buttons of a top-level window.
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    // With ScreenSnap a top-level form the user moves sticks to the edges of
    // its monitor's work area: an edge that comes within SnapBuffer pixels of
    // one lands on it. The program's own moves are not snapped.
    bool ScreenSnap() const { return FScreenSnap; }
    void SetScreenSnap(bool Value) { FScreenSnap = Value; }
    int32_t SnapBuffer() const { return FSnapBuffer; }
    void SetSnapBuffer(int32_t Value) { FSnapBuffer = Value; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TMonitorDpiChangedEvent OnAfterMonitorDpiChanged;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    virtual void DoClose(TCloseAction& Action);
    // The session's end: asked about, then told whether it ends (WParam).
    virtual void WMQueryEndSession(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMEndSession(TMessage& Message) { DefaultHandler(Message); }

private:
    void ApplyAlphaBlend();
    void WMGetMinMaxInfo(TMessage& Message);
    void SnapToWorkArea(WINDOWPOS& Pos) const;
    // Tab and Shift+Tab go round the tab stops, an arrow to the next or
    // previous of the focused control's siblings; other keys go on to the
    // children (buttons).
    void CMDialogKey(TMessage& Message);

    bool FKeyPreview = false;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    bool FScreenSnap = false;
    bool FUserMoving = false;  // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
    int32_t FSnapBuffer = 10;
    bool FAlphaBlend = false;
    uint8_t FAlphaBlendValue = 255;
    TWindowState FWindowState = TWindowState::wsNormal;
    std::unique_ptr<TControlCanvas> FCanvas;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// A non-visual container of components with creation and destruction events.
class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

    void AfterConstruction() override;
    void BeforeDestruction() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
};

// A display monitor; its bounds are read when asked, so they follow changes
// of the display settings.
class TMonitor {
public:
    explicit TMonitor(HMONITOR AHandle) : FHandle(AHandle) {}

    TRect BoundsRect() const;
    int32_t Left() const { return BoundsRect().left; }
    int32_t Top() const { return BoundsRect().top; }
    int32_t Width() const { return RectWidth(BoundsRect()); }
    int32_t Height() const { return RectHeight(BoundsRect()); }

private:
    HMONITOR FHandle;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);

    TMonitor PrimaryMonitor() const { return TMonitor(MonitorFromPoint(Point(0, 0), MONITOR_DEFAULTTOPRIMARY)); }

    // The screen's pixels per inch when the program started; the density
    // forms are scaled to. Tests set another to lay forms out as on another
    // screen.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
    // The cursor registered under Index, else the system's cursor for a
    // standard cursor value (the arrow for others).
    HCURSOR Cursors(TCursor Index) const;
    // Registers Handle under Index (the program's own cursors use positive
    // numbers). The table is process-wide, so that any unit's start-up may
    // fill it.
    static void SetCursors(TCursor Index, HCURSOR Handle);
    // The cursor of the whole program; crDefault lets each control choose.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    // The system's status font, which hints are written in.
    TFont* HintFont() const { return FHintFont.get(); }

private:
    int FPixelsPerInch;
    TCursor FCursor = crDefault;
    std::unique_ptr<TFont> FHintFont;
};

// A bordered top-level window that shows a hint beside the mouse, in the
// system's tooltip colours and the screen's hint font; its caption is the
// hint. It never takes the activation nor the mouse: the window under it
// keeps receiving the mouse.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);

    // Shows the window at Rect (screen coordinates) with AHint as its text.
    virtual void ActivateHint(const TRect& Rect, const String& AHint);
    // The same with data a hint window class may draw from.
    virtual void ActivateHintData(const TRect& Rect, const String& AHint, void* AData);
    // The rectangle at (0, 0) the window needs for AHint, at most MaxWidth
    // wide; AData is what ActivateHintData will get.
    virtual TRect CalcHintRect(int32_t MaxWidth, const String& AHint, void* AData);
    // Msg, which arrives while the hint shows, closes it: keys, mouse
    // buttons, commands and mouse moves over a frame.
    virtual bool IsHintMsg(const MSG& Msg);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;
};

class TPopupMenu;

// The message the shell sends a tray icon's window about the icon; its
// lParam is the mouse message.
constexpr UINT WM_TRAYICONNOTIFY = WM_APP + 1;

// An icon in the taskbar's notification area, there while Visible; a left
// click on it fires OnClick, a right click opens PopupMenu.
class TTrayIcon : public TComponent {
public:
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;

    // The window the shell sends WM_TRAYICONNOTIFY to.
    HWND Handle() const { return FWindowHandle; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    // The list the icon is drawn from. Without one, and until an image of
    // it is chosen, the icon is the application's: the program's own icon
    // (MAINICON of its resources), else the system's.
    TCustomImageList* Icons() const { return FIcons; }
    void SetIcons(TCustomImageList* Value);
    // The image of Icons shown, -1 until one is chosen; one chosen that is no
    // image shows an empty icon.
    int32_t IconIndex() const { return FIconIndex; }
    void SetIconIndex(int32_t Value);
    // A copy of the icon the shell is given now (none for an empty icon),
    // for the caller to destroy.
    HICON CopyShownIcon() const;

    // The menu a right click on the icon opens.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    TNotifyEvent OnClick;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The record the shell is given, with the flags of what it carries; the
    // caller destroys the icon it holds once the shell has it.
    NOTIFYICONDATAW IconData(UINT Flags) const;
    // Tells the shell about the current icon while it is shown.
    void IconChanged();
    void WndProc(TMessage& Message);

    HWND FWindowHandle;
    bool FVisible = false;
    String FHint;
    TCustomImageList* FIcons = nullptr;
    int32_t FIconIndex = -1;
    bool FIconChosen = false;
    TPopupMenu* FPopupMenu = nullptr;
};

// A procedure that sees the messages of the application's window before
// it does; true when it handled the message.
using TWindowHook = bool (*)(TMessage& Message);

// The program: owns the forms made by CreateForm and runs the message loop.
class TTimer;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner) : TComponent(AOwner) {}
    ~TApplication() override;

    void Initialize() {}
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }
    // Hints name the shortcut of their command.
    bool HintShortCuts() const { return FHintShortCuts; }
    void SetHintShortCuts(bool Value) { FHintShortCuts = Value; }
    TCustomForm* MainForm() const { return FMainForm; }
    // The long hint of what the mouse or the keyboard points at now, for a
    // status line to show; OnHint tells of every change.
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);

    // The pause (ms) before the hint of the control under a resting mouse
    // shows, the shorter one while the mouse moves on from a shown hint, and
    // how long a hint stays when its control sets no time of its own.
    int32_t HintPause() const { return FHintPause; }
    void SetHintPause(int32_t Value) { FHintPause = Value; }
    int32_t HintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int32_t Value) { FHintShortPause = Value; }
    int32_t HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int32_t Value) { FHintHidePause = Value; }
    // A mouse move over Control (Message: WM_MOUSEMOVE, its point in
    // Control's client coordinates): the control under it that shows hints
    // gets its pause (CM_HINTSHOWPAUSE), after which it is asked for its hint
    // (CM_HINTSHOW); over none the hint goes.
    void HintMouseMessage(TControl* Control, TMessage& Message);
    // Hides the hint and forgets its control. A hint also goes when the mouse
    // leaves its area or the program's windows, on a key or a mouse button
    // (as its window's IsHintMsg says), when the program is deactivated and
    // after its hide pause.
    void CancelHint();
    // The hooks of the application's window, which sees what concerns the
    // whole program (CM_APPKEYDOWN, CM_APPSYSCOMMAND); the last hooked is
    // asked first.
    void HookMainWindow(TWindowHook Hook);
    void UnhookMainWindow(TWindowHook Hook);
    // Asks OnHelp for the help topic Context; false when nobody showed it.
    bool HelpContext(int32_t Context);
    // The full path of the program's executable file.
    String ExeName() const;
    // The application's own hidden window, made on first use: it owns the
    // windows that belong to no form and runs the hint timers.
    HWND Handle();

    // Makes an InstanceClass owned by the application, sets Reference before
    // its creation event runs, and makes the first form the main form.
    template <class InstanceClass>
    void CreateForm(InstanceClass*& Reference) {
        static_assert(std::is_base_of_v<TComponent, InstanceClass>);
        Reference = new InstanceClass(this);
        if constexpr (std::is_base_of_v<TCustomForm, InstanceClass>)
            if (!FMainForm) FMainForm = Reference;
        Reference->AfterConstruction();
    }

    // Minimises or restores the main form; minimising a form that was not
    // minimised fires OnMinimize. The user's minimising of the main form
    // comes here too.
    void Minimize();
    void Restore();

    // Shows the main form and handles messages until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();
    // Handles one message, then runs the idle work (OnIdle) and waits for the
    // next message when the queue was empty or the message was a timer's.
    // Loop-ticked timers tick in the idle work; after a wait that ended for a
    // tick, the next call runs the idle work again at once.
    void HandleMessage();
    // A loop-ticked timer started (Runs) or stopped.
    void LoopTimerChanged(TTimer* Timer, bool Runs);

    // Reports the exception being handled: OnException when assigned, else a
    // message box with its text; EAbort is silent. The program goes on.
    void HandleException(TObject* Sender);

    TIdleEvent OnIdle;
    TNotifyEvent OnHint;
    TNotifyEvent OnMinimize;
    TExceptionEvent OnException;
    THelpEvent OnHelp;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool ProcessMessage(MSG& Msg);
    // Hands a key message to the window of this process that holds the mouse
    // capture, as CN_ + the message; else takes a dialog key (Tab, an arrow)
    // that the focused control does not want for its form. True when the
    // key was handled so.
    bool IsKeyMsg(const MSG& Msg);
    void Idle();
    // Ticks the loop-ticked timers that are due; the milliseconds until the
    // next is due, INFINITE with none.
    DWORD TickLoopTimers();
    // Loop-ticked timers tick by timer messages while the loop is Held.
    void CoverLoopTimers(bool Held);

    // What the hint timer waits for.
    enum THintTimerKind { htHintShow, htHintHide, htReshow };

    // The control under the screen point CursorPos is asked for its hint,
    // which shows when it agrees.
    void ActivateHint(const TPoint& CursorPos);
    void HideHint();
    void SetHintControl(TControl* Control);
    void StartHintTimer(int32_t Delay, THintTimerKind Kind);
    void StopHintTimer();
    // While a control's hint is awaited or shown, the messages this thread
    // takes from its queue are watched for the ones that close it.
    void HookHintHooks();
    void UnhookHintHooks();
    friend LRESULT CALLBACK HintGetMessageHook(int Code, WPARAM WParam, LPARAM LParam);
    void HintMessageTaken(const MSG& Msg);
    // At rest: Hint follows the control under the mouse. The mouse is looked
    // for (a few requests to the window system, on every idle) only while it
    // may be over a window of the program: from a mouse message this thread
    // takes until a look finds it over none.
    void MouseIdle();
    // At rest: the shown forms' controls with csActionClient follow their actions.
    void UpdateActions();
    // The method of the application's window (Handle).
    void WndProc(TMessage& Message);

    bool FMainFormOnTaskBar = false;
    bool FShowMainForm = true;
    bool FHintShortCuts = true;
    bool FTerminated = false;
    bool FMouseMayBeOver = true;  // MouseIdle looks for the mouse
    std::vector<TTimer*> FLoopTimers;  // running, loop-ticked
    int32_t FDispatchDepth = 0;        // messages being handled, one inside another
    bool FWokeForTick = false;         // the last wait ended for a loop tick
    TCustomForm* FMainForm = nullptr;
    String FHint;
    int32_t FHintPause = 500;
    int32_t FHintShortPause = 50;
    int32_t FHintHidePause = 2500;
    TControl* FHintControl = nullptr;  // whose hint is awaited or shown
    bool FHintActive = false;          // a hint shows, or showed just before this one
    TRect FHintCursorRect = {0, 0, 0, 0};  // screen coordinates
    THintWindow* FHintWindow = nullptr;
    THintWindowClass FHintWindowClass = nullptr;
    THintTimerKind FHintTimerKind = htHintShow;
    HHOOK FHintHook = nullptr;
    HWND FHandle = nullptr;
    std::vector<TWindowHook> FWindowHooks;
};

// Milliseconds of a steady clock that costs no request to the window system.
uint64_t LoopClock();

extern TApplication* Application;
extern TScreen* Screen;

// Frees the application with its forms; the program's last step.
void DoneApplication();

// The handler of last resort for an error that escaped the program's own
// code: reports it in a message box; the caller then ends the process with
// UnhandledExceptionExitCode.
void ShowUnhandledException(std::exception_ptr E);
constexpr int UnhandledExceptionExitCode = 217;
