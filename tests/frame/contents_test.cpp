// The module contents pane in the running main window on the sample module: the roots and the
// areas the work directory gives, the lazy building of an area with its progress, the states a
// rebuild keeps, the letter-case rules, the leaves kept in step with a live instance file's
// adds, removes, undos and redos, the localisation, the highlight and the hint line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "frame/framaininventory.h"
#include "module/area.h"
#include "module/module.h"
#include "module/undomanager.h"
#include "modulefixture.h"
#include "objects/creatureinstance.h"
#include "objects/gitfile.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/ui/menus.h"
#include "services/dlgprogress.h"
#include "services/krtoptions.h"
#include "support/objects/testareaviewer.h"

namespace {

using namespace plat::ui;
using plat::rtl::UString;

// A null parent gives an empty list, so a missing node shows up as a failed comparison instead of
// a crash. Child order is kept, so comparing the result also checks the sorting.
std::vector<UString> Texts(TTreeNode* parent) {
    std::vector<UString> texts;
    for (int i = 0; parent && i < parent->Count(); ++i) texts.push_back(parent->Item(i)->Text());
    return texts;
}

// The static cast relies on whatever a node carries being a TContentsNodeData. The dynamic cast
// then gives null for a node without data, such as a group, and for data of another kind. The node
// itself must not be null.
TAreaInstanceData* LeafData(TTreeNode* node) {
    return dynamic_cast<TAreaInstanceData*>(static_cast<TContentsNodeData*>(node->Data()));
}

// A CExoString may hold a null text pointer, which is read here as the empty string.
UString Text(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

// Forwards the instance file's reports to the main window and answers the test's viewer as the
// current one, as the area viewer will.
class ViewerLink : public TInstanceFrameLink {
public:
    ViewerLink(TInstanceFrameLink* frame, TInstanceViewerLink* viewer) : frame_(frame), viewer_(viewer) {}
    TInstanceViewerLink* GetCurrentViewer() override { return viewer_; }
    void InstanceNodeAdd(const CResRef& area, int32_t kind, const CExoString& tag, const CExoString& caption,
                         int32_t index) override {
        frame_->InstanceNodeAdd(area, kind, tag, caption, index);
    }
    void InstanceNodeAddLocalized(const CResRef& area, int32_t kind, const CExoString& tag,
                                  const CExoLocString& name, int32_t index) override {
        frame_->InstanceNodeAddLocalized(area, kind, tag, name, index);
    }
    // Unlike the two adds, a removal names no area, only the kind and the position in its list.
    void InstanceNodeRemove(int32_t kind, int32_t index) override { frame_->InstanceNodeRemove(kind, index); }
    // Both marks end here and are not passed on, so edits made through the link do not reach the
    // main window as modifications.
    void MarkCurrentAreaModified() override {}
    void MarkModuleModified() override {}

private:
    TInstanceFrameLink* frame_;     // not owned
    TInstanceViewerLink* viewer_;   // not owned
};

// A test calls OpenSample first: pane is null until then, and the helpers Area and WorkFolder need
// the pane and the open module. Expected trees are compared either with literal texts or, through
// ExpectLeavesMatch, with the lists of an instance file.
class ContentsPaneTest : public krtest::ModuleFrameTest {
protected:
    // Shown before the module opens: the first resize's start-up actions run on no module.
    void OpenSample(bool shown = false) {
        StartFrame();
        if (shown) {
            frame->Show();
            driver.ProcessMessages();
        }
        pane = frame->fraInventory;
        // Installed before the module opens, so the progress of the opening itself is recorded
        // too. A test that counts the progress of a later step has to clear progressTitles first.
        pane->OnProgressShown = [this](TdlgProgress& progress) {
            progressTitles.push_back(progress.Caption());
            EXPECT_TRUE(progress.Visible());
        };
        OpenSampleModule(UserModule("kr_sample.mod"));
    }
    // Looks an area up by resource name, not by the text shown, since the text is a display name
    // that a rename can change.
    TTreeNode* Area(const char* resRef) { return pane->FindAreaNode(CResRef(resRef)); }
    std::string WorkFolder() const { return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())); }
    // Every leaf of the kind's group holds a distinct position of the list, and shows that
    // object's tag; the group holds as many leaves as the list.
    static void ExpectLeavesMatch(TTreeNode* group, const TInstanceList& list, const char* where) {
        // An ASSERT here leaves only this helper, not the test that called it, so the caller goes
        // on after a failure.
        ASSERT_NE(group, nullptr) << where;
        ASSERT_EQ(group->Count(), static_cast<int>(list.size())) << where;
        // Equal counts, the range check and this no-duplicates check together prove a one-to-one
        // match: five leaves with five different positions below 5 must cover 0 to 4.
        std::vector<bool> seen(list.size(), false);
        for (int i = 0; i < group->Count(); ++i) {
            TAreaInstanceData* data = LeafData(group->Item(i));
            ASSERT_NE(data, nullptr) << where;
            ASSERT_GE(data->Index, 0) << where;
            ASSERT_LT(data->Index, static_cast<int32_t>(list.size())) << where;
            EXPECT_FALSE(seen[static_cast<size_t>(data->Index)]) << where << ": index " << data->Index << " twice";
            seen[static_cast<size_t>(data->Index)] = true;
            // The leaf's Index is a position in the instance list, not its row in the tree. The
            // rows are sorted by text, so the two orders can differ.
            TKRBase* object = list[static_cast<size_t>(data->Index)].get();
            // Meant for waypoint and creature lists only: an object that is not a waypoint is read
            // as a creature.
            const CExoString& tag = object->AsWaypoint() ? object->AsWaypoint()->Tag : object->AsCreature()->Tag;
            EXPECT_EQ(Text(data->Tag), Text(tag)) << where;
        }
        const std::vector<UString> texts = Texts(group);
        // A strict comparison lets neighbours with equal texts pass, so objects sharing a caption
        // do not count as unsorted.
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const UString& a, const UString& b) {
            return plat::rtl::AnsiCompareStr(a, b) < 0;
        })) << where;
    }

    TfraMainInventory* pane = nullptr;
    std::vector<UString> progressTitles;
};

