// Docks along the edges of a form, the windows that sit in them in rows,
// float in small tool-window forms of their own or live as plain children,
// and the rules that show, hide and stack the floating forms.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "frame/Forms.h"
#include "toolbar/Common.h"
#include "toolbar/Hook.h"

class TTBDock;
class TTBCustomDockableWindow;
class TTBFloatingWindowParent;
class TDockMoving;
class TDockSizing;

// ---- Vocabulary ----------------------------------------------------------------------

enum TTBDockPosition { dpTop, dpBottom, dpLeft, dpRight };
using TTBDockableTo = TSet<TTBDockPosition, 8>;
enum TTBDockBoundLinesValues { blTop, blBottom, blLeft, blRight };
using TTBDockBoundLines = TSet<TTBDockBoundLinesValues, 8>;
// Where a window is: nowhere, floating, in a top or bottom dock, in a left
// or right dock.
enum TTBDockKind { dkNotDocked, dkFloating, dkTopBottom, dkLeftRight };
// How a window fits into a row too short for it: not at all, by wrapping
// its content, or by hiding what does not fit behind a chevron.
enum TTBShrinkMode { tbsmNone, tbsmWrap, tbsmChevron };
enum TTBDockMode { dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks };
enum TTBDragHandleStyle { dhDouble, dhNone, dhSingle };
enum TTBFloatingMode { fmOnTopOfParentForm, fmOnTopOfAllForms };
enum TTBDockableWindowStyle { tbdsResizeEightCorner, tbdsResizeClipCursor };
using TTBDockableWindowStyles = TSet<TTBDockableWindowStyle, 8>;
// The border or corner a floating window is sized by, in the order of the
// hit codes HTLEFT .. HTBOTTOMRIGHT.
enum TTBSizeHandle {
    twshLeft,
    twshRight,
    twshTop,
    twshTopLeft,
    twshTopRight,
    twshBottom,
    twshBottomLeft,
    twshBottomRight
};

// Hit codes of the frames: a docked window's grip and borders and its close
// button; a floating form's caption (its close button answers 2001 too).
constexpr LRESULT HTDockedGrip = 2000;
constexpr LRESULT HTDockCloseButton = 2001;
constexpr LRESULT HTFloatingCaption = 2002;

using TTBInsertRemoveEvent = std::function<void(TObject* Sender, bool Inserting, TTBCustomDockableWindow* Bar)>;
using TTBRequestDockEvent = std::function<void(TObject* Sender, TTBCustomDockableWindow* Bar, bool& Accept)>;
using TTBDockChangingEvent = std::function<void(TObject* Sender, bool Floating, TTBDock* DockingTo)>;

// Readers and writers of saved positions, for descendants that save them.
using TTBPositionReadIntProc =
    std::function<int32_t(const String& ToolbarName, const String& Value, int32_t Default, void* ExtraData)>;
using TTBPositionReadStringProc =
    std::function<String(const String& ToolbarName, const String& Value, const String& Default, void* ExtraData)>;
using TTBPositionWriteIntProc =
    std::function<void(const String& ToolbarName, const String& Value, int32_t Data, void* ExtraData)>;
using TTBPositionWriteStringProc =
    std::function<void(const String& ToolbarName, const String& Value, const String& Data, void* ExtraData)>;
struct TTBReadPositionData {
    TTBPositionReadIntProc ReadIntProc;
    TTBPositionReadStringProc ReadStringProc;
    void* ExtraData = nullptr;
};
struct TTBWritePositionData {
    TTBPositionWriteIntProc WriteIntProc;
    TTBPositionWriteStringProc WriteStringProc;
    void* ExtraData = nullptr;
};

// ---- Background -------------------------------------------------------------------------

// What a dock (and the windows in it) paint behind themselves.
class TTBBasicBackground : public TComponent {
public:
    using TTBBackgroundChangeEvent = TMethodPtr<>;
    using TComponent::TComponent;

    virtual void PaintRect(HDC DC, const TRect& R) = 0;
    virtual HPALETTE BackgroundPalette() = 0;
    virtual void AddChangeListener(TTBBackgroundChangeEvent Listener) = 0;
    virtual void SystemColorsChanged() = 0;
    virtual void RemoveChangeListener(TTBBackgroundChangeEvent Listener) = 0;
    virtual bool HasImage() = 0;
};

// ---- Dock ---------------------------------------------------------------------------------

