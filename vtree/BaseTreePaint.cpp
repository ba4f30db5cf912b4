// The tree's painting: the walk of PaintTree over rows and cells, the cell
// decorations (background, selection and focus, tree lines, buttons, check
// boxes, images, grid lines), the button bitmaps and the tree-line brush, and
// the window messages of painting, sizing, focus, timers and themes.
#include "vtree/BaseTree.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <cmath>
#include <cstring>

#include "frame/Forms.h"
#include "frame/ImgList.h"
#include "frame/Themes.h"
#include "vtree/StyleHooks.h"
#include "vtree/Utils.h"

namespace {

// Milliseconds from a theme change to recreating the window; WMThemeChanged starts the timer and
// WMTimer acts on it.
constexpr UINT ThemeChangedTimerDelay = 500;

// The flags of a window DC that paints the non-client area.
constexpr DWORD NonClientDCFlags = DCX_CACHE | DCX_CLIPSIBLINGS | DCX_WINDOW | DCX_VALIDATE;

// Tree-line patterns: a checkerboard, and all bits 0 (the line colour).
constexpr TBrushPattern DottedLinePattern{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
constexpr TBrushPattern SolidLinePattern{};

// States of the explorer theme's tree item.
constexpr int ItemHot = 2;
constexpr int ItemSelected = 3;
constexpr int ItemSelectedNotFocused = 5;
constexpr int ItemHotSelected = 6;

// The part and state of the theme's button class for a check image index
// (1-4, 5-8: radio unchecked, checked; 9-20: check box unchecked, checked,
// mixed; 21-24: push button; each normal, hot, pressed, disabled).
struct TThemedButton {
    int Part;
    int State;
};
// Turns the running index into the state number within its part: 5 stays radio state 5, 13 becomes
// check box state 5, 17 becomes state 9 and 22 push button state 2. An index outside the groups
// gives part 0.
TThemedButton ThemedButtonFor(int32_t CheckImageIndex) {
    if (CheckImageIndex >= 1 && CheckImageIndex <= 8) return {BP_RADIOBUTTON, CheckImageIndex};
    if (CheckImageIndex >= 9 && CheckImageIndex <= 20) return {BP_CHECKBOX, CheckImageIndex - 8};
    if (CheckImageIndex >= 21 && CheckImageIndex <= 24) return {BP_PUSHBUTTON, CheckImageIndex - 20};
    return {0, 0};
}
bool IsPushButtonImage(int32_t CheckImageIndex) { return CheckImageIndex >= 21 && CheckImageIndex <= 24; }

// Draws with the DC's text colour white and background black, as focus
// rectangles show on any background, and restores both.
template <class DrawFn>
void InWhiteOnBlack(HDC DC, DrawFn Draw) {
    const COLORREF OldText = SetTextColor(DC, RGB(255, 255, 255));
    const COLORREF OldBack = SetBkColor(DC, RGB(0, 0, 0));
    Draw();
    SetTextColor(DC, OldText);
    SetBkColor(DC, OldBack);
}

// A button bitmap at X, Y, without its transparent colour.
void DrawButtonBitmap(TCanvas* Canvas, int32_t X, int32_t Y, TBitmap* Bitmap) {
    const int32_t W = Bitmap->Width(), H = Bitmap->Height();
    HDC Source = Bitmap->Canvas()->Handle();
    if (Bitmap->Transparent())
        TransparentBlt(Canvas->Handle(), X, Y, W, H, Source, 0, 0, W, H,
                       static_cast<UINT>(ColorToRGB(Bitmap->TransparentColor())));
    else
        BitBlt(Canvas->Handle(), X, Y, W, H, Source, 0, 0, SRCCOPY);
}

// The band pieces of lmBands mode from a node's line image.
TLineImage BandImage(const TLineImage& LineImage, size_t Count, bool OwnBand) {
    TLineImage Bands(Count, ltNone);
    // Runs from the innermost level outwards, because a piece may copy the band already found for
    // the level to its right.
    for (size_t I = Count; I-- > 0;) {
        // A node with its own band only continues the left edges; nothing closes below it, as its
        // children follow.
        if (OwnBand) {
            Bands[I] = ltLeft;
            continue;
        }
        switch (LineImage[I]) {
        case ltNone:
        case ltTopDown:
            // An outer band ends together with the inner one if nothing follows there: ltTopDown
            // beside ltTopRight takes over that level's ltLeftBottom, while beside ltTopDownRight
            // it stays ltLeft. The innermost level has no neighbour and remains ltNone.
            if (I + 1 < Count)
                Bands[I] = LineImage[I + 1] == ltNone || LineImage[I + 1] == ltTopRight ? Bands[I + 1] : ltLeft;
            break;
        case ltBottomRight:
        case ltTopDownRight:
        case ltRight:
        case ltTopRight:
            Bands[I] = ltLeftBottom;
            break;
        // These two are results of this function, not pieces of a normal line image, so they leave
        // the level empty.
        case ltLeft:
        case ltLeftBottom:
            break;
        }
    }
    return Bands;
}

}  // namespace

// ---- The paint walk ------------------------------------------------------------------

void TBaseVirtualTree::Paint() {
    // Without poUnbuffered in the set, PaintTree builds each row in a bitmap and copies it to the
    // window when it is finished.
    const TVTInternalPaintOptions Options{poBackground, poColumnColor, poDrawFocusRect,
                                          poDrawSelection, poDrawDropMark, poGridLines};
    // Mirrored columns keep clear of the scroll bar and end at the right edge.
    const int32_t RTLOffset = UseRightToLeftAlignment() && Header()->UseColumns() ? ComputeRTLOffset(true) : 0;
    if (IsRectEmpty(&FUpdateRect)) return;
    // Turns a client rectangle into tree coordinates for PaintTree and keeps its client corner as
    // the target. With FOffsetY at -300 a top of 20 becomes 320, yet is still drawn at 20.
    auto PaintPart = [this, &Options, RTLOffset](TRect Window, int32_t ScrollX) {
        const TPoint Target{Window.left, Window.top};
        OffsetRect(&Window, ScrollX - RTLOffset, -FOffsetY);
        PaintTree(Canvas(), Window, Target, Options);
    };
    // Without fixed columns one pass over the update rectangle is enough.
    const int32_t FixedWidth = Header()->Columns()->GetVisibleFixedWidth();
    if (FixedWidth == 0) {
        PaintPart(FUpdateRect, FEffectiveOffsetX);
        return;
    }
    // Fixed columns stay in place when the tree scrolls horizontally.
    const TRect Client = ClientRect();
    // The fixed part is painted with a scroll offset of 0 and the rest with the real one. Both
    // passes cover the full client height, whatever part of the window asked for paint.
    PaintPart({Client.left, Client.top, FixedWidth, Client.bottom}, 0);
    if (FixedWidth <= Client.right) PaintPart({FixedWidth, Client.top, Client.right, Client.bottom}, FEffectiveOffsetX);
}

// What one PaintTree call keeps from row to row.
struct TBaseVirtualTree::TPaintWalk {
    TCanvas* TargetCanvas = nullptr;
    // The part of the tree to paint, in tree coordinates; its left edge becomes the window origin
    // of the row's canvas.
    TRect Window{};
    TVTInternalPaintOptions Options;
    TBitmap* RowBitmap = nullptr;  // nil: unbuffered
    TRect TargetRect{};            // the current row in the target
    // First line below the area to fill, in target coordinates; the row loop stops once the next
    // row would start there.
    int32_t TargetBottom = 0;
    TRect SelectionRect{};  // in row coordinates of the current row
    int32_t RowTop = 0;     // of the current row in tree coordinates
    bool DrawSelectionRect = false;
    bool UseColumns = false;
    bool ShowCheckImages = false;
    bool ShowBackground = false;
    // Set by the first cell painted and read again by PaintColumnStrips, so that the strips below
    // the rows start at the same column.
    TColumnIndex FirstColumn = InvalidColumn;
    // One vector reused by all rows; its size is the number of indent levels of the current row,
    // which grid lines and tree lines both use.
    TLineImage LineImage;
    int32_t RowWidth() const { return Window.right - Window.left; }
};

void TBaseVirtualTree::PaintTree(TCanvas* TargetCanvas, const TRect& Window, TPoint Target,
                                 TVTInternalPaintOptions PaintOptions) {
    // Event handlers called during the painting may ask for another paint; such a nested call
    // returns at once, and the guard takes the state off on every way out.
    if (FStates.Contains(tsPainting)) return;
    DoStateChange({tsPainting});
    TFinally LeavePainting([this] { DoStateChange({}, {tsPainting}); });
    DoBeforePaint(TargetCanvas);

    const TVTPaintOptions& TreePaint = TreeOptions()->PaintOptions();
    // Dropping the option here hides the selection in every row, since PaintCell starts from these
    // options for each cell.
    if (TreePaint.Contains(toAlwaysHideSelection) || (!Focused() && TreePaint.Contains(toHideSelection)))
        PaintOptions.Exclude(poDrawSelection);
    if (TreePaint.Contains(toHideFocusRect)) PaintOptions.Exclude(poDrawFocusRect);

    TPaintWalk Walk;
    Walk.TargetCanvas = TargetCanvas;
    Walk.Window = Window;
    Walk.Options = PaintOptions;
    // Still in tree coordinates; it is shifted once to the first row below and then by each row's
    // height in the loop.
    Walk.SelectionRect = NormalizedRect(FNewSelRect);
    Walk.UseColumns = Header()->UseColumns();
    // The frame shows only while the left button is actually held down, so none is left behind
    // when painting comes after the release.
    Walk.DrawSelectionRect =
        IsMouseSelecting() && !IsRectEmpty(&Walk.SelectionRect) && GetKeyState(VK_LBUTTON) < 0;
    Walk.ShowCheckImages = FCheckImages && TreeOptions()->MiscOptions().Contains(toCheckSupport);
    Walk.ShowBackground = TreePaint.Contains(toShowBackground) && !FBackground->Empty() &&
                          PaintOptions.Contains(poBackground);

    HDC TargetDC = TargetCanvas->Handle();
    const bool Unbuffered = PaintOptions.Contains(poUnbuffered);
    std::unique_ptr<TBitmap> RowBitmap;
    // Unbuffered rows change origin and clipping of the caller's DC, which is therefore saved now
    // and restored at the end. A buffered paint changes only its own bitmap's DC.
    const int SavedDC = Unbuffered ? SaveDC(TargetDC) : 0;
    if (!Unbuffered) {
        RowBitmap = std::make_unique<TBitmap>();
        Walk.RowBitmap = RowBitmap.get();
    }
    TVTPaintInfo PaintInfo;
    PaintInfo.Canvas = Unbuffered ? TargetCanvas : RowBitmap->Canvas();
    PaintInfo.PaintOptions = PaintOptions;
    PaintInfo.Canvas->Lock();
    // Declared after RowBitmap and so run before it is freed; the canvas must still exist when it
    // is unlocked.
    TFinally Release([&] {
        PaintInfo.Canvas->Unlock();
        if (Unbuffered) RestoreDC(TargetDC, SavedDC);
    });

    int32_t NodeTop = 0;
    // The row at the top may begin above the window. With Window.top 25, a node at 20 and a target
    // at 0 the first TargetRect starts at -5, so the row is cut off at the top. Without a node all
    // of the area goes to PaintBelowNodes.
    PVirtualNode Node = GetNodeAt(0, Window.top, false, NodeTop);
    Walk.RowTop = Node ? NodeTop : Window.top;
    OffsetRect(&Walk.SelectionRect, 0, -Walk.RowTop);
    Walk.TargetRect = {Target.x, Target.y + Walk.RowTop - Window.top, Window.right - Window.left + Target.x, 0};
    // The window's height carried over to the target: top 320, bottom 520 and a target at 20 give
    // 220.
    Walk.TargetBottom = Window.bottom + Target.y - Window.top;
    TargetCanvas->Font()->Assign(Font());

    while (Node) {
        PaintRow(Walk, PaintInfo, Node);
        // Read after PaintRow, which may have initialized and measured the node; the old height
        // would place the next row wrongly.
        const int32_t RowHeight = static_cast<int32_t>(NodeHeight(Node));
        Walk.TargetRect.top += RowHeight;
        // Leaving here keeps TargetRect.top at or beyond the bottom, which is how the test after
        // the loop knows that no empty area remains.
        if (Walk.TargetRect.top >= Walk.TargetBottom) break;
        OffsetRect(&Walk.SelectionRect, 0, -RowHeight);
        Node = GetNextVisible(Node, true);
    }
    if (Walk.TargetRect.top < Walk.TargetBottom) PaintBelowNodes(Walk, PaintInfo);
    PaintEmptyListMessage(TargetCanvas);
    DoAfterPaint(TargetCanvas);
}

// Paints one row: prepares the node, sets up the canvas for it, erases, paints the cells and
// decorations and, when buffered, copies the result to the target. The caller moves TargetRect on;
// RowTop is moved here.
void TBaseVirtualTree::PaintRow(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, PVirtualNode Node) {
    // The level counts the selected ancestors, to which the node itself is added below. With
    // poSelectedOnly a row is painted only if the sum is above 0, so children of a selected node
    // are painted too.
    int32_t SelectLevel = DetermineLineImageAndSelectLevel(Node, Walk.LineImage);
    // Initialized and measured before the height is read, as both may still change it.
    if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
    if (Node->States.Contains(vsSelected) && !TreeOptions()->PaintOptions().Contains(toChildrenAbove)) ++SelectLevel;
    MeasureItemHeight(PaintInfo.Canvas, Node);
    const int32_t RowHeight = static_cast<int32_t>(NodeHeight(Node));
    TRect& TargetRect = Walk.TargetRect;
    PaintInfo.Node = Node;
    // The parity of the row's position in the tree keeps the checkerboard of dotted lines
    // continuous: a row at 19 starts one pixel into the pattern, one at 20 at its beginning.
    PaintInfo.BrushOrigin = {Walk.Window.left % 2, Walk.RowTop % 2};
    // Advanced before the early return, so that a skipped row still moves the position on for the
    // next.
    Walk.RowTop += RowHeight;
    TargetRect.bottom = TargetRect.top + RowHeight;
    if (SelectLevel == 0 && Walk.Options.Contains(poSelectedOnly)) return;

    TCanvas* Canvas = PaintInfo.Canvas;
    if (Walk.RowBitmap) {
        // The bitmap is as wide as the window part only. The shifted origin lets all painting use
        // tree coordinates, with Window.left falling on the bitmap's first column.
        Walk.RowBitmap->SetSize(Walk.RowWidth(), RowHeight);
        HDC RowDC = Canvas->Handle();
        SetMapMode(RowDC, GetMapMode(Walk.TargetCanvas->Handle()));
        SetWindowOrgEx(RowDC, Walk.Window.left, 0, nullptr);
    } else {
        HDC DC = Canvas->Handle();
        // Maps the point (Window.left, 0) to the corner of TargetRect, so the same painting code
        // works without a bitmap.
        SetWindowOrgEx(DC, Walk.Window.left - TargetRect.left, -TargetRect.top, nullptr);
        // The last row may reach beyond the area; a bitmap copy is cut by the target, direct
        // painting has to be clipped.
        const int32_t VisibleHeight = std::min<int32_t>(RowHeight, Walk.TargetBottom - TargetRect.top);
        ClipCanvasToRect(Canvas, {Walk.Window.left, 0, Walk.Window.right, VisibleHeight});
    }
    // The brush origin is a device point: straight into the target, the row
    // starts at the target rectangle, so that dotted lines keep their phase.
    const TPoint RowOrigin = Walk.RowBitmap ? TPoint{0, 0} : TPoint{TargetRect.left, TargetRect.top};
    SetBrushOrgEx(Canvas->Handle(), PaintInfo.BrushOrigin.x + RowOrigin.x, PaintInfo.BrushOrigin.y + RowOrigin.y,
                  nullptr);
    // At least as wide as the client area, so that the events can paint to the right edge even
    // when the columns are narrower.
    const TRect ItemRect{0, 0, static_cast<int32_t>(std::max<int64_t>(FRangeX, ClientWidth())), RowHeight};
    // A handler that answers true has painted the row itself; background, cells and drop mark are
    // then left out, the selection frame is not.
    if (!DoBeforeItemPaint(Canvas, Node, ItemRect)) {
        // The vertical bounds are those of the target, because the picture's offset is taken from
        // them; EraseNodeBackground shifts the rectangle back to row coordinates.
        EraseNodeBackground(PaintInfo, Walk.ShowBackground, true,
                            {Walk.Window.left, TargetRect.top, Walk.Window.right, TargetRect.bottom});
        PaintInfo.CellRect = ItemRect;
        PaintCells(Walk, PaintInfo);
        DoAfterItemPaint(Canvas, Node, ItemRect);
        if (Node == FDropTargetNode && TreeOptions()->PaintOptions().Contains(toShowDropmark) &&
            Walk.Options.Contains(poDrawDropMark))
            DoPaintDropMark(Canvas, Node, ItemRect);
    }
    // Drawn over the finished cells, and before the copy, so the frame arrives on the screen
    // together with its row.
    if (Walk.DrawSelectionRect)
        DrawSelectionFrame(Canvas, Walk.Window.left, Walk.SelectionRect, {0, 0, Walk.RowWidth(), RowHeight});
    if (Walk.RowBitmap)
        BitBlt(Walk.TargetCanvas->Handle(), TargetRect.left, TargetRect.top, Walk.RowWidth(), RowHeight,
               Canvas->Handle(), Walk.Window.left, 0, SRCCOPY);
}

// The first visible column, its position and its cell's right edge.
void TBaseVirtualTree::InitializeFirstColumnValues(TVTPaintInfo& PaintInfo) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    PaintInfo.Column = Columns->GetFirstVisibleColumn();
    // With no visible column the cell keeps the rectangle of the row; PaintCells then finds no
    // valid column and leaves.
    if (!Columns->IsValidColumn(PaintInfo.Column)) {
        PaintInfo.Position = 0;
        return;
    }
    PaintInfo.CellRect.right = PaintInfo.CellRect.left + Columns->Items(PaintInfo.Column)->Width();
    PaintInfo.Position = Columns->Items(PaintInfo.Column)->Position();
}

