// The sample's creature blueprints previewed on the engine over the built installation: the
// part-based kr_wayfarer gets its body, parts, head and blade from the sample's models, the
// whole-model kr_boulder its own model, both idling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "services/krtoptions.h"
#include "support/samplebridgefixture.h"
#include "services/tlkstrings.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

// Adds the rule data that the creature templates need on top of the bridge fixture. The members
// own the tables, base items and options while the globals only point at them, so FreeUsers has to
// clear those pointers before the members are destroyed.
class SampleCreaturePreviews : public krtest::SampleBridgeTest {
protected:
    void SetUp() override {
        SampleBridgeTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked here before anything builds on it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
        g_pTlkTable = &talk;
        ASSERT_TRUE(tables.LoadAll());
        g_pTwoDimArrays = &tables;
        // SkillCount is global and outlives the fixture, so its old value is kept for FreeUsers.
        // The new count can be read only after LoadAll has filled the skills table.
        savedSkillCount = SkillCount;
        SkillCount = TableRowCount(&tables, &TTwoDimArrays::SkillsTable);
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
        KRTOptions = &options;
    }
    void FreeUsers() override {
        // The loop relies on each deletion taking the object out of this list, so it reads the
        // count afresh every time and deletes the last entry. The objects go while the tables and
        // options are still installed.
        List<Gob*>& objects = GobRegistry::Objects();
        while (objects.count > 0) delete objects[objects.count - 1];
        KRTOptions = nullptr;
        g_pBaseItemArray = nullptr;
        SkillCount = savedSkillCount;
        g_pTwoDimArrays = nullptr;
        g_pTlkTable = nullptr;
    }
    CTlkTable talk;
    TTwoDimArrays tables;
    CKRBaseItemArray baseItems;
    TKRTOptions options;
    int savedSkillCount = 0;
};

TEST_F(SampleCreaturePreviews, WayfarerAndBoulderBuildFromTheSampleModels) {
    TKRCreatureTemplate wayfarer;
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    Gob* body = wayfarer.BuildModel();
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->GetModelName(), "pmh0");
    EXPECT_EQ(body->GetUserTag(), 1);
    // Every body part is the wayfarer's own (its armour's parts are all 2 or less), the chest
    // 002; no robe; the head; the blade in the right hand.
    std::vector<std::string> attached;
    for (int i = 0; i < body->attachedModels.count; ++i) attached.emplace_back(body->attachedModels[i]->name);
    // The vectors are compared in order, so this list also fixes the attach order: 18 body parts,
    // then the head, 19 names in all.
    std::vector<std::string> expected;
    for (const char* part : {"footr", "footl", "shinr", "shinl", "legl", "legr", "pelvis", "chest", "belt", "neck",
                             "forer", "forel", "bicepr", "bicepl", "shor", "shol", "handr", "handl"})
        expected.push_back(std::string("pmh0_") + part + (std::string(part) == "chest" ? "002" : "001"));
    expected.push_back("pmh0_head001");
    EXPECT_EQ(attached, expected);
    ASSERT_EQ(body->children.count, 1);
    EXPECT_STREQ(body->children[0]->GetModelName(), "w_sblade_b_011");
    // A missing behaviour leaves the pointer null, so the assertion below ends the test before
    // attachPart is read.
    CVeyBehaviorAttach* hand = body->children[0]->behaviour ? body->children[0]->behaviour->AsAttach() : nullptr;
    ASSERT_NE(hand, nullptr);
    EXPECT_STREQ(hand->attachPart->GetName(), "rhand");
    float time = 0.0f, length = 0.0f;
    EXPECT_NE(body->GetAnimation("cpause1", &time, &length), nullptr);

    TKRCreatureTemplate boulder;
    ASSERT_TRUE(boulder.Load("kr_boulder", -1));
    Gob* rock = boulder.BuildModel();
    ASSERT_NE(rock, nullptr);
    EXPECT_STREQ(rock->GetModelName(), "c_boulder");
    EXPECT_EQ(rock->children.count, 0);
    EXPECT_NE(rock->GetAnimation("cpause1", &time, &length), nullptr);
}

}  // namespace
