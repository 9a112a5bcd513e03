// Compiling the collector's queue with the real compiler into a temporary work folder, and
// what is queued in which mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "verify/objectdependencies.h"
#include "plat/rtl/sysutils.h"
#include "exobase/exoaliaslist.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/testkit/modalscript.h"
#include "support/dependencyfixture.h"
#include "support/scriptworkspace.h"

namespace {

namespace fs = std::filesystem;
using plat::rtl::TStringList;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Holds a collector wired to two lists that belong to the test. The records in missing are raw
// pointers freed by DeleteListItems, and the collector keeps using the addresses of found and
// missing. Members are destroyed in reverse order, so both lists would go before the collector;
// TearDown resets it first, while they still exist.
class ScriptDependenciesTest : public krtest::DependencyModuleTest {
protected:
    void SetUp() override {
        DependencyModuleTest::SetUp();
        if (HasFatalFailure()) return;
        WriteGame("krscript.kss", scripttest::kTestSpecification);
        WriteGame("gm_inc.kss", "void helper() {}\n");
        WriteWork("cs_act.kss", "void main() { Speak(GREETING); }\n");
        WriteWork("cs_cond.kss", "int StartingConditional() { return Roll() > 3; }\n");
        WriteWork("cs_inc.kss", "void helper() {}\n");
        WriteWork("cs_bad.kss", "#include \"cs_inc\"\nvoid main() { nothing here }\n");
        collector = std::make_unique<TKRObjectDependencies>();
        collector->SetSorted(false);
        collector->SetOutputLists(&found, &missing);
    }
    void TearDown() override {
        DeleteListItems(&missing);
        collector.reset();
        DependencyModuleTest::TearDown();
    }
    // Writes the queue as "name.flag" in queue order. The flag is the number kept in the entry's
    // object slot: 1 for a script added with a true second argument, 0 for false, as in "cs_cond.0
    // cs_act.1 ".
    std::string Queue() const {
        std::string out;
        const TStringList& queue = collector->CompileQueue();
        for (int i = 0; i < queue.Count(); ++i)
            out += plat::rtl::ToAnsi(queue[i]) + "." + std::to_string(reinterpret_cast<intptr_t>(queue.Objects(i))) + " ";
        return out;
    }
    std::unique_ptr<TKRObjectDependencies> collector;
    TStringList found;
    TMissingList missing;
};

TEST_F(ScriptDependenciesTest, QueuesModuleScriptsOnceInTheModeOfTheirFirstReference) {
    collector->AddScript(CResRef("cs_cond"), false, false);  // an action reference first
    collector->AddScript(CResRef("cs_cond"), true, false);
    // The upper-case name is queued in lower case, as cs_act.1.
    collector->AddScript(CResRef("CS_ACT"), true, false);
    collector->AddScript(CResRef("cs_bad"), false, false);  // its include is scanned, not queued
    collector->AddScript(CResRef("gm_inc"), false, false);  // not in the module
    EXPECT_EQ(Queue(), "cs_cond.0 cs_act.1 cs_bad.0 ");
    EXPECT_EQ(missing.size(), 0u);
    // Setting the output lists again also empties the queue, so a caller has to run CompileScripts
    // before it does this.
    collector->SetOutputLists(&found, nullptr);
    EXPECT_EQ(Queue(), "");
}

TEST_F(ScriptDependenciesTest, CompilesTheQueueAndChecksTheCompiledFiles) {
    const std::string before = plat::sys::GetCurrentDirectory();
    collector->AddScript(CResRef("cs_act"), false, false);
    collector->AddScript(CResRef("cs_cond"), false, false);  // retried as a condition script
    collector->AddScript(CResRef("cs_inc"), false, false);   // no entry point in either mode
    collector->AddScript(CResRef("cs_bad"), true, false);    // a compile error
    collector->CompileScripts();
    EXPECT_EQ(plat::sys::GetCurrentDirectory(), before);
    EXPECT_TRUE(fs::exists(workFolder + "/cs_act.kcs"));
    EXPECT_TRUE(fs::exists(workFolder + "/cs_cond.kcs"));
    EXPECT_FALSE(fs::exists(workFolder + "/cs_inc.kcs"));
    EXPECT_FALSE(fs::exists(workFolder + "/cs_bad.kcs"));
    std::string compiled, notCompiled;
    // The found list also takes the sources, as type 2009, so the loop keeps just the type 2010
    // entries that compiling added.
    for (int i = 0; i < found.Count(); ++i)
        if (reinterpret_cast<intptr_t>(found.Objects(i)) == 2010) compiled += plat::rtl::ToAnsi(found[i]) + " ";
    // There is no filter on the type here: a source recorded as missing would appear as a .2009
    // entry and fail the comparison.
    for (const TKRObjectDependencyMissing* record : missing)
        notCompiled += std::string(record->Name.Text()) + "." + std::to_string(record->Type) + " ";
    EXPECT_EQ(compiled, "cs_act cs_cond ");
    EXPECT_EQ(notCompiled, "cs_inc.2010 cs_bad.2010 ");
}

TEST_F(ScriptDependenciesTest, ALogFolderThatCannotBeMadeCompilesNothing) {
    const std::string logs = std::string(g_pExoBase->Aliases->GetAliasPath(CExoString("HD0")).Text()) + "logs";
    fs::remove_all(temp.HostPathOf("user/logs"));  // the fixture's LOGS folder
    // The path built from HD0 and the fixture's own path have to name the same folder. If they
    // differed, the file written next would not be in the way of anything.
    ASSERT_FALSE(plat::sys::DirectoryExists(logs));
    plat::sys::File::Open(logs, "wb")->Write("x", 1, 1);  // a file in the way
    collector->AddScript(CResRef("cs_act"), false, false);
    {
        ModalScript script;
        // One message box, whatever its text and caption, is answered with 1.
        script.Box(Match::Any(), Match::Any(), 1);
        collector->CompileScripts();
    }
    EXPECT_FALSE(fs::exists(workFolder + "/cs_act.kcs"));
    EXPECT_EQ(missing.size(), 0u);  // nothing checked either
}

}  // namespace
