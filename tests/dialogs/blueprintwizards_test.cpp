// The new-blueprint wizards on the built sample game with fixture palettes in the work folder:
// the palette and name pages of their base (category nodes, default names, the resref rules),
// and every wizard run to Finish through the test kit, its file read back from the work folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dlgblueprintwizards.h"
#include "dialogs/fraencountercreaturelist.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "palette/paletteloader.h"
#include "objects/doortemplate.h"
#include "objects/encountertemplate.h"
#include "objects/placeabletemplate.h"
#include "objects/soundtemplate.h"
#include "objects/storetemplate.h"
#include "objects/triggertemplate.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "sampledialogfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// A category of a fixture palette; no id for a node the loader cannot file blueprints under.
struct Cat {
    std::string caption;
    std::optional<uint8_t> id;
    // Children go into a nested LIST field. With an empty vector WriteCategory leaves that field
    // out, so the node is a leaf.
    std::vector<Cat> children;
};

// Adds one node to the list and then calls itself for the children, so a tree of any depth is
// written parent first. The ASSERT macros return from the current call alone: a failure in a
// nested call marks the test as failed, but the callers above it carry on.
void WriteCategory(CResGFF& gff, const CResList& list, const Cat& cat) {
    CResStruct element;
    ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
    // The caption is stored as plain text under this label, and the tests later find the tree node
    // by the same text.
    gff.SetString(&element, CExoString(cat.caption.c_str()), "DELETE_ME");
    // Without an id the field is left out rather than written as 0, because 0 would itself be a
    // valid byte value.
    if (cat.id) gff.SetByte(&element, *cat.id, "ID");
    if (!cat.children.empty()) {
        CResList children;
        ASSERT_TRUE(gff.AddList(&children, &element, "LIST"));
        for (const Cat& child : cat.children) WriteCategory(gff, children, child);
    }
}

std::string Ansi(const UString& text) { return plat::rtl::ToAnsi(text); }
// A std::string must not be built from a null pointer, so null text becomes an empty string. The
// temporaries from CopyToString last until the return value has been built, so the characters are
// copied in time.
std::string Str(const CResRef& r) { return r.CopyToString().Text() ? r.CopyToString().Text() : ""; }
std::string Str(const CExoString& s) { return s.Text() ? s.Text() : ""; }

// The sound wizard with its browser and single-channel check answered by the test.
class ScriptedSoundWizard : public TdlgSoundWizard {
public:
    using TdlgSoundWizard::TdlgSoundWizard;
    // Handed over in full at each click on Add, until a test assigns another list.
    std::vector<UString> browsed;
    std::optional<std::vector<UString>> kept;  // empty: the check is cancelled
    // These keep the arguments of the last browser call. checkAsked is not reset once set, so a
    // test that wants to see false needs a fresh wizard.
    bool lastMultiSelect = false, lastMono = false, checkAsked = false;
    // Starts at -1 so that a browser that was never opened cannot pass for one opened with filter
    // 0.
    int lastFilter = -1;

protected:
    // Stands in for the browser: it records how it was called, adds every name in browsed and
    // reports success. It does not cut the list when multiSelect is false, so a test of a looping
    // sound must supply a single wave itself.
    bool BrowseSounds(plat::rtl::TStrings& names, bool multiSelect, bool monoCheck, int filterIndex) override {
        lastMultiSelect = multiSelect;
        lastMono = monoCheck;
        lastFilter = filterIndex;
        for (const UString& name : browsed) names.Add(name);
        return true;
    }
    bool CheckSounds(plat::rtl::TStrings& names) override {
        checkAsked = true;
        // No value means cancel, and the names stay as they were. A vector that is present but
        // empty is a different answer: the check succeeds and clears the list.
        if (!kept) return false;
        // The reply replaces the names instead of adding to them. With kr_silence and kr_tone330
        // coming in and kr_tone330 in kept, one name is left.
        names.Clear();
        for (const UString& name : *kept) names.Add(name);
        return true;
    }
};

