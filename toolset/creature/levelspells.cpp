// The spells of one level: the casting modifier, the bonus spells and the choice of domain and
// preferred spells for casters that prepare spells and casters with spells known.
#include <algorithm>

#include "creature/creaturelistfiles.h"
#include "creature/creaturelistfiles_internal.h"
#include "exobase/c2da.h"
#include "module/expansions.h"
#include "objects/creature.h"
#include "objects/creaturestats.h"

using namespace creaturerules;

namespace {

// No spell level holds more entries; a count table asking for more is cut here.
constexpr int64_t kMaxSpellsPerLevel = 255;
constexpr uint8_t kReadiedSpell = 1;

// The Spells column that gives a spell's level for the class.
const char* SpellLevelColumn(int32_t classRow) {
    // A class row not named here falls back to the Innate column, so its preferred spells can
    // still be sorted by level.
    switch (classRow) {
        case 1: return "Bard";
        case 2: return "Cleric";
        case 3: return "Druid";
        case 6: return "Paladin";
        case 7: return "Ranger";
        case 9:
        case 10: return "Wiz_Sorc";
        default: return "Innate";
    }
}

bool ListHolds(const std::vector<std::unique_ptr<KRSpellEntry>>& list, int32_t spell) {
    for (const auto& entry : list)
        if (entry && entry->Spell == spell) return true;
    return false;
}

// The caller must first check that spell lies between 0 and UINT16_MAX, since the cast would wrap
// a larger number to another spell.
void AppendSpell(std::vector<std::unique_ptr<KRSpellEntry>>& list, int32_t spell) {
    auto entry = std::make_unique<KRSpellEntry>();
    entry->Spell = static_cast<uint16_t>(spell);
    entry->MetaMagic = 0;
    entry->Flags = kReadiedSpell;
    list.push_back(std::move(entry));
}

}  // namespace

// The modifier must reach the spell level to earn a bonus, and each further 5 points add one more.
// Modifier 6 gives (6 - 1) / 5 + 1 = 2 spells at level 1, 1 at level 2 and 0 at level 7. Level 0
// gets none.
int BonusSpellCount(int spellLevel, int modifier) {
    if (spellLevel <= 0 || modifier <= 0 || modifier < spellLevel) return 0;
    return (modifier - spellLevel) / 5 + 1;
}

// Score 10 is used when there is no creature, no readable PrimaryAbil or an ability other than
// these three.
int TCreatureListFiles::GetCastingModifier(int32_t classRow) const {
    int score = 10;
    CExoString ability;
    if (Creature != nullptr && ReadString(ClassTable.get(), classRow, "PrimaryAbil", ability)) {
        if (ability == "CHA") score = Creature->Cha;
        else if (ability == "INT") score = Creature->Int;
        else if (ability == "WIS") score = Creature->Wis;
    }
    return AbilityModifier(score);
}

// Tops up each spell list to its count and removes nothing, so a list that is already long enough
// stays as it is.
void TCreatureListFiles::ApplyLevelSpells(int slot, int32_t package) {
    TKRClass* classSlot = Creature != nullptr ? Creature->GetClass(slot) : nullptr;
    if (classSlot == nullptr) return;
    const int32_t classRow = classSlot->ClassId;
    const int row = static_cast<int16_t>(classSlot->Level) - 1;
    const int modifier = GetCastingModifier(classRow);
    const CExoString levelColumn(SpellLevelColumn(classRow));

    const auto gain = LoadTableNamedBy(ClassTable.get(), classRow, "SpellGainTable");
    if (!gain) return;
    const auto known = LoadTableNamedBy(ClassTable.get(), classRow, "SpellKnownTable");
    const bool knownCaster = known != nullptr;
    const C2DA* countTable = knownCaster ? known.get() : gain.get();
    const auto preferences = LoadTableNamedBy(PackageTable.get(), package, "SpellPref2DA");
    const auto domains = LoadTable(CExoString("Domains"));
    // -1 means no domain. Both keep it when the Domains table is missing, and that keeps the
    // lookups below off a null table.
    int32_t firstDomain = -1, secondDomain = -1;
    if (domains) {
        if (!ReadInteger(PackageTable.get(), package, "Domain1", firstDomain)) firstDomain = -1;
        if (!ReadInteger(PackageTable.get(), package, "Domain2", secondDomain)) secondDomain = -1;
    }

    for (int level = 0; level < kLevelledSpellLevels; ++level) {
        const CExoString column = NumberedKey("SpellLevel", level);
        int32_t gained = 0;
        if (!ReadInteger(gain.get(), row, column, gained)) continue;
        const int bonus = BonusSpellCount(level, modifier);
        if (gained == 0 && bonus == 0) continue;
        int32_t count = 0;
        // A missing count ends the whole run, higher levels included, while the lists filled so
        // far stay.
        if (!ReadInteger(countTable, row, column, count)) return;
        int64_t wanted = count;
        // Bonus spells go to prepared casters; a count from the known table is taken as it stands.
        if (!knownCaster) wanted += bonus;
        auto& list = classSlot->SpellLists[level];
        wanted = std::min(wanted, kMaxSpellsPerLevel);
        int64_t missing = wanted - static_cast<int64_t>(list.size());
        if (missing <= 0 || !preferences) continue;

        if (firstDomain != -1 || secondDomain != -1) {
            const CExoString domainColumn = NumberedKey("Level_", level);
            int32_t spell = 0;
            // The second domain is read only if the first has no entry at this level, so a level
            // gains at most one domain spell, which uses up one missing place.
            const bool found = (firstDomain != -1 && ReadInteger(domains.get(), firstDomain, domainColumn, spell)) ||
                               (secondDomain != -1 && ReadInteger(domains.get(), secondDomain, domainColumn, spell));
            if (found && spell >= 0 && spell <= UINT16_MAX && !ListHolds(list, spell) && IsSpellAvailable(spell)) {
                AppendSpell(list, spell);
                --missing;
            }
        }
        // The first pass takes each preferred spell not yet in the list; later passes let prepared
        // casters take repeats. With 5 missing and 3 matching spells in an empty list, pass one
        // adds 3 and pass two adds the first 2 again.
        for (bool firstPass = true; missing > 0; firstPass = false) {
            int taken = 0;
            for (int prefRow = 0; prefRow < RowCount(preferences.get()) && missing > 0; ++prefRow) {
                int32_t spell = 0, spellLevel = 0;
                if (!ReadInteger(preferences.get(), prefRow, "SpellIndex", spell) || spell < 0 || spell > UINT16_MAX)
                    continue;
                if (!ReadInteger(SpellTable.get(), spell, levelColumn, spellLevel) || spellLevel != level) continue;
                if (!IsSpellAvailable(spell)) continue;
                if ((firstPass || knownCaster) && ListHolds(list, spell)) continue;
                AppendSpell(list, spell);
                --missing;
                ++taken;
            }
            // A first pass that takes nothing is no reason to stop, as the list may already hold
            // every preferred spell and the next pass may repeat them. A later pass that takes
            // nothing would loop forever.
            if (knownCaster || (taken == 0 && !firstPass)) break;
        }
    }
}
