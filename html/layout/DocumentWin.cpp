// The document's pictures: fetching them through the viewer's hooks, the
// address, files and resources; late deliveries; the animation tick. The
// pictures exist on Windows only.
#include <windows.h>

#include "frame/Controls.h"
#include "frame/ResourceStream.h"
#include "frame/SysUtils.h"
#include "html/input/URLSubs.h"
#include "html/layout/DataAddress.h"
#include "html/layout/Document.h"
#include "html/pictures/ImageLoader.h"
#include "html/pictures/Images.h"

namespace {

// Only the addresses of these four objects matter. A hook hands one back in place of a picture,
// and GetTheImage compares pointers without reading the contents.
struct TSentinels {
    TMemoryStream DelayStream, NoStream;
    TBitmap DelayBitmap, NoBitmap;
} Sentinels;

}  // namespace

// The Delay values mean that the picture comes later through InsertImage, and they end the search.
// The No values only pass it on: after NoImageBitmap the GetImage hook is still asked, and after
// NoImageStream the file or resource is still tried.
TStream* const DelayImageStream = &Sentinels.DelayStream;
TStream* const NoImageStream = &Sentinels.NoStream;
TBitmap* const DelayImageBitmap = &Sentinels.DelayBitmap;
TBitmap* const NoImageBitmap = &Sentinels.NoBitmap;

namespace {

// The picture of a "data:image/" address; none without ";base64,".
std::unique_ptr<ThtImage> DataAddressPicture(const String& Name, ThtImageTransparency Transparent) {
    std::string Bytes;
    if (!DecodeDataImageAddress(Name, Bytes)) return nullptr;
    TMemoryStream Stream;
    if (!Bytes.empty()) Stream.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    return LoadPictureFromStream(&Stream, Transparent);
}

// Entry Index of Cache begins one more use.
ThtImage* UseCached(ThtImageCache& Cache, int32_t Index) {
    // The entry can be null; the cast then returns null and no use is counted.
    ThtCachable* Cached = Cache.CachableAt(Index);
    if (Cached) {
        Cached->AccessCount = 0;
        ++Cached->UsageCount;
    }
    return static_cast<ThtImage*>(Cached);
}

}  // namespace

// Tries the cache, then a data address, or else the GetBitmap hook, the GetImage hook and last a
// resource or file. The result belongs to ImageCache, so callers must not delete it. Null with
// Delay set means the caller should enter itself in MissingImages; null without it means no source
// had a picture.
ThtImage* ThtDocument::GetTheImage(const String& BMName, ThtImageTransparency& Transparent, bool& FromCache,
                                   bool& Delay) {
    Delay = false;
    FromCache = false;
    // Without a cache a fetched picture would have no owner.
    if (BMName.empty() || !ImageCache) return nullptr;
    // The trimmed name is the cache key, while the hooks and HtmlExpandFilename get the name as it
    // was written.
    const String Name = Trim(BMName);
    if (const int32_t I = ImageCache->IndexOf(Name); I >= 0) {
        FromCache = true;
        return UseCached(*ImageCache, I);
    }
    TObject* const Sender = dynamic_cast<TObject*>(TheOwner);
    std::unique_ptr<ThtImage> Picture;
    if (IsDataImageAddress(Name)) {
        Picture = DataAddressPicture(Name, Transparent);
    } else {
        if (GetBitmap) {
            TBitmap* Bitmap = nullptr;
            // -1 stands for no transparent colour; a hook that sets another value overrides the
            // caller's Transparent.
            TColor Color = -1;
            GetBitmap(Sender, BMName, Bitmap, Color);
            if (Bitmap == DelayImageBitmap) {
                Delay = true;
            } else if (Bitmap && Bitmap != NoImageBitmap) {
                // Set up before the copy is made, so the host is told about its bitmap even if
                // copying throws. The marker bitmaps are not reported.
                TFinally Gotten([&] {
                    if (GottenBitmap) GottenBitmap(Sender, BMName, Bitmap, Color);
                });
                if (Color != -1) Transparent = itrIntrinsic;
                // The host may free its bitmap once told: the picture keeps a copy.
                auto Copy = std::make_unique<TBitmap>();
                Copy->Assign(Bitmap);
                Picture = std::make_unique<ThtBitmapImage>(Copy.get(), Transparent, Color, true);
                // The picture owns the copy from here; until it exists, Copy still frees the
                // bitmap on an exception.
                Copy.release();
            }
        }
        if (!Picture && !Delay && GetImage) {
            TStream* Stream = nullptr;
            GetImage(Sender, BMName, Stream);
            if (Stream == DelayImageStream) {
                Delay = true;
            } else if (Stream && Stream != NoImageStream) {
                // The host gets its stream back only after the picture has been read from it, on
                // failure too.
                TFinally Gotten([&] {
                    if (GottenImage) GottenImage(Sender, BMName, Stream);
                });
                Picture = LoadPictureFromStream(Stream, Transparent);
            }
        }
        if (!Picture && !Delay) {
            const String N = TheOwner ? TheOwner->HtmlExpandFilename(BMName, String()) : BMName;
            String Scheme, Rest;
            SplitUrlScheme(N, Scheme, Rest);
            std::unique_ptr<TStream> Stream;
            if (Scheme == L"res") {
                String Ext;
                const String ResName = ResUrlToResourceName(N, Ext);
                const String ResType = UpperCase(Ext);
                // Without a viewer the resources of the program's own executable are searched.
                HMODULE Module = TheOwner ? TheOwner->ResourceInstance() : GetModuleHandleW(nullptr);
                // The address's extension, in capitals, is the resource type: "png" looks for a
                // resource of type "PNG". Looking it up first means the stream is opened only on a
                // resource that exists.
                if (!ResType.empty() && FindResourceW(Module, ResName.c_str(), ResType.c_str()))
                    Stream = std::make_unique<TResourceStream>(Module, ResName, ResType.c_str());
            } else if (!N.empty() && FileExists(N)) {
                Stream = std::make_unique<TFileStream>(N, fmOpenRead | fmShareDenyWrite);
            }
            if (Stream) Picture = LoadPictureFromStream(Stream.get(), Transparent);
        }
    }
    // Failures are not cached, so the next request for this name goes through all the sources
    // again.
    if (!Picture) return nullptr;
    ImageCache->AddObject(Name, Picture.get());
    return Picture.release();
}

