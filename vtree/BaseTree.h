// TBaseVirtualTree: the tree control that keeps only the node structure and
// asks the application for everything else through events.
#pragma once

#include <new>

#include "vtree/BaseAncestorVCL.h"
#include "vtree/Colors.h"
#include "vtree/Header.h"
#include "vtree/NodeStore.h"
#include "vtree/TreeStream.h"

class TVirtualTreeColumns;
class TVirtualTreeHintWindow;
class TScrollingStyleHook;
class TPicture;
class TChangeLink;
class TVTDataObject;
struct TVTPaintInfo;

// The classes a tree makes its header, columns and hint window from.
using TVTHeaderClass = TVTHeader* (*)(TBaseVirtualTree* AOwner);
using TVirtualTreeColumnClass = TVirtualTreeColumn* (*)(TVirtualTreeColumns* Collection);
using TVirtualTreeHintWindowClass = THintWindowClass;

// How the application's user data of a tree is made and unmade; without one
// the user data is raw zero-filled bytes.
struct TNodeDataType {
    const void* Id = nullptr;
    size_t Size = 0;
    void (*Construct)(void* Data) = nullptr;
    void (*Destroy)(void* Data) = nullptr;
};

// The clipboard formats a tree offers: sorted, without duplicates, and only
// formats registered for the tree's class or one of its ancestors.
class TClipboardFormats : public TStringList {
public:
    explicit TClipboardFormats(TBaseVirtualTree* AOwner);
    TBaseVirtualTree* Owner() const { return FOwner; }
    int32_t AddObject(const String& S, TObject* AObject) override;  // -1 when refused
    void InsertObject(int32_t Index, const String& S, TObject* AObject) override;

private:
    bool OffersFormat(const String& S) const;
    TBaseVirtualTree* FOwner;
};

// What the incremental search asks of the platform, so that tests can stand
// in for the beep on no match.
struct TVTSearchSeams {
    std::function<void()> Beep;
};
TVTSearchSeams& IncrementalSearchSeams();

class TBaseVirtualTree : public TVTBaseAncestorVcl {
public:
    explicit TBaseVirtualTree(TComponent* AOwner);
    ~TBaseVirtualTree() override;
    // Frees the nodes while the whole tree exists, so that OnFreeNode and the
    // overridden dispatchers of a derived tree see it whole.
    void BeforeDestruction() override;
    // Every delete of a tree runs BeforeDestruction first, as FreeAndNil and
    // an owner do, whatever the static type of the pointer deleted. Trees are
    // made by the class's own new, whose plain delete serves a construction
    // that throws.
    static void operator delete(TBaseVirtualTree* Tree, std::destroying_delete_t);
    static void* operator new(size_t Size);
    static void operator delete(void* Block);

    // ---- Overrides of the class library's hooks ------------------------------------
    // Takes the settings of another tree; a read-only tree takes nothing.
    void Assign(TPersistent* Source) override;
    void Loaded() override;
    // Select all and copy, and unless read-only cut, paste and delete.
    bool ExecuteAction(TBasicAction* Action) override;

    // ---- Overrides of the ancestor's operations --------------------------------
    int32_t GetSelectedCount() override { return FSelectionCount; }
    void MarkCutCopyNodes() override;
    TNodeArray GetSortedCutCopySet(bool Resolve) override;
    TNodeArray GetSortedSelection(bool Resolve) override;
    void Sort(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction, bool DoInit = true) override;

protected:
    void SetWindowTheme(const String& Theme) override;
    void DoStateChange(const TVirtualTreeStates& Enter, const TVirtualTreeStates& Leave = {}) override;
    void WriteNode(TStream* Stream, PVirtualNode Node) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    void DoEnter() override;
    void DoStartDrag(TDragObject*& DragObject) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    void DragCanceled() override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    // Paints the invalid part of the client area, FUpdateRect.
    void Paint() override;

public:
    // Nothing while the whole window still awaits painting.
    void Invalidate() override;

protected:
    // ---- Protected services ----------------------------------------------------
    virtual void AutoScaleNodeHeight();
    virtual bool AddToSelection(const TNodeArray& NewItems, int32_t NewLength, bool ForceInsert = false);
    virtual void NextPaintColumn(TVTPaintInfo& PaintInfo, TColumnIndex& NextNonEmpty);
    virtual void AdjustPanningCursor(int32_t X, int32_t Y);
    virtual void AdviseChangeEvent(bool StructureChange, PVirtualNode Node, TChangeReason Reason);
    virtual uint32_t AllocateInternalDataArea(uint32_t Size);
    using TVTAnimationCallback = std::function<bool(uint32_t Step, uint32_t StepSize, void* Data)>;
    virtual void Animate(uint32_t Steps, uint32_t Duration, const TVTAnimationCallback& Callback, void* Data);
    // The areas of the client area that the expand/collapse animation
    // scrolls: the second one (if any) by ScaleFactor of the first one's
    // steps, carrying what rounding left over in MissedSteps.
    enum TToggleAnimationMode { tamNoScroll, tamScrollUp, tamScrollDown };
    struct TToggleAnimationData {
        HDC DC = nullptr;
        HBRUSH Brush = nullptr;  // fills the strips the scrolls uncover
        TRect R1{}, R2{};
        TToggleAnimationMode Mode1 = tamNoScroll, Mode2 = tamNoScroll;
        double ScaleFactor = 0;
        double MissedSteps = 0;
    };
    // One step of the expand/collapse animation; Data is a TToggleAnimationData.
    bool AnimationStep(uint32_t Step, uint32_t StepSize, void* Data);
    // Slides the rows that Node's toggle moves by HeightDelta to their new
    // place; answers whether the whole window must be painted afterwards.
    bool AnimateToggle(PVirtualNode Node, int64_t HeightDelta);
    void FillAnimationStrip(const TToggleAnimationData& Animation, const TRect& Strip);
    virtual bool CalculateSelectionRect(int32_t X, int32_t Y);
    virtual bool CanAutoScroll();
    virtual bool CanShowDragImage();
    virtual void Change(PVirtualNode Node);
    virtual bool CheckParentCheckState(PVirtualNode Node, TCheckState NewCheckState);
    virtual void ClearSelectionInternal(bool NotifyChange);
    virtual void ClearTempCache();
    virtual bool DoGetCellIsEmpty(PVirtualNode Node, TColumnIndex Column);
    virtual int32_t ComputeRTLOffset(bool ExcludeScrollBar = false);
    virtual int32_t CountLevelDifference(PVirtualNode Node1, PVirtualNode Node2);
    virtual uint32_t CountVisibleChildren(PVirtualNode Node);
    // Above, on or below the hit node; in report mode a hit beside the main
    // column's image and label drops the node from HitInfo.
    virtual TDropMode DetermineDropMode(TPoint P, THitInfo& HitInfo, TRect& NodeRect);
    virtual void DetermineHiddenChildrenFlag(PVirtualNode Node);
    virtual void DetermineHiddenChildrenFlagAllNodes();
    virtual void HitPositionsLeftToRight(THitInfo& HitInfo, int32_t Offset, int32_t Right, TAlignment Alignment);
    virtual void HitPositionsRightToLeft(THitInfo& HitInfo, int32_t Offset, int32_t Right, TAlignment Alignment);
    // The line pieces in front of Node; answers how many of its ancestors are selected.
    virtual int32_t DetermineLineImageAndSelectLevel(PVirtualNode Node, TLineImage& LineImage);
    virtual TCheckState DetermineNextCheckState(TCheckType CheckType, TCheckState CheckState);
    virtual TScrollDirections ScrollDirectionsAt(int32_t X, int32_t Y);

