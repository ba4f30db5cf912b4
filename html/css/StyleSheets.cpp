/*
 * Turns style sheet text into keyed entries of a rule list, and the text of a style attribute into
 * values of one property set. A sheet is read one character ahead: LCh holds the current
 * character, and each reader leaves it on the first character it did not use, which decides what
 * is read next. A rule first gathers its selectors as normalised keys in Selectors, then each
 * declaration is stored under all of them. Declarations reach their target through AddDeclaration,
 * which differs between the two parsers. The document, list or property set in use is set just for
 * the length of one parse.
 */
#include "html/css/StyleSheets.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "html/css/MediaQueries.h"
#include "html/input/StylePars.h"

namespace {

bool IsSelectorChar(Char C) {
    return (C >= L'a' && C <= L'z') || (C >= L'A' && C <= L'Z') || (C >= L'0' && C <= L'9') ||
           (C != 0 && std::wcschr(L"-_> .#:*+[]", C));
}

// The last compound of a selector's text, "*" kept.
std::wstring_view SubjectOf(std::wstring_view S) {
    const auto Blank = [](Char C) { return C <= L' '; };
    while (!S.empty() && Blank(S.back())) S.remove_suffix(1);
    while (!S.empty() && Blank(S.front())) S.remove_prefix(1);
    const size_t Cut = S.find_last_of(L" >");
    return Cut == std::wstring_view::npos ? S : S.substr(Cut + 1);
}

// A compound in canonical order; a child mark at its end stays there.
String SortCompound(const String& Compound) {
    if (Compound.ends_with(L">")) return SortSelectorParts(Compound.substr(0, Compound.size() - 1)) + L">";
    return SortSelectorParts(Compound);
}

// Scoped: the parser's document and target are cleared again however a
// parse ends.
template <class T>
class TScopedField {
public:
    TScopedField(T*& Field, T* Value) : FField(Field) { FField = Value; }
    // The field is set to nullptr, not back to its former value, so two of these must not be
    // nested on the same field.
    ~TScopedField() { FField = nullptr; }
    TScopedField(const TScopedField&) = delete;
    TScopedField& operator=(const TScopedField&) = delete;

private:
    T*& FField;
};

}  // namespace

// ---- Style sheets ---------------------------------------------------------------------

void THtmlStyleTagParser::DoStyle(TStyleList* AStyles, Char& C, TBuffer* ADoc, const String& APath,
                                  const String& AMedia, bool FromLink) {
    // A sheet whose media do not match leaves the document position and C untouched; an empty
    // AMedia applies to every medium.
    if (!AMedia.empty() && !MediaMatches(ReadMediaQueries(AMedia), OnMatchMediaQuery, this)) return;
    const TScopedField<TBuffer> DocInUse(Doc, ADoc);
    const TScopedField<TStyleList> StylesInUse(Styles, AStyles);
    // The entries the sheet makes join the list in one merge, however the
    // parse ends.
    const TUpdateGuard Update(*AStyles);
    LinkPath = APath;
    SkipOpeningMarker();
    ReadRules(FromLink);
    C = LCh;
}

void THtmlStyleTagParser::SkipOpeningMarker() {
    const int32_t Start = Doc->Position();
    static const wchar_t Marker[] = L"<!--";
    int32_t Matched = 0;
    for (; Matched < 4; ++Matched) {
        do NextCssChar(false);
        while (LCh == L' ');
        if (LCh != Marker[Matched]) break;
    }
    if (Matched == 4) {
        NextCssChar(false);
    } else if (Matched > 0) {
        // Part of a marker was read, as in "<p": the position goes back so that the "<" is read
        // again. The ">" put in LCh is a character ReadRules steps over.
        Doc->SetPosition(Start);
        LCh = L'>';
    }
}

void THtmlStyleTagParser::ReadRules(bool FromLink) {
    for (;;) {
        switch (LCh) {
        case 0: return;
        case L' ':
        case L'-':
        case L'>': NextCssChar(false); break;
        case L'<': {
            const int32_t AfterLess = Doc->Position();
            NextCssChar(false);
            if (LCh == L'!' || LCh == L'-') {
                // Skips a comment mark or its contents up to "->"; the ">" itself is left for the
                // next turn of the loop.
                for (Char Previous = 0; LCh != 0 && !(LCh == L'>' && Previous == L'-'); NextCssChar(false))
                    Previous = LCh;
            } else if (!FromLink) {
                // In a style element any other "<" ends the sheet. The caller gets "<" as the
                // current character and the document stands right behind it, ready for the tag
                // name. A linked sheet reads on instead.
                Doc->SetPosition(AfterLess);
                LCh = L'<';
                return;
            }
            break;
        }
        case L'@': ReadAtRule(); break;
        default: ReadRule(); break;
        }
    }
}

