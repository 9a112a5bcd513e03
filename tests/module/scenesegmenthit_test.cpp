// The segment test against a scene: the query reset once, and a miss retried
// with both end points nudged in x and y, in a fixed order, from the given points.
#include <gtest/gtest.h>

#include <vector>

#include "module/scenesegmenthit.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"

namespace {

// A scene that answers hit tests from a script and records what it was asked.
class ScriptedScene : public Scene {
public:
    explicit ScriptedScene(std::vector<int> script) : Scene("scripted"), answers(std::move(script)) {}
    int HitTest(const float* start, const float* end, Vector* hit, CHitInfo* info) override {
        starts.push_back({start[0], start[1], start[2]});
        ends.push_back({end[0], end[1], end[2]});
        kindsSeen.push_back(info->kind);
        const int answer = calls < static_cast<int>(answers.size()) ? answers[calls] : 0;
        ++calls;
        info->kind = 40 + calls;  // left behind for the next call to see
        if (answer != 0) *hit = {end[0], end[1], 1.5f};
        return answer;
    }
    std::vector<int> answers;
    std::vector<Vector> starts;
    std::vector<Vector> ends;
    std::vector<int> kindsSeen;
    int calls = 0;
};

void ExpectNear(const Vector& actual, const Vector& expected, int call) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << "call " << call;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << "call " << call;
    EXPECT_EQ(actual.z, expected.z) << "call " << call;
}

TEST(SceneSegmentHitTests, MissesAreRetriedNudgedFromTheGivenPoints) {
    const Vector start{10, 20, 5};
    const Vector end{10, 20, -10};
    const Vector nudges[5] = {{0, 0, 0}, {0.04f, 0.1f, 0}, {-0.1f, -0.04f, 0}, {0.04f, -0.1f, 0}, {-0.04f, 0.1f, 0}};
    struct Case {
        const char* what;
        std::vector<int> script;
        int result;
        int calls;
    };
    const Case cases[] = {
        {"first try", {1}, 1, 1},
        {"object on the first try", {2}, 2, 1},
        {"only the second nudge hits", {0, 0, 1}, 1, 3},
        {"only the last nudge hits an object", {0, 0, 0, 0, 2}, 2, 5},
        {"nothing at all", {0, 0, 0, 0, 0, 1}, 0, 5},
    };
    for (const Case& c : cases) {
        ScriptedScene scene(c.script);
        CHitInfo query(0, kAllWalkSurfaces, 0);
        query.kind = 7;
        Vector hit{-1, -1, -1};
        EXPECT_EQ(SceneSegmentHit(&scene, start, end, &hit, &query), c.result) << c.what;
        ASSERT_EQ(scene.calls, c.calls) << c.what;
        EXPECT_EQ(scene.kindsSeen[0], 0) << c.what;  // reset before the first test
        for (int i = 1; i < c.calls; ++i) EXPECT_EQ(scene.kindsSeen[i], 40 + i) << c.what;  // and never again
        for (int i = 0; i < c.calls; ++i) {
            ExpectNear(scene.starts[i], start + nudges[i], i);
            ExpectNear(scene.ends[i], end + nudges[i], i);
        }
        if (c.result != 0) {
            EXPECT_EQ(hit, (Vector{scene.ends.back().x, scene.ends.back().y, 1.5f})) << c.what;
        }
    }
}

TEST(SceneSegmentHitTests, NoSceneHitsNothing) {
    CHitInfo query(0, kAllWalkSurfaces, 0);
    Vector hit;
    EXPECT_EQ(SceneSegmentHit(nullptr, {0, 0, 1}, {0, 0, -1}, &hit, &query), 0);
}

}  // namespace
