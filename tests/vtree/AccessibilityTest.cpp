// The registry of accessibility providers: which provider builds a tree's
// object and which the object of its items.
#include <gtest/gtest.h>

#include <oleacc.h>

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

}  // namespace
