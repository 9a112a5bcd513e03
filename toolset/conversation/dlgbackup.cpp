// The timed backup of a conversation beside its DLG, and the recovery of a backup that is newer.
#include <optional>
#include <string>
#include <utility>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversation/dlgfile_internal.h"
#include "plat/sys/file.h"
#include "services/tlkstrings.h"

namespace {

constexpr uint32_t kRecoveryQuestionText = 58285;
constexpr uint32_t kRecoveryQuestionCaption = 58286;
constexpr unsigned kQuestionYesNo = 36;  // question icon, Yes and No
constexpr int kAnswerNo = 7;

bool DeleteIfPresent(const std::string& path) {
  return !plat::sys::FileExists(path) || plat::sys::DeleteFile(path);
}

// Moves everything read into the caller's file object.
void TakeConversation(TDataFile& into, TDataFile& from) {
  into.Replies = std::move(from.Replies);
  into.Entries = std::move(from.Entries);
  into.DelayReply = from.DelayReply;
  into.DelayEntry = from.DelayEntry;
  into.EndConversation = from.EndConversation;
  into.EndConverAbort = from.EndConverAbort;
  into.Speakers = std::move(from.Speakers);
  into.PreventZoomIn = from.PreventZoomIn;
}

}  // namespace

int ReadConversationFile(TDataFile* file, const CExoString& name, bool tolerant) {
  if (!file || !dlgfile::IsSafeName(name)) return kConversationReadFailed;
  if (RecoverConversationBackup(file, name, tolerant)) return kConversationReadFromBackup;
  return dlgfile::ReadDlgResource(file, name);
}

bool AutosaveConversationFile(TDataFile* file, const CExoString& name) {
  const std::string backup = dlgfile::WorkFilePath(name, ".bak");
  if (!file || backup.empty()) return false;
  const CExoString temporary = dlgfile::FreeTemporaryName("tempout");
  if (temporary.IsEmpty() || !WriteConversationFile(file, temporary)) return false;
  const std::string written = dlgfile::WorkFilePath(temporary, ".dlg");
  // The work folder is not re-scanned here: the resource manager still lists the temporary
  // name, so the next backup before a re-scan takes the next counter.
  if (DeleteIfPresent(backup) && plat::sys::MoveFile(written, backup)) return true;
  // A temporary DLG left behind would count as one of the module's conversations.
  plat::sys::DeleteFile(written);
  return false;
}

bool RecoverConversationBackup(TDataFile* file, const CExoString& name, bool tolerant) {
  (void)tolerant;
  const std::string backup = dlgfile::WorkFilePath(name, ".bak");
  const std::string conversation = dlgfile::WorkFilePath(name, ".dlg");
  if (!file || backup.empty() || !plat::sys::FileExists(backup) || !plat::sys::FileExists(conversation))
    return false;
  const std::optional<int64_t> backupTime = plat::sys::LastWriteTime(backup);
  const std::optional<int64_t> conversationTime = plat::sys::LastWriteTime(conversation);
  if (!backupTime || !conversationTime || *backupTime <= *conversationTime) return false;

  const CExoString text = FormatTlkString(kRecoveryQuestionText, name);
  const CExoString caption = GetTlkString(kRecoveryQuestionCaption);
  if (dlgfile::AskConversationQuestion(text.Text(), caption.Text(), kQuestionYesNo) == kAnswerNo) return false;

  const CExoString temporary = dlgfile::FreeTemporaryName("tempin");
  if (temporary.IsEmpty()) return false;
  const std::string temporaryFile = dlgfile::WorkFilePath(temporary, ".dlg");
  DeleteIfPresent(dlgfile::WorkFilePath(temporary, ".bak"));
  if (!plat::sys::MoveFile(backup, temporaryFile)) return false;
  dlgfile::RefreshWorkFolder();
  // Read apart, so that a failed read leaves nothing behind for the read of the file itself.
  TDataFile recovered;
  const bool read = dlgfile::ReadDlgResource(&recovered, temporary) != kConversationReadFailed;
  plat::sys::MoveFile(temporaryFile, backup);
  dlgfile::RefreshWorkFolder();
  if (read) TakeConversation(*file, recovered);
  return read;
}

void DeleteConversationBackup(const CExoString& name) {
  const std::string backup = dlgfile::WorkFilePath(name, ".bak");
  if (!backup.empty()) DeleteIfPresent(backup);
}
