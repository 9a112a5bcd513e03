// The item-acquired script the plots share: binding a plot to it, preparing its managed region
// over scripts of every shape, adding lines, and the scan for code after a marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "plot/plotacquire.h"
#include "plot/plotscripts.h"
#include "plot/plotsummary.h"
#include "support/resmanfixture.h"

namespace {

// Covers the script that runs when an item is acquired, from choosing its name to saving it.
// PrepareAcquireScript works on the plot's lines in memory: it makes sure of the include and the
// two markers, and sets AcquireInsertLine, where AddAcquireLine then inserts. The tests without a
// fixture hand the lines to the plot directly, while those of AcquireScriptBinding go through the
// resource manager and real files.
std::vector<CExoString> Lines(const std::vector<std::string>& lines) {
    std::vector<CExoString> result;
    for (const std::string& line : lines) result.emplace_back(line.c_str());
    return result;
}

// Every line gets its own "\n", the last one too, so no lines at all ("") and one empty line
// ("\n") can be told apart.
std::string Joined(const std::vector<CExoString>& lines) {
    std::string text;
    for (const CExoString& line : lines) text += std::string(line.Text()) + "\n";
    return text;
}

// True means that something other than blanks and comments was found. An unterminated block
// comment swallows the rest of the text, and a slash that opens no comment counts as code.
TEST(SkipBlankAndComments, FindsCodeOutsideComments) {
    const struct {
        const char* text;
        bool code;
    } cases[] = {
        {"", false},
        {"  \t\r\n\v\f", false},
        {"// a comment x = 1;", false},
        {"  /* block */  ", false},
        {"/* block */ x", true},
        {"/* unterminated x = 1;", false},
        {"/**/// then a line comment", false},
        {" x = 1;", true},
        {"/ x", true},
        {"}", true},
    };
    for (const auto& entry : cases) EXPECT_EQ(SkipBlankAndComments(entry.text), entry.code) << '"' << entry.text << '"';
}

// One script shape and what preparing it must give. insertLine is the zero-based index right after
// the begin marker, or -1 when there is no region.
struct PrepareCase {
    const char* what;
    std::vector<std::string> script;
    int32_t result;
    int32_t insertLine;
    const char* text;  // the lines afterwards, each with "\n"
};

const PrepareCase kPrepareCases[] = {
    {"no script makes a new one", {}, kAcquireScriptNew, 4,
     "#include \"kr_i0_plotwizard\"\nvoid main()\n{\n\t// PLOT WIZARD MANAGED CODE BEGINS\n\t// PLOT WIZARD MANAGED CODE ENDS\n}\n"},
    {"one empty line makes a new one", {""}, kAcquireScriptNew, 4,
     "#include \"kr_i0_plotwizard\"\nvoid main()\n{\n\t// PLOT WIZARD MANAGED CODE BEGINS\n\t// PLOT WIZARD MANAGED CODE ENDS\n}\n"},
    {"bare main gets include and markers", {"void main()", "{", "}"}, kAcquireScriptReady, 4,
     "#include \"kr_i0_plotwizard\"\nvoid main()\n{\n\t// PLOT WIZARD MANAGED CODE BEGINS\n\t// PLOT WIZARD MANAGED CODE ENDS\n}\n"},
    {"script already prepared",
     {"#include \"kr_i0_plotwizard\" // plots", "void main()", "{", "  // PLOT WIZARD MANAGED CODE BEGINS",
      "  x();", "  // PLOT WIZARD MANAGED CODE ENDS", "}"},
     kAcquireScriptReady, 4,
     "#include \"kr_i0_plotwizard\" // plots\nvoid main()\n{\n  // PLOT WIZARD MANAGED CODE BEGINS\n  x();\n"
     "  // PLOT WIZARD MANAGED CODE ENDS\n}\n"},
    {"brace on the main line", {"void main() {", "}"}, kAcquireScriptNoMain, -1, "void main() {\n}\n"},
    {"no main at all", {"int StartingConditional()", "{", "return 1;", "}"}, kAcquireScriptNoMain, -1,
     "int StartingConditional()\n{\nreturn 1;\n}\n"},
    {"main as the last line", {"void main()"}, kAcquireScriptNoMain, -1, "void main()\n"},
    {"empty line after main", {"void main()", "", "{", "}"}, kAcquireScriptNoMain, -1, "void main()\n\n{\n}\n"},
    {"brace followed by a comment", {"void  main()  ", "{ // start", "}"}, kAcquireScriptReady, 4,
     "#include \"kr_i0_plotwizard\"\nvoid  main()  \n{ // start\n\t// PLOT WIZARD MANAGED CODE BEGINS\n"
     "\t// PLOT WIZARD MANAGED CODE ENDS\n}\n"},
    {"brace followed by code", {"void main()", "{ x();", "}"}, kAcquireScriptNoMain, -1, "void main()\n{ x();\n}\n"},
    {"include after main is inserted again above it",
     {"void main()", "{", "}", "#include \"kr_i0_plotwizard\""}, kAcquireScriptReady, 4,
     "#include \"kr_i0_plotwizard\"\nvoid main()\n{\n\t// PLOT WIZARD MANAGED CODE BEGINS\n"
     "\t// PLOT WIZARD MANAGED CODE ENDS\n}\n#include \"kr_i0_plotwizard\"\n"},
    {"include followed by code is no include",
     {"#include \"kr_i0_plotwizard\" x", "void main()", "{", "}"}, kAcquireScriptReady, 5,
     "#include \"kr_i0_plotwizard\" x\n#include \"kr_i0_plotwizard\"\nvoid main()\n{\n"
     "\t// PLOT WIZARD MANAGED CODE BEGINS\n\t// PLOT WIZARD MANAGED CODE ENDS\n}\n"},
    {"begin marker without end", {"void main()", "{", "// PLOT WIZARD MANAGED CODE BEGINS", "}"},
     kAcquireScriptUnbalanced, -1, "void main()\n{\n// PLOT WIZARD MANAGED CODE BEGINS\n}\n"},
    {"repeated markers keep the first region",
     {"#include \"kr_i0_plotwizard\"", "void main()", "{", "// PLOT WIZARD MANAGED CODE BEGINS",
      "// PLOT WIZARD MANAGED CODE BEGINS", "// PLOT WIZARD MANAGED CODE ENDS", "// PLOT WIZARD MANAGED CODE ENDS", "}"},
     kAcquireScriptReady, 4,
     "#include \"kr_i0_plotwizard\"\nvoid main()\n{\n// PLOT WIZARD MANAGED CODE BEGINS\n"
     "// PLOT WIZARD MANAGED CODE BEGINS\n// PLOT WIZARD MANAGED CODE ENDS\n// PLOT WIZARD MANAGED CODE ENDS\n}\n"},
    {"high bytes and long lines stay as they are",
     {"// \xE9\xE8\xFF", "void main()", "{", std::string(20000, 'x'), "}"}, kAcquireScriptReady, 5, nullptr},
};

TEST(PrepareAcquireScript, ResultsAndInsertLinesOverScriptShapes) {
    for (const PrepareCase& prepare : kPrepareCases) {
        SCOPED_TRACE(prepare.what);
        TPlotSummary plot;
        plot.AcquireScript = CResRef("kr_acquire");
        // The plot owns its lines through this pointer. Setting them directly avoids
        // SetAcquireScript, so no resource manager is needed.
        plot.AcquireScriptLines = std::make_unique<std::vector<CExoString>>(Lines(prepare.script));
        EXPECT_EQ(plot.PrepareAcquireScript(), prepare.result);
        EXPECT_EQ(plot.AcquireInsertLine, prepare.insertLine);
        // The case without text checks only its long line. It starts at index 3 and is pushed down
        // by the include and both markers, which makes 6.
        if (prepare.text) EXPECT_EQ(Joined(*plot.AcquireScriptLines), prepare.text);
        else EXPECT_EQ((*plot.AcquireScriptLines)[6], CExoString(std::string(20000, 'x').c_str()));
    }
}

TEST(PrepareAcquireScript, LinesOfLaterStepsStandAboveEarlierOnes) {
    TPlotSummary plot;
    // Must do nothing rather than fail, as no script has been bound or prepared yet.
    plot.AddAcquireLine(CExoString("lost();"));  // nothing without a region
    plot.AcquireScript = CResRef("kr_acquire");
    plot.AcquireScriptLines = std::make_unique<std::vector<CExoString>>(Lines({"void main()", "{", "}"}));
    ASSERT_EQ(plot.PrepareAcquireScript(), kAcquireScriptReady);
    plot.AddAcquireLine(CExoString("first();"));
    plot.AddAcquireLine(CExoString("second();"));
    // The insert line does not move when lines are added: "second();" takes index 4 and pushes
    // "first();" to 5. Steps that need a certain order in the script have to be added in reverse.
    EXPECT_EQ(plot.AcquireInsertLine, 4);
    // AddAcquireLine puts the leading tab there itself; the lines were passed without one.
    EXPECT_EQ(Joined(*plot.AcquireScriptLines),
              "#include \"kr_i0_plotwizard\"\nvoid main()\n{\n\t// PLOT WIZARD MANAGED CODE BEGINS\n\tsecond();\n"
              "\tfirst();\n\t// PLOT WIZARD MANAGED CODE ENDS\n}\n");
}

// Binding a script by name needs a directory the resource manager can look in, so these tests work
// on real files in the work directory.
class AcquireScriptBinding : public krtest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    }
    void Rescan() { resman->RefreshResourceDirectory(CExoString("WORKTEMP:")); }
};

