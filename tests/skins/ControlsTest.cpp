// The skinned controls in real windows: labels that size and paint
// themselves, hot, pushed and disabled states, radio buttons that exclude
// each other, the radio group's layout and index, panels and group boxes.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "TestStyle.h"
#include "skins/Controls.h"

namespace {

// A list of 25 x 25 images in plain colours.
std::unique_ptr<TImageList> SolidImages(std::initializer_list<TColor> Colors) {
    auto List = std::make_unique<TImageList>(nullptr);
    List->SetWidth(25);
    List->SetHeight(25);
    List->SetColorDepth(cd32Bit);
    for (TColor Color : Colors) {
        TBitmap Image(25, 25);  // opaque pixels of the colour
        // A TColor keeps red in the lowest byte, while a 32-bit bitmap pixel keeps blue there, so
        // the channels are swapped and the alpha is set to full. clRed, 0x0000FF, becomes
        // 0xFFFF0000.
        const uint32_t Pixel = 0xFF000000u | GetRValue(Color) << 16 | GetGValue(Color) << 8 | GetBValue(Color);
        for (int Y = 0; Y < 25; ++Y) std::fill_n(static_cast<uint32_t*>(Image.ScanLine(Y)), 25, Pixel);
        List->Add(&Image, nullptr);
    }
    return List;
}

// Matches yields a bool, which adds 0 or 1 for each pixel.
int CountPixels(const TBitmap& Bitmap, const std::function<bool(TColor)>& Matches) {
    int Count = 0;
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X) Count += Matches(PixelColor(Bitmap, X, Y));
    return Count;
}

// The control's own painting over a plain background.
std::unique_ptr<TBitmap> PaintedBitmap(TWinControl& Control, TColor Background = clWhite) {
    // The client rectangle starts at 0, 0, so its right and bottom are the size of the bitmap.
    // Pixels the control leaves alone keep Background, which lets a case tell painted from
    // unpainted.
    const TRect R = Control.ClientRect();
    auto Bitmap = WhiteBitmap(R.right, R.bottom);
    Bitmap->Canvas()->Brush()->SetColor(Background);
    Bitmap->Canvas()->FillRect(R);
    // The message is sent, not posted, so the painting is complete when the bitmap is returned. It
    // goes to the bitmap's DC and does not depend on whether the window is covered.
    SendMessageW(Control.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Bitmap->Canvas()->Handle()), PRF_CLIENT);
    return Bitmap;
}

// A shown form for the controls of a case, in the test style, with a label
// on it and a list of a red and a lime image.
class SkinnedControls : public StyledTest {
protected:
    void SetUp() override {
        StyledTest::SetUp();
        // The form is placed and shown before the label gets its parent, so the label joins a
        // window that already exists.
        Form.SetBounds(100, 100, 400, 300);
        Form.Show();
        Label.SetParent(&Form);
    }
    // The label showing image Index, sized to it.
    void ShowImage(int32_t Index) {
        Label.HandleNeeded();
        Label.SetImages(Images.get());
        Label.SetImageIndex(Index);
    }
    // A caption with wide strokes, so that text colours show.
    void ShowWideCaption() {
        Label.Font()->SetName(L"Arial");
        Label.Font()->SetHeight(-20);
        Label.SetCaption(L"WWW");
    }

    // Members are destroyed in reverse order: the label goes before the image list it points to,
    // and both go before the form.
    TForm Form{nullptr};
    // Index 0 is red and 1 is lime; 2 is the first index past the list.
    std::unique_ptr<TImageList> Images = SolidImages({clRed, clLime});
    TSkLabel Label{nullptr};
};

// ---- Labels -------------------------------------------------------------------

TEST_F(SkinnedControls, FlagLabelShowsTheFlagThenTheCaption) {
    Label.SetAutoSize(false);
    Label.SetBounds(10, 10, 80, 31);
    Label.Font()->SetName(L"Segoe UI");
    Label.Font()->SetStyle({fsBold});
    Label.Font()->SetColor(clBlack);
    ShowImage(0);
    Label.SetCaption(L"EN");
    EXPECT_EQ(Label.Width(), 80);  // AutoSize off keeps the size

    auto Bitmap = PaintedBitmap(Label);
    // The flag starts at the left edge and is centred vertically: (31 - 25) / 2 leaves 3 pixels
    // above it.
    EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap, [](TColor C) { return C == clRed; }), Bounds(0, 3, 25, 25)));
    // Everything neither white nor red counts as text, which includes the smoothed edges of the
    // letters.
    const TRect Text = PaintedBounds(*Bitmap, [](TColor C) { return C != clWhite && C != clRed; });
    EXPECT_GE(Text.left, 29);  // after the flag and a 4-pixel gap
    EXPECT_GT(CountPixels(*Bitmap, [](TColor C) { return C == clBlack; }), 0);
}

