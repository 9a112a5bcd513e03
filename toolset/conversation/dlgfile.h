// Conversation files: the DLG resource of a TDataFile in the module work folder (the "WORKTEMP"
// alias), its timed ".bak" backup beside it and the offer to recover a backup that is newer than
// its file. Names are resource names without extension; a name that is not a plain resource name
// (letters, digits and underscores, at most 16) is refused without touching a file.
#pragma once
#include <cstdint>
#include <functional>

#include "exobase/exostring.h"

class TDataFile;

inline constexpr uint16_t kResTypeDlg = 2029;

// What ReadConversationFile reports.
enum ConversationReadResult : int {
  kConversationReadFailed = 0,
  kConversationReadFromBackup = 1,
  kConversationReadFromFile = 2,
};

// Writes the DLG file of the name into the work folder (a read-only file there is made writable
// first) and re-scans the folder. False for a missing file object, a refused name or a failed
// write; a failed write leaves the old file as it was.
bool WriteConversationFile(TDataFile* file, const CExoString& name);

// Fills the (empty) file object from the DLG resource of the name, wherever the resource manager
// finds it, after offering a newer backup of the work folder. The tolerant flag changes nothing:
// references to missing nodes are always dropped.
int ReadConversationFile(TDataFile* file, const CExoString& name, bool tolerant);

// Writes the data as the backup of the name, through a temporary DLG that is then renamed.
bool AutosaveConversationFile(TDataFile* file, const CExoString& name);

// When the backup of the name in the work folder is newer than its DLG there, asks whether to
// open the backup and, when accepted, reads it. True when the data came from the backup, which
// stays in place either way.
bool RecoverConversationBackup(TDataFile* file, const CExoString& name, bool tolerant);

// Deletes the backup of the name when it exists.
void DeleteConversationBackup(const CExoString& name);

// The question the recovery asks: (text, caption, message-box flags) -> the button pressed. The
// editor's application message box unless replaced; an empty function restores it.
using ConversationQuestionBox = std::function<int(const char* text, const char* caption, unsigned flags)>;
void SetConversationQuestionBox(ConversationQuestionBox box);

// Fills the (empty) file object from the DLG file of the name in the work folder itself, never
// from a hak or override copy the resource manager would find first, and offers no backup.
// False when the work folder holds no readable DLG of the name.
bool ReadWorkFolderConversationFile(TDataFile* file, const CExoString& name);
