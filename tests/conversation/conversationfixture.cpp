/*
 * Prepares a scratch folder that the resource manager serves as WORKTEMP and puts a recording
 * handler in place of the conversation question box. The write helpers re-scan the folder after
 * writing, so a test can read a new file by its resource name at once. DescribeConversation turns
 * a loaded conversation into text, so two can be compared as strings.
 */
#include "conversationfixture.h"

#include <utility>

#include "conversation/dlgfile.h"
#include "exobase/exoresman.h"
#include "plat/sys/paths.h"
#include "support/tlkwriter.h"

namespace krtest {

void ConversationTest::SetUp() {
  work = folder.MakeSubfolder("work");
  ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", work));
  // The handler captures this fixture, so TearDown has to remove it before the fixture goes. It
  // reads answer when a question is asked, so a test may change it at any time before that.
  SetConversationQuestionBox([this](const char* text, const char* caption, unsigned flags) {
    questions.push_back({text, caption, flags});
    return answer;
  });
}

void ConversationTest::TearDown() { SetConversationQuestionBox(nullptr); }

std::string ConversationTest::WorkPath(const std::string& file) const {
  return plat::sys::FromHost(HostWork(file));
}

void ConversationTest::WriteLayout(const DlgLayout& layout, const std::string& fileName) {
  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  ASSERT_TRUE(WriteDlgFixture(layout, WorkPath(fileName)));
  RefreshWork();
}

void ConversationTest::WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(WriteBytesToFile(HostWork(fileName), bytes));
  RefreshWork();
}

void ConversationTest::RefreshWork() { services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:")); }

std::string DescribeConversation(const TDataFile& file) {
  std::string out;
  out += "delay " + std::to_string(file.DelayEntry) + "/" + std::to_string(file.DelayReply) + " end " +
         file.EndConversation.CopyToString().Text() + "/" + file.EndConverAbort.CopyToString().Text() +
         (file.PreventZoomIn ? " nozoom" : "") + "\n";
  struct Pending {
    const SyncStruct* node;
    int depth;
  };
  std::vector<Pending> stack;
  std::vector<SyncStruct*> children;
  file.GetChildren(nullptr, &children);
  for (SyncStruct* child : children) stack.push_back({child, 0});  // ascending: top child popped first
  while (!stack.empty()) {
    // Copied, not referenced, because the pop and the later pushes would invalidate a reference
    // into the stack.
    const Pending next = stack.back();
    stack.pop_back();
    const TDialogue& line = *next.node->Dialogue;
    CExoString text;
    // Only string 0 of the text is described; strings under other numbers do not show.
    line.Text.GetString(0, text);
    out += std::string(2 * static_cast<size_t>(next.depth), ' ') + (next.node->IsReply ? "R" : "E") +
           (next.node->AsLink() ? " link" : "") + " \"" + text.Text() + "\" strref=" +
           std::to_string(line.Text.StrRef) + " active=" + line.Active.CopyToString().Text() +
           " script=" + line.Script.CopyToString().Text() + " sound=" + line.Sound.CopyToString().Text() +
           " delay=" + std::to_string(line.Delay) + " anim=" + std::to_string(line.Animation) +
           (line.AnimLoop ? "" : " noloop") + " comment=" + line.Comment.Text() + " speaker=" +
           line.Speaker.Text() + " quest=" + line.Quest.Text() + "/" + std::to_string(line.QuestEntry) + "\n";
    // A link gets its own line but is not walked into, so the walk cannot follow it back to lines
    // already written.
    if (next.node->AsLink()) continue;
    children.clear();
    file.GetChildren(next.node, &children);
    for (SyncStruct* child : children) stack.push_back({child, next.depth + 1});
  }
  return out;
}

}  // namespace krtest
