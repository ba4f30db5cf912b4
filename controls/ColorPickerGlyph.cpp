// The glyph of the colour picker button: shared image lists, the state
// images made from the glyph strip, and the layout of glyph and caption.
#include <algorithm>

#include "ColorPickerButton.h"

// Turns a strip of glyph pictures into masked images per button state and draws them with a
// caption. Glyph objects share image lists through one cache keyed by picture size, so buttons
// with equally sized glyphs use the same list. Assigning a strip drops the images made so far, and
// ImageForState makes one again when its state is next painted. Draw ties it together: it lays out
// glyph and caption, paints both and returns a rectangle of leftover room. A destructor that finds
// the cache empty frees it; the constructor or ImageForState builds a new one.
TGlyphCache* SharedGlyphCache = nullptr;

namespace {

// Writes the brush where the source is white and keeps the destination
// where it is black.
constexpr DWORD ROP_DSPDxax = 0x00E20746;

// The colour a bitmap treats as transparent: its fixed colour, else its
// bottom-left pixel.
TColor TransparentColorOf(TBitmap* Bitmap) {
    // An empty bitmap has no bottom-left pixel to read, so it answers with its stored colour as
    // well.
    if (Bitmap->TransparentMode() == tmFixed || Bitmap->Empty()) return Bitmap->TransparentColor();
    return Bitmap->Canvas()->Pixels(0, Bitmap->Height() - 1);
}

// A monochrome bitmap of ORect of Source, white where Source has Key.
HBITMAP MaskOfColor(TBitmap* Source, const TRect& ORect, TColor Key) {
    // The caller owns the returned bitmap and has to delete it.
    const int32_t W = RectWidth(ORect), H = RectHeight(ORect);
    HBITMAP Mask = CreateBitmap(W, H, 1, 1, nullptr);
    HDC MaskDC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(MaskDC, Mask);
    HDC SourceDC = Source->Canvas()->Handle();
    // A blit from a colour to a monochrome bitmap turns pixels of the source's background colour
    // white and the rest black, so the key is set as background for the copy and put back
    // afterwards.
    const COLORREF OldBk = SetBkColor(SourceDC, static_cast<COLORREF>(ColorToRGB(Key)));
    BitBlt(MaskDC, 0, 0, W, H, SourceDC, ORect.left, ORect.top, SRCCOPY);
    SetBkColor(SourceDC, OldBk);
    // The mask has to leave the DC before the DC goes, as the caller selects it into another one.
    SelectObject(MaskDC, Old);
    DeleteDC(MaskDC);
    return Mask;
}

// Paints Color into Dest at X, Y where Mask is white.
void PaintThroughMask(TBitmap* Dest, int32_t X, int32_t Y, HBITMAP Mask, TColor Color) {
    BITMAP Info;
    GetObjectW(Mask, sizeof(Info), &Info);
    HDC MaskDC = CreateCompatibleDC(nullptr);
    HGDIOBJ OldMask = SelectObject(MaskDC, Mask);
    HDC DC = Dest->Canvas()->Handle();
    HBRUSH Brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color)));
    HGDIOBJ OldBrush = SelectObject(DC, Brush);
    // Copying monochrome to colour maps black bits to the text colour and white bits to the
    // background colour. Pure black and white are needed here, or the raster operation would mix
    // brush and destination bits.
    const COLORREF OldText = SetTextColor(DC, RGB(0, 0, 0));
    const COLORREF OldBk = SetBkColor(DC, RGB(255, 255, 255));
    BitBlt(DC, X, Y, Info.bmWidth, Info.bmHeight, MaskDC, 0, 0, ROP_DSPDxax);
    SetTextColor(DC, OldText);
    SetBkColor(DC, OldBk);
    SelectObject(DC, OldBrush);
    DeleteObject(Brush);
    SelectObject(MaskDC, OldMask);
    DeleteDC(MaskDC);
}

// A null or empty source leaves Dest without pixels and with its former transparency settings.
void CopyBitmap(TBitmap* Dest, TBitmap* Source) {
    Dest->SetSize(Source ? Source->Width() : 0, Source ? Source->Height() : 0);
    if (!Source || Source->Empty()) return;
    BitBlt(Dest->Canvas()->Handle(), 0, 0, Source->Width(), Source->Height(), Source->Canvas()->Handle(), 0, 0,
           SRCCOPY);
    Dest->SetTransparent(Source->Transparent());
    Dest->SetTransparentMode(Source->TransparentMode());
    if (Source->TransparentMode() == tmFixed) Dest->SetTransparentColor(Source->TransparentColor());
}

}  // namespace

