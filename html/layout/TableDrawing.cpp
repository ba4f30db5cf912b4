// Drawing tables: each cell's background, picture, content and borders,
// the rows with their page breaks, and printing a table whose header and
// footer rows repeat on every page.
#include <windows.h>

#include "frame/Graphics.h"
#include "html/input/StyleUn.h"
#include "html/layout/BorderPainter.h"
#include "html/layout/Lengths.h"
#include "html/layout/Tables.h"
#include "html/pictures/ImageLoader.h"

// ---- Cells ------------------------------------------------------------------------------

namespace {

// The background picture tiled to the cell once it has arrived; a broken
// or failing picture leaves the cell without one. Frame bitmaps are DIB
// sections already, so print copies need no conversion.
void PrepareBackground(TCellObj& Cell, int32_t W, int32_t H) {
    // Runs at most once, since each path breaks out or clears the flag. A picture still pending
    // leaves the flag set, so the next DrawCell tries again and draws without the picture until
    // then.
    while (Cell.NeedDoImageStuff) {
        if (!Cell.BGImage) {
            Cell.NeedDoImageStuff = false;
            break;
        }
        ThtImage* Image = Cell.BGImage->Image();
        if (Image == PendingImage()) break;
        try {
            if (Image == ErrorImage())
                Cell.BGImage.reset();
            else if (Image)
                Image->TileImage(Cell.FPRec, W, H, Cell.TiledImage, Cell.NoMask);
        } catch (...) {
            // A failure drops the picture and its tiling, and the flag is still cleared below, so
            // tiling is not tried again at each paint.
            Cell.BGImage.reset();
            Cell.TiledImage.reset();
        }
        Cell.NeedDoImageStuff = false;
    }
}

}  // namespace

// Paints from back to front: fill, picture, content, borders. Y is a document position; YO is the
// same place after taking off Doc.YOff. FWd and FHt include the spacing, so Outer begins after it
// but ends at the full size: X 10, spacing 2 and FWd 100 give 12 to 110.
void TCellObj::DrawCell(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y, int32_t CellSpacingHorz,
                        int32_t CellSpacingVert, bool Border, TColor, TColor) {
    ThtDocument& Doc = *FCell.Document();
    const int32_t YO = SatSub(Y, Doc.YOff);
    const TRect Outer{SatAdd(X, CellSpacingHorz), SatAdd(YO, CellSpacingVert), SatAdd(X, FWd), SatAdd(YO, FHt)};
    const TRect Inner{Outer.left + FBrd.left, Outer.top + FBrd.top, Outer.right - FBrd.right,
                      Outer.bottom - FBrd.bottom};
    const int32_t ClipTop = ARect.top, ClipBottom = ARect.bottom, InnerTop = Inner.top, InnerBottom = Inner.bottom;
    // Fill and picture start at most 2 pixels above the clip area, and IT is how much of the
    // picture that skips. With Inner.top at -50 and the clip at 0, FT is -2 and IT is 48, so the
    // tiles stay aligned with the cell.
    const int32_t FT = std::max(InnerTop, ClipTop - 2);
    const int32_t FH = std::min(InnerBottom - FT, ClipBottom - FT);
    const int32_t IT = std::max(0, ClipTop - InnerTop - 2);
    FCell.MyRect = Outer;
    if (Outer.top > ARect.bottom) return;

    PrepareBackground(*this, FWd - CellSpacingHorz, FHt - CellSpacingVert);
    const bool Copy = FCell.IsCopy();
    const bool ImageOK = !NeedDoImageStuff && BGImage && BGImage->Image() != PendingImage() && Doc.ShowImages;
    if (FCell.BkGnd) {
        Canvas->Brush()->SetColor(Doc.ThemedColorToRGB(FCell.BkColor, htseClient) | PaletteRelativeBit);
        Canvas->Brush()->SetStyle(bsSolid);
        // On a copy with a picture the separate fill is left out; PrintUnstretched is given BkGnd
        // along with the picture.
        if (!(Copy && ImageOK)) {
            TRect Fill{Inner.left, FT, Inner.right, FT + FH};
            // The fill reaches under the borders' first pixel so that no gap shows.
            if (!FHasBorderStyle) {
                if (MargArray[BorderLeftWidth] > 0) --Fill.left;
                if (MargArray[BorderTopWidth] > 0) --Fill.top;
                if (MargArray[BorderRightWidth] > 0) ++Fill.right;
                if (MargArray[BorderBottomWidth] > 0) ++Fill.bottom;
            } else if (Border) {
                Fill = {Fill.left - 1, Fill.top - 1, Fill.right + 1, Fill.bottom + 1};
            }
            Canvas->FillRect(Fill);
        }
    }
    if (ImageOK && TiledImage) try {
            if (Copy)
                TiledImage->PrintUnstretched(Canvas, Inner.left, FT, Inner.right - Inner.left, FH, 0, IT, FCell.BkGnd);
            else
                TiledImage->DrawUnstretched(Canvas, Inner.left, FT, Inner.right - Inner.left, FH, 0, IT, FCell.BkGnd);
        } catch (...) {
        }

    const bool Visible = YO < SatAdd(ARect.bottom, 200) && SatAdd(YO, FHt) > -200;
    if (Visible && FCell.Count() > 0) try {
            HRGN NewRgn = nullptr, OldRgn = nullptr;
            if (FHideOverflow) {
                MakeClipRegion(Canvas, Outer, Doc.Printing, NewRgn, OldRgn);
                SelectClipRgn(Canvas->Handle(), NewRgn);
            }
            // A failure in the content is swallowed here, so that the old clip region is still put
            // back. Otherwise the cells painted next would be clipped to this one.
            try {
                FCell.Draw(Canvas, ARect, FWd - FHzSpace - CellSpacingHorz,
                           SatAdd(X, FPad.left + FBrd.left + CellSpacingHorz),
                           SatAdd(Y, FPad.top + FBrd.top + FYIndent), ARect.left, 0);
            } catch (...) {
            }
            if (FHideOverflow) {
                // Windows clips by its own copy of a region, so both handles can be deleted right
                // after. A null OldRgn removes the clipping.
                SelectClipRgn(Canvas->Handle(), OldRgn);
                for (HRGN Region : {NewRgn, OldRgn})
                    if (Region) DeleteObject(Region);
            }
        } catch (...) {
        }
    // The cell's document position as last painted. THtmlTable::VisitCellsAt compares points with
    // it, so it is set even when the content was not drawn.
    FCell.DrawYY = Y;
    if (Visible && (FCell.Count() > 0 || FShowEmptyCells)) {
        const ThtMarginArray& MA = MargArray;
        const ThtBorderColors Colors{MA[BorderLeftColor], MA[BorderTopColor], MA[BorderRightColor],
                                     MA[BorderBottomColor]};
        const ThtBorderStyles Styles{
            static_cast<ThtBorderStyle>(MA[BorderLeftStyle]), static_cast<ThtBorderStyle>(MA[BorderTopStyle]),
            static_cast<ThtBorderStyle>(MA[BorderRightStyle]), static_cast<ThtBorderStyle>(MA[BorderBottomStyle])};
        const ThtDocument* D = &Doc;
        DrawCssBorder(Canvas, Outer, Inner, Colors, Styles, MA[BackgroundColor], Doc.Printing,
                      [D](TColor Color, ThtStyleElement Element) { return D->ThemedColorToRGB(Color, Element); });
    }
}

