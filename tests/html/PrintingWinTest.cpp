// Printing and previewing a viewer's document: a PostScript printer of the
// tests' own inside the Wine prefix gives the page metrics; previews are
// played back into bitmaps and probed, a print goes to a file.
#include <windows.h>

#include <commctrl.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frame/Printers.h"
#include "html/viewer/PagePrinter.h"
#include "tests/html/ViewerOnAForm.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FuzzInputs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinePath.h"

namespace {

const wchar_t TestPrinterName[] = L"Norvane Test Printer";
// The driver is registered under this name and the printer refers to it by the same name, so both
// uses have to agree.
const wchar_t TestDriverName[] = L"Wine PostScript Driver";
// A TColor holds red in its lowest byte and blue in its third, the reverse of the order in an HTML
// colour: #ff0000 is 0x0000FF here.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Yellow = 0x00FFFF, Cyan = 0xFFFF00;

// A printer that cannot be opened counts as already gone, so this may be called before the first
// set-up as well as after the last test. Deleting needs a handle opened with full access, and the
// handle still has to be closed afterwards.
void DeleteTestPrinter() {
    PRINTER_DEFAULTSW Access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE Handle = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(TestPrinterName), &Handle, &Access)) return;
    DeletePrinter(Handle);
    ClosePrinter(Handle);
}

// Makes the tests' printer the default one; answers the call that failed,
// empty when none did.
String AddTestPrinter() {
    wchar_t Folder[MAX_PATH] = {};
    DWORD Needed = 0;
    // The size is passed in bytes, not characters, hence sizeof on the wide buffer.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(Folder), sizeof(Folder), &Needed))
        return L"GetPrinterDriverDirectoryW";
    const String Ppd = String(Folder) + L"\\NVTEST.PPD";
    // FALSE lets the copy replace a file left by an earlier run; with TRUE a second run would stop
    // here.
    if (!CopyFileW(WinePath(NORVANE_HTML_DATA_DIR "/TestPrinter.ppd").c_str(), Ppd.c_str(), FALSE))
        return L"CopyFileW";
    DRIVER_INFO_3W Driver{};
    Driver.cVersion = 3;
    Driver.pName = const_cast<LPWSTR>(TestDriverName);
    Driver.pDriverPath = const_cast<LPWSTR>(L"wineps.drv");
    // The structure only points into Ppd, which therefore has to live until AddPrinterDriverW
    // returns.
    Driver.pDataFile = const_cast<LPWSTR>(Ppd.c_str());
    Driver.pConfigFile = const_cast<LPWSTR>(L"wineps.drv");
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&Driver))) return L"AddPrinterDriverW";
    PRINTER_INFO_2W Info{};
    Info.pPrinterName = const_cast<LPWSTR>(TestPrinterName);
    // On the FILE: port a job has no device of its own; a test that really prints names the output
    // file itself.
    Info.pPortName = const_cast<LPWSTR>(L"FILE:");
    Info.pDriverName = const_cast<LPWSTR>(TestDriverName);
    Info.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
    Info.pDatatype = const_cast<LPWSTR>(L"RAW");
    // The level, 2, has to match PRINTER_INFO_2W, just as 3 above matches DRIVER_INFO_3W. The
    // driver must be installed first, because the printer is created on it by name.
    HANDLE Handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&Info));
    if (!Handle) return L"AddPrinterW";
    ClosePrinter(Handle);
    // The tests name no printer when they create a page printer, so they reach this one only by
    // its being the default.
    if (!SetDefaultPrinterW(TestPrinterName)) return L"SetDefaultPrinterW";
    return String();
}

