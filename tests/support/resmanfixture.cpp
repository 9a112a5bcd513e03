/*
 * Sets up a resource manager over a temporary folder tree and writes the key sets, encapsulated
 * files and loose files it can read. SetUp registers the aliases before creating the manager, and
 * TearDown destroys it before the base fixture is taken down.
 */
#include "support/resmanfixture.h"

#include "exobase/exoaliaslist.h"

namespace krtest {

namespace {

struct AliasFolder {
    const char* alias;
    const char* folder;
};

constexpr AliasFolder kAliasFolders[] = {
    {"HD0INSTALL", "install"},           {"HD0LOCINSTALL", "install/loc"},
    {"OVERRIDEINSTALL", "install/override"}, {"OVERRIDE", "user/override"},
    {"HAK", "user/hak"},                 {"MODULES", "user/modules"},
    {"LOGS", "user/logs"},               {"WORKTEMP", "work"},
};

}  // namespace

void ResManTest::SetUp() {
    ExoBaseTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it must be checked
    // here before going on.
    if (HasFatalFailure()) return;
    for (const AliasFolder& entry : kAliasFolders) AddFolderAlias(entry.alias, entry.folder);
    ASSERT_EQ(g_pExoResMan, nullptr) << "a resource manager outlived its test";
    resman = std::make_unique<CExoResMan>();
}

void ResManTest::TearDown() {
    resman.reset();
    ExoBaseTest::TearDown();
}

// Each archive goes to the root plus its own name: "a.vlt" under "install" is written to
// "install/a.vlt".
void ResManTest::WriteKeySet(const std::string& keyFile, const std::vector<ArchiveContents>& archives,
                             const std::string& archiveRoot) {
    KeySetFiles files = BuildKeySet(archives);
    temp.WriteFile(keyFile, files.key);
    for (const auto& [name, bytes] : files.archives) temp.WriteFile(archiveRoot + "/" + name, bytes);
}

void ResManTest::WriteEncapsulated(const std::string& file, const ErfContents& contents) {
    temp.WriteFile(file, WriteEncapsulatedFile(contents));
}

void ResManTest::WriteLoose(const std::string& file, const std::string& bytes) { temp.WriteFile(file, bytes); }

}  // namespace krtest
