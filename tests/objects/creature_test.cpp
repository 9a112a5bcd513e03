// Creature data: the legacy and type-dependent reads, the field order written, class
// spells filed by their level, class slots, skills, copy and compare, and a whole
// creature written, read and written again to the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "creaturefixture.h"
#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "services/tlkstrings.h"

namespace {

using krtest::CreatureTest;

// Stands for a missing field: the loop below compares it with what GetFieldType returns for a
// label that was not written.
constexpr uint32_t kAbsent = 0xFFFFFFFF;

// Walks the fields by index, so the result keeps the struct's own field order and a comparison
// with an expected list also checks the order.
std::vector<std::string> Labels(CResGFF& gff, const CResStruct& s) {
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < gff.GetFieldCount(&s); ++i) labels.emplace_back(gff.GetFieldLabel(&s, i));
    return labels;
}

// Binary mode stops newline translation, which would change the bytes being compared. A file that
// cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds text for one language only; a caller that needs a second language adds it to the returned
// value.
CExoLocString Loc(int32_t language, const char* text) {
    CExoLocString value;
    value.AddString(language, CExoString(text), 0);
    return value;
}

// Adds a list under s and lets each function fill one new element. With no functions the list is
// still created, empty, which the skill test uses. The return type must be void because
// ASSERT_TRUE leaves by a plain return, and that return ends this helper, not the calling test.
void AddList(CResGFF& gff, const CResStruct& s, const char* label, uint32_t structId,
             const std::vector<std::function<void(CResGFF&, CResStruct&)>>& elements) {
    CResList list;
    ASSERT_TRUE(gff.AddList(&list, &s, label));
    for (const auto& fill : elements) {
        CResStruct element;
        ASSERT_TRUE(gff.AddListElement(&element, &list, structId));
        fill(gff, element);
    }
}

// Adds nothing to the fixture; it gives these tests their own suite name while they share its
// tables.
class CreatureDataTest : public CreatureTest {};

