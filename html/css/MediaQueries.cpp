/*
 * Turns the text of a media query list into ThtMediaQuery entries and decides whether one of them
 * applies. ReadMediaQueries drives a scanner whose position runs forward through the text, so each
 * query read must leave it where the next can go on. Reading stops at the first query that fails;
 * MediaMatches then works on the finished list and no longer needs the text.
 */
#include "html/css/MediaQueries.h"

#include "frame/SysUtils.h"

namespace {

bool IsWordChar(Char C) {
    return C == L'-' || C == L'_' || IsDigit(C) || (C >= L'A' && C <= L'Z') || (C >= L'a' && C <= L'z') ||
           C >= 0xA0;
}

class TMediaScanner {
public:
    explicit TMediaScanner(const String& Text) : FText(Text) {}

    // Gives 0 past the end, so the loops can stop on a character test instead of a bounds check.
    Char Ch() const { return FPos < FText.size() ? FText[FPos] : 0; }
    void Next() { ++FPos; }
    void SkipWhiteSpace() {
        while (Ch() == L' ' || Ch() == 10 || Ch() == 12 || Ch() == 13) Next();
    }
    // An identifier in lower case after white space; empty where none or a
    // number starts.
    String ReadWord() {
        SkipWhiteSpace();
        const size_t Start = FPos;
        if (IsDigit(Ch())) return String();
        // One leading hyphen may start a word, as in "-webkit-x"; "--x" and "-5" give an empty
        // string with the position still on the hyphen.
        if (Ch() == L'-') {
            const Char After = FPos + 1 < FText.size() ? FText[FPos + 1] : 0;
            if (After == L'-' || IsDigit(After)) return String();
            Next();
        }
        while (Ch() != 0 && IsWordChar(Ch())) Next();
        return LowerCase(FText.substr(Start, FPos - Start));
    }

    bool ReadExpression(ThtMediaExpression& Expression) {
        Next();  // the "("
        const String Name = ReadWord();
        if (Name.empty()) return false;
        if (!ParseMediaFeature(Name, Expression.Feature, Expression.Oper)) {
            Expression.Feature = mfUnknown;
            Expression.Oper = moUnknown;
        }
        SkipWhiteSpace();
        if (Ch() == L')') {
            Expression.Oper = moIs;
            Next();
            return true;
        }
        if (Ch() != L':') return false;
        Next();
        SkipWhiteSpace();
        const size_t Start = FPos;
        for (; Ch() != L')'; Next())
            if (Ch() == 0 || Ch() == L',' || Ch() == L'{' || Ch() == L'<') return false;
        Expression.Expression = Variant(FText.substr(Start, FPos - Start));
        Next();
        return true;
    }

    bool ReadQuery(ThtMediaQuery& Query) {
        String Word = ReadWord();
        if (Word == L"not") Query.Negated = true;
        if (Word == L"not" || Word == L"only") Word = ReadWord();
        Query.MediaType = mtAll;
        bool Success = false;
        if (!Word.empty()) {
            // An unknown type negates the query instead of ending the list, so the queries after
            // it are still read.
            if (!ParseMediaType(Word, Query.MediaType)) Query.Negated = true;
            Word = ReadWord();
            Success = true;
        }
        // For "screen and (color), print" Word holds "and" on entry, the bracket is read, and the
        // empty word at the comma ends the query with success.
        for (;;) {
            const bool AfterAnd = !Word.empty();
            if (AfterAnd && Word != L"and") return false;
            SkipWhiteSpace();
            if (Ch() != L'(') return Success;
            // A type or an expression must be joined to the next one by "and".
            if (Success && !AfterAnd) return false;
            ThtMediaExpression Expression;
            if (!ReadExpression(Expression)) return false;
            Query.Expressions.push_back(Expression);
            Success = true;
            Word = ReadWord();
            if (Word.empty()) return true;
        }
    }

private:
    const String& FText;
    size_t FPos = 0;
};

}  // namespace

ThtMediaQueries ReadMediaQueries(const String& Text) {
    TMediaScanner Scanner(Text);
    ThtMediaQueries Queries;
    for (;;) {
        ThtMediaQuery Query;
        // At the end of the text ReadQuery finds neither word nor bracket and fails, which ends
        // this loop.
        if (!Scanner.ReadQuery(Query)) break;
        Queries.push_back(Query);
        Scanner.SkipWhiteSpace();
        if (Scanner.Ch() == L',') Scanner.Next();
    }
    if (Queries.empty()) Queries.emplace_back();
    return Queries;
}

bool MediaMatches(const ThtMediaQueries& Queries, const ThtMediaQueryEvent& Handler, TObject* Sender) {
    for (const ThtMediaQuery& Query : Queries) {
        bool Matches = false;
        // Without Handler the expressions are not looked at; "not print" gives false != true and
        // so matches.
        if (Handler)
            Handler(Sender, Query, Matches);
        else
            Matches = (Query.MediaType == mtAll || Query.MediaType == mtScreen) != Query.Negated;
        if (Matches) return true;
    }
    return false;
}
