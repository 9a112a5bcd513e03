// The exact bytes of every output kind for the compiler benchmarks' generated scripts (the
// benchmark's and the krcompile comparison program): the KCS file with and without debug
// records, the listing, and the KDB file. Each is pinned by its size
// and checksum, so a change anywhere in code generation, layout or the writers shows here. The
// same compiler compiles twice to show that nothing of one compile leaks into the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/comparisonprogram.h"
#include "support/scriptgenerator.h"
#include "support/scriptworkspace.h"

namespace {

using scripttest::ReadOutput;
using scripttest::ScriptTestCompiler;

// FNV-1a over every byte.
uint64_t Checksum(const std::string& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char byte : bytes) {
        hash ^= static_cast<uint8_t>(byte);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

struct Pinned {
    size_t size;
    uint64_t checksum;
};

struct Case {
    int32_t debug;
    int32_t listing;
    Pinned code;  // the .kcs file: byte code or listing
    Pinned debugFile;  // the .kdb file; size 0 when none is written
};

TEST(ScriptPinnedOutput, GeneratedScript) {
    const Case cases[] = {
        {1, 0, {35629, 10435428239932329653ull}, {242180, 4222042604422692504ull}},
        {0, 0, {35629, 10435428239932329653ull}, {0, 14695981039346656037ull}},
        {1, 1, {27555747, 13390523392403307740ull}, {3338900, 17194481287695536846ull}},
        {0, 1, {21381491, 17897514203851950414ull}, {0, 14695981039346656037ull}},
    };
    ScriptTestCompiler test;
    const scripttest::GeneratedScript script = scripttest::GenerateLargeScript(
        [&](const std::string& name, const std::string& text) { test.workspace.Write(name, text); }, 40, 100);
    const CExoString name(script.mainName.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE("debug " + std::to_string(c.debug) + " listing " + std::to_string(c.listing));
        test.compiler.SetGenerateDebugInfo(c.debug);
        test.compiler.SetTextOutput(c.listing);
        for (int round = 0; round < 2; ++round) {
            std::remove((test.workspace.OutputFolder() + "/" + script.mainName + ".kdb").c_str());
            ASSERT_EQ(test.compiler.CompileFile(name), 0) << test.ErrorText();
            const std::string code = ReadOutput(test.workspace, script.mainName + ".kcs");
            const std::string debug = ReadOutput(test.workspace, script.mainName + ".kdb");
            EXPECT_EQ(code.size(), c.code.size);
            EXPECT_EQ(Checksum(code), c.code.checksum);
            EXPECT_EQ(debug.size(), c.debugFile.size);
            EXPECT_EQ(Checksum(debug), c.debugFile.checksum);
        }
    }
}

// The program the comparison with luac5.4 compiles, whole: the same bytes krcompile writes.
TEST(ScriptPinnedOutput, ComparisonProgram) {
    const Case cases[] = {
        {1, 0, {2081749, 2747562667701275895ull}, {821304, 17303882168166709162ull}},
        {0, 0, {2081749, 2747562667701275895ull}, {0, 14695981039346656037ull}},
        {1, 1, {17279997, 13232962666146483509ull}, {2077300, 6018948936224469486ull}},
        {0, 1, {13465901, 528781782924210147ull}, {0, 14695981039346656037ull}},
    };
    ScriptTestCompiler test(scripttest::kComparisonSpecification);
    scripttest::WriteComparisonProgram(
        [&](const std::string& name, const std::string& text) { test.workspace.Write(name, text); });
    for (const Case& c : cases) {
        SCOPED_TRACE("debug " + std::to_string(c.debug) + " listing " + std::to_string(c.listing));
        test.compiler.SetGenerateDebugInfo(c.debug);
        test.compiler.SetTextOutput(c.listing);
        std::remove((test.workspace.OutputFolder() + "/cmpmain.kdb").c_str());
        ASSERT_EQ(test.compiler.CompileFile("cmpmain"), 0) << test.ErrorText();
        const std::string code = ReadOutput(test.workspace, "cmpmain.kcs");
        const std::string debug = ReadOutput(test.workspace, "cmpmain.kdb");
        EXPECT_EQ(code.size(), c.code.size);
        EXPECT_EQ(Checksum(code), c.code.checksum);
        EXPECT_EQ(debug.size(), c.debugFile.size);
        EXPECT_EQ(Checksum(debug), c.debugFile.checksum);
    }
}

}  // namespace
