#include "html/css/Fonts.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "html/css/PlatformFonts.h"
#include "html/css/StyleList.h"

using namespace std::string_view_literals;

namespace {

// A font height of Pixels, held within the integer range on both sides
// alike, so that the height of any font can be negated and scaled.
int32_t FontHeightOf(double Pixels) {
    return std::max(RoundInRange(Pixels), -std::numeric_limits<int32_t>::max());
}

// Slot holds the value Kept holds: mostly a copy of it, told apart without
// reading a text.
bool SlotAlike(const Variant& Kept, const Variant& Slot) { return Kept.Identical(Slot) || Kept == Slot; }

// SlotAlike for every pair; arrays of copies are compared at once.
bool SlotsAlike(const ThtPropertyArray& Kept, const ThtPropertyArray& Slots) {
    if (Variant::AllIdentical(Kept.data(), Slots.data(), Kept.size())) return true;
    for (size_t I = 0; I < Kept.size(); ++I)
        if (!SlotAlike(Kept[I], Slots[I])) return false;
    return true;
}

}  // namespace

// ---- ThtFont --------------------------------------------------------------------------

void ThtFont::Assign(const ThtFontInfo& Info, int32_t APixelsPerInch) {
    SetName(Info.iName);
    SetHeight(FontHeightOf(-Info.iSize * (APixelsPerInch / 72.0)));
    SetStyle(Info.iStyle);
    bgColor = Info.ibgColor;
    SetColor(Info.iColor);
    SetCharset(Info.iCharSet);
}

void ThtFont::Assign(TPersistent* Source) {
    if (auto* Other = dynamic_cast<ThtFont*>(Source)) {
        SetPixelsPerInch(Other->PixelsPerInch());
        bgColor = Other->bgColor;
        tmHeight = Other->tmHeight;
        tmDescent = Other->tmDescent;
        tmExternalLeading = Other->tmExternalLeading;
        tmAveCharWidth = Other->tmAveCharWidth;
        tmMaxCharWidth = Other->tmMaxCharWidth;
        tmCharset = Other->tmCharset;
        CharExtra = Other->CharExtra;
        EmSize = Other->EmSize;
        ExSize = Other->ExSize;
    }
    ThtFontBase::Assign(Source);
}

// ---- The cache ----------------------------------------------------------------------------

namespace {

// The height GetFontLike looks a font up by (the font's own rounds the
// factor first).
int32_t CacheHeight(double Size, int32_t PixelsPerInch) { return FontHeightOf(-(Size * PixelsPerInch / 72)); }

// Measures Font as its own character set, found with the default set: a
// symbol font keeps the symbol set whatever was asked for.
void Measure(ThtFont& Font) {
    IPlatformFonts& Platform = PlatformFonts();
    const TFontCharset Asked = Font.Charset();
    Font.SetCharset(htDefaultCharSet);
    ThtTextMetrics Metrics;
    if (!Platform.MeasureFont(Font, Metrics)) {
        Font.SetCharset(Asked);
        return;
    }
    Font.SetCharset(Metrics.tmCharSet == htSymbolCharSet ? htSymbolCharSet : Asked);
    if (Font.Charset() != htDefaultCharSet)
        if (ThtTextMetrics Again; Platform.MeasureFont(Font, Again)) Metrics = Again;
    Font.EmSize = Metrics.tmHeight - Metrics.tmInternalLeading;
    Font.ExSize = Font.EmSize / 2;
    Font.tmHeight = Metrics.tmHeight;
    Font.tmDescent = Metrics.tmDescent;
    Font.tmExternalLeading = Metrics.tmExternalLeading;
    Font.tmAveCharWidth = Metrics.tmAveCharWidth;
    Font.tmMaxCharWidth = Metrics.tmMaxCharWidth;
    Font.tmCharset = Metrics.tmCharSet;
}

}  // namespace

ThtFontCache::ThtFontCache() { FFontsByName.SetSorted(true); }

ThtFontCache::~ThtFontCache() { Clear(); }

void ThtFontCache::Clear() {
    for (int32_t I = 0; I < FFontsByName.Count(); ++I) delete FFontsByName.Objects(I);
    FFontsByName.Clear();
    FPropertiesFonts.clear();
}

