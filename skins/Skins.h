// The skin model: skin types, components and states, the colour tables of a
// skin, the skin manager, and the drawing helpers every skinned painter shares.
#pragma once

#include <windows.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "frame/Controls.h"
#include "frame/IniFiles.h"
#include "frame/Themes.h"

// ---- Vocabulary ---------------------------------------------------------------

// How an element is painted: classic system colours, the Windows visual
// theme, the current skin's colour tables, or the class library's style.
enum TSkSkinType : uint8_t { sknNone, sknWindows, sknSkin, sknVclStyle };

enum TSkSkinStatesType : uint8_t {
    sknsNormal,
    sknsDisabled,
    sknsHotTrack,
    sknsPushed,
    sknsChecked,
    sknsCheckedAndHotTrack
};
constexpr int SkinStateCount = 6;

enum TSkSkinComponentsType : uint8_t {
    skncDock,
    skncDockablePanel,
    skncDockablePanelTitleBar,
    skncGutter,
    skncMenuBar,
    skncOpenToolbarItem,
    skncPanel,
    skncPopup,
    skncSeparator,
    skncSplitter,
    skncStatusBar,
    skncStatusBarGrip,
    skncTabBackground,
    skncTabToolbar,
    skncToolbar,
    skncToolbarGrip,
    skncWindow,
    skncWindowTitleBar,
    skncMenuBarItem,
    skncMenuItem,
    skncToolbarItem,
    skncButton,
    skncCheckBox,
    skncEditButton,
    skncEditFrame,
    skncHeader,
    skncLabel,
    skncListItem,
    skncProgressBar,
    skncRadioButton,
    skncTab,
    skncTrackBar,
    skncTrackBarButton
};
constexpr int SkinComponentCount = 33;

// A component's name in the skin text and the states it tells apart (bit n
// for state n).
struct TSkSkinComponentInfo {
    const wchar_t* Name;
    uint8_t StateMask;
};
extern const TSkSkinComponentInfo SkinComponents[SkinComponentCount];
extern const wchar_t* const SkinStateNames[SkinStateCount];

// Which part of a combo or split item a state refers to.
enum TSkComboPart : uint8_t { cpNone, cpCombo, cpSplitLeft, cpSplitRight };

// The margins of a menu item, in device pixels at the DPI they were made for.
struct TSkMenuItemMarginsInfo {
    TRect Margins;
    int32_t GutterSize;
    int32_t LeftCaptionMargin;
    int32_t RightCaptionMargin;
    int32_t ImageTextSpace;
};

// Owner-draw hooks run before (pstPrePaint) and after (pstPostPaint) the
// default painting; clearing PaintDefault in the first call skips it.
enum TSkPaintStage : uint8_t { pstPrePaint, pstPostPaint };
using TSkDrawEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                                        TSkPaintStage PaintStage, bool& PaintDefault)>;

// The plain base of the skinned windowed controls.
class TSkCustomControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

// ---- Skin model ---------------------------------------------------------------

// One coloured part of an element: for a body the gradient kind, for borders
// the corner kind, and the colours that kind uses.
class TSkSkinOptionEntry : public TPersistent {
public:
    int32_t SkinType() const { return FSkinType; }
    void SetSkinType(int32_t Value) { FSkinType = Value; }
    TColor Color1() const { return FColor1; }
    void SetColor1(TColor Value) { FColor1 = Value; }
    TColor Color2() const { return FColor2; }
    void SetColor2(TColor Value) { FColor2 = Value; }
    TColor Color3() const { return FColor3; }
    void SetColor3(TColor Value) { FColor3 = Value; }
    TColor Color4() const { return FColor4; }
    void SetColor4(TColor Value) { FColor4 = Value; }

    void Fill(int32_t ASkinType, TColor AColor1, TColor AColor2, TColor AColor3, TColor AColor4);
    void Reset();
    // No colour set (the kind is not looked at).
    bool IsEmpty() const;
    // Every set colour brightened by Amount (darkened when negative).
    void Lighten(int32_t Amount);
    // The entry as skin text, "kind, colour1, colour2, colour3, colour4".
    String WriteToString() const;
    // Reset, then as much of the skin text S as reads.
    void ReadFromString(const String& S);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    int32_t FSkinType = 0;
    TColor FColor1 = clNone, FColor2 = clNone, FColor3 = clNone, FColor4 = clNone;
};

