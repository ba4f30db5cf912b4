/*
 * Builds the overlay windows from small factory helpers and handles the window messages that set
 * them apart from ordinary forms. Constructors lay out controls at design size and wire events;
 * the OnCreate and OnShow handlers later start clocks, apply scaled sizes and raise windows. A
 * clock tick takes the local time, formats it with cached locale settings and writes a caption.
 * Messages go from a concrete form through TIndicatorForm and TOverlayForm to TForm, and a level
 * may stop one or act after its base. Since previews share classes with the live indicators, the
 * global pointers tell which instance may save its place or react to being shown.
 */
#include "Overlays.h"

#include <algorithm>

#include "DM.h"
#include "IndicatorPlatform.h"
#include "MainWindow.h"
#include "Startup.h"

// Read in CreateParams and in TfLangInfo::FormShow, not in the constructors, so it has to stay set
// until the overlays' windows have been made and shown.
bool IsCreatingOverlays = false;
TfLangInfo* fLangInfo = nullptr;
TfLangInfoMouse* fLangInfoMouse = nullptr;
TfLangInfo* fLangInfoPreview = nullptr;
TfLangInfoMouse* fLangInfoMousePreview = nullptr;
TfLangInfoCaret* fLangInfoCaret = nullptr;
TfDesktopBorder* WorkareaBorders[4] = {};
TfDesktopBorder* TaskbarBorders[4] = {};

void SetSegoeFont(TControl* Control, int32_t Height, TFontStyles Style) {
    TFont* Font = Control->Font();
    Font->SetName(L"Segoe UI");
    // A negative font height asks for the character height without the internal leading, so a
    // Height of 12 is stored as -12.
    Font->SetHeight(-Height);
    Font->SetStyle(Style);
}