// Every cell of the row from the first visible column, left to right, up to
// the right edge of the window.
void TBaseVirtualTree::PaintCells(TPaintWalk& Walk, TVTPaintInfo& PaintInfo) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    // Kept because PaintCellGridLines shortens the cell by its line; each further cell starts
    // again from the full height.
    const int32_t RowHeight = PaintInfo.CellRect.bottom;
    if (Walk.UseColumns) InitializeFirstColumnValues(PaintInfo);
    for (;;) {
        const TVirtualTreeColumn* Column = nullptr;
        if (Walk.UseColumns) {
            PaintInfo.Column = Columns->ColumnFromPosition(PaintInfo.Position);
            // The position is looked up on each turn, so an invalid column, as in a header without
            // visible ones, ends the row.
            if (!Columns->IsValidColumn(PaintInfo.Column)) return;
            if (Walk.FirstColumn == InvalidColumn) Walk.FirstColumn = PaintInfo.Column;
            Column = Columns->Items(PaintInfo.Column);
            PaintInfo.BidiMode = Column->BiDiMode();
            PaintInfo.Alignment = Column->Alignment();
        } else {
            PaintInfo.Column = NoColumn;
            PaintInfo.BidiMode = BiDiMode();
            PaintInfo.Alignment = FAlignment;
        }
        const TColumnIndex NextColumn = PaintCell(Walk, PaintInfo, Column);
        if (!Walk.UseColumns) return;
        // PaintCell clips to its cell, and the next cell lies outside that region. Unbuffered,
        // this also lifts the row's own clipping, which is why PaintCell limits its rectangle to
        // the target area itself.
        SelectClipRgn(PaintInfo.Canvas->Handle(), nullptr);
        // CellRect still belongs to the cell just done: if that began at or beyond the right edge,
        // nothing further can show.
        if (PaintInfo.CellRect.left >= Walk.Window.right || NextColumn == InvalidColumn) return;
        const TVirtualTreeColumn* Next = Columns->Items(NextColumn);
        PaintInfo.Position = Next->Position();
        if (Next->Options().Contains(coVisible)) {
            // Bounds in tree coordinates, as the cell is.
            int32_t Left = 0, Right = 0;
            Next->GetHorizontalBounds(Left, Right);
            PaintInfo.CellRect.left = Left;
            PaintInfo.CellRect.right = Right;
            PaintInfo.CellRect.bottom = RowHeight;
            PaintInfo.ContentRect.bottom = RowHeight;
        }
    }
}

// Paints one cell when it shows; answers the column painted next.
TColumnIndex TBaseVirtualTree::PaintCell(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, const TVirtualTreeColumn* Column) {
    // Works in a fixed order: measure the content, place images, align, clip, then grid lines,
    // background, tree lines with button and check box, images and content. Each step uses
    // rectangles that the earlier ones have set or narrowed.
    const PVirtualNode Node = PaintInfo.Node;
    const TColumnIndex ColumnIndex = PaintInfo.Column;
    GetOffsets(Node, PaintInfo.Offsets, ofsText, ColumnIndex);
    // Set afresh for each cell, because the exclusions below hold for this cell only and PaintInfo
    // is shared by the row.
    PaintInfo.PaintOptions = Walk.Options;
    if (IsEditedCell(Node, ColumnIndex)) PaintInfo.PaintOptions.Exclude(poDrawSelection);
    const TVTSelectionOptions& Selection = TreeOptions()->SelectionOptions();
    // The test for columns must come first: without columns Column is nil and the later conditions
    // would read through it. A selected full row keeps the column colour off so that the selection
    // shows through.
    if (!Walk.UseColumns ||
        (Node->States.Contains(vsSelected) && Selection.Contains(toFullRowSelect) &&
         Walk.Options.Contains(poDrawSelection)) ||
        Column->Options().Contains(coParentColor) || (Column->Options().Contains(coStyleColor) && FVclStyleEnabled))
        PaintInfo.PaintOptions.Exclude(poColumnColor);
    const bool Main = IsMainColumn(ColumnIndex);
    if (PaintInfo.BidiMode != bdLeftToRight) PaintInfo.Alignment = MirroredAlignment(PaintInfo.Alignment);

    TVirtualTreeColumns* Columns = Header()->Columns();
    // Answers the next column without painting, so the walk goes on past hidden columns and, with
    // poMainOnly, past all but the main one.
    if ((Column && !Column->Options().Contains(coVisible)) || (Walk.Options.Contains(poMainOnly) && !Main))
        return Columns->GetNextVisibleColumn(ColumnIndex);
    TColumnIndex NextColumn = InvalidColumn;
    NextPaintColumn(PaintInfo, NextColumn);
    // Left of the window nothing shows, but the walk must go on to the columns right of it.
    if (PaintInfo.CellRect.right <= Walk.Window.left) return NextColumn;

    PaintInfo.NodeWidth = NodeContentWidth(Node, ColumnIndex, PaintInfo.Canvas);
    // Images before alignment: ComputeNodeVAlign reads the image heights, and the vertical image
    // positions then need its VAlign. A VAlign of 9 and an image 16 high give a top of 1.
    PlaceCellImages(Walk, PaintInfo, Main);
    int32_t ButtonY = 0;
    ComputeNodeVAlign(PaintInfo, ButtonY);
    for (TVTImageInfo& Info : PaintInfo.ImageInfo)
        if (Info.Index >= 0 && Info.Images) Info.YPos = PaintInfo.CellRect.top + PaintInfo.VAlign - Info.Images->Height() / 2;
    if (Column) {
        TRect Clip = PaintInfo.CellRect;
        // A bitmap ends where the row does; painting straight into the target must also keep
        // within the window part and above its bottom.
        if (!Walk.RowBitmap) {
            Clip.left = std::max(Clip.left, Walk.Window.left);
            Clip.right = std::min(Clip.right, Walk.Window.right);
            Clip.bottom = std::min(Clip.bottom, Walk.TargetBottom - Walk.TargetRect.top);
        }
        ClipCanvasToRect(PaintInfo.Canvas, Clip);
    }
    // Before the background, because it takes the line's pixels off CellRect; the fill that
    // follows would otherwise paint over the lines.
    PaintCellGridLines(PaintInfo, Column, Main, NextColumn, Walk.LineImage.size());
    PaintCellBackground(PaintInfo, Walk.Window.left, Walk.RowWidth());
    if (Main) PaintMainColumnDecorations(Walk, PaintInfo, ButtonY);
    if (PaintInfo.ImageInfo[iiState].Index >= 0) DrawNodeImage(PaintInfo, iiState, false);
    if (PaintInfo.ImageInfo[iiNormal].Index >= 0) DrawNodeImage(PaintInfo, iiNormal, true);
    // The editor covers the content; painting it too would show the old text around a smaller edit
    // box.
    if (!IsEditedCell(Node, ColumnIndex)) DoPaintNode(PaintInfo);
    // Handlers of the following event find the background colour in the brush, whatever the
    // content painting left there.
    PaintInfo.Canvas->Brush()->SetColor(FColors->BackGroundColor());
    DoAfterCellPaint(PaintInfo.Canvas, Node, ColumnIndex, PaintInfo.CellRect);
    return NextColumn;
}

// The cell with an open editor shows neither selection nor content.
bool TBaseVirtualTree::IsEditedCell(PVirtualNode Node, TColumnIndex Column) {
    // Without columns there is one cell per node, so the column number does not matter then.
    return FStates.Contains(tsEditing) && Node == FFocusedNode &&
           (Column == FEditColumn || !Header()->UseColumns());
}

// The check, state and normal image of the cell, and the content rectangle
// right of them (left of them right to left).
void TBaseVirtualTree::PlaceCellImages(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, bool Main) {
    const PVirtualNode Node = PaintInfo.Node;
    TVTImageInfo& Check = PaintInfo.ImageInfo[iiCheck];
    // Reset for each cell; only the main column gets a check image.
    Check = {};
    if (Walk.ShowCheckImages && Main) {
        Check.Index = CheckImageIndexFor(Node, Node->CheckType, Node->CheckState, true);
        Check.Images = FCheckImages;
    }
    FetchImageInfo(PaintInfo, ikState, iiState);
    // A selected node asks for its image under another kind, so it may show a different picture.
    FetchImageInfo(PaintInfo, Node->States.Contains(vsSelected) ? ikSelected : ikNormal, iiNormal);
    const TRect& Cell = PaintInfo.CellRect;
    const TVTOffsets& Offsets = PaintInfo.Offsets;
    PaintInfo.ContentRect = Cell;
    // Offsets count from the leading edge. Left to right they are the left edges of the parts
    // themselves.
    if (PaintInfo.BidiMode == bdLeftToRight) {
        PaintInfo.ContentRect.left = Cell.left + Offsets[ofsLabel];
        PaintInfo.ImageInfo[iiNormal].XPos = Cell.left + Offsets[ofsImage];
        PaintInfo.ImageInfo[iiState].XPos = Cell.left + Offsets[ofsStateImage];
        Check.XPos = Cell.left + Offsets[ofsCheckBox];
    } else {
        // Mirrored, a part's left edge is where the next part begins, counted from the right. With
        // a cell ending at 200, ofsImage 20 and ofsLabel 38, the image fills 162 to 180 and the
        // content ends at 162.
        PaintInfo.ContentRect.right = Cell.right - Offsets[ofsLabel];
        PaintInfo.ImageInfo[iiNormal].XPos = Cell.right - Offsets[ofsLabel];
        PaintInfo.ImageInfo[iiState].XPos = Cell.right - Offsets[ofsImage];
        Check.XPos = Cell.right - Offsets[ofsStateImage];
    }
}

