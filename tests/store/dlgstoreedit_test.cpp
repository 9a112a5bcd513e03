// The store properties dialog on the built sample game: the price coupling of the up-downs,
// the load rules, identification and limits, the restriction lists (ids without a name kept),
// the resref checks, and each mode with its UTM file or placed store read back; the inventory
// editor, the category chooser and the instance updater answered by the test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/dlgstoreedit.h"
#include "palette/dlgpalettechooser.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "item/dlgchooser.h"
#include "objects/baseitems.h"
#include "objects/container.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/treeview.h"
#include "sampledialogfixture.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

UString Tlk(uint32_t strRef) { return plat::rtl::ToUString(GetTlkString(strRef).Text()); }
std::string AnsiOf(const UString& text) { return plat::rtl::ToAnsi(text); }
std::string StrOf(const CResRef& r) { return r.CopyToString().Text() ? r.CopyToString().Text() : ""; }
std::string StrOf(const CExoString& s) { return s.Text() ? s.Text() : ""; }

size_t PageItems(const TKRStore& store, uint32_t page) {
    const TKRContainer* c = store.Page(page);
    return c != nullptr && c->Items ? c->Items->size() : 0;
}

// The dialog with its modal parts answered by the test.
class ScriptedStoreEdit : public TdlgStoreEdit {
public:
    using TdlgStoreEdit::TdlgStoreEdit;
    // What the inventory editor saw, and whether it empties the first page.
    int32_t seenMarkUp = 0, seenMarkDown = 0, seenBlackMarket = 0;
    bool inventoryEmptiesFirstPage = false;
    uint8_t chosenCategory = 255;
    int updates = 0;
    int32_t updatedMarkUp = 0;
    std::string updatedTag;

protected:
    int ShowInventory(TKRStore& store) override {
        seenMarkUp = store.MarkUp;
        seenMarkDown = store.MarkDown;
        seenBlackMarket = store.BlackMarket;
        if (inventoryEmptiesFirstPage) store.Page(0)->ClearItems();
        return mrOk;
    }
    int ShowChooser() override {
        PaletteChooser->ChosenId = chosenCategory;
        return mrOk;
    }
    int ShowVariables() override { return mrCancel; }
    void RunUpdater(TKRStoreInstance& source) override {
        ++updates;
        updatedMarkUp = source.MarkUp;
        updatedTag = StrOf(source.Tag);
    }
};

class SampleStoreDialog : public SampleDialogFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame(true));
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
    }
    void TearDown() override {
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pBaseItemArray = nullptr;
        g_pTlkTable = nullptr;
    }
    static void Rescan() { g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:")); }
    std::string WorkFile(const std::string& name) const { return workHost + "/" + name; }
    // A store blueprint in the work folder, filled by `fill` from the sample store.
    void WriteStore(const char* resRef, const std::function<void(TKRStoreTemplate&)>& fill) {
        TKRStoreTemplate store;
        ASSERT_TRUE(store.Load("kr_store001", TKRStoreTemplate::kTypeUt));
        store.TemplateResRef = CResRef(resRef);
        fill(store);
        ASSERT_TRUE(store.SaveToFile(WorkFile(std::string(resRef) + ".utm").c_str()));
        Rescan();
    }
    ScriptedStoreEdit* OpenBlueprint(const char* resRef, bool editable = false) {
        auto* dlg = Create<ScriptedStoreEdit>(nullptr, false, editable, nullptr);
        EXPECT_TRUE(dlg->CheckResRef(CResRef(resRef), 1));
        dlg->Show();
        return dlg;
    }
    static int16_t Pos(TUpDown* ud) { return ud->Position(); }
    void Enter(TEdit* edit, const char* text) {
        edit->OnEnter(edit);
        edit->SetText(plat::rtl::ToUString(text));
        edit->OnExit(edit);
    }

    CKRBaseItemArray baseItems;
    Driver driver;
};