namespace {

// The interval of the clocks; their ticks also keep the idle-time updates going.
constexpr uint32_t ClockInterval = 200;
// Move by dragging: SC_MOVE with the caption-drag code.
constexpr WPARAM SC_DRAGMOVE = 0xF012;

// Parent serves as owner as well as visual parent, so the panel's lifetime is tied to it and
// callers can keep plain pointers.
TPanel* NewPanel(TWinControl* Parent, TAlign Align, TColor Color) {
    auto* Panel = new TPanel(Parent);
    Panel->SetBevelOuter(bvNone);
    Panel->SetColor(Color);
    Panel->SetParent(Parent);
    Panel->SetAlign(Align);
    return Panel;
}

// A panel of Parent at design bounds.
TPanel* NewPanel(TWinControl* Parent, const TRect& Bounds, TColor Color) {
    // Created with alNone because an aligned panel would lose its own bounds. Bounds(6, 17, 29,
    // 4), for instance, spans x 6 to 35 and y 17 to 21, and goes in as width 29 and height 4.
    TPanel* Panel = NewPanel(Parent, alNone, Color);
    Panel->SetBounds(Bounds.left, Bounds.top, RectWidth(Bounds), RectHeight(Bounds));
    return Panel;
}

// A panel of Parent aligned to a side, Size design pixels across it.
TPanel* NewEdgePanel(TWinControl* Parent, TAlign Align, int32_t Size, TColor Color) {
    TPanel* Panel = NewPanel(Parent, Align, Color);
    // Alignment dictates the extent along the side, so Size sets just the other one: the height of
    // a top or bottom panel, the width of a left or right one.
    if (Align == alTop || Align == alBottom)
        Panel->SetHeight(Size);
    else
        Panel->SetWidth(Size);
    return Panel;
}

// Places the top left corner and sets no size, unlike NewLangLabel, which turns autosizing off and
// fixes the full bounds.
TLabel* NewLabel(TWinControl* Parent, int32_t X, int32_t Y, const String& Caption, int32_t FontHeight,
                 TFontStyles Style = {}) {
    auto* Label = new TLabel(Parent);
    Label->SetParent(Parent);
    SetSegoeFont(Label, FontHeight, Style);
    Label->SetCaption(Caption);
    Label->SetLeft(X);
    Label->SetTop(Y);
    return Label;
}

// The language label: its caption beside a flag of Flags, at design bounds,
// in bold.
TSkLabel* NewLangLabel(TWinControl* Parent, const TRect& Bounds, int32_t FontHeight, TCustomImageList* Flags) {
    auto* Label = new TSkLabel(Parent);
    Label->SetParent(Parent);
    // Turned off before the bounds are set, so that a later caption or flag cannot resize the
    // label.
    Label->SetAutoSize(false);
    SetSegoeFont(Label, FontHeight, {fsBold});
    Label->SetImages(Flags);
    Label->SetBounds(Bounds.left, Bounds.top, RectWidth(Bounds), RectHeight(Bounds));
    return Label;
}

// The timer comes back stopped, so no tick can reach a form whose controls are still being built.
// FormCreate, RestartAutoHide or StartClocks enables it later.
TTimer* NewTimer(TComponent* Owner, uint32_t Interval, TNotifyEvent OnTimer) {
    auto* Timer = new TTimer(Owner);
    Timer->SetEnabled(false);
    Timer->SetInterval(Interval);
    Timer->SetOnTimer(std::move(OnTimer));
    return Timer;
}

// A clock, ticked by the application's loop: an idle program wakes for
// nothing else.
TTimer* NewClock(TComponent* Owner, TNotifyEvent OnTimer) {
    TTimer* Clock = NewTimer(Owner, ClockInterval, std::move(OnTimer));
    Clock->SetLoopTicked(true);
    return Clock;
}

TPngSpeedButton* NewButton(TWinControl* Parent, int32_t X, const String& Hint, int32_t ImageIndex) {
    auto* Button = new TPngSpeedButton(Parent);
    Button->SetParent(Parent);
    // Two buttons at X 1 and 26 leave a gap of 2 pixels, since the first ends at 1 + 23 = 24, and
    // the second ends at 49 within the 50-pixel panel.
    Button->SetBounds(X, 0, 23, 22);
    Button->SetFlat(true);
    Button->SetHint(Hint);
    // The image list belongs to DM, which therefore has to exist before an indicator is
    // constructed.
    Button->SetImages(DM->IL_16);
    Button->SetImageIndex(ImageIndex);
    return Button;
}

// The current local time.
TDateTime LocalNow() {
    SYSTEMTIME T;
    GetLocalTime(&T);
    // The date counts whole days and the time is a fraction of one, so the sum is the full moment:
    // 18:00 adds 0.75.
    return EncodeDate(T.wYear, T.wMonth, T.wDay) + EncodeTime(T.wHour, T.wMinute, T.wSecond, T.wMilliseconds);
}

// A clock caption: the time in Format with one blank on either side.
String ClockCaption(const String& Format, TDateTime Time) {
    return L" " + FormatDateTime(Format, Time, UserFormatSettings()) + L" ";
}

TFormatSettings ReadUserFormatSettings() {
    TFormatSettings Settings;
    wchar_t Text[80];
    // A failed query returns 0 and leaves the default already in Settings. Separators are single
    // characters, so a locale's longer text is cut to its first one: ". " becomes ".".
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, Text, std::size(Text)) > 0) Settings.TimeSeparator = Text[0];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, Text, std::size(Text)) > 0) Settings.DateSeparator = Text[0];
    // The month constants are consecutive, so Month 0 reads January and 11 reads December. A name
    // that cannot be read keeps its default without affecting the others.
    for (LCTYPE Month = 0; Month < 12; ++Month) {
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + Month, Text, std::size(Text)) > 0)
            Settings.ShortMonthNames[Month] = Text;
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + Month, Text, std::size(Text)) > 0)
            Settings.LongMonthNames[Month] = Text;
    }
    return Settings;
}

// Read once: the clocks format the time several times a second.
TFormatSettings& UserFormats() {
    static TFormatSettings Formats = ReadUserFormatSettings();
    return Formats;
}

