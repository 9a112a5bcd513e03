/*
 * Moves a creature between a GFF structure and memory, and copies and compares creatures. Reading
 * goes through ReadGFF, which hands the lists to ReadLists, and that hands the spell lists of a
 * class to ReadClassSpells; WriteGFF stores the same data under the newest labels only. The rule
 * tables in g_pTwoDimArrays decide the body part count, the fallback walk rate and the level of
 * each spell, so they must be loaded before a read. The appearance has to be set before body parts
 * are filled, because SetAppearance discards them. Of the inventory, reading and writing here
 * cover only the random list; the grid and the equipment need separate calls to the container's
 * list methods.
 */
#include "objects/creature.h"

#include <cstdio>
#include <cstring>

#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "module/scriptvariables.h"
#include "objects/portraits.h"
#include "objects/ruletables.h"
#include "services/tlkstrings.h"

// Runs parallel to Scripts: label i names the field for Scripts[i] in both ReadGFF and WriteGFF.
// Reordering the labels without the array indexes would attach scripts to the wrong events.
const char* const TKRCreature::kScriptLabels[kScriptCount] = {
    "ScriptHeartbeat", "ScriptOnNotice", "ScriptSpellAt",    "ScriptAttacked", "ScriptDamaged",
    "ScriptDisturbed", "ScriptEndRound", "ScriptDialogue",   "ScriptSpawn",    "ScriptRested",
    "ScriptDeath",     "ScriptUserDefine", "ScriptOnBlocked"};

// Position i is the index in BodyParts. The first label starts with "ArmorPart_" unlike the
// others, and it must stay so, since the same text is used to find the field in files and to write
// it.
const char* const TKRCreature::kBodyPartLabels[kStoredBodyParts] = {
    "ArmorPart_RFoot", "BodyPart_LFoot",  "BodyPart_RShin",  "BodyPart_LShin",  "BodyPart_LThigh",
    "BodyPart_RThigh", "BodyPart_Pelvis", "BodyPart_Torso",  "BodyPart_Belt",   "BodyPart_Neck",
    "BodyPart_RFArm",  "BodyPart_LFArm",  "BodyPart_RBicep", "BodyPart_LBicep", "BodyPart_RShoul",
    "BodyPart_LShoul", "BodyPart_RHand",  "BodyPart_LHand"};

namespace {

// The index is the position in Colors, shared by reading and writing.
constexpr const char* kColorLabels[TKRCreature::kColorCount] = {"Color_Skin", "Color_Hair", "Color_Tattoo1",
                                                                "Color_Tattoo2"};

// Struct ids of the list elements.
constexpr uint32_t kSkillStructId = 0;
// Reading skips list elements whose id differs from these, and writing stamps the same ids, so
// changing one would make existing files lose that list on load.
constexpr uint32_t kFeatStructId = 1;
constexpr uint32_t kClassStructId = 2;
constexpr uint32_t kSpellStructId = 3;
constexpr uint32_t kSpecialAbilityStructId = 4;
constexpr uint32_t kTemplateStructId = 5;

// Bit 0 of the spell flags. It is set on each special ability and class spell that is read,
// whatever the file holds: stored flags of 4 become 5.
constexpr uint8_t kReadiedFlag = 1;
// "Phenotype" 1 is kept as 0.
constexpr uint8_t kFoldedPhenotype = 1;

// Classes whose spells are stored as known rather than memorised.
bool HasKnownSpells(int32_t classId) { return classId == 1 || classId == 9; }

// The element's struct when it has the expected id.
bool ListElement(CResGFF& gff, const CResList& list, uint32_t index, uint32_t structId, CResStruct& element) {
    // The element is fetched before its id is checked, so after a false result its content must
    // not be used.
    return gff.GetListElement(&element, &list, index) && gff.GetStructID(&element) == structId;
}

// A string field stored either as a CExoString or, in older files, as a localized string
// whose text is taken in the talk table's language.
CExoString ReadNameString(CResGFF& gff, const CResStruct* s, const char* label) {
    // Only the field type tells the two forms apart, so it is asked for before either getter is
    // called. Without a talk table the text is taken for language 0.
    bool found = false;
    if (gff.GetFieldType(s, label) == CResGFF::FIELD_CEXOLOCSTRING) {
        const CExoLocString text = gff.GetLocString(s, label, found);
        const int32_t language = g_pTlkTable ? static_cast<int32_t>(g_pTlkTable->GetLanguageID()) : 0;
        CExoString value;
        text.GetText(language, value, 0, true);
        return value;
    }
    return gff.GetString(s, label, found);
}

// The first creature speed row from 1 up whose "2DAName" is the appearance's "MOVERATE".
int32_t WalkRateOfAppearance(uint16_t appearance) {
    // Works from the rule tables alone, so Appearance must already be known. The result 0 stands
    // for no match, for an unknown appearance as well as for a rate without a row, which is why
    // row 0 is left out of the search.
    CExoString moveRate;
    if (!ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, appearance, "MOVERATE", moveRate))
        return 0;
    const int rows = TableRowCount(g_pTwoDimArrays, &TTwoDimArrays::CreatureSpeedTable);
    for (int row = 1; row < rows; ++row) {
        CExoString name;
        if (ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::CreatureSpeedTable, row, "2DAName", name) &&
            name == moveRate)
            return row;
    }
    return 0;
}

