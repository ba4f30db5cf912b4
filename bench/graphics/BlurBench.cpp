// BlurGaussianFastUniform (three box passes each way, alpha-weighted; for
// the smaller deviations their weights as one kernel each way) against
// libvips' gaussblur, one thread each, in one run, on the same
// random pixels. Ours blurs straight colour weighted by alpha, which is a
// blur of premultiplied colour: libvips is given the premultiplied pixels
// (made before the clock starts) and blurs the four bands alike. Three box
// passes only approximate a Gaussian, so before a ratio is printed the two
// results are compared, ours premultiplied afterwards, on the pixels that
// neither side's edge handling reaches: each channel may differ by what the
// difference of the two kernels allows (255 times the summed absolute
// difference of their weights) and what the rounding of each pass adds.
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "BestTime.h"
#include "graphics/Extra.h"
#include "graphics/Resamplers.h"

namespace {

constexpr int32_t Repeats = 2;  // three box passes each way
// libvips' kernel ends where its weights fall below this share of the
// centre's (its default is 0.2, which cuts a Gaussian at 1.8 deviations).
constexpr double MinAmplitude = 0.01;
// Per channel: half a step for each of our six passes' rounding and for the
// premultiplication of their result (each of colour and alpha), and a step
// for libvips' own.
constexpr double RoundingAllowance = 8;

TArrayOfColor32 RandomPixels(int32_t Side) {
    std::mt19937 Random(9);
    std::uniform_int_distribution<uint32_t> Color(0, 0xFFFFFFFF);
    TArrayOfColor32 Pixels(size_t(Side) * Side);
    for (TColor32& P : Pixels) P = Color(Random);
    return Pixels;
}

TArrayOfColor32 Premultiplied(const TArrayOfColor32& Pixels) {
    TArrayOfColor32 Result(Pixels.size());
    PremultiplyPixelRow(Pixels.data(), Result.data(), int32_t(Pixels.size()));
    return Result;
}

// The weights of one axis of our blur: its box passes convolved.
std::vector<double> OurKernel(int32_t StdDev) {
    std::vector<double> Kernel = {1};
    for (int32_t Radius : GaussBoxSizes(StdDev, Repeats + 1)) {
        std::vector<double> Wider(Kernel.size() + 2 * size_t(Radius), 0.0);
        for (size_t I = 0; I < Kernel.size(); ++I)
            for (size_t K = 0; K <= 2 * size_t(Radius); ++K) Wider[I + K] += Kernel[I] / (2 * Radius + 1);
        Kernel = std::move(Wider);
    }
    return Kernel;
}

// The weights of one axis of libvips' blur, read from the mask it builds.
std::vector<double> VipsKernel(double Sigma) {
    VipsImage* Mask = nullptr;
    if (vips_gaussmat(&Mask, Sigma, MinAmplitude, "separable", TRUE, "precision", VIPS_PRECISION_INTEGER, nullptr))
        throw std::runtime_error(vips_error_buffer());
    std::vector<double> Kernel(size_t(Mask->Xsize));
    for (int X = 0; X < Mask->Xsize; ++X) Kernel[size_t(X)] = *VIPS_MATRIX(Mask, X, 0);
    g_object_unref(Mask);
    double Sum = 0;
    for (double W : Kernel) Sum += W;
    for (double& W : Kernel) W /= Sum;
    return Kernel;
}

// The summed absolute difference of the two separable kernels' weights in
// two dimensions, the two centred on each other.
double KernelDifference(const std::vector<double>& A, const std::vector<double>& B) {
    const size_t Size = std::max(A.size(), B.size());
    const auto Centred = [Size](const std::vector<double>& K) {
        std::vector<double> Result(Size, 0.0);
        std::copy(K.begin(), K.end(), Result.begin() + ptrdiff_t((Size - K.size()) / 2));
        return Result;
    };
    const std::vector<double> Ca = Centred(A), Cb = Centred(B);
    double Sum = 0;
    for (size_t Y = 0; Y < Size; ++Y)
        for (size_t X = 0; X < Size; ++X) Sum += std::abs(Ca[Y] * Ca[X] - Cb[Y] * Cb[X]);
    return Sum;
}

// libvips' blur of premultiplied pixels into Result.
void VipsBlur(const TArrayOfColor32& Pixels, int32_t Side, double Sigma, TArrayOfColor32& Result) {
    VipsImage* In =
        vips_image_new_from_memory(Pixels.data(), Pixels.size() * sizeof(TColor32), Side, Side, 4, VIPS_FORMAT_UCHAR);
    VipsImage* Out = nullptr;
    if (!In || vips_gaussblur(In, &Out, Sigma, "min_ampl", MinAmplitude, nullptr))
        throw std::runtime_error(vips_error_buffer());
    size_t Size = 0;
    void* Memory = vips_image_write_to_memory(Out, &Size);
    g_object_unref(Out);
    g_object_unref(In);
    if (!Memory || Size != Result.size() * sizeof(TColor32)) throw std::runtime_error(vips_error_buffer());
    std::copy_n(static_cast<const TColor32*>(Memory), Result.size(), Result.data());
    g_free(Memory);
}

// The largest channel difference between two images of Side x Side pixels,
// Margin pixels in from every edge.
int LargestDifferenceInside(const TColor32* A, const TColor32* B, int32_t Side, int32_t Margin) {
    int Largest = 0;
    for (int32_t Y = Margin; Y < Side - Margin; ++Y)
        for (int32_t X = Margin; X < Side - Margin; ++X) {
            const size_t I = size_t(Y) * Side + X;
            for (int Shift = 0; Shift < 32; Shift += 8)
                Largest = std::max(Largest, std::abs(int(Byte(A[I] >> Shift)) - int(Byte(B[I] >> Shift))));
        }
    return Largest;
}

void Measure(int32_t Side, int32_t StdDev) {
    const TArrayOfColor32 Pixels = RandomPixels(Side);
    const TArrayOfColor32 PeerPixels = Premultiplied(Pixels);
    TRaster32 Image(Side, Side);
    TArrayOfColor32 PeerResult(Pixels.size());
    const TBestTimes Best = BestTimesInTurns(Side > 1000 ? 3 : 10,
                                             {[&] { BlurGaussianFastUniform(&Image, Image.Bounds(), StdDev, Repeats); },
                                              [&] { Image.AssignPixelArray(TArrayOfColor32(Pixels), Side, Side); }},
                                             {[&] { VipsBlur(PeerPixels, Side, StdDev, PeerResult); }});
    const TArrayOfColor32 Ours = Premultiplied(Image.Pixels());

    const std::vector<double> Box = OurKernel(StdDev), Gauss = VipsKernel(StdDev);
    const double Tolerance = 255 * KernelDifference(Box, Gauss) + RoundingAllowance;
    // Ours repeats a line's first pixel and fades past its last; libvips
    // repeats the edge pixels on both sides.
    const int32_t Margin = int32_t(std::max(Box.size(), Gauss.size()) / 2) + 1;
    const int Largest = LargestDifferenceInside(Ours.data(), PeerResult.data(), Side, Margin);
    std::printf("%4d x %-4d deviation %-3d | %9.2f | %9.2f | ", Side, Side, StdDev, Best.Ours * 1e3, Best.Peer * 1e3);
    if (Largest <= Tolerance)
        std::printf("%6.3f | %3d of %5.1f\n", Best.Peer / Best.Ours, Largest, Tolerance);
    else
        std::printf("differ | %3d beyond %5.1f: no ratio\n", Largest, Tolerance);
}

}  // namespace

int main(int, char** Argv) {
    if (VIPS_INIT(Argv[0])) return 1;
    vips_concurrency_set(1);
    vips_cache_set_max(0);  // each call computes the blur again
    std::printf(
        "best of 10 rounds (3 at 2048), ours and libvips' taking turns; ratio = libvips' time / ours,\n"
        "when no channel inside differs by more than the kernels' difference and the rounding allow\n");
    std::printf("%-27s | ours ms   | vips ms   | ratio  | largest difference of allowed\n", "image");
    for (int32_t Side : {512, 2048})
        for (int32_t StdDev : {1, 4, 16, 64}) Measure(Side, StdDev);
    vips_shutdown();
}
