// The undo manager and user actions with recording steps: depth, redo clearing, replay orders,
// null steps, step bounds, destruction order and the viewer notification through the area.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "areafixture.h"
#include "services/funcp.h"
#include "module/undomanager.h"
#include "module/useraction.h"

namespace {

// Drives the undo manager with steps that write to one shared log when they run and when they are
// destroyed, so a single string shows both replay order and ownership. Log joins the entries and
// empties the log, so an expectation covers what happened since the previous call, and a bare
// Log() throws entries away. The last two tests use the area fixture's own manager to check what
// the viewer is told and what closing an area does.
std::vector<std::string> g_log;

struct Recorder {
    void Run(std::string what) {
        last = what;
        g_log.push_back(what);
    }
    void At(Vector where) { g_log.push_back(std::to_string(static_cast<int>(where.x)) + "," +
                                            std::to_string(static_cast<int>(where.y)) + "," +
                                            std::to_string(static_cast<int>(where.z))); }
    std::string last;
};
Recorder g_recorder;

// A step that says when it runs and when it dies.
class TracedStep : public TFuncP {
public:
    explicit TracedStep(std::string name) : name_(std::move(name)) {}
    // The "~" entry is how the tests see when an owner gives a step up.
    ~TracedStep() override { g_log.push_back("~" + name_); }
    void Call() override { g_log.push_back(name_); }

private:
    std::string name_;
};

TFuncP* Step(const std::string& name) {
    return new TBMemFuncP3<Recorder, void, std::string>(&g_recorder, &Recorder::Run, name);
}

// Each pair names an undo and a redo step; a null name gives a null step. The action belongs to
// the caller until it is pushed.
TUserAction* Action(const std::vector<std::pair<const char*, const char*>>& pairs) {
    auto* action = new TUserAction;
    for (auto [undoName, redoName] : pairs)
        action->AddStep(undoName ? new TracedStep(undoName) : nullptr, redoName ? new TracedStep(redoName) : nullptr);
    return action;
}

std::string Log() {
    std::string text;
    for (const std::string& entry : g_log) text += (text.empty() ? "" : " ") + entry;
    g_log.clear();
    return text;
}

class UndoManagerTest : public ::testing::Test {
protected:
    // The log outlives a test: steps that die with a manager at the end of one test would
    // otherwise show up in the next.
    void SetUp() override { g_log.clear(); }
};

TEST_F(UndoManagerTest, DepthDropsTheOldestAndEmptyUndoDoesNothing) {
    TCommand<TArea> manager(nullptr, 3);
    // Depth is 3, so the fourth push has to drop one action, and "~a" shows it is the first.
    for (const char* name : {"a", "b", "c", "d"}) manager.Push(Action({{name, nullptr}}));
    EXPECT_EQ(Log(), "~a");
    EXPECT_EQ(manager.GetUndoCount(), 3);
    // Undone actions move to the redo stack alive: the log shows d, c and b running and no "~"
    // entry.
    for (int i = 0; i < 3; ++i) manager.Undo();
    EXPECT_EQ(Log(), "d c b");
    EXPECT_EQ(manager.GetUndoCount(), 0);
    EXPECT_EQ(manager.GetRedoCount(), 3);
    manager.Undo();
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(manager.GetRedoCount(), 3);
}

TEST_F(UndoManagerTest, ADepthBelowOneIsKeptAsOneEverywhere) {
    for (int depth : {0, -5}) {
        SCOPED_TRACE(depth);
        TCommand<TArea> manager(nullptr, depth);
        EXPECT_EQ(manager.GetDepth(), 1);
        TUserAction* kept = Action({{"x", nullptr}});
        manager.Push(kept);
        EXPECT_EQ(manager.GetNewestUndo(), kept);  // the action just pushed survives
        manager.Reset(nullptr, depth);
        EXPECT_EQ(manager.GetDepth(), 1);
        // Clear takes a depth as well: 7 is kept as given, while 0 and -5 become 1 again.
        manager.Clear(nullptr, 7);
        EXPECT_EQ(manager.GetDepth(), 7);
        manager.Clear(nullptr, depth);
        EXPECT_EQ(manager.GetDepth(), 1);
        manager.Push(Action({}));
        manager.Push(Action({}));
        EXPECT_EQ(manager.GetUndoCount(), 1);
        Log();
    }
}

TEST_F(UndoManagerTest, APushDestroysTheRedoStackOldestFirst) {
    TCommand<TArea> manager(nullptr, 5);
    manager.Push(Action({{"u1", "r1"}}));
    manager.Push(Action({{"u2", "r2"}}));
    manager.Undo();
    manager.Undo();
    // Throws away "u2 u1" from the two undos, so that the next expectation shows destruction
    // alone.
    Log();
    manager.Push(Action({{"u3", "r3"}}));
    // The redo stack held 2 (undone first) then 1: oldest first is 2.
    EXPECT_EQ(Log(), "~u2 ~r2 ~u1 ~r1");
    EXPECT_EQ(manager.GetRedoCount(), 0);
    // The push left nothing to redo, so neither r3 nor an older step may run.
    manager.Redo();
    EXPECT_EQ(Log(), "");
}

TEST_F(UndoManagerTest, ReplayOrdersAndNullSteps) {
    TCommand<TArea> manager(nullptr, 5);
    // The middle step has no undo half. Undo walks the steps backwards and skips it, giving "u3
    // u1"; redo walks forwards through r1, r2 and r3.
    manager.Push(Action({{"u1", "r1"}, {nullptr, "r2"}, {"u3", "r3"}}));
    manager.Undo();
    EXPECT_EQ(Log(), "u3 u1");
    manager.Redo();
    EXPECT_EQ(Log(), "r1 r2 r3");
    EXPECT_EQ(manager.GetUndoCount(), 1);
}

TEST_F(UndoManagerTest, RunStepAndRemoveStepIgnoreBadIndices) {
    std::unique_ptr<TUserAction> action(Action({{"u0", "r0"}, {"u1", nullptr}}));
    // With two steps the valid indices are 0 and 1, so 2 is the first one past the end.
    for (int index : {-1, 2, 100}) {
        action->RunStep(true, index);
        action->RemoveStep(index);
    }
    action->RunStep(true, 1);  // a null redo step
    EXPECT_EQ(Log(), "");
    action->RunStep(false, 1);
    action->RunStep(true, 0);
    EXPECT_EQ(Log(), "u1 r0");
    action->RemoveStep(0);
    EXPECT_EQ(Log(), "~u0 ~r0");
    EXPECT_EQ(action->GetStepCount(), 1);
}

TEST_F(UndoManagerTest, DestructionOrders) {
    // Steps die last to first, and within a step the undo half goes before the redo half. The null
    // redo of u2 leaves no entry.
    delete Action({{"u0", "r0"}, {"u1", "r1"}, {"u2", nullptr}});
    EXPECT_EQ(Log(), "~u2 ~u1 ~r1 ~u0 ~r0");
    {
        TCommand<TArea> manager(nullptr, 5);
        manager.Push(Action({{"a", nullptr}}));
        manager.Push(Action({{"b", nullptr}}));
        manager.Push(Action({{"c", nullptr}}));
        // Moves c to the redo stack, so the manager dies with actions on both stacks.
        manager.Undo();
        Log();
    }
    // Undo stack newest first, then the redo stack.
    EXPECT_EQ(Log(), "~b ~a ~c");
    TCommand<TArea> manager(nullptr, 5);
    manager.Push(Action({{"a", nullptr}}));
    manager.Push(Action({{"b", nullptr}}));
    // Without arguments Reset destroys the actions but keeps the depth of 5.
    manager.Reset();
    EXPECT_EQ(Log(), "~b ~a");
    EXPECT_EQ(manager.GetDepth(), 5);
}

TEST_F(UndoManagerTest, StepsKeepTheirRecordedValuesAndDieThroughTheBase) {
    Vector where(1, 2, 3);
    // The variable changes after the step is built, so "1,2,3" in the log proves that the step
    // holds its own copy.
    TFuncP* step = new TBMemFuncP3<Recorder, void, Vector>(&g_recorder, &Recorder::At, where);
    where = Vector(7, 8, 9);
    step->Call();
    std::string name = "first";
    TFuncP* named = Step(name);
    name = "changed";
    named->Call();
    EXPECT_EQ(Log(), "1,2,3 first");
    // The pack holds a shared pointer: deleting through the base must release it.
    auto counted = std::make_shared<int>(0);
    struct Holder {
        void Take(std::shared_ptr<int> value) { last = value; }
        std::shared_ptr<int> last;
    } holder;
    TFuncP* holding = new TBMemFuncP3<Holder, void, std::shared_ptr<int>>(&holder, &Holder::Take, counted);
    // One reference is the local and the other the copy inside the step; the step is never called,
    // so holder.last adds none.
    EXPECT_EQ(counted.use_count(), 2);
    delete holding;
    EXPECT_EQ(counted.use_count(), 1);
    delete step;
    delete named;
}

class UndoNotificationTest : public krtest::AreaTest {};

TEST_F(UndoNotificationTest, TheViewerSeesEveryChangeButAnEmptyUndo) {
    TArea area(nullptr, 2, 2, nullptr);
    // Declared after the area and so destroyed before it; the test detaches it from the area
    // before the end.
    krtest::RecordingViewer viewer;
    area.SetViewer(&viewer);
    undo->Reset(&area, 2);
    undo->Push(new TUserAction);
    undo->Undo();
    undo->Undo();
    undo->Redo();
    undo->Redo();
    undo->Clear();
    // Seven calls give five entries, each with the undo count and then the redo count. The second
    // Undo and the second Redo find their stack empty and report nothing.
    const std::vector<std::string> expected = {"UpdateUndoRedo 0 0", "UpdateUndoRedo 1 0", "UpdateUndoRedo 0 1",
                                               "UpdateUndoRedo 1 0", "UpdateUndoRedo 0 0"};
    EXPECT_EQ(viewer.calls, expected);
    // Without a viewer the notification does nothing.
    area.SetViewer(nullptr);
    undo->Push(new TUserAction);
    EXPECT_EQ(viewer.calls.size(), expected.size());
}

TEST_F(UndoNotificationTest, ClosingTheBoundAreaClearsTheStacks) {
    auto area = std::make_unique<TArea>(nullptr, 2, 2, nullptr);
    undo->Reset(area.get(), 3);
    auto* action = new TUserAction;
    action->AddStep(new TracedStep("u"), nullptr);
    undo->Push(action);
    // The manager must let go of the area here, or it would keep a pointer to a destroyed object
    // and steps recorded for it.
    area.reset();
    EXPECT_EQ(Log(), "~u");
    EXPECT_EQ(undo->GetUndoCount(), 0);
    EXPECT_EQ(undo->GetData(), nullptr);
}

}  // namespace
