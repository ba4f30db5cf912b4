// Pictures and image maps on the display: fetching and sizing a picture
// element, drawing it or the box of a missing one, hover frames, late
// pictures, and the GDI regions of map areas.
#include <windows.h>

#include <algorithm>

#include "frame/Graphics.h"
#include "html/css/Fonts.h"
#include "html/layout/BorderPainter.h"
#include "html/layout/Document.h"
#include "html/pictures/ImageLoader.h"

namespace {

// ALT texts are written small, whatever the page's fonts.
void SelectAltFont(TCanvas* Canvas) {
    // The canvas font is changed in place and not put back. Only bold is taken out of the style,
    // so italic or underline set before stays.
    Canvas->Font()->SetName(L"Arial");
    Canvas->Font()->SetSize(8);
    Canvas->Font()->SetStyle(Canvas->Font()->Style() - TFontStyles{fsBold});
}

// Measures without drawing: DT_CALCRECT only grows the rectangle. With no DT_WORDBREAK the width
// is that of the longest line as the text itself breaks it. The memory DC serves only for the font
// metrics.
TSize MeasureAltText(const String& Text) {
    HDC DC = CreateCompatibleDC(nullptr);
    TSize Size{0, 0};
    {
        TCanvas Canvas;
        Canvas.SetHandle(DC);
        SelectAltFont(&Canvas);
        RECT R{0, 0, 0, 0};
        DrawTextW(Canvas.TextHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, DT_CALCRECT);
        Size = {R.right - R.left, R.bottom - R.top};
        // The canvas must let go of the DC inside this block, because the DC is deleted by hand
        // after the canvas is gone.
        Canvas.SetHandle(nullptr);
    }
    DeleteDC(DC);
    return Size;
}

bool IsPlaceholder(const ThtImage* Image) {
    return Image == ErrorImage() || Image == PendingImage();
}

}  // namespace

void DrawWordBreakText(TCanvas* Canvas, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, const String& S) {
    const HDC DC = Canvas->TextHandle();
    // DrawTextW places text by its rectangle and needs left and top alignment for that. The old
    // alignment is put back for the canvas's other text output.
    const UINT OldAlign = SetTextAlign(DC, TA_LEFT | TA_TOP);
    RECT R{Left, Top, Right, Bottom};
    DrawTextW(DC, S.c_str(), static_cast<int>(S.size()), &R, DT_WORDBREAK);
    SetTextAlign(DC, OldAlign);
}

// ---- Pictures --------------------------------------------------------------------------

TGraphic* TImageObj::Graphic() const {
    // The error picture yields null, but the pending picture still yields its graphic.
    return FImage && FImage != ErrorImage() ? FImage->Graphic() : nullptr;
}

// A cached picture may serve several elements, so an animated one is cloned to give this element
// its own running state. If cloning yields nothing, the cached picture itself is used. The result
// is a plain pointer: FOwnImage owns the clone.
ThtImage* TImageObj::TakeAnimated(ThtImage* Image, bool FromCache) {
    ThtImage* Result = Image;
    if (FromCache) {
        FOwnImage = Image->Clone();
        if (FOwnImage) Result = FOwnImage.get();
    }
    // With a hover image the frames are chosen by SetHover, so the picture must not run by itself.
    // Otherwise it joins AniList and the document's timer is started.
    if (FHoverImage) {
        Result->SetAnimate(false);
    } else {
        Result->SetAnimate(true);
        FDocument->AniList.push_back(Result);
        if (FDocument->Timer) FDocument->Timer->SetEnabled(true);
    }
    return Result;
}

