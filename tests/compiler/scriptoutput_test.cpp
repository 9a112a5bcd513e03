// Linking, output files, listings and debug files of whole compiles.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exoresman.h"
#include "support/kdbreader.h"
#include "support/scratchfolder.h"
#include "support/scriptworkspace.h"

namespace {

using scripttest::KdbFile;
using scripttest::ReadKdb;
using scripttest::ReadOutput;
using scripttest::ScriptTestCompiler;

// Text outputs are stored byte for byte as built: line feeds only, so a listing's header length
// is the file's length.
std::string ReadText(const ScriptTestCompiler& test, const std::string& file) {
    const std::string stored = ReadOutput(test.workspace, file);
    EXPECT_EQ(stored.find('\r'), std::string::npos) << file;
    return stored;
}

// Asks the file system directly and not the resource manager, so a file counts as soon as it is
// written. The spelling of the name matters where the file system tells case apart.
bool Exists(const ScriptTestCompiler& test, const std::string& file) {
    return access((test.workspace.OutputFolder() + "/" + file).c_str(), F_OK) == 0;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed read
// the caller still gets a KdbFile, perhaps incomplete, so tests should check sizes before they
// index into it.
KdbFile ReadDebugFile(const ScriptTestCompiler& test) {
    KdbFile kdb;
    std::string error;
    EXPECT_TRUE(ReadKdb(ReadText(test, "test.kdb"), &kdb, &error)) << error;
    return kdb;
}

const char* const kLinkedScript =
    "void B();\n"
    "void Unused() { Speak(\"u\", 0.0); }\n"
    "void A() { B(); }\n"
    "void B() { if (0) A(); }\n"
    "void main() { A(); B(); }\n";

TEST(ScriptOutput, PlacesReachableFunctionsInFirstCallOrder) {
    ScriptTestCompiler test;
    ASSERT_EQ(test.Compile(kLinkedScript), 0) << test.ErrorText();
    const std::string code = ReadOutput(test.workspace, "test.kcs");
    const KdbFile kdb = ReadDebugFile(test);
    // Script identifiers in creation order, then the loader; placed: loader, main, A, B.
    ASSERT_EQ(kdb.functions.size(), 5u);
    std::vector<std::string> names;
    for (const auto& function : kdb.functions) names.push_back(function.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "Unused", "A", "main", "#loader"}));
    const auto& b = kdb.functions[0];
    const auto& unused = kdb.functions[1];
    const auto& a = kdb.functions[2];
    const auto& main = kdb.functions[3];
    const auto& loader = kdb.functions[4];
    // Offsets count from the start of the file: the code begins at 13, after the nine characters
    // of "KCS V1.0B" and four more bytes. The checks below chain each end to the next start and
    // finish at the file size, so there is no gap in which Unused could hide.
    EXPECT_EQ(loader.start, 13u);
    EXPECT_EQ(main.start, loader.end);
    EXPECT_EQ(a.start, main.end);
    EXPECT_EQ(b.start, a.end);
    EXPECT_EQ(b.end, code.size());
    // 0xFFFFFFFF in both fields marks a function that was not placed in the code.
    EXPECT_EQ(unused.start, 0xFFFFFFFFu);
    EXPECT_EQ(unused.end, 0xFFFFFFFFu);
    // This searches the whole binary for the byte 0x75, so a changed script whose instructions or
    // offsets happen to contain that byte would fail here too.
    EXPECT_EQ(code.find('u'), std::string::npos);  // its string constant is gone
    // Every line range starts at an instruction inside a placed function.
    for (const auto& line : kdb.lines) {
        EXPECT_GE(line.start, 13u);
        EXPECT_LE(line.start, line.end);
        EXPECT_LE(line.end, code.size());
        EXPECT_NE(line.line, 2);  // Unused's records are dropped
    }
    EXPECT_EQ(kdb.files, (std::vector<std::string>{"N00 test"}));
}

// Compiles the same script as the test above, but as text, where Unused keeps its label and its
// string although nothing calls it.
TEST(ScriptOutput, ListingKeepsEveryFunction) {
    ScriptTestCompiler test;
    test.compiler.SetTextOutput(1);
    ASSERT_EQ(test.Compile(kLinkedScript), 0) << test.ErrorText();
    const std::string listing = ReadText(test, "test.kcs");
    // Stops here on a short listing, because the header compared below is 20 characters: 10 for
    // the tag and its space, 8 hex digits and 2 line feeds.
    ASSERT_GE(listing.size(), 20u);
    char header[32];
    std::snprintf(header, sizeof(header), "KCS V1.0T %08x\n\n", static_cast<unsigned>(listing.size()));
    EXPECT_EQ(listing.substr(0, 20), header);
    EXPECT_NE(listing.find("FE_Unused:\n"), std::string::npos);
    EXPECT_NE(listing.find("  0000000d   JSR FE_main\n  00000013   RETN\n"), std::string::npos);
    EXPECT_NE(listing.find("CONSTS 0001 u\n"), std::string::npos);
    EXPECT_NE(listing.find("Line 00005 Starts Here\n"), std::string::npos);
}