// ---- Rows -------------------------------------------------------------------------------

int32_t TCellList::Draw(TCanvas* Canvas, ThtDocument& Doc, const TRect& ARect, const std::vector<int32_t>& Widths,
                        int32_t X, int32_t Y, int32_t YOffset, int32_t CellSpacingHorz, int32_t CellSpacingVert,
                        bool Border, TColor Light, TColor Dark, int32_t) {
    // The row's end is returned whether or not the row is painted, so the rows after it keep their
    // laid-out positions.
    const int32_t Result = SatAdd(Y, RowHeight);
    const int32_t YO = SatSub(Y, YOffset), Half = CellSpacingVert / 2;
    const int32_t PageHeight = ARect.bottom - ARect.top;
    // The page ends at P and the row waits for the next one.
    const auto BreakAt = [&](int32_t P) {
        if (P < Doc.PageBottom) {
            Doc.PageShortened = true;
            Doc.PageBottom = P;
        }
        return Result;
    };
    // BreakBefore goes before KeepIntact, and that before BreakAfter, but the rule for low rows
    // below is tested after them as well. A row 80 tall at Y 950 would reach 1030; with the page
    // end at 1000, the page then ends at 950.
    if (Doc.Printing) {
        if (BreakBefore) {
            // A row already at the page top does not break again, or it would be put off on every
            // page. The break falls in the middle of the spacing: Y 1000 with spacing 4 gives
            // 1002.
            if (YO > ARect.top) return BreakAt(SatAdd(Y, Half));
        } else if (KeepIntact) {
            // The tallest cell starting in this row is tested first, then the row alone. Whatever
            // is as tall as a page fits nowhere, so it forces no break.
            if (YO > ARect.top && SatAdd(Y, RowSpanHeight) > Doc.PageBottom && RowSpanHeight < PageHeight)
                return BreakAt(Y);
            if (YO > ARect.top && Result > Doc.PageBottom && RowHeight < PageHeight) return BreakAt(SatAdd(Y, Half));
        } else if (BreakAfter) {
            // The row itself is still painted; only the page end is pulled up to just behind it.
            // Adding YOff turns the page top into a document position like Result.
            if (SatAdd(ARect.top, Doc.YOff) < Result && SatAdd(Result, Half) < Doc.PageBottom) {
                Doc.PageShortened = true;
                Doc.PageBottom = SatAdd(Result, Half);
            }
        }
        // Rows up to 100 pixels tall are never split.
        if (RowSpanHeight <= 100 && SatAdd(Y, RowSpanHeight) > Doc.PageBottom) return BreakAt(Y);
    }
    // Tests RowSpanHeight, not RowHeight, so that a cell spanning several rows is still painted
    // when its first row lies above the area. In print, rows starting at or past the page end are
    // left out.
    if (SatAdd(YO, RowSpanHeight) >= ARect.top && YO < ARect.bottom && (!Doc.Printing || Y < Doc.PageBottom))
        for (int32_t I = 0; I < Count(); ++I) {
            // An empty slot or one with a zero span paints nothing, but X still moves on by its
            // column, so the cells after it keep their place.
            if (TCellObjBase* Slot = Items(I); Slot && Slot->FColSpan > 0 && Slot->FRowSpan > 0)
                Slot->DrawCell(Canvas, ARect, X, Y, CellSpacingHorz, CellSpacingVert, Border, Light, Dark);
            if (I < static_cast<int32_t>(Widths.size())) X = SatAdd(X, Widths[static_cast<size_t>(I)]);
        }
    return Result;
}