void MakeTopmost(TCustomForm* Form) {
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros meaningless; without them the window would
    // jump to the corner and shrink to nothing.
    SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

const TFormatSettings& UserFormatSettings() { return UserFormats(); }

// Assigns into the same static object, so references already handed out by UserFormatSettings stay
// valid and show the new values.
void RefreshUserFormatSettings() { UserFormats() = ReadUserFormatSettings(); }

void SetStayOnTop(TCustomForm* Form, bool Value) {
    SetWindowPos(Form->Handle(), Value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SetOverlayShown(TCustomForm* Form, bool Shown) {
    constexpr UINT Keep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    // The show or hide flag comes back to the window in WM_WINDOWPOSCHANGED, which is how
    // TfLangInfoMouse::Dispatch learns that its clock must start or stop.
    SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, Keep | (Shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void KeepOnWorkArea(TCustomForm* Form, TPoint At) {
    const TRect Area = IndicatorPlatform().WorkAreaAt(At);
    // The far edge is limited first and the near edge last, so the near one wins. On an area from
    // 0 to 1920, a form 200 wide at 1800 moves to 1720; one 2000 wide gets -80 from the inner step
    // and then 0.
    const int32_t Left = std::max<int32_t>(std::min<int32_t>(Form->Left(), Area.right - Form->Width()), Area.left);
    const int32_t Top = std::max<int32_t>(std::min<int32_t>(Form->Top(), Area.bottom - Form->Height()), Area.top);
    Form->SetBounds(Left, Top, Form->Width(), Form->Height());
}

void RestartAutoHide(TTimer* Timer, int32_t Seconds, bool Enable) {
    // Stopping first makes the full period count from now even if the timer was already running.
    // Seconds must not be negative, because the unsigned cast would turn it into a huge interval.
    Timer->SetEnabled(false);
    Timer->SetInterval(static_cast<uint32_t>(Seconds) * 1000);
    Timer->SetEnabled(Enable);
}

void StartClocks(std::span<TTimer* const> Clocks) {
    // A running timer would keep its own phase.
    for (TTimer* Clock : Clocks) Clock->SetEnabled(false);
    for (TTimer* Clock : Clocks) Clock->SetEnabled(true);
    // Calls the handlers directly, so the captions are right at once instead of after the first
    // 200 ms. Every timer passed in therefore needs a handler.
    for (TTimer* Clock : Clocks) Clock->OnTimer()(Clock);
}

// ---- TOverlayForm -----------------------------------------------------------

TOverlayForm::TOverlayForm(TComponent* AOwner) : TForm(AOwner) {}

void TOverlayForm::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    if (Parent()) return;  // embedded in a page
    // No caption and no frame.
    Params.Style = (Params.Style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP;
    // Forms made while the flag is clear stop here, keeping the owner and extended style that
    // TForm chose.
    if (!IsCreatingOverlays) return;
    // Without an owner the overlay is not hidden when the settings window is minimised. The
    // assignment below replaces all extended styles, and WS_EX_TOOLWINDOW keeps the overlay off
    // the taskbar and out of Alt+Tab.
    Params.WndParent = nullptr;
    Params.ExStyle = WS_EX_TOOLWINDOW;
}

void TOverlayForm::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_SHOWINGCHANGED && !Parent()) {
        // Takes the place of TForm's own handling, which is why the message must not be passed on.
        // Embedded forms skip this branch and are shown the usual way.
        ShowWindow(FHandle, Message.WParam ? SW_SHOWNOACTIVATE : SW_HIDE);
        return;
    }
    TForm::Dispatch(Message);
}

// Asking changes nothing: the end may yet be cancelled.
void TOverlayForm::WMQueryEndSession(TMessage& Message) { Message.Result = 1; }

// Once the session really ends no update pass may run; a cancelled end leaves
// the idle handler to the settings window, which attaches it again.
void TOverlayForm::WMEndSession(TMessage& Message) {
    if (Message.WParam) Application->OnIdle = nullptr;
    Message.Result = 1;
}

// ---- TIndicatorForm ---------------------------------------------------------

TIndicatorForm::TIndicatorForm(TComponent* AOwner) : TOverlayForm(AOwner) {
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TIndicatorForm::Dispatch(TMessage& Message) {
    TOverlayForm::Dispatch(Message);
    // The base class has handled the change by now. The handle check matters because constructors
    // set colours before any window exists.
    if (Message.Msg == CM_COLORCHANGED && HandleAllocated())
        RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Refuses requests such as Alt+F4. The end of a session is answered separately in TOverlayForm, so
// this refusal does not hold up a shutdown.
void TIndicatorForm::FormCloseQuery(TObject*, bool& CanClose) { CanClose = false; }

void TIndicatorForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbLeft) return;
    // The pressed control holds the mouse capture, and the system's move loop can follow the
    // pointer only after it is released. The send below returns when the drag is over.
    ReleaseCapture();
    SendMessageW(Handle(), WM_SYSCOMMAND, SC_DRAGMOVE, 0);
}

void TIndicatorForm::DragBy(std::initializer_list<TControl*> Controls) {
    for (TControl* Control : Controls)
        Control->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
            FormMouseDown(Sender, Button, Shift, X, Y);
        };
}

// ---- TfLangInfo -------------------------------------------------------------

TfLangInfo::TfLangInfo(TComponent* AOwner) : TIndicatorForm(AOwner) {
    SetBounds(0, 0, 200, 30);
    SetSegoeFont(this, 12);
    SetShowHint(true);

    // CreateParams strips the system frame, so these four docked strips, 2 pixels thick, draw the
    // border.
    PanelBorderT = NewEdgePanel(this, alTop, 2, clBlack);
    PanelBorderB = NewEdgePanel(this, alBottom, 2, clBlack);
    PanelBorderL = NewEdgePanel(this, alLeft, 2, clBlack);
    PanelBorderR = NewEdgePanel(this, alRight, 2, clBlack);

    Panel_Caps_Nums = NewEdgePanel(this, alLeft, 79, clBtnFace);
    L_CAPS = NewLabel(Panel_Caps_Nums, 6, 2, L"CAPS", 12);
    L_NUM = NewLabel(Panel_Caps_Nums, 43, 2, L"NUM", 12);
    // A lamp is a bar 4 pixels high that shares its label's left edge, 6 or 43. The colours given
    // here are starting values.
    Panel_CapsInd = NewPanel(Panel_Caps_Nums, Bounds(6, 17, 29, 4), clGray);
    Panel_NumInd = NewPanel(Panel_Caps_Nums, Bounds(43, 17, 29, 4), clLime);
    L_Lang = NewLangLabel(this, Bounds(85, 3, 58, 22), 16, DM->IL_Flag25);

    // Time and date start beyond the form's 200 by 30 area, so they stay out of sight until they
    // are moved or the form grows.
    Panel_Time = NewPanel(this, Bounds(304, 36, 80, 26), clBlack);
    SetSegoeFont(Panel_Time, 16, {fsBold});
    // TColor holds its bytes as blue, green, red: 0xD4FF7F is red 7F, green FF, blue D4, a light
    // aquamarine.
    Panel_Time->Font()->SetColor(0xD4FF7F);
    Panel_Date = NewPanel(this, Bounds(304, 68, 160, 26), clBlack);
    SetSegoeFont(Panel_Date, 16, {fsBold});
    Panel_Date->Font()->SetColor(0xFACE87);

    PanelR = NewEdgePanel(this, alRight, 50, clBtnFace);
    PanelR->SetParentColor(true);
    btnDemo = NewButton(PanelR, 1, L"Settings", 3);
    btnDemo->OnClick = [this](TObject* Sender) { btnDemoClick(Sender); };
    btnMenu = NewButton(PanelR, 26, L"Tools", 2);
    btnMenu->OnClick = [this](TObject* Sender) { btnMenuClick(Sender); };

    TimerTime = NewClock(this, [this](TObject* Sender) { TimerTimeTimer(Sender); });

    // PanelR and its buttons are left out, so that a press there remains a click and does not
    // start a move.
    DragBy({this, Panel_Time, Panel_Date, L_CAPS, L_NUM, L_Lang, Panel_CapsInd, Panel_NumInd});
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnAfterMonitorDpiChanged = [this](TObject* Sender, int OldDPI, int NewDPI) {
        FormAfterMonitorDpiChanged(Sender, OldDPI, NewDPI);
    };
}

// A top-level window hears of changed regional settings; the clocks of
// every indicator and preview follow them from their next tick.
void TfLangInfo::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_SETTINGCHANGE) RefreshUserFormatSettings();
    // The menu opens at the pointer, even when the keyboard asked for it. Returning keeps the base
    // class from handling the request too.
    if (Message.Msg == WM_CONTEXTMENU) {
        TPoint At;
        GetCursorPos(&At);
        DM->PopupMenu->Popup(At.x, At.y);
        return;
    }
    // The file keeps the desktop indicator's place from the moment a drag
    // ends; the preview's place is its page's.
    if (Message.Msg == WM_EXITSIZEMOVE && this == fLangInfo) SaveAppSettings();
    TIndicatorForm::Dispatch(Message);
}

