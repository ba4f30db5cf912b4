/*
 * Holds the state of a whole document around its outermost cell, and the style stack used while
 * its elements are read. Source positions of bordered inlines are noted during reading and turned
 * into cursor positions on first request after a layout, since layout is what numbers the cursors.
 * DoLogic prepares controls and timer, lays out the cell and then fills the position list; Draw
 * paints that layout and finishes with the queued pictures. Mouse handling compares the link and
 * picture found now with those found before. A copy shares the inline list and the picture cache
 * with its source, and FIsCopy keeps it from emptying that list.
 */
#include "html/layout/Document.h"

#include <algorithm>

#include "html/css/BoxValues.h"
#include "html/layout/Lengths.h"
#include "html/pictures/HtmlGlobals.h"
#include "html/pictures/ImageCache.h"

// False means that nothing was pushed. The caller must then leave out the matching PopAProp, which
// would otherwise remove an earlier entry of the same symbol.
bool THtmlPropStack::PushNewProp(TElemSymb Sym, const TProperties* Properties, const TAttributeList* Attributes,
                                 const String& APseudo) {
    if (Full()) return false;
    static const String None;
    const String AClass = Attributes ? Attributes->TheClass() : String();
    const String& AnID = Attributes ? Attributes->TheID() : None;
    const String& ATitle = Attributes ? Attributes->TheTitle() : None;
    TStyleList* Styles = Document->Styles.get();
    // An element without a style attribute or an attribute that styles it
    // gets the entry of the last one alike on the same entries.
    const bool Plain = !Properties && !(Attributes && HasStylingAttribute(*Attributes));
    // The key gathers what goes into a plain entry besides the entries below it. Anything new that
    // influences Combine for such elements has to join it, or an entry made under other conditions
    // could be reused.
    const TCascadeKey Key{.Sym = Sym,
                          .RulesStamp = Styles ? Styles->RulesStamp() : 0,
                          .UseQuirksMode = Document->FUseQuirksMode,
                          .PixelsPerInch = Document->PixelsPerInch(),
                          .Class = AClass,
                          .ID = AnID,
                          .Title = ATitle,
                          .Pseudo = APseudo};
    if (Plain && PushAlike(Key)) return true;
    const String& Tag = ElementNameOfSymbol(Sym);
    std::shared_ptr<TProperties> Prop = NewItem(Document->FUseQuirksMode, Document->PixelsPerInch(), Tag, *Last());
    Prop->PropSym = Sym;
    // Taken before the move, which leaves Prop empty; the object itself lives on in the stack.
    TProperties& Pushed = *Prop;
    Add(std::move(Prop));
    // The new entry is already on the stack, so Count() - 2 is the index of the one below it: with
    // five entries the new one is 4 and its parent 3.
    Pushed.Combine(Styles, Sym, Tag, AClass, AnID, APseudo, ATitle, Properties, Attributes, Count() - 2);
    if (Plain) KeepAlike(Key);
    return true;
}

// The entry need not be on top, as end tags may come in the wrong order. The search goes down to
// index 1, so the base entry at 0 stays, and a symbol that is not found changes nothing.
void THtmlPropStack::PopAProp(TElemSymb Sym) {
    int32_t Found = Count() - 1;
    while (Found >= 1 && Items(Found)->PropSym != Sym) --Found;
    if (Found < 1) return;
    // Has to come before Delete, because the entry's ID is needed to find the inline record that
    // ends here.
    if (Document && Items(Found)->HasBorderStyle()) Document->ProcessInlines(SIndex, Items(Found), false);
    Delete(Found);
    TStyleList* Styles = Document ? Document->Styles.get() : nullptr;
    for (int32_t I = Found; I < Count(); ++I) ItemToChange(I)->Update(*Items(I - 1), Styles, I);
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
    // The base tables hold for size 12: an entry of 24 becomes 20 at size 10. Entry 0 is left
    // alone.
    for (size_t I = 1; I < FontConv.size(); ++I) {
        FontConv[I] = FontConvBase[I] * ASize / 12;
        PreFontConv[I] = PreFontConvBase[I] * ASize / 12;
    }
    PreFontName = PreName;
    HotSpotColor = AHotSpot;
    LinkVisitedColor = AVisitedColor;
    LinkActiveColor = AActiveColor;
    LinksActive = LnksActive;
    // Comes last because it calls OnBackgroundChange, and the handler then finds the new fonts and
    // colours in place.
    SetBackground(ABackground);
}

