// Shared by the DLG reader, writer and backup: the names and paths of the work folder's files.
#pragma once
#include <string>

#include "exobase/exostring.h"

class TDataFile;

namespace dlgfile {

inline constexpr const char* kWorkAlias = "WORKTEMP:";

// A name that may become a path: a plain resource name.
bool IsSafeName(const CExoString& name);
// The work folder's file of the name and extension (".dlg", ".bak"); "" for a refused name or
// when there is no work folder.
std::string WorkFilePath(const CExoString& name, const char* extension);
// The first "<prefix>%04d" the resource manager does not know as a DLG; "" when none is free.
CExoString FreeTemporaryName(const char* prefix);
void RefreshWorkFolder();

// The installed question box, else the application message box; the button pressed.
int AskConversationQuestion(const char* text, const char* caption, unsigned flags);

// The read of the resource itself, without the recovery offer.
int ReadDlgResource(TDataFile* file, const CExoString& name);

}  // namespace dlgfile
