// Saving the area from its viewer into the work folder: the checks before the save, the three
// files, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "module/area.h"
#include "objects/creatureinstance.h"
#include "objects/iteminstance.h"
#include "objects/polygon.h"
#include "objects/startposition.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "areaview/frmobjectlist.h"
#include "viewerfixture.h"

namespace {

using plat::testkit::Match;
namespace fs = std::filesystem;

// Fixture with the helpers for the work folder and the posted lines. Its tests open kr_clearing
// themselves, because some of them must set a start location first.
class ViewerSaveTest : public krtest::ViewerTest {
protected:
    // Takes the three files out of the work folder (the area is loaded already).
    void RemoveAreaFiles() {
        // The lower-case and upper-case names are different files on a case-sensitive file system,
        // so both are tried. fs::remove just returns false for a name that is not there.
        for (const char* extension : {".are", ".git", ".gic", ".GIT", ".GIC"})
            fs::remove(WorkHostPath(std::string("kr_clearing") + extension));
    }
    // Whether the area's file of that extension (in either case) was written.
    bool Written(const std::string& extension) const {
        std::string upper = extension;
        // toupper is undefined for a negative char, hence the cast through unsigned char.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A plain existence check would not do: one case puts a folder at kr_clearing.are, and
        // that must not count as a written file.
        return fs::is_regular_file(WorkHostPath("kr_clearing" + extension)) ||
               fs::is_regular_file(WorkHostPath("kr_clearing" + upper));
    }
    bool PostedLine(const std::string& text) const {
        // The text may stand anywhere in a line, so a case can give just a fragment such as
        // "checked".
        for (const std::string& line : Posted())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ViewerSaveTest, SavesOrRefusesAndStaysModifiedAfterAFailure) {
    struct Case {
        const char* name;
        // Runs once the area is open and its files are gone, so it can change the loaded objects
        // or block a file name.
        std::function<void(ViewerSaveTest&)> arrange;
        std::function<void(plat::testkit::ModalScript&)> answers;
        bool saved;
        bool modifiedAfter;
        // Kept apart because a save can stop halfway: with the instance file blocked, the .are is
        // written and the .git is not.
        bool areWritten, gitWritten;
        const char* posted;  // a line the queue must hold; null for none
    };
    // Cases with empty answers expect a save without message boxes. Errors expect one box, a false
    // result and an area that is still modified; the item that only warns still saves.
    const Case cases[] = {
        {"success", [](ViewerSaveTest&) {}, [](plat::testkit::ModalScript&) {}, true, false, true, true,
         "Area Sample Clearing saved."},
        {"area file cannot be written",
         [](ViewerSaveTest& t) { fs::create_directory(t.WorkHostPath("kr_clearing.are")); },
         [](plat::testkit::ModalScript& s) { s.Box(Match::Any(), Match::Any(), plat::ui::IDOK); }, false, true, false,
         false, nullptr},
        {"instance file cannot be written",
         // The writer's temporary file cannot be made where a folder stands.
         [](ViewerSaveTest& t) { fs::create_directory(t.WorkHostPath("kr_clearing.~GIT")); },
         [](plat::testkit::ModalScript& s) {
             // The folder is named as the file system has it.
             s.Box(Match::Contains(u"The work folder /"), Match::Exact(u"Error"), plat::ui::IDOK);
         },
         false, true, true, false, nullptr},
        {"start location over a hole",
         [](ViewerSaveTest& t) {
             t.frame.entryArea = CExoString("kr_clearing");
             t.frame.entryPosition = Vector(-40.0f, -40.0f, 0.0f);
         },
         [](plat::testkit::ModalScript& s) {
             s.Box(Match::Contains(u"start location"), Match::Exact(u"Error"), plat::ui::IDOK);
         },
         false, true, false, false, nullptr},
        {"start location on the floor",
         [](ViewerSaveTest& t) {
             // The name differs in case from the one the area is opened with, so this case covers
             // that as well.
             t.frame.entryArea = CExoString("KR_CLEARING");
             t.frame.entryPosition = Vector(15.0f, 15.0f, 0.0f);
         },
         [](plat::testkit::ModalScript&) {}, true, false, true, true, "checked"},
        {"creature off walkable ground",
         [](ViewerSaveTest& t) {
             TKRBase* creature = t.viewer->InstanceFile->CreatureList[0].get();
             creature->SetPosition(-30.0f, -30.0f, 0.0f);
         },
         [](plat::testkit::ModalScript& s) {
             s.Box(Match::Contains(u"1 creatures do not stand"), Match::Exact(u"Error"), plat::ui::IDOK);
         },
         false, true, false, false, "1 creatures do not stand"},
        {"item off walkable ground only warns",
         [](ViewerSaveTest& t) {
             TKRBase* item = t.viewer->InstanceFile->ItemList[0].get();
             item->SetPosition(15.0f, 25.0f, 150.0f);
         },
         [](plat::testkit::ModalScript&) {}, true, false, true, true, "Finished with 1 warnings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the start location an earlier case left in the frame, before opening the area can
        // pick it up.
        frame.entryArea = CExoString();
        OpenArea("kr_clearing");
        // Must follow OpenArea, which needs the files, and come before arrange, whose empty folder
        // named kr_clearing.are would be removed too.
        RemoveAreaFiles();
        c.arrange(*this);
        // Set after arrange, so a cleared flag afterwards can only come from Save. The log is
        // emptied next for the same reason: lines posted while opening must not satisfy the
        // search.
        viewer->SetModified(true);
        log.Clear();
        bool saved = false;
        {
            // The block ends the script right after Save, so its answers do not reach into the
            // checks or the closing of the viewer.
            plat::testkit::ModalScript script;
            c.answers(script);
            saved = viewer->Save();
        }
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(viewer->IsModified(), c.modifiedAfter);
        EXPECT_EQ(frame.moduleModified, 1);
        EXPECT_EQ(Written(".are"), c.areWritten);
        EXPECT_EQ(Written(".git"), c.gitWritten);
        // Null skips the search; it does not demand an empty queue.
        if (c.posted != nullptr) {
            EXPECT_TRUE(PostedLine(c.posted));
        }
        // The window is created on demand, so the pointer is null in cases where nothing opened
        // the list.
        if (viewer->ObjectListWindow != nullptr) viewer->ObjectListWindow->Hide();
        CloseViewer();
        // The next case opens the area from this folder again, so removed files and blocking
        // folders must not carry over.
        RestoreWorkFolder();
    }
}

TEST_F(ViewerSaveTest, AFailedStartLocationLeavesTheModuleWithoutOne) {
    frame.entryArea = CExoString("kr_clearing");
    frame.entryPosition = Vector(-40.0f, -40.0f, 0.0f);
    // The start location is set before opening, because that is when the marker appears; the
    // assertion makes sure there is one to lose.
    OpenArea("kr_clearing");
    ASSERT_NE(frame.marker, nullptr);
    plat::testkit::ModalScript script;
    // Any text will do here, as the table above already checks the wording; this test is about
    // what remains in the frame.
    script.Box(Match::Any(), Match::Any(), plat::ui::IDOK);
    EXPECT_FALSE(viewer->Save());
    EXPECT_EQ(frame.marker, nullptr);
    EXPECT_TRUE(frame.entryArea.IsEmpty());
    // The position goes back to zero along with the name, rather than staying at -40, -40.
    EXPECT_EQ(frame.entryPosition, Vector(0.0f, 0.0f, 0.0f));
}

TEST_F(ViewerSaveTest, AHalfDrawnOutlineGoesAsOneUndoStepBeforeTheChecks) {
    OpenArea("kr_clearing");
    TKRBase* trigger = viewer->InstanceFile->TriggerList[0].get();
    const size_t triggers = viewer->InstanceFile->TriggerList.size();
    // Builds the state of an outline in progress by hand: the trigger is selected, is the current
    // polygon and is flagged as being drawn.
    viewer->SelectionList.push_back(trigger);
    viewer->SetCurrentPolygon(dynamic_cast<TKRPolygon*>(trigger));
    viewer->PolygonBeingDrawn = 1;
    // Read after the set-up, so the difference of one below belongs to Save alone.
    const int32_t undoBefore = undo.GetUndoCount();
    EXPECT_TRUE(viewer->Save());
    // The unfinished trigger is taken out of the list and the save still succeeds, with no message
    // box scripted.
    EXPECT_EQ(viewer->InstanceFile->TriggerList.size(), triggers - 1);
    EXPECT_EQ(undo.GetUndoCount(), undoBefore + 1);
    EXPECT_EQ(viewer->PolygonBeingDrawn, 0);
    EXPECT_EQ(viewer->GetCurrentPolygon(), nullptr);
}

TEST_F(ViewerSaveTest, WarningsOpenTheObjectListOnlyWhenAsked) {
    OpenArea("kr_clearing");
    viewer->InstanceFile->ItemList[0]->SetPosition(15.0f, 25.0f, 150.0f);
    // Both calls return true, since a warning does not fail the check. The argument decides
    // whether the object list is opened for it.
    EXPECT_TRUE(viewer->CheckWalkablePlacement(false));
    EXPECT_EQ(viewer->ObjectListWindow, nullptr);
    EXPECT_EQ(viewer->WalkWarnings.size(), 1u);
    EXPECT_TRUE(viewer->CheckWalkablePlacement(true));
    ASSERT_NE(viewer->ObjectListWindow, nullptr);
    EXPECT_TRUE(viewer->ObjectListWindow->Visible());
    viewer->ObjectListWindow->Hide();
}

TEST_F(ViewerSaveTest, AllObjectsOnTheGroundPostNothing) {
    OpenArea("kr_clearing");
    log.Clear();
    // Passing true would open the object list if there were anything to show, so the null window
    // below confirms that nothing was found.
    EXPECT_TRUE(viewer->CheckWalkablePlacement(true));
    EXPECT_TRUE(viewer->WalkErrors.empty());
    EXPECT_TRUE(viewer->WalkWarnings.empty());
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(viewer->ObjectListWindow, nullptr);
}

}  // namespace
