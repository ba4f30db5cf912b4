// Drawing of block boxes: the page breaks of printing, the background,
// the content in drawing order with overflow clipped, and the borders.
#include <windows.h>

#include "frame/Graphics.h"
#include "html/input/StyleUn.h"
#include "html/layout/BorderPainter.h"
#include "html/layout/ClipScope.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"
#include "html/pictures/ImageLoader.h"

// ---- TBlock -------------------------------------------------------------------------

int32_t TBlock::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                      int32_t YRef) {
    // The result is the y below the block, and a hidden or skipped block returns it too; no
    // display at all gives 0.
    if (InnerDisplay() == pdNone) return 0;
    const int32_t Result = SatAdd(YDraw, SectionHeight);
    if (Visibility == viHidden) return Result;
    ThtDocument& Doc = *FDocument;
    // SkipDraw works once: a block that breaks before itself sets it further down, and the next
    // visible block to come here clears it and is not drawn.
    if (Doc.SkipDraw) {
        Doc.SkipDraw = false;
        return Result;
    }
    const int32_t MT = MargArray[MarginTop];
    if (Doc.Printing && FPositioning != posAbsolute) {
        // YDraw and PageBottom are document coordinates, ARect is in page coordinates, so YOff is
        // taken off or added before the two are compared.
        const int32_t YS = YDraw - Doc.YOff;
        const int32_t MarginTopY = SatAdd(YDraw, MT);
        if (BreakBefore && !Doc.FirstPageItem) {
            // The page ends at the top margin of a block that starts below
            // the page's top.
            if (SatAdd(ARect.top, Doc.YOff) < MarginTopY) {
                // PageBottom is only ever lowered here, so the earliest break wins. With ARect.top
                // 0, YOff 1000, YDraw 1400 and a margin of 20, 1000 < 1420 holds and a page end of
                // 2000 becomes 1420.
                Doc.PageBottom = std::min(Doc.PageBottom, MarginTopY);
                Doc.SkipDraw = true;
                return Result;
            }
        } else if (KeepIntact) {
            // A block that crosses the page end but fits on a page goes on the next.
            if (ARect.top < YS && Doc.PageBottom < SatAdd(YDraw, DrawHeight) &&
                DrawHeight - MT < ARect.bottom - ARect.top) {
                // On a page 1000 high that ends at 2000, a block 300 high at 1800 would reach
                // 2100, so the page ends at its top margin instead. A block at the very top of the
                // page fails the first test and is drawn, or it would be put off for good.
                Doc.PageBottom = std::min(Doc.PageBottom, MarginTopY);
                return Result;
            }
        } else if (BreakAfter) {
            // The block itself is still drawn; the page end moves up to its bottom when that lies
            // inside the page.
            if (SatAdd(ARect.top, Doc.YOff) < Result && Result < Doc.PageBottom) Doc.PageBottom = Result;
        }
    }
    // For a relative block LeftP and TopP are offsets added to its place in the flow; for an
    // absolute or fixed one layout has stored the whole position in them, so X, YDraw and the
    // references of the caller are not used.
    switch (FPositioning) {
    case posRelative:
        DrawBlock(Canvas, ARect, IMgr, SatAdd(X, LeftP), SatAdd(YDraw, TopP), XRef, YRef);
        break;
    case posAbsolute:
    case posFixed:
        DrawBlock(Canvas, ARect, IMgr, LeftP, TopP, 0, 0);
        break;
    default:
        DrawBlock(Canvas, ARect, IMgr, X, YDraw, XRef, YRef);
    }
    return Result;
}

