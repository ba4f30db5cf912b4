// The painting half of a skin: theme elements of the skin components, text
// colours, themed and skin-table backgrounds, menu marks, the floating
// window frame and the radio button.
#include <initializer_list>

#include "frame/Forms.h"
#include "skins/Skins.h"

namespace {

// The elements of one part in its four states.
struct TStateElements {
    // The tables below fill these fields by position, so their order must not change without the
    // tables.
    TThemedElementDetails Normal, Hot, Pressed, Disabled;
};

// Some slots repeat another element: edit borders use the normal one for pressed, header items use
// it for disabled, and tabs use the selected one for pressed. The default push button differs from
// the ordinary one only in its normal slot, so once hot, pressed or disabled the two look alike.
constexpr TStateElements MenuBarItems{tmMenuBarItemNormal, tmMenuBarItemHot, tmMenuBarItemPushed,
                                      tmMenuBarItemDisabled},
    ToolbarButtons{ttbButtonNormal, ttbButtonHot, ttbButtonPressed, ttbButtonDisabled},
    PushButtons{tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled},
    DefaultPushButtons{tbPushButtonDefaulted, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled},
    CheckBoxesMixed{tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed, tbCheckBoxMixedDisabled},
    CheckBoxesChecked{tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed,
                      tbCheckBoxCheckedDisabled},
    CheckBoxesUnchecked{tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed,
                        tbCheckBoxUncheckedDisabled},
    EditBorders{tcBorderNormal, tcBorderHot, tcBorderNormal, tcBorderDisabled},
    HeaderItems{thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed, thHeaderItemNormal},
    RadioButtonsChecked{tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot, tbRadioButtonCheckedPressed,
                        tbRadioButtonCheckedDisabled},
    RadioButtonsUnchecked{tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed,
                          tbRadioButtonUncheckedDisabled},
    TabItems{ttTabItemNormal, ttTabItemHot, ttTabItemSelected, ttTabItemDisabled};

// The element the flags select: disabled wins over pushed, pushed over hot.
const TThemedElementDetails& Pick(bool Enabled, bool Pushed, bool HotTrack, const TStateElements& Elements) {
    if (!Enabled) return Elements.Disabled;
    if (Pushed) return Elements.Pressed;
    if (HotTrack) return Elements.Hot;
    return Elements.Normal;
}

// A VCL style gets the themed menu elements on any Windows; the other skin types need Vista or
// later.
bool ThemedMenus(TSkSkinType SkinType) { return IsWindowsVistaOrLater() || SkinType == sknVclStyle; }

}  // namespace

// ---- Theme elements -----------------------------------------------------------------

