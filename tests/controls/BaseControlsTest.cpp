// The buffered control base over a coloured panel, and the style routines.
#include "controls/BaseControls.h"

#include <gtest/gtest.h>

#include <dwmapi.h>

#include <memory>
#include <vector>

#include "controls/ExGraphics.h"
#include "controls/Utils.h"
#include "frame/ExtCtrls.h"
#include "frame/Forms.h"
#include "frame/StdCtrls.h"
#include "frame/Themes.h"
#include "tests/support/Gui.h"
#include "tests/controls/Solids.h"

namespace {

// Paints a red square at 2, 2 .. 6, 6 and nothing else.
class TProbeControl : public TNvCustomControl {
public:
    using TNvCustomControl::TNvCustomControl;

protected:
    // The coordinates are the control's own, so with the control at 2, 10 the square covers 4, 12
    // to 8, 16 on the panel. Whatever is left unpainted must come from the base class, which is
    // what the backdrop checks read.
    void Paint() override {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(Rect(2, 2, 6, 6));
    }
};


// A probe control at 2, 10 on a coloured panel whose green label covers the
// probe's two leftmost columns.
class BaseControlTest : public testing::Test {
protected:
    // The form is passed as the owner of the panel, the label and the control, and the fixture
    // deletes none of them itself. Their plain pointers are good as long as Form is.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Panel = new TPanel(Form.get());
        // Without a bevel the panel's face is one flat colour, which the checks compare pixel by
        // pixel.
        Panel->SetBevelOuter(bvNone);
        Panel->SetColor(PanelColor);
        Panel->SetParent(Form.get());
        auto* Label = new TLabel(Form.get());
        // Turned off before the bounds are set, so that the label keeps its 4 x 40 size instead of
        // one fitted to its empty caption.
        Label->SetAutoSize(false);
        Label->SetColor(clLime);
        Label->SetBounds(0, 0, 4, 40);
        Label->SetParent(Panel);
        Control = new TProbeControl(Form.get());
        // The label ends at x 4 and the control begins at x 2, so its columns 0 and 1 lie over
        // green and the rest lies over the plain panel.
        Control->SetBounds(2, 10, 20, 10);
        Control->SetParent(Panel);
    }

    // Paints the control through PaintInto and reads three points clear of each other: 0, 8 is
    // panel point 2, 18, under the label and below the red square; 10, 8 is panel point 12, 18,
    // right of the label; 3, 3 is inside the square. A backdrop drawn with a wrong offset or not
    // at all changes one of the first two.
    void ExpectBackdropAndContent(void (*PaintInto)(TWinControl&, TBitmap&) = PaintClient) {
        TBitmap Bitmap;
        PaintInto(*Control, Bitmap);
        EXPECT_EQ(PixelColor(Bitmap, 0, 8), clLime) << "the label behind";
        EXPECT_EQ(PixelColor(Bitmap, 10, 8), PanelColor) << "the panel behind";
        EXPECT_EQ(PixelColor(Bitmap, 3, 3), clRed) << "the content";
    }

    std::unique_ptr<TForm> Form;
    TPanel* Panel;
    TProbeControl* Control;
};

// One way of buffering. Apply switches it on for a control that has not yet been painted, and a
// row with NeedsComposition set is skipped when desktop composition is off.
struct TBufferMode {
    const char* Name;
    void (*Apply)(TNvCustomControl* Control);
    bool NeedsComposition;
};

// GoogleTest finds this by its name and parameter type and prints the mode's name for a parameter
// instead of the raw bytes of the struct.
void PrintTo(const TBufferMode& Mode, std::ostream* Out) { *Out << Mode.Name; }

// Each test of this suite runs once for every row of BufferModes, each time with a fixture set up
// anew, so no buffer or setting carries over from one mode to the next.
class BufferModeTest : public BaseControlTest, public testing::WithParamInterface<TBufferMode> {};

TEST_P(BufferModeTest, ShowsTheParentsBackgroundBehindTheContent) {
    if (GetParam().NeedsComposition && !DwmCompositionEnabled())
        GTEST_SKIP() << "DwmIsCompositionEnabled answers FALSE under Wine: no BeginBufferedPaint branch";
    GetParam().Apply(Control);
    ExpectBackdropAndContent();
    ExpectBackdropAndContent();  // again, from whatever was kept
}

