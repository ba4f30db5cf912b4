// The item info record and the painters of item backgrounds, separators,
// images, the menu gutter and the popup background.
#include "skins/Item.h"
#include "toolbar/Common.h"
#include "toolbar/ImageList.h"

namespace {

// Themes before Vista look like the classic menus.
TSkSkinType ClassicBeforeVista(TSkSkinType SkinType) {
    // Only sknWindows is ever replaced; the other skin types pass through on every system.
    return SkinType == sknWindows && !IsWindowsVistaOrLater() ? sknNone : SkinType;
}

// The skin's borders of a split part stay square where the parts meet.
TAnchors SplitForceBorders(TSkComboPart ComboPart) {
    if (ComboPart == cpSplitLeft) return TAnchors{akRight};
    if (ComboPart == cpSplitRight) return TAnchors{akLeft};
    return {};
}

void PaintThemed(TControl* Control, TCanvas* Canvas, const TRect& R, const TThemedElementDetails& Details,
                 int32_t PPI) {
    CurrentSkin()->PaintThemedElementBackground(Control, Canvas, R, Details, PPI);
}

// The toolbar theme part of a drop-down or split button in State.
TThemedElementDetails ComboButtonDetails(TSkComboPart ComboPart, TSkSkinStatesType State) {
    // Indexed by State, so the entries must stay in the order of TSkSkinStatesType.
    static constexpr int32_t States[SkinStateCount] = {TS_NORMAL,  TS_DISABLED, TS_HOT,
                                                       TS_PRESSED, TS_CHECKED,  TS_HOTCHECKED};
    // Any part other than cpCombo and cpSplitLeft ends up as the drop-down half, so cpNone must be
    // handled before calling this.
    const int32_t Part = ComboPart == cpCombo       ? TP_DROPDOWNBUTTON
                         : ComboPart == cpSplitLeft ? TP_SPLITBUTTON
                                                    : TP_SPLITBUTTONDROPDOWN;
    return {teToolBar, Part, States[State]};
}

// A design-time button: a square frame in the button shadow.
void PaintDesignFrame(TCanvas* Canvas, const TRect& R, TAnchors Force) {
    DrawRoundedBorder(Canvas, R, 2, clBtnShadow, clBtnShadow, clNone, clNone, Force);
}

// A toolbar-style item's face in State, one part of a split button when
// ComboPart says so.
void PaintToolbarStyleBackground(TWinControl* Control, TCanvas* Canvas, TRect R, const TSkMenuItemInfo& Info,
                                 TSkSkinStatesType State, TSkComboPart ComboPart) {
    const TAnchors Force = Info.IsSplit ? SplitForceBorders(ComboPart) : TAnchors{};
    const int32_t PPI = Info.CurrentPPI;
    switch (Info.SkinType) {
    case sknNone:
        // In the classic look a checked item shows the checked face whatever State says, unless it
        // is both hot and enabled.
        if (Info.Checked && (!Info.HotTrack || !Info.Enabled)) State = sknsChecked;
        if (State == sknsNormal) {
            // A normal classic button has no face at run time; the raised edge only outlines it in
            // the designer.
            if (Info.IsDesigning) PaintEdge(Canvas, R, BDR_RAISEDINNER, BF_RECT);
        } else {
            PaintToolbarButtonBackground(Control, Canvas, R, State, ComboPart, PPI);
        }
        break;
    case sknSkin:
        // An open item with Office popups comes before the design and menu bar cases. Its face
        // runs two pixels past the item's bottom; R is a copy, so the caller's rectangle is
        // unchanged.
        if (Info.IsOpen && CurrentSkin()->OfficePopup()) {
            R.bottom += 2;
            CurrentSkin()->PaintBackground(Canvas, R, skncOpenToolbarItem, sknsNormal, true, true, false, {});
        } else if (Info.IsDesigning) {
            PaintDesignFrame(Canvas, R, Force);
        } else if (Info.IsOnMenuBar) {
            CurrentSkin()->PaintBackground(Canvas, R, skncMenuBarItem, State, true, true, false, Force);
        } else {
            PaintToolbarButtonBackground(Control, Canvas, R, State, ComboPart, PPI);
        }
        break;
    case sknWindows:
    case sknVclStyle:
        if (Info.IsDesigning) {
            PaintDesignFrame(Canvas, R, Force);
        } else if (!Info.IsOnMenuBar) {
            PaintToolbarButtonBackground(Control, Canvas, R, State, ComboPart, PPI);
        } else if (Info.SkinType == sknWindows && !IsWindowsVistaOrLater()) {
            // Themes before Vista get a plain highlight bar on the menu bar, and a disabled item
            // gets none. In the branch below a disabled item does reach the theme, and only the
            // normal state paints nothing.
            if (State != sknsNormal && State != sknsDisabled) DrawColoredRect(Canvas, R, clHighlight, clNone);
        } else if (State != sknsNormal) {
            CurrentSkin()->PaintThemedElementBackground(Control, Canvas, R, skncMenuBarItem, State, PPI);
        }
        break;
    }
}

// Whether a menu item's image or check box gets its own background.
bool MenuCheckBoxShown(const TSkMenuItemInfo& Info, TSkSkinType SkinType) {
    // An enabled, unchecked item with an image shows the difference: it gets a box in the classic
    // look and in themes before Vista, but none in later themes, skins and styles, where only the
    // check counts. Only the classic look gives disabled items a box.
    switch (SkinType) {
    case sknNone: return Info.Checked || Info.ImageOrCheckShown;
    case sknWindows:
        if (!IsWindowsVistaOrLater()) return Info.Enabled && (Info.Checked || Info.ImageOrCheckShown);
        return Info.Enabled && Info.Checked;
    case sknSkin:
    case sknVclStyle: return Info.Enabled && Info.Checked;
    }
    // Reached only by a value outside the four skin types.
    return false;
}

// Paints in layers that rely on their order: the highlight across the item, the check box
// background over its gutter part, and last the line that sets off the drop-down part of a split
// item.
void PaintMenuItemBackground(TWinControl* Control, TCanvas* Canvas, const TRect& ARect, const TSkMenuItemInfo& Info) {
    // Themes before Vista paint menus the classic way; the check box rule
    // for them is their own.
    const TSkSkinType SkinType = ClassicBeforeVista(Info.SkinType);
    const bool CheckBox = MenuCheckBoxShown(Info, Info.SkinType);
    const int32_t GutterSize = Info.MenuMargins.GutterSize;
    TSkSkinOptions* Skin = CurrentSkin();
    // A disabled item under the mouse is highlighted only when the skin's OfficeMenu is off.
    if (Info.HotTrack && (Info.Enabled || !Skin->OfficeMenu())) {
        TRect R = ARect;
        if (CheckBox) {
            // The classic highlight starts one pixel past the gutter to leave the box by itself:
            // with a gutter of 20 it begins at left + 21.
            if (SkinType == sknNone) R.left += GutterSize + 1;
            // If the hot checked state has a border colour, the highlight moves in by three
            // pixels, so it doesn't run under the box's left border.
            if (SkinType == sknSkin && Skin->Options(skncMenuItem, sknsCheckedAndHotTrack)->Borders()->Color1() != clNone)
                R.left += 3;
        }
        switch (SkinType) {
        case sknNone: DrawColoredRect(Canvas, R, clHighlight, clNone); break;
        case sknSkin: Skin->PaintBackground(Canvas, R, skncMenuItem, sknsHotTrack, true, true, false, {}); break;
        case sknWindows:
        case sknVclStyle:
            Skin->PaintThemedElementBackground(Control, Canvas, R, skncMenuItem, Info.Enabled, false, Info.HotTrack,
                                               false, false, false, false, Info.CurrentPPI);
            break;
        }
    }
    if (CheckBox) {
        TRect R = ARect;
        // The box is as wide as the gutter and starts at the item's left edge, even where the
        // highlight was moved in.
        R.right = ARect.left + GutterSize;
        switch (SkinType) {
        case sknNone: {
            // Info may still say sknWindows here, since only the local SkinType was mapped to
            // classic. The changed copy makes PaintToolbarStyleBackground take its classic branch.
            TSkMenuItemInfo Classic = Info;
            Classic.SkinType = sknNone;
            PaintToolbarStyleBackground(Control, Canvas, R, Classic, Info.State, Info.ComboPart);
            break;
        }
        case sknSkin: Skin->PaintBackground(Canvas, R, skncMenuItem, Info.State, true, true, false, {}); break;
        case sknWindows:
        case sknVclStyle:
            PaintThemed(Control, Canvas, R,
                        Info.State == sknsDisabled ? tmPopupCheckBackgroundDisabled
                        : Info.ImageShown          ? tmPopupCheckBackgroundBitmap
                                                   : tmPopupCheckBackgroundNormal,
                        Info.CurrentPPI);
            break;
        }
    }
    if (Info.IsSplit) {
        const TColor LineColor = Info.SkinType == sknSkin
                                     ? Skin->Options(skncMenuItem, Info.State)->Borders()->Color1()
                                     : ControlStyleServices(Control)->GetSystemColor(clBtnShadow);
        // The line stands a scaled 14 pixels in from the right. If the scaled width comes to 21, a
        // right edge of 200 puts it at 179. It is kept one pixel short at the top and bottom.
        const int32_t X = ARect.right - ScaleByPPI(14, Info.CurrentPPI);
        DrawColoredLine(Canvas, X, ARect.top + 1, X, ARect.bottom - 1, LineColor);
    }
}

}  // namespace

