// The item wizard over fixture tables: its page flow and Next rules through the test kit, the
// Magical rule, the preselected category, and the blueprint build over a temporary work folder
// (resref, tag and fields, model parts per model type, failures that leave nothing behind, the
// file-writing switch and one seed giving one file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "item/dlgchooser.h"
#include "item/dlgitemwizard.h"
#include "item/itemtexts.h"
#include "itemwizardfixture.h"
#include "objects/itemtemplate.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/treeview.h"
#include "services/tlkstrings.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using krtest::ScriptedRandom;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// StateIndex holds the row number in baseitems, so a node is found by row and not by its text. The
// search covers the top level alone, and gives null for a row that is not listed.
TTreeNode* NodeOfRow(TdlgItemWizard& wizard, int row) {
    for (TTreeNode* n = wizard.Chooser->tvDisplay->Items().GetFirstNode(); n; n = n->getNextSibling())
        if (n->StateIndex() == row) return n;
    return nullptr;
}

// Unlike the search by row, this one goes through nested nodes too, because categories such as
// Bows lie below Weapons.
TTreeNode* FindNode(TTreeView* tree, const std::string& caption) {
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (ItemAnsi(n->Text()) == caption) return n;
    return nullptr;
}

// Opens the node's parents and scrolls it into view, as the designer would, then selects it.
bool ShowAndSelect(Driver& u, TTreeNode* node) {
    // Turns a failed lookup into false, so the ASSERT_TRUE around the call reports it before the
    // node is used.
    if (!node) return false;
    // Parents that are already open are skipped, as toggling them would close them and hide the
    // node again.
    for (TTreeNode* parent = node->Parent(); parent; parent = parent->Parent())
        if (!parent->Expanded()) u.ToggleNode(parent);
    node->TreeView()->SetTopItem(node);
    return u.SelectNode(node);
}

// Runs the real form through the driver, on top of the wizard fixture. It adds a small palette and
// one row of melee properties, so that categories and a magical blade have known results.
class ItemWizardFormTest : public krtest::ItemWizardTest {
protected:
    void SetUp() override {
        ItemWizardTest::SetUp();
        if (HasFatalFailure()) return;
        // Each entry is a name, a category number and its children, with -1 for no number. Weapons
        // holds the categories 5 and 6, Misc is a category at the top level, and Loose has neither
        // a number nor children.
        WritePalette({{"Weapons", -1, {{"Blades", 5, {}}, {"Bows", 6, {}}}}, {"Misc", 7, {}}, {"Loose", -1, {}}});
        // Property 90 has no definition and costs nothing.
        WriteWizardTable("itmwizmelee", {{"0", "90", "3", "0", "0", "", ""}});
    }
    // Lists the names directly in the work folder, subfolders included but not their contents. The
    // order is whatever the file system gives, so comparisons with more than one entry would need
    // sorting.
    std::vector<std::string> WorkFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.HostPathOf("work")))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // From the first page to the last: base item, name (magical with level and quality when
    // given), category.
    static void WalkToFinish(TdlgItemWizard& d, Driver& u, int row, const char* name, int level, int quality,
                             const char* category) {
        ASSERT_TRUE(ShowAndSelect(u, NodeOfRow(d, row)));
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), 1);
        // Paste replaces the default name that the page already shows.
        u.Paste(d.eName, plat::rtl::FromUtf8(name));
        // A level of -1 leaves the Magical box as it is, and quality is then ignored. Otherwise
        // both have to be picked, since a magical item keeps Next disabled until they are.
        if (level >= 0) {
            // A click on a box that is already checked would clear it.
            if (!d.xbMagical->Checked()) u.Click(d.xbMagical);
            u.Pick(d.rgItemLevel, level);
            u.Pick(d.rgItemQuality, quality);
        }
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), 2);
        ASSERT_TRUE(ShowAndSelect(u, FindNode(d.tvPaletteSelector, category)));
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), 3);
    }
};

