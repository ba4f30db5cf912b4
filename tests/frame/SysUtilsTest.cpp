/*
 * Checks the routines for strings, numbers, UTF-8 and UTF-16, formatting, paths, files, exceptions
 * and dates, mostly by tables of inputs and expected results that a loop runs through, naming the
 * failing case. Plain text results go through ExpectAll, while calls that must raise run inside a
 * try block so that the message can be compared too. Output variables often start at 99, which
 * tells a value that was written from one left alone. The file tests each work in a temporary
 * folder of their own, so no test depends on what another has left.
 */
#include "frame/SysUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>
#include <vector>

#include "frame/DateUtils.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
#include "frame/Classes.h"

namespace {

// Got is computed while the table is being built, so a call that raises ends the test before any
// row is compared.
struct TTextCase {
    String Got;
    String Expected;
};

// A mismatch does not stop the loop, so one run reports every wrong row. The number in the message
// counts from 0 and includes only the rows compiled for the platform.
void ExpectAll(const std::vector<TTextCase>& Cases) {
    for (size_t I = 0; I < Cases.size(); ++I) EXPECT_EQ(Cases[I].Got, Cases[I].Expected) << "case " << I;
}

TEST(SysUtilsStrings, TrimCaseAndCompare) {
    // Trimming cuts control characters as well as spaces, hence the lost \x01. The view of four
    // characters is " a b" and must end there, without reaching the c that follows in the text
    // behind it.
    ExpectAll({
        {Trim(L" \t\r\n a b \x01"), L"a b"},
        {TrimLeft(L"  a "), L"a "},
        {TrimRight(L"  a \n"), L"  a"},
        {Trim(L" \t "), L""},
        // The same as views into the text: what is cut off does not show.
        {String(TrimmedView(L" \t\r\n a b \x01")), L"a b"},
        {String(TrimmedView(std::wstring_view(L" a b c ").substr(0, 4))), L"a b"},
        {String(TrimmedView(L" \t ")), L""},
        {UpperCase(L"abz\u00e4_1"), L"ABZ\u00e4_1"},  // ASCII only
        {LowerCase(L"ABZ\u00c4_1"), L"abz\u00c4_1"},
    });

    struct {
        String A, B;
        int Text, Str;  // expected sign of CompareText and CompareStr
    } const Cases[] = {
        {L"abc", L"ABC", 0, 1}, {L"abc", L"abd", -1, -1}, {L"ab", L"abc", -1, -1},      {L"b", L"A", 1, 1},
        {L"_", L"a", 1, -1},    {L"", L"", 0, 0},         {L"\u00e4", L"\u00c4", 1, 1},
    };
    // Only the sign of a comparison is expected, so its size is taken out before the check.
    const auto Sign = [](int32_t V) { return (V > 0) - (V < 0); };
    for (const auto& C : Cases) {
        EXPECT_EQ(Sign(CompareText(C.A, C.B)), C.Text) << C.A << L" " << C.B;
        // Swapping the arguments must turn the sign round, which sorting relies on.
        EXPECT_EQ(Sign(CompareText(C.B, C.A)), -C.Text) << C.A << L" " << C.B;
        EXPECT_EQ(Sign(CompareStr(C.A, C.B)), C.Str) << C.A << L" " << C.B;
        EXPECT_EQ(SameText(C.A, C.B), C.Text == 0) << C.A << L" " << C.B;
        EXPECT_EQ(SameStr(C.A, C.B), C.Str == 0) << C.A << L" " << C.B;
        EXPECT_EQ(TTextEqual()(C.A, C.B), C.Text == 0) << C.A << L" " << C.B;
        // Texts that TTextEqual takes as equal must hash alike, or a hash table would miss them.
        // Unequal texts may share a hash, so nothing is checked for them.
        if (C.Text == 0) {
            EXPECT_EQ(TTextHash()(C.A), TTextHash()(C.B)) << C.A << L" " << C.B;
        }
    }
}

TEST(SysUtilsNumbers, IntToText) {
    // The lowest values have no positive counterpart in their type, so negating them first would
    // overflow. The digits given to IntToHex are a minimum: 0xABCDEF keeps its six with 2 asked
    // for, and -1 is widened to 64 bits and shows sixteen.
    ExpectAll({
        {IntToStr(int32_t(0)), L"0"},
        {IntToStr(std::numeric_limits<int32_t>::min()), L"-2147483648"},
        {IntToStr(std::numeric_limits<int64_t>::max()), L"9223372036854775807"},
        {IntToStr(std::numeric_limits<int64_t>::min()), L"-9223372036854775808"},
        {IntToHex(255, 4), L"00FF"},
        {IntToHex(0xABCDEF, 2), L"ABCDEF"},
        {IntToHex(0, 0), L"0"},
        {IntToHex(-1, 2), L"FFFFFFFFFFFFFFFF"},
    });
}

TEST(SysUtilsNumbers, RoundTakesHalvesToTheEvenInteger) {
    // Some rows defeat adding 0.5 and cutting off the fraction. 0.49999999999999994 is the largest
    // double below a half, and adding 0.5 to it gives exactly 1. 4503599627370497 is 2^52 + 1,
    // where doubles are whole numbers apart, and the sum would land on the next even one.
    const struct {
        double Value;
        int64_t Expected;
    } Cases[] = {{0.5, 0},
                 {1.5, 2},
                 {2.5, 2},
                 {-0.5, 0},
                 {-1.5, -2},
                 {-2.5, -2},
                 {0.49999999999999994, 0},
                 {1e15 + 0.5, 1000000000000000},
                 {-7.25, -7},
                 {4503599627370497.0, 4503599627370497},
                 {255.49, 255}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(Round(Case.Value), Case.Expected) << Case.Value;
        // llrint follows the current rounding mode, so this comparison holds under the default
        // one, to nearest with halves to even.
        EXPECT_EQ(Round(Case.Value), std::llrint(Case.Value)) << Case.Value;
    }
}

TEST(SysUtilsNumbers, StrToIntTable) {
    // Value is the 64-bit reading. Decimal numbers must lie in the signed range, but hexadecimal
    // ones need only fit the bits: $FFFFFFFF is valid in 32 bits and means -1 there, 4294967295 in
    // 64, while $100000000 needs a 33rd bit and fails for int32_t. Leading spaces are skipped;
    // trailing ones and tabs are refused.
    struct {
        String Text;
        bool Valid32, Valid64;
        int64_t Value;
    } const Cases[] = {
        {L"0", true, true, 0},
        {L"  -42", true, true, -42},
        {L"+7", true, true, 7},
        {L"2147483647", true, true, 2147483647},
        {L"-2147483648", true, true, -2147483648LL},
        {L"2147483648", false, true, 2147483648LL},
        {L"$FF", true, true, 255},
        {L"0x1a", true, true, 26},
        {L"-0X10", true, true, -16},
        {L"$FFFFFFFF", true, true, 0xFFFFFFFFLL},  // the 32-bit value is -1, below
        {L"$100000000", false, true, 0x100000000LL},
        {L"9223372036854775807", false, true, std::numeric_limits<int64_t>::max()},
        {L"-9223372036854775808", false, true, std::numeric_limits<int64_t>::min()},
        {L"9223372036854775808", false, false, 0},
        {L"$FFFFFFFFFFFFFFFF", false, true, -1},
        {L"$10000000000000000", false, false, 0},
        {L"", false, false, 0},
        {L"   ", false, false, 0},
        {L"-", false, false, 0},
        {L"$", false, false, 0},
        {L"0x", false, false, 0},
        {L"12 ", false, false, 0},
        {L"1a", false, false, 0},
        {L"$G", false, false, 0},
        {L"1.0", false, false, 0},
        {L"--1", false, false, 0},
        {L"\t1", false, false, 0},
    };
    for (const auto& C : Cases) {
        // No row expects 99, so a call that reports success without writing its result is caught.
        int32_t V32 = 99;
        int64_t V64 = 99;
        EXPECT_EQ(TryStrToInt(C.Text, V32), C.Valid32) << C.Text;
        EXPECT_EQ(TryStrToInt64(C.Text, V64), C.Valid64) << C.Text;
        if (C.Valid32) {
            EXPECT_EQ(V32, static_cast<int32_t>(C.Value)) << C.Text;
            EXPECT_EQ(StrToInt(C.Text), static_cast<int32_t>(C.Value)) << C.Text;
        }
        if (C.Valid64) {
            EXPECT_EQ(V64, C.Value) << C.Text;
            // No row has the value 5, so the default cannot be mistaken for a converted number.
            EXPECT_EQ(StrToInt64Def(C.Text, 5), C.Value) << C.Text;
        } else {
            EXPECT_EQ(StrToInt64Def(C.Text, 5), 5) << C.Text;
        }
        // A number too large for 32 bits gives the default too, even though the 64-bit functions
        // accept it.
        EXPECT_EQ(StrToIntDef(C.Text, 5), C.Valid32 ? static_cast<int32_t>(C.Value) : 5) << C.Text;
    }
    EXPECT_EQ(StrToInt(L"$FFFFFFFF"), -1);
}

TEST(SysUtilsNumbers, ConversionErrorText) {
    // The message quotes the text unchanged, and an empty one appears as a pair of quotes with
    // nothing between.
    for (const String& Text : {String(L"12x"), String(L"")}) {
        try {
            StrToInt(Text);
            ADD_FAILURE() << "no error for " << Text;
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message, L"'" + Text + L"' is not a valid integer value");
        }
        EXPECT_THROW(StrToInt64(Text), EConvertError);
    }
}

