// Controls: the control hierarchy over Win32 windows, message dispatch,
// painting, the mouse and the keyboard.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "ActnList.h"
#include "Graphics.h"

// Messages of the class library, numbered from CM_BASE in its order.
constexpr UINT CM_BASE = 0xB000;
// A dialog key (Tab, an arrow, Return, Escape) that the focused control does
// not want, sent to its form (WParam: the key, LParam: the key data); a
// non-zero answer means it was handled.
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
// Sent to a windowed control as it receives the focus (LParam: the control).
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
// Sent to the application's window, where its main-window hooks see it: a
// key down no shortcut of the control's own took (WParam: the key, LParam:
// the key data), and a form's SC_KEYMENU system command (LParam: the
// TMessage of WM_SYSCOMMAND). A non-zero answer means a hook handled it.
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
// Broadcast to a button's siblings when it goes down in its group (WParam:
// the group, LParam: the button).
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
// Sent to a windowed control whose window shows or hides (WParam: showing).
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
// Sent to a windowed control as it loses the input focus.
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
// A system setting changed: a form's WM_SETTINGCHANGE, passed to every
// control inside it with the same parameters.
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
// Sent to a windowed control after a child control left it (WParam: the
// child, LParam: 0, not inserting).
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
// A drag of a control, to the window under the mouse (WParam: the
// TDragMessage, LParam: the TDragRec).
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
// Sent to a windowed control after a child control joined it (WParam: the
// child, LParam: 1, inserting).
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
// A control tells its own handlers that its value changed (LParam: the control).
constexpr UINT CM_CHANGED = CM_BASE + 55;
// The control's border style changed.
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_DOUBLEBUFFEREDCHANGED = CM_BASE + 79;
constexpr UINT CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 80;
// The application's visual style changed.
constexpr UINT CM_STYLECHANGED = CM_BASE + 81;
// Notifications a parent hands back to the child control that sent them.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
// Key messages that the message loop hands first to the window of ours that
// holds the mouse capture; a non-zero result means the key was handled.
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;

// A window message as a control's handlers see it; Result is the answer.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// The point of a mouse message, in the receiver's client coordinates.
inline TPoint MessagePoint(const TMessage& Message) {
    return {static_cast<int16_t>(LOWORD(Message.LParam)), static_cast<int16_t>(HIWORD(Message.LParam))};
}

class TControl;
class TWinControl;
class TPopupMenu;
class THintWindow;

// A hint window class: makes a hint window owned by AOwner.
using THintWindowClass = THintWindow* (*)(TComponent* AOwner);
template <class T>
THintWindow* CreateHintWindowOf(TComponent* AOwner) {
    return new T(AOwner);
}

// What CM_HINTSHOW (LParam) lets a control decide about its hint: the text,
// where the window shows (HintPos, screen) and how wide it may grow, the area
// the hint belongs to (CursorRect: while the mouse stays in it the hint is
// not decided again), the window class that shows it and that class's data,
// and its times in milliseconds: a ReshowTimeout above 0 decides the hint
// again after it, else the hint goes after HideTimeout (above 0).
// CursorPos and CursorRect are in the control's client coordinates.
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint CursorPos = {0, 0};
    int32_t HintMaxWidth = 0;
    THintWindowClass HintWindowClass = nullptr;
    TPoint HintPos = {0, 0};
    TRect CursorRect = {0, 0, 0, 0};
    String HintStr;
    int32_t ReshowTimeout = 0;
    int32_t HideTimeout = 0;
    void* HintData = nullptr;
};

// The sizes a control may take; 0 leaves a bound free.
struct TSizeConstraints {
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    bool operator==(const TSizeConstraints&) const = default;
};

// The space a control keeps around itself when it sizes itself.
struct TMargins {
    int Left = 3, Top = 3, Right = 3, Bottom = 3;
};

// What CreateWnd passes to CreateWindowExW.
struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    String WinClassName;
    UINT WindowClassStyle = 0;
    // The system window class (an edit, a tab control) the window's class is
    // built on: the system's procedure handles what the control leaves to it.
    // Empty for the frame's own windows.
    String BaseClassName;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// A top-level form's frame: none, a caption with a thin border, or with a
