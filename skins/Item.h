// The skinned item unit's shared pieces: the bitmap hint window, the
// process-wide caption font, hint bitmap, glyph list and cursors, the hint
// background, and the window routines of the skinned bars.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "frame/Forms.h"
#include "frame/ImgList.h"
#include "skins/Skins.h"
#include "toolbar/Item.h"
#include "toolbar/Popup.h"

enum TTextWrapping { twNone, twEndEllipsis, twPathEllipsis, twWrap };

// The caption and hint hooks of skinned items and text controls.
using TSkDrawTextEvent = std::function<void(
    TObject* Sender, TCanvas* ACanvas, const TRect& ClientAreaRect, TSkSkinStatesType State, String& ACaption,
    TRect& CaptionRect, uint32_t& CaptionFormat, bool IsTextRotated, TSkPaintStage PaintStage, bool& PaintDefault)>;
using TSkDrawHintEvent = std::function<void(TObject* Sender, TBitmap* AHintBitmap, String& AHint, bool& PaintDefault)>;

// A hint window that shows a ready-made bitmap (its hint data) instead of
// drawing its text.
class TBitmapHint : public THintWindow {
public:
    using THintWindow::THintWindow;

    // True while the hint is being activated.
    bool Activating() const { return FActivating; }
    void ActivateHint(const TRect& Rect, const String& AHint) override;
    // AData is the bitmap; the window takes its size.
    void ActivateHintData(const TRect& Rect, const String& AHint, void* AData) override;

protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;

private:
    TBitmap* FHintBitmap = nullptr;  // not owned
    bool FActivating = false;
};

// Made by the unit's start-up, freed by its shut-down.
extern TFont* SmallCaptionFont;
// Every bitmap hint draws its text into it and passes it as the hint data.
extern TBitmap* SharedHintBitmap;
// An item whose images are this list draws the caption-button glyph of its
// image index (0 close, 1 maximize, 2 minimize, 3 restore).
extern TImageList* SystemGlyphImageList;

// The screen cursors the unit registers.
constexpr TCursor crSkLinkHand = 100;
constexpr TCursor crSkDragMove = 101;
constexpr TCursor crSkDragCancel = 102;

// Start-up and shut-down of the unit: counted, so only the first start-up
// and the last shut-down act. The cursors stay registered.
void SkItemUnitInit();
void SkItemUnitDone();

// The background of a hint: the theme's tooltip, the style's hint gradient,
// or a fill with the canvas brush (which the caller sets).
void PaintHintBackground(TControl* Control, TCanvas* Canvas, const TRect& ARect);
// The hint font at PPI and the hint colours in B's canvas.
void PrepareHintCanvas(TControl* Control, TBitmap* B, int32_t PPI);
// The hint's text measured in B's canvas, B sized to it with a margin and
// its background painted; the text's rectangle.
TRect SizeHintBitmap(TControl* Control, TBitmap* B, const String& Hint);
// The text centred in B.
void DrawHintBitmapText(TBitmap* B, const String& Hint, TRect TextRect);

// ---- Item info and item painting ------------------------------------------------

// Everything the painters need to know about one item viewer in its view.
struct TSkMenuItemInfo {
    int32_t CurrentPPI = USER_DEFAULT_SCREEN_DPI;
    bool Enabled = false;
    bool HotTrack = false;
    bool Pushed = false;
    bool Checked = false;
    bool HasArrow = false;
    bool ImageShown = false;
    bool ImageOrCheckShown = false;
    TSize ImageSize = {0, 0};
    TSize RightImageSize = {0, 0};
    bool IsDesigning = false;
    bool IsOnMenuBar = false;
    bool IsOnToolbox = false;
    bool IsOpen = false;
    // A combo item: a button part and a drop-down part.
    bool IsSplit = false;
    // Caption and arrow drawn one scaled pixel down and right.
    bool IsSunkenCaption = false;
    bool IsVertical = false;
    // Filled in menu style only.
    TSkMenuItemMarginsInfo MenuMargins = {};
    TSkComboPart ComboPart = cpNone;
    // The drop-down part or arrow area; the viewer's painting sets it.
    TRect ComboRect = {0, 0, 0, 0};
    TSkSkinStatesType ComboState = sknsNormal;
    bool ToolbarStyle = false;
    TSkSkinStatesType State = sknsNormal;
    TSkSkinType SkinType = sknNone;
};

