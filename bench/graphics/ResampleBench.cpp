// Resizing and rotating images with each of our resamplers against the
// pixman filter that computes the same, through its transform API, on the
// same pixels, one thread, in one run. pixman works on premultiplied
// a8r8g8b8, so its source is a premultiplied copy of ours, made before the
// clock starts; the results are compared, premultiplied, before a ratio is
// reported.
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

constexpr int Repetitions = 20;

TRaster32 RandomImage(int32_t Width, int32_t Height) {
    std::mt19937 Random(7);
    std::uniform_int_distribution<uint32_t> Color(0, 0xFFFFFFFF);
    TArrayOfColor32 Pixels(size_t(Width) * Height);
    for (TColor32& P : Pixels) P = Color(Random);
    return TRaster32(std::move(Pixels), Width, Height);
}

double BestTime(const std::function<void()>& Work) { return BestTimeOfRuns(Repetitions, Work); }

// The largest difference of a premultiplied channel that still counts as
// the same pixel: the two round their weights differently (ours to 1/255,
// pixman's bilinear to 1/128 of a pixel); and the largest share of pixels
// that may differ more, where a sample falls on a boundary between two
// source pixels and pixman's 16.16 fixed-point position lands on the other
// side.
constexpr int ChannelTolerance = 4;
constexpr double DifferentTolerance = 0.01;

// A filter of pixman's: bilinear, nearest, or a separable convolution of a
// reconstruction and a sampling kernel; and how far its target is moved
// back so that it samples where ours does (see PixmanTransform).
struct TPixmanFilter {
    const char* Name;
    pixman_filter_t Filter;
    double Shift = 0.5;
    pixman_kernel_t Reconstruct = PIXMAN_KERNEL_IMPULSE, Sample = PIXMAN_KERNEL_IMPULSE;
};

// pixman's composite of Src seen through Transform (target to source) into
// a Width x Height target, both made when it is set up.
class TPixmanSide {
public:
    TPixmanSide(TRaster32& Src, int32_t Width, int32_t Height, const pixman_f_transform& Transform,
                const TPixmanFilter& Filter)
        : FPixels(Src.Pixels().size()), FOut(size_t(Width) * Height), FWidth(Width), FHeight(Height) {
        PremultiplyPixelRow(Src.Pixels().data(), FPixels.data(), int32_t(FPixels.size()));
        FSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, Src.Width(), Src.Height(), FPixels.data(), Src.Width() * 4);
        FDst = pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, FOut.data(), Width * 4);
        pixman_transform Fixed;
        pixman_transform_from_pixman_f_transform(&Fixed, &Transform);
        pixman_image_set_transform(FSrc, &Fixed);
        if (Filter.Filter == PIXMAN_FILTER_SEPARABLE_CONVOLUTION) {
            // The kernels' width follows the scale, in source pixels per target pixel.
            const double Scale = std::max(std::hypot(Transform.m[0][0], Transform.m[1][0]), 1.0);
            int Count = 0;
            pixman_fixed_t* Params = pixman_filter_create_separable_convolution(
                &Count, pixman_double_to_fixed(Scale), pixman_double_to_fixed(Scale), Filter.Reconstruct,
                Filter.Reconstruct, Filter.Sample, Filter.Sample, 4, 4);
            pixman_image_set_filter(FSrc, Filter.Filter, Params, Count);
            free(Params);
        } else {
            pixman_image_set_filter(FSrc, Filter.Filter, nullptr, 0);
        }
    }
    ~TPixmanSide() {
        pixman_image_unref(FSrc);
        pixman_image_unref(FDst);
    }
    TPixmanSide(const TPixmanSide&) = delete;
    TPixmanSide& operator=(const TPixmanSide&) = delete;

    void Run() { pixman_image_composite32(PIXMAN_OP_SRC, FSrc, nullptr, FDst, 0, 0, 0, 0, 0, 0, FWidth, FHeight); }
    const TArrayOfColor32& Out() const { return FOut; }

private:
    TArrayOfColor32 FPixels, FOut;
    int32_t FWidth, FHeight;
    pixman_image_t *FSrc, *FDst;
};