// How one component looks in one state.
class TSkSkinOptionCategory : public TPersistent {
public:
    TSkSkinOptionCategory();

    TSkSkinOptionEntry* Body() const { return FBody.get(); }
    TSkSkinOptionEntry* Borders() const { return FBorders.get(); }
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value) { FTextColor = Value; }

    void Reset();
    bool IsEmpty() const;

    // The keys Ident.Body, Ident.Borders and Ident.TextColor of Section;
    // loading resets first, and an empty Ident stands for "Normal". A
    // TextColor that is no colour raises EConvertError.
    void SaveToIni(TMemIniFile* MemIni, const String& Section, const String& Ident) const;
    void LoadFromIni(const TMemIniFile* MemIni, const String& Section, const String& Ident);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    std::unique_ptr<TSkSkinOptionEntry> FBody;
    std::unique_ptr<TSkSkinOptionEntry> FBorders;
    TColor FTextColor = clNone;
};

class TSkSkinOptions;

// The class of a skin: makes a whole skin of that class.
using TSkSkinOptionsClass = TSkSkinOptions* (*)();

template <class T>
TSkSkinOptions* CreateSkinOf() {
    T* Skin = new T;
    Skin->AfterConstruction();
    return Skin;
}

// One skin: colour tables for every component in every state and a few
// skin-wide switches. A skin named "Default" stands for no skin at all.
class TSkSkinOptions : public TPersistent {
public:
    TSkSkinOptions();
    // Fills the tables once the skin is whole.
    void AfterConstruction() override { FillOptions(); }

    // The category of the pair; a component that has only the Normal state
    // answers with it for every state.
    TSkSkinOptionCategory* Options(TSkSkinComponentsType Component, TSkSkinStatesType State) const;
    TSkSkinOptionCategory* Options(TSkSkinComponentsType Component) const { return Options(Component, sknsNormal); }
    // Copies all six categories of AComponent onto those of ToComponent.
    void CopyOptions(TSkSkinComponentsType AComponent, TSkSkinComponentsType ToComponent);

    static TSkSkinStatesType GetState(bool Enabled, bool Pushed, bool HotTrack, bool Checked);
    static void GetState(TSkSkinStatesType State, bool& Enabled, bool& Pushed, bool& HotTrack, bool& Checked);

    virtual void GetMenuItemMargins(TCanvas* ACanvas, int32_t ImgSize, TSkMenuItemMarginsInfo& MarginsInfo,
                                    int32_t DPI);

    // ---- Theme elements and painting ----
    // The theme element of Component in the state the flags give; false
    // (Details untouched) for components without one.
    bool GetThemedElementDetails(TControl* AControl, TSkSkinComponentsType Component, bool Enabled, bool Pushed,
                                 bool HotTrack, bool Checked, bool Focused, bool Defaulted, bool Grayed,
                                 TThemedElementDetails& Details);
    bool GetThemedElementDetails(TControl* AControl, TSkSkinComponentsType Component, TSkSkinStatesType State,
                                 TThemedElementDetails& Details);
    // The colour of an element's text in State, by the control's skin type.
    virtual TColor GetTextColor(TControl* AControl, TSkSkinComponentsType Component, TSkSkinStatesType State);
    TSize GetThemedElementSize(TControl* AControl, TCanvas* ACanvas, const TThemedElementDetails& Details,
                               int32_t DPI);
    void PaintThemedElementBackground(TControl* AControl, TCanvas* ACanvas, const TRect& ARect,
                                      const TThemedElementDetails& Details, int32_t DPI);
    // Nothing is drawn for components without a theme element.
    void PaintThemedElementBackground(TControl* AControl, TCanvas* ACanvas, const TRect& ARect,
                                      TSkSkinComponentsType Component, bool Enabled, bool Pushed, bool HotTrack,
                                      bool Checked, bool Focused, bool Defaulted, bool Grayed, int32_t DPI);
    void PaintThemedElementBackground(TControl* AControl, TCanvas* ACanvas, const TRect& ARect,
                                      TSkSkinComponentsType Component, TSkSkinStatesType State, int32_t DPI);
    // The element from the skin's colour tables: the body when Background,
    // the borders when Borders (the body then one pixel inside them).
    virtual void PaintBackground(TCanvas* ACanvas, const TRect& ARect, TSkSkinComponentsType Component,
                                 TSkSkinStatesType State, bool Background, bool Borders, bool Vertical,
                                 TAnchors ForceRectBorders);
    // The marks of a checked menu item; Checked and Grayed do not change them.
    virtual void PaintMenuCheckMark(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool Checked,
                                    bool Grayed, TSkSkinStatesType State, int32_t DPI);
    virtual void PaintMenuRadioMark(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool Checked,
                                    TSkSkinStatesType State, int32_t DPI);
    // The frame of a floating window: BorderSize rings of the window borders'
    // colours, inside the body when DrawBody.
    virtual void PaintWindowFrame(TCanvas* ACanvas, const TRect& ARect, bool IsActive, bool DrawBody,
                                  int32_t BorderSize);