// sizing one, or a tool window's small caption. A control's border is one of
// the first two.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsToolWindow };
using TBorderStyle = TFormBorderStyle;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TControlStyleEnum {
    csAcceptsControls,
    csCaptureMouse,
    csClickEvents,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csReplicatable,
    csParentBackground,
    // The control takes the system menu's keys (SC_KEYMENU) for its menus.
    csMenuEvents,
    // The control's items are updated from their actions (InitiateAction).
    csActionClient
};
using TControlStyle = TSet<TControlStyleEnum>;

// csGlassPaint: the control paints on a glass (composited) frame area;
// csLButtonDown: the left button went down on the control and is still down.
enum TControlStateEnum { csLButtonDown, csClicked, csCustomPaint, csAligning, csGlassPaint, csRecreating };
using TControlState = TSet<TControlStateEnum>;

// The touch gestures a control takes and how it takes a pan.
enum TInteractiveGesture { igZoom, igPan, igRotate, igTwoFingerTap, igPressAndTap };
using TInteractiveGestures = TSet<TInteractiveGesture>;
enum TInteractiveGestureOption {
    igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia, igoPanGutter, igoParentPassthrough
};
using TInteractiveGestureOptions = TSet<TInteractiveGestureOption>;
struct TTouchManager {
    TInteractiveGestures InteractiveGestures;
    TInteractiveGestureOptions InteractiveGestureOptions;
};
// One event of a touch gesture: which gesture (igiPan and the others are
// the system's GID_ numbers), where in client coordinates, and whether it
// begins, coasts or ends it.
constexpr int igiPan = 4;
enum TGestureEventInfoFlag { gfBegin, gfInertia, gfEnd };
using TGestureEventInfoFlags = TSet<TGestureEventInfoFlag>;
struct TGestureEventInfo {
    int GestureID = 0;
    TPoint Location{};
    TGestureEventInfoFlags Flags;
};

// The scroll bars a scrolling control shows.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The parts of a control that a style other than the system's may paint.
enum TStyleElement { seFont, seClient, seBorder };
using TStyleElements = TSet<TStyleElement>;

// The bevels a windowed control draws in its frame: on which edges, how
// each of the two cuts looks, and the kind of edge.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge>;
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };

// The edges of a control's parent that it keeps its distance to; painters
// also use them to name the sides or corners of a rectangle.
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Reading order and alignment: right-to-left reading with the content
// mirrored, only the reading, or the reading and the layout but not the text
// alignment.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
// The shift state of a mouse message's key flags, and of the keyboard now
// (with Alt from a key message's data).
TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// Handled set to true keeps the control from its own wheel handling.
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
// Handled set to true keeps the system from its own handling of the gesture.
using TGestureEvent = std::function<void(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled)>;
using TKeyPressEvent = std::function<void(TObject* Sender, Char& Key)>;
// MousePos: client coordinates, (-1, -1) when the keyboard asked; Handled
// set to true keeps the control's popup menu from showing.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// Cursors: the standard ones are negative, crDefault takes the parent's.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// A procedure for the messages of a utility window.
using TWndMethod = std::function<void(TMessage& Message)>;

// A hidden window whose messages go to Method, with the exception boundary
// of every window procedure. The window may be deallocated while it handles
// one of its own messages.
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

// The link of a control to its action: the control follows the action's
// caption, enabled state, hint and visibility while they agree.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* AClient) : FClient(AClient) {}

    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;
    bool IsHintLinked() override;
    bool IsVisibleLinked() override;
    void SetCaption(const String& Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const String& Value) override;
    void SetVisible(bool Value) override;

protected:
    TControl* FClient;
};

class TWinControlActionLink : public TControlActionLink {
public:
    using TControlActionLink::TControlActionLink;
};

// What a drag of a control carries; an OnStartDrag handler may supply one.
class TDragObject : public TObject {
public:
    // The drag ended at the point X, Y (in Target's client coordinates, in
    // screen coordinates without a target) over Target (nullptr for none);
    // Accepted when the target took the drop.
    virtual void DragFinished(TObject*, int, int, bool) {}
    // The cursor while the target under X, Y accepts the drop or not.
    virtual TCursor CursorForAcceptance(bool Accepted, int, int) { return Accepted ? crDrag : crNoDrop; }

protected:
    // What a drag tells its source control.
    static void NotifyDragCanceled(TControl* Control);
    static void NotifyEndDrag(TControl* Control, TObject* Target, int X, int Y);
};

