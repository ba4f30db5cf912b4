/*
 * Wraps the system's edit, button, list box, combo box and scroll bar windows as controls, and
 * draws labels on a canvas without a window of their own. Properties live in fields, so they can
 * be set before a window exists: CreateParams turns some into window styles, CreateWnd sends
 * others to the new window, and setters forward changes to a window already there. Settings held
 * in creation styles go through RecreateWnd, with DestroyWnd saving an edit's text or a list box's
 * selection first. Notifications reach Dispatch as CN_ messages and end in Click or an event.
 */
#include "StdCtrls.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Has a system control draw with Font.
void SetWindowFont(HWND Window, TFont* Font, bool Redraw) {
    // The control uses the font handle without owning or copying it, so each CM_FONTCHANGED has to
    // send the new one. A null window is skipped because that message can come before the window
    // is made.
    if (Window) SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(Font->Handle()), Redraw);
}

// The grey text an empty one-line edit shows; the control keeps a copy.
void SetCueBanner(HWND Window, const String& Text) {
    SendMessageW(Window, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(Text.c_str()));
}

// Answers a reflected WM_CTLCOLOR...: the system control draws in
// Control's Color with its font's colour.
void DrawInOwnColors(TWinControl& Control, TMessage& Message) {
    const HDC DC = reinterpret_cast<HDC>(Message.WParam);
    SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(Control.Font()->Color())));
    SetBkColor(DC, static_cast<COLORREF>(ColorToRGB(Control.Color())));
    // The brush fills the area around the text while SetBkColor fills behind the letters, so both
    // must have the same colour. The system does not free the brush it is given, so the control
    // can lend its own.
    Message.Result = reinterpret_cast<LRESULT>(Control.Brush()->Handle());
}

}  // namespace

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csReplicatable});
    SetBounds(0, 0, 65, 17);
    FAutoSize = true;
}

void TCustomLabel::SetTransparent(bool Value) {
    if (Transparent() == Value) return;
    // Transparency is kept as the absence of csOpaque in the control style, not in a field of its
    // own.
    SetControlStyle(Value ? ControlStyle() - csOpaque : ControlStyle() | csOpaque);
    Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    Invalidate();
}

void TCustomLabel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        AdjustSize();
        Invalidate();
        return;
    }
    TGraphicControl::Dispatch(Message);
}

// Measuring and painting both go through here, so that the size AdjustSize computes is for the
// same font that Paint draws with.
void TCustomLabel::DoDrawText(TRect& R, TTextFormat Format) {
    TCanvas* C = Canvas();
    C->SetFont(Font());
    if (!Enabled()) C->Font()->SetColor(clGrayText);
    // An empty caption still measures one line.
    const String Text = Format.Contains(tfCalcRect) && Caption().empty() ? L" " : Caption();
    // With tfNoPrefix an ampersand in the caption is drawn as it stands instead of underlining the
    // next letter.
    C->TextRect(R, Text, Format | tfNoPrefix);
}

void TCustomLabel::AdjustSize() {
    // While the component is loading, the bounds are left as they are.
    if (!FAutoSize || ComponentState().Contains(csLoading)) return;
    HDC DC = GetDC(nullptr);
    TRect R = Rect(0, 0, 0, 0);
    // R starts at the origin, so after tfCalcRect its right and bottom are the text's width and
    // height: a caption measuring 80 by 15 gives a label of 80 by 15. The screen's DC serves for
    // measuring; nothing is drawn on it.
    PaintOn(Canvas(), DC, [&] { DoDrawText(R, {tfCalcRect, tfSingleLine}); });
    ReleaseDC(nullptr, DC);
    SetBounds(Left(), Top(), R.right, R.bottom);
}

void TCustomLabel::Paint() {
    TCanvas* C = Canvas();
    TRect R = ClientRect();
    if (!Transparent()) {
        C->Brush()->SetColor(Color());
        C->FillRect(R);
    }
    // The background is already filled, or is meant to show through, so the text must not paint a
    // box behind its letters.
    C->Brush()->SetStyle(bsClear);
    TTextFormat Format = FWordWrap ? TTextFormat{tfWordBreak} : TTextFormat{tfSingleLine};
    if (FAlignment == taCenter) Format.Include(tfCenter);
    if (FAlignment == taRightJustify) Format.Include(tfRight);
    DoDrawText(R, Format);
}

