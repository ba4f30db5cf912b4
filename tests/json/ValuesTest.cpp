/*
 * Pins down how the JSON value classes behave in memory: the data type and null mark they report,
 * how objects find and replace members, what lists do with bad indexes, how arrays tell elements
 * apart, and how enumeration and sorting work. The trees are built by hand without the parser,
 * changed through their own methods, and compared mostly as compact text from Written or as the
 * joined names from Names. The tests share no state, but the steps within a test build on one
 * another, so their order matters.
 */
#include "json/Values.h"

#include <gtest/gtest.h>

#include "json/Dates.h"
#include "tests/json/Written.h"

namespace {

std::shared_ptr<IJSONAncestor> Int(int64_t Value) { return std::make_shared<TJSONInteger>(Value); }

// The cast is dereferenced unchecked, so the value must be an integer; an empty pointer or another
// kind has no IJSONInteger to read.
int64_t IntOf(const std::shared_ptr<IJSONAncestor>& Value) {
    return std::dynamic_pointer_cast<IJSONInteger>(Value)->Value();
}

// Every name is followed by a semicolon, the last included, so one comparison checks names, order
// and count together; an empty object gives an empty text.
String Names(const IJSONObject& Object) {
    String Result;
    for (auto E = Object.GetEnumerator(); E.MoveNext();) Result += E.GetCurrent()->Name() + L";";
    return Result;
}

// A value class of its own: none of the library's kinds.
class TForeign : public TJSONAncestor {};

// Raw text reports dtString even when it spells a number, and TJSONNull counts as null although it
// is built with false here.
TEST(JSONValues, DataTypeByClass) {
    struct {
        std::shared_ptr<IJSONAncestor> Value;
        TDataType Type;
        bool IsNull;
    } const Cases[] = {
        {std::make_shared<TJSONNull>(false), dtNull, true},
        {std::make_shared<TJSONBoolean>(true), dtBoolean, false},
        {std::make_shared<TJSONString>(L"s"), dtString, false},
        {std::make_shared<TJSONRaw>(L"1"), dtString, false},
        {Int(1), dtInteger, false},
        {std::make_shared<TJSONFloat>(1.5), dtFloat, false},
        {std::make_shared<TJSONObject>(), dtObject, false},
        {std::make_shared<TJSONArray>(), dtArray, false},
        {std::make_shared<TJSONDateTime>(1.5, JSONDateTimeFormat), dtDateTime, false},
        {std::make_shared<TJSONDate>(1.0, JSONDateFormat), dtDate, false},
        {std::make_shared<TJSONTime>(0.5, JSONTimeFormat), dtTime, false},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(C.Value->DataType(), C.Type) << Written(*C.Value);
        EXPECT_EQ(C.Value->IsNull(), C.IsNull) << Written(*C.Value);
    }

    // Only DataType throws for an unknown class; IsNull answers false and writing yields an empty
    // text, not null.
    const TForeign Foreign;
    try {
        Foreign.DataType();
        ADD_FAILURE() << "no error";
    } catch (const EJsonException& E) {
        EXPECT_EQ(E.Message, L"Unknown JSON Type");
    }
    EXPECT_FALSE(Foreign.IsNull());
    EXPECT_EQ(Written(Foreign), L"");

    // Interfaces are told apart.
    const std::shared_ptr<IJSONAncestor> Raw = std::make_shared<TJSONRaw>(L"x");
    // Raw text answers to both interfaces but a string only to IJSONString, so code that must tell
    // them apart has to ask for IJSONRaw.
    EXPECT_NE(std::dynamic_pointer_cast<IJSONRaw>(Raw), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IJSONString>(Raw), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<IJSONRaw>(std::shared_ptr<IJSONAncestor>(std::make_shared<TJSONString>(L"x"))),
              nullptr);
}

TEST(JSONValues, NullMarks) {
    const auto Number = std::make_shared<TJSONInteger>(3);
    Number->SetNull();
    // Setting a value does not lift the null mark: the number holds 5 and still counts as null.
    Number->SetValue(5);
    EXPECT_TRUE(Number->IsNull());
    EXPECT_EQ(Number->Value(), 5);

    const auto Object = std::make_shared<TJSONObject>();
    const auto Array = std::make_shared<TJSONArray>();
    EXPECT_FALSE(Object->IsNull());
    EXPECT_FALSE(Array->IsNull());
    Object->SetNull();
    Array->SetNull();
    EXPECT_TRUE(Object->IsNull());
    EXPECT_TRUE(Array->IsNull());

    // The payload of a container is a reference of its own, not its content.
    const auto Pair = std::make_shared<TJSONPair>(L"p", nullptr);
    Object->SetValue(Pair);
    EXPECT_EQ(Object->Value(), Pair);
    EXPECT_EQ(Object->Count(), 0);
}

TEST(JSONValues, ObjectLookUpAndReplace) {
    TJSONObject Object;
    Object.AddPair(L"a", Int(1));
    Object.AddPair(L"key", Int(2));
    Object.AddPair(L"b", Int(3));
    const auto Key = std::make_shared<TJSONPair>(L"Key", Int(4));
    // The new name matches "key" without regard to case, so the old pair goes and the new one is
    // appended instead of taking its place: a;key;b becomes a;b;Key.
    Object.AddPair(Key);
    EXPECT_EQ(Names(Object), L"a;b;Key;");
    EXPECT_EQ(Object.Get(L"KEY"), Key);
    EXPECT_EQ(Written(Object), L"{\"a\":1,\"b\":3,\"Key\":4}");

    // Only ASCII letters fold.
    Object.AddPair(L"\u00c9t\u00e9", Int(5));
    // The accented capital and small letter stay different, so this look-up fails, while the next
    // one differs only in T against t and succeeds.
    EXPECT_EQ(Object.Get(L"\u00e9t\u00e9"), nullptr);
    EXPECT_NE(Object.Get(L"\u00c9T\u00e9"), nullptr);

    // A renamed pair is not checked against the others; the first one wins.
    Object.Get(L"b")->SetName(L"A");
    EXPECT_EQ(Object.Get(L"a")->JSONValue(), Object.Get(0)->JSONValue());
    EXPECT_EQ(Object.Count(), 4);

    // An unknown name is ignored. After Key is removed by instance, L"a" matches both the first
    // pair and the renamed one; only the first goes, so A survives.
    Object.Remove(L"missing");
    Object.Remove(Key);
    Object.Remove(L"a");
    EXPECT_EQ(Names(Object), L"A;\u00c9t\u00e9;");
    // An object ignores an index equal to its count; an array throws for the same call, as
    // IndexRules checks.
    Object.Remove(Object.Count());
    EXPECT_EQ(Object.Count(), 2);
    Object.Remove(0);
    EXPECT_EQ(Names(Object), L"\u00c9t\u00e9;");
}

TEST(JSONValues, IndexRules) {
    TJSONObject Object;
    TJSONArray Array;
    EXPECT_EQ(Object.Get(0), nullptr);
    EXPECT_EQ(Array.Get(0), nullptr);
    Object.AddPair(L"a", Int(1));
    Array.Add(Int(1));
    EXPECT_NE(Object.Get(0), nullptr);
    EXPECT_EQ(Object.Get(1), nullptr);
    EXPECT_EQ(Array.Get(1), nullptr);

    // Reading past the end gives null, but a negative index throws in both containers.
    // Array.Remove(1) throws too, since the array holds a single element at index 0.
    EXPECT_THROW(Object.Get(-1), EListError);
    EXPECT_THROW(Object.Remove(-1), EListError);
    EXPECT_THROW(Array.Get(-1), EListError);
    EXPECT_THROW(Array.SetIndex(-1, Int(0)), EListError);
    EXPECT_THROW(Array.Remove(-1), EListError);
    EXPECT_THROW(Array.Remove(1), EListError);

    Array.SetIndex(1, Int(9));  // never appends
    EXPECT_EQ(Written(Array), L"[1]");
    Array.SetIndex(0, Int(7));
    EXPECT_EQ(Written(Array), L"[7]");
    Array.Remove(0);
    EXPECT_EQ(Array.Count(), 0);
}

TEST(JSONValues, ArrayElementsAreInstances) {
    TJSONArray Array;
    const auto Shared = Int(2);
    Array.Add(Int(2));
    Array.Add(Shared);
    Array.Add(nullptr);
    Array.Add(Shared);
    // Identity decides, not value: the element at index 0 is also 2 but another instance, so index
    // 1 is removed and the second Shared moves from index 3 to index 2.
    Array.Remove(Shared);  // the first identical instance only
    EXPECT_EQ(Written(Array), L"[2,null,2]");
    EXPECT_EQ(Array.Get(2), Shared);

    TJSONArray Other;
    Other.Add(Shared);
    // Both arrays hold the same instance, so the 8 shows in each, while the separate 2 at index 0
    // stays as it was.
    std::dynamic_pointer_cast<IJSONInteger>(Shared)->SetValue(8);
    EXPECT_EQ(Written(Array), L"[2,null,8]");
    EXPECT_EQ(Written(Other), L"[8]");

    // An empty pointer matches the element that was added as nullptr.
    Array.Remove(std::shared_ptr<IJSONAncestor>());
    EXPECT_EQ(Written(Array), L"[2,8]");
    Array.Clear();
    EXPECT_EQ(Array.Count(), 0);
}

TEST(JSONValues, Enumerators) {
    TJSONArray Array;
    auto Empty = Array.GetEnumerator();
    // An enumerator starts before the first element, so MoveNext must succeed before GetCurrent is
    // called; on an empty list the index stays at -1.
    EXPECT_EQ(Empty.Index, -1);
    EXPECT_FALSE(Empty.MoveNext());
    EXPECT_EQ(Empty.Index, -1);

    for (int64_t I = 1; I <= 3; ++I) Array.Add(Int(I));
    String Seen;
    for (auto E = Array.GetEnumerator(); E.MoveNext();) Seen += Written(*E.GetCurrent());
    EXPECT_EQ(Seen, L"123");

    // The enumerator reads the list as it is at each step.
    auto E = Array.GetEnumerator();
    ASSERT_TRUE(E.MoveNext());
    // Removing from the back keeps index 1 valid for the second call. One element is left, the one
    // the enumerator already stands on, so there is no next; after Clear even that position is
    // gone and reading it throws.
    Array.Remove(2);
    Array.Remove(1);
    EXPECT_FALSE(E.MoveNext());
    Array.Clear();
    EXPECT_THROW(E.GetCurrent(), EListError);
}

TEST(JSONValues, Sorting) {
    TJSONObject Object;
    for (const wchar_t* Name : {L"c", L"a", L"d", L"b"}) Object.AddPair(Name, Int(0));
    Object.Sort(
        [](const IJSONObject::TPair& L, const IJSONObject::TPair& R) { return CompareText(L->Name(), R->Name()); });
    EXPECT_EQ(Names(Object), L"a;b;c;d;");

    TJSONArray Array;
    for (const int64_t V : {5, 3, 9, 1, 3}) Array.Add(Int(V));
    Array.Sort([](const IJSONArray::TItem& L, const IJSONArray::TItem& R) {
        // Narrowing the difference to 32 bits keeps its sign only because the values here are
        // small; a difference beyond the int32_t range could come out with the wrong sign.
        return static_cast<int32_t>(IntOf(L) - IntOf(R));
    });
    EXPECT_EQ(Written(Array), L"[1,3,3,5,9]");

    // A comparison that contradicts itself leaves the elements in place,
    // in some order.
    for (int64_t V = 0; V < 100; ++V) Array.Add(Int(V % 7));
    // Answering -1 for every pair claims that each element precedes the other, an order std::sort
    // does not allow. No sequence can be expected, so only the count, 5 + 100, and the sum are
    // checked.
    Array.Sort([](const IJSONArray::TItem&, const IJSONArray::TItem&) { return -1; });
    EXPECT_EQ(Array.Count(), 105);
    int64_t Sum = 0;
    for (auto E = Array.GetEnumerator(); E.MoveNext();) Sum += IntOf(E.GetCurrent());
    // The first five add up to 1+3+3+5+9 = 21. The remainders of 0 to 99 make 14 full rounds of 0
    // to 6, 14 * 21 = 294, and then 0 and 1, giving 295.
    EXPECT_EQ(Sum, 21 + 295);
}

}  // namespace
