#include "Lexer.h"

#include <algorithm>
#include <string_view>
#include <typeinfo>

#include "Writer.h"

TJSONSyntaxError::TJSONSyntaxError(const String& Msg, const TPosition& Pos)
    : Exception(Msg + Format(L". (Line: %d Col: %d)", Pos.Line, Pos.Col)) {}

// ---- Grammar ---------------------------------------------------------------

TTrigger::TTrigger(TRoute* ANextRoute, TTriggerProcs ATriggerProcs, TParseProc AParseProcs)
    : TriggerProcs(ATriggerProcs),
      ParseProcs(AParseProcs),
      NextRoute(ANextRoute),
      BF(ATriggerProcs.Contains(ttBuffer)),
      ED(ATriggerProcs.Contains(ttEnd)),
      BK(ATriggerProcs.Contains(ttBack)) {}

void TRoute::Add(const TRouteChars& Chars, TTrigger* Trigger) {
    if (std::none_of(FTriggerList.begin(), FTriggerList.end(), [&](const auto& T) { return T.get() == Trigger; }))
        FTriggerList.emplace_back(Trigger);
    for (uint8_t C = 0; C < FTriggers.size(); ++C)
        if (!FTriggers[C] && Chars.Contains(C)) FTriggers[C] = Trigger;
}

void TRoute::NoRoute(TTrigger* Trigger) {
    TRouteChars All;
    for (uint8_t C = 0; C < FTriggers.size(); ++C) All.Include(C);
    Add(All, Trigger);
}

namespace {

TRouteChars Chars(std::string_view List) {
    TRouteChars Result;
    for (const char C : List) Result.Include(static_cast<uint8_t>(C));
    return Result;
}

TRouteChars Range(uint8_t First, uint8_t Last) {
    TRouteChars Result;
    for (unsigned C = First; C <= Last; ++C) Result.Include(static_cast<uint8_t>(C));
    return Result;
}

}  // namespace

TJSONGrammar::TJSONGrammar() {
    const std::pair<std::unique_ptr<TRoute>*, const wchar_t*> Names[] = {
        {&rFirst, L"First"},
        {&rName, L"Name"},
        {&rString, L"String"},
        {&rString2, L"String2"},
        {&rInt, L"Int"},
        {&rDouble, L"Double"},
        {&rExp, L"Exp"},
        {&rExpE, L"ExpE"},
        {&rExpPM, L"ExpPM"},
        {&rEscape, L"Escape"},
        {&rEscapeRoute, L"EscapeRoute"},
        {&rEscapeUChar, L"EscapeUChar"},
    };
    for (const auto& [Route, Name] : Names) {
        *Route = std::make_unique<TRoute>(Name);
        FRoutes.push_back(Route->get());
    }

    const TRouteChars All = Range(0, 127);
    const TRouteChars Nul = Chars(std::string_view("", 1));
    const TRouteChars Blanks = Chars("\t\n\r ");
    const TRouteChars Punctuation = Chars(",.:[]{}");
    const TRouteChars Terminators = Nul | Blanks | Chars("\"'") | Punctuation;
    // DEL takes every character from 127 up along.
    const TRouteChars NameStarts = Chars("$_\x7f") | Range('A', 'Z') | Range('a', 'z');
    const TRouteChars Digits = Range('0', '9');
    const TRouteChars HexDigits = Digits | Range('A', 'F') | Range('a', 'f');

    const auto Use = [](const std::unique_ptr<TRoute>& Next, TTriggerProcs Procs = {}, TParseProc Parse = ppNil) {
        return new TUseRouteTrigger(Next.get(), Procs, Parse);
    };
    const auto Jump = [](const std::unique_ptr<TRoute>& Next, TTriggerProcs Procs = {}, TParseProc Parse = ppNil) {
        return new TJumpTrigger(Next.get(), Procs, Parse);
    };
    const auto Illegal = [] { return new TErrorTrigger(L"Unexpected token ILLEGAL"); };

    rEscape->Add(Chars("\\"), Jump(rEscapeRoute));
    rEscapeRoute->Add(Chars("u"), Jump(rEscapeUChar, {ttBuffer}));
    rEscapeRoute->NoRoute(Use(rEscape, {ttBuffer, ttEnd}, ppEscape));
    rEscapeUChar->Add(HexDigits, Use(rEscapeUChar, {}, ppEscapeUChar));
    rEscapeUChar->NoRoute(Illegal());

    rFirst->Add(Punctuation, Use(rFirst, {ttBuffer, ttEnd}, ppName));
    rFirst->Add(NameStarts, Use(rName, {ttBuffer}));
    rFirst->Add(Chars("\""), Jump(rString, {ttBuffer}));
    rFirst->Add(Chars("'"), Jump(rString2, {ttBuffer}));
    rFirst->Add(Digits, Use(rInt, {ttBuffer}));
    rFirst->Add(Blanks, Jump(rFirst));
    rFirst->Add(Chars("-"), Use(rInt, {ttBuffer}));
    rFirst->NoRoute(Illegal());

    rName->Add(All - Terminators, Use(rName));
    TTrigger* const NameEnd = Jump(rFirst, {ttEnd, ttBack}, ppName);
    rName->Add(Nul | Blanks, NameEnd);
    rName->NoRoute(NameEnd);

    for (const auto& [Route, Quote] : {std::pair(&rString, "\""), std::pair(&rString2, "'")}) {
        (*Route)->Add(All - Nul - Chars("\n\r") - Chars(Quote), Use(*Route));
        (*Route)->Add(Chars(Quote), Jump(rFirst, {ttEnd}, ppString));
        (*Route)->NoRoute(Illegal());
    }

    rInt->Add(Digits, Use(rInt));
    rInt->Add(Chars("."), Use(rDouble));
    rInt->Add(Chars("Ee"), Use(rExp));
    rInt->Add(Terminators, Jump(rFirst, {ttEnd, ttBack}, ppInteger));
    rInt->NoRoute(Illegal());

    rDouble->Add(Digits, Use(rDouble));
    rDouble->Add(Chars("Ee"), Use(rExp));
    rDouble->Add(Terminators, Jump(rFirst, {ttEnd, ttBack}, ppDouble));
    rDouble->NoRoute(Illegal());

    rExp->Add(Chars("+-"), Use(rExpPM));
    rExp->Add(Digits, Use(rExpE));
    rExp->NoRoute(Illegal());

    rExpPM->Add(Digits, Use(rExpE));
    rExpPM->NoRoute(Illegal());

    rExpE->Add(Digits, Use(rExpE));
    rExpE->Add(Terminators, Jump(rFirst, {ttEnd, ttBack}, ppDouble));
    rExpE->NoRoute(Illegal());
}

