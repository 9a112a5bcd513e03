// The sample installation served to the engine through its resource bridge.
#pragma once

#include <memory>

#include "support/samplegamefixture.h"
#include "veyra/render/veyrainterface.h"

namespace krtest {

// A copy of the sample game with its base key table registered and the bridge installed;
// TearDown frees every cached model, then the bridge, and checks that no stream stayed open.
class SampleBridgeTest : public SampleGameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // What goes before the models are freed (objects holding them, for instance).
    virtual void FreeUsers() {}

    std::unique_ptr<CVeyraInterface> bridge;
};

}  // namespace krtest