void TImageObj::DrawLogicInline(ThtMeasuringCanvas*, TFontObj* FO, int32_t AvailableWidth, int32_t AvailableHeight) {
    if (Display() == pdNone) {
        ObjWidth = ObjHeight = 0;
        SetClientWidth(0);
        SetClientHeight(0);
        return;
    }
    ThtDocument* Doc = FDocument;
    const bool ShowImages = Doc && Doc->ShowImages;
    if (!ShowImages) {
        FImage = PendingImage();
    } else if (!FImage && !TrimmedView(FSource).empty()) {
        // Each outcome below sets FImage, so a later layout does not expand the name or fetch
        // again.
        TObject* Sender = dynamic_cast<TObject*>(Doc->TheOwner);
        if (Doc->GetBitmap || Doc->GetImage) {
            if (Doc->OnExpandName) {
                String Expanded;
                Doc->OnExpandName(Sender, FSource, Expanded);
                FSource = Trim(Expanded);
            }
        } else if (Doc->TheOwner) {
            FSource = Trim(Doc->TheOwner->HtmlExpandFilename(FSource, String()));
        }
        ThtImage* Image = nullptr;
        bool FromCache = false;
        // A name already known to be missing is not requested a second time; the element goes
        // straight to waiting.
        if (Doc->MissingImages.IndexOf(FSource) >= 0)
            Missing = true;
        else
            Image = Doc->GetTheImage(FSource, Transparent, FromCache, Missing);
        if (Image)
            FImage = Image->IsAnimated() ? TakeAnimated(Image, FromCache) : Image;
        else if (Missing) {
            // PendingImage is the mark InsertImage looks for when the picture arrives, and the
            // list entry ties the name to this element.
            FImage = PendingImage();
            Doc->MissingImages.AddObject(FSource, this);
        } else
            FImage = ErrorImage();
        // Keeps what the document handed out, which differs from FImage when an animated picture
        // was cloned, and is null when there was none.
        OrigImage = Image;
    }
    const bool Placeholder = IsPlaceholder(FImage);
    // A linked picture gets a border of at least 1 unless NoBorder forbids it; a wider border
    // stands.
    if (!NoBorder && FO && !FO->URL().empty()) BorderWidth = std::max(BorderWidth, 1);
    // Percentages depend on the available space, so they are worked out anew at each layout even
    // when the size is known.
    if (!ClientSizeKnown || PercentWidth || PercentHeight) {
        // A picture's pixels are CSS pixels, as a browser sizes them.
        const int32_t PixelsPerInch = PixelsPerInchOf(Doc);
        CalcSize(AvailableWidth, AvailableHeight, FImage ? CssPixelsToDevice(FImage->Width(), PixelsPerInch) : 0,
                 FImage ? CssPixelsToDevice(FImage->Height(), PixelsPerInch) : 0, !Placeholder);
        ObjWidth = ClientWidth();
        ObjHeight = ClientHeight();
    }
    if (!ShowImages || Placeholder) {
        if (!ClientSizeKnown && (Placeholder || (SpecWidth < 0 && SpecHeight < 0))) {
            if (!FAlt.empty()) {
                const TSize Text = MeasureAltText(FAlt + L"\r\n");
                // The extra 26 matches DrawInline, which starts the text 24 from the left and ends
                // it 2 before the right. A text 50 wide gives a box of 76, with the text between
                // 24 and 74.
                AltWidth = Text.cx + 26;
                AltHeight = std::max<int32_t>(Text.cy, 24);
            } else {
                AltWidth = std::max(ObjWidth, 24);
                AltHeight = std::max(ObjHeight, 24);
            }
            SetClientHeight(AltHeight);
            SetClientWidth(AltWidth);
        } else {
            AltWidth = ObjWidth;
            AltHeight = ObjHeight;
        }
    }
    DrawRect = {DrawXX, DrawYY, DrawXX + ClientWidth(), DrawYY + ClientHeight()};
}

void TImageObj::DrawImageAt(TCanvas* Canvas, int32_t X, int32_t Y, ThtImage* Image) {
    if (!Image) return;
    const bool Placeholder = IsPlaceholder(Image);
    const int32_t W = Placeholder ? Image->Width() : ObjWidth, H = Placeholder ? Image->Height() : ObjHeight;
    if (W <= 0 || H <= 0) return;
    try {
        if (IsPrintCopy())
            Image->Print(Canvas, X, Y, W, H, clWhite);
        else
            Image->Draw(Canvas, X, Y, W, H);
    } catch (const std::exception&) {
        // A picture that cannot be drawn leaves its place empty.
    }
}

