// The script editor window on the sample game with its module open: tabs and
// change marks, compiling with the real compiler, saving into the work folder,
// the side bar, search and bookmarks, driven and answered as a designer would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor/dlgscripteditor.h"
#include "editor/dlgscriptsearch.h"
#include "editor/editscript.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "frame/framaininventory.h"
#include "modulefixture.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"
#include "plat/testkit/fakes.h"
#include "plat/ui/layoutfaults.h"
#include "options/dlgoptions.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "build/resopen.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ScriptEditorTest : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        fs::copy(fs::path(KR_SAMPLEGAME_DIR) / "bin" / "linux" / "scripttemplates",
                 fs::path(install) / "bin" / "linux" / "scripttemplates", fs::copy_options::recursive);
        StartShownWithSampleModule();
        work = plat::sys::ToHost(frame->Module->WorkDirectory.Text());
        KRTOptions->AutoCompile = 0;
        search = new TdlgScriptSearch(Application);
        dlgScriptSearch = search;
    }
    void TearDown() override {
        if (window) window->Free();
        window = nullptr;
        dlgScriptSearch = nullptr;
        search->Free();
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    TdlgScriptEditor* Window() {
        window = new TdlgScriptEditor(frame);
        return window;
    }
    void WriteScript(const std::string& name, const std::string& text) {
        std::ofstream(work + "/" + name + ".kss") << text;
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }
    std::string ReadScript(const std::string& name) const {
        std::ifstream in(work + "/" + name + ".kss");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A user's edit at the start of the text.
    static void Edit(TSEdit* editor, const std::u16string& text) {
        editor->ClearSelection();
        editor->SetCaretXY({0, 0});
        editor->EditReplaceSelection(text);
    }
    static std::string Caption(TdlgScriptEditor* w, int tab) { return ToAnsi(w->File(tab)->Sheet->Caption()); }
    static std::string Page(TSEdit* page) { return ToAnsi(page->GetText()); }
    static bool Blank(TSEdit* page) { return page->GetLineCount() <= 1 && page->GetLineLength(0) == 0; }
    // The Save As browser typing `name` and pressing OK.
    static void TypeInBrowser(ModalScript& script, const std::string& name) {
        script.Form("TdlgResOpen", Match::Any(), [name](TForm& form, Driver& drv) {
            auto& dlg = static_cast<TdlgResOpen&>(form);
            dlg.cbResRef->SetText(ToUString(name));
            drv.Click(dlg.bOK);
        });
    }
    static void CancelBrowser(ModalScript& script) {
        script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver& drv) {
            drv.Click(static_cast<TdlgResOpen&>(form).bCancel);
        });
    }
    int ScriptLeaves(const std::string& name) const {
        int count = 0;
        TTreeNode* scripts = MainInventoryPane->ScriptsNode;
        for (int i = 0; scripts && i < scripts->Count(); ++i)
            if (ToAnsi(scripts->Item(i)->Text()) == name) ++count;
        return count;
    }

    std::string work;
    TdlgScriptSearch* search = nullptr;
    TdlgScriptEditor* window = nullptr;
};

TEST_F(ScriptEditorTest, OpensNamedNewAndMissingScriptsIntoTabs) {
    TdlgScriptEditor* w = Window();
    EXPECT_EQ(w->OpenScript(CExoString("visit_greet")), 0);
    EXPECT_EQ(Caption(w, 0), "visit_greet");
    EXPECT_NE(Page(w->File(0)->Editor).find("CountVisit(oSelf)"), std::string::npos);
    EXPECT_EQ(w->File(0)->CallersScript, 0);
    EXPECT_EQ(w->OpenScript(CExoString("VISIT_GREET")), 0);  // found, no second tab
    ModalScript script;
    script.Box(Match::Contains(u"no_such_script"), Match::Exact(Tlk(63838)), IDOK);
    EXPECT_EQ(w->OpenScriptInTab(CExoString("no_such_script"), 1, true), 1);
    script.VerifyAllUsed();
    EXPECT_NE(w->File(1)->Editor->GetLine(4).find(u"iResult = <<PLACE THE CONDITIONAL HERE>>;"), std::u16string::npos);
    EXPECT_EQ(w->File(1)->Editor->GetCaretXY().Y, 4);

    // New names skip a script of the folder and the captions of other tabs.
    WriteScript("untitled000", "void main() {}\n");
    w->NewTab();
    EXPECT_EQ(Caption(w, 2), "untitled001");
    EXPECT_TRUE(w->File(2)->Name.IsEmpty());
    EXPECT_EQ(w->File(2)->Editor->GetCaretXY().Y, 2);
    w->NewTab();
    EXPECT_EQ(Caption(w, 3), "untitled002");
    EXPECT_EQ(w->FindTab(CExoString("UNTITLED001")), 2);
    EXPECT_EQ(w->FindTab(CExoString("nothing")), -1);
}

TEST_F(ScriptEditorTest, AnUnreadableScriptOpensEmptyAfterItsWarning) {
    // Listed by the resource manager, gone from the folder when it is read.
    WriteScript("mod_unreadable", "void main() {}\n");
    fs::remove(work + "/mod_unreadable.kss");
    TdlgScriptEditor* w = Window();
    ModalScript script;
    script.Box(Match::Contains(u"mod_unreadable"), Match::Exact(Tlk(63838)), IDOK);
    w->OpenScript(CExoString("mod_unreadable"));
    script.VerifyAllUsed();
    EXPECT_TRUE(Blank(w->File(0)->Editor));
}

