// The skinned toolbar and its view: display mode, right-align spacer and
// anchored items, rescaling, saved positions, painting, keys and the mouse.
#include <algorithm>

#include "skins/Bars.h"

namespace {

// Size of R along the bar's run: its height when the bar stands vertically, its width otherwise.
int32_t ExtentAlong(const TRect& R, bool Vertical) { return Vertical ? RectHeight(R) : RectWidth(R); }

}  // namespace

// True only for a control item on a docked toolbar whose control is client-aligned or anchored to
// the right. A true result also proves that Item is a TTBControlItem with a control set, and
// StretchAnchoredItems and ChangeScale rely on that when they static_cast and use the control
// without testing again.
bool IsStretchableControlItem(TSkToolbar* Toolbar, TTBCustomItem* Item) {
    auto* ControlItem = dynamic_cast<TTBControlItem*>(Item);
    if (!ControlItem || !Toolbar->CurrentDock() || !ControlItem->Control()) return false;
    TControl* Control = ControlItem->Control();
    return Control->Align() == alClient || Control->Anchors().Contains(akRight);
}

// ---- TSkToolbarView ---------------------------------------------------------------------

void TSkToolbarView::SetMaxSize(int32_t Value) {
    if (FMaxSize == Value) return;
    FMaxSize = Value;
    UpdatePositions();
}

// FUpdating counts the nested updates next to the base's own count, so each call needs a matching
// EndUpdate. The toolbar's BeginUpdate comes through here as well.
void TSkToolbarView::BeginUpdate() {
    ++FUpdating;
    TTBView::BeginUpdate();
}

// Only the outermost call realigns the spacer, and only after the base has closed its update,
// because AlignRightSpacer gives up while the view still reports that it is updating.
void TSkToolbarView::EndUpdate() {
    --FUpdating;
    TTBView::EndUpdate();
    if (FUpdating == 0)
        if (auto* Toolbar = dynamic_cast<TSkToolbar*>(Owner())) Toolbar->AlignRightSpacer();
}

// Finds the largest item size across the bar before the base lays the items out. In a horizontal
// bar with items 22, 30 and 24 high, FTallestItemSize becomes 30. It stays 0 with two viewers or
// fewer, during an update, or while the window has no handle or no client area. Hidden items count
// as 0.
void TSkToolbarView::PerformLayout(TPoint& ContentSize) {
    FTallestItemSize = 0;
    TWinControl* W = Window();
    if (W && W->HandleAllocated() && W->ClientWidth() > 0 && W->ClientHeight() > 0 && ViewerCount() > 2 &&
        !IsUpdating()) {
        TControlCanvas Canvas(W);
        const bool Vertical = Orientation() == tbvoVertical;
        for (int32_t I = 0; I < ViewerCount(); ++I) {
            TTBItemViewer* Viewer = Viewers(I);
            int32_t Width = 0, Height = 0;
            if (Viewer->Item()->Visible()) {
                if (auto* Skinned = dynamic_cast<TSkItemViewer*>(Viewer))
                    Skinned->MeasureItem(&Canvas, false, Width, Height);
                else
                    Viewer->MeasureSize(&Canvas, Width, Height);
            }
            FTallestItemSize = std::max(FTallestItemSize, Vertical ? Width : Height);
        }
    }
    TTBToolbarView::PerformLayout(ContentSize);
}

// ---- TSkToolbar: life and properties --------------------------------------------------------

TSkToolbar::TSkToolbar(TComponent* AOwner) : TTBCustomToolbar(AOwner, TDeferParts{}) {
    // The parts are built here and not in the base constructor: while a base is under
    // construction, C++ does not dispatch virtual calls to overrides in this class, such as
    // ViewClassOf. Items() is used only after this call.
    CreateParts();
    SetColor(clNone);
    Items()->RegisterNotification(NotificationProc());
    GlobalSkinManager()->AddSkinNotification(this);
}

