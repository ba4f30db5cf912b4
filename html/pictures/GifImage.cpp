/*
 * Turns a decoded GIF into a bitmap strip with one screen-sized cell per frame side by side, and
 * plays it by showing one cell at a time. Loading decodes the stream, builds the strip and its
 * mask, records each frame's place and delay, and keeps the first cell as the object's own bitmap.
 * Drawing copies the current frame's cell and remembers the target rectangle, which the timer
 * check later invalidates when it moves to the next frame. Frame numbers start at 1 here, while
 * the decoder counts images from 0.
 */
#include "html/pictures/GifImage.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>

std::unique_ptr<ThtBitmap> GetStripBitmap(const TGif& Gif) {
    const TGifStrip Bytes = Gif.GetStripBytes();
    auto Result = std::make_unique<ThtBitmap>();
    Result->SetPixelFormat(pf24bit);
    Result->SetSize(Bytes.Width, Bytes.Height);
    // The mask is made at the picture's size.
    Result->SetWithTransparentMask(!Bytes.Mask.empty());
    // Returns before the loops below index into an empty picture.
    if (Bytes.Picture.empty()) return Result;
    const size_t Width = static_cast<size_t>(Bytes.Width);
    for (int32_t Y = 0; Y < Bytes.Height; ++Y)
        std::memcpy(Result->ScanLine(Y), &Bytes.Picture[static_cast<size_t>(Y) * Width * 3], Width * 3);
    if (TBitmap* Mask = Result->BitmapMask()) {
        // One bit per pixel, the leftmost the highest; set bits are white.
        for (int32_t Y = 0; Y < Bytes.Height; ++Y) {
            auto* Row = static_cast<uint8_t*>(Mask->ScanLine(Y));
            const uint8_t* Source = &Bytes.Mask[static_cast<size_t>(Y) * Width];
            // The row is cleared first because the loop only sets bits. A width of 10 takes 2
            // bytes, and pixel 10 of a wider row is bit 0x20 of byte 1.
            std::memset(Row, 0, (Width + 7) / 8);
            for (size_t X = 0; X < Width; ++X)
                if (Source[X]) Row[X / 8] |= static_cast<uint8_t>(0x80 >> (X % 8));
        }
    }
    return Result;
}

// Clock in milliseconds, held in a variable so that another source can be put in. SetAnimate and
// CheckTime both read it, and their values are subtracted from each other.
TGifTickCount GifTickCount = [] { return static_cast<uint32_t>(timeGetTime()); };

// ---- TGIFImage ---------------------------------------------------------------------

TGIFImage::TGIFImage() = default;

TGIFImage::~TGIFImage() = default;

// The strip is duplicated into a bitmap of the copy's own. The current frame, the animate flag and
// the timing are not carried over here.
std::unique_ptr<TGIFImage> TGIFImage::CreateCopy(TGIFImage& Item) {
    auto Copy = std::make_unique<TGIFImage>();
    Copy->Assign(&Item);
    Copy->FAnimated = Item.FAnimated;
    Copy->FImageWidth = Item.FImageWidth;
    Copy->FImageHeight = Item.FImageHeight;
    Copy->FNumFrames = Item.FNumFrames;
    Copy->FNumIterations = Item.FNumIterations;
    Copy->FTransparent = Item.FTransparent;
    Copy->FVisible = Item.FVisible;
    if (Item.Strip) {
        Copy->Strip = std::make_unique<ThtBitmap>();
        Copy->Strip->Assign(Item.Strip.get());
    }
    for (int32_t I = 1; I <= Item.FFrames.Count(); ++I) Copy->FFrames.Add(TgfFrame::CreateCopy(*Item.FFrames.Frames(I)));
    return Copy;
}

