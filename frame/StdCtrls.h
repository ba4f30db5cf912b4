// Standard controls: the label and the edit box.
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

// A one-line edit box: the system's edit control; its caption is its text.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

protected:
    void CreateParams(TCreateParams& Params) override;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};
