/*
 * Holds a list of spell-based abilities with their uses and caster levels, and shows it as a
 * filtered table, a summary and a flat list of creature entries. AbilityList owns the definitions,
 * while RowList points at those that pass the filter and Cells holds their texts, row for row.
 * LoadSpecialAbilityDefinitions must run before a creature is loaded, because an entry without a
 * definition goes to KeptAbilities. Edits travel from Cells through CommitSpecialAbilityCell into
 * the definition and back into Cells, and then into the summary.
 */
#include "creature/creatureabilities.h"

#include <algorithm>

#include "creature/creaturepagetext.h"
#include "exobase/c2da.h"
#include "module/expansions.h"
#include "objects/ruletables.h"
#include "plat/sys/codepage.h"
#include "services/tlkstrings.h"

namespace {

using creaturepages::Number;
using creaturepages::View;

uint32_t UserTypeCaption(int userType) {
    return userType == 1 ? TCreatureAbilityPage::kCasterCaption : TCreatureAbilityPage::kPlainCaption;
}

}  // namespace

// The row pointers go before the objects they point at. Until the table is filled again
// ListedCount() is 0, so the row methods refuse every row.
void TCreatureAbilityPage::FreeSpecialAbilityDefinitions() {
    RowList.clear();
    AbilityList.clear();
}

// A table that does not load, or lacks the UserType column, leaves the list empty rather than half
// filled.
void TCreatureAbilityPage::LoadSpecialAbilityDefinitions() {
    FreeSpecialAbilityDefinitions();
    C2DA table{CResRef("spells")};
    if (!table.Load()) return;
    const int userTypeColumn = table.GetColumnIndex(CExoString("UserType"));
    if (userTypeColumn < 0) return;
    for (int row = 0, rows = creaturepages::StorableRowCount(TableRowCount(&table)); row < rows; ++row) {
        if (!IsSpellAvailable(row)) continue;
        int32_t userType = 0, master = 0, strRef = 0;
        if (!ReadTableInteger(&table, row, userTypeColumn, userType) || (userType != 1 && userType != 2)) continue;
        // A number in Master drops the row; the row is offered when that cell cannot be read as an
        // integer.
        if (ReadTableInteger(&table, row, CExoString("Master"), master)) continue;
        if (!ReadTableInteger(&table, row, CExoString("NAME"), strRef) || strRef == 0) continue;
        auto ability = std::make_unique<TKRSpecialAbilityStructDef>();
        ability->SpellId = static_cast<uint16_t>(row);
        ability->Name = GetTlkString(static_cast<uint32_t>(strRef));
        ability->UserType = static_cast<uint8_t>(userType);
        int32_t description = 0;
        if (ReadTableInteger(&table, row, CExoString("SpellDesc"), description))
            ability->Description = static_cast<uint32_t>(description);
        AbilityList.push_back(std::move(ability));
    }
    // The stable sort keeps abilities of equal name in table row order.
    std::stable_sort(AbilityList.begin(), AbilityList.end(), [](const auto& a, const auto& b) {
        return plat::sys::AnsiCompareStr(View(a->Name), View(b->Name)) < 0;
    });
}

void TCreatureAbilityPage::FillSpecialAbilityFilter() {
    // Texts without arguments: a '%' in them stays as it is.
    FilterItems = {GetTlkString(kAllCaption), GetTlkString(kCasterCaption), GetTlkString(kPlainCaption)};
    FilterIndex = 0;
}

// Table rows count from 1 and both vectors from 0, so row 1 is entry 0. The row must already exist
// in RowList and Cells.
void TCreatureAbilityPage::WriteRow(int row) {
    const TKRSpecialAbilityStructDef& ability = *RowList[static_cast<size_t>(row - 1)];
    std::vector<CExoString>& cells = Cells[static_cast<size_t>(row - 1)];
    cells[0] = ability.Name;
    cells[1] = GetTlkString(UserTypeCaption(ability.UserType));
    cells[kCasterLevelColumn] = ability.UserType == 1 ? Number(ability.CasterLevel) : CExoString();
    cells[kUsesColumn] = Number(ability.Uses);
}

void TCreatureAbilityPage::FillSpecialAbilityTable() {
    RowList.clear();
    Cells.clear();
    for (const auto& ability : AbilityList) {
        // The filter index is compared with the user type directly, so the order of FilterItems
        // must stay all, 1, 2.
        if (FilterIndex != 0 && ability->UserType != FilterIndex) continue;
        RowList.push_back(ability.get());
        Cells.push_back(std::vector<CExoString>(kColumnCount));
        // RowList has just grown, so its size is the new row's number: 1 for the first ability
        // listed.
        WriteRow(ListedCount());
    }
    // The blank row is there even when the filter lists nothing, so Cells is never empty after a
    // fill.
    Cells.push_back(std::vector<CExoString>(kColumnCount));
}

bool TCreatureAbilityPage::CanSelectCell(int col, int row) const {
    if (row < 1 || row > ListedCount()) return false;
    if (col == kUsesColumn) return true;
    return col == kCasterLevelColumn && RowList[static_cast<size_t>(row - 1)]->UserType == 1;
}