ThtFont* ThtFontCache::FindCachedFont(const ThtFontInfo& Font, int32_t PixelsPerInch) const {
    int32_t Index;
    if (!FFontsByName.Find(LowerCase(Font.iName), Index)) return nullptr;
    const auto* List = static_cast<ThtFontList*>(FFontsByName.Objects(Index));
    const int32_t Height = CacheHeight(Font.iSize, PixelsPerInch);
    for (int32_t I = 0; I < List->Count(); ++I) {
        ThtFont* Cached = List->Items(I);
        if (Cached->Height() == Height && Cached->Style() == Font.iStyle && Cached->Charset() == Font.iCharSet)
            return Cached;
    }
    return nullptr;
}

ThtFont* ThtFontCache::AddMeasuredFont(const ThtFontInfo& Font, int32_t PixelsPerInch) {
    auto Owned = std::make_unique<ThtFont>();
    ThtFont* Result = Owned.get();
    Result->Assign(Font, PixelsPerInch);
    const String Key = LowerCase(Font.iName);
    int32_t Index;
    if (!FFontsByName.Find(Key, Index)) {
        auto List = std::make_unique<ThtFontList>();
        Index = FFontsByName.AddObject(Key, List.get());
        List.release();
    }
    static_cast<ThtFontList*>(FFontsByName.Objects(Index))->Add(std::move(Owned));
    if (Result->Height() != 0) Measure(*Result);
    return Result;
}

std::unique_ptr<ThtFont> ThtFontCache::GetFontLike(ThtFontInfo& Font, int32_t PixelsPerInch) {
    ThtFont* Cached = FindCachedFont(Font, PixelsPerInch);
    if (!Cached) Cached = AddMeasuredFont(Font, PixelsPerInch);
    auto Result = std::make_unique<ThtFont>();
    Result->Assign(Cached);
    Result->bgColor = Font.ibgColor;
    Result->SetColor(Font.iColor);
    Result->CharExtra = 0;
    if (VarIsInteger(Font.iCharExtra)) {
        Result->CharExtra = ClampToInt32(Font.iCharExtra.AsInt64());
    } else if (VarIsText(Font.iCharExtra) && Font.iCharExtra.AsString() != L"normal") {
        const double Em = Result->EmSize;
        Result->CharExtra = RoundInRange(
            ConvertLengthValue(Font.iCharExtra.AsString(), false, Em, Em, 0, PixelsPerInch));
        Font.iCharExtra = Result->CharExtra;
    }
    return Result;
}

namespace {

// The slots TProperties::BuildFontInfo reads.
constexpr std::array<ThtPropertyIndex, 7> FontSlots = {FontFamily, FontSize,  FontWeight,   FontStyle,
                                                       TextDecoration, Color, LetterSpacing};

// A digest of Prop's FontSlots, alike for alike slots: their types, the
// integers and the lengths and last letters of the texts.
size_t FontSlotsPrint(const TProperties& Prop) {
    size_t Print = 0;
    for (ThtPropertyIndex Index : FontSlots) {
        const Variant& V = Prop.Props[Index];
        const std::wstring_view Text = V.TextValue();
        Print = Print * 31 + V.VarType();
        if (VarIsInteger(V)) Print = Print * 31 + static_cast<size_t>(V.AsInt64());
        if (!Text.empty()) Print = Print * 31 + Text.size() * 65536 + Text.back();
    }
    return Print;
}

}  // namespace

bool ThtFontCache::TPropertiesFont::Describes(const TProperties& Prop) const {
    if (FontBG != Prop.FontBG || CharSet != Prop.CharSet() || PixelsPerInch != Prop.PixelsPerInch()) return false;
    for (size_t I = 0; I < FontSlots.size(); ++I)
        if (!SlotAlike(Slots[I], Prop.Props[FontSlots[I]])) return false;
    return DefFontname == Prop.DefFontname;
}

