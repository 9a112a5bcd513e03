// The sample game's conversations, read through the resource manager from the game data and from
// the sample module.
#include <gtest/gtest.h>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversationfixture.h"
#include "exobase/exoresman.h"

namespace krtest {
namespace {

class SampleConversation : public ConversationTest {};

TEST_F(SampleConversation, TheFerrymanIsReadFromTheGameData) {
  services.AddFolderAlias("HD0INSTALL", KR_SAMPLEGAME_DIR);
  ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
  // A backup in the work folder without the conversation beside it is never offered.
  TDataFile backup;
  ASSERT_TRUE(AutosaveConversationFile(&backup, CExoString("kr_ferryman")));
  answer = 6;
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("kr_ferryman"), false), kConversationReadFromFile);
  EXPECT_TRUE(questions.empty());
  ASSERT_EQ(file.Entries.Count(), 5);  // four lines and the link back to the first
  ASSERT_EQ(file.Replies.Count(), 5);  // four lines and the reply shown under a second parent
  std::vector<SyncStruct*> top;
  ASSERT_EQ(file.GetChildren(nullptr, &top), 2);
  EXPECT_EQ(top[1], file.GetEntry(3));
  EXPECT_STREQ(file.GetEntry(3)->Dialogue->Active.CopyToString().Text(), "kr_c_met");
  const LinkSyncStruct* second = file.GetReply(4)->AsLink();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Target, 2);
  EXPECT_EQ(second->Parent, 3);
  EXPECT_EQ(file.GetReply(2)->Parent, 0);
  const TDialogue& greeting = *file.GetEntry(0)->Dialogue;
  EXPECT_STREQ(greeting.Sound.CopyToString().Text(), "kr_tone440");
  EXPECT_EQ(greeting.Quest, CExoString("kr_q_ferry"));
  EXPECT_EQ(greeting.QuestEntry, 1);
  EXPECT_EQ(file.GetEntry(1)->Dialogue->QuestEntry, -1);
  EXPECT_EQ(file.GetEntry(2)->Dialogue->Speaker, CExoString("KR_DOCKHAND"));
  EXPECT_EQ(file.GetEntry(2)->Parent, 0);  // also named by the starting list, it stays under reply 0
  EXPECT_EQ(file.Speakers, (std::vector<CExoString>{CExoString(""), CExoString("KR_DOCKHAND")}));
  EXPECT_EQ(file.CountWords(), 38);
}

TEST_F(SampleConversation, TheModulesConversationIsReadFromTheModuleFile) {
  services.AddFolderAlias("MODULES", std::string(KR_SAMPLEUSER_DIR) + "/modules");
  ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString("MODULES:kr_sample")));
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("kr_sample_talk"), false), kConversationReadFromFile);
  EXPECT_TRUE(file.PreventZoomIn);
  ASSERT_EQ(file.Entries.Count(), 3);
  const LinkSyncStruct* back = file.GetEntry(2)->AsLink();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Target, 0);
  EXPECT_EQ(back->Dialogue->Comment, CExoString("from the top"));
  EXPECT_EQ(file.GetEntry(1)->Dialogue->Speaker, CExoString("KR_SAMPLE_GUIDE"));
}

}  // namespace
}  // namespace krtest