    // ---- Event dispatchers -------------------------------------------------------
    virtual void DoAddToSelection(PVirtualNode Node);
    virtual void DoAdvancedHeaderDraw(THeaderPaintInfo& PaintInfo, const THeaderPaintElements& Elements);
    virtual void DoAfterCellPaint(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column, const TRect& CellRect);
    virtual void DoAfterItemErase(TCanvas* Canvas, PVirtualNode Node, const TRect& ItemRect);
    virtual void DoAfterItemPaint(TCanvas* Canvas, PVirtualNode Node, const TRect& ItemRect);
    virtual void DoAfterPaint(TCanvas* Canvas);
    virtual void DoAutoScroll(int32_t X, int32_t Y);
    virtual bool DoBeforeDrag(PVirtualNode Node, TColumnIndex Column);
    virtual void DoBeforeCellPaint(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                   TVTCellPaintMode CellPaintMode, TRect CellRect, TRect& ContentRect);
    virtual void DoBeforeItemErase(TCanvas* Canvas, PVirtualNode Node, const TRect& ItemRect, TColor& Color,
                                   TItemEraseAction& EraseAction);
    virtual bool DoBeforeItemPaint(TCanvas* Canvas, PVirtualNode Node, const TRect& ItemRect);
    virtual void DoBeforePaint(TCanvas* Canvas);
    virtual bool CancelEditing();
    virtual void DoCanEdit(PVirtualNode Node, TColumnIndex Column, bool& Allowed);
    virtual void DoCanSplitterResizeNode(TPoint P, PVirtualNode Node, TColumnIndex Column, bool& Allowed);
    virtual void DoChange(PVirtualNode Node);
    virtual void DoCheckClick(PVirtualNode Node, TCheckState NewCheckState);
    virtual void DoChecked(PVirtualNode Node);
    virtual bool DoChecking(PVirtualNode Node, TCheckState& NewCheckState);
    virtual void DoCollapsed(PVirtualNode Node);
    virtual bool DoCollapsing(PVirtualNode Node);
    virtual void DoColumnChecked(TColumnIndex Column);
    virtual bool DoColumnChecking(TColumnIndex Column, TCheckState& NewCheckState);
    virtual void DoColumnClick(TColumnIndex Column, TShiftState Shift);
    virtual void DoColumnDblClick(TColumnIndex Column, TShiftState Shift);
    virtual void DoColumnResize(TColumnIndex Column);
    virtual void DoColumnVisibilityChanged(TColumnIndex Column, bool Visible);
    virtual int32_t DoCompare(PVirtualNode Node1, PVirtualNode Node2, TColumnIndex Column);
    virtual IDataObject* DoCreateDataObject();
    virtual IVTDragManager* DoCreateDragManager();
    virtual IVTEditLink* DoCreateEditor(PVirtualNode Node, TColumnIndex Column);
    virtual void DoDragging(TPoint P);
    virtual void DoDragExpand();
    virtual void DoBeforeDrawLineImage(PVirtualNode Node, int32_t Level, int32_t& XPos);
    virtual bool DoDragOver(TObject* Source, TShiftState Shift, TDragState State, TPoint Pt, TDropMode Mode,
                            DWORD& Effect);
    virtual void DoDragDrop(TObject* Source, IDataObject* DataObject, const TFormatArray& Formats, TShiftState Shift,
                            TPoint Pt, DWORD& Effect, TDropMode Mode);
    virtual void StartEditing();
    virtual bool FinishEditing(bool Cancel);
    virtual void DoEndOperation(TVTOperationKind OperationKind);
    virtual void DoExpanded(PVirtualNode Node);
    virtual bool DoExpanding(PVirtualNode Node);
    virtual void DoFocusChange(PVirtualNode Node, TColumnIndex Column);
    virtual bool DoFocusChanging(PVirtualNode OldNode, PVirtualNode NewNode, TColumnIndex OldColumn,
                                 TColumnIndex NewColumn);
    virtual void DoFocusNode(PVirtualNode Node, bool Ask);
    virtual void DoFreeNode(PVirtualNode Node);
    virtual TPoint DoGetCellContentMargin(PVirtualNode Node, TColumnIndex Column,
                                          TVTCellContentMarginType CellContentMarginType = ccmtAllSides,
                                          TCanvas* Canvas = nullptr);
    virtual void DoGetCursor(TCursor& Cursor);
    virtual void DoGetHeaderCursor(HCURSOR& Cursor);
    virtual void DoDrawHint(TCanvas* Canvas, PVirtualNode Node, const TRect& R, TColumnIndex Column);
    virtual void DoGetHintKind(PVirtualNode Node, TColumnIndex Column, TVTHintKind& Kind);
    virtual void DoGetHintSize(PVirtualNode Node, TColumnIndex Column, TRect& R);
    virtual TCustomImageList* DoGetImageIndex(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column, bool& Ghosted,
                                              TImageIndex& Index);
    virtual void DoGetImageText(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column, String& ImageText);
    virtual void DoGetLineStyle(void*& Bits);
    virtual String DoGetHintText(PVirtualNode Node, TColumnIndex Column, TVTTooltipLineBreakStyle& LineBreakStyle);
    virtual String DoGetTooltipText(PVirtualNode Node, TColumnIndex Column, TVTTooltipLineBreakStyle& LineBreakStyle);
    virtual int32_t ExtraNodeWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas = nullptr);
    virtual int32_t NodeContentWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas = nullptr);
    virtual TPopupMenu* DoGetPopupMenu(PVirtualNode Node, TColumnIndex Column, TPoint Position);
    virtual void DoGetUserClipboardFormats(TFormatEtcArray& Formats);
    virtual void DoHeaderClick(const TVTHeaderHitInfo& HitInfo);
    virtual void DoHeaderDblClick(const TVTHeaderHitInfo& HitInfo);
    virtual void DoHeaderDragged(TColumnIndex Column, TColumnPosition OldPosition);
    virtual void DoHeaderDraggedOut(TColumnIndex Column, TPoint DropPosition);
    virtual bool DoHeaderDragging(TColumnIndex Column);
    virtual void DoHeaderDraw(TCanvas* Canvas, TVirtualTreeColumn* Column, const TRect& R, bool Hover, bool Pressed,
                              TVTDropMarkMode DropMark);
    virtual void DoHeaderDrawQueryElements(THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements);
    virtual void DoHeaderMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void DoHeaderMouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void DoHeaderMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void DoHotChange(PVirtualNode Old, PVirtualNode New);
    virtual int32_t DoIncrementalSearch(PVirtualNode Node, const String& Text);
    virtual bool DoInitChildren(PVirtualNode Node, uint32_t& ChildCount);
    virtual void DoInitNode(PVirtualNode Parent, PVirtualNode Node, TVirtualNodeInitStates& InitStates);
    virtual bool DoKeyAction(WORD& CharCode, TShiftState& Shift);
    virtual void DoLoadUserData(PVirtualNode Node, TStream* Stream);
    virtual void DoMeasureItem(TCanvas* TargetCanvas, PVirtualNode Node, int32_t& NodeHeight);
    virtual void DoNodeCopied(PVirtualNode Node);
    virtual bool DoNodeCopying(PVirtualNode Node, PVirtualNode NewParent);
    virtual void DoNodeClick(const THitInfo& HitInfo);
    virtual void DoNodeDblClick(const THitInfo& HitInfo);
    virtual bool DoNodeHeightDblClickResize(PVirtualNode Node, TColumnIndex Column, TShiftState Shift, TPoint P);
    virtual bool DoNodeHeightTracking(PVirtualNode Node, TColumnIndex Column, TShiftState Shift, TPoint& TrackPoint,
                                      TPoint P);
    virtual void DoNodeMoved(PVirtualNode Node);
    virtual bool DoNodeMoving(PVirtualNode Node, PVirtualNode NewParent);
    virtual bool DoPaintBackground(TCanvas* Canvas, const TRect& R);
    virtual void DoPaintDropMark(TCanvas* Canvas, PVirtualNode Node, const TRect& R);
    virtual void DoPaintNode(TVTPaintInfo& PaintInfo);
    virtual void DoPaintText(PVirtualNode Node, TCanvas* Canvas, TColumnIndex Column, TVSTTextType TextType);
    virtual void DoPopupMenu(PVirtualNode Node, TColumnIndex Column, TPoint Position);
    virtual void DoRemoveFromSelection(PVirtualNode Node);
    virtual void DoReset(PVirtualNode Node);
    virtual void DoSaveUserData(PVirtualNode Node, TStream* Stream);
    virtual void DoScroll(int32_t DeltaX, int32_t DeltaY);
    enum TScrollUpdateOption { suoRepaintHeader, suoRepaintScrollBars, suoScrollClientArea, suoUpdateNCArea };
    using TScrollUpdateOptions = TSet<TScrollUpdateOption, 8>;
    virtual bool ApplyScrollOffset(TPoint Value, TScrollUpdateOptions Options, const TRect* ClipRect = nullptr);
    virtual void DoShowScrollBar(int32_t Bar, bool Show);
    virtual void DoStartOperation(TVTOperationKind OperationKind);
    virtual void DoStructureChange(PVirtualNode Node, TChangeReason Reason);
    virtual void DoTimerScroll();
    virtual void DoUpdating(TVTUpdateState State);
    virtual void DoColumnHeaderSpanning(TColumnIndex Column, int32_t& Count);

    // ---- Protected operations after the dispatchers ------------------------------
    virtual bool DoValidateCache();
    // The shell's drag loop over the tree's window; Effect: how it ended.
    virtual void RunShellDragDrop(DWORD AllowedEffects, IDataObject* DataObject, DWORD& Effect);
    // The drop-target side of an OLE drag: KeyState holds MK_ bits, Pt is
    // in screen coordinates and Effect the allowed, then the chosen effects.
    virtual HRESULT DropTargetDrop(IDataObject* DataObject, DWORD KeyState, TPoint Pt, DWORD& Effect);
    virtual HRESULT DropTargetEnter(DWORD KeyState, TPoint Pt, DWORD& Effect);
    virtual void FinishVclDrag();
    virtual void DropTargetLeave();
    virtual HRESULT DropTargetOver(TObject* Source, DWORD KeyState, TDragState DragState, TPoint Pt, DWORD& Effect);
    virtual void DrawDottedHorizontalLine(TCanvas* Canvas, int32_t Left, int32_t Right, int32_t Top);
    virtual void DrawDottedVerticalLine(TCanvas* Canvas, int32_t Top, int32_t Bottom, int32_t Left);
    virtual void DrawHorizontalGridLine(TVTPaintInfo& PaintInfo, int32_t Left, int32_t Right, int32_t Top);
    virtual void DrawVerticalGridLine(TVTPaintInfo& PaintInfo, int32_t Top, int32_t Bottom, int32_t Left,
                                      bool UseStyleElement);
    virtual void EnsureFocusedNode();
    virtual bool FindNodeInSelection(PVirtualNode P, int32_t& Index, int32_t LowBound, int32_t HighBound);
    virtual void PatchChunkSize(TStream* Stream, int64_t ChunkStart, int64_t EndPosition);
    virtual void CanvasFontChanged(TObject* Sender);
    virtual TRect BorderDimensions();
    // Without a node the given type, state and enabled flag decide.
    virtual int32_t CheckImageIndexFor(PVirtualNode Node, TCheckType CheckType, TCheckState CheckState,
                                       bool Enabled);
    virtual TVirtualTreeColumnClass ColumnClass();
    virtual TVTHintKind DefaultHintKind();
    virtual TVTHeaderClass HeaderClass();
    virtual TVirtualTreeHintWindowClass HintWindowClass() = 0;
    virtual void FetchImageInfo(TVTPaintInfo& PaintInfo, TVTImageKind Kind, TVTImageInfoIndex ImageInfoIndex);
    virtual TSize NodeImageSize(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column, bool IncludePadding);
    virtual TSize NormalImageSize(PVirtualNode Node);
    virtual int32_t VisibleContentWidth();
    virtual void CollectClipboardFormats(TFormatEtcArray& Formats);
    virtual TTreeOptionsClass OptionsClass();
    virtual void TrackHotNode(int32_t X, int32_t Y);
    virtual void RunIncrementalSearch(WORD CharCode);
    virtual void ProcessMouseDblClick(TMessage& Message, const THitInfo& HitInfo);
    virtual void ProcessMouseDown(TMessage& Message, THitInfo& HitInfo);
    virtual void ProcessMouseUp(TMessage& Message, const THitInfo& HitInfo);
    virtual bool NodeHasImage(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column);
    virtual bool NodeHasPopupMenu(PVirtualNode Node, TColumnIndex Column, TPoint Position);
    virtual void InitializeChildren(PVirtualNode Node);
    virtual void InitializeNode(PVirtualNode Node);
    virtual void AddNodeFromStream(TStream* Stream, int32_t Version, PVirtualNode Node);
    virtual void AddToTempNodeCache(PVirtualNode Node);
    virtual void EmptySelection();
    virtual void LinkNode(PVirtualNode Node, PVirtualNode Destination, TBaseVirtualTree* Tree, TVTNodeAttachMode Mode);
    virtual void UnlinkNode(PVirtualNode Node, bool KeepFocus, bool Reindex, bool ParentClearing);
    virtual void RemoveFromSelectionLazily(PVirtualNode Node);
    virtual void MainColumnChanged();
    virtual void PaintBevelBorder(HDC DC);
    virtual void DrawCheckBoxImage(TCanvas* Canvas, const TVTImageInfo& ImageInfo, bool Selected);
    virtual void DrawNodeImage(TVTPaintInfo& PaintInfo, TVTImageInfoIndex ImageInfoIndex, bool DoOverlay);
    virtual void DrawExpandButton(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column, const TRect& CellRect,
                                  int32_t ButtonX, int32_t ButtonY, TBiDiMode BidiMode);
    virtual void DrawTreeLines(TVTPaintInfo& PaintInfo, int32_t IndentSize, const TLineImage& LineImage);
    // SelectionRect and TargetRect in row coordinates; WindowOrgX: the row's left in tree coordinates.
    virtual void DrawSelectionFrame(TCanvas* Canvas, int32_t WindowOrgX, const TRect& SelectionRect,
                                    const TRect& TargetRect);
    virtual void PaintCellBackground(TVTPaintInfo& PaintInfo, int32_t WindowOrgX, int32_t MaxWidth);
    virtual bool ReadChunk(TStream* Stream, int32_t Version, PVirtualNode Node, int32_t ChunkType, int32_t ChunkSize);
    virtual void ReadNode(TStream* Stream, int32_t Version, PVirtualNode Node);
    virtual void StartFontChangeTracking(TFont* AFont);

