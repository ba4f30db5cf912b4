// The viewer laying a page out for its room: its scroll bars, its paint,
// and scrolling by keys, wheel, touch and the mouse scrolling loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/Forms.h"
#include "html/parser/ReadHTML.h"
#include "html/viewer/HtmlViewer.h"
#include "tests/html/Documents.h"
#include "tests/html/ViewerOnAForm.h"
#include "tests/support/Gui.h"

namespace {

// A page of blocks: Before pixels of nothing, a red block Red pixels high,
// then After pixels of nothing.
std::string RedBlockPage(int Before, int Red, int After) {
    // With no margins and no border, the three blocks stack from row 0, so the red one starts
    // exactly at Before. RedBlockPage(100, 50, 2000) is red on rows 100 to 149 of a page 2150
    // pixels high.
    return "<div style=\"height:" + std::to_string(Before) + "px\"></div><div style=\"height:" + std::to_string(Red) +
           "px;background-color:#ff0000\"></div><div style=\"height:" + std::to_string(After) + "px\"></div>";
}

// A page of one block of Width x Height pixels with a letter in it (an
// empty block adds no width to the page).
std::string BlockPage(int Width, int Height) {
    return "<div style=\"width:" + std::to_string(Width) + "px;height:" + std::to_string(Height) + "px\">x</div>";
}

// Loads pages without the message loop: Load parses and lays out before it returns, so a test may
// read the bars, the panel's size and the offsets on the next line.
class ViewerScroll : public ViewerOnAForm {
protected:
    // The base must run first, as it creates the form and the viewer used below. The bare page
    // makes page pixels and panel pixels coincide, and the white background gives the colour tests
    // a known value outside the blocks.
    void SetUp() override {
        ViewerOnAForm::SetUp();
        ShowPageAlone();
        Viewer->SetDefBackground(clWhite);
    }
    // The wheel test installs a source that captures its loop variable by reference. The mouse
    // object outlives the test, so the source is taken out here before another test could call it.
    void TearDown() override { Mouse().SetWheelScrollLinesSource(nullptr); }

    // Parses Html into the viewer's document and lays it out.
    void Load(const std::string& Html) {
        // Runs while the buffer of the previous page still exists; the assignment on the next line
        // frees that one.
        Viewer->PrepareNewDocument();
        // The parser gets a bare pointer. Held by the fixture, the text stays until the next Load
        // or the end of the test.
        Buffer = BufferOf(Html);
        THtmlParser Parser(Buffer.get());
        Parser.ParseHtml(Viewer->SectionList(), nullptr, nullptr, nullptr, nullptr, nullptr);
        Viewer->LayoutDocument();
    }
    int32_t Top() const { return Viewer->VScrollBar()->Position(); }
    int32_t BarWidth() const { return Viewer->VScrollBar()->Width(); }

    std::unique_ptr<TBuffer> Buffer;
};

// A bar takes its room from the panel: with both shown, the panel is one bar width narrower and
// one bar width lower than the 300 x 200 viewer. The pages of 200 and 201 pixels sit on the two
// sides of the edge where the vertical bar appears.
TEST_F(ViewerScroll, TheBarsAndThePanelShareTheRoom) {
    const struct {
        const char* Name;
        std::string Html;
        TScrollStyle Bars;
        THtmlViewerOptions Options;
        bool HBar, VBar;
        int32_t PanelWidthLess, PanelHeightLess;  // than the viewer's, in bar widths
    } Cases[] = {
        {"exactly as high as the room", BlockPage(10, 200), ssBoth, {}, false, false, 0, 0},
        {"a pixel higher", BlockPage(10, 201), ssBoth, {}, false, true, 1, 0},
        {"wider", BlockPage(400, 10), ssBoth, {}, true, false, 0, 1},
        {"wider and higher", BlockPage(400, 400), ssBoth, {}, true, true, 1, 1},
        {"no bars at all", BlockPage(400, 400), ssNone, {}, false, false, 0, 0},
        {"only the horizontal one", BlockPage(400, 400), ssHorizontal, {}, true, false, 0, 1},
        {"only the vertical one", BlockPage(400, 400), ssVertical, {}, false, true, 1, 0},
        {"a reserved vertical bar", BlockPage(10, 10), ssVertical, {htShowVScroll}, false, true, 1, 0},
    };
    Load(BlockPage(10, 200));
    ASSERT_EQ(Viewer->MaxVertical(), 200) << "the cases at the edge need a page exactly that high";
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The bars and the options are set in each round, before the page is loaded, so the layout
        // sees them and nothing carries over from the case before.
        Viewer->SetScrollBars(C.Bars);
        Viewer->SetHtOptions(C.Options);
        Load(C.Html);
        EXPECT_EQ(Viewer->HScrollBar()->Visible(), C.HBar);
        EXPECT_EQ(Viewer->VScrollBar()->Visible(), C.VBar);
        EXPECT_EQ(Viewer->PaintPanel()->Width(), 300 - C.PanelWidthLess * BarWidth());
        // The width of the vertical bar also serves as the height of the horizontal one, so the
        // test counts on the two being equally thick.
        EXPECT_EQ(Viewer->PaintPanel()->Height(), 200 - C.PanelHeightLess * BarWidth());
        // A layout that ended with this state still set would leave the panel blank, as
        // ThePanelPaintsNothingWhileTheDocumentIsLaidOut shows.
        EXPECT_FALSE(Viewer->ViewerState().Contains(vsDontDraw));
    }
}

