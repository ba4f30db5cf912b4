// The skinned item viewer: its measure, its painting from the item info and
// its bitmap hint.
#include "skins/Bars.h"
#include "toolbar/Common.h"

namespace {

// The caption flags of each TTextWrapping.
constexpr uint32_t WrappingFlags[] = {0, DT_END_ELLIPSIS | DT_SINGLELINE, DT_PATH_ELLIPSIS | DT_SINGLELINE,
                                      DT_WORDBREAK};

// One non-positive side clears both, so {16, 0} becomes {0, 0}. MeasureItem can therefore test cx
// alone to know whether there is an image to make room for.
TSize PositiveOrNone(const TSize& Size) { return Size.cx > 0 && Size.cy > 0 ? Size : TSize{0, 0}; }

// Reads the font the canvas holds at the moment of the call, so callers run BuildItemTextInfo
// first, which puts the item's font there. The zeroed struct yields zero heights if the call
// fails.
TEXTMETRICW FontMetrics(TCanvas* Canvas) {
    TEXTMETRICW Metrics = {};
    GetTextMetricsW(Canvas->DrawingHandle(), &Metrics);
    return Metrics;
}

// The one-pixel bottom rule and the external leading of a menu caption line.
void FitMenuTextLine(TRect& R, const TEXTMETRICW& Metrics, int32_t BottomMargin) {
    // With a height of 19, tmHeight 15, leading 1 and a margin of 3, 19 - 16 equals the margin, so
    // the bottom moves up by one. Any other remainder leaves it alone.
    if (RectHeight(R) - (Metrics.tmHeight + Metrics.tmExternalLeading) == BottomMargin) --R.bottom;
    R.top += Metrics.tmExternalLeading;
}

// The skinned toolbar that owns View; nullptr for any other view.
TSkToolbar* ToolbarOf(TTBView* View) { return dynamic_cast<TSkToolbar*>(View->Owner()); }

TRect CenteredRect(const TRect& R, const TSize& Size) {
    return Bounds((R.left + R.right - Size.cx) / 2, (R.top + R.bottom - Size.cy) / 2, Size.cx, Size.cy);
}

}  // namespace

// ---- What the painters ask --------------------------------------------------------

bool TSkItemViewer::IsToolbarStyle() const {
    // The base class's answer is only ever narrowed here. A tool box item in a popup loses the
    // toolbar style unless the parent item carries tboToolbarStyle itself, and then it is measured
    // and painted by the menu branches.
    if (!TTBItemViewer::IsToolbarStyle()) return false;
    TSkCustomItem* Skinned = Item();
    TTBCustomItem* ParentItem = FView->ParentItem();
    return !(Skinned && Skinned->ToolBoxPopup() && !FView->IsToolbar() && ParentItem &&
             !ParentItem->EffectiveOptions().Contains(tboToolbarStyle));
}

// The setting lives on two unrelated lookups, an ordinary skinned item and a root item, so both
// casts are tried. A null parent fails both and gives false.
bool TSkItemViewer::ParentToolBoxPopup() const {
    TTBCustomItem* Parent = FView->ParentItem();
    if (auto* Skinned = dynamic_cast<TSkCustomItem*>(Parent)) return Skinned->ToolBoxPopup();
    if (auto* Root = dynamic_cast<TSkRootItem*>(Parent)) return Root->ToolBoxPopup();
    return false;
}

bool TSkItemViewer::ShowsCaption() {
    // The toolbar's mode comes before the item's own. Image-only hides the caption just while an
    // image is really shown, so an item without one falls through to the base rule and does not
    // end up blank by this mode.
    if (TSkToolbar* Toolbar = ToolbarOf(FView)) {
        if (Toolbar->DisplayMode() == tbdmTextOnly) return true;
        if (Toolbar->DisplayMode() == tbdmImageOnly && ImageIsShown()) return false;
    }
    return TTBItemViewer::ShowsCaption();
}

// Tested in order: a negative index rules an image out, then a text-only toolbar overrides the
// item, and only then does the item's own display mode count. ShowsCaption relies on this answer,
// so it must not call back into ShowsCaption.
bool TSkItemViewer::ImageIsShown() const {
    if (FItem->ImageIndex() < 0) return false;
    if (TSkToolbar* Toolbar = ToolbarOf(FView); Toolbar && Toolbar->DisplayMode() == tbdmTextOnly) return false;
    switch (FItem->DisplayMode()) {
    case nbdmDefault:
    case nbdmImageAndText: return true;
    case nbdmTextOnlyInMenus: return IsToolbarStyle();
    case nbdmTextOnly: return false;
    }
    return false;
}

