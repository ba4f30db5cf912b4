// The windowed control behind a form control object, as the object sees
// it. On Windows, in a document shown by a viewer, it is a control of the
// frame on the viewer's paint panel; without a paint panel (natively, or a
// document that no viewer shows) it is a plain record of the same state,
// so that forms are built, laid out, submitted and restored everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "frame/Colors.h"
#include "frame/Types.h"
#include "html/layout/StyleElements.h"

class ThtFont;
class IFormControlWindow;

// The controls form elements are shown with.
// A radio button sits in a panel of its own, which places it; a list box
// and a combo box show the options of a SELECT.
enum TFormWindowKind { fwEdit, fwMemo, fwButton, fwCheckBox, fwRadioButton, fwListBox, fwComboBox };

// The handlers an object gives its windowed control; the Sender of each
// is the window the event came from. A handler left empty is not called.
struct TFormWindowEvents {
    using TNotify = std::function<void(IFormControlWindow* Sender)>;
    TNotify OnEnter;
    TNotify OnExit;
    TNotify OnClick;  // also when a combo box's list opens
    // X and Y are relative to the control.
    std::function<void(IFormControlWindow* Sender, TShiftState Shift, int32_t X, int32_t Y)> OnMouseMove;
    // Key set to 0 drops the character.
    std::function<void(IFormControlWindow* Sender, Char& Key)> OnKeyPress;
    // Key set to 0 keeps the control from the key.
    std::function<void(IFormControlWindow* Sender, uint16_t& Key, TShiftState Shift)> OnKeyDown;
};

class IFormControlWindow {
public:
    virtual ~IFormControlWindow() = default;
    virtual TFormWindowKind Kind() const = 0;

    // Place and size on the paint panel, pixels.
    virtual int32_t Left() const = 0;
    virtual void SetLeft(int32_t Value) = 0;
    virtual int32_t Top() const = 0;
    virtual void SetTop(int32_t Value) = 0;
    virtual int32_t Width() const = 0;
    virtual void SetWidth(int32_t Value) = 0;
    virtual int32_t Height() const = 0;
    virtual void SetHeight(int32_t Value) = 0;
    // The height inside the control's frame.
    virtual void SetClientHeight(int32_t Value) = 0;
    // The width of a vertical scroll bar at the control's pixels per inch.
    virtual int32_t VerticalScrollBarWidth() const = 0;

    // The place among the panel's controls that Tab goes through.
    virtual int32_t TabOrder() const = 0;
    virtual void SetTabOrder(int32_t Value) = 0;
    virtual bool TabStop() const = 0;
    virtual void SetTabStop(bool Value) = 0;

    virtual bool Visible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool Value) = 0;
    virtual bool Focused() const = 0;
    // Whether SetFocus can give the control the focus now.
    virtual bool CanFocus() const = 0;
    virtual void SetFocus() = 0;

    // Replaces every handler; SetEvents({}) unhooks them all.
    virtual void SetEvents(const TFormWindowEvents& Events) = 0;

    // An edit's or memo's text, a button's caption.
    virtual String Text() const = 0;
    virtual void SetText(const String& Value) = 0;
    // The text is drawn in Font; the background in Color (clNone: the
    // control's own).
    virtual void SetFont(ThtFont& Font) = 0;
    virtual TColor Color() const = 0;
    virtual void SetColor(TColor Value) = 0;
    // The parts whose colours the active visual style gives.
    virtual ThtStyleElements StyleElements() const = 0;
    virtual void SetStyleElements(ThtStyleElements Value) = 0;
    // The system's border, or none when CSS draws one.
    virtual bool Border() const = 0;
    virtual void SetBorder(bool Value) = 0;

    // Edits and memos.
    virtual bool ReadOnly() const = 0;
    virtual void SetReadOnly(bool Value) = 0;
    // The characters the user may enter; 0 for no limit.
    virtual int32_t MaxLength() const = 0;
    virtual void SetMaxLength(int32_t Value) = 0;
    // An edit shows each character as Value (0: as itself).
    virtual Char PasswordChar() const = 0;
    virtual void SetPasswordChar(Char Value) = 0;
    // Grey text shown while the control is empty: an edit's one line, a
    // memo's lines separated by CR LF.
    virtual String TextHint() const = 0;
    virtual void SetTextHint(const String& Value) = 0;
    // Selects Length characters from Start (-1: to the end); the caret
    // goes to the end of the selection.
    virtual void Select(int32_t Start, int32_t Length) = 0;
    // A memo's lines break at the control's width; a horizontal scroll bar
    // comes with unwrapped lines.
    virtual void SetWordWrap(bool Value) = 0;
    // A memo's lines as displayed: wrapped lines count one each.
    virtual int32_t LineCount() const = 0;
    virtual String Line(int32_t Index) const = 0;

    // Check boxes: a change of state runs OnClick. Radio buttons: being
    // checked runs OnClick, takes the tab stop and unchecks the radio
    // buttons beside it; being unchecked runs nothing and leaves the tab
    // stop.
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool Value) = 0;

    // List and combo boxes: the items, from TopIndex down in a list box.
    // One is chosen (ItemIndex; -1 for none) or, in a list box with
    // MultiSelect, any number are Selected, and ItemIndex is the item with
    // the focus frame. Setting the items leaves none chosen; Selected is
    // false outside them. The user's change of the selection runs OnClick.
    virtual void SetItems(const std::vector<String>& Items) = 0;
    virtual int32_t ItemCount() const = 0;
    virtual String Item(int32_t Index) const = 0;
    virtual int32_t ItemIndex() const = 0;
    virtual void SetItemIndex(int32_t Value) = 0;
    virtual bool Selected(int32_t Index) const = 0;
    virtual void SetSelected(int32_t Index, bool Value) = 0;
    virtual int32_t TopIndex() const = 0;
    virtual void SetTopIndex(int32_t Value) = 0;
    virtual bool MultiSelect() const = 0;
    // Shift and Ctrl extend a multiple selection.
    virtual void SetMultiSelect(bool Value) = 0;
};

// A record that keeps a window's state without a window.
std::unique_ptr<IFormControlWindow> CreateFormWindowRecord(TFormWindowKind Kind);

#ifdef _WIN32
class TWinControl;
class TCanvas;
// A control of the frame on Panel, at left -4000 until it is placed.
std::unique_ptr<IFormControlWindow> CreateFormWindow(TFormWindowKind Kind, TWinControl* Panel);
// The frame's control behind Window; nullptr for a record.
TWinControl* WindowControl(IFormControlWindow* Window);
#endif
