/*
 * Parses SVG text into a tree of elements with decoded attributes and the CSS declarations that
 * apply to them. TSvgParser brings the stream to UTF-8, reads the XML header and document type,
 * then the root, whose ParseContent makes and reads child elements recursively with one shared
 * cursor. Style sheets met on the way go into the parser's classStyles, and only after the tree is
 * read does ApplyStyles append their declarations to the elements' attributes. The parser also
 * keeps the namespaces in scope, the entity index, and the counters whose limits end a parse by an
 * exception.
 */
#include "svg/Xml.h"

#include <algorithm>

namespace {

constexpr std::string_view SvgNamespace = "http://www.w3.org/2000/svg";

constexpr uint32_t hStyle = LowerNameHash("style");
constexpr uint32_t hClass = LowerNameHash("class");
constexpr uint32_t hId = LowerNameHash("id");
constexpr uint32_t hText = LowerNameHash("text");
constexpr uint32_t hTSpan = LowerNameHash("tspan");
constexpr uint32_t hTextPath = LowerNameHash("textPath");

// Limits far beyond any icon, small enough that no document can exhaust the
// stack or expand its entities to gigabytes.
constexpr int32_t MaxElementDepth = 256;
// A self-referring entity would recurse without end; the seventeenth nested one is refused.
constexpr int32_t MaxEntityDepth = 16;
constexpr int64_t MaxExpandedBytes = 1 << 20;
// The declarations that type, class and id rules add to elements: a rule is
// stored once but applied to every element that names it.
constexpr int64_t MaxAppliedRuleBytes = 4 << 20;

// A document beyond those limits; LoadFromStream answers it with false.
NORVANE_EXCEPTION(ESvgDocumentRefused, Exception);

// The position of Pattern at or after C, or End.
const char* FindText(const char* C, const char* End, std::string_view Pattern) {
    return std::search(C, End, Pattern.begin(), Pattern.end());
}

const char* FindByte(const char* C, const char* End, char B) { return std::find(C, End, B); }

// The root's start tag: "<svg", or "<" and a prefixed name whose local
// part is svg.
bool AtRootStart(const char* C, const char* End) {
    if (*C != '<') return false;
    if (MatchesLowerPrefix(C, End, "<svg")) return true;
    const char* NameEnd = GetNameEnd(C + 1, End);
    const char* Colon = FindByte(C + 1, NameEnd, ':');
    // In "<s:svg" the colon and "svg" span four bytes. Without a colon FindByte returns NameEnd,
    // and the difference is 0.
    return NameEnd - Colon == 4 && MatchesLowerPrefix(Colon + 1, NameEnd, "svg");
}

// The text with every /* ... */ comment (an open one runs to the end)
// replaced by a blank; the text itself when it has none.
UTF8String WithoutComments(std::string_view Text) {
    if (Text.find("/*") == std::string_view::npos) return UTF8String(Text);
    UTF8String Result;
    for (;;) {
        const size_t Open = Text.find("/*");
        if (Open == std::string_view::npos) return Result.append(Text);
        Result.append(Text.substr(0, Open)).push_back(' ');
        const size_t Close = Text.find("*/", Open + 2);
        if (Close == std::string_view::npos) return Result;
        Text.remove_prefix(Close + 2);
    }
}

}  // namespace

// ---- Nodes ------------------------------------------------------------------

void TXmlEl::Clear() {
    attribs.clear();
    childs.clear();
}

PSvgAttrib TXmlEl::GetAttrib(int32_t Index) const {
    if (Index < 0 || Index >= AttribCount()) ListIndexError(Index);
    return attribs[size_t(Index)].get();
}

void TXmlEl::SkipWord(const char*& C, const char* End) {
    while (C < End && !IsBlank(*C)) ++C;
    if (C < End) ++C;
}

// The name is stored in lower case because the end tag is matched against it by
// MatchesLowerPrefix, and type rules are looked up by it.
bool TXmlEl::ParseHeader(const char*& C, const char* End) {
    SkipBlanks(C, End);
    const char* NameStart = C;
    C = GetNameEnd(C, End);
    name = CopyRangeLower(NameStart, C);
    return ParseAttributes(C, End);
}

bool TSvgXmlEl::ParseHeader(const char*& C, const char* End) {
    if (!TXmlEl::ParseHeader(C, End)) return false;
    // The declarations are recorded before the name is resolved, since an element may use a prefix
    // that it declares itself. ParseContent of the parent drops them again.
    for (const auto& Attrib : attribs)
        if (MatchesLowerPrefix(Attrib->name.data(), Attrib->name.data() + Attrib->name.size(), "xmlns:"))
            owner->FNamespaces.emplace_back(Attrib->name.substr(6), Attrib->value);
    // A prefixed name bound to another namespace is hashed with its prefix, so it does not pass
    // for the SVG element of that name.
    hash = LowerNameHash(owner->LocalSvgName(name));
    return true;
}

