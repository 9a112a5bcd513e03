// The main window's module commands on the sample game: Options applying the settings on
// OK only, Build Module and the kept Build check, Verify On Save, the conversation editor
// from the menu and from a placed creature, door and placeable, the faction and journal
// editors' modified marks, the welcome dialog's choices at start-up, the website item, and
// the Build dialog's calls reaching their targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>
#include <string>

#include "build/buildhost.h"
#include "verify/verifymodule.h"
#include "conversationeditor/conversationhost.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "dialogs/dlgwizard.h"
#include "frame/framaininventory.h"
#include "frame/frmifoprop.h"
#include "services/dlgprogress.h"
#include "modulefixture.h"
#include "module/module.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/fakes.h"
#include "plotforms/factioneditor.h"
#include "plotforms/journaleditor.h"
#include "script/editor/dlgscripteditor.h"
#include "options/dlgoptions.h"
#include "options/dlgwelcome.h"
#include "services/krtoptions.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ModuleCommands : public krtest::ModuleFrameTest {
protected:
    void TearDown() override {
        if (frame) {
            for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
            frame->SetModified(0);
        }
        ModuleFrameTest::TearDown();
    }
    // Closes the Build dialog once its Build has run.
    static void CloseBuildWhenDone(ModalScript& script, bool* shown = nullptr) {
        script.Form("TdlgVerifyModule", Match::Any(), [shown](TForm& form, Driver& d) {
            if (shown) *shown = true;
            d.Click(static_cast<TdlgVerifyModule&>(form).bDone);
        });
    }
    // The sample talk names a quest the journal lacks: the question is answered with Yes.
    static void AnswerQuestQuestion(ModalScript& script) {
        script.Form("dlgConfirmation", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(static_cast<TControl*>(form.FindComponent("bYes")));
        });
    }
    static void CloseScriptEditor(ModalScript& script, bool* shown = nullptr) {
        script.Form("TdlgScriptEditor", Match::Any(), [shown](TForm& form, Driver&) {
            if (shown) *shown = true;
            static_cast<TdlgScriptEditor&>(form).actCancel->Execute();
        });
    }
    static void Answer(ModalScript& script, const char* form, TModalResult result) {
        script.Form(form, Match::Any(), [result](TForm& f, Driver&) { f.SetModalResult(result); });
    }
};

TEST_F(ModuleCommands, OptionsStoresTheLayoutFirstAndAppliesTheSettingsOnlyOnOk) {
    StartShownWithSampleModule();
    EXPECT_TRUE(frame->actOptions->Enabled());
    for (const TModalResult answer : {mrCancel, mrOk}) {
        SCOPED_TRACE(answer == mrOk ? "OK" : "Cancel");
        KRTOptions->ContentsWidth = -7;
        KRTOptions->WebsiteAddress.clear();
        frame->UpdateWebsiteItem();
        ModalScript script;
        script.Form("TdlgOptions", Match::Any(), [&](TForm& form, Driver&) {
            // The layout reached the settings before the dialog showed.
            EXPECT_EQ(KRTOptions->ContentsWidth, frame->fraInventory->Width());
            KRTOptions->WebsiteAddress = "https://korvessa.example/module-help";
            form.SetModalResult(answer);
        });
        frame->actOptions->Execute();
        EXPECT_EQ(frame->miHelpWebsite->Visible(), answer == mrOk);
    }
}

TEST_F(ModuleCommands, AnotherEditingLanguageRenamesTheContentsPane) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    ASSERT_NE(frame->AreaViewer, nullptr);
    auto* creature = (*frame->AreaViewer->GetInstanceFile()->GetInstanceList(kInstanceCreature))[0]->AsCreature();
    ASSERT_NE(creature, nullptr);
    constexpr int32_t kFrench = 1;
    creature->FirstName.AddString(kFrench, CExoString("Loup gris"), 0);
    TfraMainInventory& pane = *frame->fraInventory;
    TTreeNode* group = pane.FindGroupNode(pane.FindAreaNode(CResRef("kr_clearing")), kInstanceCreature);
    ASSERT_NE(group, nullptr);
    auto leafTexts = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < group->Count(); ++i) texts.push_back(ToAnsi(group->Item(i)->Text()));
        return texts;
    };
    const std::vector<std::string> before = leafTexts();
    EXPECT_EQ(std::count(before.begin(), before.end(), "Loup gris"), 0);

    ModalScript script;
    script.Form("TdlgOptions", Match::Any(), [&](TForm& form, Driver&) {
        KRTOptions->UseDefault = false;
        KRTOptions->LanguageID = kFrench;
        form.SetModalResult(mrOk);
    });
    frame->actOptions->Execute();
    const std::vector<std::string> texts = leafTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Loup gris"), 1) << ::testing::PrintToString(texts);
}