TEST_F(ContentsPaneTest, OpeningListsTheModuleAndClosingEmptiesThePane) {
    OpenSample(true);
    TTreeNodes& items = pane->tvMain->Items();
    ASSERT_NE(pane->AreasNode, nullptr);
    EXPECT_EQ(items.GetFirstNode(), pane->AreasNode);
    EXPECT_EQ(pane->AreasNode->getNextSibling(), pane->ConversationsNode);
    EXPECT_EQ(pane->ConversationsNode->getNextSibling(), pane->ScriptsNode);
    EXPECT_EQ(pane->AreasNode->Text(), Tlk(7907));
    EXPECT_EQ(pane->ConversationsNode->Text(), Tlk(7908));
    EXPECT_EQ(pane->ScriptsNode->Text(), Tlk(2302));
    // Sorted by display name; the instance file without an area file gives no node.
    EXPECT_EQ(Texts(pane->AreasNode), (std::vector<UString>{u"kr_hollow", u"Sample Clearing", u"Windy Ridge"}));
    // Before its first build an area holds one child with no text and no data. That child makes
    // the node expandable while the instance file is still unread.
    for (int i = 0; i < pane->AreasNode->Count(); ++i) {
        TTreeNode* area = pane->AreasNode->Item(i);
        ASSERT_EQ(area->Count(), 1) << "opening reads no instance file";
        EXPECT_EQ(area->Item(0)->Text(), u"");
        EXPECT_EQ(area->Item(0)->Data(), nullptr);
    }
    EXPECT_EQ(Texts(pane->ConversationsNode), (std::vector<UString>{u"kr_hollow_talk", u"kr_sample_talk"}));
    EXPECT_EQ(Texts(pane->ScriptsNode),
              (std::vector<UString>{u"keep_kr_door_a", u"kr_dep_chain", u"kr_dep_inc_a", u"kr_dep_inc_b", u"kr_door_gate",
                                    u"kr_mod_acquire", u"mod_heartbeat", u"mod_onchat", u"mod_onload", u"visit_counter",
                                    u"visit_greet", u"visit_known", u"x2_chest_guard"}));
    ASSERT_EQ(progressTitles.size(), 1u);
    EXPECT_NE(progressTitles[0].find(Tlk(10339)), UString::npos);
    // The pane must let go of its progress dialog once loading is done.
    EXPECT_EQ(pane->Progress, nullptr);
    plat::rtl::TStringList names;
    pane->GetAreaNames(&names);
    EXPECT_EQ(names.Count(), 3);

    // The same module again rebuilds nothing.
    pane->SetModule(frame->Module);
    EXPECT_EQ(progressTitles.size(), 1u);

    // Closing through the menu must also reset the pane's root pointers, because the nodes they
    // pointed to are gone with the emptied tree.
    driver.Choose(frame->miFileClose);
    EXPECT_EQ(frame->Module, nullptr);
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(pane->AreasNode, nullptr);
    EXPECT_EQ(pane->ScriptsNode, nullptr);
    EXPECT_EQ(pane->Module, nullptr);
}

