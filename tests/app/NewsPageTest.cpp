// The news page: its download from a server on the loopback address into the
// settings folder, the About page showing the file, the page's links and
// pictures, and the web-site label.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/NewsPage.h"
#include "html/viewer/HtmlViewer.h"
#include "tests/app/RecordingLauncher.h"
#include "tests/app/SettingsWindowFixture.h"
#include "tests/support/Gui.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PngChunks.h"
#include "tests/support/WinePath.h"
#include "tests/app/FileContent.h"

namespace {

// A green picture of 4 x 4 pixels.
std::string GreenPng() {
    // Builds the picture's bytes row by row in the layout PNG asks for before compression: 4 rows
    // of 1 + 4 x 3 = 13 bytes, 52 in all.
    TBytes Raw;
    for (int Row = 0; Row < 4; ++Row) {
        // A PNG row starts with its filter type; 0 means the pixel bytes follow unchanged.
        Raw.push_back(0);
        for (int Pixel = 0; Pixel < 4; ++Pixel) Raw.insert(Raw.end(), {0, 255, 0});
    }
    // Eight bits a channel and colour type 2, red, green and blue without alpha, match the three
    // bytes pushed for a pixel.
    const TBytes Png = MakePng({Ihdr(4, 4, 8, 2), Idat(Raw), Iend});
    return std::string(Png.begin(), Png.end());
}

// The settings window in portable mode: the settings folder and the
// program's folder are temporary folders.
class NewsPage : public SettingsWindow {
protected:
    // The old values are saved before they are replaced, and the folders and the launcher are in
    // place before the base set-up runs, so whatever it does already sees them.
    void SetUp() override {
        SavedSettingsDir = SettingsDir;
        SavedExeDir = ExeDir;
        SavedNewsAddress = NewsAddress;
        SettingsDir = Folder.Path();
        ExeDir = ProgramFolder.Path();
        SetShellLauncher(&Launcher);
        SettingsWindow::SetUp();
    }
    // Undoes SetUp in reverse: the base takes its part down while the temporary folders and the
    // launcher still stand. The launcher is then unhooked, since it is a member and dies with the
    // fixture.
    void TearDown() override {
        SettingsWindow::TearDown();
        SetShellLauncher(nullptr);
        SettingsDir = SavedSettingsDir;
        ExeDir = SavedExeDir;
        NewsAddress = SavedNewsAddress;
    }

    // The parts are joined without a separator, so SettingsDir has to end in one. The folder is
    // read at each call and follows a change of SettingsDir.
    String NewsFile() const { return SettingsDir + NewsFileName; }
    // Downloads from Server and waits until the answer was taken.
    void Download(const TLoopbackHttpServer& Server) {
        // NewsAddress stays on this server after the call, until the next change or TearDown. As
        // the request count must be exactly 1 at the end, each call needs a fresh server. A failed
        // ASSERT here leaves only this helper, not the test that called it.
        NewsAddress = Server.Url(L"/update/News-Norvane.html");
        fMain->DownloadNewsPage();
        ASSERT_TRUE(PumpUntil([] { return !fMain->IsDownloadingNews(); }, 10000));
        EXPECT_EQ(Server.Requests(), 1);
    }
    THtmlViewer& Viewer() const { return *fMain->HtmlViewer; }