void FillMenuItemInfo(TCanvas* Canvas, TTBItemViewer* Viewer, TSkMenuItemInfo& Info);
// A menu item's highlight, check box and split line, or a toolbar button's
// face (both parts of a split button).
void PaintItemBackground(TWinControl* Control, TCanvas* Canvas, const TRect& ARect, const TSkMenuItemInfo& Info);
void PaintToolbarButtonBackground(TControl* Control, TCanvas* Canvas, const TRect& ARect, TSkSkinStatesType State,
                                  TSkComboPart ComboPart, int32_t PPI);
void PaintSeparator(TControl* Control, TCanvas* Canvas, const TRect& ARect, bool IsPopup, bool Vertical, int32_t PPI);
// The item's image, raised or sunk as its state says, grey when disabled.
void DrawStateImage(TCanvas* Canvas, const TRect& ARect, const TSkMenuItemInfo& Info, TCustomImageList* ImageList,
                    int32_t ImageIndex);
// The skin's gutter body with its line at the right edge.
void PaintMenuGutter(TControl* Control, TCanvas* Canvas, const TRect& ARect, int32_t PPI);
// OpenItemRect is the opening item relative to the popup: a negative Top
// means it lies above, and the skin leaves the border open over it.
void PaintPopupWindowBackground(TControl* Control, TCanvas* Canvas, const TRect& ARect, const TRect& OpenItemRect,
                                bool PaintGutter, int32_t ImageWidth, int32_t PPI);
// The largest image list width and height among the viewers that show an
// image; each maximised on its own.
TSize MaxViewImageSize(TTBView* View);
// The image width a menu item's margins are taken for: the largest image
// width of the popup when View is a skinned popup window's, else Otherwise.
int32_t MenuMarginsImageWidth(TTBView* View, int32_t Otherwise);

// ---- Font settings ------------------------------------------------------------------

using TSkFontSize = uint16_t;

// Overrides laid over a view's font for one item; a value at its default
// changes nothing.
class TSkFontSettings : public TPersistent {
public:
    TSkFontSettings() = default;

    // Lays the settings over AFont: charset and colour always, the rest only
    // when set.
    void Apply(TFont* AFont) const;
    // Copies all four values from other font settings and notifies once.
    void Assign(TPersistent* Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    const String& Name() const { return FName; }
    void SetName(const String& Value);
    // In percent of the view font's size.
    TSkFontSize Size() const { return FSize; }
    void SetSize(TSkFontSize Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);

    TNotifyEvent OnChange;

private:
    void Changed();
    template <class T>
    void Store(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }

    TColor FColor = clNone;
    String FName;
    TSkFontSize FSize = 100;
    TFontStyles FStyle;
};

// ---- Skinned item -------------------------------------------------------------------

using TSkDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                                            const TSkMenuItemInfo& ItemInfo, TSkPaintStage PaintStage,
                                            bool& PaintDefault)>;
using TSkDrawImageEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TSkSkinStatesType State,
                                             TSkPaintStage PaintStage, TCustomImageList*& AImageList,
                                             int32_t& AImageIndex, TRect& ARect, bool& PaintDefault)>;
using TSkPopupEvent = std::function<void(TObject* Sender, TTBView* PopupView)>;

// The action link of skinned items.
class TSkCustomItemActionLink : public TTBCustomItemActionLink {
public:
    using TTBCustomItemActionLink::TTBCustomItemActionLink;
};

