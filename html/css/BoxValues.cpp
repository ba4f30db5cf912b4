/*
 * Turns the raw property slots of a block, which hold text, whole numbers or an unset mark, into
 * pixel values, then fits the sizes to their limits. ConvertSlot does the work for one slot, and
 * the block conversions run it over many, while a ThtBoxScaleRec carries the percentage bases and
 * font sizes in and the count of auto values out. TVerticalBoxValues puts a cache in front of the
 * vertical slots. Cell padding and inline boxes have their own rules for unset values. The min/max
 * and box-sizing steps read borders, paddings and limits from the converted array, so they must
 * come after conversion.
 */
#include "html/css/BoxValues.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t MaxInteger = std::numeric_limits<int32_t>::max();

// An integer slot's value within the integer range.
int32_t IntegerOf(const Variant& V) { return ClampToInt32(V.AsInt64()); }

// Picks the base of a percentage in Length: the ids listed here take BaseHeight, the others
// BaseWidth. A caller that wants one base for both axes puts the same number in both fields of the
// record.
bool IsVertical(ThtPropertyIndex Index) {
    switch (Index) {
    case MarginTop:
    case MarginBottom:
    case PaddingTop:
    case PaddingBottom:
    case BorderTopWidth:
    case BorderBottomWidth:
    case piMinHeight:
    case piMaxHeight:
    case piHeight:
    case piTop:
    case piBottom: return true;
    default: return false;
    }
}

int32_t Length(const String& S, ThtPropertyIndex Index, const ThtBoxScaleRec& Rec, int32_t Default,
               int32_t PixelsPerInch) {
    const int32_t Base = IsVertical(Index) ? Rec.BaseHeight : Rec.BaseWidth;
    return LengthToPixels(S, false, Base, Rec.EmSize, Rec.ExSize, Default, PixelsPerInch);
}

// The horizontal or vertical borders and paddings already converted.
int64_t FrameWidth(const ThtMarginArray& MA) {
    // The first term is widened to 64 bits, so the whole sum is done in 64 bits and four large
    // int32 values cannot overflow it.
    return int64_t{MA[BorderLeftWidth]} + MA[BorderRightWidth] + MA[PaddingLeft] + MA[PaddingRight];
}
int64_t FrameHeight(const ThtMarginArray& MA) {
    return int64_t{MA[BorderTopWidth]} + MA[BorderBottomWidth] + MA[PaddingTop] + MA[PaddingBottom];
}

// The side of border width Index has the style none.
bool BorderStyleNone(ThtPropertyIndex Index, const ThtVMarginArray& VM) {
    // The style of a side lies eight ids after its width, so this relies on the order of
    // ThtPropertyIndex. A style still held as text counts as a style other than none.
    const Variant& Style = VM[static_cast<ThtPropertyIndex>(Index + 8)];
    return VarIsInteger(Style) && Style.AsInt64() == bssNone;
}

// The width of a border given as text.
int32_t BorderWidthOf(const String& S, ThtPropertyIndex Index, const ThtBoxScaleRec& Rec, int32_t PixelsPerInch) {
    // The keywords give fixed pixel counts that PixelsPerInch does not scale; other text goes
    // through Length, with the record's own border width as the default.
    if (S == L"thin") return 2;
    if (S == L"medium") return 4;
    if (S == L"thick") return 6;
    return Length(S, Index, Rec, Rec.BorderWidth, PixelsPerInch);
}

}  // namespace

void InitBoxScaleRec(ThtBoxScaleRec& Rec, int32_t BaseWidth, int32_t BaseHeight, int32_t EmSize, int32_t ExSize,
                     int32_t BorderWidth, int32_t AutoCount) {
    // Replaces the whole record, so auto counts and paragraph margins gathered earlier are
    // dropped.
    Rec = ThtBoxScaleRec{BaseWidth, BaseHeight, EmSize, ExSize, BorderWidth, AutoCount, {}};
}

