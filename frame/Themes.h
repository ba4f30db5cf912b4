// Style services: the system's visual style, or a style set in its place.
#pragma once

#include <vsstyle.h>

#include "Graphics.h"

// ---- Theme elements -------------------------------------------------------------

// The theme classes the painters use.
enum TThemedElement : uint8_t {
    teButton,
    teCategoryPanelGroup,
    teComboBox,
    teHeader,
    teHint,
    teMenu,
    teRebar,
    teStatus,
    teTab,
    teToolBar,
    teToolTip,
    teWindow,
    teTreeview,
    teTrackBar
};

// One part of a theme in one state: the class, and uxtheme's part and state
// numbers within it.
struct TThemedElementDetails {
    TThemedElement Element;
    int32_t Part;
    int32_t State;
    friend bool operator==(const TThemedElementDetails&, const TThemedElementDetails&) = default;
};

// The elements by the names the painters give them.
// clang-format off
constexpr TThemedElementDetails
    tbPushButtonNormal{teButton, BP_PUSHBUTTON, PBS_NORMAL}, tbPushButtonHot{teButton, BP_PUSHBUTTON, PBS_HOT},
    tbPushButtonPressed{teButton, BP_PUSHBUTTON, PBS_PRESSED},
    tbPushButtonDisabled{teButton, BP_PUSHBUTTON, PBS_DISABLED},
    tbPushButtonDefaulted{teButton, BP_PUSHBUTTON, PBS_DEFAULTED},
    tbCheckBoxUncheckedNormal{teButton, BP_CHECKBOX, CBS_UNCHECKEDNORMAL},
    tbCheckBoxUncheckedHot{teButton, BP_CHECKBOX, CBS_UNCHECKEDHOT},
    tbCheckBoxUncheckedPressed{teButton, BP_CHECKBOX, CBS_UNCHECKEDPRESSED},
    tbCheckBoxUncheckedDisabled{teButton, BP_CHECKBOX, CBS_UNCHECKEDDISABLED},
    tbCheckBoxCheckedNormal{teButton, BP_CHECKBOX, CBS_CHECKEDNORMAL},
    tbCheckBoxCheckedHot{teButton, BP_CHECKBOX, CBS_CHECKEDHOT},
    tbCheckBoxCheckedPressed{teButton, BP_CHECKBOX, CBS_CHECKEDPRESSED},
    tbCheckBoxCheckedDisabled{teButton, BP_CHECKBOX, CBS_CHECKEDDISABLED},
    tbCheckBoxMixedNormal{teButton, BP_CHECKBOX, CBS_MIXEDNORMAL},
    tbCheckBoxMixedHot{teButton, BP_CHECKBOX, CBS_MIXEDHOT},
    tbCheckBoxMixedPressed{teButton, BP_CHECKBOX, CBS_MIXEDPRESSED},
    tbCheckBoxMixedDisabled{teButton, BP_CHECKBOX, CBS_MIXEDDISABLED},
    tbRadioButtonUncheckedNormal{teButton, BP_RADIOBUTTON, RBS_UNCHECKEDNORMAL},
    tbRadioButtonUncheckedHot{teButton, BP_RADIOBUTTON, RBS_UNCHECKEDHOT},
    tbRadioButtonUncheckedPressed{teButton, BP_RADIOBUTTON, RBS_UNCHECKEDPRESSED},
    tbRadioButtonUncheckedDisabled{teButton, BP_RADIOBUTTON, RBS_UNCHECKEDDISABLED},
    tbRadioButtonCheckedNormal{teButton, BP_RADIOBUTTON, RBS_CHECKEDNORMAL},
    tbRadioButtonCheckedHot{teButton, BP_RADIOBUTTON, RBS_CHECKEDHOT},
    tbRadioButtonCheckedPressed{teButton, BP_RADIOBUTTON, RBS_CHECKEDPRESSED},
    tbRadioButtonCheckedDisabled{teButton, BP_RADIOBUTTON, RBS_CHECKEDDISABLED},
    tbGroupBoxNormal{teButton, BP_GROUPBOX, GBS_NORMAL}, tbGroupBoxDisabled{teButton, BP_GROUPBOX, GBS_DISABLED},
    tcpBackground{teCategoryPanelGroup, EBP_NORMALGROUPBACKGROUND, 0},
    tcpThemedHeader{teCategoryPanelGroup, EBP_NORMALGROUPHEAD, 0},
    tcComboBoxDontCare{teComboBox, 0, 0}, tcBorderNormal{teComboBox, CP_BORDER, CBB_NORMAL},
    tcBorderHot{teComboBox, CP_BORDER, CBB_HOT}, tcBorderDisabled{teComboBox, CP_BORDER, CBB_DISABLED},
    thHeaderItemNormal{teHeader, HP_HEADERITEM, HIS_NORMAL}, thHeaderItemHot{teHeader, HP_HEADERITEM, HIS_HOT},
    thHeaderItemPressed{teHeader, HP_HEADERITEM, HIS_PRESSED},
    thHeaderItemRightNormal{teHeader, HP_HEADERITEMRIGHT, HIRS_NORMAL},
    thHeaderSortArrowSortedUp{teHeader, HP_HEADERSORTARROW, HSAS_SORTEDUP},
    thHeaderSortArrowSortedDown{teHeader, HP_HEADERSORTARROW, HSAS_SORTEDDOWN},
    thHintNormal{teHint, TTP_STANDARD, TTSS_NORMAL},
    tmMenuItemNormal{teMenu, MENU_MENUITEM_TMSCHEMA, 1}, tmMenuItemSelected{teMenu, MENU_MENUITEM_TMSCHEMA, 2},
    tmMenuBarItem{teMenu, MENU_MENUBARITEM_TMSCHEMA, 0},
    tmMenuBarItemNormal{teMenu, MENU_BARITEM, MBI_NORMAL}, tmMenuBarItemHot{teMenu, MENU_BARITEM, MBI_HOT},
    tmMenuBarItemPushed{teMenu, MENU_BARITEM, MBI_PUSHED},
    tmMenuBarItemDisabled{teMenu, MENU_BARITEM, MBI_DISABLED},
    tmPopupItemNormal{teMenu, MENU_POPUPITEM, MPI_NORMAL}, tmPopupItemHot{teMenu, MENU_POPUPITEM, MPI_HOT},
    tmPopupItemDisabled{teMenu, MENU_POPUPITEM, MPI_DISABLED},
    tmPopupItemDisabledHot{teMenu, MENU_POPUPITEM, MPI_DISABLEDHOT},
    tmPopupGutter{teMenu, MENU_POPUPGUTTER, 0}, tmPopupBackground{teMenu, MENU_POPUPBACKGROUND, 0},
    tmPopupBorders{teMenu, MENU_POPUPBORDERS, 0}, tmPopupSeparator{teMenu, MENU_POPUPSEPARATOR, 0},
    tmPopupCheckNormal{teMenu, MENU_POPUPCHECK, MC_CHECKMARKNORMAL},
    tmPopupCheckDisabled{teMenu, MENU_POPUPCHECK, MC_CHECKMARKDISABLED},
    tmPopupBulletNormal{teMenu, MENU_POPUPCHECK, MC_BULLETNORMAL},
    tmPopupBulletDisabled{teMenu, MENU_POPUPCHECK, MC_BULLETDISABLED},
    tmPopupCheckBackgroundDisabled{teMenu, MENU_POPUPCHECKBACKGROUND, MCB_DISABLED},
    tmPopupCheckBackgroundNormal{teMenu, MENU_POPUPCHECKBACKGROUND, MCB_NORMAL},
    tmPopupCheckBackgroundBitmap{teMenu, MENU_POPUPCHECKBACKGROUND, MCB_BITMAP},
    trRebarDontCare{teRebar, 0, 0}, trGripper{teRebar, RP_GRIPPER, 0}, trGripperVert{teRebar, RP_GRIPPERVERT, 0},
    trBand{teRebar, RP_BAND, 0},
    tsStatusRoot{teStatus, 0, 0}, tsPane{teStatus, SP_PANE, 0}, tsGripper{teStatus, SP_GRIPPER, 0},
    ttTabItemNormal{teTab, TABP_TABITEM, TIS_NORMAL}, ttTabItemHot{teTab, TABP_TABITEM, TIS_HOT},
    ttTabItemSelected{teTab, TABP_TABITEM, TIS_SELECTED}, ttTabItemDisabled{teTab, TABP_TABITEM, TIS_DISABLED},
    ttbToolBarDontCare{teToolBar, 0, 0},
    ttbButtonNormal{teToolBar, TP_BUTTON, TS_NORMAL}, ttbButtonHot{teToolBar, TP_BUTTON, TS_HOT},
    ttbButtonPressed{teToolBar, TP_BUTTON, TS_PRESSED}, ttbButtonDisabled{teToolBar, TP_BUTTON, TS_DISABLED},
    ttbButtonChecked{teToolBar, TP_BUTTON, TS_CHECKED}, ttbButtonCheckedHot{teToolBar, TP_BUTTON, TS_HOTCHECKED},
    ttbSeparatorNormal{teToolBar, TP_SEPARATOR, TS_NORMAL},
    ttbSeparatorVertNormal{teToolBar, TP_SEPARATORVERT, TS_NORMAL},
    tttStandardNormal{teToolTip, TTP_STANDARD, TTSS_NORMAL},
    twCaptionActive{teWindow, WP_CAPTION, CS_ACTIVE}, twCaptionInactive{teWindow, WP_CAPTION, CS_INACTIVE},
    twSmallCaptionActive{teWindow, WP_SMALLCAPTION, CS_ACTIVE},
    twSmallCaptionInactive{teWindow, WP_SMALLCAPTION, CS_INACTIVE},
    twFrameLeftActive{teWindow, WP_FRAMELEFT, FS_ACTIVE}, twFrameLeftInactive{teWindow, WP_FRAMELEFT, FS_INACTIVE},
    twFrameRightActive{teWindow, WP_FRAMERIGHT, FS_ACTIVE}, twFrameRightInactive{teWindow, WP_FRAMERIGHT, FS_INACTIVE},
    twFrameBottomActive{teWindow, WP_FRAMEBOTTOM, FS_ACTIVE},
    twFrameBottomInactive{teWindow, WP_FRAMEBOTTOM, FS_INACTIVE},
    twSmallFrameLeftActive{teWindow, WP_SMALLFRAMELEFT, FS_ACTIVE},
    twSmallFrameLeftInactive{teWindow, WP_SMALLFRAMELEFT, FS_INACTIVE},
    twSmallFrameRightActive{teWindow, WP_SMALLFRAMERIGHT, FS_ACTIVE},
    twSmallFrameRightInactive{teWindow, WP_SMALLFRAMERIGHT, FS_INACTIVE},
    twSmallFrameBottomActive{teWindow, WP_SMALLFRAMEBOTTOM, FS_ACTIVE},
    twSmallFrameBottomInactive{teWindow, WP_SMALLFRAMEBOTTOM, FS_INACTIVE},
    twSmallCloseButtonNormal{teWindow, WP_SMALLCLOSEBUTTON, CBS_NORMAL},
    twSmallCloseButtonHot{teWindow, WP_SMALLCLOSEBUTTON, CBS_HOT},
    twSmallCloseButtonPushed{teWindow, WP_SMALLCLOSEBUTTON, CBS_PUSHED},
    ttItemNormal{teTreeview, TVP_TREEITEM, TREIS_NORMAL}, ttItemHot{teTreeview, TVP_TREEITEM, TREIS_HOT},
    ttItemSelected{teTreeview, TVP_TREEITEM, TREIS_SELECTED},
    ttItemDisabled{teTreeview, TVP_TREEITEM, TREIS_DISABLED},
    ttItemSelectedNotFocus{teTreeview, TVP_TREEITEM, TREIS_SELECTEDNOTFOCUS}, ttBranch{teTreeview, TVP_BRANCH, 0},
    ttbTrack{teTrackBar, TKP_TRACK, TRS_NORMAL}, ttbTrackVert{teTrackBar, TKP_TRACKVERT, TRVS_NORMAL},
    ttbThumbNormal{teTrackBar, TKP_THUMB, TUS_NORMAL}, ttbThumbHot{teTrackBar, TKP_THUMB, TUS_HOT},
    ttbThumbPressed{teTrackBar, TKP_THUMB, TUS_PRESSED},
    ttbThumbBottomNormal{teTrackBar, TKP_THUMBBOTTOM, TUBS_NORMAL},
    ttbThumbBottomHot{teTrackBar, TKP_THUMBBOTTOM, TUBS_HOT},
    ttbThumbBottomPressed{teTrackBar, TKP_THUMBBOTTOM, TUBS_PRESSED},
    ttbThumbTopNormal{teTrackBar, TKP_THUMBTOP, TUTS_NORMAL}, ttbThumbTopHot{teTrackBar, TKP_THUMBTOP, TUTS_HOT},
    ttbThumbTopPressed{teTrackBar, TKP_THUMBTOP, TUTS_PRESSED},
    ttbThumbVertNormal{teTrackBar, TKP_THUMBVERT, TUVS_NORMAL},
    ttbThumbVertHot{teTrackBar, TKP_THUMBVERT, TUVS_HOT},
    ttbThumbVertPressed{teTrackBar, TKP_THUMBVERT, TUVS_PRESSED},
    ttbThumbLeftNormal{teTrackBar, TKP_THUMBLEFT, TUVLS_NORMAL},
    ttbThumbLeftHot{teTrackBar, TKP_THUMBLEFT, TUVLS_HOT},
    ttbThumbLeftPressed{teTrackBar, TKP_THUMBLEFT, TUVLS_PRESSED},
    ttbThumbRightNormal{teTrackBar, TKP_THUMBRIGHT, TUVRS_NORMAL},
    ttbThumbRightHot{teTrackBar, TKP_THUMBRIGHT, TUVRS_HOT},
    ttbThumbRightPressed{teTrackBar, TKP_THUMBRIGHT, TUVRS_PRESSED};
