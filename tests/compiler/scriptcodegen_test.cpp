// Code generation: byte images of tiny scripts and error codes at their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scriptworkspace.h"

namespace {

using scripttest::ReadOutput;
using scripttest::ScriptTestCompiler;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(ScriptCodeGeneration, WritesTheLoaderAndMain) {
    ScriptTestCompiler test;
    test.compiler.SetGenerateDebugInfo(0);
    ASSERT_EQ(test.Compile("void main() { int x = 1; }"), 0) << test.ErrorText();
    const std::vector<uint8_t> expected = {
        'K', 'C', 'S', ' ', 'V', '1', '.', '0', 0x42, 0x00, 0x00, 0x00, 0x33,
        0x1E, 0x00, 0x00, 0x00, 0x00, 0x08,              // JSR main
        0x20, 0x00,                                      // RETN
        0x02, 0x03,                                      // RSADDI
        0x04, 0x03, 0x00, 0x00, 0x00, 0x01,              // CONSTI 1
        0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xF8, 0x00, 0x04,  // CPDOWNSP -8, 4
        0x1B, 0x00, 0xFF, 0xFF, 0xFF, 0xFC,              // the statement drops the value
        0x1B, 0x00, 0xFF, 0xFF, 0xFF, 0xFC,              // the block drops the variable
        0x20, 0x00,                                      // RET
    };
    EXPECT_EQ(Bytes(ReadOutput(test.workspace, "test.kcs")), expected);
}

}  // namespace