void TfLangInfo::FormCreate(TObject*) {
    TimerTime->SetEnabled(true);
    LedOffColor = 0x808080;
    LedOnColor = 0x00FF00;
    btnDemo->SetImageIndex(3);
}

void TfLangInfo::FormShow(TObject*) {
    // The flag is clear for a preview, which must not be raised above other windows from inside
    // its page.
    if (IsCreatingOverlays) MakeTopmost(this);
}

void TfLangInfo::FormAfterMonitorDpiChanged(TObject*, int, int) {
    if (fLangInfo) fLangInfo->SetHeight(ScaleByDpi(30));
}

void TfLangInfo::TimerTimeTimer(TObject*) {
    // Both captions come from one reading, so time and date cannot disagree around midnight.
    const TDateTime Now = LocalNow();
    Panel_Time->SetCaption(ClockCaption(L"hh:nn:ss", Now));
    Panel_Date->SetCaption(ClockCaption(L"d mmmm yyyy", Now));
}

void TfLangInfo::btnMenuClick(TObject*) {
    // The point is the button's bottom left corner in screen coordinates, so the menu drops down
    // beneath it.
    const TPoint At = btnMenu->ClientToScreen(Point(0, btnMenu->Height()));
    DM->PopupMenu->Popup(At.x, At.y);
}

