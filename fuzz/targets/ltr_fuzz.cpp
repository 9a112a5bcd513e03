// Letter tables and the random name generator: the input is the table "familiar.ltr" of an
// override folder (with a small name filter beside it); names are drawn from it with a fixed seed.
#include <cstdint>

#include "exobase/krnamegen.h"
#include "exobase/resltr.h"
#include "fuzzsupport.h"
#include "plat/sys/random.h"

// The name filter, which no input changes.
void krfuzz::SetUpTarget() {
  ScratchFolder::Get().Write("user/override/namefilter.2da", "2DA V2.0\n\n   Name\n0  Bob\n1  Ann\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string override = services.AddFolderAlias("OVERRIDE", "user/override");
  folder.Write("user/override/familiar.ltr", data, size);
  if (!services.ResMan().AddResourceDirectory(CExoString(override.c_str()))) return 0;
  plat::sys::CrtSrand(1);
  CKRNameGen generator;
  // A table that gives a name is asked again (the loaded table kept); one that gives none has
  // spent every attempt the request allows, and asking again would only repeat them.
  if (!generator.GetRandomName(CKRNameGen::kRaceFamiliar, 0).IsEmpty())
    generator.GetRandomName(CKRNameGen::kRaceFamiliar, 0);
  return 0;
}
