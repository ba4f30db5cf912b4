// Forms and the base of their controls: attributes, the CSS box, placing
// the windowed control, the events raised through the document, tab
// order, submission and saved values.
#include <algorithm>

#include "frame/SysUtils.h"
#include "html/layout/Document.h"

namespace {

// The arrow keys run from left (37) through up and right to down (40).
constexpr uint16_t VkLeft = 37, VkUp = 38, VkDown = 40;

// DISABLED disables unless its text is "no" (any case) or "0".
bool DisablesControl(const String& Text) { return !(LowerCase(Text) == L"no" || Text == L"0"); }

}  // namespace

// ---- TFormControlObj -------------------------------------------------------------------

TFormControlObj::TFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                 const TProperties* Prop)
    : TFloatingObj(Parent, Position, L, Prop) {
    // Only a default: ProcessProperties replaces it when the style gives a vertical alignment.
    VertAlign = aBottom;
    if (!FDocument) return;
    // A control outside any FORM still needs one to be submitted and saved with, so a form without
    // attributes is made. It becomes the current form, and the controls that follow share it.
    if (!FDocument->FCurrentForm) FDocument->FCurrentForm = new THtmlForm(FDocument, nullptr);
    FDocument->FormControlList.Add(this);
    MyForm = FDocument->FCurrentForm;
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case DisabledSy: Disabled = DisablesControl(A.Name); break;
        case IDSy: FID = A.Name; break;
        case NameSy: FName = A.Name; break;
        case TitleSy: FTitle = A.Name; break;
        case ValueSy: FValue = A.Name; break;
        case OnBlurSy: OnBlurMessage = A.Name; break;
        case OnChangeSy: OnChangeMessage = A.Name; break;
        case OnClickSy: OnClickMessage = A.Name; break;
        case OnFocusSy: OnFocusMessage = A.Name; break;
        // The attribute's presence is enough; unlike DISABLED, its text is not looked at.
        case ReadonlySy: Readonly = true; break;
        case TabIndexSy:
            // Only values from 1 up enter the tab order list; zero and negative ones are passed
            // over.
            if (A.Value >= 1) FDocument->TabOrderList.Add(A.Value, this);
            break;
        default: break;
        }
    }
}

void TFormControlObj::AfterConstruction() {
    TFloatingObj::AfterConstruction();
    // Joining the form waits until the object is complete, because InsertControl asks it Hidden(),
    // and a virtual call made in this base constructor would not reach a derived class. Print
    // copies stay out, or their values would be submitted a second time.
    if (MyForm && !IsPrintCopy()) MyForm->InsertControl(this);
}

// A print copy belongs to the form of what it copies but is not one of
// its controls; it shares the windowed control.
TFormControlObj::TFormControlObj(TCellBasic* Parent, const TFormControlObj& Source)
    : TFloatingObj(Parent, Source),
      MyForm(Source.MyForm),
      BordT(Source.BordT),
      BordB(Source.BordB),
      FHeight(Source.FHeight),
      FWidth(Source.FWidth),
      Disabled(Source.Disabled),
      Readonly(Source.Readonly),
      BkColor(Source.BkColor),
      FName(Source.FName),
      FID(Source.FID),
      FValue(Source.FValue),
      FControl(Source.FControl) {}

TFormControlObj::~TFormControlObj() {
    // Only the control that created the window owns it. In a print copy this pointer is empty, so
    // destroying the copy leaves the shared window alone.
    FOwnedControl.reset();
    // A print copy was never entered in these lists, so there is nothing to remove for it.
    if (FDocument && !IsPrintCopy()) {
        FDocument->FormControlList.Remove(this);
        FDocument->TabOrderList.Remove(this);
    }
}

// The copy receives just the plain FControl pointer, so the source has to live for as long as the
// copy uses the window.
std::unique_ptr<THtmlNode> TFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TFormControlObj>(Parent, *this);
}