TEST(SysUtilsUTF8, RoundTrips) {
    // The characters stand at the edges of each encoded length: U+007F is the last of one byte,
    // U+07FF of two, U+0800 and U+FFFF the first and last of three, U+10000 and U+10FFFF of four.
    // As an example, U+20AC splits into the bits 0010, 000010 and 101100, which gives E2 82 AC.
    struct {
        String Text;
        UTF8String Bytes;
    } const Cases[] = {
        {L"", ""},
        {L"Az~\x7f", "Az~\x7f"},
        {L"\u00e4\u07ff", "\xC3\xA4\xDF\xBF"},
        {L"\u0800\u20ac\uffff", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
        {L"\U00010000\U0001F600\U0010FFFF", "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(UTF8Encode(C.Text), C.Bytes);
        EXPECT_EQ(UTF8Decode(C.Bytes), C.Text);
    }
}

// Within long ASCII text, which is taken in blocks, one character of each
// length at every place of a block and of the text's last, partial block.
TEST(SysUtilsUTF8, OneOtherCharacterAmidASCII) {
    struct {
        String Text;
        UTF8String Bytes;
    } const Others[] = {
        {L"\u00e9", "\xC3\xA9"},
        {L"\u20ac", "\xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
    };
    constexpr size_t Length = 70;
    for (const auto& Other : Others) {
        for (size_t At = 0; At < Length; ++At) {
            // The character moves from the very start to the place before the last z. Different
            // letters on its two sides show a copy that resumed at the wrong place.
            const String Text = String(At, L'a') + Other.Text + String(Length - At, L'z');
            const UTF8String Bytes = UTF8String(At, 'a') + Other.Bytes + UTF8String(Length - At, 'z');
            EXPECT_EQ(UTF8Encode(Text), Bytes) << At;
            EXPECT_EQ(UTF8Decode(Bytes), Text) << At;
        }
    }
}

// Texts far longer than the encoder's buffer, ASCII runs of every length
// between characters of each length.
TEST(SysUtilsUTF8, LongMixedText) {
    String Text;
    UTF8String Bytes;
    // 7 and 71 have no common factor, so Run takes each length from 0 to 70 once before it
    // repeats: 0, 7, and so on to 70, then 6, 13 and onwards.
    for (size_t Run = 0; Text.size() < 20000; Run = (Run + 7) % 71) {
        Text += String(Run, L'q') + L"\u00e9\u20ac\U0001F600";
        Bytes += UTF8String(Run, 'q') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    }
    EXPECT_EQ(UTF8Encode(Text), Bytes);
    EXPECT_EQ(UTF8Decode(Bytes), Text);
    const String Ascii(20000, L'q');
    EXPECT_EQ(UTF8Encode(Ascii), UTF8String(20000, 'q'));
    // Blocks of nothing but characters of three bytes.
    const String Euros(20000, L'\u20ac');
    // 20000 characters become 60000 bytes, so room reckoned at one byte per character would not be
    // enough.
    UTF8String EuroBytes;
    for (size_t I = 0; I < Euros.size(); ++I) EuroBytes += "\xE2\x82\xAC";
    EXPECT_EQ(UTF8Encode(Euros), EuroBytes);
}

TEST(SysUtilsUTF8, MalformedInputBecomesReplacementCharacters) {
    const String R = L"\uFFFD";
    // The number of replacements follows how far a sequence could still have become valid. E2 82
    // is a proper beginning cut short and gives one for both bytes. After E0 only A0 to BF may
    // follow, so in E0 80 AF the lead fails at once and each of the three bytes gives its own.
    struct {
        UTF8String Bytes;
        String Text;
    } const Cases[] = {
        {"a\x80z", L"a" + R + L"z"},              // stray continuation byte
        {"\xC0\xAF", R + R},                      // overlong lead
        {"\xE0\x80\xAF", R + R + R},              // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},              // encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},      // above U+10FFFF
        {"\xF5\x80", R + R},                      // invalid lead
        {"\xE2\x82", R},                          // cut off at the end
        {"\xF0\x9F\x98z", R + L"z"},              // cut off before an ASCII byte
        {"\xE2\x82\xE2\x82\xAC", R + L"\u20ac"},  // cut off before a new sequence
        {"\xFF", R},
    };
    for (const auto& C : Cases) EXPECT_EQ(UTF8Decode(C.Bytes), C.Text) << C.Bytes.size();

    // Unpaired surrogates, whatever the width of Char.
    const String Lone = {Char(0xD800), L'a', Char(0xDC00)};
    // The expected literal is split in two because \xBD directly followed by a would be read as
    // one longer hexadecimal escape.
    EXPECT_EQ(UTF8Encode(Lone),
              "\xEF\xBF\xBD"
              "a\xEF\xBF\xBD");
    // A high surrogate as the last character, where there is nothing after it to look at.
    EXPECT_EQ(UTF8Encode(String(1, Char(0xD83D))), "\xEF\xBF\xBD");
    // Beyond the code points, where a Char holds such a value.
    if constexpr (sizeof(Char) == 4) {
        // 0x110000 is one past the last code point. Three in a row must each give a replacement.
        EXPECT_EQ(UTF8Encode(String(3, static_cast<Char>(0x110000u))), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    }
}

TEST(SysUtilsFormat, Specifiers) {
    TFormatSettings German;
    German.DecimalSeparator = L',';
    German.ThousandSeparator = L'.';
    const double Inf = std::numeric_limits<double>::infinity();
    // The argument's type shows: -1 as an int is FFFFFFFF under %x, as an int64_t sixteen digits.
    // An explicit index also moves the place for what follows, so in "%1:s %0:s %s" the last
    // specifier takes argument 1, b. Precision is a minimum of digits for integers, not counting
    // the sign (-17 under %.4d is -0017), a maximum of characters for strings, and the number of
    // significant digits for %e and %g: 1234.5 under %.3e is 1.23E+003.
    ExpectAll({
        {Format(L"no specifiers, 100%%"), L"no specifiers, 100%"},
        {Format(L"%d|%d|%D", 42, -42, 7), L"42|-42|7"},
        {Format(L"[%5d][%-5d][%.4d][%3.2d]", 42, 42, -17, 5), L"[   42][42   ][-0017][ 05]"},
        {Format(L"%d %d", std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max()),
         L"-9223372036854775808 18446744073709551615"},
        {Format(L"%u %u %u", 5u, -1, int64_t(-1)), L"5 4294967295 18446744073709551615"},
        {Format(L"%x %x %.2x %X %x", 255, -1, 10, int64_t(-1), 0), L"FF FFFFFFFF 0A FFFFFFFFFFFFFFFF 0"},
        {Format(L"%s|%s|%s|%s", String(L"abc"), L"lit", L'c', static_cast<const wchar_t*>(nullptr)), L"abc|lit|c|"},
        {Format(L"[%5s][%-5s][%.2s][%4.2s]", L"ab", L"ab", L"abc", L"abc"), L"[   ab][ab   ][ab][  ab]"},
        {Format(L"%1:s %0:s %s", L"a", L"b"), L"b a b"},
        {Format(L"[%*d][%-*.*f]", 5, 42, 8, 1, 3.14159), L"[   42][3.1     ]"},
        // Halves round away from zero; 2.675 is stored as 2.67499999999999982.
        {Format(L"%f|%.0f|%.1f|%.0f|%.2f|%.2f", 3.14159, 2.5, 0.25, -2.5, 0.125, 2.675), L"3.14|3|0.3|-3|0.13|2.67"},
        {Format(L"%.3f|%8.2f|%.2f|%.1f|%.1f", 1.0, -1.5, 1e20, 0.001, 0.06),
         L"1.000|   -1.50|100000000000000000000.00|0.0|0.1"},
        {Format(L"%n|%.0n|%.1n|%n|%n", 1234567.891, 999.5, -1234.5, 12.0, 100.0),
         L"1,234,567.89|1,000|-1,234.5|12.00|100.00"},
        {Format(L"%e|%.3e|%.2e|%.3E|%.1e", 1000.0, 1234.5, -0.000123, 0.0, 9.96),
         L"1.00000000000000E+003|1.23E+003|-1.2E-004|0.00E+000|1E+001"},
        {Format(L"%g|%g|%g|%g|%g|%g", 0.5, 1234.5, 100.0, 0.0, 0.00001, 123456789012345.0),
         L"0.5|1234.5|100|0|0.00001|123456789012345"},
        {Format(L"%g|%g|%.3g|%g|%g", 1e15, 1e-6, 1234.5, 1.5e-7, 1.0 / 3),
         L"1E15|1E-6|1.23E3|1.5E-7|0.333333333333333"},
        {Format(L"%f|%e|%g|%n", Inf, -Inf, std::nan(""), Inf), L"INF|-INF|NAN|INF"},
        {Format(German, L"%n|%.1f|%.2e|%g", 1234567.891, 2.25, 1500.0, 0.5), L"1.234.567,89|2,3|1,5E+003|0,5"},
    });
}

TEST(SysUtilsFormat, InvalidOrIncompatible) {
    // The arguments differ in type and number, so each row brings its own call and gets the format
    // passed in, which the message must quote. Numbers are not converted between kinds: %f refuses
    // the integer 1 as %x refuses 1.5. Indexes count from 0, so %2:d needs a third argument.
    struct {
        String Fmt;
        std::function<void(const String&)> Call;
    } const Cases[] = {
        {L"%d", [](const String& F) { Format(F, L"x"); }},
        {L"%d", [](const String& F) { Format(F, L'c'); }},
        {L"%x", [](const String& F) { Format(F, 1.5); }},
        {L"%s", [](const String& F) { Format(F, 1); }},
        {L"%f", [](const String& F) { Format(F, 1); }},
        {L"%d %d", [](const String& F) { Format(F, 1); }},
        {L"%d", [](const String& F) { Format(F); }},
        {L"%q", [](const String& F) { Format(F, 1); }},
        {L"abc %", [](const String& F) { Format(F, 1); }},
        {L"%5", [](const String& F) { Format(F, 1); }},
        {L"%2:d", [](const String& F) { Format(F, 1, 2); }},
        {L"%*d", [](const String& F) { Format(F, L"x", 1); }},
        {L"%99999999999d", [](const String& F) { Format(F, 1); }},
    };
    for (const auto& C : Cases) {
        try {
            C.Call(C.Fmt);
            ADD_FAILURE() << "no error for " << C.Fmt;
        } catch (const EConvertError& E) {
            // The whole format is quoted, also where only one of its specifiers is at fault, as in
            // "%d %d" with one argument.
            EXPECT_EQ(E.Message, L"Format '" + C.Fmt + L"' invalid or incompatible with argument");
        }
    }
}

TEST(SysUtilsPaths, Parts) {
    // Built from PathDelim so that the shared rows hold on every platform.
    const String D(1, PathDelim);
    // In each row Path and FileName joined give Name again, so the cut loses nothing. The
    // extension starts at the last dot of the file name and includes it: a.tar.gz gives .gz, and
    // the dot in the folder dir.d does not count. On Windows a drive's colon ends the path as a
    // delimiter does.
    struct {
        String Name, Path, FileName, Ext;
    } const Cases[] = {
        {L"name.txt", L"", L"name.txt", L".txt"},
        {D + L"dir" + D + L"a.tar.gz", D + L"dir" + D, L"a.tar.gz", L".gz"},
        {L"dir.d" + D + L"name", L"dir.d" + D, L"name", L""},
        {L"dir" + D, L"dir" + D, L"", L""},
        {L".hidden", L"", L".hidden", L".hidden"},
        {L"name.", L"", L"name.", L"."},
        {L"", L"", L"", L""},
#ifdef _WIN32
        {L"C:file.txt", L"C:", L"file.txt", L".txt"},
        {L"C:\\dir/sub\\x.y/z", L"C:\\dir/sub\\x.y/", L"z", L""},
        {L"\\\\server\\share\\f.ini", L"\\\\server\\share\\", L"f.ini", L".ini"},
#else
        {L"a\\b.c", L"", L"a\\b.c", L".c"},  // '\' is an ordinary character here
#endif
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(ExtractFilePath(C.Name), C.Path) << C.Name;
        EXPECT_EQ(ExtractFileName(C.Name), C.FileName) << C.Name;
        EXPECT_EQ(ExtractFileExt(C.Name), C.Ext) << C.Name;
    }

    // An empty text becomes a lone delimiter, and a lone delimiter becomes empty. On Windows a
    // forward slash already counts as the trailing delimiter, so none is added after it.
    ExpectAll({
        {IncludeTrailingPathDelimiter(L"dir"), L"dir" + D},
        {IncludeTrailingPathDelimiter(L"dir" + D), L"dir" + D},
        {IncludeTrailingPathDelimiter(L""), D},
        {ExcludeTrailingPathDelimiter(L"dir" + D), L"dir"},
        {ExcludeTrailingPathDelimiter(L"dir"), L"dir"},
        {ExcludeTrailingPathDelimiter(D), L""},
#ifdef _WIN32
        {IncludeTrailingPathDelimiter(L"C:/dir/"), L"C:/dir/"},
        {ExcludeTrailingPathDelimiter(L"C:/dir/"), L"C:/dir"},
#endif
    });
}

TEST(SysUtilsFiles, FoldersAndFiles) {
    TTempFolder Temp;
    const String Deep = Temp.Path(L"a") + PathDelim + L"b" + PathDelim + L"c";
    EXPECT_FALSE(DirectoryExists(Deep));
    // None of the three levels exists yet, so the missing parents have to be made as well.
    EXPECT_TRUE(ForceDirectories(Deep));
    EXPECT_TRUE(DirectoryExists(Deep));
    EXPECT_TRUE(ForceDirectories(IncludeTrailingPathDelimiter(Deep)));  // exists already
    EXPECT_FALSE(FileExists(Deep));
    // An empty name is reported by the result and raises nothing.
    EXPECT_FALSE(ForceDirectories(L""));

    const String File = Deep + PathDelim + L"f.txt";
    EXPECT_FALSE(FileExists(File));
    // Creating the stream makes an empty file, and deleting it at once closes the file before the
    // checks that follow.
    delete new TFileStream(File, fmCreate);
    EXPECT_TRUE(FileExists(File));
    EXPECT_FALSE(DirectoryExists(File));
    EXPECT_FALSE(ForceDirectories(File + PathDelim + L"sub"));  // a file is in the way
}

namespace {

// Lists the folder's direct entries, not those of folders inside it. The order of a
// directory_iterator is unspecified, so the result can be compared directly only while at most one
// entry is expected.
std::vector<std::string> FolderContent(const TTempFolder& Folder) {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.NativePath()))
        Names.push_back(Entry.path().filename().string());
    return Names;
}

}  // namespace

TEST(SysUtilsFiles, WriteFileAtomicallyLeavesOnlyTheNewContent) {
    TTempFolder Temp;
    const String File = Temp.Path(L"f.json");
    // Each text is shorter than the one before, so a tail left over from the old content would
    // show. The second holds a zero byte and needs its length of 6 given, since the constructor
    // would otherwise stop after sec.
    for (const std::string& Bytes :
         {std::string("a first and longer text"), std::string("sec\0nd", 6), std::string()}) {
        WriteFileAtomically(File, Bytes);
        EXPECT_EQ(FileBytes(File), Bytes);
        // The temporary file must be gone after each write, not just after the last.
        EXPECT_EQ(FolderContent(Temp), std::vector<std::string>{"f.json"});
    }
}

TEST(SysUtilsFiles, AFailedAtomicWriteKeepsWhatWasThere) {
    TTempFolder Temp;
    const String NoFolder = Temp.Path(L"missing") + PathDelim + L"f.json";
    // A missing folder is an error here: unlike ForceDirectories, the write creates no parents,
    // and the check after it makes sure of that.
    EXPECT_THROW(WriteFileAtomically(NoFolder, "new"), EFCreateError);
    EXPECT_TRUE(FolderContent(Temp).empty());

    // The temporary file is written, but a folder cannot be replaced by it.
    const String Folder = Temp.Path(L"f.json");
    // The inner folder serves as a witness: it is looked for again once the write has failed.
    ASSERT_TRUE(ForceDirectories(Folder + PathDelim + L"inner"));
    try {
        WriteFileAtomically(Folder, "new");
        ADD_FAILURE() << "a folder was replaced";
    } catch (const EFCreateError& Error) {
        // rfind with position 0 tests for a prefix. What comes after it in the message is not
        // compared.
        EXPECT_EQ(Error.Message.rfind(L"Cannot create file \"" + Folder + L"\". ", 0), 0u) << Error.Message;
    }
    EXPECT_TRUE(DirectoryExists(Folder + PathDelim + L"inner"));
    // The one entry is the folder itself, so the temporary file was removed on the failing path
    // too.
    EXPECT_EQ(FolderContent(Temp), std::vector<std::string>{"f.json"});
}

// A read-only file cannot be written in place, and is not replaced either.
TEST(SysUtilsFiles, AnAtomicWriteLeavesAReadOnlyFileAlone) {
    namespace fs = std::filesystem;
    TTempFolder Temp;
    const String File = Temp.Path(L"f.json");
    WriteFileAtomically(File, "old");
    const fs::path Native = Temp.NativePath() / "f.json";
    const auto Writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Owner, group and others all lose the right to write, so no class of user keeps it.
    fs::permissions(Native, Writable, fs::perm_options::remove);
    try {
        WriteFileAtomically(File, "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EFCreateError& Error) {
        // On POSIX systems replacing a file by a rename needs the right to write to its folder,
        // not to the file. The refusal therefore cannot be left to the rename.
        EXPECT_EQ(Error.Message, L"Cannot create file \"" + File + L"\". The file is read-only.");
    }
    EXPECT_EQ(FileBytes(File), "old");
    // The refused write must not have changed the permissions on its way either.
    EXPECT_EQ(fs::status(Native).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(FolderContent(Temp), std::vector<std::string>{"f.json"});

    // With the owner's right given back the same call succeeds, so it was the permission that
    // stopped it before.
    fs::permissions(Native, fs::perms::owner_write, fs::perm_options::add);
    WriteFileAtomically(File, "new");
    EXPECT_EQ(FileBytes(File), "new");
}

TEST(SysUtilsFiles, NonASCIINames) {
    TTempFolder Temp;
    std::error_code Error;
    // This first folder is made by the standard library alone, so a host that cannot store such
    // names leads to a skip and not to a failure blamed on the functions under test.
    if (!std::filesystem::create_directory(Temp.NativePath() / u8"\u00e4", Error))
        GTEST_SKIP() << "the host stores no non-ASCII file names (Wine converts them through the locale of "
                        "LC_ALL, which must exist on the host): "
                     << Error.message();

    // One name outside the Basic Multilingual Plane.
    const String Deep = Temp.Path(L"\u00e4\u4e2d") + PathDelim + L"b\U0001F600";
    EXPECT_TRUE(ForceDirectories(Deep));
    EXPECT_TRUE(DirectoryExists(Deep));
    const String File = Deep + PathDelim + L"f\u00fc.txt";
    {
        // The block closes the stream, so the three bytes are in the file before its size is read.
        TFileStream Stream(File, fmCreate);
        Stream.WriteBuffer("xyz", 3);
    }
    EXPECT_TRUE(FileExists(File));
    EXPECT_EQ(TFileStream(File, fmOpenRead).Size(), 3);
    // Looks the names up by another route, in UTF-8. A wrong conversion applied both when creating
    // and when checking would pass the lines above but not this one.
    EXPECT_TRUE(std::filesystem::exists(Temp.NativePath() / u8"\u00e4\u4e2d" / u8"b\U0001F600" / u8"f\u00fc.txt"));
}

TEST(SysUtilsExceptions, MessagesAndWhat) {
    const EConvertError E(L"caf\u00e9 \U0001F600");
    EXPECT_STREQ(E.what(), "caf\xC3\xA9 \xF0\x9F\x98\x80");

    try {
        RaiseInvalidCast();
    } catch (const EInvalidCast& X) {
        EXPECT_EQ(X.Message, L"Invalid class typecast");
    }

    // Three sources of text: the message of the program's own exceptions, what() of a standard one
    // read as UTF-8, and a fixed text for anything else thrown, here an int.
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(EListError(L"list"))), L"list");
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(std::runtime_error("std \xC3\xA4"))), L"std \u00e4");
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(42)), L"Unknown exception");
}

