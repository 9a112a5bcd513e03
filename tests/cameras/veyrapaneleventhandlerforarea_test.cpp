// The orbit view over the ground: mouse sequences against yaw, pitch, distance,
// target and the camera read back; panning keeps the ground under the cursor;
// LookAt framing; frames on moves; the handler chain; Render's order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "camerafixture.h"
#include "plat/ui/stdctrls.h"
#include "veymath/angles.h"
#include "veyra/render/engine_internal.h"
#include "veyra/scene/camera.h"
#include "veyrapaneleventhandlerforarea.h"

namespace {

using namespace cameratest;
using namespace plat::ui;

// The controller sits in a pointer so that a test can destroy it and build another on the same
// panel, with other arguments or with handlers installed beforehand.
class AreaControllerTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        controller = std::make_unique<TVeyraPanelEventHandlerForArea>(panel, form, nullptr);
        controller->Render();  // the camera takes the panel's viewport
    }
    void TearDown() override {
        // The controller goes first, while the panel whose handlers it took over still exists.
        controller.reset();
        CameraTest::TearDown();
    }

    // The camera as the orbit model places it for the controller's view state.
    void ExpectCameraOnTheOrbit(const std::string& label) {
        Camera* camera = panel->GetCamera();
        const Quaternion orientation = EulerDegreesToQuaternion(controller->Yaw(), controller->Pitch(), 0.0f);
        EXPECT_TRUE(SameRotation(camera->GetOrientation(), orientation, 1e-6f)) << label;
        // The camera looks along its own -Z, so its rotated +Z points from the target back to the
        // camera. With yaw and pitch 0 and distance 100 that places it at (0, 0, 100).
        const Vector backward = Quaternion::Rotate(orientation, kUnitZ);
        EXPECT_TRUE(VectorsNear(camera->GetPosition(), controller->Target() + backward * controller->Distance(), 1e-3f))
            << label;
    }

    std::unique_ptr<TVeyraPanelEventHandlerForArea> controller;
};

TEST_F(AreaControllerTest, StartsStraightAboveTheOriginAndLeavesTheSwapToRender) {
    // With AutoSwap off, presenting is left to the controller's Render, which can then call its
    // owner before the swap.
    EXPECT_FALSE(panel->AutoSwap);
    EXPECT_EQ(controller->Yaw(), 0.0f);
    EXPECT_EQ(controller->Pitch(), 0.0f);
    EXPECT_EQ(controller->Distance(), 100.0f);
    EXPECT_EQ(controller->Target(), (Vector{0, 0, 0}));
    EXPECT_TRUE(VectorsNear(panel->GetCamera()->GetPosition(), Vector{0, 0, 100}, 1e-4f));
    EXPECT_TRUE(VectorsNear(ViewDirection(panel->GetCamera()->GetOrientation()), Vector{0, 0, -1}, 1e-6f));
    // The panel's own frame no longer presents.
    const int presented = panel->presented;
    panel->VeyraAnimate(0.02f);
    EXPECT_EQ(panel->presented, presented);
}

// One mouse event of a sequence; a move or wheel turn without a press is as valid as one with.
struct Step {
    enum Kind { Press, Move, MoveRepeatedly, Release, Wheel, LookFrom } kind;
    int a = 0, b = 0, c = 0;  // press: button, x, y; move: x, y (repeated: dx, dy, times); wheel: delta; look: eye z
};

// The steps start from a fresh controller: yaw 0, pitch 0, distance 100. The three numbers are the
// state expected after the last step.
struct OrbitCase {
    const char* name;
    std::vector<Step> steps;
    float yaw, pitch, distance;
};

Step Press(TMouseButton button, int x, int y) { return {Step::Press, button, x, y}; }
Step MoveTo(int x, int y) { return {Step::Move, x, y}; }
// `times` moves from the last point, each by (dx, dy).
Step MoveBy(int dx, int dy, int times) { return {Step::MoveRepeatedly, dx, dy, times}; }
// The position and the button are not given here; the loop that plays the steps remembers them
// from the press and the moves.
Step Release() { return {Step::Release}; }
Step Wheel(int delta) { return {Step::Wheel, delta}; }
// LookAt the origin from straight above at that height: distance = height.
Step LookFrom(int height) { return {Step::LookFrom, height}; }

