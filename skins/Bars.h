// Skinned bars: the painters of docks, toolbars, tool windows, drag
// handles, status bars, title bars and floating frames in every skin type.
#pragma once

#include "skins/Item.h"
#include "skins/Skins.h"
#include "toolbar/Dock.h"
#include "toolbar/Toolbar.h"

// ---- Bar, dock and window painting ----------------------------------------------

// The window's current dock lies along the left or right edge.
bool DockedVertically(TTBCustomDockableWindow* Window);
// The dock has a background that holds an image.
bool DockHasBackground(TTBDock* Dock);
void PaintDockBackground(TTBDock* Dock, TCanvas* ACanvas, const TRect& ARect, bool Vertical, int32_t PPI);
// The background of a docked or floating toolbar or tool window: the dock
// shows through a docked one, the window's hooks run around the default,
// and its own Color, when set, replaces the skin's surface. ClientArea: ARect
// is in window coordinates (the non-client painting), not client ones.
void PaintDockableWindowBackground(TTBCustomDockableWindow* Window, TCanvas* ACanvas, const TRect& ARect,
                                   bool ClientArea, bool Borders, TSkSkinComponentsType Component);
// The surface of a docked or floating bar: borders when Borders (docked
// only under a skin), the body when PaintBody.
void PaintBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Docked, bool Floating,
                        bool VerticalDock, bool PaintBody, bool Borders, TSkSkinComponentsType Component);
// The grip strip at the start of a docked window and its close box.
void PaintDragHandle(TTBCustomDockableWindow* Window, TCanvas* ACanvas, const TRect& ARect);
// A status bar's face, and its size grip in GripRect when that is not empty.
void PaintStatusBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, const TRect& GripRect,
                              int32_t PPI);
void PaintTitleBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Active, bool Borders,
                             int32_t PPI);
// The frame of a floating window, BorderSize thick; the client too when
// FillClient. Classic fills use the canvas's brush.
void PaintFloatingWindowFrame(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Active,
                              const TPoint& BorderSize, bool FillClient, int32_t PPI);

// ---- Skinned dock ------------------------------------------------------------------------

// A dock painted by the current skin type unless it has its own Color
// (clNone: the skin's) or a background with an image, with a hook before and
// after; its bound lines take the style's colours.
class TSkDock : public TTBDock {
public:
    explicit TSkDock(TComponent* AOwner);
    ~TSkDock() override;

    // True while the dock handles WM_SIZE.
    bool Resizing() const { return FResizing; }
    // The client size at the last resize outside loading and destruction;
    // 0 x 0 after creation and after every rescale.
    TSize PrevSize() const { return FPrevSize; }

    void PaintBackgroundRect(HDC DC, const TRect& ARect) override;
    // Always: docked windows let the dock show through them.
    bool HasBackgroundImage() override { return true; }

    TSkDrawEvent OnDrawBackground;
    // The dock's window was resized (outside loading), before the skinned
    // toolbars in it hear of it.
    TNotifyEvent OnResize;

protected:
    virtual void NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                      bool& PaintDefault);
    void DrawNonClientArea(bool DrawToDC, HDC DC, HRGN Region) override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    void Dispatch(TMessage& Message) override;

private:
    // Passes the growth along each skinned toolbar on to it (not the first
    // size after creation or a rescale, which is only recorded) and
    // repaints the backgrounds of the windows in the dock.
    void DockResized();

    bool FResizing = false;
    bool FScaling = false;
    TSize FPrevSize = {0, 0};
};

// ---- Skinned toolbar -----------------------------------------------------------------

enum TSkToolbarDisplayMode { tbdmSelectiveCaption, tbdmImageOnly, tbdmImageAboveCaption, tbdmTextOnly };
// Re-entrance guards of a toolbar's layout aids.
enum TSkToolbarState { tstResizing, tstRightAligning, tstAnchoring };
using TSkToolbarStates = TSet<TSkToolbarState, 8>;
using TSkItemNotificationEvent =
    std::function<void(TObject* Sender, TTBCustomItem* Ancestor, bool Relayed, TTBItemChangedAction Action,
                       int32_t Index, TTBCustomItem* Item)>;