// The first two rows apply the same nothing; they differ in the flag alone, so the second shows up
// in the results as skipped when composition is off while the first still runs.
const TBufferMode BufferModes[] = {
    {"Default", [](TNvCustomControl*) {}, false},
    {"BufferedPaintService", [](TNvCustomControl*) {}, true},
    {"FullSizeBuffer", [](TNvCustomControl* C) { C->SetIsFullSizeBuffer(true); }, false},
    {"CachedBuffer", [](TNvCustomControl* C) { C->SetIsCachedBuffer(true); }, false},
    {"CachedBackground", [](TNvCustomControl* C) { C->SetIsCachedBackground(true); }, false},
    {"DoubleBuffered", [](TNvCustomControl* C) { C->SetDoubleBuffered(true); }, false},
    {"BufferedChildren", [](TNvCustomControl* C) { C->SetBufferedChildren(true); }, false},
};

TEST_P(BufferModeTest, PaintsTheSameOnTheScreen) {
    if (GetParam().NeedsComposition && !DwmCompositionEnabled())
        GTEST_SKIP() << "DwmIsCompositionEnabled answers FALSE under Wine: no BeginBufferedPaint branch";
    GetParam().Apply(Control);
    // PaintScreen needs a window that is shown, unlike the default PaintClient used in the test
    // before.
    Form->Show();
    ExpectBackdropAndContent(PaintScreen);
}

// The name of each row becomes the last part of its test's name, so the names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, BufferModeTest, testing::ValuesIn(BufferModes),
                         [](const testing::TestParamInfo<TBufferMode>& Info) { return Info.param.Name; });

// Point 0, 8 is where the other tests find the green label. With csParentBackground taken out the
// control's own blue must be there, and Paint still draws on top of it.
TEST_F(BaseControlTest, AnOpaqueControlFillsItselfWithItsColour) {
    Control->SetControlStyle(Control->ControlStyle() - csParentBackground);
    Control->SetColor(clBlue);
    TBitmap Bitmap;
    PaintClient(*Control, Bitmap);
    EXPECT_EQ(PixelColor(Bitmap, 0, 8), clBlue);
    EXPECT_EQ(PixelColor(Bitmap, 3, 3), clRed);
}

// The first paint fills the cache with green at column 0, which is then panel x 2. After the move
// that column is panel x 40, far right of the label, so a cache kept by mistake would still show
// green there.
TEST_F(BaseControlTest, ACachedBackgroundIsDroppedWhenTheControlMoves) {
    Control->SetIsCachedBackground(true);
    TBitmap Before, After;
    PaintClient(*Control, Before);
    Control->SetLeft(40);
    PaintClient(*Control, After);
    EXPECT_EQ(PixelColor(Before, 0, 8), clLime);
    EXPECT_EQ(PixelColor(After, 0, 8), PanelColor);
}

// A border ring of BorderWidth takes the control's colour; the client area
// keeps what the control paints there.
TEST_F(BaseControlTest, TheBorderRingIsPaintedInTheControlsColour) {
    Form->SetBounds(50, 50, 300, 200);
    Panel->SetBounds(0, 0, 200, 100);
    // The pixels are read back from the window itself, so it has to be on the screen; this shows
    // it without taking the activation from another window.
    ShowWindow(Form->Handle(), SW_SHOWNOACTIVATE);
    Control->SetBounds(2, 10, 30, 20);
    Control->SetColor(clBlue);
    Control->SetBorderWidth(3);
    // The ring takes 3 pixels on each side: 30 - 2 * 3 = 24.
    ASSERT_EQ(Control->ClientWidth(), 24);
    const HWND Wnd = Control->Handle();
    // RDW_FRAME together with RDW_INVALIDATE asks for the non-client area too, where the ring is.
    // RDW_UPDATENOW has the painting done before the call returns, so the copy below finds
    // finished pixels.
    RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    TBitmap Window(30, 20);
    // A window DC starts at the window's top left corner, ring included, so client points are
    // shifted by the border's 3 pixels in the checks.
    HDC DC = GetWindowDC(Wnd);
    BitBlt(Window.Canvas()->Handle(), 0, 0, 30, 20, DC, 0, 0, SRCCOPY);
    ReleaseDC(Wnd, DC);
    EXPECT_EQ(PixelColor(Window, 0, 0), clBlue) << "ring corner";
    EXPECT_EQ(PixelColor(Window, 2, 10), clBlue) << "ring, left";
    EXPECT_EQ(PixelColor(Window, 29, 19), clBlue) << "ring, bottom right";
    EXPECT_EQ(PixelColor(Window, 3 + 3, 3 + 3), clRed) << "the content";
    // Client point 10, 10 is panel x 2 + 3 + 10 = 15, right of the label, so the plain panel
    // colour is expected.
    EXPECT_EQ(PixelColor(Window, 3 + 10, 3 + 10), PanelColor) << "the panel behind the client area";
}

