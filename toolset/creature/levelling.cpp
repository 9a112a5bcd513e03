// Levelling by class and package: the class slot, the level limits, hit points and the class
// script set, and the per-level steps for abilities, skills, feats and equipment.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "services/reshelperini.h"
#include "creature/creaturelistfiles.h"
#include "creature/creaturelistfiles_internal.h"
#include "exobase/c2da.h"
#include "module/expansions.h"
#include "objects/baseitems.h"
#include "objects/creature.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "services/tlkstrings.h"

using namespace creaturerules;

namespace {

constexpr uint32_t kClassLevelLimitText = 40553;
constexpr uint32_t kCharacterLevelLimitText = 83296;
// Holding this feat adds one skill point to each level and a second general feat at character
// level 1.
constexpr uint16_t kSkillPointFeat = 258;
constexpr int32_t kClericClass = 2;
// "No package" has two forms: -1 while levelling, and 255 in the creature's byte field.
// LevelUpClass converts between them.
constexpr int32_t kNoPackage = -1;
constexpr uint8_t kNoStartingPackage = 255;
// With the prefix "class_" this cuts the ini name to at most 16 characters. The section name
// inside the ini uses the same cut label.
constexpr int kClassIniLabelLength = 10;
constexpr size_t kMaxFeats = 65535;
// Slots a package item may take, and the one base item kept out of the left hand.
constexpr int kLastPackageSlot = 13;
constexpr int32_t kLanternBaseItem = 15;
constexpr int kLeftHandSlot = 5;

// The class ini keys and the creature script each sets, in reading order; the index is the
// position in TKRCreature::Scripts.
const struct {
    const char* key;
    int script;
} kClassScriptKeys[] = {
    {"ONBLOCKED", 12}, {"ONHEARTBEAT", 0}, {"ONNOTICE", 1},  {"ONSPELLCASTAT", 2}, {"ONMELEEATTACKED", 3},
    {"ONDAMAGED", 4},  {"ONINVENTORYDISTURBED", 5},          {"ONENDCOMBATROUND", 6}, {"ONDIALOGUE", 7},
    {"ONSPAWN", 8},    {"ONRESTED", 9},  {"ONDEATH", 10},    {"ONUSERDEFINED", 11},
};

// Feat choice kinds of the class feat table.
constexpr uint8_t kGeneralChoice = 1;
// The kinds are bits, so a feat open to both holds 3 and matches either test in ApplyLevelFeats.
constexpr uint8_t kBonusChoice = 2;

// An equipment slot counts as free both when its pointer is null and when its entry holds no item.
bool EntryIsEmpty(const KRInventoryObjectRef* entry) { return entry == nullptr || !entry->HasItem(); }

void AppendLine(CExoString& text, const CExoString& line) { text = text + CExoString("\n") + line; }

// Returns a pointer into the creature so that callers can write the score, or null for a name it
// does not know. The match is on upper case only, so other spellings must be converted first.
uint8_t* AbilityByName(TKRCreature& creature, const CExoString& name) {
    if (name == "STR") return &creature.Str;
    if (name == "DEX") return &creature.Dex;
    if (name == "CON") return &creature.Con;
    if (name == "WIS") return &creature.Wis;
    if (name == "INT") return &creature.Int;
    if (name == "CHA") return &creature.Cha;
    return nullptr;
}

}  // namespace