TEST(ScriptOutput, ListingLinesOfTinyScripts) {
    ScriptTestCompiler test;
    test.compiler.SetTextOutput(1);
    // Without debug info the listing has no "Line ... Starts Here" rows, which keeps the expected
    // text to labels, variables and instructions.
    test.compiler.SetGenerateDebugInfo(0);
    ASSERT_EQ(test.Compile("void main() { int i = 2; i = i || 1; }"), 0) << test.ErrorText();
    const std::string listing = ReadText(test, "test.kcs");
    // Offsets such as fffffff8 are negative distances from the stack top. With the constant 2
    // above it, i lies at -8, so CPDOWNSP writes there and MOVSP then drops the constant. For i ||
    // 1, i is copied twice and JZ uses up the second copy; a non-zero i is copied again as the
    // right operand, otherwise 1 is pushed, so LOGORII finds two values on both paths. The
    // header's 0x275 is the length of the whole listing, 629, and must change with it.
    const std::string expected =
        "KCS V1.0T 00000275\n\n"
        "  0000000d   JSR FE_main\n"
        "  00000013   RETN\n"
        "FE_main:\n"
        "  00000015   RSADDI\n"
        "Var In! i at 00000017:Loc 00000\n"
        "Var Type: i\n"
        "  00000017   CONSTI 00000002\n"
        "  0000001d   CPDOWNSP fffffff8,0004\n"
        "  00000025   MOVSP fffffffc\n"
        "  0000002b   CPTOPSP fffffffc,0004\n"
        "  00000033   CPTOPSP fffffffc,0004\n"
        "  0000003b   JZ _ILO1_0000016d\n"
        "  00000041   CPTOPSP fffffffc,0004\n"
        "  00000049   JMP _ILO2_0000016d\n"
        "_ILO1_0000016d:\n"
        "  0000004f   CONSTI 00000001\n"
        "_ILO2_0000016d:\n"
        "  00000055   LOGORII\n"
        "  00000057   CPDOWNSP fffffff8,0004\n"
        "  0000005f   MOVSP fffffffc\n"
        "Var Out i at 00000065:Loc 00000\n"
        "  00000065   MOVSP fffffffc\n"
        "FX_main:\n"
        "  0000006b   RET\n";
    EXPECT_EQ(listing, expected);
}

TEST(ScriptOutput, WritesIntoTheOutputAliasAndRescansIt) {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    ScriptTestCompiler test;
    // The folder is registered before anything is compiled, so the files found below can only be
    // known through a rescan after the write.
    ASSERT_TRUE(services.ResMan().AddResourceDirectory(CExoString("OVERRIDE:")));
    ASSERT_EQ(test.Compile("void main() {}"), 0) << test.ErrorText();
    EXPECT_TRUE(services.ResMan().Exists(CResRef("test"), 2010));
    EXPECT_TRUE(services.ResMan().Exists(CResRef("test"), 2064));
    // A batch rescans once, at its end.
    test.compiler.SetPerFileCleanup(0);
    test.workspace.Write("second", "void main() { Speak(\"b\", 1.0); }");
    ASSERT_EQ(test.compiler.CompileFile("second"), 0);
    EXPECT_TRUE(Exists(test, "second.kcs"));
    // The file is on disk, but the resource manager still works from its earlier scan until
    // FinishBatch makes it look again.
    EXPECT_FALSE(services.ResMan().Exists(CResRef("second"), 2010));
    test.compiler.FinishBatch();
    EXPECT_TRUE(services.ResMan().Exists(CResRef("second"), 2010));
}

TEST(ScriptOutput, TextOutputReplacesTheBinaryAndDebugOffWritesNoKdb) {
    ScriptTestCompiler test;
    // Debug info is off before the first compile, so no test.kdb from an earlier step can be lying
    // in the folder when its absence is checked.
    test.compiler.SetGenerateDebugInfo(0);
    ASSERT_EQ(test.Compile("void main() {}"), 0);
    EXPECT_EQ(ReadOutput(test.workspace, "test.kcs").substr(0, 9), "KCS V1.0B");
    EXPECT_FALSE(Exists(test, "test.kdb"));
    test.compiler.SetTextOutput(1);
    ASSERT_EQ(test.Compile("void main() {}"), 0);
    const std::string listing = ReadText(test, "test.kcs");
    EXPECT_EQ(listing.substr(0, 9), "KCS V1.0T");
    EXPECT_EQ(listing.find("Line "), std::string::npos);
    EXPECT_FALSE(Exists(test, "test.kdb"));
}