// The item of skinned menus and toolbars: font overrides, caption layout,
// size limits, a linked control whose visibility it switches, and owner-draw
// and popup events.
class TSkCustomItem : public TTBCustomItem {
    friend class TSkItemViewer;

public:
    explicit TSkCustomItem(TComponent* AOwner);
    ~TSkCustomItem() override;

    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
    TTBPopupWindowClass PopupWindowClassOf() override;
    void Click() override;
    void InitiateAction() override;

    // Whether the item took an accelerator typed on a skinned toolbar: a
    // plain item takes none; label items move the focus to their control.
    virtual bool HandleAccelChar(WORD Key);
    // Called by the viewer once it has prepared the item's font.
    virtual void AdjustItemFont(TFont*, TSkSkinStatesType) {}
    virtual void FireDrawHint(TBitmap* AHintBitmap, String& AHint, bool& PaintDefault);
    virtual void FireDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                              TSkPaintStage PaintStage, bool& PaintDefault);
    virtual void FireDrawCaption(TCanvas* ACanvas, const TRect& ClientAreaRect, TSkSkinStatesType State,
                                 String& ACaption, TRect& CaptionRect, uint32_t& CaptionFormat, bool IsTextRotated,
                                 TSkPaintStage PaintStage, bool& PaintDefault);
    virtual void FireDrawImage(TCanvas* ACanvas, TSkSkinStatesType State, TSkPaintStage PaintStage,
                               TCustomImageList*& AImageList, int32_t& AImageIndex, TRect& ARect,
                               bool& PaintDefault);
    // OnInitPopup with the window's view when it shows, OnClosePopup when it hides.
    virtual void FirePopupShowing(TTBPopupWindow* APopupWindow, bool Showing);
    virtual void ToggleLinkedControl();
    // The item is checked while its linked control is visible.
    virtual void SyncCheckedWithControl();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { Repaint(FAlignment, Value); }
    bool Anchored() const { return FAnchored; }
    void SetAnchored(bool Value) { FAnchored = Value; }
    TSpGlowDirection CaptionGlow() const { return FCaptionGlow; }
    void SetCaptionGlow(TSpGlowDirection Value) { Repaint(FCaptionGlow, Value); }
    TColor CaptionGlowColor() const { return FCaptionGlowColor; }
    void SetCaptionGlowColor(TColor Value) { Repaint(FCaptionGlowColor, Value); }
    TControl* Control() const { return FControl; }
    void SetControl(TControl* Value);
    // At 96 pixels per inch; -1 for none (any negative value is stored so).
    int32_t CustomWidth() const { return FCustomWidth; }
    void SetCustomWidth(int32_t Value) { Resize(FCustomWidth, Value < 0 ? -1 : Value); }
    int32_t CustomHeight() const { return FCustomHeight; }
    void SetCustomHeight(int32_t Value) { Resize(FCustomHeight, Value < 0 ? -1 : Value); }
    TSkFontSettings* FontSettings() const { return FFontSettings.get(); }
    // Copies Value into the item's own settings.
    void SetFontSettings(TSkFontSettings* Value) { FFontSettings->Assign(Value); }
    int32_t Margins() const { return FMargins; }
    void SetMargins(int32_t Value) { Resize(FMargins, Value); }
    int32_t MinHeight() const { return FMinHeight; }
    void SetMinHeight(int32_t Value) { Resize(FMinHeight, Value); }
    int32_t MinWidth() const { return FMinWidth; }
    void SetMinWidth(int32_t Value) { Resize(FMinWidth, Value); }
    bool ToolbarStylePopup() const { return FToolbarStylePopup; }
    void SetToolbarStylePopup(bool Value) { FToolbarStylePopup = Value; }
    bool ToolBoxPopup() const { return FToolBoxPopup; }
    // Also adds or removes tboToolbarStyle in Options.
    void SetToolBoxPopup(bool Value);
    TTextWrapping Wrapping() const { return FWrapping; }
    void SetWrapping(TTextWrapping Value) { Repaint(FWrapping, Value); }

    TNotifyEvent OnClosePopup;
    TSkPopupEvent OnInitPopup;
    TSkDrawTextEvent OnDrawCaption;
    TSkDrawHintEvent OnDrawHint;
    TSkDrawItemEvent OnDrawItem;
    TSkDrawImageEvent OnDrawImage;

