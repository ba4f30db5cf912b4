// The viewer's links driven through its drawing panel: the cursor and the
// events over a link, what a click follows, a drag that ends on a link,
// Enter on a link's tab stop, and queued form submissions.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frame/Forms.h"
#include "html/viewer/HtmlViewer.h"
#include "tests/html/ViewerMouse.h"
#include "tests/support/Gui.h"

namespace {

// Links of every kind above a long page that ends at the element "far".
std::string LinkPage() {
    // The minus element starts hidden and the plus element shown, so a click on the
    // "IDEXPAND_sect" link has a pair to swap.
    std::string Page =
        "<title>Links</title><p><a href=\"#far\">anchor</a> <a href=\"#nowhere\">missing</a> "
        "<a href=\"other.htm\">local</a> <a href=\"doc.pdf\">pdf</a> <a href=\"http://x/a.html\">web</a> "
        "<a href=\"IDEXPAND_sect\">expand</a> plain words</p>"
        "<div id=\"sectPlus\">plus text</div><div id=\"sectMinus\" style=\"display:none\">minus text</div>";
    // The filler pushes "far" below the visible part; without it a jump would leave the scroll bar
    // at zero and could not be told from no jump.
    for (int I = 0; I < 60; ++I) Page += "<p>filler " + std::to_string(I) + "</p>";
    // The last link lies below "far" and is the one EnterOnAFocusedLinkFollowsIt reaches through
    // its tab stop.
    return Page + "<p id=\"far\">Far</p><p><a href=\"#far\">bottom</a></p>";
}

// Records what the viewer reports: the handlers set here append to the vectors, and the tests
// compare those with the links they moved over or clicked.
class ViewerLinks : public ViewerMouse {
protected:
    void SetUp() override {
        // The base has to run first, because the lines below already use Viewer.
        ViewerMouse::SetUp();
        Other = Write(L"other.htm", "<title>Other</title><p>Other page</p>");
        Page = Write(L"page.htm", LinkPage());
        // History has to be switched on by a maximum above zero, or AJumpToAnAnchorCanBeTakenBack
        // would find no entry to return to.
        Viewer->SetHistoryMaxCount(10);
        // The bool is left as it came, so the viewer goes on to act on the link after reporting
        // it. That is why a case can check both the event and its effect.
        Viewer->OnHotSpotClick = [this](TObject*, const String& SRC, bool&) { Clicked.push_back(SRC); };
        Viewer->OnHotSpotCovered = [this](TObject*, const String& SRC) { Covered.push_back(SRC); };
        // An exception_ptr can be examined only by throwing it again. Errors of type Exception are
        // kept by message; one of another type leaves the handler.
        Application->OnException = [this](TObject*, std::exception_ptr E) {
            try {
                std::rethrow_exception(E);
            } catch (const Exception& Error) {
                Raised.push_back(Error.Message);
            }
        };
        Viewer->LoadFromFile(Page);
    }
    void TearDown() override {
        // The handler captures this fixture while Application lives on after it, so it has to be
        // removed before the fixture goes.
        Application->OnException = nullptr;
        ViewerMouse::TearDown();
    }

