// The rules object of the creature tools: for one creature blueprint, placed creature or none
// it loads the class, package, skill, feat, spell, template, gender, race and appearance tables,
// builds the name lists the wizards and the creature editor show, levels the creature by class
// and package, checks class and feat prerequisites, applies racial defaults and creature
// templates and gives the creature natural weapons and a hide.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "objects/creaturestats.h"

class C2DA;
class CResINI;
class ItemPropertiesArray;
class TKRCreature;
class TKRCreatureInstance;
class TKRCreatureTemplate;
class TKRItem;
class TKRItemTemplate;
struct KRItemPropertyDef;

// An ordered list of texts, each with an attached integer, searched by whole text without
// regard to case.
class TCreatureNameList {
public:
    void Add(const CExoString& text, int32_t object = 0);
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const CExoString& operator[](size_t index) const { return entries_[index].Text; }
    int32_t Object(size_t index) const { return entries_[index].Object; }
    // Position of the first entry whose text equals `text` ignoring case; -1 when none.
    int IndexOf(const CExoString& text) const;

private:
    struct Entry {
        CExoString Text;
        int32_t Object = 0;
    };
    std::vector<Entry> entries_;
};

// Extra spells of a spell level for a casting modifier: (modifier - level) / 5 + 1, none for
// level 0 or a modifier below the level.
int BonusSpellCount(int spellLevel, int modifier);

// Asks for the resref of a new item blueprint; `value` holds the proposal on entry and the typed
// text on return. False when the user cancelled.
using ResRefPromptHook = std::function<bool(const CExoString& caption, const CExoString& prompt, CExoString& value)>;
// Enters a saved blueprint into a palette: resref, palette category, palette number, type.
using PaletteUpdateHook =
    std::function<void(const CResRef& resRef, uint8_t category, int32_t palette, uint16_t resourceType)>;

class TCreatureListFiles {
public:
    // Failure bits of CheckClassPrerequisites; kLevelRefused also from AddClassLevel.
    static constexpr int kMissingFeat = 1;
    static constexpr int kMissingSkill = 2;
    static constexpr int kLevelRefused = 4;
    static constexpr int kWrongRace = 8;
    static constexpr int kLowAttackBonus = 16;
    static constexpr int kWrongAlignment = 32;
    static constexpr int kMaxClassLevel = 60;
    static constexpr int kNoHighestSpellLevel = -2;
    // The custom item palette that saved natural weapons join.
    static constexpr int32_t kCustomItemPalette = 10;

    // Either argument may be null; with both null only the lists and tables are usable. With
    // both given the blueprint's creature data is worked on.
    TCreatureListFiles(TKRCreatureTemplate* blueprint, TKRCreatureInstance* instance);
    ~TCreatureListFiles();
    TCreatureListFiles(const TCreatureListFiles&) = delete;
    TCreatureListFiles& operator=(const TCreatureListFiles&) = delete;

    const CExoString& GetMessageText() const { return MessageText; }
    void LoadRacialAdjustments(int32_t race);

    // --- Levelling by class and package ---
    // Adds `levels` levels of the class of that display name to class slot 1 to 3, adding
    // the hit points of each level to `hitPointTotal`. 0 when every level was added, else the
    // prerequisite failure bits or kLevelRefused, with the reasons in the message text.
    int LevelUpClass(const CExoString& className, int levels, float& hitPointTotal, int slot);
    // One level of the slot (0 to 2) with package row `package` (-1 for none); 0 or 4.
    int AddClassLevel(int slot, int32_t package, bool firstLevel);
    void ApplyLevelAbilities(int32_t classRow, int characterLevel, bool firstLevel, int32_t package);
    void ApplyLevelSkills(int32_t classRow, int characterLevel, bool firstLevel, int32_t package);
    void ApplyLevelFeats(int32_t classRow, int classLevel, int32_t package, int characterLevel);
    void ApplyLevelSpells(int slot, int32_t package);
    void ApplyPackageEquipment(int32_t package, int classLevel);
    int GetCastingModifier(int32_t classRow) const;

    // --- Prerequisites and alignment ---
    int CheckClassPrerequisites(int32_t classRow, int classLevel);
    bool FitClassAlignment(int32_t classRow, uint8_t& goodEvil, uint8_t& lawChaos, bool adjust) const;
    // `predecessor`: the position in the feat list of an owned feat this one succeeds, or -1.
    bool CheckFeatPrerequisites(int32_t feat, int& predecessor);
    int GetHighestSpellLevel() const;

