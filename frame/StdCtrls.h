// Standard controls: the label, the edit box, the push button, the check
// box, the radio button, the list box, the drop-down list and the scroll
// bar.
#pragma once

#include <vector>

#include "Controls.h"

// A caption drawn by its parent; with AutoSize it takes the size of its
// text, and Transparent leaves its background unpainted. Alignment places
// the text across the label; with WordWrap it breaks into lines.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);

    bool Transparent() const { return !ControlStyle().Contains(csOpaque); }
    void SetTransparent(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    // The size of the text.
    void AdjustSize() override;

private:
    void DoDrawText(TRect& R, TTextFormat Format);

    TAlignment FAlignment = taLeftJustify;
    bool FWordWrap = false;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

// An edit box over the system's edit control, one line unless its creation
// parameters make it more. The text lives in the window while it exists.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

    // The user cannot change the text; the program still can.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    String Text();
    void SetText(const String& Value);
    // Whether the user changed the text since it was last set.
    bool Modified();
    void SelectAll();
    // The selection: SelLength characters from SelStart; the caret stands
    // at its end. Setting SelStart empties it.
    int32_t SelStart();
    void SetSelStart(int32_t Value);
    int32_t SelLength();
    void SetSelLength(int32_t Value);

    // The characters the user may type or paste; 0 for the system's limit.
    int32_t MaxLength() const { return FMaxLength; }
    void SetMaxLength(int32_t Value);
    // A one-line edit shows each character as PasswordChar (0: as itself).
    Char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(Char Value);
    // Grey text shown while a one-line edit is empty.
    const String& TextHint() const { return FTextHint; }
    void SetTextHint(const String& Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    // The system's edit control paints itself, also when child controls
    // make the window paint through PaintHandler.
    void PaintWindow(HDC DC) override;
    // With AutoSize the height follows the font.
    void AdjustSize() override;

private:
    bool FReadOnly = false;
    TBorderStyle FBorderStyle = bsSingle;
    int32_t FMaxLength = 0;
    Char FPasswordChar = 0;
    String FTextHint;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

// An edit of many lines, with Enter for a new line and Tab left to the
// dialog. The text breaks at the width with WordWrap; without it a
// horizontal scroll bar can come with ScrollBars.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // The lines as the memo displays them: a line broken by WordWrap
    // counts as the lines it shows.
    int32_t LineCount();
    String Lines(int32_t Index);

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};

// A control over the system's button class: the window drawn in the
// control's font; a click of the window calls ButtonClicked.
class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    // The user clicked the window (BN_CLICKED).
    virtual void ButtonClicked() = 0;
};

// A push button. On a form Enter clicks the push button that has the focus,
// else the Default button; Esc clicks the Cancel button; each only when the
// focused control does not want the key itself (WM_GETDLGCODE). The button
// that Enter would click wears the system's default frame.
class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);

    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    // Clicks as the user's click does.
    using TButtonControl::Click;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void ButtonClicked() override { Click(); }

private:
    // Whether Enter clicks this button now: it has the focus, or it is the
    // Default and no push button has the focus.
    bool Active() const;
    // Shows the default frame on the button Enter would click now, on the
    // whole form of this button.
    void UpdateDefaultFrames();
    void CMDialogKey(TMessage& Message);

    bool FDefault = false;
    bool FCancel = false;
};

// A check box over the system's button. Checked set from code clicks as the
// user's click does.
class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void ButtonClicked() override { SetChecked(!FChecked); }

private:
    bool FChecked = false;
};

// A radio button over the system's button. Checked set to true, from code
// or by the user's click, unchecks the radio buttons beside it (of the same
// parent) and fires OnClick; unchecking fires nothing. A checked button
// takes the tab stop, an unchecked one leaves it.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void ButtonClicked() override { SetChecked(true); }

private:
    bool FChecked = false;
};

// A list over the system's list box, Items shown from TopIndex down. One
// item is chosen (ItemIndex, -1 for none) or, with MultiSelect, any number
// are Selected; then ItemIndex is the item with the focus frame, which
// setting it does not select. ExtendedSelect lets Shift and Ctrl extend a
// multiple selection. The user's change of the selection fires OnClick.
class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* AOwner);

    TStrings* Items() const { return FItems.get(); }
    int32_t Count() const { return FItems->Count(); }
    int32_t ItemIndex() const;
    void SetItemIndex(int32_t Value);
    // False for an index outside the items.
    bool Selected(int32_t Index) const;
    void SetSelected(int32_t Index, bool Value);
    int32_t TopIndex() const;
    void SetTopIndex(int32_t Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    // The window's list follows Items; a change of the items clears the
    // selection.
    void ItemsChange(TObject* Sender);
    // The selection and top item kept while there is no window.
    void KeepWindowState();
    void RestoreWindowState();

    std::unique_ptr<TStringList> FItems;
    std::vector<bool> FSelected;  // per item, while there is no window
    int32_t FItemIndex = -1;
    int32_t FTopIndex = 0;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    TBorderStyle FBorderStyle = bsSingle;
};

// A drop-down list over the system's combo box: one of Items is chosen, or
// none (-1). The user's choice fires OnClick, then OnChange; ItemIndex set
// from code fires neither. OnDropDown tells that the list opens. TextHint
// is the grey text shown while nothing is chosen.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);

    TStrings* Items() const { return FItems.get(); }
    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Value);
    const String& TextHint() const { return FTextHint; }
    void SetTextHint(const String& Value);

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    // The window's list follows Items.
    void ItemsChange(TObject* Sender);

    std::unique_ptr<TStringList> FItems;
    int32_t FItemIndex = -1;
    String FTextHint;
};

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
// ScrollPos is where the scroll goes; the handler may change it.
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int32_t& ScrollPos)>;

// A scroll bar over the system's class. Position stays within Min to Max;
// PageSize is the visible part of the range. A user's scroll asks OnScroll
// first, then takes the position it leaves; OnChange tells of every change
// of Position, from code too. Its thickness is the system's at the
// control's pixels per inch.
class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* AOwner);

    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t Value);
    int32_t Min() const { return FMin; }
    void SetMin(int32_t Value);
    int32_t Max() const { return FMax; }
    void SetMax(int32_t Value);
    int32_t PageSize() const { return FPageSize; }
    void SetPageSize(int32_t Value);
    int32_t SmallChange() const { return FSmallChange; }
    void SetSmallChange(int32_t Value) { FSmallChange = Value; }
    int32_t LargeChange() const { return FLargeChange; }
    void SetLargeChange(int32_t Value) { FLargeChange = Value; }

    TScrollEvent OnScroll;
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    // The system's thickness of this kind of bar at the control's PPI.
    int32_t Thickness() const;
    void UpdateScrollInfo();
    // The reflected WM_HSCROLL or WM_VSCROLL of the window.
    void Scrolled(WORD Code);

    TScrollBarKind FKind = sbHorizontal;
    int32_t FPosition = 0, FMin = 0, FMax = 100, FPageSize = 0;
    int32_t FSmallChange = 1, FLargeChange = 1;
};
