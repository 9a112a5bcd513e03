#include "objects/creature.h"

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/ruletables.h"

const char* const TKRCreature::kScriptLabels[kScriptCount] = {
    "ScriptHeartbeat", "ScriptOnNotice", "ScriptSpellAt", "ScriptAttacked", "ScriptDamaged",
    "ScriptDisturbed", "ScriptEndRound", "ScriptDialogue", "ScriptSpawn",   "ScriptRested",
    "ScriptDeath",     "ScriptUserDefine", "ScriptOnBlocked"};

const char* const TKRCreature::kBodyPartLabels[kStoredBodyParts] = {
    "ArmorPart_RFoot", "BodyPart_LFoot",  "BodyPart_RShin",  "BodyPart_LShin",  "BodyPart_LThigh",
    "BodyPart_RThigh", "BodyPart_Pelvis", "BodyPart_Torso",  "BodyPart_Belt",   "BodyPart_Neck",
    "BodyPart_RFArm",  "BodyPart_LFArm",  "BodyPart_RBicep", "BodyPart_LBicep", "BodyPart_RShoul",
    "BodyPart_LShoul", "BodyPart_RHand",  "BodyPart_LHand"};

TKRCreature::TKRCreature(int32_t form) : TKRContainer(kCreature, form) {
    Skills.assign(static_cast<size_t>(SkillCount > 0 ? SkillCount : 0), 0);
}

TKRCreature::~TKRCreature() = default;

void TKRCreature::ReadGFF(CResGFF&, const CResStruct&) {}

void TKRCreature::WriteGFF(CResGFF&, const CResStruct&) const {}

void TKRCreature::Assign(const TKRCreature&) {}

bool TKRCreature::Equals(const TKRCreature&) const { return false; }

bool TKRCreature::EqualsWithInventory(const TKRCreature& other) const {
    return Equals(other) && TKRContainer::Equals(other);
}

bool TKRCreature::HasFeat(uint16_t feat) const {
    for (uint16_t f : Feats)
        if (f == feat) return true;
    return false;
}

void TKRCreature::ClearFeats() { Feats.clear(); }

void TKRCreature::ClearSpecialAbilities() { SpecialAbilities.clear(); }

int TKRCreature::GetSpellLevel(int32_t, const KRSpellEntry&) { return -1; }

void TKRCreature::SetAppearance(uint16_t appearance) { Appearance = appearance; }

TKRClass* TKRCreature::GetClass(int slot) { return slot >= 0 && slot < kClassSlots ? &Classes[slot] : nullptr; }

const TKRClass* TKRCreature::GetClass(int slot) const {
    return slot >= 0 && slot < kClassSlots ? &Classes[slot] : nullptr;
}

void TKRCreature::SetSkillRank(int skill, uint8_t rank) {
    if (skill >= 0 && static_cast<size_t>(skill) < Skills.size()) Skills[static_cast<size_t>(skill)] = rank;
}

uint8_t TKRCreature::GetSkillRank(int skill) const {
    return skill >= 0 && static_cast<size_t>(skill) < Skills.size() ? Skills[static_cast<size_t>(skill)] : 0;
}