void TfLangInfo::btnDemoClick(TObject*) {
    if (fMain) fMain->ShowSettingsPage(0);
}

// ---- TfLangInfoMouse --------------------------------------------------------

TfLangInfoMouse::TfLangInfoMouse(TComponent* AOwner) : TIndicatorForm(AOwner) {
    SetBounds(0, 0, 200, 40);
    SetColor(0xF0FBFF);
    SetSegoeFont(this, 11);

    PanelBorderT = NewEdgePanel(this, alTop, 1, clBlack);
    PanelBorderB = NewEdgePanel(this, alBottom, 1, clBlack);
    PanelBorderL = NewEdgePanel(this, alLeft, 1, clBlack);
    PanelBorderR = NewEdgePanel(this, alRight, 1, clBlack);
    // Left unaligned here; FormCreate stretches it over the space inside the border strips.
    PanelMain = NewPanel(this, alNone, 0xF0FBFF);
    PanelMain->SetParentColor(true);
    PanelMainInfo = NewPanel(PanelMain, alClient, 0xF0FBFF);
    PanelMainInfo->SetParentColor(true);

    Panel_Caps_Nums_Lang = NewEdgePanel(PanelMainInfo, alLeft, 66, 0xF0FBFF);
    Panel_Caps_Nums_Lang->SetParentColor(true);
    L_CAPS = NewLabel(Panel_Caps_Nums_Lang, 2, 0, L"CAPS", 11);
    L_NUM = NewLabel(Panel_Caps_Nums_Lang, 35, 0, L"NUM", 11);
    Panel_CapsInd = NewPanel(Panel_Caps_Nums_Lang, Bounds(2, 15, 29, 4), clGray);
    Panel_NumInd = NewPanel(Panel_Caps_Nums_Lang, Bounds(34, 15, 29, 4), clLime);
    L_Lang = NewLangLabel(Panel_Caps_Nums_Lang, Bounds(5, 20, 53, 17), 11, DM->IL_Flag16);
    L_Lang->Font()->SetColor(clBlack);

    L_WindowClass = NewLabel(PanelMainInfo, 73, 2, L"", 11, {fsBold});
    L_WindowClass->SetTransparent(true);
    L_AppName = NewLabel(PanelMainInfo, 73, 15, L"", 11, {fsBold});
    L_AppName->SetTransparent(true);
    L_Time = NewLabel(PanelMainInfo, 73, 31, L"", 13, {fsBold});
    L_Time->SetColor(clBlack);
    L_Time->Font()->SetColor(0xFACE87);

    TimerTime = NewClock(this, [this](TObject* Sender) { TimerTimeTimer(Sender); });
    // The 3000 ms are a starting value that RestartAutoHide replaces with the requested seconds.
    TimerAutoHide = NewTimer(this, 3000, [this](TObject* Sender) { TimerAutoHideTimer(Sender); });

    // PanelMain can be missing from this list because PanelMainInfo fills it and receives the
    // presses.
    DragBy({this, PanelMainInfo, Panel_Caps_Nums_Lang, L_CAPS, L_NUM, L_Lang, L_WindowClass, L_AppName, L_Time,
            Panel_CapsInd, Panel_NumInd});
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnAfterMonitorDpiChanged = [this](TObject* Sender, int OldDPI, int NewDPI) {
        FormAfterMonitorDpiChanged(Sender, OldDPI, NewDPI);
    };
}