TEST_F(ScriptEditorTest, ChangeMarksFollowTypingAndUndo) {
    TdlgScriptEditor* w = Window();
    w->OpenScript(CExoString("visit_greet"));
    w->OpenScript(CExoString("visit_counter"));
    w->Show();
    driver.ProcessMessages();
    ASSERT_TRUE(w->SelectTab(0, true));
    TSEdit* editor = w->CurrentEditor();
    driver.Focus(editor);
    driver.Type(editor, u"x");
    EXPECT_EQ(Caption(w, 0), "visit_greet*");
    EXPECT_TRUE(w->actSave->Enabled());
    EXPECT_TRUE(w->actSaveAll->Enabled());
    w->SelectTab(1, true);
    driver.Type(w->CurrentEditor(), u"y");
    w->actUndo->Execute();
    EXPECT_EQ(Caption(w, 1), "visit_counter");
    EXPECT_FALSE(w->actSave->Enabled());
    EXPECT_TRUE(w->actSaveAll->Enabled());  // the first tab is still modified
    w->SelectTab(0, true);
    w->actUndo->Execute();
    EXPECT_EQ(Caption(w, 0), "visit_greet");
    EXPECT_FALSE(w->actSaveAll->Enabled());
    w->Hide();
}

TEST_F(ScriptEditorTest, TheCloseQuestionSavesDiscardsOrKeeps) {
    TdlgScriptEditor* w = Window();
    w->OpenScript(CExoString("visit_counter"));
    Edit(w->File(0)->Editor, u"// edited\n");
    ASSERT_EQ(w->File(0)->Modified, 1);
    ModalScript script;
    const UString question = ToUString(FormatTlkString(67238, CExoString("visit_counter")).Text());
    script.Box(Match::Exact(question), Match::Any(), IDCANCEL);
    EXPECT_FALSE(w->CloseCurrentTab());
    EXPECT_EQ(w->TabCount(), 1);
    script.Box(Match::Exact(question), Match::Any(), IDYES);
    EXPECT_TRUE(w->CloseCurrentTab());
    script.VerifyAllUsed();
    EXPECT_EQ(ReadScript("visit_counter").rfind("// edited", 0), 0u);
    // Closing the last tab leaves one new unnamed tab.
    ASSERT_EQ(w->TabCount(), 1);
    EXPECT_TRUE(w->File(0)->Name.IsEmpty());
    EXPECT_EQ(frame->Caption().back(), u'*');

    // No closes without saving; an unnamed modified tab whose Save As is cancelled is kept.
    w->OpenScript(CExoString("visit_greet"));
    w->SelectTab(1, true);
    Edit(w->CurrentEditor(), u"junk");
    w->SelectTab(0, true);
    Edit(w->CurrentEditor(), u"junk");
    script.Box(Match::Contains(ToUString(Caption(w, 0).substr(0, 8))), Match::Any(), IDYES);
    CancelBrowser(script);
    script.Box(Match::Contains(u"visit_greet"), Match::Any(), IDNO);
    EXPECT_FALSE(w->CloseAll());
    script.VerifyAllUsed();
    EXPECT_EQ(w->TabCount(), 1);
    EXPECT_EQ(w->File(0)->Modified, 1);
    EXPECT_EQ(ReadScript("visit_greet").find("junk"), std::string::npos);
}

TEST_F(ScriptEditorTest, CompilesAndMarksTheErrorLine) {
    WriteScript("mod_err_mid", "void main()\n{\n    int n = 1\n    n = 2;\n}\n");
    TdlgScriptEditor* w = Window();
    w->OpenScript(CExoString("visit_greet"));
    const std::string before = plat::sys::GetCurrentDirectory();
    w->actCompile->Execute();
    EXPECT_FALSE(w->LastCompileFailed());
    EXPECT_NE(Page(w->seCompiler).find("Compile succeeded"), std::string::npos);
    EXPECT_TRUE(fs::exists(work + "/visit_greet.kcs"));

    w->SelectTab(w->OpenScript(CExoString("mod_err_mid")), true);
    w->actCompile->Execute();
    EXPECT_TRUE(w->LastCompileFailed());
    EXPECT_EQ(plat::sys::GetCurrentDirectory(), before);
    EXPECT_EQ(w->seCompiler->GetLineCount(), 2);
    EXPECT_NE(ToAnsi(w->seCompiler->GetLine(1)).find("mod_err_mid.kss("), std::string::npos);
    const std::string error = ToAnsi(w->seCompiler->GetLine(1));
    const size_t message = error.find("): ");
    ASSERT_NE(message, std::string::npos) << error;
    EXPECT_GT(error.size(), message + 3) << error;  // the sample talk table's text follows
    TSEdit* editor = w->CurrentEditor();
    EXPECT_EQ(editor->SpecialLine(), w->ErrorLine());
    EXPECT_GE(w->ErrorLine(), 2);
    EXPECT_EQ(editor->GetSelStartY(), w->ErrorLine());
    EXPECT_EQ(editor->GetSelEndX(), editor->GetLineLength(w->ErrorLine()));

    // Typing over the marked line takes the mark away, and so do undo and redo: the mark
    // belonged to the text as it was compiled.
    editor->EditReplaceSelection(u"    n = 3;");
    EXPECT_EQ(editor->SpecialLine(), -1);
    editor->EditUndo();
    EXPECT_EQ(editor->SpecialLine(), -1);
    w->actCompile->Execute();
    ASSERT_TRUE(w->LastCompileFailed());
    ASSERT_GE(editor->SpecialLine(), 0);
    editor->EditRedo();
    EXPECT_EQ(editor->SpecialLine(), -1);
}

