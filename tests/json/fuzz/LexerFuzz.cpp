/*
 * Runs the lexer over fuzz input in three ways and checks that the results agree: with ordinary
 * errors, with silent ones, and with plain values taken directly. Scan records the lexemes, the
 * error and the final position of each run in a TScan, which the later checks compare. The strings
 * and numbers found are then written as JSON values and scanned again to see that they survive. A
 * check returns an empty text when it holds and a description when it fails, and the first failure
 * ends the run.
 */
#include "LexerFuzz.h"

#include <cmath>
#include <memory>
#include <vector>

#include "json/Dates.h"
#include "json/Lexer.h"
#include "tests/json/Written.h"

namespace {

// Scan offers this whole set to Check, so it can take ltNil as the end of the text.
const TLexemTypes AllKinds = {ltSValue, ltIValue, ltDValue, ltNull,    ltCLeft, ltCRight, ltBLeft, ltBRight,
                              ltBSlash, ltColon,  ltDot,    ltVirgule, ltName,  ltTrue,   ltFalse};

// What one scan gave: the lexemes, the error that ended it, and where.
struct TScan {
    std::vector<TLexeme> Lexemes;
    String Error;  // the message; empty when the text ran out
    // Silent marks an EAbort and Syntax a TJSONSyntaxError; a conversion error sets neither and
    // leaves only its message.
    bool Silent = false;
    bool Syntax = false;
    bool Endless = false;
    TPosition End{0, 0};
};

// TakePlain: the values CheckKillPlainValue takes are taken so, as the
// reader takes them, each kept as the lexeme it stands for.
TScan Scan(const String& Text, bool ExceptBlock, bool TakePlain = false) {
    TScan Result;
    TLexGenerator Gen(nullptr, ExceptBlock);
    Gen.Load(Text);
    try {
        for (;;) {
            TLexeme Plain;
            std::wstring_view PlainText;
            // Plain values are tried first, and whatever is not one falls through to Check. The
            // text arrives apart from the lexeme, so it is copied into Str to make the result
            // comparable with an ordinary scan.
            if (TakePlain && Gen.CheckKillPlainValue(Plain, PlainText)) {
                Plain.Str = PlainText;
                Result.Lexemes.push_back(Plain);
            } else if (Gen.Check(AllKinds) != ltNil) {
                // The lexeme is copied before KillLexem discards it.
                Result.Lexemes.push_back(*Gen.Lexem());
                Gen.KillLexem();
            } else {
                break;
            }
            // Every lexeme takes at least one character.
            if (Result.Lexemes.size() > Text.size()) {
                // Without this stop, a lexer that failed to advance would keep the loop running
                // and the list growing.
                Result.Endless = true;
                break;
            }
        }
    } catch (const EAbort& E) {
        Result.Error = E.Message;
        Result.Silent = true;
    } catch (const TJSONSyntaxError& E) {
        Result.Error = E.Message;
        Result.Syntax = true;
    } catch (const EConvertError& E) {
        Result.Error = E.Message;
    }
    // Read after the handlers, so it also tells where a scan stopped on an error.
    Result.End = Gen.CurrPos();
    return Result;
}

// A refused character, or a number beyond the range of a double, with its
// line and column.
bool IsSyntaxMessage(const String& Message) {
    const String Tail = L". (Line: ";
    int32_t Line, Col;
    const size_t At = Message.find(Tail);
    if (At == String::npos) return false;
    const String Head = Message.substr(0, At);
    if (Head != L"Unexpected token ILLEGAL" && Head != L"Number out of range") return false;
    const String Rest = Message.substr(At + Tail.size());
    const size_t Gap = Rest.find(L" Col: ");
    // For "Unexpected token ILLEGAL. (Line: 3 Col: 7)" Rest is "3 Col: 7)" and Gap is 1. Six
    // characters of " Col: " are skipped, and the length 9 - 1 - 7 = 1 leaves "7" without the
    // bracket. Lines count from 1, columns may be 0.
    return Gap != String::npos && Rest.back() == L')' && TryStrToInt(Rest.substr(0, Gap), Line) && Line >= 1 &&
           TryStrToInt(Rest.substr(Gap + 6, Rest.size() - Gap - 7), Col) && Col >= 0;
}

// The one lexeme Text gives, or nothing.
std::unique_ptr<TLexeme> Single(const String& Text) {
    // An error after a good lexeme also gives nothing, so trailing rubbish is not overlooked.
    const TScan Again = Scan(Text, false);
    if (Again.Lexemes.size() != 1 || !Again.Error.empty()) return nullptr;
    return std::make_unique<TLexeme>(Again.Lexemes[0]);
}

String CheckString(const String& Str) {
    const auto Back = Single(Written(TJSONString(Str)));
    if (!Back || Back->LType != ltSValue || Back->Str != Str) return L"a string does not come back through its escapes";

    TDateTime Value;
    TDataType Kind;
    // Most of the date check applies only to strings recognised as dates; any other string is done
    // here.
    if (!TJSONDateManager::Check(Str, Value, Kind)) return String();
    if (Kind != dtDate && Kind != dtTime && Kind != dtDateTime) return L"a recognised date has no date kind";
    uint16_t Year, Month, Day;
    DecodeDate(Value, Year, Month, Day);
    if (Year == 0) return String();  // an offset moved it out of the calendar
    const String Text = TJSONDateTime(Value, JSONDateTimeFormat).GetAsString();
    TDateTime Again;
    // The value is written with date and time whatever kind was recognised, so even a lone date or
    // time must return as dtDateTime, with exactly the same value.
    if (!TJSONDateManager::Check(Text, Again, Kind) || Kind != dtDateTime || Again != Value)
        return L"a recognised date does not come back through its written form";
    return String();
}

String CheckNumber(const TLexeme& Number) {
    const auto Back =
        Single(Number.LType == ltIValue ? Written(TJSONInteger(Number.Int)) : Written(TJSONFloat(Number.Dbl)));
    if (!Back) return L"a number does not come back through the writer";
    if (Number.LType == ltIValue)
        return Back->LType == ltIValue && Back->Int == Number.Int ? String() : L"an integer changed";
    // A whole float such as 100.0 writes 100 and scans as an integer, so both kinds are accepted
    // and compared as doubles. The tolerance is relative, about 1e-12 for 100; for zero it is
    // zero, and <= still lets an exact match pass.
    const double Value = Back->LType == ltIValue ? static_cast<double>(Back->Int) : Back->Dbl;
    return (Back->LType == ltIValue || Back->LType == ltDValue) &&
                   std::fabs(Value - Number.Dbl) <= 1e-14 * std::fabs(Number.Dbl)
               ? String()
               : L"a float changed beyond its 15 digits";
}

bool SameLexemes(const TScan& A, const TScan& B) {
    if (A.Lexemes.size() != B.Lexemes.size()) return false;
    for (size_t I = 0; I < A.Lexemes.size(); ++I) {
        const TLexeme &L = A.Lexemes[I], &M = B.Lexemes[I];
        // All four fields are compared whatever the kind, and doubles without tolerance, since
        // both scans read the same text.
        if (L.LType != M.LType || L.Str != M.Str || L.Int != M.Int || L.Dbl != M.Dbl) return false;
    }
    return true;
}

}  // namespace