// A drag object that the drag which carries it frees when it ends.
class TDragObjectEx : public TDragObject {};

// The drag of a control: a drop no target took tells the control that it
// was cancelled, and every drag ends with the control's DoEndDrag.
class TBaseDragControlObject : public TDragObject {
public:
    explicit TBaseDragControlObject(TControl* AControl) : FControl(AControl) {}

    TControl* Control() const { return FControl; }
    void DragFinished(TObject* Target, int X, int Y, bool Accepted) override;

protected:
    TControl* FControl;
};

// The drag object of a control that the drag which carries it frees when it
// ends; a drag makes one when OnStartDrag supplies none, and then hands
// targets the control as the source.
class TDragControlObjectEx : public TBaseDragControlObject {
public:
    using TBaseDragControlObject::TBaseDragControlObject;
};

// The kinds of CM_DRAG: the drag enters, leaves or moves over the target,
// drops on it or is cancelled over it; the window under the mouse names the
// control there that is the target.
enum TDragMessage { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// What CM_DRAG carries: the mouse in screen coordinates, the drag's object
// and the target (nullptr while the target is sought).
struct TDragRec {
    TPoint Pos;
    TDragObject* Source;
    TControl* Target;
};

using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
// Source: the dragged control when the drag made its own object, else the
// drag object; X, Y: the mouse in the target's client coordinates.
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;

// A visual component with bounds in its parent's client area. Messages reach
// it through WndProc, which calls Dispatch; a class that handles a message
// overrides Dispatch and passes the rest on to its parent class, and finally
// to DefaultHandler.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value) { FAnchors = Value; }
    TMargins& Margins() { return FMargins; }
    // Bounds set from code keep to these.
    const TSizeConstraints& Constraints() const { return FConstraints; }
    void SetConstraints(const TSizeConstraints& Value);
    // With AutoSize on the control takes the size it proposes (CanAutoSize)
    // when the setting is switched on and whenever AdjustSize runs.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // The system's palette changed, or the form may realize its own: the
    // control's palette (GetPalette) is realized in its window, in the
    // background unless Foreground, and the control repainted when colours
    // moved; then its children's. True when any palette was realized.
    bool PaletteChanged(bool Foreground);

    virtual TRect ClientRect();
    int ClientWidth() { return RectWidth(ClientRect()); }
    int ClientHeight() { return RectHeight(ClientRect()); }
    // Screen coordinates of the client area's top left.
    virtual TPoint ClientOrigin();
    TPoint ClientToScreen(const TPoint& P);
    TPoint ScreenToClient(const TPoint& P);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    // The caption is the control's text (of a window: its window text).
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);

    // Colour and font follow the parent's while ParentColor / ParentFont are
    // on; setting them turns that off.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);

    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    // The help topic of the control; 0 for none.
    int32_t HelpContext() const { return FHelpContext; }
    void SetHelpContext(int32_t Value) { FHelpContext = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }

    // The reading order follows the parent's while ParentBiDiMode is on.
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    // The content is mirrored (bdRightToLeft only).
    bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
    // Text reads right to left (every mode but bdLeftToRight).
    bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
    // The vertical scroll bar stands at the left (the modes that mirror the
    // layout).
    bool UseRightToLeftScrollBar() const { return FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign; }
    // Adds the extended window styles of the reading order: right-to-left
    // reading, the scroll bar at the left, the content aligned right.
    void AddBiDiModeExStyle(DWORD& ExStyle) const;
    // The DrawText flag of the reading order: DT_RTLREADING or none.
    uint32_t DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? DT_RTLREADING : 0; }
    // Flags with the text alignment mirrored where the content is, plus the
    // reading order's flag.
    uint32_t DrawTextBiDiModeFlags(uint32_t Flags) const;

    // The class offers a Transparent property but no Color of its own (in
    // the class library's published properties): an opaque control of such a
    // class leaves the background behind it to its parent.
    virtual bool HasTransparentWithoutColor() const { return false; }

    const TControlStyle& ControlStyle() const { return FControlStyle; }
    void SetControlStyle(const TControlStyle& Value) { FControlStyle = Value; }
    const TControlState& ControlState() const { return FControlState; }
    void SetControlState(const TControlState& Value) { FControlState = Value; }
    TStyleElements StyleElements() const { return FStyleElements; }
    void SetStyleElements(TStyleElements Value);
    TTouchManager& Touch() { return FTouch; }
    const TTouchManager& Touch() const { return FTouch; }

    TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
    void SetAction(TBasicAction* Value);
    // Brings the control up to date with its action; controls with
    // csActionClient are asked while the application idles.
    virtual void InitiateAction();

    // Sends the message straight to WndProc.
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    virtual void Invalidate();
    virtual void Update();
    void Repaint() {
        Invalidate();
        Update();
    }

    bool MouseCapture();
    void SetMouseCapture(bool Value);

    // Starts a drag of the control: at once, or once the mouse has moved
    // Threshold pixels (a default for a negative one). The mouse is held
    // until a button goes up, which drops, or Esc, which cancels.
    void BeginDrag(bool Immediate, int Threshold = -1);
    // Ends this control's drag: with the drop on the target, or cancelled.
    void EndDrag(bool Drop);
    // A drag of this control runs.
    bool Dragging() const;
    // A drag drops Source here, at the client point X, Y: OnDragDrop.
    virtual void DragDrop(TObject* Source, int X, int Y);

    // Rescales the control (and what it holds) from its current pixels per
    // inch to NewPPI.
    void ScaleForPPI(int NewPPI);
    int CurrentPPI() const { return FCurrentPPI; }

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TGestureEvent OnGesture;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TContextPopupEvent OnContextPopup;

    // The menu WM_CONTEXTMENU shows when OnContextPopup does not handle it.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