// pixman samples a target pixel at its centre, (x + 0.5, y + 0.5), mapped
// into the source, and takes source pixel i's centre at i + 0.5; our point
// samplers map the pixel's corner (x, y) and take pixel i's centre at i, our
// box filter averages the whole pixel. The transform for pixman, of Inverse
// (target to source, row vectors) for a target whose pixel (0, 0) lies at
// Origin, moves the target back by Shift (half a pixel for a point sampler)
// so that both read the same source positions.
pixman_f_transform PixmanTransform(const TMatrixD& Inverse, TPoint Origin, double Shift) {
    const double X0 = Origin.x - Shift, Y0 = Origin.y - Shift;
    pixman_f_transform F{};
    F.m[0][0] = Inverse[0][0];
    F.m[0][1] = Inverse[1][0];
    F.m[0][2] = X0 * Inverse[0][0] + Y0 * Inverse[1][0] + Inverse[2][0];
    F.m[1][0] = Inverse[0][1];
    F.m[1][1] = Inverse[1][1];
    F.m[1][2] = X0 * Inverse[0][1] + Y0 * Inverse[1][1] + Inverse[2][1];
    F.m[2][2] = 1;
    return F;
}

// Our resamplers, each with the pixman filter nearest to it (none for the
// sine-weighted bilinear, which pixman lacks); a shrink goes through our box
// filter, against pixman's box convolution, which averages the whole target
// pixel as ours does. Our nearest resize takes the source pixel under the
// target pixel's corner, where pixman takes a position on a boundary between
// two pixels to the one before: its target moves back a little less.
const TPixmanFilter PixmanNearest{"nearest", PIXMAN_FILTER_NEAREST};
const TPixmanFilter PixmanNearestResize{"nearest", PIXMAN_FILTER_NEAREST, 0.5 - 1.0 / 256};
const TPixmanFilter PixmanBilinear{"bilinear", PIXMAN_FILTER_BILINEAR};
const TPixmanFilter PixmanCubic{"cubic", PIXMAN_FILTER_SEPARABLE_CONVOLUTION, 0.5, PIXMAN_KERNEL_CUBIC};
const TPixmanFilter PixmanBox{"box", PIXMAN_FILTER_SEPARABLE_CONVOLUTION, 0, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX};

const struct {
    const char* Name;
    int32_t* Id;
    const TPixmanFilter* Peer;
} Resamplers[] = {{"nearest", &NearestResamplerId, &PixmanNearest},
                  {"bilinear", &BilinearResamplerId, &PixmanBilinear},
                  {"hermite", &BicubicResamplerId, &PixmanCubic},
                  {"weighted bilinear", &WeightedBilinearResamplerId, nullptr}};

// The share of the pixels inside the source (at least two source pixels
// from its edges, where the two hold the edge differently: ours repeats the
// edge pixel for half a pixel, pixman's fades into transparency) whose
// largest channel difference between our result, premultiplied, and
// pixman's passes ChannelTolerance.
double DifferentShare(const TRaster32& Ours, const TArrayOfColor32& Peer, const TRaster32& Src,
                      const pixman_f_transform& F) {
    TArrayOfColor32 Premultiplied(Ours.Pixels().size());
    PremultiplyPixelRow(Ours.Pixels().data(), Premultiplied.data(), int32_t(Premultiplied.size()));
    size_t Inside = 0, Different = 0;
    for (int32_t Y = 0; Y < Ours.Height(); ++Y)
        for (int32_t X = 0; X < Ours.Width(); ++X) {
            const double U = F.m[0][0] * (X + 0.5) + F.m[0][1] * (Y + 0.5) + F.m[0][2];
            const double V = F.m[1][0] * (X + 0.5) + F.m[1][1] * (Y + 0.5) + F.m[1][2];
            if (U < 2 || V < 2 || U > Src.Width() - 2 || V > Src.Height() - 2) continue;
            ++Inside;
            const size_t I = size_t(Y) * Ours.Width() + X;
            for (int Shift = 0; Shift < 32; Shift += 8)
                if (std::abs(int(Byte(Premultiplied[I] >> Shift)) - int(Byte(Peer[I] >> Shift))) > ChannelTolerance) {
                    ++Different;
                    break;
                }
        }
    return Inside ? double(Different) / Inside : 1;
}

