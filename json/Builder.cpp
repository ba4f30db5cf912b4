#include "Builder.h"

#include "Dates.h"

const String TooDeepText = L"Nesting too deep";

TJSONBuilder::TJSONBuilder(const String& JSON, bool CheckDates) : LGen(nullptr, false), FCheckDates(CheckDates) {
    LGen.Load(JSON);
}

std::shared_ptr<IJSONAncestor> TJSONBuilder::ReadValue() {
    std::shared_ptr<IJSONAncestor> Val;
    const TLexemType Kind = LGen.Check({ltSValue, ltIValue, ltDValue, ltNull, ltCLeft, ltBLeft, ltTrue, ltFalse});
    switch (Kind) {
    case ltNil:
        return nullptr;  // a lexeme of another kind stays
    case ltCLeft:
        ReadArray(Val);
        return Val;
    case ltBLeft:
        ReadObject(Val);
        return Val;
    default:
        if (Kind == ltSValue) ReadString(Val);
        if (!Val) Val = LexemeValue(*LGen.Lexem());
        break;
    }
    LGen.KillLexem();
    return Val;
}

std::shared_ptr<IJSONAncestor> LexemeValue(const TLexeme& L) {
    switch (L.LType) {
    case ltSValue:
        return std::make_shared<TJSONString>(L.Str);
    case ltIValue:
        return std::make_shared<TJSONInteger>(L.Int);
    case ltDValue:
        return std::make_shared<TJSONFloat>(L.Dbl);
    case ltNull:
        return std::make_shared<TJSONNull>(true);
    default:
        return std::make_shared<TJSONBoolean>(L.LType == ltTrue);
    }
}

void TJSONBuilder::ReadString(std::shared_ptr<IJSONAncestor>& Val) {
    const String& Text = LGen.Lexem()->Str;
    TDateTime Value = 0;
    TDataType Kind = dtNil;
    if (!FCheckDates || Text.size() < 5 || Text.size() > 25 || !TJSONDateManager::Check(Text, Value, Kind)) return;
    if (Kind == dtDateTime) Val = std::make_shared<TJSONDateTime>(Value, JSONDateTimeFormat);
    if (Kind == dtDate) Val = std::make_shared<TJSONDate>(Value, JSONDateFormat);
    if (Kind == dtTime) Val = std::make_shared<TJSONTime>(Value, JSONTimeFormat);
}

void TJSONBuilder::TooDeep() const { throw TJSONSyntaxError(TooDeepText, LGen.CurrPos()); }

void TJSONBuilder::ReadArray(std::shared_ptr<IJSONAncestor>& Val) {
    const TNesting Nesting(FDepth, [this] { TooDeep(); });
    LGen.KillLexem();
    const auto Array = std::make_shared<TJSONArray>();
    Val = Array;
    do {
        if (auto Item = ReadValue()) Array->Add(Item);
    } while (LGen.CheckKill(ltVirgule));
    if (!LGen.CheckKill(ltCRight)) throw TJSONSyntaxError(L"Unexpected end of input", LGen.CurrPos());
}

void TJSONBuilder::ReadObject(std::shared_ptr<IJSONAncestor>& Val) {
    const TNesting Nesting(FDepth, [this] { TooDeep(); });
    LGen.KillLexem();
    const auto Object = std::make_shared<TJSONObject>();
    Val = Object;
    do {
        String Name;
        if (LGen.CheckName(Name)) {
            LGen.KillLexem();
            if (!LGen.CheckKill(ltColon)) throw TJSONSyntaxError::CreateFmt(L"Expected %s", LGen.CurrPos(), L":");
            Object->AddPair(std::make_shared<TJSONPair>(Name, ReadValue()));
        }
    } while (LGen.CheckKill(ltVirgule));
    if (!LGen.CheckKill(ltBRight)) throw TJSONSyntaxError(L"Unexpected end of input", LGen.CurrPos());
}

std::shared_ptr<IJSONAncestor> TJsParser::ParseJSON(const String& S, bool CheckDateTime) {
    return TJSONBuilder(S, CheckDateTime).ReadValue();
}