TEST_F(ViewerScroll, AReservedBarNarrowsTheLayoutOnce) {
    Viewer->SetScrollBars(ssVertical);
    Viewer->SetHtOptions({htShowVScroll});
    // The block names no width, so it takes the width the layout works with, and the bar's maximum
    // reveals that width. Taking the bar off twice would give 300 - 2 * BarWidth().
    Load("<div style=\"height:10px;background-color:#ff0000\"></div>");
    // A block of the full width ends at the panel's edge.
    EXPECT_EQ(Viewer->HScrollBar()->Max(), 300 - BarWidth());
}

TEST_F(ViewerScroll, AVeryWidePageStopsTheHorizontalBarAtAHundredThousand) {
    // The block is wider than the limit, so the maximum is cut from 250000 to 100000, while the
    // page size still follows the panel's real width.
    Load(BlockPage(250000, 10));
    EXPECT_EQ(Viewer->HScrollBar()->Max(), 100000);
    EXPECT_TRUE(Viewer->HScrollBar()->Visible());
    EXPECT_EQ(Viewer->HScrollBar()->PageSize(), Viewer->PaintPanel()->Width());
}

TEST_F(ViewerScroll, ThePanelShowsTheBlockWhereLayoutPutItAndDownMovesIt) {
    // The second half of the test reads pixels back from the panel's window, so the form has to be
    // on the screen.
    Form->Show();
    Load(RedBlockPage(100, 50, 2000));
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(pf32bit);
    PaintScreen(*Viewer->PaintPanel(), Bitmap);
    // Two rows on either side of each edge pin the block to the pixel: it covers 100 to 149 at
    // first and, 16 pixels further down the page, 84 to 133.
    const struct {
        int Y;
        TColor Color;
    } Before[] = {{99, clWhite}, {100, clRed}, {149, clRed}, {150, clWhite}},
      After[] = {{83, clWhite}, {84, clRed}, {133, clRed}, {134, clWhite}};
    for (const auto& P : Before) EXPECT_EQ(PixelColor(Bitmap, 50, P.Y), P.Color) << P.Y;

    // Perform runs the key handler before it returns. No message is pumped afterwards, so the
    // pixels copied below must have been moved by the handler itself.
    Viewer->Perform(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Top(), 16);
    // What the screen shows now, without painting it again.
    HDC DC = GetDC(Viewer->PaintPanel()->Handle());
    BitBlt(Bitmap.Canvas()->Handle(), 0, 0, Bitmap.Width(), Bitmap.Height(), DC, 0, 0, SRCCOPY);
    ReleaseDC(Viewer->PaintPanel()->Handle(), DC);
    for (const auto& P : After) EXPECT_EQ(PixelColor(Bitmap, 50, P.Y), P.Color) << P.Y;
}