void THtmlStyleTagParser::ReadRule() {
    // Also drops the entries found for the previous rule, so that the first declaration looks its
    // entry up anew.
    Selectors.clear();
    ReadRuleSet();
    if (LCh == L'{') {
        ReadDeclarations(L"}", L"<");
        // When a "<" or the end of the text stopped the declarations, it stays in LCh for
        // ReadRules to judge.
        if (LCh == L'}') NextCssChar(false);
    }
    // ReadRules steps over a blank but hands a line feed to ReadRule, which would not recognise an
    // at-rule behind it.
    if (LCh == 10) LCh = L' ';
}

void THtmlStyleTagParser::ReadRuleSet() {
    String Text, Raw;  // reused from selector to selector
    for (;;) {
        SkipWhiteSpace();
        Text.clear();
        Raw.clear();
        bool Sort = false, Dropped = false;
        int32_t Marks = 0;
        while (IsSelectorChar(LCh)) {
            Char C = LCh;
            Raw += C;
            if (C == L'.' || C == L'#' || C == L':') {
                // Two marks in one compound can be written in either order, as ".a.b" and ".b.a",
                // so the parts are sorted to give one key. "a.x b.y" has one mark in each compound
                // and needs no sorting.
                if (++Marks >= 2) Sort = true;
            } else if (C == L'+' || C == L'[' || C == L']') {
                // Reading goes on to the comma, so that the other selectors of the list still
                // count.
                Dropped = true;
            } else if (C == L'*') {
                // A "*" becomes a blank: "*.a" is stored as ".a", and "ul * a" keeps two
                // ancestors' worth of blanks but just one ancestor. A "/" right behind it is read
                // over, as it would otherwise end the selector.
                C = L' ';
                if (PeekCssChar() == L'/') NextCssChar(false);
            }
            if (C == L' ') Marks = 0;
            Text += C;
            NextCssChar(false);
        }
        // A "*" subject would leave its ancestor as the subject: such a
        // selector is dropped rather than styling every ancestor.
        if (!Dropped && SubjectOf(Raw) != L"*") {
            Text = LowerCase(std::move(Text));
            String Key = Trim(Text);
            if (!Key.empty()) Key = NormaliseSelector(std::move(Key), Sort);
            Selectors.push_back({std::move(Key)});
        }
        if (LCh != L',') break;
        NextCssChar(false);
    }
    while (LCh != 0 && LCh != L'{' && LCh != L'<') NextCssChar(false);
}

// Makes the key under which a selector is stored. A simple selector is its own key. A descendant
// selector starts with its subject, then a blank, the number of ancestors, the sequence number and
// the ancestors from the inside out, each followed by a blank. With sequence number 00012, "ul li
// a" becomes "a 200012li ul ".
String THtmlStyleTagParser::NormaliseSelector(String T, bool Sort) {
    for (size_t I = 0; I < T.size(); ++I) {
        if (T[I] != L'>') continue;
        if (I == 0 || I + 1 == T.size()) {
            T.erase(I, 1);
            I = I == 0 ? static_cast<size_t>(-1) : I;
            continue;
        }
        // The mark is joined to the compound before it and parted from the one behind: "ul>li" and
        // "ul > li" both become "ul> li".
        if (T[I + 1] != L' ') T.insert(I + 1, L" ");
        size_t Blanks = I;
        while (Blanks > 0 && T[Blanks - 1] == L' ') --Blanks;
        T.erase(Blanks, I - Blanks);
        I = Blanks;
    }
    T = Trim(T);
    // The compounds between the blanks, the subject last.
    std::vector<std::wstring_view> Compounds;
    // The views point into T, which must not change from here on. Runs of blanks yield no empty
    // compounds.
    for (size_t Start = 0; Start < T.size();) {
        const size_t End = std::min(T.find(L' ', Start), T.size());
        if (End > Start) Compounds.emplace_back(T.data() + Start, End - Start);
        Start = End + 1;
    }
    String Key;
    const auto Append = [&](std::wstring_view Compound) {
        if (Sort)
            Key += SortCompound(String(Compound));
        else
            Key += Compound;
    };
    if (Compounds.size() <= 1) {
        if (!Sort) return T;
        Append(T);
        return Key;
    }
    Append(Compounds.back());
    Key += L' ';
    Key += IntToStr(static_cast<int32_t>(Compounds.size() - 1));
    // Taken just for descendant keys; it keeps equal selectors from different rules apart and,
    // being of fixed width, in the order they were read.
    Key += Styles->GetSeqNo();
    for (size_t I = Compounds.size() - 1; I-- > 0;) {
        Append(Compounds[I]);
        Key += L' ';
    }
    return Key;
}

