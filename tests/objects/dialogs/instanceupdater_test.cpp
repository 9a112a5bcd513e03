// The blueprint-to-instance updater driven as a designer would: every question and message
// answered through the modal script, the selection dialogs ticked through the driver, over an
// open area in memory and a work directory of three areas.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "../areaopsfixture.h"
#include "exobase/exoresman.h"
#include "module/area.h"
#include "module/scriptvariables.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/dialogs/dlgmultiselect.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"

namespace {

using plat::testkit::Driver;
using plat::testkit::Match;
using plat::ui::IDCANCEL;
using plat::ui::IDNO;
using plat::ui::IDOK;
using plat::ui::IDYES;

// Gives the expected wording by string reference through the fixture, so expectations below carry
// the number of a text and follow it if the wording changes.
plat::rtl::UString Text(uint32_t strRef) { return plat::rtl::ToUString(krtest::AreaOpsText(strRef)); }
// Fills the first "%s" of the text with the argument, as in Formatted(67232, "kr_lost.uti") for
// the missing-blueprint warning. The text must contain a "%s": find would otherwise give npos, and
// replace throws std::out_of_range for a position past the end.
plat::rtl::UString Formatted(uint32_t strRef, const std::string& argument) {
    std::string text = krtest::AreaOpsText(strRef);
    text.replace(text.find("%s"), 2, argument);
    return plat::rtl::ToUString(text);
}

// Flag values the scripted boxes are matched with: kQuestion for the questions asked before an
// update, kMessage for the report of one area and the closing report.
constexpr unsigned kQuestion = 0x23, kMessage = 0x40;

// The main window as the object model sees it: counts what it is told.
class RecordingFrame : public TInstanceFrameLink {
public:
    // Hands out whatever viewer the running test has set. It stays null in tests that have no open
    // area or that pass the file to Run without naming a viewer here.
    TInstanceViewerLink* GetCurrentViewer() override { return viewer; }
    void InstanceNodeAdd(const CResRef&, int32_t, const CExoString&, const CExoString&, int32_t) override {}
    void InstanceNodeAddLocalized(const CResRef&, int32_t, const CExoString&, const CExoLocString&, int32_t) override {}
    void InstanceNodeRemove(int32_t, int32_t) override {}
    // Marks are counted rather than kept as a flag, so a test can tell one mark for a whole run
    // from one mark for each changed object or area.
    void MarkCurrentAreaModified() override { ++areaMarks; }
    void MarkModuleModified() override { ++moduleMarks; }

    TInstanceViewerLink* viewer = nullptr;  // not owned
    int areaMarks = 0, moduleMarks = 0;
};

// The open area's viewer: its instance file and its area.
class OpenAreaViewer : public TInstanceViewerLink {
public:
    // The file is given this viewer as its owner, and the area is declared before the file so it
    // is built first. The area gets a resref but no name, which is why the selection dialog is
    // expected to show "area1" for it.
    explicit OpenAreaViewer(const char* resRef) : area(nullptr, 1, 1, nullptr), file(this, nullptr) {
        area.ResRef = CResRef(resRef);
        file.AreaResRef = CResRef(resRef);  // as a loaded file has it
    }
    TGITFile* GetInstanceFile() override { return &file; }
    TArea* GetArea() override { return &area; }
    plat::rtl::TComponent* OwnerWindow() override { return nullptr; }
    std::vector<TKRBase*>& Selection() override { return selection; }
    TKRPolygon* GetCurrentPolygon() override { return nullptr; }
    void SetCurrentPolygon(TKRPolygon*) override {}
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    int32_t GetUndoPosition() override { return 0; }
    void SetUndoPosition(int32_t) override {}
    void SetEditModeAndResetGhosts(int32_t) override {}
    void UpdateObjectPropertiesItem() override {}

    TArea area;
    TGITFile file;
    std::vector<TKRBase*> selection;
};

// A placed creature that counts its model rebuilds.
class CountingCreature : public TKRCreatureInstance {
public:
    // Built without scene or blueprint. RebuildModel is overridden to count only, so updates can
    // run with no engine started and the tests can still see whether the model would have been
    // rebuilt.
    CountingCreature() : TKRCreatureInstance(nullptr, nullptr) {}
    void RebuildModel() override { ++rebuilds; }
    int rebuilds = 0;
};

// Puts the text in as string 0. Null or empty text adds no entry at all, which is how the tests
// make a nameless creature or an area whose resref has to stand in for its name.
CExoLocString Loc(const char* text) {
    CExoLocString name;
    if (text && *text) name.AddString(0, CExoString(text));
    return name;
}

// Reads string 0 back, the slot Loc fills. The status of GetString is not needed: a name without
// that entry leaves the text empty, and a null Text() is turned into "" because std::string must
// not be built from null.
std::string TextOf(const CExoLocString& name) {
    CExoString text;
    name.GetString(0, text);
    return text.Text() ? text.Text() : "";
}

class InstanceUpdater : public krtest::AreaOpsTest {
protected:
    void SetUp() override {
        AreaOpsTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be checked here before its resource manager is used.
        if (HasFatalFailure()) return;
        // Registers the work directory as a resource directory. The areas a test writes there are
        // found by resref only through this entry, and after each write it has to be refreshed.
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        g_pInstanceFrame = &frame;
        WriteBlueprints();
    }
    void TearDown() override {
        // The order matters: the global pointer to the frame is dropped first, pending messages
        // are then run so that forms already released can go away, and only after that are
        // leftover forms looked for. The base fixture is torn down last because the steps before
        // still use the environment it set up.
        g_pInstanceFrame = nullptr;
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        AreaOpsTest::TearDown();
    }

