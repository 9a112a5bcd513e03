// Compiled scripts run in the test interpreter: results, stack use and engine calls.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/kcsinterpreter.h"
#include "support/scriptgenerator.h"
#include "support/scriptworkspace.h"

namespace {

using scripttest::KcsInterpreter;
using scripttest::ReadOutput;
using scripttest::ScriptTestCompiler;

// Outcome of one compile and run. If compiled is not 0, error holds the compiler's text and the
// other fields keep their defaults; otherwise error comes from the interpreter.
struct RunResult {
    int32_t compiled = 0;
    bool ran = false;
    std::string calls;
    std::string error;
    size_t stackSize = 0;
    int32_t loaderResult = 0;
};

// Puts one space between calls and none at the ends, so expected values can be written as a plain
// line.
std::string Join(const std::vector<std::string>& calls) {
    std::string joined;
    for (const std::string& call : calls) {
        joined += (joined.empty() ? "" : " ") + call;
    }
    return joined;
}

// Compiles the source, runs the output file in the interpreter and then runs the actions that the
// script deferred. The calls of all runs end up in one string, in the order in which they were
// made.
RunResult CompileAndRun(const std::string& source, bool conditional = false) {
    ScriptTestCompiler test;
    // This has to be set before the compile, because it decides which kind of script is built.
    test.compiler.SetCompileConditional(conditional ? 1 : 0);
    RunResult result;
    result.compiled = test.Compile(source);
    if (result.compiled != 0) {
        result.error = test.ErrorText();
        // After a failed compile there is no output to run.
        return result;
    }
    // Compile stores its source under the name test, so the code is found in test.kcs.
    const std::string bytes = ReadOutput(test.workspace, "test.kcs");
    KcsInterpreter machine(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    result.ran = machine.Run();
    result.error = machine.Error();
    std::vector<std::string> calls = machine.Calls();
    // Deferred actions run after the script, as the engine would.
    for (const auto& deferred : machine.Deferred()) {
        // A new machine over the same bytes keeps the stack and calls of the deferred action apart
        // from those of the script. What it needs from the script comes in through the deferred
        // record.
        KcsInterpreter later(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        if (!later.RunDeferred(deferred)) {
            result.ran = false;
            result.error = "deferred: " + later.Error();
        }
        // The prefix shows that a call was made after the script had ended and not at the point of
        // the Defer call.
        for (const std::string& call : later.Calls()) calls.push_back("later:" + call);
    }
    result.calls = Join(calls);
    // This is the stack of the main script alone; deferred runs do not count.
    result.stackSize = machine.Stack().size();
    // The size is checked first because a failed run may leave nothing to read at index 0.
    if (conditional && !machine.Stack().empty()) {
        result.loaderResult = machine.Stack()[0].integer;
    }
    return result;
}

// The expected calls are the observable result of a script: arguments are logged when the call is
// made, so an inner call appears before the outer one.
struct ExecutionCase {
    const char* name;
    std::string source;
    std::string calls;
};

TEST(ScriptExecution, RunsCompiledScripts) {
    // Expected values can be worked out by hand. 7 % 3 - 10 / 4 is 1 - 2 = -1 with integer
    // division, and -1 >>> 28 fills with zeros and leaves 15. Arguments are evaluated from last to
    // first: with g at 2, Roll(g, --g) logs (1,1). In the while loop 3 is skipped and 6 ends it,
    // so s is 1 + 2 + 4 + 5 = 12. A deferred Speak uses s as it was at the Defer call, hence "a"
    // and not "b".
    const std::vector<ExecutionCase> cases = {
        {"mixed arithmetic", "void main() { float f = 1 + 2.5; int i = 7 % 3 - 10 / 4; BestTalent(i, f * 2); }",
         "BestTalent(-1,7.00)"},
        {"bitwise and shifts", "void main() { Roll((5 & 3) | 8, (-16 >> 2) ^ 1); Roll(-1 >>> 28, ~5 << 1); }",
         "Roll(9,-3) Roll(15,-12)"},
        {"comparisons", "void main() { Roll(2 < 3, 2.5 >= 3.0); Roll(\"a\" == \"a\", 4 != 4); }", "Roll(1,0) Roll(1,0)"},
        {"and skips its right side", "void main() { int r = 0 && Roll(1, 1); Roll(r, 1 && Roll(2, 2)); }",
         "Roll(2,2) Roll(0,1)"},
        {"or skips its right side", "void main() { int r = 3 || Roll(1, 1); Roll(r, 0 || Roll(2, 2)); }",
         "Roll(2,2) Roll(1,1)"},
        {"conditional with vectors",
         "void main() { vector a = [1.0, 2.0, 3.0]; vector v = 0 ? a : [4.0, 5.0, 6.0];"
         " BestTalent(1, v.y); v = 1 ? a : v; BestTalent(2, v.z); }",
         "BestTalent(1,5.00) BestTalent(2,3.00)"},
        {"globals from functions",
         "int g = 5; float h; void Bump() { g = g + 10; h = 0.5; } void main() { Bump(); Roll(g, 0); BestTalent(g, h); }",
         "Roll(15,0) BestTalent(15,0.50)"},
        {"increments on locals",
         "void main() { int i = 5; int a = i++; int b = ++i; int c = i--; int d = --i; Roll(a, b); Roll(c, d); Roll(i, 0); }",
         "Roll(5,7) Roll(7,5) Roll(5,0)"},
        {"increments on globals",
         "int g = 1; void F() { int x = g++; Roll(x, ++g); g--; } void main() { F(); Roll(g, --g); }",
         "Roll(1,3) Roll(1,1)"},
        {"nested structure fields",
         "struct In { int a; vector v; }; struct Out { float f; struct In i; };"
         " void main() { struct Out o; o.i.v.y = 2.5; o.i.a = 3; o.f = 1.0;"
         " BestTalent(o.i.a, o.i.v.y + o.f); struct Out p = o; p.i.a += 1; Roll(p.i.a, o.i.a); }",
         "BestTalent(3,3.50) Roll(4,3)"},
        {"while with break and continue",
         "void main() { int i = 0; int s = 0; while (1) { i++; if (i == 3) continue; if (i > 5) break; s += i; } Roll(i, s); }",
         "Roll(6,12)"},
        {"for and do loops",
         "void main() { int s = 0; int i; for (i = 0; i < 4; i++) { int sq = i * i; s += sq; }"
         " do { s--; } while (s > 10); Roll(s, i); }",
         "Roll(10,4)"},
        {"switch with negative cases, default and fall-through",
         "void T(int n) { switch (n) { case -2: Roll(-2, n); case 1: Roll(1, n); break; default: Roll(0, n); case 7: Roll(7, n); } }"
         " void main() { T(-2); T(1); T(5); T(7); }",
         "Roll(-2,-2) Roll(1,-2) Roll(1,1) Roll(0,5) Roll(7,5) Roll(7,7)"},
        {"switch in a loop",
         "void main() { int i; for (i = 0; i < 4; i++) { switch (i) { case 1: continue; case 2: break; default: Roll(i, 0); } Roll(i, 1); } }",
         "Roll(0,0) Roll(0,1) Roll(2,1) Roll(3,0) Roll(3,1)"},
        {"do body beginning with a switch, then break",
         "void main() { int n = 0; do { switch (n) { case 0: Roll(0, 0); } n++; if (n == 2) break; } while (n < 5); Roll(n, 9); }",
         "Roll(0,0) Roll(2,9)"},
        {"do body beginning with a loop, then continue",
         "void main() { int n = 0; int k = 0; do { while (k < n) { k++; } n++; continue; } while (n < 3); Roll(n, k); }",
         "Roll(3,2)"},
        {"recursion", "int Fact(int n) { if (n <= 1) return 1; return n * Fact(n - 1); } void main() { Roll(Fact(5), 0); }",
         "Roll(120,0)"},
        {"default arguments",
         "void F(int a, float b = 2.0, string s = \"x\", vector v = [1.0, 2.0, 3.0]) { BestTalent(a, b + v.z); Speak(s, v.x); }"
         " void main() { F(1); F(2, 0.5, \"y\"); Roll(); }",
         "BestTalent(1,5.00) Speak(x,1.00) BestTalent(2,3.50) Speak(y,1.00) Roll(6,-1)"},
        {"engine results and structures",
         "void main() { object o = GetSelf(); vector p = Position(o); BestTalent(3, p.y + Distance()); Speak(Name(o), 0.0); }",
         "GetSelf() Position(7,0.00,1.00,0.00) Distance(0,1) BestTalent(3,4.50) Name(7) Speak(n7,0.00)"},
        {"deferred actions keep their locals",
         "void main() { string s = \"a\"; int i = 3; Defer(Speak(s, 2.0)); s = \"b\"; Speak(s, 0.0); }",
         "Defer() Speak(b,0.00) later:Speak(a,2.00)"},
        {"string concatenation and returns",
         "string Twice(string s) { return s + s; } void main() { Speak(Twice(\"ab\") + \"!\", 1.5); }", "Speak(abab!,1.50)"},
    };
    for (const ExecutionCase& c : cases) {
        const RunResult result = CompileAndRun(c.source);
        EXPECT_EQ(result.compiled, 0) << c.name << "\n" << result.error;
        // The remaining checks would only repeat the failure, so the loop goes on with the next
        // script.
        if (result.compiled != 0) continue;
        EXPECT_TRUE(result.ran) << c.name << ": " << result.error;
        EXPECT_EQ(result.calls, c.calls) << c.name;
        // An empty stack shows that the code removed all it had pushed, also on the paths through
        // break, continue and return.
        EXPECT_EQ(result.stackSize, 0u) << c.name;
        // The same script compiles as a listing.
        ScriptTestCompiler listing;
        // The listing comes from a separate compiler, and the mode is set before the compile. Only
        // success is checked here, not the text.
        listing.compiler.SetTextOutput(1);
        EXPECT_EQ(listing.Compile(c.source), 0) << c.name << "\n" << listing.ErrorText();
    }
}

TEST(ScriptExecution, AConditionsResultReachesTheLoader) {
    // One source gets its value from an engine call and the other from a global variable. Both
    // must end at 5; for the first this means that Roll returns 4 in the interpreter.
    for (const char* source : {"int StartingConditional() { return Roll(1, 2) + 1; }",
                               "int g = 4; int StartingConditional() { return g + 1; }"}) {
        const RunResult result = CompileAndRun(source, true);
        ASSERT_EQ(result.compiled, 0) << result.error;
        EXPECT_TRUE(result.ran) << result.error;
        // Exactly one value may remain, the result itself. Anything more would be a leftover of
        // the globals or of the call.
        EXPECT_EQ(result.stackSize, 1u) << source;
        EXPECT_EQ(result.loaderResult, 5) << source;
    }
}

TEST(ScriptExecution, TheGeneratedLargeScriptCompilesRunsAndDoesNotDependOnTheSeeds) {
    // One slot per round, so that the outputs of both seed sets can be compared after the loop.
    std::string code[2], debug[2];
    for (int round = 0; round < 2; ++round) {
        ScriptTestCompiler test;
        std::array<uint32_t, 256> seeds{};
        for (size_t i = 0; i < seeds.size(); ++i) {
            // The first set scatters the values: the product is cut to its low 32 bits, so entry 2
            // is 1013904226, less than entry 1. The second set simply runs from 7 to 262.
            seeds[i] = round == 0 ? static_cast<uint32_t>(i * 2654435761u) : static_cast<uint32_t>(7 + i);
        }
        // The constructor has already read the specification, so its names must still be found
        // under the new seeds for the compile below to succeed.
        test.internal().SetHashSeeds(seeds);
        const scripttest::GeneratedScript script = scripttest::GenerateLargeScript(
            [&](const std::string& name, const std::string& text) { test.workspace.Write(name, text); }, 4, 10);
        ASSERT_EQ(test.compiler.CompileFile(script.mainName.c_str()), 0) << test.ErrorText();
        code[round] = ReadOutput(test.workspace, script.mainName + ".kcs");
        debug[round] = ReadOutput(test.workspace, script.mainName + ".kdb");
    }
    EXPECT_EQ(code[0], code[1]);
    // Without this check two empty debug files would pass as equal.
    EXPECT_FALSE(debug[0].empty());
    EXPECT_EQ(debug[0], debug[1]);
    // Running the first output is enough, since the second was compared with it byte by byte.
    KcsInterpreter machine(std::vector<uint8_t>(code[0].begin(), code[0].end()));
    EXPECT_TRUE(machine.Run()) << machine.Error();
    // A script that did nothing would also leave an empty stack, so at least one engine call is
    // required.
    EXPECT_FALSE(machine.Calls().empty());
    EXPECT_TRUE(machine.Stack().empty());
}

}  // namespace
