// Common controls: the page control and its tab sheets, the track bar and
// the progress bar.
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

enum TTrackBarOrientation { trHorizontal, trVertical };
// Where the ticks go: below or right of the channel, above or left, or both.
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
// No ticks, one every Frequency values, or only where SetTick put them.
enum TTickStyle { tsNone, tsAuto, tsManual };

// The system's track bar: a thumb that moves between Min and Max on a
// channel, with ticks and a selection range.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);

    int32_t Min() const { return FMin; }
    // EInvalidOperation "TTrackBar property out of range" when the range
    // would end before it starts.
    void SetMin(int32_t Value);
    int32_t Max() const { return FMax; }
    void SetMax(int32_t Value);
    // Kept within Min..Max.
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t Value);
    int32_t Frequency() const { return FFrequency; }
    void SetFrequency(int32_t Value);
    int32_t SelStart() const { return FSelStart; }
    void SetSelStart(int32_t Value);
    int32_t SelEnd() const { return FSelEnd; }
    void SetSelEnd(int32_t Value);
    // A tick at Value, for tsManual.
    void SetTick(int32_t Value);

    // Changing any of these makes the window anew.
    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation Value);
    TTickMark TickMarks() const { return FTickMarks; }
    void SetTickMarks(TTickMark Value);
    TTickStyle TickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle Value);
    bool ShowSelRange() const { return FShowSelRange; }
    void SetShowSelRange(bool Value);
    bool SliderVisible() const { return FSliderVisible; }
    void SetSliderVisible(bool Value);

    // The position changed through the control.
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    void SetRange(int32_t AMin, int32_t AMax);
    void SetStyleField(bool& Field, bool Value);
    void UpdateSelection();

    int32_t FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FSelStart = 0, FSelEnd = 0;
    TTrackBarOrientation FOrientation = trHorizontal;
    TTickMark FTickMarks = tmBottomRight;
    TTickStyle FTickStyle = tsAuto;
    bool FShowSelRange = true;
    bool FSliderVisible = true;
};

// A determinate bar fills in proportion to Position, a marquee one shows
// activity without a position.
enum TProgressBarStyle { pbstNormal, pbstMarquee };

// The system's progress bar: a bar filled from Min to Position of Max.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner);

    int32_t Min() const { return FMin; }
    // EInvalidOperation "TProgressBar property out of range" when the range
    // would end before it starts.
    void SetMin(int32_t Value);
    int32_t Max() const { return FMax; }
    void SetMax(int32_t Value);
    // Kept within Min..Max, as the control keeps it.
    int32_t Position() const { return FPosition; }
    virtual void SetPosition(int32_t Value);
    // Changing these makes the window anew.
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Value);
    TProgressBarStyle Style() const { return FStyle; }
    void SetStyle(TProgressBarStyle Value);
    // The colour of the filled part; clDefault leaves the system's.
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    void SetRange(int32_t AMin, int32_t AMax);

    int32_t FMin = 0, FMax = 100, FPosition = 0;
    bool FSmooth = false;
    TProgressBarStyle FStyle = pbstNormal;
    TColor FBarColor = clDefault;
};