// ---- Item info ---------------------------------------------------------------------

void FillMenuItemInfo(TCanvas* Canvas, TTBItemViewer* Viewer, TSkMenuItemInfo& Info) {
    // The viewer need not be a skinned one. If it isn't, the image sizes and the toolbox flag keep
    // the values of an empty record.
    auto* Skinned = dynamic_cast<TSkItemViewer*>(Viewer);
    TTBView* View = Viewer->View();
    TTBCustomItem* Item = Viewer->Item();
    const TTBItemStyle ItemStyle = Item->ItemStyle();

    const bool ToolbarStyle = Skinned ? Skinned->IsToolbarStyle() : Viewer->IsToolbarStyle();
    const bool IsOpen = View->OpenViewer() == Viewer;
    const bool HotTrack = View->Selected() == Viewer;
    // Only the selected viewer can look pushed: either its popup is open, or the mouse is held
    // down over it on a toolbar-style item.
    bool Pushed = HotTrack && (IsOpen || (View->MouseOverSelected() && View->Capture() && ToolbarStyle));
    const bool IsSplit = ItemStyle.Contains(tbisCombo);
    // A split item's open drop-down part is what looks pushed.
    const bool ComboOpen = Pushed && IsSplit && !View->Capture();
    // With the popup of a split button open and the mouse released, the main part drops back to
    // unpushed and ComboState becomes sknsPushed below. While the mouse is held, Pushed stays true
    // and the main part is the one that looks pressed.
    if (ComboOpen) Pushed = false;

    // Clears what a reused record still holds, since several fields below are set only in some
    // cases. ComboRect isn't filled here at all; for a split item it must be set after this call
    // and before PaintItemBackground.
    Info = TSkMenuItemInfo{};
    if (Skinned) {
        if (Skinned->ImageIsShown()) {
            const TPoint Extent = Skinned->ImageExtent();
            Info.ImageSize = {Extent.x, Extent.y};
            // An image with no width or no height counts as not shown.
            Info.ImageShown = Extent.x > 0 && Extent.y > 0;
        }
        Info.RightImageSize = Skinned->RightImageExtent();
        Info.IsOnToolbox = Skinned->ParentToolBoxPopup();
    }
    Info.CurrentPPI = CurrentPPIOf(View->Window());
    // While the toolbar is being customized, disabled items are drawn as enabled.
    Info.Enabled = Item->Enabled() || View->Customizing();
    Info.Pushed = Pushed;
    Info.Checked = Item->Checked();
    Info.HotTrack = HotTrack;
    // In a menu the check mark takes the image's place, so it counts here; on a toolbar-style item
    // only the image does.
    Info.ImageOrCheckShown = Info.ImageShown || (!ToolbarStyle && Info.Checked);
    Info.IsDesigning = View->ComponentState().Contains(csDesigning);
    Info.IsOnMenuBar = View->Style().Contains(vsMenuBar);
    // Split items are treated as horizontal even on a vertical toolbar.
    Info.IsVertical = View->Orientation() == tbvoVertical && !IsSplit;
    Info.IsOpen = IsOpen;
    Info.IsSplit = IsSplit;
    Info.HasArrow = Item->Options().Contains(tboDropdownArrow) ||
                    (ItemStyle.Contains(tbisSubmenu) && ItemStyle.Contains(tbisCombo));
    Info.ToolbarStyle = ToolbarStyle;

    if (!ToolbarStyle) {
        // Needs ImageSize from above. In a skinned popup the widest image of the whole popup is
        // used instead, so all its items get margins for the same image width.
        CurrentSkin()->GetMenuItemMargins(Canvas, MenuMarginsImageWidth(View, Info.ImageSize.cx), Info.MenuMargins,
                                          Info.CurrentPPI);
    } else {
        // Both tests can hold, and the order matters: a split item that also has an arrow must end
        // as cpSplitLeft, not cpCombo.
        if (Info.HasArrow) Info.ComboPart = cpCombo;
        if (IsSplit) Info.ComboPart = cpSplitLeft;
    }

    // Labels never look hot or pushed.
    Info.State = ItemStyle.Contains(tbisClicksTransparent)
                     ? TSkSkinOptions::GetState(Info.Enabled, false, false, false)
                     : TSkSkinOptions::GetState(Info.Enabled, Pushed, HotTrack, Info.Checked);
    // The drop-down part follows the main part but more weakly: pushed or hot-checked on the left
    // gives hot on the right, and checked gives normal. Normal, hot and disabled are the same on
    // both sides.
    if (IsSplit) {
        if (ComboOpen)
            Info.ComboState = sknsPushed;
        else if (Info.State == sknsPushed || Info.State == sknsCheckedAndHotTrack)
            Info.ComboState = sknsHotTrack;
        else if (Info.State == sknsChecked)
            Info.ComboState = sknsNormal;
        else
            Info.ComboState = Info.State;
    }
    Info.SkinType = GlobalSkinManager()->GetSkinType(View->Window());
    // Reads SkinType, so it must come after the line that sets it. DrawStateImage uses the flag to
    // shift an image by one pixel.
    Info.IsSunkenCaption = ToolbarStyle && (Pushed || Info.Checked) &&
                           (Info.SkinType == sknNone || (Info.SkinType == sknWindows && !Info.IsOnMenuBar));
}

