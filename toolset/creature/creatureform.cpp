/*
 * Holds the state of a creature dialog: it loads a creature into boxes, texts and numbers,
 * recomputes what depends on them after each edit, and stores the result in a placed creature or a
 * blueprint. Setup fills the boxes from the game tables and must run before LoadObject, which
 * looks up the creature's values in them. Values a box cannot show are held in Loaded fields, so
 * that saving can write them back. Feats, spells and special abilities live in three page objects,
 * which the form drives in a fixed order. The challenge rating is found by saving the form into a
 * temporary creature.
 */
#include "creature/creatureform.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "exobase/c2da.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "dialogs/voiceset.h"
#include "exobase/krnamegen.h"
#include "module/expansions.h"
#include "module/resourcefilename.h"
#include "module/scriptvariables.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/portraits.h"
#include "objects/ruletables.h"
#include "plat/sys/file.h"
#include "module/factionsystem.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

namespace {

constexpr uint32_t kNoPortraitText = 67073;
constexpr uint32_t kNoBodyPartsText = 67088;
constexpr uint32_t kNoCategoryText = 67083;
constexpr int kFirstPerceptionRow = 8;
constexpr int kLastPerceptionRow = 11;

// The alignment box's rows: (LawfulChaotic, GoodEvil).
constexpr uint8_t kAlignmentTable[TCreatureForm::kAlignmentCount][2] = {
    {100, 100}, {100, 50}, {100, 0}, {50, 100}, {50, 50}, {50, 0}, {0, 100}, {0, 50}, {0, 0},
};

CExoString Number(int value) {
    CExoString text;
    text.Format("%d", value);
    return text;
}

bool ReadString(C2DA* table, int row, const char* column, CExoString& value) {
    return ReadTableString(table, row, CExoString(column), value);
}

bool ReadInteger(C2DA* table, int row, const char* column, int32_t& value) {
    return ReadTableInteger(table, row, CExoString(column), value);
}

// The table belongs to the shared set, so callers borrow it, unlike the result of LoadTable, which
// they own.
C2DA* Cached(TwoDimArrayField field) { return g_pTwoDimArrays ? g_pTwoDimArrays->*field : nullptr; }

// A table loaded for one fill; null when it does not load.
std::unique_ptr<C2DA> LoadTable(const char* name) {
    auto table = std::make_unique<C2DA>(CResRef(name));
    if (!table->Load()) return nullptr;
    return table;
}

// The talk-table text of a StrRef cell; false when the cell holds no number.
bool CellText(C2DA* table, int row, const char* column, CExoString& text) {
    // On false the text is left untouched, so a fresh string stays empty when a caller ignores the
    // result.
    int32_t strRef = 0;
    if (!ReadInteger(table, row, column, strRef)) return false;
    text = GetTlkString(static_cast<uint32_t>(strRef));
    return true;
}

// Compares bytes, not language rules, so "Zebra" comes before "apple". A null text counts as
// empty, and equal texts keep their table order.
void SortItems(std::vector<CreatureFormItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const CreatureFormItem& a, const CreatureFormItem& b) {
        return std::string(a.Text.Text() ? a.Text.Text() : "") < std::string(b.Text.Text() ? b.Text.Text() : "");
    });
}

// The text's number as a decimal integer; false when it is none.
bool ParseInteger(const CExoString& text, int& value) {
    // Spaces around the number are allowed, anything else is not: " 12 " gives 12, while "12a" and
    // an empty text fail and leave value as it was.
    const char* begin = text.Text() ? text.Text() : "";
    while (*begin == ' ') ++begin;
    if (*begin == 0) return false;
    char* end = nullptr;
    const long parsed = std::strtol(begin, &end, 10);
    while (end && *end == ' ') ++end;
    if (end == begin || (end && *end != 0)) return false;
    // A long may be wider than an int, so the value is bounded before the cast; a number too long
    // for strtol ends at the same bounds.
    value = static_cast<int>(std::clamp<long>(parsed, -1000000000L, 1000000000L));
    return true;
}

}  // namespace

// The first item with that object wins. Without a match the old selection is cleared rather than
// kept.
bool CreatureFormList::SelectObject(int32_t object) {
    for (int i = 0; i < Count(); ++i) {
        if (Items[static_cast<size_t>(i)].Object == object) {
            Index = i;
            return true;
        }
    }
    Index = -1;
    return false;
}

TCreatureForm::TCreatureForm(bool instanceMode, bool resRefEditable)
    : FInstanceMode(instanceMode),
      FResRefEditable(resRefEditable),
      FContainer(std::make_unique<TKRContainer>(0, instanceMode ? 1 : 0)),
      FVariables(std::make_unique<TKRScriptVariableTable>()) {
    // The pages keep a pointer to FeatPage and callbacks that capture this, so the form must stay
    // at one address for its whole life.
    SpellPage.Feats = &FeatPage;
    SpellPage.SlotClassName = [this](int slot, CExoString& name) {
        const int32_t object = Classes[slot].SelectedObject(0);
        // Object 0 is the blank item of the second and third boxes, which counts as no class; the
        // first box has no blank.
        if (!Classes[slot].HasSelection() || (slot > 0 && object == 0)) return false;
        name = ClassName(slot);
        return true;
    };
    FeatPage.OnMetamagicUnticked = [this](uint16_t feat) { SpellPage.ClearMetamagicOfFeat(feat); };
}

TCreatureForm::~TCreatureForm() = default;

// --- set-up -------------------------------------------------------------------------------------

void TCreatureForm::Setup() {
    FillTreasureModelList();
    FillRaces();
    FillAlignments();
    FillAppearances();
    FillClasses();
    FillGenders();
    FillPhenotypes();
    FillMovementRates();
    FillPerceptionRanges();
    FillSkills();
    // Comes after FillClasses, because the spell page is told the class each box starts with.
    SetupPages();
    VoiceSets = std::make_unique<VoiceSetFile>();
    VoiceSets->Load();
    for (int slot = 0; slot < kClassSlots; ++slot) {
        // Id -1 with level 0 stands for no class, the same form FillClassRecord writes for a blank
        // box.
        ClassModifiers.ClassIds[slot] = -1;
        ClassModifiers.Levels[slot] = 0;
    }
    // 255 means that no palette category is chosen, which CheckOk refuses for a blueprint.
    FPaletteCategory = 255;
    ApplyDefaults();
    FWriteFile = true;
}

void TCreatureForm::FillTreasureModelList() {
    Treasure.Clear();
    std::unique_ptr<C2DA> table = LoadTable("bodybag");
    if (!table) return;
    const int rows = TableRowCount(table.get());
    std::vector<CreatureFormItem> sorted;
    // Row 0 is left out of the sorting and placed first below, so it heads the list whatever its
    // name.
    for (int row = 1; row < rows; ++row) {
        CExoString text;
        // The plain text: a '%' in a name stays as it is.
        if (CellText(table.get(), row, "Name", text)) sorted.push_back({text, row});
    }
    SortItems(sorted);
    // Row 0 is added even when its name cannot be read, so the box offers it for any table with
    // rows.
    if (rows > 0) {
        CExoString first;
        CellText(table.get(), 0, "Name", first);
        Treasure.Add(first, 0);
    }
    for (const CreatureFormItem& item : sorted) Treasure.Items.push_back(item);
}

void TCreatureForm::FillRaces() {
    Race.Clear();
    C2DA* table = Cached(&TTwoDimArrays::RacialTypesTable);
    for (int row = 0, rows = TableRowCount(table); row < rows; ++row) {
        CExoString text;
        if (CellText(table, row, "Name", text)) Race.Add(text, row);
    }
}