TEST_F(CreatureDataTest, LegacyAndTypeDependentReads) {
    using Fill = std::function<void(CResGFF&, CResStruct&)>;
    using Check = std::function<void(const TKRCreature&)>;
    // One row of the table: fill prepares a struct, a creature reads it, check looks at the
    // creature, and written lists what a second struct must hold after the creature is saved. An
    // empty written list means the output of that case is not checked.
    struct Case {
        const char* name;
        Fill fill;
        Check check;
        // Labels of the written struct with the field type they must have (kAbsent: not written).
        std::vector<std::pair<const char*, uint32_t>> written;
    };
    const Case cases[] = {
        {"phenotype 1 folds to 0", [](CResGFF& g, CResStruct& s) { g.SetInt(&s, 1, "Phenotype"); },
         [](const TKRCreature& c) { EXPECT_EQ(c.Phenotype, 0); }, {{"Phenotype", CResGFF::FIELD_INT}}},
        {"phenotype 2 kept", [](CResGFF& g, CResStruct& s) { g.SetInt(&s, 2, "Phenotype"); },
         [](const TKRCreature& c) { EXPECT_EQ(c.Phenotype, 2); }, {}},
        {"phenotype as a byte is absent", [](CResGFF& g, CResStruct& s) { g.SetByte(&s, 2, "Phenotype"); },
         [](const TKRCreature& c) { EXPECT_EQ(c.Phenotype, 0); }, {}},
        {"faction as dword", [](CResGFF& g, CResStruct& s) { g.SetDword(&s, 7, "FactionID"); },
         [](const TKRCreature& c) { EXPECT_EQ(c.FactionID, 7); }, {{"FactionID", CResGFF::FIELD_WORD}}},
        {"faction as word", [](CResGFF& g, CResStruct& s) { g.SetWord(&s, 3, "FactionID"); },
         [](const TKRCreature& c) { EXPECT_EQ(c.FactionID, 3); }, {}},
        {"faction absent or a byte", [](CResGFF& g, CResStruct& s) { g.SetByte(&s, 9, "FactionID"); },
         [](const TKRCreature& c) { EXPECT_EQ(c.FactionID, 1); }, {}},
        {"portrait id wins over the resref",
         [](CResGFF& g, CResStruct& s) {
             // Id 2 is the row for el_f_02 while the resref names the row before it, so the result
             // tells which of the two fields was used.
             g.SetWord(&s, 2, "PortraitId");
             g.SetResRef(&s, CResRef("po_hu_m_01"), "Portrait");
         },
         [](const TKRCreature& c) {
             EXPECT_EQ(c.PortraitId, 2);
             EXPECT_TRUE(c.Portrait.IsEmpty());
         },
         {{"PortraitId", CResGFF::FIELD_WORD}, {"Portrait", kAbsent}}},
        {"portrait resref becomes a row", [](CResGFF& g, CResStruct& s) { g.SetResRef(&s, CResRef("PO_el_f_02"), "Portrait"); },
         [](const TKRCreature& c) {
             // The portraits table holds el_f_02 without the po_ prefix, in row 2. The upper-case
             // PO_ in the input shows that the match ignores case.
             EXPECT_EQ(c.PortraitId, 2);
             EXPECT_EQ(krtest::NameOf(c.Portrait), "po_el_f_02");
         },
         {{"PortraitId", CResGFF::FIELD_WORD}, {"Portrait", kAbsent}}},
        // Custom content's portrait has no row: its name stays, and is written beside id 0.
        {"portrait resref without a row keeps its name",
         [](CResGFF& g, CResStruct& s) { g.SetResRef(&s, CResRef("po_kr_lostface"), "Portrait"); },
         [](const TKRCreature& c) {
             // No row of the portraits table matches kr_lostface, so the id is 0 and the name is
             // the only record of the portrait.
             EXPECT_EQ(c.PortraitId, 0);
             EXPECT_EQ(krtest::NameOf(c.Portrait), "po_kr_lostface");
         },
         {{"PortraitId", CResGFF::FIELD_WORD}, {"Portrait", CResGFF::FIELD_RESREF}}},
        {"portrait resref beside id 0 is read back",
         [](CResGFF& g, CResStruct& s) {
             // These are the two fields the previous case expects to be written. An id of 0 must
             // not win over the resref, unlike the id of 2 in the first portrait case, or the name
             // would be lost on the next load.
             g.SetWord(&s, 0, "PortraitId");
             g.SetResRef(&s, CResRef("po_kr_lostface"), "Portrait");
         },
         [](const TKRCreature& c) {
             EXPECT_EQ(c.PortraitId, 0);
             EXPECT_EQ(krtest::NameOf(c.Portrait), "po_kr_lostface");
         },
         {{"PortraitId", CResGFF::FIELD_WORD}, {"Portrait", CResGFF::FIELD_RESREF}}},
        {"subrace and deity as localized strings take the talk table's language",
         [](CResGFF& g, CResStruct& s) {
             // Language 2 is the EditingLanguage set before the loop, so a read that followed the
             // editing language would return "edited" instead of "Hillfolk".
             CExoLocString subrace = Loc(0, "Hillfolk");
             subrace.AddString(2, CExoString("edited"), 0);
             g.SetLocString(&s, subrace, "Subrace");
             g.SetLocString(&s, Loc(0, "The Stone"), "Deity");
         },
         [](const TKRCreature& c) {
             EXPECT_STREQ(c.Subrace.Text(), "Hillfolk");
             EXPECT_STREQ(c.Deity.Text(), "The Stone");
         },
         {{"Subrace", CResGFF::FIELD_CEXOSTRING}, {"Deity", CResGFF::FIELD_CEXOSTRING}}},
        {"subrace as a string", [](CResGFF& g, CResStruct& s) { g.SetString(&s, CExoString("Marsh"), "Subrace"); },
         [](const TKRCreature& c) { EXPECT_STREQ(c.Subrace.Text(), "Marsh"); }, {}},
        {"old wings and tail bytes",
         [](CResGFF& g, CResStruct& s) {
             // The old fields are bytes under the short labels. After reading, the values are
             // saved as dwords under the _New labels and the old labels are gone.
             g.SetByte(&s, 3, "Wings");
             g.SetByte(&s, 4, "Tail");
         },
         [](const TKRCreature& c) {
             EXPECT_EQ(c.Wings, 3u);
             EXPECT_EQ(c.Tail, 4u);
         },
         {{"Wings_New", CResGFF::FIELD_DWORD}, {"Tail_New", CResGFF::FIELD_DWORD}, {"Wings", kAbsent}, {"Tail", kAbsent}}},
        {"new wings win",
         [](CResGFF& g, CResStruct& s) {
             // Both forms are present with different values, so 5 can only have come from the
             // dword field.
             g.SetByte(&s, 3, "Wings");
             g.SetDword(&s, 5, "Wings_New");
         },
         [](const TKRCreature& c) { EXPECT_EQ(c.Wings, 5u); }, {}},
        {"walk rate from the appearance, searched from row 1", [](CResGFF&, CResStruct&) {},
         [](const TKRCreature& c) { EXPECT_EQ(c.WalkRate, krtest::kNormalWalk); }, {{"WalkRate", CResGFF::FIELD_INT}}},
        {"walk rate of a whole-model appearance",
         [](CResGFF& g, CResStruct& s) { g.SetWord(&s, krtest::kWholeModel, "Appearance_Type"); },
         [](const TKRCreature& c) {
             // This appearance has no separate parts, so neither the part array nor the colour
             // array exists and no part, head or colour field is written.
             EXPECT_EQ(c.WalkRate, krtest::kFastWalk);
             EXPECT_EQ(c.BodyPartCount, 0);
             EXPECT_FALSE(c.HasBodyParts());
             EXPECT_FALSE(c.HasColors());
         },
         {{"BodyPart_Torso", kAbsent}, {"Appearance_Head", kAbsent}, {"Color_Skin", kAbsent}}},
        {"no move rate gives walk rate 0; a lower-case p is not part-based",
         [](CResGFF& g, CResStruct& s) {
             g.SetWord(&s, krtest::kNoMoveRate, "Appearance_Type");
             // A stored part must be ignored here: the appearance row decides whether parts are
             // read, not the presence of the field.
             g.SetByte(&s, 6, "BodyPart_Torso");
         },
         [](const TKRCreature& c) {
             EXPECT_EQ(c.WalkRate, 0);
             EXPECT_EQ(c.BodyPartCount, 0);
         },
         {{"BodyPart_Torso", kAbsent}}},
        {"stored walk rate", [](CResGFF& g, CResStruct& s) { g.SetInt(&s, 4, "WalkRate"); },
         [](const TKRCreature& c) { EXPECT_EQ(c.WalkRate, 4); }, {}},
        {"part-based appearance reads parts, head and colours",
         [](CResGFF& g, CResStruct& s) {
             g.SetByte(&s, 6, "BodyPart_Torso");
             g.SetByte(&s, 2, "ArmorPart_RFoot");
             g.SetByte(&s, 8, "Appearance_Head");
             g.SetByte(&s, 9, "Color_Tattoo2");
         },
         [](const TKRCreature& c) {
             // The count is asserted before the array is indexed. A failure returns from this
             // lambda only, and the checks on the written fields still run.
             ASSERT_EQ(c.BodyPartCount, 19);
             // The torso is slot 7 and the right foot slot 0. Slot 18 had no field in the struct
             // and so reads as 0.
             EXPECT_EQ(c.BodyParts[7], 6);
             EXPECT_EQ(c.BodyParts[0], 2);
             EXPECT_EQ(c.BodyParts[18], 0);
             EXPECT_EQ(c.AppearanceHead, 8);
             ASSERT_TRUE(c.HasColors());
             // Colour slots follow the order in which they are written, skin, hair, tattoo 1 and
             // tattoo 2, which makes Color_Tattoo2 slot 3.
             EXPECT_EQ(c.Colors[3], 9);
             EXPECT_EQ(c.Colors[0], 0);
         },
         {{"ArmorPart_RFoot", CResGFF::FIELD_BYTE}, {"BodyPart_LHand", CResGFF::FIELD_BYTE},
          {"Color_Tattoo2", CResGFF::FIELD_BYTE}}},
        {"defaults", [](CResGFF&, CResStruct&) {},
         [](const TKRCreature& c) {
             // The struct is empty, so these are the values given to absent fields, and several
             // are not zero.
             EXPECT_EQ(c.Disarmable, 1);
             EXPECT_EQ(c.Interruptable, 1);
             EXPECT_EQ(c.GoodEvil, 50);
             EXPECT_EQ(c.LawfulChaotic, 50);
             EXPECT_EQ(c.PerceptionRange, 11);
             EXPECT_EQ(c.ChallengeRating, 1.0f);
             // Without a SkillList field there are no ranks at all. A list that is present but
             // empty is different: it gives one zero rank per skill, as the skill test shows.
             EXPECT_TRUE(c.Skills.empty());
         },
         {{"ChallengeRating", CResGFF::FIELD_FLOAT}}},
        {"hit points set current; stored current and maximum are not read",
         [](CResGFF& g, CResStruct& s) {
             // Three different values show where each result comes from: the current points must
             // become 12, not 3, and the maximum must not become 99.
             g.SetShort(&s, 12, "HitPoints");
             g.SetShort(&s, 3, "CurrentHitPoints");
             g.SetShort(&s, 99, "MaxHitPoints");
         },
         [](const TKRCreature& c) {
             EXPECT_EQ(c.HitPoints, 12);
             EXPECT_EQ(c.CurrentHitPoints, 12);
             EXPECT_NE(c.MaxHitPoints, 99);
         },
         {}},
        {"special ability flags and caster level",
         [](CResGFF& g, CResStruct& s) {
             // The first element leaves out the flags and the second leaves out the spell and
             // caster level, so the two cover both the stored values and the defaults.
             AddList(g, s, "SpecAbilityList", 4,
                     {[](CResGFF& gg, CResStruct& e) {
                          gg.SetWord(&e, 7, "Spell");
                          gg.SetByte(&e, 20, "SpellCasterLevel");
                      },
                      [](CResGFF& gg, CResStruct& e) { gg.SetByte(&e, 4, "SpellFlags"); }});
             // This element carries struct id 7, which the feat reader does not accept, although
             // its Feat field is well formed.
             AddList(g, s, "FeatList", 7, {[](CResGFF& gg, CResStruct& e) { gg.SetWord(&e, 3, "Feat"); }});
         },
         [](const TKRCreature& c) {
             // The size is asserted first because the lines below index both elements.
             ASSERT_EQ(c.SpecialAbilities.size(), 2u);
             EXPECT_EQ(c.SpecialAbilities[0].Spell, 7);
             // No flags were stored, and the result is 1. In the second element a stored 4 reads
             // as 5, so the lowest bit is set in both.
             EXPECT_EQ(c.SpecialAbilities[0].Flags, 1);
             // The stored caster level of 20 is reduced to 15, while the second element, which has
             // none, gets 1.
             EXPECT_EQ(c.SpecialAbilities[0].CasterLevel, 15);
             EXPECT_EQ(c.SpecialAbilities[1].Flags, 5);
             EXPECT_EQ(c.SpecialAbilities[1].CasterLevel, 1);
             EXPECT_TRUE(c.Feats.empty());  // an element of another struct id is ignored
         },
         {{"FeatList", CResGFF::FIELD_LIST}, {"TemplateList", CResGFF::FIELD_LIST}}},
    };
    // This differs from language 0, which holds the expected text, so the localized string case
    // can tell the two apart.
    EditingLanguage = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
        c.fill(gff, top);
        // Each case starts from a new creature, so no value from an earlier case can satisfy a
        // check.
        TKRCreature creature(TKRContainer::kBlueprintForm);
        creature.ReadGFF(gff, top);
        c.check(creature);
        CResGFF out;
        CResStruct outTop;
        ASSERT_TRUE(out.CreateFile(&outTop, "UTC ", "V3.2"));
        creature.WriteGFF(out, outTop);
        // Compares the type as well as the presence of a field: a faction read from a dword, for
        // example, must come out as a word.
        for (const auto& [label, type] : c.written) EXPECT_EQ(out.GetFieldType(&outTop, label), type) << label;
    }
    // The setting is global and outlives this test, so it goes back to 0 here.
    EditingLanguage = 0;
}