void TBlock::DrawBlock(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t Y, int32_t XRef,
                       int32_t YRef) {
    ThtDocument& Doc = *FDocument;
    // Without printed backgrounds the picture need not be tiled, so the request that layout left
    // is dropped.
    if (Doc.Printing && !Doc.PrintBackground) NeedDoImageStuff = false;
    const ThtMarginArray& MA = MargArray;
    const int32_t ML = MA[MarginLeft], MT = MA[MarginTop], MR = MA[MarginRight], MB = MA[MarginBottom];
    const int32_t BL = MA[BorderLeftWidth], BT = MA[BorderTopWidth], BR = MA[BorderRightWidth],
                  BB = MA[BorderBottomWidth];
    const int32_t PL = MA[PaddingLeft], PT = MA[PaddingTop], PR = MA[PaddingRight], PB = MA[PaddingBottom];
    const bool Floated = IsFloated(FFloating);

    // The border box in document coordinates.
    TRect Box;
    // X plus FIndent is the left edge of the content. For a float the border box is found by
    // stepping back from there: X 10, FIndent 25, padding 5 and border 2 put the content at 35 and
    // the box at 28.
    if (Floated) {
        X = SatAdd(X, FIndent);
        Box.left = X - PL - BL;
        Box.top = DrawTop;
    } else {
        Box.left = SatAdd(X, ML);
        X = SatAdd(X, FIndent);
        Box.top = SatAdd(SatAdd(Y, ClearAddon), MT);
    }
    Box.right = SatAdd(X, ContentWidth + PR + BR);
    Box.bottom = SatSub(ContentBot, MB);
    // Layout took TopP off the content's bottom to keep the flow unshifted; the drawn box needs it
    // back.
    if (FPositioning == posRelative) Box.bottom = SatAdd(Box.bottom, TopP);

    // A fixed block stays put while the document scrolls, so no scroll offset is taken off. MyRect
    // is in window coordinates, and DrawRect adds the offset again to get document coordinates.
    const int32_t YOff = FPositioning == posFixed ? 0 : Doc.YOff;
    MyRect = {Box.left, SatSub(Box.top, YOff), Box.right, SatSub(Box.bottom, YOff)};
    const TRect PdRect{MyRect.left + BL, MyRect.top + BT, MyRect.right - BR, MyRect.bottom - BB};
    const TRect ContentRect{PdRect.left + PL, PdRect.top + PT, PdRect.right - PR, PdRect.bottom - PB};
    DrawRect = {MyRect.left, SatAdd(MyRect.top, Doc.YOff), MyRect.right, SatAdd(MyRect.bottom, Doc.YOff)};

    HDC DC = Canvas->Handle();
    // A positioned block, or one pulled out by a negative margin, may reach
    // beyond the table cell it stands in.
    TClipScope TableClip(DC);
    const bool Outside = FPositioning != posStatic || ML < 0 || MT < 0 || MR < 0 || MB < 0;
    if (Outside && Doc.TableNestLevel >= 1) TableClip.Unclip();

    if (MyRect.top < ARect.bottom && MyRect.bottom > ARect.top) {
        if (NeedDoImageStuff) {
            const int32_t ContentHeight = (Floated ? DrawBot : ClientContentBot) - ContentTop;
            TileBackgroundImage(PL + ContentWidth + PR, ContentHeight + PT + PB);
        }
        if (Doc.NoOutput) return;
        const TColor Background = MA[BackgroundColor];
        const bool HasBg = Background != clNone;
        if (HasBg) {
            Canvas->Brush()->SetStyle(bsSolid);
            Canvas->Brush()->SetColor(Doc.ThemedColorToRGB(Background, htseClient) | PaletteRelativeBit);
        } else {
            Canvas->Brush()->SetStyle(bsClear);
        }
        // The band of the padding box the clip rectangle shows, 2 pixels above it too.
        const int32_t FT = std::max<int32_t>(PdRect.top, ARect.top - 2);
        const int32_t FB = std::min<int32_t>(PdRect.bottom, ARect.bottom);
        const int32_t FW = PdRect.right - PdRect.left, FH = FB - FT;
        // With the padding box at -100 and ARect.top at 0, the band starts at -2 and IT is 98, the
        // same point counted from the box's top. A box that starts below the clip's top gives 0.
        const int32_t IT = std::max<int32_t>(0, ARect.top - PdRect.top - 2);  // the band's top in the tiled picture
        // A box whose padding lies outside the clip rectangle gives a height of 0 or less and
        // paints nothing.
        if (FH > 0) {
            if (TiledImage && Doc.ShowImages && Doc.Printing)
                TiledImage->PrintUnstretched(Canvas, PdRect.left, FT, FW, FH, 0, IT, HasBg && Doc.PrintBackground);
            else if (TiledImage && Doc.ShowImages)
                TiledImage->DrawUnstretched(Canvas, PdRect.left, FT, FW, FH, 0, IT, HasBg);
            else if (HasBg && !(Doc.Printing && !Doc.PrintBackground))
                Canvas->FillRect({PdRect.left, FT, PdRect.right, FB});
        }
    }

    {
        // Overflow lives only within these braces, which close before the border is drawn, as the
        // border lies outside the clipped area.
        TClipScope Overflow(DC);
        if (HideOverflow) Overflow.ClipTo(Canvas, Floated ? PdRect : ContentRect, Doc.Printing);
        int32_t XRefC = XRef, YRefC = YRef;
        // The children get the corner their references are measured from: the content corner of a
        // relative block, the padding corner of an absolute or fixed one. Other blocks hand on
        // what they were given.
        switch (FPositioning) {
        case posRelative:
            XRefC = Box.left + BL + PL;
            YRefC = SatAdd(Y, MT + BT + PT);
            break;
        case posAbsolute:
            XRefC = Box.left + BL;
            YRefC = SatAdd(Y, MT + BT);
            break;
        case posFixed:
            XRefC = PdRect.left;
            YRefC = PdRect.top;
            break;
        default:
            break;
        }
        // The manager may serve the surrounding blocks as well, so its current owner is put back
        // after the children.
        TObject* const SavedID = IMgr.CurrentID;
        IMgr.CurrentID = this;
        DrawTheList(Canvas, ARect, ContentWidth, X, XRefC, YRefC);
        IMgr.CurrentID = SavedID;
    }
    DrawBlockBorder(Canvas, MyRect, PdRect);
}