bool TXmlEl::ParseAttribName(const char*& C, const char* End, PSvgAttrib Attrib) {
    SkipBlanks(C, End);
    const char* NameStart = C;
    C = GetNameEnd(C, End);
    Attrib->name = CopyRange(NameStart, C);
    Attrib->hash = LowerNameHash(Attrib->name);
    return C > NameStart;
}

// Only quoted values count. On failure the cursor goes to End, which also stops the loops of the
// callers.
bool TXmlEl::ParseAttribValue(const char*& C, const char* End, PSvgAttrib Attrib) {
    const char* P = C;
    if (ReadNextChar(P, End) == '=' && SkipBlanks(P, End) && (*P == '"' || *P == '\'')) {
        const char* Close = FindByte(P + 1, End, *P);
        if (Close < End) {
            // Trimmed before decoding, so blanks written as references at either end survive.
            Attrib->value = owner->DecodeAttribValue(CopyTrimmed(P + 1, Close));
            C = Close + 1;
            return true;
        }
    }
    C = End;
    return false;
}

bool TXmlEl::ParseAttribNameAndValue(const char*& C, const char* End, PSvgAttrib Attrib) {
    return ParseAttribName(C, End, Attrib) && ParseAttribValue(C, End, Attrib);
}

bool TXmlEl::ParseAttributes(const char*& C, const char* End) {
    bool Closed = false;
    while (!Closed && SkipBlanks(C, End)) {
        if (*C == '/' || *C == '?') {
            if (++C >= End || *C != '>') return false;
            ++C;
            selfClosed = true;
            Closed = true;
        } else if (*C == '>') {
            ++C;
            Closed = true;
        } else {
            // Drops the prefix, so "xml:space" is stored as "space".
            if (*C == 'x' && MatchesLowerPrefix(C, End, "xml:")) C += 4;
            auto Attrib = std::make_unique<TSvgAttrib>();
            if (!ParseAttribNameAndValue(C, End, Attrib.get())) return false;
            attribs.push_back(std::move(Attrib));
        }
    }
    return Closed;
}

// Appends declarations behind the element's own attributes in rising priority: type rule, class
// rules, id rule, style attribute. Later entries win, so the order of these calls is the cascade.
void TXmlEl::ApplyStyles() {
    UTF8String Style, Class, Id;
    bool HasStyle = false;
    for (const auto& Attrib : attribs) {
        if (Attrib->hash == hStyle) Style = Attrib->value, HasStyle = true;
        if (Attrib->hash == hClass) Class = Attrib->value;
        if (Attrib->hash == hId) Id = Attrib->value;
    }
    // Marks where the declarations begin, so that the partition leaves the real attributes in
    // front. With "fill:red !important" from a rule and "fill:blue" from the style attribute, blue
    // ends up before red.
    const std::ptrdiff_t FirstDeclaration = std::ptrdiff_t(attribs.size());
    TClassStylesList& Rules = *owner->classStyles;
    if (!Rules.IsEmpty()) {
        ApplyRule(Rules.GetStyle(name));
        for (const UTF8String& Word : SplitOnBlanks(Class)) ApplyRule(Rules.GetStyle("." + Word));
        if (!Id.empty()) ApplyRule(Rules.GetStyle("#" + Id));
    }
    if (HasStyle) ParseStyleAttribute(Style);
    // Important declarations come last, so that they win; otherwise in order.
    std::stable_partition(attribs.begin() + FirstDeclaration, attribs.end(),
                          [](const auto& Attrib) { return !Attrib->important; });
    // Runs of text have hash 0 and take no declarations. The recursion is no deeper than the tree,
    // which EnterElement limits.
    for (const auto& Child : childs)
        if (Child->hash != 0) Child->ApplyStyles();
}

void TXmlEl::ApplyRule(const UTF8String& Rule) {
    if (Rule.empty()) return;
    // Counted before parsing, so the limit stops the work before it is done.
    owner->CountAppliedRule(Rule);
    ParseStyleAttribute(Rule);
}

