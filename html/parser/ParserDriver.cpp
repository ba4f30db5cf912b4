// The parser's driver: the set-up of a parse, the link count that comes
// first, the dispatcher that hands every symbol to its element's handler,
// the BODY element, plain text, and the DOCTYPE test for quirks mode.
#include <algorithm>
#include <utility>

#include "html/css/StyleSheets.h"
#include "html/input/StyleUn.h"
#include "html/parser/ReadHTML.h"

namespace {

// The value that stands for no background color. PushHtmlElementProps tests for it before it hands
// a color to the document.
constexpr TColor NoColor = 0x1FFFFFFF;  // clNone
// More links than this keep a page's links out of the tab order.
constexpr int32_t TabbedLinksLimit = 400;

// A colon is not in the set. So "about:legacy-compat" gives the word "about" and a system address
// gives "http", while "-//W3C//DTD" and "4.01" are each read as one word.
bool IsDocTypeWordChar(Char C) {
    return (C >= L'A' && C <= L'Z') || (C >= L'a' && C <= L'z') || (C >= L'0' && C <= L'9') || C == L'-' || C == L'.' ||
           C == L'/' || C == L'_';
}

// The size test must come first: with a shorter S the subtraction of the unsigned sizes would wrap
// around.
bool EndsWith(const String& S, const wchar_t* Tail) {
    const String T(Tail);
    return S.size() >= T.size() && S.compare(S.size() - T.size(), T.size(), T) == 0;
}

// With 0 as the last position allowed, rfind compares at the start of S only and does not search
// the rest.
bool StartsWith(const String& S, const wchar_t* Head) { return S.rfind(Head, 0) == 0; }

// The symbols the dispatcher hands to the inline, block and list handlers.
const TElemSymbSet InlineElementSymbols = SymbolRange(StyleSy, BaseFontSy) | SymbolRange(HRSy, MapSy) |
                                          SymbolRange(PageSy, ObjectEndSy) | SymbolRange(SpanSy, AEndSy) |
                                          SymbolRange(H1Sy, H6EndSy) | SymbolRange(LabelSy, SelectSy) |
                                          SymbolRange(ButtonSy, TextAreaEndSy) | TElemSymbSet{PreSy, TableSy};
const TElemSymbSet BlockElementSymbols = SymbolRange(ArticleSy, AsideSy) | SymbolRange(HGroupSy, BlockQuoteSy) |
                                         TElemSymbSet{DivSy, CenterSy, FormSy, FieldsetSy, LegendSy};

// The symbols whose handlers finish the open section before anything else
// when the property stack has room.
const TElemSymbSet SectionFinishingSymbols =
    BlockElementSymbols | ListElementSymbols | SymbolRange(H1Sy, H6Sy) | TElemSymbSet{PSy};

}  // namespace

// ---- Set-up and clean-up -------------------------------------------------------

void THtmlParser::BeginDocument(ThtDocument* Document, TIncludeType AIncludeEvent) {
    SectionList = Document;
    FUseQuirksMode = Document->FUseQuirksMode;
    FPixelsPerInch = Document->PixelsPerInch();
    FPropStack->Document = Document;
    CallingObject = Document->TheOwner;
    IncludeEvent = std::move(AIncludeEvent);

    // The stack is emptied and given one entry of default properties. The code below and the
    // handlers take Last() for granted, so this entry must be there before the first node is made.
    FPropStack->Clear();
    auto Defaults = std::make_unique<TProperties>(FPropStack, FUseQuirksMode, FPixelsPerInch);
    if (const TProperties* Def = Document->Styles->DefProp()) Defaults->CopyDefault(*Def);
    FPropStack->Add(std::move(Defaults));
    FPropStack->SIndex = -1;
    if (CallingObject) CallingObject->SetCodePage(FPropStack->Last()->CodePage());

    // A body block without attributes, made before any tag is read so that content without a BODY
    // tag has a place to go. ParseBody replaces it when a BODY tag comes before any content.
    BodyBlock = CreateNode<TBodyBlock>(SectionList, nullptr, FPropStack->Last()).release();
    SectionList->Add(BodyBlock, TagIndex);
    SectionList = BodyBlock->MyCell.get();

    CurrentURLTarget = std::make_unique<TUrlTarget>();
    OpenSection(nullptr, true, false);
    Attributes.Clear();
    ResetReadingState();
}

