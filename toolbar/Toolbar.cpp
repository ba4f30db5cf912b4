// The toolbar's life, its view, its painting, the mouse over it and the
// controls it hosts as items.
#include "toolbar/Toolbar.h"

#include <algorithm>

#include "toolbar/Popup.h"

// ---- TTBCustomToolbar ----------------------------------------------------------------------

TTBCustomToolbar::TTBCustomToolbar(TComponent* AOwner) : TTBCustomToolbar(AOwner, TDeferParts{}) { CreateParts(); }

// Makes none of the parts: FItem, FChevronItem and FView stay null until CreateParts runs. A
// virtual call made from a base constructor would not reach a descendant's override, which is why
// creation is a separate step.
TTBCustomToolbar::TTBCustomToolbar(TComponent* AOwner, TDeferParts) : TTBCustomDockableWindow(AOwner) {
    SetControlStyle((ControlStyle() | csAcceptsControls | csActionClient) - csCaptureMouse);
    SetDockableWindowStyles({});
}

// The order matters. The chevron item links to the root item, and ViewClassOf hands FItem to the
// view, whose constructor already builds viewers and may ask for FChevronItem. The colour and
// bounds come last, when the view is there to follow them.
void TTBCustomToolbar::CreateParts() {
    FItem = RootItemClassOf();
    FItem->SetParentComponentField(this);
    FChevronItem = ChevronItemClassOf();
    FChevronItem->SetLinkSubitems(FItem);
    FView = ViewClassOf();
    FView->SetBackgroundColor(clBtnFace);
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), ScalePixels(this, 23), ScalePixels(this, 22));
}

// The callback and the hook go first, while the parts they may reach still exist. The view is
// freed before the chevron item and the root item because it refers to both.
TTBCustomToolbar::~TTBCustomToolbar() {
    Destroying();
    UnregisterHookCallback(this, MDISysCharRedirect);
    UninstallMainWindowHook();
    FreeAndNil(FView);
    FreeAndNil(FChevronItem);
    FreeAndNil(FItem);
}

TTBChevronItem* TTBCustomToolbar::ChevronItemClassOf() { return new TTBChevronItem(this); }

TTBRootItem* TTBCustomToolbar::RootItemClassOf() { return new TTBRootItem(this); }

// The view has no parent view, and its priority list is off in the designer; SetChevronMoveItems
// keeps to the same rule.
TTBToolbarView* TTBCustomToolbar::ViewClassOf() {
    return new TTBToolbarView(this, nullptr, FItem, this, true, false, !IsDesigning(this));
}

const String& TTBCustomToolbar::ChevronHint() const { return FChevronItem->Hint(); }

void TTBCustomToolbar::SetChevronHint(const String& Value) {
    FChevronItem->SetHint(Value);
    // The caption takes only the part of the hint before the bar, with ampersands doubled so that
    // they show instead of marking an accelerator: "Cut & Paste|More tools" gives "Cut && Paste".
    FChevronItem->SetCaption(DoubleAmpersands(GetShortHint(Value)));
}

void TTBCustomToolbar::SetChevronMoveItems(bool Value) {
    if (FChevronMoveItems == Value) return;
    FChevronMoveItems = Value;
    FView->SetUsePriorityList(Value && !IsDesigning(this));
}

void TTBCustomToolbar::SetChevronPriorityForNewItems(TTBChevronPriorityForNewItems Value) {
    FChevronPriorityForNewItems = Value;
    FView->SetNewViewersGetHighestPriority(Value == tbcpHighest);
}

void TTBCustomToolbar::SetSystemFont(bool Value) {
    if (FSystemFont == Value) return;
    FSystemFont = Value;
    // TTBToolbarView::GetFont picks its font by this flag, so item sizes can change with it.
    ResizeForState();
}

void TTBCustomToolbar::Loaded() {
    // CMControlChange passes over controls that arrive during loading, so those without an item of
    // their own get one here.
    CreateWrappersForAllControls();
    TTBCustomDockableWindow::Loaded();
}

void TTBCustomToolbar::InitiateAction() {
    TTBCustomDockableWindow::InitiateAction();
    if (FUpdateActions) FView->InitiateActions();
}

