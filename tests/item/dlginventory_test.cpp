// The inventory editor on the sample game's wayfarer and store with a recording host in place of
// the main window: drops from the palette copies into the backpack, the slots and the store pages,
// refused natural items, trash and Delete, the flag rules, store prices, the required-feat question
// on a copied feat list, right-click editing cancelled, OK writing back and Cancel leaving the
// caller's objects; the palette menu without a host and on the own blueprint; the layouts saved
// as pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "palette/palettedata.h"
#include "item/dlginventory.h"
#include "item/dlgitemedit.h"
#include "item/inventoryrules.h"
#include "item/itemdialoghost.h"
#include "item/itemtexts.h"
#include "objects/creaturetemplate.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/storetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "veyra/render/texture.h"
#include "itemsamplefixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Text() can be null, and a std::string must not be built from null, so that case gives an empty
// string. The local keeps the characters alive while they are copied.
std::string ResName(const CResRef& resRef) {
    const CExoString text = resRef.CopyToString();
    return text.Text() ? text.Text() : "";
}

// GetNext also descends into children, which is needed because the blueprints hang below a
// category node. The first node with the label wins. A null result is meaningful: DragNode uses it
// to decide between the two palettes.
TTreeNode* FindTreeNode(TTreeView* tree, const std::string& label) {
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (ItemAnsi(n->Text()) == label) return n;
    return nullptr;
}

