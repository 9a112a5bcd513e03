// Instruction encodings and listing lines, checked against bytes written by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/scriptworkspace.h"

namespace {

using scripttest::ScriptTestCompiler;

// One instruction in both output forms: emit makes the call, bytes is the binary result and
// listing is the text line for the same call.
struct EncoderCase {
    const char* name;
    std::function<void(CScriptCompilerInternal&)> emit;
    std::vector<uint8_t> bytes;
    const char* listing;
};

// Runs one emission in binary and in listing mode from offset 13.
void CheckCase(const EncoderCase& c) {
    ScriptTestCompiler test;
    CScriptCompilerInternal& internal = test.internal();
    for (int32_t text = 0; text < 2; ++text) {
        // The mode is set before BeginCode so that the whole run, from its first output on, uses
        // one form.
        internal.m_textOutput = text;
        internal.BeginCode();
        // Taken after BeginCode, so anything it has already written stays out of the comparison.
        const int32_t start = internal.m_codeLength;
        c.emit(internal);
        // The length is passed explicitly because encoded bytes may be zero, and a string built
        // from the pointer alone would stop there.
        const std::string produced(reinterpret_cast<const char*>(internal.m_code.data()) + start,
                                   static_cast<size_t>(internal.m_codeLength - start));
        if (text == 0) {
            EXPECT_EQ(produced, std::string(c.bytes.begin(), c.bytes.end())) << c.name;
            EXPECT_EQ(internal.m_codePosition, 13 + static_cast<int32_t>(c.bytes.size())) << c.name;
        } else {
            EXPECT_EQ(produced, c.listing) << c.name;
            // In listing mode the position still advances by the binary size, not by the length of
            // the text. CPDOWNSP moves it from 13 to 21 in both modes, so addresses in a listing
            // agree with the binary file.
            EXPECT_EQ(internal.m_codePosition, 13 + static_cast<int32_t>(c.bytes.size())) << c.name;
        }
    }
}

TEST(ScriptEncoder, EncodesInstructionsAndListingLines) {
    // Operands are stored with the high byte first: offset -8 becomes FF FF FF F8 and size 4
    // becomes 00 04. Floats use their IEEE bits, so -1.5 is BF C0 00 00. A string has a two-byte
    // length and no terminator. The address 0000000d is 13 in hexadecimal. Jumps list their label
    // where the binary form holds the distance. RETN and RET share the same bytes and differ in
    // the listing alone.
    const std::vector<EncoderCase> cases = {
        {"cpdownsp", [](auto& i) { i.EmitStackCopy(0x01, -8, 4); },
         {0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xF8, 0x00, 0x04}, "  0000000d   CPDOWNSP fffffff8,0004\n"},
        {"cptopbp", [](auto& i) { i.EmitStackCopy(0x27, 0x104, 12); },
         {0x27, 0x01, 0x00, 0x00, 0x01, 0x04, 0x00, 0x0C}, "  0000000d   CPTOPBP 00000104,000c\n"},
        {"const int -1", [](auto& i) { i.EmitConstInt(-1); },
         {0x04, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}, "  0000000d   CONSTI ffffffff\n"},
        {"const float 2.0", [](auto& i) { i.EmitConstFloat(2.0f); },
         {0x04, 0x04, 0x40, 0x00, 0x00, 0x00}, "  0000000d   CONSTF         2.000000000\n"},
        {"const float -1.5", [](auto& i) { i.EmitConstFloat(-1.5f); },
         {0x04, 0x04, 0xBF, 0xC0, 0x00, 0x00}, "  0000000d   CONSTF        -1.500000000\n"},
        {"const string", [](auto& i) { i.EmitConstString("ab"); },
         {0x04, 0x05, 0x00, 0x02, 'a', 'b'}, "  0000000d   CONSTS 0002 ab\n"},
        {"empty string", [](auto& i) { i.EmitConstString(""); }, {0x04, 0x05, 0x00, 0x00}, "  0000000d   CONSTS 0000 \n"},
        {"const object", [](auto& i) { i.EmitConstObject(1); },
         {0x04, 0x06, 0x00, 0x00, 0x00, 0x01}, "  0000000d   CONSTO 00000001\n"},
        {"action", [](auto& i) { i.EmitAction(0x123, 2); }, {0x05, 0x00, 0x01, 0x23, 0x02}, "  0000000d   ACTION 0123 02\n"},
        {"add if", [](auto& i) { i.EmitOperator(0x14, 0x25, 0); }, {0x14, 0x25}, "  0000000d   ADDIF\n"},
        {"mul vf", [](auto& i) { i.EmitOperator(0x16, 0x3B, 0); }, {0x16, 0x3B}, "  0000000d   MULVF\n"},
        {"equal structures", [](auto& i) { i.EmitOperator(0x0B, 0x24, 24); },
         {0x0B, 0x24, 0x00, 0x18}, "  0000000d   EQUALTT 0018\n"},
        {"nequal engine 2", [](auto& i) { i.EmitOperator(0x0C, 0x32, 0); }, {0x0C, 0x32}, "  0000000d   NEQUALP2P2\n"},
        {"shift left", [](auto& i) { i.EmitOperator(0x11, 0x20, 0); }, {0x11, 0x20}, "  0000000d   SHLEFT\n"},
        {"unsigned shift", [](auto& i) { i.EmitOperator(0x13, 0x20, 0); }, {0x13, 0x20}, "  0000000d   USHRIGHTII\n"},
        {"not", [](auto& i) { i.EmitOperator(0x22, 0x03, 0); }, {0x22, 0x03}, "  0000000d   NOTI\n"},
        {"movsp", [](auto& i) { i.EmitMoveStack(-4); },
         {0x1B, 0x00, 0xFF, 0xFF, 0xFF, 0xFC}, "  0000000d   MOVSP fffffffc\n"},
        {"backward jump", [](auto& i) { i.EmitJump(0x1D, -32, "_W1_00000014"); },
         {0x1D, 0x00, 0xFF, 0xFF, 0xFF, 0xE0}, "  0000000d   JMP _W1_00000014\n"},
        {"jnz", [](auto& i) { i.EmitJump(0x25, 0x1234, "_SC_ffffffff_00000030"); },
         {0x25, 0x00, 0x00, 0x00, 0x12, 0x34}, "  0000000d   JNZ _SC_ffffffff_00000030\n"},
        {"destruct", [](auto& i) { i.EmitDestruct(24, 4, 12); },
         {0x21, 0x01, 0x00, 0x18, 0x00, 0x04, 0x00, 0x0C}, "  0000000d   DESTRUCT 0018,0004,000c\n"},
        {"decibp", [](auto& i) { i.EmitIncrement(0x28, -8); },
         {0x28, 0x03, 0xFF, 0xFF, 0xFF, 0xF8}, "  0000000d   DECIBP fffffff8\n"},
        {"store state", [](auto& i) { i.EmitStoreState(8, 12); },
         {0x2C, 0x10, 0, 0, 0, 8, 0, 0, 0, 12}, "  0000000d   STORE_STATE 00000010 00000008 0000000c\n"},
        {"retn", [](auto& i) { i.EmitReturn(true); }, {0x20, 0x00}, "  0000000d   RETN\n"},
        {"ret", [](auto& i) { i.EmitReturn(false); }, {0x20, 0x00}, "  0000000d   RET\n"},
        {"rsadd engine", [](auto& i) { i.ReserveStackSpace(kTypeEngineStructure0 + 1, "", true); },
         {0x02, 0x11}, "  0000000d   RSADDP1\n"},
    };
    for (const EncoderCase& c : cases) {
        CheckCase(c);
    }
}

// A forward jump is written before its target is known and filled in later. This test fixes the
// point from which the distance is counted.
TEST(ScriptEncoder, PatchesForwardJumpsFromTheJumpsFirstByte) {
    ScriptTestCompiler test;
    CScriptCompilerInternal& internal = test.internal();
    // Binary mode is needed here, since the test compares the operand bytes that the patch
    // rewrites.
    internal.m_textOutput = 0;
    internal.BeginCode();
    // The return value tells PatchJumpHere where the operand lies. The distance is 0 for now.
    const int32_t operand = internal.EmitJump(0x1F, 0, "");
    internal.EmitSimple(0x2D, 0x00, "NOP");
    // The distance runs from the first byte of the jump to the current end of the code: 6 bytes of
    // jump plus 2 of NOP give 8. Counting from the end of the jump would give 2.
    internal.PatchJumpHere(operand);
    const std::vector<uint8_t> expected = {0x1F, 0x00, 0x00, 0x00, 0x00, 0x08, 0x2D, 0x00};
    // The first 13 bytes come from BeginCode and are skipped.
    EXPECT_EQ(std::vector<uint8_t>(internal.m_code.begin() + 13, internal.m_code.begin() + internal.m_codeLength), expected);
}

}  // namespace