TEST_F(SkinnedControls, ImageLabelSizesToItsImageAndMargins) {
    ShowImage(1);
    // 31 is the image's 25 pixels plus 6 for the margins. Vertically they are split into 3 and 3,
    // while the image itself starts at x = 0.
    EXPECT_EQ(Label.Width(), 31);
    EXPECT_EQ(Label.Height(), 31);
    auto Bitmap = PaintedBitmap(Label);
    EXPECT_TRUE(SameRect(PaintedBounds(*Bitmap), Bounds(0, 3, 25, 25)));
    EXPECT_EQ(PixelColor(*Bitmap, 5, 10), clLime);

    Label.SetImageIndex(2);  // past the list: no image, no size of its own
    // What remains is the 6 pixels of margins.
    EXPECT_EQ(Label.Width(), 6);
}

TEST_F(SkinnedControls, AutoSizeOverridesTheBoundsAskedFor) {
    struct TCase {
        const char* Name;
        bool AutoSize;
        TTextWrapping Wrapping;
        int Width, Height;  // after asking for 200 x 200
    };
    // With wrapping or shortening the width is an input, since the text has to fit into it, so the
    // 200 asked for survives and the height alone is computed. With plain auto size both are
    // replaced by 31.
    const TCase Cases[] = {
        {"auto size", true, twNone, 31, 31},
        {"auto size, wrapping keeps the width", true, twWrap, 200, 31},
        {"auto size, shortening keeps the width", true, twEndEllipsis, 200, 31},
        {"fixed size", false, twNone, 200, 200},
    };
    ShowImage(1);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Label.SetAutoSize(C.AutoSize);
        Label.SetWrapping(C.Wrapping);
        Label.SetBounds(10, 10, 200, 200);
        EXPECT_TRUE(SameRect(Label.BoundsRect(), Bounds(10, 10, C.Width, C.Height)));
        // Puts the label back to its starting settings, so every case asks for 200 x 200 from the
        // same state.
        Label.SetAutoSize(true);
        Label.SetWrapping(twNone);
    }
}

TEST_F(SkinnedControls, ActionGivesItsImageAndCheckedStateUnlessLoadingFoundOwnValues) {
    struct TCase {
        const char* Name;
        bool Loading;
        int32_t OwnImage;
        bool OwnChecked;
        int32_t Image;  // afterwards
        bool Checked;
    };
    // The action has image 1 and is not checked. Set by code, its values win. During loading they
    // replace just those that still have their defaults, -1 and false, so a stored image 0 and a
    // stored check mark survive.
    const TCase Cases[] = {
        {"set by code", false, 0, true, 1, false},
        {"loaded, own values kept", true, 0, true, 0, true},
        {"loaded, defaults replaced", true, -1, false, 1, false},
    };
    // Declared before the controls linked to it, so it outlives them.
    TAction Action(nullptr);
    Action.SetImageIndex(1);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSkRadioButton Button(nullptr);
        Button.SetImageIndex(C.OwnImage);
        Button.SetChecked(C.OwnChecked);
        // Has to come before SetAction, which decides by the loading state which values it may
        // replace.
        if (C.Loading) Button.BeginLoading();
        Button.SetAction(&Action);
        EXPECT_EQ(Button.ImageIndex(), C.Image);
        EXPECT_EQ(Button.Checked(), C.Checked);
    }
    Action.SetChecked(true);
    TSkLabel Linked(nullptr);
    Linked.SetAction(&Action);
    EXPECT_TRUE(Linked.Checked());
    // The label was linked before this change, so the new index has to reach it without another
    // SetAction.
    Action.SetImageIndex(0);
    EXPECT_EQ(Linked.ImageIndex(), 0) << "follows the action's changes";
}