// Called during layout. It finds out early whether the picture failed, and drops it then;
// otherwise it only sets NeedDoImageStuff, and the tiling waits until DrawBlock finds the box in
// view with its size known.
void TBlock::LayOutBackgroundImage(ThtMeasuringCanvas* Canvas) {
    BGImage->DrawLogicInline(Canvas, nullptr, 100, 0);
    if (BGImage->Image() == ErrorImage()) {
        BGImage.reset();
        NeedDoImageStuff = false;
        return;
    }
    BGImage->ClientSizeKnown = true;
    NeedDoImageStuff = true;
}

void TBlock::TileBackgroundImage(int32_t W, int32_t H) {
    ThtImage* Picture = BGImage ? BGImage->Image() : nullptr;
    // While the picture is still pending the flag stays set, so the next drawing tries again.
    if (Picture == PendingImage()) return;
    // Cleared before the work, so that neither a failed picture nor an exception brings a new
    // attempt at each drawing.
    NeedDoImageStuff = false;
    if (!Picture || Picture == ErrorImage()) {
        BGImage.reset();
        TiledImage.reset();
        return;
    }
    // Tiling paints over what is there, which fits only a box of the same size.
    if (TiledImage && (TiledImage->Width() != W || TiledImage->Height() != H)) TiledImage.reset();
    try {
        // The frame's bitmaps are device-independent already, as printers need.
        Picture->TileImage(PRec, W, H, TiledImage, NoMask);
    } catch (const std::exception&) {
        // A picture that cannot be tiled is given up and the block is drawn without it.
        BGImage.reset();
        TiledImage.reset();
    }
}

