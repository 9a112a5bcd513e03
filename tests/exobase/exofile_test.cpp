/*
 * Covers CExoFile in two forms: over a memory buffer, and over a file on disk opened by alias and
 * type or by full path. The two differ in ways the tests pin down. Memory can't be written,
 * returns a partial last item and counts origin 2 backwards from the end; a disk file returns
 * whole items only and takes a signed offset there. Files that failed to open answer with failure
 * values. Asynchronous reads are started and then polled until done.
 */
#include "exobase/exofile.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exobase/exoaliaslist.h"
#include "support/exobasefixture.h"

namespace {

using krtest::ExoBaseTest;

TEST(ExoFileMemoryTest, ReadsSeeksAndSizes) {
    uint8_t bytes[10];
    for (int i = 0; i < 10; ++i) bytes[i] = uint8_t(i + 1);
    CExoFile file(bytes, sizeof bytes);
    ASSERT_TRUE(file.IsOpened());
    EXPECT_EQ(file.GetSize(), 10u);

    struct Case {
        int32_t seekOffset;
        int32_t origin;
        uint32_t itemSize;
        uint32_t count;
        uint32_t expectedBytes;
        uint8_t firstByte;  // 0 when nothing is read
    };
    // The rows share one file and run in order. Reading doesn't move the position: the row with
    // origin 1 starts from the 3 set just before it, so 3 + 2 = 5, where the byte is 6. With
    // origin 2 the offset is subtracted: 10 - 4 = 6, where the byte is 7. In the last row 0x10000
    // x 0x10000 would be 0 in 32 bits.
    const Case cases[] = {
        {0, 0, 4, 4, 10, 1},          // item size x count beyond the buffer
        {8, 0, 4, 1, 2, 9},
        {20, 0, 4, 1, 0, 0},          // clamped to the end
        {3, 0, 1, 1, 1, 4},
        {2, 1, 1, 1, 1, 6},           // from the position
        {4, 2, 1, 4, 4, 7},           // back from the end
        {20, 2, 1, 4, 0, 0},          // before the start: nothing
        {-5, 0, 1, 4, 0, 0},
        {0, 0, 0x10000, 0x10000, 10, 1},  // the product needs 64 bits
    };
    for (const Case& c : cases) {
        uint8_t out[16] = {};
        // Seeking reports success even for a position outside the buffer; it is the read that then
        // returns 0.
        EXPECT_TRUE(file.Seek(c.seekOffset, c.origin));
        EXPECT_EQ(file.Read(out, c.itemSize, c.count), c.expectedBytes) << c.seekOffset << " " << c.origin;
        EXPECT_EQ(out[0], c.firstByte);
    }

    uint8_t out[4];
    EXPECT_EQ(file.Write(bytes, 1, 4), 0u);
    EXPECT_EQ(file.WriteString("abc"), 0u);
    EXPECT_FALSE(file.Flush());
    EXPECT_TRUE(file.Rewind());
    EXPECT_EQ(file.Read(out, 1, 4), 4u);
    EXPECT_EQ(out[0], 1);
    EXPECT_FALSE(file.IsReadAsyncComplete());

    uint8_t other[3] = {7, 8, 9};
    // After the swap, reading starts at the first byte of the new buffer and stops at its size.
    file.SetMemoryBuffer(other, 3);
    EXPECT_EQ(file.GetSize(), 3u);
    EXPECT_EQ(file.Read(out, 1, 4), 3u);
    EXPECT_EQ(out[0], 7);
}

TEST(ExoFileMemoryTest, NullOrEmptyBufferIsNotOpen) {
    uint8_t byte = 0;
    CExoFile nullBuffer(nullptr, 10);
    CExoFile emptyBuffer(&byte, 0);
    for (CExoFile* file : {&nullBuffer, &emptyBuffer}) {
        EXPECT_FALSE(file->IsOpened());
        uint8_t out[4];
        EXPECT_EQ(file->Read(out, 1, 4), 0u);
        EXPECT_FALSE(file->Seek(0, 0));
    }
}

TEST_F(ExoBaseTest, UnopenedStreamFile) {
    AddFolderAlias("HD0", "hd0");
    for (const char* name : {"HD0:nothere", "NOALIAS:x", "plain"}) {
        // One name for each reason to fail: no such file, an unknown alias, and no colon at all.
        CExoFile file(name, 2017, "rb");
        EXPECT_FALSE(file.IsOpened()) << name;
        EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
        uint8_t out[4];
        EXPECT_EQ(file.Read(out, 1, 4), 0u);
        EXPECT_EQ(file.Write(out, 1, 4), 0u);
        EXPECT_FALSE(file.Seek(0, 0));
        EXPECT_FALSE(file.Flush());
    }
}

TEST_F(ExoBaseTest, StreamReadWriteSeekFlush) {
    AddFolderAlias("WORKTEMP", "work");
    {
        // The inner block ends the writer's life before the file is read back and opened again
        // below.
        CExoFile file("WORKTEMP:Module", 2014, "wb");
        ASSERT_TRUE(file.IsOpened());
        EXPECT_EQ(file.WriteString(""), 0u);
        EXPECT_EQ(file.WriteString("header"), 6u);
        // The expected bytes 01 to 08 hold on a little-endian machine, where the lowest byte of a
        // word comes first.
        const uint32_t words[2] = {0x04030201, 0x08070605};
        EXPECT_EQ(file.Write(words, 4, 2), 8u);
        EXPECT_TRUE(file.Flush());
    }
    EXPECT_EQ(temp.ReadFile("work/Module.ifo"), std::string("header\x01\x02\x03\x04\x05\x06\x07\x08", 14));

    CExoFile file("WORKTEMP:module", 2014, "rb");  // case differs from the file on disk
    ASSERT_TRUE(file.IsOpened());
    EXPECT_EQ(file.GetSize(), 14u);
    char out[8] = {};
    EXPECT_TRUE(file.Seek(6, 0));
    EXPECT_EQ(file.Read(out, 4, 1), 4u);
    EXPECT_EQ(out[0], 1);
    // Two bytes before the end, at 12 of 14, a four-byte item no longer fits.
    EXPECT_TRUE(file.Seek(-2, 2));
    EXPECT_EQ(file.Read(out, 4, 1), 0u);  // only whole items count
    EXPECT_TRUE(file.Rewind());
    EXPECT_EQ(file.Read(out, 1, 6), 6u);
    EXPECT_EQ(std::string(out, 6), "header");

    CExoFile byPath(CExoString(temp.PathOf("work/Module.ifo").c_str()), "rb");
    EXPECT_TRUE(byPath.IsOpened());
    EXPECT_EQ(byPath.GetSize(), 14u);
}

// Waits for the worker without timing anything; the bound only stops a hang.
bool WaitForCompletion(const CExoFile& file) {
    // 20000 pauses of one millisecond, so the wait gives up after about 20 seconds at the
    // earliest.
    for (int poll = 0; poll < 20000; ++poll) {
        if (file.IsReadAsyncComplete()) return true;
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

TEST_F(ExoBaseTest, AsynchronousReadsThroughTheWorker) {
    std::string contents(3 * 4096, '\0');
    // The i / 4096 term makes the three blocks differ. Without it they would be equal, because
    // 4096 x 31 is a multiple of 256, and a read from the wrong block would pass.
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = char(i * 31 + i / 4096);
    temp.WriteFile("data/big.bin", contents);
    CExoFile file(CExoString(temp.PathOf("data/big.bin").c_str()), "rb");
    ASSERT_TRUE(file.IsOpened());

    for (int round = 0; round < 50; ++round) {
        // Offsets run from 4096 to 4696, so the furthest read ends at 8792, inside the 12288
        // bytes.
        uint32_t offset = uint32_t(4096 + (round % 7) * 100);
        // Zeroed anew for each round, so bytes from an earlier round can't pass for a finished
        // read. The buffer has to outlive the read that fills it.
        std::vector<char> buffer(4096, 0);
        ASSERT_TRUE(file.Seek(int32_t(offset), 0));
        file.ReadAsync(buffer.data(), 4096, 1);
        ASSERT_TRUE(WaitForCompletion(file)) << round;
        EXPECT_EQ(memcmp(buffer.data(), contents.data() + offset, 4096), 0) << round;
    }
}

}  // namespace