TEST_F(SkinnedControls, ActionLinkPassesValuesOnOnlyWhileTheClientAgrees) {
    struct TCase {
        const char* Name;
        int32_t ClientImage, ActionImage;
        bool ClientChecked, ActionChecked;
        bool Linked;
    };
    // "agree" starts with equal values on both sides. "differ" has 1 against 2 and false against
    // true, so neither property counts as linked.
    const TCase Cases[] = {
        {"agree", 1, 1, true, true, true},
        {"differ", 1, 2, false, true, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TAction Action(nullptr);
        Action.SetImageIndex(C.ActionImage);
        Action.SetChecked(C.ActionChecked);
        TSkRadioButton Client(nullptr);
        Client.SetImageIndex(C.ClientImage);
        Client.SetChecked(C.ClientChecked);
        // The link is made by hand rather than through the client's SetAction, which would copy
        // the action's values and leave nothing to differ.
        TSkTextObjectActionLink Link(&Client);
        Link.SetAction(&Action);
        EXPECT_EQ(Link.IsImageIndexLinked(), C.Linked);
        EXPECT_EQ(Link.IsCheckedLinked(), C.Linked);
        Link.SetImageIndex(5);
        Link.SetChecked(!C.ClientChecked);
        // When linked, the client takes 5 and the opposite check state. Otherwise it keeps 1 and
        // false, although the link was told to set them.
        EXPECT_EQ(Client.ImageIndex(), C.Linked ? 5 : C.ClientImage);
        EXPECT_EQ(Client.Checked(), C.Linked ? !C.ClientChecked : C.ClientChecked);
    }
}

TEST_F(SkinnedControls, RightToLeftMirrorsTheAlignmentAndReadsRightToLeft) {
    struct TCase {
        TBiDiMode BiDiMode;
        TAlignment Alignment;
        uint32_t Aligned;  // the caption's alignment flag
        bool RtlReading;
        bool ImageAtTheRight;
    };
    // Full right-to-left mode swaps left and right and leaves the centre alone. The other two
    // right-to-left modes change the reading order without moving anything.
    const TCase Cases[] = {
        {bdLeftToRight, taLeftJustify, DT_LEFT, false, false},
        {bdRightToLeft, taLeftJustify, DT_RIGHT, true, true},
        {bdRightToLeft, taRightJustify, DT_LEFT, true, false},
        {bdRightToLeft, taCenter, DT_CENTER, true, false},
        {bdRightToLeftReadingOnly, taLeftJustify, DT_LEFT, true, false},
        {bdRightToLeftNoAlign, taLeftJustify, DT_LEFT, true, false},
    };
    // The fixed width of 80 leaves room beside the 25-pixel image, so its side can be told apart.
    Label.SetAutoSize(false);
    Label.SetBounds(0, 0, 80, 31);
    ShowImage(0);
    uint32_t Format = 0;
    // Records the text flags the label is about to draw with and changes nothing itself.
    Label.OnDrawCaption = [&](TObject*, TCanvas*, const TRect&, TSkSkinStatesType, String&, TRect&,
                              uint32_t& CaptionFormat, bool, TSkPaintStage, bool&) { Format = CaptionFormat; };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "mode " << C.BiDiMode << ", alignment " << C.Alignment);
        Label.SetBiDiMode(C.BiDiMode);
        Label.SetAlignment(C.Alignment);
        auto Bitmap = PaintedBitmap(Label);
        // DT_LEFT is 0, so a left-aligned caption shows as the absence of both other flags.
        EXPECT_EQ(Format & (DT_LEFT | DT_CENTER | DT_RIGHT), C.Aligned);
        EXPECT_EQ((Format & DT_RTLREADING) != 0, C.RtlReading);
        const TRect Image = PaintedBounds(*Bitmap, [](TColor Color) { return Color == clRed; });
        // The image touches the right edge when it covers 55 to 80; aligned left it ends at 25.
        EXPECT_EQ(Image.right == 80, C.ImageAtTheRight);
    }
}

TEST_F(SkinnedControls, ANewImageIndexRepaintsOnceAndTheSameIndexNever) {
    int Paints = 0;
    // The handler runs for more than one stage of a paint, so counting the stage before painting
    // gives one per paint.
    Label.OnDraw = [&](TObject*, TCanvas*, const TRect&, TSkPaintStage Stage, bool&) { Paints += Stage == pstPrePaint; };
    ShowImage(0);
    // Carries out the pending paint at once, so that it cannot be counted in the steps below.
    UpdateWindow(Label.Handle());
    const TRect Before = Label.BoundsRect();

    Paints = 0;
    Label.SetImageIndex(1);
    UpdateWindow(Label.Handle());
    EXPECT_EQ(Paints, 1);
    EXPECT_EQ(Label.ImageName(), L"");

    Paints = 0;
    Label.SetImageIndex(1);
    // UpdateWindow paints only if something was invalidated, so a count of 0 means that the setter
    // did not ask for a repaint.
    UpdateWindow(Label.Handle());
    EXPECT_EQ(Paints, 0);
    // Both images are 25 x 25, so changing from one to the other must not resize the label.
    EXPECT_TRUE(SameRect(Label.BoundsRect(), Before));
}

TEST_F(SkinnedControls, LabelTextFollowsTheSkinOnlyForTheDefaultColour) {
    ShowWideCaption();
    Label.SetEnabled(false);
    // A disabled label takes its text colour from the style's disabled, unchecked check box.
    const TColor Skinned = TTestStyle::ElementColor(tbCheckBoxUncheckedDisabled);
    auto Default = PaintedBitmap(Label);
    EXPECT_GT(CountPixels(*Default, [&](TColor C) { return C == Skinned; }), 0);

    // An explicit colour beats the skin, even while the label is disabled.
    Label.Font()->SetColor(clBlack);
    auto Black = PaintedBitmap(Label);
    EXPECT_EQ(CountPixels(*Black, [&](TColor C) { return C == Skinned; }), 0);
    EXPECT_GT(CountPixels(*Black, [](TColor C) { return C == clBlack; }), 0);
}

TEST_F(SkinnedControls, DisabledClassicCaptionIsEmbossed) {
    Style.ThemesOn = false;
    ShowWideCaption();
    Label.SetEnabled(false);
    // On white the light copy of the text could not be seen; on black both copies can be measured.
    auto Bitmap = PaintedBitmap(Label, clBlack);
    const TColor Grey = ColorToRGB(clGrayText), Highlight = ColorToRGB(clBtnHighlight);
    const TRect GreyR = PaintedBounds(*Bitmap, [&](TColor C) { return C == Grey; });
    const TRect HighlightR = PaintedBounds(*Bitmap, [&](TColor C) { return C == Highlight; });
    ASSERT_FALSE(IsRectEmpty(&GreyR));
    // The highlight is the same text drawn one pixel to the right and down, so it sticks out by
    // one pixel on those two sides.
    EXPECT_EQ(HighlightR.right, GreyR.right + 1);
    EXPECT_EQ(HighlightR.bottom, GreyR.bottom + 1);
}