TEST(SysUtilsNumbers, FloatText) {
    TFormatSettings Comma;
    Comma.DecimalSeparator = L',';
    // FloatToStr keeps 15 significant digits, so 0.1 + 0.2 reads 0.3. FloatToStrExact writes as
    // many as the value needs to be told from its neighbours, here 0.30000000000000004, yet leaves
    // 1234.5 short.
    ExpectAll({
        {FloatToStr(1234.5), L"1234.5"},
        {FloatToStr(-0.5, Comma), L"-0,5"},
        {FloatToStr(1e15), L"1E15"},
        {FloatToStr(std::nan("")), L"NAN"},
        {FloatToStr(0.1 + 0.2), L"0.3"},
        {FloatToStrExact(0.1 + 0.2, Comma), L"0,30000000000000004"},
        {FloatToStrExact(1234.5), L"1234.5"},
        {FloatToStrExact(1e15), L"1E15"},
        {FloatToStrExact(-1e-7 / 3), L"-3.3333333333333334E-8"},
        {FloatToStrExact(0.0), L"0"},
        {FloatToStrExact(-std::numeric_limits<double>::infinity()), L"-INF"},
    });

    // Spaces are allowed at both ends, unlike in StrToInt, but tabs are not. Digits on one side of
    // the point are enough. The range is judged by the value and not by the exponent as written:
    // 0.001e309 is 1e306 and fits, although 1e309 would not.
    struct {
        String Text;
        bool Valid;
        double Value;
    } const Cases[] = {
        {L"1.5", true, 1.5},
        {L"  -2.5e3  ", true, -2500},
        {L"+1", true, 1},
        {L"1.", true, 1},
        {L".5", true, 0.5},
        {L"-.5E+1", true, -5},
        {L"007", true, 7},
        {L"-0", true, -0.0},
        {L"999999999999999", true, 999999999999999.0},
        {L"12345678901234567890", true, 12345678901234567890.0},
        {L"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
        {L"0.001e309", true, 1e306},
        {L"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min()},
        // Too small for a double: zero, with its sign.
        {L"1e-400", true, 0.0},
        {L"-1e-400", true, -0.0},
        {L"1e-99999999999", true, 0.0},
        // Too large
        {L"1e400", false, 0},
        {L"-1e309", false, 0},
        {L"1e99999999999", false, 0},
        {L"", false, 0},
        {L" ", false, 0},
        {L"-", false, 0},
        {L".", false, 0},
        {L"-.e1", false, 0},
        {L"e5", false, 0},
        {L"1e", false, 0},
        {L"1e+", false, 0},
        {L"1.5.2", false, 0},
        {L"1,5", false, 0},
        {L"0x10", false, 0},
        {L"1 2", false, 0},
        {L"\t1", false, 0},
        {L"inf", false, 0},
        {L"nan", false, 0},
    };
    for (const auto& C : Cases) {
        double Value = 99;
        EXPECT_EQ(TextToFloat(C.Text, Value), C.Valid) << C.Text;
        // A refused text must leave the variable at 99.
        EXPECT_EQ(Value, C.Valid ? C.Value : 99) << C.Text;
        // -0.0 equals 0.0 in a comparison, so the sign of a zero has to be checked separately.
        EXPECT_EQ(std::signbit(Value), std::signbit(C.Valid ? C.Value : 99)) << C.Text;
    }
    // A view is read to its own end, not to the end of the text it is cut from.
    const std::wstring_view Length = L"12.5em 3";
    // The first view is "12.5" with an e right behind it, which would look like the start of an
    // exponent to a reader that went too far. The second, "12", is followed by ".5" and would turn
    // into 12.5.
    struct {
        std::wstring_view Text;
        bool Valid;
        double Value;
    } const Views[] = {{Length.substr(0, 4), true, 12.5}, {Length.substr(0, 2), true, 12},
                       {Length.substr(0, 6), false, 0}, {Length.substr(7), true, 3}};
    for (const auto& C : Views) {
        double Value = 99;
        EXPECT_EQ(TextToFloat(C.Text, Value), C.Valid) << String(C.Text);
        EXPECT_EQ(Value, C.Valid ? C.Value : 99) << String(C.Text);
    }
    double Value = 0;
    // The separator in the settings replaces the point and is not accepted beside it, so 1.5 is
    // refused with a comma set.
    EXPECT_TRUE(TextToFloat(L"1,5", Value, Comma));
    EXPECT_EQ(Value, 1.5);
    EXPECT_FALSE(TextToFloat(L"1.5", Value, Comma));
}

TEST(SysUtilsUTF16, CodeUnits) {
    // \U0001F600 is the pair D83D DE00 in UTF-16, so it must be split or joined where a Char holds
    // a whole code point.
    EXPECT_EQ(StringToUTF16(L"a\u00e9\U0001F600"), u"a\u00e9\U0001F600");
    EXPECT_EQ(UTF16ToString(u"a\u00e9\U0001F600"), L"a\u00e9\U0001F600");
    // Lone surrogates stay as they are.
    const std::u16string Lone = {0xDC00, u'a', 0xD800};
    // Three units in, three characters out: unlike UTF8Encode, these conversions put no
    // replacement characters, so the way back can restore the same units.
    EXPECT_EQ(UTF16ToString(Lone).size(), 3u);
    EXPECT_EQ(StringToUTF16(UTF16ToString(Lone)), Lone);
}

// The fields of DecodeDate and DecodeTime, which DecodeDateTime gives too.
String DecodedText(TDateTime Value) {
    uint16_t Y, Mo, D, H, Mi, S, MS;
    // The lambda captures by reference, so the second call formats what DecodeDateTime has written
    // into the same variables.
    const auto Text = [&] { return Format(L"%d-%d-%d %d:%d:%d.%d", Y, Mo, D, H, Mi, S, MS); };
    DecodeDate(Value, Y, Mo, D);
    DecodeTime(Value, H, Mi, S, MS);
    const String Separately = Text();
    DecodeDateTime(Value, Y, Mo, D, H, Mi, S, MS);
    // Each use of this helper thus also checks that the joint function agrees with the two
    // separate ones.
    EXPECT_EQ(Text(), Separately) << "DecodeDateTime of " << Value;
    return Separately;
}

TEST(SysUtilsDates, EncodeAndDecode) {
    // Value counts days from 1899-12-30, which is 0, so 1900-01-01 is 2 and the day before the
    // start is -1. The first and last rows by date, 1-1-1 and 9999-12-31, are the ends of the
    // range that can be encoded.
    struct {
        uint16_t Year, Month, Day;
        double Value;
    } const Dates[] = {
        {1899, 12, 30, 0},  {1900, 1, 1, 2},    {2024, 2, 29, 45351},    {1600, 2, 29, -109512},
        {1899, 12, 29, -1}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& C : Dates) {
        TDateTime Value = 99;
        EXPECT_TRUE(TryEncodeDate(C.Year, C.Month, C.Day, Value)) << C.Value;
        EXPECT_EQ(Value, C.Value);
        EXPECT_EQ(DecodedText(Value), Format(L"%d-%d-%d 0:0:0.0", C.Year, C.Month, C.Day));
    }
    // 1900 is no leap year although 4 divides it, while 1600 above is one because 400 does. The
    // other rows step just outside the range of a year, month or day.
    struct {
        uint16_t Year, Month, Day;
    } const BadDates[] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},     {10000, 1, 1},
                          {2024, 13, 1}, {2024, 0, 1},  {2024, 4, 31}, {2024, 1, 0}};
    for (const auto& C : BadDates) {
        TDateTime Value = 99;
        EXPECT_FALSE(TryEncodeDate(C.Year, C.Month, C.Day, Value)) << C.Year << "-" << C.Month << "-" << C.Day;
        // A refused date leaves the result untouched.
        EXPECT_EQ(Value, 99);
    }

    TDateTime Time = 0;
    EXPECT_TRUE(TryEncodeTime(10, 20, 30, 123, Time));
    // A time alone is a fraction of day 0, so it decodes with the date 1899-12-30.
    EXPECT_EQ(DecodedText(Time), L"1899-12-30 10:20:30.123");
    // Each row puts one field a single step past its highest value.
    for (const auto& Bad : {std::array<uint16_t, 4>{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}})
        EXPECT_FALSE(TryEncodeTime(Bad[0], Bad[1], Bad[2], Bad[3], Time));

    for (const auto& [Call, Message] :
         {std::pair<std::function<void()>, String>{[] { EncodeDate(2023, 2, 29); }, L"Invalid argument to date encode"},
          {[] { EncodeTime(24, 0, 0, 0); }, L"Invalid argument to time encode"}}) {
        try {
            Call();
            ADD_FAILURE() << "no error for " << Message;
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message, Message);
        }
    }
    // Day 45296 plus a quarter for six o'clock. The sum is exact in binary, so it can be compared
    // without a tolerance.
    EXPECT_EQ(EncodeDate(2024, 1, 5) + EncodeTime(6, 0, 0, 0), 45296.25);

    // The whole part gives the day and the size of the fraction the time: -1.25 is day -1 at a
    // quarter past midnight's start, six o'clock, and -0.25 is the same moment as 0.25.
    // 0.99999999999 lies less than a thousandth of a millisecond before midnight and so rounds
    // into the next day. -693594 and 2958466 are one day beyond either end of the calendar.
    struct {
        TDateTime Value;
        String Text;
    } const Decoded[] = {
        // Before 1899-12-30 the fraction still counts forward from midnight.
        {-1.25, L"1899-12-29 6:0:0.0"},
        {-0.25, L"1899-12-30 6:0:0.0"},
        {45351.5, L"2024-2-29 12:0:0.0"},
        // Rounded to the millisecond, the date along.
        {EncodeTime(23, 59, 59, 999) + 0.4 / 86400000, L"1899-12-30 23:59:59.999"},
        {0.99999999999, L"1899-12-31 0:0:0.0"},
        // Outside the calendar
        {-693594, L"0-0-0 0:0:0.0"},
        {2958466, L"0-0-0 0:0:0.0"},
        {1e300, L"0-0-0 0:0:0.0"},
        {std::nan(""), L"0-0-0 0:0:0.0"},
    };
    for (const auto& C : Decoded) EXPECT_EQ(DecodedText(C.Value), C.Text) << C.Value;
}