// A page of blocks one above the other, each Height document pixels high.
String Blocks(std::initializer_list<TColor> Colors, int32_t Height) {
    // Without a body margin, block K starts exactly K x Height down. With Height equal to the
    // content height of a page, each block fills one page, and a page can be told by its colour.
    String Html = L"<body style=\"margin:0;background-color:white\">";
    for (TColor Color : Colors)
        Html += Format(L"<div style=\"height:%dpx;background-color:rgb(%d,%d,%d)\"></div>", Height, Color & 0xFF,
                       (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    return Html;
}

// A recorded page played at a tenth of its size.
std::unique_ptr<TBitmap> PlayedPage(TMetaFilePrinter& Printer, int32_t Page) {
    // 4958 x 7016 printer pixels become a bitmap of 495 x 701. Playing stretches the recorded page
    // to the rectangle given, so positions on it shrink by the same ten.
    const int32_t W = Printer.PaperWidth() / 10, H = Printer.PaperHeight() / 10;
    auto Bitmap = std::make_unique<TBitmap>(W, H);
    const RECT R{0, 0, W, H};
    PlayEnhMetaFile(Bitmap->Canvas()->Handle(), Printer.MetaFile(Page)->Handle(), &R);
    return Bitmap;
}

// The colour of a recorded page at a point in printer pixels.
TColor PixelOfPage(TMetaFilePrinter& Printer, int32_t Page, int32_t X, int32_t Y) {
    // Page counts from 0 among the recorded pages. Every call plays the whole page again, so a
    // test that needs many pixels of one page does better to keep the bitmap of PlayedPage.
    return PlayedPage(Printer, Page)->Canvas()->Pixels(X / 10, Y / 10);
}

// The rows, top down, at which column X (printer pixels) of a played page
// shows Color.
std::vector<int32_t> RowsOfColour(TBitmap& Played, int32_t X, TColor Color) {
    // X is given in printer pixels but the rows come back in bitmap pixels, a tenth of them. They
    // are in ascending order, so front() is the topmost and back() the lowest row of that colour;
    // a colour not found gives an empty list.
    std::vector<int32_t> Rows;
    for (int32_t Y = 0; Y < Played.Height(); ++Y)
        if (Played.Canvas()->Pixels(X / 10, Y) == Color) Rows.push_back(Y);
    return Rows;
}

// The printer is installed once for the suite and shared by its tests, while each test gets a
// viewer, a page printer and a geometry of its own.
class PrintingTest : public ViewerOnAForm {
protected:
    static void SetUpTestSuite() {
        // A run that was cut short may have left its printer behind, and adding a second one of
        // the same name would fail.
        DeleteTestPrinter();
        FailedCall = AddTestPrinter();
    }
    static void TearDownTestSuite() { DeleteTestPrinter(); }

    void SetUp() override {
        // The skip returns from SetUp at once, so the viewer is not set up and the test body does
        // not run.
        if (!FailedCall.empty()) GTEST_SKIP() << UTF8Encode(FailedCall) << " failed: no printer to print on";
        ViewerOnAForm::SetUp();
        Viewer->SetHtOptions({htPrintBackground});
        // With the viewer's margins at zero the text starts at the edge of the content area, which
        // the link test relies on when it compares with LeftD.
        Viewer->SetMarginHeight(0);
        Viewer->SetMarginWidth(0);
        Printer = std::make_unique<TMetaFilePrinter>(nullptr);
    }

    // The middle of the content area of a page, in printer pixels, of the
    // horizontal page whose left is at XShare of the content width.
    TPoint ContentMiddle(double XShare = 0.5) {
        return {G.LeftP + static_cast<int32_t>(G.WidthP * XShare), G.TopP + G.HeightP / 2};
    }
    // The geometry of 2 cm margins on the tests' printer.
    void ReadGeometry() {
        // The printer's metrics have to be known by now, so tests run a counting preview before
        // they call this. The 2 cm stand for the print margins the viewer uses by itself; a test
        // that sets others cannot use this geometry.
        ASSERT_TRUE(ComputePrintGeometry(Printer->Metrics(), {2, 2, 2, 2}, Viewer->PixelsPerInch(), 1.0, G));
    }

    // Written once before the suite's first test and then only read; empty means that the printer
    // is installed and the default one.
    static String FailedCall;
    std::unique_ptr<TMetaFilePrinter> Printer;
    TPrintGeometry G;
};
String PrintingTest::FailedCall;

TEST(PrinterlessTest, APreviewWithoutAPrinterRaisesEPrinter) {
    DeleteTestPrinter();
    // Removing the tests' printer is not enough where others are installed: the preview would find
    // one of them and not raise.
    if (!TPrinter().Printers().empty()) GTEST_SKIP() << "the system has printers of its own";
    TForm Form(nullptr);
    THtmlViewer Viewer(&Form);
    Viewer.SetParent(&Form);
    Viewer.LoadFromString(L"<p>Text</p>");
    TMetaFilePrinter Printer(nullptr);
    EXPECT_EQ(ErrorOf([&] { Viewer.PrintPreview(&Printer); }), L"Printer not available");
    // The exception leaves PrintPreview early, and the viewer must still come out of it no longer
    // marked as processing.
    EXPECT_FALSE(Viewer.InProcessing());
}

// Ending a job that was never begun, once or twice, leaves a page printer
// without pages and idle; no printer is asked.
TEST(PagePrinterTest, EndingAJobNeverBegunLeavesNoPages) {
    TMetaFilePrinter Printer(nullptr);
    for (int Time = 0; Time < 2; ++Time) {
        Printer.EndDoc();
        EXPECT_EQ(Printer.PageNumber(), 0);
        EXPECT_FALSE(Printer.Printing());
    }
}

TEST_F(PrintingTest, ThePrinterAnswersItsPaper) {
    Viewer->LoadFromString(L"<p>Text</p>");
    // The second argument asks for a count without drawing. It still begins a job on the page
    // printer, which is how the paper's figures checked below become known.
    ASSERT_EQ(Viewer->PrintPreview(Printer.get(), true), 1);
    EXPECT_EQ(Printer->PixelsPerInchX(), 600);
    EXPECT_EQ(Printer->PaperWidth(), 4958);
    EXPECT_EQ(Printer->PaperHeight(), 7016);
    EXPECT_EQ(Printer->OffsetX(), 150);
    ReadGeometry();
    // LeftP counts from the printable area, so adding the offset gives the distance from the
    // paper's edge: 322 + 150 = 472, which is 2 cm.
    EXPECT_EQ(G.LeftP + Printer->OffsetX(), 472);
}

TEST_F(PrintingTest, APreviewRecordsOneMetafilePerPageOfTheRange) {
    Viewer->LoadFromString(L"<p>Text</p>");
    ASSERT_EQ(Viewer->PrintPreview(Printer.get(), true), 1);
    ReadGeometry();
    const struct {
        const char* Name;
        String Html;
        int32_t FromPage;
        bool NoOutput;
        int32_t Result;
        std::vector<TColor> Pages;  // the middle of each recorded page
    } Cases[] = {
        {"a short page", Blocks({Red}, 100), 1, false, 1, {clWhite}},
        {"one block a page", Blocks({Red, Green, Blue, Yellow, Cyan}, G.HeightD), 1, false, 5,
         {Red, Green, Blue, Yellow, Cyan}},
        {"from page 3 of 5", Blocks({Red, Green, Blue, Yellow, Cyan}, G.HeightD), 3, false, 5, {Blue, Yellow, Cyan}},
        {"counted, not drawn", Blocks({Red, Green, Blue, Yellow, Cyan}, G.HeightD), 1, true, 5,
         {clWhite, clWhite, clWhite, clWhite, clWhite}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Viewer->LoadFromString(Case.Html);
        // The result is the number of pages in the whole document, whatever the range: starting at
        // page 3 of 5 still answers 5 while only 3 are recorded. A counting run records its pages
        // too, but blank.
        EXPECT_EQ(Viewer->PrintPreview(Printer.get(), Case.NoOutput, Case.FromPage), Case.Result);
        ASSERT_EQ(Printer->PageNumber(), static_cast<int32_t>(Case.Pages.size()));
        for (size_t I = 0; I < Case.Pages.size(); ++I) {
            const TPoint P = ContentMiddle();
            // The index runs over the recorded pages, so after a start at page 3 index 0 is the
            // document's third page. The short page is white here because its 100 pixel block ends
            // well above the middle.
            EXPECT_EQ(PixelOfPage(*Printer, static_cast<int32_t>(I), P.x, P.y), Case.Pages[I]) << "page " << I;
        }
        EXPECT_FALSE(Printer->Printing());
    }
    // The last case only counted, so the printed size is known without drawing as well.
    EXPECT_EQ(Viewer->PrintedSize().y, 5 * G.HeightD);
}

TEST_F(PrintingTest, WideContentPrintsPagesSideBySideUpToTheMaximum) {
    Viewer->LoadFromString(L"<p>Text</p>");
    ASSERT_EQ(Viewer->PrintPreview(Printer.get(), true), 1);
    ReadGeometry();
    // Red across the first page's width, blue on half of the next; the
    // words make the blue block that wide.
    Viewer->LoadFromString(Format(L"<body style=\"margin:0;background-color:white\"><div style=\"width:%dpx;"
                                  L"height:300px;background-color:#ff0000\"><div style=\"margin-left:%dpx;"
                                  L"height:300px;background-color:#0000ff;white-space:nowrap\">Wide words</div>"
                                  L"</div>",
                                  G.WidthD * 3 / 2, G.WidthD));
    // A maximum of 0 acts like 1: the document is confined to a single page across.
    const struct {
        int32_t MaxHPages, Pages;
    } Cases[] = {{2, 2}, {1, 1}, {0, 1}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "PrintMaxHPages " << Case.MaxHPages);
        Viewer->SetPrintMaxHPages(Case.MaxHPages);
        EXPECT_EQ(Viewer->PrintPreview(Printer.get()), Case.Pages);
        ASSERT_EQ(Printer->PageNumber(), Case.Pages);
        // 150 document pixels are half the block's height of 300; at 600 printer pixels to 96
        // document pixels that is 937 below the content's top.
        const int32_t Y = G.TopP + 150 * 600 / 96;
        EXPECT_EQ(PixelOfPage(*Printer, 0, G.LeftP + G.WidthP / 2, Y), Red);
        if (Case.Pages == 2) {
            // Blue covers the left half of the second page, so a quarter of the width falls in the
            // middle of it.
            EXPECT_EQ(PixelOfPage(*Printer, 1, G.LeftP + G.WidthP / 4, Y), Blue);
        }
    }
    // The loop ended with one page across, yet the printed size still tells the full width of the
    // content and the ratio that goes with it.
    EXPECT_GT(Viewer->PrintedSize().x, G.WidthD);
    EXPECT_GT(Viewer->WidthRatio(), 1.0);
}

TEST_F(PrintingTest, MarginsWithoutRoomPrintNothing) {
    Viewer->LoadFromString(Blocks({Red}, 100));
    // 15 cm are 3543 printer pixels, and two such margins take 7086 of a paper 4958 wide. No
    // geometry exists then, so the answer is 0 pages and no job may stay open.
    Viewer->SetPrintMarginLeft(15);
    Viewer->SetPrintMarginRight(15);
    EXPECT_EQ(Viewer->PrintPreview(Printer.get()), 0);
    EXPECT_EQ(Printer->PageNumber(), 0);
    EXPECT_FALSE(Printer->Printing());
}

TEST_F(PrintingTest, HtmlHeadersAndFootersFillTheMargins) {
    Viewer->LoadFromString(L"<p>Text</p>");
    ASSERT_EQ(Viewer->PrintPreview(Printer.get(), true), 1);
    ReadGeometry();
    // The handlers are set only after the counting preview above, so this collects the footer
    // calls of the one real preview. Comparing the whole list at the end also shows that the
    // footer was asked for once a page.
    std::vector<bool> LastPages;
    Viewer->OnPrintHTMLHeader = [](TObject*, THtmlViewer* HF, int32_t NumPage, bool, int32_t&, int32_t&, bool&) {
        HF->LoadFromString(Blocks({NumPage == 1 ? Green : Yellow}, 40));
    };
    Viewer->OnPrintHTMLFooter = [&](TObject*, THtmlViewer* HF, int32_t, bool LastPage, int32_t&, int32_t&, bool&) {
        LastPages.push_back(LastPage);
        HF->LoadFromString(Blocks({Blue}, 40));
    };
    // One and a half pages of red leave the second page filled down to its middle, so a quarter of
    // its height is still red.
    Viewer->LoadFromString(Blocks({Red}, G.HeightD * 3 / 2));
    ASSERT_EQ(Viewer->PrintPreview(Printer.get()), 2);
    const int32_t X = G.LeftP + G.WidthP / 2;
    // The header's bottom meets the content's top, the footer starts below it.
    const int32_t HeaderY = G.TopP - 20 * 600 / 96, FooterY = G.TopP + G.HeightP + 20 * 600 / 96;
    EXPECT_EQ(PixelOfPage(*Printer, 0, X, HeaderY), Green);
    EXPECT_EQ(PixelOfPage(*Printer, 1, X, HeaderY), Yellow);
    EXPECT_EQ(PixelOfPage(*Printer, 1, X, FooterY), Blue);
    EXPECT_EQ(PixelOfPage(*Printer, 1, X, G.TopP + G.HeightP / 4), Red);
    EXPECT_EQ(LastPages, (std::vector<bool>{false, true}));
}

// A table longer than three pages shows its red header rows at the top of
// every page's slice of it and its green footer rows below the blue body,
// which never runs under the footer; without a header, the footer still
// closes every page's slice.
TEST_F(PrintingTest, ATablesHeaderAndFooterRowsRepeatOnEveryPage) {
    Viewer->LoadFromString(L"<p>Text</p>");
    ASSERT_EQ(Viewer->PrintPreview(Printer.get(), true), 1);
    ReadGeometry();
    for (const bool WithHeader : {true, false}) {
        SCOPED_TRACE(WithHeader ? "header and footer" : "footer only");
        String Html =
            L"<body style=\"margin:0;background-color:white\"><table width=\"100%\" cellspacing=0 cellpadding=0>";
        if (WithHeader) Html += L"<thead><tr><td bgcolor=#ff0000 height=40>Head</thead>";
        Html += L"<tbody>";
        // The row count follows the page height: with 971 document pixels it is 2913 / 50 + 10 =
        // 68 rows, 3400 pixels high, which is more than three pages even before the repeated rows
        // take their share.
        for (int32_t Row = 0; Row < 3 * G.HeightD / 50 + 10; ++Row) Html += L"<tr><td bgcolor=#0000ff height=50>Row";
        Html += L"</tbody><tfoot><tr><td bgcolor=#00ff00 height=40>Foot</tfoot></table>";
        Viewer->LoadFromString(Html);
        const int32_t Pages = Viewer->PrintPreview(Printer.get());
        ASSERT_GT(Pages, 3);
        ASSERT_EQ(Printer->PageNumber(), Pages);
        // The words stand at the left of their cells, so a column through the middle meets plain
        // background.
        const int32_t X = G.LeftP + G.WidthP / 2;
        for (int32_t Page = 0; Page < Pages; ++Page) {
            SCOPED_TRACE(testing::Message() << "page " << Page + 1);
            // The page is played once and searched for three colours.
            const std::unique_ptr<TBitmap> Played = PlayedPage(*Printer, Page);
            const std::vector<int32_t> Head = RowsOfColour(*Played, X, Red), Body = RowsOfColour(*Played, X, Blue),
                                       Foot = RowsOfColour(*Played, X, Green);
            ASSERT_EQ(Head.empty(), !WithHeader);
            ASSERT_FALSE(Body.empty());
            ASSERT_FALSE(Foot.empty());
            if (WithHeader) {
                // Comparing the lowest header row with the topmost body row excludes any overlap,
                // not just a wrong order; the footer check below does the same.
                EXPECT_LT(Head.back(), Body.front());
            }
            EXPECT_LT(Body.back(), Foot.front());
        }
    }
}

// A printed link is reported with the page it is printed on, its URL and
// target, and its rectangle on the page, in document pixels.
TEST_F(PrintingTest, PrintedLinksAreReportedWithTheirPage) {
    Viewer->LoadFromString(L"<p>Text</p>");
    ASSERT_EQ(Viewer->PrintPreview(Printer.get(), true), 1);
    ReadGeometry();
    // Holds copies of what the handler is given, because the checks run only after the preview has
    // returned.
    struct TDrawnLink {
        int32_t Page;
        String Url, Target;
        TRect R;
    };
    std::vector<TDrawnLink> Drawn;
    Viewer->OnLinkDrawn = [&](TObject* Sender, int32_t Page, const String& Url, const String& Target,
                              const TRect& R) {
        EXPECT_EQ(Sender, static_cast<TObject*>(Viewer));
        Drawn.push_back({Page, Url, Target, R});
    };
    // The gap of one and a half pages pushes the second link onto page 2. Page numbers reported to
    // the handler start at 1, unlike the indexes of the recorded metafiles.
    Viewer->LoadFromString(Format(L"<body style=\"margin:0\"><a href=\"first.html\" target=\"side\">First</a>"
                                  L"<div style=\"height:%dpx\"></div><a href=\"second.html\">Second</a>",
                                  G.HeightD * 3 / 2));
    ASSERT_EQ(Viewer->PrintPreview(Printer.get()), 2);
    ASSERT_EQ(Drawn.size(), 2u);
    EXPECT_EQ(Drawn[0].Page, 1);
    EXPECT_EQ(Drawn[0].Url, L"first.html");
    EXPECT_EQ(Drawn[0].Target, L"side");
    EXPECT_EQ(Drawn[1].Page, 2);
    EXPECT_EQ(Drawn[1].Url, L"second.html");
    for (const TDrawnLink& Link : Drawn) {
        EXPECT_EQ(Link.R.left, G.LeftD) << "where the page's text starts";
        EXPECT_GT(Link.R.right, Link.R.left);
        EXPECT_GT(Link.R.bottom, Link.R.top);
    }
    EXPECT_LT(Drawn[0].R.bottom, G.TopD + G.HeightD / 4) << "at the top of its page";
}

// Every page the parser's fuzz run keeps is also counted for print: the
// count neither raises nor hangs, and records the pages it answers.
TEST_F(PrintingTest, ThePagesOfTheParsersFuzzRunAreCounted) {
    const size_t Inputs =
        ReplayFuzzInputs(NORVANE_PARSER_FUZZ_DIR, [&](const std::filesystem::path& Path, const std::string& Bytes) {
            TMemoryStream Stream;
            Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
            // Writing leaves the stream at its end, so without going back the viewer would load an
            // empty page.
            Stream.Seek(0, soBeginning);
            Viewer->LoadStream(L"page.html", &Stream, HTMLType);
            // If the preview throws, Pages keeps -1 and the comparison of page counts below is
            // passed over, leaving one failure for the input instead of two.
            int32_t Pages = -1;
            EXPECT_NO_THROW(Pages = Viewer->PrintPreview(Printer.get(), true)) << Path;
            EXPECT_FALSE(Printer->Printing()) << Path;
            // A page without sections is not printed at all.
            if (Pages > 0) {
                EXPECT_EQ(Printer->PageNumber(), Pages) << Path;
            }
        });
    // With no inputs the loop would check nothing and the test would pass, so at least one is
    // demanded.
    EXPECT_GT(Inputs, 0u) << "no seeds in " << NORVANE_PARSER_FUZZ_DIR;
}

// A page printer of a host: the pages go to the frame's printer.
class THostPrinter : public ThtPrinter {
public:
    // The output file has to be named before BeginDoc, since the tests' printer sits on the FILE:
    // port.
    explicit THostPrinter(const String& OutputFile) : ThtPrinter(nullptr) { FPrinter.SetOutputFile(OutputFile); }
    TCanvas* Canvas() override { return FPrinter.Canvas(); }
    int32_t PageNumber() override { return FPrinter.PageNumber(); }
    void BeginDoc() override {
        // The metrics are read and the title is handed on before the job begins, because the title
        // names the job when it starts. The printing flag is raised only after BeginDoc has
        // returned, so an exception from it leaves this printer idle.
        ReadPrinterMetrics(&FPrinter);
        FPrinter.SetTitle(FTitle);
        FPrinter.BeginDoc();
        FPrinting = true;
    }
    void NewPage() override { FPrinter.NewPage(); }
    void EndDoc() override {
        FPrinter.EndDoc();
        FPrinting = false;
    }
    void Abort() override {
        FPrinter.Abort();
        FPrinting = false;
        // Only Abort sets this flag; both ways of ending a job clear the printing flag, so this is
        // what tells them apart afterwards.
        FAborted = true;
    }

private:
    TPrinter FPrinter;
};

size_t CountOf(const std::string& Text, const std::string& Word) {
    size_t Count = 0;
    // The search goes on one character after each find, so overlapping finds count as well.
    for (size_t At = Text.find(Word); At != std::string::npos; At = Text.find(Word, At + 1)) ++Count;
    return Count;
}

TEST_F(PrintingTest, ASinglePrintGoesToThePrinterOrIsAbortedBeforeItsRange) {
    Viewer->LoadFromString(L"<p>Text</p>");
    ASSERT_EQ(Viewer->PrintPreview(Printer.get(), true), 1);
    ReadGeometry();
    Viewer->LoadFromString(Blocks({Red, Green, Blue}, G.HeightD));
    const struct {
        const char* Name;
        int32_t FromPage;
        bool Aborted;
        // From page 4 of 3 there is nothing to print: the job is aborted, but the answer is still
        // the document's 3 pages.
        size_t Pages;
    } Cases[] = {{"whole", 1, false, 3}, {"from page 2", 2, false, 2}, {"from past the end", 4, true, 0}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTempFolder Folder;
        const String Output = Folder.Path(L"job.ps");
        THostPrinter Host(Output);
        EXPECT_EQ(Viewer->Print(&Host, Case.FromPage, 9999, ppSinglePrint), 3);
        EXPECT_EQ(Host.Aborted(), Case.Aborted);
        EXPECT_FALSE(Host.Printing());
        std::ifstream File(Folder.NativePath() / "job.ps", std::ios::binary);
        const std::string Text((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
        // The colon keeps a "%%Pages:" line out of the count. A file that is missing reads as
        // empty text and so counts 0.
        EXPECT_EQ(CountOf(Text, "%%Page:"), Case.Pages);
    }
}

// Runs Action when the message-only window takes the message posted to it.
class TPostedAction {
public:
    explicit TPostedAction(std::function<void()> AAction) : FAction(std::move(AAction)) {
        // The window procedure gets this object as a bare pointer, so the object must stay where
        // it is for as long as the subclass is installed; the destructor removes it before the
        // window goes.
        SetWindowSubclass(FWindow.Handle(), Proc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~TPostedAction() { RemoveWindowSubclass(FWindow.Handle(), Proc, 1); }
    // Posting returns at once. The action runs later, when somebody pumps messages, which here
    // happens inside PrintPreview between pages.
    void Post() { PostMessageW(FWindow.Handle(), WM_APP, 0, 0); }
    bool Ran() const { return FRan; }

private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L, UINT_PTR, DWORD_PTR Data) {
        if (Msg != WM_APP) return DefSubclassProc(Wnd, Msg, W, L);
        auto* Self = reinterpret_cast<TPostedAction*>(Data);
        // Set before the action runs, so it holds even if the action throws.
        Self->FRan = true;
        Self->FAction();
        return 0;
    }
    TMessageOnlyWindow FWindow;
    std::function<void()> FAction;
    bool FRan = false;
};

TEST_F(PrintingTest, AMessageThatReloadsOrFreesTheViewerEndsTheJobCleanly) {
    Viewer->LoadFromString(L"<p>Text</p>");
    ASSERT_EQ(Viewer->PrintPreview(Printer.get(), true), 1);
    ReadGeometry();
    const String Html = Blocks({Red, Green, Blue}, G.HeightD);
    {
        Viewer->LoadFromString(Html);
        TPostedAction Reload([&] { Viewer->LoadFromString(Blocks({Green}, 10)); });
        // The handler refers to Reload, which ends with this block; the next block puts its own
        // handler in place before it prints again.
        Viewer->OnPageEvent = [&](TObject*, int32_t NumPage, bool&) {
            if (NumPage == 1) Reload.Post();
        };
        EXPECT_EQ(Viewer->PrintPreview(Printer.get()), 3);
        EXPECT_TRUE(Reload.Ran());
        EXPECT_EQ(Printer->PageNumber(), 3);
        EXPECT_EQ(PixelOfPage(*Printer, 2, ContentMiddle().x, ContentMiddle().y), Blue);
        // The load was refused while printing.
        EXPECT_EQ(Viewer->PrintPreview(Printer.get(), true), 3);
    }
    {
        // The exchange empties Viewer before the object is deleted, so neither the page handler
        // nor the fixture meets a dangling pointer.
        TPostedAction Free([&] { delete std::exchange(Viewer, nullptr); });
        Viewer->OnPageEvent = [&](TObject*, int32_t NumPage, bool&) {
            // A viewer that went in the pump is never asked of again.
            EXPECT_NE(Viewer, nullptr) << "told of page " << NumPage << " by a freed viewer";
            if (NumPage == 2) Free.Post();
        };
        // The viewer is deleted while its own PrintPreview is still on the stack. The page printer
        // belongs to the fixture and survives, and it must come back idle, with the pages already
        // recorded dropped.
        EXPECT_EQ(Viewer->PrintPreview(Printer.get()), 0);
        EXPECT_TRUE(Free.Ran());
        EXPECT_EQ(Viewer, nullptr);
        EXPECT_FALSE(Printer->Printing());
        EXPECT_EQ(Printer->PageNumber(), 0);
    }
}

TEST_F(PrintingTest, AbortPrintEndsTheViewersOwnJob) {
    Viewer->LoadFromString(Blocks({Red}, 100));
    auto* Own = new TMetaFilePrinter(nullptr);
    Viewer->SetOwnPrinter(Own);
    // In contrast to ppSinglePrint, ppMultiPrint leaves the job open when Print returns, so that
    // more can follow in it; here AbortPrint is what ends it.
    EXPECT_EQ(Viewer->Print(Own, 1, 9999, ppMultiPrint), 1);
    EXPECT_TRUE(Own->Printing());
    Viewer->AbortPrint();
    EXPECT_EQ(Viewer->OwnPrinter(), nullptr);
}

}  // namespace
