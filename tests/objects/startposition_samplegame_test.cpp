// The start location marker made from the sample game's own marker model.
#include <gtest/gtest.h>

#include "objects/startposition.h"
#include "support/samplebridgefixture.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

using SampleStartMarker = krtest::SampleBridgeTest;

TEST_F(SampleStartMarker, MarkerStandsOnTheGroundWithItsFlagAlongPlusY) {
    const int warningsBefore = VeyModelWarningCount();
    Scene* scene = Scene::Create("sample_start");
    {
        TKRStartPositionInstance marker(scene, 1, 0, 0, 0, 15, 25, 0);
        Gob* object = static_cast<Gob*>(marker.SceneObject);
        ASSERT_NE(object, nullptr);
        EXPECT_NE(object->FindPart("sol_start_pole"), nullptr);
        EXPECT_NE(object->FindPart("sol_start_flag"), nullptr);
        EXPECT_EQ(object->position, (Vector{15, 25, 0}));
        // Pole from the ground up to 2, the flag reaching out along +Y, broad enough to be seen
        // from the camera above the area.
        EXPECT_FLOAT_EQ(marker.BoundsMin.z, 0.0f);
        EXPECT_FLOAT_EQ(marker.BoundsMax.z, 2.0f);
        EXPECT_GT(marker.BoundsMax.y, 0.5f);
        EXPECT_GT(marker.BoundsMax.y, -marker.BoundsMin.y);
        EXPECT_GE(marker.BoundsMax.x - marker.BoundsMin.x, 1.0f);
        EXPECT_FLOAT_EQ(marker.BoundsMax.x, -marker.BoundsMin.x);
        marker.AddToScene();
        EXPECT_EQ(scene->objects.count, 1);
    }
    EXPECT_EQ(scene->objects.count, 0);
    delete scene;
    EXPECT_EQ(VeyModelWarningCount(), warningsBefore);
}

}  // namespace
