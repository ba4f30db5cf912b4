// The handler of a PRE element: its content is read character by character,
// so that white space and line ends stay; every line becomes a
// preformatted section of its own in the PRE's block. Only font and phrase
// markup, links, breaks, objects, form controls, maps, scripts, styles,
// paragraphs and forms are recognised inside; every other tag is dropped.
#include "html/input/StyleUn.h"
#include "html/parser/InlineSymbols.h"
#include "html/parser/ReadHTML.h"

namespace {

// Inside a PRE a FONT end tag closes only a FONT opened there.
const TElemSymbSet PreInlineEnds = PlainInlineEnds - TElemSymbSet{FontEndSy};

const TElemSymbSet PreReplacedObjects{ImageSy, PanelSy, IFrameSy, ProgressSy, MeterSy};
const TElemSymbSet PreFormControls{TextAreaSy, SelectSy, InputSy};

// The symbols that end a PRE.
const TElemSymbSet PreEndSymbols{PreEndSy, TableSy, THEndSy, TDEndSy};

}  // namespace

class THtmlParser::TPreReader {
public:
    explicit TPreReader(THtmlParser& AParser) : P(AParser) {}

    void Read();

private:
    // The line's characters go into the open section.
    void Flush();
    // A new line section; Section must be closed.
    void OpenLine(bool FirstItem);
    void NewLine();
    // A line end straight after a tag is part of the tag.
    void SkipLineEnd();
    void BeginElement(TElemSymb Sym);
    void EndElement(TElemSymb Sym);
    void EndInlineElement(TElemSymb EndSym);
    // Puts Block into the current cell and opens its first line.
    TBlock* OpenBlock(TElemSymb Sym);
    void EndParagraph();
    void EndForm();
    // Handles the tag just read; true when it ends the PRE.
    bool ReadTag();
    void ReadBreak();
    void ReadPage();
    void ReadObject();
    void ReadParagraph();
    void ReadForm();
    void RemoveEmptyEdgeLines();

    THtmlParser& P;
    TTokenObj Token;  // the characters of the current line since the last flush
    int32_t PreIndex = 0;
    TBlock* PreBlock = nullptr;
    ThtWhiteSpaceStyle WhiteSpace = wsNormal;
    TBlock* Paragraph = nullptr;  // a P opened inside, while open
    TBlock* Form = nullptr;       // a FORM opened inside, while open
};

void THtmlParser::TPreReader::Flush() {
    P.Section->AddTokenObj(Token);
    Token.Clear();
}

void THtmlParser::TPreReader::OpenLine(bool FirstItem) {
    P.Section = new TPreFormated(P.SectionList, nullptr, P.FPropStack->Last(), P.CurrentURLTarget.get(), FirstItem);
}

void THtmlParser::TPreReader::NewLine() {
    Flush();
    P.FinishSection();
    OpenLine(false);
}

void THtmlParser::TPreReader::SkipLineEnd() {
    if (P.LCh == 13) P.NextParserChar();
}

void THtmlParser::TPreReader::BeginElement(TElemSymb Sym) {
    Flush();
    P.PushElementProperties(Sym, P.Attributes);
}

void THtmlParser::TPreReader::EndElement(TElemSymb Sym) {
    P.FPropStack->PopAProp(Sym);
    Token.Clear();
}

void THtmlParser::TPreReader::EndInlineElement(TElemSymb EndSym) {
    Flush();
    P.FPropStack->PopAProp(StartSymbolOf(EndSym));
    P.Section->ChangeFont(P.FPropStack->Last());
}

TBlock* THtmlParser::TPreReader::OpenBlock(TElemSymb Sym) {
    P.PushElementProperties(Sym, P.Attributes);
    auto* Block = CreateNode<TBlock>(P.SectionList, &P.Attributes, P.FPropStack->Last()).release();
    P.OpenBlock(Block);
    return Block;
}

void THtmlParser::TPreReader::EndParagraph() {
    Flush();
    if (P.Section->Len == 0) {
        P.Section->CheckFree();
        delete P.Section;
    } else {
        P.SectionList->Add(P.Section, P.TagIndex);
    }
    P.Section = nullptr;
    P.FPropStack->PopAProp(PSy);
    P.SectionList = Paragraph->OwnerCell();
    Paragraph = nullptr;
}

void THtmlParser::TPreReader::EndForm() {
    P.FPropStack->Document->FCurrentForm = nullptr;
    if (P.Section) {
        Flush();
        P.FinishSection();
    }
    Token.Clear();
    P.FPropStack->PopAProp(FormSy);
    P.SectionList = Form->OwnerCell();
    Form = nullptr;
}

void THtmlParser::TPreReader::Read() {
    P.FinishSection();
    P.PushElementProperties(PreSy, P.Attributes);
    PreIndex = P.PropStackIndex();
    PreBlock = CreateNode<TBlock>(P.SectionList, &P.Attributes, P.FPropStack->Last()).release();
    const Variant& Mode = P.FPropStack->Last()->Props[piWhiteSpace];
    if (!VarIsText(Mode) || !ParseWhiteSpaceStyle(Mode.AsString(), WhiteSpace)) WhiteSpace = wsNormal;
    P.OpenBlock(PreBlock);
    OpenLine(true);

    for (bool Done = false; !Done;) {
        const Char C = P.LCh;
        if (C == 0) {
            Done = true;
        } else if (C >= 1 && C <= 8) {
            P.NextParserChar();
        } else if (C == 13) {
            NewLine();
            P.NextParserChar();
        } else if (C == L'<') {
            Done = ReadTag();
        } else {
            P.CollectStyledText(Token, WhiteSpace);
        }
    }

    if (Form) {
        EndForm();
    } else {
        Flush();
        P.FinishSection();
    }
    RemoveEmptyEdgeLines();
    P.Section = nullptr;
    while (P.PropStackIndex() >= PreIndex) P.PopProp();
    P.SectionList = PreBlock->OwnerCell();
    if (P.Sy == PreEndSy || P.LCh == 0) P.NextSymbol();
}