class TSkToolbar;

// The view of a skinned toolbar: a limit on item sizes, the tallest item
// across the bar, and an update bracket whose end right-aligns the toolbar.
class TSkToolbarView : public TTBToolbarView {
public:
    using TTBToolbarView::TTBToolbarView;

    // The largest size across the bar an item may take, its toolbar's
    // non-client size included; -1 for no limit.
    int32_t MaxSize() const { return FMaxSize; }
    void SetMaxSize(int32_t Value);
    // The largest item extent across the bar at the last layout.
    int32_t TallestItemSize() const { return FTallestItemSize; }

    virtual void BeginUpdate();
    virtual void EndUpdate();
    bool IsUpdating() const { return FUpdating > 0; }

    void PerformLayout(TPoint& ContentSize) override;

private:
    int32_t FMaxSize = -1;
    int32_t FTallestItemSize = 0;
    int32_t FUpdating = 0;
};

// A dockable toolbar with a skinned background and frame, a display mode
// for all its items, a right-align spacer and anchored items that follow
// the dock's length, rescaling for a PPI change and position data saved
// with the PPI it was saved at.
class TSkToolbar : public TTBCustomToolbar {
public:
    explicit TSkToolbar(TComponent* AOwner);
    ~TSkToolbar() override;

    TSkToolbarView* View() const { return static_cast<TSkToolbarView*>(TTBCustomToolbar::View()); }

    TSkToolbarDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TSkToolbarDisplayMode Value);
    bool Customizable() const { return FCustomizable; }
    // Never True on a menu bar.
    void SetCustomizable(bool Value);
    bool MenuBar() const { return FMenuBar; }
    // A menu bar is not customizable; a toolbar that stops being one is.
    void SetMenuBar(bool Value);
    // The chevron's popup shows as a plain vertical menu.
    bool ChevronVertical() const { return FChevronVertical; }
    void SetChevronVertical(bool Value) { FChevronVertical = Value; }
    bool CompoundToolbar() const { return FCompoundToolbar; }
    void SetCompoundToolbar(bool Value) { FCompoundToolbar = Value; }
    bool IsCustomizing() const { return FCustomizingCount > 0; }
    bool IsItemMoving() const { return FItemMovingCount > 0; }
    int32_t MaxSize() const;
    void SetMaxSize(int32_t Value);
    TSkToolbarStates State() const { return FState; }

    // The view's update bracket.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const;
    bool IsVertical();

    // Grows or shrinks the anchored items and the stretchable controls by Delta.
    virtual void StretchAnchoredItems(int32_t Delta);
    // Sizes the right-align spacer so that the items after it end at the
    // dock's far end.
    virtual void AlignRightSpacer();
    virtual TColor ItemTextColor(TSkSkinStatesType State);
    virtual void PaintToolbarBackground(TCanvas* ACanvas, const TRect& ARect, bool PaintOnNCArea, bool PaintBorders);
    virtual void NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                      bool& PaintDefault);
    // The non-client size along the bar.
    virtual int32_t NonClientExtent();

    void ReadPositionData(const TTBReadPositionData& Data) override;
    void WritePositionData(const TTBWritePositionData& Data) override;

    // An item dragged from a customized bar moves to where it is dropped;
    // OnDragDrop follows only a drop of anything else or a move that happened.
    void DragDrop(TObject* Source, int X, int Y) override;
    // Wraps Control, placed on the inner toolbar of a compound control, into
    // a control item of that control's item tree at NewIndex (0 when the
    // tree is shorter); nullptr when it already has one.
    TTBControlItem* AddControlItem(int32_t NewIndex, TControl* Control);

    TSkDrawEvent OnDrawBackground;
    TSkItemNotificationEvent OnItemNotification;

