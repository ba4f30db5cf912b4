#include "Lexer.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
      Refuses(ARefuses) {}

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
    Table();  // compiled now, before parses on several threads read it
}

// ---- Units -----------------------------------------------------------------

namespace {

// A unit that starts a surrogate pair, as a high surrogate does.
bool IsPairStart(Char C) { return C >= 0xD800 && C < 0xDC00; }

// Where a Char is wider than a code unit, the surrogate pairs of Units
// joined into one Char each; MayHavePairs false says there are none.
bool PairsToJoin(std::wstring_view Units, bool MayHavePairs) {
    return sizeof(Char) > 2 && MayHavePairs && std::any_of(Units.begin(), Units.end(), IsPairStart);
}

String UnitsToString(std::wstring_view Units, bool MayHavePairs) {
    return PairsToJoin(Units, MayHavePairs) ? UTF16ToString(std::u16string(Units.begin(), Units.end())) : String(Units);
}

// -?digits of at most 18 digits, which cannot overflow, read directly.
// False for other text.
bool PlainInteger(std::wstring_view Units, int64_t& Value) {
    const std::wstring_view Digits = Units.substr(!Units.empty() && Units[0] == L'-');
    if (Digits.empty() || Digits.size() > 18) return false;
    int64_t Read = 0;
    for (const Char C : Digits) {
        if (C < L'0' || C > L'9') return false;
        Read = Read * 10 + (C - L'0');
    }
    Value = Digits.size() != Units.size() ? -Read : Read;
    return true;
}

// Other text than a plain integer takes the full conversion and its errors.
int64_t UnitsAsInt64(std::wstring_view Units) {
    int64_t Value;
    return PlainInteger(Units, Value) ? Value : StrToInt64(String(Units));
}

// A plain decimal, -?digits[.digits] of at most 15 digits, read without the
// full conversion: its digits are an integer below 2^53 and its scale a
// power of ten up to 10^15, both exact as doubles, so that the one division
// rounds the number as the full conversion does. False for other text.
bool PlainDecimal(std::wstring_view Units, double& Value) {
    static constexpr double Scales[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool Negative = !Units.empty() && Units[0] == L'-';
    uint64_t Digits = 0;
    size_t Count = 0, Fraction = 0;  // all digits, and those after the point
    bool Point = false;
    for (const Char C : Units.substr(Negative)) {
        if (C >= L'0' && C <= L'9') {
            Digits = Digits * 10 + static_cast<uint64_t>(C - L'0');
            if (++Count > 15) return false;
            Fraction += Point;
        } else if (C == L'.' && !Point && Count) {
            Point = true;
        } else {
            return false;
        }
    }
    if (!Count || (Point && !Fraction)) return false;
    Value = static_cast<double>(Digits) / Scales[Fraction];
    if (Negative) Value = -Value;
    return true;
}

bool UnitsTryAsDouble(std::wstring_view Units, double& Value) {
    if (PlainDecimal(Units, Value)) return true;
    // The number characters read directly; anything else, and what they do
    // not read, goes the way of the library's number format.
    char Text[64];
    if (Units.size() < sizeof Text &&
        std::all_of(Units.begin(), Units.end(), [](Char C) { return static_cast<uint32_t>(C) < 0x80 && C != L'+'; })) {
        std::copy(Units.begin(), Units.end(), Text);
        const auto [End, Error] = std::from_chars(Text, Text + Units.size(), Value);
        if (Error == std::errc() && End == Text + Units.size()) return true;
    }
    return TextToFloat(UnitsToString(Units, true), Value, JSONFormatSettings);
}

// The hexadecimal digits of Units, others passed over.
uint32_t HexValue(std::wstring_view Units) {
    uint32_t Value = 0;
    for (const Char C : Units) {
        if (C >= L'0' && C <= L'9')
            Value = Value * 16 + (C - L'0');
        else if (C >= L'A' && C <= L'F')
            Value = Value * 16 + (C - L'A' + 10);
        else if (C >= L'a' && C <= L'f')
            Value = Value * 16 + (C - L'a' + 10);
    }
    return Value;
}

// What the character after a backslash stands for.
Char Unescaped(Char C) {
    switch (C) {
    case L'b':
        return 8;
    case L'f':
        return 12;
    case L'n':
        return 10;
    case L'r':
        return 13;
    case L't':
        return 9;
    case L'v':
        return 11;
    }
    return C;
}

// The units of a word of at most eight ASCII characters with its letters
// in capitals, one to a byte, the last in the lowest; 0 for any other text.
constexpr uint64_t CapitalWord(std::wstring_view Units) {
    if (Units.size() > 8) return 0;
    uint64_t Word = 0;
    for (const Char C : Units) {
        const auto Unit = static_cast<uint32_t>(C);
        if (Unit > 127) return 0;
        Word = Word << 8 | (Unit >= 'a' && Unit <= 'z' ? Unit - ('a' - 'A') : Unit);
    }
    return Word;
}

TLexemType UnitsAsType(std::wstring_view Units) {
    if (!Units.empty()) {
        switch (Units[0]) {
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
    // The words are told apart by their length and their letters in
    // capitals.
    const uint64_t Word = CapitalWord(Units);
    if (Units.size() == 4 && Word == CapitalWord(L"TRUE")) return ltTrue;
    if (Units.size() == 5 && Word == CapitalWord(L"FALSE")) return ltFalse;
    if (Units.size() == 4 && Word == CapitalWord(L"NULL")) return ltNull;
    return ltName;
}

}  // namespace

// ---- TLexTable -------------------------------------------------------------

TLexTable::TLexTable(const TLexGrammar& Grammar) {
    // The routes the generator can reach, numbered as they are found.
    std::vector<const TRoute*> Routes;
    const auto Index = [&](const TRoute* Route) -> uint16_t {
        if (!Route) return NoRoute;
        const auto Found = std::find(Routes.begin(), Routes.end(), Route);
        if (Found != Routes.end()) return static_cast<uint16_t>(Found - Routes.begin());
        Routes.push_back(Route);
        return static_cast<uint16_t>(Routes.size() - 1);
    };
    FFirst = Index(Grammar.GetFirstRoute());
    if (Grammar.GetEscapeSupport()) FEscape = Index(Grammar.GetEscapeRoute());
    for (size_t R = 0; R < Routes.size(); ++R) {  // Routes grows as the triggers lead on
        for (uint32_t Slot = 0; Slot < 128; ++Slot) {
            const TTrigger* const Trigger = Routes[R]->Triggers(Slot);
            TLexStep Step{NoRoute, static_cast<uint16_t>(TLexStep::None | (Slot == 0 ? TLexStep::AtEnd : 0)), ppNil,
                          ltNil, 0};
            if (Trigger) {
                Step.Next = Index(Trigger->NextRoute);
                Step.Parse = Trigger->ParseProcs;
                Step.Flags = (Trigger->Keeps ? TLexStep::Keep : 0) | (Trigger->BF ? TLexStep::Buffer : 0) |
                             (Trigger->ED ? TLexStep::End : 0) | (Trigger->BK ? TLexStep::Back : 0) |
                             (Trigger->Refuses ? TLexStep::Refuse : 0) |
                             (Slot == 0 && !Trigger->BK ? TLexStep::AtEnd : 0);
                if (Trigger->Refuses) {
                    Step.Message = static_cast<uint16_t>(FMessages.size());
                    FMessages.push_back(static_cast<const TErrorTrigger*>(Trigger)->Message());
                }
            }
            FOwn.push_back(Step);
        }
    }
    if (FEscape != NoRoute) CompileWholeEscapes();
    // A trigger that only takes or passes over a character and leads back to
    // its route starts a run, unless an escape starts there.
    FSteps = FOwn;
    for (size_t I = 0; I < FSteps.size(); ++I) {
        TLexStep& Step = FSteps[I];
        const TLexStep* const Escape = FEscape == NoRoute ? nullptr : &FOwn[FEscape * 128u + I % 128];
        if (Escape && !(Escape->Flags & TLexStep::None)) {
            Step = *Escape;
            Step.Flags |= TLexStep::Escape;
        } else if (!(Step.Flags & ~(TLexStep::Keep | TLexStep::AtEnd)) && Step.Parse == ppNil && Step.Next == I / 128) {
            Step.Flags |= TLexStep::Stays;
        } else if (Step.Flags == (TLexStep::Keep | TLexStep::Buffer | TLexStep::End) && Step.Parse == ppName &&
                   I % 128 < 127) {
            // Taken at a lexeme's start, the character alone is the lexeme.
            const Char Unit = static_cast<Char>(I % 128);
            Step.Flags |= TLexStep::Single;
            Step.Kind = static_cast<uint8_t>(UnitsAsType(std::wstring_view(&Unit, 1)));
        }
    }
    // Where no line feed stays in the routes a lexeme's start leads to, the
    // columns of the runs taken in one step are counted at once.
    for (size_t I = 0; I < FSteps.size(); ++I) {
        TLexStep& Step = FSteps[I];
        if (Step.Parse != ppNil || Step.Next == NoRoute || (FSteps[Step.Next * 128u + u'\n'].Flags & TLexStep::Stays))
            continue;
        if ((Step.Flags & ~TLexStep::Keep) == TLexStep::Buffer) Step.Flags |= TLexStep::Quick;
        if (Step.Flags == TLexStep::Keep && I % 128 != u'\n') Step.Flags |= TLexStep::Onward;
    }
    CompileRunStops();
}

void TLexTable::CompileRunStops() {
    FRunStops.resize(FSteps.size() / 128);
    for (size_t Route = 0; Route < FRunStops.size(); ++Route) {
        const TLexStep* const Steps = &FSteps[Route * 128];
        const auto GoesOn = [&](uint32_t Slot) {
            return (Steps[Slot].Flags & (TLexStep::Stays | TLexStep::Keep | TLexStep::AtEnd)) ==
                   (TLexStep::Stays | TLexStep::Keep);
        };
        if (!GoesOn(127)) continue;
        std::vector<uint8_t> Ends;  // NUL always among them
        for (uint8_t Slot = 0; Slot < 127; ++Slot)
            if (!GoesOn(Slot)) Ends.push_back(Slot);
        if (Ends.size() > TRunStops::Most) continue;
        TRunStops& Stops = FRunStops[Route];
        Stops.Count = static_cast<uint8_t>(Ends.size());
        for (size_t I = 0; I < TRunStops::Most; ++I) Stops.Blocks[I].fill(Ends[I < Ends.size() ? I : 0]);
    }
}

void TLexTable::CompileWholeEscapes() {
    // Whether Step is a trigger with these flags and conversion; the flags
    // set here do not count.
    const auto Is = [](const TLexStep& Step, uint16_t Flags, TParseProc Parse) {
        constexpr uint16_t Set = TLexStep::Opens | TLexStep::Whole | TLexStep::Units | TLexStep::HexDigit;
        return (Step.Flags & ~Set) == Flags && Step.Parse == Parse && Step.Next != NoRoute;
    };
    static constexpr std::string_view HexDigits = "0123456789ABCDEFabcdef";
    for (uint32_t Slot = 0; Slot < 128; ++Slot) {
        TLexStep& Open = FOwn[FEscape * 128u + Slot];
        if (!Is(Open, 0, ppNil) || Open.Next == FEscape) continue;
        Open.Flags |= TLexStep::Opens;
        for (uint32_t Second = 0; Second < 128; ++Second) {
            TLexStep& Step = FOwn[Open.Next * 128u + Second];
            if ((Is(Step, TLexStep::Keep | TLexStep::End, ppEscape) ||
                 Is(Step, TLexStep::Keep | TLexStep::Buffer | TLexStep::End, ppEscape)) &&
                Step.Next == FEscape)
                Step.Flags |= TLexStep::Whole;
            if (!Is(Step, 0, ppNil) && !Is(Step, TLexStep::Buffer, ppNil)) continue;
            // Four digits complete the escape where the route it leads on to
            // keeps each, converts it and stays.
            const uint16_t Digits = Step.Next;
            if (!std::all_of(HexDigits.begin(), HexDigits.end(), [&](char Digit) {
                    const TLexStep& Hex = FOwn[Digits * 128u + static_cast<uint8_t>(Digit)];
                    return Is(Hex, TLexStep::Keep, ppEscapeUChar) && Hex.Next == Digits;
                }))
                continue;
            Step.Flags |= TLexStep::Units;
            for (const char Digit : HexDigits) FOwn[Digits * 128u + static_cast<uint8_t>(Digit)].Flags |= TLexStep::HexDigit;
        }
    }
}

const TLexTable& TLexGrammar::Table() const {
    std::call_once(FCompiled, [this] { FTable = std::make_unique<TLexTable>(*this); });
    return *FTable;
}

// ---- TLexBuff --------------------------------------------------------------

void TLexBuff::Grow() {
    FCapacity = std::max(FLength + 8, 2 * FCapacity);
    FBuff.resize(FCapacity);
}

void TLexBuff::Clear() {
    FLength = 0;
    FBuff[0] = L'\0';
}

String TLexBuff::AsString() const { return UnitsToString(View(), true); }

int64_t TLexBuff::AsInt64() const { return UnitsAsInt64(View()); }

double TLexBuff::AsDouble() const {
    double Value;
    if (!TryAsDouble(Value)) throw EConvertError(L"");
    return Value;
}

bool TLexBuff::TryAsDouble(double& Value) const { return UnitsTryAsDouble(View(), Value); }

uint32_t TLexBuff::AsHInt() const { return HexValue(View()); }

TLexemType TLexBuff::AsType() const { return UnitsAsType(View()); }

// ---- TLexGenerator ---------------------------------------------------------

TLexGenerator::TLexGenerator(TLexGrammar* LexG, bool ExceptBlock)
    : FTable(&(LexG ? LexG : JSONLexGrammar())->Table()),
      FSteps(FTable->Steps()),
      FRunStops(FTable->RunStops()),
      FFirstRoute(FTable->First()),
      FExceptBlock(ExceptBlock) {
    if (FTable->Escape() != TLexTable::NoRoute) FEscapeBuff = std::make_unique<TLexBuff>();
}

void TLexGenerator::Load(const String& Source) {
    // The positions count UTF-16 code units, so the scan reads those.
    FText = Source.c_str();
    FTextPairStarts = false;
    if constexpr (sizeof(Char) > 2) {
        // A character beyond U+FFFF (1), a unit that may start a surrogate
        // pair (2, IsPairStart). Most texts hold no unit from U+D800 on,
        // which the OR of all units shows in one cheap pass on vectors.
        uint32_t Found = 0;
        uint32_t AllUnits = 0;
        for (const Char C : Source) AllUnits |= static_cast<uint32_t>(C);
        if (AllUnits >= 0xD800)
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
    FTextLength = FText == FUnits.c_str() ? FUnits.size() : Source.size();
    FCurr = 0;
}

TLexemType TLexGenerator::CheckKill(const TLexemTypes& LTyp) {
    const TLexemType Found = Check(LTyp);
    if (Found != ltNil) KillLexem();
    return Found;
}

bool TLexGenerator::CheckName(String& S) {
    if (!NameAhead()) return false;
    S = LexemText();
    return true;
}

bool TLexGenerator::CheckKillQuotedName(std::wstring_view& Name, TQuotedName& Taken) {
    if (FHasLexem || FFirstRoute == TLexTable::NoRoute) return false;
    const TLexStep& Open = FirstStep();
    if (!(Open.Flags & TLexStep::Quick)) return false;
    const size_t Last = KeptRunEnd(Open.Next, FCurr + 1);
    // A string ends at a character it does not take in (its quote), and a
    // colon follows at once.
    const TLexStep& Close = StepOf(Open.Next, FText[Last]);
    if (Close.Flags != TLexStep::End || Close.Parse != ppString) return false;
    const TLexStep& Colon = StepOf(Close.Next, FText[Last + 1]);
    if (!(Colon.Flags & TLexStep::Single) || Colon.Kind != ltColon) return false;
    const size_t First = FCurr + !(Open.Flags & TLexStep::Keep);
    const std::wstring_view Text(FText + First, Last - First);
    if (PairsToJoin(Text, FTextPairStarts) || (RunMayBreakLine(Open.Next) && !NoLineBreak(Text))) return false;
    Taken = {std::wstring_view(FText + FCurr, Last + 2 - FCurr), FFirstRoute, Colon.Next};
    // No line feed up to the colon: only the character after it may start
    // a line.
    FCurrPos.Col += static_cast<int32_t>(Last + 1 - FCurr);
    FCurr = Last + 1;
    PassSingle(Colon);
    Name = Text;
    return true;
}

void TLexGenerator::Fail(const String& Message, const TPosition& Pos) const {
    if (FExceptBlock) throw EAbort(L"Operation aborted");
    throw TJSONSyntaxError(Message, Pos);
}

double TLexGenerator::ReadDouble() {
    const std::wstring_view Text = Kept();
    double Value;
    if (UnitsTryAsDouble(Text, Value)) return Value;
    // Digits that do not convert stand for a number beyond the range of a double.
    if (Text.find_first_of(L"0123456789") != Text.npos) Fail(L"Number out of range", FLexem.Pos);
    throw EConvertError(L"");
}

// Keep, FlushKept and AddToBuffer are inline, always: the scan takes every
// escape through them, and the compiler, with much else to inline in this
// file, may leave them calls.
[[gnu::always_inline]] inline void TLexGenerator::Keep(size_t First, size_t Last) {
    if (FKeptLast != First) {
        if (FKeptLast != FKeptFirst) FlushKept();
        FKeptFirst = First;
    }
    FKeptLast = Last;
}

[[gnu::always_inline]] inline void TLexGenerator::FlushKept() {
    FBuffer.Add(FText + FKeptFirst, FKeptLast - FKeptFirst);
    FKeptFirst = FKeptLast = 0;
}

[[gnu::always_inline]] inline void TLexGenerator::AddToBuffer(Char C) {
    FlushKept();
    FBuffer.Add(C);
    FAddedPairStarts |= IsPairStart(C);
}

std::wstring_view TLexGenerator::Kept() {
    if (FBuffer.Length() == 0) return {FText + FKeptFirst, FKeptLast - FKeptFirst};
    FlushKept();
    return FBuffer.View();
}

void TLexGenerator::SetText() {
    const std::wstring_view Units = Kept();
    if (PairsToJoin(Units, FTextPairStarts || FAddedPairStarts)) {
        FLexem.Str = UTF16ToString(std::u16string(Units.begin(), Units.end()));
    } else {
        FInPlace = Units;
        FTextInPlace = true;
    }
}

#ifdef __SSE2__
namespace {

// Sixteen Chars from Text on as bytes, packed with signed saturation: a
// Char below 127 keeps its value, and every other one becomes 127 or 128,
// so that it never passes for one below.
__m128i PackedUnits(const Char* Text) {
    const auto* Units = reinterpret_cast<const __m128i*>(Text);
    if constexpr (sizeof(Char) == 2) return _mm_packs_epi16(_mm_loadu_si128(Units), _mm_loadu_si128(Units + 1));
    return _mm_packs_epi16(_mm_packs_epi32(_mm_loadu_si128(Units), _mm_loadu_si128(Units + 1)),
                           _mm_packs_epi32(_mm_loadu_si128(Units + 2), _mm_loadu_si128(Units + 3)));
}

}  // namespace
#endif

inline size_t TLexGenerator::PassPlainBlocks(const TLexTable::TRunStops& Stops, size_t First) const {
#ifdef __SSE2__
    if (!Stops.Count) return First;
    constexpr size_t Block = 16;
    for (; First + Block <= FTextLength; First += Block) {
        const __m128i Units = PackedUnits(FText + First);
        __m128i Found = _mm_setzero_si128();
        for (const auto& Stop : Stops.Blocks) {
            const __m128i Wanted = _mm_load_si128(reinterpret_cast<const __m128i*>(Stop.data()));
            Found = _mm_or_si128(Found, _mm_cmpeq_epi8(Units, Wanted));
        }
        if (const int Bits = _mm_movemask_epi8(Found))
            return First + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(Bits)));
    }
#else
    (void)Stops;
#endif
    return First;
}

inline size_t TLexGenerator::KeptRunEnd(uint16_t Route, size_t First) const {
    First = PassPlainBlocks(FRunStops[Route], First);
    const TLexStep* const Steps = FSteps + Route * 128u;
    const uint16_t Mask = TLexStep::Stays | TLexStep::Keep | TLexStep::AtEnd;
    while ((Steps[SlotOf(FText[First])].Flags & Mask) == (TLexStep::Stays | TLexStep::Keep))
        ++First;
    return First;
}

// Inline: the scan of most lexemes calls it.
inline void TLexGenerator::TakeRun(uint16_t Route, bool Keep, size_t& Curr, TPosition& Pos) {
    const TLexStep* const Steps = FSteps + Route * 128u;
    const size_t Start = Curr;
    const uint16_t Run = TLexStep::Stays | (Keep ? TLexStep::Keep : 0);
    const uint16_t Mask = TLexStep::Stays | TLexStep::Keep | TLexStep::AtEnd;
    size_t Last = Curr + 1;
    while ((Steps[SlotOf(FText[Last])].Flags & Mask) == Run) ++Last;
    // Where no line feed stays in the route, only the unit after the run
    // may be one.
    if (!(Steps[u'\n'].Flags & TLexStep::Stays)) {
        Pos.Col += static_cast<int32_t>(Last - Curr - 1);
        Curr = Last - 1;
    }
    while (Curr < Last) Advance(FText, Curr, Pos);
    if (Keep) this->Keep(Start, Last);
}

inline bool TLexGenerator::TakeEscape(const TLexStep& Open, size_t& Curr, TPosition& Pos) {
    const Char* const At = FText + Curr;
    const auto Own = [this](uint16_t Route, Char C) -> const TLexStep& {
        return FTable->Own(Route, SlotOf(C));
    };
    const TLexStep& Second = Own(Open.Next, At[1]);
    Char Unit;
    size_t Length;  // of the escape, its opening character too
    if (Second.Flags & TLexStep::Whole) {
        Unit = Unescaped(At[1]);
        Length = 2;
    } else if (Second.Flags & TLexStep::Units) {
        // Each in turn: a NUL among them is no digit, so nothing past the
        // text is read.
        for (size_t Digit = 2; Digit < 6; ++Digit)
            if (!(Own(Second.Next, At[Digit]).Flags & TLexStep::HexDigit)) return false;
        Unit = static_cast<Char>(HexValue(std::wstring_view(At + 2, 4)) & 0xFFFF);
        Length = 6;
    } else {
        return false;
    }
    Advance(FText, Curr, Pos);
    if ((Second.Flags & TLexStep::Buffer) && FLexem.Pos.Col == 0) FLexem.Pos = Pos;
    while (--Length) Advance(FText, Curr, Pos);
    AddToBuffer(Unit);
    return true;
}

// Inline, always: the scan of every lexeme calls it, and every escape.
[[gnu::always_inline]] inline bool TLexGenerator::Parse(TParseProc Proc) {
    switch (Proc) {
    case ppNil:
        break;
    case ppInteger:
        FLexem.Int = UnitsAsInt64(Kept());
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
        FLexem.LType = UnitsAsType(Kept());
        break;
    case ppEscape:
        AddToBuffer(Unescaped(FEscapeBuff->Buff()[0]));
        FEscapeBuff->Clear();
        break;
    case ppEscapeUChar:
        if (FEscapeBuff->Length() == 4) {
            AddToBuffer(static_cast<Char>(FEscapeBuff->AsHInt() & 0xFFFF));
            FEscapeBuff->Clear();
            return true;
        }
        break;
    }
    return false;
}

inline const TLexStep* TLexGenerator::QuickEnd(const TLexStep& Open, size_t& Last) const {
    Last = KeptRunEnd(Open.Next, FCurr + 1);
    const TLexStep* Close = &StepOf(Open.Next, FText[Last]);
    while (Close->Flags & TLexStep::Onward) {  // a number's point or exponent
        const uint16_t Route = Close->Next;
        Last = KeptRunEnd(Route, Last + 1);
        Close = &StepOf(Route, FText[Last]);
    }
    // The end of the lexeme, taking in its character or leaving it, with a
    // conversion that completes no escape.
    if ((Close->Flags & ~TLexStep::Back) != TLexStep::End || Close->Parse == ppEscape || Close->Parse == ppEscapeUChar)
        return nullptr;
    return Close;
}

inline void TLexGenerator::PassQuick(const TLexStep& Close, size_t Last) {
    // No line feed before the character after the runs: only that one may
    // start a line.
    FCurrPos.Col += static_cast<int32_t>(Last - FCurr - 1);
    FCurr = Last - 1;
    Advance(FText, FCurr, FCurrPos);
    if (!(Close.Flags & TLexStep::Back)) Advance(FText, FCurr, FCurrPos);
    FFirstRoute = Close.Next;
}

bool TLexGenerator::TakeQuick(const TLexStep& Open) {
    size_t Last;
    const TLexStep* const Close = QuickEnd(Open, Last);
    if (!Close) return false;
    // As Scan would: the kept text, then its conversion (which may raise)
    // before the cursor moves.
    FBuffer.Clear();
    FAddedPairStarts = false;
    FKeptFirst = FCurr + !(Open.Flags & TLexStep::Keep);
    FKeptLast = Last;
    FLexem.Pos = FCurrPos;
    Parse(static_cast<TParseProc>(Close->Parse));
    PassQuick(*Close, Last);
    SetText();
    return true;
}

bool TLexGenerator::CheckKillPlainValue(TLexeme& Value, std::wstring_view& Text) {
    if (FHasLexem || FFirstRoute == TLexTable::NoRoute) return false;
    const TLexStep& Open = FirstStep();
    if (!(Open.Flags & TLexStep::Quick)) return false;
    size_t Last;
    const TLexStep* const Close = QuickEnd(Open, Last);
    if (!Close) return false;
    const size_t First = FCurr + !(Open.Flags & TLexStep::Keep);
    const std::wstring_view Units(FText + First, Last - First);
    // What Parse and SetText would make of the kept text, where that
    // raises nothing and leaves the text in place.
    switch (Close->Parse) {
    case ppString:
        if (PairsToJoin(Units, FTextPairStarts)) return false;
        Value.LType = ltSValue;
        break;
    case ppInteger:
        if (!PlainInteger(Units, Value.Int)) return false;
        Value.LType = ltIValue;
        break;
    case ppDouble:
        if (!PlainDecimal(Units, Value.Dbl)) return false;
        Value.LType = ltDValue;
        break;
    case ppName:
        Value.LType = UnitsAsType(Units);
        if (Value.LType != ltTrue && Value.LType != ltFalse && Value.LType != ltNull) return false;
        break;
    default:
        return false;
    }
    PassQuick(*Close, Last);
    Text = Units;
    return true;
}

void TLexGenerator::Scan() {
    FBuffer.Clear();
    FAddedPairStarts = false;
    FKeptFirst = FKeptLast = 0;
    const TLexTable& Table = *FTable;
    const TLexStep* const Steps = Table.Steps();
    // Escapes are recognised in every route, between lexemes too; within
    // one, its route's triggers come first. NoRoute without escape support.
    const uint16_t FirstEscape = Table.Escape();
    uint16_t Escape = FirstEscape;
    if (FEscapeBuff) FEscapeBuff->Clear();
    // The cursor on locals while the lexeme is scanned.
    size_t Curr = FCurr;
    TPosition Pos = FCurrPos;
    const auto Leave = [&] {
        FCurr = Curr;
        FCurrPos = Pos;
    };
    uint16_t Route = FFirstRoute;
    while (Route != TLexTable::NoRoute) {
        // The text ends with a NUL.
        const auto C = static_cast<char16_t>(FText[Curr]);
        const uint32_t Slot = SlotOf(C);
        const TLexStep* Step = &Steps[Route * 128u + Slot];
        bool InEscape = Step->Flags & TLexStep::Escape;
        if (Escape != FirstEscape) {  // within an escape, or past one that led nowhere
            Step = Escape == TLexTable::NoRoute ? nullptr : &Table.Own(Escape, Slot);
            InEscape = Step && !(Step->Flags & TLexStep::None);
            if (!InEscape) Step = &Table.Own(Route, Slot);
        }
        const uint16_t Flags = Step->Flags;
        if (Flags & (TLexStep::None | TLexStep::AtEnd | TLexStep::Refuse)) {
            Leave();
            if (Flags & TLexStep::None) return;  // the lexeme stays, unfinished
            // Nothing is read past the end of the text: a trigger that would
            // take in the final NUL (an error trigger, or an escape cut short
            // there) ends the scan without a lexeme.
            if (Flags & TLexStep::AtEnd) return KillLexem();
            Fail(Table.Message(Step->Message), Pos);
        }
        if (Flags & TLexStep::Stays) {
            TakeRun(Route, Flags & TLexStep::Keep, Curr, Pos);
            continue;
        }
        if ((Flags & TLexStep::Opens) && Escape == FirstEscape && TakeEscape(*Step, Curr, Pos)) continue;
        if (Flags & TLexStep::Keep) {
            if (InEscape)
                FEscapeBuff->Add(C);
            else
                Keep(Curr, Curr + 1);
        }
        if ((Flags & TLexStep::Buffer) && FLexem.Pos.Col == 0) FLexem.Pos = Pos;
        if (!(Flags & TLexStep::Back)) Advance(FText, Curr, Pos);

        const bool EscapeDone = Step->Parse != ppNil && Parse(static_cast<TParseProc>(Step->Parse));
        if ((Flags & TLexStep::End) || EscapeDone) {
            if (InEscape) {
                // The escape is over; the lexeme goes on in the same route.
                Escape = FirstEscape;
                continue;
            }
            Leave();
            FFirstRoute = Step->Next;
            SetText();
            return;
        }
        if (InEscape)
            Escape = Step->Next;
        else
            Route = Step->Next;
    }
    Leave();
    KillLexem();
}
