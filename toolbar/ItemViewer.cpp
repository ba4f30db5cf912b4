// Item viewers: the plain look of an item in one view, its size there, and
// the separator viewer.
#include <oleacc.h>

#include <utility>
#include <vector>

#include "frame/ActnList.h"
#include "frame/Forms.h"
#include "toolbar/Acc.h"
#include "toolbar/ImageList.h"
#include "toolbar/Item.h"

// Measures, paints and answers the mouse for one item inside one view. Almost every step forks on
// whether the item looks like a toolbar button or a menu row, and the distances reserved while
// measuring are the ones painting later uses up, so the two must change together. A press either
// takes the view's capture or opens a child popup, and the release reads that capture to decide
// whether to execute the item. The separator viewer replaces only measuring and painting. Pixel
// distances go through the view's scaling, while menu check and arrow sizes come from the system
// for the window's pixels per inch.
void LiveItemCreated();
void LiveItemFreed();

namespace {

// Restores the text colour of a DC when the scope ends.
class TSavedTextColor {
public:
    // The colour is read here, so the object has to be created before the first SetTextColor it is
    // meant to undo. Copying is deleted because a second destructor would restore the colour again
    // at another time.
    explicit TSavedTextColor(HDC DC) : FDC(DC), FColor(GetTextColor(DC)) {}
    ~TSavedTextColor() { SetTextColor(FDC, FColor); }
    TSavedTextColor(const TSavedTextColor&) = delete;
    TSavedTextColor& operator=(const TSavedTextColor&) = delete;

private:
    // Borrowed: the destructor still uses the DC but does not release it, so the DC must outlive
    // this object.
    HDC FDC;
    COLORREF FColor;
};

void DrawEdgeRect(HDC DC, TRect R, bool Down, UINT Flags = BF_RECT) {
    DrawEdge(DC, &R, Down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, Flags);
}

// The menu check box size of the window's pixels per inch.
TSize MenuCheckSize(int PPI) {
    return {GetSystemMetricsForDpi(SM_CXMENUCHECK, PPI), GetSystemMetricsForDpi(SM_CYMENUCHECK, PPI)};
}

// The system's submenu arrow at X, Y, drawn as a mask in Color.
void DrawMenuArrow(HDC DC, int X, int Y, const TSize& Size, COLORREF Color) {
    HDC MaskDC = CreateCompatibleDC(DC);
    // One bit per pixel, so the arrow becomes a pure black and white mask whose colours are chosen
    // only at the blit.
    HBITMAP Mask = CreateBitmap(Size.cx, Size.cy, 1, 1, nullptr);
    HGDIOBJ OldMask = SelectObject(MaskDC, Mask);
    TRect R = Rect(0, 0, Size.cx, Size.cy);
    DrawFrameControl(MaskDC, &R, DFC_MENU, DFCS_MENUARROW);
    HBRUSH Brush = CreateSolidBrush(Color);
    HGDIOBJ OldBrush = SelectObject(DC, Brush);
    // Blitting from monochrome to colour turns 0 bits into the text colour and 1 bits into the
    // background colour. With white text on black, the black arrow arrives as all ones and its
    // surroundings as zeros, which is what the raster operation needs to pick between brush and
    // destination.
    const COLORREF OldText = SetTextColor(DC, RGB(255, 255, 255));
    const COLORREF OldBack = SetBkColor(DC, RGB(0, 0, 0));
    // Where the mask is black the brush colour goes in; elsewhere the
    // destination stays.
    constexpr DWORD MaskedBrush = 0xE20746;
    BitBlt(DC, X, Y, Size.cx, Size.cy, MaskDC, 0, 0, MaskedBrush);
    SetBkColor(DC, OldBack);
    SetTextColor(DC, OldText);
    // Each object is deselected before it is deleted, since GDI does not free a brush or bitmap
    // properly while a DC still holds it.
    SelectObject(DC, OldBrush);
    DeleteObject(Brush);
    SelectObject(MaskDC, OldMask);
    DeleteObject(Mask);
    DeleteDC(MaskDC);
}

}  // namespace

// Item and view are kept as plain pointers and the destructor frees neither.
TTBItemViewer::TTBItemViewer(TTBView* AView, TTBCustomItem* AItem, int32_t AGroupLevel)
    : FGroupLevel(AGroupLevel), FItem(AItem), FView(AView) {
    LiveItemCreated();
}

