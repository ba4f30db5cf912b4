// The layout of what the user sees: every page of the settings window, the
// window tree and the indicators, each laid out at the screen densities the
// program meets. No shown control overlaps a shown sibling or reaches out of
// its parent, and no caption is wider than its control, measured in the
// control's own font.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/MouseHook.h"
#include "app/Overlays.h"
#include "app/Startup.h"
#include "app/WinTree.h"
#include "frame/Buttons.h"
#include "html/viewer/HtmlViewer.h"
#include "tests/app/EngineFixture.h"
#include "tests/app/Screenshot.h"

namespace {

// How a control is named in a failure: its name, else its caption, with
// its class and the names of its parents.
String Describe(TControl* Control) {
    String Text;
    for (TControl* Run = Control; Run; Run = Run->Parent()) {
        String Name = Run->Name().empty() ? L"\"" + Run->Caption() + L"\"" : Run->Name();
        const char* Class = typeid(*Run).name();
        Text = Name + L" (" + String(Class, Class + strlen(Class)) + L")" + (Text.empty() ? L"" : L" / " + Text);
    }
    return Text;
}

// A window the system draws (a check box): it draws with the font it was
// given, not through a canvas of ours.
bool SystemDrawn(TControl* Control) {
    return dynamic_cast<TWinControl*>(Control) && !dynamic_cast<TCustomControl*>(Control);
}

// A canvas on the DC Control draws into (its window's, or its parent's for
// a graphic control), holding the font its painting gives its own canvas.
class TPaintingCanvas {
public:
    explicit TPaintingCanvas(TControl* Control)
        : FWindow(dynamic_cast<TWinControl*>(Control) ? static_cast<TWinControl*>(Control)->Handle()
                                                      : Control->Parent()->Handle()),
          FDC(GetDC(FWindow)) {
        FCanvas.SetHandle(FDC);
        FCanvas.SetFont(Control->Font());
    }
    ~TPaintingCanvas() {
        FCanvas.SetHandle(nullptr);
        ReleaseDC(FWindow, FDC);
    }
    TCanvas* Canvas() { return &FCanvas; }
    HDC DC() const { return FDC; }

private:
    HWND FWindow;
    HDC FDC;
    TCanvas FCanvas;
};

// The width of Control's caption as it is drawn, measured in its own DC in
// the font it really draws with: the one its canvas takes from the
// control's font, or for a window the system draws the font it was given
// (WM_GETFONT; the system font without one).
int32_t DrawnCaptionWidth(TControl* Control) {
    const String Caption = Control->Caption();
    TPaintingCanvas Painting(Control);
    if (!SystemDrawn(Control)) return Painting.Canvas()->TextWidth(Caption);
    const HWND Window = static_cast<TWinControl*>(Control)->Handle();
    const HGDIOBJ Old = SelectObject(Painting.DC(), reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)));
    SIZE Size{};
    GetTextExtentPoint32W(Painting.DC(), Caption.c_str(), static_cast<int>(Caption.size()), &Size);
    if (Old) SelectObject(Painting.DC(), Old);
    return Size.cx;
}

// The part of Control's width its caption is drawn within: a check box's
// less its box and gap; a speed button's the place its own layout gives
// the text (inside the button's edges, as wide as the layout measured it).
struct TCaptionRoom {
    int32_t Left, Right;
};
TCaptionRoom CaptionRoom(TControl* Control) {
    if (dynamic_cast<TCheckBox*>(Control)) return {GetSystemMetrics(SM_CXMENUCHECK) + 4, Control->Width()};
    if (auto* Button = dynamic_cast<TSpeedButton*>(Control)) {
        constexpr int32_t Edge = 2;
        const bool Images = Button->Images() && Button->ImageIndex() >= 0;
        const TSize Glyph = Images ? TSize{Button->Images()->Width(), Button->Images()->Height()}
                                   : TSize{Button->Glyph()->Width() / Button->NumGlyphs(), Button->Glyph()->Height()};
        TPaintingCanvas Painting(Button);
        TPoint GlyphPos, TextPos;
        TSize Text;
        CalcButtonLayout(Painting.Canvas(), Button->ClientRect(), false, Button->Caption(), Button->Layout(),
                         Button->Margin(), Button->Spacing(), Glyph, 0, GlyphPos, TextPos, Text);
        return {std::max<int32_t>(TextPos.x, Edge), std::min<int32_t>(TextPos.x + Text.cx, Button->Width() - Edge)};
    }
    return {0, Control->Width()};
}

// The controls whose caption is the text they show in one line.
bool ShowsCaption(TControl* Control) {
    if (auto* Label = dynamic_cast<TCustomLabel*>(Control)) return !Label->WordWrap();
    return dynamic_cast<TCheckBox*>(Control) || dynamic_cast<TSpeedButton*>(Control);
}