TEST_F(CreatureDataTest, FieldsWrittenInOrder) {
    TKRCreature creature(TKRContainer::kBlueprintForm);
    // Body parts, head and colours are written only for a part-based appearance, so one must be
    // chosen before writing for the full list of labels to appear.
    creature.SetAppearance(krtest::kPartBased);
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
    creature.WriteGFF(gff, top);
    // The list is built in the order of writing, in blocks: general fields, body parts,
    // statistics, scripts and then lists. A field added to the writer needs its label at the same
    // place here.
    std::vector<std::string> expected = {
        "TemplateResRef", "Race", "FirstName", "LastName", "Appearance_Type", "Gender", "Phenotype", "PortraitId",
        "Description", "Tag", "Conversation", "IsPC", "FactionID", "Disarmable", "Subrace", "Deity", "Wings_New",
        "Tail_New", "SoundSetFile", "Plot", "IsImmortal", "Interruptable", "Lootable", "NoPermDeath", "BodyBag",
        "StartingPackage", "DecayTime"};
    for (const char* label : TKRCreature::kBodyPartLabels) expected.emplace_back(label);
    for (const char* label : {"Appearance_Head", "Color_Skin", "Color_Hair", "Color_Tattoo1", "Color_Tattoo2", "Str",
                              "Dex", "Con", "Int", "Wis", "Cha", "WalkRate", "NaturalAC", "HitPoints",
                              "CurrentHitPoints", "MaxHitPoints", "refbonus", "willbonus", "fortbonus", "GoodEvil",
                              "LawfulChaotic", "ChallengeRating", "CRAdjust", "PerceptionRange"})
        expected.emplace_back(label);
    for (const char* label : TKRCreature::kScriptLabels) expected.emplace_back(label);
    for (const char* label : {"SkillList", "FeatList", "TemplateList", "SpecAbilityList", "ClassList"})
        expected.emplace_back(label);
    // Compares whole vectors, so an extra field, a missing one or two in the wrong order all fail.
    EXPECT_EQ(Labels(gff, top), expected);
    // A fresh creature writes one zero rank per skill.
    CResList skills;
    ASSERT_TRUE(gff.GetList(&skills, &top, "SkillList"));
    EXPECT_EQ(gff.GetListCount(&skills), static_cast<uint32_t>(krtest::kFixtureSkills));
}

