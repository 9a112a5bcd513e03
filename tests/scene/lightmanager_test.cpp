// The light manager: ranking, pass selection with fades under a stepped frame
// clock, the focus-object limit, shadow-light selection, lighting at a point,
// lights near one object, the head light and its console entry, and the
// render lights it loads.

#include "veyra/scene/lightmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/rendertestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// Drives a LightManager with hand-made light parts and checks what it ranks, selects, fades and
// loads into the render lights. MakeLight builds a node and its part and registers the part; Frame
// advances the clock, gathers and ranks the visible lights and loads the general pass. Tests then
// read the manager's lists, the weights on the parts and the render lights, where slot 0 is the
// head light and selected light i sits in slot i + 1. Time comes from g_tick, so fades move by
// known steps. The clock source, PreferredLightObject and the head light are global state that the
// fixture sets up again for each test.
uint32_t g_tick = 0;
uint32_t TestTick() { return g_tick; }

// The settings MakeLight copies onto a new node and part. Tests usually change one spec between
// calls, so a field set for one light carries over to the next unless it is set back.
struct LightSpec {
    Vector position;
    Vector color{1.0f, 1.0f, 1.0f};
    float radius = 10.0f;
    // The dynamic pass takes lights with the value 1; 0 and 2 are left out.
    int isDynamic = 0;
    int affectDynamic = 1;
    int shadow = 0;
    int ambientOnly = 0;
    // A fading light gains weight step by step after it is selected, while a steady one enters at
    // full weight. On the way out a steady light loses weight in steps as well.
    int fading = 0;
    // Lower numbers rank ahead. A priority set on the part itself can override this one.
    int nodePriority = 5;
    Gob* owner = nullptr;
};

// Light parts on nodes of their own, and a frame clock stepped by hand.
class LightManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        VeyFrameClockResetForTesting();
        VeySetFrameClockSource(&TestTick);
        g_tick = 1000;
        // This first tick fixes the starting time at 1000, so the first Frame of a test measures
        // just its own step.
        VeyFrameClockTick();
        // Tests rely on these sums: 0.8 diffuse and 0.2 ambient add up to exactly 1. They are set
        // again for each test because the console test changes them.
        VeySetHeadLightColors(0.8f, 0.8f, 0.8f, 0.2f, 0.2f, 0.2f);
        PreferredLightObject = nullptr;
        // Left on or unset, the head light would add its colours to the results of GetLightingAt.
        VeyDefaultLightOff();
    }
    // The order matters: the manager goes first because it holds plain pointers to the parts, then
    // the parts, then the nodes they were built on, and the owners last.
    void TearDown() override {
        manager_.reset();
        for (PartLight* part : parts_) delete part;
        for (MdlNodeLight* node : nodes_) MdlNode::Delete(node);
        VeySetFrameClockSource(nullptr);
        VeyFrameClockResetForTesting();
        PreferredLightObject = nullptr;
        // A part's owner outlives it: the part leaves the owner's light list when it goes.
        owners_.clear();
    }

    // The fixture keeps ownership. The returned pointer stays valid when the vector grows, since
    // that moves the unique_ptr and not the Gob.
    Gob* MakeOwner(const char* name) { return owners_.emplace_back(std::make_unique<Gob>(name)).get(); }

    // Nodes and parts are appended together, so parts_[i] was built on nodes_[i]; tests use both
    // indices. The fixture owns both and frees them in TearDown.
    PartLight* MakeLight(const LightSpec& spec, bool registered = true) {
        auto* node = new MdlNodeLight(("light" + std::to_string(nodes_.size())).c_str());
        node->isDynamic = spec.isDynamic;
        node->affectDynamic = spec.affectDynamic;
        node->shadow = spec.shadow;
        node->ambientOnly = spec.ambientOnly;
        node->fadingLight = spec.fading;
        node->lightPriority = spec.nodePriority;
        auto* light = new PartLight(node, spec.owner);
        light->position = spec.position;
        light->color = spec.color;
        light->radius = spec.radius;
        nodes_.push_back(node);
        parts_.push_back(light);
        if (registered) manager_->AddLight(light);
        return light;
    }

    // One frame of the scene's order: visible lights near the view, ranked,
    // then the general pass loaded; the clock advances first.
    void Frame(const Vector& view, int milliseconds = 50) {
        g_tick += static_cast<uint32_t>(milliseconds);
        VeyFrameClockTick();
        // The visible list is emptied and gathered again each frame; Update ranks what was
        // gathered, and SetupLights loads from that ranking, so these calls cannot trade places.
        manager_->ClearVisibleLights();
        manager_->UpdateLightPositions();
        manager_->CollectNearbyLights(&view, 100.0f);
        manager_->Update(&view);
        manager_->SetupLights();
    }

    static const GLRender::Light& RenderLight(int index) { return GLRender::GetState().lights[index]; }

    std::unique_ptr<LightManager> manager_ = std::make_unique<LightManager>();
    std::vector<MdlNodeLight*> nodes_;
    std::vector<PartLight*> parts_;
    std::vector<std::unique_ptr<Gob>> owners_;
};

