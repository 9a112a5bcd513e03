// The main window's preview window on the sample game: made hidden at start-up, shown and
// hidden with the preview actions, painted from the idle handler only while visible, closed
// by the designer, freed at shutdown, and a start-up that cannot make it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "boxprinter.h"
#include "framefixture.h"
#include "objects/placeabletemplate.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/fakes.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/messages.h"
#include "services/messageboxes.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"
#include "veyrapanel.h"
#include "viewer/frmpreview.h"

namespace {

using namespace plat::ui;

// Notes whether the preview window was visible while a box showed.
class WatchingScript : public plat::testkit::ModalScript {
public:
    // The visibility is read before the call goes on to the base class, which gives the scripted
    // answer, so the note is about the moment the box is asked for and not the moment after it.
    int MessageBox(TWinControl* owner, const UString& text, const UString& caption, unsigned flags) override {
        previewVisibleDuringBox = PreviewWindow != nullptr && PreviewWindow->Visible() ? 1 : 0;
        return plat::testkit::ModalScript::MessageBox(owner, text, caption, flags);
    }
    // Stays -1 until a box is asked for, so a test that expects 0 also fails when no box came at
    // all.
    int previewVisibleDuringBox = -1;
};

// Shows the sample chest in `preview`, as choosing it in the palette does.
void ShowTheSampleChest(TfrmPreview* preview, TKRPlaceableTemplate& chest) {
    // The assertion ends this helper alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well. The caller owns the chest and keeps it alive while the preview is in use.
    ASSERT_TRUE(chest.Load("kr_chest001", -1));
    preview->ShowTemplateModel(&chest, true);
    preview->ShowTemplate(&chest);
}

// Checks the preview window's command, as a designer does to bring the window up.
void CheckThePreviewCommand(TfrmFrame* frame) {
    // Both steps are needed: the window shows when the action is checked and the preview actions
    // are enabled, and the check has to be in place when the enabling call looks at it.
    frame->actShowPreviewWindow->SetChecked(true);
    frame->EnablePreviewActions(true);
}

class PreviewFrameTest : public krtest::FrameTest {
protected:
    // One run of the idle handler with the application active; whether it lets the loop sleep.
    bool Idle() {
        // The application is marked active before each pass, so a test does not depend on whether
        // its window really has the focus.
        Application->UserSetActive(true);
        bool done = false;
        // The function returns a value, so it can't use an ASSERT; it records the failure and
        // returns true, as if the loop could sleep.
        if (!Application->OnIdle) {
            ADD_FAILURE() << "no idle handler";
            return true;
        }
        Application->OnIdle(Application, done);
        return done;
    }
    // Null until a test fills it from PreviewForm() after StartFrame; the frame owns the window.
    TfrmPreview* preview = nullptr;
};

TEST_F(PreviewFrameTest, StartUpMakesTheHiddenPreviewWindowAndShutdownFreesIt) {
    StartFrame();
    preview = PreviewForm();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(PreviewWindow, preview);
    EXPECT_FALSE(preview->Visible());
    EXPECT_EQ(preview->Owner(), frame);
    EXPECT_EQ(preview->FrameLink, frame->ViewerLink.get());
    frame->Shutdown();
    // From here `preview` points to a freed window, so the checks go through the global and a
    // fresh lookup and never through the old pointer.
    EXPECT_EQ(PreviewWindow, nullptr);
    EXPECT_EQ(PreviewForm(), nullptr);
}

TEST_F(PreviewFrameTest, ThePreviewActionsShowTheWindowOnlyWhenChecked) {
    StartFrame();
    preview = PreviewForm();
    ASSERT_NE(preview, nullptr);
    struct Case {
        bool on, checked, visible;
    };
    // The cases run in order on one window and each starts from the state the last one left: the
    // second must hide what the first showed, the third must leave it hidden, and the fifth must
    // hide what the fourth showed.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                          Case{true, true, true}, Case{false, false, false}}) {
        frame->actShowPreviewWindow->SetChecked(c.checked);
        frame->EnablePreviewActions(c.on);
        EXPECT_EQ(preview->Visible(), c.visible) << c.on << c.checked;
    }
}

