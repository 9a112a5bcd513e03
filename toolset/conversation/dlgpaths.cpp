/*
 * Maps conversation names to files in the work folder and picks unused temporary names; an empty
 * result means refusal, which callers check before touching a file.
 */
#include <cstdio>

#include "conversation/dlgfile.h"
#include "conversation/dlgfile_internal.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "services/resrefrules.h"

namespace dlgfile {

// An empty name would name the bare extension.
bool IsSafeName(const CExoString& name) { return !name.IsEmpty() && IsNormalisedResRef(name); }

std::string WorkFilePath(const CExoString& name, const char* extension) {
  if (!IsSafeName(name) || !g_pExoBase || !g_pExoBase->Aliases) return {};
  std::string folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")).Text();
  if (folder.empty()) return {};
  // Without a separator the name would run into the folder's own last part.
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + name.Text() + extension;
}

CExoString FreeTemporaryName(const char* prefix) {
  for (int counter = 1; counter <= 9999; ++counter) {
    char text[CResRef::kMaxLength + 1];
    // "tempout" and counter 1 give "tempout0001"; a prefix over 12 characters would lose digits to
    // truncation.
    std::snprintf(text, sizeof text, "%s%04d", prefix, counter);
    // With no resource manager the first name is returned unchecked.
    if (!g_pExoResMan || !g_pExoResMan->Exists(CResRef(text), kResTypeDlg)) return CExoString(text);
  }
  return CExoString();
}

void RefreshWorkFolder() {
  if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString(kWorkAlias));
}

}  // namespace dlgfile