void TImageObj::DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) {
    ThtDocument& Doc = *FDocument;
    ThtImage* Picture = Doc.ShowImages ? FImage : PendingImage();
    const bool MissingPicture = !Doc.ShowImages || IsPlaceholder(Picture);
    const int32_t Ofst = MissingPicture ? 4 : 0;
    Canvas->Brush()->SetStyle(bsClear);
    SelectAltFont(Canvas);
    // From here Y and the baseline are window coordinates, with the scroll offset taken off.
    // DrawYY goes back to document coordinates further down.
    YBaseline -= Doc.YOff;
    Y -= Doc.YOff;
    // Centres the box on the middle of the text line. With the baseline at 100, Descent 4 and
    // tmHeight 20 the middle is 94, so a box 40 high without spacing starts at 74.
    const int32_t MiddleTop = YBaseline + (FO ? FO->Descent - FO->tmHeight / 2 : 0) -
                              (ClientHeight() - VSpaceT + VSpaceB) / 2;
    DrawXX = X;
    DrawYY = Y;
    // A floating picture stays at the X and Y it was given.
    if (FFloating == aNone) {
        if (FPositioning == posAbsolute || FPositioning == posFixed) {
            const TRect R = FPositioning == posAbsolute ? ContainingRect() : Doc.ViewPort();
            // A side left at AutoSentinel keeps the position from the flow.
            if (FPositions[reLeft] != AutoSentinel) DrawXX = FPositions[reLeft] + R.left;
            if (FPositions[reTop] != AutoSentinel) DrawYY = FPositions[reTop] + R.top;
        } else {
            switch (VertAlign) {
            case aNone:
            case aTop:
                DrawYY = Y + VSpaceT;
                break;
            case aMiddle:
                DrawYY = MiddleTop;
                break;
            case aBaseline:
            case aBottom:
                // The lower spacing lies between picture and baseline: baseline 100, height 30 and
                // spacing 5 give a top of 65.
                DrawYY = YBaseline - ClientHeight() - VSpaceB;
                break;
            default:
                break;
            }
            if (FPositioning == posRelative) {
                if (FPositions[reLeft] != AutoSentinel) DrawXX += FPositions[reLeft];
                if (FPositions[reTop] != AutoSentinel) DrawYY += FPositions[reTop];
            }
        }
    }
    if (!(MissingPicture && (AltWidth <= 23 || AltHeight <= 23)))
        DrawImageAt(Canvas, DrawXX + Ofst, DrawYY + Ofst, Picture);
    // DrawRect is kept in document coordinates, so it does not depend on the scroll position of
    // this paint.
    DrawYY += Doc.YOff;
    DrawRect = {DrawXX, DrawYY, DrawXX + ClientWidth(), DrawYY + ClientHeight()};
    const auto UseTextColour = [&] {
        if (FO) Canvas->Font()->SetColor(Doc.ThemedColorToRGB(FO->TheFont.Color(), htseFont));
    };
    if (MissingPicture && BorderWidth == 0) {
        UseTextColour();
        int32_t Top = 0;
        bool Known = true;
        switch (VertAlign) {
        case aNone:
        case aTop:
            Top = Y;
            break;
        case aMiddle:
            Top = MiddleTop;
            break;
        case aBaseline:
        case aBottom:
            Top = YBaseline - AltHeight - VSpaceB;
            break;
        default:
            Known = false;
            break;
        }
        if (Known) {
            if (!FAlt.empty()) DrawWordBreakText(Canvas, X + 24, Top + Ofst, X + AltWidth - 2, Top + AltHeight - 1, FAlt);
            TColor Light, Dark;
            Doc.GetBorder3DColors(Canvas, Light, Dark);
            const TRect Outer{X, Top, X + AltWidth, Top + AltHeight};
            // One less on each side makes the frame one pixel wide.
            const TRect Inner{Outer.left + 1, Outer.top + 1, Outer.right - 1, Outer.bottom - 1};
            DrawCssBorder(Canvas, Outer, Inner, {Dark, Dark, Light, Light}, {bssSolid, bssSolid, bssSolid, bssSolid},
                          clNone, false, [](TColor C, ThtStyleElement) { return C; });
        }
    }
    const bool CssBorder = MargArray[BorderTopWidth] > 0 || MargArray[BorderRightWidth] > 0 ||
                           MargArray[BorderBottomWidth] > 0 || MargArray[BorderLeftWidth] > 0;
    if (CssBorder) {
        UseTextColour();
        // DrawYY is in document coordinates by now, so the scroll offset comes off again. The
        // range test relies on the order of the alignment values.
        if (MissingPicture && !FAlt.empty() && VertAlign >= aNone && VertAlign <= aBottom)
            DrawWordBreakText(Canvas, DrawXX + 24, DrawYY - Doc.YOff + Ofst, DrawXX + AltWidth - 2,
                              DrawYY - Doc.YOff + AltHeight - 1, FAlt);
    }
    // On a printed copy with a handler set, the link's rectangle is reported to the handler
    // instead of getting a focus rectangle.
    const bool LinkPrinted = IsPrintCopy() && Doc.LinkDrawnEvent && FO && !FO->URL().empty();
    if (FO && (FO->Active || LinkPrinted)) {
        const TColor OldColour = Canvas->Font()->Color();
        Canvas->Font()->SetColor(clBlack);
        Canvas->Brush()->SetColor(clWhite);
        TRect R{0, 0, 0, 0};
        switch (VertAlign) {
        case aNone:
        case aTop:
            R = {X, Y + VSpaceT, X + ClientWidth(), Y + VSpaceT + ClientHeight()};
            break;
        case aMiddle:
            R = {X, MiddleTop, X + ClientWidth(), MiddleTop + ClientHeight()};
            break;
        default:
            R = {X, YBaseline - ClientHeight() - VSpaceB, X + ClientWidth(), YBaseline - VSpaceB};
            break;
        }
        if (LinkPrinted)
            Doc.LinkDrawnEvent(dynamic_cast<TObject*>(Doc.TheOwner), Doc.LinkPage, FO->URL(), FO->UrlTarget().Target, R);
        else if (Doc.TheOwner && Doc.TheOwner->ShowFocusRect())
            Canvas->DrawFocusRect(R);
        Canvas->Font()->SetColor(OldColour);
    }
}

