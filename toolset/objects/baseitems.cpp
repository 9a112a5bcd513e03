/*
 * Reads the base item table into one object per row and builds part model and icon names from a
 * row. Load creates the rows in table order, and ReadRow fills each through a RowReader, which
 * settles what an absent cell becomes. GetBaseItem then serves rows by index. Model and icon names
 * share one builder and differ only in the prefix "i".
 */
#include "objects/baseitems.h"

#include <cstdio>

#include "exobase/c2da.h"
#include "services/tlkstrings.h"

CKRBaseItemArray* g_pBaseItemArray = nullptr;

namespace {

// Cells of one row, read the way every column of the table is read.
class RowReader {
public:
    // Keeps a reference to the table, so the reader must not outlive it.
    RowReader(const C2DA& table, int row) : table_(table), row_(row) {}

    // The cell, or the table's default (0 for "****") when absent.
    int32_t Integer(const char* column) const {
        int32_t value = 0;
        table_.GetInteger(row_, CExoString(column), value);
        return value;
    }
    // Only the low 8 bits survive: 300 becomes 44 and -1 becomes 255.
    uint8_t Byte(const char* column) const { return static_cast<uint8_t>(Integer(column)); }
    // The cell, or `absent` whenever it is missing or "****".
    int32_t IntegerOr(const char* column, int32_t absent) const {
        int32_t value = 0;
        return table_.GetInteger(row_, CExoString(column), value) ? value : absent;
    }
    // For columns where the caller must tell an absent cell from a stored 0.
    bool Present(const char* column, int32_t& value) const {
        return table_.GetInteger(row_, CExoString(column), value);
    }
    float Float(const char* column) const {
        float value = 0.0f;
        table_.GetFloat(row_, CExoString(column), value);
        return value;
    }
    CExoString Text(const char* column) const {
        CExoString value;
        table_.GetString(row_, CExoString(column), value);
        return value;
    }
    CResRef ResRef(const char* column) const {
        CExoString value;
        return table_.GetString(row_, CExoString(column), value) ? CResRef(value) : CResRef();
    }

private:
    const C2DA& table_;
    int row_;
};

// Index 0 to 4 gives "ReqFeat0" to "ReqFeat4".
CExoString RequiredFeatColumn(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "ReqFeat%d", index);
    return CExoString(name);
}

void ReadRow(const C2DA& table, int row, CKRBaseItem& item) {
    const RowReader cells(table, row);
    item.Name = cells.Integer("Name");
    item.InvSlotWidth = cells.Byte("InvSlotWidth");
    item.InvSlotHeight = cells.Byte("InvSlotHeight");
    item.EquipableSlots = cells.Integer("EquipableSlots");
    item.CanRotateIcon = cells.Integer("CanRotateIcon");
    item.ModelType = cells.Byte("ModelType");
    // The cut to ten characters is what keeps the names built in PartResRef within their buffer.
    item.ItemClass = cells.Text("ItemClass").Left(CKRBaseItem::kItemClassLength);
    item.GenderSpecific = cells.Integer("GenderSpecific");
    item.Part1EnvMap = cells.Integer("Part1EnvMap");
    item.Part2EnvMap = cells.Integer("Part2EnvMap");
    item.Part3EnvMap = cells.Integer("Part3EnvMap");
    item.DefaultModel = cells.ResRef("DefaultModel");
    item.DefaultIcon = cells.ResRef("DefaultIcon");
    item.Container = cells.Integer("Container");
    item.WeaponWield = cells.Byte("WeaponWield");
    item.WeaponType = cells.Byte("WeaponType");
    item.WeaponSize = cells.Byte("WeaponSize");
    item.RangedWeapon = static_cast<uint8_t>(cells.IntegerOr("RangedWeapon", 0));
    item.PrefAttackDist = cells.Float("PrefAttackDist");
    item.MinRange = cells.Integer("MinRange");
    item.MaxRange = cells.Integer("MaxRange");
    item.NumDice = cells.Byte("NumDice");
    item.DieToRoll = cells.Byte("DieToRoll");
    item.CritThreat = cells.Byte("CritThreat");
    item.CritHitMult = cells.Byte("CritHitMult");
    item.Category = cells.Byte("Category");
    item.BaseCost = cells.Float("BaseCost");
    item.Stacking = static_cast<uint16_t>(cells.Integer("Stacking"));
    item.ItemMultiplier = cells.Float("ItemMultiplier");
    item.Description = cells.Integer("Description");
    // An absent cell leaves the field at its initial value instead of taking the table's default.
    if (int32_t soundType = 0; cells.Present("InvSoundType", soundType))
        item.InvSoundType = static_cast<uint8_t>(soundType);
    item.MaxProps = cells.Byte("MaxProps");
    item.MinProps = cells.Byte("MinProps");
    item.PropColumn = cells.Byte("PropColumn");
    item.ArmorCheckPen = cells.Byte("ArmorCheckPen");
    item.ChargesStarting = cells.Byte("ChargesStarting");
    // Absent becomes -1, because 0 could be a real reference.
    item.BaseItemStatRef = cells.IntegerOr("BaseItemStatRef", -1);
    item.StorePanel = cells.Byte("StorePanel");
    item.StorePanelSort = cells.Byte("StorePanelSort");
    item.RotateOnGround = cells.Byte("RotateOnGround");
    item.TenthLBS = cells.Integer("TenthLBS");
    item.BaseAC = cells.Byte("BaseAC");
    // 255 marks an absent cell, keeping it apart from a stored 0.
    item.AC_Enchant = static_cast<uint8_t>(cells.IntegerOr("AC_Enchant", 255));
    item.WeaponMatType = cells.Byte("WeaponMatType");
    item.AmmunitionType = cells.Byte("AmmunitionType");
    item.QBBehaviour = cells.Byte("QBBehaviour");
    item.ArcaneSpellFailure = cells.Byte("ArcaneSpellFailure");
    item.AnimSlashL = cells.Byte("%AnimSlashL");
    item.AnimSlashR = cells.Byte("%AnimSlashR");
    item.AnimSlashS = cells.Byte("%AnimSlashS");
    item.ILRStackSize = cells.Byte("ILRStackSize");

    // Absent feat cells leave no gap: the present ones are stored in column order.
    int count = 0;
    // Counts first, because SetRequiredFeat drops any index beyond the count. With only ReqFeat1
    // and ReqFeat3 filled, the count is 2 and they land at indices 0 and 1.
    for (int i = 0; i < CKRBaseItem::kRequiredFeatColumns; ++i) {
        int32_t feat = 0;
        if (table.GetInteger(row, RequiredFeatColumn(i), feat)) ++count;
    }
    if (count == 0) return;
    item.SetRequiredFeatCount(static_cast<uint8_t>(count));
    uint8_t stored = 0;
    for (int i = 0; i < CKRBaseItem::kRequiredFeatColumns; ++i) {
        int32_t feat = 0;
        if (table.GetInteger(row, RequiredFeatColumn(i), feat)) item.SetRequiredFeat(stored++, static_cast<uint16_t>(feat));
    }
}

}  // namespace

