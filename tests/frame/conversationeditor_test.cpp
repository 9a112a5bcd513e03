// The conversation editor window on the sample module in the running main window, reached
// through the host the main window installs: a line's text, speaker and sound edited and played,
// the file saved (marking the module), the limited Options and the journal editor opened from
// the window, the recount, and the close with its question; with pictures of a file tab and the
// Scrap tab, also as a real window under Xvfb (ConversationEditorUnderXvfb).
#include <gtest/gtest.h>

#include <string>

#include "build/resopen.h"
#include "conversationeditor/conversationhost.h"
#include "conversation/datafile.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversation/dlgfile.h"
#include "conversationeditor/fraconversationtree.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "modulefixture.h"
#include "objects/creatureinstance.h"
#include "objects/gitfile.h"
#include "viewer/viewerarea.h"
#include "plat/rtl/sysutils.h"
#include "plotforms/journaleditor.h"
#include "options/dlgoptions.h"
#include "services/krtoptions.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ConversationEditorInFrame : public krtest::ModuleFrameTest {
protected:
    void TearDown() override {
        if (frame) {
            for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
            frame->SetModified(0);
        }
        ModuleFrameTest::TearDown();
    }
    bool CaptionMarked() const {
        const UString caption = frame->Caption();
        return !caption.empty() && caption.back() == u'*';
    }
    static CExoString WorkFolder() {
        return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    }
    // The quest the sample talk names and the journal lacks: cleared.
    static void AnswerQuestQuestion(ModalScript& script) {
        script.Form("dlgConfirmation", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(static_cast<TdlgConfirmation&>(form).bYes);
        });
    }
};

