// The tree as a component and a window: assignment, loading, rescaling,
// window creation, node order and the hint messages.
#include "frame/ActnList.h"
#include "frame/Forms.h"
#include "frame/ImgList.h"
#include "frame/Menus.h"
#include "frame/Themes.h"
#include "vtree/BaseTree.h"

#include "vtree/ClipBoard.h"

#include <algorithm>

// ---- Clipboard formats ---------------------------------------------------------------

TClipboardFormats::TClipboardFormats(TBaseVirtualTree* AOwner) : FOwner(AOwner) {
    // The class library looks for duplicates in a sorted list, so dupIgnore needs the sorting; a
    // format name added twice then stays one entry.
    SetSorted(true);
    SetDuplicates(dupIgnore);
}

// A name the owner cannot offer is dropped without an error, and the caller gets -1 in place of an
// index.
int32_t TClipboardFormats::AddObject(const String& S, TObject* AObject) {
    return OffersFormat(S) ? TStringList::AddObject(S, AObject) : -1;
}

void TClipboardFormats::InsertObject(int32_t Index, const String& S, TObject* AObject) {
    if (OffersFormat(S)) TStringList::InsertObject(Index, S, AObject);
}

// The lookup yields the tree class registered for the name, and that class then tests the owner. A
// name without a class is refused; the format number is fetched but not needed here.
bool TClipboardFormats::OffersFormat(const String& S) const {
    WORD Format = 0;
    TVirtualTreeClass TreeClass = TClipboardFormatList::FindFormat(S, Format);
    return TreeClass && TreeClass(FOwner);
}

// ---- Assignment and loading ----------------------------------------------------------

// Of the class library's control properties the frame has no Ctl3D, drag
// cursor, kind or mode and input method to copy.
void TBaseVirtualTree::Assign(TPersistent* Source) {
    auto Tree = dynamic_cast<TBaseVirtualTree*>(Source);
    // With a source that is no tree, or with this tree read-only, none of the properties below are
    // copied and the base class alone decides what to do with the source.
    if (!Tree || TreeOptions()->MiscOptions().Contains(toReadOnly)) return TVTBaseAncestorVcl::Assign(Source);
    SetAlign(Tree->Align());
    SetAnchors(Tree->Anchors());
    SetAutoScrollDelay(Tree->AutoScrollDelay());
    SetAutoScrollInterval(Tree->AutoScrollInterval());
    SetAutoSize(Tree->AutoSize());
    SetBackground(Tree->Background());
    SetBevelEdges(Tree->BevelEdges());
    SetBevelInner(Tree->BevelInner());
    SetBevelKind(Tree->BevelKind());
    SetBevelOuter(Tree->BevelOuter());
    SetBevelWidth(Tree->BevelWidth());
    SetBiDiMode(Tree->BiDiMode());
    SetBorderStyle(Tree->BorderStyle());
    SetBorderWidth(Tree->BorderWidth());
    SetChangeDelay(Tree->ChangeDelay());
    SetCheckImageKind(Tree->CheckImageKind());
    SetColor(Tree->Color());
    SetColors(Tree->Colors());
    SetConstraints(Tree->Constraints());
    SetDefaultNodeHeight(Tree->DefaultNodeHeight());
    SetDefaultPasteMode(Tree->DefaultPasteMode());
    SetDragImageKind(Tree->DragImageKind());
    SetEnabled(Tree->Enabled());
    SetFont(Tree->Font());
    SetHeader(Tree->Header());
    SetHintMode(Tree->HintMode());
    SetHotCursor(Tree->HotCursor());
    SetImages(Tree->Images());
    SetIndent(Tree->Indent());
    SetMargin(Tree->Margin());
    SetNodeAlignment(Tree->NodeAlignment());
    SetNodeDataSize(Tree->NodeDataSize());
    SetTreeOptions(Tree->TreeOptions());
    // These flags follow the bidi mode, colour and font set above: in the class library, setting
    // such a value directly turns the matching parent flag off, so the copied flag has to be
    // written after it.
    SetParentBiDiMode(Tree->ParentBiDiMode());
    SetParentColor(Tree->ParentColor());
    SetParentFont(Tree->ParentFont());
    SetParentShowHint(Tree->ParentShowHint());
    SetPopupMenu(Tree->PopupMenu());
    SetRootNodeCount(Tree->RootNodeCount());
    SetScrollBarOptions(Tree->ScrollBarOptions());
    SetShowHint(Tree->ShowHint());
    SetStateImages(Tree->StateImages());
    SetStyleElements(Tree->StyleElements());
    SetTabOrder(Tree->TabOrder());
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
    // The options are kept as they were before read-only is lifted, so that the end of the method
    // knows whether to put it back.
    const TVTMiscOptions Misc = TreeOptions()->MiscOptions();
    TreeOptions()->InternalSetMiscOptions(Misc - toReadOnly);
    // The root may claim 5 children while no node exists yet. The count is saved and set to 0, so
    // SetChildCount starts from an empty root and makes all 5.
    const uint32_t Count = FRoot->fChildCount;
    FRoot->fChildCount = 0;
    {
        // The inner block ends the update before the read-only option returns below, so the work
        // done by EndUpdate still runs in a writable tree.
        BeginUpdate();
        TFinally End([this] { EndUpdate(); });
        SetChildCount(FRoot, Count);
    }
    // The options are read afresh instead of writing Misc back, so changes made to other options
    // while the nodes were created survive.
    if (Misc.Contains(toReadOnly)) TreeOptions()->InternalSetMiscOptions(TreeOptions()->MiscOptions() | toReadOnly);
}