String FuzzLexer(const uint8_t* Data, size_t Size) {
    const String Text = UTF8Decode(UTF8String(reinterpret_cast<const char*>(Data), Size));
    const TScan Loud = Scan(Text, false);
    const TScan Quiet = Scan(Text, true);
    if (Loud.Endless) return L"the lexer gives more lexemes than the text has characters";
    if (Loud.Syntax && !IsSyntaxMessage(Loud.Error)) return L"a syntax error without its position: " + Loud.Error;
    // Silent mode may change only the kind of exception: the lexemes before the error must match,
    // and EAbort must appear exactly where the ordinary scan had a syntax error.
    if (!SameLexemes(Loud, Quiet) || Loud.Syntax != Quiet.Silent) return L"silent errors change what the lexer gives";
    const TScan Plain = Scan(Text, false, true);
    // The message and final position must match too, so the shortcut has to consume the same
    // characters and fail at the same place.
    if (!SameLexemes(Loud, Plain) || Plain.Error != Loud.Error || Plain.End.Line != Loud.End.Line ||
        Plain.End.Col != Loud.End.Col)
        return L"values taken without a lexeme are not those the scan gives";
    for (const TLexeme& L : Loud.Lexemes) {
        String Failed;
        if (L.LType == ltSValue) Failed = CheckString(L.Str);
        if (L.LType == ltIValue || L.LType == ltDValue) Failed = CheckNumber(L);
        if (!Failed.empty()) return Failed;
    }
    return String();
}
