// The conversation editor window over a scratch work folder: its tabs and files with every box
// and the browser scripted, the Scrap tab, the layout in the settings file, and the node
// properties with the word counts, the speaker tags of a recording host and the Play button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "build/resopen.h"
#include "conversationeditor/conversationhost.h"
#include "conversation/datafile.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversation/dlgfile.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "objects/creatureinstance.h"
#include "objects/gitfile.h"
#include "plat/rtl/inifiles.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/bars.h"
#include "plot/journal.h"
#include "services/tlkstrings.h"
#include "support/archivewriter.h"
#include "support/soundbuilders.h"
#include "support/tlkwriter.h"
#include "treefixture.h"

namespace krtest {
namespace {

using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using plat::ui::TForm;
using plat::ui::TTreeNode;
using plat::ui::IDOK;
using plat::ui::IDNO;
using plat::ui::IDYES;

struct RecordingHost : ConversationHost {
  int modified = 0;
  TGITFile* file = nullptr;  // not owned
  void SetModified() override { ++modified; }
  TGITFile* GetViewedInstanceFile() override { return file; }
};

struct RecordingSound : TConversationPreviewSound {
  std::vector<std::string>* log;  // not owned
  explicit RecordingSound(std::vector<std::string>* l) : log(l) {}
  void Stop() override { log->push_back("stop"); }
  void SetResRef(const CResRef& resRef) override { log->push_back("point " + std::string(resRef.CopyToString().Text())); }
  void Play() override { log->push_back("play"); }
};

// An entry with a reply below it, a second entry, and a link to the first reply under it.
DlgLayout TalkLayout() {
  DlgLayout layout;
  layout.entries = {{"Hello there  friend", 0xFFFFFFFF, "", "", "", "", "", 0, 0xFFFFFFFF, 0, 1, {Child(0, "cond_a")}},
                    {"Second line", 0xFFFFFFFF, "", "", "", "", "", 0, 0xFFFFFFFF, 0, 1, {Link(0, "", "cond_a")}}};
  layout.replies = {{"Bye\nnow", 0xFFFFFFFF, "", "", "", "", "", 0, 0xFFFFFFFF, 0, 1, {}}};
  layout.starting = {Child(0), Child(1)};
  return layout;
}

class ConversationEditorTest : public ConversationTreeTest {
 protected:
  void SetUp() override {
    ConversationTreeTest::SetUp();
    hd0 = folder.MakeSubfolder("hd0");
    services.AddFolderAlias("HD0", hd0);
    g_pConversationHost = &host;
  }
  void TearDown() override {
    if (editor != nullptr) editor->Free();
    editor = nullptr;
    g_pConversationHost = nullptr;
    g_pTlkTable = nullptr;
    ConversationTreeTest::TearDown();
  }
  TdlgConversationEditor* NewEditor() {
    editor = new TdlgConversationEditor(nullptr);
    editor->MakePreviewSound = [this](const CResRef&) -> std::unique_ptr<TConversationPreviewSound> {
      sound.push_back("make");
      return std::make_unique<RecordingSound>(&sound);
    };
    editor->SoundSystemPresent = [this] { return soundSystem; };
    return editor;
  }
  CExoString WorkFolder() const { return CExoString(plat::sys::FromHost(work).c_str()); }
  void OpenTalkTable(const std::map<uint32_t, std::string>& texts) {
    ASSERT_TRUE(WriteTlkPair(hd0, "dialog", TlkFromTexts(texts), nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("HD0:dialog")));
    g_pTlkTable = tlk.get();
  }
  std::string Names() const {
    std::string out;
    for (int i = 0; i < editor->FileTabCount(); ++i) out += std::string(editor->FileTab(i)->FileName.Text()) + " ";
    return out;
  }
  // The browser in save mode, answered with a name or cancelled.
  static void BrowserAnswers(ModalScript& script, const std::u16string& name) {
    script.Form("TdlgResOpen", Match::Any(), [name](TForm& form, Driver& d) {
      auto& browser = static_cast<TdlgResOpen&>(form);
      if (name.empty()) {
        d.Click(browser.bCancel);
        return;
      }
      browser.cbResRef->SetText(name);
      d.Click(browser.bOK);
    });
  }

