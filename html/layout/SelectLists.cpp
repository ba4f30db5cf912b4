// SELECT lists: the options apart from the windowed control, the list box
// and the combo box that show them, their submission, reset, saved values,
// change detection and sizes. Print copies are drawn on Windows
// (SelectListsWin.cpp).
#include <algorithm>

#include "frame/SysUtils.h"
#include "html/css/Fonts.h"
#include "html/layout/Document.h"
#include "html/layout/MeasuringCanvas.h"

namespace {

// A list box without SIZE shows its options, within these bounds.
constexpr int32_t MinDefaultLines = 1, MaxDefaultLines = 8;
// SIZE beyond this would make a list box taller than any screen.
constexpr int32_t MaxListLines = 1000;
// Sizes from CSS below these keep the control's own.
constexpr int32_t MinCssWidth = 10, MinListCssHeight = 10, MinComboCssHeight = 10;
constexpr int32_t ListMargin = 10;

// The device option texts are measured on.
ThtMeasuringCanvas& OptionMeasurer() {
    // Made at the first use and shared by all select lists. The font selected last stays on it, so
    // each measurement has to select its own font first.
    static const std::unique_ptr<ThtMeasuringCanvas> Measurer = CreateMeasuringCanvas();
    return *Measurer;
}

int32_t TextHeightIn(ThtFont& Font, const String& Text) {
    ThtMeasuringCanvas& Canvas = OptionMeasurer();
    Canvas.SelectFont(Font);
    return Canvas.TextExtent(Text.data(), static_cast<int32_t>(Text.size())).cy;
}

}  // namespace

// ---- ThtOptionStringList -----------------------------------------------------------

ThtOptionStringList::~ThtOptionStringList() {
    // The list owns its option objects: AddStr releases each one into it.
    for (int32_t I = 0; I < Count(); ++I) delete Objects(I);
}

String ThtOptionStringList::GetValue(int32_t Index) const {
    // An index outside the list gives an empty value rather than an error. The cast relies on each
    // object being a TOptionObj, which is what AddStr adds.
    return Index >= 0 && Index < Count() ? static_cast<TOptionObj*>(Objects(Index))->Value : String();
}

bool ThtOptionStringList::GetSelected(int32_t Index) const {
    return Index >= 0 && Index < Count() && static_cast<TOptionObj*>(Objects(Index))->Selected;
}

// ---- TOptionsFormControlObj -----------------------------------------------------------

TOptionsFormControlObj::TOptionsFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                               const TProperties* Prop)
    : TFormControlObj(Parent, Position, L, Prop) {
    TAttribute* Size;
    // A SIZE of 0 becomes 1 and one of 5000 becomes 1000. Without SIZE nothing is set here, and
    // TListBoxFormControlObj::SetHeightWidth replaces a value of -1 by a count taken from the
    // options.
    if (L && L->Find(SizeSy, Size)) LBSize = std::clamp(Size->Value, 1, MaxListLines);
    if (Prop) {
        // A font of the control's own, so that measuring later does not depend on Prop. Without
        // Prop it stays null, which the measuring code has to allow for.
        FFont = std::make_shared<ThtFont>();
        FFont->Assign(Prop->Font());
        CodePage = Prop->CodePage();
    }
}

// The copy uses the source's options and font. Calling Longest on the source also brings its
// FMeasured up to date, so the count has to be copied after the width; members are initialised in
// the order of their declaration.
TOptionsFormControlObj::TOptionsFormControlObj(TCellBasic* Parent, const TOptionsFormControlObj& Source)
    : TFormControlObj(Parent, Source),
      LBSize(Source.LBSize),
      FOptions(Source.FOptions),
      FFont(Source.FFont),
      FLongest(Source.Longest()),
      FMeasured(Source.FMeasured) {}

std::unique_ptr<THtmlNode> TOptionsFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TOptionsFormControlObj>(Parent, *this);
}

