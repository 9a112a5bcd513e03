// The item editor over fixture tables and blueprints in a temporary work folder: the resref
// check, each mode end to end, the property pane, the statistics and the part searches.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "item/dlgitemedit.h"
#include "item/itemtexts.h"
#include "itemeditfixture.h"
#include "objects/container.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "services/krtdlgwarn.h"
#include "services/locedit.h"
#include "services/krtoptions.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string Text(TCustomEdit* edit) { return ItemAnsi(edit->Text()); }
// A string without a buffer reads as empty; building a std::string from a null pointer would be
// undefined behaviour.
std::string Str(const CExoString& text) { return text.Text() ? text.Text() : ""; }
// The length is bounded at 16, so a name that fills all sixteen characters needs no terminator.
std::string NameOf(const CResRef& resRef) { return std::string(resRef.Text(), strnlen(resRef.Text(), 16)); }

// Walks siblings only, never children: pass the tree's first node for the top level or
// getFirstChild() for one branch. A null start gives an empty list, so a branch without children
// compares equal to {}.
std::vector<std::string> Labels(TTreeNode* first) {
    std::vector<std::string> labels;
    for (TTreeNode* n = first; n; n = n->getNextSibling()) labels.push_back(ItemAnsi(n->Text()));
    return labels;
}

// GetNext() goes through the tree depth first, so nested labels such as "1. One" are found from
// the root as well. The first match wins, and null comes back when there is none; a caller that
// dereferences the result has to be sure of the label.
TTreeNode* FindNode(TTreeView* tree, const std::string& label) {
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (ItemAnsi(n->Text()) == label) return n;
    return nullptr;
}

// Queues one box whose whole text must match, unlike Show(), which accepts a box that merely
// contains the given text.
void ExpectBox(ModalScript& script, const char16_t* text, int answer = IDOK) {
    script.Box(Match::Exact(text), Match::Any(), answer);
}

// Registers the work folder as a resource directory, so that blueprints written there can be
// loaded by name, and lends the program its options through the global KRTOptions pointer while a
// test runs.
class ItemEditorTest : public krtest::ItemEditTest {
protected:
    void SetUp() override {
        ItemEditTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked here before its members are used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        work = temp.HostPathOf("work");
        // Off by default, so the kr_ names used by several tests raise no extra warning. The
        // resref test turns it on for its last case.
        options.NameSpaceWarning = 0;
        KRTOptions = &options;
    }
    // The global points at a member of this fixture, so it is cleared before the fixture object
    // goes away.
    void TearDown() override {
        KRTOptions = nullptr;
        ItemEditTest::TearDown();
    }
    // Needed after a file is written straight to disk, so that the resource manager lists it
    // before a dialog or Load() asks for it by name.
    void RescanWork() { ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:"))); }
    // A blueprint of the base item saved into the work folder.
    void WriteItem(const char* name, int32_t baseItem, uint8_t category, const std::vector<KRItemPropertyDef>& props) {
        TKRItemTemplate blueprint;
        MakeItem(blueprint, baseItem);
        blueprint.TemplateResRef = CResRef(name);
        // The same starting tag for each blueprint lets a test tell a saved edit from a file that
        // was left alone.
        blueprint.Tag = CExoString("OLD_TAG");
        blueprint.PaletteID = category;
        for (const KRItemPropertyDef& p : props) blueprint.AddProperty(p);
        ASSERT_TRUE(blueprint.SaveToFile((work + "/" + name + ".uti").c_str()));
        RescanWork();
    }
    static void MakeItem(TKRItem& item, int32_t baseItem) {
        item.BaseItem = baseItem;
        // A number outside the table gives no row; the item then gets model type 0. The cost test
        // relies on this with base item 900.
        const CKRBaseItem* row = g_pBaseItemArray->GetBaseItem(baseItem);
        item.SetModelType(row ? row->ModelType : 0);
        // Reads the type just set above, so the order matters: only model types 1 and 3 get a
        // colour block.
        if (item.ModelType == 1 || item.ModelType == 3) item.EnsureColors();
        item.StackSize = 1;
    }
    // A blueprint-mode editor of `name` (copy or not), set up as the palette does.
    TdlgItemEdit* Blueprint(const char* name, bool copy) {
        // The dialog is allocated here and handed to the test, which ends it with Free(). The
        // second constructor argument is the placed item to edit, absent for a blueprint; the last
        // one selects copy mode.
        auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, copy);
        dlg->SetInstanceMode(false);
        dlg->SetFolder(CExoString(work.c_str()));
        CResRef resRef(name);
        // True as the second argument means loading: an existing name is accepted, and copy mode
        // turns it into a free one. False means committing a name the designer typed, where a
        // taken name can be refused.
        EXPECT_TRUE(dlg->CheckResRef(resRef, true));
        return dlg;
    }
    // A form loaded with a fresh item of the base item, not shown.
    TdlgItemEdit* Loaded(int32_t baseItem, const std::vector<KRItemPropertyDef>& props = {}) {
        auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, false);
        TKRItem item;
        MakeItem(item, baseItem);
        for (const KRItemPropertyDef& p : props) item.AppendProperty(p);
        // The item goes in before the master tree is filled, because the properties on offer
        // depend on its base item. The tests that use this form call its handlers directly instead
        // of going through the driver.
        dlg->ItemToForm(item);
        dlg->FillMasterTree();
        return dlg;
    }
    // Shows the dialog; `act` plays the designer, who meets the boxes in order (each answered OK).
    int Show(TdlgItemEdit* dlg, const std::function<void(TdlgItemEdit&, Driver&)>& act,
             const std::vector<const char16_t*>& boxes = {}) {
        // The script has to be complete before ShowModal(), which does not return until the dialog
        // closes. `act` therefore has to end with a click that closes the dialog, either OK with
        // valid input or Cancel.
        ModalScript script;
        script.Form("dlgItemEdit", Match::Exact(u"Item Editor"),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgItemEdit&>(form), d); });
        // These boxes come up while `act` is still running, in answer to its clicks, and are
        // matched in the order listed.
        for (const char16_t* box : boxes) script.Box(Match::Contains(box), Match::Any(), IDOK);
        return dlg->ShowModal();
    }

    TKRTOptions options;
    std::string work;
};