  std::string hd0;
  RecordingHost host;
  std::unique_ptr<CTlkTable> tlk;
  TdlgConversationEditor* editor = nullptr;
  std::vector<std::string> sound;
  bool soundSystem = true;
};

TEST_F(ConversationEditorTest, NewFilesTakeTheFirstFreeNameAndTheFirstOpenedNameFollowsTabOne) {
  WriteLayout(TalkLayout(), "untitled001.dlg");
  NewEditor();
  EXPECT_FALSE(editor->OpenFile(WorkFolder(), CExoString(), CExoString()));
  editor->actNew->Execute();
  editor->actNew->Execute();
  EXPECT_EQ(Names(), "untitled000 untitled002 ");
  EXPECT_STREQ(editor->GetCurrentFileName().Text(), "untitled000");
  ASSERT_TRUE(editor->CloseTab(editor->FileTab(0)));
  EXPECT_TRUE(editor->GetCurrentFileName().IsEmpty());
  editor->actNew->Execute();
  EXPECT_EQ(Names(), "untitled002 untitled000 ");
  EXPECT_TRUE(editor->GetCurrentFileName().IsEmpty());  // no longer the first file of the window

  // A long talk-table base is cut so that the name keeps to 16 characters.
  OpenTalkTable({{7219, "A much longer conversation name"}});
  const CExoString longName = editor->NewFileName();
  EXPECT_EQ(longName.GetLength(), 16);
  EXPECT_TRUE(longName.CompareNoCase(CExoString("Amuchlongerco000")));
}

TEST_F(ConversationEditorTest, OpenFileStripsTheExtensionAndAnOpenFileIsSelectedAgain) {
  WriteLayout(TalkLayout(), "talk_a.dlg");
  WriteLayout(TalkLayout(), "talk_b.dlg");
  NewEditor();
  ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("talk_a.dlg"), CExoString("KR_TAG")));
  EXPECT_STREQ(editor->ChosenConversation.Text(), "talk_a");
  EXPECT_STREQ(editor->GetCurrentFileName().Text(), "talk_a");
  ASSERT_TRUE(editor->OpenTab(CExoString("talk_b")));
  ASSERT_TRUE(editor->OpenTab(CExoString("talk_a")));
  EXPECT_EQ(Names(), "talk_a talk_b ");
  EXPECT_EQ(editor->pcMainText->ActivePage(), editor->FileTab(0));
  EXPECT_NE(editor->Caption().find(u"talk_a"), std::u16string::npos);
  // Hostile names never become tabs.
  EXPECT_FALSE(editor->OpenTab(CExoString("..\\evil")));
  EXPECT_FALSE(editor->OpenTab(CExoString("a b")));
  EXPECT_EQ(editor->FileTabCount(), 2);
}

TEST_F(ConversationEditorTest, SavingAsksANameWithItsChecksAndMarksTheModule) {
  WriteLayout(TalkLayout(), "talk_a.dlg");
  NewEditor();
  editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString());
  editor->actNew->Execute();  // untitled000, never saved
  ModalScript script;
  // Save of the never-saved file: the browser asks; another tab's name is refused and asked
  // again, a name needing the resref form asks 67085, then a fresh name is taken.
  BrowserAnswers(script, u"talk_a");
  script.Box(Match::Any(), Match::Any(), IDOK);  // the clash warning
  BrowserAnswers(script, u"my talk!");
  script.Box(Match::Any(), Match::Any(), IDNO);   // the resref form declined
  BrowserAnswers(script, u"talk_new");
  EXPECT_TRUE(editor->SaveTab(editor->FileTab(1)));
  script.VerifyAllUsed();
  EXPECT_EQ(Names(), "talk_a talk_new ");
  EXPECT_TRUE(plat::sys::FileExists(HostWork("talk_new.dlg")));
  EXPECT_EQ(host.modified, 1);

  // Save as keeping the name asks no overwrite question.
  plat::ui::TTabSheet* first = editor->FileTab(0);
  editor->SelectTab(first);
  BrowserAnswers(script, u"talk_a");
  editor->actSaveAs->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(host.modified, 2);
  // Save as onto an existing file that is not open asks before overwriting; No asks again.
  WriteLayout(TalkLayout(), "talk_c.dlg");
  BrowserAnswers(script, u"talk_c");
  script.Box(Match::Any(), Match::Any(), IDNO);  // overwrite?
  BrowserAnswers(script, u"");
  editor->actSaveAs->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(Names(), "talk_a talk_new ");
}

