// The viewer loading documents: files with anchors, missing files,
// "source:" and "res:" addresses, refreshes, reloads, re-parses, linked
// style sheets; its history and visited links; and every HTML fuzz input
// loaded and painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/Forms.h"
#include "html/input/HtmlBuffer.h"
#include "html/viewer/HtmlViewer.h"
#include "tests/html/ViewerOnAForm.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FuzzInputs.h"
#include "tests/support/Gui.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinePath.h"

namespace {

// A page far higher than the viewer, with an element named "far" near its end.
std::string LongPage(const std::string& Title) {
    std::string Page = "<title>" + Title + "</title>";
    // With 120 paragraphs the page is high enough for "far" to lie below the first screen and for
    // a scroll to 300 to be possible.
    for (int I = 0; I < 120; ++I) Page += "<p>Line " + std::to_string(I) + "</p>";
    return Page + "<p id=\"far\">Far</p><p>After</p>";
}

// Gives the tests files to load from a temporary folder, next to the form and viewer of the base
// class.
class ViewerLoadTest : public ViewerOnAForm {
protected:
    // Writes Bytes as the file Name of the test folder; answers its full name.
    String Write(const String& Name, const std::string& Bytes) {
        // The stream is a local, so the file is closed by the time the caller gets the name and
        // hands it to the viewer.
        TFileStream File(Folder.Path(Name), fmCreate);
        File.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
        return Folder.Path(Name);
    }
    // The title stands in the body as well, so one short argument fixes both DocumentTitle and the
    // whole Text that a test expects.
    String WritePage(const String& Name, const std::string& Title) {
        return Write(Name, "<title>" + Title + "</title><p>" + Title + "</p>");
    }

    int32_t VerticalPosition() const { return Viewer->VScrollBar()->Position(); }

    // The viewer goes before the folder of the files it read.
    void TearDown() override { Form.reset(); }

