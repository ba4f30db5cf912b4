// Decoding GIF files, every frame, against giflib's DGifSlurp on the same
// files in one run: a picture of 1 MP, the same interlaced, 100 frames of
// 500 x 300 and a picture of 16 MP. giflib's encoder makes the files; the
// colour indexes of both decodings are checked equal before timing.
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/html/ProcessorTime.h"
#include "html/pictures/Gif.h"

namespace {

constexpr int Runs = 7;

[[noreturn]] void Fail(const std::string& What) {
    std::fprintf(stderr, "%s\n", What.c_str());
    std::exit(1);
}

// A photograph's worth of variety: smooth ramps, a ripple and noise.
std::vector<GifByteType> Pixels(int Width, int Height, unsigned Seed) {
    std::mt19937 Random(Seed);
    std::vector<GifByteType> Indexes(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Indexes[static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)] =
                static_cast<GifByteType>(X / 3 + Y / 5 + ((X * Y) >> 9) + static_cast<int>(Random() % 4));
    return Indexes;
}

int WriteToVector(GifFileType* File, const GifByteType* Bytes, int Count) {
    auto* Out = static_cast<std::vector<uint8_t>*>(File->UserData);
    Out->insert(Out->end(), Bytes, Bytes + Count);
    return Count;
}

// Frames of Width x Height with a 256-colour global table, by giflib.
std::vector<uint8_t> Encode(int Width, int Height, int Frames, bool Interlaced) {
    std::vector<uint8_t> File;
    int Error = 0;
    GifFileType* Gif = EGifOpen(&File, WriteToVector, &Error);
    if (!Gif) Fail("EGifOpen failed");
    GifColorType Colors[256];
    for (int I = 0; I < 256; ++I)
        Colors[I] = {static_cast<GifByteType>(I), static_cast<GifByteType>(255 - I), static_cast<GifByteType>(I * 7)};
    ColorMapObject* Map = GifMakeMapObject(256, Colors);
    if (EGifPutScreenDesc(Gif, Width, Height, 8, 0, Map) == GIF_ERROR) Fail("EGifPutScreenDesc failed");
    static const int Offsets[] = {0, 4, 2, 1}, Steps[] = {8, 8, 4, 2};
    for (int F = 0; F < Frames; ++F) {
        std::vector<GifByteType> Indexes = Pixels(Width, Height, static_cast<unsigned>(F));
        if (EGifPutImageDesc(Gif, 0, 0, Width, Height, Interlaced, nullptr) == GIF_ERROR)
            Fail("EGifPutImageDesc failed");
        // Interlaced rows go out in the four passes' order.
        for (int Pass = 0; Pass < (Interlaced ? 4 : 1); ++Pass)
            for (int Y = Interlaced ? Offsets[Pass] : 0; Y < Height; Y += Interlaced ? Steps[Pass] : 1)
                if (EGifPutLine(Gif, &Indexes[static_cast<size_t>(Y) * static_cast<size_t>(Width)], Width) == GIF_ERROR)
                    Fail("EGifPutLine failed");
    }
    GifFreeMapObject(Map);
    if (EGifCloseFile(Gif, &Error) == GIF_ERROR) Fail("EGifCloseFile failed");
    return File;
}

struct TReader {
    const std::vector<uint8_t>* File;
    size_t Position;
};

int ReadFromVector(GifFileType* File, GifByteType* Bytes, int Count) {
    auto* Reader = static_cast<TReader*>(File->UserData);
    const size_t N = std::min(static_cast<size_t>(Count), Reader->File->size() - Reader->Position);
    std::memcpy(Bytes, Reader->File->data() + Reader->Position, N);
    Reader->Position += N;
    return static_cast<int>(N);
}

// giflib's decoding of every frame; the caller closes it.
GifFileType* SlurpGiflib(const std::vector<uint8_t>& File) {
    TReader Reader{&File, 0};
    int Error = 0;
    GifFileType* Gif = DGifOpen(&Reader, ReadFromVector, &Error);
    if (!Gif || DGifSlurp(Gif) == GIF_ERROR) Fail("giflib could not read the file");
    return Gif;
}

std::unique_ptr<TMemoryStream> StreamOf(const std::vector<uint8_t>& File) {
    auto Stream = std::make_unique<TMemoryStream>();
    Stream->WriteBuffer(File.data(), static_cast<int64_t>(File.size()));
    return Stream;
}

// Every frame's indexes alike, or the times mean nothing.
void CheckEqual(const std::vector<uint8_t>& File, const char* Name) {
    TGif Ours;
    Ours.LoadFromStream(StreamOf(File).get());
    GifFileType* Peer = SlurpGiflib(File);
    if (Ours.ImageCount() != Peer->ImageCount) Fail(std::string(Name) + ": frame counts differ");
    for (int I = 0; I < Peer->ImageCount; ++I) {
        const SavedImage& Theirs = Peer->SavedImages[I];
        const TGifImageDescriptor& Mine = Ours.GetImageDescriptor(I);
        const size_t Count = static_cast<size_t>(Theirs.ImageDesc.Width) * static_cast<size_t>(Theirs.ImageDesc.Height);
        if (Mine.rPixelList.size() != Count || std::memcmp(Mine.rPixelList.data(), Theirs.RasterBits, Count) != 0)
            Fail(std::string(Name) + ": frame " + std::to_string(I) + " differs");
    }
    int Error = 0;
    DGifCloseFile(Peer, &Error);
}

// The best of Runs rounds for each side, the two taking turns so that a
// change in the machine's load reaches both alike.
void Time(const std::vector<uint8_t>& File, double& Ours, double& Giflib) {
    // Both read the file from memory: ours from a stream, giflib through
    // its reading function.
    const auto Stream = StreamOf(File);
    Ours = Giflib = 1e30;
    for (int I = 0; I < Runs; ++I) {
        Ours = std::min(Ours, ProcessorSeconds([&] {
                            TGif Gif;
                            Gif.LoadFromStream(Stream.get());
                        }));
        Giflib = std::min(Giflib, ProcessorSeconds([&] {
                              int Error = 0;
                              DGifCloseFile(SlurpGiflib(File), &Error);
                          }));
    }
}

}  // namespace

int main() {
    const struct {
        const char* Name;
        int Width, Height, Frames;
        bool Interlaced;
        double Megapixels;
    } Files[] = {
        {"1 MP", 1000, 1000, 1, false, 1},
        {"1 MP interlaced", 1000, 1000, 1, true, 1},
        {"100 frames of 500 x 300", 500, 300, 100, false, 15},
        {"16 MP", 4000, 4000, 1, false, 16},
    };
    std::printf("megapixels/s (best of %d); ratio = giflib's time / ours (above 1: ours is faster)\n", Runs);
    std::printf("%-26s %8s %9s %9s %7s\n", "file", "KB", "ours", "giflib", "ratio");
    for (const auto& F : Files) {
        const std::vector<uint8_t> File = Encode(F.Width, F.Height, F.Frames, F.Interlaced);
        CheckEqual(File, F.Name);
        double Ours = 0, Giflib = 0;
        Time(File, Ours, Giflib);
        std::printf("%-26s %8zu %9.1f %9.1f %7.2f\n", F.Name, File.size() / 1024, F.Megapixels / Ours,
                    F.Megapixels / Giflib, Giflib / Ours);
    }
}