TEST_F(CreatureDataTest, SkillListReadsExactlySkillCountRanks) {
    // Covers an empty list, one shorter than the skills table's four rows and one longer. With 2
    // stored, the ranks read are 10, 11, 0 and 0; with 6 stored, the last two are left out.
    for (int stored : {0, 2, 6}) {
        SCOPED_TRACE(stored);
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
        std::vector<std::function<void(CResGFF&, CResStruct&)>> ranks;
        for (int i = 0; i < stored; ++i)
            ranks.push_back([i](CResGFF& g, CResStruct& e) { g.SetByte(&e, static_cast<uint8_t>(10 + i), "Rank"); });
        AddList(gff, top, "SkillList", 0, ranks);
        TKRCreature creature(TKRContainer::kBlueprintForm);
        creature.ReadGFF(gff, top);
        // The size must not depend on how many ranks were stored; it is asserted before the ranks
        // are compared.
        ASSERT_EQ(creature.Skills.size(), static_cast<size_t>(krtest::kFixtureSkills));
        for (int i = 0; i < krtest::kFixtureSkills; ++i)
            EXPECT_EQ(creature.GetSkillRank(i), i < stored ? 10 + i : 0);
        // An index outside the skills, on either side, reads as 0.
        EXPECT_EQ(creature.GetSkillRank(-1), 0);
        EXPECT_EQ(creature.GetSkillRank(krtest::kFixtureSkills), 0);
        // Setting a rank past the end must do nothing; the size check below shows that the vector
        // has not grown.
        creature.SetSkillRank(krtest::kFixtureSkills, 5);
        creature.SetSkillRank(1, 7);
        EXPECT_EQ(creature.GetSkillRank(1), 7);
        EXPECT_EQ(creature.Skills.size(), static_cast<size_t>(krtest::kFixtureSkills));
    }
}

