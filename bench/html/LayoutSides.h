// The two sides of the layout benchmarks: our document, parsed once and
// laid out again and again, and litehtml's, whose text is measured through
// a container that reads the advances of the same TrueType faces our native
// canvas measures with, so both break the same words by the same widths.
#pragma once

#include <litehtml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/html/BenchPage.h"
#include "html/css/TrueTypeFaces.h"
#include "html/layout/MeasuringCanvas.h"
#include "tests/html/RecordingViewer.h"

// Ends the benchmark with What when Holds is false.
inline void Require(bool Holds, const std::string& What) {
    if (Holds) return;
    std::fprintf(stderr, "%s\n", What.c_str());
    std::exit(1);
}

// The code point at Text, which moves past it; malformed bytes count as one.
inline char32_t NextCodePoint(const char*& Text) {
    const auto Lead = static_cast<unsigned char>(*Text++);
    const int Trail = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : 0;
    char32_t C = Trail ? Lead & (0x3F >> Trail) : Lead;
    for (int I = 0; I < Trail && (static_cast<unsigned char>(*Text) & 0xC0) == 0x80; ++I)
        C = C << 6 | (static_cast<unsigned char>(*Text++) & 0x3F);
    return C;
}

// litehtml's side of the page: fonts are our native build's TrueType faces
// at the pixel size asked for, measured as our canvas measures them; it
// draws nothing.
class TFaceContainer : public litehtml::document_container {
public:
    int32_t Width = 0;

    litehtml::uint_ptr create_font(const litehtml::tchar_t* FaceName, int Size, int Weight, litehtml::font_style Italic,
                                   unsigned int, litehtml::font_metrics* Metrics) override {
        TFontStyles Style;
        if (Weight >= 600) Style.Include(fsBold);
        if (Italic == litehtml::fontStyleItalic) Style.Include(fsItalic);
        std::string Family = FaceName;
        Family = Family.substr(0, Family.find(','));
        Family.erase(std::remove(Family.begin(), Family.end(), '\''), Family.end());
        ThtTrueTypeFace* Face = ThtTrueTypeFace::Find(String(Family.begin(), Family.end()), Style);
        Require(Face != nullptr, "no face for " + Family);
        // A CSS pixel size is the em, as a negative GDI height is.
        ThtTextMetrics M;
        Face->Measure(-Size, M);
        if (Metrics) {
            Metrics->height = M.tmHeight;
            Metrics->descent = M.tmDescent;
            Metrics->ascent = M.tmHeight - M.tmDescent;
            Metrics->x_height = Metrics->ascent / 2;
        }
        Fonts.push_back({Face, Face->ScaleFor(-Size)});
        return Fonts.size();
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* Text, litehtml::uint_ptr Font) override {
        const TFont& F = Fonts[Font - 1];
        int Width = 0;
        while (*Text) Width += F.Face->Advance(static_cast<Char>(NextCodePoint(Text)), F.Scale);
        return Width;
    }
    int pt_to_px(int Pt) const override { return Pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "Arial"; }
    void get_client_rect(litehtml::position& Client) const override { Client = {0, 0, Width, 900}; }
    void get_media_features(litehtml::media_features& Media) const override {
        Media.type = litehtml::media_type_screen;
        Media.width = Media.device_width = Width;
        Media.height = Media.device_height = 900;
        Media.color = 8;
        Media.resolution = 96;
    }
    void get_language(litehtml::tstring& Language, litehtml::tstring& Culture) const override {
        Language = "en";
        Culture.clear();
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& Size) override {
        Size.width = Size.height = 0;
    }
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}

    // Painting and events: nothing to do for layout.
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override {}
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}

private:
    struct TFont {
        ThtTrueTypeFace* Face;
        double Scale;
    };
    std::vector<TFont> Fonts;
};

// litehtml brings no default sheet: what the page's elements need of one.
inline const char* const MasterSheet =
    "html, body, div, p, h1, h2, h3 { display: block }\n"
    "table { display: table; border-spacing: 2px } tr { display: table-row }\n"
    "thead { display: table-header-group } tbody { display: table-row-group }\n"
    "tfoot { display: table-footer-group } td, th { display: table-cell; padding: 1px }\n"
    "head, style, title, meta, script { display: none }\n"
    "b { font-weight: bold } i { font-style: italic } a { color: #0000ff; text-decoration: underline }\n";

// One side's page, parsed once and laid out again and again.
class TSide {
public:
    virtual ~TSide() = default;
    // Lays the page out Width pixels wide; answers its height.
    virtual int32_t LayOut(int32_t Width) = 0;
};

class TOurs : public TSide {
public:
    explicit TOurs(const std::string& Html) : Document(&Viewer) {
        Viewer.FMarginWidth = 8;
        Viewer.FMarginHeight = 8;
        ParseBenchPage(Document, Html);
    }
    int32_t LayOut(int32_t Width) override {
        int32_t ScrollWidth = 0, Curs = 0;
        return Document.DoLogic(Canvas.get(), 0, Width, 900, 0, ScrollWidth, Curs);
    }

private:
    TRecordingViewer Viewer;
    ThtDocument Document;
    std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas();
};

class TLitehtml : public TSide {
public:
    explicit TLitehtml(const std::string& Html) {
        Context.load_master_stylesheet(MasterSheet);
        Page = litehtml::document::createFromUTF8(Html.c_str(), &Container, &Context);
    }
    int32_t LayOut(int32_t Width) override {
        Container.Width = Width;
        Page->render(Width);
        return Page->height();
    }

private:
    litehtml::context Context;
    TFaceContainer Container;
    litehtml::document::ptr Page;
};
