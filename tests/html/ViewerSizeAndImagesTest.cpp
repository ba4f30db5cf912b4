// The viewer's queue of pictures that arrive after their page, its
// background picture, the bars' ranges of a page not yet parsed, its
// automatic size and its palette.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "frame/Forms.h"
#include "frame/PngImage.h"
#include "html/pictures/HtmlGlobalsWin.h"
#include "html/viewer/HtmlViewer.h"
#include "tests/html/ViewerOnAForm.h"
#include "tests/support/Gui.h"

namespace {

// What the tests reach of the viewer's own operations.
class TOpenViewer : public THtmlViewer {
public:
    using THtmlViewer::CanAutoSize;
    using THtmlViewer::GetPalette;
    using THtmlViewer::ImagesInsertedTimer;
    using THtmlViewer::InsertedImages;
    using THtmlViewer::InsertedImagesTimer;
    using THtmlViewer::THtmlViewer;
};

// A W x H PNG file in a stream of its own.
std::unique_ptr<TMemoryStream> PngStream(int32_t W, int32_t H) {
    // The caller owns the stream; the tests either release it into the viewer's queue or keep it
    // in a static variable.
    TPngImage Png;
    Png.CreateBlank(2, 8, W, H);
    auto Stream = std::make_unique<TMemoryStream>();
    Png.SaveToStream(Stream.get());
    // Saving leaves the position at the end of the data, where a reader would find nothing.
    Stream->SetPosition(0);
    return Stream;
}

// Lines of text: enough to scroll a 200 pixel viewer several times.
std::string Lines(int Count) {
    std::string Page;
    for (int I = 0; I < Count; ++I) Page += "<p>Line " + std::to_string(I) + "</p>";
    return Page;
}

class ViewerSizeAndImages : public ViewerOnAFormOf<TOpenViewer> {
protected:
    void SetUp() override {
        ViewerOnAFormOf::SetUp();
        ShowPageAlone();
    }
    // Widens byte by byte, so a page given here has to be plain ASCII.
    void Load(const std::string& Html) { Viewer->LoadFromString(String(Html.begin(), Html.end())); }
    // Every picture the page asks for comes later, through the queue.
    void DelayEveryPicture() {
        // DelayImageStream is a marker, not a picture: the viewer then lists the name among its
        // MissingImages until a picture of that name is queued.
        Viewer->SetOnImageRequest([](TObject*, const String&, TStream*& Stream) { Stream = DelayImageStream; });
    }
    int32_t Top() const { return Viewer->VScrollBar()->Position(); }
};

// Queues two pictures under the names the page waits for and checks that the page grows above the
// reader without moving what is read.
TEST_F(ViewerSizeAndImages, TheQueueGoesIntoThePageWhichKeepsItsPlace) {
    DelayEveryPicture();
    Load("<p><img src=\"a.png\"><img src=\"b.bmp\"></p>" + Lines(60));
    ASSERT_EQ(Viewer->SectionList()->MissingImages.Count(), 2);
    // The high half of a position counts sections, so adding 10 << 16 moves ten sections on and
    // keeps the offset within the section.
    Viewer->SetPosition(Viewer->Position() + (10 << 16));  // ten sections down
    const int32_t Place = Viewer->Position(), OldTop = Top(), OldHeight = Viewer->MaxVertical();
    ASSERT_GT(OldTop, 0);

    auto* Bitmap = new TBitmap;
    Bitmap->SetSize(50, 300);
    auto* ToInsert = new ThtBitmapToInsert;
    ToInsert->Bitmap = Bitmap;
    // The bitmap was made with a bare new; this flag makes the queued item responsible for freeing
    // it.
    ToInsert->OwnsBitmap = true;
    Viewer->InsertedImages()->AddObject(L"b.bmp", ToInsert);
    // The queue takes a ready bitmap as well as a stream still to be decoded. The order is the
    // reverse of the page's, so the pictures must be matched by name.
    Viewer->InsertedImages()->AddObject(L"a.png", PngStream(40, 250).release());
    Viewer->ImagesInsertedTimer()->SetEnabled(true);
    // Calls the timer's handler directly, so the test need not wait for the interval. The timer
    // was switched on just before, so that the handler can be seen switching it off.
    Viewer->InsertedImagesTimer(nullptr);

    EXPECT_EQ(Viewer->InsertedImages()->Count(), 0);
    EXPECT_FALSE(Viewer->ImagesInsertedTimer()->Enabled());
    EXPECT_EQ(Viewer->SectionList()->MissingImages.Count(), 0);
    EXPECT_FALSE(Viewer->InProcessing());
    // The line of pictures grew to the taller one: the page below moved
    // down by as much, and so did the place shown.
    const int32_t Growth = Viewer->MaxVertical() - OldHeight;
    EXPECT_GT(Growth, 200);
    // The section and the offset in it are unchanged, while the pixel position had to grow by the
    // height added above it.
    EXPECT_EQ(Viewer->Position(), Place);
    EXPECT_EQ(Top(), OldTop + Growth);
}

TEST_F(ViewerSizeAndImages, TheTimerWaitsWhileTheViewerIsBusy) {
    Load(Lines(3));
    Viewer->InsertedImages()->AddObject(L"late.png", PngStream(4, 4).release());
    Viewer->ImagesInsertedTimer()->SetEnabled(true);
    // While the viewer is busy the handler must leave the picture queued and the timer running; if
    // either were dropped, the picture would not get into the page later.
    Viewer->SwitchProcessing(true);
    Viewer->InsertedImagesTimer(nullptr);
    EXPECT_EQ(Viewer->InsertedImages()->Count(), 1);
    EXPECT_TRUE(Viewer->ImagesInsertedTimer()->Enabled());

    Viewer->SwitchProcessing(false);
    // This time the handler is not called by the test: the timer that was left running has to do
    // the work while messages are pumped.
    ASSERT_TRUE(PumpUntil([&] { return Viewer->InsertedImages()->Count() == 0; }));
    EXPECT_FALSE(Viewer->ImagesInsertedTimer()->Enabled());
}

TEST_F(ViewerSizeAndImages, ThePagesBackgroundPictureIsFetchedWithThePage) {
    Viewer->SetOnImageRequest([](TObject*, const String& SRC, TStream*& Stream) {
        // The viewer gets a bare pointer, so the stream is kept in a static variable beyond the
        // call, until the next request replaces it. Names other than bg.png get null.
        static std::unique_ptr<TMemoryStream> Picture;
        Picture = SRC == L"bg.png" ? PngStream(8, 8) : nullptr;
        Stream = Picture.get();
    });
    Load("<body background=\"bg.png\"><p>Text</p>");
    ASSERT_NE(Viewer->SectionList()->BackgroundImage, nullptr);
    EXPECT_EQ(Viewer->SectionList()->BackgroundImage->Width(), 8);

    Viewer->SetViewImages(false);
    Load("<body background=\"bg.png\"><p>Text</p>");
    EXPECT_EQ(Viewer->SectionList()->BackgroundImage, nullptr);
    // No Load follows: turning the pictures on must fetch the background for the page already
    // shown.
    Viewer->SetViewImages(true);
    EXPECT_NE(Viewer->SectionList()->BackgroundImage, nullptr);
}

TEST_F(ViewerSizeAndImages, TheRangesParseAPendingTextFirst) {
    const struct {
        const char* Name;
        std::string Html;
        bool Vertical;
    } Cases[] = {
        {"a long page", Lines(60), true},
        {"a wide page", "<div style=\"width:900px\">x</div>", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The text is only noted as pending. Asking for a range must parse it first, or the answer
        // would describe the page that was there before.
        Viewer->SetText(String(C.Html.begin(), C.Html.end()));  // no message pumped
        ASSERT_EQ(Viewer->MustRetext(), rtmNewText);
        const int32_t Range = C.Vertical ? Viewer->VScrollBarRange() : Viewer->HScrollBarRange();
        EXPECT_EQ(Viewer->MustRetext(), rtmNone);
        // A range is how far the page can be scrolled: its full extent less the part the panel
        // shows.
        const int32_t Expected = C.Vertical ? Viewer->MaxVertical() - Viewer->PaintPanel()->Height()
                                            : Viewer->HScrollBar()->Max() - Viewer->PaintPanel()->Width();
        EXPECT_GT(Range, 0);
        EXPECT_EQ(Range, Expected);
    }
}

TEST_F(ViewerSizeAndImages, AutoSizeTakesTheSizeOfThePage) {
    Viewer->SetAutoSize(true);
    Load("<div style=\"width:120px;height:500px\">x</div>");
    // The viewer ends up two pixels larger than the block each way, 122 x 502 for 120 x 500. It
    // then has room for the page, so neither bar is shown.
    EXPECT_EQ(Viewer->Width(), 122);
    EXPECT_EQ(Viewer->Height(), 502);
    EXPECT_FALSE(Viewer->VScrollBar()->Visible());
    EXPECT_FALSE(Viewer->HScrollBar()->Visible());
}

TEST_F(ViewerSizeAndImages, TheProposedSizeAddsTheBorderAndTheBarsShown) {
    Load("<div style=\"width:120px;height:500px\">x</div>");
    ASSERT_TRUE(Viewer->VScrollBar()->Visible());
    ASSERT_FALSE(Viewer->HScrollBar()->Visible());
    const int32_t PageWidth = Viewer->HScrollBar()->Max(), PageHeight = Viewer->MaxVertical();
    const int32_t Bar = Viewer->VScrollBar()->Width();
    // The alignment decides which side may change: alLeft keeps the height, alTop keeps the width
    // and alClient keeps both, so those come back as the 1 passed in. Only the vertical bar is
    // shown, so Bar is added to the width and nothing to the height.
    const struct {
        TAlign Align;
        int Width, Height;
    } Cases[] = {
        {alNone, PageWidth + Bar, PageHeight},
        {alLeft, PageWidth + Bar, 1},
        {alTop, 1, PageHeight},
        {alClient, 1, 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Align));
        Viewer->SetAlign(C.Align);
        int Width = 1, Height = 1;
        EXPECT_TRUE(Viewer->CanAutoSize(Width, Height));
        EXPECT_EQ(Width, C.Width);
        EXPECT_EQ(Height, C.Height);
    }
}

// At a denser screen the page is laid out as a browser zoomed to it: CSS
// pixels, a picture's own pixels and the text all grow by the ratio.
TEST_F(ViewerSizeAndImages, ThePageGrowsWithTheScreensDensity) {
    // The picture is 30 x 60 pixels, made anew for each request and kept in a static variable
    // because the viewer receives only a bare pointer.
    Viewer->SetOnImageRequest([](TObject*, const String&, TStream*& Stream) {
        static std::unique_ptr<TMemoryStream> Picture;
        Picture = PngStream(30, 60);
        Stream = Picture.get();
    });
    // Looks the picture up on every call, since each Load replaces the page's objects. It answers
    // null when the id is missing or belongs to something other than a picture, and the measure
    // then becomes 0 and fails the test.
    const auto Picture = [&] {
        TIDObjectList& Ids = *Viewer->SectionList()->IDNameList();
        const int32_t I = Ids.IndexOf(L"pic");
        return I < 0 ? nullptr : dynamic_cast<TImageObj*>(Ids.Objects(I));
    };
    const struct {
        const char* Name;
        std::string Page;
        std::function<int32_t()> Measure;
    } Cases[] = {
        {"a block 40px high", "<body style=\"margin:0\"><div style=\"height:40px\"></div>",
         [&] { return Viewer->MaxVertical(); }},
        {"text of 32px", "<body style=\"margin:0\"><p style=\"font-size:32px;margin:0\">Ag</p>",
         [&] { return Viewer->MaxVertical(); }},
        {"a picture 60 pixels high", "<p><img id=\"pic\" src=\"pic.png\"></p>",
         [&] { return Picture() ? Picture()->ClientHeight() : 0; }},
        {"a picture 20px wide", "<p><img id=\"pic\" src=\"pic.png\" width=\"20\"></p>",
         [&] { return Picture() ? Picture()->ClientWidth() : 0; }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The case before ended at 192 pixels per inch, so the normal density of 96 is set again
        // before the base measure is taken.
        Viewer->ScaleForPPI(USER_DEFAULT_SCREEN_DPI);
        Load(C.Page);
        const int32_t AtNormalDensity = C.Measure();
        ASSERT_GT(AtNormalDensity, 0);
        for (const int32_t PixelsPerInch : {144, 192}) {
            Viewer->ScaleForPPI(PixelsPerInch);
            Load(C.Page);
            // Fonts are hinted at each size: a pixel or two either way.
            EXPECT_NEAR(C.Measure(), AtNormalDensity * PixelsPerInch / USER_DEFAULT_SCREEN_DPI, 2)
                << "at " << PixelsPerInch;
        }
    }
}

TEST_F(ViewerSizeAndImages, ThePaletteIsTheScreensAndAskingRepaints) {
    Form->Show();
    // ScreenPalette is global, so its value is kept for the end of the test.
    const HPALETTE Saved = ScreenPalette;
    LOGPALETTE Log{0x300, 1, {{10, 20, 30, 0}}};
    const HPALETTE Made = CreatePalette(&Log);
    for (const HPALETTE Screen : {HPALETTE(nullptr), Made}) {
        ScreenPalette = Screen;
        // Empties the viewer's update region, so that an update rectangle found afterwards can
        // only come from the call in between.
        ValidateRect(Viewer->Handle(), nullptr);
        EXPECT_EQ(Viewer->GetPalette(), Screen);
        EXPECT_TRUE(GetUpdateRect(Viewer->Handle(), nullptr, FALSE));
    }
    // The form asks its controls when it may realize its palette.
    ScreenPalette = nullptr;
    ValidateRect(Viewer->Handle(), nullptr);
    // The message goes to the form, yet it is the viewer's update region that is checked, so the
    // form must have passed the question on.
    SendMessageW(Form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
    EXPECT_TRUE(GetUpdateRect(Viewer->Handle(), nullptr, FALSE));
    // The global gets its old value back before the palette made here is deleted, so it does not
    // end up naming a deleted object.
    ScreenPalette = Saved;
    DeleteObject(Made);
}

}  // namespace