// Adds `levels` levels of the named class in `slot`, counted from 1. Returns 0 or the code of the
// refusal, whose text is in MessageText. `hitPointTotal` is added to and never reset, so a caller
// can sum over several slots. Changes go straight into the creature and are not undone on a
// refusal, which is why the levelup wizard passes a copy.
int TCreatureListFiles::LevelUpClass(const CExoString& className, int levels, float& hitPointTotal, int slot) {
    MessageText = CExoString();
    if (levels <= 0 || slot < 1 || slot > TKRCreature::kClassSlots || className.IsEmpty() || Creature == nullptr)
        return 0;
    const int entry = ClassNames.IndexOf(className);
    if (entry < 0) return 0;
    // ClassNames and ClassLabels run in parallel: one index gives the shown name, the class table
    // row and the label used for the ini.
    const int32_t classRow = ClassNames.Object(static_cast<size_t>(entry));
    const CExoString label = ClassLabels[static_cast<size_t>(entry)];

    TKRClass& classSlot = Creature->Classes[slot - 1];
    // A slot that held another class, or none, starts again from level 0, because AddClassLevel
    // counts up from the stored level.
    const bool newClass = classSlot.ClassId != classRow;
    if (newClass) classSlot.Level = 0;
    classSlot.ClassId = classRow;

    int result = CheckClassPrerequisites(classRow, static_cast<int16_t>(classSlot.Level));
    if (result != 0) return result;
    FitClassAlignment(classRow, Creature->GoodEvil, Creature->LawfulChaotic, true);

    const CExoString cutLabel = label.Left(kClassIniLabelLength);
    auto classIni = OpenIni(CExoString("class_") + cutLabel);
    const CExoString scriptSection = cutLabel.UpperCase() + CExoString(" 1 Primary");

    // The creature's starting package is used if it belongs to this class; otherwise the first row
    // of the package table with this class is taken. If there is none, `package` stays -1.
    int32_t package = kNoPackage;
    int32_t packageClass = 0;
    if (Creature->StartingPackage != kNoStartingPackage &&
        ReadInteger(PackageTable.get(), Creature->StartingPackage, "ClassID", packageClass) && packageClass == classRow)
        package = Creature->StartingPackage;
    for (int row = 0; package == kNoPackage && row < RowCount(PackageTable.get()); ++row)
        if (ReadInteger(PackageTable.get(), row, "ClassID", packageClass) && packageClass == classRow) package = row;

    int32_t hitDie = 0;
    ReadInteger(ClassTable.get(), classRow, "HitDie", hitDie);
    // The mean roll of the die: 8 sides give 8 / 2 + 0.5 = 4.5. It stays a fraction here and the
    // caller rounds the sum.
    const float averageDie = static_cast<float>(hitDie) / 2.0f + 0.5f;

    int left = levels;
    // A new class in slot 1 is the creature's first level, which sets the starting package, the
    // ability scores and the scripts. A player class also gets the full die: three levels with a
    // die of 10 add 10 + 5.5 + 5.5 = 21, while another class adds 16.5.
    if (slot == 1 && newClass) {
        Creature->StartingPackage = package == kNoPackage ? kNoStartingPackage : static_cast<uint8_t>(package);
        result = AddClassLevel(slot - 1, package, true);
        // A refused first level is reported once; the later levels would only repeat it.
        if (result != 0) return result;
        left = levels - 1;
        int32_t playerClass = 0;
        ReadInteger(ClassTable.get(), classRow, "PlayerClass", playerClass);
        hitPointTotal += playerClass != 0 ? static_cast<float>(hitDie) : averageDie;
        const CResINI* ini = IniOf(classIni.get());
        // All thirteen scripts are replaced from the ini's section, whatever the creature had
        // before.
        for (const auto& key : kClassScriptKeys)
            Creature->Scripts[key.script] = CResRef(IniString(ini, scriptSection, key.key));
    }
    classIni.reset();

    // Stops at the first refusal; hit points are added only after a level went through, and the
    // levels gained before it stay.
    for (int i = 0; i < left; ++i) {
        result = AddClassLevel(slot - 1, package, false);
        if (result != 0) break;
        hitPointTotal += averageDie;
    }
    return result;
}

