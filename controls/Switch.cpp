/*
 * Draws and runs an on/off switch: a pill with a round thumb and an optional caption. Painting and
 * mouse handling both work from one rectangle, which follows from the layout and the measured
 * caption. FChecked holds the value and State picks the colours, so code that changes the first
 * also sets the second. Pos replaces the thumb's resting place only during a drag or an animation.
 * Mouse, keyboard and assignment all report through DoSwitchClick, which the action link mutes
 * while it passes on the action's own change.
 */
#include "Switch.h"

#include <algorithm>
#include <cmath>

#include "ExGdiPlus.h"
#include "Utils.h"

// ---- TSwitchStyle -----------------------------------------------------------------

void TSwitchStyle::SetBase(TColor& Field, TColor Value) {
    // An unchanged colour ends here, so it causes no repaint of the switch that listens to
    // OnChange.
    if (Field == Value) return;
    Field = Value;
    Changed();
}

void TSwitchStyle::SetMainColor(TColor Value) { SetBase(FMainColor, Value); }
void TSwitchStyle::SetFrameColor(TColor Value) { SetBase(FFrameColor, Value); }
void TSwitchStyle::SetThumbColor(TColor Value) { SetBase(FThumbColor, Value); }

void TSwitchStyle::Changed() {
    if (OnChange) OnChange(this);
}

void TSwitchStyle::AssignTo(TPersistent* Dest) {
    auto* Target = dynamic_cast<TSwitchStyle*>(Dest);
    if (!Target) return TPersistent::AssignTo(Dest);
    // The fields are written directly so that Changed runs once for all three colours. The target
    // keeps its own control and OnChange.
    Target->FMainColor = FMainColor;
    Target->FFrameColor = FFrameColor;
    Target->FThumbColor = FThumbColor;
    Target->Changed();
}

// Index is 3 * row + part, where part 0 is the fill, 1 the frame and 2 the thumb. Fill of "on,
// hot" is 3 * 4 + 0 = 12, which gives Main with alpha 0xCC.
TAlphaColor TSwitchStyle::GetColor(int Index) {
    enum TBase { None, Frame, Main, Thumb };
    static constexpr struct {
        TBase Base;
        Byte Alpha;
    } Colors[] = {
        {None, 0},     {Frame, 0xCC}, {Frame, 0xCC},  // off
        {None, 0},     {Frame, 0xFF}, {Frame, 0xFF},  // off, hot
        {None, 0},     {Frame, 0x33}, {Frame, 0x33},  // off, disabled
        {Main, 0xFF},  {None, 0},     {Thumb, 0xFF},  // on
        {Main, 0xCC},  {None, 0},     {Thumb, 0xFF},  // on, hot
        {Frame, 0x99}, {None, 0},     {Thumb, 0xFF},  // on, disabled
        {Frame, 0x99}, {None, 0},     {Thumb, 0xFF},  // dragged
    };
    // The result 0 means "draw nothing". It cannot be mistaken for a real colour, because each
    // entry with a base has a nonzero alpha.
    if (Index < 0 || Index >= static_cast<int>(std::size(Colors)) || Colors[Index].Base == None) return 0;
    // Every base in 0x00RRGGBB order, whichever colour it comes from.
    TAlphaColor Base;
    uint32_t Colorization;
    switch (Colors[Index].Base) {
    case Frame:
        // A frame colour set by the user wins. With clDefault an unstyled control lends its font
        // colour, so that the frame matches the caption.
        if (FFrameColor != clDefault)
            Base = ColorToArgb(StyledClientColor(FFrameColor, FControl), 0);
        else if (FControl && !IsStyledClientControl(FControl))
            Base = ColorToArgb(FControl->Font()->Color(), 0);
        else
            Base = ColorToArgb(StyledClientColor(clBtnText, FControl), 0);
        break;
    case Main:
        if (FMainColor != clDefault)
            Base = ColorToArgb(StyledClientColor(FMainColor, FControl), 0);
        else if (!IsStyledClientControl(FControl) && TryGetColorizationColor(Colorization))
            Base = Colorization;
        else
            Base = ColorToArgb(StyledClientColor(clHighlight, FControl), 0);
        break;
    default:
        Base = ColorToArgb(StyledClientColor(FThumbColor == clDefault ? clWindow : FThumbColor, FControl), 0);
    }
    // The base's own top byte is dropped and the table's alpha takes its place: 0x0078D4 with 0xCC
    // becomes 0xCC0078D4. The cast comes before the shift because a Byte would be promoted to int
    // and shifted into its sign bit.
    return static_cast<TAlphaColor>(Colors[Index].Alpha) << 24 | (Base & 0xFFFFFF);
}

