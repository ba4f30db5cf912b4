// What the settings pages share beyond the settings window's members.
#pragma once

#include "frame/System.h"

// The key of the programs the user's logon starts, below HKEY_CURRENT_USER;
// tests point it at a key of their own.
extern String AutorunKey;
// The name of the program's value in it.
constexpr const wchar_t* AutorunValueName = L"Norvane";

// The row of an exclude list: a window class or an executable file name;
// the row's check box is the entry's enabled flag.
struct TStringData {
    String Text;
};

// Sets a page's guard for the life of its fill, however the fill ends.
class TFillingPage {
public:
    explicit TFillingPage(bool& Guard) : FGuard(Guard) { FGuard = true; }
    ~TFillingPage() { FGuard = false; }
    TFillingPage(const TFillingPage&) = delete;
    TFillingPage& operator=(const TFillingPage&) = delete;

private:
    bool& FGuard;
};
