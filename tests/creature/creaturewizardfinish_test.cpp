// The creature wizard run through its nine pages on the sample game: the blueprint Finish
// writes into the work folder read back, a write that fails keeping the wizard open with its
// warning, and the plot wizard's way of taking the blueprint without a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "creaturewizardfixture.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "palette/paletteloader.h"
#include "objects/creaturetemplate.h"
#include "plat/ui/dialogs.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using Page = TdlgCreatureWizard::Page;

class CreatureWizardFinish : public krtest::CreatureWizardTest {
protected:
    // From the start page to the finish page: a human fighter of level 2 named `name`, of
    // faction 2, filed under "Stone Beasts".
    void RunToFinishPage(const char16_t* name) {
        NewWizard();
        driver.Click(wizard->bNext);
        ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kHumanRace));
        driver.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kAppearancePage);
        driver.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kFactionPage);
        EXPECT_FALSE(wizard->eCreatureName->Text().empty()) << "a random name for a player race";
        wizard->SelectFaction(2);
        driver.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kNamePage);
        driver.Focus(wizard->eCreatureName);
        wizard->eCreatureName->UserReplaceText(name);
        driver.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kPalettePage);
        EXPECT_FALSE(wizard->bNext->Enabled()) << "no category chosen yet";
        TTreeNode* stone = nullptr;
        for (TTreeNode* node = wizard->tvPaletteSelector->Items().GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == u"Stone Beasts") stone = node;
        ASSERT_NE(stone, nullptr);
        driver.ToggleNode(stone->Parent());  // opens "Beasts", selecting it
        EXPECT_FALSE(wizard->bNext->Enabled()) << "a category with children";
        ASSERT_TRUE(driver.SelectNode(stone));
        ASSERT_TRUE(wizard->bNext->Enabled());
        driver.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kReviewPage);
        driver.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kFinishPage);
        EXPECT_FALSE(wizard->bNext->Visible());
        EXPECT_TRUE(wizard->bFinish->Visible());
    }
};

// The finish page takes the keyboard on its first control or on Finish: Next, which had it, is
// gone, and the keyboard left to Cancel would close the wizard on the next Return.
TEST_F(CreatureWizardFinish, TheFinishPageKeepsTheKeyboardOffCancel) {
    ASSERT_NO_FATAL_FAILURE(RunToFinishPage(u"Ansel"));
    TWinControl* focus = wizard->ActiveControl();
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(focus, wizard->bCancel);
    EXPECT_NE(focus, wizard->bBack);
    EXPECT_TRUE(focus == wizard->bFinish || focus->Parent() != wizard->pButtons) << focus->Name();
}

