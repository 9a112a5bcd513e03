// Installed-expansion filters of rule-table rows and the expansion name lists.
#include <gtest/gtest.h>

#include "exobase/exobase.h"
#include "module/expansions.h"
#include "moduletestkit.h"

namespace {

using krtest::TextOf;

class ExpansionsTest : public krtest::ModuleModelTest {};

TEST_F(ExpansionsTest, FiltersHideRowsByTheBaseServicesFlags) {
    using Filter = bool (*)(int);
    // One row of the table is one filter call checked under four settings. All filters share a
    // signature, so a plain function pointer is enough to mix them in one table.
    struct Case {
        const char* name;
        Filter filter;
        int row;
        // The index is the flags value itself: bit 0 stands for the first expansion and bit 1 for
        // the second. Class 32 is shown at 2 and 3, where bit 1 is set, and hidden at 0 and 1.
        bool shown[4];  // with flags 0, 1, 2, 3
    };
    // The rows sit mostly at the edges of the filtered ranges, where an off-by-one error would
    // show. Class 31 still needs bit 0, 32 already needs bit 1, and 39 lies past both ranges and
    // is shown with any flags. Rows outside the ranges must stay visible even at flags 0. The
    // sound sets labelled third, 342 to 371, depend on bit 0 again.
    const Case cases[] = {
        {"class below", IsClassAvailable, 26, {true, true, true, true}},
        {"class first", IsClassAvailable, 27, {false, true, true, true}},
        {"class first end", IsClassAvailable, 31, {false, true, true, true}},
        {"class second", IsClassAvailable, 32, {false, false, true, true}},
        {"class second end", IsClassAvailable, 38, {false, false, true, true}},
        {"class above", IsClassAvailable, 39, {true, true, true, true}},
        {"spell 74", IsSpellAvailable, 74, {true, true, true, true}},
        {"spell 75", IsSpellAvailable, 75, {false, true, true, true}},
        {"spell 76", IsSpellAvailable, 76, {true, true, true, true}},
        {"spell 636", IsSpellAvailable, 636, {false, false, true, true}},
        {"spell 802", IsSpellAvailable, 802, {false, false, true, true}},
        {"spell 803", IsSpellAvailable, 803, {true, true, true, true}},
        {"sound set first", IsSoundSetAvailable, 306, {false, true, true, true}},
        {"sound set gap", IsSoundSetAvailable, 308, {true, true, true, true}},
        {"sound set third", IsSoundSetAvailable, 342, {false, true, false, true}},
        {"sound set third end", IsSoundSetAvailable, 371, {false, true, false, true}},
        {"sound set second", IsSoundSetAvailable, 372, {false, false, true, true}},
        {"sound set 445", IsSoundSetAvailable, 445, {true, true, true, true}},
        {"appearance 350", IsAppearanceAvailable, 350, {false, true, true, true}},
        {"appearance 371", IsAppearanceAvailable, 371, {true, true, true, true}},
        {"appearance 480", IsAppearanceAvailable, 480, {false, false, true, true}},
        {"robe", IsRobeAvailable, 100, {true, true, true, true}},
        {"feat 377", IsFeatAvailable, 377, {false, true, true, true}},
        {"feat 1071", IsFeatAvailable, 1071, {false, false, true, true}},
        {"package 67", IsPackageAvailable, 67, {false, true, true, true}},
        {"package 89", IsPackageAvailable, 89, {false, false, true, true}},
        {"placeable 279", IsPlaceableAppearanceAvailable, 279, {false, true, true, true}},
        {"placeable 275", IsPlaceableAppearanceAvailable, 275, {true, true, true, true}},
        {"placeable 479", IsPlaceableAppearanceAvailable, 479, {false, false, true, true}},
        {"skill 22", IsSkillAvailable, 22, {false, true, true, true}},
        {"skill 23", IsSkillAvailable, 23, {false, false, true, true}},
        {"property 15 424", IsPropertySubType15Available, 424, {false, true, true, true}},
        {"property 15 425", IsPropertySubType15Available, 425, {false, false, true, true}},
        {"property 15 447", IsPropertySubType15Available, 447, {true, true, true, true}},
        {"property 82 28", IsPropertySubType82Available, 28, {false, true, true, true}},
        {"property 82 140", IsPropertySubType82Available, 140, {false, false, true, true}},
    };
    for (uint32_t flags = 0; flags < 4; ++flags) {
        // The filters read the flags at the time of the call, so changing the field between passes
        // is enough and nothing has to be built again.
        base->InstalledExpansions = flags;
        for (const Case& c : cases) EXPECT_EQ(c.filter(c.row), c.shown[flags]) << c.name << " flags " << flags;
    }
}

TEST_F(ExpansionsTest, NameListsFromTheTalkTable) {
    // The old element must be gone after the call, since the list is replaced and not appended to.
    std::vector<CExoString> names{CExoString("stale")};
    // 5 is binary 101, so bits 0 and 2 select the names 1 and 3.
    ListExpansionNames(5, &names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(TextOf(names[0]), "Expansion 1");
    EXPECT_EQ(TextOf(names[1]), "Expansion 3");
    // No bits set still clears the two names of the previous call.
    ListExpansionNames(0, &names);
    EXPECT_TRUE(names.empty());
    // This variable is set separately from the field in base used by the filters above. With bit 0
    // installed and 3 required, 3 & ~1 = 2 remains, which is the second expansion.
    InstalledExpansions = 1;
    ListMissingExpansions(3, &names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(TextOf(names[0]), "Expansion 2");
    // A null list must be accepted; the call has no expectation because getting past it is the
    // check.
    ListMissingExpansions(3, nullptr);
}

}  // namespace
