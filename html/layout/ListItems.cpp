// List items and horizontal rules: their construction from the list's and
// the element's attributes, and their layout.
#include <algorithm>
#include <optional>

#include "frame/SysUtils.h"
#include "html/input/StyleUn.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"
#ifdef _WIN32
#include "html/pictures/ImageLoader.h"
#endif

namespace {

// A margin-left of the properties as given that counts as zero: unset, or
// a length of 0.
bool IsZeroLength(const Variant& V) {
    // Text counts only if it starts with a digit 0 or a point, because wcstod also gives 0 for
    // words it can't read: "auto" is rejected, "0px" and ".0em" count, and "0.5em" fails the final
    // comparison.
    if (VarIsText(V)) {
        const String S = Trim(V.AsString());
        return !S.empty() && (S[0] == L'0' || S[0] == L'.') && std::wcstod(S.c_str(), nullptr) == 0;
    }
    // An unset value gives false here, which is why the TBlockLI constructor tests VarIsUnset
    // separately.
    return VarIsInteger(V) && !VarIsUnset(V) && V.AsInt64() == 0;
}

// The roman numeral of 1 to 26.
String RomanNumeral(int32_t N) {
    static const wchar_t* const Units[] = {L"", L"i", L"ii", L"iii", L"iv", L"v", L"vi", L"vii", L"viii", L"ix"};
    // Tens become repeated x and the units come from the table, whose empty first entry serves the
    // round numbers: 24 is "xx" + "iv", 20 is "xx" + "". N must not be negative, as it is both a
    // length and an index.
    return String(N / 10, L'x') + Units[N % 10];
}

ThtBulletStyle OrderedStyle(Char IndexType) {
    switch (IndexType) {
    case L'A':
        return lbUpperAlpha;
    case L'I':
        return lbUpperRoman;
    case L'a':
        return lbLowerAlpha;
    case L'i':
        return lbLowerRoman;
    default:
        return lbDecimal;
    }
}

ThtBulletStyle UnorderedStyle(Char IndexType, int32_t ListLevel) {
    switch (IndexType) {
    case L'c':
        return lbCircle;
    case L'd':
        return lbDisc;
    case L's':
        return lbSquare;
    default: {
        static constexpr ThtBulletStyle ByLevel[] = {lbSquare, lbDisc, lbCircle};
        // A C++ remainder takes the sign of the dividend, so 3 is added and the remainder taken
        // again to keep the index within 0 to 2. Level 1 gives a disc, 2 a circle, 3 a square, and
        // -1 becomes 2, a circle.
        return ByLevel[((ListLevel % 3) + 3) % 3];
    }
    }
}

}  // namespace

// Empty text means there is nothing to write, and DrawMarker then goes on to try a drawn bullet.
// Decimal numbers are used as they are, also zero and negative ones, while letters and numerals
// stop at 26: item 30 is "30.", "z." or "xxvi.".
String ListMarkerText(ThtBulletStyle Style, int32_t Number) {
    const int32_t N = std::min(Number, 26);
    switch (Style) {
    case lbDecimal:
        return IntToStr(Number) + L".";
    case lbLowerAlpha:
    case lbUpperAlpha:
        // Below 1 there is no letter: the offset N - 1 would fall before the start of the
        // alphabet. 1 gives "a.", 3 gives "c.".
        if (N < 1) return String();
        return String(1, static_cast<Char>((Style == lbLowerAlpha ? L'a' : L'A') + N - 1)) + L".";
    case lbLowerRoman:
        return N < 1 ? String() : RomanNumeral(N) + L".";
    case lbUpperRoman:
        return N < 1 ? String() : UpperCase(RomanNumeral(N)) + L".";
    default:
        return String();
    }
}

// ---- TBlockLI ----------------------------------------------------------------------

TBlockLI::TBlockLI(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop, TElemSymb Sy,
                   bool APlain, Char AIndexType, int32_t AListNumb, int32_t ListLevel)
    : TBlock(Parent, Attributes, Prop), FListNumb(AListNumb), FListFont(std::make_unique<ThtFont>()) {
    // lbBlank stands for "the style names no type" and also covers a null Prop. The branches below
    // then fall back on the type letter, the nesting level or a disc.
    const ThtBulletStyle S = Prop ? Prop->GetListStyleType() : lbBlank;
    if (S != lbBlank) FListStyleType = S;
    // This refers into the margin array itself, so every test on it is made before the single
    // write that follows the switch.
    const Variant& MarginLeftGiven = MargArrayO()[MarginLeft];
    std::optional<int32_t> ListMarginLeft;  // the left margin the list gives when the style gives none
    switch (Sy) {
    case OLSy:
        FListType = Ordered;
        if (S == lbBlank) FListStyleType = OrderedStyle(AIndexType);
        break;
    case ULSy:
    case DirSy:
    case MenuSy:
        FListType = Unordered;
        // A plain or inline list loses its bullet even when the style names one, since this is
        // tested before S.
        if (APlain || FDisplay == pdInline)
            FListStyleType = lbNone;
        else if (S == lbBlank)
            FListStyleType = UnorderedStyle(AIndexType, ListLevel);
        break;
    case DLSy:
        FListType = Definition;
        break;
    // Every other element symbol is an item standing alone. A missing or zero left margin becomes
    // 16, the same distance at which DrawMarker places images and circles left of the content.
    default:
        FListType = liAlone;
        if (S == lbBlank) FListStyleType = lbDisc;
        if (VarIsUnset(MarginLeftGiven) || IsZeroLength(MarginLeftGiven)) ListMarginLeft = 16;
    }
    // List elements get 0 only where no margin is given; a given one leaves ListMarginLeft empty
    // and the array untouched.
    if (VarIsUnset(MarginLeftGiven) && (Sy == OLSy || Sy == ULSy || Sy == DirSy || Sy == MenuSy || Sy == DLSy))
        ListMarginLeft = 0;
    if (ListMarginLeft) MargArrayOToChange()[MarginLeft] = *ListMarginLeft;
    if (!Prop) return;
    FListFont->Assign(Prop->Font());
    if (const String Url = Prop->GetListStyleImage(); !Url.empty()) Image = TImageObj::SimpleCreate(MyCell.get(), Url);
}

