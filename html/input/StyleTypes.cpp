/*
 * Turns CSS keyword text into enumeration values and works out where the tiles of a background
 * image go. The keyword functions share one linear search over constant tables; the media feature
 * look-up first splits a bound prefix off its text. For a background, BackgroundTileRange treats
 * each axis on its own: BackgroundPositionOffset derives an anchor from the room left over, and
 * TileRangeOnAxis turns that anchor into the start and end of a drawing loop. No state is kept
 * between calls.
 */
#include "html/input/StyleTypes.h"

namespace {

// Value is a plain integer so that tables for different enumerations can share this type;
// FindKeyword casts it back to the enumeration of its caller, so a table must hold values of that
// one enumeration.
struct TKeyword {
    const wchar_t* Name;
    int32_t Value;
};

// The value of the first keyword of Table equal to Text.
template <class TEnum, size_t N>
bool FindKeyword(const TKeyword (&Table)[N], const String& Text, TEnum& Value) {
    for (const TKeyword& Entry : Table)
        if (Text == Entry.Name) {
            Value = static_cast<TEnum>(Entry.Value);
            return true;
        }
    return false;
}

const TKeyword AlignmentStyles[] = {{L"none", aNone},   {L"top", aTop},         {L"middle", aMiddle},
                                    {L"baseline", aBaseline}, {L"bottom", aBottom}, {L"left", aLeft},
                                    {L"right", aRight}, {L"justify", aJustify}, {L"sub", aSub},
                                    {L"super", aJs}};
const TKeyword BoxSizings[] = {{L"content-box", ContentBox}, {L"border-box", BorderBox}};
const TKeyword WhiteSpaceStyles[] = {{L"normal", wsNormal},
                                     {L"nowrap", wsNoWrap},
                                     {L"pre", wsPre},
                                     {L"pre-wrap", wsPreWrap},
                                     {L"pre-line", wsPreLine}};
const TKeyword BorderStyles[] = {{L"none", bssNone},     {L"solid", bssSolid},   {L"inset", bssInset},
                                 {L"outset", bssOutset}, {L"groove", bssGroove}, {L"ridge", bssRidge},
                                 {L"dashed", bssDashed}, {L"dotted", bssDotted}, {L"double", bssDouble}};
const TKeyword BulletStyles[] = {{L"blank", lbBlank},           {L"circle", lbCircle},
                                 {L"decimal", lbDecimal},       {L"disc", lbDisc},
                                 {L"lower-alpha", lbLowerAlpha}, {L"lower-roman", lbLowerRoman},
                                 {L"none", lbNone},             {L"square", lbSquare},
                                 {L"upper-alpha", lbUpperAlpha}, {L"upper-roman", lbUpperRoman}};
const TKeyword DisplayStyles[] = {{L"", pdUnassigned},
                                  {L"inline", pdInline},
                                  {L"block", pdBlock},
                                  {L"inline-block", pdInlineBlock},
                                  {L"list-item", pdListItem},
                                  {L"run-in", pdRunIn},
                                  {L"compact", pdCompact},
                                  {L"table", pdTable},
                                  {L"inline-table", pdInlineTable},
                                  {L"table-row-group", pdTableRowGroup},
                                  {L"table-header-group", pdTableHeaderGroup},
                                  {L"table-footer-group", pdTableFooterGroup},
                                  {L"table-row", pdTableRow},
                                  {L"table-column-group", pdTableColumnGroup},
                                  {L"table-column", pdTableColumn},
                                  {L"table-cell", pdTableCell},
                                  {L"table-caption", pdTableCaption},
                                  {L"none", pdNone}};
const TKeyword ClearStyles[] = {
    {L"none", clrNone}, {L"left", clrLeft}, {L"right", clrRight}, {L"both", clrBoth}, {L"all", clrBoth}};
const TKeyword MediaTypes[] = {{L"all", mtAll},         {L"braille", mtBraille},       {L"embossed", mtEmbossed},
                               {L"handheld", mtHandheld}, {L"print", mtPrint},         {L"projection", mtProjection},
                               {L"screen", mtScreen},   {L"speech", mtSpeech},         {L"tty", mtTty},
                               {L"tv", mtTv},           {L"aural", mtSpeech}};
// The empty name is listed, so empty text returns true with mfUnknown, while an unlisted name
// returns false with the same value.
const TKeyword MediaFeatures[] = {{L"", mfUnknown},
                                  {L"width", mfWidth},
                                  {L"height", mfHeight},
                                  {L"orientation", mfOrientation},
                                  {L"aspect-ratio", mfAspectRatio},
                                  {L"device-width", mfDeviceWidth},
                                  {L"device-height", mfDeviceHeight},
                                  {L"device-aspect-ratio", mfDeviceAspectRatio},
                                  {L"color", mfColor},
                                  {L"color-index", mfColorIndex},
                                  {L"monochrome", mfMonochrome},
                                  {L"resolution", mfResolution},
                                  {L"scan", mfScan},
                                  {L"grid", mfGrid}};

}  // namespace

