// Painting the header: the off-screen header bitmap, the cells with their
// button edges, images, captions, sort arrows and drop marks, and the layout
// of one cell.
#include "vtree/BaseTree.h"
#include "vtree/Header.h"
#include "vtree/StyleHooks.h"
#include "vtree/Utils.h"

namespace {

// DrawEdge's edge and flags of one look of a header cell.
struct TButtonEdge {
    UINT Edge;
    UINT Flags;
};

// Per header style: normal, pressed and hot-plate look.
constexpr TButtonEdge ButtonEdges[3][3] = {
    {{5, 14347}, {5, 30735}, {0, 0}},     // hsThickButtons
    {{4, 10251}, {2, 10255}, {0, 0}},     // hsFlatButtons
    {{4, 14351}, {2, 10255}, {4, 10251}}, // hsPlates
};

}  // namespace

// ---- Drop mark and sort arrow ---------------------------------------------------------------

void THeaderPaintInfo::DrawDropMark() {
    // The mark is a triangle of this width and twice this height, its tip on the side where the
    // column would land. For a size of 5 in a cell from 0 to 30 the top is at 7 and the tip at 12,
    // a little above the middle.
    const int32_t Size = Column->Owner()->TreeView()->ScaledPixels(5);
    const int32_t Y = (PaintRectangle.top + PaintRectangle.bottom - 3 * Size) / 2;
    TCanvas* Canvas = TargetCanvas;
    // The fill takes the pen's colour so that outline and inside match. The mark's colour thus
    // depends on the pen the previous drawing left behind.
    Canvas->Brush()->SetColor(Canvas->Pen()->Color());
    if (DropMark == dmmLeft) {
        const int32_t X = PaintRectangle.left;
        Canvas->Polygon({{X + Size, Y}, {X, Y + Size}, {X + Size, Y + 2 * Size}});
    } else {
        // Leaves half a size free at the right edge: with the edge at 100 and a size of 5, the
        // triangle runs from 93 to 98.
        const int32_t X = PaintRectangle.right - Size - Size / 2;
        Canvas->Polygon({{X, Y}, {X + Size, Y + Size}, {X, Y + 2 * Size}});
    }
}

// Draws a plain triangle as high as the glyph box and twice as wide, starting at the box's left
// edge. Ascending points up, descending down.
void THeaderPaintInfo::DrawSortArrow(TSortDirection Direction) {
    const int32_t Unit = SortGlyphSize.cy;
    const int32_t X = SortGlyphPos.x;
    const int32_t Y = SortGlyphPos.y;
    TCanvas* Canvas = TargetCanvas;
    const TColor OldPen = Canvas->Pen()->Color();
    Canvas->Pen()->SetColor(clGray);
    Canvas->Brush()->SetColor(clGray);
    Canvas->Brush()->SetStyle(bsSolid);
    if (Direction == sdAscending)
        Canvas->Polygon({{X, Y + Unit}, {X + Unit, Y}, {X + 2 * Unit, Y + Unit}});
    else
        Canvas->Polygon({{X, Y}, {X + Unit, Y + Unit}, {X + 2 * Unit, Y}});
    // The old pen colour has to come back, because DrawDropMark may follow on the same canvas and
    // fills with it.
    Canvas->Pen()->SetColor(OldPen);
}

// ---- Text -------------------------------------------------------------------------------------

void TVirtualTreeColumns::DrawButtonText(HDC DC, const String& Caption, TRect Bounds, bool Enabled, bool Hot,
                                         UINT DrawFormat, bool WrapCaption) {
    TBaseVirtualTree* Tree = TreeView();
    String Text = Caption;
    // A wrapped caption has already been broken to the cell's width by ComputeHeaderLayout; a
    // single line that is too wide is shortened with an ellipsis instead.
    if (!WrapCaption && !Text.empty()) {
        SIZE Extent{};
        GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Extent);
        if (Extent.cx > Bounds.right - Bounds.left) Text = EllipsizeToWidth(DC, Text, Bounds.right - Bounds.left);
    }
    SetBkMode(DC, TRANSPARENT);
    const auto Draw = [&](TColor Color, TRect R) {
        SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(Color)));
        DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DrawFormat);
    };
    if (Enabled) {
        Draw(Hot ? Tree->Colors()->HeaderHotColor() : Tree->Colors()->HeaderFontColor(), Bounds);
    } else if (Tree->FVclStyleEnabled) {
        Draw(Tree->Colors()->HeaderFontColor(), Bounds);
    } else {
        // The classic disabled look: a highlight copy one pixel down and right, then the
        // shadow-coloured text over it. The order matters, as the second copy has to end up on
        // top.
        TRect Shifted = Bounds;
        OffsetRect(&Shifted, 1, 1);
        Draw(clBtnHighlight, Shifted);
        Draw(clBtnShadow, Bounds);
    }
}

