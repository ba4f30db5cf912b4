// Views and item viewers.
#include "toolbar/Item.h"

#include <oleacc.h>

void LiveItemCreated();
void LiveItemFreed();

// ---- TTBView ----------------------------------------------------------------------

TTBView::TTBView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
                 bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : TComponent(AOwner),
      FCustomizing(ACustomizing),
      FIsPopup(!AIsToolbar),
      FIsToolbar(AIsToolbar),
      FParentView(AParentView),
      FParentItem(AParentItem),
      FUsePriorityList(AUsePriorityList),
      FWindow(AWindow) {
    FViewers = new TList;
    if (FParentItem) FParentItem->FreeNotification(this);
    FCurParentItem = FParentItem ? SubitemsHolderOf(FParentItem) : nullptr;
}

TTBView::~TTBView() {
    FreeAndNil(FPriorityList);
    if (FViewers)
        for (int32_t I = FViewers->Count() - 1; I >= 0; --I) delete static_cast<TTBItemViewer*>(FViewers->Items(I));
    FreeAndNil(FViewers);
}

int32_t TTBView::ScaleToViewPPI(int32_t Value) const { return FWindow ? ScalePixels(FWindow, Value) : Value; }

void TTBView::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FParentItem) {
        FParentItem = nullptr;
        FCurParentItem = nullptr;
    }
    if (AComponent == FChevronParentView) FChevronParentView = nullptr;
}

void TTBView::ApplyContentSize(int32_t, int32_t) {}

void TTBView::PerformLayout(TPoint& ContentSize) { ContentSize = FBaseSize; }

TTBCustomItem* TTBView::ChevronItemOfView() { return nullptr; }

void TTBView::OrientationMargins(TTBViewOrientation AOrientation, TRect& Margins) {
    if (AOrientation == tbvoFloating)
        Margins = Rect(ScaleToViewPPI(4), ScaleToViewPPI(2), ScaleToViewPPI(4), ScaleToViewPPI(1));
    else
        Margins = Rect(0, 0, 0, 0);
}

TTBCustomItem* TTBView::MDIButtonsItemOfView() { return nullptr; }

TTBCustomItem* TTBView::MDISystemMenuItemOfView() { return nullptr; }

void TTBView::NavigationKey(WORD&, TShiftState) {}

TFont* TTBView::GetFont() { return FWindow ? FWindow->Font() : nullptr; }

void TTBView::InvalidatePositions() { FValidated = false; }

// ---- TTBItemViewer --------------------------------------------------------------------

TTBItemViewer::TTBItemViewer(TTBView* AView, TTBCustomItem* AItem, int32_t AGroupLevel)
    : FGroupLevel(AGroupLevel), FItem(AItem), FView(AView) {
    LiveItemCreated();
}

TTBItemViewer::~TTBItemViewer() {
    CancelPendingClicks(this);
    LiveItemFreed();
}

bool TTBItemViewer::IsToolbarStyle() const {
    return FView->IsToolbar() || FItem->EffectiveOptions().Contains(tboToolbarStyle);
}

bool TTBItemViewer::UsesToolbarSize() const {
    return FView->IsToolbar() || FItem->EffectiveOptions().Contains(tboToolbarSize);
}

bool TTBItemViewer::ShowsImage() const {
    const TTBItemDisplayMode Mode = FItem->DisplayMode();
    return FItem->ImageIndex() >= 0 &&
           (Mode == nbdmDefault || Mode == nbdmImageAndText || (IsToolbarStyle() && Mode == nbdmTextOnlyInMenus));
}

bool TTBItemViewer::UsesRotatedCaption() const {
    const TTBItemOptions Options = FItem->EffectiveOptions();
    return FView->Orientation() == tbvoVertical && !Options.Contains(tboNoRotation) &&
           !Options.Contains(tboImageAboveCaption);
}

TCustomImageList* TTBItemViewer::EffectiveImages() const {
    if (FItem->Images()) return FItem->Images();
    for (const TTBView* View = FView; View; View = View->FParentView) {
        if (View->FCurParentItem && View->FCurParentItem->SubMenuImages()) return View->FCurParentItem->SubMenuImages();
        if (View->FParentItem && View->FParentItem->SubMenuImages()) return View->FParentItem->SubMenuImages();
    }
    return nullptr;
}

// Accessibility objects are not built yet: there is nothing to select.
void TTBItemViewer::PerformDeferredAccSelect(bool) {}

void TTBItemViewer::MeasureSize(TCanvas*, int32_t&, int32_t&) {}

bool TTBItemViewer::ExecuteChosen() { return false; }