// ---- Fonts and colours ------------------------------------------------------------

void TSkItemViewer::ApplyItemFont(TFont* AFont, TSkSkinStatesType State) {
    // The order matters: the item's settings go on first, then the height is scaled, bold is added
    // for a default item, and a colour still unset is resolved from the state. AdjustItemFont runs
    // last and so can override all of it.
    TSkCustomItem* Skinned = Item();
    Skinned->FontSettings()->Apply(AFont);
    // AFont must still carry the resolution its height was chosen for. A height of -12 at 96
    // becomes -18 for a view at 144.
    AFont->SetHeight(MulDiv(AFont->Height(), FView->WindowPPI(), AFont->PixelsPerInch()));
    if (FItem->EffectiveOptions().Contains(tboDefault)) AFont->SetStyle(AFont->Style() | fsBold);
    if (AFont->Color() == clNone) AFont->SetColor(StateTextColor(State));
    Skinned->AdjustItemFont(AFont, State);
}

// The first colour other than clNone wins: the item's own font setting, then the owning toolbar's
// colour for toolbar-style items, then the skin's colour for the chosen component.
TColor TSkItemViewer::StateTextColor(TSkSkinStatesType State) {
    const TColor Own = Item()->FontSettings()->Color();
    if (Own != clNone) return Own;
    if (IsToolbarStyle()) {
        if (auto* Toolbar = dynamic_cast<TSkToolbar*>(FView->Window())) {
            const TColor Color = Toolbar->ItemTextColor(State);
            if (Color != clNone) return Color;
        }
    }
    TSkSkinComponentsType Component = skncMenuItem;
    // Inside a tool box popup a resting item takes the menu item colour, and only the hot states
    // take the toolbar item colour. Toolbar-style items elsewhere use the toolbar colour in every
    // state.
    if (IsToolbarStyle() &&
        (!ParentToolBoxPopup() || State == sknsHotTrack || State == sknsCheckedAndHotTrack))
        Component = skncToolbarItem;
    return CurrentSkin()->GetTextColor(FView->Window(), Component, State);
}

// Measuring needs a state because AdjustItemFont receives it and may give a different font for
// each. Pushed requires the item to be selected, and either its submenu to be open or the mouse to
// be over it with the view holding capture.
TSkSkinStatesType TSkItemViewer::MeasureState() const {
    const bool HotTrack = FView->Selected() == this;
    const bool Pushed = HotTrack && (FView->OpenViewer() == this || (FView->MouseOverSelected() && FView->Capture()));
    return TSkSkinOptions::GetState(FItem->Enabled(), Pushed, HotTrack, FItem->Checked());
}

// Besides filling Info, this leaves the item's font on the canvas. MeasureItem reads that font's
// metrics afterwards, and PaintItem takes its text colour from it, so neither may touch the canvas
// font before this call.
void TSkItemViewer::BuildItemTextInfo(TCanvas* Canvas, TSkSkinStatesType State, TSkTextInfo& Info) {
    Info = TSkTextInfo{};
    TFont* Font = Canvas->Font();
    TFont* ViewFont = FView->GetFont();
    // Copied at the view font's resolution; ApplyItemFont scales it to the view's.
    Font->SetPixelsPerInch(ViewFont->PixelsPerInch());
    Font->Assign(ViewFont);
    ApplyItemFont(Font, State);

    uint32_t Flags = 0;
    // The accelerator underline is hidden only when three things agree: the system setting is off,
    // the view opts into hidden accelerators, and the view is not showing them at present.
    if (!AccelUnderlinesShown() && FView->Style().Contains(vsUseHiddenAccels) &&
        !FView->State().Contains(vsShowAccels))
        Flags = DT_HIDEPREFIX;
    // Wrapping() is used as an index, so the table's entries have to stay in the order of the
    // TTextWrapping values.
    Flags |= DT_VCENTER | WrappingFlags[Item()->Wrapping()];
    Info.IsCaptionShown = ShowsCaption();
    if (Info.IsCaptionShown) {
        Info.Text = DisplayCaption();
        Info.IsTextRotated = UsesRotatedCaption();
        // Menu captions and rotated captions stay on one line even if the item asks for word
        // wrapping.
        if (Info.IsTextRotated || !IsToolbarStyle()) Flags |= DT_SINGLELINE;
        // The starting rectangle is one pixel wide, so wrapping and ellipsis flags must be off
        // while measuring, or that pixel would act as the width limit. The result is the caption's
        // natural size.
        TRect R = Rect(0, 0, 1, 1);
        const uint32_t Unwrapped = Flags & ~(DT_SINGLELINE | DT_WORDBREAK | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS);
        DrawSkinText(Canvas, Info.Text, R, Unwrapped | DT_CALCRECT, gldNone, clNone, tra0);
        // The text is measured upright and the sides are swapped for a rotated caption: 60 by 15
        // is stored as cx 15, cy 60. From here on TextSize means the room taken on screen.
        Info.TextSize = Info.IsTextRotated ? TSize{RectHeight(R), RectWidth(R)} : TSize{RectWidth(R), RectHeight(R)};
    }
    Info.TextFlags = Flags;
    Info.TextAngle = Info.IsTextRotated ? tra270 : tra0;
}

