// The document root: clearing for a new page, the selected text, the link
// and picture under the mouse, inline-border records, and what the layout
// and paint passes do besides laying out the cell: tab orders, the
// animation timer and the display palette.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "html/layout/Document.h"
#include "html/pictures/HtmlGlobals.h"
#include "html/pictures/ImageCache.h"
#include "html/pictures/Images.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/RecordingViewer.h"

namespace {

// A picture the document only holds and counts.
class TPlaceholderPicture : public ThtImage {
public:
    // Without Windows the constructor is all a test needs; the overrides below it give null
    // bitmaps and zero sizes.
    TPlaceholderPicture() : ThtImage(itrNone) {}
#ifdef _WIN32
    TBitmap* Bitmap() override { return nullptr; }
    int32_t Height() override { return 0; }
    int32_t Width() override { return 0; }
    TBitmap* Mask() override { return nullptr; }
#endif
};

// A section whose text, hit test and painting a test chooses.
class TScriptedSection : public TSectionBase {
public:
    // Start and length are set by hand, so a test can place a section in the document's positions
    // without a layout. AddSection(3, L"de") covers positions 3 up to 5, the end not included.
    TScriptedSection(ThtDocument& Doc, int32_t AStart, const String& AText)
        : TSectionBase(&Doc, nullptr, nullptr), Text(AText) {
        StartCurs = AStart;
        Len = static_cast<int32_t>(AText.size());
    }
    // There is no copy to give, so the tests that copy a document fill it with real nodes instead.
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic*) const override { return nullptr; }
    // Adds the whole text, whatever part of it is selected. The selection tests therefore see
    // which sections the document visits, not how a section trims its text.
    void CopySelectedText() override {
        if (Throws) throw Exception(L"copying failed");
        Document()->CB->AddText(Text.c_str(), Len);
    }
    // Answers through the document's own fields and ignores the coordinates. A null Link or Image
    // writes nothing, so a field left from an earlier call becomes null only if the document
    // resets it before asking its sections.
    ThtguResultType GetURL(ThtMeasuringCanvas*, int32_t, int32_t, TUrlTarget*&, TIDObject*&,
                           String&) const override {
        if (Link) Document()->ActiveLink = Link;
        if (Image) Document()->ActiveImage = Image;
        return {};
    }
    int32_t Draw1(TCanvas*, const TRect&, TIndentManager&, int32_t, int32_t, int32_t) override {
        if (Throws) throw Exception(L"painting failed");
        return 0;
    }

    String Text;
    TFontObj* Link = nullptr;
    TImageObj* Image = nullptr;
    // Makes both copying and painting throw, for the tests of what the document puts back when a
    // section fails halfway.
    bool Throws = false;
};

class DocumentRoot : public testing::Test {
protected:
    // The document takes the section over; the pointer returned is for changing its script and
    // holds only until the document is cleared or destroyed.
    TScriptedSection* AddSection(int32_t Start, const String& Text) {
        auto* Section = new TScriptedSection(Document, Start, Text);
        Document.Add(Section, 0);
        return Section;
    }
    // A section of link runs, each of the link numbered by its entry in IDs.
    std::vector<TFontObj*> LinkRuns(const std::vector<int32_t>& IDs) {
        auto* Section = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
        Section->AnchorName = true;  // kept without text
        Document.Add(Section, 0);
        std::vector<TFontObj*> Runs;
        for (int32_t ID : IDs) {
            // The count is read before the run is added, so each run gets a number of its own.
            auto* Run = new TFontObj(Section, nullptr, Section->Fonts.Count());
            Run->UrlTargetToChange().URL = L"u.htm";
            Run->UrlTargetToChange().ID = ID;
            Section->Fonts.Add(Run);
            // Runs made by hand have to be listed by hand; a section's own HRef does this for runs
            // it starts.
            Document.LinkList.Add(Run);
            Runs.push_back(Run);
        }
        return Runs;
    }
    int32_t Layout() {
        int32_t ScrollWidth = 0, Curs = 0;
        return Document.DoLogic(nullptr, 0, 300, 0, 0, ScrollWidth, Curs);
    }
    void Paint() { Document.Draw(nullptr, TRect{0, 0, 300, 200}, 300, 0, 0, 0, 0); }
    // The point is arbitrary, since a scripted section answers for any. Results are read
    // afterwards from ActiveLink and ActiveImage, so the three locals are dropped.
    void Point() {
        TUrlTarget* Url = nullptr;
        TIDObject* Control = nullptr;
        String Title;
        Document.GetURL(nullptr, 5, 5, Url, Control, Title);
    }