// Stepping an up-down keeps MarkUp >= MarkDown >= BM_MarkDown; typed numbers are only clamped.
TEST_F(SampleStoreDialog, SteppingCouplesThePricesTypingOnlyClamps) {
    WriteStore("shopfixture", [](TKRStoreTemplate& s) { s.BlackMarket = 1; });
    ScriptedStoreEdit* dlg = OpenBlueprint("shopfixture");
    struct Case {
        int16_t markUp, markDown, bm;
        int which;  // 0 mark-up, 1 mark-down, 2 stolen goods
        TUDBtnType button;
        int16_t wantUp, wantDown, wantBm;
    };
    const Case cases[] = {
        {50, 50, 25, 1, btNext, 51, 51, 25},  // the mark-down drags the mark-up up
        {80, 25, 25, 1, btPrev, 80, 24, 24},  // and the stolen-goods mark-down down
        {10, 10, 5, 0, btPrev, 9, 9, 5},      // the mark-up drags the mark-down down
        {60, 40, 40, 2, btNext, 60, 41, 41},  // the stolen-goods mark-down drags the mark-down up
        {60, 40, 10, 0, btNext, 61, 40, 10},  // nothing to drag
    };
    TUpDown* downs[] = {dlg->udMarkUp, dlg->udMarkDown, dlg->udBMMarkDown};
    for (const Case& c : cases) {
        dlg->udMarkUp->SetPosition(c.markUp);
        dlg->udMarkDown->SetPosition(c.markDown);
        dlg->udBMMarkDown->SetPosition(c.bm);
        driver.Spin(downs[c.which], c.button);
        EXPECT_EQ(Pos(dlg->udMarkUp), c.wantUp) << c.which << " " << c.markUp;
        EXPECT_EQ(Pos(dlg->udMarkDown), c.wantDown) << c.which << " " << c.markDown;
        EXPECT_EQ(Pos(dlg->udBMMarkDown), c.wantBm) << c.which << " " << c.bm;
    }
    // Typed values are clamped into their range and not coupled.
    dlg->udMarkUp->SetPosition(30);
    Enter(dlg->eMarkDown, "500");
    EXPECT_EQ(AnsiOf(dlg->eMarkDown->Text()), "100");
    EXPECT_EQ(Pos(dlg->udMarkDown), 100);
    EXPECT_EQ(Pos(dlg->udMarkUp), 30);
    Enter(dlg->eMarkUp, "0");
    EXPECT_EQ(Pos(dlg->udMarkUp), 1);
    dlg->Free();
}

TEST_F(SampleStoreDialog, LoadingRaisesTheMarkDownToTheStolenGoodsOne) {
    struct Case {
        int32_t blackMarket, markUp, markDown, bm;
        int16_t wantUp, wantDown, wantBm;
    };
    const Case cases[] = {
        {1, 30, 20, 40, 40, 40, 40},
        {1, 90, 20, 40, 90, 40, 40},
        {0, 30, 20, 40, 30, 20, 40},
        {0, 5000, -5, 250, 1000, 0, 100},  // out of range: held at the ends
    };
    for (const Case& c : cases) {
        WriteStore("shopfixture", [&](TKRStoreTemplate& s) {
            s.BlackMarket = c.blackMarket;
            s.MarkUp = c.markUp;
            s.MarkDown = c.markDown;
            s.BM_MarkDown = c.bm;
        });
        ScriptedStoreEdit* dlg = OpenBlueprint("shopfixture");
        EXPECT_EQ(Pos(dlg->udMarkUp), c.wantUp) << c.markUp;
        EXPECT_EQ(Pos(dlg->udMarkDown), c.wantDown) << c.markDown;
        EXPECT_EQ(Pos(dlg->udBMMarkDown), c.wantBm) << c.bm;
        EXPECT_EQ(dlg->eBMMarkDown->Enabled(), c.blackMarket != 0);
        EXPECT_EQ(dlg->eBMMarkDown->ReadOnly(), c.blackMarket == 0);
        dlg->Free();
    }
}

TEST_F(SampleStoreDialog, IdentificationAndLimitsFollowTheirBoxes) {
    WriteStore("shopfixture", [](TKRStoreTemplate& s) {
        s.IdentifyPrice = -1;
        s.MaxBuyPrice = -1;
        s.StoreGold = 5000;
    });
    ScriptedStoreEdit* dlg = OpenBlueprint("shopfixture");
    EXPECT_FALSE(dlg->xbWillIdentify->Checked());
    EXPECT_FALSE(dlg->eIdentifyPrice->Enabled());
    EXPECT_EQ(AnsiOf(dlg->eIdentifyPrice->Text()), "-1");
    EXPECT_FALSE(dlg->xbHasMaxBuyPrice->Checked());
    EXPECT_TRUE(dlg->xbHasLimitedGold->Checked());
    EXPECT_EQ(AnsiOf(dlg->eStoreGold->Text()), "5000");
    driver.Click(dlg->xbWillIdentify);
    EXPECT_EQ(AnsiOf(dlg->eIdentifyPrice->Text()), "100");
    EXPECT_TRUE(dlg->lIdentifyPrice->Enabled());
    driver.Click(dlg->xbHasLimitedGold);
    EXPECT_EQ(AnsiOf(dlg->eStoreGold->Text()), "-1");
    driver.Click(dlg->xbHasLimitedGold);
    EXPECT_EQ(AnsiOf(dlg->eStoreGold->Text()), "10000");
    driver.Click(dlg->xbHasMaxBuyPrice);
    EXPECT_EQ(AnsiOf(dlg->eMaxBuyPrice->Text()), "10000");
    // Clamped on leaving: a ticked limit cannot go below 0, ten digits are cut to the top.
    Enter(dlg->eStoreGold, "-50");
    EXPECT_EQ(AnsiOf(dlg->eStoreGold->Text()), "0");
    Enter(dlg->eIdentifyPrice, "9999999999");
    EXPECT_EQ(AnsiOf(dlg->eIdentifyPrice->Text()), "999999999");
    TKRStoreTemplate out;
    dlg->SaveToStore(out);
    EXPECT_EQ(out.IdentifyPrice, 999999999);
    EXPECT_EQ(out.MaxBuyPrice, 10000);
    EXPECT_EQ(out.StoreGold, 0);
    driver.Click(dlg->xbHasMaxBuyPrice);
    dlg->eIdentifyPrice->SetText(u"");
    dlg->SaveToStore(out);
    EXPECT_EQ(out.MaxBuyPrice, -1);
    EXPECT_EQ(out.IdentifyPrice, 100);
    dlg->Free();
}

