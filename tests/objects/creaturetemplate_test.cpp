// Creature blueprints: loading in either form, the category, comment and name rules,
// the inventory replaced on a second load, saving byte-identical, and the palette reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "creaturefixture.h"
#include "exobase/resgff.h"
#include "objects/creaturetemplate.h"
#include "services/tlkstrings.h"

namespace {

// Binary mode keeps newline translation from altering the bytes. A file that cannot be opened
// gives an empty string, which is why the callers assert that SaveToFile succeeded before they
// compare.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CreatureTemplateTest : public krtest::CreatureTest {
protected:
    // A creature blueprint with a tag, a name, a category, a comment, one item carried and
    // one equipped (slot 1 and the never-stored ring slot 14 of the struct ids 1 << slot).
    void WriteCreature(const char* name, uint16_t type, const char* fileType, const char* tag, bool withInventory) {
        krtest::BlueprintBuilder builder(fileType);
        builder.String("Tag", tag);
        CExoLocString first;
        first.AddString(0, CExoString("Wayfarer"), 0);
        builder.LocString("FirstName", first).Byte("PaletteID", 3).String("Comment", "kept note");
        if (withInventory) {
            CResGFF& gff = builder.Gff();
            CResList list;
            ASSERT_TRUE(gff.AddList(&list, &builder.Top(), "ItemList"));
            CResStruct element;
            // A failed ASSERT returns from this helper alone, before WriteBlueprint runs, so the
            // calling test goes on and meets the failure at its own Load.
            ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
            gff.SetResRef(&element, CResRef("kr_ring"), "InventoryRes");
            ASSERT_TRUE(gff.AddList(&list, &builder.Top(), "Equip_ItemList"));
            ASSERT_TRUE(gff.AddListElement(&element, &list, 1u << 1));
            gff.SetResRef(&element, CResRef("kr_ring"), "EquippedRes");
        }
        WriteBlueprint(builder, name, type);
    }
    void WriteRing() {
        krtest::BlueprintBuilder ring("UTI ");
        // Both inventory entries that WriteCreature makes name this one blueprint.
        ring.Gff().SetInt(&ring.Top(), krtest::kRing, "BaseItem");
        WriteBlueprint(ring, "kr_ring", 2025);
    }
    static int CountEquipped(const TKRCreatureTemplate& blueprint) {
        int count = 0;
        // An empty slot is a null pointer inside a list of fixed slots, so the non-null ones are
        // counted instead of taking the size. Equipment itself is dereferenced unchecked, so call
        // this after a successful Load.
        for (const auto& slot : *blueprint.Equipment) count += slot ? 1 : 0;
        return count;
    }
};

TEST_F(CreatureTemplateTest, LoadInEitherForm) {
    WriteCreature("both", 2027, "UTC ", "UT", false);
    // Same resref, other resource type: the tags UT and BT tell which of the two files a load
    // picked.
    WriteCreature("both", 2026, "BTC ", "BT", false);
    WriteCreature("oldonly", 2026, "BTC ", "OLD", false);
    WriteOverrideFile("broken.utc", "not a gff file at all");
    struct Case {
        const char* resRef;
        int32_t type;
        bool loaded;
        const char* tag;
        int32_t resourceType;
    };
    // Type -1 prefers 2027 and falls back to 2026, so "both" gives UT and "oldonly" gives OLD. A
    // failed load keeps the old tag, but the type can still change: "missing" with -1 stays at 7,
    // with an explicit 2027 it becomes 2027, and "broken" becomes 2027 because a file was found
    // before reading it failed.
    const Case cases[] = {{"both", -1, true, "UT", 2027},         {"both", 2026, true, "BT", 2026},
                          {"oldonly", -1, true, "OLD", 2026},     {"missing", -1, false, "before", 7},
                          {"missing", 2027, false, "before", 2027}, {"broken", -1, false, "before", 2027},
                          {"kr_a_name_longer_than_sixteen", -1, false, "before", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resRef << " " << c.type);
        TKRCreatureTemplate blueprint;
        // Neither 7 nor "before" occurs in the files, so finding them after a failed Load proves
        // that the field was left untouched.
        blueprint.ResourceType = 7;
        blueprint.Tag = CExoString("before");
        EXPECT_EQ(blueprint.Load(c.resRef, c.type), c.loaded);
        EXPECT_STREQ(blueprint.Tag.Text(), c.tag);
        EXPECT_EQ(blueprint.ResourceType, c.resourceType);
        // The name is taken over even when the load fails, cut to the 16 characters of a resref:
        // the long one becomes "kr_a_name_longer".
        EXPECT_EQ(krtest::NameOf(blueprint.TemplateResRef), std::string(c.resRef).substr(0, 16));
    }
}

