/*
 * Runs short texts through the compiler's lexer and compares the tokens, written as "kind:text"
 * and joined by spaces, and the result code, which is 0 on success and negative on failure. The
 * rows of a table share one compiler, so a row can also fail because an earlier one left state
 * behind. The last test ends with a full compile, whose error message shows the line the lexer had
 * reached.
 */
#include <gtest/gtest.h>

#include "support/scriptworkspace.h"

namespace {

using scripttest::LexTokens;
using scripttest::ScriptTestCompiler;

// Both members are C strings, so a row cannot carry a NUL inside its text; that case needs a
// std::string with an explicit length.
struct LexCase {
    const char* text;
    const char* tokens;  // "kind:text" of each token handed on
};

// A name or number is handed on when the character after it arrives, so most rows end in a space:
// "abc" alone gives no token and still returns 0. "!=" and a closing quote need no follower.
TEST(ScriptLexer, CutsTextIntoTokens) {
    const LexCase cases[] = {
        {"0x1F ", "45:0x1f"},
        {"0x ", "45:0x"},
        {"1.5f ", "5:1.5"},
        {"1f ", "4:1 33:f"},
        {".5 ", "55: 4:5"},
        {"a>>=b ", "33:a 99: 33:b"},
        {"a>>>b ", "33:a 46: 33:b"},
        {"a>>>=b ", "33:a 100: 33:b"},
        {"x<<1 ", "33:x 42: 4:1"},
        {"x<<=1 ", "33:x 98: 4:1"},
        {"a<=b>=c<d>e ", "33:a 21: 33:b 20: 33:c 23: 33:d 22: 33:e"},
        {"+ += ++ - -= -- * *= / /= % %= ^ ^= = == ! !=",
         "26: 91: 88: 10: 90: 89: 44: 92: 1: 93: 27: 94: 40: 96: 28: 25: 58: 24:"},
        {"& && &= | || |=", "41: 8: 95: 39: 9: 97:"},
        {"{}()[];,~?:", "11: 12: 13: 14: 86: 87: 15: 16: 48: 101: 102:"},
        {"\"a\\nb\\\\c\\\"d\\te\"", "7:a\nb\\c\"dte"},
        {"/* a **/ x ", "33:x"},
        {"// comment\nx ", "33:x"},
        {"/*/ x ", ""},
        {"\"open", ""},
        {"abc", ""},
        {"12", ""},
        {"if else int float string object void vector struct action ",
         "17:if 18:else 29:int 30:float 31:string 32:object 53:void 59:vector 54:struct 47:action"},
        {"#include #define return while for do case break switch default continue const ",
         "57:#include 60:#define 49:return 50:while 51:for 52:do 103:case 104:break 105:switch "
         "106:default 107:continue 108:const"},
        {"OBJECT_SELF OBJECT_INVALID ENGINE_NUM_STRUCTURES ENGINE_STRUCTURE_4 ", "83:OBJECT_SELF 84:OBJECT_INVALID 61:ENGINE_NUM_STRUCTURES 62:ENGINE_STRUCTURE_4"},
        {"If IF iF ", "33:If 33:IF 33:iF"},
        {"TRUE NEG_FIVE PI_ISH NEG_HALF GREETING UP ", "4:1 4:-5 5:3.25 5:-0.5 7:hello 6:"},
        {"effect location talent ", "63:effect 64:location 65:talent"},
        {"Speak Roll Distance GetSelf Name Position MakeEffect ", "38:Speak 34:Roll 35:Distance 37:GetSelf 36:Name 56:Position 73:MakeEffect"},
        {"a\r\n@$'`\\b\x80\xff", "33:a 33:b"},
        {"a1_b2 ", "33:a1_b2"},
        {"x.y ", "33:x 55: 33:y"},
    };
    // Named constants come out as their values: TRUE gives 4:1, just as a typed 1 does.
    ScriptTestCompiler test;
    for (const LexCase& c : cases) {
        const auto [tokens, result] = LexTokens(test.internal(), c.text);
        EXPECT_EQ(result, 0) << c.text;
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
}

TEST(ScriptLexer, NulAndHighBytesAreIgnoredCharacters) {
    ScriptTestCompiler test;
    // The literal is split because \xffc would be read as one hex escape, and the length 6 keeps
    // the NUL from ending the string. Ignored characters still separate names, so three tokens
    // come out.
    const std::string text("a\0b\xff" "c ", 6);
    const auto [tokens, result] = LexTokens(test.internal(), text);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tokens, "33:a 33:b 33:c");
}

struct LexErrorCase {
    std::string text;
    int32_t code;
};

TEST(ScriptLexer, RejectsMalformedTokens) {
    const LexErrorCase cases[] = {
        {"0x1G ", -560},
        {"1.2.3 ", -560},
        {"0x1.", -560},
        {"\"line\nfeed\"", -4855},
        {"#pragma ", -602},
        {"#Include ", -602},
        {std::string(512, 'a') + " ", -610},
        {std::string(600, '7') + " ", -610},
        {"\"" + std::string(520, 's') + "\"", -610},
    };
    ScriptTestCompiler test;
    for (const LexErrorCase& c : cases) {
        EXPECT_EQ(LexTokens(test.internal(), c.text).second, c.code) << c.text.substr(0, 20);
    }
    // 511 characters is the longest name accepted; the table above has 512 failing with -610.
    const std::string longest(511, 'a');
    const auto [tokens, result] = LexTokens(test.internal(), longest + " ");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tokens, "33:" + longest);
}

// A name that touches the end of the text is dropped, as "(ab" shows with its lone 13:.
TEST(ScriptLexer, TakesRunsAsItTakesSingleCharacters) {
    // Names, numbers, strings and comments of every length around the runs' steps of 8 and 16,
    // and tokens that end exactly at the end of the text.
    const LexCase cases[] = {
        {"ab", ""},
        {"ab(", "33:ab 13:"},
        {"(ab", "13:"},
        {"abcdefghijklmnopq;", "33:abcdefghijklmnopq 15:"},
        {"a_0123456789_b_0123456789_c_0123456789_d\t;", "33:a_0123456789_b_0123456789_c_0123456789_d 15:"},
        {"12345678901234567890;", "4:12345678901234567890 15:"},
        {"0x0123456789abcdef0;", "45:0x0123456789abcdef0 15:"},
        {"123.4567890123456789f;", "5:123.4567890123456789 15:"},
        {"\"abcdefghijklmnopqrstuvwxyz\\n0123456789\";", "7:abcdefghijklmnopqrstuvwxyz\n0123456789 15:"},
        {"/* ab ** / * /*/x/**/y/***/z ", "33:x 33:y 33:z"},
        {"x// a line comment without its line feed", "33:x"},
        {"\t \t x \t\n\n y ", "33:x 33:y"},
        {"#include\"a\"", "57:#include 7:a"},
    };
    ScriptTestCompiler test;
    for (const LexCase& c : cases) {
        const auto [tokens, result] = LexTokens(test.internal(), c.text);
        EXPECT_EQ(result, 0) << c.text;
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }

    // Line feeds inside comments and between tokens are counted wherever the runs end.
    EXPECT_EQ(test.Compile("/* one\n two **\n*/ void main()\t\t// three\n{\n    \n  x y;\n}"), -1);
    // Five line feeds precede "x y;": two in the block comment, one ending the line comment, one
    // after the brace and one on the blank line.
    EXPECT_EQ(test.ErrorText(), "test.kss(6): message 573\n");
}

}  // namespace
