// The header's mouse handling driven by window messages: hover, clicks and
// click-to-sort, the splitters of columns and of the header's height,
// double-click fitting, moving columns, the pressed look's timer, and the
// column menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "vtree/ClipBoard.h"
#include "vtree/DragImage.h"
#include "vtree/DragnDrop.h"
#include "vtree/HeaderPopup.h"
#include "vtree/StringTree.h"

namespace {

// A string tree whose system drag loop is played against its own drop
// target, as the system would: entering and moving over the tree at
// DropPoint (screen), then dropping there, or leaving when Cancel is set.
class TColumnDragTree : public TVirtualStringTree {
public:
    using TVirtualStringTree::TVirtualStringTree;
    // In screen coordinates, as IDropTarget expects. It must be set before the mouse move that
    // starts the drag, because the loop reads it inside that message.
    POINTL DropPoint{};
    bool Cancel = false;
    // What the last loop was given and saw.
    DWORD LoopEffects = 0;
    bool LoopHadHeaderReference = false;
    THeaderStates LoopStates;

protected:
    // Plays the whole drag synchronously: it records what the tree hands over, then drives the
    // drop target through enter, over, and drop or leave. When it returns the drag is finished, so
    // a test can check the outcome right after the mouse move that began it.
    void RunShellDragDrop(DWORD AllowedEffects, IDataObject* DataObject, DWORD& Effect) override {
        LoopEffects = AllowedEffects;
        FORMATETC HeaderReference{CF_VTHEADERREFERENCE, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM Medium{};
        LoopHadHeaderReference = DataObject->GetData(&HeaderReference, &Medium) == S_OK;
        // A successful GetData leaves the medium to its receiver, so it is freed here. After a
        // failure there is nothing to free.
        if (LoopHadHeaderReference) ReleaseStgMedium(&Medium);
        // Copied before the target is entered, as the header's states are back to idle once the
        // mouse move returns and a test could no longer see hsDragging.
        LoopStates = Header()->States();
        IDropTarget* Target = nullptr;
        // A failed ASSERT returns from this function only, not from the test. On success the query
        // adds a reference, which the Release at the end gives back.
        ASSERT_EQ(DragManager()->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&Target)), S_OK);
        // Effect is both input and output: it starts as everything allowed, and each call on the
        // target receives what the one before left in it.
        Effect = AllowedEffects;
        Target->DragEnter(DataObject, MK_LBUTTON, DropPoint, &Effect);
        Target->DragOver(MK_LBUTTON, DropPoint, &Effect);
        if (Cancel)
            Target->DragLeave();
        else
            Target->Drop(DataObject, 0, DropPoint, &Effect);
        Target->Release();
    }
};

// A shown form with a string tree whose visible header has three columns of
// 100 pixels, "Name", "Size" and "Type", over three rows.
struct THeaderMouse {
    // The order of these members matters. Header and Columns are read from Tree as they are
    // initialised, and Tree, declared after Form, is destroyed before the form it is parented to.
    TForm Form{nullptr};
    TColumnDragTree Tree{nullptr};
    TVTHeader* Header = Tree.Header();
    TVirtualTreeColumns* Columns = Header->Columns();