TEST_F(PreviewFrameTest, TheIdleHandlerPaintsThePreviewOnlyWhileItIsVisible) {
    StartFrame();
    frame->Show();  // a main window that is not on the screen asks for no frames at all
    preview = PreviewForm();
    ASSERT_NE(preview, nullptr);
    TKRPlaceableTemplate chest;
    // The model is set while the window is still hidden, so the missing frame below comes from the
    // hidden window and not from having nothing to draw.
    ASSERT_NO_FATAL_FAILURE(ShowTheSampleChest(preview, chest));
    Idle();
    EXPECT_EQ(preview->apPreview->LastFrame().width, 0) << "a hidden preview was painted";
    CheckThePreviewCommand(frame);
    driver.ProcessMessages();
    Idle();
    EXPECT_GT(preview->apPreview->LastFrame().width, 0);
}

// A shown preview that nothing changes is not drawn again: frames follow a change (input over
// it, a new model) and stop once the change has settled.
TEST_F(PreviewFrameTest, AStillPreviewIsDrawnOnlyAfterAChange) {
    StartFrame();
    frame->Show();
    preview = PreviewForm();
    ASSERT_NE(preview, nullptr);
    TKRPlaceableTemplate chest;
    ASSERT_NO_FATAL_FAILURE(ShowTheSampleChest(preview, chest));
    CheckThePreviewCommand(frame);
    driver.ProcessMessages();
    Scene* scene = preview->apPreview->GetScene();
    ASSERT_NE(scene, nullptr);
    // Runs that many idle passes and returns by how much the scene's frame counter grew; five
    // passes over a still preview give 0.
    const auto framesIn = [&](int count) {
        const uint32_t before = scene->FrameNumber();
        for (int i = 0; i < count; ++i) {
            const uint32_t drawn = scene->FrameNumber();
            const bool sleeps = Idle();
            // The next pass is asked for exactly while the preview draws.
            EXPECT_EQ(sleeps, scene->FrameNumber() == drawn) << "frame " << i;
        }
        return static_cast<int>(scene->FrameNumber() - before);
    };
    // One pass takes up the change, the test clock jumps ahead without any real waiting, and a
    // second pass lets the preview notice that the time has gone by.
    const auto settle = [&] {
        framesIn(1);
        plat::testkit::Clock().Advance(5000);
        framesIn(1);
    };
    EXPECT_GT(framesIn(1), 0) << "the shown preview was not drawn";
    settle();
    EXPECT_EQ(framesIn(5), 0) << "a still preview is drawn again";
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a mouse move over the preview", [&] { driver.MouseMove(preview->apPreview, 0, 40, 40); }},
        {"a new model", [&] { preview->ShowTemplateModel(&chest, false); }},
    };
    for (const Change& change : changes) {
        change.make();
        // At least one of three passes has to draw; which one does is left open.
        EXPECT_GT(framesIn(3), 0) << change.what << " was not drawn";
        settle();
        EXPECT_EQ(framesIn(3), 0) << "once " << change.what << " has settled";
    }
}

TEST_F(PreviewFrameTest, ClosingThePreviewUnchecksTheAction) {
    StartFrame();
    preview = PreviewForm();
    ASSERT_NE(preview, nullptr);
    CheckThePreviewCommand(frame);
    ASSERT_TRUE(preview->Visible());
    preview->Close();
    driver.ProcessMessages();
    EXPECT_FALSE(preview->Visible());
    EXPECT_FALSE(frame->actShowPreviewWindow->Checked());
    EXPECT_FALSE(frame->tbPreview->Down());
}

TEST_F(PreviewFrameTest, MessageBoxesHideThePreviewWhileTheyShow) {
    StartFrame();
    preview = PreviewForm();
    CheckThePreviewCommand(frame);
    WatchingScript script;
    // The answer is queued before the box is asked for, since the call below returns only once it
    // has been answered.
    script.Box(plat::testkit::Match::Any(), plat::testkit::Match::Any(), IDOK);
    ShowMessageBoxHidePreview(frame, "text", "caption", MB_OK);
    EXPECT_EQ(script.previewVisibleDuringBox, 0);
    EXPECT_TRUE(preview->Visible());
}