void TTBCustomToolbar::GetTabOrderList(std::vector<TWinControl*>& List) const {
    TTBCustomDockableWindow::GetTabOrderList(List);
    TList OffEdge;
    FView->GetOffEdgeControlList(&OffEdge);
    const auto HiddenOffEdge = [&OffEdge](TWinControl* Control) {
        for (int32_t I = 0; I < OffEdge.Count(); ++I) {
            auto* Hidden = static_cast<TControl*>(OffEdge[I]);
            // A control is dropped when it or any of its parents is hidden: an edit inside a panel
            // that is off the edge leaves the tab order together with the panel.
            for (TControl* Up = Control; Up; Up = Up->Parent())
                if (Up == Hidden) return true;
        }
        return false;
    };
    std::erase_if(List, HiddenOffEdge);
}

void TTBCustomToolbar::Paint() {
    TCanvas* Canvas = this->Canvas();
    if (!Docked() && IsDesigning(this)) {
        HDC DC = Canvas->Handle();
        HPEN Pen = CreatePen(PS_DOT, 1, ColorToRGB(clBtnShadow));
        HGDIOBJ OldPen = SelectObject(DC, Pen);
        // The null brush leaves the inside of the dotted outline unfilled.
        HGDIOBJ OldBrush = SelectObject(DC, GetStockObject(NULL_BRUSH));
        const TRect R = ClientRect();
        Rectangle(DC, R.left, R.top, R.right, R.bottom);
        // The old objects go back first, because GDI does not delete a pen that is still selected
        // into a DC. The stock brush needs no deletion.
        SelectObject(DC, OldBrush);
        SelectObject(DC, OldPen);
        DeleteObject(Pen);
    }
    FView->DrawSubitems(Canvas);
}

// ---- TTBToolbarView ------------------------------------------------------------------------

TTBToolbarView::TTBToolbarView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem,
                               TWinControl* AWindow, bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : TTBView(AOwner, AParentView, AParentItem, AWindow, AIsToolbar, ACustomizing, AUsePriorityList),
      FToolbar(&dynamic_cast<TTBCustomToolbar&>(*AOwner)) {
    // Called here and not left to the base constructor, because only now is FToolbar set and do
    // virtual calls reach this class's overrides. The toolbar's own FView is still null at this
    // point.
    RecreateAllViewers();
}

TTBCustomItem* TTBToolbarView::ChevronItemOfView() { return FToolbar->FChevronItem; }

TTBCustomItem* TTBToolbarView::MDIButtonsItemOfView() { return FToolbar->FMDIButtonsItem; }

TTBCustomItem* TTBToolbarView::MDISystemMenuItemOfView() { return FToolbar->FMDISystemMenuItem; }

TFont* TTBToolbarView::GetFont() { return FToolbar->FSystemFont ? TTBView::GetFont() : FToolbar->Font(); }

// ---- Messages ------------------------------------------------------------------------------