TEST_F(AreaControllerTest, MouseSequencesTurnAndZoomTheOrbit) {
    // One zoom step multiplies or divides the distance by 1.1, so from 100 it gives 110 outwards
    // and about 90.9 inwards.
    const float d110 = 100.0f * 1.1f;
    // A move turns by 5 degrees per axis, whatever its length: two moves up give pitch 10 although
    // the second covers 40 pixels. Seventy-three moves left make 365, which wraps to 5, while 72
    // make 360, which stays. Twenty zooms out would reach about 673 and stop at 350; sixty zooms
    // in would fall to about 0.33 and stop at 1.
    const OrbitCase cases[] = {
        {"right drag up raises pitch one step per event", {Press(mbRight, 80, 60), MoveTo(80, 50), MoveTo(80, 10)}, 0, 10, 100},
        {"right and down at once turns both axes by one step",
         {Press(mbRight, 80, 60), MoveBy(0, -1, 2), MoveTo(150, 110)}, -5, 5, 100},
        {"left turns yaw up, however far", {Press(mbRight, 80, 60), MoveTo(1, 60)}, 5, 0, 100},
        {"pitch stays at 0 looking down", {Press(mbRight, 80, 60), MoveBy(0, 1, 3)}, 0, 0, 100},
        {"pitch stops at 90, looking level", {Press(mbRight, 80, 60), MoveBy(0, -1, 20)}, 0, 90, 100},
        {"yaw past 360 wraps", {Press(mbRight, 80, 60), MoveBy(-1, 0, 73)}, 5, 0, 100},
        {"yaw past -360 wraps", {Press(mbRight, 80, 60), MoveBy(1, 0, 73)}, -5, 0, 100},
        {"yaw at exactly 360 stays", {Press(mbRight, 80, 60), MoveBy(-1, 0, 72)}, 360, 0, 100},
        {"no button turns nothing", {MoveTo(10, 10), MoveTo(100, 100)}, 0, 0, 100},
        {"after the release nothing turns", {Press(mbRight, 80, 60), MoveTo(80, 50), Release(), MoveTo(80, 10)}, 0, 5, 100},
        {"a second press takes over from the first", {Press(mbRight, 80, 60), Press(mbMiddle, 80, 60), MoveTo(80, 70)},
         0, 0, d110},
        {"middle down zooms out", {Press(mbMiddle, 80, 60), MoveTo(80, 61), MoveTo(90, 61)}, 0, 0, d110},
        {"middle up zooms in", {Press(mbMiddle, 80, 60), MoveTo(80, 20)}, 0, 0, 100.0f / 1.1f},
        {"middle zoom stops at 350", {Press(mbMiddle, 80, 60), MoveBy(0, 1, 20)}, 0, 0, 350},
        {"middle zoom stops at 1", {Press(mbMiddle, 80, 60), MoveBy(0, -1, 60)}, 0, 0, 1},
        {"wheel towards the user zooms out", {Wheel(-120)}, 0, 0, d110},
        {"wheel away from the user zooms in", {Wheel(120), Wheel(120)}, 0, 0, 100.0f / 1.1f / 1.1f},
        {"wheel out stops at 350", {LookFrom(340), Wheel(-120)}, 0, 0, 350},
        {"wheel in stops at 1", {LookFrom(1), Wheel(120)}, 0, 0, 1},
        // The wheel clamps only towards where it moves; the middle button both ways.
        {"wheel in from beyond 350 is not clamped", {LookFrom(500), Wheel(120)}, 0, 0, 500.0f / 1.1f},
        {"wheel out from below 1 is not clamped", {LookFrom(0), Wheel(-120)}, 0, 0, 0.0f},
        {"middle zoom in from beyond 350 is clamped", {LookFrom(500), Press(mbMiddle, 80, 60), MoveTo(80, 59)}, 0, 0, 350},
    };
    for (const OrbitCase& c : cases) {
        // The old controller must be gone before the new one is built. Assigning directly would
        // construct the new one over the old one's handlers, and the old destructor would then put
        // back the handlers it had found, cutting the new one off.
        controller.reset();
        controller = std::make_unique<TVeyraPanelEventHandlerForArea>(panel, form, nullptr);
        TPoint last{0, 0};
        TMouseButton held = mbLeft;
        // Stays 0 until a press, so moves in a sequence without one are sent with no button held.
        TShiftState state = 0;
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Press:
                    held = static_cast<TMouseButton>(step.a);
                    state = HeldState(held);
                    // Remembered because repeated moves and the release continue from the last
                    // point.
                    last = {step.b, step.c};
                    driver.MouseDown(panel, held, state, last.X, last.Y);
                    break;
                case Step::Move:
                    last = {step.a, step.b};
                    driver.MouseMove(panel, state, last.X, last.Y);
                    break;
                case Step::MoveRepeatedly:
                    for (int i = 0; i < step.c; ++i) {
                        // Offsets add up from the last point: twenty moves by (0, -1) from (80,
                        // 60) end at (80, 40).
                        last = {last.X + step.a, last.Y + step.b};
                        driver.MouseMove(panel, state, last.X, last.Y);
                    }
                    break;
                case Step::Release:
                    driver.MouseUp(panel, held, 0, last.X, last.Y);
                    // Moves after the release must not carry the button any more.
                    state = 0;
                    break;
                case Step::Wheel:
                    driver.Wheel(panel, step.a, 0, 80, 60);
                    break;
                case Step::LookFrom:
                    // With the target at the origin and the eye straight above it, the distance
                    // equals the given height, which sets up starting distances such as 340 or 500
                    // without zooming there.
                    controller->LookAt(Vector{0, 0, 0}, Vector{0, 0, static_cast<float>(step.a)});
                    break;
            }
        }
        EXPECT_NEAR(controller->Yaw(), c.yaw, 1e-4f) << c.name;
        EXPECT_NEAR(controller->Pitch(), c.pitch, 1e-4f) << c.name;
        EXPECT_NEAR(controller->Distance(), c.distance, 1e-3f) << c.name;
        EXPECT_EQ(controller->Target(), (Vector{0, 0, 0})) << c.name;
        ExpectCameraOnTheOrbit(c.name);
        // Stops at the first failing case; HasFailure also counts the EXPECT checks, including
        // those in ExpectCameraOnTheOrbit.
        if (HasFailure()) return;
    }
}