TEST_F(ConversationEditorTest, AFailedSaveKeepsTheTabItsBackupAndTheWindow) {
  NewEditor();
  editor->OpenFile(WorkFolder(), CExoString(), CExoString());
  for (int i = 0; i < 3; ++i) editor->actNew->Execute();
  for (int i = 0; i < 3; ++i) {
    TfraConversationTree* frame = TdlgConversationEditor::FrameOf(editor->FileTab(i));
    frame->SetModified();
    ASSERT_TRUE(frame->SaveFile(frame->FileName, true));  // a backup beside the file
    frame->FileName = editor->FileTab(i)->FileName;
  }
  ASSERT_TRUE(plat::sys::FileExists(HostWork("untitled000.bak")));
  ModalScript script;
  // Close tab: Yes, then the name browser cancelled.
  script.Box(Match::Any(), Match::Any(), IDYES);
  BrowserAnswers(script, u"");
  EXPECT_FALSE(editor->CloseTab(editor->FileTab(0)));
  EXPECT_EQ(editor->FileTabCount(), 3);
  EXPECT_TRUE(plat::sys::FileExists(HostWork("untitled000.bak")));

  // The close query: Yes whose save fails keeps the window and selects the tab.
  editor->SelectTab(editor->FileTab(2));
  bool canClose = true;
  script.Dlg(Match::Any(), plat::ui::mrYes);
  BrowserAnswers(script, u"");
  editor->FormCloseQuery(nullptr, canClose);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(editor->pcMainText->ActivePage(), editor->FileTab(0));
  // Yes to All stops at the first file that is not saved.
  script.Dlg(Match::Any(), plat::ui::mrYesToAll);
  BrowserAnswers(script, u"");
  editor->FormCloseQuery(nullptr, canClose);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(editor->FileTabCount(), 3);
  // No to All closes every tab and deletes the backups.
  script.Dlg(Match::Any(), plat::ui::mrNoToAll);
  editor->FormCloseQuery(nullptr, canClose);
  script.VerifyAllUsed();
  EXPECT_TRUE(canClose);
  EXPECT_EQ(editor->FileTabCount(), 0);
  for (const char* backup : {"untitled000.bak", "untitled001.bak", "untitled002.bak"})
    EXPECT_FALSE(plat::sys::FileExists(HostWork(backup))) << backup;
}

TEST_F(ConversationEditorTest, ScrapKeepsWhatIsDeletedOrCutFromAFile) {
  DlgLayout layout = TalkLayout();
  layout.entries[0].speaker = "KR_GUIDE";
  WriteLayout(layout, "talk_a.dlg");
  NewEditor();
  editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString());
  TfraConversationTree* frame = TdlgConversationEditor::FrameOf(editor->FileTab(0));
  TfraConversationTree* scrap = editor->fraConversationTree1;
  frame->actExpandAll->Execute();
  ModalScript script;
  script.Box(Match::Any(), Match::Any(), IDYES);  // the first line's reply has a link: it goes too
  ASSERT_TRUE(frame->SelectNode(NodeAt(*frame, {0})));
  EXPECT_EQ(editor->FileWords(), 7);
  const int32_t moduleWords = editor->ModuleWords();
  frame->actDelete->Execute();
  EXPECT_EQ(DescribeTree(*scrap), "E Hello there  friend\n  R Bye\nnow\n");
  EXPECT_EQ(DescribeTree(*frame), "E Second line\n");
  // The counts follow the delete at once: the file and the module lose the five words.
  EXPECT_EQ(editor->FileWords(), 2);
  EXPECT_EQ(editor->ModuleWords(), moduleWords - 5);
  const UString shown = editor->RightViewStatusBar->Panels(3)->Text();
  EXPECT_EQ(shown.substr(shown.size() - std::to_string(moduleWords - 5).size()),
            plat::rtl::ToUString(std::to_string(moduleWords - 5)));
  // Shown in Scrap, whose frame never listed the tag, the line keeps its speaker.
  editor->SelectTab(editor->tsScrap);
  TTreeNode* kept = scrap->RootNode()->getNextSibling();
  ASSERT_NE(kept, nullptr);
  ASSERT_TRUE(scrap->SelectNode(kept));
  EXPECT_EQ(editor->CurrentNode()->Dialogue->Speaker, CExoString("KR_GUIDE"));
  EXPECT_EQ(editor->cbSpeakers->Text(), u"KR_GUIDE");
  editor->SelectTab(editor->FileTab(0));
  ASSERT_TRUE(frame->SelectNode(NodeAt(*frame, {0})));
  frame->actDeleteWithCopy->Execute();
  EXPECT_EQ(DescribeTree(*frame), "");
  TConversationOptions* options = scrap->Options();
  ASSERT_NE(options->CopySource, nullptr);
  EXPECT_TRUE(scrap->OwnsNode(options->CopySource));
  // A delete in Scrap just removes.
  editor->SelectTab(editor->tsScrap);
  EXPECT_FALSE(editor->actClose->Enabled());
  EXPECT_FALSE(editor->actSave->Enabled());
  ASSERT_TRUE(scrap->SelectNode(options->CopySource));
  scrap->actDelete->Execute();
  EXPECT_EQ(editor->ModuleWords(), moduleWords - 7);  // Scrap is no file of the module
  EXPECT_EQ(options->CopySource, nullptr);
  EXPECT_EQ(DescribeTree(*scrap), "E Hello there  friend\n  R Bye\nnow\n");
  script.VerifyAllUsed();
}

