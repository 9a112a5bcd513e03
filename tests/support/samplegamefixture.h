// A copy of the built sample installation and user template in a fresh scratch folder, with the
// install and user aliases pointing into it and a resource manager of its own.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "support/scratchfolder.h"

namespace krtest {

class SampleGameTest : public ::testing::Test {
protected:
    // Copies samplegame/ (without the program folder) to "install" and sampleuser/ to "user",
    // and defines HD0INSTALL, HD0LOCINSTALL, OVERRIDEINSTALL, HD0 and PATCH over them.
    void SetUp() override;

    ScratchFolder folder;
    BaseServices services{folder};
    std::string install;  // host paths of the copies
    std::string user;
};

// Whole file as text; "" when it cannot be read.
std::string ReadTextFile(const std::string& hostPath);

}  // namespace krtest