// ---- The header bitmap ----------------------------------------------------------------------

void TVirtualTreeColumns::PaintHeader(HDC DC, const TRect& R, int32_t HOffset) {
    // Paints the header off screen in two passes, the fixed columns and the scrolled ones, and
    // copies the result in a single step so that no half-painted state is seen.
    TBaseVirtualTree* Tree = TreeView();
    const TRect& HeaderRect = Tree->FHeaderRect;
    // The bitmap has to hold the full header even if a smaller rectangle is asked for, since the
    // cells are drawn at their real places in it.
    FHeaderBitmap->SetSize(std::max<int32_t>(R.right - R.left, HeaderRect.right), HeaderRect.bottom);
    TCanvas* Canvas = FHeaderBitmap->Canvas();
    const int32_t Fixed = GetVisibleFixedWidth();
    const int32_t Height = R.bottom - R.top;
    const int32_t Shift = Tree->UseRightToLeftAlignment() ? Tree->ComputeRTLOffset() : 0;
    const auto PaintFixed = [&] {
        // The fixed columns are painted without scroll or right-to-left offset. With none visible
        // the pass is skipped.
        if (Fixed >= 1)
            PaintHeader(Canvas, TRect{0, 0, std::min<int32_t>(R.right, Fixed), Height}, TPoint{R.left, R.top});
    };
    if (Shift == 0) PaintFixed();
    // HOffset is subtracted, so a scrolled header passes a negative value: with 100 pixels of
    // fixed columns and -30, the source starts at 130 and is drawn at 100, right behind the fixed
    // part.
    PaintHeader(Canvas, TRect{Fixed - HOffset, 0, R.right + Fixed - HOffset, Height},
                TPoint{R.left + Fixed, R.top}, Shift);
    // With a right-to-left shift the fixed columns come last and so stay on top of whatever the
    // scrolled pass left at the same place.
    if (Shift != 0) PaintFixed();
    BitBlt(DC, R.left, R.top, R.right - R.left, Height, Canvas->Handle(), R.left, R.top, SRCCOPY);
}