TEST_F(ContentsPaneTest, ExpandingBuildsTheGroupsAndRebuildsKeepTheirStates) {
    OpenSample(true);
    driver.ToggleNode(pane->AreasNode);
    TTreeNode* clearing = Area("kr_clearing");
    ASSERT_NE(clearing, nullptr);
    // Opening the module has already recorded one title. Clearing here makes the count below
    // belong to the expansion alone.
    progressTitles.clear();
    driver.ToggleNode(clearing);
    EXPECT_TRUE(clearing->Expanded());
    ASSERT_EQ(progressTitles.size(), 1u);
    EXPECT_NE(progressTitles[0].find(Tlk(10376)), UString::npos);

    std::vector<UString> captions;
    // The nine group captions come from the talk table, so their order depends on the texts and
    // not on the numbers. They are sorted with the comparison that ExpectLeavesMatch uses.
    for (uint32_t strRef : {6585u, 7366u, 7367u, 7368u, 6789u, 7369u, 7370u, 7371u, 6798u}) captions.push_back(Tlk(strRef));
    std::sort(captions.begin(), captions.end(),
              [](const UString& a, const UString& b) { return plat::rtl::AnsiCompareStr(a, b) < 0; });
    EXPECT_EQ(Texts(clearing), captions);
    for (int i = 0; i < clearing->Count(); ++i) {
        EXPECT_FALSE(clearing->Item(i)->Expanded());
        // Groups carry no data, which sets them apart from leaves.
        EXPECT_EQ(clearing->Item(i)->Data(), nullptr);
    }
    // A second, separately loaded copy of the instance file, with no viewer, supplies the expected
    // content.
    TGITFile file(nullptr, nullptr);
    file.Load(CExoString("kr_clearing"));
    ExpectLeavesMatch(pane->FindGroupNode(clearing, kInstanceWaypoint), file.WaypointList, "waypoints");
    ExpectLeavesMatch(pane->FindGroupNode(clearing, kInstanceCreature), file.CreatureList, "creatures");
    EXPECT_EQ(Texts(pane->FindGroupNode(clearing, kInstanceCreature)), (std::vector<UString>{u"Ansel", u"Hesper"}));
    EXPECT_EQ(Texts(pane->FindGroupNode(clearing, kInstanceWaypoint)),
              (std::vector<UString>{u"KR_WP_NOTE", u"WP_KR_WAYFARER_01", u"WP_KR_WAYFARER_02", u"WP_KR_WAYFARER_03",
                                    u"WP_KR_WAYFARER_05"}));
    // Group captions are found ignoring case.
    TTreeNode* placeables = pane->FindGroupNode(clearing, kInstancePlaceable);
    TTreeNode* stores = pane->FindGroupNode(clearing, kInstanceStore);
    ASSERT_NE(placeables, nullptr);
    ASSERT_NE(stores, nullptr);

    // One group is opened and another, the stores, stays closed, so the refresh has to keep both
    // states and cannot pass by folding or unfolding everything.
    driver.ToggleNode(placeables);
    progressTitles.clear();
    pane->RefreshAreaNode(CResRef("kr_clearing"));
    EXPECT_EQ(progressTitles.size(), 1u);
    // Comparing pointers shows that the node itself survived, not just a group with the same
    // caption.
    EXPECT_EQ(pane->FindGroupNode(clearing, kInstancePlaceable), placeables) << "the groups are reused";
    EXPECT_TRUE(placeables->Expanded());
    EXPECT_FALSE(stores->Expanded());
    EXPECT_TRUE(clearing->Expanded());
    EXPECT_EQ(clearing->Count(), 9);
    ExpectLeavesMatch(pane->FindGroupNode(clearing, kInstanceWaypoint), file.WaypointList, "waypoints rebuilt");

    // A group whose caption no longer matches: nine new groups, collapsed.
    stores->SetText(u"Renamed");
    // One caption that does not match is enough to replace all nine groups, so the placeables
    // group comes back collapsed although it was open. The group pointers taken earlier are stale
    // after this call, hence the new lookup below.
    pane->RefreshAreaNode(CResRef("kr_clearing"));
    EXPECT_EQ(Texts(clearing), captions);
    EXPECT_FALSE(pane->FindGroupNode(clearing, kInstancePlaceable)->Expanded());

    // ShowArea builds without progress and makes the node the current one.
    progressTitles.clear();
    TTreeNode* ridge = Area("kr_ridge");
    // The name is given in capitals and still finds kr_ridge. The area has not been expanded
    // before, so showing it must also build its groups.
    pane->ShowArea(CResRef("KR_RIDGE"));
    EXPECT_EQ(pane->CurrentAreaNode, ridge);
    EXPECT_EQ(ridge->Count(), 9);
    EXPECT_TRUE(progressTitles.empty());
    EXPECT_EQ(pane->GetAreaResRef(ridge), CExoString("kr_ridge"));
    // GetAreaNodeOf climbs from a leaf to its area, and GetBranchRoot climbs from a group to the
    // root. GetAreaResRef does not climb: asked about a group, it gives an empty name.
    EXPECT_EQ(pane->GetAreaNodeOf(pane->FindGroupNode(ridge, kInstanceCreature)->Item(0)), ridge);
    EXPECT_EQ(pane->GetBranchRoot(pane->FindGroupNode(ridge, kInstanceCreature)), pane->AreasNode);
    EXPECT_EQ(pane->GetAreaResRef(pane->FindGroupNode(ridge, kInstanceCreature)), CExoString());
}

