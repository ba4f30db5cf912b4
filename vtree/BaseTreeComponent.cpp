// The tree as a component and a window: assignment, loading, rescaling,
// window creation, node order and the hint messages.
#include "frame/ActnList.h"
#include "frame/Menus.h"
#include "frame/Themes.h"
#include "vtree/BaseTree.h"

#include "vtree/ClipBoard.h"

// ---- Clipboard formats ---------------------------------------------------------------

TClipboardFormats::TClipboardFormats(TBaseVirtualTree* AOwner) : FOwner(AOwner) {
    SetSorted(true);
    SetDuplicates(dupIgnore);
}

int32_t TClipboardFormats::AddObject(const String& S, TObject* AObject) {
    return OffersFormat(S) ? TStringList::AddObject(S, AObject) : -1;
}

void TClipboardFormats::InsertObject(int32_t Index, const String& S, TObject* AObject) {
    if (OffersFormat(S)) TStringList::InsertObject(Index, S, AObject);
}

bool TClipboardFormats::OffersFormat(const String& S) const {
    WORD Format = 0;
    TVirtualTreeClass TreeClass = TClipboardFormatList::FindFormat(S, Format);
    return TreeClass && TreeClass(FOwner);
}

// ---- Assignment and loading ----------------------------------------------------------

void TBaseVirtualTree::Assign(TPersistent* Source) {
    auto Tree = dynamic_cast<TBaseVirtualTree*>(Source);
    if (!Tree || TreeOptions()->MiscOptions().Contains(toReadOnly)) return TVTBaseAncestorVcl::Assign(Source);
    SetAlign(Tree->Align());
    SetAutoScrollDelay(Tree->AutoScrollDelay());
    SetAutoScrollInterval(Tree->AutoScrollInterval());
    SetBorderStyle(Tree->BorderStyle());
    SetChangeDelay(Tree->ChangeDelay());
    SetCheckImageKind(Tree->CheckImageKind());
    SetColor(Tree->Color());
    SetColors(Tree->Colors());
    SetDefaultNodeHeight(Tree->DefaultNodeHeight());
    SetDefaultPasteMode(Tree->DefaultPasteMode());
    SetDragImageKind(Tree->DragImageKind());
    SetEnabled(Tree->Enabled());
    SetFont(Tree->Font());
    SetHeader(Tree->Header());
    SetHintMode(Tree->HintMode());
    FHotCursor = Tree->FHotCursor;
    SetImages(Tree->Images());
    SetIndent(Tree->Indent());
    SetMargin(Tree->Margin());
    SetNodeAlignment(Tree->NodeAlignment());
    SetNodeDataSize(Tree->NodeDataSize());
    SetTreeOptions(Tree->TreeOptions());
    SetParentColor(Tree->ParentColor());
    SetParentFont(Tree->ParentFont());
    SetParentShowHint(Tree->ParentShowHint());
    SetRootNodeCount(Tree->RootNodeCount());
    SetScrollBarOptions(Tree->ScrollBarOptions());
    SetShowHint(Tree->ShowHint());
    SetStateImages(Tree->StateImages());
    SetStyleElements(Tree->StyleElements());
    SetTabStop(Tree->TabStop());
    SetVisible(Tree->Visible());
    SetSelectionCurveRadius(Tree->SelectionCurveRadius());
    SetSelectionBlendFactor(Tree->SelectionBlendFactor());
    SetEmptyListMessage(Tree->EmptyListMessage());
}

// A root node count read from a form only counted the nodes; they are made
// now, also in a read-only tree.
void TBaseVirtualTree::Loaded() {
    TVTBaseAncestorVcl::Loaded();
    HeaderLoaded();
    if (!FStates.Contains(tsNeedRootCountUpdate) || FRoot->fChildCount == 0) return;
    DoStateChange({}, {tsNeedRootCountUpdate});
    const TVTMiscOptions Misc = TreeOptions()->MiscOptions();
    TreeOptions()->InternalSetMiscOptions(Misc - toReadOnly);
    const uint32_t Count = FRoot->fChildCount;
    FRoot->fChildCount = 0;
    {
        BeginUpdate();
        TFinally End([this] { EndUpdate(); });
        SetChildCount(FRoot, Count);
    }
    if (Misc.Contains(toReadOnly)) TreeOptions()->InternalSetMiscOptions(TreeOptions()->MiscOptions() | toReadOnly);
}