TEST(SysUtilsDates, IncMilliSecond) {
    const int64_t Hour = 3600000;
    // Plain addition would be wrong for negative values. -1.25 is 1899-12-29 at 6:00, and six
    // hours later it is noon, -1.5, a smaller number for a later time. Going back twelve hours
    // from 0.25 gives 18:00 of the day before, -1.75. A value or step that leads out of the
    // calendar returns the value unchanged.
    struct {
        TDateTime Value;
        int64_t Step;
        TDateTime Result;
    } const Cases[] = {
        {45000.5, 24 * Hour, 45001.5}, {-1.25, 6 * Hour, -1.5}, {0.25, -12 * Hour, -1.75}, {-1.0, 24 * Hour, 0.0},
        {-1.75, 12 * Hour, 0.25},      {1e300, 1, 1e300},       {0.5, INT64_MAX, 0.5},
    };
    for (const auto& C : Cases) EXPECT_EQ(IncMilliSecond(C.Value, C.Step), C.Result) << C.Value << " " << C.Step;
    // NaN is unequal even to itself, so it cannot stand as a row in the table.
    EXPECT_TRUE(std::isnan(IncMilliSecond(std::nan(""), 1)));
}

TEST(SysUtilsDates, FormatDateTime) {
    // Month, day, hour, minute and second are all different single digits, so swapped fields and
    // missing leading zeros both show.
    const TDateTime Value = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 12);
    // In a format / and : stand for these separators: "d/m/yy h:n:s.z" gives 5.3.24 7-8-9.12,
    // where the last point is ordinary text.
    TFormatSettings Dots;
    Dots.DateSeparator = L'.';
    Dots.TimeSeparator = L'-';
    // In "HH:MM DD.MM.YYYY" the first MM follows an hour and means minutes, but the day in between
    // makes the second one the month again. Quoted text does not break that link, and a quote left
    // open runs to the end of the format. Letters without a meaning are copied as they are. A
    // value that is no date gives zeros, and an empty month name.
    ExpectAll({
        {FormatDateTime(L"yyyy-mm-dd hh:nn:ss.zzz", Value), L"2024-03-05 07:08:09.012"},
        {FormatDateTime(L"d/m/yy h:n:s.z", Value, Dots), L"5.3.24 7-8-9.12"},
        // Quoted text stands as it is, whatever the separators.
        {FormatDateTime(L"hh\":\"nn':'ss", Value, Dots), L"07:08:09"},
        {FormatDateTime(L"\"open", Value), L"open"},
        // m is the month, or the minutes where an hour comes before it.
        {FormatDateTime(L"mm hh:mm", Value), L"03 07:08"},
        {FormatDateTime(L"hh 'h' mm", Value), L"07 h 08"},
        {FormatDateTime(L"HH:MM DD.MM.YYYY", Value), L"07:08 05.03.2024"},
        {FormatDateTime(L"x ~ T", Value), L"x ~ T"},
        // Three letters give the short month name, four or more the long one.
        {FormatDateTime(L"d mmmm yyyy", Value), L"5 March 2024"},
        {FormatDateTime(L"dd-MMM mmmmm", Value), L"05-Mar March"},
        {FormatDateTime(L"yyyy-mm-dd", std::nan("")), L"0000-00-00"},
        {FormatDateTime(L"mmmm", std::nan("")), L""},
    });
}

}  // namespace
