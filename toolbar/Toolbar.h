// The toolbar: a dockable window that shows its root item's subitems
// through one view, hides what does not fit behind a chevron item or wraps
// it onto further rows, and offers a floating window only the sizes its
// items can take.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "toolbar/Dock.h"
#include "toolbar/Hook.h"
#include "toolbar/Item.h"

class TTBCustomToolbar;

enum TTBChevronPriorityForNewItems { tbcpHighest, tbcpLowest };

// Asked first whether a key message (WParam: the key, LParam: the key data)
// is a shortcut of the toolbar; setting Handled answers yes.
using TShortCutEvent = std::function<void(TMessage& Msg, bool& Handled)>;

// The sound of Alt plus a letter no item of a menu bar answers; tests
// replace it to hear it.
extern std::function<void(UINT Type)> ToolbarMessageBeep;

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

class TTBCustomToolbar : public TTBCustomDockableWindow,
                         public ITBItems,
                         public TTBRootItemProperties<TTBCustomToolbar> {
public:
    explicit TTBCustomToolbar(TComponent* AOwner);
    ~TTBCustomToolbar() override;
    void Loaded() override;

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
    // A menu bar: full size, wrapping, no close button, opened by Alt and
    // Alt+letter, and answering its form's shortcuts.
    bool MenuBar() const { return FMenuBar; }
    void SetMenuBar(bool Value);
    // The items answer the shortcuts of the toolbar's form.
    bool ProcessShortCuts() const { return FProcessShortCuts; }
    void SetProcessShortCuts(bool Value);

    // ---- Keys and controls
    // Selects an item from the keyboard and runs the modal loop: Key 0 the
    // first selectable item, else the item whose accelerator Key is (run at
    // once when it is the only one). False when nothing opened.
    bool KeyboardOpen(Char Key, bool RequirePrimaryAccel);
    // OnShortCut, then the items' shortcuts, for a key message.
    bool IsShortCut(TMessage& Message);
    // Wraps every child control that has no control item yet.
    void CreateWrappersForAllControls();
    void InitiateAction() override;
    // Leaves out the controls of items hidden off the toolbar's edge.
    void GetTabOrderList(std::vector<TWinControl*>& List) const override;

    TShortCutEvent OnShortCut;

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

    // A descendant that answers ChevronItemClassOf, RootItemClassOf or
    // ViewClassOf itself constructs its base with TDeferParts and calls
    // CreateParts in its own constructor, where its overrides are reached.
    struct TDeferParts {};
    TTBCustomToolbar(TComponent* AOwner, TDeferParts);
    // Makes the root item, the chevron item and the view, and gives the
    // toolbar its colours and first size.
    void CreateParts();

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
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void PointTakesClick(const TPoint& P, bool& Result) override;

    TPoint FBaseSize{0, 0};
    int32_t FDisableAlignArrange = 0;
    int32_t FFloatingWidth = 0;
    int32_t FLastWrappedLines = 0;
    TTBShrinkMode FShrinkMode = tbsmChevron;
    std::unique_ptr<TToolbarSizeData> FSizeData;
    TTBCustomItem* FMDIButtonsItem = nullptr;
    TTBCustomItem* FMDISystemMenuItem = nullptr;

private:
    // ---- Control items
    TTBControlItem* InsertControlWrapper(int32_t Index, TControl* Control);
    TTBControlItem* FindControlWrapper(TControl* Control) const;
    void CMControlChange(TMessage& Message);
    void CMControlListChange(TMessage& Message);

    // ---- Keys
    void UpdateMainWindowHook();
    void InstallMainWindowHook();
    void UninstallMainWindowHook();
    static bool MainWindowHookProc(TMessage& Message);
    static bool ProcessShortCutsOfForm(TCustomForm* Form, TMessage& Message);
    static bool SendKeyMenuToMenuBars(TWinControl* Control, const TMessage& SysCommand);
    static void MDISysCharRedirect(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam);
    void WMSysCommand(TMessage& Message);
    void CMDialogKey(TMessage& Message);
    void CMDialogChar(TMessage& Message);

    // ---- The mouse
    // Marks the item under the client point P; true when it takes a press
    // itself rather than letting it reach the dragging of the toolbar.
    bool SelectClickableAt(const TPoint& P);
    // No item stays hot, unless the toolbar holds the mouse.
    void ClearHotItem();
    void WMSetCursor(TMessage& Message);

    void CMWinIniChange(TMessage& Message);

    TTBChevronItem* FChevronItem = nullptr;
    bool FChevronMoveItems = true;
    TTBChevronPriorityForNewItems FChevronPriorityForNewItems = tbcpHighest;
    TTBRootItem* FItem = nullptr;
    bool FSystemFont = true;
    bool FUpdateActions = true;
    TTBToolbarView* FView = nullptr;
    bool FMenuBar = false;
    bool FProcessShortCuts = false;
    bool FMainWindowHookInstalled = false;
    // A press runs the modal loop, which takes the mouse from the window.
    bool FIgnoreMouseLeave = false;
};

// The view orientation of a dock kind.
TTBViewOrientation OrientationOfDockKind(TTBDockKind Kind);
