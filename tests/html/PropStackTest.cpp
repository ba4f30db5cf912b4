// The parser's property stack: misnested end tags close the innermost open
// element of their kind, the elements opened inside it take again what
// they inherit, alike elements share an entry, and the stack stays bounded
// however deep a page nests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "html/css/StyleSheets.h"
#include "html/input/HtmlBuffer.h"
#include "html/layout/Document.h"
#include "tests/html/FixedFonts.h"

namespace {

class PropStack : public testing::Test {
protected:
    PropStack() {
        Stack.Add(Declared(L"black"));  // the defaults, as the parser pushes them
    }

    static std::unique_ptr<TProperties> Declared(const wchar_t* Text) {
        auto Prop = std::make_unique<TProperties>(false, 96);
        if (Text) Prop->AddPropertyByName(L"color", Text, false);
        return Prop;
    }
    static Variant ColorOf(const wchar_t* Text) { return Declared(Text)->Props[Color]; }

    // Opens Sym with a style attribute giving the colour Text (none for nullptr).
    void Open(TElemSymb Sym, const wchar_t* Text) {
        const auto Style = Declared(Text);
        Stack.PushNewProp(Sym, Text ? Style.get() : nullptr, nullptr, String());
    }

    // Adds the rules of Sheet to the document's style list.
    void ReadSheet(const String& Sheet) {
        TBuffer Buffer(Sheet, L"sheet.css", 1200);
        THtmlStyleTagParser Parser(false);
        Char Stop;
        Parser.DoStyle(Document.Styles.get(), Stop, &Buffer, String(), String(), false);
    }