IFormControlWindow* TFormControlObj::CreateControlWindow(TFormWindowKind Kind) {
#ifdef _WIN32
    TWinControl* Panel = FDocument && FDocument->TheOwner ? FDocument->TheOwner->PaintPanel() : nullptr;
    // A real control needs a panel to sit on. Without a document, a viewer or its panel, and on
    // other platforms in any case, the control works on a record behind the same interface, so the
    // rest of the code need not care.
    FOwnedControl = Panel ? CreateFormWindow(Kind, Panel) : CreateFormWindowRecord(Kind);
#else
    FOwnedControl = CreateFormWindowRecord(Kind);
#endif
    FControl = FOwnedControl.get();
    // The window stays off screen until DrawInline1 gives it its place; otherwise it could show at
    // the left edge before the layout is done.
    FControl->SetLeft(OffScreenLeft);
    FControl->SetEnabled(!Disabled);
    if (FDocument) FControl->SetStyleElements(FDocument->StyleElements());
    return FControl;
}

// These accessors allow for a control that has no window: getters then return a fixed value and
// setters do nothing. The client size here is the window's outer size.
int32_t TFormControlObj::ClientHeight() const { return TheControl() ? TheControl()->Height() : 0; }
int32_t TFormControlObj::ClientWidth() const { return TheControl() ? TheControl()->Width() : 0; }

void TFormControlObj::SetClientHeight(int32_t Value) {
    if (TheControl()) TheControl()->SetHeight(Value);
}

void TFormControlObj::SetClientWidth(int32_t Value) {
    if (TheControl()) TheControl()->SetWidth(Value);
}

int32_t TFormControlObj::Left() const { return TheControl() ? TheControl()->Left() : OffScreenLeft; }

void TFormControlObj::SetLeft(int32_t Value) {
    if (TheControl()) TheControl()->SetLeft(Value);
}

int32_t TFormControlObj::Top() const { return TheControl() ? TheControl()->Top() : 0; }

void TFormControlObj::SetTop(int32_t Value) {
    if (TheControl()) TheControl()->SetTop(Value);
}

int32_t TFormControlObj::TabOrder() const { return TheControl() ? TheControl()->TabOrder() : -1; }

void TFormControlObj::SetTabOrder(int32_t Value) {
    if (TheControl()) TheControl()->SetTabOrder(Value);
}

bool TFormControlObj::TabStop() const { return TheControl() && TheControl()->TabStop(); }

void TFormControlObj::SetTabStop(bool Value) {
    if (TheControl()) TheControl()->SetTabStop(Value);
}

void TFormControlObj::Show() {
    if (TheControl()) TheControl()->Show();
}

void TFormControlObj::Hide() {
    if (TheControl()) TheControl()->Hide();
}

// CollectLines calls this with Index 0, 1, 2 and so on until it returns false, so one control can
// supply several lines. The base has none and stops at once.
bool TFormControlObj::GetSubmission(int32_t, String& S) {
    S.clear();
    return false;
}

