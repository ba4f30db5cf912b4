#include "UpdateEngine.h"

#include <algorithm>

#include "DM.h"
#include "IndicatorPlatform.h"
#include "KeyboardLayouts.h"
#include "MainWindow.h"
#include "MouseHook.h"
#include "Settings.h"
#include "Startup.h"

TPoint LastCaretPos{};
int32_t PreviewRepaintCount = 0;

namespace {

// What the background of a language without an entry of its own, and
// without one for "US", shows: the tooltip background system colour.
constexpr TColor NoLangBackground = static_cast<TColor>(0xFF000018);
constexpr TColor NoLangBorder = 0x00FF00;
constexpr TColor CaretLockOn = 0x000000;
constexpr TColor CaretLockOff = 0x808080;

double SecondsBetween(int64_t From, int64_t To) { return static_cast<double>(To - From) / PerfFrequency; }

int32_t RightEdge(const TControl* Control) { return Control->Left() + Control->Width(); }

void SetBold(TFont* Font, bool Bold) {
    TFontStyles Style = Font->Style();
    if (Bold)
        Style.Include(fsBold);
    else
        Style.Exclude(fsBold);
    Font->SetStyle(Style);
}

// The country's colour from a per-language list, else that of the "US"
// entry, else the tooltip background.
TColor LangColorOrUS(const TStringList& List, const String& Country) {
    return LangColor(List, Country, LangColor(List, L"US", NoLangBackground));
}

// ---- Foreground thread and caret ----------------------------------------------

// The foreground thread's GUI information, one request to the window system,
// which names the foreground window (its active window) and the window with
// the focus: a pass asks once, and its layout and caret steps share it. False
// without a foreground window.
bool AskForegroundInfo(GUITHREADINFO& Info) {
    Info = {};
    Info.cbSize = sizeof(Info);
    IndicatorPlatform().GUIThreadInfo(0, Info);
    return Info.hwndActive != nullptr;
}

// The caret a thread's GUI information names, on the screen; (0, 0) without
// a caret window. The place of the focus window's caret accessibility object
// wins, but that of a window of this thread (FocusThread) is not asked for:
// no window of the program answers for its caret, so the system's standard
// object would give the caret the GUI information names, and asking loads the
// accessibility library into the program.
TPoint CaretScreenPos(const GUITHREADINFO& Info, DWORD FocusThread) {
    TIndicatorPlatform& Platform = IndicatorPlatform();
    TPoint Pos{0, 0};
    if (Info.hwndCaret) Pos = Platform.ClientToScreen(Info.hwndCaret, TPoint{Info.rcCaret.left, Info.rcCaret.top});
    TPoint ObjectPos;
    if (Info.hwndFocus && FocusThread != GetCurrentThreadId() && Platform.CaretObjectPos(Info.hwndFocus, ObjectPos))
        Pos = ObjectPos;
    return Pos;
}

// ---- Caret tag --------------------------------------------------------------

void ShowCaretTag(TfLangInfoCaret& Tag, int64_t Now) {
    SetOverlayShown(&Tag, true);
    Tag.ShownAt = Now;
}

// Hiding a tag that is hidden already would only cost the window system's
// work on every pass.
void HideCaretTag(TfLangInfoCaret& Tag) {
    if (IsWindowVisible(Tag.Handle())) SetOverlayShown(&Tag, false);
}

void RestartCaretAutoHide(TfLangInfoCaret& Tag, const TSettings& S) {
    RestartAutoHide(Tag.TimerAutoHide, S.CaretIndicator_AutoHideSec, S.CaretIndicator_IsAutoHide);
}

// Puts the tag beside the caret at (CaretX, CaretY) on the side the settings
// name; any other side leaves it where it is.
void PlaceCaretTag(TfLangInfoCaret& Tag, int32_t Side) {
    const int32_t Gap = ScaleByDpi(10);
    const bool Above = Side == 0 || Side == 1, Left = Side == 0 || Side == 2;
    if (Side < 0 || Side > 3) return;
    Tag.SetTop(Above ? CaretY - Tag.Height() - Gap : CaretY + Tag.Height() + Gap);
    Tag.SetLeft(Left ? CaretX - Tag.Width() - Gap : CaretX + Gap);
}

// The tag moves to a caret that moved to a point off both axes.
// It is sized first, so that it keeps wholly on the caret's work area.
void FollowCaret(TfLangInfoCaret& Tag, const TSettings& S, int64_t Now) {
    RestartCaretAutoHide(Tag, S);
    const int32_t Width = RightEdge(S.CaretIndicator_IsShowCapsNum ? Tag.L_NUM : Tag.L_Lang) + ScaleByDpi(4);
    if (Width != Tag.Width()) {
        Tag.SetWidth(Width);
        Tag.Invalidate();
    }
    PlaceCaretTag(Tag, S.CaretIndicator_Positon);
    KeepOnWorkArea(&Tag, TPoint{CaretX, CaretY});
    Tag.SetAlphaBlend(S.CaretIndicator_IsTransparent);
    Tag.SetAlphaBlendValue(static_cast<uint8_t>(S.CaretIndicator_TransparentValue));
    ShowCaretTag(Tag, Now);
}

// The caret of the foreground thread whose GUI information is Info, its focus
// window in FocusThread.
void UpdateCaretTag(const TSettings& S, int64_t Now, int32_t Flag, const GUITHREADINFO& Info, DWORD FocusThread) {
    TfLangInfoCaret& Tag = *fLangInfoCaret;
    if (!S.CaretIndicator_IsShow) return HideCaretTag(Tag);
    const TPoint Caret = CaretScreenPos(Info, FocusThread);
    if (Caret.x != LastCaretPos.x || Caret.y != LastCaretPos.y) {
        LastCaretPos = Caret;
        CaretX = Caret.x;
        CaretY = Caret.y;
        if (CaretX != 0 && CaretY != 0) FollowCaret(Tag, S, Now);
    } else if (S.CaretIndicator_IsAutoHide && SecondsBetween(Tag.ShownAt, Now) > S.CaretIndicator_AutoHideSec) {
        HideCaretTag(Tag);
    }
    // The desktop caption changes later in the pass: a new layout shows the
    // tag one pass after the desktop indicator took it.
    const String& Language = fLangInfo->L_Lang->Caption();
    if (Tag.L_Lang->Caption() != Language) {
        RestartCaretAutoHide(Tag, S);
        ShowCaretTag(Tag, Now);
    }
    Tag.L_Lang->SetCaption(Language);
    if (Tag.FlagIndex != Flag) {
        Tag.FlagIndex = Flag;
        Tag.Invalidate();
    }
}

// ---- Desktop indicator and its preview ----------------------------------------

// The frame, transparency, clock, date and lamp colours.
void LayDesktopPanels(TfLangInfo& Form, const TSettings& S) {
    const int32_t Border = ScaleByDpi(S.BorderWidth);
    Form.PanelBorderL->SetWidth(Border);
    Form.PanelBorderR->SetWidth(Border);
    Form.PanelBorderT->SetHeight(Border);
    Form.PanelBorderB->SetHeight(Border);
    // The right frame stays outside the button panel: put past the form's
    // width, the alignment moves it to the edge. Where it is already, the
    // move would only realign and repaint the form.
    if (Form.PanelBorderR->Left() < Form.PanelR->Left()) Form.PanelBorderR->SetLeft(Form.Width());
    Form.SetAlphaBlendValue(static_cast<uint8_t>(S.TransparentValue));
    Form.SetAlphaBlend(S.IsTransparent);

    const int32_t Top = Form.PanelBorderT->Height(), Height = Form.Height() - 2 * Top;
    const int32_t AfterLang = RightEdge(Form.L_Lang) + ScaleByDpi(4);
    if (S.IsShowTime) {
        Form.Panel_Time->SetBounds(AfterLang, Top, Form.Panel_Time->Width(), Height);
        Form.Panel_Time->SetVisible(true);
    } else {
        Form.Panel_Time->SetVisible(false);
    }
    if (S.IsShowDate) {
        Form.Panel_Date->SetBounds(S.IsShowTime ? RightEdge(Form.Panel_Time) : AfterLang, Top, Form.Panel_Date->Width(),
                                   Height);
        Form.Panel_Date->SetVisible(true);
    } else {
        Form.Panel_Date->SetVisible(false);
    }
    Form.Panel_Time->Font()->SetColor(S.Panel_Time_Font_Color);
    Form.Panel_Time->SetColor(S.Panel_Time_Color);
    Form.Panel_Date->Font()->SetColor(S.Panel_Date_Font_Color);
    Form.Panel_Date->SetColor(S.Panel_Date_Color);
    Form.LedOffColor = S.Color_Led_Off;
    Form.LedOnColor = S.Color_Led_On;
}

// The panels and labels that take the form's colour and the lock label's.
void SpreadDesktopColors(TfLangInfo& Form) {
    Form.Panel_Caps_Nums->SetColor(Form.Color());
    Form.PanelR->SetColor(Form.Color());
    Form.L_NUM->Font()->SetColor(Form.L_CAPS->Font()->Color());
    Form.L_Lang->Font()->SetColor(Form.L_CAPS->Font()->Color());
}

// The language label's height, the buttons' places and the form's width.
// The room past the clock and the date (the gap before them and the right
// frame, up to s(4) + s(3)) is 10 pixels scaled with the rest.
void FitDesktopWidth(TfLangInfo& Form, const TSettings& S) {
    const int32_t Border = Form.PanelBorderT->Height();
    Form.L_Lang->SetBounds(Form.L_Lang->Left(), Border, Form.L_Lang->Width(), Form.Height() - 2 * Border);
    for (TPngSpeedButton* Button : {Form.btnDemo, Form.btnMenu})
        Button->SetTop(Form.PanelR->Height() / 2 - Button->Height() / 2);
    Form.SetWidth(RightEdge(Form.L_Lang) + (S.IsShowTime ? Form.Panel_Time->Width() : 0) +
                  (S.IsShowDate ? Form.Panel_Date->Width() : 0) + (S.IsShowTime || S.IsShowDate ? ScaleByDpi(10) : 0) +
                  Form.PanelR->Width());
}

void UpdateDesktopIndicator(const TSettings& S, const String& Language, const String& Country, int32_t Flag) {
    TfLangInfo& Form = *fLangInfo;
    Form.SetVisible(S.IsShowDesktopIndicator);
    // Layouts whose countries share a flag item change nothing here.
    if (Flag != -1 && Flag != Form.L_Lang->ImageIndex()) {
        Form.L_Lang->SetCaption(Language);
        Form.L_Lang->SetHint(Country);
        Form.L_Lang->SetImageIndex(Flag);
    }
    LayDesktopPanels(Form, S);
    if (S.IsColorsByLang) {
        Form.SetColor(LangColorOrUS(*S.SL_Lang_Color_Background, Country));
        Form.L_CAPS->Font()->SetColor(LangColorOrUS(*S.SL_Lang_Color_Font, Country));
    } else {
        Form.SetColor(S.Color_Main_Background);
        Form.L_CAPS->Font()->SetColor(S.Color_Main_Font);
    }
    SpreadDesktopColors(Form);
    FitDesktopWidth(Form, S);
}

// Passes Color through a neighbouring value to Set, so that the setter
// repaints even when the colour is the one set already.
template <class TSetColor>
void ForceColor(TColor Color, TSetColor Set) {
    Set(Color - 1);
    Set(Color);
}

// Followed only while the settings window shows it. While its page has been
// shown, the first passes repaint it whether or not its colours change.
void UpdateDesktopPreview(const TSettings& S, int32_t Flag, bool SettingsShown, bool PageShown) {
    if (!fLangInfoPreview) return;
    TfLangInfo& Preview = *fLangInfoPreview;
    Preview.SetVisible(S.IsShowDesktopIndicator);
    if (!SettingsShown || !Preview.Visible()) return;
    Preview.L_Lang->SetCaption(fLangInfo->L_Lang->Caption());
    Preview.L_Lang->SetHint(fLangInfo->L_Lang->Hint());
    Preview.L_Lang->SetImageIndex(Flag);
    LayDesktopPanels(Preview, S);
    const TColor Color = fLangInfo->Color(), Font = fLangInfo->L_CAPS->Font()->Color();
    if (PageShown && PreviewRepaintCount < 100) {
        ForceColor(Color, [&](TColor Value) { Preview.SetColor(Value); });
        ForceColor(Font, [&](TColor Value) { Preview.L_CAPS->Font()->SetColor(Value); });
        ++PreviewRepaintCount;
    } else {
        Preview.SetColor(Color);
        Preview.L_CAPS->Font()->SetColor(Font);
    }
    SpreadDesktopColors(Preview);
    FitDesktopWidth(Preview, S);
    CentreInParent(&Preview);
}

// ---- Mouse indicator and its preview ------------------------------------------

void SetMouseLangLabel(TfLangInfoMouse& Form, const String& Language, const String& Hint, int32_t Flag) {
    Form.L_Lang->SetCaption(Language);
    Form.L_Lang->SetHint(Hint);
    Form.L_Lang->SetImageIndex(Flag);
}

// The lock and language labels take L_CAPS's font colour, the window
// information labels L_Lang's.
void SpreadMouseFontColor(TfLangInfoMouse& Form) {
    Form.L_NUM->Font()->SetColor(Form.L_CAPS->Font()->Color());
    Form.L_Lang->Font()->SetColor(Form.L_CAPS->Font()->Color());
    Form.L_WindowClass->Font()->SetColor(Form.L_Lang->Font()->Color());
    Form.L_AppName->Font()->SetColor(Form.L_Lang->Font()->Color());
}

void UpdateMouseIndicator(const TSettings& S, const String& Language, const String& Country, int32_t Flag) {
    TfLangInfoMouse& Form = *fLangInfoMouse;
    if (Form.L_Lang->ImageIndex() != Flag) SetMouseLangLabel(Form, Language, Country, Flag);
    if (S.MouseIndicator_IsColorsByLang) {
        Form.SetColor(LangColorOrUS(*S.MouseIndicator_SL_Lang_Color_Background, Country));
        // Without an entry of the country's own the font colours stay.
        TColor Font;
        if (FindLangColor(*S.MouseIndicator_SL_Lang_Color_Font, Country, Font)) Form.L_CAPS->Font()->SetColor(Font);
    } else {
        Form.SetColor(S.MouseIndicator_Color_Main_Background);
        Form.L_CAPS->Font()->SetColor(S.MouseIndicator_Color_Main_Font);
    }
    SpreadMouseFontColor(Form);
    Form.SetAlphaBlendValue(static_cast<uint8_t>(S.MouseIndicator_TransparentValue));
    Form.SetAlphaBlend(S.MouseIndicator_IsTransparent);
}

void UpdateMousePreview(const TSettings& S, const String& Language, int32_t Flag) {
    if (!fLangInfoMousePreview || !fLangInfoMousePreview->Visible()) return;
    TfLangInfoMouse& Preview = *fLangInfoMousePreview;
    SetMouseLangLabel(Preview, Language, fLangInfoMouse->L_Lang->Hint(), Flag);
    Preview.SetColor(fLangInfoMouse->Color());
    Preview.L_CAPS->Font()->SetColor(fLangInfoMouse->L_CAPS->Font()->Color());
    SpreadMouseFontColor(Preview);
    Preview.L_Time->Font()->SetColor(fLangInfoMouse->L_Time->Font()->Color());
    Preview.L_Time->SetColor(fLangInfoMouse->L_Time->Color());
    Preview.L_WindowClass->SetVisible(S.MouseIndicator_IsWindowInfo);
    Preview.L_AppName->SetVisible(S.MouseIndicator_IsWindowInfo);
    Preview.ShowTime(S.MouseIndicator_IsShowTime);
    SizeMouseIndicator(Preview, S);
    CentreInParent(&Preview);
}

// ---- Border strips ------------------------------------------------------------

void ColorStrips(TfDesktopBorder* const (&Strips)[4], TColor Color) {
    for (TfDesktopBorder* Strip : Strips) Strip->SetColor(Color);
}

void ShowStrips(TfDesktopBorder* const (&Strips)[4], bool Shown, const bool (&Sides)[4]) {
    for (int Side = 0; Side < 4; ++Side) Strips[Side]->SetVisible(Shown && Sides[Side]);
}

// The strips to bring back on top, found in one walk down the z-order of
// the top-level windows: a strip is raised when a window of another program
// stands above it. The window list is one request to the window system,
// where asking for each window above each strip in turn costs one request
// per window; each window of another program in the list costs a request or
// two of its own. Hidden windows count too: raised above them once, the
// strips have no such window above them on later passes, where a hidden
// window left above would be asked about on every pass.
struct TStripsOnTop {
    TfDesktopBorder* Pending[8];
    int32_t PendingCount = 0;
    bool OtherAbove = false;

