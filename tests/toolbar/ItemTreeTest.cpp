// The item tree: what the registered views hear when subitems are inserted,
// deleted and moved, and the tree's invariants around it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "frame/ActnList.h"
#include "frame/Menus.h"
#include "toolbar/Item.h"

namespace {

// Registers recorders with toolbar items, performs one operation on the tree and compares the
// notifications heard, together with the state left behind. Each recorder turns a callback into a
// note, so a test can compare sequences of notes for content and order. The fixture's root frees
// the subitems still attached to it, while recorders hold plain pointers and must go before their
// item or be told to forget it. Later tests cover properties, actions and shortcuts, and then how
// group, separator and control items leave their parent when freed in different ways.
struct TNote {
    TTBCustomItem* Sender;
    bool Relayed;
    TTBItemChangedAction Action;
    int32_t Index;
    TTBCustomItem* Item;
    friend bool operator==(const TNote&, const TNote&) = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. Sender and Item are
// not printed, so notes that differ only in those pointers look the same in the output.
void PrintTo(const TNote& Note, std::ostream* Out) {
    *Out << "{action " << Note.Action << ", index " << Note.Index << ", relayed " << Note.Relayed << "}";
}

// Stands for a view: registers with an item and records what it hears.
class TRecorder {
public:
    // Registration starts here, so whatever was done to the item earlier is not recorded. Item
    // must outlive the recorder unless Forget is called.
    explicit TRecorder(TTBCustomItem* Item) : FItem(Item) { Item->RegisterNotification(Proc()); }
    ~TRecorder() {
        if (FItem) FItem->UnregisterNotification(Proc());
    }

    // Builds the callback anew from this object's address on each call, and registering and
    // unregistering rely on the results matching. The recorder must therefore stay at one address
    // while it is registered.
    TTBItemChangedProc Proc() { return TTBItemChangedProc::Of<&TRecorder::Changed>(this); }
    // The notes without the update brackets.
    std::vector<TNote> Changes() const {
        std::vector<TNote> Result;
        for (const TNote& Note : Notes)
            if (Note.Action != tbicSubitemsBeginUpdate && Note.Action != tbicSubitemsEndUpdate) Result.push_back(Note);
        return Result;
    }
    // Needed once the item is gone or the registration has been removed by hand; otherwise the
    // destructor would unregister through a stale pointer or a second time. It does not
    // unregister, so notes can still arrive afterwards.
    void Forget() { FItem = nullptr; }

    std::vector<TNote> Notes;
    // Whether each tbicDeleting arrived while the item was still in place.
    std::vector<bool> DeletingInPlace;
    // Runs after the note has been stored, so a handler finds the current one in Notes.back().
    std::function<void()> OnChanged;

private:
    void Changed(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int32_t Index,
                 TTBCustomItem* Item) {
        Notes.push_back({Sender, Relayed, Action, Index, Item});
        // Asks the item and its parent directly, so both must still be alive when the notification
        // arrives. A missing parent or a different index is recorded as false.
        if (Action == tbicDeleting)
            DeletingInPlace.push_back(Item->Parent() && Item->Parent()->IndexOf(Item) == Index);
        if (OnChanged) OnChanged();
    }

    TTBCustomItem* FItem;
};

// An item that reports its destruction and shows its registrations.
class TProbeItem : public TTBCustomItem {
public:
    // Freed may be null when nobody needs the report; otherwise the flag must outlive the item,
    // because the destructor writes to it.
    explicit TProbeItem(bool* Freed = nullptr) : TTBCustomItem(nullptr), FFreed(Freed) {}
    ~TProbeItem() override {
        if (FFreed) *FFreed = true;
    }
    // Makes visible whether the list is allocated at all, which the recorded notes could not show.
    bool HasNotifyList() const { return FNotifyList != nullptr; }

private:
    bool* FFreed;
};

// GoogleTest builds a new fixture for each test, so no test sees another's tree.
class ItemTreeTest : public testing::Test {
protected:
    // A fresh subitem of Root at its end.
    TTBCustomItem* AddItem(TTBCustomItem* Parent) {
        // Created without an owner component; the parent it is added to frees it.
        auto* Item = new TTBCustomItem(nullptr);
        Parent->Add(Item);
        return Item;
    }

