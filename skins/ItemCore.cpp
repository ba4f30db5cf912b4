// Font settings, the skinned item and what the painters ask of its viewer.
#include "frame/ActnList.h"
#include "skins/Item.h"
#include "toolbar/Popup.h"

// ---- TSkFontSettings ---------------------------------------------------------------

void TSkFontSettings::Apply(TFont* AFont) const {
    // Charset and colour are written on each call. Size, name and style are touched only when set,
    // so the font passed in must already hold the values to fall back on.
    AFont->SetCharset(DEFAULT_CHARSET);
    // clNone is written too: the viewer puts the skin's text colour in its place.
    AFont->SetColor(FColor);
    // FSize is a percentage of the size the font already has, and adding 50 rounds to the nearest
    // unit: size 9 at 150 gives (1350 + 50) / 100 = 14. Applying the settings twice to one font
    // scales it twice.
    if (FSize != 100) AFont->SetSize((AFont->Size() * FSize + 50) / 100);
    if (!FName.empty()) AFont->SetName(FName);
    // A non-empty set replaces the font's styles rather than adding to them. An empty set means
    // "leave alone", so these settings cannot take bold off a font.
    if (!FStyle.Empty()) AFont->SetStyle(FStyle);
}

// Copies the four fields directly and reports once at the end, so a listener never sees a
// half-copied state. The report comes even if nothing differed. A null source or one of another
// class goes to the base class.
void TSkFontSettings::Assign(TPersistent* Source) {
    auto* Settings = dynamic_cast<TSkFontSettings*>(Source);
    if (!Settings) {
        TPersistent::Assign(Source);
        return;
    }
    FColor = Settings->FColor;
    FName = Settings->FName;
    FSize = Settings->FSize;
    FStyle = Settings->FStyle;
    Changed();
}

void TSkFontSettings::SetColor(TColor Value) { Store(FColor, Value); }
void TSkFontSettings::SetName(const String& Value) { Store(FName, Value); }
void TSkFontSettings::SetSize(TSkFontSize Value) { Store(FSize, Value); }
void TSkFontSettings::SetStyle(TFontStyles Value) { Store(FStyle, Value); }

void TSkFontSettings::Changed() {
    // OnChange may be unset. The settings inside a TSkCustomItem have it set by that item's
    // constructor.
    if (OnChange) OnChange(this);
}

// ---- Shared by skinned items and roots -------------------------------------------------

namespace {

// OnInitPopup with the window's view when it shows, OnClosePopup when it hides.
template <class TItem>
void FirePopupEvents(TItem* Item, TTBPopupWindow* APopupWindow, bool Showing) {
    // Without a window neither event fires, not even OnClosePopup, which doesn't use the window.
    if (!APopupWindow) return;
    if (Showing) {
        if (Item->OnInitPopup) Item->OnInitPopup(Item, APopupWindow->View());
    } else if (Item->OnClosePopup) {
        Item->OnClosePopup(Item);
    }
}

void SetToolbarStyleOption(TTBCustomItem* Item, bool Value) {
    // Changes a copy of the whole set and writes it back, so the other options survive.
    TTBItemOptions NewOptions = Item->Options();
    if (Value)
        NewOptions.Include(tboToolbarStyle);
    else
        NewOptions.Exclude(tboToolbarStyle);
    Item->SetOptions(NewOptions);
}

}  // namespace

// ---- TSkCustomItem ------------------------------------------------------------------

TSkCustomItem::TSkCustomItem(TComponent* AOwner)
    : TTBCustomItem(AOwner), FFontSettings(std::make_unique<TSkFontSettings>()) {
    // The handler captures this, which holds because the item owns the settings through
    // FFontSettings and they go no later than the item does.
    FFontSettings->OnChange = [this](TObject*) { NotifyParentOfChange(true); };
}

// Resetting in the destructor body frees the settings while the other members and the
// TTBCustomItem part still exist.
TSkCustomItem::~TSkCustomItem() { FFontSettings.reset(); }

void TSkCustomItem::ForgetFreedComponent(TComponent* AComponent, TOperation Operation) {
    TTBCustomItem::ForgetFreedComponent(AComponent, Operation);
    // Drops the link when the linked control is freed, otherwise Click and InitiateAction would
    // use a dangling pointer.
    if (Operation == opRemove && AComponent == FControl) SetControl(nullptr);
}

TTBItemViewerClass TSkCustomItem::GetItemViewerClass(TTBView*) { return CreateItemViewer<TSkItemViewer>; }

TTBPopupWindowClass TSkCustomItem::PopupWindowClassOf() { return CreatePopupWindowOf<TSkPopupWindow>; }

