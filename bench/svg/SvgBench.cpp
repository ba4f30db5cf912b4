// Draws sets of icon documents at 16, 24, 32, 48 and 256 pixels, and large
// illustrations, with the SVG reader and with librsvg into a cairo image
// surface of the same size, and prints the time of each and their ratio
// (above 1: the reader is faster), once their pixels agree in alpha and
// colour (see ChannelTolerance). The illustrations are drawn at their view
// box's size, 1000 x 800, on both sides. Text is drawn in Liberation Sans,
// which both take from the machine.
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/graphics/BestTime.h"
#include "frame/SysUtils.h"
#include "svg/Reader.h"
#include "tests/support/FontLoading.h"

namespace {

const char* const Icons[] = {
    // A gear-like outline of arcs and lines.
    "<svg viewBox='0 0 24 24'><path d='M12 8a4 4 0 1 0 0 8 4 4 0 1 0 0-8zm-1-6h2l.5 3 2 .8 2.4-1.8 1.4 1.4-1.8 "
    "2.4.8 2 3 .5v2l-3 .5-.8 2 1.8 2.4-1.4 1.4-2.4-1.8-2 .8-.5 3h-2l-.5-3-2-.8-2.4 1.8-1.4-1.4 1.8-2.4-.8-2-3-.5v-2l3-"
    ".5.8-2-1.8-2.4 1.4-1.4 2.4 1.8 2-.8z' fill-rule='evenodd'/></svg>",
    // A folder with a rounded body.
    "<svg viewBox='0 0 24 24'><path d='M2 6c0-1.1.9-2 2-2h5l2 2h9c1.1 0 2 .9 2 2v10c0 1.1-.9 2-2 2H4c-1.1 "
    "0-2-.9-2-2z' fill='#f0b429' stroke='#8d6708' stroke-width='1'/></svg>",
    // A magnifier: a stroked circle and a round-capped handle.
    "<svg viewBox='0 0 24 24'><circle cx='10' cy='10' r='6' fill='none' stroke='#333' stroke-width='2'/>"
    "<line x1='14.5' y1='14.5' x2='21' y2='21' stroke='#333' stroke-width='3' stroke-linecap='round'/></svg>",
    // A check mark in a rounded square, with opacity.
    "<svg viewBox='0 0 24 24'><rect x='2' y='2' width='20' height='20' rx='4' fill='#2b8a3e' opacity='0.8'/>"
    "<polyline points='6,12 10,16 18,8' fill='none' stroke='white' stroke-width='2.5' stroke-linejoin='round' "
    "stroke-linecap='round'/></svg>",
    // A dashed frame around a star.
    "<svg viewBox='0 0 24 24'><rect x='1' y='1' width='22' height='22' fill='none' stroke='#555' "
    "stroke-dasharray='2 2'/><polygon points='12,3 14.6,9 21,9.3 16,13.5 17.6,20 12,16.5 6.4,20 8,13.5 3,9.3 "
    "9.4,9' fill='#e8590c'/></svg>",
    // Curves: a heart of cubic and smooth segments.
    "<svg viewBox='0 0 24 24'><path d='M12 21C5 15 2 12 2 8.5 2 5.4 4.4 3 7.5 3c1.8 0 3.4.9 4.5 2.3C13.1 3.9 14.7 3 "
    "16.5 3 19.6 3 22 5.4 22 8.5 22 12 19 15 12 21z' fill='#c92a2a'/></svg>",
};

const char* const ContainerIcons[] = {
    // A sphere: a radial gradient with a focus, under a linear highlight.
    "<svg viewBox='0 0 24 24'><defs><radialGradient id='s' fx='0.35' fy='0.35'><stop offset='0' "
    "stop-color='#9cf'/><stop offset='0.7' stop-color='#369'/><stop offset='1' stop-color='#123'/></radialGradient>"
    "<linearGradient id='h' x2='0' y2='1'><stop offset='0' stop-color='#fff' stop-opacity='0.8'/><stop "
    "offset='1' stop-color='#fff' stop-opacity='0'/></linearGradient></defs><circle cx='12' cy='12' r='10' "
    "fill='url(#s)'/><ellipse cx='12' cy='7' rx='6' ry='3.5' fill='url(#h)'/></svg>",
    // A masked group: a striped badge seen through a round mask.
    "<svg viewBox='0 0 24 24'><mask id='m'><circle cx='12' cy='12' r='10' fill='white'/><circle cx='12' "
    "cy='12' r='4' fill='black'/></mask><g mask='url(#m)'><rect width='24' height='24' fill='#e67700'/><path "
    "d='M0 6h24v3H0zM0 12h24v3H0zM0 18h24v3H0z' fill='#ffd43b'/></g></svg>",
    // Symbols placed by uses: four scaled copies of one leaf.
    "<svg viewBox='0 0 24 24'><symbol id='l' viewBox='0 0 10 10'><path d='M1 9C1 4 4 1 9 1 9 6 6 9 1 9z' "
    "fill='#2f9e44' stroke='#1b5e20' stroke-width='0.5'/></symbol><use href='#l' width='12' height='12'/><use "
    "href='#l' x='12' width='12' height='12'/><use href='#l' y='12' width='12' height='12'/><use href='#l' "
    "x='12' y='12' width='12' height='12'/></svg>",
};

const char* const EffectIcons[] = {
    // A letter icon: text in a rounded square.
    "<svg viewBox='0 0 24 24'><rect x='1' y='1' width='22' height='22' rx='4' fill='#1971c2'/><text x='12' y='17' "
    "font-family='Liberation Sans' font-size='14' font-weight='bold' fill='white' text-anchor='middle'>Ab</text></svg>",
    // A card with a drop shadow, of primitives both draw: the blurred alpha,
    // moved and half faded, under the card. The region holds the whole
    // shadow (the default one would cut it at a tenth of the card).
    "<svg viewBox='0 0 24 24'><filter id='d' filterUnits='userSpaceOnUse' x='0' y='0' width='24' height='24'>"
    "<feGaussianBlur in='SourceAlpha' stdDeviation='1'/><feOffset dx='1' dy='1.5'/><feComponentTransfer>"
    "<feFuncA type='linear' slope='0.5'/></feComponentTransfer><feMerge><feMergeNode/><feMergeNode "
    "in='SourceGraphic'/></feMerge></filter><rect x='3' y='3' width='16' height='16' rx='2' fill='#f8f9fa' "
    "stroke='#adb5bd' filter='url(#d)'/></svg>",
};

// Forty lines of text, each of a few tspans.
std::string TextPage() {
    std::string Svg = "<svg viewBox='0 0 1000 800' font-family='Liberation Sans' font-size='16'>";
    char Buf[400];
    for (int I = 0; I < 40; ++I) {
        std::snprintf(Buf, sizeof Buf,
                      "<text x='20' y='%d'>Line %d of the page, <tspan font-weight='bold'>set in bold</tspan>, "
                      "<tspan fill='#c92a2a' font-style='italic'>then in red</tspan> and plain again to the end.</text>",
                      20 + I * 19, I + 1);
        Svg += Buf;
    }
    return Svg + "</svg>";
}

// Two hundred polylines with arrow markers at their ends and dots between.
std::string MarkerIllustration() {
    std::string Svg =
        "<svg viewBox='0 0 1000 800'><marker id='a' markerWidth='6' markerHeight='6' viewBox='0 0 10 10' refX='5' "
        "refY='5'><path d='M0 0L10 5L0 10z' fill='#e03131'/></marker><marker id='d'><circle r='1.5' "
        "fill='#1c7ed6'/></marker>";
    char Buf[320];
    for (int I = 0; I < 200; ++I) {
        const double X = std::fmod(I * 97.0, 900), Y = std::fmod(I * 53.0, 740);
        std::snprintf(Buf, sizeof Buf,
                      "<polyline points='%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f' fill='none' stroke='#343a40' "
                      "stroke-width='%d' marker-start='url(#d)' marker-mid='url(#d)' marker-end='url(#a)'/>",
                      X, Y, X + 30, Y + 20, X + 60, Y, X + 90, Y + 30, 1 + I % 3);
        Svg += Buf;
    }
    return Svg + "</svg>";
}

// Shapes filled and stroked with three patterns.
std::string PatternIllustration() {
    std::string Svg =
        "<svg viewBox='0 0 1000 800'><pattern id='p0' patternUnits='userSpaceOnUse' width='20' height='20'><rect "
        "width='10' height='10' fill='#ffa94d'/><circle cx='15' cy='15' r='4' fill='#5c7cfa'/></pattern><pattern "
        "id='p1' viewBox='0 0 8 8' width='16' height='16' patternUnits='userSpaceOnUse'><path d='M0 8L8 0' "
        "stroke='#2b8a3e' stroke-width='1.5'/></pattern><pattern id='p2' patternUnits='userSpaceOnUse' width='12' "
        "height='12'><circle cx='6' cy='6' r='3' fill='#ae3ec9'/></pattern>";
    char Buf[256];
    for (int I = 0; I < 60; ++I) {
        const double X = std::fmod(I * 97.0, 880), Y = std::fmod(I * 53.0, 680);
        std::snprintf(Buf, sizeof Buf,
                      "<rect x='%.1f' y='%.1f' width='120' height='100' rx='12' fill='url(#p%d)' stroke='url(#p%d)' "
                      "stroke-width='6'/>",
                      X, Y, I % 3, (I + 1) % 3);
        Svg += Buf;
    }
    return Svg + "</svg>";
}

// Forty shapes, each blurred.
std::string BlurredIllustration() {
    std::string Svg =
        "<svg viewBox='0 0 1000 800'><filter id='b'><feGaussianBlur stdDeviation='6'/></filter>";
    char Buf[256];
    for (int I = 0; I < 40; ++I) {
        const double X = std::fmod(I * 97.0, 850), Y = std::fmod(I * 53.0, 650);
        std::snprintf(Buf, sizeof Buf, "<ellipse cx='%.1f' cy='%.1f' rx='70' ry='50' fill='#%06x' filter='url(#b)'/>",
                      X + 75, Y + 75, (I * 2654435761u) & 0xFFFFFF);
        Svg += Buf;
    }
    return Svg + "</svg>";
}

// Liberation Sans joins the reader's font manager; librsvg finds it through
// fontconfig.
bool LoadLiberationSans() {
    bool Loaded = false;
    for (const char* Name : {"Regular", "Bold", "Italic", "BoldItalic"})
        Loaded |= AddFontFile(std::string("/usr/share/fonts/truetype/liberation/LiberationSans-") + Name + ".ttf");
    return Loaded;
}

// Groups with opacity, gradients and clip paths over a 1000 x 800 view box.
std::string GroupIllustration() {
    std::string Svg =
        "<svg viewBox='0 0 1000 800'><defs><linearGradient id='a' x2='1' y2='1'><stop offset='0' "
        "stop-color='#ff6b6b'/><stop offset='0.5' stop-color='#fcc419'/><stop offset='1' stop-color='#51cf66'/>"
        "</linearGradient><radialGradient id='b'><stop offset='0' stop-color='#fff'/><stop offset='1' "
        "stop-color='#1c7ed6'/></radialGradient><clipPath id='c'><circle cx='500' cy='400' r='380'/></clipPath>"
        "</defs><g clip-path='url(#c)'>";
    char Buf[320];
    for (int I = 0; I < 60; ++I) {
        const double X = std::fmod(I * 97.0, 900), Y = std::fmod(I * 53.0, 700);
        std::snprintf(Buf, sizeof Buf,
                      "<g opacity='0.%d' transform='translate(%.1f %.1f)'><rect width='120' height='80' rx='10' "
                      "fill='url(#a)'/><circle cx='60' cy='40' r='30' fill='url(#b)' stroke='#222'/></g>",
                      5 + I % 5, X, Y);
        Svg += Buf;
    }
    return Svg + "</g></svg>";
}

// Many shapes over a 1000 x 800 view box.
std::string Illustration() {
    std::string Svg = "<svg viewBox='0 0 1000 800'>";
    char Buf[256];
    for (int I = 0; I < 300; ++I) {
        const double X = std::fmod(I * 97.0, 950), Y = std::fmod(I * 53.0, 750);
        std::snprintf(Buf, sizeof Buf,
                      "<path d='M%.1f %.1fc30 -40 70 -40 100 0s70 40 100 0' fill='#%06x' stroke='#222' "
                      "stroke-width='%d' opacity='0.7'/>",
                      X, Y, (I * 2654435761u) & 0xFFFFFF, 1 + I % 4);
        Svg += Buf;
        std::snprintf(Buf, sizeof Buf, "<circle cx='%.1f' cy='%.1f' r='%d' fill='#%06x'/>", Y, X * 0.8, 5 + I % 30,
                      (I * 40503u) & 0xFFFFFF);
        Svg += Buf;
    }
    return Svg + "</svg>";
}

// Two drawings count as the same when at most DifferentTolerance of the
// pixels either covers differ in a premultiplied channel (alpha or colour)
// by more than ChannelTolerance: our rasteriser gives 318 of alpha per unit
// of covered area (full from 0.8 of a pixel) where librsvg gives 255, so an
// edge pixel may differ by up to 51 in alpha, and its premultiplied colour
// by as much at most.
constexpr int ChannelTolerance = 56;
constexpr double DifferentTolerance = 0.02;

// The pixels either drawing covers, and those among them that differ beyond
// ChannelTolerance in alpha, or in colour alone, summed over the documents.
size_t CoveredPixels = 0, AlphaDifferent = 0, ColourDifferent = 0;

// Colour channel Shift of Pixel, premultiplied by its alpha unless it is so already.
int Premultiplied(uint32_t Pixel, int Shift, bool IsPremultiplied) {
    const int Channel = int(Pixel >> Shift) & 0xFF;
    return IsPremultiplied ? Channel : (Channel * int(Pixel >> 24) + 127) / 255;
}

void Compare(const TRaster32& Ours, const uint32_t* Peer) {
    const uint32_t* Pixels = Ours.Pixels().data();
    for (size_t I = 0; I < Ours.Pixels().size(); ++I) {
        const int A = int(Pixels[I] >> 24), B = int(Peer[I] >> 24);
        if (A == 0 && B == 0) continue;
        ++CoveredPixels;
        if (std::abs(A - B) > ChannelTolerance) {
            ++AlphaDifferent;
            continue;
        }
        for (int Shift : {0, 8, 16})
            if (std::abs(Premultiplied(Pixels[I], Shift, Ours.IsPreMultiplied()) - Premultiplied(Peer[I], Shift, true)) >
                ChannelTolerance) {
                ++ColourDifferent;
                break;
            }
    }
}

// Cold: every run loads the document afresh (for the reader, a new reader
// with an empty glyph cache); warm: one loaded document drawn again.
double TimeReader(const std::string& Svg, int32_t Width, int32_t Height, int Runs, bool Cold, TRaster32& Img) {
    const String Text = UTF8Decode(Svg);
    auto Reader = std::make_unique<TSvgReader>();
    if (!Reader->LoadFromString(Text)) std::fprintf(stderr, "reader: load failed\n");
    return BestTimeOfRuns(Runs, [&] {
        if (Cold) {
            Reader = std::make_unique<TSvgReader>();
            Reader->LoadFromString(Text);
        }
        Img.SetSize(Width, Height);
        Reader->DrawImage(&Img, true);
    });
}

RsvgHandle* LoadRsvg(const std::string& Svg) {
    GError* Error = nullptr;
    RsvgHandle* Handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(Svg.data()), Svg.size(), &Error);
    if (!Handle) std::fprintf(stderr, "librsvg: %s\n", Error ? Error->message : "load failed");
    return Handle;
}