TEST_F(ConversationEditorTest, TheLayoutIsKeptInTheSettingsFile) {
  const std::string ini = TdlgConversationEditor::SettingsFilePath();
  NewEditor();
  editor->SetBounds(10, 20, 800, 600);
  editor->pcData->SetWidth(300);
  editor->Free();
  editor = nullptr;
  {
    plat::rtl::TIniFile file(ini);
    EXPECT_EQ(file.ReadInteger("Conversation", "Width", 0), 800);
    EXPECT_EQ(file.ReadInteger("Conversation", "RightWidth", 0), 300);
    EXPECT_FALSE(file.ReadBool("Conversation", "Maximized", true));
  }
  NewEditor();
  EXPECT_EQ(editor->Width(), 800);
  EXPECT_EQ(editor->pcData->Width(), 300);
  editor->SetBounds(0, 0, 900, 700);
  editor->SetWindowState(plat::ui::wsMaximized);
  editor->Free();
  editor = nullptr;
  {
    plat::rtl::TIniFile file(ini);
    EXPECT_TRUE(file.ReadBool("Conversation", "Maximized", false));
    EXPECT_EQ(file.ReadInteger("Conversation", "Width", 0), 800);  // kept as it was
    // Damaged values still give a window on the desktop, at least the design minimum.
    file.WriteBool("Conversation", "Maximized", false);
    file.WriteInteger("Conversation", "X", -5000);
    file.WriteInteger("Conversation", "Width", 10);
    file.WriteInteger("Conversation", "Height", 999999);
    file.WriteBool("Options", "SetToZero", false);
  }
  NewEditor();
  EXPECT_GE(editor->Left(), 0);
  EXPECT_EQ(editor->Width(), TdlgConversationEditor::kMinWidth);
  EXPECT_GE(editor->Height(), TdlgConversationEditor::kMinHeight);
  EXPECT_FALSE(editor->SetToZero());
}

