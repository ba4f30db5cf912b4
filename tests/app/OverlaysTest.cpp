// The overlay windows and the settings window's life cycle, in process: the
// overlays made by the window's creation, their clocks, closing, painting,
// DPI changes and auto-hide, and the session's end.
#include <gtest/gtest.h>

#include <regex>
#include <utility>

#include "app/DM.h"
#include "app/MainWindow.h"
#include "app/MouseHook.h"
#include "app/Overlays.h"
#include "app/Startup.h"
#include "frame/PngImage.h"
#include "json/Facade.h"
#include "tests/app/MainWindowLife.h"
#include "tests/support/Gui.h"

namespace {

LONG ExStyle(TWinControl* Form) { return GetWindowLongW(Form->Handle(), GWL_EXSTYLE); }

// A form made as the settings window makes the overlays.
template <class T>
T* NewOverlay() {
    IsCreatingOverlays = true;
    auto* Form = new T(nullptr);
    Form->AfterConstruction();
    Form->HandleNeeded();
    IsCreatingOverlays = false;
    return Form;
}

// A first instance held in its global for the test's length, and freed.
template <class T>
class FirstInstance {
public:
    explicit FirstInstance(T*& AGlobal) : Global(AGlobal) { Global = NewOverlay<T>(); }
    ~FirstInstance() { FreeAndNil(Global); }
    T* operator->() const { return Global; }

private:
    T*& Global;
};

}  // namespace

TEST_F(Overlays, ClocksCarryOneBlankOnEitherSide) {
    FirstInstance<TfLangInfo> Desktop(fLangInfo);
    FirstInstance<TfLangInfoMouse> Mouse(fLangInfoMouse);
    // The clocks tick in the application's loop.
    const auto Shown = [&] { return !Desktop->Panel_Time->Caption().empty() && !Mouse->L_Time->Caption().empty(); };
    for (const ULONGLONG End = GetTickCount64() + 3000; !Shown() && GetTickCount64() < End;) Application->HandleMessage();
    ASSERT_TRUE(Shown());
    const std::wregex Time(LR"( \d\d:\d\d:\d\d )");
    EXPECT_TRUE(std::regex_match(Desktop->Panel_Time->Caption(), Time)) << Desktop->Panel_Time->Caption();
    EXPECT_TRUE(std::regex_match(Mouse->L_Time->Caption(), Time)) << Mouse->L_Time->Caption();
    // Day without a leading zero, the locale's full month name, four-digit year.
    SYSTEMTIME Now;
    GetLocalTime(&Now);
    wchar_t Month[80] = {};
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + Now.wMonth - 1, Month, std::size(Month)), 0);
    const String Date = L" " + IntToStr(Now.wDay) + L" " + Month + L" " + IntToStr(Now.wYear) + L" ";
    EXPECT_EQ(Desktop->Panel_Date->Caption(), Date);
}

// The clocks' formatting is read from the user's regional settings once,
// and again when the desktop indicator hears that settings changed. The
// date separator stands for them: no clock or other test shows it.
TEST_F(Overlays, ClocksFollowChangedRegionalSettings) {
    FirstInstance<TfLangInfo> Desktop(fLangInfo);
    wchar_t Saved[8];
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, Saved, std::size(Saved)), 0);
    ASSERT_EQ(UserFormatSettings().DateSeparator, Saved[0]);
    const wchar_t Changed[] = {Saved[0] == L'-' ? L'.' : L'-', 0};
    const auto Announce = [&] {
        SendMessageW(Desktop->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    };
    const TFinally Restore([&] {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, Saved);
        Announce();
    });
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, Changed));
    Announce();
    EXPECT_EQ(UserFormatSettings().DateSeparator, Changed[0]);
}

