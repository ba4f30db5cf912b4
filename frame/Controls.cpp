/*
 * Implements the base of visual controls: those with a window and graphic ones painted on their
 * parent's. A window message enters at StdWndProc and goes through DeliverMessage, WndProc and
 * Dispatch to DefaultHandler; Perform enters at DeliverMessage too and needs no window. Property
 * setters store a value and perform a CM_ message, which windowed controls pass on to their
 * children. Windows are made on demand from the fields, so they can be destroyed and made again.
 * The mouse capture and the one running drag are kept in file-level variables for the GUI thread.
 */
#include "Controls.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "Forms.h"
#include "Menus.h"
#include "WindowProcs.h"

namespace {

// The graphic control that holds its parent window's mouse capture, or the
// windowed control that holds its own.
TControl* CaptureControl = nullptr;

// Depends on the object's dynamic type: once TControl's destructor runs, a windowed control no
// longer counts as one.
bool IsWindowed(TControl* Control) { return dynamic_cast<TWinControl*>(Control) != nullptr; }

// ---- Replaced window procedures ---------------------------------------------

// The procedures that stand in for controls' own; empty nearly always, so a
// message costs one test of it.
std::unordered_map<TControl*, TWndMethod>& ReplacedWindowProcs() {
    static std::unordered_map<TControl*, TWndMethod> Procs;
    return Procs;
}

// Reaches a control's own procedure from outside its class.
struct TOwnWindowProc : TControl {
    // WndProc is reached through a member pointer formed in a derived class. The call stays
    // virtual, so the control's most derived WndProc runs.
    static void Run(TControl* Control, TMessage& Message) { (Control->*&TOwnWindowProc::WndProc)(Message); }
};

// The control's own procedure as a replaceable one: putting it back ends
// the replacement.
struct TOwnWindowProcCall {
    // The type itself is the mark: ReplaceWindowProc recognises a procedure that holds this call
    // and drops the map entry instead of storing it.
    TControl* Control;
    void operator()(TMessage& Message) const { TOwnWindowProc::Run(Control, Message); }
};

// StdWndProc, Perform and Broadcast all deliver through here, so a replacement sees messages from
// the system as well as those the controls send each other.
void DeliverMessage(TControl* Control, TMessage& Message) {
    auto& Procs = ReplacedWindowProcs();
    if (!Procs.empty())
        if (const auto Found = Procs.find(Control); Found != Procs.end()) {
            // The procedure may replace itself while it runs.
            const TWndMethod Proc = Found->second;
            // A copy runs, so its captured state outlives an erase or overwrite of the map entry
            // during the call.
            Proc(Message);
            return;
        }
    TOwnWindowProc::Run(Control, Message);
}

// ---- Utility windows ---------------------------------------------------------

struct TUtilWindow {
    // Receives the messages of the window. The record belongs to the window from AllocateHWnd
    // until DeallocateHWnd.
    TWndMethod Method;
    int Depth = 0;          // messages being handled right now
    bool Released = false;  // deallocated while handling one
};

// The record is missing until AllocateHWnd stores it and again once DeallocateHWnd clears it, so
// creation and destruction messages get the default handling. In between, Method alone decides the
// answer, which starts as 0.
LRESULT CALLBACK UtilWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Util = reinterpret_cast<TUtilWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    if (!Util) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    TMessage Message{Msg, WParam, LParam, 0};
    // Method may cause further messages to the same window. Counting the nested calls leaves the
    // deletion to the outermost one.
    ++Util->Depth;
    try {
        Util->Method(Message);
    } catch (...) {
        // An exception must not pass through the system's frames that called this procedure, so it
        // is reported here.
        Application->HandleException(nullptr);
    }
    // The method may have deallocated the window; its record goes last.
    if (--Util->Depth == 0 && Util->Released) delete Util;
    return Message.Result;
}

}  // namespace

// Makes an invisible window that hands its messages to Method. The window class is registered on
// the first call and found by name afterwards.
HWND AllocateHWnd(TWndMethod Method) {
    static const wchar_t ClassName[] = L"TPUtilWindow";
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW Class = {};
    Class.cbSize = sizeof(Class);
    if (!GetClassInfoExW(Instance, ClassName, &Class)) {
        Class.lpfnWndProc = UtilWndProc;
        Class.hInstance = Instance;
        Class.lpszClassName = ClassName;
        if (!RegisterClassExW(&Class)) throw EOutOfResources(L"Error creating window class");
    }
    HWND Wnd =
        CreateWindowExW(WS_EX_TOOLWINDOW, ClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance, nullptr);
    if (!Wnd) throw EOutOfResources(L"Error creating window");
    // Attached after creation, so Method sees none of the creation messages. The window now owns
    // the record.
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TUtilWindow{std::move(Method)}));
    return Wnd;
}

void DeallocateHWnd(HWND Wnd) {
    auto* Util = reinterpret_cast<TUtilWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    // Cleared before the window is destroyed, so that Method hears nothing of the destruction.
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
    DestroyWindow(Wnd);
    if (!Util) return;
    // Called from within Method, the record is still in use by UtilWndProc, which deletes it when
    // its last nested call returns.
    if (Util->Depth > 0)
        Util->Released = true;
    else
        delete Util;
}

TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState Shift;
    if (Keys & MK_SHIFT) Shift.Include(ssShift);
    if (Keys & MK_CONTROL) Shift.Include(ssCtrl);
    if (Keys & MK_LBUTTON) Shift.Include(ssLeft);
    if (Keys & MK_RBUTTON) Shift.Include(ssRight);
    if (Keys & MK_MBUTTON) Shift.Include(ssMiddle);
    // The mouse message's flags do not include Alt, so the key state is asked; a negative value
    // means the key is down.
    if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
    return Shift;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState Shift;
    if (GetKeyState(VK_SHIFT) < 0) Shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) Shift.Include(ssCtrl);
    // Bit 29 of a key message's data is set while Alt is held.
    if (KeyData & 0x20000000) Shift.Include(ssAlt);
    return Shift;
}

// ---- TControlActionLink -------------------------------------------------------

bool TControlActionLink::IsCaptionLinked() {
    // A control follows its action as long as both hold the same value. One given a caption of its
    // own differs from the action and is left alone from then on.
    return TActionLink::IsCaptionLinked() && FClient->Caption() == CustomAction()->Caption();
}

bool TControlActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomAction()->Enabled();
}

bool TControlActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient->Hint() == CustomAction()->Hint();
}

bool TControlActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction()->Visible();
}

// The test compares with the action's present caption, so the action must still hold its old one
// when this is called. The other three setters depend on the same order.
void TControlActionLink::SetCaption(const String& Value) {
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}

void TControlActionLink::SetHint(const String& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}

void TControlActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}

// ---- The drag of a control ------------------------------------------------------

