// Random item generator data: its GFF fields read from a hand-laid file, the list
// cases of reading, and a written struct checked field by field and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "objects/itemgenerator.h"
#include "support/gffimage.h"
#include "support/objectmodelfixture.h"

namespace {

// Checks how TKRItemGenerator is read from and written to GFF data. The input is either laid out
// table by table with GffImage, for files with faulty or odd contents, or built with
// BlueprintBuilder. It goes into the override folder, Open loads it into `gff` and points `top` at
// its top-level struct, and ReadGFF takes both. The fixture holds one open file at a time, so a
// test that opens several resets `gff` before it writes the next one.
constexpr uint16_t kUtgType = 2055;

// The length is capped at 16, so a name that fills the whole resref needs no terminator after it.
std::string NameOf(const CResRef& resRef) { return std::string(resRef.Text(), strnlen(resRef.Text(), 16)); }

// Keeps order and empty names, so one comparison covers the length, order and content of the list.
std::vector<std::string> Names(const TKRItemGenerator& generator) {
    std::vector<std::string> names;
    for (const CResRef& resRef : generator.ResRefList) names.push_back(NameOf(resRef));
    return names;
}

// A resref is stored as a length byte and the characters without a terminator: "kr_a" becomes 4,
// 'k', 'r', '_', 'a'. Nothing is cut at 16 characters, which the test of over-long names relies
// on.
std::vector<uint8_t> ResRefData(const std::string& name) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

class ItemGeneratorTest : public krtest::ObjectModelTest {
protected:
    // The open file is released before the base fixture is taken down, the reverse of the order in
    // which they came up.
    void TearDown() override {
        gff.reset();
        ObjectModelTest::TearDown();
    }
    // Opens OVERRIDE:<name>.utg into `gff` and its top-level struct.
    void Open(const char* name) {
        // The new CResGFF is built before the assignment destroys the old one, so a caller with a
        // file still open resets `gff` first.
        gff = std::make_unique<CResGFF>(kUtgType, "UTG ", CResRef(name));
        ASSERT_TRUE(gff->IsLoaded());
        ASSERT_TRUE(gff->GetTopLevelStruct(&top));
    }
    std::unique_ptr<CResGFF> gff;
    CResStruct top;
};

// Laid out by hand: "Scale" of the wrong type, no "Value", and a list whose second element
// lacks "ResRefElement" and whose third has an unexpected struct id.
TEST_F(ItemGeneratorTest, ReadsAHandLaidFile) {
    krtest::GffImage image;
    image.fileType = "UTG ";
    const uint32_t lResRef = image.Label("ResRef"), lLocName = image.Label("LocName"), lTag = image.Label("Tag"),
                   lScale = image.Label("Scale"), lList = image.Label("ResRefList"),
                   lElement = image.Label("ResRefElement"), lOther = image.Label("Other");
    // A localised string starts with the number of bytes that follow it: 8, for the StrRef and the
    // count of embedded strings at four bytes each.
    std::vector<uint8_t> locString;
    krtest::AppendU32(locString, 8);
    krtest::AppendU32(locString, 90680);
    krtest::AppendU32(locString, 0);
    // Each row is type, label and value. The WORD holds its value in the row, while the other rows
    // hold the position of data stored elsewhere. Rows 0 to 4 belong to the top-level struct and
    // rows 5 to 7 to one list element each. The list data is the count 3 followed by the struct
    // indices 1, 2 and 3.
    image.fields = {
        {CResGFF::FIELD_RESREF, lResRef, image.Data(ResRefData("kr_gen"))},
        {CResGFF::FIELD_CEXOLOCSTRING, lLocName, image.Data(locString)},
        {CResGFF::FIELD_CEXOSTRING, lTag, image.DataU32Prefixed("KR_GEN")},
        {CResGFF::FIELD_WORD, lScale, 1},
        {CResGFF::FIELD_LIST, lList, krtest::GffImage::Words(image.listIndices, {3, 1, 2, 3})},
        {CResGFF::FIELD_RESREF, lElement, image.Data(ResRefData("kr_a"))},
        {CResGFF::FIELD_RESREF, lOther, image.Data(ResRefData("kr_x"))},
        {CResGFF::FIELD_RESREF, lElement, image.Data(ResRefData("kr_c"))},
    };
    // Each row is struct id, field reference and field count. With one field the reference is the
    // field's own index, so {1, 5, 1} is a struct of id 1 holding field 5; with more it is a
    // position in the field index table.
    image.structs = {
        {0xFFFFFFFF, krtest::GffImage::Words(image.fieldIndices, {0, 1, 2, 3, 4}), 5},
        {1, 5, 1},
        {1, 6, 1},
        {7, 7, 1},
    };
    const std::vector<uint8_t> bytes = image.Bytes();
    WriteOverrideFile("handmade.utg", std::string(bytes.begin(), bytes.end()));
    Open("handmade");

    TKRItemGenerator generator;
    // Values that are neither in the file nor defaults, so a field that the read leaves alone
    // would show.
    generator.Scale = 9;
    generator.Value = 9;
    generator.ResRefList = {CResRef("old")};
    generator.ReadGFF(*gff, top);
    EXPECT_EQ(NameOf(generator.TemplateResRef), "kr_gen");
    EXPECT_EQ(generator.LocName.StrRef, 90680u);
    EXPECT_STREQ(generator.Tag.Text(), "KR_GEN");
    // The file has a 1 here, but as a WORD, so the result is the default 0 and neither 1 nor the
    // earlier 9. The absent Value goes from 9 to its default 2 in the same way.
    EXPECT_EQ(generator.Scale, 0);
    EXPECT_EQ(generator.Value, 2);
    // "kr_x" sits under another label and its element adds no name, not even an empty one. The
    // struct id 7 does not matter, so "kr_c" is kept.
    EXPECT_EQ(Names(generator), (std::vector<std::string>{"kr_a", "kr_c"}));
}

// The list differs from the scalar fields: when it is absent or of another type, the names already
// held stay, where a scalar would take its default.
TEST_F(ItemGeneratorTest, WithoutAListTheListStays) {
    struct Case {
        const char* what;
        bool list;          // a "ResRefList" list with one element
        bool byteField;     // a BYTE labelled "ResRefList"
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no list", false, false, {"kept1", "kept2"}},
        {"not a list", false, true, {"kept1", "kept2"}},
        {"a list", true, false, {"fresh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        krtest::BlueprintBuilder builder("UTG ");
        builder.Byte("Scale", 1).Byte("Value", 5);
        if (c.byteField) builder.Byte("ResRefList", 1);
        if (c.list) {
            CResList list;
            CResStruct element;
            ASSERT_TRUE(builder.Gff().AddList(&list, &builder.Top(), "ResRefList"));
            ASSERT_TRUE(builder.Gff().AddListElement(&element, &list, 1));
            builder.Gff().SetResRef(&element, CResRef("fresh"), "ResRefElement");
        }
        // Each round reuses the same resource name, so the file of the round before is closed
        // before it is overwritten.
        gff.reset();
        WriteBlueprint(builder, "listcase", kUtgType);
        Open("listcase");
        TKRItemGenerator generator;
        generator.ResRefList = {CResRef("kept1"), CResRef("kept2")};
        generator.ReadGFF(*gff, top);
        EXPECT_EQ(generator.Scale, 1);
        EXPECT_EQ(generator.Value, 5);
        EXPECT_EQ(Names(generator), c.expected);
    }
}

TEST_F(ItemGeneratorTest, WritesEveryFieldInOrderAndReadsBack) {
    TKRItemGenerator generator;
    EXPECT_EQ(generator.Scale, 0);
    EXPECT_EQ(generator.Value, 2);
    EXPECT_TRUE(generator.ResRefList.empty());
    generator.TemplateResRef = CResRef("kr_rig_test");
    generator.LocName.StrRef = 90680;
    generator.Tag = "RIG";
    generator.Scale = 1;
    generator.Value = 4;
    // The empty name in the middle shows that neither writing nor reading drops it; only an
    // element without a readable name is skipped.
    generator.ResRefList = {CResRef("kr_blade001"), CResRef(""), CResRef("kr_amulet001")};

    krtest::BlueprintBuilder builder("UTG ");
    generator.WriteGFF(builder.Gff(), builder.Top());
    WriteBlueprint(builder, "written", kUtgType);
    Open("written");

    struct Field {
        const char* label;
        uint32_t type;
    };
    const Field fields[] = {
        {"ResRef", CResGFF::FIELD_RESREF}, {"LocName", CResGFF::FIELD_CEXOLOCSTRING},
        {"Tag", CResGFF::FIELD_CEXOSTRING}, {"Scale", CResGFF::FIELD_BYTE},
        {"Value", CResGFF::FIELD_BYTE},    {"ResRefList", CResGFF::FIELD_LIST},
    };
    // The exact count rules out extra fields that the loop below would not notice.
    ASSERT_EQ(gff->GetFieldCount(&top), std::size(fields));
    for (uint32_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(fields[i].label);
        EXPECT_STREQ(gff->GetFieldLabel(&top, i), fields[i].label);
        // With a null label the field is chosen by its index.
        EXPECT_EQ(gff->GetFieldType(&top, nullptr, i), fields[i].type);
    }
    CResList list;
    ASSERT_TRUE(gff->GetList(&list, &top, "ResRefList"));
    ASSERT_EQ(gff->GetListCount(&list), 3u);  // the empty resref too
    for (uint32_t i = 0; i < 3; ++i) {
        CResStruct element;
        ASSERT_TRUE(gff->GetListElement(&element, &list, i));
        EXPECT_EQ(gff->GetStructID(&element), 1u);
        ASSERT_EQ(gff->GetFieldCount(&element), 1u);
        EXPECT_STREQ(gff->GetFieldLabel(&element, 0), "ResRefElement");
    }

    TKRItemGenerator copy;
    copy.ReadGFF(*gff, top);
    EXPECT_EQ(NameOf(copy.TemplateResRef), "kr_rig_test");
    EXPECT_EQ(copy.LocName.StrRef, 90680u);
    EXPECT_STREQ(copy.Tag.Text(), "RIG");
    EXPECT_EQ(copy.Scale, 1);
    EXPECT_EQ(copy.Value, 4);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"kr_blade001", "", "kr_amulet001"}));