// The header repairs what loading left: main column, positions, order and size.
void TBaseVirtualTree::HeaderLoaded() {
    TVTHeader* TreeHeader = Header();
    TreeHeader->EnsureValidMainColumn();
    TreeHeader->Columns()->FixPositions();
    if (TreeOptions()->AutoOptions().Contains(toAutoBidiColumnOrdering))
        TreeHeader->Columns()->ResetColumnOrder(UseRightToLeftAlignment());
    if (TreeHeader->States().Contains(hsNeedScaling))
        TreeHeader->ApplySizeConstraints();
    else
        TreeHeader->UpdateHeaderFrame();
    if (TreeHeader->Options().Contains(hoAutoResize)) TreeHeader->Columns()->FitAutoSizeColumn(true);
}

// The image lists, the pop-up menu and the header's references are the
// components a tree refers to.
void TBaseVirtualTree::Notification(TComponent* AComponent, TOperation Operation) {
    TVTBaseAncestorVcl::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == this) return;
    const bool Destroying = ComponentState().Contains(csDestroying);
    if (AComponent == FImages || AComponent == FStateImages) {
        if (AComponent == FImages) SetImages(nullptr);
        if (AComponent == FStateImages) SetStateImages(nullptr);
        if (!Destroying) Invalidate();
    } else if (AComponent == FCustomCheckImages) {
        SetCustomCheckImages(nullptr);
        if (!Destroying) Invalidate();
    } else if (FHeader && AComponent == FHeader->Images()) {
        FHeader->SetImages(nullptr);
    } else if (FHeader && AComponent == FHeader->PopupMenu()) {
        FHeader->SetPopupMenu(nullptr);
    }
}

// ---- Scale and window ----------------------------------------------------------------

void TBaseVirtualTree::ChangeScale(int M, int D, bool isDpiChange) {
    if (M != D) {
        BeginUpdate();
        TFinally End([this] { EndUpdate(); });
        ScaleNodeHeights(M, D);
        SetDefaultNodeHeight(static_cast<uint32_t>(MulDiv(static_cast<int>(FDefaultNodeHeight), M, D)));
        SetIndent(MulDiv(FIndent, M, D));
        FTextMargin = MulDiv(FTextMargin, M, D);
        FMargin = MulDiv(FMargin, M, D);
        FImagesMargin = MulDiv(FImagesMargin, M, D);
    }
    TVTBaseAncestorVcl::ChangeScale(M, D, isDpiChange);
    if (M == D) return;
    Header()->ChangeScale(M, D);
    // The tree's own check images are made anew for the new resolution.
    FreeSystemCheckImages();
    if (FCheckImageKind == ckSystemDefault && HandleAllocated()) FCheckImages = CreateSystemCheckImages();
    UpdateHeaderRect();
    BuildButtonBitmaps(true, false);
}

void TBaseVirtualTree::ScaleNodeHeights(int M, int D) {
    BeginUpdate();
    TFinally End([this] { EndUpdate(); });
    for (PVirtualNode Run = GetFirstNoInit(); Run; Run = GetNextNoInit(Run)) {
        const int64_t Height = MulDiv(static_cast<int>(Run->fNodeHeight), M, D);
        if (Run->States.Contains(vsInitialized)) {
            SetNodeHeight(Run, Height);
        } else {
            // Stored without any follow-up, but every total above the node
            // follows, so that all aggregates stay exact.
            const int64_t Difference = Height - Run->fNodeHeight;
            Run->fNodeHeight = Height;
            if (!GetEffectivelyFiltered(Run)) UpdateTotalHeight(Run, Difference, true);
        }
    }
}

// The font part of the default height; image lists do not take part yet.
void TBaseVirtualTree::AutoScaleNodeHeight() {
    if (!HandleAllocated() || !TreeOptions()->AutoOptions().Contains(toAutoChangeScale)) return;
    Canvas()->Font()->Assign(Font());
    const int32_t NewHeight = Canvas()->TextHeight(L"Tg") + FTextMargin;
    if (NewHeight == static_cast<int32_t>(FDefaultNodeHeight)) return;
    ScaleNodeHeights(NewHeight, static_cast<int>(FDefaultNodeHeight));
    SetDefaultNodeHeight(static_cast<uint32_t>(NewHeight));
}

// The frame's controls are always three-dimensional and left-to-right.
void TBaseVirtualTree::CreateParams(TCreateParams& Params) {
    TVTBaseAncestorVcl::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    switch (FScrollBarOptions->ScrollBars()) {
    case ssNone:
        break;
    case ssHorizontal:
        Params.Style |= WS_HSCROLL;
        break;
    case ssVertical:
        Params.Style |= WS_VSCROLL;
        break;
    case ssBoth:
        Params.Style |= WS_HSCROLL | WS_VSCROLL;
        break;
    }
    if (TreeOptions()->MiscOptions().Contains(toFullRepaintOnResize))
        Params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW;
    else
        Params.WindowClassStyle &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
    Params.Style &= ~static_cast<DWORD>(WS_BORDER);
}