// ---- The table ---------------------------------------------------------------------------

int32_t THtmlTable::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager&, int32_t X, int32_t, int32_t) {
    ThtDocument& Doc = *FDocument;
    const TRaisedCount Nested(Doc.TableNestLevel);
    DrawX = X;
    DrawRect = {X, YDraw, SatAdd(X, TableWidth), SatAdd(YDraw, DrawHeight)};
    const int32_t YO = SatSub(YDraw, Doc.YOff);
    if ((SatAdd(YO, DrawHeight) >= ARect.top && YO < ARect.bottom) || Doc.Printing) {
        // Only an outermost table prints in parts, and only one at a time: while PrintingTable
        // names another table, this one draws its rows plainly.
        if (Doc.Printing && Doc.TableNestLevel == 1 && HeadOrFoot && YDraw < Doc.PageBottom &&
            (!Doc.PrintingTable || Doc.PrintingTable == this))
            DrawTablePart(Canvas, ARect, X, YDraw);
        else
            DrawRows(Canvas, ARect, X, YDraw, 0, Rows.Count());
    }
    return SatAdd(YDraw, SectionHeight);
}

int32_t THtmlTable::DrawRows(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y, int32_t From, int32_t To) {
    ThtDocument& Doc = *FDocument;
    for (int32_t I = From; I < To; ++I)
        Y = Rows[I]->Draw(Canvas, Doc, ARect, Widths, X, Y, Doc.YOff, FCellSpacingHorz, FCellSpacingVert,
                          BorderWidth > 0, BorderColorLight, BorderColorDark, I);
    return Y;
}

// The owner gets a plain pointer; the record itself still belongs to the table.
void THtmlTable::PublishPartRec() {
    if (FDocument->TheOwner) FDocument->TheOwner->SetTablePartRec(TablePartRec.get());
}

// Once the body is cut at the page end, the footer follows, else the
// header again on the next page; RestoreBottom, when given, is the page
// end the header part keeps.
void THtmlTable::AfterBodyCut(int32_t Y, int32_t Top, int32_t Bottom, int32_t* RestoreBottom) {
    TTablePartRec& Rec = *TablePartRec;
    if (FootStartRow >= 0) {
        Rec.TablePart = DoFoot;
        Rec.PartStart = SatAdd(Y, FootOffset);
        Rec.PartHeight = FootHeight + std::max(2 * FCellSpacingVert, FCellSpacingVert + 1) + Bottom;
    } else if (HeaderHeight > 0) {
        if (RestoreBottom) FDocument->PageBottom = *RestoreBottom;
        Rec.TablePart = DoHead;
        Rec.PartStart = Y - Top;
        Rec.PartHeight = HeaderHeight + Top;
    }
    PublishPartRec();
}