protected:
    friend class TDragObject;
    friend class TWinControl;

    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    // The size AutoSize gives: true when the control proposes one in
    // NewWidth and NewHeight (which start as the present size).
    virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
    // Takes the proposed size when AutoSize is on.
    virtual void AdjustSize();
    // The palette the control draws with; none by default.
    virtual HPALETTE GetPalette() { return nullptr; }
    bool FAutoSize = false;

    // Runs the action when there is one, else OnClick.
    virtual void Click();
    // Sends the control CM_CHANGED about itself.
    void Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // OnMouseWheel; true when it handled the turn. MousePos is in screen coordinates.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    // WM_GESTURE: OnGesture with the gesture's event; true when it handled it.
    bool WMGesture(TMessage& Message);
    // A drag of this control begins (OnStartDrag) and ends over Target at the
    // client point X, Y (OnEndDrag).
    virtual void DoStartDrag(TDragObject*& DragObject);
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    // A drag of this control ended without a target taking it.
    virtual void DragCanceled() {}
    // Whether a drop of Source at the client point X, Y would be taken:
    // OnDragOver, which Accept starts true for; false without it.
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    // CM_DRAG (other than dmFindTarget) with this control as the target.
    void DoDragMsg(TMessage& Message);
    // Scales bounds, constraints and (unless it follows a parent's) font by
    // M / D.
    virtual void ChangeScale(int M, int D, bool isDpiChange);
    // Called when StyleElements changes.
    virtual void UpdateStyleElements() {}

    TControlActionLink* ActionLink() const { return FActionLink.get(); }
    virtual TControlActionLink* CreateActionLink() { return new TControlActionLink(this); }
    // Takes the action's state; with CheckDefaults only where the control
    // still has its default.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WMContextMenu(TMessage& Message);
    // Asks the parent to place its aligned controls again.
    void RequestAlign();
    // A width and height kept to Constraints.
    void ConstrainSize(int& AWidth, int& AHeight) const;

    // A value of the control's own ends following the parent's; Msg reports
    // the change.
    template <class T>
    void SetOwnValue(T& Field, const T& Value, bool& FollowsParent, UINT Msg) {
        if (Field == Value) return;
        Field = Value;
        FollowsParent = false;
        Perform(Msg, 0, 0);
    }
    // Following the parent's value again takes it at once (Msg).
    void SetFollowsParent(bool& Flag, bool Value, UINT Msg) {
        if (Flag == Value) return;
        Flag = Value;
        if (Value && FParent) Perform(Msg, 0, 0);
    }

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    String FCaption;
    std::unique_ptr<TFont> FFont;

