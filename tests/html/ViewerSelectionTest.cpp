// The viewer's selection: drags in both directions, double clicks on words,
// NoSelect, the selection properties, the selected text across a line
// break, the copied HTML fragment, and a re-parse keeping the selection.
#include <gtest/gtest.h>

#include <string>

#include "frame/Forms.h"
#include "html/viewer/HtmlViewer.h"
#include "tests/html/ViewerMouse.h"
#include "tests/support/Gui.h"

namespace {

// Drives one fixed page by mouse messages and by the selection properties. Tests look places up by
// their text instead of by number, so the expected values follow the page.
class ViewerSelection : public ViewerMouse {
protected:
    void SetUp() override {
        ViewerMouse::SetUp();
        Viewer->LoadFromString(L"<p>alpha beta, gamma abc123 delta</p><p>one<br>two</p>");
    }
    int32_t SelB() const { return Viewer->SectionList()->SelB; }
    int32_t SelE() const { return Viewer->SectionList()->SelE; }
    // Answers a character index, the same unit as SelB, SelE and CaretPos, so the results can be
    // compared directly.
    int32_t Position(const String& Text) { return Viewer->SectionList()->FindString(0, Text, true); }
    // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of another
    // WM_LBUTTONDOWN, with a release after both presses; the same order is kept here.
    void DoubleClick(TPoint P) {
        Move(P);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, P);
        Send(WM_LBUTTONUP, 0, P);
        Send(WM_LBUTTONDBLCLK, MK_LBUTTON, P);
        Send(WM_LBUTTONUP, 0, P);
    }
};

TEST_F(ViewerSelection, ADragSelectsFromThePressToTheDrop) {
    const TPoint Beta = PointOf(L"beta"), Delta = PointOf(L"delta");
    const int32_t B = Position(L"beta"), D = Position(L"delta");
    Drag(Delta, Beta);  // right to left: the caret at the start
    EXPECT_EQ(SelB(), B);
    EXPECT_EQ(SelE(), D);
    EXPECT_EQ(Viewer->CaretPos(), B);
    // SelB and SelE stay in ascending order whichever way the drag went. The direction shows in
    // the caret and in the sign: 19 characters read as 19 with the caret at the start and as -19
    // with the caret at the end.
    EXPECT_EQ(Viewer->SelLength(), D - B);
    Drag(Beta, Delta);  // left to right: the caret at the end
    EXPECT_EQ(SelB(), B);
    EXPECT_EQ(SelE(), D);
    EXPECT_EQ(Viewer->CaretPos(), D);
    EXPECT_EQ(Viewer->SelLength(), B - D);
    // The end is exclusive: the drop on the first letter of delta leaves that letter out, while
    // the space before it belongs to the selection.
    EXPECT_EQ(Viewer->SelText(), L"beta, gamma abc123 ");
}

TEST_F(ViewerSelection, WithNoSelectADragMovesOnlyTheCaret) {
    Viewer->SetNoSelect(true);
    Drag(PointOf(L"beta"), PointOf(L"delta"));
    EXPECT_EQ(Viewer->SelLength(), 0);
    EXPECT_EQ(Viewer->SelText(), L"");
    EXPECT_EQ(Viewer->CaretPos(), Position(L"delta"));
}

TEST_F(ViewerSelection, ADoubleClickSelectsTheWordUnderIt) {
    // A click on the b inside abc123 takes the whole word, reaching back to its start. On the
    // comma there is no word to take, and with NoSelect even a word stays unselected, yet the
    // event still fires once.
    const struct {
        const wchar_t* At;  // the double click lands on its first character
        bool NoSelect;
        const wchar_t* Word;  // selected afterwards
    } Cases[] = {
        {L"abc123", false, L"abc123"},
        {L"bc123", false, L"abc123"},
        {L", gamma", false, L""},
        {L"gamma", true, L""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(UTF8Encode(Case.At));
        Viewer->SetNoSelect(Case.NoSelect);
        // Drops the selection of the case before, so an empty result cannot be missed and a word
        // cannot be left over.
        Viewer->SetSelStart(0);
        int Doubles = 0;
        Viewer->OnMouseDouble = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Doubles; };
        DoubleClick(PointOf(Case.At));
        EXPECT_EQ(Viewer->SelText(), Case.Word);
        EXPECT_EQ(Doubles, 1);
    }
}

