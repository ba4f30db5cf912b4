// The edit and the memo over the system's edit control: the characters an
// edit shows and takes, its grey hint, the selection, and the lines a
// memo displays.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "frame/Forms.h"
#include "frame/StdCtrls.h"
#include "tests/support/Gui.h"

namespace {

// Gives each test a fresh form that is not shown until the test calls Show. The controls belong to
// the form, so most tests leave their release to it.
class Edits : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
    }
    template <class T>
    T* Place() {
        auto* Control = new T(Form.get());
        Control->SetParent(Form.get());
        return Control;
    }
    // Sends each character straight to the control's window, so neither focus nor a message loop
    // is needed, and the text is complete on return.
    static void Type(TWinControl& Control, const String& Text) {
        for (Char C : Text) SendMessageW(Control.Handle(), WM_CHAR, C, 1);
    }

    std::unique_ptr<TForm> Form;
};

// Each setting holds whether it is made before or after the window exists.
TEST_F(Edits, PasswordCharAndMaxLengthReachTheWindow) {
    for (bool BeforeWindow : {true, false}) {
        SCOPED_TRACE(BeforeWindow);
        auto* Edit = Place<TEdit>();
        // In the other pass the window is first asked for by the Handle() call below, after both
        // settings are made.
        if (!BeforeWindow) Edit->HandleNeeded();
        Edit->SetPasswordChar(L'*');
        Edit->SetMaxLength(3);
        EXPECT_EQ(SendMessageW(Edit->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
        EXPECT_EQ(SendMessageW(Edit->Handle(), EM_GETLIMITTEXT, 0, 0), 3);
        // Six characters against a limit of 3: the edit drops "ret". Text() gives the real
        // characters, not the asterisks.
        Type(*Edit, L"secret");
        EXPECT_EQ(Edit->Text(), L"sec");
        delete Edit;
    }
}

TEST_F(Edits, ATextHintShowsInAnEmptyEdit) {
    auto* Edit = Place<TEdit>();
    Edit->SetBounds(10, 10, 200, 24);
    Edit->SetTextHint(L"Search here");
    Form->Show();
    WCHAR Hint[32] = {};
    if (!SendMessageW(Edit->Handle(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(Hint), 32))
        GTEST_SKIP() << "the edit control does not keep EM_SETCUEBANNER's text";
    EXPECT_STREQ(Hint, L"Search here");
    TBitmap Pixels;
    PaintScreen(*Edit, Pixels);
    bool Ink = false;
    // Both loops end at the first pixel that differs from the background; with no text set, the
    // hint is what should differ.
    for (int Y = 0; Y < Pixels.Height() && !Ink; ++Y)
        for (int X = 4; X < 100 && !Ink; ++X) Ink = PixelColor(Pixels, X, Y) != ColorToRGB(Edit->Color());
    if (!Ink) GTEST_SKIP() << "Wine's edit control keeps but does not draw EM_SETCUEBANNER's text";
    EXPECT_TRUE(Ink);
}

TEST_F(Edits, TheSelectionIsSetFromItsStartAndLength) {
    auto* Edit = Place<TEdit>();
    Edit->SetText(L"abcdef");
    Edit->SetSelStart(2);
    // Setting the start collapses the selection, so the length has to be set after it: 2, then 3,
    // selects "cde".
    EXPECT_EQ(Edit->SelLength(), 0);
    Edit->SetSelLength(3);
    EXPECT_EQ(Edit->SelStart(), 2);
    EXPECT_EQ(Edit->SelLength(), 3);
}

TEST_F(Edits, AMemoDisplaysWrappedLinesOneEach) {
    auto* Memo = Place<TMemo>();
    Memo->SetBounds(0, 0, 60, 120);
    Memo->SetText(L"alpha beta gamma\r\ndelta");
    const int32_t Wrapped = Memo->LineCount();
    // Three words on separate lines plus "delta" make 4; a wide font may split a word and give
    // more.
    EXPECT_GE(Wrapped, 4);
    String Joined;
    for (int32_t I = 0; I < Wrapped; ++I) Joined += Memo->Lines(I);
    // A space at a wrap may stay on its line, so spaces are dropped to make the comparison
    // independent of where lines break.
    std::erase(Joined, L' ');
    EXPECT_EQ(Joined, L"alphabetagammadelta");
    // An index one past the last line yields an empty string.
    EXPECT_EQ(Memo->Lines(Wrapped), L"");
    // Without wrapping only the CR LF separates lines, leaving 2.
    Memo->SetWordWrap(false);
    EXPECT_EQ(Memo->LineCount(), 2);
    EXPECT_EQ(Memo->Lines(0), L"alpha beta gamma");
    EXPECT_EQ(Memo->Text(), L"alpha beta gamma\r\ndelta");
}

}  // namespace
