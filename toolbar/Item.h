// The item tree of menus and toolbars, the views that show one level of it
// in one window, and the viewers that stand for one item in one view.
#pragma once

#include <new>

#include "frame/Menus.h"
#include "toolbar/Common.h"

class TTBCustomItem;
class TTBView;
class TTBItemViewer;
class TTBPopupWindow;
class TTBBaseAccObject;

NORVANE_EXCEPTION(ETBItemError, Exception);

// ---- Item vocabulary ----------------------------------------------------------------

enum TTBItemStyleEnum {
    tbisSubmenu,
    tbisSelectable,
    tbisSeparator,
    tbisEmbeddedGroup,  // subitems shown inline in the parent's view
    tbisClicksTransparent,
    tbisCombo,  // a split item: opening its popup does not click it
    tbisNoAutoOpen,
    tbisSubitemsEditable,
    tbisNoLineBreak,
    tbisRightAlign,
    tbisDontSelectFirst,
    tbisRedrawOnSelChange,
    tbisRedrawOnMouseOverChange
};
using TTBItemStyle = TSet<TTBItemStyleEnum, 16>;

enum TTBItemOption {
    tboDefault,
    tboDropdownArrow,
    tboImageAboveCaption,
    tboLongHintInMenuOnly,
    tboNoAutoHint,
    tboNoRotation,
    tboSameWidth,
    tboShowHint,
    tboToolbarStyle,
    tboToolbarSize
};
using TTBItemOptions = TSet<TTBItemOption, 16>;

enum TTBItemDisplayMode : uint8_t { nbdmDefault, nbdmTextOnly, nbdmTextOnlyInMenus, nbdmImageAndText };

// What changed among an item's subitems, as its views hear it.
enum TTBItemChangedAction {
    tbicInserted,
    tbicDeleting,
    tbicSubitemsChanged,
    tbicSubitemsBeginUpdate,
    tbicSubitemsEndUpdate,
    tbicInvalidate,
    tbicInvalidateAndResize,
    tbicRecreateItemViewers,
    tbicNameChanged,
    tbicSubMenuImagesChanged
};

enum TTBPopupAlignment { tbpaLeft, tbpaRight, tbpaCenter };

// (Sender, Relayed, Action, Index, Item): Sender is the item whose handlers
// are called, or the embedded group that relayed the change to its parent.
using TTBItemChangedProc = TMethodPtr<TTBCustomItem*, bool, TTBItemChangedAction, int32_t, TTBCustomItem*>;

class TItemChangedNotificationData : public TObject {
public:
    TTBItemChangedProc Proc;
    int32_t RefCount = 0;
};

using TTBPopupEvent = std::function<void(TTBCustomItem* Sender, bool FromLink)>;
using TTBSelectEvent = std::function<void(TTBCustomItem* Sender, TTBItemViewer* Viewer, bool Selecting)>;

// Remembers the size of its list's images, so that a change of the list can
// tell whether item sizes change.
class TTBImageChangeLink : public TChangeLink {
public:
    int32_t FLastWidth = 0;
    int32_t FLastHeight = 0;
};

// A component that hosts an item tree.
class ITBItems {
public:
    virtual ~ITBItems() = default;
    virtual TTBCustomItem* GetRootItem() = 0;
};

class TTBCustomItemActionLink;

// The classes an item makes its viewers, popup windows and action link from.
using TTBItemViewerClass = TTBItemViewer* (*)(TTBView* AView, TTBCustomItem* AItem, int32_t AGroupLevel);
using TTBPopupWindowClass = TTBPopupWindow* (*)(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem,
                                                bool ACustomizing);
using TTBCustomItemActionLinkClass = TTBCustomItemActionLink* (*)(TTBCustomItem* AClient);

template <class T>
TTBItemViewer* CreateItemViewer(TTBView* AView, TTBCustomItem* AItem, int32_t AGroupLevel) {
    return new T(AView, AItem, AGroupLevel);
}

// ---- Items --------------------------------------------------------------------------

// A node of a menu or toolbar: the state every view of it shares, its
// subitems (owned), and the views that registered to hear of their changes.
class TTBCustomItem : public TComponent {
public:
    explicit TTBCustomItem(TComponent* AOwner);
    ~TTBCustomItem() override;
    // Leaves the tree (pending clicks, subitems, parent and its views) while
    // the derived item is still whole.
    void BeforeDestruction() override;
    // Every delete of an item runs BeforeDestruction first, as FreeAndNil and
    // an owner do, whatever the static type of the pointer deleted. Items are
    // made by the class's own new, whose plain delete serves a construction
    // that throws.
    static void operator delete(TTBCustomItem* Item, std::destroying_delete_t);
    static void* operator new(size_t Size);
    static void operator delete(void* Block);

