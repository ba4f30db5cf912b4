#include <algorithm>
#include <bit>
#include <string_view>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "frame/SysUtils.h"
#include "html/layout/Document.h"

namespace {

constexpr Char SoftHyphen = 0xAD;

// Text in one of these elements is dropped while the element is not displayed.
bool DropsHiddenText(TElemSymb Sym) {
    switch (Sym) {
    case SpanSy: case NoBrSy: case WbrSy: case FontSy: case BSy: case ISy: case SSy: case StrikeSy: case USy:
    case SubSy: case SupSy: case BigSy: case SmallSy: case TTSy: case EmSy: case StrongSy: case CodeSy:
    case KbdSy: case SampSy: case CiteSy: case VarSy: case DelSy: case InsSy: case MarkSy: case TimeSy: case ASy:
        return true;
    default:
        return false;
    }
}

ThtFont* FontOf(const TProperties* Prop) { return Prop ? Prop->Font() : nullptr; }

// Subscripts and their like shift a run; other alignments do not.
ThtAlignmentStyle ScriptOf(const TProperties* Prop) {
    ThtAlignmentStyle Align;
    if (Prop && Prop->GetVertAlign(Align) && (Align == aSub || Align == aJs)) return Align;
    return aNone;
}

// The texts are views made at compile time, so that comparing them counts
// no lengths.
ThtJustify JustifyOf(std::wstring_view TextAlign) {
    static constexpr std::pair<std::wstring_view, ThtJustify> Kinds[] = {
        {L"right", Right}, {L"center", Centered}, {L"justify", FullJustify}};
    for (const auto& [Text, Kind] : Kinds)
        if (TextAlign == Text) return Kind;
    return Left;
}

constexpr std::wstring_view BreakWordText = L"break-word";
constexpr std::wstring_view SmallCapsText = L"small-caps";

}  // namespace

// ---- Construction -------------------------------------------------------------------

TSection::TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
                   bool FirstItem)
    : TSection(Parent, Attr, Prop, AnURL, FirstItem, wsNormal) {}

TSection::TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
                   bool FirstItem, ThtWhiteSpaceStyle Initial)
    : TSectionBase(Parent, Attr, Prop) {
    TSection::FindClearing(FClearing);
    if (FDisplay == pdUnassigned) FDisplay = pdInline;
    auto* First = new (this) TFontObj(this, FontOf(Prop), 0);
    Fonts.Add(First);
    if (Prop) First->Title = Prop->PropTitle;
    if (AnURL && !AnURL->URL.empty()) {
        First->SetUrlTarget(*AnURL);
        JoinLinkList(First, Prop);
        if (FDocument && !FDocument->StopTab) First->CreateTabControl(AnURL->TabIndex);
    }
    if (!Prop) {
        WhiteSpaceStyle = InitialWhiteSpace(FDocument, nullptr, Initial);
        return;
    }
    // The sections of a table's cells are made from one kept entry: the
    // values read for the last section serve the next one alike.
    const TSectionStart Start{std::abs(First->TheFont.Height()), Initial, FDocument && FDocument->FNoBreak};
    TSectionValues Own;
    TSectionValues& Values = FDocument ? FDocument->LastSectionValues : Own;
    if (!Values.Fit(FProperties.get(), FEmSize, FExSize, Prop->PixelsPerInch(), Start))
        Values = ReadValues(*Prop, {{FProperties, FEmSize, FExSize, Prop->PixelsPerInch()}, Start});
    First->SScript = Values.VertAlign;
    LineHeight = Values.LineHeight;
    if (FirstItem) {
        FirstLineIndent = Values.TextIndent;
        if (Values.IndentIsPercent) FLPercent = std::min(FirstLineIndent, 90);
    }
    Justify = Values.Justify;
    BreakWord = Values.BreakWord;
    WhiteSpaceStyle = Values.WhiteSpace;
}

