/*
 * Reads CSS declarations character by character and hands them to AddDeclaration as pairs of name
 * and value, with shorthands split into their longhands. Characters come from Doc, or from Text
 * when there is no Doc, and pass through ReadChar to NextCssChar, which leaves the current one in
 * LCh. ReadDeclarations gathers a name and a raw value and calls ProcessDeclaration, which lowers
 * the value and either emits it as it is or passes it to an Emit method. Those methods work on the
 * words SplitValue returns; borders and backgrounds first have their functions taken out by
 * ExtractFunctions. A LinkPath that is not empty is the base for relative URLs.
 */
#include "html/css/CssParser.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "html/input/URLSubs.h"

namespace {

// NextCssChar turns CR, CR LF and form feed into this one character when line breaks are kept, so
// the code after it tests for no other line end.
constexpr Char LF = 10;

bool IsQuote(Char C) { return C == L'"' || C == L'\''; }

bool IsIdentChar(Char C) {
    return C == L'-' || C == L'_' || IsDigit(C) || (C >= L'A' && C <= L'Z') || (C >= L'a' && C <= L'z') ||
           C >= 0xA0;
}

// Lower case, because the comparison is exact: ProcessDeclaration has lowered the value before
// EmitBorder looks its words up here.
const std::array<const wchar_t*, 9> BorderStyleNames = {L"none",   L"solid", L"dashed", L"dotted", L"double",
                                                        L"groove", L"inset", L"outset", L"ridge"};

bool IsBorderStyleName(const String& S) {
    for (const wchar_t* Name : BorderStyleNames)
        if (S == Name) return true;
    return false;
}

enum TFontGroup { fgStyle, fgWeight, fgVariant, fgSize };

struct TFontKeyword {
    const wchar_t* Name;
    TFontGroup Group;
};

// EmitFont compares whole words with these names, so they must be lower case like the value it
// gets. The group decides which of the longhands the word sets.
const std::array<TFontKeyword, 16> FontKeywords = {{
    {L"italic", fgStyle},   {L"oblique", fgStyle},   {L"normal", fgWeight},   {L"bolder", fgWeight},
    {L"lighter", fgWeight}, {L"bold", fgWeight},     {L"small-caps", fgVariant}, {L"larger", fgSize},
    {L"smaller", fgSize},   {L"xx-small", fgSize},   {L"x-small", fgSize},    {L"small", fgSize},
    {L"medium", fgSize},    {L"large", fgSize},      {L"x-large", fgSize},    {L"xx-large", fgSize},
}};

// Only the verdict of ParseColorValue counts here; the colour itself is dropped, since
// declarations carry the text.
bool IsColorWord(const String& S) {
    TColor Color;
    return ParseColorValue(S, true, Color);
}

// ASCII capitals lowered where no quoted string and no parenthesis group
// is open.
String LowerOutsideQuotesAndGroups(String Result) {
    // The character that ends the open string or group, 0 outside of both. The letters before a
    // parenthesis are lowered and those inside are kept: "URL(Pic.GIF) NO-REPEAT" becomes
    // "url(Pic.GIF) no-repeat". The searches for "url(" and "rgb(" further on rely on this.
    Char Closer = 0;
    for (Char& C : Result) {
        if (Closer) {
            if (C == Closer) Closer = 0;
        } else if (IsQuote(C)) {
            Closer = C;
        } else if (C == L'(') {
            Closer = L')';
        } else if (C >= L'A' && C <= L'Z') {
            C = static_cast<Char>(C + (L'a' - L'A'));
        }
    }
    return Result;
}

String StripOuterQuotes(const String& S) {
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (S.size() >= 2 && IsQuote(S.front()) && S.back() == S.front()) return S.substr(1, S.size() - 2);
    return S;
}

// Blank runs folded to one blank, the blank after a comma dropped.
String FoldBlanks(const String& S) {
    // "a , b" becomes "a,b": the blank before the comma is popped when the comma arrives, and the
    // one after it is skipped. A comma list thus holds no blanks of its own at the commas and
    // SplitValue keeps it in one word.
    String Result;
    for (Char C : Trim(S)) {
        if (C == L' ' && !Result.empty() && (Result.back() == L' ' || Result.back() == L',')) continue;
        if (C == L',' && !Result.empty() && Result.back() == L' ') Result.pop_back();
        Result += C;
    }
    return Result;
}

// The first "/" after Word's first character that stands outside quotes and
// parentheses, so that a URL stays whole; npos when there is none.
size_t SlashOutsideGroups(std::wstring_view Word) {
    Char Closer = 0;
    for (size_t I = 0; I < Word.size(); ++I) {
        const Char C = Word[I];
        if (Closer) {
            if (C == Closer) Closer = 0;
        } else if (IsQuote(C) || C == L'(') {
            // While a closer is awaited, other quotes and parentheses are plain text, so the
            // slashes in url("a/b") are passed over.
            Closer = C == L'(' ? L')' : C;
        } else if (C == L'/' && I > 0) {
            // A slash in first place does not count, so a word such as "/1.5" stays whole.
            return I;
        }
    }
    return std::wstring_view::npos;
}

// The words of a value, at most MaxIndex + 1: quoted text stays in its
// word, and "/" after a word's first character starts the next word.
std::vector<String> SplitValue(const String& Value, size_t MaxIndex) {
    const String S = FoldBlanks(Value);
    std::vector<String> Words;
    Words.reserve(MaxIndex + 1);
    size_t I = 0;
    // Words beyond the limit are dropped without notice; callers choose MaxIndex by how many words
    // they can use.
    while (I < S.size() && Words.size() <= MaxIndex) {
        size_t End = I;
        while (End < S.size() && S[End] != L' ') {
            if (IsQuote(S[End])) {
                const size_t Close = S.find(S[End], End + 1);
                // A quote that is never closed takes the rest of the value into the word.
                End = Close == String::npos ? S.size() : Close + 1;
            } else {
                ++End;
            }
        }
        const std::wstring_view Word(S.data() + I, End - I);
        const size_t Slash = SlashOutsideGroups(Word);
        // "12px/1.5" gives "12px" and "/1.5"; the slash stays on the second word, which is how
        // EmitFont recognises a line height. Only the first slash splits, and the second half is
        // dropped when the limit is reached.
        if (Slash != std::wstring_view::npos) {
            Words.emplace_back(Word.substr(0, Slash));
            if (Words.size() <= MaxIndex) Words.emplace_back(Word.substr(Slash));
        } else {
            Words.emplace_back(Word);
        }
        I = End + 1;
    }
    return Words;
}

// Moves the "url(", "rgb(", "rgba(", "hsla(" and "hsl(" items out of Value.
std::vector<String> ExtractFunctions(String& Value) {
    // Bounds the number of items; a function beyond it stays in Value and is treated as ordinary
    // words by the caller.
    constexpr size_t MaxItems = 7;
    static const std::array<const wchar_t*, 5> Kinds = {L"url(", L"rgb(", L"rgba(", L"hsla(", L"hsl("};
    std::vector<String> Items;
    while (Items.size() < MaxItems) {
        size_t Start = String::npos;
        for (const wchar_t* Kind : Kinds)
            if ((Start = Value.find(Kind)) != String::npos) break;
        const size_t Close = Value.find(L')');
        // Without a closing parenthesis behind the start there is no whole item, and the text
        // stays in Value.
        if (Start == String::npos || Close == String::npos || Close < Start) break;
        Items.push_back(Value.substr(Start, Close - Start + 1));
        // The blanks on both sides of the item remain: "red url(a) fixed" becomes "red  fixed",
        // and FoldBlanks later folds the pair. Each pass shortens Value, so the search starts
        // again from its beginning.
        Value.erase(Start, Close - Start + 1);
    }
    return Items;
}

bool Contains(const String& S, const wchar_t* Part) { return S.find(Part) != String::npos; }

bool IsColorFunction(const String& S) {
    return Contains(S, L"rgb(") || Contains(S, L"rgba(") || Contains(S, L"hsla(") || Contains(S, L"hsl(");
}

// The open brackets and quotes of a declaration block, with the quote state.
class TBracketStack {
public:
    // 0 stands for an empty stack. It equals no character of the input, because 0 is read only at
    // the end, so a match with Top also proves that Pop has something to remove.
    Char Top() const { return FItems.empty() ? 0 : FItems.back(); }
    bool Empty() const { return FItems.empty(); }
    bool InQuote() const { return FInQuote; }
    void Pop() { FItems.pop_back(); }