    // ---- Subitems
    int32_t Count() const { return FItems ? FItems->Count() : 0; }
    TTBCustomItem* Items(int32_t Index) const { return GetItem(Index); }
    TTBCustomItem* operator[](int32_t Index) const { return GetItem(Index); }
    // ETBItemError "Toolbar item index out of range" outside 0..Count-1.
    TTBCustomItem* GetItem(int32_t Index) const;
    void Add(TTBCustomItem* AItem) { Insert(Count(), AItem); }
    void Insert(int32_t NewIndex, TTBCustomItem* AItem);
    // Detaches the subitem without freeing it.
    void Delete(int32_t Index);
    int32_t IndexOf(TTBCustomItem* AItem) const;
    void Remove(TTBCustomItem* Item);
    void Clear();
    void Move(int32_t CurIndex, int32_t NewIndex);

    // ---- Views' notifications
    void RegisterNotification(TTBItemChangedProc ANotify);
    void UnregisterNotification(TTBItemChangedProc ANotify);
    void ViewBeginUpdate();
    void ViewEndUpdate();

    // ---- Commands
    // Runs Click later from the message loop, after a menu's windows are gone.
    void PostClick();
    // Finds the key message's shortcut below this item, prepares the submenus
    // on the way as if they opened, and clicks the item; true when clicked.
    bool IsShortCut(TMessage& Message);
    String GetShortCutText() const;
    // Shows the subitems as a modal popup menu at X, Y; the chosen item.
    TTBCustomItem* Popup(int32_t X, int32_t Y, bool TrackRightButton, TTBPopupAlignment Alignment = tbpaLeft,
                         bool ReturnClickedItemOnly = false);