// R is the wanted part in header coordinates and Target the canvas point where its left top corner
// goes. The background is laid down first, then the cells from left to right, each clipped to its
// own rectangle. An empty R paints nothing.
void TVirtualTreeColumns::PaintHeader(TCanvas* TargetCanvas, TRect R, const TPoint& Target, int32_t RTLOffset) {
    if (R.right <= R.left || R.bottom <= R.top) return;
    TBaseVirtualTree* Tree = TreeView();
    const bool Designing = Tree->ComponentState().Contains(csDesigning);
    const bool OwnerDraw = FHeader->FOptions.Contains(hoOwnerDraw) && !Designing;
    // Advanced owner drawing needs both of its events and takes precedence; the plain event is
    // used only when the advanced pair is incomplete.
    const bool AdvancedOwnerDraw = OwnerDraw && Tree->OnAdvancedHeaderDraw && Tree->OnHeaderDrawQueryElements;
    const bool PlainOwnerDraw = OwnerDraw && Tree->OnHeaderDraw && !AdvancedOwnerDraw;

    THeaderPaintInfo PaintInfo;
    PaintInfo.TargetCanvas = TargetCanvas;
    // ComputeHeaderLayout measures the captions on this canvas, so the font has to be in place
    // before any cell is laid out.
    TargetCanvas->Font()->Assign(FHeader->FFont.get());

    // The background, also right of the last column.
    PaintInfo.PaintRectangle = TRect{Target.x, Target.y, Target.x + R.right - R.left, Target.y + FHeader->FHeight};
    THeaderPaintElements Requested;
    // This query concerns the header's background and comes before PaintInfo.Column is assigned,
    // unlike the one made for each cell.
    if (AdvancedOwnerDraw) Tree->DoHeaderDrawQueryElements(PaintInfo, Requested);
    TCustomStyleServices* Style = GetTreeStyleServices(Tree);
    if (Requested.Contains(hpeBackground))
        Tree->DoAdvancedHeaderDraw(PaintInfo, {hpeBackground});
    else if (Tree->FVclStyleEnabled && Tree->StyleElements().Contains(seClient))
        Style->DrawElement(TargetCanvas->Handle(), thHeaderItemRightNormal, PaintInfo.PaintRectangle, nullptr,
                           Tree->CurrentPPI());
    else if (!(Tree->FStates.Contains(tsUseThemes) &&
               Style->DrawElement(Tree->Handle(), TargetCanvas->Handle(), VSCLASS_HEADER, HP_HEADERITEM, HIS_NORMAL,
                                  PaintInfo.PaintRectangle))) {
        // Reached without style or theme, and also when the theme reports that it couldn't draw
        // the element.
        TargetCanvas->Brush()->SetColor(FHeader->FBackgroundColor);
        TargetCanvas->Brush()->SetStyle(bsSolid);
        TargetCanvas->FillRect(PaintInfo.PaintRectangle);
    }

    // Clamped only after the background, which must cover the space beyond the last column; the
    // cells end at the total width.
    R.left = std::max<LONG>(R.left, 0);
    R.top = std::max<LONG>(R.top, 0);
    R.right = std::min<LONG>(R.right, TotalWidth());
    R.bottom = std::min<LONG>(R.bottom, FHeader->FHeight);
    // The right end on the canvas: a target of 100 with R from 130 to 400 gives 370.
    const int32_t RightLimit = Target.x + R.right + RTLOffset - R.left;
    int32_t Ignored = 0;
    TColumnIndex Run = ColumnAndBoundsAt(RTLOffset + R.left, Ignored, Ignored, false);
    // With an auto-size header in a bevelled tree the last column's right line is left out, except
    // in the thick style. PaintCellButton evaluates this.
    PaintInfo.ShowRightBorder = !(FHeader->FStyle != hsThickButtons && FHeader->FOptions.Contains(hoAutoResize) &&
                                  Tree->BevelKind() != bkNone);
    while (Run >= 0) {
        // May lie left of the target for a column that is partly scrolled out; the cell's
        // rectangle is cut there.
        const int32_t Left = Target.x + Items(Run)->FLeft + RTLOffset - R.left;
        if (Left >= RightLimit) break;
        int32_t Span = 1;
        Tree->DoColumnHeaderSpanning(Run, Span);
        // The handler's span is forced to at least 1, because the inner loop must step over one
        // column for the outer loop to end.
        Span = std::clamp<int32_t>(Span, 1, Count());
        int32_t SpanWidth = 0;
        TColumnIndex Next = Run;
        // Adds up the visible columns covered by the cell. A span of 2 over widths 80 and 50 gives
        // 130, and painting goes on at the third column. The span ends early at the last visible
        // column.
        for (int32_t I = 0; I < Span && Next >= 0; ++I) {
            SpanWidth += Items(Next)->FWidth;
            Next = GetNextVisibleColumn(Next);
        }
        PaintInfo.Column = Items(Run);
        PaintInfo.PaintRectangle = TRect{std::max<int32_t>(Target.x, Left), Target.y + R.top,
                                         std::min(Left + SpanWidth, RightLimit), Target.y + R.bottom - R.top};
        // The clipping must not reach the next cell, so the device context is saved and restored
        // around each one. After RestoreDC the canvas's idea of the selected objects is out of
        // date, hence the Refresh.
        const int Saved = SaveDC(TargetCanvas->Handle());
        ClipCanvasToRect(TargetCanvas, PaintInfo.PaintRectangle);
        PaintHeaderCell(PaintInfo, AdvancedOwnerDraw, PlainOwnerDraw);
        RestoreDC(TargetCanvas->Handle(), Saved);
        TargetCanvas->Refresh();
        Run = Next;
    }
}

// ---- One cell ------------------------------------------------------------------------------------