protected:
    void ForgetFreedComponent(TComponent* AComponent, TOperation Operation) override;
    void TakeActionProperties(TBasicAction* Action, bool CheckDefaults) override;
    TTBCustomItemActionLinkClass ActionLinkClassOf() override;

    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value) { Resize(FStretch, Value); }

    TSpGlowDirection FCaptionGlow = gldNone;
    TColor FCaptionGlowColor = clYellow;
    TAlignment FAlignment = taCenter;
    bool FAnchored = false;
    TControl* FControl = nullptr;
    int32_t FCustomWidth = -1;
    int32_t FCustomHeight = -1;
    std::unique_ptr<TSkFontSettings> FFontSettings;
    int32_t FMargins = 0;
    int32_t FMinHeight = 0;
    int32_t FMinWidth = 0;
    bool FStretch = true;
    bool FToolbarStylePopup = false;
    bool FToolBoxPopup = false;
    TTextWrapping FWrapping = twWrap;

private:
    // Store a changed value and have the parent repaint, or re-measure, the item.
    template <class T>
    void Repaint(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        NotifyParentOfChange(false);
    }
    template <class T>
    void Resize(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        NotifyParentOfChange(true);
    }
};

// The skinned item as forms place it.
class TSkItem : public TSkCustomItem {
public:
    using TSkCustomItem::TSkCustomItem;
    using TSkCustomItem::SetStretch;
    using TSkCustomItem::Stretch;
};

// The viewer of a skinned item: measures the item with the skin's menu
// margins or as a toolbar button, paints it from its item info with the
// owner-draw events around each part, and shows its hint as a bitmap.
class TSkItemViewer : public TTBItemViewer {
public:
    using TTBItemViewer::TTBItemViewer;

    // The item as a skinned item; nullptr for any other.
    TSkCustomItem* Item() const { return dynamic_cast<TSkCustomItem*>(FItem); }

    // The framework's test, except that an item with ToolBoxPopup opened from
    // a menu that is no toolbar-styled one shows in menu style.
    bool IsToolbarStyle() const;
    // ToolBoxPopup of the view's parent item when that is a skinned item or root.
    bool ParentToolBoxPopup() const;

    void MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height) override;
    void PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                   bool UseDisabledShadow) override;

    // Lays the item's font settings over AFont at the view's pixels per inch,
    // with the state's text colour where the settings have none.
    virtual void ApplyItemFont(TFont* AFont, TSkSkinStatesType State);
    virtual void CallDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                              TSkPaintStage PaintStage, bool& PaintDefault);
    virtual void CallDrawCaption(TCanvas* ACanvas, const TRect& ClientAreaRect, TSkSkinStatesType State,
                                 String& ACaption, TRect& CaptionRect, uint32_t& CaptionFormat, bool IsTextRotated,
                                 TSkPaintStage PaintStage, bool& PaintDefault);
    virtual void CallDrawImage(TCanvas* ACanvas, TSkSkinStatesType State, TSkPaintStage PaintStage,
                               TCustomImageList*& AImageList, int32_t& AImageIndex, TRect& ARect,
                               bool& PaintDefault);
    // The position and rectangle are not passed on to the item.
    virtual void CallDrawHint(TBitmap* AHintBitmap, const TPoint& CursorPos, const TRect& CursorRect, String& AHint,
                              bool& PaintDefault);
    virtual bool ImageIsShown() const;
    // In a skinned toolbar its display mode decides, where it says anything.
    bool ShowsCaption() override;
    // The image at the right end of a toolbar button; none here.
    virtual TSize RightImageExtent() { return {0, 0}; }
    // The item's own colour, else the skin's text colour for the element.
    virtual TColor StateTextColor(TSkSkinStatesType State);
    // The item's image, or the caption-button glyph of SystemGlyphImageList,
    // with the image events around it.
    virtual void PaintItemImage(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                                int32_t ImageIndex);
    virtual void PaintRightImage(TCanvas*, const TRect&, const TSkMenuItemInfo&) {}

    // Handles CM_HINTSHOW: the hint as a bitmap in the shared hint bitmap.
    virtual void Dispatch(TMessage& Message);

    // The measure in menu or toolbar style, custom sizes and limits applied;
    // with Stretch a stretched item of a skinned toolbar's view is as thick
    // as the view's tallest item.
    void MeasureItem(TCanvas* Canvas, bool Stretch, int32_t& Width, int32_t& Height);

