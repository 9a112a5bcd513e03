// Smoke test of the model probe on the built sample game.
#include <gtest/gtest.h>

#include <string>

#include "support/toolrun.h"

namespace {

TEST(MdlDump, PrintsTheLampThroughTheBridge) {
    const krtest::ToolRun run =
        krtest::RunTool(MDLDUMP_PATH, std::string("--buffers --install ") + KR_SAMPLEGAME_DIR + " kr_lamp");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"model kr_lamp classification 1", "node light kr_lamp_light index 2 flags 0x3",
                             "flares 1: kr_alpha", "emitter update \"Fountain\"", "index buffer", "warnings 0"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST(MdlDump, RefusesAMissingModel) {
    const krtest::ToolRun run = krtest::RunTool(MDLDUMP_PATH, std::string("--install ") + KR_SAMPLEGAME_DIR + " kr_none");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(krtest::RunTool(MDLDUMP_PATH, "").status, 2);
}

}  // namespace
