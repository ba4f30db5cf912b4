// The registry of accessibility providers: which provider builds a tree's
// object and which the object of its items; the tree's answer to
// accessibility clients, and its objects' end.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <memory>

#include "frame/ComObj.h"
#include "frame/Forms.h"
#include "tests/vtree/TestTree.h"
#include "vtree/AccessibilityFactory.h"

namespace {

// Answers Object (nil allowed) for every tree.
class TFixedProvider : public TInterfacedObject<IVTAccessibleProvider, IID_IVTAccessibleProvider> {
public:
    explicit TFixedProvider(IAccessible* Object) : FObject(Object) {}
    IAccessible* STDMETHODCALLTYPE ProvideAccessible(TBaseVirtualTree*) override {
        if (FObject) FObject->AddRef();
        return FObject;
    }

private:
    IAccessible* FObject;
};

struct TAccessibleTree : TTestTree {
    using TTestTree::TTestTree;
    using TTestTree::FAccessible;
    using TTestTree::FAccessibleItem;
};

// Distinct accessible objects: the system's for the clients of windows.
class VTAccessibilityFactory : public testing::Test {
protected:
    void SetUp() override {
        for (IAccessible*& Object : Objects) {
            Windows.push_back(std::make_unique<TForm>(nullptr));
            if (FAILED(CreateStdAccessibleObject(Windows.back()->Handle(), OBJID_CLIENT, IID_IAccessible,
                                                 reinterpret_cast<void**>(&Object))))
                GTEST_SKIP() << "CreateStdAccessibleObject gives no object";
        }
    }
    void TearDown() override {
        for (IVTAccessibleProvider* Provider : Registered) Factory->UnRegisterAccessibleProvider(Provider);
        for (IAccessible* Object : Objects)
            if (Object) Object->Release();
    }
    // Registers a provider answering Objects[Index], or nil for -1.
    void Register(int Index) {
        IVTAccessibleProvider* Provider = new TFixedProvider(Index < 0 ? nullptr : Objects[Index]);
        Factory->RegisterAccessibleProvider(Provider);
        Registered.push_back(Provider);
    }
    // Which of Objects the answer is (-1 for nil), releasing it.
    int Answer(TCustomControl* Tree) {
        IAccessible* Object = Factory->CreateIAccessible(Tree);
        if (!Object) return -1;
        Object->Release();
        for (int I = 0; I < 3; ++I)
            if (Object == Objects[I]) return I;
        return -2;
    }

    TVTAccessibilityFactory* Factory = TVTAccessibilityFactory::GetAccessibilityFactory();
    std::vector<std::unique_ptr<TForm>> Windows;
    IAccessible* Objects[3] = {};
    std::vector<IVTAccessibleProvider*> Registered;
    TAccessibleTree Tree{nullptr};
};

TEST_F(VTAccessibilityFactory, WithoutProvidersNoTreeGetsAnObject) {
    EXPECT_EQ(Answer(&Tree), -1);
    EXPECT_EQ(Answer(nullptr), -1);
    EXPECT_EQ(TVTAccessibilityFactory::GetAccessibilityFactory(), Factory);
    Register(0);
    TCustomControl Control(nullptr);
    EXPECT_THROW(Factory->CreateIAccessible(&Control), EInvalidCast);
}

// The default provider builds the tree's object; the items' object comes
// from the latest provider that answers, else from the default one, and
// stays the tree's once it has one.
TEST_F(VTAccessibilityFactory, TheDefaultProviderBuildsTheTreeAndTheLatestAnsweringOneItsItems) {
    Register(0);
    EXPECT_EQ(Answer(&Tree), 0);
    Tree.FAccessible = Objects[0];
    EXPECT_EQ(Answer(&Tree), 0);

    Register(1);
    Register(-1);
    EXPECT_EQ(Answer(&Tree), 1);
    Register(2);
    EXPECT_EQ(Answer(&Tree), 2);
    Factory->UnRegisterAccessibleProvider(Registered.back());
    Registered.pop_back();
    EXPECT_EQ(Answer(&Tree), 1);

    Tree.FAccessibleItem = Objects[2];
    EXPECT_EQ(Answer(&Tree), 2);
    Tree.FAccessible = Tree.FAccessibleItem = nullptr;
}

// The number of references Object has.
ULONG References(IUnknown* Object) {
    Object->AddRef();
    return Object->Release();
}

bool SameObject(IUnknown* A, IUnknown* B) {
    IUnknown *IdentityA = nullptr, *IdentityB = nullptr;
    A->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&IdentityA));
    B->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&IdentityB));
    const bool Same = IdentityA && IdentityA == IdentityB;
    if (IdentityA) IdentityA->Release();
    if (IdentityB) IdentityB->Release();
    return Same;
}

// A tree gets its objects on the first request of a client, and answers
// with the tree's object only for the client area (the id is 32 bits wide,
// however the message carries it).
TEST_F(VTAccessibilityFactory, TheTreeAnswersClientsOfItsClientArea) {
    Tree.SetParent(Windows[0].get());
    const HWND Window = Tree.Handle();
    EXPECT_EQ(SendMessageW(Window, WM_GETOBJECT, 0, OBJID_CLIENT), 0) << "no provider";
    EXPECT_EQ(Tree.FAccessible, nullptr);
    Register(0);
    Register(1);
    EXPECT_EQ(SendMessageW(Window, WM_GETOBJECT, 0, OBJID_WINDOW), 0);
    EXPECT_EQ(Tree.FAccessible, Objects[0]);
    EXPECT_EQ(Tree.FAccessibleItem, Objects[1]);
    for (const LPARAM Id : {static_cast<LPARAM>(OBJID_CLIENT), static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT))}) {
        const LRESULT Answer = SendMessageW(Window, WM_GETOBJECT, 0, Id);
        ASSERT_GT(Answer, 0) << std::hex << Id;
        IAccessible* Client = nullptr;
        ASSERT_EQ(ObjectFromLresult(Answer, IID_IAccessible, 0, reinterpret_cast<void**>(&Client)), S_OK);
        EXPECT_TRUE(SameObject(Client, Objects[0]));
        Client->Release();
    }
}

// A tree that goes cuts its objects off from their clients and gives them
// back.
TEST_F(VTAccessibilityFactory, AGoingTreeDisconnectsAndReleasesItsObjects) {
    Register(0);
    const ULONG Before = References(Objects[0]);
    auto Going = std::make_unique<TAccessibleTree>(nullptr);
    Going->SetParent(Windows[0].get());
    SendMessageW(Going->Handle(), WM_GETOBJECT, 0, OBJID_WINDOW);
    ASSERT_EQ(Going->FAccessible, Objects[0]);
    // A client's connection: the object marshalled for clients to take.
    IStream* Stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &Stream), S_OK);
    if (CoMarshalInterface(Stream, IID_IUnknown, Objects[0], MSHCTX_INPROC, nullptr, MSHLFLAGS_TABLESTRONG) != S_OK) {
        Stream->Release();
        GTEST_SKIP() << "CoMarshalInterface does not marshal the system's accessible object";
    }
    Going.reset();
    Stream->Seek({}, STREAM_SEEK_SET, nullptr);
    IUnknown* Client = nullptr;
    EXPECT_NE(CoUnmarshalInterface(Stream, IID_IUnknown, reinterpret_cast<void**>(&Client)), S_OK) << "still connected";
    if (Client) Client->Release();
    Stream->Release();
    EXPECT_EQ(References(Objects[0]), Before);
}

}  // namespace