// The header repairs what loading left: main column, positions, order and size.
void TBaseVirtualTree::HeaderLoaded() {
    TVTHeader* TreeHeader = Header();
    TreeHeader->EnsureValidMainColumn();
    // Positions are made valid before the column order is reset and before widths are fitted, as
    // both work on the columns in their places.
    TreeHeader->Columns()->FixPositions();
    if (TreeOptions()->AutoOptions().Contains(toAutoBidiColumnOrdering))
        TreeHeader->Columns()->ResetColumnOrder(UseRightToLeftAlignment());
    // Size constraints that could not be applied earlier are caught up on here; CreateWnd makes
    // the same check once there is a window.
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
    // Insertions are of no interest, and the tree's own removal needs no references cleared.
    if (Operation != opRemove || AComponent == this) return;
    const bool Destroying = ComponentState().Contains(csDestroying);
    if (AComponent == FImages || AComponent == FStateImages) {
        // One list can serve as both normal and state images, so the two tests are separate and
        // both references are dropped before the list is gone.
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
    // M / D is the factor: going from 96 to 144, a default height of 18 becomes 27. MulDiv rounds
    // to the nearest number, so an indent of 17 gives 25.5 and becomes 26.
    if (M != D) {
        BeginUpdate();
        TFinally End([this] { EndUpdate(); });
        // Runs inside the outer update, so the new node heights, indent and margins take effect
        // together when the last EndUpdate is reached.
        ScaleNodeHeights(M, D);
        SetDefaultNodeHeight(static_cast<uint32_t>(MulDiv(static_cast<int>(FDefaultNodeHeight), M, D)));
        SetIndent(MulDiv(FIndent, M, D));
        FTextMargin = MulDiv(FTextMargin, M, D);
        FMargin = MulDiv(FMargin, M, D);
        FImagesMargin = MulDiv(FImagesMargin, M, D);
    }
    TVTBaseAncestorVcl::ChangeScale(M, D, isDpiChange);
    // The base class is told even when the factor is 1, but then nothing here changed size and the
    // header and images are kept.
    if (M == D) return;
    Header()->ChangeScale(M, D);
    // The tree's own check images are made anew for the new resolution.
    FreeSystemCheckImages();
    // Without a window the images are left to CreateWnd, which makes them when there are none.
    if (FCheckImageKind == ckSystemDefault && HandleAllocated()) FCheckImages = CreateSystemCheckImages();
    UpdateHeaderRect();
    BuildButtonBitmaps(true, false);
}

// Each node is scaled from its own height, so nodes with heights of their own keep their
// proportion to the rest: with 3 / 2, heights of 18 and 40 become 27 and 60.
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
            // A filtered node adds nothing to the totals above it, so for it the new height is
            // stored alone. For a counted node going from 18 to 27 the difference passed on is 9.
            if (!GetEffectivelyFiltered(Run)) UpdateTotalHeight(Run, Difference, true);
        }
    }
}

