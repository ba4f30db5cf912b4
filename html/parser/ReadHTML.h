// The HTML tokenizer and parser: the tokenizer reads a document buffer
// character by character, normalises line ends, removes comments,
// declarations and server blocks, splices in included documents, and groups
// the characters into symbols (end of input, a tag with its attributes, a
// run of text); the parser (html/parser) hands each symbol to the handler
// of its element, which builds the document's sections and blocks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/Classes.h"
#include "frame/SysUtils.h"
#include "html/input/HtmlBuffer.h"
#include "html/input/HtmlSymb.h"
#include "html/input/ParseError.h"
#include "html/input/StyleTypes.h"
#include "html/layout/Document.h"

// Called for an include directive; a document put in IncludedDocument is
// read in place of the directive and freed when exhausted.
using TIncludeType = std::function<void(TObject* Sender, const String& Command, TStrings* Params,
                                        std::unique_ptr<TBuffer>& IncludedDocument)>;

// The host's handlers of BGSOUND, META and LINK elements.
using TSoundType = std::function<void(TObject* Sender, const String& SRC, int32_t Loop, bool Terminate)>;
using TMetaType = std::function<void(TObject* Sender, const String& HttpEq, const String& Name, const String& Content)>;
using TLinkType = std::function<void(TObject* Sender, const String& Rel, const String& Rev, const String& Href)>;

// A set of symbols; as a stop set, a symbol in it ends every element opened
// inside and is left for the element that waits for it.
using TElemSymbSet = TSet<TElemSymb, ElemSymbCount>;

// The symbols from First to Last, both included.
constexpr TElemSymbSet SymbolRange(TElemSymb First, TElemSymb Last) {
    TElemSymbSet Result;
    for (int32_t S = First; S <= Last; ++S) Result.Include(static_cast<TElemSymb>(S));
    return Result;
}
// The lists whose items the list handler numbers.
inline constexpr TElemSymbSet ListElementSymbols{OLSy, ULSy, DirSy, MenuSy, DLSy};

enum TLastChar { lcOther, lcCR, lcLF };

class THtmlParser : public TObject {
public:
    // Doc stays the caller's.
    explicit THtmlParser(TBuffer* ADoc);

    // The next character, past comments, declarations and server blocks.
    // Inline: most characters are plain and decoded ahead, and take one
    // step of the buffer; so does a "<" that the character after it shows
    // to start no comment, declaration or server block.
    void NextParserChar() {
        const auto First = [](const TBuffChar* Chars, int32_t Count) {
            const auto TagStart = [&] { return Chars[0] == L'<' && Count > 1 && Chars[1] != L'!' && Chars[1] != L'%'; };
            return Count > 0 && (IsPlainChar(Chars[0]) || TagStart()) ? 1 : 0;
        };
        if (ReadPlainSpan(First, [](const TBuffChar*, const int32_t*, int32_t) {}) == 0) ReadCaredChar();
    }
    // Inline: mostly there is no blank to skip.
    void SkipSpaces() {
        if (IsBlank(LCh)) SkipBlanks();
    }
    static bool IsBlank(Char C) { return C == 9 || C == 10 || C == 12 || C == 13 || C == L' '; }
    static bool IsLetter(Char C) { return (C >= L'A' && C <= L'Z') || (C >= L'a' && C <= L'z'); }
    bool ReadIdentifier(String& S);
    void NextSymbol();
    void CollectText(TTokenObj& Token) { CollectRun(Token, TBlanks::Fold); }
    void CollectPreText(TTokenObj& Token) { CollectRun(Token, TBlanks::Keep); }
    void CollectStyledText(TTokenObj& Token, ThtWhiteSpaceStyle WhiteSpace);
    // Called with LCh = "&": one character reference or entity as text.
    String DecodeEntity(int32_t CodePage);
    // Reads a TEXTAREA's raw content up to its end tag into Control, one
    // line at a time, and makes it the control's initial value.
    void CollectTextAreaText(TTextAreaFormControlObj& Control);
    // Switches the buffer to the encoding an xml prologue names; the
    // parser reads on from where it stood.
    void ScanXmlPrologue();
    // The source between TitleStart and TitleEnd with its references decoded.
    String Title() const;

