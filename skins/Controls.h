// The skinned controls: the text control base, the label, check and radio
// buttons, the panel and group box, and the radio group.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "frame/ImgList.h"
#include "skins/Item.h"

// Sent to every control of a parent when a grouped button becomes checked:
// WParam the group index, LParam the button.
constexpr UINT GroupCheckedMessage = 0xB8AE;

using TSkGetImageIndexEvent =
    std::function<void(TObject* Sender, TCustomImageList*& AImageList, int32_t& AItemIndex)>;

// ---- Text control base ----------------------------------------------------------

// A custom-painted windowed control with a caption and an image from a list:
// hot while the mouse is over it, pushed while the left button is held on
// it, sized to its content, coloured by the skin, a hyperlink when it has
// link text, and with its hint shown as a bitmap.
class TSkTextObject : public TSkCustomControl {
public:
    explicit TSkTextObject(TComponent* AOwner);
    ~TSkTextObject() override;

    bool MouseInControl() const { return FMouseInControl; }
    bool Pushed() { return GetPushed(); }
    bool Checked() { return GetChecked(); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // With AutoSize on, the size asked for gives way to the content's.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TSpGlowDirection CaptionGlow() const { return FCaptionGlow; }
    void SetCaptionGlow(TSpGlowDirection Value);
    TColor CaptionGlowColor() const { return FCaptionGlowColor; }
    void SetCaptionGlowColor(TColor Value);
    TSpGlyphLayout GlyphLayout() const { return FGlyphLayout; }
    void SetGlyphLayout(TSpGlyphLayout Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TTextWrapping Wrapping() const { return FWrapping; }
    void SetWrapping(TTextWrapping Value);

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);
    const String& ImageName() const { return FImageName; }
    void SetImageName(const String& Value);

    // A file, folder or address a click opens, and its parameters.
    const String& LinkText() const { return FLinkText; }
    void SetLinkText(const String& Value) { FLinkText = Value; }
    const String& LinkTextParams() const { return FLinkTextParams; }
    void SetLinkTextParams(const String& Value) { FLinkTextParams = Value; }

    // Text controls take no focus; buttons decide for themselves.
    bool CanFocus() override { return false; }
    void Loaded() override;

    TSkDrawEvent OnDraw;
    TSkDrawTextEvent OnDrawCaption;
    TSkDrawHintEvent OnDrawHint;
    TSkGetImageIndexEvent OnGetImageIndex;

protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void Click() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TControlActionLink* CreateActionLink() override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    virtual void AdjustFont(TFont* AFont);
    virtual void DoDrawHint(TBitmap* AHintBitmap, String& AHint, bool& PaintDefault);
    virtual bool DoDraw(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage);
    virtual int32_t DrawCaptionAndGlyph(TCanvas* ACanvas, TRect ARect, uint32_t CaptionFormat);
    virtual void DoGetImageIndex(TCustomImageList*& AImageList, int32_t& AIndex);
    virtual void DrawImage(TCanvas* ACanvas, const TRect& ARect);
    virtual TRect GetFocusRect(const TRect& ClientR, const TRect& TextR, const TRect& GlyphR);
    virtual TRect GetContentMargins() { return {0, 0, 0, 0}; }
    virtual bool CaptionOnGlass() { return false; }
    virtual void CalcAutoSize(int& NewWidth, int& NewHeight);
    virtual bool CanDrawFocusRect() { return Focused(); }
    virtual bool GetPushed() { return FPushed && FMouseInControl; }
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void ExecuteLinkText();
    virtual bool GetChecked() { return FChecked; }
    virtual void SetChecked(bool Value);
    virtual void GetSize(TRect& TotalR, TRect& TextR, TRect& GlyphR);
    virtual TPoint GetGlyphSize();

    // The DrawText format of the caption.
    uint32_t GetTextFlags();
    // Alignment, mirrored when the content is laid out right to left.
    TAlignment GetDrawAlignment();
    bool HasImage();
    // Takes the size of the content, when AutoSize is on and the window exists.
    void AdjustBounds();
    // The content's size in NewWidth (unless the caption wraps or shortens)
    // and NewHeight; false when the size is not the content's to decide.
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    void UpdateMouseInControl(bool ForceLeave);

private:
    friend class TSkTextObjectActionLink;

    // Neither sizing itself nor being loaded or read, with AutoSize on and a
    // window to measure in.
    bool CanSizeItself();
    void ImageListChange(TObject* Sender);
    void CMHintShow(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMSetCursor(TMessage& Message);
    void SetHot(bool Value);
    // Stores Value and repaints when it differs; AdjustSize also resizes.
    template <class T>
    void Change(T& Field, const T& Value, bool AdjustSize);

    TAlignment FAlignment = taLeftJustify;
    TSpGlowDirection FCaptionGlow = gldNone;
    TColor FCaptionGlowColor = 0xFFFF;
    TSpTextRotationAngle FCaptionRoatationAngle = tra0;
    bool FChecked = false;
    bool FDrawPushedCaption = false;
    TSpGlyphLayout FGlyphLayout = ghlGlyphLeft;
    TCustomImageList* FImages = nullptr;
    std::unique_ptr<TChangeLink> FImageChangeLink;
    int32_t FImageIndex = -1;
    String FImageName;
    String FLinkText;
    String FLinkTextParams;
    bool FMouseInControl = false;
    bool FPushed = false;
    bool FShowAccelChar = true;
    bool FUpdating = false;
    TTextWrapping FWrapping = twNone;
    bool FAutoSize = true;
};

// The link of a text control to its action: the control also follows the
// action's checked state and image while they agree.
class TSkTextObjectActionLink : public TWinControlActionLink {
public:
    explicit TSkTextObjectActionLink(TSkTextObject* AClient) : TWinControlActionLink(AClient), FClient(AClient) {}

    bool IsCheckedLinked() override;
    bool IsImageIndexLinked() override;
    void SetChecked(bool Value) override;
    void SetImageIndex(int32_t Value) override;

protected:
    TSkTextObject* FClient;
};

// ---- Label ------------------------------------------------------------------------

// A caption and an image side by side, optionally underlined, a hyperlink,
// and a way to move the focus to FocusControl by its accelerator; its text
// follows the skin while the font colour is left at the default.
class TSkCustomLabel : public TSkTextObject {
public:
    explicit TSkCustomLabel(TComponent* AOwner);

    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    bool Underline() const { return FUnderline; }
    void SetUnderline(bool Value);
    TColor UnderlineColor() const { return FUnderlineColor; }
    void SetUnderlineColor(TColor Value);

protected:
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AdjustFont(TFont* AFont) override;
    bool DoDraw(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) override;
    void GetSize(TRect& TotalR, TRect& TextR, TRect& GlyphR) override;
    bool CaptionOnGlass() override { return PaintsOnGlass(this); }

private:
    void CMDialogChar(TMessage& Message);

    TWinControl* FFocusControl = nullptr;
    bool FUnderline = false;
    TColor FUnderlineColor = clBtnShadow;
};

class TSkLabel : public TSkCustomLabel {
public:
    using TSkCustomLabel::TSkCustomLabel;
};

// ---- Check and radio buttons ------------------------------------------------------------

// A text control that can be checked and belongs to a group of buttons that
// exclude each other: those of the same class, parent and group index.
class TSkButtonControl : public TSkTextObject {
public:
    explicit TSkButtonControl(TComponent* AOwner);

    int32_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int32_t Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool CanFocus() override;

protected:
    void Dispatch(TMessage& Message) override;
    void SetChecked(bool Value) override;
    virtual bool IsGrouped() { return FGroupIndex != 0; }

    bool FStateChanged = false;  // a radio button runs the click after its own check

private:
    void UncheckGroupSiblings();
    void GroupChecked(TMessage& Message);

    bool FAllowAllUp = false;
    int32_t FGroupIndex = 0;
};

// A button control with a 13 x 13 (scaled) glyph area when it has no image.
class TSkCustomCheckButton : public TSkButtonControl {
public:
    using TSkButtonControl::TSkButtonControl;

protected:
    TPoint GetGlyphSize() override;
    void GetSize(TRect& TotalR, TRect& TextR, TRect& GlyphR) override;
    bool CaptionOnGlass() override { return PaintsOnGlass(this); }
    virtual void Toggle() {}
};

// A check button with a radio mark, always grouped, checked by the user but
// never unchecked; each new check clicks once.
class TSkCustomRadioButton : public TSkCustomCheckButton {
public:
    explicit TSkCustomRadioButton(TComponent* AOwner);

    using TSkTextObject::Checked;
    void SetChecked(bool Value) override;

protected:
    void Dispatch(TMessage& Message) override;
    void Click() override;
    void DrawImage(TCanvas* ACanvas, const TRect& ARect) override;
    TPoint GetGlyphSize() override;
    void AdjustFont(TFont* AFont) override;
    bool IsGrouped() override { return true; }
    void Toggle() override;
};

class TSkRadioButton : public TSkCustomRadioButton {
public:
    using TSkCustomRadioButton::TSkCustomRadioButton;
};

// ---- Panel and group box -----------------------------------------------------------------

enum TSkPanelBorder { pbrRaised, pbrDoubleRaised, pbrSunken, pbrDoubleSunken, pbrBumped, pbrEtched, pbrFramed };

// A panel's edge without themes, the themed panel, or the skin's panel entry.
void PaintPanelBackground(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool Enabled, bool Background,
                          TSkPanelBorder BorderType, int32_t PPI);
void DrawPanelEdge(TCanvas* ACanvas, const TRect& ARect, TSkPanelBorder BorderType);
// An etched frame whose top line runs through the middle of the caption.
void PaintGroupBoxFrame(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, const String& ACaption,
                        uint32_t TextFlags, bool Enabled, bool Background, int32_t PPI);

class TSkCustomPanel : public TSkCustomContainer {
public:
    explicit TSkCustomPanel(TComponent* AOwner);

    TSkPanelBorder BorderType() const { return FBorderType; }
    void SetBorderType(TSkPanelBorder Value);
    bool SkinStyleBackground() const { return FSkinStyleBackground; }
    void SetSkinStyleBackground(bool Value);

protected:
    void AdjustClientRect(TRect& Rect) override;
    void PaintContainerBackground(TCanvas* ACanvas, const TRect& ARect) override;

private:
    TSkPanelBorder FBorderType = pbrEtched;
    bool FSkinStyleBackground = false;
};

// A panel with its caption set into the top of an etched frame; the client
// area starts below the caption.
class TSkCustomGroupBox : public TSkCustomPanel {
public:
    explicit TSkCustomGroupBox(TComponent* AOwner);

protected:
    void Dispatch(TMessage& Message) override;
    void AdjustClientRect(TRect& Rect) override;
    void PaintContainerBackground(TCanvas* ACanvas, const TRect& ARect) override;
};

// ---- Radio group ---------------------------------------------------------------------------

class TSkCustomRadioGroup;

// A radio button that a radio group makes, places and frees itself.
class TSkRadioGroupButton : public TSkRadioButton {
public:
    explicit TSkRadioGroupButton(TSkCustomRadioGroup* RadioGroup);
    ~TSkRadioGroupButton() override;

private:
    TSkCustomRadioGroup* FGroup;
};

// A group box with one radio button per line of Items, in columns; the
// checked one is ItemIndex.
class TSkCustomRadioGroup : public TSkCustomGroupBox {
public:
    explicit TSkCustomRadioGroup(TComponent* AOwner);
    ~TSkCustomRadioGroup() override;

    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* Value) { FItems->Assign(Value); }
    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Value);
    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t Value);
    // EListError for an index outside the buttons.
    TSkRadioButton* Buttons(int32_t Index) const;
    int32_t ButtonCount() const { return static_cast<int32_t>(FButtons.size()); }
    void SetFocus() override;
    void Loaded() override;
    // The buttons are made for the values read, and the stored index checked
    // without a click.
    void ReadState(const std::function<void()>& ReadValues) override;

protected:
    void Dispatch(TMessage& Message) override;

private:
    friend class TSkRadioGroupButton;

    void ItemsChange(TObject* Sender);
    void UpdateButtons();
    void SetButtonCount(int32_t Value);
    void ArrangeRadioButtons();
    void ButtonClick(TObject* Sender);

    std::vector<TSkRadioGroupButton*> FButtons;
    std::unique_ptr<TStringList> FItems;
    int32_t FItemIndex = -1;
    int32_t FColumns = 1;
    bool FReading = false;
    bool FUpdating = false;
};

class TSkRadioGroup : public TSkCustomRadioGroup {
public:
    using TSkCustomRadioGroup::TSkCustomRadioGroup;
};