    // kr_guard: a creature with names, a tag and a variable; kr_gate: a door linked to
    // "WP_NEW"; kr_gem and kr_bag: items; kr_post: a waypoint.
    void WriteBlueprints() {
        krtest::BlueprintBuilder guard("UTC ");
        guard.ResRef("TemplateResRef", "kr_guard").String("Tag", "GUARD_NEW");
        guard.LocString("FirstName", Loc("Berit")).LocString("LastName", Loc("Stone"));
        // The variable table is written into the same top struct as the builder's fields. With its
        // single entry, nAlert = 3, an updated creature must end with a Count of 1.
        TKRScriptVariableTable variables;
        variables.GetList().push_back(new TKRScriptVariable("nAlert", 3));
        variables.WriteGFF(&guard.Gff(), &guard.Top());
        WriteBlueprint(guard, "kr_guard", 2027);
        krtest::BlueprintBuilder gate("UTD ");
        gate.ResRef("TemplateResRef", "kr_gate").String("Tag", "GATE_NEW").String("LinkedTo", "WP_NEW");
        // Flag 2 is the value TKRDoor names kLinkWaypoint, in keeping with the "WP_NEW" target
        // above.
        gate.Byte("LinkedToFlags", 2);
        WriteBlueprint(gate, "kr_gate", 2042);
        krtest::BlueprintBuilder gem("UTI ");
        gem.ResRef("TemplateResRef", "kr_gem").String("Tag", "GEM_NEW").LocString("LocalizedName", Loc("Gem"));
        WriteBlueprint(gem, "kr_gem", 2025);
        krtest::BlueprintBuilder post("UTW ");
        post.ResRef("TemplateResRef", "kr_post").String("Tag", "POST_NEW");
        WriteBlueprint(post, "kr_post", 2058);
        // No tag is passed for the sound. The test over all kinds expects the resref "kr_chime"
        // itself as the tag after an update.
        WriteSoundBlueprint("kr_chime", 55);
    }

    // A prototype of kr_guard as a blueprint dialog builds it.
    std::unique_ptr<TKRCreatureInstance> GuardPrototype() {
        TKRCreatureTemplate blueprint;
        // EXPECT is used because this function returns a value; the ASSERT macros need a function
        // returning void.
        EXPECT_TRUE(blueprint.Load("kr_guard", -1));
        auto prototype = std::make_unique<TKRCreatureInstance>(nullptr, &blueprint);
        // The qualified call picks the assignment of the TKRCreature part, which takes the
        // creature data from the template.
        prototype->TKRCreature::Assign(blueprint);
        return prototype;
    }

    static TKRCreatureInstance* Creature(TInstanceList& list, const char* resRef, const char* tag, const char* first,
                                         const char* last, float x = 3.0f) {
        // The object goes into the list as a CountingCreature although the plain instance type is
        // returned, so a test may cast back to read the rebuild count. The list holds the object,
        // and the pointer is for checks made while the list still exists.
        auto* creature = new CountingCreature();
        creature->TemplateResRef = CResRef(resRef);
        creature->Tag = CExoString(tag);
        creature->FirstName = Loc(first);
        creature->LastName = Loc(last);
        // Only x varies between callers. A value other than the default 3, such as 7, lets a test
        // prove that an update leaves the placement of the object alone.
        creature->SetPosition(x, 4.0f, 0.5f);
        // The quaternion has unit length, 0.25 + 0.75 = 1, and is not the identity, so a reset
        // orientation would be noticed.
        creature->SetOrientation(0.5f, 0.0f, 0.0f, 0.8660254f);
        list.emplace_back(creature);
        return creature;
    }
    static TKRDoorInstance* Door(TInstanceList& list, const char* resRef, const char* tag) {
        auto* door = new TKRDoorInstance(nullptr, nullptr);
        door->TemplateResRef = CResRef(resRef);
        door->Tag = CExoString(tag);
        // An old link target, so that a blueprint's "WP_NEW" shows that the link was replaced
        // along with the tag.
        door->LinkedTo = CExoString("WP_OLD");
        list.emplace_back(door);
        return door;
    }

