// Edits, buttons, text areas and check boxes with real windows on a shown
// form standing for the paint panel: keys, lines as the memo displays
// them, reset, limits, the check box's focus frame and the controls that
// print copies draw.
#include <gtest/gtest.h>

#include <memory>

#include "frame/Buttons.h"
#include "frame/Forms.h"
#include "html/layout/FormWindowsWin.h"
#include "tests/html/AttributeLists.h"
#include "tests/html/FormWindowPage.h"
#include "tests/html/RecordingViewer.h"
#include "tests/support/Gui.h"

namespace {

// Runs form controls with real windows: tests send Windows messages to their handles, read the
// window's state, or draw controls onto a bitmap and look at its pixels. Add() makes a control in
// the fixture's document straight from a list of attributes, without parsing a page. SetUp() fills
// the whole bitmap with this colour, so Painted() can count every pixel that differs from it as
// drawn. Print() goes through a copy of the document, made once and shared by all later prints in
// the same test.
constexpr TColor Paper = 0x00FF00;  // a colour no control is drawn in

class FormKindWindows : public TFormWindowPage {
protected:
    void SetUp() override {
        TFormWindowPage::SetUp();
        Page.Canvas()->Brush()->SetColor(Paper);
        Page.Canvas()->FillRect({0, 0, 200, 100});
    }

    template <class TKind>
    TKind* Add(std::initializer_list<std::pair<TAttrSymb, const wchar_t*>> Attributes) {
        // The temporary attribute list lives until the end of this statement, so it is there only
        // while the control is being constructed.
        return CreateNode<TKind>(&Document, 0, AttributeList(Attributes).get(), nullptr).release();
    }
    // Obj's print copy drawn onto the page at X, Y.
    void Print(const TFormControlObj& Obj, int32_t X, int32_t Y) {
        if (!Copy) Copy = ThtDocument::CreateCopy(Document);
        // The printed control is destroyed when Print returns, before the document copy it was
        // made for.
        std::unique_ptr<THtmlNode> Printed = Obj.CreateCopy(Copy.get());
        static_cast<TFormControlObj&>(*Printed).DrawInline1(Page.Canvas(), X, Y);
    }
    int Painted(const TRect& R) {
        return CountPixels(Page, R, [](TColor C) { return C != Paper; });
    }
    int Black(const TRect& R) {
        return CountPixels(Page, R, [](TColor C) { return C == 0; });
    }
    int Dark(const TRect& R) { return CountPixels(Page, R, IsDark); }
    static HWND Handle(const TFormControlObj& Obj) { return WindowControl(Obj.TheControl())->Handle(); }

