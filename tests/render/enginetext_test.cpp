/*
 * Covers the text side of the render resources: pointers that clear themselves when their target
 * dies, readers for single values, and readers for lists that follow a key line. A value reader
 * leaves its field alone when the text holds nothing usable, so the cases preload fields and look
 * for the old contents. The list cases feed text or raw bytes through the resource open hook,
 * parse them, then read one more line to prove that the reader stopped exactly at the end of the
 * list.
 */
#include "veyra/render/enginetext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "veylist/safepointer.h"
#include "veyra/render/resourcestream.h"

namespace {

// Safe pointers.
struct Target : SafePointerList<Target> {};

TEST(SafePointerTest, AssignMovesTheRegistrationAndADyingTargetClearsIt) {
    // Allocated on the heap so that it can die while a still points at it. second is declared
    // before the pointers and so is destroyed after them, when they have left its list.
    auto* first = new Target;
    Target second;
    SafePointer<Target> a(first);
    SafePointer<Target> b(first);
    EXPECT_EQ(first->SafePointerCount(), 2);
    // The registration moves: first goes from 2 to 1 and second from 0 to 1.
    b.Assign(&second);
    EXPECT_EQ(first->SafePointerCount(), 1);
    EXPECT_EQ(second.SafePointerCount(), 1);
    EXPECT_EQ(b.Get(), &second);
    {
        SafePointer<Target> copy(b);  // a copy registers too, and leaves on destruction
        EXPECT_EQ(second.SafePointerCount(), 2);
    }
    EXPECT_EQ(second.SafePointerCount(), 1);
    delete first;
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_FALSE(a);
    a.Assign(&second);  // a cleared pointer registers again
    EXPECT_EQ(second.SafePointerCount(), 2);
}

TEST(SafePointerTest, ListsOfSafePointersFollowTheirTargets) {
    Target target;
    {
        // The inner scope destroys the list while the target is still alive, so the final count of
        // 0 can be read.
        List<SafePointer<Target>> pointers;
        // The temporaries register and leave again, and growing the array copies the elements. A
        // count other than 20 would mean that a copy failed to register or an old element failed
        // to leave.
        for (int i = 0; i < 20; ++i) pointers.Add(SafePointer<Target>(&target));  // grows past 16
        EXPECT_EQ(target.SafePointerCount(), 20);
        pointers.RemoveAt(0);
        EXPECT_EQ(target.SafePointerCount(), 20);  // the list keeps a spare copy in its array
    }
    EXPECT_EQ(target.SafePointerCount(), 0);
}

// Value readers.
TEST(EngineTextTest, FirstWordAndKeywords) {
    // A word ends at a space, tab or line end. Keywords ignore case but must match the whole word,
    // so "numxy" is not taken for "numx".
    EXPECT_EQ(VeyFirstWord("numx 4"), "numx");
    EXPECT_EQ(VeyFirstWord("mipmap\t1\r\n"), "mipmap");
    EXPECT_EQ(VeyFirstWord("cube\n"), "cube");
    EXPECT_EQ(VeyFirstWord(""), "");
    EXPECT_TRUE(VeyIsKeyword("NumX 2", "numx"));
    EXPECT_FALSE(VeyIsKeyword("numxy 2", "numx"));
    EXPECT_TRUE(VeyIsKeyword("filter", "filter"));
}

TEST(EngineTextTest, ValueReadersLeaveTheFieldWithoutAValue) {
    struct Case {
        const char* text;
        int boolValue;  // -5: unchanged
        int byteValue;  // -5: unchanged
    };
    // " 7" separates the two readers: the integer one takes 7, while the byte one accepts just 0
    // and 1 and keeps its old contents.
    const Case cases[] = {{" 1", 1, 1},      {" 0", 0, 0},      {" TRUE", 1, 1},  {" false", 0, 0},
                          {" 7", 7, -5},     {" yes", -5, -5},  {"", -5, -5},     {" True x", 1, 1}};
    for (const Case& c : cases) {
        int value = -5;
        // 0xFB is the low byte of -5, the same mark in a field of one byte; the check below turns
        // it back into -5.
        uint8_t byte = 0xFB;
        VeyParseBool(c.text, value);
        VeyParseBoolByte(c.text, byte);
        EXPECT_EQ(value, c.boolValue) << c.text;
        EXPECT_EQ(byte == 0xFB ? -5 : byte, c.byteValue) << c.text;
    }
    int16_t shortValue = 3;
    VeyParseShort(" 65537", shortValue);
    EXPECT_EQ(shortValue, 1);  // low 16 bits
    VeyParseShort(" -2", shortValue);
    EXPECT_EQ(shortValue, -2);
    VeyParseShort(" x", shortValue);
    EXPECT_EQ(shortValue, -2);
    float f = 2.0f;
    VeyParseFloat(" 0.25", f);
    EXPECT_FLOAT_EQ(f, 0.25f);
    Vector v(1, 1, 1);
    VeyParseVector(" 1 2", v);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    VeyParseVector(" 1 2 3", v);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    std::string word = "old";
    // The result tells whether the text was acceptable, not whether a word was found: blank text
    // gives true and keeps "old", while a word of 300 characters gives false and keeps "perlin".
    EXPECT_TRUE(VeyParseWord("   ", word));
    EXPECT_EQ(word, "old");
    EXPECT_TRUE(VeyParseWord(" perlin extra", word));
    EXPECT_EQ(word, "perlin");
    EXPECT_FALSE(VeyParseWord((" " + std::string(300, 'w')).c_str(), word));
    EXPECT_EQ(word, "perlin");
}

// Lists read from a memory stream served by the open hook.
std::string g_data;
// Hands out a pointer into g_data and not a copy, so the string must stay unchanged while the
// stream is open, and closing has nothing to free.
void* ServeData(const char*, const char*, int* size) {
    *size = static_cast<int>(g_data.size());
    return g_data.data();
}
void CloseData(void*) {}

class ListFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        VeyResourceOpenHook = &ServeData;
        VeyResourceCloseHook = &CloseData;
    }
    // A failed ASSERT leaves a case before it closes its stream, so leftovers are closed here,
    // while the close hook is still set.
    void TearDown() override {
        while (VeyResourceOpenCount() > 0) VeyResourceClose(nullptr);
        VeyResourceOpenHook = nullptr;
        VeyResourceCloseHook = nullptr;
    }
    OpenResource* Open(const std::string& data) {
        // Stored before the open call, since the hook reads g_data. One stream at a time: a second
        // Open would replace the bytes under the first.
        g_data = data;
        return VeyResourceOpen("list", "txi", nullptr, true);
    }
};

