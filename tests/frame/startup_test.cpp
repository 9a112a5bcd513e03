// Start-up on a copy of the sample installation and user template.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "boxprinter.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "frame/framainpalette.h"
#include "framefixture.h"
#include "module/expansions.h"
#include "module/undomanager.h"
#include "objects/baseitems.h"
#include "objects/ruletables.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/sys/random.h"
#include "plat/sys/thread.h"
#include "services/krtoptions.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "sound/exosound.h"
#include "support/samplegamefixture.h"
#include "support/toolrun.h"
#include "veyra/render/frameclock.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using krtest::FrameTest;
using plat::testkit::Match;

// Gives the talk-table text for a string reference in the form the captions and hints have, so the
// cases below can name a reference instead of repeating English text. A null text becomes an empty
// string, because a null pointer must not reach the conversion.
UString Tlk(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

TEST_F(FrameTest, CreatesTheServicesAndStoresEverySetting) {
    // The window is created here but not shown. That is why StartUpPending is still true further
    // down; FirstResizeRunsTheStartUpActionsOnce covers what clears it.
    StartFrame();
    EXPECT_EQ(frmFrame, frame);
    EXPECT_NE(g_pExoBase, nullptr);
    EXPECT_NE(g_pExoResMan, nullptr);
    ASSERT_NE(g_pTlkTable, nullptr);
    EXPECT_NE(g_pVeyraInterface, nullptr);
    EXPECT_NE(g_pBaseItemArray, nullptr);
    EXPECT_NE(g_pTwoDimArrays, nullptr);
    ASSERT_NE(g_pUndoManager, nullptr);
    EXPECT_EQ(g_pUndoManager->GetDepth(), KRTOptions->UndoStackSize);
    EXPECT_EQ(g_pUndoManager->GetData(), nullptr);
    EXPECT_NE(ToolsetGlobals.MessageQueue, nullptr);
    EXPECT_EQ(ToolsetGlobals.OwnerWindow, frame);
    EXPECT_TRUE(SoundStarted);
    EXPECT_NE(g_pExoSound, nullptr);
    EXPECT_EQ(InstalledExpansions, 3);
    EXPECT_TRUE(frame->StartUpPending);
    // The patch file of the user template is registered.
    uint32_t source = 0;
    // Exists reports through its third argument where the resource was found. The variable starts
    // at 0, so the 3 expected next has to come from this call.
    ASSERT_TRUE(g_pExoResMan->Exists(CResRef("precedence_pat"), 2017, &source));
    EXPECT_EQ(source, 3u);
    // The settings file holds every section after the first start.
    const std::string settings = krtest::ReadTextFile(user + "/" +
        plat::rtl::ExtractFileName(plat::rtl::ChangeFileExt(plat::sys::ProgramFile(), ".ini")));
    // Looks for the presence of sections and keys, not for their values. EXPECT lets the loop go
    // on after a failure, and the streamed key tells which entry was not found.
    for (const char* key : {"[Application]", "ContentsWidth=", "[Toolbars]", "FileVisible=", "PreviewLeft=",
                            "[Undo]", "UndoStackSize=", "[Start Up]", "Enable Tabs=", "[Warning]", "ColorDepth="})
        EXPECT_NE(settings.find(key), std::string::npos) << key;
    // Messages posted to the queue reach the log.
    ToolsetGlobals.MessageQueue->Post("a message", false);
    // A count of exactly one also fails if start-up itself had left a line in the log.
    EXPECT_EQ(frame->mMessages->Lines().Count(), 1);
}

// A start that changes nothing leaves the settings file alone: the same bytes and the same file
// (a store replaces it), whether the plot panel was folded or shown at the close; the panel
// comes back as it was left.
TEST_F(FrameTest, AStartThatChangesNothingLeavesTheSettingsFileAsItWas) {
    struct Case {
        bool shown;
        int height;  // the panel's client height set while shown
    };
    const std::string settings = SettingsFile();
    // The inode number tells a replaced file from an untouched one, which comparing the bytes
    // cannot do when the new content is the same. A failed stat gives -1.
    auto identity = [&settings] {
        struct stat st {};
        return ::stat(settings.c_str(), &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
    };
    // The passes share one user folder, so each starts from the settings the previous one left.
    // The order folded, shown, folded therefore covers the change in both directions.
    for (const Case c : {Case{false, 0}, Case{true, 120}, Case{false, 0}}) {
        SCOPED_TRACE(c.shown ? "shown" : "folded");
        StartFrame();
        frame->SetClientWidth(1100);
        frame->SetClientHeight(760);
        frame->Show();
        driver.ProcessMessages();
        TfraMainPalette* pane = frame->fraPalettes;
        // The pane hides while no module is open: the box is ticked as its click does.
        if (pane->xbShowPlot->Checked() != c.shown) {
            pane->xbShowPlot->SetChecked(c.shown);
            pane->xbShowPlotClick(pane->xbShowPlot);
        }
        // The height is set after the box has unfolded the panel. In the folded cases the 0 of the
        // table is never applied.
        if (c.shown) pane->pPlot->SetClientHeight(c.height);
        // Closing stores the changes made above. The bytes and inode read after it are the
        // baseline for the second start, which must not alter them.
        CloseFrame();
        const std::string left = krtest::ReadTextFile(settings);
        const long long file = identity();

        // The second start sets neither a size nor the box, so whatever the panel shows now was
        // restored from the settings file.
        StartFrame();
        frame->Show();
        driver.ProcessMessages();
        pane = frame->fraPalettes;
        EXPECT_EQ(pane->xbShowPlot->Checked(), c.shown);
        // A folded panel is as high as the strip that holds its checkbox; a shown one has the
        // stored height, here 120.
        EXPECT_EQ(pane->pPlot->ClientHeight(), c.shown ? c.height : pane->pPlotCheckbox->Height());
        CloseFrame();
        EXPECT_EQ(krtest::ReadTextFile(settings), left);
        EXPECT_EQ(identity(), file);
    }
}

// Start-up seeds the program's one random sequence from the clock in seconds, so random names,
// sound variations and the area view's random turn differ from run to run.
TEST_F(FrameTest, StartUpSeedsTheProgramsRandomSequenceFromTheClock) {
    // Puts the sequence in a known state that does not depend on the clock. If start-up did not
    // seed, the numbers drawn below would continue from seed 1 and the search would not be
    // expected to find them.
    plat::sys::CrtSrand(1);
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    StartFrame();
    // The seed is a whole second between the two readings, so the loop below has just the few
    // values from before to after to try, both ends included.
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    // Four consecutive numbers are compared because a single one could easily turn up in a long
    // sequence by chance.
    std::vector<int> drawn(4);
    for (int& value : drawn) value = plat::sys::CrtRand();
    // Start-up itself draws from the sequence after seeding it (some hundreds of numbers).
    bool found = false;
    for (uint32_t seed = before; seed <= after && !found; ++seed) {
        plat::sys::CrtSrand(seed);
        // Leaves room for the draws start-up makes itself: with 65536 + 4 numbers, the four may
        // begin anywhere from position 0 to 65536 and still be found whole.
        std::vector<int> sequence(65536 + drawn.size());
        for (int& value : sequence) value = plat::sys::CrtRand();
        found = std::search(sequence.begin(), sequence.end(), drawn.begin(), drawn.end()) != sequence.end();
    }
    EXPECT_TRUE(found);
}

TEST_F(FrameTest, CaptionsAndHintsComeFromTheTalkTable) {
    StartFrame();
    EXPECT_EQ(ProgramCaption, u"Module Editor");
    EXPECT_EQ(Application->Title(), ProgramCaption);
    EXPECT_EQ(frame->Caption(), ProgramCaption);
    struct Case {
        UString actual, expected;
    };
    // The expected texts are looked up while the table is built, so StartFrame has to come first
    // to load the talk table. A hint has a short and a long part divided by a bar, and both parts
    // carry the same text here.
    const Case cases[] = {
        {frame->miFile->Caption(), Tlk(67298)},
        {frame->pModuleFile->Caption(), Tlk(67294)},
        {frame->actNew->Caption(), Tlk(67302)},
        {frame->actNew->Hint(), Tlk(67303) + u"|" + Tlk(67303)},
        {frame->miFileNew->Caption(), Tlk(67302)},
        {frame->sbFileNew->Hint(), Tlk(67303) + u"|" + Tlk(67303)},
        {frame->actAbout->Caption(), Tlk(7809)},
        {frame->sbDrawCreatures->Caption(), Tlk(67354)},
        {frame->sbDrawStores->Hint(), Tlk(67358) + u"|" + Tlk(67358)},
        {frame->actShowPreviewWindow->Caption(), Tlk(67324)},
        {frame->miFilterStartLocation->Caption(), Tlk(67363)},  // the filter, not the Go To command
        {frame->miTestModule->Caption(), Tlk(110665)},
        {frame->pPreviewPanel->Caption(), Tlk(7901)},
    };
    for (const Case& c : cases) {
        // Without this check, a reference that yields no text would match a caption that was never
        // set, and the comparison below would pass for nothing.
        EXPECT_FALSE(c.expected.empty());
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST_F(FrameTest, NoModuleStateEnablesOnlyWhatHasAHandlerAndNeedsNoModule) {
    StartFrame();
    struct Case {
        const char* name;
        bool enabled;
    };
    const Case cases[] = {
        {"actAbout", true}, {"actFindStart", true}, {"actShowPaneModuleContents", true},
        {"actShowPaneMessageLog", true}, {"actShowPaneToolbar", true}, {"actShowPaneVisualCameraControls", true},
        {"actShowToolbarFile", true}, {"actShowToolbarDisplay", true}, {"actShowToolbarSelectMode", true},
        {"actShowToolbarFilters", true}, {"actShowToolbarPreview", true},
        // Without a viewer the palette cannot be shown.
        {"actShowPanePalette", false},
        // Module actions, and actions whose handlers come later.
        {"actOpen", true},
        {"actNew", true}, {"actOptions", true}, {"actClose", false}, {"actSave", false},
        {"actSaveAs", false}, {"actCopy", false}, {"actCut", false}, {"actPaste", false}, {"actWizardPlot", false},
        {"actWizardCreature", false}, {"actShowPreviewWindow", false}, {"actPreviewAmbientSound", false},
        // Full screen and the F10 switch need no module; F10 without an area changes nothing.
        {"actViewFullScreen", true}, {"actSelectToggle", true}, {"actWindowSpeed", false},
        {"actComputeStaticLighting", false}};
    for (const Case& c : cases) {
        // The cast gives null both for an unknown name and for a component that is no action. The
        // ASSERT then ends the test before the pointer is used.
        auto* action = dynamic_cast<TAction*>(frame->FindComponent(c.name));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->Enabled(), c.enabled) << c.name;
    }
    // The casts give the list one element type, which the braced loop needs because the buttons
    // are of different classes. The controls are checked apart from the actions, since the two can
    // differ: actFindStart is enabled above while sbFindStart is not.
    for (TControl* control : {static_cast<TControl*>(frame->sbModeTerrain), static_cast<TControl*>(frame->sbModeObject),
                              static_cast<TControl*>(frame->sbDrawCreatures), static_cast<TControl*>(frame->tbDrawAll),
                              static_cast<TControl*>(frame->sbRecenter), static_cast<TControl*>(frame->tbPreview)})
        EXPECT_FALSE(control->Enabled()) << control->Name();
    // Closing to the no-module state turns the start-location button off.
    EXPECT_FALSE(frame->sbFindStart->Enabled());
    EXPECT_TRUE(frame->sbFileNew->Enabled()) << "File New runs the Module Wizard";
    EXPECT_FALSE(frame->miObjectFilters->Enabled());
    EXPECT_FALSE(frame->miSelectMode->Enabled());
    EXPECT_FALSE(frame->miCreatureWizard->Visible());
    EXPECT_FALSE(frame->fraPalettes->Visible());
}

// The clock source is a plain function pointer and cannot capture a local variable, so the fake
// time lives at namespace scope. It counts milliseconds: going from 1000 to 1050 gives a frame
// time of 0.05 seconds.
uint32_t g_fakeTicks = 0;
uint32_t FakeTicks() { return g_fakeTicks; }

TEST_F(FrameTest, IdleHandlerTicksTheClockOnlyWhileActive) {
    StartFrame();
    frame->Show();  // a window that is not on the screen draws nothing (below)
    ASSERT_TRUE(static_cast<bool>(Application->OnIdle));
    VeySetFrameClockSource(&FakeTicks);
    // Drops what the clock remembers from real time. The first active idle call then starts from
    // tick 1000, and the next one at 1050 measures exactly 50 ms.
    VeyFrameClockResetForTesting();
    g_fakeTicks = 1000;
    // Starts as false, so the first check proves that the idle handler itself set it.
    bool done = false;
    Application->UserSetActive(false);
    Application->OnIdle(Application, done);
    EXPECT_TRUE(done);
    Application->UserSetActive(true);
    Application->OnIdle(Application, done);
    EXPECT_TRUE(done) << "with no view drawing the loop may sleep";
    g_fakeTicks = 1050;
    Application->OnIdle(Application, done);
    EXPECT_FLOAT_EQ(VeyFrameTime, 0.05f);
    // Thirty milliseconds after the last tick: had the inactive program ticked, the frame time
    // would now be 0.03 instead of 0.05.
    g_fakeTicks = 1080;
    Application->UserSetActive(false);
    Application->OnIdle(Application, done);
    EXPECT_FLOAT_EQ(VeyFrameTime, 0.05f);  // no tick
    Application->UserSetActive(true);
    frame->Hide();
    g_fakeTicks = 1100;
    Application->OnIdle(Application, done);
    EXPECT_TRUE(done) << "a hidden window asked for more frames";
    EXPECT_FLOAT_EQ(VeyFrameTime, 0.05f);  // no tick
    // The clock belongs to the whole process. Left in place, the fake source would hand later
    // tests a time that stands still.
    VeySetFrameClockSource(nullptr);
    VeyFrameClockResetForTesting();
}

TEST_F(FrameTest, FirstResizeRunsTheStartUpActionsOnce) {
    // Set before StartFrame so that start-up sees them. The switches come in both cases and
    // between other arguments, and the folder after -userdirectory must not be taken for a module.
    // Of the two module names the first one counts.
    StartUpArguments.Arguments = {"/NOXP1", "-userdirectory", user, "/noxp2", "kr_sample.mod", "other.mod"};
    StartFrame();
    // The name is opened from the program's folder, which has no such file.
    plat::testkit::ModalScript script;
    script.Box(Match::Exact(Tlk(67405)), Match::Any(), IDOK);
    // Showing the window brings the first resize, which runs the start-up actions. The answer to
    // their message box has to be in the script by now.
    frame->Show();
    driver.ProcessMessages();
    EXPECT_FALSE(frame->StartUpPending);
    EXPECT_EQ(frame->CommandLineModule, "kr_sample.mod");
    // Emptied so that a second run would show: if the resize below ran the actions again, the name
    // would be filled in once more.
    frame->CommandLineModule.clear();
    frame->SetClientWidth(900);
    driver.ProcessMessages();
    EXPECT_TRUE(frame->CommandLineModule.empty());
}

TEST_F(FrameTest, DropTakesTheWholeFirstPath) {
    StartFrame();
    frame->Show();
    // The 300 letters alone exceed the 260 that the message names, whatever the length of the user
    // folder.
    const std::string longName = user + "/" + std::string(300, 'm') + ".mod";
    // Opening it refuses the name's length.
    plat::testkit::ModalScript script;
    script.Box(Match::Contains(u"260"), Match::Any(), IDOK);
    ASSERT_TRUE(UserDropFiles(frame, {longName, user + "/second.mod"}));
    // The path is kept whole even though opening it was refused, and the second dropped file is
    // ignored.
    EXPECT_EQ(frame->DroppedModule, plat::sys::FromHost(longName));
    EXPECT_GT(frame->DroppedModule.size(), 300u);
}

TEST_F(FrameTest, DamagedSettingsFilesFallBackToTheDefaults) {
    // The settings file is named after the running program, here the test binary, so its name is
    // worked out instead of written down.
    const std::string settingsName =
        plat::rtl::ExtractFileName(plat::rtl::ChangeFileExt(plat::sys::ProgramFile(), ".ini"));
    // Mixes words where numbers belong, a number too long for any integer type, an empty value and
    // a negative one. The stream is a temporary that closes at the end of the statement, so the
    // file is complete before StartFrame reads it.
    std::ofstream(user + "/" + settingsName, std::ios::binary)
        << "[Undo]\r\nUndoStackSize=many\r\n[Application]\r\nWidth=" << std::string(400, '9')
        << "\r\nContentsWidth=\r\n[Start Up]\r\nEnable Tabs=maybe\r\nCPU Affinity=-1\r\n";
    std::ofstream(user + "/krv.ini", std::ios::binary)
        << "[Sound Options]\r\nNumber 2D Voices=lots\r\nNumber 3D Voices=" << std::string(300, '7')
        << "\r\nSpeaker Type=\r\n";
    std::ofstream(user + "/krvpatch.ini", std::ios::binary)
        << "[Patch]\r\nPatchFile000=" << std::string(600, 'p') << "\r\nPatchFile001=missing\r\n";
    StartFrame();
    // The default depth takes the place of "many", and the tabs stay off for "maybe". The width of
    // 400 nines must still leave a usable window.
    EXPECT_EQ(frame->UndoDepth, 32);
    EXPECT_FALSE(frame->TabsEnabled);
    EXPECT_GE(frame->ClientWidth(), 780);
    EXPECT_NE(g_pExoSound, nullptr);
}

TEST_F(FrameTest, ArgumentsOfAnyLengthAreTaken) {
    // The first plain argument becomes the module name; the 70000 letters after the user folder
    // are a second one and are passed over.
    StartUpArguments.Arguments = {std::string(5000, 'a'), "-userdirectory", user, std::string(70000, 'b')};
    StartFrame();
    plat::testkit::ModalScript script;
    script.Box(Match::Contains(u"260"), Match::Any(), IDOK);
    // Called directly, without showing the window, so the test does not depend on a resize. The
    // box refuses the name's length, yet the name is kept uncut.
    frame->RunStartUpActions();
    EXPECT_EQ(frame->CommandLineModule.size(), 5000u);
}

// The child processes re-run a test and end with the exit code of a failed start-up.
class FrameChildTest : public FrameTest {
protected:
    void SetUp() override {
        // In this style the child starts the test program afresh and runs the test from its
        // beginning, instead of going on from a fork that would copy just the calling thread.
        // SetUp and the damage done before EXPECT_EXIT are therefore repeated in the child. The
        // flag must be set before the death test; googletest restores it after the test.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        FrameTest::SetUp();
    }
};

TEST_F(FrameChildTest, MissingTalkTableEndsWithExitCodeOne) {
    fs::remove(install + "/data/dialog.tlk");
    // StartFrame has to end the process itself; returning from it fails the test. The pattern is
    // matched against the child's error output, where the box printer writes what it answered. The
    // bar is escaped because it would otherwise separate two alternatives.
    EXPECT_EXIT(
        {
            krtest::BoxPrinter boxes;
            boxes.Box(plat::testkit::Match::Any(), plat::testkit::Match::Any(), IDOK);
            StartFrame();
        },
        ::testing::ExitedWithCode(1), "BOX Error\\|Error: could not open dialog.tlk");
}

TEST_F(FrameChildTest, TruncatedTalkTableEndsWithExitCodeOne) {
    // Here the file exists but is cut to 10 bytes, and start-up must treat it like one that cannot
    // be opened.
    fs::resize_file(install + "/data/dialog.tlk", 10);
    EXPECT_EXIT(
        {
            krtest::BoxPrinter boxes;
            boxes.Box(plat::testkit::Match::Any(), plat::testkit::Match::Any(), IDOK);
            StartFrame();
        },
        ::testing::ExitedWithCode(1), "could not open dialog.tlk");
}

TEST_F(FrameChildTest, RelativeHomeWithoutRegistryKeyWarnsInEnglishFirst) {
    // Removing the talk table makes start-up fail right after the warning, which gives the child a
    // definite end. It also means the warning's text cannot come from the table.
    fs::remove(install + "/data/dialog.tlk");
    // Appended, so the template's other settings stay. The leading line break keeps the section
    // header on a line of its own even if the file does not end in one.
    std::ofstream(user + "/krv.ini", std::ios::app) << "\r\n[Alias]\r\nHD0=.\\relative\r\n";
    // Two boxes are answered, one for the warning and one for the error. The pattern joins them
    // with a line break, so their order is checked too, and its plain dots stand for the
    // backslashes of the key.
    EXPECT_EXIT(
        {
            krtest::BoxPrinter boxes;
            boxes.Box(plat::testkit::Match::Any(), plat::testkit::Match::Any(), IDOK);
            boxes.Box(plat::testkit::Match::Any(), plat::testkit::Match::Any(), IDOK);
            StartFrame();
        },
        ::testing::ExitedWithCode(1),
        "BOX Error\\|Error 67424: Registry key HKEY_LOCAL_MACHINE.SOFTWARE.Halcyte.KRV.Korvessa not found\n"
        "BOX Error\\|Error: could not open dialog.tlk");
}

TEST(SecondInstance, EndsAtOnceWithResultZero) {
    // Must live until the end of the test, since the lock is held through this object. The name
    // has to be the one the program itself asks for.
    std::unique_ptr<plat::sys::SingleInstance> first = plat::sys::SingleInstance::TryAcquire("HalcyteToolsetMutex");
    ASSERT_NE(first, nullptr);
    // The child shares this test's runtime folder, so it finds the lock taken.
    const krtest::ToolRun run = krtest::RunTool("timeout", std::string("30 ") + KR_KRTOOLSET + " -userdirectory /nonexistent");
    // Should the second instance keep running, timeout stops it after 30 seconds and returns a
    // status other than 0, so a hang fails here instead of blocking the test run.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
}

}  // namespace