// ---- TLexBuff --------------------------------------------------------------

void TLexBuff::Add(char16_t Ch) {
    if (FLength >= FCapacity - FLength) Grow();
    FBuff[FLength++] = Ch;
    FBuff[FLength] = u'\0';
}

void TLexBuff::Grow() {
    FCapacity = std::max(FLength + 8, 2 * FCapacity);
    FBuff.resize(FCapacity);
}

void TLexBuff::Clear() {
    FLength = 0;
    FBuff[0] = u'\0';
}

String TLexBuff::AsString() const { return UTF16ToString(std::u16string_view(FBuff.data(), FLength)); }

int64_t TLexBuff::AsInt64() const { return StrToInt64(AsString()); }

double TLexBuff::AsDouble() const {
    double Value;
    if (!TextToFloat(AsString(), Value, JSONFormatSettings)) throw EConvertError(L"");
    return Value;
}

uint32_t TLexBuff::AsHInt() const {
    uint32_t Value = 0;
    for (int32_t I = 0; I < FLength; ++I) {
        const char16_t C = FBuff[I];
        if (C >= u'0' && C <= u'9')
            Value = Value * 16 + (C - u'0');
        else if (C >= u'A' && C <= u'F')
            Value = Value * 16 + (C - u'A' + 10);
        else if (C >= u'a' && C <= u'f')
            Value = Value * 16 + (C - u'a' + 10);
    }
    return Value;
}

TLexemType TLexBuff::AsType() const {
    if (FLength > 0) {
        switch (FBuff[0]) {
        case u',':
            return ltVirgule;
        case u'.':
            return ltDot;
        case u':':
            return ltColon;
        case u'[':
            return ltCLeft;
        case u']':
            return ltCRight;
        case u'{':
            return ltBLeft;
        case u'}':
            return ltBRight;
        }
    }
    const String Text = AsString();
    if (SameText(Text, L"TRUE")) return ltTrue;
    if (SameText(Text, L"FALSE")) return ltFalse;
    if (SameText(Text, L"Null")) return ltNull;
    return ltName;
}

// ---- TLexGenerator ---------------------------------------------------------

TLexGenerator::TLexGenerator(TLexGrammar* LexG, bool ExceptBlock)
    : FLexG(LexG ? LexG : JSONLexGrammar()), FExceptBlock(ExceptBlock) {
    FFirstRoute = FLexG->GetFirstRoute();
    FEscapeSupport = FLexG->GetEscapeSupport();
    if (FEscapeSupport) {
        FEscapeRoute = FLexG->GetEscapeRoute();
        FEscapeBuff = std::make_unique<TLexBuff>();
    }
}

void TLexGenerator::Load(const String& Source) {
    // A copy in UTF-16, whose code units the positions count; it ends with a NUL.
    FText = StringToUTF16(Source);
    FCurr = 0;
}

TLexemType TLexGenerator::Check(const TLexemTypes& LTyp) {
    if (!FLexem) NextLexem();
    return FLexem && LTyp.Contains(FLexem->LType) ? FLexem->LType : ltNil;
}

bool TLexGenerator::CheckKill(TLexemType LTyp) {
    if (!FLexem) NextLexem();
    if (!FLexem || FLexem->LType != LTyp) return false;
    KillLexem();
    return true;
}