    // A quote closes the quote on top, or opens one.
    void Quote(Char C) {
        if (C == Top()) {
            Pop();
            if (--FQuoteDepth == 0) FInQuote = false;
        } else {
            FItems.push_back(C);
            ++FQuoteDepth;
            FInQuote = true;
        }
    }
    // Brackets are stored as the character that closes them, so one comparison with Top serves for
    // brackets and quotes.
    void Open(Char Closer) { FItems.push_back(Closer); }
    // A line feed inside quotes closes every quote: the stack goes back to
    // below the innermost quote of each kind.
    void CloseQuotes() {
        // With the stack holding ")", a double quote and a single quote, the innermost double
        // quote is at 1 and the single one at 2. Cut becomes 1 and only ")" is left. Brackets
        // opened after the cut go too, while without quotes Cut stays at the full size and nothing
        // is removed.
        size_t Cut = FItems.size();
        for (Char Kind : {L'"', L'\''}) {
            for (size_t I = FItems.size(); I-- > 0;)
                if (FItems[I] == Kind) {
                    Cut = std::min(Cut, I);
                    break;
                }
        }
        FItems.resize(Cut);
        FInQuote = false;
        FQuoteDepth = 0;
    }

private:
    std::vector<Char> FItems;
    bool FInQuote = false;
    int32_t FQuoteDepth = 0;
};

}  // namespace

