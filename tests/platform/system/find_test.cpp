/*
 * Checks the file search: which names a pattern matches, in what order, and with which sizes and
 * attributes. The fixture builds one folder tree that most tests list through a helper, which
 * turns the entries into plain names for comparing. A search has three outcomes that callers must
 * tell apart: entries, an empty list when nothing matches, and no value when the folder itself
 * cannot be searched. Patterns match ignoring case, while results show names as they stand on
 * disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "plat/sys/error.h"
#include "plat/sys/file.h"
#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;
using Names = std::vector<std::string>;

class FindTest : public SystemTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the tree is made with its helpers.
        SystemTest::SetUp();
        MakeHostFolder("tree/Sub");
        MakeHostFolder("tree/.git");
        MakeHostFolder("tree/Empty.2da");  // a folder that looks like a file of the type
        MakeHostFolder("empty");
        for (const char* name : {"b.2da", "A.2da", "a.2DA", "Chair.MDL", "readme", "x.2dab", ".hidden.2da"})
            WriteHostFile(std::string("tree/") + name, "x");
    }

    // Folders get a trailing slash, so one named like a file stands out. The default has each
    // include bit set and so leaves nothing out. A search without a value fails the test and then
    // gives an empty list, so it cannot pass for "no match".
    std::vector<std::string> List(const std::string& pattern, uint32_t include = ~0u) {
        Names names;
        auto found = FindFiles(pattern, include);
        EXPECT_TRUE(found.has_value()) << pattern;
        if (found) {
            for (const FindEntry& entry : *found) names.push_back(entry.name + (entry.IsDirectory() ? "/" : ""));
        }
        return names;
    }
};



TEST_F(FindTest, MasksMatchIgnoringCaseInAFixedOrder) {
    struct Case {
        const char* pattern;
        Names expected;
    };
    // The expected order is "." and ".." first and then by name ignoring case, so "Chair.MDL"
    // stands between "b.2da" and "Empty.2da". "*.*" also takes names without a dot, "*." takes
    // only those without an extension, and "*.2da" does not take the longer "x.2dab".
    const Case cases[] = {
        {"TREE\\*", {"./", "../", ".git/", ".hidden.2da", "A.2da", "a.2DA", "b.2da", "Chair.MDL", "Empty.2da/",
                     "readme", "Sub/", "x.2dab"}},
        {"tree\\*.*", {"./", "../", ".git/", ".hidden.2da", "A.2da", "a.2DA", "b.2da", "Chair.MDL", "Empty.2da/",
                       "readme", "Sub/", "x.2dab"}},
        {"tree/*.2da", {".hidden.2da", "A.2da", "a.2DA", "b.2da", "Empty.2da/"}},
        {"tree\\*.mdl", {"Chair.MDL"}},
        {"tree\\?.2DA", {"A.2da", "a.2DA", "b.2da"}},
        {"tree\\*.", {"./", "../", "readme", "Sub/"}},
        {"tree\\chair.mdl", {"Chair.MDL"}},
        {"tree\\*.ncs", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(List(Win(c.pattern)), c.expected) << c.pattern;
}

TEST_F(FindTest, HiddenAndFolderEntriesNeedTheirBit) {
    // Neither the hidden nor the folder bit is given, so ".hidden.2da" and the folder "Empty.2da"
    // drop out.
    EXPECT_EQ(List(Win("tree\\*.2da"), kAttrArchive), (Names{"A.2da", "a.2DA", "b.2da"}));
    // The folder bit adds folders to the plain files and does not replace them. ".git" is still
    // missing because it is hidden as well and needs both bits.
    EXPECT_EQ(List(Win("tree\\*"), kAttrDirectory), (Names{"./", "../", "A.2da", "a.2DA", "b.2da", "Chair.MDL",
                                                             "Empty.2da/", "readme", "Sub/", "x.2dab"}));
}

TEST_F(FindTest, TellsAnEmptyResultFromAMissingFolder) {
    // An empty folder still has "." and "..".
    EXPECT_EQ(List(Win("EMPTY\\*")), (Names{"./", "../"}));
    SetLastError(0);
    // The folder exists but nothing matches: the list is empty, yet the last error is set.
    EXPECT_EQ(List(Win("empty\\*.2da")), Names{});
    EXPECT_EQ(LastError(), kErrorFileNotFound);
    SetLastError(0);
    EXPECT_FALSE(FindFiles(Win("missing\\*")).has_value());
    EXPECT_EQ(LastError(), kErrorPathNotFound);
    // "readme" is a file, so it cannot be searched as a folder.
    EXPECT_FALSE(FindFiles(Win("tree\\readme\\*")).has_value());
}

TEST_F(FindTest, EntriesCarrySizesAndAttributes) {
    WriteHostFile("sized/Five.bin", "12345");
    auto found = FindFiles(Win("sized\\five.BIN"));
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().name, "Five.bin");
    EXPECT_EQ(found->front().size, 5u);
    EXPECT_EQ(found->front().attributes, kAttrArchive);
}

TEST_F(FindTest, SymbolicLinksAreMarkedBesideTheirTargetsAttributes) {
    WriteHostFile("links/file.txt", "x");
    std::filesystem::create_symlink("file.txt", Host("links/tofile"));
    // This link names its target by a full path and the others by a relative one.
    std::filesystem::create_symlink(Host("tree"), Host("links/tofolder"));
    std::filesystem::create_symlink("nowhere", Host("links/broken"));
    auto found = FindFiles(Win("links\\*.*"));
    ASSERT_TRUE(found.has_value());
    std::map<std::string, uint32_t> attributes;
    for (const FindEntry& entry : *found) attributes[entry.name] = entry.attributes;
    // Looking up a name that was not found gives 0, which none of the expected values equals, so a
    // missing entry fails here too.
    EXPECT_EQ(attributes["file.txt"], kAttrArchive);
    EXPECT_EQ(attributes["tofile"], kAttrArchive | kAttrReparsePoint);
    EXPECT_EQ(attributes["tofolder"], kAttrDirectory | kAttrReparsePoint);
    EXPECT_EQ(attributes["broken"], kAttrArchive | kAttrReparsePoint);
}

TEST_F(FindTest, RelativePatternsUseTheCurrentDirectory) {
    ASSERT_TRUE(SetCurrentDirectory(Win("tree")));
    EXPECT_EQ(List("*.mdl"), Names{"Chair.MDL"});
    // Steps into Sub and back out again, so the search ends up in the current directory itself.
    EXPECT_EQ(List("sub\\..\\*.MDL"), Names{"Chair.MDL"});
}

}  // namespace
}  // namespace plat::sys
