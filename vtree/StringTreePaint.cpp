// The drawing side of the string tree: cell text and static text coloured,
// aligned, shortened and drawn; text measured for node widths and heights;
// text spanning following empty cells; the cached main text widths.
#include <climits>

#include "vtree/StringTree.h"
#include "vtree/Utils.h"

namespace {

constexpr UINT AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};  // by TAlignment
constexpr UINT SingleLineFormat = DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE;

// Text drawn on an opaque background only when a painter asked for one.
void SetTextBackgroundMode(TCanvas* Canvas) {
    SetBkMode(Canvas->Handle(), (Canvas->TextFlags() & ETO_OPAQUE) ? OPAQUE : TRANSPARENT);
}

}  // namespace

// ---- Painting ---------------------------------------------------------------------------

void TCustomVirtualStringTree::DoPaintNode(TVTPaintInfo& PaintInfo) {
    // Font tracking spans the whole node, and the guard ends it even if an event handler throws.
    StartFontChangeTracking(PaintInfo.Canvas->Font());
    TFinally Stop([this] { StopFontChangeTracking(); });
    uint32_t TextOutFlags = ETO_CLIPPED;
    if (PaintInfo.BidiMode != bdLeftToRight) TextOutFlags |= ETO_RTLREADING;
    TVSTGetCellTextEventArgs E(PaintInfo.Node, PaintInfo.Column);
    E.CellText = FDefaultText;
    E.StaticTextAlignment = PaintInfo.Alignment;
    QueryCellText(E);
    // The cell text goes first because PaintCellText may correct PaintInfo.NodeWidth, which
    // PaintCellStaticText then uses to find its place beside it.
    if (!E.CellText.empty()) PaintCellText(PaintInfo, TextOutFlags, E.CellText);
    // This tests the tree's own FAlignment, not PaintInfo.Alignment. MeasureStaticTextWidth
    // answers 0 for the same centred and multiline cases, so the measured width and the drawing
    // agree; change both together.
    if (FAlignment != taCenter && !PaintInfo.Node->States.Contains(vsMultiline) &&
        TreeOptions()->StringOptions().Contains(toShowStaticText) && !E.StaticText.empty())
        PaintCellStaticText(PaintInfo, E.StaticTextAlignment, E.StaticText);
}

// Starts again from the tree font, so nothing set for the previous cell survives, then lets each
// later rule overwrite the colour of an earlier one: plain or disabled, then hot, then drop target
// or selected.
void TCustomVirtualStringTree::PrepareCellFont(TVTPaintInfo& PaintInfo) {
    TFont* CellFont = PaintInfo.Canvas->Font();
    CellFont->Assign(Font());
    CellFont->SetColor(Enabled() ? Colors()->NodeFontColor() : Colors()->DisabledColor());
    const TVTPaintOptions& PaintOptions = TreeOptions()->PaintOptions();
    if (PaintOptions.Contains(toHotTrack) && PaintInfo.Node == FCurrentHotNode &&
        !FStates.Contains(tsUseExplorerTheme)) {
        CellFont->SetStyle(CellFont->Style() | fsUnderline);
        CellFont->SetColor(Colors()->HotColor());
    }
    // Without full row selection, just the focused column takes a selection colour; the node's
    // other cells keep the colour chosen so far.
    const bool SelectionShows = PaintInfo.Column == FFocusedColumn ||
                                TreeOptions()->SelectionOptions().Contains(toFullRowSelect);
    if (!PaintInfo.PaintOptions.Contains(poDrawSelection) || !SelectionShows) return;
    const bool Selected = PaintInfo.Node->States.Contains(vsSelected);
    // Being the drop target outranks being selected, and its colour ignores the focus. A target
    // that is neither dropped on directly nor selected keeps the colour it already has.
    if (PaintInfo.Node == FDropTargetNode) {
        if (FLastDropMode == dmOnNode || Selected) CellFont->SetColor(Colors()->GetSelectedNodeFontColor(true));
    } else if (Selected) {
        CellFont->SetColor(Colors()->GetSelectedNodeFontColor(Focused() || PaintOptions.Contains(toPopupMode)));
    }
}