void TXmlEl::ParseStyleAttribute(std::string_view Style) {
    // Comments count as blanks, in values too.
    const UTF8String Uncommented = WithoutComments(Style);
    // A comment takes at least two bytes and leaves one, so equal sizes mean there was none.
    // Uncommented has to outlive the loop, since Style then points into it.
    if (Uncommented.size() != Style.size()) Style = Uncommented;
    const char* C = Style.data();
    const char* End = C + Style.size();
    for (;;) {
        C = SkipBlanksAndComments(C, End);
        const char* NameStart = C;
        const char* NameEnd = GetStyleNameEnd(C, End);
        // The first malformed declaration ends the parse; those already appended stay.
        if (NameEnd == NameStart) return;
        C = SkipBlanksAndComments(NameEnd, End);
        if (C >= End || *C != ':') return;
        ++C;
        if (!SkipBlanks(C, End)) return;
        // The value's first byte is taken whatever it is, even a ";".
        const char* ValueStart = C++;
        C = FindByte(C, End, ';');
        auto Attrib = std::make_unique<TSvgAttrib>();
        Attrib->name = CopyRange(NameStart, NameEnd);
        Attrib->hash = LowerNameHash(Attrib->name);
        Attrib->value = CopyTrimmed(ValueStart, C);
        // "!important" (blanks allowed after the "!") marks the declaration.
        const size_t Bang = Attrib->value.rfind('!');
        if (Bang != UTF8String::npos) {
            const UTF8String Word = CopyTrimmed(Attrib->value.data() + Bang + 1,
                                                Attrib->value.data() + Attrib->value.size());
            // "red ! important" gives the value "red" and sets the flag. After any other word the
            // value stays whole, with its "!".
            if (LowerNameHash(Word) == LowerNameHash("important")) {
                Attrib->important = true;
                Attrib->value = CopyTrimmed(Attrib->value.data(), Attrib->value.data() + Bang);
            }
        }
        attribs.push_back(std::move(Attrib));
        if (C < End) ++C;
    }
}

// Child elements read their content with the same cursor, so when a child returns this element
// goes on behind it. The result is true only when the end tag was matched; callers go by the
// cursor and ignore it.
bool TXmlEl::ParseContent(const char*& C, const char* End) {
    const char* ContentStart = C;
    while (SkipBlanks(C, End)) {
        PSvgAttrib Entity = nullptr;
        if (MatchesLowerPrefix(C, End, "<!--")) {
            const char* Close = FindText(C + 4, End, "-->");
            C = Close < End ? Close + 3 : End;
        } else if (MatchesLowerPrefix(C, End, "<![cdata[")) {
            const char* Close = FindText(C + 9, End, "]]>");
            // The copy keeps the opening marker, which ParseCssText skips.
            text = CopyRange(C, Close);
            C = Close < End ? Close + 3 : End;
            if (hash == hStyle) ParseCssText(text, *owner->classStyles);
        } else if (MatchesLowerPrefix(C, End, "<!")) {
            // Any other declaration is taken as text up to the next "<"; the search starts one
            // byte on, or it would find this one again.
            const char* Next = FindByte(C + 1, End, '<');
            text = CopyRange(C, Next);
            C = Next;
        } else if (MatchesLowerPrefix(C, End, "</") || MatchesLowerPrefix(C, End, "<?")) {
            C += 2;
            return ParseEndTag(C, End);
        } else if (*C == '<') {
            ++C;
            childs.push_back(std::make_unique<TSvgXmlEl>(owner));
            TXmlEl& Child = *childs.back();
            // The prefixes the child declares hold for it and its content.
            struct TNamespaceScope {
                std::vector<std::pair<UTF8String, UTF8String>>& Namespaces;
                size_t Count = Namespaces.size();
                // Run on every way out, so a failed header or a refused document also ends the
                // scope.
                ~TNamespaceScope() { Namespaces.resize(Count); }
            } Scope{owner->FNamespaces};
            if (!Child.ParseHeader(C, End)) return false;
            if (!Child.selfClosed) {
                owner->EnterElement();
                Child.ParseContent(C, End);
                owner->LeaveElement();
            }
        } else if (*C == '>') {
            ++C;
            return false;
        } else if (*C == '&' && owner->ReadEntityRef(C, End, Entity)) {
            // The value is parsed as content of this element with a cursor of its own, so an
            // entity can hold whole elements. C already stands behind the reference.
            owner->EnterEntity(*Entity);
            const char* Value = Entity->value.data();
            ParseContent(Value, Value + Entity->value.size());
            owner->LeaveEntity();
        } else {
            // The byte here is no "<", so ReadText takes at least one byte and the loop moves on.
            ReadText(ContentStart, C, End);
        }
    }
    return false;
}