void TVirtualTreeColumns::PaintCellButton(THeaderPaintInfo& PaintInfo, TColumnIndex Index) {
    TBaseVirtualTree* Tree = TreeView();
    TVirtualTreeColumn* Column = PaintInfo.Column;
    TCanvas* Canvas = PaintInfo.TargetCanvas;
    TCustomStyleServices* Style = GetTreeStyleServices(Tree);
    if (Tree->FStates.Contains(tsUseThemes) || (Tree->FVclStyleEnabled && Tree->StyleElements().Contains(seClient))) {
        // Pressed wins over hot when both apply.
        const TThemedElementDetails& Details = PaintInfo.IsDownIndex    ? thHeaderItemPressed
                                               : PaintInfo.IsHoverIndex ? thHeaderItemHot
                                                                        : thHeaderItemNormal;
        const int DPI = Tree->CurrentPPI();
        Style->DrawElement(Canvas->Handle(), Details, PaintInfo.PaintRectangle, nullptr, DPI);
        // On high-resolution screens the same element is drawn again one pixel narrower, so that
        // the last pixel column comes from the first drawing alone.
        if (DPI > 143) {
            TRect Narrower = PaintInfo.PaintRectangle;
            --Narrower.right;
            Style->DrawElement(Canvas->Handle(), Details, Narrower, nullptr, DPI);
        }
        return;
    }
    // The style value selects the table row, so the order of the rows must follow the style
    // constants.
    const TButtonEdge* Row = ButtonEdges[FHeader->FStyle];
    TButtonEdge Look = Row[0];
    const bool Clickable = Column->FOptions.Contains(coAllowClick) && Column->FOptions.Contains(coEnabled);
    if (PaintInfo.IsDownIndex)
        Look = Row[1];
    else if (FHeader->FStyle == hsPlates && PaintInfo.IsHoverIndex && Clickable)
        Look = Row[2];
    // A cell that isn't pressed gets a line on its right; only the column with the highest index
    // can go without, when ShowRightBorder is off.
    if (!PaintInfo.IsDownIndex && (PaintInfo.ShowRightBorder || Index < Count() - 1)) Look.Flags |= BF_RIGHT;
    TRect R = PaintInfo.PaintRectangle;
    DrawEdge(Canvas->Handle(), &R, Look.Edge, Look.Flags);
}

