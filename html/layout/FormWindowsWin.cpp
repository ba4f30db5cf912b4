// The windowed controls of form elements on Windows: the frame's controls
// on the viewer's paint panel behind the form objects' window interface.
#include "html/layout/FormWindowsWin.h"

#include "frame/Buttons.h"
#include "html/css/Fonts.h"
#include "html/layout/FormWindows.h"
#include "html/layout/StyleElementsWin.h"

// ---- ThtEdit, ThtMemo, TFormCheckBox ----------------------------------------------------

void ThtEdit::KeyDown(WORD& Key, TShiftState Shift) {
    // Shift is compared as a whole set, so only Ctrl by itself matches: with Ctrl+Shift+A or
    // Ctrl+Alt+A the sets differ and nothing is selected.
    if (Key == 'A' && Shift == TShiftState{ssCtrl}) SelectAll();
}

ThtMemo::ThtMemo(TComponent* AOwner) : TMemo(AOwner), FCanvas(std::make_unique<TControlCanvas>(this)) {}

// The canvas is bound to this memo, so it is released here, while the memo is still whole, and not
// after the base destructors have begun to take the control apart.
ThtMemo::~ThtMemo() {
    FCanvas.reset();
    FTextHint->Clear();
}

void ThtMemo::Dispatch(TMessage& Message) {
    TMemo::Dispatch(Message);
    // The memo has painted its empty background by now, so the hint lands on top of it. WParam
    // carries a device context when the sender wants the painting done there, and is zero for an
    // ordinary paint. The text length is asked of the window itself, hence the check for a handle
    // first.
    if (Message.Msg == WM_PAINT && HandleAllocated() && GetWindowTextLengthW(FHandle) == 0 && !Focused())
        PaintTextHint(reinterpret_cast<HDC>(Message.WParam));
}

void ThtMemo::PaintTextHint(HDC DC) {
    if (DC) FCanvas->SetHandle(DC);
    // A context passed in is only borrowed, so the canvas just lets go of it; one that the canvas
    // fetched for itself is given back with FreeHandle. This runs on every way out, also when
    // drawing throws.
    TFinally Release([&] {
        if (DC)
            FCanvas->SetHandle(nullptr);
        else
            FCanvas->FreeHandle();
    });
    FCanvas->Font()->Assign(Font());
    FCanvas->Font()->SetColor(clGrayText);
    // A clear brush keeps TextOut from filling a box behind each line over what the memo has
    // painted.
    FCanvas->Brush()->SetStyle(bsClear);
    // One height serves for all the lines: if it comes to 16, the hint lines start at 1, 17 and
    // 33, each one pixel in from the left.
    const int32_t LineHeight = FCanvas->TextHeight(L"MLZ");
    for (int32_t I = 0; I < FTextHint->Count(); ++I) FCanvas->TextOut(1, 1 + I * LineHeight, FTextHint->Strings(I));
}

// ---- Check boxes and radio buttons -------------------------------------------------

namespace {

// The arrow keys reach the control's key handler instead of moving the focus.
bool AnswerWantArrows(TMessage& Message) {
    // Windows sends WM_GETDLGCODE to ask which keys a control wants for itself. For that message
    // the answer here is final and the base class does not see it; every other message returns
    // false and goes on to the base class.
    if (Message.Msg != WM_GETDLGCODE) return false;
    Message.Result = DLGC_WANTARROWS;
    return true;
}

}  // namespace

void TFormCheckBox::Dispatch(TMessage& Message) {
    if (!AnswerWantArrows(Message)) TCheckBox::Dispatch(Message);
}

void TFormRadioButton::Dispatch(TMessage& Message) {
    if (!AnswerWantArrows(Message)) TRadioButton::Dispatch(Message);
}

// ---- The window interface ------------------------------------------------------------

