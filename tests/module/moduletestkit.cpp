/*
 * Surrounds each module test with the global services that module code reads: clock, talk table,
 * message queue and installed expansions. SetUp points those globals at members of the fixture,
 * and TearDown detaches them before the members are destroyed. Queue lines end up in a string list
 * that MessageLines returns as text. LoadGff reads files through the resource manager from
 * uniquely named copies.
 */
#include "moduletestkit.h"

#include <fstream>
#include <sstream>

#include "module/expansions.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/fakes.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

namespace krtest {

void ModuleModelTest::SetUp() {
    ModuleTest::SetUp();
    if (HasFatalFailure()) return;
    plat::sys::SetClockSource(&clock);
    g_pTlkTable = OpenTalkTable({{2291, "Commoner"}, {2379, "Could not open the file %s."}, {8129, "Could not write %s."},
                                 {10315, "MODULE001"}, {10337, "Loading module"}, {25217, "Merchant"}, {53124, "Saving module"},
                                 {66723, "Expansion %d"}, {67140, "Player"}, {67141, "Hostile"},
                                 {67144, "Defender"}, {113310, "%s was left out of the module file."}});
    queue.AddStringList(&messages);
    ToolsetGlobals.MessageQueue = &queue;
    // Two expansion bits, 1 and 2, count as installed.
    InstalledExpansions = 3;
}

void ModuleModelTest::TearDown() {
    ToolsetGlobals.MessageQueue = nullptr;
    g_pTlkTable = nullptr;
    InstalledExpansions = 0;
    // The clock is a member of this fixture, so the global source must stop pointing at it before
    // it is destroyed.
    plat::sys::SetClockSource(&plat::testkit::Clock());
    ModuleTest::TearDown();
}

std::string ModuleModelTest::MessageLines() const { return plat::rtl::ToAnsi(messages.Text()); }

std::string ModuleModelTest::Host(const std::string& path) { return plat::sys::ToHost(path); }

// A file that cannot be opened gives an empty string, so callers check for that.
std::string ModuleModelTest::ReadHost(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::unique_ptr<CResGFF> ModuleModelTest::LoadGff(const std::string& relativeFile, uint16_t type,
                                                  const char* fileType) {
    const std::string alias = "GFFCOPY" + std::to_string(++loadedCopies);
    const std::string folder = "gffcopies/" + std::to_string(loadedCopies);
    AddFolderAlias(alias, folder);
    const size_t slash = relativeFile.find_last_of('/');
    const std::string name = slash == std::string::npos ? relativeFile : relativeFile.substr(slash + 1);
    // A name of its own: a resource object bound to the original name may move to the copy.
    const std::string stem = "gffcopy" + std::to_string(loadedCopies);
    // The first copy of "a/b.fac" becomes "gffcopies/1/gffcopy1.fac". The file name needs an
    // extension, because substr throws when no dot is found.
    temp.WriteFile(folder + "/" + stem + name.substr(name.find_last_of('.')), temp.ReadFile(relativeFile));
    EXPECT_TRUE(resman->AddResourceDirectory(CExoString((alias + ":").c_str())));
    return std::make_unique<CResGFF>(type, fileType, CResRef(stem.c_str()));
}

}  // namespace krtest