TEST_F(ItemWizardFormTest, NextWaitsForEachPagesChoiceAndDoubleClicksMoveOnlyWhenItMay) {
    auto* dlg = new TdlgItemWizard(nullptr);
    ModalScript script;
    script.Form("TdlgItemWizard", Match::Any(), [&](TForm&, Driver& u) {
        TdlgItemWizard& d = *dlg;
        EXPECT_EQ(d.GetCurrentPage(), 0);
        EXPECT_FALSE(d.bBack->Enabled());
        EXPECT_FALSE(d.bFinish->Enabled());
        // The top node is selected from the start.
        EXPECT_NE(d.Chooser->tvDisplay->Selected(), nullptr);
        EXPECT_TRUE(d.bNext->Enabled());
        ASSERT_TRUE(ShowAndSelect(u, NodeOfRow(d, krtest::kWzRing)));
        // The double click does the work of Next here, so the page number must change without the
        // button being used.
        u.DoubleClick(d.Chooser->tvDisplay);
        ASSERT_EQ(d.GetCurrentPage(), 1);
        EXPECT_FALSE(d.bFinish->Enabled());
        EXPECT_EQ(ItemAnsi(d.eName->Text()), "Item001");
        EXPECT_TRUE(d.bNext->Enabled());
        // An empty name closes Next even though the page opened with a usable default.
        u.Paste(d.eName, u"");
        EXPECT_FALSE(d.bNext->Enabled());
        u.Paste(d.eName, u"Band");
        EXPECT_TRUE(d.bNext->Enabled());
        EXPECT_FALSE(d.rgItemLevel->Enabled());
        u.Click(d.xbMagical);
        EXPECT_TRUE(d.rgItemLevel->Enabled());
        EXPECT_TRUE(d.rgItemQuality->Enabled());
        // Once the box is checked, Next waits for two picks. The level alone is not enough, so the
        // button is checked again between the two.
        EXPECT_FALSE(d.bNext->Enabled());
        u.Pick(d.rgItemLevel, 2);
        EXPECT_FALSE(d.bNext->Enabled());
        u.Pick(d.rgItemQuality, 1);
        EXPECT_TRUE(d.bNext->Enabled());
        // The entries count from 0, so index 1 is the second quality and 3 the fourth.
        EXPECT_EQ(ItemAnsi(d.rgItemQuality->Items()[1]), "Medium");
        EXPECT_EQ(ItemAnsi(d.rgItemQuality->Items()[3]), "Legendary");
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), 2);
        // This constructor takes no category, so the page opens without a selection and Next stays
        // disabled until one is made.
        EXPECT_EQ(d.tvPaletteSelector->Selected(), nullptr);
        EXPECT_FALSE(d.bNext->Enabled());
        // A category with categories below, and a node that is no category.
        for (const char* refused : {"Weapons", "Loose"}) {
            ASSERT_TRUE(ShowAndSelect(u, FindNode(d.tvPaletteSelector, refused)));
            EXPECT_FALSE(d.bNext->Enabled()) << refused;
            // A double click must obey the same rule as Next and stay on page 2 for a node that
            // cannot be chosen.
            u.DoubleClick(d.tvPaletteSelector);
            EXPECT_EQ(d.GetCurrentPage(), 2) << refused;
        }
        ASSERT_TRUE(ShowAndSelect(u, FindNode(d.tvPaletteSelector, "Bows")));
        EXPECT_TRUE(d.bNext->Enabled());
        EXPECT_FALSE(d.bFinish->Enabled());
        u.DoubleClick(d.tvPaletteSelector);
        ASSERT_EQ(d.GetCurrentPage(), 3);
        EXPECT_TRUE(d.bFinish->Enabled());
        EXPECT_FALSE(d.bNext->Enabled());
        // Cancelling on the last page, with all choices made and Finish enabled, is the strongest
        // case for the checks below that no blueprint and no file exist.
        u.Click(d.bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    EXPECT_EQ(dlg->GetBlueprint(), nullptr);
    dlg->Free();
    EXPECT_TRUE(WorkFiles().empty());

    // Without a named base item there is nothing to choose.
    WriteTable("baseitems", krtest::TwoDaText({"Name"}, {{"****"}, {"999"}}));
    // The constructor fills the list from baseitems, so a wizard made after the table was
    // rewritten sees the new rows. The form need not be shown for this check.
    auto* empty = new TdlgItemWizard(nullptr);
    EXPECT_EQ(empty->Chooser->tvDisplay->Items().GetFirstNode(), nullptr);
    EXPECT_FALSE(empty->bNext->Enabled());
    empty->Free();
}

TEST_F(ItemWizardFormTest, TheBaseItemSetsAndLocksTheMagicalBox) {
    // One base item row with the state its Magical box must have on the name page: whether it is
    // checked, and whether the designer may change it.
    struct Case {
        int32_t row;
        bool checked, enabled;
    };
    // Rows first (Lock Tools has a never-magical column), then the columns.
    const Case cases[] = {
        {krtest::kWzLockTools, true, false}, {45, true, false},     {krtest::kWzWand, true, false},
        {krtest::kWzPotion, true, false},    {krtest::kWzScroll, true, false},
        {krtest::kWzSpellScroll, true, false},
        {20, false, false}, {21, false, false}, {22, false, false}, {23, false, false},
        {24, false, false}, {25, false, false}, {26, false, false},
        {krtest::kWzBlade, false, true},     {krtest::kWzTrap, false, true}, {27, false, true},
    };
    auto* dlg = new TdlgItemWizard(nullptr);
    ModalScript script;
    script.Form("TdlgItemWizard", Match::Any(), [&](TForm&, Driver& u) {
        TdlgItemWizard& d = *dlg;
        // One wizard goes through all the rows, so the box must be set anew whenever the base item
        // changes. After the spell scroll, checked and locked, row 20 must come out unchecked and
        // locked, and later the blade unchecked and free.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row);
            ASSERT_TRUE(ShowAndSelect(u, NodeOfRow(d, c.row)));
            u.Click(d.bNext);
            ASSERT_EQ(d.GetCurrentPage(), 1);
            EXPECT_EQ(d.xbMagical->Checked(), c.checked);
            EXPECT_EQ(d.xbMagical->Enabled(), c.enabled);
            // Level and quality follow the check mark and not the lock: they are open on a locked,
            // checked box and closed on a free, unchecked one.
            EXPECT_EQ(d.rgItemLevel->Enabled(), c.checked);
            EXPECT_EQ(d.rgItemQuality->Enabled(), c.checked);
            // A checked box also closes Next, because no level or quality has been picked yet.
            // Without magic the default name is enough.
            EXPECT_EQ(d.bNext->Enabled(), !c.checked);
            // Returns to the first page, where the next case selects its row.
            u.Click(d.bBack);
        }
        u.Click(d.bCancel);
    });
    dlg->ShowModal();
    dlg->Free();
}

