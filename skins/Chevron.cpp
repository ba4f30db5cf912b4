// The skinned chevron: its viewer's glyph and its popup window.
#include "skins/Bars.h"
#include "toolbar/Popup.h"

// Supplies the viewer and popup window for a toolbar's chevron item. The viewer paints the item
// background and then a small arrow glyph, coloured by the skin or by the system theme. The popup
// window watches its colour changes and turns a vertical toolbar's popup from toolbar look to menu
// look.
TTBItemViewerClass TSkChevronItem::GetItemViewerClass(TTBView*) { return CreateItemViewer<TSkChevronItemViewer>; }

TTBPopupWindowClass TSkChevronItem::PopupWindowClassOf() { return CreatePopupWindowOf<TSkChevronPopupWindow>; }

// Outside toolbar style the skin's menu item colour applies. On a skinned toolbar the toolbar's
// own colour wins, and clNone from it falls through to the skin's toolbar item colour.
TColor TSkChevronItemViewer::GetTextColor(TSkSkinStatesType State) {
    TWinControl* Window = FView->Window();
    if (!IsToolbarStyle()) return CurrentSkin()->GetTextColor(Window, skncMenuItem, State);
    if (auto* Toolbar = dynamic_cast<TSkToolbar*>(Window)) {
        const TColor Color = Toolbar->ItemTextColor(State);
        if (Color != clNone) return Color;
    }
    return CurrentSkin()->GetTextColor(Window, skncToolbarItem, State);
}

void TSkChevronItemViewer::PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
    TSkMenuItemInfo Info;
    FillMenuItemInfo(Canvas, this, Info);
    TWinControl* Window = FView->Window();
    PaintItemBackground(Window, Canvas, ClientAreaRect, Info);
    auto S = [this](int32_t N) { return ScaleToViewPPI(N); };
    TRect R = ClientAreaRect;
    if (Info.IsVertical) {
        // Places a 5-unit column ending 4 units before the right edge: at scale 1 a width of 22
        // gives 13 to 18.
        R.left = R.right - S(9);
        R.right = R.left + S(5);
    } else {
        R.top += S(4);
        R.bottom = R.top + S(5);
    }
    if (Info.Pushed) OffsetRect(&R, S(1), S(1));
    const Byte Kind = Info.IsVertical ? sgChevronDown : sgChevronRight;
    const int32_t PPI = FView->WindowPPI();
    // Under a skin the state's text colour, else the theme's system colours.
    const bool Skinned = GlobalSkinManager()->GetSkinType(Window) == sknSkin;
    auto ColorOr = [&](TColor System) {
        return Skinned ? GetTextColor(Info.State) : ControlStyleServices(Window)->GetSystemColor(System);
    };
    if (Info.Enabled) {
        DrawGlyph(Canvas, R, Kind, ColorOr(clBtnText), PPI);
        return;
    }
    TRect Emboss = R;
    // The highlight copy goes first, one unit down and right, so that the shadow glyph lands on
    // top and the pair looks engraved.
    OffsetRect(&Emboss, S(1), S(1));
    DrawGlyph(Canvas, Emboss, Kind, ColorOr(clBtnHighlight), PPI);
    DrawGlyph(Canvas, R, Kind, ColorOr(clBtnShadow), PPI);
}

void TSkChevronPopupWindow::Dispatch(TMessage& Message) {
    if (Message.Msg != CM_COLORCHANGED) return TSkPopupWindow::Dispatch(Message);
    // The inherited handling runs first, so the checks below see the window after it has taken in
    // the new colour.
    TSkPopupWindow::Dispatch(Message);
    auto* SkinnedView = dynamic_cast<TSkPopupWindowView*>(View());
    if (!SkinnedView || !SkinnedView->IsToolbar() || Color() != clBtnFace || !SkinnedView->ParentView()) return;
    auto* Toolbar = dynamic_cast<TSkToolbar*>(SkinnedView->ParentView()->Owner());
    if (!Toolbar || !Toolbar->ChevronVertical()) return;
    SkinnedView->SetIsToolbar(false);
    // If this raises the colour message again, the handler stops at the checks above, as the view
    // is no longer a toolbar and the colour is no longer clBtnFace.
    SetColor(clMenu);
}
