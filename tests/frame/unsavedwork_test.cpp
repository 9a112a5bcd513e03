// Work the designer has not saved, in the running main window on the sample module with
// kr_clearing open: the timed backup of the open area into the work folder, the undo history
// across a property dialog's OK, and the modified mark across the conversation editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "areaframefixture.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "creature/dlgcreatureedit.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "frame/framainpalette.h"
#include "module/area.h"
#include "module/module.h"
#include "module/undomanager.h"
#include "objects/creatureinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "services/krtoptions.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The host file of that name in any case, as the program finds it.
std::string Found(const std::string& hostPath) { return plat::sys::ToHost(plat::sys::FromHost(hostPath)); }
bool Exists(const std::string& hostPath) {
    const std::string found = Found(hostPath);
    return !found.empty() && fs::exists(found);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(Found(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string StringOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

class UnsavedWorkInFrame : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    void ClickGround(float x, float y) {
        int px = 0, py = 0;
        ASSERT_TRUE(PixelOver(x, y, px, py));
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, px, py);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
        driver.ProcessMessages();
    }
    std::string Backups() const { return plat::sys::ToHost(frame->Module->BackupDirectory()); }
    bool CaptionMarked() const {
        const UString caption = frame->Caption();
        return !caption.empty() && caption.back() == u'*';
    }
    static int32_t Steps() { return g_pUndoManager->GetUndoCount(); }
};

TEST_F(UnsavedWorkInFrame, TheBackupTimerWritesTheChangedAreaIntoTheWorkFolder) {
    const uint32_t interval = static_cast<uint32_t>(KRTOptions->AutoBackupInterval) * 60000u;
    const std::string module = UserModule("kr_sample.mod");
    const std::string moduleBytes = ReadAll(module);
    const std::string backup = Backups() + "/kr_clearing";

    // Nothing changed: a tick writes nothing.
    driver.AdvanceTime(interval);
    EXPECT_FALSE(Exists(backup + ".git"));

    TKRCreatureInstance* wayfarer = viewer->InstanceFile->CreatureList.front()->AsCreature();
    ASSERT_NE(wayfarer, nullptr);
    wayfarer->Tag = "KR_BACKED_UP";
    viewer->SetModified(true);
    driver.AdvanceTime(interval - 1);
    EXPECT_FALSE(Exists(backup + ".git")) << "not before the interval";
    driver.AdvanceTime(1);
    ASSERT_TRUE(Exists(backup + ".are"));
    ASSERT_TRUE(Exists(backup + ".git"));
    EXPECT_NE(ReadAll(backup + ".git").find("KR_BACKED_UP"), std::string::npos) << "the area as it stands";
    // The module file, the view's and the window's marks stay as they were.
    EXPECT_EQ(ReadAll(module), moduleBytes);
    EXPECT_TRUE(viewer->IsModified());
    EXPECT_EQ(frame->Modified, 1);
    EXPECT_TRUE(CaptionMarked());
    const std::string work = plat::sys::ToHost(frame->Module->WorkDirectory.Text());
    EXPECT_EQ(ReadAll(work + "/kr_clearing.git").find("KR_BACKED_UP"), std::string::npos)
        << "the area's own files are the last saved ones";

    // Saved, the backup is stale and goes.
    ASSERT_TRUE(viewer->Save());
    EXPECT_FALSE(Exists(backup + ".git"));
    EXPECT_FALSE(Exists(backup + ".are"));

    // Closing the module leaves no work folder behind.
    wayfarer->Tag = "KR_BACKED_UP_AGAIN";
    viewer->SetModified(true);
    driver.AdvanceTime(interval);
    ASSERT_TRUE(Exists(backup + ".git"));
    frame->CloseModule(false);
    EXPECT_FALSE(Exists(work));
}

TEST_F(UnsavedWorkInFrame, CreaturePropertiesOkIsOneUndoStepOnTopOfThePlacement) {
    TfraMainPalette* pane = frame->fraPalettes;
    TGITFile& git = *viewer->InstanceFile;
    const size_t creatures = git.CreatureList.size();
    const int32_t steps = Steps();
    Choose(pane->tbCreatures, pane->tvStandardCreatures, "Ansel the Wayfarer");
    ClickGround(30.0f, 30.0f);
    ASSERT_EQ(git.CreatureList.size(), creatures + 1);
    TKRCreatureInstance* placed = git.CreatureList.back()->AsCreature();
    ASSERT_EQ(Steps(), steps + 1);
    const std::string tag = StringOf(placed->Tag);

    {
        ModalScript script;
        script.Form("dlgCreatureEdit", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgCreatureEdit&>(form);
            d.Focus(dialog.eTag);
            dialog.eTag->UserReplaceText(u"KR_PLACED_RENAMED");
            d.Click(dialog.bOK);
        });
        viewer->ShowObjectProperties(placed);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(StringOf(placed->Tag), "KR_PLACED_RENAMED");
    ASSERT_EQ(Steps(), steps + 2) << "the placement stays in the history";
    // Undo takes back the properties, then the placement.
    driver.Choose(frame->miUndo);
    EXPECT_EQ(StringOf(placed->Tag), tag);
    ASSERT_EQ(git.CreatureList.size(), creatures + 1);
    driver.Choose(frame->miUndo);
    EXPECT_EQ(git.CreatureList.size(), creatures);
    driver.Choose(frame->miRedo);
    driver.Choose(frame->miRedo);
    ASSERT_EQ(git.CreatureList.size(), creatures + 1);
    EXPECT_EQ(StringOf(git.CreatureList.back()->AsCreature()->Tag), "KR_PLACED_RENAMED");
}

}  // namespace