TEST_F(ModuleCommands, BuildModuleAndTheKeptBuildCheck) {
    StartFrame();
    EXPECT_FALSE(frame->RunBuildCheck(true));
    EXPECT_EQ(frame->BuildDialog, nullptr);
    CloseFrame();

    StartShownWithSampleModule();
    ASSERT_TRUE(frame->actVerifyModule->Enabled());
    {
        ModalScript script;
        bool shown = false;
        CloseBuildWhenDone(script, &shown);
        frame->actVerifyModule->Execute();
        EXPECT_TRUE(shown);
    }
    // Build Module keeps nothing.
    EXPECT_EQ(frame->BuildDialog, nullptr);

    // Run at once: shown without modality, run and hidden again.
    const int components = frame->ComponentCount();
    frame->RunBuildCheck(true);
    ASSERT_NE(frame->BuildDialog, nullptr);
    EXPECT_FALSE(frame->BuildDialog->Visible());
    EXPECT_GT(frame->BuildDialog->lbResults->Items().Count(), 0);
    // The next check frees the kept dialog and keeps the new one.
    {
        ModalScript script;
        CloseBuildWhenDone(script);
        frame->RunBuildCheck(false);
    }
    ASSERT_NE(frame->BuildDialog, nullptr);
    EXPECT_EQ(frame->ComponentCount(), components + 1);
    // Shutdown frees it and clears the pointer.
    frame->SetModified(0);
    frame->Shutdown();
    EXPECT_EQ(frame->BuildDialog, nullptr);
    frame->Hide();
    frame->Free();
    frame = nullptr;
}

TEST_F(ModuleCommands, VerifyOnSaveRunsTheCheckAndTheSaveGoesOn) {
    StartShownWithSampleModule();
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify);
        frame->FreeBuildDialog();
        KRTOptions->VerifyOnSave = verify;
        KRTOptions->CreateBackupModules = false;
        frame->SetModified(1);
        EXPECT_TRUE(frame->SaveModule());
        EXPECT_EQ(frame->Modified, 0);
        EXPECT_EQ(frame->BuildDialog != nullptr, verify);
    }
}

TEST_F(ModuleCommands, ConversationEditorKeepsOrRestoresTheModifiedMark) {
    StartShownWithSampleModule();
    struct Case {
        int32_t before;
        bool saves;
        int32_t after;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, false, 1}, Case{0, true, 1}}) {
        SCOPED_TRACE(std::to_string(c.before) + (c.saves ? " saves" : " closes"));
        frame->SetModified(c.before);
        ModalScript script;
        bool shown = false;
        script.Form("TdlgConversationEditor", Match::Any(), [&](TForm& form, Driver&) {
            shown = true;
            // The mark stays what it was while the editor is open.
            EXPECT_EQ(frame->Modified, c.before);
            // A new conversation is open.
            EXPECT_GE(static_cast<TdlgConversationEditor&>(form).FileTabCount(), 1);
            if (c.saves) g_pConversationHost->SetModified();
            form.SetModalResult(mrCancel);
        });
        frame->actEditorConversation->Execute();
        EXPECT_TRUE(shown);
        EXPECT_EQ(frame->Modified, c.after);
    }
    // The named conversation opens, and its name comes back.
    frame->SetModified(0);
    ModalScript script;
    AnswerQuestQuestion(script);
    script.Form("TdlgConversationEditor", Match::Any(), [&](TForm& form, Driver&) {
        auto& editor = static_cast<TdlgConversationEditor&>(form);
        EXPECT_NE(editor.FindTab(CExoString("kr_sample_talk")), nullptr);
        form.SetModalResult(mrCancel);
    });
    // The cleared quest changed the talk; its save question is answered No.
    script.Dlg(Match::Contains(u"kr_sample_talk"), mrNo);
    EXPECT_EQ(frame->OpenConversationEditor(CExoString("kr_sample_talk")), CExoString("kr_sample_talk"));
}

