// The table-driven JSON lexer: a grammar of named routes, each mapping every
// character to a trigger, and a generator that runs a grammar over one text
// and hands out one lexeme at a time.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "frame/SysUtils.h"

enum TLexemType {
    ltNil,  // no lexeme, or not one of the kinds asked for
    ltSValue,
    ltIValue,
    ltDValue,
    ltNull,
    ltCLeft,
    ltCRight,
    ltBLeft,   // {
    ltBRight,  // }
    ltBSlash,
    ltColon,
    ltDot,
    ltVirgule,
    ltName,
    ltTrue,
    ltFalse
};
using TLexemTypes = TSet<TLexemType>;

// The kinds as messages name them; the braces show as parentheses.
inline const String LexemTypeNames[] = {L"Nil", L"String", L"Integer", L"Float", L"Null", L"[", L"]",    L"(",
                                        L")",   L"\\",     L":",       L".",     L",",    L"",  L"TRUE", L"FALSE"};

// Columns count UTF-16 code units.
struct TPosition {
    int32_t Col;
    int32_t Line;
};

struct TLexeme {
    TPosition Pos{0, 0};  // where the lexeme started
    int64_t Int = 0;
    // The unescaped text of a string, the characters of a number or name; its
    // room serves the next lexemes, so a value made of it takes a copy.
    String Str;
    double Dbl = 0;
    TLexemType LType = ltNull;
};

// Bad JSON text: the message ends with the line and column of the scanner.
class TJSONSyntaxError : public Exception {
public:
    TJSONSyntaxError(const String& Msg, const TPosition& Pos);

    template <class... Args>
    static TJSONSyntaxError CreateFmt(const String& Msg, const TPosition& Pos, const Args&... Values) {
        return TJSONSyntaxError(Format(Msg, Values...), Pos);
    }
};

// ---- Grammar ---------------------------------------------------------------

// How a trigger converts the kept text.
enum TParseProc { ppNil, ppInteger, ppDouble, ppString, ppName, ppEscape, ppEscapeUChar };

enum TTriggerProc {
    ttBuffer,  // the lexeme starts here
    ttEnd,     // the lexeme, or the escape, is complete
    ttBack     // the character is not consumed
};
using TTriggerProcs = TSet<TTriggerProc>;

class TRoute;

// What a character does in a route. Only the three classes below are used;
// each says what it is in Keeps and Refuses, so that the grammar's table is
// compiled without asking for their class.
class TTrigger : public TObject {
public:
    TTrigger(TRoute* ANextRoute, TTriggerProcs ATriggerProcs, TParseProc AParseProcs)
        : TTrigger(ANextRoute, ATriggerProcs, AParseProcs, false, false) {}

    const TTriggerProcs TriggerProcs;
    const TParseProc ParseProcs;
    TRoute* const NextRoute;
    const bool BF, ED, BK;  // ttBuffer, ttEnd, ttBack
    const bool Keeps;       // a TUseRouteTrigger
    const bool Refuses;     // a TErrorTrigger

protected:
    TTrigger(TRoute* ANextRoute, TTriggerProcs ATriggerProcs, TParseProc AParseProcs, bool AKeeps, bool ARefuses);
};

// Keeps the character in the lexeme's text.
class TUseRouteTrigger : public TTrigger {
public:
    TUseRouteTrigger(TRoute* ANextRoute, TTriggerProcs ATriggerProcs, TParseProc AParseProcs)
        : TTrigger(ANextRoute, ATriggerProcs, AParseProcs, true, false) {}
};

// Passes over the character.
class TJumpTrigger : public TTrigger {
public:
    using TTrigger::TTrigger;
};

// Refuses the character.
class TErrorTrigger : public TTrigger {
public:
    explicit TErrorTrigger(String AMessage)
        : TTrigger(nullptr, {}, ppNil, false, true), FMessage(std::move(AMessage)) {}
    const String& Message() const { return FMessage; }

private:
    String FMessage;
};