TEST_F(LightManagerTest, RanksByFocusBlacknessPriorityDynamicAndDistance) {
    Gob* focus = MakeOwner("rankfocus");
    PreferredLightObject = focus;
    LightSpec spec;
    spec.shadow = 1;
    spec.position = {1, 0, 0};
    PartLight* near = MakeLight(spec);
    spec.position = {3, 0, 0};
    PartLight* far = MakeLight(spec);
    spec.position = {5, 0, 0};
    spec.isDynamic = 1;
    PartLight* dynamicFar = MakeLight(spec);
    spec.isDynamic = 0;
    spec.position = {0.5f, 0, 0};
    spec.nodePriority = 6;
    PartLight* lowPriority = MakeLight(spec);
    // Same node priority of 6 and same place as the light before it. The priority of 1 set on the
    // part is the sole difference, and it lifts this light from near the end to second place.
    PartLight* overridden = MakeLight(spec);
    overridden->priority = 1;
    spec.nodePriority = 5;
    spec.color = {0, 0, 0};
    PartLight* black = MakeLight(spec);
    spec.color = {1, 1, 1};
    // The farthest light of all, yet first through its owner. Its height of 7 against a view at
    // 100 also shows that z does not count towards the distance of 50.
    spec.position = {50, 0, 7};
    spec.owner = focus;
    PartLight* focused = MakeLight(spec);

    for (PartLight* light : parts_) manager_->AddVisibleLight(light);
    const Vector view{0, 0, 100};
    manager_->Update(&view);

    // Among lights of priority 5 the dynamic one at 5 comes before the static ones at 1 and 3. The
    // light with priority 6 is nearer than these, at 0.5, but still ranks behind them.
    const std::vector<PartLight*> expected{focused, overridden, dynamicFar, near, far, lowPriority, black};
    // All seven lights were made with shadow set, so this list shows the complete ranking,
    // including the black light that the candidates leave out.
    ASSERT_EQ(manager_->shadowLights.count, static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(manager_->shadowLights[static_cast<int>(i)], expected[i]) << i;
    // Horizontal distance only; black lights are far away and never candidates.
    EXPECT_FLOAT_EQ(focused->distance, 50.0f);
    EXPECT_FLOAT_EQ(black->distance, 100000.0f);
    EXPECT_EQ(manager_->candidates.IndexOf(black), -1);
    EXPECT_EQ(manager_->candidates.count, 6);
    ASSERT_EQ(manager_->dynamicShadowLights.count, 1);
    EXPECT_EQ(manager_->dynamicShadowLights[0], dynamicFar);
}

TEST_F(LightManagerTest, EighthLightFadesInAsTheDisplacedOneFadesOut) {
    LightSpec spec;
    spec.fading = 1;
    for (int i = 0; i < 8; ++i) {
        spec.position = {static_cast<float>(i), 0, 0};
        MakeLight(spec);
    }
    PartLight* eighth = parts_[7];
    PartLight* first = parts_[0];
    constexpr int kFrame = 125;  // a step of 0.125, exact in binary
    // Seen from x = -1 the lights are 1 to 8 units away in the order they were made, so parts_[7]
    // is the one beyond the limit of seven.
    const Vector left{-1, 0, 0};
    // Twelve steps of 0.125 make 1.5, more than enough to bring the selected lights to full
    // weight.
    for (int frame = 0; frame < 12; ++frame) Frame(left, kFrame);
    EXPECT_EQ(manager_->selectedLights.count, 7);
    EXPECT_EQ(manager_->selectedLights.IndexOf(eighth), -1);
    EXPECT_FLOAT_EQ(first->weight, 1.0f);
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(RenderLight(i).enabled) << i;

    // From the right the first light is the eighth nearest: it is loaded with a
    // falling weight, and only once it has left does the newcomer fade in.
    const Vector right{8, 0, 0};
    Frame(right, kFrame);
    EXPECT_FLOAT_EQ(first->weight, 0.875f);
    // The light is white, so the diffuse value loaded is the weight itself.
    EXPECT_FLOAT_EQ(RenderLight(manager_->selectedLights.IndexOf(first) + 1).diffuse[0], 0.875f);
    EXPECT_EQ(manager_->selectedLights.IndexOf(eighth), -1);
    // Starts at 1 because one frame from the right has already run.
    int frames = 1;
    while (manager_->selectedLights.IndexOf(first) >= 0) {
        ASSERT_EQ(manager_->selectedLights.IndexOf(eighth), -1);
        Frame(right, kFrame);
        // A bound on the loop, so that a light that never leaves fails the test instead of hanging
        // it.
        ASSERT_LT(++frames, 20);
    }
    // Eight steps of 0.125 bring the weight from 1 to exactly 0, and the light is still loaded
    // then. The ninth would go below 0, so it leaves and its weight stays at 0.
    EXPECT_EQ(frames, 9);  // down to 0, then below it
    EXPECT_FLOAT_EQ(first->weight, 0.0f);
    ASSERT_GE(manager_->selectedLights.IndexOf(eighth), 0);
    // The newcomer takes the free place in the same frame in which the other left, and gets its
    // first step at once.
    EXPECT_FLOAT_EQ(eighth->weight, 0.125f);
    // Seven selected again: the newcomer gains one step a frame.
    Frame(right, kFrame);
    EXPECT_FLOAT_EQ(eighth->weight, 0.25f);
    EXPECT_EQ(manager_->selectedLights.count, 7);
}

TEST_F(LightManagerTest, FadingLightEntersByStepsAndSteadyLightAtFullColour) {
    LightSpec spec;
    spec.fading = 1;
    PartLight* fading = MakeLight(spec);
    spec.fading = 0;
    spec.position = {2, 0, 0};
    PartLight* steady = MakeLight(spec);
    const Vector view{0, 0, 0};
    Frame(view);
    // The entry itself counts as one step: 50 ms gives 0.05.
    EXPECT_NEAR(fading->weight, 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(steady->weight, 1.0f);
    // Fewer than seven selected: a step in the fade and one in the fill.
    Frame(view);
    // 0.05 from the frame before, plus two steps of 0.05, makes 0.15.
    EXPECT_NEAR(fading->weight, 0.15f, 1e-6f);
    // A frame time below 0.02 s still steps by 0.02.
    Frame(view, 5);
    // 5 ms is raised to 0.02, and two steps of that take 0.15 to 0.19.
    EXPECT_NEAR(fading->weight, 0.19f, 1e-6f);
    const int index = manager_->selectedLights.IndexOf(fading) + 1;
    EXPECT_NEAR(RenderLight(index).diffuse[0], 0.19f, 1e-6f);
}

TEST_F(LightManagerTest, PassLoadsAtMostSevenLights) {
    LightSpec spec;
    for (int i = 0; i < 9; ++i) {
        spec.position = {static_cast<float>(i), 0, 0};
        MakeLight(spec);
    }
    Frame({0, 0, 0});
    ASSERT_EQ(manager_->selectedLights.count, 7);
    // The lights were made in order of distance from the origin, so the seven nearest are the
    // first seven parts. The other two still count as candidates, which is why nine are
    // remembered.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(manager_->selectedLights[i], parts_[static_cast<size_t>(i)]);
    EXPECT_EQ(manager_->previousCandidates.count, 9);
}

TEST_F(LightManagerTest, FocusObjectLimitsThePass) {
    Gob* focus = MakeOwner("passfocus");
    LightSpec spec;
    for (int i = 0; i < 4; ++i) {
        spec.position = {static_cast<float>(i), 0, 0};
        MakeLight(spec);
    }
    spec.owner = focus;
    // The focus lights are placed farther off than the other four, so distance alone would not
    // favour them.
    spec.position = {20, 0, 0};
    PartLight* focusA = MakeLight(spec);
    spec.position = {30, 0, 0};
    PartLight* focusB = MakeLight(spec);
    Frame({0, 0, 0});
    EXPECT_EQ(manager_->selectedLights.count, 6);

    // The four others fade out while loaded with falling weights; only the two
    // focus lights stay.
    PreferredLightObject = focus;
    Frame({0, 0, 0});
    // One step of 0.05 off the full weight. These lights were made with fading off, and still they
    // leave gradually.
    EXPECT_NEAR(parts_[0]->weight, 0.95f, 1e-5f);
    EXPECT_EQ(manager_->selectedLights.count, 6);
    // A full fade takes about 20 steps of 0.05; 25 frames leave room for rounding.
    for (int frame = 0; frame < 25; ++frame) Frame({0, 0, 0});
    ASSERT_EQ(manager_->selectedLights.count, 2);
    EXPECT_EQ(manager_->selectedLights[0], focusA);
    EXPECT_EQ(manager_->selectedLights[1], focusB);
    EXPECT_TRUE(RenderLight(2).enabled);
    EXPECT_FALSE(RenderLight(3).enabled);

    // A focus object without lights among the candidates: limit 0, nothing enters.
    Gob* other = MakeOwner("passfocusother");
    PreferredLightObject = other;
    Frame({0, 0, 0});
    // With a limit of 0 the lights already loaded still fade out over several frames instead of
    // vanishing at once.
    EXPECT_NEAR(focusA->weight, 0.95f, 1e-5f);
    EXPECT_TRUE(RenderLight(1).enabled);
    for (int frame = 0; frame < 25; ++frame) Frame({0, 0, 0});
    EXPECT_EQ(manager_->selectedLights.count, 0);
    EXPECT_FALSE(RenderLight(1).enabled);
    PreferredLightObject = nullptr;
}

TEST_F(LightManagerTest, DynamicPassTakesOnlyDynamicLights) {
    LightSpec spec;
    PartLight* fixed = MakeLight(spec);
    spec.isDynamic = 1;
    spec.position = {1, 0, 0};
    PartLight* moving = MakeLight(spec);
    spec.isDynamic = 2;
    MakeLight(spec);
    Frame({0, 0, 0});
    // Works on the lights that Frame has just gathered and ranked, so it has to come after it.
    manager_->SetupDynamicLights();
    ASSERT_EQ(manager_->selectedDynamicLights.count, 1);
    EXPECT_EQ(manager_->selectedDynamicLights[0], moving);
    // Each pass keeps a weight of its own on the part, so the dynamic pass leaves the fixed
    // light's dynamicWeight at 0.
    EXPECT_FLOAT_EQ(moving->dynamicWeight, 1.0f);
    EXPECT_FLOAT_EQ(fixed->dynamicWeight, 0.0f);
    // Tells which pass was loaded last: 1 for the dynamic one, 0 for the general one.
    EXPECT_EQ(manager_->passFlag, 1);
    manager_->SetupLights();
    EXPECT_EQ(manager_->passFlag, 0);
}

TEST_F(LightManagerTest, HeadLightFollowsTheDefaultLightState) {
    VeyDefaultLightOn();
    Frame({0, 0, 0});
    EXPECT_TRUE(RenderLight(0).enabled);
    EXPECT_EQ(VeyGetDefaultLightState(), 1);
    VeyDefaultLightOff();
    manager_->SetupLights();
    EXPECT_FALSE(RenderLight(0).enabled);
    // The dynamic pass has to respect the switch as well, not just the general one.
    manager_->SetupDynamicLights();
    EXPECT_FALSE(RenderLight(0).enabled);
}

TEST_F(LightManagerTest, ShadowSelectionFadesBetweenLights) {
    LightSpec spec;
    spec.shadow = 1;
    spec.radius = 20.0f;
    spec.position = {0, 0, 0};
    PartLight* a = MakeLight(spec);
    spec.position = {10, 0, 0};
    PartLight* b = MakeLight(spec);
    // From x = 9 light b is 1 unit away, inside this radius of 4. From x = 1 it is 9 away and
    // outside it, which leaves a as the choice in the first part.
    b->shadowRadius = 4.0f;

    Vector view{1, 0, 0};
    Frame(view, 30);  // frame time 0.03: a tenth of the fade
    List<PartLight*>* chosen = manager_->SelectShadowLights(0);
    ASSERT_EQ(chosen->count, 1);
    EXPECT_EQ((*chosen)[0], a);
    EXPECT_NEAR(a->fade, 0.1f, 1e-5f);
    // Nine more steps of 0.1 take the fade from 0.1 to 1; the remaining frames show that it stays
    // there.
    for (int i = 0; i < 12; ++i) {
        Frame(view, 30);
        manager_->SelectShadowLights(0);
    }
    EXPECT_FLOAT_EQ(a->fade, 1.0f);

    // Nearer to b, within its shadow radius: a is put back in front, losing a
    // tenth net per frame, and b waits until a has left.
    view = {9, 0, 0};
    int frames = 0;
    float previous = a->fade;
    for (;;) {
        Frame(view, 30);
        chosen = manager_->SelectShadowLights(0);
        ++frames;
        // The two never share the list during the change: it holds a until a has left, and then b.
        ASSERT_EQ(chosen->count, 1);
        if ((*chosen)[0] != a) break;
        EXPECT_NEAR(a->fade, previous - 0.1f, 1e-5f);
        previous = a->fade;
        ASSERT_LT(frames, 20);
    }
    // It leaves once its fade is within two steps of 0.
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 10);
    EXPECT_EQ((*chosen)[0], b);
    EXPECT_NEAR(b->fade, 0.1f, 1e-5f);

    // Mode 1 takes only dynamic lights.
    EXPECT_EQ(manager_->SelectShadowLights(1)->count, 0);
}

TEST_F(LightManagerTest, SunCasterSkipsSmallDynamicLights) {
    struct Case {
        int isDynamic;
        float radius;
        int priority;
        bool taken;
    };
    // At radius 500 a static light is taken and a dynamic one is not, while a dynamic one of
    // radius 1000 is. The last row differs from the second in its priority of 6 alone, and that
    // rules it out.
    const Case cases[] = {{1, 500.0f, 1, false}, {0, 500.0f, 1, true}, {1, 1000.0f, 1, true}, {0, 500.0f, 6, false}};
    for (const Case& c : cases) {
        // A new manager for each row, so that neither the lights nor the caster of an earlier row
        // can be chosen. The older parts remain in parts_ for TearDown.
        manager_ = std::make_unique<LightManager>();
        LightSpec spec;
        spec.shadow = 1;
        spec.isDynamic = c.isDynamic;
        spec.radius = c.radius;
        spec.nodePriority = c.priority;
        PartLight* light = MakeLight(spec);
        // Mode 2 finds its light without a Frame before it, so it does not depend on the visible
        // lights.
        List<PartLight*>* chosen = manager_->SelectShadowLights(2);
        EXPECT_EQ(chosen->count, c.taken ? 1 : 0) << c.isDynamic << " " << c.radius;
        EXPECT_EQ(manager_->shadowLight, c.taken ? light : nullptr);
    }
    // The lowest node priority wins, the first on ties; with none the caster stays.
    manager_ = std::make_unique<LightManager>();
    LightSpec spec;
    spec.shadow = 1;
    spec.nodePriority = 3;
    MakeLight(spec);
    spec.nodePriority = 2;
    PartLight* best = MakeLight(spec);
    MakeLight(spec);
    EXPECT_EQ((*manager_->SelectShadowLights(2))[0], best);
    // No registered light casts shadows after this, so the list comes back empty while shadowLight
    // still points to the former caster.
    for (PartLight* light : manager_->allLights) light->shadow = 0;
    EXPECT_EQ(manager_->SelectShadowLights(2)->count, 0);
    EXPECT_EQ(manager_->shadowLight, best);
}

TEST_F(LightManagerTest, LightingAtAPoint) {
    LightSpec spec;
    spec.color = {0.4f, 0.2f, 1.0f};
    spec.radius = 10.0f;
    PartLight* light = MakeLight(spec);
    // 95 units from the point tested and with a radius of 10, so this light must not show in the
    // sums.
    spec.position = {100, 0, 0};
    MakeLight(spec);
    Frame({0, 0, 0});
    Vector at = manager_->GetLightingAt(5, 0, 0, nullptr);
    // The point lies at half the light's radius, 5 of 10, which gives half of each colour: 0.2,
    // 0.1 and 0.5.
    EXPECT_NEAR(at.x, 0.2f, 1e-6f);
    EXPECT_NEAR(at.y, 0.1f, 1e-6f);
    EXPECT_NEAR(at.z, 0.5f, 1e-6f);
    // The weight scales it; a skipped light adds nothing; out of reach adds nothing.
    light->weight = 0.5f;
    // Half the distance effect times half the weight leaves a quarter of the blue value of 1.
    EXPECT_NEAR(manager_->GetLightingAt(5, 0, 0, nullptr).z, 0.25f, 1e-6f);
    List<PartLight*> skip;
    skip.Add(light);
    EXPECT_FLOAT_EQ(manager_->GetLightingAt(5, 0, 0, &skip).z, 0.0f);
    EXPECT_FLOAT_EQ(manager_->GetLightingAt(0, 20, 0, nullptr).z, 0.0f);
    // With the head light on (or unset) its two colours are added, clamped at 1.
    VeyDefaultLightOn();
    at = manager_->GetLightingAt(5, 0, 0, nullptr);
    // The head light alone gives 0.8 + 0.2 = 1, so the sum with the light's own share is cut back
    // to 1. The last check is out of the light's reach and gets its 1 from the head light by
    // itself.
    EXPECT_NEAR(at.x, 1.0f, 1e-6f);
    EXPECT_NEAR(at.y, 1.0f, 1e-6f);
    EXPECT_NEAR(at.z, 1.0f, 1e-6f);
    EXPECT_NEAR(manager_->GetLightingAt(0, 20, 0, nullptr).x, 1.0f, 1e-6f);
}

TEST_F(LightManagerTest, LightsNearOnePoint) {
    LightSpec spec;
    spec.radius = 5.0f;
    spec.affectDynamic = 0;
    MakeLight(spec);  // static and not affecting dynamic objects: never
    spec.affectDynamic = 1;
    spec.position = {1, 0, 0};
    PartLight* affecting = MakeLight(spec);
    spec.isDynamic = 1;
    spec.position = {2, 0, 0};
    PartLight* dynamic = MakeLight(spec);
    spec.position = {9, 0, 0};
    MakeLight(spec);  // beyond radius + range
    spec.position = {0, 0, 0};
    spec.radius = 0.0f;
    MakeLight(spec);  // no radius
    // No Frame runs in this test, so the positions are brought up to date by hand before the
    // lookup.
    manager_->UpdateLightPositions();
    dynamic->multiplier = 2.0f;
    dynamic->color = {0.25f, 0.25f, 0.25f};
    // A weight of 0 would make the light black in the general pass. Here it must still be loaded
    // with its full colour.
    affecting->weight = 0.0f;

    EXPECT_EQ(manager_->SetupLightsNear(0, 0, 0, 1.0f, 0), 2);
    EXPECT_TRUE(RenderLight(1).enabled);
    EXPECT_FLOAT_EQ(RenderLight(1).diffuse[0], 1.0f);  // no fade weight
    EXPECT_FLOAT_EQ(RenderLight(2).diffuse[0], 0.5f);  // colour x multiplier
    EXPECT_FALSE(RenderLight(3).enabled);
    // With the last argument at 1 static lights are left out even if they affect dynamic objects,
    // so the light at x = 2 moves up into slot 1.
    EXPECT_EQ(manager_->SetupLightsNear(0, 0, 0, 1.0f, 1), 1);
    EXPECT_FLOAT_EQ(RenderLight(1).position[0], 2.0f);
    EXPECT_FALSE(RenderLight(2).enabled);
    // The light at 9 is now within 5 + 10 = 15 and joins in. The one without a radius stays out
    // although it sits on the point itself.
    EXPECT_EQ(manager_->SetupLightsNear(0, 0, 0, 10.0f, 1), 2);
}

TEST_F(LightManagerTest, RemovedLightLeavesEveryList) {
    LightSpec spec;
    spec.shadow = 1;
    spec.isDynamic = 1;
    PartLight* light = MakeLight(spec);
    spec.position = {1, 0, 0};
    PartLight* other = MakeLight(spec);
    Frame({0, 0, 0});
    // Together with Frame this fills the lists checked below; on empty lists the checks would
    // prove nothing.
    manager_->SelectShadowLights(0);
    ASSERT_EQ(manager_->selectedLights.count, 2);
    EXPECT_EQ(manager_->objectLights.count, 0);  // no owner
    manager_->RemoveLight(light, 1);
    for (const List<PartLight*>* list :
         {&manager_->allLights, &manager_->staticLights, &manager_->visibleLights, &manager_->candidates,
          &manager_->shadowLights, &manager_->dynamicShadowLights, &manager_->previousCandidates,
          &manager_->previousShadowSelections[0], &manager_->result})
        EXPECT_EQ(list->IndexOf(light), -1);
    // The part goes; the next setup drops it from the selection unread.
    parts_.erase(parts_.begin());
    // The part was taken out of parts_ first, or TearDown would delete it a second time. Its node
    // stays in nodes_ and is freed there.
    delete light;
    manager_->SetupLights();
    ASSERT_EQ(manager_->selectedLights.count, 1);
    EXPECT_EQ(manager_->selectedLights[0], other);
    // One light remains selected, so the slot the second one used has to be switched off again.
    EXPECT_FALSE(RenderLight(2).enabled);
}

TEST_F(LightManagerTest, ShadowLightSwitchesAndFlareLights) {
    LightSpec spec;
    spec.shadow = 1;
    spec.isDynamic = 1;
    PartLight* caster = MakeLight(spec);
    spec.shadow = 0;
    spec.position = {-1, 0, 0};
    MakeLight(spec);
    // The second node gets a flare entry, which makes its light the one that GetFlareLights
    // returns.
    nodes_[1]->flareColorShifts.Add({1, 1, 1});
    Frame({0.2f, 0, 0});
    // Two lights fill slots 1 and 2, so 3 - renderLight is the slot of the other one.
    const int renderLight = manager_->selectedLights.IndexOf(caster) + 1;
    manager_->DisableShadowLights();
    EXPECT_FALSE(RenderLight(renderLight).enabled);
    EXPECT_TRUE(RenderLight(3 - renderLight).enabled);
    manager_->EnableShadowLights();
    EXPECT_TRUE(RenderLight(renderLight).enabled);
    List<PartLight*>* flares = manager_->GetFlareLights();
    ASSERT_EQ(flares->count, 1);
    EXPECT_EQ((*flares)[0], parts_[1]);
}

TEST_F(LightManagerTest, SetHeadLightPropertiesReplies) {
    EXPECT_STREQ(VeyConsoleExecute("setheadlightproperties 0.1 0.2 0.3 0.4 0.5"),
                 "Usage: setheadlightproperties <diffuse rgb> <ambient rgb>");
    EXPECT_STREQ(VeyConsoleExecute("setheadlightproperties"),
                 "Usage: setheadlightproperties <diffuse rgb> <ambient rgb>");
    // Loads the head light after the two rejected commands, to show that too few numbers leave the
    // colours from SetUp as they were.
    manager_->SetupHeadLight();
    EXPECT_FLOAT_EQ(RenderLight(0).diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(RenderLight(0).ambient[2], 0.2f);
    EXPECT_STREQ(VeyConsoleExecute("setheadlightproperties 0.1 0.2 0.3 0.4 0.5 0.6"), "Success");
    manager_->SetupHeadLight();
    const GLRender::Light& head = RenderLight(0);
    EXPECT_FLOAT_EQ(head.diffuse[0], 0.1f);
    EXPECT_FLOAT_EQ(head.diffuse[1], 0.2f);
    EXPECT_FLOAT_EQ(head.diffuse[2], 0.3f);
    EXPECT_FLOAT_EQ(head.ambient[0], 0.4f);
    EXPECT_FLOAT_EQ(head.ambient[1], 0.5f);
    EXPECT_FLOAT_EQ(head.ambient[2], 0.6f);
    EXPECT_TRUE(head.enabled);
    // SetUp switched the default light off, so the state of 1 has come about through the calls in
    // this test.
    EXPECT_EQ(VeyGetDefaultLightState(), 1);
}

// The render lights as the render layer holds them for the programs, on a
// live headless context.
class LightManagerRenderTest : public rendertest::RenderFixture {};

TEST_F(LightManagerRenderTest, LoadsColourPositionAndAttenuation) {
    LightManager manager;
    MdlNodeLight node("lamp");
    node.fadingLight = 0;
    PartLight plain(&node, nullptr);
    plain.position = {1, 2, 3};
    plain.color = {0.5f, 0.25f, 1.0f};
    plain.radius = 3.0f;
    plain.multiplier = 2.0f;
    MdlNodeLight ambientNode("glow");
    ambientNode.fadingLight = 0;
    ambientNode.ambientOnly = 1;
    PartLight ambient(&ambientNode, nullptr);
    // Set on the part as well as on its node, because the part is created from a node but has a
    // field of its own.
    ambient.ambientOnly = 1;
    ambient.position = {4, 0, 0};
    ambient.color = {0.2f, 0.2f, 0.2f};
    ambient.radius = 0.01f;
    manager.AddLight(&plain);
    manager.AddLight(&ambient);
    manager.AddVisibleLight(&plain);
    manager.AddVisibleLight(&ambient);
    const Vector view{0, 0, 0};
    // Plain is about 2.2 units from the view horizontally and ambient is 4, so they take slots 1
    // and 2 in that order.
    manager.Update(&view);
    Gob* camera = new Gob("lightcamera");
    camera->SetPosition({7, 8, 9});
    CurrentCamera = camera;
    VeyDefaultLightOn();
    manager.SetupLights();
    // Cleared before the camera is deleted below, and needed for the last check, where no camera
    // is current.
    CurrentCamera = nullptr;

    const GLRender::Light& first = GLRender::GetState().lights[1];
    EXPECT_TRUE(first.enabled);
    // Colour times multiplier: 0.5 x 2 = 1 for red and 0.25 x 2 = 0.5 for green.
    EXPECT_FLOAT_EQ(first.diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(first.diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(first.ambient[0], 0.0f);
    EXPECT_FLOAT_EQ(first.position[2], 3.0f);
    // A fourth coordinate of 1 marks a light with a position, as opposed to a directional one.
    EXPECT_FLOAT_EQ(first.position[3], 1.0f);
    // The value amounts to 4.5 divided by the radius squared: 4.5 / 9 = 0.5 for a radius of 3.
    EXPECT_FLOAT_EQ(first.quadraticAttenuation, 9.0f / 18.0f);
    const GLRender::Light& second = GLRender::GetState().lights[2];
    // An ambient-only light puts its colour into the ambient term and leaves the diffuse one
    // black.
    EXPECT_FLOAT_EQ(second.ambient[0], 0.2f);
    EXPECT_FLOAT_EQ(second.diffuse[0], 0.0f);
    // The radius of 0.01 is raised to 0.1 first, so the result is 4.5 / 0.01 = 450.
    EXPECT_NEAR(second.quadraticAttenuation, 450.0f, 1e-2f);  // radius at least 0.1
    for (int i = 3; i < 8; ++i) EXPECT_FALSE(GLRender::GetState().lights[i].enabled) << i;
    const GLRender::Light& head = GLRender::GetState().lights[0];
    EXPECT_TRUE(head.enabled);
    EXPECT_FLOAT_EQ(head.position[0], 7.0f);
    EXPECT_FLOAT_EQ(head.position[2], 9.0f);
    // While no camera renders the head light sits at the origin.
    manager.SetupHeadLight();
    // `head` refers to the live render state, so it shows the new position without being fetched
    // again.
    EXPECT_FLOAT_EQ(head.position[0], 0.0f);
    delete camera;
}

}  // namespace