// Draws the main text of a cell. Text comes by value because a single line that does not fit is
// replaced by its shortened form before drawing.
void TCustomVirtualStringTree::PaintCellText(TVTPaintInfo& PaintInfo, uint32_t, String Text) {
    PrepareCellFont(PaintInfo);
    TCanvas* Canvas = PaintInfo.Canvas;
    const PVirtualNode Node = PaintInfo.Node;
    TRect R = PaintInfo.ContentRect;
    Canvas->SetTextFlags(0);
    InflateRect(&R, -FTextMargin, 0);
    // Set after PrepareCellFont, so it overrides hot and selection colours, but before
    // DoPaintText, so a painter can still choose another colour for a disabled node.
    if (Node->States.Contains(vsDisabled) || !Enabled()) Canvas->Font()->SetColor(Colors()->DisabledColor());
    const UINT ReadingFlag = PaintInfo.BidiMode != bdLeftToRight ? DT_RTLREADING : 0;
    UINT Format;
    if (!Node->States.Contains(vsMultiline)) {
        // Cleared just before the painter runs, because PrepareCellFont has already altered the
        // font and those changes must not count as the painter's.
        FFontChanged = false;
        int32_t EllipsisWidth = FEllipsisWidth;
        DoPaintText(Node, Canvas, PaintInfo.Column, ttNormal);
        if (FFontChanged) {
            // The stored widths belong to the tree font: measure in the new one.
            EllipsisWidth = 0;
            const int32_t NewNodeWidth = MeasureCellText(Canvas, Node, PaintInfo.Column, Text).cx + 2 * FTextMargin;
            if (NewNodeWidth != PaintInfo.NodeWidth) {
                PaintInfo.NodeWidth = NewNodeWidth;
                // Besides asking for a repaint, InvalidateNode drops the node's cached width, so
                // that NodeContentWidth measures it again. Equal widths skip this, otherwise each
                // paint would request another one.
                InvalidateNode(Node);
            }
        }
        Format = SingleLineFormat | ReadingFlag;
        // NodeWidth includes both margins and R has already lost them, so they come off before
        // comparing. With a margin of 4 and a NodeWidth of 120, the text needs 112 pixels and is
        // shortened in an R 100 wide. Without a column the text is never shortened here.
        if (PaintInfo.Column > NoColumn && PaintInfo.NodeWidth - 2 * FTextMargin > RectWidth(R)) {
            Text = TruncateCellText(Canvas, Node, PaintInfo.Column, Text, RectWidth(R), EllipsisWidth);
            // A shortened text fills the cell from its reading start, so centring has no room to act.
            if (PaintInfo.Alignment == taRightJustify) Format |= DT_RIGHT;
        } else {
            Format |= AlignmentFlags[PaintInfo.Alignment];
        }
    } else {
        // The painter must run before the height is computed, since ComputeNodeHeight measures
        // with whatever font the canvas holds.
        DoPaintText(Node, Canvas, PaintInfo.Column, ttNormal);
        const int32_t Height = ComputeNodeHeight(Canvas, Node, PaintInfo.Column);
        Format = AlignmentFlags[PaintInfo.Alignment] | DT_NOPREFIX | DT_WORDBREAK | DT_END_ELLIPSIS | DT_EDITCONTROL |
                 ReadingFlag;
        // DT_VCENTER works for single lines only, so a wrapped block is centred by shrinking the
        // rectangle. Text 40 high in an R 60 high takes 10 off the top and 10 off the bottom. Text
        // that is too high starts at the top of R.
        if (Height < RectHeight(R)) InflateRect(&R, 0, -(RectHeight(R) - Height) / 2);
    }
    // Done after DoPaintText, because the painter may have put ETO_OPAQUE into the text flags that
    // were cleared above.
    SetTextBackgroundMode(Canvas);
    DrawCellText(PaintInfo, Text, R, Format);
}

