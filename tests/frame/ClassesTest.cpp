/*
 * Exercises the pointer list, the string list, the streams and the component ownership of
 * frame/Classes.h with GoogleTest, mostly by running a sequence of calls and comparing the outcome
 * with values written out in the test. String lists are flattened into vectors, so content and
 * order are checked in one comparison. Failures are checked by exception class and exact message.
 * Many tests run their steps on one object, so a later expectation depends on the steps before it.
 * Component tests use a probe that writes into a shared log, which shows the order of frees and
 * notifications. File tests work in a temporary folder of their own.
 */
#include "frame/Classes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <system_error>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs Call and checks that it raises E with exactly Message.
template <class E>
void ExpectError(const std::function<void()>& Call, const String& Message) {
    // An exception derived from E is accepted as well, since it is caught by reference. One of an
    // unrelated type is not caught here and leaves the helper, so GoogleTest reports it as a
    // failure of the whole test.
    try {
        Call();
        ADD_FAILURE() << "no error, expected " << Message;
    } catch (const E& X) {
        EXPECT_EQ(X.Message, Message);
    }
}

// Copies the strings in index order, so that one comparison covers the count, the order and the
// exact case of the letters, and a failure prints the whole list.
std::vector<String> Lines(const TStrings& List) {
    std::vector<String> Result;
    for (int32_t I = 0; I < List.Count(); ++I) Result.push_back(List[I]);
    return Result;
}

// The length comes from size(), so zero bytes inside Bytes are written too and no terminator is
// added. A literal holding a zero byte must be passed as a UTF8String with its length, or the
// conversion stops at that byte.
void WriteBytes(TStream& Stream, const UTF8String& Bytes) {
    Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

// ---- TList ------------------------------------------------------------------

TEST(ListTest, EditsMovesAndSorts) {
    int V[5] = {};
    // The pointers are added out of order and must end up as V[0] to V[4]: the adds give 1 3, the
    // inserts then 0 1 3, 0 1 3 4 and 0 1 2 3 4. Insert(3, ...) on three items shows that the
    // index may equal Count, which appends.
    TList List;
    EXPECT_EQ(List.Add(&V[1]), 0);
    EXPECT_EQ(List.Add(&V[3]), 1);
    List.Insert(0, &V[0]);
    List.Insert(3, &V[4]);
    List.Insert(2, &V[2]);
    ASSERT_EQ(List.Count(), 5);
    for (int I = 0; I < 5; ++I) EXPECT_EQ(List[I], &V[I]);
    EXPECT_EQ(List.First(), &V[0]);
    EXPECT_EQ(List.Last(), &V[4]);

    // The target of Move is the index the item has afterwards: 0 goes to the very end and the
    // others close up. The remarks on these lines give the indexes into V after each call.
    List.Move(0, 4);          // 1 2 3 4 0
    List.Exchange(0, 1);      // 2 1 3 4 0
    List.SetItems(3, &V[3]);  // 2 1 3 3 0
    EXPECT_EQ(List.IndexOf(&V[3]), 2);
    EXPECT_EQ(List.Remove(&V[3]), 2);  // the first one only
    EXPECT_EQ(List.IndexOf(&V[3]), 2);
    // V[4] was overwritten by SetItems, so removing it finds nothing and gives -1 instead of an
    // error. Extract returns the pointer itself, or null once it is gone; the list is then 2 3 0.
    EXPECT_EQ(List.Remove(&V[4]), -1);
    EXPECT_EQ(List.Extract(&V[1]), &V[1]);
    EXPECT_EQ(List.Extract(&V[1]), nullptr);
    List.Delete(0);  // 3 0
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List[0], &V[3]);
    EXPECT_EQ(List[1], &V[0]);

    // Sorting by the pointed-to values, with duplicates and a reversed start.
    std::vector<int> Values = {5, 3, 9, 1, 3, 7, 0, 8, 2, 6, 4, 3};
    List.Clear();
    // The list holds addresses of the vector's elements, so Values must not grow or be destroyed
    // while the list is in use.
    for (int& X : Values) List.Add(&X);
    List.Sort([](void* A, void* B) { return *static_cast<int*>(A) - *static_cast<int*>(B); });
    for (int32_t I = 1; I < List.Count(); ++I)
        EXPECT_LE(*static_cast<int*>(List[I - 1]), *static_cast<int*>(List[I])) << I;
    EXPECT_EQ(List.Count(), static_cast<int32_t>(Values.size()));
}

// With one item held, index 1 is past the end for reading and deleting, while Insert fails only
// from 2 on. Move and Exchange report the bad one of their two indexes. On an empty list First
// reports index 0 and Last reports -1, that is Count - 1.
TEST(ListTest, IndexErrors) {
    int V = 0;
    TList List;
    List.Add(&V);
    struct {
        std::function<void()> Call;
        int Index;
    } const Cases[] = {
        {[&] { List.Items(1); }, 1},       {[&] { List.Items(-1); }, -1},      {[&] { List.Insert(2, &V); }, 2},
        {[&] { List.Delete(1); }, 1},      {[&] { List.SetItems(5, &V); }, 5}, {[&] { List.Move(0, 1); }, 1},
        {[&] { List.Exchange(0, 3); }, 3}, {[&] { TList().First(); }, 0},      {[&] { TList().Last(); }, -1},
    };
    for (const auto& C : Cases) ExpectError<EListError>(C.Call, Format(L"List index out of bounds (%d)", C.Index));
    EXPECT_EQ(List.Count(), 1);
}