void TCreatureForm::FillAlignments() {
    Alignment.Clear();
    std::unique_ptr<C2DA> table = LoadTable("iprp_alignment");
    if (!table) return;
    for (int row = 0, rows = TableRowCount(table.get()); row < rows; ++row) {
        CExoString text;
        // The result is ignored on purpose of position: a row without a name still gets an item,
        // because the box index is later used as the alignment number from 0 to 8.
        CellText(table.get(), row, "Name", text);
        Alignment.Add(text, row);
    }
}

void TCreatureForm::FillAppearances() {
    Appearance.Clear();
    C2DA* table = Cached(&TTwoDimArrays::AppearanceTable);
    for (int row = 0, rows = TableRowCount(table); row < rows; ++row) {
        if (!IsAppearanceAvailable(row)) continue;
        int32_t strRef = 0;
        CExoString text;
        if (ReadInteger(table, row, "STRING_REF", strRef)) {
            // A number of -1 or 0 hides the row. LABEL is used when the cell holds no number at
            // all, not for these two.
            if (strRef == -1 || strRef == 0) continue;
            text = GetTlkString(static_cast<uint32_t>(strRef));
        } else if (!ReadString(table, row, "LABEL", text)) {
            continue;
        }
        Appearance.Add(text, row);
    }
    // After sorting, an item's position says nothing about its row; the row is found in its
    // Object.
    SortItems(Appearance.Items);
}

// Fills ClassItems once as the master copy, from which ResetClassBoxes makes the three boxes. The
// copy is needed because ClassChanged adds and removes items in a box.
void TCreatureForm::FillClasses() {
    std::vector<CreatureFormItem> items;
    std::unique_ptr<C2DA> table = LoadTable("classes");
    for (int row = 0, rows = table ? TableRowCount(table.get()) : 0; row < rows; ++row) {
        if (!IsClassAvailable(row)) continue;
        int32_t strRef = 0;
        if (!ReadInteger(table.get(), row, "NAME", strRef) || strRef < 0) continue;
        CExoString text = GetTlkString(static_cast<uint32_t>(strRef));
        if (text.IsEmpty()) {
            CExoString label;
            ReadString(table.get(), row, "Label", label);
            if (Prompts.TellInvalidClassName) Prompts.TellInvalidClassName(label);
        }
        // The object is the row plus 1, which leaves 0 for the blank item: class row 0 is stored
        // as 1, and object - 1 gives the class id, or -1 for blank.
        items.push_back({text, row + 1});
    }
    SortItems(items);
    ClassItems = items;
    ResetClassBoxes();
}

// Puts every slot back to its first item at level 1. The first box has no blank item, so a
// creature always keeps a class there; the third box stays closed until the second has a class.
void TCreatureForm::ResetClassBoxes() {
    for (int slot = 0; slot < kClassSlots; ++slot) {
        Classes[slot].Clear();
        if (slot > 0) Classes[slot].Add(CExoString(" "), 0);
        for (const CreatureFormItem& item : ClassItems) Classes[slot].Items.push_back(item);
        Classes[slot].Index = Classes[slot].Count() > 0 ? 0 : -1;
        PreviousClassIndex[slot] = 0;
        ClassLevels[slot] = 1;
        ClassLevelEnabled[slot] = slot == 0;
        ClassBoxEnabled[slot] = slot < 2;
        ClassRadioEnabled[slot] = false;
        // The spell page holds its own list for each slot, so it must hear of every change of
        // class made here.
        SpellPage.ClassChanged(slot, Classes[slot].SelectedObject(0) - 1);
    }
}

void TCreatureForm::FillGenders() {
    Gender.Clear();
    C2DA* table = Cached(&TTwoDimArrays::GenderTable);
    for (int row = 0, rows = TableRowCount(table); row < rows; ++row) {
        CExoString text;
        // A row without a name is added too, because the box index itself is saved as the gender
        // number.
        CellText(table, row, "NAME", text);
        Gender.Add(text, row);
    }
    Gender.Index = Gender.Count() > 0 ? 0 : -1;
}

void TCreatureForm::FillPhenotypes() {
    Phenotype.Clear();
    std::unique_ptr<C2DA> table = LoadTable("phenotype");
    for (int row = 0, rows = table ? TableRowCount(table.get()) : 0; row < rows; ++row) {
        CExoString text;
        // Rows without a name are left out, so the phenotype must be read from the item's Object,
        // not from the index.
        if (CellText(table.get(), row, "NAME", text)) Phenotype.Add(text, row);
    }
    Phenotype.Index = Phenotype.Count() > 0 ? 0 : -1;
}

void TCreatureForm::FillMovementRates() {
    MovementRate.Clear();
    C2DA* table = Cached(&TTwoDimArrays::CreatureSpeedTable);
    for (int row = 0, rows = TableRowCount(table); row < rows; ++row) {
        CExoString text;
        if (CellText(table, row, "Name", text)) MovementRate.Add(text, row);
    }
}

void TCreatureForm::FillPerceptionRanges() {
    Perception.Clear();
    std::unique_ptr<C2DA> table = LoadTable("ranges");
    if (!table) return;
    for (int row = kFirstPerceptionRow; row <= kLastPerceptionRow; ++row) {
        CExoString text;
        if (CellText(table.get(), row, "Name", text)) Perception.Add(text, row);
    }
}

// Ranks are held for every skill, shown or not, and SkillRowMap leads from a shown row to its
// skill. If skills 0 and 2 are available, the map is {0, 2} and the second row edits rank 2.
void TCreatureForm::FillSkills() {
    const int count = std::max(0, SkillCount);
    FSkillRanks.assign(static_cast<size_t>(count), 0);
    FShownSkills.assign(static_cast<size_t>(count), 0);
    SkillRowMap.clear();
    SkillNames.clear();
    SkillCells.clear();
    C2DA* table = Cached(&TTwoDimArrays::SkillsTable);
    const int rows = TableRowCount(table);
    for (int skill = 0; skill < count && skill < rows; ++skill) {
        CExoString name;
        if (!IsSkillAvailable(skill) || !CellText(table, skill, "Name", name)) continue;
        FShownSkills[static_cast<size_t>(skill)] = 1;
        SkillRowMap.push_back(skill);
        SkillNames.push_back(name);
        SkillCells.push_back(CExoString("0"));
    }
}

void TCreatureForm::FillFactions() {
    Faction.Clear();
    FactionSystem factions;
    factions.Load();
    std::vector<int32_t> ids;
    factions.GetFactionIds(&ids);
    // Starts at 1, so the first faction id is not offered. A creature that has it shows no
    // selection but keeps it, since SaveObject writes FFactionId and not the box.
    for (size_t i = 1; i < ids.size(); ++i)
        Faction.Add(CExoString(factions.GetFactionName(ids[i]).c_str()), ids[i]);
    Faction.SelectObject(FFactionId);
}

// Sets numbers and enabled states only; the items and selections of the boxes stay as the fills
// left them.
void TCreatureForm::ApplyDefaults() {
    std::fill(std::begin(Abilities), std::end(Abilities), 8);
    CRAdjustment = 0;
    HitPoints = 5;
    NaturalAC = 0;
    std::fill(std::begin(SaveBonus), std::end(SaveBonus), 0);
    std::fill(std::begin(ClassLevels), std::end(ClassLevels), 1);
    DecayTime = 5;
    ACBase = "10";
    ClassLevelEnabled[0] = true;
    ClassLevelEnabled[1] = ClassLevelEnabled[2] = false;
    ClassBoxEnabled[0] = ClassBoxEnabled[1] = true;
    ClassBoxEnabled[2] = false;
}

