/*
 * Checks the path layer in both directions: program paths are brought to an absolute drive form
 * and matched part by part against the names on disk, and host paths are turned into that form.
 * The tests build folders and files on the host, then name the same place with Win for the
 * program's spelling and Host for the real one. Refused input gives an empty string, with the
 * reason in LastError.
 */
#include "plat/sys/paths.h"

#include <gtest/gtest.h>

#include "plat/sys/directory.h"
#include "plat/sys/error.h"
#include "plat/sys/file.h"
#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

class PathsTest : public SystemTest {};

TEST_F(PathsTest, NormalizesAgainstTheCurrentDirectory) {
    MakeHostFolder("work/sub");
    // Relative inputs below resolve against this folder. "sub\..\..\y" goes to work\sub, back to
    // work, then to its parent, so y lands beside work.
    ASSERT_TRUE(SetCurrentDirectory(Win("work")));
    const std::string cwd = Win("work");
    struct Case {
        const char* input;
        std::string expected;
    };
    // Dots and spaces at the end of a part are dropped, so "b." becomes "b" and "c ." becomes "c".
    // Climbing past the root stays at "Z:\".
    const Case cases[] = {
        {"x.txt", cwd + "\\x.txt"},
        {".\\data\\krvpatch.ini", cwd + "\\data\\krvpatch.ini"},
        {"./data/krvpatch.ini", cwd + "\\data\\krvpatch.ini"},
        {"sub\\..\\..\\y", Win("y")},
        {"..\\..", NormalizePath(Win("work") + "\\..\\..")},
        {"\\tmp\\a", "Z:\\tmp\\a"},
        {"/tmp//a/", "Z:\\tmp\\a"},
        {"Z:\\a\\b.\\c .\\d", "Z:\\a\\b\\c\\d"},
        {"z:\\a\\..\\..\\..", "Z:\\"},
        {"D:\\Game", "D:\\Game"},
        {"Z:\\mixed/sep\\path", "Z:\\mixed\\sep\\path"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.input), c.expected) << c.input;
}

TEST_F(PathsTest, RefusesReservedCharacters) {
    // A colon is refused after the drive part. The last literal is split because "\x01b" would be
    // read as one longer hex escape.
    const char* refused[] = {"a<b", "a>b", "Z:\\a:b", "a\"b", "a|b", "a?b", "a*b", "a\x01" "b"};
    for (const char* name : refused) {
        // Cleared so that the code checked below comes from this call.
        SetLastError(0);
        EXPECT_EQ(NormalizePath(name), "") << name;
        EXPECT_EQ(LastError(), kErrorInvalidName) << name;
        EXPECT_EQ(ToHost(name), "") << name;
    }
}

TEST_F(PathsTest, ConvertsHostPathsToWindowsForm) {
    EXPECT_EQ(FromHost("/"), "Z:\\");
    EXPECT_EQ(FromHost("/home/ann/Documents/"), "Z:\\home\\ann\\Documents");
    EXPECT_EQ(FromHost("/a/./b/../c"), "Z:\\a\\c");
    // Host names are UTF-8; the program sees the ANSI code page.
    EXPECT_EQ(FromHost("/caf\xC3\xA9"), "Z:\\caf\xE9");
    EXPECT_EQ(ToHost("Z:\\caf\xE9"), "/caf\xC3\xA9");
}

TEST_F(PathsTest, ResolvesEachComponentIgnoringCase) {
    WriteHostFile("Data/Models/Chair.MDL", "x");
    WriteHostFile("data2/file.txt", "y");
    struct Case {
        std::string input;
        std::string expectedHost;
    };
    const Case cases[] = {
        {Win("data/models/chair.mdl"), Host("Data/Models/Chair.MDL")},
        {Win("DATA\\MODELS\\CHAIR.mdl"), Host("Data/Models/Chair.MDL")},
        {Win("Data/Models/Chair.MDL"), Host("Data/Models/Chair.MDL")},
        // Missing parts keep the case given, below the part that exists.
        {Win("DATA\\New\\Thing.txt"), Host("Data/New/Thing.txt")},
        {Win("DATA2\\FILE.TXT"), Host("data2/file.txt")},
    };
    for (const Case& c : cases) EXPECT_EQ(ToHost(c.input), c.expectedHost) << c.input;
}

// Needs a host file system that tells case apart, since the three names differ in nothing else.
TEST_F(PathsTest, ExactNameWinsThenFirstInByteOrder) {
    WriteHostFile("module.ifo", "lower");
    WriteHostFile("Module.IFO", "mixed");
    WriteHostFile("MODULE.IFO", "upper");
    EXPECT_EQ(ToHost(Win("module.ifo")), Host("module.ifo"));
    EXPECT_EQ(ToHost(Win("Module.IFO")), Host("Module.IFO"));
    // "MODULE.IFO" < "Module.IFO" < "module.ifo" in byte order.
    EXPECT_EQ(ToHost(Win("module.IFO")), Host("MODULE.IFO"));
}

TEST_F(PathsTest, FoldsCodePageLettersInNames) {
    WriteHostFile("\xC3\x89t\xC3\xA9.txt", "x");  // "Été.txt" on the host
    EXPECT_EQ(ToHost(Win("\xE9T\xC9.TXT")), Host("\xC3\x89t\xC3\xA9.txt"));
}

TEST_F(PathsTest, MapsDrivesThroughThePlatformFile) {
    MakeHostFolder("game/Data");
    WriteHostFile("platform.ini", "[Drives]\r\nD=" + Host("game") + "/\r\n");
    testing::ScopedEnv platform("KRTOOLSET_PLATFORM_INI", Host("platform.ini"));
    // The drive letter and "data" match ignoring case; x.vlt does not exist, so it keeps the case
    // given.
    EXPECT_EQ(ToHost("d:\\data\\x.vlt"), Host("game/Data/x.vlt"));
    SetLastError(0);
    EXPECT_EQ(ToHost("Q:\\x"), "");
    EXPECT_EQ(LastError(), kErrorPathNotFound);
    EXPECT_FALSE(FileExists("Q:\\x"));
}

}  // namespace
}  // namespace plat::sys