// The strip along one edge of a form that holds dockable windows in rows.
class TTBDock : public TCustomControl {
public:
    explicit TTBDock(TComponent* AOwner);
    ~TTBDock() override;

    TTBDockPosition Position() const { return FPosition; }
    void SetPosition(TTBDockPosition Value);
    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool Value);
    TTBDockBoundLines BoundLines() const { return FBoundLines; }
    void SetBoundLines(TTBDockBoundLines Value);
    TTBBasicBackground* Background() const { return FBackground; }
    void SetBackground(TTBBasicBackground* Value);
    bool BackgroundOnToolbars() const { return FBkgOnToolbars; }
    void SetBackgroundOnToolbars(bool Value);
    bool FixAlign() const { return FFixAlign; }
    void SetFixAlign(bool Value);
    bool LimitToOneRow() const { return FLimitToOneRow; }
    void SetLimitToOneRow(bool Value) { FLimitToOneRow = Value; }
    // The next arrangement writes its result back into the windows' rows
    // and positions.
    bool CommitNewPositions() const { return FCommitNewPositions; }
    void SetCommitNewPositions(bool Value) { FCommitNewPositions = Value; }
    int32_t NonClientWidth() const { return FNonClientWidth; }
    int32_t NonClientHeight() const { return FNonClientHeight; }
    int32_t DockedBorderSize() { return GetDockedBorderSize(); }
    int32_t ToolbarCount() const { return DockVisibleList->Count(); }
    TTBCustomDockableWindow* GetToolbars(int32_t Index) const;

    void BeginUpdate();
    void EndUpdate();
    void ArrangeToolbars();
    int32_t GetHighestRow(bool HighestEffective) const;
    int32_t GetCurrentRowSize(int32_t Row, bool& AFullSize) const;
    int32_t GetMinRowSize(int32_t Row, const TTBCustomDockableWindow* ExcludeControl) const;
    void ChangeDockList(bool Insert, TTBCustomDockableWindow* Bar);
    void ChangeDockVisibleList(TTBCustomDockableWindow* Bar, bool ForceRemove = false);
    void CommitEffectivePositions();
    int32_t RowAtPosition(int32_t Pos) const;
    bool AnyToolbarShown() const;
    void InvalidateBackgrounds();
    bool ToolbarVisibleOnDock(const TTBCustomDockableWindow* Bar) const;

    void SetParent(TWinControl* AParent) override;
    void Loaded() override;

    TTBInsertRemoveEvent OnInsertRemoveBar;
    TTBRequestDockEvent OnRequestDock;

    // Every window that belongs to the dock (the docked ones and the floating
    // ones whose last dock it is), and the docked ones that show.
    std::unique_ptr<TList> DockList;
    std::unique_ptr<TList> DockVisibleList;

    virtual void PaintBackgroundRect(HDC DC, const TRect& R);
    virtual bool HasBackgroundImage();

protected:
    virtual void DrawNonClientArea(bool DrawToDC, HDC DC, HRGN Region);
    virtual int32_t GetDockedBorderSize() { return 2; }

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AlignControls(TRect& Rect) override;
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void ChangeScale(int M, int D, bool isDpiChange) override;

private:
    struct TPosDataRec;
    void ChangeDockSize(int32_t AWidth, int32_t AHeight);
    void BackgroundChanged();
    void EraseWithBackground(TMessage& Message);
    void ForwardToFloatingBars(TMessage& Message);
    static void PaintNonClient(HWND Wnd, HDC DC, LPARAM AppData);

    TTBDockPosition FPosition = dpTop;
    bool FAllowDrag = true;
    TTBDockBoundLines FBoundLines;
    TTBBasicBackground* FBackground = nullptr;
    bool FBkgOnToolbars = true;
    bool FFixAlign = false;
    bool FCommitNewPositions = false;
    bool FLimitToOneRow = false;
    int32_t FDisableArrangeToolbars = 0;
    bool FArrangeToolbarsNeeded = false;
    int32_t FNonClientWidth = 0;
    int32_t FNonClientHeight = 0;
};

// ---- Dockable window ------------------------------------------------------------------

// A window that sits in a dock, floats in its own small form, or is a plain
// child of its form; descendants give it its content size.
class TTBCustomDockableWindow : public TCustomControl {
public:
    explicit TTBCustomDockableWindow(TComponent* AOwner);
    ~TTBCustomDockableWindow() override;
    // Leaves its dock, the floating list and the hooks while whole.
    void BeforeDestruction() override;