// ---- Measuring ----------------------------------------------------------------------

void TSkItemViewer::MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height) {
    // Stretch is true here, so an item that allows it grows to the tallest item of its toolbar.
    // Passing false to MeasureItem gives the size without that growth.
    MeasureItem(Canvas, true, Width, Height);
}

// MeasureItem reserves this width and PaintItem cuts the same width off the right for the
// drop-down part, so both must go on using this one method. Themed skin types get two scaled
// pixels extra, others one.
int32_t TSkItemViewer::SplitPartWidth() const {
    const TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(FView->Window());
    return ScaledSplitPartWidth() + ScaleToViewPPI(SkinType == sknWindows || SkinType == sknVclStyle ? 2 : 1);
}

// The size is built in three stages: content by menu or toolbar rules, then the minimums, then
// margins, custom sizes and the toolbar's limit in terms of along and across. The last lines turn
// those back into width and height.
void TSkItemViewer::MeasureItem(TCanvas* Canvas, bool Stretch, int32_t& W, int32_t& H) {
    auto S = [this](int32_t N) { return ScaleToViewPPI(N); };
    const TPoint Extent = ImageExtent();
    const TSize Img = PositiveOrNone({Extent.x, Extent.y});
    const TSize RImg = PositiveOrNone(RightImageExtent());
    TSkTextInfo TI;
    BuildItemTextInfo(Canvas, MeasureState(), TI);
    TSkCustomItem* Skinned = Item();
    const bool Vertical = FView->Orientation() == tbvoVertical;

    if (!IsToolbarStyle()) {
        const TEXTMETRICW Metrics = FontMetrics(Canvas);
        W = TI.TextSize.cx;
        // A row without an image still gets at least 16 scaled pixels, so rows with short text do
        // not shrink below the usual image height.
        H = IntegerMax(TI.TextSize.cy + Metrics.tmExternalLeading, Img.cy > 0 ? Img.cy : S(16));
        TSkMenuItemMarginsInfo Margins;
        CurrentSkin()->GetMenuItemMargins(Canvas, MenuMarginsImageWidth(FView, Img.cx), Margins, FView->WindowPPI());
        W += Margins.Margins.left + Margins.Margins.right + Margins.GutterSize + Margins.ImageTextSpace +
             Margins.LeftCaptionMargin + Margins.RightCaptionMargin;
        H += Margins.Margins.top + Margins.Margins.bottom;
        const String ShortCut = FItem->GetShortCutText();
        // The row height H is used as a horizontal unit. PaintShortCut keeps one row height free
        // at the right edge, which is the space added below for the arrow, so the two calculations
        // belong together.
        if (!ShortCut.empty()) W += H - S(6) + MeasureText(Canvas->DrawingHandle(), ShortCut, true).cx;
        W += H;  // the submenu arrow's room
    } else {
        W = S(6);
        H = S(6);
        // At scale 1, a 40 by 15 caption gives W = 6 + 40 + 4 = 50 and H = 21. A 16 by 16 image at
        // its left then makes it 67 by 22; the same image above the caption makes it 50 by 37.
        if (TI.IsCaptionShown) {
            W += TI.TextSize.cx;
            H += TI.TextSize.cy;
            (TI.IsTextRotated ? H : W) += S(4);
        }
        const bool ImageAbove = FItem->EffectiveOptions().Contains(tboImageAboveCaption);
        if (ImageIsShown() && Img.cx > 0) {
            if (ImageAbove) {
                H += Img.cy;
                W = IntegerMax(W, Img.cx + S(7));
            } else if (!TI.IsTextRotated) {
                W += Img.cx + 1;
                H = IntegerMax(H, Img.cy + S(6));
            } else {
                H += Img.cy + 1;
                W = IntegerMax(W, Img.cx + S(6));
            }
        }
        if (RImg.cx > 0) {
            if (Vertical)
                H += S(4) + RImg.cy;
            else
                W += S(4) + RImg.cx;
        }
        const TTBItemStyle Style = FItem->ItemStyle();
        // A split item reserves its drop-down part and skips the plain arrow, even if
        // tboDropdownArrow is set as well.
        if (Style.Contains(tbisSubmenu) && Style.Contains(tbisCombo)) {
            W += SplitPartWidth();
        } else if (FItem->Options().Contains(tboDropdownArrow)) {
            int32_t& Along = Vertical ? H : W;
            if (!ImageAbove || Img.cx == 0 || TI.IsTextRotated) {
                Along += ScaledArrowAreaWidth();
            } else {
                // With the image above, the arrow stands beside the image and not beside the
                // caption, so it adds length only if that upper row is the longer one. For a
                // 16-pixel image and an 8-pixel arrow area the row needs 16 + 8 + 2 + 7 = 33; a
                // width of 50 stays 50.
                const int32_t T = (Vertical ? Img.cy : Img.cx) + ScaledArrowAreaWidth() + S(2);
                Along = IntegerMax(Along, T + S(7));
            }
        }
        if (Style.Contains(tbisSubmenu) && FView->Style().Contains(vsMenuBar)) W += S(6);
        auto* ToolbarView = dynamic_cast<TSkToolbarView*>(FView);
        // Growth is across the bar only: height in a horizontal toolbar, width in a vertical one.
        // Toolbars with two viewers or fewer are left out.
        if (Stretch && Skinned->Stretch() && ToolbarView && ToolbarView->ViewerCount() > 2) {
            int32_t& Across = Vertical ? W : H;
            Across = IntegerMax(Across, ToolbarView->TallestItemSize());
        }
    }
    W = IntegerMax(W, S(Skinned->MinWidth()));
    H = IntegerMax(H, S(Skinned->MinHeight()));

    // The item's margins always lengthen its width; its custom sizes are
    // taken along and across the bar.
    int32_t Along = TI.IsTextRotated ? H : W + S(Skinned->Margins());
    int32_t Across = TI.IsTextRotated ? W + S(Skinned->Margins()) : H;
    // Spacers and anchored items take their custom size even when it is negative. The minimum
    // applied just below then brings it back up, so such an item can shrink to its minimum
    // whatever its content needs.
    const bool TakesAnySize = dynamic_cast<TSkRightAlignSpacerItem*>(Skinned) || Skinned->Anchored();
    if (Skinned->CustomWidth() >= 0 || (TakesAnySize && !TI.IsTextRotated)) Along = Skinned->CustomWidth();
    if (Skinned->CustomHeight() >= 0 || (TakesAnySize && TI.IsTextRotated)) Across = Skinned->CustomHeight();
    Along = IntegerMax(Along, S(Skinned->MinWidth()));
    Across = IntegerMax(Across, S(Skinned->MinHeight()));
    // A toolbar's MaxSize holds its frame too: what is left across the bar
    // (the frame's width in a vertical one) limits the item.
    if (auto* Toolbar = dynamic_cast<TSkToolbar*>(FView->Window())) {
        const int32_t Room =
            Toolbar->MaxSize() - (Toolbar->IsVertical() ? Toolbar->NonClientWidth() : Toolbar->NonClientHeight());
        // A MaxSize of 30 with a frame of 6 leaves 24. A negative remainder, as from a MaxSize of
        // -1, sets no limit. This comes after the minimums, so the limit wins over MinHeight.
        if (Room >= 0 && Room < Across) Across = Room;
    }
    W = TI.IsTextRotated ? Across : Along;
    H = TI.IsTextRotated ? Along : Across;
}

