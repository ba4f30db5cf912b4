// BlurGaussianFastUniform (three box passes each way, alpha-weighted) and a
// plain separable Gaussian written here: a kernel of radius 3 x deviation,
// alpha-weighted the same way, edges held. The plain Gaussian is a floor, not
// a peer: no library's blur is measured, and three box passes only
// approximate a Gaussian, so the two results are not the same (the mean
// channel difference is printed to show how far apart). One thread, in one
// run, on the same random pixels.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "BestTime.h"
#include "graphics/Extra.h"

namespace {

TArrayOfColor32 RandomPixels(int32_t Side) {
    std::mt19937 Random(9);
    std::uniform_int_distribution<uint32_t> Color(0, 0xFFFFFFFF);
    TArrayOfColor32 Pixels(size_t(Side) * Side);
    for (TColor32& P : Pixels) P = Color(Random);
    return Pixels;
}

// One pass of a normalised kernel along lines of Length samples, Step
// apart, in alpha-weighted floats (alpha, then colour times alpha).
void ConvolveLines(const float* Src, float* Dst, int32_t Lines, int32_t Length, ptrdiff_t LineStep, ptrdiff_t Step,
                   const std::vector<float>& Kernel) {
    const int32_t Radius = int32_t(Kernel.size() / 2);
    for (int32_t Line = 0; Line < Lines; ++Line) {
        const float* In = Src + Line * LineStep * 4;
        float* Out = Dst + Line * LineStep * 4;
        for (int32_t I = 0; I < Length; ++I) {
            float Sum[4] = {0, 0, 0, 0};
            for (int32_t K = -Radius; K <= Radius; ++K) {
                const float* Sample = In + std::clamp(I + K, 0, Length - 1) * Step * 4;
                const float W = Kernel[size_t(K + Radius)];
                for (int C = 0; C < 4; ++C) Sum[C] += W * Sample[C];
            }
            std::copy_n(Sum, 4, Out + I * Step * 4);
        }
    }
}

void SeparableGaussian(TArrayOfColor32& Pixels, int32_t Side, int32_t StdDev) {
    const int32_t Radius = 3 * StdDev;
    std::vector<float> Kernel(size_t(2 * Radius + 1));
    float Total = 0;
    for (int32_t K = -Radius; K <= Radius; ++K)
        Total += Kernel[size_t(K + Radius)] = std::exp(-0.5f * K * K / float(StdDev * StdDev));
    for (float& W : Kernel) W /= Total;
    std::vector<float> A(Pixels.size() * 4), B(A.size());
    for (size_t I = 0; I < Pixels.size(); ++I) {
        const TARGB P = TARGB::Of(Pixels[I]);
        const float Alpha = P.A / 255.0f;
        A[I * 4] = Alpha;
        A[I * 4 + 1] = P.R * Alpha;
        A[I * 4 + 2] = P.G * Alpha;
        A[I * 4 + 3] = P.B * Alpha;
    }
    ConvolveLines(A.data(), B.data(), Side, Side, Side, 1, Kernel);
    ConvolveLines(B.data(), A.data(), Side, Side, 1, Side, Kernel);
    for (size_t I = 0; I < Pixels.size(); ++I) {
        const float Alpha = A[I * 4];
        const auto Channel = [Alpha](float V) { return Byte(Alpha > 0 ? std::min(255.0f, V / Alpha + 0.5f) : 0); };
        Pixels[I] = TARGB{Channel(A[I * 4 + 3]), Channel(A[I * 4 + 2]), Channel(A[I * 4 + 1]),
                          Byte(std::min(255.0f, Alpha * 255 + 0.5f))}
                        .Color();
    }
}

void Measure(int32_t Side, int32_t StdDev) {
    const TArrayOfColor32 Pixels = RandomPixels(Side);
    TRaster32 Image(Side, Side);
    const int Repetitions = Side > 1000 ? 3 : 10;
    const double Ours = BestTimeOfRuns(
        Repetitions, [&] { BlurGaussianFastUniform(&Image, Image.Bounds(), StdDev, 2); },
        [&] { Image.AssignPixelArray(TArrayOfColor32(Pixels), Side, Side); });
    TArrayOfColor32 Floor;
    // The floor's time grows with the deviation: one run at the largest.
    const double Plain = BestTimeOfRuns(
        StdDev * Side > 20000 ? 1 : Repetitions, [&] { SeparableGaussian(Floor, Side, StdDev); },
        [&] { Floor = Pixels; });
    TRaster32 Once(Side, Side);
    Once.AssignPixelArray(TArrayOfColor32(Pixels), Side, Side);
    BlurGaussianFastUniform(&Once, Once.Bounds(), StdDev, 2);
    double Difference = 0;
    for (size_t I = 0; I < Floor.size(); ++I)
        for (int Shift = 0; Shift < 32; Shift += 8)
            Difference += std::abs(int(Byte(Once.Pixels()[I] >> Shift)) - int(Byte(Floor[I] >> Shift)));
    std::printf("%4d x %-4d deviation %-3d | %9.2f | %9.2f | %7.2f | %6.2f\n", Side, Side, StdDev, Ours * 1e3,
                Plain * 1e3, Plain / Ours, Difference / (Floor.size() * 4.0));
}

}  // namespace

int main() {
    std::printf("a floor, not a peer: the plain separable Gaussian's time / ours, and the mean channel difference\n");
    std::printf("%-27s | ours ms   | plain ms  | floor x | mean difference\n", "image");
    for (int32_t Side : {512, 2048})
        for (int32_t StdDev : {1, 4, 16, 64}) Measure(Side, StdDev);
}
