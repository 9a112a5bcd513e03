// Animation playback: runs started, replaced, queued, overlaid and stopped
// with their events; event windows; key evaluation; supermodel scales;
// animated meshes; key reports; look-at; the once-per-frame rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "support/rendertestsupport.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/keyeval_internal.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

// Events seen by the recording callback, in order; the data is ignored
// (events fired with data hand it to the callback instead of its own).
std::vector<std::string> g_events;

void Record(CVeyObject*, const char* event, void*) { g_events.emplace_back(event); }

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
}

std::string RunNames(Gob* object) {
    std::vector<std::string> names;
    for (AnimRun* run : object->animRuns) names.emplace_back(run->animation->name);
    return Joined(names);
}

// A root and an arm; "idle" moves the arm along x with events at its start,
// middle and end, "wave" holds it at y = 5, "nod" is short.
const char* const kWalkerBody =
    "node dummy arm\n  parent walker\n  position 1 0 0\nendnode\n";
const char* const kWalkerAnimations = R"(
newanim idle walker
  length 1
  transtime 0
  event 0 e0
  event 0.5 e05
  event 1 e1
  node dummy walker
    parent NULL
  endnode
  node dummy arm
    parent walker
    positionkey 2
      0 0 0 0
      1 2 0 0
  endnode
doneanim idle walker
newanim wave walker
  length 2
  transtime 0.5
  node dummy walker
    parent NULL
  endnode
  node dummy arm
    parent walker
    positionkey 2
      0 0 5 0
      2 0 5 0
  endnode
doneanim wave walker
newanim nod walker
  length 0.5
  transtime 0
  node dummy walker
    parent NULL
  endnode
doneanim nod walker
)";

class Animation_ : public scenetest::SceneTest {
protected:
    void SetUp() override {
        scenetest::SceneTest::SetUp();
        g_events.clear();
        VeyFrameClockResetForTesting();
    }
    Gob* MakeWalker(const char* objectName = nullptr) {
        PutModel("walker", scenetest::ModelText("walker", kWalkerBody, kWalkerAnimations));
        Gob* object = VeyObjectCreate("walker", objectName, nullptr);
        if (object != nullptr) object->RegisterCallback(&Record, "*", nullptr);
        return object;
    }
    Part* Arm(Gob* object) { return object->FindPart("arm"); }
};

// One step of a play script: play a name, or update when play is null.
struct Step {
    const char* play;
    int flags = 0;
    float seconds = 0.0f;  // the speed of a play, the frame time of an update
    int result = 1;
};
Step Play(const char* name, int flags = 0, float speed = 1.0f, int result = 1) { return {name, flags, speed, result}; }
Step Tick(float seconds) { return {nullptr, 0, seconds, 1}; }

struct PlayCase {
    const char* what;
    std::vector<Step> steps;
    const char* events;
    const char* runs;  // front (newest) first
};

TEST_F(Animation_, PlayScriptsGiveTheirEventsAndRuns) {
    const PlayCase cases[] = {
        {"replace", {Play("idle"), Play("wave")}, "startidle,doneidle,startwave", "wave"},
        {"overlay", {Play("idle"), Play("wave", AnimOverlay)}, "startidle", "wave,idle"},
        {"sync ends the run behind at full weight without events",
         {Play("idle"), Tick(0.3f), Play("wave", AnimSync), Tick(0.5f)}, "startidle,e0,e05", "wave"},
        {"queued",
         {Play("nod", AnimOnce | AnimNoTransition), Play("wave", AnimQueued), Tick(0.3f), Tick(0.3f), Tick(0.1f)},
         "startnod,startwave,donenod", "wave"},
        {"queued alone starts at the next update", {Play("wave", AnimQueued), Tick(0.1f)}, "startwave", "wave"},
        {"reuse keeps the run", {Play("idle"), Tick(0.3f), Play("idle")}, "startidle,e0,startidle", "idle"},
        {"no reuse", {Play("idle"), Play("idle", AnimNoReuse)}, "startidle,doneidle,startidle", "idle"},
        {"stop", {Play("idle"), Play("idle", AnimStop), Play("idle", AnimStop, 1.0f, 0)}, "startidle,doneidle", ""},
        {"finish", {Play("idle"), Tick(0.2f), Play("idle", AnimFinish), Tick(0.1f), Tick(0.1f)},
         "startidle,e0,doneidle", ""},
        {"NULL", {Play("idle"), Play("wave", AnimOverlay), Play("NULL")}, "startidle", ""},
        {"current", {Play("idle"), Play("wave", AnimOverlay), Play("current", 0, 2.0f)}, "startidle,startidle",
         "wave,idle"},
        {"missing", {Play("nothere", 0, 1.0f, 0)}, "", ""},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.what);
        Gob* object = MakeWalker(c.what);
        ASSERT_NE(object, nullptr);
        g_events.clear();
        for (const Step& step : c.steps) {
            if (step.play == nullptr)
                object->Update(step.seconds);
            else
                EXPECT_EQ(object->PlayAnimation(step.play, step.seconds, step.flags, 0.0f), step.result) << step.play;
        }
        EXPECT_EQ(Joined(g_events), c.events);
        EXPECT_EQ(RunNames(object), c.runs);
        delete object;
    }
}