// The horizontal grid line under the cell and the vertical one right of it.
void TBaseVirtualTree::PaintCellGridLines(TVTPaintInfo& PaintInfo, const TVirtualTreeColumn* Column, bool Main,
                                          TColumnIndex NextColumn, size_t IndentLevels) {
    const TVTPaintOptions& TreePaint = TreeOptions()->PaintOptions();
    const bool GridLines = PaintInfo.PaintOptions.Contains(poGridLines);
    TRect& Cell = PaintInfo.CellRect;
    const int32_t Thickness = GridLineThickness();
    if (GridLines && TreePaint.Contains(toShowHorzGridLines)) {
        PaintInfo.Canvas->Font()->SetColor(FColors->GridLineColor());
        const int32_t Top = Cell.bottom - Thickness;
        // In band mode the main column's line begins at the check box, less the image margin,
        // because the indent to its left belongs to the band pieces.
        if (!Main || FLineMode != lmBands) {
            DrawHorizontalGridLine(PaintInfo, Cell.left, Cell.right, Top);
        } else if (PaintInfo.BidiMode == bdLeftToRight) {
            DrawHorizontalGridLine(PaintInfo, Cell.left + PaintInfo.Offsets[ofsCheckBox] - FImagesMargin,
                                   Cell.right - Thickness, Top);
        } else {
            const int32_t Levels = TreePaint.Contains(toFixedIndent) ? Thickness : static_cast<int32_t>(IndentLevels);
            DrawHorizontalGridLine(PaintInfo, Cell.left, Cell.right - Levels * FIndent - 1, Top);
        }
        // With a line one pixel thick the cell now ends just above it, so the background and
        // selection painted next leave the line standing.
        --Cell.bottom;
        --PaintInfo.ContentRect.bottom;
    }
    if (!Column) return;
    const bool Fixed = Column->Options().Contains(coFixed);
    const bool VertLines = GridLines && TreePaint.Contains(toShowVertGridLines);
    // A fixed column gets its dividing line even with vertical grid lines switched off, so that
    // its edge stays visible while the others scroll.
    if (!VertLines && !Fixed) return;
    TVirtualTreeColumns* Columns = Header()->Columns();
    // The last column, when resized automatically, fills the window, and a line at its end would
    // double the window's edge.
    const bool LastAutoResized = PaintInfo.Position == static_cast<TColumnPosition>(Columns->Count() - 1) &&
                                 Header()->Options().Contains(hoAutoResize);
    const bool DrawLine = VertLines ? !LastAutoResized && (Cell.right != ClientRect().right || Fixed) : true;
    // Right to left an empty cell draws no vertical line. The styled look is asked for only
    // between a fixed column and one that follows it.
    if (DrawLine && (PaintInfo.BidiMode == bdLeftToRight || !DoGetCellIsEmpty(PaintInfo.Node, PaintInfo.Column)))
        DrawVerticalGridLine(PaintInfo, Cell.top, Cell.bottom, Cell.right - Thickness,
                             Fixed && NextColumn != InvalidColumn);
    // Given up whether or not a line was drawn, so the cells of a column are equally wide in each
    // row.
    --Cell.right;
    if (VertLines) --PaintInfo.ContentRect.right;
}

// Tree lines, the expand button and the check box of the main column.
void TBaseVirtualTree::PaintMainColumnDecorations(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, int32_t ButtonY) {
    const PVirtualNode Node = PaintInfo.Node;
    const TVTPaintOptions& TreePaint = TreeOptions()->PaintOptions();
    // Lines first, then button and check box, which sit on top of them. With toFixedIndent one
    // level is drawn however deep the node is.
    if (TreePaint.Contains(toShowTreeLines) &&
        !(TreePaint.Contains(toHideTreeLinesIfThemed) && FStates.Contains(tsUseThemes)))
        DrawTreeLines(PaintInfo, TreePaint.Contains(toFixedIndent) ? 1 : static_cast<int32_t>(Walk.LineImage.size()),
                      Walk.LineImage);
    // A button needs children that can be shown: if all are hidden and toAutoHideButtons is set,
    // it is left out, and a top-level node has one only with toShowRoot.
    if (TreePaint.Contains(toShowButtons) && Node->States.Contains(vsHasChildren) &&
        !(Node->States.Contains(vsAllChildrenHidden) &&
          TreeOptions()->AutoOptions().Contains(toAutoHideButtons)) &&
        (TreePaint.Contains(toShowRoot) || GetNodeLevel(Node) > 0))
        DrawExpandButton(PaintInfo.Canvas, Node, PaintInfo.Column, PaintInfo.CellRect,
                         PaintInfo.Offsets[ofsToggleButton], ButtonY, PaintInfo.BidiMode);
    if (PaintInfo.ImageInfo[iiCheck].Index >= 0)
        DrawCheckBoxImage(PaintInfo.Canvas, PaintInfo.ImageInfo[iiCheck], Node->States.Contains(vsSelected));
}

// The area below the last node: the background event, else column strips
// or the background colour.
void TBaseVirtualTree::PaintBelowNodes(TPaintWalk& Walk, TVTPaintInfo& PaintInfo) {
    const TPoint TargetPoint{Walk.TargetRect.left, Walk.TargetRect.top};
    // Coordinates here start at 0 for both the left edge and the top, unlike in the rows, where
    // the left edge is Window.left. The column strips subtract Window.left for that reason.
    const TRect PaintRect{0, 0, Walk.RowWidth(), Walk.TargetBottom - Walk.TargetRect.top};
    TCanvas* Canvas = PaintInfo.Canvas;
    if (Walk.RowBitmap) Walk.RowBitmap->SetSize(PaintRect.right, PaintRect.bottom);
    HDC DC = Canvas->Handle();
    // The last row's clipping would hide the area below it.
    SelectClipRgn(DC, nullptr);
    if (Walk.RowBitmap)
        SetWindowOrgEx(DC, 0, 0, nullptr);
    else
        SetWindowOrgEx(DC, -TargetPoint.x, -TargetPoint.y, nullptr);
    // A handler that answers true has filled the area. Otherwise the picture goes before the
    // column strips, and those before the plain colour.
    if (!DoPaintBackground(Canvas, PaintRect)) {
        if (Walk.ShowBackground)
            PaintBackgroundPicture({Walk.Window.left - FEffectiveOffsetX, TargetPoint.y}, Canvas, PaintRect);
        else if (Walk.UseColumns)
            PaintColumnStrips(Walk, PaintInfo, PaintRect);
        else
            FillWithColor(Canvas, PaintRect, FColors->BackGroundColor());
    }
    if (Walk.DrawSelectionRect) {
        // Taken anew from FNewSelRect, as Walk.SelectionRect has been shifted to the last row.
        // FOffsetY turns it into client coordinates and TargetPoint into those of this area.
        TRect Selection = NormalizedRect(FNewSelRect);
        OffsetRect(&Selection, -Walk.Window.left, FOffsetY - TargetPoint.y);
        DrawSelectionFrame(Canvas, 0, Selection, PaintRect);
    }
    if (Walk.RowBitmap)
        BitBlt(Walk.TargetCanvas->Handle(), TargetPoint.x, TargetPoint.y, PaintRect.right, PaintRect.bottom, DC, 0, 0,
               SRCCOPY);
}

void TBaseVirtualTree::FillWithColor(TCanvas* Canvas, const TRect& R, TColor Color) {
    // The brush keeps the colour afterwards, so a caller that needs another one has to set it
    // after this call.
    Canvas->Brush()->SetColor(Color);
    Canvas->FillRect(R);
}

// Each visible column's strip in its colour, with full-height grid lines
// where asked, and the background colour right of the last one (and left of
// the first, where mirrored columns end at the right edge).
void TBaseVirtualTree::PaintColumnStrips(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, const TRect& PaintRect) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    const TVTPaintOptions& TreePaint = TreeOptions()->PaintOptions();
    const bool AutoResize = Header()->Options().Contains(hoAutoResize);
    const bool FullGridLines = Walk.Options.Contains(poGridLines) && TreePaint.Contains(toFullVertGridLines) &&
                               TreePaint.Contains(toShowVertGridLines);
    const TColumnIndex LastColumn = Columns->GetLastVisibleColumn();
    TColumnIndex Column = Walk.FirstColumn;
    // Bounds in tree coordinates, as the window's are.
    int32_t Left = 0, Right = 0;
    // No cell was painted, as in an empty tree: the first column reaching into the window is
    // searched by its bounds instead.
    if (Column == InvalidColumn) {
        for (Column = Columns->GetFirstVisibleColumn(); Columns->IsValidColumn(Column);
             Column = Columns->GetNextVisibleColumn(Column)) {
            Columns->Items(Column)->GetHorizontalBounds(Left, Right);
            if (Right - Walk.Window.left > PaintRect.left) break;
        }
    }
    TRect Strip = PaintRect;
    // Begins as an empty strip at the left edge. If there is no valid column it stays so, and the
    // fill at the end covers the whole area.
    Strip.right = PaintRect.left;
    if (Columns->IsValidColumn(Column)) {
        Columns->Items(Column)->GetHorizontalBounds(Left, Right);
        // A first column that starts right of the window's left edge leaves a gap, which takes the
        // background colour; a column cut by that edge gives none.
        Strip.right = std::max<int32_t>(Left - Walk.Window.left, PaintRect.left);
        if (Strip.right > PaintRect.left)
            FillWithColor(PaintInfo.Canvas, {PaintRect.left, PaintRect.top, Strip.right, PaintRect.bottom},
                          FColors->BackGroundColor());
    }
    for (; Columns->IsValidColumn(Column) && Strip.right < PaintRect.right; Column = Columns->GetNextVisibleColumn(Column)) {
        Columns->Items(Column)->GetHorizontalBounds(Left, Right);
        Strip.left = Left - Walk.Window.left;
        Strip.right = Right - Walk.Window.left;
        // The line takes the strip's last pixel and the strip ends before it, or the fill would
        // paint over it. The last column has none when it is resized automatically.
        if (FullGridLines && !(Column == LastColumn && AutoResize)) {
            DrawVerticalGridLine(PaintInfo, Strip.top, Strip.bottom, Strip.right - 1, false);
            --Strip.right;
        }
        const TVirtualTreeColumn* Item = Columns->Items(Column);
        FillWithColor(PaintInfo.Canvas, Strip,
                      Item->Options().Contains(coParentColor) ? FColors->BackGroundColor() : Item->Color());
    }
    TRect Rest = PaintRect;
    // Steps over the last column's grid line: a column ending at 120 has its line at 119 and its
    // strip ends there, so the rest begins at 120.
    Rest.left = Strip.right + (FullGridLines && !AutoResize ? 1 : 0);
    if (Rest.left < Rest.right) FillWithColor(PaintInfo.Canvas, Rest, FColors->BackGroundColor());
}

// The message of an empty tree, in the disabled item text colour.
void TBaseVirtualTree::PaintEmptyListMessage(TCanvas* TargetCanvas) {
    // A tree whose nodes are all hidden counts as empty too, although its root has children.
    if (FEmptyListMessage.empty() || (FRoot->fChildCount > 0 && GetFirstVisible())) return;
    TargetCanvas->Font()->Assign(Font());
    // A quarter larger than the tree's font: size 8 becomes 10.
    TargetCanvas->Font()->SetSize(static_cast<int32_t>(std::lround(Font()->Size() * 1.25)));
    TargetCanvas->Font()->SetColor(clGrayText);
    TargetCanvas->Brush()->SetStyle(bsClear);
    // Twice the text margin, but at least 8 pixels at 96 dpi, scaled with the screen: at 144 dpi
    // that is 12.
    const int32_t Margin = MulDiv(2 * std::max(FTextMargin, 4), CurrentPPI(), USER_DEFAULT_SCREEN_DPI);
    // Moves with the horizontal offset, so the message scrolls along with the columns.
    TRect R{FOffsetX + Margin, Margin, FOffsetX + Width(), Height() - Margin};
    TargetCanvas->TextRect(R, FEmptyListMessage, {tfExpandTabs, tfLeft, tfNoClip, tfWordBreak});
}

void TBaseVirtualTree::NextPaintColumn(TVTPaintInfo& PaintInfo, TColumnIndex& NextNonEmpty) {
    // Without columns the answer is InvalidColumn, which ends the row after its single cell.
    NextNonEmpty = Header()->UseColumns() ? Header()->Columns()->GetNextVisibleColumn(PaintInfo.Column) : InvalidColumn;
}

// Draws nothing here. PaintCell calls it after the background, lines and images, so what is drawn
// in it lies on top of them.
void TBaseVirtualTree::DoPaintNode(TVTPaintInfo&) {}

// ---- Lines -----------------------------------------------------------------------------

int32_t TBaseVirtualTree::GridLineThickness() const {
    // One pixel below 200 dpi. From there MulDiv rounds the quotient: 200 dpi gives 1.52 and so 2
    // pixels, and 3 are reached at 330.
    return CurrentPPI() < 200 ? 1 : MulDiv(1, CurrentPPI(), 132);
}

void TBaseVirtualTree::DrawGridLine(TCanvas* Canvas, const TRect& R) {
    FillWithColor(Canvas, R, FColors->GridLineColor());
}

void TBaseVirtualTree::DrawHorizontalGridLine(TVTPaintInfo& PaintInfo, int32_t Left, int32_t Right, int32_t Top) {
    const int32_t Thickness = GridLineThickness();
    // The ends may come in either order, and the right one is included, so that the line closes
    // the corner with a vertical line standing there.
    DrawGridLine(PaintInfo.Canvas, {std::min(Left, Right), Top, std::max(Left, Right) + Thickness, Top + Thickness});
}

void TBaseVirtualTree::DrawVerticalGridLine(TVTPaintInfo& PaintInfo, int32_t Top, int32_t Bottom, int32_t Left,
                                            bool UseStyleElement) {
    const int32_t Thickness = GridLineThickness();
    const TRect R{Left, std::min(Top, Bottom), Left + Thickness, std::max(Top, Bottom) + Thickness};
    // If the style cannot draw its element, the plain line below takes its place.
    if (UseStyleElement && TreeOptions()->PaintOptions().Contains(toShowVertGridLines) &&
        StyleServices()->DrawElement(FHandle, PaintInfo.Canvas->Handle(), VSCLASS_LISTVIEW, LVP_GROUPHEADERLINE,
                                     LVGHL_OPENHOT, R))
        return;
    DrawGridLine(PaintInfo.Canvas, R);
}