protected:
    // Customizing's first say on a mouse press; True takes the press.
    virtual bool CustomizeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual bool AllowsItemClick(TTBCustomItem* Item, TMouseButton Button, TShiftState Shift, int X, int Y);
    // A left click on an enabled click-transparent item runs its OnClick.
    virtual void ClickTransparentItem(TTBCustomItem* Item, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void ItemNotificationReceived(TTBCustomItem* Ancestor, bool Relayed, TTBItemChangedAction Action,
                                          int32_t Index, TTBCustomItem* Item);

    TTBToolbarView* ViewClassOf() override;
    TTBChevronItem* ChevronItemClassOf() override;
    TTBFloatingWindowParent* FloatingParentClass() override;
    TPoint GetFloatingBorderSize() override;
    void PaintDockedFrame(bool DrawToDC, HDC DC, HRGN Region) override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    // While customizing, a drag carries the pressed viewer's item.
    void DoStartDrag(TDragObject*& DragObject) override;
    // While customizing, any drag is welcome and the drop mark follows it.
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;

    TTBItemViewer* FBeginDragIV = nullptr;
    TSkToolbarStates FState;
    // Customizing lasts while it is above 0; this toolbar only reads it.
    int32_t FCustomizingCount = 0;
    // The drop mark last drawn; empty when none.
    TRect FLastDropMark{0, 0, 0, 0};

private:
    friend class TSkDock;
    TTBItemChangedProc NotificationProc() {
        return TTBItemChangedProc::Of<&TSkToolbar::ItemNotificationReceived>(this);
    }
    bool IsBeingDestroyed() const { return ComponentState().Contains(csDestroying); }
    // The dock's length along the toolbar: its Height when vertical, else its Width.
    int32_t DockLength();
    // Repaints the background and frame behind the items, not the items.
    void RedrawBehindItems(bool Frame);
    void WMEraseBkgnd(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMControlChange(TMessage& Message);
    // Moves Item to the drop place at X, Y; false when it stays where it was.
    bool MoveDraggedItem(TTBCustomItem* Item, int X, int Y);
    // Repaints what the drop mark covers and forgets the mark, so that it is
    // drawn again where the mouse comes back.
    void EraseDropMark();

    bool FChevronVertical = true;
    bool FCompoundToolbar = false;
    bool FCustomizable = true;
    int32_t FItemMovingCount = 0;
    TSkToolbarDisplayMode FDisplayMode = tbdmSelectiveCaption;
    bool FMenuBar = false;
};

// A control item the toolbar stretches with its dock: a docked toolbar's
// control aligned alClient or anchored at its right edge.
bool IsStretchableControlItem(TSkToolbar* Toolbar, TTBCustomItem* Item);

// ---- Skinned chevron -----------------------------------------------------------------

// The chevron of a skinned toolbar: painted by the skin type, its popup a
// skinned window.
class TSkChevronItem : public TTBChevronItem {
public:
    using TTBChevronItem::TTBChevronItem;

    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
    TTBPopupWindowClass PopupWindowClassOf() override;
};

// The chevron's item background and its double arrow, embossed when disabled.
class TSkChevronItemViewer : public TTBItemViewer {
public:
    using TTBItemViewer::TTBItemViewer;

    void PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                   bool UseDisabledShadow) override;
    // The toolbar's item text colour for State, else the skin's.
    virtual TColor GetTextColor(TSkSkinStatesType State);
};

// The chevron's popup: a toolbar whose chevron lists vertically shows it as
// a plain menu.
class TSkChevronPopupWindow : public TSkPopupWindow {
public:
    using TSkPopupWindow::TSkPopupWindow;

protected:
    void Dispatch(TMessage& Message) override;
};

// ---- Tool window and floating window parent ---------------------------------------

// A dockable window that holds ordinary controls: docked like a toolbar,
// floating in its own form, resized by the user within client limits, its
// client size saved with its position.
class TSkCustomToolWindow : public TTBCustomDockableWindow {
public:
    explicit TSkCustomToolWindow(TComponent* AOwner);
    ~TSkCustomToolWindow() override;