TEST_F(SkinnedControls, UnderlinedLabelIsOnePixelTallerWithTheLineAtTheBottom) {
    Label.HandleNeeded();
    Label.SetCaption(L"Text");
    // Measured before the underline is switched on, as the base for the one extra pixel.
    const int Plain = Label.Height();
    Label.SetUnderline(true);
    EXPECT_EQ(Label.Height(), Plain + 1);
    Label.SetUnderlineColor(clRed);
    auto Bitmap = PaintedBitmap(Label);
    // Both ends and the middle are probed, so the line has to span the whole label and not just
    // part of it.
    for (int X : {0, Label.Width() / 2, Label.Width() - 1}) EXPECT_EQ(PixelColor(*Bitmap, X, Label.Height() - 1), clRed);
}

TEST_F(SkinnedControls, HotPushedAndDisabledStates) {
    Label.SetCaption(L"Text");
    int Enters = 0, Leaves = 0;
    Label.OnMouseEnter = [&](TObject*) { ++Enters; };
    Label.OnMouseLeave = [&](TObject*) { ++Leaves; };

    Label.Perform(CM_MOUSEENTER, 0, 0);
    // A repeated enter without a leave between must not raise the event again.
    Label.Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(Label.MouseInControl());
    EXPECT_EQ(Enters, 1);
    SendMouse(Label, WM_LBUTTONDOWN, 2, 2);
    EXPECT_TRUE(Label.Pushed());
    Label.Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(Label.Pushed());  // held, but the mouse went away
    EXPECT_EQ(Leaves, 1);
    Label.Perform(CM_MOUSEENTER, 0, 0);
    // The press is remembered while the mouse is away, so coming back shows the label pushed again
    // without a new click.
    EXPECT_TRUE(Label.Pushed());
    SendMouse(Label, WM_LBUTTONUP, 2, 2);
    EXPECT_FALSE(Label.Pushed());

    // The mouse is still over the label. Disabling it has to end the hot state and report a leave,
    // which raises the count from 1 to 2.
    Label.SetEnabled(false);
    EXPECT_FALSE(Label.MouseInControl());
    EXPECT_EQ(Leaves, 2);
}

TEST_F(SkinnedControls, LinkTextTurnsTheHotCaptionBlueAndUnderlined) {
    ShowWideCaption();
    // With a black font, blue pixels can come from the hot link state alone; the first count,
    // taken before the mouse enters, must be 0.
    Label.Font()->SetColor(clBlack);
    Label.SetLinkText(L"nowhere");
    EXPECT_EQ(CountPixels(*PaintedBitmap(Label), [](TColor C) { return C == clBlue; }), 0);
    Label.Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_GT(CountPixels(*PaintedBitmap(Label), [](TColor C) { return C == clBlue; }), 0);
}