bool TSkSkinOptions::GetThemedElementDetails(TControl* AControl, TSkSkinComponentsType Component, bool Enabled,
                                             bool Pushed, bool HotTrack, bool Checked, bool Focused, bool Defaulted,
                                             bool Grayed, TThemedElementDetails& Details) {
    // The result is false only for a component without a theme element, and Details is then left
    // untouched; the painting overloads draw nothing in that case and GetTextColor uses its plain
    // colour. A flag that a case does not mention has no effect on that component.
    const TSkSkinType SkinType = SkinTypeOf(AControl);
    const bool VclStyle = SkinType == sknVclStyle;
    switch (Component) {
    case skncDock: Details = VclStyle ? ttbToolBarDontCare : trRebarDontCare; return true;
    case skncDockablePanel: Details = tcpBackground; return true;
    case skncDockablePanelTitleBar: Details = tcpThemedHeader; return true;
    case skncGutter: Details = tmPopupGutter; return true;
    case skncPanel: Details = Enabled ? tbGroupBoxNormal : tbGroupBoxDisabled; return true;
    case skncPopup: Details = tmPopupBackground; return true;
    // The orientation comes in Enabled: true for a horizontal bar.
    case skncSeparator: Details = Enabled ? ttbSeparatorNormal : ttbSeparatorVertNormal; return true;
    case skncStatusBar: Details = tsStatusRoot; return true;
    case skncStatusBarGrip: Details = tsGripper; return true;
    case skncToolbar: Details = trBand; return true;
    // As with the separator, Enabled chooses between two elements here and does not grey anything.
    case skncToolbarGrip: Details = Enabled ? trGripperVert : trGripper; return true;
    case skncWindowTitleBar:
        if (VclStyle)
            Details = Enabled ? twCaptionActive : twCaptionInactive;
        else
            Details = Enabled ? twSmallCaptionActive : twSmallCaptionInactive;
        return true;
    case skncMenuBarItem:
        Details = ThemedMenus(SkinType) ? Pick(Enabled, Pushed, HotTrack, MenuBarItems) : tmMenuBarItem;
        return true;
    case skncMenuItem:
        // This branch tells only hot from the rest, so a disabled item gets the same element as an
        // enabled one.
        if (!ThemedMenus(SkinType))
            Details = HotTrack ? tmMenuItemSelected : tmMenuItemNormal;
        else if (!Enabled)
            Details = HotTrack ? tmPopupItemDisabledHot : tmPopupItemDisabled;
        else
            Details = HotTrack ? tmPopupItemHot : tmPopupItemNormal;
        return true;
    case skncToolbarItem:
        // Checked counts only for a button that is enabled and not pushed: checked and pushed
        // together give ttbButtonPressed, while checked and hot give ttbButtonCheckedHot.
        if (!Enabled || Pushed || !Checked)
            Details = Pick(Enabled, Pushed, HotTrack, ToolbarButtons);
        else
            Details = HotTrack ? ttbButtonCheckedHot : ttbButtonChecked;
        return true;
    case skncButton:
    case skncEditButton:
        // A checked button gets the pressed element. Focus and default merely switch the table, so
        // they show only while the button is neither disabled, pressed nor hot.
        Details = Pick(Enabled, Pushed || Checked, HotTrack, Focused || Defaulted ? DefaultPushButtons : PushButtons);
        return true;
    case skncCheckBox:
        // A grayed box is mixed even when Checked is set as well.
        Details = Pick(Enabled, Pushed, HotTrack,
                       Grayed ? CheckBoxesMixed : Checked ? CheckBoxesChecked : CheckBoxesUnchecked);
        return true;
    case skncEditFrame:
        Details = IsWindowsVistaOrLater() ? Pick(Enabled, false, HotTrack, EditBorders) : tcComboBoxDontCare;
        return true;
    case skncHeader:
        Details = Pick(true, Pushed, HotTrack, HeaderItems);
        return true;
    // The element supplies the label's text colour.
    case skncLabel: Details = Enabled ? tbCheckBoxUncheckedNormal : tbCheckBoxUncheckedDisabled; return true;
    case skncRadioButton:
        Details = Pick(Enabled, Pushed, HotTrack, Checked ? RadioButtonsChecked : RadioButtonsUnchecked);
        return true;
    case skncTab:
        Details = Pick(Enabled, Pushed || Checked, HotTrack, TabItems);
        return true;
    default: return false;
    }
}

bool TSkSkinOptions::GetThemedElementDetails(TControl* AControl, TSkSkinComponentsType Component,
                                             TSkSkinStatesType State, TThemedElementDetails& Details) {
    bool Enabled, Pushed, HotTrack, Checked;
    // A state carries no focus, default or grayed mark, so those three go in as false. For a
    // separator, a state that unpacks to Enabled = false selects the vertical element.
    GetState(State, Enabled, Pushed, HotTrack, Checked);
    return GetThemedElementDetails(AControl, Component, Enabled, Pushed, HotTrack, Checked, false, false, false,
                                   Details);
}

// ---- Text colours -------------------------------------------------------------------