// The pattern's 0 bits take the canvas font colour, its 1 bits the background colour.
void TBaseVirtualTree::FillDotted(TCanvas* Canvas, const TRect& R) {
    // A two-colour pattern brush has no colours of its own but uses the DC's text and background
    // colour at the moment of filling. DrawLineImage hands over the line colour through the canvas
    // font, so the font must be set before each line.
    Canvas->Brush()->SetColor(FColors->BackGroundColor());
    HDC DC = Canvas->Handle();
    SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(Canvas->Font()->Color())));
    SetBkColor(DC, static_cast<COLORREF>(ColorToRGB(FColors->BackGroundColor())));
    ::FillRect(DC, &R, FDottedBrushTreeLines->Handle());
}

void TBaseVirtualTree::DrawDottedHorizontalLine(TCanvas* Canvas, int32_t Left, int32_t Right, int32_t Top) {
    // One pixel is added so that both ends belong to the line; pieces meeting at the middle of an
    // indent then join without a gap.
    FillDotted(Canvas, {std::min(Left, Right), Top, std::max(Left, Right) + 1, Top + 1});
}

void TBaseVirtualTree::DrawDottedVerticalLine(TCanvas* Canvas, int32_t Top, int32_t Bottom, int32_t Left) {
    FillDotted(Canvas, {Left, std::min(Top, Bottom), Left + 1, std::max(Top, Bottom) + 1});
}

void TBaseVirtualTree::DrawTreeLinePiece(TVTPaintInfo& PaintInfo, int32_t X, int32_t Y, int32_t H, int32_t VAlign,
                                         TVTLineType Style, bool Reverse) {
    // Draws one indent's piece from its left edge X. Lines run through the middle: with an indent
    // of 18 at X 0 the upright stands at 9 and the branch runs to 17, or to 0 right to left. Bands
    // use the outer edge instead.
    TCanvas* Canvas = PaintInfo.Canvas;
    const int32_t Mid = X + FIndent / 2;
    const int32_t End = Reverse ? X : X + FIndent - 1;
    const int32_t Middle = Y + VAlign;
    const int32_t Edge = Reverse ? X + FIndent : X;
    switch (Style) {
    case ltBottomRight:
        DrawDottedVerticalLine(Canvas, Middle, Y + H, Mid);
        DrawDottedHorizontalLine(Canvas, Mid, End, Middle);
        break;
    case ltTopDown:
        DrawDottedVerticalLine(Canvas, Y, Y + H, Mid);
        break;
    case ltTopDownRight:
        DrawDottedVerticalLine(Canvas, Y, Y + H, Mid);
        DrawDottedHorizontalLine(Canvas, Mid, End, Middle);
        break;
    case ltRight:
        DrawDottedHorizontalLine(Canvas, Mid, End, Middle);
        break;
    case ltTopRight:
        DrawDottedVerticalLine(Canvas, Y, Middle, Mid);
        DrawDottedHorizontalLine(Canvas, Mid, End, Middle);
        break;
    case ltLeft:
        DrawDottedVerticalLine(Canvas, Y, Y + H, Edge);
        break;
    case ltLeftBottom:
        // The closing line lies at Y + H. In band mode DrawTreeLines passes the row height less
        // one, which puts it on the row's last pixel line.
        DrawDottedVerticalLine(Canvas, Y, Y + H, Edge);
        DrawDottedHorizontalLine(Canvas, X, X + FIndent, Y + H);
        break;
    case ltNone:
        break;
    }
}

void TBaseVirtualTree::DrawTreeLines(TVTPaintInfo& PaintInfo, int32_t IndentSize, const TLineImage& LineImage) {
    // Never more pieces than the image holds; a negative indent size counts as none.
    const size_t Count = std::min(static_cast<size_t>(std::max(IndentSize, 0)), LineImage.size());
    const int32_t RowHeight = static_cast<int32_t>(NodeHeight(PaintInfo.Node));
    if (FLineMode == lmNormal) {
        DrawLineImage(PaintInfo, LineImage, Count, RowHeight, FColors->TreeLineColor());
    } else if (PaintInfo.PaintOptions.Contains(poGridLines)) {
        const TVirtualNodeStates& States = PaintInfo.Node->States;
        // An expanded node with visible children opens a band of its own, which BandImage must not
        // close below this row.
        const bool OwnBand = States.Contains(vsExpanded) && !States.Contains(vsAllChildrenHidden);
        DrawLineImage(PaintInfo, BandImage(LineImage, Count, OwnBand), Count, RowHeight - 1,
                      FColors->GridLineColor());
    }
}

// Count pieces of Image, one per indent, from the reading edge of the cell.
void TBaseVirtualTree::DrawLineImage(TVTPaintInfo& PaintInfo, const TLineImage& Image, size_t Count, int32_t Height,
                                     TColor Color) {
    const bool Reverse = PaintInfo.BidiMode != bdLeftToRight;
    const int32_t Step = Reverse ? -FIndent : FIndent;
    // X is the left edge of a piece in both directions, hence one indent less from the right: a
    // cell ending at 200 with a margin of 4 and an indent of 18 starts at 178 and goes on at 160.
    int32_t X = Reverse ? PaintInfo.CellRect.right - PaintInfo.Offsets[ofsMargin] - FIndent
                        : PaintInfo.CellRect.left + PaintInfo.Offsets[ofsMargin];
    // Without root lines the first piece belongs to level 1, and the event is told that number.
    const int32_t LevelShift = TreeOptions()->PaintOptions().Contains(toShowRoot) ? 0 : 1;
    PaintInfo.Canvas->Font()->SetColor(Color);
    for (size_t I = 0; I < Count; ++I) {
        DoBeforeDrawLineImage(PaintInfo.Node, static_cast<int32_t>(I) + LevelShift, X);
        DrawTreeLinePiece(PaintInfo, X, PaintInfo.CellRect.top, Height, PaintInfo.VAlign - 1, Image[I], Reverse);
        X += Step;
    }
}

int32_t TBaseVirtualTree::DetermineLineImageAndSelectLevel(PVirtualNode Node, TLineImage& LineImage) {
    // The root is left out of the count. The node's own selection is not included; PaintRow adds
    // it where it applies.
    int32_t SelectedAncestors = 0;
    for (PVirtualNode Run = Node->fParent; Run != FRoot; Run = Run->fParent)
        if (Run->States.Contains(vsSelected)) ++SelectedAncestors;
    const TVTPaintOptions& TreePaint = TreeOptions()->PaintOptions();
    const int32_t ShowRoot = TreePaint.Contains(toShowRoot) ? 1 : 0;
    const int32_t Level = static_cast<int32_t>(GetNodeLevel(Node));
    // Index 0 is the outermost level and Own the node's piece. A node at level 2 has Own 2 with
    // root lines and 1 without; a top-level node without them has Own -1 and an empty image.
    const int32_t Own = Level + ShowRoot - 1;
    // Clears what the previous row left. The size matters even if no lines are drawn, since the
    // band grid lines take the indent levels from it.
    LineImage.assign(static_cast<size_t>(Own + 1), ltNone);
    if (!TreePaint.Contains(toShowTreeLines) ||
        (TreePaint.Contains(toHideTreeLinesIfThemed) && FStates.Contains(tsUseThemes)))
        return SelectedAncestors;

    if (!TreePaint.Contains(toChildrenAbove)) {
        // The own piece bends off to the node, going on downwards only if a visible sibling
        // follows.
        if (Level > 0) {
            LineImage[Own] = HasVisibleNextSibling(Node) ? ltTopDownRight : ltTopRight;
            int32_t Entry = Own - 1;
            // An upright passes this row at each ancestor that still has a visible sibling below.
            // The walk stops before the top-level ancestor, whose piece is entry 0 and exists only
            // with root lines.
            for (PVirtualNode Run = Node->fParent; Run->fParent != FRoot; Run = Run->fParent, --Entry)
                LineImage[Entry] = HasVisibleNextSibling(Run) ? ltTopDown : ltNone;
        }
        if (ShowRoot && Level == 0) {
            // The four shapes come from whether a line must arrive from above and leave below: a
            // single top-level node has just the branch to the right.
            const bool First = IsFirstVisibleChild(FRoot, Node), Last = IsLastVisibleChild(FRoot, Node);
            LineImage[0] = First ? (Last ? ltRight : ltBottomRight) : (Last ? ltTopRight : ltTopDownRight);
        } else if (ShowRoot) {
            PVirtualNode TopLevel = Node;
            while (TopLevel->fParent != FRoot) TopLevel = TopLevel->fParent;
            LineImage[0] = HasVisibleNextSibling(TopLevel) ? ltTopDown : ltNone;
        }
    } else if (Own >= 0) {
        // Only the very last top-level node ends the line below; every other node still has its
        // parent or a sibling underneath.
        const bool LastTopLevel = Level == 0 && !HasVisibleNextSibling(Node);
        if (HasVisiblePreviousSibling(Node))
            LineImage[Own] = LastTopLevel ? ltTopRight : ltTopDownRight;
        else
            LineImage[Own] = LastTopLevel ? ltRight : ltBottomRight;
        int32_t Entry = Own - 1;
        for (PVirtualNode Run = Node->fParent; Run != FRoot && Entry >= 0; Run = Run->fParent, --Entry)
            LineImage[Entry] = HasVisiblePreviousSibling(Run) ? ltTopDown : ltNone;
    }
    // The explorer theme's button stands in for the node's own piece.
    if (FStates.Contains(tsUseExplorerTheme) && Node->States.Contains(vsHasChildren) && Own >= 0 &&
        !(Node->States.Contains(vsAllChildrenHidden) && TreeOptions()->AutoOptions().Contains(toAutoHideButtons)))
        LineImage[Own] = ltNone;
    // The level count is the same with and without lines, since it was taken before any piece was
    // set.
    return SelectedAncestors;
}

void TBaseVirtualTree::ComputeNodeVAlign(TVTPaintInfo& PaintInfo, int32_t& ButtonY) {
    const PVirtualNode Node = PaintInfo.Node;
    const int32_t RowHeight = static_cast<int32_t>(NodeHeight(Node));
    // Gives the middle line of an element H high, placed by percentage: a row of 20, a height of
    // 16 and an Align of 50 give 2 + 8 = 10.
    auto Proportional = [&](int32_t H) { return MulDiv(RowHeight - H, Node->Align, 100) + H / 2; };
    const TVTImageInfo& Normal = PaintInfo.ImageInfo[iiNormal];
    const TVTImageInfo& State = PaintInfo.ImageInfo[iiState];
    // VAlign is the height of the middle line from the row's top; images, button and tree lines
    // are all centred on it.
    switch (FNodeAlignment) {
    case naFromBottom:
        PaintInfo.VAlign = RowHeight - Node->Align;
        break;
    case naFromTop:
        PaintInfo.VAlign = Node->Align;
        break;
    case naProportional:
        // The normal image decides if there is one, otherwise the state image, then the button;
        // with none of them the percentage applies to the bare row height.
        if (Normal.Index >= 0 || State.Index >= 0)
            PaintInfo.VAlign = Proportional((Normal.Index >= 0 ? Normal.Images : State.Images)->Height());
        else if (TreeOptions()->PaintOptions().Contains(toShowButtons))
            PaintInfo.VAlign = Proportional(FPlusBM->Height());
        else
            PaintInfo.VAlign = MulDiv(static_cast<int>(Node->fNodeHeight), Node->Align, 100);
        break;
    }
    const int32_t PlusHeight = FPlusBM->Height();
    // The top of the button around the middle line. For an odd height the extra pixel goes above:
    // with VAlign 10 and a height of 9 it is 5.
    ButtonY = PaintInfo.VAlign - PlusHeight / 2 - PlusHeight % 2;
}

// ---- Cell background, selection and focus ------------------------------------------------

