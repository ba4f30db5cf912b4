// The handlers of block-level elements: generic blocks, CENTER, FORM,
// FIELDSET with LEGEND, ADDRESS, paragraphs, line breaks, headings,
// horizontal rules, and lists with their items. Misnested and missing end
// tags are absorbed by the stop sets and by PopAProp, which removes an
// element's properties wherever they stand on the stack.
#include "html/css/StyleSheets.h"
#include "html/parser/ReadHTML.h"

namespace {

// Text-level symbols that every content loop hands to the inline handler.
const TElemSymbSet FormSymbols{LabelSy,  LabelEndSy,  TextAreaSy, SelectSy,
                               ButtonSy, ButtonEndSy, InputSy,    TextAreaEndSy};

const TElemSymbSet ContentSymbolsOfParagraph =
    TElemSymbSet{CommandSy, StringSy,   StyleSy, StyleEndSy, ScriptSy,    ScriptEndSy, BaseFontSy,
                 BRSy,      ImageSy,    PanelSy, IFrameSy,   IFrameEndSy, ProgressSy,  ProgressEndSy,
                 MeterSy,   MeterEndSy, MapSy,   PageSy,     ObjectSy,    ObjectEndSy} |
    SymbolRange(SpanSy, AEndSy) | FormSymbols;

const TElemSymbSet ListItemStopSymbols{EofSy, LISy, DDSy, DTSy, OLEndSy, ULEndSy, DirEndSy, MenuEndSy, DLEndSy};

// The blocks that may stand in a heading.
const TElemSymbSet SectioningSymbols{DivSy, ArticleSy, SectionSy, MainSy, NavSy, AsideSy, HGroupSy, HeaderSy, FooterSy};

const TElemSymbSet HeadingContent = TElemSymbSet{StringSy,      HRSy,    BRSy,       ImageSy,  PanelSy,    ProgressSy,
                                                 ProgressEndSy, MeterSy, MeterEndSy, ObjectSy, ObjectEndSy} |
                                    SymbolRange(StyleSy, BaseFontSy) | SymbolRange(SpanSy, AEndSy) | FormSymbols;

// DEL and INS stand outside: directly in a list they are stepped over.
const TElemSymbSet ListContent =
    TElemSymbSet{StringSy, StyleSy, StyleEndSy, ScriptSy,  BaseFontSy, PageSy, ObjectSy, ObjectEndSy,
                 MarkSy,   TimeSy,  MarkEndSy,  TimeEndSy, ASy,        AEndSy, PreSy,    TableSy} |
    SymbolRange(HRSy, MapSy) | SymbolRange(SpanSy, DfnEndSy) | SymbolRange(H1Sy, H6EndSy) | FormSymbols;

const TElemSymbSet ListBlocks = SectioningSymbols | TElemSymbSet{CenterSy, FormSy};

const TElemSymbSet ListItemContent = TElemSymbSet{StringSy, PageSy, ObjectSy, ObjectEndSy} |
                                     SymbolRange(StyleSy, BaseFontSy) | SymbolRange(BRSy, MapSy) |
                                     SymbolRange(SpanSy, AEndSy) | SymbolRange(H1Sy, H6Sy) | FormSymbols;

const TElemSymbSet ListItemBlocks =
    SectioningSymbols | TElemSymbSet{CenterSy, AddressSy, BlockQuoteSy, FormSy, FieldsetSy};

// The margin a block's bottom takes when its last child's default margin
// was dropped.
constexpr int32_t DefaultParagraphMargin = 14;

}  // namespace

// ---- Shared steps ----------------------------------------------------------------------

void THtmlParser::PushElementProperties(TElemSymb Sym, const TAttributeList& Attr, const String& Pseudo) {
    TAttribute* Style;
    if (!Attr.Find(StyleAttrSy, Style)) {
        FPropStack->PushNewProp(Sym, nullptr, &Attr, Pseudo);
        return;
    }
    FPropStack->PushNewProp(Sym, &StyleDeclarations(Style->Name), &Attr, Pseudo);
}