// A class element with its spell lists.
std::function<void(CResGFF&, CResStruct&)> ClassElement(
    int32_t classId, int16_t level, std::vector<std::tuple<const char*, uint16_t, uint8_t>> spells = {}) {
    // Captures by copy because the function runs later, from AddList, when the parameters of this
    // call no longer exist.
    return [=](CResGFF& g, CResStruct& e) {
        g.SetInt(&e, classId, "Class");
        g.SetShort(&e, level, "ClassLevel");
        for (const auto& [list, spell, metaMagic] : spells) {
            CResList lists;
            // Reuses the list if an earlier spell has already created it, so several spells with
            // one label share a list and the label is not added twice.
            if (!g.GetList(&lists, &e, list)) {
                ASSERT_TRUE(g.AddList(&lists, &e, list));
            }
            CResStruct entry;
            ASSERT_TRUE(g.AddListElement(&entry, &lists, 3));
            g.SetWord(&entry, spell, "Spell");
            g.SetByte(&entry, metaMagic, "SpellMetaMagic");
        }
    };
}

// Gives the spell ids filed at one level in stored order, so comparisons also check the order of
// entries.
std::vector<uint16_t> SpellsAt(const TKRClass& slot, int level) {
    std::vector<uint16_t> spells;
    for (const auto& entry : slot.SpellLists[level]) spells.push_back(entry->Spell);
    return spells;
}

