// A table of windows, threads, keyboard layouts and locales in place of the
// system's answers, which Wine cannot vary.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "app/KeyboardLayouts.h"

inline HKL Layout(uintptr_t Value) { return reinterpret_cast<HKL>(Value); }
inline HWND Window(uintptr_t Value) { return reinterpret_cast<HWND>(Value); }

// What a locale gives; nullptr for a value it does not give.
struct TFakeLocale {
    LCID Locale;
    const wchar_t *ISO639, *ISO3166, *Abbrev, *Name;
};

inline const TFakeLocale FakeLocales[] = {
    {0x0409, L"en", L"US", L"ENU", L"English (United States)"},
    {0x0407, L"de", L"DE", L"DEU", L"German (Germany)"},
    {0x040C, L"fr", L"FR", L"FRA", L"French (France)"},
    {0x0419, L"ru", L"RU", L"RUS", L"Russian (Russia)"},
    {0x0411, L"ja", L"JP", L"JPN", L"Japanese (Japan)"},
    {0x0415, L"pl", L"PL", L"PLK", L"Polish (Poland)"},
    {0x0422, L"uk", L"UA", L"UKR", L"Ukrainian (Ukraine)"},
    {0x0809, L"en", L"GB", L"ENG", L"English (United Kingdom)"},
    {0x0C0A, L"es", L"ES", L"ESN", L"Spanish (Spain)"},
    {0x042E, L"hsb", L"DE", L"HSB", L"Upper Sorbian (Germany)"},  // a second language of one country
    {0x0001, L"qq", L"ZZ", L"QQZ", L"Nowhere"},                   // a country without a flag
    {0x0002, L"qq", nullptr, L"QQS", L"Stateless"},               // no country
};

// A world of windows, threads, layouts and locales.
class TFakeLayouts : public TKeyboardLayoutSource {
public:
    HWND ForegroundWindow() override {
        ++ForegroundAsked;
        return Foreground;
    }
    DWORD WindowThreadId(HWND Window) override {
        ++ThreadAsked;
        return Find(Threads, Window, DWORD(0));
    }
    HWND FocusWindow(DWORD ThreadId) override {
        ++FocusAsked;
        return Find(Focus, ThreadId, HWND(nullptr));
    }
    HKL ThreadLayout(DWORD ThreadId) override { return Find(ThreadLayouts, ThreadId, HKL(nullptr)); }
    int32_t LayoutList(int32_t Count, HKL* List) override {
        if (Count == 0) return static_cast<int32_t>(Layouts.size());
        if (ChangesWhileRead) Layouts.pop_back();
        const size_t Copied = std::min(static_cast<size_t>(Count), Layouts.size());
        std::copy_n(Layouts.begin(), Copied, List);
        return static_cast<int32_t>(Copied);
    }
    bool LocaleInfo(LCID Locale, LCTYPE Type, String& Value) override {
        ++LocaleAsked;
        const auto Entry = std::find_if(std::begin(FakeLocales), std::end(FakeLocales),
                                        [&](const TFakeLocale& L) { return L.Locale == Locale; });
        if (Entry == std::end(FakeLocales)) return false;
        const wchar_t* Given = Type == LOCALE_SISO639LANGNAME    ? Entry->ISO639
                               : Type == LOCALE_SISO3166CTRYNAME ? Entry->ISO3166
                               : Type == LOCALE_SABBREVLANGNAME  ? Entry->Abbrev
                               : Type == LOCALE_SLANGUAGE        ? Entry->Name
                                                                 : nullptr;
        if (!Given) return false;
        Value = Given;
        return true;
    }

    std::vector<HKL> Layouts;
    bool ChangesWhileRead = false;  // the list loses its last layout after the first question
    HWND Foreground = nullptr;
    std::map<HWND, DWORD> Threads;
    std::map<DWORD, HWND> Focus;
    std::map<DWORD, HKL> ThreadLayouts;
    // The questions asked of the system's window manager, one request each
    // (a window's thread, for another program's window).
    int32_t ForegroundAsked = 0, FocusAsked = 0, ThreadAsked = 0;
    // The names asked of the system's locale data.
    int32_t LocaleAsked = 0;

private:
    template <class K, class V>
    static V Find(const std::map<K, V>& Map, K Key, V None) {
        const auto Found = Map.find(Key);
        return Found == Map.end() ? None : Found->second;
    }
};
