/*
 * Registers the sample game's base key table before creating the resource bridge, and on the way
 * down frees users, then models, then the bridge.
 */
#include "support/samplebridgefixture.h"

#include "support/modelcleanup.h"
#include "veyra/render/resourcestream.h"

namespace krtest {

void SampleBridgeTest::SetUp() {
    SampleGameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(services.ResMan().AddKeyTable("HD0INSTALL:data\\krv_base"));
    bridge = std::make_unique<CVeyraInterface>();
}

void SampleBridgeTest::TearDown() {
    FreeUsers();
    FreeAllCachedModels();
    bridge.reset();
    EXPECT_EQ(VeyResourceOpenCount(), 0);
}

}  // namespace krtest
