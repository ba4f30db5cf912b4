/*
 * Keeps an element's style as an array of variant slots, one per property id, and turns the slots
 * into the enums, pixels and strings a caller asks for. Inherit fills the slots from a parent,
 * Assign stores declared values and marks them in Originals, and the getters read the result. A
 * slot may be empty, unset, text or a number, so its kind decides how it is read. Originals
 * separates values given for the element from those that merely came down to it. Renew reuses an
 * old entry in place of making a new one, and slots that already match are not written again.
 */
#include "html/css/Properties.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "html/css/Fonts.h"
#include "html/css/PlatformFonts.h"
#include "html/css/StyleList.h"
#include "frame/Pool.h"
#include "html/input/HtmlBuffer.h"

using namespace std::string_view_literals;

// The position in this list is the property id, so the order must follow ThtPropertyIndex: a name
// inserted at the wrong place would shift the ids of all names after it.
const std::array<const wchar_t*, PropertyIndexCount> PropertyNames = {
    L"font-family", L"font-size", L"font-style", L"font-weight", L"text-align", L"text-decoration",
    L"letter-spacing", L"color", L"background-color", L"background-image", L"background-position",
    L"background-repeat", L"background-attachment", L"box-sizing", L"margin-top", L"margin-right",
    L"margin-bottom", L"margin-left", L"padding-top", L"padding-right", L"padding-bottom", L"padding-left",
    L"border-top-width", L"border-right-width", L"border-bottom-width", L"border-left-width",
    L"border-top-color", L"border-right-color", L"border-bottom-color", L"border-left-color",
    L"border-top-style", L"border-right-style", L"border-bottom-style", L"border-left-style", L"min-height",
    L"min-width", L"max-height", L"max-width", L"width", L"height", L"top", L"right", L"bottom", L"left",
    L"thv-border-spacing-horz", L"thv-border-spacing-vert", L"visibility", L"line-height", L"vertical-align",
    L"position", L"z-index", L"list-style-type", L"list-style-image", L"float", L"clear", L"text-indent",
    L"page-break-before", L"page-break-after", L"page-break-inside", L"text-transform", L"word-wrap",
    L"font-variant", L"border-collapse", L"overflow", L"display", L"empty-cells", L"white-space", L"margin",
    L"padding", L"border-width", L"border", L"border-top", L"border-right", L"border-bottom", L"border-left",
    L"font", L"background", L"list-style", L"border-color", L"border-style", L"border-spacing"};

namespace {

// The length and three letters tell the names well enough apart; those
// with equal hashes are compared whole, without regard to case.
struct TPropertyNameHash {
    // Setting bit 0x20 folds the case of ASCII letters, so names that TTextEqual takes for equal
    // also hash alike. Both "color" and "COLOR" give 5 ^ 0x6300 ^ 0x6C0000 ^ 0x72000000 =
    // 0x726C6305. The empty name is answered first, as it has no letter to read.
    size_t operator()(std::wstring_view Name) const noexcept {
        const auto Letter = [&](size_t I) { return static_cast<size_t>(Name[I] | 0x20); };
        return Name.empty() ? 0 : Name.size() ^ Letter(0) << 8 ^ Letter(Name.size() / 2) << 16 ^ Letter(Name.size() - 1) << 24;
    }
};

// The names as strings, in id order, and the ids by name; made on first use.
struct TPropertyNameTable {
    std::array<String, PropertyIndexCount> Names;
    std::unordered_map<std::wstring_view, ThtPropertyIndex, TPropertyNameHash, TTextEqual> Ids;  // views of Names

