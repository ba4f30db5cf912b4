// How a toolbar sizes itself: the wrap and chevron offsets it gives its view
// for each placement, the content sizes it answers its dock with, and the
// sizes a floating toolbar snaps to while the user resizes it.
#include <algorithm>

#include "toolbar/Toolbar.h"

namespace {

// The layout hides items to free this length, and MinimumShrinkSize adds it, so a toolbar shrunk
// to its minimum keeps room for the chevron.
int32_t ChevronSizeOf(TControl* Control) { return ScalePixels(Control, 12); }

bool IsVerticalDock(const TTBDock* Dock) { return Dock->Position() == dpLeft || Dock->Position() == dpRight; }

bool IsHorizontalHandle(TTBSizeHandle Handle) { return Handle == twshLeft || Handle == twshRight; }

// The length of a size along the dragged axis.
int32_t MeasureOf(const TPoint& Size, TTBSizeHandle Handle) { return IsHorizontalHandle(Handle) ? Size.x : Size.y; }

}  // namespace

// The kinds without a case, such as dkNotDocked, lay out horizontally.
TTBViewOrientation OrientationOfDockKind(TTBDockKind Kind) {
    switch (Kind) {
        case dkFloating: return tbvoFloating;
        case dkLeftRight: return tbvoVertical;
        default: return tbvoHorizontal;
    }
}

// ---- Offsets -------------------------------------------------------------------------------

int32_t TTBCustomToolbar::WrapOffsetFor(TTBDock* Dock) {
    // Without a dock the limit is FFloatingWidth, where 0 means no wrapping. CollectFloatingSizes
    // relies on this: it tries widths by changing that field.
    if (!Dock) return FFloatingWidth;
    if (FShrinkMode != tbsmWrap) return 0;
    // The limit is the dock's inner length less the toolbar's own border: a dock 400 high with 4
    // of non-client height and a toolbar with 10 give 386.
    if (IsVerticalDock(Dock)) return Dock->Height() - Dock->NonClientHeight() - NonClientHeight();
    return Dock->Width() - Dock->NonClientWidth() - NonClientWidth();
}

// CurrentSize describes the toolbar in its present dock, so measuring for another dock gives 0,
// which the layout takes as no chevron. A CurrentSize of 0 makes S negative, and the clamp turns
// that into 0 too.
int32_t TTBCustomToolbar::ChevronOffsetFor(TTBDock* Dock, TTBViewOrientation AOrientation) {
    if (FShrinkMode != tbsmChevron || !Docked() || Dock != CurrentDock()) return 0;
    const int32_t S = CurrentSize() - (AOrientation == tbvoVertical ? NonClientHeight() : NonClientWidth());
    return std::max(S, 0);
}

void TTBCustomToolbar::UpdateViewSettings() {
    const TTBViewOrientation Orientation = OrientationOfDockKind(DockKindOf(CurrentDock(), Floating()));
    FView->SetOrientation(Orientation);
    FView->SetChevronSize(ChevronSizeOf(this));
    if (CurrentDock() || Floating()) {
        FView->SetChevronOffset(ChevronOffsetFor(CurrentDock(), Orientation));
        FView->SetWrapOffset(WrapOffsetFor(CurrentDock()));
        return;
    }
    // Neither docked nor floating: the toolbar lies directly on its parent, and its own width is
    // the limit, if there is one.
    FView->SetChevronOffset(0);
    FView->SetWrapOffset(0);
    // A toolbar whose width follows its content must not be limited by its present width, or it
    // could not grow again. Anchoring both sides fixes the width from outside, so the limit
    // applies then.
    const bool SizesItself = AutoResize() && !(Anchors().Contains(akLeft) && Anchors().Contains(akRight));
    if (SizesItself) return;
    const int32_t ClientWidth = Width() - NonClientWidth();
    if (FShrinkMode == tbsmChevron) FView->SetChevronOffset(ClientWidth);
    if (FShrinkMode == tbsmWrap) FView->SetWrapOffset(ClientWidth);
}

// The row's minimum lies across the toolbar: a width in a left or right dock, a height otherwise.
// PerformLayout starts the content size from it, so a thin toolbar fills its row.
TPoint TTBCustomToolbar::RowMinimumSize() {
    if (!Docked()) return {0, 0};
    const int32_t R = CurrentDock()->GetMinRowSize(EffectiveDockRow(), this);
    return IsVerticalDock(CurrentDock()) ? TPoint{R, 0} : TPoint{0, R};
}