// --- transfer ------------------------------------------------------------------------------------

bool TCreatureForm::ModelType(CExoString& type) const {
    return ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, FAppearance, CExoString("MODELTYPE"),
                           type);
}

// Needs the model type to be exactly "P", which decides whether a phenotype can be chosen.
// SetAppearanceBodyParts is wider and accepts any type that contains a P.
bool TCreatureForm::PartBased() const {
    CExoString type;
    return ModelType(type) && type == "P";
}

bool TCreatureForm::RacePlayable() const {
    int32_t playable = 0;
    return ReadTableInteger(g_pTwoDimArrays, &TTwoDimArrays::RacialTypesTable, FRace, CExoString("PlayerRace"),
                            playable) &&
           playable != 0;
}

// The order matters: appearance defaults before the creature's own values, feats before classes,
// and the derived numbers after both. A value its box lacks clears the selection, and where a
// Loaded field holds the number SaveObject can still write it.
void TCreatureForm::LoadObject(const TKRCreature& data) {
    FirstName = data.FirstName;
    LastName = data.LastName;
    Description = data.Description;
    SubRace = data.Subrace;
    Deity = data.Deity;
    FResRef = data.TemplateResRef;
    FResRefText = data.TemplateResRef.CopyToString();
    Tag = data.Tag;
    FRace = data.Race;
    Race.SelectObject(FRace);
    RandomNamesEnabled = RacePlayable();
    FAppearance = data.Appearance;
    LoadedAppearance = data.Appearance;
    LoadedPhenotype = data.Phenotype;
    AppearanceShown = Appearance.SelectObject(FAppearance);
    FGender = data.Gender;
    // The index is the gender number. One beyond the list selects nothing, and SaveObject then
    // leaves the target's gender alone.
    Gender.Index = FGender < Gender.Count() ? FGender : -1;
    if (PartBased()) {
        PhenotypeEnabled = true;
        FPhenotype = data.Phenotype;
        Phenotype.SelectObject(FPhenotype);
    } else {
        PhenotypeEnabled = false;
        FPhenotype = 0;
        Phenotype.Index = -1;
    }
    FIsPC = data.IsPC;
    FFactionId = data.FactionID;
    FWings = data.Wings;
    FTail = data.Tail;
    Conversation = data.Conversation.CopyToString();
    NoInterrupt = data.Interruptable == 0;
    LoadBodyParts(data);
    // This order is used by index elsewhere: 1 is dexterity, 2 constitution and 4 wisdom.
    const uint8_t scores[kAbilityCount] = {data.Str, data.Dex, data.Con, data.Int, data.Wis, data.Cha};
    for (int i = 0; i < kAbilityCount; ++i) Abilities[i] = scores[i];
    // Sets the movement rate and portrait that belong to the appearance, so it must run before the
    // creature's own ones are applied below.
    ApplyAppearanceDefaults();
    LoadedWalkRate = data.WalkRate;
    // WalkRate counts from 1 and the box from 0: rate 4 selects index 3, and SaveObject adds the 1
    // again.
    if (data.WalkRate - 1 >= 0 && data.WalkRate - 1 < MovementRate.Count()) MovementRate.Index = data.WalkRate - 1;
    // Portrait id 0 means none of its own, so the portrait of the appearance stays.
    if (data.PortraitId != 0) {
        FPortraitId = static_cast<uint16_t>(data.PortraitId);
        Portrait = GetPortraitResRef(FPortraitId, 0);
    }
    NaturalAC = data.NaturalAC;
    HitPoints = data.HitPoints;
    SaveBonus[0] = data.FortBonus;
    SaveBonus[1] = data.RefBonus;
    SaveBonus[2] = data.WillBonus;
    // The exact values are remembered because the box knows just 0, 50 and 100. A creature at 70
    // shows as 50 but is saved as 70 unless the alignment was changed.
    LoadedGoodEvil = data.GoodEvil;
    LoadedLawfulChaotic = data.LawfulChaotic;
    AlignmentChanged = false;
    Alignment.Index = Alignment.Count() > 0 ? std::min(AlignmentIndex(data.LawfulChaotic, data.GoodEvil),
                                                       Alignment.Count() - 1)
                                            : -1;
    CRAdjustment = data.CRAdjust;
    Disarmable = data.Disarmable != 0;
    Plot = data.Plot != 0;
    Immortal = data.IsImmortal != 0;
    NoPermanentDeath = data.NoPermDeath != 0;
    LoadedBodyBag = data.BodyBag;
    Treasure.SelectObject(data.BodyBag);
    // The creature holds a thousand times the dialog's number: 5000 is shown as 5.
    DecayTime = static_cast<int>(data.DecayTime / 1000);
    Lootable = data.Lootable != 0;
    TreasureEnabled = !Lootable;
    LoadedPerception = data.PerceptionRange;
    Perception.SelectObject(data.PerceptionRange);
    // Skills: every rank the creature holds, shown ones into their rows.
    LoadedSkills = data.Skills;
    for (size_t skill = 0; skill < FSkillRanks.size(); ++skill)
        FSkillRanks[skill] = data.GetSkillRank(static_cast<int>(skill));
    for (size_t row = 0; row < SkillRowMap.size(); ++row)
        SkillCells[row] = Number(FSkillRanks[static_cast<size_t>(SkillRowMap[row])]);
    for (int i = 0; i < kScriptCount; ++i) Scripts[i] = data.Scripts[i].CopyToString();
    FContainer->Assign(data);
    // Comes before the classes, because loading a class recomputes the hit points and asks this
    // page for the toughness feat.
    FeatPage.LoadFeats(data.Feats);
    AbilityPage.LoadSpecialAbilities(data.SpecialAbilities);
    // The boxes start from their set-up state, so an earlier choice cannot refuse a loaded class.
    ResetClassBoxes();
    // Runs in slot order: setting the second class opens the third box, and setting the third
    // takes the blank item out of the second.
    for (int slot = 0; slot < kClassSlots; ++slot) LoadClassSlot(data.Classes[slot], slot);
    // The package box has been rebuilt for the loaded classes by ClassChanged, so the stored
    // package can be looked up now.
    LoadedPackage = data.StartingPackage;
    if (!Package.SelectObject(data.StartingPackage) && Package.Count() > 1) Package.Index = 0;
    FTemplateIds = data.Templates;
    // Needs the feats and the classes in place, since it rebuilds the summary of each slot's
    // spells.
    RefillSpellPage();
    FillFactions();
    Comments = data.Comment;
    RefreshAbilities();
    RefreshSaves();
    // Rates a temporary copy saved from the form, so feats, classes and equipment have to be
    // loaded by now.
    RefreshChallengeRating();
    // Damage is counted against the base hit points and the current total against the maximum.
    // With base 20, current 15 and maximum 26, the damage is 5 and the total 21, so the creature
    // is alive. ApplyHitPointRule uses all three when saving.
    FDamage = data.HitPoints - data.CurrentHitPoints;
    FCurrentTotal = data.MaxHitPoints - data.HitPoints + data.CurrentHitPoints;
    FAlive = FCurrentTotal > 0;
    LoadedSoundSet = data.SoundSetFile;
    SoundSet = CExoString();
    SoundSetShown = false;
    if (VoiceSets) {
        // A row without a voice set leaves the name empty, which tells SaveObject to keep the
        // stored number.
        if (const VoiceSetNode* node = VoiceSets->FindByRow(data.SoundSetFile, true)) SoundSet = node->Name;
    }
    SoundSetShown = !SoundSet.IsEmpty();
    FVariables->Assign(*data.VarTable);
}