CExoString CKRBaseItem::GetName() const { return GetTlkString(static_cast<uint32_t>(Name)); }

// The row's model type decides the form. Class "ABC" with number 7 gives "ABC_M_007" for part 1 of
// a three-part row, "ABC_F_007" for a gender-specific row with letter F, and "ABC_007" otherwise.
CResRef CKRBaseItem::PartResRef(const char* prefix, int partIndex, uint16_t number, char letter) const {
    static constexpr char kPartLetters[] = {'B', 'M', 'T'};
    // Prefix, ten class characters, a letter and a five-digit number make up to 19 characters,
    // more than a resref holds: the whole name is formatted first and then cut to 16.
    char name[32];
    // Three-part rows take their letter from the part index and ignore the gender letter; the
    // other rows ignore the part index.
    if (ModelType == 2) {
        if (partIndex < 0 || partIndex > 2) return CResRef();
        std::snprintf(name, sizeof name, "%s%s_%c_%03d", prefix, ItemClass.Text(), kPartLetters[partIndex],
                      static_cast<int>(number));
    } else if (GenderSpecific != 0 && letter != '\0') {
        std::snprintf(name, sizeof name, "%s%s_%c_%03d", prefix, ItemClass.Text(), letter, static_cast<int>(number));
    } else {
        std::snprintf(name, sizeof name, "%s%s_%03d", prefix, ItemClass.Text(), static_cast<int>(number));
    }
    // The cut takes from the end, so the number suffers: "iABCDEFGHIJ_T_012" has 17 characters and
    // loses its last digit.
    return CResRef(CExoString(name).Left(CResRef::kMaxLength));
}

CResRef CKRBaseItem::GetModelResRef(int partIndex, uint16_t number, char letter) const {
    return PartResRef("", partIndex, number, letter);
}

CResRef CKRBaseItem::GetIconResRef(int partIndex, uint16_t number, char letter) const {
    return PartResRef("i", partIndex, number, letter);
}

// Earlier feats are discarded, so the count has to be set before the feats are stored.
void CKRBaseItem::SetRequiredFeatCount(uint8_t count) { RequiredFeats.assign(count, 0); }

void CKRBaseItem::SetRequiredFeat(uint8_t index, uint16_t feat) {
    if (index < RequiredFeats.size()) RequiredFeats[index] = feat;
}

int32_t CKRBaseItem::GetRequiredFeat(uint8_t index) const {
    return index < RequiredFeats.size() ? RequiredFeats[index] : -1;
}

void CKRBaseItemArray::Load() {
    // Cleared before the table is opened, so a failed load leaves no old rows. Pointers handed out
    // by GetBaseItem dangle from here on.
    Rows.clear();
    C2DA table(CResRef("BASEITEMS"));
    if (!table.Load()) return;
    Rows.reserve(static_cast<size_t>(table.m_nNumRows));
    for (int row = 0; row < table.m_nNumRows; ++row) {
        auto item = std::make_unique<CKRBaseItem>();
        ReadRow(table, row, *item);
        // Every row is stored, even one with blank cells; skipping one would shift the index of
        // all later rows.
        Rows.push_back(std::move(item));
    }
}

// The array keeps ownership: callers must not delete the result or hold it across another Load.
CKRBaseItem* CKRBaseItemArray::GetBaseItem(int32_t row) const {
    if (row < 0 || static_cast<size_t>(row) >= Rows.size()) return nullptr;
    return Rows[static_cast<size_t>(row)].get();
}