    // Writes an area's ".are" (with that name, empty for none) and its instance files.
    void WriteArea(const char* resRef, const char* name, const std::function<void(TGITFile&)>& fill) {
        // The temporary area carries just a resref and a name, enough for the updater to list it
        // and show what it is called. The instances come from the fill callback and go to the
        // ".git" beside it.
        TArea area(nullptr, 1, 1, nullptr);
        area.ResRef = CResRef(resRef);
        area.Name = Loc(name);
        ASSERT_TRUE(area.WriteGFF(CExoString(temp.PathOf(std::string("work/") + resRef + ".are").c_str())));
        TGITFile file(nullptr, nullptr);
        fill(file);
        ASSERT_TRUE(file.Save(CExoString(temp.PathOf(std::string("work/") + resRef + ".git").c_str())));
        // The directory listing has to be read again, or the resource manager would not know of
        // the two files just written. The assertions in here end this helper only, not the test
        // that called it.
        ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
    }
    // Raw bytes, for comparing a file before and after a run: equal bytes mean the area's stored
    // instances were left as they were.
    std::string InstanceBytes(const char* resRef) { return temp.ReadFile(std::string("work/") + resRef + ".git"); }
    // The area's instance file as read back from disk.
    std::unique_ptr<TGITFile> Reload(const char* resRef) {
        // Refreshes first, since the updater may have rewritten the file since the directory was
        // last listed.
        EXPECT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
        auto file = std::make_unique<TGITFile>(nullptr, nullptr);
        file->Load(CExoString(resRef));
        return file;
    }

    // The three questions answered, then the final message.
    static void Answer(plat::testkit::ModalScript& script, int allAreas, int select,
                       std::optional<int> containers = std::nullopt) {
        // The boxes are queued in the order the updater asks: all areas or the open one, then
        // containers, then whether to select. The containers question comes up for item blueprints
        // only, so callers leave that argument out for the other kinds.
        script.Box(Match::Exact(Text(67189)), Match::Exact(Text(63391)), allAreas, kQuestion);
        if (containers) script.Box(Match::Exact(Text(67191)), Match::Exact(Text(63391)), *containers, kQuestion);
        script.Box(Match::Exact(Text(67194)), Match::Exact(Text(63391)), select, kQuestion);
    }
    static void Done(plat::testkit::ModalScript& script) {
        // The closing message appears even when nothing matched or a selection was cancelled. It
        // is missing only when one of the questions was cancelled or the blueprint could not be
        // loaded.
        script.Box(Match::Exact(Text(67196)), Match::Exact(Text(67198)), IDOK, kMessage);
    }
    // A selection dialog for the area: checks its rows, ticks `rows` and presses OK, or Cancel.
    static void Select(plat::testkit::ModalScript& script, const std::string& areaName,
                       std::vector<std::pair<std::string, std::string>> expectedRows, std::vector<int> rows,
                       bool ok = true) {
        // The handler runs later, when the dialog opens inside Run, by which time this function
        // has returned. Everything it needs is therefore captured by value; references to the
        // parameters would dangle.
        script.Form("TdlgMultiSelect", Match::Exact(Text(67179)), [=](plat::ui::TForm& form, Driver& user) {
            auto& dialog = static_cast<TdlgMultiSelect&>(form);
            EXPECT_EQ(dialog.lInstructions->Caption(), Formatted(67185, areaName));
            EXPECT_EQ(dialog.sgItems->Cells(1, 0), Text(154));
            EXPECT_EQ(dialog.sgItems->Cells(2, 0), Text(7123));
            // Row 0 of the grid is the header, so four matches make five rows. This is an ASSERT
            // so that the cell checks below never reach past the rows that exist.
            ASSERT_EQ(dialog.sgItems->RowCount(), static_cast<int>(expectedRows.size()) + 1);
            for (size_t i = 0; i < expectedRows.size(); ++i) {
                EXPECT_EQ(dialog.sgItems->Cells(1, static_cast<int>(i) + 1), plat::rtl::ToUString(expectedRows[i].first));
                EXPECT_EQ(dialog.sgItems->Cells(2, static_cast<int>(i) + 1), plat::rtl::ToUString(expectedRows[i].second));
                // No row may be ticked when the dialog opens; otherwise pressing OK would update
                // objects the user never chose.
                EXPECT_FALSE(dialog.IsSelected(static_cast<int>(i)));
            }
            // The given rows count from 0 over the matches, while the grid counts its header: row
            // 1 becomes grid row 2. Column 0 is where a click ticks the row.
            for (int row : rows) user.SelectCell(dialog.sgItems, 0, row + 1);
            user.Click(ok ? dialog.bOK : dialog.bCancel);
        });
        // After OK the updater reports the area before it goes on, so that box is queued here.
        // After Cancel no such report comes.
        if (ok) script.Box(Match::Exact(Formatted(67197, areaName)), Match::Exact(Text(67198)), IDOK, kMessage);
    }