// librsvg's time into a cairo surface made for each run, as the reader sizes
// its image; the last run's surface is kept in Surface for the comparison.
double TimeRsvg(const std::string& Svg, int32_t Width, int32_t Height, int Runs, bool Cold,
                cairo_surface_t*& Surface) {
    RsvgHandle* Handle = LoadRsvg(Svg);
    if (!Handle) return 0;
    const RsvgRectangle Viewport = {0, 0, double(Width), double(Height)};
    const double Best = BestTimeOfRuns(Runs, [&] {
        if (Cold) {
            g_object_unref(Handle);
            Handle = LoadRsvg(Svg);
        }
        if (Surface) cairo_surface_destroy(Surface);
        Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
        cairo_t* Cr = cairo_create(Surface);
        rsvg_handle_render_document(Handle, Cr, &Viewport, nullptr);
        cairo_destroy(Cr);
        cairo_surface_flush(Surface);
    });
    g_object_unref(Handle);
    return Best;
}

// Per size: both totals over the icons, or the one illustration. Every row
// prints; one without a ratio says why.
void Report(const char* Name, const std::vector<std::string>& Docs, int32_t Width, int32_t Height, int Runs,
            bool Cold = false) {
    double Reader = 0, Rsvg = 0;
    CoveredPixels = AlphaDifferent = ColourDifferent = 0;
    bool Drawn = true;
    for (const std::string& Doc : Docs) {
        TRaster32 Img;
        cairo_surface_t* Surface = nullptr;
        Reader += TimeReader(Doc, Width, Height, Runs, Cold, Img);
        Rsvg += TimeRsvg(Doc, Width, Height, Runs, Cold, Surface);
        if (!Surface) {
            Drawn = false;
            continue;
        }
        Compare(Img, reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(Surface)));
        cairo_surface_destroy(Surface);
    }
    std::printf("%-15s %4d x %-4d reader %9.1f us  librsvg %9.1f us  ", Name, Width, Height, Reader * 1e6, Rsvg * 1e6);
    if (!Drawn) {
        std::printf("librsvg drew nothing: no ratio\n");
        return;
    }
    const double Covered = double(std::max<size_t>(CoveredPixels, 1));
    const double Alpha = AlphaDifferent / Covered, Colour = ColourDifferent / Covered;
    if (Alpha + Colour <= DifferentTolerance)
        std::printf("ratio %5.2f  different %5.2f %%\n", Rsvg / Reader, (Alpha + Colour) * 100);
    else
        std::printf("different %5.2f %% of the pixels (%.2f %% in alpha, %.2f %% in colour): no ratio\n",
                    (Alpha + Colour) * 100, Alpha * 100, Colour * 100);
}

}  // namespace