void TCreatureForm::LoadClassSlot(const TKRClass& slot, int index) {
    ClassRadioEnabled[index] = false;
    CreatureFormList& box = Classes[index];
    int found = -1;
    for (int i = 0; i < box.Count(); ++i) {
        const CreatureFormItem& item = box.Items[static_cast<size_t>(i)];
        // An empty slot has ClassId -1, which gives object 0 and would match the blank item; the
        // text test keeps it out, so the slot takes the branch for empty ones.
        if (item.Object == slot.ClassId + 1 && !(item.Text == " ")) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        // An empty slot (or a class the list lacks) stays on the blank item.
        DropClassSpells(index);
        return;
    }
    box.Index = found;
    // In the second and third boxes index 0 is the blank item. ClassChanged goes back to it when
    // another slot has the class, and needs to see it as the previous choice before it removes the
    // blank from the second box.
    PreviousClassIndex[index] = 0;
    ClassChanged(index);
    ClassLevelEnabled[index] = true;
    ClassRadioEnabled[index] = true;
    // A stored level of 0 keeps the 1 set by ResetClassBoxes.
    if (slot.Level > 0) ClassLevels[index] = std::min<int>(slot.Level, kLevelMax);
    // Built afresh, so a class already in the box counts from zero too.
    SpellPage.BuildClassSpellList(index, slot.ClassId);
    SpellPage.LoadClassSpells(index, slot);
    // ClassChanged has already computed the hit points, but before the level was known, so they
    // are computed again.
    RefreshHitPoints();
}

void TCreatureForm::LoadBodyParts(const TKRCreature& data) {
    if (!data.HasBodyParts()) {
        FBodyPartCount = 0;
        return;
    }
    // The count comes from the creature while FBodyParts has a fixed size, so it is bounded before
    // the copy.
    FBodyPartCount = std::clamp(data.BodyPartCount, 0, static_cast<int>(kBodyParts));
    std::fill(std::begin(FBodyParts), std::end(FBodyParts), uint8_t{0});
    std::copy_n(data.BodyParts.get(), FBodyPartCount, FBodyParts);
    FHead = data.AppearanceHead;
    FHasColors = data.HasColors();
    if (FHasColors) std::copy_n(data.Colors.get(), TKRCreature::kColorCount, FColors);
}

// Replaces body parts and colours with the defaults of a new appearance, so what was chosen for
// the old one is lost. A model type without a P has neither.
void TCreatureForm::SetAppearanceBodyParts(uint16_t row) {
    FAppearance = row;
    CExoString type;
    if (!ModelType(type) || type.Find('P') < 0) {
        FBodyPartCount = 0;
        FHasColors = false;
        return;
    }
    FBodyPartCount = kBodyParts;
    std::fill(std::begin(FBodyParts), std::end(FBodyParts), uint8_t{1});
    // Belt, both shoulders and the unstored last part.
    FBodyParts[8] = FBodyParts[14] = FBodyParts[15] = FBodyParts[18] = 0;
    FHead = 1;
    FHasColors = true;
    std::fill(std::begin(FColors), std::end(FColors), uint8_t{1});
}

int TCreatureForm::AlignmentIndex(int lawfulChaotic, int goodEvil) {
    // Maps a value to 0, 1 or 2 with limits at 25 and 75: 24 gives 0, 25 gives 1, 74 gives 1 and
    // 75 gives 2. For law 100 and good 0 the index is 8 - 3 * 2 - 0 = 2, the row (100, 0) of
    // kAlignmentTable.
    const auto step = [](int value) { return std::clamp((value + 25) / 50, 0, 2); };
    return 8 - 3 * step(std::max(0, lawfulChaotic)) - step(std::max(0, goodEvil));
}

void TCreatureForm::AlignmentValues(int index, uint8_t& lawfulChaotic, uint8_t& goodEvil) {
    // An index outside the list is moved to the nearest row, so the table is never read beyond its
    // ends.
    const int row = std::clamp(index, 0, kAlignmentCount - 1);
    lawfulChaotic = kAlignmentTable[row][0];
    goodEvil = kAlignmentTable[row][1];
}

// Stores neither classes nor equipment; each caller adds them with SaveClasses and the container's
// Assign. It changes nothing in the form, so RefreshChallengeRating can use it on a temporary
// creature.
void TCreatureForm::SaveObject(TKRCreature& data) const {
    data.TemplateResRef = FResRef;
    data.IsPC = FIsPC;
    data.FactionID = FFactionId;
    data.FirstName = FirstName;
    data.LastName = LastName;
    data.Description = Description;
    data.Race = FRace;
    // An appearance row the dialog could not show, left as it was: what depends on it is kept
    // rather than made again from a row the tables do not have.
    const bool keepAppearance = !AppearanceShown && FAppearance == LoadedAppearance;
    if (keepAppearance) {
        // Sets the fields directly instead of calling SetAppearance, and makes an array of the
        // right size for the parts copied in further down.
        data.Appearance = FAppearance;
        data.BodyPartCount = FBodyPartCount;
        data.BodyParts =
            FBodyPartCount != 0 ? std::make_unique<uint8_t[]>(static_cast<size_t>(FBodyPartCount)) : nullptr;
    } else {
        data.SetAppearance(FAppearance);
    }
    data.Subrace = SubRace;
    data.Deity = Deity;
    data.Wings = FWings;
    data.Tail = FTail;
    // A kept appearance keeps its loaded phenotype too. Otherwise a disabled box counts as
    // phenotype 0.
    data.Phenotype = keepAppearance ? LoadedPhenotype
                                    : static_cast<uint8_t>(PhenotypeEnabled ? Phenotype.SelectedObject(0) : 0);
    if (Gender.HasSelection()) data.Gender = static_cast<uint8_t>(Gender.Index);
    data.Tag = Tag;
    data.PortraitId = FPortraitId;
    // Cut to 16 characters, the longest resref. A null text becomes an empty name.
    data.Conversation = CResRef(Conversation.Left(16).Text() ? Conversation.Left(16).Text() : "");
    data.Interruptable = NoInterrupt ? 0 : 1;
    data.Disarmable = Disarmable ? 1 : 0;
    data.Plot = Plot ? 1 : 0;
    data.IsImmortal = Immortal ? 1 : 0;
    data.NoPermDeath = NoPermanentDeath ? 1 : 0;
    // With nothing selected the argument is returned, so a number the box could not show is
    // written back unchanged.
    data.BodyBag = static_cast<uint8_t>(Treasure.SelectedObject(LoadedBodyBag));
    data.Lootable = Lootable ? 1 : 0;
    // A negative time is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    data.DecayTime = static_cast<uint32_t>(std::max(0, DecayTime)) * 1000u;
    // Nothing selected keeps the stored package rather than reading an item that is not there.
    data.StartingPackage = static_cast<uint8_t>(Package.SelectedObject(LoadedPackage));
    data.Comment = Comments;
    // SetAppearance decides whether the target has body parts and how many, so the smaller count
    // limits the copy for both arrays.
    if (FBodyPartCount != 0 && data.HasBodyParts()) {
        std::copy_n(FBodyParts, std::min(FBodyPartCount, data.BodyPartCount), data.BodyParts.get());
        data.AppearanceHead = FHead;
    }
    if (FHasColors) {
        data.Colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
        std::copy_n(FColors, TKRCreature::kColorCount, data.Colors.get());
    }
    // The same order as in LoadObject, so index i means the same ability on both ways. Scores are
    // bounded to fit one byte.
    uint8_t* scores[kAbilityCount] = {&data.Str, &data.Dex, &data.Con, &data.Int, &data.Wis, &data.Cha};
    for (int i = 0; i < kAbilityCount; ++i) *scores[i] = static_cast<uint8_t>(std::clamp(Abilities[i], 0, 255));
    data.WalkRate = MovementRate.Index + 1;
    data.NaturalAC = static_cast<uint8_t>(std::clamp(NaturalAC, 0, 255));
    data.FortBonus = static_cast<int16_t>(SaveBonus[0]);
    data.RefBonus = static_cast<int16_t>(SaveBonus[1]);
    data.WillBonus = static_cast<int16_t>(SaveBonus[2]);
    // Picking an alignment writes the table's values for its row; without a change the loaded
    // numbers go back exactly.
    if (AlignmentChanged && Alignment.HasSelection()) {
        AlignmentValues(Alignment.Index, data.LawfulChaotic, data.GoodEvil);
    } else {
        data.LawfulChaotic = LoadedLawfulChaotic;
        data.GoodEvil = LoadedGoodEvil;
    }
    data.CRAdjust = CRAdjustment;
    data.PerceptionRange = static_cast<uint8_t>(Perception.SelectedObject(LoadedPerception));
    // The maximum is read back from the shown text, so RefreshHitPoints must have run since the
    // last change that affects it. A text without a number counts as 0.
    int total = 0;
    ParseInteger(HPTotal, total);
    data.MaxHitPoints = static_cast<int16_t>(std::clamp(total, -32768, 32767));
    // Must follow the line that sets MaxHitPoints, because the rule works with the difference
    // between maximum and base.
    ApplyHitPointRule(data);
    // Every rank of the table; a longer stored list keeps its extra ranks.
    std::vector<uint8_t> skills = LoadedSkills;
    if (skills.size() < FSkillRanks.size()) skills.resize(FSkillRanks.size(), 0);
    for (size_t skill = 0; skill < FSkillRanks.size(); ++skill)
        skills[skill] = static_cast<uint8_t>(std::clamp(FSkillRanks[skill], 0, 255));
    data.Skills = skills;
    FeatPage.StoreFeats(data.Feats);
    AbilityPage.StoreSpecialAbilities(data.SpecialAbilities);
    data.Templates = FTemplateIds;
    for (int i = 0; i < kScriptCount; ++i)
        data.Scripts[i] = CResRef(Scripts[i].Left(16).Text() ? Scripts[i].Left(16).Text() : "");
    data.SoundSetFile = LoadedSoundSet;
    // A row without a set keeps its number until another name is chosen.
    if (VoiceSets && (SoundSetShown || !SoundSet.IsEmpty()))
        data.SoundSetFile = static_cast<uint16_t>(VoiceSets->FindRowByName(SoundSet, true));
    data.VarTable->Assign(*FVariables);
}

