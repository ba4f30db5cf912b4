// Menus: keyboard shortcuts, menu items and popup menus.
#pragma once

#include "Controls.h"

// ---- Shortcuts ---------------------------------------------------------------

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// The shortcut of a key with Shift, Ctrl and Alt taken from Shift; 0 when the
// key does not fit in the low byte.
TShortCut ShortCut(WORD Key, TShiftState Shift);
// "Shift+Ctrl+Alt+" as held, then the key's name ("A", "F5", "Del"); empty
// for a key without a name.
String ShortCutToText(TShortCut ShortCut);

// ---- Menu items ------------------------------------------------------------------

class TCustomImageList;

// One entry of a menu, with the entries of its submenu, which it owns.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
    ~TMenuItem() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    // A caption of "-" makes the item a separator line.
    bool IsLine() const { return FCaption == L"-"; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value) { FImageIndex = Value; }

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TMenuItem* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)); }
    TMenuItem* Parent() const { return FParent; }
    // Item joins the submenu at its end and belongs to it from then on.
    void Add(TMenuItem* Item);
    // Frees the item at Index.
    void Delete(int32_t Index);

    virtual void Click() {
        if (OnClick) OnClick(this);
    }
    TNotifyEvent OnClick;

private:
    String FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    String FHint;
    int32_t FImageIndex = -1;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
};

// ---- Popup menus ---------------------------------------------------------------

enum TPopupAlignment { paLeft, paRight, paCenter };
enum TTrackButton { tbRightButton, tbLeftButton };

// A menu shown at a point on demand: its items as the system's menu, unless
// a derived menu draws and tracks itself.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // Where the menu stands beside the point it is shown at.
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    // The mouse button that chooses items besides the left one.
    TTrackButton TrackButton() const { return FTrackButton; }
    void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }
    // The screen point of the last showing.
    TPoint PopupPoint() const { return FPopupPoint; }
    // The root of the items.
    TMenuItem* Items() const { return FItems.get(); }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value) { FImages = Value; }
    // The component the menu was last shown for.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }

    // Shows the items at X, Y (screen) until one is chosen, whose click then
    // runs, or the menu is dismissed.
    virtual void Popup(int32_t X, int32_t Y);

    TNotifyEvent OnPopup;

protected:
    TPopupAlignment FAlignment = paLeft;
    TTrackButton FTrackButton = tbRightButton;
    TPoint FPopupPoint{-1, -1};

private:
    std::unique_ptr<TMenuItem> FItems;
    TCustomImageList* FImages = nullptr;
    TComponent* FPopupComponent = nullptr;
};
