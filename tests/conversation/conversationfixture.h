// A scratch work folder registered as "WORKTEMP" with the resource manager, the conversation
// question answered by the test, and helpers that describe a conversation as text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "support/dlgfixture.h"
#include "support/scratchfolder.h"

namespace krtest {

class ConversationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host and Windows forms of a file of the work folder.
  std::string HostWork(const std::string& file) const { return work + "/" + file; }
  std::string WorkPath(const std::string& file) const;
  // Writes the layout as a file of the work folder and re-scans the folder.
  void WriteLayout(const DlgLayout& layout, const std::string& fileName);
  void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes);
  void RefreshWork();

  // Every question asked, and the answer given to the next ones.
  struct Question {
    std::string text, caption;
    unsigned flags;
  };
  std::vector<Question> questions;
  int answer = 7;  // No

  ScratchFolder folder;
  BaseServices services{folder};
  std::string work;
};

// The conversation in display order, one line per node, indented by depth: "E" or "R", "link"
// for links, then the payload's fields. Walks without recursion.
std::string DescribeConversation(const TDataFile& file);

}  // namespace krtest