// Characters 0 to 127 of the route tables.
using TRouteChars = TSet<uint8_t, 128>;

// One lexer state: a trigger for every character; characters from 127 up
// share slot 127.
class TRoute : public TObject {
public:
    explicit TRoute(String AName) : FName(std::move(AName)) {}

    const String& Name() const { return FName; }
    // The route owns each trigger added. A slot keeps the first trigger
    // given for it; NoRoute fills every slot still empty.
    void Add(const TRouteChars& Chars, TTrigger* Trigger);
    void NoRoute(TTrigger* Trigger);
    TTrigger* Triggers(uint32_t Slot) const { return FTriggers[Slot]; }

private:
    String FName;
    std::array<TTrigger*, 128> FTriggers{};
    std::vector<std::unique_ptr<TTrigger>> FTriggerList;
};

// A trigger as the generator runs it: one small record per route and slot.
struct TLexStep {
    enum : uint16_t {
        Keep = 1,     // a TUseRouteTrigger
        Buffer = 2,   // ttBuffer
        End = 4,      // ttEnd
        Back = 8,     // ttBack
        Refuse = 16,  // a TErrorTrigger
        Stays = 32,   // takes or passes over the character and stays in its route
        Escape = 64,  // the escape route's trigger, which comes before the route's
        None = 128,   // no trigger
        AtEnd = 256,   // would take in the NUL that ends the text
        Single = 512,  // an ASCII character that is a whole lexeme of kind Single
        // Of the escape route's steps: passes over the character that opens
        // an escape, into the route its second character is read in.
        Opens = 1024,
        // Of that route's steps: the character completes the escape, which
        // stands for the character it translates to.
        Whole = 2048,
        // Of that route's steps: the character leads on to a route that
        // reads four hexadecimal digits, which complete the escape (flagged
        // HexDigit there).
        Units = 4096,
        HexDigit = 8192,
        // Opens a lexeme (ttBuffer, kept or passed over) in a route where
        // no line feed stays: when runs of such routes, and the character
        // that ends the lexeme, follow, TLexGenerator takes it in one step.
        Quick = 16384,
        // Keeps a character other than a line feed and leads on to another
        // such route, between the runs of a lexeme taken in one step.
        Onward = 32768
    };
    uint16_t Next;     // the index of the next route, or TLexTable::NoRoute
    uint16_t Flags;    // of the enumeration above
    uint8_t Parse;     // a TParseProc
    uint8_t Kind;      // a TLexemType: the lexeme's, where flagged Single
    uint16_t Message;  // a refusing trigger's, in TLexTable::Message
};

class TLexGrammar;

// A grammar's routes compiled into one dense table of steps, so that a
// character costs the generator one load. Made once from the routes, which
// stay the definition of the grammar.
class TLexTable {
public:
    static constexpr uint16_t NoRoute = 0xFFFF;

    explicit TLexTable(const TLexGrammar& Grammar);

    // The steps when no escape is under way, that of Slot in Route at
    // Route * 128 + Slot: the escape route's trigger where it has one
    // (flagged Escape), the route's own otherwise.
    const TLexStep* Steps() const { return FSteps.data(); }
    // The route's own trigger, within an escape.
    const TLexStep& Own(uint16_t Route, uint32_t Slot) const { return FOwn[Route * 128u + Slot]; }
    uint16_t First() const { return FFirst; }
    uint16_t Escape() const { return FEscape; }  // NoRoute without escape support
    const String& Message(uint16_t Index) const { return FMessages[Index]; }

