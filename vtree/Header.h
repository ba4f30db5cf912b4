// The header of a tree: its columns, the collection that keeps them in
// display order, and the header's own settings.
#pragma once

#include "frame/Buttons.h"
#include "frame/Menus.h"
#include "vtree/Types.h"

class TVTDragImage;

class TVirtualTreeColumns;
struct TColumnRecord;
struct TColumnsRecord;

enum TVirtualTreeColumnStyle : uint8_t { vsText, vsOwnerDraw };
using TVTHeaderColumnLayout = TButtonLayout;
enum TVTHeaderStyle : uint8_t { hsThickButtons, hsFlatButtons, hsPlates };

enum TVTColumnOption {
    coAllowClick,
    coDraggable,
    coEnabled,
    coParentBidiMode,
    coParentColor,
    coResizable,
    coShowDropMark,
    coVisible,
    coAutoSpring,
    coFixed,
    coSmartResize,
    coAllowFocus,
    coDisableAnimatedResize,
    coWrapCaption,
    coUseCaptionAlignment,
    coEditable,
    coStyleColor
};
using TVTColumnOptions = TSet<TVTColumnOption, 32>;
inline constexpr TVTColumnOptions DefaultColumnOptions{
    coAllowClick, coDraggable, coEnabled, coParentBidiMode, coParentColor, coResizable,
    coShowDropMark, coVisible, coAllowFocus, coEditable, coStyleColor};

enum THeaderState {
    hsAutoSizing,
    hsDragging,
    hsDragPending,
    hsLoading,
    hsColumnWidthTracking,
    hsColumnWidthTrackPending,
    hsHeightTracking,
    hsHeightTrackPending,
    hsResizing,
    hsScaling,
    hsNeedScaling
};
using THeaderStates = TSet<THeaderState, 16>;

enum TVTHeaderOption {
    hoAutoResize,
    hoColumnResize,
    hoDblClickResize,
    hoDrag,
    hoHotTrack,
    hoOwnerDraw,
    hoRestrictDrag,
    hoShowHint,
    hoShowImages,
    hoShowSortGlyphs,
    hoVisible,
    hoAutoSpring,
    hoFullRepaintOnResize,
    hoDisableAnimatedResize,
    hoHeightResize,
    hoHeightDblClickResize,
    hoHeaderClickAutoSort,
    hoAutoColumnPopupMenu,
    hoAutoResizeInclCaption
};
using TVTHeaderOptions = TSet<TVTHeaderOption, 32>;
inline constexpr TVTHeaderOptions DefaultHeaderOptions{hoColumnResize, hoDrag, hoShowSortGlyphs};

using TVTConstraintPercent = uint8_t;  // 0..100, 0 = no constraint
using TIndexArray = std::vector<TColumnIndex>;
using TColumnsArray = std::vector<TVirtualTreeColumn*>;
using TVirtualTreeColumnsClass = TVirtualTreeColumns* (*)(TVTHeader* AOwner);

// One header cell on its way through painting.
struct THeaderPaintInfo {
    TCanvas* TargetCanvas = nullptr;
    TVirtualTreeColumn* Column = nullptr;  // nil while the background is painted
    TRect PaintRectangle{};
    TRect TextRectangle{};
    bool IsHoverIndex = false;
    bool IsDownIndex = false;
    bool IsEnabled = false;
    bool ShowHeaderGlyph = false;
    bool ShowSortGlyph = false;
    bool ShowRightBorder = false;
    TVTDropMarkMode DropMark = dmmNone;
    TPoint GlyphPos{};
    TPoint SortGlyphPos{};
    TSize SortGlyphSize{};

    // An arrow at the cell's edge where a dragged column would land, in the
    // canvas's pen colour.
    void DrawDropMark();
    // A triangle pointing up for ascending order, down for descending.
    void DrawSortArrow(TSortDirection Direction);
};

enum TVTHeaderHitPosition { hhiNoWhere, hhiOnColumn, hhiOnIcon, hhiOnCheckbox };
using TVTHeaderHitPositions = TSet<TVTHeaderHitPosition, 8>;