// Covers CheckResRef in both uses: first loading, where copy mode picks a new name, then
// committing typed names, where each case lists the boxes it raises and the resref that is left.
TEST_F(ItemEditorTest, CheckResRefLoadsAndChecksNames) {
    WriteItem("kr_sword", krtest::kEdBlade, 1, {});
    krtest::BlueprintBuilder bti("BTI ");
    WriteBlueprint(bti, "axe", 2024);
    struct Load {
        const char* name;
        bool copy;
        std::string text;
        int32_t type;
    };
    // Copy mode drops the kr_ prefix and appends a number: kr_sword becomes sword001 and axe
    // becomes axe001. Without copy the name stays. The type follows the file found, 2025 for the
    // .uti and 2024 for the built one.
    for (const Load& c : {Load{"kr_sword", false, "kr_sword", 2025}, Load{"axe", false, "axe", 2024},
                          Load{"kr_sword", true, "sword001", 2025}, Load{"axe", true, "axe001", 2024}}) {
        TdlgItemEdit* dlg = Blueprint(c.name, c.copy);
        EXPECT_EQ(Str(dlg->FResRefText), c.text) << c.name << c.copy;
        EXPECT_EQ(dlg->FResType, c.type) << c.name << c.copy;
        dlg->Free();
    }
    struct Check {
        const char* name;
        bool copy;
        std::vector<const char16_t*> boxes;  // in order, each answered with the first answer
        int answer;
        bool result;
        // The resref held after the call. A refused name leaves the loaded kr_sword in place, even
        // in copy mode, where the text offered at load was sword001.
        std::string committed;
    };
    // Copy mode refuses a taken name whichever of the two types holds it, as axe shows; without
    // copy the same name passes. Accepting the offered correction turns "bad name" into "badname",
    // while "bad name!" ends up as "item".
    const Check checks[] = {
        {"fresh", true, {}, IDOK, true, "fresh"},
        {"kr_sword", true, {u"That name is taken."}, IDOK, false, "kr_sword"},
        {"axe", true, {u"That name is taken."}, IDOK, false, "kr_sword"},
        {"axe", false, {}, IDOK, true, "axe"},
        {"bad name!", true, {u"Use the name made of letters and digits?"}, IDNO, false, "kr_sword"},
        {"bad name", true, {u"Use the name made of letters and digits?"}, IDYES, true, "badname"},
        {"bad name!", true, {u"Use the name made of letters and digits?"}, IDYES, true, "item"},
    };
    for (const Check& c : checks) {
        // A fresh dialog for each case, so that `committed` is always measured from kr_sword and
        // not from the name the previous case left.
        TdlgItemEdit* dlg = Blueprint("kr_sword", c.copy);
        ModalScript script;
        for (const char16_t* box : c.boxes) ExpectBox(script, box, c.answer);
        CResRef name(c.name);
        EXPECT_EQ(dlg->CheckResRef(name, false), c.result) << c.name;
        EXPECT_EQ(NameOf(dlg->FResRef), c.committed) << c.name;
        // After a taken name the text goes back to the committed resref, not to the number offered
        // at load. The declined correction is answered IDNO and is left out of this check.
        if (!c.result && c.answer == IDOK) {
            EXPECT_EQ(Str(dlg->FResRefText), "kr_sword") << c.name;
        }
        dlg->Free();
    }
    // A reserved prefix is declined through the name-space warning.
    options.NameSpaceWarning = 1;
    TdlgItemEdit* dlg = Blueprint("kr_sword", true);
    ModalScript script;
    // The warning is a form of its own rather than a message box, so the script finds its No
    // button by component name and clicks it. CheckResRef then returns false.
    script.Form("TdlgWarning", Match::Any(),
                [](TForm& form, Driver& d) { d.Click(static_cast<TControl*>(form.FindComponent("bNo"))); });
    CResRef reserved("kr_other");
    EXPECT_FALSE(dlg->CheckResRef(reserved, false));
    dlg->Free();
}