int main() {
    const std::vector<std::string> IconDocs(std::begin(Icons), std::end(Icons));
    const std::vector<std::string> ContainerDocs(std::begin(ContainerIcons), std::end(ContainerIcons));
    for (int32_t Size : {16, 24, 32, 48, 256}) Report("icons (6)", IconDocs, Size, Size, 200);
    for (int32_t Size : {16, 24, 32, 48, 256}) Report("containers (3)", ContainerDocs, Size, Size, 200);
    Report("illustration", {Illustration()}, 1000, 800, 10);
    Report("groups", {GroupIllustration()}, 1000, 800, 10);
    if (!LoadLiberationSans()) std::fprintf(stderr, "no Liberation Sans (fonts-liberation): texts draw nothing\n");
    const std::vector<std::string> EffectDocs(std::begin(EffectIcons), std::end(EffectIcons));
    for (int32_t Size : {16, 24, 32, 48, 256}) Report("text+shadow (2)", EffectDocs, Size, Size, 200);
    Report("text page cold", {TextPage()}, 1000, 800, 10, true);
    Report("text page warm", {TextPage()}, 1000, 800, 10);
    Report("markers", {MarkerIllustration()}, 1000, 800, 10);
    Report("patterns", {PatternIllustration()}, 1000, 800, 10);
    Report("blurred", {BlurredIllustration()}, 1000, 800, 10);
    return 0;
}
