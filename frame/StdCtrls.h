// Standard controls: the label.
#pragma once

#include "Controls.h"

// A caption drawn by its parent; with AutoSize it takes the size of its
// text, and Transparent leaves its background unpainted.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Transparent() const { return !ControlStyle().Contains(csOpaque); }
    void SetTransparent(bool Value);

protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;

private:
    void AdjustBounds();
    void DoDrawText(TRect& R, TTextFormat Format);

    bool FAutoSize = true;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};