    // Made by the first Print. As a member of the derived fixture it is destroyed before the
    // members of the base.
    std::unique_ptr<ThtDocument> Copy;
    TBitmap Page{200, 100};
};

TEST_F(FormKindWindows, EachKindMakesItsControl) {
    auto* Edit = Add<TEditFormControlObj>({{MaxLengthSy, L"12"}});
    auto* Unlimited = Add<TEditFormControlObj>({{MaxLengthSy, L"-4"}});
    auto* Area = Add<TTextAreaFormControlObj>({{MaxLengthSy, L"7"}});
    auto* Button = Add<TButtonFormControlObj>({{TypeSy, L"submit"}});
    auto* Box = Add<TCheckBoxFormControlObj>({});
    EXPECT_NE(dynamic_cast<ThtEdit*>(WindowControl(Edit->TheControl())), nullptr);
    EXPECT_NE(dynamic_cast<ThtMemo*>(WindowControl(Area->TheControl())), nullptr);
    EXPECT_NE(dynamic_cast<TBitBtn*>(WindowControl(Button->TheControl())), nullptr);
    EXPECT_NE(dynamic_cast<TFormCheckBox*>(WindowControl(Box->TheControl())), nullptr);
    EXPECT_EQ(SendMessageW(Handle(*Edit), EM_GETLIMITTEXT, 0, 0), 12);
    EXPECT_EQ(SendMessageW(Handle(*Area), EM_GETLIMITTEXT, 0, 0), 7);
    // A negative MAXLENGTH leaves the edit with the system's own large limit; the bound is loose
    // so that the exact figure does not matter.
    EXPECT_GE(SendMessageW(Handle(*Unlimited), EM_GETLIMITTEXT, 0, 0), 30000) << "no limit";
    EXPECT_EQ(WindowControl(Button->TheControl())->Caption(), L"Submit");
    EXPECT_EQ(Box->ClientWidth(), 13);
    EXPECT_EQ(Box->ClientHeight(), 13);
    EXPECT_EQ(Document.HtmlFormList[0]->NonHiddenCount, 5);
}

// The arrow keys reach a check box's key handler, which hands every key
// to the viewer.
TEST_F(FormKindWindows, ACheckBoxWantsTheArrowsAndPassesThemToTheViewer) {
    auto* Box = Add<TCheckBoxFormControlObj>({{NameSy, L"c"}});
    // With this message Windows asks which keys a control wants for itself. Without the arrows in
    // the answer, dialog-style navigation would use them to move the focus.
    EXPECT_EQ(SendMessageW(Handle(*Box), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    for (const WPARAM Key : {VK_DOWN, VK_RIGHT, VK_NEXT}) SendMessageW(Handle(*Box), WM_KEYDOWN, Key, 0);
    EXPECT_EQ(Viewer.KeysDown, (std::vector<uint16_t>{VK_DOWN, VK_RIGHT, VK_NEXT}));
    EXPECT_FALSE(Box->Checked());
}

TEST_F(FormKindWindows, EnterInAnEditSubmitsAndInATextAreaBreaksTheLine) {
    auto* Edit = Add<TEditFormControlObj>({{NameSy, L"q"}, {ValueSy, L"word"}});
    auto* Area = Add<TTextAreaFormControlObj>({{NameSy, L"a"}});
    std::vector<String> Submitted;
    Document.SubmitForm = [&](TObject*, const String&, const String&, const String&, const String&,
                              TStringList* Results) {
        const std::unique_ptr<TStringList> Owned(Results);
        Submitted.push_back(Owned->CommaText());
    };
    // The text area comes first, while nothing has been submitted, so the empty list proves that
    // its Enter went into the text.
    SendMessageW(Handle(*Area), WM_CHAR, 13, 0);
    EXPECT_TRUE(Submitted.empty());
    EXPECT_EQ(Area->Text(), L"\r\n");
    SendMessageW(Handle(*Edit), WM_CHAR, 13, 0);
    ASSERT_EQ(Submitted.size(), 1u);
    // CommaText puts quotes around an item that contains control characters, so the area's line
    // end appears inside quotes while "q=word" has none.
    EXPECT_EQ(Submitted[0], L"q=word,\"a=\r\n\"");
    EXPECT_EQ(Edit->Text(), L"word");
}

// Hard wrapping submits the lines as the memo shows them; soft wrapping
// the text as it is.
TEST_F(FormKindWindows, HardWrapSubmitsTheDisplayedLines) {
    const String Text = L"aaaa bbbb cccc dddd eeee";
    auto* Hard = Add<TTextAreaFormControlObj>({{NameSy, L"h"}, {WrapSy, L"hard"}});
    auto* Soft = Add<TTextAreaFormControlObj>({{NameSy, L"s"}});
    for (TTextAreaFormControlObj* Area : {Hard, Soft}) {
        // At 70 pixels wide the 24 characters cannot stay on one line; the same size for both
        // areas leaves WRAP as the only difference.
        Area->SetClientWidth(70);
        Area->SetClientHeight(120);
        Area->SetText(Text);
    }
    const int32_t Lines = Hard->TheControl()->LineCount();
    ASSERT_GE(Lines, 3) << "the memo wraps the text";
    String Expected = L"h=";
    for (int32_t I = 0; I < Lines; ++I) {
        // Each displayed line must be shorter than the text, or the joined result would not show
        // that wrapping took place.
        EXPECT_LT(Hard->GetLine(I).size(), Text.size());
        Expected += (I > 0 ? L"\r\n" : L"") + Hard->GetLine(I);
    }
    String S;
    ASSERT_TRUE(Hard->GetSubmission(0, S));
    EXPECT_EQ(S, Expected);
    ASSERT_TRUE(Soft->GetSubmission(0, S));
    EXPECT_EQ(S, L"s=" + Text);
}

TEST_F(FormKindWindows, ResetPutsTheInitialTextBackWithTheCaretAtItsStart) {
    auto* Area = Add<TTextAreaFormControlObj>({});
    Area->AddStr(L"first\r\n");
    Area->AddStr(L"second");
    // AddStr only collects the initial text; ResetToValue is what puts it into the window, here
    // for the first time and below after an edit.
    Area->ResetToValue();
    EXPECT_EQ(Area->Text(), L"first\r\nsecond");
    Area->SetText(L"typed over");
    auto* Memo = dynamic_cast<TMemo*>(WindowControl(Area->TheControl()));
    // Selects "over" in "typed over", so that the reset has both a caret position and a selection
    // to clear.
    Memo->SetSelStart(6);
    Memo->SetSelLength(4);
    Area->ResetToValue();
    EXPECT_EQ(Area->Text(), L"first\r\nsecond");
    EXPECT_EQ(Memo->SelStart(), 0);
    EXPECT_EQ(Memo->SelLength(), 0);
}

// A focused check box gets a focus frame three pixels around it.
TEST_F(FormKindWindows, AFocusedCheckBoxIsFramed) {
    auto* Box = Add<TCheckBoxFormControlObj>({});
    // The box is drawn at 23, so a frame three pixels out starts at 20. This strip lies wholly
    // outside the box and must stay untouched until the box is active.
    const TRect Frame{20, 20, 22, 60};  // the frame's left side
    Box->DrawInline1(Page.Canvas(), 23, 23);
    EXPECT_EQ(Painted(Frame), 0);
    Box->Active = true;
    Box->DrawInline1(Page.Canvas(), 23, 23);
    EXPECT_GT(Painted(Frame), 0);
    // Drawing a live control also moves its window to the place where it is drawn.
    EXPECT_EQ(Box->Left(), 23);
}

TEST_F(FormKindWindows, PrintedButtonsShowTheLiveButton) {
    auto* Button = Add<TButtonFormControlObj>({{TypeSy, L"button"}, {ValueSy, L"Go"}});
    Button->SetClientWidth(80);
    Button->SetClientHeight(24);
    Print(*Button, 10, 10);
    const TRect Box{10, 10, 90, 34};
    // 80 by 24 pixels at 10, 10 end just before 90 and 34; every one of them must be painted, so
    // no paper shows through the face.
    EXPECT_EQ(Painted(Box), 80 * 24) << "the face";
    EXPECT_GT(Dark({30, 12, 70, 32}), 0) << "the caption";
    EXPECT_EQ(Dark({Box.left + 2, Box.top + 2, 30, Box.bottom - 2}), 0) << "only the caption is dark";
    // The four strips above, left, right and below cover everything outside the button. Their
    // corners overlap and are counted twice, which does not matter for a sum that must be 0.
    EXPECT_EQ(Painted({0, 0, 200, 10}) + Painted({0, 0, 10, 100}) + Painted({90, 0, 200, 100}) +
                  Painted({0, 34, 200, 100}),
              0)
        << "outside the box";
}

TEST_F(FormKindWindows, PrintedCheckBoxesShowTheirTickWhenChecked) {
    auto* Checked = Add<TCheckBoxFormControlObj>({{CheckedSy, L""}});
    auto* Unchecked = Add<TCheckBoxFormControlObj>({});
    Print(*Checked, 10, 10);
    Print(*Unchecked, 40, 10);
    // The box is 13 pixels square, so this rectangle leaves out its border, whose dark pixels
    // could be taken for a tick. The same inner part is checked for the unchecked box, 30 pixels
    // to the right.
    EXPECT_GT(Black({12, 12, 22, 22}), 0) << "the tick";
    EXPECT_EQ(PixelColor(Page, 10 + 3, 10 + 6), 0) << "where it starts";
    EXPECT_EQ(PixelColor(Page, 10 + 7, 10 + 11), clWhite) << "the box's inside";
    EXPECT_EQ(Black({42, 12, 52, 22}), 0) << "no tick";
    EXPECT_EQ(PixelColor(Page, 40 + 7, 10 + 11), clWhite);
}

// A printed password shows its mask: the page is the same as for an edit
// holding the mask characters.
TEST_F(FormKindWindows, PrintedPasswordsShowOnlyTheirMask) {
    auto* Password = Add<TEditFormControlObj>({{TypeSy, L"password"}, {ValueSy, L"secret"}});
    auto* Masked = Add<TEditFormControlObj>({{ValueSy, L"******"}});
    auto* Plain = Add<TEditFormControlObj>({{ValueSy, L"secret"}});
    // Equal sizes, drawn 30 rows apart, let the loop compare the edits pixel by pixel at the same
    // place in each.
    for (TEditFormControlObj* Edit : {Password, Masked, Plain}) {
        Edit->SetClientWidth(60);
        Edit->SetClientHeight(22);
    }
    Print(*Password, 0, 0);
    Print(*Masked, 0, 30);
    Print(*Plain, 0, 60);
    int Differences = 0, FromPlain = 0;
    for (int Y = 0; Y < 22; ++Y)
        for (int X = 0; X < 60; ++X) {
            Differences += PixelColor(Page, X, Y) != PixelColor(Page, X, Y + 30);
            // Counts against the unmasked text as a control: if the comparison could not tell
            // texts apart, this would be 0 as well.
            FromPlain += PixelColor(Page, X, Y) != PixelColor(Page, X, Y + 60);
        }
    EXPECT_GT(Dark({4, 0, 56, 22}), 0) << "the mask is printed";
    EXPECT_EQ(Differences, 0);
    EXPECT_GT(FromPlain, 0);
}

}  // namespace
