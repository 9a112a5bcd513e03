// Emitter parts: the kind, draw mode and blend from the node's words, the
// controller fields, the per-frame driver, the reach estimate, the target
// callback and the "Detonate" event.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "emittertestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/wind.h"

namespace {

using scenetest::EmitterTest;
using scenetest::ExpectNearVector;

// The update word is matched with its case, and a word that does not match falls back to
// lightning, which is why "fountain" and "SINGLE" are expected to give that kind.
TEST_F(EmitterTest, UpdateWordPicksTheKindExactly) {
    struct Case {
        const char* word;
        EmitterKind kind;
    };
    const Case cases[] = {
        {"Fountain", EmitterKind::Fountain},   {"Explosion", EmitterKind::Explosion},
        {"Single", EmitterKind::Single},       {"fountain", EmitterKind::Lightning},
        {"Lightning", EmitterKind::Lightning}, {"SINGLE", EmitterKind::Lightning},
    };
    // Numbers the emitters so that each case gets a name of its own.
    int n = 0;
    for (const Case& c : cases) {
        PartEmitter* emitter = MakeEmitter("em_kind" + std::to_string(n++), std::string("  update ") + c.word + "\n");
        ASSERT_NE(emitter, nullptr) << c.word;
        EXPECT_EQ(emitter->Kind(), c.kind) << c.word;
        // AsLightning must agree with Kind in both directions: non-null for lightning and null for
        // the other kinds. AsDummy, in contrast, returns the emitter whatever its kind.
        EXPECT_EQ(emitter->AsLightning() != nullptr, c.kind == EmitterKind::Lightning) << c.word;
        EXPECT_EQ(emitter->AsDummy(), emitter);
    }
    // A node without an update word is lightning too.
    PartEmitter* bare = MakeEmitter("em_bare", "");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->Kind(), EmitterKind::Lightning);
}

// The render word sets both renderMode and the member function that draws the particles. Several
// modes share DrawBillboards, so the mode has to be checked as well as the routine. A word that is
// unknown or in the wrong case, such as "linked", gives kRenderModeNone and billboards rather than
// an error.
TEST_F(EmitterTest, RenderAndBlendWordsPickModeRoutineAndBlend) {
    struct Case {
        const char* render;
        int mode;
        PartEmitter::DrawRoutine routine;
    };
    const Case cases[] = {
        {"Normal", kRenderModeNormal, &PartEmitter::DrawBillboards},
        {"Billboard_to_Local_Z", kRenderModeBillboardToLocalZ, &PartEmitter::DrawBillboards},
        {"Billboard_to_World_Z", kRenderModeBillboardToWorldZ, &PartEmitter::DrawBillboards},
        {"Linked", kRenderModeLinked, &PartEmitter::DrawLinked},
        {"Aligned_to_World_Z", kRenderModeAlignedToWorldZ, &PartEmitter::DrawBillboards},
        {"Aligned_to_Particle_Dir", kRenderModeAlignedToParticleDir, &PartEmitter::DrawBillboards},
        {"Motion_Blur", kRenderModeMotionBlur, &PartEmitter::DrawMotionBlur},
        {"linked", kRenderModeNone, &PartEmitter::DrawBillboards},
        {"Sprite", kRenderModeNone, &PartEmitter::DrawBillboards},
    };
    int n = 0;
    for (const Case& c : cases) {
        PartEmitter* emitter =
            MakeEmitter("em_render" + std::to_string(n++), std::string("  update Fountain\n  render ") + c.render + "\n");
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->renderMode, c.mode) << c.render;
        EXPECT_TRUE(emitter->drawRoutine == c.routine) << c.render;
    }
    // The material takes the node's texture alone.
    PartEmitter* textured = MakeEmitter("em_textured", "  update Fountain\n  texture em_spark\n");
    ASSERT_NE(textured, nullptr);
    ASSERT_NE(textured->material, nullptr);
    EXPECT_STREQ(textured->material->textureNames[0], "em_spark");
    EXPECT_STREQ(textured->material->textureNames[1], "");
    EXPECT_EQ(textured->material->sharedMaterial, nullptr);

    // A chunk model draws chunks whatever the render mode.
    PartEmitter* chunky = MakeEmitter("em_chunky", "  update Fountain\n  render Linked\n  chunkName em_rock\n");
    ASSERT_NE(chunky, nullptr);
    EXPECT_EQ(chunky->renderMode, kRenderModeLinked);
    // The chunk name changes only the routine: renderMode still holds Linked, so code that reads
    // the mode cannot tell from it that chunks are drawn.
    EXPECT_TRUE(chunky->drawRoutine == &PartEmitter::DrawChunks);

    struct BlendCase {
        const char* blend;
        int mode;
    };
    // Blend words are matched with their case too, but here the fallback is additive, so
    // "punch-through" and "Lighten" end up with the same mode.
    const BlendCase blends[] = {{"Normal", kEmitterBlendNormal},
                                {"Punch-Through", kEmitterBlendPunchThrough},
                                {"punch-through", kEmitterBlendAdditive},
                                {"Lighten", kEmitterBlendAdditive}};
    for (const BlendCase& c : blends) {
        PartEmitter* emitter =
            MakeEmitter("em_blend" + std::to_string(n++), std::string("  update Fountain\n  blend ") + c.blend + "\n");
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->blendMode, c.mode) << c.blend;
        // The emitter gets a material even though these nodes name no texture.
        EXPECT_NE(emitter->material, nullptr);
    }
}

