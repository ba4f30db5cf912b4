// Drags of nodes between two trees through the trees' drop targets, the
// drop mode, the reference formats, pasting after a cut, and the class
// library's drags (dtVCL) driven through the window that holds the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "vtree/ClipBoard.h"
#include "vtree/DataObject.h"
#include "vtree/DragnDrop.h"
#include "vtree/StringTree.h"

namespace {

// A string tree whose nodes carry a number, written into every node chunk,
// and whose shell drag loop is played against another tree's drop target.
class TDndTree : public TVirtualStringTree {
public:
    // The int in a node's data is its identity throughout these tests. The three handlers use it
    // as the text and as the node's saved content, so a node that was copied or pasted can still
    // be told by its number.
    explicit TDndTree(TComponent* AOwner) : TVirtualStringTree(AOwner) {
        SetNodeDataType<int>();
        OnGetText = [](TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex, TVSTTextType, String& Text) {
            Text = L"Node " + std::to_wstring(*Sender->GetNodeData<int>(Node));
        };
        // Saving and loading must stay in step: four bytes are written for a node and the same
        // four are read back, and both sides skip the null node, so the stream position never
        // drifts between them.
        OnSaveNode = [](TBaseVirtualTree* Sender, PVirtualNode Node, TStream* Stream) {
            if (Node) Stream->WriteBuffer(Sender->GetNodeData<int>(Node), sizeof(int));
        };
        OnLoadNode = [](TBaseVirtualTree* Sender, PVirtualNode Node, TStream* Stream) {
            if (Node) Stream->ReadBuffer(Sender->GetNodeData<int>(Node), sizeof(int));
        };
    }
    using TBaseVirtualTree::ChooseDropEffect;
    using TBaseVirtualTree::DetermineDropMode;

    // Where the drag loop drops: the tree, the screen point and the keys.
    TBaseVirtualTree* DropTree = nullptr;
    // A screen point, as IDropTarget expects, not a client point of the tree.
    POINTL DropPoint{};
    DWORD DropKeys = 0;

protected:
    // Plays the whole shell drag in one call, with no mouse and no modal loop: enter, over and
    // drop at one point. DropTree must be set before a drag starts. Drop is called even when
    // DragOver was refused, so a test sees whether the target itself turns the drop away.
    void RunShellDragDrop(DWORD AllowedEffects, IDataObject* DataObject, DWORD& Effect) override {
        IDropTarget* Target = nullptr;
        ASSERT_EQ(DropTree->DragManager()->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&Target)), S_OK);
        // The effect is an in-out argument: it carries the allowed effects in and the target's
        // answer out. It is set afresh before each of the three calls, as otherwise the answer to
        // one would narrow what the next may choose from.
        Effect = AllowedEffects;
        Target->DragEnter(DataObject, DropKeys, DropPoint, &Effect);
        Effect = AllowedEffects;
        Target->DragOver(DropKeys, DropPoint, &Effect);
        Effect = AllowedEffects;
        // The override returns nothing, so Effect is the one way to tell the caller that the drop
        // failed.
        if (Target->Drop(DataObject, DropKeys, DropPoint, &Effect) != S_OK) Effect = DROPEFFECT_NONE;
        Target->Release();
    }
};

// Two trees side by side, each with top-level nodes numbered from First.
struct TTwoTrees {
    // Declared before the trees, so it is destroyed after them: the trees have no owner and sit in
    // the form only as its children.
    TForm Form{nullptr};
    TDndTree A{nullptr}, B{nullptr};
    // The effect each drop arrived with, in order; an empty list means that no drop reached either
    // tree.
    std::vector<DWORD> Effects;

    // Builds tree A with nodes 0, 1, 2 and tree B with nodes 10, 11, 12, so a number alone tells
    // which tree a node came from. A covers x from 10 to 210 and B from 250 to 450, so no point
    // lies in both.
    TTwoTrees() {
        Form.SetBounds(50, 50, 500, 300);
        int32_t First = 0;
        for (TDndTree* Tree : {&A, &B}) {
            Tree->SetParent(&Form);
            Tree->SetBounds(Tree == &A ? 10 : 250, 10, 200, 200);
            Tree->HandleNeeded();
            Tree->SetDefaultNodeHeight(18);
            // The native format is registered on both trees, since either may be the one that
            // gives or takes the nodes.
            Tree->ClipboardFormats()->Add(L"Virtual Tree Data");
            for (int32_t I = 0; I < 3; ++I) *Tree->GetNodeData<int>(Tree->AddChild(nullptr)) = First + I;
            First += 10;
            Tree->OnDragOver = [](TBaseVirtualTree*, TObject*, TShiftState, TDragState, TPoint, TDropMode, DWORD&,
                                  bool& Accept) { Accept = true; };
            // The application's answer to a drop: the nodes go after the target,
            // moved directly when the effect says move.
            Tree->OnDragDrop = [this](TBaseVirtualTree* Sender, TObject* Source, IDataObject* DataObject,
                                      const TFormatArray&, TShiftState, TPoint, DWORD& Effect, TDropMode) {
                // Recorded before the data is processed, so the log holds the effect the tree
                // chose, whatever the processing makes of it.
                Effects.push_back(Effect);
                Sender->ProcessOLEData(static_cast<TBaseVirtualTree*>(Source), DataObject, Sender->DropTargetNode(),
                                       amInsertAfter, Effect == DROPEFFECT_MOVE);
            };
        }
    }