void TOptionsFormControlObj::AddStr(const String& S, bool Selected, std::unique_ptr<TStringList> Attr, int32_t) {
    // An option with no text is listed as a single space. An option whose value comes out empty
    // takes this text, so a plain "Red" is submitted as "Red".
    const String Text = S.empty() ? String(L" ") : S;
    auto Option = std::make_unique<TOptionObj>();
    if (Attr) Option->Value = Attr->Values(L"Value");
    if (Option->Value.empty()) Option->Value = Text;
    Option->Selected = Selected;
    // Moved only after the value has been read, since Attr is empty from here on.
    Option->Attributes = std::move(Attr);
    FOptions->AddObject(Text, Option.release());
}

// Measures only the options added since the last call. With three measured and a widest of 80,
// adding two of 60 and 95 measures just those two and gives 95. Without a font the width found so
// far is returned.
int32_t TOptionsFormControlObj::Longest() const {
    if (!FFont || FMeasured >= FOptions->Count()) return FLongest;
    ThtMeasuringCanvas& Canvas = OptionMeasurer();
    Canvas.SelectFont(*FFont);
    for (; FMeasured < FOptions->Count(); ++FMeasured)
        FLongest = std::max(FLongest, Canvas.TextWidth((*FOptions)[FMeasured]));
    return FLongest;
}

void TOptionsFormControlObj::ProcessProperties(const TProperties* Prop) {
    TFormControlObj::ProcessProperties(Prop);
    // There may be no window to colour: the list and combo copy constructors below do not create
    // one.
    if (TheControl()) TheControl()->SetColor(BkColor);
}

// Keeps the order of FOptions, so that an item's index in the window is also its index in
// FOptions. Submission and reset rely on this match.
std::vector<String> TOptionsFormControlObj::OptionTexts() const {
    std::vector<String> Texts;
    Texts.reserve(static_cast<size_t>(FOptions->Count()));
    for (int32_t I = 0; I < FOptions->Count(); ++I) Texts.push_back(FOptions->Strings(I));
    return Texts;
}

// Room for the scroll bar, the widest option and the margin: 17, 120 and 10 make 147. The window
// must exist.
int32_t TOptionsFormControlObj::WidthForOptions() const {
    return TheControl()->VerticalScrollBarWidth() + Longest() + ListMargin;
}

// Stands in for sizing when the width is a percentage, as FWidth cannot then be used as a number
// of pixels. The window gets a token width and is kept out of view.
void TOptionsFormControlObj::ParkForPercentWidth() {
    TheControl()->SetWidth(10);
    TheControl()->SetLeft(OffScreenLeft);
}

// ---- Making the list and combo boxes -------------------------------------------------

namespace {

// The handlers both kinds give their windows.
TFormWindowEvents ListEvents(TFormControlObj& Control) {
    // The handlers hold a reference to Control, so it has to live as long as the window may call
    // them. Mouse movement is left unset here and the list box adds its own.
    return {.OnEnter = [&Control](IFormControlWindow* S) { Control.EnterEvent(S); },
            .OnExit = [&Control](IFormControlWindow* S) { Control.ExitEvent(S); },
            .OnClick = [&Control](IFormControlWindow* S) { Control.FormControlClick(S); },
            .OnMouseMove = nullptr,
            .OnKeyPress = nullptr,
            .OnKeyDown = nullptr};
}

}  // namespace

TListBoxFormControlObj::TListBoxFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                               const TProperties* Prop)
    : TOptionsFormControlObj(Parent, Position, L, Prop) {
    IFormControlWindow* Window = CreateControlWindow(fwListBox);
    TAttribute* Multiple;
    // The mere presence of MULTIPLE counts; its value is not looked at.
    Window->SetMultiSelect(L && L->Find(MultipleSy, Multiple));
    if (FFont) Window->SetFont(*FFont);
    // A border style from the properties replaces the window's own border, which would otherwise
    // show as well.
    if (Prop && Prop->HasBorderStyle()) Window->SetBorder(false);
    TFormWindowEvents Events = ListEvents(*this);
    Events.OnMouseMove = [this](IFormControlWindow* S, TShiftState Shift, int32_t X, int32_t Y) {
        HandleMouseMove(S, Shift, X, Y);
    };
    // Set last, once the mouse handler has been added to Events.
    Window->SetEvents(Events);
}