namespace {

// How far the mouse moves before a drag that did not start at once begins.
constexpr int DefaultDragThreshold = 5;

// The running drag (one at a time, on the GUI thread). A hidden window
// holds the mouse meanwhile and follows it.
struct TDragSession {
    // The control being dragged. Null means that no drag runs, which is what BeginDrag tests.
    TControl* Control = nullptr;
    // Cleared with the rest when the drag ends, so code that has called a handler tests it before
    // going on.
    TDragObject* Object = nullptr;
    bool OwnObject = false;  // made by the drag, which hands targets the control
    // The hidden window from AllocateHWnd that receives the mouse messages through DragWndProc.
    HWND Capture = nullptr;
    HCURSOR SavedCursor = nullptr;
    TPoint StartPos{0, 0};
    int Threshold = 0;
    bool Active = false;  // the mouse has passed the threshold
    // Set while DragDone runs, so that a handler or a lost capture cannot end the drag a second
    // time.
    bool Ending = false;
    TPoint Pos{0, 0};  // the mouse, in screen coordinates
    TControl* Target = nullptr;
    // The window that found Target. A graphic target has none of its own, so drag messages go to
    // this one with Target in the record.
    HWND TargetWindow = nullptr;
};
TDragSession DragSession;

// The record lives on this stack frame. That suffices because SendMessageW returns after the
// message has been handled.
LRESULT SendDragMessage(HWND Window, TDragMessage Kind, const TPoint& Pos, TControl* Target) {
    TDragRec Rec{Pos, DragSession.Object, Target};
    return SendMessageW(Window, CM_DRAG, Kind, reinterpret_cast<LPARAM>(&Rec));
}

// The target's answer to Kind; 0 without a target.
LRESULT TellTarget(TDragMessage Kind) {
    // A drag may be over no target, for instance over another program's window.
    if (!DragSession.Target) return 0;
    return SendDragMessage(DragSession.TargetWindow, Kind, DragSession.Pos, DragSession.Target);
}

// The control under Pos that takes drags, asked of the window of ours there.
TControl* FindTargetAt(const TPoint& Pos, HWND& Window) {
    // The window under the mouse may be one that no control owns, such as a part inside a system
    // control, so the search climbs to the nearest parent that has a control.
    Window = WindowFromPoint(Pos);
    while (Window && !FindControl(Window)) Window = GetParent(Window);
    return Window ? reinterpret_cast<TControl*>(SendDragMessage(Window, dmFindTarget, Pos, nullptr)) : nullptr;
}

// Finds the target under Pos, tells the old one and the new one of a change, then asks the target
// whether it accepts and shows the matching cursor.
void DragTo(const TPoint& Pos) {
    // The drag stays pending while both distances are below the threshold: with 5, a move by (4,
    // 3) does nothing and one by (5, 0) begins it. After that, small moves count too.
    if (!DragSession.Active && std::abs(DragSession.StartPos.x - Pos.x) < DragSession.Threshold &&
        std::abs(DragSession.StartPos.y - Pos.y) < DragSession.Threshold)
        return;
    HWND Window = nullptr;
    TControl* Target = FindTargetAt(Pos, Window);
    // A handler may end the drag at each step.
    if (Target != DragSession.Target) {
        // Sent before Pos is updated, so the old target gets the last position it was told of.
        TellTarget(dmDragLeave);
        if (!DragSession.Object) return;
        DragSession.Target = Target;
        DragSession.TargetWindow = Window;
        DragSession.Pos = Pos;
        TellTarget(dmDragEnter);
        if (!DragSession.Object) return;
    }
    // Also needed when the target stays the same, so that it hears of the new position.
    DragSession.Pos = Pos;
    const bool Accepted = TellTarget(dmDragMove) != 0;
    if (!DragSession.Object) return;
    // Set after the handlers have run and the drag is known to be still alive.
    DragSession.Active = true;
    SetCursor(Screen->Cursors(DragSession.Object->CursorForAcceptance(Accepted, Pos.x, Pos.y)));
}

// Lets the mouse go and forgets the drag; answers its object.
TDragSession CloseDrag() {
    // The session is cleared before the mouse is released. ReleaseCapture sends WM_CAPTURECHANGED
    // to the hidden window, and DragDone then finds no object and returns.
    const TDragSession Closed = DragSession;
    DragSession = {};
    if (GetCapture() == Closed.Capture) ReleaseCapture();
    // This may run inside a message of that same window; DeallocateHWnd then leaves its record
    // until the message has returned.
    DeallocateHWnd(Closed.Capture);
    SetCursor(Closed.SavedCursor);
    return Closed;
}

// An object that a start handler supplied is deleted by the drag when it is of one of the two Ex
// kinds. Another kind is left to the handler that made it.
bool FreedByDrag(const TDragSession& Session) {
    return Session.OwnObject || dynamic_cast<TDragObjectEx*>(Session.Object) ||
           dynamic_cast<TDragControlObjectEx*>(Session.Object);
}

// The target is asked once more (as the drag leaves it) and takes the drop
// only when it accepts and Drop holds; otherwise it hears of the cancel.
void DragDone(bool Drop) {
    // Answers nothing when no drag runs or when one is already ending.
    if (!DragSession.Object || DragSession.Ending) return;
    DragSession.Ending = true;  // losing the mouse below ends nothing again
    // The order of the conditions matters: the target hears that an active drag leaves even when
    // Drop is false. A press that stayed within the threshold sends no leave and drops nothing.
    const bool Accepted = DragSession.Active && TellTarget(dmDragLeave) != 0 && Drop;
    TellTarget(Accepted ? dmDragDrop : dmDragCancel);
    if (!DragSession.Object) return;  // the dragged control went meanwhile
    const TPoint& Pos = DragSession.Pos;
    // Pos refers into DragSession, which CloseDrag clears, so the position is converted to the
    // target's coordinates first.
    const TPoint TargetPos = DragSession.Target ? DragSession.Target->ScreenToClient(Pos) : Pos;
    const TDragSession Ended = CloseDrag();
    // Frees the object even when the end handler throws.
    TFinally Free([&Ended] {
        if (FreedByDrag(Ended)) delete Ended.Object;
    });
    // Called after the session is closed, so the handler finds no running drag and may begin a new
    // one.
    Ended.Object->DragFinished(Ended.Target, TargetPos.x, TargetPos.y, Accepted);
}

// The messages of the window that holds the mouse during a drag; the
// message loop hands it the keys too.
void DragWndProc(TMessage& Message) {
    try {
        switch (Message.Msg) {
        case WM_MOUSEMOVE: {
            POINT P = MessagePoint(Message);
            // Mouse messages give a position relative to the window that holds the capture, while
            // the drag works in screen coordinates.
            ClientToScreen(DragSession.Capture, &P);
            DragTo(P);
            return;
        }
        case WM_CAPTURECHANGED:
            // Another window took the mouse: the drag cannot follow it any longer and is
            // cancelled.
            DragDone(false);
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            DragDone(true);
            return;
        case CN_KEYDOWN:
        case CN_KEYUP:
            // Ctrl may change what the target makes of the drop.
            if (Message.WParam == VK_CONTROL) DragTo(DragSession.Pos);
            if (Message.Msg == CN_KEYDOWN && Message.WParam == VK_ESCAPE) {
                Message.Result = 1;
                DragDone(false);
            }
            return;
        }
    } catch (...) {
        // A handler that throws cancels the drag; the exception then goes on to UtilWndProc, which
        // reports it.
        DragDone(false);
        throw;
    }
    // The field is null while no drag has stored its window, and then there is none to hand the
    // message to.
    if (DragSession.Capture)
        Message.Result = DefWindowProcW(DragSession.Capture, Message.Msg, Message.WParam, Message.LParam);
}

}  // namespace

// ---- TControl -------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont) {
    // A change of the font ends the following of the parent's font. ParentValueChanged, which
    // copies the parent's font, turns the following on again afterwards.
    FFont->OnChange = [this](TObject*) {
        FParentFont = false;
        Perform(CM_FONTCHANGED, 0, 0);
    };
}

TControl::~TControl() {
    // The map is keyed by address, so an entry left behind would apply to a later control placed
    // at the same address.
    ReplacedWindowProcs().erase(this);
    if (CaptureControl == this) CaptureControl = nullptr;
    // A drag outlives neither its control nor its target.
    if (DragSession.Target == this) DragSession.Target = nullptr;
    if (DragSession.Control == this) {
        // The drag closes without DragFinished, because the control that would hear of its end is
        // going.
        const TDragSession Ended = CloseDrag();
        if (FreedByDrag(Ended)) delete Ended.Object;
    }
    if (FParent) FParent->RemoveControl(this);
}

