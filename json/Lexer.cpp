#include "Lexer.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "Writer.h"

TJSONSyntaxError::TJSONSyntaxError(const String& Msg, const TPosition& Pos)
    : Exception(Msg + Format(L". (Line: %d Col: %d)", Pos.Line, Pos.Col)) {}

// ---- Grammar ---------------------------------------------------------------

TTrigger::TTrigger(TRoute* ANextRoute, TTriggerProcs ATriggerProcs, TParseProc AParseProcs, bool AKeeps, bool ARefuses)
    : TriggerProcs(ATriggerProcs),
      ParseProcs(AParseProcs),
      NextRoute(ANextRoute),
      BF(ATriggerProcs.Contains(ttBuffer)),
      ED(ATriggerProcs.Contains(ttEnd)),
      BK(ATriggerProcs.Contains(ttBack)),
      Keeps(AKeeps),
      Refuses(ARefuses),
      Plain(ATriggerProcs.Empty() && AParseProcs == ppNil && !ARefuses) {}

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

// A unit that starts a surrogate pair, as a high surrogate does.
bool IsPairStart(Char C) { return C >= 0xD800 && C < 0xDC00; }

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

void TLexBuff::Add(Char Ch) {
    if (FLength >= FCapacity - FLength) Grow();
    FBuff[FLength++] = static_cast<Char>(Ch);
    FBuff[FLength] = L'\0';
}

void TLexBuff::Add(const Char* Units, size_t Count) {
    while (static_cast<size_t>(FLength) + Count >= static_cast<size_t>(FCapacity - FLength)) Grow();
    std::copy(Units, Units + Count, FBuff.begin() + FLength);
    FLength += static_cast<int32_t>(Count);
    FBuff[FLength] = L'\0';
}

void TLexBuff::Grow() {
    FCapacity = std::max(FLength + 8, 2 * FCapacity);
    FBuff.resize(FCapacity);
}

void TLexBuff::Clear() {
    FLength = 0;
    FBuff[0] = L'\0';
}

bool TLexBuff::PairsToJoin() const {
    return sizeof(Char) > 2 && std::any_of(FBuff.data(), FBuff.data() + FLength, IsPairStart);
}

String TLexBuff::AsString() const {
    // Made at its size: assigned to an empty String, a short text would get
    // room for more.
    return PairsToJoin() ? UTF16ToString(std::u16string(FBuff.data(), FBuff.data() + FLength))
                         : String(FBuff.data(), FLength);
}

void TLexBuff::AssignTo(String& Text) const {
    if (PairsToJoin())
        Text = AsString();
    else
        Text.assign(FBuff.data(), FLength);
}

int64_t TLexBuff::AsInt64() const {
    // Up to 18 digits cannot overflow; other text takes the full conversion
    // and its errors.
    const Char* Digits = FBuff.data() + (FLength > 0 && FBuff[0] == L'-');
    const auto Count = static_cast<int32_t>(FBuff.data() + FLength - Digits);
    if (Count == 0 || Count > 18 || !std::all_of(Digits, Digits + Count, [](Char C) { return C >= L'0' && C <= L'9'; }))
        return StrToInt64(AsString());
    int64_t Value = 0;
    for (int32_t I = 0; I < Count; ++I) Value = Value * 10 + (Digits[I] - L'0');
    return Digits == FBuff.data() ? Value : -Value;
}

double TLexBuff::AsDouble() const {
    double Value;
    if (!TryAsDouble(Value)) throw EConvertError(L"");
    return Value;
}

bool TLexBuff::TryAsDouble(double& Value) const {
    // The number characters read directly; anything else, and what they do
    // not read, goes the way of the library's number format.
    char Text[64];
    if (FLength < static_cast<int32_t>(sizeof Text) && std::all_of(FBuff.data(), FBuff.data() + FLength, [](Char C) {
            return static_cast<uint32_t>(C) < 0x80 && C != L'+';
        })) {
        std::copy(FBuff.data(), FBuff.data() + FLength, Text);
        const auto [End, Error] = std::from_chars(Text, Text + FLength, Value);
        if (Error == std::errc() && End == Text + FLength) return true;
    }
    return TextToFloat(AsString(), Value, JSONFormatSettings);
}

uint32_t TLexBuff::AsHInt() const {
    uint32_t Value = 0;
    for (int32_t I = 0; I < FLength; ++I) {
        const Char C = FBuff[I];
        if (C >= L'0' && C <= L'9')
            Value = Value * 16 + (C - L'0');
        else if (C >= L'A' && C <= L'F')
            Value = Value * 16 + (C - L'A' + 10);
        else if (C >= L'a' && C <= L'f')
            Value = Value * 16 + (C - L'a' + 10);
    }
    return Value;
}