public:
    virtual void RemoveFromSelection(PVirtualNode Node);

protected:
    virtual void PrepareNextNodeToSelect(PVirtualNode Node);
    virtual void ResetRangeAnchor();
    virtual void StopFontChangeTracking();
    virtual void SelectNodeRange(PVirtualNode StartNode, PVirtualNode EndNode, bool AddOnly = false);

public:
    virtual void SetChildCount(PVirtualNode Node, uint32_t NewChildCount);

protected:
    virtual void SetFocusedNodeAndColumn(PVirtualNode Node, TColumnIndex Column);
    virtual void SkipNode(TStream* Stream);
    // Position: the press point in client coordinates.
    virtual void StartWheelPanning(TPoint Position);
    virtual void StopWheelPanning();
    // The marker of wheel panning around Point (screen coordinates).
    TWinControl* CreatePanningWindow(int32_t CursorId, TPoint Point);
    void ProcessCheckBoxClick(PVirtualNode Node, WPARAM KeyState);
    bool CanSplitterResizeNode(TPoint P, PVirtualNode Node, TColumnIndex Column);
    void WndProc(TMessage& Message) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    virtual void StructureChange(PVirtualNode Node, TChangeReason Reason);
    // The effect of a drop from Source with the modifier keys of Shift.
    virtual DWORD ChooseDropEffect(TObject* Source, TShiftState Shift, TPoint Pt, DWORD AllowedEffects);
    virtual void ToggleSelectionRange(PVirtualNode StartNode, PVirtualNode EndNode);
    virtual void UnselectNodeRange(PVirtualNode StartNode, PVirtualNode EndNode);
    virtual void NotifyDesignerModified();
    virtual void UpdateEditBounds();
    virtual void UpdateHeaderRect();
    virtual void ValidateCache();
    virtual void DoGetNodeDataSize(int32_t& Size);
    virtual void WriteChunks(TStream* Stream, PVirtualNode Node);
    virtual void RefreshStyleEnabled();
    // The style elements changed: the header is painted again at once.
    void UpdateStyleElements() override;

