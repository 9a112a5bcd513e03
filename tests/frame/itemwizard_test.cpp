// The item wizard over the running main window on the sample module: a magical blade and two
// wands made page by page on the sample's base items, wizard tables and custom item palette,
// each saved into the module's work folder; and pictures of every page, also as a real window
// under Xvfb (ItemWizardUnderXvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "item/dlgchooser.h"
#include "item/dlgitemwizard.h"
#include "item/itemtexts.h"
#include "item/itemrandom.h"
#include "item/itemwizardbuild.h"
#include "item/itemwizardmagic.h"
#include "modulefixture.h"
#include "objects/itemtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/ui/treeview.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

constexpr int32_t kShortBlade = 0;
constexpr int32_t kWand = 46;

class ItemWizardInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        StartShownWithSampleModule();
    }
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    static std::string WorkFile(const std::string& name) {
        const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
        return plat::sys::ToHost(folder.Text()) + "/" + name;
    }
    static TTreeNode* BaseItemNode(TdlgItemWizard& d, int32_t row) {
        for (TTreeNode* n = d.Chooser->tvDisplay->Items().GetFirstNode(); n; n = n->getNextSibling())
            if (n->StateIndex() == row) return n;
        return nullptr;
    }
    static TTreeNode* CategoryNode(TdlgItemWizard& d, const char* caption) {
        for (TTreeNode* n = d.tvPaletteSelector->Items().GetFirstNode(); n; n = n->GetNext())
            if (ItemAnsi(n->Text()) == caption) return n;
        return nullptr;
    }
    // The four pages as the designer fills them; level and quality only when magical.
    static void Walk(TdlgItemWizard& d, Driver& u, int32_t row, const char16_t* name, int level, int quality,
                     const char* category) {
        TTreeNode* node = BaseItemNode(d, row);
        ASSERT_NE(node, nullptr);
        d.Chooser->tvDisplay->SetTopItem(node);
        ASSERT_TRUE(u.SelectNode(node));
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), 1);
        u.Paste(d.eName, name);
        if (level >= 0) {
            if (!d.xbMagical->Checked()) u.Click(d.xbMagical);
            u.Pick(d.rgItemLevel, level);
            u.Pick(d.rgItemQuality, quality);
        }
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), 2);
        ASSERT_TRUE(u.SelectNode(CategoryNode(d, category)));
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), 3);
    }
    // Runs the wizard with the main window as owner; the resref made, empty when cancelled.
    std::string RunWizard(int32_t row, const char16_t* name, int level, int quality, const char* category,
                          bool launch) {
        auto* dlg = new TdlgItemWizard(frame);
        ModalScript script;
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& u) {
            EXPECT_EQ(form.Owner(), frame);
            Walk(*dlg, u, row, name, level, quality, category);
            if (launch) u.Click(dlg->cbLaunch);
            u.Click(dlg->bFinish);
        });
        const int result = dlg->ShowModal();
        script.VerifyAllUsed();
        std::string resRef = result == mrOk ? dlg->GetResRef().CopyToString().Text() : "";
        if (result == mrOk) {
            EXPECT_EQ(dlg->LaunchEditorChecked(), launch);
            lastCategory = dlg->GetPaletteCategory();
        }
        dlg->Free();
        return resRef;
    }
    uint8_t lastCategory = 255;
};

