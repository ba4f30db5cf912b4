// Edits, buttons, text areas, check boxes and hidden fields: their windowed
// controls, lines, reset, saved values and sizes.
#include "html/layout/FormKinds.h"

#include <algorithm>

#include "frame/SysUtils.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"
#include "html/layout/MeasuringCanvas.h"

namespace {

// Used for the window and for the layout alike, so the two agree.
constexpr int32_t CheckBoxSize = 13;

// The numeric value of attribute Sy of L when it is 1 or more, else Default.
int32_t PositiveAttribute(const TAttributeList* L, TAttrSymb Sy, int32_t Default) {
    TAttribute* A;
    // A is set only when Find succeeds, so the order of the tests matters. A value of 0 or less
    // counts as absent.
    return L && L->Find(Sy, A) && A->Value >= 1 ? A->Value : Default;
}

// A size from a count of units and a margin, held within the page's limits.
int32_t PageSize(int64_t Unit, int64_t Count, int64_t Margin) {
    // Multiplies in 64 bits, because a page may ask for a huge count: 8 by 2,000,000,000 no longer
    // fits in 32. An ordinary 7 by 15 plus 23 gives 128.
    return ClampPageLength(Saturated(Unit * Count + Margin));
}

// The focus, click and mouse handlers every kind gives its control.
TFormWindowEvents BaseEvents(TFormControlObj& Obj) {
    // The handlers hold Obj by reference, so it must outlive every call from its control. A kind
    // may add or replace handlers before it passes the set to SetEvents.
    TFormWindowEvents Events;
    Events.OnEnter = [&Obj](IFormControlWindow* Sender) { Obj.EnterEvent(Sender); };
    Events.OnExit = [&Obj](IFormControlWindow* Sender) { Obj.ExitEvent(Sender); };
    Events.OnClick = [&Obj](IFormControlWindow* Sender) { Obj.FormControlClick(Sender); };
    Events.OnMouseMove = [&Obj](IFormControlWindow* Sender, TShiftState Shift, int32_t X, int32_t Y) {
        Obj.HandleMouseMove(Sender, Shift, X, Y);
    };
    return Events;
}

// The font of the element's text; nullptr without properties.
ThtFont* FontOf(const TFormControlObj& Obj) { return Obj.Properties() ? Obj.Properties()->Font() : nullptr; }

TSize Measure(ThtMeasuringCanvas* Canvas, ThtFont* Font, const String& S) {
    // Without a font the text is measured in whatever font the canvas has selected.
    if (Font) Canvas->SelectFont(*Font);
    return Canvas->TextExtent(S.data(), static_cast<int32_t>(S.size()));
}

// SIZE: a positive number; else the number before the first "," or " "
// (20 when that is no number); a count below 1 keeps the default 15.
int32_t EditSizeOf(const TAttributeList* L) {
    constexpr int32_t Default = 15;
    TAttribute* A;
    if (!L || !L->Find(SizeSy, A)) return Default;
    if (A->Value >= 1) return A->Value;
    // Reached only when Value is below 1. Then "30,5" gives 30, "abc,5" gives 20, and ",5" or "0
    // 5" gives 15.
    const size_t Cut = A->Name.find_first_of(L", ");
    if (Cut == String::npos || Cut == 0) return Default;
    const int32_t Size = StrToIntDef(A->Name.substr(0, Cut), 20);
    return Size >= 1 ? Size : Default;
}

}  // namespace

// ---- TTypedFormControlObj, TEditBaseFormControlObj --------------------------------------

TTypedFormControlObj::TTypedFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                           const TProperties* Prop)
    : TFormControlObj(Parent, Position, L, Prop) {
    // Put in lower case because the kinds compare it with lower-case names; it stays empty without
    // a TYPE.
    if (TAttribute* A; L && L->Find(TypeSy, A)) FInputType = LowerCase(A->Name);
}

TEditBaseFormControlObj::TEditBaseFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                                 const TProperties* Prop)
    : TTypedFormControlObj(Parent, Position, L, Prop) {
    // 0 stands for no limit, and the constructors of the kinds then set none.
    FMaxLength = PositiveAttribute(L, MaxLengthSy, 0);
    if (TAttribute* A; L && L->Find(PlaceholderSy, A)) FPlaceholder = A->Name;
    // Only "false" turns checking off; any other value, even an empty one, turns it on.
    if (TAttribute* A; L && L->Find(SpellCheckSy, A)) FSpellCheck = LowerCase(A->Name) != L"false";
}

