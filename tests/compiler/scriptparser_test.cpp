/*
 * Compiles small scripts and checks what the parser makes of them: the tree it builds, the error
 * message and line it reports, or the identifier entries it records. ParseToTree gives the tree as
 * text, while Compile gives a result code and leaves the message in ErrorText. The two large
 * tables create a new compiler for each row. The later tests reuse one on purpose, to show that a
 * compile leaves no script identifiers behind and that a failed one does not spoil the next.
 */
#include <gtest/gtest.h>

#include "support/scriptworkspace.h"

namespace {

using scripttest::ParseToTree;
using scripttest::ScriptTestCompiler;

// A node is written as name(first second), with - for an absent first child and nothing for an
// absent second one. The globals part appears when the script declares global variables or
// structures. A top-level declaration that is not a function still takes a place in the program
// list, as an empty prog(- ...).
struct TreeCase {
    const char* source;
    const char* tree;  // global-variable section, then the program list
};

// Nesting shows how operators bind: g - 1 - 2 gives sub(sub(id:g i:1) i:2), so subtraction groups
// from the left, and 1 + 2 * 3 puts mul inside add. An assignment holds its value first and its
// target second, and x += 2 becomes the same tree as x = x + 2. Call arguments are nested with the
// first one outermost, so Speak("b", 1.0) has the 1.0 in the inner arg.
TEST(ScriptParser, BuildsTheParseTree) {
    // A for loop is built from a while: the start expression comes first, the step follows the
    // target node after the body, and an empty condition becomes the constant 1. In the last row
    // the else belongs to the nearer if, so the inner branches node has two children and the outer
    // one has one. An empty body is accepted after do, although the error table shows it refused
    // after if, else, switch, while and for.
    const TreeCase cases[] = {
        {"", ""},
        {"void main() {}",
         "prog(func(sig(ret:main(void)) block))"},
        {"void main() { int a = 1, b, c = 3; }",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:a)) cell(assign(value(i:1) id:a) cell(decl(int vars(id:b)) cell(decl(int vars(id:c)) cell(assign(value(i:3) id:c))))))))))))"},
        {"int g = 2; void main() { g = g - 1 - 2; }",
         "globals(- cell(list(cell(decl:g(int vars(id:g)) cell(assign(value(i:2) id:g)))))) prog(- prog(func(sig(ret:main(void)) block(list(cell(assign(sub(sub(id:g i:1) i:2) id:g)))))))"},
        {"void main() { int x; x += 2; x = 1 + 2 * 3; x = -x; }",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:x)))) cell(assign(add(id:x i:2) id:x) cell(assign(add(i:1 mul(i:2 i:3)) id:x) cell(assign(neg(id:x) id:x)))))))))"},
        {"void main() { int a; a = a ? 1 : a ? 2 : 3; }",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:a)))) cell(assign(cond(condcond(id:a) condbranches(i:1 cond(condcond(id:a) condbranches(i:2 i:3)))) id:a)))))))"},
        {"void main() { if (1) Speak(\"a\"); else { Speak(\"b\", 1.0); } }",
         "prog(func(sig(ret:main(void)) block(list(ccell(if(ifcond(intcond(value(i:1))) branches(cell(call(arg(- value(s:a)) fn:Speak)) ccell(block(list(cell(call(arg(arg(- value(f:1)) value(s:b)) fn:Speak))))))))))))"},
        {"void main() { while (TRUE) break; do ; while (0); }",
         "prog(func(sig(ret:main(void)) block(list(ccell(while(wcond(intcond(value(i:1))) wbody(cell(break ccell(target)))) ccell(do(cell docond(intcond(value(i:0))))))))))"},
        {"void main() { for (;;) continue; }",
         "prog(func(sig(ret:main(void)) block(list(ccell(for(cell(- ccell(while(wcond(intcond(value(i:1))) wbody(cell(continue) ccell(target cell)))))))))))"},
        {"void main() { int i; for (i = 0; i < 3; i++) Speak(Name(GetSelf())); }",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:i)))) ccell(for(cell(intcond(value(assign(i:0 id:i))) ccell(while(wcond(intcond(value(lt(id:i i:3)))) wbody(cell(call(arg(- value(call(arg(- value(call(- fn:GetSelf))) fn:Name))) fn:Speak)) ccell(target cell(intcond(value(postinc(id:i))))))))))))))))"},
        {"void main() { switch (Roll()) { case 1: break; default: break; } }",
         "prog(func(sig(ret:main(void)) block(list(ccell(switch(switchexpr(intcond(value(call(- fn:Roll)))) ccell(block(list(cell(case(i:1) cell(break cell(default cell(break)))))))))))))"},
        {"struct S { int a, b; vector v; }; void main() { struct S s; s.v.x = 1.0; }",
         "globals(- cell(structdef(struct:S cell(decl(int vars(id:a vars(id:b))) cell(decl(struct:vector vars(id:v))))))) prog(- prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(struct:S vars(id:s)))) cell(assign(f:1 field(field(id:s id:v) id:x)))))))))"},
        {"const int C = -3; const float F = -1.5; const string T = \"t\"; void main() { int x = C; float f = F; string t = T; }",
         "prog(- prog(- prog(- prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:x)) cell(assign(value(i:-3) id:x)))) cell(list(cell(decl(float vars(id:f)) cell(assign(value(f:-1.5) id:f)))) cell(list(cell(decl(string vars(id:t)) cell(assign(value(s:t) id:t))))))))))))))"},
        {"int F(int a, float b = -2.0, vector c = [1.0, 2.0], object o = OBJECT_INVALID, string s = \"q\"); void main() {}",
         "prog(func(sig(ret:F(int) param:a(param:b(param:c(param:o(param:s(- string) object) struct:vector) float) int))) prog(func(sig(ret:main(void)) block)))"},
        {"void main() { Defer(Speak(\"x\")); vector v = [1.0,2.0,3.0]; v = []; }",
         "prog(func(sig(ret:main(void)) block(list(cell(call(arg(- value(action(call(arg(- value(s:x)) fn:Speak)))) fn:Defer) cell(list(cell(decl(struct:vector vars(id:v)) cell(assign(value(v:1,2,3) id:v)))) cell(assign(v:0,0,0 id:v))))))))"},
        {"void main() { int x = 0xff + 0xFFFFFFFF; x = x << 2 >> 1 >>> 3 & 4 | 5 ^ 6; x = !x && ~x || x == 1 != 0; x = x >= 1 > 2 < 3 <= 4; }",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:x)) cell(assign(value(add(i:255 i:-1)) id:x)))) cell(assign(bor(band(ushr(shr(shl(id:x i:2) i:1) i:3) i:4) xor(i:5 i:6)) id:x) cell(assign(or(and(not(id:x) comp(id:x)) ne(eq(id:x i:1) i:0)) id:x) cell(assign(le(lt(gt(ge(id:x i:1) i:2) i:3) i:4) id:x)))))))))"},
        {"void main() { int x = x % 2 / 3; x++; --x; x -= 1; x *= 2; x /= 2; x %= 2; x &= 1; x ^= 1; x |= 1; x <<= 1; x >>= 1; x >>>= 1;}",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:x)) cell(assign(value(div(mod(id:x i:2) i:3)) id:x)))) cell(postinc(id:x) cell(predec(id:x) cell(assign(sub(id:x i:1) id:x) cell(assign(mul(id:x i:2) id:x) cell(assign(div(id:x i:2) id:x) cell(assign(mod(id:x i:2) id:x) cell(assign(band(id:x i:1) id:x) cell(assign(xor(id:x i:1) id:x) cell(assign(bor(id:x i:1) id:x) cell(assign(shl(id:x i:1) id:x) cell(assign(shr(id:x i:1) id:x) cell(assign(ushr(id:x i:1) id:x))))))))))))))))))"},
        {"void main() { return; } int f() { return 1; }",
         "prog(func(sig(ret:main(void)) block(list(cell(return)))) prog(func(sig(ret:f(int)) block(list(cell(return(- value(i:1))))))))"},
        {"void F(int a, int b,);",
         "prog(func(sig(ret:F(void) param:a(param:b(- int) int))))"},
        {"void main() { int x; x = -x.y; x = (x); }",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:x)))) cell(assign(neg(field(id:x id:y)) id:x) cell(assign(id:x id:x))))))))"},
        {"effect E; void main() { location l = Where(GetSelf(), BestTalent()); }",
         "globals(- cell(list(cell(decl:E(engine0 vars(id:E)))))) prog(- prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(engine1 vars(id:l)) cell(assign(value(call(arg(arg(- value(call(- fn:BestTalent))) value(call(- fn:GetSelf))) fn:Where)) id:l))))))))))"},
        {"void main() { float f = PI_ISH + NEG_HALF; string s = GREETING; int i = ALIAS_OF_TRUE; }",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(float vars(id:f)) cell(assign(value(add(f:3.25 f:-0.5)) id:f)))) cell(list(cell(decl(string vars(id:s)) cell(assign(value(s:hello) id:s)))) cell(list(cell(decl(int vars(id:i)) cell(assign(value(i:1) id:i)))))))))))"},
        {"void main() { int x = 1 - 2 - 3; x = x + 1 * 2 - 3; }",
         "prog(func(sig(ret:main(void)) block(list(cell(list(cell(decl(int vars(id:x)) cell(assign(value(sub(sub(i:1 i:2) i:3)) id:x)))) cell(assign(sub(add(id:x mul(i:1 i:2)) i:3) id:x)))))))"},
        {"void main() { if (1) if (2) Speak(\"a\"); else Speak(\"b\"); }",
         "prog(func(sig(ret:main(void)) block(list(ccell(if(ifcond(intcond(value(i:1))) branches(ccell(if(ifcond(intcond(value(i:2))) branches(cell(call(arg(- value(s:a)) fn:Speak)) cell(call(arg(- value(s:b)) fn:Speak))))))))))))"},
    };
    // Constants are already replaced by their values in the tree: const int C = -3 leaves i:-3
    // where C is used, and TRUE leaves i:1. Hexadecimal numbers wrap to signed 32 bits, so
    // 0xFFFFFFFF reads as -1. Vector parts left out are zero, so [] is v:0,0,0.
    for (const TreeCase& c : cases) {
        // With a new compiler for each row, the error text printed on a failure can only come from
        // this source.
        ScriptTestCompiler test;
        const auto [tree, result] = ParseToTree(test, c.source);
        EXPECT_EQ(result, 0) << c.source << "\n" << test.ErrorText();
        EXPECT_EQ(tree, c.tree) << c.source;
    }
}