// ---- TStringList --------------------------------------------------------------

TEST(StringListTest, SortedWithDuplicates) {
    // Five strings are added: b, a, B, c, a. Compared without case, B equals b and the second a
    // equals the first. dupIgnore drops both. dupAccept puts a new equal string before those held,
    // so B stands before b. IndexOfNew is where "bb" then lands, just before c: 2 of three
    // strings, 4 of five.
    struct {
        TDuplicates Duplicates;
        std::vector<String> Expected;
        int32_t IndexOfNew;
    } const Cases[] = {
        {dupIgnore, {L"a", L"b", L"c"}, 2},
        {dupAccept, {L"a", L"a", L"B", L"b", L"c"}, 4},
    };
    for (const auto& C : Cases) {
        TStringList List;
        List.SetSorted(true);
        List.SetDuplicates(C.Duplicates);
        for (const wchar_t* S : {L"b", L"a", L"B", L"c", L"a"}) List.Add(S);
        EXPECT_EQ(Lines(List), C.Expected) << C.Duplicates;
        EXPECT_EQ(List.Add(L"bb"), C.IndexOfNew) << C.Duplicates;
    }

    TStringList List;
    List.SetSorted(true);
    List.SetDuplicates(dupError);
    // With dupError an equal string raises instead of being dropped, and case makes no difference.
    // Insert and Put are refused on a sorted list whatever the string, because they name a
    // position that the order has to decide. After all three errors the list is unchanged.
    List.Add(L"b");
    ExpectError<EListError>([&] { List.Add(L"B"); }, L"String list does not allow duplicates");
    ExpectError<EListError>([&] { List.Insert(0, L"a"); }, L"Operation not allowed on sorted list");
    ExpectError<EListError>([&] { List.Put(0, L"a"); }, L"Operation not allowed on sorted list");
    EXPECT_EQ(Lines(List), std::vector<String>{L"b"});
}

// Checks AddSortedObjects against a plain loop of AddObject, in sorted and unsorted lists and with
// duplicates accepted or ignored. The list filled one by one supplies the expected result, so no
// order is written out here. In the sorted, accepting case it comes to a/5 B/6 b/1 c/7 d/8 d/4 D/2
// f/3 g/9.
TEST(StringListTest, SortedObjectsLandWhereAddObjectPutsThem) {
    // Strings with their objects, so that equal strings are told apart.
    const auto Entries = [](const TStringList& List) {
        std::vector<String> Result;
        for (int32_t I = 0; I < List.Count(); ++I)
            Result.push_back(List[I] + L"/" +
                             IntToStr(static_cast<int32_t>(reinterpret_cast<intptr_t>(List.Objects(I)))));
        return Result;
    };
    // The objects are small numbers cast to pointers, so they serve as labels only. The test
    // relies on the list neither dereferencing nor freeing them.
    const auto Object = [](intptr_t N) { return reinterpret_cast<TObject*>(N); };
    const std::pair<const wchar_t*, intptr_t> Held[] = {{L"b", 1}, {L"D", 2}, {L"f", 3}, {L"d", 4}};
    // Sorted, none equal to another; "B" and "d" equal strings held.
    const std::pair<const wchar_t*, intptr_t> Added[] = {{L"a", 5}, {L"B", 6}, {L"c", 7}, {L"d", 8}, {L"g", 9}};
    for (const bool Sorted : {true, false}) {
        for (const TDuplicates Duplicates : {dupAccept, dupIgnore}) {
            TStringList OneByOne, AtOnce;
            for (TStringList* List : {&OneByOne, &AtOnce}) {
                List->SetSorted(Sorted);
                List->SetDuplicates(Duplicates);
                for (const auto& [S, N] : Held) List->AddObject(S, Object(N));
            }
            // Items has to be filled in ascending order. It is built again for every combination,
            // because AddSortedObjects leaves the vector it is given empty, as checked below.
            std::vector<std::pair<String, TObject*>> Items;
            for (const auto& [S, N] : Added) {
                OneByOne.AddObject(S, Object(N));
                Items.emplace_back(S, Object(N));
            }
            AtOnce.AddSortedObjects(Items);
            EXPECT_EQ(Entries(AtOnce), Entries(OneByOne)) << Sorted << Duplicates;
            EXPECT_TRUE(Items.empty());
        }
    }
}