TEST_F(ItemWizardFormTest, TheSecondConstructorPreselectsItsCategory) {
    struct Case {
        uint8_t category;
        const char* selected;  // null: none
    };
    // 6 is a category inside Weapons and 7 one at the top level, so both depths are covered.
    // Neither 255 nor 99 matches a node of the palette, and both must leave the tree without a
    // selection rather than fall back to some node.
    for (const Case c : {Case{6, "Bows"}, Case{7, "Misc"}, Case{255, nullptr}, Case{99, nullptr}}) {
        SCOPED_TRACE(static_cast<int>(c.category));
        auto* dlg = new TdlgItemWizard(nullptr, c.category);
        // The selection is made during construction, so it can be read without showing the form.
        TTreeNode* selected = dlg->tvPaletteSelector->Selected();
        if (c.selected) {
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(ItemAnsi(selected->Text()), c.selected);
        } else {
            EXPECT_EQ(selected, nullptr);
        }
        // Writing the file is the default, and SetSaveFile(false) has to be called to turn it off.
        EXPECT_TRUE(dlg->GetSaveFile());
        dlg->Free();
    }
}

TEST_F(ItemWizardFormTest, FinishSavesTheBlueprintAndReportsItsChoices) {
    auto* dlg = new TdlgItemWizard(nullptr, 6);
    // The three icons give each part of the blade a different lowest number, 2, 0 and 4, which the
    // checks on the saved parts expect in this order.
    Present("iw_blade_b_002", 3);
    Present("iw_blade_m_000", 3);
    Present("iw_blade_t_004", 3);
    ItemWizardResources resources = FakeResources();
    // The fake resources still answer which icons exist, but saving is the program's own, so a
    // real file lands in the work folder.
    resources.Save = ProgramItemWizardResources().Save;
    dlg->SetResources(resources);
    // The wizard is given the address of this object, so it has to live until the build is done.
    ScriptedRandom random;
    dlg->SetRandomSource(&random);
    ModalScript script;
    script.Form("TdlgItemWizard", Match::Any(), [&](TForm&, Driver& u) {
        // Level 0 and quality 0 are real picks here and make the blade magical. That is why the
        // saved item is unidentified and has a property.
        WalkToFinish(*dlg, u, krtest::kWzBlade, "Rune Blade", 0, 0, "Bows");
        u.Click(dlg->cbLaunch);
        u.Click(dlg->bFinish);
    });
    ASSERT_EQ(dlg->ShowModal(), mrOk);
    // The resref drops the space and the capitals of "Rune Blade", while the tag checked below
    // drops just the space. The wizard's results are read before Free, as they belong to the form.
    EXPECT_EQ(std::string(dlg->GetResRef().CopyToString().Text()), "runeblade");
    EXPECT_EQ(dlg->GetPaletteCategory(), 6);
    EXPECT_TRUE(dlg->LaunchEditorChecked());
    ASSERT_NE(dlg->GetBlueprint(), nullptr);
    dlg->Free();
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"runeblade.uti"});
    TKRItemTemplate read;
    // Reads the item back from the work folder, so the checks below cover the saved file and not
    // the wizard's own blueprint.
    ASSERT_TRUE(read.Load("runeblade", TKRItemTemplate::kTypeUt));
    EXPECT_EQ(read.BaseItem, krtest::kWzBlade);
    EXPECT_STREQ(read.Tag.Text(), "RuneBlade");
    EXPECT_EQ(read.PaletteID, 6);
    EXPECT_EQ(read.Identified, 0);
    ASSERT_EQ(read.PartCount, 3);
    EXPECT_EQ(read.Part(0), 2);
    EXPECT_EQ(read.Part(1), 0);
    EXPECT_EQ(read.Part(2), 4);
    // The melee table has a single row, and its second and third cells, 90 and 3, come back as the
    // property's name and subtype.
    ASSERT_EQ(read.Properties.size(), 1u);
    EXPECT_EQ(read.Properties[0].PropertyName, 90);
    EXPECT_EQ(read.Properties[0].Subtype, 3);
}