// The column of the spells table that holds the spell levels of a class. Classes 9 and 10 share
// one column. For other classes the result is null, which GetSpellLevel turns into -1, so spells
// stored for them are dropped on reading.
const char* SpellColumn(int32_t classId) {
    switch (classId) {
    case 1: return "Bard";
    case 2: return "Cleric";
    case 3: return "Druid";
    case 6: return "Paladin";
    case 7: return "Ranger";
    case 9:
    case 10: return "Wiz_Sorc";
    default: return nullptr;
    }
}

// Taking the array by reference keeps its size, so sizeof gives 24 and not the size of a pointer.
// The longest label used here, such as "MemorizedList9", takes 15 bytes with its terminator.
void SpellListLabel(char (&label)[24], const char* prefix, int n) {
    std::snprintf(label, sizeof label, "%s%d", prefix, n);
}

// Two null arrays are equal, and a null one never equals an existing one, even when that holds
// only zeros.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    if (!a || !b) return a == b;
    return std::memcmp(a, b, n) == 0;
}

}  // namespace

// The ranks are sized here because SetSkillRank only changes entries that exist and never grows
// the vector. The test on SkillCount keeps a negative count from turning into a huge size_t.
TKRCreature::TKRCreature(int32_t form) : TKRContainer(kCreature, form) {
    Skills.assign(static_cast<size_t>(SkillCount > 0 ? SkillCount : 0), 0);
}

TKRCreature::~TKRCreature() = default;

