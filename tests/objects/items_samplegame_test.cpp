// The base item table, the item property tables, the item and generator blueprints
// and an inventory over the built sample installation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/itemgenerator.h"
#include "objects/itemtemplate.h"
#include "objects/itemproperties.h"
#include "support/samplegamefixture.h"
#include "services/tlkstrings.h"

namespace {

// A resref holds up to 16 characters and need not end in a null when it is full, so the length is
// capped instead of relying on a terminator.
std::string NameOf(const CResRef& resRef) { return std::string(resRef.Text(), strnlen(resRef.Text(), 16)); }

// Opens the sample installation's key table and talk table and publishes the base items, so that
// the tests run on real game data instead of fixture tables.
class SampleItems : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        // The key table makes the installation's resources available, so it has to be added before
        // baseItems.Load looks for its table.
        ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
        g_pTlkTable = &talk;
        baseItems.Load();
        // The ammunition filter of the property tables reads the base items through this global,
        // not through a parameter.
        g_pBaseItemArray = &baseItems;
    }
    void TearDown() override {
        // Both globals point at members of this fixture, so they are cleared before the fixture
        // object and its members are destroyed.
        g_pBaseItemArray = nullptr;
        g_pTlkTable = nullptr;
    }
    CTlkTable talk;
    CKRBaseItemArray baseItems;
};

TEST_F(SampleItems, BaseItemRows) {
    // Row 49, the potion, is the highest row these tests use. This stops the test early if the
    // table is too short, before the unchecked pointers to rows 8 and 16 below.
    ASSERT_GT(baseItems.GetCount(), 49);
    const CKRBaseItem* blade = baseItems.GetBaseItem(0);
    ASSERT_NE(blade, nullptr);
    EXPECT_STREQ(blade->GetName().Text(), "Short Blade");
    EXPECT_EQ(blade->ModelType, 2);
    // The name is built from the item class, a letter for the part and the number padded to three
    // digits: part 0 gives B, part 2 gives T, and 11 becomes 011. An icon name puts an i in front.
    EXPECT_EQ(NameOf(blade->GetModelResRef(0, 11, 'm')), "w_sblade_B_011");
    EXPECT_EQ(NameOf(blade->GetIconResRef(2, 11, 'm')), "iw_sblade_T_011");
    EXPECT_EQ(blade->RangedWeapon, 0);  // "****"
    // 18 is the ammunition type that row 8 fires; the subtype filter test below relies on it to be
    // left with arrows.
    EXPECT_EQ(baseItems.GetBaseItem(8)->RangedWeapon, 18);
    EXPECT_EQ(baseItems.GetBaseItem(16)->RequiredFeatCount(), 2);
    // The count is one past the last row, so this checks the upper bound: null is returned instead
    // of a pointer beyond the array.
    EXPECT_EQ(baseItems.GetBaseItem(baseItems.GetCount()), nullptr);
}