std::shared_ptr<ThtFont> ThtFontCache::PropertiesFont(const TProperties& Prop) {
    if (FPlatformChanges != PlatformFontsChanges()) {
        // A family installed under the answers before may not be now.
        FPropertiesFonts.clear();
        FPlatformChanges = PlatformFontsChanges();
    }
    // Mostly the font found last, tried first without a print; the print
    // passes over the others without comparing slots.
    if (FLastPropertiesFont < FPropertiesFonts.size() && FPropertiesFonts[FLastPropertiesFont].Describes(Prop))
        return FPropertiesFonts[FLastPropertiesFont].Font;
    const size_t Print = FontSlotsPrint(Prop);
    for (size_t K = 1; K < FPropertiesFonts.size(); ++K) {
        const size_t I = (FLastPropertiesFont + K) % FPropertiesFonts.size();
        if (FPropertiesFonts[I].SlotsPrint == Print && FPropertiesFonts[I].Describes(Prop)) {
            FLastPropertiesFont = I;
            return FPropertiesFonts[I].Font;
        }
    }
    ThtFontInfo Info;
    Prop.BuildFontInfo(Info);
    TPropertiesFont Made{{}, Print, Prop.DefFontname, Prop.FontBG, Prop.CharSet(), Prop.PixelsPerInch(),
                         GetFontLike(Info, Prop.PixelsPerInch())};
    for (size_t I = 0; I < FontSlots.size(); ++I) Made.Slots[I] = Prop.Props[FontSlots[I]];
    if (FPropertiesFonts.size() < PropertiesFontsKept) {
        FLastPropertiesFont = FPropertiesFonts.size();
        FPropertiesFonts.push_back(std::move(Made));
    } else {
        FLastPropertiesFont = FNextReplaced;
        FPropertiesFonts[FNextReplaced] = std::move(Made);
        FNextReplaced = (FNextReplaced + 1) % PropertiesFontsKept;
    }
    return FPropertiesFonts[FLastPropertiesFont].Font;
}

ThtFontCache& FontCacheInstance() {
    static ThtFontCache Cache;
    return Cache;
}

// ---- Families -----------------------------------------------------------------------------

namespace {

// The first family of the list that is installed; empty when none is.
String FirstInstalledFamily(std::wstring_view Families) {
    static const struct {
        std::wstring_view Generic;
        const wchar_t* Face;
    } Generics[] = {{L"serif", L"Times New Roman"},
                    {L"monospace", L"Courier New"},
                    {L"sans-serif", L"Arial"},
                    {L"cursive", L"Lucida Handwriting"},
                    {L"helvetica", L"Arial"}};
    std::wstring_view Rest = Families;
    while (!Rest.empty()) {
        const size_t Comma = Rest.find(L',');
        std::wstring_view Entry = TrimmedView(Rest.substr(0, Comma));
        Rest = Comma == std::wstring_view::npos ? std::wstring_view() : Rest.substr(Comma + 1);
        if (Entry.empty()) break;
        for (const auto& G : Generics)
            if (TTextEqual()(Entry, G.Generic)) Entry = G.Face;
        if (Entry.size() >= 2 && (Entry.front() == L'"' || Entry.front() == L'\'') && Entry.back() == Entry.front())
            Entry = Entry.substr(1, Entry.size() - 2);
        if (String Name(Entry); PlatformFonts().FontInstalled(Name)) return Name;
    }
    return String();
}

}  // namespace

String ResolveFontFamily(std::wstring_view Families) {
    // A page names few family lists, each for many elements: the last
    // answers hold until other fonts are put in place.
    struct TResolved {
        String Families, Name;
    };
    static thread_local std::array<TResolved, 8> Resolved;
    static thread_local size_t Next = 0;
    static thread_local uint32_t Changes = PlatformFontsChanges();
    if (Changes != PlatformFontsChanges()) {
        Resolved.fill({});
        Changes = PlatformFontsChanges();
    }
    for (const TResolved& R : Resolved)
        if (R.Families == Families && !R.Name.empty()) return R.Name;
    String Name = FirstInstalledFamily(Families);
    if (!Name.empty()) {
        Resolved[Next] = {String(Families), Name};
        Next = (Next + 1) % Resolved.size();
    }
    return Name;
}

// ---- The font side of the properties ----------------------------------------------------