// One call prints one part, and TablePartRec carries the progress to the next. A cut body leads to
// DoFoot, then DoHead, then DoBody1, which may be cut again; a missing footer is passed over. Body
// parts run through all rows from Y and rely on TCellList::Draw to skip those outside the page.
void THtmlTable::DrawTablePart(TCanvas* Canvas, const TRect& ARect, int32_t X, int32_t Y) {
    ThtDocument& Doc = *FDocument;
    if (!TablePartRec) {  // only print copies print in parts
        DrawRows(Canvas, ARect, X, Y, 0, Rows.Count());
        return;
    }
    TTablePartRec& Rec = *TablePartRec;
    const int32_t Top = FOwnerTableBlock ? FOwnerTableBlock->MargArray[BorderTopWidth] : 0;
    const int32_t Bottom = FOwnerTableBlock ? FOwnerTableBlock->MargArray[BorderBottomWidth] : 0;
    const int32_t Spacing = std::max(FCellSpacingVert, 1);
    const auto DrawAll = [&] { DrawRows(Canvas, ARect, X, Y, 0, Rows.Count()); };
    const auto ViewerPartNormal = [&] {
        if (TTablePartRec* Viewer = Doc.TheOwner ? Doc.TheOwner->TablePartRec() : nullptr) Viewer->TablePart = Normal;
    };
    switch (Rec.TablePart) {
    case Normal: {
        Doc.PrintingTable = this;
        // The whole table fits, lower border included, so PrintingTable is released and another
        // table may print in parts.
        if (int64_t{Doc.PageBottom} - Y >= int64_t{SectionHeight} + Bottom) {
            DrawAll();
            Doc.PrintingTable = nullptr;
            return;
        }
        // Header, footer and the first body row go to the next page together.
        const int32_t FirstBody = HeaderRowCount < Rows.Count() ? Rows[HeaderRowCount]->RowHeight : 0;
        const int32_t Need = HeaderHeight + FootHeight + FirstBody;
        // Put off only if it is not at the page top and would fit on a page at all. With Y 900, a
        // Need of 120 and the page end at 1000 it waits. The part stays Normal, so the next call
        // starts here again.
        if (Y - Doc.YOff > ARect.top && SatAdd(Y, Need) > Doc.PageBottom && Need < ARect.bottom - ARect.top) {
            if (SatAdd(Y, FCellSpacingVert / 2) < Doc.PageBottom) {
                Doc.PageShortened = true;
                Doc.PageBottom = SatAdd(Y, FCellSpacingVert / 2);
            }
            return;
        }
        // Keeps room for the footer below the body: from 1000, a footer of 30, spacing 2 and
        // border 1 leave an end of 962.
        Doc.PageBottom = Doc.PageBottom - FootHeight - FCellSpacingVert - Bottom - 5;
        DrawAll();
        // Read after the rows are drawn, because a row that must not be split may have moved the
        // page end up. The body later resumes from here.
        BodyBreak = Doc.PageBottom;
        AfterBodyCut(Y, Top, Bottom, nullptr);
        break;
    }
    case DoBody1:
        if (int64_t{Doc.PageBottom} > int64_t{Y} + SectionHeight + Bottom) {
            DrawAll();
            ViewerPartNormal();
            return;
        }
        Doc.PageBottom = Doc.PageBottom - FootHeight + Spacing - Bottom;
        DrawAll();
        BodyBreak = Doc.PageBottom;
        AfterBodyCut(Y, Top, Bottom, nullptr);
        break;
    case DoBody2: {
        if (int64_t{Y} + SectionHeight + Bottom < Doc.PageBottom) {
            DrawAll();
            ViewerPartNormal();
            Doc.PrintingTable = nullptr;
            return;
        }
        // Taken before the rows can move the page end; AfterBodyCut puts it back only when there
        // is a header but no footer.
        int32_t Saved = Doc.PageBottom;
        DrawAll();
        BodyBreak = Doc.PageBottom;
        AfterBodyCut(Y, Top, Bottom, &Saved);
        break;
    }
    case DoFoot:
        if (FootStartRow >= 0) DrawRows(Canvas, ARect, X, Rec.PartStart, FootStartRow, Rows.Count());
        // With no header to repeat, the body is next, starting one pixel above the cut.
        if (HeaderHeight <= 0) {
            Rec.TablePart = DoBody3;
            Rec.PartStart = BodyBreak - 1;
            Rec.FootHeight = Spacing + FootHeight;
        } else {
            Rec.TablePart = DoHead;
            Rec.PartStart = Y - Top;
            Rec.PartHeight = HeaderHeight + Top;
        }
        PublishPartRec();
        break;
    case DoHead:
        DrawRows(Canvas, ARect, X, Y, 0, HeaderRowCount);
        Rec.TablePart = DoBody1;
        Rec.PartStart = BodyBreak - 1;
        Rec.FootHeight = Spacing + FootHeight + Bottom;
        PublishPartRec();
        break;
    case DoBody3:
        break;
    }
}

// ---- The table's block ------------------------------------------------------------------

int32_t TTableBlock::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                           int32_t YRef) {
    // Only X moves by the indent; XRef and YRef pass through unchanged.
    return TBlock::Draw1(Canvas, ARect, IMgr, SatAdd(X, TableIndent), XRef, YRef);
}
