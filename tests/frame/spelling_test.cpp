// Spell checking in the running main window over the sample's spelling module, with the US
// dictionary the package list installs: the Build's spell check lists exactly the conversation
// and the blueprint that hold a misspelt word, each with the word, and the conversation editor colours the word as
// the designer types and changes it from its Spelling command. Pictures of both.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "verify/verifymodule.h"
#include "conversation/datafile.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/fraconversationtree.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "modulefixture.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "services/dlgspelling.h"
#include "services/krtoptions.h"
#include "services/spelling/spelling.h"
#include "support/verifylines.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class SpellingInFrame : public krtest::ModuleFrameTest {
protected:
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    void OpenSpellingModule() {
        StartShownWithUserModule("kr_spelling.mod");
        if (HasFatalFailure()) return;
        // Start-up found the US dictionary of the sample's English talk table.
        ASSERT_TRUE(KRTOptions->SpellCheckAvailable);
        ASSERT_TRUE(KRTOptions->EnableSpellCheck);
        ASSERT_NE(spelling::Speller(), nullptr);
    }
    // The memo's text without the line break its last line ends in.
    static std::string Shown(const TMemo* memo) {
        std::string text = ToAnsi(memo->Text());
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
        return text;
    }
    static CExoString WorkFolder() { return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")); }
};

TEST_F(SpellingInFrame, TheBuildListsTheConversationAndBlueprintWithAMisspeltWord) {
    OpenSpellingModule();
    ModalScript script;
    script.Form("TdlgVerifyModule", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgVerifyModule&>(form);
        ASSERT_TRUE(dialog.pSpellCheck->Visible());
        for (int i = 0; i < kVerifyBoxCount; ++i) dialog.Box(static_cast<VerifyBox>(i))->SetChecked(false);
        dialog.xbSpellCheck->SetChecked(true);
        d.Click(dialog.bVerify);
        // The token of the greeting and the talk-table text of the second entry give nothing;
        // the module information and the area are spelt right.
        EXPECT_EQ(krtest::VerifyLines(dialog), (std::vector<std::string>{
                                     "sp_greeting.dlg - Spelling Errors: mornnig {2 sp_greeting 2029 -1}",
                                     "sp_guide.utc - Spelling Errors: evrey {2 sp_guide 2027 -1}",
                                 }));
        d.ProcessMessages();
        d.Screenshot(&dialog, "spelling_results");
        // Words the designer lists are not reported again.
        ASSERT_TRUE(spelling::Speller()->AddToWordList(u"evrey"));
        d.Click(dialog.bVerify);
        EXPECT_EQ(krtest::VerifyLines(dialog), (std::vector<std::string>{
                                     "sp_greeting.dlg - Spelling Errors: mornnig {2 sp_greeting 2029 -1}",
                                 }));
        d.Click(dialog.bDone);
    });
    TdlgVerifyModule dialog(frame, true, frame->Module->ModuleInfo.get());
    dialog.ShowModal();
    script.VerifyAllUsed();
}

TEST_F(SpellingInFrame, TheEditorColoursTheMisspeltWordAndItsSpellingCommandChangesIt) {
    OpenSpellingModule();
    KRTOptions->AutoSpellCheckConv = true;
    const TColor error = KRTOptions->TextColorSpellingError;
    auto* editor = new TdlgConversationEditor(frame);
    ModalScript script;
    ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("sp_greeting"), CExoString()));
    script.Form("dlgConversationEditor", Match::Any(), [&](TForm&, Driver& d) {
        TfraConversationTree* tree = TdlgConversationEditor::FrameOf(editor->FileTab(0));
        tree->actExpandAll->Execute();
        TTreeNode* greeting = tree->RootNode()->Item(0);
        ASSERT_TRUE(d.SelectNode(greeting));
        EXPECT_EQ(Shown(editor->mText), "Welcome, <FirstName>! The gate opens at dawn.");
        EXPECT_TRUE(editor->mText->TextMarks().empty()) << "the token is no word";
        ASSERT_GT(greeting->Count(), 0);
        TTreeNode* reply = greeting->Item(0);
        ASSERT_TRUE(d.SelectNode(reply));
        ASSERT_EQ(Shown(editor->mText), "Then I will wait here until the mornnig.");
        EXPECT_EQ(editor->mText->TextMarks(), (std::vector<TTextMark>{{32, 7, error}}));
        d.ProcessMessages();
        d.Screenshot(editor, "spelling_marked");

        // As the designer types, the new word is marked too.
        d.Focus(editor->mText);
        editor->mText->UserSetSelection(static_cast<int>(Shown(editor->mText).size()), 0);
        d.Type(editor->mText, u" Goodby");
        EXPECT_EQ(editor->mText->TextMarks(), (std::vector<TTextMark>{{32, 7, error}, {41, 6, error}}));
        d.Type(editor->mText, u"e");
        EXPECT_EQ(editor->mText->TextMarks(), (std::vector<TTextMark>{{32, 7, error}}));

        // The Spelling command offers the word with its suggestions; the chosen one changes the text.
        std::vector<std::string> offered;
        script.Form("dlgSpelling", Match::Any(), [&](TForm& form, Driver& s) {
            auto& dialog = static_cast<TdlgSpelling&>(form);
            offered.push_back(ToAnsi(dialog.lNotFound->Caption()));
            const int morning = dialog.lbSuggestions->Items().IndexOf(u"morning");
            ASSERT_GE(morning, 0);
            s.ClickItem(dialog.lbSuggestions, morning);
            EXPECT_EQ(dialog.eChangeTo->Text(), u"morning");
            s.Click(dialog.bChange);
        });
        script.Box(Match::Any(), Match::Any(), IDOK);
        editor->actCheckSpelling->Execute();
        EXPECT_EQ(offered, (std::vector<std::string>{"Not in the dictionary: mornnig"}));
        EXPECT_EQ(Shown(editor->mText), "Then I will wait here until the morning. Goodbye");
        CExoString stored;
        ASSERT_TRUE(editor->CurrentNode()->Dialogue->Text.GetString(0, stored, 0));
        EXPECT_STREQ(stored.Text(), "Then I will wait here until the morning. Goodbye");
        EXPECT_TRUE(editor->mText->TextMarks().empty());
        EXPECT_NE(ToAnsi(reply->Text()).find("morning"), std::string::npos);
        EXPECT_TRUE(tree->Modified);
        script.Dlg(Match::Contains(u"sp_greeting"), mrNo);
        d.Click(editor->bOK);
    });
    EXPECT_EQ(editor->ShowModal(), mrOk);
    script.VerifyAllUsed();
    editor->Free();
}

TEST_F(SpellingInFrame, ADamagedWordListIsReportedInTheMessagePaneAndKeptAside) {
    const std::string list = user + "/" + spelling::kWordListFileName;
    const std::string damaged("Gatewarden\n\xFF\xFE\x00", 14);
    {
        std::ofstream out(list, std::ios::binary);
        out << damaged;
    }
    StartFrame();
    bool reported = false;
    for (int i = 0; i < frame->mMessages->Lines().Count(); ++i)
        reported = reported || ToAnsi(frame->mMessages->Lines()[i]).find("is damaged") != std::string::npos;
    EXPECT_TRUE(reported);
    ASSERT_NE(spelling::Speller(), nullptr);
    std::ifstream kept(list + ".bak", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, damaged);
    EXPECT_TRUE(spelling::Speller()->Words().empty());
}

}  // namespace