// The order of the steps matters: the appearance comes before the body parts and the walk rate,
// and the lists come before the maximum hit points are computed. The flag `found` is overwritten
// by nearly every call, so a test of it always refers to the getter just before it.
void TKRCreature::ReadGFF(CResGFF& gff, const CResStruct& structure) {
    bool found = false;
    const CResStruct* s = &structure;
    ReadRandomList(gff, structure);

    Race = gff.GetByte(s, "Race", found, 0);
    // Goes through SetAppearance and not a plain assignment, since that sets BodyPartCount and
    // allocates the zeroed BodyParts that the block further down fills.
    SetAppearance(gff.GetWord(s, "Appearance_Type", found, 0));
    TemplateResRef = gff.GetResRef(s, "TemplateResRef", found);
    Gender = gff.GetByte(s, "Gender", found, 0);
    FirstName = gff.GetLocString(s, "FirstName", found);
    LastName = gff.GetLocString(s, "LastName", found);
    Tag = gff.GetString(s, "Tag", found);
    Description = gff.GetLocString(s, "Description", found);
    Phenotype = static_cast<uint8_t>(gff.GetInt(s, "Phenotype", found, 0));
    if (Phenotype == kFoldedPhenotype) Phenotype = 0;
    Conversation = gff.GetResRef(s, "Conversation", found);
    IsPC = gff.GetByte(s, "IsPC", found, 0);

    // The faction may be stored as a DWORD or a WORD, and the getter has to suit the stored type.
    // A DWORD is cut to its low 16 bits, so 65537 would give 1. WriteGFF stores a WORD.
    if (gff.GetFieldType(s, "FactionID") == CResGFF::FIELD_DWORD)
        FactionID = static_cast<uint16_t>(gff.GetDword(s, "FactionID", found, 1));
    else
        FactionID = gff.GetWord(s, "FactionID", found, 1);

    PortraitId = gff.GetWord(s, "PortraitId", found, 0);
    // A separate flag is needed because `found` must still tell whether PortraitId was present
    // when the branch below tests it.
    bool named = false;
    const CResRef portrait = gff.GetResRef(s, "Portrait", named);
    if (found) {
        // A portrait of custom content has no row: its name is kept beside the id 0.
        Portrait = PortraitId == 0 && named ? portrait : CResRef();
    } else {
        // Without a stored id the name is the only source, so the id is looked up from it.
        Portrait = portrait;
        PortraitId = GetPortraitIndexFromResRef(Portrait);
    }

    // An absent field counts as 1 here and for Interruptable below, while the other flags in this
    // method fall back to 0.
    Disarmable = gff.GetByte(s, "Disarmable", found, 1);
    Subrace = ReadNameString(gff, s, "Subrace");
    Deity = ReadNameString(gff, s, "Deity");

    // The wide field wins, and the byte field is read only when it is missing. Tail follows the
    // same rule. WriteGFF writes just the "_New" fields, so a byte value moves to the wide field
    // on the next save.
    Wings = gff.GetDword(s, "Wings_New", found, 0);
    if (!found) Wings = gff.GetByte(s, "Wings", found, 0);
    Tail = gff.GetDword(s, "Tail_New", found, 0);
    if (!found) Tail = gff.GetByte(s, "Tail", found, 0);

    SoundSetFile = gff.GetWord(s, "SoundSetFile", found, 0);
    Plot = gff.GetByte(s, "Plot", found, 0);
    IsImmortal = gff.GetByte(s, "IsImmortal", found, 0);
    Lootable = gff.GetByte(s, "Lootable", found, 0);
    Interruptable = gff.GetByte(s, "Interruptable", found, 1);
    NoPermDeath = gff.GetByte(s, "NoPermDeath", found, 0);
    BodyBag = gff.GetByte(s, "BodyBag", found, 0);
    DecayTime = gff.GetDword(s, "DecayTime", found, 0);
    StartingPackage = gff.GetByte(s, "StartingPackage", found, 0);

    // The count was set by SetAppearance and is zero for appearances not built from parts; their
    // part, head and colour fields are not read at all.
    if (BodyPartCount != 0) {
        for (int i = 0; i < kStoredBodyParts; ++i) {
            const uint8_t value = gff.GetByte(s, kBodyPartLabels[i], found, 0);
            // All stored labels are visited, but a value is kept only if its index lies inside the
            // allocated array.
            if (BodyParts && i < BodyPartCount) BodyParts[i] = value;
        }
        AppearanceHead = gff.GetByte(s, "Appearance_Head", found, 0);
        Colors = std::make_unique<uint8_t[]>(kColorCount);
        for (int i = 0; i < kColorCount; ++i) Colors[i] = gff.GetByte(s, kColorLabels[i], found, 0);
    }

    Str = gff.GetByte(s, "Str", found, 0);
    Dex = gff.GetByte(s, "Dex", found, 0);
    Con = gff.GetByte(s, "Con", found, 0);
    Int = gff.GetByte(s, "Int", found, 0);
    Wis = gff.GetByte(s, "Wis", found, 0);
    Cha = gff.GetByte(s, "Cha", found, 0);

    WalkRate = gff.GetInt(s, "WalkRate", found, 0);
    // A stored rate, even 0, is kept. The table lookup is used only when the field is absent.
    if (!found) WalkRate = WalkRateOfAppearance(Appearance);

    NaturalAC = gff.GetByte(s, "NaturalAC", found, 0);
    RefBonus = gff.GetShort(s, "refbonus", found, 0);
    WillBonus = gff.GetShort(s, "willbonus", found, 0);
    FortBonus = gff.GetShort(s, "fortbonus", found, 0);
    GoodEvil = gff.GetByte(s, "GoodEvil", found, 50);
    LawfulChaotic = gff.GetByte(s, "LawfulChaotic", found, 50);
    ChallengeRating = gff.GetFloat(s, "ChallengeRating", found, 1.0f);
    CRAdjust = gff.GetInt(s, "CRAdjust", found, 0);
    PerceptionRange = gff.GetByte(s, "PerceptionRange", found, 11);

    ReadLists(gff, structure);

    // The stored current and maximum values are not read back, although WriteGFF writes them: the
    // current value restarts at HitPoints and the maximum is computed again. The computation comes
    // after the ability scores and ReadLists, so it sees the values of this structure and not
    // those of an earlier read.
    HitPoints = gff.GetShort(s, "HitPoints", found, 0);
    CurrentHitPoints = HitPoints;
    MaxHitPoints = static_cast<int16_t>(ComputeMaxHitPoints());

    for (int i = 0; i < kScriptCount; ++i) Scripts[i] = gff.GetResRef(s, kScriptLabels[i], found);
    // The variable table is used without a test, so it must exist before a read.
    VarTable->ReadGFF(&gff, s);
}

