// Encapsulated files (erf, hak, mod, sav): the input is the file, saved under the extension its
// last byte chooses, added as a source and every resource it lists demanded.
#include <cstdint>
#include <string>

#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  static const char* const kExtensions[] = {"erf", "hak", "mod", "sav"};
  const char* extension = kExtensions[size == 0 ? 0 : data[size - 1] % 4];
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  for (const char* other : kExtensions) folder.Remove(std::string("user/modules/fuzz.") + other);
  krfuzz::Services services;
  services.AddFolderAlias("MODULES", "user/modules");
  folder.Write(std::string("user/modules/fuzz.") + extension, data, size);
  if (services.ResMan().AddEncapsulatedResourceFile(CExoString("MODULES:fuzz"))) {
    krfuzz::DemandEverything();
    services.ResMan().RefreshEncapsulatedResourceFile(CExoString("MODULES:fuzz"));
    services.ResMan().RemoveEncapsulatedResourceFile(CExoString("MODULES:fuzz"));
  }
  return 0;
}