const TProperties& THtmlParser::StyleDeclarations(const String& Text) {
    if (const auto Kept = FStyleDeclarations.find(Text); Kept != FStyleDeclarations.end()) return *Kept->second;
    auto Declarations = std::make_unique<TProperties>(FUseQuirksMode, FPixelsPerInch);
    ParseStyleAttributeText(Text, Declarations.get());
    return *FStyleDeclarations.emplace(Text, std::move(Declarations)).first->second;
}

void THtmlParser::FinishSection() {
    SectionList->Add(Section, TagIndex);
    Section = nullptr;
}

void THtmlParser::OpenSection(const TAttributeList* Attr, bool FirstItem, bool WithLink) {
    Section =
        new TSection(SectionList, Attr, FPropStack->Last(), WithLink ? CurrentURLTarget.get() : nullptr, FirstItem);
    ++SectionsOpened;
}

void THtmlParser::OpenBlock(TBlock* Block) {
    SectionList->Add(Block, TagIndex);
    SectionList = Block->MyCell.get();
}

void THtmlParser::CloseBlockCollapsingMargins(TBlock* Block) {
    if (Block->MyCell->CheckLastBottomMargin()) {
        Block->MargArray[MarginBottom] = DefaultParagraphMargin;
        Block->BottomAuto = true;
    }
    Block->CollapseNestedMargins();
    SectionList = Block->OwnerCell();
}

void THtmlParser::SkipWhiteSpaceChars() {
    while (LCh == 9 || LCh == 10 || LCh == 12 || LCh == 13 || LCh == L' ') NextParserChar();
}

// ---- Blocks ----------------------------------------------------------------------------

void THtmlParser::ParseBlockElement(TElemSymb Sym, const TElemSymbSet& StopSet) {
    if (StepOverPastDepth()) return;
    switch (Sym) {
    case CenterSy:
        return ParseCenter(StopSet);
    case FormSy:
        return ParseForm(StopSet);
    case FieldsetSy:
        return ParseFieldset(StopSet);
    case LegendSy:
        return ParseLegend(StopSet);
    case AddressSy:
        // An address is a list block whose LI children become items.
        ParseList(AddressSy, StopSet | AddressEndSy);
        if (Sy == AddressEndSy) NextSymbol();
        return;
    default:
        return ParseGenericBlock(Sym, StopSet);
    }
}

void THtmlParser::ParseGenericBlock(TElemSymb Sym, const TElemSymbSet& StopSet) {
    const TElemSymb End = EndSymbolOf(Sym);
    FinishSection();
    PushElementProperties(Sym, Attributes);
    ApplyAlignAttribute();
    auto* Block = CreateNode<TBlock>(SectionList, &Attributes, FPropStack->Last()).release();
    OpenBlock(Block);
    // The section is made once the next symbol shows that it may get content.
    NextSymbol();
    if (SectionWantedBefore(StopSet | End))
        OpenSection(nullptr, true);
    else
        ++SectionsOpened;  // as made and given up, for the list item it may stand in
    ParseElementsUntil(StopSet | End);
    SectionList->Add(Section, TagIndex);
    if (InHref) CloseAnchor();
    FPropStack->PopAProp(Sym);
    CloseBlockCollapsingMargins(Block);
    Section = nullptr;
    if (Sy == End) NextSymbol();
}

void THtmlParser::ParseCenter(const TElemSymbSet& StopSet) {
    // Only the default style sheet centres: the tag's own attributes are
    // not used, and no block is made.
    FinishSection();
    FPropStack->PushNewProp(CenterSy, nullptr, nullptr, String());
    NextSymbol();
    ParseElementsUntil(StopSet | CenterEndSy);
    FinishSection();
    FPropStack->PopAProp(CenterSy);
    if (Sy == CenterEndSy) NextSymbol();
}