// ---- TTabOrderList -----------------------------------------------------------------

void TTabOrderList::Insert(const TEntry& Entry) {
    // Equal tab indexes keep their order of arrival: indexes 2, 1, 2 arriving in that order end up
    // as the second, the first and the third entry.
    const auto After = std::upper_bound(FEntries.begin(), FEntries.end(), Entry, [](const TEntry& A, const TEntry& B) {
        return A.TabIndex != B.TabIndex ? A.TabIndex < B.TabIndex : A.Arrival < B.Arrival;
    });
    FEntries.insert(After, Entry);
}

// Matches the address against both pointers of an entry, so AssignTabOrders does not call a
// control that was removed.
void TTabOrderList::Remove(const void* Control) {
    std::erase_if(FEntries, [Control](const TEntry& E) { return E.FormControl == Control || E.TabControl == Control; });
}

void TTabOrderList::AssignTabOrders() {
    int32_t Order = 0;
    for (const TEntry& E : FEntries) {
        if (E.FormControl) E.FormControl->SetTabOrder(Order);
        if (E.TabControl) E.TabControl->SetTabOrder(Order);
        ++Order;
    }
    // The numbers are given out once: a further layout finds the list empty and leaves the tab
    // orders as they are.
    FEntries.clear();
}

// ---- TInlineList -------------------------------------------------------------------

int32_t TInlineList::GetStartB(int32_t I) {
    if (NeedsConverting) ConvertPositions();
    // An index outside the list answers a very large position instead of failing, so a caller may
    // ask for the record after the last one.
    return I >= 0 && I < Count() ? Items(I)->StartB : 99999999;
}

int32_t TInlineList::GetEndB(int32_t I) {
    if (NeedsConverting) ConvertPositions();
    return I >= 0 && I < Count() ? Items(I)->EndB : 99999999;
}

void TInlineList::ConvertPositions() {
    for (int32_t I = 0; I < Count(); ++I) {
        ThtInlineRec& Rec = *Items(I);
        Rec.StartB = Owner->FindDocPos(Rec.StartBDoc, false);
        Rec.EndB = Owner->FindDocPos(Rec.EndBDoc, false);
        // Start and end fall together when an inline holds no text. Moving the start back keeps
        // the range from being empty: 40 to 40 becomes 39 to 40.
        if (Rec.StartB == Rec.EndB) --Rec.StartB;
    }
    NeedsConverting = false;
}

// ---- ThtDocument -------------------------------------------------------------------

ThtDocument::ThtDocument(IHtmlViewer* Owner)
    : TCell(nullptr),
      TheOwner(Owner),
      Styles(std::make_unique<THtmlStyleList>(this)),
      InlineList(std::make_shared<TInlineList>(this)) {
    // Without a parent block the base class leaves FDocument null. The document is its own
    // document, and Append hands this pointer to the sections.
    FDocument = this;
    FPropStack.Document = this;
}