protected:
    // The drop-down part of a split item.
    int32_t SplitPartWidth() const;
    // The canvas font made the item's for State, and the caption measured with it.
    void BuildItemTextInfo(TCanvas* Canvas, TSkSkinStatesType State, TSkTextInfo& Info);
    // The skin state the measure takes the font for.
    TSkSkinStatesType MeasureState() const;

private:
    void CMHintShow(TMessage& Message);
};

// ---- Root, submenu, label, separator and system-menu items ---------------------

// The root item of skinned popup menus: its popups are skinned windows and
// tell it when they show and close.
class TSkRootItem : public TTBRootItem {
public:
    using TTBRootItem::TTBRootItem;

    TTBPopupWindowClass PopupWindowClassOf() override;
    // OnInitPopup with the window's view when it shows, OnClosePopup when it hides.
    virtual void FirePopupShowing(TTBPopupWindow* APopupWindow, bool Showing);

    bool ToolBoxPopup() const { return FToolBoxPopup; }
    // Also adds or removes tboToolbarStyle in Options.
    void SetToolBoxPopup(bool Value);

    TSkPopupEvent OnInitPopup;
    TNotifyEvent OnClosePopup;

protected:
    bool FToolBoxPopup = false;
};

class TSkSubmenuItem : public TSkItem {
public:
    explicit TSkSubmenuItem(TComponent* AOwner);

    // A split button on toolbars and a split item in menus (tbisCombo).
    bool DropdownCombo() const { return FItemStyle.Contains(tbisCombo); }
    void SetDropdownCombo(bool Value);
    // An empty submenu opens as a window of no size.
    bool HideEmptyPopup() const { return FHideEmptyPopup; }
    void SetHideEmptyPopup(bool Value) { FHideEmptyPopup = Value; }

protected:
    bool FHideEmptyPopup = false;
};

// A caption that is never selected and never paints a background; a label
// on a skinned toolbar hands the focus to its control by its accelerator.
class TSkCustomLabelItem : public TSkCustomItem {
public:
    explicit TSkCustomLabelItem(TComponent* AOwner);

    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
    bool HandleAccelChar(WORD Key) override;
    void FireDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                      TSkPaintStage PaintStage, bool& PaintDefault) override;
    // A label's control does not follow its clicks.
    void ToggleLinkedControl() override {}
    void SyncCheckedWithControl() override {}
};

class TSkLabelItem : public TSkCustomLabelItem {
public:
    using TSkCustomLabelItem::TSkCustomLabelItem;
};

// A label whose width (even a negative one) is what a skinned toolbar gives
// it, so that the items after it stand at the right end.
class TSkRightAlignSpacerItem : public TSkCustomLabelItem {
public:
    using TSkCustomLabelItem::TSkCustomLabelItem;
};

class TSkLabelItemViewer : public TSkItemViewer {
public:
    using TSkItemViewer::TSkItemViewer;

    // In menus a caption is one text line high, without margins, unless the
    // item has a custom height.
    void MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height) override;
    // Choosing a label does nothing.
    bool ExecuteChosen() override { return false; }
};

class TSkSeparatorItem : public TTBSeparatorItem {
public:
    using TTBSeparatorItem::TTBSeparatorItem;

    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
};