namespace {

// ConvertBoxValues' work, compiled into the loop of ConvertBoxArray too:
// a call per slot, forty a block, cost a good part of a slot's conversion.
[[gnu::always_inline]] inline void ConvertSlot(ThtPropertyIndex Index, const ThtVMarginArray& VM, ThtBoxScaleRec& Rec,
                                               ThtMarginArray& MA, int32_t PixelsPerInch) {
    const Variant& V = VM[Index];
    int32_t& Out = MA[Index];
    // Each test of the slot's form made once: every block converts some
    // forty slots, most of them unset.
    const bool Text = VarIsText(V), Whole = VarIsInteger(V);
    // The unset mark is itself a whole number, so it is split off here; otherwise it would pass
    // through IntegerOf as a pixel value.
    const bool Unset = Whole && V.AsInt64() == UnsetSentinel, Integer = Whole && !Unset;
    // Bound for every slot, but read only in branches where Text holds.
    const String& S = V.TextValue();
    // A length row: text, unset and anything else give these.
    const auto Row = [&](int32_t TextDefault, int32_t UnsetValue, int32_t OtherValue) {
        if (Text)
            Out = Length(S, Index, Rec, TextDefault, PixelsPerInch);
        else if (Unset)
            Out = UnsetValue;
        else if (Integer)
            Out = IntegerOf(V);
        else
            Out = OtherValue;
    };
    switch (Index) {
    case BackgroundColor:
    case BorderTopColor:
    case BorderRightColor:
    case BorderBottomColor:
    case BorderLeftColor:
        if (Text) {
            // Text that is no colour leaves the value alone.
            if (TColor C; ParseColorValue(S, false, C)) Out = C;
        } else {
            // Tests Whole rather than Integer, so an unset colour keeps the unset mark, unlike an
            // unset length.
            Out = Whole ? IntegerOf(V) : 0x1FFFFFFF;
        }
        break;
    case BoxSizing: {
        // Only text can choose another sizing; a number or an unset slot gives ContentBox.
        ThtBoxSizing Sizing = ContentBox;
        if (Text) ParseBoxSizing(S, Sizing);
        Out = Sizing;
        break;
    }
    case MarginTop:
    case MarginBottom:
        Row(0, 0, 0);
        // The sentinel becomes 14 pixels, and the set in Rec remembers which margin it was, since
        // the number alone no longer tells. Testing Integer keeps out a text length that happens
        // to come to the same value.
        if (Integer && Out == ParagraphMarginSentinel) {
            Out = 14;
            Rec.ParagraphMargins.Include(Index);
        }
        break;
    case MarginRight:
    case MarginLeft:
        if (Text && S == L"auto") {
            Out = AutoSentinel;
            ++Rec.AutoCount;
        } else {
            Row(0, 0, 0);
        }
        break;
    // A value that is neither text nor a whole number leaves Out as it was on entry.
    case BorderTopWidth:
    case BorderRightWidth:
    case BorderBottomWidth:
    case BorderLeftWidth:
        // A side without a style has no width, whatever width it was given.
        if (BorderStyleNone(Index, VM))
            Out = 0;
        else if (Text)
            Out = BorderWidthOf(S, Index, Rec, PixelsPerInch);
        else if (Unset)
            Out = Rec.BorderWidth;
        else if (Integer)
            Out = IntegerOf(V);
        break;
    case piMinHeight:
    case piMaxHeight: Row(0, 0, 0); break;
    case piMinWidth:
    case piMaxWidth: Row(AutoSentinel, 0, 0); break;
    case piWidth:
        if (Text && S == L"auto")
            Out = AutoSentinel;
        else
            Row(AutoSentinel, AutoSentinel, AutoSentinel);
        // Looks at the result, not the slot, so the word auto, an unset width and text that falls
        // back to the default each count once.
        if (Out == AutoSentinel) ++Rec.AutoCount;
        break;
    // An unset height gives 0, where an unset width gives AutoSentinel.
    case piHeight: Row(AutoSentinel, 0, AutoSentinel); break;
    case piTop:
    case piRight:
    case piBottom:
    case piLeft: Out = ConvertOffset(Index, V, Rec, PixelsPerInch); break;
    default: Row(0, 0, 0); break;  // paddings, border spacing, background, border styles
    }
}

}  // namespace

void ConvertBoxValues(ThtPropertyIndex Index, const ThtVMarginArray& VM, ThtBoxScaleRec& Rec, ThtMarginArray& MA,
                      int32_t PixelsPerInch) {
    // Rec is added to, not reset: converting the same auto width or side margin twice with one
    // record counts it twice.
    ConvertSlot(Index, VM, Rec, MA, PixelsPerInch);
}

int32_t ConvertOffset(ThtPropertyIndex Index, const Variant& V, const ThtBoxScaleRec& Rec, int32_t PixelsPerInch) {
    // Unset gives AutoSentinel rather than 0, because an offset of 0 is a position of its own.
    if (VarIsText(V)) return Length(V.TextValue(), Index, Rec, AutoSentinel, PixelsPerInch);
    return VarIsInteger(V) && !VarIsUnset(V) ? IntegerOf(V) : AutoSentinel;
}