void TEditBaseFormControlObj::NotifyIfTextChanged() {
    // Compares the texts themselves, so typing something and taking it back reports no change.
    if (TheControl()->Text() != EnterContents) DoObjectChange();
}

// ---- TEditFormControlObj ---------------------------------------------------------------

TEditFormControlObj::TEditFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                         const TProperties* Prop)
    : TEditBaseFormControlObj(Parent, Position, L, Prop) {
    if (Prop) CodePage = Prop->CodePage();
    EditSize = EditSizeOf(L);
    IFormControlWindow* Edit = CreateControlWindow(fwEdit);
    // A width for the time being; SetHeightWidth sets the one used in layout.
    Edit->SetWidth(120);
    // An element with a border style of its own gives up the control's border.
    if (Prop && Prop->HasBorderStyle()) Edit->SetBorder(false);
    if (ThtFont* Font = Prop ? Prop->Font() : nullptr) {
        Edit->SetFont(*Font);
        tmAveCharWidth = Font->tmAveCharWidth;
    }
    // Read after font and border are set, as both can change it. SetHeightWidth takes it as the
    // least height.
    FHeight = Edit->Height();
    Edit->SetText(FValue);
    if (FInputType == L"password") Edit->SetPasswordChar(L'*');
    TFormWindowEvents Events = BaseEvents(*this);
    // MyForm is looked up when the key comes, so the control must belong to a form by then.
    Events.OnKeyPress = [this](IFormControlWindow* Sender, Char& Key) { MyForm->ControlKeyPress(Sender, Key); };
    Edit->SetEvents(Events);
    Edit->SetReadOnly(Readonly);
    if (!FPlaceholder.empty()) Edit->SetTextHint(FPlaceholder);
    if (FMaxLength != 0) Edit->SetMaxLength(FMaxLength);
}

std::unique_ptr<THtmlNode> TEditFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TEditFormControlObj>(Parent, *this);
}

String TEditFormControlObj::ShownText() const {
    const String S = Text();
    const Char Mask = TheControl()->PasswordChar();
    // Shows one mask character for each character typed, so the length is seen but not the text:
    // "abc" becomes "***".
    return Mask ? String(S.size(), Mask) : S;
}

void TEditFormControlObj::ProcessProperties(const TProperties* Prop) {
    TFormControlObj::ProcessProperties(Prop);
    // With clNone the control keeps the colour it has.
    if (BkColor != clNone) TheControl()->SetColor(BkColor);
}

bool TEditFormControlObj::GetSubmission(int32_t Index, String& S) {
    // An edit has one name and value pair, at index 0.
    if (Index != 0) return false;
    S = FName + L"=" + Text();
    return true;
}

void TEditFormControlObj::SetHeightWidth(ThtMeasuringCanvas* Canvas) {
    const int32_t LineHeight = Measure(Canvas, FontOf(*this), L"A").cy;
    // The tallest of three wins: the control's height, a line of the font, and 10. A control of 21
    // with a line of 30 becomes 30.
    SetClientHeight(std::max(FHeight, std::max(LineHeight, 10)));
    if (PercentWidth) {
        SetClientWidth(10);
        SetLeft(OffScreenLeft);
    } else {
        // An FWidth below 10 counts as not given; the width then comes from the SIZE count.
        SetClientWidth(FWidth >= 10 ? FWidth : PageSize(tmAveCharWidth, EditSize, 23));
    }
}

// ---- TButtonFormControlObj -------------------------------------------------------------