// ---- TNvCustomSwitchActionLinkClass ------------------------------------------------

TNvCustomSwitchActionLinkClass::TNvCustomSwitchActionLinkClass(TNvCustomSwitch* AClient)
    : TWinControlActionLink(AClient) {}

// The unchecked cast relies on the client being a TNvCustomSwitch, the only type the constructor
// takes.
TNvCustomSwitch* TNvCustomSwitchActionLinkClass::Switch() const { return static_cast<TNvCustomSwitch*>(FClient); }

bool TNvCustomSwitchActionLinkClass::IsCheckedLinked() {
    // The link holds only while both sides agree; a switch that was set differently from its
    // action no longer follows it.
    return TWinControlActionLink::IsCheckedLinked() && Switch()->Checked() == CustomAction()->Checked();
}

void TNvCustomSwitchActionLinkClass::SetChecked(bool Value) {
    TWinControlActionLink::SetChecked(Value);
    if (!IsCheckedLinked()) return;
    // Without this, SetChecked would reach DoSwitchClick and execute the very action whose change
    // is being passed on. TFinally lifts the block even when SetChecked throws.
    Switch()->ClicksDisabled = true;
    TFinally Done([this] { Switch()->ClicksDisabled = false; });
    Switch()->SetChecked(Value);
}

// ---- TNvCustomSwitch ---------------------------------------------------------------

TNvCustomSwitch::TNvCustomSwitch(TComponent* AOwner) : TNvCustomControl(AOwner) {
    // Without csDoubleClicks the second of two quick clicks arrives as an ordinary press and
    // toggles again. With csCaptureMouse a drag keeps getting moves and the release outside the
    // control.
    SetControlStyle((ControlStyle() - csDoubleClicks) | csCaptureMouse);
    SetTabStop(true);
    SetBounds(Left(), Top(), 44, 20);
    Style = CreateStyle();
    Style->OnChange = [this](TObject*) { Invalidate(); };
    // The style needs the control to resolve its default colours, such as the font colour for the
    // frame.
    Style->SetControl(this);
    SetIsFullSizeBuffer(true);
}

TNvCustomSwitch::~TNvCustomSwitch() = default;

namespace {

// Stores Value in Field; true when that changed it.
template <class T>
bool Store(T& Field, const T& Value) {
    if (Field == Value) return false;
    Field = Value;
    return true;
}

}  // namespace

TNvCustomSwitch::TSwitchState TNvCustomSwitch::RestingState(bool Hot) const {
    if (FChecked) return Hot ? ssOnHot : ssOnNormal;
    return Hot ? ssOffHot : ssOffNormal;
}

void TNvCustomSwitch::SetChecked(bool Value) {
    // Setting the present value again neither repaints nor reports a click.
    if (!Store(FChecked, Value)) return;
    State = RestingState(false);
    Invalidate();
    if (!ClicksDisabled) DoSwitchClick();
}

void TNvCustomSwitch::SetThumbBorder(int Value) {
    // The value is clamped before it is compared, so 0 is stored as 1, and 150 on top of a stored
    // 100 changes nothing.
    if (Store(FThumbBorder, std::clamp(Value, 1, 100))) Invalidate();
}

void TNvCustomSwitch::SetText(String& Field, const String& Value) {
    if (!Store(Field, Value)) return;
    // While the form loads, measuring waits for Loaded, which does it once when all properties are
    // in place.
    if (!ComponentState().Contains(csLoading)) {
        UpdateTextSize();
        AdjustSwitchSize();
    }
    Invalidate();
}

