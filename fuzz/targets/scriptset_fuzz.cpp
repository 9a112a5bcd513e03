// Script sets and spell sets: the input is the set's INI file; every event key is read directly
// and through a talk-table text, every spell of the first sets is read, and a key and a spell are
// written back.
#include <cstdint>
#include <string>

#include "dialogs/propertyset.h"
#include "fuzzsupport.h"

namespace {

const char* const kKeys[] = {"OnBlocked", "OnClick", "OnClose", "OnDamaged", "OnDeath", "OnDisturbed", "OnHeartbeat",
                             "OnOpen", "OnSpawn", "OnUserDefined", "Spell000", "Count", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  folder.Write("scripttemplates/set.ini", data, size);
  TPropertySet set(folder.PathOf("scripttemplates/set.ini"));
  for (const char* key : kKeys) {
    CExoString value;
    set.ReadResRef(value, CExoString(key), -1);
  }
  for (int32_t section = 0; section < 4; ++section) {
    const int32_t count = set.GetSpellCount(section);
    for (int32_t i = 0; i < count && i < 4096; ++i) {
      uint16_t spell = 0;
      uint8_t first = 0, second = 0;
      set.ReadSpell(section, i, spell, first, second);
    }
  }
  set.WriteResRef(CExoString("OnOpen"), CExoString("fuzz_open"), -1);
  set.AddSpell(0, 1, 2, 3);
  set.Flush();
  return 0;
}