TEST(ScriptOutput, ReplacesAFileWhoseNameDiffersInCase) {
    ScriptTestCompiler test;
    test.compiler.SetGenerateDebugInfo(0);
    // The temporary stream closes at the end of the statement, so the stale file is complete on
    // disk before the compile looks for it.
    std::ofstream(test.workspace.OutputFolder() + "/TEST.kcs", std::ios::binary) << "stale";
    ASSERT_EQ(test.Compile("void main() {}"), 0);
    // The new code goes into the file under its existing spelling. The check after this one needs
    // a file system that tells case apart, since otherwise test.kcs would be found as well.
    EXPECT_EQ(ReadOutput(test.workspace, "TEST.kcs").substr(0, 9), "KCS V1.0B");
    EXPECT_FALSE(Exists(test, "test.kcs"));
}

TEST(ScriptOutput, CutsALongerExistingOutputToTheNewLength) {
    ScriptTestCompiler test;
    ASSERT_EQ(test.Compile("void main() {}"), 0);
    const std::string code = ReadOutput(test.workspace, "test.kcs");
    const std::string debug = ReadOutput(test.workspace, "test.kdb");
    for (const char* file : {"test.kcs", "test.kdb"}) {
        // 70000 bytes is far more than either output needs, so old bytes left past the new end
        // would show in the comparison. Comparing with the first compile also requires the same
        // source to give the same bytes twice.
        std::ofstream(test.workspace.OutputFolder() + "/" + file, std::ios::binary) << std::string(70000, 'x');
    }
    ASSERT_EQ(test.Compile("void main() {}"), 0);
    EXPECT_EQ(ReadOutput(test.workspace, "test.kcs"), code);
    EXPECT_EQ(ReadOutput(test.workspace, "test.kdb"), debug);
}

TEST(ScriptOutput, FailsWhenTheLoaderFindsTheIdentifierTableFull) {
    ScriptTestCompiler test;
    ASSERT_EQ(test.Compile("void main() {}"), 0);
    // Slots left once the built-in identifiers are counted. The loop declares free - 1 functions
    // and main takes the last slot, so the parser still succeeds and the loader is the first to
    // find no room. With 10 free slots, F0 to F8 and main fill the table.
    const int32_t free = kIdentifierTableSize - test.internal().m_specificationCount;
    std::string source;
    for (int32_t i = 0; i < free - 1; ++i) {
        source += "void F" + std::to_string(i) + "();\n";
    }
    EXPECT_EQ(test.Compile(source + "void main() {}"), -1);
    // The message carries no line number, unlike the errors tied to a place in the source.
    EXPECT_EQ(test.ErrorText(), "test.kss: message 577\n");
    // The same compiler works again, so the failed compile gave its slots back.
    EXPECT_EQ(test.Compile("void main() {}"), 0);
}

TEST(ScriptOutput, FailsWhenTheOutputCannotBeWritten) {
    ScriptTestCompiler test;
    test.compiler.SetOutputAlias("NOSUCHALIAS");
    // An output failure returns its own code and leaves the error text empty, where a script error
    // returns -1 with a message. The two aliases fail differently: the first is not defined, the
    // second names a folder that does not exist.
    EXPECT_EQ(test.Compile("void main() {}"), -4836);
    EXPECT_EQ(test.ErrorText(), "");
    g_pExoBase->Aliases->AddAlias("GONE", (test.workspace.Folder() + "/missing").c_str());
    test.compiler.SetOutputAlias("GONE");
    EXPECT_EQ(test.Compile("void main() {}"), -4836);
    // A short write (here a file size limit standing in for a full disk) leaves no
    // truncated file behind.
    test.compiler.SetOutputAlias("OVERRIDE");
    test.compiler.SetGenerateDebugInfo(0);
    // The source has to be written before the limit drops, since it is itself longer than 16
    // bytes.
    test.workspace.Write("test", "void main() { Speak(\"a long enough text\", 1.0); }");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process; ignoring it turns
    // the event into a failed write that the compiler can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone, because an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the signal handler are restored, so that
    // gtest's own output, perhaps sent to a file, does not run into the limit.
    const int32_t result = test.compiler.CompileFile("test");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -4836);
    EXPECT_FALSE(Exists(test, "test.kcs"));
    // The next compile is unaffected.
    EXPECT_EQ(test.Compile("void main() {}"), 0);
    EXPECT_TRUE(Exists(test, "test.kcs"));
}