    // Leaves column edges at x 100, 200 and 300 in a tree 400 wide. The x values in the tests rely
    // on this: 50, 150 and 250 are the middles of columns 0, 1 and 2.
    THeaderMouse() {
        Form.SetBounds(100, 100, 500, 300);
        Tree.SetParent(&Form);
        Tree.SetBounds(0, 0, 400, 200);
        for (const wchar_t* Text : {L"Name", L"Size", L"Type"}) {
            TVirtualTreeColumn* Column = Columns->Add();
            Column->SetWidth(100);
            Column->SetText(Text);
        }
        // The length of a text depends on row and column. Node index 2 in column 1 gives 6 + 20 +
        // 1 = 27 letters, far wider than 100 pixels, so fitting a column to its content must
        // visibly widen it.
        Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column, TVSTTextType, String& Text) {
            Text = String(static_cast<size_t>(6 + 10 * Node->Index() + Column), L'W');
        };
        Tree.SetRootNodeCount(3);
        Header->SetOptions(Header->Options() | hoVisible);
        Form.SetVisible(true);
        // Has any pending WM_PAINT handled now, so that a test starts with a window that has been
        // painted.
        UpdateWindow(Tree.Handle());
    }
    // A point of the header in client coordinates: x, and y counted up from
    // the header's lower edge.
    TPoint At(int32_t X, int32_t Up = 0) const { return TPoint{X, Up ? -Up : -Header->Height() / 2}; }
    // The header lies above the client area, so its points have a negative client y.
    // ClientToScreen takes them as they are.
    POINT ScreenPoint(TPoint P) {
        POINT S{P.x, P.y};
        ClientToScreen(Tree.Handle(), &S);
        return S;
    }
    LPARAM Screen(TPoint P) {
        const POINT S = ScreenPoint(P);
        return MAKELPARAM(S.x, S.y);
    }
    // Non-client mouse messages carry a hit-test code in wParam and screen coordinates in lParam,
    // unlike the client messages below.
    LRESULT NonClient(UINT Msg, TPoint P) { return SendMessageW(Tree.Handle(), Msg, HTBORDER, Screen(P)); }
    // Once the mouse is captured, Windows reports it through client messages even over the header.
    // A y of -12 then travels as the low 16 bits of lParam and has to be read back as signed.
    LRESULT Client(UINT Msg, TPoint P, WPARAM Keys = 0) {
        return SendMessageW(Tree.Handle(), Msg, Keys, MAKELPARAM(P.x, P.y));
    }
    // A press on the header and a release where the mouse capture brings it.
    void Click(TPoint P) {
        NonClient(WM_NCLBUTTONDOWN, P);
        // Whether a press captures the mouse depends on what it started, so the capture is asked
        // for after the press instead of being assumed.
        if (GetCapture() == Tree.Handle())
            Client(WM_LBUTTONUP, P);
        else
            NonClient(WM_NCLBUTTONUP, P);
    }
    std::vector<int32_t> Widths() const {
        std::vector<int32_t> Result;
        for (int32_t I = 0; I < Columns->Count(); ++I) Result.push_back(Columns->Items(I)->Width());
        return Result;
    }
};

// With the default tolerance 8 a splitter reaches 4 pixels right of the
// column's edge and 2 to its left.
TEST(VTreeHeaderMouse, SplittersHaveTheirTolerance) {
    THeaderMouse F;
    // The pairs sit on both sides of each limit: 104 is 100 + 4 and hits, 105 misses; 98 is 100 -
    // 2 and hits, 97 misses. Each miss follows a hit, so it also shows that FindSplitter clears
    // the track index the hit had set.
    const struct {
        int32_t X;
        bool Hit;
    } Cases[] = {{104, true}, {105, false}, {98, true}, {97, false}, {100, true}, {50, false}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(F.Header->FindSplitter(F.At(Case.X)), Case.Hit) << Case.X;
        EXPECT_EQ(F.Columns->TrackIndex(), Case.Hit ? 0 : NoColumn) << Case.X;
    }
    // A column that can't be resized offers no splitter, even exactly on its edge.
    F.Columns->Items(0)->SetOptions(F.Columns->Items(0)->Options() - coResizable);
    EXPECT_FALSE(F.Header->FindSplitter(F.At(100)));
}

TEST(VTreeHeaderMouse, HoverFollowsTheMouseOverTheHeader) {
    THeaderMouse F;
    std::vector<int32_t> Moves;
    F.Tree.OnHeaderMouseMove = [&](TVTHeader*, TShiftState, int32_t, int32_t Y) { Moves.push_back(Y); };
    F.NonClient(WM_NCMOUSEMOVE, F.At(150));
    EXPECT_EQ(F.Columns->HoverIndex(), 1);
    F.NonClient(WM_NCMOUSEMOVE, F.At(250));
    EXPECT_EQ(F.Columns->HoverIndex(), 2);
    ASSERT_EQ(Moves.size(), 2u);
    // The handler's y counts from the header's top. With a height of 17 the message comes at
    // client y -8 and the event reports 17 - 8 = 9.
    EXPECT_EQ(Moves[0], F.Header->Height() - F.Header->Height() / 2) << "y with the header height added";
}