TEST_F(SkinnedControls, AcceleratorFocusesTheCompanionOnceThenClicks) {
    Label.SetCaption(L"&Name");
    TSkRadioButton Companion(nullptr);
    Companion.SetParent(&Form);
    Companion.SetTop(40);
    Label.SetFocusControl(&Companion);
    int Clicks = 0;
    Label.OnClick = [&](TObject*) { ++Clicks; };

    EXPECT_EQ(Label.Perform(CM_DIALOGCHAR, L'x', 0), 0);  // not its accelerator
    // The first accelerator moves the focus to the companion and is reported as handled, but
    // causes no click.
    EXPECT_EQ(Label.Perform(CM_DIALOGCHAR, L'N', 0), 1);
    if (!Companion.Focused()) GTEST_SKIP() << "SetFocus did not reach the control (no foreground window here)";
    EXPECT_EQ(Clicks, 0);
    // With the companion already focused, the same key clicks the label. The lower-case letter
    // shows that case is ignored.
    EXPECT_EQ(Label.Perform(CM_DIALOGCHAR, L'n', 0), 1);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(SkinnedControls, HintShowsTheTextBeforeTheBarInTheSharedBitmap) {
    // Without a bar the whole hint is the short text, so both forms give "Short".
    for (const wchar_t* Hint : {L"Short|The long one", L"Short"}) {
        Label.SetHint(Hint);
        THintInfo Info;
        Label.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
        EXPECT_EQ(Info.HintStr, L"Short");
        EXPECT_EQ(Info.HintData, SharedHintBitmap);
        EXPECT_EQ(Info.HintWindowClass, &CreateHintWindowOf<TBitmapHint>);
        EXPECT_EQ(Info.HideTimeout, 60000);
    }
    Label.OnDrawHint = [](TObject*, TBitmap*, String&, bool& PaintDefault) { PaintDefault = false; };
    // A new structure, so that no window class from the loop above can be left in it.
    THintInfo Info;
    Label.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
    EXPECT_EQ(Info.HintWindowClass, nullptr);  // the normal hint shows
}

// ---- Radio buttons ---------------------------------------------------------------

TEST_F(SkinnedControls, RadioButtonsExcludeTheirSiblingsAndClickOncePerCheck) {
    // Two parents, because buttons exclude each other within one parent: C must stay checked when
    // B is. The panels are declared before the buttons, so the buttons are destroyed first.
    TSkCustomPanel First(nullptr), Second(nullptr);
    for (TSkCustomPanel* Panel : {&First, &Second}) Panel->SetParent(&Form);
    Second.SetLeft(200);
    TSkRadioButton A(nullptr), B(nullptr), C(nullptr);
    A.SetParent(&First);
    B.SetParent(&First);
    C.SetParent(&Second);
    B.SetTop(30);
    std::vector<TObject*> Clicks;
    for (TSkRadioButton* Button : {&A, &B, &C}) {
        Button->SetCaption(L"Choice");
        Button->OnClick = [&](TObject* Sender) { Clicks.push_back(Sender); };
    }

    A.SetChecked(true);
    C.SetChecked(true);
    B.SetChecked(true);
    EXPECT_FALSE(A.Checked());
    EXPECT_TRUE(B.Checked());
    EXPECT_TRUE(C.Checked());
    // Checking reports one click on the button that was checked. A loses its check mark when B
    // gets one, yet does not appear again.
    EXPECT_EQ(Clicks, (std::vector<TObject*>{&A, &C, &B}));
    // The tab stop moves with the check mark, so Tab reaches the checked button of a group.
    EXPECT_TRUE(B.TabStop());
    EXPECT_FALSE(A.TabStop());

    Clicks.clear();
    // Leaves the first panel with nothing checked and must not count as a click. A can then be
    // checked with the mouse below.
    B.SetChecked(false);
    SendMouse(C, WM_LBUTTONDOWN, 3, 3);  // the checked one: nothing
    SendMouse(C, WM_LBUTTONUP, 3, 3);
    EXPECT_TRUE(Clicks.empty());
    SendMouse(A, WM_LBUTTONDOWN, 3, 3);
    SendMouse(A, WM_LBUTTONUP, 3, 3);
    EXPECT_EQ(Clicks, (std::vector<TObject*>{&A}));
    EXPECT_TRUE(A.Checked());
}

TEST_F(SkinnedControls, ARadioButtonWithoutImageKeepsA13PixelGlyphArea) {
    TSkRadioButton Button(nullptr);
    Button.SetParent(&Form);
    Button.HandleNeeded();
    // Setting a caption and taking it away again makes the button compute its size anew, now for
    // an empty caption.
    Button.SetCaption(L"x");
    Button.SetCaption(L"");
    // The glyph area, the margins, and one and two pixels more.
    EXPECT_EQ(Button.Width(), 13 + 6 + 1);
    EXPECT_EQ(Button.Height(), 13 + 6 + 2);
}

// ---- Radio group -------------------------------------------------------------------

// A radio group that notes its ItemIndex at each change it reports.
class TNotedRadioGroup : public TSkRadioGroup {
public:
    using TSkRadioGroup::TSkRadioGroup;
    std::vector<int> Changes;

protected:
    // CM_CHANGED counts only when it names the group itself. The index is read before the message
    // is passed on, so it is the value at the time of the report.
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == CM_CHANGED && Message.LParam == reinterpret_cast<LPARAM>(this))
            Changes.push_back(ItemIndex());
        TSkRadioGroup::Dispatch(Message);
    }
};

class RadioGroupTest : public SkinnedControls {
protected:
    void SetUp() override {
        SkinnedControls::SetUp();
        // The parent comes before the items, because laying out a button needs a window. The
        // borders are off so that the layout sums below need no inset for them.
        Group.SetParent(&Form);
        Group.SetBorders(false);
        Group.SetBounds(10, 10, 198, 200);
        for (int I = 1; I <= 7; ++I) Group.Items()->Add(L"Mode " + std::to_wstring(I));
        Group.OnClick = [this](TObject*) {
            Clicks.push_back(Group.ItemIndex());
            // Both lists grow together, the change first. A case that clears one has to clear the
            // other, or the next click fails here.
            EXPECT_EQ(Group.Changes.size(), Clicks.size()) << "the change is reported before the click";
        };
    }
    // Measures with a screen DC and puts its old font back before releasing it. The group owns the
    // font, so it is not deleted here.
    int TextHeight() {
        HDC DC = GetDC(nullptr);
        HGDIOBJ Old = SelectObject(DC, Group.Font()->Handle());
        TEXTMETRICW Metrics;
        GetTextMetricsW(DC, &Metrics);
        SelectObject(DC, Old);
        ReleaseDC(nullptr, DC);
        return Metrics.tmHeight;
    }

    TNotedRadioGroup Group{nullptr};
    std::vector<int> Clicks;
};