// ---- TCustomEdit --------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks});
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetParentColor(false);
    FAutoSize = true;
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (FReadOnly == Value) return;
    FReadOnly = Value;
    if (FHandle) SendMessageW(FHandle, EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border is a window style set in CreateParams, so the window is made again; DestroyWnd
    // saves the text for it.
    RecreateWnd();
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.BaseClassName = L"EDIT";
    Params.Style |= ES_AUTOHSCROLL;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// Sends the new window what the setters could only store while there was none. Read-only and the
// border are not among these, as CreateParams has put them in the styles. A zero length limit or
// password character is not sent, which leaves the control's default.
void TCustomEdit::CreateWnd() {
    TWinControl::CreateWnd();
    SetWindowFont(FHandle, Font(), false);
    if (FMaxLength) SendMessageW(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
    if (FPasswordChar) SendMessageW(FHandle, EM_SETPASSWORDCHAR, FPasswordChar, 0);
    if (!FTextHint.empty()) SetCueBanner(FHandle, FTextHint);
    // AdjustSize does nothing without a window, so the height is first fitted here.
    AdjustSize();
}

void TCustomEdit::SetMaxLength(int32_t Value) {
    FMaxLength = Value;
    if (FHandle) SendMessageW(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(Value), 0);
}

void TCustomEdit::SetPasswordChar(Char Value) {
    if (FPasswordChar == Value) return;
    FPasswordChar = Value;
    if (!FHandle) return;
    SendMessageW(FHandle, EM_SETPASSWORDCHAR, Value, 0);
    Invalidate();
}

void TCustomEdit::SetTextHint(const String& Value) {
    if (FTextHint == Value) return;
    FTextHint = Value;
    if (FHandle) SetCueBanner(FHandle, FTextHint);
}

int32_t TCustomEdit::SelStart() {
    DWORD Start = 0;
    // The message's own result packs both ends into 16 bits each; the pointer receives the full
    // 32-bit position.
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), 0);
    return static_cast<int32_t>(Start);
}

void TCustomEdit::SetSelStart(int32_t Value) {
    // Both ends are the same, so this drops any selection and only places the caret. To select a
    // range, set the start first and the length after it.
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(Value), Value);
}

int32_t TCustomEdit::SelLength() {
    DWORD Start = 0, End = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    return static_cast<int32_t>(End - Start);
}

void TCustomEdit::SetSelLength(int32_t Value) {
    const int32_t Start = SelStart();
    // The message takes an end, not a length: with the start at 3, a length of 4 selects from 3 to
    // 7.
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(Start), Start + Value);
}

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetBounds(0, 0, 185, 89);
    // Keeps AdjustSize from shrinking the memo to the height of one line.
    FAutoSize = false;
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    // The inherited styles include ES_AUTOHSCROLL, and a multi-line edit wraps its lines only
    // without it. A wrapped text has nothing to scroll sideways, so the horizontal bar is left out
    // below even when FScrollBars asks for it.
    if (FWordWrap) Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if ((FScrollBars == ssHorizontal || FScrollBars == ssBoth) && !FWordWrap) Params.Style |= WS_HSCROLL;
}

int32_t TCustomMemo::LineCount() {
    // A memo with neither window nor text answers 0 without touching Handle(). The system control
    // itself counts at least one line, even when it is empty.
    if (!HandleAllocated() && Text().empty()) return 0;
    return static_cast<int32_t>(SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0));
}

String TCustomMemo::Lines(int32_t Index) {
    const LRESULT Start = SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
    // An index past the last line gives -1, and the result is an empty string.
    if (Start < 0) return String();
    const LRESULT Length = SendMessageW(Handle(), EM_LINELENGTH, static_cast<WPARAM>(Start), 0);
    // EM_GETLINE reads the buffer's first character as its size.
    String Result(static_cast<size_t>(std::max<LRESULT>(Length, 1)), L'\0');
    // An empty line still gets a buffer of one character, because the size has to be written
    // somewhere. For a line of three characters the buffer holds 3 and its first character is set
    // to 3 before the call overwrites it.
    Result[0] = static_cast<Char>(Result.size());
    const LRESULT Copied = SendMessageW(Handle(), EM_GETLINE, static_cast<WPARAM>(Index),
                                        reinterpret_cast<LPARAM>(Result.data()));
    // EM_GETLINE adds no terminating null, so the count it returns sets the length. Taking the
    // smaller value also brings an empty line back to length 0 from its one-character buffer.
    Result.resize(static_cast<size_t>(std::min(Copied, Length)));
    return Result;
}