TEST(StringListTest, FindIndexOfAndCaseSensitivity) {
    TStringList List;
    List.SetText(L"pear\r\nApple\r\nfig\r\nbanana\r\n");
    EXPECT_EQ(List.IndexOf(L"FIG"), 2);  // unsorted: linear, case-insensitive
    // Turning sorting on reorders the strings already held; the Find cases below depend on that
    // order.
    List.SetSorted(true);
    EXPECT_EQ(Lines(List), (std::vector<String>{L"Apple", L"banana", L"fig", L"pear"}));

    // When nothing is found, Index is the place where the string would be inserted: "Cherry" gives
    // 2, between banana and fig, "zz" gives 4, which is Count, and the empty string gives 0.
    struct {
        String S;
        bool Found;
        int32_t Index;
    } const Cases[] = {
        {L"apple", true, 0}, {L"Cherry", false, 2}, {L"PEAR", true, 3}, {L"zz", false, 4}, {L"", false, 0}};
    for (const auto& C : Cases) {
        // Starts at a value no case expects, so a Find that leaves Index unset on a miss is
        // noticed.
        int32_t Index = -7;
        EXPECT_EQ(List.Find(C.S, Index), C.Found) << C.S;
        EXPECT_EQ(Index, C.Index) << C.S;
        EXPECT_EQ(List.IndexOf(C.S), C.Found ? C.Index : -1) << C.S;
    }

    // Case-sensitive order puts upper case first; the list sorts itself again.
    List.SetDuplicates(dupAccept);
    // Equal without case, "apple" goes in front of "Apple". Once case counts the two differ and
    // must change places, which shows that SetCaseSensitive sorts again.
    List.Add(L"apple");
    EXPECT_EQ(List.Strings(0), L"apple");
    List.SetCaseSensitive(true);
    EXPECT_EQ(Lines(List), (std::vector<String>{L"Apple", L"apple", L"banana", L"fig", L"pear"}));
    List.Add(L"Zoo");
    // In the case-sensitive order Z comes before every small letter, so "Zoo" stands right after
    // "Apple" and before "apple".
    EXPECT_EQ(List.IndexOf(L"Zoo"), 1);
    EXPECT_EQ(List.IndexOf(L"zoo"), -1);
}

TEST(StringListTest, SortCustomSortExchangeMoveAndObjects) {
    TObject A, B, C;
    TStringList List;
    List.AddObject(L"ccc", &C);
    List.AddObject(L"a", &A);
    List.AddObject(L"BB", &B);
    List.Sort();
    EXPECT_EQ(Lines(List), (std::vector<String>{L"a", L"BB", L"ccc"}));
    EXPECT_EQ(List.Objects(0), &A);  // objects travel with their strings
    EXPECT_EQ(List.Objects(2), &C);

    List.CustomSort([](TStringList* L, int32_t I, int32_t J) {
        return static_cast<int32_t>(L->Strings(J).size()) - static_cast<int32_t>(L->Strings(I).size());
    });
    EXPECT_EQ(Lines(List), (std::vector<String>{L"ccc", L"BB", L"a"}));

    // Exchange and Move carry the objects along, so &A is still found beside "a" at index 2
    // afterwards.
    List.Exchange(0, 2);
    List.Move(0, 2);  // ccc BB a -> a BB ccc -> BB ccc a
    EXPECT_EQ(Lines(List), (std::vector<String>{L"BB", L"ccc", L"a"}));
    EXPECT_EQ(List.Objects(2), &A);
    List.Move(2, 0);
    EXPECT_EQ(Lines(List), (std::vector<String>{L"a", L"BB", L"ccc"}));
    List.PutObject(1, nullptr);
    List.Put(1, L"bb");
    EXPECT_EQ(List.Objects(1), nullptr);
    EXPECT_EQ(List.Strings(1), L"bb");

    // A sorted list refuses a move before losing the string.
    List.SetSorted(true);
    ExpectError<EListError>([&] { List.Move(0, 2); }, L"Operation not allowed on sorted list");
    EXPECT_EQ(Lines(List), (std::vector<String>{L"a", L"bb", L"ccc"}));
}

// Move is checked for both of its indexes: Move(0, 1) fails on the target and Move(3, 0) on the
// source. Negative indexes are reported as given, and no failing call may alter the list.
TEST(StringListTest, IndexErrors) {
    TStringList List;
    List.Add(L"x");
    struct {
        std::function<void()> Call;
        int Index;
    } const Cases[] = {
        {[&] { List.Strings(1); }, 1},
        {[&] { List.Strings(-1); }, -1},
        {[&] { List.Objects(1); }, 1},
        {[&] { List.Put(1, L"y"); }, 1},
        {[&] { List.PutObject(-2, nullptr); }, -2},
        {[&] { List.Insert(2, L"y"); }, 2},
        {[&] { List.Delete(1); }, 1},
        {[&] { List.Exchange(0, 1); }, 1},
        {[&] { List.Move(0, 1); }, 1},
        {[&] { List.Move(3, 0); }, 3},
        {[&] { List.Names(4); }, 4},
    };
    for (const auto& C : Cases) ExpectError<EListError>(C.Call, Format(L"List index out of bounds (%d)", C.Index));
    EXPECT_EQ(Lines(List), std::vector<String>{L"x"});
}

