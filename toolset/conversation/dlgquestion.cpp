// The recovery question: the application message box, or what a caller installed instead.
#include <utility>

#include "conversation/dlgfile.h"
#include "conversation/dlgfile_internal.h"
#include "services/messageboxes.h"

namespace {
ConversationQuestionBox& InstalledQuestionBox() {
  static ConversationQuestionBox box;
  return box;
}
}  // namespace

void SetConversationQuestionBox(ConversationQuestionBox box) { InstalledQuestionBox() = std::move(box); }

namespace dlgfile {

int AskConversationQuestion(const char* text, const char* caption, unsigned flags) {
  const ConversationQuestionBox& box = InstalledQuestionBox();
  if (box) return box(text, caption, flags);
  return ShowAppMessageBox(text, caption, flags, nullptr);
}

}  // namespace dlgfile