void TFormControlObj::ProcessProperties(const TProperties* Prop) {
    if (!Prop) return;
    FProperties = KeepProperties(*Prop);
    FEmSize = Prop->EmSize();
    FExSize = Prop->ExSize();
    // A base width of 100 brings a percentage back as itself.
    TObjectBoxValues Own;
    const TObjectBoxValues& Boxes = KeptBoxValues(*Prop, 100, 4, Own);
    const ThtMarginArray& M = Boxes.Pixels;
    PercentWidth = Boxes.PercentWidth;
    VSpaceT = 1;
    VSpaceB = 1;
    const auto Spacing = [&](ThtPropertyIndex Margin, int32_t& Space) {
        // An unset margin leaves the space as it was, which for top and bottom is the 1 set above.
        if (M[Margin] != UnsetSentinel) Space = M[Margin];
    };
    Spacing(MarginLeft, HSpaceL);
    Spacing(MarginRight, HSpaceR);
    Spacing(MarginTop, VSpaceT);
    Spacing(MarginBottom, VSpaceB);
    if (Prop->HasBorderStyle()) {
        // Borders are added on top of the margins, so this has to follow the Spacing calls. A top
        // margin of 4 and a top border of 2 give a VSpaceT of 6.
        HSpaceL += M[BorderLeftWidth];
        HSpaceR += M[BorderRightWidth];
        BordT = M[BorderTopWidth];
        BordB = M[BorderBottomWidth];
        VSpaceT += BordT;
        VSpaceB += BordB;
    }
    if (const int32_t W = M[piWidth]; W > 0) {
        // With PercentWidth set, FWidth holds the percentage, not pixels. A width of 50% is stored
        // as 50; one of 150% is dropped, and the control goes back to the FWidth it had.
        if (!PercentWidth)
            FWidth = W;
        else if (W <= 100)
            FWidth = W;
        else
            PercentWidth = false;
    }
    // FHeight is without the borders: a height of 30 with borders of 2 above and below leaves 26.
    if (const int32_t H = M[piHeight]; H > 0) FHeight = H - BordT - BordB;
    ThtAlignmentStyle Align;
    // Align serves both queries in turn and is read only when the query has returned true.
    if (Prop->GetVertAlign(Align)) VertAlign = Align;
    if (Prop->GetFloat(Align)) FFloating = Align;
    BkColor = Prop->GetBackgroundColor();
}

void TFormControlObj::DrawLogicInline(ThtMeasuringCanvas*, TFontObj*, int32_t AvailableWidth, int32_t) {
    if (!PercentWidth) return;
    // The percentage is taken of the available width, then limited to what the side spaces leave,
    // with 10 as the least. With 600 available and 10 on each side, 50% gives 300 and 100% gives
    // 580 instead of 600.
    SetClientWidth(std::max(10, std::min(MulDiv(FWidth, AvailableWidth, 100), AvailableWidth - HSpaceL - HSpaceR)));
}

void TFormControlObj::DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t, TFontObj*) {
    DrawInline1(Canvas, X, Y);
}

void TFormControlObj::DrawInline1(TCanvas*, int32_t X1, int32_t Y1) {
    // A print copy shares the window of its source, so placing it here would move the control on
    // the screen.
    if (IsPrintCopy()) return;
    Show();
    SetLeft(X1);
    SetTop(Y1);
}

void TFormControlObj::EnterEvent(IFormControlWindow*) {
    if (IsPrintCopy() || !FDocument) return;
    Active = true;
    if (FDocument->TheOwner) FDocument->TheOwner->InvalidatePaintPanel();
    if (FDocument->ControlEnterEvent) FDocument->ControlEnterEvent(this);
    // Focus and blur are raised only when the element has a message for them.
    if (FDocument->ObjectFocus && !OnFocusMessage.empty())
        FDocument->ObjectFocus(FDocument->OwnerObject(), this, OnFocusMessage);
    // The contents are remembered after the focus handlers have run, so what those handlers put in
    // belongs to the starting state.
    if (!OnChangeMessage.empty()) RememberContents();
}

void TFormControlObj::ExitEvent(IFormControlWindow*) {
    if (!FDocument) return;
    Active = false;
    // A change is reported before the blur, so a blur handler runs when the change handler is
    // already done.
    if (!OnChangeMessage.empty()) NotifyIfChanged();
    if (FDocument->ObjectBlur && !OnBlurMessage.empty())
        FDocument->ObjectBlur(FDocument->OwnerObject(), this, OnBlurMessage);
    if (FDocument->TheOwner) FDocument->TheOwner->InvalidatePaintPanel();
}

void TFormControlObj::FormControlClick(IFormControlWindow*) {
    // Unlike focus and blur, a click is raised even when OnClickMessage is empty.
    if (FDocument && FDocument->ObjectClick) FDocument->ObjectClick(FDocument->OwnerObject(), this, OnClickMessage);
}