    int32_t MinClientWidth() const { return FMinClientWidth; }
    void SetMinClientWidth(int32_t Value) { FMinClientWidth = Value; }
    int32_t MinClientHeight() const { return FMinClientHeight; }
    void SetMinClientHeight(int32_t Value) { FMinClientHeight = Value; }
    int32_t MaxClientWidth() const { return FMaxClientWidth; }
    void SetMaxClientWidth(int32_t Value) { FMaxClientWidth = Value; }
    int32_t MaxClientHeight() const { return FMaxClientHeight; }
    void SetMaxClientHeight(int32_t Value) { FMaxClientHeight = Value; }
    // The client size the user chose.
    TSize BarSize() const { return FBarSize; }
    bool IsVertical();

    // The client size in ADock: the chosen one, but only the minimum along
    // a dock the window fills or stretches across.
    virtual TPoint BarSizeForDock(TTBDock* ADock);
    virtual void ApplyClientSize(int32_t AWidth, int32_t AHeight);
    virtual void PaintToolWindowBackground(TCanvas* ACanvas, const TRect& ARect, bool PaintOnNCArea,
                                           bool PaintBorders);
    virtual void NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                      bool& PaintDefault);
    virtual void InvalidateBackground(bool InvalidateChildren);

    void ReadPositionData(const TTBReadPositionData& Data) override;
    void WritePositionData(const TTBWritePositionData& Data) override;

    TSkDrawEvent OnDrawBackground;

protected:
    TPoint ComputeContentSize(bool NoResize, TTBDockKind OldDockKind, bool AFloating, TTBDock* NewDock) override;
    void ContentBaseSize(TPoint& Size) override;
    void ClientSizeLimits(int32_t& MinWidth, int32_t& MinHeight, int32_t& MaxWidth, int32_t& MaxHeight) override;
    void ApplyUserResize(int32_t AWidth, int32_t AHeight) override;
    void PaintDockedFrame(bool DrawToDC, HDC DC, HRGN Region) override;
    TPoint GetFloatingBorderSize() override;
    TTBFloatingWindowParent* FloatingParentClass() override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;

    TSize FBarSize{0, 0};

private:
    int32_t FMinClientWidth = 32;
    int32_t FMinClientHeight = 32;
    int32_t FMaxClientWidth = 0;
    int32_t FMaxClientHeight = 0;
};

// The small form a floating skinned toolbar or tool window lives in: its
// border, caption bar, caption and close button painted by the skin type.
class TSkFloatingWindowParent : public TTBFloatingWindowParent {
public:
    explicit TSkFloatingWindowParent(TComponent* AOwner);
    ~TSkFloatingWindowParent() override;

    // Alt+F4 closes the floating window rather than the form it belongs to.
    bool CloseOnAltF4() const { return FCloseOnAltF4; }
    void SetCloseOnAltF4(bool Value) { FCloseOnAltF4 = Value; }
    bool CloseButtonHover() const { return FCloseButtonHover; }

    // Paints the whole frame again, unless the classic look leaves it to the
    // framework.
    void RedrawFloatingFrame();
    void UpdateSkinFrame();

protected:
    void PaintFloatingFrame(bool DrawToDC, HDC DC, HRGN Region, int Parts) override;
    void Dispatch(TMessage& Message) override;

private:
    void ClearCloseHover();
    void WMNCMouseMove(TMessage& Message);

    bool FCloseButtonHover = false;
    bool FCloseOnAltF4 = false;
};

// ---- Shared by the skinned dockable windows -----------------------------------------

// The floating frame's width and height by the window's skin type.
TPoint SkinnedFloatingBorderSize(TTBCustomDockableWindow* Window);
// The docked frame: the background painted by PaintBackground over the
// window rectangle, client excluded (inset by BorderInset and the grip),
// then the drag handle.
void PaintSkinnedDockedFrame(TTBCustomDockableWindow* Window, bool DrawToDC, HDC DC, HRGN Region,
                             int32_t BorderInset,
                             const std::function<void(TCanvas* Canvas, const TRect& R)>& PaintBackground);
