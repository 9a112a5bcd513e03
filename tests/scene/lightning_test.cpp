// Lightning emitters: the bolt's points from the emitter to its target, how
// it follows a moving target between strikes and strikes again after the
// delay, and point counts that do not fit the subdivision.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plat/sys/random.h"
#include "scenetestsupport.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"

namespace {

class LightningTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        plat::sys::CrtSrand(7);
        target_ = new Gob("lt_target");
    }
    void TearDown() override {
        delete target_;
        SceneTest::TearDown();
    }

    // A lightning emitter at the origin aiming at the target, striking on its first step.
    LightningEmitter* MakeBolt(float birthrate, float radius = 0.0f, float scale = 0.0f) {
        const std::string model = "lt" + std::to_string(++models_);
        Gob* object = MakeObject(model, "node emitter bolt\n  parent " + model +
                                            "\n  update Lightning\n  render Linked\n  blend Additive\nendnode\n");
        if (object == nullptr) return nullptr;
        LightningEmitter* bolt = object->FindPart("bolt")->AsEmitter()->AsLightning();
        bolt->birthrate = birthrate;
        bolt->lightningRadius = radius;
        bolt->lightningScale = scale;
        bolt->lightningDelay = 0.5f;
        bolt->kindTimer = 1.0f;
        bolt->emitterTarget = target_;
        bolt->targetWatch = target_;
        return bolt;
    }
    static Vector Point(LightningEmitter* bolt, int i) { return bolt->liveParticles[i]->position; }

    Gob* target_ = nullptr;
    int models_ = 0;
};

void ExpectNear(const Vector& a, const Vector& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(LightningTest, AStrikeWithoutDisplacementLiesOnTheLine) {
    target_->SetPosition({8, 0, 0});
    LightningEmitter* bolt = MakeBolt(5.0f);
    ASSERT_NE(bolt, nullptr);
    bolt->Update(0.1f);
    ASSERT_EQ(bolt->liveParticles.count, 5);
    for (int i = 0; i < 5; ++i) ExpectNear(Point(bolt, i), {2.0f * i, 0, 0});
    EXPECT_EQ(bolt->kindTimer, 0.0f);
    EXPECT_EQ(bolt->lifeParameter, kLifeByIndex);
}

TEST_F(LightningTest, TheBoltFollowsBetweenStrikesAndStrikesAfterTheDelay) {
    target_->SetPosition({8, 0, 0});
    LightningEmitter* bolt = MakeBolt(5.0f);
    ASSERT_NE(bolt, nullptr);
    bolt->Update(0.25f);  // struck
    bolt->targetOffset = {8, 0, 0};
    bolt->followOrigin = bolt->worldPosition;
    // The target swings a quarter turn: the bolt turns with it, unchanged in shape.
    target_->SetPosition({0, 8, 0});
    bolt->Update(0.25f);
    ExpectNear(Point(bolt, 2), {0, 4, 0});
    ExpectNear(Point(bolt, 4), {0, 8, 0});
    // Moving farther keeps the bolt short of it until the next strike.
    target_->SetPosition({0, 16, 0});
    bolt->Update(0.25f);  // 0.5 seconds since the strike: still following
    ExpectNear(Point(bolt, 4), {0, 8, 0});
    bolt->worldPosition = {1, 0, 0};
    bolt->Update(0.25f);  // past the delay: struck anew from where the emitter is now
    EXPECT_EQ(bolt->kindTimer, 0.0f);
    ExpectNear(Point(bolt, 0), {1, 0, 0});
    ExpectNear(Point(bolt, 4), {0, 16, 0});
    ExpectNear(Point(bolt, 2), {0.5f, 8, 0});
}

TEST_F(LightningTest, PointCountsThatDoNotHalveStayWithinTheChain) {
    target_->SetPosition({0, 0, 10});
    for (float birthrate : {1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 16.0f, 1e9f}) {
        SCOPED_TRACE(birthrate);
        LightningEmitter* bolt = MakeBolt(birthrate, 0.05f, 0.5f);
        ASSERT_NE(bolt, nullptr);
        for (int step = 0; step < 3; ++step) {
            bolt->kindTimer = 1.0f;
            bolt->Update(0.1f);
        }
        const int n = bolt->liveParticles.count;
        EXPECT_EQ(n, birthrate > kMaxLiveParticles ? kMaxLiveParticles : static_cast<int>(birthrate));
        // The ends stay on the emitter and the target; every point stays near the bolt.
        ExpectNear(Point(bolt, n - 1), {0, 0, 10});
        if (n > 1) ExpectNear(Point(bolt, 0), {0, 0, 0});
        for (int i = 0; i < n; ++i) {
            const Vector p = Point(bolt, i);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
            EXPECT_LT(std::hypot(p.x, p.y), 5.0f) << i;
        }
    }
}

TEST_F(LightningTest, WithoutPointsOrTargetEveryPointWaitsInThePool) {
    target_->SetPosition({4, 0, 0});
    LightningEmitter* bolt = MakeBolt(5.0f);
    ASSERT_NE(bolt, nullptr);
    bolt->Update(0.1f);
    bolt->birthrate = 0.9f;
    bolt->Update(0.1f);
    EXPECT_EQ(bolt->liveParticles.count, 0);
    EXPECT_EQ(bolt->sparePool.count, 5);
    // The pooled points come back as they were; without a target they go again.
    bolt->birthrate = 3.0f;
    bolt->Update(0.1f);
    EXPECT_EQ(bolt->liveParticles.count, 3);
    EXPECT_EQ(bolt->sparePool.count, 2);
    delete target_;
    target_ = nullptr;
    bolt->Update(0.1f);
    EXPECT_EQ(bolt->liveParticles.count, 0);
    EXPECT_EQ(bolt->sparePool.count, 5);
}

}  // namespace