    String Page, Other;
    std::vector<String> Clicked, Covered, Raised;
};

TEST_F(ViewerLinks, AClickActsOnTheLinkUnderIt) {
    const struct {
        const wchar_t* Word;
        WPARAM Keys;
        const wchar_t* Url;  // reported by OnHotSpotClick; nullptr: not called
        // Measured from a scroll position of zero, which the loop sets before it moves the mouse.
        bool Scrolled;       // to the element "far"
        bool LoadsOther;     // the local file became the document
        // A plain click leaves the target empty; the same link clicked with Ctrl reports "_blank".
        const wchar_t* Target;
    } Cases[] = {
        {L"anchor", 0, L"#far", true, false, L""},
        {L"missing", 0, L"#nowhere", false, false, L""},
        {L"local", 0, L"other.htm", false, true, L""},
        {L"pdf", 0, L"doc.pdf", false, false, L""},
        {L"web", 0, L"http://x/a.html", false, false, L""},
        {L"expand", 0, nullptr, false, false, L""},
        {L"anchor", MK_CONTROL, L"#far", true, false, L"_blank"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(UTF8Encode(Case.Word) + (Case.Keys ? " with Ctrl" : ""));
        // An earlier case may have loaded the other file or swapped the expand elements, so the
        // page is loaded afresh.
        Viewer->LoadFromFile(Page);
        // Loading the same file again keeps its scroll position, so the jump of the "anchor" case
        // would carry over without this.
        Viewer->SetVScrollBarPosition(0);
        // Cleared after the load and before the mouse moves, so that the counts below belong to
        // this case alone.
        Clicked.clear();
        Covered.clear();
        Raised.clear();
        // The point depends on layout and scroll position, so it is looked up after both are
        // settled.
        const TPoint P = PointOf(Case.Word);
        Move(P);
        EXPECT_EQ(Viewer->PaintPanel()->Cursor(), crHandPoint);
        ASSERT_EQ(Covered.size(), 1u);
        Click(P, Case.Keys);
        EXPECT_TRUE(Raised.empty()) << UTF8Encode(Raised.empty() ? String() : Raised[0]);
        if (Case.Url) {
            // ASSERT here, because the next line indexes the vector.
            ASSERT_EQ(Clicked.size(), 1u);
            EXPECT_EQ(Clicked[0], Case.Url);
        } else {
            EXPECT_TRUE(Clicked.empty());
        }
        EXPECT_EQ(Viewer->VScrollBarPosition() > 0, Case.Scrolled);
        // Of these links the local page alone replaces the document; the pdf and the web address
        // are reported and the page stays.
        EXPECT_EQ(Viewer->CurrentFile(), Case.LoadsOther ? Other : Page);
        EXPECT_EQ(Viewer->Target(), Case.Target);
    }
}

TEST_F(ViewerLinks, TheCursorAndTheCoveredLinkFollowTheMouse) {
    Move(PointOf(L"plain"));
    EXPECT_EQ(Viewer->PaintPanel()->Cursor(), Viewer->Cursor());
    EXPECT_TRUE(Covered.empty());
    Move(PointOf(L"local"));
    EXPECT_EQ(Viewer->PaintPanel()->Cursor(), crHandPoint);
    EXPECT_EQ(Viewer->URL(), L"other.htm");
    EXPECT_EQ(Viewer->LinkText(), L"local");
    Move(PointOf(L"plain"));
    // Leaving a link is reported too, with an empty address, so passing over one link makes two
    // entries.
    EXPECT_EQ(Covered, (std::vector<String>{L"other.htm", L""}));
    EXPECT_TRUE(Viewer->URL().empty());
}

TEST_F(ViewerLinks, ARightClickReportsTheLinkAndTheWordUnderIt) {
    String Url, Word;
    Viewer->OnRightClick = [&](TObject*, TRightClickParameters* Parameters) {
        Url = Parameters->URL;
        Word = Parameters->ClickWord;
    };
    const TPoint P = PointOf(L"local");
    // The key argument gives the buttons held after the event: the right one on the press, none on
    // the release.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, P);
    Send(WM_RBUTTONUP, 0, P);
    EXPECT_EQ(Url, L"other.htm");
    EXPECT_EQ(Word, L"local");
    EXPECT_TRUE(Clicked.empty());
    EXPECT_EQ(Viewer->CurrentFile(), Page);
}

TEST_F(ViewerLinks, AnExpandLinkSwapsItsElementsAndLaysThePageOutAgain) {
    // The display style is remembered rather than named, so the test does not depend on which
    // style a shown div has.
    const ThtDisplayStyle Shown = Viewer->GetIDDisplay(L"sectPlus");
    Click(PointOf(L"expand"));
    EXPECT_EQ(Viewer->GetIDDisplay(L"sectPlus"), pdNone);
    EXPECT_EQ(Viewer->GetIDDisplay(L"sectMinus"), Shown);
    // FindString answers a position, or a negative number when the text is not found. Hidden text
    // counts as not found, which shows that the layout followed the swap.
    EXPECT_GE(Viewer->SectionList()->FindString(0, L"minus text", true), 0);
    EXPECT_LT(Viewer->SectionList()->FindString(0, L"plus text", true), 0);
    // The point is looked up again because the page was laid out anew after the first click.
    Click(PointOf(L"expand"));  // and back
    EXPECT_EQ(Viewer->GetIDDisplay(L"sectPlus"), Shown);
    EXPECT_LT(Viewer->SectionList()->FindString(0, L"minus text", true), 0);
    EXPECT_GE(Viewer->SectionList()->FindString(0, L"plus text", true), 0);
}

TEST_F(ViewerLinks, AJumpToAnAnchorCanBeTakenBack) {
    ASSERT_EQ(Viewer->VScrollBarPosition(), 0);
    Click(PointOf(L"anchor"));
    const int32_t Far = Viewer->VScrollBarPosition();
    ASSERT_GT(Far, 0);
    // The jump has made a second entry, without which index 1 would not exist.
    ASSERT_GE(Viewer->History()->Count(), 2);
    // Index 0 is the newest entry, here the place jumped to; index 1 is the top of the page that
    // the jump left.
    Viewer->SetHistoryIndex(1);
    EXPECT_EQ(Viewer->VScrollBarPosition(), 0);
    EXPECT_EQ(Viewer->CurrentFile(), Page);
    Viewer->SetHistoryIndex(0);
    EXPECT_EQ(Viewer->VScrollBarPosition(), Far);
}

TEST_F(ViewerLinks, AReleaseAfterADragThatSelectedFollowsNoLink) {
    Drag(PointOf(L"plain"), PointOf(L"local"));
    EXPECT_NE(Viewer->SelLength(), 0);
    EXPECT_TRUE(Clicked.empty());
    EXPECT_EQ(Viewer->CurrentFile(), Page);
}

TEST_F(ViewerLinks, EnterOnAFocusedLinkFollowsIt) {
    // A window must be visible to take the keyboard focus, so the form is shown before SetFocus.
    Form->Show();
    // The tab stop of the last link, far below the part shown.
    TLinkList& Links = Viewer->LinkList();
    TWinControl* TabStop = nullptr;
    // Links without a tab control are passed over, and later ones overwrite earlier ones, so the
    // last link with a tab stop remains.
    for (int32_t I = 0; I < Links.Count(); ++I)
        if (Links.GetFont(I)->TabControl) TabStop = dynamic_cast<TWinControl*>(Links.GetFont(I)->TabControl.get());
    ASSERT_NE(TabStop, nullptr);
    TabStop->SetFocus();
    ASSERT_TRUE(TabStop->Focused());
    // Focusing it scrolled the link into view.
    EXPECT_GT(Viewer->VScrollBarPosition(), 0);
    // Back to the top, so that a position above zero at the end comes from following the link and
    // not from the focus.
    Viewer->SetVScrollBarPosition(0);
    // SendMessageW returns once the key has been handled, so the check below sees the state before
    // queued messages run.
    SendMessageW(TabStop->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(Clicked.empty());  // the action waits for its message
    ASSERT_TRUE(PumpUntil([&] { return !Clicked.empty(); }));
    EXPECT_EQ(Clicked, std::vector<String>{L"#far"});
    EXPECT_EQ(Viewer->LinkText(), L"bottom");
    EXPECT_GT(Viewer->VScrollBarPosition(), 0);
}

TEST_F(ViewerLinks, EachQueuedSubmissionArrivesOnceWithItsOwnResults) {
    std::vector<std::pair<String, String>> Received;
    Viewer->SetOnFormSubmit(
        [&](TObject*, const String& Action, const String&, const String&, const String&, TStringList* Results) {
            // The text is copied before the list is deleted. The handler owns Results and has to
            // free it.
            Received.emplace_back(Action, Results->Text());
            delete Results;
        });
    auto Submit = [&](const String& Action, const String& Line) {
        auto* Results = new TStringList;
        Results->Add(Line);
        Viewer->SectionList()->SubmitForm(Viewer, Action, L"", L"", L"get", Results);
    };
    Submit(L"first.cgi", L"a=1");
    Submit(L"second.cgi", L"b=2");
    EXPECT_TRUE(Received.empty());
    // Waiting for a third entry that should not come makes the pump run to its limit, so a
    // submission delivered twice would be noticed. Stopping at two would miss it.
    PumpUntil([&] { return Received.size() > 2; }, 300);
    EXPECT_EQ(Received,
              (std::vector<std::pair<String, String>>{{L"first.cgi", L"a=1\r\n"}, {L"second.cgi", L"b=2\r\n"}}));

    // One still waiting when the page is cleared never arrives.
    Received.clear();
    Submit(L"third.cgi", L"c=3");
    // The submission is still queued here, since no messages have been pumped after Submit.
    Viewer->Clear();
    PumpUntil([&] { return !Received.empty(); }, 300);
    EXPECT_TRUE(Received.empty());
}

}  // namespace
