// The module-wide passes over the instance files of the work folder: the open area on the
// viewer's live file, the others on one temporary file, the save flag, the stop flag, areas
// that throw, file names in another case, refused names and files that are no instance files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/resgff.h"
#include "gitfilefixture.h"
#include "module/area.h"
#include "objects/gitfile.h"
#include "objects/waypointinstance.h"
#include "support/objects/recordinginstancetree.h"
#include "support/objects/testareaviewer.h"

namespace {

// Appends "_seen" to the tag of each file's first waypoint and records the call.
struct Pass {
    // `file` is kept only to compare addresses with the live file or with other calls; the tests
    // never dereference it after the pass, when a temporary file may be gone.
    struct Call {
        std::string area;
        TGITFile* file;
        Scene* scene;
    };
    std::vector<Call> calls;
    // Compared with the lower-cased area name, so it has to be given in lower case.
    std::string throwIn;    // the area whose callback throws
    // Tested for equality with the number of recorded calls, so -1 never matches and the pass runs
    // to its end. Calls add up over passes that share one Pass.
    int stopAfter = -1;     // calls after which the stop flag is set
    // Returned by Run to tell the pass whether the area was modified; the tag is edited either
    // way.
    bool changed = true;

    // Static, so that it converts to the plain callback pointer, with its state arriving through
    // `data`. The call is recorded before anything can throw, which is why an area that fails
    // still appears in Areas().
    static bool Run(void* data, TGITFile* file, CExoStringList*, bool& stop) {
        Pass& pass = *static_cast<Pass*>(data);
        CResRef resRef;
        file->GetAreaResRef(resRef);
        const std::string area = CExoString(resRef).LowerCase().Text();
        pass.calls.push_back({area, file, file->GetScene()});
        // The list is empty when the load mode leaves waypoints out, as kGitLoadEncounters does.
        if (!file->WaypointList.empty()) {
            TKRWaypointInstance* waypoint = file->WaypointList[0]->AsWaypoint();
            waypoint->Tag = waypoint->Tag + CExoString("_seen");
        }
        if (static_cast<int>(pass.calls.size()) == pass.stopAfter) stop = true;
        // Thrown after the tag was edited, so a file saved in spite of the exception would show
        // "_seen" on disk.
        if (area == pass.throwIn) {
            // Two kinds of throw: a handler for std::exception alone would stop the one from area2
            // but let the int from area3 escape.
            if (area == "area2") throw std::runtime_error("callback failed");
            throw 5;  // not an exception class
        }
        return pass.changed;
    }
    // Sorted, so that expectations don't depend on the order in which the pass visits the files.
    std::vector<std::string> Areas() const {
        std::vector<std::string> areas;
        for (const Call& call : calls) areas.push_back(call.area);
        std::sort(areas.begin(), areas.end());
        return areas;
    }
};

// Puts three one-waypoint files on disk and opens area1 in the viewer as well. The live copy is
// tagged "LIVE" while its file still says "WP_area1", so a tag shows which of the two a pass
// worked on.
class GitFilePassTest : public krtest::GitFileTest {
protected:
    void SetUp() override {
        krtest::GitFileTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so it has to be
        // checked here.
        if (HasFatalFailure()) return;
        for (const char* name : {"area1", "area2", "area3"}) WriteArea(name, std::string("WP_") + name);
        // The files were written behind the resource manager's back; the scan comes before Load
        // looks up area1.
        Rescan();
        area = std::make_unique<TArea>(nullptr, 2, 2, nullptr);
        area->ResRef = CResRef("area1");
        live = std::make_unique<TGITFile>(&viewer, nullptr);
        live->Load(CExoString("area1"));
        ASSERT_EQ(live->WaypointList.size(), 1u);
        live->WaypointList[0]->AsWaypoint()->Tag = CExoString("LIVE");
        viewer.Attach(live.get(), area.get());
        tree.viewer = &viewer;
    }
    void TearDown() override {
        // The viewer was given raw pointers to both objects, so it lets go of them before they are
        // destroyed.
        viewer.Attach(nullptr, nullptr);
        live.reset();
        area.reset();
        krtest::GitFileTest::TearDown();
    }

    // An instance file of one waypoint, written as "work/<file>.git".
    void WriteArea(const std::string& file, const std::string& tag) {
        CResGFF git;
        CResStruct top;
        ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
        CResList list;
        CResStruct element;
        ASSERT_TRUE(git.AddList(&list, &top, "WaypointList"));
        ASSERT_TRUE(git.AddListElement(&element, &list, 5));
        git.SetString(&element, CExoString(tag.c_str()), "Tag");
        ASSERT_TRUE(git.WriteFile(WorkPath(file + ".git").c_str()));
    }
    // The first waypoint's tag in the area's instance file on disk.
    std::string TagOnDisk(const std::string& name) {
        auto git = OpenWritten(name, TGITFile::kInstanceType, "GIT ");
        const std::vector<std::string> tags = krtest::DumpList(*git, "WaypointList", "Tag").texts;
        return tags.empty() ? std::string("<none>") : tags[0];
    }
    std::string LiveTag() const { return live->WaypointList[0]->AsWaypoint()->Tag.Text(); }