// A build that fails says what it lacks and keeps the wizard with every choice on its pages:
// nothing is written, and Cancel ends it.
TEST_F(ItemWizardFormTest, AFailedBuildSaysWhatIsMissingAndKeepsThePages) {
    // Each case turns on one cause of failure and names a part of the message it must give. The
    // other two causes stay off, so the message can come from that cause alone.
    struct Case {
        const char* what;
        bool takenAndNoUniqueName;
        bool blockedFile;
        bool noParts;
        const char* boxText;
    };
    const Case cases[] = {
        {"no free name", true, false, false, "No name left for Rune Blade"},
        {"the file cannot be written", false, true, false, "Cannot write"},
        {"no model part", false, false, true, "No parts for Blade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The set is emptied for each case, since icons kept from an earlier one would give the
        // last case the parts it must lack.
        present.clear();
        if (!c.noParts)
            for (const char* icon : {"iw_blade_b_000", "iw_blade_m_000", "iw_blade_t_000"}) Present(icon, 3);
        // Marks the first choice of resref as taken, which sends the build to MakeUnique. The
        // replacement below then reports that it found no free name.
        if (c.takenAndNoUniqueName) Present("runeblade", 2025);
        // A folder in the file's place makes the write fail.
        if (c.blockedFile) fs::create_directory(temp.HostPathOf("work/runeblade.uti"));
        // Taken after the blocking folder is made, because that folder is listed too. The
        // comparison at the end then asks that nothing was added, not that the work folder is
        // empty.
        const std::vector<std::string> before = WorkFiles();
        ItemWizardResources resources = FakeResources();
        resources.Save = ProgramItemWizardResources().Save;
        if (c.takenAndNoUniqueName) resources.MakeUnique = [](const CResRef&, CResRef&) { return false; };
        auto* dlg = new TdlgItemWizard(nullptr);
        dlg->SetResources(resources);
        ModalScript script;
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm&, Driver& u) {
            WalkToFinish(*dlg, u, krtest::kWzBlade, "Rune Blade", -1, -1, "Misc");
            // The message box opens while the click on Finish is still running, so its answer has
            // to be scripted before that click.
            script.Box(Match::Contains(plat::rtl::FromUtf8(c.boxText)), Match::Any(), IDOK);
            u.Click(dlg->bFinish);
            // The click returns once the box is answered. From here on the handler checks that the
            // form is still open on its last page and that Back still works.
            EXPECT_TRUE(dlg->Visible()) << "the wizard closed on a failed build";
            EXPECT_EQ(dlg->GetCurrentPage(), 3);
            EXPECT_EQ(ItemAnsi(dlg->eName->Text()), "Rune Blade") << "the name is kept";
            u.Click(dlg->bBack);
            EXPECT_EQ(dlg->GetCurrentPage(), 2);
            u.Click(dlg->bCancel);
        });
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        script.VerifyAllUsed();
        EXPECT_EQ(dlg->GetBlueprint(), nullptr);
        // A failed build must not leave a resref behind, or a caller could take it for a created
        // item.
        EXPECT_EQ(dlg->GetResRef().CopyToString().GetLength(), 0);
        dlg->Free();
        EXPECT_EQ(WorkFiles(), before);
        // Removes the folder so that it cannot block the file of the next case.
        if (c.blockedFile) fs::remove(temp.HostPathOf("work/runeblade.uti"));
    }
}