// A blueprint starts unhurt, with current equal to base. A placed creature keeps the damage it was
// loaded with, so raising the base from 20 to 25 with 5 damage gives a current value of 20.
void TCreatureForm::ApplyHitPointRule(TKRCreature& data) const {
    data.HitPoints = static_cast<int16_t>(HitPoints);
    if (!FInstanceMode || FSaveAsBlueprint) {
        data.CurrentHitPoints = data.HitPoints;
        return;
    }
    int current = HitPoints - FDamage;
    const int beyondBase = data.MaxHitPoints - data.HitPoints;
    // An edit must not kill a living creature. With base 2, damage 5 and 2 points beyond the base,
    // current would be -3 and the total -1; it is set to -1, which makes the total 1.
    if (FAlive && current + beyondBase <= 0) current = 1 - beyondBase;
    // Nor may an edit revive a dead one: current is set so that the total equals the one loaded,
    // which was 0 or less.
    if (!FAlive && current + beyondBase > 0) current = FCurrentTotal - beyondBase;
    data.CurrentHitPoints = static_cast<int16_t>(std::clamp(current, -32768, 32767));
}

// Writes the classes into target when one is given, otherwise into data. Each slot is cleared
// first, so nothing of an earlier class or its spells remains.
void TCreatureForm::SaveClasses(TKRCreature& data, TKRCreature* target) const {
    TKRCreature& into = target ? *target : data;
    for (int slot = 0; slot < kClassSlots; ++slot) {
        TKRClass& out = into.Classes[slot];
        out.Clear();
        const int32_t object = Classes[slot].SelectedObject(0);
        // Covers the blank item and also a box without a selection, as both give 0.
        if (slot > 0 && object == 0) {
            out.ClassId = -1;
            out.Level = 0;
            continue;
        }
        if (!Classes[slot].HasSelection()) continue;
        out.ClassId = object - 1;
        out.Level = static_cast<uint16_t>(ClassLevels[slot]);
        // Spells are stored only when the page's list was built for this very class, so those of
        // another class cannot end up here.
        if (SpellPage.ClassRow[slot] == out.ClassId) SpellPage.StoreClassSpells(slot, out);
    }
}

void TCreatureForm::SaveToInstanceData(TKRCreature& data) const {
    SaveObject(data);
    SaveClasses(data, nullptr);
    // The cast picks the container part of the creature, so this Assign replaces the equipment and
    // leaves the fields stored above.
    static_cast<TKRContainer&>(data).Assign(*FContainer);
}

void TCreatureForm::SaveToBlueprintData(TKRCreature& data) const {
    SaveObject(data);
    SaveClasses(data, nullptr);
    // The container of a placed creature holds instances, so they go through AssignFromInstances
    // when the result is a blueprint.
    if (FInstanceMode && FSaveAsBlueprint)
        static_cast<TKRContainer&>(data).AssignFromInstances(*FContainer);
    else
        static_cast<TKRContainer&>(data).Assign(*FContainer);
}

// --- derived values ------------------------------------------------------------------------------

void TCreatureForm::FillClassRecord() {
    for (int slot = 0; slot < kClassSlots; ++slot) {
        // A blank box gives id -1, and its level is then recorded as 0 even though ClassLevels
        // still says 1.
        const int32_t id = Classes[slot].SelectedObject(0) - 1;
        ClassModifiers.ClassIds[slot] = id;
        ClassModifiers.Levels[slot] = static_cast<uint8_t>(id < 0 ? 0 : std::clamp(ClassLevels[slot], 0, 255));
    }
    // Classes, levels and race go in first; ComputeClassModifiers then works on the same record,
    // from which the refresh methods read AbilityAdjustments and BaseSaves.
    ClassModifiers.Race = FRace;
    ComputeClassModifiers(ClassModifiers);
}

// Looks up in two steps: the appearance row gives a size category, and that number is the row of
// the size table that holds the modifier. If either cell cannot be read the modifier is 0.
int TCreatureForm::SizeModifier() const {
    int32_t size = 0, modifier = 0;
    if (!ReadTableInteger(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, FAppearance, CExoString("SIZECATEGORY"),
                          size))
        return 0;
    if (!ReadTableInteger(g_pTwoDimArrays, &TTwoDimArrays::CreatureSizeTable, size, CExoString("ACATTACKMOD"),
                          modifier))
        return 0;
    return modifier;
}