TEST_F(RadioGroupTest, ButtonsFillColumnsTopToBottom) {
    const int H = TextHeight();
    // Each case changes the columns, which lays the buttons out again.
    const std::pair<int, TBiDiMode> Cases[] = {
        {1, bdLeftToRight}, {3, bdLeftToRight}, {1, bdRightToLeft}, {3, bdRightToLeft}};
    for (const auto& [Columns, Mode] : Cases) {
        // The mode is set before the columns, so the layout that the new column count triggers
        // already uses it.
        Group.SetBiDiMode(Mode);
        Group.SetColumns(Columns);
        // The rows are rounded up: 7 buttons in 3 columns need (7 + 2) / 3 = 3 rows. The 5 pixels
        // and one text line are kept free of buttons.
        const int Rows = (7 + Columns - 1) / Columns, Usable = 200 - H - 5, RowHeight = Usable / Rows;
        const int ColWidth = (198 - 10) / Columns;
        ASSERT_EQ(Group.ButtonCount(), 7);
        for (int I = 0; I < 7; ++I) {
            SCOPED_TRACE(testing::Message() << Columns << " columns, mode " << Mode << ", button " << I);
            // Buttons run down a column before the next begins. With 3 columns ColWidth is 188 / 3
            // = 62, so button 4 is in column 1, row 1, at x = 62 + 8 = 70.
            const int X = I / Rows * ColWidth + 8;  // the first column at the leading edge
            // The pixels lost by rounding the row height are halved and put above the first row.
            // With a text height of 15 and one column, 180 / 7 gives rows of 25 and a rest of 5,
            // so button 0 starts at 2 + 15 + 1 = 18. Right to left, the x position is mirrored
            // within the client width.
            const TRect Expected = Bounds(Mode == bdRightToLeft ? Group.ClientWidth() - X - ColWidth : X,
                                          I % Rows * RowHeight + Usable % Rows / 2 + H + 1, ColWidth, RowHeight);
            EXPECT_TRUE(SameRect(Group.Buttons(I)->BoundsRect(), Expected));
            EXPECT_TRUE(Group.Buttons(I)->Visible());
            EXPECT_EQ(Group.Buttons(I)->Caption(), L"Mode " + std::to_wstring(I + 1));
        }
    }
    // The column count is kept between 1 and 16.
    for (const auto& [Set, Stored] : {std::pair{0, 1}, {-5, 1}, {40, 16}}) {
        Group.SetColumns(Set);
        EXPECT_EQ(Group.Columns(), Stored);
    }
}

TEST_F(RadioGroupTest, ItemIndexIsClampedAndClicksOnlyForANewButton) {
    // Indexes past the end become the last one, here 6, and anything below -1 becomes -1.
    Group.SetItemIndex(10);
    EXPECT_EQ(Group.ItemIndex(), 6);
    EXPECT_TRUE(Group.Buttons(6)->Checked());
    EXPECT_EQ(Clicks, std::vector<int>{6});

    // Setting the index it already has must not click again.
    Group.SetItemIndex(6);
    Group.SetItemIndex(-7);
    EXPECT_EQ(Group.ItemIndex(), -1);
    for (int I = 0; I < 7; ++I) EXPECT_FALSE(Group.Buttons(I)->Checked()) << I;
    EXPECT_EQ(Clicks, std::vector<int>{6});  // none for -1

    Group.SetItemIndex(2);
    // The mouse takes the same way as the property: one new index, one change, one click, and the
    // old button is unchecked.
    SendMouse(*Group.Buttons(4), WM_LBUTTONDOWN, 3, 3);
    SendMouse(*Group.Buttons(4), WM_LBUTTONUP, 3, 3);
    EXPECT_EQ(Group.ItemIndex(), 4);
    EXPECT_FALSE(Group.Buttons(2)->Checked());
    EXPECT_EQ(Clicks, (std::vector<int>{6, 2, 4}));
    EXPECT_EQ(Group.Changes, Clicks);
}

TEST_F(RadioGroupTest, RebuildingTheItemsKeepsOrMovesTheIndexWithoutAClick) {
    Group.SetItemIndex(5);
    // Both lists are emptied, since the click handler compares their sizes.
    Clicks.clear();
    Group.Changes.clear();
    Group.Items()->Add(L"Mode 8");
    EXPECT_EQ(Group.ItemIndex(), 5);
    EXPECT_TRUE(Group.Buttons(5)->Checked());
    while (Group.Items()->Count() > 3) Group.Items()->Delete(Group.Items()->Count() - 1);
    // The index stays 5 while that item exists and then follows the last item down: 4, 3 and
    // finally 2.
    EXPECT_EQ(Group.ItemIndex(), 2);
    EXPECT_TRUE(Group.Buttons(2)->Checked());
    Group.Items()->Clear();
    EXPECT_EQ(Group.ItemIndex(), -1);
    EXPECT_EQ(Group.ButtonCount(), 0);
    EXPECT_TRUE(Clicks.empty());
    EXPECT_TRUE(Group.Changes.empty());
}