TEST_F(ViewerScroll, ThePanelPaintsNothingWhileTheDocumentIsLaidOut) {
    Load(RedBlockPage(0, 50, 0));
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(pf32bit);
    Bitmap.SetSize(300, 200);
    Bitmap.Canvas()->Brush()->SetColor(clBlue);
    Bitmap.Canvas()->FillRect(TRect{0, 0, 300, 200});
    // Set by hand to put the viewer in the state of a running layout. The blue fill occurs nowhere
    // in the page, so finding it at 10, 10 means that the panel left the bitmap alone.
    Viewer->ChangeViewerState(vsDontDraw, true);
    PaintClient(*Viewer->PaintPanel(), Bitmap);
    EXPECT_EQ(PixelColor(Bitmap, 10, 10), clBlue);
    Viewer->ChangeViewerState(vsDontDraw, false);
    PaintClient(*Viewer->PaintPanel(), Bitmap);
    // The counterpart of the blue check: the same point lies inside the red block, so only the
    // state kept it from being painted before.
    EXPECT_EQ(PixelColor(Bitmap, 10, 10), clRed);
}

// Presses Key with Shift held as the keyboard state says.
void PressKey(TWinControl& Control, WORD Key, TShiftState Shift) {
    // The whole keyboard state is saved and put back, so a Shift or Ctrl simulated for one key
    // does not leak into the next call.
    BYTE Saved[256], State[256];
    GetKeyboardState(Saved);
    std::copy(Saved, Saved + 256, State);
    // In a Windows keyboard state the high bit, 0x80, marks a key as down. Both modifiers are
    // written in either case, so a key really held during the run does not change the result.
    State[VK_SHIFT] = Shift.Contains(ssShift) ? 0x80 : 0;
    State[VK_CONTROL] = Shift.Contains(ssCtrl) ? 0x80 : 0;
    SetKeyboardState(State);
    // The handler has finished when Perform returns, so the state can be restored on the next
    // line.
    Control.Perform(WM_KEYDOWN, Key, 0);
    SetKeyboardState(Saved);
}

TEST_F(ViewerScroll, KeysScrollByLinesPagesAndEnds) {
    Load(BlockPage(10, 3000));
    // The page is only 10 pixels wide, so no horizontal bar takes height: Bottom is 3000 - 200 =
    // 2800. A page step is 200 - 16 = 184, which keeps one line of 16 pixels in view.
    const int32_t Page = Viewer->VScrollBar()->LargeChange(), Bottom = 3000 - Viewer->PaintPanel()->Height();
    ASSERT_EQ(Page, 200 - 16);
    // From 400, Page Down goes to 584 and Page Up to 216. Near the ends the step is cut: 100 - 184
    // stops at 0, and 2790 + 184 stops at 2800. Home and End need Ctrl, and Shift keeps Down from
    // scrolling.
    const struct {
        const char* Name;
        WORD Key;
        TShiftState Shift;
        int32_t From, To;
    } Cases[] = {
        {"Down", VK_DOWN, {}, 400, 416},
        {"Up", VK_UP, {}, 400, 384},
        {"Shift+Down", VK_DOWN, {ssShift}, 400, 400},
        {"Page Down", VK_NEXT, {}, 400, 400 + Page},
        {"Page Up", VK_PRIOR, {}, 400, 400 - Page},
        {"Page Up near the top", VK_PRIOR, {}, 100, 0},
        {"Page Down near the bottom", VK_NEXT, {}, Bottom - 10, Bottom},
        {"Space", VK_SPACE, {}, 400, 400 + Page},
        {"Shift+Space", VK_SPACE, {ssShift}, 400, 400 - Page},
        {"Ctrl+Space", VK_SPACE, {ssCtrl}, 400, 400},
        {"End", VK_END, {}, 400, 400},
        {"Ctrl+End", VK_END, {ssCtrl}, 400, Bottom},
        {"Home", VK_HOME, {}, 400, 400},
        {"Ctrl+Home", VK_HOME, {ssCtrl}, 400, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Viewer->VScrollTo(C.From);
        PressKey(*Viewer, C.Key, C.Shift);
        EXPECT_EQ(Top(), C.To);
        // The bar's position and the drawing offset are held in two places; if they differed, the
        // page would be drawn somewhere other than the bar says.
        EXPECT_EQ(Viewer->SectionList()->YOff, C.To);
    }
}

// A sideways step is 15 pixels, against 16 for a line up or down. The second Left starts from 0
// and must stay there instead of going to -15.
TEST_F(ViewerScroll, ArrowsScrollAWidePageSideways) {
    Load(BlockPage(1000, 10));
    PressKey(*Viewer, VK_RIGHT, {});
    EXPECT_EQ(Viewer->HScrollBar()->Position(), 15);
    PressKey(*Viewer, VK_LEFT, {});
    PressKey(*Viewer, VK_LEFT, {});
    EXPECT_EQ(Viewer->HScrollBar()->Position(), 0);
}

// Two lines of 16 pixels make 32, so a notch from 400 ends at 368 or 432. With the setting at -1 a
// notch moves 60 pixels, half its delta of 120, to 340 or 460.
TEST_F(ViewerScroll, TheWheelScrollsTheSystemsLinesOrHalfATurn) {
    Load(BlockPage(10, 3000));
    const struct {
        const char* Name;
        int Lines;
        int Delta;
        THtmlViewerOptions Options;
        bool ThroughPanel;
        int32_t To;
    } Cases[] = {
        {"two lines away", 2, 120, {}, false, 368},
        {"two lines towards", 2, -120, {}, false, 432},
        {"a page a notch, away", -1, 120, {}, false, 340},
        {"a page a notch, towards", -1, -120, {}, false, 460},
        {"the viewer's wheel turned off", 2, 120, {htNoWheelMouse}, false, 400},
        {"the panel's wheel ignores that", 2, 120, {htNoWheelMouse}, true, 368},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Replaces the system's own setting, so the results do not depend on the machine. The
        // reference to C is good for this round, in which the message is also handled.
        Mouse().SetWheelScrollLinesSource([&] { return C.Lines; });
        Viewer->SetHtOptions(C.Options);
        Viewer->VScrollTo(400);
        // The viewer and its panel answer the wheel separately: htNoWheelMouse stops a message
        // sent to the viewer, but not one sent to the panel.
        TWinControl& Target = C.ThroughPanel ? static_cast<TWinControl&>(*Viewer->PaintPanel()) : *Viewer;
        // The delta travels as a signed 16-bit number in the high word. Going through int16_t and
        // WORD turns -120 into 0xFF88 there, without sign bits spilling beyond the word.
        Target.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(C.Delta))), 0);
        EXPECT_EQ(Top(), C.To);
    }
}