// Replaces the lists and does not add to them: each one is cleared before its field is looked up,
// so a list missing from the structure ends up empty. An element with an unexpected struct id is
// passed over, except in the skill list, where position carries meaning.
void TKRCreature::ReadLists(CResGFF& gff, const CResStruct& structure) {
    bool found = false;
    const CResStruct* s = &structure;
    CResList list;
    CResStruct element;

    Skills.clear();
    if (gff.GetList(&list, s, "SkillList")) {
        // Exactly one rank per skill, whatever the stored count.
        const uint32_t count = gff.GetListCount(&list);
        // The position in the list is the skill number, so a missing or unusable element becomes
        // rank 0 and is not skipped. With a SkillCount of 5 and three stored ranks 4, 0, 2 the
        // result is 4, 0, 2, 0, 0; with seven stored ranks the last two are ignored.
        for (int i = 0; i < SkillCount; ++i) {
            uint8_t rank = 0;
            if (static_cast<uint32_t>(i) < count && ListElement(gff, list, static_cast<uint32_t>(i), kSkillStructId, element))
                rank = gff.GetByte(&element, "Rank", found, 0);
            Skills.push_back(rank);
        }
    }

    ClearFeats();
    if (gff.GetList(&list, s, "FeatList")) {
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i)
            if (ListElement(gff, list, i, kFeatStructId, element)) Feats.push_back(gff.GetWord(&element, "Feat", found, 0));
    }

    Templates.clear();
    if (gff.GetList(&list, s, "TemplateList")) {
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i)
            if (ListElement(gff, list, i, kTemplateStructId, element))
                Templates.push_back(gff.GetWord(&element, "TemplateID", found, 0));
    }

    ClearSpecialAbilities();
    if (gff.GetList(&list, s, "SpecAbilityList")) {
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            if (!ListElement(gff, list, i, kSpecialAbilityStructId, element)) continue;
            KRSpecialAbility ability;
            ability.Spell = gff.GetWord(&element, "Spell", found, 0);
            ability.Flags = static_cast<uint8_t>(gff.GetByte(&element, "SpellFlags", found, 0) | kReadiedFlag);
            ability.CasterLevel = gff.GetByte(&element, "SpellCasterLevel", found, 1);
            // The stored caster level is capped at kMaxCasterLevel, and an absent one counts as 1.
            if (ability.CasterLevel > kMaxCasterLevel) ability.CasterLevel = kMaxCasterLevel;
            SpecialAbilities.push_back(ability);
        }
    }

    // The slots are cleared even when there is no class list, so nothing from an earlier read
    // survives.
    for (TKRClass& slot : Classes) slot.Clear();
    if (gff.GetList(&list, s, "ClassList")) {
        const uint32_t count = gff.GetListCount(&list);
        int used = 0;
        // Only three slots exist: usable elements after the third are ignored.
        for (uint32_t i = 0; i < count && used < kClassSlots; ++i) {
            CResStruct classStruct;
            if (!ListElement(gff, list, i, kClassStructId, classStruct)) continue;
            const int16_t level = gff.GetShort(&classStruct, "ClassLevel", found, 0);
            // A negative level makes the element unusable, and it takes no slot. With levels 3,
            // -1, 5 the first two slots get 3 and 5. The cast to unsigned below relies on this
            // test.
            if (level < 0) continue;
            TKRClass& slot = Classes[used++];
            slot.Level = static_cast<uint16_t>(level);
            // The class must be in the slot before ReadClassSpells runs, because it picks the list
            // names and the table column from slot.ClassId.
            slot.ClassId = gff.GetInt(&classStruct, "Class", found, 0);
            ReadClassSpells(gff, classStruct, slot);
        }
    }
}

// Appends to the slot's spell lists and does not clear them, so the caller must pass a cleared
// slot.
void TKRCreature::ReadClassSpells(CResGFF& gff, const CResStruct& classStruct, TKRClass& slot) {
    bool found = false;
    auto readList = [&](const char* label) {
        CResList spells;
        if (!gff.GetList(&spells, &classStruct, label)) return;
        const uint32_t count = gff.GetListCount(&spells);
        for (uint32_t j = 0; j < count; ++j) {
            CResStruct element;
            if (!ListElement(gff, spells, j, kSpellStructId, element)) continue;
            KRSpellEntry entry;
            entry.Spell = gff.GetWord(&element, "Spell", found, 0);
            entry.MetaMagic = gff.GetByte(&element, "SpellMetaMagic", found, 0);
            entry.Flags = static_cast<uint8_t>(gff.GetByte(&element, "SpellFlags", found, 0) | kReadiedFlag);
            // Filed by the level the rule tables give, not by the list it was stored in.
            const int level = GetSpellLevel(slot.ClassId, entry);
            // Drops spells that the class does not have or whose metamagic lifts them too high. A
            // spell of level 3 with an adjustment of 2 goes to list 5, even if the file had it in
            // "MemorizedList3".
            if (level < 0 || level > kHighestSpellLevel) continue;
            slot.SpellLists[level].push_back(std::make_unique<KRSpellEntry>(entry));
        }
    };
    char label[24];
    for (int n = 0; n < TKRClass::kSpellListCount; ++n) {
        // Classes with known spells have both kinds of list read into the same SpellLists.
        // WriteGFF then stores them all as "KnownList", so the distinction does not outlast a
        // save.
        if (HasKnownSpells(slot.ClassId)) {
            SpellListLabel(label, "KnownList", n);
            readList(label);
        }
        SpellListLabel(label, "MemorizedList", n);
        readList(label);
    }
}