// FParent is changed inside RemoveControl and InsertControl, which keep it in step with the
// parents' lists.
void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation(L"A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

void TControl::SetConstraints(const TSizeConstraints& Value) {
    if (FConstraints == Value) return;
    FConstraints = Value;
    // Asks for the present bounds again: SetBounds applies the new limits and changes the size
    // only when it falls outside them.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

// A maximum of 0 means no limit. The minimum is applied last and wins over a smaller maximum:
// width 90 with maximum 80 and minimum 100 becomes 80, then 100. The default minimum of 0 also
// lifts a negative size to 0.
void TControl::ConstrainSize(int& AWidth, int& AHeight) const {
    if (FConstraints.MaxWidth > 0) AWidth = std::min(AWidth, FConstraints.MaxWidth);
    if (FConstraints.MaxHeight > 0) AHeight = std::min(AHeight, FConstraints.MaxHeight);
    AWidth = std::max(AWidth, FConstraints.MinWidth);
    AHeight = std::max(AHeight, FConstraints.MinHeight);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    ConstrainSize(AWidth, AHeight);
    // Compared after the limits are applied, so asking for a size they cut back to the present one
    // neither repaints nor realigns.
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // Invalidate covers the bounds held at the time, so it runs before the change for the old area
    // and after it for the new one.
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
    RequestAlign();
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    FAlign = Value;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (FParent) FParent->Realign();
}

TRect TControl::ClientRect() { return Rect(0, 0, FWidth, FHeight); }

// Adds up the offsets until a windowed parent answers with its own screen position. Without a
// parent there is no screen position to give.
TPoint TControl::ClientOrigin() {
    if (!FParent) throw EInvalidOperation(Format(L"Control '%s' has no parent window", Name()));
    const TPoint Origin = FParent->ClientOrigin();
    return {Origin.x + FLeft, Origin.y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& P) {
    const TPoint Origin = ClientOrigin();
    return {P.x + Origin.x, P.y + Origin.y};
}

TPoint TControl::ScreenToClient(const TPoint& P) {
    const TPoint Origin = ClientOrigin();
    return {P.x - Origin.x, P.y - Origin.y};
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    // A control that goes away takes its area with it.
    if (!Value) Invalidate();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value, 0);
    RequestAlign();
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    // The text travels as WM_SETTEXT, so that DefaultHandler stores it and a window, where there
    // is one, takes it too. CM_TEXTCHANGED follows when the new text is in place.
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    Perform(CM_TEXTCHANGED, 0, 0);
}

// A value of its own ends the following of the parent's, hence the matching flag as an argument;
// the message then announces the change.
void TControl::SetColor(TColor Value) { SetOwnValue(FColor, Value, FParentColor, CM_COLORCHANGED); }
void TControl::SetParentColor(bool Value) { SetFollowsParent(FParentColor, Value, CM_PARENTCOLORCHANGED); }
void TControl::SetParentFont(bool Value) { SetFollowsParent(FParentFont, Value, CM_PARENTFONTCHANGED); }
void TControl::SetShowHint(bool Value) { SetOwnValue(FShowHint, Value, FParentShowHint, CM_SHOWHINTCHANGED); }
void TControl::SetParentShowHint(bool Value) { SetFollowsParent(FParentShowHint, Value, CM_PARENTSHOWHINTCHANGED); }
void TControl::SetBiDiMode(TBiDiMode Value) { SetOwnValue(FBiDiMode, Value, FParentBiDiMode, CM_BIDIMODECHANGED); }
void TControl::SetParentBiDiMode(bool Value) { SetFollowsParent(FParentBiDiMode, Value, CM_PARENTBIDIMODECHANGED); }

void TControl::AddBiDiModeExStyle(DWORD& ExStyle) const {
    if (UseRightToLeftReading()) ExStyle |= WS_EX_RTLREADING;
    if (UseRightToLeftScrollBar()) ExStyle |= WS_EX_LEFTSCROLLBAR;
    if (UseRightToLeftAlignment()) ExStyle |= WS_EX_RIGHT;
}

// Mirrors the horizontal alignment for right-to-left text: right becomes left and left becomes
// right, while centred text stays. Left has no bit of its own in the DrawText flags, so it shows
// as neither of the other two.
uint32_t TControl::DrawTextBiDiModeFlags(uint32_t Flags) const {
    if (UseRightToLeftAlignment()) {
        if (Flags & DT_RIGHT)
            Flags &= ~static_cast<uint32_t>(DT_RIGHT);
        else if (!(Flags & DT_CENTER))
            Flags |= DT_RIGHT;
    }
    return Flags | DrawTextBiDiModeFlagsReadingOnly();
}

void TControl::SetStyleElements(TStyleElements Value) {
    if (FStyleElements == Value) return;
    FStyleElements = Value;
    UpdateStyleElements();
}

void TControl::SetAction(TBasicAction* Value) {
    if (!Value) {
        // Deleting the link ends the connection; the values taken from the action stay.
        FActionLink.reset();
        return;
    }
    if (!FActionLink) FActionLink.reset(CreateActionLink());
    // An existing link is kept and pointed at the new action.
    FActionLink->SetAction(Value);
    FActionLink->OnChange = [this](TObject* Sender) { ActionChange(Sender, false); };
    // While the control is being loaded, values it already has differ from the defaults on
    // purpose, so they are checked before the action's replace them.
    ActionChange(Value, ComponentState().Contains(csLoading));
    // Makes the action announce its destruction, on which Notification drops the link.
    Value->FreeNotification(this);
}

// With CheckDefaults, a property is taken over only while it still has its default: a caption that
// is empty or equals the name, enabled, no hint, visible. A control loaded as disabled therefore
// stays disabled.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* Action = dynamic_cast<TCustomAction*>(Sender);
    if (!Action) return;
    if (!CheckDefaults || FCaption.empty() || FCaption == Name()) SetCaption(Action->Caption());
    if (!CheckDefaults || FEnabled) SetEnabled(Action->Enabled());
    if (!CheckDefaults || FHint.empty()) SetHint(Action->Hint());
    if (!CheckDefaults || FVisible) SetVisible(Action->Visible());
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == Action()) SetAction(nullptr);
    if (Operation == opRemove && AComponent && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::SetPopupMenu(TPopupMenu* Value) { ReferTo(FPopupMenu, Value); }

// OnContextPopup first, then the popup menu; what neither takes goes on to
// the parent window.
void TControl::WMContextMenu(TMessage& Message) {
    // A nonzero result means the request was already taken.
    if (Message.Result != 0 || ComponentState().Contains(csDesigning)) return;
    TPoint Pt = MessagePoint(Message);
    // The system gives the position (-1, -1) when the keyboard asked for the menu. The handler
    // gets it unchanged, and the menu opens at the control's top left corner.
    const bool FromKeyboard = Pt.x == -1 && Pt.y == -1;
    bool Handled = false;
    const TPoint Origin = ClientOrigin();
    if (OnContextPopup)
        OnContextPopup(this, FromKeyboard ? Pt : TPoint{Pt.x - Origin.x, Pt.y - Origin.y}, Handled);
    if (Handled) {
        Message.Result = 1;
        return;
    }
    if (FPopupMenu) {
        FPopupMenu->SetPopupComponent(this);
        if (FromKeyboard) Pt = ClientToScreen({0, 0});
        FPopupMenu->Popup(Pt.x, Pt.y);
        Message.Result = 1;
        return;
    }
    // For a window, the default procedure sends the message on to the parent window.
    DefaultHandler(Message);
}

// Calls the control directly, without the message queue and without a window, and returns the
// answer its handler left.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage Message{Msg, WParam, LParam, 0};
    DeliverMessage(this, Message);
    return Message.Result;
}

// A graphic control has no window of its own, so its area in the parent's window is marked. An
// opaque control covers its whole area, which makes erasing it first needless.
void TControl::Invalidate() {
    if (!FParent || !FParent->HandleAllocated()) return;
    const TRect R = BoundsRect();
    InvalidateRect(FParent->FHandle, &R, !FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

bool TControl::MouseCapture() { return CaptureControl == this; }

void TControl::SetMouseCapture(bool Value) {
    if (MouseCapture() == Value) return;
    if (Value) {
        // A graphic control captures through its parent's window; IsControlMouseMsg then uses
        // CaptureControl to pass the mouse on to it.
        HWND Wnd = IsWindowed(this) ? static_cast<TWinControl*>(this)->Handle() : FParent->Handle();
        CaptureControl = this;
        SetCapture(Wnd);
    } else {
        // Cleared first, so the WM_CAPTURECHANGED that follows finds no holder left to reset.
        CaptureControl = nullptr;
        ReleaseCapture();
    }
}

void TControl::ScaleForPPI(int NewPPI) {
    if (NewPPI != FCurrentPPI) ChangeScale(NewPPI, FCurrentPPI, true);
}

// Scales by M / D: from 96 to 144 pixels per inch, M is 144 and D is 96, and an edge at 10 moves
// to 15.
void TControl::ChangeScale(int M, int D, bool isDpiChange) {
    if (M == D) return;
    // The font keeps its resolution and takes the new pixel height, as every
    // canvas it is drawn on (a control's, a buffer bitmap's) has it.
    if (isDpiChange) FCurrentPPI = MulDiv(FCurrentPPI, M, D);
    // The limits are scaled before SetBounds applies them, as the old maximum would cut the new
    // size. A limit of 0 stays 0 and so keeps meaning none.
    for (int* Limit : {&FConstraints.MinWidth, &FConstraints.MinHeight, &FConstraints.MaxWidth,
                       &FConstraints.MaxHeight})
        *Limit = MulDiv(*Limit, M, D);
    // Edges are scaled, not sizes, so that neighbours stay neighbours.
    const int X = FParent ? MulDiv(FLeft, M, D) : FLeft;
    // Without a parent the position is a place on the screen and does not scale.
    const int Y = FParent ? MulDiv(FTop, M, D) : FTop;
    // At 3 / 2, a control at 1 with width 1 gets the edges 2 and 3, thus width 1, and a neighbour
    // at 2 moves to 3. Scaling the width by itself would round to 2 and overlap that neighbour.
    SetBounds(X, Y, MulDiv(FLeft + FWidth, M, D) - MulDiv(FLeft, M, D),
              MulDiv(FTop + FHeight, M, D) - MulDiv(FTop, M, D));
    // The font last: a control sized by its text measures it anew, and that
    // size is not scaled again. A form's font follows no parent, whatever
    // ParentFont says.
    if (!FParentFont || !FParent) FFont->SetHeight(MulDiv(FFont->Height(), M, D));
}

void TControl::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

// An OnClick handler takes the place of the action: with one assigned, the action is not executed
// here.
void TControl::Click() {
    if (OnClick)
        OnClick(this);
    else if (FActionLink)
        FActionLink->Execute(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
    if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TDragObject::NotifyDragCanceled(TControl* Control) { Control->DragCanceled(); }

void TDragObject::NotifyEndDrag(TControl* Control, TObject* Target, int X, int Y) {
    Control->DoEndDrag(Target, X, Y);
}

// A drop that was not accepted is first reported as cancelled, then ended with no target, so the
// end handler can tell the two outcomes apart by Target.
void TBaseDragControlObject::DragFinished(TObject* Target, int X, int Y, bool Accepted) {
    if (!Accepted) {
        NotifyDragCanceled(FControl);
        Target = nullptr;
    }
    NotifyEndDrag(FControl, Target, X, Y);
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
    // One drag runs at a time; a second request is ignored.
    if (DragSession.Control) return;
    // The press that starts the drag ends here: the drag holds the mouse now.
    if (FControlState.Contains(csLButtonDown)) {
        POINT P;
        GetCursorPos(&P);
        const TPoint Client = ScreenToClient(P);
        // Runs the usual button-up handling, which clears csLButtonDown and gives up the capture
        // of a control that takes it on a press.
        Perform(WM_LBUTTONUP, 0, MAKELPARAM(Client.x, Client.y));
    }
    // The start handler may supply an object. When it leaves this null, the drag makes one around
    // the control, and OwnObject lets DoDragMsg show targets the control itself.
    TDragObject* Object = nullptr;
    DoStartDrag(Object);
    DragSession.Capture = AllocateHWnd(DragWndProc);
    DragSession.OwnObject = !Object;
    DragSession.Object = Object ? Object : new TDragControlObjectEx(this);
    DragSession.Control = this;
    // A negative threshold asks for the default one.
    DragSession.Threshold = Threshold < 0 ? DefaultDragThreshold : Threshold;
    GetCursorPos(&DragSession.StartPos);
    DragSession.Pos = DragSession.StartPos;
    DragSession.SavedCursor = GetCursor();
    SetCapture(DragSession.Capture);
    if (!Immediate) return;
    // An immediate drag counts as past the threshold, so the target under the mouse is asked at
    // once.
    DragSession.Active = true;
    DragTo(DragSession.StartPos);
}

void TControl::EndDrag(bool Drop) {
    if (Dragging()) DragDone(Drop);
}

bool TControl::Dragging() const { return DragSession.Control == this; }

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // The incoming value is overwritten: a control with a handler starts from acceptance and lets
    // the handler refuse, and one without a handler refuses.
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

// LParam points to the sender's TDragRec, which lasts for this call. The answer to enter, leave
// and move is whether the control would accept the drop.
void TControl::DoDragMsg(TMessage& Message) {
    const TDragRec& Rec = *reinterpret_cast<const TDragRec*>(Message.LParam);
    TObject* Source = Rec.Source;
    // When the drag made the object itself, handlers get the dragged control as the source
    // instead.
    if (Rec.Source == DragSession.Object && DragSession.OwnObject) Source = DragSession.Control;
    const TPoint P = ScreenToClient(Rec.Pos);
    switch (Message.WParam) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
        bool Accept = true;
        // The cast requires TDragMessage and TDragState to number enter, leave and move alike.
        DragOver(Source, P.x, P.y, static_cast<TDragState>(Message.WParam), Accept);
        Message.Result = Accept;
        return;
    }
    case dmDragDrop:
        DragDrop(Source, P.x, P.y);
        return;
    }
}

void TControl::WndProc(TMessage& Message) {
    // A control that wants no double clicks gets the second press as a plain one. The two messages
    // are 2 apart for each of the three buttons, so one subtraction serves them all.
    if (!FControlStyle.Contains(csDoubleClicks) &&
        (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK))
        Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
        if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
        // Remembers that the press began here; Dispatch makes a click of the release only when
        // this is set.
        if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
        FControlState.Include(csLButtonDown);
    } else if (Message.Msg == WM_LBUTTONUP) {
        FControlState.Exclude(csLButtonDown);
    } else if (Message.Msg == WM_MOUSEMOVE && Application) {
        Application->HintMouseMessage(this, Message);
    }
    Dispatch(Message);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
    const TPoint P = MessagePoint(Message);
    MouseDown(Button, KeysToShiftState(Message.WParam) | Shift, P.x, P.y);
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
    const TPoint P = MessagePoint(Message);
    MouseUp(Button, KeysToShiftState(Message.WParam), P.x, P.y);
}

// Runs when the control gets a parent and when that parent's value changes. The setter announces
// the new value as the control's own change, by which a windowed control carries it on to its
// children.
void TControl::ParentValueChanged(TMessage& Message) {
    if (!FParent) return;
    // The setters turn following off; it stays on.
    switch (Message.Msg) {
    case CM_PARENTCOLORCHANGED:
        if (!FParentColor) return;
        SetColor(FParent->FColor);
        FParentColor = true;
        return;
    case CM_PARENTFONTCHANGED:
        if (!FParentFont) return;
        SetFont(FParent->FFont.get());
        FParentFont = true;
        return;
    case CM_PARENTSHOWHINTCHANGED:
        if (!FParentShowHint) return;
        SetShowHint(FParent->FShowHint);
        FParentShowHint = true;
        return;
    case CM_PARENTBIDIMODECHANGED:
        if (!FParentBiDiMode) return;
        SetBiDiMode(FParent->FBiDiMode);
        FParentBiDiMode = true;
        return;
    }
}

void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CONTEXTMENU:
        WMContextMenu(Message);
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // The default handling comes first, so the handler sees the state after it.
        DefaultHandler(Message);
        // The down messages of the left, right and middle button are 3 apart, which gives 0, 1 and
        // 2; TMouseButton must keep that order.
        DoMouseDown(Message, static_cast<TMouseButton>((Message.Msg - WM_LBUTTONDOWN) / 3), {});
        return;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        DefaultHandler(Message);
        DoMouseDown(Message, static_cast<TMouseButton>((Message.Msg - WM_LBUTTONDBLCLK) / 3), {ssDouble});
        return;
    case WM_LBUTTONUP:
        DefaultHandler(Message);
        // The mouse is let go before Click, whose handler may open a window that needs it.
        if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
        if (FControlState.Contains(csClicked)) {
            // Cleared before the handler runs, so one press gives one click at most.
            FControlState.Exclude(csClicked);
            const TRect R = ClientRect();
            // A release outside the control is no click, but the button-up handler still hears of
            // it.
            if (PtInRect(&R, MessagePoint(Message))) Click();
        }
        DoMouseUp(Message, mbLeft);
        return;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        DefaultHandler(Message);
        DoMouseUp(Message, static_cast<TMouseButton>((Message.Msg - WM_LBUTTONUP) / 3));
        return;
    case WM_MOUSEMOVE: {
        DefaultHandler(Message);
        const TPoint P = MessagePoint(Message);
        MouseMove(KeysToShiftState(Message.WParam), P.x, P.y);
        return;
    }
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_BIDIMODECHANGED:
        Invalidate();
        return;
    case CM_PARENTCOLORCHANGED:
    case CM_PARENTFONTCHANGED:
    case CM_PARENTSHOWHINTCHANGED:
    case CM_PARENTBIDIMODECHANGED:
        ParentValueChanged(Message);
        return;
    case CM_MOUSEENTER:
        if (OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        if (OnMouseLeave) OnMouseLeave(this);
        return;
    case WM_MOUSEWHEEL:
        // Sent on as a message of the frame's own, which a descendant or a replaced procedure can
        // answer separately.
        Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
        return;
    case CM_MOUSEWHEEL:
        // The position of a wheel message is in screen coordinates and is passed on as such.
        Message.Result = DoMouseWheel(KeysToShiftState(GET_KEYSTATE_WPARAM(Message.WParam)),
                                      GET_WHEEL_DELTA_WPARAM(Message.WParam), MessagePoint(Message));
        return;
    case WM_GESTURE:
        // Without a handler that takes the gesture, the message needs the default handling below.
        if (WMGesture(Message)) return;
        break;
    }
    DefaultHandler(Message);
}

bool TControl::WMGesture(TMessage& Message) {
    if (!OnGesture) return false;
    const auto Info = reinterpret_cast<HGESTUREINFO>(Message.LParam);
    GESTUREINFO Gesture{};
    Gesture.cbSize = sizeof(Gesture);
    if (!GetGestureInfo(Info, &Gesture)) return false;
    TGestureEventInfo EventInfo;
    EventInfo.GestureID = static_cast<int>(Gesture.dwID);
    EventInfo.Location = ScreenToClient(TPoint{Gesture.ptsLocation.x, Gesture.ptsLocation.y});
    if (Gesture.dwFlags & GF_BEGIN) EventInfo.Flags.Include(gfBegin);
    if (Gesture.dwFlags & GF_INERTIA) EventInfo.Flags.Include(gfInertia);
    if (Gesture.dwFlags & GF_END) EventInfo.Flags.Include(gfEnd);
    bool Handled = false;
    OnGesture(this, EventInfo, Handled);
    if (!Handled) return false;
    // The program closes the handle when it handles the gesture itself; otherwise the default
    // procedure receives it and does so.
    CloseGestureInfoHandle(Info);
    Message.Result = 0;
    return true;
}

int TMouse::WheelScrollLines() const {
    if (FWheelScrollLinesSource) return FWheelScrollLinesSource();
    // Stays 3 when the system cannot be asked. The setting for scrolling by whole pages is
    // reported as -1.
    UINT Lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    return Lines == WHEEL_PAGESCROLL ? -1 : static_cast<int>(Lines);
}

TMouse& Mouse() {
    static TMouse TheMouse;
    return TheMouse;
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    return Handled;
}

// The end of the path for a control without a window: it stores the text that SetCaption sent.
// Other messages have no default effect.
void TControl::DefaultHandler(TMessage& Message) {
    if (Message.Msg == WM_SETTEXT) {
        const auto* Text = reinterpret_cast<const wchar_t*>(Message.LParam);
        FCaption = Text ? Text : L"";
        Message.Result = TRUE;
    }
}

// ---- TWinControl ------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(new TBrush) { FBrush->SetColor(Color()); }

TWinControl::~TWinControl() {
    // The mark for destruction keeps Realign from arranging children while they go. Each child
    // deleted below takes itself off FControls through RemoveControl, which is what ends the loop.
    Destroying();
    DestroyHandle();
    // Children still here go with their parent.
    while (!FControls.empty()) delete FControls.back();
}

void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    DestroyHandle();  // while the whole object still answers its messages
}