    TPropertyNameTable() {
        for (int32_t I = 0; I < PropertyIndexCount; ++I) {
            Names[static_cast<size_t>(I)] = PropertyNames[static_cast<size_t>(I)];
            // The key views the string stored on the line above, so the name must be in place
            // first. Changing Names or moving the table afterwards could leave the keys dangling.
            Ids.emplace(Names[static_cast<size_t>(I)], static_cast<ThtPropertyIndex>(I));
        }
    }
};

const TPropertyNameTable& PropertyNameTable() {
    static const TPropertyNameTable Table;
    return Table;
}

// Not owned; null stands for SystemPropertyFonts().
IPropertyFonts* FontLayer = nullptr;

// Raised before it is read, so the first entry made gets 1.
int32_t ProcessIDCounter = 0;

// What Inherit does with a slot when the parent is an ordinary element.
enum TInheritance { inCopied, inNotInherited, inUnset, inWordWrap };

// The first test needs the ids from MarginTop to piLeft to be neighbours. An id that is named
// nowhere here is copied from the parent, so a new property that must not inherit has to be added
// to the switch.
constexpr TInheritance InheritanceOf(int32_t Index) {
    if (Index >= MarginTop && Index <= piLeft) return inUnset;
    switch (Index) {
    case BackgroundColor:
    case BackgroundImage:
    case BackgroundPosition:
    case BackgroundRepeat:
    case BackgroundAttachment:
    case Position:
    case Float:
    case Clear:
    case PageBreakBefore:
    case PageBreakAfter:
    case PageBreakInside:
    case BorderCollapse:
    case OverFlow:
    case piDisplay: return inNotInherited;
    case WordWrap: return inWordWrap;
    default: return inCopied;
    }
}

// Worked out at compile time, as SlotsInherited needs the number for the size of its array; each
// comparison adds 0 or 1.
constexpr size_t SlotCountOf(TInheritance Kind) {
    size_t Count = 0;
    for (int32_t I = 0; I < PropIndicesCount; ++I) Count += InheritanceOf(I) == Kind;
    return Count;
}

// The slots Inherit treats as Kind, in id order.
template <TInheritance Kind>
constexpr auto SlotsInherited = [] {
    // The size comes from the same test that fills the array, so the loop below ends with each
    // place taken and none exceeded.
    std::array<ThtPropertyIndex, SlotCountOf(Kind)> Result{};
    size_t Count = 0;
    for (int32_t I = 0; I < PropIndicesCount; ++I)
        if (InheritanceOf(I) == Kind) Result[Count++] = static_cast<ThtPropertyIndex>(I);
    return Result;
}();
// Inherit treats WordWrap by name and runs no loop over this kind; a second slot of the kind would
// be left out without notice, so the build stops instead.
static_assert(SlotsInherited<inWordWrap>.size() == 1 && SlotsInherited<inWordWrap>[0] == WordWrap);

bool IsEmptyOrUnset(const Variant& V) { return V.VarType() == varEmpty || VarIsUnset(V); }

// Text = Value, passed over when Text reads so already, as a renewed
// entry's texts mostly do: a comparison costs less than a copy.
void AssignString(String& Text, const String& Value) {
    if (Text != Value) Text = Value;
}

// Slot = Value, passed over when Slot holds a copy of Value already, as
// most slots of an entry renewed for a sibling do: the check costs less
// than the assignment.
void AssignSlot(Variant& Slot, const Variant& Value) {
    if (!Slot.Identical(Value)) Slot = Value;
}

}  // namespace

// Clamping comes before the conversion because a double outside the range of int32_t has no
// defined result when converted: 1e12 gives 2147483647. NaN would pass through the clamp, so it is
// answered with 0 first.
int32_t RoundInRange(double Value) {
    if (std::isnan(Value)) return 0;
    constexpr double Low = std::numeric_limits<int32_t>::min(), High = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Round(std::clamp(Value, Low, High)));
}

// Reads a number from a slot whether it was stored as text, as a floating value or as an integer.
// A value of another kind returns false and leaves Value as it was.
bool SlotAsFloat(const Variant& V, double& Value) {
    if (VarIsText(V)) return CssTextToFloat(V.TextValue(), Value);
    switch (V.VarType()) {
    case varSingle:
    case varDouble:
    case varCurrency: Value = V.AsDouble(); return true;
    default:
        if (!VarIsInteger(V)) return false;
        Value = static_cast<double>(V.AsInt64());
        return true;
    }
}

const String& PropertyName(ThtPropertyIndex Index) { return PropertyNameTable().Names[static_cast<size_t>(Index)]; }

// Index is written only when the name is found. The search disregards case, through the hash and
// TTextEqual.
bool FindPropertyIndex(const String& Name, ThtPropertyIndex& Index) {
    const auto& Ids = PropertyNameTable().Ids;
    const auto Found = Ids.find(Name);
    if (Found == Ids.end()) return false;
    Index = Found->second;
    return true;
}

IPropertyFonts& PropertyFonts() { return FontLayer ? *FontLayer : SystemPropertyFonts(); }

IPropertyFonts* SetPropertyFonts(IPropertyFonts* Fonts) { return std::exchange(FontLayer, Fonts); }

// ---- Construction and copying -----------------------------------------------------

const Variant& FreshSlotValue(ThtPropertyIndex Index) {
    // Static, since the function returns references that must outlive the call.
    static const Variant Unset(UnsetSentinel), Zero(0), Empty;
    // This range goes beyond the one InheritanceOf calls inUnset: the two border spacing slots
    // start unset too, but a child then copies them from its parent.
    if (Index >= MarginTop && Index <= BorderSpacingVert) return Unset;
    return Index == ZIndex ? Zero : Empty;
}

namespace {

// The slots of a fresh TProperties, each made in its place.
Variant FreshSlot(size_t Index) {
    // The same cases as in FreshSlotValue. The two must change together, because HasBorderStyle
    // recognises untouched slots by comparing them with that function's value.
    if (Index >= MarginTop && Index <= BorderSpacingVert) return UnsetSentinel;
    return Index == ZIndex ? Variant(0) : Variant();
}

template <size_t... Index>
ThtPropertyArray FreshSlots(std::index_sequence<Index...>) {
    return {FreshSlot(Index)...};
}

}  // namespace

