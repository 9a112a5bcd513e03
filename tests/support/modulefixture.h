// Test fixture for the module model: ResManTest (its aliases MODULES, HAK, LOGS and
// WORKTEMP) plus HD0 (the user folder) and TLK (install/tlk), with writers for work
// directories, module information files, hak files and talk tables.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exobase/tlktable.h"
#include "support/resmanfixture.h"

namespace krtest {

// The fields a fixture Module.IFO holds; a field left unset is not written.
struct ModuleInfoSpec {
    std::string fileType = "IFO ";
    std::optional<std::string> minGameVersion = std::string("1.77");
    std::vector<std::string> haks;
    std::optional<std::string> customTlk;
    std::vector<std::string> areas;
    std::optional<std::string> entryArea;
    std::optional<std::string> tag;
    std::vector<std::pair<int32_t, std::string>> description;  // language * 2 + gender, text
};

class ModuleTest : public ResManTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a Module.IFO (or the given file name) through the GFF writer; relative to the temporary folder.
    void WriteModuleInfo(const std::string& file, const ModuleInfoSpec& spec);
    // A work directory below the temporary folder: Module.IFO from `spec` and loose files.
    void WriteWorkDirectory(const std::string& folder, const ModuleInfoSpec& spec,
                            const std::map<std::string, std::string>& files = {});
    // user/hak/<name>.hak holding the entries.
    void WriteHak(const std::string& name, const std::vector<ErfEntry>& entries);
    // install/tlk/<name>.tlk with the texts at their StrRefs.
    void WriteTalkTable(const std::string& name, const std::map<uint32_t, std::string>& texts);
    // Writes and opens the main talk table "TLK:dialog"; the caller installs it where needed.
    CTlkTable* OpenTalkTable(const std::map<uint32_t, std::string>& texts);

    std::unique_ptr<CTlkTable> tlk;
};

}  // namespace krtest