TEST_F(AcquireScriptBinding, PicksTheDefaultNameOrAFreeOne) {
    TPlotSummary plot;
    // An empty resref leaves the choice of name to the plot. No script of the default name exists
    // yet, so it is taken as it is, with no lines.
    plot.SetAcquireScript(CResRef());
    EXPECT_EQ(std::string(plot.AcquireScript.CopyToString().Text()), "onacquireitem");
    EXPECT_TRUE(plot.AcquireScriptLines->empty());
    EXPECT_EQ(plot.PrepareAcquireScript(), kAcquireScriptNew);
    EXPECT_EQ(plot.AcquireInsertLine, 4);

    temp.WriteFile("work/onacquireitem.kss", "void main()\r\n{\r\n}\r\n");
    // The file was written without the resource manager knowing; the rescan makes it known before
    // the next name is chosen.
    Rescan();
    TPlotSummary second;
    second.SetAcquireScript(CResRef());
    // The default name is taken now, so a number is added. The existing script is neither loaded
    // nor reused, which is why the lines are empty and preparing makes a new script.
    EXPECT_EQ(std::string(second.AcquireScript.CopyToString().Text()), "onacquireitem001");
    EXPECT_TRUE(second.AcquireScriptLines->empty());
    EXPECT_EQ(second.PrepareAcquireScript(), kAcquireScriptNew);
}

