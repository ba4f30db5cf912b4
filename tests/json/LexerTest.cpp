#include "json/Lexer.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <random>

namespace {

const TLexemTypes AllKinds = {ltSValue, ltIValue, ltDValue, ltNull,    ltCLeft, ltCRight, ltBLeft, ltBRight,
                              ltBSlash, ltColon,  ltDot,    ltVirgule, ltName,  ltTrue,   ltFalse};

// The lexemes Gen hands out from where it stands, blank-separated: S'text'
// for strings, I and D with the number, N'text' for names, the display name
// for the other kinds; an error that ends the scan follows as "!message".
// WithPlaces puts each lexeme's line and column after it, and the place
// where the scan ends at the end.
String LexemesFrom(TLexGenerator& Gen, bool WithPlaces) {
    String Out;
    const auto Put = [&](const String& Item) { Out += (Out.empty() ? L"" : L" ") + Item; };
    const auto Place = [&](const TPosition& Pos) {
        if (WithPlaces) Out += Format(L"@%d:%d", Pos.Line, Pos.Col);
    };
    try {
        while (Gen.Check(AllKinds) != ltNil) {
            const TLexeme& L = *Gen.Lexem();
            switch (L.LType) {
            case ltSValue:
                Put(L"S'" + L.Str + L"'");
                break;
            case ltIValue:
                Put(L"I" + IntToStr(L.Int));
                break;
            case ltDValue:
                Put(L"D" + FloatToStr(L.Dbl));
                break;
            case ltName:
                Put(L"N'" + L.Str + L"'");
                break;
            default:
                Put(LexemTypeNames[L.LType]);
            }
            Place(L.Pos);
            Gen.KillLexem();
        }
    } catch (const Exception& E) {
        Put(L"!" + E.Message);
    }
    Place(Gen.CurrPos());
    return Out;
}

// The lexemes of Text, as LexemesFrom gives them without places.
String Lexemes(const String& Text) {
    TLexGenerator Gen;
    Gen.Load(Text);
    return LexemesFrom(Gen, false);
}

TEST(JSONLexer, Routes) {
    struct {
        String Text, Expected;
    } const Cases[] = {
        // Numbers
        {L"1.5e+3", L"D1500"},
        {L"1E5", L"D100000"},
        {L"2.5E-1 7e0", L"D0.25 D7"},
        {L"01", L"I1"},
        {L"-0", L"I0"},
        {L"-12 34", L"I-12 I34"},
        {L"1.", L"D1"},
        {L"-.5", L"D-0.5"},
        {L"1.2.3", L"D1.2 . I3"},
        {L"9223372036854775807", L"I9223372036854775807"},
        {L"[1,2]", L"[ I1 , I2 ]"},
        // Names and punctuation
        {L"tRuE NULL False nul", L"TRUE Null FALSE N'nul'"},
        {L"truex fals NULLS TRUE1 falsE nu\u014cl", L"N'truex' N'fals' N'NULLS' N'TRUE1' FALSE N'nu\u014cl'"},
        {L"{a:b}", L"( N'a' : N'b' )"},
        {L"$x_1 a.b", L"N'$x_1' N'a' . N'b'"},
        {L"\u00e9t\u00e9 x\u0080", L"N'\u00e9t\u00e9' N'x\u0080'"},
        {L"\t\r\n ,", L","},
        // Strings
        {L"'abc' \"a'b\"", L"S'abc' S'a'b'"},
        {L"\"a\tb\"", L"S'a\tb'"},
        {L"\"\"", L"S''"},
        {L"\"a\"\"b\"", L"S'a' S'b'"},
        {L"\"\\u00e9\\u00C9\"", L"S'\u00e9\u00c9'"},
        {L"\"\\x\\/\"", L"S'x/'"},
        {L"\"\\b\\f\\n\\r\\t\\v\\\"\\'\\\\\"", L"S'\b\f\n\r\t\v\"'\\'"},
        {L"\"\\uD83D\\uDE00\" \"\U0001F600\"", L"S'\U0001F600' S'\U0001F600'"},
        // A pair made of escapes alone, in a text that holds no other.
        {L"\"a\\uD83D\\uDE00\"", L"S'a\U0001F600'"},
        // A string's text as one piece of the source, or built around escapes.
        {L"\"ab\" \"ab\\ncd\" \"\\nab\" \"ab\\n\"", L"S'ab' S'ab\ncd' S'\nab' S'ab\n'"},
        // Units of a surrogate pair as they stand, and a lone one.
        {L"\"\xD83D\xDE00\" 'a\xD83D'", L"S'\U0001F600' S'a\xD83D'"},
        // An escape between lexemes goes into the next one.
        {L"\\u0041bc", L"N'Abc'"},
        // Escapes amid the text of names and numbers, and a name beyond U+FFFF.
        {L"ab\\u0043d tr\\u0075e", L"N'abCd' TRUE"},
        {L"1\\u0032 \U0001F600x", L"I12 N'\U0001F600x'"},
        {L"12\\u0061", L"!'12a' is not a valid integer value"},
        // The end of the text ends an unfinished lexeme quietly.
        {L"\"abc", L""},
        {L"1 \"abc", L"I1"},
        {L"1e", L""},
        {L"1e+", L""},
        {L"\"\\u12", L""},
        {L"\"\\u004", L""},
        {L"", L""},
        {L"  \r\n", L""},
        // A backslash just before the end ends the text: nothing is read past it.
        {L"\"ab\\", L""},
        {L"1 \\", L"I1"},
        // Refused characters
        {L"12abc", L"!Unexpected token ILLEGAL. (Line: 1 Col: 2)"},
        {L"#", L"!Unexpected token ILLEGAL. (Line: 1 Col: 0)"},
        // A character beyond U+FFFF counts two columns, as its UTF-16 units.
        {L"'\U0001F600' #", L"S'\U0001F600' !Unexpected token ILLEGAL. (Line: 1 Col: 5)"},
        {L"1 \u00e9", L"I1 N'\u00e9'"},
        {L"1\u00e9", L"!Unexpected token ILLEGAL. (Line: 1 Col: 1)"},
        {L"1ex", L"!Unexpected token ILLEGAL. (Line: 1 Col: 2)"},
        {L"1e+x", L"!Unexpected token ILLEGAL. (Line: 1 Col: 3)"},
        {L"-x", L"!Unexpected token ILLEGAL. (Line: 1 Col: 1)"},
        {L"\"\\u00G0\"", L"!Unexpected token ILLEGAL. (Line: 1 Col: 5)"},
        {L"\"\\u004G\"", L"!Unexpected token ILLEGAL. (Line: 1 Col: 6)"},
        {L"\"a\nb\"", L"!Unexpected token ILLEGAL. (Line: 2 Col: 1)"},
        {L"'a\rb'", L"!Unexpected token ILLEGAL. (Line: 1 Col: 2)"},
        // Lines count from 1; after a line feed (column 1) columns go on from 2.
        {L"1\n#", L"I1 !Unexpected token ILLEGAL. (Line: 2 Col: 2)"},
        {L"[\r\n\r\n  1x", L"[ !Unexpected token ILLEGAL. (Line: 3 Col: 5)"},
        // Columns count UTF-16 code units.
        {L"\"\U0001F600\"#", L"S'\U0001F600' !Unexpected token ILLEGAL. (Line: 1 Col: 4)"},
        // Conversion errors of numbers
        {L"-", L"!'-' is not a valid integer value"},
        {L"9223372036854775808", L"!'9223372036854775808' is not a valid integer value"},
        {L"-.", L"!"},
        // A number beyond the range of a double, at its start.
        {L"1e400", L"!Number out of range. (Line: 1 Col: 0)"},
        {L"[1,\n  -1.5e999]", L"[ I1 , !Number out of range. (Line: 2 Col: 4)"},
        {L"1e-400", L"D0"},
    };
    for (const auto& C : Cases) EXPECT_EQ(Lexemes(C.Text), C.Expected) << C.Text;
}

// A grammar of one kind of lexeme, <letters>, whose closing character is
// kept in the text as the letters are.
class TKeptCloseGrammar : public TLexGrammar {
public:
    TKeptCloseGrammar() {
        TRouteChars Letters, Close, Open;
        for (uint8_t C = 'a'; C <= 'z'; ++C) Letters.Include(C);
        Close.Include('>');
        Open.Include('<');
        FFirst->Add(Open, new TJumpTrigger(FIn.get(), {ttBuffer}, ppNil));
        FFirst->NoRoute(new TErrorTrigger(L"Unexpected token ILLEGAL"));
        FIn->Add(Letters, new TUseRouteTrigger(FIn.get(), {}, ppNil));
        FIn->Add(Close, new TUseRouteTrigger(FFirst.get(), {ttEnd}, ppString));
        FIn->NoRoute(new TErrorTrigger(L"Unexpected token ILLEGAL"));
        FRoutes = {FFirst.get(), FIn.get()};
    }
    TRoute* GetFirstRoute() const override { return FFirst.get(); }

private:
    std::unique_ptr<TRoute> FFirst = std::make_unique<TRoute>(L"First"), FIn = std::make_unique<TRoute>(L"In");
};

TEST(JSONLexer, ClosingCharacterKeptByTheGrammar) {
    TKeptCloseGrammar Grammar;
    TLexGenerator Gen(&Grammar);
    const String Text = L"<ab><c>";
    Gen.Load(Text);
    for (const String Expected : {L"ab>", L"c>"}) {
        ASSERT_EQ(Gen.Check({ltSValue}), ltSValue) << Expected;
        EXPECT_EQ(Gen.Lexem()->Str, Expected);
        Gen.KillLexem();
    }
    EXPECT_EQ(Gen.Check({ltSValue}), ltNil);
}

TEST(JSONLexer, TextEndsAtNul) {
    EXPECT_EQ(Lexemes(String(L"1 2\0 3", 6)), L"I1 I2");
    EXPECT_EQ(Lexemes(String(L"\"a\0b\"", 5)), L"");
}

TEST(JSONLexer, LongLexemes) {
    const String Long(5000, L'x');
    EXPECT_EQ(Lexemes(L"\"" + Long + L"\" " + Long), L"S'" + Long + L"' N'" + Long + L"'");
}

TEST(JSONLexer, LexemeStartPositions) {
    TLexGenerator Gen;
    const String Text = L"[\r\n  \"a\", 12 ,\n-3";
    Gen.Load(Text);
    struct {
        TLexemType Kind;
        int32_t Line, Col;
    } const Expected[] = {{ltCLeft, 1, 0},  {ltSValue, 2, 4},   {ltVirgule, 2, 7},
                          {ltIValue, 2, 9}, {ltVirgule, 2, 12}, {ltIValue, 3, 2}};
    for (const auto& E : Expected) {
        ASSERT_EQ(Gen.Check(AllKinds), E.Kind);
        EXPECT_EQ(Gen.Lexem()->Pos.Line, E.Line) << LexemTypeNames[E.Kind];
        EXPECT_EQ(Gen.Lexem()->Pos.Col, E.Col) << LexemTypeNames[E.Kind];
        Gen.KillLexem();
    }
    EXPECT_EQ(Gen.Check(AllKinds), ltNil);
}

// Columns count from 0 on the first line, so a lexeme that starts there
// takes its position from the escape that next marks a start: its second
// character.
TEST(JSONLexer, EscapeStartPositions) {
    struct {
        String Text;
        TLexemType Kind;
        int32_t Line, Col;
    } const Cases[] = {
        {L"\"a\\nb\"", ltSValue, 1, 3},   {L"\"\\u0041\"", ltSValue, 1, 2}, {L"\\u0041b", ltName, 1, 1},
        {L" \"\\n\"", ltSValue, 1, 1},    {L"\"\\\n\"", ltSValue, 2, 1},   {L"\"\\\u00e9\"", ltSValue, 1, 2},
    };
    for (const auto& C : Cases) {
        TLexGenerator Gen;
        Gen.Load(C.Text);
        ASSERT_EQ(Gen.Check(AllKinds), C.Kind) << C.Text;
        EXPECT_EQ(Gen.Lexem()->Pos.Line, C.Line) << C.Text;
        EXPECT_EQ(Gen.Lexem()->Pos.Col, C.Col) << C.Text;
    }
}

// Strings without escapes, numbers and bare names are taken in one step;
// each lexeme's start, and where the scan stands after it, are those
// of a scan character by character: a line feed right after one starts a
// line, and a lexeme that fails leaves the scan where the lexeme starts.
TEST(JSONLexer, RunLexemePositions) {
    struct {
        String Text;
        String Expected;  // per lexeme: its text, its start, then where the scan stands
    } const Cases[] = {
        {L"\"ab\"\n'c'", L"ab 1:0 2:1, c 2:2 2:5"},
        {L"12\n-3", L"12 1:0 2:1, -3 2:2 2:4"},
        {L"[7", L"[ 1:0 1:1, 7 1:1 1:2"},
        {L"abc true\nnull", L"abc 1:0 1:3, true 1:4 2:1, null 2:2 2:6"},
        {L"\"\"'' \"a\tb\"", L" 1:0 1:2,  1:2 1:4, a\tb 1:5 1:10"},
        {L"x\"a\\tb\"9", L"x 1:0 1:1, a\tb 1:1 1:7, 9 1:7 1:8"},
        {L"2.5\n1e+3 -0.25E-2", L"2.5 1:0 2:1, 1e+3 2:2 2:6, -0.25E-2 2:7 2:15"},
        {L"123456789012345678901", L"!'123456789012345678901' is not a valid integer value 1:0"},
        {L"1e999", L"!Number out of range. (Line: 1 Col: 0) 1:0"},
        {L"3.x", L"!Unexpected token ILLEGAL. (Line: 1 Col: 2) 1:2"},
        {L"\"a\n\"", L"!Unexpected token ILLEGAL. (Line: 2 Col: 1) 2:1"},
    };
    const auto At = [](const TPosition& Pos) { return IntToStr(Pos.Line) + L":" + IntToStr(Pos.Col); };
    for (const auto& C : Cases) {
        TLexGenerator Gen;
        Gen.Load(C.Text);
        String Out;
        try {
            while (Gen.Check(AllKinds) != ltNil) {
                Out += (Out.empty() ? L"" : L", ") + Gen.Lexem()->Str + L" " + At(Gen.Lexem()->Pos);
                Gen.KillLexem();
                Out += L" " + At(Gen.CurrPos());
            }
        } catch (const Exception& E) {
            Out += L"!" + E.Message + L" " + At(Gen.CurrPos());
        }
        EXPECT_EQ(Out, C.Expected) << C.Text;
    }
}

// A string's run of plain characters is searched for its end a block at a
// time: whatever ends it, at any place in the run, the lexemes are those
// the run's end calls for. Runs of 15 to 47 characters put the end in the
// first, a middle and the last block, and in the units after the last
// whole one.
TEST(JSONLexer, PlainRunsEndWhereTheirEndStands) {
    using TExpected = String (*)(const String& Before, const String& After);
    struct {
        String Name, End;  // End stands between the run's Before and After
        TExpected Expected;
    } const Ends[] = {
        {L"escape", L"\\t", [](const String& B, const String& A) { return L"S'" + B + L"\t" + A + L"'"; }},
        {L"quote", L"\"",
         [](const String& B, const String& A) { return L"S'" + B + L"'" + (A.empty() ? L"" : L" N'" + A + L"'"); }},
        {L"line feed", L"\n",
         [](const String&, const String&) { return String(L"!Unexpected token ILLEGAL. (Line: 2 Col: 1)"); }},
        {L"carriage return", L"\r",
         [](const String& B, const String&) {
             return L"!Unexpected token ILLEGAL. (Line: 1 Col: " + IntToStr(static_cast<int32_t>(B.size()) + 1) + L")";
         }},
        {L"NUL", String(1, L'\0'), [](const String&, const String&) { return String(); }},
        {L"apostrophe", L"'", [](const String& B, const String& A) { return L"S'" + B + L"'" + A + L"'"; }},
        {L"tab", L"\t", [](const String& B, const String& A) { return L"S'" + B + L"\t" + A + L"'"; }},
        {L"DEL", L"\x7f", [](const String& B, const String& A) { return L"S'" + B + L"\x7f" + A + L"'"; }},
        {L"e acute", L"\u00e9", [](const String& B, const String& A) { return L"S'" + B + L"\u00e9" + A + L"'"; }},
        {L"Hangul", L"\uac00", [](const String& B, const String& A) { return L"S'" + B + L"\uac00" + A + L"'"; }},
        {L"beyond U+FFFF", L"\U0001F600",
         [](const String& B, const String& A) { return L"S'" + B + L"\U0001F600" + A + L"'"; }},
    };
    for (const size_t Length : {15, 16, 17, 33, 47})
        for (size_t At = 0; At <= Length; ++At)
            for (const auto& E : Ends) {
                const String Before(At, L'a'), After(Length - At, L'b');
                EXPECT_EQ(Lexemes(L"\"" + Before + E.End + After + L"\""), E.Expected(Before, After))
                    << E.Name << " at " << At << " of " << Length;
            }
}

TEST(JSONLexer, CheckAndConsume) {
    TLexGenerator Gen;
    const String Text = L"[1, x";
    Gen.Load(Text);
    EXPECT_EQ(Gen.Check({ltIValue}), ltNil);  // [ is not asked for, and stays
    EXPECT_FALSE(Gen.CheckKill(ltBLeft));
    EXPECT_EQ(Gen.Check({ltCLeft, ltIValue}), ltCLeft);
    EXPECT_TRUE(Gen.CheckKill(ltCLeft));
    EXPECT_EQ(Gen.CheckKill({ltSValue, ltDValue}), ltNil);
    EXPECT_EQ(Gen.CheckKill({ltIValue, ltDValue}), ltIValue);
    EXPECT_TRUE(Gen.CheckKill(ltVirgule));
    EXPECT_EQ(Gen.Lexem(), nullptr);
    EXPECT_EQ(Gen.Check(AllKinds), ltName);
    Gen.KillLexem();
    EXPECT_EQ(Gen.Check(AllKinds), ltNil);  // the text is over
    EXPECT_FALSE(Gen.CheckKill(ltNil));
}

TEST(JSONLexer, CheckName) {
    struct {
        String Text;
        bool Accepted;
        String Name;
    } const Cases[] = {
        {L"\"a b\"", true, L"a b"}, {L"'k'", true, L"k"},       {L"key", true, L"key"},     {L"TRUE", true, L"TRUE"},
        {L"false", true, L"false"}, {L"null", false, L""},      {L"12", false, L""},        {L"1.5", false, L""},
        {L"[", false, L""},         {L"\"a\\nb\"", false, L""}, {L"\"a\\rb\"", false, L""}, {L"", false, L""},
    };
    for (const auto& C : Cases) {
        TLexGenerator Gen;
        Gen.Load(C.Text);
        String Name = L"?";
        EXPECT_EQ(Gen.CheckName(Name), C.Accepted) << C.Text;
        EXPECT_EQ(Name, C.Accepted ? C.Name : L"?") << C.Text;
        // Not consumed
        if (C.Accepted) {
            EXPECT_NE(Gen.Check(AllKinds), ltNil) << C.Text;
        }
    }
}

// A quoted name taken again by comparing its units leaves the lexer where
// the scan of the same name leaves it, and is taken only where the very
// units the scan took stand at the cursor.
TEST(JSONLexer, QuotedNamesTakenAgain) {
    struct {
        String Text;  // a first member, a comma, then a second name
        bool Again;
    } const Cases[] = {
        {L"{\"ab\":1,\"ab\":2}", true},
        {L"{\"ab\":1,\"ab\":\n2}", true},  // a line feed right after the colon
        {L"{\"ab\":1,\n\"ab\":2}", false},  // a blank before the name, which a scan takes
        {L"{\"ab\":1,\"ab\":", true},  // the text ends at the colon
        {L"{\"ab\":1,\"abc\":2}", false},
        {L"{\"abc\":1,\"ab\":2}", false},
        {L"{\"ab\":1,\"aB\":2}", false},
        {L"{\"ab\":1,'ab':2}", false},
        {L"{\"ab\":1,\"ab\" :2}", false},
        {L"{\"ab\":1,\"ab\"", false},
        {L"{\"ab\":1,\"ab", false},
    };
    // Up to the second name, with the first taken by its scan.
    const auto FirstMember = [](TLexGenerator& Gen, const String& Text, TLexGenerator::TQuotedName& Taken) {
        Gen.Load(Text);
        std::wstring_view Name;
        return Gen.CheckKill(ltBLeft) && Gen.CheckKillQuotedName(Name, Taken) && Gen.CheckKill(ltIValue) &&
               Gen.CheckKill(ltVirgule);
    };
    for (const auto& C : Cases) {
        TLexGenerator Scanned, Compared;
        TLexGenerator::TQuotedName Taken, Unused;
        ASSERT_TRUE(FirstMember(Scanned, C.Text, Unused)) << C.Text;
        ASSERT_TRUE(FirstMember(Compared, C.Text, Taken)) << C.Text;
        EXPECT_EQ(Compared.CheckKillQuotedName(Taken), C.Again) << C.Text;
        std::wstring_view Name;
        if (C.Again) {
            EXPECT_TRUE(Scanned.CheckKillQuotedName(Name, Unused)) << C.Text;
            EXPECT_EQ(Name, L"ab") << C.Text;
        }
        EXPECT_EQ(Compared.CurrPos().Line, Scanned.CurrPos().Line) << C.Text;
        EXPECT_EQ(Compared.CurrPos().Col, Scanned.CurrPos().Col) << C.Text;
        // And the lexemes after it are the same, at the same places.
        for (;;) {
            const TLexemType Kind = Scanned.Check(AllKinds);
            ASSERT_EQ(Compared.Check(AllKinds), Kind) << C.Text;
            if (Kind == ltNil) break;
            EXPECT_EQ(Compared.Lexem()->Pos.Col, Scanned.Lexem()->Pos.Col) << C.Text;
            EXPECT_EQ(Compared.Lexem()->Pos.Line, Scanned.Lexem()->Pos.Line) << C.Text;
            EXPECT_EQ(Compared.Lexem()->Str, Scanned.Lexem()->Str) << C.Text;
            Scanned.KillLexem();
            Compared.KillLexem();
        }
    }
}

// A value taken without a lexeme is what the scan makes of it, and leaves
// the lexer where the scan does; any other lexeme is left to the scan.
TEST(JSONLexer, PlainValuesTakenAsScanned) {
    // A character beyond U+FFFF stands in a String as one Char natively,
    // which the text then reads as two units, joined again in the lexeme.
    const bool PairsInPlace = sizeof(Char) == 2;
    const struct {
        String Text;
        bool Plain;
    } Cases[] = {
        {L"12,", true},
        {L"-7]", true},
        {L"007}", true},
        {L"12", true},
        {L"12\n,#", true},
        {L"123456789012345678 ", true},
        {L"-123456789012345678 ", true},
        {L"1234567890123456789,", false},
        {L"-,", false},
        {L"12#", false},
        {L"0.5,", true},
        {L"-2.25]", true},
        {L"123456789012.345,", true},
        {L"1234567890123.456,", false},
        {L"1.5e3,", false},
        {L"1e999,", false},
        {L"1.,", false},
        {L"\"level\",", true},
        {L"\"\"]", true},
        {L"'it\"s'}", true},
        {L"\"a b\"\n,#", true},
        {L"\"\u00e9t\u00e9\",", true},
        {L"\"\U0001F600\",", PairsInPlace},
        {L"\"a\\nb\",", false},
        {L"\"a\nb\"", false},
        {L"\"open", false},
        {L"true,", true},
        {L"False]", true},
        {L"NULL}", true},
        {L"nul,", false},
        {L"truex ", false},
        {L"[1]", false},
        {L" 1", false},
        {L"", false},
    };
    for (const auto& C : Cases) {
        TLexGenerator Scanned, Taken;
        Scanned.Load(C.Text);
        Taken.Load(C.Text);
        TLexeme Value;
        std::wstring_view Text;
        ASSERT_EQ(Taken.CheckKillPlainValue(Value, Text), C.Plain) << C.Text;
        if (C.Plain) {
            ASSERT_EQ(Scanned.Check(AllKinds), Value.LType) << C.Text;
            const TLexeme& L = *Scanned.Lexem();
            EXPECT_EQ(String(Text), L.Str) << C.Text;
            if (L.LType == ltIValue) {
                EXPECT_EQ(Value.Int, L.Int) << C.Text;
            }
            if (L.LType == ltDValue) {
                EXPECT_EQ(Value.Dbl, L.Dbl) << C.Text;
            }
            Scanned.KillLexem();
        }
        EXPECT_EQ(LexemesFrom(Taken, true), LexemesFrom(Scanned, true)) << C.Text;
    }
}

TEST(JSONLexer, SilentErrors) {
    TLexGenerator Gen(nullptr, true);
    const String Text = L"1 #";
    Gen.Load(Text);
    EXPECT_TRUE(Gen.CheckKill(ltIValue));
    EXPECT_THROW(Gen.Check(AllKinds), EAbort);
}

TEST(JSONLexer, SyntaxErrorMessages) {
    const TPosition Pos{4, 3};
    EXPECT_EQ(TJSONSyntaxError(L"Unexpected end of input", Pos).Message, L"Unexpected end of input. (Line: 3 Col: 4)");
    EXPECT_EQ(TJSONSyntaxError::CreateFmt(L"Expected %s", Pos, L':').Message, L"Expected :. (Line: 3 Col: 4)");
}

TEST(JSONLexer, BufferConversions) {
    const auto Filled = [](const String& Text) {
        auto Buff = std::make_unique<TLexBuff>();
        for (const char16_t C : StringToUTF16(Text)) Buff->Add(C);
        return Buff;
    };
    EXPECT_EQ(Filled(L"00e9")->AsHInt(), 0xE9u);
    EXPECT_EQ(Filled(L"x1-F")->AsHInt(), 0x1Fu);
    EXPECT_EQ(Filled(L"")->AsHInt(), 0u);
    EXPECT_EQ(Filled(L"-42")->AsInt64(), -42);
    EXPECT_EQ(Filled(L"2.5e1")->AsDouble(), 25.0);
    EXPECT_THROW(Filled(L"2,5")->AsDouble(), EConvertError);

    struct {
        String Text;
        TLexemType Kind;
    } const Types[] = {
        {L",", ltVirgule}, {L".", ltDot},     {L":", ltColon},     {L"[", ltCLeft},   {L"]", ltCRight}, {L"{", ltBLeft},
        {L"}", ltBRight},  {L"True", ltTrue}, {L"fALSE", ltFalse}, {L"nULL", ltNull}, {L"nil", ltName}, {L"", ltName},
    };
    for (const auto& T : Types) EXPECT_EQ(Filled(T.Text)->AsType(), T.Kind) << T.Text;

    auto Buff = Filled(L"abc");
    Buff->Clear();
    EXPECT_EQ(Buff->AsString(), L"");
    EXPECT_EQ(Buff->Buff()[0], u'\0');
}

// Decimals of every length, with and without a sign, with the point at every
// place, read to the very double the full conversion makes of them: those
// of at most 15 digits are read apart from it.
TEST(JSONLexer, DecimalsReadToTheNearestDouble) {
    const auto ReadsAsFullConversion = [](const std::string& Text) {
        double Expected = 0;
        std::from_chars(Text.data(), Text.data() + Text.size(), Expected);
        TLexBuff Buff;
        for (const char C : Text) Buff.Add(static_cast<Char>(C));
        EXPECT_EQ(std::bit_cast<uint64_t>(Buff.AsDouble()), std::bit_cast<uint64_t>(Expected)) << Text;
    };
    // 16 digits whose integer rounds as a double, and then the quotient
    // once more, the wrong way; and zeros, which keep their sign.
    for (const char* Text : {"92233276958.99131", "93146098614063.17", "9105933.494858065", "-0.0", "0.000"})
        ReadsAsFullConversion(Text);
    std::mt19937_64 Random(51);
    for (int I = 0; I < 20000; ++I) {
        const size_t Length = 1 + I % 18;
        std::string Digits;
        for (size_t D = 0; D < Length; ++D) Digits += static_cast<char>('0' + Random() % 10);
        const size_t Point = 1 + Random() % Length;  // digits before it; none at Length
        ReadsAsFullConversion((I % 3 ? "" : "-") + Digits.substr(0, Point) +
                              (Point < Length ? "." + Digits.substr(Point) : ""));
    }
}

// Every character of every route has a trigger, but for Escape, which takes
// only the backslash and leaves the rest to the route the lexeme is in.
TEST(JSONLexer, GrammarTables) {
    const TJSONGrammar* Grammar = JSONLexGrammar();
    const String Names[] = {L"First", L"Name", L"String", L"String2", L"Int",         L"Double",
                            L"Exp",   L"ExpE", L"ExpPM",  L"Escape",  L"EscapeRoute", L"EscapeUChar"};
    ASSERT_EQ(Grammar->Routes().size(), std::size(Names));
    for (size_t I = 0; I < std::size(Names); ++I) {
        const TRoute* Route = Grammar->Routes()[I];
        EXPECT_EQ(Route->Name(), Names[I]);
        for (uint32_t Slot = 0; Slot < 128; ++Slot)
            EXPECT_EQ(Route->Triggers(Slot) != nullptr, Route != Grammar->GetEscapeRoute() || Slot == '\\')
                << Names[I] << " " << Slot;
    }
    EXPECT_EQ(Grammar->GetFirstRoute()->Name(), L"First");
    EXPECT_TRUE(Grammar->GetEscapeSupport());
}

}  // namespace