// Going from one open area to another folds the one left and leaves the new one as it is, so
// the pane does not grow by an area's objects at every switch.
TEST_F(ContentsPaneTest, TheAreaLeftIsCollapsed) {
    OpenSample(true);
    TTreeNode* clearing = Area("kr_clearing");
    TTreeNode* ridge = Area("kr_ridge");
    driver.ToggleNode(pane->AreasNode);
    // Opened as a double-click does: the node expands, then the area is shown.
    for (TTreeNode* node : {clearing, ridge, clearing}) {
        // Read before ShowArea, which changes CurrentAreaNode.
        TTreeNode* left = pane->CurrentAreaNode;
        // This toggles, so the node must be closed beforehand. In the third round that holds only
        // because the second round folded the clearing.
        driver.ToggleNode(node);
        ASSERT_TRUE(node->Expanded());
        pane->ShowArea(CResRef(node == clearing ? "kr_clearing" : "kr_ridge"));
        EXPECT_TRUE(node->Expanded());
        if (left != nullptr) {
            EXPECT_FALSE(left->Expanded()) << plat::rtl::ToUtf8(left->Text()) << " stayed open";
        }
    }
    // Showing the open area again changes nothing.
    pane->ShowArea(CResRef("kr_clearing"));
    EXPECT_TRUE(clearing->Expanded());
}