    // When this is the current skin: back to the system style, and every
    // listener hears of the change.
    void ApplyIfCurrent();

    // ---- Skin text ----
    // The "Skin" section, then a section per component with the categories
    // of the states it tells apart.
    virtual void SaveToMemIni(TMemIniFile* MemIni);
    // The skin's sections written over the INI text of L; other sections
    // and keys of L stay.
    virtual void SaveToStrings(TStrings* L);
    // Reads the skin from the INI text of L; categories of states a
    // component does not tell apart keep their values. A colour that does
    // not read raises EConvertError and leaves the skin as it was.
    virtual void LoadFromStrings(TStrings* L);

    TColor ColorBtnFace() const { return FColorBtnFace; }
    void SetColorBtnFace(TColor Value) { FColorBtnFace = Value; }
    // The stored width while a skin paints, else 4; kept within 0..4.
    int32_t FloatingWindowBorderSize() const;
    void SetFloatingWindowBorderSize(int32_t Value);
    bool OfficeIcons() const;
    void SetOfficeIcons(bool Value) { FOfficeIcons = Value; }
    bool OfficeMenu() const;
    void SetOfficeMenu(bool Value) { FOfficeMenu = Value; }
    bool OfficePopup() const;
    bool OfficeStatusBar() const;
    void SetOfficeStatusBar(bool Value) { FOfficeStatusBar = Value; }
    const String& SkinAuthor() const { return FSkinAuthor; }
    void SetSkinAuthor(const String& Value) { FSkinAuthor = Value; }
    const String& SkinName() const { return FSkinName; }
    void SetSkinName(const String& Value) { FSkinName = Value; }

protected:
    void AssignTo(TPersistent* Dest) override;
    virtual void FillOptions() {}

private:
    // The skin's values from MemIni, without announcing them.
    void ReadFromMemIni(const TMemIniFile* MemIni);
    // The skin-wide values and the stored categories of Source.
    void AssignStored(const TSkSkinOptions& Source);

    TColor FColorBtnFace = clBtnFace;
    int32_t FFloatingWindowBorderSize = 4;
    std::unique_ptr<TSkSkinOptionCategory> FOptions[SkinComponentCount][SkinStateCount];
    bool FOfficeIcons = false;
    bool FOfficeMenu = false;
    bool FOfficeStatusBar = false;
    String FSkinAuthor;
    String FSkinName = L"Default";
};

// ---- Skin manager -------------------------------------------------------------

// Sent to every skin listener (through its Perform, not a window) when the
// skin changes.
constexpr UINT SkinChangeMessage = WM_APP + 2007;

// A registered skin.
struct TSkSkinsListEntry {
    TSkSkinOptionsClass SkinClass = nullptr;
    std::unique_ptr<TStringList> SkinStrings;  // an optional text form
};

using TSkSkinsList = std::unordered_map<String, std::unique_ptr<TSkSkinsListEntry>>;

// Holds the current skin, the registered skins and the controls that listen
// for skin changes, and decides how each control paints.
class TSkSkinManager : public TObject {
public:
    TSkSkinManager();