// clang-format on

enum TElementColor { ecTextColor, ecGradientColor1, ecGradientColor2, ecBorderColor };
// The colours a style gives whole controls.
enum TStyleColor { scTreeView };
enum TElementSize { esMinimum, esActual, esStretch };
enum TStyleFont { sfListItemTextNormal, sfListItemTextSelected };

class TWinControl;

class TCustomStyleServices {
public:
    virtual ~TCustomStyleServices() = default;

    // Visual styles of the system are on for this program.
    virtual bool Enabled() const;
    virtual bool IsSystemStyle() const { return true; }
    // The colour the style paints for Color: the system style keeps it.
    virtual TColor GetSystemColor(TColor Color) const { return Color; }
    // Paints into Target what lies behind Window within Bounds (given in
    // Window's client coordinates).
    virtual void DrawParentBackground(HWND Window, HDC Target, const TRect& Bounds) const;
    // Part in State of the theme class ClassList ("BUTTON", "TREEVIEW",
    // "Explorer::TreeView"), opened for Window, drawn into R; false when the
    // class has no theme.
    virtual bool DrawElement(HWND Window, HDC DC, const wchar_t* ClassList, int Part, int State,
                             const TRect& R) const;
    // The true size of Part in State; 0 x 0 when the class has no theme.
    virtual TSize GetElementSize(HWND Window, HDC DC, const wchar_t* ClassList, int Part, int State) const;

