// Taking areas out of the open module: list entries, entry area, files and the refusal of
// names that are no resource names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "module/module.h"
#include "moduletestkit.h"
#include "services/tlkstrings.h"

namespace {

using krtest::TextOf;

constexpr const char* kRefusal =
    "The area %s was taken out of the module, but none of its files was deleted: the name is not a resource name.";

class DeleteAreaTest : public krtest::ModuleModelTest {
protected:
    void SetUp() override {
        ModuleModelTest::SetUp();
        if (HasFatalFailure()) return;
        g_pTlkTable = OpenTalkTable({{113300, kRefusal}});
    }

    // The work directory `folder` with the list, entry area and files, opened as the module.
    void Open(TModule& module, const std::string& folder, const std::vector<std::string>& areas,
              const std::optional<std::string>& entry, const std::vector<std::string>& files) {
        krtest::ModuleInfoFields fields;
        fields.areas = areas;
        fields.entryArea = entry;
        std::map<std::string, std::string> contents;
        for (const std::string& file : files) contents[file] = "bytes of " + file;
        WriteWorkDirectory(folder, fields, contents);
        ASSERT_EQ(module.OpenDirectory(CExoString(temp.PathOf(folder).c_str())), kModuleOk);
        // The reader drops repeated names; the list may still come to hold them.
        module.ModuleInfo->Areas.clear();
        for (const std::string& area : areas) module.ModuleInfo->Areas.push_back(std::make_unique<CResRef>(area.c_str()));
    }

    static std::vector<std::string> AreaList(const TModule& module) {
        std::vector<std::string> names;
        for (const auto& area : module.ModuleInfo->Areas) names.push_back(TextOf(area->CopyToString()));
        return names;
    }
};

struct DeleteCase {
    const char* label;
    std::vector<std::string> areas;
    std::optional<std::string> entry;
    std::vector<std::string> files;  // in the work directory
    const char* name;
    std::vector<std::string> areasAfter;
    std::string entryAfter;
    std::vector<std::string> filesLeft;  // the rest of `files` must be gone
};

TEST_F(DeleteAreaTest, EntriesFilesAndTheEntryAreaGoTogether) {
    const std::vector<std::string> threeAreas = {"a.are", "a.git", "a.gic", "b.are", "b.git", "b.gic",
                                                 "c.are", "c.git", "c.gic"};
    const DeleteCase cases[] = {
        {"a middle entry", {"a", "b", "c"}, "a", threeAreas, "b", {"a", "c"}, "a",
         {"a.are", "a.git", "a.gic", "c.are", "c.git", "c.gic"}},
        {"the last entry", {"a", "b", "c"}, "a", threeAreas, "c", {"a", "b"}, "a",
         {"a.are", "a.git", "a.gic", "b.are", "b.git", "b.gic"}},
        {"the entry area", {"a", "b", "c"}, "b", threeAreas, "b", {"a", "c"}, "",
         {"a.are", "a.git", "a.gic", "c.are", "c.git", "c.gic"}},
        // Files written by other tools in other letter cases are found; the list name too.
        {"another letter case", {"kr_Area", "other"}, "KR_AREA",
         {"KR_Area.ARE", "kr_area.GIT", "Kr_Area.gic", "other.are"}, "kr_area", {"other"}, "", {"other.are"}},
        {"an empty list", {}, "a", {"a.are", "a.git", "a.gic"}, "a", {}, "a", {"a.are", "a.git", "a.gic"}},
        {"a missing comment file", {"a", "b"}, "a", {"a.are", "b.are", "b.git"}, "b", {"a"}, "a", {"a.are"}},
        // Every match goes, duplicates and case variants alike.
        {"duplicates", {"b", "a", "B", "b"}, "B", {"a.are", "b.are", "b.git", "b.gic"}, "b", {"a"}, "", {"a.are"}},
        // Names are compared on 16 characters, as the list holds them.
        {"a name over 16 characters", {"kr_a_very_long_area", "a"}, "a",
         {"kr_a_very_long_a.are", "kr_a_very_long_a.git", "a.are"}, "KR_A_VERY_LONG_AREA_TOO", {"a"}, "a",
         {"a.are"}},
        {"no match", {"a", "b"}, "b", {"a.are", "b.are"}, "c", {"a", "b"}, "b", {"a.are", "b.are"}},
    };
    int n = 0;
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = "work/delete" + std::to_string(n++);
        TModule module;
        Open(module, folder, c.areas, c.entry, c.files);
        if (HasFatalFailure()) return;
        module.DeleteArea(CResRef(c.name));
        EXPECT_EQ(AreaList(module), c.areasAfter);
        EXPECT_EQ(TextOf(module.ModuleInfo->EntryArea.CopyToString()), c.entryAfter);
        for (const std::string& file : c.files) {
            const bool left = std::find(c.filesLeft.begin(), c.filesLeft.end(), file) != c.filesLeft.end();
            EXPECT_EQ(temp.Exists(folder + "/" + file), left) << file;
        }
        EXPECT_TRUE(temp.Exists(folder + "/Module.IFO"));
        EXPECT_EQ(MessageLines(), "");
    }
}

TEST_F(DeleteAreaTest, ANameThatIsNoResourceNameLeavesItsEntryButDeletesNoFile) {
    // Files beside the work directory that "..\outside" would name.
    for (const char* file : {"work/outside.are", "work/outside.git", "work/outside.gic"}) temp.WriteFile(file, "keep");
    for (const char* name : {"..\\outside", "a:outside", "a/outside"}) {
        SCOPED_TRACE(name);
        TModule module;
        Open(module, "work/areas", {"a", name}, name, {"a.are"});
        if (HasFatalFailure()) return;
        module.DeleteArea(CResRef(name));
        EXPECT_EQ(AreaList(module), std::vector<std::string>{"a"});
        EXPECT_TRUE(module.ModuleInfo->EntryArea.IsEmpty());
        for (const char* file : {"work/outside.are", "work/outside.git", "work/outside.gic", "work/areas/a.are"})
            EXPECT_TRUE(temp.Exists(file)) << file;
        std::string expected = kRefusal;
        expected.replace(expected.find("%s"), 2, name);
        EXPECT_EQ(MessageLines(), expected + "\r\n");
        messages.Clear();
    }
}

TEST_F(DeleteAreaTest, TheWorkDirectoryIsRescannedWhetherOrNotAnythingMatched) {
    TModule module;
    Open(module, "work/areas", {"a"}, "a", {"a.are"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(resman->Exists(CResRef("a"), 2012));
    // A file another tool put into the work directory is seen after the call.
    temp.WriteFile("work/areas/late.are", "late");
    ASSERT_FALSE(resman->Exists(CResRef("late"), 2012));
    module.DeleteArea(CResRef("nothing"));
    EXPECT_TRUE(resman->Exists(CResRef("late"), 2012));
    module.DeleteArea(CResRef("a"));
    EXPECT_FALSE(resman->Exists(CResRef("a"), 2012));
    EXPECT_EQ(AreaList(module), std::vector<std::string>{});
}

}  // namespace
