// A trigger's enter script written in the running editor: a trigger outline drawn from the
// palette in the clearing, a reward script begun by the script wizard, opened from the trigger's
// Events page in the script editor, a line typed with a mistake, the compiler's error listed and
// jumped to from its output, the line mended and compiled cleanly with debug files on, the name
// taken back into the trigger's OnEnter and the module saved; the module file read back by its
// own layout: the source, the compiled script and its debug file, and the trigger's instance
// fields naming the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dlgtriggeredit.h"
#include "exobase/resgff.h"
#include "frame/framainpalette.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "scenariofixture.h"
#include "script/editor/dlgscripteditor.h"
#include "script/wizard/dlgscriptwizard.h"
#include "options/dlgoptions.h"
#include "support/gffdump.h"
#include "support/scratchfolder.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

constexpr const char* kScript = "kr_trg_welcome";
constexpr const char16_t* kMistake = u"SetLocalInt(OBJECT_SELF, \"nEntered\", nOne);";
constexpr const char16_t* kMended = u"SetLocalInt(OBJECT_SELF, \"nEntered\", 1);";

std::string ScriptText(const UString& text) { return plat::rtl::ToAnsi(text); }

class Scripts : public krtest::ScenarioTest {
protected:
    static std::string CaretLineText(TSEdit* editor) { return ScriptText(editor->GetLine(editor->GetCaretXY().Y)); }
};

