// The viewer control on a form: its settings and what the document gets of
// them, clearing, its life cycle, nested viewers, media queries and the
// expansion of the names a document gives; and the scroll bar it stands on.
#include "html/viewer/HtmlViewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "frame/Forms.h"
#include "html/pictures/HtmlGlobals.h"
#include "html/pictures/Images.h"
#include "tests/html/ViewerOnAForm.h"
#include "tests/support/Gui.h"

namespace {

using HtmlViewerTest = ViewerOnAForm;

// Reads back a viewer that no test has configured. Settings that the document copies are checked
// on both sides, because painting and printing could follow the document's flags while the viewer
// reports its own: the two options in the default set must show up as PrintTableBackground and
// PrintMonoBlack there.
TEST_F(HtmlViewerTest, ANewViewerHasTheDefaultsAndItsDocumentTheDefaultOptions) {
    EXPECT_EQ(Viewer->DefFontName(), L"Serif");
    EXPECT_EQ(Viewer->DefPreFontName(), L"Monospace");
    EXPECT_EQ(Viewer->DefBackground(), clBtnFace);
    EXPECT_EQ(Viewer->DefVisitedLinkColor(), 0x800080);
    EXPECT_EQ(Viewer->ImageCacheCount(), 5);
    EXPECT_EQ(Viewer->VisitedMaxCount(), 50);
    EXPECT_EQ(Viewer->Cursor(), crIBeam);
    EXPECT_EQ(Viewer->Width(), 300);
    EXPECT_TRUE(Viewer->HtOptions() == (THtmlViewerOptions{htPrintTableBackground, htPrintMonochromeBlack}));
    EXPECT_TRUE(Viewer->SectionList()->PrintTableBackground);
    EXPECT_TRUE(Viewer->SectionList()->PrintMonoBlack);
    EXPECT_TRUE(Viewer->SectionList()->ShowImages);
    EXPECT_TRUE(Viewer->Touch().InteractiveGestures == TInteractiveGestures{igPan});
    EXPECT_TRUE(Viewer->PaintPanel()->Touch().InteractiveGestures == TInteractiveGestures{igPan});
    // The creating state has to be gone once the constructor and the fixture are done with the
    // viewer.
    EXPECT_FALSE(Viewer->ViewerState().Contains(vsCreating));
    EXPECT_FALSE(Viewer->VScrollBar()->Visible());
    EXPECT_EQ(Viewer->VScrollBar()->SmallChange(), 16);
    EXPECT_EQ(Viewer->HScrollBar()->SmallChange(), 15);
    // GetModuleHandleW(nullptr) is the module of the running executable, so without further
    // setting resources are looked up in the program itself.
    EXPECT_EQ(Viewer->ResourceInstance(), GetModuleHandleW(nullptr));
    EXPECT_EQ(Viewer->FrameOwner(), nullptr);
    EXPECT_EQ(Viewer->PaintPanel()->ParentViewer(), Viewer);
}

TEST_F(HtmlViewerTest, SettersClampAndTrim) {
    // Each case pairs one setter with the check of what it leaves behind. Out-of-range values land
    // on the nearest bound: a print scale of 10 becomes 8 and 0.01 becomes 0.125, a cache count of
    // -3 becomes 0 and 25 becomes 20. A font name that differs only in case keeps the spelling
    // already there. The later cases look at the document, as a setter that stored the value in
    // the viewer alone would not change what is drawn.
    const struct {
        const char* Name;
        std::function<void(THtmlViewer&)> Set;
        std::function<bool(const THtmlViewer&)> Holds;
    } Cases[] = {
        {"PrintScale 10", [](THtmlViewer& V) { V.SetPrintScale(10); },
         [](const THtmlViewer& V) { return V.PrintScale() == 8.0; }},
        {"PrintScale 0.01", [](THtmlViewer& V) { V.SetPrintScale(0.01); },
         [](const THtmlViewer& V) { return V.PrintScale() == 0.125; }},
        {"ImageCacheCount -3", [](THtmlViewer& V) { V.SetImageCacheCount(-3); },
         [](const THtmlViewer& V) { return V.ImageCacheCount() == 0; }},
        {"ImageCacheCount 25", [](THtmlViewer& V) { V.SetImageCacheCount(25); },
         [](const THtmlViewer& V) { return V.ImageCacheCount() == 20; }},
        {"ServerRoot with blanks and a backslash", [](THtmlViewer& V) { V.SetServerRoot(L"  C:\\www\\  "); },
         [](const THtmlViewer& V) { return V.ServerRoot() == L"C:\\www"; }},
        {"Cursor 2", [](THtmlViewer& V) { V.SetCursor(2); },
         [](const THtmlViewer& V) { return V.Cursor() == crIBeam; }},
        {"Cursor crHandPoint", [](THtmlViewer& V) { V.SetCursor(crHandPoint); },
         [](const THtmlViewer& V) { return V.Cursor() == crHandPoint; }},
        {"HistoryMaxCount -1", [](THtmlViewer& V) { V.SetHistoryMaxCount(-1); },
         [](const THtmlViewer& V) { return V.HistoryMaxCount() == 0; }},
        {"DefPreFontName in another case", [](THtmlViewer& V) { V.SetDefPreFontName(L"MONOSPACE"); },
         [](const THtmlViewer& V) { return V.DefPreFontName() == L"Monospace"; }},
        {"DefPreFontName", [](THtmlViewer& V) { V.SetDefPreFontName(L"Courier New"); },
         [](const THtmlViewer& V) { return V.SectionList()->PreFontName == L"Courier New"; }},
        {"DefHotSpotColor", [](THtmlViewer& V) { V.SetDefHotSpotColor(clRed); },
         [](const THtmlViewer& V) { return V.SectionList()->HotSpotColor == clRed; }},
        {"DefVisitedLinkColor", [](THtmlViewer& V) { V.SetDefVisitedLinkColor(clGreen); },
         [](const THtmlViewer& V) { return V.SectionList()->LinkVisitedColor == clGreen; }},
        {"DefOverLinkColor", [](THtmlViewer& V) { V.SetDefOverLinkColor(clLime); },
         [](const THtmlViewer& V) { return V.SectionList()->LinkActiveColor == clLime; }},
        {"OnImageRequest", [](THtmlViewer& V) { V.SetOnImageRequest([](TObject*, const String&, TStream*&) {}); },
         [](const THtmlViewer& V) { return bool(V.SectionList()->GetImage); }},
        {"OnScript", [](THtmlViewer& V) {
             // An empty handler is enough: the check asks only whether the document's event now
             // has a target.
             V.SetOnScript([](TObject*, const String&, const String&, const String&, const String&) {});
         },
         [](const THtmlViewer& V) { return bool(V.SectionList()->ScriptEvent); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fresh viewer for each case, so that no setting carries over from the one before. It
        // has neither owner nor parent, so these setters must work before the control stands on a
        // form.
        THtmlViewer V(nullptr);
        C.Set(V);
        EXPECT_TRUE(C.Holds(V));
    }
}

TEST_F(HtmlViewerTest, OptionsReachTheDocument) {
    // The set replaces the defaults and is not added to them: htPrintMonochromeBlack is on in a
    // new viewer and not named here, so PrintMonoBlack must turn false. htPrintTableBackground is
    // not named either, which leaves PrintTableBackground to follow from htPrintBackground alone.
    Viewer->SetHtOptions({htOverLinksActive, htPrintBackground, htShowDummyCaret});
    const ThtDocument& Doc = *Viewer->SectionList();
    EXPECT_TRUE(Doc.LinksActive);
    EXPECT_TRUE(Doc.PrintTableBackground);  // printing backgrounds prints the tables' too
    EXPECT_TRUE(Doc.PrintBackground);
    EXPECT_FALSE(Doc.PrintMonoBlack);
    EXPECT_TRUE(Doc.ShowDummyCaret);
}

TEST_F(HtmlViewerTest, TheBackgroundStaysWhileADocumentIsProcessed) {
    int Processing = 0;
    // Starts count 1 and ends count 10, so one sum tells both apart. The expected 11 is one start
    // and one end; had the second SwitchProcessing(true) raised the event again, the sum would be
    // 12.
    Viewer->OnProcessing = [&](TObject*, bool On) { Processing += On ? 1 : 10; };
    Viewer->SwitchProcessing(true);
    Viewer->SwitchProcessing(true);
    Viewer->SetDefBackground(clRed);
    EXPECT_EQ(Viewer->DefBackground(), clBtnFace);
    Viewer->SwitchProcessing(false);
    EXPECT_EQ(Processing, 11);
    Viewer->SetDefBackground(clRed);
    EXPECT_EQ(Viewer->DefBackground(), clRed);
    EXPECT_EQ(Viewer->SectionList()->BackGround, clRed);
    // The panel's colour carries a palette bit that depends on the colour depth of the screen, so
    // the expected value is computed for the machine at hand; a bare clRed would not hold on all
    // of them.
    EXPECT_EQ(Viewer->PaintPanel()->Color(), clRed | PaletteRelativeBitOf(ScreenColorBits));
}

TEST_F(HtmlViewerTest, ClearEmptiesTheViewerButKeepsTheHistory) {
    Viewer->SetHistoryMaxCount(5);
    Viewer->History()->Insert(0, std::make_unique<ThvHistoryItem>());
    Viewer->SetBase(L"C:\\pages\\");
    // Both bars are shown by hand, as a new viewer hides at least the vertical one and the checks
    // below would then pass without Clear doing anything.
    Viewer->VScrollBar()->Show();
    Viewer->HScrollBar()->Show();
    bool Terminated = false;
    Viewer->OnSoundRequest = [&](TObject*, const String& SRC, int32_t, bool Terminate) {
        // Assigned, not accumulated, so the flag tells of the last request. Clear has to stop a
        // playing sound by asking for an empty name with Terminate set.
        Terminated = SRC.empty() && Terminate;
    };
    Viewer->Clear();
    EXPECT_TRUE(Viewer->Base().empty());
    EXPECT_TRUE(Viewer->CurrentFile().empty());
    EXPECT_TRUE(Viewer->DocumentTitle().empty());
    EXPECT_FALSE(Viewer->VScrollBar()->Visible());
    EXPECT_FALSE(Viewer->HScrollBar()->Visible());
    EXPECT_TRUE(Terminated);
    EXPECT_EQ(Viewer->History()->Count(), 1);

    // While a document is processed Clear does nothing.
    Viewer->SetBase(L"C:\\pages\\");
    // The base was set again because the first Clear emptied it; that it survives the second Clear
    // is the sign that the call was turned away.
    Viewer->SwitchProcessing(true);
    Viewer->Clear();
    EXPECT_EQ(Viewer->Base(), L"C:\\pages\\");
}

TEST_F(HtmlViewerTest, ALowerHistoryMaxCountEmptiesTheHistory) {
    Viewer->SetHistoryMaxCount(5);
    Viewer->History()->Insert(0, std::make_unique<ThvHistoryItem>());
    int Changes = 0;
    Viewer->OnHistoryChange = [&](TObject*) { ++Changes; };
    // Raising the limit keeps the entry. Lowering it drops the whole history, even though one
    // entry would fit within 2. The single change counted at the end covers both calls together.
    Viewer->SetHistoryMaxCount(7);
    EXPECT_EQ(Viewer->History()->Count(), 1);
    Viewer->SetHistoryMaxCount(2);
    EXPECT_EQ(Viewer->History()->Count(), 0);
    EXPECT_EQ(Viewer->HistoryMaxCount(), 2);
    EXPECT_EQ(Changes, 1);
}

TEST_F(HtmlViewerTest, AnImageCacheOfAnotherOwnerIsNeitherTakenNorFreed) {
    // Declared outside the block so that it outlives the viewer borrowing it, and can still be
    // counted once that viewer is gone.
    ThtImageCache Shared;
    Shared.AddObject(L"a.png", new ThtCachable);
    {
        THtmlViewer Copy(nullptr);
        // Set before PrepareNewDocument, since that call gives a document without a cache one of
        // its own, as the second half shows.
        Copy.SectionList()->ImageCache = &Shared;
        Copy.PrepareNewDocument();
        EXPECT_EQ(Copy.SectionList()->ImageCache, &Shared);
        EXPECT_FALSE(Copy.ViewerState().Contains(vsLocalImageCache));
        Copy.Clear();
    }
    // Two things could have emptied the shared cache by now, Clear and the viewer's destructor;
    // the item must have survived both.
    EXPECT_EQ(Shared.Count(), 1);

    // The opposite case: with no cache given, the viewer makes one, marks it as its own through
    // vsLocalImageCache and sizes it by the default ImageCacheCount of 5.
    THtmlViewer Own(nullptr);
    Own.PrepareNewDocument();
    ASSERT_NE(Own.SectionList()->ImageCache, nullptr);
    EXPECT_TRUE(Own.ViewerState().Contains(vsLocalImageCache));
    EXPECT_EQ(Own.SectionList()->ImageCache->MaxCache(), 5);
}

TEST_F(HtmlViewerTest, CreatingClearingAndFreeingViewersLeavesNoHandles) {
    const DWORD GdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD UserBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    // A count of zero means that the call failed or that the system keeps no such count; the
    // comparison at the end would then prove nothing.
    if (GdiBefore == 0) GTEST_SKIP() << "GetGuiResources(GR_GDIOBJECTS) counts no GDI objects here";
    // Fifty rounds against a slack of 5: a single handle lost in each round would add 50 and fail,
    // while a few that the system or the library creates once and keeps do not.
    for (int I = 0; I < 50; ++I) {
        auto* V = new THtmlViewer(Form.get());
        V->SetParent(Form.get());
        // Forces the window into being now, so that each round has real handles to give back.
        V->HandleNeeded();
        V->PrepareNewDocument();
        V->Clear();
        // Deleted while the form is still its owner and parent, so the viewer has to take itself
        // off both; otherwise the form would be left with a dangling pointer.
        delete V;
    }
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), GdiBefore + 5);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), UserBefore + 5);
}