void ConvertBoxArray(const ThtVMarginArray& VM, int32_t BaseWidth, int32_t BaseHeight, int32_t EmSize,
                     int32_t ExSize, int32_t BorderWidth, int32_t& AutoCount, ThtMarginArray& MA,
                     int32_t PixelsPerInch) {
    ThtBoxScaleRec Rec;
    InitBoxScaleRec(Rec, BaseWidth, BaseHeight, EmSize, ExSize, BorderWidth, 0);
    // The top and bottom margins in MA stay as the caller left them. Only those two slots add to
    // ParagraphMargins, so nothing is lost with the local record. AutoCount ends between 0 and 3:
    // two side margins and the width.
    for (int32_t I = ThtVMarginArray::Low; I <= ThtVMarginArray::High; ++I)
        if (I != MarginTop && I != MarginBottom)
            ConvertSlot(static_cast<ThtPropertyIndex>(I), VM, Rec, MA, PixelsPerInch);
    AutoCount = Rec.AutoCount;
}

namespace {

// The vertical ids in conversion order, then the border styles their
// widths read.
constexpr size_t VerticalCount = VerticalBoxIds.size();
constexpr auto VerticalIds = [] {
    std::array<ThtPropertyIndex, VerticalCount + 2> Ids{};
    std::copy(VerticalBoxIds.begin(), VerticalBoxIds.end(), Ids.begin());
    // These two serve only as part of the cache key and are never converted through this table.
    // Without them, a block differing only in a border style would be given another block's border
    // widths.
    Ids[VerticalCount] = BorderTopStyle;
    Ids[VerticalCount + 1] = BorderBottomStyle;
    return Ids;
}();

}  // namespace

void ConvertVerticalBoxValues(const ThtVMarginArray& VM, ThtBoxScaleRec& Rec, ThtMarginArray& MA,
                              int32_t PixelsPerInch) {
    for (size_t I = 0; I < VerticalCount; ++I) ConvertBoxValues(VerticalIds[I], VM, Rec, MA, PixelsPerInch);
}

// Looks for an earlier conversion with equal inputs and copies its pixels, or converts and keeps
// the outcome. The search starts at FLastUsed and wraps: with four kept and the last used at 2, it
// tries 2, 3, 0, 1. With none kept the loop body does not run, so there is no remainder by zero.
void TVerticalBoxValues::Convert(const ThtVMarginArray& VM, ThtBoxScaleRec& Rec, ThtMarginArray& MA,
                                 int32_t PixelsPerInch) {
    // A new vertical id must be matched by larger array sizes in the class, or the build stops
    // here.
    static_assert(std::size(VerticalIds) == SlotCount && VerticalCount == PixelCount);
    // Read before the conversion writes to MA, so that entry values are later compared with entry
    // values.
    const int32_t BottomFrame[2] = {MA[BorderBottomWidth], MA[PaddingBottom]};
    const auto Fits = [&](const TConversion& C) {
        if (C.PixelsPerInch != PixelsPerInch || !(C.Before == Rec) || C.BottomFrame[0] != BottomFrame[0] ||
            C.BottomFrame[1] != BottomFrame[1])
            return false;
        for (size_t I = 0; I < SlotCount; ++I)
            if (!(C.Slots[I] == VM[VerticalIds[I]])) return false;
        return true;
    };
    // The conversion used last first: blocks of one kind mostly come in runs.
    for (size_t K = 0; K < FConversions.size(); ++K)
        if (const size_t Index = (FLastUsed + K) % FConversions.size(); Fits(FConversions[Index])) {
            const TConversion& C = FConversions[Index];
            FLastUsed = Index;
            // The record can be assigned whole, counts included, because Fits required the same
            // record on entry. Its equality must therefore cover each field a conversion reads or
            // adds to.
            Rec = C.After;
            for (size_t I = 0; I < PixelCount; ++I) MA[VerticalIds[I]] = C.Pixels[I];
            return;
        }
    // The conversion changes Rec, and the key needs it as it came in.
    const ThtBoxScaleRec Before = Rec;
    ConvertVerticalBoxValues(VM, Rec, MA, PixelsPerInch);
    // FNext is the place about to be filled. Until Kept entries exist it equals the size, so
    // emplace_back creates just that entry; afterwards the oldest is overwritten. With Kept at 3,
    // the places run 0, 1, 2, 0.
    FLastUsed = FNext;
    if (FConversions.size() < Kept) {
        FConversions.reserve(Kept);
        FConversions.emplace_back();
    }
    TConversion& C = FConversions[FNext];
    FNext = (FNext + 1) % Kept;
    C.Before = Before;
    C.After = Rec;
    C.BottomFrame[0] = BottomFrame[0];
    C.BottomFrame[1] = BottomFrame[1];
    C.PixelsPerInch = PixelsPerInch;
    for (size_t I = 0; I < SlotCount; ++I) C.Slots[I] = VM[VerticalIds[I]];
    for (size_t I = 0; I < PixelCount; ++I) C.Pixels[I] = MA[VerticalIds[I]];
}