// WM_ERASEBKGND of the skinned dockable windows: the client rectangle grown
// by the window's docked border and grip when docked, painted by
// PaintBackground.
void EraseSkinnedWindow(TTBCustomDockableWindow* Window, TMessage& Message, bool LockCanvas,
                        const std::function<void(TCanvas* Canvas, const TRect& R)>& PaintBackground);
// Reads "DPI", "DockPos", "FloatLeft" and "FloatTop" and scales them from
// the saved PPI (96 when missing or not positive) to the window's; the
// saved PPI.
int32_t ReadScaledPosition(TTBCustomDockableWindow* Window, const TTBReadPositionData& Data);
// The frame repainted behind a floating window whose caption changed.
void RedrawFloatingCaption(TTBCustomDockableWindow* Window);

// ---- Compound bars and button options ---------------------------------------------

// A container that owns a skinned dock with one skinned toolbar stretched
// across it, and takes that toolbar's items for its own.
class TSkCompoundItemsControl : public TSkCustomContainer, public ITBItems {
public:
    explicit TSkCompoundItemsControl(TComponent* AOwner);
    ~TSkCompoundItemsControl() override;

    TTBCustomItem* GetRootItem() override { return ItemTree(); }
    TTBRootItem* Items() const { return FToolbar->Items(); }
    TSkToolbarView* View() const { return FToolbar->View(); }

    // The control items' controls go back onto the inner toolbar.
    void Loaded() override;
    // The inner toolbar is named after the control.
    void SetName(const String& NewName) override;
    // What is streamed with the control: its items, the controls of its
    // control items that are not its own children, then its own children.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);

protected:
    // A descendant that answers DockClassOf or ToolbarClassOf itself
    // constructs its base with TDeferParts and calls CreateParts in its own
    // constructor, where its overrides are reached.
    struct TDeferParts {};
    TSkCompoundItemsControl(TComponent* AOwner, TDeferParts);
    // Makes the dock and the toolbar in it.
    virtual void CreateParts();

    virtual TSkDock* DockClassOf();
    virtual TSkToolbar* ToolbarClassOf();
    // The items that stand for the control's own.
    virtual TTBCustomItem* ItemTree();

    // Button options put their items on the inner toolbar.
    friend class TSkButtonOptions;
    TSkDock* FDock = nullptr;
    TSkToolbar* FToolbar = nullptr;
};

// A compound control whose height follows its dock and whose dock shows the
// bar's background behind the toolbar, with a hook before and after.
class TSkCompoundBar : public TSkCompoundItemsControl {
public:
    explicit TSkCompoundBar(TComponent* AOwner);

    // The inner toolbar's images.
    TCustomImageList* Images() const;
    void SetImages(TCustomImageList* Value);

    TSkDrawEvent OnDrawDockBackground;

protected:
    TSkCompoundBar(TComponent* AOwner, TDeferParts);
    void CreateParts() override;
    virtual void NotifyDrawDockBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                          bool& PaintDefault);

private:
    void DockResized();
    // Runs both of the bar's stages in the dock's first one.
    void DrawDockBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage, bool& PaintDefault);
};

// The caption spacer, a group for the user's items and the minimize,
// maximize and close buttons of a compound bar's toolbar. Made by
// CreateButtonOptions, which builds the items once the object is whole.
class TSkButtonOptions : public TPersistent {
public:
    // Without a compound control for AParent there is no toolbar, and no
    // item is ever built.
    explicit TSkButtonOptions(TWinControl* AParent);

    void AfterConstruction() override { BuildButtonItems(); }

    TTBGroupItem* EditableItems() const { return FEditableItems; }
    TSkItem* CloseButton() const { return FCloseButton; }
    TSkItem* MinimizeButton() const { return FMinimizeButton; }
    TSkItem* MaximizeButton() const { return FMaximizeButton; }
    TSkRightAlignSpacerItem* RightAlignSpacer() const { return FRightAlignSpacer; }