ThtDocument::ThtDocument(const ThtDocument& T, IHtmlViewer* Owner)
    : TCell(nullptr),
      SelB(T.SelB),
      SelE(T.SelE),
      TheOwner(Owner),
      InlineList(T.InlineList),
      ShowImages(T.ShowImages),
      Printing(T.Printing),
      YOff(T.YOff),
      YOffChange(T.YOffChange),
      XOffChange(T.XOffChange),
      NoPartialLine(T.NoPartialLine),
      PrintTableBackground(T.PrintTableBackground),
      PrintBackground(T.PrintBackground),
      PrintMonoBlack(T.PrintMonoBlack),
      BackGround(T.BackGround),
      PreFontName(T.PreFontName),
      HotSpotColor(T.HotSpotColor),
      LinkVisitedColor(T.LinkVisitedColor),
      LinkActiveColor(T.LinkActiveColor),
      ImageCache(T.ImageCache),
      FIDNameList(nullptr),
      FIsCopy(true),
      FPixelsPerInch(T.FPixelsPerInch) {
    FStyleElements = T.FStyleElements;
    // Must precede AddCopiesOf, which passes FDocument to the copied sections; through it they can
    // already ask IsCopy and read the settings taken over from T.
    FDocument = this;
    FUseQuirksMode = T.FUseQuirksMode;
    AddCopiesOf(T);
}

std::unique_ptr<ThtDocument> ThtDocument::CreateCopy(const ThtDocument& T) {
    return std::unique_ptr<ThtDocument>(new ThtDocument(T, T.TheOwner));
}

ThtDocument::~ThtDocument() {
    // A member's destructor runs before the base's: without this the id
    // table would go before the sections that unregister from it. The
    // links go first, so that no section takes its runs out of the list
    // one by one (each removal moves every later link); so does the list of
    // form controls before the forms free them.
    LinkList.Clear();
    TSectionBaseList::Clear();
    FormControlList.Clear();
    HtmlFormList.Clear();
    MapList.Clear();
}

void ThtDocument::Clear() {
    // A copy has no id table, and its inline list is shared, so emptying that list here would take
    // the records away from the source document.
    if (!FIsCopy) {
        FIDNameList->Clear();
        PositionList.Clear();
        InlineList->Clear();
    }
    BackgroundImage = nullptr;
    // The cache finds the picture by name, so its use is given back before the name is emptied,
    // and only when the picture had been loaded.
    if (BackgroundImageLoaded && !BackgroundImageName.empty() && ImageCache)
        ImageCache->DecUsage(Trim(BackgroundImageName));  // cached under the trimmed name
    BackgroundImageName.clear();
    BackgroundImageLoaded = false;
    AniList.clear();
    // DoLogic makes a new timer when it finds none, so the next page gets its own.
    Timer.reset();
    SelB = 0;
    SelE = 0;
    MapList.Clear();
    MissingImages.Clear();
    LinkList.Clear();
    ActiveLink = nullptr;
    ActiveImage = nullptr;
    PanelList.Clear();
    if (!FIsCopy) {
        Styles->Clear();
        Styles->SetUseQuirksMode(FUseQuirksMode);
    }
    TabOrderList.Clear();
    TSectionBaseList::Clear();
    LastNodePlacement = {};
    LastObjectBoxes = {};
    LastSectionValues = {};
    // Emptied first, so that no control takes itself out of it one by one.
    FormControlList.Clear();
    HtmlFormList.Clear();
    FCurrentForm = nullptr;  // an implicit form stays current after its page
    BlockBoxSlots.Clear();
}

int32_t ThtDocument::AddChPosObjectToIDNameList(const String& ID, int32_t SourceIndex) {
    return FIDNameList ? FIDNameList->AddObject(ID, new TChPosObj(this, SourceIndex)) : -1;
}