TEST_F(ScriptEditorTest, ErrorTextsAreLocatedSafely) {
    WriteScript("mod_inc_bad", "void Broken()\n{\n    nothing here\n}\n");
    TdlgScriptEditor* w = Window();
    w->OpenScript(CExoString("visit_greet"));
    TSEdit* editor = w->CurrentEditor();
    struct Case {
        const char* text;
        int line;   // the error line read
        int mark;   // the line marked in the current tab; -1 none
    } cases[] = {
        {"visit_greet.kss(3): message", 2, 2},
        {"VISIT_GREET.KSS(99999): past the end", 99998, editor->GetLineCount() - 1},
        {"visit_greet.kss: no line", -1, -1},
        {"visit_greet.kss(x1): bad number", -1, -1},
        {"visit_greet.kss(99999999999): huge", -1, -1},
        {"no parentheses at all", -1, -1},
        {"../../evil.kss(2): outside", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor->BookmarkSpecialAssign(-1, false);
        w->LocateError(c.text);
        EXPECT_EQ(w->ErrorLine(), c.line);
        EXPECT_EQ(editor->SpecialLine(), c.mark);
        EXPECT_EQ(w->TabCount(), 1);
    }
    // An error inside an include opens the include's tab and marks it there.
    w->LocateError("mod_inc_bad.kss(3): message");
    ASSERT_EQ(w->TabCount(), 2);
    EXPECT_EQ(w->ActiveIndex(), 1);
    EXPECT_EQ(w->CurrentEditor()->SpecialLine(), 2);
    w->LocateError("mod_inc_bad.kss(2): again");
    EXPECT_EQ(w->TabCount(), 2);
    EXPECT_EQ(w->CurrentEditor()->SpecialLine(), 1);
}

// A condition script opened as an action script is compiled as what it is, without a question
// (the modal script would fail on any box); the tab keeps the kind.
TEST_F(ScriptEditorTest, AScriptOfTheOtherKindCompilesAsThatKind) {
    WriteScript("mod_cond", "int StartingConditional()\n{\n    return TRUE;\n}\n");
    TdlgScriptEditor* w = Window();
    w->OpenScript(CExoString("mod_cond"));
    ModalScript script;
    w->actCompile->Execute();
    EXPECT_EQ(w->File(0)->Kind, 1);
    EXPECT_FALSE(w->LastCompileFailed());
    w->actCompile->Execute();
    EXPECT_FALSE(w->LastCompileFailed());
    EXPECT_TRUE(script.Log().empty());

    // An include file, with neither entry point, fails as the kind its tab has.
    w->SelectTab(w->OpenScriptInTab(CExoString("visit_counter"), 0, true), true);
    w->actCompile->Execute();
    EXPECT_TRUE(w->LastCompileFailed());
    EXPECT_EQ(w->CurrentFile()->Kind, 0);
    EXPECT_NE(Page(w->seCompiler).find(ToAnsi(Tlk(623))), std::string::npos) << Page(w->seCompiler);
    EXPECT_TRUE(script.Log().empty());
    w->Free();
    window = nullptr;
    w = Window();

    // Started by a save, an include file fails silently.
    KRTOptions->AutoCompile = 1;
    w->ApplyOptions();
    w->SelectTab(w->OpenScriptInTab(CExoString("visit_counter"), 0, true), true);
    ASSERT_TRUE(w->Save());
    w->CompileAfterSave();
    EXPECT_EQ(w->File(0)->Kind, 0);
    EXPECT_TRUE(Blank(w->seCompiler));

    // The caller's own script keeps its kind: the failure is reported without a question.
    w->Free();
    window = nullptr;
    w = Window();
    w->OpenScriptInTab(CExoString("mod_cond"), 0, false);
    ASSERT_EQ(w->File(0)->CallersScript, 1);
    w->actCompile->Execute();
    EXPECT_TRUE(w->LastCompileFailed());
    EXPECT_EQ(w->File(0)->Kind, 0);
    EXPECT_NE(Page(w->seCompiler).find(ToAnsi(Tlk(623))), std::string::npos);
}

TEST_F(ScriptEditorTest, SaveAsChecksTheTypedName) {
    TdlgScriptEditor* w = Window();
    w->NewTab();
    ModalScript script;
    TypeInBrowser(script, "my script-1");
    script.Box(Match::Exact(Tlk(67085)), Match::Any(), IDNO);
    TypeInBrowser(script, "visit_greet");
    script.Box(Match::Contains(u"visit_greet"), Match::Any(), IDNO);  // overwrite? No: asked again
    TypeInBrowser(script, "visit_greet");
    script.Box(Match::Contains(u"visit_greet"), Match::Any(), IDCANCEL);
    EXPECT_FALSE(w->SaveAs());
    script.VerifyAllUsed();
    EXPECT_TRUE(w->File(0)->Name.IsEmpty());

    TypeInBrowser(script, "my script-1");
    script.Box(Match::Exact(Tlk(67085)), Match::Any(), IDYES);
    EXPECT_TRUE(w->SaveAs());
    script.VerifyAllUsed();
    EXPECT_EQ(Caption(w, 0), "myscript1");
    EXPECT_TRUE(fs::exists(work + "/myscript1.kss"));
    EXPECT_EQ(ScriptLeaves("myscript1"), 1);
    EXPECT_TRUE(w->Save());  // a second save: the pane is not told again
    EXPECT_EQ(ScriptLeaves("myscript1"), 1);
    // The tab's own name is refused.
    TypeInBrowser(script, "myscript1");
    script.Box(Match::Exact(Tlk(67255)), Match::Any(), IDOK);
    CancelBrowser(script);
    EXPECT_FALSE(w->SaveAs());
    script.VerifyAllUsed();

    // 16 characters are saved; one more is cut by the name rule.
    TypeInBrowser(script, "abcdefghijklmnop");
    EXPECT_TRUE(w->SaveAs());
    EXPECT_TRUE(fs::exists(work + "/abcdefghijklmnop.kss"));
    EXPECT_TRUE(w->ValidateScriptName(CExoString("abcdefghijklmnop")));
    script.Box(Match::Contains(u"abcdefghijklmnopq"), Match::Any(), IDOK);
    EXPECT_FALSE(w->ValidateScriptName(CExoString("abcdefghijklmnopq")));
    script.Box(Match::Exact(Tlk(67224)), Match::Any(), IDOK);
    EXPECT_FALSE(w->ValidateScriptName(CExoString("")));
    script.VerifyAllUsed();
}

TEST_F(ScriptEditorTest, AHostileNameNeverBecomesAPath) {
    TdlgScriptEditor* w = Window();
    ModalScript script;
    script.Box(Match::Any(), Match::Any(), IDOK);  // the script does not exist
    w->OpenScriptInTab(CExoString("../x"), 0, true);
    CancelBrowser(script);
    EXPECT_FALSE(w->Save());
    script.VerifyAllUsed();
    EXPECT_FALSE(fs::exists(fs::path(work).parent_path() / "x.kss"));
    EXPECT_FALSE(fs::exists(work + "/../x.kss"));
}

TEST_F(ScriptEditorTest, WriteFailuresAreReported) {
    TdlgScriptEditor* w = Window();
    ModalScript script;
    script.Box(Match::Contains(u"mod_blocked"), Match::Any(), IDOK);  // a new script
    w->OpenScript(CExoString("mod_blocked"));
    // A folder stands where the file would go.
    fs::create_directory(work + "/mod_blocked.kss");
    script.Box(Match::Exact(Tlk(67222)), Match::Exact(Tlk(63838)), IDOK);
    EXPECT_FALSE(w->Save());
    script.VerifyAllUsed();
    EXPECT_EQ(ScriptLeaves("mod_blocked"), 0);
}

TEST_F(ScriptEditorTest, SaveAllWritesEveryModifiedTabAndCompilesSilently) {
    KRTOptions->AutoCompile = 2;
    TdlgScriptEditor* w = Window();
    w->OpenScript(CExoString("visit_greet"));
    w->OpenScript(CExoString("mod_onload"));
    for (int tab : {0, 1}) {
        w->SelectTab(tab, true);
        Edit(w->CurrentEditor(), u"// saved by all\n");
    }
    frame->SetModified(0);
    ModalScript script;
    script.Box(Match::Exact(Tlk(67250)), Match::Exact(Tlk(67253)), IDOK);
    w->actSaveAll->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(KRTOptions->AutoCompile, 1);
    EXPECT_EQ(w->CompileOnSave(), 1);
    EXPECT_TRUE(fs::exists(work + "/visit_greet.kcs"));
    EXPECT_TRUE(fs::exists(work + "/mod_onload.kcs"));
    EXPECT_EQ(ReadScript("mod_onload").rfind("// saved by all", 0), 0u);
    EXPECT_FALSE(w->actSaveAll->Enabled());
    EXPECT_EQ(frame->Modified, 1);
}

TEST_F(ScriptEditorTest, TheSideBarListsTheSpecificationAndTheScript) {
    TdlgScriptEditor* w = Window();
    w->SelectTab(w->OpenScript(CExoString("visit_greet")), true);
    auto has = [](TListBox* list, const char16_t* text) { return list->Items().IndexOf(text) >= 0; };
    EXPECT_TRUE(has(w->lbFunctions, u"SpeakString"));  // from the identifier specification
    EXPECT_TRUE(has(w->lbConstants, u"SAMPLE_MAX_VISITS"));  // through the include
    EXPECT_TRUE(has(w->lbConstants, u"SAMPLE_GREETING"));
    EXPECT_TRUE(has(w->lbVariables, u"oSelf"));
    EXPECT_EQ(w->lbTemplates->Items().Count(), 2);

    w->lbFunctions->SetItemIndex(w->lbFunctions->Items().IndexOf(u"SpeakString"));
    w->lbFunctions->OnClick(w->lbFunctions);
    EXPECT_EQ(ToAnsi(w->seHelp->GetLine(0)), "// Makes the caller say the text, after the delay in seconds.");
    EXPECT_EQ(ToAnsi(w->seHelp->GetLine(2)), "void SpeakString(string sText, float fDelay = 0.0)");

    // The filter ignores case and clearing it restores the list.
    const int all = w->lbConstants->Items().Count();
    w->pcShortcuts->SetActivePage(w->tsConstants);
    w->eFilter->SetText(u"SAMPLE_");
    w->actFilter->Execute();
    const int upper = w->lbConstants->Items().Count();
    w->eFilter->SetText(u"sample_");
    w->actFilter->Execute();
    EXPECT_EQ(w->lbConstants->Items().Count(), upper);
    EXPECT_GE(upper, 3);
    EXPECT_LT(upper, all);
    w->eFilter->SetText(u"");
    w->actFilter->Execute();
    EXPECT_EQ(w->lbConstants->Items().Count(), all);
}

TEST_F(ScriptEditorTest, ContextHelpOpensEncodedPagesOnlyWithABase) {
    plat::testkit::ShellRecorder shell;
    TdlgScriptEditor* w = Window();
    w->SelectTab(w->OpenScript(CExoString("visit_greet")), true);
    w->OpenContextHelp("final.html#", "SpeakString");
    EXPECT_TRUE(shell.Opened().empty());  // no base set
    KRTOptions->HelpBase = "https://help.example/krscript/";
    w->Show();
    driver.ProcessMessages();
    w->OpenContextHelp("templatefinal.html#", "a b#\"<x>");
    uint16_t key = VK_F1;
    w->lbVariables->OnKeyDown(w->lbVariables, key, 0);
    w->Hide();
    EXPECT_EQ(shell.Opened(), (std::vector<std::string>{"https://help.example/krscript/templatefinal.html#a%20b%23%22%3Cx%3E",
                                                         "https://help.example/krscript/"}));
}

TEST_F(ScriptEditorTest, SearchFindsReplacesAndSearchesFiles) {
    TdlgScriptEditor* w = Window();
    w->SelectTab(w->OpenScript(CExoString("visit_greet")), true);
    TSEdit* editor = w->CurrentEditor();
    editor->AddLine(u"// unsaved CountVisit note");
    search->cbFind->SetText(u"CountVisit");
    search->xbWholeWord->SetChecked(true);
    search->rbFindInOpenFiles->SetChecked(true);
    w->FindInFiles();
    ASSERT_EQ(w->SearchResults().size(), 2u);
    EXPECT_EQ(ToAnsi(w->seSearch->GetLine(0)).rfind("visit_greet (7): ", 0), 0u);
    search->rbFindInAllFiles->SetChecked(true);
    w->FindInFiles();
    ASSERT_EQ(w->SearchResults().size(), 2u);  // the saved greeting and the include's definition
    // Double-clicking a result of a script that is not open opens it at that line.
    int utilRow = -1;
    for (size_t i = 0; i < w->SearchResults().size(); ++i)
        if (w->SearchResults()[i].Name == CResRef("visit_counter")) utilRow = static_cast<int>(i);
    ASSERT_GE(utilRow, 0);
    w->seSearch->SetCaretXY({0, utilRow});
    w->seSearch->OnDblClick(w->seSearch);
    EXPECT_EQ(w->TabCount(), 2);
    EXPECT_EQ(w->CurrentEditor()->GetCaretXY().Y, w->SearchResults()[static_cast<size_t>(utilRow)].Line);

    // Replace with prompt over every hit: Yes, No, then Cancel.
    w->SelectTab(0, true);
    editor->SetText(u"a x\nb x\nc x\nd x\n");
    editor->SetCaretXY({0, 0});
    search->SetReplaceMode(true);
    search->cbFind->SetText(u"x");
    search->cbReplace->SetText(u"y");
    search->xbPrompt->SetChecked(true);
    search->xbReplaceAll->SetChecked(true);
    ModalScript script;
    const UString ask = ToUString(FormatTlkString(67237, CExoString("x")).Text());
    script.Box(Match::Exact(ask), Match::Any(), IDYES);
    script.Box(Match::Exact(ask), Match::Any(), IDNO);
    script.Box(Match::Exact(ask), Match::Any(), IDCANCEL);
    w->actSearchAgain->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(editor->GetLine(0), u"a y");
    EXPECT_EQ(editor->GetLine(1), u"b x");
    EXPECT_EQ(editor->GetLine(2), u"c x");
    // Find past the last hit asks to wrap; Yes starts again at the top.
    search->SetReplaceMode(false);
    editor->SetCaretXY({0, 3});
    editor->SetCaretXY({3, 3});
    const UString wrap = ToUString(FormatTlkString(67236, CExoString("x"), GetTlkString(67234)).Text());
    script.Box(Match::Exact(wrap), Match::Exact(Tlk(67233)), IDYES);
    w->actSearchAgain->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(editor->GetSelStartY(), 1);
    // The history moves a repeated text to the top, ignoring case.
    plat::rtl::TStringList history;
    for (const char16_t* text : {u"one", u"two", u"ONE"}) TdlgScriptSearch::AddToHistory(text, history);
    ASSERT_EQ(history.Count(), 2);
    EXPECT_EQ(history.Get(0), u"ONE");
    EXPECT_EQ(history.Get(1), u"two");
}

// Two windows use the one search dialog: what the first searched is the second's history.
TEST_F(ScriptEditorTest, EveryWindowSharesTheOneSearchDialog) {
    TdlgScriptEditor* first = Window();
    first->SelectTab(first->OpenScript(CExoString("visit_greet")), true);
    ModalScript script;
    script.Form("dlgScriptSearch", Match::Any(), [](TForm& form, Driver& drv) {
        auto& dlg = static_cast<TdlgScriptSearch&>(form);
        EXPECT_FALSE(dlg.cbReplace->Visible());
        for (const std::string& fault : plat::ui::LayoutFaults(dlg)) ADD_FAILURE() << "find: " << fault;
        dlg.cbFind->SetText(u"SpeakString");
        drv.Click(dlg.bGo);
    });
    first->actFind->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(first->CurrentEditor()->GetSelectedText(), u"SpeakString");
    auto* second = new TdlgScriptEditor(frame);
    second->SelectTab(second->OpenScript(CExoString("visit_counter")), true);
    script.Form("dlgScriptSearch", Match::Any(), [](TForm& form, Driver& drv) {
        auto& dlg = static_cast<TdlgScriptSearch&>(form);
        EXPECT_EQ(dlg.cbFind->Items().Count(), 1);
        EXPECT_EQ(dlg.cbFind->Items().Get(0), u"SpeakString");
        // With the Replace box the buttons stay clear of the Conditions box.
        for (const std::string& fault : plat::ui::LayoutFaults(dlg)) ADD_FAILURE() << "replace: " << fault;
        EXPECT_TRUE(dlg.xbReplaceAll->Showing() && dlg.gbReplace->Width() > 100);
        drv.Screenshot(&dlg, "replace");
        drv.Click(dlg.bCancel);
    });
    second->actReplace->Execute();
    script.VerifyAllUsed();
    second->Free();
}

TEST_F(ScriptEditorTest, BookmarksAreNumberedListedMovedAndJumpedTo) {
    TdlgScriptEditor* w = Window();
    w->SelectTab(w->OpenScript(CExoString("visit_greet")), true);
    w->OpenScript(CExoString("visit_counter"));
    w->Show();
    driver.ProcessMessages();
    TSEdit* editor = w->CurrentEditor();
    for (int line : {1, 3, 5}) {
        editor->SetCaretXY({0, line});
        w->actToggleBookmark->Execute();
    }
    EXPECT_EQ(w->File(0)->Bookmarks, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w->seBookmarks->GetLineCount(), 3);
    EXPECT_EQ(ToAnsi(w->seBookmarks->GetLine(1)).rfind("1: line 4: ", 0), 0u);
    editor->SetCaretXY({0, 3});
    w->actToggleBookmark->Execute();
    EXPECT_EQ(w->File(0)->Bookmarks, (std::vector<int>{0, 2}));
    EXPECT_EQ(w->seBookmarks->GetLineCount(), 2);

    // Ctrl+Shift+0 sets bookmark 10, again elsewhere moves it, on its line removes it; an extra Alt does nothing.
    driver.Focus(editor);
    editor->SetCaretXY({0, 2});
    driver.Key(editor, '0', ssCtrl | ssShift);
    EXPECT_EQ(editor->BookmarkGetLine(10), 2);
    driver.Key(editor, '0', ssCtrl | ssShift | ssAlt);
    editor->SetCaretXY({0, 6});
    driver.Key(editor, '0', ssCtrl | ssShift);
    EXPECT_EQ(editor->BookmarkGetLine(10), 6);
    EXPECT_EQ(ToAnsi(w->seBookmarks->GetLine(2)).rfind("10: line 7: ", 0), 0u);
    editor->SetCaretXY({0, 0});
    driver.Key(editor, '0', ssCtrl | ssAlt);
    EXPECT_EQ(editor->GetCaretXY().Y, 0);
    driver.Key(editor, '0', ssCtrl);
    EXPECT_EQ(editor->GetCaretXY().Y, 6);
    // Typing on a bookmarked line rewrites its page line; lines inserted above move it.
    editor->SetCaretXY({0, 6});
    driver.Type(editor, u"Q");
    EXPECT_NE(ToAnsi(w->seBookmarks->GetLine(2)).find("Q"), std::string::npos);
    editor->SetCaretXY({0, 0});
    driver.Key(editor, VK_RETURN);
    EXPECT_EQ(ToAnsi(w->seBookmarks->GetLine(2)).rfind("10: line 8: ", 0), 0u);
    editor->SetCaretXY({0, 6});
    driver.Key(editor, '0', ssCtrl | ssShift);
    driver.Key(editor, '0', ssCtrl | ssShift);
    EXPECT_EQ(editor->BookmarkGetLine(10), -1);
    // Another tab shows its own (none); the page's double-click jumps.
    w->SelectTab(1, true);
    EXPECT_TRUE(Blank(w->seBookmarks));
    w->SelectTab(0, true);
    ASSERT_EQ(w->seBookmarks->GetLineCount(), 2);
    editor->SetCaretXY({0, 0});
    w->seBookmarks->SetCaretXY({0, 1});
    w->seBookmarks->OnDblClick(w->seBookmarks);
    EXPECT_EQ(editor->GetCaretXY().Y, editor->BookmarkGetLine(2));
    w->Hide();
}

TEST_F(ScriptEditorTest, MatchBraceSkipsNestedPairs) {
    TdlgScriptEditor* w = Window();
    w->NewTab();
    TSEdit* editor = w->CurrentEditor();
    editor->SetText(u"f(a(b), \"(\"\n  c)) x\n");
    struct Case {
        TSEditPoint from, to;
    } cases[] = {
        {{1, 0}, {4, 1}},   // skips "(b)" and counts the "(" in the string like any other
        {{4, 1}, {1, 0}},
        {{0, 0}, {0, 0}},   // no bracket: nothing
    };
    for (const Case& c : cases) {
        editor->SetCaretXY(c.from);
        w->MatchBrace();
        EXPECT_EQ(editor->GetCaretXY().X, c.to.X);
        EXPECT_EQ(editor->GetCaretXY().Y, c.to.Y);
    }
}

TEST_F(ScriptEditorTest, TheSampleTalkTableNamesEveryCompilerError) {
    std::vector<uint32_t> codes;
    for (uint32_t c = 560; c <= 631; ++c) codes.push_back(c);
    for (uint32_t c = 1594; c <= 1603; ++c) codes.push_back(c);
    for (uint32_t c : {3741u, 3742u, 3752u, 4834u, 4835u, 4836u, 4855u, 5182u, 5183u, 5184u, 6804u, 6805u, 6823u,
                       9081u, 9082u, 9083u, 10407u, 40104u})
        codes.push_back(c);
    for (uint32_t code : codes) EXPECT_NE(GetTlkString(code).GetLength(), 0) << code;
}

// Functions and constants a script declares show bold beside the engine's, also once filtered.
TEST_F(ScriptEditorTest, TheScriptsOwnDeclarationsAreBold) {
    WriteScript("mod_bold", "// Says hello.\nvoid SayHello(string sText);\nconst int BOLD_LIMIT = 2;\n"
                            "void main()\n{\n}\n");
    TdlgScriptEditor* w = Window();
    w->SelectTab(w->OpenScript(CExoString("mod_bold")), true);
    auto styleOf = [](TListBox* list, const char16_t* name) {
        const int index = list->Items().IndexOf(name);
        return index < 0 ? -1 : static_cast<int>(list->ItemStyle(index));
    };
    EXPECT_EQ(styleOf(w->lbFunctions, u"SayHello"), fsBold);
    EXPECT_EQ(styleOf(w->lbFunctions, u"SpeakString"), 0);
    EXPECT_EQ(styleOf(w->lbConstants, u"BOLD_LIMIT"), fsBold);
    EXPECT_EQ(styleOf(w->lbConstants, u"DEFAULT_DELAY"), 0);
    w->eFilter->SetText(u"s");
    w->actFilter->Execute();
    EXPECT_EQ(styleOf(w->lbFunctions, u"SayHello"), fsBold);
    EXPECT_EQ(styleOf(w->lbFunctions, u"SpeakString"), 0);
}

// Once nothing is left to ask about, the window closes its remaining tabs out of sight.
TEST_F(ScriptEditorTest, CloseAllHidesTheWindowOnceNothingIsModified) {
    TdlgScriptEditor* w = Window();
    for (const char* name : {"visit_greet", "visit_counter", "mod_onload"}) w->OpenScript(CExoString(name));
    for (int tab : {0, 1}) {
        w->SelectTab(tab, true);
        Edit(w->CurrentEditor(), u"// changed\n");
    }
    w->Show();
    driver.ProcessMessages();
    std::vector<std::string> atHide;
    w->OnHide = [&](TObject*) {
        for (int i = 0; i < w->TabCount(); ++i) atHide.push_back(Caption(w, i));
    };
    ModalScript script;
    script.Box(Match::Contains(u"visit_greet"), Match::Any(), IDNO);
    script.Box(Match::Contains(u"visit_counter"), Match::Any(), IDNO);
    EXPECT_TRUE(w->CloseAll());
    script.VerifyAllUsed();
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(atHide, (std::vector<std::string>{"mod_onload"}));  // hidden before the unmodified tab closed
    EXPECT_EQ(w->TabCount(), 1);
    EXPECT_TRUE(w->File(0)->Name.IsEmpty());
    // Cancelled, the window stays in view.
    Edit(w->CurrentEditor(), u"x");
    w->Show();
    script.Box(Match::Any(), Match::Any(), IDCANCEL);
    EXPECT_FALSE(w->CloseAll());
    script.VerifyAllUsed();
    EXPECT_TRUE(w->Visible());
    w->OnHide = nullptr;
    w->Hide();
}

// The window as its command opens it, with only its new unnamed tab: closing it asks nothing and
// is allowed, however the new tab that replaces the closed one is placed in memory.
TEST_F(ScriptEditorTest, CloseAllClosesTheWindowWithOnlyItsNewTab) {
    TdlgScriptEditor* w = Window();
    for (int round = 0; round < 3; ++round) {
        w->Show();
        driver.ProcessMessages();
        ASSERT_EQ(w->TabCount(), 1);
        ASSERT_TRUE(w->File(0)->Name.IsEmpty());
        ModalScript script;
        EXPECT_TRUE(w->CloseAll()) << "round " << round;
        script.VerifyAllUsed();
        EXPECT_FALSE(w->Visible()) << "round " << round;
        EXPECT_EQ(w->TabCount(), 1);
        w->Hide();
    }
}

// The window keeps one Options dialog for every use of its command.
TEST_F(ScriptEditorTest, TheOptionsDialogBelongsToTheWindow) {
    TdlgScriptEditor* w = Window();
    w->NewTab();
    EXPECT_EQ(w->dlgOptions, nullptr);
    std::vector<TForm*> shown;
    ModalScript script;
    for (int i = 0; i < 2; ++i) {
        script.Form("TdlgOptions", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dlg = static_cast<TdlgOptions&>(form);
            shown.push_back(&form);
            EXPECT_EQ(dlg.pcOptions->ActivePage(), dlg.tsScriptEditor);
            d.Click(dlg.bCancel);
        });
    }
    w->actOptions->Execute();
    w->actOptions->Execute();
    script.VerifyAllUsed();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(static_cast<TForm*>(w->dlgOptions), shown[0]);
    EXPECT_EQ(w->dlgOptions->Owner(), w);
}