// Runs at the start of a parse and again after the link count, which has sent the tokenizer
// through the page. It also ends the counting mode by clearing LinkSearch. FPropStack->Document
// must be set by then.
void THtmlParser::ResetReadingState() {
    InHref = false;
    BaseFontSize = 3;
    FBase.clear();
    FBaseTarget.clear();
    FPropStack->Document->FCurrentStyle = {};
    FPropStack->Document->FCurrentForm = nullptr;
    InScript = false;
    SetNoBreak(false);
    InComment = false;
    ListLevel = 0;
    TableLevel = 0;
    LinkSearch = false;
}

// Closes a parse, whether it succeeded or failed. The open section is not in its list yet, so it
// is added here. The document's stack must be cleared before FPropStack goes back to the parser's
// own, or the wrong stack would be emptied.
void THtmlParser::EndDocument() {
    Attributes.Clear();
    if (Section && SectionList) SectionList->Add(Section, TagIndex);
    Section = nullptr;
    FPropStack->Clear();
    CurrentURLTarget.reset();
    FPropStack = &FOwnPropStack;
}

// Included documents still open are dropped first, so Position must have been taken in the
// outermost one. LCh is not set back: the caller has to read the next character itself.
void THtmlParser::RewindTo(int32_t Position, TLastChar ALastChar) {
    while (!DocStack.empty()) PopDoc();
    Doc->SetPosition(Position);
    LastChar = ALastChar;
}

// ---- Whole documents -----------------------------------------------------------------

void THtmlParser::ParseHtml(ThtDocument* ASectionList, TIncludeType AIncludeEvent, TSoundType ASoundEvent,
                            TMetaType AMetaEvent, TLinkType ALinkEvent, ThtMediaQueryEvent AMatchMediaQuery) {
    // Held until the function returns, so it spans the handlers' work as well as EndDocument, on
    // the failing path too.
    const TSlotStore::TMaking Making(ASectionList->NodeStore);
    if (FIsXHTML) ScanXmlPrologue();
    FPropStack = &ASectionList->FPropStack;
    try {
        BeginDocument(ASectionList, std::move(AIncludeEvent));
        // 400 links leave StopTab false, 401 set it.
        ASectionList->StopTab = CountLinks() > TabbedLinksLimit;
        // The events are set only after the count, because CountLinks sets the sound, meta and
        // link events to null. Set earlier, they would be lost for the main pass.
        SoundEvent = std::move(ASoundEvent);
        MetaEvent = std::move(AMetaEvent);
        LinkEvent = std::move(ALinkEvent);
        MatchMediaQuery = std::move(AMatchMediaQuery);
        try {
            // The count left the reading position at the start and Sy at OtherChar. The first
            // character is read here, and the dispatcher, which looks at Sy before it reads a
            // symbol, then fetches the first one.
            NextParserChar();
            ParseElementsUntil({});
        } catch (const Exception&) {
            // A handler's error: the document keeps what was built.
        }
    } catch (...) {
        // Reached by errors in the set-up and by those that are not an Exception. The document's
        // stack is let go before the error travels on to the caller.
        EndDocument();
        throw;
    }
    EndDocument();
}

// Works in two stages: a quick look at the bare characters, then a run of the tokenizer only if
// that look can't rule out too many links. The result serves only for the comparison with
// TabbedLinksLimit: it is 0 when the quick look settles the matter and stops at 401 otherwise.
int32_t THtmlParser::CountLinks() {
    const int32_t SavedSIndex = FPropStack->SIndex, SavedPosition = Doc->Position();
    const TLastChar SavedLastChar = LastChar;
    LinkSearch = true;
    SoundEvent = nullptr;
    MetaEvent = nullptr;
    LinkEvent = nullptr;
    int32_t Count = 0;
    try {
        // The quick look moves the reading position, so the state is kept for the tokenizer to
        // begin from the same place.
        const TBuffer::TReadState Start = Doc->ReadState();
        if (MayHoldMoreLinks(TabbedLinksLimit)) {
            Doc->SetReadState(Start);
            NextParserChar();
            for (NextSymbol(); Sy != EofSy; NextSymbol()) {
                TAttribute* Href;
                // Only an A tag with an HREF counts, not a mere anchor name. The loop ends at the
                // 401st, since a higher number would change nothing.
                if (Sy == ASy && Attributes.Find(HrefSy, Href) && ++Count > TabbedLinksLimit) break;
            }
        }
    } catch (const std::exception&) {
        // The count ends where reading failed; the main pass meets it again.
    }
    // All that the count moved is put back, so that the main pass starts as if nothing had been
    // read.
    FPropStack->SIndex = SavedSIndex;
    RewindTo(SavedPosition, SavedLastChar);
    Sy = OtherChar;
    ResetReadingState();
    return Count;
}