// The blueprint goes into the module's custom palette: the page offers that palette's names for
// its categories (the module's saved one names category 2 otherwise than the default does), so
// the category chosen by its name is the one the blueprint is filed under; the blueprints already
// filed there are not offered.
TEST_F(CreatureWizardFinish, ThePaletteOffersTheModulesOwnCategoryNames) {
    {
        CResGFF gff;
        CResStruct top;
        CResList main;
        ASSERT_TRUE(gff.CreateFile(&top, "ITP ", "V3.2"));
        ASSERT_TRUE(gff.AddList(&main, &top, "MAIN"));
        CResStruct category;
        ASSERT_TRUE(gff.AddListElement(&category, &main, 0));
        gff.SetString(&category, CExoString("Watch Posts"), "DELETE_ME");
        gff.SetByte(&category, 2, "ID");
        // Its blueprints are filed in it; they are no category to choose.
        CResList blueprints;
        ASSERT_TRUE(gff.AddList(&blueprints, &category, "LIST"));
        CResStruct blueprint;
        ASSERT_TRUE(gff.AddListElement(&blueprint, &blueprints, 0));
        gff.SetString(&blueprint, CExoString("Sentry"), "NAME");
        gff.SetResRef(&blueprint, CResRef("kr_sentry"), "RESREF");
        ASSERT_TRUE(gff.WriteFile(CExoString("WORKTEMP:creaturepalcus"), kPaletteResourceType));
        ASSERT_TRUE(g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:")));
    }
    NewWizard();
    std::vector<std::string> names;
    for (TTreeNode* node = wizard->tvPaletteSelector->Items().GetFirstNode(); node; node = node->GetNext())
        names.push_back(Text(node->Text()));
    EXPECT_EQ(names, std::vector<std::string>{"Watch Posts"});
}

TEST_F(CreatureWizardFinish, FinishWritesTheBlueprintIntoTheWorkFolder) {
    ASSERT_NO_FATAL_FAILURE(RunToFinishPage(u"Ansel"));
    const TKRCreatureTemplate& built = *wizard->Blueprint();
    driver.Click(wizard->bFinish);
    EXPECT_EQ(wizard->ModalResult(), mrOk);
    EXPECT_EQ(wizard->PaletteCategory, 2);
    CResRef resRef;
    wizard->GetResRef(resRef);
    EXPECT_EQ(resRef, CResRef("ansel"));
    ASSERT_TRUE(WorkFileExists("ansel.utc"));

    TKRCreatureTemplate saved;
    ASSERT_TRUE(saved.Load("ansel", 2027));
    EXPECT_EQ(saved.TemplateResRef, CResRef("ansel"));
    EXPECT_STREQ(saved.Tag.Text(), "Ansel");
    EXPECT_EQ(saved.FactionID, 2);
    EXPECT_EQ(saved.PaletteID, 2);
    EXPECT_EQ(saved.Race, krtest::kHumanRace);
    EXPECT_EQ(saved.Classes[0].ClassId, krtest::kFighterClass);
    EXPECT_EQ(saved.Classes[0].Level, 2);
    EXPECT_GT(saved.MaxHitPoints, 0);
    EXPECT_EQ(saved.HitPoints, built.HitPoints);
    EXPECT_EQ(saved.CurrentHitPoints, built.HitPoints);
    EXPECT_EQ(saved.StartingPackage, 1) << "the fighter's package";
    EXPECT_EQ(saved.WalkRate, 4) << "NORM in creaturespeed";
    ASSERT_TRUE(saved.HasBodyParts());
    const uint8_t body[18] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(saved.BodyParts[i], body[i]) << TKRCreature::kBodyPartLabels[i];
    EXPECT_EQ(saved.AppearanceHead, 1);
    ASSERT_TRUE(saved.HasColors());
    const uint8_t colours[4] = {2, 5, 0, 0};  // the race's ini
    for (int i = 0; i < 4; ++i) EXPECT_EQ(saved.Colors[i], colours[i]) << i;
}

TEST_F(CreatureWizardFinish, AFailedWriteWarnsAndKeepsTheWizardOpen) {
    ASSERT_NO_FATAL_FAILURE(RunToFinishPage(u"Ansel"));
    // A folder where the file would go: the write fails.
    std::filesystem::create_directory(work + "/ansel.utc");
    ModalScript script;
    script.Box(Match::Any(), Match::Any(), IDOK);
    driver.Click(wizard->bFinish);
    script.VerifyAllUsed();
    EXPECT_EQ(wizard->ModalResult(), mrNone);
    EXPECT_EQ(wizard->CurrentPage(), Page::kFinishPage);
    EXPECT_FALSE(wizard->PageDone(Page::kFinishPage));
}

TEST_F(CreatureWizardFinish, WithoutWritingTheBlueprintIsHandedOver) {
    ASSERT_NO_FATAL_FAILURE(RunToFinishPage(u"Ansel"));
    wizard->WriteFile = false;
    wizard->xbLaunchCreatureEditor->SetChecked(true);
    driver.Click(wizard->bFinish);
    EXPECT_EQ(wizard->ModalResult(), mrOk);
    EXPECT_TRUE(wizard->LaunchEditor);
    EXPECT_FALSE(WorkFileExists("ansel.utc"));
    TKRCreatureTemplate* inWizard = wizard->Blueprint();
    std::unique_ptr<TKRCreatureTemplate> taken = wizard->DetachTemplate();
    ASSERT_EQ(taken.get(), inWizard);
    EXPECT_EQ(taken->TemplateResRef, CResRef("ansel"));
    EXPECT_EQ(taken->FactionID, 2);
    ASSERT_NE(wizard->Blueprint(), nullptr);
    EXPECT_NE(wizard->Blueprint(), inWizard);
    EXPECT_EQ(wizard->Rules()->Creature, wizard->Blueprint());
}

}  // namespace