TEST(VTreeHeaderMouse, ClicksSortAndToggleTheDirection) {
    // Both settings must give the same clicks, whichever message ends the press; Click picks the
    // release to send.
    for (const bool Draggable : {true, false}) {
        SCOPED_TRACE(Draggable ? "draggable" : "fixed in place");
        THeaderMouse F;
        if (!Draggable) F.Header->SetOptions(F.Header->Options() - hoDrag);
        F.Header->SetOptions(F.Header->Options() | hoHeaderClickAutoSort);
        // Makes the first click on column 2 distinguishable: it has to start descending, where
        // column 1 starts ascending.
        F.Columns->Items(2)->SetDefaultSortDirection(sdDescending);
        std::vector<TVTHeaderHitInfo> Clicks;
        F.Tree.OnHeaderClick = [&](TVTHeader*, const TVTHeaderHitInfo& Hit) { Clicks.push_back(Hit); };
        F.Click(F.At(150));
        EXPECT_EQ(F.Header->SortColumn(), 1);
        EXPECT_EQ(F.Header->SortDirection(), sdAscending);
        // A second click on the column already sorted flips the direction, while the click at 250
        // changes the column and takes that column's own default.
        F.Click(F.At(160));
        EXPECT_EQ(F.Header->SortDirection(), sdDescending);
        F.Click(F.At(250));
        EXPECT_EQ(F.Header->SortColumn(), 2);
        EXPECT_EQ(F.Header->SortDirection(), sdDescending);
        ASSERT_EQ(Clicks.size(), 3u);
        EXPECT_EQ(Clicks[0].Column, 1);
        EXPECT_EQ(Clicks[0].Button, mbLeft);
        EXPECT_TRUE(Clicks[0].HitPosition.Contains(hhiOnColumn));
        EXPECT_EQ(Clicks[0].X, 150);
        EXPECT_EQ(F.Columns->DownIndex(), NoColumn);
        // hsNeedScaling has nothing to do with the mouse and may stay set. Any other state left
        // here would mean that the click had not been finished.
        EXPECT_TRUE(F.Header->States().SubsetOf({hsNeedScaling}));
        EXPECT_NE(GetCapture(), F.Tree.Handle());
    }
}

TEST(VTreeHeaderMouse, DraggingASplitterResizesItsColumnWithinItsLimits) {
    THeaderMouse F;
    TVirtualTreeColumn* Column = F.Columns->Items(0);
    Column->SetMaxWidth(130);
    std::vector<std::string> Events;
    F.Tree.OnBeforeColumnWidthTracking = [&](TVTHeader*, TColumnIndex C, TShiftState) {
        Events.push_back("before " + std::to_string(C));
    };
    F.Tree.OnAfterColumnWidthTracking = [&](TVTHeader*, TColumnIndex C) { Events.push_back("after " + std::to_string(C)); };
    // One pixel right of the edge still hits the splitter. The press only makes tracking pending;
    // the first move, even to the same point, starts it.
    F.NonClient(WM_NCLBUTTONDOWN, F.At(101));
    EXPECT_TRUE(F.Header->States().Contains(hsColumnWidthTrackPending));
    EXPECT_EQ(GetCapture(), F.Tree.Handle());
    F.Client(WM_MOUSEMOVE, F.At(101), MK_LBUTTON);
    EXPECT_TRUE(F.Header->States().Contains(hsColumnWidthTracking));
    // The width follows the mouse position, not the distance from the press: at 120 it is 120,
    // where 100 + (120 - 101) would give 119. At 5 it stops at 10, at 200 at the maximum of 130.
    // The return to 90 shows that overshooting is not carried over.
    const struct {
        int32_t X, Width;
    } Moves[] = {{120, 120}, {5, 10}, {200, 130}, {90, 90}};
    for (const auto& Move : Moves) {
        F.Client(WM_MOUSEMOVE, F.At(Move.X), MK_LBUTTON);
        EXPECT_EQ(Column->Width(), Move.Width) << Move.X;
        EXPECT_EQ(F.Columns->Items(1)->Left(), Move.Width);
    }
    F.Client(WM_LBUTTONUP, F.At(90));
    // One event at each end of the tracking, however many moves lie between them.
    EXPECT_EQ(Events, (std::vector<std::string>{"before 0", "after 0"}));
    EXPECT_TRUE(F.Header->States().SubsetOf({hsNeedScaling}));
    EXPECT_EQ(F.Columns->TrackIndex(), NoColumn);
    // A later move changes nothing.
    F.Client(WM_MOUSEMOVE, F.At(60));
    EXPECT_EQ(Column->Width(), 90);
}

