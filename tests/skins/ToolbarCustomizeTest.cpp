// Customizing skinned toolbars: items dragged within and between toolbars
// by posted mouse messages, the drop mark, presses that start no drag, and
// a move that fails halfway.
#include <gtest/gtest.h>

#include <map>

#include "Pixels.h"
#include "TestStyle.h"
#include "frame/Forms.h"
#include "skins/Bars.h"

namespace {

// A toolbar in customizing mode from the start.
class TCustomizingToolbar : public TSkToolbar {
public:
    explicit TCustomizingToolbar(TComponent* AOwner) : TSkToolbar(AOwner) { FCustomizingCount = 1; }
    const TRect& LastDropMark() const { return FLastDropMark; }
};

// A control that stays on the first parent it is given.
class TRefusingControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    void SetParent(TWinControl* AParent) override {
        if (Parent() && AParent) throw Exception(L"This control stays where it is");
        TWinControl::SetParent(AParent);
    }
};

// Whether SetCursorPos moves the cursor here, which the drags need.
bool CursorFollows() {
    SetCursorPos(321, 234);
    POINT P;
    GetCursorPos(&P);
    return P.x == 321 && P.y == 234;
}

// Handles every message waiting in this thread's queue.
void PumpPending() {
    PumpUntil([] {
        MSG Msg;
        return !PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE);
    });
}

// The screen's pixels in R.
std::vector<TColor> ScreenPixels(const TRect& R) {
    std::vector<TColor> Pixels;
    HDC DC = GetDC(nullptr);
    for (int Y = R.top; Y < R.bottom; ++Y)
        for (int X = R.left; X < R.right; ++X) Pixels.push_back(GetPixel(DC, X, Y));
    ReleaseDC(nullptr, DC);
    return Pixels;
}

// Repaints Control's window and its children at once.
void RepaintNow(TWinControl* Control) {
    RedrawWindow(Control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

class ToolbarCustomizeTest : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        Use(lkClassic);
        if (!CursorFollows()) GTEST_SKIP() << "SetCursorPos does not move the cursor";
        Build();
    }

    // A form with a customizing toolbar on its top dock (items 1, 2, 3) and
    // one on its bottom dock (items x, y), shown.
    void Build() {
        Drops.clear();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(200, 200, 400, 200);
        Source = AddToolbar(AddDock(dpTop), {L"1", L"2", L"3"});
        Target = AddToolbar(AddDock(dpBottom), {L"x", L"y"});
        Form->Show();
        PumpPending();
    }
    TSkDock* AddDock(TTBDockPosition Position) {
        auto* Dock = new TSkDock(Form.get());
        Dock->SetPosition(Position);
        Dock->SetParent(Form.get());
        return Dock;
    }
    // A customizing toolbar stretched along Dock with one 40-pixel item per caption.
    TCustomizingToolbar* AddToolbar(TSkDock* Dock, std::initializer_list<const wchar_t*> Captions) {
        auto* Toolbar = new TCustomizingToolbar(Form.get());
        Toolbar->SetShrinkMode(tbsmNone);
        Toolbar->SetStretch(true);
        for (const wchar_t* Caption : Captions) {
            auto* Item = new TSkItem(Form.get());
            Item->SetCaption(Caption);
            Item->SetCustomWidth(40);
            Item->SetCustomHeight(22);
            Toolbar->Items()->Add(Item);
        }
        Toolbar->SetCurrentDock(Dock);
        Toolbar->OnDragDrop = [this, Toolbar](TObject*, TObject*, int, int) { ++Drops[Toolbar]; };
        return Toolbar;
    }
    // The captions of the toolbar's items in order; "[control]" for a control item.
    static String Order(TSkToolbar* Toolbar) {
        String Result;
        for (int32_t I = 0; I < Toolbar->Items()->Count(); ++I) {
            TTBCustomItem* Item = Toolbar->Items()->Items(I);
            Result += dynamic_cast<TTBControlItem*>(Item) ? L"[control]" : Item->Caption();
        }
        return Result;
    }
    // The client point near the left or right end of the item's viewer, half way down.
    static TPoint Near(TSkToolbar* Toolbar, TTBCustomItem* Item, bool RightEnd) {
        Toolbar->View()->ValidatePositions();
        const TRect R = Toolbar->View()->Find(Item)->BoundsRect();
        return {RightEnd ? R.right - 5 : R.left + 5, (R.top + R.bottom) / 2};
    }
    // Moves the cursor to the client point P of Toolbar and posts Msg at it
    // to Window (the toolbar's own when none).
    static void MouseAt(TSkToolbar* Toolbar, UINT Msg, TPoint P, HWND Window = nullptr) {
        const TPoint S = Toolbar->ClientToScreen(P);
        SetCursorPos(S.x, S.y);
        if (!Window) Window = Toolbar->Handle();
        POINT Client = S;
        ScreenToClient(Window, &Client);
        PostMessageW(Window, Msg, Msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(Client.x, Client.y));
        PumpPending();
    }
    // Presses at From on Source, moves to To on ToBar and lets go there;
    // notes the drop mark and its pixels before the release.
    void Drag(TPoint From, TCustomizingToolbar* ToBar, TPoint To) {
        MouseAt(Source, WM_LBUTTONDOWN, From);
        ASSERT_TRUE(Source->Dragging());
        MouseAt(ToBar, WM_MOUSEMOVE, To, GetCapture());
        MarkShown = ToBar->LastDropMark();
        const TPoint Origin = ToBar->ClientToScreen({0, 0});
        OffsetRect(&MarkShown, Origin.x, Origin.y);
        MarkPixels = ScreenPixels(MarkShown);
        MouseAt(ToBar, WM_LBUTTONUP, To, GetCapture());
        EXPECT_FALSE(Source->Dragging());
        EXPECT_EQ(GetCapture(), nullptr);
    }

    std::unique_ptr<TForm> Form;
    TCustomizingToolbar* Source = nullptr;
    TCustomizingToolbar* Target = nullptr;
    std::map<TSkToolbar*, int> Drops;
    TRect MarkShown{};
    std::vector<TColor> MarkPixels;
};

