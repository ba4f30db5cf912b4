// Drags of the class library (dtVCL) between two trees on a shown form,
// driven through the window that holds the mouse while a drag runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Forms.h"
#include "vtree/StringTree.h"

namespace {

// Two numbered string trees side by side that drag their nodes with the
// class library's drag, and a log of what their events heard.
struct TVclDragTrees {
    // Members are destroyed in reverse order, so the form declared first outlives the two trees it
    // is the parent of.
    TForm Form{nullptr};
    TVirtualStringTree A{nullptr}, B{nullptr};
    std::vector<String> Log;

    // A gets the numbers 0 to 2 and B 10 to 12, so a number alone tells which tree a node came
    // from after a drop.
    TVclDragTrees() {
        Form.SetBounds(50, 50, 500, 300);
        int32_t First = 0;
        for (TVirtualStringTree* Tree : {&A, &B}) {
            Tree->SetParent(&Form);
            Tree->SetBounds(Tree == &A ? 10 : 250, 10, 200, 200);
            Tree->SetDefaultNodeHeight(18);
            Tree->SetNodeDataType<int>();
            Tree->SetDragType(dtVCL);
            Tree->TreeOptions()->SetPaintOptions(Tree->TreeOptions()->PaintOptions() | toShowDropmark);
            for (int32_t I = 0; I < 3; ++I) *Tree->GetNodeData<int>(Tree->AddChild(nullptr)) = First + I;
            First += 10;
            Tree->OnGetText = [](TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex, TVSTTextType,
                                 String& Text) { Text = L"Node " + std::to_wstring(*Sender->GetNodeData<int>(Node)); };
            Tree->OnDragAllowed = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& Allowed) { Allowed = true; };
            Tree->OnDragOver = [this](TBaseVirtualTree* Sender, TObject* Source, TShiftState, TDragState State,
                                      TPoint, TDropMode Mode, DWORD& Effect, bool& Accept) {
                // Indexed by TDragState, so the order of the names has to follow that enumeration,
                // in which leave comes before move.
                static const wchar_t* const States[] = {L"enter", L"leave", L"move"};
                Log.push_back(Name(Sender) + L" " + States[State] + L" from " + Name(Source) + L" " + ModeName(Mode) +
                              L" " + std::to_wstring(Effect));
                // Refusing is null by default, which no Sender equals, so both trees accept until
                // a test names one of them.
                Accept = Sender != Refusing;
            };
            // The dragged nodes go where the drop mode says.
            Tree->OnDragDrop = [this](TBaseVirtualTree* Sender, TObject* Source, IDataObject* DataObject,
                                      const TFormatArray& Formats, TShiftState, TPoint, DWORD& Effect, TDropMode Mode) {
                Log.push_back(Name(Sender) + L" drop from " + Name(Source) + L" " + ModeName(Mode) + L" " +
                              std::to_wstring(Effect) + (DataObject ? L" data" : L"") +
                              (Formats.empty() ? L"" : L" formats"));
                // Source may also be a drag object, for which the cast gives null; the drop is
                // then logged but moves nothing.
                auto* From = dynamic_cast<TBaseVirtualTree*>(Source);
                if (!From) return;
                // Every mode other than dmAbove inserts after the target, so a drop on a label
                // makes the node the next sibling and not a child.
                const TVTNodeAttachMode Attach = Mode == dmAbove ? amInsertBefore : amInsertAfter;
                for (PVirtualNode Node : From->GetSortedSelection(true))
                    From->MoveTo(Node, Sender->DropTargetNode(), Attach, false);
            };
            Tree->OnEndDrag = [this](TObject* Sender, TObject* Target, int X, int Y) {
                Log.push_back(Name(Sender) + L" end on " + Name(Target) + L" at " + std::to_wstring(X) + L"," +
                              std::to_wstring(Y));
            };
        }
        Form.Show();
    }

