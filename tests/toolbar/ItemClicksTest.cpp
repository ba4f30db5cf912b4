// Deferred clicks through the thread's click window, and shortcut dispatch
// through an item tree.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "toolbar/Item.h"

namespace {

class DeferredClickTest : public testing::Test {
protected:
    // An item that records its clicks in Clicks.
    TTBCustomItem* NewItem() {
        // The item has no owner, so the test that asked for it must free it.
        auto* Item = new TTBCustomItem(nullptr);
        Item->OnClick = [this](TObject* Sender) { Clicks.push_back(Sender); };
        return Item;
    }
    // The handler of the error test refers to that test's local variables and must not outlive it.
    void TearDown() override { Application->OnException = nullptr; }

    std::vector<TObject*> Clicks;
    // Keeps the thread's click window alive between the cases' own items.
    TTBRootItem KeepAlive{nullptr};
};

TEST_F(DeferredClickTest, PostedClicksRunLaterInTheirOrder) {
    std::unique_ptr<TTBCustomItem> First(NewItem()), Second(NewItem());
    First->PostClick();
    Second->PostClick();
    // Nothing may run inside PostClick itself; the clicks wait until messages are pumped.
    EXPECT_TRUE(Clicks.empty());
    ASSERT_TRUE(PumpUntil([&] { return Clicks.size() == 2; }));
    EXPECT_EQ(Clicks, (std::vector<TObject*>{First.get(), Second.get()}));
}

TEST_F(DeferredClickTest, AnItemFreedBeforeItsClickIsNeverClicked) {
    TTBCustomItem* Doomed = NewItem();
    std::unique_ptr<TTBCustomItem> Survivor(NewItem());
    Doomed->PostClick();
    delete Doomed;
    // Posted after the doomed click. As clicks run in order, the survivor's arrival shows that the
    // cancelled one had its turn and was passed over.
    Survivor->PostClick();
    ASSERT_TRUE(PumpUntil([&] { return !Clicks.empty(); }));
    EXPECT_EQ(Clicks, std::vector<TObject*>{Survivor.get()});
    // The cancelled slot serves the next click.
    Survivor->PostClick();
    ASSERT_TRUE(PumpUntil([&] { return Clicks.size() == 2; }));
}

TEST_F(DeferredClickTest, AnErrorInAClickGoesToTheApplication) {
    std::unique_ptr<TTBCustomItem> Failing(NewItem()), Next(NewItem());
    // Replaces the recording handler, so only Next can appear in Clicks. Its click comes second
    // and must arrive in spite of the error before it.
    Failing->OnClick = [](TObject*) { throw Exception(L"click failed"); };
    TObject* ReportedSender = nullptr;
    Application->OnException = [&](TObject* Sender, std::exception_ptr) { ReportedSender = Sender; };
    Failing->PostClick();
    Next->PostClick();
    ASSERT_TRUE(PumpUntil([&] { return !Clicks.empty(); }));
    EXPECT_EQ(ReportedSender, Failing.get());
}

// ---- Shortcuts ------------------------------------------------------------------

// Root > File (submenu) > Exit (Alt+X); every item records its popups and
// clicks in one log.
class ShortCutTest : public testing::Test {
protected:
    ShortCutTest() {
        File = Add(&Root, L"File");
        File->SetItemStyle(File->ItemStyle() | tbisSubmenu);
        Exit = Add(File, L"Exit");
        Exit->SetShortCut(scAlt | 'X');
        // Add watches only the items it creates, so the root needs its own call.
        Watch(&Root, L"Root");
    }

    TTBCustomItem* Add(TTBCustomItem* Parent, const String& Name) {
        auto* Item = new TTBCustomItem(nullptr);
        Parent->Add(Item);
        Watch(Item, Name);
        return Item;
    }
    // Name is captured by value because the handlers run long after the caller's string is gone.
    void Watch(TTBCustomItem* Item, const String& Name) {
        Item->OnClick = [this, Name](TObject*) { Log.push_back(Name + L" click"); };
        Item->OnPopup = [this, Name](TTBCustomItem*, bool FromLink) {
            Log.push_back(Name + (FromLink ? L" popup from link" : L" popup"));
        };
    }
    bool Dispatch(WORD Key, bool Alt) {
        // Bit 29 of a key message's LParam says that Alt is held. It is this bit, not the message
        // number, that differs between the two kinds of dispatch.
        TMessage Message{WM_SYSKEYDOWN, Key, Alt ? 0x20000000 : 0, 0};
        return Root.IsShortCut(Message);
    }

