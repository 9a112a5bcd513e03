// The sample game's creature templates through the rule-table archive of its key file, and
// their hit dice in the challenge rating once the creature rules install their lookup.
#include <gtest/gtest.h>

#include <vector>

#include "creature/creaturelistfiles.h"
#include "creature/templatehitdice.h"
#include "objects/creature.h"
#include "objects/creaturestats.h"
#include "objects/ruletables.h"
#include "support/samplegamefixture.h"

namespace {

class SampleTemplates : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        CExoResMan& resman = services.ResMan();
        ASSERT_TRUE(resman.AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        ASSERT_TRUE(resman.AddResourceDirectory(CExoString("OVERRIDEINSTALL:")));
        ASSERT_TRUE(resman.AddEncapsulatedResourceFile(CExoString("PATCH:samplepatch")));
    }
};

TEST_F(SampleTemplates, EveryTemplateHasItsHitDie) {
    const TCreatureListFiles rules(nullptr, nullptr);
    ASSERT_EQ(rules.CRTemplateNames.size(), 3u);
    const struct {
        const char* name;
        int newHitDie;
    } expected[] = {{"Ghostly", 12}, {"Stoneborn", 10}, {"Fireblood", 8}};
    for (int id = 0; id < 3; ++id) {
        EXPECT_STREQ(rules.CRTemplateNames[id].Text(), expected[id].name);
        EXPECT_EQ(rules.GetTemplateNewHitDie(id), expected[id].newHitDie) << expected[id].name;
    }
}

TEST_F(SampleTemplates, ChallengeRatingExpectsTheTemplatesHitDie) {
    TTwoDimArrays cache;
    ASSERT_TRUE(cache.LoadAll());
    g_pTwoDimArrays = &cache;
    InstallTemplateHitDieLookup();
    // A level-1 fighter (hit die 10) expects 5 hit points, 6 as a ghostly one (hit die 12):
    // 12 hit points under the template weigh as 10 without it.
    auto rate = [](int16_t hitPoints, std::vector<uint16_t> templates) {
        TKRCreature creature(TKRContainer::kPlacedForm);
        creature.Classes[0].ClassId = 4;
        creature.Classes[0].Level = 1;
        creature.Race = 6;
        creature.WalkRate = 4;
        creature.HitPoints = hitPoints;
        creature.Templates = std::move(templates);
        float raw = 0.0f;
        creature.ComputeChallengeRating(&raw, nullptr, nullptr);
        return raw;
    };
    const float plain = rate(10, {});
    EXPECT_EQ(rate(12, {0}), plain);
    EXPECT_EQ(rate(12, {2, 0, 1}), plain);  // the largest hit die counts
    EXPECT_LT(rate(10, {0}), plain);
    EXPECT_EQ(rate(10, {2}), plain);  // hit die 8 is below the fighter's own
    SetTemplateHitDieLookup(nullptr);
    EXPECT_EQ(rate(10, {0}), plain);
    g_pTwoDimArrays = nullptr;
    cache.Clear();
}

}  // namespace
