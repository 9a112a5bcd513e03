// The blueprint commands of the running main window on the user's copy of the sample module with
// kr_clearing open: the editors opened from palette nodes by kind (Edit and Edit Copy), the
// blueprint wizards of the Wizards menu and the palette's New, the Script Wizard, deleting module
// blueprints with the item and creature references they leave, the two host calls the item and
// encounter dialogs reach the dispatch through, and the selection frame's New and Edit Copy;
// with a picture of an editor over the main window under Xvfb (BlueprintEditUnderXvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "areaframefixture.h"
#include "creature/dlgcreatureedit.h"
#include "dialogs/dlgblueprintwizards.h"
#include "dialogs/dlgencounteredit.h"
#include "dialogs/dlgplaceableedit.h"
#include "dialogs/dlgsoundedit.h"
#include "store/dlgstoreedit.h"
#include "dialogs/fraencountercreaturelist.h"
#include "dialogs/frasituatedadvanced.h"
#include "dlgscriptwizard.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exolocstring.h"
#include "exobase/exoresman.h"
#include "palette/frablueprintselect.h"
#include "item/dlgchooser.h"
#include "item/dlgitemedit.h"
#include "item/dlgitemgeneratoredit.h"
#include "item/dlgitemwizard.h"
#include "item/itemdialoghost.h"
#include "item/itemtexts.h"
#include "module/module.h"
#include "objects/creaturetemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "objects/storetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/testkit/displaygrab.h"
#include "services/krtdlgwarn.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string Ansi(const UString& text) { return plat::rtl::ToAnsi(text); }

// Walks the flat item list, so nodes at any depth are found, and returns the first match or null.
// A null tree also gives null, since the loop condition tests it before use. Category nodes carry
// no PaletteData and are passed over.
TTreeNode* NodeOf(TTreeView* tree, const char* resRef) {
    for (int i = 0; tree && i < tree->Items().Count(); ++i) {
        TTreeNode* node = tree->Items().Item(i);
        if (const PaletteData* data = NodeData(node); data && data->ResRef == CResRef(resRef)) return node;
    }
    return nullptr;
}

// The counterpart of NodeOf: it accepts only nodes without PaletteData, so a blueprint leaf whose
// caption equals a category's name is not mistaken for it.
TTreeNode* CategoryOf(TTreeView* tree, const char* caption) {
    for (int i = 0; tree && i < tree->Items().Count(); ++i) {
        TTreeNode* node = tree->Items().Item(i);
        if (NodeData(node) == nullptr && Ansi(node->Text()) == caption) return node;
    }
    return nullptr;
}

// A component of that name anywhere below `owner` (the situated dialogs keep theirs in frames).
plat::rtl::TComponent* FindDeep(plat::rtl::TComponent* owner, const char* name) {
    if (owner == nullptr) return nullptr;
    // The owner's direct components are tried before any nested owner, so a name that occurs on
    // the dialog and in one of its frames resolves to the dialog's own.
    if (plat::rtl::TComponent* found = owner->FindComponent(name)) return found;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (plat::rtl::TComponent* found = FindDeep(owner->Components(i), name)) return found;
    return nullptr;
}

// Binary mode keeps the bytes exact for the comparisons below. A file that cannot be opened reads
// as an empty string, so callers that depend on the content check it, as the "UTI " test in
// WriteReferenceFixtures does.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test starts with the clearing open and `pane` pointing at the main window's palettes. The
// helpers write blueprint files straight into the module's work folder, look there for what the
// commands wrote or removed, and queue the answers to the questions a deletion asks.
class BlueprintCommandsInFrame : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        StartOnSampleArea("kr_clearing");
        pane = frame->fraPalettes;
        ASSERT_NE(pane, nullptr);
    }
    // The alias path with a backslash, in the form the program's own SaveToFile takes; WorkFile
    // gives the same folder as a host path for the standard streams and plat::sys calls.
    static CExoString WorkFolder() {
        CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
        return folder + CExoString("\\");
    }
    static std::string WorkFile(const std::string& name) {
        return plat::sys::ToHost(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")).Text()) + "/" + name;
    }
    static bool InWork(const std::string& name) { return plat::sys::FileExists(WorkFile(name)); }
    // The assertion makes this a void function, and a failed save returns from here only; the
    // caller goes on and notices through its later checks.
    static void Save(TKRTemplate& blueprint, const char* name, const char* extension) {
        const CExoString path = WorkFolder() + CExoString(name) + CExoString(".") + CExoString(extension);
        ASSERT_TRUE(blueprint.SaveToFile(path.Text())) << name;
    }
    // An inventory entry at column `x` of row 0. The caller passes -1 for an equipped item, which
    // has no place in the grid.
    static std::unique_ptr<KRInventoryObjectRef> Entry(const char* resRef, int16_t x) {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(resRef);
        entry->x = x;
        entry->y = 0;
        return entry;
    }
    // A module item carried by a module creature (in its inventory and equipped), by a placeable
    // and on a store page; a second creature without it; an encounter blueprint and the placed
    // encounter of the clearing listing the carrier; an item that shadows a game item (name
    // StrRef 1); then the custom palettes rebuilt from the module.
    void WriteReferenceFixtures() {
        // Each fixture blueprint starts as a loaded one, gets a TemplateResRef of its own and is
        // saved under that same name, so the file name and the resref inside agree.
        TKRItemTemplate charm;
        ASSERT_TRUE(charm.Load("kr_amulet001", -1));
        charm.TemplateResRef = CResRef("kr_test_charm");
        charm.PaletteID = 1;
        Save(charm, "kr_test_charm", "uti");

        TKRCreatureTemplate carrier;
        ASSERT_TRUE(carrier.Load("kr_dep_guard", -1));
        carrier.TemplateResRef = CResRef("kr_test_carrier");
        ASSERT_TRUE(carrier.Items && carrier.Equipment);
        // Two charms with an amulet between them. Removing the charms must take out both and leave
        // the amulet in its place after the entries the guard had already, which a single charm at
        // the end would not show.
        carrier.Items->push_back(Entry("kr_test_charm", 1));
        carrier.Items->push_back(Entry("kr_amulet001", 2));
        carrier.Items->push_back(Entry("kr_test_charm", 3));
        (*carrier.Equipment)[3] = Entry("kr_test_charm", -1);
        Save(carrier, "kr_test_carrier", "utc");
        // Holds no charm, so deleting the charm must leave this file alone; the deletion test
        // compares its bytes before and after.
        TKRCreatureTemplate bystander;
        ASSERT_TRUE(bystander.Load("kr_dep_guard", -1));
        bystander.TemplateResRef = CResRef("kr_test_bystander");
        Save(bystander, "kr_test_bystander", "utc");

        TKRPlaceableTemplate crate;
        ASSERT_TRUE(crate.Load("plc_chest_big", -1));
        crate.TemplateResRef = CResRef("kr_test_crate");
        crate.HasInventory = 1;
        ASSERT_TRUE(crate.Items);
        crate.Items->push_back(Entry("kr_test_charm", 0));
        Save(crate, "kr_test_crate", "utp");

        TKRStoreTemplate shop;
        ASSERT_TRUE(shop.Load("kr_store001", -1));
        shop.TemplateResRef = CResRef("kr_test_shop");
        ASSERT_TRUE(shop.Pages[0] && shop.Pages[0]->Items);
        shop.Pages[0]->Items->push_back(Entry("kr_test_charm", 0));
        Save(shop, "kr_test_shop", "utm");

        TKREncounterTemplate band;
        ASSERT_TRUE(band.Load("kr_dep_band", -1));
        band.TemplateResRef = CResRef("kr_test_band");
        // Appended to the creatures the band already lists, so that after the carrier is deleted
        // the list must be shorter but not empty.
        band.CreatureList.push_back(std::make_unique<TKREncounterCreature>(CResRef("kr_test_carrier"), false));
        Save(band, "kr_test_band", "ute");
        // The placed encounters live in the open area and not in a file, so they are changed in
        // memory through the viewer's instance file.
        for (const auto& placed : viewer->GetInstanceFile()->EncounterList)
            if (TKREncounterInstance* encounter = placed->AsEncounter())
                encounter->CreatureList.push_back(
                    std::make_unique<TKREncounterCreature>(CResRef("kr_test_carrier"), false));

        TKRItemTemplate relic;
        ASSERT_TRUE(relic.Load("kr_amulet001", -1));
        relic.TemplateResRef = CResRef("kr_test_relic");
        // A fresh string object drops the amulet's own name, so "Game Relic" is all that the game
        // form of the item carries.
        relic.LocName = CExoLocString();
        relic.LocName.AddString(0, CExoString("Game Relic"), 0);
        // The game's form of the same item: the file of the module form under the game type.
        Save(relic, "kr_test_relic", "uti");
        std::string bytes = FileBytes(WorkFile("kr_test_relic.uti"));
        // Proves that the file was really written and begins with its four-character type before
        // that type is overwritten. The replacement has the same length, so nothing after it
        // shifts.
        ASSERT_EQ(bytes.substr(0, 4), "UTI ");
        bytes.replace(0, 4, "BTI ");
        { std::ofstream(WorkFile("kr_test_relic.bti"), std::ios::binary) << bytes; }
        // This second save comes after the .bti was made from the first one's bytes. The two files
        // now share a resref and differ in name: "Game Relic" in the game form, StrRef 1 in the
        // module form that shadows it.
        relic.LocName = CExoLocString();
        relic.LocName.StrRef = 1;
        relic.PaletteID = 1;
        Save(relic, "kr_test_relic", "uti");

        // The order matters: the files were written behind the resource manager's back, so it has
        // to reread the folder before the pane can build its trees from it. The modified mark is
        // cleared last, so the tests start from a caption without a star.
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        pane->ReloadCustomPalettes();
        frame->SetModified(0);
    }
    // The short blade, whose model parts the sample has.
    static TTreeNode* Blade(TdlgItemWizard& w) {
        // Looks at the top level nodes only and takes the first with state index 0. Null when
        // there is none, which the wizard handlers assert on before they use it.
        for (TTreeNode* n = w.Chooser->tvDisplay->Items().GetFirstNode(); n; n = n->getNextSibling())
            if (n->StateIndex() == 0) return n;
        return nullptr;
    }
    // The names in stored order with duplicates kept. Empty entries and entries without a resref
    // are skipped, and equipped items are not part of Items, so they do not show up here.
    static std::vector<std::string> InventoryOf(const TKRContainer& container) {
        std::vector<std::string> names;
        for (const auto& entry : *container.Items)
            if (entry && entry->ResRef) names.push_back(entry->ResRef->CopyToString().Text());
        return names;
    }
    // Selects the node in its tree and presses Delete there.
    void PressDelete(TTreeView* tree, TTreeNode* node) {
        // The conditional covers the whole `||` expression: a null tree or a custom tree selects
        // the Custom page, any other tree the Standard page.
        pane->pcMain->SetActivePage(tree == nullptr || pane->IsCustomTree(tree) ? pane->tsCustom : pane->tsStandard);
        // Game items (2024) and module items (2025) share one kind button, which is addressed by
        // the module type. The relic's node needs this once it has changed from 2025 to 2024.
        pane->ClickKindButton(NodeData(node)->ResourceType == 2024 ? 2025 : NodeData(node)->ResourceType);
        // The flag is up only for the assignment and goes back to 0 at once, so later selections
        // are handled as usual.
        pane->SuppressSelection = 1;
        tree->SetSelected(node);
        pane->SuppressSelection = 0;
        // Page and kind button together must have brought this tree up; otherwise the key would go
        // to a tree that the user could not have had in front of them.
        ASSERT_EQ(pane->GetActiveTreeView(), tree);
        driver.Key(tree, 46);
    }
    static void AnswerDeleteQuestions(ModalScript& script, std::initializer_list<std::pair<uint32_t, int>> answers) {
        // One expected box per pair, in the order the questions are asked. The first number is the
        // string of the question, the second the button to press; all of these boxes share one
        // caption.
        for (const auto& [text, answer] : answers) script.Box(Match::Exact(Tlk(text)), Match::Exact(Tlk(58002)), answer);
    }

    TfraMainPalette* pane = nullptr;
};