// The number in brackets after the file name is the line, and a name in brackets at the end is the
// identifier concerned. One row, the function defined twice, has no line.
struct ErrorCase {
    const char* source;
    const char* errorText;  // the talk-table fixture's message names the StrRef
};

TEST(ScriptParser, ReportsEachErrorAtItsLine) {
    // Some messages follow from what the lexer hands over. In "int TRUE = 2;" the name has already
    // become the number 1, so the parser finds no identifier, and the message is the same 597 as
    // for "int;". Vector literals take at most three float parts without a sign, so whole numbers,
    // -1.0 and a fourth part all give 631.
    const ErrorCase cases[] = {
        {"void main() { if (1) ; }", "test.kss(1): message 10407\n"},
        {"void main() { if (1) {} else ; }", "test.kss(1): message 40104\n"},
        {"void main() {\n else; }", "test.kss(2): message 6823\n"},
        {"void main() { switch (1) ; }", "test.kss(1): message 9081\n"},
        {"void main() { while (1) ; }", "test.kss(1): message 9082\n"},
        {"void main() { for (;;) ; }", "test.kss(1): message 9083\n"},
        {"void main() { do {} if }", "test.kss(1): message 596\n"},
        {"void main() { if 1 }", "test.kss(1): message 568\n"},
        {"void main() { while (1 }", "test.kss(1): message 569\n"},
        {"void main() { Speak; }", "test.kss(1): message 571\n"},
        {"void main() { Speak(\"a\") }", "test.kss(1): message 573\n"},
        {"void main() { (1 + 2) = 3; }", "test.kss(1): message 575\n"},
        {"void main() { int x; Roll() = x; }", "test.kss(1): message 575\n"},
        {"void main() {\n\n foo(1); }", "test.kss(3): message 622 (foo)\n"},
        {"void main() { int x = Roll(1, bar(2)); }", "test.kss(1): message 622 (bar)\n"},
        {"void main() { int x; x = baz(3); }", "test.kss(1): message 622 (baz)\n"},
        {"void main() { vector v = [1, 2, 3]; }", "test.kss(1): message 631\n"},
        {"void main() { vector v = [-1.0, 0.0, 0.0]; }", "test.kss(1): message 631\n"},
        {"void main() { vector v = [1.0, 2.0, 3.0, 4.0]; }", "test.kss(1): message 631\n"},
        {"void main() { int x = 1 ? 2 ; }", "test.kss(1): message 1595\n"},
        {"void main() { default 1; }", "test.kss(1): message 1601\n"},
        {"void main() { case 1 ; }", "test.kss(1): message 1602\n"},
        {"void main() { break }", "test.kss(1): message 1603\n"},
        {"void main() { continue }", "test.kss(1): message 1603\n"},
        {"void main() { return 1 }", "test.kss(1): message 606\n"},
        {"void main() { int ; }", "test.kss(1): message 565\n"},
        {"void main() { int x }", "test.kss(1): message 565\n"},
        {"void main() { int x = - - 1; }", "test.kss(1): message 566\n"},
        {"void main() { int x = ! -1; }", "test.kss(1): message 566\n"},
        {"void main() { Speak(}); }", "test.kss(1): message 566\n"},
        {"void main() { Speak(1 2); }", "test.kss(1): message 566\n"},
        {"void main() { int x = (1; }", "test.kss(1): message 566\n"},
        {"void main() { vector v = UP; }", "test.kss(1): message 566\n"},
        {"void main() { action a; }", "test.kss(1): message 566\n"},
        {"void main() {\n", "test.kss(2): message 563\n"},
        {"int;", "test.kss(1): message 597\n"},
        {"int TRUE = 2;", "test.kss(1): message 597\n"},
        {"int x 5;", "test.kss(1): message 598\n"},
        {"int f(int a ;", "test.kss(1): message 566\n"},
        {"int f(int a) ]", "test.kss(1): message 566\n"},
        {"int f(int 1);", "test.kss(1): message 627\n"},
        {"struct S { int a; }\nstruct S s;", "test.kss(2): message 601\n"},
        {"struct S { void a; };", "test.kss(1): message 600\n"},
        {"struct S { int ; };", "test.kss(1): message 565\n"},
        {"struct S { int a };", "test.kss(1): message 565\n"},
        {"struct 1", "test.kss(1): message 567\n"},
        {"void v;", "test.kss(1): message 567\n"},
        {"int Roll = 2;", "test.kss(1): message 565\n"},
        {"#include 5;", "test.kss(1): message 564\n"},
        {"const object o;", "test.kss(1): message 3741\n"},
        {"void main() { const const int x; }", "test.kss(1): message 3741\n"},
        {"const int f();", "test.kss(1): message 608\n"},
        {"void G(int a = 1, int b) {}", "test.kss(1): message 628\n"},
        {"void G(int a) {} void G(int a) {}", "test.kss: message 609 (G)\n"},
        {"void G(int a); void G(float a);", "test.kss(1): message 617\n"},
        {"struct S { int a; }; void G(struct S s); void G(vector s);", "test.kss(1): message 617\n"},
        {"void G(int a = 1.0);", "test.kss(1): message 630\n"},
        {"void G(string s = -\"x\");", "test.kss(1): message 630\n"},
        {"void G(object o = 1);", "test.kss(1): message 630\n"},
        {"void G(vector v = 1.0);", "test.kss(1): message 630\n"},
        {"void G(int i = x);", "test.kss(1): message 630\n"},
        {"void G(effect e = 1);", "test.kss(1): message 629\n"},
        {"struct S { int a; }; void G(struct S s = 1);", "test.kss(1): message 629\n"},
        {"const int C = 1.5;", "test.kss(1): message 3752\n"},
        {"const string T = -\"x\";", "test.kss(1): message 3752\n"},
        {"const int A = B;", "test.kss(1): message 3752\n"},
        {"const int C = -3; const int C = 4;", "test.kss(1): message 597\n"},
        {"void main() { int x; x = 1 = 2; }", "test.kss(1): message 573\n"},
    };
    for (const ErrorCase& c : cases) {
        ScriptTestCompiler test;
        // These script errors share the result -1, so the error text is what tells one row from
        // another.
        EXPECT_EQ(test.Compile(c.source), -1) << c.source;
        EXPECT_EQ(test.ErrorText(), c.errorText) << c.source;
    }
}