// The first call fetches the picture; later calls that find the pointer empty look only in the
// cache. BackgroundImageLoaded is set even when nothing came, which keeps a missing picture from
// being fetched again until ResolveMissingImage clears the flag.
void ThtDocument::GetBackgroundImage() {
    const String N = Trim(BackgroundImageName);
    if (!ShowImages || N.empty() || BackgroundImage) return;
    if (BackgroundImageLoaded) {
        if (const int32_t I = ImageCache ? ImageCache->IndexOf(N) : -1; I >= 0)
            BackgroundImage = UseCached(*ImageCache, I);
    } else {
        ThtImageTransparency Transparent = itrNone;
        // With a picture hook but no OnExpandName, the name reaches the hooks unexpanded. An
        // expanded name replaces the old one, so later cache lookups use it.
        if (!GetBitmap && !GetImage) {
            if (TheOwner) BackgroundImageName = TheOwner->HtmlExpandFilename(BackgroundImageName, String());
        } else if (OnExpandName) {
            String Expanded;
            OnExpandName(dynamic_cast<TObject*>(TheOwner), BackgroundImageName, Expanded);
            BackgroundImageName = Expanded;
        }
        // Both are set by GetTheImage before it does anything else.
        bool FromCache, Delay;
        BackgroundImage = GetTheImage(BackgroundImageName, Transparent, FromCache, Delay);
        // The document itself as the waiting object marks the background; ResolveMissingImage
        // tells it from image elements by that. The name is trimmed anew because N predates the
        // expansion.
        if (Delay) MissingImages.AddObject(Trim(BackgroundImageName), this);
        BackgroundImageLoaded = true;
    }
    // CheckGIFList advances just the pictures in AniList, so an animated background must enter it.
    // Copies stay still.
    if (BackgroundImage && !FIsCopy && BackgroundImage->IsAnimated()) {
        AniList.push_back(BackgroundImage);
        BackgroundImage->SetAnimate(true);
    }
}

// Takes a late delivery. A name already cached only serves its waiters, a name waited for is
// loaded first, and any other name is ignored.
void ThtDocument::InsertImage(const String& Src, TStream* Stream, bool& Reformat) {
    Reformat = false;
    const String Name = Trim(Src);
    const int32_t C = ImageCache ? ImageCache->IndexOf(Name) : -1;
    const int32_t M = MissingImages.IndexOf(Name);
    bool Error = false, Made = false;
    if (C == -1 && M >= 0 && ImageCache) {
        // The first waiter decides the transparency for everyone sharing the picture. If that is
        // the document's background, the cast gives null and itrNone applies.
        const auto* Waiting = dynamic_cast<const TImageObj*>(MissingImages.Objects(M));
        auto Picture = LoadPictureFromStream(Stream, Waiting ? Waiting->Transparent : itrNone);
        // An unreadable picture still goes to ResolveMissingImage, so the waiters learn of the
        // failure and leave the list.
        Error = !Picture;
        if (Picture) {
            ImageCache->AddObject(Name, Picture.release());
            // The delivery itself is not a use: those served below count their own when they take
            // the picture from the cache.
            ImageCache->DecUsage(Name);
            Made = true;
        }
    }
    if (C >= 0 || Made || Error) ResolveMissingImage(Name, M, Error, Reformat);
}