    krtest::RecordingInstanceTree tree;
    // Declared before `live`, which is built with its address, and so destroyed after it.
    krtest::TestAreaViewer viewer;
    std::unique_ptr<TArea> area;
    std::unique_ptr<TGITFile> live;
};

// With the save flag off, area1 goes from "LIVE" to "LIVE_seen" both in memory and on disk, while
// area2 and area3 keep their old tags on disk although Run reports a change for them too.
TEST_F(GitFilePassTest, OpenAreaRunsOnTheLiveFileAndIsSavedWithoutTheSaveFlag) {
    Pass pass;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, false, &Pass::Run, &pass);
    EXPECT_EQ(pass.Areas(), (std::vector<std::string>{"area1", "area2", "area3"}));
    TGITFile* temporary = nullptr;
    for (const Pass::Call& call : pass.calls) {
        EXPECT_EQ(call.scene, nullptr) << call.area;
        if (call.area == "area1") {
            EXPECT_EQ(call.file, live.get());
            continue;
        }
        EXPECT_NE(call.file, live.get());
        // One temporary file serves every other area.
        if (temporary == nullptr) temporary = call.file;
        EXPECT_EQ(call.file, temporary);
    }
    EXPECT_EQ(LiveTag(), "LIVE_seen");
    EXPECT_EQ(TagOnDisk("area1"), "LIVE_seen");
    EXPECT_EQ(TagOnDisk("area2"), "WP_area2");
    EXPECT_EQ(TagOnDisk("area3"), "WP_area3");
}

TEST_F(GitFilePassTest, SaveFlagWritesChangedAreasAndAnAreaThatThrowsIsGivenUp) {
    // Both are tried because the visiting order is open: in at least one round the thrower is not
    // the last area, so the pass must carry on after it.
    for (const char* thrower : {"area2", "area3"}) {
        SCOPED_TRACE(thrower);
        // The round before left "_seen" in one of these files; without fresh copies the tags would
        // carry over.
        for (const char* name : {"area2", "area3"}) WriteArea(name, std::string("WP_") + name);
        Rescan();
        Pass pass;
        pass.throwIn = thrower;
        TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, &Pass::Run, &pass);
        EXPECT_EQ(pass.Areas(), (std::vector<std::string>{"area1", "area2", "area3"}));
        const bool second = std::string(thrower) == "area2";
        EXPECT_EQ(TagOnDisk("area2"), second ? "WP_area2" : "WP_area2_seen");
        EXPECT_EQ(TagOnDisk("area3"), second ? "WP_area3_seen" : "WP_area3");
    }
    // Unchanged areas are not written.
    for (const char* name : {"area2", "area3"}) WriteArea(name, std::string("WP_") + name);
    Rescan();
    Pass unchanged;
    // Run still appends "_seen" in memory, but its false result must keep that from reaching the
    // disk.
    unchanged.changed = false;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, &Pass::Run, &unchanged);
    EXPECT_EQ(TagOnDisk("area2"), "WP_area2");
    EXPECT_EQ(TagOnDisk("area3"), "WP_area3");
}

TEST_F(GitFilePassTest, StopFlagEndsThePassAfterThatArea) {
    Pass pass;
    pass.stopAfter = 1;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, &Pass::Run, &pass);
    EXPECT_EQ(pass.calls.size(), 1u);
    // With the first call left in place, the second pass would reach a count of 2 after a single
    // area, and the check below would pass without proving anything.
    pass.calls.clear();
    pass.stopAfter = 2;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, &Pass::Run, &pass);
    EXPECT_EQ(pass.calls.size(), 2u);
}

TEST_F(GitFilePassTest, AFileNamedInAnotherCaseIsTheOpenArea) {
    area->ResRef = CResRef("AREA1");
    Pass pass;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, false, &Pass::Run, &pass);
    ASSERT_EQ(pass.calls.size(), 3u);
    // Exactly one of the three calls may get the live file: 0 would mean area1 was loaded from
    // disk, more than 1 that it stood in for another area.
    int onLive = 0;
    for (const Pass::Call& call : pass.calls) onLive += call.file == live.get() ? 1 : 0;
    EXPECT_EQ(onLive, 1);
    EXPECT_EQ(TagOnDisk("area1"), "LIVE_seen");
}

