// Keyboard layouts: the layout of the window the user types into, and the
// locale names of the layouts installed for the user.
#pragma once

#include <windows.h>

#include <vector>

#include "frame/Graphics.h"

// The node data of the three per-language trees: one installed layout, and
// the colours its row gives it. Colours are 0x00BBGGRR.
struct TLangsData {
    String ISO639;               // upper case, e.g. EN
    String ISO3166;              // as the locale gives it, e.g. US; keys the colour lists and the flag
    String LanguageName;         // LOCALE_SLANGUAGE
    String LanguageAbbrev;       // LOCALE_SABBREVLANGNAME, e.g. ENU
    TColor FontColor = 0;        // desktop and mouse trees
    TColor BackgroundColor = 0;  // desktop and mouse trees
    TColor BorderColor = 0;      // border tree
};

// The platform's answers about windows, threads, layouts and locales. The
// program uses the system's; tests put a table in its place, since Wine has
// one layout per process and cannot switch it.
class TKeyboardLayoutSource {
public:
    virtual ~TKeyboardLayoutSource() = default;

    virtual HWND ForegroundWindow() = 0;
    // 0 for no thread.
    virtual DWORD WindowThreadId(HWND Window) = 0;
    // The window that has the keyboard focus in the thread's input queue;
    // nullptr when there is none.
    virtual HWND FocusWindow(DWORD ThreadId) = 0;
    virtual HKL ThreadLayout(DWORD ThreadId) = 0;
    // As GetKeyboardLayoutList: with Count 0 the number of layouts, else the
    // number of handles copied to List.
    virtual int32_t LayoutList(int32_t Count, HKL* List) = 0;
    // False, with Value unchanged, when the locale does not give the value.
    virtual bool LocaleInfo(LCID Locale, LCTYPE Type, String& Value) = 0;
};

// The source in use: the system's unless a test has put its own in place.
TKeyboardLayoutSource& KeyboardLayoutSource();
// nullptr puts the system's back.
void SetKeyboardLayoutSource(TKeyboardLayoutSource* Source);

// The language code (ISO 639, upper case) and country code (ISO 3166) of the
// layout the user types with: that of the thread owning the focused window
// of the foreground window's input queue, or of the foreground window's
// thread when nothing has the focus. Both are empty when there is no
// foreground window or thread; each is empty when the locale lacks it.
void GetForegroundLayoutInfo(String& ISO639, String& ISO3166);
// The language and country codes of a locale, asked of the source only for
// a locale other than the one asked about last: a locale's names do not
// change, and each is a look-up in the system's locale data.
class TLocaleCodes {
public:
    void Of(LCID Locale, String& ISO639, String& ISO3166);

private:
    bool FKnown = false;
    LCID FLocale = 0;
    String FISO639, FISO3166;
};

// The same for a caller that has asked for the foreground window's thread
// (non-zero) and the thread of the window with the focus in its input queue
// (0 for none) already, with the codes of the locale it found last in Codes.
void GetThreadLayoutInfo(DWORD Thread, DWORD FocusThread, TLocaleCodes& Codes, String& ISO639, String& ISO3166);

// The thread of a window, asked of the source only for a window other than
// the one asked about last: a window keeps its thread for its life, and for
// another program's window the question is a request to the window system.
// 0 for no window or no thread; a failed question is asked again.
class TWindowThread {
public:
    DWORD Of(HWND Window);

private:
    HWND FWindow = nullptr;
    DWORD FThread = 0;
};

// The installed layouts in the order of the system's list, their colours
// zero. A value a layout's locale does not give is the previous layout's
// (empty for the first). Raises "Error loading keyboard layout list" when the
// list changes while it is read.
std::vector<TLangsData> InstalledKeyboardLayouts();