TSectionValues TSection::ReadValues(const TProperties& Prop, TSectionValues Read) const {
    ThtAlignmentStyle Align;
    Read.VertAlign = Prop.GetVertAlign(Align) ? Align : aNone;
    Read.LineHeight = Prop.GetLineHeight(Read.Start.FontHeight);
    Read.TextIndent = Prop.GetTextIndent(Read.IndentIsPercent);
    Read.Justify = JustifyOf(Prop.Props[TextAlign].TextValue());
    Read.BreakWord = Prop.Props[WordWrap].TextValue() == BreakWordText;
    Read.WhiteSpace = InitialWhiteSpace(FDocument, &Prop, Read.Start.Initial);
    return Read;
}

ThtWhiteSpaceStyle TSection::InitialWhiteSpace(const ThtDocument* Document, const TProperties* Prop,
                                               ThtWhiteSpaceStyle Initial) {
    ThtWhiteSpaceStyle Style = Initial == wsNormal && Document && Document->FNoBreak ? wsNoWrap : Initial;
    if (!Prop) return Style;
    const Variant& WS = Prop->Props[piWhiteSpace];
    if (VarIsText(WS))
        ParseWhiteSpaceStyle(WS.TextValue(), Style);
    else if (VarIsInteger(WS) && !VarIsUnset(WS))
        Style = static_cast<ThtWhiteSpaceStyle>(WS.AsInt64());
    return Style;
}

namespace {

// Preformatted text keeps even an empty section: its line counts.
bool KeepsEmptyText(ThtWhiteSpaceStyle Style) { return Style == wsPre || Style == wsPreWrap || Style == wsPreLine; }

}  // namespace

bool TSection::KeptEmpty() const {
    return KeepsEmptyText(WhiteSpaceStyle) || AnchorName || Clearing() != clrNone;
}

bool TSection::KeptEmpty(const TCellBasic& Parent, const TProperties& Prop) {
    // As the constructors find them: clearing from the properties alone
    // (no attributes), the white space from Prop in Parent's document.
    ThtClearStyle Clearing = clrNone;
    Prop.GetClear(Clearing);
    return Clearing != clrNone || KeepsEmptyText(InitialWhiteSpace(Parent.Document(), &Prop, wsNormal));
}

// A copy shares the source's objects through copies of its own; it has no
// source positions.
TSection::TSection(TCellBasic* Parent, const TSection& Source)
    : TSectionBase(Parent, Source),
      BreakWord(Source.BreakWord),
      FLPercent(Source.FLPercent),
      LineHeight(Source.LineHeight),
      Images(Parent, &Source.Images),
      FormControls(true),
      AnchorName(Source.AnchorName),
      Fonts(this, Source.Fonts),
      Justify(Source.Justify),
      WhiteSpaceStyle(Source.WhiteSpaceStyle),
      FirstLineIndent(Source.FirstLineIndent),
      BuffS(Source.BuffS.data(), Source.BuffS.size()) {
    Brk.assign(Source.Brk.begin(), Source.Brk.end());
    for (int32_t I = 0; I < Source.FormControls.Count(); ++I)
        FormControls.Add(static_cast<TFormControlObj*>(Source.FormControls[I]->CreateCopy(Parent).release()));
}

TSection::~TSection() { RemoveRunsFromLinkList(); }

std::unique_ptr<THtmlNode> TSection::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TSection>(Parent, *this);
}

std::unique_ptr<THtmlNode> TPreFormated::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TPreFormated>(Parent, *this);
}

bool TSection::FindClearing(ThtClearStyle& Clr) const {
    return FindClearingAttribute(*this, THtmlNode::FindClearing(Clr), Clr);
}

void TSection::CheckFree() {
    ReleaseSourcePositions();
    RemoveRunsFromLinkList();
    UnregisterID();
}

void TSection::RemoveRunsFromLinkList() {
    // A document being cleared has emptied its list before its sections go.
    if (!FDocument || FDocument->LinkList.Count() == 0) return;
    for (int32_t I = 0; I < Fonts.Count(); ++I) FDocument->LinkList.Remove(Fonts.GetFont(I));
}

