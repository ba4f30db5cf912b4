// Throughput of BlendRowOver against pixman's OVER operator on the same
// pixels, one thread, in one run. pixman works on premultiplied a8r8g8b8, so
// its rows are premultiplied copies of ours, made before the clock starts.
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "BestTime.h"
#include "graphics/Raster32.h"
#include "graphics/Resamplers.h"

namespace {

constexpr int RowWidth = 1024;
constexpr int RowCount = 256;  // 1 MiB a buffer: source and target stay in the cache
constexpr int Repetitions = 40;
// The largest channel difference that still counts as the same result: ours
// rounds on straight colour, pixman on premultiplied.
constexpr int ChannelTolerance = 2;

// How the pixels of a row are drawn: the share of transparent and opaque
// pixels, the rest translucent.
struct TMix {
    const char* Name;
    double Transparent;
    double Opaque;
};

TArrayOfColor32 RandomPixels(const TMix& Mix, std::mt19937& Random) {
    std::uniform_real_distribution<double> Kind(0, 1);
    std::uniform_int_distribution<uint32_t> Rgb(0, 0xFFFFFF), Alpha(1, 254);
    TArrayOfColor32 Pixels(size_t(RowWidth) * RowCount);
    for (TColor32& Pixel : Pixels) {
        const double K = Kind(Random);
        const uint32_t A = K < Mix.Transparent ? 0 : K < Mix.Transparent + Mix.Opaque ? 255 : Alpha(Random);
        Pixel = A << 24 | Rgb(Random);
    }
    return Pixels;
}

TArrayOfColor32 Premultiplied(const TArrayOfColor32& Pixels) {
    TArrayOfColor32 Result(Pixels.size());
    PremultiplyPixelRow(Pixels.data(), Result.data(), int32_t(Pixels.size()));
    return Result;
}

pixman_image_t* PixmanImage(TArrayOfColor32& Pixels) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, RowWidth, RowCount, Pixels.data(), RowWidth * 4);
}

// The largest difference of a channel between our straight result and
// pixman's premultiplied one, compared premultiplied.
int LargestDifference(const TArrayOfColor32& Ours, const TArrayOfColor32& Peer) {
    const TArrayOfColor32 OursPremultiplied = Premultiplied(Ours);
    int Largest = 0;
    for (size_t I = 0; I < Peer.size(); ++I)
        for (int Shift = 0; Shift < 32; Shift += 8)
            Largest =
                std::max(Largest, std::abs(int(OursPremultiplied[I] >> Shift & 255) - int(Peer[I] >> Shift & 255)));
    return Largest;
}

void Measure(const TMix& Mix) {
    std::mt19937 Random(33);
    const TArrayOfColor32 Src = RandomPixels(Mix, Random), Target = RandomPixels(Mix, Random);
    TArrayOfColor32 Dst(Target.size());
    TArrayOfColor32 PeerSrc = Premultiplied(Src), PeerTarget = Premultiplied(Target), PeerDst(Target.size());
    pixman_image_t* SrcImage = PixmanImage(PeerSrc);
    pixman_image_t* DstImage = PixmanImage(PeerDst);
    // Each run blends over a fresh copy of the target.
    const TBestTimes Best = BestTimesInTurns(
        Repetitions,
        {[&] {
             for (int Row = 0; Row < RowCount; ++Row)
                 BlendRowOver(Dst.data() + size_t(Row) * RowWidth, Src.data() + size_t(Row) * RowWidth, RowWidth);
         },
         [&] { std::memcpy(Dst.data(), Target.data(), Target.size() * sizeof(TColor32)); }},
        {[&] {
             pixman_image_composite32(PIXMAN_OP_OVER, SrcImage, nullptr, DstImage, 0, 0, 0, 0, 0, 0, RowWidth,
                                      RowCount);
         },
         [&] { std::memcpy(PeerDst.data(), PeerTarget.data(), PeerTarget.size() * sizeof(TColor32)); }});
    pixman_image_unref(SrcImage);
    pixman_image_unref(DstImage);
    const double Ours = Best.Ours, Peer = Best.Peer;

    const double Pixels = double(RowWidth) * RowCount / 1e6;
    const int Difference = LargestDifference(Dst, PeerDst);
    if (Difference <= ChannelTolerance)
        std::printf("%-22s | %8.1f / %8.1f = %.3f | %3d\n", Mix.Name, Pixels / Ours, Pixels / Peer, Peer / Ours,
                    Difference);
    else
        std::printf("%-22s | %8.1f / %8.1f  differ | %3d: no ratio\n", Mix.Name, Pixels / Ours, Pixels / Peer,
                    Difference);
}

}  // namespace

int main() {
    std::printf("rows of %d x %d pixels, best of %d runs, ours and pixman's taking turns\n", RowWidth, RowCount, Repetitions);
    std::printf("%-22s | Mpixel/s ours / pixman = ratio | largest channel difference\n", "pixels (both rows)");
    for (const TMix& Mix : {TMix{"all translucent", 0, 0}, TMix{"icon: 50% clear 30% solid", 0.5, 0.3},
                            TMix{"all opaque", 0, 1}, TMix{"all transparent", 1, 0}})
        Measure(Mix);
}
