// Cost of each compiler stage over a large generated script with a few dozen includes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "support/scriptgenerator.h"
#include "support/scriptworkspace.h"

namespace {

struct LargeScript {
    LargeScript() {
        script = scripttest::GenerateLargeScript(
            [&](const std::string& name, const std::string& text) {
                test.workspace.Write(name, text);
                names.push_back(name);
            },
            40, 100);
    }
    scripttest::ScriptTestCompiler test;
    scripttest::GeneratedScript script;
    std::vector<std::string> names;
};

void SetRates(benchmark::State& state, const scripttest::GeneratedScript& script) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(script.lines) * iterations,
                                                   benchmark::Counter::kIsRate);
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(script.bytes) * iterations,
                                                   benchmark::Counter::kIsRate);
}

// Reading and lexing every file; tokens go to a sink that counts and drops them.
void BM_ReadAndLex(benchmark::State& state) {
    LargeScript large;
    CScriptCompilerInternal& internal = large.test.internal();
    uint64_t tokens = 0;
    for (auto _ : state) {
        for (const std::string& name : large.names) {
            const uint8_t* data = nullptr;
            uint32_t size = 0;
            if (large.test.workspace.LoadSource(0, name, &data, &size) < 0) {
                state.SkipWithError("source missing");
                return;
            }
            internal.m_tokenSink = [&](int32_t, const std::string&) {
                ++tokens;
                return 0;
            };
            internal.m_tokenKind = 0;
            internal.m_tokenLength = 0;
            if (internal.RunLexer(data, size) < 0) {
                state.SkipWithError("lexer failed");
                return;
            }
            internal.m_tokenSink = nullptr;
            large.test.workspace.ReleaseSource(0);
        }
    }
    benchmark::DoNotOptimize(tokens);
    SetRates(state, large.script);
}
BENCHMARK(BM_ReadAndLex)->Unit(benchmark::kMillisecond);

// Reading, lexing and parsing the script with its includes. Compiled as a condition
// script, whose entry point it lacks, the compile ends right after the parse.
void BM_ReadLexAndParse(benchmark::State& state) {
    LargeScript large;
    large.test.compiler.SetCompileConditional(1);
    const CExoString name(large.script.mainName.c_str());
    for (auto _ : state) {
        if (large.test.compiler.CompileFile(name) != -5182) {
            state.SkipWithError("parse failed");
            return;
        }
    }
    SetRates(state, large.script);
}
BENCHMARK(BM_ReadLexAndParse)->Unit(benchmark::kMillisecond);

// The whole compile as the editors run it: code generation, linking, the KCS file and,
// with the argument 1, the KDB file.
void BM_FullCompile(benchmark::State& state) {
    LargeScript large;
    large.test.compiler.SetGenerateDebugInfo(static_cast<int32_t>(state.range(0)));
    const CExoString name(large.script.mainName.c_str());
    for (auto _ : state) {
        if (large.test.compiler.CompileFile(name) != 0) {
            state.SkipWithError("compile failed");
            return;
        }
    }
    SetRates(state, large.script);
}
BENCHMARK(BM_FullCompile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
