// Smoke test of the model probe on the built sample game.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/tempfolder.h"
#include "support/toolrun.h"

namespace {

TEST(MdlDump, PrintsTheLampThroughTheBridge) {
    const krtest::ToolRun run =
        krtest::RunTool(MDLDUMP_PATH, std::string("--buffers --install ") + KR_SAMPLEGAME_DIR + " kr_lamp");
    ASSERT_EQ(run.status, 0) << run.output;
    // Each piece is searched for on its own, so their order in the output is not checked.
    for (const char* line : {"model kr_lamp classification 1", "node light kr_lamp_light index 2 flags 0x3",
                             "flares 1: kr_alpha", "emitter update \"Fountain\"", "index buffer", "warnings 0"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST(MdlDump, CompilesAModelAndReadsTheImageBack) {
    krtest::TemporaryFolder out;
    const krtest::ToolRun text = krtest::RunTool(
        MDLDUMP_PATH, std::string("--buffers --compile ") + out.HostPath() + " --install " + KR_SAMPLEGAME_DIR + " kr_lamp");
    ASSERT_EQ(text.status, 0) << text.output;
    ASSERT_TRUE(out.Exists("compiled/kr_lamp.mdl"));
    // This run gets the compiled folder and no install folder, so the model has to come from the
    // image just written.
    const krtest::ToolRun image =
        krtest::RunTool(MDLDUMP_PATH, "--buffers --folder " + out.HostPathOf("compiled") + " kr_lamp");
    ASSERT_EQ(image.status, 0) << image.output;
    // The same tree and buffer contents; only the buffer handles differ.
    const std::regex handle("buffer [0-9]+:");
    // Drops the handle number from both outputs: "buffer 12:" and "buffer 7:" both become
    // "buffer:".
    std::string expected = std::regex_replace(text.output, handle, "buffer:");
    // Cuts off the closing report that only the compiling run prints. The slash is the start of
    // the absolute output path.
    expected = expected.substr(0, expected.find("compiled /"));
    EXPECT_EQ(std::regex_replace(image.output, handle, "buffer:"), expected);
}

TEST(MdlDump, RefusesAMissingModel) {
    const krtest::ToolRun run = krtest::RunTool(MDLDUMP_PATH, std::string("--install ") + KR_SAMPLEGAME_DIR + " kr_none");
    // A model that cannot be found gives 1; a call without arguments gives 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(krtest::RunTool(MDLDUMP_PATH, "").status, 2);
}

}  // namespace
