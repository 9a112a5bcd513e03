// The creature dialog's form without its window: every value its controls hold, the lists
// they offer, and the rules that move a creature into the form and back and recompute the
// derived values on each edit. The dialog shows this state and feeds the designer's edits in;
// everything here runs without a window.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "creature/creatureabilities.h"
#include "creature/creaturefeats.h"
#include "creature/creaturespells.h"
#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "objects/classslot.h"
#include "objects/creature.h"
#include "objects/creaturestats.h"

class TKRCreatureTemplate;
class TKRScriptVariableTable;
class VoiceSetFile;

// One entry of a list: its text and the id it stands for.
struct CreatureFormItem {
    CExoString Text;
    int32_t Object = 0;
};

struct CreatureFormList {
    std::vector<CreatureFormItem> Items;
    int Index = -1;  // -1: nothing selected

    int Count() const { return static_cast<int>(Items.size()); }
    bool HasSelection() const { return Index >= 0 && Index < Count(); }
    // The selected item's object, or `fallback` when nothing is selected.
    int32_t SelectedObject(int32_t fallback) const { return HasSelection() ? Items[Index].Object : fallback; }
    // Selects the first item of that object; nothing (-1) when none has it.
    bool SelectObject(int32_t object);
    void Clear() { Items.clear(); Index = -1; }
    void Add(const CExoString& text, int32_t object) { Items.push_back({text, object}); }
};

// The questions and messages the form raises; the dialog shows them as message boxes. Unset
// entries answer No and show nothing.
struct CreatureFormPrompts {
    std::function<bool()> AskMakeSafe;             // 67085, Yes/No
    std::function<void()> TellNameTaken;           // 67071
    std::function<bool(const CResRef&)> CheckReserved;  // the reserved-prefix check; false = No
    std::function<void(const CResRef&)> WarnWriteFailed;
    std::function<void(const CExoString&)> TellInvalidClassName;
};

class TCreatureForm {
public:
    static constexpr int kAbilityCount = 6;       // Str, Dex, Con, Int, Wis, Cha
    static constexpr int kSaveCount = 3;          // fortitude, reflex, will
    static constexpr int kClassSlots = TKRCreature::kClassSlots;
    static constexpr int kBodyParts = TKRCreature::kBodyParts;
    static constexpr int kScriptCount = TKRCreature::kScriptCount;
    static constexpr int kAlignmentCount = 9;
    static constexpr int kDefaultMovementIndex = 6;
    static constexpr int kRankLimit = 250;
    static constexpr uint16_t kToughnessFeat = 40;
    static constexpr uint16_t kBlueprintType = 2027;
    static constexpr uint16_t kOldBlueprintType = 2026;
    // Up-down ranges.
    static constexpr int kAbilityMin = 3, kAbilityMax = 100;
    static constexpr int kCRAdjustMin = -125, kCRAdjustMax = 125;
    static constexpr int kHitPointsMin = 1, kHitPointsMax = 10000;
    static constexpr int kNaturalACMin = 0, kNaturalACMax = 1000;
    static constexpr int kSaveBonusMin = 0, kSaveBonusMax = 250;
    static constexpr int kLevelMin = 1, kLevelMax = 60;
    static constexpr int kDecayMin = 5, kDecayMax = 32767;

    TCreatureForm(bool instanceMode, bool resRefEditable);
    ~TCreatureForm();
    TCreatureForm(const TCreatureForm&) = delete;
    TCreatureForm& operator=(const TCreatureForm&) = delete;

    // --- set-up ---
    // The lists of the Basic, Statistics, Classes and Advanced pages, the skill rows and the
    // defaults, in the dialog's set-up order.
    void Setup();
    void FillTreasureModelList();
    void FillRaces();
    void FillAlignments();
    void FillAppearances();
    void FillClasses();
    // The class boxes as set-up leaves them: the classes, blanks in slots 2 and 3, item 0.
    void ResetClassBoxes();
    void FillGenders();
    void FillPhenotypes();
    void FillMovementRates();
    void FillPerceptionRanges();
    void FillSkills();
    // The module's factions from the second id on; selects FFactionId.
    void FillFactions();
    void ApplyDefaults();
    // The feat, spell and ability lists and filters of their pages.
    void SetupPages();
    // The Spells page after its lists changed: filter, meta-magic, list and summaries.
    void RefillSpellPage();