    // Members are destroyed in reverse order, so the document goes first, while the viewer it
    // points to and the fonts still exist. Keep it declared last.
    TFixedPropertyFonts Fonts{16, 8};
    TRecordingViewer Viewer;
    ThtDocument Document{&Viewer};
};

TEST_F(DocumentRoot, TheSelectionIsCollectedFromTheSectionsItTouches) {
    AddSection(0, L"abc");
    AddSection(3, L"de");
    AddSection(5, L"fgh");
    // Answer counts the characters written plus the terminator, while Length is the full selected
    // text, whatever the buffer holds. With a BufSize of 3, "abcde" leaves "ab" and answers 3, yet
    // the length stays 5.
    const struct {
        int32_t SelB, SelE, BufSize;
        const wchar_t* Text;
        int32_t Answer, Length;
    } Cases[] = {
        {1, 4, 20, L"abcde", 6, 5},  // the sections of 1..3 and 3..4
        {3, 5, 20, L"de", 3, 2},     // the first section ends before the selection
        {0, 3, 20, L"abc", 4, 3},    // the second starts where it ends
        {1, 4, 3, L"ab", 3, 5},      // what does not fit is dropped
        {1, 4, 1, L"", 1, 5},        // room for the terminator only
        {4, 4, 20, L"", 1, 0},       // no selection: an empty text
        {2, 1, 20, L"", 1, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.SelB << ".." << C.SelE << " in " << C.BufSize);
        Document.SelB = C.SelB;
        Document.SelE = C.SelE;
        // The array is as long as the largest BufSize among the cases. The filler makes a
        // terminator put in the wrong place show up as extra characters in the comparison.
        Char Buffer[20];
        std::fill(std::begin(Buffer), std::end(Buffer), L'#');
        EXPECT_EQ(Document.GetSelTextBuf(Buffer, C.BufSize), C.Answer);
        EXPECT_EQ(String(Buffer), C.Text);
        EXPECT_EQ(Document.GetSelLength(), C.Length);
        // The collector is set only while a call walks the sections, which reach it through
        // Document()->CB; none may be left behind.
        EXPECT_EQ(Document.CB, nullptr);
    }
    // A size of zero leaves no room even for the terminator, so nothing is written and the answer
    // is 0, not 1.
    Char Untouched = L'#';
    EXPECT_EQ(Document.GetSelTextBuf(&Untouched, 0), 0);
    EXPECT_EQ(Untouched, L'#');
}

// Measuring the selection also runs CopySelectedText, so the exception passes through
// GetSelLength. CB must be reset on that way out too, or the document would keep a pointer to a
// collector that is gone.
TEST_F(DocumentRoot, ACollectorIsLetGoWhenASectionFails) {
    AddSection(0, L"abc")->Throws = true;
    Document.SelB = 0;
    Document.SelE = 2;
    EXPECT_THROW(Document.GetSelLength(), Exception);
    EXPECT_EQ(Document.CB, nullptr);
}

TEST_F(DocumentRoot, TheHoveredLinkLightsAllItsRunsAndOnlyThem) {
    Document.LinksActive = true;
    // Every run has the same URL, so only the ID tells the links apart: runs 0 and 1 share ID 1
    // and must light together, run 2 must not.
    const std::vector<TFontObj*> Runs = LinkRuns({1, 1, 2});  // a link over two lines, then another
    TScriptedSection* Pointer = AddSection(0, L"");
    // The second run of the link is pointed at, to show that the lighting also reaches back to the
    // run before it.
    Pointer->Link = Runs[1];
    Point();
    EXPECT_TRUE(Runs[0]->Hover() && Runs[1]->Hover());
    EXPECT_FALSE(Runs[2]->Hover());
    EXPECT_EQ(Viewer.Invalidations, 1);
    Point();  // the same link: nothing changes
    EXPECT_EQ(Viewer.Invalidations, 1);
    Pointer->Link = Runs[2];
    Point();
    EXPECT_FALSE(Runs[0]->Hover() || Runs[1]->Hover());
    EXPECT_TRUE(Runs[2]->Hover());
    // Leaving the document puts out the hover and forgets the link, with no new hit test.
    Document.CancelActives();
    EXPECT_FALSE(Runs[2]->Hover());
    EXPECT_EQ(Document.ActiveLink, nullptr);

    // With LinksActive off the link under the mouse is still found, so it can be followed, but
    // none of its runs light.
    Document.LinksActive = false;
    Point();
    EXPECT_EQ(Document.ActiveLink, Runs[2]);
    EXPECT_FALSE(Runs[2]->Hover());
}