    // Walks the top level only: a child of a node would not show up in the result.
    static std::vector<int> Numbers(TBaseVirtualTree& Tree) {
        std::vector<int> Result;
        for (PVirtualNode Node = Tree.GetFirstChild(nullptr); Node; Node = Tree.GetNextSibling(Node))
            Result.push_back(*Tree.GetNodeData<int>(Node));
        return Result;
    }

    // Index counts from 0 and must be below the number of top-level nodes, since the walk does not
    // check for the end.
    static PVirtualNode NodeAt(TBaseVirtualTree& Tree, int32_t Index) {
        PVirtualNode Node = Tree.GetFirstChild(nullptr);
        for (int32_t I = 0; I < Index; ++I) Node = Tree.GetNextSibling(Node);
        return Node;
    }
    // The screen point on the label of Tree's top-level node Index.
    static POINTL LabelPoint(TBaseVirtualTree& Tree, int32_t Index) {
        // The last argument asks for the label's rectangle and not the whole row's, so the middle
        // of it is a point on the text. The rectangle is in client coordinates and has to be
        // converted for the drop target.
        const TRect R = Tree.GetDisplayRect(NodeAt(Tree, Index), NoColumn, true);
        const TPoint P = Tree.ClientToScreen(TPoint{(R.left + R.right) / 2, (R.top + R.bottom) / 2});
        return {P.x, P.y};
    }
};

}  // namespace