class BlueprintWizardTest : public SampleDialogFixture {
protected:
    // A fatal failure inside OpenSampleGame ends just that function. The wrapper turns it into a
    // failure of SetUp, and googletest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenSampleGame(true)); }
    void TearDown() override {
        // Messages still in the queue are handled first, so that the check for open forms sees the
        // state after them.
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        // The table pointer is a global and outlives the fixture object, so it is cleared here to
        // keep it from reaching the next test.
        g_pTlkTable = nullptr;
    }
    // The kind's default custom palette, in the work folder so that it stands over the sample's.
    void WritePalette(const char* name, const std::vector<Cat>& categories) {
        CResGFF gff;
        CResStruct top;
        CResList main;
        // The file type is padded with a space to the four characters that a GFF header holds.
        ASSERT_TRUE(gff.CreateFile(&top, "ITP ", "V3.2"));
        ASSERT_TRUE(gff.AddList(&main, &top, "MAIN"));
        for (const Cat& cat : categories) WriteCategory(gff, main, cat);
        // The name carries no extension, since the resource type is passed separately. WORKTEMP:
        // is the alias of the work folder.
        ASSERT_TRUE(gff.WriteFile(CExoString((std::string("WORKTEMP:") + name).c_str()), kPaletteResourceType));
        // Needed before a wizard is created, so that it finds the palette just written.
        Rescan();
    }
    // Call this after putting files into the work folder directly. Lookups through the resource
    // manager then work on the current contents of the folder.
    static void Rescan() { g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:")); }
    // An empty blueprint file of the type in the work folder, taking the name.
    void Take(const char* resRef, const char* file) {
        // A door template serves here as a plain carrier for the file. The result of Load is not
        // checked; the save is what has to succeed for the name to count as taken.
        TKRDoorTemplate door;
        door.Load(resRef, TKRDoorTemplate::kTypeUt);
        ASSERT_TRUE(door.SaveToFile(WorkFile(file).c_str()));
        Rescan();
    }
    std::string WorkFile(const std::string& name) const { return workHost + "/" + name; }
    static TTreeNode* Node(TdlgBlueprintWizard& w, const char* caption) {
        // GetNext also goes down into child nodes, so "kr_Wooden" is found below "Gates". The
        // first node with the caption wins, and an empty tree or an unknown caption gives null.
        for (TTreeNode* n = w.tvPaletteSelector->Items().GetFirstNode(); n != nullptr; n = n->GetNext())
            if (Ansi(n->Text()) == caption) return n;
        return nullptr;
    }
    // Selects the category and moves on from the palette page.
    void Choose(TdlgBlueprintWizard& w, Driver& d, const char* caption) {
        // A failed assertion leaves this helper but not the lambda that called it, which is why
        // callers go on to check the current page themselves.
        TTreeNode* node = Node(w, caption);
        ASSERT_NE(node, nullptr) << caption;
        ASSERT_TRUE(d.SelectNode(node));
        // Selecting the node must have switched Next on by itself, as nothing here calls
        // UpdateNextButton.
        ASSERT_TRUE(w.bNext->Enabled()) << caption;
        d.Click(w.bNext);
    }
    // Runs the wizard modally with `act` as the designer; the modal result.
    template <typename W>
    int Run(W* wizard, const std::function<void(W&, Driver&)>& act) {
        ModalScript script;
        // The handler has to be registered before ShowModal, which does not return until the form
        // is closed. Capturing act and the wizard by reference is fine because both outlive that
        // call.
        script.Form(wizard->Name(), Match::Any(), [&](TForm&, Driver& d) { act(*wizard, d); });
        const int result = wizard->ShowModal();
        // Fails the test if the form never came up, in which case act would not have run and its
        // checks would have been skipped silently.
        script.VerifyAllUsed();
        // The wizard is not freed here, because the callers still read NewResRef or the template
        // from it. They free it afterwards.
        return result;
    }

    Driver driver;
};

// The palette page: groups and nodes without an id keep Next off; a category fills the name
// box with its default name each time Next is asked about.
TEST_F(BlueprintWizardTest, PalettePageOffersOnlyCategoriesAndNamesThem) {
    // Covers four kinds of node: a plain category, a group without an id that holds two
    // categories, a childless node without an id, and a category whose caption has a character
    // that a resref cannot hold.
    WritePalette("doorpal", {{"Dungeon Doors", 6, {}},
                             {"Gates", {}, {{"Iron Gates", 3, {}}, {"kr_Wooden", 4, {}}}},
                             {"Loose", {}, {}},
                             {"Door #2", 8, {}}});
    // With number 001 in use, the default name for "Dungeon Doors" has to move on to 002. The file
    // name is in lower case, so the test for a taken name must ignore case.
    Take("DungeonDoors001", "dungeondoors001.utd");
    auto* w = Create<TdlgDoorWizard>(nullptr, nullptr, uint8_t{3});
    // The preselected category.
    ASSERT_NE(w->tvPaletteSelector->Selected(), nullptr);
    EXPECT_EQ(Ansi(w->tvPaletteSelector->Selected()->Text()), "Iron Gates");
    struct Case {
        const char* caption;
        bool next;
        const char* name;
        const char* resRef;
        uint8_t category;
    };
    // The default name keeps the caption and adds a counter, while the resref is made from it by
    // stricter rules. "Dungeon Doors 002" loses its spaces and "kr_Wooden 001" loses kr_ to become
    // Wooden001. "Door #2 001" falls back to blueprint001 because of the #. The counter is added
    // even when the bare name is free.
    const Case cases[] = {
        {"Gates", false, "", "", 255},
        {"Loose", false, "", "", 255},
        {"Dungeon Doors", true, "Dungeon Doors 002", "DungeonDoors002", 6},
        {"kr_Wooden", true, "kr_Wooden 001", "Wooden001", 4},
        {"Door #2", true, "Door #2 001", "blueprint001", 8},
    };
    for (const Case& c : cases) {
        w->tvPaletteSelector->SetSelected(Node(*w, c.caption));
        // Name, resref and category are cleared after the selection, since selecting may already
        // have filled them. What the checks below find was therefore set by UpdateNextButton.
        w->eName->SetText(u"");
        w->NewResRef = CResRef();
        // 255 stands for no category. It must still be there after a node without an id has been
        // selected.
        w->PaletteCategory = 255;
        w->UpdateNextButton();
        EXPECT_EQ(w->bNext->Enabled(), c.next) << c.caption;
        EXPECT_EQ(Ansi(w->eName->Text()), c.name) << c.caption;
        EXPECT_EQ(Str(w->NewResRef), c.resRef) << c.caption;
        EXPECT_EQ(w->PaletteCategory, c.category) << c.caption;
        // A default name must not count as typed. MakeResRef looks at this flag to decide whether
        // to keep the resref made with the name or to build a new one from the box.
        EXPECT_FALSE(w->eName->Modified());
    }
    w->Free();
}

TEST_F(BlueprintWizardTest, NamesGiveFreeResRefsWithoutReservedPrefixes) {
    WritePalette("doorpal", {{"Doors", 1, {}}});
    Take("door", "door.utd");
    Take("door5", "door5.utd");
    // With the fallback name itself taken, names that cannot be used have to end up at
    // blueprint001.
    Take("blueprint", "blueprint.utd");
    auto* w = Create<TdlgDoorWizard>(nullptr, nullptr, uint8_t{1});
    // On the name page, where typing no longer resets the name.
    w->NextPage();
    ASSERT_EQ(w->GetCurrentPage(), 1);
    struct Case {
        const char* name;
        const char* resRef;
    };
    // Prefixes are matched without regard to case, but the rest keeps its own: X2_Gate gives Gate.
    // From plc_chest just the three letters go and the underscore stays. A taken name that ends in
    // a number counts on from it, so door5 gives door006. The long name without its spaces is cut
    // after 16 characters: 2 for "An", 11 for "Exceedingly" and 3 for "Lon".
    const Case cases[] = {
        {"Iron Door", "IronDoor"},         {"Door #2", "blueprint001"},  {"kr_gate", "gate"},
        {"x1_gate", "gate"},               {"X2_Gate", "Gate"},          {"plc_chest", "_chest"},
        {"door", "door001"},               {"door5", "door006"},         {"  Tower  Door ", "TowerDoor"},
        {"An Exceedingly Long Door Name", "AnExceedinglyLon"},         {"!!!", "blueprint001"},
    };
    for (const Case& c : cases) {
        w->eName->SetText(plat::rtl::ToUString(c.name));
        // Set after the text, to make the name count as typed by the user. Otherwise MakeResRef
        // would hand back NewResRef and the rules would not be tested.
        w->eName->SetModified(true);
        CResRef made;
        w->MakeResRef(made, TKRDoorTemplate::kTypeUt);
        EXPECT_EQ(Str(made), c.resRef) << c.name;
    }
    // 1,023 characters: the longest name the box takes still gives a 16-character resref.
    w->eName->SetText(UString(1023, u'a'));
    w->eName->SetModified(true);
    // Shows that the box did not shorten the text, so the cut to 16 characters below is the work
    // of MakeResRef.
    EXPECT_EQ(w->eName->Text().size(), 1023u);
    CResRef longest;
    w->MakeResRef(longest, TKRDoorTemplate::kTypeUt);
    EXPECT_EQ(Str(longest), std::string(16, 'a'));
    // An untouched default name keeps the resref made with it, whatever stands in the box.
    w->NewResRef = CResRef("Doors007");
    w->eName->SetModified(false);
    CResRef kept;
    w->MakeResRef(kept, TKRDoorTemplate::kTypeUt);
    // The box still holds the 1,023 letters at this point, so Doors007 can have come from nowhere
    // but NewResRef.
    EXPECT_EQ(Str(kept), "Doors007");
    // The name and tag the blueprint takes.
    w->eName->SetText(u"Iron Door (north)");
    CExoString tag;
    // The tag drops the spaces and brackets one by one and keeps the rest. The resref rule is
    // harsher, where a single # sends the whole name to the fallback.
    w->GetTag(tag);
    EXPECT_EQ(Str(tag), "IronDoornorth");
    CExoLocString name;
    // The last argument is the gender, 1 for feminine and 0 for masculine. The editing language
    // starts with a feminine text alone, which has to make way for the new name.
    name.AddString(EditingLanguage, CExoString("old"), 1);
    name.AddString(EditingLanguage + 1, CExoString("other"), 0);
    w->GetLocalizedName(name);
    CExoString text;
    EXPECT_TRUE(name.GetString(EditingLanguage, text, 0));
    EXPECT_EQ(Str(text), "Iron Door (north)");
    // The feminine text of the language is gone: two texts are left.
    EXPECT_EQ(name.GetStringCount(), 2);
    // The text in the other language must come through GetLocalizedName untouched.
    EXPECT_TRUE(name.GetString(EditingLanguage + 1, text, 0));
    w->Free();
}

// The door's generic type follows its category; the name page can finish at once; a
// second door of the same category takes the next counter.
TEST_F(BlueprintWizardTest, DoorsAreWrittenWithTheirCategoryTypes) {
    // Category 6 is expected to give generic type 2 and category 7 type 7, while category 2 stands
    // for the rest and gives 0.
    WritePalette("doorpal", {{"Portcullis", 6, {}}, {"Hatches", 7, {}}, {"Plain", 2, {}}});
    struct Case {
        const char* category;
        uint32_t genericType;
        const char* resRef;
    };
    // "Plain" comes twice on purpose. The file of the first run stays in the work folder, so the
    // second run must pass over Plain001. No rescan is made between the runs, so the wizard itself
    // has to make its new file known.
    for (const Case& c : {Case{"Portcullis", 2, "Portcullis001"}, Case{"Hatches", 7, "Hatches001"},
                          Case{"Plain", 0, "Plain001"}, Case{"Plain", 0, "Plain002"}}) {
        // With 255 no category is preselected, and Choose has to pick one before Next works.
        auto* w = Create<TdlgDoorWizard>(nullptr, nullptr, uint8_t{255});
        EXPECT_FALSE(w->xbLaunchPropertiesDialog->Checked());
        const int result = Run<TdlgDoorWizard>(w, [&](TdlgDoorWizard& d, Driver& u) {
            Choose(d, u, c.category);
            ASSERT_EQ(d.GetCurrentPage(), 1);
            EXPECT_TRUE(d.bFinish->Enabled());
            u.Click(d.bFinish);
        });
        ASSERT_EQ(result, mrOk) << c.category;
        // NewResRef and Template belong to the wizard, so they are checked before it is freed.
        EXPECT_EQ(Str(w->NewResRef), c.resRef);
        ASSERT_NE(w->Template, nullptr);
        w->Free();
        TKRDoorTemplate door;
        // Reads the blueprint back through the resource manager, so the values below are those in
        // the file and not those in the wizard's memory.
        ASSERT_TRUE(door.Load(c.resRef, TKRDoorTemplate::kTypeUt)) << c.resRef;
        EXPECT_EQ(door.GenericType, c.genericType);
        EXPECT_EQ(door.PortraitId, 558);
        EXPECT_EQ(Str(door.Scripts[2]), "x2_door_death");
        EXPECT_EQ(Str(door.Tag), c.resRef);
        const std::string resRef = c.resRef;
        // The display name is the caption, a space and the last three characters of the resref:
        // Portcullis001 goes with "Portcullis 001".
        EXPECT_EQ(Str(door.DisplayName), std::string(c.category) + " " + resRef.substr(resRef.size() - 3));
    }
}

// Door and placeable without the work folder: nothing is written, the blueprint is handed over.
TEST_F(BlueprintWizardTest, DoorAndPlaceableCanHandTheirBlueprintOverUnwritten) {
    WritePalette("doorpal", {{"Doors", 1, {}}});
    WritePalette("placeablepal", {{"Chests", 1, {}}});
    auto* door = Create<TdlgDoorWizard>(nullptr, nullptr, uint8_t{255});
    // Must be set before the wizard runs, since Finish acts on it.
    door->SaveToWorkFolder = false;
    ASSERT_EQ(Run<TdlgDoorWizard>(door,
                                  [&](TdlgDoorWizard& d, Driver& u) {
                                      Choose(d, u, "Doors");
                                      // The pasted text takes the place of the default name and
                                      // counts as an edit, so the resref comes out as PlotDoor and
                                      // not as Doors001.
                                      u.Paste(d.eName, u"Plot Door");
                                      u.Click(d.bFinish);
                                  }),
              mrOk);
    // Ownership passes to the test here and the wizard's Template becomes null. This has to happen
    // before Free, as the blueprint would otherwise go with the wizard.
    std::unique_ptr<TKRDoorTemplate> made = door->TakeTemplate();
    EXPECT_EQ(door->Template, nullptr);
    door->Free();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Str(made->TemplateResRef), "PlotDoor");
    EXPECT_EQ(Str(made->Tag), "PlotDoor");
    EXPECT_FALSE(plat::sys::FileExists(WorkFile("plotdoor.utd")));

