// The measuring canvas under GDI answers for each font what the font put on
// a canvas of the same device answers (ThtFont.AssignToCanvas, as the text
// is drawn): runs of many fonts measured in any order, more fonts than it
// keeps at hand, words measured again, justified lines, and canvases whose
// units are not a display's pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/MetafileCanvas.h"
#include "html/css/Fonts.h"
#include "html/layout/MeasuringCanvas.h"

namespace {

const String Text = L"keyboard indicator shows Caps Lock";
const String Word = L"indicator";  // a word, whose extent a device may keep

struct TMeasure {
    TSize Extent{0, 0};
    int32_t Fit = 0;  // of Text in half its extent
    bool operator==(const TMeasure& Other) const {
        return Extent.cx == Other.Extent.cx && Extent.cy == Other.Extent.cy && Fit == Other.Fit;
    }
};

void PrintTo(const TMeasure& M, std::ostream* Out) {
    *Out << M.Extent.cx << " x " << M.Extent.cy << ", " << M.Fit << " fit";
}

// Fonts of four faces, three sizes and two weights, and letter-spaced and
// italic ones: more than the canvas keeps devices for.
std::vector<std::unique_ptr<ThtFont>> ManyFonts() {
    std::vector<std::unique_ptr<ThtFont>> Fonts;
    const auto Add = [&](const String& Name, int32_t Height, TFontStyles Style, int32_t CharExtra) {
        auto Font = std::make_unique<ThtFont>();
        Font->SetName(Name);
        Font->SetHeight(Height);
        Font->SetStyle(Style);
        Font->CharExtra = CharExtra;
        Fonts.push_back(std::move(Font));
    };
    for (const String Name : {L"Arial", L"Times New Roman", L"Courier New", L"Tahoma"})
        for (int32_t Height : {-11, -16, -24})
            for (TFontStyles Style : {TFontStyles{}, TFontStyles{fsBold}}) Add(Name, Height, Style, 0);
    Add(L"Arial", -16, {}, 3);
    Add(L"Arial", -16, {fsItalic}, 0);
    return Fonts;
}

// What Font on Canvas measures of S, justified by Extra pixels over Spaces.
TMeasure MeasuredOn(TCanvas& Canvas, ThtFont& Font, const String& S, int32_t Extra = 0, int32_t Spaces = 0) {
    Font.AssignToCanvas(&Canvas);
    HDC DC = Canvas.TextHandle();
    SetTextJustification(DC, Extra, Spaces);
    TMeasure M;
    GetTextExtentPoint32W(DC, S.data(), static_cast<int>(S.size()), &M.Extent);
    INT Fit = 0;
    SIZE Size;
    GetTextExtentExPointW(DC, S.data(), static_cast<int>(S.size()), M.Extent.cx / 2, &Fit, nullptr, &Size);
    M.Fit = Fit;
    SetTextJustification(DC, 0, 0);
    return M;
}

TMeasure MeasuredBy(ThtMeasuringCanvas& Measuring, ThtFont& Font, const String& S) {
    Measuring.SelectFont(Font);
    TMeasure M;
    M.Extent = Measuring.TextExtent(S.data(), static_cast<int32_t>(S.size()));
    TSize Size;
    if (!Measuring.TextExtentEx(S.data(), static_cast<int32_t>(S.size()), M.Extent.cx / 2, M.Fit, Size)) M.Fit = -1;
    return M;
}

// Where a measuring canvas measures: on the canvas of a surface, or (none)
// on a device of its own, the screen's kind.
struct TSurface {
    virtual ~TSurface() = default;
    virtual TCanvas* Canvas() { return nullptr; }
};

// A bitmap of the screen's kind, measured in its pixels.
struct TBitmapSurface : TSurface {
    TBitmap Bitmap{16, 16};
    TCanvas* Canvas() override { return Bitmap.Canvas(); }
};

// A bitmap whose logical units are half its pixels, as a printed page maps
// the document's pixels to the printer's.
struct TMappedSurface : TBitmapSurface {
    TMappedSurface() {
        HDC DC = Bitmap.Canvas()->Handle();
        SetMapMode(DC, MM_ANISOTROPIC);
        SetWindowExtEx(DC, 1, 1, nullptr);
        SetViewportExtEx(DC, 2, 2, nullptr);
    }
};

// An enhanced metafile recorded for the screen.
struct TMetafileSurface : TSurface {
    TMetafile Metafile;
    TMetafileCanvas Recording{&Metafile, nullptr};
    TCanvas* Canvas() override { return &Recording; }
};

template <class T>
std::unique_ptr<TSurface> Make() {
    return std::make_unique<T>();
}

const struct {
    const char* Name;
    std::unique_ptr<TSurface> (*Make)();
} SurfaceCases[] = {
    {"its own device", Make<TSurface>},
    {"a bitmap's canvas", Make<TBitmapSurface>},
    {"a canvas mapped to twice the pixels", Make<TMappedSurface>},
    {"a metafile's canvas", Make<TMetafileSurface>},
};

// A measuring canvas on one surface of a case and, on another of its kind,
// the canvas whose answers it must give.
struct TSurfacePair {
    std::unique_ptr<TSurface> Measured, Expected;
    TBitmapSurface Screen;  // answers for a measuring canvas of its own