// A separator line painted by the skin; in popups it starts where the
// captions start.
class TSkSeparatorItemViewer : public TTBSeparatorItemViewer {
public:
    using TTBSeparatorItemViewer::TTBSeparatorItemViewer;

    void MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height) override;
    void PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                   bool UseDisabledShadow) override;
};

// An item showing a form's icon whose submenu mirrors the form's system
// menu, rebuilt each time it opens.
class TSkSystemMenuItem : public TSkCustomItem {
public:
    explicit TSkSystemMenuItem(TComponent* AOwner);

    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
    void Click() override;

    bool MDISystemMenu() const { return FMDISystemMenu; }
    void SetMDISystemMenu(bool Value) { FMDISystemMenu = Value; }
    bool ShowSize() const { return FShowSize; }
    void SetShowSize(bool Value) { FShowSize = Value; }

    // The form whose system menu the item mirrors: the parent form of the
    // control it belongs to, else the main form; nullptr for none.
    TCustomForm* TargetForm() const;

protected:
    // Carries out the command of a mirrored entry on the target form.
    void CommandClick(TObject* Sender);

    bool FMDISystemMenu = false;
    bool FShowSize = true;
};

class TSkSystemMenuItemViewer : public TSkItemViewer {
public:
    using TSkItemViewer::TSkItemViewer;

    // A small icon with a pixel around it.
    void MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height) override;
    void PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                   bool UseDisabledShadow) override;
};

// Mirrors Form's system menu into Item and sets the entries' visibility,
// state, glyphs and OnClick; false when the menu cannot be read.
bool FillSystemMenuItems(TCustomForm* Form, TTBCustomItem* Item, bool ShowSize, bool ShowMinimize,
                         bool ShowMaximize, bool ShowClose, const TNotifyEvent& OnClick);
// One skinned item per entry of Menu (separators, and empty submenus for
// entries with one), Tag the command; false when Menu is no menu.
bool MirrorMenu(HMENU Menu, TTBCustomItem* Item);
String GetMenuItemText(HMENU Menu, int32_t Position);

// ---- Skinned popup menu and popup window -----------------------------------------

// Posted to the control a skinned popup menu was opened for, and broadcast
// to its children, once the menu has closed (WParam: the menu).
constexpr UINT CM_POPUPCLOSED = 0xB457;

class TSkPopupWindow;

// A popup menu that can show itself below a control.
class ISkPopupMenu {
public:
    virtual ~ISkPopupMenu() = default;
    virtual bool ShowPopup(int32_t X, int32_t Y, bool Flag, TControl* PopupControl) = 0;
};

// A popup menu of skinned items: a skinned root, tied to an invoking control
// when asked, and answering with the chosen item.
class TSkPopupMenu : public TTBPopupMenu, public ISkPopupMenu {
public:
    explicit TSkPopupMenu(TComponent* AOwner);

    TSkRootItem* Items() const { return static_cast<TSkRootItem*>(FItem); }

    void Popup(int32_t X, int32_t Y) override { PopupEx(X, Y); }
    // Shows the menu at X, Y, or below PopupControl when it is a windowed
    // control with a parent; the chosen item (clicked later unless
    // ReturnClickedItemOnly), nullptr for none.
    virtual TTBCustomItem* PopupEx(int32_t X, int32_t Y, TControl* PopupControl = nullptr,
                                   bool ReturnClickedItemOnly = false);
    // Runs the popup; true in every case.
    bool ShowPopup(int32_t X, int32_t Y, bool Flag, TControl* PopupControl) override;