// After "</" or "<?": this element's name, blanks and ">" end it; another
// name leaves the cursor on it, for the parent to read as text.
bool TXmlEl::ParseEndTag(const char*& C, const char* End) {
    if (!MatchesLowerPrefix(C, End, name)) return false;
    C += name.size();
    if (!SkipBlanks(C, End)) return false;
    return *C++ == '>';
}

// A run of text up to the next "<". Text elements keep their runs as
// anonymous children, in order with their child elements, each run after a
// space keeping one space before it.
void TXmlEl::ReadText(const char* ContentStart, const char*& C, const char* End) {
    const char* RunStart = C;
    C = FindByte(C, End, '<');
    const bool TextRuns = hash == hText || hash == hTSpan || hash == hTextPath;
    // ParseContent has skipped the blanks before the run, so the byte in front shows whether there
    // was a space: after "</tspan> b" the run is " b". The comparison with ContentStart keeps the
    // look back inside the content.
    UTF8String Run = TextRuns && RunStart > ContentStart && RunStart[-1] == ' ' ? " " : "";
    Run.append(RunStart, C);
    if (hash == hText || hash == hTSpan) {
        childs.push_back(std::make_unique<TSvgXmlEl>(owner));
        childs.back()->text = std::move(Run);
        return;
    }
    // Elements other than text and tspan hold a single text, so a later run replaces an earlier
    // one.
    text = std::move(Run);
    if (hash == hStyle) ParseCssText(text, *owner->classStyles);
}

// Reads past the public and system identifiers; only the bracketed subset is used. Quoted parts
// are read whole, so a ">" inside them does not end the document type.
bool TDocTypeEl::ParseAttributes(const char*& C, const char* End) {
    while (SkipBlanks(C, End)) {
        UTF8String Skipped;
        if (*C == '"' || *C == '\'')
            ReadQuotedText(C, End, Skipped);
        else if (*C == '[')
            ParseEntities(C, End);
        else if (*C == '>') {
            ++C;
            return true;
        } else {
            SkipWord(C, End);
        }
    }
    return false;
}

void TDocTypeEl::ParseEntities(const char*& C, const char* End) {
    ++C;
    while (SkipBlanks(C, End) && *C != ']') {
        if (!MatchesLowerPrefix(C, End, "<!entity")) {
            while (C < End && !IsBlank(*C)) ++C;
            continue;
        }
        C += 8;
        auto Entity = std::make_unique<TSvgAttrib>();
        // A parameter entity ("%") ends the subset like any malformed one.
        if (!ParseAttribName(C, End, Entity.get()) || Entity->name == "%") break;
        if (!SkipBlanks(C, End) || (*C != '"' && *C != '\'') || !ReadQuotedText(C, End, Entity->value)) break;
        // Kept as soon as the value is read; a missing ">" ends the subset but not this entity.
        attribs.push_back(std::move(Entity));
        if (!SkipBlanks(C, End) || *C != '>') break;
        ++C;
    }
    // Passes the "]" after a complete subset. After a break it passes one byte, and
    // ParseAttributes reads on from there.
    if (C < End) ++C;
}

// ---- Class styles -----------------------------------------------------------

int32_t TClassStylesList::FindItemIndex(std::string_view Name) {
    // The hash is kept in FNameHash for AddAppendStyle, which uses it after a miss. With no table
    // yet FMod is 0, and the test avoids a division by it.
    FNameHash = LowerNameHash(Name);
    if (FMod == 0) return -1;
    // Items of a bucket are chained by index, a negative one ending the chain. The names are
    // compared too, since different names can share a hash.
    for (int32_t I = FBuckets[(FNameHash & 0x7FFFFFFF) % uint32_t(FMod)]; I >= 0; I = FItems[size_t(I)].Next)
        if (FItems[size_t(I)].Hash == FNameHash && SameNameText(FItems[size_t(I)].Name, Name)) return I;
    return -1;
}

// Rules for one selector are joined: "fill:red" and then "stroke:blue" give
// "fill:red;stroke:blue", the later declarations behind the earlier.
void TClassStylesList::AddAppendStyle(const UTF8String& Name, const UTF8String& Style) {
    const int32_t Found = FindItemIndex(Name);
    if (Found >= 0) {
        UTF8String& Old = FItems[size_t(Found)].Style;
        if (!Old.empty() && Old.back() != ';') Old += ';';
        Old += Style;
        return;
    }
    // Grown before the bucket is chosen, because Resize changes FMod and the buckets.
    if (FCount == Capacity()) Resize(-1);
    int32_t& Head = FBuckets[(FNameHash & 0x7FFFFFFF) % uint32_t(FMod)];
    FItems[size_t(FCount)] = {FNameHash, Head, Name, Style};
    Head = FCount++;
}