// Recomputes the class record first, so it can be called after a change of race, class or score
// without other preparation.
void TCreatureForm::RefreshAbilities() {
    FillClassRecord();
    for (int i = 0; i < kAbilityCount; ++i) {
        const int adjustment = ClassModifiers.AbilityAdjustments[i];
        RacialModifier[i] = Number(adjustment);
        // The modifier comes from the adjusted score, not the entered one: 8 with an adjustment of
        // 2 is treated as 10.
        const int total = Abilities[i] + adjustment;
        AbilityTotal[i] = Number(total);
        AbilityBonus[i] = Number(AbilityModifier(total));
    }
    // The saves are ordered fortitude, reflex and will, and take their modifiers from
    // constitution, dexterity and wisdom.
    SaveModifier[0] = AbilityBonus[2];
    SaveModifier[1] = AbilityBonus[1];
    SaveModifier[2] = AbilityBonus[4];
    // Must follow the loop, because it reads the constitution bonus back from the AbilityBonus
    // text.
    RefreshHitPoints();
    const int dexterity = AbilityModifier(Abilities[1] + ClassModifiers.AbilityAdjustments[1]);
    ACBonus = Number(dexterity);
    // With natural armour 2, dexterity modifier 1 and size modifier 1 the total is 2 + 1 + 1 + 10
    // = 14.
    ACTotal = Number(NaturalAC + dexterity + SizeModifier() + 10);
}

void TCreatureForm::ShowSaveTotals() {
    // Ability index for fortitude, reflex and will, matching the order of SaveBonus.
    static constexpr int kAbilityOfSave[kSaveCount] = {2, 1, 4};
    for (int save = 0; save < kSaveCount; ++save) {
        SaveBase[save] = Number(ClassModifiers.BaseSaves[save]);
        const int ability = kAbilityOfSave[save];
        const int total = AbilityModifier(Abilities[ability] + ClassModifiers.AbilityAdjustments[ability]) +
                          SaveBonus[save] + ClassModifiers.BaseSaves[save];
        // A negative sum is shown as 0; the bonus itself is stored as entered.
        SaveTotal[save] = Number(std::max(0, total));
    }
}

// Refills the class record so that the totals follow the current classes and levels. The
// SaveModifier texts are not touched here; RefreshAbilities sets them.
void TCreatureForm::RefreshSaves() {
    FillClassRecord();
    ShowSaveTotals();
}

// Levels are added up over the slots that have a class. With 5 levels, a constitution bonus of 2,
// toughness and 20 base points, the bonus is 10 + 5 and the total 35.
void TCreatureForm::RefreshHitPoints() {
    int levels = 0;
    for (int slot = 0; slot < kClassSlots; ++slot)
        if (Classes[slot].SelectedObject(0) > 0) levels += ClassLevels[slot];
    const bool toughness = FeatPage.HasFeat(kToughnessFeat);
    const int featBonus = toughness ? levels : 0;
    int constitution = 0;
    ParseInteger(AbilityBonus[2], constitution);
    const int bonus = constitution * levels;
    // The minimum leaves one point a level after the constitution bonus. With 5 levels and a bonus
    // of -1 it is 5 + 5 = 10, and 10 - 5 = 5. A bonus that covers the levels by itself gives 1.
    HitPointsMinimum = levels - bonus > 0 ? levels - bonus : 1;
    // Raises base points that are too low but never lowers them. The toughness points are not
    // counted in this test.
    if (bonus + HitPoints < levels) HitPoints = std::max(HitPoints, HitPointsMinimum);
    HPBonus = Number(bonus + featBonus);
    HPTotal = Number(bonus + featBonus + HitPoints);
}

void TCreatureForm::RefreshChallengeRating() {
    std::unique_ptr<TKRCreature> temporary;
    // The temporary creature is of the kind the form edits, a placed one or a blueprint.
    if (FInstanceMode)
        temporary = std::make_unique<TKRCreatureInstance>(nullptr, nullptr);
    else
        temporary = std::make_unique<TKRCreatureTemplate>();
    SaveObject(*temporary);
    SaveClasses(*temporary, nullptr);
    // The equipment counts toward the rating; placed items stay in their form.
    static_cast<TKRContainer&>(*temporary).Assign(*FContainer);
    float value = 0;
    CExoString detail, rating;
    temporary->ComputeChallengeRating(&value, &detail, &rating);
    CRCalculated = detail;
    ChallengeRating = rating;
}

void TCreatureForm::ApplyAppearanceDefaults() {
    // Drops the rate chosen before. LoadObject therefore applies the creature's own rate after
    // this call.
    MovementRate.Index = MovementRate.Count() > kDefaultMovementIndex ? kDefaultMovementIndex : -1;
    // Uses the class record as last computed; an appearance does not change the ability
    // adjustments, so it is not filled again.
    const int dexterity = AbilityModifier(Abilities[1] + ClassModifiers.AbilityAdjustments[1]);
    ACBonus = Number(dexterity);
    ACSize = Number(SizeModifier());
    ACTotal = Number(NaturalAC + dexterity + SizeModifier() + 10);
    CExoString portrait;
    // An appearance without a portrait leaves the present one and its id in place.
    if (ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, FAppearance, CExoString("PORTRAIT"),
                        portrait) &&
        !portrait.IsEmpty()) {
        Portrait = portrait + CExoString("_");
        FPortraitId = static_cast<uint16_t>(GetPortraitIndex(Portrait));
    }
}

// --- edits ---------------------------------------------------------------------------------------

void TCreatureForm::RaceChanged() {
    if (!Race.HasSelection()) return;
    FRace = static_cast<uint8_t>(Race.SelectedObject(0));
    // Refills the class record for the new race and updates the hit points, so it comes before the
    // saves and the rating.
    RefreshAbilities();
    RefreshSaves();
    RefreshChallengeRating();
    RandomNamesEnabled = RacePlayable();
}

void TCreatureForm::GenderChanged() {
    const int previous = FGender;
    FGender = static_cast<uint8_t>(std::max(0, Gender.Index));
    // The head goes back to 1 when the gender changes to or from 1. A change between two others,
    // such as 0 to 2, keeps it.
    if (PartBased() && previous != FGender && (previous == 1 || FGender == 1)) FHead = 1;
}

void TCreatureForm::AppearanceChanged() {
    if (!Appearance.HasSelection()) return;
    const uint16_t row = static_cast<uint16_t>(Appearance.SelectedObject(0));
    // Choosing the same row again must not reset the body parts and colours.
    if (row == FAppearance) return;
    FAppearance = row;
    PhenotypeEnabled = PartBased();
    // The box is without a selection after an appearance that takes no phenotype, so the first
    // item is chosen to give SaveObject a value.
    if (PhenotypeEnabled && !Phenotype.HasSelection() && Phenotype.Count() > 0) Phenotype.Index = 0;
    // Also stores the row in FAppearance. The defaults and the rating that follow read that row.
    SetAppearanceBodyParts(row);
    ApplyAppearanceDefaults();
    RefreshChallengeRating();
}

bool TCreatureForm::ClassTaken(int slot, int32_t object) const {
    // Blank items may repeat in several slots, so object 0 never counts as taken.
    if (object <= 0) return false;
    for (int other = 0; other < kClassSlots; ++other) {
        if (other == slot) continue;
        if (Classes[other].SelectedObject(0) == object) return true;
    }
    return false;
}

void TCreatureForm::DropClassSpells(int slot) { SpellPage.ClassChanged(slot, Classes[slot].SelectedObject(0) - 1); }

CExoString TCreatureForm::ClassName(int slot) const {
    const CreatureFormList& box = Classes[slot];
    return box.HasSelection() ? box.Items[static_cast<size_t>(box.Index)].Text : CExoString();
}