String THtmlStyleTagParser::CollectUntil(const wchar_t* Stops) {
    String Text;
    // Stops on the character found without using it up; the test for 0 comes first, as wcschr
    // would match the terminator.
    for (; LCh != 0 && !std::wcschr(Stops, LCh); NextCssChar(false)) Text += LCh;
    return Text;
}

void THtmlStyleTagParser::ReadAtRule() {
    NextCssChar(false);
    String Name;
    ReadIdentifier(Name);
    Name = LowerCase(Name);
    if (Name == L"media") {
        ReadMediaRule();
    } else if (Name == L"import") {
        ReadImportRule();
    } else {
        // Any other at-rule ("@charset", "@font-face", ...) is skipped whole.
        CollectUntil(L";{<");
        if (LCh == L';')
            NextCssChar(false);
        else if (LCh == L'{')
            SkipBlock(1);
    }
}

void THtmlStyleTagParser::ReadMediaRule() {
    const bool Matches = MediaMatches(ReadMediaQueries(CollectUntil(L";<{")), OnMatchMediaQuery, this);
    if (LCh == L';') {
        NextCssChar(false);
    } else if (LCh != L'{') {
        SkipBlock(0);
    } else if (!Matches) {
        // LCh is on the opening brace and SkipBlock begins by reading the next character, so this
        // brace is counted beforehand as level 1.
        SkipBlock(1);
    } else {
        NextCssChar(false);
        for (;;) {
            SkipWhiteSpace();
            if (LCh == 0 || LCh == L'<') return;
            if (LCh == L'}') {
                NextCssChar(false);
                return;
            }
            // Rules of a matching block are stored just like those outside it, with no trace of
            // the medium, so a later change of medium needs the sheet read again.
            ReadRule();
        }
    }
}

void THtmlStyleTagParser::ReadImportRule() {
    SkipWhiteSpace();
    String Text, Word;
    bool Accepted = false;
    if (LCh == L'"') {
        Accepted = ReadQuotedString(Text);
    } else if (ReadIdentifier(Word) && LowerCase(Word) == L"url" && LCh == L'(') {
        NextCssChar(false);
        SkipWhiteSpace();
        if (ReadQuotedString(Text)) {
            SkipWhiteSpace();
            if (LCh == L')') {
                NextCssChar(false);
                Accepted = true;
            }
        }
    }
    // No sheet is fetched: the media list after the URL is read over.
    if (Accepted) CollectUntil(L";<");
    if (LCh == L';')
        NextCssChar(false);
    else
        SkipBlock(0);
}

// Level is the number of braces already open: 1 when LCh is on the block's "{", 0 when the block
// is still to come. Inner blocks are counted, so "{a{}b{}}" is skipped to its last brace. A "<" or
// the end of the text stops it at any depth.
void THtmlStyleTagParser::SkipBlock(int32_t Level) {
    for (;;) {
        NextCssChar(false);
        if (LCh == 0 || LCh == L'<') return;
        if (LCh == L'{') {
            ++Level;
        } else if (LCh == L'}') {
            if (Level == 1) {
                NextCssChar(false);
                return;
            }
            --Level;
        }
    }
}

void THtmlStyleTagParser::AddDeclaration(const String& PropName, const String& PropValue, bool IsImportant) {
    ThtPropertyIndex Index;
    if (!FindPropertyIndex(PropName, Index) || Index >= PropIndicesCount) return;
    // Selector is a reference so that the entry found or made for the first declaration stays in
    // Selectors and serves the rest of the rule without a search.
    for (TRuleKey& Selector : Selectors) Styles->AddModifyProp(Selector.Key, Selector.Entry, Index, PropValue, IsImportant);
}

// ---- Style attributes -----------------------------------------------------------------

void THtmlStyleAttrParser::ParseProperties(std::wstring_view AText, TProperties* APropty) {
    Text = AText;
    // Reading starts at the front again, so one parser can take several texts in turn.
    TextPos = 0;
    const TScopedField<TProperties> TargetInUse(Propty, APropty);
    LinkPath.clear();
    ReadDeclarations(String(), String());
}

void THtmlStyleAttrParser::AddDeclaration(const String& PropName, const String& PropValue, bool IsImportant) {
    // Goes straight into the target set by ParseProperties, with no selector or rule list between.
    Propty->AddPropertyByName(PropName, PropValue, IsImportant);
}

void ParseStyleAttributeText(const String& Text, TProperties* Propty) {
    // The quirks mode comes from the property set being filled, so the caller need not pass it.
    THtmlStyleAttrParser Parser(Propty->UseQuirksMode());
    Parser.ParseProperties(Text, Propty);
}
