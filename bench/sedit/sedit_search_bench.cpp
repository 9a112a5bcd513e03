// Replace all of a common word in scripts of 500 and 5,000 lines (each replacement an
// undo record), beside a plain substring scan of the same lines: the floor, which replace
// all should stay within five times of at both sizes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "sedit/seditkrscript.h"
#include "sedit/seditmodel.h"

namespace {

std::vector<std::u16string> ScriptLines(size_t count) {
    std::vector<std::u16string> lines;
    for (int i = 0; lines.size() < count; ++i) {
        const std::string n = std::to_string(i);
        const std::u16string k(n.begin(), n.end());
        lines.push_back(u"// step " + k + u" of the sample quest");
        lines.push_back(u"void Step" + k + u"(object oTarget)");
        lines.push_back(u"{");
        lines.push_back(u"    int nCount = 0x1F + " + k + u";");
        lines.push_back(u"    if (GetIsObjectValid(oTarget)) SetLocalInt(oTarget, \"q\", nCount);");
        lines.push_back(u"}");
    }
    lines.resize(count);
    return lines;
}

void BM_ReplaceAllCommonWord(benchmark::State& state) {
    const std::vector<std::u16string> lines = ScriptLines(static_cast<size_t>(state.range(0)));
    std::u16string text;
    for (const auto& line : lines) text += line + u"\n";
    TSEditSyntaxHighlighterKRScript krscript;
    int64_t replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<TSEditModel>();
        m->SetSyntaxHighlighter(&krscript);
        m->SetText(text);
        state.ResumeTiming();
        replaced += m->FindAndReplaceText(u"oTarget", u"oCreature", soMatchCase | soWholeWord | soReplaceAll,
                                          TSEditPoint{0, 0});
        // The text goes with the clock stopped, as it came.
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["replacements/s"] = benchmark::Counter(static_cast<double>(replaced), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplaceAllCommonWord)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SubstringScan(benchmark::State& state) {
    const std::vector<std::u16string> lines = ScriptLines(static_cast<size_t>(state.range(0)));
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& line : lines)
            for (size_t at = line.find(u"oTarget"); at != std::u16string::npos; at = line.find(u"oTarget", at + 7))
                ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches/s"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SubstringScan)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