// The field is already null when ClientIsDestroying runs, so code reached from that call finds no
// accessible object here.
TTBItemViewer::~TTBItemViewer() {
    // Clients may keep the object: it answers E_FAIL from now on.
    if (FAccObjectInstance) std::exchange(FAccObjectInstance, nullptr)->ClientIsDestroying();
    CancelPendingClicks(this);
    LiveItemFreed();
}

// True for every item of a toolbar view, and for a popup item that opts in. It selects the layout
// branch in measuring, painting and mouse handling.
bool TTBItemViewer::IsToolbarStyle() const {
    return FView->IsToolbar() || FItem->EffectiveOptions().Contains(tboToolbarStyle);
}

// Separate from the style test: a popup item may look like a toolbar button without following the
// toolbar rule for hiding captions in ShowsCaption.
bool TTBItemViewer::UsesToolbarSize() const {
    return FView->IsToolbar() || FItem->EffectiveOptions().Contains(tboToolbarSize);
}

// nbdmTextOnlyInMenus gives an image only in toolbar style, and nbdmTextOnly gives none. Only the
// index is tested, not whether a list exists, so callers also check EffectiveImages for null.
bool TTBItemViewer::ShowsImage() const {
    const TTBItemDisplayMode Mode = FItem->DisplayMode();
    return FItem->ImageIndex() >= 0 &&
           (Mode == nbdmDefault || Mode == nbdmImageAndText || (IsToolbarStyle() && Mode == nbdmTextOnlyInMenus));
}

// An image above the caption rules rotation out, so the two layouts never combine.
bool TTBItemViewer::UsesRotatedCaption() const {
    const TTBItemOptions Options = FItem->EffectiveOptions();
    return FView->Orientation() == tbvoVertical && !Options.Contains(tboNoRotation) &&
           !Options.Contains(tboImageAboveCaption);
}

// The item's own list wins. Otherwise the search goes from this view outwards through its parents,
// asking FCurParentItem before FParentItem at each level, so the nearest list is used. The result
// may be null.
TCustomImageList* TTBItemViewer::EffectiveImages() const {
    if (FItem->Images()) return FItem->Images();
    for (const TTBView* View = FView; View; View = View->FParentView) {
        if (View->FCurParentItem && View->FCurParentItem->SubMenuImages()) return View->FCurParentItem->SubMenuImages();
        if (View->FParentItem && View->FParentItem->SubMenuImages()) return View->FParentItem->SubMenuImages();
    }
    return nullptr;
}

// The result is relative to the viewer's own corner. With bounds starting at 40, 2, a point at 50,
// 12 in the window becomes 10, 10.
TPoint TTBItemViewer::ScreenToClient(const TPoint& P) const {
    const TPoint Client = FView->Window()->ScreenToClient(P);
    return {Client.x - FBoundsRect.left, Client.y - FBoundsRect.top};
}

// ---- Measuring --------------------------------------------------------------------