TLexemType TLexGenerator::CheckKill(const TLexemTypes& LTyp) {
    const TLexemType Found = Check(LTyp);
    if (Found != ltNil) KillLexem();
    return Found;
}

bool TLexGenerator::CheckName(String& S) {
    const TLexemType Found = Check({ltSValue, ltIValue, ltDValue, ltName, ltTrue, ltFalse});
    if (Found == ltNil || Found == ltIValue || Found == ltDValue || FLexem->Str.find_first_of(L"\r\n") != String::npos)
        return false;
    S = FLexem->Str;
    return true;
}

void TLexGenerator::Advance() {
    ++FCurr;
    if (FText[FCurr] == u'\n') {
        ++FCurrPos.Line;
        FCurrPos.Col = 1;
    } else {
        ++FCurrPos.Col;
    }
}

void TLexGenerator::Fail(const String& Message, const TPosition& Pos) const {
    if (FExceptBlock) throw EAbort(L"Operation aborted");
    throw TJSONSyntaxError(Message, Pos);
}

double TLexGenerator::ReadDouble() const {
    const std::u16string_view Text(FBuffer.Buff(), FBuffer.Length());
    // Digits that do not convert stand for a number beyond the range of a double.
    if (Text.find_first_of(u"0123456789") != Text.npos) {
        double Value;
        if (!TextToFloat(FBuffer.AsString(), Value, JSONFormatSettings)) Fail(L"Number out of range", FLexem->Pos);
        return Value;
    }
    return FBuffer.AsDouble();
}

void TLexGenerator::NextLexem() {
    NewLexem();
    FBuffer.Clear();
    if (FEscapeSupport) {
        FEscapeRoute = FLexG->GetEscapeRoute();
        FEscapeBuff->Clear();
    }
    TRoute* Route = FFirstRoute;
    while (Route) {
        // FText[size()] is the NUL that ends the text.
        const char16_t C = FText[FCurr];
        const uint32_t Slot = std::min<uint32_t>(C, 127);
        // Escapes are recognised in every route, between lexemes too.
        const bool InEscape = FEscapeSupport && FEscapeRoute && FEscapeRoute->Triggers(Slot);
        const TTrigger* Trigger = InEscape ? FEscapeRoute->Triggers(Slot) : Route->Triggers(Slot);
        if (!Trigger) return;  // the lexeme stays, unfinished
        // Nothing is read past the end of the text: a trigger that would take
        // in the final NUL (an error trigger, or an escape cut short there)
        // ends the scan without a lexeme.
        if (C == u'\0' && !Trigger->BK) {
            KillLexem();
            return;
        }
        const std::type_info& Class = typeid(*Trigger);
        if (Class == typeid(TErrorTrigger)) Fail(static_cast<const TErrorTrigger&>(*Trigger).Message(), FCurrPos);
        if (Class == typeid(TUseRouteTrigger)) (InEscape ? *FEscapeBuff : FBuffer).Add(C);
        if (Trigger->BF && FLexem->Pos.Col == 0) FLexem->Pos = FCurrPos;
        if (!Trigger->BK) Advance();

        bool EscapeDone = false;  // a \u escape has its four digits
        switch (Trigger->ParseProcs) {
        case ppNil:
            break;
        case ppInteger:
            FLexem->Int = FBuffer.AsInt64();
            FLexem->LType = ltIValue;
            break;
        case ppDouble:
            FLexem->Dbl = ReadDouble();
            FLexem->LType = ltDValue;
            break;
        case ppString:
            FLexem->LType = ltSValue;
            break;
        case ppName:
            FLexem->Str = FBuffer.AsString();
            FLexem->LType = FBuffer.AsType();
            break;
        case ppEscape: {
            char16_t Escaped = FEscapeBuff->Buff()[0];
            switch (Escaped) {
            case u'b':
                Escaped = 8;
                break;
            case u'f':
                Escaped = 12;
                break;
            case u'n':
                Escaped = 10;
                break;
            case u'r':
                Escaped = 13;
                break;
            case u't':
                Escaped = 9;
                break;
            case u'v':
                Escaped = 11;
                break;
            }
            FBuffer.Add(Escaped);
            FEscapeBuff->Clear();
            break;
        }
        case ppEscapeUChar:
            if (FEscapeBuff->Length() == 4) {
                FBuffer.Add(static_cast<char16_t>(FEscapeBuff->AsHInt() & 0xFFFF));
                FEscapeBuff->Clear();
                EscapeDone = true;
            }
            break;
        }

        if (Trigger->ED || EscapeDone) {
            if (InEscape) {
                // The escape is over; the lexeme goes on in the same route.
                FEscapeRoute = FLexG->GetEscapeRoute();
                continue;
            }
            FFirstRoute = Trigger->NextRoute;
            FLexem->Str = FBuffer.AsString();
            return;
        }
        if (InEscape)
            FEscapeRoute = Trigger->NextRoute;
        else
            Route = Trigger->NextRoute;
    }
    KillLexem();
}