TColor TSkSkinOptions::GetTextColor(TControl* AControl, TSkSkinComponentsType Component, TSkSkinStatesType State) {
    const TSkSkinType SkinType = SkinTypeOf(AControl);
    TCustomStyleServices* Services = ControlStyleServices(AControl);
    // The skin's own table comes first. A state outside the component's mask ends in clNone, so
    // callers must be ready for that value. A stored clNone instead means that the skin leaves the
    // colour open, and the rules below decide.
    if (SkinType == sknSkin) {
        if (!(SkinComponents[Component].StateMask & (1u << State))) return clNone;
        const TColor TableColor = Options(Component, State)->TextColor();
        if (TableColor != clNone) return TableColor;
    }
    const bool Disabled = State == sknsDisabled;
    TColor Plain = Disabled ? clGrayText : clBtnText;
    if (SkinType == sknVclStyle) Plain = Services->GetSystemColor(Plain);

    // The theme's text colour of an element; the plain colour when it has none.
    auto ElementColor = [&](const TThemedElementDetails& Details) {
        TColor Result = Plain;
        Services->GetElementColor(Details, ecTextColor, Result);
        return Result;
    };
    auto Themed = [&] {
        TThemedElementDetails Details;
        return GetThemedElementDetails(AControl, Component, State, Details) ? ElementColor(Details) : Plain;
    };
    // Menu text, highlighted in the states given; disabled text is plain.
    auto MenuText = [&](std::initializer_list<TSkSkinStatesType> Highlighted) {
        // An empty list gives clMenuText in every state but the disabled one, so MenuText({})
        // stands for text without a highlight.
        if (Disabled) return Plain;
        for (TSkSkinStatesType H : Highlighted)
            if (State == H) return clHighlightText;
        return clMenuText;
    };
    const bool Vista = IsWindowsVistaOrLater();

    switch (Component) {
    case skncDockablePanelTitleBar:
    case skncStatusBar:
    case skncTabToolbar:
    case skncWindowTitleBar:
        // A skin that sets no colour for these bars lends them the one of the toolbar item. The
        // nested call runs the whole lookup again, with that component's mask and table, so it too
        // may return clNone.
        if (SkinType == sknSkin) return GetTextColor(AControl, skncToolbarItem, State);
        // Without a theme the plain colour serves, except on a window title bar, which takes the
        // caption colours and the inactive one when State is sknsDisabled.
        if (SkinType == sknNone)
            return Component != skncWindowTitleBar ? Plain : Disabled ? clInactiveCaptionText : clCaptionText;
        // Only Windows themes and VCL styles get this far. The status bar takes the colour of its
        // pane element, the tab toolbar that of a tab, and the two title bars that of their own
        // element.
        if (Component == skncStatusBar) return ElementColor(tsPane);
        if (Component == skncTabToolbar) return GetTextColor(AControl, skncTab, State);
        return Themed();
    case skncMenuBarItem:
        // Element colours apply under a VCL style and under a Windows theme from Vista on. An
        // older Windows theme highlights four states, while a skin without a colour of its own and
        // the unthemed look stay with plain menu text.
        if (SkinType == sknVclStyle || (SkinType == sknWindows && Vista)) return Themed();
        if (SkinType == sknWindows) return MenuText({sknsHotTrack, sknsPushed, sknsChecked, sknsCheckedAndHotTrack});
        return MenuText({});
    case skncMenuItem:
        // Here a skin without a colour of its own keeps menu text even when hot, but the unthemed
        // look joins the older Windows theme in using highlight text.
        if (SkinType == sknVclStyle || (SkinType == sknWindows && Vista)) return Themed();
        if (SkinType == sknSkin) return MenuText({});
        return MenuText({sknsHotTrack, sknsPushed, sknsCheckedAndHotTrack});
    case skncToolbarItem: return SkinType == sknVclStyle ? Themed() : MenuText({});
    case skncButton:
    case skncCheckBox:
    case skncEditButton:
    case skncLabel:
    case skncRadioButton:
    case skncTab: return SkinType == sknWindows || SkinType == sknVclStyle ? Themed() : Plain;
    case skncListItem: {
        const bool Selected = State == sknsChecked || State == sknsCheckedAndHotTrack;
        if (SkinType == sknVclStyle)
            return Services->GetStyleFontColor(Selected ? sfListItemTextSelected : sfListItemTextNormal);
        // Under a skin a selected item without a table colour stays plain, as its background need
        // not be the system's selection colour.
        return Selected && SkinType != sknSkin ? clHighlightText : Plain;
    }
    default: return Plain;
    }
}

// ---- Themed painting ----------------------------------------------------------------

TSize TSkSkinOptions::GetThemedElementSize(TControl* AControl, TCanvas* ACanvas, const TThemedElementDetails& Details,
                                           int32_t DPI) {
    TSize Size = {0, 0};
    ControlStyleServices(AControl)->GetElementSize(ACanvas->Handle(), Details, esActual, Size, DPI);
    return Size;
}

void TSkSkinOptions::PaintThemedElementBackground(TControl* AControl, TCanvas* ACanvas, const TRect& ARect,
                                                  const TThemedElementDetails& Details, int32_t DPI) {
    HDC DC = ACanvas->Handle();
    TSavedDCState Saved(DC);
    ControlStyleServices(AControl)->DrawElement(DC, Details, ARect, nullptr, DPI);
}

void TSkSkinOptions::PaintThemedElementBackground(TControl* AControl, TCanvas* ACanvas, const TRect& ARect,
                                                  TSkSkinComponentsType Component, bool Enabled, bool Pushed,
                                                  bool HotTrack, bool Checked, bool Focused, bool Defaulted,
                                                  bool Grayed, int32_t DPI) {
    TThemedElementDetails Details;
    if (GetThemedElementDetails(AControl, Component, Enabled, Pushed, HotTrack, Checked, Focused, Defaulted, Grayed,
                                Details))
        PaintThemedElementBackground(AControl, ACanvas, ARect, Details, DPI);
}