void ApplyMinMaxWidth(ThtMarginArray& MA, int32_t& MinWidth, int32_t& MaxWidth, bool Skip) {
    if (Skip) return;
    // The maximum is applied first and the minimum second, so the minimum wins a conflict: width
    // 300 with maximum 100 and minimum 150 goes to 100, then 150. A limit of 0 or less is no
    // limit.
    if (MA[piMaxWidth] > 0) {
        MA[piWidth] = std::min(MA[piMaxWidth], MA[piWidth]);
        MaxWidth = std::min(MA[piMaxWidth], MaxWidth);
    }
    if (MA[piMinWidth] > 0) {
        MA[piWidth] = std::max(MA[piMinWidth], MA[piWidth]);
        MinWidth = std::max(MA[piMinWidth], MinWidth);
    }
}

// Takes borders and paddings off border-box sizes: a width of 200 with borders of 5 and paddings
// of 10 on both sides becomes 170. Force skips the limits and the BoxSizing test and goes straight
// to the subtraction. Reduced limits stay at least 1, since 0 would read as no limit. A second
// call would subtract the frame again.
void ApplyBoxSizing(ThtMarginArray& MA, bool Force) {
    if (!Force) {
        if (MA[piWidth] > 0) {
            if (MA[piMaxWidth] > 0) MA[piWidth] = std::min(MA[piWidth], MA[piMaxWidth]);
            if (MA[piMinWidth] > 0) MA[piWidth] = std::max(MA[piWidth], MA[piMinWidth]);
        }
        if (MA[BoxSizing] != BorderBox) return;
        // The limits of an auto width describe the border box too.
        for (ThtPropertyIndex Limit : {piMinWidth, piMaxWidth})
            if (MA[Limit] > 0) MA[Limit] = static_cast<int32_t>(std::max<int64_t>(1, MA[Limit] - FrameWidth(MA)));
    }
    if (MA[piWidth] >= 0) MA[piWidth] = ClampToInt32(MA[piWidth] - FrameWidth(MA));
    if (MA[piHeight] >= 0) MA[piHeight] = ClampToInt32(MA[piHeight] - FrameHeight(MA));
}

void ConvertCellPadding(const ThtVMarginArray& VM, int32_t EmSize, int32_t ExSize, ThtMarginArray& MA,
                        int32_t PixelsPerInch) {
    // A side with no usable value gets -1, which keeps it apart from a padding given as 0.
    for (ThtPropertyIndex Index : {PaddingTop, PaddingRight, PaddingBottom, PaddingLeft}) {
        const Variant& V = VM[Index];
        if (VarIsText(V))
            MA[Index] = LengthToPixels(V.AsString(), false, -100, EmSize, ExSize, 0, PixelsPerInch);
        else if (VarIsInteger(V) && !VarIsUnset(V))
            MA[Index] = IntegerOf(V);
        else
            MA[Index] = -1;
    }
}