TSkToolbar::~TSkToolbar() {
    // Both registrations hold a pointer to this toolbar, so they are undone before it goes away,
    // in the reverse order of the constructor.
    GlobalSkinManager()->RemoveSkinNotification(this);
    Items()->UnregisterNotification(NotificationProc());
}

// Despite the name, this creates and returns a view instance, not a class.
TTBToolbarView* TSkToolbar::ViewClassOf() {
    return new TSkToolbarView(this, nullptr, Items(), this, true, false, !IsDesigning(this));
}

void TSkToolbar::SetDisplayMode(TSkToolbarDisplayMode Value) {
    if (FDisplayMode == Value) return;
    FDisplayMode = Value;
    // The two options travel together: both are added for tbdmImageAboveCaption and both are
    // removed for the other modes, even if one of them had been set separately through the
    // options.
    const TTBItemOptions AboveCaption{tboImageAboveCaption, tboSameWidth};
    SetOptions(Value == tbdmImageAboveCaption ? Options() | AboveCaption : Options() - AboveCaption);
    View()->UpdatePositions();
}

void TSkToolbar::SetCustomizable(bool Value) {
    // A menu bar cannot be made customizable; asking for it leaves the flag false.
    if (FCustomizable != Value) FCustomizable = Value && !FMenuBar;
}

void TSkToolbar::SetMenuBar(bool Value) {
    TTBCustomToolbar::SetMenuBar(Value);
    // The value is read back from the base, so FMenuBar follows what the base took and not what
    // was asked for. A menu bar then loses its customizable state.
    FMenuBar = TTBCustomToolbar::MenuBar();
    FCustomizable = !FMenuBar;
}

// Without a view the answer is -1. ChangeScale treats a negative value as no limit and does not
// scale it.
int32_t TSkToolbar::MaxSize() const { return View() ? View()->MaxSize() : -1; }

void TSkToolbar::SetMaxSize(int32_t Value) {
    if (View()) View()->SetMaxSize(Value);
}

void TSkToolbar::BeginUpdate() { View()->BeginUpdate(); }

void TSkToolbar::EndUpdate() { View()->EndUpdate(); }

bool TSkToolbar::IsUpdating() const { return View()->IsUpdating(); }

bool TSkToolbar::IsVertical() { return DockedVertically(this); }

TColor TSkToolbar::ItemTextColor(TSkSkinStatesType State) {
    const TSkSkinComponentsType Component = View()->Style().Contains(vsMenuBar) ? skncMenuBarItem : skncToolbarItem;
    return CurrentSkin()->GetTextColor(this, Component, State);
}

int32_t TSkToolbar::NonClientExtent() { return IsVertical() ? NonClientHeight() : NonClientWidth(); }

// Length of the dock along the bar. The toolbar must be docked; AlignRightSpacer checks for the
// dock before it calls this.
int32_t TSkToolbar::DockLength() { return IsVertical() ? CurrentDock()->Height() : CurrentDock()->Width(); }

// ---- Layout aids ------------------------------------------------------------------------------