    // A null Object fails the cast and reads as "none", which is how an end without a target
    // appears in the log.
    String Name(TObject* Object) const {
        if (Object == &A) return L"A";
        if (Object == &B) return L"B";
        return dynamic_cast<TDragObject*>(Object) ? L"drag object" : L"none";
    }
    static String ModeName(TDropMode Mode) {
        static const wchar_t* const Modes[] = {L"nowhere", L"above", L"on", L"below"};
        return Modes[Mode];
    }

    // Index must be below the number of top-level nodes, since the walk does not check for running
    // off the end.
    static PVirtualNode NodeAt(TBaseVirtualTree& Tree, int32_t Index) {
        PVirtualNode Node = Tree.GetFirstChild(nullptr);
        for (int32_t I = 0; I < Index; ++I) Node = Tree.GetNextSibling(Node);
        return Node;
    }
    // The screen point on the label of Tree's top-level node Index.
    static TPoint LabelPoint(TBaseVirtualTree& Tree, int32_t Index) {
        const TRect R = Tree.GetDisplayRect(NodeAt(Tree, Index), NoColumn, true);
        return Tree.ClientToScreen(TPoint{(R.left + R.right) / 2, (R.top + R.bottom) / 2});
    }
    // The screen point right of the label of node Index, in its upper half.
    static TPoint BesideUpperHalf(TBaseVirtualTree& Tree, int32_t Index) {
        const TRect R = Tree.GetDisplayRect(NodeAt(Tree, Index), NoColumn, true);
        // 20 pixels past the label and 2 below the top of an 18 pixel high node is where the tests
        // expect the drop mode to be above; on the label itself it is on.
        return Tree.ClientToScreen(TPoint{R.right + 20, R.top + 2});
    }
    static std::vector<int> Numbers(TBaseVirtualTree& Tree) {
        std::vector<int> Result;
        for (PVirtualNode Node = Tree.GetFirstChild(nullptr); Node; Node = Tree.GetNextSibling(Node))
            Result.push_back(*Tree.GetNodeData<int>(Node));
        return Result;
    }

    // The left button goes down on the label of node Index of Tree.
    void Press(TBaseVirtualTree& Tree, int32_t Index) {
        const TPoint P = LabelPoint(Tree, Index);
        // A sent message does not move the cursor, so it is placed as well for code that asks for
        // its real position.
        SetCursorPos(P.x, P.y);
        const TPoint Client = Tree.ScreenToClient(P);
        SendMessageW(Tree.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Client.x, Client.y));
    }
    // Mouse messages go to the window that holds the mouse, in its client coordinates.
    static void SendToCapture(UINT Msg, TPoint P) {
        HWND Capture = GetCapture();
        // A fatal assertion leaves only this function; the calling test runs on with the failure
        // recorded.
        ASSERT_NE(Capture, nullptr);
        ScreenToClient(Capture, &P);
        // The button counts as held during moves, but is already up in the message that reports
        // its release, so the flags are 0 there.
        SendMessageW(Capture, Msg, Msg == WM_MOUSEMOVE ? MK_LBUTTON : 0, MAKELPARAM(P.x, P.y));
    }
    static void Move(TPoint P) {
        SetCursorPos(P.x, P.y);
        SendToCapture(WM_MOUSEMOVE, P);
    }
    static void Release(TPoint P) { SendToCapture(WM_LBUTTONUP, P); }

    TBaseVirtualTree* Refusing = nullptr;  // the tree whose OnDragOver refuses
};

// The states a drag may set. The tests intersect them with the tree's states after the end, and an
// empty result means that the drag has left none behind.
const TVirtualTreeStates VclDragStates{tsVCLDragPending, tsVCLDragging, tsVCLDragFinished, tsUserDragObject};

}  // namespace

