// The item fields of a GFF struct: the fields in writing order for every model
// type, the read defaults and quirks, and round trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "itemfixture.h"
#include "objects/item.h"

namespace {

using krtest::ItemTest;

// Checks which fields TKRItem writes to a GFF struct, in which order, and what it makes of
// incomplete or odd ones, all in memory without a file on disk. The base item's row gives the
// model type, which decides the part and colour fields between the common head and the property
// list. One test fills an item of each model type, compares the labels, then reads the struct back
// and compares the items. The other reads two sparse structs into the same item, so what the first
// read leaves behind matters to the second.
std::vector<std::string> Labels(CResGFF& gff, const CResStruct& s) {
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < gff.GetFieldCount(&s); ++i) labels.emplace_back(gff.GetFieldLabel(&s, i));
    return labels;
}

// Written for every model type, ahead of the part and colour fields. The labels are compared as a
// sequence, so the order here counts.
const std::vector<std::string> kHead = {"TemplateResRef", "BaseItem", "LocalizedName", "Description", "DescIdentified",
                                        "Tag",            "Charges",  "Cost",          "Stolen",      "StackSize",
                                        "Plot",           "AddCost",  "Identified",    "Cursed"};
const std::vector<std::string> kColours = {"Leather1Color", "Leather2Color", "Cloth1Color",
                                           "Cloth2Color",   "Metal1Color",   "Metal2Color"};

class ItemGffTest : public ItemTest {};

TEST_F(ItemGffTest, FieldsInOrderAndRoundTripForEveryModelType) {
    struct Case {
        int32_t baseItem;
        std::vector<std::string> modelFields;
    };
    // Armour writes its nineteen own part labels in place of the ModelPart ones, then the colours.
    std::vector<std::string> armour;
    for (int i = 0; i < 19; ++i) armour.emplace_back(ArmorPartLabel(i));
    armour.insert(armour.end(), kColours.begin(), kColours.end());
    std::vector<std::string> coloured = {"ModelPart1"};
    coloured.insert(coloured.end(), kColours.begin(), kColours.end());
    const Case cases[] = {{krtest::kRing, {"ModelPart1"}},
                          {krtest::kHelm, coloured},
                          {krtest::kBlade, {"ModelPart1", "ModelPart2", "ModelPart3"}},
                          {krtest::kArmour, armour}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseItem);
        TKRItem item;
        MakeItem(item, c.baseItem);
        // Different values for each part, 10 to 28 for armour, with colours from 30 to 35, so a
        // swapped or shifted field fails the comparison after reading.
        for (int i = 0; i < item.PartCount; ++i) item.Parts[i] = static_cast<uint8_t>(10 + i);
        if (item.HasColors())
            for (int i = 0; i < 6; ++i) item.Colors[i] = static_cast<uint8_t>(30 + i);
        item.TemplateResRef = CResRef("kr_item");
        item.Tag = CExoString("TAG");
        item.Charges = 7;
        item.Cost = 1234;
        item.StackSize = 9;
        item.Plot = 1;
        item.AddCost = -3;
        item.Cursed = 1;
        item.DescIdentified.StrRef = 42;
        KRItemPropertyDef property;
        property.PropertyName = 15;
        property.Subtype = 3;
        property.CostTable = 2;
        // More than a byte can hold: cut to eight bits it would come back as 44.
        property.CostValue = 300;
        property.Param1 = 4;
        property.Param1Value = 5;
        property.ChanceAppear = 60;
        item.AppendProperty(property);

        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "UTI ", "V3.2"));
        item.WriteGFF(gff, top);
        std::vector<std::string> expected = kHead;
        expected.insert(expected.end(), c.modelFields.begin(), c.modelFields.end());
        expected.push_back("PropertiesList");
        EXPECT_EQ(Labels(gff, top), expected);
        CResList list;
        ASSERT_TRUE(gff.GetList(&list, &top, "PropertiesList"));
        CResStruct element;
        ASSERT_TRUE(gff.GetListElement(&element, &list, 0));
        EXPECT_EQ(gff.GetStructID(&element), 0u);
        EXPECT_EQ(Labels(gff, element), (std::vector<std::string>{"PropertyName", "Subtype", "CostTable", "CostValue",
                                                                  "Param1", "Param1Value", "ChanceAppear"}));
        // The types are part of the format, since a field stored with another type is read as if
        // it were missing.
        EXPECT_EQ(gff.GetFieldType(&top, "Cost"), CResGFF::FIELD_DWORD);
        EXPECT_EQ(gff.GetFieldType(&top, "BaseItem"), CResGFF::FIELD_INT);
        EXPECT_EQ(gff.GetFieldType(&top, "StackSize"), CResGFF::FIELD_WORD);

        TKRItem back;
        back.ReadGFF(gff, top);
        // The labels above prove only names and order; the values are proved here.
        EXPECT_TRUE(back.Equals(item));
        // The count has no field of its own in the struct, so reading has to work it out from the
        // properties.
        EXPECT_EQ(back.Property15Count, 1);
    }
}