// The first half edits a blueprint in place and reads the file back; the second opens the same
// blueprint as a copy and tries to save it under the original's name.
TEST_F(ItemEditorTest, BlueprintOkRewritesItsFileAndCopyUnderTakenNameIsRefused) {
    WriteItem("kr_sword", krtest::kEdBlade, 1, {Property(0, 0, 1, 1)});
    {
        TdlgItemEdit* dlg = Blueprint("kr_sword", false);
        const int result = Show(dlg, [](TdlgItemEdit& f, Driver& d) {
            // Outside copy mode the name is fixed, since OK has to rewrite the same file.
            EXPECT_TRUE(f.eResRef->ReadOnly());
            EXPECT_TRUE(f.bUpdateInstancesInArea->Visible());
            EXPECT_EQ(Text(f.eTag), "OLD_TAG");
            EXPECT_EQ(Labels(f.tvAssigned->Items().GetFirstNode()), std::vector<std::string>{"Costly [Plus One]"});
            d.Focus(f.eTag);
            d.Paste(f.eTag, u"NEW_TAG");
            d.SelectTab(f.pgAdvanced, f.tsProperties);
            // An ASSERT that fails in here leaves only the lambda, with the dialog still open and
            // the clicks below not made.
            ASSERT_TRUE(d.SelectNode(FindNode(f.tvMaster, "Numbered")));
            // The branch is opened first, so that its child "1. One" can be selected the way a
            // designer would.
            d.ToggleNode(FindNode(f.tvMaster, "Numbered"));
            ASSERT_TRUE(d.SelectNode(FindNode(f.tvMaster, "1. One")));
            d.Click(f.bAdd);
            d.Click(f.bOK);
        });
        EXPECT_EQ(result, mrOk);
        dlg->Free();
        TKRItemTemplate back;
        // Loaded again by name, so the checks below see what reached the file and not what the
        // form still holds.
        ASSERT_TRUE(back.Load("kr_sword", 2025));
        EXPECT_EQ(Str(back.Tag), "NEW_TAG");
        ASSERT_EQ(back.CountProperties(), 2);
        EXPECT_EQ(back.Properties[0].PropertyName, 0);  // tree order: "Costly ..." before "Numbered ..."
        EXPECT_EQ(back.Properties[1].PropertyName, 70);
        EXPECT_EQ(back.Properties[1].Subtype, 1);
        EXPECT_EQ(back.PaletteID, 1);
        // Blade: 10 + (10 + 1)^2 x 1000: the positive property costs are summed, then squared.
        EXPECT_EQ(back.Cost, 10 + 11 * 11 * 1000);
    }
    {
        TdlgItemEdit* dlg = Blueprint("kr_sword", true);
        const int result = Show(dlg, [](TdlgItemEdit& f, Driver& d) {
            EXPECT_FALSE(f.eResRef->ReadOnly());
            EXPECT_EQ(Text(f.eResRef), "sword001");
            d.Focus(f.eResRef);
            d.Paste(f.eResRef, u"");
            // An empty name disables OK at once, while typing; the old name returns only when the
            // focus leaves the box.
            EXPECT_FALSE(f.bOK->Enabled());
            d.Focus(f.eTag);
            EXPECT_EQ(Text(f.eResRef), "sword001");  // the remembered name comes back
            d.Focus(f.eResRef);
            d.Paste(f.eResRef, u"kr_sword");
            // Leaving the box and clicking OK together raise a single box. The refusal keeps the
            // dialog open with mrNone, so Cancel is needed to end ShowModal().
            d.Focus(f.eTag);
            d.Click(f.bOK);
            EXPECT_EQ(f.ModalResult(), mrNone);
            d.Click(f.bCancel);
        }, {u"That name is taken."});
        EXPECT_EQ(result, mrCancel);
        dlg->Free();
    }
}

TEST_F(ItemEditorTest, NewBlueprintOfABaseItemGetsUniqueNameColoursAndCharges) {
    // Occupies the first number, so that the new helmet has to move on to helm002.
    WriteItem("helm001", krtest::kEdHelm, 1, {});
    auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, true);
    dlg->SetInstanceMode(false);
    dlg->SetFolder(CExoString(work.c_str()));
    {
        // The script lives only in this block, so the message is expected during InitNewItem and
        // at no later point.
        ModalScript script;
        ExpectBox(script, u"Some parts have no resource.");  // once, though no model exists
        dlg->InitNewItem(krtest::kEdHelm);
    }
    EXPECT_EQ(Str(dlg->FResRefText), "helm002");
    EXPECT_EQ(Text(dlg->eTag), "helm002");
    EXPECT_EQ(Text(dlg->eName), "helm002");
    // Fatal on purpose: the next line reads six bytes through the Colors pointer, which needs a
    // colour block to exist.
    ASSERT_TRUE(dlg->Blueprint()->HasColors());
    const std::vector<uint8_t> colours(dlg->Blueprint()->Colors.get(), dlg->Blueprint()->Colors.get() + 6);
    EXPECT_EQ(colours, (std::vector<uint8_t>{1, 7, 19, 16, 0, 8}));
    EXPECT_EQ(dlg->FParts, std::vector<uint8_t>{1});  // the search came back to MinRange
    EXPECT_TRUE(dlg->eStackSize->ReadOnly());
    dlg->Free();

    dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, true);
    dlg->SetFolder(CExoString(work.c_str()));
    {
        ModalScript script;
        ExpectBox(script, u"Some parts have no resource.");
        dlg->InitNewItem(krtest::kEdWand);
    }
    EXPECT_EQ(dlg->udCharges->Position(), 10);
    // A missing category raises a box of its own, so one is set first and the property count is
    // the only thing left to complain about.
    dlg->SetPaletteCategory(4);
    {
        ModalScript script;
        ExpectBox(script, u"At least 1 properties.");  // the wand needs one property
        TKRItemTemplate saved;
        // True asks for the file to be written as well. The failed check returns false, and the
        // same dialog can be corrected and saved again below.
        EXPECT_FALSE(dlg->SaveTemplate(saved, true));
    }
    // The dialog is never shown here, so the tree is filled by hand; without this FindNode would
    // have no "Costly" to select.
    dlg->FillMasterTree();
    dlg->tvMaster->SetSelected(FindNode(dlg->tvMaster, "Costly"));
    dlg->AddSelectedProperty();
    TKRItemTemplate saved;
    EXPECT_TRUE(dlg->SaveTemplate(saved, true));
    dlg->Free();
    TKRItemTemplate back;
    // The file name was not given anywhere above: InitNewItem derived it from the wand's base item
    // and took the first free number.
    ASSERT_TRUE(back.Load("it_wand001", 2025));
    EXPECT_EQ(back.Charges, 10);
    EXPECT_EQ(back.PaletteID, 4);
}

