// The data of one creature, shared by the creature blueprint and the placed creature:
// names, appearance with body parts and colours, abilities, classes with their spells,
// skills, feats, special abilities and templates, with the field set both files hold,
// its copy and compare rules, and its inventory in the container.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "objects/classslot.h"
#include "objects/container.h"
#include "objects/objectdata.h"

class CResGFF;
struct CResStruct;

// One special ability.
struct KRSpecialAbility {
    uint16_t Spell = 0;        // GFF "Spell"
    uint8_t Flags = 0;         // GFF "SpellFlags"
    uint8_t CasterLevel = 0;   // GFF "SpellCasterLevel"
    uint8_t MetaMagic = 0;     // set by creature templates; not stored in files
};

class TKRCreature : public TKRObject, public TKRContainer {
public:
    static constexpr int kClassSlots = 3;
    static constexpr int kBodyParts = 19;
    // Body parts 0 to this one have a GFF field; the last is never stored.
    static constexpr int kStoredBodyParts = 18;
    static constexpr int kColorCount = 4;
    static constexpr int kScriptCount = 13;
    // Class spells are kept for these spell levels only.
    static constexpr int kHighestSpellLevel = 9;
    static constexpr uint8_t kMaxCasterLevel = 15;

    // `form`: the container's form (blueprint or placed).
    explicit TKRCreature(int32_t form);
    virtual ~TKRCreature();

    // The creature field set of a UTC top-level struct or a GIT creature struct. The item
    // lists are read by the callers.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;

    // Becomes a copy of the other's creature data, container and local variables.
    void Assign(const TKRCreature& other);
    // The creature data without the inventory.
    bool Equals(const TKRCreature& other) const;
    bool EqualsWithInventory(const TKRCreature& other) const;

    bool HasFeat(uint16_t feat) const;
    void ClearFeats();
    void ClearSpecialAbilities();
    // The spell level of a class spell for that class; -1 when there is none.
    static int GetSpellLevel(int32_t classId, const KRSpellEntry& spell);

    // Stores the appearance row and remakes the body parts: 19 zeroed parts when the row's
    // "MODELTYPE" is exactly "P", none otherwise.
    void SetAppearance(uint16_t appearance);
    // Slot 0 to 2; null outside.
    TKRClass* GetClass(int slot);
    const TKRClass* GetClass(int slot) const;
    // Index checked against the skill list: a set outside does nothing, a get gives 0.
    void SetSkillRank(int skill, uint8_t rank);
    uint8_t GetSkillRank(int skill) const;

    bool HasBodyParts() const { return BodyParts != nullptr; }
    bool HasColors() const { return Colors != nullptr; }

    // --- Statistics (challenge rating, attack bonus, saves, hit points) ---
    // The sum of the Cost of the equipped items outside slots 14 to 17 (saturating); here
    // of the placed items the slots hold.
    virtual int32_t GetEquippedCost();
    // Computes the challenge rating from the rule tables and stores it (a creature without
    // class levels keeps its own); any output may be null. `rawValue` and `detailText` get
    // the rounded rating before "CRAdjust", `ratingText` the shown rating after it.
    void ComputeChallengeRating(float* rawValue, CExoString* detailText, CExoString* ratingText);
    // The shown text of a rating; a rating below 1 becomes the fraction of "FractionalCR"
    // it falls in, and `value` that fraction. Nothing for a null value.
    static void FormatChallengeRating(float* value, CExoString* text);
    int GetBaseAttackBonus() const;
    // The base hit points raised by the constitution modifier per level, at least one per
    // level, plus one per level with feat 40.
    int ComputeMaxHitPoints() const;
    // --- end of statistics ---

    CExoLocString FirstName;
    CExoLocString LastName;
    uint8_t Race = 0;
    uint8_t Phenotype = 0;
    uint8_t Gender = 0;
    uint16_t Appearance = 0;      // row of the appearance table
    int32_t PortraitId = 0;       // row of the portraits table
    CResRef Portrait;             // a name without a row (custom content), kept and written beside id 0
    CResRef Conversation;
    uint8_t IsPC = 0;
    uint16_t FactionID = 1;
    uint8_t GoodEvil = 50;
    uint8_t LawfulChaotic = 50;
    uint8_t Disarmable = 1;
    CExoString Subrace;
    CExoString Deity;
    uint16_t SoundSetFile = 0;
    uint8_t Plot = 0;
    uint8_t IsImmortal = 0;
    uint8_t Interruptable = 1;
    uint8_t NoPermDeath = 0;
    uint8_t BodyBag = 0;
    uint8_t Lootable = 0;
    uint32_t DecayTime = 0;
    uint8_t StartingPackage = 0;
    std::unique_ptr<uint8_t[]> BodyParts;  // BodyPartCount bytes, or none
    std::unique_ptr<uint8_t[]> Colors;     // kColorCount bytes, or none: skin, hair, tattoo 1, 2
    uint8_t AppearanceHead = 0;
    int32_t BodyPartCount = 0;             // kBodyParts for a part-based appearance, else 0
    uint32_t Wings = 0;
    uint32_t Tail = 0;
    uint8_t Str = 0;
    uint8_t Dex = 0;
    uint8_t Con = 0;
    uint8_t Int = 0;
    uint8_t Wis = 0;
    uint8_t Cha = 0;
    int32_t WalkRate = 0;                  // row of the creature speed table
    int16_t HitPoints = 0;                 // the base hit points
    int16_t CurrentHitPoints = 0;
    int16_t MaxHitPoints = 0;
    uint8_t NaturalAC = 0;
    uint8_t LevelCount = 0;                // total level kept by the creature wizard; not stored
    int16_t RefBonus = 0;
    int16_t WillBonus = 0;
    int16_t FortBonus = 0;
    float ChallengeRating = 1.0f;
    int32_t CRAdjust = 0;
    uint8_t PerceptionRange = 11;
    // ScriptHeartbeat, ScriptOnNotice, ScriptSpellAt, ScriptAttacked, ScriptDamaged,
    // ScriptDisturbed, ScriptEndRound, ScriptDialogue, ScriptSpawn, ScriptRested,
    // ScriptDeath, ScriptUserDefine, ScriptOnBlocked.
    CResRef Scripts[kScriptCount];
    std::vector<uint16_t> Feats;
    std::vector<KRSpecialAbility> SpecialAbilities;
    TKRClass Classes[kClassSlots];
    std::vector<uint8_t> Skills;           // one rank per skill
    std::vector<uint16_t> Templates;       // creature template ids

    // The GFF labels of the scripts and of the stored body parts, in field order.
    static const char* const kScriptLabels[kScriptCount];
    static const char* const kBodyPartLabels[kStoredBodyParts];

private:
    // Skills, feats, templates, special abilities and classes, in that order.
    void ReadLists(CResGFF& gff, const CResStruct& structure);
    void ReadClassSpells(CResGFF& gff, const CResStruct& classStruct, TKRClass& slot);
};