// Dragging the split between the editor and the pages keeps 165 pixels for the editor.
// At the window's own size every tool button can be seen and clicked, above the editor (the
// window widens for the tool bar's one row as far as the screen allows); the filter box and
// every shortcut tab show whole.
TEST_F(ScriptEditorTest, EveryToolButtonFitsTheToolBarAtTheDefaultSize) {
    TdlgScriptEditor* w = Window();
    w->Show();
    driver.ProcessMessages();
    ASSERT_GE(w->ClientWidth(), 760);
    const TRect client = w->tbTools->ClientRect();
    ASSERT_GT(w->tbTools->ButtonCount(), 0);
    for (int i = 0; i < w->tbTools->ButtonCount(); ++i) {
        TToolButton* b = w->tbTools->Buttons(i);
        const TRect r = b->BoundsRect();
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom)
            << b->Name() << " at " << r.Left << "," << r.Top << "-" << r.Right << "," << r.Bottom;
    }
    EXPECT_GE(w->pcEditor->Top(), w->tbTools->Top() + w->tbTools->Height());
    for (const std::string& fault : plat::ui::LayoutFaults(*w)) ADD_FAILURE() << fault;
    w->Hide();
}

TEST_F(ScriptEditorTest, TheSplitKeepsTheEditorAtLeast165PixelsHigh) {
    TdlgScriptEditor* w = Window();
    w->NewTab();
    w->SetBounds(10, 10, 760, 560);
    w->Show();
    driver.ProcessMessages();
    EXPECT_EQ(w->sHorizontalSplitter->MinSize(), 96);
    EXPECT_EQ(w->sVerticalSplitter->MinSize(), 190);
    const int total = w->pTopPanel->Height() + w->pBottomPanel->Height();
    ASSERT_GT(total, 165 + 96);
    ASSERT_GT(w->sHorizontalSplitter->UserDrag(-(total)), 0);  // as far up as the splitter goes
    EXPECT_EQ(w->pTopPanel->Height(), 165);
    EXPECT_EQ(w->pTopPanel->Height() + w->pBottomPanel->Height(), total);
    // A drag that leaves the editor more room is kept as dragged.
    const int bottom = w->pBottomPanel->Height();
    ASSERT_GT(w->sHorizontalSplitter->UserDrag(40), 0);
    EXPECT_EQ(w->pBottomPanel->Height(), bottom - 40);
    w->Hide();
}