TBlockLI::TBlockLI(TCellBasic* Parent, const TBlockLI& Source)
    : TBlock(Parent, Source),
      FListType(Source.FListType),
      FListNumb(Source.FListNumb),
      FListStyleType(Source.FListStyleType),
      FListFont(std::make_unique<ThtFont>()) {
    // The copy owns its own font and image, so either item can be destroyed first. The image is
    // copied into this item's cell, not the source's.
    FListFont->Assign(Source.FListFont.get());
    if (Source.Image) Image.reset(static_cast<TImageObj*>(Source.Image->CreateCopy(MyCell.get()).release()));
}

TBlockLI::~TBlockLI() = default;

std::unique_ptr<THtmlNode> TBlockLI::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TBlockLI>(Parent, *this);
}

int32_t TBlockLI::DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef,
                             int32_t AWidth, int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                             int32_t& Curs) {
#ifdef _WIN32
    // An image that turned out to be the error image is dropped for good, so DrawMarker falls back
    // to the item's number or bullet.
    if (Image) {
        Image->DrawLogicInline(Canvas, nullptr, 100, 0);
        if (Image->Image() == ErrorImage()) Image.reset();
    }
#endif
    // Zero means that no line has been noted. An item without any line keeps it, and Draw1 then
    // draws no marker.
    FirstLineHt = 0;
    if (!FDocument) return TBlock::DrawLogic1(Canvas, X, Y, XRef, YRef, AWidth, AHeight, BlHt, IMgr, MaxWidth, Curs);
    // The first line laid out inside the item, however deep, notes its
    // baseline; the note ends with the item's layout, also when that fails.
    struct TFirstLineNote {
        ThtDocument& Doc;
        // The pointer goes to null and not back to an earlier value, so an item nested in this one
        // leaves null behind for the rest of the outer item's layout.
        ~TFirstLineNote() { Doc.FirstLineHtPtr = nullptr; }
    } Note{*FDocument};
    FDocument->FirstLineHtPtr = &FirstLineHt;
    return TBlock::DrawLogic1(Canvas, X, Y, XRef, YRef, AWidth, AHeight, BlHt, IMgr, MaxWidth, Curs);
}

// ---- THRBlock -----------------------------------------------------------------------

THRBlock::THRBlock(TCellBasic* Parent, const THRBlock& Source) : TBlock(Parent, Source), Align(Source.Align) {
    // MyHRule points at a child of the cell, and the copy must point at its own child. The rule's
    // position in the source cell finds its counterpart, which relies on the copied cell keeping
    // the order of its children.
    const int32_t Rule = Source.MyCell->IndexOf(Source.MyHRule);
    if (Rule >= 0) MyHRule = (*MyCell)[Rule];
}

std::unique_ptr<THtmlNode> THRBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<THRBlock>(Parent, *this);
}

int32_t THRBlock::FindWidth(ThtMeasuringCanvas*, int32_t AWidth, int32_t, int32_t) {
    // An absolutely positioned rule gets no alignment shift. The change stays in the block.
    if (FPositioning == posAbsolute) Align = Left;
    ThtMarginArray& MA = MargArray;
    // Auto margins must become numbers before the sums below; the alignment shift is what places
    // the rule instead.
    for (ThtPropertyIndex Side : {MarginLeft, MarginRight})
        if (MA[Side] == AutoSentinel) MA[Side] = 0;
    const int32_t L = MA[MarginLeft] + MA[PaddingLeft] + MA[BorderLeftWidth];
    const int32_t R = MA[MarginRight] + MA[PaddingRight] + MA[BorderRightWidth];
    const int32_t Room = AWidth - L - R;
    const int32_t Given = MA[piWidth];
    // A given width never exceeds the room, nor goes below nothing when the
    // frame alone is wider than the room.
    const int32_t W = Given > 0 ? std::max(0, std::min(Given, Room)) : std::max(Room, 15);
    // Without a positive given width the rule fills the room, but takes at least 15: a room of 8
    // gives 15, and the negative difference then causes no shift.
    MA[piWidth] = W;
    // Alignment works by widening the left margin. With AWidth 500 and 10 on each side the room is
    // 480; a width of 200 leaves 280, so a centered rule moves by 140 and a right one by 280.
    if (Align != Left && Room - W > 0) MA[MarginLeft] += Align == Centered ? (Room - W) / 2 : Room - W;
    const int32_t Thickness = MA[piHeight];
    // The block's height, once it is a real number, replaces the rule's own thickness. The cast
    // also covers a null MyHRule, and a print copy keeps the thickness it was copied with.
    if (auto* Rule = dynamic_cast<THorzLine*>(MyHRule);
        Rule && !IsPrintCopy() && Thickness != AutoSentinel && Thickness != UnsetSentinel)
        Rule->VSize = std::max(0, Thickness);
    return W;
}

