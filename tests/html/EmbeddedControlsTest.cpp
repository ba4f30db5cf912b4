// The windowed controls of embedded objects on a viewer: panels with the
// application's events, nested viewers of inline frames and the bounds of
// their loading, progress bars and meters, print copies and the clipped
// painting of frames.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <vector>

#include "html/layout/EmbeddedControls.h"
#include "tests/html/ViewerOnAForm.h"
#include "tests/support/Gui.h"

namespace {

constexpr TColor FramePageColor = 0x00FF00;  // the background of the framed pages
// TColor keeps red in its low byte, so this is pure red. The green of the framed pages reads the
// same in either byte order and so matches bgcolor=#00ff00.
constexpr TColor PrintedPanelColor = 0x0000FF;

// The most memory the process has had committed so far.
SIZE_T PeakCommit() {
    // The counter is a high-water mark that does not fall again. The difference of two readings
    // therefore tells how far the work between them went beyond the earlier peak, and is 0 when it
    // stayed below it.
    PROCESS_MEMORY_COUNTERS Counters{};
    Counters.cb = sizeof(Counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof(Counters));
    return Counters.PeakPagefileUsage;
}

// Gives each test a shown form with a viewer and a folder of its own for pages. Tests load a page,
// reach its embedded objects through the document's sections, and compare the object's state with
// the real window or with painted pixels. The objects are raw pointers into the loaded document,
// so a test has to fetch them again after each load.
class EmbeddedControls : public ViewerOnAForm {
protected:
    void SetUp() override {
        ViewerOnAForm::SetUp();
        // IsWindowVisible is true only when the ancestors are visible too, so without this the
        // checks for shown panels would fail.
        Form->Show();
        wchar_t Temp[MAX_PATH];
        GetTempPathW(MAX_PATH, Temp);
        // The process id keeps test runs that go on at the same time out of each other's files.
        // The closing backslash lets a page name be appended as it is.
        Folder = String(Temp) + L"norvane-frames-" + IntToStr(static_cast<int32_t>(GetCurrentProcessId())) + L"\\";
        CreateDirectoryW(Folder.c_str(), nullptr);
    }
    void TearDown() override {
        Form.reset();  // the viewer goes before its files
        // The files go first because RemoveDirectoryW removes only an empty folder.
        for (const String& File : Files) DeleteFileW(File.c_str());
        RemoveDirectoryW(Folder.c_str());
    }

    // Writes a page into the test's folder; answers its full name.
    String WritePage(const String& Name, const std::string& Html) {
        const String Path = Folder + Name;
        // The stream is a temporary, closed at the end of this statement, so the page is complete
        // on disk before a viewer opens it. Binary mode keeps the bytes of Html as given.
        std::ofstream(std::string(Path.begin(), Path.end()), std::ios::binary) << Html;
        Files.push_back(Path);
        return Path;
    }
    // A page of the frame colour, framing Inner when given.
    String WriteFramingPage(const String& Name, const std::string& Inner) {
        // With "b.htm" as Inner the body holds an iframe and then the word page; with an empty
        // Inner it holds the word alone, which ends a chain of frames.
        return WritePage(Name, "<body bgcolor=#00ff00>" + (Inner.empty() ? "" : "<iframe src=" + Inner + "></iframe>") +
                                   "page</body>");
    }