void TBaseVirtualTree::PaintCellBackground(TVTPaintInfo& PaintInfo, int32_t WindowOrgX, int32_t MaxWidth) {
    // Layers, from the bottom: column colour, the before-paint event, the selection or drop target
    // block, the hot item of the explorer theme and the focus rectangle. Each later one covers the
    // earlier.
    TCanvas* Canvas = PaintInfo.Canvas;
    const PVirtualNode Node = PaintInfo.Node;
    const TVTPaintOptions& TreePaint = TreeOptions()->PaintOptions();
    const TVTSelectionOptions& Selection = TreeOptions()->SelectionOptions();
    const bool FullRowSelect = Selection.Contains(toFullRowSelect);
    const bool GridExtensions = TreeOptions()->MiscOptions().Contains(toGridExtensions);
    const bool Explorer = FStates.Contains(tsUseExplorerTheme);
    const bool Selected = Node->States.Contains(vsSelected);
    // In popup mode the tree looks focused although the focus is elsewhere.
    const bool FocusedLook = Focused() || TreePaint.Contains(toPopupMode);

    // Covers the whole width of the tree, not just this cell. Each cell draws it under its own
    // clipping, so the pieces join into one item across the row.
    TRect FullRow{0, PaintInfo.CellRect.top, static_cast<int32_t>(FRangeX), PaintInfo.CellRect.bottom};
    if (!Header()->UseColumns() && FullRowSelect) FullRow.right = std::max<LONG>(FullRow.right, ClientWidth());
    if (TreePaint.Contains(toShowVertGridLines)) --FullRow.right;

    if (PaintInfo.PaintOptions.Contains(poColumnColor))
        FillWithColor(Canvas, PaintInfo.CellRect, Header()->Columns()->Items(PaintInfo.Column)->GetEffectiveColor());
    // Called after the column colour and before the selection, so that what a handler paints
    // replaces the one and lies beneath the other.
    DoBeforeCellPaint(Canvas, Node, PaintInfo.Column, cpmPaint, PaintInfo.CellRect, PaintInfo.ContentRect);

    TRect TextRect = PaintInfo.ContentRect;
    // With grid extensions the whole cell is marked; otherwise the block is only as wide as the
    // content.
    if (!GridExtensions) FitToNodeWidth(TextRect, PaintInfo.NodeWidth, PaintInfo.Alignment);
    auto ThemedItem = [&](int State, const TRect& R) {
        StyleServices()->DrawElement(FHandle, Canvas->Handle(), L"Explorer::TreeView", TVP_TREEITEM, State, R);
    };
    // A reference, not a copy: where TextRect is widened to the cell further down, the themed item
    // drawn afterwards takes the new size as well.
    const TRect& ItemRect = FullRowSelect && !GridExtensions ? FullRow : TextRect;
    const bool HotCell = TreePaint.Contains(toHotTrack) && Node == FCurrentHotNode &&
                         (PaintInfo.Column == FCurrentHotColumn || FullRowSelect);
    const bool SelectionColumn = PaintInfo.Column == FFocusedColumn || FullRowSelect;

    if (SelectionColumn && PaintInfo.PaintOptions.Contains(poDrawSelection)) {
        const bool DropTarget = Node == FDropTargetNode;
        // A drop target is marked if the drop would land on the node or if it is selected anyway;
        // a drop above or below an unselected node leaves it plain.
        if ((DropTarget && (FLastDropMode == dmOnNode || Selected)) || (!DropTarget && Selected)) {
            if (DropTarget) {
                Canvas->Brush()->SetColor(FColors->DropTargetColor());
                Canvas->Pen()->SetColor(FColors->DropTargetBorderColor());
            } else {
                Canvas->Brush()->SetColor(FocusedLook ? FColors->FocusedSelectionColor()
                                                      : FColors->UnfocusedSelectionColor());
                Canvas->Pen()->SetColor(FocusedLook ? FColors->FocusedSelectionBorderColor()
                                                    : FColors->UnfocusedSelectionBorderColor());
            }
            // With either option the block fills the cell; without them it keeps to the text found
            // above.
            if (GridExtensions || FullRowSelect) TextRect = PaintInfo.CellRect;
            if (!IsRectEmpty(&TextRect)) {
                if (!Explorer)
                    FillSelection(Canvas, TextRect, WindowOrgX, MaxWidth);
                else if (DropTarget || !HotCell)
                    ThemedItem(DropTarget || FocusedLook ? ItemSelected : ItemSelectedNotFocused, ItemRect);
            }
        } else if (DropTarget) {
            // Nothing is filled behind an unmarked drop target, so the content must not bring a
            // brush colour with it either.
            Canvas->Brush()->SetStyle(bsClear);
        }
    }
    if (Explorer && HotCell)
        ThemedItem(Selected && !TreePaint.Contains(toAlwaysHideSelection) ? ItemHotSelected : ItemHot, ItemRect);

    // One focus rectangle around the entire row, possible only in the explorer look with full row
    // selection and without a focus on single columns.
    const bool FullRowFocus =
        !Selection.Contains(toExtendedFocus) && FullRowSelect && Explorer;
    if (!SelectionColumn || !PaintInfo.PaintOptions.Contains(poDrawFocusRect) || !FocusedLook ||
        Node != FFocusedNode || !(PaintInfo.Column == FFocusedColumn || FullRowFocus))
        return;
    TRect FocusRect = FullRowFocus ? FullRow : GridExtensions ? PaintInfo.CellRect : TextRect;
    HDC DC = Canvas->Handle();
    if (!Explorer) {
        InWhiteOnBlack(DC, [&] { ::DrawFocusRect(DC, &FocusRect); });
        return;
    }
    // One pixel smaller, so that the selection's border stays visible around it.
    InflateRect(&FocusRect, -1, -1);
    if (Selected)
        ThemedItem(ItemHotSelected, FocusRect);
    else
        StyleServices()->DrawElement(FHandle, DC, L"Explorer::ItemsView", LVP_LISTDETAIL, LISS_NORMAL, FocusRect);
}

// R narrowed to a content Width wide, placed by Alignment.
void TBaseVirtualTree::FitToNodeWidth(TRect& R, int32_t Width, TAlignment Alignment) {
    // The rectangle is only ever narrowed: content wider than the cell leaves it as it is.
    // Centred, 0 to 100 with a width of 40 becomes 30 to 70.
    switch (Alignment) {
    case taLeftJustify:
        if (R.left + Width < R.right) R.right = R.left + Width;
        break;
    case taRightJustify:
        if (Width < R.right - R.left) R.left = R.right - Width;
        break;
    case taCenter:
        if (Width < R.right - R.left) {
            R.left = (R.left + R.right - Width) / 2;
            R.right = R.left + Width;
        }
        break;
    }
}

// The selection block in the canvas brush: blended, or a rounded rectangle
// framed in the canvas pen.
void TBaseVirtualTree::FillSelection(TCanvas* Canvas, const TRect& R, int32_t WindowOrgX, int32_t MaxWidth) {
    if (TreeOptions()->PaintOptions().Contains(toUseBlendedSelection)) {
        // The blending takes positions counted from the window part, not from the tree. With
        // WindowOrgX 300 and MaxWidth 400, 320 to 900 becomes 20 to 400; the clamping also keeps
        // it within the row bitmap.
        TRect Device = R;
        OffsetRect(&Device, -WindowOrgX, 0);
        Device.left = std::clamp<LONG>(Device.left, 0, MaxWidth);
        Device.right = std::clamp<LONG>(Device.right, 0, MaxWidth);
        AlphaBlendRect(nullptr, Canvas->Handle(), Device, {Device.left, Device.top}, abmColorFill,
                       FSelectionBlendFactor, ColorToRGB(Canvas->Brush()->Color()));
        return;
    }
    // The rectangle uses the brush and pen that the caller has chosen for focused, unfocused or
    // drop target look.
    const int32_t Radius = static_cast<int32_t>(FSelectionCurveRadius);
    Canvas->RoundRect(R, Radius, Radius);
}

void TBaseVirtualTree::DrawSelectionFrame(TCanvas* Canvas, int32_t WindowOrgX, const TRect& SelectionRect,
                                          const TRect& TargetRect) {
    const TRect Selection = NormalizedRect(SelectionRect);
    // Without themes and blending a plain focus rectangle is enough.
    if (FDrawSelectionMode != smBlendedRectangle && !FStates.Contains(tsUseThemes)) {
        HDC DC = Canvas->Handle();
        InWhiteOnBlack(DC, [&] { ::DrawFocusRect(DC, &Selection); });
        return;
    }
    // The target is brought into the selection's coordinates to find the common part, which is
    // then taken back by the same distance for blending.
    TRect Target = TargetRect;
    OffsetRect(&Target, WindowOrgX, 0);
    TRect Blended;
    // A row that the selection does not touch gets neither fill nor border.
    if (!IntersectRect(&Blended, &Target, &Selection)) return;
    OffsetRect(&Blended, -WindowOrgX, 0);
    AlphaBlendRect(nullptr, Canvas->Handle(), Blended, {Blended.left, Blended.top}, abmColorFill,
                   FSelectionBlendFactor, ColorToRGB(FColors->SelectionRectangleBlendColor()));
    Canvas->Brush()->SetColor(FColors->SelectionRectangleBorderColor());
    // The full rectangle, not the part within the row: its upper and lower edges fall outside the
    // inner rows, which therefore show only the sides.
    Canvas->FrameRect(Selection);
}

void TBaseVirtualTree::EraseNodeBackground(TVTPaintInfo& PaintInfo, bool DrawPicture, bool UseOffset, TRect R) {
    TCanvas* Canvas = PaintInfo.Canvas;
    const PVirtualNode Node = PaintInfo.Node;
    TColor Color = FColors->BackGroundColor();
    TItemEraseAction Action = eaDefault;
    TPoint Offset{0, 0};
    if (UseOffset) {
        // The offset needs the row's place in the target, so it is read before the rectangle is
        // moved to start at 0.
        Offset = {-FEffectiveOffsetX, R.top};
        OffsetRect(&R, 0, -R.top);
    }
    // The event receives the rectangle, colour and action, and the branches below go by the action
    // it leaves.
    DoBeforeItemErase(Canvas, Node, R, Color, Action);
    const TVTPaintOptions& TreePaint = TreeOptions()->PaintOptions();
    // A selected full row gets its block here, once for the whole row. A blended selection is left
    // to the cells, and the explorer theme draws its own.
    const bool SelectedRow = PaintInfo.PaintOptions.Contains(poDrawSelection) &&
                             TreeOptions()->SelectionOptions().Contains(toFullRowSelect) &&
                             Node->States.Contains(vsSelected) && !TreePaint.Contains(toUseBlendedSelection) &&
                             !FStates.Contains(tsUseExplorerTheme);
    // The picture goes before the selection block. An action other than eaDefault and eaColor
    // paints nothing, which leaves the erasing to the handler.
    if (Action == eaDefault && DrawPicture) {
        PaintBackgroundPicture(Offset, Canvas, R);
    } else if (Action == eaColor || (Action == eaDefault && !SelectedRow)) {
        FillWithColor(Canvas, R, Color);
    } else if (Action == eaDefault) {
        // The bottom pixel line belongs to the grid line, so it takes the plain colour and the
        // rounded block ends above it.
        if (TreePaint.Contains(toShowHorzGridLines)) {
            FillWithColor(Canvas, {R.left, R.bottom - 1, R.right, R.bottom}, Color);
            --R.bottom;
        }
        const bool FocusedLook = Focused() || TreePaint.Contains(toPopupMode);
        Canvas->Brush()->SetColor(FocusedLook ? FColors->FocusedSelectionColor() : FColors->UnfocusedSelectionColor());
        Canvas->Pen()->SetColor(FocusedLook ? FColors->FocusedSelectionBorderColor()
                                            : FColors->UnfocusedSelectionBorderColor());
        const int32_t Radius = static_cast<int32_t>(FSelectionCurveRadius);
        Canvas->RoundRect(R, Radius, Radius);
    }
    DoAfterItemErase(Canvas, Node, R);
}

// ---- The background picture --------------------------------------------------------------

// The picture over R on the background colour, still or tiled as the options say.
void TBaseVirtualTree::PaintBackgroundPicture(TPoint Offset, TCanvas* Canvas, const TRect& R) {
    if (TreeOptions()->PaintOptions().Contains(toStaticBackground))
        PaintStaticBackground(FBackground, Canvas, Offset, R, FColors->BackGroundColor());
    else
        PaintTiledBackground(FBackground, Canvas, Offset, R, FColors->BackGroundColor());
}

void TBaseVirtualTree::RenderBackgroundBitmap(TPicture* Picture, TBitmap* Bitmap, int32_t Width, int32_t Height,
                                              TColor Color) {
    Bitmap->SetSize(Width, Height);
    TCanvas* Canvas = Bitmap->Canvas();
    // Only a bitmap has a transparent colour to leave out; any other graphic is drawn by its own
    // Draw.
    auto* Source = dynamic_cast<TBitmap*>(Picture->Graphic());
    const bool Transparent = Source && (FBackgroundImageTransparent || Source->Transparent());
    if (!Transparent) {
        // Laid underneath so that graphics with see-through parts of their own show the colour
        // there.
        if (FBackgroundImageTransparent) FillWithColor(Canvas, {0, 0, Width, Height}, Color);
        Canvas->Draw(0, 0, Picture->Graphic());
        return;
    }
    FillWithColor(Canvas, {0, 0, Width, Height}, Color);
    // Without a fixed colour the bottom-left pixel is the transparent one.
    const TColor Key = Source->TransparentMode() == tmFixed ? Source->TransparentColor()
                                                           : Source->Canvas()->Pixels(0, Source->Height() - 1);
    TransparentBlt(Canvas->Handle(), 0, 0, Source->Width(), Source->Height(), Source->Canvas()->Handle(), 0, 0,
                   Source->Width(), Source->Height(), static_cast<UINT>(ColorToRGB(Key)));
}

void TBaseVirtualTree::PaintTiledBackground(TPicture* Picture, TCanvas* Canvas, TPoint Offset, TRect R,
                                            TColor Color) {
    // Both sides must be at least 1, as Wrap divides by them; PaintTree checks that the picture is
    // not empty before it asks for one.
    const int32_t Width = Picture->Graphic()->Width(), Height = Picture->Graphic()->Height();
    TBitmap Tile;
    // Rendered once on the background colour, so each tile afterwards is a plain copy without
    // transparency.
    RenderBackgroundBitmap(Picture, &Tile, Width, Height, Color);
    // The remainder of a negative number is negative in C++, so the size is added before the
    // second one: -5 with a size of 32 gives 27.
    auto Wrap = [](int32_t Value, int32_t Size) { return (Value % Size + Size) % Size; };
    int32_t SourceY = Wrap(R.top + Offset.y + FBackgroundOffsetY, Height);
    while (R.top < R.bottom) {
        int32_t SourceX = Wrap(Offset.x + R.left + FBackgroundOffsetX, Width);
        const int32_t Rows = std::min<int32_t>(R.bottom - R.top, Height - SourceY);
        // Only the first tile of a line may start in its middle. From 27 of 32 it is 5 pixels
        // wide, the next ones begin at 0 and are 32 wide. X must be advanced before SourceX is
        // reset.
        for (int32_t X = R.left; X < R.right; X += Width - SourceX, SourceX = 0)
            BitBlt(Canvas->Handle(), X, R.top, std::min<int32_t>(R.right - X, Width - SourceX), Rows,
                   Tile.Canvas()->Handle(), SourceX, SourceY, SRCCOPY);
        // R is a copy, so moving its top from band to band does not reach the caller. The first
        // band may start inside the tile, the others at its top.
        R.top += Height - SourceY;
        SourceY = 0;
    }
}

void TBaseVirtualTree::PaintStaticBackground(TPicture* Picture, TCanvas* Canvas, TPoint Offset, const TRect& R,
                                             TColor Color) {
    FillWithColor(Canvas, R, Color);
    const int32_t Width = Picture->Graphic()->Width(), Height = Picture->Graphic()->Height();
    const TRect PictureRect = Bounds(FBackgroundOffsetX, FBackgroundOffsetY, Width, Height);
    TRect Area = R;
    // The area in the coordinates in which the picture stands still. Only what lies in both
    // rectangles is copied, and the offset is taken off again for the destination.
    OffsetRect(&Area, Offset.x, Offset.y);
    TRect Shown;
    // Returns before the picture is rendered, which spares the work for the rows it does not
    // reach.
    if (!IntersectRect(&Shown, &PictureRect, &Area)) return;
    TBitmap Rendered;
    RenderBackgroundBitmap(Picture, &Rendered, Width, Height, Color);
    BitBlt(Canvas->Handle(), Shown.left - Offset.x, Shown.top - Offset.y, RectWidth(Shown), RectHeight(Shown),
           Rendered.Canvas()->Handle(), Shown.left - PictureRect.left, Shown.top - PictureRect.top, SRCCOPY);
}

