// The windowed controls of embedded objects: the panel an application fills
// and the meter, a progress bar coloured by where its value lies.
#pragma once

#include <limits>

#include "frame/ComCtrls.h"
#include "frame/ExtCtrls.h"

// The panel of a PANEL or OBJECT element. Visible is the application's
// wish; the panel shows where the page draws it.
class ThvPanel : public TPanel {
public:
    using TPanel::TPanel;

    bool Visible() const { return FVisible; }
    // Shows or hides the panel when Value differs from the flag.
    void SetVisible(bool Value);

private:
    bool FVisible = true;
};

// A progress bar whose colour tells whether Position lies below Low
// (LowColor), above High (HighColor) or between (blue).
class ThvMeter : public TProgressBar {
public:
    explicit ThvMeter(TComponent* AOwner) : TProgressBar(AOwner) {}

    // Goes to Value at once, without the system's animation.
    void SetPosition(int32_t Value) override;
    double Low() const { return FLow; }
    // Taken only above Min, below High and below Max.
    virtual void SetLow(double Value);
    double High() const { return FHigh; }
    // Taken only below Max, above Low and above Min.
    virtual void SetHigh(double Value);
    double Optimum() const { return FOptimum; }
    virtual void SetOptimum(double Value);
    TColor LowColor() const { return FLowColor; }
    virtual void SetLowColor(TColor Value);
    TColor HighColor() const { return FHighColor; }
    virtual void SetHighColor(TColor Value);

private:
    void UpdateBarColor();

    double FLow = std::numeric_limits<double>::min();
    double FHigh = std::numeric_limits<double>::max();
    double FOptimum = 50.0;
    TColor FLowColor = clRed;
    TColor FHighColor = clYellow;
};
