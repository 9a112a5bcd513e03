// The item wizard's tables: the input is every wizard table and the item value table at once,
// and each method draws from it at one level and quality with a fixed sequence of draws. Every
// draw reads its tables afresh, as the wizard does, so all sixteen levels and qualities of an
// input would cost as much as sixteen inputs: under libFuzzer the input's length picks one (the
// mutations that grow and shrink inputs reach every one), the replays of the test suite run all.
#include <cstdint>
#include <cstdlib>

#include "fuzzsupport.h"
#include "item/itemrandom.h"
#include "item/itemwizardmagic.h"
#include "objects/item.h"

namespace {

// The same cycle of draws for every input, so that a finding replays.
class CycleRandom final : public TItemRandomSource {
 public:
  int Draw() override { return static_cast<int>((m_next = m_next * 1103515245u + 12345u) >> 17) & 0x7FFF; }

 private:
  uint32_t m_next = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string work = services.AddFolderAlias("WORKTEMP", "work");
  for (const char* table : {"itmwizmelee", "itmwizammo", "itmwizstaves", "itmwizpotion", "itmwizscroll", "itemvalue"})
    folder.Write(std::string("work/") + table + ".2da", data, size);
  services.ResMan().AddResourceDirectory(CExoString(work.c_str()));

  CycleRandom random;
  constexpr size_t kCases = kItemWizardLevels * kItemWizardQualities;
  const size_t first = krfuzz::g_everyCase ? 0 : size % kCases;
  const size_t end = krfuzz::g_everyCase ? kCases : first + 1;
  // Melee, staff, ammunition, potion and scroll: the three methods and the duplicate rules.
  for (int32_t column : {0, 3, 5, 8, 9})
    for (size_t index = first; index < end; ++index) {
      TKRItem item;
      AddItemWizardMagic(item, column, static_cast<int>(index) / kItemWizardQualities,
                         static_cast<int>(index) % kItemWizardQualities, random);
      item.CalculateCost();
    }
  return 0;
}