    void Add(TfDesktopBorder* const (&Strips)[4]) {
        for (TfDesktopBorder* Strip : Strips) Pending[PendingCount++] = Strip;
    }

    // Raises Window when it is a pending strip below another program's
    // window; false once every strip has been seen.
    bool Visit(HWND Window) {
        TfDesktopBorder** const End = Pending + PendingCount;
        TfDesktopBorder** const Strip =
            std::find_if(Pending, End, [Window](TfDesktopBorder* Pended) { return Pended->Handle() == Window; });
        if (Strip != End) {
            if (OtherAbove) SetStayOnTop(*Strip, true);
            *Strip = Pending[--PendingCount];
            return PendingCount > 0;
        }
        if (!OtherAbove) {
            DWORD Process = 0;
            GetWindowThreadProcessId(Window, &Process);
            OtherAbove = Process != OwnProcessId;
        }
        return true;
    }

    void Run() {
        if (PendingCount == 0) return;
        EnumWindows([](HWND Window, LPARAM Self) -> BOOL { return reinterpret_cast<TStripsOnTop*>(Self)->Visit(Window); },
                    reinterpret_cast<LPARAM>(this));
    }
};

void UpdateBorders(const TSettings& S, const String& Country) {
    TIndicatorPlatform& Platform = IndicatorPlatform();
    const TColor Color = LangColor(*S.SL_Lang_DesktopBorder_Color, Country, NoLangBorder);
    const int32_t Thickness = ScaleByDpi(S.DesktopBorderWidth);
    // Hidden strips need no place, and the work area and the taskbar's
    // rectangle are requests to the window system: each is read only while
    // its strips show.
    if (S.IsShowWorkareaBorder) LayStrips(WorkareaBorders, Platform.PrimaryWorkArea(), Thickness);
    ColorStrips(WorkareaBorders, Color);
    ShowStrips(WorkareaBorders, S.IsShowWorkareaBorder,
               {S.ShowWorkareaBorder_L, S.ShowWorkareaBorder_R, S.ShowWorkareaBorder_T, S.ShowWorkareaBorder_B});
    ShowStrips(TaskbarBorders, S.IsShowTaskbarBorder,
               {S.ShowTaskbarBorder_L, S.ShowTaskbarBorder_R, S.ShowTaskbarBorder_T, S.ShowTaskbarBorder_B});
    if (!S.IsShowTaskbarBorder) return;
    TRect Taskbar;
    if (Platform.TaskbarRect(Taskbar)) {
        LayStrips(TaskbarBorders, Taskbar, Thickness);
        ColorStrips(TaskbarBorders, Color);
    } else {
        for (TfDesktopBorder* Strip : TaskbarBorders) Strip->SetVisible(false);
    }
}

// The strips switched on are put back on top.
void RaiseStrips(const TSettings& S) {
    TStripsOnTop OnTop;
    if (S.IsShowWorkareaBorder) OnTop.Add(WorkareaBorders);
    if (S.IsShowTaskbarBorder) OnTop.Add(TaskbarBorders);
    OnTop.Run();
}

// ---- Lock states --------------------------------------------------------------

template <class TIndicator>
TLabel* LockLabel(TIndicator& Form, bool Caps) {
    return Caps ? Form.L_CAPS : Form.L_NUM;
}

template <class TIndicator>
TPanel* LockLamp(TIndicator& Form, bool Caps) {
    return Caps ? Form.Panel_CapsInd : Form.Panel_NumInd;
}

// An indicator's lock label in bold and its lamp lit while the lock is on.
template <class TIndicator>
void ShowLock(TIndicator& Form, bool Caps, bool On) {
    SetBold(LockLabel(Form, Caps)->Font(), On);
    LockLamp(Form, Caps)->SetColor(On ? Form.LedOnColor : Form.LedOffColor);
}

// A preview's lock label styled as that of the indicator it mirrors.
template <class TIndicator>
void MirrorLock(TIndicator* Preview, TIndicator& Form, bool Caps, bool On) {
    if (!Preview) return;
    LockLabel(*Preview, Caps)->Font()->SetStyle(LockLabel(Form, Caps)->Font()->Style());
    LockLamp(*Preview, Caps)->SetColor(On ? Preview->LedOnColor : Preview->LedOffColor);
}

// The caret tag's lock label is black while the lock is on and gray while it
// is off; a change shows the tag.
void ShowCaretLock(const TSettings& S, bool Caps, bool On, int64_t Now) {
    TfLangInfoCaret& Tag = *fLangInfoCaret;
    TFont* Font = LockLabel(Tag, Caps)->Font();
    const TColor Color = On ? CaretLockOn : CaretLockOff;
    if (Font->Color() != Color && S.CaretIndicator_IsShow) ShowCaretTag(Tag, Now);
    SetBold(Font, On);
    Font->SetColor(Color);
}

// Keys holds the key states as GetKeyboardState gives them: a lock counts as
// on while toggled (0x01) or held down (0x80).
void UpdateLock(const TSettings& S, bool Caps, TTrayIcon* Tray, int32_t Mode, int64_t Now, const BYTE (&Keys)[256]) {
    const bool On = (Keys[Caps ? VK_CAPITAL : VK_NUMLOCK] & 0x81) != 0;
    ShowLock(*fLangInfo, Caps, On);
    ShowLock(*fLangInfoMouse, Caps, On);
    MirrorLock(fLangInfoPreview, *fLangInfo, Caps, On);
    MirrorLock(fLangInfoMousePreview, *fLangInfoMouse, Caps, On);
    ShowCaretLock(S, Caps, On, Now);
    if (Tray->Visible()) Tray->SetIconIndex(On ? Mode + 1 : 0);
}

}  // namespace

