// The script text builder: tabs by level, headers and braces at column 0, the level that
// never goes below 0, and the operations that do nothing without a text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scriptcreator.h"

namespace {

TEST(ScriptCreator, BuildsNestedBlocksIndentedByTabs) {
    struct Case {
        const char* what;
        std::function<void(TScriptCreator&, std::string&)> build;
        const char* text;
        // The level that must be left after the build, checked apart from the text because a wrong
        // level would only show in the next line written.
        int32_t level;
    };
    const Case cases[] = {
        {"main with one line",
         [](TScriptCreator& c, std::string& t) {
             // The header and its brace go out at level 0 and raise it to 1, so the line gets one
             // tab. EndBlock lowers the level before it writes, which puts the closing brace back
             // at column 0.
             c.BeginMain(&t);
             c.AddLine(t, "Speak();");
             c.EndBlock(&t);
         },
         "void main()\n{\n\tSpeak();\n}\n", 0},
        {"a nested block and headers at column 0 at any level",
         [](TScriptCreator& c, std::string& t) {
             c.AddInclude(&t, "kr_i0_tool");
             // Starting from level 2, the header raises it to 3 and the line gets three tabs. The
             // two closing braces then stand at two tabs and one tab, and level 1 is left.
             c.SetIndent(2);
             c.BeginConditional(&t);
             c.AddLine(t, "if(x)");
             c.EndBlock(&t);
             c.EndBlock(&t);
         },
         "#include \"kr_i0_tool\"\nint StartingConditional()\n{\n\t\t\tif(x)\n\t\t}\n\t}\n", 1},
        {"end block at level 0 stays at 0",
         [](TScriptCreator& c, std::string& t) { c.EndBlock(&t); }, "}\n", 0},
        {"negative level is stored as 0",
         [](TScriptCreator& c, std::string& t) {
             c.SetIndent(-3);
             c.AddLine(t, "x");
         },
         "x\n", 0},
        {"an empty include name gives empty quotes and tabs by count",
         [](TScriptCreator& c, std::string& t) {
             c.AddInclude(&t, "");
             // The number of tabs is the argument, not the current level: 3 writes three tabs at
             // level 0, and -1 writes nothing.
             c.AddIndent(&t, 3);
             c.AddIndent(&t, -1);
         },
         "#include \"\"\n\t\t\t", 0},
    };
    for (const Case& test : cases) {
        TScriptCreator creator;
        // The text is not empty at the start, so a builder that replaced it instead of appending
        // would fail every case.
        std::string text = "// kept\n";
        test.build(creator, text);
        EXPECT_EQ(text, std::string("// kept\n") + test.text) << test.what;
        EXPECT_EQ(creator.GetIndent(), test.level) << test.what;
    }
}

TEST(ScriptCreator, NullTextWritesNothingAndKeepsTheLevel) {
    TScriptCreator creator;
    // A level above 0 lets a wrong change show in both directions, since EndBlock at level 0 would
    // stay at 0 anyway.
    creator.SetIndent(2);
    EXPECT_EQ(creator.AddIndent(nullptr, 4), nullptr);
    EXPECT_EQ(creator.AddInclude(nullptr, "x"), nullptr);
    EXPECT_EQ(creator.BeginConditional(nullptr), nullptr);
    EXPECT_EQ(creator.BeginMain(nullptr), nullptr);
    EXPECT_EQ(creator.EndBlock(nullptr), nullptr);
    EXPECT_EQ(creator.GetIndent(), 2);
    std::string text;
    // With a real text the same call returns the pointer it was given and raises the level from 2
    // to 3.
    EXPECT_EQ(creator.BeginMain(&text), &text);
    EXPECT_EQ(creator.GetIndent(), 3);
}

}  // namespace