// ---- Buttons, check boxes and images -------------------------------------------------------

void TBaseVirtualTree::DrawExpandButton(TCanvas* Canvas, PVirtualNode Node, TColumnIndex, const TRect& CellRect,
                                        int32_t ButtonX, int32_t ButtonY, TBiDiMode BidiMode) {
    const bool Hot = Node == FCurrentHotNode && FHotNodeButtonHit;
    const bool Expanded = Node->States.Contains(vsExpanded);
    // All six bitmaps are made in one size by BuildButtonBitmaps, so the plus bitmap speaks for
    // the others.
    const int32_t W = FPlusBM->Width(), H = FPlusBM->Height();
    const int32_t X = BidiMode != bdLeftToRight ? CellRect.right - ButtonX - W : ButtonX + CellRect.left;
    const int32_t Y = ButtonY + CellRect.top;
    // The theme draws straight onto the canvas. If it has no such glyph or fails, the prepared
    // bitmaps are used.
    if (FStates.Contains(tsUseExplorerTheme) && !FVclStyleEnabled &&
        StyleServices()->DrawElement(FHandle, Canvas->Handle(), VSCLASS_TREEVIEW, Hot ? TVP_HOTGLYPH : TVP_GLYPH,
                                     Expanded ? GLPS_OPENED : GLPS_CLOSED, {X, Y, X + W, Y + H}))
        return;
    // Hot counts only while the mouse is over the button itself, not just over the node's row.
    const bool HotSelected = Hot && Node->States.Contains(vsSelected);
    TBitmap* Bitmap = Expanded ? (HotSelected ? FSelectedHotMinusBM : Hot ? FHotMinusBM : FMinusBM)
                               : (HotSelected ? FSelectedHotPlusBM : Hot ? FHotPlusBM : FPlusBM);
    DrawButtonBitmap(Canvas, X, Y, Bitmap);
}

void TBaseVirtualTree::DrawCheckBoxImage(TCanvas* Canvas, const TVTImageInfo& ImageInfo, bool Selected) {
    // System check boxes come from the theme; any other kind, or a window without themes, goes
    // through an image list.
    if (FStates.Contains(tsUseThemes) && FCheckImageKind == ckSystemDefault) {
        DrawThemedCheckBox(Canvas, ImageInfo);
        return;
    }
    TCustomImageList* List = FCheckImages ? FCheckImages : FCustomCheckImages;
    if (!List) return;
    const bool FocusedLook = Focused() || TreeOptions()->PaintOptions().Contains(toPopupMode);
    // A selected node tints its check box with the selection colour of the current focus look, a
    // ghosted image keeps the list's own.
    const TColor Blend = Selected && !ImageInfo.Ghosted
                             ? (FocusedLook ? FColors->FocusedSelectionColor() : FColors->UnfocusedSelectionColor())
                             : List->BlendColor();
    ImageList_DrawEx(List->Handle(), ImageInfo.Index, Canvas->Handle(), ImageInfo.XPos, ImageInfo.YPos, 0, 0,
                     ColorToRgbOrNone(List->BkColor()), ColorToRgbOrNone(Blend), ILD_TRANSPARENT);
}

// A check image as the system theme's button part; a push button is drawn
// larger than a check box and gets a down arrow.
void TBaseVirtualTree::DrawThemedCheckBox(TCanvas* Canvas, const TVTImageInfo& ImageInfo) {
    HDC DC = Canvas->Handle();
    const TThemedButton Element = ThemedButtonFor(ImageInfo.Index);
    const bool PushButton = IsPushButtonImage(ImageInfo.Index);
    TSize Size = StyleServices()->GetElementSize(FHandle, DC, VSCLASS_BUTTON, Element.Part, Element.State);
    TRect R{ImageInfo.XPos, ImageInfo.YPos, 0, 0};
    if (PushButton) {
        // The push button has no useful size of its own here, so it is derived from a check box:
        // one of 13 by 13 gives 15 by 14. It starts one pixel further left to make up for the
        // width.
        const TSize Box = StyleServices()->GetElementSize(FHandle, DC, VSCLASS_BUTTON, BP_CHECKBOX, CBS_CHECKEDNORMAL);
        Size = {static_cast<LONG>(std::lround(Box.cx * 1.15)), static_cast<LONG>(std::lround(Box.cy * 1.1))};
        --R.left;
    }
    R.right = R.left + Size.cx;
    R.bottom = R.top + Size.cy;
    StyleServices()->DrawElement(FHandle, DC, VSCLASS_BUTTON, Element.Part, Element.State, R);
    if (!PushButton) return;
    // The arrow is placed and sized in proportion to the button: at 15 by 14 it starts 3 pixels in
    // and 5 down, with a size of 4.
    const int32_t ArrowX = R.left + static_cast<int32_t>(std::lround(Size.cx * 0.22));
    const int32_t ArrowY = R.top + static_cast<int32_t>(std::lround(Size.cy * 0.33));
    const int32_t ArrowSize = static_cast<int32_t>(std::lround(Size.cx * 0.28));
    Canvas->Pen()->SetColor(clGray);
    // Each line is two pixels shorter than the one above. LineTo leaves out its end point, so a
    // size of 4 gives lines of 5, 3 and 1 pixels.
    for (int32_t Row = 0; Row <= ArrowSize / 2; ++Row) {
        Canvas->MoveTo(ArrowX + Row, ArrowY + Row);
        Canvas->LineTo(ArrowX + ArrowSize - Row + 1, ArrowY + Row);
    }
}

int32_t TBaseVirtualTree::CheckImageIndexFor(PVirtualNode Node, TCheckType CheckType, TCheckState CheckState,
                                             bool Enabled) {
    bool Hot = false;
    // With a node its own type, state and enabling replace the arguments; those count only when
    // Node is nil.
    if (Node) {
        CheckType = Node->CheckType;
        CheckState = GetCheckState(Node);
        Enabled = !Node->States.Contains(vsDisabled) && this->Enabled();
        Hot = Node == FCurrentHotNode;
    }
    // A disabled state is reduced to its enabled counterpart, so that the group is chosen by
    // checked or unchecked alone and the disabling picks the image within it.
    if (CheckStateIsDisabled(CheckState)) {
        CheckState = CheckStateEnabled(CheckState);
        Enabled = false;
    }
    if (CheckType == ctTriStateCheckBox) CheckType = ctCheckBox;
    // While the mouse button is held on the check box, the pressed image shows before the state
    // itself has changed.
    if (Hot && (CheckState == csUncheckedNormal || CheckState == csCheckedNormal) && GetKeyState(VK_LBUTTON) < 0 &&
        FLastHitInfo.HitPositions.Contains(hiOnItemCheckbox))
        CheckState = static_cast<TCheckState>(CheckState + 1);  // its pressed form
    if (CheckType == ctNone) return -1;

    // The first image of each group is the normal one, then hot, pressed, disabled.
    int32_t First;
    // Mixed is tested before the type, because its images stand in a group of their own.
    if (CheckState == csMixedNormal || CheckState == csMixedPressed)
        First = 17;
    else if (CheckType == ctButton)
        First = 21;
    else if (CheckType == ctRadioButton)
        First = CheckStateIsChecked(CheckState) ? 5 : 1;
    else
        First = CheckStateIsChecked(CheckState) ? 13 : 9;
    const bool Pressed = CheckState == csUncheckedPressed || CheckState == csCheckedPressed ||
                         CheckState == csMixedPressed;
    // Disabled wins over pressed and hot. A checked box that is hot gives 13 + 1 = 14, the same
    // one disabled 16.
    if (!Enabled) return First + 3;
    return First + (Pressed ? 2 : Hot ? 1 : 0);
}

void TBaseVirtualTree::FetchImageInfo(TVTPaintInfo& PaintInfo, TVTImageKind Kind, TVTImageInfoIndex ImageInfoIndex) {
    TVTImageInfo& Info = PaintInfo.ImageInfo[ImageInfoIndex];
    // Starts as -1, so that a node without an image is told by its index. Images keeps its former
    // value when no list comes back, hence the index must be tested first.
    Info.Index = -1;
    Info.Ghosted = false;
    if (TCustomImageList* List = DoGetImageIndex(PaintInfo.Node, Kind, PaintInfo.Column, Info.Ghosted, Info.Index))
        Info.Images = List;
}

void TBaseVirtualTree::DrawNodeImage(TVTPaintInfo& PaintInfo, TVTImageInfoIndex ImageInfoIndex, bool DoOverlay) {
    const PVirtualNode Node = PaintInfo.Node;
    const TVTPaintOptions& TreePaint = TreeOptions()->PaintOptions();
    // A cut node is drawn faded only as long as the cut is pending; one that was merely copied
    // looks normal.
    const bool Cut = Node->States.Contains(vsCutOrCopy) && FStates.Contains(tsCutPending);
    // Here the option toGhostedIfUnfocused stands in for the focus, not popup mode as in the
    // selection colours.
    const bool FocusedLook = Focused() || TreePaint.Contains(toGhostedIfUnfocused);
    TVTImageInfo& Overlay = PaintInfo.ImageInfo[iiOverlay];
    // The state image passes false, so the overlay appears once per cell, on the normal image.
    // Setting -1 drops what an earlier cell left in PaintInfo.
    if (DoOverlay)
        FetchImageInfo(PaintInfo, ikOverlay, iiOverlay);
    else
        Overlay.Index = -1;
    const bool NodeEnabled = !Node->States.Contains(vsDisabled) && Enabled();
    const TVTImageInfo& Image = PaintInfo.ImageInfo[ImageInfoIndex];
    const bool Selected = Node->States.Contains(vsSelected);
    Image.Images->SetBlendColor(Selected && !Image.Ghosted ? clDefault : Color());

    UINT Style = ILD_TRANSPARENT;
    // An image list can lay one of its own images over another in a single draw, but it knows at
    // most 15 overlays, counted from 1. Others, or one from a different list, are drawn as a
    // second image.
    const bool MergeOverlay = Overlay.Index >= 0 && Overlay.Index < 15 && Overlay.Images == Image.Images;
    if (MergeOverlay) Style |= INDEXTOOVERLAYMASK(Overlay.Index + 1);
    // Half blending marks ghosted, cut and selected images. With a full row or grid selection the
    // block already shows the selection, so the image stays clear.
    if (FocusedLook && TreePaint.Contains(toUseBlendedImages) &&
        (Image.Ghosted || Cut ||
         (Selected && !TreeOptions()->SelectionOptions().Contains(toFullRowSelect) &&
          !TreeOptions()->MiscOptions().Contains(toGridExtensions))))
        Style |= ILD_BLEND50;
    DrawImageListImage(Image.Images, Image.Index, PaintInfo.Canvas, Image.XPos, Image.YPos, Style, NodeEnabled);
    if (Overlay.Index >= 0 && !MergeOverlay)
        DrawImageListImage(Overlay.Images, Overlay.Index, PaintInfo.Canvas, Image.XPos, Image.YPos,
                           Style & ~static_cast<UINT>(ILD_BLEND50), NodeEnabled);
}

// ---- Button bitmaps and the line brush ------------------------------------------------------

void TBaseVirtualTree::BuildButtonBitmaps(bool NeedButtons, bool NeedLines) {
    // Nine pixels at 96 dpi, 14 at 144 dpi. A theme that names a glyph size replaces this; one
    // without leaves the classic size.
    const int32_t Classic = MulDiv(9, CurrentPPI(), USER_DEFAULT_SCREEN_DPI);
    TSize Size{Classic, Classic};
    bool Themed = false;
    if (FStates.Contains(tsUseThemes)) {
        const TSize Glyph = StyleServices()->GetElementSize(FHandle, nullptr, VSCLASS_TREEVIEW, TVP_GLYPH, GLPS_OPENED);
        Themed = Glyph.cx > 0 && Glyph.cy > 0;
        if (Themed) Size = Glyph;
    }
    if (NeedButtons) {
        // Entry 0 is the normal button, followed by the hot and the selected hot one; the loop
        // below relies on this order.
        TBitmap* const Plus[] = {FPlusBM, FHotPlusBM, FSelectedHotPlusBM};
        TBitmap* const Minus[] = {FMinusBM, FHotMinusBM, FSelectedHotMinusBM};
        for (TBitmap* Bitmap : {FPlusBM, FHotPlusBM, FSelectedHotPlusBM, FMinusBM, FHotMinusBM, FSelectedHotMinusBM})
            ClearButtonBitmap(Bitmap, Size);
        // A handler draws all six bitmaps itself, on the cleared ground and in the size passed to
        // it.
        if (FOnPrepareButtonBitmaps) {
            FOnPrepareButtonBitmaps(this, FPlusBM, FHotPlusBM, FSelectedHotPlusBM, FMinusBM, FHotMinusBM,
                                    FSelectedHotMinusBM, Size);
        } else {
            // The classic sign is drawn only if neither a themed glyph nor the explorer look is to
            // be used.
            if (!Themed && !FStates.Contains(tsUseExplorerTheme)) {
                DrawButtonSign(FMinusBM, false);
                DrawButtonSign(FPlusBM, true);
            }
            const bool HotGlyphs = Themed && FStates.Contains(tsUseExplorerTheme);
            if (Themed) {
                DrawThemedGlyph(FPlusBM, TVP_GLYPH, GLPS_CLOSED);
                DrawThemedGlyph(FMinusBM, TVP_GLYPH, GLPS_OPENED);
            }
            // Must follow the drawing of entry 0: where there are no hot glyphs, the hot bitmaps
            // are copies of the normal one. All were cleared in the same transparent colour, so a
            // copy stays transparent.
            for (int I = 1; I < 3; ++I) {
                if (HotGlyphs) {
                    DrawThemedGlyph(Plus[I], TVP_HOTGLYPH, HGLPS_CLOSED);
                    DrawThemedGlyph(Minus[I], TVP_HOTGLYPH, HGLPS_OPENED);
                } else {
                    BitBlt(Plus[I]->Canvas()->Handle(), 0, 0, Size.cx, Size.cy, FPlusBM->Canvas()->Handle(), 0, 0, SRCCOPY);
                    BitBlt(Minus[I]->Canvas()->Handle(), 0, 0, Size.cx, Size.cy, FMinusBM->Canvas()->Handle(), 0, 0,
                           SRCCOPY);
                }
            }
        }
    }
    // The old brush is handed over together with the new pattern, and the result takes its place.
    if (NeedLines) FDottedBrushTreeLines = PrepareLineBrush(FDottedBrushTreeLines, LinePattern());
}