TEST_F(ItemWizardFormTest, WithTheFileSwitchOffTheCallersBlueprintIsFilledAndNothingWritten) {
    for (const char* icon : {"iw_blade_b_001", "iw_blade_m_001", "iw_blade_t_001"}) Present(icon, 3);
    auto* dlg = new TdlgItemWizard(nullptr, kNoCategory);
    // With the switch off the wizard must not write, and the caller gets the item through
    // CreateItem instead.
    dlg->SetSaveFile(false);
    ItemWizardResources resources = FakeResources();
    // The program's own Save is installed on purpose: with the fake one, an empty work folder
    // would say nothing about the switch.
    resources.Save = ProgramItemWizardResources().Save;
    dlg->SetResources(resources);
    ModalScript script;
    script.Form("TdlgItemWizard", Match::Any(), [&](TForm&, Driver& u) {
        WalkToFinish(*dlg, u, krtest::kWzBlade, "Plot Blade", 1, 1, "Blades");
        u.Click(dlg->bFinish);
    });
    ASSERT_EQ(dlg->ShowModal(), mrOk);
    TKRItemTemplate own;
    // Fills the caller's template from the choices still held by the closed form, so it has to
    // come before Free.
    ASSERT_TRUE(dlg->CreateItem(&own));
    dlg->Free();
    EXPECT_TRUE(WorkFiles().empty());
    EXPECT_STREQ(own.TemplateResRef.CopyToString().Text(), "plotblade");
    EXPECT_EQ(own.ResourceType, 2025);
    EXPECT_EQ(own.PaletteID, 5);
    EXPECT_EQ(own.Identified, 0);
    EXPECT_EQ(own.Part(0), 1);
}

