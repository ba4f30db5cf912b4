// Form controls with real windows on a shown form standing for the paint
// panel: the edit's Ctrl+A, the memo's grey hint, a focused control freed
// with its page, the boxes printed controls are drawn in, list boxes and
// radio buttons and their print copies, and a viewer given more form
// elements than a page may hold windows for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "frame/Forms.h"
#include "html/layout/FormWindowsWin.h"
#include "tests/html/AttributeLists.h"
#include "tests/html/FormDoubles.h"
#include "tests/html/FormWindowPage.h"
#include "tests/html/RecordingViewer.h"
#include "tests/html/ViewerOnAForm.h"
#include "tests/support/Gui.h"

namespace {

using FormWindows = TFormWindowPage;

TEST_F(FormWindows, AKindsWindowIsAnEditOnThePanelOutOfSight) {
    // The node is released from its unique_ptr because the page takes over its life: controls made
    // this way go when the document is cleared.
    auto* Edit =
        CreateNode<TEditDouble>(Document, AttributeList({{ValueSy, L"text"}, {DisabledSy, L""}}).get()).release();
    auto* Control = dynamic_cast<ThtEdit*>(WindowControl(Edit->TheControl()));
    ASSERT_NE(Control, nullptr);
    EXPECT_EQ(Control->Parent(), Form.get());
    // A new window is parked 4000 pixels left of the panel until a paint gives it a place. Here
    // DrawInline then moves it to 12, 34.
    EXPECT_EQ(Control->Left(), -4000);
    EXPECT_FALSE(Control->Enabled());
    EXPECT_EQ(Control->Text(), L"text");
    Edit->DrawInline(nullptr, 12, 34, 0, nullptr);
    EXPECT_EQ(Control->Left(), 12);
    EXPECT_EQ(Control->Top(), 34);
}

// The edit's own key rule, asked directly: the platform's edit control
// has rules of its own for Ctrl+A (Wine's selects all with Shift held too).
class TKeyedEdit : public ThtEdit {
public:
    using ThtEdit::KeyDown;
    using ThtEdit::ThtEdit;
};

// KeyDown is called directly, so only the edit's own rule acts. The expected 11 is the whole of
// "hello world", 5 + 1 + 5 characters; 0 means the key left the selection empty.
TEST_F(FormWindows, CtrlASelectsAllOfAnEditAndNothingElseDoes) {
    const struct {
        TShiftState Shift;
        WORD Key;
        int32_t SelLength;
    } Cases[] = {{TShiftState{ssCtrl}, 'A', 11},
                 {TShiftState{ssCtrl, ssShift}, 'A', 0},
                 {TShiftState{}, 'A', 0},
                 {TShiftState{ssCtrl}, 'B', 0}};
    // A local edit whose parent is the fixture's form. It is destroyed at the end of the test
    // body, while that form still lives.
    TKeyedEdit Edit(nullptr);
    Edit.SetParent(Form.get());
    Edit.SetText(L"hello world");
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << static_cast<char>(C.Key) << " ctrl " << C.Shift.Contains(ssCtrl) << " shift "
                                        << C.Shift.Contains(ssShift));
        // Setting the start also drops the selection. Without it the 11 characters selected by the
        // first case would still be selected in the next ones, which expect 0.
        Edit.SetSelStart(0);
        // KeyDown takes the key by reference and may change it, so each case passes a copy.
        WORD Key = C.Key;
        Edit.KeyDown(Key, C.Shift);
        EXPECT_EQ(Edit.SelLength(), C.SelLength);
        EXPECT_EQ(Edit.Text(), L"hello world");
    }
}

// Rows of the memo's client area that hold ink (pixels other than the
// memo's white background), within Top .. Bottom.
bool HasInk(TBitmap& Pixels, int Top, int Bottom) {
    // Rows past the bitmap's end are not read, so a band may reach below the memo. Four columns at
    // either side are left out of the search.
    for (int Y = Top; Y < Bottom && Y < Pixels.Height(); ++Y)
        for (int X = 4; X < Pixels.Width() - 4; ++X)
            if (PixelColor(Pixels, X, Y) != 0xFFFFFF) return true;
    return false;
}