    // ---- Streaming hooks
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);
    void SetChildOrder(TComponent* Child, int32_t Order);
    bool HasParent() const { return true; }
    TComponent* GetParentComponent() const;
    void SetParentComponent(TComponent* Value);

    // ---- Properties
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    TTBItemDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TTBItemDisplayMode Value);
    TTBItemOptions EffectiveOptions() const { return FEffectiveOptions; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int32_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int32_t Value);
    int32_t HelpContext() const { return FHelpContext; }
    void SetHelpContext(int32_t Value) { FHelpContext = Value; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);
    const String& ImageName() const { return FImageName; }
    void SetImageName(const String& Value);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    bool InheritOptions() const { return FInheritOptions; }
    void SetInheritOptions(bool Value);
    TTBItemStyle ItemStyle() const { return FItemStyle; }
    void SetItemStyle(TTBItemStyle Value) { FItemStyle = Value; }
    TTBCustomItem* LinkSubitems() const { return FLinkSubitems; }
    void SetLinkSubitems(TTBCustomItem* Value);
    TTBItemOptions MaskOptions() const { return FMaskOptions; }
    void SetMaskOptions(TTBItemOptions Value);
    TTBItemOptions Options() const { return FOptions; }
    void SetOptions(TTBItemOptions Value);
    TTBCustomItem* Parent() const { return FParent; }
    TComponent* ParentComponent() const { return FParentComponent; }
    void SetParentComponentField(TComponent* Value) { FParentComponent = Value; }
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    TCustomImageList* SubMenuImages() const { return FSubMenuImages; }
    void SetSubMenuImages(TCustomImageList* Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    // Equals the action's OnExecute when taken from it: Click then runs
    // the action.
    TNotifyHandler OnClick;
    TTBPopupEvent OnPopup;
    TTBSelectEvent OnSelect;

    // ---- Overridable operations, in slot order
    virtual void NotifyParentOfChange(bool NeedResize);
    virtual TTBPopupWindow* BuildPopupWindow(TTBView* ParentView, TTBItemViewer* ParentViewer, bool PositionAsSubmenu,
                                             bool SelectFirstItem, bool Customizing, const TPoint& PopupPoint,
                                             TTBPopupAlignment Alignment);
    virtual void PopupOpening(TTBCustomItem* Sender, bool FromLink);
    virtual void AfterEnabledChange();
    virtual TTBView* ChevronParentViewOf();
    virtual TTBItemViewerClass GetItemViewerClass(TTBView* AView);
    virtual TTBPopupWindowClass PopupWindowClassOf();
    virtual bool ViewerNeedsRecreate(TTBView* AView, TTBItemViewer* AViewer);
    virtual void Click();
    virtual void InitiateAction();

    void Loaded() override;
    void SetName(const String& NewName) override;

protected:
    friend class TTBCustomItemActionLink;

    // The body of Popup.
    TTBCustomItem* RunPopup(int32_t X, int32_t Y, bool TrackRightButton, TTBPopupAlignment Alignment,
                            bool ReturnClickedItemOnly);

    void Notification(TComponent* AComponent, TOperation Operation) override { ForgetFreedComponent(AComponent, Operation); }
    // Drops every reference to a component being freed.
    virtual void ForgetFreedComponent(TComponent* AComponent, TOperation Operation);
    virtual void TakeActionProperties(TBasicAction* Action, bool CheckDefaults);
    virtual TTBCustomItemActionLinkClass ActionLinkClassOf();

    void Notify(TTBItemChangedAction Action, int32_t Index, TTBCustomItem* Item);
    void RelayNotification(TTBCustomItem* Origin, int32_t Depth, TTBItemChangedAction Action, int32_t Index,
                           TTBCustomItem* Item);
    void RecalcEffectiveOptions();
    void UncheckGroupSiblings();
    void ImageListChanged(TObject* Sender);
    void SubMenuImagesUpdated();
    TCustomImageList* ImageListForName() const;
    void SyncImageName();
    void ActionLinkChanged(TObject* Sender);

    TTBCustomItemActionLink* FActionLink = nullptr;
    bool FAutoCheck = false;
    String FCaption;
    bool FChecked = false;
    TTBItemDisplayMode FDisplayMode = nbdmDefault;
    bool FEnabled = true;
    TTBItemOptions FEffectiveOptions;
    int32_t FGroupIndex = 0;
    int32_t FHelpContext = 0;
    String FHint;
    int32_t FImageIndex = -1;
    String FImageName;
    TCustomImageList* FImages = nullptr;
    TTBImageChangeLink* FImagesChangeLink = nullptr;
    TList* FItems = nullptr;
    TTBItemStyle FItemStyle{tbisSelectable, tbisRedrawOnSelChange, tbisRedrawOnMouseOverChange};
    TList* FLinkParents = nullptr;
    TTBItemOptions FMaskOptions;
    TTBItemOptions FOptions;
    bool FInheritOptions = true;
    TList* FNotifyList = nullptr;
    TTBCustomItem* FParent = nullptr;
    TComponent* FParentComponent = nullptr;
    bool FRadioItem = false;
    TShortCut FShortCut = 0;
    TCustomImageList* FSubMenuImages = nullptr;
    TTBImageChangeLink* FSubMenuImagesChangeLink = nullptr;
    TTBCustomItem* FLinkSubitems = nullptr;
    bool FVisible = true;

private:
    // Cancels the item's pending clicks, frees its subitems and leaves its parent.
    void LeaveTree();
    // Stores a new image list in ListField with its change link; true when
    // the image size changed.
    bool ChangeImageList(TCustomImageList*& ListField, TCustomImageList* NewList, TTBImageChangeLink*& LinkField);
    template <class T>
    bool Changes(T& Field, const T& Value) {
        if (Field == Value) return false;
        Field = Value;
        return true;
    }
};

// Options without tboToolbarSize unless tboToolbarStyle is there as well.
TTBItemOptions NormalizeItemOptions(TTBItemOptions Options);
// The item whose subitems are shown for Item: its LinkSubitems, or itself.
TTBCustomItem* SubitemsHolderOf(TTBCustomItem* Item);
// An item as itself; a component hosting an item tree as its root item.
TTBCustomItem* ItemFromComponent(TComponent* Component);

// The link of an item to its action.
class TTBCustomItemActionLink : public TActionLink {
public:
    explicit TTBCustomItemActionLink(TTBCustomItem* AClient) : FClient(AClient) {}

    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    bool IsEnabledLinked() override;
    bool IsHelpContextLinked() override;
    bool IsHintLinked() override;
    bool IsImageIndexLinked() override;
    bool IsImageNameLinked() override;
    bool IsShortCutLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;
    // The item's AutoCheck equals the action's: the action turns its check
    // mark over, the item follows.
    virtual bool IsAutoCheckLinked();
    void SetAutoCheck(bool Value) override;
    void SetCaption(const String& Value) override;
    void SetChecked(bool Value) override;
    void SetEnabled(bool Value) override;
    void SetHelpContext(int32_t Value) override;
    void SetHint(const String& Value) override;
    void SetImageIndex(int32_t Value) override;
    void SetImageName(const String& Value) override;
    void SetShortCut(TShortCut Value) override;
    void SetVisible(bool Value) override;
    void SetOnExecute(const TNotifyHandler& Value) override;

protected:
    TTBCustomItem* FClient;
};

