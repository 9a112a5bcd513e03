// Objects made of the sample game's models, read from their text sources.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scenetestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

// Turns the sample models' text sources into objects and checks the parts, lights and object count
// that result. Serve reads a source from KR_SAMPLE_MODEL_DIR and hands it to PutModel under the
// model's name; VeyObjectCreate then asks for it by that name, so serving comes first. The light
// checks compare the object with its own model node, so they hold whichever flags the source sets.
class SampleModels : public scenetest::SceneTest {
protected:
    void Serve(const std::string& name) {
        std::ifstream in(std::string(KR_SAMPLE_MODEL_DIR) + "/" + name + ".mdl", std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        std::ostringstream text;
        text << in.rdbuf();
        PutModel(name, text.str());
    }
};

TEST_F(SampleModels, EachSampleModelMakesAnObjectWithItsParts) {
    // kr_swing_base is served but gets no object of its own, so the registry count at the end is 3
    // and not 4.
    for (const char* name : {"kr_box", "kr_lamp", "kr_swing", "kr_swing_base"}) Serve(name);
    Gob* box = VeyObjectCreate("kr_box", nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->FindPart("kr_box_crate"), nullptr);
    EXPECT_NE(box->FindPart("kr_box_crate")->AsTriMesh()->vertexPrimitive, nullptr);
    EXPECT_NE(box->FindPart("kr_box_walk")->AsAABB(), nullptr);

    Gob* lamp = VeyObjectCreate("kr_lamp", nullptr, nullptr);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(lamp->FindPart("kr_lamp_light"), nullptr);
    PartLight* light = lamp->FindPart("kr_lamp_light")->AsLight();
    ASSERT_NE(light, nullptr);
    MdlNodeLight* node = MdlNode::AsLight(light->node);
    EXPECT_EQ(light->isDynamic, node->isDynamic);
    EXPECT_EQ(lamp->lights.IndexOf(light) >= 0, node->isDynamic == 0);
    // The || binds tighter than the ?:, so either flag alone gives an expected value of 1.
    EXPECT_EQ(lamp->keepAnimating, node->isDynamic != 0 || node->affectDynamic != 0 ? 1 : 0);
    // Emitter nodes make plain parts until emitters are built.
    ASSERT_NE(lamp->FindPart("kr_lamp_sparks"), nullptr);
    EXPECT_EQ(lamp->FindPart("kr_lamp_sparks")->AsDummy(), lamp->FindPart("kr_lamp_sparks"));

    Gob* swing = VeyObjectCreate("kr_swing", nullptr, nullptr);
    ASSERT_NE(swing, nullptr);
    EXPECT_NE(swing->FindPart("kr_swing_seat"), nullptr);
    EXPECT_EQ(GobRegistry::Objects().count, 3);
    EXPECT_GT(VeyGetModelMemoryUsage(), 3 * 496);
}

}  // namespace