void TfLangInfoMouse::Dispatch(TMessage& Message) {
    TIndicatorForm::Dispatch(Message);
    // Previews leave here, so showing or hiding one does not disturb the live clocks.
    if (Message.Msg != WM_WINDOWPOSCHANGED || this != fLangInfoMouse) return;
    // A plain move or resize carries neither flag, so following the pointer does not restart the
    // clocks. The WINDOWPOS belongs to the message and must not be kept beyond it.
    const UINT Flags = reinterpret_cast<const WINDOWPOS*>(Message.LParam)->flags;
    if (Flags & SWP_HIDEWINDOW) TimerTime->SetEnabled(false);
    if ((Flags & SWP_SHOWWINDOW) && fMain) fMain->RunClocks();
}

void TfLangInfoMouse::ShowTime(bool Shown) {
    // An unchanged state ends here; otherwise repeated calls would keep restarting the clocks. The
    // label is switched before RunClocks, so that its new state is already in place.
    if (L_Time->Visible() == Shown) return;
    L_Time->SetVisible(Shown);
    if (fMain) fMain->RunClocks();
}

void TfLangInfoMouse::FormCreate(TObject*) {
    PanelMain->SetAlign(alClient);
    L_AppName->SetCaption(L"");
    L_WindowClass->SetCaption(L"");
    TimerTime->SetEnabled(true);
    LedOffColor = 0x808080;
    LedOnColor = 0x00FF00;
}