TPoint MidPoint(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The main window's palettes: one category a leaf, and the palette calls recorded.
class InventoryHost : public ItemDialogHost {
public:
    struct Leaf {
        const char* caption;
        const char* resRef;
        bool custom;
    };
    // Builds the records in the order of leaves_, so records_[i] belongs to leaves_[i], then
    // registers the host in the global pointer. A dialog that is to have filled palettes must be
    // created after this.
    InventoryHost() {
        for (const Leaf& leaf : leaves_) {
            auto record = std::make_unique<PaletteData>();
            record->ResourceType = 2025;
            record->ResRef = CResRef(leaf.resRef);
            records_.push_back(std::move(record));
        }
        g_pItemDialogHost = this;
    }
    // Clears the global again, so a later test without this fixture sees no host instead of a
    // dangling pointer.
    ~InventoryHost() override { g_pItemDialogHost = nullptr; }
    // Answers for type 2025, the type the records carry, and leaves the target untouched for
    // others. The nodes receive plain pointers to records owned by this host, so the host has to
    // outlive the trees that hold them.
    void CopyPaletteTree(uint16_t type, bool custom, TTreeView* target) override {
        if (type != 2025) return;
        TTreeNode* category = target->Items().Add(nullptr, u"Items");
        for (size_t i = 0; i < leaves_.size(); ++i)
            if (leaves_[i].custom == custom)
                target->Items().AddChildObject(category, ItemWide(std::string(leaves_[i].caption)), records_[i].get());
    }
    void RestoreIdleHandler() override { ++restores; }
    void MakeViewerContextCurrent() override { ++contexts; }
    // Opens no editor. It notes which palette, node index and copy flag the dialog passed, so that
    // a test can read the menu's request from edits.
    int EditPaletteBlueprint(uint16_t, int palette, int index, bool copy) override {
        edits.push_back({palette, index, copy});
        return 0;
    }
    struct Edit {
        int palette, index;
        bool copy;
    };
    std::vector<Edit> edits;
    int restores = 0, contexts = 0;

private:
    std::vector<Leaf> leaves_ = {
        {"Traveller's Blade", "kr_blade001", false}, {"Great Blade", "kr_greatblade001", false},
        {"Kite Shield", "kr_shield001", false},      {"Brass Ring", "kr_band001", false},
        {"Wayfarer Arrows", "kr_arrows001", false},  {"Stone Claw", "kr_claw001", false},
        {"Open Helm", "kr_helm001", false},          {"Copper Staff", "kr_amulet001", true},
    };
    // Owns the records the tree nodes point to. They are separate heap objects, so their addresses
    // hold while the vector grows.
    std::vector<std::unique_ptr<PaletteData>> records_;
};

// The host is a member, so it is registered when the fixture is constructed, before SetUp and
// before a test creates its dialog, and unregistered after TearDown. googletest builds a new
// fixture for each test, so the recorded calls start from zero.
class InventoryDialogTest : public SampleItemEditor {
protected:
    // The layered icons (armour, helmet) are drawn through the engine's palettes.
    void SetUp() override {
        SampleItemEditor::SetUp();
        const char* const palettes[] = {"pal_skin01",  "pal_hair01",  "pal_armor01", "pal_armor02",
                                        "pal_cloth01", "pal_leath01", "pal_tattoo01"};
        // The position in the array is the palette number passed to the engine: pal_skin01 becomes
        // 0 and pal_tattoo01 becomes 6. The bound 7 must change together with the array.
        for (int i = 0; i < 7; ++i) VeyLoadPalette(i, palettes[i]);
    }
    // Undoes SetUp in reverse: the palettes are freed while the base fixture is still set up.
    void TearDown() override {
        VeyFreePalettes();
        SampleItemEditor::TearDown();
    }
    // Drags a palette node, looked up by caption in the standard tree and otherwise in the custom
    // one, to the point at inside the target. The page is activated and the node scrolled into
    // view before NodeRect is read, because the drag starts from the node's position on screen. A
    // failed ASSERT_NE leaves this helper but not the calling test.
    void DragNode(Driver& d, TdlgInventory* dialog, const char* caption, TControl* target, TPoint at = {20, 10}) {
        TTreeView* tree = FindTreeNode(dialog->tvItems, caption) ? dialog->tvItems : dialog->tvCustomItems;
        dialog->pcPalettes->SetActivePage(tree == dialog->tvItems ? dialog->tsStandardPalette : dialog->tsCustomPalette);
        TTreeNode* node = FindTreeNode(tree, caption);
        ASSERT_NE(node, nullptr) << caption;
        node->MakeVisible();
        d.Drag(tree, MidPoint(tree->NodeRect(node)), target, at);
    }
    // Reads the slot through the dialog's rules, so it shows the edit in progress and not the
    // caller's object. An empty slot and an entry without a ResRef both give an empty string.
    static std::string SlotName(TdlgInventory* dialog, int slot) {
        const KRInventoryObjectRef* entry = dialog->Rules().SlotEntry(slot);
        return entry && entry->ResRef ? ResName(*entry->ResRef) : "";
    }
    // An entry that is null or has no ResRef is listed as "?" instead of being skipped, so the
    // length still matches the list. A null list gives an empty result.
    static std::vector<std::string> Names(const InventoryEntryList* list) {
        std::vector<std::string> names;
        if (list)
            for (const auto& entry : *list) names.push_back(entry && entry->ResRef ? ResName(*entry->ResRef) : "?");
        return names;
    }
    InventoryHost host;
};

TEST_F(InventoryDialogTest, CreatureEditsGoToTheWorkingCopyUntilOk) {
    TKRCreatureTemplate wayfarer;
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    const std::vector<std::string> backpack = Names(wayfarer.Items.get());
    ASSERT_EQ(backpack, std::vector<std::string>{"kr_amulet001"});
    std::vector<uint16_t> feats;  // the caller's copy
    // Round 0 ends with Cancel and round 1 with OK, on the same wayfarer. The opening checks of
    // round 1 therefore also show that the cancelled edits left nothing behind.
    for (int round = 0; round < 2; ++round) {
        const bool ok = round == 1;
        // The dialog adds granted feats to this vector. It is emptied so that both rounds start
        // without them and meet the same two questions.
        feats.clear();
        auto* dialog = new TdlgInventory(nullptr, false, TdlgInventory::kCreature, 'm', nullptr, nullptr, &wayfarer);
        dialog->SetSizeCategory(2);
        dialog->SetFeatList(&feats);
        dialog->SetModelLetter('P');
        ModalScript script;
        script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
            EXPECT_EQ(SlotName(dialog, 4), "kr_blade001");
            EXPECT_EQ(SlotName(dialog, 1), "kr_armour001");
            // The grid has one row more than there are items: here the amulet plus a free row. The
            // row counts further down follow the same sum.
            EXPECT_EQ(dialog->dgBackpack->RowCount(), 2);
            // Each equipment slot names itself in its tool tip.
            const std::pair<TImage*, uint32_t> slotNames[] = {{dialog->imHelmet, 7511}, {dialog->imPrimary, 7512},
                                                              {dialog->imSecondary, 7669}, {dialog->imRing1, 7510},
                                                              {dialog->imBolts, 7676}};
            // rfind with position 0 tests for a prefix, so the hint may carry more text after the
            // slot's name.
            for (const auto& [image, strRef] : slotNames)
                EXPECT_EQ(image->Hint().rfind(plat::rtl::ToUString(GetTlkString(strRef).Text()), 0), 0u) << image->Name();
            // Blueprint form: the creature boxes wait for a selection.
            EXPECT_FALSE(dialog->cbDropable->Enabled());
            EXPECT_FALSE(dialog->tsArmor->TabVisible());
            EXPECT_FALSE(dialog->pStoreOptions->Visible());
            // A helmet onto its slot; a great blade into the right hand after the feat question,
            // which puts the blade in the backpack.
            DragNode(d, dialog, "Open Helm", dialog->imHelmet);
            // The dropped helmet also becomes the selected entry, which is why the box that was
            // disabled above is now enabled.
            EXPECT_EQ(SlotName(dialog, 0), "kr_helm001");
            EXPECT_TRUE(dialog->cbDropable->Enabled());
            DragNode(d, dialog, "Great Blade", dialog->imPrimary);
            EXPECT_EQ(SlotName(dialog, 4), "kr_greatblade001");
            EXPECT_EQ(Names(dialog->WorkContainer()->Items.get()),
                      (std::vector<std::string>{"kr_amulet001", "kr_blade001"}));
            // The Yes to the question puts feat 11 straight into the caller's vector, not into the
            // working copy. The feats therefore remain even after Cancel, as the check behind
            // ShowModal shows.
            EXPECT_EQ(feats, std::vector<uint16_t>{11});
            // Natural items never go into the backpack; a ring does.
            DragNode(d, dialog, "Stone Claw", dialog->dgBackpack);
            // Still 3: amulet, displaced blade and the free row. The refused claw added nothing.
            EXPECT_EQ(dialog->dgBackpack->RowCount(), 3);
            // The drop point lies 4 pixels above the bottom edge of the grid. The ring is appended
            // as the third item, so the current row becomes index 2.
            DragNode(d, dialog, "Brass Ring", dialog->dgBackpack, {20, dialog->dgBackpack->ClientHeight() - 4});
            EXPECT_EQ(dialog->dgBackpack->RowCount(), 4);
            EXPECT_EQ(dialog->dgBackpack->Row(), 2);
            // Flags follow the boxes.
            d.Click(dialog->cbPickpocketable);
            // The comparison is for equality, so it also shows that no other flag was set along
            // the way.
            EXPECT_EQ(dialog->SelectedEntry()->flags, kInventoryPickpocketable);
            // The claw goes to its natural slot, which disables both boxes when selected.
            d.SelectTab(dialog->pgInventory, dialog->tsNatural);
            // The tab is brought forward first, since the drop needs its target control on the
            // visible page.
            DragNode(d, dialog, "Stone Claw", dialog->imCWeapon1);
            EXPECT_EQ(SlotName(dialog, 14), "kr_claw001");
            EXPECT_FALSE(dialog->cbDropable->Enabled());
            EXPECT_FALSE(dialog->cbPickpocketable->Enabled());
            // Delete removes the ring; the trash takes the amulet.
            d.Key(dialog->dgBackpack, VK_DELETE);
            EXPECT_EQ(dialog->dgBackpack->RowCount(), 3);
            dialog->dgBackpack->SetRow(0);
            // Row 0 holds the amulet, and the drag starts from the middle of its cell in column 1.
            // With the ring already deleted, only the displaced blade is left.
            d.Drag(dialog->dgBackpack, MidPoint(dialog->dgBackpack->CellRect(1, 0)), dialog->imTrash, {16, 16});
            EXPECT_EQ(Names(dialog->WorkContainer()->Items.get()), std::vector<std::string>{"kr_blade001"});
            // A double-click equips the backpack's blade again, taking back the right hand.
            // (the blade's feat is asked for too).
            dialog->dgBackpack->SetRow(0);
            // The two handlers are called directly, in the order in which a double-click and its
            // release arrive. The result is checked after the release.
            dialog->dgBackpackDblClick(dialog->dgBackpack);
            dialog->dgBackpackMouseUp(dialog->dgBackpack, mbLeft, 0, 10, 10);
            EXPECT_EQ(SlotName(dialog, 4), "kr_blade001");
            // The swap runs in both directions: the blade returns to slot 4 and the great blade
            // takes its place in the backpack. This equip triggers the second question.
            EXPECT_EQ(Names(dialog->WorkContainer()->Items.get()), std::vector<std::string>{"kr_greatblade001"});
            // The caller's container is untouched meanwhile.
            EXPECT_EQ(Names(wayfarer.Items.get()), backpack);
            d.SelectTab(dialog->pgInventory, dialog->tsStandard);
            // One round is enough for the picture and the row-height checks. OK is the round whose
            // state is kept.
            if (ok) {
                d.Screenshot(dialog, "creature");
                // The backpack shows more than its tallest item: the staff-sized amulet and the blade.
                const TDrawGrid* grid = dialog->dgBackpack;
                EXPECT_GT(grid->RowHeights(0), 100);
                EXPECT_LE(grid->RowHeights(0) + grid->RowHeights(1), grid->ClientHeight());
            }
            d.Click(ok ? static_cast<TButton*>(dialog->mbOk) : dialog->mbCancel);
        });
        // A question is captioned as one, not as an error.
        const std::u16string question = plat::rtl::ToUString(GetTlkString(inventory::kQuestionCaption).Text());
        // One answer for the great blade dropped on the right hand, one for the blade equipped
        // again by double-click. Both have to be queued before ShowModal starts.
        script.Box(Match::Contains(u"lacks the feats"), Match::Exact(question), IDYES);
        script.Box(Match::Contains(u"lacks the feats"), Match::Exact(question), IDYES);
        EXPECT_EQ(dialog->ShowModal(), ok ? mrOk : mrCancel);
        dialog->Free();
        // The order is that of the questions: 11 from the great blade, then 10 from the blade. It
        // is the same for Cancel and OK.
        EXPECT_EQ(feats, (std::vector<uint16_t>{11, 10}));
        // After Cancel the caller still has the blade in slot 4 and nothing in slot 0, although
        // both slots were changed in the dialog.
        if (!ok) {
            EXPECT_EQ(Names(wayfarer.Items.get()), backpack);
            ASSERT_NE((*wayfarer.Equipment)[4], nullptr);
            EXPECT_EQ(ResName(*(*wayfarer.Equipment)[4]->ResRef), "kr_blade001");
            EXPECT_EQ((*wayfarer.Equipment)[0], nullptr);
        }
    }
    // After OK the final state of the working copy is the caller's: amulet and ring are gone, the
    // great blade is in the backpack, and helmet and claw sit in slots 0 and 14.
    EXPECT_EQ(Names(wayfarer.Items.get()), std::vector<std::string>{"kr_greatblade001"});
    ASSERT_NE((*wayfarer.Equipment)[0], nullptr);
    EXPECT_EQ(ResName(*(*wayfarer.Equipment)[0]->ResRef), "kr_helm001");
    ASSERT_NE((*wayfarer.Equipment)[14], nullptr);
    EXPECT_EQ(ResName(*(*wayfarer.Equipment)[14]->ResRef), "kr_claw001");
}