    // Any negative image index is stored as -1: the glyph then comes from
    // the caption-button glyphs.
    int32_t CaptionImageIndex() const { return FCaptionImageIndex; }
    void SetCaptionImageIndex(int32_t Value);
    int32_t CloseImageIndex() const { return FCloseImageIndex; }
    void SetCloseImageIndex(int32_t Value);
    int32_t MinimizeImageIndex() const { return FMinimizeImageIndex; }
    void SetMinimizeImageIndex(int32_t Value);
    int32_t MaximizeImageIndex() const { return FMaximizeImageIndex; }
    void SetMaximizeImageIndex(int32_t Value);
    // Shown by the minimize and maximize buttons in place of their own.
    int32_t RestoreImageIndex() const { return FRestoreImageIndex; }
    void SetRestoreImageIndex(int32_t Value);
    // The spacer's text, whether Caption shows it or not.
    const String& CaptionLabel() const { return FCaptionLabel; }
    void SetCaptionLabel(const String& Value);
    bool Caption() const { return FCaption; }
    void SetCaption(bool Value);
    bool Close() const { return FClose; }
    void SetClose(bool Value);
    bool Minimize() const { return FMinimize; }
    void SetMinimize(bool Value);
    bool Maximize() const { return FMaximize; }
    void SetMaximize(bool Value);
    // False: the buttons paint neither frame nor background.
    bool ButtonBorders() const { return FButtonBorders; }
    void SetButtonBorders(bool Value) { FButtonBorders = Value; }
    // The toolbar's MaxSize; -1 without a toolbar.
    int32_t TitleBarMaxSize() const;
    void SetTitleBarMaxSize(int32_t Value);

protected:
    virtual void ButtonImageHook(TObject* Sender, TCanvas* ACanvas, TSkSkinStatesType State,
                                 TSkPaintStage PaintStage, TCustomImageList*& AImageList, int32_t& AImageIndex,
                                 TRect& ARect, bool& PaintDefault);
    virtual void ButtonItemDrawHook(TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                                    const TSkMenuItemInfo& ItemInfo, TSkPaintStage PaintStage, bool& PaintDefault);
    virtual void OptionButtonClick(TObject* Sender) = 0;
    virtual void BuildButtonItems();
    virtual void RefreshSpacerVisible();
    virtual void PrepareButtonItem(TSkCustomItem* B);
    // The restore glyph stands in for B's own.
    virtual bool ShowsRestoreGlyph(TSkCustomItem* B) = 0;
    virtual void SetupButtonIcon(TSkCustomItem* B);

    TTBGroupItem* FEditableItems = nullptr;
    TSkItem* FCloseButton = nullptr;
    TSkItem* FMinimizeButton = nullptr;
    TSkItem* FMaximizeButton = nullptr;
    TSkRightAlignSpacerItem* FRightAlignSpacer = nullptr;
    int32_t FCaptionImageIndex = -1;
    int32_t FCloseImageIndex = -1;
    int32_t FMinimizeImageIndex = -1;
    int32_t FMaximizeImageIndex = -1;
    int32_t FRestoreImageIndex = -1;
    String FCaptionLabel;
    bool FCaption = true;
    bool FClose = true;
    bool FMinimize = true;
    bool FMaximize = true;
    bool FButtonBorders = true;
    TWinControl* FParentControl = nullptr;
    TSkToolbar* FToolbar = nullptr;

private:
    // Stores an image index and sets up the buttons that show it.
    void StoreImageIndex(int32_t& Field, int32_t Value, std::initializer_list<TSkCustomItem*> Shown);
    // Stores a button's flag and shows or hides the button.
    void StoreButtonShown(bool& Field, bool Value, TSkItem* Button);
};

// Button options of class T for AParent, their items built.
template <class T>
T* CreateButtonOptions(TWinControl* AParent) {
    std::unique_ptr<T> Options(new T(AParent));
    Options->AfterConstruction();
    return Options.release();
}

