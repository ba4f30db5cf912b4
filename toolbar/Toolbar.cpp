// The toolbar's life, its view and its painting.
#include "toolbar/Toolbar.h"

#include "toolbar/Popup.h"

// ---- TTBCustomToolbar ----------------------------------------------------------------------

TTBCustomToolbar::TTBCustomToolbar(TComponent* AOwner) : TTBCustomDockableWindow(AOwner) {
    SetControlStyle((ControlStyle() | csAcceptsControls | csActionClient) - csCaptureMouse);
    SetDockableWindowStyles({});
    FItem = RootItemClassOf();
    FItem->SetParentComponentField(this);
    FChevronItem = ChevronItemClassOf();
    FChevronItem->SetLinkSubitems(FItem);
    FView = ViewClassOf();
    FView->SetBackgroundColor(clBtnFace);
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), ScalePixels(this, 23), ScalePixels(this, 22));
}

TTBCustomToolbar::~TTBCustomToolbar() {
    Destroying();
    FreeAndNil(FView);
    FreeAndNil(FChevronItem);
    FreeAndNil(FItem);
}

TTBChevronItem* TTBCustomToolbar::ChevronItemClassOf() { return new TTBChevronItem(this); }

TTBRootItem* TTBCustomToolbar::RootItemClassOf() { return new TTBRootItem(this); }

TTBToolbarView* TTBCustomToolbar::ViewClassOf() {
    return new TTBToolbarView(this, nullptr, FItem, this, true, false, !IsDesigning(this));
}

const String& TTBCustomToolbar::ChevronHint() const { return FChevronItem->Hint(); }

void TTBCustomToolbar::SetChevronHint(const String& Value) {
    FChevronItem->SetHint(Value);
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
    ResizeForState();
}

void TTBCustomToolbar::Paint() {
    TCanvas* Canvas = this->Canvas();
    if (!Docked() && IsDesigning(this)) {
        HDC DC = Canvas->Handle();
        HPEN Pen = CreatePen(PS_DOT, 1, ColorToRGB(clBtnShadow));
        HGDIOBJ OldPen = SelectObject(DC, Pen);
        HGDIOBJ OldBrush = SelectObject(DC, GetStockObject(NULL_BRUSH));
        const TRect R = ClientRect();
        Rectangle(DC, R.left, R.top, R.right, R.bottom);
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
    RecreateAllViewers();
}

TTBCustomItem* TTBToolbarView::ChevronItemOfView() { return FToolbar->FChevronItem; }

TTBCustomItem* TTBToolbarView::MDIButtonsItemOfView() { return FToolbar->FMDIButtonsItem; }

TTBCustomItem* TTBToolbarView::MDISystemMenuItemOfView() { return FToolbar->FMDISystemMenuItem; }

TFont* TTBToolbarView::GetFont() { return FToolbar->FSystemFont ? TTBView::GetFont() : FToolbar->Font(); }