// Asking for the handle makes the window, and those of the parents, when it does not exist yet.
// Code that must not cause this reads FHandle or asks HandleAllocated.
HWND TWinControl::Handle() {
    if (!FHandle) CreateHandle();
    return FHandle;
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    if (FParent) {
        // The parent's CreateHandle also makes the windows of its visible children, this one
        // possibly among them.
        FParent->HandleNeeded();
        if (FHandle) return;  // made with the parent's
    }
    CreateWnd();
    // Works on a copy, as creating a window can change the list. Hidden children get their windows
    // when they are shown or asked for a handle.
    for (TControl* Child : std::vector<TControl*>(FControls))
        if (IsWindowed(Child) && Child->FVisible) static_cast<TWinControl*>(Child)->CreateHandle();
}

// Fills the description from the fields. A descendant calls this first and then adds its class
// name and styles.
void TWinControl::CreateParams(TCreateParams& Params) {
    Params.Caption = FCaption;
    Params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (FVisible) Params.Style |= WS_VISIBLE;
    if (!Enabled()) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    // The parent's field is read directly, since CreateHandle has already seen to its window.
    Params.WndParent = FParent ? FParent->FHandle : FParentWindow;
    Params.WinClassName = ClassName();
    Params.WindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

void TWinControl::CreateWnd() {
    TCreateParams Params;
    CreateParams(Params);
    if ((Params.Style & WS_CHILD) && !Params.WndParent)
        throw EInvalidOperation(Format(L"Control '%s' has no parent window", Name()));
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW Base = {};
    Base.cbSize = sizeof(Base);
    Base.style = Params.WindowClassStyle;
    Base.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Looks the system class up by name; the control's own class is then made from a copy of it.
    if (!Params.BaseClassName.empty() && !GetClassInfoExW(nullptr, Params.BaseClassName.c_str(), &Base))
        throw EOutOfResources(L"Error creating window class");
    // DefaultHandler calls this procedure, so a control built on a system class keeps that class's
    // behaviour. Null leads to DefWindowProcW.
    FDefWndProc = Params.BaseClassName.empty() ? nullptr : Base.lpfnWndProc;
    WNDCLASSEXW Class = {};
    Class.cbSize = sizeof(Class);
    // One class is registered per class name, and later windows of that name use it as it is. Its
    // styles are thus those of the first window made.
    if (!GetClassInfoExW(Instance, Params.WinClassName.c_str(), &Class)) {
        // The base class's layout, with the frame's procedure in front.
        Class = Base;
        Class.lpfnWndProc = StdWndProc;
        Class.hInstance = Instance;
        // A window of its own shows the program's icon, MAINICON of its
        // resources, where there is one.
        if (!(Params.Style & WS_CHILD)) Class.hIcon = LoadIconW(Instance, L"MAINICON");
        Class.lpszClassName = Params.WinClassName.c_str();
        if (!RegisterClassExW(&Class)) throw EOutOfResources(L"Error creating window class");
    }
    // StdWndProc binds the window to this object on WM_NCCREATE. A top-level
    // window is shown after its creation, so that it is whole when it shows.
    const DWORD Visible = Params.Style & WS_CHILD ? 0 : Params.Style & WS_VISIBLE;
    // The result is tested but not stored: StdWndProc receives this object as the creation
    // parameter and sets FHandle during the call.
    if (!CreateWindowExW(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style & ~Visible,
                         Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent, nullptr, Instance, this))
        throw EOutOfResources(L"Error creating window");
    if (Visible) ShowWindow(FHandle, SW_SHOW);
}

void TWinControl::DestroyWnd() { DestroyWindow(FHandle); }

// StdWndProc clears FHandle when the last message arrives, so calling this twice does no harm.
void TWinControl::DestroyHandle() {
    if (FHandle) DestroyWnd();
}

// Used when a window style must change that is fixed at creation. The flag csRecreating marks the
// time in between, and a control that is not visible gets its new window later.
void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    FControlState.Include(csRecreating);
    TFinally Done([this] { FControlState.Exclude(csRecreating); });
    DestroyHandle();
    UpdateShowing();
}

