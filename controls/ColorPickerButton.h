// The colour picker button: a speed button that shows a colour swatch and
// drops down a popup of named, system and custom colours; the popup with its
// colour comb, grey row and intensity slider; the button's glyph painter.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "frame/Buttons.h"
#include "frame/ImgList.h"

enum TIndicatorBorder { ibNone, ibFlat, ibSunken, ibRaised };
// Images in a glyph strip, 1..4.
using TNumGlyphs = int32_t;

using TDropChangingEvent = std::function<void(TObject* Sender, bool& Allowed)>;

// ---- Glyph images ---------------------------------------------------------------

// An image list of one size whose slots are reused: a deleted image stays in
// the list as a free slot for the next one.
class TGlyphList : public TImageList {
public:
    TGlyphList(int32_t AWidth, int32_t AHeight);

    int32_t AddMasked(TBitmap* Image, TColor MaskColor) override;
    void Delete(int32_t Index) override;
    // The slots taken.
    int32_t UsedCount() const { return FCount; }

private:
    int32_t ClaimIndex();

    std::vector<bool> FUsed;
    int32_t FCount = 0;
};

// The glyph lists shared by all buttons, one per image size.
class TGlyphCache : public TObject {
public:
    TGlyphList* GetList(int32_t AWidth, int32_t AHeight);
    // Frees List when it holds no image any more.
    void ReturnList(TGlyphList* List);
    bool Empty() const { return FGlyphLists.empty(); }

private:
    std::vector<TGlyphList*> FGlyphLists;
};

// Made by the first glyph that needs it, freed with the last glyph once no
// list remains.
extern TGlyphCache* SharedGlyphCache;

// A button's glyph strip (one image per button state, in the order of
// TButtonState), the images made from it on first use, and the layout and
// painting of glyph and caption.
class TButtonGlyph : public TObject {
public:
    TButtonGlyph();
    ~TButtonGlyph() override;

    TBitmap* Glyph() const { return FOriginal.get(); }
    // Takes a copy; a strip whose width is a whole multiple of its height
    // holds that many images (one when there would be more than 4).
    void AssignGlyph(TBitmap* Value);
    TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
    void AssignNumGlyphs(TNumGlyphs Value);
    // The list index of State's image, made now when it is missing; -1
    // without a glyph.
    int32_t ImageForState(TButtonState State);
    // Gives every state's image back to the shared list.
    void ReleaseImages();
    TGlyphList* GlyphList() const { return FGlyphList; }

    // Lays out and paints glyph and caption in Client (moved by Offset) and
    // answers the rectangle of the colour indicator.
    TRect Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption, TButtonLayout Layout,
               int32_t Margin, int32_t Spacing, TButtonState State, bool Transparent, int32_t DropDownWidth,
               uint32_t BiDiFlags);

    TNotifyEvent OnChange;

private:
    void SourceChanged();
    void MakeDisabledImage(TBitmap* Tmp, const TRect& ORect);
    void ArrangeGlyphAndCaption(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                                TButtonLayout Layout, int32_t Margin, int32_t Spacing, TPoint& GlyphPos,
                                TRect& TextBounds, int32_t DropDownWidth, uint32_t BiDiFlags);
    void PaintGlyph(TCanvas* Canvas, TPoint GlyphPos, TButtonState State, bool Transparent);
    void PaintCaption(TCanvas* Canvas, const String& Caption, TRect TextBounds, TButtonState State,
                      uint32_t BiDiFlags);

    std::unique_ptr<TBitmap> FOriginal;
    TGlyphList* FGlyphList = nullptr;
    std::array<int32_t, 4> FIndexes{-1, -1, -1, -1};
    TColor FTransparentColor = 0x008080;
    TNumGlyphs FNumGlyphs = 1;
};

// ---- Colour popup ---------------------------------------------------------------

// A cell of the colour comb or the grey row: its centre relative to the
// area's origin and its colour (0x00BBGGRR).
struct TCombEntry {
    TPoint Position;
    uint32_t Color;
};
using TCombArray = std::vector<TCombEntry>;

struct TRGB {
    float Red, Green, Blue;
};

// What the left mouse button is dragging in the custom-colour area.
enum TSelectionMode { smNone, smColor, smBW, smRamp };

class TColorPickerButton;

// The drop-down window of a colour picker button: a default cell, 40 named
// colours, optionally 25 system colours, a custom cell and, while the custom
// cell is selected, the custom-colour area. Cell indices: -1 none, -2 the
// custom cell, -3 the default cell, 0..39 named, 40..64 system colours.
class TColorPopup : public TWinControl {
public:
    // AOwner: the button that receives the popup's results.
    explicit TColorPopup(TComponent* AOwner);