// Two frames mean normal and hovered, three add a pressed one, and other counts run as an
// animation while hovered. Without a hover image or a GIF nothing changes, not even FHover.
void TImageObj::SetHover(ThtHover Value) {
    auto* Picture = dynamic_cast<ThtGifImage*>(FImage);
    if (Value == FHover || !FHoverImage || !Picture) return;
    TGIFImage* Gif = Picture->Gif();
    std::vector<ThtImage*>& AniList = FDocument->AniList;
    if (Value == hvOff) {
        Gif->SetAnimate(false);
        // Short pictures return to their first frame; longer ones stop where they are.
        if (Gif->NumFrames() <= 3) Gif->SetCurrentFrame(1);
        std::erase(AniList, FImage);
    } else if (Gif->NumFrames() == 2) {
        Gif->SetCurrentFrame(2);
    } else if (Gif->NumFrames() == 3) {
        Gif->SetCurrentFrame(Value == hvOverDown ? 3 : 2);
    } else {
        Gif->SetAnimate(true);
        // Moving between hovered and pressed comes through here again, so the search keeps the
        // picture from being listed twice.
        if (std::find(AniList.begin(), AniList.end(), FImage) == AniList.end()) AniList.push_back(FImage);
    }
    FHover = Value;
    if (FDocument->TheOwner) FDocument->TheOwner->InvalidatePaintPanel();
}

// Returns false if this element is not waiting for a picture. Reformat is set only when the size
// was not known beforehand, since a fixed size leaves the layout as it is.
bool TImageObj::InsertImage(const String& UName, bool Error, bool& Reformat) {
    Reformat = false;
    if (FImage != PendingImage()) return false;
    if (Error) {
        FImage = ErrorImage();
    } else {
        bool FromCache, Delay;
        ThtImage* Image = FDocument->GetTheImage(UName, Transparent, FromCache, Delay);
        // Still nothing to show: the element stays pending and can be called again.
        if (!Image) return true;
        FImage = Image->IsAnimated() ? TakeAnimated(Image, FromCache) : Image;
        OrigImage = Image;
    }
    Missing = false;
    if (!ClientSizeKnown) Reformat = true;
    return true;
}

// ---- Image maps ------------------------------------------------------------------------

void* CreateAreaRegion(TAreaShape Shape, const TRect& Bounds, const std::vector<int32_t>& Coords) {
    switch (Shape) {
    case asRect:
        return CreateRectRgnIndirect(&Bounds);
    case asCircle:
        return CreateEllipticRgnIndirect(&Bounds);
    case asPoly: {
        // Coordinates are taken in pairs, so five numbers give two points and the last is ignored.
        std::vector<POINT> Points(Coords.size() / 2);
        for (size_t I = 0; I < Points.size(); ++I)
            Points[I] = {std::clamp(Coords[2 * I], -GdiCoordLimit, GdiCoordLimit),
                         std::clamp(Coords[2 * I + 1], -GdiCoordLimit, GdiCoordLimit)};
        // WINDING keeps parts enclosed more than once in the same direction, such as the centre of
        // a star, inside the area.
        return CreatePolygonRgn(Points.data(), static_cast<int>(Points.size()), WINDING);
    }
    }
    return nullptr;
}

TMapArea::~TMapArea() {
    // The area owns its region handle and frees it here.
    if (FRegion) DeleteObject(static_cast<HRGN>(FRegion));
}

bool TMapArea::PtInArea(int32_t X, int32_t Y) const { return PtInRegion(static_cast<HRGN>(FRegion), X, Y); }

// The first area containing the point decides, so earlier areas cover later ones. On success the
// caller receives a new TUrlTarget to delete; otherwise URLTarg is null and ATitle is untouched.
bool TMapItem::GetURL(int32_t X, int32_t Y, TUrlTarget*& URLTarg, String& ATitle) const {
    URLTarg = nullptr;
    for (int32_t I = 0; I < FAreas.Count(); ++I) {
        const TMapArea& Area = *FAreas[I];
        if (!Area.PtInArea(X, Y)) continue;
        // An area without an address ends the search, which lets it cut a hole into the areas
        // after it.
        if (Area.HRef().empty()) return false;
        URLTarg = new TUrlTarget;
        URLTarg->URL = Area.HRef();
        URLTarg->Target = Area.Target();
        ATitle = Area.Title();
        return true;
    }
    return false;
}
