#include "json/Writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "json/Builder.h"
#include "tests/json/Written.h"

namespace {

template <class T, class... Args>
std::shared_ptr<T> Make(Args&&... Values) {
    return std::make_shared<T>(std::forward<Args>(Values)...);
}

// {"a":1,"b":[true,2],"c":{}}
std::shared_ptr<TJSONObject> SampleObject() {
    auto Object = Make<TJSONObject>();
    auto Array = Make<TJSONArray>();
    Array->Add(Make<TJSONBoolean>(true));
    Array->Add(Make<TJSONInteger>(2));
    Object->AddPair(L"a", Make<TJSONInteger>(1));
    Object->AddPair(L"b", Array);
    Object->AddPair(L"c", Make<TJSONObject>());
    return Object;
}

TEST(JSONWriter, CompactAndIndented) {
    const auto Object = SampleObject();
    EXPECT_EQ(Written(*Object, false), L"{\"a\":1,\"b\":[true,2],\"c\":{}}");
    // Line by line: the indentation of a member name, a line of its own
    // (with trailing spaces) before a nested container, integers indented
    // and other scalars not, the closing bracket after a line of spaces.
    EXPECT_EQ(Written(*Object, true),
              L"{\r\n"
              L"  \"a\":  1,\r\n"
              L"  \"b\":  \r\n"
              L"  [\r\n"
              L"true,\r\n"
              L"    2  \r\n"
              L"  ],\r\n"
              L"  \"c\":  \r\n"
              L"  {\r\n"
              L"  \r\n"
              L"  }\r\n"
              L"}");

    EXPECT_EQ(Written(TJSONObject(), true), L"{\r\n\r\n}");
    EXPECT_EQ(Written(TJSONArray(), true), L"[\r\n\r\n]");
    EXPECT_EQ(Written(TJSONArray(), false), L"[]");

    const auto Nested = Make<TJSONArray>();
    Nested->Add(Make<TJSONString>(L"s"));
    Nested->Add(SampleObject()->Get(L"b")->JSONValue());
    EXPECT_EQ(Written(*Nested, true), L"[\r\n\"s\",\r\n  [\r\ntrue,\r\n    2  \r\n  ]\r\n]");
}

TEST(JSONWriter, Scalars) {
    const auto NullOf = [](auto Value) {
        Value->SetNull();
        return Value;
    };
    struct {
        std::shared_ptr<IJSONAncestor> Value;
        String Compact;
    } const Cases[] = {
        {Make<TJSONNull>(true), L"null"},
        {Make<TJSONBoolean>(false), L"false"},
        {NullOf(Make<TJSONBoolean>(true)), L"null"},
        {Make<TJSONString>(L"a/b"), L"\"a/b\""},
        {NullOf(Make<TJSONString>(L"a")), L"null"},
        {Make<TJSONRaw>(L"[1, \"x\"]"), L"[1, \"x\"]"},
        {NullOf(Make<TJSONRaw>(L"raw")), L"raw"},
        {Make<TJSONInteger>(std::numeric_limits<int64_t>::min()), L"-9223372036854775808"},
        {NullOf(Make<TJSONInteger>(3)), L"null"},
        {NullOf(Make<TJSONFloat>(1.5)), L"null"},
        {NullOf(Make<TJSONObject>()), L"null"},
        {NullOf(Make<TJSONArray>()), L"null"},
    };
    for (const auto& C : Cases) EXPECT_EQ(Written(*C.Value, false), C.Compact) << C.Compact;

    // Integers carry the indentation, other scalars and null integers not.
    const auto Object = Make<TJSONObject>();
    Object->AddPair(L"i", Make<TJSONInteger>(-7));
    Object->AddPair(L"n", NullOf(Make<TJSONInteger>(5)));
    Object->AddPair(L"f", Make<TJSONFloat>(0.5));
    EXPECT_EQ(Written(*Object, true), L"{\r\n  \"i\":  -7,\r\n  \"n\":null,\r\n  \"f\":0.5\r\n}");
}

TEST(JSONWriter, Floats) {
    struct {
        double Value;
        String Text;
    } const Cases[] = {
        {0.1, L"0.1"},
        {100.0, L"100"},
        {1e20, L"1E20"},
        {-2.5e-7, L"-2.5E-7"},
        {0.0, L"0"},
        {0.00001, L"0.00001"},
        {0.0000123, L"0.0000123"},
        {9.5e-6, L"9.5E-6"},
        {-0.0, L"0"},
        {1e15, L"1E15"},
        {999999999999999.0, L"999999999999999"},
        {-120.5, L"-120.5"},
        {123456.789, L"123456.789"},
        {123456789012345.0, L"123456789012345"},
        {1234567890123456.0, L"1234567890123456"},
        {1.0 / 3, L"0.3333333333333333"},
        // 15 digits where they read back, the fewest that do otherwise.
        {0.1 + 0.2, L"0.30000000000000004"},
        {1.0000000000000002, L"1.0000000000000002"},
        {std::numeric_limits<double>::max(), L"1.7976931348623157E308"},
        {-std::numeric_limits<double>::max(), L"-1.7976931348623157E308"},
        {std::numeric_limits<double>::denorm_min(), L"4.94065645841247E-324"},
        {1e22, L"1E22"},
        {-1e-300, L"-1E-300"},
        // Not JSON as numbers, and not readable by the lexer: null.
        {std::nan(""), L"null"},
        {std::numeric_limits<double>::infinity(), L"null"},
        {-std::numeric_limits<double>::infinity(), L"null"},
    };
    for (const auto& C : Cases) EXPECT_EQ(Written(TJSONFloat(C.Value), false), C.Text) << C.Text;
}

// As FloatToStrExact writes them, over the whole range of magnitudes and
// digit counts.
TEST(JSONWriter, FloatsAsFloatToStrExact) {
    std::mt19937_64 Random(12);
    for (int I = 0; I < 20000; ++I) {
        double Value = std::bit_cast<double>(Random());
        if (!std::isfinite(Value) || Value == 0) continue;
        // Every other one a short decimal of some magnitude.
        if (I % 2) Value = std::round(std::ldexp(Value, -std::ilogb(Value) + 20)) / std::pow(10.0, I % 23 - 8);
        EXPECT_EQ(Written(TJSONFloat(Value)), FloatToStrExact(Value, JSONFormatSettings)) << Value;
    }
}

TEST(JSONWriter, FloatsReadBackExactly) {
    const double Values[] = {std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             0.1 + 0.2,
                             1e22,
                             1.0000000000000002,
                             1.0 / 3,
                             2.2250738585072014e-308};
    TJSONArray Array;
    for (const double Value : Values) Array.Add(Make<TJSONFloat>(Value));
    const auto Again = std::dynamic_pointer_cast<IJSONArray>(TJsParser::ParseJSON(Written(Array), false));
    ASSERT_TRUE(Again);
    ASSERT_EQ(Again->Count(), static_cast<int32_t>(std::size(Values)));
    for (int32_t I = 0; I < Again->Count(); ++I) {
        const auto* Read = dynamic_cast<const TJSONFloat*>(Again->Get(I).get());
        ASSERT_TRUE(Read) << I;
        EXPECT_EQ(std::bit_cast<uint64_t>(Read->Value()), std::bit_cast<uint64_t>(Values[I])) << Values[I];
    }
}

TEST(JSONWriter, Escapes) {
    struct {
        String Text, Escaped;
    } const Cases[] = {
        {L"a\"b\\c\t\x1f", L"a\\\"b\\\\c\\t\\u001f"},
        {L"\u00e9\u20ac/\x7f\U0001F600", L"\u00e9\u20ac/\x7f\U0001F600"},
        {String(1, L'\0'), L"\\u0000"},
        {String(L"a\0b", 3), L"a\\u0000b"},
        {L"\b\f\n\r\x01\x0b\x1a", L"\\b\\f\\n\\r\\u0001\\u000b\\u001a"},
        {L"'", L"'"},
        {L"", L""},
    };
    for (const auto& C : Cases) EXPECT_EQ(TJSONWriter::EscapeString(C.Text), C.Escaped) << C.Escaped;

    // Member names too.
    TJSONObject Object;
    Object.AddPair(L"q\"\n", Make<TJSONString>(L"\r"));
    EXPECT_EQ(Written(Object, false), L"{\"q\\\"\\n\":\"\\r\"}");
}

// The same escapes wherever the Char stands in a text, alone, in a run of
// three, or where every Char is one: the start, middle and end of a block
// of sixteen, the Chars after the last whole block, a text of fewer, and
// texts of up to eight Chars and just beyond, which a string value writes
// a byte at a time when none is escaped.
TEST(JSONWriter, EscapesAtEveryPosition) {
    const auto Unit = [](uint32_t Value) { return static_cast<Char>(static_cast<std::make_unsigned_t<Char>>(Value)); };
    struct TCase {
        Char C;
        String Escaped;
    };
    std::vector<TCase> Cases = {
        {L'"', L"\\\""},
        {L'\\', L"\\\\"},
        {L'\0', L"\\u0000"},
        {L'\x1f', L"\\u001f"},
        {L'\b', L"\\b"},
        {L'\r', L"\\r"},
        {L' ', L" "},
        {L'\x7f', L"\x7f"},
        {Unit(0x80), String(1, Unit(0x80))},
        {Unit(0xFF), String(1, Unit(0xFF))},
        {Unit(0x122), String(1, Unit(0x122))},
        {Unit(0x7FFF), String(1, Unit(0x7FFF))},
        {Unit(0x8000), String(1, Unit(0x8000))},
        {Unit(0x4E2D), String(1, Unit(0x4E2D))},
        {Unit(0xFFFF), String(1, Unit(0xFFFF))},
    };
    if constexpr (sizeof(Char) > 2)
        for (const uint32_t Value : {0x10000u, 0x10022u, 0x10061u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFF22u})
            Cases.push_back({Unit(Value), String(1, Unit(Value))});
    for (const size_t Length : {1u, 7u, 8u, 9u, 12u, 40u})
        for (const TCase& Case : Cases) {
            std::vector<String> Texts, Expected;
            for (size_t Run : {1u, 3u})
                for (size_t At = 0; At + Run <= Length; ++At) {
                    String Text(Length, L'x');
                    Text.replace(At, Run, Run, Case.C);
                    Texts.push_back(Text);
                    String Escaped = String(At, L'x');
                    for (size_t I = 0; I < Run; ++I) Escaped += Case.Escaped;
                    Expected.push_back(Escaped + String(Length - At - Run, L'x'));
                }
            Texts.push_back(String(Length, Case.C));
            String AllEscaped;
            for (size_t I = 0; I < Length; ++I) AllEscaped += Case.Escaped;
            Expected.push_back(AllEscaped);
            for (size_t I = 0; I < Texts.size(); ++I) {
                const String Quoted = L"\"" + Expected[I] + L"\"";
                EXPECT_EQ(Written(TJSONString(Texts[I])), Quoted) << I << " " << static_cast<uint32_t>(Case.C);
                EXPECT_EQ(JSONUTF8Text(TJSONString(Texts[I]), false, false), UTF8Encode(Quoted)) << I;
            }
        }
}

// Every Char comes back as it was, whatever its size and whether or not it
// is a code point; the UTF-8 text is the one UTF8Encode makes of the String
// (a surrogate pair one code point where Char is UTF-16, every other
// surrogate and every value beyond U+10FFFF the replacement character).
TEST(JSONWriter, EveryCharAndItsUTF8) {
    const auto Unit = [](uint32_t Value) { return static_cast<Char>(static_cast<std::make_unsigned_t<Char>>(Value)); };
    std::vector<String> Texts = {
        L"plain ASCII",
        L"\u00e9t\u00e9 \u4e2d\u6587 \u0080\u07ff\u0800\uffff",
        String{L'a', Unit(0xD83D), Unit(0xDE00), L'b'},  // a pair, as two units
        String{Unit(0xD83D), L'x', Unit(0xDE00)},        // lone halves
        String{Unit(0xDBFF)},
        String{L'e', Unit(0xDC00)},
        String(L"\u00e9") + Unit(0xD800) + Unit(0xD800) + Unit(0xDFFF),
    };
    if constexpr (sizeof(Char) > 2) {
        // Chars beyond the units of UTF-16, up to the largest that Char holds.
        for (const uint32_t Value : {0x10000u, 0x10FFFFu, 0x110000u, 0x1FFFFFu, 0x200000u, 0x3FFFFFFu, 0x4000000u,
                                     0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
            Texts.push_back(String{L'<', Unit(Value), L'>'});
    }
    for (const String& Text : Texts) {
        const TJSONString Value(Text);
        EXPECT_EQ(Written(Value), L"\"" + Text + L"\"");
        EXPECT_EQ(JSONUTF8Text(Value, false, false), UTF8Encode(L"\"" + Text + L"\""));
        EXPECT_EQ(TJSONWriter::EscapeString(Text + L"\n"), Text + L"\\n");
        // Raw text, a member's name, and an array of several, indented.
        TJSONObject Object;
        Object.AddPair(Text, Make<TJSONRaw>(Text));
        const auto Array = Make<TJSONArray>();
        for (int I = 0; I < 3; ++I) Array->Add(Make<TJSONString>(Text));
        Object.AddPair(L"list", Array);
        EXPECT_EQ(JSONUTF8Text(Object, true, false), UTF8Encode(Written(Object, true)));
        const String Expected =
            L"{\"" + Text + L"\":" + Text + L",\"list\":[\"" + Text + L"\",\"" + Text + L"\",\"" + Text + L"\"]}";
        EXPECT_EQ(Written(Object), Expected);
    }
}

// Texts and lists far longer than the room the writer makes at a time, with
// the escapes spread over them.
TEST(JSONWriter, LongTexts) {
    String Text, Escaped;
    for (int I = 0; I < 5000; ++I) {
        Text += L"plain";
        Escaped += L"plain";
        const Char Special = I % 3 ? L'"' : I % 5 ? L'\n' : L'\x01';
        Text += Special;
        Escaped += Special == L'"' ? L"\\\"" : Special == L'\n' ? L"\\n" : L"\\u0001";
    }
    EXPECT_EQ(TJSONWriter::EscapeString(Text), Escaped);
    EXPECT_EQ(Written(TJSONString(Text)), L"\"" + Escaped + L"\"");

    const String Long(100000, L'x');
    EXPECT_EQ(Written(TJSONString(Long)), L"\"" + Long + L"\"");
}

// A member or element without a value writes null instead of failing.
TEST(JSONWriter, MissingValues) {
    const auto Object = Make<TJSONObject>();
    Object->AddPair(L"a", nullptr);
    const auto Array = Make<TJSONArray>();
    Array->Add(nullptr);
    Array->Add(Make<TJSONInteger>(1));
    Object->AddPair(L"b", Array);
    EXPECT_EQ(Written(*Object, false), L"{\"a\":null,\"b\":[null,1]}");
    EXPECT_EQ(Written(*Object, true), L"{\r\n  \"a\":null,\r\n  \"b\":  \r\n  [\r\nnull,\r\n    1  \r\n  ]\r\n}");
}

// Names that many members share, names of their own, escaped, beyond ASCII
// and longer than the writer keeps, many times over: each written as it is.
TEST(JSONWriter, ManyMembersNames) {
    std::wstring Text = L"[";
    for (int I = 0; I < 300; ++I) {
        const String N = std::to_wstring(I);
        if (I) Text += L",";
        Text += L"{\"id\":" + N + L",\"na\\\"me\":\"x\",\"a name longer than twenty-four bytes\":" + N +
                L",\"\u00e9t\u00e9\":true,\"own" + N + L"\":{\"id\":null,\"\":" + N + L"}}";
    }
    Text += L"]";
    const auto Value = TJsParser::ParseJSON(Text, false);
    EXPECT_EQ(Written(*Value, false), Text);
    EXPECT_EQ(Written(*TJsParser::ParseJSON(Written(*Value, true), false), false), Text);
}

// A member whose name can change in place, as no pair of the library's can.
class TRenamedPair : public IJSONPair {
public:
    TRenamedPair(String Name, std::shared_ptr<IJSONAncestor> Value)
        : FName(std::move(Name)), FValue(std::move(Value)) {}
    const String& GetName() const override { return FName; }
    const std::shared_ptr<IJSONAncestor>& GetJSONValue() const override { return FValue; }
    void SetName(const String& Value) override { FName.assign(Value); }
    void SetJSONValue(const std::shared_ptr<IJSONAncestor>& Value) override { FValue = Value; }

private:
    String FName;
    std::shared_ptr<IJSONAncestor> FValue;
};

// One writer, a tree changed between two writes: the second writes the
// names as they are then.
TEST(JSONWriter, NamesChangedBetweenWrites) {
    const auto Object = Make<TJSONObject>();
    std::vector<std::shared_ptr<IJSONPair>> Pairs;
    for (int I = 0; I < 100; ++I) {
        Pairs.push_back(Make<TRenamedPair>(L"a" + std::to_wstring(I), Make<TJSONInteger>(I)));
        Object->AddPair(Pairs.back());
    }
    const auto Expected = [&] {
        String Text = L"{";
        for (const auto& P : Pairs) Text += L"\"" + P->GetName() + L"\":" + Written(*P->GetJSONValue()) + L",";
        Text.back() = L'}';
        return Text;
    };
    TJSONWriter Writer(false, false);
    Object->AsJSONString(Writer);
    const String First = Expected();
    for (const auto& P : Pairs) P->SetName(L"b" + P->GetName().substr(1));
    Object->AsJSONString(Writer);
    EXPECT_EQ(Writer.ToString(), First + Expected());
}

TEST(JSONWriter, AppendOperations) {
    TJSONWriter Indented(true, true);
    EXPECT_TRUE(Indented.Ident());
    EXPECT_TRUE(Indented.UniversalTime());
    Indented.Inc();
    Indented.Append(L"x", true).AppendVal(L"y", true).AppendVal(int64_t(-3)).Append(L"z");
    Indented.Dec();
    Indented.Append(L"w");
    EXPECT_EQ(Indented.ToString(), L"  x\r\ny\r\n  -3  zw");

    TJSONWriter Compact(false, false);
    Compact.Inc();
    Compact.Append(L"x", true).AppendVal(L"y", true).AppendVal(int64_t(4), true);
    EXPECT_EQ(Compact.ToString(), L"xy\r\n4");
}

}  // namespace