// ---- Content -----------------------------------------------------------------------

void TSection::AddChar(Char C, int32_t Index) { AddText(std::wstring_view(&C, 1), &Index); }

void TSection::AddTokenObj(TTokenObj& T) {
    AddText(std::wstring_view(T.C.data() + 1, static_cast<size_t>(T.Count())), T.I.data() + 1);
}

void TSection::AddText(std::wstring_view Text, const int32_t* Indices) {
    if (Text.empty()) return;
    const TProperties* P = FDocument && FDocument->FPropStack.Count() ? FDocument->FPropStack.Last() : nullptr;
    // A placeholder stays: its object is in the lists already.
    const bool Placeholder = Text.size() == 1 && (Text[0] == FormControlChar || Text[0] == ObjectChar);
    if (P && !Placeholder && P->Display() == pdNone && DropsHiddenText(P->PropSym)) return;
    const ThtTextTransformStyle Transform = P ? P->GetTextTransform() : txNone;
    if (Transform == txUpper) return AppendText(AnsiUpperCase(String(Text)), Indices, P);
    if (Transform == txLower) return AppendText(AnsiLowerCase(String(Text)), Indices, P);
    AppendText(Text, Indices, P);
}

void TSection::AppendText(std::wstring_view Text, const int32_t* Indices, const TProperties* P) {
    const int32_t Count = static_cast<int32_t>(Text.size());
    const int32_t NewLen = Len + Count;
    if (static_cast<int32_t>(XP.capacity()) < NewLen + 3) Allocate(NewLen + 500);
    XP.insert(XP.end(), Indices, Indices + Count);
    const bool NoWrap =
        (FDocument && FDocument->FNoBreak) || WhiteSpaceStyle == wsNoWrap || WhiteSpaceStyle == wsPre;
    // Room ahead for the space and the break entry a section is finished
    // with, so that finishing moves neither.
    const size_t Room = static_cast<size_t>(NewLen) + 2;
    if (Brk.capacity() < Room) Brk.reserve(std::max(Room, 2 * Brk.capacity()));
    Brk.append(static_cast<size_t>(Count), NoWrap ? twNo : twYes);
    BuffS.reserve(Room - 1);
    if (!FDocument || !P || P->GetFontVariant() != SmallCapsText) {
        BuffS += Text;
        Len = NewLen;
        return;
    }
    // Small capitals: lower-case letters become capitals in the font the
    // style sheets give SMALL, each font change starting at its character.
    BuffS += AnsiUpperCase(String(Text));
    THtmlPropStack& Stack = FDocument->FPropStack;
    bool Small = false;
    for (Char C : Text) {
        if (C != L' ' && !(C >= L'0' && C <= L'9')) {
            const bool Lower = AnsiUpperCase(String(1, C))[0] != C;
            if (!Small && Lower && Stack.PushNewProp(SmallSy, nullptr, nullptr, String())) {
                ChangeFont(Stack.Last());
                Small = true;
            } else if (Small && !Lower) {
                Stack.PopAProp(SmallSy);
                ChangeFont(Stack.Last());
                Small = false;
            }
        }
        ++Len;
    }
    if (Small) {
        Stack.PopAProp(SmallSy);
        ChangeFont(Stack.Last());
    }
}

void TSection::Allocate(int32_t N) {
    if (static_cast<int32_t>(XP.capacity()) >= N) return;
    if (XP.empty() && FDocument && static_cast<int32_t>(FDocument->SpareSourcePositions.capacity()) >= N)
        return XP.swap(FDocument->SpareSourcePositions);
    // Doubling at least, so that a long text is not moved again every few hundred characters.
    XP.reserve(std::max(static_cast<size_t>(N), 2 * XP.capacity()));
}

void TSection::ReleaseSourcePositions() {
    constexpr size_t LargestKept = 16384;  // a long text's buffer is not kept for the sections after it
    XP.clear();
    if (FDocument && XP.capacity() <= LargestKept && XP.capacity() > FDocument->SpareSourcePositions.capacity())
        XP.swap(FDocument->SpareSourcePositions);
    std::vector<int32_t>().swap(XP);
}

