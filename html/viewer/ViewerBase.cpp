/*
 * Holds the settings and events that viewers have in common and reacts when the parent's colour or
 * font, or the scale, changes. Setters and message handlers end in a reformat when what is shown
 * may differ, and colours pass through the active style before they are compared. CopySettings
 * goes through the setters for most properties, so their side effects happen on the target too.
 */
#include "html/viewer/ViewerBase.h"

#include "frame/Themes.h"

TViewerBase::TViewerBase(TComponent* AOwner) : ThtControlBase(AOwner) {
    Touch().InteractiveGestures = {igPan};
    Touch().InteractiveGestureOptions = {igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia};
}

void TViewerBase::SetDefBackground(TColor Value) {
    if (Value == FBackGround) return;
    FBackGround = Value;
    // While the parent's colour is in use, the new background is just stored; CMParentColorChanged
    // applies it once ParentColor is off.
    if (ParentColor()) return;
    SetColor(Value);
    ReformatForParentChange();
}

void TViewerBase::SetServerRoot(const String& Value) {
    FServerRoot = Trim(Value);
    // Drops a single trailing separator, so "/web/" becomes "/web" and "/" alone becomes empty.
    if (!FServerRoot.empty() && (FServerRoot.back() == L'\\' || FServerRoot.back() == L'/'))
        FServerRoot.pop_back();
}

TColor TViewerBase::ThemedColor(TColor AColor, ThtStyleElement AStyleElement) const {
    static constexpr TStyleElement Elements[] = {seFont, seClient, seBorder};
    // Keeps the index inside Elements, whose order must match the ThtStyleElement values from
    // htseFont to htseBorder. Other elements keep their colour.
    if (AStyleElement < htseFont || AStyleElement > htseBorder) return AColor;
    if (!StyleElements().Contains(Elements[AStyleElement]) || !TStyleManager::IsCustomStyleActive()) return AColor;
    return StyleServices()->GetSystemColor(AColor);
}

TColor TViewerBase::ThemedColorToRGB(TColor AColor, ThtStyleElement AStyleElement) const {
    // System colour constants become plain RGB values here, after styling, because the style looks
    // up the constant.
    return ColorToRGB(ThemedColor(AColor, AStyleElement));
}