TEST_F(ViewerScroll, AShortPageLeavesTheWheelToOthers) {
    Load(BlockPage(10, 100));
    // Starts as true, so the false expected below has to be written by the handler. A page of 100
    // pixels in a panel of 200 has nowhere to scroll.
    bool Handled = true;
    Viewer->PaintPanel()->OnMouseWheel(Viewer->PaintPanel(), {}, -120, TPoint{0, 0}, Handled);
    EXPECT_FALSE(Handled);
    EXPECT_EQ(Top(), 0);
}

TEST_F(ViewerScroll, PanningScrollsByTheFingersMoveAfterItsBeginning) {
    Load(BlockPage(1000, 3000));
    Viewer->PaintPanel()->Touch().InteractiveGestureOptions = {igoPanSingleFingerVertical};
    // Hands one point of a pan straight to the panel's handler. Handled starts as false, so a true
    // answer comes from the handler.
    auto Pan = [&](int X, int Y, TGestureEventInfoFlags Flags) {
        TGestureEventInfo Info;
        Info.GestureID = igiPan;
        Info.Location = TPoint{X, Y};
        Info.Flags = Flags;
        bool Handled = false;
        Viewer->PaintPanel()->OnGesture(Viewer->PaintPanel(), Info, Handled);
        return Handled;
    };
    EXPECT_FALSE(Pan(100, 150, {gfBegin}));
    // The finger goes up from 150 to 110, which scrolls the page down by 40; coming back to 130
    // leaves 20. The 40 pixels sideways are dropped although the page is wide enough to scroll.
    EXPECT_TRUE(Pan(60, 110, {}));
    EXPECT_EQ(Top(), 40);
    EXPECT_EQ(Viewer->HScrollBar()->Position(), 0);  // sideways panning is not among the options
    EXPECT_TRUE(Pan(60, 130, {gfEnd}));
    EXPECT_EQ(Top(), 20);
}

// A page of paragraphs that wrap differently at another width.
std::string Paragraphs() {
    std::string Html;
    // Thirty words a paragraph fill several lines at 300 pixels, so a viewer of 200 pixels breaks
    // them elsewhere and the heights above a given section change.
    for (int P = 0; P < 40; ++P) {
        Html += "<p>";
        for (int W = 0; W < 30; ++W) Html += "word" + std::to_string(W % 7) + " ";
        Html += "</p>";
    }
    return Html;
}

