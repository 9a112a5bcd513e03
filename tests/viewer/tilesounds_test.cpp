// The sound instances that follow the sounds of the tiles painted on the sample clearing: a tile's
// sounds come with it and go with it, also when a stroke replaces the same tile more than once
// before the stroke ends.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "objects/soundinstance.h"
#include "viewer/tilepainter.h"
#include "viewerfixture.h"

namespace krtest {
namespace {

class TileSoundsTest : public ViewerTest {
public:
    void SetUp() override {
        ViewerTest::SetUp();
        if (HasFatalFailure()) return;
        OpenArea("kr_clearing");
        ASSERT_NE(viewer, nullptr);
        area = viewer->GetArea();
        ASSERT_NE(area, nullptr);
        ASSERT_NE(area->m_pTileSet, nullptr);
        viewer->SetObjectKind(TfrmViewerArea::kKindTerrain);
        // The sample's rock makes no sound; here its one-corner tile carries one, so that a rock
        // stroke replaces tiles with sounds more than once.
        for (TTileSetTile* tile : area->m_pTileSet->m_lTiles)
            if (tile->m_cModel == CResRef("tsm_r1")) rockCorner = tile;
        ASSERT_NE(rockCorner, nullptr);
        ASSERT_TRUE(rockCorner->m_lSounds.empty());
        auto* sound = new TTileSound();
        sound->m_nType = 3;
        sound->m_fX = 2.0f, sound->m_fY = 3.0f, sound->m_fZ = 1.0f;
        rockCorner->m_lSounds.push_back(sound);
    }

    void TearDown() override {
        // The tileset outlives the test in the tileset list.
        if (rockCorner != nullptr) {
            for (TTileSound* sound : rockCorner->m_lSounds) delete sound;
            rockCorner->m_lSounds.clear();
        }
        ViewerTest::TearDown();
    }

    size_t Sounds() const { return viewer->InstanceFile->SoundList.size(); }

    // The sounds the placed tiles carry, in world terms.
    size_t TileSounds() const {
        std::vector<TWorldTileDoor> doors;
        std::vector<TWorldTileSound> sounds;
        for (int32_t r = 0; r < area->Height; ++r)
            for (int32_t c = 0; c < area->Width; ++c) viewer->Painter().CollectTileObjects(r, c, doors, sounds);
        return sounds.size();
    }

    // A stroke: pressed at the first corner, dragged over the others, released.
    void Stroke(int16_t terrain, const std::vector<Vector>& corners) {
        viewer->SetPaintIndex(terrain);
        ASSERT_TRUE(viewer->PaintAt(corners.front(), true, false, false, false));
        for (size_t i = 1; i < corners.size(); ++i) viewer->DragTerrainAt(corners[i]);
        EXPECT_TRUE(viewer->CommitTileObjects());
        viewer->StrokeTiles().clear();
        viewer->EndPaintStroke();
    }

    TArea* area = nullptr;
    TTileSetTile* rockCorner = nullptr;  // not owned
};

constexpr int16_t kGrass = 0, kRock = 1;

TEST_F(TileSoundsTest, PaintingRockBackToGrassTakesItsSoundsAway) {
    const size_t before = Sounds();
    const size_t tileSoundsBefore = TileSounds();
    struct Case {
        const char* name;
        std::vector<Vector> corners;
    } cases[] = {
        {"one corner", {Vector(10, 10, 0)}},
        // The tiles between neighbouring corners are replaced again within the stroke.
        {"a stroke over neighbouring corners", {Vector(10, 10, 0), Vector(20, 10, 0), Vector(10, 20, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stroke(kRock, c.corners);
        // Every sound instance added stands for a sound of a tile now placed.
        EXPECT_EQ(Sounds() - before, TileSounds() - tileSoundsBefore);
        Stroke(kGrass, c.corners);
        EXPECT_EQ(TileSounds(), tileSoundsBefore);
        EXPECT_EQ(Sounds(), before);
    }
}

}  // namespace
}  // namespace krtest
