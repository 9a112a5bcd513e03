/*
 * Checks the spells memorised in a class slot against the class tables and the creature's casting
 * ability. CheckClassSpells walks the casting levels upward, takes the number memorised at each
 * from CountAtLevel and hands it to CheckSpellLevel, which prompts when a limit is broken. The
 * answer says whether the dialog may close and whether the remaining levels still need a look.
 * Class, level and ability values are read from the form's controls, so the check sees what is
 * currently entered there.
 */
#include "creature/spelllimits.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "creature/creatureform.h"
#include "exobase/c2da.h"
#include "objects/ruletables.h"
#include "services/tlkstrings.h"

namespace {

// The class tables and the casting ability of a spell-casting class row.
struct CasterClass {
    // Row in the "classes" table, compared with the row selected in the slot.
    int32_t Row;
    const char* SpellsPerLevel;
    const char* SpellCounts;  // null: the spells-per-level table holds the counts too
    int Ability;              // index of the Statistics page's ability boxes
    bool UsesModifier;        // false: the modifier counts as 0 and the counts come from the known table
    uint32_t AbilityName;
};

// Rows 1 and 9 name two tables, one for the reachable spell levels and one for the counts. The
// others read both from a single table and add an ability bonus. A class without an entry here is
// refused as soon as it has a spell memorised.
constexpr CasterClass kCasterClasses[] = {
    {1, "cls_spgn_bard", "cls_spkn_bard", 5, false, 131}, {2, "cls_spgn_cler", nullptr, 4, true, 136},
    {3, "cls_spgn_dru", nullptr, 4, true, 136},           {6, "cls_spgn_pal", nullptr, 4, true, 136},
    {7, "cls_spgn_rang", nullptr, 4, true, 136},          {9, "cls_spgn_sorc", "cls_spkn_sorc", 5, false, 131},
    {10, "cls_spgn_wiz", nullptr, 3, true, 134},
};

const CasterClass* FindCasterClass(int32_t row) {
    for (const CasterClass& caster : kCasterClasses)
        if (caster.Row == row) return &caster;
    return nullptr;
}

int TextNumber(const CExoString& text) {
    // Reads the leading number of a box's text: "+3" gives 3, and missing text or text without a
    // number gives 0.
    return text.Text() ? static_cast<int>(std::strtol(text.Text(), nullptr, 10)) : 0;
}

// Row class level - 1 of the table, the level held to the table's rows; -1 when it has none.
int TableRow(const C2DA* table, int classLevel) {
    const int rows = table ? TableRowCount(table) : 0;
    // With 20 rows, level 5 gives row 4 and level 25 gives row 19. Level 0, or a null table, gives
    // -1.
    return std::clamp(classLevel, 0, rows) - 1;
}

std::unique_ptr<C2DA> LoadClassTable(const char* name) {
    auto table = std::make_unique<C2DA>(CResRef(name));
    if (!table->Load()) return nullptr;
    return table;
}

}  // namespace

TSpellLimitCheck::TSpellLimitCheck(const TCreatureForm& form, int32_t* setting, SpellLimitPrompts prompts)
    : form_(form), setting_(setting), prompts_(std::move(prompts)) {
    // Without a caller's flag the object uses its own, which starts at 1. The check is then on,
    // and Warn still has somewhere to write the 0 of "Never warn again", which lasts as long as
    // this object.
    if (setting_ == nullptr) setting_ = &fallbackSetting_;
}

bool TSpellLimitCheck::Warn(const CExoString& text) {
    // Without a warning callback every problem counts as accepted.
    if (!prompts_.Warn) return true;
    return prompts_.Warn(text, setting_);
}

int TSpellLimitCheck::CountAtLevel(int slot, int level) const {
    const TCreatureSpellPage& spells = form_.SpellPage;
    int count = 0;
    // Counts[0] holds the plain spell and the higher rows its metamagic variants, which count at
    // the raised level. A level 2 spell memorised 3 times in a row with adjustment 2 adds 3 at
    // level 4 and nothing at level 2.
    for (const auto& spell : spells.ClassSpells[slot]) {
        if (spell->Level == level) count += spell->Counts[0];
        for (int row = 1; row < TCreatureSpellPage::kMetamagicRows; ++row)
            if (spells.MetamagicAvailable(row) && spell->Level + spells.LevelAdjustment(row) == level)
                count += spell->Counts[row];
    }
    return count;
}