    // The characters that end a run of those a route keeps and stays in,
    // where they are few and all below 127 (every other character, those
    // from 127 up too, goes on with the run), so that a run can be searched
    // for them a block at a time: each as a block of sixteen bytes of its
    // code. Count is 0 for a route whose runs end at more characters; the
    // unused Blocks repeat the first.
    struct TRunStops {
        static constexpr size_t Most = 6;
        uint8_t Count = 0;
        alignas(16) std::array<std::array<uint8_t, 16>, Most> Blocks{};
    };
    // Indexed by route.
    const TRunStops* RunStops() const { return FRunStops.data(); }

private:
    // Flags the steps of escapes that TLexGenerator takes whole: Opens,
    // Whole, Units and HexDigit.
    void CompileWholeEscapes();
    // Fills FRunStops from FSteps.
    void CompileRunStops();

    std::vector<TLexStep> FOwn, FSteps;
    std::vector<TRunStops> FRunStops;  // by route
    std::vector<String> FMessages;
    uint16_t FFirst = NoRoute, FEscape = NoRoute;
};

class TLexGrammar : public TObject {
public:
    virtual TRoute* GetFirstRoute() const = 0;
    virtual bool GetEscapeSupport() const { return false; }
    virtual TRoute* GetEscapeRoute() const { return nullptr; }

    // In the order the grammar made them.
    const std::vector<TRoute*>& Routes() const { return FRoutes; }
    // The routes compiled, on the first call; the routes must be complete.
    const TLexTable& Table() const;

protected:
    std::vector<TRoute*> FRoutes;  // not owned

private:
    mutable std::once_flag FCompiled;
    mutable std::unique_ptr<TLexTable> FTable;
};

class TJSONGrammar : public TLexGrammar {
public:
    TJSONGrammar();

    TRoute* GetFirstRoute() const override { return rFirst.get(); }
    bool GetEscapeSupport() const override { return true; }
    TRoute* GetEscapeRoute() const override { return rEscape.get(); }

private:
    std::unique_ptr<TRoute> rFirst, rName, rString, rString2, rInt, rDouble, rExp, rExpE, rExpPM, rEscape, rEscapeRoute,
        rEscapeUChar;
};

// The one shared JSON grammar, made at the library's start-up and only read
// afterwards, so parses on several threads may share it.
TJSONGrammar* JSONLexGrammar();

// ---- Generator -------------------------------------------------------------

// A growable buffer of UTF-16 code units, one to a Char.
class TLexBuff : public TObject {
public:
    TLexBuff() : FBuff(FCapacity, L'\0') {}

    // Inline, always, as the steps of the lexer's scan that call them.
    [[gnu::always_inline]] void Add(Char Ch) {
        if (FLength >= FCapacity - FLength) Grow();
        FBuff[FLength++] = Ch;
        FBuff[FLength] = L'\0';
    }
    [[gnu::always_inline]] void Add(const Char* Units, size_t Count) {
        while (static_cast<size_t>(FLength) + Count >= static_cast<size_t>(FCapacity - FLength)) Grow();
        std::copy(Units, Units + Count, FBuff.begin() + FLength);
        FLength += static_cast<int32_t>(Count);
        FBuff[FLength] = L'\0';
    }
    void Grow();
    void Clear();
    int32_t Length() const { return FLength; }
    const Char* Buff() const { return FBuff.data(); }
    std::wstring_view View() const { return {FBuff.data(), static_cast<size_t>(FLength)}; }
    // Where a Char is wider than a code unit, a surrogate pair is joined
    // into one Char on the way out.
    String AsString() const;
    int64_t AsInt64() const;                // EConvertError
    double AsDouble() const;                // EConvertError with an empty message
    bool TryAsDouble(double& Value) const;  // false where AsDouble raises
    uint32_t AsHInt() const;                // the hexadecimal digits, others passed over
    TLexemType AsType() const;

private:
    int32_t FCapacity = 32;
    int32_t FLength = 0;
    String FBuff;  // Capacity units, a NUL after the text
};

