// The inventory editor over the running main window on the sample module, opened on working
// copies of the wayfarer and of the sample store as their property dialogs open it: blueprints
// dragged in from the copies of the main window's item palettes, equipped and stocked, OK
// changing the caller's container and store, Cancel leaving them; "New" making a blueprint with
// the item wizard, which the main window's custom palette files and the dialog's copy selects;
// the two layouts saved as pictures (InventoryEditorInFrameUnderXvfb).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette/palettedata.h"
#include "item/dlgchooser.h"
#include "item/dlginventory.h"
#include "item/dlgitemwizard.h"
#include "item/itemdialoghost.h"
#include "item/itemtexts.h"
#include "modulefixture.h"
#include "objects/creaturetemplate.h"
#include "objects/storetemplate.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The copied string is kept in a variable because Text() points into it. A null text becomes an
// empty string, as a std::string must not be built from a null pointer.
std::string ResName(const CResRef& resRef) {
    const CExoString text = resRef.CopyToString();
    return text.Text() ? text.Text() : "";
}

// GetNext goes through the whole tree, children included, so a blueprint inside closed categories
// is found too. The first node with the label wins; without a match the result is null.
TTreeNode* FindTreeNode(TTreeView* tree, const std::string& label) {
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (ItemAnsi(n->Text()) == label) return n;
    return nullptr;
}

class InventoryInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        StartShownWithSampleModule();
    }
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    // Drags a blueprint from the standard palette onto a control. The page has to be active and
    // the node scrolled into view before its row is measured, or the mouse would start in the
    // wrong place. The drag starts halfway down the row: with a top of 40 and a bottom of 56, at
    // 48. An unknown caption fails the test but ends only this helper.
    static void DragFromPalette(Driver& d, TdlgInventory* dialog, const char* caption, TControl* target) {
        TTreeNode* node = FindTreeNode(dialog->tvItems, caption);
        ASSERT_NE(node, nullptr) << caption;
        dialog->pcPalettes->SetActivePage(dialog->tsStandardPalette);
        node->MakeVisible();
        const TRect row = dialog->tvItems->NodeRect(node);
        d.Drag(dialog->tvItems, {row.Left + 30, (row.Top + row.Bottom) / 2}, target, {20, 12});
    }
    // Gives the name of the blueprint in an equipment slot, or an empty text when the slot holds
    // no item or an item without a blueprint. In the tests below the helmet is in slot 0 and the
    // blade in slot 4.
    static std::string Slot(const TKRContainer& container, int slot) {
        const auto& entry = (*container.Equipment)[slot];
        return entry && entry->ResRef ? ResName(*entry->ResRef) : "";
    }
};

TEST_F(InventoryInFrame, TheWayfarersHelmetIsEquippedOnOkAndNotOnCancel) {
    ASSERT_EQ(g_pItemDialogHost, static_cast<ItemDialogHost*>(frame));
    TKRCreatureTemplate wayfarer;
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    ASSERT_EQ(Slot(wayfarer, 0), "");
    // Cancel comes first because it must leave the helmet slot empty, which is the state the OK
    // pass starts from. The other way round, the check during the second pass that the creature is
    // still bare-headed would fail.
    for (const bool ok : {false, true}) {
        std::vector<uint16_t> feats;
        auto* dialog = new TdlgInventory(frame, false, TdlgInventory::kCreature, 'm', nullptr, nullptr, &wayfarer);
        dialog->SetSizeCategory(2);
        dialog->SetFeatList(&feats);
        dialog->SetModelLetter('P');
        ModalScript script;
        script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
            // The copies of the main window's item palettes.
            EXPECT_NE(FindTreeNode(dialog->tvItems, "Traveller's Blade"), nullptr);
            EXPECT_NE(FindTreeNode(dialog->tvItems, "Open Helm"), nullptr);
            DragFromPalette(d, dialog, "Open Helm", dialog->imHelmet);
            // The drop changes the dialog's working container at once, while the caller's creature
            // stays as it was until OK.
            EXPECT_EQ(Slot(*dialog->WorkContainer(), 0), "kr_helm001");
            EXPECT_EQ(Slot(wayfarer, 0), "");
            if (ok) d.Screenshot(dialog, "creature");
            d.Click(ok ? dialog->mbOk : dialog->mbCancel);
        });
        EXPECT_EQ(dialog->ShowModal(), ok ? mrOk : mrCancel);
        dialog->Free();
        EXPECT_EQ(Slot(wayfarer, 0), ok ? "kr_helm001" : "");
        // The blade was already equipped when the blueprint was loaded, and putting on the helmet
        // must not disturb it on either path.
        EXPECT_EQ(Slot(wayfarer, 4), "kr_blade001");
    }
}

