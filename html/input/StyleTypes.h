// The CSS vocabulary the HTML layers share: keyword enumerations and their
// look-ups, media types and features, background positions and the tiling
// arithmetic of background images.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "frame/Variants.h"

enum ThtAlignmentStyle { aNone, aTop, aMiddle, aBaseline, aBottom, aLeft, aRight, aJustify, aSub, aJs };
enum ThtBoxSizing { ContentBox, BorderBox };
enum ThtWhiteSpaceStyle { wsNormal, wsNoWrap, wsPre, wsPreWrap, wsPreLine };
enum ThtBorderStyle { bssNone, bssSolid, bssInset, bssOutset, bssGroove, bssRidge, bssDashed, bssDotted, bssDouble };
enum ThtBulletStyle {
    lbBlank, lbCircle, lbDecimal, lbDisc, lbLowerAlpha, lbLowerRoman, lbNone, lbSquare, lbUpperAlpha, lbUpperRoman
};
enum ThtDisplayStyle {
    pdUnassigned, pdInline, pdBlock, pdInlineBlock, pdListItem, pdRunIn, pdCompact, pdTable, pdInlineTable,
    pdTableRowGroup, pdTableHeaderGroup, pdTableFooterGroup, pdTableRow, pdTableColumnGroup, pdTableColumn,
    pdTableCell, pdTableCaption, pdNone
};
enum ThtClearStyle { clrNone, clrLeft, clrRight, clrBoth };
enum ThtMediaType { mtAll, mtBraille, mtEmbossed, mtHandheld, mtPrint, mtProjection, mtScreen, mtSpeech, mtTty, mtTv };
enum ThtMediaFeature {
    mfUnknown, mfWidth, mfHeight, mfOrientation, mfAspectRatio, mfDeviceWidth, mfDeviceHeight, mfDeviceAspectRatio,
    mfColor, mfColorIndex, mfMonochrome, mfResolution, mfScan, mfGrid
};
enum ThtMediaOperator { moUnknown, moIs, moEq, moLe, moGe };
enum ThtBackgroundPosition { bpTop, bpCenter, bpBottom, bpLeft, bpRight, bpPercent, bpDim };
enum ThtBoxPositionStyle { posStatic, posRelative, posAbsolute, posFixed };
enum ThtTextTransformStyle { txNone, txUpper, txLower, txCaps };
enum ThtVisibilityStyle { viInherit, viHidden, viVisible };
enum ThtRectEdge { reLeft, reTop, reRight, reBottom };

// Each look-up compares Text exactly (callers lower-case first) and gives
// true with the value of the first equal keyword; otherwise false, and Value
// keeps what it held.
bool ParseAlignmentStyle(const String& Text, ThtAlignmentStyle& Value);
bool ParseBoxSizing(const String& Text, ThtBoxSizing& Value);
bool ParseWhiteSpaceStyle(const String& Text, ThtWhiteSpaceStyle& Value);
bool ParseBorderStyle(const String& Text, ThtBorderStyle& Value);
bool ParseBulletStyle(const String& Text, ThtBulletStyle& Value);
bool ParseDisplayStyle(const String& Text, ThtDisplayStyle& Value);  // the empty text is pdUnassigned
bool ParseClearStyle(const String& Text, ThtClearStyle& Value);      // "all" is clrBoth too
bool ParseMediaType(const String& Text, ThtMediaType& Value);        // "aural" is mtSpeech too
// A "min-" prefix is a lower bound (moGe), "max-" an upper one (moLe),
// anything else equality (moEq). An unknown name gives mfUnknown and false.
bool ParseMediaFeature(const String& Text, ThtMediaFeature& Feature, ThtMediaOperator& Oper);

// ---- Media queries --------------------------------------------------------------

struct ThtMediaExpression {
    ThtMediaOperator Oper = moUnknown;
    ThtMediaFeature Feature = mfUnknown;
    Variant Expression;  // the value text after the colon; empty without one
};
using ThtMediaExpressions = std::vector<ThtMediaExpression>;

struct ThtMediaQuery {
    ThtMediaType MediaType = mtAll;
    bool Negated = false;
    ThtMediaExpressions Expressions;
};
using ThtMediaQueries = std::vector<ThtMediaQuery>;

// Decides whether Query matches the medium the document is shown on.
using ThtMediaQueryEvent = std::function<void(TObject* Sender, const ThtMediaQuery& Query, bool& MediaMatchesQuery)>;

// ---- Background positions and tiling --------------------------------------------

// One axis of a background position.
struct PositionRec {
    ThtBackgroundPosition PosType = bpTop;
    int32_t Value = 0;     // the percentage for bpPercent, pixels for bpDim
    bool RepeatD = false;  // the image repeats along this axis
    bool Fixed = false;    // the background is fixed to the viewport
};

struct PtPositionRec {
    PositionRec X;
    PositionRec Y;
};

// A clip rectangle in device pixels, right and bottom excluded.
struct ThtRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The offset of an image inside Space (area size minus image size) on one axis.
int32_t BackgroundPositionOffset(ThtBackgroundPosition PosType, int32_t Value, int32_t Space);
// Prepares the loop that draws tiles at Pos, Pos + TileSize, ... while below
// EndPos: a repeating axis starts at or before ClipStart on the grid through
// Pos and ends at ClipEnd; otherwise the single tile is drawn only where it
// meets the clip range. A tile of no size draws nothing.
void TileRangeOnAxis(bool Repeat, int32_t ClipStart, int32_t ClipEnd, int32_t TileSize, int32_t& Pos,
                     int32_t& EndPos);
// Both axes of a background image placed by P inside an area offset by
// (OffsetX, OffsetY), clipped to Clip.
void BackgroundTileRange(const PtPositionRec& P, const ThtRect& Clip, int32_t OffsetX, int32_t OffsetY,
                         int32_t AreaWidth, int32_t AreaHeight, int32_t ImageWidth, int32_t ImageHeight, int32_t& X,
                         int32_t& Y, int32_t& XEnd, int32_t& YEnd);