TBrushPattern TBaseVirtualTree::LinePattern() {
    switch (FLineStyle) {
    case lsDotted:
        break;
    case lsSolid:
        return SolidLinePattern;
    case lsCustomStyle: {
        // The handler may change these bytes in place or set the pointer to a pattern of its own,
        // which is copied while still within this call. The bytes it points to must be as many as
        // the pattern holds.
        TBrushPattern Pattern = DottedLinePattern;
        void* Bits = Pattern.data();
        DoGetLineStyle(Bits);
        std::memcpy(Pattern.data(), Bits, sizeof(Pattern));
        return Pattern;
    }
    }
    return DottedLinePattern;
}

// A button bitmap of Size filled with its transparent colour.
void TBaseVirtualTree::ClearButtonBitmap(TBitmap* Bitmap, TSize Size) {
    // Red and blue are equal in this value, so it means the same in either byte order.
    TColor Clear = static_cast<TColor>(0xFF00FF);
    // Themed and styled glyphs may have soft edges, which must blend into the colour that will lie
    // behind them: that of the main column, or the tree's own if there is none.
    if ((FStates.Contains(tsUseThemes) && TreeOptions()->PaintOptions().Contains(toUseExplorerTheme)) ||
        FVclStyleEnabled) {
        TVirtualTreeColumns* Columns = Header()->Columns();
        const TColumnIndex Main = Header()->MainColumn();
        Clear = Columns->IsValidColumn(Main) ? Columns->Items(Main)->GetEffectiveColor() : FColors->BackGroundColor();
    }
    // Size and transparent colour are set before anything is drawn; what is not drawn over later
    // lets the row's background through.
    Bitmap->SetSize(Size.cx, Size.cy);
    Bitmap->SetTransparent(true);
    Bitmap->SetTransparentColor(Clear);
    FillWithColor(Bitmap->Canvas(), {0, 0, Size.cx, Size.cy}, Clear);
}

// The classic plus or minus: a triangle, or a framed square with a sign.
void TBaseVirtualTree::DrawButtonSign(TBitmap* Bitmap, bool Plus) {
    TCanvas* Canvas = Bitmap->Canvas();
    const int32_t Width = Bitmap->Width();
    // The corners are fixed numbers and do not grow with the bitmap. The collapsed triangle points
    // to the right, the expanded one downwards.
    if (FButtonStyle == bsTriangle) {
        Canvas->Brush()->SetColor(clBlack);
        Canvas->Pen()->SetColor(clBlack);
        if (Plus)
            Canvas->Polygon({{2, 0}, {6, 4}, {2, 8}});
        else
            Canvas->Polygon({{0, 2}, {8, 2}, {4, 6}});
        return;
    }
    // Any other fill mode uses the transparent colour, so the inside of the box shows the row
    // behind it.
    if (FButtonFillMode == fmTreeColor)
        Canvas->Brush()->SetColor(Color());
    else if (FButtonFillMode == fmWindowColor)
        Canvas->Brush()->SetColor(clWindow);
    else
        Canvas->Brush()->SetColor(Bitmap->TransparentColor());
    Canvas->Pen()->SetColor(FColors->TreeLineColor());
    Canvas->Rectangle({0, 0, Width, Bitmap->Height()});
    Canvas->Pen()->SetColor(FColors->NodeFontColor());
    Canvas->MoveTo(2, Width / 2);
    Canvas->LineTo(Width - 2, Width / 2);
    if (!Plus) return;
    Canvas->MoveTo(Width / 2, 2);
    Canvas->LineTo(Width / 2, Width - 2);
}

void TBaseVirtualTree::DrawThemedGlyph(TBitmap* Bitmap, int Part, int State) {
    StyleServices()->DrawElement(FHandle, Bitmap->Canvas()->Handle(), VSCLASS_TREEVIEW, Part, State,
                                 {0, 0, Bitmap->Width(), Bitmap->Height()});
}

// ---- Expand/collapse animation ---------------------------------------------------------

bool TBaseVirtualTree::AnimationStep(uint32_t Step, uint32_t StepSize, void* Data) {
    // Called by Animate for each step with the distance to move, it scrolls one or two parts of
    // the window. A step of 0 moves nothing, and every path answers true.
    if (StepSize == 0) return true;
    auto& Animation = *static_cast<TToggleAnimationData*>(Data);
    // The first step uncovers a strip that the scroll leaves as it was.
    auto Scroll = [&](const TRect& R, TToggleAnimationMode Mode, int32_t Distance) {
        const bool Up = Mode == tamScrollUp;
        // Moves the pixels on the screen itself, without asking for a repaint of what is
        // uncovered.
        ScrollDC(Animation.DC, 0, Up ? -Distance : Distance, &R, &R, nullptr, nullptr);
        if (Step != 0) return;
        const TRect Strip = Up ? TRect{R.left, R.bottom - Distance - 1, R.right, R.bottom}
                               : TRect{R.left, R.top, R.right, R.top + Distance + 1};
        FillAnimationStrip(Animation, Strip);
    };
    const int32_t Step1 = static_cast<int32_t>(StepSize);
    int32_t Step2 = Step1;
    if (Animation.Mode1 != tamNoScroll) {
        Scroll(Animation.R1, Animation.Mode1, Step1);
        if (Animation.Mode2 != tamNoScroll && Animation.ScaleFactor > 0) {
            // The second part covers a shorter way in the same number of steps, and the rounding
            // error is carried on. With a factor of 0.25 two steps of 10 give 3 and then 2, five
            // together, instead of drifting away.
            Step2 = static_cast<int32_t>(std::lround((Step1 + Animation.MissedSteps) * Animation.ScaleFactor));
            Animation.MissedSteps += Step1 * Animation.ScaleFactor - Step2;
        }
    }
    if (Animation.Mode2 != tamNoScroll) Scroll(Animation.R2, Animation.Mode2, Step2);
    return true;
}

bool TBaseVirtualTree::AnimateToggle(PVirtualNode Node, int64_t HeightDelta) {
    // Scrolls the window's pixels towards the state after expanding or collapsing by HeightDelta,
    // positive for an expansion. The answer tells whether the whole window has to be painted
    // afterwards instead of just the part from the node down.
    if (!HandleAllocated()) return false;
    if (FStates.Contains(tsHint)) CancelTreeHint();
    // Outstanding paints are done first, since the animation moves whatever pixels are on the
    // screen.
    UpdateWindow();
    const TRect R = GetDisplayRect(Node, NoColumn, false);
    const int64_t H = ClientHeight(), W = ClientWidth(), D = HeightDelta, Own = NodeHeight(Node);
    const TVTAnimationOptions Options = TreeOptions()->AnimationOptions();
    // The advanced form may also move the rows above the node; the simple one works on one side of
    // it.
    const bool Advanced = Options.Contains(toAdvancedAnimatedToggle);
    const bool ChildrenAbove = TreeOptions()->PaintOptions().Contains(toChildrenAbove);
    TToggleAnimationData Animation;
    int64_t Distance1 = 0, Distance2 = 0;
    bool FullRepaint = false;
    if (D > 0 && (R.top < 0 || R.top >= H)) return false;  // an expansion out of sight
    auto Area = [W](int64_t Top, int64_t Bottom) {
        return TRect{0, static_cast<int32_t>(Top), static_cast<int32_t>(W), static_cast<int32_t>(Bottom)};
    };
    if (D < 0 && !ChildrenAbove) {
        if (Advanced && FRangeY + FOffsetY + D < H && H < FRangeY && FOffsetY != 0) {
            // The content ends above the client bottom: the rows above come down.
            Animation.R1 = Area(0, std::min<int64_t>(H, R.bottom));
            Animation.Mode1 = tamScrollDown;
            // The way is what the content would fall short of the bottom, but no more than is
            // scrolled off at the top. With a client height of 400, a range of 1000, an offset of
            // -600 and a change of -200 it is 200.
            Distance1 = std::min<int64_t>(-FOffsetY, H - FRangeY - FOffsetY - D);
            FullRepaint = true;
        } else {
            // The rows below the node come up by the height that disappears, at most by the part
            // of the window they occupy.
            Animation.R1 = Area(R.top + Own, H);
            Animation.Mode1 = tamScrollUp;
            Distance1 = std::min(H - Animation.R1.top + 1, -D);
        }
    } else if (D < 0) {
        if (Advanced && Node->TotalHeight + FOffsetY - Own >= 1) {
            Animation.R1 = Area(std::max<int64_t>(0, R.top + D), H);
            Animation.Mode1 = tamScrollUp;
            Distance1 = FOffsetY - D;
        } else {
            Animation.R1 = Area(0, R.top);
            Animation.Mode1 = tamScrollDown;
            Distance1 = std::min<int64_t>(R.top + 1, Node->TotalHeight - Own);
        }
    } else if (!ChildrenAbove) {
        // Enough room below, or no automatic scrolling into view, means that only the rows under
        // the node have to move.
        const bool FitsAndShown = Own + D <= H && R.bottom + D <= H;
        if (FitsAndShown || !Options.Contains(toAdvancedAnimatedToggle) ||
            !TreeOptions()->AutoOptions().Contains(toAutoScrollOnExpand) || R.top < 1) {
            Animation.R1 = Area(R.top + Own, H);
            Animation.Mode1 = tamScrollDown;
            Distance1 = std::min(H - Animation.R1.top, D);
        } else {
            // The node moves up to make room for its children below it.
            const int64_t Bottom = R.top + Own + 1;
            Animation.R1 = Area(0, Bottom);
            Animation.Mode1 = tamScrollUp;
            Distance1 = std::min(D + Bottom - H, Bottom - Own);
            Animation.R2 = Area(Bottom, H);
            Animation.Mode2 = tamScrollDown;
            Distance2 = H - Bottom;
        }
    } else {
        // The children come in above the node: the node and what follows move down.
        Animation.R1 = Area(R.top, H);
        Animation.Mode1 = tamScrollDown;
        Distance1 = std::min(H - R.top, D);
    }
    // No visible part to scroll or no way to go: the animation is left out, but the answer about
    // the repaint stands.
    if (Animation.R1.top < 0 || Animation.R1.top >= H || Distance1 <= 0) return FullRepaint;
    // The longer way leads and sets the number of steps, so the factor for the other is at most 1.
    // Areas, directions and distances must be exchanged together.
    if (Distance2 > Distance1) {
        std::swap(Animation.R1, Animation.R2);
        std::swap(Animation.Mode1, Animation.Mode2);
        std::swap(Distance1, Distance2);
    }
    if (Animation.Mode2 != tamNoScroll) Animation.ScaleFactor = double(Distance2) / double(Distance1);
    // Over a background picture a plain colour would show as a bar, so the uncovered strip is left
    // unfilled by an empty brush.
    const bool ClearBrush = TreeOptions()->PaintOptions().Contains(toShowBackground) && FBackground->Graphic();
    Animation.Brush = ClearBrush ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                 : CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Colors()->BackGroundColor())));
    Animation.DC = GetDC(FHandle);
    // Only a brush created here is deleted; the empty one belongs to the system. The guard also
    // covers an exception in the animation.
    TFinally Release([&] {
        ReleaseDC(FHandle, Animation.DC);
        if (!ClearBrush) DeleteObject(Animation.Brush);
    });
    // The data stays on this stack frame, so the animation must be over when Animate returns.
    Animate(
        static_cast<uint32_t>(Distance1), FAnimationDuration,
        [this](uint32_t Step, uint32_t StepSize, void* Data) { return AnimationStep(Step, StepSize, Data); },
        &Animation);
    return FullRepaint;
}

// With columns each column's part of the strip takes the column's colour.
void TBaseVirtualTree::FillAnimationStrip(const TToggleAnimationData& Animation, const TRect& Strip) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    // Without columns one fill with the prepared brush does the whole strip.
    if (!Header()->UseColumns()) {
        FillRect(Animation.DC, &Strip, Animation.Brush);
        return;
    }
    for (TColumnIndex Column = Columns->GetFirstVisibleColumn(); Column > NoColumn;
         Column = Columns->GetNextVisibleColumn(Column)) {
        int32_t Left, Right;
        Columns->GetColumnBounds(Column, Left, Right);
        // The bounds come without the horizontal scrolling, while the strip is in client
        // coordinates.
        Left += FEffectiveOffsetX;
        Right += FEffectiveOffsetX;
        // Columns come in order from left to right, so the first one beyond the client area ends
        // the walk.
        if (Left >= ClientWidth()) break;
        const TRect Part{Left, Strip.top, Right, Strip.bottom};
        TVirtualTreeColumn* Item = Columns->Items(Column);
        if (Item->Options().Contains(coParentColor)) {
            FillRect(Animation.DC, &Part, Animation.Brush);
        } else {
            // A style overrides the columns' own colours. The brush lives for one fill only and is
            // freed each time, as a brush left over per column and step would soon add up.
            const TColor Color = FVclStyleEnabled ? Colors()->BackGroundColor() : Item->Color();
            HBRUSH Brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color)));
            FillRect(Animation.DC, &Part, Brush);
            DeleteObject(Brush);
        }
    }
}

// ---- Drop mark ------------------------------------------------------------------------------

// A bar along the row's top or bottom edge with short hooks towards the row
// at both ends; a drop onto the node itself shows no mark.
void TBaseVirtualTree::DoPaintDropMark(TCanvas* Canvas, PVirtualNode, const TRect& R) {
    if (FLastDropMode != dmAbove && FLastDropMode != dmBelow) return;
    // The polygon is filled without an outline, which would make the bar thicker. Pen style and
    // brush colour are put back because the same canvas goes on painting the row.
    TPen* Pen = Canvas->Pen();
    TBrush* Brush = Canvas->Brush();
    const TPenStyle OldPenStyle = Pen->Style();
    const TColor OldBrushColor = Brush->Color();
    Pen->SetStyle(psClear);
    Brush->SetColor(Colors()->DropMarkColor());
    const int32_t L = R.left, T = R.top, Ri = R.right, B = R.bottom;
    if (FLastDropMode == dmAbove)
        Canvas->Polygon({{L + 2, T}, {Ri - 2, T}, {Ri - 2, T + 6}, {Ri - 6, T + 2}, {L + 6, T + 2}, {L + 2, T + 6}});
    else
        Canvas->Polygon(
            {{L + 2, B - 1}, {Ri - 2, B - 1}, {Ri - 2, B - 8}, {Ri - 7, B - 3}, {L + 7, B - 3}, {L + 2, B - 8}});
    Pen->SetStyle(OldPenStyle);
    Brush->SetColor(OldBrushColor);
}

