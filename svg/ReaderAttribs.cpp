// Attribute handlers: one switch over the attribute name's hash; keyword
// values are compared as hashes too.
#include <algorithm>
#include <cmath>

#include "svg/Reader.h"

namespace {

// Splits the text into the cursor and end pointer that the parse functions here take. They move
// the cursor forward as they read, so several calls in a row on one C walk through a value. Both
// pointers refer to the caller's text, which has to outlive them.
void ReadAll(std::string_view Text, const char*& C, const char*& End) {
    C = Text.data();
    End = C + Text.size();
}

double NumberOrZero(std::string_view Text) {
    double Value;
    ParseNumberText(Text, Value);
    return Value;
}

// A number with a known unit and nothing after it but blanks (or, in a
// list, a separator); anything else is refused, left invalid, so that the
// attribute counts as not given.
TValue LengthOf(std::string_view Text, bool FirstOfList = false) {
    TValue Result;
    const char *C, *End;
    ReadAll(Text, C, End);
    double Value;
    TUnitType Unit;
    // A failed parse returns the default TValue. Callers assign the result unconditionally, so a
    // malformed length also replaces an earlier good one with an invalid value.
    if (!ParseNumberWithUnit(C, End, false, Value, Unit)) return Result;
    // With FirstOfList the number may be followed by more items: "10 20" gives 10. Without it the
    // same text is refused, because something is left after the blanks.
    if (FirstOfList ? C == End || IsBlank(*C) || *C == ',' : !SkipBlanks(C, End)) Result.SetValue(Value, Unit);
    return Result;
}

// The hash of the first run of letters after blanks and one comma.
uint32_t FirstWordHash(std::string_view Text) { return HashOfNextWord(Text.data(), Text.data() + Text.size()); }

bool IsUrl(std::string_view Text) { return MatchesLowerPrefix(Text.data(), Text.data() + Text.size(), "url("); }

// Color is handed to ParseColorText as its in and out argument. When parsing fails it is dropped
// for clNoneSet, which the rest of the code reads as "no colour given".
TColor32 ParsedColor(std::string_view Text, TColor32 Color) {
    return ParseColorText(Text, Color) ? Color : clNoneSet;
}

// A paint: url(#id) with an optional fallback colour, or a colour. The
// colour is the fallback drawn when the reference names no paint server
// (none when the url has no fallback).
void SetPaint(std::string_view Value, UTF8String& ServerRef, TColor32& Color) {
    if (!IsUrl(Value)) {
        Color = ParsedColor(Value, clNoneSet);
        return;
    }
    ServerRef = ExtractUrlId(Value);
    // What follows the closing bracket is the fallback. For "url(#a) red" Close is 6, and the
    // trimmed rest, "red", is parsed as a colour. With no bracket there is nothing to parse and
    // the fallback counts as missing.
    const size_t Close = Value.find(')');
    const TColor32 Fallback =
        Close == std::string_view::npos ? clNoneSet
                                        : ParsedColor(CopyTrimmed(Value.data() + Close + 1, Value.data() + Value.size()),
                                                      clNoneSet);
    // A missing or unreadable fallback becomes clNone32, an explicit "no paint", and not
    // clNoneSet, which would read as if the attribute had not been given at all.
    Color = Fallback == clNoneSet ? clNone32 : Fallback;
}

// Keeps the whole list of names in familyNames and separately picks a generic family from the
// first word it recognises. The family is reset first, so a list without a known word ends as
// tfUnknown and does not keep the family set before.
void SetFontFamily(std::string_view Value, TSVGFontInfo& Font) {
    Font.family = tfUnknown;
    Font.familyNames = SplitCommaList(Value);
    const char *C, *End;
    ReadAll(Value, C, End);
    uint32_t Hash;
    // A word that matches nothing is skipped up to the next blank or comma, and the search goes
    // on: "verdana, serif" ends as tfSerif, while "arial, serif" stops at the first word with
    // tfSansSerif.
    while (ReadHashedFontWord(C, End, Hash)) {
        switch (Hash) {
        case H("monospace"): Font.family = tfMonospace; return;
        case H("sans-serif"):
        case H("arial"): Font.family = tfSansSerif; return;
        case H("serif"):
        case H("times"): Font.family = tfSerif; return;
        default: break;
        }
        while (C < End && !IsBlank(*C) && *C != ',') ++C;
    }
}

void SetFontWeight(std::string_view Value, TSVGFontInfo& Font) {
    double Number;
    const char *C, *End;
    ReadAll(Value, C, End);
    // Numbers are tried before keywords. A numeric weight is rounded to a whole number and stored
    // without being limited to a range.
    if (IsNumberPending(C, End, false) && ParseNumberToPixels(C, End, false, Number)) {
        Font.weight = int32_t(std::lround(Number));
        return;
    }
    switch (FirstWordHash(Value)) {
    case H("bold"): Font.weight = 600; break;
    case H("normal"): Font.weight = 400; break;
    // Relative weights build on the weight already in Font, so they depend on what was applied
    // before. From 400, bolder gives 600; from 800 it is capped at 900. A negative weight means
    // none is set yet, and then 600 is used.
    case H("bolder"): Font.weight = Font.weight >= 0 ? std::min(Font.weight + 200, 900) : 600; break;
    // The mirror of bolder: 400 gives 200, 100 stops at 0, and an unset weight becomes 200.
    case H("lighter"): Font.weight = Font.weight >= 0 ? std::max(Font.weight - 200, 0) : 200; break;
    default: break;
    }
}

// Takes four numbers or nothing. "0 0 24" fails on the fourth and zeroes the whole box, dropping
// what it held before. Text after the fourth number is not looked at.
void SetViewBox(std::string_view Value, TRectWH& Box) {
    const char *C, *End;
    ReadAll(Value, C, End);
    double V[4];
    for (double& Item : V) {
        if (!ParseNumberToPixels(C, End, true, Item)) {
            // Zero sides mark a box that cannot be used. TUseElement tests a symbol's box with
            // IsEmpty before PlaceSymbol divides by its width and height, so a half-filled box
            // must not be left here.
            Box = {0, 0, 0, 0};
            return;
        }
    }
    Box = {V[0], V[1], V[2], V[3]};
}

// Reads numbers until the first item that is not one and keeps those found so far: "1 2 x 3" gives
// 1 and 2. An empty value gives an empty list, which callers treat as nothing given.
TArrayOfDouble NumbersOf(std::string_view Value) {
    const char *C, *End;
    ReadAll(Value, C, End);
    TArrayOfDouble Result;
    double Number;
    while (IsNumberPending(C, End, true) && ParseNumberToPixels(C, End, true, Number)) Result.push_back(Number);
    return Result;
}

// Serves x, x1 and x2, and y, y1 and y2: PointIdx is 0 for the plain and first names and 1 for the
// second, and IsX picks the axis. Elements other than lines and linear gradients have one
// position, so a PointIdx of 1 is ignored for them.
void SetX(TBaseElement* El, std::string_view Value, int32_t PointIdx, bool IsX) {
    const uint32_t Name = El->fXmlEl->hash;
    // The cast is unchecked and relies on every element with this name having been created as the
    // matching class. A change to which class a name creates has to be carried over to the hash
    // tests in these helpers.
    if (Name == H("line")) {
        TValuePt& Pt = static_cast<TLineElement*>(El)->ends[size_t(PointIdx)];
        (IsX ? Pt.X : Pt.Y) = LengthOf(Value);
    } else if (Name == H("lineargradient")) {
        auto* Gradient = static_cast<TLinGradElement*>(El);
        TValuePt& Pt = PointIdx == 0 ? Gradient->startPt : Gradient->endPt;
        (IsX ? Pt.X : Pt.Y) = LengthOf(Value);
    } else if (PointIdx == 0) {
        // Text positions are lists (one per character); the first places the text.
        auto* Text = dynamic_cast<TTextElement*>(El);
        (IsX ? El->elRectWH.left : El->elRectWH.top) = LengthOf(Value, Text);
        // For text the same value is read twice: "5 9" puts 5 into the element's position and both
        // numbers into the list.
        if (Text) (IsX ? Text->xList : Text->yList) = NumbersOf(Value);
    }
}

// IsX is true for both r and rx, so the two names cannot be told apart here. A circle takes its
// radius from that call and ignores ry.
void SetRadius(TBaseElement* El, std::string_view Value, bool IsX) {
    switch (El->fXmlEl->hash) {
    case H("circle"):
        if (IsX) static_cast<TCircleElement*>(El)->radius = LengthOf(Value);
        break;
    case H("rect"): (IsX ? static_cast<TRectElement*>(El)->radius.X : static_cast<TRectElement*>(El)->radius.Y) =
                        LengthOf(Value);
        break;
    case H("ellipse"):
        (IsX ? static_cast<TEllipseElement*>(El)->radius.X : static_cast<TEllipseElement*>(El)->radius.Y) =
            LengthOf(Value);
        break;
    case H("radialgradient"):
        // A single radius serves both axes, so X and Y are set together. There is no branch for
        // ry, which leaves a radial gradient as it was.
        if (IsX) static_cast<TRadGradElement*>(El)->radius.X = static_cast<TRadGradElement*>(El)->radius.Y =
                     LengthOf(Value);
        break;
    default: break;
    }
}

void SetMarkerRef(TBaseElement* El, std::string_view Value, bool IsX) {
    if (auto* Marker = dynamic_cast<TMarkerElement*>(El)) (IsX ? Marker->refPt.X : Marker->refPt.Y) = LengthOf(Value);
}

// Finds the point that cx or cy belongs to. For an element with no centre the pointer stays null
// and the value is dropped without being parsed.
void SetCentre(TBaseElement* El, std::string_view Value, bool IsX) {
    TValuePt* Centre = nullptr;
    if (El->fXmlEl->hash == H("circle")) Centre = &static_cast<TCircleElement*>(El)->centerPt;
    if (El->fXmlEl->hash == H("ellipse")) Centre = &static_cast<TEllipseElement*>(El)->centerPt;
    if (El->fXmlEl->hash == H("radialgradient")) Centre = &static_cast<TRadGradElement*>(El)->C;
    if (Centre) (IsX ? Centre->X : Centre->Y) = LengthOf(Value);
}

// The first class that matches takes the reference, each in its own field, and elements of other
// classes ignore the attribute. For an image the stored text is later handed to
// DecodeDataUriImage, so it has to keep the data URI and not just an id.
void SetHref(TBaseElement* El, std::string_view Value) {
    if (auto* FeImage = dynamic_cast<TFeImageElement*>(El))
        FeImage->refEl = ExtractUrlId(Value);
    else if (auto* Image = dynamic_cast<TImageElement*>(El))
        Image->fRefEl = ExtractUrlId(Value);
    else if (auto* Use = dynamic_cast<TUseElement*>(El))
        Use->fRefEl = ExtractUrlId(Value);
    else if (auto* TextPath = dynamic_cast<TTextPathElement*>(El))
        TextPath->pathEl = ExtractUrlId(Value);
    else if (auto* Fill = dynamic_cast<TFillElement*>(El))
        Fill->refEl = ExtractUrlId(Value);
}

// An unknown word leaves the method as it is and does not reset it to a default.
void SetSpreadMethod(TGradientElement* Gradient, std::string_view Value) {
    switch (FirstWordHash(Value)) {
    case H("pad"): Gradient->spreadMethod = gfsClamp; break;
    case H("reflect"): Gradient->spreadMethod = gfsMirror; break;
    case H("repeat"): Gradient->spreadMethod = gfsRepeat; break;
    default: break;
    }
}

// The alignment and meet or slice of a view box in its viewport; defaults
// for anything unknown.
TAspectRatio ParseAspectRatio(std::string_view Value) {
    TAspectRatio Result;
    const char *C, *End;
    ReadAll(Value, C, End);
    uint32_t Hash;
    // An empty value keeps the defaults of TAspectRatio.
    if (!ReadHashedWord(C, End, Hash)) return Result;
    // "none" ends the parse, so a meet or slice after it has no effect.
    if (Hash == H("none")) {
        Result.none = true;
        return Result;
    }
    // [X][Y]: min, mid and max of each axis.
    constexpr std::string_view Alignments[3][3] = {{"xminymin", "xminymid", "xminymax"},
                                                   {"xmidymin", "xmidymid", "xmidymax"},
                                                   {"xmaxymin", "xmaxymid", "xmaxymax"}};
    // Indexes are 0 for min, 1 for mid and 2 for max, X first: "xMidYMax" gives alignX 1 and
    // alignY 2.
    bool Known = false;
    for (Byte X = 0; X < 3; ++X)
        for (Byte Y = 0; Y < 3; ++Y)
            if (Hash == LowerNameHash(Alignments[X][Y])) {
                Result.alignX = X, Result.alignY = Y;
                Known = true;
            }
    // An unknown alignment discards the whole value, including a slice that may follow it.
    if (!Known) return TAspectRatio();
    // A missing second word, or one other than slice, means meet.
    Result.slice = ReadHashedWord(C, End, Hash) && Hash == H("slice");
    return Result;
}

// The value of attribute Name that El inherits: the nearest ancestor's
// that is not itself "inherit"; Initial when none gives one.
UTF8String InheritedValue(const TBaseElement* El, uint32_t Name, std::string_view Initial) {
    // Starts at the parent, so the element's own "inherit" is not found again. An ancestor that
    // also says "inherit" is passed over and the climb continues. The search reads attribute text
    // from the XML elements and not the values already parsed into draw data.
    for (const TBaseElement* Up = El->fParent; Up; Up = Up->fParent) {
        const TSvgAttrib* Found = nullptr;
        for (const auto& Attrib : Up->fXmlEl->attribs)
            if (Attrib->hash == Name) Found = Attrib.get();
        // The loop above runs to the end of the list, so if an ancestor holds the attribute twice,
        // the last one counts.
        if (Found && LowerNameHash(Found->value) != H("inherit")) return Found->value;
    }
    return UTF8String(Initial);
}

// Value, or for "inherit" the value El inherits.
UTF8String ValueOrInherited(const TBaseElement* El, uint32_t Name, std::string_view Value, std::string_view Initial) {
    // Returns a string of its own, since the text may come from an ancestor or from Initial.
    // Callers read it through a view, which holds only until the end of the full expression; do
    // not keep that view longer.
    return LowerNameHash(Value) == H("inherit") ? InheritedValue(El, Name, Initial) : UTF8String(Value);
}

// Gives the flood colour of the two filter elements that have one. Null tells DispatchAttribute
// that the value belongs to the ordinary fill.
TColor32* FloodColorOf(TBaseElement* El) {
    if (auto* Flood = dynamic_cast<TFeFloodElement*>(El)) return &Flood->floodColor;
    if (auto* Shadow = dynamic_cast<TFeDropShadowElement*>(El)) return &Shadow->floodColor;
    return nullptr;
}

// Every number of the value, in order.
// The first number of the value, Default when none is read.
double FirstNumberOr(std::string_view Value, double Default) {
    const TArrayOfDouble Numbers = NumbersOf(Value);
    return Numbers.empty() ? Default : Numbers[0];
}

// Text, drop shadows and offset filters share dx and dy. The Text pointer doubles as the
// FirstOfList flag: on text "5 3" gives an offset of 5 and a list of both numbers, while on a
// filter element the same value is refused and the offset becomes invalid.
void SetOffsetPart(TBaseElement* El, std::string_view Value, bool IsX) {
    TValuePt* Offset = nullptr;
    auto* Text = dynamic_cast<TTextElement*>(El);
    if (Text) Offset = &Text->offset;
    if (auto* Shadow = dynamic_cast<TFeDropShadowElement*>(El)) Offset = &Shadow->offset;
    if (auto* Move = dynamic_cast<TFeOffsetElement*>(El)) Offset = &Move->offset;
    if (Offset) (IsX ? Offset->X : Offset->Y) = LengthOf(Value, Text);
    if (Text) (IsX ? Text->dxList : Text->dyList) = NumbersOf(Value);
}

// Handles the names that belong to filter elements. Several of them are common words, so every
// case checks the element's class and does nothing when it does not fit.
void SetFilterAttribute(TBaseElement* El, uint32_t Name, std::string_view Value) {
    auto* Primitive = dynamic_cast<TFeBaseElement*>(El);
    auto* Func = dynamic_cast<TFeComponentTransferChild*>(El);
    switch (Name) {
    case H("in"):
        if (Primitive) Primitive->in1 = UTF8String(Value);
        break;
    case H("in2"):
        if (Primitive) Primitive->in2 = UTF8String(Value);
        break;
    case H("result"):
        if (Primitive) Primitive->res = ExtractUrlId(Value);
        break;
    case H("stddeviation"): {
        double Number = NumberOrZero(Value);
        // A deviation outside 0 to 100 is ignored, which keeps the previous one and limits how
        // wide a blur can be asked for.
        if (Number < 0 || Number > 100) break;
        if (auto* Blur = dynamic_cast<TFeGaussElement*>(El)) Blur->stdDev = Number;
        if (auto* Shadow = dynamic_cast<TFeDropShadowElement*>(El)) Shadow->stdDev = Number;
        break;
    }
    case H("operator"):
        if (auto* Composite = dynamic_cast<TFeCompositeElement*>(El)) {
            switch (FirstWordHash(Value)) {
            case H("over"): Composite->compositeOp = coOver; break;
            case H("in"): Composite->compositeOp = coIn; break;
            case H("out"): Composite->compositeOp = coOut; break;
            case H("atop"): Composite->compositeOp = coAtop; break;
            case H("xor"): Composite->compositeOp = coXor; break;
            case H("arithmetic"): Composite->compositeOp = coArithmetic; break;
            default: break;
            }
        }
        break;
    case H("k1"):
    case H("k2"):
    case H("k3"):
    case H("k4"):
        if (auto* Composite = dynamic_cast<TFeCompositeElement*>(El))
            Composite->fourKs[Name == H("k1") ? 0 : Name == H("k2") ? 1 : Name == H("k3") ? 2 : 3] = NumberOrZero(Value);
        break;
    case H("values"):
        if (auto* Matrix = dynamic_cast<TFeColorMatrixElement*>(El)) {
            Matrix->values = NumbersOf(Value);
            // A matrix needs 20 numbers. With 19 the list is cleared, and the resize below then
            // keeps it at 0; with 23 it is cut to 20. Readers of values therefore find either none
            // or exactly 20.
            if (Matrix->values.size() < 20) Matrix->values.clear();
            Matrix->values.resize(std::min<size_t>(Matrix->values.size(), 20));
        }
        break;
    case H("specularexponent"):
        if (auto* Light = dynamic_cast<TFeSpecLightElement*>(El)) {
            const double Number = NumberOrZero(Value);
            // Both limits are exclusive: 0, 100 and anything beyond them keep the exponent that
            // was set before.
            if (Number > 0 && Number < 100) Light->exponent = Number;
        }
        break;
    case H("z"):
        if (auto* Light = dynamic_cast<TFePointLightElement*>(El)) Light->z = NumberOrZero(Value);
        break;
    case H("type"):
        if (Func) {
            // Setting bit 0x20 turns an ASCII capital into its small letter, so "Table" and
            // "table" are the same. The first letter alone decides, and an empty value becomes a
            // blank, which selects ftIdentity.
            const char First = Value.empty() ? ' ' : char(Value[0] | 0x20);
            Func->funcType = First == 't'   ? ftTable
                             : First == 'd' ? ftDiscrete
                             : First == 'l' ? ftLinear
                             : First == 'g' ? ftGamma
                                            : ftIdentity;
        }
        break;
    case H("tablevalues"):
        if (Func) Func->tableValues = NumbersOf(Value);
        break;
    case H("intercept"):
        if (Func) Func->intercept = FirstNumberOr(Value, 1);
        break;
    case H("slope"):
        // Without a readable number the slope falls back to 1 and not to 0, which would flatten
        // the channel.
        if (Func) Func->slope = FirstNumberOr(Value, 1);
        break;
    default: break;
    }
}

}  // namespace