// A graphic child that paints opaquely but has no colour of its own gets the
// control's brush behind it when the control erases; others are left alone.
TEST_F(BaseControlTest, ErasingFillsBehindOpaqueChildrenWithoutAColour) {
    // A graphic child whose two properties that matter to erasing are chosen by the caller:
    // csOpaque through the control style, and the answer of HasTransparentWithoutColor through
    // FTransparentOnly.
    struct TChild : TGraphicControl {
        TChild(TComponent* AOwner, bool Opaque, bool TransparentOnly)
            : TGraphicControl(AOwner), FTransparentOnly(TransparentOnly) {
            if (Opaque) SetControlStyle(ControlStyle() | csOpaque);
        }
        bool HasTransparentWithoutColor() const override { return FTransparentOnly; }
        bool FTransparentOnly;
    };
    Control->SetBounds(2, 10, 60, 20);
    Control->SetColor(clBlue);
    // The first row meets all three conditions for a fill, and each other row fails exactly one of
    // them, so a condition that is dropped shows up under its own name.
    const struct {
        const char* Name;
        bool Opaque, TransparentOnly, Visible, Filled;
    } Children[] = {
        {"opaque, Transparent only", true, true, true, true},
        {"opaque, with a colour", true, false, true, false},
        {"not opaque", false, true, true, false},
        {"hidden", true, true, false, false},
    };
    int32_t Left = 0;
    for (const auto& Child : Children) {
        auto* Made = new TChild(Form.get(), Child.Opaque, Child.TransparentOnly);
        Made->SetBounds(Left, 0, 10, 10);
        Made->SetVisible(Child.Visible);
        Made->SetParent(Control);
        // Children are 10 wide and set 12 apart, at 0, 12, 24 and 36, which leaves the last one
        // ending at 46 inside the control's 60.
        Left += 12;
    }
    TBitmap Bitmap(60, 20);
    // The bitmap is filled with green beforehand, so that a pixel the erasing leaves alone can be
    // told from one filled with the control's blue.
    Bitmap.Canvas()->Brush()->SetColor(clLime);
    Bitmap.Canvas()->FillRect({0, 0, 60, 20});
    // WM_ERASEBKGND carries the device context to erase in its WPARAM, so the erasing goes into
    // the bitmap. The answer 1 says that the background has been dealt with.
    EXPECT_EQ(SendMessageW(Control->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(Bitmap.Canvas()->Handle()), 0),
              1);
    Left = 0;
    for (const auto& Child : Children) {
        EXPECT_EQ(PixelColor(Bitmap, Left + 5, 5), Child.Filled ? clBlue : clLime) << Child.Name;
        Left += 12;
    }
    // Row 15 is below the children, which end at row 10: the control must not fill its whole area.
    EXPECT_EQ(PixelColor(Bitmap, 5, 15), clLime) << "outside the children";
}

TEST_F(BaseControlTest, PaintEventsWrapPaint) {
    std::vector<const char*> Events;
    // Makes a handler that logs Name and paints the single pixel 3, 3 blue. Name is captured by
    // copy, because it is a parameter of Record and is gone by the time the handler runs.
    auto Record = [&](const char* Name) {
        return [&, Name](TObject* Sender, TCanvas* Canvas, const TRect& R) {
            EXPECT_EQ(Sender, Control);
            EXPECT_EQ(Canvas, Control->Canvas());
            EXPECT_EQ(RectWidth(R), 20);
            Events.push_back(Name);
            // Before Paint, the red square covers this; after it, it covers the square.
            Canvas->Brush()->SetColor(clBlue);
            Canvas->FillRect(Rect(3, 3, 4, 4));
        };
    };
    Control->OnPainting = Record("painting");
    Control->OnPaint = Record("paint");
    TBitmap Bitmap;
    PaintClient(*Control, Bitmap);
    EXPECT_EQ(Events, (std::vector<const char*>{"painting", "paint"}));
    // Blue here can come only from the second handler: what the first one painted is covered by
    // the red square.
    EXPECT_EQ(PixelColor(Bitmap, 3, 3), clBlue);
}

