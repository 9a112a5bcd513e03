// Code generation: byte images of tiny scripts and error codes at their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scriptworkspace.h"

namespace {

using scripttest::ReadOutput;
using scripttest::ScriptTestCompiler;

// The iterator pair copies each char into a uint8_t, so zero bytes in the compiled image are kept
// and a failed comparison prints numbers instead of text.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Compares the whole output file byte for byte, so any change to instruction choice, order or
// operand encoding shows up here.
TEST(ScriptCodeGeneration, WritesTheLoaderAndMain) {
    ScriptTestCompiler test;
    test.compiler.SetGenerateDebugInfo(0);
    ASSERT_EQ(test.Compile("void main() { int x = 1; }"), 0) << test.ErrorText();
    // Operands are stored high byte first. The value 0x33 equals the length of the whole image: 13
    // bytes of header, 8 of loader and 30 of main make 51, so adding or removing an instruction
    // changes it as well. JSR's 8 counts from its own first byte: it sits at 13, and 13 + 8 = 21
    // is where main begins. In main, RSADDI reserves x and CONSTI pushes 1 above it, so -8 reaches
    // x from the top of the stack.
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

// An entry point that returns int needs a slot for the result before the call, so this loader
// begins with an RSADDI that the plain main loader does not have.
TEST(ScriptCodeGeneration, AConditionsLoaderReservesItsResult) {
    ScriptTestCompiler test;
    test.compiler.SetGenerateDebugInfo(0);
    test.compiler.SetCompileConditional(1);
    ASSERT_EQ(test.Compile("int StartingConditional() { return 1; }"), 0) << test.ErrorText();
    const std::vector<uint8_t> code = Bytes(ReadOutput(test.workspace, "test.kcs"));
    const std::vector<uint8_t> loader = {0x02, 0x03, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x08, 0x20, 0x00};
    // Must stay an ASSERT: a shorter file ends the test here, before the iterators below could run
    // past the end.
    ASSERT_GE(code.size(), 23u);
    // The 13 header bytes are skipped. The loader is RSADDI (2), JSR (6) and RETN (2), which fills
    // offsets 13 to 22 and puts the function at 23.
    EXPECT_EQ(std::vector<uint8_t>(code.begin() + 13, code.begin() + 23), loader);
    // StartingConditional: CONSTI 1; CPDOWNSP into #retval; MOVSP; JMP to its exit; the
    // statement's own drop of the value (not reached); RET.
    const std::vector<uint8_t> body = {0x04, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xF8, 0x00,
                                       0x04, 0x1B, 0x00, 0xFF, 0xFF, 0xFF, 0xFC, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x0C,
                                       0x1B, 0x00, 0xFF, 0xFF, 0xFF, 0xFC, 0x20, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(code.begin() + 23, code.end()), body);
}

}  // namespace

namespace {

// Holds one script and its exact outcome. The result is what Compile returns: -1 for an ordinary
// error, whose code appears only in the text, or the negated code for an entry-point error. The
// text is compared whole, newline included, so a second message would fail the case.
struct ErrorCase {
    std::string source;
    int32_t result;
    std::string errorText;
};

// Numbers the field names so that they never clash, which would raise message 616 instead. For
// "int" and 3 it gives "int f0; int f1; int f2; ".
std::string ManyFields(const std::string& type, int count) {
    std::string fields;
    for (int i = 0; i < count; ++i) {
        fields += type + " f" + std::to_string(i) + "; ";
    }
    return fields;
}

TEST(ScriptCodeGeneration, RejectsIllTypedScriptsAtTheirLines) {
    const std::vector<ErrorCase> cases = {
        {"void main() {\n int x = y; }", -1, "test.kss(2): message 582 (y)\n"},
        {"void main() {\n Speak(1); }", -1, "test.kss(2): message 587\n"},
        {"void main() {\n Roll(1, 2, 3); }", -1, "test.kss(2): message 587\n"},
        {"void main() {\n Speak(); }", -1, "test.kss(2): message 587\n"},
        {"void main() {\n int x = 1 | 2.0; }", -1, "test.kss(2): message 588\n"},
        {"void main() {\n int x = 1.0 && 1; }", -1, "test.kss(2): message 588\n"},
        {"void main() {\n int x = 1 == 2.0; }", -1, "test.kss(2): message 589\n"},
        {"void main() {\n int x = \"a\" < \"b\"; }", -1, "test.kss(2): message 590\n"},
        {"void main() {\n int x = 1 << 2.0; }", -1, "test.kss(2): message 591\n"},
        {"void main() {\n string s = \"a\" - \"b\"; }", -1, "test.kss(2): message 592\n"},
        {"void main() {\n vector v = 1.0 / [1.0, 2.0, 3.0]; }", -1, "test.kss(2): message 592\n"},
        {"void main() {\n vector v = [1.0, 2.0, 3.0] * [1.0, 2.0, 3.0]; }", -1, "test.kss(2): message 592\n"},
        {"void main() {\n float f = -\"a\"; }", -1, "test.kss(2): message 592\n"},
        {"void main() {\n struct Q q; }", -1, "test.kss(2): message 611\n"},
        {"void main() {\n int x; x.a = 1; }", -1, "test.kss(2): message 612\n"},
        {"void main() {\n vector v; v.w = 1.0; }", -1, "test.kss(2): message 614\n"},
        {"void main() {\n int x; x = 1.0; }", -1, "test.kss(2): message 618\n"},
        {"void main() {\n do ; while (1.0); }", -1, "test.kss(2): message 584\n"},
        {"void main() {\n float f; for (f = 0.5; 1; ) { } }", -1, "test.kss(2): message 584\n"},
        {"void main() {\n return 1; }", -1, "test.kss(2): message 620\n"},
        {"int F() {\n return; }\nvoid main() { F(); }", -1, "test.kss(2): message 620\n"},
        {"int F() {\n if (1) return 1; }\nvoid main() { F(); }", -1, "test.kss(1): message 621\n"},
        {"void main() {\n float f; f++; }", -1, "test.kss(2): message 1594\n"},
        {"void main() {\n int x = 1 ? 2 : 3.0; }", -1, "test.kss(2): message 1596\n"},
        {"void main() {\n int x; int x; }", -1, "test.kss(2): message 581\n"},
        {"void F(int a, int a) {}\nvoid main() {\n F(1, 2); }", -1, "test.kss(1): message 581\n"},
        {"struct S { int a; };\nstruct S { int b; };\nvoid main() {}", -1, "test.kss(2): message 615\n"},
        {"struct S { int a;\n float a; };\nvoid main() {}", -1, "test.kss(2): message 616\n"},
        {"void main() {\n switch (1) { default: ; default: ; } }", -1, "test.kss(2): message 1597\n"},
        {"void main() {\n switch (1) { case 1: ; case 1: ; } }", -1, "test.kss(2): message 1598\n"},
        {"void main() {\n int x; switch (1) { case x: ; } }", -1, "test.kss(2): message 1599\n"},
        {"void main() {\n break; }", -1, "test.kss(2): message 4834\n"},
        {"void main() {\n const int K = 1; }", -1, "test.kss(2): message 3742\n"},
        // Link and entry-point failures carry no line; entry-point codes are the result.
        {"void main() {\n continue; }", -1, "test.kss: message 566\n"},
        {"void F();\nvoid main() {\n F(); }", -1, "test.kss: message 622 (F)\n"},
        {"void Main() {}", -623, "test.kss: message 623\n"},
        {"int main() { return 1; }", -624, "test.kss: message 624\n"},
        {"void main(int a) {}", -625, "test.kss: message 625\n"},
        // Structures whose sizes do not fit the 16-bit copy sizes, or too many of them.
        {"struct A { " + ManyFields("int", 100) + "};\nstruct B { " + ManyFields("struct A", 100) +
             "};\nstruct C { struct B b; struct B c; };\nvoid main() {}",
         -1, "test.kss(3): message 566\n"},
    };
    for (const ErrorCase& c : cases) {
        // Each case gets its own compiler, so one failure cannot influence the next case.
        ScriptTestCompiler test;
        EXPECT_EQ(test.Compile(c.source), c.result) << c.source;
        EXPECT_EQ(test.ErrorText(), c.errorText) << c.source;
        // Nothing is written for a failed compile, and the next compile is unaffected.
        EXPECT_EQ(ReadOutput(test.workspace, "test.kcs"), "") << c.source;
        // Has to come after the output check above, because this compile succeeds and writes
        // test.kcs itself.
        EXPECT_EQ(test.Compile("void main() {}"), 0) << c.source;
    }
}

// The three cases mirror 623, 624 and 625 for main: no entry point of the expected name, a wrong
// return type, and an unwanted parameter.
TEST(ScriptCodeGeneration, ConditionalEntryPointCodesAreTheResult) {
    const std::vector<ErrorCase> cases = {
        {"void main() {}", -5182, "test.kss: message 5182\n"},
        {"void StartingConditional() {}", -5183, "test.kss: message 5183\n"},
        {"int StartingConditional(int a) { return a; }", -5184, "test.kss: message 5184\n"},
    };
    for (const ErrorCase& c : cases) {
        ScriptTestCompiler test;
        // The setting belongs to the compiler object, so it is made again for each case, before
        // Compile.
        test.compiler.SetCompileConditional(1);
        EXPECT_EQ(test.Compile(c.source), c.result) << c.source;
        EXPECT_EQ(test.ErrorText(), c.errorText) << c.source;
    }
}

TEST(ScriptCodeGeneration, LimitsTheStructureTable) {
    std::string source;
    for (int i = 0; i < 256; ++i) {
        source += "struct S" + std::to_string(i) + " { int a; };\n";
    }
    ScriptTestCompiler test;
    EXPECT_EQ(test.Compile(source + "void main() {}"), -1);
    EXPECT_EQ(test.ErrorText(), "test.kss(256): message 566\n");
    // The 4094 ints take 16,376 bytes, well within a 16-bit size, so this refusal is not about the
    // structure's size. The same compiler has just failed, yet the text below holds only the new
    // message.
    EXPECT_EQ(test.Compile("struct T { " + ManyFields("int", 4094) + "};\nvoid main() {}"), -1);
    EXPECT_EQ(test.ErrorText(), "test.kss(1): message 566\n");
}

// Guards against limits or failures that appear only with very large switches and scopes. Only
// success is checked, not the code produced.
TEST(ScriptCodeGeneration, ManyCasesAndLocalsCompile) {
    std::string cases;
    for (int i = 0; i < 100000; ++i) {
        // Labels run from -50000 to 49999, so negative constants are covered and no value repeats,
        // which would be message 1598. All of them fall through to the single break.
        cases += "case " + std::to_string(i - 50000) + ": ";
    }
    std::string locals;
    for (int i = 0; i < 5000; ++i) {
        locals += "int v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    }
    ScriptTestCompiler test;
    test.compiler.SetGenerateDebugInfo(0);
    EXPECT_EQ(test.Compile("void main() { switch (Roll()) { " + cases + "break; } }"), 0) << test.ErrorText();
    // The same 5000 declarations stand at file level and again inside main, so a local may reuse a
    // global's name without the duplicate error, message 581.
    EXPECT_EQ(test.Compile(locals + "void main() {\n" + locals + "}"), 0) << test.ErrorText();
}

}  // namespace
