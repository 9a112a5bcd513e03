// The script editor's keys in the running main window on the sample module: Escape closes the
// window as Done does, asking about unsaved work first.
#include <gtest/gtest.h>

#include "editor/dlgscripteditor.h"
#include "editor/dlgscriptsearch.h"
#include "editor/editscript.h"
#include "modulefixture.h"
#include "services/krtoptions.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ScriptEditorKeys : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        StartShownWithSampleModule();
        KRTOptions->AutoCompile = 0;
        search_ = new TdlgScriptSearch(Application);
    }
    void TearDown() override {
        if (search_) search_->Free();
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    TdlgScriptSearch* search_ = nullptr;
};

TEST_F(ScriptEditorKeys, EscapeClosesTheWindowAskingAboutUnsavedWorkFirst) {
    ModalScript script;
    bool stayed = false;
    script.Form("TdlgScriptEditor", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgScriptEditor&>(form);
        TSEdit* editor = w.CurrentEditor();
        ASSERT_NE(editor, nullptr);
        d.Focus(editor);
        d.Type(editor, u"// changed\n");
        // Cancel in the question keeps the window and the text.
        script.Box(Match::Any(), Match::Any(), IDCANCEL);
        d.Key(editor, VK_ESCAPE);
        stayed = w.Showing() && w.ModalResult() == mrNone;
        // No closes it, dropping the change.
        script.Box(Match::Any(), Match::Any(), IDNO);
        if (stayed) d.Key(editor, VK_ESCAPE);
    });
    EditScript(frame, CExoString("visit_greet"), false, false, false);
    EXPECT_TRUE(stayed);
    script.VerifyAllUsed();
}

}  // namespace
