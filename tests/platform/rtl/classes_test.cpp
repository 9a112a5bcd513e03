/*
 * Checks the component base classes: type information, ownership, free notifications and event
 * handlers. Two small widget classes supply the evidence by logging their names on destruction and
 * remembering the last component reported as removed. Components with an owner are freed by it,
 * while those made with a null owner are freed by the test or by leaving scope.
 */
#include "plat/rtl/classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plat::rtl;

// Shared by all tests in the program, and every widget destroyed adds to it. A test that compares
// the log must clear it first.
std::vector<std::string> g_destroyed;

class TWidgetA : public TComponent {
    PLAT_CLASS(TWidgetA, TComponent)
public:
    using TComponent::TComponent;
    // The name can still be read here because the TComponent part is destroyed after this body.
    ~TWidgetA() override { g_destroyed.push_back(Name()); }
    TComponent* lastRemoved = nullptr;

protected:
    void Notification(TComponent* c, TOperation op) override {
        // The base class handles the notice first, so its own bookkeeping still takes place in
        // spite of the override.
        TComponent::Notification(c, op);
        if (op == opRemove) lastRemoved = c;
    }
};

class TWidgetB : public TWidgetA {
    PLAT_CLASS(TWidgetB, TWidgetA)
public:
    using TWidgetA::TWidgetA;
};

TEST(ClassesTest, TypeInfoGivesNamesKindsAndParentChain) {
    TWidgetB b(nullptr);
    EXPECT_EQ(b.ClassName(), "TWidgetB");
    EXPECT_TRUE(b.Is<TWidgetA>());
    EXPECT_TRUE(b.Is<TComponent>());
    EXPECT_FALSE(b.IsExactly<TWidgetA>());
    // The lookup by name ignores case and walks up the parents: TWidgetB itself does not match,
    // TWidgetA does.
    EXPECT_TRUE(b.InheritsFrom("twidgeta"));
    EXPECT_FALSE(b.InheritsFrom("TStrings"));
    EXPECT_EQ(std::string(TWidgetB::StaticClass().parent->name), "TWidgetA");
}

TEST(ClassesTest, OwnerFreesOwnedNewestFirstAndFindsByNameIgnoringCase) {
    g_destroyed.clear();
    auto* owner = new TWidgetA(nullptr);
    owner->SetName("owner");
    auto* first = new TWidgetA(owner);
    first->SetName("First");
    auto* second = new TWidgetB(owner);
    second->SetName("second");
    second->SetTag(-1);
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("FIRST"), first);
    EXPECT_EQ(owner->FindComponent("missing"), nullptr);
    EXPECT_EQ(second->Tag(), -1);
    owner->Free();
    // The owner's own destructor body runs first; its components go after, newest first.
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"owner", "second", "First"}));
}

TEST(ClassesTest, FreeNotificationTellsTheWatcherAndForgetsBothWays) {
    TWidgetA watcher(nullptr);
    auto* watched = new TWidgetA(nullptr);
    watched->FreeNotification(&watcher);
    watched->Free();
    // The watched object is already gone, so the stored pointer is compared as an address and must
    // not be followed.
    EXPECT_EQ(watcher.lastRemoved, watched);
    // The watcher dying first must not leave a dangling registration.
    auto* watcher2 = new TWidgetA(nullptr);
    // Lives on the stack and so dies after watcher2. Had the registration survived, its destructor
    // would notify a freed object.
    TWidgetA watched2(nullptr);
    watched2.FreeNotification(watcher2);
    watcher2->Free();
    // Removing the registration forgets it both ways: the watched one may die later without a
    // call on the watcher, and the watcher's death then touches nothing gone.
    auto* watcher3 = new TWidgetA(nullptr);
    auto* watched3 = new TWidgetA(nullptr);
    watched3->FreeNotification(watcher3);
    watched3->RemoveFreeNotification(watcher3);
    watched3->Free();
    // The registration was removed before the free, so no notice arrived and the field keeps its
    // initial null.
    EXPECT_EQ(watcher3->lastRemoved, nullptr);
    watcher3->Free();
}

TEST(ClassesTest, ChainAndFireCallACopySoAHandlerMayReplaceItself) {
    int calls = 0;
    TNotifyEvent handler;
    handler = [&](TObject*) {
        ++calls;
        // Assigning here destroys the stored function while it runs. Fire calls a copy, which
        // keeps the running code and its captures alive until it returns.
        handler = nullptr;  // replaces itself while running
    };
    Fire(handler, nullptr);
    // The handler is empty by now, so this call must do nothing, and the count stays at 1.
    Fire(handler, nullptr);
    EXPECT_EQ(calls, 1);
    std::vector<int> order;
    TNotifyEvent a = [&](TObject*) { order.push_back(1); };
    TNotifyEvent b = [&](TObject*) { order.push_back(2); };
    Chain(a, b)(nullptr);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