void TSkToolbar::AlignRightSpacer() {
    // Setting the spacer's size and closing the update both lead back here, through the item
    // notification and the view's EndUpdate. The tstRightAligning flag stops that recursion.
    if (IsBeingDestroyed() || FState.Contains(tstRightAligning)) return;
    TTBDock* Dock = CurrentDock();
    if (!Dock || Items()->Count() == 0 || !Stretch() || ShrinkMode() != tbsmNone ||
        (Dock->Width() <= 0 && Dock->Height() <= 0) || IsUpdating())
        return;
    FState.Include(tstRightAligning);
    TFinally Done([this] { FState.Exclude(tstRightAligning); });
    View()->ValidatePositions();
    View()->BeginUpdate();
    // Close is declared after Done, so it runs first: EndUpdate is called while tstRightAligning
    // is still set, and the realignment it asks for returns at once.
    TFinally Close([this] { View()->EndUpdate(); });
    const bool Vertical = IsVertical();
    int32_t TotalSize = 0, SpacerSize = 0;
    TSkItemViewer* Spacer = RightAlignSpacerSpan(View(), nullptr, Vertical, TotalSize, SpacerSize);
    if (!Spacer) return;
    // The spacer's present extent is added back before the total is taken off. With a dock of 800,
    // a spacer of 50, a frame of 10 and a total of 400, Free is 800 + 50 - 10 - 400 = 440. An
    // overfull bar gives a negative result, which is cut to 0 below.
    const int32_t Free = DockLength() + ExtentAlong(Spacer->BoundsRect(), Vertical) - NonClientExtent() - TotalSize;
    if (Vertical)
        Spacer->Item()->SetCustomHeight(std::max(Free, 0));
    else
        Spacer->Item()->SetCustomWidth(std::max(Free, 0));
}

// Widens or narrows the anchored skinned items and the stretchable controls by Delta, which may be
// negative. It applies only to a docked, stretched toolbar that does not shrink its items. The
// inner block closes the update and clears tstAnchoring before the positions are brought up to
// date at the end.
void TSkToolbar::StretchAnchoredItems(int32_t Delta) {
    TTBDock* Dock = CurrentDock();
    if (Delta == 0 || FState.Contains(tstAnchoring) || !Dock || Dock->Width() == 0 || Dock->Height() == 0 ||
        !Stretch() || ShrinkMode() != tbsmNone || IsUpdating())
        return;
    {
        FState.Include(tstAnchoring);
        TFinally Done([this] { FState.Exclude(tstAnchoring); });
        View()->ValidatePositions();
        View()->BeginUpdate();
        TFinally Close([this] { View()->EndUpdate(); });
        const bool Vertical = IsVertical();
        for (int32_t I = 0; I < View()->ViewerCount(); ++I) {
            TTBItemViewer* Viewer = View()->Viewers(I);
            auto* Skinned = dynamic_cast<TSkItemViewer*>(Viewer);
            if (Skinned && Skinned->Item() && Skinned->Item()->Anchored()) {
                TSkCustomItem* Item = Skinned->Item();
                if (Vertical)
                    Item->SetCustomHeight(Item->CustomHeight() + Delta);
                else
                    Item->SetCustomWidth(Item->CustomWidth() + Delta);
            } else if (IsStretchableControlItem(this, Viewer->Item())) {
                // The Tag keeps the unclamped width, so that a dock that
                // shrinks past the control and grows back restores it.
                TControl* Control = static_cast<TTBControlItem*>(Viewer->Item())->Control();
                // A Tag of 0 means that no width has been recorded yet, so the present one is
                // taken as the start.
                if (Control->Tag() == 0) Control->SetTag(Control->Width());
                Control->SetTag(Control->Tag() + Delta);
                // With a Tag of 100, a Delta of -130 leaves the Tag at -30 and the width at 0; a
                // later Delta of 130 brings both back to 100.
                Control->SetWidth(std::max<int>(static_cast<int>(Control->Tag()), 0));
            }
        }
    }
    View()->UpdatePositions();
}

void TSkToolbar::ItemNotificationReceived(TTBCustomItem* Ancestor, bool Relayed, TTBItemChangedAction Action,
                                          int32_t Index, TTBCustomItem* Item) {
    // Changes that the toolbar makes itself while resizing or aligning, and those during loading,
    // destruction or an item move, reach neither the event nor the spacer.
    if (IsBeingDestroyed() || ComponentState().Contains(csReading) || FState.Contains(tstResizing) ||
        FState.Contains(tstRightAligning) || IsItemMoving())
        return;
    if (OnItemNotification) OnItemNotification(this, Ancestor, Relayed, Action, Index, Item);
    // Only these actions alter the room the items take, so only they call for a new spacer size.
    if (Action == tbicInserted || Action == tbicDeleting || Action == tbicInvalidateAndResize) AlignRightSpacer();
}