TEST_F(InventoryDialogTest, StoreDropsFollowTheStorePanelAndPricesFollowTheStore) {
    TKRStoreTemplate store;
    ASSERT_TRUE(store.Load("kr_store001", -1));
    std::vector<size_t> counts;
    // The stock is counted up front, so the later expectations are relative and do not depend on
    // how many items the sample store holds.
    for (uint32_t page = 0; page < 5; ++page) counts.push_back(store.Page(page)->Items->size());
    store.MarkUp = 150;
    store.MarkDown = 50;
    store.BlackMarket = 1;
    store.BM_MarkDown = 30;
    auto* dialog = new TdlgInventory(nullptr, false, TdlgInventory::kStore, 0, nullptr, &store, nullptr);
    // This is the ResRef of the "Copper Staff" leaf in the custom palette. It makes that node the
    // blueprint the palette menu has to refuse below.
    dialog->SetOwnResRef(CResRef("kr_amulet001"));
    ModalScript script;
    script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_FALSE(dialog->pgInventory->Visible());
        EXPECT_FALSE(dialog->tsContents->TabVisible());
        EXPECT_EQ(dialog->pcContents->ActivePage(), dialog->tsArmor);
        for (int page = 0; page < 5; ++page)
            EXPECT_EQ(dialog->PageGrid(page)->RowCount(), static_cast<int>(counts[page]) + 1);
        // A ring dropped on the armour grid goes to the miscellaneous page, which shows.
        DragNode(d, dialog, "Brass Ring", dialog->dgArmor);
        EXPECT_EQ(dialog->pcContents->ActivePage(), dialog->tsMisc);
        // The stock at the start, plus the ring, plus the free row.
        EXPECT_EQ(dialog->dgMisc->RowCount(), static_cast<int>(counts[4]) + 2);
        // Its prices: cost 8 by the blueprint; 150 % sells, 50 % buys, 30 % on the black market.
        TKRItemTemplate ring;
        ASSERT_TRUE(ring.Load("kr_band001", -1));
        const int32_t cost = ring.CalculateCost();
        // With a cost of 8 the labels read 8 * 150 / 100 = 12, 8 * 50 / 100 = 4 and 8 * 30 / 100 =
        // 2, since integer division cuts 2.4. The lower bound of 1 keeps a very cheap item from
        // showing 0.
        EXPECT_EQ(ItemAnsi(dialog->lSellValue->Caption()), std::to_string(std::max(1, cost * 150 / 100)));
        EXPECT_EQ(ItemAnsi(dialog->lBuyValue->Caption()), std::to_string(std::max(1, cost * 50 / 100)));
        EXPECT_EQ(ItemAnsi(dialog->lBMBuyValue->Caption()), std::to_string(std::max(1, cost * 30 / 100)));
        EXPECT_TRUE(dialog->lBMBuy->Enabled());
        // The I key toggles Infinite.
        EXPECT_TRUE(dialog->cbInfinite->Enabled());
        d.Key(dialog->dgMisc, 'I');
        EXPECT_EQ(dialog->SelectedEntry()->flags, kInventoryInfinite);
        // A natural item is refused by every page.
        d.SelectTab(dialog->pcContents, dialog->tsWeapon);
        DragNode(d, dialog, "Stone Claw", dialog->dgWeapons);
        EXPECT_EQ(dialog->dgWeapons->RowCount(), static_cast<int>(counts[1]) + 1);
        // A great blade goes to the weapons page whichever grid took it.
        d.SelectTab(dialog->pcContents, dialog->tsMisc);
        DragNode(d, dialog, "Great Blade", dialog->dgMisc);
        EXPECT_EQ(dialog->pcContents->ActivePage(), dialog->tsWeapon);
        EXPECT_EQ(dialog->dgWeapons->RowCount(), static_cast<int>(counts[1]) + 2);
        // The store's own blueprint is refused by the palette menu; another goes to the host.
        dialog->pcPalettes->SetActivePage(dialog->tsCustomPalette);
        FindTreeNode(dialog->tvCustomItems, "Copper Staff")->MakeVisible();
        ASSERT_TRUE(d.SelectNode(FindTreeNode(dialog->tvCustomItems, "Copper Staff")));
        // The handler is called with the menu item as sender, and the sender tells editing from
        // copying. Here the first message box appears and the host hears nothing.
        dialog->miEditClick(dialog->miEdit);
        EXPECT_TRUE(host.edits.empty());
        dialog->pcPalettes->SetActivePage(dialog->tsStandardPalette);
        FindTreeNode(dialog->tvItems, "Kite Shield")->MakeVisible();
        ASSERT_TRUE(d.SelectNode(FindTreeNode(dialog->tvItems, "Kite Shield")));
        dialog->miEditClick(dialog->miCopy);
        ASSERT_EQ(host.edits.size(), 1u);
        // Palette 0 goes with the standard page, which was activated just before. The index is the
        // node's absolute position in the tree, so the category node counts too.
        EXPECT_EQ(host.edits[0].palette, 0);
        EXPECT_TRUE(host.edits[0].copy);
        EXPECT_EQ(host.edits[0].index, FindTreeNode(dialog->tvItems, "Kite Shield")->AbsoluteIndex());
        EXPECT_EQ(host.restores, 1);
        // Blueprint entries are not edited in place: the palette shows the blueprint instead.
        dialog->pcPalettes->SetActivePage(dialog->tsCustomPalette);
        // Rows count from zero, so the row equal to the old stock size is the great blade just
        // added. The custom page was activated beforehand to prove that EditEntry itself switches
        // to the standard one.
        dialog->dgWeapons->SetRow(static_cast<int>(counts[1]));
        dialog->EditEntry(dialog->dgWeapons, nullptr, dialog->SelectedEntry());
        EXPECT_EQ(dialog->pcPalettes->ActivePage(), dialog->tsStandardPalette);
        EXPECT_EQ(dialog->tvItems->Selected(), FindTreeNode(dialog->tvItems, "Great Blade"));
        d.Screenshot(dialog, "store");
        d.Click(dialog->mbOk);
    });
    // The first box answers the refused edit of the store's own blueprint, the second the attempt
    // to edit a store entry in place.
    script.Box(Match::Contains(u"edited from its own"), Match::Any(), IDOK);
    script.Box(Match::Contains(u"holds blueprints"), Match::Any(), IDOK);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();
    // Pages 4 and 1 have each gained one item. Page 0 is unchanged although the ring was dropped
    // on its grid.
    EXPECT_EQ(store.Page(4)->Items->size(), counts[4] + 1);
    EXPECT_EQ(store.Page(1)->Items->size(), counts[1] + 1);
    EXPECT_EQ(store.Page(4)->Items->back()->flags, kInventoryInfinite);
    EXPECT_EQ(store.Page(0)->Items->size(), counts[0]);
}