// The default height fits a line of the font, or an image with half its
// margin when that is taller.
void TBaseVirtualTree::AutoScaleNodeHeight() {
    // Measuring text needs the window's canvas, so a call before the window exists does nothing;
    // CreateWnd calls again when it does.
    if (!HandleAllocated() || !TreeOptions()->AutoOptions().Contains(toAutoChangeScale)) return;
    Canvas()->Font()->Assign(Font());
    int32_t NewHeight = Canvas()->TextHeight(L"Tg") + FTextMargin;
    if (FImages) {
        // The margin is halved only above 1, because integer division would turn 1 into 0. With a
        // margin of 2, an image 24 high asks for 25 and wins over a text line of 15 plus a text
        // margin of 2.
        const int32_t ImageMargin = FImagesMargin > 1 ? FImagesMargin / 2 : FImagesMargin;
        NewHeight = std::max(NewHeight, FImages->Height() + ImageMargin);
    }
    // Leaving here keeps the node heights untouched when the window is created again with the same
    // font and images.
    if (NewHeight == static_cast<int32_t>(FDefaultNodeHeight)) return;
    // The old default height is the divisor, so this must come before the new default is stored.
    // From 18 to 27, a node of height 36 becomes 54.
    ScaleNodeHeights(NewHeight, static_cast<int>(FDefaultNodeHeight));
    SetDefaultNodeHeight(static_cast<uint32_t>(NewHeight));
}

// The frame's controls are always three-dimensional.
void TBaseVirtualTree::CreateParams(TCreateParams& Params) {
    TVTBaseAncestorVcl::CreateParams(Params);
    // Drawing in the tree leaves out the areas of child windows and of overlapping siblings, so
    // painting does not run over them.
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
    // With the class styles set, Windows repaints the whole client area at each change of size.
    // Otherwise they are removed explicitly, as the base class may have set them.
    if (TreeOptions()->MiscOptions().Contains(toFullRepaintOnResize))
        Params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW;
    else
        Params.WindowClassStyle &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
    // A single border is drawn as a sunken client edge, and the plain border style is cleared
    // below so that the window does not get two frames.
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
    Params.Style &= ~static_cast<DWORD>(WS_BORDER);
    AddBiDiModeExStyle(Params.ExStyle);
}

void TBaseVirtualTree::CreateWnd() {
    RefreshStyleEnabled();
    // The state is set just while the base class creates the window, so handlers of messages
    // arriving in that time can tell that the window is not ready.
    DoStateChange({tsWindowCreating});
    TVTBaseAncestorVcl::CreateWnd();
    DoStateChange({}, {tsWindowCreating});
    SendFontToWindow();
    // Images that outlived an earlier window are kept; they are made only when there are none.
    if (FCheckImageKind == ckSystemDefault && !FCheckImages) FCheckImages = CreateSystemCheckImages();
    // Both theme states are set or cleared in each branch, because the window can be created again
    // after the style or the paint options have changed.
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
    // Needs the window's canvas, and comes before the scroll bars are updated because their range
    // depends on the node heights.
    AutoScaleNodeHeight();
    if (Header()->States().Contains(hsNeedScaling)) Header()->ApplySizeConstraints();
    BuildButtonBitmaps(true, true);
    UpdateScrollBars(true);
    UpdateHeaderRect();
    // While the form is still loading no registration is made here. RegisterAsDropTarget itself
    // postpones it for a window that is not visible.
    if (!Loading() && TreeOptions()->MiscOptions().Contains(toAcceptOLEDrop)) RegisterAsDropTarget(true);
}

// ---- Node order ----------------------------------------------------------------------