void ConvertInlineBoxArray(const ThtVMarginArray& VM, int32_t BaseWidth, [[maybe_unused]] int32_t BaseHeight,
                           int32_t EmSize, int32_t ExSize, int32_t BorderWidth, ThtMarginArray& MA,
                           int32_t PixelsPerInch) {
    // Every percentage here is of the width.
    ThtBoxScaleRec Rec;
    // BaseWidth fills both bases, so whichever one Length picks through IsVertical is the same
    // number.
    InitBoxScaleRec(Rec, BaseWidth, BaseWidth, EmSize, ExSize, BorderWidth, 0);
    for (int32_t I = ThtVMarginArray::Low; I <= ThtVMarginArray::High; ++I) {
        const auto Index = static_cast<ThtPropertyIndex>(I);
        const Variant& V = VM[Index];
        const bool Text = VarIsText(V), Unset = VarIsUnset(V), Integer = VarIsInteger(V) && !Unset;
        int32_t TextDefault;
        // The range tests rely on the ids of each group standing together in ThtPropertyIndex. Ids
        // outside the groups tested here leave their MA entries untouched.
        if ((Index >= MarginTop && Index <= MarginLeft) || (Index >= piMinHeight && Index <= piMaxWidth))
            TextDefault = 0;
        else if (Index == piWidth || Index == piHeight)
            TextDefault = AutoSentinel;
        else if (Index >= BorderTopWidth && Index <= BorderLeftWidth) {
            if (Text)
                MA[Index] = BorderStyleNone(Index, VM) ? 0 : BorderWidthOf(V.AsString(), Index, Rec, PixelsPerInch);
            else if (Unset)
                MA[Index] = 4;
            else if (Integer)
                MA[Index] = IntegerOf(V);
            continue;
        } else
            continue;
        if (Text)
            MA[Index] = Length(V.AsString(), Index, Rec, TextDefault, PixelsPerInch);
        else if (Integer)
            MA[Index] = IntegerOf(V);
        else
            MA[Index] = UnsetSentinel;
    }
}

void ConstrainReplacedSize(int32_t Width, int32_t Height, int32_t MinWidth, int32_t MaxWidth, int32_t MinHeight,
                           int32_t MaxHeight, int32_t& NewWidth, int32_t& NewHeight) {
    // A negative minimum becomes 0 and a negative maximum no limit; a maximum below the minimum is
    // raised to it, so the clamps below get a valid range.
    const auto Normalise = [](int32_t& Min, int32_t& Max) {
        Min = std::max(Min, 0);
        if (Max < 0) Max = MaxInteger;
        Max = std::max(Max, Min);
    };
    Normalise(MinWidth, MaxWidth);
    Normalise(MinHeight, MaxHeight);
    // In 64 bits, the products of a limit and a side further down cannot overflow.
    const int64_t W = Width, H = Height;
    // Proportions of a side of no size are none: each side keeps to its own limits.
    if (W == 0 || H == 0) {
        NewWidth = std::clamp(Width, MinWidth, MaxWidth);
        NewHeight = std::clamp(Height, MinHeight, MaxHeight);
        return;
    }
    const auto Scaled = [](int64_t Size, double Ratio) { return Round(static_cast<double>(Size) * Ratio); };
    int64_t X, Y;
    if (W > MaxWidth) {
        // Too wide. If the height is too small as well, the proportions are given up; otherwise
        // the side needing the stronger shrink sets the scale. For 400 x 300 with maxima 200 x
        // 100, the ratios are 0.5 and 0.333, so the height decides and the result is 133 x 100.
        // With maxima 200 x 200 the width decides: 200 x 150.
        const double RW = static_cast<double>(MaxWidth) / W;
        if (H < MinHeight) {
            X = MaxWidth, Y = MinHeight;
        } else if (H > MaxHeight && RW > static_cast<double>(MaxHeight) / H) {
            X = std::max<int64_t>(MinWidth, Scaled(W, static_cast<double>(MaxHeight) / H)), Y = MaxHeight;
        } else {
            X = MaxWidth, Y = std::max<int64_t>(MinHeight, Scaled(H, RW));
        }
    } else if (W < MinWidth) {
        // The mirror case, where the larger enlargement wins: 50 x 20 with minima 100 x 60 has
        // ratios 2 and 3, giving 150 x 60 if the maximum width allows it.
        const double RW = static_cast<double>(MinWidth) / W;
        if (H > MaxHeight) {
            X = MinWidth, Y = MaxHeight;
        } else if (H < MinHeight && static_cast<double>(MinHeight) / H >= RW) {
            X = std::min<int64_t>(MaxWidth, Scaled(W, static_cast<double>(MinHeight) / H)), Y = MinHeight;
        } else {
            X = MinWidth, Y = std::min<int64_t>(MaxHeight, Scaled(H, RW));
        }
    } else if (H > MaxHeight) {
        // The width is within its limits here, so only the height sets the scale: 300 x 200 with
        // maximum height 100 gives 150 x 100. The division drops any fraction, and H is not 0
        // after the early return.
        X = std::max<int64_t>(MinWidth, MaxHeight * W / H), Y = MaxHeight;
    } else if (H < MinHeight) {
        X = std::min<int64_t>(MaxWidth, MinHeight * W / H), Y = MinHeight;
    } else {
        X = W, Y = H;
    }
    NewWidth = ClampToInt32(X);
    NewHeight = ClampToInt32(Y);
}