    // Recomputes sizes and rectangles and sets the window bounds.
    void ArrangePopup();
    // Sizes the window, collapsed or expanded, and shows it topmost below
    // the button.
    void PlaceBelowButton();
    void SetCurrentColor(TColor Color);
    // Selects the cell (and comb cell) that shows Color.
    void LocateColor(TColor Color);

    const String& DefaultText() const { return FDefaultText; }
    void SetDefaultText(const String& Value) { FDefaultText = Value; }
    const String& CustomText() const { return FCustomText; }
    // An empty text takes away the custom cell's selection.
    void SetCustomText(const String& Value);
    bool ShowSysColors() const { return FShowSysColors; }
    void SetShowSysColors(bool Value) { FShowSysColors = Value; }
    int32_t Spacing() const { return FSpacing; }
    // Negative values become 0; the next layout applies it.
    void SetSpacing(int32_t Value);

    // Cell geometry and hit testing, in client coordinates.
    bool CellBounds(int32_t Index, TRect& R) const;
    int32_t CellFromPoint(TPoint P) const;
    int32_t CellFromRowColumn(int32_t Row, int32_t Column) const;
    int32_t ColorCellAt(int32_t X, int32_t Y) const;
    int32_t GreyCellAt(int32_t X, int32_t Y) const;
    // Fills the colour comb and the grey row.
    void BuildCombs();

    int32_t SelectedIndex() const { return FSelectedIndex; }
    int32_t HoverIndex() const { return FHoverIndex; }
    // 0 none, k > 0 colour-comb cell k - 1, k < 0 grey cell -k - 1.
    int32_t CustomIndex() const { return FCustomIndex; }
    float CenterIntensity() const { return FCenterIntensity; }
    const TCombArray& ColorCombs() const { return FColorCombs; }
    const TCombArray& BWCombs() const { return FBWCombs; }
    const TRect& WindowRect() const { return FWindowRect; }
    const TRect& ColorCombRect() const { return FColorCombRect; }
    const TRect& BWCombRect() const { return FBWCombRect; }
    const TRect& SliderRect() const { return FSliderRect; }
    const TRect& CustomTextRect() const { return FCustomTextRect; }
    const TRect& DefaultTextRect() const { return FDefaultTextRect; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void PaintWindow(HDC DC) override;

private:
    TColorPickerButton* Button() const;
    int32_t RowOfCell(int32_t Index) const;
    int32_t ColumnOfCell(int32_t Index) const;
    void SetHoverCell(int32_t Index);
    void SetSelectedCell(int32_t Index);
    void RefreshCell(int32_t Index);
    void InvalidateRectOf(const TRect& R, bool Erase);
    void FinishSelection(bool Cancel);
    String CellHint(int32_t Cell);
    // The colour of a comb or grey cell, numbered as FCustomIndex (not 0).
    TColor CombColor(int32_t CustomIndex) const;
    // The comb or grey cell at P, numbered as FCustomIndex (0: none).
    int32_t CombIndexAt(TPoint P) const;
    // The custom-colour area's rectangles, below the cells.
    void ArrangeCombArea();

    void CNKeyDown(TMessage& Message);
    void CNSysKeyDown(TMessage& Message);
    void WMPaint(TMessage& Message);
    void WMMouseMove(TMessage& Message);
    void WMLButtonDown(TMessage& Message);
    void WMLButtonUp(TMessage& Message);
    void CMHintShow(TMessage& Message);

    void PaintPopup();
    void PaintSeparator(int32_t Left, int32_t Top, int32_t Right);
    void PaintCell(int32_t Index);
    void PaintCellFrame(TRect R, int32_t Index);
    void PaintHexagon(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Size);
    void MarkCombCell(TCanvas* Canvas, TPoint Centre, int32_t Size);
    void PaintCombArea();

    void TrackCustomColor(TMessage& Message);
    bool TrackIntensity(TPoint P, bool Pressed);
    bool TrackCombCells(TPoint P, bool Pressed, TSelectionMode Mode);

    String FDefaultText;
    String FCustomText;
    TColor FCurrentColor = clBlack;
    std::unique_ptr<TCanvas> FCanvas;
    int32_t FMargin;
    int32_t FSpacing = 8;
    int32_t FColumnCount = 8;
    int32_t FRowCount = 5;
    int32_t FSysRowCount = 0;
    int32_t FBoxSize = 18;
    int32_t FSelectedIndex = -1;
    int32_t FHoverIndex = -1;
    TRect FWindowRect = {};
    TRect FCustomTextRect = {};
    TRect FDefaultTextRect = {};
    TRect FColorCombRect = {};
    TRect FBWCombRect = {};
    TRect FSliderRect = {};
    TRect FCustomColorRect = {};
    bool FShowSysColors = false;
    int32_t FCombSize = 11;
    int32_t FLevels = 7;
    TCombArray FBWCombs;
    TCombArray FColorCombs;
    std::array<std::array<double, 2>, 6> FCombCorners{};
    TRGB FCenterColor = {1.0f, 1.0f, 1.0f};
    float FCenterIntensity = 1.0f;
    int32_t FCustomIndex = 0;
    int32_t FRadius = 66;
    TSelectionMode FSelectionMode = smNone;
};

// ---- Colour picker button -------------------------------------------------------

// A graphic button showing SelectionColor, with a drop-down zone at its
// right edge that opens the colour popup below it.
class TColorPickerButton : public TGraphicControl {
public:
    // Cell: the popup's cell index (-3 default cell, -2 custom cell, -1
    // anywhere else without a colour). Nested, apart from the application's
    // hint event.
    using THintEvent = std::function<void(TObject* Sender, int32_t Cell, String& Hint)>;