TEST_F(AreaControllerTest, PitchZeroLooksDownAndNinetyLooksLevel) {
    // The first point is the press, so three points make two moves and two steps of 5 degrees.
    Drag(mbRight, {{80, 60}, {80, 59}, {80, 58}});  // pitch 10
    Drag(mbRight, {{80, 60}, {79, 60}, {78, 60}});  // yaw 10
    ASSERT_FLOAT_EQ(controller->Pitch(), 10.0f);
    std::vector<TPoint> up{{80, 60}};
    // Twenty more steps from pitch 10 would give 110, so this runs into the stop at 90.
    for (int i = 1; i <= 20; ++i) up.push_back({80, 60 - i});
    Drag(mbRight, up);
    ASSERT_FLOAT_EQ(controller->Pitch(), 90.0f);
    const float yaw = DegreesToRadians(10.0f);
    // Yaw 10 looks level along the ground's +Y turned by 10 degrees.
    EXPECT_TRUE(VectorsNear(ViewDirection(panel->GetCamera()->GetOrientation()),
                            Vector{-std::sin(yaw), std::cos(yaw), 0}, 1e-5f));
    // The camera sits opposite to its viewing direction, 100 from the origin: about (17.4, -98.5,
    // 0) for yaw 10.
    EXPECT_TRUE(VectorsNear(panel->GetCamera()->GetPosition(), Vector{std::sin(yaw) * 100, -std::cos(yaw) * 100, 0},
                            1e-3f));
}