// A line is split at its first separator, so "x=a=b" has the name x and the value a=b. A line
// without a separator has neither name nor value and is not found by IndexOfName, while "=anon"
// has an empty name and a value.
TEST(StringListTest, NamesAndValues) {
    TStringList List;
    List.SetText(L"Key=1\nnovalue\nEmpty=\n=anon\nx=a=b\n");
    struct {
        String Name, Value;
    } const Entries[] = {{L"Key", L"1"}, {L"", L""}, {L"Empty", L""}, {L"", L"anon"}, {L"x", L"a=b"}};
    for (int32_t I = 0; I < 5; ++I) {
        EXPECT_EQ(List.Names(I), Entries[I].Name) << I;
        EXPECT_EQ(List.ValueFromIndex(I), Entries[I].Value) << I;
    }
    EXPECT_EQ(List.IndexOfName(L"KEY"), 0);
    EXPECT_EQ(List.IndexOfName(L"novalue"), -1);
    EXPECT_EQ(List.Values(L"x"), L"a=b");
    EXPECT_EQ(List.Values(L"missing"), L"");

    // Setting an empty value removes the line, but a line loaded as "Empty=" stays. Values gives
    // an empty string both for such a line and for a missing name, so IndexOfName is needed to
    // tell them apart.
    List.SetValues(L"key", L"2");  // replaces the line in place, under the name given
    List.SetValues(L"New", L"3");  // appends
    List.SetValues(L"x", L"");     // deletes
    List.SetValues(L"gone", L"");  // nothing to delete
    EXPECT_EQ(Lines(List), (std::vector<String>{L"key=2", L"novalue", L"Empty=", L"=anon", L"New=3"}));

    // The separator is applied when a line is read, not stored with it. After the change "key=2"
    // holds no colon, so key is no longer found, and "a:b=c" keeps its equals sign as part of the
    // value.
    List.SetNameValueSeparator(L':');
    List.SetValues(L"a", L"b=c");
    EXPECT_EQ(List.Values(L"A"), L"b=c");
    EXPECT_EQ(List.Values(L"key"), L"");
}

// "\r\n" counts as one break, while "\n\r" counts as two. A break ends a line and does not begin
// another, so "x\r\n" is one line and empty text is none. Text() writes "\r\n" after every line,
// the last included, whatever breaks were read.
TEST(StringListTest, TextSplitsOnEveryLineBreak) {
    TStringList List;
    struct {
        String Text;
        std::vector<String> Lines;
    } const Cases[] = {
        {L"a\r\nb\nc\rd\r\n\r\ne", {L"a", L"b", L"c", L"d", L"", L"e"}},
        {L"x\r\n", {L"x"}},
        {L"\r\n\n", {L"", L""}},
        {L"\n\r", {L"", L""}},
        {L"", {}},
    };
    for (const auto& C : Cases) {
        List.SetText(C.Text);
        EXPECT_EQ(Lines(List), C.Lines) << C.Text;
    }
    List.SetText(L"a\nb");
    EXPECT_EQ(List.Text(), L"a\r\nb\r\n");
}

TEST(StringListTest, ChangeEventsWithUpdates) {
    TStringList List;
    int Changing = 0, Changed = 0;
    // Taken inside OnChanging, so that the last check can tell whether the event came before or
    // after the string was added.
    int32_t CountWhenChanging = -1;
    List.OnChanging = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &List);
        CountWhenChanging = List.Count();
        ++Changing;
    };
    List.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &List);
        ++Changed;
    };
    // The steps run in this order on one list, and each needs what the former left: "clear empty"
    // works only right after "clear". Sorting, moving or replacing the whole text must give one
    // pair of events, not one for each string touched.
    struct {
        const char* What;
        std::function<void()> Step;
        int Events;  // of each kind
    } const Steps[] = {
        {"add", [&] { List.Add(L"a"); }, 1},
        {"put", [&] { List.Put(0, L"b"); }, 1},
        {"object", [&] { List.PutObject(0, &List); }, 1},
        {"empty update",
         [&] {
             List.BeginUpdate();
             List.EndUpdate();
         },
         0},
        {"nested update",
         [&] {
             // The inner EndUpdate must not fire, as the outer update is still open; only the last
             // one does. Three edits thus give a single OnChange.
             List.BeginUpdate();
             List.Add(L"c");
             List.BeginUpdate();
             List.Delete(0);
             List.EndUpdate();
             EXPECT_EQ(Changed, 0);
             List.Add(L"d");
             List.EndUpdate();
         },
         1},
        {"set text", [&] { List.SetText(L"z\r\ny\r\nx"); }, 1},
        {"sort", [&] { List.Sort(); }, 1},
        {"move", [&] { List.Move(0, 2); }, 1},
        {"exchange", [&] { List.Exchange(0, 1); }, 1},
        {"clear", [&] { List.Clear(); }, 1},
        {"clear empty", [&] { List.Clear(); }, 0},
        {"values", [&] { List.SetValues(L"n", L"v"); }, 1},
    };
    for (const auto& S : Steps) {
        Changing = Changed = 0;
        S.Step();
        EXPECT_EQ(Changing, S.Events) << S.What;
        EXPECT_EQ(Changed, S.Events) << S.What;
    }
    // OnChanging comes before the change.
    List.Add(L"w");
    // The list held just "n=v" from the last step when OnChanging came, so a count of 2 would mean
    // that the string was already in.
    EXPECT_EQ(CountWhenChanging, 1);
}