// ---- Painting ---------------------------------------------------------------------------

void TSkItemViewer::PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool, bool) {
    auto S = [this](int32_t N) { return ScaleToViewPPI(N); };
    TSkMenuItemInfo Info;
    // This has to come first, since the state it finds selects the font that BuildItemTextInfo
    // puts on the canvas.
    FillMenuItemInfo(Canvas, this, Info);
    TSkTextInfo TI;
    BuildItemTextInfo(Canvas, Info.State, TI);
    // Kept aside because the embossed caption changes the canvas font's colour further down; the
    // shortcut and the arrow still need the original.
    const TColor TextColor = Canvas->Font()->Color();
    TSkCustomItem* Skinned = Item();
    TWinControl* Window = FView->Window();
    const TTBItemStyle Style = FItem->ItemStyle();
    const bool ImageAbove = FItem->EffectiveOptions().Contains(tboImageAboveCaption);
    const bool Vertical = FView->Orientation() == tbvoVertical;
    const bool IsLabel = Style.Contains(tbisClicksTransparent);
    const TSkMenuItemMarginsInfo& Margins = Info.MenuMargins;
    // The arrow shares the image's row above the caption. The flag steers three places that must
    // agree: the arrow's rectangle, whether PR gives up a strip for the arrow, and the shift of
    // the image.
    const bool ArrowUnderImage = Info.HasArrow && !Info.IsSplit && Info.ToolbarStyle && ImageAbove &&
                                 Info.ImageSize.cx >= 1 && !TI.IsTextRotated && !FItem->Caption().empty();
    TRect PR = ClientAreaRect;
    bool PaintDefault = true;
    // PR is captured by reference, so the background covers PR as it stands at the call.
    // PaintDefault is left holding the post-paint answer, and that answer decides whether the
    // arrow is drawn.
    auto PaintBackground = [&] {
        PaintDefault = true;
        CallDrawItem(Canvas, PR, Info, pstPrePaint, PaintDefault);
        if (PaintDefault) PaintItemBackground(Window, Canvas, PR, Info);
        PaintDefault = true;
        CallDrawItem(Canvas, PR, Info, pstPostPaint, PaintDefault);
    };

    if (!Info.ToolbarStyle) {
        PaintBackground();
        if (PaintDefault && Style.Contains(tbisSubmenu))
            DrawArrow(Canvas, PR.right - S(10), PR.bottom / 2, TextColor, false, false, S(3));
        // A label keeps the full rectangle, without the menu margins.
        if (!IsLabel) {
            PR.left += Margins.Margins.left;
            PR.top += Margins.Margins.top;
            PR.right -= Margins.Margins.right;
            PR.bottom -= Margins.Margins.bottom;
        }
    } else {
        // ComboRect is worked out before the background because both the draw events and the
        // background painter receive it through Info.
        if (Info.HasArrow) {
            TRect& Combo = Info.ComboRect;
            if (Info.IsSplit) {
                Combo = PR;
                // For PR from 0 to 60 and a split part of 13, the button keeps 0..47 and the
                // drop-down part takes 47..60. PR stays shortened, so caption and image are placed
                // in the button part alone.
                Combo.left = PR.right - SplitPartWidth();
                PR.right = Combo.left;
            } else if (ArrowUnderImage) {
                // Image, gap and arrow are centred as one group. For PR 0..60, a 16-pixel image
                // and an arrow area of 8 at scale 1, ArrowW is 26 and the arrow lies at 36..44.
                // The image shift further down moves a centred image from 22..38 to 19..35, just
                // left of it.
                const int32_t ArrowW = Info.ImageSize.cx + ScaledArrowAreaWidth() + S(2);
                Combo.right = (PR.left + PR.right + ArrowW + S(2)) / 2;
                Combo.left = Combo.right - ScaledArrowAreaWidth();
                Combo.top = (PR.top + PR.bottom - Info.ImageSize.cy - S(2) - TI.TextSize.cy) / 2;
                Combo.bottom = Combo.top + Info.ImageSize.cy;
            } else if (Vertical) {
                Combo = Rect(0, PR.bottom - ScaledArrowAreaWidth() - ScaledArrowMargin(), PR.right,
                             PR.bottom - ScaledArrowMargin());
            } else {
                Combo = Rect(PR.right - ScaledArrowAreaWidth() - ScaledArrowMargin(), 0, PR.right - ScaledArrowMargin(),
                             PR.bottom);
            }
        }
        PaintBackground();
        if (PaintDefault && Info.HasArrow) {
            const TRect& Combo = Info.ComboRect;
            int32_t X = (Combo.left + Combo.right - 1) / 2, Y = (Combo.top + Combo.bottom - 1) / 2;
            // A themed split button draws its own arrow.
            if (!Info.IsSplit || (Info.SkinType != sknWindows && Info.SkinType != sknVclStyle)) {
                // The drop-down part of a split button has a state of its own, so its arrow may
                // differ in colour from the caption.
                const TColor Color = Info.IsSplit && Info.Enabled ? StateTextColor(Info.ComboState) : TextColor;
                if (Info.IsSunkenCaption) {
                    X += S(1);
                    Y += S(1);
                }
                DrawArrow(Canvas, X, Y, Color, !Info.IsVertical, false, S(2));
            }
            // The arrow's strip is taken from the content only if the arrow was drawn here. When a
            // handler turns the default off, the content keeps that room.
            if (!Info.IsSplit && !ArrowUnderImage) (Vertical ? PR.bottom : PR.right) -= ScaledArrowAreaWidth();
        }
        InflateRect(&PR, -S(4), -S(4));
    }

    TRect ImageRect = {0, 0, 0, 0}, RightImageRect = {0, 0, 0, 0};
    const String ShortCut = Info.ToolbarStyle ? String() : FItem->GetShortCutText();
    const TEXTMETRICW Metrics = FontMetrics(Canvas);
    // R is taken by value, so drawing can't alter the rectangle that is later handed to the
    // post-paint event.
    auto WriteText = [&](const String& Text, TRect R, uint32_t Flags) {
        if (PaintsOnGlass(Window))
            DrawGlowText(Canvas, Text, R, Flags, 0);
        else
            DrawSkinText(Canvas, Text, R, Flags, Skinned->CaptionGlow(), Skinned->CaptionGlowColor(), TI.TextAngle);
    };
    auto PaintShortCut = [&](uint32_t Flags) {
        if (ShortCut.empty()) return;
        TRect R = PR;
        // Leaves a square of one row height at the right for the submenu arrow and starts the text
        // its own width to the left of that.
        R.left = R.right - RectHeight(R) - MeasureText(Canvas->DrawingHandle(), ShortCut, true).cx;
        FitMenuTextLine(R, Metrics, Margins.Margins.bottom);
        Canvas->Font()->SetColor(TextColor);
        WriteText(ShortCut, R, Flags);
    };
    if (TI.IsCaptionShown) {
        String Caption = DisplayCaption();
        uint32_t Flags = TI.TextFlags;
        TRect CaptionRect = PR;
        if (!Info.ToolbarStyle) {
            if (IsLabel) {
                Flags |= DT_CENTER;
            } else {
                Flags |= DT_VCENTER;
                CaptionRect.left = PR.left + Margins.GutterSize + Margins.ImageTextSpace + Margins.LeftCaptionMargin;
                FitMenuTextLine(CaptionRect, Metrics, Margins.Margins.bottom);
                // Cut to the measured text width, so the caption's rectangle does not run on into
                // the shortcut's column.
                CaptionRect.right = CaptionRect.left + TI.TextSize.cx;
            }
        } else {
            // For toolbar items LayoutCaptionAndGlyphs works out where the caption goes
            // vertically, so centring by the text flags is dropped. A right image forces left
            // alignment.
            Flags &= ~DT_VCENTER;
            TAlignment Align = Skinned->Alignment();
            if (Info.RightImageSize.cx > 0) Align = taLeftJustify;
            if (Align == taRightJustify) Flags |= DT_RIGHT;
            if (Align == taCenter && ImageAbove) Flags |= DT_CENTER;
            LayoutCaptionAndGlyphs(Canvas, PR, Caption, Align, Flags, Info.ImageSize, Info.RightImageSize,
                                   ImageAbove ? ghlGlyphTop : ghlGlyphLeft, false, Info.CurrentPPI, CaptionRect,
                                   ImageRect, RightImageRect, TI.IsTextRotated);
            if (Info.IsSunkenCaption) OffsetRect(&CaptionRect, S(1), S(1));
        }
        Canvas->Font()->SetColor(TextColor);
        // PaintDefault still holds the answer of the previous event and must be set to true before
        // each new one. Caption, CaptionRect and Flags go by reference, so whatever a handler
        // changes is what gets drawn.
        PaintDefault = true;
        CallDrawCaption(Canvas, ClientAreaRect, Info.State, Caption, CaptionRect, Flags, TI.IsTextRotated,
                        pstPrePaint, PaintDefault);
        if (PaintDefault) {
            if ((!IsSelected || Info.ToolbarStyle) && Info.State == sknsDisabled && Info.SkinType == sknNone) {
                // Embossed: a highlight copy below right, the text in grey.
                TRect Highlight = CaptionRect;
                OffsetRect(&Highlight, S(1), S(1));
                Canvas->Font()->SetColor(clBtnHighlight);
                WriteText(Caption, Highlight, Flags);
                Canvas->Font()->SetColor(clGrayText);
            }
            WriteText(Caption, CaptionRect, Flags);
        }
        // The shortcut is painted even if a handler suppressed the caption, with the flags as the
        // handler left them.
        PaintShortCut(Flags);
        PaintDefault = true;
        CallDrawCaption(Canvas, ClientAreaRect, Info.State, Caption, CaptionRect, Flags, TI.IsTextRotated,
                        pstPostPaint, PaintDefault);
    } else {
        PaintShortCut(TI.TextFlags);
    }

    if (Info.ImageOrCheckShown) {
        if (Info.ToolbarStyle) {
            // An empty rectangle means the caption layout did not run or gave the image no place;
            // the image is then centred in the whole content area.
            if (IsRectEmpty(&ImageRect)) ImageRect = PR;
            if (ArrowUnderImage) OffsetRect(&ImageRect, (S(1) - ScaledArrowAreaWidth()) / 2, 0);
        } else {
            ImageRect = PR;
            ImageRect.right = PR.left + Margins.GutterSize;
        }
        if (Info.ImageShown) {
            // An image takes precedence over the check or radio mark, which is drawn for checked
            // menu items only, in the gutter to the left of the caption.
            PaintItemImage(Canvas, CenteredRect(ImageRect, Info.ImageSize), Info, FItem->ImageIndex());
        } else if (!Info.ToolbarStyle && Info.Checked) {
            if (FItem->RadioItem())
                CurrentSkin()->PaintMenuRadioMark(Window, Canvas, ImageRect, true, Info.State, Info.CurrentPPI);
            else
                CurrentSkin()->PaintMenuCheckMark(Window, Canvas, ImageRect, true, false, Info.State,
                                                  Info.CurrentPPI);
        }
    }
    if (Info.ToolbarStyle && Info.RightImageSize.cx > 0) {
        // Without a place from the layout, the right image sits at the right edge, centred
        // vertically.
        if (IsRectEmpty(&RightImageRect))
            RightImageRect = Bounds(PR.right - Info.RightImageSize.cx,
                                    PR.top + (RectHeight(PR) - Info.RightImageSize.cy) / 2, Info.RightImageSize.cx,
                                    Info.RightImageSize.cy);
        PaintRightImage(Canvas, RightImageRect, Info);
    }
}

