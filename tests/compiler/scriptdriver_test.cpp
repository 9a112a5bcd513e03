/*
 * Writes small script files into a test workspace, compiles them by name and compares the result
 * code, the error text, the log and a few internal counters. An error met during a compile gives
 * -1 and a text of the form file.kss(line): message number, so a case can pin down both the kind
 * of error and its place. Files have to be written before the compile that includes them, and a
 * source passed straight to Compile is reported under the name test. The last test feeds a
 * generated set of files through the same path.
 */
#include <gtest/gtest.h>

#include <map>

#include "support/scriptworkspace.h"

namespace {

using scripttest::ParseToTree;
using scripttest::ScriptTestCompiler;

// One set of files with its expected outcome. An empty errorText means that the compile succeeds
// and logs nothing.
struct IncludeCase {
    const char* name;
    std::map<std::string, std::string> files;  // "test" is compiled
    int32_t result;
    std::string errorText;
};

// Chain(3) gives the line #include "f3", ended by a line feed so that text can follow it.
std::string Chain(int depth) {
    return "#include \"f" + std::to_string(depth) + "\"\n";
}

TEST(ScriptDriver, FollowsIncludes) {
    // Here f16 exists on purpose. Counting test as the first file, f15 is the sixteenth, and its
    // include line must fail with 605 for the depth. If f16 were absent, 603 for a missing file
    // could be mistaken for the limit.
    std::map<std::string, std::string> deepChain{{"test", Chain(1)}};
    for (int i = 1; i <= 16; ++i) {
        deepChain["f" + std::to_string(i)] = Chain(i + 1);
    }
    // This chain ends at f14, which holds a function instead of another include. The main function
    // follows the include line in test, so the compile has to come back through the whole chain to
    // reach it.
    std::map<std::string, std::string> chainAtLimit{{"test", Chain(1) + "void main() {}"}};
    for (int i = 1; i <= 14; ++i) {
        chainAtLimit["f" + std::to_string(i)] = i < 14 ? Chain(i + 1) : "void F() {}";
    }
    // The reported line is that of the include in the file that holds it: in "three files" two
    // line feeds precede the include in b, hence b.kss(3). Names are matched without regard to
    // case, yet the error shows the spelling of the include line, as in A.kss. In "repeated" the
    // second include adds nothing, so the function A is not defined twice.
    const IncludeCase cases[] = {
        {"self", {{"test", "#include \"test\"\nvoid main() {}"}}, -1, "test.kss(1): message 604\n"},
        {"two files", {{"test", "\n#include \"a\""}, {"a", "#include \"test\""}}, -1, "a.kss(1): message 604\n"},
        {"three files", {{"test", "#include \"a\""}, {"a", "#include \"b\""}, {"b", "\n\n#include \"a\""}},
         -1, "b.kss(3): message 604\n"},
        {"case variant", {{"test", "#include \"a\""}, {"a", "#include \"A\""}}, -1, "A.kss(1): message 604\n"},
        {"deeper than the stack", deepChain, -1, "f15.kss(1): message 605\n"},
        {"sixteen deep", chainAtLimit, 0, ""},
        {"missing", {{"test", "void main() {}\n#include \"nothere\""}}, -1, "test.kss(2): message 603\n"},
        {"relative path", {{"test", "#include \"../test\""}}, -1, "test.kss(1): message 603\n"},
        {"absolute path", {{"test", "#include \"/etc/hosts\""}}, -1, "test.kss(1): message 603\n"},
        {"error inside", {{"test", "#include \"a\"\nvoid main() {}"}, {"a", "void A() {\n  x y; }"}},
         -1, "a.kss(2): message 573\n"},
        {"repeated", {{"test", "#include \"a\"\n#include \"A\"\nvoid main() { A(); }"}, {"a", "void A() {}"}}, 0, ""},
    };
    for (const IncludeCase& c : cases) {
        // A new compiler for each case keeps files, log entries and depth from carrying over into
        // the next one.
        ScriptTestCompiler test;
        for (const auto& [name, text] : c.files) {
            test.workspace.Write(name, text);
        }
        EXPECT_EQ(test.compiler.CompileFile("test"), c.result) << c.name;
        EXPECT_EQ(test.ErrorText(), c.errorText) << c.name;
        // Each error text is logged once, and nothing else is.
        EXPECT_EQ(test.workspace.Log().size(), c.errorText.empty() ? 0u : 1u) << c.name;
        // The depth must return to 0 after a failure as well, or the next compile would start with
        // part of the include stack in use.
        EXPECT_EQ(test.internal().m_includeDepth, 0) << c.name;
    }
}

// Including a file again must cost no second read. Each of the twelve files includes its successor
// twice, so following every line would read h12 2^12 = 4096 times.
TEST(ScriptDriver, ReadsEveryFileOncePerCompile) {
    ScriptTestCompiler test;
    // Files of include lines only, each including the next twice.
    for (int i = 0; i < 12; ++i) {
        const std::string next = "#include \"h" + std::to_string(i + 1) + "\"\n";
        test.workspace.Write("h" + std::to_string(i), "// only includes\n" + next + next);
    }
    test.workspace.Write("h12", "void H() {}");
    test.workspace.Write("a", "void A1(); void A2();");
    // The file a is included twice in a row between two declarations, which must neither read it
    // again nor disturb what follows.
    ASSERT_EQ(test.Compile("#include \"h0\"\nvoid T1();\n#include \"a\"\n#include \"a\"\nvoid T2();\nvoid main() {}"), 0)
        << test.ErrorText();
    for (int i = 0; i <= 12; ++i) {
        EXPECT_EQ(test.workspace.ReadCount("h" + std::to_string(i)), 1) << i;
    }
    EXPECT_EQ(test.workspace.ReadCount("a"), 1);

    // The included declarations stand where the #include stood.
    test.workspace.Write("blank", "// nothing\n");
    // Each declaration is a prog node that holds the rest of the script as its last child, so the
    // nesting shows the order T1, A1, A2, T2.
    const char* const expected =
        "prog(func(sig(ret:T1(void))) prog(func(sig(ret:A1(void))) prog(func(sig(ret:A2(void))) "
        "prog(func(sig(ret:T2(void)))))))";
    EXPECT_EQ(ParseToTree(test, "void T1();\n#include \"a\"\nvoid T2();"), std::make_pair(std::string(expected), 0));
    // Files without declarations and repeated includes leave no node behind, so this source must
    // give the same tree as the shorter one above.
    EXPECT_EQ(ParseToTree(test, "#include \"blank\"\n#include \"blank\"\nvoid T1();\n#include \"a\"\n"
                                "#include \"A\"\nvoid T2();\n#include \"blank\""),
              std::make_pair(std::string(expected), 0));
}

// The includes stand side by side and not inside each other, so the include depth stays low and
// the number of distinct names is what runs out.
TEST(ScriptDriver, FileNameTableHoldsAtMost128Names) {
    ScriptTestCompiler test;
    std::string source;
    for (int i = 0; i < 130; ++i) {
        test.workspace.Write("n" + std::to_string(i), "void N" + std::to_string(i) + "();");
        source += "#include \"n" + std::to_string(i) + "\"\n";
    }
    EXPECT_EQ(test.Compile(source), -1);
    // Other errors return -1 too, so the number 605 is looked for. The file and line are left
    // open.
    EXPECT_NE(test.ErrorText().find("message 605"), std::string::npos);
}

// A missing script that was asked for directly returns its code, -603, with no text and no log
// entry. A missing included file gives -1 and a text instead, because there is an include line to
// point at.
TEST(ScriptDriver, MissingOutermostFileHasNoText) {
    ScriptTestCompiler test;
    EXPECT_EQ(test.compiler.CompileFile("absent"), -603);
    EXPECT_EQ(test.ErrorText(), "");
    EXPECT_TRUE(test.workspace.Log().empty());
}

TEST(ScriptDriver, FormatsErrorTexts) {
    ScriptTestCompiler test;
    CScriptCompilerInternal& internal = test.internal();
    struct FormatCase {
        const char* name;
        int32_t line;
        const char* text;
    };
    const FormatCase cases[] = {
        {"script", 7, "script.kss(7): msg\n"},
        {"script", 0, "script.kss: msg\n"},
        {"!plain.txt", 3, "plain.txt(3): msg\n"},
        {"!plain.txt", 0, "plain.txt: msg\n"},
        {"%s%n", 1, "%s%n.kss(1): msg\n"},
    };
    for (const FormatCase& c : cases) {
        // The code passed in comes back unchanged, so a caller can format the text and return the
        // error in one step.
        EXPECT_EQ(internal.FormatErrorText(-566, c.name, c.line, "msg"), -566);
        EXPECT_EQ(test.ErrorText(), c.text);
    }
    // Code -1 marks an error whose text is already set: the earlier text stays and nothing is
    // logged, which is why the log holds five entries for six calls.
    EXPECT_EQ(internal.FormatErrorText(-1, "other", 1, "ignored"), -1);
    EXPECT_EQ(test.ErrorText(), "%s%n.kss(1): msg\n");
    EXPECT_EQ(test.workspace.Log().size(), 5u);
}

TEST(ScriptDriver, StaysUsableAfterFailures) {
    ScriptTestCompiler test;
    // Taken before any compile, this is the count that the identifier table must come back to once
    // the script's own names are removed.
    const int32_t specificationEntries = test.internal().m_specificationCount;
    EXPECT_GT(specificationEntries, 0);
    // The error comes after K and F are declared, so the failed compile has names to clean up.
    EXPECT_EQ(test.Compile("const int K = 1; void F(); void main() { F( }"), -1);
    EXPECT_EQ(test.Compile("void main() { K(); }"), -1);  // K is gone
    EXPECT_EQ(test.ErrorText(), "test.kss(1): message 622 (K)\n");
    // K can be declared again without a clash, and success clears the error text of the previous
    // compile.
    EXPECT_EQ(test.Compile("const int K = 1; void main() { int k = K; }"), 0);
    EXPECT_EQ(test.ErrorText(), "");
    EXPECT_EQ(test.internal().m_identifierCount, specificationEntries);
    // A UTF-8 byte order mark at the start, a byte above 127 inside a string and a carriage return
    // at the end are all accepted.
    EXPECT_EQ(test.Compile("\xef\xbb\xbfvoid main() { Speak(\"\xff\"); }\r\n"), 0);
}

TEST(ScriptDriver, CountsLinesByLineFeeds) {
    ScriptTestCompiler test;
    EXPECT_EQ(test.Compile("void main()\r\n{\r\n\r\n  x y;\r\n}"), -1);
    EXPECT_EQ(test.ErrorText(), "test.kss(4): message 573\n");
}

TEST(ScriptDriver, ReportsSpecificationFailuresInTheErrorText) {
    // With nullptr the helper loads no specification, so the one set below is the first this
    // compiler reads.
    ScriptTestCompiler test(nullptr);
    test.workspace.Write("badspec", "int A = 1;\nint B = 2;\nint C = \"x\";\nint D = 4;");
    test.compiler.SetIdentifierSpecification("badspec");
    EXPECT_EQ(test.ErrorText(), "badspec.kss(3): message 580\n");
    // The entries read before the error stay.
    EXPECT_EQ(test.internal().m_specificationCount, 3);
    EXPECT_GE(test.internal().FindIdentifier("B"), 0);
    EXPECT_EQ(test.internal().FindIdentifier("D"), -622);

    // A compiler never given a specification fails when it compiles.
    CScriptCompiler unnamed;
    // Services are set but no specification is named, so the compile fails on the specification
    // and not on the script, with -1 and a text with no name before .kss.
    unnamed.SetServices(&test.workspace);
    test.workspace.Write("plain", "void main() {}");
    EXPECT_EQ(unnamed.CompileFile("plain"), -1);
    EXPECT_EQ(std::string(unnamed.GetLastErrorText().Text()), ".kss(1): message 603\n");
}

}  // namespace

#include "support/scriptgenerator.h"

namespace {

TEST(ScriptGenerator, WritesAScriptThatParses) {
    scripttest::ScriptTestCompiler test;
    // The generator hands each file to this callback, which stores it where the include lines of
    // the main script will look for it.
    const scripttest::GeneratedScript script = scripttest::GenerateLargeScript(
        [&](const std::string& name, const std::string& text) { test.workspace.Write(name, text); }, 40, 25);
    EXPECT_EQ(script.files, 41);
    EXPECT_EQ(test.compiler.CompileFile(CExoString(script.mainName.c_str())), 0) << test.ErrorText();
}

}  // namespace