namespace {

// Adapts one real control to IFormControlWindow. Properties that only some controls have are
// reached through Edit(), List() and Combo(), which give nullptr for the wrong type; a getter then
// returns a neutral value and a setter does nothing. Position and tab order belong to Placed(),
// while focus, text and state belong to FControl, and the two differ only for a radio button.
class TFormWindow : public IFormControlWindow {
public:
    TFormWindow(TFormWindowKind Kind, TWinControl* Panel) : FKind(Kind), FControl(MakeControl(Kind)) {
        // The parent chain is viewer panel, radio panel, radio button. With alClient the button
        // takes the whole of its panel, so moving the panel moves the button.
        if (Kind == fwRadioButton) {
            // The panel is placed; the radio button fills it.
            FPanel = new TFormRadioPanel(nullptr);
            FPanel->SetParent(Panel);
            FControl->SetAlign(alClient);
            FControl->SetParent(FPanel);
        } else {
            FControl->SetParent(Panel);
        }
    }
    // Handlers go first: a control that loses the focus as it goes raises
    // nothing into an object that is going too.
    ~TFormWindow() override {
        SetEvents({});
        // The control goes before the panel because the panel is its parent. Both were made
        // without an owner, so these deletes are what frees them; FPanel is nullptr for other
        // kinds, which delete accepts.
        delete FControl;
        delete FPanel;
    }

    TFormWindowKind Kind() const override { return FKind; }
    // For a radio button this is the panel's position in the document; the button's own position
    // is relative to that panel.
    int32_t Left() const override { return Placed()->Left(); }
    void SetLeft(int32_t Value) override { Placed()->SetLeft(Value); }
    int32_t Top() const override { return Placed()->Top(); }
    void SetTop(int32_t Value) override { Placed()->SetTop(Value); }
    int32_t Width() const override { return FControl->Width(); }
    void SetWidth(int32_t Value) override {
        // Panel and button are given the same size, so the button goes on filling its panel.
        if (FPanel) FPanel->SetWidth(Value);
        FControl->SetWidth(Value);
    }
    int32_t Height() const override { return FControl->Height(); }
    void SetHeight(int32_t Value) override {
        if (FPanel) FPanel->SetHeight(Value);
        FControl->SetHeight(Value);
    }
    void SetClientHeight(int32_t Value) override {
        // The frame around the client area is added to the wanted height. A control 24 high with a
        // client height of 20 needs 4 more, so a Value of 40 sets a height of 44. Before there is
        // a window handle nothing is added.
        SetHeight(Value + (FControl->HandleAllocated() ? FControl->Height() - FControl->ClientHeight() : 0));
    }
    int32_t VerticalScrollBarWidth() const override {
        // The width is asked for the resolution of this control, which may differ from that of
        // another monitor.
        return GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(FControl->CurrentPPI()));
    }
    int32_t TabOrder() const override { return Placed()->TabOrder(); }
    void SetTabOrder(int32_t Value) override { Placed()->SetTabOrder(Value); }
    bool TabStop() const override { return FControl->TabStop(); }
    void SetTabStop(bool Value) override {
        if (FPanel) FPanel->SetTabStop(Value);
        FControl->SetTabStop(Value);
    }
    bool Visible() const override { return FControl->Visible(); }
    void Show() override { FControl->Show(); }
    void Hide() override { FControl->Hide(); }
    bool Enabled() const override { return FControl->Enabled(); }
    void SetEnabled(bool Value) override { FControl->SetEnabled(Value); }
    bool Focused() const override { return FControl->Focused(); }
    bool CanFocus() const override { return FControl->CanFocus(); }
    void SetFocus() override { FControl->SetFocus(); }
    void SetEvents(const TFormWindowEvents& Events) override;