TEST_F(AreaControllerTest, LeftDragKeepsTheGroundPointUnderTheCursorAndTheHeight) {
    // A turned, tilted view, so that the ground runs at a slant across the screen.
    Drag(mbRight, {{80, 60}, {80, 59}, {80, 58}, {80, 57}, {80, 56}, {79, 56}, {78, 56}});
    // Four moves up and two to the left, at 5 degrees a step.
    ASSERT_FLOAT_EQ(controller->Pitch(), 20.0f);
    ASSERT_FLOAT_EQ(controller->Yaw(), 10.0f);
    struct Case {
        TPoint from, to;
    };
    // The cases run one after another on the same controller, so each starts from the view the
    // previous pan left, and the values to compare with are read again each time.
    for (const Case c : {Case{{80, 60}, {120, 90}}, Case{{20, 100}, {140, 30}}, Case{{70, 70}, {70, 71}}}) {
        // Taken before the drag: this ground point has to be under the cursor again at the end.
        const Vector grabbed = GroundUnder(panel, c.from.X, c.from.Y);
        const Vector cameraBefore = panel->GetCamera()->GetPosition();
        const Vector targetBefore = controller->Target();
        const Quaternion orientationBefore = panel->GetCamera()->GetOrientation();
        Drag(mbLeft, {c.from, c.to});
        EXPECT_TRUE(VectorsNear(GroundUnder(panel, c.to.X, c.to.Y), grabbed, 2e-3f));
        const Vector moved = panel->GetCamera()->GetPosition() - cameraBefore;
        // Compared exactly, since panning slides the camera parallel to the ground and must not
        // touch its height.
        EXPECT_EQ(moved.z, 0.0f);
        // Target and camera shift by the same amount, which keeps the orbit's distance and angles
        // as they were.
        EXPECT_TRUE(VectorsNear(controller->Target() - targetBefore, moved, 1e-3f));
        EXPECT_EQ(panel->GetCamera()->GetOrientation(), orientationBefore);
    }
}

TEST_F(AreaControllerTest, LookAtOrientsTowardsTheOriginThenOrbitsTheTarget) {
    struct Case {
        Vector target, eye;
        float yaw, pitch;
        Vector position;
    };
    // Length of eye minus target in the first case, (-160, -160, 100): about 247.4.
    const float d = std::sqrt(160.0f * 160.0f + 160.0f * 160.0f + 100.0f * 100.0f);
    // The same for the last case, (-10, -100, 100): about 141.8. Divided by the square root of 2
    // this gives 100.25, so the camera ends at about (10, -100.25, 100.25) and not at the eye it
    // was given.
    const float d4 = std::sqrt(10.0f * 10.0f + 100.0f * 100.0f + 100.0f * 100.0f);
    // The angles follow from the eye alone. In the third case it is 100 to the side and about 57.7
    // up, which is 60 degrees from the vertical, and looking back towards -X is yaw 90.
    const Case cases[] = {
        // Straight above the centre of a 320 x 320 area, looking down.
        {{160, 160, 0}, {0, 0, 100}, 0, 0, {160, 160, d}},
        // From the south, 45 degrees down: the camera stays where it was put.
        {{0, 0, 0}, {0, -100, 100}, 0, 45, {0, -100, 100}},
        // From the east, 60 degrees from straight down.
        {{0, 0, 0}, {100, 0, 100.0f / std::sqrt(3.0f)}, 90, 60, {100, 0, 100.0f / std::sqrt(3.0f)}},
        // The orientation looks at the origin, whatever the target: the orbit moves the camera.
        {{10, 0, 0}, {0, -100, 100}, 0, 45, {10, -d4 / std::sqrt(2.0f), d4 / std::sqrt(2.0f)}},
    };
    for (const Case& c : cases) {
        // One controller takes all the cases in turn, so a call must replace whatever view the one
        // before it left.
        controller->LookAt(c.target, c.eye);
        EXPECT_NEAR(controller->Yaw(), c.yaw, 1e-3f);
        EXPECT_NEAR(controller->Pitch(), c.pitch, 1e-3f);
        const Vector offset = c.eye - c.target;
        EXPECT_NEAR(controller->Distance(), offset.Magnitude(), 1e-3f);
        EXPECT_EQ(controller->Target(), c.target);
        EXPECT_TRUE(VectorsNear(panel->GetCamera()->GetPosition(), c.position, 1e-2f));
        ExpectCameraOnTheOrbit("LookAt");
    }
    // Checks the last case once more as a direction: pitch 45 and yaw 0 look equally far along +Y
    // and down.
    EXPECT_TRUE(VectorsNear(ViewDirection(panel->GetCamera()->GetOrientation()),
                            Vector{0, 1, -1} * (1.0f / std::sqrt(2.0f)), 1e-5f));
}