void TTBCustomToolbar::Dispatch(TMessage& Message) {
    // A case that returns has either answered the message or passed it to the base class itself; a
    // case that breaks goes on to the base call at the end.
    switch (Message.Msg) {
    case WM_SYSCOMMAND:
        WMSysCommand(Message);
        return;
    case CM_DIALOGKEY:
        CMDialogKey(Message);
        return;
    case CM_DIALOGCHAR:
        CMDialogChar(Message);
        return;
    case WM_SETCURSOR:
        WMSetCursor(Message);
        return;
    case WM_MOUSELEAVE:
        // While MouseDown runs the modal loop, the loss of the mouse to that loop must not clear
        // the item being pressed.
        if (!FIgnoreMouseLeave) ClearHotItem();
        break;
    case CM_MOUSELEAVE:
    case WM_CONTEXTMENU:
        ClearHotItem();
        break;
    case WM_NCMOUSEMOVE:
        SetHint(L"");
        ClearHotItem();
        break;
    case WM_CANCELMODE:
        TTBCustomDockableWindow::Dispatch(Message);
        if (FView->State().Contains(vsModal)) FView->CancelMode();
        return;
    case CM_HINTSHOW:
        FView->HandleHintShowMessage(Message);
        return;
    case WM_GETOBJECT:
        if (!FView->HandleGetObject(Message)) TTBCustomDockableWindow::Dispatch(Message);
        return;
    case CM_SHOWHINTCHANGED: {
        TTBCustomDockableWindow::Dispatch(Message);
        TTBViewStyle Style = FView->Style();
        if (ShowHint())
            Style.Include(vsAlwaysShowHints);
        else
            Style.Exclude(vsAlwaysShowHints);
        FView->SetStyle(Style);
        return;
    }
    case CM_COLORCHANGED:
        // The colour can change before CreateParts has made the view.
        if (FView) FView->SetBackgroundColor(Color());
        break;
    case CM_FONTCHANGED:
        TTBCustomDockableWindow::Dispatch(Message);
        // With the system font in use the toolbar's own font does not affect the items, so no new
        // layout is needed.
        if (!FSystemFont) ResizeForState();
        return;
    case CM_WININICHANGE:
        CMWinIniChange(Message);
        return;
    case CM_CONTROLCHANGE:
        CMControlChange(Message);
        return;
    case CM_CONTROLLISTCHANGE:
        CMControlListChange(Message);
        return;
    }
    TTBCustomDockableWindow::Dispatch(Message);
}

void TTBCustomToolbar::CMWinIniChange(TMessage& Message) {
    TTBCustomDockableWindow::Dispatch(Message);
    if (Message.WParam != SPI_SETNONCLIENTMETRICS) return;
    // The font is read again before the resize, so that the new layout does not measure with the
    // old one.
    RefreshSharedMenuFont();
    ResizeForState();
}

// ---- The mouse -----------------------------------------------------------------------------

bool TTBCustomToolbar::SelectClickableAt(const TPoint& P) {
    // The answer comes from the selection, so asking also moves the hot item to P.
    FView->UpdateSelection(ClientToScreen(P), true);
    TTBItemViewer* Selected = FView->Selected();
    return Selected && !Selected->Item()->ItemStyle().Contains(tbisClicksTransparent);
}

void TTBCustomToolbar::ClearHotItem() {
    // GetCapture returns null when no window of the thread has the mouse, which would equal a
    // missing handle; testing FHandle first keeps that from passing for a capture.
    if (!FHandle || GetCapture() != FHandle) FView->UpdateSelection({NoPointX, NoPointX}, true);
}

void TTBCustomToolbar::MouseMove(TShiftState Shift, int X, int Y) {
    if (!IsDesigning(this)) {
        FView->UpdateSelection(ClientToScreen({X, Y}), true);
        TTBItemViewer* Selected = FView->Selected();
        const bool Hints = Selected && !Selected->Item()->EffectiveOptions().Contains(tboLongHintInMenuOnly);
        SetHint(Hints ? Selected->Item()->Hint() : String());
    }
    // Windows ends leave tracking once it has sent WM_MOUSELEAVE, so each move asks for it again.
    StartMouseTracking(Handle(), TME_LEAVE);
    TTBCustomDockableWindow::MouseMove(Shift, X, Y);
}

void TTBCustomToolbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWinControl* OldParent = Parent();
    TTBCustomDockableWindow::MouseDown(Button, Shift, X, Y);
    // A different parent means the toolbar was moved while the base class handled the press, so
    // that press must not open an item as well.
    if (Parent() != OldParent || IsDesigning(this) || Button != mbLeft) return;
    if (!SelectClickableAt({X, Y})) return;
    FIgnoreMouseLeave = true;
    // The flag is cleared on every way out of the loop, including an exception; left set, it would
    // keep WM_MOUSELEAVE from clearing the hot item.
    TFinally Done([this] { FIgnoreMouseLeave = false; });
    FView->EnterToolbarLoop({tbetMouseDown});
}

void TTBCustomToolbar::PointTakesClick(const TPoint& P, bool& Result) {
    TTBCustomDockableWindow::PointTakesClick(P, Result);
    if (!Result && !IsDesigning(this)) Result = SelectClickableAt(P);
}

