/*
 * Drives the main window for scenario tests through simulated input and saves pictures of what it
 * shows. A test shows the frame, then acts through clicks on the palettes, the area view and the
 * menus, and calls Milestone between steps to pump idle work and save a picture. Modal dialogs are
 * answered by handlers registered in a ModalScript before the command that opens them, and
 * VerifyAllUsed then checks that the handlers were used. ReadModule and OutsideState look at the
 * files on disk, so a test can compare them with what the window claims.
 */
#include "services/windowtitle.h"
#include "scenariofixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "frame/dlgmoduleselect.h"
#include "frame/dlgmodulewizard.h"
#include "frame/framainpalette.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "viewer/dlgareawizard.h"
#include "viewer/viewerarea.h"

namespace krtest {

namespace fs = std::filesystem;
using namespace plat::ui;

namespace {

// Every other pixel of every other row, each channel the mean of the four.
plat::testkit::Image HalfSize(const plat::testkit::Image& image) {
    plat::testkit::Image half;
    // Integer division drops an odd last column or row, so a width of 5 gives 2 and the reads
    // below stay inside the source.
    half.width = image.width / 2;
    half.height = image.height / 2;
    half.pixels.resize(static_cast<size_t>(half.width) * half.height);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            uint32_t sum[4] = {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint32_t p = image.pixels[static_cast<size_t>(2 * y + dy) * image.width + 2 * x + dx];
                    // The four bytes are summed separately, so their order in the pixel doesn't
                    // matter. Values 10, 20, 30 and 41 sum to 101 and give 25, the fraction being
                    // cut off.
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) out |= ((sum[c] / 4) & 0xFF) << (8 * c);
            half.pixels[static_cast<size_t>(y) * half.width + x] = out;
        }
    return half;
}

// A window drawn whole has text, frames and shading; one drawn black or left empty has a colour
// or two.
constexpr size_t kFewestColours = 4;

// The scan stops at the fourth distinct colour, so the result is capped at kFewestColours and is
// not a true count. The top byte is masked off, so pixels that differ only there count as one
// colour.
size_t ColourCount(const plat::testkit::Image& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i < image.pixels.size() && colours.size() < kFewestColours; ++i)
        colours.insert(image.pixels[i] & 0xFFFFFFu);
    return colours.size();
}

}  // namespace

bool ScenarioTest::UnderXvfb() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // An unset variable counts as not being under Xvfb, and the null test must come first because
    // a std::string can't be built from a null pointer.
    return platform != nullptr && std::string(platform) == "xcb";
}

void ScenarioTest::StartShown() {
    StartFrame();
    ShowStarted();
}

void ScenarioTest::ShowStarted() {
    frame->SetClientWidth(1100);
    frame->SetClientHeight(760);
    frame->Show();
    if (UnderXvfb()) {
        // A failed ASSERT returns from this method only, so the caller carries on unless it checks
        // for fatal failures itself.
        ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    }
    driver.ProcessMessages();
}

void ScenarioTest::Milestone(const std::string& name) {
    // Each pass runs one idle render and then handles the messages it caused, so work that one
    // pass queues is done before the picture is taken.
    for (int i = 0; i < 3; ++i) {
        bool done = false;
        frame->RenderOnIdle(nullptr, done);
        driver.ProcessMessages();
    }
    Picture(*frame, driver, name);
}

void ScenarioTest::Picture(TForm& form, plat::testkit::Driver& d, const std::string& name) {
    d.ProcessMessages();
    const plat::testkit::Image image = UnderXvfb() ? plat::testkit::GrabFromDisplay(&form) : d.Grab(&form);
    // An empty grab ends the method here and no file is written. A picture with too few colours
    // fails the next check but is still saved, so it can be looked at.
    ASSERT_GT(image.width, 0) << name;
    EXPECT_GE(ColourCount(image), kFewestColours) << name << ": the window is not drawn";
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    EXPECT_TRUE(plat::testkit::SaveImage(image, std::string(KR_SCENARIO_SCREENSHOTS) + "/" + suite + "." + name + ".png"));
    if (const char* pictures = std::getenv("KR_PICTURES_DIR")) {
        // Unlike the full-size file, this name has no suite in it, so two suites that use the same
        // milestone name write to the same file.
        EXPECT_TRUE(plat::testkit::SaveImage(HalfSize(image), std::string(pictures) + "/" + name + ".png"));
    }
}

void ScenarioTest::ChoosePalette(TToolButton* kind, TTreeView* tree, const std::string& leaf) {
    TfraMainPalette* pane = frame->fraPalettes;
    driver.Click(kind);
    pane->pcMain->SetActivePage(pane->tsStandard);
    TTreeNode* node = FindNode(tree, leaf);
    ASSERT_NE(node, nullptr) << leaf;
    // The node is brought into view and the messages handled before it is selected.
    node->MakeVisible();
    driver.ProcessMessages();
    ASSERT_TRUE(driver.SelectNode(node)) << leaf;
}

