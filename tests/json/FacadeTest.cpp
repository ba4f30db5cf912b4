/*
 * Exercises the JSON facades and the TCast view by building them from short texts, acting on them
 * and comparing the text written back. A facade is a handle: several can wrap one container, so
 * many tests hinge on whether a change made through one handle shows up through another or stays
 * inside a clone. Larger tests run tables of cases, and the cases that write start from a fresh
 * parse or a clone so that one cannot affect the next. Errors are checked by exception type or,
 * through ErrorOf, by their message.
 */
#include "json/Facade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/json/Written.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempFolder.h"

namespace {

// The last three members are ordinary JSON strings in the text. They become date, date-time or
// time members because the default parse recognises their shape; ReadsByKind switches that off and
// gets a string for "d".
const String SampleText =
    L"{\"n\":null,\"i\":5,\"f\":2.5,\"s\":\"text\",\"b\":true,\"o\":{\"x\":1},\"a\":[1,2],"
    L"\"dt\":\"2024-01-05T10:20:30.123\",\"d\":\"2024-01-05\",\"t\":\"10:20:30\"}";

// Covers text that is empty, malformed or of another kind than the factory's name suggests. Such a
// mismatch is no error when parsing; it surfaces later, once a member is asked for.
TEST(JSONFacade, Construction) {
    EXPECT_EQ(CreateJsObject(L"")->AsJSON(), L"{}");
    EXPECT_EQ(CreateJsObject(L"")->AsJSON(true), L"{\r\n\r\n}");
    // An object handed to the array factory yields an empty array with a real container behind it.
    // The object factory behaves differently below, where it keeps the foreign value.
    EXPECT_EQ(CreateJsArray(L" {} ")->AsJSON(), L"[]");
    EXPECT_NE(CreateJsArray(L" {} ")->Self(), nullptr);
    // Text holding no value makes an empty container too.
    EXPECT_EQ(CreateJsArray(L"")->AsJSON(), L"[]");
    EXPECT_EQ(CreateJsArray(L"  ")->Length(), 0);

    // An object facade over an array still knows its value, so DataType, AsJSON and AsArray work.
    // It has no object container, which is why Self is null and member reads and Count raise.
    const auto Casted = CreateJsObject(L"[1,2]");
    EXPECT_EQ(Casted->DataType(), dtArray);
    EXPECT_EQ(Casted->Self(), nullptr);
    EXPECT_EQ(Casted->AsJSON(), L"[1,2]");
    EXPECT_EQ(Casted->AsArray()->Length(), 2);
    EXPECT_EQ(Casted->AsArray()->AsJSON(), L"[1,2]");
    EXPECT_EQ(Casted->Cast()->DataType(), dtArray);
    EXPECT_EQ(ErrorOf([&] { Casted->I(L"x"); }), L"The JSON facade wraps no container");
    EXPECT_EQ(ErrorOf([&] { Casted->Count(); }), L"The JSON facade wraps no container");

    // A scalar is kept in the same way: it can be written and cloned, but there is no array to
    // hand out, so AsArray gives null.
    const auto Five = CreateJsObject(L"5");
    EXPECT_EQ(Five->DataType(), dtInteger);
    EXPECT_EQ(Five->AsArray(), nullptr);
    EXPECT_EQ(Five->Clone()->AsJSON(), L"5");

    const auto Array = CreateJsArray(L"[1,{\"a\":2}]");
    EXPECT_EQ(Array->AsArray(), Array);
    // The new facade wraps the same array rather than a copy. Going back through AsArray therefore
    // ends at the identical container, which the Self comparison proves.
    const auto AsObject = Array->AsObject();
    EXPECT_EQ(AsObject->DataType(), dtArray);
    EXPECT_EQ(AsObject->AsJSON(), Array->AsJSON());
    EXPECT_EQ(AsObject->AsArray()->Self(), Array->Self());
    const auto Object = CreateJsObject(L"{}");
    EXPECT_EQ(Object->AsObject(), Object);
    EXPECT_EQ(Object->DataType(), dtObject);
    EXPECT_EQ(Object->AsArray(), nullptr);

    // Columns count from 1. In {"a" 1} the digit found in place of the colon is the sixth
    // character; for "[1" the end of input is reported at the last character, column 2.
    EXPECT_EQ(ErrorOf([] { CreateJsObject(L"{\"a\" 1}"); }), L"Expected :. (Line: 1 Col: 6)");
    EXPECT_EQ(ErrorOf([] { CreateJsArray(L"[1"); }), L"Unexpected end of input. (Line: 1 Col: 2)");
}

// Parse, edit, and the text written back.
TEST(JSONFacade, RoundTrips) {
    // Keys match without regard to case, but the setters differ in what they do to a match.
    // SetBoolean on "A" changes "a" in place and keeps its spelling and position, while SetData
    // and Add drop the old member and append one spelled "A". SetNull depends on the status given:
    // jNull moves the member to the end as null, jUnAssigned removes it and jAssigned leaves it
    // alone. Writing past the end of an array fills the gap, so index 3 of an empty array gives
    // four elements.
    const struct {
        const wchar_t* Text;
        // Takes the facade by reference and returns nothing; the effect is judged solely by the
        // text of the whole document afterwards.
        std::function<void(IJsObject&)> Edit;
        const wchar_t* Result;
    } Cases[] = {
        {L"{\"a\":1,\"b\":2}", [](IJsObject& J) { J.SetBoolean(L"A", false); }, L"{\"a\":false,\"b\":2}"},
        {L"{\"a\":1,\"b\":2}", [](IJsObject& J) { J.SetData(L"A", true); }, L"{\"b\":2,\"A\":true}"},
        {L"{\"a\":1,\"b\":2}", [](IJsObject& J) { J.Add(L"A", std::make_shared<TJSONInteger>(3)); },
         L"{\"b\":2,\"A\":3}"},
        {L"{}", [](IJsObject& J) { J.O(L"x")->SetString(L"y", L"z"); }, L"{\"x\":{\"y\":\"z\"}}"},
        {L"{}", [](IJsObject& J) { J.A(L"l")->Add(L"line"); }, L"{\"l\":[\"line\"]}"},
        {L"{}", [](IJsObject& J) { J.S(L"missing"); }, L"{}"},
        {L"{\"a\":1}", [](IJsObject& J) { J.SetDouble(L"a", 0.1); }, L"{\"a\":0.1}"},
        {L"{\"a\":1}", [](IJsObject& J) { J.SetRaw(L"r", L"1+1"); }, L"{\"a\":1,\"r\":1+1}"},
        {L"{\"a\":1}", [](IJsObject& J) { J.SetDate(L"d", EncodeDate(2024, 1, 5)); },
         L"{\"a\":1,\"d\":\"2024-01-05\"}"},
        {L"{\"a\":1}", [](IJsObject& J) { J.SetTime(L"t", EncodeTime(1, 2, 3, 4)); },
         L"{\"a\":1,\"t\":\"01:02:03.004\"}"},
        {L"{\"a\":1}", [](IJsObject& J) { J.SetDateTime(L"a", EncodeDate(2024, 1, 5) + 0.5); },
         L"{\"a\":\"2024-01-05T12:00:00.000\"}"},
        {L"{\"a\":1,\"b\":2}", [](IJsObject& J) { J.Remove(L"A"); }, L"{\"b\":2}"},
        {L"{\"a\":1,\"b\":2}", [](IJsObject& J) { J.SetNull(L"a", jNull); }, L"{\"b\":2,\"a\":null}"},
        {L"{\"a\":1,\"b\":2}", [](IJsObject& J) { J.SetNull(L"a", jUnAssigned); }, L"{\"b\":2}"},
        {L"{\"a\":1,\"b\":2}", [](IJsObject& J) { J.SetNull(L"a", jAssigned); }, L"{\"a\":1,\"b\":2}"},
        {L"{\"a\":1}", [](IJsObject& J) { J.SetNull(L"x", jUnAssigned); }, L"{\"a\":1}"},
        {L"{\"a\":1}", [](IJsObject& J) { J.SetNull(L"x", jNull); }, L"{\"a\":1,\"x\":null}"},
        {L"{\"a\":[1,2,3]}", [](IJsObject& J) { J.A(L"a")->SetNull(1, jNull); }, L"{\"a\":[1,null,3]}"},
        {L"{\"a\":[1,2,3]}", [](IJsObject& J) { J.A(L"a")->SetNull(1, jUnAssigned); }, L"{\"a\":[1,3]}"},
        {L"{\"a\":[]}", [](IJsObject& J) { J.A(L"a")->SetNull(1, jNull); }, L"{\"a\":[null,null]}"},
        {L"{\"a\":[]}", [](IJsObject& J) { J.A(L"a")->SetInteger(3, 7); }, L"{\"a\":[7,7,7,7]}"},
        {L"{\"a\":[1,2]}", [](IJsObject& J) { J.A(L"a")->SetString(0, L"x"); }, L"{\"a\":[\"x\",2]}"},
        {L"{\"a\":[1,2]}", [](IJsObject& J) { J.A(L"a")->Delete(0); }, L"{\"a\":[2]}"},
        {L"{\"a\":[1,2]}", [](IJsObject& J) { J.A(L"a")->Clear(); }, L"{\"a\":[]}"},
        {L"{\"a\":[]}", [](IJsObject& J) { J.A(L"a")->O(1)->SetInteger(L"k", 1); }, L"{\"a\":[{},{\"k\":1}]}"},
    };
    for (const auto& C : Cases) {
        const auto J = CreateJsObject(C.Text);
        C.Edit(*J);
        EXPECT_EQ(J->AsJSON(), C.Result) << C.Text << " -> " << C.Result;
    }
}

// Pins down which conversions a read allows. An integer can be read as a float but a float not as
// an integer, null and missing members give zero values, and other mismatches raise instead of
// converting.
TEST(JSONFacade, ReadsByKind) {
    const auto J = CreateJsObject(SampleText);
    // The message of EInvalidCast, which Read returns as if it were a value, so a refused read
    // fits the same table column as a successful one.
    const String Cast = L"Invalid class typecast";
    const String Ok = L"(no error)";
    // Every accessor on every kind of member: its value, or its error.
    const struct {
        const wchar_t* Key;
        TVarType Type;
        TMemberStatus Status;
        // The expected text for the accessor of the same name, either the value or the Cast
        // message. A container column says "nil" when the returned facade has a null Self.
        String B, I, F, S, O, A, D;
    } Cases[] = {
        {L"missing", varUnknown, jUnAssigned, L"0", L"0", L"0", L"", L"{}", L"[]", L"0"},
        {L"n", varNull, jNull, L"0", L"0", L"0", L"", L"nil", L"nil", L"0"},
        {L"i", varInt64, jAssigned, Cast, L"5", L"5", Cast, Cast, Cast, Cast},
        {L"f", varDouble, jAssigned, Cast, Cast, L"2.5", Cast, Cast, Cast, Cast},
        {L"s", varString, jAssigned, Cast, Cast, Cast, L"text", Cast, Cast, Cast},
        {L"b", varBoolean, jAssigned, L"1", Cast, Cast, Cast, Cast, Cast, Cast},
        {L"o", varObject, jAssigned, Cast, Cast, Cast, Cast, L"{\"x\":1}", Cast, Cast},
        {L"a", varArray, jAssigned, Cast, Cast, Cast, Cast, Cast, L"[1,2]", Cast},
        {L"dt", varDate, jAssigned, Cast, Cast, Cast, L"2024-01-05T10:20:30.123", Cast, Cast,
         FloatToStr(EncodeDate(2024, 1, 5) + EncodeTime(10, 20, 30, 123))},
        {L"d", varDate, jAssigned, Cast, Cast, Cast, L"2024-01-05", Cast, Cast, Cast},
    };
    // Turns either facade kind into text. Self has to be tested first, because AsJSON raises on a
    // facade that wraps no value, as ContainerReadsCreateAndShare shows.
    const auto Text = [](const std::shared_ptr<IBase>& Facade) {
        if (const auto O = std::dynamic_pointer_cast<IJsObject>(Facade)) return O->Self() ? O->AsJSON() : L"nil";
        const auto A = std::dynamic_pointer_cast<IJsArray>(Facade);
        return A->Self() ? A->AsJSON() : L"nil";
    };
    // Both return statements must deduce one type, so the actions passed in yield a String like
    // E.Message. Exceptions other than EInvalidCast are not caught and fail the test.
    const auto Read = [](auto Action) {
        try {
            return Action();
        } catch (const EInvalidCast& E) {
            return E.Message;
        }
    };
    for (const auto& C : Cases) {
        // The object reads of a missing key create members: each on a copy.
        const auto Copy = J->Clone();
        EXPECT_EQ(J->GetType(C.Key), C.Type) << C.Key;
        EXPECT_EQ(J->Null(C.Key), C.Status) << C.Key;
        EXPECT_EQ(J->Contains(C.Key), C.Status != jUnAssigned) << C.Key;
        // The bool goes through int32_t so that false and true become "0" and "1" in the table.
        EXPECT_EQ(Read([&] { return IntToStr(int32_t(J->B(C.Key))); }), C.B) << C.Key;
        EXPECT_EQ(Read([&] { return IntToStr(J->I(C.Key)); }), C.I) << C.Key;
        EXPECT_EQ(Read([&] { return FloatToStr(J->F(C.Key)); }), C.F) << C.Key;
        EXPECT_EQ(Read([&] { return J->S(C.Key); }), C.S) << C.Key;
        EXPECT_EQ(Read([&] { return Text(Copy->O(C.Key)); }), C.O) << C.Key;
        EXPECT_EQ(Read([&] { return Text(J->Clone()->A(C.Key)); }), C.A) << C.Key;
        EXPECT_EQ(Read([&] { return FloatToStr(J->D(C.Key)); }), C.D) << C.Key;
    }
    // Compares with a fresh parse because J itself was read directly in the loop. A scalar read
    // that added the missing key would show up here.
    EXPECT_EQ(J->AsJSON(), CreateJsObject(SampleText)->AsJSON()) << "reads changed the tree";

    // Date and time members are told apart although both are recognised from strings: asking one
    // for the other raises, while a missing key gives 0.
    EXPECT_EQ(J->Date(L"d"), EncodeDate(2024, 1, 5));
    EXPECT_EQ(J->Time(L"t"), EncodeTime(10, 20, 30, 0));
    EXPECT_EQ(J->Date(L"missing"), 0);
    EXPECT_THROW(J->Date(L"t"), EInvalidCast);
    EXPECT_THROW(J->Time(L"d"), EInvalidCast);
    EXPECT_EQ(J->Ancestor(L"missing"), nullptr);
    EXPECT_EQ(J->Ancestor(L"n")->DataType(), dtNull);
    // Compares pointers: Ancestor hands out the node stored in the tree, which is what lets the
    // null mark set below be seen through J.
    EXPECT_EQ(J->Ancestor(L"i"), J->Self()->Get(L"i")->GetJSONValue());

    // A value whose own null mark is set reads as null.
    std::dynamic_pointer_cast<TJSONInteger>(J->Ancestor(L"i"))->SetNull();
    EXPECT_EQ(J->I(L"i"), 0);
    // The table has this same read refusing an integer member. With the null mark set it returns
    // false, so null is looked at before the kind.
    EXPECT_FALSE(J->B(L"i"));

    // Without date recognition dates are strings, and date members are no text.
    const auto Plain = std::make_shared<TJsObject>(SampleText, false);
    EXPECT_EQ(Plain->GetType(L"d"), varString);
    // The container was parsed with recognition on, so its node is already a date. Turning
    // recognition off in this second facade does not change the node, but it does stop it from
    // being read as text.
    const auto Dated = std::make_shared<TJsObject>(CreateJsObject(SampleText)->Self(), false);
    EXPECT_THROW(Dated->S(L"d"), EInvalidCast);

    // The same by index.
    const auto A = CreateJsArray(L"[null,5,\"x\"]");
    EXPECT_EQ(A->I(0), 0);
    EXPECT_EQ(A->Null(0), jNull);
    EXPECT_EQ(A->GetType(0), varNull);
    EXPECT_EQ(A->I(1), 5);
    EXPECT_THROW(A->S(1), EInvalidCast);
    EXPECT_EQ(A->S(2), L"x");
    EXPECT_FALSE(A->Contains(3));
    EXPECT_EQ(A->GetType(3), varUnknown);
    // A negative index raises on a read, whereas Contains on an empty array simply answers false.
    EXPECT_THROW(A->I(-1), EListError);
    EXPECT_FALSE(CreateJsArray(L"[]")->Contains(-1));
}

// Reading a container under a missing key or index creates it, and the facade returned is a handle
// on the stored node, not a copy.
TEST(JSONFacade, ContainerReadsCreateAndShare) {
    const auto J = CreateJsObject(L"{\"s\":\"x\"}");
    const auto First = J->O(L"sec");
    EXPECT_TRUE(J->Contains(L"sec"));
    // The different spelling finds the member created a moment ago. The two facades are separate
    // objects, yet the value written through First is read through Second because they share the
    // container.
    const auto Second = J->O(L"SEC");
    EXPECT_NE(First, Second);
    First->SetInteger(L"k", 1);
    EXPECT_EQ(Second->I(L"k"), 1);
    EXPECT_THROW(J->O(L"s"), EInvalidCast);
    EXPECT_EQ(J->AsJSON(), L"{\"s\":\"x\",\"sec\":{\"k\":1}}");

    const auto A = CreateJsArray(L"[]");
    // Index 2 of an empty array forces three elements into being. The inequality below shows that
    // the fillers are distinct nodes, so adding to one leaves its neighbours empty.
    const auto Third = A->A(2);
    Third->Add(1);
    EXPECT_EQ(A->AsJSON(), L"[[],[],[1]]");
    EXPECT_NE(A->Self()->Get(0), A->Self()->Get(1));

    // Containers stored by reference.
    const auto Other = CreateJsObject(L"{}");
    // Storing links the existing container into the new parent. The later write to J appears
    // inside Other without storing it again, and the same holds for the array stored under "list".
    Other->SetObject(L"shared", J);
    J->SetBoolean(L"seen", true);
    EXPECT_EQ(Other->AsJSON(), L"{\"shared\":" + J->AsJSON() + L"}");
    Other->SetArray(L"list", A);
    A->SetInteger(0, 9);
    EXPECT_EQ(Other->A(L"list")->I(0), 9);
    // A facade without an object container is accepted here and the key then reads as an empty
    // object, while a null pointer raises.
    Other->SetObject(L"empty", CreateJsObject(L"5"));
    EXPECT_EQ(Other->O(L"empty")->AsJSON(), L"{}");
    EXPECT_EQ(ErrorOf([&] { Other->SetObject(L"x", nullptr); }), L"No JSON value given");

    // A member holding null gives an empty facade.
    const auto Empty = CreateJsObject(L"{\"n\":null}")->O(L"n");
    EXPECT_EQ(Empty->DataType(), dtNil);
    EXPECT_EQ(ErrorOf([&] { Empty->S(L"x"); }), L"The JSON facade wraps no container");
    EXPECT_EQ(ErrorOf([&] { Empty->AsJSON(); }), L"The JSON facade wraps no value");
    EXPECT_FALSE(Empty->Check(L"a"));
    EXPECT_EQ(Empty->GetExpr(L"[1]")->ToString(false, false), L"[1]");
}

// A string written to a date member is parsed as a date, whereas one written to a string or new
// member stays a string even if it looks like a date.
TEST(JSONFacade, DateMembersKeepTheirKind) {
    const auto J = CreateJsObject(L"{\"when\":\"2024-01-05T10:20:30.000\",\"s\":\"x\"}");
    J->SetString(L"when", L"2023-12-31");
    EXPECT_EQ(J->GetType(L"when"), varDate);
    EXPECT_EQ(J->AsJSON(), L"{\"when\":\"2023-12-31\",\"s\":\"x\"}");
    // The text is rejected before the member changes, so the previous date is still there on the
    // next line.
    EXPECT_EQ(ErrorOf([&] { J->SetString(L"when", L"soon"); }), L"Invalid date format.");
    EXPECT_EQ(J->S(L"when"), L"2023-12-31");
    J->SetString(L"s", L"2023-12-31");
    J->SetString(L"new", L"2023-12-31");
    EXPECT_EQ(J->GetType(L"s"), varString);
    EXPECT_EQ(J->GetType(L"new"), varString);
    // A clone recognises dates afresh: what J holds as a string under "new" comes back as a date
    // in the copy.
    EXPECT_EQ(J->Clone()->GetType(L"new"), varDate);
}

// Writing a variant to an existing member converts it to that member's kind, while a new member
// takes its kind from the variant.
TEST(JSONFacade, Variants) {
    const auto J = CreateJsObject(SampleText);
    EXPECT_EQ(J->V(L"i"), Variant(int64_t(5)));
    EXPECT_EQ(J->V(L"f"), Variant(2.5));
    EXPECT_EQ(J->V(L"s"), Variant(L"text"));
    EXPECT_EQ(J->V(L"b"), Variant(true));
    EXPECT_EQ(J->V(L"d"), VarFromDateTime(EncodeDate(2024, 1, 5)));
    // Containers have no variant form and read as Null, so a null variant alone does not tell a
    // missing member from an object, an array or a null.
    for (const wchar_t* Key : {L"n", L"o", L"a", L"missing"}) EXPECT_TRUE(VarIsNull(J->V(Key))) << Key;

    // In the integer member 7.6 is rounded to 8, and 12 becomes the text "12" in the string
    // member. Null and object members ignore the value, and Null() turns the integer into null.
    // For a new key the variant's type decides: byte and currency are stored, while smallint,
    // single, OLE string and an empty variant create nothing.
    const struct {
        const wchar_t* Key;
        Variant Value;
        const wchar_t* Written;  // the member afterwards; nullptr: none
    } Writes[] = {
        {L"i", L"12", L"12"},
        {L"i", 7.6, L"8"},
        {L"f", 3, L"3"},
        {L"s", 12, L"\"12\""},
        {L"b", 0, L"false"},
        {L"n", 1, L"null"},
        {L"i", Null(), L"null"},
        {L"o", 1, L"{\"x\":1}"},
        {L"new", L"x", L"\"x\""},
        {L"new", 5, L"5"},
        {L"new", VarAsType(5, varByte), L"5"},
        {L"new", VarAsType(1.5, varCurrency), L"1.5"},
        {L"new", VarAsType(5, varSmallint), nullptr},
        {L"new", VarAsType(1.5, varSingle), nullptr},
        {L"new", VarAsType(L"x", varOleStr), nullptr},
        {L"new", Variant(), nullptr},
    };
    for (const auto& W : Writes) {
        const auto Copy = J->Clone();
        Copy->SetVariant(W.Key, W.Value);
        // Ancestor gives null when the write stored nothing. Mapping both sides to "(none)" keeps
        // this a comparison of strings and avoids dereferencing the missing member.
        const auto Member = Copy->Ancestor(W.Key);
        EXPECT_EQ(Member ? Written(*Member) : L"(none)", W.Written ? W.Written : L"(none)") << W.Key;
    }
    EXPECT_EQ(ErrorOf([&] { J->SetVariant(L"i", L"x"); }),
              L"Could not convert variant of type (UnicodeString) into type (Int64)");
    // The failed conversion leaves the old value in place.
    EXPECT_EQ(J->I(L"i"), 5);
}

// Compares two ways of storing the same variant. SetData takes fewer types than Add: a smallint 5
// leaves the object untouched but is appended to the array.
TEST(JSONFacade, VariantsByType) {
    // Separators chosen to be recognisable in the output. Dates follow them, giving 05.01.2024,
    // but 2.5 is still written with a point because JSON numbers must not depend on the locale.
    TFormatSettings German;
    German.DecimalSeparator = L',';
    German.DateSeparator = L'.';
    German.ShortDateFormat = L"dd/mm/yyyy";
    const TDateTime When = EncodeDate(2024, 1, 5) + EncodeTime(10, 20, 30, 0);
    const struct {
        Variant Value;
        const wchar_t* Object;  // what SetData stores; nullptr: nothing
        const wchar_t* Array;   // what Add appends
    } Cases[] = {
        {Null(), L"null", L"null"},
        {5, L"5", L"5"},
        {int64_t(1) << 40, L"1099511627776", L"1099511627776"},
        {VarAsType(5, varSmallint), nullptr, L"5"},
        {VarAsType(5, varShortInt), nullptr, L"5"},
        {VarAsType(5, varByte), nullptr, L"5"},
        {VarAsType(5, varWord), nullptr, L"5"},
        {VarAsType(5, varLongWord), nullptr, L"5"},
        {VarAsType(5, varUInt64), nullptr, L"5"},
        {2.5, L"2.5", L"2.5"},
        {VarAsType(2.5, varSingle), nullptr, L"2.5"},
        {VarAsType(2.5, varCurrency), L"2.5", L"2.5"},
        {VarFromDateTime(When), L"\"05.01.2024 10:20:30\"", L"\"05.01.2024 10:20:30\""},
        {VarFromDateTime(EncodeDate(2024, 1, 5)), L"\"05.01.2024\"", L"\"05.01.2024\""},
        {true, L"true", L"true"},
        {L"x", L"\"x\"", L"\"x\""},
        {VarAsType(L"x", varString), L"\"x\"", L"\"x\""},
        {VarAsType(L"x", varOleStr), nullptr, L"\"x\""},
        {Variant(), nullptr, nullptr},
    };
    for (const auto& C : Cases) {
        // The second member makes the order visible: a stored value lands after "z" under the new
        // spelling "K". When the type is refused, "k" must survive, so the old member may not be
        // dropped before the type is accepted.
        const auto J = CreateJsObject(L"{\"k\":0,\"z\":0}");
        J->SetData(L"K", C.Value, German);
        EXPECT_EQ(J->AsJSON(), C.Object ? L"{\"z\":0,\"K\":" + String(C.Object) + L"}" : L"{\"k\":0,\"z\":0}")
            << VarToStr(C.Value);
        const auto A = CreateJsArray(L"[]");
        A->Add(C.Value, German);
        EXPECT_EQ(A->AsJSON(), C.Array ? L"[" + String(C.Array) + L"]" : L"[]") << VarToStr(C.Value);
    }

    // Without format settings, the process-wide ones.
    const TFormatSettings Saved = FormatSettings;
    FormatSettings = German;
    const auto A = CreateJsArray(L"[]");
    A->Add(VarFromDateTime(When));
    CreateJsObject(L"{}")->SetData(L"k", 1);
    FormatSettings = Saved;
    EXPECT_EQ(A->S(0), L"05.01.2024 10:20:30");
}

TEST(JSONFacade, ObjectWalk) {
    const auto J = CreateJsObject(L"{\"a\":1,\"b\":[2]}");
    String Seen;
    // The cursor lives in the facade, so First must be called before the loop and EoF checked
    // before each CurrentKey or CurrentValue. After the last member Offset equals Count, here 2,
    // and CurrentKey raises.
    for (J->First(); !J->EoF(); J->Next()) Seen += J->CurrentKey() + L"=" + Written(*J->CurrentValue()) + L";";
    EXPECT_EQ(Seen, L"a=1;b=[2];");
    EXPECT_EQ(J->Offset(), 2);
    EXPECT_EQ(J->Count(), 2);
    EXPECT_THROW(J->CurrentKey(), EListError);
    EXPECT_EQ(CreateJsObject(L"{}")->Offset(), 0);

    String Enumerated;
    // MoveNext has to succeed before GetCurrent is used. Index counts from 0, hence "a0b1" for the
    // two members.
    for (auto E = J->GetEnumerator(); E.MoveNext();) Enumerated += E.GetCurrent()->GetName() + IntToStr(E.Index);
    EXPECT_EQ(Enumerated, L"a0b1");
    String Elements;
    for (auto E = J->A(L"b")->GetEnumerator(); E.MoveNext();) Elements += Written(*E.GetCurrent());
    EXPECT_EQ(Elements, L"2");
    EXPECT_EQ(&J->T(), dynamic_cast<TJsObject*>(J.get()));
}

TEST(JSONFacade, WhereDeleteSort) {
    // Testing against 0 rather than 1 also holds for negative odd numbers, whose remainder in C++
    // is -1.
    const auto Odd = [](const std::shared_ptr<ICast>& V) { return V->AsInteger() % 2 != 0; };
    const auto Always = [](const std::shared_ptr<ICast>&) { return true; };
    // The sign of the difference gives the order, negative meaning that L comes first. The
    // narrowing is harmless for the single digits sorted here.
    const auto Ascending = [](const std::shared_ptr<ICast>& L, const std::shared_ptr<ICast>& R) {
        return static_cast<int32_t>(L->AsInteger() - R->AsInteger());
    };

    const auto J = CreateJsObject(L"{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"o\":{\"k\":0}}");
    String Names;
    // The predicate rejects everything and serves just to record the names, showing that members
    // are visited in document order.
    J->Where([&](const std::shared_ptr<ICast>& V) {
        Names += V->Name();
        return false;
    });
    EXPECT_EQ(Names, L"abcdo");
    // The object member "o" is asked as well; its AsInteger is 0, so it is left out rather than
    // raising.
    EXPECT_EQ(J->Where(Odd)->AsJSON(), L"{\"a\":1,\"c\":3}");
    EXPECT_EQ(J->Where(nullptr)->AsJSON(), L"{}");
    const auto All = J->Where(Always);
    EXPECT_EQ(All->AsJSON(), J->AsJSON());
    // The filtered result is a new object around the same nodes, so this write through All reaches
    // J too.
    All->O(L"o")->SetInteger(L"k", 5);
    EXPECT_EQ(J->O(L"o")->I(L"k"), 5);
    // "b" and "c" are neighbours on purpose: removing one must not make the walk skip the next.
    // Delete returns the facade it was called on, so calls can be chained.
    EXPECT_EQ(J->Delete([](const std::shared_ptr<ICast>& V) { return V->Name() == L"b" || V->Name() == L"c"; }), J);
    EXPECT_EQ(J->AsJSON(), L"{\"a\":1,\"d\":4,\"o\":{\"k\":5}}");
    J->Sort([](const std::shared_ptr<ICast>& L, const std::shared_ptr<ICast>& R) {
        return CompareText(R->Name(), L->Name());
    });
    EXPECT_EQ(J->AsJSON(), L"{\"o\":{\"k\":5},\"d\":4,\"a\":1}");

    const auto A = CreateJsArray(L"[5,3,4,1,2]");
    EXPECT_EQ(A->Where(Odd)->AsJSON(), L"[5,3,1]");
    A->Sort(Ascending);
    EXPECT_EQ(A->AsJSON(), L"[1,2,3,4,5]");
    // A null comparison is accepted and leaves the order alone.
    A->Sort(nullptr);
    EXPECT_EQ(A->Delete(Odd), A);
    EXPECT_EQ(A->AsJSON(), L"[2,4]");
    // One node added twice occupies two positions, and both have to go, so removal cannot stop at
    // the first match.
    const auto Shared = std::make_shared<TJSONInteger>(7);
    A->Add(Shared);
    A->Add(Shared);
    A->Delete([](const std::shared_ptr<ICast>& V) { return V->AsInteger() == 7; });
    EXPECT_EQ(A->AsJSON(), L"[2,4]");

    // Removals made before a callback raised stay made.
    const auto B = CreateJsArray(L"[1,2,3]");
    // 1 is already removed when the callback raises on 2, and 3 is not reached, which leaves
    // [2,3].
    EXPECT_THROW(B->Delete([](const std::shared_ptr<ICast>& V) {
        if (V->AsInteger() == 2) throw EAbort(L"stop");
        return true;
    }),
                 EAbort);
    EXPECT_EQ(B->AsJSON(), L"[2,3]");
}

TEST(JSONFacade, Adding) {
    const auto A = CreateJsArray(L"[]");
    const auto O = CreateJsObject(L"{\"k\":1}");
    // The object is added by reference: setting "k" to 2 afterwards changes what the array writes.
    A->Add(O);
    A->Add(CreateJsArray(L"[true]"));
    A->Add(std::make_shared<TJSONRaw>(L"raw"));
    O->SetInteger(L"k", 2);
    EXPECT_EQ(A->AsJSON(), L"[{\"k\":2},[true],raw]");
    EXPECT_EQ(A->Length(), 3);
    EXPECT_EQ(ErrorOf([&] { A->Add(std::shared_ptr<IJSONAncestor>()); }), L"No JSON value given");
    // A facade that wraps a plain 5 has no container to add and is refused like a null pointer,
    // unlike in SetObject.
    EXPECT_EQ(ErrorOf([&] { A->Add(CreateJsObject(L"5")); }), L"No JSON value given");
    EXPECT_EQ(ErrorOf([&] { O->Add(L"x", nullptr); }), L"No JSON value given");
    // With three elements the last valid index is 2, so 3 is the first one that must raise.
    EXPECT_THROW(A->Delete(3), EListError);
    EXPECT_EQ(&A->T(), dynamic_cast<TJsArray*>(A.get()));
}

// Raw text is written without quotes or checks, so 1+1 ends up in the output although it is not
// valid JSON.
TEST(JSONFacade, RawMembers) {
    const auto J = CreateJsObject(L"{\"s\":\"x\",\"n\":null}");
    J->SetRaw(L"r", L"1+1");
    EXPECT_EQ(J->Raw(L"r"), L"1+1");
    EXPECT_EQ(J->S(L"r"), L"1+1");
    EXPECT_EQ(J->GetType(L"r"), varString);
    EXPECT_EQ(J->Raw(L"missing"), L"");
    EXPECT_EQ(J->Raw(L"n"), L"");
    // The reverse does not hold: an ordinary string cannot be read as raw, while missing and null
    // members give empty text.
    EXPECT_EQ(ErrorOf([&] { J->Raw(L"s"); }), L"Invalid class typecast");

    // A raw member is a string to every reader and writer of text, and
    // stays raw.
    TCast View(J->Self()->Get(L"r"));
    EXPECT_EQ(View.AsString(), L"1+1");
    View.SetAsString(L"2*3");
    EXPECT_EQ(J->V(L"r").AsString(), L"2*3");
    J->Ancestor(L"r")->SetAsVariant(L"4-4");
    EXPECT_EQ(J->Ancestor(L"r")->AsVariant().AsString(), L"4-4");
    EXPECT_EQ(J->AsJSON(), L"{\"s\":\"x\",\"n\":null,\"r\":4-4}");
}

TEST(JSONFacade, CloneAndSave) {
    const auto J = CreateJsObject(L"{\"a\":[1],\"t\":\"\u00e9\u4e2d\"}");
    const auto Copy = J->Clone();
    // Adding to the nested array of the copy must not show in J, which proves that the clone is
    // deep.
    Copy->A(L"a")->Add(2);
    EXPECT_EQ(J->AsJSON(), L"{\"a\":[1],\"t\":\"\u00e9\u4e2d\"}");
    EXPECT_EQ(CreateJsArray(L"[1]")->Clone()->AsJSON(), L"[1]");

    TMemoryStream Stream;
    // A byte already in the stream shows that SaveTo writes from the current position instead of
    // rewinding, and the second save then follows directly after the first.
    Stream.Write("<", 1);
    J->SaveTo(&Stream, false, false);
    CreateJsArray(L"[1]")->SaveTo(&Stream, false, false);
    const std::string Saved(static_cast<const char*>(Stream.Memory()), static_cast<size_t>(Stream.Size()));
    // The output uses one byte per character here: U+00E9 fits as \xe9, while U+4E2D has no such
    // form and becomes a question mark.
    EXPECT_EQ(Saved, "<{\"a\":[1],\"t\":\"\xe9?\"}[1]");

    const TTempFolder Folder;
    J->SaveTo(Folder.Path(L"saved.json"), true, false);
    // Binary mode keeps the carriage returns, which text mode would strip on Windows, so the exact
    // line ends can be compared.
    std::ifstream In(Folder.NativePath() / "saved.json", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Text, "{\r\n  \"a\":  \r\n  [\r\n    1  \r\n  ],\r\n  \"t\":\"\xe9?\"\r\n}");
    // The parent folder does not exist and SaveTo does not create it, so the file cannot be
    // opened.
    EXPECT_THROW(J->SaveTo(Folder.Path(L"none") + PathDelim + L"saved.json", false, false), EFCreateError);
}

TEST(JSONFacade, CastView) {
    const auto A = CreateJsArray(
        L"[\"42\",2.5,3.0,-7,null,true,{\"k\":1},[1],\"2024-01-05\",\"10:00:00\","
        L"\"2024-01-05T12:00:00\"]");
    // Builds a new view on every call, but over the node in the tree. That is why a write through
    // one view is seen by the next and by A.
    const auto View = [&](int32_t Index) { return std::make_shared<TCast>(A->Ancestor(Index)); };
    // AsString and AsInteger do not raise for any of these kinds; where no conversion fits they
    // give empty text or 0. A float converts when it is whole, so 3.0 gives 3 but 2.5 gives 0.
    // Dates are day counts, making 2024-01-05 45296, and ten o'clock is 10/24 of a day.
    const struct {
        int32_t Index;
        TDataType Type;
        const wchar_t* AsString;
        int64_t AsInteger;
    } Cases[] = {
        {0, dtString, L"42", 42},
        {1, dtFloat, L"2.5", 0},
        {2, dtFloat, L"3", 3},
        {3, dtInteger, L"-7", -7},
        {4, dtNull, L"", 0},
        {5, dtBoolean, L"True", 0},
        {6, dtObject, L"", 0},
        {7, dtArray, L"", 0},
        {8, dtDate, L"45296", 45296},
        {9, dtTime, L"0.416666666666667", 0},
        {10, dtDateTime, L"05/01/2024 12:00:00", 0},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(View(C.Index)->DataType(), C.Type) << C.Index;
        EXPECT_EQ(View(C.Index)->AsString(), C.AsString) << C.Index;
        EXPECT_EQ(View(C.Index)->AsInteger(), C.AsInteger) << C.Index;
        EXPECT_EQ(View(C.Index)->Name(), L"") << C.Index;
    }
    EXPECT_EQ(View(8)->AsVariant(), Variant(EncodeDate(2024, 1, 5)));
    EXPECT_EQ(View(10)->AsVariant(), VarFromDateTime(EncodeDate(2024, 1, 5) + 0.5));
    EXPECT_EQ(View(1)->AsFloat(), 2.5);
    EXPECT_EQ(View(3)->AsFloat(), -7);
    EXPECT_EQ(View(6)->AsObject()->I(L"k"), 1);
    EXPECT_EQ(View(7)->AsArray()->I(0), 1);
    EXPECT_EQ(View(8)->AsDate(), EncodeDate(2024, 1, 5));
    EXPECT_EQ(View(9)->AsTime(), EncodeTime(10, 0, 0, 0));
    EXPECT_EQ(View(10)->ToString(false, false), L"\"2024-01-05T12:00:00.000\"");
    // The other typed accessors demand the exact kind. The string "42" converts through AsInteger
    // but refuses AsFloat, and a date refuses AsDateTime.
    for (const auto& Wrong : std::initializer_list<std::function<void()>>{
             [&] { View(0)->AsBoolean(); }, [&] { View(0)->AsFloat(); }, [&] { View(0)->AsObject(); },
             [&] { View(6)->AsArray(); }, [&] { View(8)->AsDateTime(); }, [&] { View(0)->SetAsInteger(1); },
             [&] { View(3)->SetAsFloat(1); }, [&] { View(9)->SetAsDate(1); }})
        EXPECT_EQ(ErrorOf(Wrong), L"Invalid class typecast");

    // Writes change the node in the tree.
    View(3)->SetAsInteger(8);
    // SetAsVariant keeps the node's kind, so 5 is stored as "5" in the string and 0 as false in
    // the boolean. The object and null nodes are written to as well, and stay as they were.
    View(0)->SetAsVariant(5);
    View(1)->SetAsVariant(L"1.25");
    View(5)->SetAsVariant(0);
    View(8)->SetAsVariant(VarFromDateTime(EncodeDate(2023, 12, 31)));
    View(10)->SetAsVariant(L"31/12/2023 06:00:00");
    View(6)->SetAsVariant(1);
    View(4)->SetAsVariant(1);
    EXPECT_EQ(A->AsJSON(),
              L"[\"5\",1.25,3,8,null,false,{\"k\":1},[1],\"2023-12-31\",\"10:00:00.000\","
              L"\"2023-12-31T06:00:00.000\"]");
    EXPECT_EQ(ErrorOf([&] { View(3)->SetAsVariant(L"x"); }),
              L"Could not convert variant of type (UnicodeString) into type (Int64)");

    // A view over nothing.
    const TCast Nothing{std::shared_ptr<IJSONAncestor>()};
    EXPECT_EQ(Nothing.DataType(), dtNil);
    EXPECT_EQ(Nothing.AsString(), L"");
    EXPECT_EQ(Nothing.AsInteger(), 0);
    EXPECT_TRUE(VarIsNull(Nothing.AsVariant()));
    EXPECT_EQ(Nothing.AsObject(), nullptr);
    EXPECT_EQ(Nothing.ToString(true, false), L"");
    // Passing means not raising; with no node behind the view, the write has nowhere to go.
    TCast{std::shared_ptr<IJSONAncestor>()}.SetAsInteger(1);

    // Get returns the name and value pair, which is where Name comes from; the array elements
    // above have none.
    const auto Pair = CreateJsObject(L"{\"name\":1}")->Self()->Get(0);
    EXPECT_EQ(TCast(Pair).Name(), L"name");
    EXPECT_EQ(CreateJsObject(L"{\"a\":1}")->Cast()->ToString(false, false), L"{\"a\":1}");
}

TEST(JSONFacade, Expressions) {
    const auto J = CreateJsObject(L"{\"a\":{\"b\":[10,20]},\"n\":null,\"i\":5}");
    // Check reports malformed expressions as not found instead of raising, and a member holding
    // null counts as found. The index 4294967296 is 2 to the power 32: cut down to 32 bits it
    // would become 0 and wrongly match the existing first element.
    const struct {
        const wchar_t* Expr;
        bool Found;
    } Checks[] = {
        {L"a.b[1]", true}, {L"n", true},       {L"a.c", false},     {L"a.b.c", false},           {L"a[", false},
        {L"#", false},     {L"a.b[2]", false}, {L"a.b[-1]", false}, {L"a.b[4294967296]", false}, {L"a.b[i]", false}};
    for (const auto& C : Checks) EXPECT_EQ(J->Check(C.Expr), C.Found) << C.Expr;

    // The result is a live view of the member, so setting it to 6 changes J.
    const auto I = J->GetExpr(L"i");
    EXPECT_EQ(I->DataType(), dtInteger);
    EXPECT_EQ(I->AsInteger(), 5);
    I->SetAsInteger(6);
    EXPECT_EQ(J->I(L"i"), 6);
    EXPECT_EQ(J->GetExpr(L"a.b[0]")->AsInteger(), 10);
    EXPECT_EQ(J->GetExpr(L"missing")->DataType(), dtNil);
    // Unlike Check, GetExpr lets the error out when a path continues into an array by name. Column
    // 5 is where "c" stands in a.b.c. A plain unknown name is no error and gives dtNil.
    EXPECT_EQ(ErrorOf([&] { J->GetExpr(L"a.b.c"); }), L"\"Integer\" expected but \"\" found. (Line: 1 Col: 5)");
}

}  // namespace