// The root item of a popup menu or toolbar.
class TTBRootItem : public TTBCustomItem {
public:
    using TTBCustomItem::TTBCustomItem;
};

// The root item's properties that its holder (a popup menu, a toolbar, whose
// Items is the root) publishes as its own: the images of the items, the item
// whose subitems show in place of the root's, and the options the items
// inherit.
template <class THolder>
class TTBRootItemProperties {
public:
    TCustomImageList* Images() const { return Root()->SubMenuImages(); }
    void SetImages(TCustomImageList* Value) { Root()->SetSubMenuImages(Value); }
    TTBCustomItem* LinkSubitems() const { return Root()->LinkSubitems(); }
    void SetLinkSubitems(TTBCustomItem* Value) { Root()->SetLinkSubitems(Value); }
    TTBItemOptions Options() const { return Root()->Options(); }
    void SetOptions(TTBItemOptions Value) { Root()->SetOptions(Value); }

private:
    TTBRootItem* Root() const { return static_cast<const THolder*>(this)->Items(); }
};

// Subitems shown inline in the parent's view instead of in a submenu.
class TTBGroupItem : public TTBCustomItem {
public:
    explicit TTBGroupItem(TComponent* AOwner);
};

// A line between items, or a blank gap.
class TTBSeparatorItem : public TTBCustomItem {
public:
    explicit TTBSeparatorItem(TComponent* AOwner);

    bool Blank() const { return FBlank; }
    void SetBlank(bool Value);
    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;

protected:
    bool FBlank = false;
};

// An item that hosts a control on a toolbar; it frees the control with
// itself unless DontFreeControl.
class TTBControlItem : public TTBCustomItem {
public:
    explicit TTBControlItem(TComponent* AOwner);
    ~TTBControlItem() override;

    TControl* Control() const { return FControl; }
    void SetControl(TControl* Value);
    bool DontFreeControl() const { return FDontFreeControl; }
    void SetDontFreeControl(bool Value) { FDontFreeControl = Value; }

protected:
    void ForgetFreedComponent(TComponent* AComponent, TOperation Operation) override;

    TControl* FControl = nullptr;
    bool FDontFreeControl = false;
};

// ---- Deferred clicks and shortcuts --------------------------------------------------

// Queues an item (WParam 0) or a viewer (WParam its execute flag) on this
// thread's click window.
void PostItemClick(TObject* Target, WPARAM WParam);
// Every pending click of Target is cancelled.
void CancelPendingClicks(TObject* Target);
void FreeClickWindow();
// The item below Root whose ShortCut is ShortCut, and the direct subitem of
// Root that holds it (nullptr when the item is itself a direct subitem).
TTBCustomItem* FindItemByShortCut(TTBCustomItem* Root, TShortCut ShortCut, TTBCustomItem*& TopItem);

// The message of a deferred click; LParam is the slot of its target.
constexpr UINT WM_DEFERREDITEMCLICK = WM_USER + 256;

// ---- Views ----------------------------------------------------------------------

enum TTBViewOrientation { tbvoHorizontal, tbvoVertical, tbvoFloating };
enum TTBViewStateEnum {
    vsModal,
    vsMouseInWindow,
    vsDrawInOrder,
    vsOppositePopup,
    vsIgnoreFirstMouseUp,
    vsShowAccels,
    vsDropDownMenus,
    vsNoAnimation
};
using TTBViewState = TSet<TTBViewStateEnum, 8>;
enum TTBViewStyleEnum { vsMenuBar, vsUseHiddenAccels, vsAlwaysShowHints };
using TTBViewStyle = TSet<TTBViewStyleEnum, 8>;
enum TTBViewTimerKind { vtOpenSubmenu, vtCloseSubmenu, vtScrollUp, vtScrollDown };
using TTBViewTimers = TSet<TTBViewTimerKind, 8>;
enum TTBDoneAction { tbdaNone, tbdaCancel, tbdaClickItem, tbdaOpenSystemMenu, tbdaHelpContext };
enum TTBEnterToolbarLoopOption { tbetMouseDown, tbetExecuteSelected, tbetFromMSAA };
using TTBEnterToolbarLoopOptions = TSet<TTBEnterToolbarLoopOption, 8>;