void TProperties::BuildFontInfo(ThtFontInfo& Info) const {
    Info.ibgColor = FontBG;
    Info.iColor = VarIsInteger(Props[Color]) ? static_cast<TColor>(Props[Color].AsInt64()) : 0;
    const std::wstring_view Weight = Props[FontWeight].TextValue(), Decoration = Props[TextDecoration].TextValue(),
                            Style = Props[FontStyle].TextValue();
    Info.iStyle = TFontStyles();
    // A weight that begins with a letter ("normal", "lighter") is no number.
    const bool MayBeNumber = !Weight.empty() && !((Weight.front() | 0x20) >= L'a' && (Weight.front() | 0x20) <= L'z');
    if (Weight.find(L"bold") != Weight.npos || (MayBeNumber && StrToIntDef(String(Weight), 0) >= 600))
        Info.iStyle.Include(fsBold);
    if (Style == L"italic"sv || Style == L"oblique"sv) Info.iStyle.Include(fsItalic);
    if (Decoration.find(L"underline") != Decoration.npos) Info.iStyle.Include(fsUnderline);
    if (Decoration.find(L"line-through") != Decoration.npos) Info.iStyle.Include(fsStrikeOut);
    Info.iSize = 0;
    SlotAsFloat(Props[FontSize], Info.iSize);
    Info.iCharSet = FCharSet;
    Info.iCharExtra = Props[LetterSpacing];
    Info.iName = ResolveFontFamily(Props[FontFamily].TextValue());
    if (Info.iName.empty()) Info.iName = DefFontname;
}

ThtFont* TProperties::Font() const {
    if (!TheFont) TheFont = FontCacheInstance().PropertiesFont(*this);
    return TheFont.get();
}

void TProperties::GetFontInfo(TFontInfoArray& AFI) const {
    if (FIArray) AFI.Assign(*FIArray);
}

TFontInfoArray& TProperties::FIArrayToChange() {
    if (FIArray && FIArray.use_count() == 1) return *FIArray;
    auto Own = std::make_shared<TFontInfoArray>();
    if (FIArray) Own->Assign(*FIArray);
    FIArray = std::move(Own);
    return *FIArray;
}

// ---- The fonts of a link's states -----------------------------------------------------------

namespace {

// State becomes the link at LinkIndex in pseudo-class Pseudo, inheriting
// from Parent. The state stands in the link's place: its ancestors are the
// link's, so it need not stand on the stack.
void CascadePseudoState(TProperties& State, const TProperties& Parent, TStyleList* Styles, int32_t LinkIndex,
                        const String& Pseudo) {
    const TProperties& Link = *State.PropStack->Items(LinkIndex);
    State.Inherit(Link.PropTag, Parent);
    State.Combine(Styles, Link.PropSym, Link.PropTag, Link.PropClass, Link.PropID, Pseudo, Link.PropTitle,
                  Link.PropStyle, nullptr, LinkIndex - 1);
    State.SetFontBG();
}

// What an ancestor of a link shows the descendant rules: they match its
// tag, class, id and pseudo-class.
struct TAncestorNames {
    String Tag, Class, ID, Pseudo;

    explicit TAncestorNames(const TProperties& Entry)
        : Tag(Entry.PropTag), Class(Entry.PropClass), ID(Entry.PropID), Pseudo(Entry.PropPseudo) {}
    bool Names(const TProperties& Entry) const {
        return Tag == Entry.PropTag && Class == Entry.PropClass && ID == Entry.PropID && Pseudo == Entry.PropPseudo;
    }
};

// The fonts of a link's visited, hovered and visited-hovered states with
// everything their cascades read: the link's entry as the states inherit
// from it and look rules up by it, the entries above it, the style list's
// rules and the platform's fonts.
class TLinkStateFonts {
public:
    TLinkStateFonts(const TProperties& Link, const TPropStack& Stack, int32_t Index, uint64_t AStylesStamp)
        : StylesStamp(AStylesStamp), PlatformChanges(PlatformFontsChanges()), Props(Link.Props),
          Originals(Link.Originals), DefFontname(Link.DefFontname), Tag(Link.PropTag), Class(Link.PropClass),
          ID(Link.PropID), Title(Link.PropTitle), DefPointSize(Link.DefPointSize()), FontBG(Link.FontBG),
          CodePage(Link.CodePage()), CharSet(Link.CharSet()), PixelsPerInch(Link.PixelsPerInch()), Sym(Link.PropSym),
          InLink(Link.InLink), QuirksMode(Link.UseQuirksMode()) {
        for (int32_t I = 1; I < Index; ++I) Ancestors.emplace_back(*Stack.Items(I));
    }