// The list of the checked radio button; ids the base item table cannot name are kept after
// the listed ones.
TEST_F(SampleStoreDialog, RestrictionsKeepIdsWithoutNames) {
    WriteStore("shopfixture", [](TKRStoreTemplate& s) {
        s.WillNotBuy = {73};
        s.WillOnlyBuy = {36, 200, 16, 999};
    });
    ScriptedStoreEdit* dlg = OpenBlueprint("shopfixture");
    EXPECT_TRUE(dlg->rbWillOnlyBuy->Checked());
    ASSERT_EQ(dlg->lbRestrictedItems->Items().Count(), 2);
    EXPECT_EQ(AnsiOf(dlg->lbRestrictedItems->Items()[0]), "Armour");
    EXPECT_EQ(AnsiOf(dlg->lbRestrictedItems->Items()[1]), "Ring");
    TKRStoreTemplate out;
    dlg->SaveToStore(out);
    EXPECT_EQ(out.WillOnlyBuy, (std::vector<int32_t>{16, 36, 200, 999}));
    EXPECT_TRUE(out.WillNotBuy.empty());

    // Remove the ring, add the creature hide twice (listed once), and make it the refused list.
    driver.SelectTab(dlg->pcProperties, dlg->tsRestrictions);
    EXPECT_FALSE(dlg->bRestrictedItemsRemove->Enabled());
    driver.ClickItem(dlg->lbRestrictedItems, 1);
    ASSERT_TRUE(dlg->bRestrictedItemsRemove->Enabled());
    driver.Click(dlg->bRestrictedItemsRemove);
    TTreeNode* hide = nullptr;
    for (TTreeNode* n = dlg->BaseItemChooser->tvDisplay->Items().GetFirstNode(); n != nullptr; n = n->getNextSibling())
        if (n->StateIndex() == 73) hide = n;
    ASSERT_NE(hide, nullptr);
    dlg->BaseItemChooser->tvDisplay->SetTopItem(hide);
    ASSERT_TRUE(driver.SelectNode(hide));
    ASSERT_TRUE(dlg->bRestrictedItemsAdd->Enabled());
    driver.Click(dlg->bRestrictedItemsAdd);
    driver.Click(dlg->bRestrictedItemsAdd);
    driver.Click(dlg->rbWillNotBuy);
    dlg->SaveToStore(out);
    EXPECT_EQ(out.WillNotBuy, (std::vector<int32_t>{16, 73, 200, 999}));  // by name: Armour, Creature Hide
    EXPECT_TRUE(out.WillOnlyBuy.empty());
    driver.Click(dlg->bRestrictedItemsRemoveAll);
    dlg->SaveToStore(out);
    EXPECT_EQ(out.WillNotBuy, (std::vector<int32_t>{200, 999}));
    dlg->Free();
}