TEST(VTreeVclDrag, NodesDragToAnotherTreeOnceTheMouseHasPassedTheThreshold) {
    TVclDragTrees F;
    F.Press(F.A, 0);
    EXPECT_TRUE(F.A.TreeStates().Contains(tsVCLDragPending));
    EXPECT_FALSE(F.A.TreeStates().Contains(tsLeftButtonDown)) << "the press ends: the drag holds the mouse";
    EXPECT_TRUE(F.A.Dragging());
    const TPoint Start = TVclDragTrees::LabelPoint(F.A, 0);
    // Four pixels each way stay under the distance at which a pending drag becomes a real one, so
    // no event may fire yet.
    TVclDragTrees::Move({Start.x + 4, Start.y + 4});
    EXPECT_TRUE(F.Log.empty()) << "the drag waits for the threshold";

    // This single move passes the threshold, and it logs both the enter and the first move over A.
    TVclDragTrees::Move(TVclDragTrees::LabelPoint(F.A, 1));
    EXPECT_TRUE(F.A.TreeStates().Contains(tsVCLDragging));
    EXPECT_FALSE(F.A.TreeStates().Contains(tsVCLDragPending));
    const TPoint Drop = TVclDragTrees::BesideUpperHalf(F.B, 1);
    TVclDragTrees::Move(Drop);
    EXPECT_EQ(F.B.DropTargetNode(), TVclDragTrees::NodeAt(F.B, 1));
    TVclDragTrees::Release(Drop);

    // OnEndDrag reports the release point in the client coordinates of the target, so the expected
    // text is built from B and not from A.
    const TPoint InB = F.B.ScreenToClient(Drop);
    const String End = L"A end on B at " + std::to_wstring(InB.x) + L"," + std::to_wstring(InB.y);
    // Crossing to B logs the leave from A before the enter into B. The release logs a leave from B
    // before the drop, and the end comes last. The number closing each drag-over and drop entry is
    // the Effect passed in: 2 over the dragging tree, 1 over the other.
    EXPECT_EQ(F.Log, (std::vector<String>{L"A enter from A on 2", L"A move from A on 2", L"A leave from A on 2",
                                          L"B enter from A above 1", L"B move from A above 1",
                                          L"B leave from A above 1", L"B drop from A above 1", End}));
    EXPECT_EQ(TVclDragTrees::Numbers(F.A), (std::vector<int>{1, 2}));
    // The drop above node 1 of B inserts before the 11, so 0 lands between 10 and 11.
    EXPECT_EQ(TVclDragTrees::Numbers(F.B), (std::vector<int>{10, 0, 11, 12}));
    EXPECT_EQ(F.B.DropTargetNode(), nullptr);
    EXPECT_TRUE((F.A.TreeStates() & VclDragStates).Empty());
    EXPECT_FALSE(F.A.Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(VTreeVclDrag, ARefusingTargetShowsTheNoDropCursorAndTakesNoDrop) {
    struct TCase {
        const char* Name;
        bool AtTheBottomEdge;  // where the target scrolls as the drag moves over it
    };
    for (const TCase Case : {TCase{"over a node", false}, TCase{"while the target scrolls", true}}) {
        SCOPED_TRACE(Case.Name);
        TVclDragTrees F;
        F.Refusing = &F.B;
        F.B.TreeOptions()->SetAutoOptions(F.B.TreeOptions()->AutoOptions() | toAutoScroll);
        F.B.SetAutoScrollDelay(0);
        // With 23 nodes of 18 pixels B is 414 pixels high inside 200, so it has something to
        // scroll.
        for (int32_t I = 0; I < 20; ++I) *F.B.GetNodeData<int>(F.B.AddChild(nullptr)) = 20 + I;
        F.Press(F.A, 0);
        TVclDragTrees::Move(TVclDragTrees::LabelPoint(F.A, 1));
        EXPECT_NE(GetCursor(), Screen->Cursors(crNoDrop)) << "the source accepts";
        // Four pixels above the bottom of the client area lies in the zone where auto scrolling
        // sets in; the other case stays on a label.
        const TPoint Drop = Case.AtTheBottomEdge ? F.B.ClientToScreen(TPoint{50, F.B.ClientHeight() - 4})
                                                 : TVclDragTrees::LabelPoint(F.B, 2);
        TVclDragTrees::Move(Drop);
        EXPECT_EQ(GetCursor(), Screen->Cursors(crNoDrop));
        TVclDragTrees::Release(Drop);

        const TPoint InB = F.B.ScreenToClient(Drop);
        EXPECT_EQ(F.Log.back(), L"A end on none at " + std::to_wstring(InB.x) + L"," + std::to_wstring(InB.y));
        // A drop would be logged between the leave and the end, so a leave as the last entry but
        // one proves there was none. Only 14 characters are compared, because the mode and effect
        // behind them may differ between the two cases.
        EXPECT_EQ(F.Log.end()[-2].substr(0, 14), L"B leave from A") << "no drop";
        EXPECT_EQ(TVclDragTrees::Numbers(F.A), (std::vector<int>{0, 1, 2}));
        EXPECT_TRUE((F.A.TreeStates() & VclDragStates).Empty());
    }
}

TEST(VTreeVclDrag, EscCancelsTheDrag) {
    TVclDragTrees F;
    F.Press(F.A, 0);
    // One move straight to B both passes the threshold and makes B the target, so there is a drag
    // under way to cancel.
    TVclDragTrees::Move(TVclDragTrees::LabelPoint(F.B, 2));
    ASSERT_EQ(F.B.DropTargetNode(), TVclDragTrees::NodeAt(F.B, 2));
    // The message loop hands the key to the window that holds the mouse.
    PostMessageW(F.A.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    // The key is posted because a sent message goes straight to the window procedure and never
    // passes through this loop.
    Application->ProcessMessages();

    EXPECT_EQ(F.Log.end()[-2], L"B leave from A on 1");
    // The end has no target. Its coordinates are left out of the comparison.
    EXPECT_EQ(F.Log.back().substr(0, 14), L"A end on none ");
    EXPECT_EQ(F.B.DropTargetNode(), nullptr);
    EXPECT_EQ(TVclDragTrees::Numbers(F.B), (std::vector<int>{10, 11, 12}));
    EXPECT_FALSE(F.A.Dragging());
    EXPECT_TRUE((F.A.TreeStates() & VclDragStates).Empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(VTreeVclDrag, TheDragObjectOfOnStartDragIsTheSourceOverTheDraggingTreeOnly) {
    TVclDragTrees F;
    F.A.OnStartDrag = [](TObject* Sender, TDragObject*& DragObject) {
        DragObject = new TDragControlObjectEx(static_cast<TControl*>(Sender));
    };
    F.Press(F.A, 0);
    // Already set by the press, so OnStartDrag runs then and does not wait for the threshold.
    EXPECT_TRUE(F.A.TreeStates().Contains(tsUserDragObject));
    TVclDragTrees::Move(TVclDragTrees::LabelPoint(F.A, 1));
    const TPoint Drop = TVclDragTrees::LabelPoint(F.B, 2);
    TVclDragTrees::Move(Drop);
    TVclDragTrees::Release(Drop);
    // Eight entries as in a plain drag; the size is asserted first because the lines below index
    // into the log.
    ASSERT_EQ(F.Log.size(), 8u);
    EXPECT_EQ(F.Log[0], L"A enter from drag object on 1");
    // B hears the tree itself as the source although a drag object is in use, so the cast in
    // OnDragDrop succeeds and the node moves.
    EXPECT_EQ(F.Log[3], L"B enter from A on 1");
    EXPECT_EQ(F.Log[6], L"B drop from A on 1");
    EXPECT_EQ(TVclDragTrees::Numbers(F.B), (std::vector<int>{10, 11, 12, 0}));
    EXPECT_TRUE((F.A.TreeStates() & VclDragStates).Empty());
}
