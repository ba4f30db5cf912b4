// The tree stream: hand-made streams of every version load and save back,
// malformed ones raise their error and leave a consistent tree, and files
// are read while others may not write them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/FuzzInputs.h"
#include "tests/support/TempFolder.h"
#include "tests/vtree/TestTree.h"
#include "tests/vtree/TreeInvariants.h"

namespace {

// The hand-made streams kept as the fuzz target's seeds.
std::string FixtureFile(const char* Name) {
    std::ifstream File(std::filesystem::path(NORVANE_TREE_STREAM_FUZZ_DIR) / "corpus" / Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

void Fill(TMemoryStream& Stream, const std::string& Bytes) {
    Stream.Clear();
    Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Stream.SetPosition(0);
}

std::string Contents(TMemoryStream& Stream) {
    return {static_cast<const char*>(Stream.Memory()), static_cast<size_t>(Stream.Size())};
}

// Every node in tree order: level, height, state bits, alignment, check
// state and type.
std::string Describe(TBaseVirtualTree& Tree) {
    std::string Result;
    for (PVirtualNode Run = Tree.GetFirstNoInit(); Run; Run = Tree.GetNextNoInit(Run)) {
        const auto Bits = std::bit_cast<uint32_t>(Run->States);
        char Line[64];
        std::snprintf(Line, sizeof(Line), "%u:%d:%x:%u:%u:%u ", Tree.GetNodeLevel(Run),
                      static_cast<int>(Run->fNodeHeight), Bits, Run->Align, Run->CheckState, Run->CheckType);
        Result += Line;
    }
    return Result;
}

// Links, counts, totals, the visible count, and the selection: a node is
// selected exactly when it is in the selection.
void CheckConsistent(TBaseVirtualTree& Tree) {
    CheckInvariants(Tree);
    int32_t Selected = 0;
    for (PVirtualNode Run = Tree.GetFirstNoInit(); Run; Run = Tree.GetNextNoInit(Run)) Selected += Tree.Selected(Run);
    EXPECT_EQ(Tree.SelectedCount(), Selected);
}

// The help context of the tree error Action raises; 0 for none.
template <class Fn>
int32_t HelpContextOf(Fn Action) {
    try {
        Action();
    } catch (const EVirtualTreeError& E) {
        return E.HelpContext;
    }
    return 0;
}

// A multi-select tree whose user data is what its nodes' chunks held, read
// UserBytes at a time.
struct TStreamTree : TTestTree {
    explicit TStreamTree(size_t ReadBytes = 3) : TTestTree(nullptr) {
        TreeOptions()->SetSelectionOptions(TreeOptions()->SelectionOptions() | TVTSelectionOptions{toMultiSelect});
        OnLoadNode = [this, ReadBytes](TBaseVirtualTree*, PVirtualNode Node, TStream* Stream) {
            std::string Bytes(ReadBytes, '\0');
            Bytes.resize(static_cast<size_t>(Stream->Read(Bytes.data(), static_cast<int32_t>(ReadBytes))));
            UserData[Node] = Bytes;
        };
        OnSaveNode = [this](TBaseVirtualTree*, PVirtualNode Node, TStream* Stream) {
            const std::string& Bytes = UserData[Node];
            Stream->WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
        };
        OnLoadTree = [this](TBaseVirtualTree*, TStream*) { ++TreesLoaded; };
    }
    std::string Load(const std::string& Bytes) {
        TMemoryStream Stream;
        Fill(Stream, Bytes);
        LoadFromStream(&Stream);
        return Describe(*this);
    }
    std::string Save() {
        TMemoryStream Stream;
        SaveToStream(&Stream);
        return Contents(Stream);
    }
    std::string UserDataOf(size_t Position) {
        PVirtualNode Run = GetFirstNoInit();
        for (; Position > 0; --Position) Run = GetNextNoInit(Run);
        return UserData[Run];
    }
    std::map<PVirtualNode, std::string> UserData;
    int TreesLoaded = 0;
};

}  // namespace

// Version 1 has no count and one byte of states: every node is visible, and
// its old selected bit selects it. Version 2 has two bytes of states, or the
// version-3 layout where its alignment byte is 0. Version 3 drops the states
// a stream never carries (checking, cut or copy, toggling, deleting).
TEST(VTreeStream, HandMadeStreamsOfEachVersionLoadAndSaveBack) {
    const struct {
        const char* Fixture;
        const char* Nodes;
        int32_t Selected;
        size_t UserDataNode;
        const char* UserData;
    } Cases[] = {
        {"version1-three-nodes", "0:20:81:50:0:0 0:21:1e0:50:0:0 1:23:80:50:0:0 0:22:80:50:0:0 ", 1, 0, ""},
        {"version2-both-layouts", "0:24:1081:30:2:2 0:25:8080:40:0:0 ", 0, 0, ""},
        {"version3-nested", "0:18:1e1:50:4:1 1:18:81:50:0:0 1:18:81:50:0:0 0:30:80:50:0:0 ", 1, 1, "abc"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Fixture);
        TStreamTree Tree;
        EXPECT_EQ(Tree.Load(FixtureFile(Case.Fixture)), Case.Nodes);
        EXPECT_EQ(Tree.SelectedCount(), Case.Selected);
        EXPECT_EQ(Tree.UserDataOf(Case.UserDataNode), Case.UserData);
        EXPECT_EQ(Tree.TreesLoaded, 1);
        CheckConsistent(Tree);

        const std::string Saved = Tree.Save();
        const std::string SavedNodes = Describe(Tree);  // saving initialises nodes
        TStreamTree Again;
        EXPECT_EQ(Again.Load(Saved), SavedNodes);
        EXPECT_EQ(Again.SelectedCount(), Case.Selected);
        EXPECT_EQ(Again.UserDataOf(Case.UserDataNode), Case.UserData);
        CheckConsistent(Again);
        EXPECT_EQ(Again.Save(), Saved);
    }
}

// However much of its chunk a user data handler reads, reading goes on at
// the chunk's end.
TEST(VTreeStream, UserDataHandlersReadingAnyAmountKeepTheStreamInStep) {
    for (const size_t ReadBytes : {0, 1, 3, 40}) {
        SCOPED_TRACE(ReadBytes);
        TStreamTree Tree(ReadBytes);
        EXPECT_EQ(Tree.Load(FixtureFile("version3-nested")),
                  "0:18:1e1:50:4:1 1:18:81:50:0:0 1:18:81:50:0:0 0:30:80:50:0:0 ");
        // A handler that reads on takes the bytes after its chunk too.
        EXPECT_EQ(Tree.UserDataOf(1).substr(0, 3), std::string("abc").substr(0, ReadBytes));
    }
}

TEST(VTreeStream, WithoutMultiSelectLoadedNodesStayUnselected) {
    TStreamTree Tree;
    Tree.TreeOptions()->SetSelectionOptions({});
    Tree.Load(FixtureFile("version3-nested"));
    EXPECT_EQ(Tree.SelectedCount(), 0);
    CheckConsistent(Tree);
}

// An empty tree writes the header and a count of 0; a node without user data
// writes no user data chunk; a subtree is saved as the only node.
TEST(VTreeStream, SavingWritesTheHeaderTheCountAndOnlyTheChunksThereAre) {
    TStreamTree Tree;
    const std::string Empty = Tree.Save();
    EXPECT_EQ(Empty, std::string("\x45\x20V\0T\0\x03\0 \0\x46\x20\0\0\0\0", 16));
    EXPECT_EQ(Tree.Load(Empty), "");

    PVirtualNode Parent = Tree.AddChild(nullptr);
    Tree.AddChild(Parent);
    Tree.AddChild(nullptr);
    EXPECT_EQ(Tree.Save().size(), 16u + 3 * (8 + 27));
    TMemoryStream Subtree;
    Tree.SaveToStream(&Subtree, Parent);
    TStreamTree Loaded;
    Loaded.Load(Contents(Subtree));
    EXPECT_EQ(Loaded.RootNodeCount(), 1u);
    EXPECT_EQ(Loaded.TotalCount(), 2u);  // the parent and its child
}

// Without initialising on save, a node that is not initialised goes without
// its children, and says it has none.
TEST(VTreeStream, ANodeNotInitialisedIsSavedWithoutChildren) {
    TStreamTree Tree;
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() - TVTMiscOptions{toInitOnSave});
    Tree.SetRootNodeCount(2);
    Tree.SetChildCount(Tree.GetFirstNoInit(), 1);
    ASSERT_FALSE(Tree.GetFirstNoInit()->States.Contains(vsInitialized));
    TStreamTree Loaded;
    Loaded.Load(Tree.Save());
    EXPECT_EQ(Loaded.RootNodeCount(), 2u);
    EXPECT_EQ(Loaded.GetFirstNoInit()->fChildCount, 0u);
    CheckConsistent(Loaded);
}

// Skipping steps over one whole node chunk, and needs its anchor.
TEST(VTreeStream, SkippingANodeStepsOverItsChunk) {
    TStreamTree Tree;
    TMemoryStream Stream;
    Fill(Stream, FixtureFile("version3-nested"));
    Stream.SetPosition(16);
    Tree.SkipNode(&Stream);
    EXPECT_EQ(Stream.Position(), 142);
    Stream.SetPosition(24);
    EXPECT_EQ(HelpContextOf([&] { Tree.SkipNode(&Stream); }), 2005);
}

// Each error of the table from a malformed stream; a node read in part is
// gone again, the nodes before it stay, and the tree is consistent.
TEST(VTreeStream, MalformedStreamsRaiseTheirErrorAndLeaveAConsistentTree) {
    const struct {
        const char* Name;
        size_t Offset;
        int32_t Value;
        size_t Width;  // of Value at Offset; 0: the stream ends at Offset
        int32_t HelpContext;
        uint32_t NodesLeft;
    } Cases[] = {
        {"the first magic word", 0, 0x2046, 2, 2002, 0},
        {"the last magic word", 10, 0x2045, 2, 2002, 0},
        {"the unchecked word", 8, 0x0021, 2, 0, 2},
        {"version 0", 6, 0, 2, 2003, 0},
        {"version 4", 6, 4, 2, 2003, 0},
        {"eleven bytes", 11, 0, 0, 2004, 0},
        {"a stream that ends inside the second node", 170, 0, 0, 2004, 1},
        {"a child without its anchor chunk", 97, 5, 4, 2005, 0},
        {"the second node without its anchor chunk", 142, 5, 4, 2005, 1},
        {"user data beyond its node's end", 90, 12, 4, 2006, 0},
        {"a chunk of negative size", 136, -2, 4, 2006, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string Bytes = FixtureFile("version3-nested");
        if (Case.Width)
            Bytes.replace(Case.Offset, Case.Width, reinterpret_cast<const char*>(&Case.Value), Case.Width);
        else
            Bytes.resize(Case.Offset);
        TStreamTree Tree;
        Tree.AddChild(nullptr);  // replaced by the load
        EXPECT_EQ(HelpContextOf([&] { Tree.Load(Bytes); }), Case.HelpContext);
        EXPECT_EQ(Tree.RootNodeCount(), Case.NodesLeft);
        EXPECT_FALSE(Tree.IsUpdating());
        CheckConsistent(Tree);
    }
}

TEST(VTreeStream, AReadOnlyTreeKeepsItsNodes) {
    TStreamTree Tree;
    Tree.AddChild(nullptr);
    Tree.TreeOptions()->SetMiscOptions(Tree.TreeOptions()->MiscOptions() | TVTMiscOptions{toReadOnly});
    Tree.Load(FixtureFile("version3-nested"));
    EXPECT_EQ(Tree.RootNodeCount(), 1u);
    EXPECT_EQ(Tree.TreesLoaded, 0);
}

// While the tree reads its file, others may read it but not write it.
TEST(VTreeStream, LoadFromFileKeepsOthersFromWritingTheFile) {
    TTempFolder Folder;
    const String Name = Folder.Path(L"tree.bin");
    {
        std::ofstream(Folder.NativePath() / "tree.bin", std::ios::binary) << FixtureFile("version3-nested");
    }
    TStreamTree Tree;
    DWORD ReadError = ERROR_SUCCESS, WriteError = ERROR_SUCCESS;
    Tree.OnLoadTree = [&](TBaseVirtualTree*, TStream*) {
        for (const auto& [Access, Error] : {std::pair<DWORD, DWORD*>{GENERIC_READ, &ReadError}, {GENERIC_WRITE, &WriteError}}) {
            const HANDLE Other = CreateFileW(Name.c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
            *Error = Other == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
            if (Other != INVALID_HANDLE_VALUE) CloseHandle(Other);
        }
    };
    Tree.LoadFromFile(Name);
    EXPECT_EQ(Tree.RootNodeCount(), 2u);
    EXPECT_EQ(ReadError, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WriteError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

// Whatever the fuzz run kept loads or raises a stream error, and leaves a
// consistent tree.
TEST(VTreeStream, SeedsAndKeptFuzzFindingsLoadIntoAConsistentTree) {
    ReplayFuzzInputs(NORVANE_TREE_STREAM_FUZZ_DIR, [](const std::filesystem::path& Path, const std::string& Bytes) {
        SCOPED_TRACE(Path.string());
        TStreamTree Tree;
        try {
            Tree.Load(Bytes);
        } catch (const EVirtualTreeError&) {
        } catch (const EReadError&) {
        }
        CheckConsistent(Tree);
    });
}