// Node 0 of A is selected and dropped on the third node of A or B. Without keys the drag moves
// within one tree and copies between two; Ctrl and Shift override that. The table holds the
// numbers expected in both trees afterwards.
TEST(VTreeDragDrop, DraggingTheSelectionMovesOrCopiesItOntoTheDropTarget) {
    struct TCase {
        const char* Name;
        bool SameTree;
        DWORD Keys;
        DWORD Effect;
        std::vector<int> A, B;
    };
    // In the first case node 0 leaves its place and lands after node 2, giving 1, 2, 0. With Ctrl
    // the original stays as well, giving 0, 1, 2, 0. Dropped on B, it follows node 12.
    const TCase Cases[] = {
        {"within one tree a drag moves", true, 0, DROPEFFECT_MOVE, {1, 2, 0}, {10, 11, 12}},
        {"into another tree a drag copies", false, 0, DROPEFFECT_COPY, {0, 1, 2}, {10, 11, 12, 0}},
        {"Ctrl copies within one tree", true, MK_CONTROL, DROPEFFECT_COPY, {0, 1, 2, 0}, {10, 11, 12}},
        {"Shift moves into another tree", false, MK_SHIFT, DROPEFFECT_MOVE, {1, 2}, {10, 11, 12, 0}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new pair for each case, because a drop changes the trees.
        TTwoTrees F;
        TDndTree& Target = Case.SameTree ? F.A : F.B;
        F.A.SetSelected(F.A.GetFirstChild(nullptr), true);
        F.A.DropTree = &Target;
        F.A.DropPoint = TTwoTrees::LabelPoint(Target, 2);
        F.A.DropKeys = Case.Keys;
        // The overridden drag loop runs inside this call, so the drop is over when it returns and
        // the results can be checked at once.
        F.A.BeginDrag(true);
        // Comparing the whole list also proves that there was exactly one drop.
        EXPECT_EQ(F.Effects, std::vector<DWORD>{Case.Effect});
        EXPECT_EQ(TTwoTrees::Numbers(F.A), Case.A);
        EXPECT_EQ(TTwoTrees::Numbers(F.B), Case.B);
        EXPECT_FALSE(F.A.Dragging());
        EXPECT_EQ(Target.DropTargetNode(), nullptr);
    }
}

// The drag loop calls Drop in spite of the refusal, so the empty effect list shows that the tree
// remembers the refusal and does not raise OnDragDrop.
TEST(VTreeDragDrop, ARefusedDragOverDropsNothing) {
    TTwoTrees F;
    F.B.OnDragOver = [](TBaseVirtualTree*, TObject*, TShiftState, TDragState, TPoint, TDropMode, DWORD&,
                        bool& Accept) { Accept = false; };
    F.A.SetSelected(F.A.GetFirstChild(nullptr), true);
    F.A.DropTree = &F.B;
    F.A.DropPoint = TTwoTrees::LabelPoint(F.B, 0);
    F.A.BeginDrag(true);
    EXPECT_TRUE(F.Effects.empty());
    EXPECT_EQ(TTwoTrees::Numbers(F.A), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(TTwoTrees::Numbers(F.B), (std::vector<int>{10, 11, 12}));
}

TEST(VTreeDragDrop, TheDropModeFollowsThePointOnTheNode) {
    TTwoTrees F;
    PVirtualNode Node = F.A.GetFirstChild(nullptr);
    Node = F.A.GetNextSibling(Node);  // rows 18 to 36
    const TRect Label = F.A.GetDisplayRect(Node, NoColumn, true);
    // Right of the text but still in the row, where the height within the row decides between
    // above and below.
    const int32_t Beside = Label.right + 20;
    struct TCase {
        const char* Name;
        TPoint P;
        bool ShowDropmark;
        TDropMode Mode;
    };
    // The row runs from 18 to 36, so 20 lies in its upper half, 34 in its lower half, and 27, the
    // exact middle, counts as lower. The three rows end at 54, which leaves 150 below the last
    // node. Without the drop mark there is no above or below, and a point beside the label counts
    // as on the node.
    const TCase Cases[] = {
        {"on the label", {(Label.left + Label.right) / 2, 20}, true, dmOnNode},
        {"beside the label, upper half", {Beside, 20}, true, dmAbove},
        {"beside the label, on the middle", {Beside, 27}, true, dmBelow},
        {"beside the label, lower half", {Beside, 34}, true, dmBelow},
        {"beside the label without a drop mark", {Beside, 20}, false, dmOnNode},
        {"below the last node", {Beside, 150}, true, dmNowhere},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TVTPaintOptions Paint = F.A.TreeOptions()->PaintOptions();
        if (Case.ShowDropmark) Paint.Include(toShowDropmark); else Paint.Exclude(toShowDropmark);
        F.A.TreeOptions()->SetPaintOptions(Paint);
        THitInfo HitInfo;
        F.A.GetHitTestInfoAt(Case.P.x, Case.P.y, true, HitInfo);
        // The whole row this time, not the label. It stays empty when the point hits no node.
        TRect R{};
        if (HitInfo.HitNode) R = F.A.GetDisplayRect(HitInfo.HitNode, NoColumn, false);
        EXPECT_EQ(F.A.DetermineDropMode(Case.P, HitInfo, R), Case.Mode);
    }
}

// Tree A is asked each time, as the target. A source equal to A is a drag within one tree, B is
// another tree, and null is a drag that comes from no tree.
TEST(VTreeDragDrop, TheDropEffectFollowsTheModifierKeys) {
    TTwoTrees F;
    const DWORD All = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    struct TCase {
        TBaseVirtualTree* Source;
        TShiftState Shift;
        DWORD Allowed, Effect;
    };
    // With no tree as the source and no keys, the allowed effects come back as they were, even
    // with two bits set. The last row asks for a link with Alt where linking is not allowed, and
    // falls back to a copy.
    const TCase Cases[] = {
        {&F.A, {}, All, DROPEFFECT_MOVE},
        {&F.B, {}, All, DROPEFFECT_COPY},
        {nullptr, {}, DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_MOVE | DROPEFFECT_LINK},
        {&F.B, {ssCtrl, ssShift}, All, DROPEFFECT_LINK},
        {&F.A, {ssCtrl}, All, DROPEFFECT_COPY},
        {&F.B, {ssShift}, All, DROPEFFECT_MOVE},
        {&F.B, {ssAlt}, All, DROPEFFECT_LINK},
        {&F.B, {ssAlt}, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(F.A.ChooseDropEffect(Case.Source, Case.Shift, {0, 0}, Case.Allowed), Case.Effect);
}

namespace {

// A data object that offers one global block under one format. The block may
// be handed out with a tail: bytes that follow it in memory past its size,
// there for a reader that ignores the size to find.
class TBlockDataObject : public TInterfacedObject<IDataObject, IID_IDataObject> {
public:
    // Bytes is what the block officially holds; Tail is laid directly behind it and lies outside
    // the size that GlobalSize reports.
    TBlockDataObject(CLIPFORMAT Format, std::vector<Byte> Bytes, std::vector<Byte> Tail = {})
        : FFormat(Format), FBytes(std::move(Bytes)), FTail(std::move(Tail)) {}

    // Whether every block handed out so far kept its tail behind it.
    bool TailKept() const { return FTailKept; }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* Format, STGMEDIUM* Medium) override {
        // A refused format leaves Medium untouched.
        if (QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
        // Written whole, then shrunk in place to the block's own size.
        HGLOBAL Block = GlobalAlloc(GMEM_FIXED, FBytes.size() + FTail.size());
        // The block is fixed, so its handle is also its address and needs no GlobalLock.
        std::memcpy(Block, FBytes.data(), FBytes.size());
        auto* const TailStart = static_cast<Byte*>(Block) + FBytes.size();
        if (!FTail.empty()) std::memcpy(TailStart, FTail.data(), FTail.size());
        // Without flags the resize may not move the block, so success gives back the same handle.
        // The size must now be exactly that of Bytes, as a block rounded up would make part of the
        // tail legitimate data. One failure marks the object for good.
        if (GlobalReAlloc(Block, FBytes.size(), 0) != Block || GlobalSize(Block) != FBytes.size() ||
            (!FTail.empty() && std::memcmp(TailStart, FTail.data(), FTail.size()) != 0))
            FTailKept = false;
        *Medium = {};
        // The medium was cleared first, so it names no releasing object: the block belongs to the
        // receiver, and ReleaseStgMedium frees it.
        Medium->tymed = TYMED_HGLOBAL;
        Medium->hGlobal = Block;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Matches the format and the storage only; aspect and index are not looked at. The storage is
    // a bit mask, so a request that allows others besides a global block is also met.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* Format) override {
        return Format->cfFormat == FFormat && (Format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // The formats cannot be listed, so a reader has to ask for the one it wants by name.
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    CLIPFORMAT FFormat;
    std::vector<Byte> FBytes, FTail;
    bool FTailKept = true;
};

// A reference to Tree in Process, padded with zeros to at least Size bytes.
std::vector<Byte> ReferenceBytes(DWORD Process, const void* Tree, size_t Size) {
    TVTReference Reference{Process, 0, const_cast<void*>(Tree)};
    // At least a full reference is built even when Size is smaller, so the copy below always fits.
    // The caller cuts the result at Size and uses the rest as the tail.
    std::vector<Byte> Bytes(std::max(Size, sizeof(Reference)));
    std::memcpy(Bytes.data(), &Reference, sizeof(Reference));
    return Bytes;
}

}  // namespace

// A block shorter than a reference names no tree, even where the memory past
// its end holds the rest of a reference to a live tree of this process.
TEST(VTreeDragDrop, OnlyAReferenceToALiveTreeOfThisProcessNamesASourceTree) {
    TTwoTrees F;
    int NotATree = 0;
    // Once it is a void pointer the address has lost its type, so the cast fixes which base
    // class's address goes into the reference.
    const void* Tree = static_cast<TCustomControl*>(&F.A);
    const DWORD Process = GetCurrentProcessId();
    struct TCase {
        const char* Name;
        DWORD Process;
        const void* Tree;
        size_t Size;
        TBaseVirtualTree* Expected;
    };
    // A reference takes 16 bytes here: the process, a zero and the address, which starts at byte
    // 8. A size of 8 therefore leaves out the whole address, 12 cuts it in half and 15 drops its
    // last byte, while 24 adds eight zeros that must do no harm.
    const TCase Cases[] = {
        {"a tree of this process", Process, Tree, 16, &F.A},
        {"a block longer than a reference", Process, Tree, 24, &F.A},
        {"another process", Process + 4, Tree, 16, nullptr},
        {"an address that is no tree", Process, &NotATree, 16, nullptr},
        {"a block too short for the address", Process, Tree, 8, nullptr},
        {"a block with half the address", Process, Tree, 12, nullptr},
        {"a block one byte short", Process, Tree, 15, nullptr},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::vector<Byte> Bytes = ReferenceBytes(Case.Process, Case.Tree, Case.Size);
        // With a size of 12, bytes 0 to 11 become the block and bytes 12 to 15 the tail. A reader
        // that ignored the size would find the full reference and return the tree, which the test
        // would catch.
        auto* Data = new TBlockDataObject(CF_VTREFERENCE, {Bytes.begin(), Bytes.begin() + Case.Size},
                                          {Bytes.begin() + Case.Size, Bytes.end()});
        // The test holds a reference of its own, so the object outlives the call and TailKept can
        // still be asked.
        Data->AddRef();
        EXPECT_EQ(TVTDragManager::GetTreeFromDataObject(Data), Case.Expected);
        // Without this check a null result would prove nothing, since the missing bytes might
        // simply not have been there.
        EXPECT_TRUE(Data->TailKept()) << "the memory past the block holds the rest of the reference";
        Data->Release();
    }
}

// Native data in a global block is read after its byte count; a count that
// runs past the block inserts nothing.
TEST(VTreeDragDrop, NativeDataInAGlobalBlockIsReadAfterItsByteCount) {
    TTwoTrees F;
    F.A.SetSelected(F.A.GetFirstChild(nullptr), true);
    FORMATETC Format{CF_VIRTUALTREE, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM Medium{};
    ASSERT_EQ(F.A.RenderOLEData(Format, Medium, false), S_OK);
    // A global block may be larger than what was asked for, so bytes after the nodes can be
    // included here; the count in front tells where the data ends.
    std::vector<Byte> Rendered(GlobalSize(Medium.hGlobal));
    std::memcpy(Rendered.data(), GlobalLock(Medium.hGlobal), Rendered.size());
    GlobalUnlock(Medium.hGlobal);
    // Rendered is a copy by now, so the block can go before the test hands the bytes out again.
    ReleaseStgMedium(&Medium);
    // Eight bytes in all: a count of 1000 and four zeros, far less than the count promises.
    std::vector<Byte> Overrun(8, 0);
    const int32_t Count = 1000;
    std::memcpy(Overrun.data(), &Count, sizeof(Count));
    const struct {
        const std::vector<Byte>& Block;
        bool Inserted;
    } Cases[] = {{Rendered, true}, {Overrun, false}};
    // Both cases use the same tree B. The first adds node 0 after 12, and the second must leave
    // that list as it is, which is why one expected list serves both.
    for (const auto& Case : Cases) {
        IDataObject* Data = new TBlockDataObject(CF_VIRTUALTREE, Case.Block);
        Data->AddRef();
        // The source is null, so the nodes have to be read from the block and cannot be taken from
        // a tree.
        EXPECT_EQ(F.B.ProcessOLEData(nullptr, Data, nullptr, amAddChildLast, false), Case.Inserted);
        EXPECT_EQ(TTwoTrees::Numbers(F.B), (std::vector<int>{10, 11, 12, 0}));
        Data->Release();
    }
}

TEST(VTreeDragDrop, AReadOnlyTreeAnswersThatItTookNothing) {
    TTwoTrees F;
    F.A.SetSelected(F.A.GetFirstChild(nullptr), true);
    IDataObject* Data = new TVTDataObject(&F.A, false);
    Data->AddRef();
    // The same call succeeds while the tree is still writable, so the refusal below can only come
    // from toReadOnly.
    EXPECT_TRUE(F.B.ProcessOLEData(&F.A, Data, nullptr, amAddChildLast, false));
    F.B.TreeOptions()->SetMiscOptions(F.B.TreeOptions()->MiscOptions() | toReadOnly);
    EXPECT_FALSE(F.B.ProcessOLEData(&F.A, Data, nullptr, amAddChildLast, false));
    EXPECT_EQ(TTwoTrees::Numbers(F.B), (std::vector<int>{10, 11, 12, 0}));
    Data->Release();
}

// A cut leaves the source in a pending state until a paste completes it. The test pastes into
// another tree, tries a second paste, and then cuts and pastes within one tree.
TEST(VTreeDragDrop, PastingAfterACutMovesTheNodesOnce) {
    TTwoTrees F;
    F.A.SetSelected(F.A.GetFirstChild(nullptr), true);
    F.A.CutToClipboard();
    ASSERT_TRUE(F.A.TreeStates().Contains(tsCutPending));
    EXPECT_TRUE(F.B.PasteFromClipboard());
    F.B.PasteFromClipboard();  // the cut is done: nothing is moved again
    EXPECT_EQ(TTwoTrees::Numbers(F.A), (std::vector<int>{1, 2}));
    EXPECT_EQ(TTwoTrees::Numbers(F.B), (std::vector<int>{10, 11, 12, 0}));
    EXPECT_FALSE(F.A.TreeStates().Contains(tsCutPending));

    // Within one tree the cut nodes move to the focused node and stay.
    F.A.SetSelected(F.A.GetFirstChild(nullptr), true);
    // Tree A now holds 1 and 2. Node 1 is cut and pasted after the focused node 2, which gives 2,
    // 1.
    F.A.CutToClipboard();
    F.A.SetFocusedNode(F.A.GetLastChild(nullptr));
    F.A.SetDefaultPasteMode(amInsertAfter);
    EXPECT_TRUE(F.A.PasteFromClipboard());
    EXPECT_EQ(TTwoTrees::Numbers(F.A), (std::vector<int>{2, 1}));
    EXPECT_FALSE(F.A.TreeStates().Contains(tsCutPending));
    // Empties the clipboard while the trees are still alive, so that no data object of theirs
    // stays on it after the test.
    OleSetClipboard(nullptr);
}

// Nodes pasted after a target follow it in the order they had.
TEST(VTreeDragDrop, PastedNodesFollowTheTargetInTheirOrder) {
    TTwoTrees F;
    // Needed for the three nodes to be selected together.
    F.A.TreeOptions()->SetSelectionOptions({toMultiSelect});
    for (int32_t I = 0; I < 3; ++I) F.A.SetSelected(TTwoTrees::NodeAt(F.A, I), true);
    F.A.CopyToClipboard();
    F.B.SetFocusedNode(F.B.GetFirstChild(nullptr));
    F.B.SetDefaultPasteMode(amInsertAfter);
    EXPECT_TRUE(F.B.PasteFromClipboard());
    // Inserting each node directly after node 10 in turn would reverse them to 2, 1, 0; the
    // expected list rules that out.
    EXPECT_EQ(TTwoTrees::Numbers(F.B), (std::vector<int>{10, 0, 1, 2, 11, 12}));
    OleSetClipboard(nullptr);
}

// The source side of the shell's drag loop: Esc or both buttons together cancel, one button held
// continues, and no button held drops.
TEST(VTreeDragDrop, TheDragManagerCancelsContinuesOrDropsByTheButtons) {
    TTwoTrees F;
    IDropSource* Source = nullptr;
    ASSERT_EQ(F.A.DragManager()->QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&Source)), S_OK);
    EXPECT_EQ(Source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(Source->QueryContinueDrag(FALSE, MK_LBUTTON | MK_RBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(Source->QueryContinueDrag(FALSE, MK_RBUTTON), S_OK);
    EXPECT_EQ(Source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(Source->GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
    Source->Release();
}

namespace {

// The two trees with the class library's drag, on a shown form, and a log
// of what their events heard.
struct TVclDragTrees : TTwoTrees {
    std::vector<String> Log;
    TBaseVirtualTree* Refusing = nullptr;  // the tree whose OnDragOver refuses

    // Runs after the base constructor and replaces its OnDragOver and OnDragDrop, so Effects stays
    // empty here and Log takes its place. The drop mark is turned on because the modes above and
    // below depend on it.
    TVclDragTrees() {
        for (TDndTree* Tree : {&A, &B}) {
            Tree->SetDragType(dtVCL);
            Tree->TreeOptions()->SetPaintOptions(Tree->TreeOptions()->PaintOptions() | toShowDropmark);
            Tree->OnDragAllowed = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& Allowed) { Allowed = true; };
            Tree->OnDragOver = [this](TBaseVirtualTree* Sender, TObject* Source, TShiftState, TDragState State,
                                      TPoint, TDropMode Mode, DWORD& Effect, bool& Accept) {
                // Indexed by the drag state's value, so the words must stand in the order of
                // TDragState.
                static const wchar_t* const States[] = {L"enter", L"leave", L"move"};
                Log.push_back(Name(Sender) + L" " + States[State] + L" from " + Name(Source) + L" " + ModeName(Mode) +
                              L" " + std::to_wstring(Effect));
                // Refusing is read at each event, so a test can set it after construction.
                Accept = Sender != Refusing;
            };
            // The dragged nodes go where the drop mode says.
            Tree->OnDragDrop = [this](TBaseVirtualTree* Sender, TObject* Source, IDataObject* DataObject,
                                      const TFormatArray& Formats, TShiftState, TPoint, DWORD& Effect, TDropMode Mode) {
                // The suffixes appear only if a data object or formats came along. Expected
                // entries without them therefore also state that a drag of the class library
                // brings neither.
                Log.push_back(Name(Sender) + L" drop from " + Name(Source) + L" " + ModeName(Mode) + L" " +
                              std::to_wstring(Effect) + (DataObject ? L" data" : L"") +
                              (Formats.empty() ? L"" : L" formats"));
                // A source that is a drag object and no tree has no nodes to move, so such a drop
                // is logged and nothing more.
                auto* From = dynamic_cast<TBaseVirtualTree*>(Source);
                if (!From) return;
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

    // The trees are compared first; a null object falls through both comparisons and the cast, and
    // gives none.
    String Name(TObject* Object) const {
        if (Object == &A) return L"A";
        if (Object == &B) return L"B";
        return dynamic_cast<TDragObject*>(Object) ? L"drag object" : L"none";
    }
    static String ModeName(TDropMode Mode) {
        static const wchar_t* const Modes[] = {L"nowhere", L"above", L"on", L"below"};
        return Modes[Mode];
    }

    static TPoint LabelAt(TBaseVirtualTree& Tree, int32_t Index) {
        const POINTL P = LabelPoint(Tree, Index);
        return {P.x, P.y};
    }
    // The screen point right of the label of node Index, in its upper half.
    static TPoint BesideUpperHalf(TBaseVirtualTree& Tree, int32_t Index) {
        const TRect R = Tree.GetDisplayRect(NodeAt(Tree, Index), NoColumn, true);
        // Two pixels below the top of a row 18 high, so well inside its upper half.
        return Tree.ClientToScreen(TPoint{R.right + 20, R.top + 2});
    }
    // The left button goes down on the label of node Index of Tree.
    void Press(TBaseVirtualTree& Tree, int32_t Index) {
        const TPoint P = LabelAt(Tree, Index);
        // The real cursor is put where the message says, so code that reads the cursor position
        // and code that reads the message agree.
        SetCursorPos(P.x, P.y);
        const TPoint Client = Tree.ScreenToClient(P);
        SendMessageW(Tree.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Client.x, Client.y));
    }
    // Mouse messages go to the window that holds the mouse, in its client coordinates.
    static void SendToCapture(UINT Msg, TPoint P) {
        // Looked up for every message, because the capture can change hands during a drag. The
        // assertion ends only this helper, not the calling test.
        HWND Capture = GetCapture();
        ASSERT_NE(Capture, nullptr);
        ScreenToClient(Capture, &P);
        // A move reports the left button as held, while the release reports no button.
        SendMessageW(Capture, Msg, Msg == WM_MOUSEMOVE ? MK_LBUTTON : 0, MAKELPARAM(P.x, P.y));
    }
    static void Move(TPoint P) {
        SetCursorPos(P.x, P.y);
        SendToCapture(WM_MOUSEMOVE, P);
    }
    static void Release(TPoint P) { SendToCapture(WM_LBUTTONUP, P); }
};

// Every one of these must be gone once a drag is over, however it ended.
const TVirtualTreeStates VclDragStates{tsVCLDragPending, tsVCLDragging, tsVCLDragFinished, tsUserDragObject};

}  // namespace

TEST(VTreeVclDrag, NodesDragToAnotherTreeOnceTheMouseHasPassedTheThreshold) {
    TVclDragTrees F;
    F.Press(F.A, 0);
    EXPECT_TRUE(F.A.TreeStates().Contains(tsVCLDragPending));
    EXPECT_FALSE(F.A.TreeStates().Contains(tsLeftButtonDown)) << "the press ends: the drag holds the mouse";
    EXPECT_TRUE(F.A.Dragging());
    const TPoint Start = TVclDragTrees::LabelAt(F.A, 0);
    // Four pixels each way is still within the threshold, so the drag is pending and no event has
    // been raised.
    TVclDragTrees::Move({Start.x + 4, Start.y + 4});
    EXPECT_TRUE(F.Log.empty()) << "the drag waits for the threshold";

    TVclDragTrees::Move(TVclDragTrees::LabelAt(F.A, 1));
    EXPECT_TRUE(F.A.TreeStates().Contains(tsVCLDragging));
    EXPECT_FALSE(F.A.TreeStates().Contains(tsVCLDragPending));
    // Beside the label of node 11 in its upper half, so the drop mode is above and the node lands
    // before 11.
    const TPoint Drop = TVclDragTrees::BesideUpperHalf(F.B, 1);
    TVclDragTrees::Move(Drop);
    EXPECT_EQ(F.B.DropTargetNode(), TVclDragTrees::NodeAt(F.B, 1));
    TVclDragTrees::Release(Drop);

    const TPoint InB = F.B.ScreenToClient(Drop);
    const String End = L"A end on B at " + std::to_wstring(InB.x) + L"," + std::to_wstring(InB.y);
    // The number at the end is the effect: 2 is a move, offered over the source itself, and 1 is a
    // copy, offered over the other tree. The target hears a leave before the drop. Node 0 still
    // disappears from A, as this fixture's drop handler moves nodes whatever the effect says.
    EXPECT_EQ(F.Log, (std::vector<String>{L"A enter from A on 2", L"A move from A on 2", L"A leave from A on 2",
                                          L"B enter from A above 1", L"B move from A above 1",
                                          L"B leave from A above 1", L"B drop from A above 1", End}));
    EXPECT_EQ(TVclDragTrees::Numbers(F.A), (std::vector<int>{1, 2}));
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
        // With these B has 23 rows of 18, or 414 pixels in a tree 200 high, so there is something
        // to scroll.
        for (int32_t I = 0; I < 20; ++I) *F.B.GetNodeData<int>(F.B.AddChild(nullptr)) = 20 + I;
        F.Press(F.A, 0);
        TVclDragTrees::Move(TVclDragTrees::LabelAt(F.A, 1));
        // Checked first over the accepting source, so the cursor seen later is known to come from
        // the refusal.
        EXPECT_NE(GetCursor(), Screen->Cursors(crNoDrop)) << "the source accepts";
        const TPoint Drop = Case.AtTheBottomEdge ? F.B.ClientToScreen(TPoint{50, F.B.ClientHeight() - 4})
                                                 : TVclDragTrees::LabelAt(F.B, 2);
        TVclDragTrees::Move(Drop);
        EXPECT_EQ(GetCursor(), Screen->Cursors(crNoDrop));
        TVclDragTrees::Release(Drop);

        const TPoint InB = F.B.ScreenToClient(Drop);
        EXPECT_EQ(F.Log.back(), L"A end on none at " + std::to_wstring(InB.x) + L"," + std::to_wstring(InB.y));
        // The entry before the last is a leave where a drop would otherwise stand. Only the first
        // 14 characters are compared, leaving out the mode and effect.
        EXPECT_EQ(F.Log.end()[-2].substr(0, 14), L"B leave from A") << "no drop";
        EXPECT_EQ(TVclDragTrees::Numbers(F.A), (std::vector<int>{0, 1, 2}));
        EXPECT_TRUE((F.A.TreeStates() & VclDragStates).Empty());
    }
}

TEST(VTreeVclDrag, EscCancelsTheDrag) {
    TVclDragTrees F;
    F.Press(F.A, 0);
    TVclDragTrees::Move(TVclDragTrees::LabelAt(F.B, 2));
    // The target has to be set here, or finding it cleared after Esc would mean nothing.
    ASSERT_EQ(F.B.DropTargetNode(), TVclDragTrees::NodeAt(F.B, 2));
    // The message loop hands the key to the window that holds the mouse.
    PostMessageW(F.A.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    Application->ProcessMessages();

    EXPECT_EQ(F.Log.end()[-2], L"B leave from A on 1");
    // The end event names no target; its coordinates are cut off the comparison.
    EXPECT_EQ(F.Log.back().substr(0, 14), L"A end on none ");
    EXPECT_EQ(F.B.DropTargetNode(), nullptr);
    EXPECT_EQ(TVclDragTrees::Numbers(F.B), (std::vector<int>{10, 11, 12}));
    EXPECT_FALSE(F.A.Dragging());
    EXPECT_TRUE((F.A.TreeStates() & VclDragStates).Empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

// A drag object supplied by OnStartDrag is passed as the source to the dragging tree's own events,
// while another tree is given the dragging tree, which lets it reach the nodes.
TEST(VTreeVclDrag, TheDragObjectOfOnStartDragIsTheSourceOverTheDraggingTreeOnly) {
    TVclDragTrees F;
    F.A.OnStartDrag = [](TObject* Sender, TDragObject*& DragObject) {
        DragObject = new TDragControlObjectEx(static_cast<TControl*>(Sender));
    };
    F.Press(F.A, 0);
    EXPECT_TRUE(F.A.TreeStates().Contains(tsUserDragObject));
    TVclDragTrees::Move(TVclDragTrees::LabelAt(F.A, 1));
    const TPoint Drop = TVclDragTrees::LabelAt(F.B, 2);
    TVclDragTrees::Move(Drop);
    TVclDragTrees::Release(Drop);
    // Enter, move and leave for A, the same three for B, then the drop and the end. The assertion
    // also guards the indexes used below.
    ASSERT_EQ(F.Log.size(), 8u);
    // The effect is 1 here and not 2 as in a plain drag over A: the source is the drag object and
    // not the tree itself, so it does not count as a drag within one tree.
    EXPECT_EQ(F.Log[0], L"A enter from drag object on 1");
    EXPECT_EQ(F.Log[3], L"B enter from A on 1");
    EXPECT_EQ(F.Log[6], L"B drop from A on 1");
    // The mode is on the node, which the drop handler treats as after, so node 0 follows 12.
    EXPECT_EQ(TVclDragTrees::Numbers(F.B), (std::vector<int>{10, 11, 12, 0}));
    EXPECT_TRUE((F.A.TreeStates() & VclDragStates).Empty());
}

TEST(VTreeVclDrag, ACollapsedParentUnderTheDragOpens) {
    TVclDragTrees F;
    PVirtualNode Parent = TVclDragTrees::NodeAt(F.B, 1);
    *F.B.GetNodeData<int>(F.B.AddChild(Parent)) = 99;
    F.B.SetAutoExpandDelay(0);
    F.Press(F.A, 0);
    TVclDragTrees::Move(TVclDragTrees::LabelAt(F.B, 1));
    // The node opens while messages are handled, not within the move itself, so the test pumps
    // them until it is open or the limit runs out.
    EXPECT_TRUE(PumpUntil([&] { return F.B.Expanded(Parent); }, 1000));
    // Ends the drag without a drop, so it is not still running when the trees are destroyed.
    F.A.EndDrag(false);
    EXPECT_FALSE(F.A.Dragging());
}
