/*
 * Checks the current directory, the documents folder and the program's own path, given as Windows
 * paths and compared with the host's folders. The current directory belongs to the whole process,
 * so a change through the layer shows in the host's view and a change made on the host shows in
 * the layer. Folder names are found ignoring case and reported as they stand on disk.
 */
#include "plat/sys/directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "plat/sys/error.h"
#include "plat/sys/file.h"
#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

class DirectoryTest : public SystemTest {};

TEST_F(DirectoryTest, SetsTheCurrentDirectoryIgnoringCase) {
    MakeHostFolder("Program/Bin");
    ASSERT_TRUE(SetCurrentDirectory(Win("PROGRAM\\bin")));
    EXPECT_EQ(GetCurrentDirectory(), Win("Program\\Bin"));
    EXPECT_EQ(std::filesystem::current_path().string(), Host("Program/Bin"));
    ASSERT_TRUE(SetCurrentDirectory(".."));
    EXPECT_EQ(GetCurrentDirectory(), Win("Program"));

    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectory(Win("Program\\missing")));
    // A missing last name and a missing folder above it give different errors, and neither failure
    // moves the current directory.
    EXPECT_EQ(LastError(), kErrorFileNotFound);
    EXPECT_FALSE(SetCurrentDirectory(Win("none\\missing")));
    EXPECT_EQ(LastError(), kErrorPathNotFound);
    EXPECT_EQ(GetCurrentDirectory(), Win("Program"));
}

TEST_F(DirectoryTest, ScopedDirectoryRestoresTheOldOne) {
    MakeHostFolder("a");
    MakeHostFolder("b");
    ASSERT_TRUE(SetCurrentDirectory(Win("a")));
    {
        // Asks for "B" and gets the folder "b"; leaving the block goes back to "a".
        ScopedCurrentDirectory scoped(Win("B"));
        EXPECT_TRUE(scoped.Ok());
        EXPECT_EQ(GetCurrentDirectory(), Win("b"));
    }
    EXPECT_EQ(GetCurrentDirectory(), Win("a"));
}

TEST_F(DirectoryTest, FollowsAChangeMadeBehindTheLayersBack) {
    MakeHostFolder("elsewhere");
    ASSERT_TRUE(SetCurrentDirectory(Win()));
    // Calls the host directly, so a directory remembered from the last SetCurrentDirectory would
    // be out of date here.
    ASSERT_EQ(chdir(Host("elsewhere").c_str()), 0);
    EXPECT_EQ(GetCurrentDirectory(), Win("elsewhere"));
}

TEST_F(DirectoryTest, DocumentsFolderIsCreatedWhenMissing) {
    {
        testing::ScopedEnv documents("XDG_DOCUMENTS_DIR", Host("xdg/Docs"));
        EXPECT_EQ(DocumentsFolder(), Win("xdg\\Docs"));
        EXPECT_TRUE(DirectoryExists(Win("xdg\\Docs")));
    }
    testing::ScopedEnv documents("XDG_DOCUMENTS_DIR", std::nullopt);
    testing::ScopedEnv home("HOME", Host("home"));
    // Only the home folder is made; Documents below it has to come from the call.
    MakeHostFolder("home");
    EXPECT_EQ(DocumentsFolder(), Win("home\\Documents"));
    EXPECT_TRUE(DirectoryExists(Win("home\\Documents")));
}

TEST_F(DirectoryTest, ProgramFileIsThisExecutable) {
    const std::string program = ProgramFile();
    ASSERT_EQ(program.substr(0, 3), "Z:\\");
    EXPECT_TRUE(FileExists(program));
    // Holds only while the test program's file name contains this text.
    EXPECT_NE(program.find("plat_system_tests"), std::string::npos);
}

}  // namespace
}  // namespace plat::sys