void TNvCustomSwitch::SetTextOn(const String& Value) { SetText(FTextOn, Value); }
void TNvCustomSwitch::SetTextOff(const String& Value) { SetText(FTextOff, Value); }

void TNvCustomSwitch::AdjustAndRepaint() {
    AdjustSwitchSize();
    Invalidate();
}

void TNvCustomSwitch::SetShowCaption(bool Value) {
    if (Store(FShowCaption, Value)) AdjustAndRepaint();
}

void TNvCustomSwitch::SetSwitchLayout(TSwitchLayout Value) {
    if (Store(FSwitchLayout, Value)) AdjustAndRepaint();
}

void TNvCustomSwitch::SetAlignment(TSwitchAlignment Value) {
    if (Store(FAlignment, Value)) AdjustAndRepaint();
}

void TNvCustomSwitch::SetAutoSize(bool Value) {
    if (Store(FAutoSize, Value)) AdjustSwitchSize();
}

void TNvCustomSwitch::SetSwitchWidth(int Value) {
    if (!Store(FSwitchWidth, Value)) return;
    // Only the Fixed layout reads this width; the other layouts compute their own, so the bounds
    // can stay.
    if (FSwitchLayout == TSwitchLayout::Fixed) AdjustSwitchSize();
    Invalidate();
}

void TNvCustomSwitch::SetSwitchHeight(int Value) {
    if (!Store(FSwitchHeight, Value)) return;
    if (FAutoSize && FSwitchLayout == TSwitchLayout::Fixed) AdjustSwitchSize();
    Invalidate();
}

void TNvCustomSwitch::Loaded() {
    TNvCustomControl::Loaded();
    UpdateTextSize();
    AdjustSwitchSize();
}

void TNvCustomSwitch::CreateWnd() {
    TNvCustomControl::CreateWnd();
    // Focus cues stay hidden until the keyboard is used.
    Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
    AdjustSwitchSize();
}

// ---- Geometry ------------------------------------------------------------------------

void TNvCustomSwitch::UpdateTextSize() {
    auto Measure = [this] {
        TCanvas* C = Canvas();
        C->SetFont(Font());
        // The wider of the two texts counts, so toggling never changes the size. The extra 3
        // pixels are the gap between caption and pill.
        TextSize.cx = std::max(C->TextWidth(FTextOn), C->TextWidth(FTextOff)) + 3;
        // A fixed sample with tall and hanging letters keeps the height the same for any caption,
        // even an empty one.
        TextSize.cy = C->TextHeight(L"Lb|y");
    };
    if (HandleAllocated()) return Measure();
    // Before the window exists the screen's device context serves for measuring, so no handle has
    // to be created just for that.
    HDC DC = GetDC(nullptr);
    PaintOn(Canvas(), DC, Measure);
    ReleaseDC(nullptr, DC);
}

TRect TNvCustomSwitch::GetSwitchRect() {
    const int CW = ClientWidth(), CH = ClientHeight();
    int W, H;
    switch (FSwitchLayout) {
    case TSwitchLayout::Fixed:
        W = FSwitchWidth;
        H = FSwitchHeight;
        break;
    case TSwitchLayout::AutoSize:
        // The pill is 6 pixels higher than the text and 2.2 times as wide as high, rounded: a text
        // height of 15 gives 21 by 46.
        H = TextSize.cy + 6;
        W = static_cast<int>(std::trunc(H * 2.2 + 0.5));
        break;
    default:
        // The pill takes the full height and whatever width the caption leaves.
        W = FShowCaption ? CW - TextSize.cx - 3 : CW;
        return Bounds(FAlignment == TSwitchAlignment::Right ? 0 : CW - W, 0, W, CH);
    }
    // The alignment names the side of the caption, so Right puts the pill at the left edge.
    // Otherwise the pill ends at the right edge.
    return Bounds(FAlignment == TSwitchAlignment::Right ? 0 : CW - W, CH / 2 - H / 2, W, H);
}