void TCustomVirtualStringTree::PaintCellStaticText(TVTPaintInfo& PaintInfo, TAlignment TextAlignment,
                                                   const String& Text) {
    TCanvas* Canvas = PaintInfo.Canvas;
    const PVirtualNode Node = PaintInfo.Node;
    Canvas->Font()->Assign(Font());
    // Static text takes selection colours with full row selection only. The popup mode counts as
    // having the focus, as it does for the cell text.
    if (TreeOptions()->SelectionOptions().Contains(toFullRowSelect)) {
        const bool Focused = this->Focused() || TreeOptions()->PaintOptions().Contains(toPopupMode);
        const bool Selected = Node->States.Contains(vsSelected);
        if (Node == FDropTargetNode)
            Canvas->Font()->SetColor(FLastDropMode == dmOnNode || Selected ? Colors()->GetSelectedNodeFontColor(Focused)
                                                                           : Colors()->NodeFontColor());
        else if (Selected)
            Canvas->Font()->SetColor(Focused ? Colors()->GetSelectedNodeFontColor(true) : Colors()->NodeFontColor());
    }
    UINT Format = SingleLineFormat;
    Canvas->SetTextFlags(0);
    DoPaintText(Node, Canvas, PaintInfo.Column, ttStatic);
    // Here the disabled colour comes after the painter and so wins over it, the reverse of the
    // order in PaintCellText.
    if (Node->States.Contains(vsDisabled) || !Enabled()) Canvas->Font()->SetColor(Colors()->DisabledColor());

    // The static text sits beside the cell's text, on the side it is aligned to.
    TRect R = PaintInfo.ContentRect;
    // NodeWidth is skipped only when both texts are aligned to the same side; on opposite sides
    // they start from different edges. With a content left of 20, a margin of 4 and a NodeWidth of
    // 80, left-aligned static text starts at 104. Centred static text is treated as left-aligned.
    if (TextAlignment == taRightJustify) {
        Format |= DT_RIGHT;
        R.right -= FTextMargin;
        if (PaintInfo.Alignment == taRightJustify) R.right -= PaintInfo.NodeWidth;
    } else {
        R.left += FTextMargin;
        if (PaintInfo.Alignment == taLeftJustify) R.left += PaintInfo.NodeWidth;
    }
    SetTextBackgroundMode(Canvas);
    DrawTextW(Canvas->TextHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, Format);
}

void TCustomVirtualStringTree::DrawCellText(TVTPaintInfo& PaintInfo, String Text, const TRect& CellRect,
                                            UINT Format) {
    bool DefaultDraw = true;
    // The handler is called before the blank for italics is added, and clearing DefaultDraw leaves
    // the drawing entirely to it.
    if (OnDrawText) OnDrawText(this, PaintInfo.Canvas, PaintInfo.Node, PaintInfo.Column, Text, CellRect, DefaultDraw);
    // An italic glyph leans past its advance; the blank keeps its end inside the cell.
    if ((Format & DT_RIGHT) && PaintInfo.Canvas->Font()->Style().Contains(fsItalic)) Text += L' ';
    if (!DefaultDraw) return;
    TRect R = CellRect;
    DrawTextW(PaintInfo.Canvas->TextHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, Format);
}

// Width is the room in pixels, without margins. A handler's result counts only if it also sets
// Done, and is then used as it is, even when empty; otherwise EllipsizeToWidth shortens the text.
String TCustomVirtualStringTree::TruncateCellText(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                                  const String& S, int32_t Width, int32_t EllipsisWidth) {
    bool Done = false;
    String Result;
    if (OnShortenString) OnShortenString(this, Canvas, Node, Column, S, Width, Result, Done);
    return Done ? Result : EllipsizeToWidth(Canvas->TextHandle(), S, Width, EllipsisWidth);
}

// ---- Measuring -----------------------------------------------------------------------------

TSize TCustomVirtualStringTree::MeasureCellText(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                                const String& Text) {
    // Measures with the font the canvas holds at this moment, so callers run DoPaintText first to
    // include the painter's changes.
    const HDC DC = Canvas->TextHandle();
    TSize Size{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
    if (Node->States.Contains(vsMultiline)) {
        // The extent above treats the text as one run, even across line breaks. It serves as the
        // wrapping limit here, and DT_CALCRECT narrows it to the widest line. Only the width is
        // taken over: the height stays that of one line, and ComputeNodeHeight is the method for
        // wrapped heights.
        TRect R{0, 0, Size.cx, INT_MAX};
        DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R,
                  AlignmentFlags[FAlignment] | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS |
                      DT_CALCRECT);
        Size.cx = RectWidth(R);
    }
    int32_t Width = Size.cx;
    int32_t Height = Size.cy;
    // The handlers get the measured values and may replace them, so their answer is final for both
    // the painting and the cached widths.
    if (OnMeasureTextWidth) OnMeasureTextWidth(this, Canvas, Node, Column, Text, Width);
    if (OnMeasureTextHeight) OnMeasureTextHeight(this, Canvas, Node, Column, Text, Height);
    return {Width, Height};
}

int32_t TCustomVirtualStringTree::MeasureCellTextWidth(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                                       const String& Text) {
    // Empty text still takes both margins, and neither the canvas font nor the painter is touched
    // for it.
    if (Text.empty()) return 2 * FTextMargin;
    if (!Canvas) Canvas = this->Canvas();
    // Reset to the tree font before the painter runs, so a font left from another node cannot
    // distort the width.
    Canvas->Font()->Assign(Font());
    DoPaintText(Node, Canvas, Column, ttNormal);
    return MeasureCellText(Canvas, Node, Column, Text).cx + 2 * FTextMargin;
}