// The counterpart of ReadGFF, with value before label in the setters and label first in the
// getters. The grid and the equipment are not written here.
void TKRCreature::WriteGFF(CResGFF& gff, const CResStruct& structure) const {
    const CResStruct* s = &structure;
    WriteRandomList(gff, structure);

    gff.SetResRef(s, TemplateResRef, "TemplateResRef");
    gff.SetByte(s, Race, "Race");
    gff.SetLocString(s, FirstName, "FirstName");
    gff.SetLocString(s, LastName, "LastName");
    gff.SetWord(s, Appearance, "Appearance_Type");
    gff.SetByte(s, Gender, "Gender");
    gff.SetInt(s, Phenotype, "Phenotype");
    gff.SetWord(s, static_cast<uint16_t>(PortraitId), "PortraitId");
    // The id alone would lose a portrait that has no row of the table.
    if (PortraitId == 0 && !Portrait.IsEmpty()) gff.SetResRef(s, Portrait, "Portrait");
    gff.SetLocString(s, Description, "Description");
    gff.SetString(s, Tag, "Tag");
    gff.SetResRef(s, Conversation, "Conversation");
    gff.SetByte(s, IsPC, "IsPC");
    gff.SetWord(s, FactionID, "FactionID");
    gff.SetByte(s, Disarmable, "Disarmable");
    gff.SetString(s, Subrace, "Subrace");
    gff.SetString(s, Deity, "Deity");
    gff.SetDword(s, Wings, "Wings_New");
    gff.SetDword(s, Tail, "Tail_New");
    gff.SetWord(s, SoundSetFile, "SoundSetFile");
    gff.SetByte(s, Plot, "Plot");
    gff.SetByte(s, IsImmortal, "IsImmortal");
    gff.SetByte(s, Interruptable, "Interruptable");
    gff.SetByte(s, Lootable, "Lootable");
    gff.SetByte(s, NoPermDeath, "NoPermDeath");
    gff.SetByte(s, BodyBag, "BodyBag");
    gff.SetByte(s, StartingPackage, "StartingPackage");
    gff.SetDword(s, DecayTime, "DecayTime");

    // The same condition as in ReadGFF, so creatures without body parts get none of these fields.
    // Missing arrays are written as zeros, which keeps the set of fields complete.
    if (BodyPartCount != 0) {
        for (int i = 0; i < kStoredBodyParts; ++i)
            gff.SetByte(s, BodyParts && i < BodyPartCount ? BodyParts[i] : 0, kBodyPartLabels[i]);
        gff.SetByte(s, AppearanceHead, "Appearance_Head");
        for (int i = 0; i < kColorCount; ++i) gff.SetByte(s, Colors ? Colors[i] : 0, kColorLabels[i]);
    }

    gff.SetByte(s, Str, "Str");
    gff.SetByte(s, Dex, "Dex");
    gff.SetByte(s, Con, "Con");
    gff.SetByte(s, Int, "Int");
    gff.SetByte(s, Wis, "Wis");
    gff.SetByte(s, Cha, "Cha");
    gff.SetInt(s, WalkRate, "WalkRate");
    gff.SetByte(s, NaturalAC, "NaturalAC");
    gff.SetShort(s, HitPoints, "HitPoints");
    gff.SetShort(s, CurrentHitPoints, "CurrentHitPoints");
    gff.SetShort(s, MaxHitPoints, "MaxHitPoints");
    gff.SetShort(s, RefBonus, "refbonus");
    gff.SetShort(s, WillBonus, "willbonus");
    gff.SetShort(s, FortBonus, "fortbonus");
    gff.SetByte(s, GoodEvil, "GoodEvil");
    gff.SetByte(s, LawfulChaotic, "LawfulChaotic");
    gff.SetFloat(s, ChallengeRating, "ChallengeRating");
    gff.SetInt(s, CRAdjust, "CRAdjust");
    gff.SetByte(s, PerceptionRange, "PerceptionRange");
    for (int i = 0; i < kScriptCount; ++i) gff.SetResRef(s, Scripts[i], kScriptLabels[i]);

    CResList list;
    CResStruct element;
    if (gff.AddList(&list, s, "SkillList")) {
        // Counts by SkillCount and not by the size of Skills. GetSkillRank gives 0 past the end,
        // so the stored list has one element for each skill even when Skills is shorter or empty.
        for (int i = 0; i < SkillCount; ++i)
            if (gff.AddListElement(&element, &list, kSkillStructId))
                gff.SetByte(&element, GetSkillRank(i), "Rank");
    }
    if (gff.AddList(&list, s, "FeatList")) {
        for (uint16_t feat : Feats)
            if (gff.AddListElement(&element, &list, kFeatStructId)) gff.SetWord(&element, feat, "Feat");
    }
    if (gff.AddList(&list, s, "TemplateList")) {
        for (uint16_t id : Templates)
            if (gff.AddListElement(&element, &list, kTemplateStructId)) gff.SetWord(&element, id, "TemplateID");
    }
    if (gff.AddList(&list, s, "SpecAbilityList")) {
        for (const KRSpecialAbility& ability : SpecialAbilities) {
            if (!gff.AddListElement(&element, &list, kSpecialAbilityStructId)) continue;
            gff.SetWord(&element, ability.Spell, "Spell");
            gff.SetByte(&element, ability.Flags, "SpellFlags");
            gff.SetByte(&element, ability.CasterLevel, "SpellCasterLevel");
        }
    }
    if (gff.AddList(&list, s, "ClassList")) {
        for (const TKRClass& slot : Classes) {
            // Unused slots and classes at level 0 are left out, so the stored list has no gaps. If
            // only the first and third slots are in use, the third comes back as the second on the
            // next read.
            if (slot.ClassId == TKRClass::kEmptySlot || slot.Level == 0) continue;
            CResStruct classStruct;
            if (!gff.AddListElement(&classStruct, &list, kClassStructId)) continue;
            gff.SetInt(&classStruct, slot.ClassId, "Class");
            gff.SetShort(&classStruct, static_cast<int16_t>(slot.Level), "ClassLevel");
            char label[24];
            for (int n = 0; n < TKRClass::kSpellListCount; ++n) {
                // An empty spell level gets no list at all. ReadClassSpells treats an absent list
                // like an empty one.
                if (slot.SpellLists[n].empty()) continue;
                SpellListLabel(label, HasKnownSpells(slot.ClassId) ? "KnownList" : "MemorizedList", n);
                CResList spells;
                if (!gff.AddList(&spells, &classStruct, label)) continue;
                for (const auto& entry : slot.SpellLists[n]) {
                    CResStruct spell;
                    if (!gff.AddListElement(&spell, &spells, kSpellStructId)) continue;
                    gff.SetWord(&spell, entry->Spell, "Spell");
                    gff.SetByte(&spell, entry->MetaMagic, "SpellMetaMagic");
                    gff.SetByte(&spell, entry->Flags, "SpellFlags");
                }
            }
        }
    }
    VarTable->WriteGFF(&gff, s);
}