// Draws a new ID for each entry made this way; the other constructors all come through here, and a
// copy then replaces the ID with its source's.
TProperties::TProperties() : Props(FreshSlots(std::make_index_sequence<PropIndicesCount>())), ID(++ProcessIDCounter) {}

namespace {

// What a new TProperties holds: Renew takes its values from here.
const TProperties& FreshProperties() {
    static const TProperties Fresh;
    return Fresh;
}

}  // namespace

const ThtPropertyArray& FreshSlotValues() { return FreshProperties().Props; }

TProperties::TProperties(TPropStack* APropStack, bool AUseQuirksMode, int32_t APixelsPerInch)
    : TProperties(AUseQuirksMode, APixelsPerInch) {
    PropStack = APropStack;
}

TProperties::TProperties(TPropStack* APropStack, bool AUseQuirksMode, int32_t APixelsPerInch, const String& Tag,
                         const TProperties& Parent)
    : TProperties(APropStack, AUseQuirksMode, APixelsPerInch) {
    // Fresh may be passed because the constructors this one delegates to have just made the slots,
    // which lets Inherit skip those that already hold the right value.
    Inherit(Tag, Parent, TSlotsBefore::Fresh);
}

TProperties::TProperties(bool AUseQuirksMode, int32_t APixelsPerInch) : TProperties() {
    FUseQuirksMode = AUseQuirksMode;
    FPixelsPerInch = APixelsPerInch;
}

TProperties::TProperties(const TProperties& ASource) : TProperties() { CopyFrom(ASource); }

// The copy takes over the source's ID and shares its link fonts, instead of having its own.
// Important is not copied here: Clone sets it afterwards, while a plain copy keeps the value of a
// new entry.
void TProperties::CopyFrom(const TProperties& Source) {
    FDefFontSizeInPt = Source.FDefFontSizeInPt;
    FPixelsPerInch = Source.FPixelsPerInch;
    PropStack = Source.PropStack;
    InLink = Source.InLink;
    AssignString(DefFontname, Source.DefFontname);
    FUseQuirksMode = Source.FUseQuirksMode;
    PropSym = Source.PropSym;
    AssignString(PropTag, Source.PropTag);
    AssignString(PropClass, Source.PropClass);
    AssignString(PropID, Source.PropID);
    AssignString(PropPseudo, Source.PropPseudo);
    AssignString(PropTitle, Source.PropTitle);
    PropStyle = Source.PropStyle;
    FontBG = Source.FontBG;
    FCharSet = Source.FCharSet;
    FCodePage = Source.FCodePage;
    for (size_t K = 0; K < Props.size(); ++K) AssignSlot(Props[K], Source.Props[K]);
    Originals = Source.Originals;
    ID = Source.ID;
    FIArray = Source.FIArray;
    TheFont = Source.TheFont;
}

TProperties::~TProperties() = default;

// With a Pool the copy is made there, with null it is an ordinary shared object.
std::shared_ptr<TProperties> TProperties::Clone(TNodePool* Pool) const {
    auto Result = Pool ? Pool->Make<TProperties>(*this) : std::make_shared<TProperties>(*this);
    Result->Important = Important;
    return Result;
}

// Brings a used entry to the state the constructor with a parent would give it. What the last use
// left must be reset here or written by Inherit: PropTitle, DefFontname and the slots are not
// cleared because Inherit, told that they are stale, writes them. A field added to the class needs
// a place in one of the two.
void TProperties::Renew(TPropStack* APropStack, bool AUseQuirksMode, int32_t APixelsPerInch, const String& Tag,
                        const TProperties& Parent) {
    const TProperties& Fresh = FreshProperties();
    PropStack = APropStack;
    InLink = false;
    PropSym = Fresh.PropSym;
    PropTag.clear();
    PropClass.clear();
    PropID.clear();
    PropPseudo.clear();
    PropStyle = nullptr;
    FontBG = Fresh.FontBG;
    Originals = Fresh.Originals;
    Important = Fresh.Important;
    // Inherit gives the link fonts the parent's whole again.
    if (!Parent.InLink || !Parent.FIArray) FIArray.reset();
    ID = ++ProcessIDCounter;
    TheFont.reset();
    FDefFontSizeInPt = Fresh.FDefFontSizeInPt;
    FPixelsPerInch = APixelsPerInch;
    FUseQuirksMode = AUseQuirksMode;
    FCharSet = Fresh.FCharSet;
    FCodePage = Fresh.FCodePage;
    // Comes last, since Inherit builds on the values reset above: SetCodePage, for one, compares
    // the new code page with FCharSet and FCodePage.
    Inherit(Tag, Parent, TSlotsBefore::Stale);
}

// An entry that no shared_ptr owns, such as a local variable, gives an empty lock and must be
// cloned to outlive its scope. An owned one is shared, after PropStack has had the chance to
// choose the object to keep.
std::shared_ptr<const TProperties> KeepProperties(const TProperties& Prop) {
    std::shared_ptr<const TProperties> Shared = Prop.weak_from_this().lock();
    if (!Shared) return Prop.Clone();
    return Prop.PropStack ? Prop.PropStack->KeptByNode(std::move(Shared)) : Shared;
}