// ---- Sizes ---------------------------------------------------------------------------------

TPoint TTBCustomToolbar::ComputeContentSize(bool NoResize, TTBDockKind, bool AFloating, TTBDock* NewDock) {
    // This branch really lays out the view for its present placement and ignores NewDock and
    // AFloating. The code after it only measures: no controls move and no viewer positions are
    // written.
    if (NoResize) {
        UpdateViewSettings();
        return FView->UpdatePositions();
    }
    const TTBViewOrientation Orientation = OrientationOfDockKind(DockKindOf(NewDock, AFloating));
    TPoint BaseSize{0, 0};
    TPoint Size{0, 0};
    // Size starts at zero, so the row minimum and the full-size stretch that PerformLayout adds
    // are not in this result. The line count goes to FLastWrappedLines, which CollectFloatingSizes
    // reads after each call.
    FView->ComputeViewerPositions(false, Orientation, WrapOffsetFor(NewDock), ChevronOffsetFor(NewDock, Orientation),
                                  ChevronSizeOf(this), BaseSize, Size, FLastWrappedLines);
    return Size;
}

void TTBCustomToolbar::ContentBaseSize(TPoint& Size) {
    // A pending layout must run first, since ApplyContentSize refreshes FBaseSize at its end. The
    // length in it is taken before the chevron hides items.
    FView->ValidatePositions();
    Size = FBaseSize;
}

// The toolbar must be docked, as CurrentDock is used unchecked. Without a viewer the caller's Size
// stays as the base. An item 23 wide with a border of 10 and a chevron of 12 gives 45.
void TTBCustomToolbar::MinimumShrinkSize(int32_t& Size) {
    const bool Vertical = IsVerticalDock(CurrentDock());
    if (TTBItemViewer* Viewer = FView->HighestPriorityViewer()) {
        const TRect& R = Viewer->BoundsRect();
        Size = Vertical ? RectHeight(R) : RectWidth(R);
    }
    Size += (Vertical ? NonClientHeight() : NonClientWidth()) + ChevronSizeOf(this);
}

void TTBCustomToolbar::CollectFloatingSizes(std::vector<TPoint>& L) {
    TRect Margins;
    FView->OrientationMargins(tbvoFloating, Margins);
    const int32_t M = Margins.left + Margins.right;
    const int32_t SavedWidth = FFloatingWidth;
    // Width 0 turns wrapping off, so the first size measured is the single-line one.
    FFloatingWidth = 0;
    TFinally Restore([&] { FFloatingWidth = SavedWidth; });
    TPoint S = ComputeContentSize(false, dkNotDocked, true, nullptr);
    L.push_back(S);
    int32_t Rows = 1;
    int32_t W = S.x - 1;
    // W falls on each pass, so the loop ends. A result wider than W means the items cannot get
    // narrower. A narrower result makes W jump straight to it, and that width is measured next.
    while (W >= M) {
        FFloatingWidth = W;
        S = ComputeContentSize(false, dkNotDocked, true, nullptr);
        if (S.x > W) break;
        if (S.x < W) {
            W = S.x;
            continue;
        }
        // For one line count the narrowest size wins. If 200 has one line, 150 and 140 have two
        // and 100 has three, the list becomes 200, 140, 100.
        if (FLastWrappedLines == Rows)
            L.back() = S;
        else
            L.push_back(S);
        Rows = FLastWrappedLines;
        --W;
    }
}

// ---- Setters -------------------------------------------------------------------------------

void TTBCustomToolbar::SetShrinkMode(TTBShrinkMode Value) {
    if (FShrinkMode == Value) return;
    FShrinkMode = Value;
    // A dock arranges all its toolbars again, as this one's new length can affect its neighbours.
    // A floating toolbar needs nothing: its wrap width does not depend on the shrink mode.
    if (Docked())
        CurrentDock()->ArrangeToolbars();
    else if (!Floating())
        ResizeForState();
}

void TTBCustomToolbar::SetFloatingWidth(int32_t Value) {
    if (FFloatingWidth == Value) return;
    FFloatingWidth = Value;
    // The width is kept even while the toolbar does not float, ready for the next time it does.
    if (!Floating()) return;
    UpdateViewSettings();
    ResizeForState();
}

// ---- The view's side -----------------------------------------------------------------------