TEST_F(ToolbarCustomizeTest, DraggedItemsMoveWhereTheyAreDropped) {
    struct TCase {
        const char* Name;
        bool DragControl;  // else the first item
        bool ToOtherToolbar;
        int32_t TargetItem;
        bool ToRightEnd;
        String SourceOrder, TargetOrder;
        int SourceDrops, TargetDrops;
    };
    const TCase Cases[] = {
        {"the first onto the gap after the third", false, false, 2, true, L"231", L"xy", 1, 0},
        {"onto its own place", false, false, 0, true, L"123", L"xy", 0, 0},
        {"to another toolbar", false, true, 1, false, L"23", L"x1y", 0, 1},
        {"a control item to another toolbar", true, true, 1, false, L"123", L"x[control]y", 0, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        TTBCustomItem* Dragged = Source->Items()->Items(0);
        TWinControl* Control = nullptr;
        if (C.DragControl) {
            Control = new TWinControl(Form.get());
            Control->SetBounds(0, 0, 30, 20);
            Control->SetParent(Source);
            Dragged = FindControlItem(Source->Items(), Control, false);
            ASSERT_NE(Dragged, nullptr);
        }
        TCustomizingToolbar* ToBar = C.ToOtherToolbar ? Target : Source;
        Drag(Near(Source, Dragged, false), ToBar, Near(ToBar, ToBar->Items()->Items(C.TargetItem), C.ToRightEnd));
        EXPECT_FALSE(IsRectEmpty(&MarkShown));
        EXPECT_EQ(Order(Source), C.SourceOrder);
        EXPECT_EQ(Order(Target), C.TargetOrder);
        EXPECT_EQ(Drops[Source], C.SourceDrops);
        EXPECT_EQ(Drops[Target], C.TargetDrops);
        EXPECT_EQ(Dragged->Parent(), ToBar->Items());
        EXPECT_TRUE(Dragged->Visible());
        if (Control) {
            EXPECT_EQ(Control->Parent(), Target);
        }
        // The mark was drawn, and it is gone: a full repaint changes nothing.
        PumpPending();
        const std::vector<TColor> After = ScreenPixels(MarkShown);
        EXPECT_NE(After, MarkPixels);
        RepaintNow(Form.get());
        EXPECT_EQ(ScreenPixels(MarkShown), After);
        EXPECT_TRUE(IsRectEmpty(&Source->LastDropMark()));
        EXPECT_TRUE(IsRectEmpty(&Target->LastDropMark()));
    }
}

TEST_F(ToolbarCustomizeTest, SomePressesStartNoDrag) {
    struct TCase {
        const char* Name;
        std::function<TPoint()> Press;
    };
    int Clicks = 0;
    const TCase Cases[] = {
        {"on the chevron",
         [&] {
             // More items than the dock is long bring the chevron out.
             Source->SetStretch(false);
             Source->SetShrinkMode(tbsmChevron);
             for (int I = 0; I < 12; ++I) {
                 auto* Item = new TSkItem(Form.get());
                 Item->SetCustomWidth(40);
                 Source->Items()->Add(Item);
             }
             PumpPending();
             Source->View()->ValidatePositions();
             TTBItemViewer* Chevron = Source->View()->Find(Source->ChevronItem());
             EXPECT_TRUE(Chevron && Chevron->Show());
             const TRect R = Chevron ? Chevron->BoundsRect() : TRect{};
             return TPoint{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
         }},
        {"on a toolbar that is not customizable",
         [&] {
             Source->SetCustomizable(false);
             Source->Items()->Items(0)->OnClick = [&](TObject*) { ++Clicks; };
             return Near(Source, Source->Items()->Items(0), false);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build();
        const String Before = Order(Source);
        MouseAt(Source, WM_LBUTTONDOWN, C.Press());
        EXPECT_FALSE(Source->Dragging());
        EXPECT_EQ(GetCapture(), nullptr);
        MouseAt(Source, WM_LBUTTONUP, {5, 5});
        EXPECT_EQ(Order(Source), Before);
        EXPECT_EQ(Clicks, 0);
    }
}

TEST_F(ToolbarCustomizeTest, AMoveThatFailsLeavesTheItemWhereItWas) {
    auto* Control = new TRefusingControl(Form.get());
    Control->SetBounds(0, 0, 30, 20);
    Control->SetParent(Source);
    TTBControlItem* Dragged = FindControlItem(Source->Items(), Control, false);
    ASSERT_NE(Dragged, nullptr);
    Source->Items()->Move(Source->Items()->IndexOf(Dragged), 1);
    // Nothing escapes the drop to the application.
    int Escaped = 0;
    Application->OnException = [&](TObject*, std::exception_ptr) { ++Escaped; };
    TFinally Restore([] { Application->OnException = nullptr; });
    Drag(Near(Source, Dragged, false), Target, Near(Target, Target->Items()->Items(1), false));
    EXPECT_EQ(Dragged->Parent(), Source->Items());
    EXPECT_EQ(Order(Source), L"1[control]23");
    EXPECT_EQ(Order(Target), L"xy");
    EXPECT_EQ(Control->Parent(), Source);
    EXPECT_EQ(Drops[Target], 0);
    EXPECT_EQ(Escaped, 0);
}

}  // namespace