// Where Control stands in Parent's client area, as its window says.
TRect PlaceIn(TWinControl* Control, TWinControl* Parent) {
    RECT R{};
    GetWindowRect(Control->Handle(), &R);
    MapWindowPoints(nullptr, Parent->Handle(), reinterpret_cast<POINT*>(&R), 2);
    return R;
}

int32_t MiddleY(const TRect& R) { return (R.top + R.bottom) / 2; }

// A switch draws its track over its whole box, and the label after it in
// its row stands level with it, one gap away.
void CheckSwitch(TNvCustomSwitch* Switch, const std::vector<TControl*>& Shown, std::vector<String>& Faults) {
    if (Switch->SwitchWidth() != Switch->Width() || Switch->SwitchHeight() != Switch->Height())
        Faults.push_back(Describe(Switch) + L" draws a track of " + IntToStr(Switch->SwitchWidth()) + L" x " +
                         IntToStr(Switch->SwitchHeight()) + L" in a box of " + IntToStr(Switch->Width()) + L" x " +
                         IntToStr(Switch->Height()));
    const TRect Own = Switch->BoundsRect();
    for (TControl* Other : Shown) {
        auto* Label = dynamic_cast<TCustomLabel*>(Other);
        const TRect R = Other->BoundsRect();
        if (!Label || R.left < Own.right || R.left > Own.right + ScaleByDpi(16) || R.top > Own.bottom ||
            R.bottom < Own.top)
            continue;
        if (std::abs(MiddleY(R) - MiddleY(Own)) > ScaleByDpi(3))
            Faults.push_back(Describe(Switch) + L" stands " + IntToStr(MiddleY(Own) - MiddleY(R)) +
                             L" px off the middle of its label");
    }
}

// Each row of a radio group with lamp pictures beside it has its own two
// pictures level with it.
void CheckLamps(TSkCustomRadioGroup* Group, const std::vector<TControl*>& Shown, std::vector<String>& Faults) {
    std::vector<TControl*> Lamps;
    for (TControl* Other : Shown)
        if (auto* Lamp = dynamic_cast<TSkLabel*>(Other);
            Lamp && Lamp->Images() && Other->Left() >= Group->Left() + Group->Width() &&
            Other->Left() < Group->Left() + Group->Width() + ScaleByDpi(60))
            Lamps.push_back(Other);
    if (Lamps.empty()) return;
    for (int32_t Row = 0; Row < Group->ButtonCount(); ++Row) {
        const TRect Button = PlaceIn(Group->Buttons(Row), Group->Parent());
        int32_t Level = 0;
        for (TControl* Lamp : Lamps)
            if (std::abs(MiddleY(Lamp->BoundsRect()) - MiddleY(Button)) <= ScaleByDpi(2)) ++Level;
        if (Level != 2) {
            String Seen;
            for (TControl* Lamp : Lamps) Seen += L" " + IntToStr(MiddleY(Lamp->BoundsRect()));
            Faults.push_back(Describe(Group->Buttons(Row)) + L" has " + IntToStr(Level) +
                             L" lamps level with it; its middle " + IntToStr(MiddleY(Button)) + L", lamps" + Seen);
        }
    }
}

// What is wrong in the layout of Parent's shown controls, and of theirs.
void CheckLayout(TWinControl* Parent, std::vector<String>& Faults) {
    const TRect Client = Parent->ClientRect();
    std::vector<TControl*> Shown;
    for (int I = 0; I < Parent->ControlCount(); ++I)
        if (TControl* Control = Parent->Controls(I); Control->Visible() && Control->Width() > 0 &&
                                                     Control->Height() > 0)
            Shown.push_back(Control);
    for (size_t I = 0; I < Shown.size(); ++I) {
        TControl* Control = Shown[I];
        const TRect Bounds = Control->BoundsRect();
        if (Bounds.left < Client.left || Bounds.top < Client.top || Bounds.right > Client.right ||
            Bounds.bottom > Client.bottom)
            Faults.push_back(Describe(Control) + L" reaches out of its parent");
        for (size_t J = I + 1; J < Shown.size(); ++J) {
            TRect Other = Shown[J]->BoundsRect(), Common;
            if (IntersectRect(&Common, &Bounds, &Other))
                Faults.push_back(Describe(Control) + L" overlaps " + Describe(Shown[J]));
        }
        if (ShowsCaption(Control) && !Control->Caption().empty()) {
            const int32_t Text = DrawnCaptionWidth(Control);
            const TCaptionRoom Room = CaptionRoom(Control);
            if (Text > Room.Right - Room.Left)
                Faults.push_back(Describe(Control) + L" shows a caption " + IntToStr(Text) + L" wide in " +
                                 IntToStr(Room.Right - Room.Left));
        }
        if (auto* Switch = dynamic_cast<TNvCustomSwitch*>(Control)) CheckSwitch(Switch, Shown, Faults);
        if (auto* Group = dynamic_cast<TSkCustomRadioGroup*>(Control)) CheckLamps(Group, Shown, Faults);
        if (auto* Windowed = dynamic_cast<TWinControl*>(Control)) CheckLayout(Windowed, Faults);
    }
}

