// A shell launcher that records what would be opened instead of opening it.
#pragma once

#include <vector>

#include "app/DM.h"

struct TLaunch {
    HWND Owner;
    String Verb, File, Parameters;
};

class TRecordingLauncher : public IShellLauncher {
public:
    void Execute(HWND Owner, const String& Verb, const String& File, const String& Parameters) override {
        Launches.push_back({Owner, Verb, File, Parameters});
    }
    void CallShellMethod(const String& Method) override { ShellMethods.push_back(Method); }
    std::vector<TLaunch> Launches;
    std::vector<String> ShellMethods;
};
