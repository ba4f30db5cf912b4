// The frame's controls that form elements are shown with on Windows.
#pragma once

#include <memory>

#include "frame/StdCtrls.h"
#include "html/layout/Document.h"

// A form's one-line edit: Ctrl+A selects the whole text. Its key-down
// handling stops there, so it raises no OnKeyDown.
class ThtEdit : public TEdit {
public:
    using TEdit::TEdit;

protected:
    void KeyDown(WORD& Key, TShiftState Shift) override;
};

// A text area's memo: while it is empty and has no focus it shows the
// lines of TextHint in grey.
class ThtMemo : public TMemo {
public:
    explicit ThtMemo(TComponent* AOwner);
    ~ThtMemo() override;

    TStrings* TextHint() const { return FTextHint.get(); }

protected:
    void Dispatch(TMessage& Message) override;

private:
    // The hint over what the memo painted, on DC (the memo's own for nullptr).
    void PaintTextHint(HDC DC);

    std::unique_ptr<TStringList> FTextHint = std::make_unique<TStringList>();
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A form's check box: the arrow keys reach its key handler, which hands
// them to the viewer, instead of moving the focus.
class TFormCheckBox : public TCheckBox {
public:
    using TCheckBox::TCheckBox;

protected:
    void Dispatch(TMessage& Message) override;
};

// A SELECT's drop-down list.
class ThtComboBox : public TComboBox {
public:
    using TComboBox::TComboBox;
};

// The radio button of a form, alone in its panel: the arrow keys reach its
// key handling, which moves the check within its group, instead of moving
// the focus.
class TFormRadioButton : public TRadioButton {
public:
    using TRadioButton::TRadioButton;

protected:
    void Dispatch(TMessage& Message) override;
};

// The panel that places a form's radio button in the document.
class TFormRadioPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
};

// Print copies paint the boxes of their controls with these (Canvas is the
// printer's). FillRectColored fills X1, Y1, X2, Y2 with Color, the brush
// put back after.
void FillRectColored(TCanvas* Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color);
// A box filled with Color (button face when Disabled, white on a
// monochrome device when Mono) in a two-tone frame, Raised or sunken;
// colours pass through ColorToRGB (the document's ThemedColorToRGB).
void FormControlRect(TCanvas* Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Raised, bool Mono,
                     bool Disabled, TColor Color, const ThtColorMap& ColorToRGB);