    String Text() const override { return Edit() ? Edit()->Text() : FControl->Caption(); }
    void SetText(const String& Value) override {
        if (Edit())
            Edit()->SetText(Value);
        else
            FControl->SetCaption(Value);
    }
    void SetFont(ThtFont& Font) override { FControl->SetFont(&Font); }
    TColor Color() const override { return FControl->Color(); }
    void SetColor(TColor Value) override {
        // clNone means that no colour was given, so the control keeps the one it has.
        if (Value == clNone) return;
        if (FPanel) FPanel->SetColor(Value);
        FControl->SetColor(Value);
    }
    // The document and the controls have separate style element types; this pair of methods
    // converts on the way out and on the way in.
    ThtStyleElements StyleElements() const override { return DocumentStyleElements(FControl->StyleElements()); }
    void SetStyleElements(ThtStyleElements Value) override {
        if (FPanel) FPanel->SetStyleElements(ControlStyleElements(Value));
        FControl->SetStyleElements(ControlStyleElements(Value));
    }
    bool Border() const override {
        if (auto* List = dynamic_cast<TListBox*>(FControl)) return List->BorderStyle() == bsSingle;
        // Controls that are neither list box nor edit report a border, although SetBorder leaves
        // them untouched.
        return !Edit() || Edit()->BorderStyle() == bsSingle;
    }
    void SetBorder(bool Value) override {
        if (auto* List = dynamic_cast<TListBox*>(FControl)) List->SetBorderStyle(Value ? bsSingle : bsNone);
        if (Edit()) Edit()->SetBorderStyle(Value ? bsSingle : bsNone);
    }
    bool ReadOnly() const override { return Edit() && Edit()->ReadOnly(); }
    void SetReadOnly(bool Value) override {
        if (Edit()) Edit()->SetReadOnly(Value);
    }
    int32_t MaxLength() const override { return Edit() ? Edit()->MaxLength() : 0; }
    void SetMaxLength(int32_t Value) override {
        if (Edit()) Edit()->SetMaxLength(Value);
    }
    Char PasswordChar() const override { return Edit() ? Edit()->PasswordChar() : 0; }
    void SetPasswordChar(Char Value) override {
        if (Edit()) Edit()->SetPasswordChar(Value);
    }
    String TextHint() const override {
        // The memo is tested before Edit() because its hint is the string list that ThtMemo paints
        // itself, not the TextHint property of an edit.
        if (auto* Memo = dynamic_cast<ThtMemo*>(FControl)) return Memo->TextHint()->Text();
        if (Combo()) return Combo()->TextHint();
        return Edit() ? Edit()->TextHint() : String();
    }
    void SetTextHint(const String& Value) override {
        if (auto* Memo = dynamic_cast<ThtMemo*>(FControl)) {
            Memo->TextHint()->SetText(Value);
            // The hint is drawn only while handling a paint message, so a new text needs a repaint
            // to show.
            Memo->Invalidate();
        } else if (Combo()) {
            Combo()->SetTextHint(Value);
        } else if (Edit()) {
            Edit()->SetTextHint(Value);
        }
    }
    void Select(int32_t Start, int32_t Length) override {
        if (!Edit()) return;
        // The start is set before the length, since the length counts from it.
        Edit()->SetSelStart(Start);
        Edit()->SetSelLength(Length);
    }
    void SetWordWrap(bool Value) override {
        if (auto* Memo = dynamic_cast<TMemo*>(FControl)) {
            Memo->SetWordWrap(Value);
            // Wrapped lines cannot run past the right edge, so a horizontal bar is needed only
            // without wrapping.
            Memo->SetScrollBars(Value ? ssVertical : ssBoth);
        }
    }
    int32_t LineCount() const override {
        auto* Memo = dynamic_cast<TMemo*>(FControl);
        return Memo ? Memo->LineCount() : 0;
    }
    String Line(int32_t Index) const override {
        auto* Memo = dynamic_cast<TMemo*>(FControl);
        return Memo ? Memo->Lines(Index) : String();
    }
    bool Checked() const override {
        if (auto* Radio = dynamic_cast<TRadioButton*>(FControl)) return Radio->Checked();
        auto* Box = dynamic_cast<TCheckBox*>(FControl);
        return Box && Box->Checked();
    }
    void SetChecked(bool Value) override {
        if (auto* Radio = dynamic_cast<TRadioButton*>(FControl)) Radio->SetChecked(Value);
        if (auto* Box = dynamic_cast<TCheckBox*>(FControl)) Box->SetChecked(Value);
    }

