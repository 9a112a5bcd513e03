// Key files and their VLT archives: the input's first piece is the key file, the rest the archive
// "data\fuzz.vlt"; every resource the key lists is then demanded.
#include <cstdint>
#include <string>

#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::Pieces pieces(data, size);
  const std::string key = pieces.Next();
  const std::string archive = pieces.Rest();
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  services.AddFolderAlias("HD0INSTALL", "install");
  folder.Write("install/data/krv_fuzz.key", key);
  folder.Write("install/data/fuzz.vlt", archive);
  if (services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_fuzz"))) krfuzz::DemandEverything();
  return 0;
}