void TTBToolbarView::ApplyContentSize(int32_t Width, int32_t Height) {
    // The base size is stored even when the toolbar is not resized, because ContentBaseSize reads
    // it.
    FToolbar->FBaseSize = BaseSize();
    if (FToolbar->AutoSizeApplies()) FToolbar->SetContentSize(Width, Height);
}

void TTBToolbarView::PerformLayout(TPoint& ContentSize) {
    FToolbar->SetCurrentSize(0);
    ContentSize = FToolbar->RowMinimumSize();
    // The layout only grows the size it starts from, so a full-size toolbar fills the wrap length
    // from the outset. With a wrap offset of 0 the maximum changes nothing.
    if (FToolbar->FullSize()) {
        if (Orientation() == tbvoHorizontal) ContentSize.x = std::max<int32_t>(ContentSize.x, WrapOffset());
        if (Orientation() == tbvoVertical) ContentSize.y = std::max<int32_t>(ContentSize.y, WrapOffset());
    }
    // The layout moves child controls and may resize the toolbar, and AlignControls would answer
    // with another resize. The counter holds that off, also when passes nest.
    ++FToolbar->FDisableAlignArrange;
    TFinally Done([this] { --FToolbar->FDisableAlignArrange; });
    TTBView::PerformLayout(ContentSize);
}

void TTBToolbarView::InvalidatePositions() {
    FToolbar->SetCurrentSize(0);
    TTBView::InvalidatePositions();
}

void TTBCustomToolbar::AlignControls(TRect&) {
    if (FDisableAlignArrange <= 0) ResizeForState();
}

// ---- Interactive floating resize -----------------------------------------------------------

bool CompareSizesByWidth(const TPoint& A, const TPoint& B) { return A.x > B.x; }
// Both comparisons put the largest size first, the order that the dead zone and the snapping rely
// on.
bool CompareSizesByHeight(const TPoint& A, const TPoint& B) { return A.y > B.y; }

// Finds how far the drag must go before the size changes. In the descending list the entry before
// the current one is larger and the one after is smaller. With lengths 148, 140, 100, a start of
// 140 and a cap of 12, the distances are 8 and 12.
void ComputeSizeDeadZone(TToolbarSizeData& Data, int32_t MaxDistance) {
    Data.DistanceToSmallerSize = 0;
    Data.DistanceToLargerSize = 0;
    const auto& Sizes = Data.NewSizes;
    const auto Found = std::find_if(Sizes.begin(), Sizes.end(), [&Data](const TPoint& Size) {
        return Size.x == Data.OrigWidth && Size.y == Data.OrigHeight;
    });
    // With both distances 0 the strict comparisons in SnapSizeLoopRect cannot both hold, so there
    // is no dead zone.
    if (Found == Sizes.end()) return;
    const size_t I = static_cast<size_t>(Found - Sizes.begin());
    const int32_t Here = MeasureOf(Sizes[I], Data.SizeHandle);
    if (I > 0) Data.DistanceToLargerSize = std::min(MeasureOf(Sizes[I - 1], Data.SizeHandle) - Here, MaxDistance);
    if (I + 1 < Sizes.size())
        Data.DistanceToSmallerSize = std::min(Here - MeasureOf(Sizes[I + 1], Data.SizeHandle), MaxDistance);
}