private:
    void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TMessage& Message, TMouseButton Button);
    void ParentValueChanged(TMessage& Message);

    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TMargins FMargins;
    TSizeConstraints FConstraints;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FParentFont = true;
    String FHint;
    int32_t FHelpContext = 0;
    TPopupMenu* FPopupMenu = nullptr;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    TCursor FCursor = crDefault;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState FControlState;
    TStyleElements FStyleElements{seFont, seClient, seBorder};
    TTouchManager FTouch;
    std::unique_ptr<TControlActionLink> FActionLink;
    int FCurrentPPI = USER_DEFAULT_SCREEN_DPI;
};

// A control that is a real window.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    void BeforeDestruction() override;

    HWND Handle();  // created on first use
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }

    void SetParent(TWinControl* AParent) override;
    // The window a control without a parent control is made in.
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value) { FParentWindow = Value; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TRect ClientRect() override;
    TPoint ClientOrigin() override;

    // The child controls, windowed or not, in z-order from the bottom.
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    // Message to each child control in turn, until one answers non-zero.
    void Broadcast(TMessage& Message);
    // Offers a key down the control does not want (WM_GETDLGCODE) to its
    // form as CM_DIALOGKEY; true when the form took it.
    bool IsDialogKey(TMessage& Message);
    TControl* Controls(int Index) const { return FControls.at(static_cast<size_t>(Index)); }
    // The visible child control (enabled, unless AllowDisabled) at P.
    TControl* ControlAtPos(const TPoint& P, bool AllowDisabled);

    TBrush* Brush() const { return FBrush.get(); }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    // The place among the parent's windowed controls in the order Tab goes
    // through them (they join it at the end); -1 without a parent. A value
    // out of range takes the nearest end.
    int TabOrder() const;
    void SetTabOrder(int Value);
    // Appends the windowed controls inside this one in the order Tab goes
    // through them, each before those inside it.
    virtual void GetTabOrderList(std::vector<TWinControl*>& List) const;
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value);
    bool ParentDoubleBuffered() const { return FParentDoubleBuffered; }
    void SetParentDoubleBuffered(bool Value);

    // The frame inside the system's border: bevels (with a BevelKind) on
    // BevelEdges, each present cut BevelWidth wide, then a ring BorderWidth
    // wide; the client area lies inside them.
    TBevelEdges BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdges Value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind Value);
    int32_t BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int32_t Value);
    int32_t BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int32_t Value);

    virtual bool CanFocus();
    virtual bool Focused();
    virtual void SetFocus();

    void Invalidate() override;
    void Update() override;
    // Paints the client area as on the screen, and the windowed controls
    // inside it, into DC with its top left at X, Y (DC's logical units);
    // the window's frame is not drawn. Makes the window when it has none.
    void PaintTo(HDC DC, int X, int Y);
    // Places the aligned child controls in the client area.
    void Realign();

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    void CreateHandle();
    void DestroyHandle();
    // Makes the window again (after a change that only creation applies).
    void RecreateWnd();

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void ChangeScale(int M, int D, bool isDpiChange) override;

    // Sends Msg to every child control.
    void NotifyControls(UINT Msg);
    virtual void AlignControls(TRect& Rect);
    // The part of the client area the aligned children share.
    virtual void AdjustClientRect(TRect&) {}

    // Painting: WM_PAINT and WM_PRINTCLIENT both run PaintHandler, which
    // paints the window (PaintWindow) and then its graphic children.
    void PaintHandler(TMessage& Message);
    virtual void PaintWindow(HDC DC);
    void PaintControls(HDC DC);
    // R without the room of the bevels (none without a BevelKind).
    void InsetBevels(RECT& R) const;

    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(Char& Key);
    // Whether this window, as the top of its controls, sees their keys
    // before they do (forms can).
    virtual bool KeyPreview() const { return false; }
    // The window has received the input focus: fires OnEnter.
    virtual void DoEnter();
    // The window has lost the input focus: fires OnExit.
    virtual void DoExit();

    HWND FHandle = nullptr;

