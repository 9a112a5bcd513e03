// A scratch folder with base services, a talk table built from given texts,
// rule tables written on demand, and the UI test driver.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "exobase/tlktable.h"
#include "plat/testkit/driver.h"
#include "support/scratchfolder.h"

namespace krtest {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens "HD0:dialog" holding these texts at their StrRefs; installs it as g_pTlkTable.
    void OpenTalkTable(const std::map<uint32_t, std::string>& texts, uint32_t language = 0);
    // Writes "<name>.2da" into the resource folder and rescans it.
    void WriteTable(const std::string& name, const std::string& text);

    ScratchFolder folder;
    BaseServices services{folder};
    std::unique_ptr<CTlkTable> tlk;
    plat::testkit::Driver driver;
    std::string data, tables;
};

}  // namespace krtest