// Calls BuildWizardItem directly, without a form, so the choices can be set freely and the result
// code is seen at once.
class ItemBuildTest : public krtest::ItemWizardTest {
protected:
    // Builds with the fixture's fake resources and a fresh random source for each call, so that a
    // result does not depend on earlier builds in the same test. The chosen resref is left in the
    // member below, and the category is fixed at 7.
    ItemWizardResult Build(TKRItemTemplate& blueprint, int32_t row, const char* name = "Thing", bool magical = false,
                           int level = 0, int quality = 0) {
        ItemWizardChoices choices;
        choices.Name = CExoString(name);
        choices.BaseItem = row;
        choices.PaletteCategory = 7;
        choices.Magical = magical;
        choices.Level = level;
        choices.Quality = quality;
        ScriptedRandom random;
        return BuildWizardItem(blueprint, choices, FakeResources(), random, true, resRef);
    }
    CResRef resRef;
};

TEST_F(ItemBuildTest, TheResRefAndTagComeFromTheName) {
    krtest::BlueprintBuilder uti("UTI ");
    // These files take the names item001, item and oldcoat, the last one as a different resource
    // type. A name must be free in both types to be used unchanged.
    WriteBlueprint(uti, "item001", 2025);
    WriteBlueprint(uti, "item", 2025);
    krtest::BlueprintBuilder bti("BTI ");
    WriteBlueprint(bti, "oldcoat", 2024);
    struct Case {
        const char* name;
        const char* resRef;
        const char* tag;
    };
    // The name is put in small letters, stripped of unusable characters and cut to 16, so the last
    // case ends at "averylongnameofa". The tag keeps its capitals, its prefix and its length.
    // Item001 and !!! both end at item002, so a name built by an earlier case does not count as
    // taken.
    const Case cases[] = {
        {"Item001", "item002", "Item001"},       // taken as a UTI: the numbered form
        {"Old Coat", "oldcoat001", "OldCoat"},   // taken as a BTI
        {"plc_Torch", "_torch", "plc_Torch"},    // a reserved prefix loses three characters
        {"kr_Sword", "sword", "kr_Sword"},
        {"X2_Axe", "axe", "X2_Axe"},
        {"!!!", "item002", ""},                  // nothing usable: the default, taken
        {"kr_", "001", "kr_"},                   // nothing left after the prefix
        {"A Very Long Name Of A Blade Indeed", "averylongnameofa", "AVeryLongNameOfABladeIndeed"},
    };
    // Taken names are asked of the resource manager, the ring's icon of the fixture's set.
    Present("iit_ring_000", 3);
    ItemWizardResources resources = FakeResources();
    // Both functions are copied out before resources.Exists is replaced. A lambda that called
    // resources.Exists itself would end up calling its own replacement.
    const auto fixtureExists = resources.Exists;
    const auto programExists = ProgramItemWizardResources().Exists;
    resources.Exists = [=](const CResRef& name, uint16_t type) {
        return programExists(name, type) || fixtureExists(name, type);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWizardChoices choices;
        choices.Name = CExoString(c.name);
        choices.BaseItem = krtest::kWzRing;
        ScriptedRandom random;
        TKRItemTemplate item;
        ASSERT_EQ(BuildWizardItem(item, choices, resources, random, true, resRef), ItemWizardResult::Built);
        EXPECT_STREQ(resRef.CopyToString().Text(), c.resRef);
        EXPECT_STREQ(item.TemplateResRef.CopyToString().Text(), c.resRef);
        // The tag of "!!!" is empty and its Text() may be null, which EXPECT_STREQ would not take
        // as equal to an empty string.
        EXPECT_STREQ(item.Tag.Text() ? item.Tag.Text() : "", c.tag);
    }
}