    // --- transfer ---
    void LoadObject(const TKRCreature& data);
    void SaveObject(TKRCreature& data) const;
    // Into `target`, or into `data` when there is none.
    void SaveClasses(TKRCreature& data, TKRCreature* target) const;
    void SaveToInstanceData(TKRCreature& data) const;
    void SaveToBlueprintData(TKRCreature& data) const;
    void LoadClassSlot(const TKRClass& slot, int index);
    void LoadBodyParts(const TKRCreature& data);
    void SetAppearanceBodyParts(uint16_t row);

    // Item index of the alignment box for stored values: each axis to its nearest grid step.
    static int AlignmentIndex(int lawfulChaotic, int goodEvil);
    static void AlignmentValues(int index, uint8_t& lawfulChaotic, uint8_t& goodEvil);
    // HitPoints and CurrentHitPoints from the base and the bookkeeping of the load.
    void ApplyHitPointRule(TKRCreature& data) const;

    // --- derived values ---
    void RefreshAbilities();
    void RefreshSaves();
    void RefreshHitPoints();
    void RefreshChallengeRating();
    void ApplyAppearanceDefaults();
    int SizeModifier() const;
    // Saves recomputed from the record as it stands (after a save-bonus edit).
    void ShowSaveTotals();

    // --- edits (the selection or value is already stored) ---
    void RaceChanged();
    void GenderChanged();
    void AppearanceChanged();
    // A pick in class box `slot`; refused duplicates snap back to the previous index.
    void ClassChanged(int slot);
    void RebuildPackages();
    void LootableChanged() { TreasureEnabled = !Lootable; }
    // The number typed into an edit, clamped as its exit does; `text` is what the box holds,
    // `entered` the value remembered on entering it.
    static int ClampTyped(const CExoString& text, int entered, int minimum, int maximum);

    // --- skills ---
    int SkillRowCount() const { return static_cast<int>(SkillRowMap.size()); }
    // Row r (from 1) of the grid: the rank text to show after committing `text`.
    CExoString CommitSkillCell(int row, const CExoString& text);
    uint32_t SkillHelpStrRef(int row) const;

    // --- names and resrefs ---
    void RandomFirstName();
    void RandomLastName();
    // OK's refusals in order; 0 when none. `modelTypeMissing` is raised when the appearance's
    // MODELTYPE cannot be read (the body-part check then passes).
    uint32_t CheckOk(bool& modelTypeMissing) const;
    bool CheckResRef(const CResRef& resRef, bool existing);
    // The text eResRef shows after leaving it.
    CExoString ResRefExit(const CExoString& typed);
    bool ResRefAcceptable(const CExoString& typed) const;
    // Copies the form into the blueprint and, unless FWriteFile is off, writes it into FFolder.
    bool SaveBlueprint(TKRCreatureTemplate& blueprint);
    CExoString BlueprintPath(const CResRef& name) const;
    void SetFolder(const CExoString& folder);
    // The appearance row's MODELTYPE; false when it cannot be read.
    bool ModelType(CExoString& type) const;
    bool PartBased() const;
    bool RacePlayable() const;

    CreatureFormPrompts Prompts;

    // --- control values ---
    CreatureFormList Race, Appearance, Phenotype, Gender, Alignment, MovementRate, Package, Treasure,
        Perception, Faction;
    CreatureFormList Classes[kClassSlots];
    std::vector<CreatureFormItem> ClassItems;  // the classes, sorted, without the blank
    int PreviousClassIndex[kClassSlots] = {0, 0, 0};
    bool PhenotypeEnabled = true;
    bool ClassLevelEnabled[kClassSlots] = {true, false, false};
    bool ClassBoxEnabled[kClassSlots] = {true, true, false};
    bool ClassRadioEnabled[kClassSlots] = {false, false, false};
    bool RandomNamesEnabled = true;
    bool TreasureEnabled = true;
    bool AlignmentChanged = false;  // the designer picked an alignment

