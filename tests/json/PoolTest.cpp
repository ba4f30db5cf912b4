#include "frame/Pool.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "json/Builder.h"
#include "tests/json/Written.h"

namespace {

// Enough nodes of mixed sizes to cross many pages and several slabs.
constexpr int NodeCount = 20000;

std::vector<std::shared_ptr<IJSONAncestor>> MixedNodes(TNodePool& Pool) {
    std::vector<std::shared_ptr<IJSONAncestor>> Nodes;
    for (int I = 0; I < NodeCount; ++I) {
        if (I % 3 == 0) Nodes.push_back(Pool.Make<TJSONInteger>(I));
        if (I % 3 == 1) Nodes.push_back(Pool.Make<TJSONString>(std::to_wstring(I)));
        if (I % 3 == 2) Nodes.push_back(Pool.Make<TJSONObject>());
    }
    return Nodes;
}

// The text of node I as MixedNodes makes it.
String Expected(int I) {
    const String Number = std::to_wstring(I);
    return I % 3 == 0 ? Number : I % 3 == 1 ? L"\"" + Number + L"\"" : L"{}";
}

// Each node still holds what it was made with.
void ExpectIntact(const std::vector<std::shared_ptr<IJSONAncestor>>& Nodes, int Step) {
    for (int I = 0; I < NodeCount; I += Step) {
        if (Nodes[I]) {
            EXPECT_EQ(Written(*Nodes[I]), Expected(I));
        }
    }
}

TEST(JSONPool, NodesOutliveThePoolAndGoInAnyOrder) {
    std::vector<std::shared_ptr<IJSONAncestor>> Nodes;
    {
        TNodePool Pool;
        Nodes = MixedNodes(Pool);
    }
    ExpectIntact(Nodes, 1);
    for (int I = 0; I < NodeCount; I += 2) Nodes[I].reset();
    ExpectIntact(Nodes, 1);
    // A node kept alone keeps its slab, and only its slab matters to it.
    const auto Kept = Nodes[NodeCount / 2 + 1];
    Nodes.clear();
    EXPECT_EQ(Written(*Kept), Expected(NodeCount / 2 + 1));
}

TEST(JSONPool, NodesReleasedOnTwoThreadsAtOnce) {
    TNodePool Pool;
    auto Nodes = MixedNodes(Pool);
    // Neighbours in a slab go on different threads.
    std::vector<std::shared_ptr<IJSONAncestor>> Odd;
    for (int I = 1; I < NodeCount; I += 2) Odd.push_back(std::move(Nodes[I]));
    std::thread Other([Taken = std::move(Odd)]() mutable { Taken.clear(); });
    ExpectIntact(Nodes, 2);
    Nodes.clear();
    Other.join();
}

TEST(JSONPool, ParsedValuesReleasedOnOtherThreads) {
    constexpr int Records = 4000;
    constexpr int Threads = 4;
    const auto Record = [](int I) {
        const String N = std::to_wstring(I);
        return L"{\"id\":" + N + L",\"name\":\"record " + N + L"\",\"tags\":[\"a\",\"b\"],\"ok\":true}";
    };
    String Text = L"[";
    for (int I = 0; I < Records; ++I) Text += (I ? L"," : L"") + Record(I);
    auto Tree = std::dynamic_pointer_cast<IJSONArray>(TJsParser::ParseJSON(Text + L"]", false));
    ASSERT_TRUE(Tree);
    // Neighbours in a slab go on different threads, each of which checks
    // its records and releases them while the others release theirs.
    std::array<std::vector<std::shared_ptr<IJSONAncestor>>, Threads> Shares;
    for (int I = 0; I < Records; ++I) Shares[I % Threads].push_back(Tree->Get(I));
    Tree.reset();
    std::array<int, Threads> Intact{};
    std::vector<std::thread> Releasing;
    for (int T = 0; T < Threads; ++T)
        Releasing.emplace_back([&, T, Taken = std::move(Shares[T])]() mutable {
            for (size_t I = 0; I < Taken.size(); ++I) {
                Intact[T] += Written(*Taken[I]) == Record(static_cast<int>(I) * Threads + T);
                Taken[I].reset();
            }
        });
    for (auto& Thread : Releasing) Thread.join();
    for (const int Count : Intact) EXPECT_EQ(Count, Records / Threads);
}

TEST(JSONPool, NodeTooLargeForAPageIsRefused) {
    using TLarge = std::array<char, 8192>;
    using TFitting = std::array<char, 2000>;
    TNodePool Pool;
    EXPECT_THROW(Pool.Make<TLarge>(), std::bad_alloc);
    EXPECT_EQ(*Pool.Make<TFitting>(), TFitting{});
}

TEST(JSONPool, ValuesOfAParsedTreeOutliveIt) {
    std::shared_ptr<IJSONAncestor> Member;
    {
        const auto Tree = std::dynamic_pointer_cast<IJSONObject>(TJsParser::ParseJSON(L"{\"a\":[1,\"two\"],\"b\":3}", false));
        Member = Tree->Get(L"a")->JSONValue();
    }
    EXPECT_EQ(Written(*Member), L"[1,\"two\"]");
}

// What a pool is given to keep lives while any slab of it does: after the
// pool, as long as one node is left, and no longer.
TEST(JSONPool, SlabsKeepWhatThePoolKeepsUntilTheirLastNodeGoes) {
    auto Kept = std::make_shared<int>(0);
    const std::weak_ptr<int> Watched = Kept;
    std::vector<std::shared_ptr<IJSONAncestor>> Nodes;
    {
        TNodePool Pool(std::move(Kept));
        Nodes = MixedNodes(Pool);
    }
    Nodes.erase(Nodes.begin() + 1, Nodes.end());  // one node of the first slab
    EXPECT_FALSE(Watched.expired());
    Nodes.clear();
    EXPECT_TRUE(Watched.expired());
}

// The name of a member read from text lives as long as the member, after
// the tree and every other member of that name.
TEST(JSONPool, NamesOfAParsedTreeOutliveIt) {
    std::shared_ptr<IJSONPair> Member;
    {
        const auto Tree = std::dynamic_pointer_cast<IJSONArray>(
            TJsParser::ParseJSON(L"[{\"a long first name\":1},{\"a long first name\":2,\"b\":3}]", false));
        Member = std::dynamic_pointer_cast<IJSONObject>(Tree->Get(1))->Get(0);
    }
    EXPECT_EQ(Member->Name(), L"a long first name");
    EXPECT_EQ(Written(*Member->JSONValue()), L"2");
}

// A node of the pool, released, releases what it holds in turn: the values
// of an array and of a member, and the member itself.
TEST(JSONPool, ReleasedNodesReleaseWhatTheyHold) {
    const auto Element = std::make_shared<TJSONInteger>(1);
    const auto MemberValue = std::make_shared<TJSONInteger>(2);
    std::weak_ptr<IJSONPair> Member;
    {
        TNodePool Pool;
        const auto Array = Pool.Make<TJSONArray>();
        Array->Add(Element);
        const auto Object = Pool.Make<TJSONObject>();
        const std::shared_ptr<IJSONPair> Pair = Pool.Make<TJSONPair>(L"m", MemberValue);
        Object->AddPair(Pair);
        Member = Pair;
        EXPECT_EQ(Element.use_count(), 2);
        EXPECT_EQ(MemberValue.use_count(), 2);
    }
    EXPECT_EQ(Element.use_count(), 1);
    EXPECT_EQ(MemberValue.use_count(), 1);
    EXPECT_TRUE(Member.expired());
}

}  // namespace
