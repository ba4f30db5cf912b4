/*
 * These tests pin down how a Variant converts, reports failures, shares text, and compares. Most
 * are tables: each row builds its Variants and holds the expected result, and one loop checks them
 * all. Two locale builders supply settings that are passed explicitly, except where the
 * process-wide FormatSettings itself is under test; that test puts the old value back before it
 * ends. Equality means the same type and value, while identity is stricter and also wants the same
 * text block. The last test covers the encoding of wide text to single bytes.
 */
#include "frame/Variants.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The slashes in ShortDateFormat stand for DateSeparator, so dd/mm/yyyy comes out as 05.01.2024.
// Fields not set here keep their defaults, the time format among them.
TFormatSettings German() {
    TFormatSettings Result;
    Result.DecimalSeparator = L',';
    Result.DateSeparator = L'.';
    Result.ShortDateFormat = L"dd/mm/yyyy";
    return Result;
}

// Single-letter fields drop leading zeros: 5 January gives 1/5/2024, and five past nine gives
// 9:05:00, where nn keeps the minutes at two digits.
TFormatSettings American() {
    TFormatSettings Result;
    Result.ShortDateFormat = L"m/d/yyyy";
    Result.LongTimeFormat = L"h:nn:ss";
    return Result;
}

// A date is whole days plus a fraction of a day: here day 45296 plus 37230 of 86400 seconds, about
// 0.431. That is why the table below expects 45296 as its integer.
const TDateTime When = EncodeDate(2024, 1, 5) + EncodeTime(10, 20, 30, 0);

TEST(Variant, Conversions) {
    const struct {
        // The rows fix the less obvious rules. Halves round to the even neighbour (2.5 gives 2,
        // 3.5 gives 4), True counts as -1, Currency keeps four decimals (1.23456 becomes 1.2346),
        // and a Single shows the digits of its nearest float. Blanks around a number are skipped
        // in reading it but stay in the text.
        Variant Value;
        TVarType Type;
        const wchar_t* Text;
        int64_t Int;
        double Dbl;
        bool Bool;
    } Cases[] = {
        {Variant(), varEmpty, L"", 0, 0, false},
        {5, varInteger, L"5", 5, 5, true},
        {int64_t(1) << 40, varInt64, L"1099511627776", int64_t(1) << 40, 1099511627776.0, true},
        {2.5, varDouble, L"2,5", 2, 2.5, true},
        {3.5, varDouble, L"3,5", 4, 3.5, true},
        {true, varBoolean, L"True", -1, -1, true},
        {false, varBoolean, L"False", 0, 0, false},
        {L"12", varUString, L"12", 12, 12, true},
        {L" 1,5 ", varUString, L" 1,5 ", 2, 1.5, true},
        {VarAsType(7, varSmallint), varSmallint, L"7", 7, 7, true},
        {VarAsType(L"255", varByte), varByte, L"255", 255, 255, true},
        {VarAsType(0.1, varSingle), varSingle, L"0,100000001490116", 0, double(0.1f), true},
        {VarAsType(1.23456, varCurrency), varCurrency, L"1,2346", 1, 1.2346, true},
        {VarAsType(L"x", varOleStr), varOleStr, L"x", 0, 0, false},
        {VarFromDateTime(When), varDate, L"05.01.2024 10:20:30", 45296, When, true},
    };
    const TFormatSettings Settings = German();
    for (const auto& C : Cases) {
        const String Name = C.Text;
        EXPECT_EQ(VarType(C.Value), C.Type) << Name;
        EXPECT_EQ(VarToStr(C.Value, Settings), C.Text) << Name;
        // TextValue gives only text that the Variant itself holds. A number yields an empty string
        // there, although VarToStr can format it.
        const bool IsText = C.Type == varUString || C.Type == varOleStr;
        EXPECT_EQ(C.Value.TextValue(), IsText ? String(C.Text) : String()) << Name;
        if (C.Type == varOleStr) continue;  // no number
        EXPECT_EQ(C.Value.AsInt64(Settings), C.Int) << Name;
        EXPECT_EQ(C.Value.AsDouble(Settings), C.Dbl) << Name;
        EXPECT_EQ(C.Value.AsBoolean(Settings), C.Bool) << Name;
    }
    // The words for a boolean are read without regard to case.
    EXPECT_EQ(Variant(L"TRUE").AsBoolean(), true);
    EXPECT_EQ(Variant(L"false").AsBoolean(), false);
}