// Times our resampler (Work, into Target made beforehand) and, when it has
// one, pixman's filter, the two taking turns in each round so that a change
// in the machine's load reaches both alike, and prints the ratio when both
// give the same result.
void Measure(const char* Case, const char* Resampler, TRaster32& Src, TRaster32& Target,
             const std::function<void()>& Work, const TPixmanFilter* Peer, const TMatrixD& Inverse, TPoint Origin) {
    Work();
    const double Mpixels = double(Target.Width()) * Target.Height() / 1e6;
    if (!Peer) {
        std::printf("%-22s %-18s | %8.1f | no peer\n", Case, Resampler, Mpixels / BestTime(Work));
        return;
    }
    const pixman_f_transform F = PixmanTransform(Inverse, Origin, Peer->Shift);
    TPixmanSide Pixman(Src, Target.Width(), Target.Height(), F, *Peer);
    const TBestTimes Best = BestTimesInTurns(Repetitions, {Work}, {[&] { Pixman.Run(); }});
    const double Ours = Best.Ours, Theirs = Best.Peer;
    const double Different = DifferentShare(Target, Pixman.Out(), Src, F);
    std::printf("%-22s %-18s | %8.1f | %-9s %8.1f", Case, Resampler, Mpixels / Ours, Peer->Name, Mpixels / Theirs);
    if (Different <= DifferentTolerance)
        std::printf(" %6.3f | %6.3f %%\n", Theirs / Ours, Different * 100);
    else
        std::printf("  differ | %6.3f %%: no ratio\n", Different * 100);
}

// Measures our resampler R as Measure does, and the bilinear one again in
// each narrower form the processor has: AVX2, and SSE2 (the one every
// x86-64 processor has).
template <class TResampler, class TMeasure>
void MeasureEachForm(const TResampler& R, TMeasure MeasureAs) {
    MeasureAs(R.Name);
    if (R.Id != &BilinearResamplerId) return;
    const TVectorWidth Widest = VectorWidth;
    const struct {
        TVectorWidth Width;
        const char* Name;
    } Forms[] = {{vw256, "bilinear, AVX2"}, {vw128, "bilinear, SSE2"}};
    for (const auto& Form : Forms)
        if (Form.Width < Widest) {
            VectorWidth = Form.Width;
            MeasureAs(Form.Name);
        }
    VectorWidth = Widest;
}

void MeasureResize(int32_t From, int32_t To) {
    TRaster32 Src = RandomImage(From, From);
    TMatrixD Inverse = UnitMatrixD;
    ScaleMatrix(Inverse, double(From) / To, double(From) / To);
    char Case[40];
    std::snprintf(Case, sizeof Case, "resize %d -> %d", From, To);
    for (const auto& R : Resamplers) {
        TRaster32 Target(To, To);
        Target.SetResampler(*R.Id);
        const TPixmanFilter* Peer = R.Peer == &PixmanNearest ? &PixmanNearestResize : To < From ? &PixmanBox : R.Peer;
        MeasureEachForm(R, [&](const char* Name) {
            Measure(Case, Name, Src, Target, [&] { Src.ResizeTo(&Target, To, To); }, Peer, Inverse, {0, 0});
        });
    }
}

void MeasureRotation() {
    TRaster32 Src = RandomImage(512, 512);
    TMatrixD M = UnitMatrixD;
    RotateMatrixAround(M, Src.MidPoint(), std::numbers::pi / 6);
    TMatrixD Inverse = M;
    InvertMatrix(Inverse);
    for (const auto& R : Resamplers) {
        TRaster32 Target;
        Target.SetResampler(*R.Id);
        TPoint Origin{};
        const auto Work = [&] { Origin = TransformImageAffine(&Src, &Target, M, false); };
        Work();
        MeasureEachForm(R, [&](const char* Name) {
            Measure("rotate 512 by 30 deg", Name, Src, Target, Work, R.Peer, Inverse, Origin);
        });
    }
}

}  // namespace

int main() {
    std::printf(
        "best of %d runs, ours and pixman's taking turns; Mpixel/s of the target; ratio = pixman's time / ours,\n"
        "when at most %.0f %% of the pixels inside differ by more than %d in a channel\n",
        Repetitions, DifferentTolerance * 100, ChannelTolerance);
    std::printf("%-22s %-18s | %8s | %-9s %8s %6s | pixels that differ\n", "case", "our resampler", "ours", "pixman",
                "", "ratio");
    MeasureResize(256, 16);
    MeasureResize(16, 256);
    MeasureResize(1000, 1002);
    MeasureRotation();
}