void ThtDocument::ProcessInlines(int32_t SIndex, const TProperties* Prop, bool Start) {
    if (!Prop) return;
    if (Start) {
        auto Rec = std::make_unique<ThtInlineRec>();
        Rec->StartBDoc = SIndex;
        Rec->IDB = Prop->ID;
        // Stands in as a far-off end until ConvertPositions works out the real one from EndBDoc.
        Rec->EndB = 999999;
        ThtVMarginArray Values;
        Prop->GetVMarginArray(Values);
        int32_t AutoCount = 0;
        ConvertBoxArray(Values, 200, 200, Prop->EmSize(), Prop->ExSize(), 0, AutoCount, Rec->MargArray, FPixelsPerInch);
        InlineList->Add(Rec.release());
        return;
    }
    // Searches from the newest record back, so the end goes to the one opened last under this ID.
    // Without a match nothing is changed.
    for (int32_t I = InlineList->Count() - 1; I >= 0; --I)
        if ((*InlineList)[I]->IDB == Prop->ID) {
            (*InlineList)[I]->EndBDoc = SIndex;
            return;
        }
}

// Walking from the end finds the last listed section that starts at or above Pos: with tops 0, 100
// and 250, Pos 120 gives index 1. On nullptr, TopPos and Index keep their old values.
TSectionBase* ThtDocument::FindSectionAtPosition(int32_t Pos, int32_t& TopPos, int32_t& Index) const {
    for (int32_t I = PositionList.Count() - 1; I >= 0; --I) {
        TSectionBase* Section = PositionList[I];
        if (Section->YPosition() <= Pos) {
            TopPos = Section->YPosition();
            Index = I;
            return Section;
        }
    }
    return nullptr;
}

// A source position that no section answers for counts as the end of the document, so callers do
// not get a negative position.
int32_t ThtDocument::FindDocPos(int32_t SourcePos, bool Prev) const {
    const int32_t Result = TSectionBaseList::FindDocPos(SourcePos, Prev);
    return Result < 0 ? Len : Result;
}

bool ThtDocument::CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const {
    // The place after the last character belongs to no section, so the last position is asked
    // instead and X moved to its right: with Len 50, cursor 50 takes the point of 49 and adds 15.
    const bool Result = TSectionBaseList::CursorToXY(Canvas, std::min(Cursor, Len - 1), X, Y);
    if (Cursor >= Len) X += 15;
    return Result;
}

void ThtDocument::SetYOffset(int32_t Y) {
    YOff = Y;
    // Stays set until the end of the next Draw, which then hides the panels that HideControls
    // marked and the painting did not mark as shown again.
    YOffChange = true;
    HideControls();
}

void ThtDocument::HideControls() {
    for (int32_t F = 0; F < HtmlFormList.Count(); ++F) {
        const TFormControlObjList& Controls = HtmlFormList[F]->ControlList;
        for (int32_t I = 0; I < Controls.Count(); ++I) Controls[I]->ShowIt = false;
    }
    for (int32_t I = 0; I < PanelList.Count(); ++I) PanelList[I]->ShowIt = false;
}

TRect ThtDocument::ViewPort() const {
    if (Printing) return FPageArea;
    return TheOwner ? TheOwner->PaintPanelClientRect() : TRect{0, 0, 0, 0};
}

// Without a viewer there is no visual style: colours stay as given.
void ThtDocument::SetStyleElements(ThtStyleElements Value) {
    if (Value == FStyleElements) return;
    FStyleElements = Value;
    ApplyStyleElements();
}

void ThtDocument::ApplyStyleElements() {
    for (int32_t I = 0; I < FormControlList.Count(); ++I)
        if (IFormControlWindow* Window = FormControlList.GetItem(I)->TheControl())
            Window->SetStyleElements(FStyleElements);
}

TColor ThtDocument::ThemedColor(TColor AColor, ThtStyleElement AStyleElement) const {
    return TheOwner ? TheOwner->ThemedColor(AColor, AStyleElement) : AColor;
}

TColor ThtDocument::ThemedColorToRGB(TColor AColor, ThtStyleElement AStyleElement) const {
    return TheOwner ? TheOwner->ThemedColorToRGB(AColor, AStyleElement) : AColor;
}

