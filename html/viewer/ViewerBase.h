// The base classes of the HTML viewer control: the settings every new
// document is given (default fonts and colours, margins, cache and history
// sizes, print settings, quirks mode) and the viewer's events.
#pragma once

#include <windows.h>

#include "frame/Controls.h"
#include "frame/Graphics.h"
#include "html/layout/Document.h"
#include "html/parser/ReadHTML.h"

class TBuffer;

enum THtQuirksMode { qmDetect, qmStandards, qmQuirks };
enum TProgressStage { psStarting, psRunning, psEnding };

using THotSpotTargetClickEvent =
    std::function<void(TObject* Sender, const String& Target, const String& URL, bool& Handled)>;
using THotSpotTargetEvent = std::function<void(TObject* Sender, const String& Target, const String& URL)>;
using TImageClickEvent =
    std::function<void(TObject* Sender, TObject* Obj, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TImageOverEvent = std::function<void(TObject* Sender, TObject* Obj, TShiftState Shift, int X, int Y)>;
using TObjectTagEvent = std::function<void(TObject* Sender, ThvPanel* Panel, const TStringList& Attributes,
                                           const TStringList& Params, bool& WantPanel)>;
using TParseEvent = std::function<void(TObject* Sender, TBuffer*& Source)>;
using TPagePrinted =
    std::function<void(TObject* Sender, TCanvas* Canvas, int32_t NumPage, int32_t W, int32_t H, bool& StopPrinting)>;
using THTMLViewPrinting = std::function<void(TObject* Sender, bool& StopPrinting)>;
using TProcessingEvent = std::function<void(TObject* Sender, bool ProcessingOn)>;
using ThtProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, int32_t PercentDone)>;

// The common base of the viewer and the frame base.
class ThtControlBase : public TWinControl {
public:
    using TWinControl::TWinControl;
};

// The settings and events of a viewer. Each setter is virtual so that a
// viewer can hand a value on to its document; the base stores only.
class TViewerBase : public ThtControlBase, public IFrameViewer {
public:
    explicit TViewerBase(TComponent* AOwner);
    TWinControl* Control() override { return this; }
    // A viewer of the same class as Source, with its settings and events.
    virtual TViewerBase* CreateCopy(TComponent* Owner) const = 0;
    // Loads the document at Url.
    void Load(const String& Url) override = 0;

    TColor DefBackground() const override { return FBackGround; }
    virtual void SetDefBackground(TColor Value);
    TColor DefHotSpotColor() const { return FHotSpotColor; }
    virtual void SetDefHotSpotColor(TColor Value) { FHotSpotColor = Value; }
    TColor DefVisitedLinkColor() const { return FVisitedColor; }
    virtual void SetDefVisitedLinkColor(TColor Value) { FVisitedColor = Value; }
    TColor DefOverLinkColor() const { return FOverColor; }
    virtual void SetDefOverLinkColor(TColor Value) { FOverColor = Value; }
    TFontCharset CharSet() const { return FCharset; }
    virtual void SetCharSet(TFontCharset Value) { FCharset = Value; }
    int32_t CodePage() const { return FCodePage; }
    virtual void SetCodePage(int32_t Value) { FCodePage = Value; }
    TColor DefFontColor() const { return FFontColor; }
    virtual void SetDefFontColor(TColor Value) { FFontColor = Value; }
    const String& DefFontName() const { return FFontName; }
    virtual void SetDefFontName(const String& Value) { FFontName = Value; }
    const String& DefPreFontName() const { return FPreFontName; }
    virtual void SetDefPreFontName(const String& Value) { FPreFontName = Value; }
    int32_t DefFontSize() const { return FFontSize; }
    virtual void SetDefFontSize(int32_t Value) { FFontSize = Value; }
    int32_t HistoryMaxCount() const { return FHistoryMaxCount; }
    virtual void SetHistoryMaxCount(int32_t Value) { FHistoryMaxCount = Value; }
    int32_t ImageCacheCount() const { return FImageCacheCount; }
    virtual void SetImageCacheCount(int32_t Value) { FImageCacheCount = Value; }
    int32_t VisitedMaxCount() const { return FVisitedMaxCount; }
    virtual void SetVisitedMaxCount(int32_t Value) { FVisitedMaxCount = Value; }
    TCursor LoadCursor() const { return FLoadCursor; }
    virtual void SetLoadCursor(TCursor Value) { FLoadCursor = Value; }
    int32_t MarginWidth() const { return FMarginWidth; }
    virtual void SetMarginWidth(int32_t Value) { FMarginWidth = Value; }
    int32_t MarginHeight() const { return FMarginHeight; }
    virtual void SetMarginHeight(int32_t Value) { FMarginHeight = Value; }
    bool NoSelect() const { return FNoSelect; }
    virtual void SetNoSelect(bool Value) { FNoSelect = Value; }
    double PrintMarginLeft() const { return FPrintMarginLeft; }
    virtual void SetPrintMarginLeft(double Value) { FPrintMarginLeft = Value; }
    double PrintMarginRight() const { return FPrintMarginRight; }
    virtual void SetPrintMarginRight(double Value) { FPrintMarginRight = Value; }
    double PrintMarginTop() const { return FPrintMarginTop; }
    virtual void SetPrintMarginTop(double Value) { FPrintMarginTop = Value; }
    double PrintMarginBottom() const { return FPrintMarginBottom; }
    virtual void SetPrintMarginBottom(double Value) { FPrintMarginBottom = Value; }
    int32_t PrintMaxHPages() const { return FPrintMaxHPages; }
    virtual void SetPrintMaxHPages(int32_t Value) { FPrintMaxHPages = Value; }
    double PrintScale() const { return FPrintScale; }
    virtual void SetPrintScale(double Value) { FPrintScale = Value; }
    const String& ServerRoot() const { return FServerRoot; }
    // Stores Value without its surrounding blanks and a trailing path delimiter.
    virtual void SetServerRoot(const String& Value);
    THtQuirksMode QuirksMode() const { return FQuirksMode; }
    virtual void SetQuirksMode(THtQuirksMode Value) { FQuirksMode = Value; }
    // Whether the current document is laid out in quirks mode.
    virtual bool UseQuirksMode() const = 0;
    int32_t PixelsPerInch() const { return CurrentPPI(); }

