// The faction chart's view-model: bar widths and places, colours, picking the bar under the
// pointer, the value a drag sets, and the status text's choice.
#include <gtest/gtest.h>

#include <vector>

#include "plotforms/factionchart.h"
#include "module/factionsystem.h"

namespace {

using namespace factionchart;

TEST(FactionChartTest, BarWidthsForOneToTenFactions) {
    struct Case {
        int shown;
        int width, inverseWidth;
    };
    // 90 / n - 5 in integers; with the inverse bars (w - 1) / 2.
    const Case cases[] = {{1, 85, 42}, {2, 40, 19}, {3, 25, 12}, {4, 17, 8}, {5, 13, 6},
                          {6, 10, 4},  {7, 7, 3},   {8, 6, 2},   {9, 5, 2},  {10, 4, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(BarWidth(c.shown, false), c.width) << c.shown;
        EXPECT_EQ(BarWidth(c.shown, true), c.inverseWidth) << c.shown;
    }
    EXPECT_EQ(BarWidth(0, false), 0);
}

TEST(FactionChartTest, ColoursGoFromRedToBlueAndDoNotClamp) {
    struct Case {
        int value;
        float red, blue;
    };
    const Case cases[] = {{0, 1, 0}, {100, 0, 1}, {25, 0.75f, 0.25f}, {-50, 1.5f, -0.5f}, {150, -0.5f, 1.5f}};
    for (const Case& c : cases) {
        const ChartColour colour = BarColour(c.value);
        EXPECT_FLOAT_EQ(colour.Red, c.red) << c.value;
        EXPECT_FLOAT_EQ(colour.Green, 0) << c.value;
        EXPECT_FLOAT_EQ(colour.Blue, c.blue) << c.value;
    }
}

class FactionChartLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        factions.LoadDefaults();
        factions.AddFaction(-1, "Outlaws", -1);  // id 5
    }
    FactionSystem factions;
};

TEST_F(FactionChartLayoutTest, BarsFollowTheGapsAndTheInverseBarsSkipFactionZero) {
    factions.SetReputation(3, 2, 30);  // Commoner toward Merchant
    factions.SetReputation(2, 3, 70);  // Merchant toward Commoner
    const std::vector<int32_t> shown = {0, 3, 5};
    std::vector<ChartBar> bars = Layout(factions, 2, shown, false);
    ASSERT_EQ(bars.size(), 3u);
    // w = 90 / 3 - 5 = 25, then the gap of 5.
    const int lefts[] = {0, 30, 60};
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].Faction, shown[i]);
        EXPECT_FALSE(bars[i].Green);
        EXPECT_EQ(bars[i].Left, lefts[i]);
        EXPECT_EQ(bars[i].Right, lefts[i] + 25);
    }
    EXPECT_EQ(bars[1].Value, 30);

    bars = Layout(factions, 2, shown, true);
    // w = 12: faction 0 alone, then main bar, gap 1, green bar, gap 5 for the others.
    ASSERT_EQ(bars.size(), 5u);
    struct Expected {
        int faction;
        bool green;
        int left;
    };
    const Expected expected[] = {{0, false, 0}, {3, false, 17}, {3, true, 30}, {5, false, 47}, {5, true, 60}};
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].Faction, expected[i].faction) << i;
        EXPECT_EQ(bars[i].Green, expected[i].green) << i;
        EXPECT_EQ(bars[i].Left, expected[i].left) << i;
        EXPECT_EQ(bars[i].Right - bars[i].Left, 12) << i;
    }
    EXPECT_EQ(bars[2].Value, 70);
    EXPECT_FLOAT_EQ(bars[2].Colour.Green, 1);
}