TEST_F(SampleItems, PropertyTables) {
    ItemPropertiesArray tables;
    CExoString name;
    // A blade (column 0) may be enhanced but cast no spell; a potion (column 8) the other way.
    EXPECT_TRUE(tables.GetPropertyName(0, baseItems.GetBaseItem(0)->PropColumn, name));
    EXPECT_STREQ(name.Text(), "Enhancement Bonus");
    // The base item supplies its own PropColumn, so the same property can be allowed for one item
    // and refused for another.
    EXPECT_FALSE(tables.GetPropertyName(15, baseItems.GetBaseItem(0)->PropColumn, name));
    EXPECT_TRUE(tables.GetPropertyName(15, baseItems.GetBaseItem(49)->PropColumn, name));
    EXPECT_STREQ(name.Text(), "Cast Spell");

    // Potions, wands and anything else offer their own spells.
    struct Case {
        int32_t baseItem;
        std::vector<std::string> spells;
    };
    // The lists follow the row order of the spell table. Quickstep is offered to potions alone,
    // while Spark and Ember Storm are missing there.
    const Case cases[] = {
        {ItemPropertiesArray::kPotionBaseItem, {"Mend", "Stone Skin", "Quickstep"}},
        {ItemPropertiesArray::kWandBaseItem, {"Mend", "Spark", "Ember Storm"}},
        {0, {"Mend", "Spark", "Stone Skin", "Ember Storm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseItem);
        tables.BaseItem = c.baseItem;
        ASSERT_TRUE(tables.LoadSubtypeTable(15));
        std::vector<std::string> spells;
        // GetSubtypeCount counts rows and takes no account of the filter, so the whole range is
        // walked and GetSubtypeName decides which rows are offered.
        for (int32_t row = 0; row < tables.GetSubtypeCount(); ++row)
            if (tables.GetSubtypeName(row, name)) spells.push_back(name.Text());
        EXPECT_EQ(spells, c.spells);
    }
    // A long bow fires arrows only.
    tables.BaseItem = 8;
    ASSERT_TRUE(tables.LoadSubtypeTable(2));
    std::vector<std::string> ammunition;
    for (int32_t row = 0; row < tables.GetSubtypeCount(); ++row)
        if (tables.GetSubtypeName(row, name)) ammunition.push_back(name.Text());
    EXPECT_EQ(ammunition, (std::vector<std::string>{"Arrows"}));

    // Damage has no subtype, hence 0xFFFF. The parameter table then comes from the definition, and
    // 2 is the row in its value table.
    EXPECT_TRUE(tables.GetParamValueName(1, 0xFFFF, 2, 1, name));
    EXPECT_STREQ(name.Text(), "Slashing");
    // 255 is the no-value mark, so its text does not come from a row of the value table.
    EXPECT_TRUE(tables.GetParamValueName(1, 0xFFFF, 255, 1, name));
    EXPECT_STREQ(name.Text(), "None");
    int32_t paramTable = -1;
    // The index must have been found before it is used as a row below; the -1 it starts with is
    // not a valid one.
    ASSERT_TRUE(tables.GetParamTableIndex(1, 0xFFFF, 1, paramTable));
    EXPECT_TRUE(tables.GetParamTableName(paramTable, name));
    EXPECT_STREQ(name.Text(), "Damage Type");

    // +2 enhancement: 1 x 4; 1d4 damage: 1 x 1.5; unlimited bolts: 1 x 1.
    KRItemPropertyDef enhancement;
    enhancement.PropertyName = 0;
    enhancement.CostTable = 1;
    enhancement.CostValue = 2;
    EXPECT_FLOAT_EQ(tables.GetPropertyCost(enhancement), 4.0f);
    KRItemPropertyDef damage;
    damage.PropertyName = 1;
    damage.CostTable = 2;
    damage.CostValue = 3;
    EXPECT_FLOAT_EQ(tables.GetPropertyCost(damage), 1.5f);
    KRItemPropertyDef bolts;
    // The cost fields stay at their defaults. The base cost comes from subtype row 1, because the
    // subtype is what sets one kind of ammunition apart from another.
    bolts.PropertyName = 2;
    bolts.Subtype = 1;
    EXPECT_FLOAT_EQ(tables.GetPropertyCost(bolts), 1.0f);

    // Mend unlimited (6 x 20) and Spark single use (1 x 15): 120 + ceil(11.25).
    KRItemPropertyDef mend;
    mend.PropertyName = 15;
    mend.Subtype = 0;
    mend.CostTable = 3;
    mend.CostValue = 2;
    // The copy keeps the property and its cost table, so the two records differ in the spell and
    // in the row for the number of uses.
    KRItemPropertyDef spark = mend;
    spark.Subtype = 1;
    spark.CostValue = 0;
    // The cheaper spell goes in first to show that order does not matter: 120 still counts in
    // full, and 15 at three quarters is 11.25, rounded up to 12, which makes 132.
    tables.AddPropertyCost(spark);
    tables.AddPropertyCost(mend);
    EXPECT_EQ(tables.GetTotalCost(), 132);
}

TEST_F(SampleItems, GeneratorBlueprint) {
    CResGFF gff(2055, "UTG ", CResRef("kr_rig_common"));
    ASSERT_TRUE(gff.IsLoaded());
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    TKRItemGenerator generator;
    generator.ReadGFF(gff, top);
    EXPECT_EQ(NameOf(generator.TemplateResRef), "kr_rig_common");
    EXPECT_STREQ(generator.Tag.Text(), "KR_RIG_COMMON");
    EXPECT_EQ(generator.LocName.StrRef, 90680u);
    EXPECT_EQ(generator.Scale, 1);
    EXPECT_EQ(generator.Value, 3);
    // Fatal on a wrong size, because the first entry is read by index further down.
    ASSERT_EQ(generator.ResRefList.size(), 2u);
    for (const CResRef& item : generator.ResRefList) {
        SCOPED_TRACE(NameOf(item));
        // 2025 is the current item blueprint type, so this proves that the generator's entries
        // lead to items that really exist in the installation.
        EXPECT_TRUE(g_pExoResMan->Exists(item, 2025));
    }
    EXPECT_EQ(NameOf(generator.ResRefList[0]), "kr_amulet001");
}

TEST_F(SampleItems, ItemBlueprintsAndTheirValue) {
    TKRItemTemplate blade;
    // -1 leaves the choice of resource type to Load; the check that follows shows it found the
    // current form, 2025.
    ASSERT_TRUE(blade.Load("kr_blade001", -1));
    EXPECT_EQ(blade.ResourceType, 2025);
    EXPECT_EQ(blade.ModelType, 2);
    // Stops the test unless there are three parts, since Parts[2] is read next.
    ASSERT_EQ(blade.PartCount, 3);
    EXPECT_EQ(blade.Parts[2], 11);
    EXPECT_EQ(blade.PaletteID, 1);
    EXPECT_STREQ(blade.DisplayName.Text(), "Traveller's Blade");
    // Joins the blueprint and the base item table: the model name built from row 0 and the
    // blueprint's part number must exist as a model resource, type 2002.
    EXPECT_TRUE(g_pExoResMan->Exists(baseItems.GetBaseItem(0)->GetModelResRef(2, blade.Parts[2], 'm'), 2002));
    EXPECT_EQ(blade.CalculateCost(), 10);  // its one property is of an unused kind and costs nothing

    // The armour's torso row gives armour class 3; the other body parts add their rows' costs.
    TKRItemTemplate armour;
    ASSERT_TRUE(armour.Load("kr_armour001", -1));
    EXPECT_EQ(armour.ModelType, 3);
    EXPECT_EQ(armour.GetArmorClass(), 3);
    EXPECT_EQ(armour.CalculateCost(), 25 + 5 + 14);
    uint8_t hidden[19];
    // Row 1 of the robe data hides part 2 but leaves part 7 visible. The two outputs that are not
    // wanted are passed as null.
    GetRobeHiddenParts(1, hidden, nullptr, nullptr);
    EXPECT_EQ(hidden[2], 1);
    EXPECT_EQ(hidden[7], 0);

    // The chest names the amulet at its first cell.
    CResGFF chest(2044, "UTP ", CResRef("kr_chest001"));
    ASSERT_TRUE(chest.IsLoaded());
    CResStruct top;
    ASSERT_TRUE(chest.GetTopLevelStruct(&top));
    // The container has to be told that it belongs to a placeable and that the data is in
    // blueprint form, because the lists are read straight from the chest's file here.
    TKRContainer inventory(TKRContainer::kPlaceable, TKRContainer::kBlueprintForm);
    inventory.ReadBlueprintLists(chest, top, CResRef("kr_chest001"));
    // Must hold before the first entry and its ResRef pointer are followed below.
    ASSERT_EQ(inventory.Items->size(), 1u);
    EXPECT_EQ(NameOf(*(*inventory.Items)[0]->ResRef), "kr_amulet001");

    TKRItemGeneratorTemplate rig;
    ASSERT_TRUE(rig.Load("kr_rig_common", -1));
    EXPECT_STREQ(rig.Comment.Text(), "A random item generator.");
    EXPECT_EQ(rig.ResRefList.size(), 2u);
}

}  // namespace