// Paints one cell in layers: background, header glyph or check box, caption, sort arrow, drop
// mark, and finally the elements an advanced handler has claimed. Each layer is skipped here if
// the handler asked for it.
void TVirtualTreeColumns::PaintHeaderCell(THeaderPaintInfo& PaintInfo, bool AdvancedOwnerDraw, bool PlainOwnerDraw) {
    TBaseVirtualTree* Tree = TreeView();
    TVirtualTreeColumn* Column = PaintInfo.Column;
    const TColumnIndex Index = Column->Index();
    const TVTColumnOptions& Options = Column->FOptions;
    TCanvas* Canvas = PaintInfo.TargetCanvas;
    PaintInfo.IsHoverIndex = Index == FHoverIndex && FHeader->FOptions.Contains(hoHotTrack) &&
                             Options.Contains(coEnabled);
    // Holding the mouse on the check box doesn't make the whole column look pressed.
    PaintInfo.IsDownIndex = Index == FDownIndex && !FCheckBoxHit;
    PaintInfo.DropMark = dmmNone;
    if (Options.Contains(coShowDropMark) && Index == FDropTarget && Index != FDragIndex) {
        PaintInfo.DropMark = FDropBefore ? dmmLeft : dmmRight;
        // No mark where the drop would leave the dragged column in place.
        const TColumnPosition Dragged = IsValidColumn(FDragIndex) ? Items(FDragIndex)->FPosition : ~0u;
        const TColumnPosition TargetPosition = Column->FPosition;
        // With the dragged column at position 2, the left side of position 3 and the right side of
        // position 1 would both leave it where it is.
        if ((PaintInfo.DropMark == dmmLeft && Dragged == (TargetPosition > 0 ? TargetPosition - 1 : 0)) ||
            (PaintInfo.DropMark == dmmRight && Dragged == TargetPosition + 1))
            PaintInfo.DropMark = dmmNone;
    }
    PaintInfo.IsEnabled = Options.Contains(coEnabled) && Tree->Enabled();
    PaintInfo.ShowHeaderGlyph = Column->ShowsHeaderGlyph();
    PaintInfo.ShowSortGlyph = Column->ShowsSortGlyph();

    // The plain event draws the complete cell, so nothing else is added; it applies only to
    // columns whose own style is vsOwnerDraw.
    if (Column->FStyle == vsOwnerDraw && PlainOwnerDraw) {
        Tree->DoHeaderDraw(Canvas, Column, PaintInfo.PaintRectangle, PaintInfo.IsHoverIndex, PaintInfo.IsDownIndex,
                           PaintInfo.DropMark);
        return;
    }
    THeaderPaintElements Requested;
    if (AdvancedOwnerDraw) Tree->DoHeaderDrawQueryElements(PaintInfo, Requested);
    if (Requested.Contains(hpeBackground))
        Tree->DoAdvancedHeaderDraw(PaintInfo, {hpeBackground});
    else
        PaintCellButton(PaintInfo, Index);

    // Keeps the contents clear of the edges. The change is made in PaintInfo itself, so the
    // layout, the drop mark and the final owner-draw call all work with the smaller rectangle.
    InflateRect(&PaintInfo.PaintRectangle, -2, -2);
    UINT DrawFormat = DT_NOPREFIX;
    const TAlignment Alignment = Column->CaptionAlignment();
    if (Alignment == taRightJustify) DrawFormat |= DT_RIGHT;
    if (Alignment == taCenter) DrawFormat |= DT_CENTER;
    if (Column->UseRightToLeftReading()) DrawFormat |= DT_RTLREADING;
    // Must run before the drawing below: it fills in the text rectangle, the glyph positions and
    // the sort glyph's size.
    Column->ComputeHeaderLayout(PaintInfo, DrawFormat);
    // A pressed cell shifts its contents by one pixel to look pushed in.
    if (PaintInfo.IsDownIndex) {
        OffsetRect(&PaintInfo.TextRectangle, 1, 1);
        PaintInfo.GlyphPos.x += 1;
        PaintInfo.GlyphPos.y += 1;
        PaintInfo.SortGlyphPos.x += 1;
        PaintInfo.SortGlyphPos.y += 1;
    }

    if (!Requested.Contains(hpeHeaderGlyph)) {
        // Reset at each painting, and set again only if the glyph is really drawn, so that the
        // mouse code never tests against an image that isn't shown.
        Column->FHasImage = false;
        const TSize Glyph = Column->HeaderGlyphSize();
        // Reading left to right, the glyph gives way if the sort arrow would overlap it: a glyph
        // at 10 with a width of 16 needs the arrow at 26 or further right.
        if (PaintInfo.ShowHeaderGlyph &&
            (!PaintInfo.ShowSortGlyph || Column->UseRightToLeftReading() ||
             PaintInfo.SortGlyphPos.x >= PaintInfo.GlyphPos.x + Glyph.cx)) {
            // The check box takes the place of the column's image. Without a check box
            // ShowsHeaderGlyph has made sure that the image list exists.
            if (Column->FCheckBox) {
                TVTImageInfo Check;
                Check.Index = Tree->CheckImageIndexFor(nullptr, Column->FCheckType, Column->FCheckState,
                                                       PaintInfo.IsEnabled);
                Check.XPos = PaintInfo.GlyphPos.x;
                Check.YPos = PaintInfo.GlyphPos.y;
                Check.Images = Tree->FCheckImages;
                Tree->DrawCheckBoxImage(Canvas, Check, false);
            } else {
                FHeader->FImages->Draw(Canvas, PaintInfo.GlyphPos.x, PaintInfo.GlyphPos.y, Column->FImageIndex,
                                       PaintInfo.IsEnabled);
            }
            Column->FHasImage = true;
            // Kept for UpdateDownIndex and ProcessHeaderClick, which compare the mouse with it in
            // window coordinates.
            Column->FImageRect = TRect{PaintInfo.GlyphPos.x, PaintInfo.GlyphPos.y, PaintInfo.GlyphPos.x + Glyph.cx,
                                       PaintInfo.GlyphPos.y + Glyph.cy};
        }
    }
    if (!Requested.Contains(hpeText) && !Column->FText.empty()) {
        // With themes on and no style, the hot caption keeps its normal colour and only the
        // background shows the hot look.
        const bool Hot = PaintInfo.IsHoverIndex &&
                         (Tree->FVclStyleEnabled ||
                          (FHeader->FOptions.Contains(hoHotTrack) && !Tree->FStates.Contains(tsUseThemes)));
        const bool Wrap = Options.Contains(coWrapCaption);
        // The wrapped text comes from the layout; the unwrapped text is passed whole, and
        // DrawButtonText shortens it when needed.
        DrawButtonText(Canvas->TextHandle(), Wrap ? Column->FCaptionText : Column->FText, PaintInfo.TextRectangle,
                       PaintInfo.IsEnabled, Hot, DrawFormat, Wrap);
    }
    if (!Requested.Contains(hpeSortGlyph) && PaintInfo.ShowSortGlyph) {
        bool Drawn = false;
        if (Tree->FStates.Contains(tsUseExplorerTheme)) {
            const TThemedElementDetails& Arrow =
                FHeader->FSortDirection == sdAscending ? thHeaderSortArrowSortedUp : thHeaderSortArrowSortedDown;
            const TRect Box{PaintInfo.SortGlyphPos.x, PaintInfo.SortGlyphPos.y,
                            PaintInfo.SortGlyphPos.x + PaintInfo.SortGlyphSize.cx,
                            PaintInfo.SortGlyphPos.y + PaintInfo.SortGlyphSize.cy};
            // If the theme can't draw the arrow, the plain triangle takes over.
            Drawn = GetTreeStyleServices(Tree)->DrawElement(Tree->Handle(), Canvas->Handle(), VSCLASS_HEADER,
                                                            Arrow.Part, Arrow.State, Box);
        }
        if (!Drawn) PaintInfo.DrawSortArrow(FHeader->FSortDirection);
    }
    if (!Requested.Contains(hpeDropMark) && PaintInfo.DropMark != dmmNone) PaintInfo.DrawDropMark();
    THeaderPaintElements Rest = Requested;
    // The background was handed to the handler before the contents; asking for it again would
    // cover them. If nothing else was requested, the call still comes, with an empty set.
    Rest.Exclude(hpeBackground);
    if (!Requested.Empty()) {
        // Protects the following cells from whatever the handler changes in the device context.
        const int Saved = SaveDC(Canvas->Handle());
        Tree->DoAdvancedHeaderDraw(PaintInfo, Rest);
        RestoreDC(Canvas->Handle(), Saved);
        Canvas->Refresh();
    }
}