// Adds one level to the class in `slot`, counted from 0 here, unlike in LevelUpClass. Returns 0,
// or kLevelRefused with a line added to MessageText.
int TCreatureListFiles::AddClassLevel(int slot, int32_t package, bool firstLevel) {
    TKRClass* classSlot = Creature != nullptr ? Creature->GetClass(slot) : nullptr;
    if (classSlot == nullptr) return 0;
    const int level = static_cast<int>(classSlot->Level) + 1;
    if (level > kMaxClassLevel) {
        AppendLine(MessageText, FormatTlkString(kClassLevelLimitText, kMaxClassLevel));
        return kLevelRefused;
    }
    const int32_t classRow = classSlot->ClassId;
    int32_t maxLevel = 0;
    // A MaxLevel of 0 or one that cannot be read means the class has no limit of its own; with 10,
    // the step to 11 is refused. Both class limits are tested before anything is written.
    if (ReadInteger(ClassTable.get(), classRow, "MaxLevel", maxLevel) && maxLevel != 0 && maxLevel < level) {
        AppendLine(MessageText, FormatTlkString(kClassLevelLimitText, maxLevel));
        return kLevelRefused;
    }
    classSlot->Level = static_cast<uint16_t>(level);
    Creature->LevelCount = static_cast<uint8_t>(Creature->LevelCount + 1);
    int characterLevel = 0;
    // Summed after the new level is stored, so the total includes it; unused slots must hold level
    // 0. A refusal here comes with the level already written, so the caller has to discard the
    // creature it passed in.
    for (const TKRClass& other : Creature->Classes) characterLevel += other.Level;
    if (characterLevel > kMaxClassLevel) {
        AppendLine(MessageText, FormatTlkString(kCharacterLevelLimitText, kMaxClassLevel));
        return kLevelRefused;
    }
    // Abilities come first because the skill points are worked out from the raised Int. Feats come
    // after skills, so a skill point feat chosen now counts from the next level on.
    ApplyLevelAbilities(classRow, characterLevel, firstLevel, package);
    ApplyLevelSkills(classRow, characterLevel, firstLevel, package);
    ApplyLevelFeats(classRow, level, package, characterLevel);
    ApplyLevelSpells(slot, package);
    ApplyPackageEquipment(package, level);
    return 0;
}

// On the first level copies the class's six scores; later raises one score by 1 at every fourth
// character level.
void TCreatureListFiles::ApplyLevelAbilities(int32_t classRow, int characterLevel, bool firstLevel, int32_t package) {
    if (Creature == nullptr) return;
    if (firstLevel) {
        for (const char* name : {"Str", "Dex", "Con", "Wis", "Int", "Cha"}) {
            int32_t value = 0;
            // UpperCase turns "Str" into the "STR" that AbilityByName expects. A column that
            // cannot be read leaves its score alone.
            if (ReadInteger(ClassTable.get(), classRow, name, value))
                *AbilityByName(*Creature, CExoString(name).UpperCase()) = static_cast<uint8_t>(value);
        }
        return;
    }
    // Character level, not class level: the first level of a second class still earns the point if
    // it is the creature's fourth.
    if (characterLevel % 4 != 0) return;
    CExoString ability;
    int32_t packageClass = 0;
    // The package names the ability only if its row is 1 or higher and belongs to this class;
    // otherwise the class's PrimaryAbil decides. A name AbilityByName does not know raises
    // nothing.
    const bool fromPackage = package >= 1 && ReadInteger(PackageTable.get(), package, "ClassID", packageClass) &&
                             packageClass == classRow && ReadString(PackageTable.get(), package, "Attribute", ability);
    if (!fromPackage) ReadString(ClassTable.get(), classRow, "PrimaryAbil", ability);
    if (uint8_t* score = AbilityByName(*Creature, ability)) *score = static_cast<uint8_t>(*score + 1);
}