// A click on the header: the point (the header height added to y), the
// button, the keys, and the column with what of it was hit.
struct TVTHeaderHitInfo {
    int32_t X = 0;
    int32_t Y = 0;
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    TColumnIndex Column = NoColumn;
    TVTHeaderHitPositions HitPosition;
};

// ---- Column ---------------------------------------------------------------------

class TVirtualTreeColumn : public TCollectionItem {
public:
    explicit TVirtualTreeColumn(TCollection* Collection);
    ~TVirtualTreeColumn() override;

    void Assign(TPersistent* Source) override;
    bool Equals(TObject* Other) const;
    String DisplayName() const override { return GetText(); }
    virtual void ChangeScale(int M, int D);
    virtual String GetText() const { return FText; }
    virtual void SetText(const String& Value);
    // The header cell, unscrolled, in window coordinates of the tree.
    virtual TRect GetRect() const;

    TVirtualTreeColumns* Owner() const;
    void GetHorizontalBounds(int32_t& ALeft, int32_t& ARight) const;
    TColor GetEffectiveColor() const;
    bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
    void ParentBiDiModeChanged();
    void ParentColorChanged();
    void RestoreLastWidth();
    // The width the header cell needs for caption, image and sort glyph.
    int32_t CaptionWidth();
    // Places glyph, sort glyph and caption inside PaintInfo.PaintRectangle.
    void ComputeHeaderLayout(THeaderPaintInfo& PaintInfo, UINT DrawFormat);
    void LoadFromStream(TStream* Stream, int32_t Version);
    void SaveToStream(TStream* Stream);