    bool Docked() const { return FDocked; }
    bool Floating() const { return FFloating; }
    void SetFloating(bool Value);
    TTBDock* CurrentDock() const { return FCurrentDock; }
    void SetCurrentDock(TTBDock* Value);
    TTBDock* DefaultDock() const { return FDefaultDock; }
    void SetDefaultDock(TTBDock* Value);
    TTBDock* LastDock() const { return FLastDock; }
    void SetLastDock(TTBDock* Value);
    int32_t DockPos() const { return FDockPos; }
    void SetDockPos(int32_t Value);
    int32_t DockRow() const { return FDockRow; }
    void SetDockRow(int32_t Value);
    int32_t EffectiveDockPos() const { return FEffectiveDockPos; }
    int32_t EffectiveDockRow() const { return FEffectiveDockRow; }
    bool DragMode() const { return FDragMode; }
    bool DragSplitting() const { return FDragSplitting; }
    // The length along the row a shrinking window was given; 0 for full.
    int32_t CurrentSize() const { return FCurrentSize; }
    void SetCurrentSize(int32_t Value) { FCurrentSize = Value; }
    TPoint FloatingPosition() const { return FFloatingPosition; }
    void SetFloatingPosition(const TPoint& Value);
    int32_t NonClientWidth() { return DockedFrameSize().x; }
    int32_t NonClientHeight() { return DockedFrameSize().y; }
    int32_t DockedBorderSize() { return GetDockedBorderSize(); }
    int32_t DragHandleSize() { return GetDragHandleSize(); }
    int32_t DragHandleXOffset() { return GetDragHandleXOffset(); }
    TTBFloatingWindowParent* FloatParent() const { return FFloatParent; }
    bool InactiveCaption() const { return FInactiveCaption; }
    bool CloseButtonDown() const { return FCloseButtonDown; }
    bool CloseButtonHover() const { return FCloseButtonHover; }