void SnapSizeLoopRect(TToolbarSizeData& Data, TRect& R, const TRect& O) {
    const bool Horizontal = IsHorizontalHandle(Data.SizeHandle);
    int32_t W = RectWidth(R);
    int32_t V = RectHeight(R);
    int32_t& Length = Horizontal ? W : V;
    const int32_t Start = Horizontal ? Data.OrigWidth : Data.OrigHeight;
    const bool Smaller = Length < Start;
    // Once the window has changed size the dead zone stays off, until the drag crosses to the
    // other side of the starting length. With a start of 140 and a distance of 12, a length of 129
    // still counts as 140, but 128 does not.
    if (!Data.DisableSensCheck || Smaller != Data.OpSide) {
        Data.DisableSensCheck = false;
        Data.OpSide = Smaller;
        if (Length > Start - Data.DistanceToSmallerSize && Length < Start + Data.DistanceToLargerSize) Length = Start;
    }
    // Starting from the old rectangle leaves the window as it was when there are no sizes to
    // choose from.
    R = O;
    const bool Larger = Length > Start;
    const int32_t Last = static_cast<int32_t>(Data.NewSizes.size()) - 1;
    // Growing takes the smallest size that reaches the dragged length, shrinking the largest that
    // fits in it. With 200, 140, 100 and a start of 140, dragging to 160 gives 200 and to 120
    // gives 100. The last entry tried qualifies unconditionally, which limits the result to the
    // list.
    for (int32_t Step = 0; Step <= Last; ++Step) {
        const int32_t I = Larger ? Last - Step : Step;
        const TPoint& E = Data.NewSizes[static_cast<size_t>(I)];
        const int32_t Along = Horizontal ? E.x : E.y;
        const bool Qualifies = Larger ? (I == 0 || Along >= Length) : (I == Last || Length >= Along);
        if (!Qualifies) continue;
        // Sorted by height, the widest size is the last, as fewer lines make it the lowest. It is
        // stored as 0, meaning no wrapping; others lose the border on both sides, so 150 with an
        // NCXDiff of 4 gives 142.
        const bool Widest = Horizontal ? I == 0 : I == Last;
        Data.CurRightX = Widest ? 0 : E.x - 2 * Data.NCXDiff;
        // The edge opposite the dragged one stays in place, and the other dimension follows from
        // the chosen size.
        if (Horizontal) {
            if (Data.SizeHandle == twshRight)
                R.right = R.left + E.x;
            else
                R.left = R.right - E.x;
            R.bottom = R.top + E.y;
        } else {
            if (Data.SizeHandle == twshBottom)
                R.bottom = R.top + E.y;
            else
                R.top = R.bottom - E.y;
            R.right = R.left + E.x;
        }
        break;
    }
    Data.DisableSensCheck = !EqualRect(&R, &O);
}

void TTBCustomToolbar::SizeLoopStarted(TTBSizeHandle Handle) {
    TTBCustomDockableWindow::SizeLoopStarted(Handle);
    FSizeData = std::make_unique<TToolbarSizeData>();
    FSizeData->SizeHandle = Handle;
    TControl* FloatingWindow = FloatParent();
    FSizeData->OrigWidth = FloatingWindow->Width();
    FSizeData->OrigHeight = FloatingWindow->Height();
    RECT WindowRect;
    GetWindowRect(FloatParent()->Handle(), &WindowRect);
    FSizeData->NCXDiff = ClientToScreen(TPoint{0, 0}).x - WindowRect.left;
    // Applying before any snap then keeps the present width.
    FSizeData->CurRightX = FFloatingWidth;
    CollectFloatingSizes(FSizeData->NewSizes);
    // The list holds content sizes, while the original size and the dragged rectangle are those of
    // the whole window. The border must be added before the dead zone looks for the original size.
    for (TPoint& Size : FSizeData->NewSizes) AddFloatingNCAreaToSize(Size);
    const bool ByHeight = Handle == twshTop || Handle == twshBottom;
    std::stable_sort(FSizeData->NewSizes.begin(), FSizeData->NewSizes.end(),
                     ByHeight ? CompareSizesByHeight : CompareSizesByWidth);
    ComputeSizeDeadZone(*FSizeData, ScalePixels(this, 12));
}

void TTBCustomToolbar::SizeLoopAdjustRect(TRect& R, const TRect& O) {
    TTBCustomDockableWindow::SizeLoopAdjustRect(R, O);
    if (FSizeData) SnapSizeLoopRect(*FSizeData, R, O);
}

void TTBCustomToolbar::SizeLoopApply() {
    TTBCustomDockableWindow::SizeLoopApply();
    if (FSizeData) SetFloatingWidth(FSizeData->CurRightX);
}

void TTBCustomToolbar::SizeLoopEnded() {
    TTBCustomDockableWindow::SizeLoopEnded();
    FSizeData.reset();
}

// ---- Saved positions -----------------------------------------------------------------------

void TTBCustomToolbar::ReadPositionData(const TTBReadPositionData& Data) {
    TTBCustomDockableWindow::ReadPositionData(Data);
    // A missing entry reads as 0, a toolbar that floats in one line.
    SetFloatingWidth(Data.ReadIntProc(Name(), L"FloatRightX", 0, Data.ExtraData));
}

void TTBCustomToolbar::WritePositionData(const TTBWritePositionData& Data) {
    TTBCustomDockableWindow::WritePositionData(Data);
    Data.WriteIntProc(Name(), L"FloatRightX", FFloatingWidth, Data.ExtraData);
}
