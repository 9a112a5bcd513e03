// Template hit dice: the template list from "CRTemplates" and "NEWHD" of each template's
// "TMLT_" ini resource, with ids outside the list and missing or malformed resources.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "creature/creaturelistfiles.h"
#include "creature/templatehitdice.h"
#include "objects/creaturestats.h"
#include "support/objectmodelfixture.h"

namespace {

using krtest::TwoDaText;

// The row order of the table is the template id, so "Ghostly" is id 0 and "Giantkinlonger" id 5.
// "Absent" (id 3) gets no ini file on purpose.
class TemplateHitDieTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // A fatal assertion in the base only returns from the base's own function, so it has to be
        // asked for here before files are written.
        if (HasFatalFailure()) return;
        WriteTable("crtemplates", TwoDaText({"NAME", "STRREF"}, {{"Ghostly", "1"},
                                                                {"Lower", "2"},
                                                                {"NoDie", "3"},
                                                                {"Absent", "4"},
                                                                {"Broken", "5"},
                                                                {"Giantkinlonger", "6"}}));
        // No line end after the last line.
        WriteOverrideFile("tmlt_ghostly.ini", "[GHOSTLY]\r\nSTR=2\r\nNEWHD=12");
        // The sections that are found are written in upper case. This one is not, so id 1 gives 0
        // although its NEWHD line is well formed.
        WriteOverrideFile("tmlt_lower.ini", "[Lower]\nNEWHD=10\n");
        WriteOverrideFile("tmlt_nodie.ini", "[NODIE]\nBONUSAC=2\n");
        // The stray last line spoils the whole resource: id 4 gives 0, not the 6 read before it.
        WriteOverrideFile("tmlt_broken.ini", "[BROKEN]\nNEWHD=6\njunk\n");
        // The resref keeps 16 characters; the section is the whole name.
        WriteOverrideFile("tmlt_giantkinlon.ini", "[GIANTKINLONGER]\nNEWHD=8\n");
    }
};

TEST_F(TemplateHitDieTest, NewHitDieOfEachTemplateIdWithZeroForEveryFailure) {
    const TCreatureListFiles rules(nullptr, nullptr);
    ASSERT_EQ(rules.CRTemplateNames.size(), 6u);
    EXPECT_STREQ(rules.CRTemplateNames[5].Text(), "Giantkinlonger");
    const struct {
        int32_t id;
        int expected;
        const char* why;
    } cases[] = {
        {-1, 0, "negative id"},
        {0, 12, "first template, last line without line end"},
        {1, 0, "section in another case"},
        {2, 0, "no NEWHD key"},
        {3, 0, "no resource"},
        {4, 0, "a section line without '=' makes the resource unusable"},
        {5, 8, "last template, name cut to a resref"},
        {6, 0, "beyond the list"},
        {INT32_MAX, 0, "far beyond the list"},
    };
    // Every failure gives 0 and no error, so a caller cannot tell a missing resource from a
    // template without a new hit die.
    for (const auto& c : cases) EXPECT_EQ(rules.GetTemplateNewHitDie(c.id), c.expected) << c.why;
}

TEST_F(TemplateHitDieTest, WithoutTheTemplateTableEveryIdGivesZero) {
    RemoveTable("crtemplates");
    const TCreatureListFiles rules(nullptr, nullptr);
    EXPECT_TRUE(rules.CRTemplateNames.empty());
    EXPECT_EQ(rules.GetTemplateNewHitDie(0), 0);
}

TEST_F(TemplateHitDieTest, InstalledLookupGivesTheLargestOverTheIds) {
    // The single results are 0, 8, 12 and 0, so the largest is 12 and failing ids do no harm. The
    // second list holds only failing ids.
    const std::vector<uint16_t> mixed = {1, 5, 0, 3};
    const std::vector<uint16_t> failing = {6, 3, 65535};
    EXPECT_EQ(LargestTemplateNewHitDie(mixed.data(), mixed.size()), 12);
    EXPECT_EQ(LargestTemplateNewHitDie(failing.data(), failing.size()), 0);
    EXPECT_EQ(LargestTemplateNewHitDie(nullptr, 0), 0);

    // The lookup is shared by the whole process. It is emptied first so that the check proves the
    // install, and again afterwards so that no later test inherits it.
    SetTemplateHitDieLookup(nullptr);
    InstallTemplateHitDieLookup();
    ASSERT_EQ(GetTemplateHitDieLookup(), &LargestTemplateNewHitDie);
    SetTemplateHitDieLookup(nullptr);
}

}  // namespace
