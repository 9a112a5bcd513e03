// The alias set-up from krv.ini: the input is the user folder's krv.ini; the user-folder aliases,
// the language and the install aliases are defined from it and then resolved for file names.
#include <cstdint>

#include "exobase/exoaliaslist.h"
#include "fuzzsupport.h"

// The talk table of one installed language, which no input changes.
void krfuzz::SetUpTarget() { ScratchFolder::Get().Write("install/lang/de/data/dialog.tlk", "TLK V3.0"); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services(krfuzz::Services::Lifetime::kPerInput);
  folder.Write("user/krv.ini", data, size);
  CExoBase& base = services.Base();
  base.LoadAliases(0);
  static const char* const kNames[] = {"HD0:krv", "OVERRIDE:door", "MODULES:start", "TLK:dialog",
                                       "HD0LOCINSTALL:dialog", "OVERRIDELOCINSTALL:x", "NOALIAS:x", "x"};
  for (const char* name : kNames) {
    // Resolved only: the names may point anywhere on the machine.
    base.Aliases->ResolveFileName(CExoString(name), 2017);
  }
  return 0;
}