// A frame to serve as an owner: the test needs only its identity, so Reload does nothing.
class TTestFrame : public THtmlFrameBase {
public:
    using THtmlFrameBase::THtmlFrameBase;
    void Reload() override {}
};

TEST_F(HtmlViewerTest, AViewerMadeByAFrameRemembersIt) {
    // Declared before the viewer it owns: locals are destroyed in reverse order, so the viewer
    // goes first and leaves its owner before the frame is freed.
    TTestFrame Frame(nullptr);
    THtmlViewer V(&Frame);
    EXPECT_EQ(V.FrameOwner(), &Frame);
}

TEST_F(HtmlViewerTest, AnIFrameViewerIsACopyOutOfSight) {
    // These values all differ from what a new viewer has or is likely to have, so that finding
    // them in the nested one shows that they were copied.
    Viewer->SetDefFontName(L"Georgia");
    Viewer->SetMarginWidth(3);
    Viewer->SetHtOptions({htNoLinkUnderline});
    int Clicks = 0;
    Viewer->OnHotSpotClick = [&](TObject*, const String&, bool&) { ++Clicks; };
    TViewerBase* Nested = Viewer->CreateIFrameControl();
    auto* Copy = dynamic_cast<THtmlViewer*>(Nested);
    ASSERT_NE(Copy, nullptr);
    // Owned by the paint panel and not by the form, which is why the test does not delete it.
    EXPECT_EQ(Copy->Owner(), Viewer->PaintPanel());
    EXPECT_EQ(Copy->Left(), -4000);
    EXPECT_EQ(Copy->DefFontName(), L"Georgia");
    EXPECT_EQ(Copy->MarginWidth(), 3);
    EXPECT_TRUE(Copy->HtOptions() == THtmlViewerOptions{htNoLinkUnderline});
    bool Handled = false;
    // An ASSERT, because the next line calls the handler. The call on the copy must raise the
    // outer viewer's count, which shows that the events are handed on along with the settings.
    ASSERT_TRUE(bool(Copy->OnHotSpotClick));
    Copy->OnHotSpotClick(Copy, L"x", Handled);
    EXPECT_EQ(Clicks, 1);

    THtmlViewer* Made = nullptr;
    // An application may make the nested viewer itself. Its control is then returned in place of
    // the built-in copy, and is moved out of sight all the same.
    Viewer->OnCreateIFrameControl = [&](TObject*, TComponent* Owner) {
        Made = new THtmlViewer(Owner);
        return Made;
    };
    EXPECT_EQ(Viewer->CreateIFrameControl(), Made);
    EXPECT_EQ(Made->Left(), -4000);
}

