// Item and item generator blueprints: loading in either form, the category and
// comment rules, saving unchanged and byte-identical, and the palette reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>

#include "exobase/resgff.h"
#include "itemfixture.h"
#include "objects/itemtemplate.h"
#include "services/tlkstrings.h"

namespace {

using krtest::ItemTest;

// Binary mode keeps the bytes exactly as saved, with no newline translation, which the byte
// comparison depends on. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes small item and generator blueprints whose Tag tells which file a later load has picked.
class ItemTemplateTest : public ItemTest {
protected:
    // The resource type and the four-character file type are passed separately because they have
    // to agree: 2025 goes with "UTI " and 2024 with "BTI ". The category 4, the comment and the
    // name are the values that CategoryCommentAndName expects back.
    void WriteItem(const char* name, uint16_t type, const char* fileType, const char* tag) {
        krtest::BlueprintBuilder builder(fileType);
        builder.Gff().SetInt(&builder.Top(), krtest::kRing, "BaseItem");
        builder.String("Tag", tag);
        CExoLocString locName;
        // Stored under language 0, the same one that GetText asks for when the name is read back.
        locName.AddString(0, CExoString("Ring of Tests"), 0);
        builder.LocString("LocalizedName", locName).Byte("PaletteID", 4).String("Comment", "kept note");
        WriteBlueprint(builder, name, type);
    }
    void WriteGenerator(const char* name, uint16_t type, const char* fileType, const char* tag) {
        krtest::BlueprintBuilder builder(fileType);
        builder.String("Tag", tag).Byte("Value", 5);
        WriteBlueprint(builder, name, type);
    }
};

TEST_F(ItemTemplateTest, LoadInEitherForm) {
    // The same name in both forms with different tags, so the tag loaded shows which form was
    // preferred.
    WriteItem("both", 2025, "UTI ", "UT");
    WriteItem("both", 2024, "BTI ", "BT");
    WriteItem("oldonly", 2024, "BTI ", "OLD");
    // The resource exists under the current type but is no GFF file, so finding it succeeds and
    // reading it does not.
    WriteOverrideFile("broken.uti", "not a gff file at all");
    WriteGenerator("both", 2055, "UTG ", "UTG");
    WriteGenerator("both", 2054, "BTG ", "BTG");
    WriteGenerator("oldonly", 2054, "BTG ", "OLDG");
    struct Case {
        const char* resRef;
        int32_t type;
        bool loaded;
        const char* tag;
        int32_t resourceType;
    };
    // With type -1 the current form is tried first and the older one after it. If neither exists,
    // ResourceType keeps its earlier value, here 7. A type given by the caller is stored even when
    // the load fails, and the broken file leaves 2025 because that form was found before reading
    // failed.
    const Case items[] = {{"both", -1, true, "UT", 2025},       {"both", 2024, true, "BT", 2024},
                          {"oldonly", -1, true, "OLD", 2024},   {"missing", -1, false, "before", 7},
                          {"missing", 2025, false, "before", 2025}, {"broken", -1, false, "before", 2025}};
    for (const Case& c : items) {
        SCOPED_TRACE(testing::Message() << c.resRef << " " << c.type);
        TKRItemTemplate blueprint;
        // 7 is a marker that no blueprint here uses, so an untouched field can be told from one
        // that was set.
        blueprint.ResourceType = 7;
        blueprint.Tag = CExoString("before");
        EXPECT_EQ(blueprint.Load(c.resRef, c.type), c.loaded);
        EXPECT_STREQ(blueprint.Tag.Text(), c.tag);
        EXPECT_EQ(blueprint.ResourceType, c.resourceType);
        // The name is taken over whether or not the load succeeds, unlike the tag, which a failed
        // load leaves alone.
        EXPECT_EQ(krtest::NameOf(blueprint.TemplateResRef), c.resRef);
    }
    // Generators follow the same order of forms with their own pair of types, 2055 before 2054.
    const Case generators[] = {{"both", -1, true, "UTG", 2055},
                               {"both", 2054, true, "BTG", 2054},
                               {"oldonly", -1, true, "OLDG", 2054},
                               {"missing", -1, false, "before", 7},
                               {"missing", 2055, false, "before", 2055}};
    for (const Case& c : generators) {
        SCOPED_TRACE(testing::Message() << "generator " << c.resRef << " " << c.type);
        TKRItemGeneratorTemplate blueprint;
        blueprint.ResourceType = 7;
        blueprint.Tag = CExoString("before");
        EXPECT_EQ(blueprint.Load(c.resRef, c.type), c.loaded);
        EXPECT_STREQ(blueprint.Tag.Text(), c.tag);
        EXPECT_EQ(blueprint.ResourceType, c.resourceType);
        EXPECT_EQ(krtest::NameOf(blueprint.TemplateResRef), c.resRef);
    }
}

TEST_F(ItemTemplateTest, CategoryCommentAndName) {
    WriteItem("ring", 2025, "UTI ", "RING");
    // A blueprint with nothing but its base item, used to see what a second load does with absent
    // fields.
    krtest::BlueprintBuilder bare("UTI ");
    bare.Gff().SetInt(&bare.Top(), krtest::kRing, "BaseItem");
    WriteBlueprint(bare, "bare", 2025);

    TKRItemTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("ring", -1));
    EXPECT_EQ(blueprint.PaletteID, 4);
    EXPECT_STREQ(blueprint.Comment.Text(), "kept note");
    EXPECT_STREQ(blueprint.DisplayName.Text(), "Ring of Tests");
    EXPECT_TRUE(blueprint.AsItem() == &blueprint);
    EXPECT_EQ(blueprint.AsItemGenerator(), nullptr);
    EXPECT_EQ(blueprint.BuildModel(), nullptr);
    // Read again without those fields: no category, the comment and the name stay.
    ASSERT_TRUE(blueprint.Load("bare", -1));
    // 255 stands for no category. An absent PaletteID resets the field, while the comment and
    // display name survive from the earlier load, so reusing one object can carry old text over.
    EXPECT_EQ(blueprint.PaletteID, 255);
    EXPECT_STREQ(blueprint.Comment.Text(), "kept note");
    EXPECT_STREQ(blueprint.DisplayName.Text(), "Ring of Tests");