void TSkItemViewer::PaintItemImage(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                                   int32_t ImageIndex) {
    TCustomImageList* ImageList = EffectiveImages();
    int32_t Index = ImageIndex;
    TRect R = ARect;
    bool PaintDefault = true;
    // The handler may replace the list, the index and the rectangle, so everything after this uses
    // the local copies and not the parameters.
    CallDrawImage(ACanvas, ItemInfo.State, pstPrePaint, ImageList, Index, R, PaintDefault);
    if (PaintDefault && ImageList) {
        // Entries of this list are drawn as glyphs in a text colour, not as bitmaps. Enabled items
        // in unskinned menus use clMenuText; the others follow the state colour.
        if (ImageList == SystemGlyphImageList) {
            const bool StateColor = !FItem->Enabled() || ItemInfo.ToolbarStyle || ItemInfo.SkinType == sknSkin;
            DrawGlyph(ACanvas, R, static_cast<Byte>(Index), StateColor ? StateTextColor(ItemInfo.State) : clMenuText,
                      ItemInfo.CurrentPPI);
        } else if (Index >= 0 && Index < ImageList->Count()) {
            // Reached only with an index inside the list, since a handler may have changed either
            // of the two; any other index draws nothing.
            DrawStateImage(ACanvas, R, ItemInfo, ImageList, Index);
        }
    }
    PaintDefault = true;
    CallDrawImage(ACanvas, ItemInfo.State, pstPostPaint, ImageList, Index, R, PaintDefault);
}