    // --- Racial defaults and creature templates ---
    void ApplyRacialDefaults(const CExoString& raceName);
    bool ApplyTemplate(const CExoString& templateName);
    // The integer "NEWHD" of the template's "TMLT_" ini resource (default 0); 0 for an id
    // outside the template list or a template without a readable resource.
    int GetTemplateNewHitDie(int32_t templateId) const;
    void AddIniAbilities(const CResINI* ini, const CExoString& section);
    void AddIniSaves(const CResINI* ini, const CExoString& section);
    void AddIniSkills(const CResINI* ini, const CExoString& section);
    void AddIniSpecialAbilities(const CResINI* ini, const CExoString& section);
    void AddTemplateFeats(const CResINI* ini, const CExoString& section);
    void ApplyIniEquipment(const CResINI* ini, const CExoString& section);
    void AddRacialFeats(int32_t race);

    // --- Natural weapons ---
    void ApplyTemplateWeapons(const CResINI* ini, const CExoString& section);
    // A new item blueprint of that name (UTI preferred, else BTI), owned by the caller; null
    // when neither exists.
    std::unique_ptr<TKRItemTemplate> GetItemTemplateFromResRef(const CExoString& resRef) const;
    // The item data in the equipment slot; null when the slot is outside the list or empty.
    // On a blueprint the loaded item blueprint is kept by the rules object.
    TKRItem* GetEquippedItem(int slot);
    bool MergeItemProperties(TKRItem* target, const TKRItem* source);
    // Writes the blueprint under a new resref in the work folder; the new resref, or the old
    // one when the file could not be written.
    CExoString SaveItemAsNewBlueprint(TKRItemTemplate* blueprint, const CExoString& oldResRef);
    void AddItemToPalette(const CExoString& resRef);

    // Rows of their tables (position = id).
    TCreatureNameList FeatLabels;
    TCreatureNameList TemplateFeatLabels;
    TCreatureNameList GenderNames;
    TCreatureNameList GenderLabels;
    TCreatureNameList RaceLabels;
    TCreatureNameList SkillLabels;
    TCreatureNameList SpellLabels;
    TCreatureNameList CRTemplateDisplayNames;
    TCreatureNameList CRTemplateNames;
    // Filtered: the object is the row.
    TCreatureNameList AppearanceNames;
    TCreatureNameList ClassNames;
    TCreatureNameList ClassLabels;
    TCreatureNameList RaceNames;

    // Shared with the rule-table cache; not owned.
    C2DA* GenderTable = nullptr;
    C2DA* RaceTable = nullptr;
    C2DA* AppearanceTable = nullptr;
    // Loaded for the object's life.
    std::unique_ptr<C2DA> ClassTable;
    std::unique_ptr<C2DA> PackageTable;
    std::unique_ptr<C2DA> SkillTable;
    std::unique_ptr<C2DA> FeatTable;
    std::unique_ptr<C2DA> SpellTable;
    std::unique_ptr<C2DA> CRTemplateTable;

    TKRCreature* Creature = nullptr;            // not owned
    TKRCreatureTemplate* Blueprint = nullptr;   // not owned
    TKRCreatureInstance* Instance = nullptr;    // not owned
    TKRClassModifiers RacialModifiers;
    bool RacialModifiersLoaded = false;
    // Slots 14, 15, 16 and the hide (17) while templates merge into them. On a blueprint they
    // point into KeptItems, on a placed creature at the placed items.
    TKRItem* NaturalWeaponItems[4] = {nullptr, nullptr, nullptr, nullptr};
    bool NaturalWeaponChanged[3] = {false, false, false};
    bool HideChanged = false;
    std::unique_ptr<ItemPropertiesArray> ItemProperties;
    bool PromptForResRef = true;
    int32_t HighestSpellLevel = kNoHighestSpellLevel;
    CExoString MessageText;

    // The resref prompt (the platform's input box unless replaced) and the palette update
    // (none unless the caller installs one).
    ResRefPromptHook PromptHook;
    PaletteUpdateHook PaletteHook;

private:
    bool IsBlueprintForm() const { return Blueprint != nullptr; }
    void AddOrMergeNaturalWeapon(const CExoString& resRef);
    void AddNaturalWeapon(const CExoString& resRef);
    // True when the slot holds a weapon of the item's type; `changed` when the merge changed it.
    bool MergeIntoNaturalWeapon(TKRItem* item, int slot, bool& changed);
    // Puts the loaded blueprint into the empty slot as a new entry, blueprint or placed form.
    void PutNewEquipmentEntry(int slot, std::unique_ptr<TKRItemTemplate> item, const CExoString& resRef);
    void SaveChangedNaturalWeapons();
    float ComparePropertyCost(const KRItemPropertyDef& source, const KRItemPropertyDef& target);

    // Item blueprints loaded for a blueprint creature; they live as long as the rules object.
    std::vector<std::unique_ptr<TKRItemTemplate>> KeptItems;
    // The kept blueprint behind each of NaturalWeaponItems on a blueprint creature.
    TKRItemTemplate* NaturalWeaponBlueprints[4] = {nullptr, nullptr, nullptr, nullptr};
};