// ---- Form title bar ---------------------------------------------------------------------

class TSkCustomTitleBar;
class TSkTitleToolbar;

// The title bar's buttons: a system-menu button first, then those of every
// compound bar.
class TSkTitleBarButtonOptions : public TSkButtonOptions {
public:
    explicit TSkTitleBarButtonOptions(TWinControl* AParent);

    bool SystemMenu() const { return FSystemMenu; }
    void SetSystemMenu(bool Value);
    TSkSystemMenuItem* SystemButton() const { return FSystemButton; }

protected:
    void BuildButtonItems() override;
    void OptionButtonClick(TObject* Sender) override;
    bool ShowsRestoreGlyph(TSkCustomItem* B) override;
    void ButtonItemDrawHook(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                            TSkPaintStage PaintStage, bool& PaintDefault) override;

    bool FSystemMenu = true;
    TSkSystemMenuItem* FSystemButton = nullptr;
    TSkCustomTitleBar* FTitleBar = nullptr;

private:
    friend class TSkCustomTitleBar;
};

// Where the title bars read the taskbar from (GetTaskbarInfo); tests put
// their own taskbar here.
extern bool (*TitleBarTaskbarInfo)(UINT& AutoHideState, UINT& Edge, TRect& TaskbarRect);

// The undocumented message of a right click on a window's taskbar button.
constexpr UINT WM_TASKBARBUTTONMENU = 0x313;

// Stands in for the caption and frame of the form it sits on: while active
// the form is borderless, and the bar paints the frame and caption, moves
// and sizes the form by them, shows the window buttons and keeps a
// maximized form inside its monitor's work area. It takes the form over in
// Loaded, which code that builds the bar calls.
class TSkCustomTitleBar : public TSkCompoundBar {
public:
    explicit TSkCustomTitleBar(TComponent* AOwner);
    ~TSkCustomTitleBar() override;

    void Loaded() override;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool MouseActive() const { return FMouseActive; }
    void SetMouseActive(bool Value);
    bool IsActive() const { return FActive && FMouseActive; }
    // No sizing by the edges, no maximize by a double click.
    bool FixedSize() const { return FFixedSize; }
    void SetFixedSize(bool Value) { FFixedSize = Value; }
    // A maximized form covers the whole monitor, not its work area.
    bool FullScreenMaximize() const { return FFullScreenMaximize; }
    void SetFullScreenMaximize(bool Value);
    TSkTitleBarButtonOptions* Options() const { return FOptions.get(); }
    TSkTitleToolbar* Toolbar() const;
    // The system button's OnInitPopup.
    TSkPopupEvent OnSystemMenuPopup() const;
    void SetOnSystemMenuPopup(const TSkPopupEvent& Value);

    // The frame's thickness across (x) and along (y) the form's edges.
    TPoint GetFrameSize();
    // The client rectangle inside the frame.
    TRect GetClientAreaRect();
    TWindowState GetFormWindowState();
    void SetFormWindowState(TWindowState State);
    void UpdateFormBorders(bool Activate);
    void UpdateFormRegion();
    void RecalcFrame();
    // The sizing command (SC_SIZE plus the edge) and its cursor at P, in
    // the bar's coordinates; both 0 outside the frame.
    void GetSizingHit(const TPoint& P, TCursor& Cursor, int32_t& Command);

protected:
    TSkToolbar* ToolbarClassOf() override;
    TTBCustomItem* ItemTree() override;
    void AdjustClientRect(TRect& Rect) override;
    void PaintContainerBackground(TCanvas* ACanvas, const TRect& ARect) override;
    void NotifyDrawDockBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                  bool& PaintDefault) override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    // The form the bar stands on: its top-level parent form.
    TCustomForm* FParentForm = nullptr;