// The picture's frames follow (tested with a hover GIF in the picture
// tests); here the document's part: which picture is under the mouse.
TEST_F(DocumentRoot, ThePictureUnderTheMouseIsTheActiveOne) {
    // A local, gone before the fixture's document is. The CancelActives at the end also ensures
    // that ActiveImage doesn't outlive it.
    TImageObj Picture(&Document, 0, nullptr, nullptr);
    TScriptedSection* Pointer = AddSection(0, L"");
    Pointer->Image = &Picture;
    Point();
    EXPECT_EQ(Document.ActiveImage, &Picture);
    Pointer->Image = nullptr;
    Point();  // off the picture
    EXPECT_EQ(Document.ActiveImage, nullptr);
    Pointer->Image = &Picture;
    Point();
    Document.CancelActives();
    EXPECT_EQ(Document.ActiveImage, nullptr);
}

TEST_F(DocumentRoot, TabOrdersAreGivenOnceAPage) {
    const std::vector<TFontObj*> Runs = LinkRuns({1, 2});
    // The numbers asked for only rank the controls: 9 and 4 become the orders 1 and 0, counted
    // from zero without gaps.
    Runs[0]->CreateTabControl(9);
    Runs[1]->CreateTabControl(4);
    Layout();
    ASSERT_EQ(Viewer.TabControls.size(), 2u);
    EXPECT_EQ(Viewer.TabControls[0]->TabOrder, 1);
    EXPECT_EQ(Viewer.TabControls[1]->TabOrder, 0);
    EXPECT_EQ(Document.TabOrderList.Count(), 0);
    // A value no layout would give marks the control. It survives the second layout because the
    // first one emptied TabOrderList.
    Viewer.TabControls[0]->TabOrder = -1;
    Layout();
    EXPECT_EQ(Viewer.TabControls[0]->TabOrder, -1);
}

TEST_F(DocumentRoot, TheTimerRunsExactlyWhileAnimatedPicturesShow) {
    // The first layout makes the timer even when nothing is animated, but leaves it stopped.
    Layout();
    ASSERT_EQ(Viewer.Timers.size(), 1u);
    TRecordingViewer::TTimer* Timer = Viewer.Timers[0];
    EXPECT_EQ(Timer->Interval(), 50u);
    EXPECT_FALSE(Timer->Enabled());
    Paint();
    EXPECT_FALSE(Timer->Enabled());
    TPlaceholderPicture Picture;
    // The list gets the address of a local, so it is emptied again before the test ends.
    Document.AniList.push_back(&Picture);
    Layout();
    // A later layout starts the timer it finds and makes no second one.
    EXPECT_EQ(Viewer.Timers.size(), 1u);
    EXPECT_TRUE(Timer->Enabled());
    Paint();
    EXPECT_TRUE(Timer->Enabled());
    Document.AniList.clear();
    // Painting alone also brings the timer into line with AniList, so it stops without waiting for
    // another layout.
    Paint();
    EXPECT_FALSE(Timer->Enabled());
    Document.Clear();
    EXPECT_EQ(Document.Timer, nullptr);
}