void TBaseVirtualTree::CreateWnd() {
    RefreshStyleEnabled();
    DoStateChange({tsWindowCreating});
    TVTBaseAncestorVcl::CreateWnd();
    DoStateChange({}, {tsWindowCreating});
    SendFontToWindow();
    if (FCheckImageKind == ckSystemDefault && !FCheckImages) FCheckImages = CreateSystemCheckImages();
    if (StyleServices()->Enabled() && TreeOptions()->PaintOptions().Contains(toThemeAware)) {
        DoStateChange({tsUseThemes});
        if (TreeOptions()->PaintOptions().Contains(toUseExplorerTheme)) {
            DoStateChange({tsUseExplorerTheme});
            SetWindowTheme(L"explorer");
        } else {
            DoStateChange({}, {tsUseExplorerTheme});
        }
    } else {
        DoStateChange({}, {tsUseThemes, tsUseExplorerTheme});
    }
    AutoScaleNodeHeight();
    if (Header()->States().Contains(hsNeedScaling)) Header()->ApplySizeConstraints();
    BuildButtonBitmaps(true, true);
    UpdateScrollBars(true);
    UpdateHeaderRect();
    if (!Loading() && TreeOptions()->MiscOptions().Contains(toAcceptOLEDrop)) RegisterAsDropTarget(true);
}

// ---- Node order ----------------------------------------------------------------------

int32_t TBaseVirtualTree::CompareNodeOrder(PVirtualNode Node1, PVirtualNode Node2, bool ConsiderChildrenAbove) {
    VTAssert(Node1 && Node2, L"Nodes must never be nil.");
    if (Node1 == Node2) return 0;
    const int32_t ParentFirst = ChildrenAbove(ConsiderChildrenAbove) ? 1 : -1;
    if (HasAsParent(Node1, Node2)) return -ParentFirst;
    if (HasAsParent(Node2, Node1)) return ParentFirst;
    uint32_t Level1 = GetNodeLevel(Node1);
    uint32_t Level2 = GetNodeLevel(Node2);
    for (; Level1 > Level2; --Level1) Node1 = Node1->fParent;
    for (; Level2 > Level1; --Level2) Node2 = Node2->fParent;
    while (Node1->fParent != Node2->fParent) {
        Node1 = Node1->fParent;
        Node2 = Node2->fParent;
    }
    return static_cast<int32_t>(Node1->Index() - Node2->Index());
}

void TBaseVirtualTree::CycleColumnCheckState(TVirtualTreeColumn* Column) {
    TCheckState NewState;
    switch (Column->CheckType()) {
    case ctRadioButton:
        NewState = csCheckedNormal;
        break;
    case ctNone:
        NewState = csMixedNormal;
        break;
    default:
        NewState = CheckStateToggled(Column->CheckState());
    }
    if (NewState == Column->CheckState()) return;
    const TColumnIndex Index = Column->Index();
    if (!DoColumnChecking(Index, NewState)) return;
    Column->SetCheckState(NewState);
    DoColumnChecked(Index);
}

// ---- Standard actions -------------------------------------------------------------------

bool TBaseVirtualTree::ExecuteAction(TBasicAction* Action) {
    if (TVTBaseAncestorVcl::ExecuteAction(Action)) return true;
    if (dynamic_cast<TEditSelectAll*>(Action)) {
        SelectAll(false);
        return true;
    }
    if (dynamic_cast<TEditCopy*>(Action)) {
        CopyToClipboard();
        return true;
    }
    if (TreeOptions()->MiscOptions().Contains(toReadOnly)) return false;
    if (dynamic_cast<TEditCut*>(Action)) {
        CutToClipboard();
        return true;
    }
    if (dynamic_cast<TEditPaste*>(Action)) {
        PasteFromClipboard();
        return true;
    }
    if (dynamic_cast<TEditDelete*>(Action)) {
        DeleteSelectedNodes();
        return true;
    }
    return false;
}

// ---- Hints ---------------------------------------------------------------------------

// Deciding and filling in the hint belongs to the hint window, which the
// tree does not have yet; the frame's answer stands.
void TBaseVirtualTree::CMHintShow(TMessage& Message) { TVTBaseAncestorVcl::Dispatch(Message); }

// LParam points to the pause in milliseconds: tooltips show at once.
void TBaseVirtualTree::CMHintShowPause(TMessage& Message) {
    TVTBaseAncestorVcl::Dispatch(Message);
    if (ShowHint() && FHintMode == hmTooltip) *reinterpret_cast<int32_t*>(Message.LParam) = 0;
}