TEST_F(ItemEditorTest, PlacedItemOkChangesOnlyThePlacedItem) {
    TKRItemInstance placed(nullptr);
    MakeItem(placed, krtest::kEdRing);
    placed.TemplateResRef = CResRef("ring_bp");
    placed.Tag = CExoString("RING");
    placed.AppendProperty(Property(0, 0, 1, 1));
    // The dialog works on the caller's item through this pointer, so `placed` has to outlive it.
    auto* dlg = new TdlgItemEdit(nullptr, &placed, nullptr, false);
    dlg->SetInstanceMode(true);
    dlg->SetFolder(CExoString(work.c_str()));
    const int result = Show(dlg, [](TdlgItemEdit& f, Driver& d) {
        EXPECT_FALSE(f.ePaletteCategory->Visible());
        EXPECT_FALSE(f.bUpdateInstancesInArea->Visible());
        d.Focus(f.eTag);
        d.Paste(f.eTag, u"RING_TWO");
        d.SelectTab(f.pgAdvanced, f.tsProperties);
        ASSERT_TRUE(d.SelectNode(f.tvAssigned->Items().GetFirstNode()));
        // Removing the last property ticks the identified box and locks it, because an item
        // without properties has nothing to identify. Adding one below clears the tick and unlocks
        // the box again.
        d.Click(f.bRemove);
        EXPECT_TRUE(f.cbIdentified->Checked());
        EXPECT_FALSE(f.cbIdentified->Enabled());
        ASSERT_TRUE(d.SelectNode(FindNode(f.tvMaster, "Light")));
        d.Click(f.bAdd);
        EXPECT_FALSE(f.cbIdentified->Checked());
        EXPECT_TRUE(f.cbIdentified->Enabled());
        d.Click(f.bOK);
    });
    EXPECT_EQ(result, mrOk);
    dlg->Free();
    EXPECT_EQ(Str(placed.Tag), "RING_TWO");
    ASSERT_EQ(placed.CountProperties(), 1);
    EXPECT_EQ(placed.Properties[0].PropertyName, 44);
    // Property 44 has a counter of its own beside the list, and the two must agree after the form
    // is written back.
    EXPECT_EQ(placed.Property44Count, 1);
    // Editing in instance mode must not leave a blueprint file behind.
    EXPECT_TRUE(fs::is_empty(work));
}

// Instance mode together with copy mode: OK writes a new blueprint made from the placed item, and
// the placed item keeps its old values.
TEST_F(ItemEditorTest, PlacedItemSavedAsBlueprintConvertsItsInventory) {
    WriteItem("inner_ring", krtest::kEdRing, 1, {});
    TKRItemInstance bag(nullptr);
    MakeItem(bag, krtest::kEdRing);
    bag.TemplateResRef = CResRef("ring_bag");
    bag.Tag = CExoString("BAG");
    bag.AppendProperty(Property(0, 0, 1, 1));
    auto* inner = new TKRItemInstance(nullptr);
    MakeItem(*inner, krtest::kEdRing);
    inner->TemplateResRef = CResRef("inner_ring");
    ASSERT_TRUE(bag.AddItemInstance(inner));
    auto* dlg = new TdlgItemEdit(nullptr, &bag, nullptr, true);
    dlg->SetInstanceMode(true);
    dlg->SetFolder(CExoString(work.c_str()));
    dlg->SetResType(2025);
    CResRef name("ring_bag");
    // No ring_bag file exists, yet loading in copy mode still succeeds and offers ring_bag001.
    ASSERT_TRUE(dlg->CheckResRef(name, true));
    dlg->SetResRefEditable(true);
    dlg->SetPaletteCategory(2);
    const int result = Show(dlg, [](TdlgItemEdit& f, Driver& d) {
        EXPECT_EQ(Text(f.eResRef), "ring_bag001");
        EXPECT_FALSE(f.eResRef->ReadOnly());
        d.Focus(f.eTag);
        d.Paste(f.eTag, u"BAG_BLUEPRINT");
        d.Click(f.bOK);
    });
    ASSERT_EQ(result, mrOk);
    // Fatal, since the pointer is followed on the next line. The list belongs to the dialog's
    // saved template, so it has to be examined before Free().
    ASSERT_NE(dlg->SavedTemplate(), nullptr);
    const InventoryEntryList* items = dlg->SavedTemplate()->Items.get();
    ASSERT_TRUE(items && items->size() == 1u);
    ASSERT_TRUE((*items)[0]->ResRef != nullptr);
    // In the blueprint the contained item is only a name; the placed instance it came from is not
    // carried over, hence the null Instance.
    EXPECT_EQ(NameOf(*(*items)[0]->ResRef), "inner_ring");
    EXPECT_EQ((*items)[0]->Instance, nullptr);
    dlg->Free();
    EXPECT_EQ(Str(bag.Tag), "BAG");  // the placed item stays as it was
    TKRItemTemplate back;
    ASSERT_TRUE(back.Load("ring_bag001", 2025));
    EXPECT_EQ(Str(back.Tag), "BAG_BLUEPRINT");
    EXPECT_EQ(back.PaletteID, 2);
}

TEST_F(ItemEditorTest, UpdateInstancesPushesTheUnsavedFormAndCancelKeepsIt) {
    WriteItem("kr_gem", krtest::kEdRing, 1, {Property(0, 0, 1, 1)});
    TGITFile area(nullptr, nullptr);
    auto* gem = new TKRItemInstance(nullptr);
    gem->TemplateResRef = CResRef("kr_gem");
    // Differs both from the blueprint's OLD_TAG and from the text typed below, so the final check
    // shows exactly where the gem's tag came from.
    gem->Tag = CExoString("GEM_OLD");
    area.ItemList.emplace_back(gem);
    TdlgItemEdit* dlg = Blueprint("kr_gem", false);
    dlg->SetArea(&area);
    ModalScript script;
    script.Form("dlgItemEdit", Match::Any(), [](TForm& form, Driver& d) {
        auto& f = static_cast<TdlgItemEdit&>(form);
        d.Focus(f.eTag);
        d.Paste(f.eTag, u"GEM_NEW");
        d.Click(f.bUpdateInstancesInArea);
        // The flag survives Cancel, as the second check after ShowModal() shows: the area has
        // changed even though the dialog was abandoned.
        EXPECT_TRUE(f.InstancesUpdated());
        d.Click(f.bCancel);
    });
    // The update raises four boxes whose texts are not checked here. The first three are answered
    // No and the last is acknowledged, and the typed tag still reaches the gem.
    for (int answer : {IDNO, IDNO, IDNO, IDOK}) script.Box(Match::Any(), Match::Any(), answer);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_TRUE(dlg->InstancesUpdated());
    dlg->Free();
    EXPECT_EQ(Str(gem->Tag), "GEM_NEW");
    TKRItemTemplate back;
    ASSERT_TRUE(back.Load("kr_gem", 2025));
    EXPECT_EQ(Str(back.Tag), "OLD_TAG");  // nothing saved
}