Char THtmlStyleParser::ReadChar() {
    if (Doc) return Doc->NextChar();
    const Char C = PeekChar();
    // The position stops at the end of Text, so further reads keep returning 0.
    if (TextPos < Text.size()) ++TextPos;
    return C;
}

Char THtmlStyleParser::PeekChar() const {
    if (Doc) return Doc->PeekChar();
    if (TextPos == Text.size()) return 0;
    // A 0 means the end of the input to the reading loops, so a NUL within Text is given out as
    // Replacement and does not cut off what follows.
    return Text[TextPos] == 0 ? Replacement : Text[TextPos];
}

Char THtmlStyleParser::PeekCssChar() const { return PeekChar(); }

void THtmlStyleParser::SkipComment() {
    ReadChar();  // the "*" of the opening pair
    Char Previous = L'*';
    for (;;) {
        const Char C = ReadChar();
        // Reading on would return 0 for ever, so the end of the input has to leave the loop; the
        // message names the document if there is one.
        if (C == 0) throw EParseError(L"Unterminated comment in style file: " + (Doc ? Doc->Name() : String()));
        if (C == L'/' && Previous == L'*') return;
        Previous = C;
    }
}

void THtmlStyleParser::NextCssChar(bool KeepLineBreaks) {
    LCh = ReadChar();
    switch (LCh) {
    case 9: LCh = L' '; break;
    case 13:
        // CR LF counts as a single line break: the LF is consumed together with the CR.
        if (PeekCssChar() == LF) ReadChar();
        [[fallthrough]];
    case 10:
    case 12: LCh = KeepLineBreaks ? LF : L' '; break;
    case L'/':
        if (PeekCssChar() == L'*') {
            SkipComment();
            // A comment leaves one blank behind, so the words on either side of it stay apart.
            LCh = L' ';
        }
        break;
    default: break;
    }
}

void THtmlStyleParser::SkipWhiteSpace() {
    while (LCh == L' ' || LCh == LF) NextCssChar(false);
}

bool THtmlStyleParser::ReadIdentifier(String& Identifier) {
    Identifier.clear();
    // A refusal here, or at the hyphen test below, consumes nothing: LCh still holds the character
    // and the caller can skip from there.
    if (IsDigit(LCh)) return false;
    if (LCh == L'-') {
        const Char Next = PeekCssChar();
        // "--x" and "-1" are no identifiers, while "-moz-x" is read whole. The next character is
        // only peeked at, so that LCh stays on the hyphen when the answer is no.
        if (Next == L'-' || IsDigit(Next)) return false;
        Identifier += LCh;
        NextCssChar(false);
    }
    while (IsIdentChar(LCh)) {
        Identifier += LCh;
        NextCssChar(false);
    }
    return !Identifier.empty();
}