TEST_F(HtmlViewerTest, MediaQueriesSeeTheViewersSize) {
    ThtMediaExpression Narrow;
    // Reads as "width at most 300px". The fixture's viewer is exactly 300 wide, so the first match
    // also tests that the bound is included, and 301 is the first width to fail.
    Narrow.Feature = mfWidth;
    Narrow.Oper = moLe;
    Narrow.Expression = String(L"300px");
    ThtMediaQuery Query;
    Query.Expressions = {Narrow};
    bool Matches = false;
    Viewer->MatchMediaQuery(Viewer, Query, Matches);
    EXPECT_TRUE(Matches);
    Viewer->SetWidth(301);
    // Reset by hand, as a failing query does not write the answer: the true from the first call
    // would otherwise still stand.
    Matches = false;
    Viewer->MatchMediaQuery(Viewer, Query, Matches);
    EXPECT_FALSE(Matches);
    Matches = true;  // a query that fails leaves the answer alone
    Viewer->MatchMediaQuery(Viewer, Query, Matches);
    EXPECT_TRUE(Matches);
}

TEST_F(HtmlViewerTest, TheDocumentsBackgroundColoursThePaintPanel) {
    // The change starts at the document here and has to travel up to the viewer's panel, the
    // opposite way from SetDefBackground.
    Viewer->SectionList()->SetBackground(clYellow);
    EXPECT_EQ(Viewer->PaintPanel()->Color(), clYellow | PaletteRelativeBitOf(ScreenColorBits));
}