TEST_F(FactionChartLayoutTest, ReadingCreatesMissingPairsWithOneHundredAndKeepsOddValues) {
    factions.GetFaction(factions.IndexOf(5))->RemoveReputation(2);
    factions.SetReputation(4, 5, -30);
    EXPECT_EQ(factions.GetReputation(2, 5, false), -1);
    const std::vector<ChartBar> bars = Layout(factions, 5, {2, 4}, false);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].Value, 100);
    EXPECT_EQ(factions.GetReputation(2, 5, false), 100);
    EXPECT_EQ(bars[1].Value, -30);  // drawn downwards
    EXPECT_TRUE(Layout(factions, -1, {2}, false).empty());
    EXPECT_TRUE(Layout(factions, 2, {}, false).empty());
}

TEST_F(FactionChartLayoutTest, PicksTheFirstBarUnderThePointerAtFullHeight) {
    // A 120 x 130 viewport: one pixel is one chart unit, x = px - 20, y = (130 - py) - 20.
    factions.SetReputation(3, 2, 0);  // a bar of no height still picks over its full height
    const std::vector<ChartBar> bars = Layout(factions, 2, {0, 3, 5}, true);
    struct Case {
        int x, y;
        int faction;
        bool green;
    };
    const Case cases[] = {
        {20 + 5, 130 - 20 - 50, 0, false},   // inside faction 0's bar
        {20 + 20, 130 - 20 - 95, 3, false},  // faction 3's main bar, above its value
        {20 + 35, 130 - 20 - 10, 3, true},   // faction 3's green bar
        {20 + 31, 130 - 20 - 10, 3, false},  // the gap of 1: the main bar comes first in drawing order
        {20 + 32, 130 - 20 - 10, 3, true},   // 3 units right of the main bar, 2 left of the green one
        {20 + 75, 130 - 20 - 10, -1, false}, // 3 units right of the last bar
        {20 + 14, 130 - 20 - 10, 0, false},  // 2 units right of faction 0's bar
        {20 + 15, 130 - 20 - 10, 3, false},  // 2 units left of faction 3's bar, 3 from faction 0's
        {20 + 5, 130 - 20 - 102, 0, false},  // 2 above the top: still in reach
        {20 + 5, 130 - 20 - 103, -1, false}, // 3 above: out of reach
        {20 + 5, 130 - 20 + 4, -1, false},   // below the axis
        {20 + 100, 130 - 20 - 50, -1, false},
    };
    for (const Case& c : cases) {
        const ChartPick pick = Pick(bars, c.x, c.y, 120, 130);
        EXPECT_EQ(pick.Faction, c.faction) << c.x << "," << c.y;
        EXPECT_EQ(pick.Green, c.green) << c.x << "," << c.y;
    }
    // Scaled viewports keep the same chart places.
    EXPECT_EQ(Pick(bars, 2 * (20 + 35), 2 * (130 - 20 - 10), 240, 260).Faction, 3);
    EXPECT_TRUE(Pick(bars, 2 * (20 + 35), 2 * (130 - 20 - 10), 240, 260).Green);
    EXPECT_EQ(Pick(bars, 10, 10, 0, 0).Faction, -1);
}

TEST(FactionChartTest, DragValuesAreClampedAndTruncated) {
    struct Case {
        int y;
        int value;
    };
    // 130 pixels high: the chart's y is 130 - y - 1 - 20.
    const Case cases[] = {{130 - 1 - 20 - 50, 50}, {0, 100}, {-40, 100}, {129, 0}, {200, 0}, {130 - 1 - 20, 0}};
    for (const Case& c : cases) EXPECT_EQ(DragValue(c.y, 130), c.value) << c.y;
    // Half a unit per pixel: fractions are cut, not rounded.
    EXPECT_EQ(DragValue(260 - 1 - 40 - 101, 260), 50);
    EXPECT_DOUBLE_EQ(UnprojectY(260 - 1 - 40 - 101, 260), 50.5);
}

TEST(FactionChartTest, StatusTextByReputation) {
    struct Case {
        int reputation;
        uint32_t strRef;
    };
    const Case cases[] = {{90, 52966}, {250, 52966}, {89, 52965}, {11, 52965}, {10, 52964}, {-5, 52964}, {0, 52964}};
    for (const Case& c : cases) EXPECT_EQ(StatusStrRef(c.reputation), c.strRef) << c.reputation;
}

}  // namespace