TEST_F(ItemBuildTest, FieldsFollowTheBaseItemAndMagicMakesItUnidentified) {
    Present("iw_arrow_000", 3);
    TKRItemTemplate arrow;
    ASSERT_EQ(Build(arrow, krtest::kWzArrow, "Sharp Arrow"), ItemWizardResult::Built);
    EXPECT_EQ(arrow.StackSize, 99);
    EXPECT_EQ(arrow.BaseItem, krtest::kWzArrow);
    EXPECT_EQ(arrow.Identified, 1);
    EXPECT_EQ(arrow.Charges, 0);
    EXPECT_EQ(arrow.PaletteID, 7);
    EXPECT_STREQ(arrow.DisplayName.Text(), "Sharp Arrow");
    EXPECT_STREQ(arrow.Tag.Text(), "SharpArrow");
    EXPECT_STREQ(arrow.TemplateResRef.CopyToString().Text(), "sharparrow");
    CExoString localized;
    arrow.LocName.GetText(EditingLanguage, localized, 0, true);
    EXPECT_STREQ(localized.Text(), "Sharp Arrow");
    // The stored cost is copied first and then compared with a new calculation, which shows that
    // the build left the cost up to date with the finished item.
    const int32_t cost = arrow.Cost;
    EXPECT_EQ(arrow.CalculateCost(), cost);
    EXPECT_EQ(saved, std::vector<std::string>{"sharparrow"});

    // A spell property gives 50 charges, except on potions and scrolls.
    for (const char* table : {"itmwizwands", "itmwizpotion"})
        WriteWizardTable(table, {{"0", "15", "0", "2", "1", "", ""}});
    Present("iit_wand_000", 3);
    Present("iit_potion_000", 3);
    struct Case {
        int32_t row;
        uint8_t charges;
        size_t properties;
    };
    // Both tables hold the same single row, so the differences in charges and in the number of
    // properties come from the base item.
    for (const Case c : {Case{krtest::kWzWand, 50, 4}, Case{krtest::kWzPotion, 0, 1}}) {
        SCOPED_TRACE(c.row);
        TKRItemTemplate item;
        ASSERT_EQ(Build(item, c.row, "Spell", true, 0, 0), ItemWizardResult::Built);
        EXPECT_EQ(item.Identified, 0);
        EXPECT_EQ(item.Charges, c.charges);
        EXPECT_EQ(item.Properties.size(), c.properties);
    }
    // Row 111 always ends with property 12 of subtype 37.
    Present("iit_fixed_000", 3);
    // Built without magic, so the one property found here cannot come from a level or quality
    // pick.
    TKRItemTemplate fixed;
    ASSERT_EQ(Build(fixed, krtest::kWzFixed), ItemWizardResult::Built);
    ASSERT_EQ(fixed.Properties.size(), 1u);
    EXPECT_EQ(fixed.Properties[0].PropertyName, 12);
    EXPECT_EQ(fixed.Properties[0].Subtype, 37);
    EXPECT_EQ(fixed.Properties[0].Param1, 255);
}