void THtmlParser::TPreReader::RemoveEmptyEdgeLines() {
    TCellBasic& Cell = *PreBlock->MyCell;
    const auto RemoveIfEmpty = [&Cell](int32_t Index) {
        auto* Line = dynamic_cast<TSection*>(Cell[Index]);
        if (!Line || Line->Len != 0) return;
        Line->CheckFree();
        Cell.Delete(Index);
    };
    if (Cell.Count() > 0) RemoveIfEmpty(0);
    if (Cell.Count() > 0) RemoveIfEmpty(Cell.Count() - 1);
}

bool THtmlParser::TPreReader::ReadTag() {
    P.NextSymbol();
    const TElemSymb Sy = P.Sy;
    if (PlainInlineStarts.Contains(Sy)) {
        BeginElement(Sy);
        P.OpenInlineBox();
        P.Section->ChangeFont(P.FPropStack->Last());
    } else if (PreInlineEnds.Contains(Sy)) {
        EndInlineElement(Sy);
    } else if (PreReplacedObjects.Contains(Sy)) {
        BeginElement(Sy);
        P.AddReplacedObject(Sy);
        EndElement(Sy);
    } else if (PreFormControls.Contains(Sy)) {
        BeginElement(Sy);
        P.AddFormControl(Sy);
        EndElement(Sy);
    } else {
        switch (Sy) {
        case StringSy:  // a "<" that starts no tag
            Token.AddUnicodeChar(L'<', P.TagIndex);
            break;
        case StyleSy:
            P.ParseStyleSheet(P.LCh, P.Doc, String(), String(), false);
            if (P.Sy == StyleSy) P.NextSymbol();  // the end tag the sheet stopped at
            break;
        case ScriptSy:
            P.CollectScriptText(P.FPropStack->Document->ScriptEvent);
            break;
        case FontSy:
        case BaseFontSy:
            Flush();
            P.ParseFontElement(Sy, true);
            P.Section->ChangeFont(P.FPropStack->Last());
            break;
        case FontEndSy:
            // Only a FONT opened inside the PRE closes here.
            if (P.PropStackIndex() > PreIndex) {
                P.FPropStack->PopAProp(FontSy);
                Flush();
                P.Section->ChangeFont(P.FPropStack->Last());
            }
            break;
        case BRSy:
            ReadBreak();
            break;
        case PageSy:
            ReadPage();
            break;
        case MapSy:
            P.ParseMap();
            break;
        case ObjectSy:
            ReadObject();
            break;
        case ASy:
            Flush();
            P.ParseAnchor();
            break;
        case AEndSy:
            Flush();
            P.CloseAnchor();
            break;
        case PSy:
            ReadParagraph();
            break;
        case PEndSy:
            if (Paragraph) {
                EndParagraph();
                OpenLine(true);
            }
            break;
        case FormSy:
            ReadForm();
            break;
        case FormEndSy:
            if (Paragraph) EndParagraph();
            if (Form) EndForm();
            if (!P.Section) OpenLine(true);
            break;
        default:
            return PreEndSymbols.Contains(Sy);
        }
    }
    return false;
}

void THtmlParser::TPreReader::ReadBreak() {
    Flush();
    P.FinishSection();
    P.PushElementProperties(BRSy, P.Attributes);
    bool Before, After, Intact;
    P.FPropStack->Last()->GetPageBreaks(Before, After, Intact);
    if (Before || After)
        P.SectionList->Add(CreateNode<TPage>(P.SectionList, nullptr, P.FPropStack->Last()).release(), P.TagIndex);
    P.FPropStack->PopAProp(BRSy);
    OpenLine(false);
    SkipLineEnd();
}

void THtmlParser::TPreReader::ReadPage() {
    Flush();
    P.FinishSection();
    P.SectionList->Add(CreateNode<TPage>(P.SectionList, nullptr, P.FPropStack->Last()).release(), P.TagIndex);
    OpenLine(false);
}

void THtmlParser::TPreReader::ReadObject() {
    Flush();
    TReadingPosition Saved{};
    P.ParseObjectElement(Saved);
    // The symbol that ended the OBJECT is read again, as PRE text.
    P.ReturnTo(Saved);
    SkipLineEnd();
}

void THtmlParser::TPreReader::ReadParagraph() {
    if (Paragraph) {
        EndParagraph();
    } else if (Token.Count() > 0 || P.Section->Len > 0) {
        // A line holding text, flushed before or not, is kept.
        Flush();
        P.FinishSection();
    } else {
        P.Section->CheckFree();
        delete P.Section;
        P.Section = nullptr;
    }
    SkipLineEnd();
    Paragraph = OpenBlock(PSy);
    OpenLine(true);
}

void THtmlParser::TPreReader::ReadForm() {
    if (Paragraph) EndParagraph();
    if (Form) {
        EndForm();
    } else if (P.Section) {
        Flush();
        P.FinishSection();
    }
    Form = OpenBlock(FormSy);
    if (ThtDocument* Document = P.FPropStack->Document)
        Document->FCurrentForm = new THtmlForm(Document, &P.Attributes);
    OpenLine(true);
}

void THtmlParser::ParsePreformatted() {
    TPreReader(*this).Read();
}