// ---- Owner-draw events ------------------------------------------------------------

void TSkItemViewer::CallDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                                 TSkPaintStage PaintStage, bool& PaintDefault) {
    // The four Call methods pass the event on to the item's virtual-style Fire methods, so an item
    // class can step in there, as TSkCustomLabelItem::FireDrawItem does to suppress its
    // background.
    Item()->FireDrawItem(ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
}

void TSkItemViewer::CallDrawCaption(TCanvas* ACanvas, const TRect& ClientAreaRect, TSkSkinStatesType State,
                                    String& ACaption, TRect& CaptionRect, uint32_t& CaptionFormat,
                                    bool IsTextRotated, TSkPaintStage PaintStage, bool& PaintDefault) {
    Item()->FireDrawCaption(ACanvas, ClientAreaRect, State, ACaption, CaptionRect, CaptionFormat, IsTextRotated,
                            PaintStage, PaintDefault);
}

void TSkItemViewer::CallDrawImage(TCanvas* ACanvas, TSkSkinStatesType State, TSkPaintStage PaintStage,
                                  TCustomImageList*& AImageList, int32_t& AImageIndex, TRect& ARect,
                                  bool& PaintDefault) {
    Item()->FireDrawImage(ACanvas, State, PaintStage, AImageList, AImageIndex, ARect, PaintDefault);
}

void TSkItemViewer::CallDrawHint(TBitmap* AHintBitmap, const TPoint&, const TRect&, String& AHint,
                                 bool& PaintDefault) {
    Item()->FireDrawHint(AHintBitmap, AHint, PaintDefault);
}

// ---- Hint ----------------------------------------------------------------------------

void TSkItemViewer::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_HINTSHOW) CMHintShow(Message);
}