// The strings cover one, two, three and four byte sequences of UTF-8. The emoji is a surrogate
// pair in memory and must be written as one four byte sequence, not as two halves. The empty
// string in the middle must survive as an empty line.
TEST(StringListTest, FileRoundTripIsUTF8WithBomAndCrLf) {
    TTempFolder Temp;
    const String FileName = Temp.Path(L"lines.txt");
    TStringList List;
    for (const wchar_t* S : {L"a", L"\u00e4\u20ac", L"\U0001F600", L"", L"end"}) List.Add(S);
    List.SaveToFile(FileName);
    EXPECT_EQ(FileBytes(FileName),
              "\xEF\xBB\xBF"
              "a\r\n\xC3\xA4\xE2\x82\xAC\r\n\xF0\x9F\x98\x80\r\n\r\nend\r\n");

    TStringList Loaded;
    Loaded.Add(L"old");
    Loaded.LoadFromFile(FileName);
    EXPECT_EQ(Lines(Loaded), Lines(List));

    // An empty list still writes the byte order mark. Reading it back must give no lines at all,
    // not one empty line, and must drop the five lines loaded before.
    TStringList Empty;
    Empty.SaveToFile(FileName);
    EXPECT_EQ(FileBytes(FileName), "\xEF\xBB\xBF");
    Loaded.LoadFromFile(FileName);
    EXPECT_EQ(Loaded.Count(), 0);
}

TEST(StringListTest, LoadRecognisesByteOrderMarks) {
    const String Smile = L"\U0001F600";
    // Cases with zero bytes state their length: 14 is a mark of two bytes and six UTF-16 units, 12
    // the mark and five units. With an odd length the single last byte is dropped. Literals are
    // split after some hex escapes because an escape takes in every hex digit that follows, such
    // as the a or b of the text.
    struct {
        const char* What;
        UTF8String Bytes;
        std::vector<String> Lines;
    } const Cases[] = {
        {"UTF-8 BOM", "\xEF\xBB\xBFx\xC3\xA4\r\ny", {L"x\u00e4", L"y"}},
        {"no BOM", "x\xC3\xA4\ny\n", {L"x\u00e4", L"y"}},
        {"no BOM, malformed",
         "a\xFF"
         "b",
         {L"a\uFFFDb"}},
        {"UTF-16 LE",
         UTF8String("\xFF\xFE"
                    "a\0\xE4\0\r\0\n\0\x3D\xD8\x00\xDE",
                    14),
         {L"a\u00e4", Smile}},
        {"UTF-16 BE", UTF8String("\xFE\xFF\0a\0\xE4\0\n\xD8\x3D\xDE\x00", 12), {L"a\u00e4", Smile}},
        {"UTF-16 LE, odd length",
         UTF8String("\xFF\xFE"
                    "a\0b",
                    5),
         {L"a"}},
        {"empty", "", {}},
    };
    for (const auto& C : Cases) {
        TMemoryStream Stream;
        WriteBytes(Stream, C.Bytes);
        // Writing leaves the position at the end, where there would be nothing to load.
        Stream.SetPosition(0);
        TStringList List;
        List.LoadFromStream(&Stream);
        EXPECT_EQ(Lines(List), C.Lines) << C.What;
    }

    // Loading starts at the stream's position.
    TMemoryStream Stream;
    WriteBytes(Stream, "skip\xEF\xBB\xBFtail");
    // The mark is looked for where loading begins, not at the start of the stream: "skip" takes
    // bytes 0 to 3 and the mark follows at 4.
    Stream.SetPosition(4);
    TStringList List;
    List.LoadFromStream(&Stream);
    EXPECT_EQ(Lines(List), std::vector<String>{L"tail"});
}

// ---- Streams ------------------------------------------------------------------

TEST(StreamTest, MemoryStreamReadWriteSeekSize) {
    // Every check depends on the position and size left by the line before. Seek returns the new
    // position counted from the start: -4 from the end of 10 gives 6, then -2 from there gives 4.
    TMemoryStream Stream;
    WriteBytes(Stream, "0123456789");
    EXPECT_EQ(Stream.Size(), 10);
    EXPECT_EQ(Stream.Position(), 10);
    EXPECT_EQ(Stream.Seek(-4, soEnd), 6);
    EXPECT_EQ(Stream.Seek(-2, soCurrent), 4);
    EXPECT_EQ(Stream.Seek(1, soBeginning), 1);

    char Buffer[8] = {};
    EXPECT_EQ(Stream.Read(Buffer, 3), 3);
    EXPECT_EQ(UTF8String(Buffer, 3), "123");
    Stream.SetPosition(8);
    EXPECT_EQ(Stream.Read(Buffer, 5), 2);  // only what is left
    EXPECT_EQ(UTF8String(Buffer, 2), "89");
    EXPECT_EQ(Stream.Read(Buffer, 5), 0);
    // A negative position is accepted, and reading from it gives 0 bytes instead of an error.
    Stream.SetPosition(-1);
    EXPECT_EQ(Stream.Read(Buffer, 1), 0);

    Stream.SetPosition(12);  // writing past the end makes the stream longer
    WriteBytes(Stream, "ab");
    EXPECT_EQ(Stream.Size(), 14);
    // Shrinking pulls a position beyond the new end back to it, here from 14 to 5. Growing again
    // leaves the position where it is.
    Stream.SetSize(5);
    EXPECT_EQ(Stream.Position(), 5);
    EXPECT_EQ(UTF8String(static_cast<const char*>(Stream.Memory()), 5), "01234");
    Stream.SetSize(8);
    EXPECT_EQ(Stream.Position(), 5);
    EXPECT_EQ(Stream.Size(), 8);

    // Two of the three bytes asked for are left. Read would return 2, whereas ReadBuffer raises if
    // it can't deliver the full count.
    Stream.SetPosition(6);
    ExpectError<EReadError>([&] { Stream.ReadBuffer(Buffer, 3); }, L"Stream read error");
    Stream.Clear();
    EXPECT_EQ(Stream.Size(), 0);
    EXPECT_EQ(Stream.Position(), 0);
}