// Width and height are maximized separately, so the result may match no single list: 16 x 24 and
// 32 x 16 give 32 x 24. A view without images gives zero for both.
TSize MaxViewImageSize(TTBView* View) {
    TSize Result = {0, 0};
    for (int32_t I = 0; I < View->ViewerCount(); ++I) {
        TTBItemViewer* Viewer = View->Viewers(I);
        auto* Skinned = dynamic_cast<TSkItemViewer*>(Viewer);
        // A skinned viewer is asked through its own ImageIsShown, the same test that
        // FillMenuItemInfo uses.
        if (!(Skinned ? Skinned->ImageIsShown() : Viewer->ShowsImage())) continue;
        TCustomImageList* Images = Viewer->EffectiveImages();
        if (!Images) continue;
        // Takes the size of the list, not of the one image. The explicit LONG lets max compare the
        // TSize field with whatever integer type Width returns.
        Result.cx = std::max<LONG>(Result.cx, Images->Width());
        Result.cy = std::max<LONG>(Result.cy, Images->Height());
    }
    return Result;
}

// Outside a skinned popup there is no common image width, so the caller's own value is used.
int32_t MenuMarginsImageWidth(TTBView* View, int32_t Otherwise) {
    auto* Popup = dynamic_cast<TSkPopupWindow*>(View->Window());
    return Popup ? Popup->MaximumImageSize().cx : Otherwise;
}