// ID and TheFont take no part in the comparison: entries made for two elements have different IDs
// even when their styles agree.
bool TProperties::SameForNodes(const TProperties& Other) const {
    // Must stay first: an entry with a PropStyle or link fonts still equals itself, though the
    // next test would refuse it.
    if (this == &Other) return true;
    // Declarations of a style attribute and link-state fonts are not compared.
    if (PropStyle || Other.PropStyle || FIArray || Other.FIArray) return false;
    return Variant::AllIdentical(Props.data(), Other.Props.data(), Props.size()) && PropStack == Other.PropStack && InLink == Other.InLink && PropSym == Other.PropSym &&
           FontBG == Other.FontBG && Originals == Other.Originals && Important == Other.Important &&
           FDefFontSizeInPt == Other.FDefFontSizeInPt && FPixelsPerInch == Other.FPixelsPerInch &&
           FUseQuirksMode == Other.FUseQuirksMode && FCharSet == Other.FCharSet && FCodePage == Other.FCodePage &&
           PropTag == Other.PropTag && PropClass == Other.PropClass && PropID == Other.PropID &&
           PropPseudo == Other.PropPseudo && PropTitle == Other.PropTitle && DefFontname == Other.DefFontname;
}

// Takes over the slots and the default font size alone; Originals, ID and the names keep their
// values.
void TProperties::Copy(const TProperties& Source) {
    FDefFontSizeInPt = Source.FDefFontSizeInPt;
    Props = Source.Props;
}

void TProperties::CopyDefault(const TProperties& Source) {
    Props = Source.Props;
    SetCodePage(Source.FCodePage);
    DefFontname = Source.DefFontname;
    FDefFontSizeInPt = Source.FDefFontSizeInPt;
    PropTag = L"default";
}

// Any promises nothing about the slots' contents: the unset ones are written, but those that do
// not inherit keep what they hold.
void TProperties::Inherit(const String& Tag, const TProperties& Source) { Inherit(Tag, Source, TSlotsBefore::Any); }

void TProperties::Inherit(const String& Tag, const TProperties& Source, TSlotsBefore Before) {
    const std::wstring_view Parent = Source.PropTag;
    const bool SpanParent = Parent == L"span"sv;
    const bool RowGroupParent = Parent == L"thead"sv || Parent == L"tbody"sv || Parent == L"tfoot"sv;
    // Children of these parents receive all slots, including those that do not inherit otherwise,
    // such as BackgroundColor.
    if (SpanParent || RowGroupParent) {
        for (size_t K = 0; K < Props.size(); ++K) AssignSlot(Props[K], Source.Props[K]);
        // The marks go along with the values, because GetBackgroundColor reports a colour only
        // where Originals is set: a row in a coloured "tbody" thereby reports the group's colour.
        // Below a "span" the values arrive unmarked.
        if (RowGroupParent) Originals = Source.Originals;
    } else {
        static const Variant Normal(L"normal");
        static const Variant Unset(UnsetSentinel);
        for (const ThtPropertyIndex I : SlotsInherited<inCopied>) AssignSlot(Props[I], Source.Props[I]);
        // A table starts again at "normal" whatever its surroundings say; other elements take the
        // parent's value.
        AssignSlot(Props[WordWrap], std::wstring_view(Tag) == L"table"sv ? Normal : Source.Props[WordWrap]);
        // A fresh entry holds Unset and the fresh values there already. The
        // Unset slots are neighbours, passed over without looking up ids.
        if (Before != TSlotsBefore::Fresh)
            for (size_t I = MarginTop; I <= piLeft; ++I) AssignSlot(Props[I], Unset);
        // Only a reused entry needs this: without it, a float or position from its last use would
        // show up on the new element.
        if (Before == TSlotsBefore::Stale) {
            const ThtPropertyArray& Fresh = FreshProperties().Props;
            for (const ThtPropertyIndex I : SlotsInherited<inNotInherited>) AssignSlot(Props[I], Fresh[I]);
        }
    }
    FDefFontSizeInPt = Source.FDefFontSizeInPt;
    AssignString(DefFontname, Source.DefFontname);
    FontBG = Source.FontBG;
    SetCodePage(Source.FCodePage);
    AssignString(PropTitle, Source.PropTitle);
    InLink = Source.InLink;
    // Inside a link the fonts of the link states are shared with the parent, not copied, so later
    // changes go through FIArrayToChange. If the parent has none, an array already held is kept,
    // or else a new one is made.
    if (InLink) {
        if (Source.FIArray)
            FIArray = Source.FIArray;
        else if (!FIArray)
            FIArray = std::make_shared<TFontInfoArray>();
    }
}