int32_t TBaseVirtualTree::CompareNodeOrder(PVirtualNode Node1, PVirtualNode Node2, bool ConsiderChildrenAbove) {
    VTAssert(Node1 && Node2, L"Nodes must never be nil.");
    if (Node1 == Node2) return 0;
    // This is the result when Node1 is the ancestor of Node2: -1 normally, 1 when children stand
    // above their parent. The two tests below settle all ancestor cases, so the climbing further
    // down never ends on one and the same node.
    const int32_t ParentFirst = ChildrenAbove(ConsiderChildrenAbove) ? 1 : -1;
    if (HasAsParent(Node1, Node2)) return -ParentFirst;
    if (HasAsParent(Node2, Node1)) return ParentFirst;
    uint32_t Level1 = GetNodeLevel(Node1);
    uint32_t Level2 = GetNodeLevel(Node2);
    // The deeper node climbs to the level of the other: at levels 3 and 1, Node1 is replaced by
    // its grandparent, which has the same place relative to Node2.
    for (; Level1 > Level2; --Level1) Node1 = Node1->fParent;
    for (; Level2 > Level1; --Level2) Node2 = Node2->fParent;
    // Both climb together until they are siblings. The loop ends at the latest at top level nodes,
    // whose common parent is the root.
    while (Node1->fParent != Node2->fParent) {
        Node1 = Node1->fParent;
        Node2 = Node2->fParent;
    }
    // The siblings' indices decide: 2 and 5 give -3, so Node1 comes first.
    return static_cast<int32_t>(Node1->Index() - Node2->Index());
}

void TBaseVirtualTree::CycleColumnCheckState(TVirtualTreeColumn* Column) {
    TCheckState NewState;
    switch (Column->CheckType()) {
    case ctRadioButton:
        // A radio button can only be switched on by this; it does not toggle back.
        NewState = csCheckedNormal;
        break;
    case ctNone:
        NewState = csMixedNormal;
        break;
    default:
        NewState = CheckStateToggled(Column->CheckState());
    }
    // An unchanged state, such as a radio button already checked, raises no events.
    if (NewState == Column->CheckState()) return;
    const TColumnIndex Index = Column->Index();
    // DoColumnChecking can refuse the new state; the column is changed and DoColumnChecked called
    // only after it agrees.
    if (!DoColumnChecking(Index, NewState)) return;
    Column->SetCheckState(NewState);
    DoColumnChecked(Index);
}

// ---- Standard actions -------------------------------------------------------------------

bool TBaseVirtualTree::ExecuteAction(TBasicAction* Action) {
    // The result true means the action is dealt with, so the base class goes first and what it
    // handles is not done twice.
    if (TVTBaseAncestorVcl::ExecuteAction(Action)) return true;
    if (dynamic_cast<TEditSelectAll*>(Action)) {
        SelectAll(false);
        return true;
    }
    if (dynamic_cast<TEditCopy*>(Action)) {
        CopyToClipboard();
        return true;
    }
    // The test stands after select all and copy, which leave the nodes alone and so work in a
    // read-only tree too. Cut, paste and delete are declined with false.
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

// LParam points to the frame's THintInfo; the result 0 shows its hint.
// A hint decided for the area the mouse is still in is not decided again.
void TBaseVirtualTree::CMHintShow(TMessage& Message) {
    THintInfo& Info = *reinterpret_cast<THintInfo*>(Message.LParam);
    Message.Result = 1;
    // The rectangle is filled only by a hint shown through this tree, so inside it the preset
    // result 1 suppresses a second one.
    if (PtInRect(&FLastHintRect, Info.CursorPos)) return;
    THitInfo HitInfo;
    GetHitTestInfoAt(Info.CursorPos.x, Info.CursorPos.y, true, HitInfo);
    bool Show = false;
    if (!GetCapture() && ShowHint() && !Dragging() && !IsMouseSelecting() && !FStates.Contains(tsScrolling) &&
        Header()->States().Empty() && HintMayShow(HitInfo)) {
        // The result is set to show for the time being and taken back below when none of the
        // branches supplies a hint.
        Message.Result = 0;
        Info.HintStr.clear();
        const bool OverNode = HitInfo.HitNode && HitInfo.HitColumn > InvalidColumn;
        bool DefaultHint = false;
        // The header is asked before the hint mode matters, so its hints appear in each mode,
        // provided hoShowHint is set.
        if (Header()->Columns()->Count() > 0 && Header()->Options().Contains(hoShowHint) &&
            Header()->InHeader(Info.CursorPos)) {
            Show = HeaderHint(Info);
        } else if (FHintMode == hmDefault) {
            // The frame shows the control's hint as for any control.
            DefaultHint = true;
            Info.HintStr = GetShortHint(Hint());
        } else if (OverNode) {
            Show = NodeHint(Info, HitInfo);
        } else if (FHintMode == hmHintAndDefault) {
            Show = BesideColumnsHint(Info);
        }
        if (!Show && !DefaultHint) Message.Result = 1;
    }
    // The plain default hint has result 0 but leaves Show false, so it keeps the frame's own hint
    // window and gets no tree data.
    if (Show && Message.Result == 0) {
        Info.HintWindowClass = HintWindowClass();
        FHintData.HintText = Info.HintStr;
        FHintData.Tree = this;
        FHintData.Column = HitInfo.HitColumn;
        FHintData.Node = HitInfo.HitNode;
        FLastHintRect = Info.CursorRect;
        // The hint window gets a pointer into the tree, not a copy: the data belongs to the tree
        // and is overwritten by its next hint.
        Info.HintData = &FHintData;
    } else {
        // No point lies in an empty rectangle, so the next hint message is decided anew.
        FLastHintRect = {};
    }
    if (Message.Result == 0)
        DoStateChange({tsHint});
    else
        DoStateChange({}, {tsHint});
}

// While editing, not for the edited node; otherwise only while the tree's
// form is active, or the tree focused when it has no form.
bool TBaseVirtualTree::HintMayShow(const THitInfo& HitInfo) {
    if (IsEditing()) return HitInfo.HitNode != FFocusedNode;
    TWinControl* Form = Parent();
    while (Form && !dynamic_cast<TCustomForm*>(Form)) Form = Form->Parent();
    if (!Form) return Focused();
    DWORD ForegroundProcess = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &ForegroundProcess);
    // Besides the form being the active window, it is enough that the window in front belongs to
    // this process, for example another form of the program.
    return GetActiveWindow() == Form->Handle() || ForegroundProcess == GetCurrentProcessId();
}