TEST_F(ItemBuildTest, ModelPartsAreTheFirstNumbersWhoseResourcesExist) {
    std::vector<std::vector<std::string>> partNames;
    // Armour has 19 parts, and the names p0 to p18 let the resources below be set part by part.
    for (int i = 0; i < 19; ++i) partNames.push_back({"p" + std::to_string(i)});
    WriteTable("capart", krtest::TwoDaText({"MDLNAME"}, partNames));
    // Seventeen of the first 18 parts exist at number 4 and part 5 at number 9, so a search that
    // used one number for the whole armour would fail. Part 18 exists at 0, below where the others
    // start.
    for (int i = 0; i < 18; ++i) Present("PMH0_p" + std::to_string(i) + (i == 5 ? "009" : "004"), 2002);
    Present("PMH0_p18000", 2002);
    Present("PMH0_p3003", 2002);  // below the armour's start number: never tried
    Present("iit_ring_003", 3);
    Present("iw_blade_b_002", 3);
    Present("iw_blade_m_000", 3);
    Present("iw_blade_t_004", 3);
    Present("helm_007", 2002);
    // Row 1 holds model 7, which keeps the row number and the model number apart: the cloak's
    // expected part is 1, the row, and not 7.
    WriteTable("cloakmodel", krtest::TwoDaText({"MODEL"}, {{""}, {"7"}, {""}}));
    Present("pmh0_cloak_007", 2002);
    struct Case {
        int32_t row;
        std::vector<int> parts;
    };
    std::vector<int> armour(19, 4);
    armour[5] = 9;
    armour[18] = 0;
    // The blade's parts are searched one by one, giving 2, 0 and 4, while the ring and the helm
    // have a single part each.
    const Case cases[] = {
        {krtest::kWzRing, {3}},       {krtest::kWzBlade, {2, 0, 4}}, {krtest::kWzHelm, {7}},
        {krtest::kWzArmour, armour}, {krtest::kWzCloak, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TKRItemTemplate item;
        ASSERT_EQ(Build(item, c.row), ItemWizardResult::Built);
        std::vector<int> parts;
        for (int i = 0; i < item.PartCount; ++i) parts.push_back(item.Part(i));
        EXPECT_EQ(parts, c.parts);
    }
    // A first cloak row without a model names the first cloak.
    Present("pmh0_cloak_001", 2002);
    // The table is unchanged, but row 0 now has a resource, as its blank counts as model 1. The
    // first row that fits wins, so the part moves from 1 to 0.
    TKRItemTemplate cloak;
    ASSERT_EQ(Build(cloak, krtest::kWzCloak), ItemWizardResult::Built);
    EXPECT_EQ(cloak.Part(0), 0);
}

TEST_F(ItemBuildTest, APartSearchThatRunsOutWritesNothing) {
    // Row 0 is tried as model 1, which does not exist, and the blank row 1 ends the search. Model
    // 7 in row 2 exists but is never reached.
    WriteTable("cloakmodel", krtest::TwoDaText({"MODEL"}, {{""}, {""}, {"7"}}));
    Present("pmh0_cloak_007", 2002);  // behind a row without a model
    for (int32_t row : {krtest::kWzRing, krtest::kWzCloak, krtest::kWzHelm}) {
        SCOPED_TRACE(row);
        TKRItemTemplate item;
        EXPECT_EQ(Build(item, row), ItemWizardResult::NoModelParts);
    }
    // The parts are found before anything is saved, so a build that fails here must not have
    // called Save for any of the three items.
    EXPECT_TRUE(saved.empty());
}

TEST_F(ItemBuildTest, OneSeedGivesOneFile) {
    std::vector<std::vector<std::string>> rows;
    // The first cell runs from 0 to 8 over and over, and the third is the row number. As that cell
    // becomes the subtype, the saved file shows which rows were drawn, and a different draw
    // changes its bytes.
    for (int i = 0; i < 60; ++i) rows.push_back({std::to_string(i % 9), "90", std::to_string(i), "0", "0", "", ""});
    WriteWizardTable("itmwizmelee", rows);
    for (const char* icon : {"iw_blade_b_000", "iw_blade_m_000", "iw_blade_t_000"}) Present(icon, 3);
    auto buildWithSeed = [this](uint32_t seed, const std::string& file) {
        ItemWizardResources resources = FakeResources();
        const std::string path = temp.PathOf(file);
        // The path is captured by value, so the stored function keeps its own copy.
        resources.Save = [path](TKRItemTemplate& blueprint, const CResRef&) {
            return blueprint.SaveToFile(path.c_str());
        };
        ItemWizardChoices choices;
        choices.Name = CExoString("Seeded Blade");
        choices.BaseItem = krtest::kWzBlade;
        choices.Magical = true;
        choices.Level = 3;
        choices.Quality = 3;
        // The seed is set right before the build, so that the draws start from the same point in
        // both runs.
        plat::sys::CrtSrand(seed);
        TProgramRandomSource random;
        TKRItemTemplate blueprint;
        CResRef made;
        // EXPECT is used because the lambda returns a value, and a failed ASSERT can only leave a
        // function that returns nothing.
        EXPECT_EQ(BuildWizardItem(blueprint, choices, resources, random, true, made), ItemWizardResult::Built);
        return temp.ReadFile(file);
    };
    const std::string first = buildWithSeed(77, "first.uti");
    EXPECT_FALSE(first.empty());
    // The second run writes to a name of its own, so it cannot pass by reading the first file
    // again. The comparison covers the whole content.
    EXPECT_EQ(buildWithSeed(77, "second.uti"), first);
}

}  // namespace