TEST_F(CreatureDataTest, ClassSpellsFiledByTheirLevel) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
    // The list numbers are wrong on purpose. The level comes from the class's column in the spells
    // table plus the metamagic adjustment, and the stored number affects only the order of
    // reading. List 13 shows that numbers above 9 are read too.
    AddList(gff, top, "ClassList", 2,
            {ClassElement(krtest::kWizard, 5,
                          {{"MemorizedList5", 0, 1},   // level 1 + empower 2: level 3
                           {"KnownList0", 1, 0},       // level 3
                           {"MemorizedList1", 3, 0},   // no wizard level: dropped
                           {"MemorizedList9", 4, 1},   // 9 + 2 = 11: dropped
                           {"MemorizedList2", 0, 2},   // no adjustment in the row: level 1
                           {"MemorizedList13", 0, 0}}),
             ClassElement(krtest::kCleric, 3, {{"KnownList4", 2, 0}, {"MemorizedList0", 2, 0}}),
             ClassElement(krtest::kFighter, 2, {{"MemorizedList1", 0, 0}})});
    TKRCreature creature(TKRContainer::kBlueprintForm);
    creature.ReadGFF(gff, top);
    const TKRClass& wizard = creature.Classes[0];
    // Lists are read by n, known before memorised.
    EXPECT_EQ(SpellsAt(wizard, 3), (std::vector<uint16_t>{1, 0}));
    // One comes from list 2, whose metamagic row has an empty adjustment that counts as 0, and the
    // other from list 13.
    EXPECT_EQ(SpellsAt(wizard, 1), (std::vector<uint16_t>{0, 0}));
    // Levels 11 and 13 are valid indexes but hold nothing: the spell that works out at 9 + 2 = 11
    // is dropped, not filed there.
    for (int level : {0, 2, 4, 5, 9, 11, 13}) EXPECT_TRUE(wizard.SpellLists[level].empty()) << level;
    // ClassElement stores no flags, so 1 is the value given to an entry without them.
    EXPECT_EQ(wizard.SpellLists[3][0]->Flags, 1);
    // A cleric keeps no known spells; its memorised one moves to level 4.
    EXPECT_EQ(SpellsAt(creature.Classes[1], 4), (std::vector<uint16_t>{2}));
    // List 0, where the spell was stored, is empty after the read: the spell was moved, not
    // copied.
    EXPECT_EQ(SpellsAt(creature.Classes[1], 0), (std::vector<uint16_t>{}));
    // The spells table has no column for fighters, so their stored spell has no level and is
    // dropped.
    for (const auto& list : creature.Classes[2].SpellLists) EXPECT_TRUE(list.empty());

    CResGFF out;
    CResStruct outTop;
    ASSERT_TRUE(out.CreateFile(&outTop, "UTC ", "V3.2"));
    creature.WriteGFF(out, outTop);
    CResList classes;
    ASSERT_TRUE(out.GetList(&classes, &outTop, "ClassList"));
    ASSERT_EQ(out.GetListCount(&classes), 3u);
    CResStruct first;
    ASSERT_TRUE(out.GetListElement(&first, &classes, 0));
    // A wizard's spells are written as known spells, under the level they were filed at.
    EXPECT_EQ(Labels(out, first), (std::vector<std::string>{"Class", "ClassLevel", "KnownList1", "KnownList3"}));
    CResStruct second;
    ASSERT_TRUE(out.GetListElement(&second, &classes, 1));
    // Only levels that hold spells get a list. The cleric's spells are saved as memorised ones,
    // unlike the wizard's.
    EXPECT_EQ(Labels(out, second), (std::vector<std::string>{"Class", "ClassLevel", "MemorizedList4"}));

    // Spell 2 is level 2 for a bard but level 4 for a cleric, so the class column matters.
    EXPECT_EQ(TKRCreature::GetSpellLevel(krtest::kBard, KRSpellEntry{2, 0, 0}), 2);
    // Sorcerers use the same column as wizards, where spell 4 is level 9.
    EXPECT_EQ(TKRCreature::GetSpellLevel(krtest::kSorcerer, KRSpellEntry{4, 0, 0}), 9);
    // A class without a column gives -1, and so does a spell id past the end of the table, as the
    // next check shows.
    EXPECT_EQ(TKRCreature::GetSpellLevel(krtest::kFighter, KRSpellEntry{0, 0, 0}), -1);
    EXPECT_EQ(TKRCreature::GetSpellLevel(krtest::kWizard, KRSpellEntry{500, 0, 0}), -1);
    // A metamagic number past the end of its table adds nothing, so spell 0 keeps its wizard level
    // of 1.
    EXPECT_EQ(TKRCreature::GetSpellLevel(krtest::kWizard, KRSpellEntry{0, 200, 0}), 1);
    // A spell the class lacks has no level, whatever its metamagic adds.
    EXPECT_EQ(TKRCreature::GetSpellLevel(krtest::kWizard, KRSpellEntry{3, 1, 0}), -1);
}