// ---- Backgrounds -------------------------------------------------------------------

void PaintItemBackground(TWinControl* Control, TCanvas* Canvas, const TRect& ARect, const TSkMenuItemInfo& Info) {
    // Menu items and unsplit buttons are painted in one call. Only a split button needs its two
    // halves handled separately below.
    if (!Info.ToolbarStyle) {
        PaintMenuItemBackground(Control, Canvas, ARect, Info);
        return;
    }
    if (!Info.IsSplit) {
        PaintToolbarStyleBackground(Control, Canvas, ARect, Info, Info.State, Info.ComboPart);
        return;
    }
    TRect R = ARect;
    if (Info.IsOpen && CurrentSkin()->OfficePopup()) {
        // An open split button with Office popups is painted as one face that reaches over the
        // drop-down part, in the state of the main part.
        R.right = Info.ComboRect.right;
        PaintToolbarStyleBackground(Control, Canvas, R, Info, Info.State, Info.ComboPart);
        return;
    }
    // The main part is widened by two pixels and painted first, so the drop-down part painted
    // after it wins wherever the two overlap.
    if (Info.SkinType == sknSkin || Info.IsDesigning) R.right += 2;
    PaintToolbarStyleBackground(Control, Canvas, R, Info, Info.State, cpSplitLeft);
    PaintToolbarStyleBackground(Control, Canvas, Info.ComboRect, Info, Info.ComboState, cpSplitRight);
}