// ---- Rescaling and saved positions ------------------------------------------------------------

void TSkToolbar::ChangeScale(int M, int D, bool isDpiChange) {
    BeginUpdate();
    {
        // The update is closed even if the base throws; a count left open would keep
        // AlignRightSpacer and StretchAnchoredItems from ever working again.
        TFinally Done([this] { EndUpdate(); });
        TTBCustomToolbar::ChangeScale(M, D, isDpiChange);
    }
    if (M >= D) {
        SetDockPos(MulDiv(DockPos(), M, D));
    } else if (Docked()) {
        // Shrinking also takes back the gaps the rows had between toolbars.
        const TList* Visible = CurrentDock()->DockVisibleList.get();
        int32_t Index = Visible->IndexOf(this);
        // A toolbar that is not in the visible list is treated as if it came after the last one.
        if (Index < 0) Index = Visible->Count();
        // Scaling from 144 down to 96 with DockPos 300 and Index 2 gives 200 - 19 = 181, as MulDiv
        // rounds 28 * 96 / 144 to 19.
        SetDockPos(MulDiv(DockPos(), M, D) - MulDiv(Index * 14, M, D));
    }
    if (MaxSize() >= 0) {
        HandleNeeded();
        SetMaxSize(MulDiv(MaxSize(), M, D));
    }
    const bool Vertical = IsVertical();
    for (int32_t I = 0; I < Items()->Count(); ++I) {
        TTBCustomItem* Item = Items()->Items(I);
        if (auto* Skinned = dynamic_cast<TSkCustomItem*>(Item)) {
            // A negative custom size means that none is set. It goes through as -1 and is not
            // scaled.
            int32_t W = Skinned->CustomWidth() >= 0 ? MulDiv(Skinned->CustomWidth(), M, D) : -1;
            int32_t H = Skinned->CustomHeight() >= 0 ? MulDiv(Skinned->CustomHeight(), M, D) : -1;
            const bool Spacer = dynamic_cast<TSkRightAlignSpacerItem*>(Skinned) != nullptr;
            // Along the bar a spacer or anchored item keeps a size even when
            // it had none; across it only a set size is rescaled.
            if (Vertical) {
                if (Spacer && H < 0) H = 0;
                if (Spacer || Skinned->Anchored() || Skinned->CustomHeight() >= 0) Skinned->SetCustomHeight(H);
                Skinned->SetCustomWidth(W);
            } else {
                if (Spacer && W < 0) W = 0;
                if (Spacer || Skinned->Anchored() || Skinned->CustomWidth() >= 0) Skinned->SetCustomWidth(W);
                Skinned->SetCustomHeight(H);
            }
        } else if (IsStretchableControlItem(this, Item)) {
            TControl* Control = static_cast<TTBControlItem*>(Item)->Control();
            // The recorded unclamped width must follow the scale, or the next StretchAnchoredItems
            // would set the control back to a width in the old scale. A Tag of 0 holds no record
            // and is left alone.
            if (Control->Tag() != 0) Control->SetTag(MulDiv(static_cast<int>(Control->Tag()), M, D));
        }
    }
    View()->InvalidatePositions();
}

void TSkToolbar::ReadPositionData(const TTBReadPositionData& Data) {
    TTBCustomToolbar::ReadPositionData(Data);
    // A mode out of range is none at all: the current one stays.
    const int32_t Mode = Data.ReadIntProc(Name(), L"DisplayMode", 0, Data.ExtraData);
    if (Mode >= tbdmSelectiveCaption && Mode <= tbdmTextOnly) SetDisplayMode(static_cast<TSkToolbarDisplayMode>(Mode));
    const int32_t SavedPPI = ReadScaledPosition(this, Data);
    // The width was saved in pixels of the saved PPI: 300 written at 96 becomes 450 at 144. The
    // toolbar is moved on screen last, when its size and position are known.
    SetFloatingWidth(MulDiv(Data.ReadIntProc(Name(), L"FloatRightX", 0, Data.ExtraData), CurrentPPI(), SavedPPI));
    MoveOnScreen(true);
}