// Makes this creature a deep copy, inventory included as far as the forms allow. Arrays, class
// slots and variables are copied by content, so later edits to one creature do not reach the
// other.
void TKRCreature::Assign(const TKRCreature& other) {
    if (&other == this) return;
    TKRObject::Assign(other);
    FirstName = other.FirstName;
    LastName = other.LastName;
    Race = other.Race;
    Phenotype = other.Phenotype;
    Gender = other.Gender;
    // Assigned directly, without SetAppearance: the part count and the parts are copied below, so
    // no table lookup is needed and the values are not reset to zero.
    Appearance = other.Appearance;
    PortraitId = other.PortraitId;
    Portrait = other.Portrait;
    Conversation = other.Conversation;
    IsPC = other.IsPC;
    FactionID = other.FactionID;
    GoodEvil = other.GoodEvil;
    LawfulChaotic = other.LawfulChaotic;
    Disarmable = other.Disarmable;
    Subrace = other.Subrace;
    Deity = other.Deity;
    SoundSetFile = other.SoundSetFile;
    Plot = other.Plot;
    IsImmortal = other.IsImmortal;
    Interruptable = other.Interruptable;
    NoPermDeath = other.NoPermDeath;
    BodyBag = other.BodyBag;
    Lootable = other.Lootable;
    DecayTime = other.DecayTime;
    StartingPackage = other.StartingPackage;
    AppearanceHead = other.AppearanceHead;
    BodyPartCount = other.BodyPartCount;
    if (BodyPartCount > 0) {
        // A fresh array of the other's count, so the sizes always agree.
        BodyParts = std::make_unique<uint8_t[]>(static_cast<size_t>(BodyPartCount));
        // If the other creature has a count but no array, the fresh one keeps the zeros that
        // make_unique gave it.
        if (other.BodyParts) std::memcpy(BodyParts.get(), other.BodyParts.get(), static_cast<size_t>(BodyPartCount));
    } else {
        BodyPartCount = 0;
        BodyParts.reset();
    }
    if (other.Colors) {
        Colors = std::make_unique<uint8_t[]>(kColorCount);
        std::memcpy(Colors.get(), other.Colors.get(), kColorCount);
    } else {
        // Absent colours are copied as absent and not as zeros, because Equals tells the two
        // apart.
        Colors.reset();
    }
    Wings = other.Wings;
    Tail = other.Tail;
    Str = other.Str;
    Dex = other.Dex;
    Con = other.Con;
    Int = other.Int;
    Wis = other.Wis;
    Cha = other.Cha;
    WalkRate = other.WalkRate;
    HitPoints = other.HitPoints;
    CurrentHitPoints = other.CurrentHitPoints;
    MaxHitPoints = other.MaxHitPoints;
    NaturalAC = other.NaturalAC;
    LevelCount = other.LevelCount;
    RefBonus = other.RefBonus;
    WillBonus = other.WillBonus;
    FortBonus = other.FortBonus;
    ChallengeRating = other.ChallengeRating;
    CRAdjust = other.CRAdjust;
    PerceptionRange = other.PerceptionRange;
    for (int i = 0; i < kScriptCount; ++i) Scripts[i] = other.Scripts[i];
    for (int i = 0; i < kClassSlots; ++i) Classes[i].Assign(other.Classes[i]);
    Feats = other.Feats;
    Templates = other.Templates;
    SpecialAbilities = other.SpecialAbilities;
    Skills = other.Skills;

    // The container decides what can be copied: items of the same form, or a blueprint's items
    // into a placed creature. A placed creature's items are not copied into a blueprint, although
    // the fields above are.
    AssignContents(other);
    VarTable->Assign(*other.VarTable);
}