    // ---- Properties ----
    const String& Text() const { return FText; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t Value);
    TColumnPosition Position() const { return FPosition; }
    void SetPosition(TColumnPosition Value);
    int32_t MinWidth() const { return FMinWidth; }
    void SetMinWidth(int32_t Value);
    int32_t MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int32_t Value);
    TVirtualTreeColumnStyle Style() const { return FStyle; }
    void SetStyle(TVirtualTreeColumnStyle Value);
    TImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    TVTHeaderColumnLayout Layout() const { return FLayout; }
    void SetLayout(TVTHeaderColumnLayout Value);
    int32_t Margin() const { return FMargin; }
    void SetMargin(int32_t Value);
    int32_t Spacing() const { return FSpacing; }
    void SetSpacing(int32_t Value);
    const TVTColumnOptions& Options() const { return FOptions; }
    void SetOptions(const TVTColumnOptions& Value);
    TVTEditOptions EditOptions() const { return FEditOptions; }
    void SetEditOptions(TVTEditOptions Value) { FEditOptions = Value; }
    TColumnIndex EditNextColumn() const { return FEditNextColumn; }
    void SetEditNextColumn(TColumnIndex Value) { FEditNextColumn = Value; }
    int64_t Tag() const { return FTag; }
    void SetTag(int64_t Value) { FTag = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TAlignment CaptionAlignment() const;
    void SetCaptionAlignment(TAlignment Value);
    int32_t LastWidth() const { return FLastWidth; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool BonusPixel() const { return FBonusPixel; }
    void SetBonusPixel(bool Value) { FBonusPixel = Value; }
    float SpringRest() const { return FSpringRest; }
    void SetSpringRest(float Value) { FSpringRest = Value; }
    const String& CaptionText() const { return FCaptionText; }
    bool CheckBox() const { return FCheckBox; }
    void SetCheckBox(bool Value);
    TCheckType CheckType() const { return FCheckType; }
    void SetCheckType(TCheckType Value);
    TCheckState CheckState() const { return FCheckState; }
    void SetCheckState(TCheckState Value);
    const TRect& ImageRect() const { return FImageRect; }
    bool HasImage() const { return FHasImage; }
    TSortDirection DefaultSortDirection() const { return FDefaultSortDirection; }
    void SetDefaultSortDirection(TSortDirection Value) { FDefaultSortDirection = Value; }
    // The left edge as shown: fixed visible columns do not scroll.
    int32_t Left() const;

protected:
    // Stores Value in Field and reports the change when it differs.
    template <class T>
    bool Store(T& Field, const T& Value) {
        if (Field == Value) return false;
        Field = Value;
        Changed(false);
        return true;
    }
    bool IsFixedVisible() const { return FOptions.Contains(coFixed) && FOptions.Contains(coVisible); }
    int32_t ClampedFixedWidth(int32_t Value) const;
    // The header shows the column's image or check box.
    bool ShowsHeaderGlyph() const;
    bool ShowsSortGlyph() const;
    // The size of the header image or check box (0 x 0 when none shows) and of the sort arrow.
    TSize HeaderGlyphSize() const;
    TSize SortGlyphSize() const;
    // The column's stored form, and taking one over through the setters.
    TColumnRecord StoredRecord() const;
    void ApplyRecord(const TColumnRecord& R, int32_t Version);
    void InvalidateTree() const;

    String FText;
    String FHint;
    int32_t FWidth = 0;
    TColumnPosition FPosition = 0;
    int32_t FMinWidth = 10;
    int32_t FMaxWidth = 10000;
    TVirtualTreeColumnStyle FStyle = vsText;
    TImageIndex FImageIndex = -1;
    TBiDiMode FBiDiMode = bdLeftToRight;
    TVTHeaderColumnLayout FLayout = blGlyphLeft;
    int32_t FMargin = 4;
    int32_t FSpacing = 3;
    TVTColumnOptions FOptions = DefaultColumnOptions;
    TVTEditOptions FEditOptions = toDefaultEdit;
    TColumnIndex FEditNextColumn = NoColumn;
    int64_t FTag = 0;
    TAlignment FAlignment = taLeftJustify;
    TAlignment FCaptionAlignment = taLeftJustify;
    int32_t FLastWidth = 0;
    TColor FColor = clWindow;
    bool FBonusPixel = false;
    float FSpringRest = 0;
    String FCaptionText;
    bool FCheckBox = false;
    TCheckType FCheckType = ctCheckBox;
    TCheckState FCheckState = csUncheckedNormal;
    TRect FImageRect{};
    bool FHasImage = false;
    TSortDirection FDefaultSortDirection = sdAscending;
    int32_t FLeft = 0;

private:
    friend class TVirtualTreeColumns;
    friend class TVTHeader;
};

// ---- Column collection ----------------------------------------------------------

class TVirtualTreeColumns : public TCollection {
public:
    explicit TVirtualTreeColumns(TVTHeader* AOwner);
    ~TVirtualTreeColumns() override;

    void Assign(TPersistent* Source) override;
    bool Equals(TObject* Other) const;
    void EndUpdate() override;
    virtual TVirtualTreeColumn* Add();
    virtual void Clear();
    // The visible column under P (window coordinates of the tree), or -2.
    virtual TColumnIndex ColumnFromPosition(TPoint P, bool Relative = true);
    // The column at a display position, or -1.
    virtual TColumnIndex ColumnFromPosition(TColumnPosition PositionIndex);
    // Paints R of the header (window coordinates) into DC, the scrollable
    // columns shifted by HOffset, through the header bitmap.
    virtual void PaintHeader(HDC DC, const TRect& R, int32_t HOffset);
    // Paints R of the header (unscrolled, x 0 at the first column) onto
    // TargetCanvas with R's top left at Target.
    virtual void PaintHeader(TCanvas* TargetCanvas, TRect R, const TPoint& Target, int32_t RTLOffset = 0);
    // Caption text in Bounds: shortened with an ellipsis unless it wraps.
    void DrawButtonText(HDC DC, const String& Caption, TRect Bounds, bool Enabled, bool Hot, UINT DrawFormat,
                        bool WrapCaption);
    TVTHeader* OwnerHeader() const { return FHeader; }

    TVirtualTreeColumn* Items(int32_t Index) const { return static_cast<TVirtualTreeColumn*>(TCollection::Items(Index)); }
    TVirtualTreeColumn* operator[](int32_t Index) const { return Items(Index); }
    bool IsValidColumn(TColumnIndex Column) const { return Column >= 0 && Column < Count(); }
    TColumnIndex ColumnAndBoundsAt(int32_t X, int32_t& ALeft, int32_t& ARight, bool Relative = true);
    void GetColumnBounds(TColumnIndex Column, int32_t& ALeft, int32_t& ARight);
    TColumnIndex GetFirstVisibleColumn(bool ConsiderAllowFocus = false);
    TColumnIndex GetLastVisibleColumn(bool ConsiderAllowFocus = false);
    TColumnIndex GetNextColumn(TColumnIndex Column) const;
    TColumnIndex GetPreviousColumn(TColumnIndex Column) const;
    TColumnIndex GetNextVisibleColumn(TColumnIndex Column, bool ConsiderAllowFocus = false) const;
    TColumnIndex GetPreviousVisibleColumn(TColumnIndex Column, bool ConsiderAllowFocus = false) const;
    TColumnsArray GetVisibleColumns() const;
    int32_t GetVisibleFixedWidth() const;
    int32_t TotalWidth() const;
    int32_t GetScrollWidth() const;
    void AnimatedResize(TColumnIndex Column, int32_t NewWidth);
    // The auto-size column takes the client width the other visible columns leave.
    void FitAutoSizeColumn(bool Force = false);
    void LoadFromStream(TStream* Stream, int32_t Version);
    void SaveToStream(TStream* Stream);
    void FixPositions();
    void UpdatePositions(bool Force = false);
    void ResetColumnOrder(bool Reversed);

    TVTHeader* Header() const { return FHeader; }
    TBaseVirtualTree* TreeView() const;
    int32_t DefaultWidth() const { return FDefaultWidth; }
    void SetDefaultWidth(int32_t Value) { FDefaultWidth = Value; }
    // The mouse left the tree: no column is pressed or hovered.
    void ForgetMouse() {
        FDownIndex = FHoverIndex = NoColumn;
        FCheckBoxHit = false;
    }
    TColumnIndex ClickIndex() const { return FClickIndex; }
    void SetClickIndex(TColumnIndex Value) { FClickIndex = Value; }
    TColumnIndex DragIndex() const { return FDragIndex; }
    void SetDragIndex(TColumnIndex Value) { FDragIndex = Value; }
    bool DropBefore() const { return FDropBefore; }
    void SetDropBefore(bool Value) { FDropBefore = Value; }
    TColumnIndex DropTarget() const { return FDropTarget; }
    void SetDropTarget(TColumnIndex Value) { FDropTarget = Value; }
    TColumnIndex TrackIndex() const { return FTrackIndex; }
    void SetTrackIndex(TColumnIndex Value) { FTrackIndex = Value; }
    TColumnIndex HoverIndex() const { return FHoverIndex; }
    TColumnIndex DownIndex() const { return FDownIndex; }
    // The column under P (client coordinates of the tree, the header above
    // y 0) becomes the hot one; true when it changed.
    bool UpdateHoverIndex(TPoint P);
    // The column under P becomes the pressed one when it takes clicks; the
    // column found, or -2.
    TColumnIndex UpdateDownIndex(TPoint P);
    // The column's splitter may be dragged at P.
    bool CanSplitterResize(TPoint P, TColumnIndex Column);
    // A click at P (client coordinates); true when the click was consumed.
    virtual bool ProcessHeaderClick(TPoint P, TMouseButton Button, bool Force, bool DblClick);
    // The menu the header made itself for a right click, if any.
    TPopupMenu* ColumnPopupMenu() const { return FColumnPopupMenu.get(); }

protected:
    void Update(TCollectionItem* Item) override { ItemChanged(static_cast<TVirtualTreeColumn*>(Item)); }
    virtual void ItemChanged(TVirtualTreeColumn* Item);
    // A column is about to leave the collection.
    virtual void Notify(TVirtualTreeColumn* Item);
    virtual void AskSplitterResize(TPoint P, TColumnIndex Column, bool& Allowed);

    void SynchronisePositionArray();
    void MovePosition(TColumnIndex Column, TColumnPosition NewPosition);
    void RemoveColumnIndex(TColumnIndex Index);
    bool Busy() const;

    TVTHeader* FHeader;
    std::unique_ptr<TBitmap> FHeaderBitmap;
    TColumnIndex FHoverIndex = NoColumn;
    TColumnIndex FDownIndex = NoColumn;
    TColumnIndex FTrackIndex = NoColumn;
    TColumnIndex FClickIndex = NoColumn;
    bool FCheckBoxHit = false;
    TIndexArray FPositionToIndex;
    int32_t FDefaultWidth = 50;
    bool FNeedPositionsFix = false;
    bool FClearing = false;
    std::unique_ptr<TPopupMenu> FColumnPopupMenu;
    TColumnIndex FDragIndex = NoColumn;
    TColumnIndex FDropTarget = NoColumn;
    bool FDropBefore = false;

private:
    friend class TVirtualTreeColumn;
    friend class TVTHeader;
    TColumnIndex WalkVisible(TColumnIndex Column, bool ConsiderAllowFocus, bool Forward) const;
    TColumnIndex ScanVisible(bool ConsiderAllowFocus, bool FromLeft);
    // The column under P, client coordinates with the header above y 0.
    TColumnIndex ColumnAtClientPoint(TPoint P);
    // One cell of the header painting: Column and the columns it spans.
    void PaintHeaderCell(THeaderPaintInfo& PaintInfo, bool AdvancedOwnerDraw, bool PlainOwnerDraw);
    void PaintCellButton(THeaderPaintInfo& PaintInfo, TColumnIndex Index);
    void InvalidateColumn(TColumnIndex Column);
    TColumnsRecord StoredRecord() const;
    void ApplyRecord(const TColumnsRecord& R, int32_t Version);
    // The menu for a right click at P; true when one was shown.
    bool ShowColumnMenu(TPoint P, TColumnIndex Column);
};

// ---- Fixed-area constraints --------------------------------------------------------

class TVTFixedAreaConstraints : public TPersistent {
public:
    explicit TVTFixedAreaConstraints(TVTHeader* AOwner) : FHeader(AOwner) {}
    void Assign(TPersistent* Source) override;

    TVTConstraintPercent MaxHeightPercent() const { return FMaxHeightPercent; }
    void SetMaxHeightPercent(TVTConstraintPercent Value) { SetPercent(0, Value); }
    TVTConstraintPercent MaxWidthPercent() const { return FMaxWidthPercent; }
    void SetMaxWidthPercent(TVTConstraintPercent Value) { SetPercent(1, Value); }
    TVTConstraintPercent MinHeightPercent() const { return FMinHeightPercent; }
    void SetMinHeightPercent(TVTConstraintPercent Value) { SetPercent(2, Value); }
    TVTConstraintPercent MinWidthPercent() const { return FMinWidthPercent; }
    void SetMinWidthPercent(TVTConstraintPercent Value) { SetPercent(3, Value); }
    bool Empty() const { return !(FMaxHeightPercent | FMaxWidthPercent | FMinHeightPercent | FMinWidthPercent); }
    TNotifyEvent OnChange;

protected:
    // Index 0 MaxHeightPercent, 1 MaxWidthPercent, 2 MinHeightPercent, 3 MinWidthPercent.
    void SetPercent(int32_t Index, TVTConstraintPercent Value);
    void Change() {
        if (OnChange) OnChange(this);
    }

    TVTHeader* FHeader;
    TVTConstraintPercent FMaxHeightPercent = 0;
    TVTConstraintPercent FMaxWidthPercent = 95;
    TVTConstraintPercent FMinHeightPercent = 0;
    TVTConstraintPercent FMinWidthPercent = 0;

private:
    friend class TVTHeader;
};

// ---- Header ---------------------------------------------------------------------

class TVTHeader : public TPersistent {
public:
    explicit TVTHeader(TBaseVirtualTree* AOwner);
    ~TVTHeader() override;

    void Assign(TPersistent* Source) override;
    void Invalidate(TVirtualTreeColumn* Column, bool ExpandToBorder = false, bool UpdateNowFlag = false);
    bool InHeader(TPoint P);
    bool InHeaderSplitterArea(TPoint P);
    bool AllowFocus(TColumnIndex ColumnIndex) const;
    void RestoreColumns();
    void ApplySizeConstraints();
    void EnsureValidMainColumn();
    // Fits every column to its content, animated unless the tree is updating.
    void AutoFitColumns();
    // Spreads ChangeBy pixels over the columns RangeStartCol..RangeEndCol
    // whose options hold all of Options; answers the change applied.
    int32_t ResizeColumns(int32_t ChangeBy, TColumnIndex RangeStartCol, TColumnIndex RangeEndCol,
                          TVTColumnOptions Options = {coVisible});
    // Spring columns share the change of the header's width since the last call.
    void DistributeSpringWidth();
    // A dragged column over P and dropped at P (screen coordinates).
    void DragTo(TPoint P);
    void ColumnDropped(TPoint P);
    // The lower edge may be dragged at P (client coordinates).
    bool HeightSplitterAllowed(TPoint P);
    static TShiftState CurrentShiftState();
    TBaseVirtualTree* OwnerTree() const { return FOwner; }

    // ---- Properties ----
    TBaseVirtualTree* Treeview() const { return FOwner; }
    TVirtualTreeColumns* Columns() const { return FColumns.get(); }
    void SetColumns(TVirtualTreeColumns* Value);
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    const TVTHeaderOptions& Options() const { return FOptions; }
    void SetOptions(const TVTHeaderOptions& Value);
    TVTHeaderStyle Style() const { return FStyle; }
    void SetStyle(TVTHeaderStyle Value);
    TColor Background() const { return FBackgroundColor; }
    void SetBackground(TColor Value);
    TColumnIndex AutoSizeIndex() const { return FAutoSizeIndex; }
    void SetAutoSizeIndex(TColumnIndex Value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }
    TColumnIndex MainColumn() const;
    void SetMainColumn(TColumnIndex Value);
    int32_t MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int32_t Value);
    int32_t MinHeight() const { return FMinHeight; }
    void SetMinHeight(int32_t Value);
    int32_t DefaultHeight() const { return FDefaultHeight; }
    void SetDefaultHeight(int32_t Value);
    TVTFixedAreaConstraints* FixedAreaConstraints() const { return FFixedAreaConstraints.get(); }
    void SetFixedAreaConstraints(TVTFixedAreaConstraints* Value) { FFixedAreaConstraints->Assign(Value); }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    int32_t SplitterHitTolerance() const { return fSplitterHitTolerance; }
    void SetSplitterHitTolerance(int32_t Value) { fSplitterHitTolerance = Value; }
    TColumnIndex SortColumn() const { return FSortColumn; }
    void SetSortColumn(TColumnIndex Value);
    TSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TSortDirection Value);
    TColumnIndex RestoreSelectionColumnIndex() const;
    void SetRestoreSelectionColumnIndex(TColumnIndex Value) { FRestoreSelectionColumnIndex = Value; }
    const THeaderStates& States() const { return FStates; }
    // The image of a dragged column.
    TVTDragImage* DragImage() const { return FDragImage.get(); }
    bool UseColumns() const;
    bool doingAutoFitColumns() const { return FDoingAutoFitColumns; }

    // ---- Overridable operations, in slot order ----
    virtual void FontChanged(TObject* Sender);
    virtual void AutoScaleHeight();
    virtual bool WritesColumns() { return true; }
    virtual void ChangeScale(int M, int D);
    virtual bool FindSplitter(TPoint P);
    virtual void DoAfterAutoFitColumn(TColumnIndex Column);
    virtual void DoAfterColumnWidthTracking(TColumnIndex Column);
    virtual void DoAfterHeightTracking();
    virtual bool DoBeforeAutoFitColumn(TColumnIndex Column, TSmartAutoFitType& SmartAutoFitType);
    virtual void DoBeforeColumnWidthTracking(TColumnIndex Column, TShiftState Shift);
    virtual void DoBeforeHeightTracking(TShiftState Shift);
    virtual void DoCanSplitterResize(TPoint P, bool& Allowed);
    virtual bool DoColumnWidthDblClickResize(TColumnIndex Column, TPoint P, TShiftState Shift);
    virtual bool DoColumnWidthTracking(TColumnIndex Column, TShiftState Shift, TPoint& TrackPoint, TPoint P);
    virtual TPopupMenu* DoGetPopupMenu(TColumnIndex Column, TPoint Position);
    virtual bool DoHeightTracking(TPoint& P, TShiftState Shift);
    virtual bool DoHeightDblClickResize(TPoint& P, TShiftState Shift);
    virtual void DoSetSortColumn(TColumnIndex Value, TSortDirection ADirection);
    virtual TVirtualTreeColumnsClass GetColumnsClass();
    virtual bool HandleMessage(TMessage& Message);
    virtual void UpdateHeaderFrame();
    virtual void StyleChanged() { AutoScaleHeight(); }
    // Fits the columns at the display positions RangeStartCol..RangeEndCol
    // (-1: from the first, to the last) to their content.
    virtual void AutoFitColumns(bool Animate, TSmartAutoFitType SmartAutoFitType = smaUseColumnOption,
                                int32_t RangeStartCol = NoColumn, int32_t RangeEndCol = NoColumn);
    // The header's layout: columns, settings, font and constraints. Reading
    // fails with the stream errors on a damaged stream and then leaves the
    // header as it was.
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToStream(TStream* Stream);

