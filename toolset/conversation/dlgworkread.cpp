// The read of a conversation from the work folder's own file. The resource manager finds a name
// in a hak or an override folder before the work folder, so the file is read under a temporary
// name that nothing else holds.
#include <string>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversation/dlgfile_internal.h"
#include "plat/sys/file.h"

bool ReadWorkFolderConversationFile(TDataFile* file, const CExoString& name) {
  const std::string source = dlgfile::WorkFilePath(name, ".dlg");
  if (!file || source.empty() || !plat::sys::FileExists(source)) return false;
  const CExoString temporary = dlgfile::FreeTemporaryName("tempin");
  const std::string copy = dlgfile::WorkFilePath(temporary, ".dlg");
  if (copy.empty() || !plat::sys::CopyFile(source, copy, false)) return false;
  dlgfile::RefreshWorkFolder();
  const bool read = dlgfile::ReadDlgResource(file, temporary) != kConversationReadFailed;
  plat::sys::DeleteFile(copy);
  dlgfile::RefreshWorkFolder();
  return read;
}