    explicit TColorPickerButton(TComponent* AOwner);
    ~TColorPickerButton() override;

    void Loaded() override;

    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor Value);
    bool DroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    int32_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int32_t Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TIndicatorBorder IndicatorBorder() const { return FIndicatorBorder; }
    void SetIndicatorBorder(TIndicatorBorder Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int32_t Margin() const { return FMargin; }
    // Values below -1 are ignored.
    void SetMargin(int32_t Value);
    int32_t Spacing() const { return FSpacing; }
    void SetSpacing(int32_t Value);
    TColor DropDownArrowColor() const { return FDropDownArrowColor; }
    void SetDropDownArrowColor(TColor Value);
    int32_t DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int32_t Value);
    TBitmap* Glyph() const { return FGlyph->Glyph(); }
    void SetGlyph(TBitmap* Value);
    TNumGlyphs NumGlyphs() const { return FGlyph->NumGlyphs(); }
    // Values above 4 become 4.
    void SetNumGlyphs(TNumGlyphs Value);
    const String& CustomText() const { return FColorPopup->CustomText(); }
    void SetCustomText(const String& Value);
    const String& DefaultText() const { return FColorPopup->DefaultText(); }
    void SetDefaultText(const String& Value);
    bool ShowSystemColors() const { return FColorPopup->ShowSysColors(); }
    void SetShowSystemColors(bool Value);
    int32_t PopupSpacing() const { return FColorPopup->Spacing(); }
    void SetPopupSpacing(int32_t Value) { FColorPopup->SetSpacing(Value); }

    TColorPopup* ColorPopup() const { return FColorPopup; }
    // The hidden window that holds the mouse capture while dropped down and
    // hands the popup its mouse and key messages.
    HWND PopupWnd() const { return FPopupWnd; }
    TButtonState State() const { return FState; }

    // Fires OnDefaultSelect; the popup calls it for the default cell.
    virtual void FireDefaultSelect();

    TNotifyEvent OnChange;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnDefaultSelect;
    TNotifyEvent OnDropChanged;
    TDropChangingEvent OnDropChanging;
    THintEvent OnHint;

protected:
    void Paint() override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    template <class T>
    void SetAndRepaint(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Invalidate();
    }
    void SetOpaqueStyle(bool& Field, bool Value);
    // Lays the popup out again after a change of its cells.
    void PopupCellsChanged();
    void RelayPopupMessage(TMessage& Message);
    bool Inside(int X, int Y);
    void NotifyGroup();
    void SyncHotState();
    void UpdateGlyphImage();

    void WMLButtonDblClk(TMessage& Message);
    void CMButtonPressed(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);

    void PaintFrame(TRect& PaintRect, bool Pressed);
    void PaintIndicator(TRect R);
    void PaintArrow(int32_t Top, int32_t Left, int32_t W);
    void PaintSplitLine(int32_t Shift);

    int32_t FGroupIndex = 0;
    std::unique_ptr<TButtonGlyph> FGlyph;
    bool FDown = false;
    bool FDragging = false;
    bool FAllowAllUp = false;
    TButtonLayout FLayout = blGlyphLeft;
    int32_t FSpacing = 4;
    int32_t FMargin = -1;
    bool FFlat = false;
    bool FMouseInControl = false;
    bool FTransparent = true;
    TIndicatorBorder FIndicatorBorder = ibFlat;
    TColor FDropDownArrowColor = clBlack;
    int32_t FDropDownWidth = 15;
    bool FDropDownZone = false;
    bool FDroppedDown = false;
    TColor FSelectionColor = clBlack;
    TButtonState FState = bsUp;
    TColorPopup* FColorPopup = nullptr;
    HWND FPopupWnd = nullptr;
};