// Does not look at what follows the number, unlike LengthOf. The result must be checked where a
// bad value should leave a setting alone, as font-size and opacity do.
bool ParseNumberText(std::string_view Text, double& Value) {
    const char *C, *End;
    ReadAll(Text, C, End);
    return ParseNumberToPixels(C, End, false, Value);
}

bool ParseValueText(std::string_view Text, double& Value, TUnitType& Unit) {
    const char *C, *End;
    ReadAll(Text, C, End);
    return ParseNumberWithUnit(C, End, false, Value, Unit);
}

// Writes the opacity into the colour's alpha byte and replaces the alpha that was there:
// 0x40FF0000 with "0.5" becomes 0x80FF0000, as 127.5 rounds to 128.
void ApplyOpacityText(std::string_view Text, TColor32& Color) {
    // No paint stays invisible at whatever opacity the text asks for. The substitute has an alpha
    // of 0.
    if (Color == clNone32) {
        Color = 0x00010101;
        return;
    }
    // An unset colour counts as black, so "0.5" alone gives 0x80000000.
    if (Color == clNoneSet) Color = 0;
    double Opacity;
    if (!ParseNumberText(Text, Opacity)) return;
    if (Opacity <= 0)
        Color = Color == clNone32 ? 0x00010101 : Color & 0x00FFFFFF;
    else if (Opacity >= 1)
        Color |= 0xFF000000;
    else
        Color = (Color & 0x00FFFFFF) | (TColor32(std::lround(Opacity * 255)) << 24);
}