void PaintToolbarButtonBackground(TControl* Control, TCanvas* Canvas, const TRect& ARect, TSkSkinStatesType State,
                                  TSkComboPart ComboPart, int32_t PPI) {
    // Asks for the skin type of Control itself, so callers need no item record. Design-time frames
    // are not handled here but in PaintToolbarStyleBackground.
    switch (GlobalSkinManager()->GetSkinType(Control)) {
    case sknNone:
        switch (State) {
        case sknsHotTrack: PaintEdge(Canvas, ARect, BDR_RAISEDINNER, BF_RECT); break;
        // A checked button gets the dither first and then falls through for the sunken edge; the
        // other way round the fill would cover the edge.
        case sknsChecked: FillDither(Canvas->Handle(), ARect); [[fallthrough]];
        case sknsPushed:
        case sknsCheckedAndHotTrack: PaintEdge(Canvas, ARect, BDR_SUNKENOUTER, BF_RECT); break;
        // Normal and disabled buttons have no face in the classic look.
        default: break;
        }
        break;
    case sknSkin:
        CurrentSkin()->PaintBackground(Canvas, ARect, skncToolbarItem, State, true, true, false,
                                       SplitForceBorders(ComboPart));
        break;
    case sknWindows:
    case sknVclStyle:
        // A plain button goes through the skin's toolbar element; drop-down and split parts need a
        // theme part of their own.
        if (ComboPart == cpNone)
            CurrentSkin()->PaintThemedElementBackground(Control, Canvas, ARect, skncToolbarItem, State, PPI);
        else
            PaintThemed(Control, Canvas, ARect, ComboButtonDetails(ComboPart, State), PPI);
        break;
    }
}