    TSkSkinOptions* CurrentSkin() const { return FCurrentSkin.get(); }
    const String& CurrentSkinName() const { return FCurrentSkin->SkinName(); }
    const TSkSkinsList& SkinsList() const { return FSkinsList; }

    // Registers SkinClass under SkinName; the first registration of a name wins.
    void AddSkin(const String& SkinName, TSkSkinOptionsClass SkinClass);
    // Listeners in order of registration, each once; a listener must remove
    // itself before it is freed.
    void AddSkinNotification(TControl* AObject);
    void RemoveSkinNotification(TControl* AObject);
    // Sends SkinChangeMessage to every listener, then fires OnSkinChange.
    void BroadcastSkinNotification();
    bool IsDefaultSkin() const { return CurrentSkinName() == L"Default"; }
    // How AControl (nullptr: the whole program) paints.
    TSkSkinType GetSkinType(TControl* AControl) const;
    // Turns a custom style of the program back to the system's.
    void RestoreSystemStyle();

    TNotifyEvent OnSkinChange;

private:
    std::vector<TControl*> FNotifies;
    std::unique_ptr<TSkSkinOptions> FCurrentSkin;
    TSkSkinsList FSkinsList;
};

// The one skin manager, made on first use.
TSkSkinManager* GlobalSkinManager();
// The skin type Control is drawn with.
inline TSkSkinType SkinTypeOf(TControl* Control) { return GlobalSkinManager()->GetSkinType(Control); }
TSkSkinOptions* CurrentSkin();

// Start-up and shut-down of the skins: counted, so only the first start-up
// and the last shut-down act. Start-up keeps a manager made earlier.
void SkinsUnitInit();
void SkinsUnitDone();

// ---- Platform and DPI ---------------------------------------------------------

// Value at 96 pixels per inch scaled to PPI (taken as 96 when not positive).
int32_t ScaleByPPI(int32_t Value, int32_t PPI);
bool IsWindowsVistaOrLater();
bool IsWindows10OrLater();
// The style services AControl paints with (nullptr: the program's).
TCustomStyleServices* ControlStyleServices(TControl* AControl);
// The control paints on glass, and no double buffer other than a form's
// lies between it and the glass.
bool PaintsOnGlass(TControl* Control);
// Fills ARect of DC with what lies behind Control.
void DrawParentBackground(TWinControl* Control, HDC DC, const TRect& ARect);

// ---- Colours ------------------------------------------------------------------
// System colours are resolved first; results are plain RGB.

void ColorToChannels(TColor Color, int32_t& R, int32_t& G, int32_t& B);
// "#rrggbb" in lower-case hexadecimal.
String ColorToHexTriplet(TColor Color);
// Mode 0: ColorToString; mode 1: "None", "Default" or the hex triplet;
// mode 2: ColorToString with a "$" number given as the hex triplet.
String ColorToSkinText(TColor Color, int32_t Mode);
// Each channel clamped to 0..255.
TColor ChannelsToColor(int32_t R, int32_t G, int32_t B);
TColor BrightenColor(TColor Color, int32_t Amount);
// Weight is Color1's share: per cent below 100, per mille from 100 on.
TColor MixColors(TColor Color1, TColor Color2, int32_t Weight);

// ---- Rectangles ---------------------------------------------------------------

TRect CenterRect(const TRect& ARect, int32_t W, int32_t H);
TRect CenterRectHorizontally(const TRect& ARect, int32_t W);
TRect CenterRectVertically(const TRect& ARect, int32_t H);

// ---- Canvas primitives --------------------------------------------------------
// Each puts back the pen colour, brush colour and brush style it changes.

// Puts the canvas's pen colour, brush colour and brush style back when it
// goes out of scope.
class TSavedCanvasColors {
public:
    explicit TSavedCanvasColors(TCanvas* ACanvas)
        : FCanvas(ACanvas),
          FPenColor(ACanvas->Pen()->Color()),
          FBrushColor(ACanvas->Brush()->Color()),
          FBrushStyle(ACanvas->Brush()->Style()) {}
    ~TSavedCanvasColors() {
        FCanvas->Pen()->SetColor(FPenColor);
        TBrush* Brush = FCanvas->Brush();
        if (Brush->Color() == FBrushColor && Brush->Style() == FBrushStyle) return;
        Brush->SetColor(FBrushColor);
        Brush->SetStyle(FBrushStyle);
    }
    TSavedCanvasColors(const TSavedCanvasColors&) = delete;
    TSavedCanvasColors& operator=(const TSavedCanvasColors&) = delete;

private:
    TCanvas* FCanvas;
    TColor FPenColor;
    TColor FBrushColor;
    TBrushStyle FBrushStyle;
};