// Compares the creature's own data but not its items; EqualsWithInventory adds those. The cheap
// field comparisons come first, so most differing pairs never reach the lists and the variable
// table.
bool TKRCreature::Equals(const TKRCreature& other) const {
    if (!TKRObject::Equals(other)) return false;
    if (!(FirstName == other.FirstName) || !(LastName == other.LastName) || Race != other.Race ||
        Phenotype != other.Phenotype || Gender != other.Gender || Appearance != other.Appearance ||
        PortraitId != other.PortraitId || !(Conversation == other.Conversation) || IsPC != other.IsPC ||
        FactionID != other.FactionID || GoodEvil != other.GoodEvil || LawfulChaotic != other.LawfulChaotic ||
        Disarmable != other.Disarmable || !(Subrace == other.Subrace) || !(Deity == other.Deity) ||
        SoundSetFile != other.SoundSetFile || Plot != other.Plot || IsImmortal != other.IsImmortal ||
        Interruptable != other.Interruptable || NoPermDeath != other.NoPermDeath || BodyBag != other.BodyBag ||
        Lootable != other.Lootable || DecayTime != other.DecayTime || StartingPackage != other.StartingPackage ||
        AppearanceHead != other.AppearanceHead || BodyPartCount != other.BodyPartCount || Wings != other.Wings ||
        Tail != other.Tail)
        return false;
    if (Str != other.Str || Dex != other.Dex || Con != other.Con || Int != other.Int || Wis != other.Wis ||
        Cha != other.Cha || WalkRate != other.WalkRate || HitPoints != other.HitPoints ||
        CurrentHitPoints != other.CurrentHitPoints || MaxHitPoints != other.MaxHitPoints ||
        NaturalAC != other.NaturalAC || LevelCount != other.LevelCount || RefBonus != other.RefBonus ||
        WillBonus != other.WillBonus || FortBonus != other.FortBonus || ChallengeRating != other.ChallengeRating ||
        CRAdjust != other.CRAdjust || PerceptionRange != other.PerceptionRange)
        return false;
    for (int i = 0; i < kScriptCount; ++i)
        if (!(Scripts[i] == other.Scripts[i])) return false;
    // Parts and colours matter only for appearances with parts. The counts were compared above, so
    // both arrays have the length passed here.
    if (BodyPartCount > 0) {
        // Two creatures without colours yet (never read or edited) still compare equal.
        if (!SameBytes(BodyParts.get(), other.BodyParts.get(), static_cast<size_t>(BodyPartCount)) ||
            !SameBytes(Colors.get(), other.Colors.get(), kColorCount))
            return false;
    }
    for (int i = 0; i < kClassSlots; ++i)
        if (!Classes[i].Equals(other.Classes[i])) return false;
    // Vector comparison respects order, so feats 5, 7 and feats 7, 5 count as different.
    if (Feats != other.Feats || Templates != other.Templates || Skills != other.Skills) return false;
    if (SpecialAbilities.size() != other.SpecialAbilities.size()) return false;
    for (size_t i = 0; i < SpecialAbilities.size(); ++i) {
        const KRSpecialAbility& a = SpecialAbilities[i];
        const KRSpecialAbility& b = other.SpecialAbilities[i];
        if (a.Spell != b.Spell || a.Flags != b.Flags || a.CasterLevel != b.CasterLevel) return false;
    }
    return VarTable->Equals(*other.VarTable);
}