    bool Holds(const TProperties& Link, const TPropStack& Stack, int32_t Index, uint64_t AStylesStamp) const {
        if (StylesStamp != AStylesStamp || PlatformChanges != PlatformFontsChanges() ||
            Ancestors.size() + 1 != static_cast<size_t>(std::max(Index, 1)) || Sym != Link.PropSym ||
            InLink != Link.InLink || QuirksMode != Link.UseQuirksMode() || PixelsPerInch != Link.PixelsPerInch() ||
            FontBG != Link.FontBG || CodePage != Link.CodePage() || CharSet != Link.CharSet() ||
            DefPointSize != Link.DefPointSize() || Tag != Link.PropTag || Class != Link.PropClass ||
            ID != Link.PropID || Title != Link.PropTitle || DefFontname != Link.DefFontname ||
            Originals != Link.Originals || !SlotsAlike(Props, Link.Props))
            return false;
        for (int32_t I = 1; I < Index; ++I)
            if (!Ancestors[static_cast<size_t>(I - 1)].Names(*Stack.Items(I))) return false;
        return true;
    }

    std::shared_ptr<TFontInfoArray> Fonts;  // the four fonts of the link last cascaded here

private:
    uint64_t StylesStamp;
    uint32_t PlatformChanges;
    ThtPropertyArray Props;
    std::array<bool, PropIndicesCount> Originals;
    String DefFontname, Tag, Class, ID, Title;
    double DefPointSize;
    TColor FontBG;
    int32_t CodePage;
    TFontCharset CharSet;
    int32_t PixelsPerInch;
    TElemSymb Sym;
    bool InLink, QuirksMode;
    std::vector<TAncestorNames> Ancestors;  // the stack's entries 1 to the link's parent
};

// Links mostly stand in a few alike places of a page: the state fonts of
// the last few places a thread cascaded are kept.
struct TKnownLinkStates {
    static constexpr size_t Kept = 4;

    void Keep(TLinkStateFonts&& Known, std::shared_ptr<TFontInfoArray> Fonts) {
        Known.Fonts = std::move(Fonts);
        if (States.size() < Kept) {
            States.push_back(std::move(Known));
        } else {
            States[NextReplaced] = std::move(Known);
            NextReplaced = (NextReplaced + 1) % Kept;
        }
    }

    std::vector<TLinkStateFonts> States;
    size_t NextReplaced = 0;
};

TKnownLinkStates& KnownLinkStates() {
    static thread_local TKnownLinkStates Known;
    return Known;
}

class TCachedPropertyFonts : public IPropertyFonts {
public:
    int32_t EmSize(const TProperties& Prop) override { return Prop.Font()->EmSize; }
    int32_t ExSize(const TProperties& Prop) override { return Prop.Font()->ExSize; }

    void AssignLinkFontInfos(TProperties& Prop, TStyleList* Styles, int32_t Index) override {
        if (!Prop.PropStack) ListIndexError(Index);
        TPropStack& Stack = *Prop.PropStack;
        TProperties& Link = *Stack.ItemToChange(Index);
        Link.SetFontBG();
        // A style attribute's declarations are not compared: such a link
        // is cascaded every time.
        const bool Kept = !Link.PropStyle;
        const uint64_t StylesStamp = Styles ? Styles->RulesStamp() : 0;
        TKnownLinkStates& Known = KnownLinkStates();
        if (Kept)
            for (const TLinkStateFonts& States : Known.States)
                if (States.Holds(Link, Stack, Index, StylesStamp)) {
                    // Links in alike places share their fonts, the plain one
                    // too: it is made of what Holds compares. They are
                    // copied before a change.
                    Prop.FIArray = States.Fonts;
                    return;
                }
        auto Fonts = std::make_shared<TFontInfoArray>();
        auto& Infos = Fonts->Ar;
        Link.BuildFontInfo(Infos[0]);
        const auto NewState = [&] { return TProperties(&Stack, Link.UseQuirksMode(), Link.PixelsPerInch()); };
        TProperties Visited = NewState(), VisitedHover = NewState(), Hover = NewState();
        static const String VisitedState(L"visited"), HoverState(L"hover");
        CascadePseudoState(Visited, Link, Styles, Index, VisitedState);
        Visited.BuildFontInfo(Infos[1]);
        CascadePseudoState(VisitedHover, Visited, Styles, Index, HoverState);
        VisitedHover.BuildFontInfo(Infos[3]);
        CascadePseudoState(Hover, Link, Styles, Index, HoverState);
        Hover.BuildFontInfo(Infos[2]);
        Prop.FIArray = Fonts;
        if (Kept) Known.Keep(TLinkStateFonts(Link, Stack, Index, StylesStamp), std::move(Fonts));
    }
};

}  // namespace

IPropertyFonts& SystemPropertyFonts() {
    static TCachedPropertyFonts Fonts;
    return Fonts;
}
