// Menus: keyboard shortcuts.
#pragma once

#include "Controls.h"

// ---- Shortcuts ---------------------------------------------------------------

// A virtual-key code in the low byte with the modifier bits above; 0 = none.
using TShortCut = uint16_t;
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

// ---- Popup menus ---------------------------------------------------------------

enum TPopupAlignment { paLeft, paRight, paCenter };
enum TTrackButton { tbRightButton, tbLeftButton };

// A menu shown at a point on demand. The menus of this program draw and
// track themselves, so Popup is theirs to give.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

    // Where the menu stands beside the point it is shown at.
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    // The mouse button that chooses items besides the left one.
    TTrackButton TrackButton() const { return FTrackButton; }
    void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }
    // The screen point of the last showing.
    TPoint PopupPoint() const { return FPopupPoint; }
    // The component the menu was last shown for.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }

    virtual void Popup(int32_t X, int32_t Y) = 0;

    TNotifyEvent OnPopup;

protected:
    TPopupAlignment FAlignment = paLeft;
    TTrackButton FTrackButton = tbRightButton;
    TPoint FPopupPoint{-1, -1};
    TComponent* FPopupComponent = nullptr;
};