// Carries changed parent values into an existing entry. Slots marked in Originals keep the
// element's own value, and the others are set to the parent's.
void TProperties::Update(const TProperties& Source, TStyleList* Styles, int32_t I) {
    // Mostly a slot holds a copy of the new parent's already: that is told
    // before whether the slot was given for the element.
    for (size_t K = 0; K < Props.size(); ++K)
        if (!Props[K].Identical(Source.Props[K]) && !Originals[K]) AssignSlot(Props[K], Source.Props[K]);
    // The slots may have changed, so a font kept from before could no longer fit them.
    TheFont.reset();
    if (!FIArray) return;
    // Three cases follow: inside a link the parent's fonts are shared; outside of one they are
    // dropped; and the entry whose PropPseudo is "link" has its own worked out anew, as its parent
    // has none to give.
    if (Source.InLink) {
        if (Source.FIArray) FIArray = Source.FIArray;
    } else if (PropPseudo != L"link"sv) {
        FIArray.reset();
        InLink = false;
    } else {
        AssignLinkFontInfos(Styles, I);
    }
}

void TProperties::AssignLinkFontInfos(TStyleList* Styles, int32_t Index) {
    PropertyFonts().AssignLinkFontInfos(*this, Styles, Index);
}

// ---- Storing ------------------------------------------------------------------------

void TProperties::Assign(const Variant& Item, ThtPropertyIndex Index) {
    // The first value to arrive wins, so the stronger declaration must be stored first: after red
    // has been assigned to Color, a later blue is ignored.
    if (Originals[Index]) return;
    Props[Index] = Item;
    Originals[Index] = true;
    // The link fonts hold name, size and colour apart from the slots. Without the writes below, a
    // value given inside a link would reach the slot but not the fonts of the link states.
    if (!InLink || !FIArray) return;
    double Size;
    switch (Index) {
    case FontFamily:
        for (ThtFontInfo& Info : FIArrayToChange().Ar) Info.iName = Item.AsString();
        break;
    case FontSize:
        // A size that is no number leaves the link fonts as they are.
        if (SlotAsFloat(Item, Size))
            for (ThtFontInfo& Info : FIArrayToChange().Ar) Info.iSize = Size;
        break;
    case Color:
        if (VarIsInteger(Item))
            for (ThtFontInfo& Info : FIArrayToChange().Ar) Info.iColor = static_cast<TColor>(Item.AsInt64());
        break;
    default: break;
    }
}

// Fills only a slot that is empty or unset, and leaves Originals unmarked, so a later Assign can
// still replace the default.
void TProperties::SetPropertyDefault(ThtPropertyIndex Index, const Variant& Value) {
    if (IsEmptyOrUnset(Props[Index])) Props[Index] = Value;
}

void TProperties::SetPropertyDefaults(const ThtPropIndexSet& Indexes, const Variant& Value) {
    for (int32_t I = 0; I < PropIndicesCount; ++I)
        if (Indexes.Contains(static_cast<ThtPropertyIndex>(I))) SetPropertyDefault(static_cast<ThtPropertyIndex>(I), Value);
}

// FontBG is handed down by Inherit while BackgroundColor usually is not, so an element without a
// colour of its own keeps the one from further out.
void TProperties::SetFontBG() {
    if (GivesBackgroundColor()) FontBG = static_cast<TColor>(Props[BackgroundColor].AsInt64());
}

// A number alone does not prove a colour was given here: a child of a "span" holds a copy of its
// parent's slot without the mark.
bool TProperties::GivesBackgroundColor() const {
    return VarIsInteger(Props[BackgroundColor]) && Originals[BackgroundColor];
}

void TProperties::AssignCharSetAndCodePage(TFontCharset CS, int32_t CP) {
    // FCharSet holds the platform's answer, not the set asked for. Where the two differ, the same
    // request is not recognised here and is simply worked out again.
    if (CS == FCharSet && CP == FCodePage) return;
    constexpr TFontCharset DefaultCharSet = 1, EastEuropeCharSet = 238;
    // The default set is stored as it is, without asking the platform; 31 is asked for as
    // EastEuropeCharSet.
    if (CS != DefaultCharSet) CS = PlatformFonts().RealCharSet(CS == 31 ? EastEuropeCharSet : CS);
    FCharSet = CS;
    if (FIArray)
        for (ThtFontInfo& Info : FIArrayToChange().Ar) Info.iCharSet = FCharSet;
    FCodePage = CP;
}

// The Unicode code pages belong to no single Windows character set, so they get 1, which
// AssignCharSetAndCodePage treats as the default.
void TProperties::SetCodePage(int32_t Value) {
    const bool Unicode = Value == 1200 || Value == 1201 || Value == 65001;
    AssignCharSetAndCodePage(Unicode ? 1 : static_cast<TFontCharset>(WindowsCharSetOfCodePage(Value)), Value);
}

// ---- Getters ------------------------------------------------------------------------

ThtDisplayStyle TProperties::GetDisplay() const {
    ThtDisplayStyle Result = pdUnassigned;
    if (VarIsText(Props[piDisplay]) && ParseDisplayStyle(Props[piDisplay].AsString(), Result)) return Result;
    return pdUnassigned;
}