void TViewerBase::CopySettings(const TViewerBase& Source) {
    SetCharSet(Source.CharSet());
    SetCodePage(Source.CodePage());
    SetDefBackground(Source.DefBackground());
    SetDefFontColor(Source.DefFontColor());
    SetDefFontName(Source.DefFontName());
    SetDefFontSize(Source.DefFontSize());
    SetDefHotSpotColor(Source.DefHotSpotColor());
    SetDefOverLinkColor(Source.DefOverLinkColor());
    SetDefPreFontName(Source.DefPreFontName());
    SetDefVisitedLinkColor(Source.DefVisitedLinkColor());
    SetLoadCursor(Source.LoadCursor());
    SetNoSelect(Source.NoSelect());
    SetServerRoot(Source.ServerRoot());
    // Comes after the colours: SetDefBackground above still consulted the target's old
    // ParentColor, not the source's.
    SetParentColor(Source.ParentColor());
    SetParentFont(Source.ParentFont());
    SetMarginHeight(Source.MarginHeight());
    SetMarginWidth(Source.MarginWidth());
    SetPrintMarginBottom(Source.PrintMarginBottom());
    SetPrintMarginLeft(Source.PrintMarginLeft());
    SetPrintMarginRight(Source.PrintMarginRight());
    SetPrintMarginTop(Source.PrintMarginTop());
    SetPrintMaxHPages(Source.PrintMaxHPages());
    SetPrintScale(Source.PrintScale());
    // Written to the field directly, so no setter runs for it.
    FQuirksMode = Source.FQuirksMode;
    SetHistoryMaxCount(Source.HistoryMaxCount());
    SetImageCacheCount(Source.ImageCacheCount());
    SetVisitedMaxCount(Source.VisitedMaxCount());

    SetOnBitmapRequest(Source.FOnBitmapRequest);
    SetOnBitmapRequested(Source.FOnBitmapRequested);
    SetOnDragDrop(Source.OnDragDrop);
    SetOnDragOver(Source.OnDragOver);
    OnHistoryChange = Source.OnHistoryChange;
    OnHotSpotTargetClick = Source.OnHotSpotTargetClick;
    OnHotSpotTargetCovered = Source.OnHotSpotTargetCovered;
    OnImageClick = Source.OnImageClick;
    OnImageOver = Source.OnImageOver;
    SetOnImageRequest(Source.FOnImageRequest);
    SetOnImageRequested(Source.FOnImageRequested);
    OnInclude = Source.OnInclude;
    OnLink = Source.OnLink;
    OnMeta = Source.OnMeta;
    OnMouseDouble = Source.OnMouseDouble;
    SetOnObjectBlur(Source.FOnObjectBlur);
    SetOnObjectChange(Source.FOnObjectChange);
    SetOnObjectClick(Source.FOnObjectClick);
    SetOnObjectFocus(Source.FOnObjectFocus);
    OnObjectTag = Source.OnObjectTag;
    SetOnPanelCreate(Source.FOnPanelCreate);
    SetOnPanelDestroy(Source.FOnPanelDestroy);
    SetOnPanelPrint(Source.FOnPanelPrint);
    OnParseBegin = Source.OnParseBegin;
    OnParseEnd = Source.OnParseEnd;
    OnPrinted = Source.OnPrinted;
    OnPrintFooter = Source.OnPrintFooter;
    OnPrintHeader = Source.OnPrintHeader;
    OnPrinting = Source.OnPrinting;
    OnProcessing = Source.OnProcessing;
    OnProgress = Source.OnProgress;
    SetOnScript(Source.FOnScript);
    OnSoundRequest = Source.OnSoundRequest;

    SetCursor(Source.Cursor());
    SetParentShowHint(Source.ParentShowHint());
    OnKeyDown = Source.OnKeyDown;
    OnKeyPress = Source.OnKeyPress;
    OnKeyUp = Source.OnKeyUp;
    OnMouseDown = Source.OnMouseDown;
    OnMouseMove = Source.OnMouseMove;
    OnMouseUp = Source.OnMouseUp;
    Touch() = Source.Touch();
}

void TViewerBase::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_PARENTCOLORCHANGED:
        // The handler passes the message to the base class itself, so this case returns instead of
        // dispatching it a second time.
        CMParentColorChanged(Message);
        return;
    case CM_PARENTFONTCHANGED:
        ThtControlBase::Dispatch(Message);
        // During loading the properties are still being read in, so no reformat is started.
        if (!ComponentState().Contains(csLoading)) ReformatForParentChange();
        return;
    }
    ThtControlBase::Dispatch(Message);
}

void TViewerBase::CMParentColorChanged(TMessage& Message) {
    if (ComponentState().Contains(csLoading)) return ThtControlBase::Dispatch(Message);
    // Taken before the base class handles the message, which may change Color. The styled colours
    // are compared, so a change that the style hides costs no reformat.
    const TColor OldClientColor = ThemedColor(Color(), htseClient);
    // Changing the colour in here can send the same message again. The counter lets just the
    // outermost call do the work; a nested one only counts up and down.
    if (FInCMParentColorChanged++ == 0) {
        ThtControlBase::Dispatch(Message);
        if (!ParentColor()) SetColor(FBackGround);
        if (ThemedColor(Color(), htseClient) != OldClientColor) ReformatForParentChange();
    }
    --FInCMParentColorChanged;
}

void TViewerBase::ChangeScale(int M, int D, bool isDpiChange) {
    // The base class scales first, so the reformat sees the new sizes. Equal M and D mean a factor
    // of 1, with nothing to lay out again.
    ThtControlBase::ChangeScale(M, D, isDpiChange);
    if (M != D) ReformatForScaleChange();
}