void TTBItemViewer::DrawCaptionText(TCanvas* Canvas, TRect R, const String& Text, bool Embossed, UINT Flags) {
    HDC DC = Canvas->Handle();
    auto DrawOnce = [&] {
        if (UsesRotatedCaption())
            DrawRotatedText(DC, Text, R, Flags, [this](int32_t Value) { return ScaleToViewPPI(Value); });
        else
            DrawTextStr(DC, Text, R, Flags);
    };
    if (!Embossed) {
        DrawOnce();
        return;
    }
    const COLORREF OldColor = GetTextColor(DC);
    OffsetRect(&R, ScaleToViewPPI(1), ScaleToViewPPI(1));
    SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawOnce();
    OffsetRect(&R, -ScaleToViewPPI(1), -ScaleToViewPPI(1));
    SetTextColor(DC, GetSysColor(COLOR_BTNSHADOW));
    DrawOnce();
    SetTextColor(DC, OldColor);
}

void TTBItemViewer::SelectionEntered() {
    if (FItem->OnSelect) FItem->OnSelect(FItem, this, true);
}

int32_t TTBItemViewer::AccessibleRole() {
    if (dynamic_cast<TTBControlItem*>(FItem)) return ROLE_SYSTEM_CLIENT;
    if (FItem->ItemStyle().Contains(tbisSeparator)) return ROLE_SYSTEM_SEPARATOR;
    if (FView->IsPopup() || FView->Style().Contains(vsMenuBar)) return ROLE_SYSTEM_MENUITEM;
    if (FItem->ItemStyle().Contains(tbisSubmenu)) return ROLE_SYSTEM_BUTTONMENU;
    return ROLE_SYSTEM_PUSHBUTTON;
}

bool TTBItemViewer::AccessibleValue(String&) { return false; }

String TTBItemViewer::DisplayCaption() { return FItem->Caption().substr(0, FItem->Caption().find(L'\t')); }

void TTBItemViewer::CursorAt(const TPoint&, HCURSOR&) {}

TPoint TTBItemViewer::ImageExtent() { return ImageListSize(EffectiveImages()); }

bool TTBItemViewer::InButtonPart(int32_t X, int32_t) {
    if (FItem->ItemStyle().Contains(tbisCombo)) {
        const int32_t DropPart = IsToolbarStyle() ? ScaledSplitPartWidth() : GetSystemMetrics(SM_CXMENUCHECK);
        return X < RectWidth(FBoundsRect) - DropPart;
    }
    return !FItem->ItemStyle().Contains(tbisSubmenu);
}

void TTBItemViewer::KeyPressed(WORD&, TShiftState) {}

void TTBItemViewer::SelectionLeft() {
    if (FItem->OnSelect) FItem->OnSelect(FItem, this, false);
}

void TTBItemViewer::InvalidateViewer() {}

void TTBItemViewer::MouseButtonDown(TShiftState, int32_t, int32_t, bool&) {}

void TTBItemViewer::MouseMoved(int32_t, int32_t) {}

void TTBItemViewer::MouseButtonUp(int32_t, int32_t, bool) {}

void TTBItemViewer::WheelTurned(int32_t, int32_t, int32_t) {}

void TTBItemViewer::PaintItem(TCanvas*, const TRect&, bool, bool, bool) {}

bool TTBItemViewer::SameWidthApplies() {
    const TTBItemOptions Options = FItem->EffectiveOptions();
    return Options.Contains(tboImageAboveCaption) && Options.Contains(tboSameWidth) && UsesToolbarSize();
}

bool TTBItemViewer::ShowsCaption() {
    const TTBItemDisplayMode Mode = FItem->DisplayMode();
    return (!DisplayCaption().empty() && (!UsesToolbarSize() || FItem->ImageIndex() < 0 || Mode == nbdmTextOnly ||
                                          Mode == nbdmImageAndText)) ||
           FItem->EffectiveOptions().Contains(tboImageAboveCaption);
}

// ---- TTBSeparatorItemViewer --------------------------------------------------------------

void TTBSeparatorItemViewer::MeasureSize(TCanvas*, int32_t& Width, int32_t& Height) {
    if (IsToolbarStyle()) {
        Width = ScaleToViewPPI(6);
        Height = ScaleToViewPPI(6);
    } else {
        Height = ScaleToViewPPI(10);
    }
}

void TTBSeparatorItemViewer::PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
    const auto* Separator = dynamic_cast<TTBSeparatorItem*>(FItem);
    if (Separator && Separator->Blank()) return;
    const bool Toolbar = IsToolbarStyle();
    const bool RowDivider = State.Contains(ivsRowDivider);
    bool Horizontal = !Toolbar || FView->Orientation() == tbvoVertical;
    if (RowDivider) Horizontal = !Horizontal;
    TRect R = ClientAreaRect;
    if (Horizontal) {
        R.top = R.bottom / 2 - LineOffset();
        int32_t Inset = 0;
        if (!Toolbar)
            Inset = MenuSeparatorInset();
        else if (RowDivider)
            Inset = FView->Orientation() == tbvoFloating ? LineOffset() : WrappedInset();
        InflateRect(&R, -Inset, 0);
        DrawEdge(Canvas->Handle(), &R, EDGE_ETCHED, BF_TOP);
    } else {
        R.left = R.right / 2 - LineOffset();
        if (RowDivider) InflateRect(&R, 0, -WrappedInset());
        DrawEdge(Canvas->Handle(), &R, EDGE_ETCHED, BF_LEFT);
    }
}