void TTBItemViewer::MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height) {
    // Both results are overwritten. In toolbar style the padding counts once across the text and
    // twice along it: unscaled, a caption 40 wide and 13 high gives 6 + 40 + 6 = 52 by 6 + 13 =
    // 19. A 16 by 16 image beside it makes that 52 + 17 = 69 by max(19, 22) = 22.
    const bool Toolbar = IsToolbarStyle();
    const bool Rotated = UsesRotatedCaption();
    const int32_t Padding = Toolbar ? ScaleToViewPPI(6) : 0;
    HDC DC = Canvas->DrawingHandle();
    TEXTMETRICW Metrics{};
    GetTextMetricsW(DC, &Metrics);
    Width = Padding;
    Height = Padding;
    // Menu rows come through here even without a caption, because the row height is built on the
    // font height.
    if (!Toolbar || ShowsCaption()) {
        // The rotated font is selected only for these measurements and put back before it is
        // deleted. If it cannot be created, the current font's metrics serve instead, while the
        // axes below are still swapped.
        HFONT RotatedFont = Rotated ? CreateRotatedFont(DC) : nullptr;
        HGDIOBJ OldFont = RotatedFont ? SelectObject(DC, RotatedFont) : nullptr;
        TEXTMETRICW CaptionMetrics = Metrics;
        if (RotatedFont) GetTextMetricsW(DC, &CaptionMetrics);
        const int32_t CaptionWidth = CaptionTextWidth(DC, DisplayCaption(), true) + Padding;
        if (RotatedFont) {
            SelectObject(DC, OldFont);
            DeleteObject(RotatedFont);
        }
        if (Rotated) {
            Width += CaptionMetrics.tmHeight;
            Height += CaptionWidth;
        } else {
            Height += CaptionMetrics.tmHeight;
            Width += CaptionWidth;
        }
    }
    const TPoint Image = ImageExtent();
    TCustomImageList* Images = EffectiveImages();
    const TTBItemOptions Options = FItem->EffectiveOptions();
    if (Toolbar) {
        if (ShowsImage() && Images) {
            // The image is stacked along the height here, so it adds to the height and only sets a
            // minimum for the width.
            if (Rotated || Options.Contains(tboImageAboveCaption)) {
                Height += Image.y;
                Width = IntegerMax(Width, Image.x + ScaleToViewPPI(7));
            } else {
                Width += Image.x + ScaleToViewPPI(1);
                Height = IntegerMax(Height, Image.y + ScaleToViewPPI(6));
            }
        }
        // A combo's drop part is always cut from the right edge, even in a vertical view, so it
        // adds to the width. A plain dropdown arrow follows the direction of the toolbar instead.
        if (FItem->ItemStyle().Contains(tbisSubmenu)) {
            if (FItem->ItemStyle().Contains(tbisCombo))
                Width += ScaledSplitPartWidth();
            else if (Options.Contains(tboDropdownArrow))
                (FView->Orientation() == tbvoVertical ? Height : Width) += ScaledArrowAreaWidth();
        }
        return;
    }
    // The 4 is the same one MenuTextRect in PaintItem compares with to recognise a row exactly as
    // high as its text.
    Height += Metrics.tmExternalLeading + ScaleToViewPPI(4);
    int32_t ColumnWidth = Height;
    // The column is reserved whenever a list exists, even if this item shows no image, so captions
    // line up. It widens in proportion to the row: a 16 by 16 image needs 19 by 19, and in a row
    // 24 high the column becomes 19 * 24 / 19 = 24. PaintItem repeats this formula and must agree
    // with it.
    if (Images) {
        const int32_t Column = Image.y + ScaleToViewPPI(3);
        Height = IntegerMax(Height, Column);
        ColumnWidth = MulDiv(Image.x + ScaleToViewPPI(3), Height, Column);
    }
    Width += ScaleToViewPPI(1) + ColumnWidth + ScaleToViewPPI(2) + ScaleToViewPPI(3);
    const String ShortCut = FItem->GetShortCutText();
    // The shortcut's width plus a gap that grows with the row height; PaintItem places this text
    // against the right side.
    if (!ShortCut.empty()) Width += Height - ScaleToViewPPI(6) + CaptionTextWidth(DC, ShortCut, false);
    // One row height stays free at the right. PaintItem ends the shortcut text there, and the
    // submenu arrow is drawn at that edge.
    Width += Height;
}

// ---- Caption and hint -----------------------------------------------------------------

void TTBItemViewer::DrawCaptionText(TCanvas* Canvas, TRect R, const String& Text, bool Embossed, UINT Flags) {
    HDC DC = Canvas->DrawingHandle();
    // R is captured by reference, so each call draws wherever the rectangle has been moved to by
    // then.
    auto DrawOnce = [&] {
        if (UsesRotatedCaption())
            DrawRotatedText(DC, Text, R, Flags, [this](int32_t Value) { return ScaleToViewPPI(Value); });
        else
            DrawTextStr(DC, Text, R, Flags);
    };
    if (!Embossed) {
        DrawOnce();
        return;
    }
    TSavedTextColor Saved(DC);
    // The highlight copy goes down first, one unit right and lower. The shadow copy then covers it
    // at the original place, leaving only a light rim; the reverse order would hide the shadow
    // text.
    OffsetRect(&R, ScaleToViewPPI(1), ScaleToViewPPI(1));
    SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawOnce();
    OffsetRect(&R, -ScaleToViewPPI(1), -ScaleToViewPPI(1));
    SetTextColor(DC, GetSysColor(COLOR_BTNSHADOW));
    DrawOnce();
}