// A column's hint, or its caption when the column is too narrow for it.
bool TBaseVirtualTree::HeaderHint(THintInfo& Info) {
    Info.CursorRect = FHeaderRect;
    // The header lies above the client area, whose y starts at 0 below it: a header rectangle from
    // 0 to 20 becomes -20 to 0.
    OffsetRect(&Info.CursorRect, 0, -Header()->Height());
    TVirtualTreeColumns* Columns = Header()->Columns();
    int32_t Left = 0, Right = 0;
    const TColumnIndex Column = Columns->ColumnAndBoundsAt(Info.CursorPos.x, Left, Right);
    Info.CursorRect.left = Left;
    Info.CursorRect.right = Right;
    // The hint is moved down to the header's lower edge if it would start above it, and never up.
    Info.HintPos.y = std::max(Info.HintPos.y, ClientToScreen(TPoint{0, Info.CursorRect.bottom}).y);
    // A negative key state means the left button is held, as in a click or drag on the header, and
    // then no hint appears.
    if (Column <= NoColumn || GetKeyState(VK_LBUTTON) < 0) return false;
    TVirtualTreeColumn* Item = Columns->Items(Column);
    Info.HintStr = Item->Hint();
    // The caption stands in only when there is no hint of the column's own. With a margin of 4 and
    // a caption 60 wide the sum is 69: a width of 69 shows it, 70 does not.
    if (Info.HintStr.empty() && 2 * Item->Margin() + Item->CaptionWidth() + 1 >= Item->Width())
        Info.HintStr = Item->Text();
    return !Info.HintStr.empty();
}

