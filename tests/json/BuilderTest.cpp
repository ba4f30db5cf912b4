#include "json/Builder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "json/Dates.h"
#include "tests/json/Written.h"

namespace {

String Parsed(const String& Text, bool CheckDates = false) {
    const auto Value = TJsParser::ParseJSON(Text, CheckDates);
    return Value ? Written(*Value) : L"(nil)";
}

TEST(JSONBuilder, LenientGrammar) {
    const struct {
        const wchar_t* Text;
        const wchar_t* Written;
    } Cases[] = {
        {L"[1,,2]", L"[1,2]"},
        {L"[1,]", L"[1]"},
        {L"[,]", L"[]"},
        {L"{,\"a\":1,}", L"{\"a\":1}"},
        {L"[]", L"[]"},
        {L"{}", L"{}"},
        {L"{a:1, true:2, 'b':3}", L"{\"a\":1,\"true\":2,\"b\":3}"},
        {L"{\"a\":1,\"A\":2}", L"{\"A\":2}"},
        {L"{\"a\":1,\"b\":2,\"A\":3}", L"{\"b\":2,\"A\":3}"},
        {L"{\"a\":1} trailing ] text", L"{\"a\":1}"},
        {L"{\"a\":}", L"{\"a\":null}"},
        {L"[NULL, True, false, -1.5e2, 'it\"s']", L"[null,true,false,-150,\"it\\\"s\"]"},
        {L"\"a\\u00e9\\n\"", L"\"a\u00e9\\n\""},
        {L"", L"(nil)"},
        {L"  \r\n ", L"(nil)"},
        {L"]", L"(nil)"},
    };
    for (const auto& C : Cases) EXPECT_EQ(Parsed(C.Text), C.Written) << C.Text;

    // A member without a value is kept with a nil value.
    const auto Object = std::dynamic_pointer_cast<IJSONObject>(TJsParser::ParseJSON(L"{\"a\":}", false));
    ASSERT_NE(Object->Get(L"a"), nullptr);
    EXPECT_EQ(Object->Get(L"a")->GetJSONValue(), nullptr);
}

// A member read again under a name of another case replaces the first one
// and comes last, in small and in large objects, and inside the members
// and elements of another.
TEST(JSONBuilder, MembersOfOneNameAtAnySize) {
    for (const int32_t Count : {3, 40}) {
        String Text, Expected;
        for (int32_t I = 0; I < Count; ++I) {
            const String Member = Format(L"\"k%d\":%d,", I, I);
            Text += Member;
            if (I != 1) Expected += Member;
        }
        const String Nested = L"{\"a\":1,\"b\":[{\"x\":1,\"X\":2}],\"A\":3}";
        EXPECT_EQ(Parsed(L"{" + Text + L"\"n\":" + Nested + L",\"K1\":\"again\"}"),
                  L"{" + Expected + L"\"n\":{\"b\":[{\"X\":2}],\"A\":3},\"K1\":\"again\"}")
            << Count;
    }
}

TEST(JSONBuilder, Errors) {
    const struct {
        const wchar_t* Text;
        const wchar_t* Message;
    } Cases[] = {
        {L"{\"a\" 1}", L"Expected :. (Line: 1 Col: 6)"},
        {L"{1:2}", L"Unexpected end of input. (Line: 1 Col: 2)"},
        {L"[1 2]", L"Unexpected end of input. (Line: 1 Col: 4)"},
        {L"[1", L"Unexpected end of input. (Line: 1 Col: 2)"},
        {L"{\"a\":1\n", L"Unexpected end of input. (Line: 2 Col: 2)"},
        {L"[1,#]", L"Unexpected token ILLEGAL. (Line: 1 Col: 3)"},
        // After members: the place the scan has reached, whether a name and
        // its colon, or a comma, were passed over in one step (a quoted
        // name, punctuation where it is asked for) or lexeme by lexeme.
        {L"{\"ab\":\n #}", L"Unexpected token ILLEGAL. (Line: 2 Col: 3)"},
        {L"{\"a\":1,\"bc\":#}", L"Unexpected token ILLEGAL. (Line: 1 Col: 12)"},
        {L"{\"a\":1,\n\"bc\":\n\n  [1,#]}", L"Unexpected token ILLEGAL. (Line: 4 Col: 7)"},
        {L"{\"a\":{\"b\":[]\n,\"c\":#}}", L"Unexpected token ILLEGAL. (Line: 2 Col: 7)"},
        {L"[1,\n2\n,#]", L"Unexpected token ILLEGAL. (Line: 3 Col: 3)"},
        {L"{\"\":#}", L"Unexpected token ILLEGAL. (Line: 1 Col: 4)"},
        {L"{\"a\\u0062\":#}", L"Unexpected token ILLEGAL. (Line: 1 Col: 11)"},
        {L"{\"a\" :#}", L"Unexpected token ILLEGAL. (Line: 1 Col: 6)"},
        {L"{'q':#}", L"Unexpected token ILLEGAL. (Line: 1 Col: 5)"},
        // After a name that a record before had at the same place.
        {L"[{\"ab\":1},{\"ab\":#}]", L"Unexpected token ILLEGAL. (Line: 1 Col: 16)"},
        {L"[{\"a\":1},{\"a\":\n #}]", L"Unexpected token ILLEGAL. (Line: 2 Col: 3)"},
        {L"[{\"ab\":1},\n{\"ab\":\n\n  [1,#]}]", L"Unexpected token ILLEGAL. (Line: 4 Col: 7)"},
        {L"[{\"ab\":1},{\"ab\" #}]", L"Unexpected token ILLEGAL. (Line: 1 Col: 16)"},
        {L"[{\"ab\":1},{\"ab\":", L"Unexpected end of input. (Line: 1 Col: 16)"},
        {L"[{\"ab\":1},{\"ab\"", L"Expected :. (Line: 1 Col: 15)"},
    };
    for (const auto& C : Cases) {
        try {
            TJsParser::ParseJSON(C.Text, false);
            ADD_FAILURE() << "no error: " << C.Text;
        } catch (const TJSONSyntaxError& E) {
            EXPECT_EQ(E.Message, C.Message) << C.Text;
        }
    }
    EXPECT_THROW(TJsParser::ParseJSON(L"[99999999999999999999]", false), EConvertError);
}

// Records of one shape repeat their names place by place: a name is read
// as itself wherever a record before had another, or the same in another
// form, at its place.
TEST(JSONBuilder, NamesOfRecordsOfOneShape) {
    // Members m0 to m17, then m0 and m1 again: more than places are
    // remembered. From First on: as read, the last two replace the first.
    const auto Members = [](int32_t First) {
        String Text = L"{";
        for (int32_t I = First; I < 20; ++I) Text += Format(L"\"m%d\":%d,", I % 18, I);
        Text.back() = L'}';
        return Text;
    };
    const String Long = Members(0), LongRead = Members(2);
    const struct {
        String Text, Written;
    } Cases[] = {
        {L"[{\"a\":1,\"b\":2},{\"a\":3,\"b\":4}]", L"[{\"a\":1,\"b\":2},{\"a\":3,\"b\":4}]"},
        {L"[{\"a\":1,\"b\":2},{\"b\":3,\"a\":4}]", L"[{\"a\":1,\"b\":2},{\"b\":3,\"a\":4}]"},
        {L"[{\"ab\":1},{\"abc\":2},{\"ab\":3},{\"a\":4}]", L"[{\"ab\":1},{\"abc\":2},{\"ab\":3},{\"a\":4}]"},
        {L"[{\"ab\":1},{\"aB\":2},{'ab':3},{ab:4},{\"ab\" :5},{\"a\\u0062\":6}]",
         L"[{\"ab\":1},{\"aB\":2},{\"ab\":3},{\"ab\":4},{\"ab\":5},{\"ab\":6}]"},
        {L"[{\"a\":1,\"a\":2},{\"a\":3,\"a\":4},{\"a\":5,\"A\":6}]", L"[{\"a\":2},{\"a\":4},{\"A\":6}]"},
        {L"[" + Long + L"," + Long + L"]", L"[" + LongRead + L"," + LongRead + L"]"},
    };
    for (const auto& C : Cases) EXPECT_EQ(Parsed(C.Text), C.Written) << C.Text;
}

// Objects that are the values of one member are read against the names
// the objects there had before: a member of a name already in its object
// replaces the earlier one however those names changed, in an earlier
// object or in one nested under the same member's name.
TEST(JSONBuilder, MembersOfOneNameInObjectsOfOneMember) {
    const struct {
        const wchar_t *Text, *Written;
    } Cases[] = {
        {L"[{\"a\":1,\"b\":2},{\"b\":3,\"b\":4},{\"b\":5,\"b\":6}]", L"[{\"a\":1,\"b\":2},{\"b\":4},{\"b\":6}]"},
        {L"{\"c\":[{\"c\":1,\"c\":2},{\"c\":{\"z\":1},\"c\":3}]}", L"{\"c\":[{\"c\":2},{\"c\":3}]}"},
        {L"{\"c\":{\"a\":1,\"b\":2},\"d\":{\"a\":3,\"b\":4},\"e\":[{\"a\":5,\"A\":6}]}",
         L"{\"c\":{\"a\":1,\"b\":2},\"d\":{\"a\":3,\"b\":4},\"e\":[{\"A\":6}]}"},
    };
    for (const auto& C : Cases) EXPECT_EQ(Parsed(C.Text), C.Written) << C.Text;
}

TEST(JSONBuilder, NestingIsBounded) {
    const auto Nested = [](int32_t Depth) { return String(Depth, L'[') + String(Depth, L']'); };
    EXPECT_EQ(Parsed(Nested(JSONMaxDepth)), Nested(JSONMaxDepth));
    try {
        TJsParser::ParseJSON(Nested(JSONMaxDepth + 1) + L"{", false);
        ADD_FAILURE() << "no error";
    } catch (const TJSONSyntaxError& E) {
        EXPECT_EQ(E.Message, Format(L"Nesting too deep. (Line: 1 Col: %d)", JSONMaxDepth + 1));
    }
    EXPECT_THROW(TJsParser::ParseJSON(String(100000, L'{'), false), TJSONSyntaxError);
}

// The names (and so the texts) a tree keeps are made at their size, though
// the lexer's text before them, a long number here, left more room: the
// tree's memory per byte of JSON depends on it.
TEST(JSONBuilder, KeptNamesTakeNoSpareRoom) {
    const auto Object = std::dynamic_pointer_cast<IJSONObject>(TJsParser::ParseJSON(
        L"{\"n\":-1234567890123456,\"name\":-1234567890123456,bare:-1234567890123456,'apos':-1234567890123456,"
        L"\"nine char\":-1234567890123456,\"ab\":-1234567890123456,\"with \\\"escape\\\"\":0}",
        false));
    ASSERT_TRUE(Object);
    ASSERT_EQ(Object->Count(), 7);
    const size_t ShortRoom = String().capacity();  // what every String has in place
    for (int32_t I = 0; I < Object->Count(); ++I) {
        const String& Name = Object->Get(I)->Name();
        EXPECT_LE(Name.capacity(), std::max(Name.size(), ShortRoom)) << Name;
    }
}

// The members of one name in a text share its name: renaming one renames
// no other, before and after the text has more names than are shared. A
// member renamed to the name it has keeps it, whether the name is shared,
// its own from the text, or its own set since.
TEST(JSONBuilder, MembersOfOneNameRenamedAlone) {
    String Text = L"[";
    for (int32_t I = 0; I < 5000; ++I) Text += Format(L"{\"id\":%d,\"n%d\":%d},", I, I, I);
    Text += L"{\"n4999\":0,\"ID\":1}]";
    const auto Array = std::dynamic_pointer_cast<IJSONArray>(TJsParser::ParseJSON(Text, false));
    ASSERT_TRUE(Array);
    EXPECT_EQ(Written(*Array), Text);
    const auto Member = [&](int32_t Item, int32_t Index) {
        return std::dynamic_pointer_cast<IJSONObject>(Array->Get(Item))->Get(Index);
    };
    Member(0, 0)->SetName(L"key");
    Member(4999, 1)->SetName(L"other");
    EXPECT_EQ(Member(0, 0)->Name(), L"key");
    EXPECT_EQ(Member(1, 0)->Name(), L"id");
    EXPECT_EQ(Member(4999, 0)->Name(), L"id");
    EXPECT_EQ(Member(4999, 1)->Name(), L"other");
    EXPECT_EQ(Member(5000, 0)->Name(), L"n4999");
    for (const auto& [Item, Index] : {std::pair{2, 1}, {4998, 1}, {0, 0}}) {
        const auto Renamed = Member(Item, Index);
        const String Before = Renamed->Name();
        Renamed->SetName(Renamed->Name());
        EXPECT_EQ(Renamed->Name(), Before);
    }
    EXPECT_EQ(Member(2, 0)->Name(), L"id");
}

// A string value read from text, plain or with an escape, keeps its text at
// every length (short ones in place, longer ones beside the node or in a
// block of their own) after its tree is gone, and takes a text set on it,
// and another after that.
TEST(JSONBuilder, StringValuesOfEveryLength) {
    for (const size_t Length : {0, 1, 3, 4, 7, 8, 9, 63, 64, 65, 128, 129, 1000}) {
        for (const bool Escape : {false, true}) {
            String Text;
            for (size_t I = 0; I < Length; ++I) Text += L"abc\u00e9"[I % 4];
            if (Escape && Length) Text.back() = L'"';
            String Quoted = Text;
            if (Escape && Length) Quoted.insert(Length - 1, 1, L'\\');
            std::shared_ptr<IJSONAncestor> Read;
            {
                const auto Tree =
                    std::dynamic_pointer_cast<IJSONArray>(TJsParser::ParseJSON(L"[\"" + Quoted + L"\",1]", false));
                Read = Tree->Get(0);
            }
            SCOPED_TRACE(Quoted);
            auto& Str = dynamic_cast<IJSONString&>(*Read);
            EXPECT_EQ(Read->DataType(), dtString);
            EXPECT_EQ(Str.Value(), Text);
            EXPECT_EQ(Read->AsVariant().AsString(), Text);
            EXPECT_EQ(Written(*Read), L"\"" + Quoted + L"\"");
            Str.SetValue(Text + L"+");
            EXPECT_EQ(Str.Value(), Text + L"+");
            EXPECT_EQ(Written(*Read), L"\"" + Quoted + L"+\"");
            Str.SetValue(Text + Text + L"-");
            EXPECT_EQ(Str.Value(), Text + Text + L"-");
            EXPECT_EQ(Written(*Read), L"\"" + Quoted + Quoted + L"-\"");
        }
    }
}

// An object of Count members "m0":0, "m1":1 ... or an array of the numbers,
// made by hand.
std::shared_ptr<IJSONAncestor> MadeByHand(bool Object, int32_t Count) {
    const auto Made = std::make_shared<TJSONObject>();
    const auto MadeArray = std::make_shared<TJSONArray>();
    for (int32_t I = 0; I < Count; ++I) {
        Made->AddPair(Format(L"m%d", I), std::make_shared<TJSONInteger>(I));
        MadeArray->Add(std::make_shared<TJSONInteger>(I));
    }
    if (Object) return Made;
    return MadeArray;
}

// A member or element added, the first removed, and the rest sorted the
// other way round.
void Change(IJSONAncestor& Value) {
    if (auto* const Object = dynamic_cast<IJSONObject*>(&Value)) {
        Object->AddPair(L"added", std::make_shared<TJSONInteger>(-1));
        Object->Remove(0);
        Object->Sort([](const IJSONObject::TPair& Left, const IJSONObject::TPair& Right) {
            return Right->GetName().compare(Left->GetName());
        });
        return;
    }
    auto& Array = dynamic_cast<IJSONArray&>(Value);
    Array.Add(std::make_shared<TJSONInteger>(-1));
    Array.Remove(0);
    Array.Sort([](const IJSONArray::TItem& Left, const IJSONArray::TItem& Right) {
        const int64_t L = dynamic_cast<const IJSONInteger&>(*Left).Value();
        const int64_t R = dynamic_cast<const IJSONInteger&>(*Right).Value();
        return R < L ? -1 : R > L;
    });
}

// Objects and arrays of every length, read alone and inside another
// container, kept after their tree is gone and changed then, hold and write
// what the same made by hand does.
TEST(JSONBuilder, ContainersOfEveryLength) {
    for (const int32_t Count : {0, 1, 2, 4, 15, 16, 17, 40, 300}) {
        for (const bool Object : {true, false}) {
            const String Text = Written(*MadeByHand(Object, Count));
            for (const String Outer : {L"%s", L"[1,%s,2]", L"{\"a\":1,\"b\":%s,\"c\":2}"}) {
                const String Whole = Format(Outer, Text);
                SCOPED_TRACE(Whole.substr(0, 60));
                std::shared_ptr<IJSONAncestor> Read;
                {
                    const auto Tree = TJsParser::ParseJSON(Whole, false);
                    Read = Outer == L"%s" ? Tree
                           : Outer[0] == L'['
                               ? dynamic_cast<IJSONArray&>(*Tree).Get(1)
                               : dynamic_cast<IJSONObject&>(*Tree).Get(L"b")->JSONValue();
                }
                const auto Expected = MadeByHand(Object, Count);
                EXPECT_EQ(Written(*Read), Text);
                Change(*Read);
                Change(*Expected);
                EXPECT_EQ(Written(*Read), Written(*Expected));
            }
        }
    }
}

TEST(JSONBuilder, DatesWhenAsked) {
    const struct {
        const wchar_t* Text;
        TDataType Checked;
    } Cases[] = {
        {L"\"2024-01-05\"", dtDate},
        {L"\"10:20:30\"", dtTime},
        {L"\"2024-01-05T10:20:30.123\"", dtDateTime},
        {L"\"2024-01-05T10:20:30+01:00\"", dtDateTime},  // 25 characters
        {L"\"2024-01-05T10:20:30+01:00 \"", dtString},   // 26
        {L"\"2024-02-30\"", dtString},
        {L"\"1:2\"", dtString},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(TJsParser::ParseJSON(C.Text, true)->DataType(), C.Checked) << C.Text;
        EXPECT_EQ(TJsParser::ParseJSON(C.Text, false)->DataType(), dtString) << C.Text;
    }
    EXPECT_EQ(Parsed(L"[\"2024-01-05\",\"10:20:30\"]", true), L"[\"2024-01-05\",\"10:20:30.000\"]");
    EXPECT_EQ(Written(*TJSONObject::ParseJSONValue(L"\"2024-01-05\"", true)), L"\"2024-01-05\"");
}

}  // namespace