// The right button on a tab's editor opens the edit menu, whose commands work on that editor.
TEST_F(ScriptEditorTest, TheEditPopupWorksOnTheEditorItOpenedOn) {
    TdlgScriptEditor* w = Window();
    w->SelectTab(w->OpenScript(CExoString("visit_greet")), true);
    w->Show();
    driver.ProcessMessages();
    TSEdit* editor = w->CurrentEditor();
    editor->SetCaretXY({0, 0});
    ModalScript script;
    script.Popup("pmEdit", "miSelectAll");
    driver.MouseDown(editor, mbRight, 0, 20, 10);
    script.VerifyAllUsed();
    EXPECT_FALSE(w->actCut->Enabled());  // nothing was selected when it opened
    EXPECT_FALSE(w->actEditDelete->Enabled());
    EXPECT_FALSE(w->actUndo->Enabled());
    EXPECT_TRUE(w->actEditSelectAll->Enabled());
    EXPECT_EQ(editor->GetSelStartY(), 0);
    EXPECT_EQ(editor->GetSelEndY(), editor->GetLineCount() - 1);
    script.Popup("pmEdit", "miDelete");
    driver.MouseDown(editor, mbRight, 0, 20, 10);
    script.VerifyAllUsed();
    EXPECT_TRUE(w->actCut->Enabled());
    EXPECT_TRUE(w->actCopy->Enabled());
    EXPECT_TRUE(Blank(editor));
    EXPECT_EQ(Caption(w, 0), "visit_greet*");
    // Undo is offered now and takes the deletion back.
    script.Popup("pmEdit", "miUndo");
    driver.MouseDown(editor, mbRight, 0, 20, 10);
    script.VerifyAllUsed();
    EXPECT_NE(Page(editor).find("CountVisit(oSelf)"), std::string::npos);
    EXPECT_EQ(Caption(w, 0), "visit_greet");
    w->Hide();
}

