// A block's background picture: placed and repeated over its padding box on
// top of the background colour, made again when the box changes, shown once
// a late picture comes, dropped when it fails, and left out of prints that
// leave out backgrounds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "frame/Graphics.h"
#include "html/pictures/ImageCache.h"
#include "tests/html/BlockPages.h"
#include "tests/html/ImagePictures.h"
#include "tests/html/PaintedColors.h"

namespace {

uint32_t AllRed(int32_t, int32_t) { return 0xFFFF0000; }

// A 1 x 40 strip: red above, blue from row 20.
uint32_t RedOverBlue(int32_t, int32_t Y) { return Y < 20 ? 0xFFFF0000 : 0xFF0000FF; }

class BlockBackground : public testing::Test, protected TPaintedBlockPage {
protected:
    BlockBackground() {
        Cache.SetSorted(true);
        Document.ImageCache = &Cache;
        Document.ShowImages = true;
        Files[L"red4.png"] = PngPicture(4, 4, AllRed, false);
        Files[L"strip.png"] = PngPicture(1, 40, RedOverBlue, false);
        Files[L"red4.bmp"] = BmpPicture(4, 4, AllRed);
        Files[L"broken.png"] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0};
        Document.GetImage = [this](TObject*, const String& Src, TStream*& Stream) {
            if (Src == L"late.png") {
                Stream = DelayImageStream;
                return;
            }
            const auto It = Files.find(Src);
            if (It == Files.end()) return;
            auto* Memory = new TMemoryStream;
            Memory->WriteBuffer(It->second.data(), static_cast<int64_t>(It->second.size()));
            Stream = Memory;
        };
        Document.GottenImage = [](TObject*, const String&, TStream*& Stream) {
            if (Stream != DelayImageStream && Stream != NoImageStream) delete Stream;
        };
    }
    ~BlockBackground() override {
        Copy.reset();
        Document.Clear();
        Document.ImageCache = nullptr;
    }

    // Lays Html out Width wide and paints it on paper.
    void Show(const String& Html, int32_t Width = 200) {
        LayOut(Html, Width);
        Paint(Document);
    }
    void ExpectPixels(const std::vector<TProbe>& Probes) {
        for (const TProbe& P : Probes) EXPECT_EQ(Bitmap.Canvas()->Pixels(P.X, P.Y), P.Color) << P.X << "," << P.Y;
    }

    ThtImageCache Cache;
    std::map<String, TBytes> Files;
    std::unique_ptr<ThtDocument> Copy;
};

struct TBackgroundCase {
    const char* Name;
    const wchar_t* Style;  // of a DIV 40 high at the page's top left, 200 wide
    std::vector<TProbe> Probes;
};

const TBackgroundCase BackgroundCases[] = {
    {"no-repeat at 10px 5px: one tile, the colour around it",
     L"background:#00ff00 url(red4.png) no-repeat 10px 5px",
     {{10, 5, Red}, {13, 8, Red}, {9, 5, Green}, {14, 8, Green}, {10, 4, Green}, {10, 9, Green}, {150, 30, Green}}},
    {"an opaque bitmap no-repeat: the colour around it, not black",
     L"background:#00ff00 url(red4.bmp) no-repeat 10px 5px",
     {{10, 5, Red}, {13, 8, Red}, {9, 5, Green}, {14, 8, Green}, {150, 30, Green}}},
    {"no-repeat without a colour: the paper shows around the tile",
     L"background:url(red4.png) no-repeat right bottom",
     {{196, 36, Red}, {199, 39, Red}, {195, 36, Paper}, {196, 35, Paper}, {5, 5, Paper}}},
    {"repeat-x at 12px: one row of tiles across the box",
     L"background:#00ff00 url(red4.png) repeat-x 0 12px",
     {{0, 12, Red}, {101, 15, Red}, {199, 13, Red}, {100, 11, Green}, {100, 16, Green}, {100, 30, Green}}},
    {"a 1 x 40 strip repeated across: red above, blue below",
     L"background:#00ff00 url(strip.png) repeat-x",
     {{0, 0, Red}, {120, 19, Red}, {199, 10, Red}, {0, 20, Blue}, {150, 39, Blue}, {150, 40, Paper}}},
    {"repeated both ways the picture covers the padding box",
     L"background:#00ff00 url(red4.png); padding:5px",
     {{0, 0, Red}, {199, 49, Red}, {100, 25, Red}, {100, 50, Paper}}},
    {"a picture that fails to load leaves the colour",
     L"background:#00ff00 url(broken.png)",
     {{0, 0, Green}, {100, 20, Green}, {199, 39, Green}}},
    {"a picture nobody has leaves the colour",
     L"background:#00ff00 url(missing.png)",
     {{0, 0, Green}, {199, 39, Green}}},
};

TEST_F(BlockBackground, PicturesOverTheColour) {
    for (const TBackgroundCase& Case : BackgroundCases) {
        SCOPED_TRACE(Case.Name);
        Show(String(L"<body style='margin:0'><div style='height:40px;") + Case.Style + L"'></div>");
        ExpectPixels(Case.Probes);
    }
}

TEST_F(BlockBackground, AFailedPictureIsLetGoAtLayout) {
    const struct {
        const wchar_t* Picture;
        bool Kept;
    } Cases[] = {{L"red4.png", true}, {L"broken.png", false}, {L"missing.png", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << String(C.Picture));
        LayOut(String(L"<body style='margin:0'><div id=b style='height:40px;background:url(") + C.Picture +
                   L")'></div>",
               200);
        EXPECT_EQ(Block(L"b").BGImage != nullptr, C.Kept);
        EXPECT_EQ(Block(L"b").NeedDoImageStuff, C.Kept);
    }
}

