/*
 * Builds the lookup data the creature rules work from. The constructor loads its own 2DA tables,
 * borrows the gender, race and appearance tables from the shared cache, and turns their rows into
 * name lists. Two on-demand steps use the result: one computes a race's modifiers into shared
 * members, the other follows a template's list position to its name and on to its ini resource.
 */
#include "creature/creaturelistfiles.h"

#include "services/reshelperini.h"
#include "creature/creaturelistfiles_internal.h"
#include "exobase/c2da.h"
#include "module/expansions.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/itemproperties.h"
#include "objects/itemtemplate.h"
#include "objects/ruletables.h"
#include "services/tlkstrings.h"

using namespace creaturerules;

namespace {

const char kTemplatePrefix[] = "TMLT_";
const char kNewHitDieKey[] = "NEWHD";
const char kInvalidClassName[] = "--INVALID--";

std::unique_ptr<C2DA> LoadOwnedTable(const char* name) {
    auto table = std::make_unique<C2DA>(CResRef(name));
    // A table that does not load stays empty: every read of it fails.
    table->Load();
    return table;
}

CExoString TlkTextOfCell(const C2DA* table, int row, const char* column) {
    int32_t strRef = 0;
    ReadInteger(table, row, column, strRef);
    return GetTlkString(static_cast<uint32_t>(strRef));
}

}  // namespace

void TCreatureNameList::Add(const CExoString& text, int32_t object) { entries_.push_back({text, object}); }

int TCreatureNameList::IndexOf(const CExoString& text) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameTextNoCase(entries_[i].Text, text)) return static_cast<int>(i);
    return -1;
}

TCreatureListFiles::TCreatureListFiles(TKRCreatureTemplate* blueprint, TKRCreatureInstance* instance)
    : Blueprint(blueprint), Instance(instance) {
    // Instance stays set even when the blueprint wins, so the form in use is told by Blueprint,
    // not by Instance being null.
    if (blueprint != nullptr) Creature = blueprint;
    else if (instance != nullptr) Creature = instance;

    SkillTable = LoadOwnedTable("Skills");
    // Every row is added, even one with an empty label, because callers take the position as the
    // row id; skipping one would shift all later ids.
    for (int row = 0; row < RowCount(SkillTable.get()); ++row) {
        CExoString label;
        ReadString(SkillTable.get(), row, "Label", label);
        SkillLabels.Add(label, row);
    }
    FeatTable = LoadOwnedTable("Feat");
    for (int row = 0; row < RowCount(FeatTable.get()); ++row) {
        CExoString label;
        ReadString(FeatTable.get(), row, "LABEL", label);
        FeatLabels.Add(label, row);
    }
    SpellTable = LoadOwnedTable("Spells");
    for (int row = 0; row < RowCount(SpellTable.get()); ++row) {
        CExoString label;
        ReadString(SpellTable.get(), row, "Label", label);
        SpellLabels.Add(label, row);
    }
    CRTemplateTable = LoadOwnedTable("CRTemplates");
    for (int row = 0; row < RowCount(CRTemplateTable.get()); ++row) {
        CExoString name;
        ReadString(CRTemplateTable.get(), row, "NAME", name);
        // Both template lists grow together, so a position found among the display names also fits
        // CRTemplateNames.
        CRTemplateNames.Add(name, row);
        CRTemplateDisplayNames.Add(TlkTextOfCell(CRTemplateTable.get(), row, "STRREF"), row);
    }

    // These pointers must be set before the gender, race and appearance loops below, which read
    // through them.
    if (g_pTwoDimArrays != nullptr) {
        GenderTable = g_pTwoDimArrays->GenderTable;
        RaceTable = g_pTwoDimArrays->RacialTypesTable;
        AppearanceTable = g_pTwoDimArrays->AppearanceTable;
    }
    for (int row = 0; row < RowCount(GenderTable); ++row) {
        GenderNames.Add(TlkTextOfCell(GenderTable, row, "Name"), row);
        CExoString label;
        ReadString(GenderTable, row, "GENDER", label);
        GenderLabels.Add(label, row);
    }
    for (int row = 0; row < RowCount(RaceTable); ++row) {
        CExoString label;
        ReadString(RaceTable, row, "Label", label);
        RaceLabels.Add(label, row);
        int32_t name = 0;
        // Races without a usable name are left out here but kept in RaceLabels, so positions in
        // the two lists can differ; go through the entry's object to get the row.
        if (ReadInteger(RaceTable, row, "Name", name) && name != 0 && name != -1)
            RaceNames.Add(GetTlkString(static_cast<uint32_t>(name)), row);
    }

    ClassTable = LoadOwnedTable("Classes");
    for (int row = 0; row < RowCount(ClassTable.get()); ++row) {
        // The filter closes gaps: if only row 1 were unavailable, row 2 would sit at position 1
        // with object 2. ClassLabels and ClassNames skip the same rows and stay parallel.
        if (!IsClassAvailable(row)) continue;
        CExoString label;
        ReadString(ClassTable.get(), row, "Label", label);
        int32_t name = 0;
        ReadInteger(ClassTable.get(), row, "Name", name);
        ClassLabels.Add(label, row);
        CExoString shown;
        if (name == 0) shown = kInvalidClassName;
        else {
            shown = GetTlkString(static_cast<uint32_t>(name));
            // A name reference that yields no text falls back to the table's label, so the class
            // can still be picked.
            if (shown.IsEmpty()) shown = label;
        }
        ClassNames.Add(shown, row);
    }
    PackageTable = LoadOwnedTable("Packages");

    for (int row = 0; row < RowCount(AppearanceTable); ++row) {
        if (!IsAppearanceAvailable(row)) continue;
        int32_t strRef = 0;
        // The label stands in only when STRING_REF cannot be read; a readable 0 or -1 drops the
        // appearance from the list altogether.
        if (ReadInteger(AppearanceTable, row, "STRING_REF", strRef)) {
            if (strRef != 0 && strRef != -1) AppearanceNames.Add(GetTlkString(static_cast<uint32_t>(strRef)), row);
        } else {
            CExoString label;
            if (ReadString(AppearanceTable, row, "LABEL", label)) AppearanceNames.Add(label, row);
        }
    }
    ItemProperties = std::make_unique<ItemPropertiesArray>();
}

TCreatureListFiles::~TCreatureListFiles() {
    // The owned tables unload with their holders; the shared ones stay. Kept item blueprints
    // of a blueprint creature go with KeptItems; a placed creature's items belong to it.
}

void TCreatureListFiles::LoadRacialAdjustments(int32_t race) {
    // Starting from a fresh record keeps an earlier race's adjustments out of the new result.
    RacialModifiers = TKRClassModifiers();
    RacialModifiers.Race = static_cast<uint8_t>(race);
    ComputeClassModifiers(RacialModifiers);
    RacialModifiersLoaded = true;
}

int TCreatureListFiles::GetTemplateNewHitDie(int32_t templateId) const {
    // The list's index operator does no bounds check, so the id is tested here first.
    if (templateId < 0 || static_cast<size_t>(templateId) >= CRTemplateNames.size()) return 0;
    const CExoString& name = CRTemplateNames[static_cast<size_t>(templateId)];
    // The resref keeps the first 16 characters; the section is the whole name upper-cased.
    const auto holder = OpenIni(CExoString(kTemplatePrefix) + name);
    // A template named Ghost is read from resource TMLT_Ghost, section GHOST. The holder must
    // outlive this call, which works through its raw pointer.
    return IniInt(IniOf(holder.get()), name.UpperCase(), kNewHitDieKey, 0);
}