// ---- THorzLine ----------------------------------------------------------------------

THorzLine::THorzLine(TCellBasic* Parent, const TAttributeList* L, TProperties* Prop) : TSectionBase(Parent, L, Prop) {
    if (FDisplay == pdUnassigned) FDisplay = pdBlock;
    // What the rule stores goes to the element's properties, where a value
    // the element's style gives stays; the rule keeps them as they end.
    const auto Store = [&](ThtPropertyIndex Index, const Variant& Value) {
        // Without properties a width is lost, while a color still survives in the rule's own
        // member.
        if (Prop) Prop->Assign(Value, Index);
    };
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case AlignSy: {
            const String S = LowerCase(A.Name);
            if (S == L"left") Align = Left;
            if (S == L"right") Align = Right;
            break;
        }
        case ColorSy:
            if (TColor C; ParseColorValue(A.Name, false, C)) {
                Color = C;
                Store(ThtPropertyIndex::Color, C);
            }
            break;
        case NoShadeSy:
            NoShade = true;
            break;
        case SizeSy:
            // Sizes outside 1 to 20 are ignored, not clamped: 25 leaves the default thickness.
            if (A.Value >= 1 && A.Value <= 20) VSize = A.Value;
            break;
        case WidthSy:
            // A percentage is stored as text to keep its sign, and dropped above 100. A plain
            // number has no upper limit here, because FindWidth cuts it to the room.
            if (A.Value < 1) break;
            if (A.Name.find(L'%') == String::npos)
                Store(piWidth, A.Value);
            else if (A.Value <= 100)
                Store(piWidth, Trim(A.Name));
            break;
        default:
            break;
        }
    }
    if (!Prop) return;
    // Draw1 draws the shaded outline only while the style gives no border style.
    UseDefBorder = !Prop->BorderStyleNotBlank();
    // The thickness replaces any height the style gives.
    Prop->Props[piHeight] = VSize;
    // Kept only after the height is written, so that the kept properties include it.
    FProperties = KeepProperties(*Prop);
    // From here on the style overrides what the color and align attributes set in the loop above.
    if (const TColor C = Prop->GetOriginalForegroundColor(); C != clNone) Color = C;
    const Variant& TextAlignGiven = Prop->Props[TextAlign];
    if (VarIsText(TextAlignGiven) && Prop->Originals[TextAlign]) {
        const String S = TextAlignGiven.AsString();
        if (S == L"left") Align = Left;
        if (S == L"right") Align = Right;
        if (S == L"center") Align = Centered;
    }
}

THorzLine::THorzLine(TCellBasic* Parent, const THorzLine& Source)
    : TSectionBase(Parent, Source),
      VSize(Source.VSize),
      Color(Source.Color),
      Align(Source.Align),
      UseDefBorder(Source.UseDefBorder),
      NoShade(Source.NoShade),
      BkGnd(Source.BkGnd) {}

std::unique_ptr<THtmlNode> THorzLine::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<THorzLine>(Parent, *this);
}

int32_t THorzLine::DrawLogic1(ThtMeasuringCanvas*, int32_t X, int32_t Y, int32_t, int32_t, int32_t AWidth, int32_t,
                              int32_t, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) {
    YDraw = ContentTop = DrawTop = Y;
    // Curs is not advanced: a rule takes up no cursor positions.
    StartCurs = Curs;
    // Beside a float the rule starts at its edge and is shortened by it,
    // down to nothing.
    Indent = std::max(0, IMgr.LeftIndent(Y) - X);
    // With X 10, a left edge at 60 and a right side at 290, Indent is 50, and an AWidth of 300 is
    // cut to 280 - 50 = 230.
    Width = std::max(0, std::min(AWidth, IMgr.RightSide(Y) - X) - Indent);
    MaxWidth = Width;
    SectionHeight = DrawHeight = VSize;
    ContentBot = DrawBot = SatAdd(Y, VSize);
    return VSize;
}

void THorzLine::CopySelectedText() {
    // In copied text a rule is one line break, two characters long. Without a document or a copy
    // buffer nothing is added.
    if (FDocument && FDocument->CB) FDocument->CB->AddText(L"\r\n", 2);
}