void TSection::AddOpBrk() {
    if (!Brk.empty()) Brk.back() = twOptional;
}

void TSection::JoinLinkList(TFontObj* F, const TProperties* Prop) {
    if (Prop) {
        if (Prop->FIArray)
            F->FIArray = Prop->FIArray;
        else
            F->CreateFIArray();
        F->ConvertFont(F->FIArray->Ar[0]);
    }
    if (FDocument && !FDocument->LinkList.Contains(F)) FDocument->LinkList.Add(F);
}

TFontObj* TSection::RunAtEnd(const TProperties* Prop) {
    TFontObj* F = Fonts.GetFont(Fonts.Count() - 1);
    if (F->Pos == Len) {
        if (Prop) F->ReplaceFont(Prop->Font());
        return F;
    }
    F = new (this) TFontObj(this, FontOf(Prop), Len);
    Fonts.Add(F);
    return F;
}

void TSection::ChangeFont(const TProperties* Prop) {
    // A new run continues the link of the run before it.
    const TFontObj* Before = Fonts.GetFont(Fonts.Count() - 1);
    TFontObj* F = RunAtEnd(Prop);
    if (F != Before) F->SetUrlTarget(Before->UrlTarget());
    if (Prop)
        F->Title = Prop->PropTitle;
    else
        F->Title.clear();
    if (!F->URL().empty()) JoinLinkList(F, Prop);
    F->SScript = ScriptOf(Prop);
}

void TSection::HRef(bool IsHRef, ThtDocument*, const TUrlTarget* AnURL, const TAttributeList*,
                    const TProperties* Prop) {
    TFontObj* F = RunAtEnd(Prop);
    if (IsHRef) {
        JoinLinkList(F, Prop);
        if (FDocument && !FDocument->StopTab && AnURL) F->CreateTabControl(AnURL->TabIndex);
    } else {
        F->FIArray.reset();
    }
    if (AnURL)
        F->SetUrlTarget(*AnURL);
    else
        F->SetUrlTarget(TUrlTarget());
    F->SScript = ScriptOf(Prop);
}

TSizeableObj* TSection::AddImage(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    return PlaceObject(CreateNode<TImageObj>(ACell, Len, L, Prop).release(), Index);
}

TSizeableObj* TSection::AddPanel(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    return PlaceObject(CreateNode<TPanelObj>(ACell, Len, L, Prop, false).release(), Index);
}

TSizeableObj* TSection::AddFrame(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    return PlaceObject(CreateNode<TFrameObj>(ACell, Len, L, Prop, false).release(), Index);
}

TSizeableObj* TSection::AddProgress(const TAttributeList* L, TCellBasic* ACell, int32_t Index,
                                    const TProperties* Prop) {
    return PlaceObject(CreateNode<TProgressObj>(ACell, Len, L, Prop, false).release(), Index);
}

TSizeableObj* TSection::AddMeter(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    return PlaceObject(CreateNode<TMeterObj>(ACell, Len, L, Prop, false).release(), Index);
}

TPanelObj* TSection::CreatePanel(const TAttributeList* L, TCellBasic* ACell, const TProperties* Prop) {
    return CreateNode<TPanelObj>(ACell, Len, L, Prop, true).release();
}

void TSection::AddPanel1(TPanelObj* PO, int32_t Index) { PlaceObject(PO, Index); }