void TSkToolbar::WritePositionData(const TTBWritePositionData& Data) {
    TTBCustomToolbar::WritePositionData(Data);
    Data.WriteIntProc(Name(), L"DisplayMode", FDisplayMode, Data.ExtraData);
    // The PPI is stored beside the pixel values because they can be converted for another screen
    // only if the scale they were written in is known.
    Data.WriteIntProc(Name(), L"DPI", CurrentPPI(), Data.ExtraData);
}

// ---- Painting ---------------------------------------------------------------------------------

void TSkToolbar::NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                      bool& PaintDefault) {
    if (OnDrawBackground) OnDrawBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkToolbar::PaintToolbarBackground(TCanvas* ACanvas, const TRect& ARect, bool PaintOnNCArea, bool PaintBorders) {
    PaintDockableWindowBackground(this, ACanvas, ARect, PaintOnNCArea, PaintBorders && BorderStyle() != bsNone,
                                  skncToolbar);
}

void TSkToolbar::PaintDockedFrame(bool DrawToDC, HDC DC, HRGN Region) {
    // A floating toolbar has no dock to ask for the border size, so the test must come before
    // CurrentDock() is used.
    if (!Docked() || IsBeingDestroyed()) return;
    PaintSkinnedDockedFrame(this, DrawToDC, DC, Region, CurrentDock()->DockedBorderSize(),
                            [this](TCanvas* Canvas, const TRect& R) { PaintToolbarBackground(Canvas, R, true, true); });
}

TTBChevronItem* TSkToolbar::ChevronItemClassOf() { return new TSkChevronItem(this); }

TTBFloatingWindowParent* TSkToolbar::FloatingParentClass() { return new TSkFloatingWindowParent(nullptr); }

TPoint TSkToolbar::GetFloatingBorderSize() { return SkinnedFloatingBorderSize(this); }

// Repaints the background without flicker in the items. The items are invalidated and painted at
// once by Update; then the whole window is invalidated and the item rectangles are validated
// again, so the next paint leaves them out. Control items are not collected, since their controls
// are windows or graphics of their own.
void TSkToolbar::RedrawBehindItems(bool Frame) {
    if (!HandleAllocated()) return;
    std::vector<TRect> Covered;
    for (int32_t I = 0; I < View()->ViewerCount(); ++I) {
        TTBItemViewer* Viewer = View()->Viewers(I);
        if (Viewer->Show() && !IsRectEmpty(&Viewer->BoundsRect()) && !dynamic_cast<TTBControlItem*>(Viewer->Item())) {
            View()->Invalidate(Viewer);
            Covered.push_back(Viewer->BoundsRect());
        }
    }
    Update();
    if (Frame)
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
    else
        InvalidateRect(Handle(), nullptr, TRUE);
    for (const TRect& R : Covered) ValidateRect(Handle(), &R);
}

void TSkToolbar::WMEraseBkgnd(TMessage& Message) {
    EraseSkinnedWindow(this, Message, true,
                       [this](TCanvas* Canvas, const TRect& R) { PaintToolbarBackground(Canvas, R, false, true); });
}

// ---- Messages, keys and the mouse ---------------------------------------------------------------

void TSkToolbar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND: WMEraseBkgnd(Message); return;
    case WM_SIZE: {
        // The base handles the new size first, so that the spacer is computed from it. While
        // tstResizing is set, ItemNotificationReceived ignores what the alignment sets off.
        TTBCustomToolbar::Dispatch(Message);
        {
            FState.Include(tstResizing);
            TFinally Done([this] { FState.Exclude(tstResizing); });
            AlignRightSpacer();
        }
        auto* Dock = dynamic_cast<TSkDock*>(CurrentDock());
        // While the dock itself is resizing, this toolbar does not repaint on its own account.
        if (!IsLoading(this) && Docked() && Dock && !Dock->Resizing()) RedrawBehindItems(false);
        return;
    }
    case SkinChangeMessage:
        if (HandleAllocated() && !Floating())
            RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        return;
    case CM_TEXTCHANGED:
        // The base takes the new text first; the floating caption is redrawn after that.
        TTBCustomToolbar::Dispatch(Message);
        RedrawFloatingCaption(this);
        return;
    case CM_HINTSHOW: ShowSelectedViewerHint(View(), Message); return;
    case CM_DIALOGCHAR: CMDialogChar(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case CM_CONTROLCHANGE: CMControlChange(Message); return;
    }
    TTBCustomToolbar::Dispatch(Message);
}