// Edit and Edit Copy of a node of every kind whose editor stands, answered OK or Cancel.
TEST_F(BlueprintCommandsInFrame, EditAndEditCopyOpenTheEditorOfTheKind) {
    // One row for each way of opening an editor. `copy` and `hide` go straight to EditBlueprint,
    // `ok` chooses the button that closes the form, and `custom` and `recordedType` say where the
    // result must be filed. Rows that cancel have no result to look up, so they leave those two
    // null and 0.
    struct Case {
        const char* what;
        TTreeView* tree;
        const char* resRef;
        bool copy, hide, ok;
        const char* form;
        // Null for a copy, whose name is not known beforehand: the editor proposes one and the
        // handler notes it.
        const char* saved;  // the resref the palette files on OK
        TTreeView* custom;
        uint16_t recordedType;
    };
    const Case cases[] = {
        {"item copy", pane->tvStandardItems, "kr_blade001", true, false, true, "dlgItemEdit", nullptr,
         pane->tvCustomItems, 2025},
        {"creature edit", pane->tvCustomCreatures, "kr_dep_guard", false, false, false, "dlgCreatureEdit", nullptr,
         nullptr, 0},
        {"creature copy", pane->tvStandardCreatures, "kr_wayfarer", true, false, true, "dlgCreatureEdit", nullptr,
         pane->tvCustomCreatures, 2027},
        {"sound copy", pane->tvStandardSounds, "kr_snd_birds", true, false, true, "dlgSoundEdit", nullptr,
         pane->tvCustomSounds, 2035},
        {"sound edit, update button hidden", pane->tvStandardSounds, "kr_snd_drips", false, true, false,
         "dlgSoundEdit", nullptr, nullptr, 0},
        {"encounter copy", pane->tvStandardEncounters, "kr_enc_beasts", true, false, false, "dlgEncounterEdit",
         nullptr, nullptr, 0},
        {"placeable copy", pane->tvStandardPlaceables, "kr_chest001", true, false, true, "TdlgPlaceableEdit", nullptr,
         pane->tvCustomPlaceables, 2044},
        {"placeable edit", pane->tvCustomPlaceables, "kr_boulder_mod", false, false, true, "TdlgPlaceableEdit",
         "kr_boulder_mod", pane->tvCustomPlaceables, 2044},
        {"placeable edit, update button hidden", pane->tvCustomPlaceables, "plc_chest_big", false, true, false,
         "TdlgPlaceableEdit", nullptr, nullptr, 0},
        {"store copy", pane->tvStandardStores, "kr_store001", true, false, true, "dlgStoreEdit", nullptr,
         pane->tvCustomStores, 2051},
        {"store edit, update button hidden", pane->tvStandardStores, "kr_store001", false, true, false,
         "dlgStoreEdit", nullptr, nullptr, 0},
        {"trigger copy", pane->tvStandardTriggers, "kr_trg_generic", true, false, true, "dlgTriggerEdit", nullptr,
         pane->tvCustomTriggers, 2032},
        {"trigger edit, update button hidden", pane->tvStandardTriggers, "kr_trg_transit", false, true, false,
         "dlgTriggerEdit", nullptr, nullptr, 0},
        {"waypoint copy", pane->tvStandardWaypoints, "kr_wp_note", true, false, true, "dlgWaypointEdit", nullptr,
         pane->tvCustomWaypoints, 2058},
        {"door copy", pane->tvStandardDoors, "kr_door_normal", true, false, true, "TdlgDoorEdit", nullptr,
         pane->tvCustomDoors, 2042},
    };
    // The module's own placeables in the custom tree.
    pane->ReloadCustomPalettes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting on the Standard page with nothing modified makes the later checks mean
        // something: a switch to Custom and a star in the caption can then come only from this
        // row's edit.
        pane->pcMain->SetActivePage(pane->tsStandard);
        frame->SetModified(0);
        viewer->AreaModified = false;
        TTreeNode* node = NodeOf(c.tree, c.resRef);
        ASSERT_NE(node, nullptr);
        const bool ambientBefore = viewer->AmbientOn;
        // Filled in by the handler and judged after the dialog has closed. ambientDuring starts
        // true, so the sound rows fail if the handler does not get as far as reading the real
        // state.
        bool updateShown = false, resRefEditable = false, ambientDuring = true;
        CExoString proposed;
        ModalScript script;
        script.Form(c.form, Match::Any(), [&](TForm& form, Driver& d) {
            EXPECT_EQ(form.Owner(), frame);
            auto* update = dynamic_cast<TButton*>(FindDeep(&form, "bUpdateInstancesInArea"));
            ASSERT_NE(update, nullptr);
            updateShown = update->Visible();
            ambientDuring = viewer->AmbientOn;
            // The editors do not agree on the name of their resref box, so each known name is
            // tried and the one that exists supplies the proposed name and whether it can be
            // changed.
            for (const char* box : {"eResRef", "eTemplateResRef", "eTemplate", "eTemplateName"})
                if (auto* edit = dynamic_cast<TEdit*>(FindDeep(&form, box))) {
                    resRefEditable = !edit->ReadOnly();
                    proposed = CExoString(Ansi(edit->Text()).c_str());
                }
            // The sample's store has no category yet; OK asks for one.
            if (auto* store = dynamic_cast<TdlgStoreEdit*>(&form); store && store->PaletteCategory == kNoPaletteCategory)
                store->SetPaletteCategory(1);
            // The placeable and store files are read back below with this tag.
            if (c.recordedType == 2044 || c.recordedType == 2051)
                if (auto* tag = dynamic_cast<TEdit*>(FindDeep(&form, "eTag"))) tag->SetText(u"KR_EDITED_TAG");
            auto* button = dynamic_cast<TButton*>(FindDeep(&form, c.ok ? "bOK" : "bCancel"));
            // Some forms spell their button bOk. For Cancel both attempts use the same name, so
            // the second lookup changes nothing there.
            if (button == nullptr) button = dynamic_cast<TButton*>(FindDeep(&form, c.ok ? "bOk" : "bCancel"));
            ASSERT_NE(button, nullptr);
            d.Click(button);
        });
        // Saving a module blueprint under a reserved prefix warns first.
        if (c.ok && !c.copy && c.recordedType == 2044)
            script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& d) {
                // Yes lets the save go on. Only the placeable edit answered OK gets this handler;
                // the copies get a new name and do not expect the warning.
                d.Click(static_cast<TdlgWarning&>(form).bYes);
            });
        // Does not return before the editor has closed, so everything the handler noted is in
        // place from here on. The result is the button the dialog ended with.
        const int result = frame->EditBlueprint(node, c.copy, c.hide);
        script.VerifyAllUsed();
        EXPECT_EQ(result, c.ok ? mrOk : mrCancel);
        // A blueprint edited in place must keep its name, because the palette node and the
        // references to it go by that name; a copy needs a new one.
        EXPECT_EQ(resRefEditable, c.copy) << "a copy gets an editable resref";
        EXPECT_EQ(updateShown, !c.copy && !c.hide) << "update instances only for the blueprint itself";
        if (std::string(c.form) == "dlgSoundEdit") {
            EXPECT_FALSE(ambientDuring) << "the area's sounds are off while the sound editor is open";
            EXPECT_EQ(viewer->AmbientOn, ambientBefore);
        }
        EXPECT_EQ(pane->pcMain->ActivePage() == pane->tsCustom, c.copy && c.ok) << "Custom page after a copy only";
        // The same after OK and after Cancel: the area view is left ready with what was armed and
        // without a leftover placement object from the editor.
        EXPECT_EQ(viewer->EditMode, 7);
        EXPECT_EQ(viewer->PlacementBlueprint, nullptr);
        // The star at the end of the caption is the visible mark of a modified module. It was
        // cleared at the top of the loop, so it must be there exactly when the row ends with OK.
        EXPECT_EQ(frame->Caption().back() == u'*', c.ok);
        if (c.ok) {
            // For example, "placeable edit" looks for kr_boulder_mod again, while "store copy"
            // looks for whatever name the store editor proposed.
            const std::string saved = c.saved ? c.saved : proposed.Text();
            TTreeNode* filed = NodeOf(c.custom, saved.c_str());
            ASSERT_NE(filed, nullptr) << saved;
            EXPECT_EQ(NodeData(filed)->ResourceType, c.recordedType);
            // A copy's new node is selected; an edited node keeping its name and category stays.
            if (c.copy) {
                EXPECT_EQ(c.custom->Selected(), filed);
            }
            EXPECT_EQ(std::string(frame->PlacementResRef.Text()), saved) << "the saved blueprint is armed";
            // Only these two kinds had their tag changed in the handler, so only they have a value
            // to look for in the file.
            if (c.recordedType == 2044 || c.recordedType == 2051) {
                // Files are counted by their stem, whatever the extension, so a second file left
                // beside the saved one under another type would make this 2.
                int files = 0;
                for (const auto& entry : std::filesystem::directory_iterator(WorkFile("")))
                    if (CResRef(entry.path().stem().string().c_str()) == CResRef(saved.c_str())) ++files;
                EXPECT_EQ(files, 1) << "one file of the blueprint in the work folder";
                std::unique_ptr<TKRTemplate> written = NewBlueprintOfType(c.recordedType);
                // Loaded into a new object, so the tag and category come from what was written and
                // not from the editor's copy.
                ASSERT_TRUE(written && written->Load(saved.c_str(), c.recordedType)) << saved;
                const CExoString tag = c.recordedType == 2044 ? written->AsPlaceable()->Tag : written->AsStore()->Tag;
                // An empty tag may come back as a null text, which std::string must not be built
                // from.
                EXPECT_EQ(std::string(tag.Text() ? tag.Text() : ""), "KR_EDITED_TAG") << "the written file holds the edit";
                EXPECT_NE(written->PaletteID, kNoPaletteCategory) << "filed under its category";
            }
        } else {
            // After Cancel the blueprint that was selected stays armed, under its own name and not
            // under the one proposed for the copy.
            EXPECT_EQ(std::string(frame->PlacementResRef.Text()), c.resRef);
        }
    }
}