// ---- Style and font tracking ---------------------------------------------------------------

// The header measures itself again only when the style really changed.
void TBaseVirtualTree::RefreshStyleEnabled() {
    // The system style counts as no style, so the tree then keeps the system's scroll bars.
    const bool Enabled = StyleServices()->Enabled() && !StyleServices()->IsSystemStyle();
    if (Enabled == FVclStyleEnabled) return;
    FVclStyleEnabled = Enabled;
    // The hook exists exactly as long as a style is active; releasing it ends the styled scroll
    // bars.
    if (Enabled)
        FStyleScrollBars = std::make_unique<TVclStyleScrollBarsHook>(this);
    else
        FStyleScrollBars.reset();
    Header()->StyleChanged();
}

void TBaseVirtualTree::UpdateStyleElements() {
    TVTBaseAncestorVcl::UpdateStyleElements();
    Invalidate();
    if (!HandleAllocated()) return;
    UpdateHeaderRect();
    if (!Header()->Options().Contains(hoVisible)) return;
    // The header lies outside the client area, where Invalidate does not reach, so it is painted
    // straight through a window DC.
    HDC DC = GetDCEx(FHandle, nullptr, NonClientDCFlags);
    TFinally Release([this, DC] { ReleaseDC(FHandle, DC); });
    PaintHeaderTo(DC);
}

void TBaseVirtualTree::StartFontChangeTracking(TFont* AFont) {
    // One font is tracked at a time. Its former handler is saved here and put back by
    // StopFontChangeTracking, so start and stop leave the font as it was. Tracking the same font
    // again changes nothing.
    if (FTrackedFont == AFont) return;
    StopFontChangeTracking();
    FTrackedFont = AFont;
    FOldFontChange = AFont->OnChange;
    AFont->OnChange = [this](TObject* Sender) { CanvasFontChanged(Sender); };
}

void TBaseVirtualTree::StopFontChangeTracking() {
    if (!FTrackedFont) return;
    // Writes to the tracked font, which must therefore still exist; tracking has to end before the
    // font is freed.
    FTrackedFont->OnChange = FOldFontChange;
    FOldFontChange = nullptr;
    FTrackedFont = nullptr;
}

// ---- The window frame ---------------------------------------------------------------------

// Inside the system's border: the bevels, then the ring of BorderWidth in
// BorderColor around the client area and the header. The frame's controls
// are always three-dimensional, so the bevels are never flat-mono.
void TBaseVirtualTree::PaintBevelBorder(HDC DC) {
    if (BevelKind() == bkNone && BorderWidth() == 0) return;
    const TRect Border = BorderDimensions();
    TRect R{0, 0, Width(), Height()};
    InflateRect(&R, Border.left, Border.top);
    if (BevelKind() != bkNone) {
        // These tables are indexed by the enumerations' values, so their entries must keep the
        // same order as those.
        static constexpr UINT InnerEdge[] = {0, BDR_SUNKENINNER, BDR_RAISEDINNER, 0};
        static constexpr UINT OuterEdge[] = {0, BDR_SUNKENOUTER, BDR_RAISEDOUTER, 0};
        static constexpr UINT KindFlags[] = {0, 0, BF_SOFT, BF_FLAT};
        static constexpr UINT EdgeFlags[] = {BF_LEFT, BF_TOP, BF_RIGHT, BF_BOTTOM};
        UINT Flags = KindFlags[BevelKind()];
        for (TBevelEdge Edge : {beLeft, beTop, beRight, beBottom})
            if (BevelEdges().Contains(Edge)) Flags |= EdgeFlags[Edge];
        DrawEdge(DC, &R, InnerEdge[BevelInner()] | OuterEdge[BevelOuter()], Flags);
        // What DrawEdge has used is taken off, and the ring begins at the remaining rectangle.
        InsetBevels(R);
    }
    const int32_t Ring = BorderWidth();
    // The inner rectangle is cut out of the clipping, so filling all of R colours the ring alone
    // and leaves client area and header untouched. With a BorderWidth of 0 nothing remains to
    // fill. Restoring the DC lifts the clipping for the header painted next.
    const int Saved = SaveDC(DC);
    IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
    ExcludeClipRect(DC, R.left + Ring, R.top + Ring, R.right - Ring, R.bottom - Ring);
    HBRUSH Brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Colors()->BorderColor())));
    FillRect(DC, &R, Brush);
    DeleteObject(Brush);
    RestoreDC(DC, Saved);
}

// ---- Window messages -----------------------------------------------------------------------

void TBaseVirtualTree::WMPaint(TMessage& Message) {
    // The drag image lies on the screen over the window; painting beneath it would leave traces,
    // so it is hidden for the time of the paint.
    const bool HideDragImage = FStates.Contains(tsVCLDragging);
    if (HideDragImage) ImageList_DragShowNolock(FALSE);
    // Painting into a given DC (a copy of the control) paints all of it.
    if (Message.WParam)
        FUpdateRect = ClientRect();
    else
        GetUpdateRect(FHandle, &FUpdateRect, TRUE);
    TVTBaseAncestorVcl::Dispatch(Message);
    if (HideDragImage) ImageList_DragShowNolock(TRUE);
    if (!Header()->Options().Contains(hoVisible)) return;
    // The header is not part of the client area that was just painted and follows in its own
    // window DC.
    HDC DC = GetDCEx(FHandle, nullptr, NonClientDCFlags);
    TFinally Release([this, DC] { ReleaseDC(FHandle, DC); });
    PaintHeaderTo(DC);
}

void TBaseVirtualTree::WMPrint(TMessage& Message) {
    // The sender may ask that a hidden window print nothing; the header respects this here, the
    // rest is left to the inherited handler.
    const bool Skip = (Message.LParam & PRF_CHECKVISIBLE) && !Visible();
    if (!Skip && Header()->Options().Contains(hoVisible)) PaintHeaderTo(reinterpret_cast<HDC>(Message.WParam));
    TVTBaseAncestorVcl::Dispatch(Message);
}

void TBaseVirtualTree::PaintHeaderTo(HDC DC) {
    TRect R = FHeaderRect;
    // Takes a copy of the header's rectangle and the scroll position with its sign turned, so that
    // the header's columns stay above those of the rows.
    Header()->Columns()->PaintHeader(DC, R, -FEffectiveOffsetX);
}

void TBaseVirtualTree::WMNCPaint(TMessage& Message) {
    const HRGN Update = reinterpret_cast<HRGN>(Message.WParam);
    // The value 1 stands for the entire frame instead of a region handle and must not be used as
    // one.
    const bool WholeWindow = Message.WParam == 1;
    if (FStates.Contains(tsUseThemes) && (GetWindowLongPtrW(FHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
        // The frame without the client edge, which the theme draws itself.
        TRect R;
        GetWindowRect(FHandle, &R);
        // Shrunk by the width of the client edge on each side, in screen coordinates as the
        // message demands, and then limited to the region that was asked for.
        InflateRect(&R, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
        HRGN Frame = CreateRectRgnIndirect(&R);
        if (!WholeWindow) CombineRgn(Frame, Frame, Update, RGN_AND);
        // The default handler gets a region made here, which remains ours to delete.
        DefWindowProcW(FHandle, WM_NCPAINT, reinterpret_cast<WPARAM>(Frame), 0);
        DeleteObject(Frame);
    } else {
        DefaultHandler(Message);
    }
    // The DC owns the region it is given: it gets a copy of the message's.
    HRGN Clip = nullptr;
    if (!WholeWindow) {
        Clip = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(Clip, Update, nullptr, RGN_COPY);
    }
    // The flag for the region is given only along with one; for the whole frame the DC stays
    // unclipped.
    HDC DC = GetDCEx(FHandle, Clip, WholeWindow ? NonClientDCFlags : NonClientDCFlags | DCX_INTERSECTRGN);
    if (DC) {
        // Bevels and ring before the header, which lies inside them.
        PaintBevelBorder(DC);
        // The header lies in the frame: a repaint of the frame alone shows it too.
        if (Header()->Options().Contains(hoVisible)) PaintHeaderTo(DC);
        ReleaseDC(FHandle, DC);
    }
    // The style's look of the client edge.
    if (FVclStyleEnabled ? StyleElements().Contains(seBorder) : FStates.Contains(tsUseThemes))
        StyleServices()->PaintBorder(this);
    else if (FVclStyleEnabled)
        TStyleManager::SystemStyle()->PaintBorder(this);
}

void TBaseVirtualTree::WMSize(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    // Changing columns and scroll bars below can alter the client size and send this message
    // again; tsSizing stops that second round. A window still being created or without client
    // height has nothing to arrange.
    if (!HandleAllocated() || FStates.Contains(tsSizing) || FStates.Contains(tsWindowCreating) || ClientHeight() < 1)
        return;
    DoStateChange({tsSizing});
    TFinally Leave([this] { DoStateChange({}, {tsSizing}); });
    // The order matters: the header's limits come first, then the spare width goes to the columns,
    // and only then can the bars be set to the final range.
    Header()->ApplySizeConstraints();
    Header()->DistributeSpringWidth();
    UpdateScrollBars(true);
    if (FStates.Contains(tsEditing) && !Header()->UseColumns()) UpdateEditBounds();
}

void TBaseVirtualTree::WMSetFocus(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    // The selection has other colours with the focus, and images too look different unless
    // toGhostedIfUnfocused is set. With neither of these nothing has to be drawn here.
    if (FSelectionCount > 0 || !TreeOptions()->PaintOptions().Contains(toGhostedIfUnfocused)) Invalidate();
}

void TBaseVirtualTree::WMKillFocus(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    if (FStates.Contains(tsHint)) CancelTreeHint();
    StopWheelPanning();
    // Whatever was waiting for a timer is called off together with its states below; a leftover
    // timer could otherwise open an editor or scroll in a window without focus.
    for (UINT_PTR Timer : {ExpandTimer, EditTimer, HeaderTimer, ScrollTimer, SearchTimer}) KillTreeTimer(Timer);
    FSearchBuffer.clear();
    FLastSearchNode = nullptr;
    // Button and drag states go as well, since the release of a mouse button may now reach another
    // window.
    DoStateChange({}, {tsEditPending, tsNodeHeightTracking, tsNodeHeightTrackPending, tsIncrementalSearching,
                       tsLeftButtonDown, tsMiddleButtonDown, tsOLEDragPending, tsRightButtonDown, tsScrolling,
                       tsScrollPending, tsVCLDragPending});
    if (FSelectionCount > 0 || !TreeOptions()->PaintOptions().Contains(toGhostedIfUnfocused))
        Invalidate();
    else if (FFocusedNode)
        InvalidateNode(FFocusedNode);
}

// Each timer has its own number. Those meant to fire once are stopped before or along with their
// action, as a window timer repeats until it is killed.
void TBaseVirtualTree::WMTimer(TMessage& Message) {
    switch (Message.WParam) {
    case ExpandTimer:
        DoDragExpand();
        break;
    case EditTimer:
        KillTreeTimer(EditTimer);
        StartEditing();
        break;
    case ScrollTimer:
        // The first tick ends the waiting time: the timer is set again with the shorter or longer
        // scroll interval, and from then on each tick scrolls.
        if (FStates.Contains(tsScrollPending)) {
            Application->CancelHint();
            SetTreeTimer(ScrollTimer, FAutoScrollInterval);
            DoStateChange({tsScrolling}, {tsScrollPending});
        }
        DoTimerScroll();
        break;
    case ChangeTimer:
        // The change may have been reported by another path in the meantime, for instance at the
        // end of an update.
        if (FStates.Contains(tsChangePending)) DoChange(FLastChangedNode);
        break;
    case StructureChangeTimer:
        DoStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
        break;
    // When no key has followed in time, the typed text is forgotten and the next key starts a new
    // search.
    case SearchTimer:
        DoStateChange({}, {tsIncrementalSearching});
        KillTreeTimer(SearchTimer);
        FSearchBuffer.clear();
        FLastSearchNode = nullptr;
        break;
    case ThemeChangedTimer:
        // Stopped first, because recreating the window destroys the one the timer belongs to.
        KillTreeTimer(ThemeChangedTimer);
        RecreateWnd();
        break;
    }
}

void TBaseVirtualTree::WMThemeChanged(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    // The state has to follow the new theme at once, as painting chooses between themed and
    // classic parts by it.
    if (StyleServices()->Enabled() && TreeOptions()->PaintOptions().Contains(toThemeAware))
        DoStateChange({tsUseThemes});
    else
        DoStateChange({}, {tsUseThemes});
    // The flag suppresses recreating the window for a single message and is used up by it, so the
    // next theme change counts again.
    if (!FChangingTheme) SetTreeTimer(ThemeChangedTimer, ThemeChangedTimerDelay);
    FChangingTheme = false;
}

void TBaseVirtualTree::CMColorChanged(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    if (Loading()) return;
    // The button bitmaps contain the tree's colour as filling or background. The line brush is
    // only a pattern that gets its colours when used, so it can stay.
    BuildButtonBitmaps(true, false);
    if (HandleAllocated()) Invalidate();
}

void TBaseVirtualTree::CMFontChanged(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    // The window gets the font before the node height is scaled, so that measuring already uses
    // it; the header is told last and adapts to the same font.
    SendFontToWindow();
    AutoScaleNodeHeight();
    TMessage ParentFontChanged{CM_PARENTFONTCHANGED, 0, 0, 0};
    Header()->HandleMessage(ParentFontChanged);
}

// The window hears of its font as a system control does, so that what is
// measured in the font follows it.
void TBaseVirtualTree::SendFontToWindow() {
    // The final 0 asks for no redraw by this message.
    if (HandleAllocated()) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
}
