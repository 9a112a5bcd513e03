#include <gtest/gtest.h>

#include <array>

#include "support/scriptworkspace.h"

namespace {

using scripttest::LexTokens;
using scripttest::ParseToTree;
using scripttest::ScriptTestCompiler;

// A compiler whose hash seeds are set before the specification is read.
struct SeededCompiler : ScriptTestCompiler {
    SeededCompiler(const std::array<uint32_t, 256>& seeds, const std::string& specification)
        : ScriptTestCompiler(nullptr) {
        internal().SetHashSeeds(seeds);
        workspace.Write("spec", specification);
        compiler.SetIdentifierSpecification(CExoString("spec"));
    }
};

std::string Name(int i) {
    // Five characters each: with all seeds 0 every one of them has the same hash.
    char text[8];
    std::snprintf(text, sizeof(text), "K%04d", i);
    return text;
}

TEST(ScriptIdentifierHash, CollidingNamesResolveToThemselves) {
    std::string specification;
    for (int i = 0; i < 300; ++i) {
        specification += "int " + Name(i) + " = " + std::to_string(i) + ";\n";
    }
    SeededCompiler test(std::array<uint32_t, 256>{}, specification);
    ASSERT_EQ(test.ErrorText(), "");
    CScriptCompilerInternal& internal = test.internal();
    for (int i = 0; i < 300; ++i) {
        const int32_t slot = internal.FindIdentifier(Name(i));
        ASSERT_GE(slot, 0) << i;
        EXPECT_EQ(internal.m_identifiers[static_cast<size_t>(internal.m_hash[static_cast<size_t>(slot)].index)].intValue, i);
    }

    // Script functions of the same length collide with them too; after the compile every
    // specification name is still found although slots on its path were emptied.
    std::string script;
    for (int i = 0; i < 200; ++i) {
        script += "void F" + std::to_string(1000 + i) + "() {}\n";
    }
    ASSERT_EQ(test.Compile(script + "void main() { F1199(); }"), 0) << test.ErrorText();
    for (int i = 0; i < 300; ++i) {
        EXPECT_GE(internal.FindIdentifier(Name(i)), 0) << i;
    }
    EXPECT_EQ(internal.FindIdentifier("F1000"), -622);
    EXPECT_GE(internal.FindIdentifier("while"), 0);
}

TEST(ScriptIdentifierHash, APrefixIsNotTakenForTheLongerName) {
    // Seeds that give "a" and "ab" the same hash.
    std::array<uint32_t, 256> seeds{};
    seeds['a'] = 1025;
    seeds['b'] = 513;
    SeededCompiler test(seeds, "int ab = 2;\n");
    ASSERT_EQ(test.internal().HashString("a"), test.internal().HashString("ab"));
    EXPECT_EQ(test.internal().FindIdentifier("a"), -622);
    EXPECT_EQ(LexTokens(test.internal(), "a ab ").first, "33:a 4:2");
}

TEST(ScriptIdentifierHash, TreesDoNotDependOnTheSeeds) {
    const char* source =
        "struct P { int a; float b; };\nint g = TRUE;\nvoid F(int x = NEG_FIVE);\n"
        "void main() { struct P p; p.a = Roll(6) + g; if (p.a > 3) Speak(Name(GetSelf()), PI_ISH); F(); }";
    std::string first;
    std::array<uint32_t, 256> seedSets[3] = {};  // all 0, ascending, scattered
    for (uint32_t i = 0; i < 256; ++i) {
        seedSets[1][i] = i;
        seedSets[2][i] = (i * 7919u) & 0x7FFF;
    }
    for (const std::array<uint32_t, 256>& seeds : seedSets) {
        SeededCompiler test(seeds, scripttest::kTestSpecification);
        const auto [tree, result] = ParseToTree(test, source);
        EXPECT_EQ(result, 0) << test.ErrorText();
        if (first.empty()) {
            first = tree;
        }
        EXPECT_EQ(tree, first);
    }
    EXPECT_FALSE(first.empty());
}

}  // namespace
