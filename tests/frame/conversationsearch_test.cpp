// The conversation editor's search on the sample module in the running main window, with the
// program's one search dialog created as the main routine creates it: Find, Find next with the
// question to start again, a search of every module conversation whose hit in the closed
// second conversation opens it in a new tab, a replacement, and the end scripts' previews; with
// pictures of the search dialog and of the result list, also under Xvfb
// (ConversationSearchUnderXvfb).
#include <gtest/gtest.h>

#include <string>

#include "conversation/dialogue.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/dlgconversationsearch.h"
#include "conversationeditor/fraconversationtree.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "modulefixture.h"
#include "plat/rtl/sysutils.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ConversationSearchInFrame : public krtest::ModuleFrameTest {
protected:
    void TearDown() override {
        if (dlgConversationSearch) dlgConversationSearch->Free();
        dlgConversationSearch = nullptr;
        if (frame) {
            for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
            frame->SetModified(0);
        }
        ModuleFrameTest::TearDown();
    }
    static CExoString WorkFolder() { return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")); }
    // The search dialog answered with a text (and a replacement in replace mode).
    static void SearchAnswers(ModalScript& script, int scope, const std::u16string& text,
                              const std::u16string& replacement = u"", const char* picture = nullptr) {
        script.Form("dlgConversationSearch", Match::Exact(u"Search"), [=](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgConversationSearch&>(form);
            EXPECT_EQ(dialog.GetScope(), scope);
            EXPECT_EQ(dialog.cbReplace->Visible(), !replacement.empty());
            dialog.cbSearch->SetText(text);
            if (!replacement.empty()) dialog.cbReplace->SetText(replacement);
            if (picture != nullptr) d.Screenshot(&dialog, picture);
            d.Click(dialog.bOK);
        });
    }
    static std::string Shown(TdlgConversationEditor* editor) {
        const std::u16string text = editor->mText->Text();
        return ToAnsi(text.substr(editor->mText->SelStart(), editor->mText->SelLength()));
    }
};

TEST_F(ConversationSearchInFrame, FindFindNextModuleSearchAndReplaceOnTheSampleTalks) {
    StartShownWithSampleModule();
    dlgConversationSearch = new TdlgConversationSearch(Application);
    auto* editor = new TdlgConversationEditor(frame);
    ModalScript script;
    script.Form("dlgConfirmation", Match::Any(), [](TForm& form, Driver& d) {
        d.Click(static_cast<TdlgConfirmation&>(form).bYes);  // the quest the journal lacks
    });
    ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("kr_sample_talk"), CExoString()));
    ASSERT_EQ(editor->FileTabCount(), 1);
    // Export and import are not offered.
    EXPECT_FALSE(editor->actExportDialog->Visible());
    EXPECT_FALSE(editor->actImportDialog->Enabled());

    script.Form("dlgConversationEditor", Match::Any(), [&](TForm&, Driver& d) {
        TfraConversationTree* talk = TdlgConversationEditor::FrameOf(editor->FileTab(0));
        // Find in the current file.
        SearchAnswers(script, 0, u"little", u"", "conversation_search");
        d.Click(editor->tbFind);
        ASSERT_NE(editor->CurrentNode(), nullptr);
        EXPECT_EQ(ToAnsi(editor->mText->Text()).rfind("There is little to see yet.", 0), 0u);
        EXPECT_EQ(Shown(editor), "little");
        // Find next past the last match asks; Yes starts again from the top, No stays. The editor
        // stays on the screen under the question.
        int hidden = 0;
        editor->OnHide = [&](TObject*) { ++hidden; };
        script.Box(Match::Contains(u"\"little\""), Match::Any(), IDYES);
        d.Click(editor->tbFindNext);
        EXPECT_EQ(Shown(editor), "little");
        script.Box(Match::Contains(u"\"little\""), Match::Any(), IDNO);
        d.Click(editor->tbFindNext);
        EXPECT_EQ(talk, editor->CurrentFrame());
        EXPECT_EQ(hidden, 0) << "the editor went from the screen while its question was up";
        editor->OnHide = nullptr;

        // Every conversation of the module: the open file first, then the closed one.
        SearchAnswers(script, 2, u"little");
        d.Click(editor->tbFindInFiles);
        ASSERT_EQ(editor->lbSearchResults->Items().Count(), 2);
        EXPECT_EQ(editor->lbSearchResults->Items()[0], u"<kr_sample_talk> - There is little to see yet.");
        EXPECT_EQ(editor->lbSearchResults->Items()[1], u"<kr_hollow_talk> - Mind the drips, little one.");
        EXPECT_EQ(editor->pcBottom->ActivePage(), editor->tsSearch);
        d.Screenshot(editor, "conversation_results");
        d.Select(editor->lbSearchResults, 1);
        d.DoubleClick(editor->lbSearchResults);
        ASSERT_EQ(editor->FileTabCount(), 2);
        TfraConversationTree* hollow = editor->CurrentFrame();
        ASSERT_EQ(editor->TabOf(hollow), editor->FindTab(CExoString("kr_hollow_talk")));
        EXPECT_EQ(Shown(editor), "little");

        // Replace in the current file (the frozen scope stays as the last search left it): from
        // past the shown match round to it again.
        SearchAnswers(script, 2, u"little", u"small");
        script.Box(Match::Contains(u"\"little\""), Match::Any(), IDYES);
        script.Dlg(Match::Exact(u"Replace this match?"), mrYes);
        script.Box(Match::Contains(u"\"little\""), Match::Any(), IDNO);
        d.Click(editor->tbReplace);
        ASSERT_EQ(editor->CurrentFrame(), hollow);
        CExoString text;
        editor->CurrentNode()->Dialogue->Text.GetString(0, text);
        EXPECT_STREQ(text.Text(), "Mind the drips, small one.");
        EXPECT_TRUE(hollow->IsModified());

        // The end scripts of the sample talk: a script that stands is previewed, a missing one not.
        editor->SelectTab(editor->FileTab(0));
        ASSERT_TRUE(d.SelectNode(talk->RootNode()->Item(0)));
        d.SelectTab(editor->pcData, editor->tsDataTab5);
        d.Focus(editor->cbEndConvScript);
        EXPECT_EQ(editor->cbEndConvScript->Text(), u"mod_heartbeat");
        EXPECT_GE(editor->cbEndConvScript->Items().IndexOf(u"kr_door_gate"), 0);
        EXPECT_FALSE(editor->mFileScriptPreview->Text().empty());
        d.Focus(editor->cbEndConvAbortScript);
        EXPECT_EQ(editor->cbEndConvAbortScript->Text(), u"kr_gone_script");
        EXPECT_TRUE(editor->mFileScriptPreview->Text().empty());

        script.Dlg(Match::Any(), mrNoToAll);
        d.Click(editor->bOK);
    });
    EXPECT_EQ(editor->ShowModal(), mrOk);
    script.VerifyAllUsed();
    editor->Free();
    // The program's dialog outlives the window and keeps its history.
    EXPECT_EQ(dlgConversationSearch->cbSearch->Items()[0], u"little");
}

}  // namespace