TButtonFormControlObj::TButtonFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                             const TProperties* Prop)
    : TTypedFormControlObj(Parent, Position, L, Prop) {
    const auto Default = [this](const wchar_t* Caption) {
        // The caption also becomes the value, so a submit button named "go" without a VALUE sends
        // "go=Submit".
        if (FValue.empty()) FValue = Caption;
    };
    if (FInputType == L"submit") {
        Which = TWhichType::Submit;
        Default(L"Submit");
    } else if (FInputType == L"reset") {
        Which = TWhichType::ResetB;
        Default(L"Reset");
    } else if (FInputType == L"file") {
        // The browse button is never submitted and carries no id.
        Which = TWhichType::Browse;
        FValue.clear();
        FName.clear();
        FID.clear();
    } else {
        Which = TWhichType::Button;
        Default(L"Button");
    }
    IFormControlWindow* Btn = CreateControlWindow(fwButton);
    if (ThtFont* Font = Prop ? Prop->Font() : nullptr) Btn->SetFont(*Font);
    // The browse button's value was cleared above, so its caption is given separately.
    Btn->SetText(Which == TWhichType::Browse ? String(L"Browse...") : FValue);
    TFormWindowEvents Events = BaseEvents(*this);
    // Takes the place of the common click handler; ButtonClick calls FormControlClick itself.
    Events.OnClick = [this](IFormControlWindow* Sender) { ButtonClick(Sender); };
    Btn->SetEvents(Events);
}

std::unique_ptr<THtmlNode> TButtonFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TButtonFormControlObj>(Parent, *this);
}

void TButtonFormControlObj::ButtonClick(IFormControlWindow* Sender) {
    // The common click handling comes first, before a reset or submit acts on the form.
    FormControlClick(Sender);
    switch (Which) {
    case TWhichType::ResetB:
        MyForm->ResetControls();
        break;
    case TWhichType::Submit:
        // A button without a name still submits the form but adds no pair of its own.
        MyForm->SubmitTheForm(FName.empty() ? String() : FName + L"=" + FValue);
        break;
    case TWhichType::Browse:
        if (FDocument && FDocument->FileBrowse && MyEdit) {
            // S carries the present text to the handler, and what it holds afterwards becomes the
            // edit's text. A handler that leaves S alone changes nothing.
            String S = MyEdit->Text();
            FDocument->FileBrowse(FDocument->OwnerObject(), MyEdit, S);
            MyEdit->SetText(S);
        }
        break;
    case TWhichType::Button:
        break;
    }
}

void TButtonFormControlObj::SetHeightWidth(ThtMeasuringCanvas* Canvas) {
    ThtFont* Font = FontOf(*this);
    const int32_t LineHeight = Measure(Canvas, Font, L"A").cy;
    // A height too small for one line is replaced, not just raised to fit: with a line of 16, an
    // FHeight of 0 gives 24, while 20 is kept.
    SetClientHeight(FHeight < LineHeight ? LineHeight + 8 : FHeight);
    const String Caption = TheControl()->Text();
    // A percentage is treated like a missing width, and the caption decides: one of 45 gives 65.
    SetClientWidth(FWidth < 10 || PercentWidth ? SatAdd(Measure(Canvas, Font, Caption).cx, 20) : FWidth);
}

// ---- TTextAreaFormControlObj -----------------------------------------------------------

TTextAreaFormControlObj::TTextAreaFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                                 const TProperties* Prop)
    : TEditBaseFormControlObj(Parent, Position, L, Prop) {
    if (Prop) CodePage = Prop->CodePage();
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case ColsSy:
            // Zero or less leaves the default in place. When an attribute is repeated, the last
            // usable one counts.
            if (A.Value >= 1) Cols = A.Value;
            break;
        case RowsSy:
            if (A.Value >= 1) Rows = A.Value;
            break;
        case WrapSy:
            // Any other word leaves Wrap at its initial value.
            if (const String W = LowerCase(A.Name); W == L"off")
                Wrap = wrOff;
            else if (W == L"hard")
                Wrap = wrHard;
            break;
        default:
            break;
        }
    }
    IFormControlWindow* Memo = CreateControlWindow(fwMemo);
    if (Prop && Prop->HasBorderStyle()) Memo->SetBorder(false);
    if (ThtFont* Font = Prop ? Prop->Font() : nullptr) Memo->SetFont(*Font);
    // Hard and soft wrapping look the same on screen; they differ only in what GetSubmission
    // sends.
    Memo->SetWordWrap(Wrap != wrOff);
    TFormWindowEvents Events = BaseEvents(*this);
    Events.OnKeyPress = [this](IFormControlWindow* Sender, Char& Key) { MyForm->ControlKeyPress(Sender, Key); };
    Memo->SetEvents(Events);
    Memo->SetReadOnly(Readonly);
    Memo->SetTextHint(FPlaceholder);
    if (FMaxLength != 0) Memo->SetMaxLength(FMaxLength);
}

std::unique_ptr<THtmlNode> TTextAreaFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TTextAreaFormControlObj>(Parent, *this);
}