TEST(VTreeHeaderMouse, EscapeEndsTracking) {
    THeaderMouse F;
    int32_t After = 0;
    F.Tree.OnAfterColumnWidthTracking = [&](TVTHeader*, TColumnIndex) { ++After; };
    // The right edge of column 1. The move that follows is needed, because Escape is to meet
    // tracking that has started, not a pending one.
    F.NonClient(WM_NCLBUTTONDOWN, F.At(200));
    F.Client(WM_MOUSEMOVE, F.At(200), MK_LBUTTON);
    SendMessageW(F.Tree.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    // Ending by Escape still raises the closing event, so a handler sees it just as after a
    // release.
    EXPECT_EQ(After, 1);
    EXPECT_FALSE(F.Header->States().Contains(hsColumnWidthTracking));
    EXPECT_NE(GetCapture(), F.Tree.Handle());
}

TEST(VTreeHeaderMouse, ADoubleClickOnASplitterFitsTheColumn) {
    THeaderMouse F;
    // Without animation the final width is already set when the double-click message returns.
    F.Header->SetOptions(F.Header->Options() | hoDblClickResize | hoDisableAnimatedResize);
    F.NonClient(WM_NCLBUTTONDBLCLK, F.At(200));
    EXPECT_EQ(F.Columns->Items(1)->Width(), F.Tree.GetMaxColumnWidth(1));
    EXPECT_GT(F.Columns->Items(1)->Width(), 100);
    EXPECT_EQ(F.Widths()[0], 100);
    EXPECT_EQ(F.Widths()[2], 100);
    // Without the option the double click is a click.
    F.Header->SetOptions(F.Header->Options() - hoDblClickResize);
    // This is column 0's splitter, and its texts are also wider than 100 pixels, so a fit would
    // show as a changed width.
    F.NonClient(WM_NCLBUTTONDBLCLK, F.At(100));
    EXPECT_EQ(F.Widths()[0], 100);
}

TEST(VTreeHeaderMouse, TheLowerEdgeTracksAndResetsTheHeight) {
    THeaderMouse F;
    F.Tree.TreeOptions()->SetAutoOptions(F.Tree.TreeOptions()->AutoOptions() - toAutoChangeScale);
    F.Header->SetHeight(24);
    // Without hoHeightResize the lower edge is no splitter.
    F.NonClient(WM_NCLBUTTONDOWN, F.At(50, 1));
    EXPECT_FALSE(F.Header->States().Contains(hsHeightTrackPending));
    // Ends this press before the options change, so the next one starts from an idle header.
    F.NonClient(WM_NCLBUTTONUP, F.At(50, 1));

    F.Header->SetOptions(F.Header->Options() | hoHeightResize | hoHeightDblClickResize);
    int32_t After = 0;
    F.Tree.OnAfterHeaderHeightTracking = [&](TVTHeader*) { ++After; };
    // y -1 is the header's last row of pixels. The move to y 0 turns the pending state into
    // tracking, and the move to y 10 makes the height 24 + 10 = 34.
    F.NonClient(WM_NCLBUTTONDOWN, F.At(50, 1));
    EXPECT_TRUE(F.Header->States().Contains(hsHeightTrackPending));
    F.Client(WM_MOUSEMOVE, TPoint{50, 0}, MK_LBUTTON);
    F.Client(WM_MOUSEMOVE, TPoint{50, 10}, MK_LBUTTON);
    EXPECT_EQ(F.Header->Height(), 34);
    F.Client(WM_LBUTTONUP, TPoint{50, 0});
    EXPECT_EQ(After, 1);
    F.NonClient(WM_NCLBUTTONDBLCLK, F.At(50, 1));
    EXPECT_EQ(F.Header->Height(), F.Header->MinHeight());
}

// A column is dragged through the system's drag and drop, which runs to its
// end inside the mouse move that starts it, and is dropped through the
// tree's drop target.
TEST(VTreeHeaderMouse, DraggingAColumnMovesIt) {
    THeaderMouse F;
    std::vector<std::pair<TColumnIndex, TColumnPosition>> Dragged;
    std::vector<TColumnIndex> Out;
    F.Tree.OnHeaderDragged = [&](TVTHeader*, TColumnIndex C, TColumnPosition Old) { Dragged.push_back({C, Old}); };
    F.Tree.OnHeaderDraggedOut = [&](TVTHeader*, TColumnIndex C, TPoint) { Out.push_back(C); };
    // Performs one complete drag and checks that the header is idle afterwards, so that calls can
    // follow one another. From and To refer to the column order at the time of the call.
    const auto Drag = [&](int32_t From, int32_t To) {
        F.NonClient(WM_NCLBUTTONDOWN, F.At(From));
        F.Client(WM_MOUSEMOVE, F.At(From + 2), MK_LBUTTON);  // within the threshold
        EXPECT_TRUE(F.Header->States().Contains(hsDragPending));
        // Has to come before the next move, which runs the entire drag loop before SendMessage
        // returns.
        const POINT Drop = F.ScreenPoint(F.At(To));
        F.Tree.DropPoint = {Drop.x, Drop.y};
        F.Client(WM_MOUSEMOVE, F.At(To), MK_LBUTTON);
        EXPECT_TRUE(F.Tree.LoopStates.Contains(hsDragging));
        EXPECT_EQ(F.Tree.LoopEffects, static_cast<DWORD>(DROPEFFECT_MOVE));
        EXPECT_TRUE(F.Tree.LoopHadHeaderReference);
        EXPECT_TRUE(F.Header->States().SubsetOf({hsNeedScaling}));
        EXPECT_NE(GetCapture(), F.Tree.Handle());
        // The loop took the release; one that still arrives moves nothing.
        F.Client(WM_LBUTTONUP, F.At(To));
    };
    Drag(50, 280);  // onto the right half of "Type"
    EXPECT_EQ(F.Columns->Items(0)->Position(), 2u);
    EXPECT_EQ(F.Columns->DropTarget(), NoColumn);
    Drag(50, 210);  // "Size", now first, onto the left half of "Name"
    EXPECT_EQ(F.Columns->Items(1)->Position(), 1u);
    // Each entry holds the column and its position before the drag. Both columns were first when
    // picked up: the order went from Name Size Type to Size Type Name, then to Type Size Name.
    EXPECT_EQ(Dragged, (std::vector<std::pair<TColumnIndex, TColumnPosition>>{{0, 0}, {1, 0}}));
    // A drop on the dragged column itself is reported as dragged out, not as dragged, and moves
    // nothing.
    Drag(150, 160);  // onto itself
    EXPECT_EQ(Out, std::vector<TColumnIndex>{1});
    // A cancelled drag leaves the columns and no drop target.
    F.Tree.Cancel = true;
    Drag(50, 280);
    EXPECT_EQ(F.Columns->Items(1)->Position(), 1u);
    EXPECT_EQ(F.Columns->DropTarget(), NoColumn);
    // Cancelling raises neither event, unlike the drop of a column onto itself, so both counts
    // stay as they were.
    EXPECT_EQ(Dragged.size(), 2u);
    EXPECT_EQ(Out.size(), 1u);
    // A node drag onto the tree is the tree's again.
    EXPECT_FALSE(F.Tree.DragManager()->IsDropTarget());
}

// The image of a dragged column moves only sideways with hoRestrictDrag.
TEST(VTreeHeaderMouse, ARestrictedColumnDragMovesOnlySideways) {
    for (const bool Restricted : {true, false}) {
        THeaderMouse F;
        if (Restricted) F.Header->SetOptions(F.Header->Options() | hoRestrictDrag);
        F.NonClient(WM_NCLBUTTONDOWN, F.At(50));
        // A single move far beyond the threshold starts and finishes the drag. The restriction set
        // on the drag image can still be read afterwards.
        F.Client(WM_MOUSEMOVE, F.At(280), MK_LBUTTON);
        EXPECT_EQ(F.Header->DragImage()->MoveRestriction(), Restricted ? dmrHorizontalOnly : dmrNone);
    }
}

TEST(VTreeHeaderMouse, ThePressedLookEndsWhenTheMouseLeavesTheCell) {
    THeaderMouse F;
    // With dragging off, the press can only be a click, so column 0 keeps its pressed look until
    // the mouse leaves it.
    F.Header->SetOptions(F.Header->Options() - hoDrag);
    F.NonClient(WM_NCLBUTTONDOWN, F.At(50));
    EXPECT_EQ(F.Columns->DownIndex(), 0);
    F.NonClient(WM_NCMOUSEMOVE, F.At(50));
    // Moves the real cursor as well, because the messages alone don't. The form begins at 100,
    // 100, so 5, 5 lies outside it.
    SetCursorPos(5, 5);
    F.NonClient(WM_NCMOUSEMOVE, F.At(150));
    // The look is not reset within the move itself, so messages are pumped until the timer has
    // done it.
    EXPECT_TRUE(PumpUntil([&] { return F.Columns->DownIndex() == NoColumn; }, 1000));
    EXPECT_EQ(F.Columns->HoverIndex(), NoColumn);
}

// ---- The column menu -------------------------------------------------------------------

// Runs Show while an Escape waits for the menu's loop, which then ends.
void WithMenuDismissed(HWND Window, const std::function<void()>& Show) {
    // Posted, not sent: the key has to wait in the queue until Show enters the menu's modal loop,
    // which blocks until something dismisses it.
    PostMessageW(Window, WM_KEYDOWN, VK_ESCAPE, 0);
    Show();
    MSG Msg;
    // Removes key messages still queued for the window, so that a leftover Escape can't dismiss a
    // later menu or reach the tree.
    while (PeekMessageW(&Msg, Window, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
    }
}

struct TMenuEntry {
    String Caption;
    bool Checked, Enabled;
    friend bool operator==(const TMenuEntry&, const TMenuEntry&) = default;
};
// Lets a failed comparison print readable entries, such as "Name checked" or "Size checked
// disabled".
std::ostream& operator<<(std::ostream& Out, const TMenuEntry& E) {
    return Out << UTF8Encode(E.Caption) << (E.Checked ? " checked" : "") << (E.Enabled ? "" : " disabled");
}

std::vector<TMenuEntry> Entries(TPopupMenu* Menu) {
    std::vector<TMenuEntry> Result;
    for (int32_t I = 0; I < Menu->Items()->Count(); ++I) {
        TMenuItem* Item = Menu->Items()->Items(I);
        Result.push_back({Item->Caption(), Item->Checked(), Item->Enabled()});
    }
    return Result;
}

TEST(VTreeHeaderPopup, ARightClickShowsTheColumnsWithTheirVisibility) {
    THeaderMouse F;
    F.Header->SetOptions(F.Header->Options() | hoAutoColumnPopupMenu | hoDblClickResize);
    F.Columns->Items(1)->SetOptions(F.Columns->Items(1)->Options() - coVisible);
    // The menu opens while one of these button messages is handled, so both are sent with the
    // Escape already waiting.
    WithMenuDismissed(F.Tree.Handle(), [&] {
        F.NonClient(WM_NCRBUTTONDOWN, F.At(50));
        F.NonClient(WM_NCRBUTTONUP, F.At(50));
    });
    TPopupMenu* Menu = F.Columns->ColumnPopupMenu();
    ASSERT_TRUE(Menu);
    EXPECT_EQ(Menu->PopupComponent(), &F.Tree);
    EXPECT_EQ(Entries(Menu), (std::vector<TMenuEntry>{{L"Size &Column to Fit", false, true},
                                                       {L"Size &All Columns to Fit", false, true},
                                                       {L"-", false, true},
                                                       {L"Name", true, true},
                                                       {L"Size", false, true},
                                                       {L"Type", true, true}}));
    // Choosing the hidden column shows it again.
    std::vector<std::pair<TColumnIndex, bool>> Changes;
    static_cast<TVTHeaderPopupMenu*>(Menu)->OnColumnChange = [&](TBaseVirtualTree*, TColumnIndex C, bool Visible) {
        Changes.push_back({C, Visible});
    };
    // Two fitting commands and a separator come first, so item 3 + N belongs to column N: item 4
    // shows column 1 again, and item 3 then hides column 0.
    Menu->Items()->Items(4)->Click();
    EXPECT_TRUE(F.Columns->Items(1)->Options().Contains(coVisible));
    Menu->Items()->Items(3)->Click();
    EXPECT_FALSE(F.Columns->Items(0)->Options().Contains(coVisible));
    EXPECT_EQ(Changes, (std::vector<std::pair<TColumnIndex, bool>>{{1, true}, {0, false}}));
}

TEST(VTreeHeaderPopup, TheMenuRebuildsItsOwnItemsInTheChosenOrder) {
    THeaderMouse F;
    F.Columns->Items(2)->SetPosition(0);  // Type Name Size
    TVTHeaderPopupMenu Menu(nullptr);
    Menu.SetPopupComponent(&F.Tree);
    Menu.SetOptions({});
    auto* Own = new TMenuItem(nullptr);
    Own->SetCaption(L"Other");
    Menu.Items()->Add(Own);
    // Called for each column while the menu is built: apHidden leaves the column out, apDisabled
    // lists it greyed.
    Menu.OnAddHeaderPopupItem = [](TBaseVirtualTree*, TColumnIndex Column, TAddPopupItemType& Cmd) {
        if (Column == 0) Cmd = apHidden;
        if (Column == 1) Cmd = apDisabled;
    };
    // The second round shows that the column items are replaced and not appended: there are still
    // three entries, not five, and the caller's own item stays first.
    for (int Round = 0; Round < 2; ++Round) WithMenuDismissed(F.Tree.Handle(), [&] { Menu.Popup(200, 200); });
    EXPECT_EQ(Entries(&Menu), (std::vector<TMenuEntry>{{L"Other", false, true}, {L"Type", true, true},
                                                        {L"Size", true, false}}));
    // Lists the columns by index instead of by position, so Type moves from the front to the end
    // although it is still displayed first.
    Menu.SetOptions({poOriginalOrder});
    Menu.OnAddHeaderPopupItem = nullptr;
    WithMenuDismissed(F.Tree.Handle(), [&] { Menu.Popup(200, 200); });
    EXPECT_EQ(Entries(&Menu), (std::vector<TMenuEntry>{{L"Other", false, true}, {L"Name", true, true},
                                                        {L"Size", true, true}, {L"Type", true, true}}));
}

TEST(VTreeHeaderPopup, TheLastVisibleColumnStaysUnlessHidingAllIsAllowed) {
    THeaderMouse F;
    // Leaves "Size" as the only visible column. Hidden columns are still listed, so it is entry 1
    // of the menu.
    for (int32_t I : {0, 2}) F.Columns->Items(I)->SetOptions(F.Columns->Items(I)->Options() - coVisible);
    TVTHeaderPopupMenu Menu(nullptr);
    Menu.SetPopupComponent(&F.Tree);
    Menu.SetOptions({});
    WithMenuDismissed(F.Tree.Handle(), [&] { Menu.Popup(200, 200); });
    EXPECT_EQ(Entries(&Menu)[1], (TMenuEntry{L"Size", true, false}));
    Menu.SetOptions({poAllowHideAll});
    WithMenuDismissed(F.Tree.Handle(), [&] { Menu.Popup(200, 200); });
    EXPECT_EQ(Entries(&Menu)[1], (TMenuEntry{L"Size", true, true}));
    Menu.Items()->Items(1)->Click();
    EXPECT_TRUE(F.Columns->GetVisibleColumns().empty());
    // Without columns only the fitting commands remain.
    F.Columns->Clear();
    Menu.SetOptions({poResizeToFitItem});
    WithMenuDismissed(F.Tree.Handle(), [&] { Menu.Popup(200, 200); });
    // The two fitting commands and the separator, with no column entries after them.
    EXPECT_EQ(Entries(&Menu).size(), 3u);
}

}  // namespace