int32_t TCustomVirtualStringTree::MeasureStaticTextWidth(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                                         const String& Text) {
    if (Text.empty() || FAlignment == taCenter || Node->States.Contains(vsMultiline)) return 0;
    if (!Canvas) Canvas = this->Canvas();
    DoPaintText(Node, Canvas, Column, ttStatic);
    // Only one margin is added, matching the single gap that PaintCellStaticText leaves before the
    // text.
    return MeasureCellText(Canvas, Node, Column, Text).cx + FTextMargin;
}

// Answers the width from one of three sources: a multiline node fills its column, a cell outside
// the main column is measured on each call, and the main column or a tree without columns uses the
// width stored in the node.
int32_t TCustomVirtualStringTree::NodeContentWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas) {
    TVirtualTreeColumns* Columns = Header()->Columns();
    if (Node->States.Contains(vsMultiline) && Columns->IsValidColumn(Column)) return Columns->Items(Column)->Width();
    if (Column != NoColumn && Column != Header()->MainColumn())
        return MeasureCellTextWidth(Canvas, Node, Column, Text(Node, Column));
    int32_t& Cached = *CachedTextWidth(Node);
    // Zero means not measured yet. Even empty text yields two margins, so with a positive margin a
    // measured width is never zero. Auto-fitting ignores the stored value and renews it.
    if (Cached == 0 || Header()->doingAutoFitColumns())
        Cached = MeasureCellTextWidth(Canvas, Node, Column, Text(Node, Column));
    return Cached;
}

int32_t TCustomVirtualStringTree::ExtraNodeWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas) {
    if (!TreeOptions()->StringOptions().Contains(toShowStaticText)) return 0;
    return MeasureStaticTextWidth(Canvas, Node, Column, StaticText(Node, Column));
}

// Lets DrawTextW compute the height without drawing, using the canvas font as it stands. An empty
// S stands for the cell's own text, and a null canvas for the tree's.
int32_t TCustomVirtualStringTree::ComputeNodeHeight(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                                    String S) {
    if (!Canvas) Canvas = this->Canvas();
    if (S.empty()) S = Text(Node, Column);
    TVirtualTreeColumns* Columns = Header()->Columns();
    const bool HasColumn = Columns->IsValidColumn(Column);
    const TBiDiMode BidiMode = HasColumn ? Columns->Items(Column)->BiDiMode() : bdLeftToRight;
    UINT Format = Node->States.Contains(vsMultiline) ? DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL : SingleLineFormat;
    Format |= DT_CALCRECT;
    if (BidiMode != bdLeftToRight) Format |= DT_RTLREADING | DT_RIGHT;

    TVTPaintInfo PaintInfo;
    PaintInfo.Node = Node;
    PaintInfo.Column = Column;
    PaintInfo.BidiMode = BidiMode;
    PaintInfo.CellRect = {0, 0, ClientWidth(), 0};
    if (HasColumn) {
        TVTOffsets Offsets{};
        GetOffsets(Node, Offsets, ofsEndOfClientArea, Column);
        // The text wraps between the label's offset and the column's width less two margins. With
        // a width of 200, a margin of 4 and a label offset of 40, the rectangle runs from 40 to
        // 192, so lines get 152 pixels.
        PaintInfo.CellRect = {Offsets[ofsLabel], 0, Columns->Items(Column)->Width() - 2 * FTextMargin, 0};
        TColumnIndex NextNonEmpty;
        // Called for its effect on CellRect.right: text that spans empty cells wraps later and
        // needs less height. The column it finds is not used.
        NextPaintColumn(PaintInfo, NextNonEmpty);
    }
    TRect R = PaintInfo.CellRect;
    DrawTextW(Canvas->TextHandle(), S.c_str(), static_cast<int>(S.size()), &R, Format);
    return RectHeight(R);
}

