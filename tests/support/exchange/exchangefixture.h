// Two modules of the sample user folder side by side: kr_sample.mod unpacked into "work" (the
// work directory "WORKTEMP") and kr_crossing.mod into "crossing", beside a folder "game" that
// stands for the game data with a standard script and the item of the sample chest. The sample
// talk table is open, the message queue collects its lines, and packages with chosen contents
// and export information are built with the product's own writers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exobase/tlktable.h"
#include "plat/rtl/strings.h"
#include "services/messagequeue.h"
#include "support/modulefixture.h"

namespace krtest {

// The export information a fixture package carries.
struct PackageInfo {
    std::string minGameVersion = "1.77";
    uint16_t expansions = 0;
    std::string comments;
    std::vector<std::pair<std::string, uint16_t>> top, dependencies, missing;
};

// One resource of a package built key by key (any name, also one no file could have).
struct PackageEntry {
    std::string name;
    uint16_t type;
    std::string bytes;
};

class TwoModuleTest : public ModuleTest {
protected:
    static constexpr const char* kStandardScript = "kr_std_lib";
    static constexpr const char* kStandardItem = "kr_amulet001";

    void SetUp() override;
    void TearDown() override;

    // Points "WORKTEMP" at the folder (below the temporary folder) and rescans it.
    void UseWorkFolder(const std::string& folder);
    // Packs the files (name with extension, bytes) and, when given, the export information into
    // a package at `relative`, through a folder of its own.
    void BuildPackage(const std::string& relative, const std::vector<std::pair<std::string, std::string>>& files,
                      const std::optional<PackageInfo>& info);
    // Writes the entries as they stand, key by key.
    void BuildRawPackage(const std::string& relative, const std::vector<PackageEntry>& entries);
    // The keys of a package: "name.type" separated by blanks, in key order.
    std::string PackageKeys(const std::string& relative) const;
    // The bytes of one resource of a package; nullopt when it has none of that name and type.
    std::optional<std::string> PackageResource(const std::string& relative, const std::string& name,
                                               uint16_t type) const;
    std::string MessageLines() const;
    // The bytes of a file of the work folder; "" when missing.
    std::string WorkFile(const std::string& file) const { return temp.ReadFile(currentWorkFolder + "/" + file); }

    plat::rtl::TStringList messages;
    TMessageQueue queue;
    std::unique_ptr<CTlkTable> sampleTlk;
    std::string currentWorkFolder = "work";
    int packagesBuilt = 0;
};

}  // namespace krtest