TEST_F(ItemEditorTest, LentBlueprintIsFilledWithoutAFileAndSurvives) {
    TKRItemTemplate lent;
    MakeItem(lent, krtest::kEdRing);
    lent.TemplateResRef = CResRef("plot_ring");
    lent.Tag = CExoString("PLOT");
    lent.PaletteID = 2;
    lent.AppendProperty(Property(0, 0, 1, 1));
    auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, false);
    dlg->SetFolder(CExoString(work.c_str()));
    dlg->SetTemplate(&lent);
    // With writing off, OK still runs the checks and fills the saved template, but no file appears
    // in the work folder.
    dlg->SetWriteFile(false);
    const int result = Show(dlg, [](TdlgItemEdit& f, Driver& d) {
        d.Focus(f.eTag);
        d.Paste(f.eTag, u"PLOT_TWO");
        d.Click(f.bOK);
    });
    EXPECT_EQ(result, mrOk);
    TKRItemTemplate edited;
    // The form keeps its contents after ShowModal() returns, so the edited values can still be
    // collected until Free().
    EXPECT_TRUE(dlg->SaveTemplate(edited, false));
    EXPECT_EQ(Str(edited.Tag), "PLOT_TWO");
    ASSERT_NE(dlg->SavedTemplate(), nullptr);
    // The blueprint is a local of this test, so it is detached before the dialog is destroyed.
    dlg->SetTemplate(nullptr);
    dlg->Free();
    EXPECT_EQ(Str(lent.Tag), "PLOT");  // the lent blueprint is the caller's, untouched
    EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(ItemEditorTest, ABlueprintThatCannotBeReadShowsAnEmptyItem) {
    // CheckResRef accepts a name without a file, as the check inside Blueprint() confirms; the
    // item then simply opens empty, with no message.
    TdlgItemEdit* dlg = Blueprint("no_such_item", false);
    const int result = Show(dlg, [](TdlgItemEdit& f, Driver& d) {
        EXPECT_EQ(Text(f.eTag), "no_such_item");  // an empty tag takes the resref text
        EXPECT_EQ(f.AssignedCount(), 0);
        d.Click(f.bCancel);
    });
    EXPECT_EQ(result, mrCancel);
    dlg->Free();
}

TEST_F(ItemEditorTest, NoCategoryAndAFailedWriteKeepTheDialogOpen) {
    // Category 255 counts as none chosen, which is what raises the first box. The one property
    // satisfies the ring's minimum, so that check stays quiet.
    WriteItem("ring_a", krtest::kEdRing, 255, {Property(0, 0, 1, 1)});
    TdlgItemEdit* dlg = Blueprint("ring_a", false);
    // Changed only after the blueprint was loaded from the real folder. The new one does not
    // exist, so the later write has to fail.
    dlg->SetFolder(CExoString((work + "/missing").c_str()));
    const int result = Show(dlg, [](TdlgItemEdit& f, Driver& d) {
        d.Click(f.bOK);
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.SetPaletteCategory(3);
        d.Click(f.bOK);
        EXPECT_EQ(f.ModalResult(), mrNone);
        // A failed write must not leave a saved template, or a caller could take the item as
        // stored.
        EXPECT_EQ(f.SavedTemplate(), nullptr);
        d.Click(f.bCancel);
    }, {u"Choose a palette category.", u"Cannot write "});
    EXPECT_EQ(result, mrCancel);
    dlg->Free();
}

TEST_F(ItemEditorTest, ALentBlueprintWithAnUnsafeNameIsNotWritten) {
    TKRItemTemplate lent;
    MakeItem(lent, krtest::kEdRing);
    lent.TemplateResRef = CResRef("../escape");
    // The category and the property below are supplied so that neither of those checks raises a
    // box before the name is reached.
    lent.PaletteID = 1;
    lent.AppendProperty(Property(0, 0, 1, 1));
    auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, false);
    // Seen from this folder, ../escape would lead into the work folder itself, which is the one
    // the last line expects to be empty.
    dlg->SetFolder(CExoString((work + "/inner").c_str()));
    dlg->SetTemplate(&lent);
    ModalScript script;
    script.Box(Match::Contains(u"Cannot write "), Match::Any(), IDOK);
    TKRItemTemplate saved;
    EXPECT_FALSE(dlg->SaveTemplate(saved, true));
    dlg->SetTemplate(nullptr);
    dlg->Free();
    EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(ItemEditorTest, MasterTreeFollowsTheColumnAndTheSubtypeFilters) {
    TdlgItemEdit* dlg = Loaded(krtest::kEdBlade);
    EXPECT_EQ(Labels(dlg->tvMaster->Items().GetFirstNode()),
              (std::vector<std::string>{"Bonus Spell", "Cast Spell", "Class Only", "Costly", "Numbered"}));
    EXPECT_EQ(Labels(FindNode(dlg->tvMaster, "Bonus Spell")->getFirstChild()),
              (std::vector<std::string>{"Mage", "Priest"}));
    EXPECT_EQ(Labels(FindNode(dlg->tvMaster, "Class Only")->getFirstChild()), std::vector<std::string>{"Ranger"});
    EXPECT_EQ(Labels(FindNode(dlg->tvMaster, "Numbered")->getFirstChild()),
              (std::vector<std::string>{"0. Zero", "1. One"}));
    EXPECT_EQ(FindNode(dlg->tvMaster, "Costly")->StateIndex(), 1);
    // A property with subtypes carries no data on its own node; the choices that can be added are
    // its children.
    EXPECT_EQ(FindNode(dlg->tvMaster, "Class Only")->Data(), nullptr);
    dlg->Free();
    // A property whose subtypes are all refused stays without children and cannot be added.
    WriteTable("iprp_classes", krtest::TwoDaText({"name", "PlayerClass"}, {{"360", "0"}, {"361", ""}}));
    dlg = Loaded(krtest::kEdBlade);
    TTreeNode* classes = FindNode(dlg->tvMaster, "Class Only");
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes->Count(), 0);
    dlg->tvMaster->SetSelected(classes);
    dlg->AddSelectedProperty();
    EXPECT_EQ(dlg->AssignedCount(), 0);
    dlg->Free();
}

