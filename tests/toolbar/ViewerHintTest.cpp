// The hint an item viewer gives: the item's short hint, else its caption
// cleaned up, with the shortcut named; an action may change or hide it.
#include <gtest/gtest.h>

#include <functional>

#include "frame/ActnList.h"
#include "frame/Forms.h"
#include "toolbar/Item.h"

namespace {

// Each case sets up a fresh item and action, then reads the hint from the item's viewer. An empty
// expected string means that no hint is to be shown.
TEST(ViewerHint, FromHintCaptionShortcutAndAction) {
    struct TCase {
        const char* Name;
        std::function<void(TTBCustomItem& Item, TAction& Action)> Setup;
        String Expected;
    };
    const TCase Cases[] = {
        {"caption without marks", [](TTBCustomItem& I, TAction&) { I.SetCaption(L"&Save\tCtrl+S"); }, L"Save"},
        {"caption without an ellipsis", [](TTBCustomItem& I, TAction&) { I.SetCaption(L"Open..."); }, L"Open"},
        {"short part of the hint",
         [](TTBCustomItem& I, TAction&) {
             // With a hint set, the part before the bar wins over the caption.
             I.SetCaption(L"Save");
             I.SetHint(L"Store it|Stores the document");
         },
         L"Store it"},
        {"no automatic hint",
         [](TTBCustomItem& I, TAction&) {
             I.SetCaption(L"Save");
             I.SetOptions({tboNoAutoHint});
         },
         L""},
        {"submenu with its caption shown",
         [](TTBCustomItem& I, TAction&) {
             I.SetCaption(L"Recent");
             // The caption is already visible on the submenu, so it is not repeated as a hint; the
             // combo style in the next case brings it back.
             I.SetItemStyle(I.ItemStyle() | tbisSubmenu);
         },
         L""},
        {"combo submenu",
         [](TTBCustomItem& I, TAction&) {
             I.SetCaption(L"Recent");
             I.SetItemStyle(I.ItemStyle() | TTBItemStyle{tbisSubmenu, tbisCombo});
         },
         L"Recent"},
        {"with its shortcut",
         [](TTBCustomItem& I, TAction&) {
             I.SetCaption(L"Save");
             // The expected text is built with ShortCutToText, so the test does not depend on how
             // the system names the keys.
             I.SetShortCut(ShortCut('S', {ssCtrl}));
         },
         L"Save (" + ShortCutToText(ShortCut('S', {ssCtrl})) + L")"},
        {"changed by the action",
         [](TTBCustomItem& I, TAction& A) {
             I.SetAction(&A);
             I.SetCaption(L"Save");
             // The handler receives the finished text by reference and may edit it; its second
             // parameter can suppress the hint altogether.
             A.OnHint = [](String& Hint, bool&) { Hint += L"!"; };
         },
         L"Save!"},
        {"hidden by the action",
         [](TTBCustomItem& I, TAction& A) {
             I.SetAction(&A);
             I.SetCaption(L"Save");
             A.OnHint = [](String&, bool& CanShow) { CanShow = false; };
         },
         L""},
    };
    for (const TCase& Case : Cases) {
        TTBRootItem Root(nullptr);
        TAction Action(nullptr);
        auto* Item = new TTBCustomItem(nullptr);
        Root.Add(Item);
        Case.Setup(*Item, Action);
        TTBView View(nullptr, nullptr, &Root, nullptr, false, false, false);
        EXPECT_EQ(View.Viewers(0)->GetHintText(), Case.Expected) << Case.Name;
        // Action is declared after Root and so is destroyed first. Emptying Root here removes the
        // item while its action still exists.
        Root.Clear();
    }
}

TEST(ViewerHint, ShortcutOnlyWhenTheApplicationNamesThem) {
    TTBRootItem Root(nullptr);
    auto* Item = new TTBCustomItem(nullptr);
    Item->SetCaption(L"Save");
    Item->SetShortCut(ShortCut('S', {ssCtrl}));
    Root.Add(Item);
    TTBView View(nullptr, nullptr, &Root, nullptr, false, false, false);
    Application->SetHintShortCuts(false);
    // Application is shared by the whole test program, so the setting is turned back on even if
    // the check fails.
    TFinally Restore([] { Application->SetHintShortCuts(true); });
    EXPECT_EQ(View.Viewers(0)->GetHintText(), L"Save");
}

}  // namespace