TEST_F(Animation_, RunsStartAndBlendAsTheirFlagsSay) {
    Gob* object = MakeWalker();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->PlayAnimation("idle", 1.0f, AnimNoTransition, 0.0f), 1);
    object->Update(0.5f);
    EXPECT_NEAR(Arm(object)->position.x, 1.0f, 1e-4f);

    // A new run fades in from the current pose over the animation's transition time.
    object->PlayAnimation("wave", 1.0f, 0, 0.0f);
    object->Update(0.25f);
    EXPECT_NEAR(object->animRuns[0]->weight, 0.5f, 1e-5f);
    EXPECT_NEAR(Arm(object)->position.x, 0.5f, 1e-4f);
    EXPECT_NEAR(Arm(object)->position.y, 2.5f, 1e-4f);

    // Sync takes the time of the run behind; speeds take the visual transform's factor.
    object->visualTransform[9] = 2.0f;
    object->PlayAnimation("idle", 1.0f, AnimSync | AnimNoReuse, 0.0f);
    EXPECT_FLOAT_EQ(object->animRuns[0]->time, object->animRuns[1]->time);
    EXPECT_FLOAT_EQ(object->animRuns[0]->speed, 2.0f);

    // Start times: forward just before 0, backward just after the end, a start given is kept.
    const struct {
        float speed, start, time;
    } starts[] = {{1.0f, 0.0f, -0.00001f}, {-1.0f, 0.0f, 1.00001f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.4f, 0.4f},
                  {1.0f, 7.0f, 1.0f}, {1.0f, -3.0f, -0.00001f}};
    for (const auto& s : starts) {
        object->PlayAnimation("NULL", 1.0f, 0, 0.0f);
        object->PlayAnimation("idle", s.speed, 0, s.start);
        EXPECT_FLOAT_EQ(object->animRuns[0]->time, s.time) << s.speed << " " << s.start;
    }

    float time = 0.0f, length = 0.0f;
    EXPECT_EQ(object->GetAnimation("IDLE", &time, &length), object->animRuns[0]);
    EXPECT_FLOAT_EQ(length, 1.0f);
    EXPECT_EQ(object->GetAnimation("wave", &time, &length), nullptr);
    EXPECT_FLOAT_EQ(time, -1.0f);
    EXPECT_FLOAT_EQ(length, 2.0f);
    EXPECT_EQ(object->GetAnimation("nothere", &time, &length), nullptr);
    EXPECT_FLOAT_EQ(length, -1.0f);
}

TEST_F(Animation_, OneShotRunsEndWithDone) {
    Gob* object = MakeWalker();
    ASSERT_NE(object, nullptr);
    object->PlayAnimation("idle", 1.0f, AnimOnce | AnimNoTransition, 0.0f);
    object->Update(1.2f);
    // Transition time 0: the run holds full weight on the frame it ends.
    ASSERT_EQ(object->animRuns.count, 1);
    EXPECT_EQ(object->animRuns[0]->done, 1);
    EXPECT_FLOAT_EQ(object->animRuns[0]->weight, 1.0f);
    EXPECT_NEAR(Arm(object)->position.x, 2.0f, 1e-5f);
    g_events.clear();
    object->Update(0.1f);
    EXPECT_EQ(Joined(g_events), "doneidle");
    EXPECT_EQ(object->animRuns.count, 0);

    // With a transition the weight falls by 2 dt / transition time.
    object->PlayAnimation("wave", 1.0f, AnimOnce | AnimNoTransition, 1.9f);
    object->animRuns[0]->transitionTime = 0.5f;
    object->Update(0.2f);
    EXPECT_NEAR(object->animRuns[0]->weight, 0.2f, 1e-5f);
    object->Update(0.1f);
    EXPECT_EQ(object->animRuns[0]->done, 1);
}