// The result keeps its quotes and backslashes. The parameter hides the Text that PeekChar reads
// from, which the loop still advances through NextCssChar.
bool THtmlStyleParser::ReadQuotedString(String& Text) {
    Text.clear();
    if (!IsQuote(LCh)) return false;
    const Char Quote = LCh;
    Text += LCh;
    bool Escaped = false;
    for (;;) {
        NextCssChar(false);
        // The end of the input before the closing quote is a failure, although the parameter then
        // holds what was read up to there.
        if (LCh == 0) return false;
        Text += LCh;
        if (LCh == Quote && !Escaped) break;
        Escaped = LCh == L'\\';
    }
    // Steps past the closing quote, so that LCh is the first character after the string.
    NextCssChar(false);
    return true;
}

String THtmlStyleParser::ResolveCssUrl(const String& Value) const {
    String Url = ExtractCssUrl(Value);
    // A LinkPath without "://" is a local path. Relative and "file:" URLs then become DOS paths,
    // joined to LinkPath unless rooted, and URLs of other schemes are kept. Under a LinkPath with
    // a scheme, only URLs without one are resolved.
    if (!Contains(LinkPath, L"://")) {
        if (!HasUrlScheme(Url) || LowerCase(Url).starts_with(L"file:")) {
            Url = UrlToDosPath(Url);
            if (!IsRootedDosPath(Url)) Url = JoinDosPath(LinkPath, Url);
        }
    } else if (!HasUrlScheme(Url)) {
        Url = ResolveRelativeUrl(LinkPath, Url);
    }
    return L"url(\"" + Url + L"\")";
}

void THtmlStyleParser::ReadDeclarations(const String& Terminators, const String& EndChars) {
    // 1: a terminator; 2: an end character or the end of the input.
    const auto In = [](const String& Set, Char C) { return std::find(Set.begin(), Set.end(), C) != Set.end(); };
    // The end of the input counts as an end character, so the loops that test the class stop there
    // without a test of their own. 0 means ordinary content.
    const auto ClassOf = [&](Char C) {
        if (C != 0 && In(Terminators, C)) return 1;
        return C == 0 || In(EndChars, C) ? 2 : 0;
    };
    // Lives across declarations: brackets still open after a value are carried into the skipping
    // loop, which looks for their closers before it accepts an end.
    TBracketStack Stack;
    String Name, Value;  // reused from declaration to declaration
    // Replaces the LCh the caller left, so on entry LCh must be a character that is already dealt
    // with, such as an opening brace.
    NextCssChar(false);
    for (;;) {
        SkipWhiteSpace();
        if (ReadIdentifier(Name)) {
            SkipWhiteSpace();
            // "=" is accepted in place of ":" between name and value.
            if (LCh == L':' || LCh == L'=') {
                NextCssChar(true);
                SkipWhiteSpace();
                Value.clear();
                bool IsImportant = false;
                // A semicolon within brackets or quotes belongs to the value, so "url(data:a;b)"
                // is kept whole. Terminators, end characters and the end of the input stop the
                // value at any depth.
                while (!(LCh == L';' && Stack.Empty()) && ClassOf(LCh) == 0) {
                    if (LCh == LF && Stack.InQuote()) {
                        Stack.CloseQuotes();
                        break;
                    }
                    // The "!" ends the value whatever follows it. Any word but "important", in any
                    // case, leaves the flag false, and the value read so far is still processed.
                    if (LCh == L'!' && !Stack.InQuote()) {
                        NextCssChar(true);
                        SkipWhiteSpace();
                        String Word;
                        ReadIdentifier(Word);
                        IsImportant = LowerCase(Word) == L"important";
                        break;
                    }
                    if (IsQuote(LCh))
                        Stack.Quote(LCh);
                    else if (LCh == L'(' && !Stack.InQuote())
                        Stack.Open(L')');
                    else if (LCh == L')' && LCh == Stack.Top())
                        Stack.Pop();
                    Value += LCh;
                    NextCssChar(true);
                }
                ProcessDeclaration(Name, Value, IsImportant);
            }
        }
        // Skips what is left of the declaration, or all of it when no identifier was found, so
        // that one bad declaration does not stop those after it. After a well-formed value LCh is
        // already on the semicolon or the end, and the loop only steps over the semicolon or
        // breaks.
        while (LCh != 0) {
            const int32_t Class = ClassOf(LCh);
            if (Class == 1 && !Stack.InQuote()) {
                if (LCh == Stack.Top()) Stack.Pop();
                if (Stack.Empty()) break;
            } else if (Class == 2 && !Stack.InQuote() && Stack.Empty()) {
                break;
            } else if (LCh == L';' && Stack.Empty()) {
                NextCssChar(true);
                break;
            } else if (LCh == LF && Stack.InQuote()) {
                Stack.CloseQuotes();
                // LCh is still the line feed here, so SkipWhiteSpace passes over it and the next
                // line starts a new declaration.
                break;
            } else if (IsQuote(LCh)) {
                Stack.Quote(LCh);
            } else if (LCh == Stack.Top()) {
                Stack.Pop();
            } else if (!Stack.InQuote() && (LCh == L'(' || LCh == L'[' || LCh == L'{')) {
                Stack.Open(LCh == L'(' ? L')' : LCh == L'[' ? L']' : L'}');
            }
            NextCssChar(true);
        }
        // On return LCh still holds the terminator or end character, or 0, and the caller can tell
        // from it what ended the block.
        if (ClassOf(LCh) != 0) return;
    }
}

