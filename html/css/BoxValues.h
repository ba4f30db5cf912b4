// The box properties of an element as whole pixels: percentages against a
// base width or height, em and ex against the element's font, the keywords
// and sentinels of the slots; and the rules that follow conversion: min and
// max widths, box sizing, cell padding, the box of inline replaced objects
// and the size constraints of replaced elements.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "html/css/Properties.h"

// The context of a conversion.
struct ThtBoxScaleRec {
    int32_t BaseWidth = 0;   // what 100 % stands for horizontally
    int32_t BaseHeight = 0;  // and vertically
    int32_t EmSize = 0;
    int32_t ExSize = 0;
    int32_t BorderWidth = 0;  // the width of a border whose width is not given
    int32_t AutoCount = 0;    // the "auto" values met
    ThtPropIndexSet ParagraphMargins;  // the ids that held ParagraphMarginSentinel

    bool operator==(const ThtBoxScaleRec&) const = default;
};

void InitBoxScaleRec(ThtBoxScaleRec& Rec, int32_t BaseWidth, int32_t BaseHeight, int32_t EmSize, int32_t ExSize,
                     int32_t BorderWidth, int32_t AutoCount);
// Converts VM[Index] into MA[Index].
void ConvertBoxValues(ThtPropertyIndex Index, const ThtVMarginArray& VM, ThtBoxScaleRec& Rec, ThtMarginArray& MA,
                      int32_t PixelsPerInch);
// The pixels of V, the value of the offset Index (piTop, piRight, piBottom or
// piLeft); AutoSentinel for "auto" and for none.
int32_t ConvertOffset(ThtPropertyIndex Index, const Variant& V, const ThtBoxScaleRec& Rec, int32_t PixelsPerInch);
// Every id but the top and bottom margins, in id order, so that paddings
// and borders are known before the sizes that subtract them.
void ConvertBoxArray(const ThtVMarginArray& VM, int32_t BaseWidth, int32_t BaseHeight, int32_t EmSize,
                     int32_t ExSize, int32_t BorderWidth, int32_t& AutoCount, ThtMarginArray& MA,
                     int32_t PixelsPerInch);
// The ids ConvertVerticalBoxValues converts, in its order.
inline constexpr std::array<ThtPropertyIndex, 9> VerticalBoxIds = {
    PaddingTop, BorderTopWidth, MarginTop, piHeight, piMinHeight, piMaxHeight, MarginBottom, BorderBottomWidth,
    PaddingBottom};
// The vertical ids, top to bottom, with the caller's context.
void ConvertVerticalBoxValues(const ThtVMarginArray& VM, ThtBoxScaleRec& Rec, ThtMarginArray& MA,
                              int32_t PixelsPerInch);

// ConvertVerticalBoxValues with the last conversions kept: blocks of one
// kind mostly have alike vertical margins, paddings and borders, and a
// conversion of the same slots in the same context takes the pixels kept.
class TVerticalBoxValues {
public:
    void Convert(const ThtVMarginArray& VM, ThtBoxScaleRec& Rec, ThtMarginArray& MA, int32_t PixelsPerInch);

private:
    static constexpr size_t SlotCount = 11;  // the vertical ids and the two border styles
    static constexpr size_t PixelCount = 9;  // the vertical ids
    struct TConversion {
        std::array<Variant, SlotCount> Slots;  // what was read
        ThtBoxScaleRec Before, After;
        int32_t BottomFrame[2] = {};  // the bottom border and padding before: a percent height reads them
        int32_t PixelsPerInch = 0;
        std::array<int32_t, PixelCount> Pixels{};
    };
    static constexpr size_t Kept = 8;
    // Made as the blocks convert: a document without blocks makes none.
    std::vector<TConversion> FConversions;
    size_t FNext = 0;   // the one to replace next
    size_t FLastUsed = 0;  // the one used or made last
};
// Holds the width within max-width and then min-width (nothing when Skip),
// and narrows MinWidth and MaxWidth alike.
void ApplyMinMaxWidth(ThtMarginArray& MA, int32_t& MinWidth, int32_t& MaxWidth, bool Skip);
// Border-box sizes (always, when Force) become content sizes.
void ApplyBoxSizing(ThtMarginArray& MA, bool Force);
// The paddings of a table cell: a percentage as its negative, -1 when unset.
void ConvertCellPadding(const ThtVMarginArray& VM, int32_t EmSize, int32_t ExSize, ThtMarginArray& MA,
                        int32_t PixelsPerInch);
// The margins, border widths and sizes of an image or form control.
void ConvertInlineBoxArray(const ThtVMarginArray& VM, int32_t BaseWidth, int32_t BaseHeight, int32_t EmSize,
                           int32_t ExSize, int32_t BorderWidth, ThtMarginArray& MA, int32_t PixelsPerInch);
// The size of a replaced element of natural size Width x Height within the
// limits, keeping its proportions where the limits allow; negative limits
// are none.
void ConstrainReplacedSize(int32_t Width, int32_t Height, int32_t MinWidth, int32_t MaxWidth, int32_t MinHeight,
                           int32_t MaxHeight, int32_t& NewWidth, int32_t& NewHeight);
