// A speller over the US English dictionary that the package list installs, with a scratch
// folder of its own for the designer's word list.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "plat/sys/codepage.h"
#include "support/scratchfolder.h"
#include "services/spelling/spelling.h"

namespace krtest {

class SpellerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::sys::SetAnsiCodePage(1252);
        ASSERT_TRUE(speller.Open(0, {"/usr/share/hunspell"})) << "hunspell-en-us is in tools/debian-packages.txt";
    }

    ScratchFolder scratch;
    std::filesystem::path folder{scratch.HostPath()};
    spelling::TKRTSpelling speller;
};

}  // namespace krtest