    void SetItems(const std::vector<String>& Items) override {
        TStrings* Strings = List() ? List()->Items() : Combo() ? Combo()->Items() : nullptr;
        if (!Strings) return;
        // The guard lives to the end of the function, so clearing and refilling fall within one
        // update of the list.
        const TUpdateGuard Update(*Strings);
        Strings->Clear();
        for (const String& Item : Items) Strings->Add(Item);
    }
    int32_t ItemCount() const override {
        if (List()) return List()->Count();
        return Combo() ? Combo()->Items()->Count() : 0;
    }
    String Item(int32_t Index) const override {
        TStrings* Strings = List() ? List()->Items() : Combo() ? Combo()->Items() : nullptr;
        // An index outside the list gives an empty string, as does a control without items.
        return Strings && Index >= 0 && Index < Strings->Count() ? (*Strings)[Index] : String();
    }
    int32_t ItemIndex() const override {
        if (List()) return List()->ItemIndex();
        return Combo() ? Combo()->ItemIndex() : -1;
    }
    void SetItemIndex(int32_t Value) override {
        if (List()) List()->SetItemIndex(Value);
        if (Combo()) Combo()->SetItemIndex(Value);
    }
    bool Selected(int32_t Index) const override {
        if (List()) return List()->Selected(Index);
        // A combo box with nothing chosen has ItemIndex -1; without the test for Index >= 0,
        // asking about -1 would then answer true.
        return Combo() && Index >= 0 && Combo()->ItemIndex() == Index;
    }
    void SetSelected(int32_t Index, bool Value) override {
        // Only a list box can mark items one by one; the choice in a combo box is set through
        // SetItemIndex.
        if (List()) List()->SetSelected(Index, Value);
    }
    int32_t TopIndex() const override { return List() ? List()->TopIndex() : 0; }
    void SetTopIndex(int32_t Value) override {
        if (List()) List()->SetTopIndex(Value);
    }
    bool MultiSelect() const override { return List() && List()->MultiSelect(); }
    void SetMultiSelect(bool Value) override {
        if (!List()) return;
        List()->SetMultiSelect(Value);
        // Extended selection goes along with multiple selection, so that ranges can be picked with
        // Shift and single items with Ctrl.
        List()->SetExtendedSelect(Value);
    }

    // The control itself, for a radio button the button and not its panel. It stays owned by this
    // object.
    TWinControl* Control() const { return FControl; }

private:
    static TWinControl* MakeControl(TFormWindowKind Kind) {
        switch (Kind) {
        case fwEdit: return new ThtEdit(nullptr);
        case fwMemo: return new ThtMemo(nullptr);
        case fwButton: return new TBitBtn(nullptr);
        case fwCheckBox: return new TFormCheckBox(nullptr);
        case fwRadioButton: return new TFormRadioButton(nullptr);
        case fwListBox: return new TListBox(nullptr);
        case fwComboBox: return new ThtComboBox(nullptr);
        }
        return nullptr;
    }
    // What sits on the paint panel: the radio button's panel, else the control.
    TWinControl* Placed() const { return FPanel ? FPanel : FControl; }
    TCustomEdit* Edit() const { return dynamic_cast<TCustomEdit*>(FControl); }
    TListBox* List() const { return dynamic_cast<TListBox*>(FControl); }
    TComboBox* Combo() const { return dynamic_cast<TComboBox*>(FControl); }

    TFormWindowKind FKind;
    TWinControl* FControl;
    TFormRadioPanel* FPanel = nullptr;  // only a radio button's
    // Kept for the mouse and key closures, which look their handler up here on each call.
    TFormWindowEvents FEvents;
};