TSize TNvCustomSwitch::ThumbSize() {
    const int H = RectHeight(GetSwitchRect());
    return {H, H};
}

int TNvCustomSwitch::ThumbPosFor(bool AChecked) {
    const TRect R = GetSwitchRect();
    // The position is the left edge of the thumb's square. A pill from 0 to 44 with height 20
    // gives 0 for off and 24 for on.
    return AChecked ? R.right - RectHeight(R) : R.left;
}

int TNvCustomSwitch::ThumbPos() { return IsTracking || IsAnimating ? Pos : ThumbPosFor(FChecked); }

void TNvCustomSwitch::AdjustSwitchSize() {
    // In the Client layout the pill follows the control's size, so sizing the control after the
    // pill would be circular.
    if (ComponentState().Contains(csLoading) || !FAutoSize || FSwitchLayout == TSwitchLayout::Client) return;
    UpdateTextSize();
    const TRect R = GetSwitchRect();
    const int H = std::max<int>(RectHeight(R), TextSize.cy);
    // The gap is already part of TextSize.cx. With a pill 40 wide and a widest text of 25, cx is
    // 28 and the control becomes 68 wide.
    SetBounds(Left(), Top(), RectWidth(R) + (FShowCaption ? TextSize.cx : 0), H + 2 * static_cast<int>(FVerticalSpace));
}

void TNvCustomSwitch::ChangeScale(int M, int D, bool isDpiChange) {
    TNvCustomControl::ChangeScale(M, D, isDpiChange);
    // The borders keep their pixel widths.
    FSwitchWidth = MulDiv(FSwitchWidth, M, D);
    FSwitchHeight = MulDiv(FSwitchHeight, M, D);
}

// ---- Colours and painting -----------------------------------------------------------

namespace {

// The row of the colour table for a state: the state when enabled, else
// only whether the switch is on.
int StateRow(bool Enabled, bool Checked, TNvCustomSwitch::TSwitchState State) {
    // Disabled overrides hot and dragged looks, so State is ignored here.
    if (!Enabled) return Checked ? 5 : 2;
    switch (State) {
    case TNvCustomSwitch::ssOffNormal:
        return 0;
    case TNvCustomSwitch::ssOffHot:
        return 1;
    case TNvCustomSwitch::ssOnNormal:
        return 3;
    case TNvCustomSwitch::ssOnHot:
        return 4;
    // This is ssDrag, whose look is the same whether the switch was on or off when pressed.
    default:
        return 6;
    }
}

// The pill: half circles in the squares at both ends, joined.
void AddPill(TGPGraphicsPath& Path, TGPRectF LeftEnd, TGPRectF RightEnd) {
    // Angles run clockwise from the right: the first arc goes from the bottom over the left to the
    // top, the second from the top over the right to the bottom. The path joins them with the
    // upper edge, and CloseFigure adds the lower one.
    Path.AddArc(LeftEnd, 90, 180);
    Path.AddArc(RightEnd, -90, 180);
    Path.CloseFigure();
}

}  // namespace

TAlphaColor TNvCustomSwitch::StateFillColor(TSwitchState AState) {
    return Style->GetColor(3 * StateRow(Enabled(), FChecked, AState));
}

TAlphaColor TNvCustomSwitch::StateFrameColor(TSwitchState AState) {
    return Style->GetColor(3 * StateRow(Enabled(), FChecked, AState) + 1);
}

TAlphaColor TNvCustomSwitch::StateThumbColor(TSwitchState AState) {
    return Style->GetColor(3 * StateRow(Enabled(), FChecked, AState) + 2);
}