void ScenarioTest::ClickView(int px, int py) {
    driver.MouseMove(viewer->GLPanel, 0, px, py);
    // The button state includes ssLeft on the press and is 0 on the release, when the button is no
    // longer down.
    driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, px, py);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
    driver.ProcessMessages();
}

void ScenarioTest::ClickGround(float x, float y) {
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(x, y, px, py)) << x << ", " << y;
    ClickView(px, py);
}

void ScenarioTest::AnswerModuleSelect(plat::testkit::ModalScript& script, const std::string& module) {
    // The module name is captured by value because the handler runs after this method has
    // returned.
    script.Form("TdlgModuleSelect", plat::testkit::Match::Any(), [module](TForm& form, plat::testkit::Driver& d) {
        auto& dialog = static_cast<TdlgModuleSelect&>(form);
        const int index = dialog.lbModules->Items().IndexOf(plat::rtl::ToUString(module));
        ASSERT_GE(index, 0) << module;
        d.ClickItem(dialog.lbModules, index);
        d.Click(dialog.bOK);
    });
}

void ScenarioTest::AnswerNewModuleWizards(plat::testkit::ModalScript& script, const std::u16string& name, int width,
                                          int height, bool openArea) {
    using plat::testkit::Driver;
    using plat::testkit::Match;
    script.Form("TdlgModuleWizard", Match::Exact(Tlk(53160)), [name](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgModuleWizard&>(form);
        d.Click(w.bNext);
        d.Paste(w.eModuleName, name);
        d.Click(w.bNext);
        // This click brings up the area wizard, which the second handler below answers, so the new
        // area is already listed when the count is checked.
        d.Click(w.bNewArea);
        ASSERT_EQ(w.lbAreas->Items().Count(), 1);
        d.Click(w.bNext);
        d.Click(w.bFinish);
    });
    script.Form("TdlgAreaWizard", Match::Exact(WindowTitle(Tlk(7780))), [width, height, openArea](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgAreaWizard&>(form);
        for (int i = 0; i < w.lbTileSets->Items().Count(); ++i)
            if (plat::rtl::ToAnsi(w.lbTileSets->Items()[i]) == "Sample Hills") d.ClickItem(w.lbTileSets, i);
        d.Click(w.bNext);
        d.Paste(w.eWidth, plat::rtl::ToUString(std::to_string(width)));
        d.Paste(w.eHeight, plat::rtl::ToUString(std::to_string(height)));
        d.Click(w.bNext);
        if (w.xbLaunchAreaDialog->Checked()) d.Click(w.xbLaunchAreaDialog);
        // The box is clicked only when its state differs from the one wanted, since a click on a
        // box already right would turn it the wrong way.
        if (w.xbOpenNewArea->Checked() != openArea) d.Click(w.xbOpenNewArea);
        d.Click(w.bFinish);
    });
}

void ScenarioTest::OpenSampleModuleFromTheMenu() {
    plat::testkit::ModalScript script;
    // Both answers are registered before the menu command, because the dialogs open while Choose
    // is running.
    AnswerModuleSelect(script, "kr_sample");
    ExpectHakQuestion(script, IDYES);
    driver.Choose(frame->miFileOpen);
    script.VerifyAllUsed();
}

void ScenarioTest::SaveNewModuleAs(const std::u16string& name) {
    plat::testkit::ModalScript script;
    script.Form("TdlgModuleSelect", plat::testkit::Match::Any(), [name](TForm& form, plat::testkit::Driver& d) {
        auto& dialog = static_cast<TdlgModuleSelect&>(form);
        d.Paste(dialog.eModuleName, name);
        d.Click(dialog.bOK);
    });
    driver.Choose(frame->miFileSave);
    script.VerifyAllUsed();
}

ErfContents ScenarioTest::ReadModule(const std::string& hostPath) {
    std::optional<ErfContents> contents = ReadEncapsulatedFile(hostPath);
    EXPECT_TRUE(contents.has_value()) << hostPath;
    // An unreadable file is recorded as a failure, but the caller still gets empty contents and
    // runs on, so its own checks on signature or entries must cope with that.
    return contents.value_or(ErfContents{});
}

std::string ScenarioTest::OutsideState() const {
    std::ostringstream state;
    // At the scratch root only names are listed, without sizes or times, and names that begin with
    // "pack" are left out, so these may come and go without changing the result.
    for (const auto& entry : fs::directory_iterator(folder.HostPath()))
        if (entry.path().filename().string().rfind("pack", 0) != 0) state << entry.path().string() << '\n';
    for (const auto& entry : fs::recursive_directory_iterator(install)) {
        state << entry.path().string();
        if (entry.is_regular_file())
            state << ' ' << entry.file_size() << ' ' << entry.last_write_time().time_since_epoch().count();
        state << '\n';
    }
    return state.str();
}

}  // namespace krtest