void TSkSkinOptions::PaintThemedElementBackground(TControl* AControl, TCanvas* ACanvas, const TRect& ARect,
                                                  TSkSkinComponentsType Component, TSkSkinStatesType State,
                                                  int32_t DPI) {
    TThemedElementDetails Details;
    if (GetThemedElementDetails(AControl, Component, State, Details))
        PaintThemedElementBackground(AControl, ACanvas, ARect, Details, DPI);
}

// ---- Skin tables ----------------------------------------------------------------------

void TSkSkinOptions::PaintBackground(TCanvas* ACanvas, const TRect& ARect, TSkSkinComponentsType Component,
                                     TSkSkinStatesType State, bool Background, bool Borders, bool Vertical,
                                     TAnchors ForceRectBorders) {
    TSkSkinOptionCategory* Category = Options(Component, State);
    // An empty border entry counts as no border, and the body then fills ARect to its edges.
    const bool DrawBorders = Borders && !Category->Borders()->IsEmpty();
    if (Background && !Category->Body()->IsEmpty()) {
        TRect R = ARect;
        // The outermost ring is left to the borders. Where a corner is cut, the pixels beyond the
        // cut then stay unpainted and show what lies beneath: for a cut of 2 these are the corner
        // pixel and its neighbour on each edge.
        if (DrawBorders) InflateRect(&R, -1, -1);
        PaintSkinBody(ACanvas, R, Category, Vertical);
    }
    // The borders follow the body because their inner ring lies on the body's outermost pixels.
    if (DrawBorders) PaintSkinBorders(ACanvas, ARect, Category, ForceRectBorders);
}

namespace {

// A menu item's mark: the theme's element (normal or disabled) in its own
// size centred in ARect, or the line glyph in the menu text colour.
void PaintMenuMark(TSkSkinOptions* Skin, TControl* AControl, TCanvas* ACanvas, const TRect& ARect,
                   TSkSkinStatesType State, int32_t DPI, bool Themed, const TThemedElementDetails& Normal,
                   const TThemedElementDetails& Disabled, Byte GlyphKind) {
    const TSkSkinType SkinType = SkinTypeOf(AControl);
    if (Themed) {
        const TThemedElementDetails& Details = State == sknsDisabled ? Disabled : Normal;
        // The element keeps its own size and is not stretched to ARect. The glyph below centres
        // itself too, so callers can pass the whole area meant for the mark.
        const TSize Size = Skin->GetThemedElementSize(AControl, ACanvas, Details, DPI);
        Skin->PaintThemedElementBackground(AControl, ACanvas, CenterRect(ARect, Size.cx, Size.cy), Details, DPI);
        return;
    }
    // Without a theme the glyph has the menu text colour in every state, disabled included;
    // otherwise it follows the item's text.
    const TColor Color = SkinType == sknNone ? clMenuText : Skin->GetTextColor(AControl, skncMenuItem, State);
    DrawGlyph(ACanvas, ARect, GlyphKind, Color, DPI);
}

bool ThemedMarks(TSkSkinType SkinType) {
    // This is narrower than ThemedMenus: with a skin or without a theme the mark is a line glyph
    // even on Vista and later.
    return (SkinType == sknWindows && IsWindowsVistaOrLater()) || SkinType == sknVclStyle;
}

}  // namespace

void TSkSkinOptions::PaintMenuCheckMark(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool, bool,
                                        TSkSkinStatesType State, int32_t DPI) {
    PaintMenuMark(this, AControl, ACanvas, ARect, State, DPI, ThemedMarks(SkinTypeOf(AControl)), tmPopupCheckNormal,
                  tmPopupCheckDisabled, sgCheckMark);
}

void TSkSkinOptions::PaintMenuRadioMark(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool,
                                        TSkSkinStatesType State, int32_t DPI) {
    // A styled menu's bullet element only serves the screen's own 96 PPI.
    const TSkSkinType SkinType = SkinTypeOf(AControl);
    const bool Themed = ThemedMarks(SkinType) && (SkinType != sknVclStyle || Screen->PixelsPerInch() == 96);
    PaintMenuMark(this, AControl, ACanvas, ARect, State, DPI, Themed, tmPopupBulletNormal, tmPopupBulletDisabled,
                  sgRadioDot);
}