// The generator editor files nothing in a palette; kinds whose editors are not there open nothing;
// without an area only the blueprint is armed, which does nothing.
TEST_F(BlueprintCommandsInFrame, TheGeneratorUpdatesNoPaletteAndMissingEditorsOpenNothing) {
    // The palettes offer no generator node, so the test makes a tree of its own with one node
    // carrying the data that EditBlueprint reads.
    auto* tree = new TTreeView(frame);
    tree->SetParent(frame);
    TTreeNode* generator = tree->Items().AddChildObject(nullptr, u"Common", new PaletteData{2055, CResRef("kr_rig_common")});
    // Taken before the editor runs; an unchanged count afterwards shows that OK on a generator
    // added no item node.
    const int customItems = pane->tvCustomItems->Items().Count();
    {
        ModalScript script;
        script.Form("dlgItemGeneratorEdit", Match::Any(), [&](TForm& form, Driver& d) {
            d.Click(static_cast<TControl*>(form.FindComponent("bOk")));
        });
        EXPECT_EQ(frame->EditBlueprint(generator, false, false), mrOk);
    }
    EXPECT_EQ(pane->tvCustomItems->Items().Count(), customItems);
    EXPECT_TRUE(frame->PlacementResRef.IsEmpty());
    EXPECT_TRUE(viewer->GetModified());
    EXPECT_EQ(viewer->EditMode, 7);
    // The test made this PaletteData and frees it itself. The node's pointer is cleared before the
    // tree goes, so the tree's destruction does not meet freed data.
    delete NodeData(generator);
    generator->SetData(nullptr);
    delete tree;

    for (uint16_t type : {2041, 2042, 2031, 2032, 2058, 2043, 2044, 2050, 2051})
        EXPECT_TRUE(TfrmFrame::HasBlueprintEditor(type)) << type;

    // Without an area nothing opens.
    frame->CloseAreaViewer(false);
    // The fixture's pointer refers to the viewer that was just closed, so it is dropped before
    // anything can use it.
    viewer = nullptr;
    ASSERT_EQ(frame->AreaViewer, nullptr);
    // No form is registered, so no editor is expected to open. The result 0 is neither mrOk nor
    // mrCancel, which tells "nothing was shown" apart from a cancelled editor.
    ModalScript script;
    EXPECT_EQ(frame->EditBlueprint(NodeOf(pane->tvStandardItems, "kr_blade001"), true, false), 0);
}