    // The events whose setters a viewer hands on; the base stores them.
    const TGetBitmapEvent& OnBitmapRequest() const { return FOnBitmapRequest; }
    virtual void SetOnBitmapRequest(const TGetBitmapEvent& Handler) { FOnBitmapRequest = Handler; }
    const TGetBitmapEvent& OnBitmapRequested() const { return FOnBitmapRequested; }
    virtual void SetOnBitmapRequested(const TGetBitmapEvent& Handler) { FOnBitmapRequested = Handler; }
    const TGetImageEvent& OnImageRequest() const { return FOnImageRequest; }
    virtual void SetOnImageRequest(const TGetImageEvent& Handler) { FOnImageRequest = Handler; }
    const TGetImageEvent& OnImageRequested() const { return FOnImageRequested; }
    virtual void SetOnImageRequested(const TGetImageEvent& Handler) { FOnImageRequested = Handler; }
    const ThtObjectEvent& OnObjectBlur() const { return FOnObjectBlur; }
    virtual void SetOnObjectBlur(const ThtObjectEvent& Handler) { FOnObjectBlur = Handler; }
    const ThtObjectEvent& OnObjectChange() const { return FOnObjectChange; }
    virtual void SetOnObjectChange(const ThtObjectEvent& Handler) { FOnObjectChange = Handler; }
    const TObjectClickEvent& OnObjectClick() const { return FOnObjectClick; }
    virtual void SetOnObjectClick(const TObjectClickEvent& Handler) { FOnObjectClick = Handler; }
    const ThtObjectEvent& OnObjectFocus() const { return FOnObjectFocus; }
    virtual void SetOnObjectFocus(const ThtObjectEvent& Handler) { FOnObjectFocus = Handler; }
    const TPanelCreateEvent& OnPanelCreate() const { return FOnPanelCreate; }
    virtual void SetOnPanelCreate(const TPanelCreateEvent& Handler) { FOnPanelCreate = Handler; }
    const TPanelDestroyEvent& OnPanelDestroy() const { return FOnPanelDestroy; }
    virtual void SetOnPanelDestroy(const TPanelDestroyEvent& Handler) { FOnPanelDestroy = Handler; }
    const TPanelPrintEvent& OnPanelPrint() const { return FOnPanelPrint; }
    virtual void SetOnPanelPrint(const TPanelPrintEvent& Handler) { FOnPanelPrint = Handler; }
    const TScriptEvent& OnScript() const { return FOnScript; }
    virtual void SetOnScript(const TScriptEvent& Handler) { FOnScript = Handler; }
    // The control's OnDragDrop and OnDragOver, set so that a viewer sees it.
    virtual void SetOnDragDrop(const TDragDropEvent& Handler) { OnDragDrop = Handler; }
    virtual void SetOnDragOver(const TDragOverEvent& Handler) { OnDragOver = Handler; }

