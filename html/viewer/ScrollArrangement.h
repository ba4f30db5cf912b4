// Where a viewer's drawing panel and scroll bars go for a document of a
// given size, the widths the document is laid out at to find out, and the
// scroll steps of the wheel and of the scrolling loop.
#pragma once

#include <cstdint>
#include <functional>

// The room inside a viewer and the bars it may show.
struct TScrollRoom {
    int32_t ViewerWidth = 0, ViewerHeight = 0;
    int32_t BorderWidth = 0;  // the border panel's width minus its client width
    int32_t BarWidth = 0;     // the thickness of a scroll bar
    bool HorizontalAllowed = false, VerticalAllowed = false;
    bool AlwaysVertical = false;  // the vertical bar is always reserved
};

struct TScrollArrangement {
    int32_t BorderOffset = 0, BorderWidth = 0;
    int32_t Width = 0, Height = 0;  // the room left for the drawing panel
    bool HBar = false, VBar = false;
};

// The arrangement for content ContentWidth x ContentHeight pixels.
TScrollArrangement ArrangeScrollBars(const TScrollRoom& Room, int32_t ContentWidth, int32_t ContentHeight);

// The size of a document laid out at some width.
struct TLaidOutSize {
    int32_t ScrollWidth = 0, MaxVertical = 0;
};
using TLayOutAtWidth = std::function<TLaidOutSize(int32_t Width)>;

// Lays a document out through LayOut for the room, at the width that leaves
// space for a vertical bar when the document needs one; answers the size of
// the last layout. Which width is tried first follows the process-wide
// tendency of recent layouts, so that the common case lays out once.
TLaidOutSize LayOutForScrollBars(const TScrollRoom& Room, const TLayOutAtWidth& LayOut);

// The process-wide tendency: positive when recent layouts needed a vertical
// bar.
int32_t VerticalBarTendency();
void SetVerticalBarTendency(int32_t Value);

// The vertical scroll of one wheel turn of WheelDelta: 16 pixels a line
// when the system scrolls Lines lines a notch, half the delta when it
// scrolls by pages (no positive line count). Positive turns scroll up.
int32_t WheelScrollDistance(int32_t WheelDelta, int32_t Lines);

// One step of the scrolling loop. A drag beyond the panel (Y the mouse's
// height in the panel, PanelHeight the viewer's height) steps a line, or
// eight when more than 15 pixels beyond; middle-button scrolling steps a
// quarter of the distance from MiddleY beyond 16 pixels, and says which way
// it points (Up).
int32_t DragScrollStep(int32_t Y, int32_t PanelHeight, int32_t SmallChange);
int32_t MiddleScrollStep(int32_t Y, int32_t MiddleY, bool& Up);
