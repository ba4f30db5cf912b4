// Resizing and rotating images with each of our resamplers against pixman's
// bilinear and nearest filters through its transform API, on the same
// pixels, one thread, in one run. pixman works on premultiplied a8r8g8b8, so
// its source is a premultiplied copy of ours, made before the clock starts.
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numbers>
#include <random>

#include "BestTime.h"
#include "graphics/Resamplers.h"
#include "graphics/Transform.h"

namespace {

constexpr int Repetitions = 10;

TRaster32 RandomImage(int32_t Width, int32_t Height) {
    std::mt19937 Random(7);
    std::uniform_int_distribution<uint32_t> Color(0, 0xFFFFFFFF);
    TArrayOfColor32 Pixels(size_t(Width) * Height);
    for (TColor32& P : Pixels) P = Color(Random);
    return TRaster32(std::move(Pixels), Width, Height);
}

double BestTime(const std::function<void()>& Work) { return BestTimeOfRuns(Repetitions, Work); }

// pixman's time for Src seen through Transform (target to source) into a
// Width x Height target with Filter.
double PixmanTime(TRaster32& Src, int32_t Width, int32_t Height, const pixman_f_transform& Transform,
                  pixman_filter_t Filter) {
    TArrayOfColor32 Pixels(Src.Pixels().size()), Out(size_t(Width) * Height);
    PremultiplyPixelRow(Src.Pixels().data(), Pixels.data(), int32_t(Pixels.size()));
    pixman_image_t* SrcImage =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, Src.Width(), Src.Height(), Pixels.data(), Src.Width() * 4);
    pixman_image_t* DstImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, Out.data(), Width * 4);
    pixman_transform Fixed;
    pixman_transform_from_pixman_f_transform(&Fixed, &Transform);
    pixman_image_set_transform(SrcImage, &Fixed);
    pixman_image_set_filter(SrcImage, Filter, nullptr, 0);
    const double Time = BestTime(
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, SrcImage, nullptr, DstImage, 0, 0, 0, 0, 0, 0, Width, Height); });
    pixman_image_unref(SrcImage);
    pixman_image_unref(DstImage);
    return Time;
}

// The target-to-source transform of Inverse (row vectors) for a target whose
// pixel (0, 0) lies at Origin.
pixman_f_transform PixmanTransform(const TMatrixD& Inverse, TPoint Origin) {
    pixman_f_transform F{};
    F.m[0][0] = Inverse[0][0];
    F.m[0][1] = Inverse[1][0];
    F.m[0][2] = Origin.x * Inverse[0][0] + Origin.y * Inverse[1][0] + Inverse[2][0];
    F.m[1][0] = Inverse[0][1];
    F.m[1][1] = Inverse[1][1];
    F.m[1][2] = Origin.x * Inverse[0][1] + Origin.y * Inverse[1][1] + Inverse[2][1];
    F.m[2][2] = 1;
    return F;
}

const struct {
    const char* Name;
    int32_t* Id;
} Resamplers[] = {{"nearest", &NearestResamplerId},
                  {"bilinear", &BilinearResamplerId},
                  {"hermite", &BicubicResamplerId},
                  {"weighted bilinear", &WeightedBilinearResamplerId}};

void Report(const char* Case, const char* Resampler, int32_t Width, int32_t Height, double Ours, double Bilinear,
            double Nearest) {
    const double Mpixels = double(Width) * Height / 1e6;
    std::printf("%-22s %-18s | %8.1f | %8.1f %6.3f | %8.1f %6.3f\n", Case, Resampler, Mpixels / Ours,
                Mpixels / Bilinear, Bilinear / Ours, Mpixels / Nearest, Nearest / Ours);
}

void MeasureResize(int32_t From, int32_t To) {
    TRaster32 Src = RandomImage(From, From);
    TMatrixD Inverse = UnitMatrixD;
    ScaleMatrix(Inverse, double(From) / To, double(From) / To);
    const pixman_f_transform F = PixmanTransform(Inverse, {0, 0});
    const double Bilinear = PixmanTime(Src, To, To, F, PIXMAN_FILTER_BILINEAR);
    const double Nearest = PixmanTime(Src, To, To, F, PIXMAN_FILTER_NEAREST);
    char Case[40];
    std::snprintf(Case, sizeof Case, "resize %d -> %d", From, To);
    for (const auto& R : Resamplers) {
        TRaster32 Target;
        Target.SetResampler(*R.Id);
        const double Ours = BestTime([&] { Src.ResizeTo(&Target, To, To); });
        Report(Case, R.Name, To, To, Ours, Bilinear, Nearest);
    }
}

void MeasureRotation() {
    TRaster32 Src = RandomImage(512, 512);
    TMatrixD M = UnitMatrixD;
    RotateMatrixAround(M, Src.MidPoint(), std::numbers::pi / 6);
    for (const auto& R : Resamplers) {
        TRaster32 Target;
        Target.SetResampler(*R.Id);
        TPoint Origin{};
        const double Ours = BestTime([&] { Origin = TransformImageAffine(&Src, &Target, M, false); });
        TMatrixD Inverse = M;
        InvertMatrix(Inverse);
        const pixman_f_transform F = PixmanTransform(Inverse, Origin);
        const double Bilinear = PixmanTime(Src, Target.Width(), Target.Height(), F, PIXMAN_FILTER_BILINEAR);
        const double Nearest = PixmanTime(Src, Target.Width(), Target.Height(), F, PIXMAN_FILTER_NEAREST);
        Report("rotate 512 by 30 deg", R.Name, Target.Width(), Target.Height(), Ours, Bilinear, Nearest);
    }
}

}  // namespace

int main() {
    std::printf("best of %d runs; Mpixel/s of the target; ratio = pixman's time / ours\n", Repetitions);
    std::printf("%-22s %-18s | %8s | %15s | %15s\n", "case", "our resampler", "ours", "pixman bilinear",
                "pixman nearest");
    MeasureResize(256, 16);
    MeasureResize(16, 256);
    MeasureResize(1000, 1002);
    MeasureRotation();
}