// Open lists the scripts only, several at once; each opens in a tab and the last becomes active.
TEST_F(ScriptEditorTest, OpenBringsSeveralChosenScriptsIntoTabs) {
    TdlgScriptEditor* w = Window();
    w->NewTab();
    ModalScript script;
    script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver& drv) {
        auto& dlg = static_cast<TdlgResOpen&>(form);
        EXPECT_FALSE(dlg.cbResType->Enabled());
        TListItems& items = dlg.lvResources->Items();
        bool first = true;
        for (int i = 0; i < items.Count(); ++i) {
            const std::string name = ToAnsi(items[i]->Caption());
            if (name != "visit_counter" && name != "mod_onload") continue;
            drv.SelectItem(items[i], first ? 0 : ssCtrl);
            first = false;
        }
        dlg.cbResRef->SetText(u"");
        drv.Click(dlg.bOK);
    });
    w->actOpen->Execute();
    script.VerifyAllUsed();
    ASSERT_EQ(w->TabCount(), 3);
    EXPECT_EQ(Caption(w, 1), "mod_onload");
    EXPECT_EQ(Caption(w, 2), "visit_counter");
    EXPECT_EQ(w->ActiveIndex(), 2);
    // Cancelled, nothing opens.
    CancelBrowser(script);
    w->actOpen->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(w->TabCount(), 3);
}