    TTBRootItem Root{nullptr};
    TTBCustomItem* File;
    TTBCustomItem* Exit;
    std::vector<String> Log;
};

// Each holder on the way opens and is clicked before its child, from the root inwards, so its
// handlers can still update the items below before the shortcut's own item is clicked.
TEST_F(ShortCutTest, DispatchPreparesThePathAndClicksTheItem) {
    EXPECT_TRUE(Dispatch('X', true));
    EXPECT_EQ(Log, (std::vector<String>{L"Root popup", L"Root click", L"File popup", L"File click", L"Exit click"}));
}

TEST_F(ShortCutTest, UnknownKeysAndDisabledPathsAreNotDispatched) {
    EXPECT_FALSE(Dispatch('X', false));
    File->SetEnabled(false);
    EXPECT_FALSE(Dispatch('X', true));
    File->SetEnabled(true);
    Exit->SetEnabled(false);
    EXPECT_FALSE(Dispatch('X', true));
    // The log need not be empty, since holders may have been opened during the search. What must
    // not appear is the click of the item itself.
    for (const String& Entry : Log) EXPECT_NE(Entry, L"Exit click");
}

TEST_F(ShortCutTest, HiddenItemsAndEmbeddedGroupsTakePart) {
    auto* Group = new TTBGroupItem(nullptr);
    File->Add(Group);
    Watch(Group, L"Group");
    TTBCustomItem* Print = Add(Group, L"Print");
    Print->SetShortCut(VK_F5);
    Print->SetVisible(false);
    EXPECT_TRUE(Dispatch(VK_F5, false));
    // The group is watched but leaves no entry: its items count as belonging to File. Print is
    // clicked although it is hidden.
    EXPECT_EQ(Log, (std::vector<String>{L"Root popup", L"Root click", L"File popup", L"File click", L"Print click"}));
}

TEST_F(ShortCutTest, LinkedHolderOpensFirstWithFromLink) {
    TTBRootItem Shared(nullptr);
    Watch(&Shared, L"Shared");
    TTBCustomItem* Copy = Add(&Shared, L"Copy");
    Copy->SetShortCut(scAlt | 'C');
    File->SetLinkSubitems(&Shared);
    EXPECT_TRUE(Dispatch('C', true));
    // File shows the items of Shared, so Shared is opened first, marked as coming from a link, and
    // then File itself.
    EXPECT_EQ(Log, (std::vector<String>{L"Root popup", L"Root click", L"Shared popup from link", L"Shared click",
                                        L"File popup", L"File click", L"Copy click"}));
    // Shared is a local and ends before the fixture's Root, so the link is taken off while both
    // still exist.
    File->SetLinkSubitems(nullptr);
}

// Builds a chain in which each linking item leads to a new root that holds the next linking item,
// with the wanted item in the last root. With 25 links it is found; with 26 the search gives up
// and reports neither the item nor a top item.
TEST(FindItemByShortCut, FollowsAtMostTwentyFiveLinks) {
    for (int Links : {25, 26}) {
        std::vector<std::unique_ptr<TTBRootItem>> Targets;
        TTBRootItem Root(nullptr);
        TTBCustomItem* Holder = &Root;
        TTBCustomItem* Top = nullptr;
        for (int I = 0; I < Links; ++I) {
            auto* Linking = new TTBCustomItem(nullptr);
            Holder->Add(Linking);
            // The first linking item is the one directly under Root, and the search is expected to
            // return it as TopItem however deep the match lies.
            if (!Top) Top = Linking;
            Targets.push_back(std::make_unique<TTBRootItem>(nullptr));
            Linking->SetLinkSubitems(Targets.back().get());
            Holder = Targets.back().get();
        }
        auto* Wanted = new TTBCustomItem(nullptr);
        Wanted->SetShortCut(VK_F2);
        Holder->Add(Wanted);
        TTBCustomItem* TopItem = nullptr;
        EXPECT_EQ(FindItemByShortCut(&Root, VK_F2, TopItem), Links == 25 ? Wanted : nullptr) << Links;
        EXPECT_EQ(TopItem, Links == 25 ? Top : nullptr) << Links;
        // Unlink before the targets go, last first.
        while (!Targets.empty()) Targets.pop_back();
    }
}

}  // namespace