void TCreatureListFiles::ApplyLevelSkills(int32_t classRow, int characterLevel, bool firstLevel, int32_t package) {
    if (Creature == nullptr) return;
    const auto classSkills = LoadTableNamedBy(ClassTable.get(), classRow, "SkillsTable");
    const auto preferences = LoadTableNamedBy(PackageTable.get(), package, "SkillPref2DA");
    // Without both tables no points are spent on this level.
    if (!classSkills || !preferences) return;
    if (!RacialModifiersLoaded) LoadRacialAdjustments(Creature->Race);

    int32_t base = 0;
    ReadInteger(ClassTable.get(), classRow, "SkillPointBase", base);
    // Halving before taking off 5 rounds odd scores down: Int 9 gives 4 - 5 = -1, where (9 - 10) /
    // 2 would give 0. With Int 14, no racial adjustment and a base of 2 the result is 7 + 2 - 5 =
    // 4.
    int64_t points = (int64_t{Creature->Int} + RacialModifiers.AbilityAdjustments[3]) / 2 + base - 5;
    // At least one point, then the feat's extra one, and only then the first level's factor: 4
    // points with the feat become (4 + 1) * 4 = 20.
    points = std::max<int64_t>(points, 1);
    if (Creature->HasFeat(kSkillPointFeat)) points += 1;
    if (firstLevel) points *= 4;

    // A preferred skill missing from this set, for whatever reason, is treated as a cross-class
    // skill below.
    std::unordered_set<int32_t> isClassSkill;
    for (int row = 0; row < RowCount(classSkills.get()); ++row) {
        int32_t skill = 0, flag = 0;
        if (ReadInteger(classSkills.get(), row, "SkillIndex", skill) &&
            ReadInteger(classSkills.get(), row, "ClassSkill", flag) && flag == 1 && IsSkillAvailable(skill))
            isClassSkill.insert(skill);
    }
    std::vector<int32_t> preferred;
    for (int row = 0; row < RowCount(preferences.get()); ++row) {
        int32_t skill = 0;
        if (ReadInteger(preferences.get(), row, "SkillIndex", skill)) preferred.push_back(skill);
    }
    const int skillCount = static_cast<int>(Creature->Skills.size());
    // A pass is repeated only for a skill the creature holds: one outside its list reads 0
    // forever, and would otherwise make the passes run as long as points last.
    auto spendPasses = [&](bool classPhase, int cap, int cost) {
        bool anyBelow = true;
        while (anyBelow && points >= cost) {
            anyBelow = false;
            // One rank per listed entry and pass, in order of preference: 4 points over three
            // class skills with room give each a rank, and the fourth point goes to the first
            // again.
            for (int32_t skill : preferred) {
                if ((isClassSkill.count(skill) != 0) != classPhase) continue;
                uint8_t rank = Creature->GetSkillRank(skill);
                if (points >= cost && rank < cap) {
                    Creature->SetSkillRank(skill, static_cast<uint8_t>(rank + 1));
                    points -= cost;
                    rank = Creature->GetSkillRank(skill);
                }
                if (rank < cap && skill >= 0 && skill < skillCount) anyBelow = true;
                if (points == 0) break;
            }
        }
    };
    // Class skills cost 1 point up to character level + 3, the others 2 points up to half the
    // level: at level 5 the caps are 8 and 2. Points left after both phases lapse, as nothing
    // stores them.
    spendPasses(true, characterLevel + 3, 1);
    if (points >= 2) spendPasses(false, characterLevel / 2, 2);
}