// ---- TGlyphList -----------------------------------------------------------------

TGlyphList::TGlyphList(int32_t AWidth, int32_t AHeight) : TImageList(nullptr) {
    SetWidth(AWidth);
    SetHeight(AHeight);
}

// Takes the first free slot, else grows the image list by one. With slots used, free, used it
// returns 1; with three used slots it returns 3 and the list then holds four. FUsed is kept as
// long as the image list.
int32_t TGlyphList::ClaimIndex() {
    auto Free = std::find(FUsed.begin(), FUsed.end(), false);
    const auto Index = static_cast<int32_t>(Free - FUsed.begin());
    if (Free == FUsed.end()) {
        ImageList_SetImageCount(Handle(), static_cast<UINT>(Count() + 1));
        FUsed.resize(static_cast<size_t>(Count()), false);
    }
    FUsed[static_cast<size_t>(Index)] = true;
    return Index;
}

// The slot is claimed first because ReplaceMasked needs an existing image to overwrite. FCount
// follows the number of claimed slots.
int32_t TGlyphList::AddMasked(TBitmap* Image, TColor MaskColor) {
    const int32_t Index = ClaimIndex();
    ReplaceMasked(Index, Image, MaskColor);
    ++FCount;
    return Index;
}

// Marks the slot as free and leaves the image in place, so the indexes held by other glyphs stay
// valid. An index out of range or already free is ignored, which keeps FCount from dropping twice
// for one slot.
void TGlyphList::Delete(int32_t Index) {
    if (Index < 0 || Index >= static_cast<int32_t>(FUsed.size()) || !FUsed[static_cast<size_t>(Index)]) return;
    --FCount;
    FUsed[static_cast<size_t>(Index)] = false;
}

// ---- TGlyphCache ----------------------------------------------------------------

TGlyphList* TGlyphCache::GetList(int32_t AWidth, int32_t AHeight) {
    // Newest lists are tried first; a list is shared when both width and height match.
    for (auto It = FGlyphLists.rbegin(); It != FGlyphLists.rend(); ++It)
        if ((*It)->Width() == AWidth && (*It)->Height() == AHeight) return *It;
    FGlyphLists.push_back(new TGlyphList(AWidth, AHeight));
    return FGlyphLists.back();
}

// Deletes the list once no slot in it is claimed; a null list, or one still used by another glyph,
// is left alone. List must have come from GetList of this cache, as the search result is erased
// unchecked.
void TGlyphCache::ReturnList(TGlyphList* List) {
    if (!List || List->UsedCount() != 0) return;
    FGlyphLists.erase(std::find(FGlyphLists.begin(), FGlyphLists.end(), List));
    delete List;
}

// ---- TButtonGlyph ---------------------------------------------------------------

TButtonGlyph::TButtonGlyph() : FOriginal(std::make_unique<TBitmap>()) {
    if (!SharedGlyphCache) SharedGlyphCache = new TGlyphCache;
}

// Images go back before the cache is tested, since returning the last list is what can empty it.
TButtonGlyph::~TButtonGlyph() {
    FOriginal.reset();
    ReleaseImages();
    if (SharedGlyphCache && SharedGlyphCache->Empty()) FreeAndNil(SharedGlyphCache);
}

// Frees the slots of the images made so far; -1 marks a state with no image yet. An index other
// than -1 implies that FGlyphList is set, because ImageForState fills in both. The list pointer is
// dropped even if the list lives on for others, so the next image asks for a list by its own size.
void TButtonGlyph::ReleaseImages() {
    for (int32_t& Index : FIndexes) {
        if (Index == -1) continue;
        FGlyphList->Delete(Index);
        Index = -1;
    }
    if (SharedGlyphCache) SharedGlyphCache->ReturnList(FGlyphList);
    FGlyphList = nullptr;
}

void TButtonGlyph::SourceChanged() {
    FTransparentColor = TransparentColorOf(FOriginal.get());
    ReleaseImages();
    if (OnChange) OnChange(this);
}