// Call it after the box index has changed; PreviousClassIndex still holds the old choice, and the
// method compares the two. A class that another slot has is refused by going back to the old
// index, with nothing else touched.
void TCreatureForm::ClassChanged(int slot) {
    CreatureFormList& box = Classes[slot];
    if (ClassTaken(slot, box.SelectedObject(0))) {
        box.Index = PreviousClassIndex[slot];
        return;
    }
    const bool changed = box.Index != PreviousClassIndex[slot];
    const int32_t object = box.SelectedObject(0);
    if (slot == 0) {
        // A new class of the slot starts with an empty spell list.
        if (changed || SpellPage.ClassRow[0] != object - 1) DropClassSpells(0);
        PreviousClassIndex[0] = box.Index;
        ClassRadioEnabled[0] = true;
        RefreshAbilities();
        RefreshSaves();
        RebuildPackages();
        return;
    }
    if (object > 0) {
        // A class that counts must have a level, so 0 becomes 1 while any other level is kept.
        if (ClassLevels[slot] == 0) ClassLevels[slot] = 1;
        ClassLevelEnabled[slot] = true;
        ClassRadioEnabled[slot] = true;
        // The second test catches a page list that does not match the box even though the index is
        // the same.
        if (changed || SpellPage.ClassRow[slot] != object - 1) DropClassSpells(slot);
        if (slot == 1) ClassBoxEnabled[2] = true;
        if (slot == 2 && Classes[2].Items[static_cast<size_t>(PreviousClassIndex[2])].Object == 0 &&
            Classes[1].Count() > 0 && Classes[1].Items[0].Object == 0) {
            // Class 2 can no longer be emptied while class 3 is set.
            Classes[1].Items.erase(Classes[1].Items.begin());
            // Removing the first item moves the rest down by one, so both indexes follow to keep
            // pointing at the same class.
            if (Classes[1].Index > 0) --Classes[1].Index;
            if (PreviousClassIndex[1] > 0) --PreviousClassIndex[1];
        }
    } else {
        // Back to 1, so that a class chosen here later starts at level 1.
        ClassLevels[slot] = 1;
        ClassLevelEnabled[slot] = false;
        ClassRadioEnabled[slot] = false;
        DropClassSpells(slot);
        if (slot == 1) ClassBoxEnabled[2] = false;
        // When the third class is emptied the second may be emptied again, so its blank item
        // returns to the front. The last test prevents a second blank.
        if (slot == 2 && PreviousClassIndex[2] >= 0 && PreviousClassIndex[2] < box.Count() &&
            box.Items[static_cast<size_t>(PreviousClassIndex[2])].Object != 0 &&
            !(Classes[1].Count() > 0 && Classes[1].Items[0].Object == 0)) {
            Classes[1].Items.insert(Classes[1].Items.begin(), CreatureFormItem{CExoString(" "), 0});
            // The opposite of the shift made on removal: the same class is now one place further
            // down.
            if (Classes[1].Index >= 0) ++Classes[1].Index;
            ++PreviousClassIndex[1];
        }
    }
    if (slot == 1) {
        RefreshAbilities();
        RefreshSaves();
    }
    // Follows the refresh above, since the hit points depend on the constitution bonus and on the
    // levels of all slots.
    RefreshHitPoints();
    RebuildPackages();
    // Set last, because the branches above still need the old index.
    PreviousClassIndex[slot] = box.Index;
}

void TCreatureForm::RebuildPackages() {
    // The choice is remembered by table row, since positions change when the list is rebuilt.
    const int32_t remembered = Package.SelectedObject(-1);
    Package.Clear();
    std::unique_ptr<C2DA> table = LoadTable("packages");
    int32_t classIds[kClassSlots];
    for (int slot = 0; slot < kClassSlots; ++slot) classIds[slot] = Classes[slot].SelectedObject(0) - 1;
    for (int row = 0, rows = table ? TableRowCount(table.get()) : 0; row < rows; ++row) {
        if (!IsPackageAvailable(row)) continue;
        int32_t classId = 0;
        if (!ReadInteger(table.get(), row, "ClassID", classId)) continue;
        // A package is offered if it belongs to a class in any slot: with class ids 4, -1 and -1,
        // the rows with ClassID 4 are listed.
        if (std::find(std::begin(classIds), std::end(classIds), classId) == std::end(classIds)) continue;
        CExoString text;
        if (!CellText(table.get(), row, "Name", text)) ReadString(table.get(), row, "Label", text);
        Package.Add(text, row);
        if (row == remembered) Package.Index = Package.Count() - 1;
    }
    // The remembered package may have gone with its class; the first one then takes its place.
    if (!Package.HasSelection() && Package.Count() > 0) Package.Index = 0;
}

// Text that is no number falls back to the entered value, and both are held to the range. For 1 to
// 60 with 5 entered, "70" gives 60 and "abc" gives 5.
int TCreatureForm::ClampTyped(const CExoString& text, int entered, int minimum, int maximum) {
    int value = entered;
    if (!ParseInteger(text, value)) value = entered;
    return std::clamp(value, minimum, maximum);
}

// --- skills --------------------------------------------------------------------------------------

CExoString TCreatureForm::CommitSkillCell(int row, const CExoString& text) {
    // Row 0 and rows past the list hold no skill, so their text is handed back unchanged.
    if (row < 1 || row > SkillRowCount()) return text;
    const size_t skill = static_cast<size_t>(SkillRowMap[static_cast<size_t>(row - 1)]);
    int value = 0;
    // Refused text gives the stored rank again, and the caller gets it back as the cell's text.
    if (!ParseInteger(text, value)) value = FSkillRanks[skill];
    value = std::clamp(value, 0, kRankLimit);
    FSkillRanks[skill] = value;
    SkillCells[static_cast<size_t>(row - 1)] = Number(value);
    return SkillCells[static_cast<size_t>(row - 1)];
}

// Leads from the shown row through SkillRowMap to the table row. 0 means that there is no help
// text to show.
uint32_t TCreatureForm::SkillHelpStrRef(int row) const {
    if (row < 1 || row > SkillRowCount()) return 0;
    int32_t strRef = 0;
    if (!ReadTableInteger(g_pTwoDimArrays, &TTwoDimArrays::SkillsTable, SkillRowMap[static_cast<size_t>(row - 1)],
                          CExoString("Description"), strRef))
        return 0;
    return static_cast<uint32_t>(strRef);
}

// --- names and resrefs ---------------------------------------------------------------------------

namespace {

// The old text is removed before the new one is added. Texts in other languages are left as they
// are.
void ReplaceEditingText(CExoLocString& string, const CExoString& name) {
    string.RemoveString(EditingLanguage);
    string.AddString(EditingLanguage, name, 0);
}

}  // namespace

void TCreatureForm::RandomFirstName() {
    CKRNameGen generator;
    // The generator is asked with 1 for gender 1 and with 0 for every other gender; last names use
    // 2 instead and ignore the gender.
    const CExoString name = generator.GetRandomName(FRace, FGender == 1 ? 1 : 0);
    ReplaceEditingText(FirstName, name);
}

void TCreatureForm::RandomLastName() {
    CKRNameGen generator;
    const CExoString name = generator.GetRandomName(FRace, 2);
    ReplaceEditingText(LastName, name);
}