namespace {

// What a form element becomes: a SELECT's list or combo box, a TEXTAREA, or
// by an INPUT's TYPE (compared ignoring case) one of the other kinds.
enum class TFormKind { ListBox, ComboBox, TextArea, Button, CheckBox, Hidden, Radio, Image, File, Edit };

TFormKind InputKindOf(const TAttributeList* L) {
    TAttribute* Type;
    if (!L || !L->Find(TypeSy, Type)) return TFormKind::Edit;
    constexpr TTextEqual Is{};
    const String& T = Type->Name;
    if (Is(T, L"submit") || Is(T, L"reset") || Is(T, L"button")) return TFormKind::Button;
    if (Is(T, L"checkbox")) return TFormKind::CheckBox;
    if (Is(T, L"hidden")) return TFormKind::Hidden;
    if (Is(T, L"radio")) return TFormKind::Radio;
    if (Is(T, L"image")) return TFormKind::Image;
    if (Is(T, L"file")) return TFormKind::File;
    return TFormKind::Edit;
}

TFormKind FormKindOf(TElemSymb Which, const TAttributeList* L) {
    if (Which == SelectSy) {
        TAttribute* A;
        return L && (L->Find(MultipleSy, A) || (L->Find(SizeSy, A) && A->Value > 1)) ? TFormKind::ListBox
                                                                                       : TFormKind::ComboBox;
    }
    // A TYPE chooses among INPUT's kinds only.
    return Which == InputSy ? InputKindOf(L) : TFormKind::TextArea;
}

// The object of Kind (an edit for a file input; not an image input) at
// Position.
TFormControlObj* CreateFormControl(TFormKind Kind, TCellBasic* ACell, int32_t Position, const TAttributeList* L,
                                   const TProperties* Prop) {
    switch (Kind) {
    case TFormKind::ListBox: return CreateNode<TListBoxFormControlObj>(ACell, Position, L, Prop).release();
    case TFormKind::ComboBox: return CreateNode<TComboFormControlObj>(ACell, Position, L, Prop).release();
    case TFormKind::TextArea: return CreateNode<TTextAreaFormControlObj>(ACell, Position, L, Prop).release();
    case TFormKind::Button: return CreateNode<TButtonFormControlObj>(ACell, Position, L, Prop).release();
    case TFormKind::CheckBox: return CreateNode<TCheckBoxFormControlObj>(ACell, Position, L, Prop).release();
    case TFormKind::Hidden: return CreateNode<THiddenFormControlObj>(ACell, Position, L, Prop).release();
    case TFormKind::Radio: return CreateNode<TRadioButtonFormControlObj>(ACell, Position, L, Prop).release();
    default: return CreateNode<TEditFormControlObj>(ACell, Position, L, Prop).release();
    }
}

}  // namespace

TFormControlObj* TSection::AddFormControl(TElemSymb Which, ThtDocument* AMasterList, const TAttributeList* L,
                                          TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    const TFormKind Kind = FormKindOf(Which, L);
    // Every form element but a hidden field is shown with a windowed control.
    TWindowedControlClaim Claim;
    if (AMasterList && Kind != TFormKind::Hidden) {
        if (AMasterList->WindowedControls.Full()) return nullptr;
        Claim = AMasterList->WindowedControls.Claim();
    }
    if (Kind == TFormKind::Image) return AddImageInput(AMasterList, L, ACell, Index, Prop, std::move(Claim));
    TFormControlObj* Control = CreateFormControl(Kind, ACell, Len, L, Prop);
    Control->WindowClaim = std::move(Claim);
    FormControls.Add(Control);
    AddChar(FormControlChar, Index);
    if (Prop && Prop->HasBorderStyle() && AMasterList) AMasterList->ProcessInlines(Index, Prop, true);
    if (Kind == TFormKind::File)
        AddBrowseButton(static_cast<TEditFormControlObj&>(*Control), AMasterList, L, ACell, Index, Prop);
    return Control;
}

TFormControlObj* TSection::AddImageInput(ThtDocument* AMasterList, const TAttributeList* L, TCellBasic* ACell,
                                         int32_t Index, const TProperties* Prop, TWindowedControlClaim Claim) {
    auto* Input = CreateNode<TImageFormControlObj>(ACell, Len, L, Prop).release();
    Input->WindowClaim = std::move(Claim);
    auto* Image = static_cast<TImageObj*>(AddImage(L, ACell, Index, Prop));
    Image->MyFormControl = Input;
    Input->MyImage = Image;
    if (Prop && Prop->HasBorderStyle() && AMasterList) AMasterList->ProcessInlines(Index, Prop, true);
    return Input;
}