TEST_F(AreaControllerTest, EveryMoveDrawsAFrameAndActivatesThePanel) {
    auto* edit = New<TEdit>(form, form, "eOther");
    edit->SetBounds(200, 10, 80, 21);
    // The focus is moved away first; otherwise the panel could be active already and the check
    // after the move would prove nothing.
    driver.Focus(edit);
    ASSERT_EQ(form->ActiveControl(), edit);
    const int presented = panel->presented;
    driver.MouseMove(panel, 0, 30, 40);  // no press before it
    EXPECT_EQ(panel->presented, presented + 1);
    EXPECT_EQ(form->ActiveControl(), panel);
    // A press and a release draw nothing; the drag between them does.
    driver.Focus(edit);
    // Three points send a press, two moves and a release. The two moves add two frames to the one
    // counted above, hence + 3.
    Drag(mbLeft, {{30, 40}, {40, 40}, {50, 40}});
    EXPECT_EQ(panel->presented, presented + 3);
    EXPECT_EQ(form->ActiveControl(), panel);
    // The release has to give the mouse back, or the panel would go on receiving events meant for
    // other controls.
    EXPECT_FALSE(panel->MouseCapture());
    driver.Wheel(panel, -120, 0, 30, 40);
    // A wheel turn draws one frame, just as a move does.
    EXPECT_EQ(panel->presented, presented + 4);
}

TEST_F(AreaControllerTest, WithoutAFormAndWithDegenerateViewsNothingFails) {
    controller.reset();
    auto* edit = New<TEdit>(form, form, "eOther");
    driver.Focus(edit);
    // Without a form there is nothing to activate the panel on, so the edit must keep the focus
    // through the move.
    controller = std::make_unique<TVeyraPanelEventHandlerForArea>(panel, nullptr, nullptr);
    driver.MouseMove(panel, 0, 30, 40);
    EXPECT_EQ(form->ActiveControl(), edit);
    // A degenerate viewport and a level view: rays parallel to the ground.
    panel->SetBounds(0, 0, 0, 0);
    panel->GetCamera()->SetViewport(0, 0, 0, 0);  // kept at 1 x 1
    std::vector<TPoint> up{{0, 0}};
    // Eighteen steps reach pitch 90 and the other two push against the stop, leaving the view
    // level.
    for (int i = 1; i <= 20; ++i) up.push_back({0, -i});
    Drag(mbRight, up);
    // Panning needs the point where the cursor's ray meets the ground, and a ray parallel to the
    // ground has none.
    Drag(mbLeft, {{0, 0}, {3, 3}, {0, 0}});
    // No particular position is expected, just numbers that are still finite: a division by zero
    // in the plane intersection would show up here as infinity or NaN.
    const Vector position = panel->GetCamera()->GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    EXPECT_TRUE(std::isfinite(controller->Target().x) && std::isfinite(controller->Target().y));
}

// Handlers that note their calls with the arguments as they came.
struct HandlerLog {
    std::vector<std::string> calls;
    void Install(TVeyraPanel* panel) {
        panel->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
            calls.push_back(Line("down", sender, button, shift, x, y));
        };
        panel->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
            calls.push_back(Line("up", sender, button, shift, x, y));
        };
        panel->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
            // A move has no button, so -1 takes its place and the lines keep the same number of
            // fields.
            calls.push_back(Line("move", sender, -1, shift, x, y));
        };
        panel->OnMouseWheelDown = [this](TObject* sender, TShiftState shift, TPoint, bool& handled) {
            // Records the flag as it arrives and leaves it unchanged. The point is not logged; the
            // two zeros stand in its place.
            calls.push_back(Line(handled ? "wheel down handled" : "wheel down", sender, -1, shift, 0, 0));
        };
        panel->OnMouseWheelUp = [this](TObject* sender, TShiftState shift, TPoint, bool& handled) {
            calls.push_back(Line(handled ? "wheel up handled" : "wheel up", sender, -1, shift, 0, 0));
        };
    }
    TObject* expectedSender = nullptr;
    // A sender other than the expected one adds words to the line, so comparing the text checks
    // the sender too.
    std::string Line(const char* what, TObject* sender, int button, TShiftState shift, int x, int y) {
        return std::string(what) + (sender == expectedSender ? "" : " from another sender") + " " +
               std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(x) + " " + std::to_string(y);
    }
};