void TTextAreaFormControlObj::ProcessProperties(const TProperties* Prop) {
    TFormControlObj::ProcessProperties(Prop);
    if (BkColor != clNone) TheControl()->SetColor(BkColor);
}

bool TTextAreaFormControlObj::GetSubmission(int32_t Index, String& S) {
    if (Index != 0) return false;
    S = FName + L"=";
    // Without hard wrapping the text goes out as the control holds it, with no breaks added where
    // lines wrap.
    if (Wrap != wrHard) {
        S += Text();
        return true;
    }
    // Hard wrapping sends the lines as the control shows them, so a paragraph wrapped into three
    // lines gets two line breaks, and their places depend on the control's width.
    for (int32_t I = 0; I < TheControl()->LineCount(); ++I) {
        if (I > 0) S += L"\r\n";
        S += GetLine(I);
    }
    return true;
}

void TTextAreaFormControlObj::ResetToValue() {
    // The selection is dropped first, since its ends refer to the text about to be replaced.
    TheControl()->Select(0, 0);
    SetText(TheText);
}

void TTextAreaFormControlObj::SetHeightWidth(ThtMeasuringCanvas* Canvas) {
    ThtFont* Font = FontOf(*this);
    // Rows decide only when FHeight is below 10: 4 rows of 16 plus 5 give 69.
    SetClientHeight(FHeight >= 10 ? FHeight : PageSize(Measure(Canvas, Font, L"A").cy, Rows, 5));
    if (PercentWidth) {
        SetClientWidth(50);
        SetLeft(OffScreenLeft);
    } else {
        // The width of an "s" stands for one column: 20 columns of 6 plus 5 give 125.
        SetClientWidth(FWidth >= 10 ? FWidth : PageSize(Measure(Canvas, Font, L"s").cx, Cols, 5));
    }
}

// ---- TCheckBoxFormControlObj -----------------------------------------------------------

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                                 const TProperties* Prop)
    : TFormControlObj(Parent, Position, L, Prop) {
    // A checked box without a VALUE thus submits "on".
    if (FValue.empty()) FValue = L"on";
    VertAlign = aBaseline;
    TAttribute* A;
    // Only the presence of the attribute counts, so even CHECKED="false" checks the box.
    IsChecked = L && L->Find(CheckedSy, A);
    IFormControlWindow* Box = CreateControlWindow(fwCheckBox);
    Box->SetWidth(CheckBoxSize);
    Box->SetHeight(CheckBoxSize);
    // The initial state raises no click: the handlers come after it.
    Box->SetChecked(IsChecked);
    TFormWindowEvents Events = BaseEvents(*this);
    Events.OnKeyDown = [this](IFormControlWindow* Sender, uint16_t& Key, TShiftState Shift) {
        MyForm->AKeyDown(Sender, Key, Shift);
    };
    Box->SetEvents(Events);
}

std::unique_ptr<THtmlNode> TCheckBoxFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TCheckBoxFormControlObj>(Parent, *this);
}

bool TCheckBoxFormControlObj::GetSubmission(int32_t Index, String& S) {
    // An unchecked box submits nothing at all, not even its name.
    if (Index != 0 || !Checked()) return false;
    S = FName + L"=" + FValue;
    return true;
}

void TCheckBoxFormControlObj::SetData(int32_t, const String& V) {
    // A value that does not match leaves the box as it is rather than clearing it.
    if (SameText(V, FValue)) SetChecked(true);
}

void TCheckBoxFormControlObj::NotifyIfChanged() {
    // Compares end states, so a box switched twice reports no change.
    if (Checked() != WasChecked) DoObjectChange();
}

void TCheckBoxFormControlObj::SetHeightWidth(ThtMeasuringCanvas*) {
    // The size is fixed: neither the element's font nor its given width or height plays a part.
    SetClientHeight(CheckBoxSize);
    SetClientWidth(CheckBoxSize);
}

// ---- THiddenFormControlObj -------------------------------------------------------------

std::unique_ptr<THtmlNode> THiddenFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<THiddenFormControlObj>(Parent, *this);
}

bool THiddenFormControlObj::GetSubmission(int32_t Index, String& S) {
    if (Index != 0) return false;
    // The value comes straight from FValue, with no control's text to ask, and is sent even when
    // empty.
    S = FName + L"=" + FValue;
    return true;
}
