// The browser's name collection over a fake source, without any window.
#include <gtest/gtest.h>

#include <map>

#include "build/resnames.h"
#include "exobase/exostringlist.h"

namespace {

using Names = std::vector<std::string>;

// Serves fixed lists by location and ignores the type, but notes each question and rescan, so a
// test can check that a collection asks once with the values of its query.
class FakeSource : public TResNameSource {
public:
    void RescanWorkFolder() override { ++rescans; }
    std::unique_ptr<CExoStringList> ListNames(uint16_t type, TResLocation location) override {
        asked.push_back({type, location});
        auto found = lists.find(location);
        // Null, not an empty list, stands for a location that has nothing to offer; the module
        // cases below depend on the collector accepting it.
        if (found == lists.end()) return nullptr;
        auto list = std::make_unique<CExoStringList>(1, 0, 4);  // unsorted: the order is the source's
        for (const std::string& name : found->second) {
            auto owned = std::make_unique<CExoString>(name.c_str());
            list->Add(owned);
        }
        return list;
    }
    std::map<TResLocation, Names> lists;
    std::vector<std::pair<uint16_t, TResLocation>> asked;
    int rescans = 0;
};

TEST(ResNames, CollectionByLocationPatternTypedTextAndMode) {
    FakeSource source;
    // The entries with blanks and control characters check that trimming comes before matching: "
    // kr_doorpad\t" begins with "kr_door" only once its leading space is gone.
    source.lists[kResLocationAll] = {"kr_door01", "x0_door02", "x1_doorway", "x3_door", "my_kr_door", "KR_DOOR9",
                                     "plc_chest1", "x2_chest", " kr_doorpad\t", "\x01x2_door7 ", "hall_door", "door"};
    source.lists[kResLocationHakPaks] = {"x2_door_hak", "hak_only"};
    // No module open: the module location has no list.
    struct Case {
        TResLocation location;
        const char* pattern;
        const char* typed;
        bool openMode;
        Names expected;
    };
    const Case cases[] = {
        {kResLocationAll, "", "", true,
         {"kr_door01", "x0_door02", "x1_doorway", "x3_door", "my_kr_door", "KR_DOOR9", "plc_chest1", "x2_chest",
          "kr_doorpad", "x2_door7", "hall_door", "door"}},
        // "kr_" admits x0_, x1_ and x2_ before the stem; names with the pattern further in are out.
        {kResLocationAll, "kr_door", "", true, {"kr_door01", "x0_door02", "x1_doorway", "kr_doorpad", "x2_door7"}},
        {kResLocationAll, "plc_chest", "", true, {"plc_chest1", "x2_chest"}},
        // A plain pattern is a prefix test only, case-sensitive.
        {kResLocationAll, "x3_", "", true, {"x3_door"}},
        {kResLocationAll, "KR_", "", true, {"KR_DOOR9"}},
        {kResLocationAll, "hall", "", true, {"hall_door"}},
        // Typed text narrows by substring in open mode only.
        {kResLocationAll, "", "way", true, {"x1_doorway"}},
        {kResLocationAll, "", "DOOR", true, {"KR_DOOR9"}},
        {kResLocationAll, "", "way", false,
         {"kr_door01", "x0_door02", "x1_doorway", "x3_door", "my_kr_door", "KR_DOOR9", "plc_chest1", "x2_chest",
          "kr_doorpad", "x2_door7", "hall_door", "door"}},
        {kResLocationAll, "kr_door", "pad", true, {"kr_doorpad"}},
        {kResLocationAll, "kr_door", "pad", false, {"kr_door01", "x0_door02", "x1_doorway", "kr_doorpad", "x2_door7"}},
        {kResLocationAll, "plc_chest", "door", true, {}},
        {kResLocationHakPaks, "", "", true, {"x2_door_hak", "hak_only"}},
        {kResLocationHakPaks, "kr_door", "", true, {"x2_door_hak"}},
        {kResLocationHakPaks, "plc_door", "hak", false, {"x2_door_hak"}},
        {kResLocationModule, "", "", true, {}},
        {kResLocationModule, "kr_door", "door", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("location ") + std::to_string(c.location) + " pattern '" + c.pattern + "' typed '" +
                     c.typed + "'" + (c.openMode ? " open" : " save"));
        TResNameQuery query{2009, c.location, c.pattern, c.typed, c.openMode};
        // Cleared for each case so the check sees one question only; `rescans` runs on and is
        // compared with the number of cases at the end.
        source.asked.clear();
        // For "kr_door" the stem is "door", so x0_door02 and x1_doorway pass while x3_door,
        // my_kr_door and KR_DOOR9 do not. The empty third argument is the pump, which callers may
        // leave out.
        EXPECT_EQ(CollectResNames(source, query, {}), c.expected);
        ASSERT_EQ(source.asked.size(), 1u);
        EXPECT_EQ(source.asked[0].first, 2009);
        EXPECT_EQ(source.asked[0].second, c.location);
    }
    // One rescan for each collection, including those for the module location, which has no list.
    EXPECT_EQ(source.rescans, static_cast<int>(std::size(cases)));
}

TEST(ResNames, PrefixRuleAndTrimming) {
    // The stem is what follows "kr_" or "plc_" and is put behind x0_, x1_ and x2_. Without the
    // underscore, or with the prefix further in, there are no alternatives.
    EXPECT_EQ(AlternativePrefixes("kr_door"), (Names{"x0_door", "x1_door", "x2_door"}));
    EXPECT_EQ(AlternativePrefixes("plc_"), (Names{"x0_", "x1_", "x2_"}));
    EXPECT_EQ(AlternativePrefixes("kr"), Names{});
    EXPECT_EQ(AlternativePrefixes("xkr_door"), Names{});
    EXPECT_EQ(AlternativePrefixes(""), Names{});
    // Spaces and control characters go from both ends, 0x7F included; a space inside the name
    // stays, and a name made only of such characters becomes empty.
    EXPECT_EQ(TrimResName(" \t\r\nname\x7f \x1f"), "name");
    EXPECT_EQ(TrimResName("a b"), "a b");
    EXPECT_EQ(TrimResName("\x01\x02"), "");
    // An empty stem admits every name with one of the three beginnings.
    EXPECT_TRUE(ResNamePasses("x1_anything", "kr_", AlternativePrefixes("kr_"), "", true));
    // The stem is empty here, so the alternatives are bare beginnings, and x3_ is not one of them.
    EXPECT_FALSE(ResNamePasses("x3_anything", "kr_", AlternativePrefixes("kr_"), "", true));
}

TEST(ResNames, PumpsAtEveryHundredthName) {
    Names names;
    for (int i = 0; i < 250; ++i) names.push_back("n" + std::to_string(i));
    int pumps = 0;
    TResNameQuery query{2009, kResLocationAll, "", "n1", true};
    // The pump is counted by names examined, not by names kept: only 111 pass, yet it runs for the
    // third hundred as well.
    Names kept = FilterResNames(names, query, [&] { ++pumps; });
    EXPECT_EQ(pumps, 3);  // names 0, 100 and 200
    // 1 + 10 + 100 names contain "n1".
    EXPECT_EQ(kept.size(), 111u);  // n1, n10..n19, n100..n199
    // An empty list does not pump at all, so the count stays at 3.
    EXPECT_TRUE(FilterResNames({}, query, [&] { ++pumps; }).empty());
    EXPECT_EQ(pumps, 3);
}

}  // namespace
