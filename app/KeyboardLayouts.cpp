/*
 * Works out the language and country codes of the layout the user types with, and lists the
 * installed layouts with their locale names. Windows, threads, layouts and locales are asked about
 * through the source CurrentSource points to, so replacing it redirects the functions here
 * together. A look-up runs from foreground window to its thread, to the focused window's thread,
 * to that thread's layout, whose locale TLocaleCodes turns into names. TLocaleCodes and
 * TWindowThread each keep their last answer to spare repeated requests.
 */
#include "KeyboardLayouts.h"

#include <algorithm>

namespace {

class TSystemKeyboardLayouts : public TKeyboardLayoutSource {
public:
    HWND ForegroundWindow() override { return GetForegroundWindow(); }
    DWORD WindowThreadId(HWND Window) override { return GetWindowThreadProcessId(Window, nullptr); }
    HWND FocusWindow(DWORD ThreadId) override {
        GUITHREADINFO Info = {};
        // GetGUIThreadInfo fails unless the structure's size is filled in first.
        Info.cbSize = sizeof(Info);
        return GetGUIThreadInfo(ThreadId, &Info) ? Info.hwndFocus : nullptr;
    }
    // Without attaching to the thread's input: only its layout is wanted.
    HKL ThreadLayout(DWORD ThreadId) override { return GetKeyboardLayout(ThreadId); }
    int32_t LayoutList(int32_t Count, HKL* List) override { return GetKeyboardLayoutList(Count, List); }
    bool LocaleInfo(LCID Locale, LCTYPE Type, String& Value) override {
        // Asked without a buffer, GetLocaleInfoW returns the length with the terminating null:
        // "en" gives 3, so 3 characters are read and 2 kept. Text is local so that a failure of
        // the second call leaves Value alone.
        const int Size = GetLocaleInfoW(Locale, Type, nullptr, 0);
        if (Size <= 0) return false;
        String Text(static_cast<size_t>(Size), L'\0');
        if (GetLocaleInfoW(Locale, Type, Text.data(), Size) <= 0) return false;
        Text.resize(static_cast<size_t>(Size) - 1);  // the terminating null
        Value = std::move(Text);
        return true;
    }
};

TSystemKeyboardLayouts SystemKeyboardLayouts;
TKeyboardLayoutSource* CurrentSource = &SystemKeyboardLayouts;

// The language identifier of a layout, which serves as its locale.
LCID LayoutLocale(HKL Layout) { return LOWORD(reinterpret_cast<uintptr_t>(Layout)); }

// The locale's ISO 639 name, upper-cased; Value unchanged when it has none.
void ReadISO639(TKeyboardLayoutSource& Source, LCID Locale, String& Value) {
    if (Source.LocaleInfo(Locale, LOCALE_SISO639LANGNAME, Value)) Value = UpperCase(Value);
}

}  // namespace

TKeyboardLayoutSource& KeyboardLayoutSource() { return *CurrentSource; }

// Objects of TLocaleCodes and TWindowThread are not told of the switch: one filled from the old
// source keeps answering from it until asked about another locale or window.
void SetKeyboardLayoutSource(TKeyboardLayoutSource* Source) {
    CurrentSource = Source ? Source : &SystemKeyboardLayouts;
}

void GetForegroundLayoutInfo(String& ISO639, String& ISO3166) {
    // Cleared before the early returns, so that no earlier caller's codes survive when there is no
    // window or thread.
    ISO639.clear();
    ISO3166.clear();
    TKeyboardLayoutSource& Source = KeyboardLayoutSource();
    HWND Foreground = Source.ForegroundWindow();
    if (!Foreground) return;
    const DWORD Thread = Source.WindowThreadId(Foreground);
    if (!Thread) return;
    const HWND Focus = Source.FocusWindow(Thread);
    TLocaleCodes Codes;
    GetThreadLayoutInfo(Thread, Focus ? Source.WindowThreadId(Focus) : 0, Codes, ISO639, ISO3166);
}

void GetThreadLayoutInfo(DWORD Thread, DWORD FocusThread, TLocaleCodes& Codes, String& ISO639, String& ISO3166) {
    // A text field may live in another thread than its top-level window
    // (hosted content); the top-level thread's layout then stays stale.
    if (FocusThread) Thread = FocusThread;
    // Only the low word of the layout handle counts: 0x04070409 is looked up as locale 0x0409.
    Codes.Of(LayoutLocale(KeyboardLayoutSource().ThreadLayout(Thread)), ISO639, ISO3166);
}

void TLocaleCodes::Of(LCID Locale, String& ISO639, String& ISO3166) {
    // FKnown tells "nothing asked yet" from a locale that is really 0.
    if (!FKnown || Locale != FLocale) {
        TKeyboardLayoutSource& Source = KeyboardLayoutSource();
        // LocaleInfo leaves its value unchanged on failure, so without clearing, a locale lacking
        // a name would show the previous locale's.
        FISO639.clear();
        FISO3166.clear();
        ReadISO639(Source, Locale, FISO639);
        Source.LocaleInfo(Locale, LOCALE_SISO3166CTRYNAME, FISO3166);
        FKnown = true;
        FLocale = Locale;
    }
    ISO639 = FISO639;
    ISO3166 = FISO3166;
}

DWORD TWindowThread::Of(HWND Window) {
    // A kept thread of 0 never counts as an answer, which is what makes a failed question be
    // repeated.
    if (Window != FWindow || !FThread) {
        FWindow = Window;
        FThread = Window ? KeyboardLayoutSource().WindowThreadId(Window) : 0;
    }
    return FThread;
}

std::vector<TLangsData> InstalledKeyboardLayouts() {
    TKeyboardLayoutSource& Source = KeyboardLayoutSource();
    const int32_t Count = Source.LayoutList(0, nullptr);
    std::vector<HKL> Layouts(static_cast<size_t>(std::max(Count, 0)));
    // With no layouts this call is again a question for the number, and 0 matches 0, giving an
    // empty result.
    if (Source.LayoutList(Count, Layouts.data()) != Count) throw Exception(L"Error loading keyboard layout list");

    std::vector<TLangsData> Result;
    Result.reserve(Layouts.size());
    TLangsData Names;  // what a locale lacks stays as the previous layout had it
    for (HKL Layout : Layouts) {
        const LCID Locale = LayoutLocale(Layout);
        ReadISO639(Source, Locale, Names.ISO639);
        Source.LocaleInfo(Locale, LOCALE_SLANGUAGE, Names.LanguageName);
        Source.LocaleInfo(Locale, LOCALE_SISO3166CTRYNAME, Names.ISO3166);
        Source.LocaleInfo(Locale, LOCALE_SABBREVLANGNAME, Names.LanguageAbbrev);
        Result.push_back(Names);
    }
    return Result;
}