TEST_F(DocumentRoot, APaletteScreenPaintsThroughTheDisplayPaletteAndPutsItBack) {
    // The colour depth is a global that other tests see as well, so it is saved here and put back
    // at the end.
    const uint8_t Saved = ScreenColorBits;
    const struct {
        uint8_t Bits;
        bool Throws;
        // The palettes in the order they are selected. The failing case expects the same two,
        // which proves that the canvas gets its own palette back while the exception passes.
        std::vector<void*> Selected;
    } Cases[] = {
        {8, false, {nullptr, &Viewer}},  // the display palette, then the canvas's own again
        {8, true, {nullptr, &Viewer}},
        {24, false, {}},
    };
    TScriptedSection* Section = AddSection(0, L"x");
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << int{C.Bits} << (C.Throws ? ", painting fails" : ""));
        ScreenColorBits = C.Bits;
        Section->Throws = C.Throws;
        // One viewer records for all the cases, so its list must start empty in each.
        Viewer.SelectedPalettes.clear();
        if (C.Throws)
            EXPECT_THROW(Paint(), Exception);
        else
            Paint();
        EXPECT_EQ(Viewer.SelectedPalettes, C.Selected);
    }
    ScreenColorBits = Saved;
}

TEST_F(DocumentRoot, ClearPreparesTheDocumentForANewPage) {
    ThtImageCache Cache;
    auto* Background = new TPlaceholderPicture;
    Cache.AddObject(L"bg.gif", Background);
    Document.ImageCache = &Cache;
    Document.BackgroundImage = Background;
    Document.BackgroundImageName = L"bg.gif";
    Document.BackgroundImageLoaded = true;
    Document.AddChPosObjectToIDNameList(L"top", 3);
    LinkRuns({1})[0]->CreateTabControl(2);
    TProperties Boxed(false, 96);
    // The box is opened and never closed, so Clear has to drop an unfinished record as well.
    Document.ProcessInlines(1, &Boxed, true);
    Document.SelB = 1;
    Document.SelE = 3;
    Document.MissingImages.Add(L"late.gif");
    Document.Styles->AddModifyProp(L"p", L"color", L"red", false);
    // Makes a timer, so that Clear has one to take away.
    Layout();

    Document.Clear();
    EXPECT_EQ(Document.Count(), 0);
    EXPECT_EQ(Document.IDNameList()->Count(), 0);
    EXPECT_EQ(Document.LinkList.Count(), 0);
    EXPECT_EQ(Document.TabOrderList.Count(), 0);
    EXPECT_EQ(Document.InlineList->Count(), 0);
    EXPECT_EQ(Document.PositionList.Count(), 0);
    EXPECT_EQ(Document.MissingImages.Count(), 0);
    EXPECT_EQ(Document.Styles->Count(), 0);
    EXPECT_EQ(Document.SelB, 0);
    EXPECT_EQ(Document.SelE, 0);
    EXPECT_EQ(Document.Timer, nullptr);
    EXPECT_EQ(Document.BackgroundImage, nullptr);
    EXPECT_TRUE(Document.BackgroundImageName.empty());
    EXPECT_FALSE(Document.BackgroundImageLoaded);
    EXPECT_EQ(Background->UsageCount, 0);  // the background's use given back
}

TEST_F(DocumentRoot, InlineBoxesAreRecordedFromStartToEnd) {
    TProperties Boxed(false, 96);
    // A border width counts only with a visible style, so the 3px below needs this one.
    Boxed.AddPropertyByName(L"border-top-style", L"solid", false);
    Boxed.AddPropertyByName(L"border-top-width", L"3px", false);
    Boxed.AddPropertyByName(L"padding-left", L"10%", false);
    Boxed.ID = 42;
    TProperties Other(false, 96);
    Other.ID = 43;
    Document.ProcessInlines(5, &Boxed, true);
    // Boxes are matched by ID: 43 closes nothing, and the box with ID 42 stays open until position
    // 9.
    Document.ProcessInlines(8, &Other, false);  // never opened: nothing changes
    Document.ProcessInlines(9, &Boxed, false);
    ASSERT_EQ(Document.InlineList->Count(), 1);
    const ThtInlineRec& Rec = *(*Document.InlineList)[0];
    EXPECT_EQ(Rec.IDB, 42);
    EXPECT_EQ(Rec.StartBDoc, 5);
    EXPECT_EQ(Rec.EndBDoc, 9);
    EXPECT_EQ(Rec.EndB, 999999);
    EXPECT_EQ(Rec.MargArray[BorderTopWidth], 3);
    EXPECT_EQ(Rec.MargArray[PaddingLeft], 20);  // of a base width of 200
    // There is one record, so index 1 is past the end. The answer is a number beyond the positions
    // used here, not an error.
    EXPECT_EQ(Document.InlineList->GetStartB(1), 99999999);
}