// Two scripts that include each other: the loop is written on the Help page every time and boxed
// once until the next re-read of the current script.
TEST_F(ScriptEditorTest, AnIncludeLoopIsBoxedOnceUntilTheNextReparse) {
    WriteScript("mod_loop_a", "#include \"mod_loop_b\"\nconst int LOOP_A = 1;\nvoid main()\n{\n}\n");
    WriteScript("mod_loop_b", "#include \"mod_loop_a\"\nconst int LOOP_B = 2;\n");
    TdlgScriptEditor* w = Window();
    ModalScript script;
    script.Box(Match::Exact(Tlk(67230)), Match::Exact(Tlk(63840)), IDOK);
    w->SelectTab(w->OpenScript(CExoString("mod_loop_a")), true);
    script.VerifyAllUsed();
    EXPECT_NE(Page(w->seHelp).find(ToAnsi(Tlk(67229))), std::string::npos);
    EXPECT_EQ(w->pcInfo->ActivePage(), w->tsHelp);
    EXPECT_GE(w->lbConstants->Items().IndexOf(u"LOOP_A"), 0);
    EXPECT_GE(w->lbConstants->Items().IndexOf(u"LOOP_B"), 0);
    // A second script with the loop: on the Help page again, no second box.
    w->seHelp->DeleteAll();
    w->OpenScript(CExoString("mod_loop_b"));
    EXPECT_FALSE(Blank(w->seHelp));
    EXPECT_EQ(script.Log().size(), 1u);
    // Re-reading the current script boxes it once more.
    script.Box(Match::Exact(Tlk(67230)), Match::Exact(Tlk(63840)), IDOK);
    w->actShortcutsReparse->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(script.Log().size(), 2u);
}

// A condition tab holding an action script: compiled as an action script, without a question.
TEST_F(ScriptEditorTest, AnActionScriptInAConditionTabCompilesAsAnActionScript) {
    TdlgScriptEditor* w = Window();
    w->SelectTab(w->OpenScriptInTab(CExoString("visit_greet"), 1, true), true);
    ASSERT_EQ(w->File(0)->CallersScript, 0);
    ModalScript script;
    w->actCompile->Execute();
    EXPECT_TRUE(script.Log().empty());
    EXPECT_FALSE(w->LastCompileFailed());
    EXPECT_EQ(w->File(0)->Kind, 0);
    EXPECT_TRUE(fs::exists(work + "/visit_greet.kcs"));
}

}  // namespace