TEST_F(ListFormTest, CountedEndlistAndRawFormsGiveTheSameValues) {
    List<Vector> counted, ended, raw;
    OpenResource* stream = Open("1 2 3\n4 5 6\nnext\n");
    EXPECT_TRUE(VeyParseVectorList(" 2", counted, stream));
    EXPECT_STREQ(VeyResourceReadLineFrom(stream), "next\n");
    VeyResourceClose(stream);

    // The reader accepts indented rows and an indented endlist, and consumes the endlist line
    // itself.
    stream = Open("  1 2 3\n4 5 6\n  endlist\nnext\n");
    EXPECT_TRUE(VeyParseVectorList("", ended, stream));
    EXPECT_STREQ(VeyResourceReadLineFrom(stream), "next\n");
    VeyResourceClose(stream);

    std::string bytes;
    const float values[6] = {1, 2, 3, 4, 5, 6};
    // The length is given because the bytes of these floats contain zeros, which would end a C
    // string early. Two vectors take 2 x 12 = 24 bytes.
    bytes.assign(reinterpret_cast<const char*>(values), sizeof values);
    stream = Open(bytes + "next\n");
    EXPECT_TRUE(VeyParseVectorList(" 2 b", raw, stream));
    EXPECT_STREQ(VeyResourceReadLineFrom(stream), "next\n");
    VeyResourceClose(stream);

    for (const List<Vector>* list : {&counted, &ended, &raw}) {
        ASSERT_EQ(list->count, 2);
        EXPECT_FLOAT_EQ((*list)[0].x, 1.0f);
        EXPECT_FLOAT_EQ((*list)[1].z, 6.0f);
    }
}

TEST_F(ListFormTest, IntegerAndFloatListsAndRefusedLists) {
    List<int> ints;
    OpenResource* stream = Open("3\nTRUE\n-4\n");
    EXPECT_TRUE(VeyParseIntList(" 3", ints, stream));
    ASSERT_EQ(ints.count, 3);
    // The TRUE row reads as 1, as in the boolean readers.
    EXPECT_EQ(ints[1], 1);
    EXPECT_EQ(ints[2], -4);
    VeyResourceClose(stream);

    struct Refused {
        const char* keyLine;
        std::string data;
    };
    // For " 4 b", four floats need 16 bytes and the stream has 8. For the last row, 2147483647 x 4
    // wraps to -4 in 32 bits, which a plain comparison with the stream size would let through.
    const Refused refused[] = {
        {" -1", "1\n"},         // negative count
        {" 100000", "1\n"},     // beyond the list limit
        {" 5", "1\n2\n"},       // fewer lines than the count
        {" 4 b", "12345678"},   // raw bytes beyond the stream
        {" 2147483647 b", ""},  // a raw size that overflows
    };
    for (const Refused& r : refused) {
        List<float> values;
        // One value put in beforehand shows that a refused list is neither cleared nor partly
        // filled, even when some rows were readable.
        values.Add(9.0f);
        stream = Open(r.data);
        EXPECT_FALSE(VeyParseFloatList(r.keyLine, values, stream)) << r.keyLine;
        EXPECT_EQ(values.count, 1) << r.keyLine;  // what was there stays
        VeyResourceClose(stream);
    }
}

}  // namespace