TEST(ScriptOutput, RefusesNamesThatLeaveTheOutputFolder) {
    ScriptTestCompiler test;
    CScriptCompilerInternal& internal = test.internal();
    const uint8_t data[3] = {1, 2, 3};
    // Covers the parent folder, both slashes, a colon, a control character and the empty name.
    // They are refused with the same code as a failed write.
    for (const char* name : {"../escape", "a/b", "a\\b", "c:d", "line\nfeed", ""}) {
        EXPECT_EQ(internal.WriteOutputFile(name, 2010, "wb", data, 3), -4836) << name;
    }
    // A space is allowed, which shows that the names above are refused for their content and not
    // because this direct call fails in general.
    EXPECT_EQ(internal.WriteOutputFile("plain name", 2010, "wb", data, 3), 0);
    EXPECT_EQ(ReadOutput(test.workspace, "plain name.kcs"), "\x01\x02\x03");
    // The path is joined to the output folder, so this looks in the folder above it.
    EXPECT_FALSE(Exists(test, "../escape.kcs"));
}

TEST(ScriptOutput, DebugFileDescribesTheScript) {
    ScriptTestCompiler test;
    test.workspace.Write("inc", "struct P { int a; vector v; };\nconst int K = 3;\n");
    ASSERT_EQ(test.Compile("#include \"inc\"\n"
                           "int g = K;\n"
                           "float Half(float f) { return f / 2.0; }\n"
                           "void main() {\n"
                           "  struct P p;\n"
                           "  { int inner = 1; }\n"
                           "  Half(1.0);\n"
                           "}\n"), 0) << test.ErrorText();
    const std::string code = ReadOutput(test.workspace, "test.kcs");
    const KdbFile kdb = ReadDebugFile(test);
    // The capital N goes with the script being compiled and the small n with the included file,
    // which takes number 00 ahead of it.
    EXPECT_EQ(kdb.files, (std::vector<std::string>{"n00 inc", "N01 test"}));
    // vector is present without being declared and comes first, so P has index 1. Type names refer
    // to these indexes: t0000 is vector and t0001 is P.
    ASSERT_EQ(kdb.structures.size(), 2u);
    EXPECT_EQ(kdb.structures[0].name, "vector");
    EXPECT_EQ(kdb.structures[1].name, "P");
    EXPECT_EQ(kdb.structures[1].fields,
              (std::vector<std::pair<std::string, std::string>>{{"i", "a"}, {"t0000", "v"}}));
    std::vector<std::string> functions;
    for (const auto& function : kdb.functions) {
        functions.push_back(function.name + ":" + function.returnType + ":" + std::to_string(function.parameterCount));
    }
    EXPECT_EQ(functions, (std::vector<std::string>{"K:i:0", "Half:f:1", "main:v:0", "#loader:v:0", "#globals:v:0"}));
    EXPECT_EQ(kdb.functions[1].parameterTypes, (std::vector<std::string>{"f"}));
    // The constant K is listed like a function returning int, but it has no code, so its start is
    // the mark for not placed.
    EXPECT_EQ(kdb.functions[0].start, 0xFFFFFFFFu);
    // Entries read name:type:location, with locations in bytes. In main, p takes 4 bytes for a and
    // 12 for the vector, so inner sits at 16. In Half, the return value takes 0 and pushes f to 4.
    // main's variables come before Half's, although Half is declared first.
    std::vector<std::string> variables;
    for (const auto& variable : kdb.variables) {
        variables.push_back(variable.name + ":" + variable.type + ":" + std::to_string(variable.location));
        if (variable.name != "g") {  // globals stay live to the end
            EXPECT_LT(variable.start, variable.end) << variable.name;
            EXPECT_LE(variable.end, code.size()) << variable.name;
        }
    }
    // Globals count from the stack bottom, function variables from their frame.
    EXPECT_EQ(variables, (std::vector<std::string>{"g:i:0", "p:t0001:0", "inner:i:16", "#retval:f:0", "f:f:4"}));
    for (const auto& line : kdb.lines) {
        EXPECT_LE(line.end, code.size());
        // A negative file index would turn into a huge size_t and fail here as well.
        EXPECT_LT(static_cast<size_t>(line.file), kdb.files.size());
    }
    // Without this check an empty list would let the loop above pass without testing anything.
    EXPECT_FALSE(kdb.lines.empty());
}

TEST(ScriptOutput, DebugFileOfATinyScript) {
    ScriptTestCompiler test;
    ASSERT_EQ(test.Compile("void main()\n{\n  int x = 1;\n}\n"), 0) << test.ErrorText();
    EXPECT_EQ(ReadText(test, "test.kdb"),
              "KDB V1.0\n"
              "0000001 0000001 0000002 0000001 0000002\n"
              "N00 test\n"
              "s 03 vector\n"
              "sf f x\n"
              "sf f y\n"
              "sf f z\n"
              "f 00000015 00000033 000 v main\n"
              "f 0000000d 00000015 000 v #loader\n"
              "v 00000017 0000002b 00000000 i x\n"
              "l00 0000003 00000015 0000002b\n"
              "l00 0000004 00000031 00000033\n");
}

}  // namespace