// Restores the DC's state saved at construction when it goes out of scope.
class TSavedDCState {
public:
    explicit TSavedDCState(HDC DC) : FDC(DC), FSaved(SaveDC(DC)) {}
    ~TSavedDCState() { RestoreDC(FDC, FSaved); }
    TSavedDCState(const TSavedDCState&) = delete;
    TSavedDCState& operator=(const TSavedDCState&) = delete;

private:
    HDC FDC;
    int FSaved;
};

// Filled in FillColor, outlined in BorderColor unless that is clNone;
// nothing when FillColor is clNone.
void DrawColoredRect(TCanvas* ACanvas, const TRect& ARect, TColor FillColor, TColor BorderColor);
void DrawColoredLine(TCanvas* ACanvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color);
// The focus rectangle with dots of black and white whatever the DC's colours.
void DrawFocusRectangle(TCanvas* ACanvas, const TRect& ARect);
// A block with cut corners in the canvas's pen and brush.
void DrawRoundedBlock(TCanvas* ACanvas, const TRect& ARect);
// A filled triangle of Size pointing down, up (Reversed), right or left.
void DrawArrow(TCanvas* ACanvas, int32_t X, int32_t Y, TColor Color, bool Vertical, bool Reversed, int32_t Size);
void DrawGripDots(TCanvas* ACanvas, const TRect& ARect, TColor DotColor, TColor ShadowColor, int32_t DPI);
void ConstantAlphaBlit(HDC SrcDC, HDC DstDC, const TRect& SrcRect, const TRect& DstRect, Byte Alpha,
                       bool PerPixelAlpha);

// The line glyphs of Kind, drawn at DPI centred in ARect.
enum : Byte {
    sgClose,
    sgMaximize,
    sgMinimize,
    sgRestore,
    sgSmallClose,
    sgChevronRight,
    sgChevronDown,
    sgCheckMark,
    sgBoldCheckMark,
    sgRadioDot
};
void DrawGlyph(TCanvas* ACanvas, const TRect& ARect, Byte Kind, TColor Color, int32_t DPI);

// A radio button's circle and mark in the control's skin type.
void PaintRadioButton(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool Enabled, bool Checked,
                      bool HotTrack, bool Pushed, int32_t DPI);

// ---- Skinned text ---------------------------------------------------------------

// Text turned by 90 degrees reads bottom to top, by 270 top to bottom.
enum TSpTextRotationAngle : uint8_t { tra0, tra90, tra270 };
enum TSpGlyphLayout : uint8_t { ghlGlyphLeft, ghlGlyphTop };
// Where a one-pixel copy of a caption in a second colour goes.
enum TSpGlowDirection : uint8_t { gldNone, gldAll, gldTopLeft, gldBottomRight };

// A caption from its measuring to its painting.
struct TSkTextInfo {
    String Text;
    TSpTextRotationAngle TextAngle = tra0;
    uint32_t TextFlags = 0;
    TSize TextSize = {0, 0};
    bool IsCaptionShown = false;
    bool IsTextRotated = false;
};

TSize MeasureText(HDC DC, const String& Text, bool StripAccel);
// Each "&" not followed by another is removed; the scan goes on after it.
String StripAccelerators(const String& S);
// The DC's font turned by Escapement tenths of a degree (a vertical face
// when one exists); the caller owns it. 0 when the DC's font cannot be read.
HFONT CreateRotatedFont(HDC DC, int32_t Escapement);
// One line turned by Angle, centred across ARect, with an end ellipsis and
// an accelerator underline as Flags say; the text height.
int32_t DrawRotatedText(HDC DC, String Text, TRect& ARect, uint32_t Flags, TSpTextRotationAngle Angle);
// A caption with its glow copies; the height drawn (0 when ARect ends empty).
int32_t DrawSkinText(TCanvas* ACanvas, const String& Text, TRect& ARect, uint32_t Flags, TSpGlowDirection Glow,
                     TColor GlowColor, TSpTextRotationAngle TextAngle);