namespace {

// The placed wayfarer's properties, the conversation editor opened from them and closed
// unsaved, the properties cancelled: the area's changes stay marked throughout, and closing
// asks.
TEST_F(UnsavedWorkInFrame, TheModifiedMarkSurvivesTheConversationEditorOfACreature) {
    TKRCreatureInstance* wayfarer = viewer->InstanceFile->CreatureList.front()->AsCreature();
    ASSERT_NE(wayfarer, nullptr);
    viewer->SetModified(true);
    ASSERT_TRUE(CaptionMarked());
    int editorShown = 0;
    {
        ModalScript script;
        script.Form("dlgCreatureEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgCreatureEdit&>(form);
            // The sample talk names a quest the journal lacks; the editor asks first.
            script.Form("dlgConfirmation", Match::Any(), [](TForm& confirmation, Driver& c) {
                c.Click(static_cast<TdlgConfirmation&>(confirmation).bYes);
            });
            script.Form("dlgConversationEditor", Match::Any(), [&](TForm& editor, Driver& e) {
                ++editorShown;
                EXPECT_TRUE(CaptionMarked()) << "the mark stays while the editor is open";
                EXPECT_EQ(frame->Modified, 1);
                // Closed without saving the talk the confirmation changed.
                script.Dlg(Match::Contains(u"Save changes"), mrNo);
                e.Click(static_cast<TdlgConversationEditor&>(editor).bOK);
            });
            d.Click(dialog.sbEditConversation);
            EXPECT_TRUE(CaptionMarked()) << "back when the editor closes";
            d.Click(dialog.bCancel);
        });
        viewer->ShowObjectProperties(wayfarer);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(editorShown, 1);
    EXPECT_EQ(frame->Modified, 1);
    EXPECT_TRUE(CaptionMarked());
    EXPECT_TRUE(viewer->IsModified());
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67395)), Match::Any(), IDCANCEL);
        frame->actClose->Execute();
        script.VerifyAllUsed();
    }
    EXPECT_NE(frame->Module, nullptr);
}

}  // namespace

namespace {

// Painting and raising that the tiles refuse (the corner (20, 20) of the clearing lies next to
// its tile group) change nothing and say why in the message pane, as does lowering (the right
// button) a corner at height 0; a corner they accept is one undo step and says nothing.
TEST_F(UnsavedWorkInFrame, RefusedPaintingSaysWhyInTheMessagePane) {
    struct Case {
        const char* leaf;
        float x, y;
        bool changes;
        uint32_t message;
        TMouseButton button = mbLeft;
    };
    const Case cases[] = {
        {"Rock", 20.0f, 20.0f, false, 113281},
        {"Rock", 10.0f, 10.0f, true, 0},
        {"Raise/Lower", 20.0f, 20.0f, false, 113282},
        {"Raise/Lower", 10.0f, 10.0f, true, 0},
        {"Raise/Lower", 10.0f, 10.0f, false, 113297, mbRight},
    };
    TfraMainPalette* pane = frame->fraPalettes;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        driver.Click(pane->sbTerrain);
        pane->pcMain->SetActivePage(pane->tsStandard);
        TTreeNode* node = FindNode(pane->tvTerrain, c.leaf);
        ASSERT_NE(node, nullptr);
        node->MakeVisible();
        driver.ProcessMessages();
        ASSERT_TRUE(driver.SelectNode(node));
        frame->mMessages->Lines().Clear();
        const int32_t steps = Steps();
        int px = 0, py = 0;
        ASSERT_TRUE(PixelOver(c.x, c.y, px, py));
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, c.button, c.button == mbLeft ? ssLeft : ssRight, px, py);
        driver.MouseUp(viewer->GLPanel, c.button, 0, px, py);
        driver.ProcessMessages();
        EXPECT_EQ(Steps(), steps + (c.changes ? 1 : 0));
        if (c.message != 0) {
            EXPECT_GE(frame->mMessages->Lines().IndexOf(Tlk(c.message)), 0) << "the refusal is said";
        } else {
            EXPECT_LT(frame->mMessages->Lines().IndexOf(Tlk(113281)), 0);
            EXPECT_LT(frame->mMessages->Lines().IndexOf(Tlk(113282)), 0);
            EXPECT_LT(frame->mMessages->Lines().IndexOf(Tlk(113297)), 0);
        }
        if (c.changes) driver.Choose(frame->miUndo);
    }
}

}  // namespace
