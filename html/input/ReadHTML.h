// The HTML tokenizer: reads a document buffer character by character,
// normalises line ends, removes comments, declarations and server blocks,
// splices in included documents, and groups the characters into symbols
// (end of input, a tag with its attributes, a run of text).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

enum TLastChar { lcOther, lcCR, lcLF };

class THtmlParser : public TObject {
public:
    // Doc stays the caller's.
    explicit THtmlParser(TBuffer* ADoc);

    void NextParserChar();
    void SkipSpaces();
    bool ReadIdentifier(String& S);
    void NextSymbol();
    void CollectText(TTokenObj& Token) { CollectRun(Token, false); }
    void CollectPreText(TTokenObj& Token) { CollectRun(Token, true); }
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
    THtmlPropStack FPropStack;

private:
    Char ReadRawChar();
    void ReadNormalizedChar();
    Char PeekParserChar();
    void PopDoc();
    void ReportProgress();
    void SkipComment();
    void SkipDeclaration();
    void ProcessInclude();
    bool ReadIncludeParameter(String& Name, String& Value);
    void ReadTag();
    bool ReadAttribute(TAttrSymb& Sym, String& Name, String& Value, int32_t& Num);
    String ReadQuoted(Char Quote, const std::function<void(String&)>& OnCR);
    void CollectRun(TTokenObj& Token, bool Pre);
    void ReadTextAreaPiece();
    Char ReadDocChar();
    void ReadDocUntil(Char Stop);
    bool FindXmlEncoding(String& Encoding);
    bool ReadPrologueEncoding(String& Encoding);

    TBuffer* Doc;
    std::vector<TBuffer*> DocStack;                  // the buffers an include interrupted
    std::vector<std::unique_ptr<TBuffer>> Included;  // the included buffers, innermost last
    TLastChar LastChar = lcOther;
    int32_t LastCharStart = 0;  // the position in Doc of the character read last
};

// The numeric value of an attribute's text; false when it has none.
bool NumericAttributeValue(const String& S, int32_t& Num);
// The text of a character reference's value: blanks for tab and line
// ends, "?" for other controls, U+FFFD above U+FFFF; Named false takes
// 127..159 as a byte of CodePage.
String EntityCharToString(int64_t Value, bool Named, int32_t CodePage);
// S with every reference decoded; stops at the first zero character.
String DecodeEntitiesInString(const String& S, int32_t CodePage);
