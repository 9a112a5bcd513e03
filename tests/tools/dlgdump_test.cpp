// Runs dlgdump on the sample game's conversation, read from the game data and written into a
// scratch work folder, and on its rewrite.
#include <gtest/gtest.h>


#include <cstdio>
#include <string>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "exobase/exoresman.h"
#include "support/scratchfolder.h"
#include "support/toolrun.h"

namespace {

krtest::ToolRun RunDlgdump(const std::string& arguments) { return krtest::RunTool(DLGDUMP_PATH, arguments); }

// The tree after the two header lines.
std::string Tree(const std::string& output) {
  size_t at = output.find('\n');
  // A missing newline stays npos through both searches, so output with fewer than two newlines
  // gives an empty tree. With newlines at 1 and 3, the tree starts at 4.
  at = at == std::string::npos ? at : output.find('\n', at + 1);
  return at == std::string::npos ? "" : output.substr(at + 1);
}

TEST(Dlgdump, PrintsTheSampleConversationInDisplayOrderAndRewritesIt) {
  krtest::ScratchFolder folder;
  const std::string work = folder.MakeSubfolder("work");
  {
    // The services and the conversation end with this block, so they are gone before the probe
    // opens the written file.
    krtest::BaseServices services(folder);
    services.AddFolderAlias("HD0INSTALL", KR_SAMPLEGAME_DIR);
    ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    // WORKTEMP points at the scratch folder, which is how the conversation written below turns up
    // as a host file for the probe.
    ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", work));
    TDataFile conversation;
    ASSERT_EQ(ReadConversationFile(&conversation, CExoString("kr_ferryman"), false), kConversationReadFromFile);
    ASSERT_TRUE(WriteConversationFile(&conversation, CExoString("kr_ferryman")));
  }
  const krtest::ToolRun run = RunDlgdump(work + "/kr_ferryman.dlg");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
            "DelayEntry 0 DelayReply 0 EndConversation \"\" EndConverAbort \"\" PreventZoomIn 0");
  // R2 under E3 and E0 under R3 are links to nodes printed in full elsewhere, each shown as one
  // arrow line. Stopping there matters for E0, whose link closes a loop through R0, E2 and R3.
  EXPECT_EQ(Tree(run.output),
            "E3 \"Back again? The fare has not changed.\" active=kr_c_met "
            "comment=\"Offered once the player has met the ferryman.\"\n"
            "  -> R2 linkcomment=\"same answer\"\n"
            "E0 \"Ho there! Crossing the river costs two coins.\" sound=kr_tone440 quest=kr_q_ferry/1\n"
            "  R2 \"Here are the coins.\"\n"
            "  R0 \"When do you leave?\"\n"
            "    E2 \"The ferry leaves at dusk.\" speaker=KR_DOCKHAND\n"
            "      R3 \"Thanks.\"\n"
            "        -> E0 linkcomment=\"ask again\"\n"
            "  R1 \"Too dear for me.\" quest=kr_q_ferry/2\n"
            "    E1 \"Then stay on this bank.\"\n")
      << run.output;
  // Links count as nodes here: E0 to E3 plus the link to E0 make 5, and R0 to R3 plus the link to
  // R2 make 5. The 38 words count each text once; links add none.
  EXPECT_NE(run.output.find("5 entries and 5 replies with their links, 38 words"), std::string::npos) << run.output;

  const krtest::ToolRun rewrite = RunDlgdump(work + "/kr_ferryman.dlg --rewrite kr_copy");
  ASSERT_EQ(rewrite.status, 0) << rewrite.output;
  EXPECT_NE(rewrite.output.find("wrote kr_copy.dlg"), std::string::npos);
  const krtest::ToolRun copy = RunDlgdump(work + "/kr_copy.dlg");
  ASSERT_EQ(copy.status, 0) << copy.output;
  EXPECT_EQ(copy.output, run.output);
  // Equal dumps would miss a difference in something the probe does not print, so the bytes are
  // compared too.
  EXPECT_EQ(krtest::ReadHostFile(work + "/kr_copy.dlg"), krtest::ReadHostFile(work + "/kr_ferryman.dlg"));
}

TEST(Dlgdump, RefusesWhatIsNoConversation) {
  krtest::ScratchFolder folder;
  const std::string work = folder.MakeSubfolder("work");
  FILE* file = std::fopen((work + "/junk.dlg").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("not a conversation", file);
  std::fclose(file);
  // Status 1 means a file was named but could not be read as a conversation; 2 means no file was
  // named.
  EXPECT_EQ(RunDlgdump(work + "/junk.dlg").status, 1);
  EXPECT_EQ(RunDlgdump(work + "/missing.dlg").status, 1);
  EXPECT_EQ(RunDlgdump("").status, 2);
}

}  // namespace