TEST_F(ItemGffTest, DefaultsAndReadQuirks) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTI ", "V3.2"));
    gff.SetInt(&top, krtest::kBlade, "BaseItem");
    gff.SetByte(&top, 205, "Plot");
    gff.SetWord(&top, 1, "Charges");  // of the wrong type: the default applies
    gff.SetByte(&top, 4, "ModelPart2");
    CResList list;
    ASSERT_TRUE(gff.AddList(&list, &top, "PropertiesList"));
    CResStruct element;
    // The unexpected id 7 does not keep the property from being read.
    ASSERT_TRUE(gff.AddListElement(&element, &list, 7));
    gff.SetWord(&element, 48, "PropertyName");
    gff.SetByte(&element, 3, "CostTable");
    ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
    gff.SetWord(&element, 15, "PropertyName");

    TKRItem item;
    // Gives the item colours that a read of a three-part item has to take away again.
    item.EnsureColors();
    item.ReadGFF(gff, top);
    EXPECT_EQ(item.StackSize, 1);
    EXPECT_EQ(item.Charges, 50);
    // The stored 205 comes back as 0, neither kept nor turned into 1.
    EXPECT_EQ(item.Plot, 0);
    // No field holds the model type; it comes from the blade's base item row.
    EXPECT_EQ(item.ModelType, 2);
    ASSERT_EQ(item.PartCount, 3);
    // Only the second part is in the file, so the first reads as 0.
    EXPECT_EQ(item.Parts[0], 0);
    EXPECT_EQ(item.Parts[1], 4);
    EXPECT_FALSE(item.HasColors());  // freed first, and a three-part item has none
    ASSERT_EQ(item.Properties.size(), 2u);
    // The file says 3, but the property named 48 comes back with cost table 24.
    EXPECT_EQ(item.Properties[0].CostTable, 24);
    // The second property stores nothing but its name, so these three values are the defaults of
    // missing fields.
    EXPECT_EQ(item.Properties[1].Subtype, 0xFFFF);
    EXPECT_EQ(item.Properties[1].Param1, 255);
    EXPECT_EQ(item.Properties[1].ChanceAppear, 100);
    EXPECT_EQ(item.Property15Count, 1);
    ASSERT_NE(item.Items, nullptr);

    // A base item the table lacks keeps the model type; the part bytes follow it.
    CResGFF other;
    ASSERT_TRUE(other.CreateFile(&top, "UTI ", "V3.2"));
    other.SetInt(&top, 999, "BaseItem");
    other.SetByte(&top, 6, "ModelPart1");
    other.SetByte(&top, 7, "ModelPart3");
    item.ReadGFF(other, top);
    EXPECT_EQ(item.BaseItem, 999);
    // Still 2 from the blade read before. It also makes the read look for three parts, without
    // which ModelPart3 would be passed over.
    EXPECT_EQ(item.ModelType, 2);
    ASSERT_EQ(item.PartCount, 3);
    EXPECT_EQ(item.Parts[0], 6);
    EXPECT_EQ(item.Parts[2], 7);
}

}  // namespace