TEST_F(CreatureDataTest, ClassSlotsTakeUsableElementsUpToThree) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
    // Five elements compete for three slots. The fighter at level -1 is skipped without using a
    // slot, the wizard at level 0 takes one, and the sorcerer comes too late.
    AddList(gff, top, "ClassList", 2,
            {ClassElement(krtest::kFighter, -1), ClassElement(krtest::kWizard, 0, {{"MemorizedList3", 1, 0}}),
             ClassElement(krtest::kCleric, 2), ClassElement(krtest::kBard, 1), ClassElement(krtest::kSorcerer, 4)});
    TKRCreature creature(TKRContainer::kBlueprintForm);
    creature.ReadGFF(gff, top);
    EXPECT_EQ(creature.Classes[0].ClassId, krtest::kWizard);
    EXPECT_EQ(creature.Classes[0].Level, 0);
    // A class at level 0 still has its spells read, although it is left out when the creature is
    // saved.
    EXPECT_EQ(SpellsAt(creature.Classes[0], 3), (std::vector<uint16_t>{1}));
    EXPECT_EQ(creature.Classes[1].ClassId, krtest::kCleric);
    EXPECT_EQ(creature.Classes[2].ClassId, krtest::kBard);
    EXPECT_EQ(creature.GetClass(2), &creature.Classes[2]);
    // An index past the last slot gives null, not a reference to some other slot.
    EXPECT_EQ(creature.GetClass(3), nullptr);

    CResGFF out;
    CResStruct outTop;
    ASSERT_TRUE(out.CreateFile(&outTop, "UTC ", "V3.2"));
    creature.WriteGFF(out, outTop);
    CResList classes;
    ASSERT_TRUE(out.GetList(&classes, &outTop, "ClassList"));
    ASSERT_EQ(out.GetListCount(&classes), 2u);  // the level-0 slot is not written
    CResStruct element;
    ASSERT_TRUE(out.GetListElement(&element, &classes, 0));
    bool found = false;
    // The wizard in slot 0 is not saved, so the cleric from slot 1 becomes the first element of
    // the list.
    EXPECT_EQ(out.GetInt(&element, "Class", found), krtest::kCleric);
    EXPECT_EQ(out.GetStructID(&element), 2u);

    // Reading again clears the slots first.
    CResGFF empty;
    // Reuses top for a second file without a ClassList; the classes of the first read must not
    // survive.
    ASSERT_TRUE(empty.CreateFile(&top, "UTC ", "V3.2"));
    creature.ReadGFF(empty, top);
    for (const TKRClass& slot : creature.Classes) EXPECT_EQ(slot.ClassId, TKRClass::kEmptySlot);
}

// A creature with every kind of field set.
void FillCreature(TKRCreature& c) {
    // The appearance comes first because it decides BodyPartCount, which bounds the loop below.
    c.SetAppearance(krtest::kPartBased);
    // Each part gets a different number, so two parts swapped on the way through the file would be
    // noticed.
    for (int i = 0; i < c.BodyPartCount; ++i) c.BodyParts[i] = static_cast<uint8_t>(i + 1);
    c.BodyParts[18] = 0;
    // The colour array is owned separately and may be absent, so it is allocated before it is
    // filled.
    c.Colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
    for (int i = 0; i < TKRCreature::kColorCount; ++i) c.Colors[i] = static_cast<uint8_t>(40 + i);
    c.FirstName = Loc(0, "Ada");
    c.LastName = Loc(0, "Stone");
    c.Tag = CExoString("ADA");
    c.TemplateResRef = CResRef("kr_ada");
    c.Race = 1;
    c.Gender = 1;
    c.Phenotype = 2;
    c.PortraitId = 2;
    c.Conversation = CResRef("kr_talk");
    c.FactionID = 4;
    c.Subrace = CExoString("Hill");
    c.Deity = CExoString("Sky");
    c.Wings = 2;
    c.Tail = 3;
    c.SoundSetFile = 9;
    c.Plot = 1;
    c.DecayTime = 5000;
    c.AppearanceHead = 4;
    c.Str = 14;
    c.Dex = 12;
    c.Con = 13;
    c.Int = 10;
    c.Wis = 9;
    c.Cha = 8;
    c.WalkRate = 3;
    c.HitPoints = 20;
    c.CurrentHitPoints = 20;
    c.NaturalAC = 2;
    c.RefBonus = 1;
    // Negative here and in CRAdjust, so a field saved without its sign would be caught.
    c.WillBonus = -1;
    c.FortBonus = 2;
    c.ChallengeRating = 2.5f;
    c.CRAdjust = -1;
    c.Scripts[0] = CResRef("kr_beat");
    c.Scripts[12] = CResRef("kr_block");
    c.Feats = {0, 1};
    c.Templates = {2};
    // Reading sets the lowest flag bit and limits the caster level to 15, so only values that
    // already obey both come back unchanged.
    c.SpecialAbilities = {{7, 1, 3}};
    c.SetSkillRank(2, 4);
    c.Classes[0].ClassId = krtest::kWizard;
    c.Classes[0].Level = 3;
    // The list index must match the level worked out from the tables, here 3 for a wizard's spell
    // 1. Otherwise reading would file the spell elsewhere and the comparison would fail. The
    // cleric's spell 2 is at 4 for the same reason.
    c.Classes[0].SpellLists[3].push_back(std::make_unique<KRSpellEntry>(KRSpellEntry{1, 0, 1}));
    c.Classes[1].ClassId = krtest::kCleric;
    c.Classes[1].Level = 2;
    c.Classes[1].SpellLists[4].push_back(std::make_unique<KRSpellEntry>(KRSpellEntry{2, 0, 1}));
    c.VarTable->GetList().push_back(new TKRScriptVariable("count", 3));
}

