/*
 * Wraps three of the system's common controls as windowed controls. Their fields hold the state: a
 * setter stores the value and sends it to the window when there is one, and CreateWnd sends the
 * stored values to a new window. What the system fixes as a window style goes through RecreateWnd
 * instead. A sheet and its page control point at each other, and SetPageControl is the one entry
 * that changes both sides.
 */
#include "ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

// ---- TTabSheet --------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) { SetAlign(alClient); }

// Takes the sheet off its page control's list and out of its parent. When the page control went
// first, its destructor has cleared FPageControl and this does nothing.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

// RemovePage finds the sheet through PageIndex, which reads FPageControl, so it runs before the
// field changes. InsertPage reads it the same way and runs after.
void TTabSheet::SetPageControl(TPageControl* Value) {
    if (FPageControl == Value) return;
    if (FPageControl) FPageControl->RemovePage(this);
    FPageControl = Value;
    SetParent(Value);
    if (FPageControl) FPageControl->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    const auto& Pages = FPageControl->FPages;
    return static_cast<int>(std::find(Pages.begin(), Pages.end(), this) - Pages.begin());
}

// SetCaption stores the new text before it performs CM_TEXTCHANGED, so SetTabText already reads
// the new caption here.
void TTabSheet::Dispatch(TMessage& Message) {
    TWinControl::Dispatch(Message);
    if (Message.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->SetTabText(this, TCM_SETITEMW);
}

// ---- TPageControl -----------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

// The base destructor deletes the sheets after FPages is gone. With the back pointer cleared, a
// sheet's own destructor makes no call into this object.
TPageControl::~TPageControl() {
    // The sheets go with their parent, which can no longer keep their list.
    for (TTabSheet* Page : FPages) Page->FPageControl = nullptr;
}

void TPageControl::CreateParams(TCreateParams& Params) {
    // Runs once per program, and a failure is remembered: later windows then throw as well.
    static const bool Registered = [] {
        INITCOMMONCONTROLSEX Classes = {sizeof(Classes), ICC_TAB_CLASSES};
        return InitCommonControlsEx(&Classes) != FALSE;
    }();
    if (!Registered) throw EOutOfResources(L"Error creating window class");
    TWinControl::CreateParams(Params);
    // TWinControl::CreateWnd takes the system class of this name as the base and keeps its
    // procedure for default handling.
    Params.BaseClassName = WC_TABCONTROLW;
}

void TPageControl::CreateWnd() {
    TWinControl::CreateWnd();
    // Sheets added before the window existed get their tabs now. List order makes the tab index
    // equal PageIndex.
    for (TTabSheet* Page : FPages) SetTabText(Page, TCM_INSERTITEMW);
    if (FActivePage) Perform(TCM_SETCURSEL, FActivePage->PageIndex(), 0);
    Realign();  // the tabs take their room
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
    // An index outside the list leaves no sheet active, so the loop below hides them all.
    FActivePage = Value >= 0 && Value < PageCount() ? Pages(Value) : nullptr;
    for (TTabSheet* Page : FPages) Page->SetVisible(Page == FActivePage);
    if (HandleAllocated()) Perform(TCM_SETCURSEL, Value, 0);
}

// Before the window exists the rectangle stays whole; CreateWnd calls Realign once the tabs can be
// measured.
void TPageControl::AdjustClientRect(TRect& Rect) {
    if (HandleAllocated()) Perform(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&Rect));
}

// A new sheet goes last and does not become the active one.
void TPageControl::InsertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    if (HandleAllocated()) {
        SetTabText(Page, TCM_INSERTITEMW);
        Realign();
    }
}

void TPageControl::RemovePage(TTabSheet* Page) {
    // Taken before the erase, since PageIndex searches the list.
    const int Index = Page->PageIndex();
    FPages.erase(FPages.begin() + Index);
    if (HandleAllocated()) Perform(TCM_DELETEITEM, Index, 0);
    // The page that takes the active one's place becomes active.
    if (Page == FActivePage) SetActivePageIndex(std::min(Index, PageCount() - 1));
}