UTF8String TClassStylesList::GetStyle(std::string_view Name) {
    if (FCount == 0) return UTF8String();
    const int32_t Found = FindItemIndex(Name);
    return Found >= 0 ? FItems[size_t(Found)].Style : UTF8String();
}

void TClassStylesList::Preallocate(int32_t AdditionalItemCount) {
    if (AdditionalItemCount >= 3) Resize(Capacity() + AdditionalItemCount);
}

void TClassStylesList::Resize(int32_t NewCapacity) {
    // Starts at 5 and then doubles: 0, 5, 10, 20.
    if (NewCapacity < 0) NewCapacity = Capacity() > 4 ? Capacity() * 2 : 5;
    if (NewCapacity <= Capacity()) return;
    FItems.resize(size_t(NewCapacity));
    // The bucket count is odd: a capacity of 10 gives 11 buckets, 5 stays 5. Every item must be
    // linked anew, since its bucket depends on FMod.
    FMod = NewCapacity % 2 == 0 ? NewCapacity + 1 : NewCapacity;
    RelinkHashBuckets(FItems, FCount, FMod, FBuckets);
}

void TClassStylesList::Clear() {
    FCount = 0;
    // With FMod 0, FindItemIndex answers -1 without touching the empty buckets.
    FMod = 0;
    FItems.clear();
    FBuckets.clear();
}

// Stops at the first thing that is no plain selector list with a body, such as an "@" rule; the
// rules before it stay in the list.
void ParseCssText(std::string_view Text, TClassStylesList& List) {
    const char* C = Text.data();
    const char* End = C + Text.size();
    SkipBlanks(C, End);
    if (MatchesLowerPrefix(C, End, "<![cdata[")) C += 9;
    std::vector<UTF8String> Selectors;
    for (;;) {
        C = SkipBlanksAndComments(C, End);
        if (C >= End || (*C != '#' && *C != '.' && !IsAsciiLetter(*C))) return;
        const char* SelectorStart = C;
        C = GetNameEnd(C, End);
        // Selectors gather until a body follows: ".a, .b { fill:red }" stores the same body under
        // ".a" and ".b".
        Selectors.push_back(CopyRangeLower(SelectorStart, C));
        C = SkipBlanksAndComments(C, End);
        if (C < End && *C == ',') {
            ++C;
            continue;
        }
        if (C >= End || *C != '{') return;
        const char* BodyStart = ++C;
        C = FindByte(C, End, '}');
        if (C >= End) return;
        const UTF8String Body = CopyTrimmed(BodyStart, C++);
        if (!Body.empty()) {
            List.Preallocate(int32_t(Selectors.size()));
            for (const UTF8String& Selector : Selectors) List.AddAppendStyle(Selector, Body);
        }
        Selectors.clear();
    }
}

// ---- Character references ---------------------------------------------------

namespace {

struct TNamedReference {
    std::string_view Name;
    uint32_t CodePoint;
};

// nbsp is a plain space here.
constexpr TNamedReference NamedReferences[] = {
    {"nbsp", 32},    {"quot", 34},    {"amp", 38},     {"apos", 39},      {"ast", 42},     {"lt", 60},
    {"gt", 62},      {"euro", 8364},  {"iexcl", 161},  {"cent", 162},     {"pound", 163},  {"curren", 164},
    {"yen", 165},    {"brvbar", 166}, {"sect", 167},   {"uml", 168},      {"copy", 169},   {"ordf", 170},
    {"laquo", 171},  {"not", 172},    {"shy", 173},    {"reg", 174},      {"macr", 175},   {"deg", 176},
    {"plusmn", 177}, {"sup2", 178},   {"sup3", 179},   {"acute", 180},    {"micro", 181},  {"para", 182},
    {"middot", 183}, {"cedil", 184},  {"sup1", 185},   {"ordm", 186},     {"raquo", 187},  {"frac14", 188},
    {"frac12", 189}, {"frac34", 190}, {"iquest", 191}, {"Agrave", 192},   {"Aacute", 193}, {"Acirc", 194},
    {"Atilde", 195}, {"Auml", 196},   {"Aring", 197},  {"AElig", 198},    {"Egrave", 200}, {"Eacute", 201},
    {"Ecirc", 202},  {"Euml", 203},   {"Igrave", 204}, {"Iacute", 205},   {"Icirc", 206},  {"Iuml", 207},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212},  {"Otilde", 213},   {"Ouml", 214},   {"times", 215},
    {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},  {"Uuml", 220},     {"szlig", 223},  {"agrave", 224},
    {"aacute", 225}, {"acirc", 226},  {"atilde", 227}, {"auml", 228},     {"aring", 229},  {"aelig", 230},
    {"ccedil", 231}, {"egrave", 232}, {"eacute", 233}, {"ecirc", 234},    {"euml", 235},   {"igrave", 236},
    {"iacute", 237}, {"icirc", 238},  {"iuml", 239},   {"eth", 240},      {"ntilde", 241}, {"ograve", 242},
    {"oacute", 243}, {"ocirc", 244},  {"otilde", 245}, {"ouml", 246},     {"divide", 247}, {"oslash", 248},
    {"ugrave", 249}, {"uacute", 250}, {"ucirc", 251},  {"uuml", 252},     {"yacute", 253}, {"thorn", 254},
    {"Alpha", 913},  {"alpha", 945},  {"bull", 8226},  {"alefsym", 8501}, {"cap", 8745},   {"cup", 8746},
    {"int", 8747},   {"le", 8804},    {"ge", 8805},    {"spades", 9824},  {"clubs", 9827}, {"hearts", 9829},
    {"diams", 9830}};