TEST_F(ViewerScroll, APositionNamesTheSameSectionAtAnotherWidth) {
    Load(Paragraphs());
    Viewer->VScrollTo(900);
    const int32_t Kept = Viewer->Position();
    // A position packs two numbers: the high 16 bits hold the section's index plus one, the low 16
    // bits the pixels below the top of that section.
    const int32_t Index = (Kept >> 16) - 1, Offset = Kept & 0xFFFF;
    ASSERT_GE(Index, 0);
    Viewer->SetWidth(200);
    const int32_t SectionTop = Viewer->SectionList()->PositionList[Index]->YPosition();
    EXPECT_NE(Top(), 900);  // the text wrapped anew
    // The section's top is read again after the change of width, since rewrapping moved it. The
    // place is kept relative to the section, not to the top of the page.
    EXPECT_EQ(Top(), SectionTop + Offset);

    // A section beyond the list moves nothing; without one it is a height.
    Viewer->SetPosition((Viewer->SectionList()->PositionList.Count() + 1) << 16);
    // The high half named index Count(), one past the last section, because it holds the index
    // plus one.
    EXPECT_EQ(Top(), SectionTop + Offset);
    // 120 fits in the low half and leaves the high half 0, which names no section, so the number
    // is taken as a height from the top of the page.
    Viewer->SetPosition(120);
    EXPECT_EQ(Top(), 120);
}

TEST_F(ViewerScroll, MiddleButtonScrollingStartsEndsAndTakesTheNextPress) {
    Load(BlockPage(10, 3000));
    Viewer->MiddleScrollPress(50);
    EXPECT_TRUE(Viewer->PaintPanel()->Cursor() == 10103);
    // Released where it was pressed, the mode stays on.
    EXPECT_TRUE(Viewer->MiddleScrollRelease(mbMiddle, 50));
    EXPECT_TRUE(Viewer->ViewerState().Contains(vsMiddleScrollOn));
    EXPECT_TRUE(Viewer->MiddleScrollMove(70));
    EXPECT_FALSE(Viewer->ViewerState().Contains(vsMouseScrolling));
    // The press was at 50. At 70, a distance of 20, nothing scrolls yet; at 71 the distance
    // exceeds 20 and the scrolling begins.
    EXPECT_TRUE(Viewer->MiddleScrollMove(71));
    EXPECT_TRUE(Viewer->ViewerState().Contains(vsMouseScrolling));
    // Any press ends it, and does nothing else.
    EXPECT_TRUE(Viewer->EndMiddleScrollByPress());
    EXPECT_FALSE(Viewer->ViewerState().Contains(vsMiddleScrollOn));
    EXPECT_FALSE(Viewer->ViewerState().Contains(vsMouseScrolling));
    EXPECT_EQ(Viewer->PaintPanel()->Cursor(), Viewer->Cursor());
    // With the mode already off the answer is false, which leaves the press to its ordinary
    // meaning.
    EXPECT_FALSE(Viewer->EndMiddleScrollByPress());
    // The condition stays false, so messages are pumped for the whole 50 milliseconds and the one
    // posted by the move to 71 is handled here, not during the steps below.
    PumpUntil([] { return false; }, 50);  // the posted loop finds the mode off

    // A key ends the mode and scrolls nothing.
    Viewer->MiddleScrollPress(50);
    // Outside the mode this key would scroll to 16, as the key test shows; here it is used up by
    // ending the mode.
    PressKey(*Viewer, VK_DOWN, {});
    EXPECT_FALSE(Viewer->ViewerState().Contains(vsMiddleScrollOn));
    EXPECT_EQ(Top(), 0);

    // Turned off with the wheel.
    Viewer->SetHtOptions({htNoWheelMouse});
    Viewer->MiddleScrollPress(50);
    EXPECT_FALSE(Viewer->ViewerState().Contains(vsMiddleScrollOn));
}

// Puts the mouse at the panel point X, Y; false when the system keeps it elsewhere.
bool PutMouse(TWinControl& Panel, int X, int Y) {
    const TPoint Screen = Panel.ClientToScreen(TPoint{X, Y});
    // The cursor is read back afterwards, since what counts is where it really is. Y may be
    // negative, for a point above the panel.
    SetCursorPos(Screen.x, Screen.y);
    POINT Now{};
    GetCursorPos(&Now);
    return Now.x == Screen.x && Now.y == Screen.y;
}