public:
    // ---- Public virtual operations -----------------------------------------------
    virtual PVirtualNode AddChild(PVirtualNode Parent, void* UserData = nullptr);
    virtual void AddToSelection(PVirtualNode Node, bool NotifySynced);
    virtual void BeginUpdate();
    virtual bool CanEdit(PVirtualNode Node, TColumnIndex Column);
    virtual void Clear();
    virtual void DeleteSelectedNodes();
    virtual void DrawGridLine(TCanvas* Canvas, const TRect& R);
    virtual bool EditNode(PVirtualNode Node, TColumnIndex Column);
    virtual void EndUpdate();
    virtual void EnsureNodeSelected(bool pAfterDeletion);
    virtual void FullCollapse(PVirtualNode Node = nullptr);
    virtual void FullExpand(PVirtualNode Node = nullptr);
    // An empty ShiftState is replaced by the keyboard's current state.
    virtual void GetHitTestInfoAt(int32_t X, int32_t Y, bool Relative, THitInfo& HitInfo, TShiftState ShiftState = {});
    virtual int32_t GetMaxColumnWidth(TColumnIndex Column, bool UseSmartColumnWidth = false);
    virtual void GetTextInfo(PVirtualNode Node, TColumnIndex Column, TFont* AFont, TRect& R, String& Text);
    virtual TRect InvalidateNode(PVirtualNode Node);
    virtual void LoadFromFile(const String& FileName);
    virtual void LoadFromStream(TStream* Stream);
    virtual void MeasureItemHeight(TCanvas* Canvas, PVirtualNode Node);
    // Paints Window (unscrolled tree coordinates) with its top left at Target.
    virtual void PaintTree(TCanvas* TargetCanvas, const TRect& Window, TPoint Target,
                           TVTInternalPaintOptions PaintOptions);
    virtual void ReinitChildren(PVirtualNode Node, bool Recursive, bool ForceReinit = false);
    virtual void ReinitNode(PVirtualNode Node, bool Recursive, bool ForceReinit = false);
    virtual void ResetNode(PVirtualNode Node);
    virtual void SaveToStream(TStream* Stream, PVirtualNode Node = nullptr);
    virtual void SortTree(TColumnIndex Column, TSortDirection Direction, bool DoInit = true);
    virtual void UpdateHorizontalRange();
    virtual void UpdateScrollBars(bool DoRepaint);

    // ---- Structure editing ---------------------------------------------------------
    PVirtualNode InsertNode(PVirtualNode Node, TVTNodeAttachMode Mode, void* UserData = nullptr);
    void DeleteNode(PVirtualNode Node, bool pReIndex = true) { DeleteNode(Node, pReIndex, false); }
    void DeleteNode(PVirtualNode Node, bool pReIndex, bool ParentClearing);
    void DeleteChildren(PVirtualNode Node, bool ResetHasChildren = false);
    void DeleteNodes(const TNodeArray& Nodes);
    // Every node, or every visible one, joins the selection.
    void SelectAll(bool VisibleOnly);
    void MoveTo(PVirtualNode Source, PVirtualNode Target, TVTNodeAttachMode Mode, bool ChildrenOnly);
    bool IsUpdating() const { return FUpdateCount > 0; }

    // ---- Editing and dragging ----------------------------------------------------------
    // Each is true when nothing was being edited or the editor agreed.
    bool EndEditNode();
    bool CancelEditNode();
    bool IsEditing() const { return FStates.Contains(tsEditing); }
    // Nothing with toReadOnly.
    void CutToClipboard() override;
    // Forgets the nodes marked by a cut or copy.
    void CancelCutOrCopy();
    // After a paste: deletes the nodes a cut marked.
    void FinishCutOrCopy();
    bool Dragging() const;
    // Starts an OLE drag of the selection at once, or arms it for the first
    // move beyond Threshold (the system's for a negative one); with dtVCL
    // the class library's drag, which passes the threshold the same way.
    void BeginDrag(bool Immediate, int32_t Threshold = -1);
    // Paints the selected nodes around HotSpot (client coordinates) and
    // hands the picture to the shell for DataObject's drag.
    void PrepareDragImage(TPoint HotSpot, IDataObject* DataObject);
    // Inserts the nodes DataObject carries at TargetNode (nil: the root);
    // Optimized (Source lives in this process) moves Source's nodes
    // directly. False when there is nothing to insert.
    bool ProcessOLEData(TBaseVirtualTree* Source, IDataObject* DataObject, PVirtualNode TargetNode,
                        TVTNodeAttachMode Mode, bool Optimized);
    // Made on first use: OnCreateDragManager's, else the tree's own.
    IVTDragManager* DragManager();
    // Forgets the drag manager, which is going.
    void ReleaseDragManager() { FDragManager = nullptr; }
    // The tree at Address (as its control) when it is alive in this process.
    static TBaseVirtualTree* FindLiveTree(const void* Address);

    // ---- Geometry ------------------------------------------------------------------------
    // Scrolls the node (or column) into view; true when an offset changed.
    bool ScrollIntoView(PVirtualNode Node, bool Center, bool Horizontally = false);
    bool ScrollIntoView(TColumnIndex Column, bool Center, PVirtualNode Node = nullptr);
    // The rectangle of a node's cell in client coordinates.
    TRect GetDisplayRect(PVirtualNode Node, TColumnIndex Column, bool TextOnly, bool Unclipped = false,
                         bool ApplyCellContentMargin = false);
    // The node at a client point; Relative false: absolute coordinates, with
    // the node's top in NodeTop.
    PVirtualNode GetNodeAt(int32_t X, int32_t Y);
    PVirtualNode GetNodeAt(int32_t X, int32_t Y, bool Relative, int32_t& NodeTop);
    // The x at which each element of the node's cell starts, from the cell's
    // left edge, filled in element order up to AElement; column -1 is the
    // main column.
    void GetOffsets(PVirtualNode Node, TVTOffsets& Offsets, TVTElement AElement, TColumnIndex Column = NoColumn);
    int32_t GetOffset(TVTElement AElement, PVirtualNode Node);
    // Grid lines widen above 200 pixels per inch.
    int32_t GridLineThickness() const;
    // Invalidates the client area within the column's bounds.
    void InvalidateColumn(TColumnIndex Column);
    // Pixels at 96 dpi in the control's current resolution.
    int32_t ScaledPixels(int32_t Pixels) const { return MulDiv(Pixels, CurrentPPI(), USER_DEFAULT_SCREEN_DPI); }
    uint32_t UpdateCount() const { return FUpdateCount; }
    static TBaseVirtualTree* TreeFromNode(PVirtualNode Node);
    // Raises Error as an EVirtualTreeError.
    [[noreturn]] static void ShowError(const TVTError& Error);

    // ---- Node data -------------------------------------------------------------------
    // The user data of a node (nil for none and the hidden root); typed user
    // data is made on first request.
    // Inline: a sort's comparison handler asks for two nodes' data each time.
    void* GetNodeData(PVirtualNode Node) {
        if (!Node || Node == FRoot) return nullptr;
        VTAssert(FNodeDataSize > 0, L"NodeDataSize not initialized.");
        void* Data = Node->GetData();
        if (FNodeDataType.Construct && !Node->Dummy) ConstructNodeData(Node);
        return Data;
    }
    template <class T>
    T* GetNodeData(PVirtualNode Node) {
        VTAssert(FNodeDataType.Id == &TypeTag<T>, L"GetNodeData() asked for another type than the tree's data.");
        return static_cast<T*>(GetNodeData(Node));
    }
    // Makes T the user data of every node: constructed on first
    // GetNodeData, destroyed when the node is freed. Before any node exists.
    template <class T>
    void SetNodeDataType() {
        VTAssert(!FRoot->FirstChild, L"The node data type must be set before any node is created.");
        FNodeDataType = {&TypeTag<T>, sizeof(T), [](void* Data) { new (Data) T(); },
                         [](void* Data) { static_cast<T*>(Data)->~T(); }};
        SetNodeDataSize(static_cast<int32_t>(sizeof(T)));
    }
    int32_t NodeDataSize() const { return FNodeDataSize; }
    void SetNodeDataSize(int32_t Value);

    // ---- Counts and node properties --------------------------------------------------
    PVirtualNode RootNode() const { return FRoot; }
    uint32_t RootNodeCount() const { return FRoot->fChildCount; }
    void SetRootNodeCount(uint32_t Value);
    uint32_t TotalCount();
    uint32_t VisibleCount() const { return FVisibleCount; }
    int32_t SelectedCount() const { return FSelectionCount; }
    uint32_t DefaultNodeHeight() const { return FDefaultNodeHeight; }
    uint32_t ChildCount(PVirtualNode Node);
    bool GetChildrenInitialized(PVirtualNode Node) const {
        return !(Node->States.Contains(vsHasChildren) && Node->fChildCount == 0);
    }
    bool GetDisabled(PVirtualNode Node) const { return Node && Node->States.Contains(vsDisabled); }
    bool Expanded(PVirtualNode Node) const { return Node && Node->States.Contains(vsExpanded); }
    void SetExpanded(PVirtualNode Node, bool Value);
    bool HasChildren(PVirtualNode Node) const { return (Node ? Node : FRoot)->States.Contains(vsHasChildren); }
    int64_t NodeHeight(PVirtualNode Node);
    void SetNodeHeight(PVirtualNode Node, int64_t Value);
    using TControl::SetVisible;
    using TControl::Visible;
    bool Visible(PVirtualNode Node);
    void SetVisible(PVirtualNode Node, bool Value);
    bool FullyVisible(PVirtualNode Node) {
        VTAssert(Node, L"Invalid parameter.");
        // A top-level node's path is the root alone, which is always shown.
        return Node->States.Contains(vsVisible) && (Node == FRoot || Node->fParent == FRoot || GetVisiblePath(Node));
    }
    void SetFullyVisible(PVirtualNode Node, bool Value);
    bool GetVisiblePath(PVirtualNode Node);
    bool GetEffectivelyFiltered(PVirtualNode Node) {
        return Node && Node->States.Contains(vsFiltered) && !TreeOptions()->PaintOptions().Contains(toShowFilteredNodes);
    }
    bool GetEffectivelyVisible(PVirtualNode Node) {
        return Node->States.Contains(vsVisible) && !GetEffectivelyFiltered(Node);
    }
    bool HasVisibleNextSibling(PVirtualNode Node);
    bool HasVisiblePreviousSibling(PVirtualNode Node);
    bool IsFirstVisibleChild(PVirtualNode Parent, PVirtualNode Node);
    bool IsLastVisibleChild(PVirtualNode Parent, PVirtualNode Node);
    uint32_t GetNodeLevel(PVirtualNode Node) const;
    // Negative, zero or positive as Node1 comes before, is, or comes after
    // Node2 in tree order; with ConsiderChildrenAbove and toChildrenAbove a
    // parent follows its children.
    int32_t CompareNodePositions(PVirtualNode Node1, PVirtualNode Node2, bool ConsiderChildrenAbove = false);
    bool HasAsParent(PVirtualNode Node, PVirtualNode PotentialParent) const;
    // -1 for nil and disabled nodes, else the node's level.
    int32_t GetNodeLevelForSelectConstraint(PVirtualNode Node) const;
    TCheckState CheckState(PVirtualNode Node) { return GetCheckState(Node); }
    // A new check state that OnChecking allows; OnChecked follows.
    void SetCheckState(PVirtualNode Node, TCheckState Value);
    void SetCheckStateForAll(TCheckState aCheckState, bool pSelectedOnly, bool pExcludeDisabled = true);
    // The nodes in csCheckedNormal.
    uint32_t CheckedCount();
    // The nodes marked for cut or copy.
    uint32_t CutCopyCount();
    void ValidateNode(PVirtualNode Node, bool Recursive);
    void ValidateChildren(PVirtualNode Node, bool Recursive);
    void ToggleNode(PVirtualNode Node);

    // ---- Navigation --------------------------------------------------------------------
    PVirtualNode GetFirst(bool ConsiderChildrenAbove = false);
    PVirtualNode GetFirstNoInit(bool ConsiderChildrenAbove = false);
    PVirtualNode GetNext(PVirtualNode Node, bool ConsiderChildrenAbove = false);
    PVirtualNode GetNextNoInit(PVirtualNode Node, bool ConsiderChildrenAbove = false);
    PVirtualNode GetPrevious(PVirtualNode Node, bool ConsiderChildrenAbove = false);
    PVirtualNode GetPreviousNoInit(PVirtualNode Node, bool ConsiderChildrenAbove = false);
    PVirtualNode GetLast(PVirtualNode Node = nullptr, bool ConsiderChildrenAbove = false);
    PVirtualNode GetLastNoInit(PVirtualNode Node = nullptr, bool ConsiderChildrenAbove = false);
    PVirtualNode GetFirstChild(PVirtualNode Node);
    PVirtualNode GetLastChild(PVirtualNode Node);
    PVirtualNode GetLastChildNoInit(PVirtualNode Node);
    PVirtualNode GetNextSibling(PVirtualNode Node);
    PVirtualNode GetPreviousSibling(PVirtualNode Node);
    PVirtualNode GetPreviousSiblingNoInit(PVirtualNode Node);
    PVirtualNode GetFirstVisible(PVirtualNode Node = nullptr, bool ConsiderChildrenAbove = true,
                                 bool IncludeFiltered = false);
    PVirtualNode GetFirstVisibleNoInit(PVirtualNode Node = nullptr, bool ConsiderChildrenAbove = true,
                                       bool IncludeFiltered = false);
    PVirtualNode GetNextVisible(PVirtualNode Node, bool ConsiderChildrenAbove = true);
    PVirtualNode GetNextVisibleNoInit(PVirtualNode Node, bool ConsiderChildrenAbove = true);
    PVirtualNode GetPreviousVisible(PVirtualNode Node, bool ConsiderChildrenAbove = true);
    PVirtualNode GetPreviousVisibleNoInit(PVirtualNode Node, bool ConsiderChildrenAbove = true);
    PVirtualNode GetLastVisible(PVirtualNode Node = nullptr, bool ConsiderChildrenAbove = true,
                                bool IncludeFiltered = false);
    PVirtualNode GetLastVisibleNoInit(PVirtualNode Node = nullptr, bool ConsiderChildrenAbove = true,
                                      bool IncludeFiltered = false);
    PVirtualNode GetFirstVisibleChild(PVirtualNode Node, bool IncludeFiltered = false);
    PVirtualNode GetNextVisibleSibling(PVirtualNode Node, bool IncludeFiltered = false);
    PVirtualNode GetFirstChecked(TCheckState State = csCheckedNormal, bool ConsiderChildrenAbove = false);
    PVirtualNode GetNextChecked(PVirtualNode Node, TCheckState State = csCheckedNormal,
                                bool ConsiderChildrenAbove = false);
    PVirtualNode GetNextChecked(PVirtualNode Node, bool ConsiderChildrenAbove);
    PVirtualNode GetFirstSelected(bool ConsiderChildrenAbove = false);
    PVirtualNode GetNextSelected(PVirtualNode Node, bool ConsiderChildrenAbove = false);
    PVirtualNode GetFirstCutCopy(bool ConsiderChildrenAbove = false);
    PVirtualNode GetNextCutCopy(PVirtualNode Node, bool ConsiderChildrenAbove = false);
    PVirtualNode GetFirstInitialized(bool ConsiderChildrenAbove = false);
    PVirtualNode GetNextInitialized(PVirtualNode Node, bool ConsiderChildrenAbove = false);
    PVirtualNode GetVisibleParent(PVirtualNode Node, bool IncludeFiltered = false);
    PVirtualNode GetTopInvisibleParent(PVirtualNode Node);
    bool IsEmpty();

    // ---- Selection and focus ---------------------------------------------------------------
    void ClearSelection() { ClearSelectionInternal(true); }
    bool Selected(PVirtualNode Node) const { return Node && Node->States.Contains(vsSelected); }
    void SetSelected(PVirtualNode Node, bool Value);
    bool SelectionLocked() const { return FSelectionLocked; }
    void SetSelectionLocked(bool Value) { FSelectionLocked = Value; }
    PVirtualNode FocusedNode() const { return FFocusedNode; }
    // The node under a drag over the tree, nil outside one.
    PVirtualNode DropTargetNode() const { return FDropTargetNode; }
    void SetFocusedNode(PVirtualNode Value);
    TColumnIndex FocusedColumn() const { return FFocusedColumn; }
    void SetFocusedColumn(TColumnIndex Value);

    // ---- Aggregates ----------------------------------------------------------------------
    void UpdateTotalCount(PVirtualNode Node, int64_t Value, bool Relative);
    void UpdateTotalHeight(PVirtualNode Node, int64_t Value, bool Relative);
    void RecountTotalCounts(PVirtualNode Node);
    void RecomputeTotalHeights(PVirtualNode Node);

    // ---- Order and scale ---------------------------------------------------------------------
    // Below, at or above 0 as Node1 comes before, is or comes after Node2 in
    // display order; unrelated nodes answer the difference of the indexes of
    // their ancestors that are siblings.
    int32_t CompareNodeOrder(PVirtualNode Node1, PVirtualNode Node2, bool ConsiderChildrenAbove);
    // Every node height times M / D, without initialising any node.
    void ScaleNodeHeights(int M, int D);
    // The click on the check box of a column's header.
    void CycleColumnCheckState(TVirtualTreeColumn* Column);

    // ---- Properties --------------------------------------------------------------------------
    // Made on first use, so that a descendant's OptionsClass decides the class.
    TCustomVirtualTreeOptions* TreeOptions() { return FOptions ? FOptions.get() : MakeTreeOptions(); }
    void SetTreeOptions(TCustomVirtualTreeOptions* Value) { TreeOptions()->Assign(Value); }
    TScrollBarOptions* ScrollBarOptions() const { return FScrollBarOptions.get(); }
    void SetScrollBarOptions(TScrollBarOptions* Value) { FScrollBarOptions->Assign(Value); }
    TVTColors* Colors() const { return FColors.get(); }
    void SetColors(TVTColors* Value) { FColors->Assign(Value); }
    TClipboardFormats* ClipboardFormats() const { return FClipboardFormats.get(); }
    // Takes those of the given descriptions that the tree can offer.
    void SetClipboardFormats(const TStrings* Value);
    TVTHeader* Header();
    void SetHeader(TVTHeader* Value);
    TPicture* Background() const { return FBackground; }
    void SetBackground(TPicture* Value);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* StateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList* Value);
    TCustomImageList* CustomCheckImages() const { return FCustomCheckImages; }
    void SetCustomCheckImages(TCustomImageList* Value);
    TCheckImageKind CheckImageKind() const { return FCheckImageKind; }
    void SetCheckImageKind(TCheckImageKind Value);
    // The rows at the top and at the bottom of the client area.
    PVirtualNode TopNode();
    void SetTopNode(PVirtualNode Node);
    PVirtualNode BottomNode();
    void SetBottomNode(PVirtualNode Node);
    // The tree buffers its painting itself, whatever is asked.
    bool DoubleBuffered() const { return true; }
    void SetDoubleBuffered(bool) {}
    const TVTPrepareButtonImagesEvent& OnPrepareButtonBitmaps() const { return FOnPrepareButtonBitmaps; }
    void SetOnPrepareButtonBitmaps(const TVTPrepareButtonImagesEvent& Value);
    const TVirtualTreeStates& TreeStates() const { return FStates; }
    uint32_t ChangeDelay() const { return FChangeDelay; }
    void SetChangeDelay(uint32_t Value) { FChangeDelay = Value; }
    int32_t OffsetX() const { return FOffsetX; }
    void SetOffsetX(int32_t Value);
    int32_t OffsetY() const { return FOffsetY; }
    void SetOffsetY(int32_t Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    uint32_t AnimationDuration() const { return FAnimationDuration; }
    void SetAnimationDuration(uint32_t Value);
    bool BackgroundImageTransparent() const { return FBackgroundImageTransparent; }
    void SetBackgroundImageTransparent(bool Value);
    int32_t BackgroundOffsetX() const { return FBackgroundOffsetX; }
    void SetBackgroundOffsetX(int32_t Value) { SetBackgroundOffset(0, Value); }
    int32_t BackgroundOffsetY() const { return FBackgroundOffsetY; }
    void SetBackgroundOffsetY(int32_t Value) { SetBackgroundOffset(1, Value); }
    // A background offset (Index 0: x, 1: y) is written to a form when it is not 0.
    bool IsStored_BackgroundOffsetXY(int32_t Index) const;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    int32_t BottomSpace() const { return FBottomSpace; }
    void SetBottomSpace(int32_t Value);
    TVTButtonFillMode ButtonFillMode() const { return FButtonFillMode; }
    void SetButtonFillMode(TVTButtonFillMode Value);
    TVTButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TVTButtonStyle Value);
    void SetDefaultNodeHeight(uint32_t Value);
    const String& EmptyListMessage() const { return FEmptyListMessage; }
    void SetEmptyListMessage(const String& Value);
    // The mouse cursor over the hot node under toHotTrack; crDefault for
    // the control's own.
    TCursor HotCursor() const { return FHotCursor; }
    void SetHotCursor(TCursor Value) { FHotCursor = Value; }
    PVirtualNode HotNode() const { return FCurrentHotNode; }
    void SetHotNode(PVirtualNode Value) { FCurrentHotNode = Value; }
    int32_t Indent() const { return FIndent; }
    void SetIndent(int32_t Value);
    TVTLineMode LineMode() const { return FLineMode; }
    void SetLineMode(TVTLineMode Value);
    TVTLineStyle LineStyle() const { return FLineStyle; }
    void SetLineStyle(TVTLineStyle Value);
    int32_t Margin() const { return FMargin; }
    void SetMargin(int32_t Value);
    TVTNodeAlignment NodeAlignment() const { return FNodeAlignment; }
    void SetNodeAlignment(TVTNodeAlignment Value);
    uint32_t SelectionCurveRadius() const { return FSelectionCurveRadius; }
    void SetSelectionCurveRadius(uint32_t Value);
    int32_t TextMargin() const { return FTextMargin; }
    void SetTextMargin(int32_t Value);
    TVTIncrementalSearch IncrementalSearch() const { return FIncrementalSearch; }
    void SetIncrementalSearch(TVTIncrementalSearch Value);
    uint32_t IncrementalSearchTimeout() const { return FSearchTimeout; }
    void SetIncrementalSearchTimeout(uint32_t Value) { FSearchTimeout = Value; }
    TVTSearchDirection IncrementalSearchDirection() const { return FSearchDirection; }
    void SetIncrementalSearchDirection(TVTSearchDirection Value) { FSearchDirection = Value; }
    TVTSearchStart IncrementalSearchStart() const { return FSearchStart; }
    void SetIncrementalSearchStart(TVTSearchStart Value) { FSearchStart = Value; }
    TVTHintMode HintMode() const { return FHintMode; }
    void SetHintMode(TVTHintMode Value) { FHintMode = Value; }
    uint32_t EditDelay() const { return FEditDelay; }
    void SetEditDelay(uint32_t Value) { FEditDelay = Value; }
    uint32_t AutoExpandDelay() const { return FAutoExpandDelay; }
    void SetAutoExpandDelay(uint32_t Value) { FAutoExpandDelay = Value; }
    uint32_t AutoScrollDelay() const { return FAutoScrollDelay; }
    void SetAutoScrollDelay(uint32_t Value) { FAutoScrollDelay = Value; }
    uint32_t AutoScrollInterval() const { return FAutoScrollInterval; }
    void SetAutoScrollInterval(uint32_t Value) { FAutoScrollInterval = Value; }
    TVTNodeAttachMode DefaultPasteMode() const { return FDefaultPasteMode; }
    void SetDefaultPasteMode(TVTNodeAttachMode Value) { FDefaultPasteMode = Value; }
    TVTDragType DragType() const { return FDragType; }
    void SetDragType(TVTDragType Value) { FDragType = Value; }
    TVTDragImageKind DragImageKind() const { return FDragImageKind; }
    void SetDragImageKind(TVTDragImageKind Value) { FDragImageKind = Value; }
    const TDragOperations& DragOperations() const { return FDragOperations; }
    void SetDragOperations(const TDragOperations& Value) { FDragOperations = Value; }
    int32_t DragWidth() const { return FDragWidth; }
    void SetDragWidth(int32_t Value) { FDragWidth = Value; }
    int32_t DragHeight() const { return FDragHeight; }
    void SetDragHeight(int32_t Value) { FDragHeight = Value; }
    TVTDrawSelectionMode DrawSelectionMode() const { return FDrawSelectionMode; }
    void SetDrawSelectionMode(TVTDrawSelectionMode Value) { FDrawSelectionMode = Value; }
    uint8_t SelectionBlendFactor() const { return FSelectionBlendFactor; }
    void SetSelectionBlendFactor(uint8_t Value) { FSelectionBlendFactor = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool IsMouseSelecting() const { return FStates.Contains(tsDrawSelPending) || FStates.Contains(tsDrawSelecting); }
    void StartOperation(TVTOperationKind OperationKind);
    void EndOperation(TVTOperationKind OperationKind);
    // A running operation was asked to stop.
    bool OperationCanceled() const { return FOperationCanceled; }
    // Asks how the header popup shows the item of Column; Cmd stays as
    // passed without a handler.
    void DoHeaderAddPopupItem(TColumnIndex Column, TAddPopupItemType& Cmd);

    // ---- Events ----------------------------------------------------------------------------------
    TVTNodeExportEvent OnBeforeNodeExport;
    TVTNodeExportEvent OnNodeExport;
    TVTNodeExportEvent OnAfterNodeExport;
    TVTColumnExportEvent OnBeforeColumnExport;
    TVTColumnExportEvent OnColumnExport;
    TVTColumnExportEvent OnAfterColumnExport;
    TVTTreeExportEvent OnBeforeTreeExport;
    TVTTreeExportEvent OnAfterTreeExport;
    TVTTreeExportEvent OnBeforeHeaderExport;
    TVTTreeExportEvent OnAfterHeaderExport;
    TVTChangeEvent OnChange;
    TVTStructureChangeEvent OnStructureChange;
    TVTInitChildrenEvent OnInitChildren;
    TVTInitNodeEvent OnInitNode;
    TVTFreeNodeEvent OnFreeNode;
    TVTGetImageEvent OnGetImageIndex;
    TVTGetImageExEvent OnGetImageIndexEx;
    TVTGetImageTextEvent OnGetImageText;
    TVTHotNodeChangeEvent OnHotChange;
    TVTChangingEvent OnExpanding;
    TVTChangingEvent OnCollapsing;
    TVTCheckChangingEvent OnChecking;
    TVTChangeEvent OnExpanded;
    TVTChangeEvent OnCollapsed;
    TVTChangeEvent OnChecked;
    TVTChangeEvent OnResetNode;
    TVTNodeMovingEvent OnNodeMoving;
    TVTNodeMovedEvent OnNodeMoved;
    TVTNodeCopyingEvent OnNodeCopying;
    TVTNodeClickEvent OnNodeClick;
    TVTNodeClickEvent OnNodeDblClick;
    TVTCanSplitterResizeNodeEvent OnCanSplitterResizeNode;
    TVTNodeHeightTrackingEvent OnNodeHeightTracking;
    TVTNodeHeightDblClickResizeEvent OnNodeHeightDblClickResize;
    TVTNodeCopiedEvent OnNodeCopied;
    TVTEditChangingEvent OnEditing;
    TVTEditCancelEvent OnEditCancelled;
    TVTEditChangeEvent OnEdited;
    TVTFocusChangingEvent OnFocusChanging;
    TVTFocusChangeEvent OnFocusChanged;
    TVTAddToSelectionEvent OnAddToSelection;
    TVTRemoveFromSelectionEvent OnRemoveFromSelection;
    TVTPopupEvent OnGetPopupMenu;
    TVTHelpContextEvent OnGetHelpContext;
    TVTCreateEditorEvent OnCreateEditor;
    TVTSaveNodeEvent OnLoadNode;
    TVTSaveNodeEvent OnSaveNode;
    TVTSaveTreeEvent OnLoadTree;
    TVTSaveTreeEvent OnSaveTree;
    TVTAfterAutoFitColumnEvent OnAfterAutoFitColumn;
    TVTAfterAutoFitColumnsEvent OnAfterAutoFitColumns;
    TVTBeforeAutoFitColumnsEvent OnBeforeAutoFitColumns;
    TVTBeforeAutoFitColumnEvent OnBeforeAutoFitColumn;
    TVTHeaderAddPopupItemEvent OnHeaderAddPopupItem;
    TVTHeaderClickEvent OnHeaderClick;
    TVTHeaderClickEvent OnHeaderDblClick;
    TVTAfterHeaderHeightTrackingEvent OnAfterHeaderHeightTracking;
    TVTBeforeHeaderHeightTrackingEvent OnBeforeHeaderHeightTracking;
    TVTHeaderHeightTrackingEvent OnHeaderHeightTracking;
    TVTHeaderHeightDblClickResizeEvent OnHeaderHeightDblClickResize;
    TVTHeaderMouseEvent OnHeaderMouseDown;
    TVTHeaderMouseEvent OnHeaderMouseUp;
    TVTHeaderMouseMoveEvent OnHeaderMouseMove;
    TVTAfterGetMaxColumnWidthEvent OnAfterGetMaxColumnWidth;
    TVTBeforeGetMaxColumnWidthEvent OnBeforeGetMaxColumnWidth;
    TVTHeaderNotifyEvent OnColumnChecked;
    TVTColumnCheckingEvent OnColumnChecking;
    TVTColumnClickEvent OnColumnClick;
    TVTColumnDblClickEvent OnColumnDblClick;
    TVTHeaderNotifyEvent OnColumnResize;
    TColumnChangeEvent OnColumnVisibilityChanged;
    TVTColumnWidthDblClickResizeEvent OnColumnWidthDblClickResize;
    TVTHeaderNotifyEvent OnAfterColumnWidthTracking;
    TVTBeforeColumnWidthTrackingEvent OnBeforeColumnWidthTracking;
    TVTColumnWidthTrackingEvent OnColumnWidthTracking;
    TVTGetHeaderCursorEvent OnGetHeaderCursor;
    TVTCanSplitterResizeColumnEvent OnCanSplitterResizeColumn;
    TVTCanSplitterResizeHeaderEvent OnCanSplitterResizeHeader;
    TVTPaintEvent OnAfterPaint;
    TVTPaintEvent OnBeforePaint;
    TVTAfterItemPaintEvent OnAfterItemPaint;
    TVTBeforeItemPaintEvent OnBeforeItemPaint;
    TVTBeforeItemEraseEvent OnBeforeItemErase;
    TVTAfterItemEraseEvent OnAfterItemErase;
    TVTAfterCellPaintEvent OnAfterCellPaint;
    TVTBeforeCellPaintEvent OnBeforeCellPaint;
    TVTHeaderPaintEvent OnHeaderDraw;
    TVTHeaderPaintQueryElementsEvent OnHeaderDrawQueryElements;
    TVTAdvancedHeaderPaintEvent OnAdvancedHeaderDraw;
    TVTGetLineStyleEvent OnGetLineStyle;
    TVTBackgroundPaintEvent OnPaintBackground;
    TVTMeasureItemEvent OnMeasureItem;
    TVTColumnHeaderSpanningEvent OnColumnHeaderSpanning;
    TVTGetUserClipboardFormatsEvent OnGetUserClipboardFormats;
    TVTPaintText OnPaintText;
    TVTCreateDragManagerEvent OnCreateDragManager;
    TVTCreateDataObjectEvent OnCreateDataObject;
    TVTDragAllowedEvent OnDragAllowed;
    TVTDragOverEvent OnDragOver;
    TVTDragDropEvent OnDragDrop;
    TVTHeaderDraggedEvent OnHeaderDragged;
    TVTHeaderDraggedOutEvent OnHeaderDraggedOut;
    TVTHeaderDraggingEvent OnHeaderDragging;
    TVTGetNodeDataSizeEvent OnGetNodeDataSize;
    TVTBeforeDrawLineImageEvent OnBeforeDrawTreeLine;
    TVTKeyActionEvent OnKeyAction;
    TVTScrollEvent OnScroll;
    TVTUpdatingEvent OnUpdating;
    TVTGetCursorEvent OnGetCursor;
    TVTStateChangeEvent OnStateChange;
    TVTGetCellIsEmptyEvent OnGetCellIsEmpty;
    TVTScrollBarShowEvent OnShowScrollBar;
    TVTBeforeGetCheckStateEvent OnBeforeGetCheckState;
    TVTCompareEvent OnCompareNodes;
    TVTDrawHintEvent OnDrawHint;
    TVTGetHintSizeEvent OnGetHintSize;
    TVTHintKindEvent OnGetHintKind;
    TVTIncrementalSearchEvent OnIncrementalSearch;
    // OnMouseEnter and OnMouseLeave are the control's own.
    TVTOperationEvent OnStartOperation;
    TVTOperationEvent OnEndOperation;

protected:
    // ---- Internal services -----------------------------------------------------------------
    PVirtualNode AllocateTreeNode();
    void AllocateRootNode(size_t OldSize);
    void FreeNodeBlock(PVirtualNode Node);
    // Makes the tree's typed user data in Node's data block.
    void ConstructNodeData(PVirtualNode Node);
    void InvalidateCache() { DoStateChange({tsValidationNeeded}, {tsUseCache}); }
    void StopCacheValidation(bool Wait);
    // The last cache entry at or before Node in display order, or whose top
    // is at or above Position; nil with CurrentPos 0 when there is none.
    PVirtualNode FindInPositionCache(PVirtualNode Node, int64_t& CurrentPos);
    PVirtualNode FindInPositionCache(int64_t Position, int64_t& CurrentPos);
    // Nothing to invalidate inside an update, without a window or while all
    // of it awaits painting.
    void InvalidateToBottom(PVirtualNode Node) {
        if (FUpdateCount == 0 && HandleAllocated() && !FWindowInvalid) InvalidateFromNodeDown(Node);
    }
    void InvalidateFromNodeDown(PVirtualNode Node);
    // Drops the entries marked for removal from the first Count of TheArray,
    // keeping the order; answers how many are kept.
    static int32_t PackSelection(TNodeArray& TheArray, int32_t Count);
    static void SortNodesByAddress(TNodeArray& Nodes, int32_t L, int32_t R);
    bool InsertNodesIntoSelection(TNodeArray NewItems, int32_t NewLength, bool ForceInsert);
    bool InsertNodeIntoSelection(PVirtualNode Node, bool ForceInsert);
    bool IsCheckboxSelectionSynced(PVirtualNode Node);
    void SetUpdateState(bool Updating);
    void SetTreeTimer(UINT_PTR TimerID, UINT Elapse);
    // Only a timer that runs costs a call to the window system.
    void KillTreeTimer(UINT_PTR TimerID) {
        if (FRunningTimers & (1u << TimerID)) KillRunningTreeTimer(TimerID);
    }
    void KillRunningTreeTimer(UINT_PTR TimerID);
    void UpdateVerticalRange() { FRangeY = FRoot->TotalHeight + FBottomSpace - FRoot->fNodeHeight; }
    void UpdateVerticalScrollBar(bool DoRepaint);
    void UpdateHorizontalScrollBar(bool DoRepaint);
    TCheckState GetCheckState(PVirtualNode Node);
    // Stores Value with its propagation to children, radio siblings and the
    // tri-state parent; false when nothing changed or the parent refused.
    bool ApplyCheckState(PVirtualNode Node, TCheckState Value);
    // The selection effect of a click on NewNode with Shift held.
    void ApplyClickSelection(PVirtualNode LastFocused, PVirtualNode NewNode, TShiftState Shift, bool DragPending);
    // The selection effect of the selection rectangle; true when it changed.
    bool UpdateRectangleSelection();
    bool CollectRectangleNodesLTR(TColumnIndex MainColumn, int32_t NodeLeft, int32_t NodeRight, TAlignment Alignment,
                                  const TRect& OldRect, const TRect& NewRect);
    bool CollectRectangleNodesRTL(TColumnIndex MainColumn, int32_t NodeLeft, int32_t NodeRight, TAlignment Alignment,
                                  const TRect& OldRect, const TRect& NewRect);
    // From the worker thread: the UI thread applies the change while the
    // caller waits; a tree being destroyed drops it.
    void ChangeTreeStatesAsync(const TVirtualTreeStates& EnterStates, const TVirtualTreeStates& LeaveStates);
    void DecVisibleCount() { --FVisibleCount; }
    void Dispatch(TMessage& Message) override;
    // ---- Keys and the other window messages ----------------------------------------------------
    bool DispatchKeyboardMessage(TMessage& Message);
    bool DispatchControlMessage(TMessage& Message);
    void WMKeyDown(TMessage& Message);
    void WMNCHitTest(TMessage& Message);
    void ImageListChanged(TObject* Sender);
    void CMHintShow(TMessage& Message);
    void CMHintShowPause(TMessage& Message);
    // The application's hint goes, and the tree leaves tsHint.
    void CancelTreeHint();
    // Parts of the hint decision: whether a hint may show now, and the hint
    // of the header, of a node's cell and of the area beside the columns;
    // each fills Info and answers whether it shows.
    bool HintMayShow(const THitInfo& HitInfo);
    bool HeaderHint(THintInfo& Info);
    bool NodeHint(THintInfo& Info, const THitInfo& HitInfo);
    bool TooltipShows(THintInfo& Info, const THitInfo& HitInfo, int32_t Left, int32_t Right);
    bool BesideColumnsHint(THintInfo& Info);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void SendFontToWindow();
    void CMBiDiModeChanged(TMessage& Message);
    void WMPaint(TMessage& Message);
    void WMPrint(TMessage& Message);
    // The header into DC, a DC of the whole window.
    void PaintHeaderTo(HDC DC);
    void WMNCPaint(TMessage& Message);
    void WMSize(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void WMTimer(TMessage& Message);
    void WMThemeChanged(TMessage& Message);
    // ---- Pictures of the painting ------------------------------------------------------------
    // Rebuilds the six button bitmaps and/or the tree-line brush.
    void BuildButtonBitmaps(bool NeedButtons, bool NeedLines);
    // One piece of tree lines of height H in the indent column starting at X.
    void DrawTreeLinePiece(TVTPaintInfo& PaintInfo, int32_t X, int32_t Y, int32_t H, int32_t VAlign,
                           TVTLineType Style, bool Reverse);
    // PaintInfo.VAlign, and the top of the node's button in ButtonY.
    void ComputeNodeVAlign(TVTPaintInfo& PaintInfo, int32_t& ButtonY);
    void InitializeFirstColumnValues(TVTPaintInfo& PaintInfo);
    // Erases R, a row in target coordinates, moved to row coordinates with UseOffset.
    void EraseNodeBackground(TVTPaintInfo& PaintInfo, bool DrawPicture, bool UseOffset, TRect R);
    // The background picture repeated over R from its offset, or once at its
    // offset on Color; Offset: where R lies against the picture's origin.
    void PaintTiledBackground(TPicture* Picture, TCanvas* Canvas, TPoint Offset, TRect R, TColor Color);
    void PaintStaticBackground(TPicture* Picture, TCanvas* Canvas, TPoint Offset, const TRect& R, TColor Color);
    // Picture on Color in a bitmap Width x Height, without its transparent colour.
    void RenderBackgroundBitmap(TPicture* Picture, TBitmap* Bitmap, int32_t Width, int32_t Height, TColor Color);
    // Runs Call with tsSynchMode set directly, restoring its earlier value.
    template <class Fn>
    void InSynchMode(Fn Call) {
        const bool WasSynch = FStates.Contains(tsSynchMode);
        FStates.Include(tsSynchMode);
        TFinally Restore([this, WasSynch] {
            if (!WasSynch) FStates.Exclude(tsSynchMode);
        });
        Call();
    }

    // ---- Fields, in declaration order ------------------------------------------------------------
    uint32_t FTotalInternalDataSize = 0;
    TBorderStyle FBorderStyle = bsSingle;
    TVTHeader* FHeader = nullptr;
    PVirtualNode FRoot = nullptr;
    TNodeStore FNodeStore;  // every node but the hidden root
    uint32_t FDefaultNodeHeight = 18;
    int32_t FIndent = 18;
    std::unique_ptr<TCustomVirtualTreeOptions> FOptions;
    uint32_t FUpdateCount = 0;
    uint32_t FSynchUpdateCount = 0;
    int32_t FNodeDataSize = -1;
    TVirtualTreeStates FStates;
    PVirtualNode FLastSelected = nullptr;
    PVirtualNode FFocusedNode = nullptr;
    TColumnIndex FEditColumn = NoColumn;
    TColumnIndex FFocusedColumn = NoColumn;
    TPoint FHeightTrackPoint{};
    PVirtualNode FHeightTrackNode = nullptr;
    TColumnIndex FHeightTrackColumn = NoColumn;
    TScrollDirections FScrollDirections;
    TChangeReason FLastStructureChangeReason = crIgnore;
    PVirtualNode FLastStructureChangeNode = nullptr;
    PVirtualNode FLastChangedNode = nullptr;
    PVirtualNode FCurrentHotNode = nullptr;
    TColumnIndex FCurrentHotColumn = NoColumn;
    bool FHotNodeButtonHit = false;
    TRect FLastSelRect{};
    TRect FNewSelRect{};
    TCursor FHotCursor = crDefault;
    THitInfo FLastHitInfo;
    TVTHintMode FHintMode = hmDefault;
    TVTHintData FHintData;
    uint32_t FChangeDelay = 0;
    uint32_t FEditDelay = 1000;
    TCache FPositionCache;
    uint32_t FVisibleCount = 0;
    uint32_t FStartIndex = 0;
    TNodeArray FSelection;
    bool FSelectionLocked = false;
    PVirtualNode FRangeAnchor = nullptr;
    uint32_t FCheckPropagationCount = 0;
    int32_t FLastSelectionLevel = -1;
    TShiftState FDrawSelShiftState;
    IVTEditLink* FEditLink = nullptr;
    TNodeArray FTempNodeCache;
    uint32_t FTempNodeCount = 0;
    TPicture* FBackground = nullptr;
    bool FBackgroundImageTransparent = false;
    int32_t FBackgroundOffsetX = 0;
    int32_t FBackgroundOffsetY = 0;
    int32_t FMargin = 4;
    int32_t FTextMargin = 4;
    uint32_t FAnimationDuration = 200;
    bool FWantTabs = false;
    TVTNodeAlignment FNodeAlignment = naProportional;
    TRect FHeaderRect{};
    TRect FLastHintRect{};
    TRect FUpdateRect{};
    String FEmptyListMessage;
    TBitmap* FPlusBM = nullptr;
    TBitmap* FMinusBM = nullptr;
    TBitmap* FHotPlusBM = nullptr;
    TBitmap* FHotMinusBM = nullptr;
    TBitmap* FSelectedHotPlusBM = nullptr;
    TBitmap* FSelectedHotMinusBM = nullptr;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
    TCustomImageList* FCustomCheckImages = nullptr;
    TCheckImageKind FCheckImageKind = ckSystemDefault;
    TCustomImageList* FCheckImages = nullptr;
    int32_t FImagesMargin = 2;
    TChangeLink* FImageChangeLink = nullptr;
    TChangeLink* FStateChangeLink = nullptr;
    TChangeLink* FCustomCheckChangeLink = nullptr;
    TNotifyEvent FOldFontChange;
    std::unique_ptr<TVTColors> FColors;
    TVTButtonStyle FButtonStyle = bsRectangle;
    TVTButtonFillMode FButtonFillMode = fmTreeColor;
    TVTLineStyle FLineStyle = lsDotted;
    TVTLineMode FLineMode = lmNormal;
    uint32_t FSelectionCurveRadius = 0;
    uint8_t FSelectionBlendFactor = 128;
    TVTDrawSelectionMode FDrawSelectionMode = smDottedRectangle;
    TAlignment FAlignment = taLeftJustify;
    TVTDragImageKind FDragImageKind = diComplete;
    TDragOperations FDragOperations{doCopy, doMove};
    int32_t FDragThreshold = 0;
    IVTDragManager* FDragManager = nullptr;
    bool FDropTargetAwaitsPaint = false;
    // The data objects made for this tree that still live: others may hold
    // them after the tree is gone, so the tree withdraws from them.
    std::vector<TVTDataObject*> FDataObjects;
    PVirtualNode FDropTargetNode = nullptr;
    TDropMode FLastDropMode = dmNowhere;
    TNodeArray FDragSelection;
    int32_t FLastDragEffect = 0;
    TVTDragType FDragType = dtOLE;
    int32_t FDragWidth = 200;
    int32_t FDragHeight = 350;
    std::unique_ptr<TClipboardFormats> FClipboardFormats;
    PVirtualNode FLastVCLDragTarget = nullptr;
    int32_t FVCLDragEffect = 0;
    std::unique_ptr<TScrollBarOptions> FScrollBarOptions;
    uint32_t FAutoScrollInterval = 1;
    uint32_t FAutoScrollDelay = 1000;
    uint32_t FAutoExpandDelay = 1000;
    int32_t FOffsetX = 0;
    int32_t FOffsetY = 0;
    int32_t FEffectiveOffsetX = 0;
    int64_t FRangeX = 0;
    int64_t FRangeY = 0;
    int32_t FBottomSpace = 0;
    TVTNodeAttachMode FDefaultPasteMode = amAddChildLast;
    uint32_t FDragScrollStart = 0;
    TVTIncrementalSearch FIncrementalSearch = isNone;
    uint32_t FSearchTimeout = 1000;
    String FSearchBuffer;
    PVirtualNode FLastSearchNode = nullptr;
    TVTSearchDirection FSearchDirection = sdForward;
    TVTSearchStart FSearchStart = ssFocusedNode;
    TWinControl* FPanningWindow = nullptr;
    HICON FPanningCursor = nullptr;
    TPoint FLastClickPos{};
    uint32_t FOperationCount = 0;
    bool FOperationCanceled = false;
    bool FChangingTheme = false;
    PVirtualNode FNextNodeToSelect = nullptr;
    volatile LONG FPendingSyncProcs = 0;
    bool FVclStyleEnabled = false;
    int32_t FSelectionCount = 0;
    bool FFontChanged = false;
    TNodeDataType FNodeDataType;
    TVTPrepareButtonImagesEvent FOnPrepareButtonBitmaps;

private:
    // ---- The keyboard ----
    struct TNavigationKey;
    void NavigationKeyDown(WORD Key, TShiftState Shift);
    bool RunNavigationKey(TNavigationKey& K);
    void TabToCell(bool Forward);
    void PageColumns(bool Previous);
    void PageNodes(bool Up);
    void HomeOrEnd(const TNavigationKey& K);
    bool SpansColumns(PVirtualNode Node, TColumnIndex Column);
    TColumnIndex FocusableColumnStep(PVirtualNode Node, TColumnIndex Column, bool Forward);
    TColumnIndex PreviousFocusableColumn(PVirtualNode Node, TColumnIndex Column);
    TColumnIndex NextFocusableColumn(PVirtualNode Node, TColumnIndex Column);
    bool IsColumnSpanned(PVirtualNode Node, TColumnIndex Column);
    static WORD TranslateOperatorKey(WORD Key, LPARAM KeyData);
    void CharacterKeyDown(WORD Key, TShiftState Shift, LPARAM KeyData);
    void PopupMenuFromKeyboard();
    void ShowHelpFromKeyboard();
    // ---- Incremental search ----
    bool SearchModeFits(PVirtualNode Node);
    PVirtualNode SearchStep(PVirtualNode Node, bool Forward);
    void SearchIncrementally(Char Key);
    void ForgetIncrementalSearch();
    // ---- Sorting ----
    void MergeSortSiblings(PVirtualNode* Nodes, PVirtualNode* Room, uint32_t Count, TColumnIndex Column,
                           TSortDirection Direction);
    void SortChildren(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction);
    void SortSubtree(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction, bool DoInit);
    bool AutoSortWanted();
    void AutoSort(PVirtualNode Node, bool DoInit);
    // ---- The platform's tree-view queries ----
    // Whether the message being handled comes from this thread: the
    // queries carry pointers, which another process's messages would have
    // pointing anywhere in this one.
    static bool SentFromThisThread();
    // Node, when it is one of the tree's nodes; nullptr otherwise.
    PVirtualNode LiveNode(PVirtualNode Node);
    bool TreeViewItemRect(RECT* Rect, bool TextOnly);
    PVirtualNode TreeViewNextItem(UINT Relation, PVirtualNode Node);
    bool TreeViewItem(TVITEMW* Item);
    bool ReferToImageList(TCustomImageList*& Field, TCustomImageList* Value, TChangeLink* Link);
    bool IsMainColumn(TColumnIndex Column);
    int32_t ButtonBitmapWidth() const;
    int32_t IndentLevels(PVirtualNode Node);
    bool ShowsCheckImage(PVirtualNode Node, TColumnIndex Column);
    void IndentHitPosition(THitInfo& HitInfo, bool OnButton, bool OnButtonExact);
    void CheckBoxHitPosition(THitInfo& HitInfo);
    int64_t VisibleNodeTop(PVirtualNode Node);
    void FitTextRect(TRect& R, int32_t TextWidth, TAlignment Alignment, bool RightToLeft, bool Unclipped,
                     int32_t CellHeight);
    // ---- The paint walk's steps ----
    struct TPaintWalk;
    void PaintRow(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, PVirtualNode Node);
    void PaintCells(TPaintWalk& Walk, TVTPaintInfo& PaintInfo);
    TColumnIndex PaintCell(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, const TVirtualTreeColumn* Column);
    bool IsEditedCell(PVirtualNode Node, TColumnIndex Column);
    void PlaceCellImages(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, bool Main);
    void PaintCellGridLines(TVTPaintInfo& PaintInfo, const TVirtualTreeColumn* Column, bool Main,
                            TColumnIndex NextColumn, size_t IndentLevels);
    void PaintMainColumnDecorations(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, int32_t ButtonY);
    void PaintBelowNodes(TPaintWalk& Walk, TVTPaintInfo& PaintInfo);
    void PaintColumnStrips(TPaintWalk& Walk, TVTPaintInfo& PaintInfo, const TRect& PaintRect);
    void PaintBackgroundPicture(TPoint Offset, TCanvas* Canvas, const TRect& R);
    void PaintEmptyListMessage(TCanvas* TargetCanvas);
    static void FillWithColor(TCanvas* Canvas, const TRect& R, TColor Color);
    static void FitToNodeWidth(TRect& R, int32_t Width, TAlignment Alignment);
    void FillSelection(TCanvas* Canvas, const TRect& R, int32_t WindowOrgX, int32_t MaxWidth);
    void FillDotted(TCanvas* Canvas, const TRect& R);
    void DrawLineImage(TVTPaintInfo& PaintInfo, const TLineImage& Image, size_t Count, int32_t Height, TColor Color);
    void DrawThemedCheckBox(TCanvas* Canvas, const TVTImageInfo& ImageInfo);
    TBrushPattern LinePattern();
    void ClearButtonBitmap(TBitmap* Bitmap, TSize Size);
    void DrawButtonSign(TBitmap* Bitmap, bool Plus);
    void DrawThemedGlyph(TBitmap* Bitmap, int Part, int State);
    // The font whose changes StartFontChangeTracking reports.
    TFont* FTrackedFont = nullptr;
    // ---- The tree stream ----
    // How many node chunks the stream reader is inside.
    TVTStreamDepth FStreamReadDepth;
    // What the tree counted of a node as it was linked, before its subtree was read.
    struct TLoadedSubtree {
        uint32_t TotalCount;
        int64_t TotalHeight;
        uint32_t VisibleCount;
        bool Visible;
    };
    // The nodes Node adds to FVisibleCount.
    uint32_t VisibleSubtreeCount(PVirtualNode Node);
    // A freshly read subtree's totals: its nodes and the heights shown.
    void RecomputeSubtreeTotals(PVirtualNode Node);
    // The totals, visible count and hidden-children flag after Node's subtree was read.
    void AdoptLoadedSubtree(PVirtualNode Node, const TLoadedSubtree& Before);
    // The selection marks of a read subtree: dropped, or the nodes joining the selection.
    void DropLoadedSelection(PVirtualNode Node);
    void SelectLoadedNodes(PVirtualNode Node);
    void AutoSpanHitColumn(THitInfo& HitInfo, int32_t& CellLeft, int32_t& CellRight);
    // Scrolling and the position cache.
    uint32_t CacheEntryCount() const;
    // Read by the worker between the steps of a build, which the UI thread
    // asks to stop.
    bool ValidationStopRequested() const;
    // ---- The mouse ----
    bool DispatchMouseMessage(TMessage& Message);
    THitInfo MessageHitInfo(const TMessage& Message);
    void WMLButtonDown(TMessage& Message);
    void WMLButtonUp(TMessage& Message);
    void WMButtonDblClk(TMessage& Message, TVirtualTreeState DblClickState, bool Select);
    void WMMButtonDown(TMessage& Message);
    void WMMButtonUp(TMessage& Message);
    void WMRButtonDown(TMessage& Message);
    void WMRButtonUp(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void WMSetCursor(TMessage& Message);
    PVirtualNode SplitterNode(const THitInfo& HitInfo);
    // What a press hit, decided once from the hit positions and the options.
    struct TPressFlags {
        bool AltPressed, LabelHit, CellHit, AnyHit, MultiSelect, ShiftEmpty, NodeSelected, FullRowDrag;
    };
    void ProcessSelectingPress(TPoint P, const THitInfo& HitInfo, TShiftState Shift, TColumnIndex NewColumn,
                               bool ColumnChange, bool NodeChange, bool DragAllowed, const TPressFlags& F);
    void InvalidateCell(PVirtualNode Node, TColumnIndex Column);
    void StartRectangleWhenMoved(int32_t X, int32_t Y);
    void InvalidateSelectionBands();
    // The system cursor FPanningCursor was loaded from.
    int32_t FPanningCursorId = 0;
    // A running build stops before the nodes it walks change.
    void StopRunningValidation() {
        if (FStates.Contains(tsValidating)) StopCacheValidation(true);
    }
    // Before the nodes change: a build under way stops, and a tree that
    // awaits its build stays queued, marked to stop (so that a build started
    // meanwhile walks no node).
    void HoldCacheValidation() {
        if (FCacheBuildAwaited)
            DoStateChange({tsStopValidation}, {tsUseCache});
        else
            StopCacheValidation(true);
    }
    // The worker holds the tree, queued or taken, and its build has not
    // started: a build can only start on this thread, so keeping the tree
    // queued across a change costs no lock. Read and written on the UI
    // thread only.
    bool FCacheBuildAwaited = false;
    void QueueMeasuredCacheFollowUp();
    // The tree holds a reference on the worker thread.
    bool FHoldsWorkerReference = false;
    // The styled scroll bars while a style other than the system's is active.
    std::unique_ptr<TScrollingStyleHook> FStyleScrollBars;
    friend class TWorkerThread;
    bool ScrollBarEnabled(int32_t Bar) const;
    bool SetScrollBar(int32_t Bar, bool Show, int64_t Range, int32_t Position, int32_t Page, bool DoRepaint);
    void ShowScrollBarOnce(int32_t Bar, bool Show);
    void ScrollClientArea(int32_t DeltaX, int32_t DeltaY, const TRect* ClipRect);
    void UpdateScrollBarsAfterScroll(int32_t DeltaX, int32_t DeltaY, bool DoRepaint);
    void UpdateScrollBarsAfterAdd();
    void UpdatePendingScrollBars();
    int32_t HorizontalPageWidth();
    int32_t EffectiveOffsetX(int32_t OffsetX);
    int32_t OffsetXFromEffective(int64_t EffectiveOffset);
    int32_t RequestedOffset(int32_t Bar, WORD Request, int32_t Offset, int32_t Line, int32_t Page, int64_t Range);
    void WMHScroll(TMessage& Message);
    void WMVScroll(TMessage& Message);
    void WMNCCalcSize(TMessage& Message);
    void CMMouseWheel(TMessage& Message);
    friend class TScrollBarOptions;
    friend class TCustomVirtualTreeOptions;
    // Follows a change of the paint options.
    void PaintOptionsChanged(const TVTPaintOptions& Changed);
    void ShowFilteredNodesChanged();
    friend class TVTHeader;
    friend class TVirtualTreeColumn;
    friend class TVirtualTreeColumns;
    // The colours follow the tree's style.
    friend class TVTColors;
    // The edit box ends, cancels and restarts edits from its keys.
    friend class TVTEdit;
    // The data object offers the formats the tree collects.
    friend class TVTDataObject;
    // The drag manager hands the tree the drop-target calls.
    friend class TVTDragManager;
    // The hint window sizes and paints the tree's hints.
    friend class TVirtualTreeHintWindow;
    // The drag-and-drop steps.
    TShiftState DragShiftState(DWORD KeyState);
    bool ScrollWhileDragging(TPoint P);
    void ForgetDropTarget();
    TBaseVirtualTree* DragManagerSource();
    // The class library's drag messages: the drag over the tree answers the
    // effect (0: refused), the drop fires OnDragDrop without data.
    void CMDrag(TMessage& Message);
    TObject* VclDragSource(TDragObject* DragObject) const;
    DWORD VclDragOver(TObject* Source, TDragState State, TPoint Pos);
    void VclDragDrop(TObject* Source, TPoint Pos);
    // An OLE drag is over the tree right now.
    bool IsOLEDropTarget() const;
    void RegisterAsDropTarget(bool Register);
    // Reads one node chunk from Stream into a new node and links it at
    // Target; a chunk that is not whole leaves nothing behind.
    PVirtualNode AddNodeFromChunk(TStream* Stream, PVirtualNode Target, TVTNodeAttachMode Mode);
    void EnterLiveTrees();
    void LeaveLiveTrees();
    // An optimised drop moved the nodes of this tree's running drag, so
    // the drag loop has nothing left to delete.
    bool FDragNodesMoved = false;
    // Takes the keyboard focus when the tree is visible and may have it.
    bool TrySetFocus();
    // Drops the tree's reference to the edit link.
    void ReleaseEditLink();
    template <class T>
    static inline const char TypeTag = 0;
    // The tree's timers that run (bit = timer id), so that stopping one that
    // does not run costs no call to the window system.
    uint32_t FRunningTimers = 0;
    // The whole client area awaits WM_PAINT, so invalidating adds nothing.
    bool FWindowInvalid = false;
    // So is the window frame with the scroll bars.
    bool FFrameInvalid = false;
    // Nodes were added while the window awaited painting: the scroll bars
    // follow the range once, before they are needed, not once per node.
    bool FScrollBarsPending = false;
    // What the horizontal and the vertical bar were last set to (no size:
    // not set in this window), and whether they show.
    SCROLLINFO FScrollInfo[2]{};
    bool FScrollBarShown[2]{};
    void SetBackgroundOffset(int32_t Index, int32_t Value);
    void RebuildPictures(bool NeedButtons, bool NeedLines);
    TCustomVirtualTreeOptions* MakeTreeOptions();
    void ExpandAncestors(PVirtualNode Node);
    // How an expansion fits the client area, judged before it happens.
    struct TTogglePlacement {
        bool Fits = false, RoomAbove = false, BottomShown = false;
    };
    TTogglePlacement PlaceExpansion(PVirtualNode Node, int64_t HeightDelta);
    bool ScrollAfterToggle(PVirtualNode Node, int64_t HeightDelta, const TTogglePlacement& Placement);
    void FreeAllNodes();
    void HeaderLoaded();
    bool Loading() const { return ComponentState().Contains(csLoading); }
    void DeleteNodeFromSelection(PVirtualNode Node);
    // The start of a range operation: a visible node, or the first top-level one.
    PVirtualNode RangeStart(PVirtualNode StartNode);
    void EnsureFocusableColumn();
    // The check images the tree made itself go with their kind.
    void FreeSystemCheckImages();
    // The rectangle selection's steps for one node.
    void ToggleByRectangle(PVirtualNode Node, bool InNew);
    int32_t SpannedCellEdge(PVirtualNode Node, TColumnIndex Column, int32_t Edge, bool Forward);
    TNodeArray NodesInState(TVirtualNodeState State, bool Resolve);
    void ApplyInitStates(PVirtualNode Node, const TVirtualNodeInitStates& InitStates);
    void TrackParentCheckState(PVirtualNode Node);
    void MoveToTree(PVirtualNode Source, PVirtualNode Target, TBaseVirtualTree* TargetTree, TVTNodeAttachMode Mode,
                    bool ChildrenOnly);
    // The walks, each shared by its initialising and its NoInit form.
    bool ChildrenAbove(bool ConsiderChildrenAbove);
    void Touch(PVirtualNode Node, bool DoInit);
    void TouchWithChildren(PVirtualNode Node, bool DoInit);
    PVirtualNode DeepestFirst(PVirtualNode Node, bool DoInit);
    bool IsShowing(PVirtualNode Node, bool IncludeFiltered);
    PVirtualNode ShownStart(PVirtualNode Node, bool& Collapsed);
    PVirtualNode WalkFirst(bool ConsiderChildrenAbove, bool DoInit);
    PVirtualNode WalkNext(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit);
    PVirtualNode WalkPrevious(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit);
    PVirtualNode WalkLast(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit);
    PVirtualNode WalkFirstVisible(PVirtualNode Node, bool ConsiderChildrenAbove, bool IncludeFiltered, bool DoInit);
    PVirtualNode WalkNextVisible(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit);
    PVirtualNode WalkPreviousVisible(PVirtualNode Node, bool ConsiderChildrenAbove, bool DoInit);
    PVirtualNode LastVisibleBelow(PVirtualNode Node, bool Above, bool IncludeFiltered);
};
