// A scratch game for the resource browser: a talk table, a game folder of
// names and rule tables, a module work folder with its information resource,
// a hak pak, and the recently used lists reset around every test.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/res.h"
#include "exobase/reshelper.h"
#include "exobase/tlktable.h"
#include "plat/testkit/driver.h"
#include "support/scratchfolder.h"

namespace krtest {

inline constexpr uint16_t kTypeKss = 2009;
inline constexpr uint16_t kTypeUtp = 2044;
inline constexpr uint16_t kTypeUtc = 2027;
inline constexpr uint16_t kTypeIfo = 2014;

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens "HD0:dialog" with these texts; installs it as the program's talk table.
    void OpenTalkTable(const std::map<uint32_t, std::string>& texts);
    // Loose files "<name>.<ext>" in the game folder, rescanned.
    void AddGameFiles(const std::vector<std::string>& files);
    // Loose files in the module's work folder (not rescanned: the browser rescans it).
    void AddModuleFiles(const std::vector<std::string>& files);
    // A hak pak holding these files ("name.ext"), registered as an encapsulated source.
    void AddHak(const std::string& name, const std::vector<std::string>& files);
    // A rule table "<name>.2da" in the game folder, rescanned.
    void WriteTable(const std::string& name, const std::string& text);
    // Opens the module: its information resource becomes the module filter.
    void OpenModule();

    ScratchFolder folder;
    BaseServices services{folder};
    std::unique_ptr<CTlkTable> tlk;
    plat::testkit::Driver driver;
    std::string data, game, work, hak;
    std::unique_ptr<CResHelper<CRes, kTypeIfo>> moduleInfo;
};

}  // namespace krtest