constexpr uint32_t MaxCodePoint = 0x10FFFF;
// No character reference is longer between its "&" and ";".
constexpr std::ptrdiff_t MaxReferenceLength = 10;

// Digits of Base (10 or 16) as a code point; false for another byte or a
// code point beyond Unicode. No digits give 0.
bool ParseCodePoint(std::string_view Digits, uint32_t Base, uint32_t& CodePoint) {
    CodePoint = 0;
    for (char C : Digits) {
        uint32_t Digit;
        if (IsDigit(C))
            Digit = uint32_t(C - '0');
        else if (Base == 16 && C >= 'a' && C <= 'f')
            Digit = uint32_t(C - 'a' + 10);
        else if (Base == 16 && C >= 'A' && C <= 'F')
            Digit = uint32_t(C - 'A' + 10);
        else
            return false;
        CodePoint = CodePoint * Base + Digit;
        // Tested after each digit, so CodePoint * 16 + 15 stays far below the range of uint32_t.
        if (CodePoint > MaxCodePoint) return false;
    }
    return true;
}

// The code point of the reference between "&" and ";".
bool DecodeReference(std::string_view Reference, uint32_t& CodePoint) {
    // "#x41" and "#65" both give 65. The hexadecimal form is tested first because "#" alone would
    // match it too.
    if (Reference.starts_with("#x")) return ParseCodePoint(Reference.substr(2), 16, CodePoint);
    if (Reference.starts_with("#")) return ParseCodePoint(Reference.substr(1), 10, CodePoint);
    // Names are compared exactly, as case tells "Agrave" (192) from "agrave" (224).
    for (const TNamedReference& Named : NamedReferences)
        if (Named.Name == Reference) {
            CodePoint = Named.CodePoint;
            return true;
        }
    return false;
}

void AppendUtf8(UTF8String& Out, uint32_t CodePoint) {
    if (CodePoint < 0x80) {
        Out.push_back(char(CodePoint));
    } else if (CodePoint < 0x800) {
        Out.push_back(char(0xC0 | CodePoint >> 6));
        Out.push_back(char(0x80 | (CodePoint & 0x3F)));
    } else if (CodePoint < 0x10000) {
        // The euro sign, 0x20AC, becomes E2 82 AC: four bits, then six, then six.
        Out.push_back(char(0xE0 | CodePoint >> 12));
        Out.push_back(char(0x80 | (CodePoint >> 6 & 0x3F)));
        Out.push_back(char(0x80 | (CodePoint & 0x3F)));
    } else {
        Out.push_back(char(0xF0 | CodePoint >> 18));
        Out.push_back(char(0x80 | (CodePoint >> 12 & 0x3F)));
        Out.push_back(char(0x80 | (CodePoint >> 6 & 0x3F)));
        Out.push_back(char(0x80 | (CodePoint & 0x3F)));
    }
}

}  // namespace