TEST_F(Scripts, WizardEditorCompilerAndTheTriggersEnterScript) {
    StartOnSampleArea("kr_clearing");

    // A trigger outline of three clicks from the palette, closed by a double-click.
    TfraMainPalette* pane = frame->fraPalettes;
    ChoosePalette(pane->tbTriggers, pane->tvStandardTriggers, "Generic Trigger");
    const size_t triggers = viewer->InstanceFile->TriggerList.size();
    int px = 0, py = 0;
    for (const auto& [x, y] : {std::pair{48.0f, 28.0f}, {56.0f, 28.0f}, {56.0f, 34.0f}}) {
        ASSERT_TRUE(PixelOver(x, y, px, py)) << x << ", " << y;
        ClickView(px, py);
    }
    driver.DoubleClick(viewer->GLPanel);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
    driver.Focus(viewer->GLPanel);
    driver.Key(viewer->GLPanel, VK_ESCAPE);
    ASSERT_EQ(viewer->InstanceFile->TriggerList.size(), triggers + 1);
    TKRBase* trigger = viewer->InstanceFile->TriggerList.back().get();
    Milestone("01-trigger-drawn");

    // The script wizard writes and compiles an action script that rewards 25 gold pieces.
    ModalScript wizard;
    wizard.Form("TdlgScriptWizard", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgScriptWizard&>(form);
        d.Click(w.rbActionScript);
        d.Click(w.bNext);
        d.Click(w.xbActionOptions_Rewards);
        d.Click(w.bNext);
        d.Type(w.eActionRewards_Gold, u"25");
        d.Click(w.bNext);
        ASSERT_EQ(w.CurrentPage(), TdlgScriptWizard::kDone);
        d.Paste(w.eDone_ScriptName, plat::rtl::ToUString(kScript));
        Picture(form, d, "02-script-wizard");
        d.Click(w.bFinish);
    });
    // The main window's Script Wizard command, run through its action: no menu entry or tool
    // button carries it.
    ASSERT_TRUE(frame->actWizardScript->Enabled());
    frame->actWizardScript->Execute();
    wizard.VerifyAllUsed();

    // The trigger picked in the view and opened by a double-click; on its Events page the
    // script is named for OnEnter and opened in the script editor from the Edit button.
    int tx = 0, ty = 0;
    ASSERT_TRUE(PixelOver(53.0f, 30.0f, tx, ty));
    ClickView(tx, ty);
    ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{trigger});
    int mistakeLine = -1, jumpedTo = -1;
    std::string firstOutput, secondOutput, onEnter;
    bool mendedFailed = true, mendedSaved = false;
    ModalScript script;
    script.Form("dlgTriggerEdit", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgTriggerEdit&>(form);
        d.SelectTab(dialog.pcTrigger, dialog.tsEvents);
        TComboBox* box = dialog.cbEvents[TdlgTriggerEdit::kOnEnter];
        d.Focus(box);
        d.Type(box, plat::rtl::ToUString(kScript));
        d.Click(dialog.bEditEvents[TdlgTriggerEdit::kOnEnter]);
        onEnter = ScriptText(box->Text());
        d.Click(dialog.bOK);
    });
    script.Form("TdlgScriptEditor", Match::Any(), [&](TForm& form, Driver& d) {
        auto& editor = static_cast<TdlgScriptEditor&>(form);
        ASSERT_EQ(editor.TabCount(), 1);
        TSEdit* code = editor.CurrentEditor();
        ASSERT_NE(code, nullptr);
        ASSERT_NE(ScriptText(code->GetText()).find("GiveGoldToCreature(GetPCSpeaker(), 25);"), std::string::npos)
            << "the wizard's text";
        // Debug files on, in the editor's own options.
        d.Click(editor.tbOptions);

        // A line with an unknown name typed above the closing brace.
        d.Focus(code);
        d.Key(code, VK_END, ssCtrl);
        for (int i = 0; i < 8 && CaretLineText(code).find('}') == std::string::npos; ++i) d.Key(code, VK_UP);
        ASSERT_NE(CaretLineText(code).find('}'), std::string::npos);
        d.Key(code, VK_HOME);
        d.Type(code, kMistake);
        mistakeLine = code->GetCaretXY().Y;
        d.Key(code, VK_RETURN);
        d.Click(editor.tbCompile);
        ASSERT_TRUE(editor.LastCompileFailed());
        firstOutput = ScriptText(editor.seCompiler->GetText());
        Picture(form, d, "03-compile-error");

        // The caret sent away, then back to the error by a double-click on the compiler's output.
        d.Focus(code);
        d.Key(code, VK_HOME, ssCtrl);
        ASSERT_EQ(code->GetCaretXY().Y, 0);
        d.DoubleClick(editor.seCompiler);
        jumpedTo = code->GetCaretXY().Y;

        // The line mended, saved and compiled again.
        d.Focus(code);
        d.Key(code, VK_HOME);
        d.Key(code, VK_END, ssShift);
        d.Type(code, kMended);
        ASSERT_TRUE(editor.actSave->Enabled());
        d.Click(editor.tbSave);
        d.Click(editor.tbCompile);
        mendedFailed = editor.LastCompileFailed();
        secondOutput = ScriptText(editor.seCompiler->GetText());
        Picture(form, d, "04-compiled");
        mendedSaved = editor.File(0)->Modified == 0 && !editor.actSave->Enabled();
        d.Click(editor.bOK);
    });
    script.Form("TdlgOptions", Match::Any(), [](TForm& form, Driver& d) {
        auto& options = static_cast<TdlgOptions&>(form);
        if (!options.xbScriptGenerateDebugInfo->Checked()) d.Click(options.xbScriptGenerateDebugInfo);
        d.Click(options.bOK);
    });
    // The first save of a script says once that saving compiles it from now on.
    script.Box(Match::Contains(u"compiled every time they are saved"), Match::Any(), IDOK);
    driver.DoubleClick(viewer->GLPanel);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, tx, ty);
    script.VerifyAllUsed();

    ASSERT_GE(mistakeLine, 0);
    const std::string place = std::string(kScript) + ".kss(" + std::to_string(mistakeLine + 1) + ")";
    EXPECT_NE(firstOutput.find(place), std::string::npos) << firstOutput;
    EXPECT_EQ(jumpedTo, mistakeLine) << "the double-click on the error goes to its line";
    EXPECT_FALSE(mendedFailed) << secondOutput;
    EXPECT_EQ(secondOutput.find(".kss("), std::string::npos) << secondOutput;
    EXPECT_TRUE(mendedSaved);
    EXPECT_EQ(onEnter, kScript);
    Milestone("05-on-enter-assigned");

    // Saved through the menu; then the module file by its own layout.
    driver.Choose(frame->miFileSave);
    EXPECT_NE(frame->Caption().back(), u'*') << "the modified mark goes with the save";
    const std::string file = UserModule("kr_sample.mod");
    const krtest::ErfContents contents = ReadModule(file);
    ASSERT_EQ(contents.signature, "MOD ");

    const krtest::ErfEntry* source = krtest::FindErfEntry(contents, kScript, 2009);
    ASSERT_NE(source, nullptr);
    const std::string sourceText(source->bytes.begin(), source->bytes.end());
    EXPECT_NE(sourceText.find(ScriptText(kMended)), std::string::npos) << sourceText;
    EXPECT_EQ(sourceText.find(ScriptText(kMistake)), std::string::npos);

    // The compiled script: its signature, the code marker and the length of the whole file.
    const krtest::ErfEntry* compiled = krtest::FindErfEntry(contents, kScript, 2010);
    ASSERT_NE(compiled, nullptr);
    const std::vector<uint8_t>& code = compiled->bytes;
    ASSERT_GT(code.size(), 13u);
    EXPECT_EQ(std::string(code.begin(), code.begin() + 8), "KCS V1.0");
    EXPECT_EQ(code[8], 0x42);
    const uint32_t length = (uint32_t{code[9]} << 24) | (uint32_t{code[10]} << 16) | (uint32_t{code[11]} << 8) | code[12];
    EXPECT_EQ(length, code.size());

    // The debug file: its signature and the script itself as the compiled file.
    const krtest::ErfEntry* debug = krtest::FindErfEntry(contents, kScript, 2064);
    ASSERT_NE(debug, nullptr);
    const std::string debugText(debug->bytes.begin(), debug->bytes.end());
    EXPECT_EQ(debugText.rfind("KDB V1.0\n", 0), 0u);
    EXPECT_NE(debugText.find("N00 " + std::string(kScript)), std::string::npos) << debugText.substr(0, 200);

    // The clearing's instances: the one trigger of three points names the script on enter.
    const krtest::ErfEntry* gitEntry = krtest::FindErfEntry(contents, "kr_clearing", 2023);
    ASSERT_NE(gitEntry, nullptr);
    krtest::GffFromBytes git(gitEntry->bytes);
    ASSERT_TRUE(git.Loaded());
    CResStruct top;
    ASSERT_TRUE(git.Gff().GetTopLevelStruct(&top));
    const std::vector<CResStruct> saved = krtest::GffListElements(git.Gff(), top, "TriggerList");
    ASSERT_EQ(saved.size(), triggers + 1);
    int named = 0;
    for (const CResStruct& element : saved) {
        const std::vector<krtest::GffDumpField> fields = krtest::DumpGffFields(git.Gff(), element);
        if (krtest::FindGffField(fields, "ScriptOnEnter").value != kScript) continue;
        ++named;
        EXPECT_EQ(krtest::GffListElements(git.Gff(), element, "Geometry").size(), 3u);
        for (const char* other : {"OnClick", "ScriptOnExit", "ScriptHeartbeat", "ScriptUserDefine"})
            EXPECT_EQ(krtest::FindGffField(fields, other).value, "") << other;
    }
    EXPECT_EQ(named, 1);
}

}  // namespace
