#include <cstdio>

#include "conversation/dlgfile.h"
#include "conversation/dlgfile_internal.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"

namespace dlgfile {

bool IsSafeName(const CExoString& name) {
  const int length = name.GetLength();
  if (length < 1 || length > CResRef::kMaxLength) return false;
  for (int i = 0; i < length; ++i) {
    const uint8_t c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

std::string WorkFilePath(const CExoString& name, const char* extension) {
  if (!IsSafeName(name) || !g_pExoBase || !g_pExoBase->Aliases) return {};
  std::string folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")).Text();
  if (folder.empty()) return {};
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + name.Text() + extension;
}

CExoString FreeTemporaryName(const char* prefix) {
  for (int counter = 1; counter <= 9999; ++counter) {
    char text[CResRef::kMaxLength + 1];
    std::snprintf(text, sizeof text, "%s%04d", prefix, counter);
    if (!g_pExoResMan || !g_pExoResMan->Exists(CResRef(text), kResTypeDlg)) return CExoString(text);
  }
  return CExoString();
}

void RefreshWorkFolder() {
  if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString(kWorkAlias));
}

}  // namespace dlgfile
