// The toolbar: a dockable window that shows its root item's subitems
// through one view, hides what does not fit behind a chevron item or wraps
// it onto further rows, and offers a floating window only the sizes its
// items can take.
#pragma once

#include <memory>
#include <vector>

#include "toolbar/Dock.h"
#include "toolbar/Item.h"

class TTBCustomToolbar;

enum TTBChevronPriorityForNewItems { tbcpHighest, tbcpLowest };

// The item at the end of a shrunk toolbar whose popup lists the toolbar's
// own items; the view shows there only the ones it had to hide.
class TTBChevronItem : public TTBCustomItem {
public:
    // AOwner must be a TTBCustomToolbar.
    explicit TTBChevronItem(TComponent* AOwner);

    TTBView* ChevronParentViewOf() override;
    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;

private:
    TTBCustomToolbar* FToolbar;
};

// Paints the chevron: a double arrow pointing along the toolbar.
class TTBChevronItemViewer : public TTBItemViewer {
public:
    using TTBItemViewer::TTBItemViewer;
    void PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                   bool UseDisabledShadow) override;
};

// The view of a toolbar: its layout results size the toolbar.
class TTBToolbarView : public TTBView {
public:
    // AOwner must be a TTBCustomToolbar.
    TTBToolbarView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
                   bool AIsToolbar, bool ACustomizing, bool AUsePriorityList);

    void ApplyContentSize(int32_t Width, int32_t Height) override;
    void PerformLayout(TPoint& ContentSize) override;
    TTBCustomItem* ChevronItemOfView() override;
    TTBCustomItem* MDIButtonsItemOfView() override;
    TTBCustomItem* MDISystemMenuItemOfView() override;
    TFont* GetFont() override;
    void InvalidatePositions() override;

private:
    TTBCustomToolbar* FToolbar;
};

// The state of one interactive resize of a floating toolbar.
struct TToolbarSizeData {
    TTBSizeHandle SizeHandle = twshLeft;
    // The whole floating window's sizes on offer (X width, Y height), sorted.
    std::vector<TPoint> NewSizes;
    int32_t OrigWidth = 0;
    int32_t OrigHeight = 0;
    // Screen X of the toolbar's client origin minus the floating window's left.
    int32_t NCXDiff = 0;
    // The floating wrap width the current frame stands for.
    int32_t CurRightX = 0;
    bool DisableSensCheck = false;
    // The frame was last smaller than the starting size along the dragged axis.
    bool OpSide = false;
    int32_t DistanceToSmallerSize = 0;
    int32_t DistanceToLargerSize = 0;
};

// Orders floating sizes widest first, or tallest first.
bool CompareSizesByWidth(const TPoint& A, const TPoint& B);
bool CompareSizesByHeight(const TPoint& A, const TPoint& B);

// The starting size's place in the sorted sizes and the dead zone around it
// along the measure (width for twshLeft and twshRight, height otherwise),
// each side at most MaxDistance; both distances stay 0 when the size is not
// on offer.
void ComputeSizeDeadZone(TToolbarSizeData& Data, int32_t MaxDistance);
// Snaps the proposed frame R to the offered size it reaches; O is the frame
// the resize began with.
void SnapSizeLoopRect(TToolbarSizeData& Data, TRect& R, const TRect& O);

class TTBCustomToolbar : public TTBCustomDockableWindow, public ITBItems {
public:
    explicit TTBCustomToolbar(TComponent* AOwner);
    ~TTBCustomToolbar() override;

    TTBCustomItem* GetRootItem() override { return FItem; }
    TTBRootItem* Items() const { return FItem; }
    TTBToolbarView* View() const { return FView; }
    TTBChevronItem* ChevronItem() const { return FChevronItem; }

    const String& ChevronHint() const;
    void SetChevronHint(const String& Value);
    bool ChevronMoveItems() const { return FChevronMoveItems; }
    void SetChevronMoveItems(bool Value);
    TTBChevronPriorityForNewItems ChevronPriorityForNewItems() const { return FChevronPriorityForNewItems; }
    void SetChevronPriorityForNewItems(TTBChevronPriorityForNewItems Value);
    int32_t FloatingWidth() const { return FFloatingWidth; }
    void SetFloatingWidth(int32_t Value);
    TTBShrinkMode ShrinkMode() const { return FShrinkMode; }
    void SetShrinkMode(TTBShrinkMode Value);
    bool SystemFont() const { return FSystemFont; }
    void SetSystemFont(bool Value);
    bool UpdateActions() const { return FUpdateActions; }
    void SetUpdateActions(bool Value) { FUpdateActions = Value; }

    // ---- Sizing
    // The view's orientation, chevron and wrap offset for where the toolbar is.
    void UpdateViewSettings();
    // Where the content wraps in Dock (nil: floating or on a form); 0 for never.
    int32_t WrapOffsetFor(TTBDock* Dock);
    // Where the chevron goes in Dock for AOrientation; 0 for no chevron.
    int32_t ChevronOffsetFor(TTBDock* Dock, TTBViewOrientation AOrientation);
    // The least content size the toolbar's dock row asks for.
    TPoint RowMinimumSize();
    // Adds the sizes a floating toolbar can take to L: one per row count,
    // the narrowest of each, widest first.
    virtual void CollectFloatingSizes(std::vector<TPoint>& L);

    void ReadPositionData(const TTBReadPositionData& Data) override;
    void WritePositionData(const TTBWritePositionData& Data) override;

protected:
    friend class TTBToolbarView;
    friend class TTBChevronItem;

    virtual TTBChevronItem* ChevronItemClassOf();
    virtual TTBRootItem* RootItemClassOf();
    virtual TTBToolbarView* ViewClassOf();

    TPoint ComputeContentSize(bool NoResize, TTBDockKind OldDockKind, bool AFloating, TTBDock* NewDock) override;
    void ContentBaseSize(TPoint& Size) override;
    void MinimumShrinkSize(int32_t& Size) override;
    TTBShrinkMode ShrinkModeOf() override { return FShrinkMode; }
    void SizeLoopStarted(TTBSizeHandle Handle) override;
    void SizeLoopAdjustRect(TRect& R, const TRect& O) override;
    void SizeLoopApply() override;
    void SizeLoopEnded() override;

    void AlignControls(TRect& Rect) override;
    void Paint() override;

    TPoint FBaseSize{0, 0};
    int32_t FDisableAlignArrange = 0;
    int32_t FFloatingWidth = 0;
    int32_t FLastWrappedLines = 0;
    TTBShrinkMode FShrinkMode = tbsmChevron;
    std::unique_ptr<TToolbarSizeData> FSizeData;
    TTBCustomItem* FMDIButtonsItem = nullptr;
    TTBCustomItem* FMDISystemMenuItem = nullptr;

private:
    TTBChevronItem* FChevronItem = nullptr;
    bool FChevronMoveItems = true;
    TTBChevronPriorityForNewItems FChevronPriorityForNewItems = tbcpHighest;
    TTBRootItem* FItem = nullptr;
    bool FSystemFont = true;
    bool FUpdateActions = true;
    TTBToolbarView* FView = nullptr;
};

// The view orientation of a dock kind.
TTBViewOrientation OrientationOfDockKind(TTBDockKind Kind);