TEST(Variant, Errors) {
    // Runs the action and returns the message of what it raised. The fixed text at the end makes a
    // missing error show up as a mismatch, not as an empty message.
    const auto Message = [](auto Action) {
        try {
            Action();
        } catch (const Exception& E) {
            return E.Message;
        }
        return String(L"(no error)");
    };
    const struct {
        // Wrapping each conversion in a function delays it until Message calls it inside its try
        // block; called directly, it would raise while the table is being built.
        std::function<void()> Action;
        // Two failures are told apart: a value with no meaning in the target type, and a number
        // outside its range. 70000 is above the Smallint limit of 32767, and -1 is below a Byte's
        // 0. Both messages name the source type first.
        const wchar_t* Message;
    } Cases[] = {
        {[] { Null().AsInt64(); }, L"Could not convert variant of type (Null) into type (Int64)"},
        {[] { Null().AsDouble(); }, L"Could not convert variant of type (Null) into type (Double)"},
        {[] { Null().AsBoolean(); }, L"Could not convert variant of type (Null) into type (Boolean)"},
        {[] { Null().AsDateTime(); }, L"Could not convert variant of type (Null) into type (Date)"},
        {[] { Variant(L"x").AsInt64(); }, L"Could not convert variant of type (UnicodeString) into type (Int64)"},
        {[] { Variant(L"x").AsDouble(); }, L"Could not convert variant of type (UnicodeString) into type (Double)"},
        {[] { Variant(L"x").AsBoolean(); }, L"Could not convert variant of type (UnicodeString) into type (Boolean)"},
        {[] { Variant(L"32/01/2024").AsDateTime(); },
         L"Could not convert variant of type (UnicodeString) into type (Date)"},
        {[] { VarAsType(L"x", varOleStr).AsInt64(); }, L"Could not convert variant of type (OleStr) into type (Int64)"},
        {[] { VarAsType(70000, varSmallint); },
         L"Overflow while converting variant of type (Integer) into type (Smallint)"},
        {[] { VarAsType(-1, varByte); }, L"Overflow while converting variant of type (Integer) into type (Byte)"},
        {[] { Variant(1e30).AsInt64(); }, L"Overflow while converting variant of type (Double) into type (Int64)"},
        {[] { VarAsType(1e300, varSingle); }, L"Overflow while converting variant of type (Double) into type (Single)"},
    };
    for (const auto& C : Cases) EXPECT_EQ(Message(C.Action), C.Message);
    // Empty converts to a number without an error, whereas Null raises.
    EXPECT_EQ(Message([] { Variant().AsInt64(); }), L"(no error)");
}