TEST(StreamTest, CopyFrom) {
    UTF8String Big(100000, '\0');
    // I * 7 alone would repeat every 256 bytes. Adding I / 251 shifts the pattern, so that a block
    // copied to the wrong place shows: byte 0 is 0, byte 256 is 1.
    for (size_t I = 0; I < Big.size(); ++I) Big[I] = static_cast<char>(I * 7 + I / 251);
    TMemoryStream Source;
    WriteBytes(Source, Big);

    TMemoryStream All;  // Count 0: everything, from the start
    EXPECT_EQ(All.CopyFrom(&Source, 0), 100000);
    EXPECT_EQ(UTF8String(static_cast<const char*>(All.Memory()), 100000), Big);

    // With a count given, copying starts at the source's position and writes at the target's, here
    // behind "head". After six bytes four are left, so asking for five more raises.
    Source.SetPosition(99990);
    TMemoryStream Part;
    WriteBytes(Part, "head");
    EXPECT_EQ(Part.CopyFrom(&Source, 6), 6);
    EXPECT_EQ(Source.Position(), 99996);
    EXPECT_EQ(UTF8String(static_cast<const char*>(Part.Memory()), 10), "head" + Big.substr(99990, 6));

    ExpectError<EReadError>([&] { Part.CopyFrom(&Source, 5); }, L"Stream read error");
}

// Each stream has its own block, so that the file is closed before it is opened in another mode or
// read by FileBytes. The content goes from "hello world" to "hello WORLD!", is cut to "hello" and
// ends as "Jello".
TEST(StreamTest, FileStreamModes) {
    TTempFolder Temp;
    const String FileName = Temp.Path(L"data.bin");
    {
        TFileStream Stream(FileName, fmCreate);
        WriteBytes(Stream, "hello world");
        EXPECT_EQ(Stream.Size(), 11);
        EXPECT_EQ(Stream.Position(), 11);
    }
    EXPECT_TRUE(FileExists(FileName));
    {
        TFileStream Stream(FileName, fmOpenReadWrite | fmShareExclusive);
        EXPECT_EQ(Stream.Seek(6, soBeginning), 6);
        WriteBytes(Stream, "WORLD!");
        EXPECT_EQ(Stream.Size(), 12);
        Stream.SetSize(5);
        EXPECT_EQ(Stream.Position(), 5);
        EXPECT_EQ(Stream.Size(), 5);
    }
    {
        TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
        char Buffer[16] = {};
        EXPECT_EQ(Stream.Read(Buffer, 16), 5);
        EXPECT_EQ(UTF8String(Buffer, 5), "hello");
        EXPECT_EQ(Stream.Seek(-2, soEnd), 3);
        // From position 3 only two of five bytes remain, so ReadBuffer fails. Writing then fails
        // because the file was opened for reading only.
        ExpectError<EReadError>([&] { Stream.ReadBuffer(Buffer, 3); }, L"Stream read error");
        ExpectError<EWriteError>([&] { WriteBytes(Stream, "x"); }, L"Stream write error");
    }
    {
        // fmOpenWrite keeps the content and starts at the beginning, so only the first letter is
        // replaced; fmCreate below empties the file instead.
        TFileStream Stream(FileName, fmOpenWrite);
        WriteBytes(Stream, "J");
    }
    EXPECT_EQ(FileBytes(FileName), "Jello");
    delete new TFileStream(FileName, fmCreate);  // empties an existing file
    EXPECT_EQ(FileBytes(FileName), "");
    EXPECT_TRUE(std::filesystem::remove(Temp.NativePath() / "data.bin"));  // the streams have closed the file
}

