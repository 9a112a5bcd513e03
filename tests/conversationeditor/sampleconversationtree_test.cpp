// The sample game's conversations in the tree frame inside a test window, with the sample talk
// table and the sample module's journal: edited, saved, read back and played, and the small
// dialogs as the designer sees them. Run offscreen with the suite, and under Xvfb as real
// windows (ConversationTreeUnderXvfb), saving their pictures.
#include <gtest/gtest.h>

#include <string>

#include "conversation/datafile.h"
#include "conversationeditor/dlgaddpopuptext.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationinput.h"
#include "conversationeditor/dlgconversationtest.h"
#include "conversation/dlgfile.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"
#include "treefixture.h"

namespace krtest {
namespace {

using plat::testkit::Driver;
using plat::testkit::Match;
using plat::ui::TForm;
using plat::ui::TTreeNode;

// Puts the sample game's key table, the sample module and the talk table on top of the base
// fixture. ShowNames, which the base turns off, is on here, and the node texts expected below
// carry the speaker, as in "[OWNER] - Ho there!".
class SampleConversationTree : public ConversationTreeTest {
 protected:
  void SetUp() override {
    ConversationTreeTest::SetUp();
    // The aliases go in before the paths that start with them, since "HD0INSTALL:" and "MODULES:"
    // have no folder to resolve to until then.
    services.AddFolderAlias("HD0INSTALL", KR_SAMPLEGAME_DIR);
    ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    services.AddFolderAlias("MODULES", std::string(KR_SAMPLEUSER_DIR) + "/modules");
    ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString("MODULES:kr_sample")));
    ASSERT_TRUE(tlk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
    // The global borrows a member of this fixture, so TearDown has to clear it before the fixture
    // and its table are destroyed.
    g_pTlkTable = &tlk;
    settings.ShowNames = true;
  }
  void TearDown() override {
    // The base goes first because it deletes the frames and drains their messages, and the talk
    // table stays reachable until that is finished.
    ConversationTreeTest::TearDown();
    g_pTlkTable = nullptr;
  }

  // A frame in a shown test window.
  TfraConversationTree* ShownFrame() {
    // NewFrame appends its host to hosts, so hosts.back() is this frame's window, but just until
    // the next NewFrame call.
    TfraConversationTree* frame = NewFrame();
    hosts.back()->SetCaption(u"Conversation");
    hosts.back()->SetClientWidth(520);
    hosts.back()->SetClientHeight(360);
    hosts.back()->Show();
    return frame;
  }