// The first window timer of a view; a kind's timer is this plus the kind.
constexpr UINT_PTR ViewTimerBaseID = 9000;
// The X of a point that is no point.
constexpr int32_t NoPointX = INT32_MIN;

struct TTBDoneActionData {
    TTBDoneAction DoneAction = tbdaNone;
    TTBCustomItem* ClickItem = nullptr;
    bool Sound = false;
    HWND Wnd = nullptr;
    WORD Key = 0;
    int32_t ContextID = 0;
};

class TTBViewLayout;

// One level of items shown in one window, with one viewer per shown item,
// kept in step with the item tree through its change notifications. A view
// lays its viewers out lazily and paints them into its window. A derived
// view whose ChevronItemOfView, MDIButtonsItemOfView or
// MDISystemMenuItemOfView add viewers calls RecreateAllViewers in its own
// constructor: the base constructor cannot reach those overrides.
// Selection, keyboard, child popups and timers are not there yet.
class TTBView : public TComponent {
public:
    TTBView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
            bool AIsToolbar, bool ACustomizing, bool AUsePriorityList);
    ~TTBView() override;

    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }
    TPoint BaseSize() const { return FBaseSize; }
    bool Capture() const { return FCapture; }
    int32_t ChevronOffset() const { return FChevronOffset; }
    void SetChevronOffset(int32_t Value) { FChevronOffset = Value; }
    int32_t ChevronSize() const { return FChevronSize; }
    void SetChevronSize(int32_t Value) { FChevronSize = Value; }
    bool Customizing() const { return FCustomizing; }
    void SetCustomizing(bool Value);
    bool IsPopup() const { return FIsPopup; }
    bool IsToolbar() const { return FIsToolbar; }
    bool MouseOverSelected() const { return FMouseOverSelected; }
    bool NewViewersGetHighestPriority() const { return FNewViewersGetHighestPriority; }
    void SetNewViewersGetHighestPriority(bool Value) { FNewViewersGetHighestPriority = Value; }
    TTBViewOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTBViewOrientation Value) { FOrientation = Value; }
    TTBItemViewer* OpenViewer() const { return FOpenViewer; }
    TTBView* OpenViewerView() const { return FOpenViewerView; }
    TTBView* ParentView() const { return FParentView; }
    TTBCustomItem* ParentItem() const { return FParentItem; }
    TTBItemViewer* Selected() const { return FSelected; }
    void SetSelected(TTBItemViewer* Value) { Select(Value, false); }
    bool SelectedViaMouse() const { return FSelectedViaMouse; }
    TTBViewState State() const { return FState; }
    void SetState(TTBViewState Value) { FState = Value; }
    TTBViewStyle Style() const { return FStyle; }
    void SetStyle(TTBViewStyle Value) { FStyle = Value; }
    bool UsePriorityList() const { return FUsePriorityList; }
    void SetUsePriorityList(bool Value);
    int32_t ViewerCount() const { return FViewers ? FViewers->Count() : 0; }
    TWinControl* Window() const { return FWindow; }
    int32_t WrapOffset() const { return FWrapOffset; }
    void SetWrapOffset(int32_t Value) { FWrapOffset = Value; }
    // The pixels per inch of the view's window (96 without one).
    int32_t WindowPPI() const;
    // MulDiv(Value, the window's pixels per inch, 96).
    int32_t ScaleToViewPPI(int32_t Value) const;
    int32_t RowDividerSize() const { return ScaleToViewPPI(6); }
    int32_t ScrollArrowHeight() const { return ScaleToViewPPI(19); }

    // ---- Viewers
    // ETBItemError "Toolbar item index out of range" outside 0..ViewerCount-1.
    TTBItemViewer* GetViewer(int32_t Index) const;
    TTBItemViewer* Viewers(int32_t Index) const { return GetViewer(Index); }
    int32_t IndexOf(const TTBItemViewer* AViewer) const;
    // The first viewer of Item; ETBItemError when there is none.
    TTBItemViewer* Find(TTBCustomItem* Item) const;
    // AView is this view or one opened from it, however deep.
    bool ContainsView(const TTBView* AView) const;
    TTBView* TopmostView();
    // This view or the nearest toolbar view it was opened from; nullptr when none.
    TTBView* ToolbarViewOf();
    // Adds the windowed control of every control item that went off the edge.
    void GetOffEdgeControlList(TList* List);
    void RecreateAllViewers();
    // Viewers for Item (and the subitems of an embedded group) at Index; the
    // number inserted.
    int32_t InsertViewers(int32_t Index, TTBCustomItem* Item, int32_t GroupLevel, bool AddToPriorityList,
                          bool TopOfPriorityList);
    // A new viewer of the item's viewer class in place of the one at Index.
    void ReplaceViewer(int32_t Index);
    void FreeViewers();
    // Moves AViewer to the front of the priority list, and its menu path with it.
    void GivePriority(TTBItemViewer* AViewer);
    // The first shown viewer in priority order that is not a separator.
    TTBItemViewer* HighestPriorityViewer();
    void UpdateCurParentItem();
    void InitiateActions();

    // ---- Positions
    void ValidatePositions();
    // Validates unless an update is in force or the parent item is loading.
    void TryValidatePositions();
    // Lays out now; the content size.
    TPoint UpdatePositions();
    // The layout for the given orientation, wrap width and chevron; writes
    // the viewers' places only with NewPositions. True when a viewer's
    // bounds, visibility or row-divider state changed.
    bool ComputeViewerPositions(bool NewPositions, TTBViewOrientation AOrientation, int32_t AWrapOffset,
                                int32_t AChevronOffset, int32_t AChevronSize, TPoint& ABaseSize,
                                TPoint& ContentSize, int32_t& LineCount);
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

    // ---- Painting
    // Paints every shown viewer the canvas's clip rectangle reaches, the
    // selection last.
    void DrawSubitems(TCanvas* ACanvas);
    // Through an off-screen bitmap when Offscreen or when the view itself
    // invalidated the viewer.
    void PaintViewer(TTBItemViewer* AViewer, TCanvas* ACanvas, bool Offscreen);
    // Schedules the viewer's repaint, off-screen and without erasing.
    void Invalidate(TTBItemViewer* AViewer);
    void UpdateAccelUnderlines(bool AShow);

    // ---- Selection and the mouse
    void Select(TTBItemViewer* Value, bool ViaMouse);
    // P in screen coordinates; P.x == NoPointX for no point.
    void UpdateSelection(const TPoint& P, bool AllowNewSelection);
    // The shown viewer at the client point P.
    TTBItemViewer* ViewerFromPoint(const TPoint& P);
    void SetCapture() { FCapture = true; }
    void CancelCapture();
    // CM_HINTSHOW of the view's window: the hint of the viewer under the mouse.
    void HandleHintShowMessage(TMessage& Message);
    // Announces the selection as the focus to accessibility clients.
    void NotifyFocusEvent();

    // ---- Child popups and timers
    // Opens the submenu of the selection; true when a submenu is open.
    bool OpenChildPopup(bool SelectFirstItem);
    void CloseChildPopups();
    // Closes them and leaves menu-bar mode.
    void CancelChildPopups();
    void StartViewTimer(TTBViewTimerKind Kind, uint32_t Interval);
    void StopViewTimer(TTBViewTimerKind Kind);
    void StopAllViewTimers();
    // What the timer of Kind does when it fires.
    void ViewTimerExpired(TTBViewTimerKind Kind);
    TTBViewTimers ActiveTimers() const { return FActiveTimers; }

    // ---- Keyboard
    TTBItemViewer* FirstSelectable();
    TTBItemViewer* NextSelectable(TTBItemViewer* CurViewer, bool GoForward);
    TTBItemViewer* NextSelectableWithAccel(TTBItemViewer* CurViewer, Char Key, bool RequirePrimaryAccel,
                                           bool& IsOnlyItemWithAccel);
    void ExecuteSelected(bool AGivePriority);
    void ScrollSelectedIntoView();
    void ScrollStep(bool Down);

    // ---- The modal loop's end, recorded on the root view
    // Runs a toolbar's modal loop and then what it decided.
    void EnterToolbarLoop(TTBEnterToolbarLoopOptions Options);
    bool IsModalEnding();
    void EndModal();
    void EndModalWithClick(TTBItemViewer* AViewer);
    void EndModalWithHelp(int32_t AContextID);
    void EndModalWithSystemMenu(HWND AWnd, WORD AKey);
    // The loop's window lost the mouse to the system: end and hide the popups.
    void CancelMode();
    const TTBDoneActionData& DoneActionData() const { return FDoneActionData; }

    // ---- Accessibility
    // The view's object, made on first use while the accessibility library
    // is loaded (nullptr otherwise); the view holds one reference.
    TTBBaseAccObject* GetAccObject();
    // WM_GETOBJECT for the client object: true when answered with the view's object.
    bool HandleGetObject(TMessage& Message);

    // ---- Overridable operations, in slot order (after Notification)
    virtual void ApplyContentSize(int32_t Width, int32_t Height);
    virtual void PerformLayout(TPoint& ContentSize);
    virtual TTBCustomItem* ChevronItemOfView();
    virtual void OrientationMargins(TTBViewOrientation AOrientation, TRect& Margins);
    virtual TTBCustomItem* MDIButtonsItemOfView();
    virtual TTBCustomItem* MDISystemMenuItemOfView();
    virtual void NavigationKey(WORD& Key, TShiftState Shift);
    virtual TFont* GetFont();
    virtual void InvalidatePositions();