TEST_F(ViewerSelection, SelectionProperties) {
    Viewer->SetCaretPos(20);
    // A negative position is ignored and does not become 0, so the caret is still at 20.
    Viewer->SetCaretPos(-3);
    EXPECT_EQ(Viewer->CaretPos(), 20);
    // The length counts from the caret: -5 at 20 selects 15 to 20, and 3 at 4 selects 4 to 7.
    Viewer->SetSelLength(-5);
    EXPECT_EQ(SelB(), 15);
    EXPECT_EQ(SelE(), 20);
    EXPECT_EQ(Viewer->SelLength(), -5);
    Viewer->SetSelStart(4);
    Viewer->SetSelLength(3);
    EXPECT_EQ(SelB(), 4);
    EXPECT_EQ(SelE(), 7);
    EXPECT_EQ(Viewer->SelLength(), 3);
    // Equal indices give an empty text, and reading a text by its indices must not disturb the
    // selection, which is why both ends are checked again.
    EXPECT_EQ(Viewer->GetTextByIndices(10, 10), L"");
    EXPECT_EQ(SelB(), 4);
    EXPECT_EQ(SelE(), 7);
}

TEST_F(ViewerSelection, ALineBreakIsCopiedAsCrLf) {
    Viewer->SetSelStart(Position(L"one"));
    // The length runs from the o of "one" past the last letter of "two", hence the 3 added to the
    // start of the second word.
    Viewer->SetSelLength(Position(L"two") + 3 - Position(L"one"));
    EXPECT_EQ(Viewer->SelText(), L"one\r\ntwo");
}

TEST_F(ViewerSelection, AReparseKeepsThePlaceAndTheSelection) {
    Viewer->SetSelStart(Position(L"delta"));
    // Selects the six characters before delta, "bc123 ", with the caret at their end.
    Viewer->SetSelLength(-6);
    const String Selected = Viewer->SelText();
    Viewer->Retext(rtmRetext);
    Viewer->Retext();
    // A re-parse still pending here would let the checks below pass on the old page.
    ASSERT_EQ(Viewer->MustRetext(), rtmNone);
    EXPECT_EQ(Viewer->CaretPos(), Position(L"delta"));
    EXPECT_EQ(Viewer->SelLength(), -6);
    EXPECT_EQ(Viewer->SelText(), Selected);
}

// The header's number after Label, and whether it has exactly ten digits.
int32_t HeaderNumber(const std::string& Html, const std::string& Label, bool& TenDigits) {
    const size_t At = Html.find(Label) + Label.size();
    const size_t End = Html.find("\r\n", At);
    TenDigits = End - At == 10;
    // The number is padded with zeros on the left; stoi reads it as decimal, so 0000000105 gives
    // 105.
    return std::stoi(Html.substr(At, End - At));
}

TEST_F(ViewerSelection, CopiedHtmlCutsTheSelectedSourceOutOfAUtf16Page) {
    EXPECT_EQ(Viewer->SelHtml(), "");
    Viewer->LoadFromString(
        L"<html><head><meta charset=\"x\"></head><body><p>Caf\u00e9 <b>au lait</b> "
        L"now</p></body></html>");
    Viewer->SetSelStart(Viewer->SectionList()->FindString(0, L"au", true));
    Viewer->SetSelLength(7);
    ASSERT_EQ(Viewer->SelText(), L"au lait");
    const std::string Html = Viewer->SelHtml();
    bool Ten[4];
    // The offsets count bytes of the UTF-8 result. The accented letter before the selection takes
    // two bytes there but is one character in the page, so offsets counted in characters would cut
    // in the wrong place.
    const int32_t StartHTML = HeaderNumber(Html, "StartHTML:", Ten[0]);
    const int32_t EndHTML = HeaderNumber(Html, "EndHTML:", Ten[1]);
    const int32_t StartFragment = HeaderNumber(Html, "StartFragment:", Ten[2]);
    const int32_t EndFragment = HeaderNumber(Html, "EndFragment:", Ten[3]);
    for (bool Digits : Ten) EXPECT_TRUE(Digits);
    EXPECT_EQ(Html.find("SourceURL:unsaved:///THtmlViewer.htm\r\n"), Html.find("SourceURL:"));
    EXPECT_EQ(EndHTML, static_cast<int32_t>(Html.size()));
    EXPECT_EQ(Html.substr(static_cast<size_t>(StartHTML), 10), "<!DOCTYPE ");
    // The marker is 20 characters long and ends exactly where the fragment starts. The one after
    // the fragment is compared with the entire rest of the string, so nothing may follow it.
    EXPECT_EQ(Html.substr(static_cast<size_t>(StartFragment) - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(Html.substr(static_cast<size_t>(EndFragment)), "<!--EndFragment-->");
    EXPECT_EQ(Html.substr(static_cast<size_t>(StartFragment), static_cast<size_t>(EndFragment - StartFragment)),
              "au lait");
    EXPECT_EQ(Html.find("<meta"), std::string::npos);
    EXPECT_NE(Html.find("<style> body {font-size: "), std::string::npos);
    EXPECT_LT(Html.find("</style>"), Html.find("<head>"));
}

}  // namespace