TEST_F(Overlays, TheIndicatorsRefuseToCloseAndTheStripsDoNot) {
    FirstInstance<TfLangInfo> Desktop(fLangInfo);
    FirstInstance<TfLangInfoMouse> Mouse(fLangInfoMouse);
    FirstInstance<TfLangInfoCaret> Caret(fLangInfoCaret);
    for (TCustomForm* Form : std::initializer_list<TCustomForm*>{fLangInfo, fLangInfoMouse, fLangInfoCaret}) {
        Form->Show();
        SendMessageW(Form->Handle(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(IsWindowVisible(Form->Handle())) << Form->ClassName();
    }
    TfDesktopBorder* Strip = NewOverlay<TfDesktopBorder>();
    Strip->Show();
    SendMessageW(Strip->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(Strip->Handle()));
    FreeAndNil(Strip);
}

// The overlays are ownerless tool windows; a form made later (a preview)
// keeps the usual parameters.
TEST_F(Overlays, OverlaysAreOwnerlessToolWindowsAndPreviewsAreNot) {
    TfLangInfo* Overlay = NewOverlay<TfLangInfo>();
    EXPECT_EQ(ExStyle(Overlay), WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(Overlay->Handle(), GW_OWNER), nullptr);
    EXPECT_EQ(GetWindowLongW(Overlay->Handle(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
    TfLangInfo Preview(nullptr);
    EXPECT_EQ(ExStyle(&Preview) & WS_EX_TOOLWINDOW, 0);
    FreeAndNil(Overlay);
}

// A caret tag up to 25 design pixels high paints the 16-pixel flag, from 26
// the 25-pixel one, on white inside a grey frame: at 144 pixels per inch
// its usual 30 pixels take the smaller flag.
TEST_F(Overlays, TheCaretTagPaintsTheFlagThatFitsItsHeight) {
    for (int32_t Size : {16, 25}) {
        TPngImage Png;
        Png.LoadFromResourceName(GetModuleHandleW(nullptr), L"png4x3_" + IntToStr(Size) + L"_de");
        (Size == 16 ? Module.IL_Flag16 : Module.IL_Flag25)->AddPng(&Png, clNone);
    }
    FirstInstance<TfLangInfoCaret> Caret(fLangInfoCaret);
    const TColor Gold = 0x00CEFF;
    const struct {
        int32_t Density, Height;
        TColor At13, At19;  // at x 4: the 16-pixel flag's bottom stripe, then below it
    } Cases[] = {{96, 25, Gold, clWhite}, {96, 26, clRed, Gold}, {144, 30, Gold, clWhite}, {144, 39, clRed, Gold}};
    const int32_t Saved = ScreenPPI;
    const TFinally Restore([&] { ScreenPPI = Saved; });
    for (const auto& C : Cases) {
        ScreenPPI = C.Density;
        Caret->SetHeight(C.Height);
        TBitmap Bitmap;
        PaintClient(*fLangInfoCaret, Bitmap);
        EXPECT_EQ(PixelColor(Bitmap, 0, 0), clGray) << C.Height;
        EXPECT_EQ(PixelColor(Bitmap, 1, C.Height - 2), clWhite) << C.Height;
        EXPECT_TRUE(SameColor(PixelColor(Bitmap, 4, 13), C.At13)) << C.Height;
        EXPECT_TRUE(SameColor(PixelColor(Bitmap, 4, 19), C.At19)) << C.Height;
    }
}

// A new colour of the panel shows at once behind the language and flag,
// without another window passing over them.
TEST_F(Overlays, ANewColourRepaintsTheLanguageLabelAtOnce) {
    FirstInstance<TfLangInfo> Panel(fLangInfo);
    Panel->SetBounds(100, 100, 200, 30);
    Panel->Show();
    for (TColor Color : {clRed, clBlue}) {
        Panel->SetColor(Color);
        PumpUntil([] { return WindowsAwaitingPaint() == 0; });
        TSkLabel& Lang = *Panel->L_Lang;
        const TPoint At = Lang.ClientToScreen(Point(Lang.Width() - 2, Lang.Height() - 2));
        HDC Screen = GetDC(nullptr);
        const COLORREF Pixel = GetPixel(Screen, At.x, At.y);
        ReleaseDC(nullptr, Screen);
        EXPECT_EQ(static_cast<TColor>(Pixel), Color);
    }
}

// A DPI change, wherever it arrives, resizes the first instance.
TEST_F(Overlays, ADpiChangeOfAPreviewResizesTheFirstInstance) {
    FirstInstance<TfLangInfo> Desktop(fLangInfo);
    FirstInstance<TfLangInfoMouse> Mouse(fLangInfoMouse);
    TfLangInfo DesktopPreview(nullptr);
    TfLangInfoMouse MousePreview(nullptr);
    const struct {
        TCustomForm *First, *Preview;
        int32_t Height;
    } Cases[] = {{fLangInfo, &DesktopPreview, 30}, {fLangInfoMouse, &MousePreview, 40}};
    for (const auto& C : Cases) {
        C.First->SetHeight(77);
        C.Preview->SetHeight(66);
        RECT Suggested;
        GetWindowRect(C.Preview->Handle(), &Suggested);
        SendMessageW(C.Preview->Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&Suggested));
        EXPECT_EQ(C.First->Height(), ScaleByDpi(C.Height));
        EXPECT_EQ(C.Preview->Height(), 66);
    }
}

// The mouse indicator's auto-hide hides the first instance whichever timer
// fired; the caret tag's own timer only stops.
TEST_F(Overlays, AutoHideHidesTheFirstMouseIndicatorAndNeverTheCaretTag) {
    FirstInstance<TfLangInfoMouse> Mouse(fLangInfoMouse);
    FirstInstance<TfLangInfoCaret> Caret(fLangInfoCaret);
    TfLangInfoMouse Preview(nullptr);
    Mouse->Show();
    Preview.Show();
    Preview.TimerAutoHide->SetEnabled(true);
    Preview.TimerAutoHide->OnTimer()(Preview.TimerAutoHide);
    EXPECT_FALSE(IsWindowVisible(Mouse->Handle()));
    EXPECT_TRUE(IsWindowVisible(Preview.Handle()));
    EXPECT_FALSE(Preview.TimerAutoHide->Enabled());

    Caret->Show();
    Caret->TimerAutoHide->SetEnabled(true);
    Caret->TimerAutoHide->OnTimer()(Caret->TimerAutoHide);
    EXPECT_TRUE(IsWindowVisible(Caret->Handle()));
    EXPECT_FALSE(Caret->TimerAutoHide->Enabled());
}

// After the start timer and its first update pass the overlays stand on
// top: the desktop indicator and the mouse indicator shown at the settings'
// transparency, the caret tag shown once for the lock states it has never
// shown, the strips plain tool windows.
TEST_F(MainWindowLife, TheStartTimerBringsTheOverlaysUpOnTop) {
    ASSERT_TRUE(PumpUntil([&] { return !Main->TimerStart->Enabled(); }));
    EXPECT_TRUE(Attached());
    const struct {
        TCustomForm* Form;
        LONG ExStyle;
        bool Visible;
        BYTE Alpha;  // for a layered window
    } Cases[] = {
        {fLangInfo, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, true, 200},
        {fLangInfoMouse, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, true, 220},
        {fLangInfoCaret, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, true, 220},
        {WorkareaBorders[0], WS_EX_TOOLWINDOW | WS_EX_TOPMOST, false, 0},
        {TaskbarBorders[3], WS_EX_TOOLWINDOW | WS_EX_TOPMOST, false, 0},
    };
    for (const auto& C : Cases) {
        ASSERT_NE(C.Form, nullptr);
        EXPECT_EQ(ExStyle(C.Form), C.ExStyle) << C.Form->ClassName();
        EXPECT_EQ(GetWindow(C.Form->Handle(), GW_OWNER), nullptr) << C.Form->ClassName();
        EXPECT_EQ(IsWindowVisible(C.Form->Handle()) != FALSE, C.Visible) << C.Form->ClassName();
        if (!(C.ExStyle & WS_EX_LAYERED)) continue;
        BYTE Alpha = 0;
        DWORD Flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(C.Form->Handle(), nullptr, &Alpha, &Flags));
        EXPECT_EQ(Alpha, C.Alpha) << C.Form->ClassName();
        EXPECT_EQ(Flags, static_cast<DWORD>(LWA_ALPHA)) << C.Form->ClassName();
    }
    // The strips lie along the inside of the work area.
    RECT WorkArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &WorkArea, 0);
    const TRect Right = Rect(WorkArea.right - ScaleByDpi(2), WorkArea.top, WorkArea.right, WorkArea.bottom);
    const TRect Bottom = Rect(WorkArea.left, WorkArea.bottom - ScaleByDpi(2), WorkArea.right, WorkArea.bottom);
    const TRect RightStrip = WorkareaBorders[1]->BoundsRect(), BottomStrip = WorkareaBorders[3]->BoundsRect();
    EXPECT_TRUE(EqualRect(&RightStrip, &Right));
    EXPECT_TRUE(EqualRect(&BottomStrip, &Bottom));
}

// The language labels stand where the indicators' layouts put them, the
// desktop one between the edge panels, each with its own flag list.
TEST_F(MainWindowLife, TheLanguageLabelsFillTheirPlaces) {
    ASSERT_TRUE(PumpUntil([&] { return !Main->TimerStart->Enabled(); }));
    const int32_t Edges = fLangInfo->PanelBorderT->Height() + fLangInfo->PanelBorderB->Height();
    const struct {
        const char* Indicator;
        TSkLabel* Label;
        TRect Bounds;
        int32_t FontHeight;
        TCustomImageList* Flags;
    } Cases[] = {
        {"desktop", fLangInfo->L_Lang, Bounds(85, fLangInfo->PanelBorderT->Height(), 58, ScaleByDpi(30) - Edges), -16,
         DM->IL_Flag25},
        {"mouse", fLangInfoMouse->L_Lang, Bounds(5, 20, 53, 17), -11, DM->IL_Flag16},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Indicator);
        const TRect Actual = C.Label->BoundsRect();
        EXPECT_TRUE(EqualRect(&Actual, &C.Bounds)) << Actual.left << "," << Actual.top << " " << RectWidth(Actual)
            << "x" << RectHeight(Actual);
        EXPECT_FALSE(C.Label->AutoSize());
        EXPECT_EQ(C.Label->Font()->Height(), C.FontHeight);
        EXPECT_TRUE(C.Label->Font()->Style().Contains(fsBold));
        EXPECT_EQ(C.Label->Images(), C.Flags);
    }
}

// Only a session that really ends stops the indicators; a cancelled end
// leaves them going, and attaches again what was let go.
TEST_F(MainWindowLife, OnlyARealSessionEndDetachesTheIndicators) {
    ASSERT_TRUE(PumpUntil([&] { return !Main->TimerStart->Enabled(); }));
    ASSERT_TRUE(Attached());
    EXPECT_EQ(SendMessageW(Main->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 1);
    EXPECT_EQ(SendMessageW(fLangInfo->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 1);
    EXPECT_TRUE(Attached());
    SendMessageW(Main->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    SendMessageW(fLangInfo->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(Attached());

    SendMessageW(fLangInfoMouse->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(Application->OnIdle);
    SendMessageW(Main->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(Detached());
    SendMessageW(Main->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(Attached());
}

namespace {

// Left and Top of Section in the settings file.
std::pair<int32_t, int32_t> SavedPlace(const String& Section) {
    TStringList Saved;
    Saved.LoadFromFile(SettingsFile);
    const auto Place = CreateJsObject(Saved.Text())->O(Section);
    return {static_cast<int32_t>(Place->I(L"Left")), static_cast<int32_t>(Place->I(L"Top"))};
}

}  // namespace

// The settings are saved when the session's end is asked and when it is
// certain, but not for an end another program cancelled.
TEST_F(MainWindowLife, TheSessionsEndSavesTheSettings) {
    const struct {
        const char* Name;
        UINT Msg;
        WPARAM Ends;
        bool Saves;
    } Cases[] = {{"asked", WM_QUERYENDSESSION, 0, true},
                 {"ending", WM_ENDSESSION, TRUE, true},
                 {"cancelled", WM_ENDSESSION, FALSE, false}};
    Main->SetBounds(140, 70, Main->Width(), Main->Height());
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        DeleteFileW(SettingsFile.c_str());
        SendMessageW(Main->Handle(), C.Msg, C.Ends, ENDSESSION_LOGOFF);
        ASSERT_EQ(FileExists(SettingsFile), C.Saves);
        if (!C.Saves) continue;
        EXPECT_EQ(SavedPlace(L"MainWindow"), std::make_pair(140, 70));
    }
}

// The end of a drag of the desktop indicator saves its place; the
// preview's place is nobody's setting.
TEST_F(MainWindowLife, TheEndOfADragSavesTheDesktopIndicatorsPlace) {
    Main->Show();
    ASSERT_TRUE(fLangInfoPreview);
    SendMessageW(fLangInfoPreview->Handle(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(FileExists(SettingsFile));
    fLangInfo->SetBounds(321, 123, fLangInfo->Width(), fLangInfo->Height());
    SendMessageW(fLangInfo->Handle(), WM_EXITSIZEMOVE, 0, 0);
    ASSERT_TRUE(FileExists(SettingsFile));
    EXPECT_EQ(SavedPlace(L"DesktopIndicator"), std::make_pair(321, 123));
}

// Before the start timer a cancelled end attaches nothing.
TEST_F(MainWindowLife, ACancelledEndBeforeTheStartAttachesNothing) {
    SendMessageW(Main->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(Detached());
}

TEST_F(MainWindowLife, DestructionLetsGoOfEverything) {
    ASSERT_TRUE(PumpUntil([&] { return !Main->TimerStart->Enabled(); }));
    FreeAndNil(Main);
    EXPECT_FALSE(Application->OnIdle);
    EXPECT_EQ(MouseHook, nullptr);
    for (TCustomForm* Form : std::initializer_list<TCustomForm*>{fLangInfo, fLangInfoMouse, fLangInfoCaret,
                                                                 WorkareaBorders[0], TaskbarBorders[0]})
        EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(AppSettings, nullptr);
}
