// Radio buttons, grouped by name within their form, and image inputs,
// whose picture submits the form with the place clicked. The screen and
// printer drawing of radio buttons is on Windows (ImageAndRadioInputsWin.cpp).
#include "frame/SysUtils.h"
#include "html/layout/Document.h"

namespace {

// A radio button's panel up to this many pixels per inch is 13 x 14, else
// 16 x 16.
constexpr int32_t SmallRadioWidth = 13, SmallRadioHeight = 14, LargeRadioSize = 16;

// Presence alone counts: the attribute Find hands back through A is dropped, and a null list gives
// false.
bool HasAttribute(const TAttributeList* L, TAttrSymb Which) {
    TAttribute* A;
    return L && L->Find(Which, A);
}

}  // namespace

// ---- TRadioButtonFormControlObj --------------------------------------------------------

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                                       const TProperties* Prop)
    : TFormControlObj(Parent, Position, L, Prop) {
    IFormControlWindow* Button = CreateControlWindow(fwRadioButton);
    VertAlign = aBaseline;
    IsChecked = HasAttribute(L, CheckedSy);
    const bool Small = !FDocument || FDocument->PixelsPerInch() <= SmallRadioPpi;
    Button->SetWidth(Small ? SmallRadioWidth : LargeRadioSize);
    Button->SetHeight(Small ? SmallRadioHeight : LargeRadioSize);
    IDName = FName;
    TFormWindowEvents Events{.OnEnter = [this](IFormControlWindow* S) { EnterEvent(S); },
                             .OnExit = [this](IFormControlWindow* S) { ExitEvent(S); },
                             .OnClick = nullptr,
                             .OnMouseMove = [this](IFormControlWindow* S, TShiftState Shift, int32_t X,
                                                   int32_t Y) { HandleMouseMove(S, Shift, X, Y); },
                             .OnKeyPress = nullptr,
                             .OnKeyDown = [this](IFormControlWindow* S, uint16_t& Key,
                                                 TShiftState Shift) { MyForm->AKeyDown(S, Key, Shift); }};
    Button->SetEvents(Events);
    // First stays true while no other radio button of the same name is found in the form. An
    // unchecked newcomer needs only that answer and stops at the first match; a checked one walks
    // the whole list to uncheck the others.
    bool First = true;
    for (TFormControlObj* Control : MyForm->ControlList) {
        auto* Member = dynamic_cast<TRadioButtonFormControlObj*>(Control);
        if (!Member || Member == this || !SameText(Member->Name(), FName)) continue;
        if (!IsChecked) {
            First = false;
            break;
        }
        // The last checked button of a group in document order wins.
        Member->IsChecked = false;
        // Both the default and the window are cleared, so a later ResetToValue does not bring the
        // old choice back. The tab stop goes too, in favour of the checked newcomer.
        Member->SetChecked(false);
        Member->SetTabStop(false);
    }
    // An unchecked button is a tab stop only as the first of its group. For buttons A, B and C
    // with B checked, A gets the stop, loses it when B arrives, and C gets none.
    if (!IsChecked) SetTabStop(First);
    Button->SetChecked(IsChecked);
    // Only now: making a checked button raises no click.
    Events.OnClick = [this](IFormControlWindow* S) { RadioClick(S); };
    Button->SetEvents(Events);
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TCellBasic* Parent, const TRadioButtonFormControlObj& Source)
    : TFormControlObj(Parent, Source), IDName(Source.IDName), WasChecked(Source.WasChecked), IsChecked(Source.IsChecked) {}

std::unique_ptr<THtmlNode> TRadioButtonFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TRadioButtonFormControlObj>(Parent, *this);
}

// Changes the window only. IsChecked keeps the state a reset returns to, and without a window the
// call does nothing.
void TRadioButtonFormControlObj::SetChecked(bool Value) {
    if (TheControl()) TheControl()->SetChecked(Value);
}

void TRadioButtonFormControlObj::SetColor(TColor Value) {
    if (TheControl()) TheControl()->SetColor(Value);
}

void TRadioButtonFormControlObj::RadioClick(IFormControlWindow* Sender) {
    MyForm->DoRadios(this);
    FormControlClick(Sender);
}

// A checked button yields one item, at index 0: FName size and FValue L give size=L. Index 1, or
// an unchecked button, returns false and leaves S as it was.
bool TRadioButtonFormControlObj::GetSubmission(int32_t Index, String& S) {
    if (Index != 0 || !Checked()) return false;
    S = FName + L"=" + FValue;
    return true;
}

void TRadioButtonFormControlObj::ResetToValue() { SetChecked(IsChecked); }

// The index is ignored and a value that does not match leaves the button alone, so this can check
// a button but does not uncheck one.
void TRadioButtonFormControlObj::SetData(int32_t, const String& V) {
    if (SameText(V, FValue)) SetChecked(true);
}

void TRadioButtonFormControlObj::RememberContents() { WasChecked = Checked(); }

void TRadioButtonFormControlObj::NotifyIfChanged() {
    // Compares with the state RememberContents stored. WasChecked is not renewed here, so the
    // caller has to remember again before the next round.
    if (Checked() != WasChecked) DoObjectChange();
}

// ---- TImageFormControlObj --------------------------------------------------------------

TImageFormControlObj::TImageFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                           const TProperties* Prop)
    : TFormControlObj(Parent, Position, L, Prop) {
    IFormControlWindow* Button = CreateControlWindow(fwButton);
    Button->SetWidth(1);
    Button->SetHeight(1);
    Button->SetEvents({.OnEnter = [this](IFormControlWindow* S) { EnterEvent(S); },
                       .OnExit = [this](IFormControlWindow* S) { ExitEvent(S); },
                       .OnClick = [this](IFormControlWindow* S) { ImageClick(S); },
                       .OnMouseMove = nullptr,
                       .OnKeyPress = nullptr,
                       .OnKeyDown = nullptr});
}

TImageFormControlObj::TImageFormControlObj(TCellBasic* Parent, const TImageFormControlObj& Source)
    : TFormControlObj(Parent, Source), MyImage(Source.MyImage) {}

std::unique_ptr<THtmlNode> TImageFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TImageFormControlObj>(Parent, *this);
}

void TImageFormControlObj::ProcessProperties(const TProperties* Prop) {
    if (MyImage) MyImage->ProcessProperties(Prop);
}

void TImageFormControlObj::ImageClick(IFormControlWindow* Sender) {
    if (TheControl()->CanFocus()) TheControl()->SetFocus();
    FormControlClick(Sender);
    // SubmitTheForm must find the place already in XPos and YPos: GetSubmission reads it there,
    // and a negative XPos would leave the image out.
    XPos = XTmp;
    YPos = YTmp;
    if (!Disabled) MyForm->SubmitTheForm(String());
}

// Two items follow a click: FName go at 12, 7 gives go.x=12 for index 0 and go.y=7 for index 1, or
// x=12 and y=7 without a name. Index 0 must be asked for first, because index 1 resets XPos.
bool TImageFormControlObj::GetSubmission(int32_t Index, String& S) {
    if (Index > 1 || XPos < 0) return false;
    S = FName.empty() ? String() : FName + L".";
    if (Index == 0) {
        S += L"x=" + IntToStr(XPos);
    } else {
        S += L"y=" + IntToStr(YPos);
        XPos = -1;  // a click is submitted once
    }
    return true;
}