// The text goes with the window and comes back with the next one.
void TCustomEdit::DestroyWnd() {
    // This must come before the inherited call, while the window can still be asked; from then on
    // Text() returns this copy.
    FCaption = Text();
    TWinControl::DestroyWnd();
}

String TCustomEdit::Text() {
    if (!FHandle) return FCaption;
    // One character more than the text, for the terminating null: "abc" gets a buffer of 4, the
    // call returns 3, and the resize drops the null. The reported length may exceed the real one,
    // so the copied count decides.
    String Result(static_cast<size_t>(GetWindowTextLengthW(FHandle)) + 1, L'\0');
    Result.resize(static_cast<size_t>(GetWindowTextW(FHandle, Result.data(), static_cast<int>(Result.size()))));
    return Result;
}

// Set through the window always: what the user typed is not in FCaption.
void TCustomEdit::SetText(const String& Value) {
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    Perform(CM_TEXTCHANGED, 0, 0);
}

bool TCustomEdit::Modified() { return FHandle && SendMessageW(FHandle, EM_GETMODIFY, 0, 0) != 0; }

void TCustomEdit::SelectAll() {
    if (FHandle) SendMessageW(FHandle, EM_SETSEL, 0, -1);
}

// The height of a line of the font, its leading and the border.
void TCustomEdit::AdjustSize() {
    if (!FAutoSize || !FHandle) return;
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Font()->Handle());
    TEXTMETRICW Metrics{};
    GetTextMetricsW(DC, &Metrics);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    // With a font height of 16 and an edge of 2, a bordered edit is 16 + (2 * 2 + 2) + 2 = 24
    // high, and one without a border 18.
    const int Border = FBorderStyle == bsSingle ? GetSystemMetrics(SM_CYEDGE) * 2 + 2 : 0;
    SetHeight(Metrics.tmHeight + Border + 2);
}

void TCustomEdit::PaintWindow(HDC DC) {
    // The message goes straight to DefaultHandler with the DC in its WParam, bypassing Dispatch.
    TMessage Message{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(Message);
}

void TCustomEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // A read-only edit asks for the colours of a static control.
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
        DrawInOwnColors(*this, Message);
        return;
    case CM_FONTCHANGED:
        SetWindowFont(FHandle, Font(), true);
        AdjustSize();
        // Unlike the colour messages, which are fully answered above, this one goes on to the
        // inherited handling.
        break;
    }
    TWinControl::Dispatch(Message);
}

// ---- TButtonControl ---------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle({csSetCaption, csDoubleClicks});
    SetTabStop(true);
}

void TButtonControl::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.BaseClassName = L"BUTTON";
}

void TButtonControl::CreateWnd() {
    TWinControl::CreateWnd();
    SetWindowFont(FHandle, Font(), false);
}

void TButtonControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        // The high word tells which notification it is; those other than a click end here without
        // effect.
        if (HIWORD(Message.WParam) == BN_CLICKED) ButtonClicked();
        return;
    case CM_FONTCHANGED:
        SetWindowFont(FHandle, Font(), true);
        break;
    }
    TWinControl::Dispatch(Message);
}

// ---- TButton --------------------------------------------------------------------

namespace {

// The push buttons of Control's window and of the windows inside it.
void CollectButtons(TWinControl* Control, std::vector<TButton*>& Buttons) {
    // Control itself is tested before its children, so a button passed in is found too. Children
    // that are not windowed controls are skipped.
    if (auto* Button = dynamic_cast<TButton*>(Control)) Buttons.push_back(Button);
    for (int I = 0; I < Control->ControlCount(); ++I)
        if (auto* Child = dynamic_cast<TWinControl*>(Control->Controls(I))) CollectButtons(Child, Buttons);
}

// Gives nullptr when the focused control is not a TButton, and Active then falls back on FDefault.
TButton* FocusedButton() { return dynamic_cast<TButton*>(FindControl(GetFocus())); }

}  // namespace

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::SetDefault(bool Value) {
    if (FDefault == Value) return;
    FDefault = Value;
    UpdateDefaultFrames();
}

