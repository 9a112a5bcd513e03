// Hak key tables: the input is saved as a hak file and read into a hak list twice (a refused file
// raises the file error, which is caught); every pair read is looked up and the resource list built.
#include <cstdint>
#include <memory>
#include <string>

#include "build/hakpak.h"
#include "fuzzsupport.h"
#include "plat/rtl/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  folder.Write("hak/fuzz.hak", data, size);
  const std::string path = folder.PathOf("hak/fuzz.hak");
  TKRHakPakList list;
  for (int pass = 0; pass < 2; ++pass) {
    try {
      list.AddHak(path, nullptr);
    } catch (const plat::rtl::Exception&) {
      return 0;
    }
  }
  const TKRHakPak& hak = *list.Hak(0);
  for (const TKRHakPakEntry& entry : hak.Resources)
    if (!list.Contains(entry.Name, entry.Type)) __builtin_trap();
  std::unique_ptr<TKRHakPakResourceList> resources = list.BuildResourceList();
  if (resources->Count() != hak.ResourceCount()) __builtin_trap();
  for (int i = 0; i < resources->Count(); ++i) resources->Get(i)->HakNamesText();
  return 0;
}