TLexemType TLexBuff::AsType() const {
    if (FLength > 0) {
        switch (FBuff[0]) {
        case L',':
            return ltVirgule;
        case L'.':
            return ltDot;
        case L':':
            return ltColon;
        case L'[':
            return ltCLeft;
        case L']':
            return ltCRight;
        case L'{':
            return ltBLeft;
        case L'}':
            return ltBRight;
        }
    }
    const auto Is = [this](std::wstring_view Word) {
        return static_cast<size_t>(FLength) == Word.size() &&
               std::equal(Word.begin(), Word.end(), FBuff.begin(),
                          [](Char W, Char C) { return W == (C >= L'a' && C <= L'z' ? C - (L'a' - L'A') : C); });
    };
    if (Is(L"TRUE")) return ltTrue;
    if (Is(L"FALSE")) return ltFalse;
    if (Is(L"NULL")) return ltNull;
    return ltName;
}

// ---- TLexGenerator ---------------------------------------------------------

TLexGenerator::TLexGenerator(TLexGrammar* LexG, bool ExceptBlock)
    : FLexG(LexG ? LexG : JSONLexGrammar()), FExceptBlock(ExceptBlock) {
    FFirstRoute = FLexG->GetFirstRoute();
    FEscapeSupport = FLexG->GetEscapeSupport();
    if (FEscapeSupport) {
        FFirstEscapeRoute = FLexG->GetEscapeRoute();
        FEscapeRoute = FFirstEscapeRoute;
        FEscapeBuff = std::make_unique<TLexBuff>();
    }
}

void TLexGenerator::Load(const String& Source) {
    // The positions count UTF-16 code units, so the scan reads those.
    FText = Source.c_str();
    FTextPairStarts = false;
    if constexpr (sizeof(Char) > 2) {
        // One pass, which runs on vectors: a character beyond U+FFFF (1), a
        // unit that may start a surrogate pair (2, IsPairStart).
        uint32_t Found = 0;
        for (const Char C : Source) {
            const auto Unit = static_cast<uint32_t>(C);
            Found |= static_cast<uint32_t>(Unit > 0xFFFF) | static_cast<uint32_t>(Unit - 0xD800 < 0x400) << 1;
        }
        if (Found & 1) {
            const std::u16string Units = StringToUTF16(Source);
            FUnits.assign(Units.begin(), Units.end());
            FText = FUnits.c_str();
        }
        FTextPairStarts = Found != 0;
    }
    FCurr = 0;
}

void TLexGenerator::NewLexem() {
    FLexem.Pos = {0, 0};
    FLexem.Int = 0;
    FLexem.Str.clear();
    FLexem.Dbl = 0;
    FLexem.LType = ltNull;
    FHasLexem = true;
}

TLexemType TLexGenerator::Check(const TLexemTypes& LTyp) {
    if (!FHasLexem) NextLexem();
    return FHasLexem && LTyp.Contains(FLexem.LType) ? FLexem.LType : ltNil;
}

bool TLexGenerator::CheckKill(TLexemType LTyp) {
    if (!FHasLexem) NextLexem();
    if (!FHasLexem || FLexem.LType != LTyp) return false;
    KillLexem();
    return true;
}

TLexemType TLexGenerator::CheckKill(const TLexemTypes& LTyp) {
    const TLexemType Found = Check(LTyp);
    if (Found != ltNil) KillLexem();
    return Found;
}

bool TLexGenerator::NameAhead() {
    const TLexemType Found = Check({ltSValue, ltIValue, ltDValue, ltName, ltTrue, ltFalse});
    return Found != ltNil && Found != ltIValue && Found != ltDValue &&
           std::none_of(FLexem.Str.begin(), FLexem.Str.end(), [](Char C) { return C == L'\r' || C == L'\n'; });
}

bool TLexGenerator::CheckName(String& S) {
    if (!NameAhead()) return false;
    S = FLexem.Str;
    return true;
}

bool TLexGenerator::CheckKillName(String& S) {
    if (!NameAhead()) return false;
    S = std::move(FLexem.Str);
    KillLexem();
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
    double Value;
    if (FBuffer.TryAsDouble(Value)) return Value;
    // Digits that do not convert stand for a number beyond the range of a double.
    const std::wstring_view Text(FBuffer.Buff(), FBuffer.Length());
    if (Text.find_first_of(L"0123456789") != Text.npos) Fail(L"Number out of range", FLexem.Pos);
    return FBuffer.AsDouble();
}

void TLexGenerator::SetTextAtItsSize() {
    // Swapped, not assigned: assigned, a short text would be copied into the
    // room a longer one left there, and the tree would keep that room.
    String Text = FBuffer.AsString();
    FLexem.Str.swap(Text);
}

void TLexGenerator::TakeRun(const TRoute& Route, const TTrigger& Trigger) {
    // Advance's steps, on locals for as long as the run lasts.
    const Char* const Text = FText;
    const TRoute* const Escape = FEscapeRoute;
    const size_t Start = FCurr;
    size_t Curr = Start;
    TPosition Pos = FCurrPos;
    for (;;) {
        const auto C = static_cast<char16_t>(Text[++Curr]);
        if (C == u'\n') {
            ++Pos.Line;
            Pos.Col = 1;
        } else {
            ++Pos.Col;
        }
        const uint32_t Slot = std::min<uint32_t>(C, 127);
        if (C == u'\0' || Route.Triggers(Slot) != &Trigger || (Escape && Escape->Triggers(Slot))) break;
    }
    FCurr = Curr;
    FCurrPos = Pos;
    if (!Trigger.Keeps) return;
    // A string that is one run goes to the lexeme as it stands in the text.
    if (FBuffer.Length() == 0 && ClosesString(Route))
        TakeText(Start);
    else
        FBuffer.Add(Text + Start, Curr - Start);
}

