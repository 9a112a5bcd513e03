/*
 * Feeds specification scripts to the compiler and reads the identifier table that results. The
 * first tests use a compiler that starts with a specification already set and check its constants,
 * engine functions, defaults and engine structure names. The others mostly start with nullptr,
 * write their own text to the workspace and name it with SetIdentifierSpecification, which reads
 * it at once; the error text and the entry counts can be checked straight after that call. They
 * cover malformed text, a change of specification and the table's limits.
 */
#include <gtest/gtest.h>

#include "support/scriptworkspace.h"

namespace {

using scripttest::ScriptTestCompiler;

// Goes from the name to a hash slot, and from the slot's index to the entry. A missing name
// records a failure and yields an empty entry, so the caller's checks fail without reading outside
// the table. A name of another kind also yields the empty entry, but without a failure of its own.
// The reference points into the compiler's table, so use it before the specification changes.
const CScriptCompilerIdListEntry& Entry(ScriptTestCompiler& test, const char* name) {
    CScriptCompilerInternal& internal = test.internal();
    const int32_t slot = internal.FindIdentifier(name);
    EXPECT_GE(slot, 0) << name;
    static const CScriptCompilerIdListEntry none;
    // The sign is tested first, because a missing name gives a negative number such as -622, which
    // the cast would turn into a huge index.
    if (slot < 0 || internal.m_hash[static_cast<size_t>(slot)].kind != kHashIdentifier) {
        return none;
    }
    return internal.m_identifiers[static_cast<size_t>(internal.m_hash[static_cast<size_t>(slot)].index)];
}

TEST(ScriptSpecification, ReadsConstants) {
    ScriptTestCompiler test;
    struct ConstantCase {
        const char* name;
        int32_t type;
        const char* valueText;
        int32_t intValue;
        float floatValue;
    };
    // The value field of the other type stays zero: PI_ISH has 3.25 as its float value and 0 as
    // its integer value. An alias holds the value it refers to, so ALIAS_OF_TRUE has the text "1"
    // and not the name.
    const ConstantCase cases[] = {
        {"TRUE", kIdTypeInt, "1", 1, 0.0f},
        {"FALSE", kIdTypeInt, "0", 0, 0.0f},
        {"NEG_FIVE", kIdTypeInt, "-5", -5, 0.0f},
        {"ALIAS_OF_TRUE", kIdTypeInt, "1", 1, 0.0f},
        {"PI_ISH", kIdTypeFloat, "3.25", 0, 3.25f},
        {"NEG_HALF", kIdTypeFloat, "-0.5", 0, -0.5f},
        {"GREETING", kIdTypeString, "hello", 0, 0.0f},
    };
    for (const ConstantCase& c : cases) {
        const CScriptCompilerIdListEntry& entry = Entry(test, c.name);
        EXPECT_EQ(entry.kind, 0) << c.name;
        EXPECT_EQ(entry.type, c.type) << c.name;
        EXPECT_EQ(entry.valueText, c.valueText) << c.name;
        EXPECT_EQ(entry.intValue, c.intValue) << c.name;
        // Exact comparison works here because 3.25 and -0.5 have exact binary forms.
        EXPECT_EQ(entry.floatValue, c.floatValue) << c.name;
    }
    const CScriptCompilerIdListEntry& up = Entry(test, "UP");
    // A vector constant has the general structure type, and structureName tells which structure it
    // is.
    EXPECT_EQ(up.type, kIdTypeStructure);
    EXPECT_EQ(up.structureName, "vector");
    EXPECT_EQ(up.vectorValue[2], 1.0f);
}

TEST(ScriptSpecification, ReadsEngineFunctions) {
    ScriptTestCompiler test;
    struct FunctionCase {
        const char* name;
        int32_t type;
        int32_t action;
        int32_t parameters;
        int32_t required;
        std::vector<uint8_t> parameterTypes;
    };
    // After the name come the return type, action number, parameter count and required count.
    // Action numbers run from 0 in the order listed. A parameter with a default is not required:
    // Speak takes two and requires one. Engine structures are a base value plus their index, with
    // separate bases for return types and parameters, so Where returns structure 1 and takes
    // structure 2.
    const FunctionCase cases[] = {
        {"Speak", kIdTypeVoid, 0, 2, 1, {kParamString, kParamFloat}},
        {"Roll", kIdTypeInt, 1, 2, 0, {kParamInt, kParamInt}},
        {"Distance", kIdTypeFloat, 2, 2, 0, {kParamObject, kParamObject}},
        {"GetSelf", kIdTypeObject, 3, 0, 0, {}},
        {"Name", kIdTypeString, 4, 1, 1, {kParamObject}},
        {"Position", kIdTypeStructure, 5, 2, 1, {kParamObject, kParamStructure}},
        {"MakeEffect", kIdTypeEngineStructure0, 6, 2, 1, {kParamInt, kParamString}},
        {"Where", kIdTypeEngineStructure0 + 1, 7, 2, 2, {kParamObject, kParamEngineStructure0 + 2}},
        {"Defer", kIdTypeVoid, 8, 1, 1, {kParamAction}},
        {"BestTalent", kIdTypeEngineStructure0 + 2, 9, 2, 0, {kParamInt, kParamFloat}},
    };
    for (const FunctionCase& c : cases) {
        const CScriptCompilerIdListEntry& entry = Entry(test, c.name);
        EXPECT_EQ(entry.kind, 1) << c.name;
        EXPECT_EQ(entry.type, c.type) << c.name;
        EXPECT_EQ(entry.defined, 1) << c.name;
        EXPECT_EQ(entry.actionNumber, c.action) << c.name;
        EXPECT_EQ(entry.parameterCount, c.parameters) << c.name;
        EXPECT_EQ(entry.requiredParameterCount, c.required) << c.name;
        // The loop runs over the expected types, so a surplus parameter would show only in the
        // count checked above.
        for (size_t i = 0; i < c.parameterTypes.size(); ++i) {
            EXPECT_EQ(entry.parameterTypes[i], c.parameterTypes[i]) << c.name << " " << i;
        }
        // An engine function is identified by its action number and has no start in the script's
        // code.
        EXPECT_EQ(entry.codeStart, -1) << c.name;
    }
    // Defaults of every kind.
    EXPECT_EQ(Entry(test, "Speak").floatDefaults[1], 0.0f);
    EXPECT_EQ(Entry(test, "Roll").intDefaults[0], 6);
    EXPECT_EQ(Entry(test, "Roll").intDefaults[1], -1);
    EXPECT_EQ(Entry(test, "Distance").objectDefaults[0], 0);
    EXPECT_EQ(Entry(test, "Distance").objectDefaults[1], 1);
    // Name's parameter has no default, so it holds the unset marker. Distance above shows that 0
    // and 1 are real object defaults.
    EXPECT_EQ(Entry(test, "Name").objectDefaults[0], kObjectDefaultUnset);
    EXPECT_EQ(Entry(test, "Position").parameterStructureNames[1], "vector");
    // The first index is the parameter, the second the vector's component.
    EXPECT_EQ(Entry(test, "Position").vectorDefaults[1][1], 1.0f);
    EXPECT_EQ(Entry(test, "Position").structureName, "vector");
    // The flag is checked as well as the text, since an empty text alone would not show that a
    // default was given.
    EXPECT_EQ(Entry(test, "MakeEffect").hasDefault[1], 1);
    EXPECT_EQ(Entry(test, "MakeEffect").stringDefaults[1], "");
    EXPECT_EQ(Entry(test, "BestTalent").intDefaults[0], -5);
    EXPECT_EQ(Entry(test, "BestTalent").floatDefaults[1], -1.5f);
    // Engine structure names.
    EXPECT_EQ(test.internal().m_engineStructureCount, 3);
    EXPECT_EQ(test.internal().m_engineStructureNames[2], "talent");
    // No script has been compiled yet, so the whole table belongs to the specification.
    EXPECT_EQ(test.internal().m_specificationCount, test.internal().m_identifierCount);
}

struct MalformedCase {
    const char* text;
    const char* errorText;
    int32_t entries;  // entries kept
};

// Reading ends at the first error and keeps what was entered until then. The entry being read may
// already count: "float B = 2;" is rejected for its value, yet A and B make two entries, while
// "action F();" fails before F is entered and leaves one. An unclosed string at the end gives no
// message at all.
TEST(ScriptSpecification, StopsAtTheFirstError) {
    const MalformedCase cases[] = {
        {"int A = 1;\nfloat B = 2;", "spec.kss(2): message 578\n", 2},
        {"int A = 1.5;", "spec.kss(1): message 579\n", 1},
        {"int A = \"x\";", "spec.kss(1): message 580\n", 1},
        {"int A = 1;\naction F();", "spec.kss(2): message 607\n", 1},
        {"int A = B;", "spec.kss(1): message 607\n", 1},
        {"{ }", "spec.kss(1): message 607\n", 0},
        {"int F(int a = [1, 2]);", "spec.kss(1): message 607\n", 1},
        {"#define FOO 1", "spec.kss(1): message 607\n", 0},
        {"#pragma once", "spec.kss(1): message 602\n", 0},
        {"int A = 1;\n\n\"open", "", 1},
        {"int A = 0x10;", "spec.kss(1): message 607\n", 1},
        {"int A = 1;;;\n;\nint B = 2;", "", 2},
        {"};\nint A = 1;", "spec.kss(1): message 607\n", 0},
    };
    for (const MalformedCase& c : cases) {
        // Each case gets a fresh compiler, so no entries or error text carry over from the case
        // before.
        ScriptTestCompiler test(nullptr);
        test.workspace.Write("spec", c.text);
        test.compiler.SetIdentifierSpecification(CExoString("spec"));
        EXPECT_EQ(test.ErrorText(), c.errorText) << c.text;
        EXPECT_EQ(test.internal().m_identifierCount, c.entries) << c.text;
        EXPECT_EQ(test.internal().m_specificationCount, c.entries) << c.text;
    }
}

TEST(ScriptSpecification, StraySemicolonsCountNoEntries) {
    ScriptTestCompiler test(nullptr);
    test.workspace.Write("spec", ";;\nint A = 1;\n};\nvoid F();;\n");
    test.compiler.SetIdentifierSpecification(CExoString("spec"));
    // "}" is rejected; what came before stays and counts exactly.
    EXPECT_EQ(test.internal().m_identifierCount, 1);
    EXPECT_EQ(test.internal().m_specificationCount, 1);
    // A and F count as two entries, and the four stray semicolons add nothing.
    test.workspace.Write("spec2", ";;\nint A = 1;\n;\nvoid F();;\n");
    test.compiler.SetIdentifierSpecification(CExoString("spec2"));
    EXPECT_EQ(test.internal().m_specificationCount, 2);
    // The script's first function is not taken for an engine action, and goes after the compile.
    EXPECT_EQ(test.Compile("void G(); void main() {}"), 0);
    // G and main were added by the script and are gone again, which leaves A and F.
    EXPECT_EQ(test.internal().m_identifierCount, 2);
    EXPECT_EQ(test.internal().FindIdentifier("G"), -622);
    EXPECT_GE(test.internal().FindIdentifier("F"), 0);
}

TEST(ScriptSpecification, ChangingTheNameRebuildsTheTable) {
    ScriptTestCompiler test;
    // One engine structure and one constant replace the whole earlier specification.
    test.workspace.Write("other", "#define ENGINE_NUM_STRUCTURES 1\n#define ENGINE_STRUCTURE_0 gadget\nint ONLY = 7;");
    test.compiler.SetIdentifierSpecification(CExoString("other"));
    EXPECT_EQ(test.internal().FindIdentifier("Speak"), -622);
    EXPECT_EQ(test.internal().FindIdentifier("effect"), -622);
    EXPECT_GE(test.internal().FindIdentifier("gadget"), 0);
    EXPECT_EQ(Entry(test, "ONLY").valueText, "7");
    // Keywords are found through the same lookup, so they have to be there again after the
    // rebuild.
    EXPECT_GE(test.internal().FindIdentifier("while"), 0);
}

TEST(ScriptSpecification, FailsWhenTheTableIsFull) {
    std::string text;
    for (int i = 0; i < 16390; ++i) {
        text += "int C" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    }
    ScriptTestCompiler test(nullptr);
    test.workspace.Write("spec", text);
    test.compiler.SetIdentifierSpecification(CExoString("spec"));
    EXPECT_EQ(test.ErrorText(), "spec.kss(16385): message 577\n");
    EXPECT_EQ(test.internal().m_identifierCount, 16384);
    // Every entry stays reachable, and a script can no longer add one.
    EXPECT_GE(test.internal().FindIdentifier("C16383"), 0);
    // Even main needs an entry of its own, so the smallest script fails.
    EXPECT_EQ(test.Compile("void main() {}"), -1);
    EXPECT_EQ(test.ErrorText(), "test.kss(1): message 577\n");
}

TEST(ScriptSpecification, LimitsParametersAndStructureSlots) {
    std::string parameters;
    for (int i = 0; i < 40; ++i) {
        parameters += "int p" + std::to_string(i) + ", ";
    }
    ScriptTestCompiler test(nullptr);
    // The list also ends in a comma before the bracket, but the message is the one for too many
    // parameters, so the limit stops the reading before that comma is reached.
    test.workspace.Write("spec", "void F(" + parameters + ");");
    test.compiler.SetIdentifierSpecification(CExoString("spec"));
    EXPECT_EQ(test.ErrorText(), "spec.kss(1): message 4835\n");

    ScriptTestCompiler structures(nullptr);
    // The oversized count, the out-of-range slot and the minus sign all pass without an error;
    // what matters is what they leave in the table.
    structures.workspace.Write("spec", "#define ENGINE_NUM_STRUCTURES 99999999999\n#define ENGINE_STRUCTURE_9 nine\n"
                                       "#define ENGINE_NUM_STRUCTURES -3\nint HUGE = 99999999999;");
    structures.compiler.SetIdentifierSpecification(CExoString("spec"));
    EXPECT_EQ(structures.ErrorText(), "");
    EXPECT_EQ(structures.internal().m_engineStructureCount, 3);  // the "-" is a token of its own
    // Slot 9 is not taken, although the count defined just before it is far larger.
    EXPECT_EQ(structures.internal().FindIdentifier("nine"), -622);
    // Only the low 32 bits of the number are kept: 99999999999 less 23 times 4294967296 is
    // 1215752191.
    EXPECT_EQ(Entry(structures, "HUGE").intValue, static_cast<int32_t>(99999999999ULL & 0xFFFFFFFFu));
}

}  // namespace
