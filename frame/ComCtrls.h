// Common controls: the page control and its tab sheets.
#pragma once

#include <vector>

#include "Controls.h"

class TPageControl;

// One page of a page control, which is its parent; its caption is its tab's.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);
    // The sheet's place among its page control's pages; -1 without one.
    int PageIndex() const;

protected:
    void Dispatch(TMessage& Message) override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
};

// The system's tab control with a tab per sheet, in the sheets' order; every
// sheet fills the area below the tabs, and only the active one shows.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Pages(int Index) const { return FPages.at(static_cast<size_t>(Index)); }
    // -1 while no sheet is active. Removing the active sheet activates the
    // one that takes its place.
    int ActivePageIndex() const;
    void SetActivePageIndex(int Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    // The display area, as the tab control answers TCM_ADJUSTRECT.
    void AdjustClientRect(TRect& Rect) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    // Gives the tab of Page its caption (TCM_INSERTITEM or TCM_SETITEM).
    void SetTabText(TTabSheet* Page, UINT Msg);

    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
};