// Checks the state an emitter has once creation is finished: defaults from Initialise, then the
// node's controllers applied over them, then the creation event that looks for a target.
TEST_F(EmitterTest, InitialiseChoosesMotionAndLightningAlwaysListensForItsTarget) {
    PartEmitter* plain = MakeEmitter("em_plain", "  update Fountain\n");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->motionRoutine == &PartEmitter::MoveParticles);
    EXPECT_EQ(plain->targetCallback, nullptr);
    EXPECT_EQ(plain->lifeParameter, kLifeByAge);
    EXPECT_FLOAT_EQ(plain->blurLength, 1.0f);
    // The node has no percentStart, so this is the default, not a clamped value.
    EXPECT_EQ(plain->percentStart, 255);
    EXPECT_FLOAT_EQ(plain->reach, 0.0f);  // recomputed by the creation's animation step: all settings 0

    PartEmitter* homing = MakeEmitter("em_homing", "  update Fountain\n  p2p 1\n");
    ASSERT_NE(homing, nullptr);
    // p2p alone selects the motion straight to the target; p2p_sel 1 on top of it selects the
    // Bezier motion below.
    EXPECT_TRUE(homing->motionRoutine == &PartEmitter::MoveParticlesToTarget);
    PartEmitter* bezier = MakeEmitter("em_bezier", "  update Fountain\n  p2p 1\n  p2p_sel 1\n");
    ASSERT_NE(bezier, nullptr);
    EXPECT_TRUE(bezier->motionRoutine == &PartEmitter::MoveParticlesBezier);

    // Without a reference child the creation event found no target and the
    // callback removed itself.
    EXPECT_EQ(homing->targetCallback, nullptr);
    EXPECT_EQ(homing->emitterTarget, nullptr);

    PartEmitter* bolt = MakeEmitter("em_bolt", "  update Lightning\n  lifeExp 5\n");
    ASSERT_NE(bolt, nullptr);
    // Lightning measures life by a particle's index instead of its age, unlike the fountain above.
    EXPECT_EQ(bolt->lifeParameter, kLifeByIndex);
    EXPECT_FLOAT_EQ(bolt->lifeExp, 5.0f);  // the controller is applied after Initialise set 1
}

