// Behaviours: the attach kinds following an animated part, chains of
// attached objects, propagated colours and view flags, "diewithoutparent",
// the camera follow's smoothing and limits, and the interface-scale division.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "scenetestsupport.h"
#include "support/rendertestsupport.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

// A holder whose hand moves from (0, 0, 1) to (4, 0, 1) and turns a quarter about z in two seconds.
const char* const kHolderBody = "node dummy hand\n  parent holder\n  position 0 0 1\nendnode\n";
const char* const kHolderAnimations = R"(
newanim swing holder
  length 2
  transtime 0
  node dummy holder
    parent NULL
  endnode
  node dummy hand
    parent holder
    positionkey 2
      0 0 0 1
      2 4 0 1
    orientationkey 2
      0 0 0 1 0
      2 0 0 1 1.5707964
  endnode
doneanim swing holder
)";
const char* const kItemBody = "node dummy grip\n  parent item\nendnode\n";

bool Near(const Vector& a, const Vector& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

class Behaviour : public scenetest::SceneTest {
protected:
    Gob* MakeHolder(const char* name = nullptr) {
        PutModel("holder", scenetest::ModelText("holder", kHolderBody, kHolderAnimations));
        return VeyObjectCreate("holder", name, nullptr);
    }
    Gob* MakeItem(const char* name = nullptr) {
        PutModel("item", scenetest::ModelText("item", kItemBody));
        return VeyObjectCreate("item", name, nullptr);
    }
};

TEST_F(Behaviour, EachAttachKindFollowsTheAnimatedPart) {
    // At one second the hand is at (2, 0, 1) turned 45 degrees.
    const float r = std::sqrt(0.5f);
    const struct {
        int kind;
        const char* command;
        int behaviourKind;
        Vector position;
        float yaw;
    } cases[] = {
        {0, nullptr, kBehaviourAttach, {12, 0, 1}, 45},
        {1, "m_vTranslation 1 0 0", kBehaviourAttachTranslate, {12 + r, r, 1}, 45},
        {2, "M_VROTATION 0 0 90", kBehaviourAttachRotate, {12, 0, 1}, 135},
        {3, nullptr, kBehaviourAttachNoOrientation, {12, 0, 1}, 0},
        {4, nullptr, kBehaviourAttachGUIScale, {12, 0, 1}, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Gob* holder = MakeHolder();
        Gob* item = MakeItem();
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(item, nullptr);
        holder->SetPosition(Vector(10, 0, 0));
        CVeyBehaviorAttach* attach = item->AttachTo(holder, "hand", c.kind);
        ASSERT_NE(attach, nullptr);
        EXPECT_EQ(attach->GetKind(), c.behaviourKind);
        EXPECT_EQ(item->GetBehaviour(-1), attach);
        EXPECT_EQ(holder->children.IndexOf(item), 0);
        // Construction places the item on the part at once.
        EXPECT_TRUE(Near(item->position, Vector(10, 0, 1)));
        if (c.command != nullptr) {
            EXPECT_EQ(item->SendBehaviourCommand(c.command), 1);
        }
        holder->PlayAnimation("swing", 1.0f, AnimNoTransition, 1.00001f);
        item->Update(0.0f);  // the holder is updated first
        EXPECT_TRUE(Near(item->position, c.position))
            << item->position.x << " " << item->position.y << " " << item->position.z;
        const Quaternion expected = EulerDegreesToQuaternion(c.yaw, 0.0f, 0.0f);
        EXPECT_NEAR(std::fabs(Quaternion::Dot(item->orientation, expected)), 1.0f, 1e-4f);
        delete item;
        EXPECT_EQ(holder->children.count, 0);
        EXPECT_EQ(holder->callbacks.count, 0);
        delete holder;
    }
}

TEST_F(Behaviour, ChainsFollowAMovedParentAtOnce) {
    Gob* a = MakeHolder("a");
    Gob* b = MakeHolder("b");
    Gob* c = MakeItem("c");
    ASSERT_TRUE(a && b && c);
    b->AttachTo(a, "hand", 0);
    c->AttachTo(b, "hand", 0);
    EXPECT_TRUE(Near(c->position, Vector(0, 0, 2)));
    a->SetPosition(Vector(5, 5, 0));
    EXPECT_TRUE(Near(c->position, Vector(0, 0, 2)));  // setters alone move nothing
    a->FireEvent("UpdateDependentPosition", nullptr);
    EXPECT_TRUE(Near(b->position, Vector(5, 5, 1)));
    EXPECT_TRUE(Near(c->position, Vector(5, 5, 2)));

    // Scale follows the parent; attached objects are collected depth first.
    a->SetModelFactor(2.0f, 1);
    EXPECT_FLOAT_EQ(c->scale, 2.0f);
    List<CVeyObject*> attached;
    a->CollectAttachedObjects(&attached);
    ASSERT_EQ(attached.count, 2);
    EXPECT_EQ(attached[1], c);

    // Colour, illumination and the view flag pass down to children that inherit colour.
    c->SetInheritColor(false);
    a->SetColorShift(1, 1, 1, 0.5f, true);
    EXPECT_FLOAT_EQ(b->colorShift[3], 0.5f);
    EXPECT_FLOAT_EQ(c->colorShift[3], 1.0f);
    c->SetInheritColor(true);
    a->SetIllumination(0.2f, 0.3f, 0.4f, true);
    EXPECT_FLOAT_EQ(c->illumination[2], 0.4f);
    EXPECT_FLOAT_EQ(c->colorShift[3], 1.0f);
    b->ClearInViewVolume();
    c->ClearInViewVolume();
    a->SetInViewVolume();
    EXPECT_TRUE(c->IsInViewVolume());
    // Drawing the parent first places its children on their parts (a is scaled by 2).
    a->FindPart("hand")->position = Vector(0, 3, 1);
    a->FireEvent("propagaterender", nullptr);
    EXPECT_TRUE(Near(b->position, Vector(5, 11, 2)));

    // Deleting the middle object: the last one stays and loses its behaviour at its next update.
    SafePointer<CVeyObject> last(c);
    const Vector before = c->position;
    delete b;
    ASSERT_TRUE(last);
    EXPECT_NE(c->GetBehaviour(-1), nullptr);
    c->Update(0.1f);
    EXPECT_EQ(c->GetBehaviour(-1), nullptr);
    EXPECT_TRUE(Near(c->position, before));
    EXPECT_EQ(a->children.count, 0);
}

TEST_F(Behaviour, DieWithoutParent) {
    const struct {
        const char* line;
        int flag;
    } commands[] = {{"diewithoutparent 1", 1},    {"DieWithoutParent 0", 0}, {"diewithoutparent TRUE", 1},
                    {"diewithoutparent false", 0}, {"diewithoutparent true", 1}, {"diewithoutparentx 0", 1},
                    {"other 0", 1},                 {"diewithoutparent\t0", 0}};
    Gob* holder = MakeHolder();
    Gob* item = MakeItem();
    auto* attach = item->AttachTo(holder, "hand", 0);
    ASSERT_NE(attach, nullptr);
    for (const auto& c : commands) {
        item->SendBehaviourCommand(c.line);
        EXPECT_EQ(attach->dieWithoutParent, c.flag) << c.line;
    }
    // The parent's destruction destroys the child in the same call.
    item->DieWithoutParent();
    Gob* sword = MakeItem("sword");
    sword->AttachTo(holder, "hand", 1);
    sword->DieWithoutParent();
    SafePointer<CVeyObject> first(item), second(sword);
    delete holder;
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(GobRegistry::Find("sword"), nullptr);

    // Told after its parent died, the child goes at its next update.
    holder = MakeHolder();
    item = MakeItem();
    item->AttachTo(holder, "hand", 0);
    SafePointer<CVeyObject> watched(item);
    delete holder;
    ASSERT_TRUE(watched);
    item->DieWithoutParent();
    item->Update(0.1f);
    EXPECT_FALSE(watched);
}

TEST_F(Behaviour, AMissingPartOrKindGivesNoBehaviour) {
    Gob* holder = MakeHolder();
    Gob* item = MakeItem();
    ASSERT_NE(item->AttachTo(holder, "hand", 0), nullptr);
    EXPECT_EQ(item->AttachTo(holder, "nothere", 0), nullptr);
    EXPECT_EQ(item->GetBehaviour(-1), nullptr);
    EXPECT_EQ(holder->children.count, 0);
    EXPECT_EQ(holder->callbacks.count, 0);
    EXPECT_EQ(item->AttachTo(holder, "hand", 5), nullptr);
    EXPECT_TRUE(Near(item->position, Vector(0, 0, 1)));
    // Re-attaching to the same parent keeps the item among its children once.
    item->AttachTo(holder, "hand", 0);
    item->AttachTo(holder, "HAND", 1);
    EXPECT_EQ(holder->children.count, 1);
    EXPECT_EQ(holder->callbacks.count, 6);
}

TEST_F(Behaviour, CameraFollowSmoothsAndClamps) {
    Gob* target = MakeItem("followed");
    Gob* camera = MakeItem("camera");
    ASSERT_TRUE(target && camera);
    auto* follow = new CVeyBehaviorCameraFollow(camera, target);
    camera->SetBehaviour(follow);
    EXPECT_EQ(camera->GetBehaviour(kBehaviourCameraFollow), follow);
    EXPECT_EQ(follow->Command("offset 0 0 2"), 1);
    EXPECT_EQ(follow->Command("spring 1"), 1);
    EXPECT_EQ(follow->Command("pitch 0"), 1);
    EXPECT_EQ(follow->Command("bogus 3"), 0);
    target->SetPosition(Vector(8, 0, 0));
    camera->Update(1.0f);
    // k = 1 - 0.5^(dt * spring) = 0.5: half way from (0, 0, 0) to (8, 0, 2).
    EXPECT_NEAR(follow->focus[0], 4.0f, 1e-5f);
    EXPECT_NEAR(follow->focus[2], 1.0f, 1e-5f);
    // Pitch 0 and yaw 0 look straight along z: the camera sits dist above the focus.
    EXPECT_TRUE(Near(camera->position, Vector(4, 0, 9)))
        << camera->position.x << " " << camera->position.y << " " << camera->position.z;
    EXPECT_TRUE(Near(follow->GetTargetPosition(), Vector(8, 0, 0)));

    // Zooming out against the distance limit; turning against the yaw limit; one-off steps.
    follow->Command("clampdist 1");
    follow->Command("mindist 2");
    follow->Command("maxdist 5");
    follow->Command("clampyaw 1");
    follow->Command("maxyaw 30");
    for (int i = 0; i < 4; ++i) {
        follow->Command("speed -10");
        follow->Command("turn 100");
        camera->Update(1.0f);
        EXPECT_LE(follow->dist, 5.0f);
        EXPECT_LE(follow->yaw, 30.0f);
    }
    EXPECT_FLOAT_EQ(follow->dist, 5.0f);
    EXPECT_FLOAT_EQ(follow->speed, 0.0f);
    follow->Command("clampyaw 0");
    follow->Command("nonFPSturn 5");
    camera->Update(0.5f);
    EXPECT_FLOAT_EQ(follow->yaw, 35.0f);
    EXPECT_FLOAT_EQ(follow->nonFPSturn, 0.0f);

    // The followed object dies: the camera stays and the behaviour goes.
    const Vector kept = camera->position;
    delete target;
    camera->Update(0.5f);
    EXPECT_EQ(camera->GetBehaviour(-1), nullptr);
    EXPECT_TRUE(Near(camera->position, kept));
}

// The interface scale comes from the engine's viewport size.
class GuiScaleAttach : public rendertest::RenderFixture {
protected:
    Gob* Make(const char* name, const std::string& body, const std::string& tail = "") {
        std::FILE* file = std::tmpfile();
        const std::string text = scenetest::ModelText(name, body, tail);
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        return VeyObjectCreate(nullptr, name, file);
    }
    void TearDown() override {
        scenetest::FreeAllObjectsAndModels();
        engine_->Resize(kSize, kSize);
        rendertest::RenderFixture::TearDown();
    }
};

TEST_F(GuiScaleAttach, PositionsAreDividedByTheInterfaceScale) {
    engine_->Resize(1600, 1080);
    ASSERT_EQ(VeyGetGuiScale(), 2);
    Gob* holder = Make("holder", kHolderBody, kHolderAnimations);
    Gob* item = Make("item", kItemBody);
    ASSERT_TRUE(holder && item);
    holder->SetPosition(Vector(10, 6, 0));
    item->AttachTo(holder, "hand", 4);
    item->Update(0.1f);
    EXPECT_TRUE(Near(item->position, Vector(5, 3, 1)))
        << item->position.x << " " << item->position.y << " " << item->position.z;
}

}  // namespace