// ---- Layout of a cell -----------------------------------------------------------------------

bool TVirtualTreeColumn::ShowsHeaderGlyph() const {
    TVTHeader* Header = Owner()->FHeader;
    // A check box shows without an image list or index; an image needs both.
    return Header->FOptions.Contains(hoShowImages) && ((Header->FImages && FImageIndex >= 0) || FCheckBox);
}

bool TVirtualTreeColumn::ShowsSortGlyph() const {
    TVTHeader* Header = Owner()->FHeader;
    return Header->FSortColumn == Index() && Header->FOptions.Contains(hoShowSortGlyphs);
}

TSize TVirtualTreeColumn::HeaderGlyphSize() const {
    if (!ShowsHeaderGlyph()) return {0, 0};
    TVTHeader* Header = Owner()->FHeader;
    // A check box is as large as the tree's check images, which need not match the header's
    // images. Without a list the size is zero.
    TCustomImageList* List = FCheckBox ? Header->FOwner->FCheckImages : Header->FImages;
    return List ? TSize{List->Width(), List->Height()} : TSize{0, 0};
}

TSize TVirtualTreeColumn::SortGlyphSize() const {
    TBaseVirtualTree* Tree = Owner()->FHeader->FOwner;
    // The theme can be asked only when the tree has a window. A size without width falls through
    // to the scaled default.
    if (Tree->FStates.Contains(tsUseExplorerTheme) && Tree->HandleAllocated()) {
        const TSize Size = GetTreeStyleServices(Tree)->GetElementSize(Tree->Handle(), nullptr, VSCLASS_HEADER,
                                                                       HP_HEADERSORTARROW, HSAS_SORTEDUP);
        if (Size.cx > 0) return Size;
    }
    return {Tree->ScaledPixels(16), Tree->ScaledPixels(4)};
}