TEST_F(HtmlViewerTest, APendingReparseIsRaisedNeverLowered) {
    // The stronger request comes first on purpose: in the other order, simply storing the latest
    // one would pass too.
    Viewer->Retext(rtmNewText);
    Viewer->Retext(rtmRetext);
    EXPECT_EQ(Viewer->MustRetext(), rtmNewText);
}

TEST_F(HtmlViewerTest, DocumentNamesExpand) {
    // Current is the page that gives the name, Base and ServerRoot are the viewer's settings.
    // Relative names start at the page's folder, or at Base if one is set, while the base
    // "dospath" leaves them as they are. A name with a leading slash is joined to ServerRoot. An
    // empty Expanded means that the name is refused: a page on a local drive gets nothing for
    // another host or a device name, whereas a page on a share reaches files beside it.
    const struct {
        const char* Name;
        const wchar_t* Base;
        const wchar_t* ServerRoot;
        const wchar_t* Current;
        const wchar_t* Filename;
        const wchar_t* Expanded;
    } Cases[] = {
        {"relative", L"", L"", L"C:\\docs\\page.htm", L"img\\a.png", L"C:\\docs\\img\\a.png"},
        {"relative with dots", L"", L"", L"C:\\docs\\sub\\page.htm", L"..\\a.png", L"C:\\docs\\a.png"},
        {"base DosPath", L"dospath", L"", L"C:\\docs\\page.htm", L"img\\a.png", L"img\\a.png"},
        {"base folder", L"D:\\site", L"", L"C:\\docs\\page.htm", L"a.png", L"D:\\site\\a.png"},
        {"drive path", L"", L"", L"C:\\docs\\page.htm", L"E:\\x.png", L"E:\\x.png"},
        {"server root", L"", L"C:\\www", L"C:\\docs\\page.htm", L"/pics/a.png", L"C:\\www\\pics\\a.png"},
        {"web page, protocol-relative", L"", L"", L"http://example.com/dir/p.htm", L"//cdn.example.com/x.png",
         L"http://cdn.example.com/x.png"},
        {"web page, backslashes", L"", L"", L"http://example.com/dir/p.htm", L"a\\b.png",
         L"http://example.com/dir/a/b.png"},
        {"web address from a file", L"", L"", L"C:\\docs\\page.htm", L"https://example.com/x.png",
         L"https://example.com/x.png"},
        {"a host from a local page", L"", L"", L"C:\\docs\\page.htm", L"//host/x.png", L""},
        {"a share from a local page", L"", L"", L"C:\\docs\\page.htm", L"\\\\host\\share\\x.png", L""},
        {"a device name", L"", L"", L"C:\\docs\\page.htm", L"con", L""},
        {"a share from a shared page", L"", L"", L"\\\\server\\share\\p.htm", L"img.png",
         L"\\\\server\\share\\img.png"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Set for every case, empty values included, since one viewer serves the whole table and
        // would otherwise keep the previous case's settings.
        Viewer->SetBase(C.Base);
        Viewer->SetServerRoot(C.ServerRoot);
        EXPECT_EQ(Viewer->HtmlExpandFilename(C.Filename, C.Current), C.Expanded);
    }
}

TEST_F(HtmlViewerTest, TheApplicationHasTheLastWordOnAnExpandedName) {
    String Seen;
    // The handler gets the name by reference after it was expanded, so it sees the full path and
    // not the document's "a.png", and whatever it leaves there is the result.
    Viewer->OnFilenameExpanded = [&](TObject*, String& Name) {
        Seen = Name;
        Name = L"X:\\other.png";
    };
    EXPECT_EQ(Viewer->HtmlExpandFilename(L"a.png", L"C:\\docs\\page.htm"), L"X:\\other.png");
    EXPECT_EQ(Seen, L"C:\\docs\\a.png");
}

// A picture of Rows, each row one colour across Width pixels.
std::unique_ptr<ThtBitmapImage> RowsPicture(int32_t Width, const std::vector<TColor>& Rows) {
    auto* Bitmap = new TBitmap;
    // 24 bits a pixel hold these colours exactly, so that the tests can compare pixels for
    // equality.
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Width, static_cast<int32_t>(Rows.size()));
    // The cast holds for plain RGB colours such as clRed, which have the layout of a COLORREF;
    // system colours such as clBtnFace are indices and would need converting first.
    for (int32_t Y = 0; Y < static_cast<int32_t>(Rows.size()); ++Y)
        for (int32_t X = 0; X < Width; ++X) SetPixel(Bitmap->Canvas()->Handle(), X, Y, static_cast<COLORREF>(Rows[Y]));
    return std::make_unique<ThtBitmapImage>(Bitmap, nullptr, itrNone, true, true);
}