void THtmlParser::ParseForm(const TElemSymbSet& StopSet) {
    // A FORM start tag closes an unclosed form and opens the next here.
    do {
        FinishSection();
        PushElementProperties(FormSy, Attributes);
        auto* Block = CreateNode<TBlock>(SectionList, &Attributes, FPropStack->Last()).release();
        OpenBlock(Block);
        if (ThtDocument* Document = FPropStack->Document) Document->FCurrentForm = new THtmlForm(Document, &Attributes);
        NextSymbol();
        ParseElementsUntil(StopSet | FormSy | FormEndSy);
        FinishSection();
        FPropStack->PopAProp(FormSy);
        CloseBlockCollapsingMargins(Block);
        if (Sy != FormEndSy) continue;
        FPropStack->Document->FCurrentForm = nullptr;
        NextSymbol();
    } while (Sy == FormSy);
}

void THtmlParser::ParseFieldset(const TElemSymbSet& StopSet) {
    FinishSection();
    PushElementProperties(FieldsetSy, Attributes);
    ApplyAlignAttribute();
    auto* Block = CreateNode<TFieldsetBlock>(SectionList, &Attributes, FPropStack->Last()).release();
    OpenBlock(Block);
    OpenSection(nullptr, true);
    NextSymbol();
    ParseElementsUntil(StopSet | FieldsetEndSy);
    FinishSection();
    FPropStack->PopAProp(FieldsetSy);
    CloseBlockCollapsingMargins(Block);
    OpenSection(nullptr, true);
    if (Sy == FieldsetEndSy) NextSymbol();
}

void THtmlParser::ParseLegend(const TElemSymbSet& StopSet) {
    FinishSection();
    PushElementProperties(LegendSy, Attributes);
    ApplyAlignAttribute();
    // Directly in a fieldset the legend has a cell of its own; elsewhere
    // its content stays in the current cell.
    auto* Fieldset = dynamic_cast<TFieldsetBlock*>(SectionList->OwnerBlock());
    if (Fieldset) SectionList = Fieldset->FLegend.get();
    OpenSection(nullptr, true);
    NextSymbol();
    ParseElementsUntil(StopSet | LegendEndSy);
    FinishSection();
    FPropStack->PopAProp(LegendSy);
    if (Fieldset) SectionList = Fieldset->MyCell.get();
    OpenSection(nullptr, true);
    if (Sy == LegendEndSy) NextSymbol();
}

void THtmlParser::ParseParagraph(const TElemSymbSet& StopSet) {
    if (StopSet.Contains(PSy) || StepOverPastDepth()) return;
    FinishSection();
    PushElementProperties(PSy, Attributes);
    auto* Block = CreateNode<TBlock>(SectionList, &Attributes, FPropStack->Last()).release();
    OpenBlock(Block);
    OpenSection(&Attributes, true);
    SkipWhiteSpaceChars();
    NextSymbol();
    // Any block-level tag, and any end tag outside the content, closes the
    // paragraph.
    while (!StopSet.Contains(Sy) && ContentSymbolsOfParagraph.Contains(Sy)) {
        if (Sy == CommandSy)
            NextSymbol();
        else
            ParseInlineElement();
    }
    if (Sy == TableSy) Block->MargArray[MarginBottom] = 0;
    FinishSection();
    if (InHref) CloseAnchor();
    FPropStack->PopAProp(PSy);
    SectionList = Block->OwnerCell();
    if (Sy == PEndSy) NextSymbol();
}

