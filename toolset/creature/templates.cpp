// Racial defaults and creature templates from their ini resources.
#include <algorithm>
#include <cmath>

#include "services/reshelperini.h"
#include "creature/creaturelistfiles.h"
#include "creature/creaturelistfiles_internal.h"
#include "exobase/c2da.h"
#include "objects/creature.h"
#include "objects/portraits.h"
#include "services/tlkstrings.h"

using namespace creaturerules;

namespace {

// Together with the five characters of "race_" this makes at most 16, the longest name a resref
// holds.
constexpr int kRaceIniLabelLength = 11;
// Largest 16-bit value; feats, special abilities and templates stop growing at this size.
constexpr size_t kMaxListEntries = 65535;
// Marks a special ability whose spell label is unknown. The entry is kept with this id, not
// dropped.
constexpr uint16_t kSpellNotFound = 65535;

// Must stay in the order of the pointers in Ability, since one index picks both the key and the
// field.
const char* const kAbilityKeys[6] = {"STR", "DEX", "CON", "INT", "WIS", "CHA"};

// Returns a pointer into the creature itself, so writing through it changes the score. The index
// must be 0 to 5.
uint8_t* Ability(TKRCreature& creature, int index) {
    uint8_t* abilities[6] = {&creature.Str, &creature.Dex, &creature.Con, &creature.Int, &creature.Wis, &creature.Cha};
    return abilities[index];
}

// The equipment keys of racial defaults, by slot.
const char* const kEquipmentKeys[] = {"HEAD",   "CHEST",   "BOOTS", "ARMS",  "RHAND", "LHAND",
                                      "CLOAK",  "LRING",   "RRING", "NECK",  "BELT",  "ARROWS",
                                      "BULLETS", "BOLTS",  "CLAW1", "CLAW2", "CLAW3", "CQUALITIES"};

// Special-ability metamagic words in the order the first set one wins, and the flag words.
const struct {
    const char* word;
    uint8_t value;
} kMetaMagicWords[] = {{"EMPOWER", 1}, {"EXTEND", 2}, {"MAXIMIZE", 4}, {"QUICKEN", 8}, {"SILENT", 16}, {"STILL", 32}};
const struct {
    const char* word;
    uint8_t value;
} kSpellFlagWords[] = {{"READIED", 1}, {"SPONTANEOUSLYCAST", 2}, {"UNLIMITEDUSE", 4}};

// Word "LABEL" with number 2 gives "SPECIALABILITYLABEL2".
CExoString SpecialAbilityKey(const char* word, int number) {
    return CExoString("SPECIALABILITY") + CExoString(word) + CExoString(number);
}

// Holds a sum at the ends of the 16-bit range: 40000 becomes 32767 where a plain cast would wrap
// to a negative number.
int16_t ClampToInt16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

// The ini values are adjustments on top of the present scores: 10 with a value of -2 becomes 8. A
// missing key, or a null ini, adds 0 and leaves the score alone. Because it adds, each further
// call shifts the scores again.
void TCreatureListFiles::AddIniAbilities(const CResINI* ini, const CExoString& section) {
    if (Creature == nullptr) return;
    for (int i = 0; i < 6; ++i) {
        uint8_t* score = Ability(*Creature, i);
        *score = static_cast<uint8_t>(*score + IniInt(ini, section, kAbilityKeys[i], 0));
    }
}

// Adds to the save bonuses already present, so the adjustments of several templates accumulate.
void TCreatureListFiles::AddIniSaves(const CResINI* ini, const CExoString& section) {
    if (Creature == nullptr) return;
    Creature->FortBonus = static_cast<int16_t>(Creature->FortBonus + IniInt(ini, section, "SAVEFORT", 0));
    Creature->RefBonus = static_cast<int16_t>(Creature->RefBonus + IniInt(ini, section, "SAVEREF", 0));
    Creature->WillBonus = static_cast<int16_t>(Creature->WillBonus + IniInt(ini, section, "SAVEWILL", 0));
}

void TCreatureListFiles::AddIniSkills(const CResINI* ini, const CExoString& section) {
    if (Creature == nullptr) return;
    const int count = IniCount(ini, section, "SKILLCOUNT");
    for (int n = 1; n <= count; ++n) {
        const int skill = SkillLabels.IndexOf(IniString(ini, section, NumberedKey("SKILLLABEL", n)));
        // An unknown label skips only its own entry; the numbering goes on to the next.
        if (skill < 0) continue;
        // A skill listed without a rank gains 1. The rank is added to what the creature has, so 3
        // with a listed 2 becomes 5.
        const int rank = IniInt(ini, section, NumberedKey("SKILLRANK", n), 1);
        Creature->SetSkillRank(skill, static_cast<uint8_t>(Creature->GetSkillRank(skill) + rank));
    }
}

void TCreatureListFiles::AddIniSpecialAbilities(const CResINI* ini, const CExoString& section) {
    if (Creature == nullptr) return;
    const int count = IniCount(ini, section, "SPECIALABILITYCOUNT");
    for (int n = 1; n <= count && Creature->SpecialAbilities.size() < kMaxListEntries; ++n) {
        KRSpecialAbility ability;
        const int spell = SpellLabels.IndexOf(IniString(ini, section, SpecialAbilityKey("LABEL", n)));
        // A row past the 16-bit id is as good as unknown: its number would name another spell.
        ability.Spell = spell < 0 || spell > UINT16_MAX ? kSpellNotFound : static_cast<uint16_t>(spell);
        ability.CasterLevel = static_cast<uint8_t>(IniInt(ini, section, SpecialAbilityKey("CASTERLEVEL", n), 1));
        for (const auto& word : kMetaMagicWords) {
            // Only the value 1 sets a word. With both EMPOWER and SILENT set, the first in the
            // table wins and MetaMagic becomes 1, not 17.
            if (IniInt(ini, section, SpecialAbilityKey(word.word, n), 0) == 1) {
                ability.MetaMagic = word.value;
                break;
            }
        }
        // Unlike the metamagic words, the flags combine: READIED and UNLIMITEDUSE together set 1
        // and 4.
        for (const auto& word : kSpellFlagWords)
            if (IniInt(ini, section, SpecialAbilityKey(word.word, n), 0) == 1) ability.Flags |= word.value;
        Creature->SpecialAbilities.push_back(ability);
    }
}

void TCreatureListFiles::AddTemplateFeats(const CResINI* ini, const CExoString& section) {
    if (Creature == nullptr) return;
    const int count = IniCount(ini, section, "FEATCOUNT");
    for (int n = 1; n <= count && Creature->Feats.size() < kMaxListEntries; ++n) {
        const CExoString label = IniString(ini, section, NumberedKey("FEATLABEL", n));
        const int feat = FeatLabels.IndexOf(label);
        // Repeats are judged by the label in TemplateFeatLabels, not by the creature's feat list
        // as in AddRacialFeats. A label that an earlier call recorded there is therefore skipped
        // here.
        if (feat < 0 || feat > UINT16_MAX || TemplateFeatLabels.IndexOf(label) >= 0) continue;
        TemplateFeatLabels.Add(label, feat);
        Creature->Feats.push_back(static_cast<uint16_t>(feat));
    }
}

void TCreatureListFiles::ApplyIniEquipment(const CResINI* ini, const CExoString& section) {
    if (Creature == nullptr) return;
    InventoryEntryList* slots = Creature->Equipment.get();
    // The position in kEquipmentKeys is the equipment slot, so the order of the keys matters. The
    // loop ends at the shorter of the two lists.
    for (size_t slot = 0; slots != nullptr && slot < std::size(kEquipmentKeys) && slot < slots->size(); ++slot) {
        const CExoString value = IniString(ini, section, kEquipmentKeys[slot]);
        // An absent key leaves the slot as it is, "0" empties it, and any other value is the
        // resref of the item to put there.
        if (value.IsEmpty()) continue;
        auto& entry = (*slots)[slot];
        if (value == "0") {
            entry.reset();
            continue;
        }
        // An occupied slot keeps its entry object, and only the resref in it is replaced.
        if (!entry) entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(value);
    }
    // The backpack holds at most one item a cell; a full one refuses every further item, so
    // the first refusal ends the list.
    const int count = IniCount(ini, section, "UNEQUIPPEDCOUNT");
    for (int n = 1; n <= count; ++n) {
        const CExoString value = IniString(ini, section, NumberedKey("UNEQUIPPED", n));
        if (value.IsEmpty()) continue;
        if (!Creature->AddItemByResRef(std::make_unique<CResRef>(value))) break;
    }
}

void TCreatureListFiles::AddRacialFeats(int32_t race) {
    if (Creature == nullptr) return;
    // The race's own row names the table that lists its feats.
    const auto feats = LoadTableNamedBy(RaceTable, race, "FeatsTable");
    for (int row = 0; row < RowCount(feats.get()) && Creature->Feats.size() < kMaxListEntries; ++row) {
        int32_t feat = 0;
        if (!ReadInteger(feats.get(), row, "FeatIndex", feat) || feat < 0 || feat > UINT16_MAX) continue;
        // Checking against the whole feat list means that applying the same race twice adds none
        // of its feats a second time.
        if (!Creature->HasFeat(static_cast<uint16_t>(feat))) Creature->Feats.push_back(static_cast<uint16_t>(feat));
    }
}

void TCreatureListFiles::ApplyRacialDefaults(const CExoString& raceName) {
    // Racial defaults name items by resref, which only a blueprint's equipment holds.
    if (Creature == nullptr || !IsBlueprintForm()) return;
    // The name is looked up in RaceNames, whose attached object is the race row. That row then
    // gives the label used for the ini name and section.
    const int entry = RaceNames.IndexOf(raceName);
    if (entry < 0) return;
    const int32_t race = RaceNames.Object(static_cast<size_t>(entry));
    if (race < 0 || static_cast<size_t>(race) >= RaceLabels.size()) return;
    // A label of 14 letters loses its last three here, and the section name below is made from the
    // shortened label as well.
    const CExoString label = RaceLabels[static_cast<size_t>(race)].Left(kRaceIniLabelLength);
    const auto holder = OpenIni(CExoString("race_") + label);
    const CResINI* ini = IniOf(holder.get());
    const CExoString section = label.UpperCase();

    // There is no early return for a missing ini. In that case both alignments become 50, the
    // colours 1 and the phenotype 0, while the ability scores stay as they are.
    Creature->GoodEvil = static_cast<uint8_t>(IniInt(ini, section, "ALIGNGOODEVIL", 50));
    Creature->LawfulChaotic = static_cast<uint8_t>(IniInt(ini, section, "ALIGNLAWCHAOS", 50));
    AddIniAbilities(ini, section);
    const CExoString portrait = IniString(ini, section, "PORTRAIT");
    if (!portrait.IsEmpty()) {
        const CExoString resRef = CExoString("po_") + portrait;
        Creature->Portrait = CResRef(resRef);
        // The resref and the index are set from the same prefixed name, so that they describe the
        // same portrait.
        Creature->PortraitId = GetPortraitIndex(resRef);
    }
    CExoString modelType;
    ReadString(AppearanceTable, Creature->Appearance, "MODELTYPE", modelType);
    // The default gender depends on the appearance row read just above: model type "P" falls back
    // to "M", any other to "N".
    const CExoString gender = IniString(ini, section, "GENDER", modelType == "P" ? "M" : "N");
    // An unknown gender label gives index -1, which is raised to 0.
    Creature->Gender = static_cast<uint8_t>(std::max(GenderLabels.IndexOf(gender), 0));
    auto colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
    const char* const colorKeys[TKRCreature::kColorCount] = {"COLOR_SKIN", "COLOR_HAIR", "COLOR_TATTOO1", "COLOR_TATTOO2"};
    for (int i = 0; i < TKRCreature::kColorCount; ++i) colors[i] = static_cast<uint8_t>(IniInt(ini, section, colorKeys[i], 1));
    Creature->Colors = std::move(colors);
    Creature->Phenotype = static_cast<uint8_t>(IniInt(ini, section, "PHENOTYPE", 0));
    ApplyIniEquipment(ini, section);
    AddRacialFeats(race);
    LoadRacialAdjustments(race);
}

// Returns false, with the creature unchanged, for an empty or unknown name, a template it already
// has, or a full list. Past those checks the template is applied and recorded even when its ini
// cannot be opened; the readers then supply their defaults.
bool TCreatureListFiles::ApplyTemplate(const CExoString& templateName) {
    if (templateName.IsEmpty() || Creature == nullptr) return false;
    const int id = CRTemplateNames.IndexOf(templateName);
    if (id < 0) return false;
    std::vector<uint16_t>& applied = Creature->Templates;
    if (std::find(applied.begin(), applied.end(), static_cast<uint16_t>(id)) != applied.end()) return false;
    if (applied.size() >= kMaxListEntries) return false;
    int prior = 0;
    // The largest hit die granted by the templates applied so far. The hit point step uses it so
    // that a later template pays only for what it adds beyond them.
    for (uint16_t earlier : applied) prior = std::max(prior, GetTemplateNewHitDie(earlier));

    const auto holder = OpenIni(CExoString("TMLT_") + templateName);
    const CResINI* ini = IniOf(holder.get());
    const CExoString section = templateName.UpperCase();

    AddIniAbilities(ini, section);
    AddIniSaves(ini, section);
    // Here -1 stands for an absent key, so a template without alignment keys keeps the creature's
    // alignment, where racial defaults would reset it to 50.
    const int goodEvil = IniInt(ini, section, "ALIGNGOODEVIL", -1);
    const int lawChaos = IniInt(ini, section, "ALIGNLAWCHAOS", -1);
    if (goodEvil != -1) Creature->GoodEvil = static_cast<uint8_t>(goodEvil);
    if (lawChaos != -1) Creature->LawfulChaotic = static_cast<uint8_t>(lawChaos);

    const int subraceStrRef = IniInt(ini, section, "SUBRACESTRREF", -1);
    const CExoString subrace =
        subraceStrRef != -1 ? GetTlkString(static_cast<uint32_t>(subraceStrRef)) : IniString(ini, section, "SUBRACE");
    // Subraces of successive templates are joined: "A" followed by "B" reads "A; B".
    if (!Creature->Subrace.IsEmpty()) Creature->Subrace = Creature->Subrace + CExoString("; ");
    Creature->Subrace = Creature->Subrace + subrace;

    const CExoString newRace = IniString(ini, section, "NEWRACE");
    if (!newRace.IsEmpty()) {
        const int race = RaceLabels.IndexOf(newRace);
        // An unknown race label, or a row that does not fit the 8-bit field, leaves the race
        // unchanged.
        if (race >= 0 && race <= UINT8_MAX) Creature->Race = static_cast<uint8_t>(race);
    }

    const int newHitDie = IniInt(ini, section, "NEWHD", -1);
    // An absent key gives -1, so it and any value of 0 or less leave the hit points alone.
    if (newHitDie > 0) {
        float total = 0.0f;
        for (int slot = 0; slot < TKRCreature::kClassSlots; ++slot) {
            const TKRClass& classSlot = Creature->Classes[slot];
            int32_t hitDie = 0, playerClass = 0;
            ReadInteger(ClassTable.get(), classSlot.ClassId, "HitDie", hitDie);
            ReadInteger(ClassTable.get(), classSlot.ClassId, "PlayerClass", playerClass);
            // With a class die of 8, an earlier template die of 10 and a new die of 12, the gain
            // is 2, not 4. A slot whose die is already as large as the new one gains nothing.
            const int64_t dieSize = std::max<int64_t>(hitDie, prior);
            if (dieSize >= newHitDie) continue;
            const float difference = static_cast<float>(newHitDie - dieSize);
            const float half = difference / 2.0f;
            const float levels = static_cast<float>(std::max<int16_t>(static_cast<int16_t>(classSlot.Level), 0));
            // A player class in the first slot gets the full difference for its first level and
            // half for each further one. Going from 8 to 12 at level 5 adds 4 + 4 * 2 = 12; any
            // other class adds 5 * 2 = 10.
            if (slot == 0 && playerClass != 0) total += difference + (levels - 1.0f) * half;
            else total += levels * half;
        }
        const float whole = std::trunc(total);
        // Only a fraction above one half rounds up. A gain of 3 over 3 levels at the half rate
        // makes 4.5 and adds 4.
        const int64_t added = static_cast<int64_t>(whole) + (total - whole > 0.5f ? 1 : 0);
        // The sum is made in 64 bits and then clamped, so a large gain stops at 32767.
        Creature->HitPoints = ClampToInt16(int64_t{Creature->HitPoints} + added);
    }
    // Runs for every applied template, so the creature ends at full hit points even when the
    // maximum did not change.
    Creature->CurrentHitPoints = Creature->HitPoints;

    Creature->NaturalAC = static_cast<uint8_t>(Creature->NaturalAC + IniInt(ini, section, "BONUSAC", 0));
    AddIniSpecialAbilities(ini, section);
    AddIniSkills(ini, section);
    AddTemplateFeats(ini, section);
    ApplyTemplateWeapons(ini, section);
    // Recorded only now, so the hit die comparison above saw just the earlier templates. From here
    // on the duplicate check rejects this one.
    applied.push_back(static_cast<uint16_t>(id));
    return true;
}