    int Abilities[kAbilityCount] = {8, 8, 8, 8, 8, 8};
    int CRAdjustment = 0;
    int HitPoints = 5;
    int HitPointsMinimum = kHitPointsMin;
    int NaturalAC = 0;
    int SaveBonus[kSaveCount] = {0, 0, 0};
    int ClassLevels[kClassSlots] = {1, 1, 1};
    int DecayTime = 5;

    CExoString RacialModifier[kAbilityCount], AbilityTotal[kAbilityCount], AbilityBonus[kAbilityCount];
    CExoString SaveModifier[kSaveCount], SaveBase[kSaveCount], SaveTotal[kSaveCount];
    CExoString ACBase = "10", ACBonus, ACSize, ACTotal, HPBonus, HPTotal;
    CExoString CRCalculated, ChallengeRating;

    CExoLocString FirstName, LastName, Description;
    CExoString SubRace, Deity, Tag, Conversation, Comments, SoundSet, Portrait;
    CExoString Scripts[kScriptCount];
    bool NoInterrupt = false, Disarmable = false, Plot = false, Immortal = false, NoPermanentDeath = false,
         Lootable = false;

    // Skills: one rank per skill id, the shown flags, and the skill id of grid row r at r - 1.
    std::vector<int32_t> FSkillRanks;
    std::vector<uint8_t> FShownSkills;
    std::vector<int> SkillRowMap;
    std::vector<CExoString> SkillNames;  // column 0, per grid row
    std::vector<CExoString> SkillCells;  // column 1, per grid row

    // --- working values ---
    bool FInstanceMode;
    bool FResRefEditable;
    bool FSaveAsBlueprint = false;
    bool FWriteFile = true;
    CResRef FResRef;
    CExoString FResRefText;
    CExoString FFolder;
    uint8_t FPaletteCategory = 255;
    uint8_t FRace = 0, FPhenotype = 0, FGender = 0;
    uint16_t FAppearance = 0;
    uint16_t FPortraitId = 0;
    uint16_t FFactionId = 1;
    uint8_t FIsPC = 0;
    uint32_t FWings = 0, FTail = 0;
    int FBodyPartCount = 0;
    uint8_t FBodyParts[kBodyParts] = {};
    uint8_t FHead = 0;
    bool FHasColors = false;
    uint8_t FColors[TKRCreature::kColorCount] = {};
    int FDamage = 0, FCurrentTotal = 0;
    bool FAlive = true;
    std::vector<uint16_t> FTemplateIds;
    TKRClassModifiers ClassModifiers;
    // The Feats, Spells and Special Abilities pages.
    TCreatureFeatPage FeatPage;
    TCreatureSpellPage SpellPage;
    TCreatureAbilityPage AbilityPage;
    // Values kept from the load for fields whose box has nothing to say.
    uint8_t LoadedGoodEvil = 50, LoadedLawfulChaotic = 50, LoadedBodyBag = 0, LoadedPackage = 0,
            LoadedPerception = 11;
    uint16_t LoadedSoundSet = 0;
    bool SoundSetShown = false;  // the loaded sound set had a name to show
    int32_t LoadedWalkRate = 0;
    std::vector<uint8_t> LoadedSkills;
    // The loaded appearance row, and whether the list could show it: a row the tables lack (its
    // hak gone) is stored again as it was, with the phenotype and body parts that go with it.
    uint16_t LoadedAppearance = 0;
    uint8_t LoadedPhenotype = 0;
    bool AppearanceShown = true;

    std::unique_ptr<VoiceSetFile> VoiceSets;  // read at set-up
    std::unique_ptr<TKRContainer> FContainer;
    std::unique_ptr<TKRScriptVariableTable> FVariables;

private:
    bool ClassTaken(int slot, int32_t object) const;
    void FillClassRecord();
    void DropClassSpells(int slot);
    CExoString ClassName(int slot) const;
};
