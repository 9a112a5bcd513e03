// What a Build writes into the sample module's work folder: nothing at all when it compiles
// nothing new and moves no recalculated value, a recalculated creature blueprint with a portrait
// name that has no row of the table, and a line for each resource the next save leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "frame/frame.h"
#include "services/tlkstrings.h"
#include "module/module.h"
#include "modulefixture.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "support/verifylines.h"
#include "verify/verifymodule.h"

namespace {

namespace fs = std::filesystem;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class BuildWritesTest : public krtest::ModuleFrameTest {
protected:
    // The Build dialog as the Build Module command shows it, every box ticked but the spell
    // check's; the result lines.
    std::vector<std::string> Build() {
        std::vector<std::string> lines;
        ModalScript script;
        script.Form("TdlgVerifyModule", Match::Any(), [&](plat::ui::TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgVerifyModule&>(form);
            for (int i = 0; i < kVerifyBoxCount; ++i)
                if (i != kBoxAdvanced) dialog.Box(static_cast<VerifyBox>(i))->SetChecked(true);
            dialog.xbSpellCheck->SetChecked(false);
            d.Click(dialog.bVerify);
            lines = krtest::VerifyLines(dialog);
            d.Click(dialog.bDone);
        });
        TdlgVerifyModule dialog(frame, true, frame->Module->ModuleInfo.get());
        dialog.ShowModal();
        script.VerifyAllUsed();
        return lines;
    }
    std::string WorkFolder() const { return plat::sys::ToHost(frame->Module->WorkDirectory.Text()); }
    void Rescan() { g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:")); }

    struct FileState {
        std::string bytes;
        fs::file_time_type time;
        bool operator==(const FileState&) const = default;
    };
    // Every file under the work folder, by its path there.
    std::map<std::string, FileState> WorkFiles() const {
        std::map<std::string, FileState> files;
        const fs::path root = WorkFolder();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[fs::relative(entry.path(), root).string()] = FileState{bytes.str(), entry.last_write_time()};
        }
        return files;
    }
    static bool Lists(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

// The first Build compiles the scripts that had no compiled form and recalculates what moved;
// the second has nothing to make: not one file's bytes or time changes, none comes or goes, and
// the module stays unmarked.
TEST_F(BuildWritesTest, ABuildThatChangesNothingLeavesEveryFileAndTheMarkAlone) {
    StartShownWithSampleModule();
    Build();
    frame->SetModuleModified(0);
    const std::map<std::string, FileState> before = WorkFiles();
    ASSERT_FALSE(before.empty());
    Build();
    const std::map<std::string, FileState> after = WorkFiles();
    for (const auto& [name, state] : before) {
        const auto found = after.find(name);
        ASSERT_NE(found, after.end()) << name << " went";
        EXPECT_EQ(found->second.bytes, state.bytes) << name;
        EXPECT_EQ(found->second.time, state.time) << name << " was written again";
    }
    for (const auto& [name, state] : after) EXPECT_TRUE(before.count(name)) << name << " came";
    EXPECT_EQ(frame->Modified, 0) << "a Build that changed nothing marked the module";
}

// The guard names a portrait of custom content, which has no row of the portraits table. A Build
// that moves its rating writes it, and the name stays: the next Build still finds it missing.
TEST_F(BuildWritesTest, ARecalculatedCreatureKeepsAPortraitWithoutARow) {
    StartShownWithSampleModule();
    const std::string guard = WorkFolder() + "/kr_dep_guard.utc";
    {
        CResGFF gff(2027, "UTC ", CResRef("kr_dep_guard"));
        CResStruct top;
        ASSERT_TRUE(gff.IsLoaded() && gff.GetTopLevelStruct(&top));
        ASSERT_TRUE(gff.SetFloat(&top, 99.0f, "ChallengeRating"));
        ASSERT_TRUE(gff.WriteFile(guard.c_str()));
    }
    Rescan();
    const std::string missing = "kr_dep_guard.utc names po_kr_lostface";
    EXPECT_TRUE(Lists(Build(), missing));
    Rescan();
    CResGFF written(2027, "UTC ", CResRef("kr_dep_guard"));
    CResStruct top;
    ASSERT_TRUE(written.IsLoaded() && written.GetTopLevelStruct(&top));
    bool found = false;
    EXPECT_NE(written.GetFloat(&top, "ChallengeRating", found, 99.0f), 99.0f) << "the rating was not recalculated";
    EXPECT_EQ(written.GetResRef(&top, "Portrait", found), CResRef("po_kr_lostface"));
    EXPECT_TRUE(found);
    EXPECT_EQ(written.GetWord(&top, "PortraitId", found, 1), 0);
    frame->SetModuleModified(0);
    EXPECT_TRUE(Lists(Build(), missing));
    frame->SetModuleModified(0);
}

// A resource of a type the module file does not pack would be dropped by the next save: the Build
// names it, with its name and type to act on. A conversation's timed backup is no such resource.
TEST_F(BuildWritesTest, ABuildNamesTheResourcesTheNextSaveLeavesOut) {
    StartShownWithSampleModule();
    for (const char* name : {"kr_bw_oldkin.btc", "kr_bw_talk.bak"}) {
        std::ofstream out(WorkFolder() + "/" + name, std::ios::binary);
        out << "GFF body";
    }
    Rescan();
    const std::vector<std::string> lines = Build();
    const std::string line = FormatTlkString(113318, "kr_bw_oldkin.btc").Text();
    EXPECT_NE(std::find(lines.begin(), lines.end(), line + " {1 kr_bw_oldkin 2026 -1}"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(Lists(lines, "kr_bw_talk")) << ::testing::PrintToString(lines);
    frame->SetModuleModified(0);
}

}  // namespace