// The file bar (words and the filters' pictures) and the tree bar below it are each one row of
// buttons high and lie one on the other: no empty band between them.
TEST_F(ConversationEditorTest, TheToolBarsLieOneOnTheOtherWithoutABandBetween) {
  OpenTalkTable({{7838, "Conversation Editor"}, {8265, "New"}, {8266, "Open"}, {62476, "Add"}, {61625, "Copy"}});
  NewEditor();
  editor->Show();
  driver.ProcessMessages();
  driver.Screenshot(editor, "bars");
  EXPECT_EQ(editor->tlbTree->Top(), editor->tlbText->Top() + editor->tlbText->Height());
  for (plat::ui::TToolBar* bar : {editor->tlbText, editor->tlbTree}) {
    SCOPED_TRACE(bar->Name());
    for (int i = 0; i < bar->ButtonCount(); ++i)
      EXPECT_EQ(bar->Buttons(i)->Height() + 4, bar->Height()) << bar->Buttons(i)->Name();
    // The words and pictures sit in the middle of the bar: below them there is no more room than
    // above, give or take the bar's own 4 rows under its buttons.
    const plat::testkit::Image picture = driver.Grab(bar);
    const plat::ui::TColor face = picture.Pixel(picture.width - 1, picture.height - 1);
    int highest = -1, lowest = -1;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (picture.Pixel(x, y) != face) {
          if (highest < 0) highest = y;
          lowest = y;
        }
    ASSERT_GE(lowest, 0) << "the bar shows nothing";
    const int above = highest, below = picture.height - 1 - lowest;
    EXPECT_LE(below, above + 4) << "an empty band of " << below << " rows below the buttons' contents, " << above
                                << " above them";
  }
  editor->Hide();
}

TEST_F(ConversationEditorTest, LinksShowTheirOwnConditionAndConditionsFollowToLinks) {
  WriteLayout(TalkLayout(), "talk_a.dlg");
  NewEditor();
  editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString());
  TfraConversationTree* frame = TdlgConversationEditor::FrameOf(editor->FileTab(0));
  frame->actExpandAll->Execute();
  TTreeNode* reply = NodeAt(*frame, {0, 0});
  TTreeNode* link = NodeAt(*frame, {1, 0});
  ASSERT_TRUE(frame->SelectNode(link));
  ASSERT_EQ(editor->CurrentNode(), TfraConversationTree::DataOf(link));
  EXPECT_TRUE(editor->mText->ReadOnly());
  EXPECT_FALSE(editor->cbActionScript->Enabled());
  EXPECT_FALSE(editor->cbSound->Enabled());
  EXPECT_FALSE(editor->cbQuest->Enabled());
  EXPECT_FALSE(editor->cbAnimation->Enabled());
  EXPECT_FALSE(editor->cbCondition->Enabled());  // shares the target's condition
  EXPECT_EQ(editor->pCondition->PopupMenu(), editor->pmConditional);
  EXPECT_TRUE(editor->mComment->Enabled());
  EXPECT_FALSE(frame->Modified);  // showing marks nothing

  // The target's condition changes the link that had the same one.
  ASSERT_TRUE(frame->SelectNode(reply));
  editor->cbCondition->SetText(u"cond_b");
  editor->actUpdateCondtionScript->Execute();
  EXPECT_EQ(TfraConversationTree::DataOf(link)->Dialogue->Active, CResRef("cond_b"));
  EXPECT_TRUE(frame->Modified);
  // Unique Script lets the link have one of its own, shown as UNIQUE; the target then keeps it.
  ASSERT_TRUE(frame->SelectNode(link));
  ModalScript script;
  script.Box(Match::Any(), Match::Any(), IDYES);
  editor->miUniqueScript->Click();
  EXPECT_TRUE(editor->cbCondition->Enabled());
  editor->cbCondition->SetText(u"cond_own");
  editor->actUpdateCondtionScript->Execute();
  EXPECT_TRUE(editor->lUnique->Visible());
  ASSERT_TRUE(frame->SelectNode(reply));
  editor->cbCondition->SetText(u"cond_c");
  editor->actUpdateCondtionScript->Execute();
  EXPECT_EQ(TfraConversationTree::DataOf(link)->Dialogue->Active, CResRef("cond_own"));
  script.VerifyAllUsed();
}