bool TKRCreature::EqualsWithInventory(const TKRCreature& other) const {
    // Both calls are needed, and the second is qualified because a plain Equals would find the
    // creature's own method, which leaves the items out.
    return Equals(other) && TKRContainer::Equals(other);
}

bool TKRCreature::HasFeat(uint16_t feat) const {
    for (uint16_t f : Feats)
        if (f == feat) return true;
    return false;
}

void TKRCreature::ClearFeats() { Feats.clear(); }

void TKRCreature::ClearSpecialAbilities() { SpecialAbilities.clear(); }

// The level in the class's column plus the adjustment of the metamagic row: level 2 with an
// adjustment of 1 gives 3. The result is -1 for a class without a column or a spell without a
// level, and a missing metamagic row adds nothing. The sum has no upper bound here, so callers
// that use it as an index must check it, as ReadClassSpells does.
int TKRCreature::GetSpellLevel(int32_t classId, const KRSpellEntry& spell) {
    const char* column = SpellColumn(classId);
    if (!column) return -1;
    int32_t level = -1;
    // A spell the class does not have stays without a level whatever its metamagic.
    if (!ReadTableInteger(g_pTwoDimArrays, &TTwoDimArrays::SpellsTable, spell.Spell, column, level)) return -1;
    int32_t adjustment = 0;
    if (ReadTableInteger(g_pTwoDimArrays, &TTwoDimArrays::MetaMagicTable, spell.MetaMagic, "LevelAdjustment",
                         adjustment))
        level += adjustment;
    return level;
}

// Discards the present part values even when the appearance does not change, so set parts only
// after this call. Keeps BodyPartCount and BodyParts in step: a model type of "P" gives kBodyParts
// zeroed entries, and anything else, including an unknown row, gives a count of 0 and no array.
void TKRCreature::SetAppearance(uint16_t appearance) {
    Appearance = appearance;
    BodyParts.reset();
    CExoString modelType;
    if (ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, appearance, "MODELTYPE", modelType) &&
        modelType == "P") {
        BodyPartCount = kBodyParts;
        BodyParts = std::make_unique<uint8_t[]>(kBodyParts);
    } else {
        BodyPartCount = 0;
    }
}

// Null for a slot outside 0 to kClassSlots - 1, so callers must test the result. An unused slot
// still gives a valid pointer.
TKRClass* TKRCreature::GetClass(int slot) { return slot >= 0 && slot < kClassSlots ? &Classes[slot] : nullptr; }

const TKRClass* TKRCreature::GetClass(int slot) const {
    return slot >= 0 && slot < kClassSlots ? &Classes[slot] : nullptr;
}

// A skill without an entry in Skills is ignored, not added.
void TKRCreature::SetSkillRank(int skill, uint8_t rank) {
    if (skill >= 0 && static_cast<size_t>(skill) < Skills.size()) Skills[static_cast<size_t>(skill)] = rank;
}

// Gives 0 for a skill outside the vector, which WriteGFF relies on to fill up a short list.
uint8_t TKRCreature::GetSkillRank(int skill) const {
    return skill >= 0 && static_cast<size_t>(skill) < Skills.size() ? Skills[static_cast<size_t>(skill)] : 0;
}