// Without spanning the core answers; with it the cell grows over the
// following cells that are empty and read left to right.
void TCustomVirtualStringTree::NextPaintColumn(TVTPaintInfo& PaintInfo, TColumnIndex& NextNonEmpty) {
    if (!TreeOptions()->AutoOptions().Contains(toAutoSpanColumns) || !Header()->UseColumns() ||
        PaintInfo.BidiMode != bdLeftToRight) {
        TVTAncestorVcl::NextPaintColumn(PaintInfo, NextNonEmpty);
        return;
    }
    TVirtualTreeColumns* Columns = Header()->Columns();
    // A column with two followers, an empty one 50 wide and then a filled one, grows by 50 and
    // reports the filled one. If no follower stops the run, NextNonEmpty ends as InvalidColumn.
    NextNonEmpty = Columns->GetNextVisibleColumn(PaintInfo.Column);
    while (NextNonEmpty != InvalidColumn && DoGetCellIsEmpty(PaintInfo.Node, NextNonEmpty) &&
           Columns->Items(NextNonEmpty)->BiDiMode() == bdLeftToRight) {
        PaintInfo.CellRect.right += Columns->Items(NextNonEmpty)->Width();
        NextNonEmpty = Columns->GetNextVisibleColumn(NextNonEmpty);
    }
}

// ---- Cached text widths ------------------------------------------------------------------

int32_t* TCustomVirtualStringTree::CachedTextWidth(PVirtualNode Node) {
    // Null is the answer for a null node or while no internal area has been reserved. Callers that
    // dereference the result at once depend on neither being the case.
    if (!Node || FInternalDataOffset == 0) return nullptr;
    // An ordinary node's internal area follows its user data; the root has none.
    const size_t UserDataSize = Node == FRoot || FNodeDataSize < 0 ? 0 : static_cast<size_t>(FNodeDataSize);
    return reinterpret_cast<int32_t*>(reinterpret_cast<Byte*>(Node) + UserDataSize + FInternalDataOffset);
}

void TCustomVirtualStringTree::ResetCachedTextWidths(PVirtualNode Node, bool Recursive) {
    if (!Node) return;
    // The root is visited for its children only; its own area is left alone.
    if (Node != FRoot) *CachedTextWidth(Node) = 0;
    if (Recursive)
        for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling)
            ResetCachedTextWidths(Child, true);
}

TRect TCustomVirtualStringTree::InvalidateNode(PVirtualNode Node) {
    const TRect Result = TVTAncestorVcl::InvalidateNode(Node);
    // Whatever made the node invalid may have changed its text or font, so the next
    // NodeContentWidth call has to measure it again.
    ResetCachedTextWidths(Node, false);
    return Result;
}

void TCustomVirtualStringTree::ReinitNode(PVirtualNode Node, bool Recursive, bool ForceReinit) {
    TVTAncestorVcl::ReinitNode(Node, Recursive, ForceReinit);
    ResetCachedTextWidths(Node, false);
}

void TCustomVirtualStringTree::SetChildCount(PVirtualNode Node, uint32_t NewChildCount) {
    TVTAncestorVcl::SetChildCount(Node, NewChildCount);
    ResetCachedTextWidths(Node, false);
}

void TCustomVirtualStringTree::MainColumnChanged() {
    TVTAncestorVcl::MainColumnChanged();
    // The one stored width per node is that of the main column's text, so another main column
    // makes the whole tree's values stale.
    ResetCachedTextWidths(FRoot, true);
}

// ---- The tree font ---------------------------------------------------------------------

void TCustomVirtualStringTree::Dispatch(TMessage& Message) {
    // WMSetFont passes the message to the ancestor itself; falling through would deliver it twice.
    if (Message.Msg == WM_SETFONT) {
        WMSetFont(Message);
        return;
    }
    TVTAncestorVcl::Dispatch(Message);
}

// The text height and the width of "..." follow the font; every cached
// width belongs to the old one.
void TCustomVirtualStringTree::WMSetFont(TMessage& Message) {
    TVTAncestorVcl::Dispatch(Message);
    // A memory device context is enough to measure the new font, which arrives as a handle in
    // WParam.
    const HDC DC = CreateCompatibleDC(nullptr);
    const HGDIOBJ OldFont = SelectObject(DC, reinterpret_cast<HFONT>(Message.WParam));
    TEXTMETRICW Metrics{};
    ::GetTextMetricsW(DC, &Metrics);
    FTextHeight = Metrics.tmHeight;
    TSize Extent{};
    GetTextExtentPoint32W(DC, L"...", 3, &Extent);
    FEllipsisWidth = Extent.cx;
    // The previous font goes back first, because a font should not be selected in a device context
    // when that is deleted. The new font is not deleted here, as this method does not own it.
    SelectObject(DC, OldFont);
    DeleteDC(DC);
    for (PVirtualNode Run = GetFirstNoInit(); Run; Run = GetNextNoInit(Run)) *CachedTextWidth(Run) = 0;
}