    template <class TCase>
    explicit TSurfacePair(const TCase& Case) : Measured(Case.Make()), Expected(Case.Make()) {}
    std::unique_ptr<ThtMeasuringCanvas> Measuring() {
        TCanvas* Canvas = Measured->Canvas();
        return Canvas ? CreateMeasuringCanvas(Canvas) : CreateMeasuringCanvas();
    }
    TCanvas& Reference() {
        TCanvas* Canvas = Expected->Canvas();
        return Canvas ? *Canvas : *Screen.Canvas();
    }
};

}  // namespace

// Fonts taken in order, backwards and by strides, as runs alternate fonts,
// each measure a line and a word as the font on a canvas of the same kind.
TEST(MeasuringCanvas, EachRunIsMeasuredInItsOwnFontWhateverCameBefore) {
    std::vector<std::unique_ptr<ThtFont>> Fonts = ManyFonts();
    const size_t N = Fonts.size();
    std::vector<size_t> Order;
    for (size_t I = 0; I < N; ++I) Order.push_back(I);
    for (size_t I = N; I-- > 0;) Order.push_back(I);
    for (size_t I = 0; I < 3 * N; ++I) Order.push_back(I * 7 % N);
    for (const auto& Case : SurfaceCases) {
        SCOPED_TRACE(Case.Name);
        TSurfacePair Pair(Case);
        const std::unique_ptr<ThtMeasuringCanvas> Measuring = Pair.Measuring();
        for (const String& S : {Text, Word}) {
            SCOPED_TRACE(S == Text ? "a line" : "a word");
            std::vector<TMeasure> Expected;
            for (auto& Font : Fonts) Expected.push_back(MeasuredOn(Pair.Reference(), *Font, S));
            // The fonts must tell apart, or the order could not show a mix-up.
            EXPECT_NE(Expected[0], Expected[1]);
            EXPECT_NE(Expected[N - 2], Expected[2]);

            for (size_t I : Order) {
                SCOPED_TRACE(testing::Message() << "font " << I);
                EXPECT_EQ(MeasuredBy(*Measuring, *Fonts[I], S), Expected[I]);
            }
        }
    }
}

// A justified line spreads its extra pixels over its spaces in every font
// measured while it is set, and only then.
TEST(MeasuringCanvas, JustificationHoldsForEveryFontUntilItIsReset) {
    const String Line = L"a b c d";  // three spaces
    constexpr int32_t Extra = 12, Spaces = 3;
    std::vector<std::unique_ptr<ThtFont>> Fonts = ManyFonts();
    ThtFont& First = *Fonts[0];
    ThtFont& Second = *Fonts[7];
    for (const auto& Case : SurfaceCases) {
        SCOPED_TRACE(Case.Name);
        TSurfacePair Pair(Case);
        const TMeasure Plain = MeasuredOn(Pair.Reference(), First, Line);
        const TMeasure FirstJustified = MeasuredOn(Pair.Reference(), First, Line, Extra, Spaces);
        const TMeasure SecondJustified = MeasuredOn(Pair.Reference(), Second, Line, Extra, Spaces);
        if (FirstJustified.Extent.cx == Plain.Extent.cx) GTEST_SKIP() << "Wine leaves SetTextJustification out of GetTextExtentPoint32W";

        const std::unique_ptr<ThtMeasuringCanvas> Measuring = Pair.Measuring();
        EXPECT_EQ(MeasuredBy(*Measuring, First, Line), Plain);
        Measuring->SetTextJustification(Extra, Spaces);
        EXPECT_EQ(MeasuredBy(*Measuring, First, Line), FirstJustified);
        EXPECT_EQ(MeasuredBy(*Measuring, Second, Line), SecondJustified);
        EXPECT_EQ(MeasuredBy(*Measuring, First, Line), FirstJustified);
        Measuring->SetTextJustification(0, 0);
        EXPECT_EQ(MeasuredBy(*Measuring, First, Line), Plain);
    }
}
