// The light reading of declarations: functions with their descriptions,
// constants, variables, block comments and the following of includes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/scriptidentspec.h"

namespace {

// Line breaks are dropped, and a break at the end adds no extra entry: "a\n\nb\n" gives "a", "",
// "b", and an empty text gives no lines at all.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Scripts by name for the includes, counting reads and loop reports.
struct Library {
    std::map<std::string, std::string> scripts;
    // Requests for names that scripts lacks are counted too, so a name without an entry here was
    // never asked for.
    std::map<std::string, int> reads;
    std::vector<std::string> loops;
    // Both callbacks hold a pointer to this object, so the library must outlive the returned
    // sources and stay where it is while they are in use.
    TScriptDeclarationSources Sources() {
        TScriptDeclarationSources sources;
        sources.ReadScript = [this](const std::string& name, std::vector<std::string>& lines) {
            // Counting comes before the lookup so that a failed read still leaves its trace; the
            // test of resource names tells "missing" (asked for, not found) from refused names
            // this way.
            ++reads[name];
            const auto found = scripts.find(name);
            if (found == scripts.end()) return false;
            lines = Split(found->second);
            return true;
        };
        sources.ReportLoop = [this](const std::string& name, const std::vector<std::string>& chain) {
            // A report becomes one string, the repeated name followed by its chain from the
            // innermost script out to the root. When root inc_a includes inc_b and that includes
            // inc_a again, the entry is "inc_a: inc_b inc_a".
            std::string text = name + ":";
            for (const std::string& entry : chain) text += " " + entry;
            loops.push_back(text);
        };
        return sources;
    }
};

// The library comes in by reference so that a test can look at its reads and loops after the
// parse. ownName tells the parser what the root text is called, which lets an include of the root
// itself count as a loop.
TScriptIdentSpec Parse(const std::string& text, Library& library, bool scriptMode = true,
                       const std::string& ownName = {}) {
    TScriptIdentSpec set;
    ParseScriptIdentifiers(set, Split(text), scriptMode, library.Sources(), ownName);
    return set;
}

TEST(ScriptIdentSpec, FunctionsKeepTheCommentLinesDirectlyAboveThem) {
    Library library;
    const TScriptIdentSpec set = Parse(
        "// Says hello.\n"
        "// Twice.\n"
        "void Hello(string sWho, int nTimes = 2);\n"
        "// Lost: an empty line follows.\n"
        "\n"
        "struct Pair MakePair(int a); // trailing\n"
        "int nCount = GetCount();\n",
        library);
    ASSERT_EQ(set.FunctionNames, (std::vector<std::string>{"Hello", "MakePair"}));
    EXPECT_EQ(set.FunctionOrigins, (std::vector<int32_t>{1, 1}));
    // Comment lines keep their slashes and are joined by a break with none at the end. MakePair
    // gets an empty description because the empty line cuts off the comment above it, and the
    // trailing comment on its own line is not taken either.
    EXPECT_EQ(set.Descriptions, (std::vector<std::string>{"// Says hello.\n// Twice.", ""}));
    // The return type is all the text before the name, including the word "struct" and the space
    // at its end, so return type, name and parameter list can be put together again unchanged.
    EXPECT_EQ(set.ReturnTypes, (std::vector<std::string>{"void ", "struct Pair "}));
    EXPECT_EQ(set.ParameterLists, (std::vector<std::string>{"(string sWho, int nTimes = 2)", "(int a)"}));
    // A variable set by a call is a variable, not a function.
    EXPECT_EQ(set.VariableNames, (std::vector<std::string>{"nCount"}));
    EXPECT_EQ(set.VariableDeclarations, (std::vector<std::string>{"int nCount"}));
}

TEST(ScriptIdentSpec, ConstantsAndVariablesOfScriptsAndOfTheSpecification) {
    Library library;
    const std::string text =
        "const int MAX_VISITS = 3; // a comment\n"
        "const float RATE = 0.5;\n"
        "const object NOT_LISTED = 1;\n"
        "int nGlobal;\n"
        "string sA, sB;\n"
        "float PI_ISH = 3.25;\n";
    const TScriptIdentSpec script = Parse(text, library);
    // The object constant is in neither list: its type keeps it out of the constants, and its
    // "const" does not turn it into a variable.
    EXPECT_EQ(script.ConstantNames, (std::vector<std::string>{"MAX_VISITS", "RATE"}));
    EXPECT_EQ(script.ConstantDeclarations, (std::vector<std::string>{"int MAX_VISITS = 3", "float RATE = 0.5"}));
    // One declaration gives one entry, so "sA, sB" stays a single name text.
    EXPECT_EQ(script.VariableNames, (std::vector<std::string>{"nGlobal", "sA, sB", "PI_ISH"}));
    // The identifier specification's constants need no "const"; it has no variables; origin 0.
    const TScriptIdentSpec specification = Parse(text, library, false);
    // Only PI_ISH has a value without "const". The lines that start with "const" are passed over
    // in this mode, and nGlobal, sA and sB have no value to make them constants.
    EXPECT_EQ(specification.ConstantNames, (std::vector<std::string>{"PI_ISH"}));
    EXPECT_EQ(specification.ConstantOrigins, (std::vector<int32_t>{0}));
    EXPECT_TRUE(specification.VariableNames.empty());
}

TEST(ScriptIdentSpec, BlockCommentsHideConstantsAndVariablesButNotFunctions) {
    Library library;
    const TScriptIdentSpec set = Parse(
        "/* old code\n"
        "void Hidden(int a);\n"
        "const int HIDDEN = 1;\n"
        "int nHidden;\n"
        "*/ int nAfter;\n"
        "int nInline /* note */ = 4;\n"
        "*/ const int STRAY = 2; /* x */\n",
        library);
    // Functions are collected without regard to block comments, so Hidden is listed although it
    // lies inside one.
    EXPECT_EQ(set.FunctionNames, (std::vector<std::string>{"Hidden"}));
    // The last line closes a comment that was never opened. The stray closer is skipped and the
    // constant after it still counts.
    EXPECT_EQ(set.ConstantNames, (std::vector<std::string>{"STRAY"}));
    // Text behind the closer on the same line is read again, which gives nAfter, and a comment in
    // the middle of a line is cut out, which leaves nInline with its value.
    EXPECT_EQ(set.VariableNames, (std::vector<std::string>{"nAfter", "nInline"}));
}

TEST(ScriptIdentSpec, IncludesAreReadOnceAndLoopsAreReportedWithTheirChain) {
    Library library;
    library.scripts["inc_a"] = "#include \"inc_b\"\nconst int FROM_A = 1;\n";
    library.scripts["inc_b"] = "#include \"inc_a\"\n#include \"inc_b\"\nconst int FROM_B = 2;\nint nB;\n";
    // The root's lines are handed over directly under the name inc_a, so the library is never
    // asked for that script, not even when inc_b includes it.
    const TScriptIdentSpec set = Parse(library.scripts["inc_a"], library, true, "inc_a");
    // An include's constants are put in at the place of the include, which here is above FROM_A.
    EXPECT_EQ(set.ConstantNames, (std::vector<std::string>{"FROM_B", "FROM_A"}));
    EXPECT_EQ(set.VariableNames, (std::vector<std::string>{"nB"}));
    // The constant pass and the variable pass both go through inc_b, but its lines are fetched
    // only once.
    EXPECT_EQ(library.reads["inc_b"], 1);
    EXPECT_EQ(library.reads.count("inc_a"), 0u);
    // Met by the constant pass and again by the variable pass, each time with its chain.
    EXPECT_EQ(library.loops, (std::vector<std::string>{"inc_a: inc_b inc_a", "inc_b: inc_b inc_a",
                                                        "inc_a: inc_b inc_a", "inc_b: inc_b inc_a"}));
}

TEST(ScriptIdentSpec, OnlyResourceNamesAreFollowed) {
    Library library;
    // The first four names are refused before any read: one has a path, one is empty, one has a
    // colon and one is 20 characters long. "ok.kss" is asked for without its extension, and the
    // line without a closing quote is no include.
    const TScriptIdentSpec set = Parse(
        "#include \"../secret\"\n#include \"\"\n#include \"c:x\"\n#include \"much_too_long_name_x\"\n"
        "#include \"missing\"\n#include \"ok.kss\"\n#include \"no_close_quote\n",
        library);
    std::vector<std::string> read;
    // The map gives its keys in sorted order, so the expected list is alphabetical and says
    // nothing about the order of reading.
    for (const auto& entry : library.reads) read.push_back(entry.first);
    EXPECT_EQ(read, (std::vector<std::string>{"missing", "ok"}));
    EXPECT_TRUE(set.ConstantNames.empty());
}

TEST(ScriptIdentSpec, AChainFiftyDeepIsFollowedToItsEnd) {
    Library library;
    // Scripts deep0 to deep49 each include the next one and add one constant; deep50 ends the
    // chain with BOTTOM. That makes 51 constants, and the deepest comes first because each include
    // stands above its script's own constant.
    for (int i = 0; i < 50; ++i)
        library.scripts["deep" + std::to_string(i)] =
            "#include \"deep" + std::to_string(i + 1) + "\"\nconst int DEEP" + std::to_string(i) + " = 1;\n";
    library.scripts["deep50"] = "const int BOTTOM = 5;\n";
    const TScriptIdentSpec set = Parse("#include \"deep0\"\n", library);
    ASSERT_EQ(set.ConstantNames.size(), 51u);
    EXPECT_EQ(set.ConstantNames.front(), "BOTTOM");
    EXPECT_TRUE(library.loops.empty());
}

}  // namespace