// The item and creature wizards of the Wizards menu and the palette's New; the Script Wizard.
TEST_F(BlueprintCommandsInFrame, TheWizardsFileTheirBlueprintsInTheCustomPalette) {
    ASSERT_TRUE(frame->actWizardItem->Enabled());
    ASSERT_TRUE(frame->actWizardCreature->Enabled());
    ASSERT_TRUE(frame->actWizardScript->Enabled());
    // Cancel changes nothing.
    const int before = pane->tvCustomItems->Items().Count();
    {
        ModalScript script;
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& d) {
            d.Click(static_cast<TdlgItemWizard&>(form).bCancel);
        });
        driver.Choose(frame->miItemWizard);
    }
    EXPECT_EQ(pane->tvCustomItems->Items().Count(), before);
    // A cancelled wizard must not mark the module; the star checked after the real run below
    // therefore belongs to that run.
    EXPECT_NE(frame->Caption().back(), u'*');

    // From the menu: no category chosen beforehand (255); the wizard's choice files it.
    uint8_t preselected = 0;
    {
        ModalScript script;
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgItemWizard&>(form);
            TTreeNode* base = Blade(w);
            ASSERT_NE(base, nullptr);
            // Scrolls the node into view first, because SelectNode works on the tree as the user
            // sees it.
            w.Chooser->tvDisplay->SetTopItem(base);
            ASSERT_TRUE(d.SelectNode(base));
            d.Click(w.bNext);
            d.Paste(w.eName, u"Lantern Charm");
            d.Click(w.bNext);
            preselected = w.tvPaletteSelector->Selected() != nullptr;
            // The category page comes after the base item and the name. The wizard stays on it
            // until a category is chosen, since none was handed in from the menu.
            ASSERT_TRUE(d.SelectNode(CategoryOf(w.tvPaletteSelector, "Armour")));
            d.Click(w.bNext);
            // Asks the wizard to open the new item afterwards, which is why a second form is
            // scripted below.
            d.Click(w.cbLaunch);
            d.Click(w.bFinish);
        });
        // Asked to open the new blueprint, its editor comes up on the selected custom node.
        script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
            // The resref is made from the typed name in lower case without its space: "Lantern
            // Charm" becomes "lanterncharm". The lookups in the tree and the work folder below
            // rely on that.
            EXPECT_EQ(Ansi(static_cast<TdlgItemEdit&>(form).eResRef->Text()), "lanterncharm");
            d.Click(static_cast<TdlgItemEdit&>(form).bCancel);
        });
        driver.Choose(frame->miItemWizard);
    }
    EXPECT_EQ(preselected, 0) << "the menu's wizard has no category preselected";
    TTreeNode* charm = NodeOf(pane->tvCustomItems, "lanterncharm");
    ASSERT_NE(charm, nullptr);
    EXPECT_EQ(Ansi(charm->Parent()->Text()), "Armour");
    EXPECT_TRUE(InWork("lanterncharm.uti"));
    EXPECT_EQ(pane->pcMain->ActivePage(), pane->tsCustom);
    // The pane was not told to change kind; finishing the wizard has to press the item button and
    // bring up the custom item tree by itself.
    EXPECT_TRUE(pane->tbItems->Down());
    EXPECT_EQ(pane->GetActiveTreeView(), pane->tvCustomItems);
    EXPECT_EQ(frame->Caption().back(), u'*');

    // The palette's New on a selected category and on a selected leaf: the wizard starts there.
    for (const char* selection : {"Weapons", "lanterncharm"}) {
        // The two rounds use different kinds of node. "Weapons" is found by CategoryOf;
        // "lanterncharm" is no category caption, so NodeOf finds the leaf by its resref.
        SCOPED_TRACE(selection);
        TTreeNode* node = CategoryOf(pane->tvCustomItems, selection);
        if (node == nullptr) node = NodeOf(pane->tvCustomItems, selection);
        ASSERT_NE(node, nullptr);
        pane->SuppressSelection = 1;
        pane->tvCustomItems->SetSelected(node);
        pane->SuppressSelection = 0;
        CExoString chosen;
        ModalScript script;
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgItemWizard&>(form);
            if (TTreeNode* selected = w.tvPaletteSelector->Selected()) chosen = CExoString(Ansi(selected->Text()).c_str());
            d.Click(w.bCancel);
        });
        pane->NewBlueprint();
        // A category starts the wizard on itself, a leaf on the category that holds it: "Weapons"
        // gives "Weapons", and "lanterncharm" gives "Armour", where it was filed above.
        EXPECT_EQ(std::string(chosen.Text() ? chosen.Text() : ""), std::string(node == CategoryOf(pane->tvCustomItems, selection) ? "Weapons" : "Armour"));
    }

    // The Script Wizard: Cancel leaves the module as it was, Finish marks it.
    frame->SetModified(0);
    // Cancel has to come first. The star is not cleared between the rounds, so after a finished
    // round a cancelled one could no longer be seen to leave the caption alone.
    for (bool finish : {false, true}) {
        ModalScript script;
        script.Form("TdlgScriptWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgScriptWizard&>(form);
            if (!finish) {
                d.Click(w.bCancel);
                return;
            }
            w.SetScriptKind(1);
            d.Click(w.xbActionOptions_Rewards);
            d.Click(w.bNext);
            d.Type(w.eActionRewards_Gold, u"25");
            d.Click(w.bNext);
            d.Click(w.bFinish);
        });
        ASSERT_TRUE(frame->actWizardScript->Execute());
        EXPECT_EQ(frame->Caption().back() == u'*', finish);
    }
    // Nobody typed this name: the wizard chose it for the script that the second round finished.
    EXPECT_TRUE(InWork("at_001.kss"));
}

// Picks the first category of a blueprint wizard's palette page that lets it go on.
bool PickCategory(TdlgBlueprintWizard& w, Driver& d) {
    // Tries the leaf nodes in order until the wizard accepts one. Nodes with children are skipped,
    // as they only group others. False means that no leaf made it possible to go on.
    for (int i = 0; i < w.tvPaletteSelector->Items().Count(); ++i) {
        TTreeNode* node = w.tvPaletteSelector->Items().Item(i);
        if (node->HasChildren()) continue;
        // Opens the parents and scrolls, so that the node can be hit.
        node->MakeVisible();
        d.SelectNode(node);
        // Finish counts as well as Next because the waypoint wizard ends on its palette page.
        if (w.bNext->Enabled() || w.bFinish->Enabled()) return true;
    }
    return false;
}

// Goes through a new-blueprint wizard's pages as a designer would and finishes it; `launch`
// is the wanted state of the box that opens the new blueprint's editor.
void RunThroughWizard(TdlgBlueprintWizard& w, Driver& d, bool launch) {
    // One round per page. The limit of ten keeps a wizard that does not move on from looping for
    // ever; such a run ends in the failure after the loop.
    for (int step = 0; step < 10; ++step) {
        TTabSheet* page = w.pcSteps->ActivePage();
        // One handler serves all seven wizards, so at most one of these casts succeeds. Each page
        // comparison below checks its pointer first, and the kinds without pages of their own need
        // only the shared palette and name pages.
        auto* encounter = dynamic_cast<TdlgEncounterWizard*>(&w);
        auto* sound = dynamic_cast<TdlgSoundWizard*>(&w);
        auto* trigger = dynamic_cast<TdlgTriggerWizard*>(&w);
        auto* waypoint = dynamic_cast<TdlgWaypointWizard*>(&w);
        if (page == w.tsPalette) {
            ASSERT_TRUE(PickCategory(w, d)) << w.Name();
            // The waypoint wizard has its launch box on this page and finishes here; the others go
            // on to Next below and finish on the name page.
            if (waypoint) {
                // A click toggles the box, so it is clicked only when its state differs from the
                // wanted one.
                if (waypoint->xbLaunchWaypointDialog->Checked() != launch) d.Click(waypoint->xbLaunchWaypointDialog);
                d.Click(w.bFinish);
                return;
            }
        } else if (page == w.tsName) {
            // The sound wizard starts with the box ticked.
            if (w.xbLaunchPropertiesDialog->Checked() != launch) d.Click(w.xbLaunchPropertiesDialog);
            d.Click(w.bFinish);
            return;
        } else if (encounter && page == encounter->tsCreatureList) {
            // The entry goes straight into the wizard's list without its add button, so no control
            // event tells the wizard about it; UpdateNextButton makes it look at the list again.
            // The sound wizard's wave list is handled the same way.
            encounter->CreatureList.push_back(std::make_unique<TKREncounterCreature>(CResRef("kr_wayfarer"), false));
            w.UpdateNextButton();
        } else if (sound && page == sound->tsTiming) {
            d.Click(sound->rbLooping);
        } else if (sound && page == sound->tsPositioning) {
            // An area-wide sound is the choice made here, after looping on the timing page.
            d.Click(sound->rbAreaWide);
        } else if (sound && page == sound->tsWaveList) {
            sound->lbWaves->Items().Add(u"kr_wind_loop");
            w.UpdateNextButton();
        } else if (trigger && page == trigger->tsType) {
            d.ClickItem(trigger->lbTriggerType, 0);
        } else if (waypoint && page == waypoint->tsBasic) {
            d.Type(waypoint->eTag, u"PostA");
            // The waypoint's basic page gets a tag and the first appearance before Next is tried.
            d.Pick(waypoint->cbAppearance, 0);
        }
        // A disabled Next means the page did not get the input it asks for. The message names the
        // wizard and the page, since this loop serves all of them.
        ASSERT_TRUE(w.bNext->Enabled()) << w.Name() << " on page " << w.GetCurrentPage();
        d.Click(w.bNext);
    }
    ADD_FAILURE() << w.Name() << " did not finish";
}