// A file input's edit takes no VALUE; its browse button follows it, a
// second window of the element that may go one above the page's limit.
void TSection::AddBrowseButton(TEditFormControlObj& Edit, ThtDocument* AMasterList, const TAttributeList* L,
                               TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    Edit.SetValue(String());
    Edit.SetText(String());
    auto* Browse = CreateNode<TButtonFormControlObj>(ACell, Len, L, Prop).release();
    Browse->MyEdit = &Edit;
    if (AMasterList) Browse->WindowClaim = AMasterList->WindowedControls.Claim();
    FormControls.Add(Browse);
    AddChar(FormControlChar, Index);
    // The button was made from the element's attributes too: the id names
    // the edit again.
    Edit.RegisterID();
}

TSizeableObj* TSection::PlaceObject(TSizeableObj* Obj, int32_t Index) {
    Images.Add(Obj);
    AddChar(ObjectChar, Index);
    return Obj;
}

// ---- Finishing ---------------------------------------------------------------------

void TSection::RemoveChar(int32_t I) {
    // An index outside the text is the lists' error, not a write beside them.
    if (I < 1 || I > static_cast<int32_t>(BuffS.size())) ListIndexError(I - 1);
    RemoveChars({I - 1});
}

void TSection::RemoveChars(const std::vector<int32_t>& Remove) {
    if (Remove.empty()) return;
    // The text before the first removed character stays where it is.
    size_t Kept = static_cast<size_t>(Remove.front());
    auto Next = Remove.begin();
    for (size_t K = Kept; K < BuffS.size(); ++K) {
        if (Next != Remove.end() && static_cast<size_t>(*Next) == K) {
            ++Next;
            continue;
        }
        BuffS[Kept] = BuffS[K];
        Brk[Kept] = Brk[K];
        if (K < XP.size()) XP[Kept] = XP[K];
        ++Kept;
    }
    BuffS.resize(Kept);
    Brk.resize(Kept);
    if (XP.size() > Kept) XP.resize(Kept);
    // A position moves back by the characters removed in front of it.
    const auto NewPos = [&](int32_t P) {
        const int32_t Limit = std::clamp<int32_t>(P, 0, Len);
        return P - static_cast<int32_t>(std::lower_bound(Remove.begin(), Remove.end(), Limit) - Remove.begin());
    };
    FormControls.MoveBack(NewPos);
    Fonts.MoveBack(NewPos, FDocument);
    Images.MoveBack(NewPos);
    Len = static_cast<int32_t>(Kept);
}

namespace {

// Notes the spaces from index K on while they last; answers the index after them.
size_t NoteSpaces(const String& S, size_t K, std::vector<int32_t>& Remove) {
    for (; K < S.size() && S[K] == L' '; ++K) Remove.push_back(static_cast<int32_t>(K));
    return K;
}

// The first index from K on of a space followed by another, Size when none.
size_t TwoSpacesAt(const Char* Text, size_t K, size_t Size) {
#ifdef __SSE2__
    // A register of characters at a time, against the same one character on.
    constexpr size_t Lanes = 16 / sizeof(Char);
    const auto Spaces = [](__m128i Chars) {
        if constexpr (sizeof(Char) == 2) return _mm_cmpeq_epi16(Chars, _mm_set1_epi16(L' '));
        else return _mm_cmpeq_epi32(Chars, _mm_set1_epi32(L' '));
    };
    for (; K + Lanes < Size; K += Lanes) {
        const __m128i These = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + K));
        const __m128i Next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + K + 1));
        if (const auto Both = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(Spaces(These), Spaces(Next)))))
            return K + std::countr_zero(Both) / sizeof(Char);
    }
#endif
    for (; K + 1 < Size; ++K)
        if (Text[K] == L' ' && Text[K + 1] == L' ') return K;
    return Size;
}