// The item under the cursor chooses it.
void TTBCustomToolbar::WMSetCursor(TMessage& Message) {
    // A hosted window's message carries that window's handle in WParam and goes to the base class,
    // as do the non-client areas.
    if (!IsDesigning(this) && reinterpret_cast<HWND>(Message.WParam) == FHandle && LOWORD(Message.LParam) == HTCLIENT) {
        TPoint P;
        GetCursorPos(&P);
        P = ScreenToClient(P);
        if (TTBItemViewer* Viewer = FView->ViewerFromPoint(P)) {
            HCURSOR Cursor = nullptr;
            const TRect& R = Viewer->BoundsRect();
            // The viewer gets the point relative to its own corner: client point (30, 8) over a
            // viewer at left 25, top 2 becomes (5, 6). If it leaves Cursor null, the base class
            // chooses.
            Viewer->CursorAt({P.x - R.left, P.y - R.top}, Cursor);
            if (Cursor) {
                ::SetCursor(Cursor);
                Message.Result = 1;
                return;
            }
        }
    }
    TTBCustomDockableWindow::Dispatch(Message);
}

// ---- Control items -------------------------------------------------------------------------

TTBControlItem* TTBCustomToolbar::InsertControlWrapper(int32_t Index, TControl* Control) {
    // The pointer owns the wrapper until the root item has taken it, so an exception while naming
    // or inserting does not leak it.
    auto Wrapper = std::make_unique<TTBControlItem>(Owner());
    Wrapper->SetControl(Control);
    if (IsDesigning(this) && Owner()) {
        // The first free number wins: with TBControlItem1 and TBControlItem3 present, the new item
        // becomes TBControlItem2.
        int32_t N = 1;
        while (Owner()->FindComponent(L"TBControlItem" + IntToStr(N))) ++N;
        Wrapper->SetName(L"TBControlItem" + IntToStr(N));
    }
    FItem->Insert(Index, Wrapper.get());
    return Wrapper.release();
}

TTBControlItem* TTBCustomToolbar::FindControlWrapper(TControl* Control) const {
    // Null also when there is no root item.
    for (int32_t I = 0; FItem && I < FItem->Count(); ++I)
        if (auto* Wrapper = dynamic_cast<TTBControlItem*>(FItem->Items(I)); Wrapper && Wrapper->Control() == Control)
            return Wrapper;
    return nullptr;
}

void TTBCustomToolbar::CreateWrappersForAllControls() {
    // Starts from all child controls and strikes out those that have an item. With children A, B
    // and C and an item for B, A and C are appended in that order. Working from a copy keeps the
    // insertions from disturbing the walk over the children.
    std::vector<TControl*> Unwrapped;
    for (int32_t I = 0; I < ControlCount(); ++I) Unwrapped.push_back(Controls(I));
    for (int32_t I = 0; I < FItem->Count(); ++I)
        if (auto* Wrapper = dynamic_cast<TTBControlItem*>(FItem->Items(I))) std::erase(Unwrapped, Wrapper->Control());
    for (TControl* Control : Unwrapped) InsertControlWrapper(FItem->Count(), Control);
}

void TTBCustomToolbar::CMControlChange(TMessage& Message) {
    TTBCustomDockableWindow::Dispatch(Message);
    auto* Control = reinterpret_cast<TControl*>(Message.WParam);
    // LParam is 0 when a control is removed, which CMControlListChange deals with. During loading,
    // Loaded does the wrapping once the streamed items are known.
    if (!Message.LParam || IsLoading(this) || ComponentState().Contains(csUpdating)) return;
    if (FItem && !FindControlWrapper(Control)) InsertControlWrapper(FItem->Count(), Control);
}

// The control has left: its items go, the control stays.
void TTBCustomToolbar::CMControlListChange(TMessage& Message) {
    TTBCustomDockableWindow::Dispatch(Message);
    if (Message.LParam) return;
    auto* Control = reinterpret_cast<TControl*>(Message.WParam);
    // A control may have several items, so the search repeats until none is left; it relies on a
    // deleted wrapper leaving the root item.
    while (TTBControlItem* Wrapper = FindControlWrapper(Control)) {
        // Must come before the delete, so that the wrapper does not take the control with it.
        Wrapper->SetDontFreeControl(true);
        delete Wrapper;
    }
}