ThtguResultType ThtDocument::GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                                    TIDObject*& FormControl, String& ATitle) const {
    ATitle.clear();
    // The sections set ActiveLink and ActiveImage again while they are asked, so both are
    // remembered and emptied first. If nothing lies under the point they stay null, and the old
    // ones lose their hover below.
    TFontObj* const OldLink = ActiveLink;
    TImageObj* const OldImage = ActiveImage;
    ActiveLink = nullptr;
    ActiveImage = nullptr;
    const ThtguResultType Result = TCellBasic::GetURL(Canvas, X, Y, UrlTarg, FormControl, ATitle);
    auto& Links = const_cast<TLinkList&>(LinkList);
    // The panel is repainted only when the link changed, not on every mouse move over the same
    // one. The old link is switched off before the new one is switched on.
    if (LinksActive && ActiveLink != OldLink) {
        if (OldLink) OldLink->SetAllHovers(Links, false);
        if (ActiveLink) ActiveLink->SetAllHovers(Links, true);
        if (TheOwner) TheOwner->InvalidatePaintPanel();
    }
    if (ActiveImage != OldImage && OldImage) OldImage->SetHover(hvOff);
    if (ActiveImage) ActiveImage->SetHover(TheOwner && TheOwner->LeftButtonDown() ? hvOverDown : hvOverUp);
    return Result;
}

void ThtDocument::LButtonDown(bool Down) {
    if (!ActiveImage) return;
    ActiveImage->SetHover(Down ? hvOverDown : hvOverUp);
    if (TheOwner) TheOwner->InvalidatePaintPanel();
}

void ThtDocument::CancelActives() {
    // Asked before the pointers are emptied below, since they tell whether anything needs
    // repainting.
    if ((ActiveLink || ActiveImage) && TheOwner) TheOwner->InvalidatePaintPanel();
    if (ActiveLink) {
        ActiveLink->SetAllHovers(LinkList, false);
        ActiveLink = nullptr;
    }
    if (ActiveImage) {
        ActiveImage->SetHover(hvOff);
        ActiveImage = nullptr;
    }
}

// Takes ownership of Collector and lends it to the sections through CB, where they add their
// selected text; Terminate then gives the result. The collector is deleted on return.
int32_t ThtDocument::CollectSelectedText(TSelTextCount* Collector) {
    std::unique_ptr<TSelTextCount> Owned(Collector);
    CB = Collector;
    // Declared after Owned and so destroyed before it: CB is null again by the time the collector
    // is deleted, even when a section throws.
    struct TForget {
        TSelTextCount*& CB;
        ~TForget() { CB = nullptr; }
    } Forget{CB};
    for (int32_t I = 0; I < Count(); ++I) {
        TSectionBase& Section = *Items(I);
        if (Section.StartCurs >= SelE) break;
        if (SelB < SatAdd(Section.StartCurs, Section.Len)) Section.CopySelectedText();
    }
    return CB->Terminate();
}

int32_t ThtDocument::GetSelLength() {
    return SelB < SelE ? CollectSelectedText(new TSelTextCount) : 0;
}

int32_t ThtDocument::GetSelTextBuf(Char* Buffer, int32_t BufSize) {
    // Without room for even one character nothing is written. With room but no selection, the
    // buffer receives just the closing zero, and the answer 1 counts it.
    if (BufSize < 1) return 0;
    if (SelB < SelE) return CollectSelectedText(new TSelTextBuf(Buffer, BufSize));
    Buffer[0] = 0;
    return 1;
}

void ThtDocument::EnableTimer() {
    if (Timer) Timer->SetEnabled(!AniList.empty());
}

#ifndef _WIN32
// Off Windows no picture animates (GIF pictures are made on Windows only),
// so a tick only sets the interval of the later ones.
void ThtDocument::CheckGIFList(TObject*) {
    if (!FIsCopy && Timer) Timer->SetInterval(40);
}
#endif