TEST_F(InventoryDialogTest, StorePricesResetAndPlotItemsAndCancel) {
    TKRStoreTemplate store;
    ASSERT_TRUE(store.Load("kr_store001", -1));
    const size_t misc = store.Page(4)->Items->size();
    auto* dialog = new TdlgInventory(nullptr, false, TdlgInventory::kStore, 0, nullptr, &store, nullptr);
    // Clears the selection before the form is shown. The captions then fall back to 0 for selling
    // and 1 for both buying prices, and the Infinite box and the black market label are disabled.
    dialog->SelectEntry(nullptr, -1);
    EXPECT_EQ(ItemAnsi(dialog->lSellValue->Caption()), "0");
    EXPECT_EQ(ItemAnsi(dialog->lBuyValue->Caption()), "1");
    EXPECT_EQ(ItemAnsi(dialog->lBMBuyValue->Caption()), "1");
    EXPECT_FALSE(dialog->lBMBuy->Enabled());
    EXPECT_FALSE(dialog->cbInfinite->Enabled());
    ModalScript script;
    script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcContents, dialog->tsMisc);
        DragNode(d, dialog, "Brass Ring", dialog->dgMisc);
        // Proves that the drop did reach the dialog's list. Without this, the unchanged store
        // after Cancel would show nothing.
        EXPECT_EQ(dialog->dgMisc->RowCount(), static_cast<int>(misc) + 2);
        d.Click(dialog->mbCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    dialog->Free();
    EXPECT_EQ(store.Page(4)->Items->size(), misc);
}