    RecordingFrame frame;
    Driver driver;
};

TEST_F(InstanceUpdater, CancelAtAnyQuestionChangesNothingAndShowsNoMessage) {
    struct Case {
        const char* name;
        int all, containers, select;  // 0: not asked
    };
    // Each case gets one question further than the one before and cancels there. The last one has
    // answered Yes to all areas, so even a run over the whole module must stop before it touches
    // anything.
    const Case cases[] = {
        {"first question", IDCANCEL, 0, 0},
        {"containers question", IDNO, IDCANCEL, 0},
        {"select question", IDYES, IDNO, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAreaViewer viewer("area1");
        TKRItemInstance* gem = new TKRItemInstance(nullptr);
        gem->TemplateResRef = CResRef("kr_gem");
        viewer.file.ItemList.emplace_back(gem);
        TKRItemInstance prototype(nullptr);
        prototype.TemplateResRef = CResRef("kr_gem");
        prototype.Tag = CExoString("GEM_NEW");
        plat::testkit::ModalScript script;
        script.Box(Match::Exact(Text(67189)), Match::Any(), c.all, kQuestion);
        // Zero marks a question that is not reached, which works because none of the button codes
        // is 0.
        if (c.containers) script.Box(Match::Exact(Text(67191)), Match::Any(), c.containers, kQuestion);
        if (c.select) script.Box(Match::Exact(Text(67194)), Match::Any(), c.select, kQuestion);
        TKRInstanceUpdater updater;
        updater.SetItem(&prototype);
        updater.Run(&viewer.file);
        EXPECT_EQ(gem->Tag, CExoString(""));
        // A cancelled run must not leave the updater pointing at the caller's file, which here
        // dies at the end of the loop pass.
        EXPECT_EQ(updater.openAreaFile, nullptr);
        // The sum is enough since both counts start at 0 and only ever rise.
        EXPECT_EQ(frame.areaMarks + frame.moduleMarks, 0);
    }
}

TEST_F(InstanceUpdater, OpenAreaOnlyTakesTheBlueprintDataInMemory) {
    OpenAreaViewer viewer("area1");
    frame.viewer = &viewer;
    // Written "KR_Guard" while the blueprint is "kr_guard": matching has to ignore case, as
    // resrefs do.
    TKRCreatureInstance* guard = Creature(viewer.file.CreatureList, "KR_Guard", "GUARD_OLD", "Old", "Name", 7.0f);
    TKRCreatureInstance* other = Creature(viewer.file.CreatureList, "kr_farmer", "FARMER", "Ada", "");
    TKRDoorInstance* door = Door(viewer.file.DoorList, "kr_guard", "DOOR_OLD");
    auto prototype = GuardPrototype();
    plat::testkit::ModalScript script;
    Answer(script, IDNO, IDNO);
    Done(script);
    TKRInstanceUpdater updater;
    updater.SetCreature(prototype.get());
    // SetCreature alone fixes the resource type, so Run knows which instance list to go through
    // without being told a blueprint type.
    EXPECT_EQ(updater.resourceType, 2027u);
    updater.Run(&viewer.file);
    script.VerifyAllUsed();

    EXPECT_EQ(guard->Tag, CExoString("GUARD_NEW"));
    EXPECT_EQ(TextOf(guard->FirstName), "Berit");
    EXPECT_EQ(TextOf(guard->LastName), "Stone");
    EXPECT_EQ(guard->VarTable->Count(), 1);
    // Position and orientation belong to the placed object and not to the blueprint; they must
    // survive although the rest of the data is replaced.
    EXPECT_EQ(guard->Position, Vector(7.0f, 4.0f, 0.5f));
    EXPECT_EQ(guard->Orientation, Quaternion(0.5f, 0.0f, 0.0f, 0.8660254f));
    // One rebuild for one update: fewer would leave the old model on show, more would be wasted
    // work.
    EXPECT_EQ(static_cast<CountingCreature*>(guard)->rebuilds, 1);
    EXPECT_EQ(other->Tag, CExoString("FARMER"));
    EXPECT_EQ(door->Tag, CExoString("DOOR_OLD"));  // the same resref of another kind
    EXPECT_EQ(frame.areaMarks, 1);
    // The change lives in memory only. The area is marked so that it gets saved later, but neither
    // the module mark nor a file in the work directory may appear.
    EXPECT_EQ(frame.moduleMarks, 0);
    EXPECT_EQ(updater.includeContainers, 0);
    EXPECT_TRUE(std::filesystem::is_empty(temp.HostPathOf("work")));
}

TEST_F(InstanceUpdater, EveryAreaWritesTheAreasThatChanged) {
    // On disk the open area has no doors, while its viewer gets one below. If the file holds a
    // door afterwards, it can only have come from the list in memory.
    WriteArea("area1", "Open Glade", [](TGITFile&) {});
    WriteArea("area2", "Second Field", [&](TGITFile& file) {
        Door(file.DoorList, "kr_gate", "GATE_A");
        Door(file.DoorList, "kr_other", "OTHER");
    });
    WriteArea("area3", "", [&](TGITFile& file) { Door(file.DoorList, "kr_other", "OTHER"); });
    // area3 has no kr_gate, so the updater has no reason to write it and its bytes must stay the
    // same.
    const std::string untouched = InstanceBytes("area3");
    // Files named like instance files that are none, and a folder named so.
    temp.WriteFile("work/junk.git", "not a GFF file");
    temp.WriteFile("work/empty.git", "");
    temp.CreateFolder("work/folder.git");
    ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
    OpenAreaViewer viewer("area1");
    frame.viewer = &viewer;
    TKRDoorInstance* live = Door(viewer.file.DoorList, "KR_GATE", "GATE_LIVE");
    live->SetPosition(1.0f, 2.0f, 3.0f);

    plat::testkit::ModalScript script;
    Answer(script, IDYES, IDNO);
    Done(script);
    TKRInstanceUpdater updater;
    // With a null first argument and no prototype set, the updater loads the blueprint itself;
    // 2042 is the door type.
    updater.UpdateFromBlueprint(nullptr, &viewer.file, 2042, CResRef("kr_gate"));
    script.VerifyAllUsed();

    EXPECT_EQ(live->Tag, CExoString("GATE_NEW"));
    EXPECT_EQ(live->LinkedTo, CExoString("WP_NEW"));
    EXPECT_EQ(live->Position, Vector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(frame.areaMarks, 1);
    // One mark for the whole run, although two area files were written.
    EXPECT_EQ(frame.moduleMarks, 1);
    // The open area is written too.
    auto open = Reload("area1");
    ASSERT_EQ(open->DoorList.size(), 1u);
    EXPECT_EQ(open->DoorList[0]->AsDoor()->Tag, CExoString("GATE_NEW"));
    auto second = Reload("area2");
    ASSERT_EQ(second->DoorList.size(), 2u);
    EXPECT_EQ(second->DoorList[0]->AsDoor()->Tag, CExoString("GATE_NEW"));
    EXPECT_EQ(second->DoorList[0]->AsDoor()->LinkedTo, CExoString("WP_NEW"));
    // The second door has another blueprint; being in a file that is rewritten must not change it.
    EXPECT_EQ(second->DoorList[1]->AsDoor()->Tag, CExoString("OTHER"));
    EXPECT_EQ(InstanceBytes("area3"), untouched);
    EXPECT_EQ(temp.ReadFile("work/junk.git"), "not a GFF file");
    EXPECT_EQ(temp.ReadFile("work/empty.git"), "");
    EXPECT_EQ(updater.creaturePrototype, nullptr);
    // The prototype the updater built for this run is gone afterwards. One passed in by a caller
    // is kept instead, as the waypoint test shows.
    EXPECT_EQ(updater.doorPrototype, nullptr);
}

TEST_F(InstanceUpdater, ItemsInsideContainersOnlyWhenAsked) {
    for (int containers : {IDYES, IDNO}) {
        SCOPED_TRACE(containers == IDYES ? "Yes" : "No");
        OpenAreaViewer viewer("area1");
        frame.viewer = &viewer;
        // A gem in a bag in a creature's backpack, a creature holding a bag only, a gem on the
        // ground.
        auto* holder = new CountingCreature();
        auto* bag = new TKRItemInstance(nullptr);
        bag->TemplateResRef = CResRef("kr_bag");
        auto* inner = new TKRItemInstance(nullptr);
        inner->TemplateResRef = CResRef("kr_gem");
        auto innerEntry = std::make_unique<KRInventoryObjectRef>();
        innerEntry->Instance.reset(inner);
        bag->Items->push_back(std::move(innerEntry));
        auto bagEntry = std::make_unique<KRInventoryObjectRef>();
        bagEntry->Instance.reset(bag);
        holder->Items->push_back(std::move(bagEntry));
        viewer.file.CreatureList.emplace_back(holder);
        auto* loose = new TKRItemInstance(nullptr);
        loose->TemplateResRef = CResRef("kr_gem");
        viewer.file.ItemList.emplace_back(loose);

        plat::testkit::ModalScript script;
        Answer(script, IDNO, IDNO, containers);
        Done(script);
        TKRInstanceUpdater updater;
        updater.UpdateFromBlueprint(nullptr, &viewer.file, 2025, CResRef("kr_gem"));
        script.VerifyAllUsed();
        EXPECT_EQ(loose->Tag, CExoString("GEM_NEW"));
        EXPECT_EQ(inner->Tag, CExoString(containers == IDYES ? "GEM_NEW" : ""));
        // The bag is passed through on the way to the gem but has a different resref, so its own
        // tag stays empty.
        EXPECT_EQ(bag->Tag, CExoString(""));
        // A change to an item carried by the creature calls for one rebuild of the creature's
        // model. Without containers nothing on it changed, so none is due.
        EXPECT_EQ(holder->rebuilds, containers == IDYES ? 1 : 0);
        EXPECT_EQ(updater.includeContainers, containers == IDYES ? 1 : 0);
        // The viewer is local to this loop pass, and the frame would otherwise keep pointing at it
        // after its destruction.
        frame.viewer = nullptr;
    }
}

TEST_F(InstanceUpdater, SelectionListsMatchesAndUpdatesTheTickedOnes) {
    OpenAreaViewer viewer("area1");
    frame.viewer = &viewer;
    TKRCreatureInstance* both = Creature(viewer.file.CreatureList, "kr_guard", "G1", "Ada", "Moss");
    Creature(viewer.file.CreatureList, "kr_farmer", "F1", "Not", "Listed");
    TKRCreatureInstance* lastOnly = Creature(viewer.file.CreatureList, "KR_GUARD", "G2", "", "Moss");
    TKRCreatureInstance* firstOnly = Creature(viewer.file.CreatureList, "kr_guard", "G3", "Ada", "");
    TKRCreatureInstance* none = Creature(viewer.file.CreatureList, "kr_guard", "G4", "", "");
    auto prototype = GuardPrototype();

    plat::testkit::ModalScript script;
    Answer(script, IDNO, IDYES);
    // The farmer is skipped, so row numbers count matches and not list positions: ticking 1 and 3
    // chooses G2 and G4. First and last name are joined by a space only when both exist, so "Moss"
    // and "Ada" stand alone without one.
    Select(script, "area1", {{"Ada Moss", "G1"}, {"Moss", "G2"}, {"Ada", "G3"}, {"", "G4"}}, {1, 3});
    Done(script);
    TKRInstanceUpdater updater;
    updater.SetCreature(prototype.get());
    updater.Run(&viewer.file);
    script.VerifyAllUsed();
    EXPECT_EQ(both->Tag, CExoString("G1"));
    EXPECT_EQ(lastOnly->Tag, CExoString("GUARD_NEW"));
    EXPECT_EQ(firstOnly->Tag, CExoString("G3"));
    EXPECT_EQ(none->Tag, CExoString("GUARD_NEW"));
    EXPECT_EQ(frame.areaMarks, 1);

    // OK with nothing ticked changes nothing but still reports the area.
    plat::testkit::ModalScript again;
    Answer(again, IDNO, IDYES);
    // The same updater runs again over the same list. The two rows updated before now show the
    // blueprint's name and tag, which proves that the dialog is filled from the live objects.
    Select(again, "area1", {{"Ada Moss", "G1"}, {"Berit Stone", "GUARD_NEW"}, {"Ada", "G3"}, {"Berit Stone", "GUARD_NEW"}},
           {});
    Done(again);
    updater.Run(&viewer.file);
    again.VerifyAllUsed();
    EXPECT_EQ(both->Tag, CExoString("G1"));
    // Still the one mark from the first run: an area in which nothing was ticked does not count as
    // changed.
    EXPECT_EQ(frame.areaMarks, 1);
}

TEST_F(InstanceUpdater, CancelInTheSecondAreaEndsTheWalk) {
    const auto waypoint = [](TGITFile& file, const char* tag) {
        auto* post = new TKRWaypointInstance(nullptr, nullptr);
        post->TemplateResRef = CResRef("kr_post");
        post->Tag = CExoString(tag);
        file.WaypointList.emplace_back(post);
    };
    WriteArea("area1", "First", [&](TGITFile& file) { waypoint(file, "W1"); });
    WriteArea("area2", "", [&](TGITFile& file) { waypoint(file, "W2"); });
    WriteArea("area3", "Third", [&](TGITFile& file) { waypoint(file, "W3"); });
    const std::string second = InstanceBytes("area2");
    const std::string third = InstanceBytes("area3");

    // As a blueprint dialog runs it: with itself as owner form and a prototype of its own.
    auto* owner = new plat::ui::TForm(nullptr);
    TKRWaypointInstance prototype(nullptr, nullptr);
    prototype.TemplateResRef = CResRef("kr_post");
    prototype.Tag = CExoString("POST_NEW");
    plat::testkit::ModalScript script;
    Answer(script, IDYES, IDYES);
    // The queue expects area1 before area2. Cancelling in area2 ends the walk, so no dialog is
    // queued for area3, while the closing message still follows.
    Select(script, "First", {{"", "W1"}}, {0});
    Select(script, "area2", {{"", "W2"}}, {0}, false);  // no name: the resref shows
    Done(script);
    TKRInstanceUpdater updater(owner);
    updater.SetWaypoint(&prototype);
    // No open file is given, so all three areas are worked on as files.
    updater.Run(nullptr);
    script.VerifyAllUsed();
    EXPECT_EQ(updater.waypointPrototype, &prototype);  // still the caller's
    owner->Free();
    EXPECT_EQ(updater.cancelled, 1);
    auto first = Reload("area1");
    ASSERT_EQ(first->WaypointList.size(), 1u);
    EXPECT_EQ(first->WaypointList[0]->AsWaypoint()->Tag, CExoString("POST_NEW"));
    EXPECT_EQ(InstanceBytes("area2"), second);
    EXPECT_EQ(InstanceBytes("area3"), third);
    // The first area had been written before the cancel, and that change stays; the module is
    // therefore marked once.
    EXPECT_EQ(frame.moduleMarks, 1);
}

TEST_F(InstanceUpdater, EveryBlueprintTypeBuildsItsPrototype) {
    const auto write = [&](const char* fileType, const char* name, const char* tag, uint16_t type) {
        krtest::BlueprintBuilder builder(fileType);
        builder.ResRef("TemplateResRef", name).String("Tag", tag);
        WriteBlueprint(builder, name, type);
    };
    write("UTT ", "kr_trap", "TRAP_NEW", 2032);
    write("UTE ", "kr_beasts", "BEASTS_NEW", 2040);
    write("UTP ", "kr_crate", "CRATE_NEW", 2044);
    write("UTM ", "kr_shop", "SHOP_NEW", 2051);
    // One placed object of each kind, made from the blueprint of that kind's row.
    OpenAreaViewer viewer("area1");
    // Placed objects by blueprint resref, so that after each run all kinds can be checked and not
    // just the one that was meant to change.
    std::map<std::string, TKRObject*> placed;
    // Callers pass the same object twice, once as the base the list stores and once as the
    // TKRObject that holds the tag and the resref.
    const auto add = [&](TInstanceList& list, TKRBase* object, TKRObject* data, const char* name) {
        data->TemplateResRef = CResRef(name);
        data->Tag = CExoString("OLD");
        list.emplace_back(object);
        placed[name] = data;
    };
    auto* item = new TKRItemInstance(nullptr);
    add(viewer.file.ItemList, item, item, "kr_gem");
    auto* creature = new CountingCreature();
    add(viewer.file.CreatureList, creature, creature, "kr_guard");
    auto* trigger = new TKRTriggerInstance(nullptr, nullptr);
    add(viewer.file.TriggerList, trigger, trigger, "kr_trap");
    auto* sound = new TKRSoundInstance();
    add(viewer.file.SoundList, sound, sound, "kr_chime");
    auto* encounter = new TKREncounterInstance(nullptr, nullptr);
    add(viewer.file.EncounterList, encounter, encounter, "kr_beasts");
    auto* door = new TKRDoorInstance(nullptr, nullptr);
    add(viewer.file.DoorList, door, door, "kr_gate");
    auto* placeable = new TKRPlaceableInstance(nullptr, nullptr);
    add(viewer.file.PlaceableList, placeable, placeable, "kr_crate");
    auto* store = new TKRStoreInstance(nullptr);
    add(viewer.file.StoreList, store, store, "kr_shop");
    auto* waypoint = new TKRWaypointInstance(nullptr, nullptr);
    add(viewer.file.WaypointList, waypoint, waypoint, "kr_post");

    struct Case {
        // Where there is an older form, its type is one below the current one, as 2024 is to 2025.
        // The waypoint has none, marked by 0, and skips that half of the test.
        uint32_t blueprintType, oldFormType;
        const char* name;
        const char* newTag;
        const char* extension;
    };
    const Case cases[] = {
        {2025, 2024, "kr_gem", "GEM_NEW", "uti"},    {2027, 2026, "kr_guard", "GUARD_NEW", "utc"},
        {2032, 2031, "kr_trap", "TRAP_NEW", "utt"},  {2035, 2034, "kr_chime", "kr_chime", "uts"},
        {2040, 2039, "kr_beasts", "BEASTS_NEW", "ute"}, {2042, 2041, "kr_gate", "GATE_NEW", "utd"},
        {2044, 2043, "kr_crate", "CRATE_NEW", "utp"}, {2051, 2050, "kr_shop", "SHOP_NEW", "utm"},
        {2058, 0, "kr_post", "POST_NEW", "utw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The older form is accepted too: its blueprint is missing here, which the warning
        // names with the kind's current extension.
        if (c.oldFormType != 0) {
            plat::testkit::ModalScript script;
            // This warning is the single box expected: with no blueprint loaded, the updater must
            // stop before its first question.
            script.Box(Match::Exact(Formatted(67232, std::string(c.name) + "." + c.extension)), Match::Any(), IDOK);
            TKRInstanceUpdater updater;
            updater.UpdateFromBlueprint(nullptr, &viewer.file, c.oldFormType, CResRef(c.name));
            script.VerifyAllUsed();
        }
        plat::testkit::ModalScript script;
        // Only the item type, 2025, brings up the containers question.
        Answer(script, IDNO, IDNO, c.blueprintType == 2025 ? std::optional<int>(IDNO) : std::nullopt);
        Done(script);
        TKRInstanceUpdater updater;
        updater.UpdateFromBlueprint(nullptr, &viewer.file, c.blueprintType, CResRef(c.name));
        script.VerifyAllUsed();
        EXPECT_EQ(updater.blueprintResRef, CResRef(c.name));
        for (const auto& [name, data] : placed)
            EXPECT_EQ(std::string(data->Tag.Text()), name == c.name ? c.newTag : "OLD") << name;
        // Puts the old tag back, so that the next case again starts with "OLD" on every object.
        placed[c.name]->Tag = CExoString("OLD");
    }
    // A type of no kind builds no prototype: the questions and the message, nothing else.
    plat::testkit::ModalScript script;
    Answer(script, IDNO, IDNO);
    Done(script);
    TKRInstanceUpdater updater;
    // The resref kr_gem has a placed item, yet it must stay as it is: the type picks the
    // prototype, and without one there is nothing to copy.
    updater.UpdateFromBlueprint(nullptr, &viewer.file, 2057, CResRef("kr_gem"));
    script.VerifyAllUsed();
    EXPECT_EQ(updater.resourceType, 2057u);
    EXPECT_EQ(std::string(item->Tag.Text()), "OLD");
}

TEST_F(InstanceUpdater, BlueprintThatCannotBeLoadedIsReportedAndNothingAsked) {
    OpenAreaViewer viewer("area1");
    TKRItemInstance* gem = new TKRItemInstance(nullptr);
    gem->TemplateResRef = CResRef("kr_lost");
    gem->Tag = CExoString("KEEP");
    viewer.file.ItemList.emplace_back(gem);
    // Both the older and the current item type must name the missing file as "kr_lost.uti". No
    // question is queued, so asking one would not fit the script.
    for (uint32_t type : {2024u, 2025u}) {
        plat::testkit::ModalScript script;
        script.Box(Match::Exact(Formatted(67232, "kr_lost.uti")), Match::Exact(Text(63838)), IDOK);
        TKRInstanceUpdater updater;
        updater.UpdateFromBlueprint(nullptr, &viewer.file, type, CResRef("kr_lost"));
        script.VerifyAllUsed();
        EXPECT_EQ(updater.itemPrototype, nullptr);
    }
    EXPECT_EQ(gem->Tag, CExoString("KEEP"));
}

TEST_F(InstanceUpdater, WithoutAnOpenAreaOnlyTheAreaFilesChange) {
    WriteArea("area1", "First", [&](TGITFile& file) { Door(file.DoorList, "kr_gate", "GATE_A"); });
    const std::string before = InstanceBytes("area1");
    {
        plat::testkit::ModalScript script;
        // No to all areas and no open file leave nothing to work on, but the questions and the
        // closing message come all the same.
        Answer(script, IDNO, IDNO);
        Done(script);
        TKRInstanceUpdater updater;
        updater.UpdateFromBlueprint(nullptr, nullptr, 2042, CResRef("kr_gate"));
    }
    EXPECT_EQ(InstanceBytes("area1"), before);
    {
        plat::testkit::ModalScript script;
        Answer(script, IDYES, IDNO);
        Done(script);
        TKRInstanceUpdater updater;
        updater.UpdateFromBlueprint(nullptr, nullptr, 2042, CResRef("kr_gate"));
    }
    auto file = Reload("area1");
    ASSERT_EQ(file->DoorList.size(), 1u);
    EXPECT_EQ(file->DoorList[0]->AsDoor()->Tag, CExoString("GATE_NEW"));
    // The count covers both runs, so it also shows that the first one did not mark the module.
    EXPECT_EQ(frame.moduleMarks, 1);
}

}  // namespace