TEST_F(FormWindows, AnEmptyMemoShowsItsHintLinesInGreyUntilTextOrFocus) {
    ThtMemo Memo(nullptr);
    Memo.SetParent(Form.get());
    Memo.SetBounds(10, 10, 200, 100);
    // Without a border the client area starts at the memo's own top, so the bands below need no
    // allowance for a frame.
    Memo.SetBorderStyle(bsNone);
    Memo.TextHint()->SetText(L"MMMM\r\nWWWW");
    TBitmap Pixels;
    Pixels.Canvas()->Font()->Assign(Memo.Font());
    // The line height comes from the memo's own font. The first hint line is looked for in rows 1
    // to 1 + H and the second in the H rows below it.
    const int H = Pixels.Canvas()->TextHeight(L"MLZ");
    PaintScreen(Memo, Pixels);
    EXPECT_TRUE(HasInk(Pixels, 1, 1 + H));
    EXPECT_TRUE(HasInk(Pixels, 1 + H, 1 + 2 * H));
    // Ink alone would also be there if the hint were drawn in the text colour, so one pixel of the
    // first line must be exactly the system's grey.
    bool Grey = false;
    for (int X = 0; X < 60 && !Grey; ++X)
        for (int Y = 1; Y < 1 + H && !Grey; ++Y) Grey = PixelColor(Pixels, X, Y) == ColorToRGB(clGrayText);
    EXPECT_TRUE(Grey);

    // The text "x" fills only the first line, so ink in the second band could come only from the
    // hint. That is why the hint has two lines.
    Memo.SetText(L"x");
    PaintScreen(Memo, Pixels);
    EXPECT_FALSE(HasInk(Pixels, 1 + H, 1 + 2 * H));
    // The memo is emptied again so that focus is the only thing left that can keep the hint away.
    Memo.SetText(L"");
    Memo.SetFocus();
    // The focus is waited for, as painting before the memo has it would still show the hint.
    ASSERT_TRUE(PumpUntil([&] { return Memo.Focused(); }));
    PaintScreen(Memo, Pixels);
    EXPECT_FALSE(HasInk(Pixels, 1 + H, 1 + 2 * H));
}

TEST_F(FormWindows, AFocusedControlFreedWithItsPageRaisesNothing) {
    int32_t Blurs = 0;
    Document.ObjectBlur = [&](TObject*, TObject*, const String&) { ++Blurs; };
    // The edit needs ONBLUR here: a control without that attribute tells of no blur, and a count
    // of 0 would then prove nothing.
    auto* Edit = CreateNode<TEditDouble>(Document, AttributeList({{OnBlurSy, L"left()"}}).get()).release();
    // Drawing moves the edit from its parking place into the panel before it is given the focus.
    Edit->DrawInline(nullptr, 10, 10, 0, nullptr);
    TWinControl* Control = WindowControl(Edit->TheControl());
    Control->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Control->Focused(); }));
    Document.Clear();
    // The condition is never met, so messages are pumped for the whole wait. One still under way
    // when the page was cleared can arrive before the blurs are counted.
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(Blurs, 0);
    EXPECT_EQ(Document.FormControlList.Count(), 0);
}

TEST_F(FormWindows, PrintedBoxesAreFilledAndFramedInTwoTones) {
    // The four colours differ from each other, so a pixel tells which of them was used.
    constexpr TColor Light = 0xFF0000, Dark = 0x00FF00, Face = 0x808080, Fill = 0x00FFFF;
    // System colours are mapped to fixed ones, which keeps the expected pixels free of the
    // desktop's colour scheme. Colours other than these three pass through unchanged.
    const ThtColorMap Map = [](TColor C, ThtStyleElement) {
        return C == clBtnHighlight ? Light : C == clBtnShadow ? Dark : C == clBtnFace ? Face : C;
    };
    // A raised box is light at the top and left and dark at the bottom and right; a sunken one
    // swaps the two. A disabled box takes the face colour inside instead of the given fill.
    const struct {
        bool Raised, Disabled;
        TColor Inside, TopLeft, BottomRight;
    } Cases[] = {{true, false, Fill, Light, Dark}, {false, false, Fill, Dark, Light}, {true, true, Face, Light, Dark}};
    for (const auto& C : Cases) {
        TBitmap Pixels;
        Pixels.SetSize(40, 20);
        TCanvas& Canvas = *Pixels.Canvas();
        // The brush and pen get unusual settings first, so that a missing restore after the
        // drawing would show in the checks at the end of the loop.
        Canvas.Brush()->SetColor(0x123456);
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.Pen()->SetWidth(3);
        FormControlRect(&Canvas, 0, 0, 40, 20, C.Raised, false, C.Disabled, Fill, Map);
        EXPECT_EQ(PixelColor(Pixels, 20, 10), C.Inside);
        EXPECT_EQ(PixelColor(Pixels, 0, 10), C.TopLeft);
        EXPECT_EQ(PixelColor(Pixels, 20, 0), C.TopLeft);
        // The right and bottom edges are probed at 38 and 18, one pixel in from the last column,
        // 39, and the last row, 19.
        EXPECT_EQ(PixelColor(Pixels, 38, 10), C.BottomRight);
        EXPECT_EQ(PixelColor(Pixels, 20, 18), C.BottomRight);
        // The canvas's brush and pen are as they were.
        EXPECT_EQ(Canvas.Brush()->Color(), 0x123456);
        EXPECT_EQ(Canvas.Brush()->Style(), bsClear);
        EXPECT_EQ(Canvas.Pen()->Width(), 3);
        EXPECT_EQ(Canvas.Pen()->Style(), psSolid);
    }
}