std::unique_ptr<TBitmap> WhiteCanvas(int32_t Width, int32_t Height) {
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Width, Height);
    // White is neither of the colours the tests look for, so a pixel that was never painted cannot
    // pass for a painted one.
    Bitmap->Canvas()->Brush()->SetColor(clWhite);
    Bitmap->Canvas()->FillRect(TRect{0, 0, Width, Height});
    return Bitmap;
}

TEST_F(HtmlViewerTest, AOnePixelBackgroundIsStretchedOverThePaintedPart) {
    const auto Picture = RowsPicture(1, {clRed});
    ThtDocument& Doc = *Viewer->SectionList();
    Doc.BackgroundImage = Picture.get();
    Doc.BackgroundImagePosition.X.RepeatD = Doc.BackgroundImagePosition.Y.RepeatD = true;
    const auto Canvas = WhiteCanvas(40, 30);
    Viewer->PaintDocument(Canvas->Canvas(), TRect{0, 0, 40, 30});
    // Three corners and the middle; 39 and 29 are the last column and row of the 40 by 30 canvas,
    // where a stretch that is one pixel short would show.
    for (const TPoint P : {TPoint{0, 0}, TPoint{39, 0}, TPoint{20, 15}, TPoint{39, 29}})
        EXPECT_EQ(Canvas->Canvas()->Pixels(P.x, P.y), clRed) << P.x << "," << P.y;
    // The document holds a plain pointer to the local Picture, so it must let go before Picture is
    // freed. The checks above are EXPECTs, which do not return early, so a failed one cannot skip
    // this.
    Doc.BackgroundImage = nullptr;
}