TEST_F(AreaControllerTest, CallsTheHandlersItFoundWithTheSameArgumentsAndPutsThemBack) {
    // The log has to be installed while no controller is attached, so that the new one finds these
    // handlers and passes events on to them.
    controller.reset();
    HandlerLog log;
    log.expectedSender = panel;
    log.Install(panel);
    controller = std::make_unique<TVeyraPanelEventHandlerForArea>(panel, form, nullptr);
    driver.MouseDown(panel, mbRight, ssRight | ssCtrl, 11, 12);
    driver.MouseMove(panel, ssRight | ssCtrl, 13, 14);
    driver.MouseUp(panel, mbRight, ssCtrl, 15, 16);
    EXPECT_FALSE(driver.Wheel(panel, -120, ssShift, 5, 5));  // nobody set the handled flag
    driver.Wheel(panel, 120, 0, 5, 5);
    // The second number is the shift state: 20 combines the right button (16) and Ctrl (4), and
    // the release carries Ctrl alone. The wheel line's 1 is Shift.
    const std::vector<std::string> expected{"down 1 20 11 12", "move -1 20 13 14", "up 1 4 15 16", "wheel down -1 1 0 0",
                                            "wheel up -1 0 0 0"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_NE(controller->Yaw(), 0.0f);  // the controller saw them too

    // Destroying the controller puts the log's handlers back on the panel, so events now reach
    // them directly.
    controller.reset();
    log.calls.clear();
    const Vector position = panel->GetCamera()->GetPosition();
    Drag(mbRight, {{10, 10}, {20, 30}});
    driver.Wheel(panel, -120, 0, 5, 5);
    // A press, one move, a release and a wheel turn, each logged once.
    EXPECT_EQ(log.calls.size(), 4u);
    // Nothing steers the camera any more, although the drag and the wheel turn would both have
    // moved it.
    EXPECT_EQ(panel->GetCamera()->GetPosition(), position);
}

TEST_F(AreaControllerTest, RenderCallsTheOwnerBetweenTheSceneAndTheSwap) {
    controller.reset();
    RecordingCallback callback(panel);
    // The hook refers to the local callback, so it is cleared again at the end of the test.
    paneltest::Programs().onUse = [&] { ++callback.draws; };
    controller = std::make_unique<TVeyraPanelEventHandlerForArea>(panel, form, &callback);
    // Gives the scene something to draw; the check for more than 0 draws depends on it.
    ASSERT_NE(AddCrate(panel, 0.0f), nullptr);  // on the ground, under the camera
    const int presented = panel->presented;
    // Expected order: the scene is drawn, the callback runs, the frame is presented. The copies
    // made inside the callback show the first two steps, and the counts read after Render show the
    // third.
    controller->Render();
    ASSERT_EQ(callback.presentedAtCall.size(), 1u);
    EXPECT_EQ(callback.presentedAtCall[0], presented);  // not swapped yet
    EXPECT_GT(callback.drawsAtCall[0], 0);              // the scene is drawn
    EXPECT_EQ(callback.draws, callback.drawsAtCall[0]);  // nothing drawn after it but the swap
    EXPECT_EQ(panel->presented, presented + 1);
    // A mouse move renders the same way, so the callback runs a second time.
    driver.MouseMove(panel, 0, 5, 5);
    EXPECT_EQ(callback.presentedAtCall.size(), 2u);
    paneltest::Programs().onUse = nullptr;
}

// An Init that cannot make a context leaves the panel without one.
class NoContextBinding : public engine_internal::ContextBinding {
public:
    plat::gl::Context* CreateContext(plat::gl::Surface*) override { return nullptr; }
};

TEST_F(AreaControllerTest, OnAPanelWithoutAContextRenderDrawsNothing) {
    NoContextBinding binding;
    // Installed just while the bare panel is created and taken out right after, before the binding
    // itself goes out of scope.
    engine_internal::SetContextBinding(&binding);
    paneltest::CountingVeyraPanel* bare = NewEnginePanel(170, 60, 40);
    engine_internal::SetContextBinding(nullptr);
    // The rest of the test means something only if the panel really has no context.
    ASSERT_EQ(bare->Context(), nullptr);
    RecordingCallback callback(bare);
    {
        // The inner block ends the controller's life before the results are checked.
        TVeyraPanelEventHandlerForArea onBare(bare, form, &callback);
        onBare.Render();
        driver.MouseDown(bare, mbLeft, ssLeft, 5, 5);
        // A move normally draws a frame, so this tries the mouse path as well as the direct call
        // to Render.
        driver.MouseMove(bare, ssLeft, 9, 9);
        driver.MouseUp(bare, mbLeft, 0, 9, 9);
    }
    EXPECT_EQ(bare->presented, 0);
    // The callback is left out too, not just the swap: its owner is never asked to draw where
    // there is no context.
    EXPECT_TRUE(callback.presentedAtCall.empty());
}

}  // namespace