TEST_F(ItemEditorTest, PropertyLabelsAndAddDefaults) {
    TdlgItemEdit* dlg = Loaded(krtest::kEdRing);
    KRItemPropertyDef light = Property(44, 0xFFFF, 0, 0);
    // Parameter table 0 with value 1 is what puts "Brightness: Bright" into the label.
    light.Param1 = 0;
    light.Param1Value = 1;
    struct Case {
        KRItemPropertyDef property;
        std::string label;
    };
    // The subtype follows a colon, and the cost or parameter stands in brackets. Cost value 9
    // yields no text, so its brackets disappear altogether; property 60 yields an empty label
    // instead of a failure.
    for (const Case& c : {Case{Property(0, 0, 1, 1), "Costly [Plus One]"},
                          Case{Property(15, 0, 2, 2), "Cast Spell : Fire Bolt [Unlimited]"},
                          Case{light, "Light [Brightness: Bright]"}, Case{Property(0, 0, 1, 9), "Costly"},
                          Case{Property(60, 0, 0, 0), ""}})
        EXPECT_EQ(Str(dlg->PropertyText(c.property)), c.label);
    // The same choice goes in twice; defaults: first named cost row, parameter table, chance 100.
    for (int i = 0; i < 2; ++i) {
        dlg->tvMaster->SetSelected(FindNode(dlg->tvMaster, "Costly"));
        dlg->AddSelectedProperty();
    }
    dlg->tvMaster->SetSelected(FindNode(dlg->tvMaster, "Light"));
    dlg->AddSelectedProperty();
    dlg->tvMaster->SetSelected(FindNode(dlg->tvMaster, "Fire Bolt"));
    dlg->AddSelectedProperty();
    // The list follows the sorted tree and not the order of adding: Cast Spell was added last but
    // comes first, then Costly twice, then Light.
    const std::vector<KRItemPropertyDef> assigned = dlg->AssignedProperties();
    ASSERT_EQ(assigned.size(), 4u);
    EXPECT_EQ(assigned[0].PropertyName, 15);
    EXPECT_EQ(assigned[0].CostValue, 0);
    EXPECT_EQ(assigned[1].CostValue, 1);
    EXPECT_EQ(assigned[2].CostValue, 1);
    EXPECT_EQ(assigned[3].PropertyName, 44);
    EXPECT_EQ(assigned[3].Param1, 0);
    EXPECT_EQ(assigned[3].ChanceAppear, 100);
    EXPECT_TRUE(dlg->TakePreviewRequest());
    // Help contexts: the tree's own without a selection, the description of a selected property.
    dlg->tvAssigned->SetSelected(nullptr);
    dlg->TreeClick(dlg->tvAssigned);
    EXPECT_EQ(dlg->tvAssigned->HelpContext(), 7365);
    dlg->tvAssigned->SetSelected(dlg->tvAssigned->Items().GetFirstNode());
    dlg->TreeClick(dlg->tvAssigned);
    EXPECT_EQ(dlg->tvAssigned->HelpContext(), 0);
    dlg->Free();
    // The statistics description: one line per property that always appears.
    KRItemPropertyDef sometimes = Property(0, 0, 1, 2);
    sometimes.ChanceAppear = 50;
    dlg = Loaded(krtest::kEdRing, {Property(15, 1, 2, 2), sometimes, light});
    dlg->FillStatisticsDescription();
    EXPECT_EQ(ItemAnsi(dlg->meDescStats->Lines().Text()), "Cast Spell: Frost Ray Unlimited\r\nLight Bright\r\n");
    dlg->Free();
    // On a potion the cast-spell property starts at cost value 1.
    dlg = Loaded(krtest::kEdPotion);
    dlg->tvMaster->SetSelected(FindNode(dlg->tvMaster, "Fire Bolt"));
    dlg->AddSelectedProperty();
    // Fatal, because the next line indexes the first entry. On the ring above, the same spell
    // started at cost value 0.
    ASSERT_EQ(dlg->AssignedCount(), 1);
    EXPECT_EQ(dlg->AssignedProperties()[0].CostValue, 1);
    dlg->Free();
}

