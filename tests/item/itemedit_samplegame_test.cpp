// The item editor on the built sample game with its module opened through TModule: the
// designer edits the sample blade, adds a property and picks its value in the parameter
// dialog, and saves it with OK into the module's work folder. Run offscreen with the suite and
// under Xvfb as real windows (ItemEditorUnderXvfb), saving a picture of each page.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "palette/dlgpalettechooser.h"
#include "item/dlgitemedit.h"
#include "item/dlgpropedit.h"
#include "item/itemtexts.h"
#include "module/expansions.h"
#include "module/module.h"
#include "objects/baseitems.h"
#include "objects/itemtemplate.h"
#include "plat/rtl/streams.h"
#include "plat/sys/paths.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "support/samplefolders.h"
#include "support/samplegamefixture.h"
#include "itemsamplefixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Maps a null Text() to an empty string, since building a std::string from a null pointer is
// undefined.
std::string Str(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Walks the whole tree in display order with GetNext, child nodes included, and returns the first
// node whose caption matches exactly. With equal captions the upper one wins, and null means none
// was found.
TTreeNode* FindNode(TTreeView* tree, const std::string& label) {
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (ItemAnsi(n->Text()) == label) return n;
    return nullptr;
}


// The handlers are registered before ShowModal, because that call does not return until the form
// closes. They then run from inside it, and the dialogs the editor opens are answered by their own
// handlers further down.
TEST_F(SampleItemEditor, EditTheSampleBladeAndSaveItIntoTheWorkFolder) {
    auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, false);
    dlg->SetInstanceMode(false);
    dlg->SetFolder(module.WorkDirectory);
    CResRef blade("kr_blade001");
    ASSERT_TRUE(dlg->CheckResRef(blade, true));
    plat::testkit::ModalScript script;
    script.Form("dlgItemEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_EQ(ItemAnsi(dlg->eName->Text()), "Traveller's Blade");
        EXPECT_EQ(ItemAnsi(dlg->eBaseName->Text()), "Short Blade");
        EXPECT_EQ(ItemAnsi(dlg->ePaletteCategory->Text()), "Weapons");
        d.Screenshot(dlg, "general");
        // This click opens the palette chooser, whose handler below picks Armour and presses OK
        // before Click returns. That is why the next line can already read the new category.
        d.Click(dlg->bPaletteCategory);
        EXPECT_EQ(ItemAnsi(dlg->ePaletteCategory->Text()), "Armour");
        d.SelectTab(dlg->pgAdvanced, dlg->tsAppearance);
        d.Screenshot(dlg, "appearance");
        d.SelectTab(dlg->pgAdvanced, dlg->tsProperties);
        ASSERT_TRUE(d.SelectNode(FindNode(dlg->tvMaster, "Enhancement Bonus")));
        d.Click(dlg->bAdd);
        // A property just added starts at cost value +1, and the caption shows it in brackets. The
        // node is looked up after the click on Add because it does not exist before.
        TTreeNode* added = FindNode(dlg->tvAssigned, "Enhancement Bonus [+1]");
        ASSERT_NE(added, nullptr);
        ASSERT_TRUE(d.SelectNode(added));
        d.Screenshot(dlg, "properties");
        // Opens the parameter dialog for the selected node. Its handler below changes +1 to +3, so
        // the caption found above must not be searched for again afterwards.
        d.Click(dlg->bEdit);
        d.SelectTab(dlg->pgAdvanced, dlg->tsDescription);
        d.Screenshot(dlg, "description");
        d.SelectTab(dlg->pgAdvanced, dlg->tsComments);
        d.Screenshot(dlg, "comments");
        d.Click(dlg->bOK);
    });
    script.Form("dlgPaletteChooser", Match::Any(), [&](TForm& form, Driver& d) {
        auto& chooser = static_cast<TdlgPaletteChooser&>(form);
        ASSERT_TRUE(d.SelectNode(FindNode(chooser.tvPalette, "Armour")));
        d.Click(chooser.bOk);
    });
    // The exact title ties this handler to the caption the editor gives the dialog. The handler
    // first checks that the dialog opens on the current value, +1, and then picks +3.
    script.Form("dlgPropEdit", Match::Exact(u"Select Property Parameters"), [&](TForm& form, Driver& d) {
        auto& edit = static_cast<TdlgPropEdit&>(form);
        EXPECT_EQ(ItemAnsi(edit.eProperty->Text()), "Enhancement Bonus");
        EXPECT_EQ(ItemAnsi(edit.eCostParam->Text()), "+1");
        ASSERT_TRUE(d.SelectNode(FindNode(edit.tvCostParam, "+3")));
        d.Click(edit.bCostSelect);
        d.Screenshot(&edit, "parameters");
        d.Click(edit.bOK);
    });
    // Checks both the result and the resref before Free, as the form has no owner and is released
    // by hand.
    ASSERT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(Str(CExoString(dlg->ResRef())), "kr_blade001");
    dlg->Free();

    ASSERT_TRUE(std::filesystem::exists(workHost + "/kr_blade001.uti"));
    // The file is read back into a fresh template, so the checks below see what was written and
    // not what the form still holds.
    TKRItemTemplate back;
    ASSERT_TRUE(back.Load("kr_blade001", 2025));
    ASSERT_EQ(back.CountProperties(), 2);
    // The search accepts the property at any position: PropertyName 0 with the picked +3 stored as
    // CostValue 3 in cost table 1.
    bool enhanced = false;
    for (const KRItemPropertyDef& p : back.Properties)
        if (p.PropertyName == 0 && p.CostValue == 3 && p.CostTable == 1) enhanced = true;
    EXPECT_TRUE(enhanced);
    // Armour, picked in the chooser, is stored as its palette number 3.
    EXPECT_EQ(back.PaletteID, 3);
    EXPECT_EQ(Str(back.Tag), "KR_BLADE001");
}

}  // namespace

namespace {

// The last constructor argument is true here and false in the blade test. The blade keeps its
// resref kr_blade001, while the satchel is opened as a copy under a new name.
TEST_F(SampleItemEditor, TheModulesSatchelOffersCasterClassesAndSpells) {
    auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, true);
    dlg->SetInstanceMode(false);
    dlg->SetFolder(module.WorkDirectory);
    CResRef satchel("kr_dep_satchel");
    ASSERT_TRUE(dlg->CheckResRef(satchel, true));
    EXPECT_EQ(Str(dlg->FResRefText), "dep_satchel001");  // copy: the reserved prefix goes
    plat::testkit::ModalScript script;
    script.Form("dlgItemEdit", Match::Any(), [&](TForm&, Driver& d) {
        TTreeNode* slots = FindNode(dlg->tvMaster, "Bonus Spell Slot");
        ASSERT_NE(slots, nullptr);
        std::vector<std::string> classes;
        // Steps through the direct children, which are the property's subtypes, so deeper nodes
        // would not be counted. The comparison below fixes both the set and its order.
        for (TTreeNode* n = slots->getFirstChild(); n; n = n->getNextSibling()) classes.push_back(ItemAnsi(n->Text()));
        EXPECT_EQ(classes, (std::vector<std::string>{"Bard", "Cleric"}));
        d.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
    // Cancel must leave no file under the name the copy would have been saved as.
    EXPECT_FALSE(std::filesystem::exists(workHost + "/dep_satchel001.uti"));
}

}  // namespace