TEST_F(ModuleCommands, PlacedObjectsEditTheirConversation) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    TfrmViewerArea* viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    TGITFile* instances = viewer->GetInstanceFile();
    // Nothing selected: nothing opens.
    viewer->SelectionList.clear();
    EXPECT_FALSE(viewer->EditConversation());
    for (const int32_t kind : {1, 8, 9}) {
        SCOPED_TRACE(kind);
        TInstanceList* list = instances->GetInstanceList(kind);
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->empty());
        TKRBase* object = (*list)[0].get();
        CResRef* conversation = nullptr;
        if (kind == 1) conversation = &dynamic_cast<TKRCreatureInstance*>(object)->Conversation;
        if (kind == 8) conversation = &dynamic_cast<TKRDoorInstance*>(object)->Conversation;
        if (kind == 9) conversation = &dynamic_cast<TKRPlaceableInstance*>(object)->Conversation;
        *conversation = CResRef();
        viewer->SelectionList.assign(1, object);
        // The editor starts on a new conversation; the designer opens the sample talk into it.
        ModalScript script;
        script.Form("TdlgConversationEditor", Match::Any(), [&](TForm& form, Driver&) {
            auto& editor = static_cast<TdlgConversationEditor&>(form);
            EXPECT_EQ(editor.FindTab(CExoString("kr_sample_talk")), nullptr);
            editor.OpenFile(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")), CExoString("kr_hollow_talk"),
                            CExoString());
            form.SetModalResult(mrCancel);
        });
        EXPECT_TRUE(viewer->EditConversation());
        // The editor's first conversation is the new one, never saved: the object names nothing
        // rather than a file that does not exist.
        EXPECT_TRUE(CExoString(*conversation).IsEmpty());
    }
}

TEST_F(ModuleCommands, FactionAndJournalEditorsMarkTheModuleModifiedOnOk) {
    StartShownWithSampleModule();
    struct Case {
        TAction* action;
        const char* form;
        TModalResult answer;
        int32_t after;
    };
    for (const Case c : {Case{frame->actEditorFaction, "TdlgFactionEditor", mrOk, 1},
                         Case{frame->actEditorFaction, "TdlgFactionEditor", mrCancel, 0},
                         Case{frame->actJournalEdit, "TdlgJournalEditor", mrOk, 1},
                         Case{frame->actJournalEdit, "TdlgJournalEditor", mrCancel, 0}}) {
        SCOPED_TRACE(std::string(c.form) + (c.answer == mrOk ? " OK" : " Cancel"));
        frame->SetModified(0);
        ModalScript script;
        Answer(script, c.form, c.answer);
        c.action->Execute();
        EXPECT_EQ(frame->Modified, c.after);
    }
    // The script editor opens and leaves the mark to itself.
    frame->SetModified(0);
    ModalScript script;
    CloseScriptEditor(script);
    frame->actEditorScript->Execute();
    EXPECT_EQ(frame->Modified, 0);
}