    // The objects of the page's text, in text order.
    template <class T>
    std::vector<T*> ObjectsOf(ThtDocument& Doc) {
        // Entries of the position list that are no sections are passed over, and so are images of
        // another kind than T. A type derived from T counts as T.
        std::vector<T*> Found;
        for (int32_t I = 0; I < Doc.PositionList.Count(); ++I)
            if (auto* Section = dynamic_cast<TSection*>(Doc.PositionList[I]))
                for (int32_t J = 0; J < Section->Images.Count(); ++J)
                    if (auto* Object = dynamic_cast<T*>(Section->Images[J])) Found.push_back(Object);
        return Found;
    }
    template <class T>
    T& OnlyObject() {
        const std::vector<T*> Found = ObjectsOf<T>(*Viewer->SectionList());
        // ASSERT_ macros work only in functions returning void, so a wrong count is thrown. That
        // also stops the test before it uses an object that is not there.
        if (Found.size() != 1) throw Exception(L"not one object of the kind");
        return *Found[0];
    }
    // The pages the frames nested in Viewer's page show, outermost first.
    std::vector<String> NestedFiles() {
        std::vector<String> Names;
        // Each round goes one level down through the first frame of the page. It ends at a page
        // without frames, or at a frame whose viewer has no file, which is how a refused load
        // shows. A page that frames itself thus gives an empty list.
        for (THtmlViewer* Level = Viewer;;) {
            const std::vector<TFrameObj*> Frames = ObjectsOf<TFrameObj>(*Level->SectionList());
            if (Frames.empty()) return Names;
            Level = dynamic_cast<THtmlViewer*>(Frames[0]->Viewer());
            if (!Level || Level->CurrentFile().empty()) return Names;
            Names.push_back(ExtractFileName(Level->CurrentFile()));
        }
    }
    // The condition is never met, so messages are pumped until the limit of 50 runs out, which
    // lets waiting paints be handled.
    void Paint() { PumpUntil([] { return false; }, 50); }

