// The document's animation tick: it needs the GIF pictures, which exist on
// Windows only.
#include "frame/Controls.h"
#include "html/layout/Document.h"
#include "html/viewer/Images.h"

void ThtDocument::CheckGIFList(TObject*) {
    if (FIsCopy || !TheOwner) return;
    // A background covers the whole page, so its frame change repaints all.
    auto* Background = dynamic_cast<ThtGifImage*>(BackgroundImage);
    const bool BackgroundRuns = Background && Background->Gif()->Animate();
    const int32_t BackgroundFrame = BackgroundRuns ? Background->Gif()->CurrentFrame() : 0;
    for (ThtImage* Image : AniList) {
        auto* Picture = dynamic_cast<ThtGifImage*>(Image);
        // Only pictures painted since the last layout move on.
        if (Picture && Picture->Gif()->ShowIt) Picture->Gif()->CheckTime(TheOwner->PaintPanel());
    }
    if (BackgroundRuns && Background->Gif()->CurrentFrame() != BackgroundFrame) TheOwner->InvalidatePaintPanel();
    if (Timer) Timer->SetInterval(40);
}
