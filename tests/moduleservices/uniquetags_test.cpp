// Fresh tags for new creatures and items: every placed object of every area
// and every blueprint of the work folder counts as used, whatever the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exostring.h"
#include "objects/creaturetemplate.h"
#include "objects/gitfile.h"
#include "objects/itemtemplate.h"
#include "objects/placeableinstance.h"
#include "objects/storetemplate.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "moduleservices/uniquetags.h"
#include "support/resmanfixture.h"

namespace {

// Tests first write areas and blueprints into the work folder, then call OpenModule, and only then
// ask for tags. The helpers use fatal assertions, which leave the helper but not the test that
// called it.
class UniqueTagsTest : public krtest::ResManTest {
protected:
    // An area whose instance file holds one waypoint per tag and a placeable.
    void WriteArea(const std::string& name, const std::vector<std::string>& waypointTags,
                   const std::string& placeableTag = "") {
        TGITFile file(nullptr, nullptr);
        for (const std::string& tag : waypointTags) {
            auto waypoint = std::make_unique<TKRWaypointInstance>();
            waypoint->Tag = CExoString(tag.c_str());
            file.WaypointList.push_back(std::move(waypoint));
        }
        // An empty tag means no placeable at all, not a placeable without a tag.
        if (!placeableTag.empty()) {
            auto placeable = std::make_unique<TKRPlaceableInstance>();
            placeable->Tag = CExoString(placeableTag.c_str());
            file.PlaceableList.push_back(std::move(placeable));
        }
        ASSERT_TRUE(file.Save(CExoString(temp.PathOf("work/" + name + ".git").c_str())));
    }
    // The caller gives the extension, and nothing here checks that it fits Blueprint: a
    // TKRItemTemplate needs a name ending in .uti.
    template <class Blueprint>
    void WriteBlueprint(const std::string& file, const std::string& tag) {
        Blueprint blueprint;
        blueprint.Tag = CExoString(tag.c_str());
        ASSERT_TRUE(blueprint.SaveToFile(temp.HostPathOf("work/" + file).c_str()));
    }
    // Registers the work folder once its files are written.
    void OpenModule() { ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:"))); }
};

std::vector<std::string> Texts(const std::vector<CExoString>& tags) {
    std::vector<std::string> texts;
    for (const CExoString& tag : tags) texts.emplace_back(tag.Text());
    return texts;
}

// The blueprints are written as store, item, creature but expected as creature, item, store, so
// the order must come from the kinds and not from the writing.
TEST_F(UniqueTagsTest, InstancesComeFirstThenBlueprintsInKindOrderWithDuplicates) {
    WriteArea("area001", {"Gate", "Gate"}, "Chest");
    WriteArea("area002", {}, "Barrel");
    WriteBlueprint<TKRStoreTemplate>("shop.utm", "Shop");
    WriteBlueprint<TKRItemTemplate>("blade.uti", "Blade");
    WriteBlueprint<TKRCreatureTemplate>("orc.utc", "Orc");
    // Files that do not load add nothing: a damaged blueprint and a damaged area.
    WriteLoose("work/broken.uti", "not a blueprint");
    WriteLoose("work/broken.git", "not an area");
    OpenModule();

    std::vector<std::string> tags = Texts(CollectUsedTags());
    // Four instance tags and three blueprint tags make seven. This has to be a fatal check,
    // because the slices below step four elements into the vector.
    ASSERT_EQ(tags.size(), 7u);
    // Areas come in the folder's order; within one, the lists in their kind order.
    std::vector<std::string> areaTags(tags.begin(), tags.begin() + 4);
    // Sorting removes the dependence on which area the folder lists first, while both "Gate"
    // entries stay, as duplicates are kept.
    std::sort(areaTags.begin(), areaTags.end());
    EXPECT_EQ(areaTags, (std::vector<std::string>{"Barrel", "Chest", "Gate", "Gate"}));
    EXPECT_EQ(std::vector<std::string>(tags.begin() + 4, tags.end()),
              (std::vector<std::string>{"Orc", "Blade", "Shop"}));
}

// A tag is taken whatever kind of object holds it: a waypoint uses creature number 000, a
// placeable 001 and a blueprint 002, each in different case, so 003 is the first free one. Items
// count separately, and only 000 is used.
TEST_F(UniqueTagsTest, UsedTagsCountWithoutCase) {
    WriteArea("area001", {"KR_CREATURE_000"}, "kr_creature_001");
    WriteBlueprint<TKRCreatureTemplate>("orc.utc", "Kr_Creature_002");
    WriteBlueprint<TKRItemTemplate>("blade.uti", "kr_item_000");
    OpenModule();
    EXPECT_STREQ(MakeUniqueCreatureTag().Text(), "KR_CREATURE_003");
    EXPECT_STREQ(MakeUniqueItemTag().Text(), "KR_ITEM_001");
}

TEST_F(UniqueTagsTest, CandidatesGrowPastThreeDigits) {
    std::vector<std::string> used;
    // Pads to three digits, so 7 becomes KR_ITEM_007 and 42 becomes KR_ITEM_042. All numbers from
    // 000 to 999 are then used, and the next candidate must widen to 1000 instead of wrapping
    // round.
    for (int n = 0; n < 1000; ++n) used.push_back("KR_ITEM_" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") +
                                                  std::to_string(n));
    WriteArea("area001", used);
    OpenModule();
    EXPECT_STREQ(MakeUniqueItemTag().Text(), "KR_ITEM_1000");
}

TEST_F(UniqueTagsTest, WithoutAModuleEveryTagIsFree) {
    // Without the alias there is no work folder to search, which must give an empty list and the
    // first number rather than an error.
    g_pExoBase->Aliases->RemoveAlias(CExoString("WORKTEMP"));
    EXPECT_TRUE(CollectUsedTags().empty());
    EXPECT_STREQ(MakeUniqueCreatureTag().Text(), "KR_CREATURE_000");
}

TEST(StripPathsAndExtensions, KeepsTheFileNameWithoutItsExtension) {
    plat::rtl::TStringList list;
    // The paths cover the edge cases: the dot in the folder "a.b" is no extension, only the last
    // dot of "name.with.dots.uti" is cut, and an empty entry stays in the list, so count and order
    // do not change.
    for (const char* path : {"C:\\module\\work\\orc.utc", "D:\\a.b\\gate", "name.with.dots.uti", "plain", ""})
        list.Add(plat::rtl::ToUString(path));
    StripPathsAndExtensions(list);
    const std::vector<std::string> expected = {"orc", "gate", "name.with.dots", "plain", ""};
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(plat::rtl::ToAnsi(list[i]), expected[static_cast<size_t>(i)]);
}

}  // namespace