TEST_F(ItemWizardInFrame, MakesAMagicalBladeAndWandsInTheWorkFolder) {
    plat::sys::CrtSrand(11);
    ASSERT_EQ(RunWizard(kShortBlade, u"Rune Blade", 1, 2, "Weapons", true), "runeblade");
    EXPECT_EQ(lastCategory, 1);
    EXPECT_TRUE(plat::sys::FileExists(WorkFile("runeblade.uti")));
    TKRItemTemplate blade;
    ASSERT_TRUE(blade.Load("runeblade", TKRItemTemplate::kTypeUt));
    EXPECT_EQ(blade.BaseItem, kShortBlade);
    EXPECT_STREQ(blade.Tag.Text(), "RuneBlade");
    EXPECT_EQ(blade.PaletteID, 1);
    EXPECT_EQ(blade.Identified, 0);
    // The sample's blade parts are numbered 11.
    ASSERT_EQ(blade.PartCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(blade.Part(i), 11);
    // Level 6-10, quality 3: one property of tier 3, the rest of tiers 2 and 1, within the budget.
    ASSERT_GE(blade.Properties.size(), 1u);
    EXPECT_LE(blade.Properties.size(), 3u);
    EXPECT_LE(blade.CalculateCost(), ItemWizardBudget(1, 2));
    EXPECT_EQ(blade.Cost, blade.CalculateCost());

    // A wand is always magical: one spell of its tier, the three fixed properties and 50 charges.
    // The second takes the numbered form of the name.
    ASSERT_EQ(RunWizard(kWand, u"Ember Wand", 0, 1, "Armour", false), "emberwand");
    ASSERT_EQ(RunWizard(kWand, u"Ember Wand", 3, 3, "Armour", false), "emberwand001");
    EXPECT_EQ(lastCategory, 3);
    TKRItemTemplate wand;
    ASSERT_TRUE(wand.Load("emberwand001", TKRItemTemplate::kTypeUt));
    ASSERT_EQ(wand.Properties.size(), 4u);
    EXPECT_EQ(wand.Properties[0].PropertyName, 15);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(wand.Properties[static_cast<size_t>(i)].PropertyName, 63);
    EXPECT_EQ(wand.Charges, 50);
    EXPECT_EQ(wand.Part(0), 1);
}

// Every base item the wizard lists can be built from the sample game's data: the wizard offers
// nothing that Finish must refuse.
TEST_F(ItemWizardInFrame, BuildsEveryBaseItemItLists) {
    auto* dlg = new TdlgItemWizard(frame);
    std::vector<std::pair<int32_t, std::string>> listed;
    for (TTreeNode* n = dlg->Chooser->tvDisplay->Items().GetFirstNode(); n; n = n->getNextSibling())
        listed.emplace_back(n->StateIndex(), ItemAnsi(n->Text()));
    dlg->Free();
    ASSERT_FALSE(listed.empty());
    const ItemWizardResources resources = ProgramItemWizardResources();
    for (const auto& [row, caption] : listed) {
        SCOPED_TRACE(caption + " (row " + std::to_string(row) + ")");
        ItemWizardChoices choices;
        choices.Name = CExoString(("Made " + caption).c_str());
        choices.BaseItem = row;
        choices.PaletteCategory = 1;
        TKRItemTemplate blueprint;
        TProgramRandomSource random;
        CResRef resRef;
        EXPECT_EQ(BuildWizardItem(blueprint, choices, resources, random, false, resRef), ItemWizardResult::Built);
    }
}

// Every page, saved as pictures; run under Xvfb by ItemWizardUnderXvfb.
TEST_F(ItemWizardInFrame, ItemWizardScreens) {
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "pictures are taken under Xvfb";
    auto* dlg = new TdlgItemWizard(frame, 1);
    ModalScript script;
    script.Form("TdlgItemWizard", Match::Any(), [&](TForm&, Driver& u) {
        TdlgItemWizard& d = *dlg;
        TTreeNode* blade = BaseItemNode(d, kShortBlade);
        ASSERT_NE(blade, nullptr);
        d.Chooser->tvDisplay->SetTopItem(blade);
        ASSERT_TRUE(u.SelectNode(blade));
        u.ProcessMessages();
        u.Screenshot(&d, "0 base item");
        u.Click(d.bNext);
        u.Paste(d.eName, u"Rune Blade");
        u.Click(d.xbMagical);
        u.Pick(d.rgItemLevel, 1);
        u.Pick(d.rgItemQuality, 2);
        u.ProcessMessages();
        u.Screenshot(&d, "1 name and quality");
        u.Click(d.bNext);
        u.ProcessMessages();
        u.Screenshot(&d, "2 category");
        u.Click(d.bNext);
        u.Click(d.cbLaunch);
        u.ProcessMessages();
        u.Screenshot(&d, "3 finish");
        u.Click(d.bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

}  // namespace