    auto* chest = Create<TdlgPlaceableWizard>(nullptr, nullptr, uint8_t{1});
    chest->SaveToWorkFolder = false;
    ASSERT_EQ(Run<TdlgPlaceableWizard>(chest,
                                       [&](TdlgPlaceableWizard& d, Driver& u) {
                                           // Category 1 was given to the constructor and is
                                           // already selected, so Next works without a click in
                                           // the tree.
                                           u.Click(d.bNext);
                                           u.Paste(d.eName, u"Plot Chest");
                                           u.Click(d.bFinish);
                                       }),
              mrOk);
    std::unique_ptr<TKRPlaceableTemplate> placeable = chest->TakeTemplate();
    chest->Free();
    ASSERT_NE(placeable, nullptr);
    EXPECT_EQ(placeable->PaletteID, 1);
    EXPECT_FALSE(plat::sys::FileExists(WorkFile("plotchest.utp")));
}

// A file that cannot be written keeps the wizard open with the warning, and nothing is handed on.
TEST_F(BlueprintWizardTest, AFailedWriteKeepsTheWizardOpen) {
    WritePalette("storepal", {{"Shops", 1, {}}});
    // A folder stands where the file would go.
    ASSERT_TRUE(std::filesystem::create_directories(WorkFile("stall.utm")));
    auto* w = Create<TdlgStoreWizard>(nullptr, uint8_t{1});
    // The script is built by hand instead of through Run, because the warning box needs an answer
    // of its own besides the form.
    ModalScript script;
    script.Form("dlgStoreWizard", Match::Any(), [&](TForm&, Driver& u) {
        u.Click(w->bNext);
        u.Paste(w->eName, u"Stall");
        u.Click(w->bFinish);
        // By now the warning has been shown and answered inside the click on Finish. A result of
        // mrNone keeps the modal loop running, with the name page still in front.
        EXPECT_EQ(w->ModalResult(), mrNone);
        EXPECT_EQ(w->GetCurrentPage(), 1);
        u.Click(w->bCancel);
    });
    // This box opens while the form's handler is still running, so its answer has to be registered
    // before ShowModal too. The warning must mention the name of the file.
    script.Box(Match::Contains(u"stall"), Match::Any(), IDOK);
    EXPECT_EQ(w->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    w->Free();
    Rescan();
    // The folder stall.utm is still there after the rescan, but a folder must not count as a
    // blueprint.
    EXPECT_FALSE(g_pExoResMan->Exists(CResRef("stall"), TKRStoreTemplate::kTypeUt));

    // The same store elsewhere is written.
    auto* again = Create<TdlgStoreWizard>(nullptr, uint8_t{1});
    ASSERT_EQ(Run<TdlgStoreWizard>(again,
                                   [&](TdlgStoreWizard& d, Driver& u) {
                                       u.Click(d.bNext);
                                       u.Paste(d.eName, u"Stall Two");
                                       u.Click(d.bFinish);
                                   }),
              mrOk);
    again->Free();
    TKRStoreTemplate store;
    // Loaded with a lower-case name although the wizard made StallTwo: resrefs are looked up
    // without regard to case, while the tag below keeps its capitals.
    ASSERT_TRUE(store.Load("stalltwo", TKRStoreTemplate::kTypeUt));
    EXPECT_EQ(Str(store.Tag), "StallTwo");
    EXPECT_EQ(store.PaletteID, 1);
    // Either spelling will do, which matters on file systems that tell upper and lower case apart.
    EXPECT_TRUE(plat::sys::FileExists(WorkFile("StallTwo.utm")) || plat::sys::FileExists(WorkFile("stalltwo.utm")));
}

TEST_F(BlueprintWizardTest, AnEncounterTakesItsCreatureList) {
    WritePalette("encounterpal", {{"Beasts", 2, {}}});
    auto* w = Create<TdlgEncounterWizard>(nullptr, nullptr, uint8_t{2});
    ASSERT_EQ(Run<TdlgEncounterWizard>(w,
                                       [&](TdlgEncounterWizard& d, Driver& u) {
                                           u.Click(d.bNext);
                                           ASSERT_EQ(d.GetCurrentPage(), 1);
                                           // Next stays off as long as the creature list is empty.
                                           EXPECT_FALSE(d.bNext->Enabled());
                                           for (const char* resRef : {"kr_wayfarer", "kr_skywyrm"}) {
                                               auto entry = std::make_unique<TKREncounterCreature>(CResRef(resRef), false);
                                               InsertEncounterCreatureSorted(entry, d.CreatureList);
                                           }
                                           // The creatures were put into the list directly and not
                                           // through the frame's controls, so the grid and the
                                           // Next button have to be brought up to date by hand.
                                           d.CreatureListFrame->RefreshGrid(&d.CreatureList);
                                           d.UpdateNextButton();
                                           ASSERT_TRUE(d.bNext->Enabled());
                                           u.Click(d.bNext);
                                           u.Click(d.bFinish);
                                       }),
              mrOk);
    const std::string resRef = Str(w->NewResRef);
    w->Free();
    EXPECT_EQ(resRef, "Beasts001");
    TKREncounterTemplate encounter;
    ASSERT_TRUE(encounter.Load(resRef.c_str(), TKREncounterTemplate::kTypeUt));
    ASSERT_EQ(encounter.CreatureList.size(), 2u);
    // The entries are inserted in sorted order, so the test looks for each name and does not rely
    // on its position.
    std::vector<std::string> names;
    for (const auto& entry : encounter.CreatureList) names.push_back(Str(entry->ResRef));
    EXPECT_NE(std::find(names.begin(), names.end(), "kr_wayfarer"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "kr_skywyrm"), names.end());
    EXPECT_EQ(encounter.PaletteID, 2);
}

// Looping and single-shot sounds with the sample's default tables: the timing resets the wave
// list, random positioning needs single shots, a looping sound takes one wave.
TEST_F(BlueprintWizardTest, SoundsTakeTheirDefaultsFromTimingAndPositioning) {
    WritePalette("soundpal", {{"Nature", 1, {}}, {"Weather", 2, {}}});
    struct Case {
        bool looping;
        int positioning;  // 0 area-wide, 1 random positional, 2 positional
        const char* category;
        // Nature gives 3 and Weather gives 4. The looping case expects 10 more, hence 14.
        int filter;       // the browser's preselected entry
        std::vector<UString> waves;
    };
    // Each positioning occurs once and both timings are covered. The looping case has a single
    // wave, which is all it may take.
    const Case cases[] = {
        {true, 2, "Weather", 4 + 10, {u"kr_tone330"}},
        {false, 1, "Nature", 3, {u"kr_tone330", u"kr_tone440"}},
        {false, 0, "Weather", 4, {u"kr_silence", u"kr_tone550"}},
    };
    for (const Case& c : cases) {
        // A new wizard for each case also gives fresh records, so checkAsked and lastFilter cannot
        // carry over from the case before.
        auto* w = Create<ScriptedSoundWizard>(nullptr, uint8_t{255});
        EXPECT_TRUE(w->GetLaunchProperties());
        w->browsed = c.waves;
        // The check hands back the same waves, so it drops nothing and the saved list can be
        // compared with c.waves.
        w->kept = c.waves;
        ASSERT_EQ(Run<ScriptedSoundWizard>(w,
                                           [&](ScriptedSoundWizard& d, Driver& u) {
                                               Choose(d, u, c.category);
                                               ASSERT_EQ(d.GetCurrentPage(), TdlgSoundWizard::kTimingPage);
                                               EXPECT_FALSE(d.bNext->Enabled());
                                               // Single shot first: random positioning is offered, then
                                               // withdrawn again for a looping sound.
                                               u.Click(d.rbSingleShot);
                                               EXPECT_TRUE(d.rbPositionalRandom->Enabled());
                                               if (c.looping) {
                                                   u.Click(d.rbLooping);
                                                   EXPECT_FALSE(d.rbPositionalRandom->Enabled());
                                               }
                                               u.Click(d.bNext);
                                               // Listed in the order of the positioning numbers, so
                                               // that the number can serve as the index.
                                               TRadioButton* where[] = {d.rbAreaWide, d.rbPositionalRandom, d.rbPositional};
                                               u.Click(where[c.positioning]);
                                               u.Click(d.bNext);
                                               ASSERT_EQ(d.GetCurrentPage(), TdlgSoundWizard::kWaveListPage);
                                               EXPECT_FALSE(d.bNext->Enabled());
                                               u.Click(d.bAddWaves);
                                               EXPECT_EQ(d.lastFilter, c.filter);
                                               // Several waves may be picked for single shots
                                               // alone, and the mono check applies to both kinds of
                                               // positional sound. After one wave Add goes off for
                                               // a looping sound and stays on for the others.
                                               EXPECT_EQ(d.lastMultiSelect, !c.looping);
                                               EXPECT_EQ(d.lastMono, c.positioning != 0);
                                               EXPECT_EQ(d.bAddWaves->Enabled(), !c.looping);
                                               u.Click(d.bNext);
                                               // The channel check runs on leaving the wave page,
                                               // and area-wide sounds skip it.
                                               EXPECT_EQ(d.checkAsked, c.positioning != 0);
                                               ASSERT_EQ(d.GetCurrentPage(), TdlgSoundWizard::kNamePage);
                                               u.Click(d.bFinish);
                                           }),
                  mrOk);
        const std::string resRef = Str(w->NewResRef);
        w->Free();
        TKRSoundTemplate sound;
        ASSERT_TRUE(sound.Load(resRef.c_str(), TKRSoundTemplate::kTypeUt)) << resRef;
        ASSERT_EQ(sound.Sounds, c.waves);
        // "sounddefaultstim" rows 0 and 4.
        EXPECT_EQ(sound.Looping, c.looping ? 1 : 0);
        EXPECT_EQ(sound.Continuous, c.looping ? 1 : 0);
        EXPECT_EQ(sound.Random, c.looping ? 0 : 1);
        EXPECT_EQ(sound.Interval, c.looping ? 0u : 8000u);
        EXPECT_EQ(sound.IntervalVrtn, c.looping ? 0u : 3000u);
        EXPECT_FLOAT_EQ(sound.PitchVariation, c.looping ? 0.0f : 0.1f);
        // "sounddefaultspos" rows 0 to 2.
        const float inner[] = {1.0f, 2.0f, 3.0f}, outer[] = {20.0f, 12.0f, 15.0f}, height[] = {0.0f, 1.5f, 2.0f};
        // The positioning number is also the index into these arrays. Case 1 therefore expects
        // distances of 2 and 12 and an elevation of 1.5.
        EXPECT_EQ(sound.Positional, c.positioning == 0 ? 0 : 1);
        EXPECT_EQ(sound.RandomPosition, c.positioning == 1 ? 1 : 0);
        EXPECT_FLOAT_EQ(sound.MinDistance, inner[c.positioning]);
        EXPECT_FLOAT_EQ(sound.MaxDistance, outer[c.positioning]);
        EXPECT_FLOAT_EQ(sound.Elevation, height[c.positioning]);
        EXPECT_FLOAT_EQ(sound.RandomRangeX, c.positioning == 1 ? 6.0f : 0.0f);
    }
}

TEST_F(BlueprintWizardTest, TheWaveCheckCanKeepThePageAndChangingTheTimingEmptiesTheList) {
    WritePalette("soundpal", {{"Nature", 1, {}}});
    auto* w = Create<ScriptedSoundWizard>(nullptr, uint8_t{1});
    w->browsed = {u"kr_silence", u"kr_tone330"};
    ModalScript script;
    script.Form("dlgSoundWizard", Match::Any(), [&](TForm&, Driver& u) {
        ScriptedSoundWizard& d = *w;
        u.Click(d.bNext);
        // Single shot is needed here, because a looping sound would allow neither two waves nor
        // random positioning.
        u.Click(d.rbSingleShot);
        u.Click(d.bNext);
        u.Click(d.rbPositionalRandom);
        u.Click(d.bNext);
        u.Click(d.bAddWaves);
        ASSERT_EQ(d.lbWaves->Items().Count(), 2);
        // Cancelled check: the page stays.
        d.kept.reset();
        // Random positioning makes Next call CheckSounds, and its false return must stop the page
        // change.
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), TdlgSoundWizard::kWaveListPage);
        // The check drops the stereo wave.
        d.kept = std::vector<UString>{u"kr_tone330"};
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), TdlgSoundWizard::kNamePage);
        // The answer of the check is written back to the list box, which goes from two waves to
        // one.
        EXPECT_EQ(d.lbWaves->Items().Count(), 1);
        // Back to the timing: looping empties the list and withdraws random positioning.
        u.Click(d.bBack);
        // Three steps lead back from the name page: to the waves, to the positioning and then to
        // the timing.
        u.Click(d.bBack);
        u.Click(d.bBack);
        ASSERT_EQ(d.GetCurrentPage(), TdlgSoundWizard::kTimingPage);
        u.Click(d.rbLooping);
        EXPECT_EQ(d.lbWaves->Items().Count(), 0);
        EXPECT_FALSE(d.rbPositionalRandom->Checked());
        u.Click(d.bNext);
        // With random positioning withdrawn no choice is left on this page, so Next is off until
        // another one is made.
        EXPECT_FALSE(d.bNext->Enabled());
        u.Click(d.rbPositional);
        u.Click(d.bNext);
        // The scripted browser adds everything it holds, so it gets a single wave to fit the
        // looping sound.
        d.browsed = {u"kr_tone440"};
        u.Click(d.bAddWaves);
        // One wave only, and Delete gives Add back.
        EXPECT_EQ(d.lbWaves->Items().Count(), 1);
        EXPECT_FALSE(d.bAddWaves->Enabled());
        EXPECT_FALSE(d.lastMultiSelect);
        // The Delete key acts on the selected wave, so one has to be selected first.
        d.lbWaves->SetItemIndex(0);
        // 46 is the virtual key code of Delete.
        u.Key(d.lbWaves, 46);
        EXPECT_EQ(d.lbWaves->Items().Count(), 0);
        EXPECT_TRUE(d.bAddWaves->Enabled());
        EXPECT_FALSE(d.bNext->Enabled());
        u.Click(d.bCancel);
    });
    EXPECT_EQ(w->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    w->Free();
}