bool ParseAlignmentStyle(const String& Text, ThtAlignmentStyle& Value) {
    return FindKeyword(AlignmentStyles, Text, Value);
}
bool ParseBoxSizing(const String& Text, ThtBoxSizing& Value) { return FindKeyword(BoxSizings, Text, Value); }
bool ParseWhiteSpaceStyle(const String& Text, ThtWhiteSpaceStyle& Value) {
    return FindKeyword(WhiteSpaceStyles, Text, Value);
}
bool ParseBorderStyle(const String& Text, ThtBorderStyle& Value) { return FindKeyword(BorderStyles, Text, Value); }
bool ParseBulletStyle(const String& Text, ThtBulletStyle& Value) { return FindKeyword(BulletStyles, Text, Value); }
bool ParseDisplayStyle(const String& Text, ThtDisplayStyle& Value) { return FindKeyword(DisplayStyles, Text, Value); }
bool ParseClearStyle(const String& Text, ThtClearStyle& Value) { return FindKeyword(ClearStyles, Text, Value); }
bool ParseMediaType(const String& Text, ThtMediaType& Value) { return FindKeyword(MediaTypes, Text, Value); }

bool ParseMediaFeature(const String& Text, ThtMediaFeature& Feature, ThtMediaOperator& Oper) {
    String Name = Text;
    Oper = moEq;
    // Only "min" and "max" before the first dash are cut off. "min-device-width" becomes moGe with
    // "device-width", but "device-width" has the prefix "device" and is looked up whole with moEq.
    if (const size_t Dash = Text.find(L'-'); Dash != String::npos) {
        const String Prefix = Text.substr(0, Dash);
        if (Prefix == L"min" || Prefix == L"max") {
            Oper = Prefix == L"min" ? moGe : moLe;
            Name = Text.substr(Dash + 1);
        }
    }
    if (FindKeyword(MediaFeatures, Name, Feature)) return true;
    // Unlike the other look-ups, a failure overwrites the result here; Oper has been set by then
    // as well.
    Feature = mfUnknown;
    return false;
}

// Space is negative when the image is larger than its area. Centring then gives a negative offset,
// so that the image overhangs on both sides: -50 gives -25.
int32_t BackgroundPositionOffset(ThtBackgroundPosition PosType, int32_t Value, int32_t Space) {
    switch (PosType) {
    case bpCenter: return Space / 2;
    case bpBottom:
    case bpRight: return Space;
    // The product is formed in 64 bits because Space * Value can exceed 32 bits before the
    // division. A Space of 200 at 25 percent gives 50; the division truncates toward zero, so -50
    // gives -12.
    case bpPercent: return static_cast<int32_t>(static_cast<int64_t>(Space) * Value / 100);
    case bpDim: return Value;
    // bpTop and bpLeft end here, at the start of the axis.
    default: return 0;
    }
}

void TileRangeOnAxis(bool Repeat, int32_t ClipStart, int32_t ClipEnd, int32_t TileSize, int32_t& Pos,
                     int32_t& EndPos) {
    // This test must come first: the repeating case below takes a remainder by TileSize, and a
    // drawing loop that steps by zero would not advance.
    if (TileSize <= 0) {
        EndPos = Pos;
        return;
    }
    if (!Repeat) {
        // An end one past Pos lets the loop run exactly once, since TileSize is at least 1. Ranges
        // that merely touch do not meet: a tile of 20 at 10 ends at 30 and is skipped when
        // ClipStart is 30. The sum is widened so that a large Pos cannot overflow.
        EndPos = Pos + (ClipStart < static_cast<int64_t>(Pos) + TileSize && Pos < ClipEnd ? 1 : 0);
        return;
    }
    // D is how far the clip starts beyond the anchor tile. From 0 up to TileSize - 1 that tile
    // already covers ClipStart, and Pos stays as it is.
    const int64_t D = static_cast<int64_t>(ClipStart) - Pos;
    // With tiles of 30 and ClipStart 100, an anchor at 0 gives D = 100 and moves forward to 90.
    // With ClipStart 0, an anchor at 50 gives D = -50 and moves back to -10, which is on the same
    // grid (50, 20, -10). The negative case negates D first because % keeps the sign of its left
    // operand.
    if (D >= TileSize)
        Pos = static_cast<int32_t>(ClipStart - D % TileSize);
    else if (D < 0)
        Pos = static_cast<int32_t>(ClipStart - (TileSize - (-D) % TileSize));
    // The last tile may reach past ClipEnd, as only its start is compared with the end.
    EndPos = ClipEnd;
}

void BackgroundTileRange(const PtPositionRec& P, const ThtRect& Clip, int32_t OffsetX, int32_t OffsetY,
                         int32_t AreaWidth, int32_t AreaHeight, int32_t ImageWidth, int32_t ImageHeight, int32_t& X,
                         int32_t& Y, int32_t& XEnd, int32_t& YEnd) {
    // X is first the anchor and then, rewritten by TileRangeOnAxis, the first tile's position, so
    // the two calls must stay in this order. Subtracting OffsetX brings the anchor into the
    // coordinates of Clip: an image of 30 at the right of an area of 100 with an offset of 20
    // lands at 70 - 20 = 50.
    X = BackgroundPositionOffset(P.X.PosType, P.X.Value, AreaWidth - ImageWidth) - OffsetX;
    TileRangeOnAxis(P.X.RepeatD, Clip.Left, Clip.Right, ImageWidth, X, XEnd);
    // The vertical axis uses its own repeat flag, so repeating on one axis alone gives a single
    // row or column of tiles. If either range comes out empty, nested loops over both draw
    // nothing.
    Y = BackgroundPositionOffset(P.Y.PosType, P.Y.Value, AreaHeight - ImageHeight) - OffsetY;
    TileRangeOnAxis(P.Y.RepeatD, Clip.Top, Clip.Bottom, ImageHeight, Y, YEnd);
}