private:
    friend class TSkTitleToolbar;
    friend class TSkTitleBarButtonOptions;
    static LRESULT CALLBACK ApplicationWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    bool FormMaximized();
    // The form's window procedure while the bar holds it.
    void FormWndProc(TMessage& Message);
    void FormGetMinMaxInfo(MINMAXINFO& Info);
    // True when Alt or F10 alone must not enter the system's menu mode.
    bool SuppressesKeyMenu();
    // The system button's menu at the screen point P.
    void PopupSystemMenu(const TPoint& P, bool TrackRightButton);
    void WMSetCursor(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);

    bool FActive = true;
    bool FFixedSize = false;
    bool FFullScreenMaximize = false;
    bool FMouseActive = true;
    std::unique_ptr<TSkTitleBarButtonOptions> FOptions;
    WNDPROC FOldAppWndProc = nullptr;
    WNDPROC FNewAppWndProc = nullptr;
    HRGN FRegion = nullptr;
    bool FUpdateRegionCalled = false;
    TWndMethod FOldParentFormWndProc;
    // The form's border style before the bar made it borderless.
    TFormBorderStyle FSavedBorderStyle = bsSizeable;
    bool FBordersReplaced = false;
};

class TSkTitleBar : public TSkCustomTitleBar {
public:
    using TSkCustomTitleBar::TSkCustomTitleBar;
};

// The toolbar in a title bar's dock: its empty caption moves the form, its
// text takes the title bar's colour, and a maximized form hides its frame.
class TSkTitleToolbar : public TSkToolbar {
public:
    using TSkToolbar::TSkToolbar;

    // The title bar of the dock the toolbar is in; nullptr for none.
    TSkCustomTitleBar* TitleBar() const;

    TColor ItemTextColor(TSkSkinStatesType State) override;
    int32_t NonClientExtent() override;

protected:
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool TitleBarFormMaximized() const;
};

// ---- Status bar -------------------------------------------------------------------------

// The toolbar of a status bar: the status items, and a size grip in the
// bottom-right corner that sizes the form.
class TSkStatusToolbar : public TSkToolbar {
public:
    explicit TSkStatusToolbar(TComponent* AOwner);

    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    // The grip in the dock's client coordinates; empty when none shows.
    TRect GetGripRect();
    bool PointInGrip(const TPoint& P);
    // The bar paints lines for the separator items on its background.
    bool NeedsSeparatorRepaint();

    TColor ItemTextColor(TSkSkinStatesType State) override;
    int32_t NonClientExtent() override;

protected:
    // The form the grip sizes, looked up each time: the toolbar may have
    // moved to another form, or its form may be gone.
    TCustomForm* ParentForm();
    void ItemNotificationReceived(TTBCustomItem* Ancestor, bool Relayed, TTBItemChangedAction Action,
                                  int32_t Index, TTBCustomItem* Item) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    // Starts the system's sizing of Form from its bottom-right corner.
    static void StartGripSizing(TCustomForm* Form);

    bool FSizeGrip = true;
};

// A compound bar along the bottom of its form, as tall as its dock.
class TSkCustomStatusBar : public TSkCompoundBar {
public:
    explicit TSkCustomStatusBar(TComponent* AOwner);

    TSkStatusToolbar* Toolbar() const { return static_cast<TSkStatusToolbar*>(FToolbar); }
    // False for any height but the dock's.
    bool CanResize(int NewWidth, int NewHeight);
    // A size CanResize refuses is not taken.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    virtual void PaintStatusSeparators(TCanvas* ACanvas, const TRect& ARect);

protected:
    TSkToolbar* ToolbarClassOf() override;
    void NotifyDrawDockBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                  bool& PaintDefault) override;
    void Dispatch(TMessage& Message) override;

    TWindowState FPrevState = TWindowState::wsNormal;
};

class TSkStatusBar : public TSkCustomStatusBar {
public:
    using TSkCustomStatusBar::TSkCustomStatusBar;

    bool SizeGrip() const { return Toolbar()->SizeGrip(); }
    void SetSizeGrip(bool Value) { Toolbar()->SetSizeGrip(Value); }
};