protected:
    friend class TTBItemViewer;
    friend class TTBViewLayout;
    friend class TTBCustomItem;
    friend class TTBViewAccObject;
    friend class TTBModalHandler;
    friend class TTBPopupWindow;

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The handlers the view registers with its parent item and with the
    // item whose subitems it shows.
    void ParentItemChanged(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int32_t Index,
                           TTBCustomItem* Item);
    void CurParentItemChanged(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int32_t Index,
                              TTBCustomItem* Item);
    TTBItemChangedProc ParentItemChangedProc() { return TTBItemChangedProc::Of<&TTBView::ParentItemChanged>(this); }
    TTBItemChangedProc CurParentItemChangedProc() {
        return TTBItemChangedProc::Of<&TTBView::CurParentItemChanged>(this);
    }
    void ItemInserted(TTBCustomItem* Sender, int32_t Index, TTBCustomItem* Item);
    void ItemDeleting(TTBCustomItem* Item);
    void ImagesChanged();
    // Lets go of a viewer that is about to go: it is no longer selected.
    void ForgetViewer(TTBItemViewer* AViewer);
    // Takes the viewer at Index out of the view and frees it.
    void DeleteViewer(int32_t Index);
    // Selects the next selectable viewer and scrolls it into view.
    void MoveSelection(bool GoForward);
    // The view's window when it is a popup window with a handle.
    HWND TimerWindow() const;
    // The view's font at the window's pixels per inch, into Target.
    void AssignViewFont(TFont* Target);

    TList* FViewers = nullptr;
    TTBViewTimers FActiveTimers;
    TColor FBackgroundColor = clDefault;
    TPoint FBaseSize{0, 0};
    bool FCapture = false;
    HWND FCaptureWnd = nullptr;
    int32_t FChevronOffset = 0;
    TTBView* FChevronParentView = nullptr;
    int32_t FChevronSize = 0;
    TTBCustomItem* FCurParentItem = nullptr;
    bool FCustomizing = false;
    TTBDoneActionData FDoneActionData;
    int32_t FInternalViewersAtEnd = 0;
    int32_t FInternalViewersAtFront = 0;
    bool FIsPopup = false;
    bool FIsToolbar = false;
    int32_t FMaxHeight = 0;
    TRect FMonitorRect{0, 0, 0, 0};
    bool FMouseOverSelected = false;
    bool FNewViewersGetHighestPriority = true;
    TTBItemViewer* FOpenViewer = nullptr;
    TTBView* FOpenViewerView = nullptr;
    TTBPopupWindow* FOpenViewerWindow = nullptr;
    TTBView* FParentView = nullptr;
    TTBCustomItem* FParentItem = nullptr;
    TList* FPriorityList = nullptr;
    TTBViewOrientation FOrientation = tbvoHorizontal;
    int32_t FScrollOffset = 0;
    TTBItemViewer* FSelected = nullptr;
    bool FSelectedViaMouse = false;
    bool FShowDownArrow = false;
    bool FShowUpArrow = false;
    TTBViewState FState;
    TTBViewStyle FStyle;
    int32_t FUpdating = 0;
    bool FUsePriorityList = false;
    bool FValidated = false;
    TWinControl* FWindow = nullptr;
    int32_t FWrapOffset = 0;
    TTBBaseAccObject* FAccObjectInstance = nullptr;
};

