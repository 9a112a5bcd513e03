// The test play of a conversation, the five-button question, the input box of a new line and
// the popup-text dialog, driven through the test kit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversationeditor/dlgaddpopuptext.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationinput.h"
#include "conversationeditor/dlgconversationtest.h"
#include "conversation/dlgfile.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "services/dlgtokenselector.h"
#include "services/locedit.h"
#include "services/tlkstrings.h"
#include "treefixture.h"

namespace krtest {
namespace {

using plat::testkit::Driver;
using plat::testkit::Match;
using plat::ui::TForm;
using plat::ui::TTreeNode;
using plat::ui::UString;

// Hello offers Ask, Leave, Pay and Wait; Ask leads to Again, which links back to Ask; Leave leads
// to Bye, and Wait links to it; nothing answers Pay.
DlgLayout FerryLayout() {
  // A child's number points into the opposite list: under an entry it picks a reply, under a reply
  // an entry. So Child(2) below reply 0 is the line "Again", while Child(2) below entry 0 is
  // "Pay".
  DlgLayout layout;
  layout.entries.resize(3);
  layout.replies.resize(4);
  layout.entries[0].text = "Hello";
  layout.entries[0].speaker = "KR_DOCKHAND";
  layout.entries[0].children = {Child(0), Child(1), Child(2), Child(3)};
  layout.entries[1].text = "Bye";
  layout.entries[2].text = "Again";
  layout.entries[2].speaker = "KR_FERRYMAN";
  // A link names a node that hangs elsewhere as a Child. This one makes a loop, Ask to Again and
  // back to Ask, so a test play can go round without end.
  layout.entries[2].children = {Link(0)};
  layout.replies[0].text = "Ask";
  layout.replies[0].children = {Child(2)};
  layout.replies[1].text = "Leave";
  layout.replies[1].children = {Child(1)};
  layout.replies[2].text = "Pay";
  layout.replies[3].text = "Wait";
  layout.replies[3].children = {Link(1)};
  // The starting list holds entry numbers, so the tree has "Hello" as its one top line.
  layout.starting = {Child(0)};
  return layout;
}

// Captions are taken in the order of the labels, so a page compares equal only when the options
// also stand in the order of the children.
std::vector<UString> Options(const TdlgConversationTest& dialog) {
  std::vector<UString> out;
  for (plat::ui::TLabel* label : dialog.OptionLabels()) out.push_back(label->Caption());
  return out;
}

using ConversationTestDialog = ConversationTreeTest;

// What a page shows: the speaker, the line, and the options offered.
struct TestPage {
  UString speaker, line;
  std::vector<UString> options;
};

// The checks are EXPECTs, so one wrong caption still lets the other two be compared. The text in
// where tells apart the many calls made from one test.
void ExpectPage(const TdlgConversationTest& dialog, const TestPage& page, const char* where) {
  EXPECT_EQ(dialog.lPortrait->Caption(), page.speaker) << where;
  EXPECT_EQ(dialog.lCurrentText->Caption(), page.line) << where;
  EXPECT_EQ(Options(dialog), page.options) << where;
}

TEST_F(ConversationTestDialog, StartsAtTheLineItIsGiven) {
  TfraConversationTree* frame = LoadLayout(FerryLayout(), "ferry");
  struct Case {
    const char* what;
    // Both paths are child positions counted from the root. In the first case {0, 3, 0} goes
    // Hello, Wait, then the link to Bye; the node expected in the history is {0, 1, 0}, the real
    // Bye below Leave.
    std::vector<int> start;
    std::vector<int> shown;  // the node the history holds
    TestPage page;
  };
  const Case cases[] = {
      {"a link to a line: the line", {0, 3, 0}, {0, 1, 0}, {u"", u"Bye", {}}},
      {"a player's line: the line it answers", {0, 1}, {0}, {u"KR_DOCKHAND", u"Hello", {u"Ask", u"Leave", u"Pay", u"Wait"}}},
      {"a link to a player's line: the line offering the link", {0, 0, 0, 0}, {0, 0, 0},
       {u"KR_FERRYMAN", u"Again", {u"Ask"}}},
  };
  for (const Case& c : cases) {
    TdlgConversationTest* dialog = plat::ui::Create<TdlgConversationTest>(frame);
    dialog->SetSpeakerList(&frame->SpeakerList);
    dialog->ShowNode(NodeAt(*frame, c.start));
    // This has to be an ASSERT, since the next check reads element 0. A single element also means
    // that the step from the given node to the one shown is not kept as a page to go back to,
    // which is why Back is disabled.
    ASSERT_EQ(dialog->History().size(), 1u) << c.what;
    EXPECT_EQ(dialog->History()[0], NodeAt(*frame, c.shown)) << c.what;
    ExpectPage(*dialog, c.page, c.what);
    EXPECT_FALSE(dialog->bBack->Enabled()) << c.what;
    delete dialog;
  }
}

// The NPC's lines are the lines shown, the player's the options, on every page: a chosen reply
// leads on to the line that answers it.
TEST_F(ConversationTestDialog, StepsThroughLinesAndBack) {
  TfraConversationTree* frame = LoadLayout(FerryLayout(), "ferry");
  // KR_OTHER speaks no line of this layout. Its entry gives the list a portrait name that belongs
  // to somebody else, and the greeting must still show no picture.
  frame->SpeakerList.push_back({CExoString("KR_OTHER"), CResRef("po_missing")});
  TdlgConversationTest* dialog = plat::ui::Create<TdlgConversationTest>(frame);
  dialog->SetSpeakerList(&frame->SpeakerList);
  dialog->ShowNode(frame->RootNode());
  const TestPage hello{u"KR_DOCKHAND", u"Hello", {u"Ask", u"Leave", u"Pay", u"Wait"}};
  const TestPage again{u"KR_FERRYMAN", u"Again", {u"Ask"}};
  plat::testkit::ModalScript script;
  // The handler runs inside ShowModal below, so it must be registered before that call. The local
  // variables it captures by reference outlive it.
  script.Form("dlgConversationTest", Match::Any(), [&](TForm&, Driver& d) {
    // Shown at the root, the dialog has no speaker or line yet and offers the starting lines
    // themselves as options.
    ExpectPage(*dialog, {u"", u"", {u"Hello"}}, "the start");
    d.Click(dialog->OptionLabels()[0]);
    ExpectPage(*dialog, hello, "the greeting");
    EXPECT_EQ(dialog->imgPortrait->Picture().Width(), 0);  // the speaker carries no portrait
    d.Click(dialog->OptionLabels()[0]);
    ExpectPage(*dialog, again, "after Ask");
    d.Click(dialog->OptionLabels()[0]);
    ExpectPage(*dialog, again, "after Ask again, through the link");
    // The four pages are the start, Hello, Again and Again once more. Coming back to a line
    // through a link adds a page instead of returning to the earlier one, so two steps back from
    // here reach Hello.
    EXPECT_EQ(dialog->History().size(), 4u);
    d.Click(dialog->bBack);
    d.Click(dialog->bBack);
    ExpectPage(*dialog, hello, "back twice");
    d.Click(dialog->bBack);
    // Three steps back from four pages leave the start page, which can't be removed.
    EXPECT_EQ(dialog->History().size(), 1u);
    EXPECT_FALSE(dialog->bBack->Enabled());
    d.Click(dialog->OptionLabels()[0]);
    d.Click(dialog->OptionLabels()[3]);
    ExpectPage(*dialog, {u"", u"Bye", {}}, "after Wait, through the link");
    d.Click(dialog->bBack);
    d.Click(dialog->OptionLabels()[2]);
    // Pay has no children, so choosing it gives an empty page. That page still counts in the
    // history, and one Back returns to Hello.
    ExpectPage(*dialog, {u"", u"", {}}, "after Pay: the end, only Back and Done");
    EXPECT_TRUE(dialog->bBack->Enabled());
    d.Click(dialog->bBack);
    ExpectPage(*dialog, hello, "back from the end");
    d.Click(dialog->bDone);
  });
  EXPECT_EQ(dialog->ShowModal(), plat::ui::mrOk);
  delete dialog;
}

// A speaker's tag longer than the portrait's column is cut there, not drawn over the line.
TEST_F(ConversationTestDialog, ALongSpeakerTagStaysBesideTheLine) {
  DlgLayout layout = FerryLayout();
  layout.entries[0].speaker = "KR_DOCKHAND_OF_THE_NORTHERN_PIER";
  TfraConversationTree* frame = LoadLayout(layout, "ferry");
  TdlgConversationTest* dialog = plat::ui::Create<TdlgConversationTest>(frame);
  dialog->SetSpeakerList(&frame->SpeakerList);
  dialog->ShowNode(NodeAt(*frame, {0}));
  // The caption keeps the whole tag. Only the label's width is limited, which the next check
  // measures against the left edge of the text.
  EXPECT_EQ(dialog->lPortrait->Caption(), u"KR_DOCKHAND_OF_THE_NORTHERN_PIER");
  EXPECT_LE(dialog->lPortrait->Left() + dialog->lPortrait->Width(), dialog->sbText->Left());
  delete dialog;
}

TEST_F(ConversationTestDialog, TheFramesTestActionOpensItAtTheSelection) {
  TfraConversationTree* frame = LoadLayout(FerryLayout(), "ferry");
  // The path is Hello, Leave, Bye. The selected node is the line itself, so the dialog opens on it
  // without following a link.
  frame->SelectNode(NodeAt(*frame, {0, 1, 0}));
  plat::testkit::ModalScript script;
  // The action creates the dialog itself, so the test has no pointer of its own and reaches the
  // controls through the form handed to the handler.
  script.Form("dlgConversationTest", Match::Any(), [](TForm& form, Driver& d) {
    auto& dialog = static_cast<TdlgConversationTest&>(form);
    EXPECT_EQ(dialog.lCurrentText->Caption(), u"Bye");
    EXPECT_TRUE(Options(dialog).empty());
    d.Click(dialog.bDone);
  });
  frame->actTest->Execute();
}

using Confirmation = ConversationTreeTest;

// Mask and answer share their bits: 1 yes, 2 yes to all, 4 no, 8 no to all, 16 cancel. Bit 32 only
// shows the remember box. A mask of 31 is therefore all five buttons without the box, and an
// answer of 0 means the window was closed without a button.
TEST_F(Confirmation, AnswersForTheMasks) {
  struct Case {
    const char* what;
    int32_t mask;
    const char* confirmText;
    std::vector<std::string> presses;  // button names; "close" is the window's close button
    std::vector<int> questionAnswers;  // for the confirmation question, in turn
    int32_t answer;
    bool remember;
  };
  // In the second case the first press of yes to all is answered No at "Sure?", which leaves the
  // dialog open. The second press is answered Yes and ends it with 2.
  const Case cases[] = {
      {"no to all without a confirmation", 31, "", {"bNoAll"}, {}, 8, false},
      {"yes to all confirmed the second time", 31, "Sure?", {"bYesAll", "bYesAll"}, {plat::ui::IDNO, plat::ui::IDYES}, 2,
       false},
      {"no to all confirmed", 8 | 4, "Sure?", {"bNoAll"}, {plat::ui::IDYES}, 8, false},
      {"remembered yes", 1 | 4 | 32, "", {"remember", "bYes"}, {}, 1, true},
      {"close refused without cancel", 1 | 4, "", {"close", "bNo"}, {}, 4, false},
      {"close allowed with cancel", 1 | 16, "", {"close"}, {}, 0, false},
      {"cancel", 16, "", {"bCancel"}, {}, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TdlgConfirmation dialog(nullptr, 1, c.mask, CExoString(c.confirmText), CExoString("Quests"),
                            CExoString("First line\nA second, longer line of the message"));
    plat::testkit::ModalScript script;
    script.Form("dlgConfirmation", Match::Exact(u"Quests"), [&](TForm&, Driver& d) {
      EXPECT_EQ(dialog.xbRememberResponse->Visible(), (c.mask & 32) != 0);
      EXPECT_EQ(dialog.bYesAll->Enabled(), (c.mask & 2) != 0);
      EXPECT_EQ(dialog.bCancel->Enabled(), (c.mask & 16) != 0);
      // The message has one line break and gives two labels, one for each line.
      EXPECT_EQ(dialog.pLabels->ControlCount(), 2);
      for (const std::string& press : c.presses) {
        if (press == "close") {
          d.CloseWindow(&dialog);
          // With mask 5 the close button does nothing, so the bNo that follows can still answer 4.
          // With mask 17 the window closes at once and the answer is 0, not the 16 of the cancel
          // button.
          EXPECT_EQ(dialog.ModalFinished(), (c.mask & 16) != 0);
        } else if (press == "remember") {
          d.Click(dialog.xbRememberResponse);
        } else {
          // The strings in presses must be the exact component names, because the button is looked
          // up by them.
          d.Click(static_cast<plat::ui::TControl*>(dialog.FindComponent(press)));
        }
      }
    });
    // One box is queued for each expected answer, in the order of the presses that raise them.
    // Cases with an empty confirmation text queue none.
    for (int answer : c.questionAnswers)
      script.Box(Match::Exact(u"Sure?"), Match::Exact(u"Quests"), answer, plat::ui::MB_ICONQUESTION | plat::ui::MB_YESNO);
    EXPECT_EQ(dialog.Execute(), c.answer);
    EXPECT_EQ(dialog.Remember, c.remember);
  }
}

using InputDialog = ConversationTreeTest;

TEST_F(InputDialog, JoinsLinesAndInsertsATokenOverTheSelection) {
  TdlgConversationInput* input = plat::ui::Create<TdlgConversationInput>(nullptr);
  input->SetKind(2);
  input->SetInputText(CExoString("first\nsecond"), true);
  EXPECT_EQ(input->GetInputText(), CExoString("first\nsecond"));
  plat::testkit::ModalScript script;
  script.Form("dlgConversationInput", Match::Any(), [&](TForm&, Driver& d) {
    // The whole text is selected when the dialog opens, so the token inserted next replaces both
    // lines.
    EXPECT_EQ(input->TextMemo->SelLength(), static_cast<int>(input->TextMemo->Text().size()));
    d.Choose(input->miInsertToken);
    d.Click(input->OKButton);
  });
  // This form opens while the first handler is still inside its Choose call. The input box gets
  // the token only after the selector is closed with OK.
  script.Form("dlgTokenSelector", Match::Any(), [](TForm& form, Driver& d) {
    auto& selector = static_cast<TdlgTokenSelector&>(form);
    d.SelectTab(selector.pcMain, selector.tsHighlight);
    d.Click(selector.rbHighlight);
    d.Focus(selector.eHighlight);
    d.Type(selector.eHighlight, u"look");
    d.Click(selector.bOK);
  });
  EXPECT_EQ(input->ShowModal(), plat::ui::mrOk);
  // Neither "first" nor "second" is left. The typed word stands in brackets between the tags.
  EXPECT_EQ(input->GetInputText(), CExoString("<StartHighlight>[look]</Start>"));
  delete input;
}

TEST_F(InputDialog, AddingWithThePopupTakesTheTypedTextOrNothing) {
  // With this setting on, AddNode asks for the text in the input box before it returns. The two
  // scripted forms answer the two AddNode calls below, in that order.
  settings.TextPopup = true;
  settings.CheckBadCharsConv = true;
  TfraConversationTree* frame = LoadLayout(FerryLayout(), "ferry");
  plat::testkit::ModalScript script;
  script.Form("dlgConversationInput", Match::Any(), [](TForm& form, Driver& d) {
    auto& input = static_cast<TdlgConversationInput&>(form);
    EXPECT_EQ(input.Kind, 0);  // a reply under an entry
    d.Paste(input.TextMemo, u"Fine \u00A9 then");
    d.Click(input.OKButton);
  });
  script.Form("dlgConversationInput", Match::Any(), [](TForm& form, Driver& d) {
    d.Click(static_cast<TdlgConversationInput&>(form).CancelButton);
  });
  TTreeNode* added = frame->AddNode(NodeAt(*frame, {0}));
  ASSERT_NE(added, nullptr);
  CExoString text;
  TfraConversationTree::DataOf(added)->Dialogue->Text.GetString(0, text);
  // The pasted sign is one character beyond ASCII. Comparing with the escaped form alone would
  // also pass if escaping changed nothing, so the next check makes sure that the stored text
  // differs from the plain one.
  EXPECT_EQ(text, EscapeExtendedChars(CExoString("Fine \xA9 then")));
  EXPECT_NE(text, CExoString("Fine \xA9 then"));
  // Cancel gives no node, and the count that follows shows that no empty reply stayed behind: 4 +
  // 1 = 5.
  EXPECT_EQ(frame->AddNode(NodeAt(*frame, {0})), nullptr);
  EXPECT_EQ(NodeAt(*frame, {0})->Count(), 5);  // the four replies and the one added
}

using PopupText = ConversationTreeTest;

TEST_F(PopupText, RefusesNamesThatAreNoResourceNames) {
  // The names fail in different ways: a blank, a slash, a path leading upwards, and 17 characters
  // where a resource name holds 16.
  const char* names[] = {"my talk", "a/b", "..\\up", "seventeen_chars_x"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TdlgAddPopupText* dialog = plat::ui::Create<TdlgAddPopupText>(nullptr);
    plat::testkit::ModalScript script;
    script.Form("dlgAddPopupText", Match::Any(), [&](TForm&, Driver& d) {
      EXPECT_FALSE(dialog->bOK->Enabled());
      dialog->eFileName->SetText(plat::rtl::ToUString(name));
      // The button only asks for some text in the name field. The name itself is judged on the
      // click, which raises the error box and leaves the dialog open.
      EXPECT_TRUE(dialog->bOK->Enabled());
      d.Click(dialog->bOK);
      EXPECT_FALSE(dialog->ModalFinished());
      d.Click(dialog->bCancel);
    });
    script.Box(Match::Any(), Match::Any(), plat::ui::IDOK, plat::ui::MB_ICONERROR | plat::ui::MB_OK);
    EXPECT_EQ(dialog->ShowModal(), plat::ui::mrCancel);
    delete dialog;
  }
  // A file of this name would mean that the blank in "my talk" had been replaced and the name
  // accepted after all.
  EXPECT_FALSE(plat::sys::FileExists(WorkPath("my_talk.dlg")));
}

TEST_F(PopupText, OverwritesOnlyAfterYesAndWritesOneStartingLine) {
  // The file must exist before the dialog is used, or no overwrite question would come up. It
  // differs from the typed name in case, and must still be found.
  WriteLayout(FerryLayout(), "kr_popup.dlg");
  TdlgAddPopupText* dialog = plat::ui::Create<TdlgAddPopupText>(nullptr);
  plat::testkit::ModalScript script;
  script.Form("dlgAddPopupText", Match::Any(), [&](TForm&, Driver& d) {
    d.Focus(dialog->eFileName);
    d.Type(dialog->eFileName, u"KR_Popup");
    d.Focus(dialog->mText);
    d.Paste(dialog->mText, u"Mind the gap.");
    d.Click(dialog->bOK);
    EXPECT_FALSE(dialog->ModalFinished());
    d.Click(dialog->bOK);
  });
  // The boxes belong to the two clicks on OK: No returns to the dialog with its text kept, Yes
  // writes the file and closes it.
  script.Box(Match::Any(), Match::Any(), plat::ui::IDNO, plat::ui::MB_ICONWARNING | plat::ui::MB_YESNO);
  script.Box(Match::Any(), Match::Any(), plat::ui::IDYES, plat::ui::MB_ICONWARNING | plat::ui::MB_YESNO);
  EXPECT_EQ(dialog->ShowModal(), plat::ui::mrOk);
  // The typed KR_Popup comes back in lower case.
  EXPECT_EQ(dialog->GetFileName(), CExoString("kr_popup"));
  delete dialog;
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("kr_popup"), false), kConversationReadFromFile);
  // The old file had three entries and four replies. One entry and no reply show that it was
  // replaced as a whole, not added to.
  ASSERT_EQ(file.Entries.Count(), 1);
  EXPECT_EQ(file.Replies.Count(), 0);
  std::vector<SyncStruct*> starting;
  // With no parent given, GetChildren returns the starting list. Its one item must be entry 0, or
  // the text would be in the file but never be reached.
  ASSERT_EQ(file.GetChildren(nullptr, &starting), 1);
  EXPECT_EQ(file.IndexOf(starting[0]), 0);
  CExoString text;
  file.GetEntry(0)->Dialogue->Text.GetString(0, text);
  EXPECT_EQ(text, CExoString("Mind the gap."));
  EXPECT_TRUE(file.EndConversation.IsEmpty());
  EXPECT_EQ(file.DelayEntry, 0u);
}

TEST_F(PopupText, AFailedWriteWarnsAndKeepsTheDialogOpen) {
  // A folder in the file's place: the write cannot happen.
  ASSERT_TRUE(plat::sys::CreateDirectory(WorkPath("kr_blocked.dlg")));
  TdlgAddPopupText* dialog = plat::ui::Create<TdlgAddPopupText>(nullptr);
  plat::testkit::ModalScript script;
  script.Form("dlgAddPopupText", Match::Any(), [&](TForm&, Driver& d) {
    d.Focus(dialog->eFileName);
    d.Type(dialog->eFileName, u"kr_blocked");
    d.Click(dialog->bOK);
    EXPECT_FALSE(dialog->ModalFinished());
    d.Click(dialog->bCancel);
  });
  // Only one box is queued, the warning about the write. The folder in the file's place raises no
  // overwrite question first.
  script.Box(Match::Any(), Match::Any(), plat::ui::IDOK);
  EXPECT_EQ(dialog->ShowModal(), plat::ui::mrCancel);
  // The name was typed but nothing was written, so after Cancel the dialog reports an empty name.
  EXPECT_EQ(dialog->GetFileName(), CExoString());
  delete dialog;
}

}  // namespace
}  // namespace krtest