// Has the signature SetPreviewWindowMaker takes and throws on every call, standing for a window
// that can't be made.
TfrmPreview* RefusePreview(plat::rtl::TComponent*, TViewerFrameLink*) { throw std::runtime_error("no preview"); }

class PreviewFrameChildTest : public PreviewFrameTest {
protected:
    void SetUp() override {
        // In this style the child process runs the test binary afresh up to the death test instead
        // of going on from a bare fork, so it has to be set before EXPECT_EXIT is reached.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        PreviewFrameTest::SetUp();
    }
};

TEST_F(PreviewFrameChildTest, AStartUpWithoutItsPreviewWindowEndsWithExitCodeOne) {
    // The block runs in the child, so the refusing maker and the exit do not touch the parent. The
    // pattern is matched against the child's error output, and the bar is escaped because a plain
    // one would mean "or".
    EXPECT_EXIT(
        {
            SetPreviewWindowMaker(&RefusePreview);
            krtest::BoxPrinter boxes;
            boxes.Box(plat::testkit::Match::Any(), plat::testkit::Match::Any(), IDOK);
            StartFrame();
        },
        ::testing::ExitedWithCode(1), "BOX Error\\|The preview window could not be created");
}

class PreviewScreen : public krtest::FrameTest {};

// Run under Xvfb by MainWindowUnderXvfb.
TEST_F(PreviewScreen, SavesThePreviewOfTheSampleChestTurnedByADrag) {
    // Any value of the variable will do, as only its presence is tested.
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    StartFrame();
    TfrmPreview* preview = PreviewForm();
    ASSERT_NE(preview, nullptr);
    TKRPlaceableTemplate chest;
    ASSERT_NO_FATAL_FAILURE(ShowTheSampleChest(preview, chest));
    CheckThePreviewCommand(frame);
    ASSERT_TRUE(plat::testkit::WaitForExposed(preview));
    const Quaternion before = preview->Objects.at(0)->GetOrientation();
    const int y = preview->apPreview->Height() / 2;
    // The right button goes down at x 100, six moves of 10 pixels lead to 160, and it is released
    // there; y stays the same, so the drag is purely sideways.
    driver.MouseDown(preview->apPreview, mbRight, ssRight, 100, y);
    for (int x = 110; x <= 160; x += 10) driver.MouseMove(preview->apPreview, ssRight, x, y);
    driver.MouseUp(preview->apPreview, mbRight, 0, 160, y);
    // A quaternion and its negative are the same rotation, hence the absolute value. For unit
    // quaternions the dot product is the cosine of half the angle between them, so below 0.9999
    // means a turn of more than about 1.6 degrees.
    EXPECT_LT(std::fabs(Quaternion::Dot(before, preview->Objects.at(0)->GetOrientation())), 0.9999f);
    for (int i = 0; i < 3; ++i) {
        Application->UserSetActive(true);
        bool done = false;
        Application->OnIdle(Application, done);
        driver.ProcessMessages();
    }
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(preview);
    // An empty grab stops the test here, before a picture is written.
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_PREVIEW_SCREENSHOT));
}

}  // namespace

namespace {

TEST_F(PreviewFrameTest, ThePreviewBandShowsWholeAtAWidthOf1024) {
    StartFrame();
    // One frame is resized through all three widths, so the layout is also checked after each
    // change and not just on a fresh window.
    for (int width : {1024, 1100, 1280}) {
        frame->SetClientWidth(width);
        frame->Show();
        driver.ProcessMessages();
        const TControl* band = frame->pPreviewPanel;
        EXPECT_GE(band->Left(), 0) << width;
        EXPECT_LE(band->Left() + band->Width(), frame->ctlbFrame->ClientWidth()) << width;
        // It shares its row with no other band.
        for (const TToolBar* other : {frame->pModuleFile, frame->pModuleDisplay,
                                      frame->pSelectionMode, frame->pMode})
            EXPECT_NE(other->Top(), band->Top()) << width;
    }
}

}  // namespace