    // Destroyed after the test body's locals, so a recorder on the stack can still unregister from
    // a living root.
    std::unique_ptr<TTBRootItem> Root{new TTBRootItem(nullptr)};
};

// The order goes from A, B to A, C, B after the insertion, to C, B, A after the move and to C, A
// after the deletion. A and B were added before the recorder existed and leave no notes.
TEST_F(ItemTreeTest, InsertDeleteAndMoveNotifyExactlyInsideUpdateBrackets) {
    TTBCustomItem* A = AddItem(Root.get());
    TTBCustomItem* B = AddItem(Root.get());
    TRecorder View(Root.get());
    TTBCustomItem* C = new TTBCustomItem(nullptr);
    Root->Insert(1, C);
    // The target index counts positions after the removal: with A taken out, C and B remain, and 2
    // is the end.
    Root->Move(0, 2);  // A to the end: C, B, A
    Root->Delete(1);   // B goes
    const TTBCustomItem* R = Root.get();
    const auto Note = [R](TTBItemChangedAction Action, int32_t Index, TTBCustomItem* Item) {
        return TNote{const_cast<TTBCustomItem*>(R), false, Action, Index, Item};
    };
    // A move is a deletion and an insertion inside an outer bracket, and the insertion brings its
    // own inner one. A plain Delete sends its single note without a bracket.
    EXPECT_EQ(View.Notes, (std::vector<TNote>{
                              Note(tbicSubitemsBeginUpdate, -1, nullptr),
                              Note(tbicInserted, 1, C),
                              Note(tbicSubitemsEndUpdate, -1, nullptr),
                              Note(tbicSubitemsBeginUpdate, -1, nullptr),
                              Note(tbicDeleting, 0, A),
                              Note(tbicSubitemsBeginUpdate, -1, nullptr),
                              Note(tbicInserted, 2, A),
                              Note(tbicSubitemsEndUpdate, -1, nullptr),
                              Note(tbicSubitemsEndUpdate, -1, nullptr),
                              Note(tbicDeleting, 1, B),
                          }));
    // One entry comes from the move and one from Delete: in both cases listeners hear of the
    // removal before the item leaves the list.
    EXPECT_EQ(View.DeletingInPlace, (std::vector<bool>{true, true}));
    EXPECT_EQ(Root->Count(), 2);
    EXPECT_EQ(Root->Items(0), C);
    EXPECT_EQ(Root->Items(1), A);
    // Delete only detached B, so the root will not free it any more.
    delete B;
}

TEST_F(ItemTreeTest, DeleteDetachesWithoutFreeing) {
    bool Freed = false;
    auto* Item = new TProbeItem(&Freed);
    Root->Add(Item);
    Root->Delete(0);
    EXPECT_FALSE(Freed);
    EXPECT_EQ(Item->Parent(), nullptr);
    EXPECT_EQ(Root->Count(), 0);
    Root->Add(Item);  // whole enough to go back in
    // The item is attached again, so destroying the root destroys it too and sets the flag.
    Root.reset();
    EXPECT_TRUE(Freed);
}

// The root holds one item, so insertion accepts indexes 0 and 1, and deletion accepts only 0.
TEST_F(ItemTreeTest, BadIndexesAndDoubleInsertionRaiseAndChangeNothing) {
    TTBCustomItem* A = AddItem(Root.get());
    auto Other = std::make_unique<TTBRootItem>(nullptr);
    auto Loose = std::make_unique<TTBCustomItem>(nullptr);
    TRecorder View(Root.get());
    // Turns an operation into the text of its error, or a fixed text when it succeeds, so both
    // outcomes can be compared the same way. Exceptions of other types pass through and fail the
    // test.
    const auto Message = [](const std::function<void()>& Operation) {
        try {
            Operation();
        } catch (const ETBItemError& E) {
            return E.Message;
        }
        return String(L"(nothing raised)");
    };
    const String OutOfRange = L"Toolbar item index out of range";
    EXPECT_EQ(Message([&] { Root->Insert(2, Loose.get()); }), OutOfRange);
    EXPECT_EQ(Message([&] { Root->Insert(-1, Loose.get()); }), OutOfRange);
    EXPECT_EQ(Message([&] { Other->Add(A); }), L"Toolbar item already inserted");
    // Once the only item is taken out the list is empty, so 0 would be the only valid target; the
    // failed move must still leave A in place.
    EXPECT_EQ(Message([&] { Root->Move(0, 1); }), OutOfRange);
    EXPECT_EQ(Message([&] { Root->Delete(1); }), OutOfRange);
    EXPECT_EQ(Message([&] { Root->Items(-1); }), OutOfRange);
    // Equal indexes return without a range check, even though index 5 does not exist here.
    EXPECT_EQ(Message([&] { Root->Move(5, 5); }), L"(nothing raised)");
    // Looks at the raw notes rather than Changes(), so not even an update bracket may have been
    // opened before the error was raised.
    EXPECT_TRUE(View.Notes.empty());
    EXPECT_EQ(A->Parent(), Root.get());
    EXPECT_EQ(Other->Count(), 0);
    EXPECT_EQ(Loose->Parent(), nullptr);
}

// The root's view gets the note with the group still as Sender and the index within the group;
// only the Relayed flag differs from what the group's own view hears.
TEST_F(ItemTreeTest, EmbeddedGroupRelaysToItsParentFirst) {
    auto* Group = new TTBGroupItem(nullptr);
    Root->Add(Group);
    std::vector<TTBCustomItem*> Order;
    TRecorder ParentView(Root.get()), GroupView(Group);
    ParentView.OnChanged = [&] { Order.push_back(Root.get()); };
    GroupView.OnChanged = [&] { Order.push_back(Group); };
    TTBCustomItem* Item = AddItem(Group);
    const TNote Inserted{Group, true, tbicInserted, 0, Item};
    EXPECT_EQ(ParentView.Changes(), std::vector<TNote>{Inserted});
    EXPECT_EQ(GroupView.Changes(), std::vector<TNote>{(TNote{Group, false, tbicInserted, 0, Item})});
    // The handlers run for the update brackets as well, so Order can hold more than two entries.
    // The first two show who heard the first note first, and the assertion guards the indexing
    // below.
    ASSERT_GE(Order.size(), 2u);
    EXPECT_EQ(Order[0], Root.get());
    EXPECT_EQ(Order[1], Group);
}

// Limits how far a change travels up through embedded groups. The chain has 14 entries, the root
// at 0 and groups at 1 to 13, and the new item goes into the group at 13.
TEST_F(ItemTreeTest, NestedGroupsRelayToAtMostElevenAncestors) {
    std::vector<TTBCustomItem*> Chain{Root.get()};
    for (int I = 0; I < 13; ++I) {
        auto* Group = new TTBGroupItem(nullptr);
        Chain.back()->Add(Group);
        Chain.push_back(Group);
    }
    std::vector<std::unique_ptr<TRecorder>> Views;
    // Held by pointer because a registration contains the recorder's address, which must not
    // change when the vector grows.
    for (TTBCustomItem* Item : Chain) Views.push_back(std::make_unique<TRecorder>(Item));
    AddItem(Chain.back());
    std::vector<bool> Heard;
    for (const auto& View : Views) Heard.push_back(!View->Changes().empty());
    // The deepest group and its eleven nearest ancestors hear it.
    std::vector<bool> Expected(Chain.size(), true);
    // From the group at 13, eleven steps up reach index 2, so the group at 1 and the root at 0
    // hear nothing.
    Expected[0] = Expected[1] = false;
    EXPECT_EQ(Heard, Expected);
}

// The item goes into Target, which is outside the root's tree, yet the root hears a relayed
// insertion whose Sender is the linking group.
TEST_F(ItemTreeTest, LinkingGroupRelaysItsTargetsChangesAsItself) {
    auto Target = std::make_unique<TTBCustomItem>(nullptr);
    auto* Group = new TTBGroupItem(nullptr);
    Root->Add(Group);
    Group->SetLinkSubitems(Target.get());
    TRecorder ParentView(Root.get());
    TTBCustomItem* Item = AddItem(Target.get());
    EXPECT_EQ(ParentView.Changes(), std::vector<TNote>{(TNote{Group, true, tbicInserted, 0, Item})});
    // Linking a group to itself counts as no link, and the earlier link to Target is gone as well.
    Group->SetLinkSubitems(Group);
    EXPECT_EQ(Group->LinkSubitems(), nullptr);
}

TEST_F(ItemTreeTest, FreeingALinkTargetUnlinksItsLinkParents) {
    auto* Target = new TTBCustomItem(nullptr);
    auto* Group = new TTBGroupItem(nullptr);
    Root->Add(Group);
    Group->SetLinkSubitems(Target);
    TRecorder GroupView(Group);
    delete Target;
    EXPECT_EQ(Group->LinkSubitems(), nullptr);
    // The group reports the loss of its linked subitems as one general change of its own, so there
    // is no index and no item.
    EXPECT_EQ(GroupView.Changes(), std::vector<TNote>{(TNote{Group, false, tbicSubitemsChanged, -1, nullptr})});
}

// The constructor and the explicit call register the same callback twice, so one removal must
// leave it active. It is still called only once per change, and the second removal drops the list.
TEST_F(ItemTreeTest, RegistrationsAreCountedAndTheListGoesWithTheLast) {
    auto Item = std::make_unique<TProbeItem>();
    TRecorder View(Item.get());
    Item->RegisterNotification(View.Proc());
    Item->UnregisterNotification(View.Proc());
    ASSERT_TRUE(Item->HasNotifyList());
    Item->Add(new TTBCustomItem(nullptr));
    EXPECT_EQ(View.Changes().size(), 1u);
    Item->UnregisterNotification(View.Proc());
    // The registration is already used up, so the recorder's destructor must not remove it again.
    View.Forget();
    EXPECT_FALSE(Item->HasNotifyList());
}

// First removes itself while the notification is being passed round. It has heard only the opening
// bracket, and Second must still hear that same bracket although the list changed under the loop.
TEST_F(ItemTreeTest, HandlerUnregisteringItselfSkipsNoOther) {
    TRecorder First(Root.get()), Second(Root.get());
    First.OnChanged = [&] {
        Root->UnregisterNotification(First.Proc());
        First.Forget();
    };
    AddItem(Root.get());
    EXPECT_EQ(First.Notes.size(), 1u);
    EXPECT_EQ(Second.Notes.size(), 3u);  // the bracket's start, the insertion, its end
}

TEST_F(ItemTreeTest, FreeingAnItemDetachesItAndItsSubitemsLastFirst) {
    auto* Menu = AddItem(Root.get());
    TTBCustomItem* A = AddItem(Menu);
    TTBCustomItem* B = AddItem(Menu);
    TRecorder RootView(Root.get()), MenuView(Menu);
    delete Menu;
    // Menu no longer exists, so the recorder must let go of its pointer before its destructor
    // runs.
    MenuView.Forget();
    // Removing from the end keeps the remaining indexes valid: B leaves from 1, then A from 0. The
    // root's view is checked separately, so the order between the two views is not tested.
    EXPECT_EQ(MenuView.Changes(), (std::vector<TNote>{{Menu, false, tbicDeleting, 1, B}, {Menu, false, tbicDeleting, 0, A}}));
    EXPECT_EQ(RootView.Changes(), std::vector<TNote>{(TNote{Root.get(), false, tbicDeleting, 0, Menu})});
    EXPECT_EQ(Root->Count(), 0);
}

TEST_F(ItemTreeTest, PropertyChangesNotifyTheParentWithOrWithoutResize) {
    TTBCustomItem* Item = AddItem(Root.get());
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::vector<TTBItemChangedAction> Expected;
    };
    // The cases share one item and build on each other. The second caption is silent because the
    // first already set it. An image that appears or disappears needs a resize, while changing
    // index 2 to 5 only needs a repaint.
    const std::vector<TCase> Cases{
        {"caption", [&] { Item->SetCaption(L"&Open"); }, {tbicInvalidateAndResize}},
        {"same caption", [&] { Item->SetCaption(L"&Open"); }, {}},
        {"checked", [&] { Item->SetChecked(true); }, {tbicInvalidate}},
        {"enabled", [&] { Item->SetEnabled(false); }, {tbicInvalidate}},
        {"visible", [&] { Item->SetVisible(false); }, {tbicInvalidateAndResize}},
        {"first image", [&] { Item->SetImageIndex(2); }, {tbicInvalidateAndResize}},
        {"other image", [&] { Item->SetImageIndex(5); }, {tbicInvalidate}},
        {"no image", [&] { Item->SetImageIndex(-1); }, {tbicInvalidateAndResize}},
        {"show hint only", [&] { Item->SetOptions({tboShowHint}); }, {}},
        {"toolbar style", [&] { Item->SetOptions({tboShowHint, tboToolbarStyle}); }, {tbicInvalidateAndResize}},
        {"name", [&] { Item->SetName(L"OpenItem"); }, {tbicNameChanged}},
    };
    for (const TCase& Case : Cases) {
        // A new recorder per case keeps the notes of earlier cases out of the comparison.
        TRecorder View(Root.get());
        Case.Change();
        std::vector<TTBItemChangedAction> Actions;
        for (const TNote& Note : View.Changes()) {
            EXPECT_EQ(Note.Item, Item) << Case.Name;
            Actions.push_back(Note.Action);
        }
        EXPECT_EQ(Actions, Case.Expected) << Case.Name;
    }
}

TEST_F(ItemTreeTest, ImageListsNotifyTheirSizeChangesAndAreForgotten) {
    TTBCustomItem* Item = AddItem(Root.get());
    auto* List = new TImageList(nullptr);
    TRecorder View(Root.get());
    // Empties the recorder after reading, so each call returns only what happened since the
    // previous one.
    const auto Actions = [&] {
        std::vector<TTBItemChangedAction> Result;
        for (const TNote& Note : View.Changes()) Result.push_back(Note.Action);
        View.Notes.clear();
        return Result;
    };
    Item->SetImages(List);
    EXPECT_EQ(Actions(), std::vector<TTBItemChangedAction>{tbicInvalidateAndResize}) << "first list";
    List->SetWidth(24);
    EXPECT_EQ(Actions(), std::vector<TTBItemChangedAction>{tbicInvalidateAndResize}) << "wider images";
    // Clearing the list leaves the image size unchanged, so a repaint is enough, unlike the width
    // change above.
    List->Clear();
    EXPECT_EQ(Actions(), std::vector<TTBItemChangedAction>{tbicInvalidate}) << "same size";
    Root->SetSubMenuImages(List);
    EXPECT_EQ(Actions(), std::vector<TTBItemChangedAction>{tbicSubMenuImagesChanged}) << "submenu images";
    // Both the item and the root refer to the list and must drop their pointers when it is freed.
    delete List;
    EXPECT_EQ(Item->Images(), nullptr);
    EXPECT_EQ(Root->SubMenuImages(), nullptr);
}

TEST_F(ItemTreeTest, OptionsAreNormalizedAndInheritedWithoutDefault) {
    TTBCustomItem* Menu = AddItem(Root.get());
    TTBCustomItem* Item = AddItem(Menu);
    Menu->SetOptions({tboToolbarSize});
    // Given alone, tboToolbarSize is not kept, and the options read back empty.
    EXPECT_EQ(Menu->Options(), TTBItemOptions{});
    Menu->SetOptions({tboDefault, tboShowHint});
    // The subitem has no options of its own: tboShowHint comes down from its parent, but
    // tboDefault does not. The mask then removes the inherited option, and turning inheritance off
    // removes it without a mask.
    EXPECT_EQ(Item->EffectiveOptions(), TTBItemOptions{tboShowHint});
    Item->SetMaskOptions({tboShowHint});
    EXPECT_EQ(Item->EffectiveOptions(), TTBItemOptions{});
    Item->SetMaskOptions({});
    Item->SetInheritOptions(false);
    EXPECT_EQ(Item->EffectiveOptions(), TTBItemOptions{});
}

// In group 3 each check clears the other item, so after items 0 and 1 are checked in turn only 1
// stays on. Group 4 is untouched, and index 0 means no group, so both of its items stay checked.
TEST_F(ItemTreeTest, CheckingUnchecksOnlyItsGroup) {
    std::vector<TTBCustomItem*> Items;
    for (int32_t Group : {3, 3, 4, 0, 0}) {
        Items.push_back(AddItem(Root.get()));
        Items.back()->SetGroupIndex(Group);
        Items.back()->SetChecked(true);
    }
    Items[0]->SetChecked(true);
    Items[1]->SetChecked(true);
    Items[3]->SetChecked(true);
    std::vector<bool> Checked;
    for (TTBCustomItem* Item : Items) Checked.push_back(Item->Checked());
    EXPECT_EQ(Checked, (std::vector<bool>{false, true, true, true, true}));
}

// The handler sees the new state because the toggle comes first. The second click, on a disabled
// item, neither toggles nor calls the handler, which leaves one entry and the mark on.
TEST_F(ItemTreeTest, ClickTogglesBeforeOnClickAndNotWhenDisabled) {
    TTBCustomItem* Item = AddItem(Root.get());
    Item->SetAutoCheck(true);
    std::vector<bool> SeenChecked;
    Item->OnClick = [&](TObject*) { SeenChecked.push_back(Item->Checked()); };
    Item->Click();
    Item->SetEnabled(false);
    Item->Click();
    EXPECT_EQ(SeenChecked, std::vector<bool>{true});
    EXPECT_TRUE(Item->Checked());
}

TEST_F(ItemTreeTest, ActionSuppliesStateAndRunsWithoutOnClick) {
    TTBCustomItem* Item = AddItem(Root.get());
    auto* Action = new TAction(nullptr);
    Action->SetCaption(L"&Copy");
    Action->SetImageIndex(3);
    Action->SetEnabled(false);
    int Executed = 0;
    Action->OnExecute = [&](TObject*) { ++Executed; };
    Item->SetAction(Action);
    EXPECT_EQ(Item->Caption(), L"&Copy");
    EXPECT_EQ(Item->ImageIndex(), 3);
    EXPECT_FALSE(Item->Enabled());
    // The item follows the action's enabled state, and the clicks below need it enabled.
    Action->SetEnabled(true);
    Action->SetCaption(L"C&opy");
    EXPECT_TRUE(Item->Enabled());
    EXPECT_EQ(Item->Caption(), L"C&opy");
    Item->SetCaption(L"Mine");
    Action->SetHint(L"Copies");  // any change of the action is taken whole
    EXPECT_EQ(Item->Caption(), L"C&opy");
    EXPECT_EQ(Item->Hint(), L"Copies");
    Item->Click();
    EXPECT_EQ(Executed, 1);
    int OwnClicks = 0;
    // Once the item has a handler of its own, a click runs that instead, so Executed stays at 1.
    Item->OnClick = [&](TObject*) { ++OwnClicks; };
    Item->Click();
    EXPECT_EQ(Executed, 1);
    EXPECT_EQ(OwnClicks, 1);
    delete Action;
    EXPECT_EQ(Item->Action(), nullptr);
}

TEST_F(ItemTreeTest, ActionShortCutHelpAndAutoCheckReachTheItemAndUpdateRunsOnInitiate) {
    TTBCustomItem* Item = AddItem(Root.get());
    auto Action = std::make_unique<TAction>(nullptr);
    Action->SetShortCut(scCtrl | 'S');
    Action->SetHelpContext(7);
    Action->SetAutoCheck(true);
    int Updates = 0;
    Action->OnUpdate = [&](TObject*) { ++Updates; };
    Item->SetAction(Action.get());
    EXPECT_EQ(Item->ShortCut(), scCtrl | 'S');
    EXPECT_EQ(Item->HelpContext(), 7);
    EXPECT_TRUE(Item->AutoCheck());
    Action->SetShortCut(scCtrl | 'T');
    Action->SetHelpContext(9);
    EXPECT_EQ(Item->ShortCut(), scCtrl | 'T');
    EXPECT_EQ(Item->HelpContext(), 9);
    EXPECT_EQ(Item->GetShortCutText(), L"Ctrl+T");
    // Neither assigning the action nor changing its properties has run OnUpdate, so the count is
    // exactly 1 after this call.
    Item->InitiateAction();
    EXPECT_EQ(Updates, 1);
}

// The action runs through the link when the item's OnClick is the action's
// own handler: it updates, turns its check mark over (the item following)
// and executes; an item with its own AutoCheck turns itself over first; a
// handler of the item's own runs instead of the action.
TEST_F(ItemTreeTest, AClickRunsTheActionInItsOrder) {
    struct TCase {
        const char* Name;
        bool ActionAutoCheck, ItemAutoCheck, OwnClick;
        std::vector<std::string> Log;
        bool ItemChecked, ActionChecked;
    };
    // In the first row both sides have AutoCheck, yet the mark turns over only once; a second turn
    // would bring it back to off. In the second row only the item turns over and the action stays
    // unchecked. In the last row the item's own handler runs and neither mark changes.
    const TCase Cases[] = {
        {"the action checks", true, true, false, {"update", "execute on"}, true, true},
        {"the item checks itself", false, true, false, {"update", "execute on"}, true, false},
        {"neither checks", false, false, false, {"update", "execute off"}, false, false},
        {"the item's own handler", true, true, true, {"own"}, false, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTBCustomItem* Item = AddItem(Root.get());
        auto Action = std::make_unique<TAction>(nullptr);
        std::vector<std::string> Log;
        Action->SetAutoCheck(Case.ActionAutoCheck);
        Action->OnUpdate = [&](TObject*) { Log.push_back("update"); };
        // Reads the item's state while the action executes, so the log shows whether the mark was
        // turned over before this point.
        Action->OnExecute = [&](TObject*) { Log.push_back(Item->Checked() ? "execute on" : "execute off"); };
        Item->SetAction(Action.get());
        // Has to follow SetAction, which copies the action's AutoCheck into the item and would
        // overwrite this value.
        Item->SetAutoCheck(Case.ItemAutoCheck);
        if (Case.OwnClick) Item->OnClick = [&](TObject*) { Log.push_back("own"); };
        Item->Click();
        EXPECT_EQ(Log, Case.Log);
        EXPECT_EQ(Item->Checked(), Case.ItemChecked);
        EXPECT_EQ(Action->Checked(), Case.ActionChecked);
        Action->SetEnabled(false);
        Log.clear();
        Item->Click();
        EXPECT_TRUE(Log.empty()) << "a disabled action's item does nothing";
    }
}

// Text after a tab in the caption takes precedence over the assigned shortcut. With neither a tab
// nor a shortcut the result is empty.
TEST_F(ItemTreeTest, ShortCutTextComesFromTheCaptionTabFirst) {
    TTBCustomItem* Item = AddItem(Root.get());
    Item->SetShortCut(scCtrl | 'S');
    EXPECT_EQ(Item->GetShortCutText(), L"Ctrl+S");
    Item->SetCaption(L"&Save\tCtrl+Shift+S");
    EXPECT_EQ(Item->GetShortCutText(), L"Ctrl+Shift+S");
    Item->SetCaption(L"Save");
    Item->SetShortCut(0);
    EXPECT_EQ(Item->GetShortCutText(), L"");
}

TEST_F(ItemTreeTest, ParentComponentTakesItemsAndRefusesOtherComponents) {
    auto Item = std::make_unique<TTBCustomItem>(nullptr);
    Item->SetParentComponent(Root.get());
    EXPECT_EQ(Item->Parent(), Root.get());
    EXPECT_EQ(Item->GetParentComponent(), Root.get());
    TComponent Plain(nullptr);
    try {
        Item->SetParentComponent(&Plain);
        FAIL() << "no error";
    } catch (const ETBItemError& E) {
        EXPECT_EQ(E.Message, L"Toolbar item cannot be inserted into container of type TComponent");
    }
    // The failed call had already taken the item out of the root, so it ends up with no parent
    // rather than its old one.
    EXPECT_EQ(Item->Parent(), nullptr);
}

TEST(GroupSeparatorControlItems, ConstructorsSetTheirStyles) {
    TTBGroupItem Group(nullptr);
    TTBSeparatorItem Separator(nullptr);
    TTBControlItem ControlItem(nullptr);
    EXPECT_TRUE(Group.ItemStyle().Contains(tbisEmbeddedGroup));
    EXPECT_TRUE(Group.ItemStyle().Contains(tbisSubitemsEditable));
    // Compared as a whole set, so an additional style would fail here, whereas the Contains checks
    // tolerate others.
    EXPECT_EQ(Separator.ItemStyle(), (TTBItemStyle{tbisSeparator, tbisClicksTransparent}));
    EXPECT_FALSE(ControlItem.ItemStyle().Contains(tbisSelectable));
    EXPECT_TRUE(ControlItem.ItemStyle().Contains(tbisClicksTransparent));
}

TEST(GroupSeparatorControlItems, ControlItemFreesItsControlUnlessTold) {
    for (bool DontFree : {false, true}) {
        auto* Control = new TControl(nullptr);
        bool Freed = false;
        // A component registered through FreeNotification receives opRemove when the watched one
        // is destroyed, which reveals the freeing without touching the freed control.
        struct TWatch : TComponent {
            bool* Flag;
            TWatch(bool* F) : TComponent(nullptr), Flag(F) {}
            void Notification(TComponent*, TOperation Operation) override {
                if (Operation == opRemove) *Flag = true;
            }
        } Watch(&Freed);
        Control->FreeNotification(&Watch);
        auto* Item = new TTBControlItem(nullptr);
        Item->SetControl(Control);
        Item->SetDontFreeControl(DontFree);
        delete Item;
        EXPECT_EQ(Freed, !DontFree);
        // The item left the control alone, so the test has to free it.
        if (DontFree) delete Control;
    }
}

// Notes whether a component has been freed.
class TFreeWatch : public TComponent {
public:
    explicit TFreeWatch(TComponent* Watched) : TComponent(nullptr) { Watched->FreeNotification(this); }
    bool Freed = false;

protected:
    // Accumulates, so a later notification with another operation cannot reset the flag.
    void Notification(TComponent*, TOperation Operation) override { Freed |= Operation == opRemove; }
};

// Runs three kinds of item through four ways of being freed. During a base class destructor typeid
// reports the base type, so a matching type shows that the item left its parent before its derived
// part was destroyed.
TEST(GroupSeparatorControlItems, FreedItemLeavesItsParentWhileWhole) {
    using TMake = std::function<TTBCustomItem*(TComponent*)>;
    const std::pair<const char*, TMake> Kinds[] = {
        {"separator", [](TComponent* Owner) -> TTBCustomItem* { return new TTBSeparatorItem(Owner); }},
        {"group", [](TComponent* Owner) -> TTBCustomItem* { return new TTBGroupItem(Owner); }},
        {"control item",
         [](TComponent* Owner) -> TTBCustomItem* {
             auto* Item = new TTBControlItem(Owner);
             Item->SetControl(new TControl(nullptr));
             return Item;
         }},
    };
    enum THow { Delete, FreeAndNilCall, ByOwner, WithParent };
    const std::pair<THow, const char*> Ways[] = {
        {Delete, "delete"}, {FreeAndNilCall, "FreeAndNil"}, {ByOwner, "its owner"}, {WithParent, "its parent"}};
    for (const auto& [KindName, Make] : Kinds)
        for (const auto& [How, HowName] : Ways) {
            SCOPED_TRACE(testing::Message() << KindName << " freed by " << HowName);
            auto Owner = std::make_unique<TComponent>(nullptr);
            auto Root = std::make_unique<TTBRootItem>(nullptr);
            auto* Parent = new TTBCustomItem(nullptr);
            Root->Add(Parent);
            // Only the owner case gets a real owner; in the others the item is freed directly or
            // through its parent.
            TTBCustomItem* Item = Make(How == ByOwner ? Owner.get() : nullptr);
            Parent->Add(Item);
            // Type information lives as long as the program, so the reference stays usable after
            // the item is gone.
            const std::type_info& Type = typeid(*Item);
            auto* Host = dynamic_cast<TTBControlItem*>(Item);
            // Stays null for kinds without a control, and the control checks below are then
            // skipped.
            std::unique_ptr<TFreeWatch> Control(Host ? new TFreeWatch(Host->Control()) : nullptr);
            // What a view of the parent finds when it hears of the deletion.
            TRecorder View(Parent);
            bool Whole = false, ControlThere = false;
            View.OnChanged = [&] {
                // The note being handled is the last one recorded; other actions must not
                // overwrite the two results.
                if (View.Notes.back().Action != tbicDeleting) return;
                Whole = typeid(*View.Notes.back().Item) == Type;
                ControlThere = Control && !Control->Freed;
            };
            switch (How) {
            case Delete:
                delete Item;
                break;
            case FreeAndNilCall:
                FreeAndNil(Item);
                break;
            case ByOwner:
                Owner.reset();
                break;
            case WithParent:
                // The parent is about to go, so the recorder must not unregister from it later.
                // Its registration is still in place, so it hears the deletion that the checks
                // below depend on.
                View.Forget();
                delete Parent;
                break;
            }
            EXPECT_TRUE(Whole) << "the derived item is still whole";
            if (Control) {
                EXPECT_TRUE(ControlThere) << "the control goes after the item";
                EXPECT_TRUE(Control->Freed);
            }
            // When the parent was the one deleted, Parent no longer points to a living object.
            if (How != WithParent) {
                EXPECT_EQ(Parent->Count(), 0);
            }
        }
}

// The item must clear its pointer when the control goes first, or its own destructor would free
// the control a second time.
TEST(GroupSeparatorControlItems, FreeingTheControlFirstClearsIt) {
    TTBControlItem Item(nullptr);
    auto* Control = new TControl(nullptr);
    Item.SetControl(Control);
    delete Control;
    EXPECT_EQ(Item.Control(), nullptr);
}

}  // namespace