struct WindowCase {
    float from, to;
    bool reverse;
    const char* fired;
};

TEST_F(Animation_, EventWindows) {
    Gob* object = MakeWalker();
    ASSERT_NE(object, nullptr);
    Animation* idle = Model::FindAnimation(object->model, "idle");
    ASSERT_NE(idle, nullptr);
    const WindowCase cases[] = {
        {-0.00001f, 0.5f, false, "e0,e05"},  // a forward start fires the event at 0
        {0.5f, 1.0f, false, "e1"},           // the end time too, the start of the window not
        {0.8f, 0.2f, false, "e1,e0"},        // wrapped
        {1.00001f, 0.75f, true, "e1"},       // a backward start fires the event at the end
        {0.75f, 0.0f, true, "e05,e0"},       // last to first
        {0.2f, 0.8f, true, "e0,e1"},         // wrapped backward
        {0.3f, 0.3f, false, ""},
    };
    for (const WindowCase& c : cases) {
        g_events.clear();
        Gob::FireAnimationEvents(object, idle, c.from, c.to, c.reverse);
        EXPECT_EQ(Joined(g_events), c.fired) << c.from << " " << c.to << " " << c.reverse;
    }
    // Played backward the events come from the last to the first.
    object->PlayAnimation("idle", -1.0f, AnimNoTransition, 0.0f);
    g_events.clear();
    object->Update(0.6f);
    EXPECT_EQ(Joined(g_events), "e1,e05");
}

// A node with hand-written controllers.
struct KeyNode {
    MdlNode node{"keys"};
    NewController Add(uint32_t type, std::vector<float> times, std::vector<float> values, int columns) {
        NewController c;
        c.type = type;
        c.rowCount = static_cast<uint16_t>(times.size());
        c.timeIndex = static_cast<uint16_t>(node.controllerData.count);
        c.dataIndex = static_cast<uint16_t>(node.controllerData.count + times.size());
        c.columns = static_cast<uint8_t>(columns);
        for (float t : times) node.controllerData.Add(t);
        for (float v : values) node.controllerData.Add(v);
        node.controllers.Add(c);
        return c;
    }
};