// A TABLE's BACKGROUND tiles its block from the top left; under it the
// cells leave the table's BGCOLOR to the block, so the picture shows through
// them, while a cell's own colour still covers it.
TEST_F(BlockBackground, ATablesPictureShowsThroughItsCells) {
    const String Cells = L"<tr><td><div style='width:20px;height:20px'></div>"
                         L"<td bgcolor=#0000ff><div style='width:20px;height:20px'></div></table>";
    const struct {
        const char* Name;
        const wchar_t* Table;
        std::vector<TProbe> Probes;
    } Cases[] = {
        {"the picture over the colour, in the spacing and the plain cell",
         L"background=red4.png bgcolor=#00ff00",
         {{1, 1, Red}, {10, 10, Red}, {45, 26, Red}, {34, 10, Blue}, {60, 10, Paper}}},
        {"the picture alone", L"background=red4.png", {{1, 1, Red}, {10, 10, Red}, {34, 10, Blue}}},
        {"a picture nobody has: the colour, in the spacing and the plain cell",
         L"background=missing.png bgcolor=#00ff00",
         {{1, 1, Green}, {10, 10, Green}, {34, 10, Blue}}},
        {"the style's picture comes before the attribute's",
         L"background=red4.png style='background:url(strip.png)'",
         {{1, 1, Red}, {10, 10, Red}, {1, 26, Blue}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Show(String(L"<body style='margin:0'><table cellspacing=4 cellpadding=0 ") + Case.Table + L">" + Cells);
        ExpectPixels(Case.Probes);
    }
}

// The body's picture is the document's, drawn by the viewer behind the page.
TEST_F(BlockBackground, TheBodysPictureIsTheDocuments) {
    LayOut(L"<body id=b style='margin:0;background:url(red4.png) no-repeat'>", 200);
    EXPECT_EQ(Block(L"b").BGImage, nullptr);
    EXPECT_EQ(Document.BackgroundImageName, L"red4.png");
}

// A picture delivered late shows at the next paint, without a new layout.
TEST_F(BlockBackground, APendingPictureShowsOnceInserted) {
    Show(L"<body style='margin:0'><div style='height:40px;background:#00ff00 url(late.png)'></div>");
    ExpectPixels({{0, 0, Green}, {100, 20, Green}});
    TMemoryStream Stream;
    const TBytes& Png = Files[L"red4.png"];
    Stream.WriteBuffer(Png.data(), static_cast<int64_t>(Png.size()));
    bool Reformat = true;
    Document.InsertImage(L"late.png", &Stream, Reformat);
    EXPECT_FALSE(Reformat);
    Paint(Document);
    ExpectPixels({{0, 0, Red}, {100, 20, Red}, {199, 39, Red}});
}

// Drawing only a band of the page takes the band's rows of the picture.
TEST_F(BlockBackground, ABandTakesItsOwnRowsOfThePicture) {
    LayOut(L"<body style='margin:0'><div style='height:40px;background:url(strip.png) repeat-x'></div>", 200);
    TCanvas* Target = Bitmap.Canvas();
    Target->Brush()->SetStyle(bsSolid);
    Target->Brush()->SetColor(Paper);
    Target->FillRect({0, 0, 200, 100});
    Document.Draw(Target, {0, 25, 200, 100}, 200, 0, 0, 0, 0);
    ExpectPixels({{100, 22, Paper}, {100, 23, Blue}, {100, 30, Blue}, {100, 39, Blue}});
}

// A layout at another width tiles the picture again for the new box.
TEST_F(BlockBackground, TheTiledPictureFollowsTheBoxsWidth) {
    const String Page = L"<body style='margin:0'><div id=b style='height:40px;background:#00ff00 url(red4.png) "
                        L"no-repeat right top'></div>";
    Show(Page, 100);
    ExpectPixels({{96, 0, Red}, {99, 3, Red}, {95, 0, Green}, {150, 0, Paper}});
    int32_t ScrollWidth = 0, Curs = 0;
    Document.DoLogic(Canvas.get(), 0, 200, 0, 0, ScrollWidth, Curs);
    Paint(Document);
    ExpectPixels({{196, 0, Red}, {199, 3, Red}, {96, 0, Green}, {195, 0, Green}});
    ASSERT_NE(Block(L"b").TiledImage, nullptr);
    EXPECT_EQ(Block(L"b").TiledImage->Width(), 200);
}

// A print copy keeps the picture only with table backgrounds printed, and
// draws it only when backgrounds are printed.
TEST_F(BlockBackground, APrintCopyDrawsThePictureOnlyWithBackgrounds) {
    const struct {
        bool TableBackground, Background;
        TColor Shown;
    } Cases[] = {{true, true, Red}, {true, false, Paper}, {false, true, Green}, {false, false, Paper}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.TableBackground << C.Background);
        LayOut(L"<body style='margin:0'><div style='height:40px;background:#00ff00 url(red4.png)'></div>", 200);
        Document.PrintTableBackground = C.TableBackground;
        Document.PrintBackground = C.Background;
        Copy = ThtDocument::CreateCopy(Document);
        Copy->Printing = true;
        Copy->PageBottom = 1000;
        int32_t ScrollWidth = 0, Curs = 0;
        Copy->DoLogic(Canvas.get(), 0, 200, 0, 0, ScrollWidth, Curs);
        Paint(*Copy);
        ExpectPixels({{0, 0, C.Shown}, {100, 20, C.Shown}, {199, 39, C.Shown}});
        Copy.reset();
    }
}

}  // namespace