bool GetCaretScreenPos(TPoint& Pos) {
    GUITHREADINFO Info;
    if (!AskForegroundInfo(Info)) return false;
    Pos = CaretScreenPos(Info, Info.hwndFocus ? KeyboardLayoutSource().WindowThreadId(Info.hwndFocus) : 0);
    return true;
}

void LayStrips(TfDesktopBorder* const (&Strips)[4], const TRect& R, int32_t Thickness) {
    Strips[0]->SetBounds(R.left, R.top, Thickness, RectHeight(R));
    Strips[1]->SetBounds(R.right - Thickness, R.top, Thickness, RectHeight(R));
    Strips[2]->SetBounds(R.left, R.top, RectWidth(R), Thickness);
    Strips[3]->SetBounds(R.left, R.bottom - Thickness, RectWidth(R), Thickness);
}

void TfMain::UpdateIndicators() {
    const int64_t Now = IndicatorPlatform().PerformanceCounter();
    if (SecondsBetween(LastUpdateStamp, Now) < 0.05) return;
    LastUpdateStamp = Now;
    const TSettings& S = *AppSettings;

    fLangInfoMouse->SetVisible(S.MouseIndicator_IsShow);
    GUITHREADINFO Foreground;
    DWORD Thread = 0, FocusThread = 0;
    String Language, Country;
    if (AskForegroundInfo(Foreground)) Thread = FForegroundThread.Of(Foreground.hwndActive);
    if (Thread) {
        FocusThread = FFocusThread.Of(Foreground.hwndFocus);
        GetThreadLayoutInfo(Thread, FocusThread, FLocaleCodes, Language, Country);
    }
    if (Country.empty()) return;
    const int32_t Flag = DM->IL_Flag25->FindIndexByName(Country);
    if (TrayIcon->IconIndex() != Flag) TrayIcon->SetIconIndex(Flag);

    UpdateCaretTag(S, Now, Flag, Foreground, FocusThread);
    UpdateDesktopIndicator(S, Language, Country, Flag);
    UpdateDesktopPreview(S, Flag, Visible(), Panel_DesktopIndicator->Tag() == 1);
    UpdateMouseIndicator(S, Language, Country, Flag);
    UpdateMousePreview(S, Language, Flag);
    UpdateBorders(S, Country);
    UpdateBorderPreview();
    BYTE Keys[256];
    IndicatorPlatform().KeyboardState(Keys);
    if ((Keys[VK_LSHIFT] & 0x80) && (Keys[VK_RSHIFT] & 0x80))
        CaptureExcludeEntries();
    else
        ExcludeCaptureKeysReleased();
    RaiseStrips(S);

    TrayIcon_CAPS->SetVisible(S.SystemTrayIndicator_IsShowCapsLockIndicator);
    TrayIcon_NumLock->SetVisible(S.SystemTrayIndicator_IsShowNumLockIndicator);
    UpdateLock(S, true, TrayIcon_CAPS, S.SystemTrayIndicator_CapsLockIndicatorMode, Now, Keys);
    UpdateLock(S, false, TrayIcon_NumLock, S.SystemTrayIndicator_NumLockIndicatorMode, Now, Keys);
}