void TNvCustomSwitch::Paint() {
    TCanvas* C = Canvas();
    const TRect R = GetSwitchRect();
    const int H = RectHeight(R);
    {
        // The block ends the GDI+ object before the caption and focus rectangle are drawn with GDI
        // on the same device context.
        TGPGraphics Graphics(C->Handle());
        Graphics.SetSmoothingMode(GPSmoothingModeHighQuality);
        Graphics.SetPixelOffsetMode(GPPixelOffsetModeHalf);
        TGPSolidBrush Brush(0);
        TGPPen Pen(0, static_cast<float>(FSwitchBorder));
        const TGPRectF LeftEnd = {float(R.left), float(R.top), float(H), float(H)};
        const TGPRectF RightEnd = {float(R.right - H), float(R.top), float(H), float(H)};
        TGPGraphicsPath Outer;
        AddPill(Outer, LeftEnd, RightEnd);
        TGPRectF InnerLeft = LeftEnd, InnerRight = RightEnd;
        // A pen draws half its width to either side of the path, so the path moves in by half the
        // border and the stroke stays inside the outer pill.
        InflateRectF(InnerLeft, -FSwitchBorder / 2.0f, -FSwitchBorder / 2.0f);
        InflateRectF(InnerRight, -FSwitchBorder / 2.0f, -FSwitchBorder / 2.0f);
        TGPGraphicsPath Inner;
        AddPill(Inner, InnerLeft, InnerRight);

        if (const TAlphaColor Fill = StateFillColor(State)) {
            Brush.SetColor(Fill);
            Graphics.FillPath(Brush, Outer);
        }
        if (const TAlphaColor Frame = StateFrameColor(State)) {
            Pen.SetColor(Frame);
            Graphics.DrawPath(Pen, Inner);
        }
        // With height 20, switch border 2 and thumb border 3 the inset is 5, which leaves a circle
        // 10 across.
        const int Inset = FSwitchBorder + FThumbBorder;
        Brush.SetColor(StateThumbColor(State));
        Graphics.FillEllipse(Brush, ThumbPos() + Inset, R.top + Inset, H - 2 * Inset, H - 2 * Inset);
    }
    if (FShowCaption) {
        C->Brush()->SetStyle(bsClear);
        // Setting the font anew each time also resets the colour, so a disabled grey does not
        // outlast the disabled state.
        C->SetFont(Font());
        if (IsStyledFontControl(this))
            C->Font()->SetColor(StyledFontColor(Enabled() ? clBtnText : clGrayText, this));
        else if (!Enabled())
            C->Font()->SetColor(clGrayText);
        TRect TextRect = FAlignment == TSwitchAlignment::Right ? Rect(R.right + 3, 0, ClientWidth(), ClientHeight())
                                                               : Rect(R.left - TextSize.cx, 0, R.left, ClientHeight());
        C->TextRect(TextRect, FChecked ? FTextOn : FTextOff, {tfSingleLine, tfVerticalCenter});
        C->Brush()->SetStyle(bsSolid);
    }
    if (FocusRectWanted(this)) {
        C->Brush()->SetColor(clSystemColor);
        C->DrawFocusRect(ClientRect());
    }
    TNvCustomControl::Paint();
}

// ---- Clicks, mouse and keys ------------------------------------------------------------

void TNvCustomSwitch::DoSwitchClick() {
    // An assigned action takes the place of OnClick, which is not called from here in that case.
    if (Action())
        ActionLink()->Execute(this);
    else if (OnClick)
        OnClick(this);
}

void TNvCustomSwitch::ActionChange(TObject* Sender, bool CheckDefaults) {
    TNvCustomControl::ActionChange(Sender, CheckDefaults);
    auto* CustomAction = dynamic_cast<TCustomAction*>(Sender);
    // With CheckDefaults the action's value is taken only while the switch is still off, so a
    // switch already turned on keeps its value.
    if (CustomAction && (!CheckDefaults || !FChecked)) SetChecked(CustomAction->Checked());
}