// Tells whether Enter belongs to this button. A focused button takes it from the default one: with
// OK as default and the focus on Cancel, only Cancel is active; with the focus in an edit, OK is
// again.
bool TButton::Active() const {
    TButton* Focused = FocusedButton();
    return Focused ? Focused == this : FDefault;
}

// A change of focus or default can alter the frame of other buttons, so each button under the
// topmost parent is told its style anew. Those without a window are passed over, as CreateParams
// asks Active() when theirs is made.
void TButton::UpdateDefaultFrames() {
    TWinControl* Top = this;
    while (Top->Parent()) Top = Top->Parent();
    std::vector<TButton*> Buttons;
    CollectButtons(Top, Buttons);
    // Covers a button that the walk down from the top did not reach, so that its own frame is
    // updated in any case.
    if (std::find(Buttons.begin(), Buttons.end(), this) == Buttons.end()) Buttons.push_back(this);
    for (TButton* Button : Buttons)
        if (Button->HandleAllocated())
            SendMessageW(Button->Handle(), BM_SETSTYLE, Button->Active() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= Active() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

// Enter or Esc that the focused control did not want, offered by the form
// to each of its controls (TWinControl::IsDialogKey); with Shift, Ctrl or
// Alt held it is not the button's.
void TButton::CMDialogKey(TMessage& Message) {
    const bool Mine = (Message.WParam == VK_RETURN && Active()) || (Message.WParam == VK_ESCAPE && FCancel);
    // An active button that cannot take the focus, or a key held with a modifier, leaves the
    // message to the inherited handling. A result of 1 marks the key as used.
    if (Mine && KeyDataToShiftState(Message.LParam).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TButtonControl::Dispatch(Message);
}

void TButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DIALOGKEY:
        CMDialogKey(Message);
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TButtonControl::Dispatch(Message);
        // The button with the focus, or none, wears the default frame.
        UpdateDefaultFrames();
        return;
    }
    TButtonControl::Dispatch(Message);
}

// ---- TCheckBox ------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 97, 17); }

// Click runs for a change made by code as well as by the user, once the field and the window both
// hold the new state. Setting the value it already has does nothing, so a Click handler may repeat
// it without looping.
void TCheckBox::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    if (FHandle) SendMessageW(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    Click();
}

// The box keeps no state of its own: a click asks this control to toggle.
void TCheckBox::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= BS_CHECKBOX;
}

void TCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    // The check mark is not part of the window style, so a new window has to be told it.
    SendMessageW(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- TRadioButton -----------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 113, 17);
    SetTabStop(false);
}

// Keeps at most one button checked among those with the same parent. With A checked, checking B
// sets B and its tab stop, then unchecks A and clears A's tab stop, and last runs B's Click, whose
// handlers thus find the group settled.
void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    SetTabStop(Value);
    if (FHandle) SendMessageW(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    // An unchecked button stops here: it runs no Click and does not touch its siblings, which also
    // ends the recursion from the loop below.
    if (!Value) return;
    if (TWinControl* Owner = Parent())
        for (int I = 0; I < Owner->ControlCount(); ++I)
            if (auto* Sibling = dynamic_cast<TRadioButton*>(Owner->Controls(I)); Sibling && Sibling != this)
                Sibling->SetChecked(false);
    Click();
}

// The button keeps no state of its own: a click asks this control to check.
void TRadioButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessageW(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- TListBox -------------------------------------------------------------------

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
    SetControlStyle({csSetCaption, csDoubleClicks});
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    // Ties the list to the window and to FSelected: ItemsChange gives FSelected one entry for each
    // item, and the code that indexes it by item relies on that.
    FItems->OnChange = [this](TObject* Sender) { ItemsChange(Sender); };
}