void TfLangInfoMouse::FormShow(TObject*) {
    const int32_t Line = ScaleByDpi(1);
    PanelBorderT->SetHeight(Line);
    PanelBorderB->SetHeight(Line);
    PanelBorderL->SetWidth(Line);
    PanelBorderR->SetWidth(Line);
    MakeTopmost(this);
    // The column stays aligned to the left of the panel inside the frame,
    // so that it keeps the panel's height as the indicator is sized.
    L_WindowClass->SetTop(PanelBorderT->Height());
    // The labels are stacked from the top down, each placed from the one before, so the order
    // matters. With a 1-pixel border and labels 13 high, the tops become 1, 14 and 27, replacing
    // the constructor's values.
    L_AppName->SetTop(L_WindowClass->Top() + L_WindowClass->Height());
    L_Time->SetTop(L_AppName->Top() + L_AppName->Height());
}

void TfLangInfoMouse::FormAfterMonitorDpiChanged(TObject*, int, int) {
    if (fLangInfoMouse) fLangInfoMouse->SetHeight(ScaleByDpi(40));
}

void TfLangInfoMouse::TimerTimeTimer(TObject*) { L_Time->SetCaption(ClockCaption(L"hh:mm:ss", LocalNow())); }

void TfLangInfoMouse::TimerAutoHideTimer(TObject*) {
    // Makes the timer fire once per start. Hiding the window below also stops the clock, by way of
    // Dispatch.
    TimerAutoHide->SetEnabled(false);
    if (fLangInfoMouse) SetOverlayShown(fLangInfoMouse, false);
}

// ---- TfLangInfoCaret --------------------------------------------------------

TfLangInfoCaret::TfLangInfoCaret(TComponent* AOwner) : TIndicatorForm(AOwner) {
    SetBounds(0, 0, 110, 20);
    SetSegoeFont(this, 11);
    // Text begins at 20 to leave room for the flag, which is no control but is painted by
    // FormPaint.
    L_Lang = NewLabel(this, 20, 2, L"US", 11, {fsBold});
    L_CAPS = NewLabel(this, 42, 2, L"CAPS", 11, {fsBold});
    L_NUM = NewLabel(this, 75, 2, L"NUM", 11, {fsBold});
    TimerAutoHide = NewTimer(this, 3000, [this](TObject* Sender) { TimerAutoHideTimer(Sender); });

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnPaint = [this](TObject* Sender) { FormPaint(Sender); };
    OnAfterMonitorDpiChanged = [this](TObject* Sender, int OldDPI, int NewDPI) {
        FormAfterMonitorDpiChanged(Sender, OldDPI, NewDPI);
    };
}

void TfLangInfoCaret::FormCreate(TObject*) {
    SetHeight(ScaleByDpi(20));
    LedOffColor = 0x808080;
    LedOnColor = 0x00FF00;
}

void TfLangInfoCaret::FormShow(TObject*) { MakeTopmost(this); }

void TfLangInfoCaret::FormAfterMonitorDpiChanged(TObject*, int, int) { SetHeight(ScaleByDpi(20)); }

void TfLangInfoCaret::FormPaint(TObject*) {
    if (!fLangInfoCaret) return;
    TCanvas* C = Canvas();
    const TRect R = fLangInfoCaret->ClientRect();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->FillRect(R);
    // FrameRect draws with the brush, so the colour changes between the white fill and the grey
    // outline. The fill comes first because it would cover the outline.
    C->Brush()->SetColor(clGray);
    C->FrameRect(R);
    // The choice follows the current height: the design height of 20 takes IL_Flag16, while
    // anything above the scaled 25 takes IL_Flag25.
    TPngImageList* Flags = Height() <= ScaleByDpi(25) ? DM->IL_Flag16 : DM->IL_Flag25;
    Flags->Draw(C, ScaleByDpi(2), ScaleByDpi(1), FlagIndex, true);
}

// Ends the countdown and leaves the window's visibility as it is, unlike the mouse indicator's
// handler.
void TfLangInfoCaret::TimerAutoHideTimer(TObject*) { TimerAutoHide->SetEnabled(false); }

// ---- TfDesktopBorder --------------------------------------------------------

TfDesktopBorder::TfDesktopBorder(TComponent* AOwner) : TOverlayForm(AOwner) {
    // The strip has no controls and no paint handler, so the form's colour is all it shows.
    SetColor(clRed);
}