TEST_F(InventoryDialogTest, PlacedFormRightClickEditCancelDropsWhatWasAppended) {
    TKRCreatureTemplate wayfarer;
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    TKRContainer placed(TKRContainer::kCreature, TKRContainer::kPlacedForm);
    placed.AssignFromBlueprint(wayfarer);
    ASSERT_TRUE(placed.HasEntries());
    auto* dialog = new TdlgInventory(nullptr, true, TdlgInventory::kCreature, 'm', nullptr, nullptr, &placed);
    ModalScript script;
    script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_TRUE(dialog->cbDropable->Enabled());
        const TRect cell = dialog->dgBackpack->CellRect(1, 0);
        // The press itself opens the item editor as a second modal form, so this call returns only
        // after the script for dlgItemEdit below has cancelled it. The three checks that follow
        // see the state after the editor has closed.
        d.MouseDown(dialog->dgBackpack, mbRight, 0, cell.Left + 4, cell.Top + 4);
        EXPECT_EQ(dialog->WorkContainer()->Items->size(), 1u);
        EXPECT_EQ(dialog->dgBackpack->RowCount(), 2);
        EXPECT_EQ(host.contexts, 1);
        d.MouseUp(dialog->dgBackpack, mbRight, 0, cell.Left + 4, cell.Top + 4);
        d.Click(dialog->mbOk);
    });
    script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
        // The cast relies on the script matching this form by its name, dlgItemEdit.
        auto& editor = static_cast<TdlgItemEdit&>(form);
        EXPECT_TRUE(editor.FObjectMode);
        // Something appended to the edited list while the editor is open.
        auto extra = std::make_unique<KRInventoryObjectRef>();
        extra->Instance = std::make_unique<TKRItemInstance>(nullptr);
        // The working list now holds two entries while the editor is open. Cancel has to bring it
        // back to one, which is checked as soon as the right-button press returns.
        dialog->WorkContainer()->Items->push_back(std::move(extra));
        d.Click(editor.bCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();
    // OK of the outer dialog writes back the one original entry and not the one appended in
    // between.
    EXPECT_EQ(placed.Items->size(), 1u);
}