protected:
    void FixedAreaConstraintsChanged(TObject* Sender);
    bool TreeLoading() const;
    bool TreeHasWindow() const;
    // A rectangle in window coordinates of the tree, in its client coordinates.
    TRect WindowToClient(TRect R) const;
    TRect ClientHeaderRect() const;
    // A client point of the tree in its window coordinates.
    TPoint ClientToWindow(TPoint P) const;
    // ---- The mouse ----
    bool HandleMouseMove(TMessage& Message);
    bool HandleButtonDown(TMessage& Message, bool NonClient);
    bool HandleButtonUp(TMessage& Message, bool NonClient);
    bool HandleDoubleClick(TMessage& Message, TMouseButton Button, bool NonClient);
    bool HandleCancel();
    bool HandleSetCursor(TMessage& Message);
    bool HandleHeaderTimer(TMessage& Message);
    void HandleNonClientMouseMove(TMessage& Message);
    bool HandleOtherButton(TMessage& Message, TMouseButton Button, bool Down);
    // The message's point in client coordinates of the tree.
    TPoint MessagePoint(const TMessage& Message, bool NonClient) const;
    bool IsColumnSplitterHit(TPoint P);
    bool IsHeightSplitterHit(TPoint P);
    void StartColumnDrag(TPoint P, TPoint DragStart);
    // Leaves a column drag: no drag state, drop target or image.
    void EndColumnDrag();
    void StopHeaderTimer();
    void ReleaseMouse();
    bool Designing() const;

    TBaseVirtualTree* FOwner;
    std::unique_ptr<TVirtualTreeColumns> FColumns;
    int32_t FHeight = 19;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TVTHeaderOptions FOptions = DefaultHeaderOptions;
    TVTHeaderStyle FStyle = hsThickButtons;
    TColor FBackgroundColor = clBtnFace;
    TColumnIndex FAutoSizeIndex = NoColumn;
    TPopupMenu* FPopupMenu = nullptr;
    TColumnIndex FMainColumn = NoColumn;
    int32_t FMaxHeight = 10000;
    int32_t FMinHeight = 10;
    int32_t FDefaultHeight = 19;
    std::unique_ptr<TVTFixedAreaConstraints> FFixedAreaConstraints;
    TCustomImageList* FImages = nullptr;
    int32_t fSplitterHitTolerance = 8;
    TColumnIndex FSortColumn = NoColumn;
    TSortDirection FSortDirection = sdAscending;
    int32_t FLastWidth = 0;
    TColumnIndex FRestoreSelectionColumnIndex = 0;
    bool FWasDoubleClick = false;
    THeaderStates FStates;
    std::unique_ptr<TVTDragImage> FDragImage;
    TPoint FDragStart{};
    TPoint FTrackStart{};
    TPoint FTrackPoint{};
    bool FDoingAutoFitColumns = false;

private:
    friend class TVirtualTreeColumn;
    friend class TVirtualTreeColumns;
};