// Copies the bitmap and guesses the number of glyphs from its shape: 64x16 gives 4, 80x16 would
// give 5 and so counts as 1, and 20x16 keeps the former number. OnChange can run twice, once for
// the new picture and once for a changed number.
void TButtonGlyph::AssignGlyph(TBitmap* Value) {
    ReleaseImages();
    CopyBitmap(FOriginal.get(), Value);
    SourceChanged();
    if (!Value || Value->Height() <= 0) return;
    FTransparentColor = TransparentColorOf(Value);
    if (Value->Width() % Value->Height() != 0) return;
    const int32_t Count = Value->Width() / Value->Height();
    AssignNumGlyphs(Count > 4 ? 1 : Count);
}

// FNumGlyphs is a divisor in ImageForState and in the layout, so zero and negative values are
// refused. A new number changes the width of one glyph, so the images made with the old width must
// go first.
void TButtonGlyph::AssignNumGlyphs(TNumGlyphs Value) {
    if (Value == FNumGlyphs || Value <= 0) return;
    ReleaseImages();
    FNumGlyphs = Value;
    SourceChanged();
}

// Returns the image list index for a state, making the image on first use and remembering it in
// FIndexes. An empty strip gives -1 and takes no list.
int32_t TButtonGlyph::ImageForState(TButtonState State) {
    // A strip of fewer than three glyphs has no picture for bsDown, which then shares the slot of
    // bsUp.
    if (State == bsDown && FNumGlyphs < 3) State = bsUp;
    int32_t& Index = FIndexes[State];
    if (Index != -1) return Index;
    if (FOriginal->Empty()) return -1;
    const int32_t IW = FOriginal->Width() / FNumGlyphs, IH = FOriginal->Height();
    if (!FGlyphList) {
        // A glyph that holds no list does not keep the cache alive, so another glyph's destructor
        // may have freed it since this one was constructed.
        if (!SharedGlyphCache) SharedGlyphCache = new TGlyphCache;
        FGlyphList = SharedGlyphCache->GetList(IW, IH);
    }
    TBitmap Tmp(IW, IH);
    Tmp.Canvas()->Brush()->SetColor(clBtnFace);
    // A state beyond the strip falls back to the first picture. In a 64x16 strip of four, state
    // value 2 takes the columns 32 to 48.
    const int32_t Image = State < FNumGlyphs ? State : 0;
    const TRect ORect = Rect(Image * IW, 0, (Image + 1) * IW, IH);
    if (State == bsDisabled) {
        MakeDisabledImage(&Tmp, ORect);
        Index = FGlyphList->AddMasked(&Tmp, clDefault);
    } else {
        BitBlt(Tmp.Canvas()->Handle(), 0, 0, IW, IH, FOriginal->Canvas()->Handle(), ORect.left, 0, SRCCOPY);
        Index = FGlyphList->AddMasked(&Tmp, FOriginal->TransparentMode() == tmFixed ? FTransparentColor : clDefault);
    }
    // Dormant lets the strip give up its GDI handles until its canvas is used again; the copy in
    // the list serves the painting from here on.
    FOriginal->Dormant();
    return Index;
}

// A strip with its own disabled image gets the system's colours for white,
// grey and the transparent colour; a single image is embossed from its
// black pixels.
void TButtonGlyph::MakeDisabledImage(TBitmap* Tmp, const TRect& ORect) {
    TBitmap* Source = FOriginal.get();
    if (FNumGlyphs > 1) {
        BitBlt(Tmp->Canvas()->Handle(), 0, 0, RectWidth(ORect), RectHeight(ORect), Source->Canvas()->Handle(),
               ORect.left, ORect.top, SRCCOPY);
        // The masks are read from the strip and not from Tmp, so a colour painted by one pass is
        // not caught by the next. The transparent colour comes last and wins if it is also white
        // or grey.
        const TColor Keys[][2] = {{clWhite, clBtnHighlight}, {clGray, clBtnShadow}, {FTransparentColor, clBtnFace}};
        for (const auto& Key : Keys) {
            HBITMAP Mask = MaskOfColor(Source, ORect, Key[0]);
            PaintThroughMask(Tmp, 0, 0, Mask, Key[1]);
            DeleteObject(Mask);
        }
        return;
    }
    HBITMAP Mask = MaskOfColor(Source, ORect, clBlack);
    // Fills with the brush colour that ImageForState set on this canvas, clBtnFace.
    Tmp->Canvas()->FillRect(Rect(0, 0, Tmp->Width(), Tmp->Height()));
    // The highlight goes down first, one pixel right and down, so that the shadow covers it where
    // they overlap. A lone black pixel at 3,3 becomes a shadow there and a highlight at 4,4.
    PaintThroughMask(Tmp, 1, 1, Mask, clBtnHighlight);
    PaintThroughMask(Tmp, 0, 0, Mask, clBtnShadow);
    DeleteObject(Mask);
}