// The seven new-blueprint wizards of the Wizards menu: each files its blueprint under the chosen
// category of its custom palette and shows it there; the placeable opens in its editor when asked.
TEST_F(BlueprintCommandsInFrame, TheSevenBlueprintWizardsFromTheWizardsMenu) {
    // Menu item and action are both listed because both must be enabled. `button` and `custom` are
    // where the pane has to be after the wizard, and `type` is the module type its file is read
    // back with.
    struct Case {
        TMenuItem* item;
        TAction* action;
        const char* form;
        TTreeView* custom;
        TToolButton* button;
        uint16_t type;
        bool launch;
    };
    const Case cases[] = {
        {frame->miEncounterWizard, frame->actWizardEncounter, "dlgEncounterWizard", pane->tvCustomEncounters,
         pane->tbEncounters, 2040, false},
        {frame->miDoorWizard, frame->actWizardDoor, "dlgDoorWizard", pane->tvCustomDoors, pane->tbDoors, 2042, false},
        {frame->miSoundWizard, frame->actWizardSound, "dlgSoundWizard", pane->tvCustomSounds, pane->tbSounds, 2035,
         false},
        {frame->miTriggerWizard, frame->actWizardTrigger, "dlgTriggerWizard", pane->tvCustomTriggers,
         pane->tbTriggers, 2032, false},
        {frame->miWaypointWizard, frame->actWizardWaypoint, "dlgWaypointWizard", pane->tvCustomWaypoints,
         pane->tbWaypoints, 2058, false},
        {frame->miPlaceableWizard, frame->actWizardPlaceable, "dlgPlaceableWizard", pane->tvCustomPlaceables,
         pane->tbPlaceables, 2044, true},
        {frame->miStoreWizard, frame->actWizardStore, "dlgStoreWizard", pane->tvCustomStores, pane->tbStores, 2051,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        ASSERT_TRUE(c.action->Enabled());
        ASSERT_TRUE(c.item->Enabled());
        // Every round starts on the Standard page without the modified mark, so the wizard itself
        // must bring up the Custom page and set the star.
        pane->pcMain->SetActivePage(pane->tsStandard);
        frame->SetModified(0);
        // Copied out of the wizard while its form still exists; the checks after Choose use these
        // copies.
        CResRef made;
        uint8_t category = kNoPaletteCategory;
        bool preselected = true, editorOpened = false;
        ModalScript script;
        script.Form(c.form, Match::Any(), [&](TForm& form, Driver& d) {
            auto& w = dynamic_cast<TdlgBlueprintWizard&>(form);
            EXPECT_EQ(w.Owner(), frame);
            // Read before RunThroughWizard, which selects a category itself.
            preselected = w.tvPaletteSelector->Selected() != nullptr;
            // The fatal assertions inside return from that function only. If it stops early,
            // `made` stays unset and the IsSet check below ends the test.
            RunThroughWizard(w, d, c.launch);
            made = w.NewResRef;
            category = w.PaletteCategory;
        });
        if (c.launch)
            script.Form("TdlgPlaceableEdit", Match::Any(), [&](TForm& form, Driver& d) {
                auto& editor = static_cast<TdlgPlaceableEdit&>(form);
                editorOpened = true;
                // The wizard's handler has set `made` by the time this one runs, so the editor can
                // be checked to show the new blueprint and not the one selected before.
                EXPECT_EQ(CResRef(Ansi(editor.fraSituatedAdvanced1->eTemplate->Text()).c_str()), made);
                d.Click(editor.bCancel);
            });
        driver.Choose(c.item);
        script.VerifyAllUsed();
        EXPECT_FALSE(preselected) << "the menu's wizard has no category preselected";
        ASSERT_TRUE(made.IsSet());
        EXPECT_NE(category, kNoPaletteCategory);
        TTreeNode* node = NodeOf(c.custom, made.CopyToString().Text());
        ASSERT_NE(node, nullptr) << made.CopyToString().Text();
        EXPECT_EQ(NodeData(node)->ResourceType, c.type);
        EXPECT_EQ(c.custom->Selected(), node);
        // Reading the file back through a new object proves that the wizard wrote it; its
        // PaletteID must be the category that was chosen in the dialog.
        std::unique_ptr<TKRTemplate> written = NewBlueprintOfType(c.type);
        ASSERT_TRUE(written && written->Load(made.CopyToString().Text(), c.type)) << "the wizard wrote its file";
        EXPECT_EQ(written->PaletteID, category);
        EXPECT_EQ(pane->pcMain->ActivePage(), pane->tsCustom);
        EXPECT_TRUE(c.button->Down());
        EXPECT_EQ(pane->GetActiveTreeView(), c.custom);
        EXPECT_EQ(frame->Caption().back(), u'*');
        // Only the placeable row asks for the editor. In the other rows this also shows that
        // unticking the box was respected, notably in the sound wizard, which starts with it
        // ticked.
        EXPECT_EQ(editorOpened, c.launch);
    }
}

// Deleting module blueprints: the questions in order, the references they clear, the shadowed
// game blueprint coming back, and what is refused.
TEST_F(BlueprintCommandsInFrame, DeletingBlueprintsClearsTheirReferences) {
    WriteReferenceFixtures();
    TTreeView* items = pane->tvCustomItems;
    TTreeNode* charm = NodeOf(items, "kr_test_charm");
    ASSERT_NE(charm, nullptr);
    // Kept as raw bytes before any deletion, so even a rewrite with the same content in another
    // layout would be noticed.
    const std::string bystander = FileBytes(WorkFile("kr_test_bystander.utc"));

    // Each question declined keeps everything.
    for (auto answers : {std::initializer_list<std::pair<uint32_t, int>>{{67138, IDNO}},
                         std::initializer_list<std::pair<uint32_t, int>>{{67138, IDYES}, {67139, IDNO}}}) {
        // The first list says No at once, so the second question must not appear. The second list
        // gets as far as the question about references and declines that one.
        ModalScript script;
        AnswerDeleteQuestions(script, answers);
        PressDelete(items, charm);
        script.VerifyAllUsed();
        EXPECT_TRUE(InWork("kr_test_charm.uti"));
        // The same node object as before, so declining has neither removed nor rebuilt it, and
        // `charm` can still be used for the real deletion below.
        EXPECT_EQ(NodeOf(items, "kr_test_charm"), charm);
    }
    TKRCreatureTemplate carrier;
    ASSERT_TRUE(carrier.Load("kr_test_carrier", 2027));
    const std::vector<std::string> carried = InventoryOf(carrier);
    // Two, although the carrier was given three charms: the third is equipped, and InventoryOf
    // reads the inventory alone. The equipment slot is checked separately below.
    EXPECT_EQ(std::count(carried.begin(), carried.end(), "kr_test_charm"), 2);

    // Yes to both: the item leaves the inventories, the equipment, the placeable and the store.
    {
        ModalScript script;
        AnswerDeleteQuestions(script, {{67138, IDYES}, {67139, IDYES}});
        PressDelete(items, charm);
    }
    EXPECT_FALSE(InWork("kr_test_charm.uti"));
    EXPECT_EQ(NodeOf(items, "kr_test_charm"), nullptr);
    EXPECT_TRUE(frame->PlacementResRef.IsEmpty());
    EXPECT_EQ(frame->Caption().back(), u'*');
    ASSERT_TRUE(carrier.Load("kr_test_carrier", 2027));
    // The expected inventory is worked out from the old one: std::remove keeps the order of what
    // stays, so both charms go and the amulet that stood between them follows the guard's own
    // items.
    std::vector<std::string> left = carried;
    left.erase(std::remove(left.begin(), left.end(), "kr_test_charm"), left.end());
    EXPECT_EQ(InventoryOf(carrier), left) << "the other entries keep their order";
    ASSERT_TRUE(carrier.Equipment);
    // Equipment is addressed by slot number, so clearing a reference must empty the slot and not
    // shorten the list, or the items behind it would move to other slots.
    EXPECT_EQ(carrier.Equipment->size(), static_cast<size_t>(TKRContainer::kEquipmentSlots));
    EXPECT_TRUE((*carrier.Equipment)[3] == nullptr || (*carrier.Equipment)[3]->ResRef == nullptr);
    TKRPlaceableTemplate crate;
    ASSERT_TRUE(crate.Load("kr_test_crate", 2044));
    for (const std::string& name : InventoryOf(crate)) EXPECT_NE(name, "kr_test_charm");
    TKRStoreTemplate shop;
    ASSERT_TRUE(shop.Load("kr_test_shop", 2051));
    for (const std::string& name : InventoryOf(*shop.Pages[0])) EXPECT_NE(name, "kr_test_charm");
    EXPECT_EQ(FileBytes(WorkFile("kr_test_bystander.utc")), bystander) << "a creature without it is not rewritten";

    // A creature leaves the encounter blueprints and the placed encounters; every encounter
    // blueprint is written again, and one that did not list it keeps what it held.
    TKREncounterTemplate untouched;
    // Loaded into memory before the deletion, so it still holds the old content when the file on
    // disk is written again.
    ASSERT_TRUE(untouched.Load("kr_dep_band", 2040));
    TTreeNode* carrierNode = NodeOf(pane->tvCustomCreatures, "kr_test_carrier");
    ASSERT_NE(carrierNode, nullptr);
    {
        ModalScript script;
        // A creature is asked about with a different second question than an item (67142 instead
        // of 67139), because its references are in encounters.
        AnswerDeleteQuestions(script, {{67138, IDYES}, {67142, IDYES}});
        PressDelete(pane->tvCustomCreatures, carrierNode);
    }
    EXPECT_FALSE(InWork("kr_test_carrier.utc"));
    TKREncounterTemplate band;
    ASSERT_TRUE(band.Load("kr_test_band", 2040));
    for (const auto& entry : band.CreatureList) EXPECT_FALSE(entry->ResRef == CResRef("kr_test_carrier"));
    // The creatures that the band had from the start are still there; only the added carrier went.
    EXPECT_FALSE(band.CreatureList.empty());
    TKREncounterTemplate rewritten;
    ASSERT_TRUE(rewritten.Load("kr_dep_band", 2040));
    EXPECT_TRUE(rewritten.Equals(untouched)) << "the round trip loses nothing";
    for (const auto& placed : viewer->GetInstanceFile()->EncounterList)
        for (const auto& entry : placed->AsEncounter()->CreatureList)
            EXPECT_FALSE(entry->ResRef == CResRef("kr_test_carrier"));

    // The item that shadowed a game item gives its node back to it, captioned with its name;
    // that node then names a game blueprint, which cannot be deleted.
    TTreeNode* relic = NodeOf(items, "kr_test_relic");
    ASSERT_NE(relic, nullptr);
    // The name reference comes from the module form of the relic, whose LocName the fixture gave
    // StrRef 1. It must be 0 again once the node shows the game form with its own text.
    EXPECT_EQ(NodeNameStrRef(relic), 1);
    {
        ModalScript script;
        AnswerDeleteQuestions(script, {{67138, IDYES}, {67139, IDYES}});
        PressDelete(items, relic);
    }
    EXPECT_FALSE(InWork("kr_test_relic.uti"));
    // Unlike the charm's node, this one stays and is the same object. Its data changes from type
    // 2025 to 2024 because the .bti under the same resref is no longer shadowed.
    ASSERT_EQ(NodeOf(items, "kr_test_relic"), relic);
    EXPECT_EQ(NodeData(relic)->ResourceType, 2024);
    EXPECT_EQ(Ansi(relic->Text()), "Game Relic");
    EXPECT_EQ(NodeNameStrRef(relic), 0);
    {
        ModalScript script;
        // A single message with an OK button, and no question before it. PressDelete still finds
        // the item tree, since it maps type 2024 to the button of 2025.
        script.Box(Match::Exact(Tlk(67136)), Match::Exact(Tlk(63838)), IDOK);
        PressDelete(items, relic);
    }
    EXPECT_TRUE(InWork("kr_test_relic.bti"));

    // A waypoint has no game twin: its node goes.
    TTreeNode* waypoint = NodeOf(pane->tvCustomWaypoints, "kr_sample_wp");
    // The custom tree may not have been filled with the sample's waypoint yet; one reload gives it
    // a second chance before the test gives up.
    if (waypoint == nullptr) {
        pane->ReloadCustomPalettes();
        waypoint = NodeOf(pane->tvCustomWaypoints, "kr_sample_wp");
    }
    ASSERT_NE(waypoint, nullptr);
    {
        ModalScript script;
        // One question only: no second one about references follows for a waypoint.
        AnswerDeleteQuestions(script, {{67138, IDYES}});
        PressDelete(pane->tvCustomWaypoints, waypoint);
    }
    EXPECT_FALSE(InWork("kr_sample_wp.utw"));
    EXPECT_EQ(NodeOf(pane->tvCustomWaypoints, "kr_sample_wp"), nullptr);
}

// A file that cannot be deleted and a palette name that is no resref are reported; the nodes stay.
TEST_F(BlueprintCommandsInFrame, AFailedDeletionAndAHostileNameAreReported) {
    pane->ReloadCustomPalettes();
    TTreeNode* boulder = NodeOf(pane->tvCustomPlaceables, "kr_boulder_mod");
    ASSERT_NE(boulder, nullptr);
    // Removed behind the program's back, so its own deletion must fail after the user has said
    // Yes, while the tree still shows the node.
    ASSERT_TRUE(plat::sys::DeleteFile(WorkFile("kr_boulder_mod.utp")));
    {
        ModalScript script;
        AnswerDeleteQuestions(script, {{67138, IDYES}});
        script.Box(Match::Contains(u"kr_boulder_mod.utp"), Match::Exact(Tlk(63838)), IDOK);
        PressDelete(pane->tvCustomPlaceables, boulder);
    }
    // The node remains as the same object, because it goes only when its file could be deleted.
    EXPECT_EQ(NodeOf(pane->tvCustomPlaceables, "kr_boulder_mod"), boulder);

    // Lies one level above the work folder, just where the node's name "..\outside" would lead if
    // it were joined to the folder's path as it stands.
    const std::string outside = WorkFile("../outside.utp");
    { std::ofstream(outside) << "keep"; }
    TTreeNode* parent = pane->tvCustomPlaceables->Items().GetFirstNode();
    TTreeNode* hostile =
        pane->tvCustomPlaceables->Items().AddChildObject(parent, u"Hostile", new PaletteData{2044, CResRef("..\\outside")});
    // The Delete key and the main window's command have separate code paths, so both are tried.
    // Each must report the name at once, without first asking whether to delete.
    for (bool menu : {false, true}) {
        ModalScript script;
        script.Box(Match::Contains(u"outside"), Match::Exact(Tlk(63838)), IDOK);
        if (menu) {
            pane->SuppressSelection = 1;
            pane->tvCustomPlaceables->SetSelected(hostile);
            pane->SuppressSelection = 0;
            frame->actTemplateDeleteExecute(nullptr);
        } else {
            PressDelete(pane->tvCustomPlaceables, hostile);
        }
    }
    // Still there after both attempts, so neither followed the name out of the work folder.
    EXPECT_TRUE(plat::sys::FileExists(outside));
    EXPECT_EQ(NodeOf(pane->tvCustomPlaceables, "..\\outside"), hostile);
}

// The main window's Delete command asks its own question and restores shadowed nodes too.
TEST_F(BlueprintCommandsInFrame, TheDeleteCommandRemovesTheSelectedModuleBlueprint) {
    WriteReferenceFixtures();
    TTreeNode* relic = NodeOf(pane->tvCustomItems, "kr_test_relic");
    ASSERT_NE(relic, nullptr);
    // The command takes no node; it works on what is selected in the active tree. Page, kind and
    // selection are therefore set up first, as PressDelete does for the key.
    pane->pcMain->SetActivePage(pane->tsCustom);
    pane->ClickKindButton(2025);
    pane->SuppressSelection = 1;
    pane->tvCustomItems->SetSelected(relic);
    pane->SuppressSelection = 0;
    {
        ModalScript script;
        // The caption is a different string from the one the Delete key's questions carry, which
        // is how the two paths can be told apart here. The relic's question text is left open; the
        // crate's below is checked exactly.
        script.Box(Match::Any(), Match::Exact(Tlk(63391)), IDNO);
        frame->actTemplateDeleteExecute(nullptr);
    }
    EXPECT_TRUE(InWork("kr_test_relic.uti"));
    {
        ModalScript script;
        script.Box(Match::Any(), Match::Exact(Tlk(63391)), IDYES);
        frame->actTemplateDeleteExecute(nullptr);
    }
    EXPECT_FALSE(InWork("kr_test_relic.uti"));
    // The relic's node has fallen back to the game form, as with the Delete key, so the next
    // attempt must be refused.
    EXPECT_EQ(NodeData(relic)->ResourceType, 2024);
    EXPECT_EQ(Ansi(relic->Text()), "Game Relic");
    {
        ModalScript script;
        // The same refusal text as for the key, but this path shows it without a caption.
        script.Box(Match::Exact(Tlk(67136)), Match::Exact(u""), IDOK);
        frame->actTemplateDeleteExecute(nullptr);
    }
    TTreeNode* crate = NodeOf(pane->tvCustomPlaceables, "kr_test_crate");
    ASSERT_NE(crate, nullptr);
    // The placeable tree has to be the active one before the selection counts for the command.
    pane->ClickKindButton(2044);
    pane->SuppressSelection = 1;
    pane->tvCustomPlaceables->SetSelected(crate);
    pane->SuppressSelection = 0;
    {
        ModalScript script;
        // One question is enough on this path, and the crate has no game form to fall back to, so
        // its node disappears.
        script.Box(Match::Exact(Tlk(67407)), Match::Exact(Tlk(63391)), IDYES);
        frame->actTemplateDeleteExecute(nullptr);
    }
    EXPECT_FALSE(InWork("kr_test_crate.utp"));
    EXPECT_EQ(NodeOf(pane->tvCustomPlaceables, "kr_test_crate"), nullptr);
}

// The item dialogs' and the encounter creature list's calls reach the dispatch and the pane.
TEST_F(BlueprintCommandsInFrame, TheHostCallsReachTheDispatchAndThePane) {
    // The cast makes the comparison meet at the interface type, since the frame is handed out as
    // several different hosts.
    ASSERT_EQ(g_pItemDialogHost, static_cast<ItemDialogHost*>(frame));
    TTreeNode* blade = NodeOf(pane->tvStandardItems, "kr_blade001");
    ASSERT_NE(blade, nullptr);
    {
        ModalScript script;
        script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
            const std::string proposed = Ansi(static_cast<TdlgItemEdit&>(form).eResRef->Text());
            // rfind from position 0 finds a match at the start only, so this tests that the
            // proposed name begins with "blade"; what follows is left open, because the free name
            // depends on which ones are taken.
            EXPECT_EQ(proposed.rfind("blade", 0), 0u) << proposed << ": a free name for the copy";
            d.Click(static_cast<TdlgItemEdit&>(form).bCancel);
        });
        // The host call names the node by its absolute index, which counts all levels of the tree,
        // in place of the node pointer that EditBlueprint takes.
        EXPECT_EQ(g_pItemDialogHost->EditPaletteBlueprint(2025, 0, blade->AbsoluteIndex(), true), mrCancel);
    }
    EXPECT_EQ(pane->tvStandardItems->Selected(), blade);
    EXPECT_EQ(viewer->EditMode, 7);
    // A blueprint saved by an item dialog is filed in the pane.
    TKRItemTemplate made;
    ASSERT_TRUE(made.Load("kr_amulet001", -1));
    made.TemplateResRef = CResRef("kr_host_amulet");
    Save(made, "kr_host_amulet", "uti");
    // The new file must be known to the resource manager before the pane is asked to file it.
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    // Category 3 is the one captioned "Armour" in this palette, as the check on the parent node
    // shows.
    EXPECT_TRUE(g_pItemDialogHost->UpdatePaletteBlueprint(CResRef("kr_host_amulet"), 3, 2025));
    TTreeNode* filed = NodeOf(pane->tvCustomItems, "kr_host_amulet");
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(Ansi(filed->Parent()->Text()), "Armour");
    EXPECT_EQ(pane->tvCustomItems->Selected(), filed);

    // The encounter dialog's creature list opens the creature editor through its host.
    DialogHost* host = frame;
    // The wayfarer is a standard blueprint, found here through the tree that the host hands out
    // and not through the pane, as the encounter dialog would do it.
    TTreeNode* wayfarer = NodeOf(host->CreaturePaletteTree(false), "kr_wayfarer");
    ASSERT_NE(wayfarer, nullptr);
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm& form, Driver& d) {
        d.Click(static_cast<TdlgCreatureEdit&>(form).bCancel);
    });
    EXPECT_EQ(host->EditBlueprint(wayfarer, false), mrCancel);
}