TEST_F(DocumentRoot, PositionsPastTheEndAnswerTheDocumentsLength) {
    // The length is set by hand with no sections behind it, so both answers come from the document
    // itself.
    Document.Len = 12;
    EXPECT_EQ(Document.FindDocPos(500, false), 12);
    int32_t X = 4, Y = 0;
    Document.CursorToXY(nullptr, 12, X, Y);
    EXPECT_EQ(X, 19);  // the caret after the last character
}

TEST_F(DocumentRoot, APrintCopySharesThePicturesAndInlineBoxesAndMakesNoTimer) {
    ThtImageCache Cache;
    Cache.AddObject(L"a.gif", new TPlaceholderPicture);
    Document.ImageCache = &Cache;
    TAttributeList Attributes;
    Attributes.Add(std::make_unique<TAttribute>(IDSy, 0, L"id", L"here", 1252));
    Document.Add(CreateNode<TLineBreak>(&Document, &Attributes, nullptr).release(), 0);
    TProperties Boxed(false, 96);
    Document.ProcessInlines(1, &Boxed, true);
    Document.PrintBackground = true;
    Document.BackGround = 0x123456;
    {
        // The copy lives in an inner block, so the checks after it show what its destruction
        // leaves untouched in the original.
        const std::unique_ptr<ThtDocument> Copy = ThtDocument::CreateCopy(Document);
        EXPECT_TRUE(Copy->IsCopy());
        ASSERT_EQ(Copy->Count(), 1);
        // The nodes are copied, not shared, and belong to the new document.
        EXPECT_NE((*Copy)[0], Document[0]);
        EXPECT_EQ((*Copy)[0]->Document(), Copy.get());
        // A copy has no id table, so its nodes can't take over the original's entry for "here",
        // looked up again at the end.
        EXPECT_EQ(Copy->IDNameList(), nullptr);
        EXPECT_EQ(Copy->InlineList, Document.InlineList);
        EXPECT_EQ(Copy->ImageCache, &Cache);
        EXPECT_TRUE(Copy->PrintBackground);
        EXPECT_EQ(Copy->BackGround, 0x123456);
        int32_t ScrollWidth = 0, Curs = 0;
        Copy->DoLogic(nullptr, 0, 300, 0, 0, ScrollWidth, Curs);
        // The original is never laid out in this test, so an empty list shows that the copy made
        // no timer.
        EXPECT_TRUE(Viewer.Timers.empty());
        // The inline records are one shared list, so clearing the copy must leave them alone; its
        // destruction must too, as checked below.
        Copy->Clear();
        EXPECT_EQ(Document.InlineList->Count(), 1);
    }
    EXPECT_EQ(Document.InlineList->Count(), 1);
    EXPECT_EQ(Cache.Count(), 1);
    EXPECT_EQ(Document.IDNameList()->IndexOf(L"here"), 0);
}

// A line break that notes, as it goes, whether the id table still lists it.
class TNotingBreak : public TLineBreak {
public:
    TNotingBreak(TCellBasic* Parent, const TAttributeList* Attributes, bool& AListed)
        : TLineBreak(Parent, Attributes, nullptr), Listed(AListed) {}
    // Looks its own id up while it is being destroyed. If the table went first, this would find no
    // table or a dead one.
    ~TNotingBreak() override {
        const TIDObjectList* IDs = Document()->IDNameList();
        Listed = IDs && IDs->IndexOf(Id()) >= 0;
    }
    bool& Listed;
};

TEST(DocumentLifetime, SectionsGoWhileTheIdTableStands) {
    // Declared outside the block because the node writes to it while the document is being
    // destroyed.
    bool Listed = false;
    {
        ThtDocument Document;
        TAttributeList Attributes;
        Attributes.Add(std::make_unique<TAttribute>(IDSy, 0, L"id", L"here", 1252));
        Document.Add(CreateNode<TNotingBreak>(&Document, &Attributes, Listed).release(), 0);
        // Makes sure the id was listed to begin with, so that a false Listed at the end can only
        // come from the order of destruction.
        ASSERT_EQ(Document.IDNameList()->IndexOf(L"here"), 0);
    }
    EXPECT_TRUE(Listed);
}

}  // namespace