void TButtonGlyph::PaintGlyph(TCanvas* Canvas, TPoint GlyphPos, TButtonState State, bool Transparent) {
    // Without this test ImageForState would return -1 and FGlyphList could still be null below.
    if (FOriginal->Empty()) return;
    const int32_t Index = ImageForState(State);
    // The transparent way leaves the canvas visible around the glyph; the other fills that part
    // with the button face colour. The zero sizes draw the image at full size.
    if (Transparent || State == bsExclusive)
        ImageList_DrawEx(FGlyphList->Handle(), Index, Canvas->Handle(), GlyphPos.x, GlyphPos.y, 0, 0, CLR_NONE,
                         CLR_NONE, ILD_TRANSPARENT);
    else
        ImageList_DrawEx(FGlyphList->Handle(), Index, Canvas->Handle(), GlyphPos.x, GlyphPos.y, 0, 0,
                         static_cast<COLORREF>(ColorToRGB(clBtnFace)), CLR_NONE, ILD_NORMAL);
}

void TButtonGlyph::PaintCaption(TCanvas* Canvas, const String& Caption, TRect TextBounds, TButtonState State,
                                uint32_t BiDiFlags) {
    const UINT Flags = BiDiFlags | DT_CENTER | DT_VCENTER;
    Canvas->Brush()->SetStyle(bsClear);
    // Draws into a copy of the rectangle, because DrawTextW takes a pointer it may write through.
    auto DrawIn = [&](TColor Color, const TRect& R) {
        Canvas->Font()->SetColor(Color);
        TRect Bounds = R;
        DrawTextW(Canvas->TextHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &Bounds, Flags);
    };
    if (State != bsDisabled) return DrawIn(Canvas->Font()->Color(), TextBounds);
    // DrawIn changes the font colour, so the caller's colour is saved here and restored after the
    // two passes of the embossed caption.
    const TColor Text = Canvas->Font()->Color();
    TRect Moved = TextBounds;
    OffsetRect(&Moved, 1, 1);
    DrawIn(clBtnHighlight, Moved);
    DrawIn(clBtnShadow, TextBounds);
    Canvas->Font()->SetColor(Text);
}

