#include "html/layout/Document.h"

bool THtmlPropStack::PushNewProp(TElemSymb Sym, TProperties* Properties, const TAttributeList* Attributes,
                                 const String& APseudo) {
    if (Full()) return false;
    const String Tag = ElementNameOfSymbol(Sym);
    auto Prop = std::make_unique<TProperties>(this, Document->FUseQuirksMode, Document->PixelsPerInch());
    Prop->PropSym = Sym;
    Prop->Inherit(Tag, *Last());
    TProperties& Pushed = *Prop;
    Add(std::move(Prop));
    Pushed.Combine(Document->Styles.get(), Sym, Tag, APseudo, Properties, Attributes, Count() - 2);
    return true;
}

void THtmlPropStack::PopAProp(TElemSymb Sym) {
    int32_t Found = Count() - 1;
    while (Found >= 1 && Items(Found)->PropSym != Sym) --Found;
    if (Found < 1) return;
    if (Document && Items(Found)->HasBorderStyle()) Document->ProcessInlines(SIndex, Items(Found), false);
    Delete(Found);
    if (Found < 2) return;
    TStyleList* Styles = Document ? Document->Styles.get() : nullptr;
    for (int32_t I = Found; I < Count(); ++I) Items(I)->Update(*Items(I - 1), Styles, I);
}

THtmlStyleList::THtmlStyleList(ThtDocument* ADocument) : Document(ADocument) {
    SetUseQuirksMode(ADocument->FUseQuirksMode);
}

void THtmlStyleList::NoteHoverRule(bool Value) { Document->LinksActive = Value; }

void ThtDocument::ClearLists() {
    PanelList.Clear();
    FormControlList.Clear();
}

void ThtDocument::SetBackground(TColor ABackground) {
    BackGround = ABackground;
    if (OnBackgroundChange) OnBackgroundChange(this);
}

void ThtDocument::SetBackgroundImage(const String& Name, const PtPositionRec& APrec) {
    BackgroundImageName = Name;
    BackgroundImageLoaded = false;
    BackgroundImagePosition = APrec;
}

void ThtDocument::SetFonts(const String& Name, const String& PreName, int32_t ASize, TColor AColor,
                           TColor AHotSpot, TColor AVisitedColor, TColor AActiveColor, TColor ABackground,
                           bool LnksActive, bool LinkUnderLine, int32_t ACodePage, TFontCharset ACharSet,
                           int32_t MarginHeight, int32_t MarginWidth) {
    Styles->SetPixelsPerInch(FPixelsPerInch);
    Styles->Initialize(Name, PreName, ASize, AColor, AHotSpot, AVisitedColor, AActiveColor, LinkUnderLine,
                       ACodePage, ACharSet, MarginHeight, MarginWidth);
    for (size_t I = 1; I < FontConv.size(); ++I) {
        FontConv[I] = FontConvBase[I] * ASize / 12;
        PreFontConv[I] = PreFontConvBase[I] * ASize / 12;
    }
    PreFontName = PreName;
    HotSpotColor = AHotSpot;
    LinkVisitedColor = AVisitedColor;
    LinkActiveColor = AActiveColor;
    LinksActive = LnksActive;
    SetBackground(ABackground);
}