void TSkCustomItem::Click() {
    // The control is toggled first, so whatever the base class runs on a click already sees the
    // new visibility.
    if (FControl) ToggleLinkedControl();
    TTBCustomItem::Click();
}

void TSkCustomItem::InitiateAction() {
    TTBCustomItem::InitiateAction();
    // Runs after the base class so that the linked control's visibility has the last word on the
    // checked state.
    SyncCheckedWithControl();
}

bool TSkCustomItem::HandleAccelChar(WORD) { return false; }

void TSkCustomItem::FireDrawHint(TBitmap* AHintBitmap, String& AHint, bool& PaintDefault) {
    // With no handler the arguments stay as the caller set them, so PaintDefault must hold its
    // starting value before the call. The other draw events below work the same way.
    if (OnDrawHint) OnDrawHint(this, AHintBitmap, AHint, PaintDefault);
}

void TSkCustomItem::FireDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                                 TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawItem) OnDrawItem(this, ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
}

void TSkCustomItem::FireDrawCaption(TCanvas* ACanvas, const TRect& ClientAreaRect, TSkSkinStatesType State,
                                    String& ACaption, TRect& CaptionRect, uint32_t& CaptionFormat,
                                    bool IsTextRotated, TSkPaintStage PaintStage, bool& PaintDefault) {
    if (OnDrawCaption)
        OnDrawCaption(this, ACanvas, ClientAreaRect, State, ACaption, CaptionRect, CaptionFormat, IsTextRotated,
                      PaintStage, PaintDefault);
}

void TSkCustomItem::FireDrawImage(TCanvas* ACanvas, TSkSkinStatesType State, TSkPaintStage PaintStage,
                                  TCustomImageList*& AImageList, int32_t& AImageIndex, TRect& ARect,
                                  bool& PaintDefault) {
    // The list, index and rectangle are references, so a handler can swap or move the image and
    // still leave the painting to the caller.
    if (OnDrawImage) OnDrawImage(this, ACanvas, State, PaintStage, AImageList, AImageIndex, ARect, PaintDefault);
}

void TSkCustomItem::FirePopupShowing(TTBPopupWindow* APopupWindow, bool Showing) {
    FirePopupEvents(this, APopupWindow, Showing);
}

// Needs a linked control; Click tests FControl before calling.
void TSkCustomItem::ToggleLinkedControl() { FControl->SetVisible(!FControl->Visible()); }

void TSkCustomItem::SyncCheckedWithControl() {
    if (!FControl) return;
    const TComponentState& S = ComponentState();
    // The checked state is left alone while the item is being loaded, destroyed or edited in the
    // designer.
    if (S.Contains(csLoading) || S.Contains(csDestroying) || S.Contains(csDesigning)) return;
    SetChecked(FControl->Visible());
}

void TSkCustomItem::SetControl(TControl* Value) {
    ReferTo(FControl, Value);
    // Reads FControl, so it has to follow the assignment. Clearing the link leaves the checked
    // state as it was.
    SyncCheckedWithControl();
}

void TSkCustomItem::SetToolBoxPopup(bool Value) {
    FToolBoxPopup = Value;
    // The flag and tboToolbarStyle move together: passing false also removes the option if it had
    // been set some other way.
    SetToolbarStyleOption(this, Value);
}

void TSkCustomItem::TakeActionProperties(TBasicAction* Action, bool CheckDefaults) {
    auto* Source = dynamic_cast<TCustomAction*>(Action);
    // Caption and hint are taken only when both the incoming action and the item's current one are
    // a TCustomAction. With CheckDefaults only empty values are filled: an item captioned "Open"
    // with no hint keeps its caption and gets the action's hint.
    if (Source && dynamic_cast<TCustomAction*>(this->Action())) {
        if (!CheckDefaults || FCaption.empty()) SetCaption(Source->Caption());
        if (!CheckDefaults || FHint.empty()) FHint = Source->Hint();
    }
    TTBCustomItem::TakeActionProperties(Action, CheckDefaults);
}

TTBCustomItemActionLinkClass TSkCustomItem::ActionLinkClassOf() {
    // Hands back a creator, not a link; the link is made when the creator is called with its
    // client.
    return [](TTBCustomItem* AClient) -> TTBCustomItemActionLink* { return new TSkCustomItemActionLink(AClient); };
}

// ---- TSkRootItem --------------------------------------------------------------------

TTBPopupWindowClass TSkRootItem::PopupWindowClassOf() { return CreatePopupWindowOf<TSkPopupWindow>; }

void TSkRootItem::FirePopupShowing(TTBPopupWindow* APopupWindow, bool Showing) {
    FirePopupEvents(this, APopupWindow, Showing);
}

void TSkRootItem::SetToolBoxPopup(bool Value) {
    FToolBoxPopup = Value;
    SetToolbarStyleOption(this, Value);
}