TEST_F(HtmlViewerTest, TheBackgroundOfADrawingFollowsTheOffsetUnlessFixed) {
    const auto Picture = RowsPicture(2, {clRed, clBlue});
    ThtDocument& Doc = *Viewer->SectionList();
    Doc.BackgroundImage = Picture.get();
    Doc.BackgroundImagePosition.X.RepeatD = Doc.BackgroundImagePosition.Y.RepeatD = true;
    // The picture is two rows high, so canvas row Y shows picture row (Y - YTop) mod 2. For a YTop
    // of -11 the first row is 11 mod 2 = 1, the blue one; for -10 it is 0, the red one. A fixed
    // background ignores the offset, so -1 gives red there.
    const struct {
        int32_t YTop;
        bool Fixed;
        TColor FirstRow;
    } Cases[] = {{0, false, clRed}, {-1, false, clBlue}, {-10, false, clRed}, {-11, false, clBlue}, {-1, true, clRed}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.YTop);
        Doc.BackgroundImagePosition.X.Fixed = C.Fixed;
        const auto Canvas = WhiteCanvas(4, 4);
        Viewer->DrawBackgroundOnCanvas(Canvas->Canvas(), C.YTop, 4, 4, 40);
        EXPECT_EQ(Canvas->Canvas()->Pixels(1, 0), C.FirstRow);
        // The next row must differ as well, so that one colour spread over the whole canvas does
        // not pass.
        EXPECT_NE(Canvas->Canvas()->Pixels(1, 1), C.FirstRow);
    }
    Doc.BackgroundImage = nullptr;
}

