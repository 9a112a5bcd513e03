// The script wizard on small rule tables of its own, a talk table whose texts name their
// StrRef, a work folder registered as "WORKTEMP", the sample game's identifier specification
// and includes in "HD0", and a message queue whose posts the test reads.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dlgscriptwizard.h"
#include "exobase/tlktable.h"
#include "objects/ruletables.h"
#include "plat/rtl/classes.h"
#include "plat/testkit/driver.h"
#include "services/messagequeue.h"
#include "support/scratchfolder.h"

namespace krtest {

class ScriptWizardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new wizard, shown (not modally) so that the driver can act on it.
    TdlgScriptWizard* Open(int32_t kind = -1);
    // The script text with the date of its header replaced by "*".
    static std::string Masked(const std::string& text);
    // The header of a script of that name, its date masked.
    static std::string Header(const std::string& name);
    // Bytes of a file of the work folder; empty when missing.
    std::string WorkFile(const std::string& name) const;

    ScratchFolder folder;
    BaseServices services{folder};
    std::unique_ptr<CTlkTable> tlk;
    TTwoDimArrays cache;
    TMessageQueue queue;
    plat::rtl::TStringList posted;
    plat::testkit::Driver driver;
    std::string data, work, tables;
    TdlgScriptWizard* wizard = nullptr;
};

}  // namespace krtest
