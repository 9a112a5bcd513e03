// Every window group a designer works in, opened on the sample module as the designer opens it:
// the main window with the contents pane, the area view with a palette, an object's properties,
// the script editor, the conversation editor, the journal editor, the Build, export and the
// Options. Each is drawn whole (a picture of more than a few colours); with KR_PICTURES_DIR set
// the pictures become the manual's.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/fraconversationtree.h"
#include "creature/dlgcreatureedit.h"
#include "frame/framainpalette.h"
#include "frame/framaininventory.h"
#include "objects/gitfile.h"
#include "objects/placedbase.h"
#include "plat/testkit/modalscript.h"
#include "plotforms/journaleditor.h"
#include "scenariofixture.h"
#include "script/editor/dlgscripteditor.h"
#include "options/dlgoptions.h"
#include "verify/importexport.h"
#include "verify/verifymodule.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class Manual : public krtest::ScenarioTest {
protected:
    // A window a menu command opens, made ready, pictured and closed by its button.
    template <typename Form>
    void PictureOf(const char* form, TMenuItem* command, const std::string& name, TButton* Form::*close,
                   const std::function<void(Form&, Driver&)>& ready = {}) {
        ModalScript script;
        script.Form(form, Match::Any(), [&](TForm& shown, Driver& d) {
            if (ready) ready(static_cast<Form&>(shown), d);
            Picture(shown, d, name);
            d.Click(static_cast<Form&>(shown).*close);
        });
        driver.Choose(command);
        script.VerifyAllUsed();
    }
};

TEST_F(Manual, EveryWindowGroupIsDrawnWhole) {
    StartShown();
    OpenSampleModuleFromTheMenu();
    ASSERT_NE(frame->Module, nullptr);
    Open("kr_clearing");
    if (MainInventoryPane != nullptr && MainInventoryPane->AreasNode != nullptr) MainInventoryPane->AreasNode->Expand(true);
    Milestone("main-window");

    // The area view in object mode with the creature palette open and the first creature selected.
    driver.Click(frame->sbModeObject);
    TfraMainPalette* pane = frame->fraPalettes;
    driver.Click(pane->tbCreatures);
    pane->pcMain->SetActivePage(pane->tsStandard);
    TGITFile* git = viewer->InstanceFile.get();
    ASSERT_FALSE(git->CreatureList.empty());
    TKRBase* creature = git->CreatureList.front().get();
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(creature->Position.x, creature->Position.y, px, py));
    ClickView(px, py);
    Milestone("area-view");

    // The creature's properties, from the right-click menu on it.
    {
        ModalScript script;
        script.Popup("pmViewerArea", "pmiProperties");
        script.Form("dlgCreatureEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgCreatureEdit&>(form);
            d.SelectTab(dialog.pcProperties, dialog.tsBasic);
            Picture(form, d, "properties");
            d.Click(dialog.bCancel);
        });
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, px, py);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, px, py);
        driver.ProcessMessages();
        script.VerifyAllUsed();
    }

    // A script of the module in the script editor, compiled.
    {
        ModalScript script;
        script.Form("TdlgScriptEditor", Match::Any(), [&](TForm& form, Driver& d) {
            auto& editor = static_cast<TdlgScriptEditor&>(form);
            d.Click(editor.tbCompile);
            Picture(form, d, "script-editor");
            d.Click(editor.bOK);
        });
        frame->EditScript(frame, CExoString("visit_greet"), false);
        script.VerifyAllUsed();
    }

    // The module's conversation in the conversation editor, its tree opened. The sample talk
    // names a quest the journal lacks; the editor asks once as it opens, and the tag is kept.
    {
        ModalScript script;
        script.Form("dlgConfirmation", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(static_cast<TdlgConfirmation&>(form).bNo);
        });
        script.Form("dlgConversationEditor", Match::Any(), [&](TForm& form, Driver& d) {
            auto& editor = static_cast<TdlgConversationEditor&>(form);
            TfraConversationTree* tree = editor.CurrentFrame();
            ASSERT_NE(tree, nullptr);
            tree->RootNode()->Expand(true);
            Picture(form, d, "conversation-editor");
            d.Click(editor.bOK);
        });
        frame->OpenConversationEditor(CExoString("kr_sample_talk"));
        script.VerifyAllUsed();
    }

    // The journal with its first quest chosen, and the Build with its results.
    PictureOf<TdlgJournalEditor>("TdlgJournalEditor", frame->JournalEditor1, "journal", &TdlgJournalEditor::bCancel,
                                 [](TdlgJournalEditor& journal, Driver& d) {
                                     TTreeNode* root = journal.tvMain->Items().GetFirstNode();
                                     ASSERT_NE(root, nullptr);
                                     root->Expand(true);
                                     ASSERT_GT(root->Count(), 0);
                                     ASSERT_TRUE(d.SelectNode(root->Item(0)));
                                 });
    PictureOf<TdlgVerifyModule>("TdlgVerifyModule", frame->miVerifyModule, "build", &TdlgVerifyModule::bDone,
                                [](TdlgVerifyModule& build, Driver& d) { d.Click(build.bVerify); });
    PictureOf("TdlgImportExport", frame->miFileExport, "export", &TdlgImportExport::bExportCancel);
    PictureOf<TdlgOptions>("TdlgOptions", frame->actOptions1, "options", &TdlgOptions::bCancel,
                           [](TdlgOptions& options, Driver& d) {
                               ASSERT_TRUE(d.SelectNode(options.tvOptions->Items().GetFirstNode()));
                           });
}

}  // namespace