TEST_F(CreatureTemplateTest, CategoryCommentNameAndKind) {
    WriteCreature("kr_way", 2027, "UTC ", "WAY", false);
    krtest::BlueprintBuilder bare("UTC ");
    bare.String("Tag", "BARE");
    WriteBlueprint(bare, "bare", 2027);

    TKRCreatureTemplate blueprint;
    EXPECT_EQ(blueprint.BodyBag, 0);
    EXPECT_EQ(blueprint.PerceptionRange, 11);
    ASSERT_TRUE(blueprint.Load("kr_way", -1));
    EXPECT_EQ(blueprint.PaletteID, 3);
    EXPECT_STREQ(blueprint.Comment.Text(), "kept note");
    EXPECT_STREQ(blueprint.DisplayName.Text(), "Wayfarer");
    EXPECT_EQ(blueprint.AsCreature(), &blueprint);
    EXPECT_EQ(blueprint.AsItem(), nullptr);
    EXPECT_EQ(blueprint.BuildModel(), nullptr);
    // Read again without those fields: no category, the comment and the name stay.
    ASSERT_TRUE(blueprint.Load("bare", -1));
    EXPECT_EQ(blueprint.PaletteID, 255);
    EXPECT_STREQ(blueprint.Comment.Text(), "kept note");
    EXPECT_STREQ(blueprint.DisplayName.Text(), "Wayfarer");
    blueprint.SetRace(5);
    EXPECT_EQ(blueprint.Race, 5);
    blueprint.SetResourceType(2026);
    EXPECT_EQ(blueprint.ResourceType, 2026);

    uint8_t category = 9;
    CExoLocString name;
    // No blueprint object is needed here. The 9 set beforehand is in neither file, so the 3 must
    // have been read from kr_way.
    EXPECT_TRUE(TKRCreatureTemplate::ReadPaletteInfo("kr_way", category, name));
    EXPECT_EQ(category, 3);
    CExoString text;
    EXPECT_TRUE(name.GetText(0, text));
    EXPECT_STREQ(text.Text(), "Wayfarer");
    EXPECT_TRUE(TKRCreatureTemplate::ReadPaletteInfo("bare", category, name));
    EXPECT_EQ(category, 255);
    // Only the current form is listed; a missing one leaves the outputs alone.
    WriteCreature("oldonly", 2026, "BTC ", "OLD", false);
    // The last call left 255 here, so a fresh value is needed to see that the two failing reads do
    // not write to it.
    category = 9;
    EXPECT_FALSE(TKRCreatureTemplate::ReadPaletteInfo("oldonly", category, name));
    EXPECT_FALSE(TKRCreatureTemplate::ReadPaletteInfo("missing", category, name));
    EXPECT_EQ(category, 9);
}

TEST_F(CreatureTemplateTest, InventoryReplacedAndSavedTwiceIdentically) {
    WriteRing();
    WriteCreature("kr_way", 2027, "UTC ", "WAY", true);
    TKRCreatureTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_way", -1));
    ASSERT_EQ(blueprint.Items->size(), 1u);
    EXPECT_EQ(CountEquipped(blueprint), 1);
    // If loading appended instead of replacing, this second pass would give two items.
    ASSERT_TRUE(blueprint.Load("kr_way", -1));
    EXPECT_EQ(blueprint.Items->size(), 1u);
    EXPECT_EQ(CountEquipped(blueprint), 1);

    const std::string first = temp.HostPathOf("first.utc"), second = temp.HostPathOf("second.utc");
    ASSERT_TRUE(blueprint.SaveToFile(first.c_str()));
    // Saving the same object again shows that a save leaves nothing changed in the blueprint that
    // would reach the next file.
    ASSERT_TRUE(blueprint.SaveToFile(second.c_str()));
    // Comparing inside EXPECT_TRUE keeps a failure from printing the binary contents of both
    // files.
    EXPECT_TRUE(ReadFileBytes(first) == ReadFileBytes(second));
    EXPECT_STREQ(blueprint.Comment.Text(), "kept note");

    // The saved file reads back to the same inventory and saves to the same bytes.
    WriteOverrideFile("kr_saved.utc", ReadFileBytes(first));
    TKRCreatureTemplate back;
    ASSERT_TRUE(back.Load("kr_saved", -1));
    EXPECT_EQ(back.Items->size(), 1u);
    EXPECT_EQ(CountEquipped(back), 1);
    // Load set this to "kr_saved", so the first blueprint's name is put back before the saved
    // bytes are compared.
    back.TemplateResRef = blueprint.TemplateResRef;
    ASSERT_TRUE(back.SaveToFile(second.c_str()));
    EXPECT_TRUE(ReadFileBytes(second) == ReadFileBytes(first));

    // A creature with nothing in its inventory still writes its (empty) equipment list.
    TKRCreatureTemplate empty;
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
    EXPECT_EQ(empty.WriteGFF(gff, top), 1);
    EXPECT_EQ(gff.GetFieldType(&top, "Equip_ItemList"), CResGFF::FIELD_LIST);
    // GetFieldType answers 0xFFFFFFFF for a field that does not exist: an empty item list is left
    // out, unlike the equipment list.
    EXPECT_EQ(gff.GetFieldType(&top, "ItemList"), 0xFFFFFFFFu);
    bool found = false;
    // The found flag is checked as well, because it separates a stored 255, the value for no
    // category, from a field that was never written.
    EXPECT_EQ(gff.GetByte(&top, "PaletteID", found), 255);
    EXPECT_TRUE(found);
    EXPECT_EQ(gff.GetFieldType(&top, "Comment"), CResGFF::FIELD_CEXOSTRING);
}

}  // namespace