void TPageControl::SetTabText(TTabSheet* Page, UINT Msg) {
    if (!HandleAllocated()) return;
    TCITEMW Item = {};
    Item.mask = TCIF_TEXT;
    // A local copy, because the item wants a pointer to writable text; it lives until Perform
    // returns.
    String Text = Page->Caption();
    Item.pszText = Text.data();
    Perform(Msg, Page->PageIndex(), reinterpret_cast<LPARAM>(&Item));
}

// ---- TTrackBar --------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 150, 45);
    SetTabStop(true);
}

// SetMin and SetMax both come here, so FMin <= FMax holds for the clamp in SetPosition. The
// position is then fitted again: at 8 in 0..10, a new maximum of 5 moves it to 5.
void TTrackBar::SetRange(int32_t AMin, int32_t AMax) {
    if (AMax < AMin) throw EInvalidOperation(L"TTrackBar property out of range");
    FMin = AMin;
    FMax = AMax;
    if (HandleAllocated()) {
        Perform(TBM_SETRANGEMIN, FALSE, FMin);
        Perform(TBM_SETRANGEMAX, TRUE, FMax);
    }
    SetPosition(FPosition);
}

void TTrackBar::SetMin(int32_t Value) { SetRange(Value, FMax); }

void TTrackBar::SetMax(int32_t Value) { SetRange(FMin, Value); }

void TTrackBar::SetPosition(int32_t Value) {
    FPosition = std::clamp(Value, FMin, FMax);
    if (HandleAllocated()) Perform(TBM_SETPOS, TRUE, FPosition);
}

void TTrackBar::SetFrequency(int32_t Value) {
    FFrequency = Value;
    if (HandleAllocated()) Perform(TBM_SETTICFREQ, FFrequency, 0);
}

void TTrackBar::SetSelStart(int32_t Value) {
    FSelStart = Value;
    UpdateSelection();
}

void TTrackBar::SetSelEnd(int32_t Value) {
    FSelEnd = Value;
    UpdateSelection();
}

void TTrackBar::UpdateSelection() {
    if (!HandleAllocated()) return;
    // Zero at both ends stands for no selection.
    if (FSelStart == 0 && FSelEnd == 0) {
        Perform(TBM_CLEARSEL, TRUE, 0);
        return;
    }
    Perform(TBM_SETSELSTART, FALSE, FSelStart);
    Perform(TBM_SETSELEND, TRUE, FSelEnd);
}

void TTrackBar::SetTick(int32_t Value) {
    // The tick goes to the window alone; no field keeps it.
    if (HandleAllocated()) Perform(TBM_SETTIC, 0, Value);
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    // The orientation is a window style read in CreateParams, so it takes a new window, which
    // CreateWnd fills from the fields.
    if (HandleAllocated()) RecreateWnd();
}

void TTrackBar::SetTickMarks(TTickMark Value) {
    if (FTickMarks == Value) return;
    FTickMarks = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
    if (FTickStyle == Value) return;
    FTickStyle = Value;
    if (HandleAllocated()) RecreateWnd();
}