int32_t ThtDocument::DoLogic(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t Width, int32_t AHeight, int32_t BlHt,
                             int32_t& ScrollWidth, int32_t& Curs) {
    ++CycleNumber;
    TableNestLevel = 0;
    InLogic2 = false;
    // Keeps the timer off while the sections are being placed; EnableTimer starts it again
    // afterwards if there are animated pictures.
    if (Timer) Timer->SetEnabled(false);
#ifdef _WIN32
    // Painting marks the pictures that may move on.
    for (ThtImage* Image : AniList)
        if (auto* Gif = dynamic_cast<ThtGifImage*>(Image)) Gif->Gif()->ShowIt = false;
#endif
    for (int32_t I = 0; I < HtmlFormList.Count(); ++I) HtmlFormList[I]->SetSizes(Canvas);
    // Layout numbers the cursors anew, so positions converted earlier no longer hold. They are
    // worked out on the next request, when the sections have their new numbers.
    InlineList->NeedsConverting = true;
    TabOrderList.AssignTabOrders();
    const int32_t Result = TCell::DoLogic(Canvas, Y, Width, AHeight, BlHt, ScrollWidth, Curs);
    if (!FIsCopy && !Timer && TheOwner)
        Timer = TheOwner->CreateTimer(50, [this](TObject* Sender) { CheckGIFList(Sender); });
    EnableTimer();
    ActivateTabbingWhenShowing();
    // Needed after the first layout only: the list stays filled until Clear empties it.
    if (!FIsCopy && PositionList.Count() == 0) AddSectionsToList();
    return Result;
}

void ThtDocument::ActivateTabbingWhenShowing() {
    if (!FIsCopy && FormControlList.Count() > 0 && TheOwner && TheOwner->ShowingOnScreen())
        FormControlList.ActivateTabbing();
}

int32_t ThtDocument::Draw(TCanvas* Canvas, const TRect& ARect, int32_t ClipWidth, int32_t X, int32_t Y, int32_t XRef,
                          int32_t YRef) {
    // Turns the bottom of the painted area into document coordinates: a bottom of 800 with the
    // document scrolled by 1200 gives 2000.
    PageBottom = SatAdd(ARect.bottom, YOff);
    PageShortened = false;
    FirstPageItem = true;
    TableNestLevel = 0;
    SkipDraw = false;
    if (Timer) Timer->SetEnabled(false);
    int32_t Result;
    {
        // On a palette display the pictures are drawn through its palette;
        // it is put back however the painting ends.
        struct TPaletteScope {
            IHtmlViewer* Viewer;
            TCanvas* Canvas;
            void* Old;
            ~TPaletteScope() {
                if (Viewer) Viewer->SelectCanvasPalette(Canvas, Old);
            }
        } Palette{nullptr, Canvas, nullptr};
        if (ScreenColorBits <= 8 && TheOwner) {
            Palette.Old = TheOwner->SelectCanvasPalette(Canvas, nullptr);
            // Set only after the palette was selected, so the destructor puts nothing back if no
            // palette was needed or the selection threw.
            Palette.Viewer = TheOwner;
        }
        // Drops entries that a painting cut short may have left behind, whose canvas could be gone
        // by now.
        DrawList.Clear();
        Result = TCell::Draw(Canvas, ARect, ClipWidth, X, Y, XRef, YRef);
        if (DrawList.Count() > 0) {
            // Runs inside the palette scope, so the late pictures use the same palette as the
            // rest, and after TCell::Draw, so they lie on top of it.
            DrawList.DrawImages();
            DrawList.Clear();
            FPrinted = true;
        }
    }
    if (YOffChange) {
        ActivateTabbingWhenShowing();
        for (int32_t I = 0; I < PanelList.Count(); ++I)
            if (!PanelList[I]->ShowIt) PanelList[I]->Hide();
    }
    YOffChange = false;
    XOffChange = false;
    EnableTimer();
    return Result;
}