String TTBItemViewer::GetHintText() {
    String Text = GetShortHint(FItem->Hint());
    const TTBItemStyle Style = FItem->ItemStyle();
    // A submenu whose caption is already visible gets no automatic hint, since it would only
    // repeat that caption.
    const bool ShownSubmenu = Style.Contains(tbisSubmenu) && !Style.Contains(tbisCombo) && ShowsCaption();
    if (Text.empty() && !FItem->EffectiveOptions().Contains(tboNoAutoHint) && !ShownSubmenu)
        Text = RemoveAccelMarks(TrimCaptionEnding(DisplayCaption()));
    // An action that returns false suppresses the hint. The shortcut is appended only afterwards,
    // so a cleared text stays empty instead of showing a bare shortcut.
    if (auto* Action = dynamic_cast<TCustomAction*>(FItem->Action()))
        if (!Action->DoHint(Text)) Text.clear();
    if (!Text.empty() && Application->HintShortCuts() && FItem->ShortCut() != 0)
        Text = Format(L"%s (%s)", Text.c_str(), ShortCutToText(FItem->ShortCut()).c_str());
    return Text;
}

// ---- Painting ---------------------------------------------------------------------

void TTBItemViewer::PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                              bool UseDisabledShadow) {
    const TTBItemStyle Style = FItem->ItemStyle();
    const TTBItemOptions Options = FItem->EffectiveOptions();
    const bool Toolbar = IsToolbarStyle();
    const bool Vertical = FView->Orientation() == tbvoVertical;
    // While customizing, disabled items are treated as enabled, so they get the hot look and
    // normal images.
    const bool Enabled = FItem->Enabled() || FView->Customizing();
    const bool Checked = FItem->Checked();
    // A selected but disabled item is not hot: a menu row still gets its selection fill, but a
    // toolbar button gets no raised edge from selection.
    const bool Hot = IsSelected && Enabled;
    const bool Combo = Style.Contains(tbisCombo);
    const bool HasDropDown = Style.Contains(tbisSubmenu) && (Combo || Options.Contains(tboDropdownArrow));
    const bool ImageAbove = UsesRotatedCaption() || Options.Contains(tboImageAboveCaption);
    TCustomImageList* Images = EffectiveImages();
    const TPoint Image = ImageExtent();
    const bool ShowImage = ShowsImage() && Images;
    const TSize MenuCheck = MenuCheckSize(FView->WindowPPI());
    auto S = [this](int32_t Value) { return ScaleToViewPPI(Value); };
    HDC DC = Canvas->DrawingHandle();

    // Shrinks step by step as edges, the drop part and the arrow area are taken off; caption and
    // image are laid out in what remains.
    TRect ItemRect = ClientAreaRect;
    int32_t ColumnWidth = 0;
    if (Toolbar) {
        const bool Designing = FItem->ComponentState().Contains(csDesigning);
        TRect DropRect{0, 0, 0, 0};
        if (HasDropDown && Combo) {
            // Unscaled, with the right edge at 40, the drop part covers 29 to 38, the button part
            // ends at 29 and the last 2 pixels stay empty.
            ItemRect.right -= S(2);
            DropRect = ItemRect;
            ItemRect.right -= S(11) - S(2);
            DropRect.left = ItemRect.right;
        } else if (HasDropDown && !Vertical) {
            DropRect = Rect(ItemRect.right - S(8) - S(3), 0, ItemRect.right - S(3), ItemRect.bottom);
        } else if (HasDropDown) {
            DropRect = Rect(0, ItemRect.bottom - S(8) - S(3), ItemRect.right, ItemRect.bottom - S(3));
        }
        if (Hot || Checked || Designing) {
            if (!Combo) {
                DrawEdgeRect(DC, ItemRect, IsPushed || Checked);
            } else {
                // Capture tells the halves apart: MouseButtonDown takes it only for the button
                // part, so a push without capture belongs to the drop part.
                DrawEdgeRect(DC, ItemRect, (IsPushed && FView->Capture()) || Checked);
                if (Hot || Designing) DrawEdgeRect(DC, DropRect, IsPushed && !FView->Capture());
            }
        }
        if (HasDropDown) {
            if (IsPushed && !Combo) OffsetRect(&DropRect, S(1), S(1));
            const int X = (DropRect.left + DropRect.right) / 2, Y = (DropRect.top + DropRect.bottom) / 2;
            auto Arrow = [&](int Offset, TColor Color) {
                const int AX = X + Offset, AY = Y + Offset;
                // In a vertical view a plain dropdown's arrow points left; in the other cases it
                // points down.
                if (!Combo && Vertical)
                    FillPolygon(Canvas, {{AX - S(1), AY - S(2)}, {AX - S(1), AY + S(2)}, {AX - S(1) - S(2), AY}},
                                Color);
                else
                    FillPolygon(Canvas, {{AX - S(2), AY - S(1)}, {AX + S(2), AY - S(1)}, {AX, AY + S(1)}}, Color);
            };
            if (UseDisabledShadow) {
                Arrow(S(1), clBtnHighlight);
                Arrow(0, clBtnShadow);
            } else {
                Arrow(0, Canvas->Font()->Color());
            }
        }
        // The dither must stay inside the one-unit edge, so it is filled between the two insets.
        // Caption and image then start two units in.
        InflateRect(&ItemRect, -S(1), -S(1));
        if (Checked && !Hot) FillDither(DC, ItemRect);
        InflateRect(&ItemRect, -S(1), -S(1));
        // Contents move with the pressed look. A combo moves them only while it holds capture, so
        // opening its drop part leaves the button face still.
        if (Checked || (IsSelected && IsPushed && (!Combo || FView->Capture()))) OffsetRect(&ItemRect, S(1), S(1));
        // Takes back the arrow area that MeasureSize added along the same axis, keeping caption
        // and image clear of the arrow.
        if (HasDropDown && !Combo) (Vertical ? ItemRect.bottom : ItemRect.right) -= ScaledArrowAreaWidth();
    } else {
        ColumnWidth = Images ? MulDiv(Image.x + S(3), RectHeight(ClientAreaRect), Image.y + S(3))
                             : RectHeight(ClientAreaRect);
        if (IsSelected) {
            TRect R = ItemRect;
            // The column is left out of the fill when it holds an image or check mark, which gets
            // its own box below.
            if (ShowImage || Checked) R.left = S(1) + ColumnWidth;
            if (Hot && Combo) R.right -= MenuCheck.cx;
            Canvas->FillRect(R);
        }
    }

    Canvas->Brush()->SetStyle(bsClear);
    if (Options.Contains(tboDefault)) Canvas->Font()->SetStyle(Canvas->Font()->Style() | fsBold);
    // Fetched again after the brush and font changes, so that the metrics below belong to the bold
    // font of a default item.
    DC = Canvas->DrawingHandle();
    TEXTMETRICW Metrics{};
    GetTextMetricsW(DC, &Metrics);
    // Menu text sits a pixel higher when the item is exactly as high as its text needs.
    auto MenuTextRect = [&](TRect R) {
        // For example, a font 13 high without external leading in a row of 17 leaves exactly 4, so
        // the bottom moves up by one and the centred text with it.
        if (RectHeight(R) - (Metrics.tmHeight + Metrics.tmExternalLeading) == S(4)) R.bottom -= S(1);
        R.top += Metrics.tmExternalLeading;
        return R;
    };

    if (ShowsCaption()) {
        UINT Flags = DT_SINGLELINE | DT_VCENTER;
        // Accelerator underlines are hidden only when the global setting hides them, the view
        // opted in and it has not been told to show them.
        if (!AccelUnderlinesShown() && FView->Style().Contains(vsUseHiddenAccels) &&
            !FView->State().Contains(vsShowAccels))
            Flags |= DT_HIDEPREFIX;
        TRect R = ItemRect;
        if (Toolbar) {
            Flags |= DT_CENTER;
            if (ShowImage) (ImageAbove ? R.top : R.left) += (ImageAbove ? Image.y : Image.x) + S(1);
        } else {
            R.left += S(1) + ColumnWidth + S(2);
            R = MenuTextRect(R);
        }
        DrawCaptionText(Canvas, R, DisplayCaption(), UseDisabledShadow, Flags);
    }

    if (!Toolbar) {
        const String ShortCut = FItem->GetShortCutText();
        if (!ShortCut.empty()) {
            TRect R = ItemRect;
            // With the right edge at 200, a row 17 high and text 40 wide, the shortcut starts at
            // 143 and ends one row height before the edge.
            R.left = R.right - RectHeight(R) - TextExtentStr(DC, ShortCut).cx;
            DrawCaptionText(Canvas, MenuTextRect(R), ShortCut, UseDisabledShadow,
                            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        if (Style.Contains(tbisSubmenu)) {
            if (Combo) {
                TRect R = ClientAreaRect;
                R.left = R.right - MenuCheck.cx;
                // A hot combo shows its arrow part as a separate sunken box; otherwise a single
                // vertical line marks where the part begins.
                if (Hot) {
                    DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE);
                } else {
                    OffsetRect(&R, -S(1), 0);
                    DrawEdge(DC, &R, IsSelected ? BDR_SUNKENOUTER : EDGE_ETCHED, BF_LEFT);
                }
            }
            const int X = ClientAreaRect.right - MenuCheck.cx;
            const int Y = (ClientAreaRect.top + ClientAreaRect.bottom - MenuCheck.cy) / 2;
            if (UseDisabledShadow) {
                DrawMenuArrow(DC, X + S(1), Y + S(1), MenuCheck, GetSysColor(COLOR_BTNHIGHLIGHT));
                DrawMenuArrow(DC, X, Y, MenuCheck, GetSysColor(COLOR_BTNSHADOW));
            } else if (Hot && Combo) {
                DrawMenuArrow(DC, X + S(1), Y + S(1), MenuCheck, GetSysColor(COLOR_BTNTEXT));
            } else {
                DrawMenuArrow(DC, X, Y, MenuCheck, static_cast<COLORREF>(ColorToRGB(Canvas->Font()->Color())));
            }
        }
    }

    // A toolbar button without an image is finished here. A menu row goes on if it is checked,
    // because the check mark takes the image's place.
    if (!ShowImage && (Toolbar || !Checked)) return;
    // In toolbar style the box is two units larger than the image along one axis, so centring
    // leaves one unit on each side.
    TRect Box = ItemRect;
    if (Toolbar) {
        if (ImageAbove)
            Box.bottom = Box.top + Image.y + S(2);
        else
            Box.right = Box.left + Image.x + S(2);
    } else {
        Box.right = Box.left + ColumnWidth;
        if (Hot || Checked) DrawEdge(DC, &Box, Checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        if (Checked && !IsSelected) {
            TRect Inner = Box;
            InflateRect(&Inner, -S(1), -S(1));
            FillDither(DC, Inner);
        }
        if (Checked) OffsetRect(&Box, S(1), S(1));
    }
    if (ShowImage) {
        const int X = Box.left + (RectWidth(Box) - Image.x) / 2, Y = Box.top + (RectHeight(Box) - Image.y) / 2;
        // Only this list type is told about selection and checking; a plain list can show just
        // enabled or disabled.
        if (auto* StateImages = dynamic_cast<TTBCustomImageList*>(Images))
            StateImages->DrawState(Canvas, X, Y, FItem->ImageIndex(), Enabled, IsSelected, Checked);
        else
            PaintImageFromList(Canvas, Bounds(X, Y, Image.x, Image.y), Images, FItem->ImageIndex(), Enabled);
        // An image replaces the check mark, so a checked menu row with an image is recognised by
        // its sunken box alone.
        return;
    }
    PaintCheckMark(Canvas, Box);
}

void TTBItemViewer::PaintCheckMark(TCanvas* Canvas, const TRect& Box) {
    auto S = [this](int32_t Value) { return ScaleToViewPPI(Value); };
    int X = Box.left + RectWidth(Box) / 2, Y = Box.top + RectHeight(Box) / 2;
    if (FItem->RadioItem()) {
        Canvas->Pen()->SetColor(clBtnText);
        Canvas->Brush()->SetColor(clBtnText);
        Canvas->Brush()->SetStyle(bsSolid);
        RoundRect(Canvas->DrawingHandle(), X - S(3), Y - S(3), X + S(2), Y + S(2), S(2), S(2));
        Canvas->Pen()->SetColor(clBtnHighlight);
        // The brush is cleared before the outer ring, which would otherwise be filled over the dot
        // just drawn.
        Canvas->Brush()->SetStyle(bsClear);
        RoundRect(Canvas->DrawingHandle(), X - S(4), Y - S(4), X + S(3), Y + S(3), S(6), S(6));
        return;
    }
    // Moves the origin from the box centre to the lower corner of the tick, from which the offsets
    // below are counted: short arm to the left, long arm to the right.
    X -= S(2);
    Y += S(1);
    auto Polyline = [&](std::initializer_list<TPoint> Offsets, TColor Color) {
        std::vector<POINT> Points;
        // Each offset is scaled by itself before being added, so the tick grows with the view's
        // resolution around the same origin.
        for (const TPoint& Offset : Offsets) Points.push_back({X + S(Offset.x), Y + S(Offset.y)});
        Canvas->Pen()->SetColor(Color);
        ::Polyline(Canvas->DrawingHandle(), Points.data(), static_cast<int>(Points.size()));
    };
    Polyline({{-2, -2}, {0, 0}, {4, -4}, {4, -3}, {0, 1}, {-2, -1}, {-2, -2}}, clBtnText);
    Polyline({{-3, -2}, {-3, -1}, {0, 2}, {5, -3}, {5, -5}}, clBtnHighlight);
}

// ---- Other operations -------------------------------------------------------------------

void TTBItemViewer::Execute(bool AGivePriority) {
    // Priority is given only after ExecuteChosen reports success, which the implementation below
    // always does.
    if (ExecuteChosen() && AGivePriority) FView->GivePriority(this);
}

bool TTBItemViewer::ExecuteChosen() {
    FView->EndModalWithClick(this);
    return true;
}

// OnSelect serves both directions: true on entering, false from SelectionLeft.
void TTBItemViewer::SelectionEntered() {
    if (FItem->OnSelect) FItem->OnSelect(FItem, this, true);
}

// The order decides: a separator in a popup reports as a separator, not a menu item, and a submenu
// is a button menu only outside popups and menu bars.
int32_t TTBItemViewer::AccessibleRole() {
    if (dynamic_cast<TTBControlItem*>(FItem)) return ROLE_SYSTEM_CLIENT;
    if (FItem->ItemStyle().Contains(tbisSeparator)) return ROLE_SYSTEM_SEPARATOR;
    if (FView->IsPopup() || FView->Style().Contains(vsMenuBar)) return ROLE_SYSTEM_MENUITEM;
    if (FItem->ItemStyle().Contains(tbisSubmenu)) return ROLE_SYSTEM_BUTTONMENU;
    return ROLE_SYSTEM_PUSHBUTTON;
}

// False means there is no value, and the string is left untouched.
bool TTBItemViewer::AccessibleValue(String&) { return false; }

// Cuts at the first tab, so "Open", a tab and "Ctrl+O" display as "Open". Without a tab the whole
// caption is kept.
String TTBItemViewer::DisplayCaption() { return FItem->Caption().substr(0, FItem->Caption().find(L'\t')); }

void TTBItemViewer::CursorAt(const TPoint&, HCURSOR&) {}

TPoint TTBItemViewer::ImageExtent() { return ImageListSize(EffectiveImages()); }

// X counts from the viewer's left edge. If a combo is 100 wide with a drop part of 11, X = 88 is
// still the button and 89 is the drop part. Other items are all button, or, with a submenu, not
// button at all.
bool TTBItemViewer::InButtonPart(int32_t X, int32_t) {
    if (FItem->ItemStyle().Contains(tbisCombo)) {
        const int32_t DropPart =
            IsToolbarStyle() ? ScaledSplitPartWidth() : MenuCheckSize(FView->WindowPPI()).cx;
        return X < RectWidth(FBoundsRect) - DropPart;
    }
    return !FItem->ItemStyle().Contains(tbisSubmenu);
}

void TTBItemViewer::KeyPressed(WORD&, TShiftState) {}

void TTBItemViewer::SelectionLeft() {
    if (FItem->OnSelect) FItem->OnSelect(FItem, this, false);
}

void TTBItemViewer::InvalidateViewer() { FView->Invalidate(this); }

namespace {

// A toolbar or menu bar itself, not a popup opened from one.
bool IsRootToolbar(const TTBView* View) { return !View->ParentView() && !View->IsPopup(); }

}  // namespace

void TTBItemViewer::MouseButtonDown(TShiftState Shift, int32_t X, int32_t Y, bool& MouseDownOnMenu) {
    // A press on a disabled item closes the modal state of a root toolbar, but inside a popup it
    // is ignored and the menu stays open.
    if (!FItem->Enabled()) {
        if (IsRootToolbar(FView)) FView->EndModal();
        return;
    }
    if (InButtonPart(X, Y)) {
        // A toolbar button is pressed and tracked until the release.
        if (IsToolbarStyle()) {
            FView->CancelChildPopups();
            // MouseButtonUp later reads this capture as proof that the press began on a button.
            FView->SetCapture();
            FView->Invalidate(this);
        }
        return;
    }
    // Must be read before OpenChildPopup, which can change which viewer is open.
    const bool WasOpen = FView->OpenViewer() == this;
    if (!FView->OpenChildPopup(false)) return;
    // The coming release closes a menu that was open before the press.
    if (WasOpen && IsRootToolbar(FView)) MouseDownOnMenu = true;
    // A double click on a submenu item goes on to run the child's default item; a combo stops
    // here.
    if (!Shift.Contains(ssDouble) || FItem->ItemStyle().Contains(tbisCombo)) return;
    TTBView* Child = FView->OpenViewerView();
    for (int32_t I = 0; I < Child->ViewerCount(); ++I) {
        TTBItemViewer* Viewer = Child->Viewers(I);
        TTBCustomItem* Item = Viewer->Item();
        // Clipped viewers count too, so a default item that does not fit in the popup is still
        // found. Only the first match is executed.
        if ((Viewer->Show() || Viewer->Clipped()) && Item->EffectiveOptions().Contains(tboDefault) &&
            Item->ItemStyle().Contains(tbisSelectable) && Item->Enabled() && Item->Visible()) {
            Viewer->Execute(true);
            return;
        }
    }
}

void TTBItemViewer::MouseMoved(int32_t, int32_t) {}

void TTBItemViewer::MouseButtonUp(int32_t X, int32_t Y, bool MouseWasDownOnMenu) {
    // Read before CancelCapture, which would lose the answer the last test of this method needs.
    const bool HadCapture = FView->Capture();
    FView->CancelCapture();
    const bool IsRoot = IsRootToolbar(FView);
    const TTBItemStyle Style = FItem->ItemStyle();
    if (!FView->MouseOverSelected() || !FItem->Enabled() || Style.Contains(tbisClicksTransparent)) {
        if (IsRoot) FView->EndModal();
        return;
    }
    // Releasing on the submenu part never executes the item; unless the menu was already open
    // before the press, the popup simply stays.
    if (Style.Contains(tbisSubmenu) && !InButtonPart(X, Y)) {
        // A second click on an open menu title closes it.
        if (MouseWasDownOnMenu && IsRoot) FView->EndModal();
        return;
    }
    // A toolbar button fires only when it was pressed on it.
    if (!IsToolbarStyle() || HadCapture) Execute(true);
}

void TTBItemViewer::WheelTurned(int32_t, int32_t, int32_t) {}

bool TTBItemViewer::SameWidthApplies() {
    const TTBItemOptions Options = FItem->EffectiveOptions();
    return Options.Contains(tboImageAboveCaption) && Options.Contains(tboSameWidth) && UsesToolbarSize();
}

// At toolbar size an image index hides the caption unless the mode asks for text: a captioned item
// with index 3 and nbdmDefault shows text in a menu but not on a toolbar. With the image above,
// the answer is true even for an empty caption.
bool TTBItemViewer::ShowsCaption() {
    const TTBItemDisplayMode Mode = FItem->DisplayMode();
    return (!DisplayCaption().empty() && (!UsesToolbarSize() || FItem->ImageIndex() < 0 || Mode == nbdmTextOnly ||
                                          Mode == nbdmImageAndText)) ||
           FItem->EffectiveOptions().Contains(tboImageAboveCaption);
}

// ---- TTBSeparatorItemViewer --------------------------------------------------------------

void TTBSeparatorItemViewer::MeasureSize(TCanvas*, int32_t& Width, int32_t& Height) {
    if (IsToolbarStyle()) {
        Width = ScaleToViewPPI(6);
        Height = ScaleToViewPPI(6);
    } else {
        // In a menu only the height is set; Width keeps the value the caller passed in.
        Height = ScaleToViewPPI(10);
    }
}

void TTBSeparatorItemViewer::PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
    const auto* Separator = dynamic_cast<TTBSeparatorItem*>(FItem);
    // Only the line is skipped: measuring does not look at Blank, so the gap remains.
    if (Separator && Separator->Blank()) return;
    const bool Toolbar = IsToolbarStyle();
    const bool RowDivider = State.Contains(ivsRowDivider);
    // The line runs across the toolbar's direction, and a row divider turns it by a quarter. In a
    // menu an ordinary separator is horizontal.
    bool Horizontal = !Toolbar || FView->Orientation() == tbvoVertical;
    if (RowDivider) Horizontal = !Horizontal;
    TRect R = ClientAreaRect;
    if (Horizontal) {
        // Only the top edge is drawn, so R.top alone places the line. With a height of 10 and a
        // line offset of 1 it lies at 4.
        R.top = R.bottom / 2 - LineOffset();
        int32_t Inset = 0;
        if (!Toolbar)
            Inset = MenuSeparatorInset();
        else if (RowDivider)
            Inset = FView->Orientation() == tbvoFloating ? LineOffset() : WrappedInset();
        InflateRect(&R, -Inset, 0);
        DrawEdge(Canvas->Handle(), &R, EDGE_ETCHED, BF_TOP);
    } else {
        R.left = R.right / 2 - LineOffset();
        if (RowDivider) InflateRect(&R, 0, -WrappedInset());
        DrawEdge(Canvas->Handle(), &R, EDGE_ETCHED, BF_LEFT);
    }
}
