// The script editor window opened from the running main window on the sample
// module as another window opens it: an error typed, compiled, fixed and saved
// under a new name, then the Options command; and its picture under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "services/windowtitle.h"
#include "build/resopen.h"
#include "editor/dlgscripteditor.h"
#include "editor/dlgscriptsearch.h"
#include "editor/editscript.h"
#include "frame/framaininventory.h"
#include "modulefixture.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "options/dlgoptions.h"
#include "services/krtoptions.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ScriptEditorInFrame : public krtest::ModuleFrameTest {
protected:
    void OpenSample() {
        StartShownWithSampleModule();
        KRTOptions->AutoCompile = 0;
        dlgScriptSearch = new TdlgScriptSearch(Application);
    }
    void TearDown() override {
        if (dlgScriptSearch) dlgScriptSearch->Free();
        dlgScriptSearch = nullptr;
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    bool InContents(const std::string& name) const {
        TTreeNode* scripts = MainInventoryPane ? MainInventoryPane->ScriptsNode : nullptr;
        for (int i = 0; scripts && i < scripts->Count(); ++i)
            if (ToAnsi(scripts->Item(i)->Text()) == name) return true;
        return false;
    }
};

TEST_F(ScriptEditorInFrame, ADesignerFixesACompileErrorAndSavesUnderANewName) {
    OpenSample();
    ASSERT_FALSE(InContents("mod_greet_fixed"));
    const bool messagesShown = KRTOptions->MessagesVisible;
    ModalScript script;
    script.Form("TdlgScriptEditor", Match::Exact(WindowTitle(Tlk(7837))), [&](TForm& form, Driver& drv) {
        auto& w = static_cast<TdlgScriptEditor&>(form);
        TSEdit* editor = w.CurrentEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(ToAnsi(w.File(0)->Sheet->Caption()), "visit_greet");
        // An error on line 7: a call of a function nobody declared.
        editor->SetCaretXY({0, 6});
        drv.Focus(editor);
        drv.Type(editor, u"    Undeclared();\n");
        EXPECT_EQ(ToAnsi(w.File(0)->Sheet->Caption()), "visit_greet*");
        drv.Key(editor, 118);  // F7
        EXPECT_TRUE(w.LastCompileFailed());
        EXPECT_NE(ToAnsi(w.seCompiler->GetLine(1)).find(ToAnsi(Tlk(622))), std::string::npos);
        EXPECT_NE(ToAnsi(w.seCompiler->GetLine(1)).find("Undeclared"), std::string::npos);
        EXPECT_EQ(editor->SpecialLine(), 6);
        // Fixed, then saved under a new name.
        editor->SetSelection(0, 6, editor->GetLineLength(6), 6, true);
        editor->EditReplaceSelection(u"    PrintString(\"fixed\");");
        script.Form("TdlgResOpen", Match::Any(), [](TForm& browser, Driver& d) {
            auto& dlg = static_cast<TdlgResOpen&>(browser);
            dlg.cbResRef->SetText(u"mod_greet_fixed");
            d.Click(dlg.bOK);
        });
        w.actSaveAs->Execute();
        EXPECT_EQ(ToAnsi(w.File(0)->Sheet->Caption()), "mod_greet_fixed");
        w.actCompile->Execute();
        EXPECT_FALSE(w.LastCompileFailed());
        EXPECT_EQ(editor->SpecialLine(), -1);
        // The Options command: the main window takes the settings again.
        script.Form("TdlgOptions", Match::Any(), [&](TForm& options, Driver& d) {
            auto& dlg = static_cast<TdlgOptions&>(options);
            EXPECT_EQ(dlg.pcOptions->ActivePage(), dlg.tsScriptEditor);
            KRTOptions->MessagesVisible = !messagesShown;
            d.Click(dlg.bOK);
        });
        w.actOptions->Execute();
        drv.Click(w.bOK);
    });
    // The caller's script was saved under another name: that name comes back.
    const CExoString saved = EditScript(frame, CExoString("visit_greet"), false, false, false);
    script.VerifyAllUsed();
    EXPECT_STREQ(saved.Text(), "mod_greet_fixed");
    EXPECT_TRUE(InContents("mod_greet_fixed"));
    EXPECT_EQ(frame->Caption().back(), u'*');
    EXPECT_EQ(frame->MessagesVisible, !messagesShown);
    const std::string work = plat::sys::ToHost(frame->Module->WorkDirectory.Text());
    EXPECT_TRUE(fs::exists(work + "/mod_greet_fixed.kcs"));
}

TEST_F(ScriptEditorInFrame, AReservedNameIsRefusedBeforeTheWindowOpens) {
    OpenSample();
    ModalScript script;
    script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& d) {
        // The box a designer ticks to silence the warning says so.
        auto* never = dynamic_cast<TControl*>(form.FindComponent("xbNoDisplay"));
        ASSERT_NE(never, nullptr);
        EXPECT_EQ(ToAnsi(never->Caption()), "Never warn again");
        d.Click(static_cast<TControl*>(form.FindComponent("bNo")));
    });
    const CExoString saved = EditScript(frame, CExoString("kr_brand_new"), false, false, true);
    EXPECT_EQ(saved.GetLength(), 0);
}

// The window with a marked error, saved as a picture; run under Xvfb by ScriptEditorUnderXvfb.
TEST_F(ScriptEditorInFrame, ScriptEditorScreen) {
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "pictures are taken under Xvfb";
    OpenSample();
    ModalScript script;
    script.Form("TdlgScriptEditor", Match::Any(), [&](TForm& form, Driver& drv) {
        auto& w = static_cast<TdlgScriptEditor&>(form);
        w.SetBounds(10, 10, 900, 640);
        TSEdit* editor = w.CurrentEditor();
        editor->SetCaretXY({0, 6});
        editor->EditReplaceSelection(u"    Undeclared();\n");
        w.actCompile->Execute();
        drv.ProcessMessages();
        drv.Screenshot(&w, "script editor with a marked error");
        // The constants the script reads through its include stand bold beside the engine's.
        w.pcShortcuts->SetActivePage(w.tsConstants);
        w.eFilter->SetText(u"sample");
        drv.ProcessMessages();
        drv.Screenshot(&w, "script editor constants");
        w.actCancel->Execute();
    });
    EditScript(frame, CExoString("visit_greet"), false, false, true);
}

}  // namespace