// Returns the StrRef of the first objection, or 0 when there is none. A missing model type is
// reported through the flag alone and does not stop the later check.
uint32_t TCreatureForm::CheckOk(bool& modelTypeMissing) const {
    modelTypeMissing = false;
    if (FPortraitId == 0) return kNoPortraitText;
    CExoString type;
    if (!ModelType(type)) {
        modelTypeMissing = true;
    } else if (type.Find('P') >= 0) {
        // Head and parts are added up because one part that is not 0 is enough; only a sum of 0 is
        // refused.
        int sum = FHead;
        for (int part = 0; part < FBodyPartCount; ++part) sum += FBodyParts[part];
        if (sum <= 0) return kNoBodyPartsText;
    }
    // A placed creature saved in place needs no palette category, so the test is skipped for it.
    if (!(FInstanceMode && !FSaveAsBlueprint) && FPaletteCategory == 255) return kNoCategoryText;
    return 0;
}

// For an existing creature it takes over the name and, where the resref can be edited, proposes a
// free one in FResRefText. For a typed name it checks and may correct it, and FResRef changes only
// if every check passes.
bool TCreatureForm::CheckResRef(const CResRef& resRef, bool existing) {
    if (existing) {
        FResRef = resRef;
        if (FResRefEditable) {
            const CExoString stripped = StripReservedPrefix(resRef.CopyToString());
            CResRef unique;
            if (!g_pExoResMan ||
                !g_pExoResMan->MakeUniqueResRef(CResRef(stripped.Text() ? stripped.Text() : ""), kBlueprintType,
                                                unique))
                return false;
            FResRefText = unique.CopyToString();
        } else {
            FResRefText = FResRef.CopyToString();
        }
        return true;
    }
    const CExoString typed = resRef.CopyToString();
    CResRef name = MakeResRefFromName(typed, 0, CExoString("creature"));
    // The name was altered to fit the resref rules, so the user must agree. Without an AskMakeSafe
    // callback the name is refused.
    if (!(name.CopyToString() == typed)) {
        if (!Prompts.AskMakeSafe || !Prompts.AskMakeSafe()) return false;
        // A corrected name that is in use gets a unique one, as the user did not type it. A name
        // that was fine as typed is refused below when it is taken.
        if (g_pExoResMan && g_pExoResMan->Exists(name, kBlueprintType)) {
            CResRef unique;
            if (g_pExoResMan->MakeUniqueResRef(name, kBlueprintType, unique)) name = unique;
        }
    }
    bool taken = g_pExoResMan && g_pExoResMan->Exists(name, kBlueprintType);
    // An editable resref must also be free among blueprints of the old type.
    if (FResRefEditable && g_pExoResMan && g_pExoResMan->Exists(name, kOldBlueprintType)) taken = true;
    if (Prompts.CheckReserved && !Prompts.CheckReserved(name)) return false;
    if (taken) {
        if (Prompts.TellNameTaken) Prompts.TellNameTaken();
        // The text returns to the last accepted resref.
        FResRefText = FResRef.CopyToString();
        return false;
    }
    FResRef = name;
    FResRefText = name.CopyToString();
    return true;
}

// An empty entry is not accepted; the text last held comes back.
CExoString TCreatureForm::ResRefExit(const CExoString& typed) {
    if (!typed.IsEmpty()) FResRefText = typed;
    return FResRefText;
}

bool TCreatureForm::ResRefAcceptable(const CExoString& typed) const {
    // A placed creature saved in place writes no blueprint file, so its text is not checked.
    if (FInstanceMode && !FSaveAsBlueprint) return true;
    return typed.GetLength() >= 1 && typed.GetLength() <= 16;
}

void TCreatureForm::SetFolder(const CExoString& folder) {
    FFolder = folder;
    // The folder is later joined to the file name by plain addition, so it must end in a
    // separator: "work" becomes "work\", while a trailing slash of either kind is left alone.
    const int length = FFolder.GetLength();
    if (length == 0 || (FFolder[length - 1] != '\\' && FFolder[length - 1] != '/')) FFolder = FFolder + CExoString("\\");
}

// Returns an empty string when no path can be made, which SaveBlueprint treats as a failed write.
CExoString TCreatureForm::BlueprintPath(const CResRef& name) const {
    const CExoString extension = CExoString(".") + ExoExtensionOfType(kBlueprintType);
    CExoString path;
    CExoString fileName = name.CopyToString();
    // A file of this blueprint in another letter case keeps its spelling.
    const std::string pattern = std::string(FFolder.Text() ? FFolder.Text() : "") + fileName.Text() + extension.Text();
    if (auto entries = plat::sys::FindFiles(pattern)) {
        for (const plat::sys::FindEntry& entry : *entries) {
            if (entry.IsDirectory()) continue;
            const size_t dot = entry.name.rfind('.');
            if (dot == std::string::npos) continue;
            fileName = CExoString(entry.name.substr(0, dot).c_str());
            path = CExoString();
            // A found file whose path cannot be built is passed over, and the next match is tried
            // before the plain name below.
            if (ResourceFilePath(FFolder, fileName, CExoString(entry.name.substr(dot).c_str()), path)) return path;
        }
    }
    if (!ResourceFilePath(FFolder, name.CopyToString(), extension, path)) return CExoString();
    return path;
}

bool TCreatureForm::SaveBlueprint(TKRCreatureTemplate& blueprint) {
    CResRef name(FResRefText.Text() ? FResRefText.Text() : "");
    // A placed creature saved as a new blueprint is checked too, even when its caller left the
    // resref fixed: otherwise a typed name could overwrite another blueprint unasked.
    if (FResRefEditable || (FInstanceMode && FSaveAsBlueprint)) {
        if (!CheckResRef(name, false)) return false;
        // CheckResRef may have corrected the name or made it unique, so the accepted one is used
        // from here on.
        name = FResRef;
    }
    FResRef = name;
    SaveToBlueprintData(blueprint);
    blueprint.PaletteID = FPaletteCategory;
    // The rating is computed on the blueprint itself, so it comes after the form's data is in it.
    blueprint.ComputeChallengeRating(nullptr, nullptr, nullptr);
    blueprint.SetResourceType(kBlueprintType);
    // With writing switched off the blueprint object is complete and counts as saved, but no file
    // is made.
    if (!FWriteFile) return true;
    const CExoString path = BlueprintPath(name);
    if (!path.IsEmpty() && blueprint.SaveToFile(path.Text())) {
        // Lets the resource manager find the new file in its directory.
        if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        return true;
    }
    if (Prompts.WarnWriteFailed) Prompts.WarnWriteFailed(name);
    return false;
}

// --- the Feats, Spells and Special Abilities pages ----------------------------------------------

void TCreatureForm::SetupPages() {
    // The spell page is told the classes once more here, after its metamagic table is loaded.
    SpellPage.LoadMetamagicTable();
    for (int slot = 0; slot < kClassSlots; ++slot) SpellPage.ClassChanged(slot, Classes[slot].SelectedObject(0) - 1);
    SpellPage.FillSpellLevelFilter();
    SpellPage.FillMetamagicList();
    // For this page and the feats, the definitions come first, then the filter, then the table,
    // which is built from both.
    AbilityPage.LoadSpecialAbilityDefinitions();
    AbilityPage.FillSpecialAbilityFilter();
    AbilityPage.FillSpecialAbilityTable();
    FeatPage.LoadFeatDefinitions();
    FeatPage.FillFeatFilter();
    FeatPage.FillFeatTable();
}

// The lists are filled again before the summaries: first one summary for each slot, then the joint
// one.
void TCreatureForm::RefillSpellPage() {
    SpellPage.FillSpellLevelFilter();
    SpellPage.FillMetamagicList();
    SpellPage.FillSpellList();
    for (int slot = 0; slot < kClassSlots; ++slot) SpellPage.BuildClassSpellSummary(slot);
    SpellPage.UpdateSpellSummary();
}
