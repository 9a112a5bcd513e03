/*
 * Feeds the compiler very long, deeply nested or malformed sources and checks that each compile
 * ends with a result code. After each source in the main table the same compiler must still handle
 * a plain script, so a failure may leave no state behind. The other tests lower two internal
 * limits to reach them with small sources, and follow files that include each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/scriptworkspace.h"

namespace {

using scripttest::ScriptTestCompiler;

// The full size is reserved first, so building the large inputs does not copy the text again and
// again.
std::string Repeat(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// A null errorText leaves the message unchecked, for cases where the result code alone matters.
struct HostileCase {
    const char* name;
    std::string source;
    int32_t result;
    const char* errorText;  // checked when set
};

TEST(ScriptHostileInput, EndsInACodeOrSuccess) {
    const HostileCase cases[] = {
        {"long line", "void main() { int x; " + Repeat("x = x + 1; ", 100000) + "}", 0, ""},
        {"long string", "void main() {\n Speak(\"" + std::string(100000, 's') + "\"); }", -1,
         "test.kss(2): message 610\n"},
        {"long number", "void main() {\n\n int x = " + std::string(100000, '9') + "; }", -1, "test.kss(3): message 610\n"},
        {"line feed in string", "void main() { Speak(\"a\nb\"); }", -1, "test.kss(1): message 4855\n"},
        {"unterminated string", "void main() {} \"open", 0, ""},
        {"unterminated comment", "void main() {} /* open", 0, ""},
        {"ignored bytes", std::string("void\0 main()\x80 {\xfe}@$\r\n", 22), 0, ""},
        {"deep parentheses",
         "void main() { int x = " + Repeat("(", 100000) + "1" + Repeat(")", 100000) + "; }", 0, ""},
        {"deep blocks", "void main() " + Repeat("{", 100000) + Repeat("}", 100000), 0, ""},
        {"deep unclosed blocks", "void main() " + Repeat("{", 100000), -1, nullptr},
        {"deep parentheses then error", "void main() { int x = " + Repeat("(", 100000) + "1;", -1, nullptr},
        {"long else-if chain",
         "void main() { int x; if (x) x = 0; " + Repeat("else if (x) x = 1; ", 20000) + "else x = 2; }", 0, ""},
        {"prefix chain", "void main() { int x = " + Repeat("-", 1000) + "1; }", -1, "test.kss(1): message 566\n"},
        {"many statements", "void main() { int x; " + Repeat("x++;\n", 200000) + "}", 0, ""},
        {"long sum", "void main() { int x = 0" + Repeat(" + 1", 100000) + "; }", 0, ""},
        {"deep field target", "void main() { vector v; v" + Repeat(".x", 100000) + " += 1.0; }", -1, "test.kss(1): message 612\n"},
    };
    for (const HostileCase& c : cases) {
        ScriptTestCompiler test;
        EXPECT_EQ(test.Compile(c.source), c.result) << c.name;
        if (c.errorText != nullptr) {
            EXPECT_EQ(test.ErrorText(), c.errorText) << c.name;
        }
        // Usable afterwards.
        EXPECT_EQ(test.Compile("void main() {}"), 0) << c.name;
    }
}

TEST(ScriptHostileInput, ParseLimitsEndTheCompile) {
    ScriptTestCompiler test;
    CScriptCompilerInternal& internal = test.internal();
    internal.m_parseStackLimit = 5000;
    EXPECT_EQ(test.Compile("void main() {\n int x = " + Repeat("(", 1000) + "1" + Repeat(")", 1000) + "; }"), -1);
    EXPECT_EQ(test.ErrorText(), "test.kss(2): message 566\n");
    // The limit is raised again so that the next compile can run into the node limit and not this
    // one.
    internal.m_parseStackLimit = 4000000;

    internal.m_nodePool.SetLimit(10000);
    EXPECT_EQ(test.Compile("void main() { int x; " + Repeat("x = x + 1;\n", 5000) + "}"), -1);
    // Where the nodes run out is left open, so only the message number is checked.
    EXPECT_NE(test.ErrorText().find("message 566"), std::string::npos);
    // The node limit is still 10000 here. The small script can succeed only if the nodes of the
    // failed compile were given back.
    EXPECT_EQ(test.Compile("void main() { int x; x = 1; }"), 0);
}

TEST(ScriptHostileInput, IncludeChainsAndCyclesEndAtTheInclude) {
    ScriptTestCompiler test;
    // A wide fan of files that include each other in every direction.
    for (int i = 0; i < 20; ++i) {
        // Each file includes all twenty, itself among them, so w0 already closes a cycle with its
        // first line.
        std::string text;
        for (int j = 0; j < 20; ++j) {
            text += "#include \"w" + std::to_string(j) + "\"\n";
        }
        test.workspace.Write("w" + std::to_string(i), text);
    }
    EXPECT_EQ(test.Compile("#include \"w0\"\nvoid main() {}"), -1);
    // Message 604 shows that the compile ended at a cycle and did not go on through the possible
    // paths between the files.
    EXPECT_NE(test.ErrorText().find("message 604"), std::string::npos);
}

}  // namespace
