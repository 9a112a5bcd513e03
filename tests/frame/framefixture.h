// A copy of the sample installation (with the program folder bin/linux) and of
// the user template in a scratch folder, and the main window started on them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frame/frame.h"
#include "plat/testkit/driver.h"
#include "support/scratchfolder.h"

namespace krtest {

// The settings section of a main window a designer has left in its normal state, at its design
// size: a start without it opens maximised, as a first start does.
inline constexpr const char* kNormalWindowSettings = "[Application]\r\nState=0\r\nWidth=1024\r\nHeight=720\r\n";

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The main window on the copies, with "-userdirectory" naming the user copy.
    TfrmFrame* StartFrame();
    // Shutdown, then the window's destruction.
    void CloseFrame();
    // The editor's settings file in the user copy; SetUp writes "Show Welcome" off into it, no
    // processor for the user-interface thread, and a normal window of the design size.
    std::string SettingsFile() const;

    ScratchFolder folder;
    std::string install;  // host paths
    std::string user;
    TfrmFrame* frame = nullptr;
    plat::testkit::Driver driver;

private:
    uint64_t processors_ = 0;  // the thread's processors before the test
};

// Saves a picture of the form named after the running test: read back from the display under
// Xvfb (GL panels included), else the layer's own picture.
void SaveFormPicture(plat::ui::TForm* form, plat::testkit::Driver& d, const char* name);

// The host path of the open module's work folder.
std::string WorkFolderPath();
// The text with its ASCII letters lowered: resource names are matched without case.
std::string LowerAscii(std::string text);

}  // namespace krtest