void TFormControlObj::DoObjectChange() {
    if (FDocument && FDocument->ObjectChange) FDocument->ObjectChange(FDocument->OwnerObject(), this, OnChangeMessage);
}

void TFormControlObj::HandleMouseMove(IFormControlWindow*, TShiftState Shift, int32_t X, int32_t Y) {
    if (FDocument && FDocument->TheOwner) FDocument->TheOwner->ControlMouseMove(this, Shift, X, Y);
}

void TFormControlObjList::ActivateTabbing() {
    // A hidden window cannot take the focus, so tabbing would skip controls that are not on
    // display. They are shown, but off screen, which makes them reachable without appearing in the
    // wrong place.
    for (TFormControlObj* Control : FItems)
        if (!Control->ShowIt && Control->TheControl()) {
            Control->Show();
            Control->SetLeft(OffScreenLeft);
        }
}

// ---- THtmlForm -----------------------------------------------------------------------

THtmlForm::THtmlForm(ThtDocument* AMasterList, const TAttributeList* L) : Document(AMasterList) {
    Document->HtmlFormList.Add(this);
    // L is nullptr for the form made for controls outside any FORM; its attributes then keep their
    // initial values.
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case ActionSy: Action = A.Name; break;
        case EncTypeSy: EncType = A.Name; break;
        case MethodSy: Method = A.Name; break;
        case TargetSy: Target = A.Name; break;
        default: break;
        }
    }
}

void THtmlForm::InsertControl(TFormControlObj* Ctrl) {
    ControlList.Add(Ctrl);
    if (!Ctrl->Hidden()) ++NonHiddenCount;
}

void THtmlForm::DoRadios(TRadioButtonFormControlObj* Radio) {
    // Radio buttons without a name form no group, so checking one leaves the others alone.
    if (Radio->Name().empty()) return;
    for (TFormControlObj* Control : ControlList) {
        auto* Other = dynamic_cast<TRadioButtonFormControlObj*>(Control);
        if (!Other || Other == Radio || !SameText(Other->Name(), Radio->Name())) continue;
        Other->SetChecked(false);
        // Tab should stop at a group only once, so the unchecked members give up their tab stop.
        Other->SetTabStop(false);
        Other->NotifyIfChanged();
    }
}

void THtmlForm::ResetControls() {
    for (TFormControlObj* Control : ControlList) Control->ResetToValue();
}

// Gathers the lines in the order in which the controls joined the form. An empty string is left
// out but does not end the control's turn; only a false result does.
std::unique_ptr<TStringList> THtmlForm::CollectLines(bool WithDisabled) const {
    auto Lines = std::make_unique<TStringList>();
    for (TFormControlObj* Control : ControlList) {
        if (Control->Disabled && !WithDisabled) continue;
        String S;
        for (int32_t Index = 0; Control->GetSubmission(Index, S); ++Index)
            if (!S.empty()) Lines->Add(S);
    }
    return Lines;
}

// Saved values include those of disabled controls, which a submission leaves out, so that
// SetFormData can restore them too.
std::unique_ptr<TStringList> THtmlForm::GetFormSubmission() const { return CollectLines(true); }

void THtmlForm::SubmitTheForm(const String& ButtonSubmission) {
    if (!Document->SubmitForm) return;
    std::unique_ptr<TStringList> Results = CollectLines(false);
    if (!ButtonSubmission.empty()) Results->Add(ButtonSubmission);
    // Ownership of the list passes to the handler with release(). That is why the missing handler
    // is dealt with first, before a list is built.
    Document->SubmitForm(Document->OwnerObject(), Action, Target, EncType, Method, Results.release());
}

