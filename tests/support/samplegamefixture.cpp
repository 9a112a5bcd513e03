/*
 * Gives each test its own copy of the built sample game and user template and points the game's
 * folder aliases at it, so a test may change files freely.
 */
#include "support/samplegamefixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace krtest {

namespace fs = std::filesystem;

void SampleGameTest::SetUp() {
    install = folder.MakeSubfolder("install");
    user = folder.HostPath() + "/user";
    const fs::path built(KR_SAMPLEGAME_DIR);
    // A fatal failure here returns before anything is copied, and GoogleTest then skips the test
    // body.
    ASSERT_TRUE(fs::is_directory(built / "data")) << "the sample game is not built";
    for (const auto& entry : fs::directory_iterator(built)) {
        if (entry.path().filename() == "bin") continue;
        fs::copy(entry.path(), fs::path(install) / entry.path().filename(), fs::copy_options::recursive);
    }
    fs::copy(KR_SAMPLEUSER_DIR, user, fs::copy_options::recursive);
    services.AddFolderAlias("HD0INSTALL", install);
    services.AddFolderAlias("HD0LOCINSTALL", install);
    services.AddFolderAlias("OVERRIDEINSTALL", install + "/ovr");
    services.AddFolderAlias("HD0", user);
    services.AddFolderAlias("PATCH", user + "/patch");
}

std::string ReadTextFile(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    std::ostringstream text;
    // For an unopened or empty file this only sets failbit on `text`, so both give "".
    text << file.rdbuf();
    return text.str();
}

}  // namespace krtest
