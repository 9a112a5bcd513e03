// The sample game's creature templates through the rule-table archive of its key file.
#include <gtest/gtest.h>

#include "creature/creaturelistfiles.h"
#include "support/samplegamefixture.h"

namespace {

// Reads the sample game's creature templates through its registered key file and compares names
// and new hit dice with the expected ones.
class SampleTemplates : public krtest::SampleGameTest {};

TEST_F(SampleTemplates, EveryTemplateHasItsHitDie) {
    // Must come before the rules object, whose template list is complete once it is constructed.
    ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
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

}  // namespace