    // The element drawn into R (clipped to ClipRect when given) for DPI.
    virtual void DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R, const TRect* ClipRect,
                             int DPI) const;
    // The element's size at DPI; false when the theme has none.
    virtual bool GetElementSize(HDC DC, const TThemedElementDetails& Details, TElementSize ElementSize, TSize& Size,
                                int DPI) const;
    // The element's colour; false (Color untouched) when the theme has none.
    virtual bool GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor,
                                 TColor& Color) const;
    // Text in the element's font and effects; Color clNone keeps the theme's.
    virtual void DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R, UINT Flags,
                          TColor Color) const;
    virtual TColor GetStyleFontColor(TStyleFont Font) const;
    // The style's colour of a kind of control: the system's window colour.
    virtual TColor GetStyleColor(TStyleColor) const { return clWindow; }
    // The client edge of Control's window in the style's look of an edit
    // box's border (nothing for a window without a client edge).
    virtual void PaintBorder(TWinControl* Control) const;
};

// The style the program paints with: the system's until another is set.
class TStyleManager {
public:
    static TCustomStyleServices* ActiveStyle();
    static TCustomStyleServices* SystemStyle();
    // Style (not owned) becomes the active style.
    static void SetStyle(TCustomStyleServices* Style);
    static bool IsCustomStyleActive() { return !ActiveStyle()->IsSystemStyle(); }
};

// The active style's services.
inline TCustomStyleServices* StyleServices() { return TStyleManager::ActiveStyle(); }

// Desktop composition is on (DwmIsCompositionEnabled).
bool DwmCompositionEnabled();
