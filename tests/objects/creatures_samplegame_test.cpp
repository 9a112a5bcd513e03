// The sample's creature blueprints over the built installation: each loads, holds
// exactly the field set the creature writer writes, and saves to stable bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "services/tlkstrings.h"
#include "support/samplegamefixture.h"

namespace {

using FieldSet = std::set<std::pair<std::string, uint32_t>>;

// Reduces a struct to its label and type pairs. Order and values are dropped and nested structs
// are not entered, so comparing two sets finds a missing, extra or retyped field but not a changed
// value.
FieldSet Fields(CResGFF& gff, const CResStruct& s) {
    FieldSet fields;
    for (uint32_t i = 0; i < gff.GetFieldCount(&s); ++i)
        fields.emplace(gff.GetFieldLabel(&s, i), gff.GetFieldType(&s, nullptr, i));
    return fields;
}

// Binary mode keeps line-end bytes as they are on disk. A file that cannot be opened reads as an
// empty string, so callers must first assert that the save succeeded.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds the talk table and rule tables that the globals point at while a test runs; TearDown
// clears the pointers before these members are destroyed.
class SampleCreatures : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
        g_pTlkTable = &talk;
        ASSERT_TRUE(tables.LoadAll());
        g_pTwoDimArrays = &tables;
        // The global count is saved before it is replaced, and the new one needs the skills table
        // that LoadAll has just filled.
        savedSkillCount = SkillCount;
        SkillCount = TableRowCount(&tables, &TTwoDimArrays::SkillsTable);
    }
    void TearDown() override {
        SkillCount = savedSkillCount;
        g_pTwoDimArrays = nullptr;
        g_pTlkTable = nullptr;
    }
    CTlkTable talk;
    TTwoDimArrays tables;
    int savedSkillCount = 0;
};

TEST_F(SampleCreatures, LoadHoldTheWrittenFieldSetAndSaveStably) {
    for (const char* name : {"kr_wayfarer", "kr_boulder"}) {
        SCOPED_TRACE(name);
        TKRCreatureTemplate blueprint;
        ASSERT_TRUE(blueprint.Load(name, -1));
        EXPECT_EQ(blueprint.ResourceType, TKRCreatureTemplate::kTypeUt);
        EXPECT_EQ(blueprint.Skills.size(), 23u);

        // The stored resource is opened a second time, apart from the blueprint, so its field set
        // is independent of what the template's reader kept.
        CResGFF source(TKRCreatureTemplate::kTypeUt, "UTC ", CResRef(name));
        ASSERT_TRUE(source.IsLoaded());
        CResStruct sourceTop;
        ASSERT_TRUE(source.GetTopLevelStruct(&sourceTop));
        CResGFF written;
        CResStruct top;
        ASSERT_TRUE(written.CreateFile(&top, "UTC ", "V3.2"));
        blueprint.WriteGFF(written, top);
        EXPECT_EQ(Fields(source, sourceTop), Fields(written, top));

        TKRCreatureTemplate back;
        back.ReadGFF(written);
        // These two are copied over by hand, so the comparison below judges what ReadGFF restored
        // from the written fields.
        back.TemplateResRef = blueprint.TemplateResRef;
        back.ResourceType = blueprint.ResourceType;
        EXPECT_TRUE(back.EqualsWithInventory(blueprint));

        const std::string first = folder.HostPath() + "/first.utc", second = folder.HostPath() + "/second.utc";
        ASSERT_TRUE(blueprint.SaveToFile(first.c_str()));
        ASSERT_TRUE(back.SaveToFile(second.c_str()));
        // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files, as
        // EXPECT_EQ would.
        EXPECT_TRUE(ReadBytes(first) == ReadBytes(second));
    }
}

TEST_F(SampleCreatures, WayfarerIsPartBasedAndBoulderIsNot) {
    TKRCreatureTemplate wayfarer, boulder;
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    ASSERT_TRUE(boulder.Load("kr_boulder", -1));
    // Asserted, not just expected, because the next line indexes BodyParts.
    ASSERT_EQ(wayfarer.BodyPartCount, TKRCreature::kBodyParts);
    // Index 7 is the chest, which the preview test sees as the model pmh0_chest002.
    EXPECT_EQ(wayfarer.BodyParts[7], 2);
    ASSERT_TRUE(wayfarer.HasColors());
    EXPECT_EQ(wayfarer.Colors[1], 5);
    EXPECT_EQ(wayfarer.GetSkillRank(6), 2);
    EXPECT_EQ(wayfarer.Items->size(), 1u);
    EXPECT_STREQ(wayfarer.DisplayName.Text(), "Ansel");
    EXPECT_EQ(wayfarer.PaletteID, 1);
    EXPECT_EQ(boulder.BodyPartCount, 0);
    EXPECT_FALSE(boulder.HasColors());
    EXPECT_EQ(boulder.Templates, (std::vector<uint16_t>{0}));
    ASSERT_EQ(boulder.SpecialAbilities.size(), 1u);
    EXPECT_EQ(boulder.SpecialAbilities[0].CasterLevel, 5);
    EXPECT_EQ(boulder.Classes[0].Level, 3);
    uint8_t category = 0;
    CExoLocString name;
    // The static call fills the category and name without a template object; category starts at 0,
    // so the 2 below must come from the blueprint.
    ASSERT_TRUE(TKRCreatureTemplate::ReadPaletteInfo("kr_boulder", category, name));
    EXPECT_EQ(category, 2);
    EXPECT_EQ(name.StrRef, 90012u);
}

}  // namespace