// The selection frame's New and Edit Copy run through the pane and keep the new node selected.
TEST_F(BlueprintCommandsInFrame, TheSelectionFrameCreatesAndCopiesOnTheSpot) {
    // The main window owns the form and the form owns the selection frame, so deleting the form at
    // the end takes both away.
    auto* form = new TForm(frame);
    auto* select = new TfraBlueprintSelect(form);
    select->SetParent(form);
    select->SetBlueprintType(2025);
    EXPECT_TRUE(select->actNew->Enabled());
    // Edit Copy of a standard blueprint, OK: the Custom page with the copy selected.
    TTreeNode* blade = NodeOf(select->tvStandard, "kr_blade001");
    ASSERT_NE(blade, nullptr);
    // Starting on Standard makes the jump to the Custom page after OK visible.
    select->pcPalettes->SetActivePage(select->tsStandard);
    select->tvStandard->SetSelected(blade);
    std::string proposed;
    {
        ModalScript script;
        script.Form("dlgItemEdit", Match::Any(), [&](TForm& f, Driver& d) {
            // Noted before OK is clicked, as the selected node must carry this name afterwards.
            proposed = Ansi(static_cast<TdlgItemEdit&>(f).eResRef->Text());
            d.Click(static_cast<TdlgItemEdit&>(f).bOK);
        });
        select->actEditCopy->Execute();
    }
    EXPECT_EQ(select->pcPalettes->ActivePage(), select->tsCustom);
    ASSERT_NE(select->tvCustom->Selected(), nullptr);
    // The copy keeps the caption of the original, so the resref on the next line is what tells the
    // two apart.
    EXPECT_EQ(Ansi(select->tvCustom->Selected()->Text()), Ansi(blade->Text()));
    EXPECT_EQ(NodeData(select->tvCustom->Selected())->ResRef, CResRef(proposed.c_str()));
    // New through the item wizard.
    {
        ModalScript script;
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm& f, Driver& d) {
            auto& w = static_cast<TdlgItemWizard&>(f);
            ASSERT_NE(Blade(w), nullptr);
            w.Chooser->tvDisplay->SetTopItem(Blade(w));
            ASSERT_TRUE(d.SelectNode(Blade(w)));
            d.Click(w.bNext);
            d.Paste(w.eName, u"Frame Charm");
            d.Click(w.bNext);
            ASSERT_TRUE(d.SelectNode(CategoryOf(w.tvPaletteSelector, "Weapons")));
            d.Click(w.bNext);
            d.Click(w.bFinish);
        });
        select->actNewExecute(nullptr);
    }
    ASSERT_NE(select->tvCustom->Selected(), nullptr);
    // "Frame Charm" gives "framecharm". Being selected in this frame's own tree shows that the
    // pane's result was carried over, although the wizard filed it in the main window's palette.
    EXPECT_EQ(NodeData(select->tvCustom->Selected())->ResRef, CResRef("framecharm"));
    // A type outside the nine kinds: empty trees, New inert.
    select->SetBlueprintType(2024);
    EXPECT_EQ(select->tvStandard->Items().Count(), 0);
    EXPECT_FALSE(select->actNew->Enabled());
    select->SetBlueprintType(2044);
    EXPECT_TRUE(select->actNew->Enabled()) << "the placeable wizard";
    // Frees the selection frame too, before the fixture closes the main window.
    delete form;
}