    TFixedPropertyFonts Fonts{16, 8};
    ThtDocument Document;
    THtmlPropStack& Stack = Document.FPropStack;
};

TEST_F(PropStack, AnEndTagClosesTheInnermostElementOfItsKind) {
    struct TEntry {
        TElemSymb Sym;
        const wchar_t* Color;  // given to the element; nullptr: inherited
    };
    const struct {
        const char* Name;
        std::vector<TEntry> Opened;
        std::vector<TElemSymb> Closed;
        std::vector<TEntry> Left;  // above the defaults, with the colour each has
    } Cases[] = {
        {"B closed across I: I inherits from BODY again",
         {{BodySy, L"red"}, {BSy, L"blue"}, {ISy, nullptr}},
         {BSy},
         {{BodySy, L"red"}, {ISy, L"red"}}},
        {"then I's own end tag", {{BodySy, L"red"}, {BSy, L"blue"}, {ISy, nullptr}}, {BSy, ISy}, {{BodySy, L"red"}}},
        {"the outermost element closed: I inherits from the defaults again",
         {{BSy, L"blue"}, {ISy, nullptr}},
         {BSy},
         {{ISy, L"black"}}},
        {"the innermost of two B", {{BSy, L"blue"}, {ISy, nullptr}, {BSy, L"green"}, {USy, nullptr}},
         {BSy},
         {{BSy, L"blue"}, {ISy, L"blue"}, {USy, L"blue"}}},
        {"an element never opened", {{BSy, L"blue"}, {ISy, nullptr}}, {SpanSy}, {{BSy, L"blue"}, {ISy, L"blue"}}},
        {"the defaults are never closed", {}, {OtherChar}, {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        while (Stack.Count() > 1) Stack.PopProp();
        for (const TEntry& E : C.Opened) Open(E.Sym, E.Color);
        for (TElemSymb Sym : C.Closed) Stack.PopAProp(Sym);
        ASSERT_EQ(Stack.Count(), static_cast<int32_t>(C.Left.size()) + 1);
        EXPECT_EQ(Stack[0]->Props[Color], ColorOf(L"black"));
        for (size_t K = 0; K < C.Left.size(); ++K) {
            EXPECT_EQ(Stack[static_cast<int32_t>(K) + 1]->PropSym, C.Left[K].Sym) << K;
            EXPECT_EQ(Stack[static_cast<int32_t>(K) + 1]->Props[Color], ColorOf(C.Left[K].Color)) << K;
        }
    }
}

// A node shares the entry it is made from; the stack changes a copy of an
// entry a node shares, and the node keeps the values it was made with.
// Properties that no stack holds are copied.
TEST_F(PropStack, NodesShareTheirEntryAndKeepItWhenTheStackChanges) {
    Open(BodySy, L"red");
    Open(BSy, L"blue");
    Open(ISy, nullptr);
    const auto Italic = CreateNode<TLineBreak>(&Document, nullptr, Stack.Last());
    EXPECT_EQ(Italic->Properties(), Stack.Last());
    Stack.PopAProp(BSy);  // I takes red from BODY again
    EXPECT_EQ(Stack.Last()->Props[Color], ColorOf(L"red"));
    EXPECT_EQ(Italic->Properties()->Props[Color], ColorOf(L"blue"));

    const auto Again = CreateNode<TLineBreak>(&Document, nullptr, Stack.Last());
    Stack.LastToChange()->Assign(ColorOf(L"green"), Color);
    EXPECT_EQ(Stack.Last()->Props[Color], ColorOf(L"green"));
    EXPECT_EQ(Again->Properties()->Props[Color], ColorOf(L"red"));
    const TProperties* Changed = Stack.Last();
    EXPECT_EQ(Stack.LastToChange(), Changed);  // no node shares it: changed in place

    const auto Bare = Declared(L"green");
    const auto Copied = CreateNode<TLineBreak>(&Document, nullptr, Bare.get());
    EXPECT_NE(Copied->Properties(), Bare.get());
    Bare->Props[Color] = ColorOf(L"blue");
    EXPECT_EQ(Copied->Properties()->Props[Color], ColorOf(L"green"));
}

TEST_F(PropStack, PopPropKeepsTheDefaults) {
    Stack.PopProp();
    ASSERT_EQ(Stack.Count(), 1);
    EXPECT_EQ(Stack.Last()->Props[Color], ColorOf(L"black"));
}

// "<body>", then n B and n I opened, then n B and n I closed: without a
// bound every B end tag would re-derive all the I entries above it.
TEST_F(PropStack, DeepMisnestingCostsLinearTime) {
    const auto Run = [&](int32_t N) {
        while (Stack.Count() > 1) Stack.PopProp();
        const auto Start = std::chrono::steady_clock::now();
        Open(BodySy, L"red");
        for (int32_t K = 0; K < N; ++K) Open(BSy, nullptr);
        for (int32_t K = 0; K < N; ++K) Open(ISy, nullptr);
        EXPECT_TRUE(Stack.Full());
        EXPECT_EQ(Stack.Count(), THtmlPropStack::MaxDepth + 1);
        for (int32_t K = 0; K < N; ++K) Stack.PopAProp(BSy);
        for (int32_t K = 0; K < N; ++K) Stack.PopAProp(ISy);
        Stack.PopAProp(BodySy);
        EXPECT_EQ(Stack.Count(), 1);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    };
    // The best of five runs of each size, long enough that a moment's
    // preemption on a loaded machine is a small part of them; four times the
    // tags take four times as long, and sixteen times without the bound, so
    // the limit between them leaves room for the machine's noise.
    double Small = 1e9, Large = 1e9;
    for (int K = 0; K < 5; ++K) {
        Small = std::min(Small, Run(20000));
        Large = std::min(Large, Run(80000));
    }
    EXPECT_LT(Large, 8 * Small) << Small << " s for 20,000, " << Large << " s for 80,000";
}

// An element cascaded from its name, class, id and title alone takes the
// entry the last one alike got on the same entries, shared; the entry is
// copied before a change, and whatever else the cascade reads, or a change
// to an entry below, makes the element an entry of its own.
TEST_F(PropStack, AlikeElementsOnTheSameEntriesShareOneEntry) {
    TAttributeList ClassB, IdB, TitleB, Border;
    ClassB.Add(ClassSy, 0, L"b", L"b", 0);
    IdB.Add(IDSy, 0, L"b", L"b", 0);
    TitleB.Add(TitleSy, 0, L"b", L"b", 0);
    Border.Add(BorderSy, 0, L"3", L"3", 0);
    const auto Push = [&](const TAttributeList* Attributes, const String& Pseudo, const wchar_t* Style) {
        Stack.PushNewProp(PSy, Style ? Declared(Style).get() : nullptr, Attributes, Pseudo);
        return Stack.Last();
    };
    const auto Alike = [&] { return Push(nullptr, String(), nullptr); };
    const struct {
        const char* Name;
        std::function<void()> Between;  // after the first P is closed
        std::function<const TProperties*()> Second;
        bool Shared;
        const wchar_t* Color;
    } Cases[] = {
        {"alike", [] {}, Alike, true, L"red"},
        {"another class", [] {}, [&] { return Push(&ClassB, String(), nullptr); }, false, L"blue"},
        {"another id", [] {}, [&] { return Push(&IdB, String(), nullptr); }, false, L"blue"},
        {"another title", [] {}, [&] { return Push(&TitleB, String(), nullptr); }, false, L"red"},
        {"an attribute that styles it", [] {}, [&] { return Push(&Border, String(), nullptr); }, false, L"red"},
        {"a pseudo-class", [] {}, [&] { return Push(nullptr, L"link", nullptr); }, false, L"red"},
        {"a style attribute", [] {}, [&] { return Push(nullptr, String(), L"blue"); }, false, L"blue"},
        {"rules added", [&] { ReadSheet(L"p { color: blue }"); }, Alike, false, L"blue"},
        {"the parent changed", [&] { Stack.LastToChange()->Assign(ColorOf(L"blue"), Color); }, Alike, false,
         L"blue"},
        {"an entry below the parent changed", [&] { Stack.ItemToChange(2)->PropClass = L"x"; }, Alike, false,
         L"green"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Document.Styles->Clear();
        ReadSheet(L"p.b { color: blue } p#b { color: blue } div.x p { color: green }");
        while (Stack.Count() > 1) Stack.PopProp();
        Open(BodySy, L"red");
        Stack.PushNewProp(DivSy, nullptr, nullptr, String());
        Stack.PushNewProp(SpanSy, nullptr, nullptr, String());
        const std::shared_ptr<const TProperties> First = Alike()->shared_from_this();  // as a node keeps it
        Stack.PopProp();
        C.Between();
        const TProperties* Second = C.Second();
        EXPECT_EQ(Second == First.get(), C.Shared);
        EXPECT_EQ(Second->Props[Color], ColorOf(C.Color));
        // A change goes to a copy: the next alike element gets the entry
        // unchanged.
        Stack.LastToChange()->Assign(ColorOf(L"black"), Color);
        EXPECT_EQ(First->Props[Color], ColorOf(L"red"));
    }
}

// A change kept with the stamp of the entry it was made from takes that
// entry's place, shared, when it is on top again; a further change goes
// to a copy with a font of its own, and a change below makes the entry
// another one.
TEST_F(PropStack, AKeptChangeReplacesOnlyTheEntryItWasMadeFrom) {
    const auto PushP = [&] {
        Stack.PushNewProp(PSy, nullptr, nullptr, String());
        return Stack.LastStamp();
    };
    Open(BodySy, L"red");
    const uint64_t From = PushP();
    TProperties& Changed = *Stack.LastToChange();
    Changed.Assign(ColorOf(L"blue"), Color);
    TPropStack::TChangedEntry Kept;
    Stack.KeepChanged(From, Kept);
    const TColor KeptFontColor = Changed.Font()->Color();
    for (const bool PushedAgain : {false, true}) {
        SCOPED_TRACE(PushedAgain ? "pushed again" : "kept just now");
        if (PushedAgain) {
            PushP();
            ASSERT_TRUE(Stack.ReplaceLastByChanged(Kept));
        }
        EXPECT_EQ(Stack.Last(), &Changed);
        Stack.LastToChange()->Props[Color] = ColorOf(L"green");
        EXPECT_NE(Stack.Last(), &Changed);
        EXPECT_NE(Stack.Last()->Font()->Color(), KeptFontColor);
        EXPECT_EQ(Changed.Props[Color], ColorOf(L"blue"));
        Stack.PopProp();
    }

    Stack.LastToChange()->Props[Color] = ColorOf(L"green");
    PushP();
    EXPECT_FALSE(Stack.ReplaceLastByChanged(Kept));
    EXPECT_EQ(Stack.Last()->Props[Color], ColorOf(L"green"));
}

TEST_F(PropStack, AFullStackOpensNothingAndItsEndTagClosesTheEnclosingElement) {
    for (int32_t K = 0; K < THtmlPropStack::MaxDepth; ++K) Open(BSy, nullptr);
    ASSERT_TRUE(Stack.Full());
    Open(ISy, L"green");
    EXPECT_EQ(Stack.Count(), THtmlPropStack::MaxDepth + 1);
    EXPECT_EQ(Stack.Last()->PropSym, BSy);
    Stack.PopAProp(ISy);  // never opened
    EXPECT_EQ(Stack.Count(), THtmlPropStack::MaxDepth + 1);
    Stack.PopAProp(BSy);
    EXPECT_FALSE(Stack.Full());
}

}  // namespace