// Draw lays a copy of the page out at the width asked and draws it from
// YTop down (from the top for a YTop above it); the viewer's own document
// keeps its place.
TEST_F(HtmlViewerTest, DrawLaysOutACopyAndDrawsItFromTheOffset) {
    // Without the body's margin the red block fills page rows 0 to 19 and the blue one 20 to 39,
    // which the expected colours rely on.
    Viewer->LoadFromString(L"<body style='margin:0'><div style='height:20px;background:#ff0000'></div>"
                           L"<div style='height:20px;background:#0000ff'></div>");
    // Canvas row R shows page row R + YTop. At 20, row 5 shows page row 25, in the blue block, and
    // row 25 shows page row 45, below both. At -10 the result is that of 0.
    const struct {
        int32_t YTop;
        TColor Row5, Row25;  // clNone: neither block
    } Cases[] = {{0, clRed, clBlue}, {20, clBlue, clNone}, {-10, clRed, clBlue}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.YTop);
        const auto Canvas = WhiteCanvas(100, 60);
        Viewer->Draw(Canvas->Canvas(), C.YTop, 100, 100, 60);
        for (const auto& [Y, Expected] : {std::pair{5, C.Row5}, std::pair{25, C.Row25}}) {
            const TColor Drawn = Canvas->Canvas()->Pixels(50, Y);
            // Below the blocks the page's own background shows, whose colour is no concern of this
            // test, so only the two block colours are ruled out.
            if (Expected == clNone)
                EXPECT_TRUE(Drawn != clRed && Drawn != clBlue) << Y;
            else
                EXPECT_EQ(Drawn, Expected) << Y;
        }
        EXPECT_EQ(Viewer->SectionList()->YOff, 0);
    }
}