namespace {

// The starts of links in a text read character by character: "<a" or "<A"
// before a character that ends a tag name, each counted once "href" in any
// case follows it, and "<!--#" where documents may be included.
class TLinkStarts {
public:
    // vdMore means the tokenizer has to count, vdNoMore that the text ended with no more links
    // than the limit, and vdReadOn that nothing is settled yet.
    enum TVerdict { vdReadOn, vdMore, vdNoMore };

    TLinkStarts(int32_t Limit, bool Includes) : FLimit(Limit), FIncludes(Includes) {}

    // Looks at C together with the characters before it, and only then stores C. In "<a href" the
    // blank after "<a" sets FStarted and the "f" counts the link; in "<abbr" the "b" is a name
    // character, so nothing starts.
    TVerdict Read(Char C) {
        if (Before(2) == L'<' && IsA(Before(1)) && !IsNameChar(C)) FStarted = true;
        if (C == 0) return vdNoMore;
        // The constant is "<!--" as four 16-bit characters. What an included document holds can't
        // be seen from here, so the answer is at once that there may be more.
        if (C == L'#' && FIncludes && FLast == 0x003C'0021'002D'002D) return vdMore;
        Pass(C);
        // "href" in any case: only the letters' capitals give their small
        // letters with the 0x20 bit set.
        constexpr uint64_t Href = 0x0068'0072'0065'0066, SmallBits = 0x0020'0020'0020'0020;
        if (FStarted && (FLast | SmallBits) == Href) {
            // Cleared so that another "href" counts only after a new link start. The word is not
            // checked to be an attribute, so "href" in the text after "<a name=x>" counts too; the
            // tokenizer's count sorts that out.
            FStarted = false;
            if (++FLinks > FLimit) return vdMore;
        }
        return vdReadOn;
    }

    // How many of the Count characters from Chars on Read would only pass
    // along: those before the next one that may start or count a link.
    int32_t Uneventful(const TBuffChar* Chars, int32_t Count) const {
        if (FIncludes) return 0;  // any "<!--" may come before a "#"
        int32_t I = 0;
        // With a link start pending, only the end of the text or an "f" matters, because Read
        // recognizes "href" at its last letter. Another "<a" on the way changes nothing, as
        // FStarted is already set.
        if (FStarted) {
#ifdef __SSE2__
            const auto EndOrF = [](__m128i These, __m128i) {
                return _mm_or_si128(LanesEqual(These, 0), LanesEqualFolded(These, L'f'));
            };
            if (FindMarkedByEights(Chars, Count, I, EndOrF)) return I;
#endif
            while (I < Count && Chars[I] != 0 && (Chars[I] | 0x20) != L'f') ++I;
        } else if (Before(1) != L'<' && !(Before(2) == L'<' && IsA(Before(1)))) {
            // A "<" before any character but an A passes along; one that
            // ends the characters is met again through Before(1).
#ifdef __SSE2__
            const auto EndOrLinkStart = [](__m128i These, __m128i Next) {
                // Marks a "<" only where the character after it is an A in either case, the same
                // test as in the plain loop below.
                const __m128i LinkStart = _mm_and_si128(LanesEqual(These, L'<'), LanesEqualFolded(Next, L'a'));
                return _mm_or_si128(LanesEqual(These, 0), LinkStart);
            };
            if (FindMarkedByEights(Chars, Count, I, EndOrLinkStart)) return I;
#endif
            for (; I < Count && Chars[I] != 0; ++I)
                if (Chars[I] == L'<' && I + 1 < Count && IsA(Chars[I + 1])) break;
        }
        // For "x <a href" the first call gives 2. The "<", the "a" and the blank then go through
        // Read one by one, because each later call sees the "<" or "<a" just behind it and gives
        // 0. From there on the search is for the "f".
        return I;
    }

    // Count characters from Chars on, each only passed along.
    void PassAll(const TBuffChar* Chars, int32_t Count) {
        // FLast holds just four characters, so the earlier ones would be pushed out anyway: of 10
        // characters only those at 6 to 9 are stored. With fewer than four, older characters stay
        // in front of them.
        for (int32_t I = std::max(0, Count - 4); I < Count; ++I) Pass(Chars[I]);
    }

private:
    static bool IsA(Char C) { return C == L'a' || C == L'A'; }
    static bool IsNameChar(Char C) { return THtmlParser::IsLetter(C) || IsDigit(C) || C == L'_'; }
    // The character read N places back: 1 is the last one read.
    Char Before(int32_t N) const { return static_cast<Char>(FLast >> (16 * (N - 1)) & 0xFFFF); }
    // The oldest character falls off the top. The cast keeps a wider Char from spilling into the
    // bits of its neighbours.
    void Pass(Char C) { FLast = FLast << 16 | static_cast<uint16_t>(C); }

    const int32_t FLimit;
    const bool FIncludes;
    int32_t FLinks = 0;
    bool FStarted = false;  // a link's start read, its "href" not yet
    uint64_t FLast = 0;     // the last four characters read, the latest lowest
};

}  // namespace

// True if the rest of the text may hold more than Limit links or includes a document, false if its
// end came first. One TLinkStarts serves all the runs of characters, so a link start split between
// two runs is still found. The reading position is not put back; CountLinks does that.
bool THtmlParser::MayHoldMoreLinks(int32_t Limit) {
    TLinkStarts Starts(Limit, IncludeEvent != nullptr);
    for (;;) {
        // The characters decoded ahead are read where they lie.
        const TBuffChar* Chars;
        const int32_t* Ends;
        const int32_t Count = Doc->DecodedAhead(Chars, Ends);
        // With nothing decoded ahead, one character is taken through NextChar, and then the
        // decoded ones are asked for again.
        if (Count == 0) {
            if (const auto Verdict = Starts.Read(Doc->NextChar()); Verdict != TLinkStarts::vdReadOn)
                return Verdict == TLinkStarts::vdMore;
            continue;
        }
        // Takes turns between a stretch that can't matter and one character for Read. As Read
        // takes one each time, the loop moves on even when Uneventful gives 0.
        for (int32_t I = 0; I < Count;) {
            const int32_t Passed = Starts.Uneventful(Chars + I, Count - I);
            Starts.PassAll(Chars + I, Passed);
            I += Passed;
            if (I == Count) break;
            if (const auto Verdict = Starts.Read(Chars[I++]); Verdict != TLinkStarts::vdReadOn)
                return Verdict == TLinkStarts::vdMore;
        }
        // The run was read in place, so the document is told only now that it is used up. A return
        // from within the loop leaves this out, which does no harm because the caller sets the
        // position back.
        Doc->SkipDecoded(Count);
    }
}

// Unlike ParseHtml it counts no links, takes no include event and passes every error on to the
// caller, after EndDocument has closed the document.
void THtmlParser::ParseText(ThtDocument* ASectionList) {
    const TSlotStore::TMaking Making(ASectionList->NodeStore);
    FPropStack = &ASectionList->FPropStack;
    try {
        BeginDocument(ASectionList, nullptr);
        // Must follow BeginDocument, whose ResetReadingState clears the flag.
        InScript = true;  // "<" starts nothing
        NextParserChar();
        ParsePlainText();
    } catch (...) {
        EndDocument();
        throw;
    }
    EndDocument();
}

// Puts the whole text into one block with the properties of PRE and makes each line a section of
// its own. Reading starts with the character already in LCh.
void THtmlParser::ParsePlainText() {
    FinishSection();
    PushElementProperties(PreSy, Attributes);
    auto* Block = CreateNode<TBlock>(SectionList, &Attributes, FPropStack->Last()).release();
    OpenBlock(Block);
    const auto NewLine = [this] {
        Section = new TPreFormated(SectionList, nullptr, FPropStack->Last(), CurrentURLTarget.get(), false);
    };
    NewLine();
    TTokenObj Token;
    while (LCh != 0) {
        // A line end finishes the section even if the line is empty: "a", two line ends and "b"
        // give three sections, the middle one without text.
        if (LCh == 13) {
            Section->AddTokenObj(Token);
            Token.Clear();
            SectionList->Add(Section, TagIndex);
            NewLine();
        } else {
            Token.AddUnicodeChar(LCh, FPropStack->SIndex);
            // The token is handed over once it holds 201 characters and the section stays the
            // same, so a line of 500 becomes tokens of 201, 201 and 98.
            if (Token.Count() > 200) {  // a long line grows no token without bound
                Section->AddTokenObj(Token);
                Token.Clear();
            }
        }
        NextParserChar();
    }
    // The last line has no line end to finish it, so it is added here.
    Section->AddTokenObj(Token);
    SectionList->Add(Section, TagIndex);
    // The section now belongs to the list. Without the null, EndDocument would add it a second
    // time.
    Section = nullptr;
    FPropStack->PopAProp(PreSy);
    SectionList = Block->OwnerCell();
}

// ---- The dispatcher ----------------------------------------------------------------

bool THtmlParser::SectionWantedBefore(const TElemSymbSet& StopSet) const {
    // Tells whether a section opened now would be of use. If Sy is about to finish it, it would
    // stay empty. With a full property stack the finishing handlers don't get that far, so only
    // the stop set counts then.
    const bool FinishedAtOnce = StopSet.Contains(Sy) || (SectionFinishingSymbols.Contains(Sy) && !FPropStack->Full());
    if (!FinishedAtOnce) return true;
    // A section that starts in a link joins the link list; one that is kept
    // empty is part of the tree.
    return (CurrentURLTarget && !CurrentURLTarget->URL.empty()) ||
           TSection::KeptEmpty(*SectionList, *FPropStack->Last());
}

// Expects the first symbol in Sy already. A symbol of StopSet ends the loop and stays in Sy for
// the caller; with an empty set the loop runs to the end of the file. Each branch has to read on,
// or the same symbol would come round again without end.
void THtmlParser::ParseElementsUntil(const TElemSymbSet& StopSet) {
    // The HTML element's attributes wait for the first symbol that is not
    // text: its properties open only then.
    std::unique_ptr<TAttributeList> SavedHtmlAttributes;
    do {
        // Tested before the dispatch, so a symbol the caller waits for goes to the caller even if
        // it has a handler here.
        if (StopSet.Contains(Sy)) return;
        if (Sy == StringSy) {
            ParseInlineElement();
        } else if (InlineElementSymbols.Contains(Sy)) {
            PushHtmlElementProps(SavedHtmlAttributes);
            ParseInlineElement();
        } else if (BlockElementSymbols.Contains(Sy)) {
            PushHtmlElementProps(SavedHtmlAttributes);
            ParseBlockElement(Sy, StopSet);
        } else if (ListElementSymbols.Contains(Sy)) {
            PushHtmlElementProps(SavedHtmlAttributes);
            ParseList(Sy, StopSet);
            // The list may have ended at a symbol the caller waits for. That one must stay in Sy;
            // any other is consumed here.
            if (!StopSet.Contains(Sy)) NextSymbol();
        } else {
            ParseOtherSymbol(StopSet, SavedHtmlAttributes);
        }
    } while (Sy != EofSy);
    // Reached only at the end of the file, since a stop symbol has returned above.
    NextSymbol();
}

// The dispatcher's symbols that no range covers.
void THtmlParser::ParseOtherSymbol(const TElemSymbSet& StopSet, std::unique_ptr<TAttributeList>& SavedHtmlAttributes) {
    // The cases that produce content, and BODY, first open the waiting HTML properties. TITLE,
    // BASE, LINK and META leave them waiting, as does a symbol that is just stepped over.
    switch (Sy) {
    case XmlSy:
        SetIsXHTML(true);
        for (int32_t I = 0; I < Attributes.Count(); ++I)
            if (Attributes[I]->Which == EncodingSy) {
                // -1 means the name is not a known character set, and the code page then stays as
                // it is.
                const int32_t CodePage = CodePageOfCharsetName(Attributes[I]->Name);
                if (CodePage != -1) SwitchDocumentCodePage(CodePage);
            }
        NextSymbol();
        break;
    case HtmlSy:
        // The attributes are copied because the next symbol overwrites them. The tag counts only
        // while the body's cell is empty and no table is open; a second HTML tag met while the
        // first still waits takes its place.
        if (BodyBlock->MyCell->Count() == 0 && TableLevel == 0) SavedHtmlAttributes = Attributes.Clone();
        NextSymbol();
        break;
    case TitleElemSy:
        ParseTitle();
        break;
    case BaseSy:
        ParseBaseElement();
        break;
    case LinkElemSy:
        ParseLinkElement();
        break;
    case MetaSy:
        ParseMetaElement();
        break;
    case BgSoundSy:
        PushHtmlElementProps(SavedHtmlAttributes);
        ParseBackgroundSound();
        break;
    case BodySy:
        PushHtmlElementProps(SavedHtmlAttributes);
        ParseBody();
        NextSymbol();
        break;
    case PSy:
        PushHtmlElementProps(SavedHtmlAttributes);
        ParseParagraph(StopSet);
        break;
    case LISy:
        PushHtmlElementProps(SavedHtmlAttributes);
        ParseListItem(liAloneSy, LISy, 1, L'1', false, StopSet);
        break;
    case DDSy:
    case DTSy:
        PushHtmlElementProps(SavedHtmlAttributes);
        ParseListItem(DLSy, Sy, 1, L'1', false, StopSet);
        break;
    case FormEndSy:
        // Controls after the end tag find no current form.
        FPropStack->Document->FCurrentForm = nullptr;
        NextSymbol();
        break;
    default:  // comments, DOCTYPE, HEAD, stray end tags and the like
        NextSymbol();
    }
}

// Takes effect once for each saved list: the pointer is cleared, so the calls for later symbols
// return at the first line. With a full stack the attributes are dropped without a push.
void THtmlParser::PushHtmlElementProps(std::unique_ptr<TAttributeList>& SavedHtmlAttributes) {
    if (!SavedHtmlAttributes) return;
    if (!FPropStack->Full()) PushElementProperties(HtmlSy, *SavedHtmlAttributes);
    SavedHtmlAttributes.reset();
    const TProperties& Top = *FPropStack->Last();
    ThtDocument& Document = *FPropStack->Document;
    // The background of the top entry is also given to the document itself, image and color each
    // only if set.
    if (String Image; Top.GetBackgroundImage(Image) && !Image.empty()) {
        PtPositionRec Position;
        Top.GetBackgroundPos(Top.EmSize(), Top.ExSize(), Position);
        Document.SetBackgroundImage(Image, Position);
    }
    if (const TColor Background = Top.GetBackgroundColor(); Background != NoColor)
        Document.SetBackground(Background | PaletteRelativeFlag());
}

// ---- BODY ------------------------------------------------------------------------------

void THtmlParser::ParseBody() {
    // Only a BODY before any content makes the page's body.
    if (BodyBlock->MyCell->Count() != 0 || TableLevel != 0 || FPropStack->Full()) return;
    ThtDocument& Document = *FPropStack->Document;
    Document.ClearLists();
    // This section was never added to a list, so it is deleted here. The pointer must be cleared
    // at once: an error further on would otherwise make EndDocument add the freed section.
    if (Section) {
        Section->CheckFree();
        delete Section;
        Section = nullptr;
    }
    PushElementProperties(BodySy, Attributes);
    if (!CallingObject) RaiseInvalidCast();  // the margins are the viewer's
    // The viewer's margins hold unless an attribute below replaces them. L serves left and right,
    // T top and bottom.
    int32_t L = CallingObject->MarginWidth(), T = CallingObject->MarginHeight();
    TProperties& Top = *FPropStack->LastToChange();
    // Gives false for text that is no color, and the attribute then has no effect.
    const auto AsColor = [](const TAttribute& A, TColor& Value) { return ParseColorValue(A.Name, false, Value); };
    for (int32_t I = 0; I < Attributes.Count(); ++I) {
        const TAttribute& A = *Attributes[I];
        TColor Value;
        switch (A.Which) {
        case BackgroundSy:
            Top.Assign(L"url(" + A.Name + L")", BackgroundImage);
            break;
        case BGColorSy:
            if (AsColor(A, Value)) Top.Assign(Value | PaletteRelativeFlag(), BackgroundColor);
            break;
        case BGPropertiesSy:
            if (SameText(A.Name, L"fixed")) Top.Assign(L"fixed", BackgroundAttachment);
            break;
        case LeftMarginSy:
        case MarginWidthSy:
            // Values outside the range go to its nearer end: 500 becomes 200 and -5 becomes 0. If
            // both attributes of the pair are given, the later one counts.
            L = std::clamp(A.Value, 0, 200);
            break;
        case TopMarginSy:
        case MarginHeightSy:
            T = std::clamp(A.Value, 0, 200);
            break;
        case LinkSy:
        case VLinkSy:
            if (AsColor(A, Value)) Document.Styles->ModifyLinkColor(A.Which == LinkSy ? L"link" : L"visited", Value);
            break;
        case OLinkSy:
            if (AsColor(A, Value)) {
                Document.Styles->ModifyLinkColor(L"hover", Value);
                Document.LinksActive = true;
            }
            break;
        case TextSy:
            if (AsColor(A, Value)) Top.Assign(Value | PaletteRelativeFlag(), Color);
            break;
        default:
            break;
        }
    }
    // Has to follow the loop, so that it is given the properties with the BODY's own text color in
    // place.
    if (FUseQuirksMode) Document.Styles->FixupTableColor(Top);
    Top.Assign(L, MarginLeft);
    Top.Assign(L, MarginRight);
    Top.Assign(T, MarginTop);
    Top.Assign(T, MarginBottom);

    // The block from BeginDocument was built without the BODY's attributes, so a new one takes its
    // place. SectionList goes up to the owner for the exchange and then down into the new block's
    // cell, where later content goes.
    SectionList = BodyBlock->OwnerCell();
    SectionList->Remove(BodyBlock);
    BodyBlock = CreateNode<TBodyBlock>(SectionList, &Attributes, &Top).release();
    SectionList->Add(BodyBlock, TagIndex);
    SectionList = BodyBlock->MyCell.get();
    OpenSection(nullptr, true, false);
}

// ---- Operations for the element handlers ---------------------------------------------------

String THtmlParser::AlignAttributeValue() const {
    // Case does not matter, and "middle" counts as "center". A missing or unknown value gives an
    // empty string, on which ApplyAlignAttribute leaves the alignment alone.
    TAttribute* Align;
    if (!Attributes.Find(AlignSy, Align)) return String();
    const String Value = LowerCase(Align->Name);
    if (Value == L"left" || Value == L"center" || Value == L"right" || Value == L"justify") return Value;
    return Value == L"middle" ? L"center" : String();
}

void THtmlParser::ApplyAlignAttribute() {
    if (const String Align = AlignAttributeValue(); !Align.empty()) FPropStack->LastToChange()->Assign(Align, TextAlign);
}

void THtmlParser::CloseAnchor() {
    // The link's end is recorded before the target is cleared. An anchor without HREF never set
    // InHref and skips this part, but its properties are popped below all the same.
    if (InHref) {
        CurrentURLTarget->SetLast(FPropStack->Document->LinkList, FPropStack->SIndex);
        CurrentURLTarget->Clear();
        InHref = false;
    }
    // Popped before the section is told, so that Last() there gives the properties that surround
    // the link.
    FPropStack->PopAProp(ASy);
    if (Section) Section->HRef(false, FPropStack->Document, CurrentURLTarget.get(), nullptr, FPropStack->Last());
}

void THtmlParser::SetNoBreak(bool Value) {
    // The flag is kept twice, in the parser and in the document, so it should be changed only
    // through here. The stack may have no document yet.
    FNoBreak = Value;
    if (FPropStack->Document) FPropStack->Document->FNoBreak = Value;
}

// When this gives true the tag has been consumed and the handler must return at once. Nothing was
// pushed, so nothing may be popped; the element's content is then read as if the tag were not
// there.
bool THtmlParser::StepOverPastDepth() {
    if (!FPropStack->Full()) return false;
    NextSymbol();
    return true;
}

// ---- Quirks mode ------------------------------------------------------------------------

bool THtmlParser::ShouldUseQuirksMode() {
    // Reading needs a property stack, so a scratch one stands in for the real one. It is declared
    // before Restore and thus outlives it: by the time it goes, FPropStack points to the real
    // stack again. Restore also puts the reading position back on every way out, errors included.
    THtmlPropStack Scratch;
    struct TRestore {
        THtmlParser& P;
        THtmlPropStack* Stack;
        int32_t Position;
        TLastChar LastChar;
        ~TRestore() {
            P.FPropStack = Stack;
            P.InComment = false;
            P.RewindTo(Position, LastChar);
        }
    } Restore{*this, std::exchange(FPropStack, &Scratch), Doc->Position(), LastChar};

    // Goes from "<" to "<". Only an accepted DOCTYPE gives false. The end of the text, or an HTML,
    // HEAD or BODY tag met first, gives true.
    String Word;
    for (;;) {
        while (LCh != L'<')
            if (ReadDocChar() == 0) return true;
        if (ReadDocChar() == 0) return true;
        if (LCh == L'!') {
            ReadDocChar();
            ReadIdentifier(Word);
            if (!SameText(Word, L"DOCTYPE")) {
                InComment = true;
                ReadDocUntil(L'>');
                InComment = false;
            } else if (DocTypeGivesStandardsMode()) {
                return false;
            }
        }
        ReadIdentifier(Word);
        SkipSpaces();
        const String Upper = UpperCase(Word);
        if (Upper == L"HTML" || Upper == L"HEAD" || Upper == L"BODY") return true;
    }
}

// Stops with LCh on the first character that is not part of a word. Word is empty if that is so
// from the start, and the comparisons of the callers then fail.
void THtmlParser::ReadDocTypeWord(String& Word) {
    Word.clear();
    while (IsDocTypeWordChar(LCh)) {
        Word += LCh;
        ReadDocChar();
    }
}

// Expects LCh just behind the word DOCTYPE. It reads on word by word and gives false at the first
// one that does not fit.
bool THtmlParser::DocTypeGivesStandardsMode() {
    String Word;
    SkipSpaces();
    ReadDocTypeWord(Word);
    if (!SameText(Word, L"HTML")) return false;
    // "html" and ">", with or without blanks between: an HTML5 document.
    while (IsBlank(LCh)) ReadDocChar();
    if (LCh == L'>') return true;
    ReadDocTypeWord(Word);
    if (!SameText(Word, L"PUBLIC") && !SameText(Word, L"SYSTEM")) return false;
    SkipSpaces();
    if (LCh == L'"') ReadDocChar();
    SkipSpaces();
    ReadDocTypeWord(Word);
    if (SameText(Word, L"ABOUT")) return true;  // about:legacy-compat
    if (SameText(Word, L"HTTP")) {
        String Rest;
        // The word ended at the colon, so Rest starts with it and runs to the closing quote. The
        // test for 0 ends the loop if the quote is missing.
        while (LCh != L'"' && LCh != 0) {
            Rest += LCh;
            ReadDocChar();
        }
        // Only the end of the address is compared, in exact case, so the host and the folders
        // before it make no difference.
        for (const wchar_t* Dtd : {L"html40/strict.dtd", L"xhtml1-strict.dtd", L"xhtml-basic11.dtd",
                                   L"xhtml1-transitional.dtd", L"xhtml1-frameset.dtd", L"xhtml11.dtd"})
            if (EndsWith(Rest, Dtd)) return true;
        return false;
    }
    // Example: "-//W3C//DTD XHTML 1.0 Strict//EN" gives the words "-//W3C//DTD", "XHTML" and "1.0"
    // and so standards mode, while "-//W3C//DTD HTML 3.2 Final//EN" fails at "3.2".
    if (!SameText(Word, L"-//W3C//DTD")) return false;
    SkipSpaces();
    ReadDocTypeWord(Word);
    const String Language = UpperCase(Word);
    SkipSpaces();
    ReadDocTypeWord(Word);
    if (Language == L"HTML") return StartsWith(Word, L"4.");  // every HTML 4 version
    if (Language != L"XHTML") return false;
    // In "XHTML Basic 1.1" a word stands before the version, so one more is read to reach the
    // "1.1".
    if (SameText(Word, L"BASIC")) {
        SkipSpaces();
        ReadDocTypeWord(Word);
    }
    return StartsWith(Word, L"1.");
}