// Parameter: the screen's pixels per inch; each density runs as a case of
// its own.
class ScreenLayout : public EngineFixture, public testing::WithParamInterface<int32_t> {
protected:
    void TearDown() override {
        EngineFixture::TearDown();
        ScreenPPI = USER_DEFAULT_SCREEN_DPI;
        Screen->SetPixelsPerInch(SystemPPI);
    }

    // The settings window made anew on a screen of Dpi pixels per inch. At
    // 192 its design size, 1800 x 1300 or so, is more than the test's screen
    // of 1280 x 1024, to which the system holds a window (its largest
    // tracking size); a screen of 192 pixels per inch is larger than that
    // (2560 x 1600 and up), so the window is let have its size as there.
    void MakeAt(int32_t Dpi) {
        FreeAndNil(Main);
        Platform.PixelsPerInch = ScreenPPI = Dpi;
        Screen->SetPixelsPerInch(Dpi);
        Main = new TfMain(nullptr);
        if (Dpi > 144) {
            TSizeConstraints Limits = Main->Constraints();
            Limits.MaxWidth = Limits.MaxHeight = 4000;
            Main->SetConstraints(Limits);
        }
        Main->AfterConstruction();
        Main->TimerStart->SetEnabled(false);
    }

    // Checks Form as laid out now; Name tells the case in a failure and
    // names its screenshot.
    void Check(TWinControl* Form, const String& Name) {
        std::vector<String> Faults;
        CheckLayout(Form, Faults);
        for (const String& Fault : Faults) ADD_FAILURE() << UTF8Encode(Name + L": " + Fault);
        if (Form->HandleAllocated() && IsWindowVisible(Form->Handle())) SaveScreenshot(Form->Handle(), Name);
    }

    const int SystemPPI = Screen->PixelsPerInch();
};

// Each page of the settings window at the window's own size.
TEST_P(ScreenLayout, EveryPageOfTheSettingsWindowFits) {
    const int32_t Dpi = GetParam();
    MakeAt(Dpi);
    Main->Show();
    Pass();
    for (int32_t Page = 0; Page < 8; ++Page) {
        Main->ShowSettingsPage(Page);
        Pass();
        Check(Main, L"layout-" + IntToStr(Dpi) + L"-page-" + IntToStr(Page));
    }
}

// The language trees' columns and headers, and the news page, grow with the
// density as their text does: each shows at 144 and 192 what it shows at 96.
TEST_P(ScreenLayout, TheLanguageTreesAndTheNewsPageGrowWithTheDensity) {
    const int32_t Dpi = GetParam();
    const auto Sizes = [this] {
        std::vector<int32_t> Sizes;
        for (TVirtualStringTree* Tree : {Main->vstLang_DesktopIndicator, Main->vstLang_DesktopBorder,
                                         Main->vstLang_MouseIndicator}) {
            Sizes.push_back(Tree->Header()->Height());
            for (int32_t Column = 0; Column < Tree->Header()->Columns()->Count(); ++Column)
                Sizes.push_back(Tree->Header()->Columns()->Items(Column)->Width());
        }
        return Sizes;
    };
    MakeAt(USER_DEFAULT_SCREEN_DPI);
    std::vector<int32_t> Want = Sizes();
    for (int32_t& Size : Want) Size = MulDiv(Size, Dpi, USER_DEFAULT_SCREEN_DPI);
    MakeAt(Dpi);
    EXPECT_EQ(Sizes(), Want);
    // And the news page is laid out at the screen's density.
    EXPECT_EQ(Main->HtmlViewer->PixelsPerInch(), Dpi);
}

// The window tree and the three indicators with all they can show.
TEST_P(ScreenLayout, TheWindowTreeAndTheIndicatorsFit) {
    const int32_t Dpi = GetParam();
    MakeAt(Dpi);
    const String At = L"layout-" + IntToStr(Dpi);
    ShowWinTree(Main);
    Check(fWinTree, At + L"-window-tree");
    Settings().MouseIndicator_IsWindowInfo = true;
    Settings().MouseIndicator_IsShowTime = true;
    Platform.Windows = {{Window(1), {L"Notepad", 1001, L"notepad.exe"}}};
    Platform.Pointed = Window(1);
    MSLLHOOKSTRUCT Event = {};
    Event.pt = {400, 400};
    LowLevelMouseProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&Event));
    Pass();
    Check(fLangInfo, At + L"-desktop-indicator");
    Check(fLangInfoMouse, At + L"-mouse-indicator");
    Check(fLangInfoCaret, At + L"-caret-tag");
}

INSTANTIATE_TEST_SUITE_P(Densities, ScreenLayout, testing::Values(96, 144, 192),
                         [](const testing::TestParamInfo<int32_t>& Info) { return "At" + std::to_string(Info.param); });

}  // namespace