TEST_F(ConversationEditorTest, TextIsStoredEscapedOrPlainAndEntriesLoseTheirDelay) {
  WriteLayout(TalkLayout(), "talk_a.dlg");
  NewEditor();
  editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString());
  TfraConversationTree* frame = TdlgConversationEditor::FrameOf(editor->FileTab(0));
  frame->actExpandAll->Execute();
  EXPECT_EQ(editor->FileWords(), 7);  // two blanks and a line break separate words
  TTreeNode* entry = NodeAt(*frame, {0});
  ASSERT_TRUE(frame->SelectNode(entry));
  TTreeLink* data = TfraConversationTree::DataOf(entry);
  const struct {
    bool badChars;
    std::u16string typed;
    std::string stored;
  } cases[] = {
      {false, u"one\r\ntwo", "one\ntwo"},
      {true, u"caf\u00e9 \u00a0x", ""},
  };
  for (const auto& c : cases) {
    settings.CheckBadCharsConv = c.badChars;
    editor->mText->SetText(c.typed);
    CExoString stored;
    data->Dialogue->Text.GetString(EditingLanguage, stored, 0);
    if (!c.badChars) {
      EXPECT_STREQ(stored.Text(), c.stored.c_str());
    } else {
      const std::string text = stored.Text();
      EXPECT_EQ(text.find('\xa0'), std::string::npos) << text;
    }
  }
  settings.CheckBadCharsConv = false;
  editor->mText->SetText(u"one two three");
  EXPECT_EQ(editor->FileWords(), 7);
  EXPECT_EQ(editor->RightViewStatusBar->Panels(1)->Text().substr(editor->RightViewStatusBar->Panels(1)->Text().size() - 1), u"3");

  // Erased and left: an entry gets delay 0, a reply keeps its delay.
  data->Dialogue->Delay = 7;
  editor->mText->SetText(u"");
  editor->mTextExit(editor->mText);
  EXPECT_EQ(data->Dialogue->Delay, 0);
  TTreeNode* reply = NodeAt(*frame, {0, 0});
  ASSERT_TRUE(frame->SelectNode(reply));
  TfraConversationTree::DataOf(reply)->Dialogue->Delay = 7;
  editor->mText->SetText(u"");
  editor->mTextExit(editor->mText);
  EXPECT_EQ(TfraConversationTree::DataOf(reply)->Dialogue->Delay, 7);
}

TEST_F(ConversationEditorTest, QuestEntriesAreListedAsTextAndAMissingEntryTakesTheFirst) {
  TJournalFile journal;
  TJournalCategory* category = journal.AddCategory();
  category->Tag = "q_bridge";
  category->Name.AddString(0, CExoString("The bridge"), 0);
  for (int id : {2, 10}) category->AddEntry()->SetID(id);
  ASSERT_TRUE(journal.Save());
  DlgLayout layout = TalkLayout();
  layout.entries[0].quest = "q_bridge";
  layout.entries[0].questEntry = 5;
  WriteLayout(layout, "talk_a.dlg");
  NewEditor();
  editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString());
  TfraConversationTree* frame = TdlgConversationEditor::FrameOf(editor->FileTab(0));
  ASSERT_EQ(editor->cbQuest->Items().Count(), 2);
  ASSERT_TRUE(frame->SelectNode(NodeAt(*frame, {0})));
  ASSERT_EQ(editor->cbQuestEntry->Items().Count(), 2);
  EXPECT_EQ(editor->cbQuestEntry->Items()[0], u"10");
  EXPECT_EQ(editor->cbQuestEntry->Items()[1], u"2");
  EXPECT_EQ(editor->cbQuestEntry->ItemIndex(), 0);
  EXPECT_EQ(editor->CurrentNode()->Dialogue->QuestEntry, 10);  // corrected, not marked
  EXPECT_FALSE(frame->Modified);
}