  CTlkTable tlk;
};

TEST_F(SampleConversationTree, TheFerrymanIsEditedSavedReadBackAndPlayed) {
  TfraConversationTree* frame = ShownFrame();
  ASSERT_TRUE(frame->LoadFile(CExoString("kr_ferryman"), nullptr));  // its quest is in the journal
  EXPECT_FALSE(frame->Modified);
  EXPECT_EQ(frame->RootNode()->Text(), u"Root");
  frame->actExpandAll->Execute();
  TTreeNode* hello = NodeAt(*frame, {1});  // below the line offered once the player has met him
  EXPECT_EQ(hello->Text(), u"[OWNER] - Ho there! Crossing the river costs two coins.");
  // Taken before the edit, so that before + 1 serves as the expected count for both the edited
  // tree and the one read back.
  const int before = frame->tvMain->Items().Count();

  // The designer adds a reply to the greeting with Ctrl+A and saves.
  ASSERT_TRUE(driver.SelectNode(hello));
  driver.Key(frame->tvMain, 'A', plat::ui::ssCtrl);
  ASSERT_EQ(frame->tvMain->Items().Count(), before + 1);
  TTreeNode* added = hello->GetLastChild();
  EXPECT_EQ(added->Text(), u"Enter text here [END DIALOG]");
  EXPECT_EQ(frame->tvMain->Selected(), added) << "the next Add would not answer the new line";
  EXPECT_TRUE(frame->Modified);
  // The picture is taken before the second NewFrame below, which would turn hosts.back() into the
  // unshown host of the reread frame.
  driver.Screenshot(hosts.back(), "ferryman");
  ASSERT_TRUE(frame->SaveFile(frame->FileName, false));
  EXPECT_FALSE(frame->Modified);

  TfraConversationTree* reread = NewFrame();
  ASSERT_TRUE(reread->LoadFile(CExoString("kr_ferryman"), nullptr));
  EXPECT_EQ(reread->tvMain->Items().Count(), before + 1);
  // An equal count would not notice a line that moved or changed. The descriptions also compare
  // order, depth, entry or reply, links and the language 0 text.
  EXPECT_EQ(DescribeTree(*reread), DescribeTree(*frame));

  // Played from the line the dock hand speaks, whose portrait the editor attached.
  for (TConversationSpeaker& speaker : frame->SpeakerList)
    if (speaker.Tag == CExoString("KR_DOCKHAND")) speaker.Portrait = CResRef("po_hu_m_01_");
  // No node is selected by hand after this search, yet the play is expected to open on the line it
  // finds and not on the reply added above.
  TTreeNode* dusk = frame->FindText(CExoString("dusk"), false, frame->RootNode(), true, false);
  ASSERT_NE(dusk, nullptr);
  plat::testkit::ModalScript script;
  // The handler is registered before actTest runs, because the dialog is modal and Execute does
  // not return until something closes it. The click on bDone at its end does that.
  script.Form("dlgConversationTest", Match::Exact(u"Conversation Test"), [](TForm& form, Driver& d) {
    auto& dialog = static_cast<TdlgConversationTest&>(form);
    EXPECT_EQ(dialog.lCurrentText->Caption(), u"The ferry leaves at dusk.");
    EXPECT_EQ(dialog.lPortrait->Caption(), u"KR_DOCKHAND");
    EXPECT_EQ(dialog.imgPortrait->Picture().Width(), 64);
    EXPECT_EQ(dialog.imgPortrait->Picture().Height(), 100);
    // Guards the use of OptionLabels()[0] below, which needs at least one answer on show.
    ASSERT_FALSE(dialog.OptionLabels().empty());
    EXPECT_EQ(dialog.bDone->Caption(), u"Done");
    d.Screenshot(&dialog, "test_play");
    d.Click(dialog.OptionLabels()[0]);
    // Choosing an answer leaves a step to return to, so Back opens up; pressing it must bring the
    // same line back.
    EXPECT_TRUE(dialog.bBack->Enabled());
    d.Click(dialog.bBack);
    EXPECT_EQ(dialog.lCurrentText->Caption(), u"The ferry leaves at dusk.");
    d.Screenshot(&dialog, "test_play_back");
    d.Click(dialog.bDone);
  });
  frame->actTest->Execute();
}

// Loading compares the talk's quest tags with the journal. Yes to the question removes the unknown
// tag, which changes the talk, so the frame is already modified when LoadFile returns.
TEST_F(SampleConversationTree, TheModulesTalkAsksAboutTheQuestTheJournalLacks) {
  TfraConversationTree* frame = ShownFrame();
  plat::testkit::ModalScript script;
  // The question comes up inside LoadFile, so its answer has to be scripted before that call.
  script.Form("dlgConfirmation", Match::Exact(u"Quest tag not in the journal"), [](TForm& form, Driver& d) {
    auto& dialog = static_cast<TdlgConfirmation&>(form);
    // One label means one tag is being asked about, so the amulet quest, spelled in another case
    // than in the journal, was not taken for unknown.
    ASSERT_EQ(dialog.pLabels->ControlCount(), 1);
    EXPECT_NE(static_cast<plat::ui::TLabel*>(dialog.pLabels->Controls(0))->Caption().find(u"kr_q_unknown"),
              std::u16string::npos);
    d.Screenshot(&dialog, "quest_question");
    d.Click(dialog.bYes);
  });
  ASSERT_TRUE(frame->LoadFile(CExoString("kr_sample_talk"), nullptr));
  EXPECT_TRUE(frame->Modified);
  // The counts come from the data built out of the tree, which shows that the answer reached the
  // links' payload and not just the display.
  std::unique_ptr<TDataFile> built = frame->BuildDataFile();
  int amulet = 0, unknown = 0;
  // Each comparison adds 0 or 1, so the sums are the number of lines that carry the tag.
  for (int32_t i = 0; i < built->Entries.Count(); ++i)
    amulet += built->GetEntry(i)->Dialogue->Quest == CExoString("KR_Q_AMULET");
  for (int32_t i = 0; i < built->Replies.Count(); ++i)
    unknown += built->GetReply(i)->Dialogue->Quest == CExoString("kr_q_unknown");
  EXPECT_GE(amulet, 1);  // differs from the journal's tag only in case
  EXPECT_EQ(unknown, 0);
}

TEST_F(SampleConversationTree, TheSmallDialogsAsShown) {
  // Both dialogs are created without an owner and are not in hosts, so the test deletes them
  // itself at the end.
  TdlgConversationInput* input = plat::ui::Create<TdlgConversationInput>(nullptr);
  input->SetKind(0);
  input->SetInputText(FormatTlkString(10336), true);
  TdlgAddPopupText* popup = plat::ui::Create<TdlgAddPopupText>(nullptr);
  plat::testkit::ModalScript script;
  script.Form("dlgConversationInput", Match::Exact(u"Input Text"), [&](TForm&, Driver& d) {
    EXPECT_EQ(input->InputLabel->Caption(), u"Enter the text of the player's reply:");
    d.Screenshot(input, "input");
    d.Click(input->CancelButton);
  });
  script.Form("dlgAddPopupText", Match::Exact(u"Add Popup Text"), [&](TForm&, Driver& d) {
    EXPECT_EQ(popup->lPopupText->Caption(), u"Popup Text");
    d.Focus(popup->eFileName);
    d.Type(popup->eFileName, u"kr_sign_note");
    d.Focus(popup->mText);
    d.Paste(popup->mText, u"The ferry does not run at night.");
    d.Screenshot(popup, "popup_text");
    d.Click(popup->bOK);
  });
  // Each ShowModal returns the result of the button its script clicked: Cancel for the input box,
  // OK for the popup text.
  EXPECT_EQ(input->ShowModal(), plat::ui::mrCancel);
  EXPECT_EQ(popup->ShowModal(), plat::ui::mrOk);
  delete input;
  delete popup;
  // OK has to write a conversation under the typed name and make it known to the resource manager,
  // as the test adds no file or folder itself.
  EXPECT_TRUE(g_pExoResMan->Exists(CResRef("kr_sign_note"), kResTypeDlg));
}

}  // namespace
}  // namespace krtest