// Gives a visible control its window once the parent has one, then shows or hides it. A hidden
// control's existing window is kept.
void TWinControl::UpdateShowing() {
    if (FVisible && (!FParent || FParent->HandleAllocated())) CreateHandle();
    if (FHandle) Perform(CM_SHOWINGCHANGED, FVisible, 0);
}

void TWinControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    // The window is made again under its new parent when it shows there,
    // unless it is a child window without a parent: one that its control
    // took out of its old parent and moved itself.
    if (FParent || !FHandle || !(GetWindowLongW(FHandle, GWL_STYLE) & WS_CHILD)) DestroyHandle();
    TControl::SetParent(AParent);
    if (FParent) UpdateShowing();
}

// Stops at the first child with a nonzero answer, which for dialog keys means that the key has
// been taken.
void TWinControl::Broadcast(TMessage& Message) {
    for (TControl* Control : FControls) {
        DeliverMessage(Control, Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::InsertControl(TControl* AControl) {
    // Appended last, the control is painted over earlier graphic siblings and found before them by
    // ControlAtPos.
    FControls.push_back(AControl);
    if (auto* Windowed = dynamic_cast<TWinControl*>(AControl)) FTabList.push_back(Windowed);
    // Set before the messages below, because the control reads the parent's values through it.
    AControl->FParent = this;
    for (UINT Msg :
         {CM_PARENTCOLORCHANGED, CM_PARENTFONTCHANGED, CM_PARENTSHOWHINTCHANGED, CM_PARENTDOUBLEBUFFEREDCHANGED,
          CM_PARENTBIDIMODECHANGED})
        AControl->Perform(Msg, 0, 0);
    if (!IsWindowed(AControl)) AControl->Invalidate();
    Realign();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
    // Done while FParent is still set, as the area to repaint lies in the parent's window.
    if (!IsWindowed(AControl)) AControl->Invalidate();
    FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
    // Compared by address and not by cast: when TControl's destructor calls this, the object is no
    // longer a TWinControl and a dynamic_cast would fail.
    std::erase(FTabList, AControl);
    // The record of the control under the mouse would otherwise point at one that may be deleted
    // next.
    if (FMouseControl == AControl) FMouseControl = nullptr;
    AControl->FParent = nullptr;
    Realign();
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!FHandle) return TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Limits apply before the comparison, as in the base version.
    ConstrainSize(AWidth, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // WM_WINDOWPOSCHANGED brings the new bounds back.
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    RequestAlign();
}

// Takes the bounds from the window, which the user or the system may have moved. They come in
// screen coordinates; a child window's are converted to its parent's client area, the system FLeft
// and FTop use.
void TWinControl::UpdateBounds() {
    RECT R;
    GetWindowRect(FHandle, &R);
    if (GetWindowLongW(FHandle, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetParent(FHandle), reinterpret_cast<POINT*>(&R), 2);
    FLeft = R.left;
    FTop = R.top;
    FWidth = R.right - R.left;
    FHeight = R.bottom - R.top;
}

TRect TWinControl::ClientRect() {
    if (!FHandle) return TControl::ClientRect();
    TRect R;
    GetClientRect(FHandle, &R);
    return R;
}

TPoint TWinControl::ClientOrigin() {
    TPoint P = {0, 0};
    ::ClientToScreen(Handle(), &P);
    return P;
}

TControl* TWinControl::ControlAtPos(const TPoint& P, bool AllowDisabled) {
    // Goes backwards because later controls are painted on top. Windowed children are passed over,
    // since the system sends them their mouse messages directly.
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* Control = *It;
        const TRect R = Control->BoundsRect();
        if (!IsWindowed(Control) && Control->FVisible && (AllowDisabled || Control->Enabled()) && PtInRect(&R, P))
            return Control;
    }
    return nullptr;
}

void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    if (!FHandle) return;
    // This style can be changed on a living window, so no new one is needed.
    const LONG Style = GetWindowLongW(FHandle, GWL_STYLE);
    SetWindowLongW(FHandle, GWL_STYLE, Value ? Style | WS_TABSTOP : Style & ~WS_TABSTOP);
}

int TWinControl::TabOrder() const {
    if (!FParent) return -1;
    const auto& List = FParent->FTabList;
    return static_cast<int>(std::find(List.begin(), List.end(), this) - List.begin());
}

// Value is the place in the finished list: moving B of A, B, C, D to 2 first leaves A, C, D and
// then gives A, C, B, D.
void TWinControl::SetTabOrder(int Value) {
    const int Current = TabOrder();
    if (Current < 0) return;
    auto& List = FParent->FTabList;
    Value = std::clamp(Value, 0, static_cast<int>(List.size()) - 1);
    if (Value == Current) return;
    List.erase(List.begin() + Current);
    List.insert(List.begin() + Value, this);
}

// Lists a child before its own children, which is the order in which Tab walks through nested
// controls.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* Child : FTabList) {
        List.push_back(Child);
        Child->GetTabOrderList(List);
    }
}