void TCreatureListFiles::ApplyLevelFeats(int32_t classRow, int classLevel, int32_t package, int characterLevel) {
    if (Creature == nullptr) return;
    std::vector<uint16_t>& feats = Creature->Feats;
    int64_t general = 0, bonus = 0;
    // General feats go by character level: one or two at level 1, one more at 3, 6, 9 and so on.
    // Bonus feats go by class level, whose table row is the level minus 1.
    if (characterLevel == 1) general = Creature->HasFeat(kSkillPointFeat) ? 2 : 1;
    if (characterLevel % 3 == 0) general += 1;
    if (const auto bonusTable = LoadTableNamedBy(ClassTable.get(), classRow, "BonusFeatsTable")) {
        int32_t value = 0;
        if (ReadInteger(bonusTable.get(), classLevel - 1, "Bonus", value)) bonus += value;
    }
    // Appends without looking for duplicates, so callers check ownership first. Numbers that do
    // not fit 16 bits are dropped, since the cast would turn them into another feat.
    auto addFeat = [&](int32_t feat) {
        if (feat >= 0 && feat <= UINT16_MAX && feats.size() < kMaxFeats) feats.push_back(static_cast<uint16_t>(feat));
    };
    // Runs on each level of this class; the HasFeat test keeps the two domain feats from being
    // added again.
    if (classRow == kClericClass) {
        if (const auto domains = LoadTable(CExoString("Domains"))) {
            for (const char* column : {"Domain1", "Domain2"}) {
                int32_t domain = 0, feat = 0;
                if (ReadInteger(PackageTable.get(), package, column, domain) &&
                    ReadInteger(domains.get(), domain, "GrantedFeat", feat) &&
                    !(feat >= 0 && feat <= UINT16_MAX && Creature->HasFeat(static_cast<uint16_t>(feat))))
                    addFeat(feat);
            }
        }
    }
    HighestSpellLevel = kNoHighestSpellLevel;

    const auto classFeats = LoadTableNamedBy(ClassTable.get(), classRow, "FeatsTable");
    if (!classFeats) return;
    const auto preferences = LoadTableNamedBy(PackageTable.get(), package, "FeatPref2DA");
    if (!preferences) return;

    auto owns = [&](int32_t feat) {
        return feat >= 0 && feat <= UINT16_MAX && Creature->HasFeat(static_cast<uint16_t>(feat));
    };
    // Erases the first owned feat whose SUCCESSOR is `feat`, so that a granted improvement takes
    // the place of the feat it builds on. It returns at once and leaves further predecessors
    // alone.
    auto removeFirstPredecessorOf = [&](int32_t feat) {
        for (size_t i = 0; i < feats.size(); ++i) {
            int32_t successor = 0;
            if (ReadInteger(FeatTable.get(), feats[i], "SUCCESSOR", successor) && successor == feat) {
                feats.erase(feats.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    };
    // One pass over the class feats does two jobs: lists 0 to 2 collect which kind of choice may
    // take a feat, and list 3 grants feats outright on their class level. Rows that repeat a feat
    // merge their bits.
    std::unordered_map<int32_t, uint8_t> choices;
    for (int row = 0; row < RowCount(classFeats.get()); ++row) {
        int32_t feat = 0, list = 0, grantedOn = 0;
        if (!ReadInteger(classFeats.get(), row, "FeatIndex", feat) || !ReadInteger(classFeats.get(), row, "List", list) ||
            !ReadInteger(classFeats.get(), row, "GrantedOnLevel", grantedOn))
            continue;
        switch (list) {
            case 0: choices[feat] |= kGeneralChoice; break;
            case 1: choices[feat] |= kGeneralChoice | kBonusChoice; break;
            case 2: choices[feat] |= kBonusChoice; break;
            case 3:
                if (grantedOn == classLevel && !owns(feat)) {
                    removeFirstPredecessorOf(feat);
                    addFeat(feat);
                }
                break;
            default: break;
        }
    }
    if (general <= 0 && bonus <= 0) return;

    // Feats that replaced a predecessor during this call. Such a feat is not erased in turn: if B
    // replaced A, a later C that builds on B is added beside it.
    std::unordered_set<uint16_t> replacements;
    for (int row = 0; row < RowCount(preferences.get()) && (general > 0 || bonus > 0); ++row) {
        int32_t feat = 0;
        if (!ReadInteger(preferences.get(), row, "FEATINDEX", feat) || owns(feat)) continue;
        const auto choice = choices.find(feat);
        if (choice == choices.end()) continue;
        // Bonus choices are used up first, and while one is left only bonus feats match. With one
        // of each, the first fitting bonus feat takes the bonus, and the general choice is made
        // from the rows after it.
        const uint8_t wanted = bonus >= 1 ? kBonusChoice : kGeneralChoice;
        if ((choice->second & wanted) == 0) continue;
        // An index into `feats`, not a feat number, with -1 for none. It is good only until the
        // list next changes, so it is used before addFeat.
        int predecessor = -1;
        if (!CheckFeatPrerequisites(feat, predecessor)) continue;
        // A full list can still take a feat that replaces another.
        if (feats.size() >= kMaxFeats && predecessor < 0) break;
        if (predecessor >= 0 && static_cast<size_t>(predecessor) < feats.size() &&
            replacements.count(feats[static_cast<size_t>(predecessor)]) == 0) {
            feats.erase(feats.begin() + predecessor);
            replacements.insert(static_cast<uint16_t>(feat));
        }
        addFeat(feat);
        if (bonus > 0) --bonus;
        else if (--general == 0) break;
    }
}

// Gives the package's items on class level 1 of any class, so a second class brings its own as
// well.
void TCreatureListFiles::ApplyPackageEquipment(int32_t package, int classLevel) {
    if (classLevel != 1 || Creature == nullptr) return;
    const auto equipment = LoadTableNamedBy(PackageTable.get(), package, "Equip2DA");
    if (!equipment) return;
    for (int row = 0; row < RowCount(equipment.get()); ++row) {
        CExoString resRef;
        if (!ReadString(equipment.get(), row, "Label", resRef)) continue;
        auto item = std::make_unique<TKRItemTemplate>();
        if (!item->Load(CResRef(resRef).CopyToString().Text(), -1)) continue;

        int slot = -1;
        const CKRBaseItem* baseItem = g_pBaseItemArray != nullptr ? g_pBaseItemArray->GetBaseItem(item->BaseItem) : nullptr;
        if (baseItem != nullptr) {
            // Only the lowest allowed slot is considered: a mask with bits 4 and 5 gives slot 4,
            // even if that one is taken and 5 is free. A lantern whose lowest slot is the left
            // hand gets none.
            for (int bit = 0; bit <= kLastPackageSlot; ++bit) {
                if ((baseItem->EquipableSlots & (1 << bit)) == 0) continue;
                if (!(item->BaseItem == kLanternBaseItem && bit == kLeftHandSlot)) slot = bit;
                break;
            }
        }
        InventoryEntryList* slots = Creature->Equipment.get();
        // Worn items are never replaced. When the slot is taken, also by an earlier row of this
        // table, or lies outside the list, the item goes to the creature's carried items.
        if (slot >= 0 && (slots == nullptr || static_cast<size_t>(slot) >= slots->size() ||
                          !EntryIsEmpty((*slots)[static_cast<size_t>(slot)].get())))
            slot = -1;
        // A blueprint stores just the item's resource name, while a placed creature needs a real
        // item built from the loaded template.
        if (IsBlueprintForm()) {
            if (slot >= 0) {
                auto entry = std::make_unique<KRInventoryObjectRef>();
                entry->ResRef = std::make_unique<CResRef>(resRef);
                (*slots)[static_cast<size_t>(slot)] = std::move(entry);
            } else {
                Creature->AddItemByResRef(std::make_unique<CResRef>(resRef));
            }
        } else {
            // Held by the unique_ptr until a slot or the creature takes it, so an item that
            // AddItemInstance refuses is freed at the end of the row.
            auto placed = std::make_unique<TKRItemInstance>(nullptr, item.get());
            if (slot >= 0) {
                auto entry = std::make_unique<KRInventoryObjectRef>();
                entry->Instance = std::move(placed);
                (*slots)[static_cast<size_t>(slot)] = std::move(entry);
            } else if (Creature->AddItemInstance(placed.get())) {
                placed.release();  // the container owns it now
            }
        }
    }
}