// ---- The scroll bar -------------------------------------------------------------------

TEST(ScrollBar, TheUsersScrollsMoveWithinTheRange) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 300);
    auto* Bar = new TScrollBar(&Form);
    Bar->SetKind(sbVertical);
    Bar->SetParent(&Form);
    EXPECT_EQ(Bar->Width(), GetSystemMetricsForDpi(SM_CXVSCROLL, Bar->CurrentPPI()));
    Bar->SetMax(200);
    Bar->SetPageSize(50);
    Bar->SetSmallChange(16);
    Bar->SetLargeChange(40);
    int Changes = 0;
    Bar->OnChange = [&](TObject*) { ++Changes; };
    TScrollCode LastCode = scEndScroll;
    // Leaves the position it is given untouched, so the bar's own computation stands and only the
    // code is recorded.
    Bar->OnScroll = [&](TObject*, TScrollCode Code, int32_t&) { LastCode = Code; };
    // With a range of 0 to 200, a line of 16 and a page of 40, a page down from 100 gives 140, but
    // from 190 it would give 230 and stops at 200; a line up from 10 would give -6 and stops at 0.
    // The bottom is Max itself, with no page taken off, and the end of a scroll moves nothing.
    const struct {
        WORD Request;
        int32_t Start, Position;
        TScrollCode Code;
    } Cases[] = {
        {SB_LINEDOWN, 0, 16, scLineDown},  {SB_LINEUP, 10, 0, scLineUp},     {SB_PAGEDOWN, 100, 140, scPageDown},
        {SB_PAGEUP, 100, 60, scPageUp},    {SB_BOTTOM, 5, 200, scBottom},   {SB_TOP, 50, 0, scTop},
        {SB_PAGEDOWN, 190, 200, scPageDown}, {SB_ENDSCROLL, 70, 70, scEndScroll},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Request);
        Bar->SetPosition(C.Start);
        // Windows reports a bar's scrolling to its parent window, with the bar's handle in LPARAM,
        // so the message goes to the form, which has to pass it on to the bar. SendMessageW
        // returns only after it is handled, so the position can be read at once.
        SendMessageW(Form.Handle(), WM_VSCROLL, C.Request, reinterpret_cast<LPARAM>(Bar->Handle()));
        EXPECT_EQ(Bar->Position(), C.Position);
        EXPECT_EQ(LastCode, C.Code);
    }
    EXPECT_GT(Changes, 0);

    // The handler has the last word on where the scroll goes.
    Bar->OnScroll = [](TObject*, TScrollCode, int32_t& Pos) { Pos = 33; };
    // The last case left the bar at 70, and a line down alone would give 86; 33 can come only from
    // the handler.
    SendMessageW(Form.Handle(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(Bar->Handle()));
    EXPECT_EQ(Bar->Position(), 33);
}

TEST(ScrollBar, PositionAndPageStayWithinTheRange) {
    TScrollBar Bar(nullptr);
    Bar.SetMax(50);
    Bar.SetPosition(80);
    EXPECT_EQ(Bar.Position(), 50);
    // Lowering Max pulls the position down with it, from 50 to 20.
    Bar.SetMax(20);
    EXPECT_EQ(Bar.Position(), 20);
    // A Min above Max pushes Max up, and the position too, so the range never turns inside out.
    Bar.SetMin(30);
    EXPECT_EQ(Bar.Max(), 30);
    EXPECT_EQ(Bar.Position(), 30);
    // Min and Max are both 30 now, a range of a single position, so the page is cut to 30 - 30 + 1
    // = 1.
    Bar.SetPageSize(500);
    EXPECT_EQ(Bar.PageSize(), 1);
    Bar.SetKind(sbVertical);
    EXPECT_EQ(Bar.Height(), 121);  // the bar turned
}

}  // namespace