int32_t TListBox::ItemIndex() const {
    // Once there is a window the user can move the selection, so the window is asked and
    // FItemIndex may be out of date. With multiple selection the index is that of the item with
    // the caret, selected or not.
    if (!FHandle) return FItemIndex;
    return static_cast<int32_t>(SendMessageW(FHandle, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int32_t Value) {
    // An index out of range means no item: with 3 items, 5 becomes -1, which LB_SETCURSEL takes as
    // clearing the selection.
    if (Value < -1 || Value >= Count()) Value = -1;
    FItemIndex = Value;
    if (!FHandle) {
        // Without a window FSelected has to follow a single selection itself. With multiple
        // selection, moving the caret leaves the selected items alone.
        if (!FMultiSelect) std::fill(FSelected.begin(), FSelected.end(), false);
        if (!FMultiSelect && Value >= 0) FSelected[static_cast<size_t>(Value)] = true;
        return;
    }
    if (FMultiSelect)
        SendMessageW(FHandle, LB_SETCARETINDEX, static_cast<WPARAM>(Value), FALSE);
    else
        SendMessageW(FHandle, LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

bool TListBox::Selected(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return false;
    if (!FHandle) return FSelected[static_cast<size_t>(Index)];
    // An error comes back as -1, so only a positive answer counts as selected.
    return SendMessageW(FHandle, LB_GETSEL, static_cast<WPARAM>(Index), 0) > 0;
}

void TListBox::SetSelected(int32_t Index, bool Value) {
    if (Index < 0 || Index >= Count()) return;
    // With single selection this works through the item index. Deselecting an item that is not the
    // current one changes nothing.
    if (!FMultiSelect) {
        if (Value)
            SetItemIndex(Index);
        else if (ItemIndex() == Index)
            SetItemIndex(-1);
        return;
    }
    FSelected[static_cast<size_t>(Index)] = Value;
    if (FHandle) SendMessageW(FHandle, LB_SETSEL, Value, Index);
}

int32_t TListBox::TopIndex() const {
    return FHandle ? static_cast<int32_t>(SendMessageW(FHandle, LB_GETTOPINDEX, 0, 0)) : FTopIndex;
}

void TListBox::SetTopIndex(int32_t Value) {
    // In an empty list Count() - 1 is -1; raising it to 0 keeps the bounds of clamp in order and
    // gives 0.
    FTopIndex = std::clamp(Value, 0, std::max(0, Count() - 1));
    if (FHandle) SendMessageW(FHandle, LB_SETTOPINDEX, static_cast<WPARAM>(FTopIndex), 0);
}

void TListBox::SetMultiSelect(bool Value) {
    if (FMultiSelect == Value) return;
    KeepWindowState();
    FMultiSelect = Value;
    if (FHandle) RecreateWnd();
}

void TListBox::SetExtendedSelect(bool Value) {
    if (FExtendedSelect == Value) return;
    FExtendedSelect = Value;
    if (FHandle) RecreateWnd();
}

void TListBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    if (FHandle) RecreateWnd();
}

// The items are drawn at the font's height; the window keeps the height it
// is given rather than a whole number of items.
void TListBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.BaseClassName = L"LISTBOX";
    // Without LBS_NOTIFY the list box would not report LBN_SELCHANGE, and Dispatch could not run
    // Click.
    Params.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    // FExtendedSelect counts only together with FMultiSelect; alone it changes no style.
    if (FMultiSelect) Params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateWnd() {
    TWinControl::CreateWnd();
    SetWindowFont(FHandle, Font(), false);
    for (int32_t I = 0; I < Count(); ++I)
        SendMessageW(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((*FItems)[I].c_str()));
    RestoreWindowState();
}

void TListBox::DestroyWnd() {
    KeepWindowState();
    TWinControl::DestroyWnd();
}

// Copies from the window what the user may have changed, so that RestoreWindowState can put it
// into the next one. DestroyWnd calls it before the inherited call, since the getters ask the
// window only while FHandle is set.
void TListBox::KeepWindowState() {
    if (!FHandle) return;
    FItemIndex = ItemIndex();
    for (int32_t I = 0; I < Count(); ++I) FSelected[static_cast<size_t>(I)] = Selected(I);
    FTopIndex = TopIndex();
}

void TListBox::RestoreWindowState() {
    if (!FHandle) return;
    if (FMultiSelect)
        for (int32_t I = 0; I < Count(); ++I)
            if (FSelected[static_cast<size_t>(I)]) SendMessageW(FHandle, LB_SETSEL, TRUE, I);
    // The order matters: placing the selection or caret can scroll the list, so the top index is
    // set last.
    SetItemIndex(FItemIndex);
    SetTopIndex(FTopIndex);
}

void TListBox::ItemsChange(TObject*) {
    // The old selection, item index and scroll place are dropped, since after a change the same
    // index may stand for another item.
    FSelected.assign(static_cast<size_t>(Count()), false);
    FItemIndex = -1;
    FTopIndex = 0;
    if (!FHandle) return;
    SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    SendMessageW(FHandle, LB_RESETCONTENT, 0, 0);
    for (int32_t I = 0; I < Count(); ++I)
        SendMessageW(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((*FItems)[I].c_str()));
    SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
    // Drawing was off while the list was refilled, and turning it on again does not repaint what
    // changed meanwhile.
    Invalidate();
}

void TListBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        if (HIWORD(Message.WParam) == LBN_SELCHANGE) Click();
        return;
    case CN_CTLCOLORLISTBOX:
        DrawInOwnColors(*this, Message);
        return;
    case CM_FONTCHANGED:
        SetWindowFont(FHandle, Font(), true);
        break;
    }
    TWinControl::Dispatch(Message);
}

// ---- TComboBox ------------------------------------------------------------------

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
    SetControlStyle({csSetCaption, csDoubleClicks});
    SetBounds(0, 0, 145, 23);
    SetTabStop(true);
    SetParentColor(false);
    FItems->OnChange = [this](TObject* Sender) { ItemsChange(Sender); };
}