// Tab and Shift+Tab leave the Item Types list (a chooser on a form of its own) for the page's
// other controls and the window's buttons.
TEST_F(SampleStoreDialog, TabLeavesTheItemTypesList) {
    WriteStore("shopfixture", [](TKRStoreTemplate& s) { s.WillOnlyBuy = {36}; });
    ScriptedStoreEdit* dlg = OpenBlueprint("shopfixture");
    dlg->Show();
    driver.SelectTab(dlg->pcProperties, dlg->tsRestrictions);
    driver.Focus(dlg->BaseItemChooser->tvDisplay);
    std::set<std::string> reached;
    for (int tab = 0; tab < 12; ++tab) {
        driver.Tab(Screen->ActiveControl());
        reached.insert(Screen->ActiveControl()->Name());
    }
    for (const char* name : {"lbRestrictedItems", "bOk", "rbWillOnlyBuy"}) EXPECT_TRUE(reached.count(name)) << name;
    driver.Focus(dlg->BaseItemChooser->tvDisplay);
    driver.Tab(dlg->BaseItemChooser->tvDisplay, false);
    EXPECT_EQ(Screen->ActiveControl()->Name(), "rbWillOnlyBuy");
    dlg->Hide();
    dlg->Free();
}

TEST_F(SampleStoreDialog, CheckResRefProposesAndChecksNames) {
    WriteStore("shopfixture", [](TKRStoreTemplate&) {});
    auto* dlg = Create<ScriptedStoreEdit>(nullptr, false, true, nullptr);
    // Mode 1: the proposal drops the reserved prefix and is free.
    ASSERT_TRUE(dlg->CheckResRef(CResRef("kr_store001"), 1));
    EXPECT_EQ(StrOf(dlg->BlueprintResRef), "kr_store001");
    EXPECT_EQ(StrOf(dlg->ResRefText).rfind("store", 0), 0u);
    EXPECT_FALSE(g_pExoResMan->Exists(CResRef(dlg->ResRefText), TKRStoreTemplate::kTypeUt));
    EXPECT_EQ(dlg->ResourceType, TKRStoreTemplate::kTypeUt);
    // Mode 0: a cleaned name is offered (No refuses, Yes takes it); a taken name is refused.
    ModalScript script;
    script.Box(Match::Exact(Tlk(67085)), Match::Any(), IDNO);
    script.Box(Match::Exact(Tlk(67085)), Match::Any(), IDYES);
    script.Box(Match::Exact(Tlk(57960)), Match::Any(), IDOK);
    EXPECT_FALSE(dlg->CheckResRef(CResRef("my shop"), 0));
    EXPECT_TRUE(dlg->CheckResRef(CResRef("my shop"), 0));
    EXPECT_EQ(StrOf(dlg->BlueprintResRef), "myshop");
    EXPECT_FALSE(dlg->CheckResRef(CResRef("shopfixture"), 0));
    EXPECT_EQ(StrOf(dlg->ResRefText), "myshop");
    script.VerifyAllUsed();
    dlg->Free();
}

// Blueprint mode: the sample store saved into the work folder; one opened from the older type
// is saved as a UTM file.
TEST_F(SampleStoreDialog, BlueprintsAreSavedAsUtmFiles) {
    ScriptedStoreEdit* dlg = OpenBlueprint("kr_store001");
    EXPECT_TRUE(dlg->bUpdateInstancesInArea->Visible());
    EXPECT_EQ(dlg->PaletteCategory, 1);
    EXPECT_EQ(AnsiOf(dlg->eTag->Text()), "KR_STORE001");
    EXPECT_TRUE(dlg->rbWillNotBuy->Checked());
    dlg->udMarkUp->SetPosition(140);
    dlg->eTag->SetText(u"PEDLAR");
    // The inventory editor prices with the form's values; the store keeps its own.
    dlg->bInventoryClick(dlg);
    EXPECT_EQ(dlg->seenMarkUp, 140);
    EXPECT_EQ(dlg->WorkTemplate->MarkUp, 100);
    dlg->bUpdateInstancesInAreaClick(dlg);
    EXPECT_EQ(dlg->updates, 1);
    EXPECT_EQ(dlg->updatedMarkUp, 140);
    EXPECT_EQ(dlg->updatedTag, "PEDLAR");
    EXPECT_TRUE(dlg->IsModified());
    dlg->bOkClick(dlg);
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    dlg->Free();
    EXPECT_TRUE(plat::sys::FileExists(WorkFile("kr_store001.UTM")));
    TKRStoreTemplate saved;
    ASSERT_TRUE(saved.Load("kr_store001", TKRStoreTemplate::kTypeUt));
    EXPECT_EQ(saved.MarkUp, 140);
    EXPECT_EQ(StrOf(saved.Tag), "PEDLAR");
    EXPECT_EQ(saved.PaletteID, 1);
    EXPECT_EQ(saved.WillNotBuy, std::vector<int32_t>{73});
    EXPECT_EQ(PageItems(saved, 0), 2u);

    // The older store type.
    {
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "BTM ", "V3.2"));
        gff.SetResRef(&top, CResRef("oldshop"), "ResRef");
        gff.SetInt(&top, 120, "MarkUp");
        gff.SetByte(&top, 1, "ID");
        ASSERT_TRUE(gff.WriteFile(CExoString("WORKTEMP:oldshop"), TKRStoreTemplate::kTypeBt));
        Rescan();
    }
    ScriptedStoreEdit* old = OpenBlueprint("oldshop");
    EXPECT_EQ(old->ResourceType, TKRStoreTemplate::kTypeBt);
    EXPECT_EQ(Pos(old->udMarkUp), 120);
    old->bOkClick(old);
    EXPECT_EQ(old->ModalResult(), mrOk);
    EXPECT_EQ(old->ResourceType, TKRStoreTemplate::kTypeUt);
    old->Free();
    EXPECT_TRUE(plat::sys::FileExists(WorkFile("oldshop.UTM")));
    TKRStoreTemplate upgraded;
    ASSERT_TRUE(upgraded.Load("oldshop", TKRStoreTemplate::kTypeUt));
    EXPECT_EQ(upgraded.MarkUp, 120);
}