void TGIFImage::LoadFromStream(TStream* Stream) {
    TGif Gif;
    Gif.LoadFromStream(Stream);
    FNumFrames = Gif.ImageCount();
    FAnimated = FNumFrames > 1;
    FImageWidth = Gif.Width();
    FImageHeight = Gif.Height();
    // Without a loop block the frames play once; a loop count of n plays
    // them n more times, 0 for ever.
    const int32_t Loops = Gif.LoopCount();
    // A loop count of 3 gives 4 iterations, and -1 (no loop block) gives 1. CheckTime takes 0 as
    // no limit.
    FNumIterations = Loops < 0 ? 1 : Loops == 0 ? 0 : Loops + 1;
    // Transparent wherever the frames leave the screen so, not only through
    // a transparent colour.
    FTransparent = Gif.NeedsMask();
    Strip = GetStripBitmap(Gif);
    Strip->SetPalette(ScreenPalette);
    for (int32_t I = 0; I < FNumFrames; ++I) {
        auto Frame = std::make_unique<TgfFrame>();
        Frame->frDisposalMethod = static_cast<TDisposalType>(Gif.GetImageDisposal(I));
        Frame->frLeft = Gif.GetImageLeft(I);
        Frame->frTop = Gif.GetImageTop(I);
        Frame->frWidth = Gif.GetImageWidth(I);
        Frame->frHeight = Gif.GetImageHeight(I);
        // GIF delays are hundredths of a second, so 5 becomes 50 ms, while 0 to 2 are raised to
        // the 30 ms floor.
        Frame->frDelay = std::max(10 * Gif.GetImageDelay(I), 30);
        FFrames.Add(std::move(Frame));
    }
    // This bitmap holds the first cell; its mask keeps the strip's width.
    TBitmap First;
    First.SetPixelFormat(pf24bit);
    First.SetSize(FImageWidth, Strip->Height());
    if (!First.Empty())
        for (int32_t Y = 0; Y < First.Height(); ++Y)
            std::memcpy(First.ScanLine(Y), Strip->ScanLine(Y), static_cast<size_t>(FImageWidth) * 3);
    TBitmap::Assign(&First);
    SetPalette(Strip->Palette());
    SetBitmapMask(Strip->BitmapMask());
    SetWithTransparentMask(Strip->WithTransparentMask());
    SetTransparent(false);
}

void TGIFImage::SetIsTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    if (!BitmapMask()) {
        TBitmap Empty;
        SetBitmapMask(&Empty);
    }
}

// Never returns 0, even for a frame number out of range, so CheckTime always has some interval to
// wait for.
uint32_t TGIFImage::DelayOf(int32_t Frame) const {
    if (Frame < 1 || Frame > FFrames.Count()) return 1;
    return static_cast<uint32_t>(std::max(FFrames.Frames(Frame)->frDelay, 1));
}

void TGIFImage::SetAnimate(bool Value) {
    if (Value == FAnimate) return;
    FAnimate = Value;
    if (Value && FNumFrames > 1) {
        // The interval starts afresh, so the current frame gets its full delay however long the
        // animation was off.
        CurrentInterval = DelayOf(FCurrentFrame);
        LastTime = GifTickCount();
    }
}

// Wraps at both ends: with 5 frames, 6 selects frame 1 and 0 selects frame 5.
void TGIFImage::SetCurrentFrame(int32_t Value) {
    if (Value == FCurrentFrame) return;
    if (Value > FNumFrames)
        FCurrentFrame = 1;
    else if (Value <= 0)
        FCurrentFrame = FNumFrames;
    else
        FCurrentFrame = Value;
}

void TGIFImage::Draw(TCanvas* ACanvas, const TRect& ARect) {
    if (!FVisible || FNumFrames == 0 || !Strip) return;
    FStretchedRect = ARect;
    const int32_t W = Width(), H = Height();
    // With a cell width of 100, frame 3 is taken from columns 200 up to 300 of the strip.
    const TRect Source = Rect(W * (FCurrentFrame - 1), 0, W * FCurrentFrame, H);
    ACanvas->SetCopyMode(SRCCOPY);
    SetStretchBltMode(ACanvas->Handle(), COLORONCOLOR);
    Strip->StretchDraw(ACanvas, FStretchedRect, Source);
}

void TGIFImage::CheckTime(TWinControl* WinControl) {
    if (!FAnimate) return;
    const uint32_t Now = GifTickCount();
    // Unsigned: a tick count that wrapped still gives the time passed.
    if (Now - LastTime < CurrentInterval) return;
    // Counting restarts from now, so a late call moves on by a single frame and does not catch up
    // on missed ones.
    LastTime = Now;
    if (FCurrentFrame == FNumFrames) {
        // A round is counted on leaving the last frame. Once the limit is reached, animation stops
        // with that last frame still showing.
        if (FNumIterations > 0 && CurrentIteration >= FNumIterations) {
            SetAnimate(false);
            return;
        }
        ++CurrentIteration;
    }
    ++FCurrentFrame;
    if (FCurrentFrame > FNumFrames || FCurrentFrame <= 0) FCurrentFrame = 1;
    const RECT Area = FStretchedRect;
    InvalidateRect(WinControl->Handle(), &Area, TRUE);
    CurrentInterval = DelayOf(FCurrentFrame);
}