// An item dropped on a standard slot that holds one, in the placed form as in the blueprint's:
// the one that was there goes into the backpack and is written back with OK.
TEST_F(InventoryDialogTest, AReplacedSlotItemGoesIntoTheBackpack) {
    TKRCreatureTemplate wayfarer;
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    TKRContainer placed(TKRContainer::kCreature, TKRContainer::kPlacedForm);
    placed.AssignFromBlueprint(wayfarer);
    // Slot 1 is checked to make sure that the equipment came over from the blueprint along with
    // the backpack.
    ASSERT_NE((*placed.Equipment)[1], nullptr);
    auto* dialog = new TdlgInventory(nullptr, true, TdlgInventory::kCreature, 'm', nullptr, nullptr, &placed);
    dialog->SetModelLetter('P');
    ModalScript script;
    script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
        const size_t before = dialog->WorkContainer()->Items->size();
        DragNode(d, dialog, "Open Helm", dialog->imHelmet);
        // The first drop fills the empty slot 0; the second finds a helmet there and has to move
        // it to the backpack.
        DragNode(d, dialog, "Open Helm", dialog->imHelmet);
        EXPECT_EQ(dialog->WorkContainer()->Items->size(), before + 1) << "the first helmet is gone";
        EXPECT_EQ(dialog->dgBackpack->RowCount(), static_cast<int>(before) + 2);
        d.Click(dialog->mbOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();
    ASSERT_NE((*placed.Equipment)[0], nullptr);
    // The wayfarer's one backpack item plus the displaced helmet.
    EXPECT_EQ(placed.Items->size(), 2u);
}

TEST_F(InventoryDialogTest, DamagedEntriesStayWhereTheyAreAndHiddenSlotsAreWrittenBack) {
    TKRContainer placed(TKRContainer::kCreature, TKRContainer::kPlacedForm);
    // Builds an entry around a bare item instance and takes row and position as given, so a test
    // can plant values such as row -7. The entries for equipment slots use -1, -1 as position.
    auto entry = [](int32_t row, int16_t x, int16_t y) {
        auto e = std::make_unique<KRInventoryObjectRef>();
        e->Instance = std::make_unique<TKRItemInstance>(nullptr);
        e->Instance->BaseItem = row;
        e->x = x;
        e->y = y;
        return e;
    };
    placed.Items->push_back(entry(5000, 400, 900));
    (*placed.Equipment)[4] = entry(-7, -1, -1);
    (*placed.Equipment)[20] = entry(17, -1, -1);
    auto* dialog = new TdlgInventory(nullptr, true, TdlgInventory::kCreature, 'f', nullptr, nullptr, &placed);
    ModalScript script;
    script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
        // The entry with row 5000 is still listed: one item and the free row.
        EXPECT_EQ(dialog->dgBackpack->RowCount(), 2);
        // Neither moves: not by a double-click on its slot, not by the automatic equip.
        d.DoubleClick(dialog->imPrimary);
        EXPECT_NE(dialog->Rules().SlotEntry(4), nullptr);
        dialog->dgBackpack->SetRow(0);
        dialog->dgBackpackDblClick(dialog->dgBackpack);
        dialog->dgBackpackMouseUp(dialog->dgBackpack, mbLeft, 0, 10, 10);
        // One entry covers both attempts: nothing came in from slot 4, and the backpack's own
        // entry was not equipped.
        EXPECT_EQ(dialog->WorkContainer()->Items->size(), 1u);
        d.Click(dialog->mbOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();
    ASSERT_EQ(placed.Items->size(), 1u);
    EXPECT_EQ(placed.Items->front()->Instance->BaseItem, 5000);
    ASSERT_NE((*placed.Equipment)[4], nullptr);
    ASSERT_NE((*placed.Equipment)[20], nullptr);
    // The test never touches slot 20 in the dialog, so finding row 17 there shows that OK carries
    // over slots the form does not display.
    EXPECT_EQ((*placed.Equipment)[20]->Instance->BaseItem, 17);
}

// Uses plain TEST instead of the fixture, so no InventoryHost exists and the global host pointer
// is null. The form is never shown; its state after construction is enough.
TEST(InventoryDialogNoHostTest, WithoutAHostThePalettesAreEmptyAndEditIsNotOffered) {
    TKRContainer container(TKRContainer::kPlaceable, TKRContainer::kBlueprintForm);
    auto* dialog = new TdlgInventory(nullptr, false, TdlgInventory::kPlaceable, 0, nullptr, nullptr, &container);
    EXPECT_EQ(dialog->tvItems->Items().Count(), 0);
    EXPECT_EQ(dialog->tvCustomItems->Items().Count(), 0);
    EXPECT_FALSE(dialog->pgInventory->Visible());
    EXPECT_FALSE(dialog->pOptions->Visible());
    EXPECT_EQ(dialog->dgBackpack->RowCount(), 1);
    // The popup handler is called directly, since it is what decides whether the two menu items
    // are visible.
    dialog->pmInventoryPopup(dialog->pmInventory);
    EXPECT_FALSE(dialog->miEdit->Visible());
    EXPECT_FALSE(dialog->miCopy->Visible());
    dialog->Free();
}

}  // namespace