void TFormWindow::SetEvents(const TFormWindowEvents& Events) {
    FEvents = Events;
    // Wraps a handler so that it receives this window in place of the frame's sender. An empty
    // handler becomes nullptr, which is how SetEvents({}) unhooks the control.
    const auto Notify = [this](const TFormWindowEvents::TNotify& Handler) -> TNotifyEvent {
        if (!Handler) return nullptr;
        return [this, Handler](TObject*) { Handler(this); };
    };
    FControl->OnEnter = Notify(FEvents.OnEnter);
    FControl->OnExit = Notify(FEvents.OnExit);
    FControl->OnClick = Notify(FEvents.OnClick);
    // Opening the list of a combo box counts as a click too, in addition to the control's own
    // OnClick.
    if (auto* Combo = dynamic_cast<TComboBox*>(FControl)) Combo->OnDropDown = Notify(FEvents.OnClick);
    FControl->OnMouseMove = nullptr;
    if (FEvents.OnMouseMove)
        FControl->OnMouseMove = [this](TObject*, TShiftState Shift, int X, int Y) {
            FEvents.OnMouseMove(this, Shift, X, Y);
        };
    FControl->OnKeyPress = nullptr;
    if (FEvents.OnKeyPress)
        FControl->OnKeyPress = [this](TObject*, Char& Key) { FEvents.OnKeyPress(this, Key); };
    FControl->OnKeyDown = nullptr;
    if (FEvents.OnKeyDown)
        FControl->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
            // The key travels through a copy of the interface's type and is written back, so a
            // handler that sets it to 0 has used the key up for the control as well.
            uint16_t K = Key;
            FEvents.OnKeyDown(this, K, Shift);
            Key = K;
        };
}

}  // namespace

std::unique_ptr<IFormControlWindow> CreateFormWindow(TFormWindowKind Kind, TWinControl* Panel) {
    return std::make_unique<TFormWindow>(Kind, Panel);
}

// Gives nullptr for a null Window and for any other implementation of the interface, so callers
// have to test the result.
TWinControl* WindowControl(IFormControlWindow* Window) {
    auto* Windowed = dynamic_cast<TFormWindow*>(Window);
    return Windowed ? Windowed->Control() : nullptr;
}

// ---- Boxes of printed controls -------------------------------------------------------

void FillRectColored(TCanvas* Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color) {
    TBrush* Brush = Canvas->Brush();
    const TColor OldColor = Brush->Color();
    const TBrushStyle OldStyle = Brush->Style();
    Brush->SetStyle(bsSolid);
    Brush->SetColor(Color);
    Canvas->FillRect(TRect{X1, Y1, X2, Y2});
    // The colour is put back while the brush is still solid, and the old style follows last.
    Brush->SetColor(OldColor);
    Brush->SetStyle(OldStyle);
}

void FormControlRect(TCanvas* Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Raised, bool Mono,
                     bool Disabled, TColor Color, const ThtColorMap& ColorToRGB) {
    HDC DC = Canvas->Handle();
    // Mono alone is not enough: the device must also have a single plane of one bit per pixel.
    // Otherwise the box is drawn in colour.
    const bool MonoDevice = Mono && GetDeviceCaps(DC, BITSPIXEL) == 1 && GetDeviceCaps(DC, PLANES) == 1;
    // The right and bottom edges are exclusive. For a box from 0, 0 to 100, 20 the frame lines run
    // along 99 and 19, inside the box.
    --X2;
    --Y2;
    TPen* Pen = Canvas->Pen();
    const int32_t OldWidth = Pen->Width();
    const TPenStyle OldStyle = Pen->Style();
    const auto Themed = [&](TColor C) { return ColorToRGB(C, htseClient); };
    FillRectColored(Canvas, X1, Y1, X2, Y2, MonoDevice ? clWhite : Themed(Disabled ? clBtnFace : Color));
    Pen->SetStyle(psInsideFrame);
    if (MonoDevice) {
        Pen->SetWidth(1);
        Pen->SetColor(clBlack);
    } else {
        Pen->SetWidth(2);
        Pen->SetColor(Themed(Raised ? clBtnHighlight : clBtnShadow));
    }
    // The first stroke goes from bottom left over top left to top right, the second over bottom
    // right back to the start. Light above and shadow below makes the box look raised; swapping
    // the two colours makes it look sunken.
    Canvas->MoveTo(X1, Y2);
    Canvas->LineTo(X1, Y1);
    Canvas->LineTo(X2, Y1);
    Pen->SetColor(MonoDevice ? clSilver : Themed(Raised ? clBtnShadow : clBtnHighlight));
    Canvas->LineTo(X2, Y2);
    Canvas->LineTo(X1, Y2);
    Pen->SetStyle(OldStyle);
    Pen->SetWidth(OldWidth);
}
