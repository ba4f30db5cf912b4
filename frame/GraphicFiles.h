// Pictures of files the system reads: icons and cursors, and metafiles.
#pragma once

#include "Graphics.h"

// Gives Icon the picture of an icon or cursor file, from the stream's
// position to its end, nearest the system's icon (cursor) size;
// EInvalidGraphic "Icon image is not valid" for what the system cannot read.
void LoadIconFromStream(TIcon* Icon, TStream* Stream);

// An enhanced metafile; Windows metafiles, plain or placeable, are converted
// when loaded. Its size is its frame at the screen's resolution.
class TMetafile : public TGraphic {
public:
    TMetafile() = default;
    ~TMetafile() override;

    HENHMETAFILE Handle() const { return FHandle; }
    // Takes Value (owned from now on); its size is its frame's on the screen.
    void SetHandle(HENHMETAFILE Value);
    // The size a recording made next is framed to, in reference device pixels.
    void SetSize(int32_t AWidth, int32_t AHeight) {
        FWidth = AWidth;
        FHeight = AHeight;
    }
    int32_t Width() const override { return FWidth; }
    int32_t Height() const override { return FHeight; }
    // The metafile from the stream's position to its end; EInvalidGraphic
    // "Metafile is not valid" for anything else.
    void LoadFromStream(TStream* Stream);

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    void Adopt(HENHMETAFILE Value, int32_t AWidth, int32_t AHeight);

    HENHMETAFILE FHandle = nullptr;
    int32_t FWidth = 0, FHeight = 0;
};