    TTBCustomItem* ClickedItem() const { return FClickedItem; }
    bool ReturnClickedItemOnly() const { return FReturnClickedItemOnly; }
    bool ToolBoxPopup() const { return FToolBoxPopup; }
    void SetToolBoxPopup(bool Value) { FToolBoxPopup = Value; }
    // The root item's events.
    const TSkPopupEvent& OnInitPopup() const { return Items()->OnInitPopup; }
    void SetOnInitPopup(const TSkPopupEvent& Value) { Items()->OnInitPopup = Value; }
    const TNotifyEvent& OnClosePopup() const { return Items()->OnClosePopup; }
    void SetOnClosePopup(const TNotifyEvent& Value) { Items()->OnClosePopup = Value; }

protected:
    TTBRootItem* RootItemClassOf(TComponent* AOwner) override { return new TSkRootItem(AOwner); }

    TTBCustomItem* FClickedItem = nullptr;  // not owned
    bool FReturnClickedItemOnly = false;
    bool FToolBoxPopup = false;
};

// The view of a skinned popup window: it can be made a toolbar-style view,
// and an empty hidden submenu gives its window no size.
class TSkPopupWindowView : public TTBPopupView {
public:
    using TTBPopupView::TTBPopupView;

    void SetIsToolbar(bool Value) { FIsToolbar = Value; }
    void ApplyContentSize(int32_t Width, int32_t Height) override;
};

// The window of every skinned menu and submenu: frame and background painted
// by the skin, the parent item told when it shows and closes.
class TSkPopupWindow : public TTBPopupWindow {
public:
    using TTBPopupWindow::TTBPopupWindow;
    ~TSkPopupWindow() override;

    void CreateView(TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing) override;

    // The largest image width and height among the view's items, taken when
    // the window was made.
    TSize MaximumImageSize() const { return FMaximumImageSize; }
    // Whether the popup paints as a menu, with a gutter.
    bool ShowsGutter() const;

    virtual void PopupVisibilityChanged(bool Visible);
    // Frame and background for the window rectangle ARect.
    virtual void PaintPopupBackground(TCanvas* Canvas, const TRect& ARect);

    // The non-client painter: the background over the whole window (AppData:
    // the window).
    static void PaintPopupWindowNC(HWND Wnd, HDC DC, LPARAM AppData);

protected:
    TTBView* ViewClassOf(TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing) override;
    void Dispatch(TMessage& Message) override;

    // Set by a painted erase so that the painting shifts to the client origin.
    bool FPaintingClientArea = false;
    TSize FMaximumImageSize = {0, 0};

private:
    void CMShowingChanged(TMessage& Message);
    void CMHintShow(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMNCPaint(TMessage& Message);
};

// ---- Drag objects and customizing routines -------------------------------------------

// The union of the viewers a group item shows inline, or Viewer's own bounds
// for any other item; empty for nullptr.
TRect GroupItemBounds(TTBItemViewer* Viewer, TTBCustomItem* ParentItem);
// The viewer at Point; with ResolveGroups an inline item answers with the
// group item that shows it.
TTBItemViewer* ViewerAtPoint(TTBCustomItem* ParentItem, TTBView* View, const TPoint& Point, bool ResolveGroups);
// Where an item dropped at Point goes among ParentItem's subitems, and the
// 4-pixel mark that shows it; DestIndex -1 when no viewer is there.
void DropPosition(TTBCustomItem* ParentItem, TTBView* View, const TPoint& Point, TTBItemViewer*& DestViewer,
                  int32_t& DestIndex, TRect& DropMark);
// The control item that hosts Control, searching inside groups when Recurse.
TTBControlItem* FindControlItem(TTBCustomItem* ParentItem, TControl* Control, bool Recurse);
// CM_HINTSHOW of a window that shows View: the hint of the selected viewer,
// which a skinned viewer may turn into a bitmap hint; none without one.
void ShowSelectedViewerHint(TTBView* View, TMessage& Message);

// The first shown right-align spacer of View, with the sizes along the bar
// of all visible viewers (TotalSize) and of the viewers from the spacer on
// (SpacerSize), which List receives; nullptr and 0 without a spacer.
TSkItemViewer* RightAlignSpacerSpan(TTBView* View, TList* List, bool Vertical, int32_t& TotalSize,
                                    int32_t& SpacerSize);

// A drag of an item from a customized bar.
class TSkCustomDragObject : public TDragObjectEx {
public:
    TSkCustomDragObject(TControl* ASourceControl, TTBCustomItem* AItem);