// Takes over the remembered selection, but creates no window of its own.
TListBoxFormControlObj::TListBoxFormControlObj(TCellBasic* Parent, const TListBoxFormControlObj& Source)
    : TOptionsFormControlObj(Parent, Source), EnterItems(Source.EnterItems) {
    std::copy(std::begin(Source.EnterSelected), std::end(Source.EnterSelected), std::begin(EnterSelected));
}

std::unique_ptr<THtmlNode> TListBoxFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TListBoxFormControlObj>(Parent, *this);
}

TComboFormControlObj::TComboFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                           const TProperties* Prop)
    : TOptionsFormControlObj(Parent, Position, L, Prop) {
    IFormControlWindow* Window = CreateControlWindow(fwComboBox);
    if (FFont) Window->SetFont(*FFont);
    Window->SetEvents(ListEvents(*this));
    if (TAttribute* Placeholder; L && L->Find(PlaceholderSy, Placeholder)) {
        // The hint is stored as well as given to the window, so that a copy can take it over.
        FPlaceholder = Placeholder->Name;
        Window->SetTextHint(FPlaceholder);
    }
}

TComboFormControlObj::TComboFormControlObj(TCellBasic* Parent, const TComboFormControlObj& Source)
    : TOptionsFormControlObj(Parent, Source), EnterIndex(Source.EnterIndex), FPlaceholder(Source.FPlaceholder) {}

std::unique_ptr<THtmlNode> TComboFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TComboFormControlObj>(Parent, *this);
}

// ---- The list box --------------------------------------------------------------------

bool TListBoxFormControlObj::GetSubmission(int32_t Index, String& S) {
    // Meant to be called with Index rising from 0 until it returns false. True with an empty S
    // means that this item submits nothing. In a multiple list with the second and third of three
    // items chosen, the calls give an empty string, two name and value pairs, then false.
    IFormControlWindow* List = TheControl();
    if (Index >= List->ItemCount()) return false;
    const bool Chosen = List->MultiSelect() ? List->Selected(Index) : Index == List->ItemIndex();
    S = Chosen ? FName + L"=" + FOptions->GetValue(Index) : String();
    return true;
}

void TListBoxFormControlObj::ResetToValue() {
    IFormControlWindow* List = TheControl();
    // The items go in first, since a selection needs them to be there. If no option leaves a
    // current item, the first becomes current.
    List->SetItems(OptionTexts());
    for (int32_t I = 0; I < FOptions->Count(); ++I)
        if (FOptions->GetSelected(I)) List->SetSelected(I, true);
    if (List->ItemIndex() < 0) List->SetItemIndex(0);
    List->SetTopIndex(0);
}

// Saved values arrive one per call. Index 0 first clears what was selected, so the calls have to
// begin there; later ones add to the selection of a multiple list. Values are compared without
// regard to case, and each option with a matching value is selected.
void TListBoxFormControlObj::SetData(int32_t Index, const String& V) {
    IFormControlWindow* List = TheControl();
    if (Index == 0) {
        List->SetItemIndex(0);
        if (List->MultiSelect())
            for (int32_t I = 0; I < List->ItemCount(); ++I) List->SetSelected(I, false);
    }
    for (int32_t I = 0; I < FOptions->Count(); ++I)
        if (SameText(FOptions->GetValue(I), V)) List->SetSelected(I, true);
    List->SetTopIndex(0);
}