// Computes where glyph and caption go, without painting. Margin and Spacing of -1 mean automatic.
// The arithmetic is written once along the layout's axis and once across it, so left, right, top
// and bottom share the same formulas.
void TButtonGlyph::ArrangeGlyphAndCaption(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                                          TButtonLayout Layout, int32_t Margin, int32_t Spacing, TPoint& GlyphPos,
                                          TRect& TextBounds, int32_t DropDownWidth, uint32_t BiDiFlags) {
    // Right-to-left text mirrors the two horizontal layouts; top and bottom stay.
    if (BiDiFlags & DT_RIGHT) {
        if (Layout == blGlyphLeft)
            Layout = blGlyphRight;
        else if (Layout == blGlyphRight)
            Layout = blGlyphLeft;
    }
    const TPoint ClientSize = {RectWidth(Client) - DropDownWidth, RectHeight(Client)};
    const TPoint GlyphSize = {FOriginal->Width() / FNumGlyphs, FOriginal->Height()};
    TPoint TextSize = {0, 0};
    TextBounds = Rect(0, 0, 0, 0);
    if (!Caption.empty()) {
        // DT_CALCRECT measures and does not draw: the client width goes in and the rectangle comes
        // back sized to the text.
        TextBounds = Rect(0, 0, RectWidth(Client), 0);
        DrawTextW(Canvas->TextHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &TextBounds,
                  DT_CALCRECT | BiDiFlags);
        TextSize = {RectWidth(TextBounds), RectHeight(TextBounds)};
    }
    const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    // Along the layout's axis (A) and across it (X).
    auto Along = [Horizontal](TPoint& P) -> LONG& { return Horizontal ? P.x : P.y; };
    auto Across = [Horizontal](TPoint& P) -> LONG& { return Horizontal ? P.y : P.x; };
    TPoint Client2 = ClientSize, Glyph2 = GlyphSize, Text2 = TextSize, TextPos = {0, 0};
    // The added 1 rounds the centring up: a 16 pixel glyph in 21 pixels starts at 3.
    Across(GlyphPos) = (Across(Client2) - Across(Glyph2) + 1) / 2;
    Across(TextPos) = (Across(Client2) - Across(Text2) + 1) / 2;
    // With glyph or caption absent there is nothing to keep apart. Doing this first also stops a
    // Spacing of -1 from being computed below.
    if (TextSize.x == 0 || GlyphSize.x == 0) Spacing = 0;
    const int32_t C = Along(Client2), G = Along(Glyph2), T = Along(Text2);
    if (Margin == -1 && Spacing == -1) {
        // Splits the free room into three equal parts. With C 80, G 16 and T 34 the remaining 30
        // gives a margin and a spacing of 10 each.
        Margin = (C - (G + T)) / 3;
        Spacing = Margin;
    } else if (Margin == -1) {
        // Centres glyph and caption as one block. With a spacing of 4 in the same example the
        // margin is 27 / 2 = 13, and the caption runs from 33 to 67.
        Margin = (C - (G + Spacing + T) + 1) / 2;
    } else if (Spacing == -1) {
        // Centres the caption in what the glyph leaves. With a margin of 4 the spacing is (80 - 20
        // - 34) / 2 = 13, which also leaves 13 after the caption.
        Spacing = (C - (Margin + G) - T) / 2;
    }
    switch (Layout) {
    case blGlyphLeft:
    case blGlyphTop:
        Along(GlyphPos) = Margin;
        Along(TextPos) = Margin + G + Spacing;
        break;
    case blGlyphRight:
    case blGlyphBottom:
        // Mirrors the other case by measuring from the far end, so the glyph is placed first and
        // the caption is counted back from it.
        Along(GlyphPos) = C - Margin - G;
        Along(TextPos) = Along(GlyphPos) - Spacing - T;
        break;
    }
    GlyphPos.x += Client.left + Offset.x;
    GlyphPos.y += Client.top + Offset.y;
    OffsetRect(&TextBounds, TextPos.x + Client.left + Offset.x, TextPos.y + Client.top + Offset.y);
}

// Layout has to run first, since both painting steps take their positions from it.
TRect TButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                         TButtonLayout Layout, int32_t Margin, int32_t Spacing, TButtonState State, bool Transparent,
                         int32_t DropDownWidth, uint32_t BiDiFlags) {
    TPoint GlyphPos = {0, 0};
    TRect TextBounds;
    ArrangeGlyphAndCaption(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, GlyphPos, TextBounds,
                           DropDownWidth, BiDiFlags);
    PaintGlyph(Canvas, GlyphPos, State, Transparent);
    PaintCaption(Canvas, Caption, TextBounds, State, BiDiFlags);
    if (!Caption.empty()) {
        // A strip up to 6 pixels high under the caption, kept 2 pixels above the client's bottom.
        // A caption ending at 18 in a client of 22 gives 18 to 20.
        TRect R = Rect(TextBounds.left, TextBounds.bottom, TextBounds.right, TextBounds.bottom + 6);
        if (R.bottom > Client.bottom - 2) R.bottom = Client.bottom - 2;
        return R;
    }
    TRect R = Client;
    // Takes off the drop-down part and a 2 pixel border. A 60x22 client with a drop-down width of
    // 12 leaves 2 to 44 across and 2 to 20 down.
    R.right -= DropDownWidth + 2;
    InflateRect(&R, -2, -2);
    if (FOriginal->Empty()) return R;
    const int32_t SW = FOriginal->Width(), SH = FOriginal->Height();
    // The top and bottom layouts move just the edge facing the glyph; left and right also take
    // over the glyph's top and height.
    switch (Layout) {
    case blGlyphLeft:
        R.left = GlyphPos.x + SW + 4;
        R.top = GlyphPos.y;
        R.bottom = GlyphPos.y + SH;
        break;
    case blGlyphRight:
        R.right = GlyphPos.x - 4;
        R.top = GlyphPos.y;
        R.bottom = GlyphPos.y + SH;
        break;
    case blGlyphTop:
        R.top = GlyphPos.y + SH + 4;
        break;
    case blGlyphBottom:
        R.bottom = GlyphPos.y - 4;
        break;
    }
    return R;
}