    // ---- The parser
    // True when the document asks for quirks mode (no DOCTYPE, or one of
    // an old HTML); the read position is unchanged afterwards.
    bool ShouldUseQuirksMode();
    // Parses the whole buffer into ASectionList; a handler's error ends the
    // parse with what was built so far.
    void ParseHtml(ThtDocument* ASectionList, TIncludeType AIncludeEvent, TSoundType ASoundEvent, TMetaType AMetaEvent,
                   TLinkType ALinkEvent, ThtMediaQueryEvent AMatchMediaQuery);
    // Puts the whole buffer into ASectionList as preformatted text, one
    // section per line.
    void ParseText(ThtDocument* ASectionList);

    const String& Base() const { return FBase; }
    const String& BaseTarget() const { return FBaseTarget; }
    bool UseQuirksMode() const { return FUseQuirksMode; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    // The document's property stack while a parse runs, else nullptr.
    THtmlPropStack* PropStack() const { return FPropStack == &FOwnPropStack ? nullptr : FPropStack; }
    bool NoBreak() const { return FNoBreak; }
    void SetNoBreak(bool Value);
    bool IsXHTML() const { return FIsXHTML; }
    void SetIsXHTML(bool Value) { FIsXHTML = Value; }

    // For the element handlers: hands each symbol to its handler until one
    // of StopSet or the end of the input.
    void ParseElementsUntil(const TElemSymbSet& StopSet);
    int32_t PropStackIndex() const { return FPropStack->Count() - 1; }
    void PopProp() { FPropStack->PopProp(); }
    // The ALIGN attribute of the tag in lower case when it is an alignment
    // ("middle" gives "center"), else empty.
    String AlignAttributeValue() const;
    // The ALIGN attribute becomes the text-align of the top properties.
    void ApplyAlignAttribute();
    // Ends the open link, when there is one, and its properties.
    void CloseAnchor();

    int32_t TitleStart = 0;  // the TITLE's text, set by its handler
    int32_t TitleEnd = 0;

    Char LCh = 0;
    TElemSymb Sy = OtherChar;
    bool IsXhtmlEndSy = false;
    TAttributeList Attributes;
    std::unique_ptr<TTokenObj> LCToken = std::make_unique<TTokenObj>();
    int32_t TagIndex = 0;
    int32_t CharCount = 0;
    bool InComment = false;
    bool InScript = false;
    bool LinkSearch = false;
    TIncludeType IncludeEvent;
    IHtmlViewer* CallingObject = nullptr;
    // The tokenizer reads its source indices and code page from here: the
    // document's stack during a parse, the parser's own otherwise.
    THtmlPropStack* FPropStack = &FOwnPropStack;

private:
    TCharCollection FRunChars;  // the text run being read, reused from run to run
    String FTagName;            // the tag being read, reused from tag to tag
    String FAttrName, FAttrValue;  // the attribute being read, likewise

    // The next character of the buffers, past the ends of included ones;
    // notes where it starts (and counts it for the progress).
    Char ReadRawChar() {
        LastCharStart = Doc->Position();
        if (DocStack.empty()) FPropStack->SIndex = LastCharStart;
        const Char C = Doc->NextChar();
        if (C == 0 && !DocStack.empty()) return ReadPastIncludedEnd();
        if (!LinkSearch && FPropStack->Document) CountProgress(C);
        return C;
    }
    Char ReadPastIncludedEnd();
    // Counts C for the progress, reported every 4096 characters and at the end.
    void CountProgress(Char C) {
        ++CharCount;
        if (C == 0 || CharCount % ProgressStep == 0) ReportProgress();
    }
    static constexpr int32_t ProgressStep = 4096;
    // The next character with tabs as blanks and each line end (CR, LF,
    // CR LF or LF CR) as one CR.
    void ReadNormalizedChar() {
        LCh = ReadRawChar();
        if ((LCh == 10 && LastChar == lcCR) || (LCh == 13 && LastChar == lcLF)) LCh = ReadRawChar();
        switch (LCh) {
        case 9: LCh = L' '; break;
        case 10:
            LCh = 13;
            LastChar = lcLF;
            break;
        case 13: LastChar = lcCR; break;
        default: LastChar = lcOther;
        }
    }
    void SkipBlanks();
    // NextParserChar for a character that needs its care: an end, a
    // control, a tab, a line end or "<", or one not decoded ahead.
    void ReadCaredChar();
    // From LCh = "<" on: the comments, declarations and server blocks
    // that start there, and any that follow them.
    void SkipMarkupDeclarations();
    Char PeekParserChar();
    void PopDoc();
    void ReportProgress();
    void SkipComment();
    void SkipDeclaration();
    void ProcessInclude();
    bool ReadIncludeParameter(String& Name, String& Value);
    void ReadTag();
    // The link count's start tags: links, and STYLE and SCRIPT, after whose
    // ">" the text goes on.
    static bool CountedTagName(std::wstring_view Name) {
        using namespace std::literals;
        return Name == L"A"sv || Name == L"STYLE"sv || Name == L"SCRIPT"sv;
    }
    // One attribute of the tag; false when none follows. Unless Keep, the
    // attribute is read over: no symbol, name, value or number comes back.
    bool ReadAttribute(TAttrSymb& Sym, String& Name, String& Value, int32_t& Num, bool Keep);
    static bool IsAttributeNameChar(Char C) {
        return C == L'$' || C == L'-' || C == L':' || IsDigit(C) || IsLetter(C);
    }
    // Where an attribute written plainly lies in the characters decoded
    // ahead of its first name character: the rest of its name, "=" and a
    // value in quotes or bare (then followed by a blank or ">"), with no
    // blank around "=" and no reference, line end, control or "<".
    struct TPlainAttribute {
        int32_t NameEnd, ValueStart, ValueEnd;
        int32_t Length;  // up to the closing quote or the bare value's end
        bool Quoted;
    };
    // How many of the Count characters from Chars on a value written
    // plainly takes: plain characters but "&", End and OtherEnd.
    static int32_t ValueSpan(const TBuffChar* Chars, int32_t Count, Char End, Char OtherEnd);
    static bool FindPlainAttribute(const TBuffChar* Chars, int32_t Count, TPlainAttribute& At);
    // From LCh, the first name character, on: an attribute written plainly
    // read at once, into Name (upper-cased) and Value when Keep, as
    // ReadAttributeName and ReadAttributeValue would read it; false,
    // nothing read, for any other.
    bool ReadPlainAttribute(String& Name, String& Value, bool Keep);
    // The name, upper-cased onto Name when Keep.
    void ReadAttributeName(String& Name, bool Keep);
    // From after the name: "=" and the value onto Value when Keep; false
    // when no "=" follows.
    bool ReadAttributeValue(TAttrSymb Sym, String& Value, bool Keep);
    // A quoted text from LCh = Quote on, its line ends as LineEnd, onto
    // *Value; read over when Value is nullptr.
    void ReadQuoted(Char Quote, String* Value, const wchar_t* LineEnd);
    // What a run of text makes of its blanks: folded into one space; folded
    // too, but a line end ends the run (pre-line); or kept, a line end
    // ending the run (pre, pre-wrap).
    enum class TBlanks { Fold, FoldInLine, Keep };
    void CollectRun(TTokenObj& Token, TBlanks Blanks);
    // Reads on, as NextParserChar would, over the characters decoded ahead
    // that need none of its care (no end, control, tab, line end or "<")
    // and for which Plain(Ch) holds, all at once: Take(Chars, Starts, N)
    // gets them first.
    template <class TPlain, class TTake>
    void ReadPlainChars(TPlain Plain, TTake Take) {
        ReadPlainSpan(
            [Plain](const TBuffChar* Chars, int32_t Count) {
                int32_t N = 0;
                while (N < Count && IsPlainChar(Chars[N]) && Plain(Chars[N])) ++N;
                return N;
            },
            Take);
    }
    // ReadPlainChars for the characters Span(Chars, Count) finds plain,
    // from the first of the Count decoded ahead; any first part of such a
    // span must be one too, as the span may be cut short: the character
    // that completes a step of the progress is left for NextParserChar,
    // which reports it, and so is any read from an included document,
    // whose characters keep the source index of the directive. Returns
    // how many were read.
    template <class TSpan, class TTake>
    int32_t ReadPlainSpan(TSpan Span, TTake Take) {
        const TBuffChar* Chars;
        const int32_t* Starts;
        const int32_t Ahead = Doc->DecodedAhead(Chars, Starts);
        const int32_t N = PlainRoom(Span(Chars, Ahead));
        if (N == 0) return 0;
        Take(Chars, Starts, N);
        SkipPlain(Chars, Starts, N);
        return N;
    }
    // How many of the first N characters decoded ahead may be read at once:
    // those before the one that completes a step of the progress, and none
    // from an included document.
    int32_t PlainRoom(int32_t N) const {
        if (N == 0 || !DocStack.empty()) return 0;
        return CountsProgress() ? std::min(N, ProgressStep - 1 - CharCount % ProgressStep) : N;
    }
    bool CountsProgress() const { return !LinkSearch && FPropStack->Document; }
    // Reads the first N characters decoded ahead, N within PlainRoom.
    void SkipPlain(const TBuffChar* Chars, const int32_t* Starts, int32_t N) {
        Doc->SkipDecoded(N);
        LastCharStart = FPropStack->SIndex = Starts[N - 1];
        LCh = Chars[N - 1];
        LastChar = lcOther;
        if (CountsProgress()) CharCount += N;
    }
    static bool IsPlainChar(Char Ch) { return Ch > 13 && Ch != L'<'; }
    // How many of the Count characters from Chars on a run of text takes
    // at once: plain characters but "&" and blanks, and single blanks
    // before one of them.
    static int32_t WordSpan(const TBuffChar* Chars, int32_t Count);
    // The same in preformatted text, where blanks are plain.
    static int32_t PreSpan(const TBuffChar* Chars, int32_t Count);
    // The link count's text, kept by no one: read over up to what ends it.
    void PassOverText();
    // How many of the Count characters from Chars on are plain.
    static int32_t PlainSpan(const TBuffChar* Chars, int32_t Count);
    // ReadPlainChars for a text's characters (no reference, and outside
    // PRE no blank either) into Run, many at a time.
    void ReadPlainText(TCharCollection& Run, bool Pre);
    // Reads raw text from LCh on into LCToken, the characters that
    // Span(Chars, Count) finds plain a span at a time, until Ends(C, the
    // run's length so far) holds for the character C in LCh, left there.
    void CollectRawRun(int32_t (*Span)(const TBuffChar* Chars, int32_t Count), bool (*Ends)(Char C, int32_t Count));
    void ReadTextAreaPiece();
    Char ReadDocChar();
    void ReadDocUntil(Char Stop);
    bool FindXmlEncoding(String& Encoding);
    bool ReadPrologueEncoding(String& Encoding);

    // ---- The parser's driver
    void BeginDocument(ThtDocument* Document, TIncludeType AIncludeEvent);
    void EndDocument();
    // What a parse starts from: no link, form, NOBR, comment, list or
    // table open, base font size 3, no BASE.
    void ResetReadingState();
    int32_t CountLinks();
    // False when the text from where the buffer stands (which it leaves
    // elsewhere) cannot hold more than Limit links: a link starts with "<a"
    // or "<A" before a character that ends a tag name and names its HREF
    // after that, so there are no more links than such starts followed by
    // an "href" in any case before the next one. True too when it may
    // include another document.
    bool MayHoldMoreLinks(int32_t Limit);
    void ParsePlainText();
    void ParseOtherSymbol(const TElemSymbSet& StopSet, std::unique_ptr<TAttributeList>& SavedHtmlAttributes);
    void PushHtmlElementProps(std::unique_ptr<TAttributeList>& SavedHtmlAttributes);
    void ParseBody();
    bool DocTypeGivesStandardsMode();
    void ReadDocTypeWord(String& Word);
    // Back to Position of the document itself, out of any included one.
    void RewindTo(int32_t Position, TLastChar ALastChar);
    // True, with the tag stepped over, when the property stack is full: no
    // element opens then, its content joins the enclosing element, and so
    // the handlers' recursion stays within the thread's stack.
    bool StepOverPastDepth();

    // ---- Block and list handlers
    void ParseBlockElement(TElemSymb Sym, const TElemSymbSet& StopSet);
    void ParseGenericBlock(TElemSymb Sym, const TElemSymbSet& StopSet);
    void ParseCenter(const TElemSymbSet& StopSet);
    void ParseForm(const TElemSymbSet& StopSet);
    void ParseFieldset(const TElemSymbSet& StopSet);
    void ParseLegend(const TElemSymbSet& StopSet);
    void ParseParagraph(const TElemSymbSet& StopSet);
    void ParseLineBreak(const TElemSymbSet& StopSet);
    void ParseList(TElemSymb Sym, const TElemSymbSet& StopSet);
    void ParseListItem(TElemSymb ListSym, TElemSymb Sym, int32_t Number, Char IndexType, bool Plain,
                       const TElemSymbSet& StopSet);
    void ParseHeading();
    void ParseHorizontalRule();
    // Pushes Sym's properties with Attr and the declarations of its STYLE,
    // under the rules of the pseudo-class Pseudo too when it is given.
    void PushElementProperties(TElemSymb Sym, const TAttributeList& Attr, const String& Pseudo = String());
    // The declarations of a style attribute's text, read at its first use
    // and shared by the elements with the same text (a parser reads one
    // document, in one mode).
    const TProperties& StyleDeclarations(const String& Text);
    void FinishSection();
    // A new open section in SectionList, in the open link unless WithLink
    // is false.
    void OpenSection(const TAttributeList* Attr, bool FirstItem, bool WithLink = true);
    // Whether the section OpenSection(nullptr, true) would make now may get
    // content from ParseElementsUntil(StopSet) at Sy: not when Sy ends the
    // content or starts a block that finishes the section at once, and the
    // section would be given up empty.
    bool SectionWantedBefore(const TElemSymbSet& StopSet) const;
    // Adds Block to SectionList and makes its cell the SectionList.
    void OpenBlock(TBlock* Block);
    void CloseBlockCollapsingMargins(TBlock* Block);
    void SkipWhiteSpaceChars();

    // ---- Text and inline elements
    // Handles one text or text-level symbol; elements with content of
    // their own go to their handlers.
    void ParseInlineElement();
    void ParseTextSymbol();
    void ParseInlineStart();
    // The element just pushed gets its text background, and an inline box
    // when it has borders.
    void OpenInlineBox();
    // Pushes the properties of a FONT or BASEFONT (Sym) with its colour,
    // size, face and character set; Preformatted sizes on the PRE scale.
    void ParseFontElement(TElemSymb Sym, bool Preformatted);
    // Makes the code page of a charset name that of the top properties and
    // of the rest of the document; false, nothing changed, for an unknown name.
    bool ApplyCharsetName(const String& Name);
    void ParseAnchor();
    // Decodes the rest of the document with CodePage (not where the code
    // page is fixed), from the character read ahead of the current symbol on.
    void SwitchDocumentCodePage(int32_t CodePage);

    // ---- Head elements
    void ParseTitle();
    void ParseBaseElement();
    void ParseLinkElement();
    void ParseMetaElement();
    void ParseBackgroundSound();
    // Reads the sheet of Href, as the viewer hands it out, into the style
    // list; Href may come back in its expanded form.
    void ReadLinkedStyleSheet(String& Href, const String& Media);
    // A style sheet from Sheet into the document's style list when the tag
    // in Attributes is of CSS type; a STYLE of another type is stepped over.
    void ParseStyleSheet(Char& C, TBuffer* Sheet, const String& APath, const String& AMedia, bool FromLink);
    // The viewer as the sender of the host's events.
    TObject* EventSender() const;

    // ---- Tables
    class TTableReader;
    void ParseTable();

    // ---- Objects, form controls, maps, scripts and preformatted text
    // Where reading stands, to read again from there: the look-ahead
    // character, the buffer's position with its converter's shift state,
    // the source index and the line-end pairing.
    struct TReadingPosition {
        Char LCh;
        TBuffer::TReadState State;
        int32_t SIndex;
        TLastChar LastChar;
        int32_t LastCharStart;
        const TBuffer* Doc;
    };
    TReadingPosition ReadingPosition();
    // Reads on from Position; nothing changes when the buffer read then is
    // no longer the one being read.
    void ReturnTo(const TReadingPosition& Position);
    // Reads on over raw text (no comment or tag is recognised) to the end
    // tag "<" Name, Name in upper case and matched in any case; true with
    // At where its "<" was read, false at the end of the input.
    bool FindEndTag(std::wstring_view Name, TReadingPosition& At);
    // The element Sym opens a section when none is open and pushes its properties.
    void BeginReplacedElement(TElemSymb Sym);
    void EndReplacedElement(TElemSymb Sym);
    // IMG, PANEL, IFRAME, PROGRESS or METER (Sy) into the open section.
    void AddReplacedObject(TElemSymb Sym);
    void ParseReplacedElement();
    // INPUT, SELECT or TEXTAREA (Sy) into the open section, with its options or text.
    void AddFormControl(TElemSymb Sym);
    void ParseFormControl();
    // A SELECT's options into Control; without one, read over.
    void ParseSelectOptions(TOptionsFormControlObj* Control);
    // A MAP's areas into the document's maps; returns on the MAP end tag,
    // or the symbol that stopped it, for the caller to consume.
    void ParseMap();
    // Hands the OBJECT's PARAM lines to the viewer, which may take its
    // panel; Saved is where the symbol that ended the OBJECT began.
    void ParseObjectElement(TReadingPosition& Saved);
    // The SCRIPT's text to Event (when assigned), up to its end tag.
    void CollectScriptText(const TScriptEvent& Event);
    void ScriptToken();
    void ScriptTag();
    class TPreReader;
    void ParsePreformatted();

    String FBase, FBaseTarget;
    int32_t BaseFontSize = 3;
    TBodyBlock* BodyBlock = nullptr;
    TSection* Section = nullptr;
    int32_t SectionsOpened = 0;  // tells a list item whether its first section is still open
    TCellBasic* SectionList = nullptr;
    std::unique_ptr<TUrlTarget> CurrentURLTarget;
    int32_t TableLevel = 0;
    int32_t ListLevel = 0;
    bool InHref = false;
    TSoundType SoundEvent;
    TMetaType MetaEvent;
    TLinkType LinkEvent;
    ThtMediaQueryEvent MatchMediaQuery;
    int32_t FPixelsPerInch = 0;
    bool FUseQuirksMode = false;
    std::unordered_map<String, std::unique_ptr<const TProperties>> FStyleDeclarations;
    bool FNoBreak = false;
    bool FIsXHTML = false;
    bool FTitleEndMissing = false;  // no TITLE end tag follows where one was sought

    THtmlPropStack FOwnPropStack;
    TBuffer* Doc;
    std::vector<TBuffer*> DocStack;                  // the buffers an include interrupted
    std::vector<std::unique_ptr<TBuffer>> Included;  // the included buffers, innermost last
    TLastChar LastChar = lcOther;
    int32_t LastCharStart = 0;  // the position in Doc of the character read last
};

// The numeric value of an attribute's text; false when it has none.
bool NumericAttributeValue(const String& S, int32_t& Num);
// The text of a character reference's value: blanks for tab and line
// ends, "?" for other controls, a surrogate pair beyond U+FFFF, U+FFFD
// for a surrogate or beyond U+10FFFF; Named false takes 127..159 as a
// byte of CodePage.
String EntityCharToString(int64_t Value, bool Named, int32_t CodePage);
// S with every reference decoded; stops at the first zero character.
String DecodeEntitiesInString(const String& S, int32_t CodePage);