// Scans one text with a grammar. Check, CheckKill and CheckName scan the next
// lexeme when there is none; only CheckKill and KillLexem consume it.
class TLexGenerator : public TObject {
public:
    // Nil stands for JSONLexGrammar; ExceptBlock turns every syntax error into
    // the silent EAbort.
    explicit TLexGenerator(TLexGrammar* LexG = nullptr, bool ExceptBlock = false);

    // The text ends at its first NUL. It is read in place: the caller keeps
    // it while the scan runs.
    void Load(const String& Source);

    TLexemType Check(const TLexemTypes& LTyp) {
        if (!FHasLexem) NextLexem();
        return FHasLexem && LTyp.Contains(FLexem.LType) ? FLexem.LType : ltNil;
    }
    bool CheckKill(TLexemType LTyp) {
        if (!FHasLexem) {
            // Punctuation of that kind is passed over where it stands,
            // without being made a lexeme first.
            if (FFirstRoute != TLexTable::NoRoute) {
                const TLexStep& First = FirstStep();
                if ((First.Flags & TLexStep::Single) && First.Kind == LTyp) {
                    PassSingle(First);
                    return true;
                }
            }
            NextLexem();
        }
        if (!FHasLexem || FLexem.LType != LTyp) return false;
        KillLexem();
        return true;
    }
    TLexemType CheckKill(const TLexemTypes& LTyp);
    // A string, a name, true or false whose text holds no line break.
    bool CheckName(String& S);
    // CheckName, consuming the lexeme when it succeeds: Name is then the
    // name's text, which stays until the next lexeme is scanned.
    bool CheckKillName(std::wstring_view& Name) {
        if (!NameAhead()) return false;
        KillLexem();
        Name = LexemText();
        return true;
    }
    // What CheckKillQuotedName took: the units from the opening quote to
    // the colon, and the routes it started in and left for.
    struct TQuotedName {
        std::wstring_view Units;
        uint16_t From = TLexTable::NoRoute, To = TLexTable::NoRoute;
    };
    // A name in quotes and the colon right after it, in one step, as
    // CheckKillName and CheckKill(ltColon) would take them: Name is then
    // the name's text, which stays while the text does, and Taken what was
    // taken. False, with nothing taken, for any other text (escapes,
    // blanks, a bare name).
    bool CheckKillQuotedName(std::wstring_view& Name, TQuotedName& Taken);
    // The units of Taken, which CheckKillQuotedName gave for this text,
    // where they stand again at the cursor: taken as they were then, as
    // the same units in the same route lead the same way. Records of one
    // shape repeat their names, which are then compared, not scanned.
    // False, with nothing taken, elsewhere.
    bool CheckKillQuotedName(const TQuotedName& Taken) {
        const size_t Length = Taken.Units.size();
        if (FHasLexem || FFirstRoute != Taken.From || Length > FTextLength - FCurr ||
            !std::equal(Taken.Units.begin(), Taken.Units.end(), FText + FCurr))
            return false;
        // No line feed up to the colon, which is the last unit.
        FCurrPos.Col += static_cast<int32_t>(Length - 1);
        FCurr += Length - 1;
        Advance(FText, FCurr, FCurrPos);
        FFirstRoute = Taken.To;
        return true;
    }
    // A value of the common kinds at the cursor, taken as CheckKill would
    // take its lexeme, without making one: a string without escapes, an
    // integer of at most 18 digits, a plain decimal (as PlainDecimal
    // reads it), true, false or null. Value then has the lexeme's kind,
    // Int and Dbl (its Str and Pos are left as they were), and Text the
    // lexeme's text, which stays while the text does. False, with
    // nothing taken, for any other lexeme, which the scan then makes.
    bool CheckKillPlainValue(TLexeme& Value, std::wstring_view& Text);
    void KillLexem() { FHasLexem = false; }
    void NewLexem() {
        FLexem.Pos = {0, 0};
        FLexem.Int = 0;
        FLexem.Str.clear();
        FLexem.Dbl = 0;
        FLexem.LType = ltNull;
        FHasLexem = true;
        FTextInPlace = false;
    }
    // Inline, as the reader asks for every lexeme: a character that alone
    // makes a lexeme where one starts is taken here, and most lexemes of most
    // texts are such punctuation.
    void NextLexem() {
        NewLexem();
        if (FFirstRoute != TLexTable::NoRoute) {
            const TLexStep& First = FirstStep();
            if (First.Flags & TLexStep::Single) {
                FLexem.Pos = FCurrPos;
                FLexem.LType = static_cast<TLexemType>(First.Kind);
                FInPlace = {FText + FCurr, 1};
                FTextInPlace = true;
                PassSingle(First);
                return;
            }
            if ((First.Flags & TLexStep::Quick) && TakeQuick(First)) return;
        }
        Scan();
    }