// ---- Viewers --------------------------------------------------------------------

enum TTBItemViewerStateEnum { ivsInvalidated, ivsRowDivider };
using TTBItemViewerState = TSet<TTBItemViewerStateEnum, 8>;

// One item as one view shows it: its place and size there, its plain look,
// and what the modal loop asks of it.
class TTBItemViewer : public TObject {
public:
    TTBItemViewer(TTBView* AView, TTBCustomItem* AItem, int32_t AGroupLevel);
    ~TTBItemViewer() override;

    const TRect& BoundsRect() const { return FBoundsRect; }
    bool Clipped() const { return FClipped; }
    int32_t GroupLevel() const { return FGroupLevel; }
    TTBCustomItem* Item() const { return FItem; }
    bool OffEdge() const { return FOffEdge; }
    bool Show() const { return FShow; }
    TTBView* View() const { return FView; }
    TTBItemViewerState State;

    bool IsToolbarStyle() const;
    bool UsesToolbarSize() const;
    bool ShowsImage() const;
    bool UsesRotatedCaption() const;
    TCustomImageList* EffectiveImages() const;
    bool IsAccessible() const { return FShow || FOffEdge || FClipped; }
    // The viewer's place in its view.
    int32_t Index() const { return FView->IndexOf(this); }
    // A screen point relative to the viewer's top left.
    TPoint ScreenToClient(const TPoint& P) const;
    int32_t ScaleToViewPPI(int32_t Value) const { return FView->ScaleToViewPPI(Value); }
    int32_t ScaledArrowMargin() const { return ScaleToViewPPI(3); }
    int32_t ScaledArrowAreaWidth() const { return ScaleToViewPPI(8); }
    int32_t ScaledSplitPartWidth() const { return ScaleToViewPPI(11); }
    int32_t ScaledSplitInset() const { return ScaleToViewPPI(2); }