void ThtDocument::InsertImage(const String& Src, TBitmap* Bitmap, TColor Color, ThtImageTransparency Transparent,
                              bool OwnsBitmap, bool& Reformat) {
    Reformat = false;
    const String Name = UpperCase(Trim(Src));
    const int32_t C = ImageCache ? ImageCache->IndexOf(Name) : -1;
    const int32_t M = MissingImages.IndexOf(Name);
    bool Error = false, Made = false;
    if (C == -1 && M >= 0 && ImageCache) {
        // A null bitmap reports that the picture could not be had.
        Error = !Bitmap;
        if (Bitmap) {
            ImageCache->AddObject(
                Name, new ThtBitmapImage(Bitmap, Color == -1 ? Transparent : itrIntrinsic, Color, OwnsBitmap));
            ImageCache->DecUsage(Name);
            Made = true;
        }
    }
    if (C >= 0 || Made || Error) ResolveMissingImage(Name, M, Error, Reformat);
}

// Serves every entry waiting under UName, one per pass: two images and the background sharing a
// name take three passes. An Index of -1 does nothing.
void ThtDocument::ResolveMissingImage(const String& UName, int32_t Index, bool Error, bool& Reformat) {
    Reformat = false;
    while (Index >= 0) {
        TObject* Waiting = MissingImages.Objects(Index);
        if (Waiting == this) {
            if (!FIsCopy && !Error) {
                // With the flag cleared, GetBackgroundImage fetches again, and GetTheImage asks
                // the cache first. A new background moves nothing in the layout, so Reformat is
                // left alone.
                BackgroundImageLoaded = false;
                GetBackgroundImage();
            }
        } else if (auto* Image = dynamic_cast<TImageObj*>(Waiting)) {
            bool R = false;
            Image->InsertImage(UName, Error, R);
            // One image that needs a new layout is enough; later ones cannot take the request
            // back.
            Reformat = Reformat || R;
        }
        // Serving may have changed the list: the entry is looked up again.
        if (Index < MissingImages.Count() && MissingImages.Objects(Index) == Waiting) MissingImages.Delete(Index);
        Index = MissingImages.IndexOf(UName);
    }
}

void ThtDocument::GetBorder3DColors(TCanvas* Canvas, TColor& Light, TColor& Dark) const {
    // One bit per pixel in one plane leaves two colours, so a light and a dark shade could not be
    // told apart.
    if (Printing && PrintMonoBlack && GetDeviceCaps(Canvas->Handle(), BITSPIXEL) == 1 &&
        GetDeviceCaps(Canvas->Handle(), PLANES) == 1) {
        Light = Dark = 0;
        return;
    }
    Dark = ThemedColorToRGB(clBtnShadow, htseClient);
    // On white, which printing also assumes, a highlight near white would vanish, so a fixed light
    // grey is used.
    Light = Printing || ThemedColorToRGB(BackGround, htseFont) == 0xFFFFFF ? TColor{0xC0C0C0}
                                                                            : ThemedColorToRGB(clBtnHighlight, htseClient);
}

void ThtDocument::CheckGIFList(TObject*) {
    if (FIsCopy || !TheOwner) return;
    // A background covers the whole page, so its frame change repaints all.
    auto* Background = dynamic_cast<ThtGifImage*>(BackgroundImage);
    const bool BackgroundRuns = Background && Background->Gif()->Animate();
    // Noted before the loop, because the background is in AniList too and CheckTime may move it
    // on.
    const int32_t BackgroundFrame = BackgroundRuns ? Background->Gif()->CurrentFrame() : 0;
    for (ThtImage* Image : AniList) {
        auto* Picture = dynamic_cast<ThtGifImage*>(Image);
        // Only pictures painted since the last layout move on.
        if (Picture && Picture->Gif()->ShowIt) Picture->Gif()->CheckTime(TheOwner->PaintPanel());
    }
    if (BackgroundRuns && Background->Gif()->CurrentFrame() != BackgroundFrame) TheOwner->InvalidatePaintPanel();
    // 40 ms allows at most 25 ticks a second.
    if (Timer) Timer->SetInterval(40);
}