    const TPosition& CurrPos() const { return FCurrPos; }
    // Nil when there is none. A caller may take the text of a lexeme it
    // consumes.
    TLexeme* Lexem() {
        if (!FHasLexem) return nullptr;
        if (FTextInPlace) {
            FLexem.Str.assign(FInPlace);
            FTextInPlace = false;
        }
        return &FLexem;
    }
    // The lexeme as scanned, nil when there is none: its Str may still be
    // empty where the text lies in place (LexemText), so that a reader that
    // makes its own copy of the text, or needs none, takes none here.
    const TLexeme* ScannedLexem() const { return FHasLexem ? &FLexem : nullptr; }
    // The current lexeme's text, valid until the next lexeme is scanned.
    std::wstring_view LexemText() const { return FTextInPlace ? FInPlace : std::wstring_view(FLexem.Str); }

private:
    // NextLexem's scan of a lexeme that is not one character of
    // punctuation. Not inlined, so that such a character costs NextLexem
    // little.
    [[gnu::noinline]] void Scan();
    // Whether the current lexeme, scanned if needed, is one CheckName takes.
    bool NameAhead() {
        const TLexemType Found = Check({ltSValue, ltIValue, ltDValue, ltName, ltTrue, ltFalse});
        return Found != ltNil && Found != ltIValue && Found != ltDValue &&
               NoLineBreak(LexemText());
    }
    static bool NoLineBreak(std::wstring_view Text) {
        return std::none_of(Text.begin(), Text.end(), [](Char C) { return C == L'\r' || C == L'\n'; });
    }
    // Whether a run of the characters that Route keeps and stays in may
    // hold a line break: not where both end it.
    bool RunMayBreakLine(uint16_t Route) const {
        const auto GoesOn = [&](Char C) {
            return (StepOf(Route, C).Flags & (TLexStep::Stays | TLexStep::Keep)) ==
                   (TLexStep::Stays | TLexStep::Keep);
        };
        return GoesOn(L'\n') || GoesOn(L'\r');
    }
    // One unit on in Text; a line feed starts a line at column 1.
    static void Advance(const Char* Text, size_t& Curr, TPosition& Pos) {
        if (Text[++Curr] == u'\n') {
            ++Pos.Line;
            Pos.Col = 1;
        } else {
            ++Pos.Col;
        }
    }
    // The step of the character at the cursor where a lexeme starts there;
    // FFirstRoute is a route.
    const TLexStep& FirstStep() const { return StepOf(FFirstRoute, FText[FCurr]); }
    // The slot of unit C in a route's steps: slot 127 serves every unit
    // from 127 up.
    static uint32_t SlotOf(Char C) { return std::min<uint32_t>(static_cast<char16_t>(C), 127); }
    // The step of unit C in Route.
    const TLexStep& StepOf(uint16_t Route, Char C) const { return FSteps[Route * 128u + SlotOf(C)]; }
    // Past the character of First, a Single step.
    void PassSingle(const TLexStep& First) {
        Advance(FText, FCurr, FCurrPos);
        FFirstRoute = First.Next;
    }
    // Where the run from First on of the characters that Route keeps and
    // stays in ends.
    size_t KeptRunEnd(uint16_t Route, size_t First) const;
    // From First on, the text is searched for Stops a block at a time:
    // where the first of them stands, or where the units after the last
    // whole block start, which are then still to be looked at.
    size_t PassPlainBlocks(const TLexTable::TRunStops& Stops, size_t First) const;
    // From the character at Curr, which stays in Route: every such character
    // that follows, in one step, kept when Keep.
    void TakeRun(uint16_t Route, bool Keep, size_t& Curr, TPosition& Pos);
    // The lexeme that Open, flagged Quick, starts at the current character,
    // when runs joined by Onward steps and the character that ends it are
    // all of it: a string without escapes, a number, a bare name. False,
    // with nothing taken, for any other, which Scan then takes.
    [[gnu::noinline]] bool TakeQuick(const TLexStep& Open);
    // The step that ends the lexeme Open, flagged Quick, starts at the
    // current character, with Last at the character it ends on, when the
    // lexeme is one TakeQuick takes; nil for any other.
    const TLexStep* QuickEnd(const TLexStep& Open, size_t& Last) const;
    // Past a lexeme that TakeQuick takes, which Close ends at Last.
    void PassQuick(const TLexStep& Close, size_t Last);
    // An escape of two characters, or of four hexadecimal digits, at the
    // character at Curr that Open opens, in one step; false when the escape
    // is of another kind, which the scan then takes character by character.
    bool TakeEscape(const TLexStep& Open, size_t& Curr, TPosition& Pos);
    // Converts the kept text as Proc says; true when it completes a \u
    // escape.
    bool Parse(TParseProc Proc);
    // The units of the text from First to Last into the lexeme's text.
    void Keep(size_t First, size_t Last);
    // A character that does not stand in the text into the lexeme's text.
    void AddToBuffer(Char C);
    // The kept units that are still only a range of the text go to the
    // main buffer.
    void FlushKept();
    // The lexeme's text so far: the range of the text while it is one,
    // else the main buffer.
    std::wstring_view Kept();
    // The kept text as the lexeme's: left in place, unless surrogate pairs
    // are to be joined into Str.
    void SetText();
    // The kept text as a double; a number out of range is a syntax error
    // at the number's start.
    double ReadDouble();
    // A syntax error, or the silent EAbort when errors are blocked.
    [[noreturn]] void Fail(const String& Message, const TPosition& Pos) const;