bool TSpellLimitCheck::CheckClassSpells(int slot) {
    if (slot < 0 || slot >= TCreatureSpellPage::kSlots) return true;
    for (int level = 0; level < TCreatureSpellPage::kCheckedLevels; ++level) {
        const SpellLevelAnswer answer = CheckSpellLevel(slot, level, CountAtLevel(slot, level));
        if (!answer.Accept) return false;
        // A warning that was accepted sets Stop, so a slot asks at most once however many levels
        // break a limit.
        if (answer.Stop) return true;
    }
    return true;
}

SpellLevelAnswer TSpellLimitCheck::CheckSpellLevel(int slot, int level, int count) {
    // Levels with nothing memorised pass before the class is looked up, so a class that casts no
    // spells is refused only when spells are entered for it.
    if (!Enabled() || count < 1) return {};
    // The selected object is the class row plus 1; a 0 becomes -1, which matches no caster class.
    const int32_t classRow = form_.Classes[slot].SelectedObject(0) - 1;
    const int classLevel = form_.ClassLevels[slot];
    const CasterClass* caster = FindCasterClass(classRow);
    if (caster == nullptr) {
        if (prompts_.Refuse) prompts_.Refuse(GetTlkString(kNoSpellsText));
        // A refusal keeps the dialog open even when there is no callback to show it.
        return {false, true};
    }
    CExoString className;
    if (auto classes = LoadClassTable("classes")) {
        int32_t strRef = 0;
        if (ReadTableInteger(classes.get(), classRow, CExoString("Name"), strRef))
            className = GetTlkString(static_cast<uint32_t>(strRef));
    }
    const int abilityTotal = TextNumber(form_.AbilityTotal[caster->Ability]);
    int modifier = 0;
    int32_t spellLevels = 0;
    bool spellLevelsRead = false;
    if (!caster->UsesModifier) {
        std::unique_ptr<C2DA> perLevel = LoadClassTable(caster->SpellsPerLevel);
        ReadTableInteger(perLevel.get(), TableRow(perLevel.get(), classLevel), CExoString("NumSpellLevels"),
                         spellLevels);
        spellLevelsRead = true;
    } else {
        modifier = TextNumber(form_.AbilityBonus[caster->Ability]);
    }
    std::unique_ptr<C2DA> counts = LoadClassTable(caster->SpellCounts ? caster->SpellCounts : caster->SpellsPerLevel);
    const int row = TableRow(counts.get(), classLevel);
    int32_t allowed = 0;
    CExoString column;
    column.Format("SpellLevel%d", level);
    ReadTableInteger(counts.get(), row, column, allowed);
    // For classes with one table, the number of spell levels sits in the same row as the counts.
    if (!spellLevelsRead) ReadTableInteger(counts.get(), row, CExoString("NumSpellLevels"), spellLevels);
    // NumSpellLevels counts level 0 too: a value of 4 allows levels 0 to 3, so level 4 warns.
    if (level > spellLevels - 1) return {Warn(FormatTlkString(kLevelTooHighText, className)), true};
    // The ability must be at least 10 plus the spell level. A total of 12 is enough for level 2
    // but warns at level 3.
    if (abilityTotal - 10 < level)
        return {Warn(FormatTlkString(kAbilityTooLowText, className, GetTlkString(caster->AbilityName))), true};
    // The classes that read their counts from the known-spells table get no bonus.
    const int bonus = caster->UsesModifier ? std::max(0, modifier + 4 - level) / 4 : 0;
    if (allowed + bonus < count)
        return {Warn(FormatTlkString(kTooManyText, className, static_cast<int>(allowed + bonus), level, count)), true};
    return {};
}