void TSkSkinOptions::PaintWindowFrame(TCanvas* ACanvas, const TRect& ARect, bool IsActive, bool DrawBody,
                                      int32_t BorderSize) {
    // An inactive window looks different only if the skin fills the disabled entry. When that
    // entry is empty the normal one serves, so the window does not lose its frame.
    const TSkSkinStatesType State =
        !IsActive && !Options(skncWindow, sknsDisabled)->IsEmpty() ? sknsDisabled : sknsNormal;
    // Borders are switched off here because the loop below draws them ring by ring, in the width
    // that BorderSize asks for.
    if (DrawBody) PaintBackground(ACanvas, ARect, skncWindow, State, true, false, false, {});
    const TSkSkinOptionEntry* Borders = Options(skncWindow, State)->Borders();
    const TColor Rings[] = {Borders->Color1(), Borders->Color2(), Borders->Color3(), Borders->Color4()};
    TBrush* Brush = ACanvas->Brush();
    const TColor OldColor = Brush->Color();
    TRect R = ARect;
    // Each pass frames one pixel and steps inward. The border colours run from the outside in and
    // the last one repeats: a BorderSize of 6 uses Color1 to Color4 and then Color4 twice more,
    // while zero or less draws no ring.
    for (int32_t I = 0; I < BorderSize; ++I) {
        Brush->SetColor(Rings[std::min(I, 3)]);
        ACanvas->FrameRect(R);
        InflateRect(&R, -1, -1);
    }
    Brush->SetColor(OldColor);
}

// ---- Radio button -------------------------------------------------------------------

void PaintRadioButton(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool Enabled, bool Checked,
                      bool HotTrack, bool Pushed, int32_t DPI) {
    TSkSkinOptions* Skin = CurrentSkin();
    switch (SkinTypeOf(AControl)) {
    // The classic button has no hot look, so HotTrack has no effect in this branch.
    case sknNone: {
        UINT State = DFCS_BUTTONRADIO;
        if (Checked) State |= DFCS_CHECKED;
        if (!Enabled) State |= DFCS_INACTIVE;
        if (Pushed) State |= DFCS_PUSHED;
        TRect R = ARect;
        DrawFrameControl(ACanvas->Handle(), &R, DFC_BUTTON, State);
        break;
    }
    case sknWindows:
    case sknVclStyle:
        Skin->PaintThemedElementBackground(AControl, ACanvas, ARect, skncRadioButton, Enabled, Pushed, HotTrack,
                                           Checked, false, false, false, DPI);
        break;
    case sknSkin: {
        const TSkSkinStatesType State = TSkSkinOptions::GetState(Enabled, Pushed, HotTrack, Checked);
        // The button is 13 pixels wide at 96 DPI; at 144 DPI the 19.5 rounds to 20.
        const int32_t Side = ScaleByPPI(13, DPI);
        const TRect R = CenterRect(ARect, Side, Side);
        HDC DC = ACanvas->Handle();
        // The body painter fills rectangles, so the circle is made the clip region and trims the
        // fill to the button's shape. Between BeginPath and EndPath the ellipse is recorded, not
        // drawn.
        BeginPath(DC);
        Ellipse(DC, R.left, R.top, R.right, R.bottom);
        EndPath(DC);
        SelectClipPath(DC, RGN_COPY);
        // Borders stay off because PaintSkinBorders draws a frame of straight sides; the ring is
        // an ellipse of its own below.
        Skin->PaintBackground(ACanvas, R, skncRadioButton, State, true, false, false, {});
        SelectClipRgn(DC, nullptr);

        TSavedCanvasColors Saved(ACanvas);
        // The clear brush keeps the ring from filling over the body just painted.
        ACanvas->Brush()->SetStyle(bsClear);
        ACanvas->Pen()->SetColor(Skin->Options(skncRadioButton, State)->Borders()->Color1());
        ACanvas->Ellipse(R);
        if (Checked) {
            const TColor Mark = Skin->GetTextColor(AControl, skncRadioButton, State);
            ACanvas->Brush()->SetColor(Mark);
            ACanvas->Pen()->SetColor(Mark);
            // At 96 DPI the dot is 5 in a side of 13, which leaves 4 all round; at 144 DPI it is 8
            // in 20, which leaves 6.
            const int32_t Dot = ScaleByPPI(5, DPI);
            ACanvas->Ellipse(CenterRect(R, Dot, Dot));
        }
        break;
    }
    }
}