TEST_F(RadioGroupTest, ReadValuesMakeTheButtonsAfterwardsWithoutAClick) {
    struct TCase {
        const char* Name;
        // The index as stored, and the one expected once the items are known.
        int32_t StoredIndex, ItemIndex;
    };
    const TCase Cases[] = {{"index among the items", 1, 1}, {"index past the items", 5, 2}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSkRadioGroup Read(nullptr);
        Read.SetParent(&Form);
        // Any click at all would leave an entry in the fixture's list, which has to stay empty.
        Read.OnClick = [this](TObject*) { Clicks.push_back(-1); };
        auto ReadValues = [&] {
            // An index of 5 cannot be limited yet, as there are no items. It has to be kept until
            // reading ends and then becomes 2, the last of three.
            Read.SetItemIndex(C.StoredIndex);  // before the items, as a stored form may hold it
            for (const wchar_t* Item : {L"A", L"B", L"C"}) Read.Items()->Add(Item);
            EXPECT_EQ(Read.ButtonCount(), 0) << "no buttons while reading";
        };
        // Runs the callback in the reading state and builds and lays out the buttons once it
        // returns.
        Read.ReadState(ReadValues);
        ASSERT_EQ(Read.ButtonCount(), 3);
        EXPECT_EQ(Read.ItemIndex(), C.ItemIndex);
        for (int32_t I = 0; I < 3; ++I) EXPECT_EQ(Read.Buttons(I)->Checked(), I == C.ItemIndex) << I;
        EXPECT_TRUE(Read.Buttons(0)->Visible()) << "laid out";
    }
    EXPECT_TRUE(Clicks.empty());
}

// Makes every window this thread creates fail while it lives.
class TWindowRefusal {
public:
    // The hook covers the current thread alone. If it cannot be installed FHook is null, which
    // Active reports and the destructor respects.
    TWindowRefusal() : FHook(SetWindowsHookExW(WH_CBT, Refuse, nullptr, GetCurrentThreadId())) {}
    ~TWindowRefusal() {
        if (FHook) UnhookWindowsHookEx(FHook);
    }
    bool Active() const { return FHook != nullptr; }

private:
    static LRESULT CALLBACK Refuse(int Code, WPARAM WParam, LPARAM LParam) {
        // A non-zero answer to HCBT_CREATEWND makes Windows refuse the window; other events go on
        // to the next hook.
        return Code == HCBT_CREATEWND ? 1 : CallNextHookEx(nullptr, Code, WParam, LParam);
    }
    HHOOK FHook;
};

TEST_F(RadioGroupTest, ButtonWhoseWindowFailsIsNotListed) {
    {
        // Lives in its own block, so that the hook is gone before the next item is added.
        TWindowRefusal Refusal;
        if (!Refusal.Active()) GTEST_SKIP() << "SetWindowsHookExW(WH_CBT) fails here";
        EXPECT_THROW(Group.Items()->Add(L"Mode 8"), EOutOfResources);
    }
    // The failed button is not listed, although its text stays among the items.
    EXPECT_EQ(Group.ButtonCount(), 7);
    Group.Items()->Add(L"Mode 9");
    // One Add makes two buttons: the one still owed to "Mode 8" and the new one, so the count goes
    // from 7 to 9.
    ASSERT_EQ(Group.ButtonCount(), 9);
    EXPECT_EQ(Group.Buttons(8)->Caption(), L"Mode 9");
    EXPECT_TRUE(Group.Buttons(7)->HandleAllocated());
}

TEST_F(RadioGroupTest, DisablingTheGroupDisablesEveryButton) {
    Group.SetEnabled(false);
    // Looks at each button's own flag, which has to be switched along with the group's.
    for (int I = 0; I < 7; ++I) EXPECT_FALSE(Group.Buttons(I)->Enabled()) << I;
}

TEST_F(SkinnedControls, RadioGroupWithoutAParentMakesWholeButtons) {
    auto Group = std::make_unique<TSkRadioGroup>(nullptr);
    EXPECT_THROW(Group->Items()->Add(L"A"), EInvalidOperation) << "no window to lay the button out in";
    // The exception comes from the layout, after the button was made. It must already have its
    // parent and caption and be listed.
    ASSERT_EQ(Group->ButtonCount(), 1);
    EXPECT_EQ(Group->Buttons(0)->Parent(), Group.get());
    EXPECT_EQ(Group->Buttons(0)->Caption(), L"A");
    Group->SetParent(&Form);
    Group->Items()->Add(L"B");
    ASSERT_EQ(Group->ButtonCount(), 2);
    EXPECT_TRUE(Group->Buttons(1)->Visible()) << "laid out";
    Group.reset();
}

// ---- Panel and group box -------------------------------------------------------------