// Only the start of the message is compared, as the reason after it comes from the system; it must
// merely not be empty. The two casts check that a failed fmCreate raises EFCreateError and not
// EFOpenError, and the other modes the reverse.
TEST(StreamTest, FileStreamErrors) {
    TTempFolder Temp;
    struct {
        String FileName;
        uint16_t Mode;
        String Prefix;
    } const Cases[] = {
        {Temp.Path(L"missing.txt"), fmOpenRead, L"Cannot open file"},
        {Temp.Path(), fmOpenRead, L"Cannot open file"},  // a folder
        {Temp.Path(L"no") + PathDelim + L"such.txt", fmCreate, L"Cannot create file"},
    };
    for (const auto& C : Cases) {
        try {
            TFileStream Stream(C.FileName, C.Mode);
            ADD_FAILURE() << "no error for " << C.FileName;
        } catch (const EStreamError& E) {
            const String Start = C.Prefix + L" \"" + C.FileName + L"\". ";
            EXPECT_EQ(E.Message.substr(0, Start.size()), Start);
            EXPECT_GT(E.Message.size(), Start.size()) << "the system's reason is missing";
            EXPECT_EQ(dynamic_cast<const EFCreateError*>(&E) != nullptr, C.Mode == fmCreate);
            EXPECT_EQ(dynamic_cast<const EFOpenError*>(&E) != nullptr, C.Mode != fmCreate);
        }
    }
}

TEST(StreamTest, MemoryStreamFiles) {
    TTempFolder Temp;
    const String FileName = Temp.Path(L"m.bin");
    TMemoryStream Stream;
    // The zero byte in the middle shows that saving and loading go by size and do not stop at a
    // terminator.
    WriteBytes(Stream, UTF8String("a\0b", 3));
    Stream.SaveToFile(FileName);

    TMemoryStream Loaded;
    Loaded.LoadFromFile(FileName);
    EXPECT_EQ(Loaded.Position(), 0);
    ASSERT_EQ(Loaded.Size(), 3);
    EXPECT_EQ(UTF8String(static_cast<const char*>(Loaded.Memory()), 3), UTF8String("a\0b", 3));

    // Saving to a stream writes at its position.
    TMemoryStream Target;
    WriteBytes(Target, "xyz");
    // Three bytes written at position 1 replace "yz" and make the stream one byte longer, giving
    // x, a, zero, b.
    Target.SetPosition(1);
    Loaded.SaveToStream(&Target);
    EXPECT_EQ(UTF8String(static_cast<const char*>(Target.Memory()), 4), UTF8String("xa\0b", 4));
    ExpectError<EFOpenError>(
        [&] { Loaded.LoadFromFile(Temp.Path(L"none")); },
        L"Cannot open file \"" + Temp.Path(L"none") + L"\". " + UTF8Decode(std::generic_category().message(ENOENT)));
}

// ---- Components ---------------------------------------------------------------

// Records what it is told and whether it is freed; Other is a reference it
// drops when Other goes.
class TProbe : public TComponent {
public:
    TProbe(TComponent* AOwner, std::vector<String>* Log, const String& AName) : TComponent(AOwner), FLog(Log) {
        SetName(AName);
    }
    // Runs before the base destructor, which frees the owned components, so an owner's entry comes
    // before those of what it owns. The log must outlive every probe.
    ~TProbe() override { FLog->push_back(Name() + L" freed"); }

    // FreeNotification asks Value to tell this probe when it is freed, which is needed where the
    // two have no owner in common.
    void SetOther(TComponent* Value) {
        FOther = Value;
        if (Value) Value->FreeNotification(this);
    }
    TComponent* Other() const { return FOther; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        FLog->push_back(Name() + (Operation == opInsert ? L" insert " : L" remove ") + AComponent->Name());
        // Without this the pointer would still refer to a component that is being freed.
        if (Operation == opRemove && AComponent == FOther) FOther = nullptr;
    }

private:
    std::vector<String>* FLog;
    TComponent* FOther = nullptr;
};

TEST(ComponentTest, OwnerFreesWhatItOwns) {
    std::vector<String> Log;
    auto* Owner = new TProbe(nullptr, &Log, L"Owner");
    auto* A = new TProbe(Owner, &Log, L"A");
    new TProbe(A, &Log, L"A1");
    auto* B = new TProbe(Owner, &Log, L"B");
    EXPECT_EQ(Owner->ComponentCount(), 2);
    EXPECT_EQ(B->Owner(), Owner);
    EXPECT_EQ(B->ComponentIndex(), 1);
    EXPECT_EQ(Owner->Components(0), A);
    EXPECT_EQ(Owner->FindComponent(L"b"), B);
    EXPECT_EQ(Owner->FindComponent(L"A1"), nullptr);  // owned by A, not by Owner
    ExpectError<EListError>([&] { Owner->Components(2); }, L"List index out of bounds (2)");

    // Drops the entries from the insertions, so that the comparison covers the deletion alone. A1
    // comes right after A because A frees it, and no "remove" entries appear while an owner frees
    // its own components.
    Log.clear();
    delete Owner;  // each component goes once, the last owned first
    EXPECT_EQ(Log, (std::vector<String>{L"Owner freed", L"B freed", L"A freed", L"A1 freed"}));
}