// The value "none" returns true with aNone, which lets the caller tell it from a slot without a
// usable value. On false Align is untouched.
bool TProperties::GetFloat(ThtAlignmentStyle& Align) const {
    const std::wstring_view S = Props[Float].TextValue();
    if (S == L"left"sv)
        Align = aLeft;
    else if (S == L"right"sv)
        Align = aRight;
    else if (S == L"none"sv)
        Align = aNone;
    else
        return false;
    return true;
}

bool TProperties::GetClear(ThtClearStyle& Clr) const {
    return VarIsText(Props[Clear]) && ParseClearStyle(Props[Clear].AsString(), Clr);
}

ThtBoxPositionStyle TProperties::GetPosition() const {
    const std::wstring_view S = Props[Position].TextValue();
    if (S == L"absolute"sv) return posAbsolute;
    if (S == L"fixed"sv) return posFixed;
    if (S == L"relative"sv) return posRelative;
    return posStatic;
}

// Only the integer 1 hides; a text or another number counts as visible.
ThtVisibilityStyle TProperties::GetVisibility() const {
    return VarIsInteger(Props[Visibility]) && Props[Visibility].AsInt64() == 1 ? viHidden : viVisible;
}

// An integer too large for int32_t is clamped, and text that is no integer, such as "auto", gives
// 0.
int32_t TProperties::GetZIndex() const {
    const Variant& V = Props[ZIndex];
    if (VarIsInteger(V)) return ClampToInt32(V.AsInt64());
    if (VarIsText(V)) return StrToIntDef(V.AsString(), 0);
    return 0;
}

// Text that is not in the table, a length for instance, returns false and leaves Align alone.
bool TProperties::GetVertAlign(ThtAlignmentStyle& Align) const {
    // Views made at compile time: comparing them counts no lengths.
    static constexpr std::pair<std::wstring_view, ThtAlignmentStyle> Kinds[] = {
        {L"top", aTop},       {L"text-top", aTop}, {L"middle", aMiddle}, {L"baseline", aBaseline},
        {L"bottom", aBottom}, {L"sub", aSub},      {L"super", aJs}};
    const std::wstring_view S = Props[VerticalAlign].TextValue();
    for (const auto& [Text, Kind] : Kinds)
        if (S == Text) {
            Align = Kind;
            return true;
        }
    return false;
}

int32_t TProperties::GetLineHeight(int32_t NewHeight) const {
    if (!VarIsText(Props[LineHeight])) return -1;
    const String S = Props[LineHeight].AsString();
    // A bare number is a factor, so it must be tried before the lengths: "1.5" with a NewHeight of
    // 20 gives 30. Text of another form is measured by LengthToPixels, with -1 as its fallback,
    // the same answer as for no line height.
    if (double Factor; CssTextToFloat(S, Factor)) return RoundInRange(Factor * NewHeight);
    const int32_t Em = EmSize();
    return LengthToPixels(S, true, Em, Em, ExSize(), -1, FPixelsPerInch);
}

int32_t TProperties::GetTextIndent(bool& PC) const {
    PC = false;
    if (!VarIsText(Props[TextIndent])) return 0;
    const String S = Props[TextIndent].AsString();
    if (S.find(L'%') != String::npos) {
        // With PC set the result is worked out against 100 and is no pixel count: the caller has
        // to apply it to its own width.
        PC = true;
        return LengthToPixels(S, true, 100, 0, 0, 0, FPixelsPerInch);
    }
    return LengthToPixels(S, false, 0, EmSize(), ExSize(), 0, FPixelsPerInch);
}

ThtTextTransformStyle TProperties::GetTextTransform() const {
    if (!VarIsInteger(Props[TextTransform])) return txNone;
    // Only the low byte counts, so 258 is read as 2. The range check then keeps the cast within
    // the enumeration.
    const auto LowByte = static_cast<uint8_t>(Props[TextTransform].AsInt64());
    return LowByte <= txCaps ? static_cast<ThtTextTransformStyle>(LowByte) : txNone;
}

// Returns a reference, so the fallback is static; a reference to the slot's text holds only until
// the slot changes.
const String& TProperties::GetFontVariant() const {
    static const String Normal(L"normal");
    return VarIsText(Props[FontVariant]) ? Props[FontVariant].TextValue() : Normal;
}

ThtBulletStyle TProperties::GetListStyleType() const {
    ThtBulletStyle Result = lbBlank;
    if (VarIsText(Props[ListStyleType]) && ParseBulletStyle(Props[ListStyleType].AsString(), Result)) return Result;
    return lbBlank;
}

String TProperties::GetListStyleImage() const { return ExtractCssUrl(Props[ListStyleImage]); }

// Returns true with an empty Image for "none", which differs from no image given. Where the text
// yields no URL, Image is emptied as well but the result is false.
bool TProperties::GetBackgroundImage(String& Image) const {
    if (!VarIsText(Props[BackgroundImage])) return false;
    if (Props[BackgroundImage].AsString() == L"none"sv) {
        Image.clear();
        return true;
    }
    Image = ExtractCssUrl(Props[BackgroundImage]);
    return !Image.empty();
}

