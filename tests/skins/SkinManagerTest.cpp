// The skin manager: the one instance, the skin type of a control, the skin
// registry and the listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <vector>

#include "TestStyle.h"
#include "skins/Controls.h"
#include "skins/DefaultSkins.h"
#include "skins/Skins.h"

namespace {

// CurrentSkin() is checked against the manager's own CurrentSkin(), so the free function has to be
// a shortcut into the single instance and not a second copy of the state.
TEST(SkinManager, IsMadeOnFirstUseWithTheDefaultSkin) {
    TSkSkinManager* Manager = GlobalSkinManager();
    ASSERT_NE(Manager, nullptr);
    EXPECT_EQ(GlobalSkinManager(), Manager);
    EXPECT_EQ(CurrentSkin(), Manager->CurrentSkin());
    EXPECT_EQ(Manager->CurrentSkinName(), L"Default");
    EXPECT_TRUE(Manager->IsDefaultSkin());
}

// The order is the point here: shut down, ask for the manager, then start up. SkinsUnitInit has to
// adopt the instance that GlobalSkinManager made in between, because callers may already hold its
// pointer, as Early does.
TEST(SkinManager, StartUpKeepsAManagerMadeBeforeIt) {
    SkinsUnitDone();  // the program's start-up ran; this is its shut-down
    TSkSkinManager* Early = GlobalSkinManager();
    SkinsUnitInit();
    EXPECT_EQ(GlobalSkinManager(), Early);
    EXPECT_EQ(Early->CurrentSkinName(), L"Default");
    DefaultSkinsUnitInit();  // the built-in skins went with the old manager
}

// A skin class of its own, to tell registrations apart.
class TOtherSkin : public TSkSkinOptions {};

// Names are compared with their case, so Office and office make two entries, while the second
// Office is dropped without an error. The three calls therefore leave a list of 2, and comparing
// the stored creator functions shows which registration was kept.
TEST(SkinManager, FirstRegistrationOfANameWins) {
    TSkSkinManager Manager;
    Manager.AddSkin(L"Office", CreateSkinOf<TSkSkinOptions>);
    Manager.AddSkin(L"Office", CreateSkinOf<TOtherSkin>);
    Manager.AddSkin(L"office", CreateSkinOf<TOtherSkin>);
    ASSERT_EQ(Manager.SkinsList().size(), 2u);
    EXPECT_EQ(Manager.SkinsList().at(L"Office")->SkinClass, &CreateSkinOf<TSkSkinOptions>);
    EXPECT_EQ(Manager.SkinsList().at(L"office")->SkinClass, &CreateSkinOf<TOtherSkin>);
}

using SkinTypeTest = StyledTest;

// The table fixes an order of precedence. A custom style wins over everything, then a skin name
// other than Default gives sknSkin, and the theme switch decides between sknWindows and sknNone
// only when both are absent. The lower-case default row shows that the name is compared with its
// case.
TEST_F(SkinTypeTest, FollowsTheThemeTheStyleAndTheSkin) {
    const struct {
        bool ThemesOn, Custom;
        const wchar_t* SkinName;
        TSkSkinType Type;
    } Cases[] = {
        {true, false, L"Default", sknWindows}, {false, false, L"Default", sknNone},
        {true, true, L"Default", sknVclStyle}, {false, true, L"Default", sknVclStyle},
        {true, false, L"default", sknSkin},    {false, false, L"Office", sknSkin},
        {true, true, L"Office", sknVclStyle},
    };
    TControl Control(nullptr);
    for (const auto& C : Cases) {
        Style.ThemesOn = C.ThemesOn;
        Style.Custom = C.Custom;
        // Renaming the current skin is enough to change the answer: the names used here are not
        // registered first.
        CurrentSkin()->SetSkinName(C.SkinName);
        SCOPED_TRACE(testing::Message() << "themes " << C.ThemesOn << ", custom " << C.Custom << ", skin "
                                        << testing::PrintToString(String(C.SkinName)));
        EXPECT_EQ(GlobalSkinManager()->IsDefaultSkin(), String(C.SkinName) == L"Default");
        EXPECT_EQ(GlobalSkinManager()->GetSkinType(nullptr), C.Type);
        EXPECT_EQ(GlobalSkinManager()->GetSkinType(&Control), C.Type);
    }
}

// Declared with TEST and not on the StyledTest fixture, so no case sets the theme flags and the
// answer comes from the desktop the test runs on.
TEST(SkinType, SystemThemeUnderWineIsWindows) { EXPECT_EQ(GlobalSkinManager()->GetSkinType(nullptr), sknWindows); }

// A control that notes the skin-change messages it receives.
class TListener : public TControl {
public:
    // The log is held by reference, so the vector must be declared before its listeners and
    // outlive them.
    TListener(std::vector<TListener*>& Log) : TControl(nullptr), FLog(Log) {}

protected:
    void Dispatch(TMessage& Message) override {
        // The message ends here and is not passed to the base class, so one delivery adds exactly
        // one entry.
        if (Message.Msg == SkinChangeMessage) return FLog.push_back(this);
        TControl::Dispatch(Message);
    }

private:
    std::vector<TListener*>& FLog;
};

TEST(SkinManager, BroadcastReachesEachListenerOnceInOrderThenTheEvent) {
    TSkSkinManager Manager;
    std::vector<TListener*> Log;
    TListener First(Log), Second(Log), Gone(Log);
    int Changes = 0;
    Manager.OnSkinChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Manager);
        ++Changes;
    };
    Manager.BroadcastSkinNotification();
    EXPECT_EQ(Changes, 1);  // no listeners, still the event

    // Second, Gone, First and Second again are added, then Gone is removed twice. The repeated add
    // neither duplicates Second nor moves it to the back, and the second removal does nothing, so
    // the log reads Second, First.
    Manager.AddSkinNotification(&Second);
    Manager.AddSkinNotification(&Gone);
    Manager.AddSkinNotification(&First);
    Manager.AddSkinNotification(&Second);
    Manager.RemoveSkinNotification(&Gone);
    Manager.RemoveSkinNotification(&Gone);
    Manager.BroadcastSkinNotification();
    EXPECT_EQ(Log, (std::vector<TListener*>{&Second, &First}));
    EXPECT_EQ(Changes, 2);
}