TEST_F(GitFilePassTest, PartialModesPassTheOtherListsThrough) {
    Pass pass;
    TGITFile::ProcessGitFiles(kGitLoadEncounters, nullptr, true, &Pass::Run, &pass);
    // The waypoints were passed through: the callback saw none and the files keep theirs.
    EXPECT_EQ(TagOnDisk("area2"), "WP_area2");
    EXPECT_EQ(TagOnDisk("area3"), "WP_area3");
}

TEST_F(GitFilePassTest, OneAreaByResRefAndRefusedNames) {
    Pass pass;
    TGITFile::ProcessGitFile(CResRef("area2"), kGitLoadAll, nullptr, true, &Pass::Run, &pass);
    ASSERT_EQ(pass.calls.size(), 1u);
    EXPECT_NE(pass.calls[0].file, live.get());
    EXPECT_EQ(TagOnDisk("area2"), "WP_area2_seen");
    // The existing file is replaced whatever the case of its name.
    EXPECT_FALSE(temp.Exists("work/area2.GIT"));

    pass.calls.clear();
    // The differing case must still lead to the live file, which is saved here with the save flag
    // off.
    TGITFile::ProcessGitFile(CResRef("Area1"), kGitLoadAll, nullptr, false, &Pass::Run, &pass);
    ASSERT_EQ(pass.calls.size(), 1u);
    EXPECT_EQ(pass.calls[0].file, live.get());
    EXPECT_EQ(TagOnDisk("area1"), "LIVE_seen");

    // Names that would reach outside the work folder, or name nothing.
    temp.CreateFolder("outside");
    pass.calls.clear();
    // Three of these end in "area2", an existing file, so code that merely stripped the path would
    // run the callback and fail the check on `calls`.
    for (const char* name : {"../outside/x", "..\\area2", "sub/area2", "c:area2", "..", ""}) {
        SCOPED_TRACE(name);
        TGITFile::ProcessGitFile(CResRef(name), kGitLoadAll, nullptr, true, &Pass::Run, &pass);
    }
    EXPECT_TRUE(pass.calls.empty());
    EXPECT_FALSE(temp.Exists("outside/x.git"));
    EXPECT_FALSE(temp.Exists("x.git"));

    // An exception from the callback gives the area up.
    pass.throwIn = "area3";
    // Run throws an int here, after editing the tag, and the save flag is on; the old tag on disk
    // shows that nothing was written.
    TGITFile::ProcessGitFile(CResRef("area3"), kGitLoadAll, nullptr, true, &Pass::Run, &pass);
    EXPECT_EQ(TagOnDisk("area3"), "WP_area3");
}

TEST_F(GitFilePassTest, FilesThatAreNoInstanceFilesAreNeitherCrashedOnNorOverwritten) {
    temp.WriteFile("work/junk.git", "not a GFF file");
    // A folder whose name ends like an instance file: it must not be opened as one, nor its
    // contents taken for an area.
    temp.CreateFolder("work/folder.git");
    temp.WriteFile("work/folder.git/inner.git", "x");
    Rescan();
    Pass pass;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, &Pass::Run, &pass);
    EXPECT_EQ(temp.ReadFile("work/junk.git"), "not a GFF file");
    EXPECT_FALSE(temp.Exists("work/junk.gic"));
    EXPECT_EQ(temp.ReadFile("work/folder.git/inner.git"), "x");
    std::vector<std::string> areas = pass.Areas();
    EXPECT_EQ(std::count(areas.begin(), areas.end(), "inner"), 0);
}

TEST_F(GitFilePassTest, NothingRunsWithoutAWorkFolderOrACallback) {
    Pass pass;
    // No callback means nothing could be recorded in any case, so this call checks only that a
    // null pointer is tolerated.
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, nullptr, &pass);
    // Both entry points find the work folder through this alias; area2.git itself is still on disk
    // when they are called.
    base->Aliases->RemoveAlias(CExoString("WORKTEMP"));
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, &Pass::Run, &pass);
    TGITFile::ProcessGitFile(CResRef("area2"), kGitLoadAll, nullptr, true, &Pass::Run, &pass);
    EXPECT_TRUE(pass.calls.empty());
}

TEST_F(GitFilePassTest, WithoutAMainWindowEveryAreaIsLoaded) {
    // The passes reach the open area through the tree's viewer. Without it area1 is read from disk
    // like the others, and with the save flag off its file keeps "WP_area1", although `live` still
    // exists.
    tree.viewer = nullptr;
    Pass pass;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, false, &Pass::Run, &pass);
    EXPECT_EQ(pass.Areas(), (std::vector<std::string>{"area1", "area2", "area3"}));
    for (const Pass::Call& call : pass.calls) EXPECT_NE(call.file, live.get());
    EXPECT_EQ(TagOnDisk("area1"), "WP_area1");
}

}  // namespace