// Stores a value that changes the window's border. Neither size nor place changes, but
// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, where the new value takes effect.
template <class T>
void TWinControl::SetFrameValue(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TWinControl::SetBevelEdges(TBevelEdges Value) { SetFrameValue(FBevelEdges, Value); }
void TWinControl::SetBevelInner(TBevelCut Value) { SetFrameValue(FBevelInner, Value); }
void TWinControl::SetBevelOuter(TBevelCut Value) { SetFrameValue(FBevelOuter, Value); }
void TWinControl::SetBevelKind(TBevelKind Value) { SetFrameValue(FBevelKind, Value); }
void TWinControl::SetBevelWidth(int32_t Value) { SetFrameValue(FBevelWidth, std::max(Value, 1)); }
void TWinControl::SetBorderWidth(int32_t Value) { SetFrameValue(FBorderWidth, std::max(Value, 0)); }

void TWinControl::InsetBevels(RECT& R) const {
    if (FBevelKind == bkNone) return;
    // Each of the two cuts adds one bevel width: with width 2 and both present, every edge in use
    // moves in by 4.
    const int32_t Bevel = (FBevelInner != bvNone ? FBevelWidth : 0) + (FBevelOuter != bvNone ? FBevelWidth : 0);
    if (FBevelEdges.Contains(beLeft)) R.left += Bevel;
    if (FBevelEdges.Contains(beTop)) R.top += Bevel;
    if (FBevelEdges.Contains(beRight)) R.right -= Bevel;
    if (FBevelEdges.Contains(beBottom)) R.bottom -= Bevel;
}

// The bevels and the border ring take their room from the client area.
void TWinControl::WMNCCalcSize(TMessage& Message) {
    DefaultHandler(Message);
    // LParam points to a rectangle or to a structure that begins with one, depending on WParam, so
    // this reading fits both forms.
    RECT& Client = *reinterpret_cast<RECT*>(Message.LParam);
    InsetBevels(Client);
    InflateRect(&Client, -FBorderWidth, -FBorderWidth);
    // Never inside out.
    Client.right = std::max(Client.right, Client.left);
    Client.bottom = std::max(Client.bottom, Client.top);
}

void TWinControl::SetDoubleBuffered(bool Value) {
    // Follows the same scheme as colour and font: an own value ends the following of the parent.
    SetOwnValue(FDoubleBuffered, Value, FParentDoubleBuffered, CM_DOUBLEBUFFEREDCHANGED);
}

void TWinControl::SetParentDoubleBuffered(bool Value) {
    SetFollowsParent(FParentDoubleBuffered, Value, CM_PARENTDOUBLEBUFFEREDCHANGED);
}

// One hidden or disabled parent is enough to rule the focus out.
bool TWinControl::CanFocus() {
    for (TWinControl* Control = this; Control; Control = Control->FParent)
        if (!Control->FVisible || !Control->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

void TWinControl::Invalidate() {
    if (FHandle) InvalidateRect(FHandle, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Realign() {
    // Placing a child calls back here through RequestAlign. The flag turns those nested calls
    // away, and TFinally clears it even if a placement throws.
    if (ControlState().Contains(csAligning) || ComponentState().Contains(csDestroying)) return;
    SetControlState(ControlState() | csAligning);
    TFinally Done([this] { SetControlState(ControlState() - csAligning); });
    TRect R = ClientRect();
    AdjustClientRect(R);
    AlignControls(R);
}

// Sides are served in this fixed order, and each control takes its strip from what is left. In an
// area of 100 by 100, a top control of height 20 and a left one of width 30 leave 70 by 80 for the
// client control.
void TWinControl::AlignControls(TRect& Rect) {
    for (TAlign Align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> List;
        for (TControl* Control : FControls)
            if (Control->FAlign == Align && Control->FVisible) List.push_back(Control);
        // Each keeps its place among those aligned to the same side.
        std::stable_sort(List.begin(), List.end(), [Align](TControl* A, TControl* B) {
            switch (Align) {
            case alTop:
                return A->FTop < B->FTop;
            case alBottom:
                // Bottom controls stack upwards, so the one with the lowest edge comes first;
                // alRight does the same with right edges.
                return A->FTop + A->FHeight > B->FTop + B->FHeight;
            case alLeft:
                return A->FLeft < B->FLeft;
            case alRight:
                return A->FLeft + A->FWidth > B->FLeft + B->FWidth;
            default:
                return false;
            }
        });
        for (TControl* Control : List) {
            // The size along the free direction is read before SetBounds, and the strip taken from
            // Rect uses it.
            const int W = Control->FWidth, H = Control->FHeight;
            switch (Align) {
            case alTop:
                Control->SetBounds(Rect.left, Rect.top, RectWidth(Rect), H);
                Rect.top += H;
                break;
            case alBottom:
                Control->SetBounds(Rect.left, Rect.bottom - H, RectWidth(Rect), H);
                Rect.bottom -= H;
                break;
            case alLeft:
                Control->SetBounds(Rect.left, Rect.top, W, RectHeight(Rect));
                Rect.left += W;
                break;
            case alRight:
                Control->SetBounds(Rect.right - W, Rect.top, W, RectHeight(Rect));
                Rect.right -= W;
                break;
            default:
                // Rect is not reduced here, so several client controls get the same area. The
                // sheets of a page control rely on that.
                Control->SetBounds(Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect));
            }
        }
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    // A handler may add or remove children, so the loop runs over a copy of the list.
    for (TControl* Control : std::vector<TControl*>(FControls)) Control->Perform(Msg, 0, 0);
}

void TWinControl::ChangeScale(int M, int D, bool isDpiChange) {
    // A child that follows its parent's font leaves its own unscaled; it gets the new height when
    // this control's font changes below and announces it.
    for (TControl* Control : std::vector<TControl*>(FControls)) Control->ChangeScale(M, D, isDpiChange);
    TControl::ChangeScale(M, D, isDpiChange);
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(Char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// ---- Painting ---------------------------------------------------------------------

void TWinControl::WMPaint(TMessage& Message) {
    // A nonzero WParam is a device context to paint on, given by the buffered path below, by
    // PaintTo or by a parent.
    if (!FDoubleBuffered || Message.WParam) {
        // A plain system control without children paints itself through its original procedure.
        // With graphic children, or in a custom control, PaintHandler takes over.
        if (!ControlState().Contains(csCustomPaint) && FControls.empty())
            DefaultHandler(Message);
        else
            PaintHandler(Message);
        return;
    }
    // Erase and paint into memory, then copy the whole client area at once.
    const TRect R = ClientRect();
    HDC ScreenDC = GetDC(nullptr);
    // Made for the screen, because a new memory context starts with a monochrome bitmap and one
    // compatible with it would have no colours.
    HBITMAP Bitmap = CreateCompatibleBitmap(ScreenDC, R.right, R.bottom);
    ReleaseDC(nullptr, ScreenDC);
    HDC MemDC = CreateCompatibleDC(nullptr);
    HGDIOBJ OldBitmap = SelectObject(MemDC, Bitmap);
    PAINTSTRUCT PS;
    HDC DC = BeginPaint(FHandle, &PS);
    TFinally Done([&] {
        EndPaint(FHandle, &PS);
        // The bitmap must be out of the context before it can be deleted, hence the old one goes
        // back first.
        SelectObject(MemDC, OldBitmap);
        DeleteDC(MemDC);
        DeleteObject(Bitmap);
    });
    // Equal parameters mark erasing into memory, which WMEraseBkgnd accepts even with double
    // buffering on.
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(MemDC), reinterpret_cast<LPARAM>(MemDC));
    Message.WParam = reinterpret_cast<WPARAM>(MemDC);
    // Calls itself with the memory context in WParam, so this time the direct branch runs and
    // paints into the bitmap.
    WMPaint(Message);
    Message.WParam = 0;
    BitBlt(DC, 0, 0, R.right, R.bottom, MemDC, 0, 0, SRCCOPY);
}

void TWinControl::PaintHandler(TMessage& Message) {
    PAINTSTRUCT PS;
    // BeginPaint and EndPaint belong to a real paint request. On a context handed in, the caller
    // keeps control of both.
    const bool OwnPaint = Message.WParam == 0;
    HDC DC = OwnPaint ? BeginPaint(FHandle, &PS) : reinterpret_cast<HDC>(Message.WParam);
    TFinally Done([&] {
        if (OwnPaint) EndPaint(FHandle, &PS);
    });
    // The control's own content comes first, so the graphic children appear on top of it.
    PaintWindow(DC);
    PaintControls(DC);
}

void TWinControl::PaintWindow(HDC) {}

// Paints the control with its children on a foreign context, with its corner at X, Y. The saved
// state undoes the shift and the clipping, so each child starts from its parent's origin.
void TWinControl::PaintTo(HDC DC, int X, int Y) {
    HandleNeeded();
    const int Saved = SaveDC(DC);
    TFinally Done([&] { RestoreDC(DC, Saved); });
    OffsetWindowOrgEx(DC, -X, -Y, nullptr);
    const TRect R = ClientRect();
    IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
    const auto AsParam = reinterpret_cast<WPARAM>(DC);
    Perform(WM_ERASEBKGND, AsParam, static_cast<LPARAM>(AsParam));
    Perform(WM_PAINT, AsParam, 0);
    // Graphic children were painted by the WM_PAINT above; windowed ones have their own painting
    // and are walked here.
    for (TControl* Control : FControls)
        if (auto* Child = dynamic_cast<TWinControl*>(Control); Child && Child->Visible())
            Child->PaintTo(DC, Child->Left(), Child->Top());
}

void TWinControl::PaintControls(HDC DC) {
    for (TControl* Control : std::vector<TControl*>(FControls)) {
        const TRect R = Control->BoundsRect();
        // Windowed children paint themselves, and one outside the area to be painted is skipped.
        if (IsWindowed(Control) || !Control->FVisible || !RectVisible(DC, &R)) continue;
        const int Saved = SaveDC(DC);
        // Makes the child's corner the origin, so it paints in its own coordinates; the clipping
        // then keeps it within its bounds.
        OffsetWindowOrgEx(DC, -Control->FLeft, -Control->FTop, nullptr);
        IntersectClipRect(DC, 0, 0, Control->FWidth, Control->FHeight);
        Control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, Saved);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
    // Double buffering erases only the memory it paints into.
    if (!FDoubleBuffered || Message.WParam == static_cast<WPARAM>(Message.LParam)) {
        const TRect R = ClientRect();
        FillRect(reinterpret_cast<HDC>(Message.WParam), &R, FBrush->Handle());
    }
    // Claims the background as erased even when nothing was filled, so that the system does not
    // fill it and cause flicker before the buffered copy.
    Message.Result = 1;
}

// ---- Mouse and keyboard -------------------------------------------------------------

void TWinControl::WMSetCursor(TMessage& Message) {
    // Child windows pass this message up to their parents, so the window under the mouse is
    // compared with this one. Borders are left to the default procedure.
    if (reinterpret_cast<HWND>(Message.WParam) == FHandle && LOWORD(Message.LParam) == HTCLIENT) {
        TPoint P;
        GetCursorPos(&P);
        TControl* Over = ControlAtPos(ScreenToClient(P), false);
        // The graphic child under the mouse is asked first, then this control. When both have
        // crDefault, the default procedure chooses.
        const TCursor Shape = Over && Over->Cursor() != crDefault ? Over->Cursor() : Cursor();
        if (Shape != crDefault) {
            ::SetCursor(Screen->Cursors(Shape));
            Message.Result = TRUE;
            return;
        }
    }
    DefaultHandler(Message);
}

void TWinControl::CMDrag(TMessage& Message) {
    const TDragRec& Rec = *reinterpret_cast<const TDragRec*>(Message.LParam);
    // Other kinds carry their target, which may be a graphic child of this window and receives the
    // message directly.
    if (Message.WParam != dmFindTarget) {
        if (Rec.Target) Rec.Target->DoDragMsg(Message);
        return;
    }
    TControl* Child = ControlAtPos(ScreenToClient(Rec.Pos), false);
    // The answer is a pointer in the message result. A disabled graphic child is not found, so its
    // place counts as this window.
    Message.Result = reinterpret_cast<LRESULT>(Child ? Child : this);
}

// Tells the window and its graphic children when the mouse enters or leaves them, as the system
// reports leaving for whole windows only.
void TWinControl::TrackMouse(TMessage& Message) {
    if (!FMouseInClient) {
        FMouseInClient = true;
        // The request serves for one leave message, so it is made again each time the mouse comes
        // back.
        TRACKMOUSEEVENT Track = {sizeof(Track), TME_LEAVE, FHandle, 0};
        TrackMouseEvent(&Track);
        Perform(CM_MOUSEENTER, 0, 0);
    }
    TControl* Over = ControlAtPos(MessagePoint(Message), false);
    if (Over == FMouseControl) return;
    if (FMouseControl) FMouseControl->Perform(CM_MOUSELEAVE, 0, 0);
    FMouseControl = Over;
    if (Over) Over->Perform(CM_MOUSEENTER, 0, 0);
}

// The graphic child hears of the leave before the window does. It is forgotten first, so its
// handler finds no child recorded.
void TWinControl::MouseLeft() {
    FMouseInClient = false;
    if (TControl* Child = std::exchange(FMouseControl, nullptr)) Child->Perform(CM_MOUSELEAVE, 0, 0);
    Perform(CM_MOUSELEAVE, 0, 0);
}

// Passes a mouse message to the graphic child it belongs to. Answers false when the message is for
// the window itself.
bool TWinControl::IsControlMouseMsg(TMessage& Message) {
    TControl* Control;
    // During a capture the position does not count: the holder gets the mouse wherever it is. A
    // window that captured for itself keeps the messages.
    if (GetCapture() == FHandle)
        Control = CaptureControl && CaptureControl->FParent == this ? CaptureControl : nullptr;
    else
        Control = ControlAtPos(MessagePoint(Message), false);
    if (!Control) return false;
    // The child gets the position relative to its corner: (25, 40) over a child at (10, 30)
    // arrives as (15, 10).
    const TPoint P = MessagePoint(Message);
    Message.Result =
        Control->Perform(Message.Msg, Message.WParam, MAKELPARAM(P.x - Control->FLeft, P.y - Control->FTop));
    return true;
}

namespace {

// Message, as Msg, to the form that holds Control; true when the form
// answered non-zero (the answer goes to Message.Result).
bool PerformOnForm(TWinControl* Control, UINT Msg, TMessage& Message) {
    // The loop runs on to the top, so with a form placed inside another the outermost one is
    // asked.
    TWinControl* Form = nullptr;
    for (TWinControl* Up = Control; Up; Up = Up->Parent())
        if (dynamic_cast<TCustomForm*>(Up)) Form = Up;
    if (!Form) return false;
    Message.Result = Form->Perform(Msg, Message.WParam, Message.LParam);
    return Message.Result != 0;
}

}  // namespace

// A key is offered in a fixed order, and the first to take it ends the way: the application's
// shortcuts, the form's dialog keys, the topmost parent when it previews keys, the control's own
// handlers, the form's dialog characters, and last the default procedure.
void TWinControl::WMKey(TMessage& Message) {
    const bool KeyDown = Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN;
    if (KeyDown && IsAppKeyDown(Message)) return;
    if (Message.Msg == WM_KEYDOWN && IsDialogKey(Message)) {
        DropDialogChar(Message.WParam);
        return;
    }
    TWinControl* Top = this;
    while (Top->FParent) Top = Top->FParent;
    // The topmost parent hears the key through its own handlers before the control does. It may
    // change the key, and the control then gets the changed one.
    if (Top != this && Top->KeyPreview() && Top->DoKey(Message)) return;
    if (DoKey(Message)) return;
    // A control that asks for characters keeps them; otherwise the form may use the letter, for
    // instance as an access key.
    if (Message.Msg == WM_CHAR && !(Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) && IsDialogChar(Message)) return;
    DefaultHandler(Message);
}

bool TWinControl::IsAppKeyDown(TMessage& Message) {
    if (ComponentState().Contains(csDesigning)) return false;
    Message.Result = SendMessageW(Application->Handle(), CM_APPKEYDOWN, Message.WParam, Message.LParam);
    return Message.Result != 0;
}

bool TWinControl::IsDialogChar(TMessage& Message) { return PerformOnForm(this, CM_DIALOGCHAR, Message); }

// Names the dialog code by which a control can claim each navigation key. Other keys are not the
// form's concern.
bool TWinControl::IsDialogKey(TMessage& Message) {
    UINT Wanted;
    switch (Message.WParam) {
    case VK_TAB:
        Wanted = DLGC_WANTTAB;
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        Wanted = DLGC_WANTARROWS;
        break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL:
        Wanted = DLGC_WANTALLKEYS;
        break;
    default:
        return false;
    }
    // The control wants the key itself, so the form is not asked.
    if (Perform(WM_GETDLGCODE, 0, 0) & Wanted) return false;
    return PerformOnForm(this, CM_DIALOGKEY, Message);
}

// The message loop translated the key before the window saw it: the
// character of Tab, Enter or Esc waits in the queue, and is the form's too.
void TWinControl::DropDialogChar(WPARAM Key) {
    const WPARAM Char = Key == VK_TAB ? L'\t' : Key == VK_RETURN ? L'\r' : Key == VK_ESCAPE ? 0x1B : 0;
    MSG Msg;
    // Looks before it removes: the character goes only when it is the one this key made.
    if (Char && PeekMessageW(&Msg, FHandle, WM_CHAR, WM_CHAR, PM_NOREMOVE) && Msg.wParam == Char)
        PeekMessageW(&Msg, FHandle, WM_CHAR, WM_CHAR, PM_REMOVE);
}

// Runs the handlers on a copy of the key and writes it back. Setting it to 0 means that it is used
// up, which answers true; another value travels on in the message.
bool TWinControl::DoKey(TMessage& Message) {
    if (Message.Msg == WM_CHAR) {
        Char Key = static_cast<Char>(Message.WParam);
        KeyPress(Key);
        Message.WParam = Key;
        if (Key == 0) return true;
    } else {
        WORD Key = static_cast<WORD>(Message.WParam);
        const TShiftState Shift = KeyDataToShiftState(Message.LParam);
        if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN)
            KeyDown(Key, Shift);
        else
            KeyUp(Key, Shift);
        Message.WParam = Key;
        if (Key == 0) return true;
    }
    return false;
}

// ---- Messages -----------------------------------------------------------------------

void TWinControl::WndProc(TMessage& Message) {
    if (Message.Msg == WM_MOUSEMOVE) TrackMouse(Message);
    // Wheel messages are left out because their position is in screen coordinates, which
    // ControlAtPos cannot use.
    const bool ClientMouse = Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST &&
                             Message.Msg != WM_MOUSEWHEEL && Message.Msg != WM_MOUSEHWHEEL;
    if (ClientMouse && IsControlMouseMsg(Message)) {
        // The window's own default handling still follows, so that a right
        // button released over a graphic control makes WM_CONTEXTMENU.
        if (Message.Result == 0 && FHandle) DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    TControl::WndProc(Message);
}

// Cases that return are finished here. Those that break go on to the base class and, unless it
// handles them, to the window's default procedure.
void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT:
        WMPaint(Message);
        return;
    case WM_PRINTCLIENT:
        if (!(Message.LParam & PRF_CHECKVISIBLE) || Visible())
            PaintHandler(Message);
        else
            DefaultHandler(Message);
        return;
    case WM_NCCALCSIZE:
        WMNCCalcSize(Message);
        return;
    case WM_ERASEBKGND:
        WMEraseBkgnd(Message);
        return;
    case WM_WINDOWPOSCHANGED:
        // The message must go on afterwards: the default procedure makes WM_SIZE from it, and that
        // is what realigns the children.
        UpdateBounds();
        break;
    case WM_SIZE:
        Realign();
        break;
    case WM_SETCURSOR:
        WMSetCursor(Message);
        return;
    case CM_DRAG:
        CMDrag(Message);
        return;
    case WM_MOUSELEAVE:
        MouseLeft();
        return;
    case WM_SETFOCUS:
        DoEnter();
        // The control hears of the focus through its own handlers first, and the default procedure
        // still gets the message.
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
        break;
    case WM_KILLFOCUS:
        DoExit();
        Perform(CM_EXIT, 0, 0);
        break;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_HSCROLL:  // from a scroll bar control; the window's own bars give no handle
    case WM_VSCROLL:
        // The system sends these to the parent of the control concerned, so they are handed back
        // to it. Without one of our controls behind the handle they are treated as the window's
        // own.
        if (ReflectNotification(Message, reinterpret_cast<HWND>(Message.LParam))) return;
        break;
    case WM_NOTIFY:
        if (ReflectNotification(Message, reinterpret_cast<const NMHDR*>(Message.LParam)->hwndFrom)) return;
        break;
    case WM_CAPTURECHANGED:
        // The capture went elsewhere, so this window or its graphic child no longer holds the
        // mouse.
        if (CaptureControl == this || (CaptureControl && CaptureControl->FParent == this)) CaptureControl = nullptr;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
        WMKey(Message);
        return;
    case WM_DESTROY:
        // The contexts must be given back while the window still exists.
        TControlCanvas::FreeDeviceContexts(FHandle);
        break;
    case CM_VISIBLECHANGED:
        UpdateShowing();
        return;
    case CM_SHOWINGCHANGED:
        // A child is shown without being activated; a window without a parent is activated as it
        // appears.
        ShowWindow(FHandle, !Message.WParam ? SW_HIDE : FParent ? SW_SHOWNA : SW_SHOW);
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        // A windowed child that does not take the key passes it on the same way, so it reaches the
        // whole tree below the form.
        Broadcast(Message);
        return;
    case WM_SYSCHAR:
        if (!IsDialogChar(Message)) DefaultHandler(Message);
        return;
    case CM_WININICHANGE:
        for (TControl* Control : std::vector<TControl*>(FControls))
            Control->Perform(CM_WININICHANGE, Message.WParam, Message.LParam);
        return;
    case CM_ENABLEDCHANGED:
        if (FHandle) EnableWindow(FHandle, Enabled());
        break;
    case CM_COLORCHANGED:
        // The brush fills the background in WMEraseBkgnd, so it must have the new colour before
        // the repaint that the base class requests.
        FBrush->SetColor(Color());
        NotifyControls(CM_PARENTCOLORCHANGED);
        break;
    case CM_FONTCHANGED:
        NotifyControls(CM_PARENTFONTCHANGED);
        break;
    case CM_SHOWHINTCHANGED:
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        return;
    case CM_BIDIMODECHANGED:
        NotifyControls(CM_PARENTBIDIMODECHANGED);
        break;
    case CM_DOUBLEBUFFEREDCHANGED:
        NotifyControls(CM_PARENTDOUBLEBUFFEREDCHANGED);
        Invalidate();
        return;
    case CM_PARENTDOUBLEBUFFEREDCHANGED:
        if (FParent && FParentDoubleBuffered) {
            SetDoubleBuffered(FParent->FDoubleBuffered);
            // SetDoubleBuffered treats the value as the control's own and ends the following, so
            // it is turned on again.
            FParentDoubleBuffered = true;
        }
        return;
    }
    TControl::Dispatch(Message);
}

// Sends the message back to the child with CN_BASE added, so that the child can tell its own
// notification from one by its children. WM_HSCROLL thus arrives as CN_HSCROLL.
bool TWinControl::ReflectNotification(TMessage& Message, HWND Child) {
    TWinControl* Control = FindControl(Child);
    if (!Control) return false;
    Message.Result = Control->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    return true;
}

TWinControl* FindControl(HWND Handle) {
    // The procedure's address identifies windows of this class; another window's user data need
    // not be a control pointer.
    if (!Handle || GetWindowLongPtrW(Handle, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(TWinControl::StdWndProc))
        return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Handle, GWLP_USERDATA));
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
    TWinControl* Window = FindControl(WindowFromPoint(Pos));
    if (!Window) return nullptr;
    TControl* Child = Window->ControlAtPos(Window->ScreenToClient(Pos), AllowDisabled);
    // The graphic child on top comes first, else the window itself.
    return Child ? Child : Window;
}

void TWinControl::DefaultHandler(TMessage& Message) {
    if (!FHandle) return TControl::DefaultHandler(Message);
    // The caption is stored in the field as well as in the window, so it survives when the window
    // is destroyed and made again.
    if (Message.Msg == WM_SETTEXT) TControl::DefaultHandler(Message);
    Message.Result = FDefWndProc ? CallWindowProcW(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam)
                                 : DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

LRESULT CALLBACK TWinControl::StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    if (!Control) {
        // Some messages come before WM_NCCREATE, when the window is not yet bound to an object.
        if (Msg != WM_NCCREATE) return DefWindowProcW(Wnd, Msg, WParam, LParam);
        Control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Control));
        // Set here and not after CreateWindowExW, since handlers that run during creation already
        // need the handle.
        Control->FHandle = Wnd;
    }
    TMessage Message{Msg, WParam, LParam, 0};
    // No exception may unwind through the system's frames.
    try {
        DeliverMessage(Control, Message);
    } catch (...) {
        Application->HandleException(Control);
    }
    // The last message a window gets. The two are parted after its delivery, so the handler could
    // still use the handle.
    if (Msg == WM_NCDESTROY) {
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
        Control->FHandle = nullptr;
    }
    return Message.Result;
}

// Lets the parent paint its background under a control. The origin moves by the control's place,
// so that the parent's picture lines up, and the context goes into both parameters so that a
// buffered parent erases as well.
void PerformEraseBackground(TControl* Control, HDC DC) {
    TPoint Origin;
    GetWindowOrgEx(DC, &Origin);
    SetWindowOrgEx(DC, Origin.x + Control->Left(), Origin.y + Control->Top(), nullptr);
    TFinally Restore([&] { SetWindowOrgEx(DC, Origin.x, Origin.y, nullptr); });
    Control->Parent()->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
}

// ---- TControlCanvas -------------------------------------------------------------------

namespace {
// Canvases that hold a window's context at present, listed so that a window being destroyed can
// take them back.
std::vector<TControlCanvas*> CanvasesWithDC;
}

void TControlCanvas::CreateHandle() {
    if (!FDeviceContext) {
        auto* Control = dynamic_cast<TWinControl*>(FControl);
        // A graphic control's canvas gets no context here; it works on the one that PaintOn gives
        // it while painting.
        if (!Control) return;
        FWindowHandle = Control->Handle();
        FDeviceContext = GetDC(FWindowHandle);
        CanvasesWithDC.push_back(this);
    }
    SetHandle(FDeviceContext);
}

void TControlCanvas::FreeHandle() {
    if (!FDeviceContext) return;
    // The canvas lets go of the context before it is released to the system.
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    CanvasesWithDC.erase(std::find(CanvasesWithDC.begin(), CanvasesWithDC.end(), this));
}

void TControlCanvas::FreeDeviceContexts(HWND Wnd) {
    // FreeHandle takes the canvas off the list, hence the copy.
    for (TControlCanvas* Canvas : std::vector<TControlCanvas*>(CanvasesWithDC))
        if (Canvas->FWindowHandle == Wnd) Canvas->FreeHandle();
}

// ---- TCustomControl and TGraphicControl -------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas(this)) {}

void TCustomControl::Dispatch(TMessage& Message) {
    if (Message.Msg != WM_PAINT) return TWinControl::Dispatch(Message);
    // Makes WMPaint choose PaintHandler, and with it Paint, even when the control has no children.
    SetControlState(ControlState() | csCustomPaint);
    TFinally Done([this] { SetControlState(ControlState() - csCustomPaint); });
    TWinControl::Dispatch(Message);
}

void TCustomControl::PaintWindow(HDC DC) {
    PaintOn(FCanvas.get(), DC, [this] { Paint(); });
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TControlCanvas(this)) {}

void TGraphicControl::Dispatch(TMessage& Message) {
    if (Message.Msg != WM_PAINT) return TControl::Dispatch(Message);
    // The parent supplies the context, already shifted and clipped. Without one there is nothing
    // to paint on.
    if (Message.WParam) PaintOn(FCanvas.get(), reinterpret_cast<HDC>(Message.WParam), [this] { Paint(); });
}

// "Open|Opens a file" gives "Open". Without a bar, find answers npos and the whole text is
// returned.
String GetShortHint(const String& Hint) { return Hint.substr(0, Hint.find(L'|')); }

String GetLongHint(const String& Hint) {
    const size_t Bar = Hint.find(L'|');
    // Without a bar, the one text serves as both the short and the long hint.
    return Bar == String::npos ? Hint : Hint.substr(Bar + 1);
}

// Returns the procedure that was in force, which the caller can call from the new one and later
// put back. With no replacement yet, that is the control's own as a TOwnWindowProcCall.
TWndMethod ReplaceWindowProc(TControl* Control, TWndMethod Proc) {
    auto& Procs = ReplacedWindowProcs();
    const auto Found = Procs.find(Control);
    TWndMethod Old = Found != Procs.end() ? Found->second : TWndMethod(TOwnWindowProcCall{Control});
    // Putting back the control's own procedure, or an empty one, removes the entry, which keeps
    // the map small for DeliverMessage.
    if (!Proc || Proc.target<TOwnWindowProcCall>())
        Procs.erase(Control);
    else
        Procs[Control] = std::move(Proc);
    return Old;
}

namespace {

// Reaches a windowed control's re-creation from outside its class.
struct TWindowRecreation : TWinControl {
    // Uses the same member pointer way as TOwnWindowProc.
    static void Run(TWinControl* Control) { (Control->*&TWindowRecreation::RecreateWnd)(); }
};

}  // namespace

void RecreateWindow(TWinControl* Control) { TWindowRecreation::Run(Control); }

// The HWND_MESSAGE parent makes a window that is not shown and gets no broadcasts, but can receive
// messages sent to its handle.
TMessageOnlyWindow::TMessageOnlyWindow()
    : FHandle(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {
    if (!FHandle) throw EOutOfResources(L"Error creating window");
}

TMessageOnlyWindow::~TMessageOnlyWindow() { DestroyWindow(FHandle); }