    KRItemPropertyDef property;
    property.PropertyName = 15;
    blueprint.AddProperty(property);
    // AddProperty keeps a running count of spell-casting properties, number 15, besides storing
    // the record.
    EXPECT_EQ(blueprint.Property15Count, 1);

    uint8_t category = 9;
    CExoLocString name;
    // Static, so category and name can be read without loading a whole blueprint.
    EXPECT_TRUE(TKRItemTemplate::ReadPaletteInfo("ring", category, name));
    EXPECT_EQ(category, 4);
    CExoString text;
    EXPECT_TRUE(name.GetText(0, text));
    EXPECT_STREQ(text.Text(), "Ring of Tests");
    // A missing category is not a failure: the call succeeds and reports 255.
    EXPECT_TRUE(TKRItemTemplate::ReadPaletteInfo("bare", category, name));
    EXPECT_EQ(category, 255);
    // Only the current form is tried; failure leaves the outputs alone.
    WriteItem("oldonly", 2024, "BTI ", "OLD");
    // Set back to 9 because the call before left 255; the final check could not otherwise show
    // that failed calls write nothing.
    category = 9;
    EXPECT_FALSE(TKRItemTemplate::ReadPaletteInfo("oldonly", category, name));
    EXPECT_FALSE(TKRItemTemplate::ReadPaletteInfo("missing", category, name));
    EXPECT_EQ(category, 9);
}