void PaintSeparator(TControl* Control, TCanvas* Canvas, const TRect& ARect, bool IsPopup, bool Vertical,
                    int32_t PPI) {
    TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(Control);
    // Only separators in popups switch to the classic look before Vista; those on toolbars stay
    // themed.
    if (IsPopup) SkinType = ClassicBeforeVista(SkinType);
    // The extra one taken off puts a two-pixel line in the middle: from 0 to 8 the result is 3,
    // and the pair covers 3 and 4.
    const int32_t MiddleX = (ARect.left + ARect.right) / 2 - 1;
    const int32_t MiddleY = (ARect.top + ARect.bottom) / 2 - 1;
    switch (SkinType) {
    case sknNone: {
        TRect R = ARect;
        if (Vertical)
            R.left = MiddleX;
        else
            R.top = MiddleY;
        // Only one side of the rectangle is etched, and R was cut to start at the middle, so that
        // side is the separator.
        PaintEdge(Canvas, R, EDGE_ETCHED, Vertical ? BF_LEFT : BF_TOP);
        break;
    }
    case sknSkin: {
        TSkSkinOptionEntry* Body = CurrentSkin()->Options(skncSeparator)->Body();
        if (Vertical) {
            // Vertical lines stop three pixels short at both ends, so a height of 22 runs from 3
            // to 19. Horizontal ones use the full width.
            DrawColoredLine(Canvas, MiddleX, ARect.top + 3, MiddleX, ARect.bottom - 3, Body->Color1());
            DrawColoredLine(Canvas, MiddleX + 1, ARect.top + 3, MiddleX + 1, ARect.bottom - 3, Body->Color2());
        } else {
            DrawColoredLine(Canvas, ARect.left, MiddleY, ARect.right, MiddleY, Body->Color1());
            DrawColoredLine(Canvas, ARect.left, MiddleY + 1, ARect.right, MiddleY + 1, Body->Color2());
        }
        break;
    }
    case sknWindows:
    case sknVclStyle:
        if (IsPopup) {
            // In a popup the separator keeps the height the theme gives it and is centred in the
            // item; on a toolbar it fills the rectangle.
            const int32_t Height = CurrentSkin()->GetThemedElementSize(Control, Canvas, tmPopupSeparator, PPI).cy;
            PaintThemed(Control, Canvas, CenterRectVertically(ARect, Height), tmPopupSeparator, PPI);
        } else {
            PaintThemed(Control, Canvas, ARect, Vertical ? ttbSeparatorVertNormal : ttbSeparatorNormal, PPI);
        }
        break;
    }
}

void DrawStateImage(TCanvas* Canvas, const TRect& ARect, const TSkMenuItemInfo& Info, TCustomImageList* ImageList,
                    int32_t ImageIndex) {
    TRect R = ARect;
    // A list of this class is given the state flags and draws the image by itself, so the Office
    // effects below don't apply to it. The sunken shift still does.
    if (auto* StateList = dynamic_cast<TTBCustomImageList*>(ImageList)) {
        if (Info.IsSunkenCaption) OffsetRect(&R, 1, 1);
        StateList->DrawState(Canvas, R.left, R.top, ImageIndex, Info.Enabled, Info.HotTrack, Info.Checked);
        return;
    }
    // With Office icons an enabled image is never shifted for a sunken caption; it is either
    // raised or left in place.
    if (Info.Enabled && CurrentSkin()->OfficeIcons()) {
        if (Info.HotTrack && !Info.Pushed) {
            // Raised: the shadow below right, the image above left.
            TRect Shadow = R;
            // For an image at 10 the shadow goes to 11 and the image to 9. The shadow is painted
            // first so that the image lies on top of it.
            OffsetRect(&Shadow, 1, 1);
            PaintImageShadow(Canvas, Shadow, ImageList, ImageIndex);
            OffsetRect(&R, -1, -1);
        }
    } else if (Info.IsSunkenCaption) {
        OffsetRect(&R, 1, 1);
    }
    PaintImageFromList(Canvas, R, ImageList, ImageIndex, Info.Enabled);
}