void THtmlParser::ParseLineBreak(const TElemSymbSet&) {
    if (StepOverPastDepth()) return;
    PushElementProperties(BRSy, Attributes);
    TAttribute* ClearAttribute;
    const bool Clearing =
        Attributes.Find(ClearSy, ClearAttribute) || FPropStack->Last()->Props[Clear].VarType() == varUString;
    std::unique_ptr<TLineBreak> Break;
    if (Clearing) Break = CreateNode<TLineBreak>(SectionList, &Attributes, FPropStack->Last());
    bool Before, After, Intact;
    FPropStack->Last()->GetPageBreaks(Before, After, Intact);
    FPropStack->PopAProp(BRSy);
    const auto AddPage = [this] {
        SectionList->Add(CreateNode<TPage>(SectionList, nullptr, FPropStack->Last()).release(), TagIndex);
    };
    if (Clearing) {
        if (Section) FinishSection();
        SectionList->Add(Break.release(), TagIndex);
        if (Before || After) {
            AddPage();
            OpenSection(&Attributes, false);
        }
    } else {
        if (!Section) OpenSection(&Attributes, false);
        Section->AddChar(8, TagIndex);  // the line-break mark of the text
        FinishSection();
        if (Before || After) AddPage();
        OpenSection(&Attributes, false);
    }
    NextSymbol();
}

void THtmlParser::ParseHeading() {
    if (StepOverPastDepth()) return;
    const TElemSymb Sym = Sy, End = EndSymbolOf(Sym);
    FinishSection();
    PushElementProperties(Sym, Attributes);
    ApplyAlignAttribute();
    SkipWhiteSpaceChars();
    NextSymbol();
    if (Sy == CenterSy) {  // a CENTER right after the start tag centres the heading
        FPropStack->LastToChange()->Assign(L"center", TextAlign);
        NextSymbol();
    }
    // The block and its section take the attributes current after the
    // look-ahead.
    auto* Block = CreateNode<TBlock>(SectionList, &Attributes, FPropStack->Last()).release();
    OpenBlock(Block);
    OpenSection(&Attributes, true);
    for (;;) {
        if (Sy == CommandSy)
            NextSymbol();
        else if (HeadingContent.Contains(Sy))
            ParseInlineElement();
        else if (Sy == PSy)
            ParseParagraph({});
        else if (SectioningSymbols.Contains(Sy))
            ParseBlockElement(Sy, {End});
        else
            break;
    }
    FinishSection();
    FPropStack->PopAProp(Sym);
    SectionList = Block->OwnerCell();
    if (Sy == End) NextSymbol();
}

void THtmlParser::ParseHorizontalRule() {
    if (StepOverPastDepth()) return;
    FinishSection();
    PushElementProperties(HRSy, Attributes);
    auto Line = CreateNode<THorzLine>(SectionList, &Attributes, FPropStack->LastToChange());
    auto* Block = CreateNode<THRBlock>(SectionList, &Attributes, FPropStack->Last()).release();
    Block->MyHRule = Line.get();
    Block->Align = Line->Align;
    SectionList->Add(Block, TagIndex);
    Block->MyCell->Add(Line.release(), TagIndex);
    FPropStack->PopAProp(HRSy);
    Section = nullptr;
    NextSymbol();
}

// ---- Lists -----------------------------------------------------------------------------