    // Members of a derived class are destroyed before those of its base, so the folder would go
    // before the form if TearDown did not reset the form first.
    TTempFolder Folder;
};

TEST_F(ViewerLoadTest, AFileNameWithAnAnchorScrollsToItsElement) {
    const String Page = Write(L"long.htm", LongPage("Long"));
    // The anchor is split off the file name: CurrentFile answers the bare name, while the visited
    // list below keeps the address with "#far".
    Viewer->LoadFromFile(Page + L"#far");
    EXPECT_EQ(Viewer->CurrentFile(), Page);
    EXPECT_EQ(Viewer->DocumentTitle(), L"Long");
    int32_t Index;
    // Names are found whatever their case: the page says "far" and the test asks for "FAR".
    ASSERT_TRUE(Viewer->NameList()->Find(L"FAR", Index));
    const int32_t Far = Viewer->NameList()->GetIDObject(Index)->YPosition();
    // If the element were on the first screen, the load would have no need to scroll and the next
    // check would prove little.
    ASSERT_GT(Far, Viewer->PaintPanel()->Height());
    // The view cannot scroll past the last full screen. With the element at 3000, a document 3050
    // high and a panel of 200, for instance, the position is min(3000, 2850) = 2850.
    EXPECT_EQ(VerticalPosition(), std::min(Far, Viewer->MaxVertical() - Viewer->PaintPanel()->Height()));
    ASSERT_GT(Viewer->Visited()->Count(), 0);
    EXPECT_EQ(Viewer->Visited()->Strings(0), Page + L"#far");
}

TEST_F(ViewerLoadTest, AMissingFileRaisesAndKeepsThePageShown) {
    const String Page = WritePage(L"shown.htm", "Shown");
    Viewer->LoadFromFile(Page);
    const String Missing = Folder.Path(L"missing.htm");
    // The load is tried twice: ErrorOf compares the message, and the next line checks the
    // exception type.
    EXPECT_EQ(ErrorOf([&] { Viewer->LoadFromFile(Missing); }), L"Can't locate file '" + Missing + L"'.");
    EXPECT_THROW(Viewer->LoadFromFile(Missing), EhtLoadError);
    EXPECT_EQ(Viewer->CurrentFile(), Page);
    EXPECT_EQ(Viewer->DocumentTitle(), L"Shown");
    EXPECT_EQ(Viewer->Text(), L"<title>Shown</title><p>Shown</p>");
    // The processing state must end on a failure too, because a viewer still in it drops the loads
    // that follow, as ALoadStartedWhileOneRunsIsDropped shows.
    EXPECT_FALSE(Viewer->InProcessing());
}

TEST_F(ViewerLoadTest, SourceAndResourceAddresses) {
    const struct {
        const wchar_t* Url;
        const wchar_t* CurrentFile;
        const wchar_t* Text;
    } Cases[] = {
        {L"source:///<title>S</title><p>x", L"", L"<title>S</title><p>x"},
        {L"source:<p>y", L"", L"<p>y"},
        // The extension goes: the resource stored without one answers.
        {L"res:///about.html", L"res:///about", L"<p>About, stored without its extension</p>\n"},
        {L"res:about.htm", L"res:///about", L"<p>About, stored without its extension</p>\n"},
    };
    for (const auto& Case : Cases) {
        // The same viewer takes the cases in turn, so each result also shows that nothing of the
        // previous document is left in it.
        Viewer->Load(Case.Url);
        EXPECT_EQ(Viewer->CurrentFile(), Case.CurrentFile) << Case.Url;
        EXPECT_EQ(Viewer->Text(), Case.Text) << Case.Url;
        EXPECT_EQ(Viewer->CurrentFileType(), HTMLType) << Case.Url;
    }
    // The first case set the title "S" and the last page has none, so an empty title means the old
    // one was cleared.
    EXPECT_EQ(Viewer->DocumentTitle(), L"");
    Viewer->Load(L"source:///<title>S</title>");
    EXPECT_EQ(Viewer->DocumentTitle(), L"S");
    EXPECT_EQ(ErrorOf([&] { Viewer->Load(L"res:///missing.htm"); }), L"Can't locate resource 'missing'.");
    // A resource that cannot be found leaves the document shown before in place, as a missing file
    // does.
    EXPECT_EQ(Viewer->DocumentTitle(), L"S");
}

TEST_F(ViewerLoadTest, AFileOfAnotherTypeIsShownAsAPicture) {
    const String Picture = Write(L"pic.png", "PNG? not really");
    // The picture is wrapped in a small page with an img tag, and that page becomes the document.
    // This is why the type reported afterwards is HTMLType although ImgType was given. The bytes
    // need not be a real picture for it.
    Viewer->LoadFromFile(Picture, ImgType);
    EXPECT_EQ(Viewer->CurrentFile(), Picture);
    EXPECT_EQ(Viewer->CurrentFileType(), HTMLType);
    EXPECT_EQ(Viewer->Text(), L"<img src=\"" + Picture + L"\">");
    // The type given wins over the name's.
    Viewer->LoadFromFile(Picture, HTMLType);
    EXPECT_EQ(Viewer->Text(), L"PNG? not really");
}

TEST_F(ViewerLoadTest, ARefreshIsAnnouncedOnceTheLoadIsDone) {
    const struct {
        const char* Content;
        bool Fired;
        // A delay of 0 is reported as 1, while 7 stays 7. A delay that is no number, like "soon",
        // or does not fit 32 bits, like 99999999999, suppresses the event altogether.
        int32_t Delay;
        const wchar_t* Url;
    } Cases[] = {
        {"0;url=next.htm", true, 1, L"next.htm"},
        {"7; URL=Other.htm", true, 7, L"Other.htm"},
        {"soon;url=next.htm", false, 0, L""},
        {"99999999999;url=next.htm", false, 0, L""},
    };
    for (const auto& Case : Cases) {
        bool Fired = false, LoadDone = false;
        int32_t Delay = 0;
        String Url;
        // Set again in each round, since the handler captures this round's locals by reference.
        Viewer->OnMetaRefresh = [&](TObject*, int32_t D, const String& U) {
            Fired = true;
            Delay = D;
            Url = U;
            // Taken inside the event, because after LoadFromString returns both conditions would
            // hold whenever the event had come.
            LoadDone = !Viewer->InProcessing() && Viewer->DocumentTitle() == L"R";
        };
        Viewer->LoadFromString(
            L"<html><head><title>R</title><meta http-equiv=\"Refresh\" content=\"" +
            String(Case.Content, Case.Content + strlen(Case.Content)) + L"\"></head><body><p>x</p></body></html>");
        EXPECT_EQ(Fired, Case.Fired) << Case.Content;
        if (!Case.Fired) continue;
        EXPECT_TRUE(LoadDone) << Case.Content;
        EXPECT_EQ(Delay, Case.Delay) << Case.Content;
        EXPECT_EQ(Url, Case.Url) << Case.Content;
    }
}

TEST_F(ViewerLoadTest, TheSameFileKeepsItsPlaceAnotherStartsAtTheTop) {
    const String First = Write(L"first.htm", LongPage("First"));
    const String Second = Write(L"second.htm", LongPage("Second"));
    Viewer->LoadFromFile(First);
    Viewer->VScrollTo(300);
    // The position would be limited on a page too short for it, so this makes sure that there is a
    // place to keep.
    ASSERT_EQ(VerticalPosition(), 300);
    Viewer->Reload();
    EXPECT_EQ(VerticalPosition(), 300);
    Viewer->LoadFromFile(First);
    EXPECT_EQ(VerticalPosition(), 300);
    // A different name drops the kept position, even though this page is as long as the first.
    Viewer->LoadFromFile(Second);
    EXPECT_EQ(VerticalPosition(), 0);
    EXPECT_EQ(Viewer->DocumentTitle(), L"Second");
}

TEST_F(ViewerLoadTest, ALoadStartedWhileOneRunsIsDropped) {
    int32_t ParseEnds = 0;
    // The event comes while the outer load is still running. If the nested load were carried out,
    // it would parse and raise this event again; a count of one and the outer text show that both
    // it and Clear were ignored.
    Viewer->OnParseEnd = [&](TObject*) {
        ++ParseEnds;
        Viewer->LoadFromString(L"<title>Nested</title>");
        Viewer->Clear();
    };
    Viewer->LoadFromString(L"<title>Outer</title><p>x</p>");
    EXPECT_EQ(ParseEnds, 1);
    EXPECT_EQ(Viewer->DocumentTitle(), L"Outer");
    EXPECT_EQ(Viewer->Text(), L"<title>Outer</title><p>x</p>");
    EXPECT_FALSE(Viewer->InProcessing());
}

TEST_F(ViewerLoadTest, TextIsParsedOnceThePostedRequestArrives) {
    int32_t Parses = 0;
    Viewer->OnParseEnd = [&](TObject*) { ++Parses; };
    // The parse is asked for by a posted message, which needs a window to go to, so the handle is
    // created first.
    Viewer->HandleNeeded();
    Viewer->SetText(L"<title>T</title>");
    // SetText has stored the request but no message has been pumped yet.
    EXPECT_EQ(Parses, 0);
    EXPECT_TRUE(PumpUntil([&] { return Parses == 1; }));
    EXPECT_EQ(Viewer->DocumentTitle(), L"T");
    EXPECT_EQ(Viewer->MustRetext(), rtmNone);
    // Setting the text it already has asks for no new parse.
    Viewer->SetText(L"<title>T</title>");
    EXPECT_EQ(Viewer->MustRetext(), rtmNone);
    // With nothing pending Retext does nothing, so the count stays at one.
    Viewer->Retext();
    EXPECT_EQ(Parses, 1);
}

TEST_F(ViewerLoadTest, LoadDocumentRefusesPicturesAndAMissingBuffer) {
    EXPECT_EQ(ErrorOf([&] {
                  Viewer->LoadDocument(std::make_unique<TBuffer>(L"x", L"", 1200), L"a.png", ImgType);
              }),
              L"LoadDocument with DocType = 'ImgType' not supported.");
    // The type is checked before the document: a null buffer with ImgType gets the message about
    // the type, not the one about the missing document.
    EXPECT_EQ(ErrorOf([&] { Viewer->LoadDocument(nullptr, L"", ImgType); }),
              L"LoadDocument with DocType = 'ImgType' not supported.");
    EXPECT_EQ(ErrorOf([&] { Viewer->LoadDocument(nullptr, L"", HTMLType); }),
              L"LoadDocument requires document to load. Parameter 'Document' must not be nil.");
    // Refused calls leave the viewer ready for the next load.
    EXPECT_FALSE(Viewer->InProcessing());
}

TEST_F(ViewerLoadTest, ALinkedStyleSheetIsNotKeptOpen) {
    const String Sheet = Write(L"look.css", "p { color: red }");
    const String Page = Write(L"styled.htm", "<link rel=\"stylesheet\" href=\"look.css\"><p>x</p>");
    std::vector<bool> HandedStreams;
    Viewer->OnhtStreamRequested = [&](TObject*, const String&, TStream*& Stream) {
        // The stream is already open when the handler sees it; the handler notes that and leaves
        // it unchanged.
        HandedStreams.push_back(Stream != nullptr);
    };
    Viewer->LoadFromFile(Page);
    // The list also fixes the number of requests: one for the single linked sheet.
    ASSERT_EQ(HandedStreams, std::vector<bool>{true});
    // Another program may write the sheet again while the page is shown.
    HANDLE Writer = CreateFileW(Sheet.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A handle to the sheet left open without write sharing would make this open fail with a
    // sharing violation.
    EXPECT_NE(Writer, INVALID_HANDLE_VALUE) << GetLastError();
    if (Writer != INVALID_HANDLE_VALUE) CloseHandle(Writer);
}

TEST_F(ViewerLoadTest, LinksToVisitedAddressesAreMarked) {
    const String Page = Write(L"links.htm", "<p><a href=\"b.htm\">B</a> <a href=\"c.htm\">C</a></p>");
    // The visited address is a full path in capitals, while the page links to "b.htm". The match
    // needs the link resolved against the page's folder and compared without regard to case.
    Viewer->AddVisitedLink(Folder.Path(L"B.HTM"));
    Viewer->LoadFromFile(Page);
    TLinkList& Links = Viewer->LinkList();
    // An empty list would let the loops below pass without checking anything.
    ASSERT_GT(Links.Count(), 0);
    for (int32_t I = 0; I < Links.Count(); ++I)
        EXPECT_EQ(Links.GetFont(I)->Visited(), Links.GetFont(I)->URL() == L"b.htm") << Links.GetFont(I)->URL();
    // A maximum of zero empties the list and also takes the mark off links of the page already
    // shown, without loading it again.
    Viewer->SetVisitedMaxCount(0);
    EXPECT_EQ(Viewer->Visited()->Count(), 0);
    for (int32_t I = 0; I < Links.Count(); ++I) EXPECT_FALSE(Links.GetFont(I)->Visited());
}

// ---- History -------------------------------------------------------------------------

class ViewerHistoryTest : public ViewerLoadTest {
protected:
    // Loads the pages "1.htm" to "<Count>.htm" in turn; answers their names.
    std::vector<String> LoadPages(int Count) {
        std::vector<String> Pages;
        for (int I = 1; I <= Count; ++I) {
            // Page numbers start at 1 and indexes at 0, so Pages[2] is "3.htm". The tests below
            // rely on that offset.
            Pages.push_back(WritePage(IntToStr(I) + L".htm", "Page " + std::to_string(I)));
            Viewer->LoadFromFile(Pages.back());
        }
        return Pages;
    }
    // Lists the history newest first: index 0 is the last page loaded.
    std::vector<String> Urls() const {
        std::vector<String> Result;
        for (int32_t I = 0; I < Viewer->History()->Count(); ++I) Result.push_back(Viewer->History()->GetItem(I)->Url);
        return Result;
    }
};

TEST_F(ViewerHistoryTest, TheNewestEntriesStayUpToTheMaximum) {
    // Has to come before the loads, since without a maximum no entries are kept, as
    // NoMaximumNoEntries shows.
    Viewer->SetHistoryMaxCount(3);
    int32_t Changes = 0;
    Viewer->OnHistoryChange = [&](TObject*) { ++Changes; };
    const auto Pages = LoadPages(5);
    // Five loads with room for three leave pages 5, 4 and 3; the oldest entries fall off the end.
    EXPECT_EQ(Urls(), (std::vector<String>{Pages[4], Pages[3], Pages[2]}));
    EXPECT_EQ(Viewer->HistoryIndex(), 0);
    EXPECT_EQ(Viewer->History()->GetItem(0)->Title, L"Page 5");
    // Entries beyond the maximum push out old ones but still count as changes, so five loads
    // report five.
    EXPECT_EQ(Changes, 5);
    Viewer->LoadFromFile(Pages[4]);
    EXPECT_EQ(Changes, 5);  // the same file at the same place is no new entry
}

TEST_F(ViewerHistoryTest, NoMaximumNoEntries) {
    LoadPages(2);
    EXPECT_EQ(Viewer->History()->Count(), 0);
    EXPECT_EQ(Viewer->HistoryIndex(), 0);
}

TEST_F(ViewerHistoryTest, GoingBackThenLoadingDropsTheNewerEntries) {
    Viewer->SetHistoryMaxCount(3);
    const auto Pages = LoadPages(5);
    // The entries are pages 5, 4 and 3, so index 2 is page 3.
    Viewer->SetHistoryIndex(2);
    EXPECT_EQ(Viewer->CurrentFile(), Pages[2]);
    EXPECT_EQ(Viewer->DocumentTitle(), L"Page 3");
    EXPECT_EQ(Viewer->HistoryIndex(), 2);
    // Going back moves the index and removes nothing; the newer entries go once another page is
    // loaded.
    EXPECT_EQ(Urls().size(), 3u);
    const String Sixth = WritePage(L"6.htm", "Page 6");
    Viewer->LoadFromFile(Sixth);
    // Pages 5 and 4 were newer than the entry shown and are dropped, so page 6 comes directly
    // before page 3.
    EXPECT_EQ(Urls(), (std::vector<String>{Sixth, Pages[2]}));
    EXPECT_EQ(Viewer->HistoryIndex(), 0);
}

TEST_F(ViewerHistoryTest, AMissingFileLeavesTheIndexOnTheEntryShown) {
    Viewer->SetHistoryMaxCount(3);
    const auto Pages = LoadPages(3);
    // The entries are pages 3, 2 and 1, so the file removed is the one at index 2.
    ASSERT_TRUE(DeleteFileW(Pages[0].c_str()));
    EXPECT_EQ(ErrorOf([&] { Viewer->SetHistoryIndex(2); }), L"Can't locate file '" + Pages[0] + L"'.");
    // The index returns to the page still shown. Had it stayed at 2, the next load would have
    // dropped pages 3 and 2 as newer entries.
    EXPECT_EQ(Viewer->HistoryIndex(), 0);
    EXPECT_EQ(Viewer->CurrentFile(), Pages[2]);
    const String Fourth = WritePage(L"4.htm", "Page 4");
    Viewer->LoadFromFile(Fourth);
    // With the index at 0 nothing newer is dropped. Page 1 leaves because the maximum is three.
    EXPECT_EQ(Urls(), (std::vector<String>{Fourth, Pages[2], Pages[1]}));
}

// ---- Fuzz inputs ---------------------------------------------------------------------

TEST(HtmlViewerFuzzInputs, EachLoadsAndPaints) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 400, 300);
    // The form is the owner and frees the viewer when it goes out of scope, so there is no delete
    // here.
    auto* Viewer = new THtmlViewer(&Form);
    Viewer->SetParent(&Form);
    Viewer->SetBounds(0, 0, 300, 200);
    TBitmap Bitmap(300, 200);
    size_t Inputs = 0;
    for (const auto& Folder : std::filesystem::directory_iterator(std::filesystem::path(WinePath(NORVANE_HTML_TESTS_DIR)))) {
        // Of the folders beside the tests, those with "fuzz" in their name hold inputs.
        if (!Folder.is_directory() || Folder.path().filename().string().find("fuzz") == std::string::npos) continue;
        // Answers how many inputs it ran; the sum is checked at the end.
        Inputs += ReplayFuzzInputs(Folder.path(), [&](const std::filesystem::path& Path, const std::string& Bytes) {
            // Each byte as one character: nothing of the input is lost.
            const String Text(Bytes.begin(), Bytes.end());
            // An EhtException counts as a proper refusal and ends the input quietly. Other
            // standard exceptions fail the test but let the remaining inputs run.
            try {
                Viewer->LoadFromString(Text);
                Viewer->PaintDocument(Bitmap.Canvas(), TRect{0, 0, 300, 200});
            } catch (const EhtException&) {
                // The viewer's own refusal is an answer.
            } catch (const std::exception& E) {
                ADD_FAILURE() << Path << ": " << E.what();
            }
            // One viewer serves all the inputs, so a load that stayed in processing would make it
            // drop the later ones and they would go untested.
            EXPECT_FALSE(Viewer->InProcessing()) << Path;
        });
    }
    // Without this, a wrong folder would let the test pass having loaded nothing.
    EXPECT_GT(Inputs, 0u) << "no fuzz inputs under " << NORVANE_HTML_TESTS_DIR;
}

}  // namespace