void PaintMenuGutter(TControl*, TCanvas* Canvas, const TRect& ARect, int32_t) {
    TSkSkinOptionCategory* Gutter = CurrentSkin()->Options(skncGutter);
    // An empty body is skipped, but the border lines below are still drawn.
    if (!Gutter->Body()->IsEmpty()) PaintSkinBody(Canvas, ARect, Gutter, false);
    const TColor Color1 = Gutter->Borders()->Color1(), Color2 = Gutter->Borders()->Color2();
    int32_t X = ARect.right;
    // The lines are placed from the right edge inwards. With a right edge of 30 and both colours
    // set, Color2 is at 30 and Color1 at 29; without Color2, Color1 moves out to 30.
    if (Color2 != clNone) {
        DrawColoredLine(Canvas, X, ARect.top, X, ARect.bottom, Color2);
        --X;
    }
    DrawColoredLine(Canvas, X, ARect.top, X, ARect.bottom, Color1);
}

void PaintPopupWindowBackground(TControl* Control, TCanvas* Canvas, const TRect& ARect, const TRect& OpenItemRect,
                                bool PaintGutter, int32_t ImageWidth, int32_t PPI) {
    TSkSkinOptions* Skin = CurrentSkin();
    // Popups use the same mapping as the menu items in them, so both change to the classic look
    // together.
    switch (ClassicBeforeVista(GlobalSkinManager()->GetSkinType(Control))) {
    case sknNone:
        if (FlatMenusActive()) {
            DrawColoredRect(Canvas, ARect, clMenu, clBtnShadow);
        } else {
            TRect R = ARect;
            // BF_ADJUST shrinks R to the area inside the edge, so the fill that follows can't
            // paint over it.
            DrawEdge(Canvas->Handle(), &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
            DrawColoredRect(Canvas, R, clBtnFace, clNone);
        }
        break;
    case sknSkin: {
        // A negative top means that the item which opened the popup begins above it. In other
        // positions the border is painted closed.
        if (OpenItemRect.top < 0) {
            // The border stays open where the popup meets the item above it.
            Skin->PaintBackground(Canvas, ARect, skncPopup, sknsNormal, true, false, false, {});
            TSavedDCState Saved(Canvas->Handle());
            // Body and border are painted separately so that the gap cuts only the border.
            // ExcludeClipRect leaves out its right and bottom edges, so an item from 0 to 60 opens
            // columns 1 to 58 of the top pixel row. Saved ends with this block, before the gutter
            // is painted.
            ExcludeClipRect(Canvas->Handle(), OpenItemRect.left + 1, ARect.top, OpenItemRect.right - 1,
                            ARect.top + 1);
            Skin->PaintBackground(Canvas, ARect, skncPopup, sknsNormal, false, true, false, {});
        } else {
            Skin->PaintBackground(Canvas, ARect, skncPopup, sknsNormal, true, true, false, {});
        }
        if (PaintGutter && !Skin->Options(skncGutter)->IsEmpty()) {
            TSkMenuItemMarginsInfo Margins;
            // Without a usable image width the margins are worked out for 16 pixels, so a popup
            // without images still gets a gutter.
            Skin->GetMenuItemMargins(Canvas, ImageWidth < 1 ? 16 : ImageWidth, Margins, PPI);
            TRect R = ARect;
            // Moved in by one pixel on each side to leave the popup's border visible.
            InflateRect(&R, -1, -1);
            // The gutter strip also takes in the margin before the caption: a gutter of 24 and a
            // margin of 4 make it 29 wide.
            R.right = R.left + Margins.GutterSize + Margins.LeftCaptionMargin + 1;
            PaintMenuGutter(Control, Canvas, R, PPI);
        }
        break;
    }
    case sknWindows:
    case sknVclStyle: {
        Skin->PaintThemedElementBackground(Control, Canvas, ARect, skncPopup, sknsNormal, PPI);
        TSavedDCState Saved(Canvas->Handle());
        // Leaves only a frame two pixels wide open to painting, so the border part can't cover the
        // background just painted. For a popup of 100 x 80, the area from 2, 2 to 98, 78 is shut
        // out.
        ExcludeClipRect(Canvas->Handle(), ARect.left + 2, ARect.top + 2, ARect.right - 2, ARect.bottom - 2);
        PaintThemed(Control, Canvas, ARect, tmPopupBorders, PPI);
        break;
    }
    }
}