void THtmlParser::ParseList(TElemSymb Sym, const TElemSymbSet& StopSet) {
    if (FPropStack->Full()) return;  // every caller steps over the symbol left
    TElemSymb End = EndSymbolOf(Sym);
    if (End == CommandSy) End = HtmlSy;
    int32_t Number = 1;
    Char IndexType = L'1';
    bool Plain = false;
    TAttribute* A;
    if (Sym == OLSy) {
        if (Attributes.Find(StartSy, A) && A->Value >= 0) Number = A->Value;
        if (Attributes.Find(TypeSy, A) && !A->Name.empty()) IndexType = A->Name[0];
    } else if (Sym == ULSy) {
        const String Type = Attributes.Find(TypeSy, A) ? LowerCase(A->Name) : String();
        Plain = Attributes.Find(PlainSy, A) || Type == L"none" || Type == L"plain";
        if (Type == L"disc") IndexType = L'd';
        if (Type == L"circle") IndexType = L'c';
        if (Type == L"square") IndexType = L's';
    }
    FinishSection();
    PushElementProperties(Sym, Attributes);
    auto* Block = CreateNode<TListBlock>(SectionList, &Attributes, FPropStack->Last()).release();
    OpenBlock(Block);
    NextSymbol();

    // An empty list closed by a list's or a blockquote's end tag, which is
    // left for the caller: only this list's own entry goes.
    if (Sy == BlockQuoteEndSy || Sy == OLEndSy || Sy == ULEndSy || Sy == DirEndSy || Sy == MenuEndSy || Sy == DLEndSy) {
        FPropStack->PopAProp(Sym);
        SectionList = Block->OwnerCell();
        return;
    }

    const bool CountsLevel = ListElementSymbols.Contains(Sym);
    if (CountsLevel) ++ListLevel;
    while (Sy != EofSy && Sy != End && !StopSet.Contains(Sy)) {
        if (ListContent.Contains(Sy)) {
            ParseInlineElement();
        } else if (Sy == PSy) {
            ParseParagraph(StopSet);
        } else if (ListBlocks.Contains(Sy)) {
            ParseBlockElement(Sy, StopSet | ListItemStopSymbols);
        } else if (Sy == AddressSy || Sy == BlockQuoteSy) {
            ParseBlockElement(Sy, StopSet);
        } else if (ListElementSymbols.Contains(Sy)) {
            ParseList(Sy, StopSet);
            if (!StopSet.Contains(Sy)) NextSymbol();
        } else if (Sy == LISy || Sy == DDSy || Sy == DTSy) {
            if (Sy == LISy && Attributes.Find(ValueSy, A) && A->Value != 0) Number = A->Value;
            ParseListItem(Sym, Sy, Number, IndexType, Plain, StopSet);
            if (Number < INT32_MAX) ++Number;  // a VALUE at the top keeps the items after it there
        } else {
            NextSymbol();  // no handler here; the end tag is the caller's
        }
    }
    if (CountsLevel) --ListLevel;
    FinishSection();
    CloseBlockCollapsingMargins(Block);
    if (InHref) CloseAnchor();
    FPropStack->PopAProp(Sym);
}

void THtmlParser::ParseListItem(TElemSymb ListSym, TElemSymb Sym, int32_t Number, Char IndexType, bool Plain,
                                const TElemSymbSet& StopSet) {
    if (StepOverPastDepth()) return;
    SectionList->Add(Section, TagIndex);
    PushElementProperties(Sym, Attributes);
    auto* Item =
        CreateNode<TBlockLI>(SectionList, &Attributes, FPropStack->Last(), ListSym, Plain, IndexType, Number, ListLevel)
            .release();
    OpenBlock(Item);
    OpenSection(nullptr, true);
    const int32_t FirstSection = SectionsOpened;
    SkipWhiteSpaceChars();
    NextSymbol();
    for (bool Ended = false; !Ended;) {
        if (Sy == CommandSy || Sy == PEndSy) {
            NextSymbol();
        } else if (ListItemContent.Contains(Sy)) {
            ParseInlineElement();
        } else if (Sy == PSy) {
            // In a lone item or an address a paragraph ends the item.
            if (ListElementSymbols.Contains(ListSym))
                ParseParagraph({});
            else
                Ended = true;
        } else if (ListItemBlocks.Contains(Sy)) {
            ParseBlockElement(Sy, StopSet);
        } else if (ListElementSymbols.Contains(Sy)) {
            ParseList(Sy, StopSet);
            Item->MyCell->CheckLastBottomMargin();
            NextSymbol();  // the nested list's end tag, or whatever ended it
        } else if (Sy == TableSy) {
            ParseTable();
        } else {
            Ended = true;
        }
    }
    // An empty item keeps its line, and so its marker.
    if (Section && SectionsOpened == FirstSection && Section->Len == 0) Section->AddChar(160, TagIndex);
    FinishSection();
    Item->MyCell->CheckLastBottomMargin();
    Item->CollapseNestedMargins();
    FPropStack->PopAProp(Sym);
    SectionList = Item->OwnerCell();
}