    bool ActivateParent() const { return FActivateParent; }
    void SetActivateParent(bool Value) { FActivateParent = Value; }
    bool HideWhenInactive() const { return FHideWhenInactive; }
    void SetHideWhenInactive(bool Value) { FHideWhenInactive = Value; }
    bool SmoothDrag() const { return FSmoothDrag; }
    void SetSmoothDrag(bool Value) { FSmoothDrag = Value; }
    TTBDockableTo DockableTo() const { return FDockableTo; }
    void SetDockableTo(TTBDockableTo Value) { FDockableTo = Value; }
    TTBDockMode DockMode() const { return FDockMode; }
    void SetDockMode(TTBDockMode Value) { FDockMode = Value; }
    TTBDockableWindowStyles DockableWindowStyles() const { return FDockableWindowStyles; }
    void SetDockableWindowStyles(TTBDockableWindowStyles Value) { FDockableWindowStyles = Value; }
    bool AutoResize() const { return FAutoResize; }
    void SetAutoResize(bool Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TTBDragHandleStyle DragHandleStyle() const { return FDragHandleStyle; }
    void SetDragHandleStyle(TTBDragHandleStyle Value);
    bool CloseButtonWhenDocked() const { return FCloseButtonWhenDocked; }
    void SetCloseButtonWhenDocked(bool Value);
    bool CloseButton() const { return FCloseButton; }
    void SetCloseButton(bool Value);
    TTBFloatingMode FloatingMode() const { return FFloatingMode; }
    void SetFloatingMode(TTBFloatingMode Value);
    bool FullSize() const { return FFullSize; }
    void SetFullSize(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Resizable() const { return FResizable; }
    void SetResizable(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool UseLastDock() const { return FUseLastDock; }
    void SetUseLastDock(bool Value);

    void BeginUpdate();
    void EndUpdate();
    void BeginMoving(int32_t InitX, int32_t InitY);
    void BeginSizing(TTBSizeHandle ASizeHandle);
    void MoveOnScreen(bool OnlyIfFullyOffscreen);
    bool IsMovable();
    void ToggleDocking();
    void GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight, bool LeftRight);
    void GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight);
    void AddDockedNCAreaToSize(TPoint& S, bool LeftRight);
    void AddFloatingNCAreaToSize(TPoint& S);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParent(TWinControl* AParent) override;
    void Loaded() override;
    // The docked frame's close button: asks OnCloseQuery, hides, OnClose.
    void CloseWithQuery();
    // The visibility of the window and of its floating form.
    void UpdateVisibility();
    bool ShouldBeShown();
    void FireMoveEvent();
    void SendContextMenuAt(const TPoint& ScreenPos);
    void ResizeForState();
    void SetContentSize(int32_t AWidth, int32_t AHeight);

    // Position-saving hooks; descendants that save positions fill them.
    virtual void ReadPositionData(const TTBReadPositionData&) {}
    virtual void DoneReadingPositionData(const TTBReadPositionData&) {}
    virtual void WritePositionData(const TTBWritePositionData&) {}

    TNotifyEvent OnClose;
    TNotifyEvent OnDockChanged;
    TNotifyEvent OnMove;
    TNotifyEvent OnRecreated;
    TNotifyEvent OnRecreating;
    TNotifyEvent OnVisibleChanged;
    TCloseQueryEvent OnCloseQuery;
    TTBDockChangingEvent OnDockChanging;
    TTBDockChangingEvent OnDockChangingHidden;

    // The stored value "SavedAtRunTime": the floating bounds are screen
    // coordinates already.
    bool SavedAtRunTime() const { return FSavedAtRunTime; }
    void SetSavedAtRunTime(bool Value) { FSavedAtRunTime = Value; }

    // The floating windows of the calling thread.
    static TList* FloatingWindowList();

protected:
    friend class TTBDock;
    friend class TTBFloatingWindowParent;
    friend class TDockMoving;
    friend class TDockSizing;

    // Moves a drag's inverted outline from OldRect to NewRect: one pixel
    // wide for a docked place, the floating border for a floating one.
    void DrawDraggingOutline(HDC DC, const TRect& NewRect, const TRect& OldRect, bool NewDocking, bool OldDocking);

    virtual TPoint DockedFrameSize();
    virtual void PointTakesClick(const TPoint& P, bool& Result);
    virtual TPoint ComputeContentSize(bool NoResize, TTBDockKind OldDockKind, bool AFloating, TTBDock* NewDock) = 0;
    virtual void PaintDockedFrame(bool DrawToDC, HDC DC, HRGN Region);
    virtual void ContentBaseSize(TPoint& Size) = 0;
    virtual TRect DockedCloseButtonRect(bool LeftRight);
    virtual void MinimumShrinkSize(int32_t&) {}
    virtual void ClientSizeLimits(int32_t&, int32_t&, int32_t&, int32_t&) {}
    virtual TTBShrinkMode ShrinkModeOf() { return tbsmNone; }
    virtual void ApplyUserResize(int32_t, int32_t) {}
    virtual int32_t GetDockedBorderSize() { return 2; }
    virtual int32_t GetDragHandleSize();
    virtual int32_t GetDragHandleXOffset();
    virtual TPoint GetFloatingBorderSize();

    virtual bool IsTransparentChild(TControl*) { return false; }
    virtual void NotifyDockChangingHidden(bool AFloating, TTBDock* NewDock);
    virtual TTBFloatingWindowParent* FloatingParentClass();
    virtual void FinishLoading() {}
    virtual void SizeLoopStarted(TTBSizeHandle) {}
    virtual void SizeLoopEnded() {}
    virtual void SizeLoopAdjustRect(TRect&, const TRect&) {}
    virtual void SizeLoopApply() {}

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    bool FDragMode = false;
    bool FDragSplitting = false;
    bool FDragCanSplit = false;
    bool FSmoothDragging = false;
    bool FInsertRowBefore = false;
    int32_t FLastRowSize = 0;

    bool AutoSizeApplies() const { return FAutoResize || FDocked || FFloating; }

private:
    void UpdateFloatingWindowList();
    void LeaveListsAndHooks();
    void RedrawDockedFrame();
    void SetCloseButtonHover(bool Value);
    void SetCloseButtonDownAndRedraw(bool Value);
    static void PaintDockedNonClient(HWND Wnd, HDC DC, LPARAM AppData);

    // Docked frame messages.
    void WMNCCalcSize(TMessage& Message);
    void WMNCHitTest(TMessage& Message);
    void WMSetCursor(TMessage& Message);
    void WMNCMouseMove(TMessage& Message);
    void WMNCLButtonDown(TMessage& Message);
    void WMContextMenu(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void RedrawOverDockBackground();
    // Where the window's top left (of its frame) lies in the client area of
    // the dock's parent, whose origin the dock's background is aligned to.
    TPoint DockBackgroundOrigin();

    // Floating visibility.
    void CMShowingChanged(TMessage& Message);
    void UpdateTopmost();
    void UpdateInactiveCaption();
    HWND FloatingZOrderPlace(HWND Owner);
    static void FloatingWindowsHookProc(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam);

    bool FAutoResize = true;
    int32_t FDockPos = -1;
    int32_t FDockRow = 0;
    int32_t FEffectiveDockPos = 0;
    int32_t FEffectiveDockRow = -1;
    bool FDocked = false;
    TTBDock* FCurrentDock = nullptr;
    TTBDock* FDefaultDock = nullptr;
    TTBDock* FLastDock = nullptr;
    bool FFloating = false;
    int32_t FCurrentSize = 0;
    bool FActivateParent = true;
    bool FHideWhenInactive = true;
    bool FSmoothDrag = true;
    TTBDockableTo FDockableTo{dpTop, dpBottom, dpLeft, dpRight};
    TTBDockMode FDockMode = dmCanFloat;
    TTBDockableWindowStyles FDockableWindowStyles;
    bool FCloseButton = true;
    bool FCloseButtonWhenDocked = false;
    bool FFullSize = false;
    bool FResizable = true;
    bool FShowCaption = true;
    bool FStretch = false;
    bool FUseLastDock = true;
    TBorderStyle FBorderStyle = bsSingle;
    TTBDragHandleStyle FDragHandleStyle = dhSingle;
    TTBFloatingMode FFloatingMode = fmOnTopOfParentForm;
    int32_t FUpdatingBounds = 0;
    int32_t FDisableArrange = 0;
    int32_t FDisableOnMove = 0;
    int32_t FHidden = 0;
    bool FArrangeNeeded = false;
    bool FMoved = false;
    bool FInactiveCaption = false;
    TPoint FFloatingPosition{0, 0};
    bool FSavedAtRunTime = false;
    bool FCloseButtonDown = false;
    bool FCloseButtonHover = false;
    bool FHooked = false;
    TTBFloatingWindowParent* FFloatParent = nullptr;
};

// ---- Floating window ------------------------------------------------------------------

// The small top-level form that carries one floating dockable window and
// draws a tool-window frame of its own.
class TTBFloatingWindowParent : public TCustomForm {
public:
    explicit TTBFloatingWindowParent(TComponent* AOwner);

    TTBCustomDockableWindow* DockableWindow() const { return FDockableWindow; }
    TCustomForm* ParentForm() const { return FParentForm; }
    bool CloseButtonDown() const { return FCloseButtonDown; }
    bool ShouldShow() const { return FShouldShow; }

    void RedrawFrame(int Parts);
    void SetCloseButtonDown(bool Value);
    int32_t CaptionHeight();
    // The caption in window coordinates, with or without the square of the
    // close button.
    TRect CaptionRect(bool IncludeCloseButton);
    TRect CloseButtonRect();

protected:
    friend class TTBCustomDockableWindow;

    virtual void PaintFloatingFrame(bool DrawToDC, HDC DC, HRGN Region, int Parts);

    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AlignControls(TRect&) override {}
    void Dispatch(TMessage& Message) override;

    TTBCustomDockableWindow* FDockableWindow = nullptr;
    TCustomForm* FParentForm = nullptr;
    bool FShouldShow = false;

private:
    void SetParentForm(TCustomForm* Value);
    void WMNCHitTest(TMessage& Message);
    void WMNCLButtonDown(TMessage& Message);
    void WMActivate(TMessage& Message);
    void WMMouseActivate(TMessage& Message);
    static void PaintNonClient(HWND Wnd, HDC DC, LPARAM AppData);

    bool FCloseButtonDown = false;
};

// Parts of a floating frame to paint.
constexpr int FloatingFrameBorder = 1;
constexpr int FloatingFrameCaption = 2;
constexpr int FloatingFrameCloseButton = 4;
constexpr int FloatingFrameAll = 7;

// ---- Moving and sizing loops --------------------------------------------------------------

// A row of a dock as a drag sees it: its thickness, and whether it holds a
// full-size window.
struct TRowSize {
    int32_t Size = 0;
    bool FullSizeRow = false;
};

// A place a drag may put the window: a dock (nil for floating), the dock's
// client rectangle on the screen (empty for floating), the window's outer
// size there and the dock's rows.
struct TDockedSize {
    TTBDock* Dock = nullptr;
    TRect BoundsRect{0, 0, 0, 0};
    TPoint Size{0, 0};
    std::vector<TRowSize> RowSizes;
};

// The point the window was taken by, from the top left of the rectangle
// that moves, and that rectangle's extent (its width - 1, height - 1).
struct TDragGrab {
    TPoint Point{0, 0};
    TPoint Extent{0, 0};
};

// The row a drag at Offset across the rows goes to: the first quarter of a
// row (half of a full-size row) asks for a new row before it (InsertBefore),
// the middle half joins it; past the last row, a new row at the end.
int32_t RowAtOffset(const std::vector<TRowSize>& RowSizes, int32_t Offset, bool FullSize, bool& InsertBefore);
// The rectangle of Size under the cursor, with the grab point at the same
// proportional place inside it.
TRect DragRectFor(const TPoint& Size, const TPoint& Cursor, const TDragGrab& Grab);
// Whether the cursor is near enough a dock (DockRect on the screen, at PPI
// pixels per inch) for the window, SizeAtDock big there, to go into it.
bool CursorNearDock(const TRect& DockRect, bool LeftRight, int PPI, const TPoint& SizeAtDock, const TPoint& Cursor,
                    const TDragGrab& Grab);

// The desktop locked against updates and a DC on it that outlines are drawn
// on while a loop runs; nothing when not Active.
class TOutlineScreen {
public:
    explicit TOutlineScreen(bool Active);
    ~TOutlineScreen() { Release(); }
    TOutlineScreen(const TOutlineScreen&) = delete;
    TOutlineScreen& operator=(const TOutlineScreen&) = delete;

    HDC DC() const { return FDC; }
    // Gives the DC back and unlocks the desktop.
    void Release();

private:
    HDC FDC = nullptr;
    bool FLocked = false;
};

// ---- Unit functions ---------------------------------------------------------------------

// The DC a frame painter draws on: the one it was given, or the window's
// own, clipped to the WM_NCPAINT region and released at the end.
class TNonClientDC {
public:
    TNonClientDC(HWND AWnd, bool DrawToDC, HDC DC, HRGN Region);
    ~TNonClientDC();
    TNonClientDC(const TNonClientDC&) = delete;
    TNonClientDC& operator=(const TNonClientDC&) = delete;

    HDC Handle() const { return FDC; }
    // The window's rectangle at 0, 0.
    TRect WindowRect() const;

private:
    HWND FWnd;
    HDC FDC;
    bool FOwn;
};

// R without TopLeft on its left and top and BottomRight on its right and bottom.
void InsetByFrame(RECT& R, const TPoint& TopLeft, const TPoint& BottomRight);

// The last form up the parent chain; a floating form stands for its ParentForm.
TCustomForm* TopFormOf(TControl* Control);
// TopFormOf, raising EInvalidOperation when there is none.
TCustomForm* ValidTopFormOf(TControl* Control);
// The frame has no MDI frames: a control stands for itself.
TControl* MDIParentOrSelf(TControl* Control);
void SetWindowOwner(HWND Wnd, HWND Owner);
// The window of this thread to activate after Wnd: visible, enabled, not
// the application's; non-topmost ones first.
HWND FindNextActiveWindow(HWND Wnd);
bool WindowChainContains(HWND Wnd, HWND Start);
void RecalcNCArea(TWinControl* Control);
void RedrawFrameAndClient(TWinControl* Control);
// Pumps the thread's messages while Wnd keeps the capture, for the modal
// mouse loops: the left button's release ends it with true; another left
// press or a double click, a key OnKey answers true to, or WM_QUIT (posted
// again) ends it with false. The other buttons are dropped, and so are the
// keys; OnMouseMove sees the moves.
bool RunCaptureLoop(HWND Wnd, const std::function<bool(const MSG&)>& OnKey, const std::function<void()>& OnMouseMove);
// Tracks a pressed non-client button modally; true when the button was
// released over Rect (screen coordinates).
bool TrackNCButton(TWinControl* Control, const TRect& Rect, const std::function<void(bool)>& SetDown);
TTBDockKind DockKindOf(TTBDock* Dock, bool Floating);
inline bool IsLoading(const TComponent* Component) { return Component->ComponentState().Contains(csLoading); }
inline bool IsDesigning(const TComponent* Component) { return Component->ComponentState().Contains(csDesigning); }
bool IsTopmostWindow(HWND Wnd);
// The height of a small caption at the control's pixels per inch.
int32_t SmallCaptionHeightOf(TControl* Control);