private:
    HWND FParentWindow = nullptr;
    friend class TControl;
    static LRESULT CALLBACK StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    friend TWinControl* FindControl(HWND Handle);
    void TrackMouse(TMessage& Message);
    void MouseLeft();
    bool IsControlMouseMsg(TMessage& Message);
    void UpdateBounds();
    void UpdateShowing();
    void WMPaint(TMessage& Message);
    void WMNCCalcSize(TMessage& Message);
    // Stores Value in Field and has the window lay out its frame again.
    template <class T>
    void SetFrameValue(T& Field, T Value);
    void WMEraseBkgnd(TMessage& Message);
    void WMSetCursor(TMessage& Message);
    // Names the target of a drag (the child control under the mouse, else
    // this window) and hands the other drag messages to the target.
    void CMDrag(TMessage& Message);
    void WMKey(TMessage& Message);
    // Takes the character of a dialog key the form took out of the queue.
    void DropDialogChar(WPARAM Key);
    // Offers a character (WM_CHAR the control does not want, or WM_SYSCHAR)
    // to its form as CM_DIALOGCHAR; true when a control took it.
    bool IsDialogChar(TMessage& Message);
    // Offers a key down to the application's main-window hooks as
    // CM_APPKEYDOWN; true when one handled it.
    bool IsAppKeyDown(TMessage& Message);
    // Hands a notification of Child, a control of ours, back to it (CN_...).
    bool ReflectNotification(TMessage& Message, HWND Child);
    // Runs the key event of Message; true when a handler ate the key.
    bool DoKey(TMessage& Message);

    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;  // the windowed children in tab order
    WNDPROC FDefWndProc = nullptr;  // the base class's procedure, if any
    std::unique_ptr<TBrush> FBrush;
    bool FTabStop = false;
    bool FDoubleBuffered = false;
    bool FParentDoubleBuffered = true;
    TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
    TBevelCut FBevelInner = bvRaised;
    TBevelCut FBevelOuter = bvLowered;
    TBevelKind FBevelKind = bkNone;
    int32_t FBevelWidth = 1;
    int32_t FBorderWidth = 0;
    bool FMouseInClient = false;
    TControl* FMouseControl = nullptr;  // the graphic child the mouse is over
};

// The frame's control of a window; nullptr for any other window.
TWinControl* FindControl(HWND Handle);
// The control under the screen point Pos: a graphic child where one is,
// else the windowed control; nullptr over windows of others.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);

// Has the parent of Control erase its background into DC, shifted so that
// the control's top left is DC's origin.
void PerformEraseBackground(TControl* Control, HDC DC);

// The part of a hint before its first "|" (the whole hint without one).
String GetShortHint(const String& Hint);
// The part of a hint after its first "|" (the whole hint without one).
String GetLongHint(const String& Hint);

// The canvas of a control: painting gives it the DC to paint on; outside
// painting it gets a DC of the control's window.
// A message-only window: a parent for windows that are never shown.
class TMessageOnlyWindow {
public:
    TMessageOnlyWindow();
    ~TMessageOnlyWindow();
    TMessageOnlyWindow(const TMessageOnlyWindow&) = delete;
    TMessageOnlyWindow& operator=(const TMessageOnlyWindow&) = delete;
    HWND Handle() const { return FHandle; }

private:
    HWND FHandle;
};

class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* AControl) : FControl(AControl) {}
    ~TControlCanvas() override { FreeHandle(); }

    TControl* Control() const { return FControl; }
    // Lets go of the DC this canvas got itself.
    void FreeHandle();

protected:
    // Outside painting: a DC of the control's window (windowed controls only).
    void CreateHandle() override;

private:
    friend class TWinControl;
    // Lets go of every DC that canvases hold of Wnd (the window goes away).
    static void FreeDeviceContexts(HWND Wnd);

    TControl* FControl;
    HDC FDeviceContext = nullptr;
    HWND FWindowHandle = nullptr;  // the window FDeviceContext belongs to
};

// A windowed control that paints itself on its canvas.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);

    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    void Dispatch(TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    virtual void Paint() {}

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A control without a window, painted by its parent.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);

    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    void Dispatch(TMessage& Message) override;
    virtual void Paint() {}

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// The mouse as the system has it set up.
class TMouse {
public:
    // The lines one notch of the wheel scrolls; -1 when a notch scrolls a page.
    int WheelScrollLines() const;
    // Tests answer in place of the system; an empty Source gives the
    // system's answer back.
    void SetWheelScrollLinesSource(std::function<int()> Source) { FWheelScrollLinesSource = std::move(Source); }

private:
    std::function<int()> FWheelScrollLinesSource;
};
TMouse& Mouse();