    // The events the viewer only raises.
    TNotifyEvent OnHistoryChange;
    THotSpotTargetClickEvent OnHotSpotTargetClick;
    THotSpotTargetEvent OnHotSpotTargetCovered;
    TImageClickEvent OnImageClick;
    TImageOverEvent OnImageOver;
    TIncludeType OnInclude;
    TLinkType OnLink;
    TMetaType OnMeta;
    TMouseEvent OnMouseDouble;
    TObjectTagEvent OnObjectTag;
    TParseEvent OnParseBegin;
    TNotifyEvent OnParseEnd;
    TNotifyEvent OnPrinted;
    TPagePrinted OnPrintFooter, OnPrintHeader;
    THTMLViewPrinting OnPrinting;
    TProcessingEvent OnProcessing;
    ThtProgressEvent OnProgress;
    TSoundType OnSoundRequest;

    // AColor as the active visual style shows AStyleElement: the style's
    // colour when that element is among the control's StyleElements and a
    // style other than the system's is active; else AColor.
    TColor ThemedColor(TColor AColor, ThtStyleElement AStyleElement) const;
    // ThemedColor as an RGB colour.
    TColor ThemedColorToRGB(TColor AColor, ThtStyleElement AStyleElement) const;

protected:
    // Copies Source's settings and events through the setters.
    void CopySettings(const TViewerBase& Source);
    void Dispatch(TMessage& Message) override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    // The parent's colour or font changed, or the control was rescaled:
    // the document is laid out anew.
    virtual void ReformatForParentChange() = 0;
    virtual void ReformatForScaleChange() = 0;

private:
    void CMParentColorChanged(TMessage& Message);

    TColor FBackGround = clBtnFace;
    TColor FHotSpotColor = clBlue;
    TColor FVisitedColor = clPurple;
    TColor FOverColor = clBlue;
    TFontCharset FCharset = DEFAULT_CHARSET;
    int32_t FCodePage = 0;
    TColor FFontColor = clBtnText;
    String FFontName = L"Serif";
    String FPreFontName = L"Monospace";
    int32_t FFontSize = 12;
    int32_t FHistoryMaxCount = 0;
    int32_t FImageCacheCount = 5;
    int32_t FVisitedMaxCount = 50;
    TCursor FLoadCursor = crHourGlass;
    int32_t FMarginWidth = 10;
    int32_t FMarginHeight = 5;
    bool FNoSelect = false;
    double FPrintMarginLeft = 2.0, FPrintMarginRight = 2.0, FPrintMarginTop = 2.0, FPrintMarginBottom = 2.0;
    int32_t FPrintMaxHPages = 2;
    double FPrintScale = 1.0;
    String FServerRoot;
    THtQuirksMode FQuirksMode = qmStandards;
    int32_t FInCMParentColorChanged = 0;

    TGetBitmapEvent FOnBitmapRequest, FOnBitmapRequested;
    TGetImageEvent FOnImageRequest, FOnImageRequested;
    ThtObjectEvent FOnObjectBlur, FOnObjectChange, FOnObjectFocus;
    TObjectClickEvent FOnObjectClick;
    TPanelCreateEvent FOnPanelCreate;
    TPanelDestroyEvent FOnPanelDestroy;
    TPanelPrintEvent FOnPanelPrint;
    TScriptEvent FOnScript;
};

// Adds the module "res:" picture names refer to and the table part the
// print loop stands at.
class THtmlViewerBase : public TViewerBase {
public:
    using TViewerBase::TViewerBase;

    // The executable's module until one is set.
    HMODULE ResourceInstance() const { return FResourceInstance ? FResourceInstance : GetModuleHandleW(nullptr); }
    void SetResourceInstance(HMODULE Value) { FResourceInstance = Value; }
    TTablePartRec* TablePartRec() const { return FTablePartRec; }
    void SetTablePartRec(TTablePartRec* Value) { FTablePartRec = Value; }

    // Whether focused links and controls get a focus frame.
    virtual bool ShowFocusRect() const = 0;
    virtual void ControlMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) = 0;
    virtual void htProgress(int32_t Percent) = 0;

private:
    HMODULE FResourceInstance = nullptr;
    TTablePartRec* FTablePartRec = nullptr;
};

class THtBase : public THtmlViewerBase {
public:
    using THtmlViewerBase::THtmlViewerBase;
};