// ---- Lists and radio buttons ---------------------------------------------------------------

TEST_F(FormWindows, AListBoxHoldsItsOptionsAndTellsOfTheUsersChoice) {
    auto* List = CreateNode<TListBoxFormControlObj>(
                     &Document, 0, AttributeList({{NameSy, L"l"}, {MultipleSy, L""}, {OnClickSy, L"hit"}}).get(), nullptr)
                     .release();
    // Only "Gamma" starts with G, so it alone is added as selected. It is item 2, counted from 0.
    for (const wchar_t* Text : {L"Alpha", L"Beta", L"Gamma"}) List->AddStr(Text, Text[0] == L'G', nullptr, 0);
    // The options and their default selection are expected in the window after this call; the
    // counts below are read from the window itself.
    List->ResetToValue();
    auto* Box = dynamic_cast<TListBox*>(WindowControl(List->TheControl()));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(SendMessageW(Box->Handle(), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(Box->Handle(), LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_GT(SendMessageW(Box->Handle(), LB_GETSEL, 2, 0), 0);
    // MULTIPLE gives the box the extended style, in which a plain click replaces the selection and
    // does not add to it.
    EXPECT_NE(GetWindowLongW(Box->Handle(), GWL_STYLE) & LBS_EXTENDEDSEL, 0);
    std::vector<String> Clicks;
    Document.ObjectClick = [&Clicks](TObject*, TObject*, const String& Message) { Clicks.push_back(Message); };
    // A click on the second item selects it alone and is told.
    Box->SetBounds(0, 0, 100, 60);
    // The box is sized and shown before the item's rectangle is asked for, so that the click lands
    // on a visible line.
    Box->Show();
    RECT Item;
    SendMessageW(Box->Handle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&Item));
    const LPARAM At = MAKELPARAM(Item.left + 2, Item.top + 2);
    // The messages are sent, not posted, so both are handled by the time the checks run.
    SendMessageW(Box->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At);
    SendMessageW(Box->Handle(), WM_LBUTTONUP, 0, At);
    EXPECT_EQ(Clicks, std::vector<String>{L"hit"});
    // Gamma, the default, has gone from the submission, which shows that the click replaced it.
    EXPECT_EQ(Document.HtmlFormList[0]->GetFormSubmission()->CommaText(), L"l=Beta");
}

TEST_F(FormWindows, ARadioButtonFillsItsPanelAndWantsTheArrowKeys) {
    auto* Radio = CreateNode<TRadioButtonFormControlObj>(&Document, 0, AttributeList({{NameSy, L"r"}}).get(), nullptr)
                      .release();
    auto* Button = dynamic_cast<TFormRadioButton*>(WindowControl(Radio->TheControl()));
    ASSERT_NE(Button, nullptr);
    // A radio button's window sits on a panel of its own. The panel is what stands on the form, is
    // parked at -4000 and is moved by drawing.
    TWinControl* Panel = Button->Parent();
    ASSERT_NE(Panel, nullptr);
    EXPECT_EQ(Panel->Parent(), Form.get());
    EXPECT_EQ(Panel->Left(), -4000);
    EXPECT_EQ(Panel->Width(), 13);
    EXPECT_EQ(Panel->Height(), 14);
    // With this answer the arrow keys reach the button and are not used up by dialog navigation;
    // the form needs them to move the check within a group.
    EXPECT_EQ(SendMessageW(Button->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    // Only the panel moves to 30, 40; the button stays at 0 inside it.
    Radio->DrawInline1(nullptr, 30, 40);
    EXPECT_EQ(Panel->Left(), 30);
    EXPECT_EQ(Button->Left(), 0);
    // Checked by the user's click.
    SendMessageW(Button->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(Radio->Checked());
    // The tab stop goes with the check, so Tab enters a group at its checked button.
    EXPECT_TRUE(Button->TabStop());
}

TEST_F(FormWindows, PrintCopiesDrawTheListsLinesAndTheRadiosDot) {
    // SIZE is 2 and three options follow, so the printed list has one line more than it may show.
    auto* List =
        CreateNode<TListBoxFormControlObj>(&Document, 0, AttributeList({{SizeSy, L"2"}}).get(), nullptr).release();
    for (const wchar_t* Text : {L"MMMM", L"MMMM", L"MMMM"}) List->AddStr(Text, false, nullptr, 0);
    List->ResetToValue();
    // No layout runs in this test, so the list gets its client size by hand.
    List->SetClientWidth(80);
    List->SetClientHeight(90);
    auto* Checked = CreateNode<TRadioButtonFormControlObj>(
                        &Document, 0, AttributeList({{NameSy, L"a"}, {CheckedSy, L""}}).get(), nullptr)
                        .release();
    auto* Unchecked =
        CreateNode<TRadioButtonFormControlObj>(&Document, 0, AttributeList({{NameSy, L"b"}}).get(), nullptr).release();
    // The copy is declared before anything is printed, so it outlives the node copies, each of
    // which ends with its call of Print.
    const std::unique_ptr<ThtDocument> Copy = ThtDocument::CreateCopy(Document);
    TBitmap Pixels;
    Pixels.SetSize(200, 120);
    TCanvas& Canvas = *Pixels.Canvas();
    Canvas.Brush()->SetColor(clWhite);
    // Ink is found by comparing with white, so the bitmap must be white before the printing
    // starts.
    Canvas.FillRect(TRect{0, 0, 200, 120});
    const auto Print = [&](TFormControlObj* Live, int32_t X, int32_t Y) {
        const std::unique_ptr<THtmlNode> Node = Live->CreateCopy(Copy.get());
        static_cast<TFormControlObj&>(*Node).DrawInline1(&Canvas, X, Y);
    };
    Print(List, 0, 0);
    Print(Checked, 100, 10);
    Print(Unchecked, 140, 10);
    // A font's height may be negative, which means character height without leading; the absolute
    // value serves as the height of a line. With H = 13 the three bands are rows 4 to 17, 17 to 30
    // and 30 to 43.
    const int32_t H = std::abs(Canvas.Font()->Height());
    // Two lines of the list, inside its sunken frame; the third is not shown.
    const auto Ink = [&](int32_t Top, int32_t Bottom) {
        // Starting at column 6 and stopping before 70 keeps the frame of the 80 pixel wide list
        // out of the search.
        for (int32_t Y = Top; Y < Bottom; ++Y)
            for (int32_t X = 6; X < 70; ++X)
                if (PixelColor(Pixels, X, Y) != 0xFFFFFF) return true;
        return false;
    };
    EXPECT_TRUE(Ink(4, 4 + H));
    EXPECT_TRUE(Ink(4 + H, 4 + 2 * H));
    EXPECT_FALSE(Ink(4 + 2 * H, 4 + 3 * H));
    // The checked radio button has its dot, the other a white middle; both
    // have their rims.
    EXPECT_EQ(PixelColor(Pixels, 107, 17), 0x000000);
    // The middle is probed 7 pixels right of and below the place of printing: 100 + 7 and 140 + 7
    // across, 10 + 7 down. The rims are probed in the same row, 1 pixel in.
    EXPECT_EQ(PixelColor(Pixels, 147, 17), 0xFFFFFF);
    EXPECT_NE(PixelColor(Pixels, 101, 17), 0xFFFFFF);
    EXPECT_NE(PixelColor(Pixels, 141, 17), 0xFFFFFF);
}

// ---- In a viewer ---------------------------------------------------------------------------

using ViewerForms = ViewerOnAForm;

TEST_F(ViewerForms, FormDataIsNoneWithoutFormsAndNewEachTimeWithThem) {
    Viewer->LoadFromString(L"<p>no form</p>");
    EXPECT_EQ(Viewer->FormData(), nullptr);
    // The second input stands outside the FORM and gets a form of its own, hence a count of 2.
    Viewer->LoadFromString(L"<form><input name=a></form><input name=b>");
    // The caller owns each result, so two calls must not hand out the same object.
    const std::unique_ptr<TFormData> First = Viewer->FormData(), Second = Viewer->FormData();
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->Count(), 2);
    EXPECT_NE(First.get(), Second.get());
}

TEST_F(ViewerForms, TwentyThousandInputsLeaveTheProgramItsWindows) {
    // The form is shown before loading, so the page's controls are made on a panel that is on
    // screen.
    Form->Show();
    String Html;
    for (int I = 0; I < 20000; ++I) Html += L"<input name=i value=v>";
    const auto Start = std::chrono::steady_clock::now();
    Viewer->LoadFromString(Html + L"<p>end</p>");
    // The bound is generous; it is there to catch a time that grows far faster than the number of
    // inputs.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(60));
    // The inputs past the limit are not in the list at all, so it holds exactly the allowed number
    // and not 20000.
    EXPECT_EQ(Viewer->FormControlList().Count(), TWindowedControlCount::MaxWindowedControls);
    // The program can still make windows of its own.
    TForm Another(nullptr);
    TEdit Edit(&Another);
    Edit.SetParent(&Another);
    Another.Show();
    // Windows limits the user objects of a process, by default to 10,000. A page that took them
    // all would leave this edit without a handle.
    EXPECT_NE(Edit.Handle(), nullptr);
    EXPECT_TRUE(IsWindowVisible(Another.Handle()));
}

}  // namespace
