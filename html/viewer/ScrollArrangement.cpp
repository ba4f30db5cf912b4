/*
 * Decides which scroll bars a viewer shows and at which width its document is laid out, and turns
 * wheel and mouse positions into scroll steps. A bar takes room from the document, and a narrower
 * document grows taller, so LayOutForScrollBars lays out, asks ArrangeScrollBars about the result
 * and may lay out again. The outcome feeds Tendency, shared by all viewers, which picks the width
 * tried first.
 */
#include "html/viewer/ScrollArrangement.h"

#include <algorithm>

namespace {

int32_t Tendency = 0;

}  // namespace

TScrollArrangement ArrangeScrollBars(const TScrollRoom& Room, int32_t ContentWidth, int32_t ContentHeight) {
    TScrollArrangement A;
    A.BorderWidth = Room.BorderWidth;
    A.BorderOffset = Room.BorderWidth / 2;
    A.Width = std::max(0, Room.ViewerWidth - Room.BorderWidth);
    A.Height = std::max(0, Room.ViewerHeight - Room.BorderWidth);
    const int32_t Bar = Room.BarWidth;
    if (Room.VerticalAllowed) {
        // Even a reserved bar is left out when the panel is no wider than the bar.
        A.VBar = Bar < A.Width && (Room.AlwaysVertical || A.Height < ContentHeight);
        if (A.VBar) A.Width -= Bar;
    }
    if (Room.HorizontalAllowed) {
        A.HBar = Bar < A.Height && A.Width < ContentWidth;
        if (A.HBar) {
            A.Height -= Bar;
            // The horizontal bar's room may now hide the document's bottom.
            if (Room.VerticalAllowed && !A.VBar && Bar < A.Width && A.Height < ContentHeight) {
                A.VBar = true;
                A.Width -= Bar;
            }
        }
    }
    return A;
}

TLaidOutSize LayOutForScrollBars(const TScrollRoom& Room, const TLayOutAtWidth& LayOut) {
    // The room without bars: a reserved vertical bar is taken off once, below.
    TScrollRoom Bare = Room;
    Bare.AlwaysVertical = false;
    const TScrollArrangement Empty = ArrangeScrollBars(Bare, 0, 0);
    // With 500 pixels of room and a bar of 17, the document is tried at 500 and 483.
    const int32_t W = Empty.Width, Narrow = Empty.Width - Room.BarWidth;
    if (!Room.VerticalAllowed) return LayOut(W);
    auto NeedsVertical = [&](const TLaidOutSize& Size) {
        return ArrangeScrollBars(Room, Size.ScrollWidth, Size.MaxVertical).VBar;
    };
    TLaidOutSize Size;
    bool NeedV = false;
    if (Tendency < 0) {
        if (Room.AlwaysVertical) {
            Size = LayOut(Narrow);
        } else {
            Size = LayOut(W);
            NeedV = NeedsVertical(Size);
            if (NeedV) {
                Size = LayOut(Narrow);
                NeedV = NeedsVertical(Size);
                // Too tall at full width, yet fitting when narrow: the bar isn't needed there, so
                // the full width is used.
                if (!NeedV) Size = LayOut(W);
            }
        }
    } else {
        Size = LayOut(Narrow);
        if (!Room.AlwaysVertical && Size.MaxVertical > 0) {
            NeedV = NeedsVertical(Size);
            // A short document may fit without the bar: try the full width.
            if (!NeedV || Size.MaxVertical <= 2 * Empty.Height) {
                Size = LayOut(W);
                NeedV = NeedsVertical(Size);
                if (NeedV) Size = LayOut(Narrow);
            }
        }
    }
    // Empty documents and reserved bars say nothing about the need for a bar, so they don't count.
    if (Size.MaxVertical > 0 && !Room.AlwaysVertical) Tendency += NeedV ? 1 : -1;
    return Size;
}

int32_t VerticalBarTendency() { return Tendency; }

void SetVerticalBarTendency(int32_t Value) { Tendency = Value; }

int32_t WheelScrollDistance(int32_t WheelDelta, int32_t Lines) {
    if (Lines > 0) return WheelDelta > 0 ? -16 * Lines : 16 * Lines;
    return -(WheelDelta / 2);
}

int32_t DragScrollStep(int32_t Y, int32_t PanelHeight, int32_t SmallChange) {
    if (Y < -15) return -8 * SmallChange;
    if (Y < 1) return -SmallChange;
    if (Y > PanelHeight + 15) return 8 * SmallChange;
    return SmallChange;
}

int32_t MiddleScrollStep(int32_t Y, int32_t MiddleY, bool& Up) {
    int32_t D = Y - MiddleY;
    Up = D <= 0;
    // Beyond the dead zone, 40 pixels below MiddleY gives (40 - 16) / 4 = 6, and 40 above gives
    // -6.
    D += Up ? 16 : -16;
    return D / 4;
}