// Message.LParam must point to a THintInfo, as it is used unchecked. With nothing selected the
// hint text stays empty. Otherwise the plain text and bounds are set first, and a skinned viewer
// then replaces them with its bitmap hint.
void ShowSelectedViewerHint(TTBView* View, TMessage& Message) {
    auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
    Info->HintStr.clear();
    TTBItemViewer* Selected = View ? View->Selected() : nullptr;
    if (!Selected) return;
    Info->CursorRect = Selected->BoundsRect();
    Info->HintStr = Selected->GetHintText();
    if (auto* Skinned = dynamic_cast<TSkItemViewer*>(Selected)) Skinned->Dispatch(Message);
}

void TSkItemViewer::CMHintShow(TMessage& Message) {
    auto* H = reinterpret_cast<THintInfo*>(Message.LParam);
    TBitmap* B = SharedHintBitmap;
    // Without the shared bitmap the message is left untouched, so the plain hint set by
    // ShowSelectedViewerHint remains.
    if (!H || !B) return;
    const String HintText = GetHintText();
    H->HintStr = HintText;
    H->CursorRect = FBoundsRect;
    H->HintWindowClass = CreateHintWindowOf<TBitmapHint>;
    // The hint window gets a pointer to the shared bitmap, not a copy. The bitmap is drawn anew
    // for each hint and isn't released here. The timeout below is in milliseconds, one minute.
    H->HintData = B;
    H->HideTimeout = 60000;
    TWinControl* Window = FView->Window();
    // Prepared before sizing, because the text is measured with what this sets up on the bitmap's
    // canvas.
    PrepareHintCanvas(Window, B, FView->WindowPPI());
    TRect T = SizeHintBitmap(Window, B, HintText);

    String Hint = HintText;
    bool PaintDefault = true;
    CallDrawHint(B, H->CursorPos, H->CursorRect, Hint, PaintDefault);
    if (!PaintDefault) return;  // the bitmap is the handler's
    H->HintStr = Hint;
    H->CursorRect = FBoundsRect;
    // The bitmap was sized for the original text, so it is sized again only if the handler changed
    // the wording.
    if (Hint != HintText) T = SizeHintBitmap(Window, B, Hint);
    DrawHintBitmapText(B, Hint, T);
}