// Parameter names may differ between declarations of G, because matching goes by type; the error
// table has int against float giving 617. H is called with no arguments ahead of its body, so the
// call depends on the defaults in the prototype.
TEST(ScriptParser, FunctionDeclarationsMeetTheirDefinitions) {
    ScriptTestCompiler test;
    // Prototypes may repeat; the definition completes them; defaults are recorded.
    ASSERT_EQ(test.Compile("void G(int a); void G(int b); void G(int c) {}\n"
                           "void H(float f = -2.5, int i = -3, string s = \"x\", vector v = [1.0], object o = OBJECT_SELF);\n"
                           "void main() { H(); }\n"
                           "void H(float f = -2.5, int i = -3, string s = \"x\", vector v = [1.0], object o = OBJECT_SELF) {}"), 0)
        << test.ErrorText();
    // Script functions and constants are gone after the compile.
    EXPECT_EQ(test.internal().m_identifierCount, test.internal().m_specificationCount);
    // A lookup that finds nothing returns the negated number of the message shown below, 622.
    EXPECT_EQ(test.internal().FindIdentifier("G"), -622);
    // Reuses the compiler that had just defined G. If the entry had survived, this call would
    // compile.
    EXPECT_EQ(test.Compile("void main() { G(1); }"), -1);
    EXPECT_EQ(test.ErrorText(), "test.kss(1): message 622 (G)\n");
}