// Works in one pass and does not read its output again, so "&amp;lt;" gives "&lt;". Unknown
// references are copied as written.
UTF8String DecodeXmlEntities(std::string_view Text) {
    UTF8String Out;
    Out.reserve(Text.size());
    for (;;) {
        const size_t Amp = Text.find('&');
        const size_t Semicolon = Amp == std::string_view::npos ? Amp : Text.find(';', Amp + 1);
        if (Semicolon == std::string_view::npos) {
            Out.append(Text);
            return Out;
        }
        Out.append(Text.substr(0, Amp));
        uint32_t CodePoint;
        if (DecodeReference(Text.substr(Amp + 1, Semicolon - Amp - 1), CodePoint))
            AppendUtf8(Out, CodePoint);
        else
            Out.append(Text.substr(Amp, Semicolon - Amp + 1));
        Text.remove_prefix(Semicolon + 1);
    }
}

// ---- The parser -------------------------------------------------------------

namespace {

enum TByteOrderMark { bomNone, bomUtf8, bomUtf16LE, bomUtf16BE };

TByteOrderMark GetByteOrderMark(const uint8_t* P, int64_t Size) {
    if (Size < 4) return bomNone;
    if (P[0] == 0xEF && P[1] == 0xBB && P[2] == 0xBF) return bomUtf8;
    if (P[0] == 0xFF && (P[1] == 0xFE || P[1] == 0x00)) return bomUtf16LE;
    if (P[0] == 0xFE && P[1] == 0xFF) return bomUtf16BE;
    return bomNone;
}

// UTF-16 with a mark becomes UTF-8 in place (the mark too); everything else
// stays as it is.
void ConvertUtf16StreamToUtf8(TMemoryStream& Stream) {
    const uint8_t* P = static_cast<const uint8_t*>(Stream.Memory());
    const TByteOrderMark Mark = GetByteOrderMark(P, Stream.Size());
    if (Mark != bomUtf16LE && Mark != bomUtf16BE) return;
    // Halving drops an odd last byte. The units are put together byte by byte, so the machine's
    // own byte order plays no part.
    std::u16string Units(size_t(Stream.Size() / 2), u'\0');
    for (size_t I = 0; I < Units.size(); ++I) {
        const uint8_t Lo = P[2 * I + (Mark == bomUtf16LE ? 0 : 1)];
        const uint8_t Hi = P[2 * I + (Mark == bomUtf16LE ? 1 : 0)];
        Units[I] = char16_t(Lo | Hi << 8);
    }
    const UTF8String Utf8 = UTF8Encode(UTF16ToString(Units));
    // Units is a copy, so the stream's memory can be given up here. Parse reads Memory and Size
    // and does not depend on the position left by the write.
    Stream.Clear();
    Stream.WriteBuffer(Utf8.data(), int64_t(Utf8.size()));
}

}  // namespace

TSvgParser::TSvgParser()
    : svgStream(std::make_unique<TMemoryStream>()),
      classStyles(std::make_unique<TClassStylesList>()),
      xmlHeader(std::make_unique<TXmlEl>(this)),
      docType(std::make_unique<TDocTypeEl>(this)) {}

void TSvgParser::Clear() {
    classStyles->Clear();
    svgStream->Clear();
    xmlHeader->Clear();
    docType->Clear();
    // The index holds plain pointers to attributes that docType owns, so it must not outlive them.
    FEntityIndex.clear();
    svgTree.reset();
}

// Anything thrown on the way, by the stream or by the limits, leaves the parser empty and gives
// false. True does not promise a root: Parse returns quietly without one, and svgTree is then
// null.
bool TSvgParser::LoadFromStream(TStream* Stream) {
    Clear();
    try {
        svgStream->LoadFromStream(Stream);
        ConvertUtf16StreamToUtf8(*svgStream);
        Parse();
        return true;
    } catch (...) {
        Clear();
        return false;
    }
}

bool TSvgParser::LoadFromString(const String& Text) {
    const UTF8String Utf8 = UTF8Encode(Text);
    TMemoryStream Stream;
    Stream.WriteBuffer(Utf8.data(), int64_t(Utf8.size()));
    Stream.SetPosition(0);
    return LoadFromStream(&Stream);
}

PSvgAttrib TSvgParser::FindEntity(uint32_t Hash) const {
    const auto Found = FEntityIndex.find(Hash);
    return Found == FEntityIndex.end() ? nullptr : Found->second;
}

// The cursor stands on the "&" and moves only on success, so a caller can still read the reference
// some other way.
bool TSvgParser::ReadEntityRef(const char*& C, const char* End, PSvgAttrib& Entity) const {
    const char* NameStart = C + 1;
    const char* NameEnd = GetNameEnd(NameStart, End);
    if (NameEnd >= End || *NameEnd != ';') return false;
    Entity = FindEntity(LowerNameHash(NameStart, size_t(NameEnd - NameStart)));
    if (!Entity) return false;
    C = NameEnd + 1;
    return true;
}