// Applies one attribute to its element. Values shared by drawable elements go into the element's
// fDrawData, and the others into fields of the element's own class, reached through casts that
// yield null when the class does not fit. Calls follow one another on the same element, and since
// some cases build on what is already stored, their order can change the result.
void DispatchAttribute(TBaseElement* El, const TSvgAttrib& Attrib) {
    // A view into the attribute's own text, so whatever outlives this call has to be copied out of
    // it.
    const std::string_view Value = Attrib.value;
    TDrawData& D = El->fDrawData;
    TSVGFontInfo& Font = D.fontInfo;
    auto* Shape = dynamic_cast<TShapeElement*>(El);
    auto* Gradient = dynamic_cast<TGradientElement*>(El);
    auto* Stop = dynamic_cast<TGradStopElement*>(El);
    switch (Attrib.hash) {
    case H("id"):
        El->fId = Attrib.value;
        El->fReader->fIdList.AddOrIgnore(El->fId, El);
        break;
    case H("color"):
        D.currentColor = ParsedColor(Value, clNoneSet);
        // The reader keeps the latest colour as well, because stop-color resolves currentColor
        // from there while the attributes are still being read.
        El->fReader->currentColor = D.currentColor;
        break;
    case H("fill"):
    case H("flood-color"):
        // The element decides where the value goes, not the name: on a flood element both names
        // set the flood colour, elsewhere both set the fill.
        if (TColor32* Flood = FloodColorOf(El)) {
            *Flood = ParsedColor(Value, clNoneSet);
            break;
        }
        SetPaint(Value, D.fillEl, D.fillColor);
        break;
    case H("fill-opacity"):
    case H("flood-opacity"):
        // For a flood element the opacity lives in the colour's alpha byte, so the colour has to
        // be set first; assigning it afterwards replaces the alpha too. Other elements keep a
        // separate fraction from 0 to 1.
        if (TColor32* Flood = FloodColorOf(El))
            ApplyOpacityText(Value, *Flood);
        else
            D.fillOpacity = ClampValue(NumberOrZero(Value), 0, 1);
        break;
    // The first letter is enough: "e" or "E" means even-odd, and anything else, an empty value
    // included, means non-zero.
    case H("fill-rule"): D.fillRule = !Value.empty() && (Value[0] == 'e' || Value[0] == 'E') ? frEvenOdd : frNonZero; break;
    case H("stroke"):
        // Kept as a marker and not resolved here, so the actual colour can still be settled after
        // this attribute is read.
        if (MatchesLowerPrefix(Value.data(), Value.data() + Value.size(), "currentcolor"))
            D.strokeColor = clCurrentColor;
        else
            SetPaint(Value, D.strokeEl, D.strokeColor);
        break;
    case H("stroke-opacity"): D.strokeOpacity = ClampValue(NumberOrZero(Value), 0, 1); break;
    case H("stroke-width"): D.strokeWidth = LengthOf(Value); break;
    case H("stroke-linecap"):
        switch (FirstWordHash(Value)) {
        case H("butt"): D.strokeCap = lesButt; break;
        case H("square"): D.strokeCap = lesSquare; break;
        case H("round"): D.strokeCap = lesRound; break;
        default: break;
        }
        break;
    case H("stroke-linejoin"):
        switch (FirstWordHash(Value)) {
        case H("round"): D.strokeJoin = jsRound; break;
        case H("miter"): D.strokeJoin = jsMiter; break;
        case H("bevel"): D.strokeJoin = jsSquare; break;
        default: break;
        }
        break;
    case H("stroke-miterlimit"): D.strokeMitLim = NumberOrZero(Value); break;
    case H("stroke-dasharray"): {
        const TArrayOfDouble Dashes = NumbersOf(Value);
        D.dashArray.insert(D.dashArray.end(), Dashes.begin(), Dashes.end());
        break;
    }
    case H("stroke-dashoffset"): D.dashOffset = LengthOf(Value); break;
    case H("opacity"): {
        double Opacity;
        // Stored as a whole number from 0 to 255, unlike the fill and stroke opacities: "0.5"
        // gives 128. TGroupElement relies on this scale when it takes 255 as opaque. Unreadable
        // text keeps the earlier value.
        if (ParseNumberText(Value, Opacity)) D.opacity = int32_t(std::lround(ClampValue(Opacity, 0, 1) * 255));
        break;
    }
    case H("display"):
        // Other display values change nothing, so "inline" on a defs, style or symbol element does
        // not reveal what its constructor has hidden.
        if (LowerNameHash(Value) == H("none")) D.visible = false;
        break;
    case H("visibility"):
        switch (LowerNameHash(Value)) {
        case H("hidden"):
        case H("collapse"): D.visible = false; break;
        case H("visible"): D.visible = true; break;
        default: break;
        }
        break;
    case H("transform"):
    // Combined with the matrix already there and not assigned over it, so a transform set earlier
    // stays in effect.
    case H("patterntransform"): PrependMatrix(ParseTransformList(Value), D.matrix); break;
    case H("clip-path"): D.clipElRef = ExtractUrlId(Value); break;
    case H("mask"):
        if (Shape) D.maskElRef = ExtractUrlId(Value);
        break;
    case H("filter"):
        if (Shape) D.filterElRef = ExtractUrlId(Value);
        break;
    case H("marker-start"):
        if (Shape) D.markerStart = ExtractUrlId(Value);
        break;
    case H("marker-mid"):
        if (Shape) D.markerMiddle = ExtractUrlId(Value);
        break;
    case H("marker-end"):
        if (Shape) D.markerEnd = ExtractUrlId(Value);
        break;
    case H("font"): ParseFontShorthand(Value, Font); break;
    case H("font-family"): SetFontFamily(Value, Font); break;
    case H("font-size"): {
        double Size;
        if (ParseNumberText(Value, Size)) Font.size = Size;
        break;
    }
    // Every word but italic selects sfsNone, so an earlier italic can be switched off again.
    case H("font-style"): Font.italic = LowerNameHash(Value) == H("italic") ? sfsItalic : sfsNone; break;
    case H("font-weight"): SetFontWeight(Value, Font); break;
    case H("text-anchor"):
        switch (LowerNameHash(Value)) {
        case H("middle"): Font.align = staCenter; break;
        case H("end"): Font.align = staRight; break;
        case H("justify"): Font.align = staJustify; break;
        default: Font.align = staLeft; break;
        }
        break;
    case H("text-decoration"):
        switch (LowerNameHash(Value)) {
        case H("line-through"): Font.decoration = fdStrikeThrough; break;
        case H("underline"): Font.decoration = fdUnderline; break;
        default: Font.decoration = fdNone; break;
        }
        break;
    case H("letter-spacing"): Font.spacing = NumberOrZero(Value); break;
    case H("textlength"): Font.textLength = NumberOrZero(Value); break;
    case H("baseline-shift"):
        switch (FirstWordHash(Value)) {
        // The keywords become shifts of plus or minus 50 percent. Anything that is not a keyword
        // is read as a length, which ends up invalid when it cannot be parsed.
        case H("super"): Font.baseShift.SetValue(50, utPercent); break;
        case H("sub"): Font.baseShift.SetValue(-50, utPercent); break;
        case H("baseline"): Font.baseShift.SetValue(0, utPixel); break;
        default: Font.baseShift = LengthOf(Value); break;
        }
        break;
    case H("x"):
    case H("x1"): SetX(El, Value, 0, true); break;
    case H("y"):
    case H("y1"): SetX(El, Value, 0, false); break;
    case H("x2"): SetX(El, Value, 1, true); break;
    case H("y2"): SetX(El, Value, 1, false); break;
    case H("width"):
    // A marker's size shares the rectangle that other elements use for width and height.
    case H("markerwidth"): El->elRectWH.width = LengthOf(Value); break;
    case H("height"):
    case H("markerheight"): El->elRectWH.height = LengthOf(Value); break;
    case H("cx"): SetCentre(El, Value, true); break;
    case H("cy"): SetCentre(El, Value, false); break;
    case H("r"):
    case H("rx"): SetRadius(El, Value, true); break;
    case H("ry"): SetRadius(El, Value, false); break;
    case H("refx"): SetMarkerRef(El, Value, true); break;
    case H("refy"): SetMarkerRef(El, Value, false); break;
    case H("fx"):
    case H("fy"):
        if (auto* Radial = dynamic_cast<TRadGradElement*>(El))
            (Attrib.hash == H("fx") ? Radial->F.X : Radial->F.Y) = LengthOf(Value);
        break;
    case H("preserveaspectratio"):
        if (El->fXmlEl->hash == H("svg")) static_cast<TSvgElement*>(El)->aspectRatio = ParseAspectRatio(Value);
        break;
    case H("overflow"):
        if (El->fXmlEl->hash == H("svg")) {
            // Trimmed before hashing, since the hash covers the whole text and a stray blank would
            // keep it from matching. Any other word sets the flag back to false.
            const uint32_t Overflow = LowerNameHash(CopyTrimmed(Value.data(), Value.data() + Value.size()));
            static_cast<TSvgElement*>(El)->overflowVisible = Overflow == H("visible") || Overflow == H("auto");
        }
        break;
    case H("viewbox"):
        if (El->fXmlEl->hash == H("svg")) SetViewBox(Value, static_cast<TSvgElement*>(El)->viewboxWH);
        if (El->fXmlEl->hash == H("symbol")) SetViewBox(Value, static_cast<TSymbolElement*>(El)->viewboxWH);
        if (auto* Marker = dynamic_cast<TMarkerElement*>(El)) SetViewBox(Value, Marker->markerBoxWH);
        if (auto* Pattern = dynamic_cast<TPatternElement*>(El)) SetViewBox(Value, Pattern->pattBoxWH);
        break;
    case H("href"):
    case H("xlink:href"): SetHref(El, Value); break;
    case H("gradientunits"):
    case H("patternunits"):
        // The keyword is stored as its hash, so code that reads units compares it with H("...")
        // and not with text.
        if (auto* Fill = dynamic_cast<TFillElement*>(El)) Fill->units = LowerNameHash(Value);
        break;
    case H("patterncontentunits"):
        if (auto* Pattern = dynamic_cast<TPatternElement*>(El)) Pattern->contentUnits = LowerNameHash(Value);
        break;
    case H("gradienttransform"):
        if (Gradient) PrependMatrix(ParseTransformList(Value), D.matrix);
        break;
    case H("spreadmethod"):
        if (Gradient) SetSpreadMethod(Gradient, Value);
        break;
    case H("offset"):
        // Resolved at once against a length of 1, so the stop holds a plain number and no unit has
        // to be interpreted when the gradient is drawn.
        if (Stop) Stop->offset = LengthOf(Value).GetValue(1, Stop->AssumeRelValBelow());
        break;
    case H("stop-color"):
        if (Stop) {
            Stop->color = ParsedColor(ValueOrInherited(El, Attrib.hash, Value, "black"), clNoneSet);
            // currentColor is fixed here to the reader's colour at this moment; a color attribute
            // read later does not change this stop.
            if (Stop->color == clCurrentColor) Stop->color = El->fReader->currentColor;
        }
        break;
    case H("stop-opacity"):
        // Works on the colour already in the stop, so stop-color has to be applied first: it
        // overwrites the whole colour, alpha included. With "inherit" and no ancestor that gives a
        // value, "1" makes the stop opaque.
        if (Stop) ApplyOpacityText(ValueOrInherited(El, Attrib.hash, Value, "1"), Stop->color);
        break;
    case H("dx"):
    case H("dy"): SetOffsetPart(El, Value, Attrib.hash == H("dx")); break;
    // These names are listed a second time in SetFilterAttribute. A new filter attribute needs a
    // case in both switches, or it is dropped in one of them without a message.
    case H("in"):
    case H("in2"):
    case H("result"):
    case H("stddeviation"):
    case H("operator"):
    case H("k1"):
    case H("k2"):
    case H("k3"):
    case H("k4"):
    case H("values"):
    case H("specularexponent"):
    case H("z"):
    case H("type"):
    case H("tablevalues"):
    case H("intercept"):
    case H("slope"): SetFilterAttribute(El, Attrib.hash, Value); break;
    case H("orient"):
        if (auto* Marker = dynamic_cast<TMarkerElement*>(El))
            if (LowerNameHash(Value) == H("auto-start-reverse")) Marker->autoStartReverse = true;
        break;
    case H("d"):
        if (auto* Path = dynamic_cast<TPathElement*>(El)) Path->fSvgPaths.Parse(Value);
        break;
    case H("points"):
        if (auto* Poly = dynamic_cast<TPolyElement*>(El)) Poly->ParsePoints(Value);
        break;
    // Unknown attributes are skipped silently, so a document with foreign or newer attributes
    // still loads.
    default: break;
    }
}