// A caption on glass in the theme's glow; the height of ARect afterwards.
int32_t DrawGlowText(TCanvas* ACanvas, const String& Text, TRect& ARect, uint32_t Flags, int32_t GlowSize);
// Places a caption, a glyph beside or above it and a glyph at the right in
// ARect; the caption's height (0 without one).
int32_t LayoutCaptionAndGlyphs(TCanvas* ACanvas, const TRect& ARect, const String& Caption,
                               TAlignment CaptionAlignment, uint32_t CaptionFlags, TSize GlyphSize,
                               TSize RightGlyphSize, TSpGlyphLayout GlyphLayout, bool PushedCaption, int32_t DPI,
                               TRect& CaptionRect, TRect& GlyphRect, TRect& RightGlyphRect, bool Rotated);
int32_t LayoutCaptionAndGlyph(TCanvas* ACanvas, const TRect& ARect, const String& Caption,
                              TAlignment CaptionAlignment, uint32_t CaptionFlags, TSize GlyphSize,
                              TSpGlyphLayout GlyphLayout, bool PushedCaption, int32_t DPI, TRect& CaptionRect,
                              TRect& GlyphRect, bool Rotated);

// ---- Gradients, frames and skin entries ----------------------------------------

// A gradient vertex of the RGB colour Color at P.
TRIVERTEX MakeTriVertex(const TPoint& P, TColor Color);
// Color1 to Color2 over [StartOffset, EndOffset + 1) of ARect, down when
// Vertical, else to the right.
void GradientFillBand(TCanvas* ACanvas, const TRect& ARect, int32_t StartOffset, int32_t EndOffset, TColor Color1,
                      TColor Color2, bool Vertical);
void GradientFillRect(TCanvas* ACanvas, const TRect& ARect, TColor Color1, TColor Color2, bool Vertical);
// Two bands split in the middle.
void GradientFillHalves(TCanvas* ACanvas, const TRect& ARect, TColor C1, TColor C2, TColor C3, TColor C4,
                        bool Vertical);
// Two bands split at a third (the first may be empty).
void GradientFillThirds(TCanvas* ACanvas, const TRect& ARect, TColor C1, TColor C2, TColor C3, TColor C4,
                        bool Vertical);
// Three bands of a third each.
void GradientFillThreeBands(TCanvas* ACanvas, const TRect& ARect, TColor C1, TColor C2, TColor C3, TColor C4,
                            bool Vertical);
// Two bands split at a third, but at most 9 pixels in.
void GradientFillCapped(TCanvas* ACanvas, const TRect& ARect, TColor C1, TColor C2, TColor C3, TColor C4,
                        bool Vertical);

// A one-pixel double frame inside ARect whose corners are cut by Rounding
// (0..2) pixels except at SquareCorners; edges in clNone are left out.
void DrawRoundedFrame(TCanvas* ACanvas, const TRect& ARect, int32_t Rounding, TColor OuterLeft, TColor OuterTop,
                      TColor OuterRight, TColor OuterBottom, TColor InnerLeft, TColor InnerTop, TColor InnerRight,
                      TColor InnerBottom, TAnchors SquareCorners);
void DrawRoundedBorder(TCanvas* ACanvas, const TRect& ARect, int32_t Rounding, TColor OuterTopLeft,
                       TColor OuterBottomRight, TColor InnerTopLeft, TColor InnerBottomRight, TAnchors SquareCorners);
// The body of Category by its gradient kind; Vertical turns every gradient.
void PaintSkinBody(TCanvas* ACanvas, const TRect& ARect, TSkSkinOptionCategory* Category, bool Vertical);
// The borders of Category by their corner kind 0..2; other kinds draw nothing.
void PaintSkinBorders(TCanvas* ACanvas, const TRect& ARect, TSkSkinOptionCategory* Category, TAnchors SquareCorners);