TEST_F(ItemEditorTest, ValidatePropertiesShowsEachFailingCheck) {
    struct Case {
        int32_t baseItem;
        std::vector<KRItemPropertyDef> props;
        std::vector<const char16_t*> boxes;
    };
    const KRItemPropertyDef spell = Property(15, 0, 2, 0), light = Property(44, 0xFFFF, 0, 0);
    // One above the limit of eight, and the list below is one above the limit of 255, so each
    // trips just its own check.
    std::vector<KRItemPropertyDef> nineSpells(9, spell);
    std::vector<KRItemPropertyDef> tooMany(256, Property(0, 0, 1, 1));
    const Case cases[] = {
        {krtest::kEdRing, {Property(0, 0, 1, 1)}, {}},
        {krtest::kEdRing, {}, {u"At least 1 properties."}},
        {krtest::kEdWand, {spell, spell}, {u"At most 1 cast spell properties."}},
        {krtest::kEdScroll, nineSpells, {u"At most 8 cast spell properties."}},
        {krtest::kEdRing, {light, light}, {u"At most 1 light property."}},
        {krtest::kEdHelm, {light, light}, {u"At most 1 light property."}},  // counted in full here
        {krtest::kEdRing, tooMany, {u"At most 255 properties."}},
    };
    for (const Case& c : cases) {
        TdlgItemEdit* dlg = Loaded(c.baseItem, c.props);
        ModalScript script;
        for (const char16_t* box : c.boxes) ExpectBox(script, box);
        EXPECT_EQ(dlg->ValidateProperties(), c.boxes.empty()) << c.baseItem << " " << c.props.size();
        dlg->Free();
    }
    // Saving counts the second and later light properties out: 3 - 1 passes, 2 - 1 does not.
    TdlgItemEdit* dlg = Loaded(krtest::kEdHelm, {light, light, Property(0, 0, 1, 1)});
    TKRItemTemplate saved;
    EXPECT_TRUE(dlg->SaveTemplate(saved, false));
    // Both light properties are still stored; only the count used by the check leaves one out.
    EXPECT_EQ(saved.Property44Count, 2);
    dlg->Free();
    dlg = Loaded(krtest::kEdHelm, {light, light});
    ModalScript script;
    ExpectBox(script, u"At least 2 properties.");
    EXPECT_FALSE(dlg->SaveTemplate(saved, false));
    dlg->Free();
}

TEST_F(ItemEditorTest, CastSpellOnAScrollSetsTheIdentifiedDescription) {
    TdlgItemEdit* dlg = Loaded(krtest::kEdScroll);
    dlg->tvMaster->SetSelected(FindNode(dlg->tvMaster, "Fire Bolt"));
    dlg->AddSelectedProperty();
    EXPECT_EQ(dlg->FDescIdentifiedEdit->LocString.StrRef, 390u);
    // The description is set by reference alone, with no strings of its own, so taking the
    // property away only has to clear the reference.
    EXPECT_EQ(dlg->FDescIdentifiedEdit->LocString.GetStringCount(), 0);
    dlg->tvAssigned->SetSelected(dlg->tvAssigned->Items().GetFirstNode());
    dlg->RemoveSelectedProperty();
    EXPECT_EQ(dlg->FDescIdentifiedEdit->LocString.StrRef, CExoLocString::kNoStrRef);
    dlg->Free();
}

TEST_F(ItemEditorTest, DisplayedCostCases) {
    WriteArmourTables();
    struct Case {
        const char* what;
        int32_t baseItem;
        std::vector<KRItemPropertyDef> props;
        int stack;
        int addCost;
        int32_t cost;
    };
    KRItemPropertyDef halfChance = Property(0, 0, 1, 1);
    halfChance.ChanceAppear = 50;
    // The ring has a base cost of 100 and a multiplier of 2. With Costly at 10 the sum is (100 +
    // 10 x 10 x 1000) x 2 = 200200; the 50 per cent property adds nothing and leaves 200. A
    // negative result is raised to 0 before the additional cost, hence 7.
    const Case cases[] = {
        {"stack with additional cost", krtest::kEdArrow, {}, 10, 5, 10 * (1 + 5)},
        {"negative property clamped", krtest::kEdRing, {Property(0, 0, 1, 3)}, 1, 7, 7},
        {"property only by chance", krtest::kEdRing, {halfChance}, 1, 0, 200},
        {"positive property", krtest::kEdRing, {Property(0, 0, 1, 1)}, 1, 0, (100 + 100 * 1000) * 2},
        {"saturating huge cost", krtest::kEdRing, {Property(0, 0, 1, 4)}, 1, 0, std::numeric_limits<int32_t>::max()},
        {"cast spells counted apart", krtest::kEdScroll, {Property(15, 0, 2, 0)}, 1, 0, 5 + 1},
    };
    for (const Case& c : cases) {
        TdlgItemEdit* dlg = Loaded(c.baseItem, c.props);
        dlg->eStackSize->SetText(ItemWide(std::to_string(c.stack)));
        // Setting the text alone does not commit it. On a form that is not shown no focus change
        // fires either, so the commit steps are called by hand for both boxes.
        dlg->ApplyStackSize();
        dlg->eAddCost->SetText(ItemWide(std::to_string(c.addCost)));
        dlg->eAddCostExit(dlg->eAddCost);
        EXPECT_EQ(dlg->DisplayedCost(dlg->TorsoArmorClass()), c.cost) << c.what;
        EXPECT_EQ(Text(dlg->meCost), std::to_string(c.cost)) << c.what;
        dlg->Free();
    }
    // Armour: torso bonus 3.5 rounds to class 4; its ARMOR row plus every part's modifier.
    TKRItem armour;
    MakeItem(armour, krtest::kEdArmour);
    armour.Parts[TKRItem::kTorsoPart] = 1;
    auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, false);
    dlg->ItemToForm(armour);
    EXPECT_EQ(dlg->TorsoArmorClass(), 4);
    EXPECT_EQ(dlg->DisplayedCost(4), 100 + 10 + 18);
    EXPECT_EQ(Text(dlg->meWeight), "25.0");
    EXPECT_EQ(Text(dlg->eMaxDexBonus), "3");
    EXPECT_EQ(Text(dlg->eArcaneFailure), "20");
    EXPECT_EQ(Text(dlg->meArmor), "4");
    EXPECT_EQ(Text(dlg->meArmor2), "4");
    dlg->Free();
    // A base item outside the table gives the absent defaults.
    dlg = Loaded(900, {Property(0, 0, 1, 1)});
    // An unknown base item costs 0 and has no name, but its properties are kept, so opening such
    // an item does not lose them.
    EXPECT_EQ(dlg->DisplayedCost(0), 0);
    EXPECT_EQ(Text(dlg->eBaseName), "");
    EXPECT_EQ(dlg->AssignedCount(), 1);
    dlg->Free();
    // A shield shows its base armour class.
    dlg = Loaded(krtest::kEdShield);
    EXPECT_EQ(Text(dlg->meArmor), "2");
    dlg->Free();
}