void TComboBox::SetItemIndex(int32_t Value) {
    if (Value < -1 || Value >= FItems->Count()) Value = -1;
    FItemIndex = Value;
    if (FHandle) SendMessageW(FHandle, CB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TComboBox::SetTextHint(const String& Value) {
    // There is no early return for an equal text, because CreateWnd passes the stored hint back in
    // to have it sent to the new window.
    FTextHint = Value;
    if (FHandle) SendMessageW(FHandle, CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(FTextHint.c_str()));
}

// The window's height is that of the list dropped down; the closed box
// takes the font's height.
void TComboBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.BaseClassName = L"COMBOBOX";
    Params.Style |= CBS_DROPDOWNLIST | WS_VSCROLL;
    // A default height of 23 becomes 200 here, while a larger one is kept.
    Params.Height = std::max(Params.Height, 200);
}

void TComboBox::CreateWnd() {
    TWinControl::CreateWnd();
    SetWindowFont(FHandle, Font(), false);
    if (!FTextHint.empty()) SetTextHint(FTextHint);
    // Fills the new window from FItems and selects FItemIndex again.
    ItemsChange(this);
}

void TComboBox::ItemsChange(TObject*) {
    if (!FHandle) return;
    SendMessageW(FHandle, CB_RESETCONTENT, 0, 0);
    for (int32_t I = 0; I < FItems->Count(); ++I)
        SendMessageW(FHandle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((*FItems)[I].c_str()));
    // Resetting the content clears the window's selection, so the index is set again. It is kept
    // by position, not by text, and becomes -1 when the list is now too short for it.
    SetItemIndex(FItemIndex);
}

void TComboBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        if (HIWORD(Message.WParam) == CBN_SELCHANGE) {
            // The index is stored before Click and OnChange run, so that their handlers see the
            // new choice. SetItemIndex runs neither of them.
            FItemIndex = static_cast<int32_t>(SendMessageW(FHandle, CB_GETCURSEL, 0, 0));
            Click();
            if (OnChange) OnChange(this);
        } else if (HIWORD(Message.WParam) == CBN_DROPDOWN && OnDropDown) {
            OnDropDown(this);
        }
        return;
    case CM_FONTCHANGED:
        SetWindowFont(FHandle, Font(), true);
        break;
    }
    TWinControl::Dispatch(Message);
}

// ---- TScrollBar ------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle({csDoubleClicks, csOpaque});
    SetBounds(0, 0, 121, Thickness());
    SetTabStop(true);
}