    // An empty list is written too, and reading it empties a filled list.
    TKRItemGenerator empty;
    krtest::BlueprintBuilder emptyBuilder("UTG ");
    empty.WriteGFF(emptyBuilder.Gff(), emptyBuilder.Top());
    gff.reset();
    WriteBlueprint(emptyBuilder, "emptylist", kUtgType);
    Open("emptylist");
    ASSERT_TRUE(gff->GetList(&list, &top, "ResRefList"));
    EXPECT_EQ(gff->GetListCount(&list), 0u);
    // `copy` still holds three names, so it is this read that empties it: a list that is present
    // with no elements clears, while an absent one would not.
    copy.ReadGFF(*gff, top);
    EXPECT_TRUE(copy.ResRefList.empty());
    // The 4 gives way to the 2 that `empty` wrote as its own starting value.
    EXPECT_EQ(copy.Value, 2);
    copy.ClearResRefs();
    EXPECT_TRUE(copy.ResRefList.empty());
}

// Outside files may carry names past the 16 characters of a resref and lists of any length: the
// GFF layer reads an over-long resref as missing, so the name takes its default and the element
// is skipped, and every other element is read in order.
TEST_F(ItemGeneratorTest, OverlongNamesAreMissingAndLongListsReadWhole) {
    krtest::GffImage image;
    image.fileType = "UTG ";
    const uint32_t lResRef = image.Label("ResRef"), lList = image.Label("ResRefList"),
                   lElement = image.Label("ResRefElement");
    // The two long names take 25 and 29 characters, and only "kr_blade001" fits in 16.
    image.fields = {
        {CResGFF::FIELD_RESREF, lResRef, image.Data(ResRefData("kr_generator_of_long_name"))},
        {CResGFF::FIELD_LIST, lList, krtest::GffImage::Words(image.listIndices, {2, 1, 2})},
        {CResGFF::FIELD_RESREF, lElement, image.Data(ResRefData("kr_blade_far_too_long_to_keep"))},
        {CResGFF::FIELD_RESREF, lElement, image.Data(ResRefData("kr_blade001"))},
    };
    image.structs = {
        {0xFFFFFFFF, krtest::GffImage::Words(image.fieldIndices, {0, 1}), 2},
        {1, 2, 1},
        {1, 3, 1},
    };
    const std::vector<uint8_t> bytes = image.Bytes();
    WriteOverrideFile("longnames.utg", std::string(bytes.begin(), bytes.end()));
    Open("longnames");
    TKRItemGenerator generator;
    generator.TemplateResRef = CResRef("before");
    generator.ReadGFF(*gff, top);
    // The result is neither "before" nor the first 16 characters of the stored name.
    EXPECT_EQ(NameOf(generator.TemplateResRef), "");
    EXPECT_EQ(Names(generator), (std::vector<std::string>{"kr_blade001"}));

    constexpr int kCount = 4000;
    krtest::BlueprintBuilder builder("UTG ");
    CResList list;
    ASSERT_TRUE(builder.Gff().AddList(&list, &builder.Top(), "ResRefList"));
    for (int i = 0; i < kCount; ++i) {
        CResStruct element;
        ASSERT_TRUE(builder.Gff().AddListElement(&element, &list, 1));
        builder.Gff().SetResRef(&element, CResRef(("kr_" + std::to_string(i)).c_str()), "ResRefElement");
    }
    gff.reset();
    WriteBlueprint(builder, "longlist", kUtgType);
    Open("longlist");
    // The generator still holds "kr_blade001" from the first file, so a size of exactly 4000 also
    // shows that the list was replaced and not extended.
    generator.ReadGFF(*gff, top);
    ASSERT_EQ(generator.ResRefList.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(NameOf(generator.ResRefList.front()), "kr_0");
    EXPECT_EQ(NameOf(generator.ResRefList.back()), "kr_3999");
}

}  // namespace