    // The viewer's object, made on first use while the accessibility library
    // is loaded (nullptr otherwise); only its clients hold references.
    TTBBaseAccObject* GetAccObject();
    // Runs the deferred accessibility selection the click window hands back.
    void PerformDeferredAccSelect(bool AExecute);
    // The hint to show for the item.
    String GetHintText();
    // Chooses the viewer; with AGivePriority a chosen viewer moves to the
    // front of its view's priority order.
    void Execute(bool AGivePriority);

    // ---- Overridable operations, in slot order
    virtual void MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height);
    virtual bool ExecuteChosen();
    virtual void DrawCaptionText(TCanvas* Canvas, TRect R, const String& Text, bool Embossed, UINT Flags);
    virtual void SelectionEntered();
    virtual int32_t AccessibleRole();
    virtual bool AccessibleValue(String& Value);
    virtual String DisplayCaption();
    virtual void CursorAt(const TPoint& Pt, HCURSOR& Cursor);
    virtual TPoint ImageExtent();
    virtual bool InButtonPart(int32_t X, int32_t Y);
    virtual void KeyPressed(WORD& Key, TShiftState Shift);
    virtual void SelectionLeft();
    virtual void InvalidateViewer();
    virtual void MouseButtonDown(TShiftState Shift, int32_t X, int32_t Y, bool& MouseDownOnMenu);
    virtual void MouseMoved(int32_t X, int32_t Y);
    virtual void MouseButtonUp(int32_t X, int32_t Y, bool MouseWasDownOnMenu);
    virtual void WheelTurned(int32_t WheelDelta, int32_t X, int32_t Y);
    virtual void PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                           bool UseDisabledShadow);
    virtual bool SameWidthApplies();
    virtual bool ShowsCaption();

protected:
    friend class TTBView;
    friend class TTBViewLayout;
    friend class TTBItemViewerAccObject;

    // The radio dot or check mark of a checked menu item without an image,
    // centred in Box.
    void PaintCheckMark(TCanvas* Canvas, const TRect& Box);

    TRect FBoundsRect{0, 0, 0, 0};
    bool FClipped = false;
    int32_t FGroupLevel;
    TTBCustomItem* FItem;
    bool FOffEdge = false;
    bool FShow = false;
    TTBView* FView;
    TTBBaseAccObject* FAccObjectInstance = nullptr;
};

// The viewer of a separator: an etched line across a menu or a toolbar.
class TTBSeparatorItemViewer : public TTBItemViewer {
public:
    using TTBItemViewer::TTBItemViewer;

    void MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height) override;
    void PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                   bool UseDisabledShadow) override;
    bool SameWidthApplies() override { return false; }

    int32_t LineOffset() const { return ScaleToViewPPI(1); }
    int32_t MenuSeparatorInset() const { return ScaleToViewPPI(12); }
    int32_t WrappedInset() const { return ScaleToViewPPI(4); }
};
