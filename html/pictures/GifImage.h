// Animated GIF pictures: the strip of all frames made into a masked
// bitmap, and the picture that shows one frame of it at a time, moving on
// when the document's timer finds the frame's delay passed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Controls.h"
#include "html/pictures/Gif.h"
#include "html/pictures/HtmlGlobalsWin.h"

// The strip of Gif's frames as a bitmap, with its mask when a frame is
// transparent; error 25 when it is too large. The caller owns it.
std::unique_ptr<ThtBitmap> GetStripBitmap(const TGif& Gif);

// The milliseconds clock the animation is timed by; timeGetTime, replaced
// by tests.
using TGifTickCount = uint32_t (*)();
extern TGifTickCount GifTickCount;

enum TDisposalType { dtUndefined, dtDoNothing, dtToBackground, dtToPrevious };

// One image of the file: where it lies on the screen and how long it stays.
class TgfFrame {
public:
    static std::unique_ptr<TgfFrame> CreateCopy(const TgfFrame& Item) { return std::make_unique<TgfFrame>(Item); }

    int32_t frLeft = 0, frTop = 0, frWidth = 0, frHeight = 0;
    int32_t frDelay = 0;  // milliseconds, at least 30
    TDisposalType frDisposalMethod = dtUndefined;
};

// The frames in file order, numbered from 1.
class TgfFrameList {
public:
    TgfFrame* Frames(int32_t I) const { return FItems[static_cast<size_t>(I - 1)].get(); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Add(std::unique_ptr<TgfFrame> Frame) { FItems.push_back(std::move(Frame)); }

private:
    std::vector<std::unique_ptr<TgfFrame>> FItems;
};

// A GIF: its own pixels are the first frame; drawing shows the current
// frame, cut from the strip through its mask.
class TGIFImage : public ThtBitmap {
public:
    TGIFImage();
    // A copy of Item at frame 1 that stands still until told to animate.
    static std::unique_ptr<TGIFImage> CreateCopy(TGIFImage& Item);
    ~TGIFImage() override;

    // Decoding errors pass on as the decoder raised them.
    void LoadFromStream(TStream* Stream);
    // Moves to the next frame when the current one's delay has passed and
    // has WinControl repaint where the image was last drawn.
    void CheckTime(TWinControl* WinControl);

    bool IsAnimated() const { return FAnimated; }
    bool IsTransparent() const { return FTransparent; }
    void SetIsTransparent(bool Value);
    int32_t NumFrames() const { return FNumFrames; }
    int32_t NumIterations() const { return FNumIterations; }
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool Value);
    int32_t CurrentFrame() const { return FCurrentFrame; }
    void SetCurrentFrame(int32_t Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    const TgfFrameList& Frames() const { return FFrames; }
    const ThtBitmap* StripBitmap() const { return Strip.get(); }
    const TRect& StretchedRect() const { return FStretchedRect; }

    // Set each time the picture is drawn; only pictures shown are animated.
    bool ShowIt = false;

protected:
    void Draw(TCanvas* ACanvas, const TRect& ARect) override;

private:
    uint32_t DelayOf(int32_t Frame) const;

    bool FAnimated = false;
    int32_t FImageWidth = 0, FImageHeight = 0;
    int32_t FCurrentFrame = 1;
    int32_t FNumFrames = 0;
    int32_t FNumIterations = 1;  // 0: for ever
    bool FTransparent = false;
    bool FVisible = true;
    bool FAnimate = false;
    TRect FStretchedRect{};
    std::unique_ptr<ThtBitmap> Strip;
    TgfFrameList FFrames;
    int32_t CurrentIteration = 1;
    uint32_t LastTime = 0, CurrentInterval = 0;
};
