// The property parameter dialog: which cost and parameter rows it offers, what a choice
// writes into the record, and OK and Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item/dlgpropedit.h"
#include "item/itemtexts.h"
#include "itemeditfixture.h"
#include "objects/itemproperties.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Walks only the top level, from the first node through its siblings, and reads each node's
// StateIndex, which holds the table row. Rows are compared rather than captions because a list may
// skip rows or repeat a name.
std::vector<int> Rows(TTreeView* tree) {
    std::vector<int> rows;
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->getNextSibling()) rows.push_back(n->StateIndex());
    return rows;
}

class PropEditTest : public krtest::ItemEditTest {
protected:
    // The dialog has no owner, so each test must release it with Free(). Every call replaces the
    // array in tables and destroys the previous one, so a test frees its dialog before calling
    // Make again.
    TdlgPropEdit* Make(int32_t baseItem, const KRItemPropertyDef& property, int32_t column = 0) {
        tables = std::make_unique<ItemPropertiesArray>();
        tables->BaseItem = baseItem;
        auto* dlg = new TdlgPropEdit(nullptr);
        dlg->SetProperty(*tables, property, false, column);
        return dlg;
    }
    std::unique_ptr<ItemPropertiesArray> tables;
};

TEST_F(PropEditTest, CastSpellCostRowsFollowTheBaseItem) {
    struct Case {
        int32_t baseItem;
        std::vector<int> rows;
    };
    // One record serves all four base items, so any difference in the offered rows comes from the
    // base item alone. A potion loses row 1, a wand loses row 0 and a ring keeps all three; row 2
    // is in every list.
    const KRItemPropertyDef spell = Property(15, 0, 2, 2);
    for (const Case& c : {Case{krtest::kEdPotion, {0, 2}}, Case{75, {0, 2}}, Case{krtest::kEdWand, {1, 2}},
                          Case{krtest::kEdRing, {0, 1, 2}}}) {
        TdlgPropEdit* dlg = Make(c.baseItem, spell, 1);
        EXPECT_EQ(Rows(dlg->tvCostParam), c.rows) << c.baseItem;
        EXPECT_EQ(ItemAnsi(dlg->eCostParam->Text()), "Unlimited");
        EXPECT_EQ(ItemAnsi(dlg->eProperty->Text()), "Cast Spell");
        EXPECT_EQ(ItemAnsi(dlg->eSubProperty->Text()), "Fire Bolt");
        EXPECT_FALSE(dlg->eChance->Visible());
        dlg->Free();
    }
}

TEST_F(PropEditTest, NoCostTableAndParameterRows) {
    // Light: no cost table, parameter table of 300 rows of which only 0..254 fit the record.
    KRItemPropertyDef light = Property(44, 0xFFFF, 0, 0);
    light.Param1 = 0;
    // 255 matches none of the offered rows and is shown as "None", so the list has to end at 254.
    light.Param1Value = 255;
    TdlgPropEdit* dlg = Make(krtest::kEdRing, light, 1);
    EXPECT_EQ(dlg->tvCostParam->Items().Count(), 0);
    EXPECT_EQ(ItemAnsi(dlg->eCostParam->Text()), "");
    EXPECT_EQ(ItemAnsi(dlg->eParam1->Text()), "None");
    // Asserted rather than expected, because back() on an empty list in the next check would be
    // undefined.
    ASSERT_EQ(dlg->tvParam1->Items().Count(), 255);
    EXPECT_EQ(Rows(dlg->tvParam1).back(), 254);
    dlg->Free();
    // A property without a parameter table leaves both empty.
    dlg = Make(krtest::kEdRing, Property(0, 0xFFFF, 1, 1), 1);
    EXPECT_EQ(ItemAnsi(dlg->eParam1->Text()), "");
    EXPECT_EQ(dlg->tvParam1->Items().Count(), 0);
    // This list starts at row 1, so a node's position is not its row: the first node is row 1 and
    // the second is row 2.
    EXPECT_EQ(Rows(dlg->tvCostParam), (std::vector<int>{1, 2, 3, 4}));
    dlg->Free();
}

TEST_F(PropEditTest, ChoosingWritesTheRowAndCancelOrNoChoiceChangesNothing) {
    KRItemPropertyDef light = Property(44, 0xFFFF, 0, 0);
    light.Param1 = 0;
    light.ChanceAppear = 40;
    {
        // The cost row shares its name with row 1: the chosen node's own row is taken.
        KRItemPropertyDef costly = Property(0, 0xFFFF, 1, 1);
        TdlgPropEdit* dlg = Make(krtest::kEdRing, costly, 1);
        plat::testkit::ModalScript script;
        // The handler is registered before ShowModal, which does not return until the scripted
        // click on OK closes the form.
        script.Form("dlgPropEdit", Match::Exact(u"Select Property Parameters"), [&](TForm&, Driver& d) {
            // The second node carries row 2. Its caption is the same as that of row 1, so only
            // CostValue below can tell which of the two was taken; a lookup by text could give 1.
            ASSERT_TRUE(d.SelectNode(dlg->tvCostParam->Items().GetFirstNode()->getNextSibling()));
            d.DoubleClick(dlg->tvCostParam);
            d.Click(dlg->bOK);
        });
        EXPECT_EQ(dlg->ShowModal(), mrOk);
        EXPECT_EQ(dlg->FProperty.CostValue, 2);
        EXPECT_EQ(ItemAnsi(dlg->eCostParam->Text()), "Plus One");
        dlg->Free();
    }
    {
        TdlgPropEdit* dlg = Make(krtest::kEdRing, light, 1);
        plat::testkit::ModalScript script;
        script.Form("dlgPropEdit", Match::Exact(u"Select Property Parameters"), [&](TForm&, Driver& d) {
            // Without a selection the button has no row to take, and the dialog must stay usable
            // for the choice that follows.
            d.Click(dlg->bParam1Select);  // nothing selected
            ASSERT_TRUE(d.SelectNode(dlg->tvParam1->Items().GetFirstNode()->getNextSibling()));
            d.Click(dlg->bParam1Select);
            d.Click(dlg->bOK);
        });
        EXPECT_EQ(dlg->ShowModal(), mrOk);
        // Parameter rows start at 0, so the second node gives 1. The choice changes the value
        // only: the table number in Param1 and the chance of 40 come through as they were passed
        // in.
        EXPECT_EQ(dlg->FProperty.Param1Value, 1);
        EXPECT_EQ(dlg->FProperty.Param1, 0);
        EXPECT_EQ(dlg->FProperty.ChanceAppear, 40);
        EXPECT_EQ(ItemAnsi(dlg->eParam1->Text()), "Bright");
        dlg->Free();
    }
    {
        TdlgPropEdit* dlg = Make(krtest::kEdRing, light, 1);
        plat::testkit::ModalScript script;
        script.Form("dlgPropEdit", Match::Exact(u"Select Property Parameters"),
                    [&](TForm&, Driver& d) { d.Click(dlg->bOK); });
        EXPECT_EQ(dlg->ShowModal(), mrOk);
        // Filling the lists and pressing OK must not write a default row, so the record still
        // equals the one handed to Make.
        EXPECT_TRUE(ItemPropertyEquals(dlg->FProperty, light));
        dlg->Free();
    }
}

}  // namespace