// Lays out glyph, caption and sort arrow inside the cell. It measures the parts, places them
// vertically, then places glyph and text as one block with the arrow beside it, and finally pushes
// everything inside the margins. Positions count from the cell's corner until the offsets are
// added near the end.
void TVirtualTreeColumn::ComputeHeaderLayout(THeaderPaintInfo& PaintInfo, UINT DrawFormat) {
    const TRect& Cell = PaintInfo.PaintRectangle;
    const int32_t W = Cell.right - Cell.left;
    const int32_t H = Cell.bottom - Cell.top;
    const bool RightToLeft = UseRightToLeftReading();
    TAlignment Alignment = CaptionAlignment();
    // In right-to-left reading left and right change places, so the cases below deal with the side
    // on the screen.
    if (RightToLeft) Alignment = MirroredAlignment(Alignment);
    const bool HasText = !FText.empty();
    const bool Glyph = PaintInfo.ShowHeaderGlyph;
    const bool Sort = PaintInfo.ShowSortGlyph;
    PaintInfo.TextRectangle = TRect{};
    // A cell without contents ends here with an empty text rectangle.
    if (!HasText && !Glyph && !Sort) return;

    const TSize GlyphSize = Glyph ? HeaderGlyphSize() : TSize{0, 0};
    PaintInfo.SortGlyphSize = Sort ? SortGlyphSize() : TSize{0, 0};
    const TSize SortSize = PaintInfo.SortGlyphSize;
    PaintInfo.SortGlyphPos.y = (H - SortSize.cy) / 2;

    HDC DC = PaintInfo.TargetCanvas->TextHandle();
    int32_t TextWidth = 0;
    int32_t TextHeight = 0;
    if (HasText) {
        if (FOptions.Contains(coWrapCaption)) {
            // The first wrap uses the whole cell, as the room left by the glyphs isn't known yet.
            // Later paintings measure the text as it was last wrapped, until FCaptionText is
            // emptied.
            if (FCaptionText.empty()) FCaptionText = WrapTextToWidth(DC, FText, Cell, RightToLeft, DrawFormat);
            TRect Measured{};
            MeasureTextRect(DC, FCaptionText, Measured, DrawFormat);
            // Wrapped text claims the full width; the limits below cut it down to what the glyphs
            // leave.
            TextWidth = W;
            TextHeight = Measured.bottom - Measured.top;
        } else {
            FCaptionText = FText;
            SIZE Extent{};
            GetTextExtentPoint32W(DC, FText.c_str(), static_cast<int>(FText.size()), &Extent);
            TextWidth = Extent.cx + 2;
            TextHeight = Extent.cy;
        }
    }
    // Without a caption there is no gap to keep between it and the glyph.
    const int32_t TextSpacing = HasText ? FSpacing : 0;
    const bool Stacked = Glyph && (FLayout == blGlyphTop || FLayout == blGlyphBottom);

    // Vertical placement.
    int32_t GlyphY = (H - GlyphSize.cy) / 2;
    // A caption taller than the cell may start at most 5 pixels above it: with a height of 16 and
    // text of 40, -12 becomes -5.
    int32_t TextY = std::max<int32_t>(-5, (H - TextHeight) / 2);
    if (Stacked) {
        // Glyph, gap and text are centred as one column. For a height of 60, glyph 16, text 14 and
        // spacing 4, 26 pixels are free; with the glyph on top it starts at 13 and the text at 33.
        const int32_t Free = H - GlyphSize.cy - TextHeight - TextSpacing;
        if (FLayout == blGlyphTop) {
            GlyphY = Free / 2;
            TextY = GlyphY + GlyphSize.cy + TextSpacing;
        } else {
            TextY = Free / 2;
            GlyphY = TextY + TextHeight + TextSpacing;
        }
    }

    // Horizontal placement of glyph and text as one block starting at Start.
    int32_t GlyphX = 0;
    int32_t TextX = 0;
    // Start is the block's left edge. The arrangement must agree with BlockWidth below, which
    // describes the same cases.
    const auto PlaceBlock = [&](int32_t Start) {
        if (!Glyph) {
            TextX = Start;
        } else if (Stacked) {
            TextX = Start;
            // A stacked glyph is centred on the text, but one wider than the text starts at the
            // block's left edge.
            GlyphX = std::max<int32_t>(Start, Start + (TextWidth - GlyphSize.cx) / 2);
        } else if (FLayout == blGlyphRight) {
            TextX = Start;
            GlyphX = Start + TextWidth + TextSpacing;
        } else {
            GlyphX = Start;
            TextX = Start + GlyphSize.cx + FSpacing;
        }
    };
    const int32_t BlockWidth = !Glyph    ? TextWidth
                               : Stacked ? std::max<int32_t>(TextWidth, GlyphSize.cx)
                                         : GlyphSize.cx + (FLayout == blGlyphRight ? TextSpacing : FSpacing) + TextWidth;
    const int32_t SortRoom = Sort ? SortSize.cx + FSpacing : 0;
    // A sort arrow on its own goes to the middle of the cell.
    if (!HasText && !Glyph) {
        PaintInfo.SortGlyphPos.x = (W - SortSize.cx) / 2;
    } else if (Alignment == taLeftJustify) {
        // The arrow follows the block or, reading right to left, takes the left margin and pushes
        // the block over. With margin 4, spacing 3 and a block of 40 reading left to right, the
        // block starts at 4 and the arrow at 47.
        const int32_t Start = FMargin + (Sort && RightToLeft ? SortRoom : 0);
        PlaceBlock(Start);
        PaintInfo.SortGlyphPos.x = RightToLeft ? FMargin : Start + BlockWidth + FSpacing;
    } else if (Alignment == taRightJustify) {
        // Mirror case: with a width of 120, margin 4, spacing 3 and an arrow of 16, the arrow
        // stands at 100 and the block ends at 97.
        const int32_t End = W - FMargin - (Sort && !RightToLeft ? SortRoom : 0);
        PlaceBlock(End - BlockWidth);
        PaintInfo.SortGlyphPos.x = RightToLeft ? End - BlockWidth - FSpacing - SortSize.cx : W - FMargin - SortSize.cx;
    } else {
        // The block is centred without regard to the arrow, which hangs on its side. Only a
        // stacked block moves left, by half the arrow's width.
        const int32_t Start = (W - BlockWidth) / 2 - (Stacked && Sort ? SortSize.cx / 2 : 0);
        PlaceBlock(Start);
        PaintInfo.SortGlyphPos.x = RightToLeft ? Start - FSpacing - SortSize.cx : Start + BlockWidth + FSpacing;
    }

    // Everything stays inside the margins; the sort glyph first, then the glyph.
    int32_t MinLeft = FMargin;
    int32_t MaxRight = W - FMargin;
    if (Sort && (HasText || Glyph)) {
        // The minimum is taken first and the maximum last, so in a cell that is too narrow the
        // left margin is kept and the right one is overrun.
        PaintInfo.SortGlyphPos.x = std::max(MinLeft, std::min<int32_t>(PaintInfo.SortGlyphPos.x, MaxRight - SortSize.cx));
        // What the arrow occupies is taken off the room for glyph and text, on the side where the
        // arrow stands.
        if (RightToLeft)
            MinLeft = PaintInfo.SortGlyphPos.x + SortSize.cx + FSpacing;
        else
            MaxRight = PaintInfo.SortGlyphPos.x - FSpacing;
    }
    if (Glyph) {
        GlyphX = std::max(MinLeft, std::min<int32_t>(GlyphX, MaxRight - GlyphSize.cx));
        // A glyph beside the text narrows the text's room in turn; a stacked one doesn't, as it
        // shares no line with the text.
        if (!Stacked && FLayout == blGlyphRight)
            MaxRight = GlyphX - TextSpacing;
        else if (!Stacked)
            MinLeft = GlyphX + GlyphSize.cx + FSpacing;
    }
    TextX = std::max(TextX, MinLeft);
    PaintInfo.TextRectangle = TRect{TextX, TextY, std::min(TextX + TextWidth, MaxRight), TextY + TextHeight};
    // From here on the results are in canvas coordinates, as the drawing code expects.
    OffsetRect(&PaintInfo.TextRectangle, Cell.left, Cell.top);
    PaintInfo.GlyphPos = TPoint{Cell.left + GlyphX, Cell.top + GlyphY};
    if (Index() != Owner()->FHeader->MainColumn() || FCheckBox) PaintInfo.GlyphPos.x -= 2;
    PaintInfo.SortGlyphPos.x += Cell.left;
    PaintInfo.SortGlyphPos.y += Cell.top;
    // Wrapped again, now to the width that is really left; this is the text PaintHeaderCell draws.
    if (HasText && FOptions.Contains(coWrapCaption))
        FCaptionText = WrapTextToWidth(DC, FText, PaintInfo.TextRectangle, RightToLeft, DrawFormat);
}
