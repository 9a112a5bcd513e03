// A module whose hak list names a damaged hak, opened as a person opens it: Ctrl+O, its name
// typed into the module chooser, Return. The editor must say which hak it could not read and
// then open the module, not refuse it. Input only through the X server; the box's text is read
// from the read-only state report.
#include <gtest/gtest.h>

#include <string>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class HakModule : public EditorTest {};

TEST_F(HakModule, AModuleWithADamagedHakOpensNamingIt) {
    Start(false, "kr_sample", "[Start Up]\r\nShow Welcome=0\r\nCPU Affinity=-1\r\n");
    x->Key(XK_o, kControl);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgModuleSelect"; }, 20s))
        << "Ctrl+O opened no module chooser: " << Windows() << "; " << Last();
    x->Type("kr_haks");
    ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "kr_haks"; }, 10s)) << Last();
    x->Key(XK_Return);
    // The state report's words keep no spaces.
    const std::string named = "The_hak_pak_\"kr_damaged\"_cannot_be_read.";
    ASSERT_TRUE(WaitFor([&] { return State().Get("boxtext") == named; }, 30s))
        << "no box named the damaged hak: " << Windows() << "; " << Last();
    x->SaveScreenshot(Screenshot("named"));
    // Its one button, OK, takes Return once the box has the keyboard.
    ASSERT_TRUE(WaitFor([&] { return x->Title(x->ActiveWindow()) == "Warning"; }, 10s)) << Windows();
    x->Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return State().Get("boxtext") != named; }, 10s)) << Last();
    OpenedModule("kr_haks");
    EXPECT_TRUE(WaitFor([&] { return State().Get("form") == "frmFrame" && State().Get("modal") == "-"; }, 20s))
        << "the open left a window behind: " << Windows() << "; " << Last();
    x->SaveScreenshot(Screenshot("opened"));
}

}  // namespace