// First checks values that arrive from the node text, then asks FindControllerField directly.
// Colours take three values and the other settings here take one.
TEST_F(EmitterTest, ControllerCodesReachTheirFieldsAndBadOnesChangeNothing) {
    PartEmitter* emitter = MakeEmitter("em_controllers",
                                       "  update Fountain\n  birthrate 12\n  colorStart 0.1 0.2 0.3\n"
                                       "  colorMid 0.4 0.5 0.6\n  colorEnd 0.7 0.8 0.9\n  percentStart 300\n"
                                       "  percentMid 40.7\n  percentEnd -5\n  sizeMid_y 2.5\n  lightningScale 3\n"
                                       "  alphaMid 0.25\n  threshold 0.75\n");
    ASSERT_NE(emitter, nullptr);
    EXPECT_FLOAT_EQ(emitter->birthrate, 12.0f);
    ExpectNearVector(emitter->colorStart, {0.1f, 0.2f, 0.3f});
    ExpectNearVector(emitter->colorMid, {0.4f, 0.5f, 0.6f});
    ExpectNearVector(emitter->colorEnd, {0.7f, 0.8f, 0.9f});
    EXPECT_EQ(emitter->percentStart, 255);  // clamped
    // The fraction is cut off, not rounded: 40.7 becomes 40. Out of range values stop at the ends,
    // so 300 gives 255 and -5 gives 0.
    EXPECT_EQ(emitter->percentMid, 40);
    EXPECT_EQ(emitter->percentEnd, 0);
    EXPECT_FLOAT_EQ(emitter->sizeMidY, 2.5f);
    EXPECT_FLOAT_EQ(emitter->lightningScale, 3.0f);
    EXPECT_FLOAT_EQ(emitter->alphaMid, 0.25f);
    EXPECT_FLOAT_EQ(emitter->threshold, 0.75f);

    // A field is found only when both the code and the number of values fit. Birthrate with 3
    // values or a colour with 1 is refused, so a malformed controller cannot write past or only
    // partly fill its field. The position code shows that an emitter also answers for a controller
    // outside its own kEmitterCode set.
    struct Case {
        uint32_t code;
        int count;
        bool found;
    };
    const Case cases[] = {
        {kEmitterCodeBirthrate, 1, true}, {kEmitterCodeBirthrate, 3, false}, {kEmitterCodeColorStart, 3, true},
        {kEmitterCodeColorStart, 1, false}, {kEmitterCodePercentMid, 1, true}, {kEmitterCodePercentMid, 3, false},
        {0, 1, false},  {76, 3, false}, {229, 1, false}, {9999, 1, false}, {kControllerCodePosition, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<bool>(emitter->FindControllerField(c.code, c.count)), c.found) << c.code << "/" << c.count;
}

TEST_F(EmitterTest, AdvanceCapsTheFrameTimeAtHalfASecond) {
    PartEmitter* emitter = MakeEmitter("em_cap", "  update Fountain\n  birthrate 10\n  lifeExp -1\n");
    ASSERT_NE(emitter, nullptr);
    emitter->Advance(2.0f);
    // 0.5 s at 10 a second: 5 particles (2 s would make 20 % 11 = 9).
    EXPECT_EQ(emitter->liveParticles.count, 5);
    // The first Advance also marks the emitter as started.
    EXPECT_EQ(emitter->started, 1);
}

// Two frames are needed: the first records a pose, and the second must move it into the previous
// fields before it reads the new one.
TEST_F(EmitterTest, AdvanceTakesAxesFromTheWorldOrientationAndKeepsThePreviousFrame) {
    PartEmitter* emitter = MakeEmitter("em_axes", "  update Fountain\n");
    ASSERT_NE(emitter, nullptr);
    object->SetPosition({1.0f, 2.0f, 3.0f});
    emitter->Advance(0.1f);
    ExpectNearVector(emitter->worldPosition, {1.0f, 2.0f, 3.0f});
    // A quarter turn about Z.
    const float h = std::sqrt(0.5f);
    // The components are in the order w, x, y, z. A quarter turn has a half angle of 45 degrees,
    // so w and z are both sqrt(0.5); X then points along the old Y, and Y along the old negative
    // X.
    object->SetOrientation({h, 0.0f, 0.0f, h});
    object->SetPosition({4.0f, 2.0f, 3.0f});
    emitter->Advance(0.1f);
    ExpectNearVector(emitter->previousPosition, {1.0f, 2.0f, 3.0f});
    ExpectNearVector(emitter->worldPosition, {4.0f, 2.0f, 3.0f});
    ExpectNearVector(emitter->axisX, {0.0f, 1.0f, 0.0f});
    ExpectNearVector(emitter->axisY, {-1.0f, 0.0f, 0.0f});
    ExpectNearVector(emitter->axisZ, {0.0f, 0.0f, 1.0f});
    // The previous orientation is still the unrotated one from the first frame; the new one would
    // give about 0.707.
    EXPECT_FLOAT_EQ(emitter->previousOrientation.w, 1.0f);
}

// The part sits 2 above its object, which tells the two anchors apart: inherit_local takes the
// object's position (5, 0, 0), inherit_part the part's own world position (5, 0, 2).
TEST_F(EmitterTest, AnchorsStartAtTheObjectOrThePart) {
    PartEmitter* local = MakeEmitter("em_anchor_local", "  update Fountain\n  inherit_local 1\n  position 0 0 2\n");
    ASSERT_NE(local, nullptr);
    object->SetPosition({5.0f, 0.0f, 0.0f});
    local->Advance(0.1f);
    ExpectNearVector(local->anchorPosition, {5.0f, 0.0f, 0.0f});
    ExpectNearVector(local->worldPosition, {5.0f, 0.0f, 2.0f});

    PartEmitter* part = MakeEmitter("em_anchor_part", "  update Fountain\n  inherit_part 1\n  position 0 0 2\n");
    ASSERT_NE(part, nullptr);
    object->SetPosition({5.0f, 0.0f, 0.0f});
    part->Advance(0.1f);
    ExpectNearVector(part->anchorPosition, {5.0f, 0.0f, 2.0f});
}

// Follows one emitter through the sources of its reach. The order matters, because each stage
// undoes the wind link, reach or classification set by the one before.
TEST_F(EmitterTest, ReachFollowsSettingsEffectsTargetsAndTheGlobalWind) {
    PartEmitter* emitter = MakeEmitter("em_reach",
                                       "  update Fountain\n  velocity 2\n  randvel 1\n  lifeExp 2\n  mass 1\n"
                                       "  sizeStart 1\n  sizeEnd 0.5\n");
    ASSERT_NE(emitter, nullptr);
    // (2 + 1) * 2 + 2 * 2 * 9.81 / 2, plus the half diagonal of a unit quad.
    const float expected = 6.0f + 19.62f + std::sqrt(0.5f);
    EXPECT_NEAR(emitter->reach, expected, 1e-3f);

    // The wind manager it is registered with adds its wind speed.
    WindManager wind;
    // The link has two sides: the emitter's pointer to the manager and the manager's record of the
    // emitter. Both are undone below, because wind is a local that dies before the fixture's
    // emitter does.
    emitter->windManager = &wind;
    wind.RegisterEmitter(emitter);
    wind.SetGlobalWind(3.0f, 4.0f, 0.0f);
    // SetGlobalWind recomputes the reach of registered emitters at once, without an Advance. The
    // wind (3, 4, 0) has speed 5, and over a life of 2 it adds 10.
    EXPECT_NEAR(emitter->reach, expected + 5.0f * 2.0f, 1e-3f);
    wind.UnregisterEmitter(emitter);

    // An animation step recomputes it.
    emitter->windManager = nullptr;
    // Zeroed so that the old value cannot pass for a recomputed one. With the manager unlinked,
    // the wind's share must be gone as well.
    emitter->reach = 0.0f;
    AnimateNode(emitter->node, emitter, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(emitter->reach, expected, 1e-3f);

    // Effects report a fixed reach, also as their bounding sphere's start.
    object->model->classification = 1;
    emitter->ComputeReach();
    EXPECT_FLOAT_EQ(emitter->reach, 1000.0f);
    Vector centre;
    float radius = 0.0f;
    emitter->GetBoundingSphere(&centre, &radius);
    EXPECT_FLOAT_EQ(radius, 1000.0f);
    object->model->classification = 0;
    // reach still holds 1000 here, as ComputeReach has not run again, so the radius of 0 shows
    // that GetBoundingSphere looks at the classification itself.
    emitter->GetBoundingSphere(&centre, &radius);
    EXPECT_FLOAT_EQ(radius, 0.0f);
}

TEST_F(EmitterTest, TargetCallbackTakesTheReferenceChildsObject) {
    // The goal model is registered first, because the reference node names it when the emitter is
    // created.
    PutModel("em_goal", scenetest::ModelText("em_goal", ""));
    PartEmitter* emitter = MakeEmitter("em_target", "  update Fountain\n  p2p 1\n",
                                       "node reference em_ref\n  parent em\n  refModel em_goal\n  position 0 3 4\nendnode\n");
    ASSERT_NE(emitter, nullptr);
    // With a target found the callback stays registered, whereas the homing emitter without a
    // reference child lost its callback.
    ASSERT_NE(emitter->targetCallback, nullptr);
    Gob* target = EmitterTargetObject(emitter);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->GetModelName(), "em_goal");
    // The node sets no velocity or life, so the distance to the target decides the reach: an
    // offset of (0, 3, 4) is 5 long.
    EXPECT_NEAR(emitter->reach, (target->GetPosition() - emitter->worldPosition).Magnitude(), 1e-4f);

    // A target deleted elsewhere is forgotten, and the p2p step flies freely.
    delete target;
    EXPECT_EQ(EmitterTargetObject(emitter), nullptr);
    // Nothing is asserted after this point; the motion and reach code must simply run without
    // touching the deleted target.
    emitter->Advance(0.1f);
    emitter->ComputeReach();
}

TEST_F(EmitterTest, LightningTargetSeedsTheFollowState) {
    PutModel("em_goal2", scenetest::ModelText("em_goal2", ""));
    PartEmitter* emitter = MakeEmitter("em_boltgoal", "  update Lightning\n",
                                       "node reference em_ref2\n  parent em\n  refModel em_goal2\n  position 2 0 0\nendnode\n");
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->AsLightning(), nullptr);
    ASSERT_NE(EmitterTargetObject(emitter), nullptr);
    // The offset runs from the emitter to the target, not the other way round, and is already set
    // when creation ends, before any Advance.
    ExpectNearVector(emitter->AsLightning()->targetOffset,
                     EmitterTargetObject(emitter)->GetPosition() - emitter->worldPosition);
}