void TSvgParser::EnterElement() {
    if (++FElementDepth > MaxElementDepth) throw ESvgDocumentRefused(L"Elements nested too deeply");
}

void TSvgParser::EnterEntity(const TSvgAttrib& Entity) {
    // Each expansion costs at least a byte, so empty entities count too.
    FExpandedBytes += int64_t(Entity.value.size()) + 1;
    if (++FEntityDepth > MaxEntityDepth || FExpandedBytes > MaxExpandedBytes)
        throw ESvgDocumentRefused(L"Entities expand too far");
}

void TSvgParser::CountAppliedRule(const UTF8String& Rule) {
    // Summed over all elements: a rule of 1024 bytes can be applied 4096 times, and once more
    // throws.
    FAppliedRuleBytes += int64_t(Rule.size());
    if (FAppliedRuleBytes > MaxAppliedRuleBytes) throw ESvgDocumentRefused(L"Style rules applied too often");
}

UTF8String TSvgParser::LocalSvgName(const UTF8String& Name) const {
    const size_t Colon = Name.find(':');
    if (Colon == UTF8String::npos) return Name;
    const std::string_view Prefix(Name.data(), Colon);
    // The innermost declaration stands last, so the search runs backwards. The first match
    // decides, even when it binds the prefix to something other than SVG.
    for (auto Binding = FNamespaces.rbegin(); Binding != FNamespaces.rend(); ++Binding)
        if (Binding->first == Prefix) return Binding->second == SvgNamespace ? Name.substr(Colon + 1) : Name;
    return Name;
}

void TSvgParser::Parse() {
    // An exception skips the Leave calls, so the depth counters may still be raised from the last
    // document.
    FNamespaces.clear();
    FElementDepth = 0;
    FEntityDepth = 0;
    FExpandedBytes = 0;
    FAppliedRuleBytes = 0;
    const char* C = static_cast<const char*>(svgStream->Memory());
    const char* End = C + svgStream->Size();
    SkipBlanks(C, End);
    if (MatchesLowerPrefix(C, End, "<?xml")) {
        C += 2;
        if (!xmlHeader->ParseHeader(C, End)) return;
        SkipBlanks(C, End);
    }
    // Read before the root because attribute values are decoded as they are read and need the
    // entity index by then.
    if (MatchesLowerPrefix(C, End, "<!doctype")) {
        C += 2;
        if (!docType->ParseHeader(C, End)) return;
        // The first declaration of a name is the one that counts.
        for (const auto& Entity : docType->attribs) FEntityIndex.emplace(Entity->hash, Entity.get());
    }
    // Everything before the root is ignored, comments included.
    while (SkipBlanks(C, End) && !AtRootStart(C, End)) ++C;
    if (C >= End) return;
    ++C;
    svgTree = std::make_unique<TSvgXmlEl>(this);
    if (svgTree->ParseHeader(C, End) && !svgTree->selfClosed) {
        EnterElement();
        svgTree->ParseContent(C, End);
    }
    // The style sheets reach every element, wherever they stand.
    svgTree->ApplyStyles();
}

UTF8String TSvgParser::DecodeAttribValue(const UTF8String& Text) {
    if (Text.find('&') == UTF8String::npos) return Text;
    UTF8String Out;
    AppendDecoded(Text, Out);
    return Out;
}

void TSvgParser::AppendDecoded(std::string_view Text, UTF8String& Out) {
    const char* C = Text.data();
    const char* End = C + Text.size();
    while (C < End) {
        const char* Amp = FindByte(C, End, '&');
        Out.append(C, Amp);
        C = Amp;
        if (C >= End) return;
        PSvgAttrib Entity = nullptr;
        // Entities of the document are tried before character references. Their values are decoded
        // in turn, one level deeper, while what is already in Out is not read again.
        if (ReadEntityRef(C, End, Entity)) {
            EnterEntity(*Entity);
            AppendDecoded(Entity->value, Out);
            LeaveEntity();
            continue;
        }
        const char* Semicolon = FindByte(C + 1, std::min(End, C + 1 + MaxReferenceLength), ';');
        uint32_t CodePoint;
        // When nothing is found FindByte returns the end of its window, which can be an ordinary
        // byte or End itself; hence both tests.
        if (Semicolon < End && *Semicolon == ';' && DecodeReference({C + 1, size_t(Semicolon - C - 1)}, CodePoint)) {
            AppendUtf8(Out, CodePoint);
            C = Semicolon + 1;
        } else {
            // A lone "&" is copied, and the scan goes on right behind it.
            Out.push_back(*C++);
        }
    }
}
