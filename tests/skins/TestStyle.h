// A style the tests install in place of the system's: themes on or off, a
// custom style or not, and a record of the parent backgrounds it paints.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "skins/Skins.h"

class TTestStyle : public TCustomStyleServices {
public:
    struct TParentBackground {
        HWND Window;
        TRect Bounds;
    };

    bool Enabled() const override { return ThemesOn; }
    bool IsSystemStyle() const override { return !Custom; }
    void DrawParentBackground(HWND Window, HDC, const TRect& Bounds) const override {
        ParentBackgrounds.push_back({Window, Bounds});
    }

    bool ThemesOn = true;
    bool Custom = false;
    mutable std::vector<TParentBackground> ParentBackgrounds;
};

// Runs each case with the test style active and the plain "Default" skin
// current, and puts the system style and the skin's name back afterwards.
class StyledTest : public testing::Test {
protected:
    void SetUp() override { TStyleManager::SetStyle(&Style); }
    void TearDown() override {
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        CurrentSkin()->SetSkinName(L"Default");
    }

    TTestStyle Style;
};
