// The document's attribute lists, id table, link targets, selection
// collectors and character buffers.
#include <gtest/gtest.h>

#include "html/input/Attributes.h"

namespace {

// Builds an attribute with the number last and optional; the constructor takes it before the name.
std::unique_ptr<TAttribute> Attr(TAttrSymb Sym, const String& Name, const String& Value, double Num = 0) {
    return std::make_unique<TAttribute>(Sym, Num, Name, Value, 1252);
}

// The integer is cut, not rounded, and stops at the ends of its range: 1e12 gives INT32_MAX. The
// double keeps the number as given.
TEST(HtmlAttributes, NumericValueTruncatesTowardZeroWithinRange) {
    struct Case {
        double Num;
        int32_t Value;
    };
    const Case Cases[] = {{2.7, 2}, {-2.7, -2}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const Case& C : Cases) {
        TAttribute A(WidthSy, C.Num, L"WIDTH", L"x", 0);
        EXPECT_EQ(A.AsInteger(), C.Value) << C.Num;
        EXPECT_EQ(A.AsDouble(), C.Num);
    }
}

// Different spellings of one set of classes have to end up as one string: names are lower-cased,
// sorted, stripped of repeats and joined with dots, so "b a b" becomes "a.b".
TEST(HtmlAttributes, ClassIsLowerCasedSortedAndJoined) {
    struct Case {
        const wchar_t* Written;
        const wchar_t* Canonical;
    };
    const Case Cases[] = {
        {L" Warn ", L"warn"},
        {L"Zeta   alpha", L"alpha.zeta"},
        {L"b a b", L"a.b"},
        {L"x\ty", L"x\ty"},  // only spaces separate names
    };
    for (const Case& C : Cases) {
        TAttributeList L;
        L.Add(Attr(ClassSy, L"CLASS", C.Written));
        EXPECT_EQ(L.TheClass(), C.Canonical) << C.Written;
    }
    EXPECT_EQ(TAttributeList().TheClass(), L"");
}

TEST(HtmlAttributes, FindIdAndTitle) {
    TAttributeList L;
    L.Add(Attr(OtherAttribute, L"DATA-X", L"1"));
    L.Add(Attr(IDSy, L"ID", L"Top"));
    L.Add(Attr(TitleSy, L"TITLE", L"First Title"));
    L.Add(Attr(TitleSy, L"TITLE", L"Second"));
    TAttribute* T = nullptr;
    // Of two attributes with the same symbol the first one added is found.
    ASSERT_TRUE(L.Find(TitleSy, T));
    EXPECT_EQ(T->Name, L"First Title");
    EXPECT_EQ(L.TheTitle(), L"First Title");
    // T is set to a known attribute first, to show that a search without a hit leaves the caller's
    // pointer alone.
    T = L[0];
    EXPECT_FALSE(L.Find(HrefSy, T));
    EXPECT_EQ(T, L[0]);

    // The id comes back in lower case although it was written "Top".
    EXPECT_EQ(L.TheID(), L"top");
    L.Delete(1);
    EXPECT_EQ(L.TheID(), L"top");  // cached
    L.Clear();
    // Clear must drop the cached id along with the attributes, or the list would go on answering
    // "top".
    EXPECT_EQ(L.TheID(), L"");
}

TEST(HtmlAttributes, CopiesAreDeepAndStringListHasOneLineEach) {
    TAttributeList L;
    L.Add(Attr(HrefSy, L"HREF", L"a.html", 0));
    L.Add(Attr(WidthSy, L"WIDTH", L"50%", 50));
    std::unique_ptr<TAttributeList> Copy = L.Clone();
    // The source is cleared right after the clone, so the checks below would fail if the copy
    // still depended on it.
    L.Clear();
    ASSERT_EQ(Copy->Count(), 2);
    EXPECT_EQ((*Copy)[1]->Which, WidthSy);
    EXPECT_EQ((*Copy)[1]->Value, 50);
    EXPECT_EQ((*Copy)[1]->CodePage, 1252);
    EXPECT_EQ(Copy->CreateStringList()->Text(), L"HREF=a.html\r\nWIDTH=50%\r\n");
    EXPECT_EQ(Copy->Lines(), L"HREF=a.html\r\nWIDTH=50%\r\n");
    EXPECT_EQ(TAttributeList().Lines(), L"");
    // A null source is accepted and gives an empty list.
    EXPECT_EQ(TAttributeList(nullptr).Count(), 0);
}

// A copy shares the attributes until either list changes: the one that
// changes takes its own first, and the other keeps what it had.
TEST(HtmlAttributes, CopiesShareTheAttributesUntilOneChanges) {
    TAttributeList L;
    L.Add(Attr(HrefSy, L"HREF", L"a.html"));
    L.Add(Attr(IDSy, L"ID", L"Top"));
    TAttributeList Copy(&L);
    EXPECT_EQ(Copy[0], L[0]);  // shared, not copied
    // Both changes fall on L, the source of the copy: it ends with the id and the width, while
    // Copy still has the link and the id.
    L.Add(Attr(WidthSy, L"WIDTH", L"5", 5));
    L.Delete(0);
    ASSERT_EQ(Copy.Count(), 2);
    EXPECT_EQ(Copy[0]->Name, L"a.html");
    EXPECT_EQ(Copy.TheID(), L"top");
    ASSERT_EQ(L.Count(), 2);
    EXPECT_EQ(L[0]->Which, IDSy);
    EXPECT_EQ(L[1]->Which, WidthSy);
    TAttributeList Second(&Copy);
    // A copy of a copy follows the same rule. This deletion gives Second its own attributes, so
    // clearing Copy afterwards does not take the link away from it.
    Second.Delete(1);
    EXPECT_EQ(Copy.Count(), 2);
    EXPECT_EQ(Second.Count(), 1);
    Copy.Clear();
    EXPECT_EQ(Second[0]->Name, L"a.html");
}

// A name is kept as written, also where it is not the upper-case one
// listed for its symbol (which the parser writes and the list does not
// copy): in the list grown past its first room, in a copy made on a
// change, and in the lines made of them.
TEST(HtmlAttributes, NamesStayAsWrittenThroughGrowthAndCopies) {
    // Mixes names equal to the usual upper-case one with others: lower case, mixed case, an
    // unlisted name and an empty one.
    const struct {
        TAttrSymb Sym;
        const wchar_t* Name;
    } Cases[] = {{IDSy, L"id"},    {HrefSy, L"HREF"}, {OtherAttribute, L"DATA-X"},
                 {WidthSy, L"Width"}, {TitleSy, L""},   {ClassSy, L"CLASS"}};
    TAttributeList L;
    for (const auto& C : Cases) L.Add(C.Sym, 0, C.Name, L"v", 1252);
    TAttributeList Copy(&L);
    // Deleting the first entry forces Copy to make its own attributes, and shifts them by one
    // against Cases, hence the I + 1 below.
    Copy.Delete(0);
    for (int32_t I = 0; I < L.Count(); ++I) EXPECT_EQ(L[I]->WhichName(), Cases[I].Name) << I;
    for (int32_t I = 0; I < Copy.Count(); ++I) EXPECT_EQ(Copy[I]->WhichName(), Cases[I + 1].Name) << I;
    // An empty name still gives a line, which then begins with the equals sign.
    EXPECT_EQ(L.Lines(), L"id=v\r\nHREF=v\r\nDATA-X=v\r\nWidth=v\r\n=v\r\nCLASS=v\r\n");
}

// The attributes lie in the list's storage: growing it past its first room
// and deleting from the middle move them, with every field.
TEST(HtmlAttributes, AttributesKeepTheirFieldsWhenMoved) {
    struct Case {
        TAttrSymb Sym;
        const wchar_t* Name;
        const wchar_t* Text;
        double Num;
        int32_t CodePage;
    };
    // The fields differ from row to row, so that a value left behind or mixed up in a move shows.
    // 50.5 and -3.25 also check that the double survives while the integer is cut to 50 and -3.
    const Case Cases[] = {
        {HrefSy, L"HREF", L"/a/long/address.html", 0, 65001}, {WidthSy, L"WIDTH", L"50%", 50.5, 1252},
        {IDSy, L"ID", L"Top", 0, 1250},  // deleted below
        {OtherAttribute, L"DATA-SOMETHING-LONG", L"", 0, 932},
        {ColSpanSy, L"COLSPAN", L"2", 2, 1252},
        {TitleSy, L"TITLE", L"a title longer than any short string", -3.25, 1200},
    };
    TAttributeList L;
    for (const Case& C : Cases) L.Add(C.Sym, C.Num, C.Name, C.Text, C.CodePage);
    L.Add(Attr(AltSy, L"ALT", L"a picture", 7));
    // Seven attributes become six. Rows 0 and 1 stay in place, the later ones move down by one,
    // and the separately added ALT ends at index 5.
    L.Delete(2);
    ASSERT_EQ(L.Count(), 6);
    for (int32_t I = 0; I < 5; ++I) {
        const Case& C = Cases[I < 2 ? I : I + 1];
        const TAttribute& A = *L[I];
        EXPECT_EQ(A.Which, C.Sym) << I;
        EXPECT_EQ(A.WhichName(), C.Name) << I;
        EXPECT_EQ(A.Name, C.Text) << I;
        EXPECT_EQ(A.AsDouble(), C.Num) << I;
        EXPECT_EQ(A.AsInteger(), static_cast<int32_t>(C.Num)) << I;
        EXPECT_EQ(A.CodePage, C.CodePage) << I;
    }
    EXPECT_EQ(L[5]->WhichName(), L"ALT");
    EXPECT_EQ(L[5]->Name, L"a picture");
    EXPECT_EQ(L[5]->Value, 7);
}

// An id target that counts its frees; OwnedByIDList as the test says.
class TTestIDObject : public TIDObject {
public:
    // The counter is held by reference and is written in the destructor, so it has to outlive the
    // object.
    TTestIDObject(const String& Id, bool Owned, int32_t& Freed) : TIDObject(Id), FOwned(Owned), FFreed(Freed) {}
    ~TTestIDObject() override { ++FFreed; }
    bool OwnedByIDList() const override { return FOwned; }

protected:
    int32_t GetYPosition() const override { return 0; }

private:
    bool FOwned;
    int32_t& FFreed;
};

TEST(HtmlIDObjects, LastRegistrationWinsAndOwnedObjectsAreFreed) {
    int32_t Freed = 0;
    // Lives on the stack and says it is not owned: the list must not delete it.
    TTestIDObject Kept(L" second ", false, Freed);
    // Spaces around the id are trimmed.
    EXPECT_EQ(Kept.HtmlId(), L"second");
    {
        TIDObjectList List;
        List.AddObject(L"top", new TTestIDObject(L"top", true, Freed));
        // Names are compared without regard to case, so this replaces "top". The replaced object
        // is owned by the list and is freed at once, which makes the count 1.
        List.AddObject(L"TOP", &Kept);
        EXPECT_EQ(Freed, 1);
        ASSERT_EQ(List.Count(), 1);
        EXPECT_EQ(List.GetIDObject(0), &Kept);
        List.AddObject(L"b", new TTestIDObject(L"b", true, Freed));
        // Entries are kept in name order, not in order of arrival: "b" was added last but comes
        // before "TOP".
        EXPECT_EQ(List.GetIDObject(List.IndexOf(L"B")), List.GetIDObject(0));
    }
    EXPECT_EQ(Freed, 2);  // the destructor freed the owned one, not Kept
}

TEST(HtmlUrlTargets, AssignNumbersLinksAndSetLastMarksTheLinksRuns) {
    TAttributeList L;
    L.Add(Attr(HrefSy, L"HREF", L"x.html"));
    // The counter is shared by the whole program and other tests may have moved it, so the ids are
    // checked relative to its value here.
    const int32_t First = LinkIDCounter;
    TUrlTarget A, B;
    A.Assign(L"x.html", L"_top", L, 7);
    B.Assign(L"y.html", L"", L, 9);
    EXPECT_EQ(A.ID, First);
    EXPECT_EQ(B.ID, First + 1);
    EXPECT_EQ(A.Start(), 7);
    // Until SetLast is called the end is unknown and reads -1.
    EXPECT_EQ(A.Last(), -1);
    EXPECT_EQ(A.Attr, L"HREF=x.html\r\n");

    TFontObjBaseList Runs;
    // The runs belong to B, A, B, B in this order. A's run in the middle separates B's first run
    // from the last two.
    for (int32_t Id : {B.ID, A.ID, B.ID, B.ID}) {
        auto* Run = new TFontObjBase;
        Run->UrlTargetToChange().ID = Id;
        Runs.Add(Run);
    }
    // The walk starts at the end of the list and goes back while the id is B's, so runs 3 and 2
    // are marked and run 0 is not, although it has the same id.
    B.SetLast(Runs, 40);
    EXPECT_EQ(B.Last(), 40);
    EXPECT_EQ(Runs[0]->UrlTarget().Last(), -1);  // the walk stopped at A's run
    EXPECT_EQ(Runs[1]->UrlTarget().Last(), -1);
    EXPECT_EQ(Runs[2]->UrlTarget().Last(), 40);
    EXPECT_EQ(Runs[3]->UrlTarget().Last(), 40);

    TUrlTarget C;
    // Copying a target keeps its id and does not draw a new number, so both stand for the same
    // link.
    C.Assign(A);
    EXPECT_EQ(C.URL, L"x.html");
    EXPECT_EQ(C.ID, A.ID);
    C.Clear();
    EXPECT_EQ(C.ID, 0);
    EXPECT_EQ(C.Start(), -1);
}

TEST(HtmlSelText, CountingAndCopyingSkipPlaceholders) {
    // 2 and 4 are placeholders that leave no text, and 8 is a line break.
    const Char Text[] = {L'a', 2, 8, 4, L'b'};
    TSelTextCount Count;
    Count.AddText(Text, 5);
    // Four characters: a, CR, LF and b. The terminating zero is not counted here, unlike in the
    // buffer's Terminate below, so a buffer needs one more than this.
    EXPECT_EQ(Count.Terminate(), 4);  // the line break counts as CR LF

    struct Case {
        int32_t Size;
        const wchar_t* Copied;
    };
    // Size includes the terminating zero: 5 is an exact fit, 3 cuts between CR and LF, and 1 has
    // room for the zero alone.
    for (const Case& C :
         {Case{10, L"a\r\nb"}, Case{5, L"a\r\nb"}, Case{3, L"a\r"}, Case{2, L"a"}, Case{1, L""}}) {
        // One character more than the collector is told of, as a mark that must stay untouched.
        std::vector<Char> Buffer(C.Size + 1, L'#');
        TSelTextBuf Buf(Buffer.data(), C.Size);
        Buf.AddText(Text, 5);
        const int32_t Written = Buf.Terminate();
        EXPECT_EQ(String(Buffer.data()), C.Copied) << C.Size;
        EXPECT_EQ(Written, static_cast<int32_t>(String(C.Copied).size()) + 1);
        EXPECT_EQ(Buffer[C.Size], L'#');  // nothing past the buffer
    }
}

TEST(HtmlCharBuffers, CollectionGrowsBeforeItFills) {
    TCharCollection Chars;
    EXPECT_EQ(Chars.Capacity(), 300);
    // Adds 299 characters, one short of the capacity, which therefore stays.
    for (int32_t K = 1; K < 300; ++K) Chars.Add(L'x', K);
    EXPECT_EQ(Chars.Capacity(), 300);
    // The 300th character would fill the buffer, so it grows to 50 more than the new size. The
    // string of 100 does the same: size 400, capacity 450.
    Chars.Add(L'y', 300);
    EXPECT_EQ(Chars.Capacity(), 350);
    Chars.Add(String(100, L'z'), 301);
    EXPECT_EQ(Chars.Size(), 400);
    EXPECT_EQ(Chars.Capacity(), 450);
    // An empty string adds neither characters nor positions.
    Chars.Add(String(), 5);
    EXPECT_EQ(Chars.Size(), 400);

    TTokenObj Token;
    Token.AddUnicodeChar(L'<', 3);
    // Appends text and positions together. The string of z was added with the one position 301, so
    // its characters all carry that number.
    Token.AddString(Chars);
    ASSERT_EQ(Token.Count(), 401);
    EXPECT_GE(Token.Capacity(), 401);
    EXPECT_EQ(Token.S().substr(0, 2), L"<x");
    EXPECT_EQ(Token.S().substr(299, 3), L"xyz");
    // Positions are counted from 1 while the text is counted from 0: I[1] belongs to "<", I[301]
    // to the y at text index 300, and I[302] to I[401] to the z's.
    EXPECT_EQ(Token.I[1], 3);
    EXPECT_EQ(Token.I[2], 1);
    EXPECT_EQ(Token.I[301], 300);
    EXPECT_EQ(Token.I[302], 301);
    EXPECT_EQ(Token.I[401], 301);
}

// The text is read between the additions on purpose: a string made by an earlier call to S must
// not be returned after more characters have come in.
TEST(HtmlCharBuffers, TokenKeepsItsTextInStepWithItsCharacters) {
    TTokenObj Token;
    Token.AddUnicodeChar(L'a', 10);
    EXPECT_EQ(Token.S(), L"a");
    Token.AddString(TCharCollection());
    Token.AddUnicodeChar(L'b', 11);
    EXPECT_EQ(Token.S(), L"ab");
    for (int32_t K = 0; K < 400; ++K) Token.AddUnicodeChar(L'c', K);
    EXPECT_EQ(Token.Count(), 402);
    EXPECT_EQ(Token.S().size(), 402u);
    // A capacity below the count cuts the token: of 402 characters the first remains, and the text
    // is shortened with it.
    Token.SetCapacity(1);
    EXPECT_EQ(Token.Count(), 1);
    EXPECT_EQ(Token.S(), L"a");
    Token.Clear();
    EXPECT_EQ(Token.S(), L"");
    EXPECT_EQ(Token.Count(), 0);
}

}  // namespace
