// Ini files: the input is the user folder's krv.ini, read through the base library's ini access
// (every section and key it names, and a few it may not), then edited in place.
#include <cstdint>
#include <string>
#include <vector>

#include "exobase/exoini.h"
#include "fuzzsupport.h"
#include "plat/sys/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services(krfuzz::Services::Lifetime::kPerInput);
  folder.Write("user/krv.ini", data, size);
  CExoIni& ini = *services.Base().Ini;
  const std::string path = ini.GetIniPath(0).Text();
  std::vector<std::string> sections = plat::sys::ProfileSections(path);
  if (sections.size() > 64) sections.resize(64);
  sections.push_back("Alias");
  sections.push_back("Display Options");
  for (const std::string& section : sections) {
    std::vector<std::string> keys = plat::sys::ProfileKeys(path, section);
    if (keys.size() > 64) keys.resize(64);
    keys.push_back("Language");
    for (const std::string& key : keys) {
      CExoString value;
      ini.ReadIniEntry(value, 0, CExoString(section.c_str()), CExoString(key.c_str()));
    }
  }
  ini.WriteIniEntry(CExoString("written"), 0, CExoString("Alias"), CExoString("HD0"));
  if (!sections.empty()) {
    ini.WriteIniEntry(CExoString("x"), 0, CExoString(sections.front().c_str()), CExoString("FuzzKey"));
    plat::sys::ProfileWrite(path, sections.front(), "FuzzKey", nullptr);
    plat::sys::ProfileEraseSection(path, sections.front());
  }
  return 0;
}