void TListBoxFormControlObj::SetHeightWidth(ThtMeasuringCanvas*) {
    IFormControlWindow* List = TheControl();
    // No options give 1 line, 5 give 5 and 20 give 8. The result is stored, so later calls keep
    // it.
    if (LBSize == -1) LBSize = std::clamp(FOptions->Count(), MinDefaultLines, MaxDefaultLines);
    // A usable height from CSS wins over the line count. Otherwise a text height of 16 and 5 lines
    // give a client height of 80.
    if (FHeight >= MinListCssHeight)
        List->SetClientHeight(FHeight);
    else if (FFont)
        List->SetClientHeight(TextHeightIn(*FFont, L"A") * LBSize);
    if (PercentWidth)
        ParkForPercentWidth();
    else
        List->SetWidth(FWidth >= MinCssWidth ? FWidth : WidthForOptions());
}

// Stores the state that NotifyIfChanged compares with, so it has to run before the user can alter
// the list. Selections are kept for at most RememberedItems items, the extent of the comparison
// too.
void TListBoxFormControlObj::RememberContents() {
    IFormControlWindow* List = TheControl();
    EnterItems = List->ItemCount();
    for (int32_t I = 0; I < std::min(EnterItems, RememberedItems); ++I) EnterSelected[I] = List->Selected(I);
}

void TListBoxFormControlObj::NotifyIfChanged() {
    IFormControlWindow* List = TheControl();
    // A different item count already settles the matter and skips the loop. With equal counts the
    // loop's bound fits both the window and the stored array.
    bool Changed = List->ItemCount() != EnterItems;
    for (int32_t I = 0; !Changed && I < std::min(EnterItems, RememberedItems); ++I)
        Changed = List->Selected(I) != EnterSelected[I];
    if (Changed) DoObjectChange();
}

// ---- The combo box -------------------------------------------------------------------

bool TComboFormControlObj::GetSubmission(int32_t Index, String& S) {
    // A combo box has at most one value to submit, so only Index 0 returns true and the next call
    // ends the enumeration. With no item chosen, S is empty.
    const int32_t Chosen = TheControl()->ItemIndex();
    S = Chosen >= 0 ? FName + L"=" + FOptions->GetValue(Chosen) : String();
    return Index == 0;
}

void TComboFormControlObj::ResetToValue() {
    IFormControlWindow* Combo = TheControl();
    Combo->SetItems(OptionTexts());
    // Each selected option replaces the one before, so the last one marked wins. With none marked
    // and no current item, the first is shown.
    for (int32_t I = 0; I < FOptions->Count(); ++I)
        if (FOptions->GetSelected(I)) Combo->SetItemIndex(I);
    if (Combo->ItemIndex() < 0) Combo->SetItemIndex(0);
}

void TComboFormControlObj::SetData(int32_t, const String& V) {
    // The last option with a matching value wins, and a value that matches none leaves the choice
    // as it is.
    for (int32_t I = 0; I < FOptions->Count(); ++I)
        if (SameText(FOptions->GetValue(I), V)) TheControl()->SetItemIndex(I);
}

void TComboFormControlObj::SetHeightWidth(ThtMeasuringCanvas*) {
    IFormControlWindow* Combo = TheControl();
    // A smaller or missing CSS height leaves the window's height alone; the number of lines plays
    // no part here, unlike in the list box.
    if (FHeight >= MinComboCssHeight) Combo->SetHeight(FHeight);
    if (PercentWidth)
        ParkForPercentWidth();
    else
        Combo->SetWidth(FWidth >= MinCssWidth ? FWidth : WidthForOptions());
}

void TComboFormControlObj::RememberContents() { EnterIndex = TheControl()->ItemIndex(); }

// Compares with the index stored by RememberContents, so choosing another item and then going back
// to the first choice reports no change.
void TComboFormControlObj::NotifyIfChanged() {
    if (TheControl()->ItemIndex() != EnterIndex) DoObjectChange();
}