// An attached model's emitter leaves pointers to itself in the object's callbacks and in the
// global list of visible emitters. Detaching must remove both, or later events and drawing would
// reach a deleted part.
TEST_F(EmitterTest, DetachedOrDeletedEmittersLeaveNoRecordsBehind) {
    PartEmitter* holder = MakeEmitter("em_holder", "  update Fountain\n");
    ASSERT_NE(holder, nullptr);
    PutModel("em_blastmodel", scenetest::ModelText("em_blastmodel", scenetest::EmitterNodeText(
                                                                        "blast", "  update Explosion\n", "em_blastmodel")));
    const int before = object->callbacks.count;
    ASSERT_EQ(object->AttachModel("em_blastmodel", "em"), 1);
    Part* blast = FindPartByName(object->rootPart, "blast");
    ASSERT_NE(blast, nullptr);
    ASSERT_NE(blast->AsEmitter(), nullptr);
    EXPECT_EQ(object->callbacks.count, before + 1);
    // The list is global, so it is emptied first; the zero expected after the detach then depends
    // on this emitter alone.
    VisibleEmitters.count = 0;
    VisibleEmitters.Add(blast->AsEmitter());
    ASSERT_EQ(object->DetachModel("em_blastmodel"), 1);
    EXPECT_EQ(object->callbacks.count, before);
    EXPECT_EQ(VisibleEmitters.count, 0);
    // Fires the event the explosion emitter listened for; a record left behind would call into the
    // detached part.
    object->FireEvent("Detonate", nullptr);
}

TEST_F(EmitterTest, ObjectsDieWithRegisteredCallbacks) {
    PartEmitter* emitter = MakeEmitter("em_dies", "  update Explosion\n  birthrate 2\n");
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->detonateCallback, nullptr);
    emitter->Advance(0.1f);
    delete object;  // unregisters the emitter's records from the dying object
    // The delete leaves this pointer dangling. MakeEmitter fills it again below, which is why the
    // later FireEvent can use it.
    object = nullptr;

    // A lightning emitter's object dies while its target callback is registered.
    PutModel("em_goal3", scenetest::ModelText("em_goal3", ""));
    PartEmitter* bolt = MakeEmitter("em_dies2", "  update Lightning\n",
                                    "node reference em_ref3\n  parent em\n  refModel em_goal3\nendnode\n");
    ASSERT_NE(bolt, nullptr);
    ASSERT_NE(bolt->targetCallback, nullptr);
    // Sends an event through the object while the target callback is still registered, then
    // deletes the object with that record in place.
    object->FireEvent("Detonate", nullptr);
    delete object;
    object = nullptr;
}

}  // namespace
