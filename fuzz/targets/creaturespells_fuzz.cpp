// The creature dialog's spell and ability lists: the input's pieces are the spell table, the
// meta-magic table and a class spell-list file. The lists of three classes are built from the
// tables, the file is read into each, and the lists are listed, summarised, stored into a class
// slot and written back as a file; the special abilities are built from the same spell table.
// Under libFuzzer every class is chosen but only one slot, picked by the input's length, has its
// lists read, counted and stored (each slot reads every table again, as the dialog does); the
// replays of the test suite do that for all three.
#include <cstdint>
#include <string>

#include "creature/creatureabilities.h"
#include "creature/creaturefeats.h"
#include "creature/creaturespells.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  krfuzz::Pieces pieces(data, size);
  const std::string spells = pieces.Next(), metamagic = pieces.Next(), file = pieces.Rest();
  folder.Write("rules/spells.2da", spells);
  folder.Write("rules/metamagic.2da", metamagic);
  folder.Write("rules/iprp_spelllvcost.2da", metamagic);
  folder.Write("scripttemplates/spells.ini", file);
  const std::string rules = services.AddFolderAlias("RULES", "rules");
  services.ResMan().AddResourceDirectory(CExoString(rules.c_str()));

  // The program's names of the two files, made once: each costs a walk over the host folders.
  static const std::string spellSet = folder.PathOf("scripttemplates/spells.ini");
  static const std::string written = folder.PathOf("scripttemplates/out.ini");
  TCreatureFeatPage feats;
  TCreatureSpellPage page;
  page.Feats = &feats;
  page.LoadMetamagicTable();
  page.FillSpellLevelFilter();
  page.FillMetamagicList();
  const int32_t classes[TCreatureSpellPage::kSlots] = {9, 10, 2};
  const int picked = static_cast<int>(size % TCreatureSpellPage::kSlots);
  for (int slot = 0; slot < TCreatureSpellPage::kSlots; ++slot) {
    page.ClassChanged(slot, classes[slot]);
    if (!krfuzz::g_everyCase && slot != picked) continue;
    page.CheckedSlot = slot;
    page.LoadSpellSet(spellSet);
    for (int row = 0; row < TCreatureSpellPage::kMetamagicRows; ++row) page.ClearMetamagicCounts(row);
    page.LoadSpellSet(spellSet);
    page.SortByColumn(slot);
    // The first count is past what a count holds, the rest small: the file written at the end
    // holds a line for every spell memorised, and a full count of each of 64 spells made it
    // sixteen thousand lines, which cost more than everything else the input does.
    for (int item = 0; item < static_cast<int>(page.Items.size()) && item < 64; ++item) {
      CExoString caption(item == 0 ? "300" : "1");
      page.CommitSpellCount(item, caption);
    }
    TKRClass stored;
    page.StoreClassSpells(slot, stored);
    page.LoadClassSpells(slot, stored);
    page.BuildClassSpellSummary(slot);
  }
  page.UpdateSpellSummary();
  page.SaveSpellSet(written);

  TCreatureAbilityPage abilities;
  abilities.LoadSpecialAbilityDefinitions();
  abilities.FillSpecialAbilityFilter();
  abilities.FillSpecialAbilityTable();
  for (int row = 1; row <= abilities.ListedCount() && row <= 64; ++row) {
    abilities.SelectCell(row);
    abilities.Cells[static_cast<size_t>(row - 1)][TCreatureAbilityPage::kUsesColumn] = CExoString("99");
    abilities.CommitSpecialAbilityCell();
  }
  std::vector<KRSpecialAbility> entries;
  abilities.StoreSpecialAbilities(entries);
  abilities.LoadSpecialAbilities(entries);
  services.ResMan().RemoveResourceDirectory(CExoString(rules.c_str()));
  return 0;
}