// The general date-time format and its reading, in several locales.
TEST(Variant, DatesFollowTheLocale) {
    const struct {
        TFormatSettings Settings;
        TDateTime Value;
        // A value at midnight is written as the date alone, with no 00:00:00 after it.
        const wchar_t* Text;
    } Cases[] = {
        {TFormatSettings(), When, L"05/01/2024 10:20:30"},
        {TFormatSettings(), EncodeDate(2024, 1, 5), L"05/01/2024"},
        {German(), When, L"05.01.2024 10:20:30"},
        {American(), When, L"1/5/2024 10:20:30"},
        {American(), EncodeDate(2024, 12, 31) + EncodeTime(9, 5, 0, 0), L"12/31/2024 9:05:00"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(VarToStr(VarFromDateTime(C.Value), C.Settings), C.Text);
        EXPECT_EQ(FormatDateTime(L"", C.Value, C.Settings), C.Text);
        // Reading the text back must give the very same value, with no tolerance, under the
        // settings that wrote it.
        EXPECT_EQ(Variant(C.Text).AsDateTime(C.Settings), C.Value) << C.Text;
    }
    TDateTime Value;
    // A time alone is accepted: the day part is zero, missing seconds are zero, and outer blanks
    // are skipped.
    EXPECT_TRUE(TryStrToDateTime(L" 10:20 ", Value));
    EXPECT_EQ(Value, EncodeTime(10, 20, 0, 0));
    // The fraction follows the locale's decimal separator and is a decimal part of a second, so ,5
    // means 500 milliseconds, not 5.
    EXPECT_TRUE(TryStrToDateTime(L"10:20:30,5", Value, German()));
    EXPECT_EQ(Value, EncodeTime(10, 20, 30, 500));
    // One bad part refuses the whole text: a date without its year, hour 25, a stray character
    // after a valid date, or a colon with nothing after it.
    for (const wchar_t* Bad : {L"", L"05/01", L"05/01/2024 25:00", L"05/01/2024x", L"10:20:", L"10:20:30.1234"})
        EXPECT_FALSE(TryStrToDateTime(Bad, Value)) << Bad;

    // The process-wide settings by default.
    const TFormatSettings Saved = FormatSettings;
    FormatSettings = German();
    const String Text = VarToStr(VarFromDateTime(When));
    const String Number = VarToStr(2.5);
    // FormatSettings is shared by the whole process, so without this later tests would format with
    // German separators. Both texts were made before this point and are checked after it.
    FormatSettings = Saved;
    EXPECT_EQ(Text, L"05.01.2024 10:20:30");
    EXPECT_EQ(Number, L"2,5");
}

TEST(Variant, CopiesShareTextSafely) {
    // A copy keeps its text when the original goes or takes another value;
    // assignments over text, to itself and from a moved Variant leave every
    // Variant whole (the sanitizers see a text freed too early or twice).
    auto Original = std::make_unique<Variant>(String(L"a text longer than any in-place buffer"));
    Variant Copy = *Original;
    Variant Assigned;
    Assigned = Copy;
    *Original = 7;
    EXPECT_EQ(Original->AsInt64(), 7);
    // The first owner is destroyed while Copy and Assigned still refer to its text.
    Original.reset();
    EXPECT_EQ(Copy.AsString(), L"a text longer than any in-place buffer");
    // Going through a reference makes the next assignment a true self-assignment without a
    // compiler warning about it.
    const Variant& Self = Assigned;
    Assigned = Self;
    Variant Moved = std::move(Copy);
    // A moved-from Variant must accept a new value, and doing so must not disturb the text now
    // held by Moved.
    Copy = L"again";
    Assigned = std::move(Moved);
    EXPECT_EQ(Assigned.AsString(), L"a text longer than any in-place buffer");
    EXPECT_EQ(Copy.AsString(), L"again");
    EXPECT_EQ(VarType(VarAsType(Assigned, varOleStr)), varOleStr);

    // Equal: the same type and value.
    const struct {
        // Text compares by content and case, and types must match exactly: 1 as Integer differs
        // from 1 as Int64 and from the text 1.
        Variant A, B;
        bool Equal;
    } Cases[] = {
        {Variant(String(L"x")), Variant(L"x"), true}, {Variant(L"x"), Variant(L"X"), false},
        {Variant(L"1"), Variant(1), false},           {Variant(1), Variant(1), true},
        {Variant(1), Variant(int64_t{1}), false},     {Variant(2.5), Variant(2.5), true},
        {Variant(2.5), Variant(3.5), false},          {Variant(true), Variant(true), true},
        {Variant(), Variant(), true},                 {Null(), Variant(), false},
        {VarAsType(1.5, varCurrency), VarAsType(1.5, varCurrency), true},
        {VarAsType(1.5, varCurrency), VarAsType(2.5, varCurrency), false},
    };
    for (const auto& C : Cases) EXPECT_EQ(C.A == C.B, C.Equal) << C.A.AsString() << L" " << C.B.AsString();
}

TEST(Variant, AssignmentOverEveryKindOfValue) {
    // Every kind of value over every other, the same text block over
    // itself included: the target equals the source and keeps its own
    // share of a text when the source goes; a moved-from Variant is empty.
    const Variant Text(String(L"a text longer than any in-place buffer"));
    const Variant Values[] = {Variant(),
                              Null(),
                              Variant(7),
                              Variant(2.5),
                              Text,
                              Variant(String(L"another text, also longer than the buffer")),
                              VarAsType(Text, varOleStr)};
    for (const Variant& Before : Values) {
        for (const Variant& Value : Values) {
            // The label is built for every pair, Null included, so AsString has to accept Null,
            // unlike the numeric conversions.
            const String Label = Before.AsString() + L" <- " + Value.AsString();
            auto Target = std::make_unique<Variant>(Before);
            // When Before and Value are the same text, Target and Source hold one block, so the
            // assignment releases and takes a share of the same text.
            auto Source = std::make_unique<Variant>(Value);
            *Target = *Source;
            EXPECT_TRUE(*Source == Value) << Label;
            Source.reset();
            EXPECT_TRUE(*Target == Value) << Label;
            // Starting from Before again repeats the test for move assignment, over each kind of
            // old value.
            Variant Moved(Before);
            Moved = std::move(*Target);
            EXPECT_TRUE(Moved == Value) << Label;
            EXPECT_EQ(VarType(*Target), varEmpty) << Label;
        }
    }
}

TEST(Variant, IdenticalIsACopyOfTheSameValue) {
    // A copy shares its text block, so it is identical; the same text made
    // apart, or the same number in another type, is not.
    const Variant Text(L"a text longer than any in-place buffer");
    const Variant CopyOfText = Text;
    const struct {
        Variant A, B;
        // 0.0 and -0.0 are equal as doubles but differ in the sign bit, so they are not identical.
        bool Identical;
    } Cases[] = {
        {Text, CopyOfText, true},
        {Text, Variant(L"a text longer than any in-place buffer"), false},
        {Variant(1), Variant(1), true},
        {Variant(1), Variant(2), false},
        {Variant(1), Variant(int64_t{1}), false},
        {Variant(2.5), Variant(2.5), true},
        {Variant(0.0), Variant(-0.0), false},
        {Variant(), Variant(), true},
        {Null(), Variant(), false},
        {Variant(true), Variant(1), false},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(C.A.Identical(C.B), C.Identical) << C.A.AsString() << L" " << C.B.AsString();
        // The implication runs one way: identical values must be equal, but equal texts in
        // separate blocks are not identical.
        if (C.Identical) {
            EXPECT_TRUE(C.A == C.B) << C.A.AsString();
        }
    }
}

TEST(Variant, ArraysAreIdenticalWhereEveryPairIs) {
    // A Variant moved from is Empty but keeps its bits: identical to any
    // Empty, though not equal byte for byte.
    Variant Moved(5);
    const Variant Taken(std::move(Moved));
    const Variant Text(L"a");
    const struct {
        const char* Name;
        // Both vectors copy the same Text, so those elements share a block, while Variant(L"a")
        // makes its own. A and B have equal lengths in each row, since AllIdentical receives a
        // single count.
        std::vector<Variant> A, B;
        bool Identical;
    } Cases[] = {
        {"copies", {Variant(1), Text, Variant(2.5), Variant()}, {Variant(1), Text, Variant(2.5), Variant()}, true},
        {"Empty with other bits", {Text, Moved}, {Text, Variant()}, true},
        {"the same text made apart", {Variant(1), Text}, {Variant(1), Variant(L"a")}, false},
        {"the last differs", {Text, Variant(1), Variant(2)}, {Text, Variant(1), Variant(3)}, false},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(Variant::AllIdentical(C.A.data(), C.B.data(), C.A.size()), C.Identical) << C.Name;
        // Identical values have the same key.
        for (size_t I = 0; C.Identical && I < C.A.size(); ++I)
            EXPECT_EQ(C.A[I].IdentityKey(), C.B[I].IdentityKey()) << C.Name << " " << I;
    }
}

// U+00E9 fits in one byte, E9, while the Chinese character has no place in the code page and
// becomes a single question mark.
TEST(AnsiEncode, ReplacesWhatTheCodePageLacks) {
    EXPECT_EQ(AnsiEncode(L"a\u00e9\u4e2d"), "a\xe9?");
    EXPECT_EQ(AnsiEncode(L""), "");
}

}  // namespace
