// Objects of the sample game's models, read through the engine's resource
// bridge over a copy of the built installation; the swing plays its
// supermodel's animation with its events.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "support/samplebridgefixture.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

std::vector<std::string> g_seen;
void Record(CVeyObject*, const char* event, void*) { g_seen.emplace_back(event); }

class SampleObjects : public krtest::SampleBridgeTest {
protected:
    void FreeUsers() override { scenetest::FreeAllObjectsAndModels(); }
};

TEST_F(SampleObjects, EverySampleModelMakesAnObjectAndTheSwingSwings) {
    for (const char* name : {"kr_box", "kr_lamp", "kr_swing_base", "kr_swing"}) {
        SCOPED_TRACE(name);
        Gob* object = VeyObjectCreate(name, nullptr, nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetName(), name);
        ASSERT_NE(object->rootPart, nullptr);
        EXPECT_FALSE(object->rootPart->children.count == 0);
    }
    Gob* swing = GobRegistry::Find("kr_swing");
    ASSERT_NE(swing, nullptr);
    swing->RegisterCallback(&Record, "*", nullptr);
    g_seen.clear();
    // The swing's own model has no animation: its supermodel's is played.
    ASSERT_EQ(swing->PlayAnimation("swing", 1.0f, AnimLoopEvents, 0.0f), 1);
    float time = 0.0f, length = 0.0f;
    ASSERT_NE(swing->GetAnimation("swing", &time, &length), nullptr);
    EXPECT_FLOAT_EQ(length, 2.0f);
    for (int frame = 0; frame < 3; ++frame) swing->Update(1.0f);
    std::string events;
    for (const std::string& event : g_seen) events += event + " ";
    EXPECT_EQ(events, "startswing creak creak loopswing creak ");

    // At one second into the loop the rope leans 0.4 radians about x, still 2 above the root.
    Part* rope = swing->FindPart("kr_swing_rope");
    ASSERT_NE(rope, nullptr);
    EXPECT_NEAR(rope->orientation.w, std::cos(0.2f), 1e-4f);
    EXPECT_NEAR(rope->orientation.x, std::sin(0.2f), 1e-4f);
    EXPECT_NEAR(rope->position.z, 2.0f, 1e-5f);
    EXPECT_EQ(swing->FindPart("kr_swing_seat")->AsTriMesh() != nullptr, true);
}

}  // namespace