TEST_F(Animation_, KeysBeforeBetweenAndAfter) {
    KeyNode keys;
    const NewController scalar = keys.Add(36, {0.0f, 1.0f}, {2.0f, 4.0f}, 1);
    const NewController vector = keys.Add(8, {1.0f, 3.0f}, {0, 0, 0, 4, 8, 12}, 3);
    // Bezier scalar: value, in-tangent, out-tangent a key; P = 0, Pout = 3, Qin = -3, Q = 6.
    const NewController bezier = keys.Add(128, {0.0f, 1.0f}, {0, 0, 3, 6, -3, 0}, 1 | kBezierColumnsBit);
    const struct {
        float t, scalar, vectorY, bezier;
    } cases[] = {
        {-1.0f, 2.0f, 0.0f, 0.0f},  // before the first key: the first key
        {0.5f, 3.0f, 0.0f, 3.0f},   // between (the vector's first key is at 1)
        {2.0f, 4.0f, 4.0f, 6.0f},   // after the last scalar key; half way for the vector
        {0.25f, 2.5f, 0.0f, 0.0f},
        {9.0f, 4.0f, 8.0f, 6.0f},   // after every last key, Bezier included
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        float s = 0.0f;
        Vector v;
        float b = 0.0f;
        ASSERT_EQ(EvaluateScalarController(scalar, c.t, &keys.node, &s), 1);
        ASSERT_EQ(EvaluateVectorController(vector, c.t, &keys.node, &v), 1);
        ASSERT_EQ(EvaluateScalarController(bezier, c.t, &keys.node, &b), 1);
        EXPECT_NEAR(s, c.scalar, 1e-5f);
        EXPECT_NEAR(v.y, c.vectorY, 1e-5f);
        if (c.t != 0.25f) {
            EXPECT_NEAR(b, c.bezier, 1e-5f);
        }
    }
    // de Casteljau at a quarter: 0, 3, 3, 6 give 27/16 + 9/16 + 6/64.
    float b = 0.0f;
    EvaluateScalarController(bezier, 0.25f, &keys.node, &b);
    EXPECT_NEAR(b, 3 * 0.75f * 0.75f * 0.25f * 3 + 3 * 0.75f * 0.25f * 0.25f * 3 + 0.25f * 0.25f * 0.25f * 6, 1e-5f);

    // Orientations: keys (x, y, z, w), spherical between; Bezier rows are read at their width.
    const float s = std::sqrt(0.5f);
    const NewController turn = keys.Add(20, {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0, 1, 0}, 4);
    const NewController bezierTurn =
        keys.Add(20, {0.0f, 1.0f}, {0, 0, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 1, 0, 9, 9, 9, 9, 9, 9, 9, 9},
                 4 | kBezierColumnsBit);
    for (const NewController& c : {turn, bezierTurn}) {
        Quaternion q;
        ASSERT_EQ(EvaluateQuaternionController(c, 0.5f, &keys.node, &q), 1);
        EXPECT_NEAR(q.w, s, 1e-5f);
        EXPECT_NEAR(q.z, s, 1e-5f);
        ASSERT_EQ(EvaluateQuaternionController(c, 2.0f, &keys.node, &q), 1);
        EXPECT_NEAR(q.z, 1.0f, 1e-5f);
    }
    // A form that differs writes nothing.
    float untouched = 7.0f;
    Quaternion q;
    EXPECT_EQ(EvaluateScalarController(vector, 0.0f, &keys.node, &untouched), 0);
    EXPECT_EQ(EvaluateQuaternionController(vector, 0.0f, &keys.node, &q), 0);
    EXPECT_FLOAT_EQ(untouched, 7.0f);
    // Keys that do not lie inside the node's data are refused.
    NewController broken = scalar;
    broken.rowCount = 400;
    EXPECT_EQ(EvaluateScalarController(broken, 0.0f, &keys.node, &untouched), 0);
}

TEST_F(Animation_, ControllersReachOnlyTheirFields) {
    Gob* object = MakeWalker();
    ASSERT_NE(object, nullptr);
    Part* arm = Arm(object);
    KeyNode keys;
    keys.Add(8, {0.0f}, {1, 2, 3}, 3);
    keys.Add(36, {0.0f}, {2}, 1);
    keys.Add(999, {0.0f}, {5}, 1);      // no field has this code
    keys.Add(36, {0.0f}, {5, 5, 5}, 3);  // a scale is one float
    keys.Add(20, {0.0f}, {0, 0, 1, 0}, 4);
    AnimateNode(&keys.node, arm, 0.0f, 0.0f, 0.5f);
    EXPECT_NEAR(arm->position.x, 1.0f, 1e-5f);  // from 1 toward 1
    EXPECT_NEAR(arm->position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(arm->scale, 1.5f, 1e-5f);
    EXPECT_NEAR(arm->orientation.z, std::sqrt(0.5f), 1e-5f);  // half way to a half turn about z
}

const char* const kBaseModel = R"(newmodel abase
beginmodelgeom abase
node dummy abase
  parent NULL
endnode
node dummy limb
  parent abase
endnode
endmodelgeom abase
newanim reach abase
  length 1
  node dummy abase
    parent NULL
  endnode
  node dummy limb
    parent abase
    positionkey 1
      0 1 2 3
    orientationkey 1
      0 0 0 1 1.5707964
  endnode
doneanim reach abase
newanim default abase
  length 1
  node dummy abase
    parent NULL
  endnode
doneanim default abase
donemodel abase
)";

const char* const kChildModel = R"(newmodel achild
setsupermodel achild abase
beginmodelgeom achild
node dummy achild
  parent NULL