// Script identifiers are removed when a compile ends, so the entry for H has to be read while the
// compile is still running. The observer does that and keeps a copy for the checks that follow.
TEST(ScriptParser, RecordsDefaultsOfScriptFunctions) {
    ScriptTestCompiler test;
    CScriptCompilerInternal& internal = test.internal();
    // Serves as a flag that the observer ran and found H. It points to the local copy and not into
    // the compiler's table, whose entry is gone by the time of the checks.
    const CScriptCompilerIdListEntry* seen = nullptr;
    CScriptCompilerIdListEntry copy;
    // The lambda captures locals by reference, so it must not be run after this test body has
    // ended.
    internal.m_programObserver = [&](CScriptParseTreeNode*) {
        const int32_t slot = internal.FindIdentifier("H");
        // A failed ASSERT leaves the lambda and not the test. seen then stays null, and the check
        // after the compile stops the test before it reads an unfilled copy.
        ASSERT_GE(slot, 0);
        // The lookup takes two steps: FindIdentifier returns a slot in the hash table, and that
        // slot holds the index into the identifier list.
        copy = internal.m_identifiers[static_cast<size_t>(internal.m_hash[static_cast<size_t>(slot)].index)];
        seen = &copy;
    };
    ASSERT_EQ(test.Compile("void H(int a, float f = -2.5, int i = -3, string s = \"x\", vector v = [1.0, 2.0],"
                           " object o = OBJECT_INVALID); void main() {}"), 0);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(copy.kind, 1);
    EXPECT_EQ(copy.type, kIdTypeVoid);
    // H has a prototype and no body, so it is recorded but not marked as defined.
    EXPECT_EQ(copy.defined, 0);
    EXPECT_EQ(copy.actionNumber, -1);
    EXPECT_EQ(copy.parameterCount, 6);
    // Of the six parameters a alone has no default. Required parameters have to come first, as the
    // error table shows with message 628 for a plain parameter after one with a default.
    EXPECT_EQ(copy.requiredParameterCount, 1);
    EXPECT_EQ(copy.parameterTypes[0], kParamInt);
    // A vector parameter is recorded as a structure, with the structure's name kept beside it.
    EXPECT_EQ(copy.parameterTypes[4], kParamStructure);
    EXPECT_EQ(copy.parameterStructureNames[4], "vector");
    // The default arrays are indexed by the parameter's position and not by a count per type: f is
    // parameter 1, i is 2, s is 3, v is 4 and o is 5. Comparing floats exactly works here because
    // -2.5 has an exact binary form.
    EXPECT_EQ(copy.floatDefaults[1], -2.5f);
    EXPECT_EQ(copy.intDefaults[2], -3);
    EXPECT_EQ(copy.stringDefaults[3], "x");
    EXPECT_EQ(copy.vectorDefaults[4][0], 1.0f);
    EXPECT_EQ(copy.vectorDefaults[4][1], 2.0f);
    // The literal gave two parts, and the third was filled with zero.
    EXPECT_EQ(copy.vectorDefaults[4][2], 0.0f);
    EXPECT_EQ(copy.objectDefaults[5], 1);
    EXPECT_EQ(copy.hasDefault[0], 0);
}

TEST(ScriptParser, ScriptFunctionsAreLimitedToThirtyTwoParameters) {
    std::string parameters;
    // Builds "int p0, int p1" and so on up to p32, which is 33 parameters, one more than allowed.
    for (int i = 0; i < 33; ++i) {
        parameters += (i > 0 ? ", int p" : "int p") + std::to_string(i);
    }
    ScriptTestCompiler test;
    EXPECT_EQ(test.Compile("void F(" + parameters + ");"), -1);
    EXPECT_EQ(test.ErrorText(), "test.kss(1): message 4835\n");
    // Cutting at the last comma drops p32 and leaves exactly 32 parameters, the largest number
    // accepted.
    const size_t lastComma = parameters.rfind(',');
    // Runs on the compiler that has just failed, so it also shows that the refused function left
    // nothing that clashes with the new F.
    EXPECT_EQ(test.Compile("void F(" + parameters.substr(0, lastComma) + "); void main() {}"), 0);
}

}  // namespace
