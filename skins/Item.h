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
public:
    explicit TSkCustomItem(TComponent* AOwner);
    ~TSkCustomItem() override;

    TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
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

// The viewer of a skinned item: what the painters ask of it.
class TSkItemViewer : public TTBItemViewer {
public:
    using TTBItemViewer::TTBItemViewer;

    // The framework's test, except that an item with ToolBoxPopup opened from
    // a menu that is no toolbar-styled one shows in menu style.
    bool IsToolbarStyle() const;
    // ToolBoxPopup of the view's parent item when that is a skinned item.
    bool ParentToolBoxPopup() const;
    bool ImageIsShown() const;
    // The image at the right end of a toolbar button; none here.
    virtual TSize RightImageExtent() { return {0, 0}; }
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
// The form's state and restored bounds; Bounds carries the width and height
// in its right and bottom fields.
TWindowState GetFormPlacement(TWinControl* Form, TRect& Bounds);
void SetFormPlacement(TWinControl* Form, TWindowState State, const TRect& Bounds);
// The taskbar's edge, rectangle and auto-hide state (ABS_ bits); false and
// zeros when there is no taskbar.
bool GetTaskbarInfo(UINT& AutoHideState, UINT& Edge, TRect& TaskbarRect);
// Has the window's non-client area computed again.
void FrameChanged(TWinControl* Control);