void TProperties::GetBackgroundPos(int32_t AEmSize, int32_t AExSize, PtPositionRec& P) const {
    P = PtPositionRec();
    if (!VarIsText(Props[BackgroundPosition])) {
        P.X.PosType = bpDim;
        P.X.Value = 0;
        P.Y = P.X;
    } else {
        const String S = Trim(Props[BackgroundPosition].AsString());
        String Words[2];
        int32_t WordCount = 1;
        // Splits at the first blank only; whatever follows, up to 255 characters, counts as the
        // second word.
        if (const size_t Blank = S.find(L' '); Blank != String::npos) {
            Words[0] = S.substr(0, Blank);
            Words[1] = Trim(S.substr(Blank + 1)).substr(0, 255);
            WordCount = 2;
        } else {
            Words[0] = S;
        }
        // K names the axis for the next word: 1 is X, 2 is Y. In "top left" the first word sets Y
        // and puts K back to 1, so "left" goes to X. In "left top" K moves on to 2, and "top" sets
        // Y.
        int32_t K = 1;
        for (int32_t W = 0; W < WordCount; ++W) {
            const String& Word = Words[W];
            PositionRec& Target = K == 1 ? P.X : P.Y;
            Target.PosType = bpDim;
            if (Word == L"center"sv) {
                Target.PosType = bpCenter;
            } else if (Word.find(L'%') != String::npos) {
                Target.PosType = bpPercent;
            } else if (Word == L"left"sv || Word == L"right"sv) {
                // In "center left" X has already taken bpCenter; it moves to Y before X becomes
                // bpLeft.
                if (K == 2) P.Y = P.X;  // the earlier word was vertical
                P.X.PosType = Word == L"left"sv ? bpLeft : bpRight;
            } else if (Word == L"top"sv || Word == L"bottom"sv) {
                P.Y.PosType = Word == L"top"sv ? bpTop : bpBottom;
                if (K == 1) K = 0;  // the next word goes to X again
            }
            if (Target.PosType == bpPercent || Target.PosType == bpDim)
                Target.Value = LengthToPixels(Word, false, 100, AEmSize, AExSize, 0, FPixelsPerInch);
            ++K;
        }
        // A single word leaves the other axis centred, and K tells which one that is: after "left"
        // it is 2, so Y is centred; after "top" it is 1, so X is.
        if (WordCount == 1) {
            if (K == 2)
                P.Y.PosType = bpCenter;
            else
                P.X.PosType = bpCenter;
        }
    }
    // Both axes repeat unless the text says otherwise; each value below switches off the axes it
    // does not name, so "repeat-x" stops Y.
    P.X.RepeatD = P.Y.RepeatD = true;
    if (VarIsText(Props[BackgroundRepeat])) {
        const String Repeat = Trim(Props[BackgroundRepeat].AsString());
        if (Repeat == L"no-repeat"sv)
            P.X.RepeatD = P.Y.RepeatD = false;
        else if (Repeat == L"repeat-x"sv)
            P.Y.RepeatD = false;
        else if (Repeat == L"repeat-y"sv)
            P.X.RepeatD = false;
    }
    P.X.Fixed = VarIsText(Props[BackgroundAttachment]) && Trim(Props[BackgroundAttachment].AsString()) == L"fixed"sv;
    P.Y.Fixed = P.X.Fixed;
}

// Answers 0x1FFFFFFF when no colour was given for the element, so a caller must test for that
// value before using the result as a colour.
TColor TProperties::GetBackgroundColor() const {
    if (VarIsInteger(Props[BackgroundColor]) && Originals[BackgroundColor])
        return static_cast<TColor>(Props[BackgroundColor].AsInt64());
    return 0x1FFFFFFF;
}

TColor TProperties::GetOriginalForegroundColor() const {
    // The Color slot is copied from the parent, so the mark is what separates the element's own
    // colour from an inherited one.
    if (VarIsInteger(Props[Color]) && Originals[Color]) return static_cast<TColor>(Props[Color].AsInt64());
    return 0x1FFFFFFF;
}

bool TProperties::GetBorderStyle(ThtPropertyIndex Index, ThtBorderStyle& BorderStyle) const {
    const Variant& V = Props[Index];
    if (VarIsText(V)) return ParseBorderStyle(V.TextValue(), BorderStyle);
    if (!VarIsInteger(V)) return false;
    const int64_t Ordinal = V.AsInt64();
    // Numbers outside the enumeration are refused before the cast, and BorderStyle stays as it
    // was.
    if (Ordinal < bssNone || Ordinal > bssDouble) return false;
    BorderStyle = static_cast<ThtBorderStyle>(Ordinal);
    return true;
}