TEST_F(AcquireScriptBinding, LoadsLinesInEitherLineEndForm) {
    // This file has no line end after its last brace and the other one has; both must give that
    // brace as the last line, with no empty line after it.
    temp.WriteFile("work/kr_acq_crlf.kss", "void main()\r\n{\r\n\t\xE9t\xE9();\r\n}");
    temp.WriteFile("work/kr_acq_lf.kss", "void main()\n{\n}\n");
    Rescan();
    // Shows that loading replaces the lines handed in instead of adding to them.
    std::vector<CExoString> lines{CExoString("stale")};
    LoadScriptLines(CResRef("kr_acq_crlf"), lines);
    EXPECT_EQ(Joined(lines), "void main()\n{\n\t\xE9t\xE9();\n}\n");
    LoadScriptLines(CResRef("kr_acq_lf"), lines);
    EXPECT_EQ(Joined(lines), "void main()\n{\n}\n");
    // A missing script empties the vector, so the lines of the previous load cannot be mistaken
    // for its own.
    LoadScriptLines(CResRef("kr_missing"), lines);
    EXPECT_TRUE(lines.empty());

    TPlotSummary plot;
    // A name that exists is bound and its lines are loaded at once, unlike the empty resref above.
    plot.SetAcquireScript(CResRef("kr_acq_lf"));
    EXPECT_EQ(plot.AcquireScriptLines->size(), 3u);
    EXPECT_EQ(plot.PrepareAcquireScript(), kAcquireScriptReady);
    ASSERT_TRUE(SaveScriptLines(plot.AcquireScript, *plot.AcquireScriptLines));
    // The file had bare "\n" line ends, but saving writes "\r\n" after every line, the last
    // included.
    EXPECT_EQ(temp.ReadFile("work/kr_acq_lf.kss"),
              "#include \"kr_i0_plotwizard\"\r\nvoid main()\r\n{\r\n\t// PLOT WIZARD MANAGED CODE BEGINS\r\n"
              "\t// PLOT WIZARD MANAGED CODE ENDS\r\n}\r\n");
}

}  // namespace