TEST_F(BaseControlTest, BufferedChildrenFollowsAParentOfItsOwnKind) {
    auto* Inner = new TProbeControl(Form.get());
    Inner->SetParent(Control);

    // A parent of another kind gives False, and following stays on.
    Control->Perform(CM_PARENT_BUFFERED_CHILDREN_CHANGED, 0, 0);
    EXPECT_FALSE(Control->BufferedChildren());
    EXPECT_TRUE(Control->ParentBufferedChildren());

    // A value set directly ends the control's own following, yet it is passed on to Inner, which
    // has not been set and still follows.
    Control->SetBufferedChildren(true);
    EXPECT_FALSE(Control->ParentBufferedChildren()) << "set directly";
    EXPECT_TRUE(Inner->BufferedChildren());
    EXPECT_TRUE(Inner->ParentBufferedChildren());

    // Inner stops following through its own direct setting. The control then goes to False and
    // back to True, so that there is a change Inner could wrongly pick up.
    Inner->SetBufferedChildren(false);
    Control->SetBufferedChildren(false);
    Control->SetBufferedChildren(true);
    EXPECT_FALSE(Inner->BufferedChildren()) << "no longer following";
    // Following again takes over the parent's present value at once, with no further change of the
    // parent.
    Inner->SetParentBufferedChildren(true);
    EXPECT_TRUE(Inner->BufferedChildren());
}

// ---- Style routines --------------------------------------------------------------

TEST(StyleRoutines, TheSystemStyleStylesNothing) {
    TForm Form(nullptr);
    EXPECT_FALSE(IsStyledClientControl(&Form));
    EXPECT_FALSE(IsStyledFontControl(&Form));
    EXPECT_FALSE(IsStyledBorderControl(&Form));
    // A null control is a valid question and gets False.
    EXPECT_FALSE(IsStyledClientControl(nullptr));
    // With no style at work the colour routines answer with the colour given; system colours such
    // as clBtnFace come back resolved to their RGB value.
    EXPECT_EQ(StyledBorderColor(clBtnFace, &Form), ColorToRGB(clBtnFace));
    EXPECT_EQ(StyledClientColor(clBtnFace, &Form), ColorToRGB(clBtnFace));
    EXPECT_EQ(StyledFontColor(clRed, &Form), clRed);
}

TEST(StyleRoutines, ColorToArgbSwapsRedAndBlueAndAddsAlpha) {
    EXPECT_EQ(ColorToArgb(clRed, 0xFF), 0xFFFF0000u);
    // A TColor holds blue, green, red from high to low: 0x123456 is blue 12, green 34, red 56,
    // which gives 0x563412 with the alpha 0x80 in front.
    EXPECT_EQ(ColorToArgb(0x123456, 0x80), 0x80563412u);
    const auto Highlight = static_cast<uint32_t>(GetSysColor(COLOR_HIGHLIGHT));
    // A system colour is resolved to its present RGB value before the swap, and alpha 0 leaves the
    // top byte empty.
    EXPECT_EQ(ColorToArgb(clHighlight, 0),
              static_cast<uint32_t>(GetRValue(Highlight) << 16 | GetGValue(Highlight) << 8 | GetBValue(Highlight)));
}

// The system's colorization colour, 0 when it cannot tell.
DWORD SystemColorization() {
    // A colour of 0 that the system really reports looks the same as a failure here. Both tests
    // below go by this one answer, so on a given system one of them runs and the other is skipped.
    DWORD Color = 0;
    BOOL Opaque = FALSE;
    return SUCCEEDED(DwmGetColorizationColor(&Color, &Opaque)) ? Color : 0;
}

TEST(StyleRoutines, TheColorizationColourIsTheSystemsFromWindows8On) {
    const DWORD Color = SystemColorization();
    if (!Color) GTEST_SKIP() << "DwmGetColorizationColor answers E_NOTIMPL under Wine";
    uint32_t Colorization = 0;
    EXPECT_TRUE(TryGetColorizationColor(Colorization));
    EXPECT_EQ(Colorization, Color);
}

TEST(StyleRoutines, NoColorizationColourWhenTheSystemCannotTell) {
    if (SystemColorization()) GTEST_SKIP() << "DwmGetColorizationColor answers on this system";
    // Starts at 1 so that the check for 0 proves the routine writes its result even when it fails.
    uint32_t Colorization = 1;
    EXPECT_FALSE(TryGetColorizationColor(Colorization));
    EXPECT_EQ(Colorization, 0u);
}

}  // namespace