TEST(ComponentTest, NotificationReachesOwnedComponents) {
    std::vector<String> Log;
    // Declared after Log, so it is destroyed first and the probes can still write to the log on
    // their way out.
    TProbe Owner(nullptr, &Log, L"Owner");
    new TProbe(&Owner, &Log, L"Watcher");
    Log.clear();

    // The insertion is announced from the base constructor, before the probe has its name, so both
    // entries end in a blank. X itself logs nothing. Owned components hear of it before their
    // owner.
    auto* X = new TProbe(&Owner, &Log, L"");
    X->SetName(L"X");
    EXPECT_EQ(Log, (std::vector<String>{L"Watcher insert ", L"Owner insert "}));

    Log.clear();
    // Removing does not free: X stays alive without an owner and hears of its own removal first.
    // It is put back below and then deleted directly.
    Owner.RemoveComponent(X);
    EXPECT_EQ(X->Owner(), nullptr);
    EXPECT_EQ(Log, (std::vector<String>{L"X remove X", L"Watcher remove X", L"Owner remove X"}));

    Log.clear();
    Owner.InsertComponent(X);
    EXPECT_EQ(X->Owner(), &Owner);
    Log.clear();
    delete X;
    // X is no TProbe any more when its owner passes the news round.
    EXPECT_EQ(Log, (std::vector<String>{L"X freed", L"Watcher remove X", L"Owner remove X"}));
}

TEST(ComponentTest, FreeNotificationClearsReferences) {
    std::vector<String> Log;
    // Root is a plain TComponent and so writes nothing to the log; it owns Holder, while Target
    // has no owner. Only the free notification can therefore clear the reference.
    TComponent Root(nullptr);
    auto* Holder = new TProbe(&Root, &Log, L"Holder");
    auto* Target = new TProbe(nullptr, &Log, L"Target");  // no common owner
    Holder->SetOther(Target);
    delete Target;
    EXPECT_EQ(Holder->Other(), nullptr);

    // Freeing the one that holds the reference first leaves the other intact.
    auto* Second = new TProbe(nullptr, &Log, L"Second");
    Holder->SetOther(Second);
    // Freeing Holder has to withdraw its request from Second as well, or deleting Second would
    // call a component that no longer exists.
    delete Holder;
    Log.clear();
    delete Second;
    EXPECT_EQ(Log, std::vector<String>{L"Second freed"});  // Holder is not told again
}

TEST(ComponentTest, NamesAreValidAndUniqueInTheOwner) {
    std::vector<String> Log;
    TComponent Owner(nullptr);
    auto* A = new TProbe(&Owner, &Log, L"Button1");
    auto* B = new TProbe(&Owner, &Log, L"Label1");

    // The check for a name already taken ignores case but must leave out the component itself, or
    // changing the case of its own name would fail.
    A->SetName(L"BUTTON1");  // its own name in another case
    EXPECT_EQ(A->Name(), L"BUTTON1");
    ExpectError<EComponentError>([&] { B->SetName(L"button1"); }, L"A component named button1 already exists");
    EXPECT_EQ(B->Name(), L"Label1");
    for (const wchar_t* Bad : {L"1abc", L"a b", L"a-b", L"\u00e4"})
        ExpectError<EComponentError>([&] { B->SetName(Bad); },
                                     Format(L"Component name \"%s\" is not a valid identifier", Bad));
    // An empty name is allowed, though it is no identifier. Letters outside ASCII, blanks, hyphens
    // and a leading digit are refused above, while a leading underscore passes.
    B->SetName(L"");
    B->SetName(L"_ok9");
    EXPECT_EQ(Owner.FindComponent(L"_OK9"), B);

    TComponent Other(nullptr);
    auto* C = new TProbe(&Other, &Log, L"button1");
    // The clash has to be found before C leaves its old owner. Otherwise the error would leave C
    // without one, and Other would no longer free it.
    ExpectError<EComponentError>([&] { Owner.InsertComponent(C); }, L"A component named button1 already exists");
    EXPECT_EQ(C->Owner(), &Other);
    EXPECT_EQ(Owner.ComponentCount(), 2);
}

// The message names the actual class of the source, or "nil" for a null pointer, followed by the
// class of the target.
TEST(ComponentTest, ClassNameAndAssign) {
    TStringList List;
    EXPECT_EQ(List.ClassName(), L"TStringList");
    TComponent A(nullptr);
    ExpectError<EConvertError>([&] { A.Assign(nullptr); }, L"Cannot assign a nil to a TComponent");
    ExpectError<EConvertError>([&] { A.Assign(&List); }, L"Cannot assign a TStringList to a TComponent");
}

// csReading is set only while the function passed to ReadState runs. It must also be cleared when
// that function throws, or the component would count as still loading; the exception itself goes
// on to the caller.
TEST(ComponentTest, ReadingLastsWhileTheValuesAreRead) {
    TComponent A(nullptr);
    bool ReadingInside = false;
    A.ReadState([&] { ReadingInside = A.ComponentState().Contains(csReading); });
    EXPECT_TRUE(ReadingInside);
    EXPECT_FALSE(A.ComponentState().Contains(csReading));
    EXPECT_THROW(A.ReadState([] { throw EReadError(L"bad value"); }), EReadError);
    EXPECT_FALSE(A.ComponentState().Contains(csReading)) << "also after an error";
}

}  // namespace