TEST_F(CreatureDataTest, WholeCreatureWritesReadsAndWritesTheSameBytes) {
    TKRCreature creature(TKRContainer::kBlueprintForm);
    FillCreature(creature);
    // The maximum is written but not read back, so the source must already hold the computed value
    // for the second file to match the first.
    creature.MaxHitPoints = static_cast<int16_t>(creature.ComputeMaxHitPoints());
    // Uses EXPECT_TRUE because the lambda returns a string, and ASSERT_TRUE works only where the
    // function returns void.
    auto save = [this](const TKRCreature& c, const std::string& file) {
        CResGFF gff;
        CResStruct top;
        EXPECT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
        c.WriteGFF(gff, top);
        EXPECT_TRUE(gff.WriteFile(temp.HostPathOf(file).c_str()));
        return ReadBytes(temp.HostPathOf(file));
    };
    const std::string first = save(creature, "first.utc");
    // Places the saved bytes where the next line can load them by the resource name "whole", so
    // the read goes through normal resource loading.
    WriteOverrideFile("whole.utc", first);
    CResGFF gff(2027, "UTC ", CResRef("whole"));
    ASSERT_TRUE(gff.IsLoaded());
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    TKRCreature back(TKRContainer::kBlueprintForm);
    back.ReadGFF(gff, top);
    EXPECT_TRUE(back.Equals(creature));
    // Checks more than Equals does, because the bytes also cover fields that Equals passes over,
    // such as the portrait resref.
    EXPECT_EQ(save(back, "second.utc"), first);
}

TEST_F(CreatureDataTest, CopyAndCompare) {
    TKRCreature creature(TKRContainer::kBlueprintForm);
    FillCreature(creature);
    TKRCreature copy(TKRContainer::kBlueprintForm);
    copy.Assign(creature);
    EXPECT_TRUE(copy.Equals(creature));
    EXPECT_TRUE(copy.EqualsWithInventory(creature));
    // The arrays must be separate. If they were shared, changing a part in the copy would change
    // the source too, and the comparison below would see no difference.
    EXPECT_NE(copy.BodyParts.get(), creature.BodyParts.get());

    struct Change {
        const char* name;
        std::function<void(TKRCreature&)> apply;
    };
    // Each edit moves one value away from what FillCreature set, such as feat 1 to 5 or the rating
    // from 2.5 to 2.25, so Equals must notice that single difference.
    const Change changes[] = {
        {"one feat", [](TKRCreature& c) { c.Feats[1] = 5; }},
        {"a body part", [](TKRCreature& c) { c.BodyParts[18] = 1; }},
        {"a colour", [](TKRCreature& c) { c.Colors[2] = 0; }},
        {"no colours", [](TKRCreature& c) { c.Colors.reset(); }},
        {"a class spell", [](TKRCreature& c) { c.Classes[1].SpellLists[4][0]->MetaMagic = 1; }},
        {"a special ability", [](TKRCreature& c) { c.SpecialAbilities[0].CasterLevel = 4; }},
        {"a skill", [](TKRCreature& c) { c.SetSkillRank(0, 1); }},
        {"the level count", [](TKRCreature& c) { c.LevelCount = 9; }},
        {"a variable", [](TKRCreature& c) { c.VarTable->GetAt(0)->SetInt(4); }},
        {"the comment", [](TKRCreature& c) { c.Comment = CExoString("x"); }},
        {"the rating", [](TKRCreature& c) { c.ChallengeRating = 2.25f; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // A new copy for each change keeps the edits from adding up and hiding one that Equals
        // misses.
        TKRCreature other(TKRContainer::kBlueprintForm);
        other.Assign(creature);
        change.apply(other);
        EXPECT_FALSE(other.Equals(creature));
    }
    // The portrait resref plays no part.
    copy.Portrait = CResRef("po_other");
    EXPECT_TRUE(copy.Equals(creature));

    // Copying a whole-model creature frees the parts.
    TKRCreature whole(TKRContainer::kBlueprintForm);
    whole.SetAppearance(krtest::kWholeModel);
    // The target still holds parts and colours from the first Assign, so this checks that copying
    // removes what the source lacks.
    copy.Assign(whole);
    EXPECT_FALSE(copy.HasBodyParts());
    EXPECT_FALSE(copy.HasColors());
    EXPECT_TRUE(copy.Equals(whole));
    // The copy's feats were replaced by an empty list, while the creature it was first copied from
    // keeps its own.
    EXPECT_TRUE(copy.HasFeat(0) == false && creature.HasFeat(1));
}

}  // namespace