void TCreatureAbilityPage::SelectCell(int row) {
    if (row < 1 || row > ListedCount()) return;
    HelpContext = static_cast<int32_t>(RowList[static_cast<size_t>(row - 1)]->Description);
    EditedRow = row;
}

// Uses and caster level are kept in step: when one drops to 0 so does the other, and raising one
// from 0 gives the other at least 1 where the type has a level. With 0 uses at level 0, typing 3
// uses stores 3 uses at level 1. If both texts differ from the stored values, the change of uses
// wins and the typed level is dropped.
void TCreatureAbilityPage::CommitSpecialAbilityCell() {
    if (EditedRow < 1 || EditedRow > ListedCount()) return;
    TKRSpecialAbilityStructDef& ability = *RowList[static_cast<size_t>(EditedRow - 1)];
    const std::vector<CExoString>& cells = Cells[static_cast<size_t>(EditedRow - 1)];
    const int oldUses = ability.Uses;
    const int oldLevel = ability.CasterLevel;
    long uses = 0, level = 0;
    bool valid = creaturepages::ParseDecimal(cells[kUsesColumn], uses);
    if (ability.UserType == 1) {
        // The parse stands before the && so that the level is read even when the uses text was
        // refused.
        valid = creaturepages::ParseDecimal(cells[kCasterLevelColumn], level) && valid;
        if (level > kCasterLevelLimit) level = kCasterLevelLimit;
    } else {
        // No caster level to edit: the stored one stays, so committing the row cannot clear its uses.
        level = oldLevel;
    }
    if (valid) {
        // Clamped before the cast to one byte: 300 becomes 255, where a bare cast would give 44.
        uses = std::clamp<long>(uses, 0, kUsesLimit);
        level = std::clamp<long>(level, 0, kCasterLevelLimit);
        if (uses != oldUses) {
            ability.Uses = static_cast<uint8_t>(uses);
            if (uses == 0)
                ability.CasterLevel = 0;
            else if (ability.UserType == 1 && oldLevel == 0)
                ability.CasterLevel = 1;
        } else if (level != oldLevel) {
            ability.CasterLevel = static_cast<uint8_t>(level);
            if (level == 0)
                ability.Uses = 0;
            else if (oldUses == 0)
                ability.Uses = 1;
        }
    }
    // Runs for refused text too, which puts the stored values back into the cells.
    WriteRow(EditedRow);
    UpdateSpecialAbilitySummary();
}

void TCreatureAbilityPage::ResetSpecialAbilityUses() {
    for (auto& ability : AbilityList) ability->Uses = 0;
}

bool TCreatureAbilityPage::CountSpecialAbility(const KRSpecialAbility& entry) {
    for (auto& ability : AbilityList) {
        if (ability->SpellId != entry.Spell) continue;
        // Stops at 255 because one more would wrap the byte to 0, which means not given.
        if (ability->Uses < kUsesLimit) ++ability->Uses;
        // All uses of a spell share one caster level, the highest met: entries at 3 and 5 end as
        // two uses at level 5, if none higher was stored.
        ability->CasterLevel = std::max(ability->CasterLevel, entry.CasterLevel);
        return true;
    }
    return false;
}

void TCreatureAbilityPage::UpdateSpecialAbilitySummary() {
    Summary.clear();
    std::vector<CExoString> caster, plain;
    for (const auto& ability : AbilityList) {
        if (ability->Uses == 0) continue;
        CExoString line = CExoString("     ") + Number(ability->Uses) + CExoString(" x ") + ability->Name;
        if (ability->UserType == 2) {
            plain.push_back(line);
        } else {
            line = line + CExoString(" [") + GetTlkString(kCasterLevelHeader) + CExoString(":") +
                   Number(ability->CasterLevel) + CExoString("]");
            caster.push_back(line);
        }
    }
    // The group headings are the filter texts, so without FillSpecialAbilityFilter they come out
    // empty.
    const auto heading = [this](int item) {
        return item < static_cast<int>(FilterItems.size()) ? FilterItems[static_cast<size_t>(item)] : CExoString();
    };
    if (!caster.empty()) {
        Summary.push_back(heading(1));
        Summary.insert(Summary.end(), caster.begin(), caster.end());
    }
    if (!plain.empty()) {
        Summary.push_back(heading(2));
        Summary.insert(Summary.end(), plain.begin(), plain.end());
    }
}

// An ability with 3 uses becomes three equal entries, which CountSpecialAbility adds up again on
// the next load.
void TCreatureAbilityPage::StoreSpecialAbilities(std::vector<KRSpecialAbility>& entries) const {
    entries.clear();
    for (const auto& ability : AbilityList)
        for (int use = 0; use < ability->Uses; ++use) entries.push_back({ability->SpellId, 1, ability->CasterLevel, 0});
    entries.insert(entries.end(), KeptAbilities.begin(), KeptAbilities.end());
}

// The table and summary are built last because both show the uses counted here.
void TCreatureAbilityPage::LoadSpecialAbilities(const std::vector<KRSpecialAbility>& entries) {
    ResetSpecialAbilityUses();
    KeptAbilities.clear();
    for (const KRSpecialAbility& entry : entries)
        if (!CountSpecialAbility(entry)) KeptAbilities.push_back(entry);
    FillSpecialAbilityTable();
    UpdateSpecialAbilitySummary();
}