// As a designer: Edit Copy of a standard creature from the palette popup, the Item Wizard of the
// Wizards menu, the palette's New, and Delete of a custom item that a creature carries.
TEST_F(BlueprintCommandsInFrame, ADesignerEditsCreatesAndDeletesBlueprints) {
    WriteReferenceFixtures();
    // The kind is changed with the real button here, and messages are processed, so the tree is
    // laid out before a row in it is measured.
    driver.Click(pane->tbCreatures);
    driver.ProcessMessages();
    TTreeNode* wayfarer = NodeOf(pane->tvStandardCreatures, "kr_wayfarer");
    ASSERT_NE(wayfarer, nullptr);
    wayfarer->MakeVisible();
    driver.ProcessMessages();
    {
        ModalScript script;
        // Registered before the press, since the popup and then the editor both run inside the
        // MouseDown call further down.
        script.Popup("pmFrame", "miCopy");
        script.Form("dlgCreatureEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& editor = static_cast<TdlgCreatureEdit&>(form);
            d.Focus(editor.eFirstName);
            // Goes in as the user's own input in the focused box, so the editor reacts to it as it
            // would to typing.
            editor.eFirstName->UserReplaceText(u"Second Ansel");
            d.Click(editor.bOK);
        });
        // The popup opens on the press; the copy's OK then shows the Custom page.
        const TRect row = pane->tvStandardCreatures->NodeRect(wayfarer);
        // The point lies inside the node's row, 30 pixels from its left and 4 from its top, so the
        // right press meets the wayfarer itself.
        driver.MouseDown(pane->tvStandardCreatures, mbRight, 0, row.Left + 30, row.Top + 4);
    }
    EXPECT_EQ(pane->pcMain->ActivePage(), pane->tsCustom);
    TTreeNode* copy = CategoryOf(pane->tvCustomCreatures, "Second Ansel");
    // CategoryOf passes over nodes with blueprint data, so the copy is usually found here, by
    // caption alone; its resref is not known in this test. The NodeData check below rules out a
    // category of that name.
    for (int i = 0; copy == nullptr && i < pane->tvCustomCreatures->Items().Count(); ++i)
        if (Ansi(pane->tvCustomCreatures->Items().Item(i)->Text()) == "Second Ansel") copy = pane->tvCustomCreatures->Items().Item(i);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(NodeData(copy), nullptr);
    const std::string copied = NodeData(copy)->ResRef.CopyToString().Text();
    // The copy must have got a resref of its own, or it would shadow the standard creature it was
    // made from.
    EXPECT_NE(copied, "kr_wayfarer");
    EXPECT_TRUE(InWork(copied + ".utc"));
    EXPECT_EQ(pane->tvCustomCreatures->Selected(), copy);
    EXPECT_EQ(viewer->EditMode, 7);

    // The Wizards menu's Item Wizard.
    {
        ModalScript script;
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgItemWizard&>(form);
            ASSERT_NE(Blade(w), nullptr);
            w.Chooser->tvDisplay->SetTopItem(Blade(w));
            ASSERT_TRUE(d.SelectNode(Blade(w)));
            d.Click(w.bNext);
            d.Paste(w.eName, u"Menu Charm");
            d.Click(w.bNext);
            ASSERT_TRUE(d.SelectNode(CategoryOf(w.tvPaletteSelector, "Weapons")));
            d.Click(w.bNext);
            d.Click(w.bFinish);
        });
        driver.Choose(frame->miItemWizard);
    }
    EXPECT_NE(NodeOf(pane->tvCustomItems, "menucharm"), nullptr);
    EXPECT_TRUE(pane->tbItems->Down());

    // The palette's New on the custom Armour category.
    TTreeNode* armour = CategoryOf(pane->tvCustomItems, "Armour");
    ASSERT_NE(armour, nullptr);
    armour->MakeVisible();
    driver.ProcessMessages();
    {
        ModalScript script;
        script.Popup("pmFrame", "miNew");
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgItemWizard&>(form);
            ASSERT_NE(Blade(w), nullptr);
            w.Chooser->tvDisplay->SetTopItem(Blade(w));
            ASSERT_TRUE(d.SelectNode(Blade(w)));
            d.Click(w.bNext);
            d.Paste(w.eName, u"Popup Charm");
            d.Click(w.bNext);
            // In contrast to the run from the menu, the category page already has a selection, so
            // the handler checks it and presses Next without choosing.
            ASSERT_NE(w.tvPaletteSelector->Selected(), nullptr);
            EXPECT_EQ(Ansi(w.tvPaletteSelector->Selected()->Text()), "Armour");
            d.Click(w.bNext);
            d.Click(w.bFinish);
        });
        const TRect row = pane->tvCustomItems->NodeRect(armour);
        driver.MouseDown(pane->tvCustomItems, mbRight, 0, row.Left + 30, row.Top + 4);
    }
    TTreeNode* popupCharm = NodeOf(pane->tvCustomItems, "popupcharm");
    ASSERT_NE(popupCharm, nullptr);
    // Filed under the category that the popup was opened on, which the wizard carried through to
    // the file.
    EXPECT_EQ(Ansi(popupCharm->Parent()->Text()), "Armour");

    // Delete of the charm the carrier holds, from the custom tree's Delete key.
    TTreeNode* charm = NodeOf(pane->tvCustomItems, "kr_test_charm");
    ASSERT_NE(charm, nullptr);
    {
        ModalScript script;
        // The charm has references in the carrier, the crate and the shop, so the second question
        // about them comes up as well.
        AnswerDeleteQuestions(script, {{67138, IDYES}, {67139, IDYES}});
        PressDelete(pane->tvCustomItems, charm);
    }
    EXPECT_EQ(NodeOf(pane->tvCustomItems, "kr_test_charm"), nullptr);
    EXPECT_FALSE(InWork("kr_test_charm.uti"));
    TKRCreatureTemplate carrier;
    ASSERT_TRUE(carrier.Load("kr_test_carrier", 2027));
    // Loaded from the file after the deletion, so this sees what was written and not what an open
    // editor might hold.
    for (const std::string& name : InventoryOf(carrier)) EXPECT_NE(name, "kr_test_charm");
    EXPECT_EQ(viewer->EditMode, 7);
}