void TBlock::DrawTheList(TCanvas* Canvas, const TRect& ARect, int32_t ClipWidth, int32_t X, int32_t XRef,
                         int32_t YRef) {
    TIndentManager& M = *MyCell->IMgr;
    // RefIMgr was stored by DrawLogic1 for blocks with a manager of their own. That manager starts
    // again from the surrounding left edge, and CurrentID is carried over the Reset.
    if (RefIMgr && (IsFloated(FFloating) || FPositioning == posAbsolute || FPositioning == posFixed)) {
        TObject* const ID = M.CurrentID;
        M.Reset(RefIMgr->LfEdge);
        M.CurrentID = ID;
    }
    M.ClipWidth = ClipWidth;
    // DrawList was put in order by DrawSort during layout, so children with a higher z-index paint
    // over those with a lower one.
    for (int32_t I = 0; I < DrawList.Count(); ++I) DrawList[I]->Draw1(Canvas, ARect, M, X, XRef, YRef);
}

void TBlock::DrawBlockBorder(TCanvas* Canvas, const TRect& BorderRect, const TRect& PaddingRect) {
    // Equal rectangles mean that the four border widths are 0, which leaves nothing to paint.
    const bool Same = BorderRect.left == PaddingRect.left && BorderRect.top == PaddingRect.top &&
                      BorderRect.right == PaddingRect.right && BorderRect.bottom == PaddingRect.bottom;
    if (!HasBorderStyle || Same) return;
    const ThtMarginArray& MA = MargArray;
    const ThtBorderColors Colors{MA[BorderLeftColor], MA[BorderTopColor], MA[BorderRightColor], MA[BorderBottomColor]};
    const ThtBorderStyles Styles{
        static_cast<ThtBorderStyle>(MA[BorderLeftStyle]), static_cast<ThtBorderStyle>(MA[BorderTopStyle]),
        static_cast<ThtBorderStyle>(MA[BorderRightStyle]), static_cast<ThtBorderStyle>(MA[BorderBottomStyle])};
    const ThtDocument* Doc = FDocument;
    DrawCssBorder(Canvas, BorderRect, PaddingRect, Colors, Styles, MA[BackgroundColor], Doc->Printing,
                  [Doc](TColor Color, ThtStyleElement Element) { return Doc->ThemedColorToRGB(Color, Element); });
}

// ---- TBodyBlock, TPage ------------------------------------------------------------------

// The body paints no background or border: those are the document's.
int32_t TBodyBlock::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t, int32_t, int32_t) {
    const ThtMarginArray& MA = MargArray;
    const int32_t XRef0 = IMgr.LfEdge;
    const int32_t XC = XRef0 + MA[MarginLeft] + MA[BorderLeftWidth] + MA[PaddingLeft];
    TObject* const SavedID = IMgr.CurrentID;
    IMgr.CurrentID = this;
    // The vertical reference is 0, the document's top, as in the body's layout.
    DrawTheList(Canvas, ARect, ContentWidth, XC, XRef0, 0);
    IMgr.CurrentID = SavedID;
    DrawRect = {XC, YDraw, SatAdd(XC, ContentWidth), SatAdd(YDraw, DrawHeight)};
    return SatAdd(YDraw, SectionHeight);
}

int32_t TPage::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef, int32_t YRef) {
    const int32_t Result = TSectionBase::Draw1(Canvas, ARect, IMgr, X, XRef, YRef);
    ThtDocument& Doc = *FDocument;
    if (!Doc.Printing) return Result;
    // The page ends where the element stands, unless that is its very top.
    const int32_t YS = YDraw - Doc.YOff;
    // With ARect.top 0, an element at YS 3 does not end the page, as 5 < 3 fails. Without this
    // tolerance an element that starts a page would end it at once and leave it empty.
    if (ARect.top + 5 < YS && YS < ARect.bottom && YDraw < Doc.PageBottom) Doc.PageBottom = YDraw;
    return Result;
}