TEST_F(ItemEditorTest, StatisticsDisplaysLevelLoreAndNumberBoxes) {
    TdlgItemEdit* dlg = Loaded(krtest::kEdBlade);
    EXPECT_EQ(Text(dlg->meDamage), "1d8");
    EXPECT_EQ(Text(dlg->meCritical), "19 - 20  (x2)");
    EXPECT_EQ(Text(dlg->eDamageType), "Slashing");
    EXPECT_EQ(Text(dlg->meWeight), "4.0");
    EXPECT_EQ(Text(dlg->eACType), "No armour");
    // Required level and lore of cost 150: over 10 and 100, not over 1000; over 50 only.
    dlg->ShowRequiredLevelAndLore(150);
    EXPECT_EQ(Text(dlg->meLevel), "3");
    EXPECT_EQ(Text(dlg->meLore), "1");
    // 5000 is over 1000 as well, which lifts the level to 4, and it passes one more lore step.
    // Level thus counts up from 1 and lore from 0.
    dlg->ShowRequiredLevelAndLore(5000);
    EXPECT_EQ(Text(dlg->meLevel), "4");
    EXPECT_EQ(Text(dlg->meLore), "2");
    EXPECT_TRUE(dlg->eStackSize->ReadOnly());
    EXPECT_FALSE(dlg->udStackSize->Enabled());
    dlg->Free();

    dlg = Loaded(krtest::kEdRing);
    EXPECT_EQ(Text(dlg->meCritical), "0");
    EXPECT_EQ(Text(dlg->eACType), "Medium");
    // A prefix check: rfind() limited to position 0 returns 0 only if the text starts with the
    // phrase, and more may follow it.
    EXPECT_EQ(Text(dlg->meDescType).rfind("A plain ring.", 0), 0u);
    dlg->Free();

    dlg = Loaded(krtest::kEdArrow);
    EXPECT_EQ(ItemAnsi(dlg->lStackRange->Caption()), "(1 - 99)");
    struct Typed {
        const char16_t* text;
        int stack;
    };
    // One dialog takes the entries in turn, so their order matters. 0 and 200 are pulled to the
    // limits 1 and 99, and the last two are not numbers and fall back to the 42 before them.
    for (const Typed& t : {Typed{u"0", 1}, Typed{u"200", 99}, Typed{u"42", 42}, Typed{u"", 42}, Typed{u"-", 42}}) {
        // Called before each entry as if the box had been entered, so that the present value is
        // remembered for text that cannot be read.
        dlg->NumberEnter(dlg->udStackSize);
        dlg->eStackSize->SetText(t.text);
        dlg->ApplyStackSize();
        EXPECT_EQ(dlg->StackSize(), t.stack) << ItemAnsi(t.text);
        EXPECT_EQ(Text(dlg->eStackSize), std::to_string(t.stack));
    }
    TKRItem item;
    dlg->FormToItem(item);
    EXPECT_EQ(item.StackSize, 42);
    dlg->NumberEnter(dlg->udCharges);
    // Charges have a ceiling of their own: 300 is cut to 250 on leaving the box.
    dlg->eCharges->SetText(u"300");
    dlg->eChargesExit(dlg->eCharges);
    EXPECT_EQ(Text(dlg->eCharges), "250");
    dlg->Free();
}

TEST_F(ItemEditorTest, PartSearchesWrapAndReportNothingFound) {
    const CKRBaseItem* blade = g_pBaseItemArray->GetBaseItem(krtest::kEdBlade);
    auto writeIcon = [&](int number) {
        WriteOverrideFile(NameOf(blade->GetIconResRef(0, static_cast<uint16_t>(number), 'm')) + ".tga", "TGA");
    };
    // Starts at a value no check expects, so a search that failed to set it would show.
    int found = -1;
    // With no icon at all the search goes round once and hands back its start, so only `found`
    // tells a hit from a miss.
    EXPECT_EQ(TdlgItemEdit::FindIconPart(blade, 0, &found, 10), 10);
    EXPECT_EQ(found, 0);
    writeIcon(11);
    EXPECT_EQ(TdlgItemEdit::FindIconPart(blade, 0, &found, 10), 11);
    EXPECT_EQ(found, 1);
    writeIcon(10);
    std::filesystem::remove(temp.HostPathOf("user/override/" + NameOf(blade->GetIconResRef(0, 11, 'm')) + ".tga"));
    // The icon was deleted straight from disk, so the rescan is needed before the search can see
    // that 11 is gone.
    Rescan();
    EXPECT_EQ(TdlgItemEdit::FindIconPart(blade, 0, &found, 12), 10);  // past MaxRange back to MinRange
    EXPECT_EQ(found, 1);
    EXPECT_EQ(TdlgItemEdit::FindModelPart(blade, 0, &found, 12), 12);
    EXPECT_EQ(found, 0);
    // A start outside the range ends after one turn.
    EXPECT_EQ(TdlgItemEdit::FindModelPart(blade, 0, &found, 200), 200);
    EXPECT_EQ(found, 0);
    // A new blade: parts 1 and 2 have no icon; one message.
    auto* dlg = new TdlgItemEdit(nullptr, nullptr, nullptr, true);
    ModalScript script;
    ExpectBox(script, u"Some parts have no resource.");
    dlg->InitNewItem(krtest::kEdBlade);
    // Part 0 finds icon 10, the one file left; the two others come back to their start value 10
    // without a hit, which is why the message appears.
    EXPECT_EQ(dlg->FParts, (std::vector<uint8_t>{10, 10, 10}));
    dlg->Free();
}

}  // namespace