TEST_F(ConversationEditorTest, TheRecountRewritesClosedFilesFromTheWorkFolderOnly) {
  WriteLayout(TalkLayout(), "talk_a.dlg");
  WriteLayout(TalkLayout(), "talk_b.dlg");
  WriteBytes("talk_bad.dlg", {'n', 'o', 't', ' ', 'G', 'F', 'F'});
  // A hak holding another talk_b, found before the work folder.
  DlgLayout other;
  other.entries = {{"a b c d e f g h i j", 0xFFFFFFFF, "", "", "", "", "", 0, 0xFFFFFFFF, 0, 1, {}}};
  other.starting = {Child(0)};
  const std::string hakFolder = folder.MakeSubfolder("hak");
  ASSERT_TRUE(WriteDlgFixture(other, plat::sys::FromHost(hakFolder + "/talk_b.dlg")));
  ErfContents hak;
  hak.signature = "HAK ";
  hak.entries.push_back({"talk_b", kResTypeDlg, ReadHostFile(hakFolder + "/talk_b.dlg")});
  ASSERT_TRUE(WriteBytesToFile(hakFolder + "/extra.hak", WriteEncapsulatedFile(hak)));
  services.AddFolderAlias("HAK", hakFolder);
  ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString("HAK:extra")));
  const std::vector<uint8_t> badBefore = ReadHostFile(HostWork("talk_bad.dlg"));

  NewEditor();
  editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString());
  TfraConversationTree* frame = TdlgConversationEditor::FrameOf(editor->FileTab(0));
  frame->TotalWords = 42;  // an open file counts from its frame and is not written
  ModalScript script;
  script.Box(Match::Any(), Match::Any(), IDYES);
  editor->RightViewStatusBar->OnDblClick(editor->RightViewStatusBar);
  script.VerifyAllUsed();
  TDataFile readBack;
  ASSERT_TRUE(ReadWorkFolderConversationFile(&readBack, CExoString("talk_b")));
  EXPECT_EQ(readBack.CountWords(), 7);  // the work folder's own content, not the hak's ten words
  TDataFile found;
  ASSERT_NE(ReadConversationFile(&found, CExoString("talk_b"), false), kConversationReadFailed);
  EXPECT_EQ(found.CountWords(), 10);  // what the resource manager finds first
  EXPECT_EQ(editor->ModuleWords(), 42 + 7);
  EXPECT_EQ(ReadHostFile(HostWork("talk_bad.dlg")), badBefore);
  EXPECT_FALSE(plat::sys::FileExists(HostWork("tempin0001.dlg")));
}

TEST_F(ConversationEditorTest, SpeakerTagsComeFromTheViewedAreaAndPlayUsesOneSource) {
  TGITFile area(nullptr, nullptr);
  auto creature = std::make_unique<TKRCreatureInstance>(nullptr, nullptr);
  creature->Tag = "KR_GUARD";
  area.CreatureList.push_back(std::move(creature));
  host.file = &area;
  WriteLayout(TalkLayout(), "talk_a.dlg");
  WriteBytes("tone_mono.wav", support::ToneWave(1, 22050, 2205, 440.0, 0.5));
  WriteBytes("tone_stereo.wav", support::ToneWave(2, 22050, 2205, 440.0, 0.5));
  WriteBytes("tone_bad.wav", {'R', 'I', 'F', 'F'});
  NewEditor();
  editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString());
  TfraConversationTree* frame = TdlgConversationEditor::FrameOf(editor->FileTab(0));
  EXPECT_GE(editor->cbSpeakers->Items().IndexOf(u"KR_GUARD"), 0);
  // Without a host no area tags are offered.
  g_pConversationHost = nullptr;
  editor->OpenTab(CExoString("untitled000"));
  EXPECT_LT(editor->cbSpeakers->Items().IndexOf(u"KR_GUARD"), 0);
  g_pConversationHost = &host;
  editor->SelectTab(editor->FileTab(0));

  ASSERT_TRUE(frame->SelectNode(NodeAt(*frame, {0})));
  const int guard = editor->cbSpeakers->Items().IndexOf(u"KR_GUARD");
  editor->cbSpeakers->SetItemIndex(guard);
  editor->cbSpeakersClick(editor->cbSpeakers);
  EXPECT_EQ(editor->CurrentNode()->Dialogue->Speaker, CExoString("KR_GUARD"));

  ModalScript script;
  editor->cbSound->SetText(u"tone_mono");
  editor->bSoundPlayClick(editor->bSoundPlay);
  script.Box(Match::Any(), Match::Any(), IDOK);  // the stereo warning; played all the same
  editor->cbSound->SetText(u"tone_stereo");
  editor->bSoundPlayClick(editor->bSoundPlay);
  editor->cbSound->SetText(u"tone_bad");
  editor->bSoundPlayClick(editor->bSoundPlay);
  soundSystem = false;
  editor->cbSound->SetText(u"tone_mono");
  editor->bSoundPlayClick(editor->bSoundPlay);
  script.VerifyAllUsed();
  const std::vector<std::string> expected{"make", "play", "stop", "point tone_stereo", "play"};
  EXPECT_EQ(sound, expected);
}

}  // namespace
}  // namespace krtest
