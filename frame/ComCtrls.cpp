#include "ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

// ---- TTabSheet --------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) { SetAlign(alClient); }

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* Value) {
    if (FPageControl == Value) return;
    if (FPageControl) FPageControl->RemovePage(this);
    FPageControl = Value;
    SetParent(Value);
    if (FPageControl) FPageControl->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    const auto& Pages = FPageControl->FPages;
    return static_cast<int>(std::find(Pages.begin(), Pages.end(), this) - Pages.begin());
}

void TTabSheet::Dispatch(TMessage& Message) {
    TWinControl::Dispatch(Message);
    if (Message.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->SetTabText(this, TCM_SETITEMW);
}

// ---- TPageControl -----------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

TPageControl::~TPageControl() {
    // The sheets go with their parent, which can no longer keep their list.
    for (TTabSheet* Page : FPages) Page->FPageControl = nullptr;
}

void TPageControl::CreateParams(TCreateParams& Params) {
    static const bool Registered = [] {
        INITCOMMONCONTROLSEX Classes = {sizeof(Classes), ICC_TAB_CLASSES};
        return InitCommonControlsEx(&Classes) != FALSE;
    }();
    if (!Registered) throw EOutOfResources(L"Error creating window class");
    TWinControl::CreateParams(Params);
    Params.BaseClassName = WC_TABCONTROLW;
}

void TPageControl::CreateWnd() {
    TWinControl::CreateWnd();
    for (TTabSheet* Page : FPages) SetTabText(Page, TCM_INSERTITEMW);
    if (FActivePage) Perform(TCM_SETCURSEL, FActivePage->PageIndex(), 0);
    Realign();  // the tabs take their room
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
    FActivePage = Value >= 0 && Value < PageCount() ? Pages(Value) : nullptr;
    for (TTabSheet* Page : FPages) Page->SetVisible(Page == FActivePage);
    if (HandleAllocated()) Perform(TCM_SETCURSEL, Value, 0);
}

void TPageControl::AdjustClientRect(TRect& Rect) {
    if (HandleAllocated()) Perform(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&Rect));
}

void TPageControl::InsertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    if (HandleAllocated()) {
        SetTabText(Page, TCM_INSERTITEMW);
        Realign();
    }
}

void TPageControl::RemovePage(TTabSheet* Page) {
    const int Index = Page->PageIndex();
    FPages.erase(FPages.begin() + Index);
    if (HandleAllocated()) Perform(TCM_DELETEITEM, Index, 0);
    // The page that takes the active one's place becomes active.
    if (Page == FActivePage) SetActivePageIndex(std::min(Index, PageCount() - 1));
}

void TPageControl::SetTabText(TTabSheet* Page, UINT Msg) {
    if (!HandleAllocated()) return;
    TCITEMW Item = {};
    Item.mask = TCIF_TEXT;
    String Text = Page->Caption();
    Item.pszText = Text.data();
    Perform(Msg, Page->PageIndex(), reinterpret_cast<LPARAM>(&Item));
}