TEST_F(SkinnedControls, PanelBackgroundHookCanSkipTheEdge) {
    Style.ThemesOn = false;
    TSkCustomPanel Panel(nullptr);
    Panel.SetParent(&Form);
    Panel.SetBounds(0, 0, 40, 30);
    // Sends the erase message with the bitmap's DC, so the background lands in the bitmap instead
    // of the window.
    auto Erase = [&Panel] {
        auto Bitmap = WhiteBitmap(40, 30);
        HDC DC = Bitmap->Canvas()->Handle();
        SendMessageW(Panel.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
        return Bitmap;
    };
    const TColor Face = ColorToRGB(clBtnFace);
    auto Edged = Erase();
    EXPECT_NE(PixelColor(*Edged, 0, 15), Face);  // the etched edge
    EXPECT_EQ(PixelColor(*Edged, 20, 15), Face);

    Panel.OnDrawBackground = [](TObject*, TCanvas*, const TRect&, TSkPaintStage Stage, bool& PaintDefault) {
        // Refusing the default before painting drops the edge, but the panel is still filled with
        // its face colour.
        if (Stage == pstPrePaint) PaintDefault = false;
    };
    auto Plain = Erase();
    EXPECT_EQ(PixelColor(*Plain, 0, 15), Face);
}

TEST_F(SkinnedControls, PanelClientAreaLosesTwoPixelsPerSideToBorders) {
    TSkCustomPanel Panel(nullptr);
    Panel.SetParent(&Form);
    Panel.SetBounds(0, 0, 100, 80);
    TSkCustomPanel Child(nullptr);
    Child.SetParent(&Panel);
    Child.SetAlign(alClient);
    Panel.Realign();
    EXPECT_TRUE(SameRect(Child.BoundsRect(), Rect(2, 2, 98, 78)));
    Panel.SetBorders(false);
    // Switching the borders off has to realign the child by itself; Realign is not called again.
    EXPECT_TRUE(SameRect(Child.BoundsRect(), Rect(0, 0, 100, 80)));
}

TEST_F(SkinnedControls, GroupBoxClientAreaStartsOneTextLineDown) {
    TSkCustomGroupBox Box(nullptr);
    Box.SetParent(&Form);
    Box.SetBorders(false);
    TSkCustomPanel Child(nullptr);
    Child.SetParent(&Box);
    Child.SetAlign(alClient);
    Box.Font()->SetHeight(-30);
    Box.Realign();
    TRect Line = Rect(0, 0, 0, 0);
    // The label's canvas serves just to measure with the box's font. In a single line the height
    // comes from the font, not from the character.
    TCanvas* C = Label.Canvas();
    C->SetFont(Box.Font());
    DrawTextW(C->TextHandle(), L"0", -1, &Line, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(Line.bottom, 30);
    // The box keeps its initial size of 185 x 105. Without borders the child gets the full width
    // and everything below the text line.
    EXPECT_TRUE(SameRect(Child.BoundsRect(), Rect(0, Line.bottom, 185, 105)));
}

TEST_F(SkinnedControls, GroupBoxCaptionSitsEightPixelsFromTheLeadingEdge) {
    Style.ThemesOn = false;
    TSkCustomGroupBox Box(nullptr);
    Box.SetParent(&Form);
    Box.SetCaption(L"Caption");
    // Black ink can be told apart from the lines and the face of the box.
    Box.Font()->SetColor(clBlack);
    TRect Text = Rect(0, 0, 0, 0);
    TCanvas* C = Label.Canvas();
    C->SetFont(Box.Font());
    DrawTextW(C->TextHandle(), L"Caption", -1, &Text, DT_CALCRECT | DT_SINGLELINE);
    const int TextWidth = Text.right;
    for (TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(testing::Message() << "mode " << Mode);
        Box.SetBiDiMode(Mode);
        auto Bitmap = WhiteBitmap(185, 105);
        HDC DC = Bitmap->Canvas()->Handle();
        SendMessageW(Box.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
        const TRect Ink = PaintedBounds(*Bitmap, [](TColor Color) { return Color == clBlack; });
        ASSERT_FALSE(IsRectEmpty(&Ink));
        // Right to left, the 8 pixels are counted from the right edge: a text 45 pixels wide would
        // start at 185 - 8 - 45 = 132.
        const int Left = Mode == bdRightToLeft ? 185 - 8 - TextWidth : 8;
        // The letters may leave a little space within the measured width, so the ink is checked to
        // lie inside it rather than to fill it.
        EXPECT_GE(Ink.left, Left);
        EXPECT_LE(Ink.right, Left + TextWidth);
    }
}

TEST_F(SkinnedControls, GroupBoxWithoutCaptionAndBordersHasOnlyItsTopLine) {
    Style.ThemesOn = false;
    TSkCustomGroupBox Box(nullptr);
    Box.SetParent(&Form);
    Box.SetBorders(false);
    auto Bitmap = WhiteBitmap(185, 105);
    HDC DC = Bitmap->Canvas()->Handle();
    SendMessageW(Box.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    const TColor Face = ColorToRGB(clBtnFace);
    // Probes the middle of all four sides: the top shows its line at y = 0, while the left, right
    // and bottom edges show the plain face.
    EXPECT_NE(PixelColor(*Bitmap, 90, 0), Face);
    EXPECT_EQ(PixelColor(*Bitmap, 0, 50), Face);
    EXPECT_EQ(PixelColor(*Bitmap, 184, 50), Face);
    EXPECT_EQ(PixelColor(*Bitmap, 90, 104), Face);
}

}  // namespace