void THtmlStyleParser::ProcessDeclaration(const String& PropName, const String& PropValue, bool IsImportant) {
    // Trimming removes the blank that "red !important" leaves after "red", and lowering lets the
    // Emit methods compare words exactly.
    const String V = LowerOutsideQuotesAndGroups(Trim(PropValue));
    ThtPropertyIndex Index;
    if (!FindPropertyIndex(PropName, Index)) {
        // Names without an id are passed on in lower case; Index is not usable then, which is why
        // the method returns before the switch.
        AddDeclaration(LowerCase(PropName), V, IsImportant);
        return;
    }
    // A known name in any case is the lower-case name of its id.
    switch (Index) {
    case MarginX: EmitSides(MarginTop, V, IsImportant); break;
    case PaddingX: EmitSides(PaddingTop, V, IsImportant); break;
    case BorderWidthX: EmitSides(BorderTopWidth, V, IsImportant); break;
    case BorderColorX: EmitSides(BorderTopColor, V, IsImportant); break;
    case BorderStyleX: EmitSides(BorderTopStyle, V, IsImportant); break;
    case FontX: EmitFont(StripOuterQuotes(V), IsImportant); break;
    case BackgroundX: EmitBackground(V, IsImportant); break;
    case ListStyleX: EmitListStyle(V, IsImportant); break;
    case BorderSpacing: EmitBorderSpacing(V, IsImportant); break;
    case BorderX:
    case BorderTX:
    case BorderRX:
    case BorderBX:
    case BorderLX: EmitBorder(Index, V, IsImportant); break;
    case FontFamily: {
        const String Q = StripOuterQuotes(V);
        AddDeclaration(PropertyName(Index), !LinkPath.empty() && Contains(Q, L"url(") ? ResolveCssUrl(Q) : Q,
                       IsImportant);
        break;
    }
    default: AddDeclaration(PropertyName(Index), V, IsImportant); break;
    }
}