    const TLexTable* FTable;
    // FTable's steps and run stops, held here so that the step of a unit
    // costs one load after the unit's.
    const TLexStep* FSteps;
    const TLexTable::TRunStops* FRunStops;
    uint16_t FFirstRoute;  // where the next lexeme starts
    TLexBuff FBuffer;
    std::unique_ptr<TLexBuff> FEscapeBuff;
    // The units of the lexeme's text not yet in FBuffer: FText from
    // FKeptFirst to FKeptLast, after what FBuffer holds.
    size_t FKeptFirst = 0, FKeptLast = 0;
    // The text as UTF-16 code units, one to a Char: the loaded String itself
    // unless it holds characters beyond U+FFFF in Chars of 32 bits, which
    // FUnits then holds split in two.
    const Char* FText = L"";
    size_t FTextLength = 0;  // the units of FText before its closing NUL
    String FUnits;
    bool FTextPairStarts = false;   // whether a unit of FText may start a surrogate pair
    bool FAddedPairStarts = false;  // whether a unit AddToBuffer gave the lexeme does
    size_t FCurr = 0;
    TPosition FCurrPos{0, 1};
    TLexeme FLexem;  // one lexeme, made anew in place
    // The lexeme's text while it lies in place, in the text or in FBuffer:
    // copied into its Str only when Lexem() hands the lexeme out.
    std::wstring_view FInPlace;
    bool FTextInPlace = false;
    bool FHasLexem = false;
    bool FExceptBlock;
};
