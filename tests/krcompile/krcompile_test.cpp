// Runs krcompile on a fixture folder: exit status, output files and error lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/scratchfolder.h"
#include "support/toolrun.h"
#include "support/scriptworkspace.h"

namespace {

// Runs the tool found at KRCOMPILE_PATH and judges it by its exit status, its printed text and the
// files in the output folder. One source folder and one output folder serve the whole test, so the
// order of the runs matters: a file written by an early run is still there for a later check.
krtest::ToolRun RunKrcompile(const std::string& arguments) { return krtest::RunTool(KRCOMPILE_PATH, arguments); }

TEST(Krcompile, CompilesAFolderAndReportsFailures) {
    krtest::ScratchFolder folder;
    const std::string source = folder.MakeSubfolder("src");
    const std::string out = folder.MakeSubfolder("out");
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(source + "/" + name, std::ios::binary) << text;
    };
    write("krscript.kss", scripttest::kTestSpecification);
    write("good.kss", "void main() { Speak(\"hi\", 1.0); }\n");
    write("cond.kss", "int StartingConditional() { return 1; }\n");
    write("bad.kss", "void main() {\n  int x = \"a\";\n}\n");
    const std::string common = "--spec " + source + "/krscript.kss --out " + out + " " + source;

    krtest::ToolRun run = RunKrcompile(common + " good");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(access((out + "/good.kcs").c_str(), F_OK), 0);
    EXPECT_EQ(access((out + "/good.kdb").c_str(), F_OK), 0);

    run = RunKrcompile(common + " cond");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cond: result -623"), std::string::npos) << run.output;
    run = RunKrcompile("--retry --no-debug " + common + " cond");
    EXPECT_EQ(run.status, 0) << run.output;
    // This also covers the earlier cond run without --no-debug: had that one left a kdb file, it
    // would still be found here.
    EXPECT_EQ(access((out + "/cond.kdb").c_str(), F_OK), -1);

    // One failing script is enough for status 1, even though good, which compiled alone above, is
    // listed first.
    run = RunKrcompile(common + " good bad");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("bad.kss(2): error 618\nbad: result -1\n"), std::string::npos) << run.output;

    EXPECT_EQ(RunKrcompile(source).status, 2);
}

}  // namespace