bool TLexGenerator::ClosesString(const TRoute& Route) const {
    const uint32_t Slot = std::min<uint32_t>(static_cast<char16_t>(FText[FCurr]), 127);
    if (FEscapeRoute && FEscapeRoute->Triggers(Slot)) return false;
    const TTrigger* const Close = Route.Triggers(Slot);
    return Close && Close->ParseProcs == ppString && Close->ED && !Close->Keeps && !Close->Refuses;
}

void TLexGenerator::TakeText(size_t Start) {
    const Char* const First = FText + Start;
    const Char* const Last = FText + FCurr;
    const bool Pairs = FTextPairStarts && std::any_of(First, Last, IsPairStart);
    String Text = Pairs ? UTF16ToString(std::u16string(First, Last)) : String(First, Last);
    FLexem.Str.swap(Text);
    FTextTaken = true;
}

void TLexGenerator::NextLexem() {
    NewLexem();
    FBuffer.Clear();
    FTextTaken = false;
    if (FEscapeSupport) {
        FEscapeRoute = FFirstEscapeRoute;
        FEscapeBuff->Clear();
    }
    TRoute* Route = FFirstRoute;
    while (Route) {
        // The text ends with a NUL.
        const auto C = static_cast<char16_t>(FText[FCurr]);
        const uint32_t Slot = std::min<uint32_t>(C, 127);
        // Escapes are recognised in every route, between lexemes too. The
        // escape route is nil without escape support.
        const TTrigger* const EscapeTrigger = FEscapeRoute ? FEscapeRoute->Triggers(Slot) : nullptr;
        const bool InEscape = EscapeTrigger != nullptr;
        const TTrigger* Trigger = InEscape ? EscapeTrigger : Route->Triggers(Slot);
        if (!Trigger) return;  // the lexeme stays, unfinished
        // Nothing is read past the end of the text: a trigger that would take
        // in the final NUL (an error trigger, or an escape cut short there)
        // ends the scan without a lexeme.
        if (C == u'\0' && !Trigger->BK) {
            KillLexem();
            return;
        }
        if (!InEscape && Trigger->Plain && Trigger->NextRoute == Route) {
            TakeRun(*Route, *Trigger);
            continue;
        }
        if (Trigger->Refuses) Fail(static_cast<const TErrorTrigger&>(*Trigger).Message(), FCurrPos);
        if (Trigger->Keeps) (InEscape ? *FEscapeBuff : FBuffer).Add(C);
        if (Trigger->BF && FLexem.Pos.Col == 0) FLexem.Pos = FCurrPos;
        if (!Trigger->BK) Advance();

        bool EscapeDone = false;  // a \u escape has its four digits
        switch (Trigger->ParseProcs) {
        case ppNil:
            break;
        case ppInteger:
            FLexem.Int = FBuffer.AsInt64();
            FLexem.LType = ltIValue;
            break;
        case ppDouble:
            FLexem.Dbl = ReadDouble();
            FLexem.LType = ltDValue;
            break;
        case ppString:
            FLexem.LType = ltSValue;
            break;
        case ppName:
            SetTextAtItsSize();  // a bare name may be kept
            FLexem.LType = FBuffer.AsType();
            break;
        case ppEscape: {
            Char Escaped = FEscapeBuff->Buff()[0];
            switch (Escaped) {
            case L'b':
                Escaped = 8;
                break;
            case L'f':
                Escaped = 12;
                break;
            case L'n':
                Escaped = 10;
                break;
            case L'r':
                Escaped = 13;
                break;
            case L't':
                Escaped = 9;
                break;
            case L'v':
                Escaped = 11;
                break;
            }
            FBuffer.Add(Escaped);
            FEscapeBuff->Clear();
            break;
        }
        case ppEscapeUChar:
            if (FEscapeBuff->Length() == 4) {
                FBuffer.Add(static_cast<Char>(FEscapeBuff->AsHInt() & 0xFFFF));
                FEscapeBuff->Clear();
                EscapeDone = true;
            }
            break;
        }

        if (Trigger->ED || EscapeDone) {
            if (InEscape) {
                // The escape is over; the lexeme goes on in the same route.
                FEscapeRoute = FFirstEscapeRoute;
                continue;
            }
            FFirstRoute = Trigger->NextRoute;
            // A string's text is kept by the value or the member made of it,
            // so it takes its own size; a number's fills the room there is.
            if (Trigger->ParseProcs == ppString) {
                if (!FTextTaken) SetTextAtItsSize();
            } else if (Trigger->ParseProcs != ppName) {  // a name has it already
                FBuffer.AssignTo(FLexem.Str);
            }
            return;
        }
        if (InEscape)
            FEscapeRoute = Trigger->NextRoute;
        else
            Route = Trigger->NextRoute;
    }
    KillLexem();
}