TEST_F(ModuleCommands, WelcomeDialogAtStartUp) {
    // Off in the settings: no dialog.
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    EXPECT_EQ(frame->Module, nullptr);
    CloseFrame();

    struct Case {
        const char* name;
        std::function<void(TdlgWelcome&, Driver&)> choose;
        bool opened;
    };
    const std::string sample = UserModule("kr_sample.mod");
    for (const Case& c : std::vector<Case>{
             {"cancel", [](TdlgWelcome& w, Driver& d) { d.Click(w.bCancel); }, false},
             {"new", [](TdlgWelcome& w, Driver& d) { d.Click(w.rbCreateNew); d.Click(w.bOK); }, false},
             {"open chosen",
              [](TdlgWelcome& w, Driver& d) {
                  d.Click(w.rbOpenExisting);
                  for (int i = 0; i < w.lbModuleFiles->Items().Count(); ++i)
                      if (ToAnsi(w.lbModuleFiles->Items()[i]).find("kr_sample") != std::string::npos)
                          w.lbModuleFiles->SetItemIndex(i);
                  w.lbModuleFilesClick(w.lbModuleFiles);
                  d.Click(w.bOK);
              },
              true}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(SettingsFile(), std::ios::binary) << "[Start Up]\r\nShow Welcome=1\r\nCPU Affinity=-1\r\n";
        ModalScript script;
        script.Form("TdlgWelcome", Match::Any(), [&](TForm& form, Driver& d) {
            c.choose(static_cast<TdlgWelcome&>(form), d);
        });
        // The talk table is not open before the window starts, so the hak question is known by its words.
        if (c.opened) script.Box(Match::Contains(u"hak files"), Match::Any(), IDYES);
        // Creating a new module runs the Module Wizard, cancelled here.
        if (std::string(c.name) == "new") {
            script.Form("TdlgModuleWizard", Match::Any(),
                        [](TForm& form, Driver& d) { d.Click(static_cast<TdlgWizard&>(form).bCancel); });
            script.Box(Match::Any(), Match::Any(), IDYES);
        }
        StartFrame();
        frame->Show();
        driver.ProcessMessages();
        EXPECT_EQ(frame->Module != nullptr, c.opened);
        CloseFrame();
    }
    (void)sample;
}

TEST_F(ModuleCommands, WebsiteItemOpensTheConfiguredAddressOnly) {
    StartFrame();
    // Unset: hidden.
    EXPECT_FALSE(frame->miHelpWebsite->Visible());
    KRTOptions->WebsiteAddress = "https://korvessa.example/toolset";
    KRTOptions->WebsiteCaption = "Korvessa &Website";
    frame->UpdateWebsiteItem();
    EXPECT_TRUE(frame->miHelpWebsite->Visible());
    EXPECT_EQ(ToAnsi(frame->miHelpWebsite->Caption()), "Korvessa &Website");
    plat::testkit::ShellRecorder shell;
    frame->miHelpWebsite->Click();
    ASSERT_EQ(shell.Opened().size(), 1u);
    EXPECT_EQ(shell.Opened()[0], "https://korvessa.example/toolset");
    // A command line in the setting is refused by the opener.
    KRTOptions->WebsiteAddress = "xterm -e rm -rf ~";
    frame->miHelpWebsite->Click();
    EXPECT_EQ(shell.Opened().size(), 1u);
}

TEST_F(ModuleCommands, BuildHostCallsReachTheirTargets) {
    StartShownWithSampleModule();
    EXPECT_EQ(buildhost::CurrentModule(), frame->Module);
    // Without a viewer the viewer's calls find nothing and do nothing.
    EXPECT_EQ(buildhost::ViewerArea(), nullptr);
    EXPECT_EQ(buildhost::ViewerInstances(), nullptr);
    buildhost::SetObjectMode();
    buildhost::SelectInstance(nullptr);
    buildhost::CenterCameraOn(nullptr);
    EXPECT_FALSE(frame->sbModeObject->Down());

    // An area is activated.
    ASSERT_TRUE(buildhost::SelectArea(CExoString("kr_clearing")));
    ASSERT_NE(frame->AreaViewer, nullptr);
    EXPECT_EQ(buildhost::ViewerInstances(), frame->AreaViewer->GetInstanceFile());
    EXPECT_EQ(buildhost::ViewerArea(), frame->AreaViewer->GetArea());
    // A placed object is selected in object mode.
    TKRBase* creature = (*frame->AreaViewer->GetInstanceFile()->GetInstanceList(1))[0].get();
    buildhost::SetObjectMode();
    EXPECT_TRUE(frame->sbModeObject->Down());
    buildhost::SelectInstance(creature);
    buildhost::CenterCameraOn(creature);
    ASSERT_EQ(frame->AreaViewer->SelectionList.size(), 1u);
    EXPECT_EQ(frame->AreaViewer->SelectionList[0], creature);

    // A missing script opens the script editor.
    {
        ModalScript script;
        bool shown = false;
        std::string warning;
        script.Form("TdlgWarning", Match::Any(), [&](TForm& form, Driver&) {
            warning = ToAnsi(form.Caption());
            form.SetModalResult(mrOk);
        });
        script.Box(Match::Contains(u"kr_no_such_script"), Match::Any(), IDOK);
        CloseScriptEditor(script, &shown);
        buildhost::EditScript(frame, CExoString("kr_no_such_script"), false);
        EXPECT_TRUE(shown);
    }
    // The conversation and the journal editors.
    {
        ModalScript script;
        AnswerQuestQuestion(script);
        Answer(script, "TdlgConversationEditor", mrCancel);
        script.Dlg(Match::Contains(u"kr_sample_talk"), mrNo);
        Answer(script, "TdlgJournalEditor", mrCancel);
        buildhost::EditConversation(frame, CExoString("kr_sample_talk"));
        buildhost::EditJournal();
    }
    // The area's properties.
    {
        ModalScript script;
        Answer(script, "TdlgAreaProperties", mrCancel);
        buildhost::ShowAreaProperties(CExoString("kr_clearing"));
    }
    // The palette page of a blueprint comes up with its node selected.
    buildhost::SelectBlueprint(2027, CExoString("kr_dep_guard"));
}

// A designer's session in the running main window: the welcome dialog opens the sample module,
// then Options, Module Properties with a changed hak list (the reload and the Build check
// follow), Build Module with a double-click on a result, and each editor from the Tools menu.
TEST_F(ModuleCommands, DesignerSession) {
    std::ofstream(SettingsFile(), std::ios::binary) << "[Start Up]\r\nShow Welcome=1\r\nCPU Affinity=-1\r\n";
    {
        ModalScript script;
        script.Form("TdlgWelcome", Match::Any(), [](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgWelcome&>(form);
            d.Click(w.rbOpenExisting);
            for (int i = 0; i < w.lbModuleFiles->Items().Count(); ++i)
                if (ToAnsi(w.lbModuleFiles->Items()[i]).find("kr_sample") != std::string::npos)
                    w.lbModuleFiles->SetItemIndex(i);
            w.lbModuleFilesClick(w.lbModuleFiles);
            d.Click(w.bOK);
        });
        script.Box(Match::Contains(u"hak files"), Match::Any(), IDYES);
        StartFrame();
        frame->Show();
        driver.ProcessMessages();
    }
    ASSERT_NE(frame->Module, nullptr);
    KRTOptions->ShowWelcome = false;

    {
        ModalScript script;
        script.Form("TdlgOptions", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrOk); });
        driver.Choose(frame->actOptions1);
    }

    // Module Properties: kr_extra added above kr_sample; Yes to the question, then the Build
    // check shows modally with its progress dialog while it runs.
    bool progressShown = false;
    {
        ModalScript script;
        script.Form("TfrmIFOProp", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TfrmIFOProp&>(form);
            dialog.pcMain->SetActivePage(dialog.tsHak);
            dialog.lbHakFiles->SetItemIndex(-1);
            d.Pick(dialog.cbHakFile, dialog.cbHakFile->Items().IndexOf(u"kr_extra"));
            d.Click(dialog.bHakAdd);
            d.Click(dialog.m_bOK);
            EXPECT_FALSE(dialog.m_bCancel->Enabled());
        });
        script.Box(Match::Exact(Tlk(67258)), Match::Any(), IDYES);
        // The check has run as the dialog showed.
        script.Form("TdlgVerifyModule", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgVerifyModule&>(form);
            EXPECT_GT(dialog.lbResults->Items().Count(), 0);
            d.Click(dialog.bDone);
        });
        driver.Choose(frame->miViewProperties);
    }
    EXPECT_EQ(frame->Modified, 1);
    ASSERT_EQ(frame->Module->ModuleInfo->Haks.size(), 2u);
    EXPECT_EQ(frame->Module->ModuleInfo->Haks[0], CExoString("kr_extra"));
    EXPECT_NE(frame->BuildDialog, nullptr);

    // Build Module; a double-click on an unused script opens it in the
    // script editor.
    {
        ModalScript script;
        bool areaLine = false;
        script.Form("TdlgVerifyModule", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgVerifyModule&>(form);
            for (int i = 0; i < kVerifyBoxCount; ++i) dialog.Box(static_cast<VerifyBox>(i))->SetChecked(true);
            dialog.xbSpellCheck->SetChecked(false);
            dialog.OnPump = [&](TdlgVerifyModule& running) {
                if (running.Progress() && running.Progress()->Visible()) progressShown = true;
            };
            d.Click(dialog.bVerify);
            for (int i = 0; i < dialog.lbResults->Items().Count() && !areaLine; ++i) {
                const VerifyReport* report = dialog.Report(i);
                if (!report || report->Type != 2009 || report->Kind != 0) continue;
                areaLine = true;
                dialog.lbResults->SetItemIndex(i);
                d.DoubleClick(dialog.lbResults);
            }
            d.Click(dialog.bDone);
        });
        CloseScriptEditor(script);
        driver.Choose(frame->miVerifyModule);
        EXPECT_TRUE(areaLine);
    }
    EXPECT_TRUE(progressShown);

    // The four editors of the Tools menu.
    {
        ModalScript script;
        script.Form("TdlgConversationEditor", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrCancel); });
        script.Form("TdlgFactionEditor", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrCancel); });
        CloseScriptEditor(script);
        script.Form("TdlgJournalEditor", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrCancel); });
        for (TMenuItem* item : {frame->miConvEditor, frame->miFactionEditor, frame->miScriptEditor, frame->JournalEditor1})
            driver.Choose(item);
    }
    frame->SetModified(0);
}

}  // namespace