// The main window with the item editor opened from the palette, saved under Xvfb.
TEST_F(BlueprintCommandsInFrame, BlueprintEditScreen) {
    // The picture is taken from the display itself, so there must be one; the variable tells that
    // the test was started that way.
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    TTreeNode* blade = NodeOf(pane->tvStandardItems, "kr_blade001");
    ASSERT_NE(blade, nullptr);
    driver.Click(pane->tbItems);
    pane->SuppressSelection = 1;
    pane->tvStandardItems->SetSelected(blade);
    pane->SuppressSelection = 0;
    driver.ProcessMessages();
    ModalScript script;
    script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
        // The main loop is held up by the modal form, so its idle pass is run by hand a few times.
        // This gives the area view and the dialog the chance to paint before the picture is taken.
        for (int i = 0; i < 5; ++i) {
            bool done = false;
            if (Application->OnIdle) Application->OnIdle(Application, done);
            d.ProcessMessages();
        }
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
        // An empty picture stops the handler before a file is written.
        ASSERT_GT(image.width, 0);
        // The target folder may not exist on a fresh build tree, so it is made first.
        std::filesystem::create_directories(std::filesystem::path(KR_BLUEPRINTEDIT_SCREENSHOT).parent_path());
        EXPECT_TRUE(plat::testkit::SaveImage(image, KR_BLUEPRINTEDIT_SCREENSHOT));
        d.Click(static_cast<TdlgItemEdit&>(form).bCancel);
    });
    // Opened as a copy and cancelled, so taking the picture leaves nothing behind in the palettes.
    EXPECT_EQ(frame->EditBlueprint(blade, true, false), mrCancel);
}

// The main window with the Placeable Wizard opened from the Wizards menu, saved under Xvfb.
TEST_F(BlueprintCommandsInFrame, BlueprintWizardScreen) {
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    driver.ProcessMessages();
    ModalScript script;
    script.Form("dlgPlaceableWizard", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgPlaceableWizard&>(form);
        // Besides checking the wizard, this puts a selected category into the picture.
        ASSERT_TRUE(PickCategory(w, d));
        for (int i = 0; i < 5; ++i) {
            bool done = false;
            if (Application->OnIdle) Application->OnIdle(Application, done);
            d.ProcessMessages();
        }
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
        ASSERT_GT(image.width, 0);
        std::filesystem::create_directories(std::filesystem::path(KR_BLUEPRINTWIZARD_SCREENSHOT).parent_path());
        EXPECT_TRUE(plat::testkit::SaveImage(image, KR_BLUEPRINTWIZARD_SCREENSHOT));
        // Cancelled after the picture, so no placeable is filed.
        d.Click(w.bCancel);
    });
    driver.Choose(frame->miPlaceableWizard);
    // Shows that the menu really opened the wizard; without it the test would pass with no picture
    // taken.
    script.VerifyAllUsed();
}

}  // namespace
