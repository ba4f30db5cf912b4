// A style the tests install in place of the system's: themes on or off, a
// custom style or not, a record of the parent backgrounds and elements it
// paints, and an invented colour for every element.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SkinOf.h"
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

    struct TDrawnElement {
        TThemedElementDetails Details;
        TRect Bounds;
    };

    void DrawElement(HDC, const TThemedElementDetails& Details, const TRect& R, const TRect*, int) const override {
        DrawnElements.push_back({Details, R});
    }
    bool GetElementSize(HDC, const TThemedElementDetails&, TElementSize, TSize& Size, int) const override {
        Size = ElementSize;
        return true;
    }
    bool GetElementColor(const TThemedElementDetails& Details, TElementColor Kind, TColor& Color) const override {
        if (!HasElementColors) return false;
        Color = ElementColor(Details, Kind);
        return true;
    }
    TColor GetStyleFontColor(TStyleFont Font) const override { return Font == sfListItemTextSelected ? clRed : clLime; }

    // The colour the style answers for an element: its numbers in the channels.
    static TColor ElementColor(const TThemedElementDetails& Details, TElementColor Kind = ecTextColor) {
        return RGB(Details.Element * 10 + Kind, Details.Part, Details.State);
    }

    bool ThemesOn = true;
    bool Custom = false;
    bool HasElementColors = true;
    TSize ElementSize = {15, 15};
    mutable std::vector<TParentBackground> ParentBackgrounds;
    mutable std::vector<TDrawnElement> DrawnElements;
};

// Gives the details in a failure message.
inline void PrintTo(const TThemedElementDetails& D, std::ostream* Out) {
    *Out << "{element " << int(D.Element) << ", part " << D.Part << ", state " << D.State << "}";
}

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

// The look a case runs in, set up through the test style and the skin's name.
enum TLook { lkClassic, lkThemed, lkSkin, lkStyled };

class LookTest : public StyledTest {
protected:
    void TearDown() override {
        if (SavedSkin) CurrentSkin()->Assign(SavedSkin.get());
        StyledTest::TearDown();
    }
    void Use(TLook Look) {
        Style.ThemesOn = Look != lkClassic;
        Style.Custom = Look == lkStyled;
        CurrentSkin()->SetSkinName(Look == lkSkin ? L"Office" : L"Default");
    }
    // The built-in skin T as the current skin, until the case ends.
    template <class T>
    void UseSkinOf() {
        if (!SavedSkin) {
            SavedSkin = MakeSkinOf<TSkSkinOptions>();
            SavedSkin->Assign(CurrentSkin());
        }
        CurrentSkin()->Assign(MakeSkinOf<T>().get());
    }

private:
    std::unique_ptr<TSkSkinOptions> SavedSkin;
};
