// The common reader of CSS text: characters from a document buffer or a
// text held whole, with comments removed and white space folded,
// identifiers, quoted strings, and blocks of declarations, each
// normalised, with the shorthand properties expanded, and handed to
// AddDeclaration.
#pragma once

#include <string_view>

#include "frame/Classes.h"
#include "html/input/HtmlBuffer.h"
#include "html/css/Properties.h"
#include "html/input/ParseError.h"

class THtmlStyleParser : public TObject {
public:
    explicit THtmlStyleParser(bool AUseQuirksMode) : FUseQuirksMode(AUseQuirksMode) {}

protected:
    // Receives every long-hand declaration.
    virtual void AddDeclaration(const String& PropName, const String& PropValue, bool IsImportant) = 0;

    // Reads the next character into LCh: tabs become blanks, line ends a
    // line feed (KeepLineBreaks) or a blank, a comment one blank.
    // EParseError for a comment open at the end of the input.
    void NextCssChar(bool KeepLineBreaks);
    // The character after LCh, comments not removed.
    Char PeekCssChar() const;
    void SkipWhiteSpace();
    // An identifier starting at LCh, case kept; false, with nothing read,
    // where a number starts.
    bool ReadIdentifier(String& Identifier);
    // A string in double or single quotes, the quotes included; false when
    // LCh is no quote or the input ends inside the string.
    bool ReadQuotedString(String& Text);
    // The URL of Value's "url(" form, made absolute against LinkPath, as
    // url("...").
    String ResolveCssUrl(const String& Value) const;
    // Reads declarations until a character of Terminators or EndChars, or
    // the end of the input, leaving LCh on it.
    void ReadDeclarations(const String& Terminators, const String& EndChars);
    // Normalises one declaration and hands on its long-hands.
    void ProcessDeclaration(const String& PropName, const String& PropValue, bool IsImportant);

    TBuffer* Doc = nullptr;  // not owned; set for the time of one parse
    // Read from TextPos on instead of Doc when there is none: an
    // attribute's text, for the time of one parse.
    std::wstring_view Text;
    size_t TextPos = 0;
    Char LCh = 0;     // the current character; 0 at the end
    String LinkPath;  // the folder or URL the text came from; empty for inline text
    bool FUseQuirksMode;

private:
    // The next character of the input as a document buffer hands it out
    // (a 0 in the text reads as U+FFFD), 0 at the end; Peek: left to come.
    Char ReadChar();
    Char PeekChar() const;
    void SkipComment();
    void EmitSides(ThtPropertyIndex FirstSide, const String& Value, bool IsImportant);
    void EmitBorder(ThtPropertyIndex Shorthand, const String& Value, bool IsImportant);
    void EmitFont(const String& Value, bool IsImportant);
    void EmitBackground(const String& Value, bool IsImportant);
    void EmitListStyle(const String& Value, bool IsImportant);
    void EmitBorderSpacing(const String& Value, bool IsImportant);
};