// Any readable style counts, bssNone included, whereas HasBorderStyle wants one that differs from
// it. Both loops need the ids of the four sides to be neighbours.
bool TProperties::BorderStyleNotBlank() const {
    ThtBorderStyle Style;
    for (int32_t I = BorderTopStyle; I <= BorderLeftStyle; ++I)
        if (GetBorderStyle(static_cast<ThtPropertyIndex>(I), Style)) return true;
    return false;
}

bool TProperties::HasBorderStyle() const {
    // Mostly the sides are unset, passed over without reading their values.
    const Variant& Unset = FreshSlotValue(BorderTopStyle);
    for (int32_t I = BorderTopStyle; I <= BorderLeftStyle; ++I) {
        if (Props[static_cast<size_t>(I)].Identical(Unset)) continue;
        ThtBorderStyle Style = bssNone;
        if (GetBorderStyle(static_cast<ThtPropertyIndex>(I), Style) && Style != bssNone) return true;
    }
    return false;
}

// Asks whether a width was given, not how large it is: a width of zero counts too.
bool TProperties::HasBorderWidth() const {
    for (int32_t I = BorderTopWidth; I <= BorderLeftWidth; ++I)
        if (!IsEmptyOrUnset(Props[static_cast<size_t>(I)])) return true;
    return false;
}

int32_t TProperties::SpacingOf(ThtPropertyIndex Index) const {
    if (!VarIsText(Props[Index])) return -1;
    const String S = Props[Index].AsString();
    // Unlike in GetLineHeight, a bare number is a pixel count here: "2" gives 2. No text, or a
    // length that cannot be read, gives -1.
    if (double Number; CssTextToFloat(S, Number)) return RoundInRange(Number);
    const int32_t Em = EmSize();
    return LengthToPixels(S, true, Em, Em, ExSize(), -1, FPixelsPerInch);
}

int32_t TProperties::GetBorderSpacingHorz() const { return SpacingOf(BorderSpacingHorz); }
int32_t TProperties::GetBorderSpacingVert() const { return SpacingOf(BorderSpacingVert); }
bool TProperties::HasBorderSpacing() const { return !IsEmptyOrUnset(Props[BorderSpacingHorz]); }
bool TProperties::Collapse() const { return Props[BorderCollapse].TextValue() == L"collapse"sv; }
bool TProperties::IsOverflowHidden() const { return Props[OverFlow].TextValue() == L"hidden"sv; }
bool TProperties::ShowEmptyCells() const { return Props[piEmptyCells].TextValue() != L"hide"sv; }

void TProperties::GetPageBreaks(bool& Before, bool& After, bool& Intact) const {
    Before = Props[PageBreakBefore].TextValue() == L"always"sv;
    After = Props[PageBreakAfter].TextValue() == L"always"sv;
    Intact = Props[PageBreakInside].TextValue() == L"avoid"sv;
}

// ---- URLs ------------------------------------------------------------------------------

int32_t SkipCssWhiteSpace(const Char* Chars, int32_t From, int32_t Count) {
    // From, Count and the result are positions counted from 1. With the characters "a  b", From 2
    // and Count 4 the result is 4, the place of "b"; if only white space is left it is Count + 1.
    int32_t I = From;
    while (I <= Count) {
        const Char C = Chars[I - 1];
        if (C != 10 && C != 12 && C != 13 && C != L' ') break;
        ++I;
    }
    return I;
}

String ExtractCssUrl(const Variant& Value) {
    if (!VarIsText(Value)) return String();
    const String S = Value.AsString();
    const size_t Url = S.find(L"url(");
    if (Url == String::npos) return String();
    const auto Length = static_cast<int32_t>(S.size());
    // Adding 5 skips the four characters of "url(" and changes to counting from 1; the final 1 is
    // taken off to get back to an index. In "url( a.png )" the skip starts at 5 and returns 6, so
    // Start is 5, the "a".
    const auto Start = static_cast<size_t>(SkipCssWhiteSpace(S.data(), static_cast<int32_t>(Url) + 5, Length) - 1);
    if (Start + 1 < S.size() && (S[Start] == L'"' || S[Start] == L'\'')) {
        // The URL ends at the next quote of the same kind, so brackets and blanks within it are
        // kept. Without a closing quote the rest of the text is taken.
        const size_t Close = S.find(S[Start], Start + 1);
        return S.substr(Start + 1, Close == String::npos ? String::npos : Close - Start - 1);
    }
    size_t End = Start;
    // Depth counts the brackets opened inside the URL, so that only an unmatched ")" ends it:
    // "url(a(1).png)" gives "a(1).png". A blank ends it only outside such brackets, and a missing
    // ")" lets it run to the end of the text.
    for (int32_t Depth = 0; End < S.size(); ++End) {
        const Char C = S[End];
        if (Depth == 0 && (C == L' ' || C == 10 || C == 12 || C == 13)) break;
        if (C == L'(') {
            ++Depth;
        } else if (C == L')') {
            if (Depth == 0) break;
            --Depth;
        }
    }
    return S.substr(Start, End - Start);
}
