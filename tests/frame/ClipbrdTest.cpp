// The clipboard's text: written as Unicode and as plain text, read back.
#include "frame/Clipbrd.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <string>
#include <thread>

#include "frame/SysUtils.h"

namespace {

// The clipboard's content in Format, read through the system's own calls.
std::string RawClipboardBytes(UINT Format) {
    // A clipboard that can't be opened gives a marker text, which can't pass for empty content in
    // the L"" case.
    if (!OpenClipboard(nullptr)) return "<not open>";
    std::string Bytes;
    if (HANDLE Data = GetClipboardData(Format)) {
        const char* Block = static_cast<const char*>(GlobalLock(Data));
        // GlobalSize may report more than was asked for at allocation, so Bytes can end in
        // padding. Callers read up to the terminator and don't compare exact lengths.
        Bytes.assign(Block, GlobalSize(Data));
        GlobalUnlock(Data);
    }
    CloseClipboard();
    return Bytes;
}

}  // namespace

// The plain text is in the system's code page (Windows-1252 here).
TEST(Clipboard, TextGoesOnAsUnicodeAndPlainTextAndComesBack) {
    ASSERT_EQ(GetACP(), 1252u);
    const struct {
        const wchar_t* Text;
        const char* Plain;
    } Cases[] = {{L"Dialog Box", "Dialog Box"}, {L"C:\\\u00e4\u00f6\u00fc.exe", "C:\\\xe4\xf6\xfc.exe"}, {L"", ""}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Text)));
        Clipboard()->SetAsText(Case.Text);
        EXPECT_EQ(Clipboard()->AsText(), Case.Text);
        const std::string Unicode = RawClipboardBytes(CF_UNICODETEXT);
        // The terminator must fit in the block before it is read as a string: "Dialog Box" needs
        // 11 characters, so 22 bytes.
        ASSERT_GE(Unicode.size(), (wcslen(Case.Text) + 1) * sizeof(wchar_t));
        EXPECT_STREQ(reinterpret_cast<const wchar_t*>(Unicode.data()), Case.Text);
        EXPECT_STREQ(RawClipboardBytes(CF_TEXT).c_str(), Case.Plain);
    }
}

TEST(Clipboard, AClipboardWithoutTextReadsEmpty) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Clipboard()->AsText(), L"");
}

TEST(Clipboard, AClipboardHeldOpenByAnotherThreadFailsWithoutChange) {
    Clipboard()->SetAsText(L"before");
    std::promise<bool> Opened;
    std::promise<void> Release;
    std::thread Holder([&] {
        // OpenClipboard fails while another window has the clipboard open, so the holder opens it
        // for a window of its own. The thread that made the window also destroys it.
        HWND Window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        Opened.set_value(OpenClipboard(Window) != 0);
        Release.get_future().wait();
        CloseClipboard();
        DestroyWindow(Window);
    });
    // The calls below must not start before the other thread holds the clipboard.
    ASSERT_TRUE(Opened.get_future().get());
    EXPECT_THROW(Clipboard()->SetAsText(L"x"), Exception);
    EXPECT_THROW(Clipboard()->AsText(), Exception);
    // This has to come before the join, since the holder waits for it before it closes the
    // clipboard.
    Release.set_value();
    Holder.join();
    EXPECT_EQ(Clipboard()->AsText(), L"before");
}