TEST_F(InventoryInFrame, TheStoreTakesABladeOnItsWeaponsPageOnOk) {
    TKRStoreTemplate store;
    ASSERT_TRUE(store.Load("kr_store001", -1));
    // Counted before either pass, so Cancel has to leave exactly this number and OK exactly one
    // more.
    const size_t weapons = store.Page(1)->Items->size();
    for (const bool ok : {false, true}) {
        auto* dialog = new TdlgInventory(frame, false, TdlgInventory::kStore, 0, nullptr, &store, nullptr);
        dialog->SetOwnResRef(CResRef("kr_store001"));
        ModalScript script;
        script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
            // The blade is dropped on the armour grid on purpose. The dialog files it by the kind
            // of item and not by where it was dropped, and so switches to the weapons page.
            DragFromPalette(d, dialog, "Traveller's Blade", dialog->dgArmor);
            EXPECT_EQ(dialog->pcContents->ActivePage(), dialog->tsWeapon);
            // With three weapons in stock the grid must have five rows: the three, the new blade,
            // and one row beyond the stock.
            EXPECT_EQ(dialog->dgWeapons->RowCount(), static_cast<int>(weapons) + 2);
            EXPECT_EQ(ItemAnsi(dialog->meSelectedName->Text()).rfind("Traveller's Blade", 0), 0u);
            if (ok) d.Screenshot(dialog, "store");
            d.Click(ok ? dialog->mbOk : dialog->mbCancel);
        });
        EXPECT_EQ(dialog->ShowModal(), ok ? mrOk : mrCancel);
        dialog->Free();
        ASSERT_EQ(store.Page(1)->Items->size(), weapons + (ok ? 1 : 0));
    }
    EXPECT_EQ(ResName(*store.Page(1)->Items->back()->ResRef), "kr_blade001");
}

TEST_F(InventoryInFrame, NewFilesTheWizardsBlueprintInTheCustomPaletteAndSelectsIt) {
    TKRContainer chest(TKRContainer::kPlaceable, TKRContainer::kBlueprintForm);
    auto* dialog = new TdlgInventory(frame, false, TdlgInventory::kPlaceable, 0, nullptr, nullptr, &chest);
    ModalScript script;
    script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
        // The wizard runs inside this click and is handled by the second script entry below. When
        // the click returns, the blueprint has been made and the dialog's palettes updated, so the
        // checks can follow directly.
        d.Click(dialog->mbNew);
        EXPECT_EQ(dialog->pcPalettes->ActivePage(), dialog->tsCustomPalette);
        TTreeNode* selected = dialog->tvCustomItems->Selected();
        ASSERT_NE(selected, nullptr);
        const auto* record = static_cast<const PaletteData*>(selected->Data());
        ASSERT_NE(record, nullptr);
        // The name typed in the wizard is "Oak Buckler"; the blueprint's resource name is the same
        // in lower case without the space.
        EXPECT_EQ(ResName(record->ResRef), "oakbuckler");
        EXPECT_EQ(ItemAnsi(selected->Text()), "Oak Buckler");
        // The new blueprint goes into the chest from the dialog's copy.
        dialog->tvItemsDblClick(dialog->tvCustomItems);
        EXPECT_EQ(chest.Items->size(), 0u);
        EXPECT_EQ(dialog->WorkContainer()->Items->size(), 1u);
        d.Click(dialog->mbOk);
    });
    script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& u) {
        auto& wizard = static_cast<TdlgItemWizard&>(form);
        TTreeNode* buckler = nullptr;
        // Only the top level of the chooser is searched, since getNextSibling does not go down
        // into children. The entry is recognised by its state index and not by its text.
        for (TTreeNode* n = wizard.Chooser->tvDisplay->Items().GetFirstNode(); n; n = n->getNextSibling())
            if (n->StateIndex() == 14) buckler = n;
        ASSERT_NE(buckler, nullptr);
        // Scrolls the entry to the top of the tree, so that it is in view when the driver selects
        // it.
        wizard.Chooser->tvDisplay->SetTopItem(buckler);
        ASSERT_TRUE(u.SelectNode(buckler));
        u.Click(wizard.bNext);
        u.Paste(wizard.eName, u"Oak Buckler");
        u.Click(wizard.bNext);
        TTreeNode* armour = nullptr;
        for (TTreeNode* n = wizard.tvPaletteSelector->Items().GetFirstNode(); n; n = n->GetNext())
            if (ItemAnsi(n->Text()) == "Armour") armour = n;
        ASSERT_TRUE(u.SelectNode(armour));
        u.Click(wizard.bNext);
        u.Click(wizard.bFinish);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();
    // Only now, after OK, does the caller's chest hold the item that was in the working container
    // while the dialog was open.
    ASSERT_EQ(chest.Items->size(), 1u);
    EXPECT_EQ(ResName(*chest.Items->front()->ResRef), "oakbuckler");
}

}  // namespace