// Each class that listens for skin changes leaves the manager when it is
// freed. A freed listener's storage is handed to a recorder that never
// registered, so that an entry left behind would bring the broadcast to it.
TEST(SkinManager, FreedListenersHearNoMore) {
    using TMake = std::function<TControl*(void* Storage)>;
    const std::pair<const char*, TMake> Listeners[] = {
        {"text object", [](void* Storage) -> TControl* { return new (Storage) TSkLabel(nullptr); }},
        {"container", [](void* Storage) -> TControl* { return new (Storage) TSkCustomPanel(nullptr); }},
    };
    // One buffer serves all three classes: it is as large as the largest of them and aligned for
    // any standard type, so the recorder can be built at the very address the freed listener had.
    alignas(std::max_align_t) static unsigned char
        Storage[std::max({sizeof(TSkLabel), sizeof(TSkCustomPanel), sizeof(TListener)})];
    for (const auto& [Name, Make] : Listeners) {
        SCOPED_TRACE(Name);
        TControl* Listener = Make(Storage);
        // The check below depends on this. If the control part began at another offset, a leftover
        // entry would not point at the recorder and the test would prove nothing.
        ASSERT_EQ(static_cast<void*>(Listener), static_cast<void*>(Storage)) << "the control starts the object";
        // The object was built by placement new, so its destructor is called by hand and nothing
        // is deleted. The call goes through the base class and needs a virtual destructor to reach
        // the listener's own clean-up.
        Listener->~TControl();
        std::vector<TListener*> Log;
        TListener* Recorder = new (Storage) TListener(Log);
        GlobalSkinManager()->BroadcastSkinNotification();
        EXPECT_TRUE(Log.empty());
        // Ends the recorder before its log leaves scope and before the next round builds another
        // object in the same storage.
        Recorder->~TListener();
    }
}

using ApplySkinTest = StyledTest;

TEST_F(ApplySkinTest, OnlyTheCurrentSkinRestoresTheSystemStyleAndBroadcasts) {
    std::vector<TListener*> Log;
    TListener Listener(Log);
    GlobalSkinManager()->AddSkinNotification(&Listener);
    // Declared after the listener, so it runs before the listener is destroyed, and it also runs
    // when an assertion leaves the test early.
    TFinally Unregister([&] { GlobalSkinManager()->RemoveSkinNotification(&Listener); });
    Style.Custom = true;

    // This skin is not the manager's current one, so applying it must leave both the custom style
    // and the listeners alone.
    TSkSkinOptions Other;
    Other.ApplyIfCurrent();
    EXPECT_EQ(TStyleManager::ActiveStyle(), &Style);
    EXPECT_TRUE(Log.empty());

    CurrentSkin()->ApplyIfCurrent();
    EXPECT_EQ(TStyleManager::ActiveStyle(), TStyleManager::SystemStyle());
    EXPECT_EQ(Log.size(), 1u);
}

}  // namespace