int32_t TScrollBar::Thickness() const {
    return GetSystemMetricsForDpi(FKind == sbVertical ? SM_CXVSCROLL : SM_CYHSCROLL, CurrentPPI());
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    // The bar turns: its length and thickness swap.
    SetBounds(Left(), Top(), Height(), Width());
    // The direction is a window style chosen in CreateParams, so an existing window must be made
    // again.
    if (FHandle) RecreateWnd();
}

void TScrollBar::SetPosition(int32_t Value) {
    Value = std::clamp(Value, FMin, FMax);
    // OnChange runs only for a real change, after the field and the window both have the new
    // position.
    if (Value == FPosition) return;
    FPosition = Value;
    UpdateScrollInfo();
    if (OnChange) OnChange(this);
}

void TScrollBar::SetMin(int32_t Value) {
    FMin = Value;
    // The range never turns over: raising the minimum to 150 in a range of 0 to 100 lifts the
    // maximum to 150 as well.
    FMax = std::max(FMax, Value);
    UpdateScrollInfo();
    // Brings the position into the new range, running OnChange if it moves: at 20, a new minimum
    // of 50 gives 50. If it stays put, SetPosition sends nothing, which is why the range was sent
    // before.
    SetPosition(FPosition);
}

void TScrollBar::SetMax(int32_t Value) {
    FMax = Value;
    FMin = std::min(FMin, Value);
    UpdateScrollInfo();
    SetPosition(FPosition);
}

void TScrollBar::SetPageSize(int32_t Value) {
    // A page is at most the whole range, both ends included: 0 to 100 allows up to 101.
    FPageSize = std::clamp(Value, 0, FMax - FMin + 1);
    UpdateScrollInfo();
}

void TScrollBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.BaseClassName = L"SCROLLBAR";
    Params.Style |= FKind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateScrollInfo();
}

void TScrollBar::UpdateScrollInfo() {
    if (!FHandle) return;
    // With SIF_DISABLENOSCROLL a bar that has nothing to scroll is disabled instead of hidden.
    SCROLLINFO Info{sizeof(Info), SIF_ALL | SIF_DISABLENOSCROLL, FMin, FMax, static_cast<UINT>(FPageSize), FPosition, 0};
    SetScrollInfo(FHandle, SB_CTL, &Info, true);
}

void TScrollBar::Scrolled(WORD Code) {
    // The order is that of the system's SB_ codes, from SB_LINEUP = 0 to SB_ENDSCROLL = 8, so the
    // code serves as the index; moving an entry would change its meaning.
    static constexpr TScrollCode Codes[] = {scLineUp, scLineDown, scPageUp, scPageDown, scPosition,
                                            scTrack,  scTop,      scBottom, scEndScroll};
    if (Code >= std::size(Codes)) return;
    const TScrollCode ScrollCode = Codes[Code];
    int32_t ScrollPos = FPosition;
    switch (ScrollCode) {
    case scLineUp:
        ScrollPos -= FSmallChange;
        break;
    case scLineDown:
        ScrollPos += FSmallChange;
        break;
    case scPageUp:
        ScrollPos -= FLargeChange;
        break;
    case scPageDown:
        ScrollPos += FLargeChange;
        break;
    case scPosition:
    case scTrack: {
        // The 32-bit place of the thumb; the message carries only 16 bits.
        SCROLLINFO Info{sizeof(Info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(FHandle, SB_CTL, &Info);
        ScrollPos = Info.nTrackPos;
        break;
    }
    case scTop:
        ScrollPos = FMin;
        break;
    case scBottom:
        ScrollPos = FMax;
        break;
    // ScrollPos still equals FPosition, so OnScroll reports the end of the scrolling with the
    // place reached.
    case scEndScroll:
        break;
    }
    ScrollPos = std::clamp(ScrollPos, FMin, FMax);
    // OnScroll runs while FPosition still has the old value; SetPosition then stores the new one
    // and runs OnChange if it differs. The clamp above keeps a step past an end within range: 98
    // plus 10 in 0 to 100 is reported as 100.
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
    SetPosition(ScrollPos);
}

void TScrollBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        Scrolled(LOWORD(Message.WParam));
        Message.Result = 0;
        return;
    }
    TWinControl::Dispatch(Message);
}
