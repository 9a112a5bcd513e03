// The sample's creature blueprints placed in a scene: the part-based wayfarer and the
// whole-model boulder build their bodies, parts, head and weapon from the sample's models.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "services/tlkstrings.h"
#include "support/objects/sampleobjectsfixture.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// These creatures come from the sample game's blueprint files and are built inside a real scene,
// so the test looks at the finished engine object. Both helpers read that object's own lists, not
// what the creature has recorded about itself.
class SamplePlacedCreatures : public krtest::SampleObjectsTest {
protected:
    static std::vector<std::string> AttachedModels(Gob* object) {
        std::vector<std::string> names;
        for (Model* model : object->attachedModels) names.emplace_back(model->name);
        return names;
    }
    // Reads run 0 as the one started last, so a body that starts cpause1 after another idle
    // reports cpause1. With no runs it gives an empty string, which fails the comparison instead
    // of indexing an empty list.
    static std::string Newest(Gob* gob) {
        return gob->animRuns.count == 0 ? std::string() : std::string(gob->animRuns[0]->animation->name);
    }

};

TEST_F(SamplePlacedCreatures, WayfarerAndBoulderBuildTheirBodies) {
    TKRCreatureTemplate wayfarer;
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    const Quaternion facing = EulerDegreesToQuaternion(90, 0, 0);
    TKRCreatureInstance placed(scene, &wayfarer, facing, Vector(5, 6, 0));
    // There is no rebuild call in this test: the constructor that takes a position must have built
    // the body by the time it returns.
    Gob* body = static_cast<Gob*>(placed.SceneObject);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->GetModelName(), "pmh0");
    EXPECT_EQ(body->GetUserTag(), 1);
    EXPECT_EQ(body->GetScene(), scene);
    EXPECT_EQ(body->GetPosition(), Vector(5, 6, 0));
    EXPECT_EQ(Newest(body), "cpause1");
    // Eighteen parts (its own, the armour's being 0 to 2), the torso 002 among them, and head 001.
    const std::vector<std::string> parts = AttachedModels(body);
    // 18 parts and the head make 19. The blade is not in this count, being a child object with a
    // behaviour of its own and not a model attached to the body.
    EXPECT_EQ(parts.size(), 19u);
    for (const char* part : {"pmh0_chest002", "pmh0_footr001", "pmh0_handl001", "pmh0_head001"})
        EXPECT_NE(std::find(parts.begin(), parts.end(), part), parts.end()) << part;
    // The blade in the right hand.
    ASSERT_EQ(body->children.count, 1);
    Gob* blade = body->children[0];
    EXPECT_STREQ(blade->GetModelName(), "w_sblade_b_011");
    EXPECT_EQ(blade->GetUserTag(), 11);
    // A blade without a behaviour gives null here, so the assertion below reports it before
    // attachPart is read.
    CVeyBehaviorAttach* attach = blade->behaviour ? blade->behaviour->AsAttach() : nullptr;
    ASSERT_NE(attach, nullptr);
    EXPECT_STREQ(attach->attachPart->GetName(), "rhand");
    EXPECT_EQ(attach->dieWithoutParent, 1);
    EXPECT_GT(placed.GetModelDataSize(), 0);

    TKRCreatureTemplate boulder;
    ASSERT_TRUE(boulder.Load("kr_boulder", -1));
    TKRCreatureInstance rock(scene, &boulder, facing, Vector(1, 1, 0));
    Gob* whole = static_cast<Gob*>(rock.SceneObject);
    ASSERT_NE(whole, nullptr);
    EXPECT_STREQ(whole->GetModelName(), "c_boulder");
    EXPECT_EQ(whole->children.count, 0);
    EXPECT_EQ(whole->GetScene(), scene);
    EXPECT_EQ(Newest(whole), "cpause1");
    // A whole model lists itself and nothing else, where a part-based body adds its parts.
    ASSERT_EQ(rock.ModelNames->GetCount(), 1);
    EXPECT_STREQ(rock.ModelNames->GetString(0)->Text(), "c_boulder");
}

}  // namespace