void THtmlStyleParser::EmitSides(ThtPropertyIndex FirstSide, const String& Value, bool IsImportant) {
    const std::vector<String> W = SplitValue(Value, 3);
    // An empty value emits nothing, and the table index below needs at least one word.
    if (W.empty()) return;
    // The word of each side (top, right, bottom, left) for one to four words.
    static constexpr uint8_t SideWords[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    const uint8_t* Words = SideWords[std::min<size_t>(W.size(), 4) - 1];
    // Relies on the ids of the four sides following one another as top, right, bottom, left. "1px
    // 2px 3px" picks row {0, 1, 2, 1}: top 1px, right 2px, bottom 3px, left 2px.
    for (int32_t Side = 0; Side < 4; ++Side)
        AddDeclaration(PropertyName(static_cast<ThtPropertyIndex>(FirstSide + Side)), W[Words[Side]], IsImportant);
}

void THtmlStyleParser::EmitBorder(ThtPropertyIndex Shorthand, const String& Value, bool IsImportant) {
    static const String Medium = L"medium", NoStyle = L"none";
    // The pointers refer to these defaults or to elements of Items and Words, so both vectors must
    // stay unchanged until the last EmitSide. Width and style left out are reset to their
    // defaults; a colour left out is not emitted, and "0" gives width 0 and style none alone.
    const String *Width = &Medium, *Style = &NoStyle, *Color = nullptr;
    String Rest = Value;
    const std::vector<String> Items = ExtractFunctions(Rest);
    for (const String& Item : Items)
        if (IsColorWord(Item)) Color = &Item;
    const std::vector<String> Words = SplitValue(Rest, 6);
    for (const String& Word : Words) {
        if (IsColorWord(Word))
            Color = &Word;
        else if (IsBorderStyleName(Word))
            Style = &Word;
        else
            Width = &Word;
    }
    const auto EmitSide = [&](int32_t Side) {
        const auto Of = [Side](ThtPropertyIndex TopSide) { return static_cast<ThtPropertyIndex>(TopSide + Side); };
        if (Color) AddDeclaration(PropertyName(Of(BorderTopColor)), *Color, IsImportant);
        AddDeclaration(PropertyName(Of(BorderTopWidth)), *Width, IsImportant);
        AddDeclaration(PropertyName(Of(BorderTopStyle)), *Style, IsImportant);
    };
    if (Shorthand == BorderX) {
        for (int32_t Side = 0; Side < 4; ++Side) EmitSide(Side);
    } else {
        // The difference is the side number only as long as BorderTX, BorderRX, BorderBX and
        // BorderLX follow one another in the order of the sides.
        EmitSide(Shorthand - BorderTX);
    }
}

void THtmlStyleParser::EmitFont(const String& Value, bool IsImportant) {
    static const String Normal = L"normal", Small = L"small", Medium = L"medium";
    // Parts the shorthand leaves out go out with these defaults and so override earlier longhands.
    // The default size depends on quirks mode.
    const String *Style = &Normal, *Variant = &Normal, *Weight = &Normal, *Size = FUseQuirksMode ? &Small : &Medium;
    const String *Height = &Normal, *Family = nullptr;
    String HeightText;
    const std::vector<String> Words = SplitValue(Value, 6);
    for (const String& Word : Words) {
        if (Word.starts_with(L"/")) {
            // Kept outside the loop because Height points to it until the declarations are added.
            HeightText = Word.substr(1);
            Height = &HeightText;
        } else if (!Word.empty() && IsDigit(Word[0])) {
            int32_t Number;
            // Whole numbers from 100 up are not taken as a size: in "700 12px Arial" only "12px"
            // sets Size. "12px" is no integer, so it passes the first test.
            if (!TryStrToInt(Word, Number) || Number < 100) Size = &Word;
        } else {
            bool IsKeyword = false;
            for (const TFontKeyword& Keyword : FontKeywords) {
                if (Word != Keyword.Name) continue;
                IsKeyword = true;
                switch (Keyword.Group) {
                case fgStyle: Style = &Word; break;
                case fgWeight: Weight = &Word; break;
                case fgVariant: Variant = &Word; break;
                case fgSize: Size = &Word; break;
                }
            }
            if (!IsKeyword) Family = &Word;
        }
    }
    // Without a family the whole shorthand is dropped, and none of the longhands is emitted.
    if (!Family || Family->empty()) return;
    AddDeclaration(PropertyName(FontStyle), *Style, IsImportant);
    AddDeclaration(PropertyName(FontVariant), *Variant, IsImportant);
    AddDeclaration(PropertyName(FontWeight), *Weight, IsImportant);
    AddDeclaration(PropertyName(FontSize), *Size, IsImportant);
    AddDeclaration(PropertyName(LineHeight), *Height, IsImportant);
    AddDeclaration(PropertyName(FontFamily), *Family, IsImportant);
}

void THtmlStyleParser::EmitBackground(const String& Value, bool IsImportant) {
    static const String Transparent = L"transparent", NoImage = L"none", Repeats = L"repeat", Scroll = L"scroll";
    // All five longhands are emitted below, so each part the value does not name is set back to
    // its default here.
    const String *Color = &Transparent, *Image = &NoImage, *Repeat = &Repeats, *Attachment = &Scroll;
    String ResolvedImage;
    String Rest = Value;
    const std::vector<String> Items = ExtractFunctions(Rest);
    for (const String& Item : Items) {
        if (IsColorFunction(Item)) {
            Color = &Item;
        } else if (Contains(Item, L"url(")) {
            // ResolvedImage owns the text Image points to, and therefore lives as long as the
            // method.
            if (!LinkPath.empty()) ResolvedImage = ResolveCssUrl(Item);
            Image = LinkPath.empty() ? &Item : &ResolvedImage;
        }
    }
    const std::vector<String> AllWords = SplitValue(Rest, 6);
    // Points into AllWords. The words left after colour and image are narrowed down step by step:
    // first the repeat words go, then the attachment, and the remainder is the position, so the
    // order of these steps matters.
    std::vector<const String*> Words;
    for (const String& Word : AllWords) {
        if (Word == L"none")
            Image = &Word;
        else if (IsColorWord(Word))
            Color = &Word;
        else
            Words.push_back(&Word);
    }
    AddDeclaration(PropertyName(BackgroundColor), *Color, IsImportant);
    AddDeclaration(PropertyName(BackgroundImage), *Image, IsImportant);
    // The predicate also records the word it removes. It captures by reference, so the assignment
    // reaches Repeat even though the algorithm may copy the predicate; with several matches the
    // last one is kept.
    std::erase_if(Words, [&](const String* Word) { return Contains(*Word, L"repeat") && (Repeat = Word, true); });
    AddDeclaration(PropertyName(BackgroundRepeat), *Repeat, IsImportant);
    std::erase_if(Words, [&](const String* Word) {
        return (*Word == L"fixed" || *Word == L"scroll") && (Attachment = Word, true);
    });
    AddDeclaration(PropertyName(BackgroundAttachment), *Attachment, IsImportant);
    String Position = L"0% 0%";
    if (!Words.empty()) {
        Position.clear();
        for (size_t I = Words.size() > 2 ? Words.size() - 2 : 0; I < Words.size(); ++I) {
            Position += *Words[I];
            Position += L' ';
        }
    }
    AddDeclaration(PropertyName(BackgroundPosition), Position, IsImportant);
}

void THtmlStyleParser::EmitListStyle(const String& Value, bool IsImportant) {
    String Type = L"disc", Image = L"none";
    std::vector<String> Words = SplitValue(Value, 6);
    // "none" sets the type, and the image is none by default anyway. Since it is removed before
    // the loop, "none url(a.png)" gives type none with that image, and "none square" gives square.
    if (std::erase(Words, L"none") > 0) Type = L"none";
    for (const String& Word : Words) {
        if (Contains(Word, L"url("))
            Image = LinkPath.empty() ? Word : ResolveCssUrl(Word);
        else if (Word != L"inside" && Word != L"outside" && !Word.empty())
            Type = Word;
    }
    AddDeclaration(PropertyName(ListStyleType), Type, IsImportant);
    AddDeclaration(PropertyName(ListStyleImage), Image, IsImportant);
}

void THtmlStyleParser::EmitBorderSpacing(const String& Value, bool IsImportant) {
    const std::vector<String> W = SplitValue(Value, 1);
    if (W.empty()) return;
    AddDeclaration(PropertyName(BorderSpacingHorz), W[0], IsImportant);
    // With one word back() is that same word, so "2px" sets both directions, while "2px 4px" gives
    // 2px horizontally and 4px vertically.
    AddDeclaration(PropertyName(BorderSpacingVert), W.back(), IsImportant);
}