TEST_F(ContentsPaneTest, StrayAndUnreadableFilesAndTheLetterCaseRules) {
    OpenSample();
    const std::string work = WorkFolder();
    // These files are written behind the resource manager's back. The directory has to be
    // refreshed before LoadModule, or the pane would not learn of them.
    std::ofstream(work + "/kr_broken.are", std::ios::binary) << "not an area";
    std::ofstream(work + "/kr_broken.git", std::ios::binary) << "not an instance file";
    std::ofstream(work + "/Kr_Stray.DLG", std::ios::binary) << "not a conversation";
    // A directory with an instance file's name, which must not turn into a node.
    std::filesystem::create_directory(work + "/kr_folder.git");
    ASSERT_TRUE(g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:")));
    pane->LoadModule();

    // An unreadable area shows its resource name and builds nine empty groups.
    TTreeNode* broken = Area("kr_broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->Text(), u"kr_broken");
    // The three areas of the sample plus kr_broken; the folder adds nothing.
    EXPECT_EQ(pane->AreasNode->Count(), 4);
    pane->BuildInstanceGroups(broken, false);
    ASSERT_EQ(broken->Count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(broken->Item(i)->Count(), 0);
    // Texts beyond ASCII are shown through the code page.
    EXPECT_TRUE(pane->InstanceNodeAdd(CResRef("kr_broken"), kInstanceWaypoint, CExoString("KR_\xC9T\xC9"),
                                      CExoString("Caf\xE9"), 0));
    EXPECT_EQ(pane->FindGroupNode(broken, kInstanceWaypoint)->Item(0)->Text(), u"Caf\u00E9");

    // Names keep the letter case of the file; removal compares exactly.
    EXPECT_NE(pane->FindChildByText(u"Kr_Stray", pane->ConversationsNode), nullptr);
    // The result is true although the node stays, so it does not tell whether a name matched.
    // Without a module the script counterpart returns false, as the end of this test shows.
    EXPECT_TRUE(pane->RemoveConversationNode(CResRef("KR_STRAY")));
    EXPECT_NE(pane->FindChildByText(u"Kr_Stray", pane->ConversationsNode), nullptr);
    EXPECT_TRUE(pane->RemoveConversationNode(CResRef("Kr_Stray")));
    EXPECT_EQ(pane->FindChildByText(u"Kr_Stray", pane->ConversationsNode), nullptr);
    EXPECT_TRUE(pane->RemoveScriptNode(CResRef("MOD_ONLOAD")));
    // The name in capitals matched nothing, so all 13 scripts remain. The same name in small
    // letters further down brings the count to 12.
    EXPECT_EQ(pane->ScriptsNode->Count(), 13);

    pane->AddScriptNode(CResRef("aa_first"));
    EXPECT_EQ(pane->ScriptsNode->Item(0)->Text(), u"aa_first");
    // The free function must reach the same pane through the running main window.
    AddScriptToInventory(CResRef("zz_last"));
    EXPECT_EQ(pane->ScriptsNode->Item(pane->ScriptsNode->Count() - 1)->Text(), u"zz_last");
    EXPECT_TRUE(pane->ScriptsNode->Expanded());
    // The two added names have no files behind them, so rebuilding the list from the resources
    // drops them: 15 nodes become 13 again.
    pane->RefreshScripts();
    EXPECT_EQ(pane->ScriptsNode->Count(), 13);

    // An added area stays at the end, built and expanded, until the branch is sorted.
    TTreeNode* added = pane->AddAreaNode(CResRef("kr_ridge"), CExoString("AAA Copy"));
    // The name AAA Copy would sort ahead of the others, so finding it last shows that adding does
    // not sort.
    EXPECT_EQ(pane->AreasNode->Item(pane->AreasNode->Count() - 1), added);
    EXPECT_EQ(added->Count(), 9);
    EXPECT_TRUE(added->Expanded());
    pane->RenameAreaNode(CResRef("kr_hollow"), CExoString("Damp Hollow"));
    EXPECT_EQ(Area("kr_hollow")->Text(), u"Damp Hollow");
    EXPECT_EQ(pane->AreasNode->Item(0), added) << "a rename sorts the branch";
    pane->RemoveScriptNode(CResRef("mod_onload"));
    EXPECT_EQ(pane->ScriptsNode->Count(), 12);
    pane->SetModule(nullptr);
    EXPECT_FALSE(pane->RemoveScriptNode(CResRef("kr_door_gate")));
}

TEST_F(ContentsPaneTest, LeavesFollowTheLiveInstanceFileThroughAddsRemovesUndoAndRedo) {
    OpenSample();
    // The steps below leave at most five edits to undo at one time, so a depth of 8 loses none of
    // them.
    constexpr int32_t kDepth = 8;
    TArea area(nullptr, 2, 2, nullptr);
    area.ResRef = CResRef("kr_clearing");
    // Undo and redo are run through this area, so the history has to be tied to it before the
    // first edit.
    g_pUndoManager->Reset(&area, kDepth);
    krtest::TestAreaViewer viewer;
    auto live = std::make_unique<TGITFile>(&viewer, nullptr);
    live->Load(CExoString("kr_clearing"));
    viewer.Attach(live.get(), &area);
    ViewerLink link(frame, &viewer);
    // From here on the live file's reports pass through the link to the main window and on to the
    // pane. The link is a local object, so the global must be set back before it goes out of
    // scope.
    g_pInstanceFrame = &link;
    // The history names the live file's objects: it goes first, also when a check stops the test.
    struct Restore {
        TfrmFrame* frame;
        krtest::TestAreaViewer& viewer;
        std::unique_ptr<TGITFile>& live;
        // Declared last, the guard is destroyed first, while the link, the file, the viewer and
        // the area still exist. The order inside matters too: the history lets go of the objects
        // and the viewer is detached before the file is freed.
        ~Restore() {
            g_pUndoManager->Reset(nullptr, 8);
            g_pInstanceFrame = frame;
            viewer.Attach(nullptr, nullptr);
            live.reset();
        }
    } restore{frame, viewer, live};

    // A report for an area never expanded adds nothing; the build then shows the file.
    EXPECT_FALSE(pane->InstanceNodeAdd(CResRef("kr_ridge"), kInstanceWaypoint, CExoString("X"), CExoString("X"), 0));
    // The single child is still the empty one from opening.
    EXPECT_EQ(Area("kr_ridge")->Count(), 1);

    pane->ShowArea(CResRef("kr_clearing"));
    TTreeNode* clearing = Area("kr_clearing");
    ASSERT_EQ(pane->CurrentAreaNode, clearing);
    // Both group nodes are held through all the steps, so edits must change the leaves and leave
    // the groups standing.
    TTreeNode* waypoints = pane->FindGroupNode(clearing, kInstanceWaypoint);
    TTreeNode* creatures = pane->FindGroupNode(clearing, kInstanceCreature);
    ExpectLeavesMatch(waypoints, live->WaypointList, "built");
    EXPECT_EQ(pane->GetOpenAreaResRef(), CExoString("kr_clearing"));
    // The pane must give the live file's own object, not an equal one from another copy of the
    // file.
    EXPECT_EQ(pane->GetInstanceOfNode(creatures->Item(0)), live->CreatureList[0].get());

    // The pointer is read from the list before the call, because the deletion changes the list.
    // The index means the position at the time the step runs.
    const auto remove = [&](TInstanceList& list, size_t index) {
        std::vector<TKRBase*> doomed{list[index].get()};
        live->DeleteInstancesWithUndo(&doomed, 1);
    };
    // The new object is handed over to the live file, and the test does not free it afterwards.
    const auto paste = [&](const char* tag) {
        auto* waypoint = new TKRWaypointInstance(nullptr, nullptr, 1, 0, 0, 0, 0, 0, 0);
        waypoint->Tag = CExoString(tag);
        live->AddWaypointInstanceUndoable(waypoint, true);
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    // The waypoint count runs 5, 4, 5, 4, 5, 4, 5, 4, 5, and the creature count then 2, 1, 2.
    // Removing position 2 of five means that the leaves at 3 and 4 must move down to 2 and 3. The
    // lambdas work by reference, so the size used for removing the last is read when that step
    // runs.
    const Step steps[] = {
        {"remove the third of five", [&] { remove(live->WaypointList, 2); }},
        {"paste one", [&] { paste("KR_NEW_A"); }},
        {"remove the first", [&] { remove(live->WaypointList, 0); }},
        {"undo the removal", [&] { area.UndoWithHistory(); }},
        {"undo the paste", [&] { area.UndoWithHistory(); }},
        {"redo the paste", [&] { area.RedoWithHistory(); }},
        {"remove the last", [&] { remove(live->WaypointList, live->WaypointList.size() - 1); }},
        {"paste another", [&] { paste("KR_NEW_B"); }},
        {"remove the creature", [&] { remove(live->CreatureList, 0); }},
        {"undo the creature's removal", [&] { area.UndoWithHistory(); }},
    };
    // Both groups are checked after every step, so an edit of one kind that disturbs the other's
    // positions is caught at the step that did it.
    for (const Step& step : steps) {
        step.run();
        ExpectLeavesMatch(waypoints, live->WaypointList, step.what);
        ExpectLeavesMatch(creatures, live->CreatureList, step.what);
    }
    EXPECT_EQ(Texts(creatures), (std::vector<UString>{u"Ansel", u"Hesper"})) << "given back through its localized name";

    // The number is the position in the instance list, so the check reads the leaf's Index and not
    // its row. A position of -1 clears the selection.
    pane->SelectInstanceNode(kInstanceWaypoint, 1);
    ASSERT_NE(pane->tvMain->Selected(), nullptr);
    EXPECT_EQ(LeafData(pane->tvMain->Selected())->Index, 1);
    pane->SelectInstanceNode(kInstanceWaypoint, -1);
    EXPECT_EQ(pane->tvMain->Selected(), nullptr);

    // A rename changes the text only.
    TAreaInstanceData* first = nullptr;
    // Searched by Index, because the leaf of list position 0 can stand in any row.
    for (int i = 0; i < waypoints->Count(); ++i)
        if (LeafData(waypoints->Item(i))->Index == 0) first = LeafData(waypoints->Item(i));
    ASSERT_NE(first, nullptr);
    // A copy, so the check after the rename does not depend on the leaf data it was read from.
    const CExoString tag = first->Tag;
    pane->RenameInstanceNode(CResRef("kr_clearing"), kInstanceWaypoint, CExoString("AAA renamed"), 0);
    // The new text sorts to the top, so the leaf is now in the first row, while its position in
    // the list and its tag stay as they were.
    EXPECT_EQ(waypoints->Item(0)->Text(), u"AAA renamed");
    EXPECT_EQ(LeafData(waypoints->Item(0))->Index, 0);
    EXPECT_EQ(LeafData(waypoints->Item(0))->Tag, tag);
}

TEST_F(ContentsPaneTest, LocalisesItsItemsAndActions) {
    OpenSample();
    struct Case {
        TMenuItem* item;
        uint32_t strRef;
    };
    const Case items[] = {
        {pane->miNew, 67380},        {pane->miObjectFocus, 67389}, {pane->miLocationAdjust, 83298},
        {pane->miAreaView, 67390},   {pane->miEdit, 7839},         {pane->miCopyResource, 67391},
        {pane->miCut, 61624},        {pane->miCopy, 61625},        {pane->miDelete, 7841},
        {pane->miRefreshArea, 67392}, {pane->miAddtoPalette, 63781}, {pane->miAreaExport, 67393},
        {pane->miVariables, 7922},   {pane->miProperties, 7095},
    };
    // The talk table's texts, with the access key a command has in every menu that shows it.
    for (const Case& c : items) EXPECT_EQ(StripHotkey(c.item->Caption()), StripHotkey(Tlk(c.strRef))) << c.item->Name();
    struct ActionCase {
        TAction* action;
        uint32_t strRef;
    };
    const ActionCase actions[] = {
        {pane->actRemove, 7654},          {pane->actNew, 72},          {pane->actEdit, 7183},
        {pane->actRescanInstances, 67392}, {pane->actAddToPalette, 63781}, {pane->actCopy, 61625},
        {pane->actCut, 61624},            {pane->actAreaExport, 67393}, {pane->actCopyResource, 67391},
        {pane->actLocationAdjust, 83298}, {pane->actVariables, 7922},
    };
    for (const ActionCase& c : actions) {
        EXPECT_EQ(StripHotkey(c.action->Caption()), StripHotkey(Tlk(c.strRef))) << c.action->Name();
        // The main window installs the commands; the selection enables Delete, New and Edit.
        const bool none = c.action == pane->actRemove || c.action == pane->actNew || c.action == pane->actEdit;
        // Nothing has been selected yet, so the three commands that depend on the selection are
        // disabled and the rest are enabled.
        EXPECT_EQ(c.action->Enabled(), !none) << c.action->Name();
    }
    EXPECT_EQ(pane->actGoto->Caption(), u"Go To");
    EXPECT_FALSE(pane->miRefreshArea->Visible());
    EXPECT_FALSE(pane->miPaste->Visible());
}

TEST_F(ContentsPaneTest, HighlightsTheOpenAreaAndHintsTheTagUnderTheMouse) {
    OpenSample(true);
    driver.ToggleNode(pane->AreasNode);
    // Set before ShowArea, so the highlight is painted with these values. Two distinct colours let
    // the test tell the row's background from its text.
    KRTOptions->ColorBack = 0x00C0F0A0;
    KRTOptions->ColorKeyword = 0x000000C0;
    pane->ShowArea(CResRef("kr_clearing"));
    TTreeNode* clearing = Area("kr_clearing");
    TTreeNode* ridge = Area("kr_ridge");
    // Lets pending painting finish before the picture is taken.
    driver.ProcessMessages();
    const plat::testkit::Image image = driver.Grab(pane->tvMain);
    const TRect row = pane->tvMain->NodeRect(clearing);
    const TRect other = pane->tvMain->NodeRect(ridge);
    // A row without height would hold no pixels to search.
    ASSERT_GT(row.Height(), 0);
    // One pixel of exactly the given colour is enough. Text painted with smoothed edges therefore
    // still counts, as long as some pixel has the pure colour.
    const auto rowHolds = [&](const TRect& rect, TColor colour) {
        for (int y = rect.Top; y < rect.Bottom; ++y)
            for (int x = rect.Left; x < rect.Right; ++x)
                if (image.Pixel(x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(rowHolds(row, KRTOptions->ColorBack));
    EXPECT_TRUE(rowHolds(row, KRTOptions->ColorKeyword));
    EXPECT_FALSE(rowHolds(other, KRTOptions->ColorBack));

    // Moves the mouse to a point 40 pixels in from the row's left edge, at half its height, and
    // returns the hint the pane then holds.
    const auto hintOver = [&](TTreeNode* node) {
        const TRect rect = pane->tvMain->NodeRect(node);
        driver.MouseMove(pane->tvMain, 0, rect.Left + 40, (rect.Top + rect.Bottom) / 2);
        return pane->Hint();
    };
    // The hint is in capitals although the area was opened as kr_clearing, so it does not simply
    // repeat that name.
    EXPECT_EQ(hintOver(clearing), Tlk(7123) + u" : KR_CLEARING");
    driver.ToggleNode(clearing);
    TTreeNode* waypoints = pane->FindGroupNode(clearing, kInstanceWaypoint);
    // The group must be open before its leaf has a row to point at.
    driver.ToggleNode(waypoints);
    EXPECT_EQ(hintOver(waypoints->Item(0)), Tlk(7123) + u" : KR_WP_NOTE");
    // The mouse comes from a leaf that had a hint, so an empty text here shows that the old hint
    // is cleared over nodes without a tag.
    EXPECT_EQ(hintOver(waypoints), u"");
    EXPECT_EQ(hintOver(pane->AreasNode), u"");
}

}  // namespace