endnode
node dummy limb
  parent achild
endnode
endmodelgeom achild
donemodel achild
)";

TEST_F(Animation_, SupermodelAnimationsAndTheirScale) {
    PutModel("abase", kBaseModel);
    PutModel("achild", kChildModel);
    Gob* object = VeyObjectCreate("achild", nullptr, nullptr);
    ASSERT_NE(object, nullptr);
    Model* child = object->model;
    Model* base = child->supermodel;
    ASSERT_NE(base, nullptr);
    child->animationScale = 2.0f;
    base->animationScale = 5.0f;  // the holder's own scale is left out

    Animation* reach = Model::FindAnimation(child, "REACH");
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(Model::FindAnimation(child, "nothere"), Model::FindAnimation(base, "default"));
    EXPECT_EQ(Model::FindAnimation(child, nullptr), nullptr);
    EXPECT_FLOAT_EQ(Model::GetInheritedAnimationScale(child, reach), 2.0f);
    EXPECT_FLOAT_EQ(Model::GetInheritedAnimationScale(base, reach), 1.0f);
    // Outside the chain the walk stops at its end; no animation gives 1.
    Animation stranger("stranger");
    EXPECT_FLOAT_EQ(Model::GetInheritedAnimationScale(child, &stranger), 10.0f);
    EXPECT_FLOAT_EQ(Model::GetInheritedAnimationScale(child, nullptr), 1.0f);

    ASSERT_EQ(object->PlayAnimation("reach", 1.0f, AnimNoTransition, 0.0f), 1);
    EXPECT_FLOAT_EQ(object->animRuns[0]->scale, 2.0f);
    object->Update(0.1f);
    Part* limb = object->FindPart("limb");
    ASSERT_NE(limb, nullptr);
    EXPECT_NEAR(limb->position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(limb->position.z, 6.0f, 1e-5f);
    EXPECT_NEAR(limb->orientation.z, std::sqrt(0.5f), 1e-5f);  // orientations are not scaled
    // "current" with no "default" found by that name gets scale 1.
    std::strcpy(Model::FindAnimation(base, "default")->name, "other");
    ASSERT_EQ(object->PlayAnimation("current", 1.0f, 0, 0.0f), 1);
    EXPECT_FLOAT_EQ(object->animRuns[0]->scale, 1.0f);
}

struct Report {
    float interval;
    bool position, orientation;
    int isVector;
    float keyTime;
};
std::vector<Report> g_reports;
void RecordReport(CVeyObject*, const char*, void* data) {
    const auto* r = static_cast<AnimKeyReport*>(data);
    g_reports.push_back({r->interval, r->position != nullptr, r->orientation != nullptr, r->isVector, r->keyTime});
}

TEST_F(Animation_, KeyReportsListThePassedKeys) {
    const char* tail = R"(
newanim step stepper
  length 1
  node dummy stepper
    parent NULL
  endnode
  node dummy foot
    parent stepper
    positionkey 3
      0 0 0 0
      0.5 1 0 0
      1 2 0 0
    orientationkey 2
      0 0 0 1 0
      1 0 0 1 1
  endnode
doneanim step stepper
)";
    PutModel("stepper", scenetest::ModelText("stepper", "node dummy foot\n  parent stepper\nendnode\n", tail));
    Gob* object = VeyObjectCreate("stepper", nullptr, nullptr);
    ASSERT_NE(object, nullptr);
    object->RegisterCallback(&RecordReport, "ReportKey", nullptr);
    g_reports.clear();
    object->PlayAnimation("step", 1.0f, AnimReportKeys | AnimNoTransition, 0.0f);
    object->Update(0.6f);
    // Position keys 0 and 0.5 and the rest of the frame, then orientation key 0 and the rest.
    ASSERT_EQ(g_reports.size(), 5u);
    EXPECT_FLOAT_EQ(g_reports[0].keyTime, 0.0f);
    EXPECT_NEAR(g_reports[0].interval, 0.0f, 1e-6f);
    EXPECT_TRUE(g_reports[0].position);
    EXPECT_TRUE(g_reports[0].orientation);
    EXPECT_EQ(g_reports[0].isVector, 1);
    EXPECT_FLOAT_EQ(g_reports[1].keyTime, 0.5f);
    EXPECT_NEAR(g_reports[1].interval, 0.5f, 1e-6f);
    EXPECT_NEAR(g_reports[2].interval, VeyFrameTime - 0.5f, 1e-6f);
    EXPECT_FALSE(g_reports[2].position);
    EXPECT_EQ(g_reports[3].isVector, 0);
    EXPECT_TRUE(g_reports[3].position);
    EXPECT_NEAR(g_reports[4].interval, VeyFrameTime, 1e-6f);

    // Wrapping from 0.6 to 0.2: key 2 (0.4 after 0.6), then key 0 with the gap to the end.
    g_reports.clear();
    object->Update(0.6f);
    ASSERT_EQ(g_reports.size(), 6u);
    EXPECT_FLOAT_EQ(g_reports[0].keyTime, 1.0f);
    EXPECT_NEAR(g_reports[0].interval, 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(g_reports[1].keyTime, 0.0f);
    EXPECT_NEAR(g_reports[1].interval, 0.0f, 1e-5f);

    // Backward runs report nothing.
    object->PlayAnimation("step", -1.0f, AnimReportKeys | AnimNoTransition | AnimNoReuse, 0.0f);
    g_reports.clear();
    object->Update(0.3f);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(Animation_, LookAtTurnsThePartAndEnds) {
    Gob* looker = MakeObject("looker", "node dummy head\n  parent looker\nendnode\n");
    Gob* target = MakeObject("target", "node dummy nose\n  parent target\nendnode\n");
    ASSERT_NE(looker, nullptr);
    ASSERT_NE(target, nullptr);
    target->SetPosition(Vector(-10.0f, 10.0f, 0.0f));
    looker->LookAt(target, "nose", "head", 120.0f, 30.0f, 1.0f, 50.0f);
    ASSERT_NE(looker->lookAt, nullptr);
    EXPECT_FLOAT_EQ(looker->lookAt->maxYaw, 89.0f);
    ASSERT_EQ(looker->animRuns.count, 1);
    EXPECT_EQ(looker->animRuns[0]->flags, AnimOverlay);
    Part* head = looker->FindPart("head");

    looker->Update(0.25f);  // all the way to the target in a quarter second
    EXPECT_NEAR(QuaternionYawDegrees(head->orientation), 45.0f, 0.1f);

    // Beyond the maximum distance the part goes back over half the transition time, then the look-at ends.
    target->SetPosition(Vector(0.0f, 100.0f, 0.0f));
    looker->Update(0.1f);
    ASSERT_NE(looker->lookAt, nullptr);
    EXPECT_NE(looker->lookAt->stopFlag, 0);
    for (int i = 0; i < 10 && looker->lookAt != nullptr; ++i) looker->Update(0.1f);
    EXPECT_EQ(looker->lookAt, nullptr);
    EXPECT_EQ(looker->animRuns.count, 0);

    // A dead target stops it too; a missing part does nothing.
    looker->LookAt(target, "nose", "head", 30.0f, 30.0f, 0.0f, 500.0f);
    ASSERT_NE(looker->lookAt, nullptr);
    delete target;
    for (int i = 0; i < 3 && looker->lookAt != nullptr; ++i) looker->Update(0.1f);
    EXPECT_EQ(looker->lookAt, nullptr);
    looker->LookAt(looker, "nothere", "head", 30.0f, 30.0f, 1.0f, 5.0f);
    EXPECT_EQ(looker->lookAt, nullptr);
    looker->LookAt(looker, "head", "head", 30.0f, 30.0f, 1.0f, 5.0f);
    looker->LookAt(looker, "head", "head", 30.0f, 30.0f, 1.0f, 5.0f);  // replaces the running one
    EXPECT_EQ(looker->animRuns.count, 1);
}

TEST_F(Animation_, ObjectsUpdateOncePerSceneFrameAndOnlyWhenSeen) {
    Gob* object = MakeWalker();
    ASSERT_NE(object, nullptr);
    Scene* scene = Scene::Create("animscene");
    object->scene = scene;
    object->alwaysUpdate = 1;
    object->PlayAnimation("wave", 1.0f, AnimNoTransition, 0.0f);
    object->Update(0.5f);
    object->Update(0.5f);  // the same frame
    EXPECT_NEAR(object->animRuns[0]->time, 0.5f, 1e-4f);
    ++scene->frameCounter;
    object->Update(0.5f);
    EXPECT_NEAR(object->animRuns[0]->time, 1.0f, 1e-4f);

    // Unseen objects do not animate unless they keep animating or are effects.
    object->inViewVolume = 0;
    ++scene->frameCounter;
    object->Update(0.5f);
    EXPECT_NEAR(object->animRuns[0]->time, 1.0f, 1e-4f);
    object->keepAnimating = 1;
    ++scene->frameCounter;
    object->Update(0.5f);
    EXPECT_NEAR(object->animRuns[0]->time, 1.5f, 1e-4f);
    object->keepAnimating = 0;
    object->model->classification = 1;
    ++scene->frameCounter;
    object->Update(0.5f);
    EXPECT_NEAR(object->animRuns[0]->time, 2.0f, 1e-4f);
    object->DisableAnimation();
    ++scene->frameCounter;
    object->Update(0.5f);
    EXPECT_NEAR(object->animRuns[0]->time, 2.0f, 1e-4f);
    object->scene = nullptr;
    delete scene;
}

void DeleteObject(CVeyObject* object, const char*, void*) { delete object; }

TEST_F(Animation_, AnObjectDeletedByItsOwnEventStopsItsUpdate) {
    // An animation event, a done event and a key report in the middle of the part walk.
    const struct {
        const char* event;
        int flags;
        float seconds;
    } cases[] = {{"e05", 0, 0.6f}, {"doneidle", AnimOnce | AnimNoTransition, 1.5f}, {"ReportKey", AnimReportKeys, 0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        Gob* object = MakeWalker("doomed");
        ASSERT_NE(object, nullptr);
        SafePointer<CVeyObject> watch(object);
        object->RegisterCallback(&DeleteObject, c.event, nullptr);
        object->PlayAnimation("idle", 1.0f, c.flags, 0.0f);
        object->PlayAnimation("wave", 1.0f, AnimOverlay, 0.0f);
        for (int i = 0; i < 3 && watch; ++i) object->Update(c.seconds);
        EXPECT_FALSE(watch);
        EXPECT_EQ(GobRegistry::Find("doomed"), nullptr);
    }
}

// Objects whose vertex primitives upload buffers need a current GL view.
using GlAnimation = scenetest::GlSceneTest;

TEST_F(GlAnimation, AnimatedMeshSamples) {
    std::string body =
        "node animmesh flag\n  parent flagpole\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n"
        "  faces 1\n    0 1 2 1 0 0 0 0\n  sampleperiod 0.5\n  animverts 9\n";
    for (int s = 0; s < 3; ++s)
        for (int v = 0; v < 3; ++v) body += "    " + std::to_string(s * 10 + v) + " 0 0\n";
    body += "endnode\n";
    Gob* object = Make("flagpole", body);
    ASSERT_NE(object, nullptr);
    Part* part = object->FindPart("flag");
    ASSERT_NE(part, nullptr);
    auto* mesh = MdlNode::AsAnimMesh(part->node);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexSampleCount, 3);
    ASSERT_NE(part->AsTriMesh()->vertexPrimitive, nullptr);
    VertexPrimitiveAnim* primitive = part->AsTriMesh()->vertexPrimitive->AsAnim();
    ASSERT_NE(primitive, nullptr);
    ASSERT_NE(primitive->positionBuffer, -1);
    // Merged vertex i keeps its place: sample s of vertex v is at x = 10 s + v.
    const struct {
        float time, weight, x0;
    } cases[] = {{0.25f, 1.0f, 5.0f}, {0.75f, 1.0f, 15.0f}, {5.0f, 1.0f, 20.0f}, {0.5f, 0.5f, 15.0f}};
    for (const auto& c : cases) {
        AnimateNode(mesh, part, c.time, c.time, c.weight);
        auto* positions = static_cast<float*>(veyBufferLock(primitive->positionBuffer, 0, 0, 24));
        EXPECT_NEAR(positions[0], c.x0, 1e-4f) << c.time;
        veyBufferUnlock(primitive->positionBuffer);
    }
}

}  // namespace