// A window whose posted message runs Action.
class TPostedAction {
public:
    // FAction is declared before FWnd and so is set before the window exists. The window's handler
    // captures this and calls FAction through it; the destructor removes the window before the
    // members go.
    explicit TPostedAction(std::function<void()> Action)
        : FAction(std::move(Action)), FWnd(AllocateHWnd([this](TMessage& M) {
              if (M.Msg == WM_APP) FAction();
          })) {}
    ~TPostedAction() { DeallocateHWnd(FWnd); }
    // Posting returns at once. The action runs later, inside whichever loop of this thread next
    // dispatches the message, and that lets a test act in the middle of the viewer's own loop.
    void Post() { PostMessageW(FWnd, WM_APP, 0, 0); }

private:
    std::function<void()> FAction;
    HWND FWnd;
};

TEST_F(ViewerScroll, DraggingAboveThePanelScrollsEightLinesAStep) {
    Form->Show();
    Load(BlockPage(10, 3000));
    if (!PutMouse(*Viewer->PaintPanel(), 50, -20)) GTEST_SKIP() << "SetCursorPos does not move the mouse here";
    Viewer->VScrollTo(2000);
    // No press was sent to the panel, so the state of a held left button is set by hand; the loop
    // started below goes on until the timer clears it.
    Viewer->ChangeViewerState(vsLeftButtonDown, true);
    Viewer->DragScrollMove(-20);
    ASSERT_TRUE(Viewer->ViewerState().Contains(vsMouseScrolling));
    // The button comes up once the loop has stepped twice.
    TTimer Release(nullptr);
    Release.SetInterval(150);
    Release.SetOnTimer([&](TObject*) {
        // A step is 8 lines of 16 pixels, 128 in all, so two steps have been made once the top is
        // at 1744 or above it.
        if (Top() <= 2000 - 2 * 128) Viewer->ChangeViewerState(vsLeftButtonDown, false);
    });
    Release.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return !Viewer->ViewerState().Contains(vsMouseScrolling); }, 5000));
    // How many steps fit in before the timer sees them varies, so only whole steps are asked for.
    // The start at 2000 leaves room for fifteen of them, 1920 pixels, before the top of the page
    // would cut one short.
    EXPECT_EQ((2000 - Top()) % 128, 0);
    EXPECT_LE(Top(), 2000 - 2 * 128);
}

TEST_F(ViewerScroll, TheScrollingLoopEndsWhenAMessageInsideItFreesTheViewer) {
    Form->Show();
    Load(BlockPage(10, 3000));
    if (!PutMouse(*Viewer->PaintPanel(), 50, 150)) GTEST_SKIP() << "SetCursorPos does not move the mouse here";
    Viewer->MiddleScrollPress(10);
    // The distance from 10 to 150 is well over the 20 pixels that start the scrolling, so the
    // loop's message is now in the queue.
    ASSERT_TRUE(Viewer->MiddleScrollMove(150));
    // Taken now because the viewer can no longer be asked for it once it is freed.
    const HWND Window = Viewer->Handle();
    // The freed memory is taken again at once and filled, so that a loop
    // that went on reading the viewer would find nonsense there.
    std::unique_ptr<char[]> Reused;
    TPostedAction FreeViewer([&] {
        delete Viewer;
        Viewer = nullptr;
        Reused.reset(new char[sizeof(THtmlViewer)]);
        std::fill(Reused.get(), Reused.get() + sizeof(THtmlViewer), '\xFF');
    });
    // Queued before the loop starts, so that the loop itself is what picks the message up.
    FreeViewer.Post();
    MSG Loop{};
    // The filter takes out only the scrolling message and leaves the posted action in the queue; a
    // plain fetch might run the action before the loop had begun.
    ASSERT_TRUE(PeekMessageW(&Loop, Window, THtmlViewer::WM_MOUSE_SCROLL, THtmlViewer::WM_MOUSE_SCROLL, PM_REMOVE));
    // The whole loop runs inside this call. Coming back from it shows that the loop ended, and the
    // null pointer checked next shows that the viewer was freed along the way.
    DispatchMessageW(&Loop);
    EXPECT_EQ(Viewer, nullptr);
    EXPECT_FALSE(IsWindow(Window));
}

}  // namespace