TEST_F(ItemTemplateTest, SavesTwiceIdenticallyWithoutChangingTheBlueprint) {
    // The inventory entries added below refer to these two blueprints by name, so both must exist
    // before the saves.
    for (const char* name : {"kr_arrow", "kr_bag"}) {
        krtest::BlueprintBuilder builder("UTI ");
        // The fourth character tells the two names apart: a for the arrow, b for the bag.
        builder.Gff().SetInt(&builder.Top(), name[3] == 'a' ? krtest::kArrow : krtest::kBag, "BaseItem");
        WriteBlueprint(builder, name, 2025);
    }
    TKRItemTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_arrow", -1));
    blueprint.ResourceType = 2024;  // read from the older form: saved in the current one
    blueprint.Comment = CExoString("note");
    blueprint.PaletteID = 3;
    // Inventory entries saved at scattered places: the file holds them packed, the
    // blueprint keeps its own layout.
    for (auto [name, x, y] : {std::tuple{"kr_bag", 5, 3}, std::tuple{"kr_arrow", 2, 2}}) {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(name);
        entry->x = static_cast<int16_t>(x);
        entry->y = static_cast<int16_t>(y);
        // The blueprint takes ownership of the entry, so entry is empty after the move.
        blueprint.Items->push_back(std::move(entry));
    }
    const std::string first = temp.HostPathOf("first.uti"), second = temp.HostPathOf("second.uti");
    ASSERT_TRUE(blueprint.SaveToFile(first.c_str()));
    ASSERT_TRUE(blueprint.SaveToFile(second.c_str()));
    const std::string bytes = ReadBytes(first);
    // Equal bytes show that the first save left nothing behind that alters the second.
    EXPECT_EQ(bytes, ReadBytes(second));
    // The first eight bytes of a GFF file are its type and version. UTI appears although
    // ResourceType was set to the older form.
    EXPECT_EQ(bytes.substr(0, 8), "UTI V3.2");
    EXPECT_STREQ(blueprint.Comment.Text(), "note");
    EXPECT_EQ((*blueprint.Items)[0]->x, 5);
    EXPECT_EQ((*blueprint.Items)[1]->y, 2);

    // The saved file lies outside the resource folders, so its bytes are copied to the override
    // folder, where Load can find them by name.
    WriteOverrideFile("saved.uti", bytes);
    TKRItemTemplate back;
    ASSERT_TRUE(back.Load("saved", -1));
    EXPECT_EQ(back.PaletteID, 3);
    EXPECT_STREQ(back.Comment.Text(), "note");
    ASSERT_EQ(back.Items->size(), 2u);
    // The bag was at column 5 in the blueprint and is at 0 in the file, since the save lays the
    // entries out afresh in list order; the arrow follows at column 2.
    EXPECT_EQ((*back.Items)[0]->x, 0);
    EXPECT_EQ((*back.Items)[1]->x, 2);

    // Without items no inventory list is written; a generator writes no category.
    TKRItemTemplate empty;
    const std::string plain = temp.HostPathOf("plain.uti");
    ASSERT_TRUE(empty.SaveToFile(plain.c_str()));
    WriteOverrideFile("plain.uti", ReadBytes(plain));
    CResGFF reread(2025, "UTI ", CResRef("plain"));
    CResStruct top;
    ASSERT_TRUE(reread.GetTopLevelStruct(&top));
    CResList list;
    // False means that the field is absent altogether, not that an empty list was written.
    EXPECT_FALSE(reread.GetList(&list, &top, "ItemList"));
    // The category is written as a byte even for a blueprint that was never loaded.
    EXPECT_EQ(reread.GetFieldType(&top, "PaletteID"), CResGFF::FIELD_BYTE);

    TKRItemGeneratorTemplate generator;
    generator.ResRefList = {CResRef("kr_arrow")};
    generator.Comment = CExoString("rig");
    const std::string utg = temp.HostPathOf("rig.utg");
    ASSERT_TRUE(generator.SaveToFile(utg.c_str()));
    const std::string utgBytes = ReadBytes(utg);
    EXPECT_EQ(utgBytes.substr(0, 8), "UTG V3.2");
    WriteOverrideFile("rig.utg", utgBytes);
    TKRItemGeneratorTemplate rig;
    ASSERT_TRUE(rig.Load("rig", -1));
    EXPECT_STREQ(rig.Comment.Text(), "rig");
    // The list survives the round trip through the file.
    ASSERT_EQ(rig.ResRefList.size(), 1u);
    CResGFF utgFile(2055, "UTG ", CResRef("rig"));
    ASSERT_TRUE(utgFile.GetTopLevelStruct(&top));
    // 0xFFFFFFFF is what GetFieldType gives for a label that does not exist. Top has just been set
    // again for this file, because a struct handle belongs to the file it was read from.
    EXPECT_EQ(utgFile.GetFieldType(&top, "PaletteID"), 0xFFFFFFFFu);
    EXPECT_EQ(utgFile.GetFieldType(&top, "Comment"), CResGFF::FIELD_CEXOSTRING);
}

}  // namespace