// The first index from I on below Len whose source position does not
// follow on, each of a run's positions being its index plus Offset.
int32_t RunEnd(const int32_t* Source, int32_t I, int32_t Len, int32_t Offset) {
#ifdef __SSE2__
    // Four at a time: each position less its index, against the offset.
    const __m128i Offsets = _mm_set1_epi32(Offset), Four = _mm_set1_epi32(4);
    for (__m128i Indices = _mm_add_epi32(_mm_set1_epi32(I), _mm_setr_epi32(0, 1, 2, 3)); I + 4 <= Len;
         I += 4, Indices = _mm_add_epi32(Indices, Four)) {
        const __m128i Positions = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + I));
        const auto Apart = static_cast<uint32_t>(
            ~_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_sub_epi32(Positions, Indices), Offsets)) & 0xFFFF);
        if (Apart) return I + std::countr_zero(Apart) / 4;
    }
#endif
    while (I < Len && Source[I] == I + Offset) ++I;
    return I;
}

}  // namespace

// Each rule is one pass over the text that notes what goes, so a long text
// of many spaces costs no more than its length for each, and a rule that
// finds nothing to remove changes nothing.
void TSection::CollapseWhiteSpace() {
    // Mostly a cell's or a short run's text holds no space to take out.
    if (BuffS.find(L' ') != String::npos) RemoveCollapsedSpaces();
    if (Len > 1 && BuffS.back() == LineBreakChar) RemoveChar(Len);
    if (Len > 1 && BuffS.back() == L' ') RemoveChar(Len);
    const bool LoneBreak = Len == 1 && BuffS[0] == LineBreakChar;
    if (Len > 0 && !LoneBreak && BuffS.back() != L' ') AppendFinalSpace();
}

void TSection::RemoveCollapsedSpaces() {
    std::vector<int32_t> Remove;
    // In a run of spaces the first breakable one stays, else the last.
    const Char* Text = BuffS.data();
    const size_t Size = BuffS.size();
    for (size_t K = TwoSpacesAt(Text, NoteSpaces(BuffS, 0, Remove), Size); K < Size;) {
        size_t End = K + 2;
        while (End < Size && Text[End] == L' ') ++End;
        size_t Stays = End - 1;
        for (size_t J = K; J < End; ++J)
            if (Brk[J] != twNo) {
                Stays = J;
                break;
            }
        for (size_t J = K; J < End; ++J)
            if (J != Stays) Remove.push_back(static_cast<int32_t>(J));
        K = TwoSpacesAt(Text, End, Size);
    }
    RemoveChars(Remove);

    // A float takes no space after it.
    Remove.clear();
    for (size_t K = BuffS.find(ObjectChar); K != String::npos && K + 1 < BuffS.size(); K = BuffS.find(ObjectChar, K + 1))
        if (BuffS[K + 1] == L' ')
            if (const TFloatingObj* Obj = Images.FindObject(static_cast<int32_t>(K));
                Obj && (Obj->Floating() == aLeft || Obj->Floating() == aRight))
                Remove.push_back(static_cast<int32_t>(K + 1));
    RemoveChars(Remove);

    // Nor does a line break before or after it.
    Remove.clear();
    for (size_t K = BuffS.find(LineBreakChar); K != String::npos; K = BuffS.find(LineBreakChar, K + 1)) {
        size_t First = K;
        while (First > 0 && BuffS[First - 1] == L' ') --First;
        for (; First < K; ++First) Remove.push_back(static_cast<int32_t>(First));
    }
    RemoveChars(Remove);
    Remove.clear();
    for (size_t K = BuffS.find(LineBreakChar); K != String::npos; K = BuffS.find(LineBreakChar, K + 1))
        NoteSpaces(BuffS, K + 1, Remove);
    RemoveChars(Remove);
}