    // Apart from the settings folder, so that a test can put the page in one folder, in both or in
    // neither.
    TTempFolder ProgramFolder;
    // Stands in for the shell: a launch is recorded and can be counted, and no browser or mail
    // program starts.
    TRecordingLauncher Launcher;
    String SavedSettingsDir, SavedExeDir, SavedNewsAddress;
};

TEST_F(NewsPage, AnAnswerOf200IsStoredByteForByte) {
    // Bytes that a detour through text would damage: a UTF-8 pair, a CR LF, a zero byte and 0xFF,
    // which is never valid in UTF-8. The zero is added as a char, because inside the literal it
    // would end the string there.
    const std::string Page = std::string("<p>Caf\xC3\xA9 news</p>\r\n") + '\0' + "\xFF end";
    WriteBytes(NewsFile(), "old news");
    TLoopbackHttpServer Server(TLoopbackHttpServer::Answer(200, Page));
    Download(Server);
    EXPECT_EQ(ReadBytes(NewsFile()), Page);
}

TEST_F(NewsPage, AnyOtherAnswerLeavesTheOlderFile) {
    // Two answers with an error status and two with status 200 whose body cannot be taken: one is
    // a single byte over the bound, the other announces 100 bytes and sends 4.
    const struct {
        const char* Name;
        std::string Answer;
    } Cases[] = {
        {"404", TLoopbackHttpServer::Answer(404, "<h1>Not Found</h1>")},
        {"500", TLoopbackHttpServer::Answer(500, "")},
        {"above 1 MB", TLoopbackHttpServer::Answer(200, std::string(MaxNewsPageSize + 1, 'n'))},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"},
    };
    for (const auto& Case : Cases) {
        // A refused answer must neither replace a file that is there nor create one that is not,
        // so each case runs both ways.
        for (bool OlderFile : {true, false}) {
            // The round before may have left its file; without this the round without an older
            // file would start with one.
            DeleteFileW(NewsFile().c_str());
            if (OlderFile) WriteBytes(NewsFile(), "old news");
            TLoopbackHttpServer Server(Case.Answer);
            Download(Server);
            EXPECT_EQ(FileExists(NewsFile()), OlderFile) << Case.Name;
            if (OlderFile) {
                EXPECT_EQ(ReadBytes(NewsFile()), "old news") << Case.Name;
            }
        }
    }
    // At the bound exactly, the page is taken.
    TLoopbackHttpServer Server(TLoopbackHttpServer::Answer(200, std::string(MaxNewsPageSize, 'n')));
    // The loop's last round ended without a file, so the size read next can only come from this
    // download.
    Download(Server);
    EXPECT_EQ(ReadBytes(NewsFile()).size(), static_cast<size_t>(MaxNewsPageSize));
}

TEST_F(NewsPage, TheTimerDownloadsOnce) {
    TLoopbackHttpServer Server(TLoopbackHttpServer::Answer(200, "news"));
    NewsAddress = Server.Url(L"/update/News-Norvane.html");
    fMain->TimerUpdate->SetEnabled(true);
    // The handler is called directly, which spares waiting for the interval. It has to switch the
    // timer off itself, or the download would be repeated at each tick.
    fMain->TimerUpdate->OnTimer()(fMain->TimerUpdate);
    EXPECT_FALSE(fMain->TimerUpdate->Enabled());
    // The settings folder holds no news file before this, so the file's appearing marks the
    // download.
    ASSERT_TRUE(PumpUntil([&] { return FileExists(NewsFile()); }, 10000));
    EXPECT_EQ(ReadBytes(NewsFile()), "news");
}

TEST_F(NewsPage, ASilentServerLeavesTheWindowAnsweringAndClosingCancels) {
    WriteBytes(NewsFile(), "old news");
    TLoopbackHttpServer Server("");
    NewsAddress = Server.Url(L"/update/News-Norvane.html");
    fMain->DownloadNewsPage();
    // Only once the server has seen the request is the window really waiting for an answer, which
    // the checks below depend on.
    ASSERT_TRUE(PumpUntil([&] { return Server.Requests() == 1; }, 10000));
    // Another thread's message is answered while the request waits.
    const HWND Window = fMain->Handle();
    // The message has to come from another thread: sent from the window's own thread it would call
    // the window procedure directly and prove nothing. The handle is taken beforehand, so that
    // thread never touches fMain.
    auto Answered = std::async(std::launch::async, [Window] {
        DWORD_PTR Result = 0;
        return SendMessageTimeoutW(Window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &Result) != 0;
    });
    // A message sent from another thread is delivered only while this thread handles messages.
    // Calling get() at once would block here and leave the sender to run into its 5000 ms limit.
    ASSERT_TRUE(PumpUntil([&] { return Answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(Answered.get());
    // The request is still open, so the reply above came during the wait and not after it.
    EXPECT_TRUE(fMain->IsDownloadingNews());

    const auto Start = std::chrono::steady_clock::now();
    // Destroys the window with the request pending. The two-second limit shows that closing does
    // not sit out the answer, and the old file must survive the cancelling.
    FreeAndNil(fMain);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
    EXPECT_EQ(ReadBytes(NewsFile()), "old news");
    const bool Left = PumpUntil([&] { return Server.HeldClientLeft(); }, 3000);
    // The skip applies only when the client did not leave in time; under Wine a client that does
    // leave still passes the test.
    if (!Left && RunningUnderWine())
        GTEST_SKIP() << "WinHttpCloseHandle does not end a waiting WinHttpReceiveResponse under Wine";
    EXPECT_TRUE(Left) << "the cancelled request still waits";
}

TEST_F(NewsPage, TheAboutPageShowsTheSettingsFolderFileElseTheProgramFolderFile) {
    const String InSettings = SettingsDir + NewsFileName, BesideProgram = ExeDir + NewsFileName;
    const struct {
        // Which copies exist in the round. The two copies differ in text, so the check of the text
        // shows which one was read, beyond the name the viewer reports.
        bool Settings, Program;
        String Shown;
    } Cases[] = {
        {true, true, InSettings},
        {false, true, BesideProgram},
        {true, false, InSettings},
    };
    for (const auto& Case : Cases) {
        DeleteFileW(InSettings.c_str());
        DeleteFileW(BesideProgram.c_str());
        if (Case.Settings) WriteBytes(InSettings, "settings news");
        if (Case.Program) WriteBytes(BesideProgram, "program news");
        // The detour by another page makes the next line a real change of page, so the About page
        // is entered anew in each round.
        fMain->ShowSettingsPage(0);
        fMain->ShowSettingsPage(7);
        EXPECT_TRUE(fMain->Panel_About->Visible());
        EXPECT_EQ(Viewer().CurrentFile(), Case.Shown);
        EXPECT_EQ(Viewer().Text(), Case.Settings ? L"settings news" : L"program news");
    }
    // Each visit reads the file again.
    WriteBytes(InSettings, "later news");
    fMain->ShowSettingsPage(0);
    fMain->ShowSettingsPage(7);
    EXPECT_EQ(Viewer().Text(), L"later news");
}

TEST_F(NewsPage, WithoutAFileTheAboutPageShowsNothing) {
    // Both folders are temporary ones in which this test has put no page.
    fMain->ShowSettingsPage(7);
    EXPECT_EQ(Viewer().CurrentFile(), L"");
    EXPECT_EQ(Viewer().Text(), L"");
}

// A settings-folder copy that shows nothing, being empty, blank or
// unreadable, gives way to the copy beside the program.
TEST_F(NewsPage, AnEmptyOrUnreadableCopyGivesWayToTheProgramsCopy) {
    const String BesideProgram = ExeDir + NewsFileName;
    WriteBytes(BesideProgram, "program news");
    // The locked copy holds real text, so only the failure to read it can send the viewer to the
    // other copy.
    const struct {
        const char* Name;
        std::string Bytes;
        bool Locked;
    } Cases[] = {{"empty", "", false}, {"blank", " \r\n\t ", false}, {"unreadable", "settings news", true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteBytes(NewsFile(), C.Bytes);
        // Opened with no sharing, the file cannot be read by anyone else.
        const HANDLE Lock = C.Locked ? CreateFileW(NewsFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                                   nullptr)
                                     : INVALID_HANDLE_VALUE;
        fMain->ShowSettingsPage(0);
        fMain->ShowSettingsPage(7);
        // The lock has to last until the page was shown, but no longer: an open handle would stand
        // in the way of removing the folder.
        if (Lock != INVALID_HANDLE_VALUE) CloseHandle(Lock);
        EXPECT_EQ(Viewer().CurrentFile(), BesideProgram);
        EXPECT_EQ(Viewer().Text(), L"program news");
    }
}

// Shown again, the same page keeps the place the user scrolled to; a page
// that changed meanwhile (a download replaced it) opens at its top.
TEST_F(NewsPage, AChangedPageOpensAtItsTop) {
    fMain->Show();
    std::string Page;
    // Enough paragraphs to make the page taller than the viewer, which otherwise could not scroll.
    for (int Line = 0; Line < 300; ++Line) Page += "<p>news line " + std::to_string(Line) + "</p>\n";
    WriteBytes(NewsFile(), Page);
    fMain->ShowSettingsPage(7);
    Viewer().SetPosition(2000);
    // Had the viewer stayed at 0, both comparisons below would hold without showing anything.
    ASSERT_GT(Viewer().Position(), 0);
    const int32_t Scrolled = Viewer().Position();
    fMain->ShowSettingsPage(0);
    fMain->ShowSettingsPage(7);
    EXPECT_EQ(Viewer().Position(), Scrolled);

    // The old lines stay below the new one, so the page is still long enough for the old position.
    // A position of 0 then means a reset, not a page too short to scroll.
    WriteBytes(NewsFile(), "<p>fresh news</p>\n" + Page);
    fMain->ShowSettingsPage(0);
    fMain->ShowSettingsPage(7);
    EXPECT_EQ(Viewer().Position(), 0);
}

// Out of the box the About page shows the page the build puts beside the
// program: its name, the version of its version resource, the copyright,
// and the licence of every part of other authors it ships.
TEST_F(NewsPage, TheProgramShipsItsOwnPage) {
    const String Exe = WinePath(NORVANE_EXE);
    ExeDir = ExtractFilePath(Exe);
    DWORD Handle = 0;
    // The size is 0 when the program has no readable version resource; the empty vector then stops
    // the test before the data is used.
    std::vector<BYTE> Info(GetFileVersionInfoSizeW(Exe.c_str(), &Handle));
    ASSERT_FALSE(Info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(Exe.c_str(), 0, static_cast<DWORD>(Info.size()), Info.data()));
    wchar_t* Version = nullptr;
    UINT Length = 0;
    // Version is set to point into Info and is no copy, so Info has to live as long as Version is
    // used.
    ASSERT_TRUE(VerQueryValueW(Info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&Version), &Length));

    // This test puts no copy in the settings folder, so the viewer has to fall back to the one
    // beside the program.
    fMain->ShowSettingsPage(7);
    EXPECT_EQ(Viewer().CurrentFile(), ExeDir + NewsFileName);
    const String Text = Viewer().Text();  // the page's source
    for (const String& Shown : {String(L"Norvane"), L"Version " + String(Version), String(L"Copyright &copy;"),
                                String(L"flag-icons"), String(L"bootstrap-icons"), String(L"@mdi/svg"),
                                String(L"zlib"), String(L"Jean-loup Gailly"), String(L"PCRE"),
                                String(L"libjpeg-turbo"), String(L"Independent JPEG Group"),
                                String(L"Permission is hereby granted")})
        EXPECT_NE(Text.find(Shown), String::npos) << testing::PrintToString(Shown);
}

TEST_F(NewsPage, OnlyWebAndMailLinksOpenAndOnlyAnchorsAreLeftToTheViewer) {
    // Opened means handed to the launcher, Handled that the viewer is told not to follow the link
    // itself. A refused target is therefore handled but not opened. The scheme counts in either
    // case, as HTTPS shows, and as a whole: httpx begins like http and is still refused.
    const struct {
        const wchar_t* Target;
        bool Opened;
        bool Handled;
    } Cases[] = {
        {L"http://www.norvane.app/news", true, true},
        {L"HTTPS://www.norvane.app/", true, true},
        {L"mailto:news@norvane.app", true, true},
        {L"file:///C:/windows/system32/calc.exe", false, true},
        {L"C:\\windows\\system32\\calc.exe", false, true},
        {L"\\\\server\\share\\setup.exe", false, true},
        {L"setup.exe", false, true},
        {L"javascript:alert(1)", false, true},
        {L"httpx://www.norvane.app/", false, true},
        {L"#news", false, false},
    };
    for (const auto& Case : Cases) {
        Launcher.Launches.clear();
        // Starts as false, so a true afterwards was set by the handler.
        bool Handled = false;
        fMain->HtmlViewerHotSpotClick(&Viewer(), Case.Target, Handled);
        EXPECT_EQ(Handled, Case.Handled) << Case.Target;
        // An ASSERT, since the lines below read the first launch and need it to exist.
        ASSERT_EQ(Launcher.Launches.size(), Case.Opened ? 1u : 0u) << Case.Target;
        if (!Case.Opened) continue;
        EXPECT_EQ(Launcher.Launches[0].File, Case.Target);
        EXPECT_EQ(Launcher.Launches[0].Verb, L"");
        EXPECT_EQ(Launcher.Launches[0].Owner, FindWindowW(L"ProgMan", nullptr));
    }
}

TEST_F(NewsPage, AClickedLinkOfThePageLoadsNoFileIntoTheViewer) {
    // The linked file really exists, so a viewer that followed the link would load it and
    // CurrentFile would change.
    WriteBytes(SettingsDir + L"other.html", "other page");
    const struct {
        const char* Href;
        bool Opened;
    } Cases[] = {{"other.html", false}, {"http://www.norvane.app/", true}};
    for (const auto& Case : Cases) {
        Launcher.Launches.clear();
        WriteBytes(NewsFile(), std::string("<a href=\"") + Case.Href + "\">NEWSLINK NEWSLINK NEWSLINK</a>");
        fMain->ShowSettingsPage(0);
        fMain->ShowSettingsPage(7);
        ASSERT_EQ(Viewer().CurrentFile(), NewsFile());
        // On the link's first letter as the panel draws it.
        TBitmap Shown;
        PaintClient(*Viewer().PaintPanel(), Shown);
        int32_t X = 0, Y = 0;
        // FindString gives the place of the word in the document's text, which is turned into a
        // point of the document.
        ASSERT_TRUE(Viewer().DisplayPosToXy(Viewer().SectionList()->FindString(0, L"NEWSLINK", true), X, Y));
        // Taking off the scroll offset YOff turns the document's y into the panel's own; the 2 and
        // 5 pixels move the point from the letter's corner into the letter.
        const LPARAM Point = MAKELPARAM(X + 2, Y + 5 - Viewer().SectionList()->YOff);
        const HWND Panel = Viewer().PaintPanel()->Handle();
        SendMessageW(Panel, WM_MOUSEMOVE, 0, Point);
        SendMessageW(Panel, WM_LBUTTONDOWN, MK_LBUTTON, Point);
        SendMessageW(Panel, WM_LBUTTONUP, 0, Point);
        EXPECT_EQ(Viewer().CurrentFile(), NewsFile()) << Case.Href;
        EXPECT_EQ(Launcher.Launches.size(), Case.Opened ? 1u : 0u) << Case.Href;
    }
}

TEST_F(NewsPage, ThePagesPicturesAndSheetsNeverComeFromFiles) {
    // Names the page may give: only those it or the program carries stay.
    const struct {
        const wchar_t* Name;
        bool Kept;
    } Names[] = {
        {L"data:image/png;base64,iVBORw0KGgo=", true},
        {L"res:///logo.png", true},
        {L"picture.png", false},
        {L"file:///C:/users/picture.png", false},
        {L"C:\\windows\\picture.png", false},
        {L"\\\\server\\share\\picture.png", false},
        {L"http://www.norvane.app/picture.png", false},
    };
    WriteBytes(NewsFile(), "<p>news</p>");
    // With a page loaded from the settings folder, a relative name such as picture.png has a
    // folder it could be resolved against, and must still come out empty.
    fMain->ShowSettingsPage(7);
    for (const auto& Name : Names)
        EXPECT_EQ(Viewer().HtmlExpandFilename(Name.Name), Name.Kept ? String(Name.Name) : String()) << Name.Name;

    // A picture and a style sheet beside the page stay out of it.
    WriteBytes(SettingsDir + L"green.png", GreenPng());
    WriteBytes(SettingsDir + L"red.css", "body { background-color: #FF0000 }");
    // The picture is enlarged to 60 x 60 so that, if it were loaded, it would fill much of the
    // area searched below.
    WriteBytes(NewsFile(), "<link rel=\"stylesheet\" href=\"red.css\"><img src=\"green.png\" width=\"60\" height=\"60\">");
    fMain->ShowSettingsPage(0);
    fMain->ShowSettingsPage(7);
    TBitmap Bitmap;
    PaintClient(*Viewer().PaintPanel(), Bitmap);
    // Keeps the 80 x 80 pixels read below inside the bitmap. That area holds the 60 x 60 picture
    // with 20 pixels to spare for the page's margins.
    ASSERT_GT(Bitmap.Width(), 100);
    for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X < 80; ++X) {
            // A TColor has blue in its high byte and red in its low one, so 0x00FF00 is the
            // picture's green and 0x0000FF the sheet's red. The ASSERTs stop at the first such
            // pixel instead of reporting thousands.
            const TColor Pixel = PixelColor(Bitmap, X, Y);
            ASSERT_NE(Pixel, TColor(0x00FF00)) << X << "," << Y;
            ASSERT_NE(Pixel, TColor(0x0000FF)) << X << "," << Y;
        }
}

TEST_F(NewsPage, TheAboutViewerIsSetUpAsTheWindowNeedsIt) {
    EXPECT_EQ(Viewer().Parent(), fMain->Panel_About);
    EXPECT_EQ(Viewer().Align(), alClient);
    EXPECT_EQ(Viewer().BorderStyle(), htNone);
    EXPECT_EQ(Viewer().DefBackground(), clWhite);
    EXPECT_EQ(Viewer().DefHotSpotColor(), clHotLight);
    EXPECT_EQ(Viewer().DefOverLinkColor(), clHotLight);
    EXPECT_EQ(Viewer().DefPreFontName(), L"Arial");
    EXPECT_EQ(Viewer().HistoryMaxCount(), 0);
    EXPECT_FALSE(Viewer().NoSelect());
}

TEST_F(NewsPage, TheWebSiteLabelsOpenTheirHints) {
    for (TLabel* Label : {fMain->L_WebSite, fMain->L_Note}) {
        Launcher.Launches.clear();
        // The messages go straight to the label, so the point 2, 2 is in its own coordinates and
        // the window need not be shown.
        Label->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        Label->Perform(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        ASSERT_EQ(Launcher.Launches.size(), 1u) << Label->Name();
        EXPECT_EQ(Launcher.Launches[0].File, Label->Hint());
        // Without this, an empty hint launched as an empty name would pass the comparison above.
        EXPECT_NE(Label->Hint(), L"");
        EXPECT_EQ(Launcher.Launches[0].Verb, L"open");
        EXPECT_EQ(Launcher.Launches[0].Owner, FindWindowW(L"ProgMan", nullptr));
    }
}

TEST_F(NewsPage, TheWebSiteLabelIsBoldAndUnderlinedWhileHovered) {
    // Entering adds bold and underline to the label's own style; leaving takes both away, even a
    // bold that was there before. Bold with strike-out becomes bold, underlined and struck out,
    // and ends as strike-out alone, while italic comes back as it was.
    for (const TFontStyles Own : {TFontStyles{}, TFontStyles{fsItalic}, TFontStyles{fsBold, fsStrikeOut}}) {
        TFont& Font = *fMain->L_WebSite->Font();
        Font.SetStyle(Own);
        fMain->L_WebSite->Perform(CM_MOUSEENTER, 0, 0);
        EXPECT_EQ(Font.Style(), (Own | TFontStyles{fsBold, fsUnderline}));
        fMain->L_WebSite->Perform(CM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(Font.Style(), (Own - TFontStyles{fsBold, fsUnderline}));
    }
}

}  // namespace