// Triggers by category: the type page shows only for the categories that ask, traps take
// their row and difficulty from the trap table.
TEST_F(BlueprintWizardTest, TriggersFollowTheirCategoryRules) {
    // A fourth trap row for the categories 14 and 15.
    {
        // The last two numbers of a row are the detect and disarm modifiers. Row 0 ends in 2 and
        // 3, the very values that "Minor" expects below.
        const char* table = "2DA V2.0\n\n  Label TrapName TrapScript SetDC DetectDCMod DisarmDCMod\n"
                            "0 A 1 **** 15 2 3\n1 B 1 **** 20 4 5\n2 C 1 **** 18 1 -2\n3 D 1 **** 25 253 7\n";
        std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(WorkFile("traps.2da").c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The length leaves out the terminating zero, so the file holds just the text.
        file->Write(table, 1, std::char_traits<char>::length(table));
        // Closed before the rescan, so that the whole table is on disk when the resource manager
        // looks.
        file->Close();
        Rescan();
    }
    // Categories 2 and 3 lead to the type page. Category 5 makes a trigger of type 1 and category
    // 6 one of type 0, while 11, 13 and 15 make traps, which are type 2.
    WritePalette("triggerpal", {{"Generic", 2, {}}, {"Transitions", 5, {}}, {"Plain", 6, {}}, {"Minor", 11, {}},
                                {"Flame", 13, {}}, {"Deadly", 15, {}}, {"Asking", 3, {}}});
    struct Case {
        const char* category;
        bool typePage;
        int chosen;  // the item picked on the type page, -1 none
        int32_t type;
        uint8_t trapFlag, trapType, detect, disarm;
    };
    // Triggers that are not traps keep 10 for both difficulties. "Deadly" uses row 3 and adds 4,
    // so disarm is 7 + 4 = 11. On the type page the position in the list is not the type itself:
    // item 1 gives type 0, and item 2 gives a trap of row 1 with 4 and 5.
    const Case cases[] = {
        {"Transitions", false, -1, 1, 0, 0, 10, 10},
        {"Plain", false, -1, 0, 0, 0, 10, 10},
        {"Minor", false, -1, 2, 1, 0, 2, 3},
        // Modifiers outside a byte are held to its range: -2 is 0, 253 + 4 is 255.
        {"Flame", false, -1, 2, 1, 2, 1, 0},
        {"Deadly", false, -1, 2, 1, 3, 255, 11},
        {"Generic", true, 1, 0, 0, 0, 10, 10},
        {"Asking", true, 2, 2, 1, 1, 4, 5},
    };
    for (const Case& c : cases) {
        auto* w = Create<TdlgTriggerWizard>(nullptr, uint8_t{255});
        ASSERT_EQ(Run<TdlgTriggerWizard>(w,
                                         [&](TdlgTriggerWizard& d, Driver& u) {
                                             Choose(d, u, c.category);
                                             if (c.typePage) {
                                                 ASSERT_EQ(d.GetCurrentPage(), TdlgTriggerWizard::kTypePage);
                                                 EXPECT_EQ(d.lbTriggerType->ItemIndex(), -1);
                                                 EXPECT_FALSE(d.bNext->Enabled());
                                                 u.ClickItem(d.lbTriggerType, c.chosen);
                                                 u.Click(d.bNext);
                                             }
                                             ASSERT_EQ(d.GetCurrentPage(), TdlgTriggerWizard::kNamePage);
                                             // A type page that was skipped on the way forward
                                             // must be skipped on the way back as well.
                                             if (!c.typePage) {
                                                 // Back from the name page lands on the palette page.
                                                 u.Click(d.bBack);
                                                 ASSERT_EQ(d.GetCurrentPage(), TdlgTriggerWizard::kPalettePage);
                                                 u.Click(d.bNext);
                                                 ASSERT_EQ(d.GetCurrentPage(), TdlgTriggerWizard::kNamePage);
                                             }
                                             u.Click(d.bFinish);
                                         }),
                  mrOk)
            << c.category;
        const std::string resRef = Str(w->NewResRef);
        w->Free();
        TKRTriggerTemplate trigger;
        ASSERT_TRUE(trigger.Load(resRef.c_str(), TKRTriggerTemplate::kTypeUt)) << resRef;
        EXPECT_EQ(trigger.Type, c.type) << c.category;
        EXPECT_EQ(trigger.TrapFlag, c.trapFlag) << c.category;
        EXPECT_EQ(trigger.TrapType, c.trapType) << c.category;
        EXPECT_EQ(trigger.TrapDetectDC, c.detect) << c.category;
        EXPECT_EQ(trigger.DisarmDC, c.disarm) << c.category;
        EXPECT_EQ(trigger.Faction, 1u);
        EXPECT_FLOAT_EQ(trigger.HighlightHeight, 3.0f);
        EXPECT_EQ(trigger.Cursor, 0);
    }
}

// The waypoint's tag is filtered while typed and names the waypoint and its file; the palette
// page comes last.
TEST_F(BlueprintWizardTest, AWaypointIsNamedByItsTag) {
    WritePalette("waypointpal", {{"Posts", 1, {}}});
    // Both runs type the same tag. The first takes the name PostA, so the second has to save its
    // file as PostA001.
    for (const char* expected : {"PostA", "PostA001"}) {
        auto* w = Create<TdlgWaypointWizard>(nullptr, uint8_t{255});
        ASSERT_EQ(Run<TdlgWaypointWizard>(w,
                                          [&](TdlgWaypointWizard& d, Driver& u) {
                                              ASSERT_EQ(d.GetCurrentPage(), TdlgWaypointWizard::kBasicPage);
                                              u.Type(d.eTag, u"Post A");
                                              EXPECT_EQ(Ansi(d.eTag->Text()), "PostA");
                                              // A tag alone is not enough; Next also waits for an
                                              // appearance.
                                              EXPECT_FALSE(d.bNext->Enabled());
                                              u.Pick(d.cbAppearance, 1);
                                              ASSERT_TRUE(d.bNext->Enabled());
                                              u.Click(d.bNext);
                                              EXPECT_FALSE(d.bFinish->Enabled());
                                              ASSERT_TRUE(u.SelectNode(Node(d, "Posts")));
                                              // The click has to turn the box on, as the check of
                                              // GetLaunchProperties below expects true.
                                              u.Click(d.xbLaunchWaypointDialog);
                                              ASSERT_TRUE(d.bFinish->Enabled());
                                              u.Click(d.bFinish);
                                          }),
                  mrOk);
        EXPECT_EQ(Str(w->NewResRef), expected);
        EXPECT_TRUE(w->GetLaunchProperties());
        w->Free();
        TKRWaypointTemplate waypoint;
        ASSERT_TRUE(waypoint.Load(expected, TKRWaypointTemplate::kTypeUt));
        // The counter goes into the resref alone, so tag and display name are PostA in both runs.
        EXPECT_EQ(Str(waypoint.Tag), "PostA");
        EXPECT_EQ(waypoint.Appearance, 1);
        EXPECT_EQ(waypoint.PaletteID, 1);
        EXPECT_EQ(waypoint.HasMapNote, 0);
        EXPECT_EQ(Str(waypoint.DisplayName), "PostA");
    }
}

// Damaged input: palettes with nothing to choose, a category past the filter table's rows,
// default tables without the rows asked for, a tag with nothing usable in it.
TEST_F(BlueprintWizardTest, BadInputLeavesDefaultsAndKeepsNextOff) {
    for (const std::vector<Cat>& palette :
         {std::vector<Cat>{}, std::vector<Cat>{{"Group", {}, {{"Inner", {}, {}}}}}}) {
        WritePalette("storepal", palette);
        // Category 1 is asked for although neither palette has it, so nothing may be preselected
        // in a way that switches Next on.
        auto* w = Create<TdlgStoreWizard>(nullptr, uint8_t{1});
        for (TTreeNode* n = w->tvPaletteSelector->Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
            w->tvPaletteSelector->SetSelected(n);
            w->UpdateNextButton();
            EXPECT_FALSE(w->bNext->Enabled()) << Ansi(n->Text());
        }
        // For the empty palette the loop above has no nodes to visit, and this is the check that
        // counts.
        EXPECT_FALSE(w->bNext->Enabled());
        w->Free();
    }

    WritePalette("soundpal", {{"Far Off", 7, {}}});
    for (const char* name : {"sounddefaultstim.2da", "sounddefaultspos.2da"}) {
        // Both tables get a single row and one data column, so the other rows and columns that the
        // wizard asks for are absent.
        const char* table = "2DA V2.0\n\n  LABEL Looping\n0 Only 1\n";
        std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(WorkFile(name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        file->Write(table, 1, std::char_traits<char>::length(table));
        file->Close();
    }
    Rescan();
    auto* sound = Create<ScriptedSoundWizard>(nullptr, uint8_t{7});
    sound->browsed = {u"kr_tone330"};
    sound->kept = sound->browsed;
    ASSERT_EQ(Run<ScriptedSoundWizard>(sound,
                                       [&](ScriptedSoundWizard& d, Driver& u) {
                                           u.Click(d.bNext);
                                           EXPECT_EQ(d.CategoryFilter, 0);
                                           u.Click(d.rbSingleShot);
                                           u.Click(d.bNext);
                                           u.Click(d.rbPositional);
                                           u.Click(d.bNext);
                                           u.Click(d.bAddWaves);
                                           EXPECT_EQ(d.lastFilter, 0);
                                           u.Click(d.bNext);
                                           u.Click(d.bFinish);
                                       }),
              mrOk);
    const std::string resRef = Str(sound->NewResRef);
    sound->Free();
    TKRSoundTemplate made;
    ASSERT_TRUE(made.Load(resRef.c_str(), TKRSoundTemplate::kTypeUt));
    // A freshly built template gives the values to compare with: where the tables have no answer,
    // the wizard must leave the fields as they were.
    const TKRSoundTemplate defaults;
    EXPECT_EQ(made.Looping, defaults.Looping);
    EXPECT_EQ(made.Interval, defaults.Interval);
    EXPECT_EQ(made.Random, defaults.Random);
    EXPECT_FLOAT_EQ(made.MinDistance, defaults.MinDistance);
    EXPECT_FLOAT_EQ(made.MaxDistance, defaults.MaxDistance);

    WritePalette("waypointpal", {{"Posts", 1, {}}});
    auto* waypoint = Create<TdlgWaypointWizard>(nullptr, uint8_t{1});
    // Shown without a modal loop, so the fixture's driver can work on it directly and no script is
    // needed.
    waypoint->Show();
    driver.Type(waypoint->eTag, u"!!! ?");
    // An appearance is picked so that the empty tag is the one thing left to keep Next off.
    driver.Pick(waypoint->cbAppearance, 0);
    EXPECT_EQ(Ansi(waypoint->eTag->Text()), "");
    EXPECT_FALSE(waypoint->bNext->Enabled());
    waypoint->Free();
}

TEST_F(BlueprintWizardTest, NewBlueprintWizardMakesTheWizardOfEachType) {
    // Pairs each resource type with the form name of its wizard. The name shows which class was
    // made, and GetResourceType must give back the number that was asked for.
    const struct {
        uint16_t type;
        const char* name;
    } kinds[] = {{2042, "dlgDoorWizard"},  {2040, "dlgEncounterWizard"}, {2044, "dlgPlaceableWizard"},
                 {2035, "dlgSoundWizard"}, {2051, "dlgStoreWizard"},     {2032, "dlgTriggerWizard"},
                 {2058, "dlgWaypointWizard"}};
    for (const auto& kind : kinds) {
        TdlgBlueprintWizard* w = NewBlueprintWizard(nullptr, kind.type, 255, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Name(), kind.name);
        EXPECT_EQ(w->GetResourceType(), kind.type);
        w->Free();
    }
    // A type without a wizard gives null, so a caller has to check the result before using it.
    EXPECT_EQ(NewBlueprintWizard(nullptr, 2025, 255, nullptr, nullptr), nullptr);
}

}  // namespace