void THtmlForm::SetFormData(const TStringList& SL) {
    for (TFormControlObj* Control : ControlList) {
        Control->SetDataInit();
        int32_t N = 0;
        for (int32_t I = 0; I < SL.Count(); ++I) {
            const String& Line = SL.Strings(I);
            const size_t Equals = Line.find(L'=');
            if (Equals == String::npos || !SameText(Line.substr(0, Equals), Control->Name())) continue;
            // N counts the lines that match this control. From "a=1", "b=2", "a=3" the control a
            // gets SetData(0, "1") and SetData(1, "3"). The split is at the first equals sign, so
            // the value itself may contain more of them. Names match in any case, and controls of
            // the same name each get all the lines.
            Control->SetData(N++, Line.substr(Equals + 1));
        }
    }
}

void THtmlForm::SetSizes(ThtMeasuringCanvas* Canvas) {
    for (TFormControlObj* Control : ControlList) Control->SetHeightWidth(Canvas);
}

void THtmlForm::ControlKeyPress(IFormControlWindow* Sender, Char& Key) {
    // Key 13 is Enter, which submits the form from a one-line edit; in a memo it stays an ordinary
    // key. Clearing the key afterwards keeps it from the edit.
    if (!Sender || Sender->Kind() != fwEdit || Key != 13) return;
    SubmitTheForm(String());
    Key = 0;
}

void THtmlForm::AKeyDown(IFormControlWindow* Sender, uint16_t& Key, TShiftState Shift) {
    std::vector<TRadioButtonFormControlObj*> Radios;
    for (TFormControlObj* Control : ControlList)
        if (auto* Radio = dynamic_cast<TRadioButtonFormControlObj*>(Control)) Radios.push_back(Radio);
    const auto IsSender = [Sender](const TRadioButtonFormControlObj* R) { return R->TheControl() == Sender; };
    const auto Own = std::find_if(Radios.begin(), Radios.end(), IsSender);
    // Only an arrow key pressed in one of this form's radio buttons is handled below. Anything
    // else goes to the viewer, which gets the key by reference and may change it.
    if (Key < VkLeft || Key > VkDown || !Sender || Own == Radios.end()) {
        if (Document->TheOwner) Document->TheOwner->FormControlKeyDown(Key, Shift);
        return;
    }
    const String Group = (*Own)->IDName;
    std::erase_if(Radios, [&Group](const TRadioButtonFormControlObj* R) { return !SameText(R->Name(), Group); });
    // Reversing the list lets one search serve both directions, as the target is then the next
    // entry. In a list A, B, C with the focus on B, Right leads to C; after Left the list reads C,
    // B, A and the next entry is A.
    if (Key == VkLeft || Key == VkUp) std::reverse(Radios.begin(), Radios.end());
    // The search does not wrap around: the last member keeps the state.
    const auto Member = std::find_if(Radios.begin(), Radios.end(), IsSender);
    if (Member != Radios.end() && Member + 1 != Radios.end()) {
        TRadioButtonFormControlObj* Target = *(Member + 1);
        Target->TheControl()->SetFocus();
        Target->SetChecked(true);
    }
    // The arrow is used up even if no other button was reached, so it does not go on to the
    // control.
    Key = 0;
}

// ---- The document's forms ------------------------------------------------------------

void ThtDocument::GetFormControlData(TFormData& FormData) const {
    // One entry per form, in list order; SetFormControlData relies on that order to pair them up
    // again.
    for (int32_t I = 0; I < HtmlFormList.Count(); ++I) FormData.Add(HtmlFormList[I]->GetFormSubmission());
}

void ThtDocument::SetFormControlData(const TFormData& FormData) {
    try {
        // Forms and data are matched by position alone. If the counts differ, the surplus on
        // either side is ignored.
        for (int32_t I = 0; I < std::min(FormData.Count(), HtmlFormList.Count()); ++I)
            HtmlFormList[I]->SetFormData(*FormData[I]);
    } catch (const std::exception&) {
        // A form that cannot take its values ends the restoring.
    }
}

// The sender passed to the document's events; nullptr when there is no viewer or it is not a
// TObject.
TObject* ThtDocument::OwnerObject() const { return dynamic_cast<TObject*>(TheOwner); }