// The node's hint below the cell, or as a tooltip its whole text over a
// cell that cuts it off.
bool TBaseVirtualTree::NodeHint(THintInfo& Info, const THitInfo& HitInfo) {
    PVirtualNode Node = HitInfo.HitNode;
    const TColumnIndex Column = HitInfo.HitColumn;
    Info.HintStr = FHintMode == hmTooltip ? DoGetTooltipText(Node, Column, FHintData.LineBreakStyle)
                                          : DoGetHintText(Node, Column, FHintData.LineBreakStyle);
    // Plain text is the preset kind, used unless DoGetHintKind changes it. An owner-drawn hint
    // must also give a size, and an empty one means no hint.
    TVTHintKind Kind = vhkText;
    DoGetHintKind(Node, Column, Kind);
    FHintData.HintRect = {};
    if (Kind == vhkOwnerDraw) {
        DoGetHintSize(Node, Column, FHintData.HintRect);
        if (IsRectEmpty(&FHintData.HintRect)) return false;
    }
    int32_t Left = 0, Right = ClientWidth();
    if (Column > NoColumn) {
        Header()->Columns()->GetColumnBounds(Column, Left, Right);
        // A cell that spans its neighbours reaches further than its column, so the right edge is
        // taken from the span.
        Right = SpannedCellEdge(Node, Column, Right, true);
    }
    if (FHintMode == hmTooltip) return TooltipShows(Info, HitInfo, Left, Right);
    Info.CursorRect = GetDisplayRect(Node, Column, false);
    Info.CursorRect.left = Left;
    Info.CursorRect.right = Right;
    // The hint starts at the cell's lower edge or at the frame's position, whichever is lower,
    // plus a small scaled gap, so it does not hide the cell.
    Info.HintPos.y = std::max(Info.HintPos.y, ClientToScreen(TPoint{0, Info.CursorRect.bottom}).y) + ScaledPixels(2);
    return true;
}

// Shows where the mouse is on the text and the cell, between Left and Right
// and inside the client area, cuts the text off.
bool TBaseVirtualTree::TooltipShows(THintInfo& Info, const THitInfo& HitInfo, int32_t Left, int32_t Right) {
    PVirtualNode Node = HitInfo.HitNode;
    TRect R;
    bool Show;
    // For a multiline node being on the label is enough; whether the text is cut off is not
    // tested.
    if (Node->States.Contains(vsMultiline)) {
        Show = HitInfo.HitPositions.Contains(hiOnItemLabel);
        R = GetDisplayRect(Node, HitInfo.HitColumn, true);
    } else {
        R = GetDisplayRect(Node, HitInfo.HitColumn, true, true, true);
        const TPoint Margin = DoGetCellContentMargin(Node, HitInfo.HitColumn, ccmtBottomRightOnly);
        // The text with its margin must end before the last pixel of the cell. With Right at 100
        // in a wide client area the limit is 99, so text ending at 97 with a margin of 4 reaches
        // 101 and counts as cut off.
        const bool Clipped = R.right + Margin.x > std::min(Right - 1, ClientWidth()) || R.left < std::max(Left, 0) ||
                             R.bottom + Margin.y > ClientHeight() || R.top < 0;
        Show = PtInRect(&R, Info.CursorPos) && Info.CursorPos.x >= Left && Info.CursorPos.x <= Right && Clipped;
    }
    if (!Show) return false;
    // The tooltip starts at the text's own upper left corner, so it lies over the cut text instead
    // of below it.
    Info.HintPos = ClientToScreen(TPoint{R.left, R.top});
    Info.CursorRect = R;
    return true;
}

// The control's hint over the area beside the columns.
bool TBaseVirtualTree::BesideColumnsHint(THintInfo& Info) {
    Info.HintStr = GetShortHint(Hint());
    const int32_t ColumnsWidth = Header()->Columns()->TotalWidth();
    // The columns start at the right in right-to-left reading. With 300 of columns in a rectangle
    // from 0 to 500, the free area is 0 to 200 there and 300 to 500 otherwise.
    if (UseRightToLeftReading())
        Info.CursorRect.right -= ColumnsWidth;
    else
        Info.CursorRect.left = ColumnsWidth;
    return !Info.HintStr.empty();
}

void TBaseVirtualTree::CancelTreeHint() {
    Application->CancelHint();
    DoStateChange({}, {tsHint});
}

// LParam points to the pause in milliseconds: tooltips show at once.
void TBaseVirtualTree::CMHintShowPause(TMessage& Message) {
    // The base class handles the message first; the pause it leaves is then overwritten with 0 for
    // tooltips.
    TVTBaseAncestorVcl::Dispatch(Message);
    if (ShowHint() && FHintMode == hmTooltip) *reinterpret_cast<int32_t*>(Message.LParam) = 0;
}