    String Folder;
    std::vector<String> Files;
};

// ---- Panels --------------------------------------------------------------------------------

TEST_F(EmbeddedControls, APanelWithoutHandlersIsAWhiteFramedPanelOfItsSize) {
    Viewer->LoadFromString(L"<panel width=200 height=50>");
    TPanelObj& Object = OnlyObject<TPanelObj>();
    ASSERT_NE(Object.Panel, nullptr);
    ThvPanel& Panel = *Object.Panel;
    EXPECT_EQ(Panel.Parent(), Viewer->PaintPanel());
    EXPECT_EQ(Panel.Width(), 200);
    EXPECT_EQ(Panel.Height(), 50);
    EXPECT_EQ(Panel.Color(), clWhite);
    EXPECT_EQ(Panel.BorderStyle(), bsSingle);
    EXPECT_EQ(Panel.BevelOuter(), bvNone);
    // The first paint moves it from its parking place to the text.
    Viewer->Repaint();
    Paint();
    // DrawXX and DrawYY tell where the paint put the object, so they are compared only after it.
    EXPECT_EQ(Panel.Left(), Object.DrawXX);
    EXPECT_EQ(Panel.Top(), Object.DrawYY);
    // The match above could also hold out of sight; this rules out a parking place left of the
    // window.
    EXPECT_GE(Panel.Left(), 0);
    EXPECT_TRUE(IsWindowVisible(Panel.Handle()));
}

TEST_F(EmbeddedControls, TheApplicationMakesResizesAndLetsGoOfPanels) {
    std::vector<String> Created;
    std::vector<ThvPanel*> Made, Destroyed;
    Viewer->SetOnPanelCreate([&](TObject* Sender, const String& Name, const String& Type, const String& Src,
                                 ThvPanel* Panel) {
        EXPECT_EQ(Sender, Viewer);
        Created.push_back(Name + L"|" + Type + L"|" + Src);
        Made.push_back(Panel);
        // The tag gives no size, so the 120 by 40 set here is what the object must take over as
        // its own.
        Panel->SetBounds(Panel->Left(), Panel->Top(), 120, 40);
    });
    Viewer->SetOnPanelDestroy([&](TObject*, ThvPanel* Panel) { Destroyed.push_back(Panel); });
    Viewer->LoadFromString(L"<panel name=clip type=video src=a.avi>");
    ASSERT_EQ(Created.size(), 1u);
    EXPECT_EQ(Created[0], L"clip|video|a.avi");
    TPanelObj& Object = OnlyObject<TPanelObj>();
    EXPECT_EQ(Object.Panel, Made[0]);
    EXPECT_EQ(Made[0]->Name(), L"clip");
    EXPECT_EQ(Object.SetWidth, 120);
    EXPECT_EQ(Object.SetHeight, 40);
    // Layout in a width of 300 must keep the application's 120.
    Object.DrawLogicInline(nullptr, nullptr, 300, 200);
    EXPECT_EQ(Object.ClientWidth(), 120);

    // A name that is no component name leaves the panel unnamed.
    Viewer->LoadFromString(L"<panel name=\"two words\">");
    // Loading the second page let go of the first page's panel. Only the pointer is compared, as
    // the panel itself is gone.
    EXPECT_EQ(Destroyed, std::vector<ThvPanel*>{Made[0]});
    EXPECT_EQ(OnlyObject<TPanelObj>().Panel->Name(), L"");
    Form.reset();  // the handlers' lists go with the test
    EXPECT_EQ(Destroyed, Made);
}

TEST_F(EmbeddedControls, AnObjectsPanelIsTheObjectEventsNotThePanelEvents) {
    int32_t PanelCreates = 0;
    ThvPanel* Offered = nullptr;
    Viewer->SetOnPanelCreate([&](TObject*, const String&, const String&, const String&, ThvPanel*) { ++PanelCreates; });
    Viewer->OnObjectTag = [&](TObject*, ThvPanel* Panel, const TStringList&, const TStringList&, bool& WantPanel) {
        Offered = Panel;
        // Asks for the offered panel to be kept; the object must then hold this very panel and not
        // a second one.
        WantPanel = true;
    };
    Viewer->LoadFromString(L"<object width=60 height=30></object>");
    EXPECT_EQ(PanelCreates, 0);
    ASSERT_NE(Offered, nullptr);
    EXPECT_EQ(OnlyObject<TPanelObj>().Panel, Offered);
    EXPECT_EQ(Offered->Width(), 60);
}

TEST_F(EmbeddedControls, PanelsNotDrawnAfterAScrollAreHidden) {
    // The tall block gives the page enough height to scroll by 1000, which takes the panel at the
    // top out of view.
    Viewer->LoadFromString(L"<panel width=40 height=20><div style=\"height: 2000px\"></div>end");
    ThvPanel& Panel = *OnlyObject<TPanelObj>().Panel;
    Viewer->Repaint();
    Paint();
    ASSERT_TRUE(IsWindowVisible(Panel.Handle()));
    Viewer->VScrollTo(1000);
    Viewer->Repaint();
    Paint();
    EXPECT_FALSE(IsWindowVisible(Panel.Handle()));
    // Back in view it shows again, as its flag says.
    Viewer->VScrollTo(0);
    Viewer->Repaint();
    Paint();
    EXPECT_TRUE(IsWindowVisible(Panel.Handle()));
    // Still in view, the panel is drawn again by the next paint, but its own flag has to win over
    // that.
    Panel.SetVisible(false);
    Viewer->Repaint();
    Paint();
    EXPECT_FALSE(IsWindowVisible(Panel.Handle()));
}

// ---- Inline frames ----------------------------------------------------------------------

TEST_F(EmbeddedControls, AFrameShowsItsSource) {
    WriteFramingPage(L"inner.htm", "");
    // The source is a relative name, so the page is loaded from a file: its folder is where
    // inner.htm is found.
    Viewer->LoadFromFile(WritePage(L"outer.htm", "<iframe src=inner.htm width=100 height=50></iframe>"));
    TFrameObj& Frame = OnlyObject<TFrameObj>();
    ASSERT_NE(Frame.Viewer(), nullptr);
    EXPECT_EQ(Frame.Viewer()->Control()->Parent(), Viewer->PaintPanel());
    EXPECT_EQ(Frame.Viewer()->Control()->Left(), -4000);
    EXPECT_TRUE(SameText(dynamic_cast<THtmlViewer&>(*Frame.Viewer()).CurrentFile(), Folder + L"inner.htm"));
    TBitmap Shot;
    PaintClient(*Viewer->PaintPanel(), Shot);
    // The middle of the 100 by 50 frame, well clear of its edges.
    EXPECT_EQ(PixelColor(Shot, Frame.DrawXX + 50, Frame.DrawYY + 25), FramePageColor);
    // The nested viewer stays out of sight: its page is drawn into the host's.
    EXPECT_EQ(Frame.Viewer()->Control()->Left(), -4000);
}

TEST_F(EmbeddedControls, AFrameWithoutOrWithAMissingSourceStaysEmpty) {
    Viewer->LoadFromString(L"<iframe></iframe>after");
    // Even without a source the frame has a viewer; only its file name is empty.
    ASSERT_NE(OnlyObject<TFrameObj>().Viewer(), nullptr);
    EXPECT_EQ(dynamic_cast<THtmlViewer&>(*OnlyObject<TFrameObj>().Viewer()).CurrentFile(), L"");
    // The failed load does not end the page's parse.
    Viewer->LoadFromFile(WritePage(L"broken.htm", "<form><input name=a><iframe src=missing.htm></iframe><input name=b>"
                                                  "</form>after"));
    EXPECT_EQ(dynamic_cast<THtmlViewer&>(*OnlyObject<TFrameObj>().Viewer()).CurrentFile(), L"");
    ASSERT_EQ(Viewer->SectionList()->HtmlFormList.Count(), 1);
    // One input stands before the frame and one after it. A parse that ended at the failed load
    // would count 1.
    EXPECT_EQ(Viewer->SectionList()->HtmlFormList[0]->ControlList.Count(), 2);
}

TEST_F(EmbeddedControls, FramesLoadAtMostThreeDeepAndNeverADocumentOpenAbove) {
    // The first page of a case is the one loaded, and Nested names the pages expected inside it.
    // In the chain, a.htm shows b, c and d; the frame in d.htm would be the fourth level, so e.htm
    // stays out. The name "./SAME.htm#top" has to be recognised as same.htm despite its folder
    // prefix, its capitals and its fragment.
    const struct {
        const char* Name;
        std::vector<std::pair<const wchar_t*, const char*>> Pages;  // name, the page it frames
        std::vector<String> Nested;
    } Cases[] = {
        {"a chain of five", {{L"a.htm", "b.htm"}, {L"b.htm", "c.htm"}, {L"c.htm", "d.htm"}, {L"d.htm", "e.htm"},
                             {L"e.htm", ""}},
         {L"b.htm", L"c.htm", L"d.htm"}},
        {"a page framing itself", {{L"self.htm", "self.htm"}}, {}},
        {"a page framing itself under another name", {{L"same.htm", "./SAME.htm#top"}}, {}},
        {"a page framing its framer", {{L"one.htm", "two.htm"}, {L"two.htm", "one.htm"}}, {L"two.htm"}},
        {"a page framing the top", {{L"top.htm", "mid.htm"}, {L"mid.htm", "low.htm"}, {L"low.htm", "top.htm"}},
         {L"mid.htm", L"low.htm"}},
    };
    for (const auto& Case : Cases) {
        // All pages of a case are written before the load, because loading the first one opens the
        // others.
        for (const auto& [Name, Inner] : Case.Pages) WriteFramingPage(Name, Inner);
        Viewer->LoadFromFile(Folder + Case.Pages[0].first);
        EXPECT_EQ(NestedFiles(), Case.Nested) << Case.Name;
    }
}

// ---- Progress bars and meters -----------------------------------------------------------

TEST_F(EmbeddedControls, AProgressElementIsABarAtItsValueOrAMarquee) {
    // Without a value the bar is a marquee. A value that is no integer, such as 2.5, counts as 0
    // but still makes a normal bar. A maximum that is no integer or is negative becomes 100, and a
    // value of 250 is cut to that 100.
    const struct {
        const wchar_t* Html;
        int32_t Max, Position;
        TProgressBarStyle Style;
    } Cases[] = {
        {L"<progress max=50 value=20>", 50, 20, pbstNormal},
        {L"<progress>", 100, 0, pbstMarquee},
        {L"<progress max=ten value=2.5>", 100, 0, pbstNormal},
        {L"<progress max=-5 value=7>", 100, 7, pbstNormal},
        {L"<progress value=250>", 100, 100, pbstNormal},
        {L"<progress max=2147483647 value=2147483647>", INT_MAX, INT_MAX, pbstNormal},
    };
    for (const auto& Case : Cases) {
        Viewer->LoadFromString(Case.Html);
        TProgressBar* Bar = OnlyObject<TProgressObj>().Progress;
        ASSERT_NE(Bar, nullptr) << Case.Html;
        EXPECT_EQ(Bar->Max(), Case.Max) << Case.Html;
        EXPECT_EQ(Bar->Position(), Case.Position) << Case.Html;
        EXPECT_EQ(Bar->Style(), Case.Style) << Case.Html;
        // The window is asked as well as the control, so a property that never reached the native
        // bar is noticed.
        EXPECT_EQ(SendMessageW(Bar->Handle(), PBM_GETPOS, 0, 0), Case.Position) << Case.Html;
        // FALSE asks for the upper end of the range; TRUE would give the lower one.
        EXPECT_EQ(SendMessageW(Bar->Handle(), PBM_GETRANGE, FALSE, 0), Case.Max) << Case.Html;
        EXPECT_EQ((GetWindowLongW(Bar->Handle(), GWL_STYLE) & PBS_MARQUEE) != 0, Case.Style == pbstMarquee)
            << Case.Html;
    }
}

TEST_F(EmbeddedControls, APageOfManyBarsMakesAtMostAThousandWindows) {
    String Html;
    // The 1200 pairs ask for 2400 controls, well beyond the limit, and the bars alone would pass
    // it.
    for (int I = 0; I < 1200; ++I) Html += L"<progress value=5><meter value=5>";
    Viewer->LoadFromString(Html);
    int32_t Windows = 0;
    // The enumeration also visits the children of children, so bars are found however deep their
    // parents lie. The lambda captures nothing, as a Windows callback requires, and gets the
    // counter through LPARAM.
    EnumChildWindows(
        Viewer->Handle(),
        [](HWND Window, LPARAM Count) -> BOOL {
            if (dynamic_cast<TProgressBar*>(FindControl(Window))) ++*reinterpret_cast<int32_t*>(Count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Windows));
    EXPECT_EQ(Windows, TWindowedControlCount::MaxWindowedControls);
    // Loading another page gives the places back.
    Viewer->LoadFromString(L"<progress value=5>");
    // An object beyond the limit has no control. If the places of the earlier page were still
    // taken, this pointer would be null.
    EXPECT_EQ(OnlyObject<TProgressObj>().Progress != nullptr, true);
}

TEST_F(EmbeddedControls, AMetersColourSaysWhereItsValueLies) {
    // A value of 30 under low=40 gives red, 30 over high=20 gives yellow, and 50 between 20 and 80
    // gives blue. A minimum of 500 lies above the default maximum of 100, and a maximum of -1
    // below the default minimum, so both are dropped and the range ends at 100.
    const struct {
        const wchar_t* Html;
        TColor Bar;
        int32_t Position, Max;
    } Cases[] = {
        {L"<meter value=30 low=40>", clRed, 30, 100},
        {L"<meter high=20 value=30>", clYellow, 30, 100},
        {L"<meter low=20 high=80 value=50>", clBlue, 50, 100},
        // A low value above the maximum is ignored.
        {L"<meter low=120 value=50>", clBlue, 50, 100},
        // Values that are no integers take their defaults.
        {L"<meter high=x low=y value=60.5 max=z>", clRed, 0, 100},
        // Ends that would turn the range round are ignored.
        {L"<meter min=500 value=10>", clBlue, 10, 100},
        {L"<meter max=-1 value=10>", clBlue, 10, 100},
        {L"<meter max=2147483647 value=2147483647>", clBlue, INT_MAX, INT_MAX},
    };
    for (const auto& Case : Cases) {
        Viewer->LoadFromString(Case.Html);
        ThvMeter* Meter = OnlyObject<TMeterObj>().Meter;
        ASSERT_NE(Meter, nullptr) << Case.Html;
        EXPECT_EQ(Meter->Position(), Case.Position) << Case.Html;
        EXPECT_EQ(Meter->Max(), Case.Max) << Case.Html;
        EXPECT_EQ(SendMessageW(Meter->Handle(), PBM_GETPOS, 0, 0), Case.Position) << Case.Html;
        EXPECT_EQ(Meter->BarColor(), Case.Bar) << Case.Html;
        EXPECT_EQ(static_cast<TColor>(SendMessageW(Meter->Handle(), PBM_GETBARCOLOR, 0, 0)), Case.Bar) << Case.Html;
    }
}

TEST_F(EmbeddedControls, AMeterGoesToItsTopAtOnceWithoutOverflow) {
    // Without an owner the meter belongs to this scope alone; the form's window handle is enough
    // for it to make its own window.
    ThvMeter Meter(nullptr);
    Meter.SetParentWindow(Form->Handle());
    Meter.SetMax(80);
    Meter.SetPosition(80);
    EXPECT_EQ(Meter.Position(), 80);
    EXPECT_EQ(Meter.Max(), 80);
    EXPECT_EQ(SendMessageW(Meter.Handle(), PBM_GETPOS, 0, 0), 80);
    EXPECT_EQ(SendMessageW(Meter.Handle(), PBM_GETRANGE, FALSE, 0), 80);
    // The maximum goes first, since the new position lies far outside the range of 80 still in
    // force. No int32_t is larger than INT_MAX, so a step to one past the top would overflow here.
    Meter.SetMax(INT_MAX);
    Meter.SetPosition(INT_MAX);
    EXPECT_EQ(Meter.Position(), INT_MAX);
    EXPECT_EQ(Meter.Max(), INT_MAX);
    EXPECT_EQ(SendMessageW(Meter.Handle(), PBM_GETRANGE, FALSE, 0), INT_MAX);
}

// ---- Print copies and clipped frames ----------------------------------------------------

TEST_F(EmbeddedControls, PrintCopiesAreRectanglesWithTheAltTextOrThePanelsPicture) {
    Viewer->SetDefBackground(clWhite);
    Viewer->SetOnPanelPrint([this](TObject* Sender, ThvPanel* Panel, const TBitmap* Bitmap) {
        EXPECT_EQ(Sender, Viewer);
        // Only the picture panel may come here: a call for the note, which is 120 wide, would fail
        // this check.
        EXPECT_EQ(Panel->Width(), 40);  // the printed size while it is painted
        // The event hands the bitmap over as const, while painting needs its canvas.
        TBitmap* Target = const_cast<TBitmap*>(Bitmap);
        Target->Canvas()->Brush()->SetColor(PrintedPanelColor);
        Target->Canvas()->FillRect(TRect{0, 0, Bitmap->Width(), Bitmap->Height()});
    });
    Viewer->LoadFromString(L"<body style=\"margin: 0\"><panel name=pic width=40 height=30>"
                           L"<panel name=note width=120 height=60 alt=\"Loading now\"><progress width=50 height=20>");
    const std::vector<TPanelObj*> Panels = ObjectsOf<TPanelObj>(*Viewer->SectionList());
    ASSERT_EQ(Panels.size(), 2u);
    const TPanelObj &Picture = *Panels[0], &Note = *Panels[1];
    const TProgressObj& Bar = OnlyObject<TProgressObj>();
    Note.Panel->SetVisible(false);  // printed as its rectangle
    // The live size of 25 by 25 differs from the 40 by 30 of the page, so the printed size and the
    // size put back afterwards can be told apart.
    Picture.Panel->SetBounds(Picture.Panel->Left(), Picture.Panel->Top(), 25, 25);
    Viewer->Repaint();
    Paint();
    TBitmap Printed;
    Printed.SetSize(300, 200);
    Viewer->Draw(Printed.Canvas(), 0, 300, 300, 200);
    // The application's picture, and the live panel's size back.
    EXPECT_EQ(PixelColor(Printed, Picture.DrawXX + 20, Picture.DrawYY + 15), PrintedPanelColor);
    EXPECT_EQ(Picture.Panel->Width(), 25);
    // A frame in the text colour around the ALT text on the panel's colour.
    EXPECT_NE(PixelColor(Printed, Note.DrawXX, Note.DrawYY + 30), clWhite);
    // Counts inside the 120 by 60 note but 5 pixels in from each side, so the frame does not add
    // to the count and only the ALT text can.
    int32_t Inked = 0;
    for (int32_t Y = Note.DrawYY + 5; Y < Note.DrawYY + 55; ++Y)
        for (int32_t X = Note.DrawXX + 5; X < Note.DrawXX + 115; ++X)
            if (PixelColor(Printed, X, Y) != clWhite) ++Inked;
    EXPECT_GT(Inked, 0);
    // The bar: its frame alone.
    EXPECT_NE(PixelColor(Printed, Bar.DrawXX, Bar.DrawYY + 10), clWhite);
    // The middle of the 50 by 20 bar stays white, so neither a filled part nor the control's own
    // picture is printed.
    EXPECT_EQ(PixelColor(Printed, Bar.DrawXX + 25, Bar.DrawYY + 10), clWhite);
}

TEST_F(EmbeddedControls, AFramePaintsOnlyThePartTheClipLeaves) {
    WriteFramingPage(L"inner.htm", "");
    // A 24-bit bitmap of the whole frame would take gigabytes.
    Viewer->LoadFromFile(WritePage(L"huge.htm", "<iframe src=inner.htm width=32000 height=32000></iframe>"));
    TBitmap Shot;
    // Read after the load, so that only what the paint commits is measured.
    const SIZE_T PeakBefore = PeakCommit();
    PaintClient(*Viewer->PaintPanel(), Shot);
    // At three bytes a pixel, 32000 by 32000 takes 3,072,000,000 bytes; the limit of 256 MB is
    // less than a tenth of that, yet leaves room for a bitmap of the visible part.
    EXPECT_LT(PeakCommit() - PeakBefore, SIZE_T{256} << 20);
    const TFrameObj& Frame = OnlyObject<TFrameObj>();
    EXPECT_EQ(PixelColor(Shot, Frame.DrawXX + 100, Frame.DrawYY + 100), FramePageColor);

    // A clip inside a smaller frame gives what the whole frame shows there.
    Viewer->LoadFromFile(WritePage(L"small.htm", "<body style=\"margin: 0\"><iframe src=inner.htm width=200 height=150>"
                                                 "</iframe>"));
    TBitmap Whole, Part;
    PaintClient(*Viewer->PaintPanel(), Whole);
    // Equal sizes let both bitmaps be compared at the same coordinates.
    Part.SetSize(Whole.Width(), Whole.Height());
    HDC DC = Part.Canvas()->Handle();
    // The right and bottom ends are exclusive: columns 50 to 119 and rows 40 to 89 can be painted,
    // the same ranges as the loops below.
    IntersectClipRect(DC, 50, 40, 120, 90);
    // Sent directly, so that the panel paints into a DC whose clip is already set.
    SendMessageW(Viewer->PaintPanel()->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
    SelectClipRgn(DC, nullptr);
    // Steps of 7 and 9 give 8 rows by 8 columns, 64 points that reach the clip's first row and
    // column and its last row, 89. A part drawn with a wrong offset would show here as a
    // difference from the whole.
    for (int32_t Y = 40; Y < 90; Y += 7)
        for (int32_t X = 50; X < 120; X += 9) EXPECT_EQ(PixelColor(Part, X, Y), PixelColor(Whole, X, Y)) << X << "," << Y;
}

}  // namespace