// Instance mode: OK writes into the placed store, Cancel after inventory edits leaves it; the
// placed store also becomes a new blueprint with its stock.
TEST_F(SampleStoreDialog, PlacedStoresAreEditedOrMadeIntoBlueprints) {
    TKRStoreTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_store001", TKRStoreTemplate::kTypeUt));
    TKRStoreInstance placed(nullptr, &blueprint);
    ASSERT_EQ(PageItems(placed, 0), 2u);

    // A placed store without a blueprint resref can still be confirmed.
    TKRStoreInstance bare(nullptr);
    auto* plain = Create<ScriptedStoreEdit>(nullptr, true, false, &bare);
    plain->Show();
    EXPECT_TRUE(plain->bOk->Enabled());
    plain->Free();

    auto* cancelled = Create<ScriptedStoreEdit>(nullptr, true, false, &placed);
    cancelled->Show();
    EXPECT_FALSE(cancelled->ePaletteCategory->Visible());
    cancelled->inventoryEmptiesFirstPage = true;
    cancelled->bInventoryClick(cancelled);
    EXPECT_EQ(PageItems(*cancelled->WorkInstance, 0), 0u);
    cancelled->Free();
    EXPECT_EQ(PageItems(placed, 0), 2u);

    auto* dlg = Create<ScriptedStoreEdit>(nullptr, true, false, &placed);
    dlg->Show();
    dlg->inventoryEmptiesFirstPage = true;
    dlg->bInventoryClick(dlg);
    dlg->udMarkDown->SetPosition(30);
    dlg->bOkClick(dlg);
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    dlg->Free();
    EXPECT_EQ(placed.MarkDown, 30);
    EXPECT_EQ(PageItems(placed, 0), 0u);
    EXPECT_EQ(PageItems(placed, 1), 2u);

    // To a blueprint: refused without a category, then saved under the proposed name.
    auto* copy = Create<ScriptedStoreEdit>(nullptr, true, true, &placed);
    copy->SetSaveAsBlueprint(true);
    ASSERT_TRUE(copy->CheckResRef(CResRef("kr_store001"), 1));
    copy->Show();
    EXPECT_TRUE(copy->ePaletteCategory->Visible());
    EXPECT_EQ(copy->pcProperties->ActivePage(), copy->tsAdvanced);
    const std::string proposed = AnsiOf(copy->eResRef->Text());
    EXPECT_EQ(proposed, StrOf(copy->ResRefText));
    ModalScript script;
    script.Box(Match::Exact(Tlk(67083)), Match::Any(), IDOK);
    copy->bOkClick(copy);
    EXPECT_EQ(copy->ModalResult(), mrNone);
    script.VerifyAllUsed();
    copy->chosenCategory = 1;
    copy->bPaletteCategoryClick(copy);
    copy->bOkClick(copy);
    EXPECT_EQ(copy->ModalResult(), mrOk);
    EXPECT_EQ(StrOf(copy->BlueprintResRef), proposed);
    copy->Free();
    TKRStoreTemplate made;
    ASSERT_TRUE(made.Load(proposed.c_str(), TKRStoreTemplate::kTypeUt));
    EXPECT_EQ(made.MarkDown, 30);
    EXPECT_EQ(made.PaletteID, 1);
    const size_t counts[] = {0, 2, 0, 0, 0};
    for (uint32_t page = 0; page < 5; ++page) EXPECT_EQ(PageItems(made, page), counts[page]) << page;
    EXPECT_EQ(PageItems(placed, 1), 2u);
}

}  // namespace