    // A drag no target accepted tells the source it was cancelled and ends
    // with no target.
    void DragFinished(TObject* Target, int X, int Y, bool Accepted) override;
    TCursor CursorForAcceptance(bool Accepted, int X, int Y) override;

    TCursor DragCursorAccept() const { return FDragCursorAccept; }
    void SetDragCursorAccept(TCursor Value) { FDragCursorAccept = Value; }
    TCursor DragCursorCancel() const { return FDragCursorCancel; }
    void SetDragCursorCancel(TCursor Value) { FDragCursorCancel = Value; }
    TControl* SourceControl() const { return FSourceControl; }
    TTBCustomItem* SouceItem() const { return FSourceItem; }

protected:
    TCursor FDragCursorAccept = crSkDragMove;
    TCursor FDragCursorCancel = crNo;
    TControl* FSourceControl;
    TTBCustomItem* FSourceItem;
};

class TSkItemDragObject : public TSkCustomDragObject {
public:
    using TSkCustomDragObject::TSkCustomDragObject;
};

// ---- Skinned container ------------------------------------------------------------

// A windowed control that holds others and paints its own background (its
// parent's under a style, the theme's button face, or its Color), with the
// background hook around it, and repaints with care while it is resized.
class TSkCustomContainer : public TSkCustomControl {
public:
    explicit TSkCustomContainer(TComponent* AOwner);
    ~TSkCustomContainer() override;

    bool Borders() const { return FBorders; }
    void SetBorders(bool Value);
    virtual void InvalidateBackground(bool InvalidateChildren);

    TSkDrawEvent OnDrawBackground;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    virtual void NotifyDrawBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                      bool& PaintDefault);
    virtual void PaintContainerBackground(TCanvas*, const TRect&) {}

    bool FIsResizing = false;

private:
    void WMEraseBkgnd(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);

    bool FBorders = true;
};

// ---- Window routines ------------------------------------------------------------

// Repaints Container and, when asked, those of its windowed children that do
// not resize with it.
void InvalidateContainer(TWinControl* Container, bool IncludeChildren);
// Desktop composition paints Form's frame after its window style (true), or
// not at all (false).
void SetNonClientRendering(TWinControl* Form, bool UseWindowStyle);
bool CompositionEnabled();
// Control is not focused yet and could take the focus on a shown, enabled form.
bool CanFocusControl(TWinControl* Control);
int32_t IndexOfControl(TWinControl* Container, TControl* Control);
// The nearest parent of Control that is a T; nullptr for none.
template <class T>
T* FindParentOfClass(TControl* Control) {
    for (TWinControl* Parent = Control ? Control->Parent() : nullptr; Parent; Parent = Parent->Parent())
        if (auto* Found = dynamic_cast<T*>(Parent)) return Found;
    return nullptr;
}
// The form at the top of Control's parents (Control itself without one);
// nullptr when that is no form.
TCustomForm* TopLevelForm(TControl* Control);
// The form's state and restored bounds; Bounds carries the width and height
// in its right and bottom fields.
TWindowState GetFormPlacement(TWinControl* Form, TRect& Bounds);
void SetFormPlacement(TWinControl* Form, TWindowState State, const TRect& Bounds);
// The taskbar's edge, rectangle and auto-hide state (ABS_ bits); false and
// zeros when there is no taskbar.
bool GetTaskbarInfo(UINT& AutoHideState, UINT& Edge, TRect& TaskbarRect);
// Has the window's non-client area computed again.
void FrameChanged(TWinControl* Control);

// Draws the platform's edge of Edge and Flags around R.
inline void PaintEdge(TCanvas* Canvas, TRect R, UINT Edge, UINT Flags) { DrawEdge(Canvas->Handle(), &R, Edge, Flags); }