TEST_F(ConversationEditorInFrame, TheSampleTalkIsEditedSavedAndClosed) {
    StartShownWithSampleModule();
    ASSERT_EQ(g_pConversationHost, static_cast<ConversationHost*>(frame));
    ASSERT_FALSE(CaptionMarked());
    auto* editor = new TdlgConversationEditor(frame);
    ModalScript script;
    AnswerQuestQuestion(script);
    ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("kr_sample_talk"), CExoString()));
    ASSERT_EQ(editor->FileTabCount(), 1);
    frame->SetModified(0);  // the cleared quest only marked the file

    script.Form("dlgConversationEditor", Match::Any(), [&](TForm&, Driver& d) {
        TfraConversationTree* tree = TdlgConversationEditor::FrameOf(editor->FileTab(0));
        tree->actExpandAll->Execute();
        TTreeNode* first = tree->RootNode()->Item(0);
        ASSERT_TRUE(d.SelectNode(first));
        ASSERT_EQ(editor->CurrentNode(), TfraConversationTree::DataOf(first));
        // The text, the speaker and the sound, as the designer changes them.
        d.Focus(editor->mText);
        d.Type(editor->mText, u" Welcome.");
        EXPECT_NE(ToAnsi(first->Text()).find("Welcome."), std::string::npos);
        script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver& b) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            browser.cbResRef->SetText(u"kr_wayfarer");
            b.Click(browser.bOK);
        });
        d.Click(editor->bAddNPCTag);
        const CExoString wayfarer = editor->CurrentNode()->Dialogue->Speaker;
        EXPECT_FALSE(wayfarer.IsEmpty());
        // A blueprint that does not load adds an empty tag.
        const int speakers = editor->cbSpeakers->Items().Count();
        script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver& b) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            browser.cbResRef->SetText(u"kr_npc_broken");
            b.Click(browser.bOK);
        });
        d.Click(editor->bAddNPCTag);
        EXPECT_EQ(editor->cbSpeakers->Items().Count(), speakers + 1);
        EXPECT_TRUE(editor->CurrentNode()->Dialogue->Speaker.IsEmpty());
        d.Pick(editor->cbSpeakers, editor->cbSpeakers->Items().IndexOf(ToUString(wayfarer.Text())));
        EXPECT_EQ(editor->CurrentNode()->Dialogue->Speaker, wayfarer);
        editor->pcData->SetActivePage(editor->tsDataTab3);
        const int tone = editor->cbSound->Items().IndexOf(u"kr_tone440");
        ASSERT_GE(tone, 0);
        d.Pick(editor->cbSound, tone);
        EXPECT_EQ(editor->CurrentNode()->Dialogue->Sound, CResRef("kr_tone440"));
        d.Click(editor->bSoundPlay);  // on the null sound driver
        EXPECT_TRUE(tree->Modified);
        EXPECT_NE(editor->FileTab(0)->Caption().find(u" *"), std::u16string::npos);
        d.Screenshot(editor, "file_tab");
        d.Click(editor->tbSave);
        EXPECT_FALSE(tree->Modified);
        EXPECT_TRUE(CaptionMarked());

        // The limited Options, on the conversation page.
        script.Form("TdlgOptions", Match::Any(), [](TForm& form, Driver& o) {
            auto& options = static_cast<TdlgOptions&>(form);
            EXPECT_EQ(options.pcOptions->ActivePage(), options.tsConvEditor);
            // The conversation page, and the spelling page where a spelling engine is installed.
            EXPECT_EQ(options.tvOptions->Items().Count(), KRTOptions->SpellCheckAvailable ? 2 : 1);
            o.Click(options.bOK);
        });
        d.Click(editor->tbOptions);
        // The amulet quest's entries, listed as text.
        const int amulet = editor->cbQuest->Items().IndexOf(u"The lost amulet");
        ASSERT_GT(amulet, 0);
        d.Pick(editor->cbQuest, amulet);
        ASSERT_EQ(editor->cbQuestEntry->Items().Count(), 3);
        EXPECT_EQ(editor->cbQuestEntry->Items()[1], u"10");
        EXPECT_EQ(editor->CurrentNode()->Dialogue->Quest, CExoString("kr_q_amulet"));
        // The journal editor, from the quest page.
        ASSERT_TRUE(editor->bJournalEditor->Enabled());
        script.Form("TdlgJournalEditor", Match::Any(), [](TForm& form, Driver& j) {
            j.Click(static_cast<TdlgJournalEditor&>(form).bCancel);
        });
        d.Click(editor->bJournalEditor);
        // The recount asks, shows the hourglass and gives the cursor back.
        script.Box(Match::Any(), Match::Any(), IDYES);
        editor->RightViewStatusBar->OnDblClick(editor->RightViewStatusBar);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_GT(editor->ModuleWords(), 0);

        // Scrap receives a deleted line.
        ASSERT_NE(tree->FindText(CExoString("little"), false, nullptr, true, false), nullptr);
        tree->actDelete->Execute();
        d.Click(editor->tbSave);
        editor->SelectTab(editor->tsScrap);
        EXPECT_GT(editor->fraConversationTree1->tvMain->Items().Count(), 1);  // beside its root
        d.Screenshot(editor, "scrap_tab");
        // Changed again and closed: the question answered No.
        editor->SelectTab(editor->FileTab(0));
        ASSERT_TRUE(d.SelectNode(tree->RootNode()->Item(0)));
        d.Focus(editor->mText);
        d.Type(editor->mText, u"!");
        script.Dlg(Match::Contains(u"kr_sample_talk"), mrNo);
        d.Click(editor->bOK);
    });
    EXPECT_EQ(editor->ShowModal(), mrOk);
    script.VerifyAllUsed();
    EXPECT_STREQ(editor->ChosenConversation.Text(), "kr_sample_talk");
    EXPECT_EQ(editor->FileTabCount(), 0);
    editor->Free();

    // The saved file holds the edited line; the unsaved change is gone.
    TDataFile saved;
    ASSERT_NE(ReadConversationFile(&saved, CExoString("kr_sample_talk"), false), kConversationReadFailed);
    bool found = false;
    for (int32_t i = 0; i < saved.Entries.Count(); ++i) {
        CExoString text;
        saved.GetEntry(i)->Dialogue->Text.GetString(0, text, 0);
        const std::string line = text.Text() ? text.Text() : "";
        if (line.find("Welcome.") != std::string::npos) {
            found = true;
            EXPECT_EQ(line.find('!'), std::string::npos);
            EXPECT_EQ(saved.GetEntry(i)->Dialogue->Sound, CResRef("kr_tone440"));
        }
    }
    EXPECT_TRUE(found);
}

// The main window is the host: the area it shows gives the speaker tags, and it leaves at shutdown.
TEST_F(ConversationEditorInFrame, TheViewedAreasTagsAreOfferedAndTheHostGoesAtShutdown) {
    StartShownWithSampleModule();
    EXPECT_EQ(frame->GetViewedInstanceFile(), nullptr);
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    TGITFile* area = frame->GetViewedInstanceFile();
    ASSERT_NE(area, nullptr);
    ASSERT_FALSE(area->CreatureList.empty());
    const CExoString tag = area->CreatureList[0]->AsCreature()->Tag;
    ASSERT_FALSE(tag.IsEmpty());
    auto* editor = new TdlgConversationEditor(frame);
    ModalScript script;
    AnswerQuestQuestion(script);
    ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("kr_sample_talk"), CExoString()));
    script.VerifyAllUsed();
    EXPECT_GE(editor->cbSpeakers->Items().IndexOf(ToUString(tag.Text())), 0);
    editor->Free();
    for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
    frame->SetModified(0);
    CloseFrame();
    EXPECT_EQ(g_pConversationHost, nullptr);
}

}  // namespace