// Shared by the two switches that are window styles: Field refers to the member to change.
void TTrackBar::SetStyleField(bool& Field, bool Value) {
    if (Field == Value) return;
    Field = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TTrackBar::SetShowSelRange(bool Value) { SetStyleField(FShowSelRange, Value); }

void TTrackBar::SetSliderVisible(bool Value) { SetStyleField(FSliderVisible, Value); }

void TTrackBar::CreateParams(TCreateParams& Params) {
    static const bool Registered = [] {
        INITCOMMONCONTROLSEX Classes = {sizeof(Classes), ICC_BAR_CLASSES};
        return InitCommonControlsEx(&Classes) != FALSE;
    }();
    if (!Registered) throw EOutOfResources(L"Error creating window class");
    TWinControl::CreateParams(Params);
    Params.BaseClassName = TRACKBAR_CLASSW;
    // Both arrays are indexed by the enumeration values, so their order must follow TTickMark and
    // TTickStyle: tmBoth is 2 and picks TBS_BOTH.
    static constexpr DWORD TickMarkStyles[] = {TBS_BOTTOM, TBS_TOP, TBS_BOTH};
    static constexpr DWORD TickStyleStyles[] = {TBS_NOTICKS, TBS_AUTOTICKS, 0};
    Params.Style |= (FOrientation == trVertical ? TBS_VERT : TBS_HORZ) | TickMarkStyles[FTickMarks] |
                    TickStyleStyles[FTickStyle];
    if (FShowSelRange) Params.Style |= TBS_ENABLESELRANGE;
    if (!FSliderVisible) Params.Style |= TBS_NOTHUMB;
}

// The range goes before the position, because the control keeps a position within the range it has
// at that moment.
void TTrackBar::CreateWnd() {
    TWinControl::CreateWnd();
    Perform(TBM_SETRANGEMIN, FALSE, FMin);
    Perform(TBM_SETRANGEMAX, FALSE, FMax);
    Perform(TBM_SETTICFREQ, FFrequency, 0);
    Perform(TBM_SETPOS, TRUE, FPosition);
    UpdateSelection();
}

void TTrackBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // The parent window gets the scroll messages and reflects them here. The new position is asked
    // of the control and stored directly, since the thumb is already there.
    case CN_HSCROLL:
    case CN_VSCROLL:
        FPosition = static_cast<int32_t>(Perform(TBM_GETPOS, 0, 0));
        if (OnChange) OnChange(this);
        Message.Result = 0;
        return;
    }
    TWinControl::Dispatch(Message);
}

// ---- TProgressBar -----------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::SetRange(int32_t AMin, int32_t AMax) {
    if (AMax < AMin) throw EInvalidOperation(L"TProgressBar property out of range");
    FMin = AMin;
    FMax = AMax;
    if (HandleAllocated()) Perform(PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    // The bar's own clamp: a descendant's SetPosition may skip an equal value.
    TProgressBar::SetPosition(FPosition);
}

void TProgressBar::SetMin(int32_t Value) { SetRange(Value, FMax); }

void TProgressBar::SetMax(int32_t Value) { SetRange(FMin, Value); }

void TProgressBar::SetPosition(int32_t Value) {
    // std::clamp needs FMin <= FMax, which SetRange ensures.
    FPosition = std::clamp(Value, FMin, FMax);
    if (HandleAllocated()) Perform(PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::SetSmooth(bool Value) {
    if (FSmooth == Value) return;
    FSmooth = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TProgressBar::SetStyle(TProgressBarStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    if (HandleAllocated()) RecreateWnd();
}

// The control takes RGB values, so a system colour is resolved first, and clDefault becomes the
// control's own marker for its default.
void TProgressBar::SetBarColor(TColor Value) {
    FBarColor = Value;
    if (HandleAllocated())
        Perform(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(Value == clDefault ? CLR_DEFAULT : ColorToRGB(Value)));
}

void TProgressBar::CreateParams(TCreateParams& Params) {
    static const bool Registered = [] {
        INITCOMMONCONTROLSEX Classes = {sizeof(Classes), ICC_PROGRESS_CLASS};
        return InitCommonControlsEx(&Classes) != FALSE;
    }();
    if (!Registered) throw EOutOfResources(L"Error creating window class");
    TWinControl::CreateParams(Params);
    Params.BaseClassName = PROGRESS_CLASSW;
    if (FSmooth) Params.Style |= PBS_SMOOTH;
    if (FStyle == pbstMarquee) Params.Style |= PBS_MARQUEE;
}

void TProgressBar::CreateWnd() {
    TWinControl::CreateWnd();
    Perform(PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    Perform(PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
    // The style alone does not move the bar; this message starts the animation at the system's
    // default pace.
    if (FStyle == pbstMarquee) Perform(PBM_SETMARQUEE, TRUE, 0);
    if (FBarColor != clDefault) Perform(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(ColorToRGB(FBarColor)));
}