void TNvCustomSwitch::AnimateThumb(int From, bool ToChecked) {
    Animation.reset();
    // From here on ThumbPos returns Pos instead of the end that FChecked stands for, so the thumb
    // can glide although the value has already changed.
    IsAnimating = true;
    Animation = std::make_unique<TIntegerAnimation>();
    Animation->SetMode(TAnimationMode::Cubic);
    Animation->SetReverseMode(true);
    Animation->SetStartValue(From);
    Animation->SetEndValue(ThumbPosFor(ToChecked));
    Animation->SetDuration(200);
    Animation->OnProcess = [this](TObject* Sender) {
        Pos = static_cast<TIntegerAnimation*>(Sender)->Value();
        Invalidate();
    };
    Animation->OnFinish = [this](TObject*) {
        Animation.reset();  // frees the animation from inside its own finish
        IsAnimating = false;
        Invalidate();
    };
    Animation->Start();
}

void TNvCustomSwitch::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TNvCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    SetFocus();
    Pos = ThumbPosFor(FChecked);
    // Remembering where the thumb was gripped keeps it from jumping to the mouse: a press at 30
    // with the thumb at 24 gives 6, and a move to 16 then puts the thumb at 10.
    DeltaPos = X - Pos;
    IsTracking = true;
    StartPos = {X, Y};
    State = ssDrag;
    CanAutoCheck = true;
    if (Animation) Animation->Stop();
    Invalidate();
}

void TNvCustomSwitch::MouseMove(TShiftState Shift, int X, int Y) {
    TNvCustomControl::MouseMove(Shift, X, Y);
    if (!IsTracking) return;
    // Up to 3 pixels of movement still count as a click. Once exceeded, the press stays a drag
    // even if the mouse returns to its start.
    if (std::abs(StartPos.x - X) > 3 || std::abs(StartPos.y - Y) > 3) CanAutoCheck = false;
    const TRect R = GetSwitchRect();
    // The thumb cannot leave the pill, however far the captured mouse goes.
    Pos = std::clamp<int>(X - DeltaPos, R.left, R.right - ThumbSize().cx);
    Invalidate();
}

void TNvCustomSwitch::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TNvCustomControl::MouseUp(Button, Shift, X, Y);
    // Only the release of a press on the switch decides: a release dragged in
    // from elsewhere changes nothing.
    if (Button != mbLeft || !IsTracking) return;
    IsTracking = false;
    const bool WasChecked = FChecked;
    if (CanAutoCheck) {
        // The field is set directly because SetChecked would show the unheated state and report
        // the click before the animation starts.
        FChecked = !FChecked;
    } else {
        const TRect R = GetSwitchRect();
        // The thumb's centre decides. In a pill 44 by 20 starting at 0, Pos 13 gives 23 > 22 and
        // means on, while 12 is exactly the middle and means off.
        FChecked = Pos + ThumbSize().cx / 2 > R.left + RectWidth(R) / 2;
    }
    State = RestingState(true);
    if (FAnimated) AnimateThumb(Pos, FChecked);
    Invalidate();
    // A drag that ends on its starting side reports nothing, though the thumb still glides back to
    // its end.
    if (FChecked != WasChecked) DoSwitchClick();
}

void TNvCustomSwitch::KeyUp(WORD& Key, TShiftState Shift) {
    TNvCustomControl::KeyUp(Key, Shift);
    // Toggling on release rather than on press means that a held key, which repeats its press,
    // toggles only once.
    if (Key != VK_SPACE && Key != VK_RETURN) return;
    // The start must be read before FChecked flips, or the animation would begin at its own
    // target.
    const int From = ThumbPosFor(FChecked);
    FChecked = !FChecked;
    State = RestingState(false);
    if (FAnimated) AnimateThumb(From, FChecked);
    Invalidate();
    DoSwitchClick();
}

void TNvCustomSwitch::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_FONTCHANGED:
        // The inherited handling goes first, and the caption is then measured again because its
        // size sets the pill or the control's bounds.
        TNvCustomControl::Dispatch(Message);
        UpdateTextSize();
        AdjustSwitchSize();
        return;
    // These messages change only colours or the focus rectangle, so a repaint is enough.
    case CM_ENABLEDCHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TNvCustomControl::Dispatch(Message);
        Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TNvCustomControl::Dispatch(Message);
        State = RestingState(Message.Msg == CM_MOUSEENTER);
        Invalidate();
        return;
    }
    TNvCustomControl::Dispatch(Message);
}