void TSkToolbar::CMDialogChar(TMessage& Message) {
    if (Enabled() && Visible()) {
        for (int32_t I = 0; I < Items()->Count(); ++I) {
            auto* Item = dynamic_cast<TSkCustomItem*>(Items()->Items(I));
            // The first item that accepts the accelerator ends the search, and a Result of 1
            // reports the key as handled. If none accepts it, or the toolbar is disabled or
            // hidden, the base gets the message.
            if (Item && Item->HandleAccelChar(static_cast<WORD>(Message.WParam))) {
                Message.Result = 1;
                return;
            }
        }
    }
    TTBCustomToolbar::Dispatch(Message);
}

bool TSkToolbar::AllowsItemClick(TTBCustomItem*, TMouseButton, TShiftState, int, int) { return true; }

void TSkToolbar::ClickTransparentItem(TTBCustomItem* Item, TMouseButton Button, TShiftState, int, int) {
    // Fires OnClick directly for items whose style lets clicks pass through, and only for the left
    // button on an enabled item that has a handler.
    if (Button == mbLeft && Item->Enabled() && Item->ItemStyle().Contains(tbisClicksTransparent) && Item->OnClick)
        Item->OnClick(Item);
}

void TSkToolbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (IsDesigning(this) || CustomizeMouseDown(Button, Shift, X, Y)) return;
    // The framework's loop may move the toolbar (a drag) or take it off its
    // parent; a click then is no click on the item.
    auto ScreenPos = [this] { return Parent() ? Parent()->ClientToScreen({Left(), Top()}) : TPoint{Left(), Top()}; };
    TWinControl* OldParent = Parent();
    // Positions are compared in screen coordinates, so a move of the parent counts too. If the
    // toolbar stood at (100, 50) and stands at (140, 50) after the base call, it was dragged and
    // no click follows.
    const TPoint OldPos = ScreenPos();
    TTBItemViewer* Selected = View()->Selected();
    if (AllowsItemClick(Selected ? Selected->Item() : nullptr, Button, Shift, X, Y))
        TTBCustomToolbar::MouseDown(Button, Shift, X, Y);
    const TPoint NewPos = ScreenPos();
    // The selection is read again here because it may have changed during the base call.
    if (Parent() == OldParent && View()->Selected() && NewPos.x == OldPos.x && NewPos.y == OldPos.y)
        ClickTransparentItem(View()->Selected()->Item(), Button, Shift, X, Y);
}

void TSkToolbar::MouseMove(TShiftState Shift, int X, int Y) {
    TTBCustomToolbar::MouseMove(Shift, X, Y);
    if (IsDesigning(this)) return;
    TTBItemViewer* Selected = View()->Selected();
    // Items with this option keep their long hint for menus, so the toolbar's hint is left as it
    // was.
    if (Selected && !Selected->Item()->EffectiveOptions().Contains(tboLongHintInMenuOnly))
        SetHint(Selected->Item()->Hint());
}
