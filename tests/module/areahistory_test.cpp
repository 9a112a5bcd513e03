// The tile history: parked tiles aging across the depth limit in each pool, the redo purge,
// the rewind floor, a dying grouped tile taking its group, the recording order, and redo with
// nothing to redo leaving the parked tiles alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "areafixture.h"

namespace {

class TileHistoryTest : public krtest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        if (HasFatalFailure()) return;
        area = std::make_unique<TArea>(nullptr, 2, 2, nullptr);
        area->SetViewer(&viewer);
        undo->Reset(area.get(), 2);
        viewer.calls.clear();
    }
    void TearDown() override {
        area.reset();
        AreaTest::TearDown();
    }
    static TAreaTile* Parked(std::vector<TAreaTile*>& pool) {
        auto* tile = new TAreaTile(nullptr);
        pool.push_back(tile);
        return tile;
    }
    static bool Holds(const std::vector<TAreaTile*>& pool, const TAreaTile* tile) {
        return std::find(pool.begin(), pool.end(), tile) != pool.end();
    }

    krtest::RecordingViewer viewer;
    std::unique_ptr<TArea> area;
};

TEST_F(TileHistoryTest, RecordingRunsItsStepsInOrder) {
    area->RecordAction(new TUserAction);
    const std::vector<std::string> expected = {"DeletePendingInstances", "TrimHistory", "UpdateUndoRedo 1 0",
                                               "SetUndoPosition 1"};
    EXPECT_EQ(viewer.calls, expected);
    EXPECT_EQ(undo->GetUndoCount(), 1);
}

TEST_F(TileHistoryTest, EachPoolAgesAcrossTheDepthLimit) {
    // Depth 2: an unplaced tile dies when its age passes 2, a replaced tile when it reaches 2.
    TAreaTile* unplaced = Parked(area->m_lUnplacedTiles);
    TAreaTile* replaced = Parked(area->m_lReplacedTiles);
    TAreaTile* redo = Parked(area->m_lRedoTiles);
    area->TrimTileHistory();
    EXPECT_EQ(unplaced->GetMark(), 1);
    EXPECT_EQ(replaced->GetMark(), 1);
    EXPECT_EQ(redo->GetMark(), 0);  // the redo pool is not aged
    area->TrimTileHistory();
    EXPECT_TRUE(Holds(area->m_lUnplacedTiles, unplaced));
    EXPECT_TRUE(area->m_lReplacedTiles.empty());
    area->TrimTileHistory();
    EXPECT_TRUE(area->m_lUnplacedTiles.empty());
    EXPECT_TRUE(Holds(area->m_lRedoTiles, redo));
}

TEST_F(TileHistoryTest, AReplacedTileLivesAsLongAsTheActionThatParkedItCanBeUndone) {
    TAreaTile* replaced = Parked(area->m_lReplacedTiles);
    area->RecordAction(new TUserAction);  // the replacement: age 1
    area->RecordAction(new TUserAction);  // age 2: dies as the replacement leaves the stack
    EXPECT_FALSE(Holds(area->m_lReplacedTiles, replaced));
    EXPECT_EQ(undo->GetUndoCount(), 2);
}

TEST_F(TileHistoryTest, RewindMakesReplacedTilesYoungerButNotBelowZero) {
    undo->Reset(area.get(), 5);
    TAreaTile* older = Parked(area->m_lReplacedTiles);
    area->RecordAction(new TUserAction);
    TAreaTile* fresh = Parked(area->m_lReplacedTiles);
    area->RecordAction(new TUserAction);
    ASSERT_EQ(older->GetMark(), 2);
    ASSERT_EQ(fresh->GetMark(), 1);
    viewer.calls.clear();
    area->UndoWithHistory();
    area->UndoWithHistory();
    EXPECT_EQ(older->GetMark(), 0);
    EXPECT_EQ(fresh->GetMark(), 0);
    area->UndoWithHistory();  // nothing undone: no rewind
    EXPECT_EQ(std::count(viewer.calls.begin(), viewer.calls.end(), "RewindHistory"), 2);
}

TEST_F(TileHistoryTest, RedoWithNothingToRedoAgesNothing) {
    TAreaTile* replaced = Parked(area->m_lReplacedTiles);
    replaced->IncMark();
    viewer.calls.clear();
    for (int i = 0; i < 3; ++i) area->RedoWithHistory();
    EXPECT_TRUE(Holds(area->m_lReplacedTiles, replaced));
    EXPECT_EQ(replaced->GetMark(), 1);
    EXPECT_TRUE(viewer.calls.empty());
    // With an action to redo the history is trimmed first.
    area->RecordAction(new TUserAction);
    area->UndoWithHistory();
    TAreaTile* unplaced = Parked(area->m_lUnplacedTiles);
    area->RedoWithHistory();
    EXPECT_EQ(unplaced->GetMark(), 1);
    EXPECT_EQ(undo->GetUndoCount(), 1);
}

TEST_F(TileHistoryTest, PurgeAndDyingGroupedTilesTakeTheirGroups) {
    // Two tiles of one group: one parked for redo, one still in the grid.
    auto* group = new TAreaGroup;
    area->m_lGroups.push_back(group);
    auto* standing = new TAreaTile(nullptr);
    area->m_lTiles[0] = standing;
    TAreaTile* parked = Parked(area->m_lRedoTiles);
    group->AddTile(standing);
    group->AddTile(parked);
    Parked(area->m_lRedoTiles);
    area->PurgeRedoTiles();
    EXPECT_TRUE(area->m_lRedoTiles.empty());
    EXPECT_TRUE(area->m_lGroups.empty());
    EXPECT_EQ(standing->m_pGroup, nullptr);
    // A new recorded edit purges the redo pool too.
    Parked(area->m_lRedoTiles);
    area->RecordAction(new TUserAction);
    EXPECT_TRUE(area->m_lRedoTiles.empty());
}

TEST_F(TileHistoryTest, NewestActionPushesAnEmptyOneOnlyWhenTheStackIsEmpty) {
    viewer.calls.clear();
    TUserAction* first = TArea::NewestAction();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(undo->GetUndoCount(), 1);
    EXPECT_EQ(TArea::NewestAction(), first);
    EXPECT_EQ(undo->GetUndoCount(), 1);
    // Push alone: no purge, trim or undo position.
    const std::vector<std::string> expected = {"UpdateUndoRedo 1 0"};
    EXPECT_EQ(viewer.calls, expected);
}

TEST(TileGroupTest, DestroyingAGroupLeavesItsTilesWithoutOne) {
    TAreaTile a(nullptr), b(nullptr);
    auto* group = new TAreaGroup;
    group->SetShape(1, 2, 1);
    group->AddTile(&a);
    group->AddTile(&b);
    EXPECT_EQ(a.m_pGroup, group);
    EXPECT_EQ(group->m_nColumns, 2);
    delete group;
    EXPECT_EQ(a.m_pGroup, nullptr);
    EXPECT_EQ(b.m_pGroup, nullptr);
}

}  // namespace