void TSection::AppendFinalSpace() {
    TFontObj* Last = Fonts.GetFont(Fonts.Count() - 1);
    if (Last->Pos == Len) ++Last->Pos;
    BuffS += L' ';
    Brk.push_back(twYes);
    XP.push_back(XP.empty() ? 0 : XP.back() + 1);
    ++Len;
}

void TSection::ProcessText(int32_t) {
    if (WhiteSpaceStyle == wsPre) {
        AppendFinalSpace();
        return Finish();
    }
    // Leading spaces (but under pre-wrap) and soft hyphens go; the
    // character before a soft hyphen may end a line with a drawn hyphen.
    std::vector<int32_t> Remove;
    const size_t Text = WhiteSpaceStyle == wsPreWrap ? 0 : NoteSpaces(BuffS, 0, Remove);
    size_t LastKept = String::npos;
    for (size_t K = BuffS.find(SoftHyphen, Text); K != String::npos; K = BuffS.find(SoftHyphen, K + 1)) {
        if (K > Text && BuffS[K - 1] != SoftHyphen) LastKept = K - 1;
        if (LastKept != String::npos && Brk[LastKept] != twNo) Brk[LastKept] = twSoft;
        Remove.push_back(static_cast<int32_t>(K));
    }
    RemoveChars(Remove);
    if (WhiteSpaceStyle != wsPreWrap) CollapseWhiteSpace();
    Finish();
}

void TSection::Finish() {
    Len = static_cast<int32_t>(BuffS.size());
    if (Len == 0) return;
    Brk.push_back(twYes);
    if (!IsPrintCopy()) {
        SIndexList.clear();
        const int32_t* Source = XP.data();
        for (int32_t I = 0; I < Len;) {
            // A run goes on while each position follows the one before.
            SIndexList.push_back({I, Source[I]});
            I = RunEnd(Source, I + 1, Len, Source[I] - I);
        }
        ReleaseSourcePositions();
    }
    if (FDocument) SectionNumber = ++FDocument->SectionCount;
}

std::vector<int32_t> TSection::SourceIndices() const {
    if (!XP.empty()) return XP;
    std::vector<int32_t> Indices;
    Indices.reserve(static_cast<size_t>(Len));
    for (size_t R = 0; R < SIndexList.size(); ++R) {
        const ThtIndexObj& Run = SIndexList[R];
        const int32_t End = R + 1 < SIndexList.size() ? SIndexList[R + 1].Pos : Len;
        for (int32_t P = Run.Pos; P < End; ++P) Indices.push_back(Run.Index + P - Run.Pos);
    }
    return Indices;
}

// ---- Dump ---------------------------------------------------------------------------

void TSection::Dump(int32_t Depth, String& Out) const {
    TSectionBase::Dump(Depth, Out);
    const String Indent(static_cast<size_t>(2 * Depth + 2), L' ');
    if (ContentTop != NotLaidOut || StoredMax.cx != 0)
        Out += Indent + Format(L"widths %d..%d text %d\n", StoredMin.cx, StoredMax.cx, TextWidth);
    for (int32_t I = 0; I < Lines.Count(); ++I) {
        const ThtLineRec& LR = *Lines[I];
        Out += Indent + Format(L"line %d+%d ht %d desc %d before %d after %d img %d indent %d width %d", LR.Start,
                               LR.Ln, LR.LineHt, LR.Descent, LR.SpaceBefore, LR.SpaceAfter, LR.LineImgHt,
                               LR.LineIndent, LR.DrawWidth);
        if (LR.Spaces || LR.Extra) Out += Format(L" justify %d over %d", LR.Extra, LR.Spaces);
        if (LR.Shy) Out += L" shy";
        Out += L"\n";
    }
    for (int32_t I = 0; I < Images.Count(); ++I) Images[I]->Dump(Depth + 1, Out);
    for (int32_t I = 0; I < FormControls.Count(); ++I) FormControls[I]->Dump(Depth + 1, Out);
}

ThtLineRec::ThtLineRec(const ThtDocument* SL) : FirstDraw(SL && SL->InlineList && SL->InlineList->Count() > 0) {}
