// Compiling a module script silently with the real compiler, the log folder,
// the reserved-name warning and the program's version strings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"
#include "servicesfixture.h"
#include "services/fileservices.h"
#include "services/krtdlgwarn.h"
#include "services/krtoptions.h"
#include "services/resrefrules.h"
#include "services/scriptservices.h"
#include "support/scriptworkspace.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ScriptServicesTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        work = folder.MakeSubfolder("work");
        write("krscript.kss", scripttest::kTestSpecification);
        write("act.kss", "void main() { Speak(GREETING); }\n");
        write("cond.kss", "int StartingConditional() { return Roll() > 3; }\n");
        write("broken.kss", "void main() { nothing here }\n");
        // The scripts are written before the folder is registered, so no rescan is needed for them
        // to be found.
        ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", work));
        // The global points into the fixture object, so TearDown has to clear it before that
        // object dies.
        KRTOptions = &options;
    }
    void TearDown() override {
        KRTOptions = nullptr;
        ServicesTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the file is complete when write
    // returns.
    void write(const std::string& name, const std::string& text) { std::ofstream(work + "/" + name) << text; }
    std::string work;
    TKRTOptions options;
};

TEST_F(ScriptServicesTest, CompilesActionAndConditionScriptsIntoTheWorkFolder) {
    // CompileScript must leave the current directory as it found it, which is checked again after
    // the failing compiles.
    const std::string before = plat::sys::GetCurrentDirectory();
    CompileScript(CExoString("act"), nullptr);
    EXPECT_TRUE(fs::exists(work + "/act.kcs"));
    EXPECT_FALSE(fs::exists(work + "/act.kdb"));
    EXPECT_TRUE(fs::is_directory(data + "/logs"));
    EXPECT_EQ(plat::sys::GetCurrentDirectory(), before);

    // Only with this option does a .kdb appear beside the .kcs.
    options.GenerateDebugInfo = true;
    CompileScript(CExoString("cond"), nullptr);  // no action entry point: the second try succeeds
    EXPECT_TRUE(fs::exists(work + "/cond.kcs"));
    EXPECT_TRUE(fs::exists(work + "/cond.kdb"));

    CompileScript(CExoString("broken"), nullptr);  // an error is not reported
    // A script that does not exist is passed over in silence too.
    CompileScript(CExoString("missing"), nullptr);
    EXPECT_FALSE(fs::exists(work + "/broken.kcs"));
    EXPECT_EQ(plat::sys::GetCurrentDirectory(), before);
}

TEST_F(ScriptServicesTest, ALogFolderThatCannotBeMadeWarnsAndSkipsTheCompile) {
    OpenTalkTable({{58000, "Script compiler"}, {67306, "The compiler's log folder cannot be created."}});
    // A plain file named logs stops a folder of that name from being made.
    std::ofstream(data + "/logs") << "a file in the way";
    auto* owner = new TForm(nullptr);
    {
        ModalScript script;
        // Two boxes are expected: one from the direct EnsureLogDir call and one from
        // CompileScript, which meets the same obstacle and gives up before compiling.
        script.Box(Match::Exact(u"The compiler's log folder cannot be created."), Match::Exact(u"Script compiler"),
                   IDOK, MB_OK | MB_ICONWARNING);
        script.Box(Match::Contains(u"log folder"), Match::Any(), IDOK);
        EXPECT_FALSE(EnsureLogDir(owner));
        CompileScript(CExoString("act"), owner);
    }
    EXPECT_FALSE(fs::exists(work + "/act.kcs"));
    // With the file gone the first call makes the folder.
    fs::remove(data + "/logs");
    EXPECT_TRUE(EnsureLogDir(owner));
    EXPECT_TRUE(EnsureLogDir(owner));  // already there
    owner->Free();
}

TEST_F(ScriptServicesTest, ReservedNamesAskUnlessQuietOrSwitchedOff) {
    struct Case { const char* name; bool isFree; };
    // A prefix reserves a name only when something follows it, so x2_ is free, and case does not
    // matter, as X9_door shows.
    const Case cases[] = {{"x2_a", false}, {"x2_", true}, {"X9_door", false}, {"kr_gate", false},
                          {"PLC_chest", false}, {"xa_door", true},  {"door", true}, {"", true}};
    for (const Case& c : cases) {
        // Preset to the wrong answer so that a call which leaves isFree untouched fails.
        bool isFree = !c.isFree;
        EXPECT_TRUE(CheckReservedResRef(CResRef(c.name), isFree, true)) << c.name;  // quiet: no box
        EXPECT_EQ(isFree, c.isFree) << c.name;
    }
    OpenTalkTable({{63840, "Resource name"}, {67311, "This name space is reserved for the game."}});
    bool isFree = true;
    {
        ModalScript script;
        // Makes one scripted answer. The returned function copies button and check, because it
        // runs after answer has returned.
        auto answer = [](const char* button, bool check) {
            return [=](TForm& form, Driver& d) {
                auto& dialog = static_cast<TdlgWarning&>(form);
                EXPECT_EQ(dialog.lWarning->Caption(), u"This name space is reserved for the game.");
                if (check) d.Click(dialog.xbNoDisplay);
                d.Click(static_cast<TControl*>(form.FindComponent(button)));
            };
        };
        script.Form("TdlgWarning", Match::Exact(u"Resource name"), answer("bYes", false));
        script.Form("TdlgWarning", Match::Exact(u"Resource name"), answer("bNo", true));
        // The result tells whether the caller may go on, and isFree whether the name is
        // unreserved: Yes gives true although isFree becomes false.
        EXPECT_TRUE(CheckReservedResRef(CResRef("kr_a"), isFree, false));
        EXPECT_FALSE(isFree);
        EXPECT_EQ(options.NameSpaceWarning, 1);
        // No refuses the name, and the tick sets the option to 0, which silences the next call.
        EXPECT_FALSE(CheckReservedResRef(CResRef("kr_a"), isFree, false));
        EXPECT_EQ(options.NameSpaceWarning, 0);
    }
    EXPECT_TRUE(CheckReservedResRef(CResRef("kr_a"), isFree, false));  // switched off: silent
    EXPECT_FALSE(isFree);
}

TEST_F(ScriptServicesTest, VersionStringsComeFromTheProgramOnly) {
    EXPECT_STREQ(GetExeVersionString(CExoString("ProductName")).Text(), "krtoolset");
    EXPECT_STREQ(GetExeVersionString(CExoString("Nothing")).Text(), "");
    EXPECT_FALSE(GetExeVersionString(CExoString("FileVersion")).IsEmpty());
    // act.kss carries no version data, so the result is empty and not the program's own string.
    EXPECT_STREQ(GetFileVersionString(CExoString(plat::sys::FromHost(work + "/act.kss").c_str()),
                                      CExoString("ProductName")).Text(), "");
}

}  // namespace
