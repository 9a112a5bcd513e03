/*
 * Checks file and memory streams and the INI file class against real files. The fixture gives
 * every test its own temporary directory, and PathOf turns a name in it into the path form the
 * classes take. A stream holds its file open until it is destroyed, so the block scopes decide
 * when a file can be opened again.
 */
#include "plat/rtl/streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/strings.h"
#include "plat/sys/paths.h"

namespace {

using namespace plat::rtl;

class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run in parallel from sharing a
        // directory, which TearDown removes with everything in it.
        dir_ = std::filesystem::temp_directory_path() /
               ("krt-streams-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string PathOf(const std::string& name) const { return plat::sys::FromHost((dir_ / name).string()); }
    std::filesystem::path dir_;
};

TEST_F(StreamsTest, FileStreamWritesReadsAndShortReadsThrow) {
    {
        TFileStream out(PathOf("f.bin"), fmCreate);
        out.WriteBuffer("abcd", 4);
    }
    TFileStream in(PathOf("f.bin"), fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(in.Size(), 4);
    char buf[8] = {};
    in.ReadBuffer(buf, 3);
    EXPECT_STREQ(buf, "abc");
    // Three of the four bytes have been read, so a request for two finds one left. ReadBuffer
    // throws where it cannot fill the request.
    EXPECT_THROW(in.ReadBuffer(buf, 2), EReadError);
}

TEST_F(StreamsTest, FileStreamSizeCutsAndExtendsTheFile) {
    TFileStream file(PathOf("s.bin"), fmCreate);
    file.WriteBuffer("abcdef", 6);
    file.SetSize(2);
    EXPECT_EQ(file.Size(), 2);
    // The position was 6 after the write, and cutting the file to 2 bytes pulls it back to the new
    // end.
    EXPECT_EQ(file.Position(), 2);
    file.SetSize(5);
    EXPECT_EQ(file.Size(), 5);
    file.SetPosition(0);
    // Filled with ones so that the zeros expected at the end must come from the extended part of
    // the file, not from the buffer.
    char buf[5] = {1, 1, 1, 1, 1};
    file.ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), std::string("ab\0\0\0", 5));
    TFileStream reader(PathOf("s.bin"), fmOpenRead);
    EXPECT_THROW(reader.SetSize(0), EWriteError);
}

TEST_F(StreamsTest, OpeningAHeldFileFailsWithSharingViolation) {
    {
        TFileStream out(PathOf("held.bin"), fmCreate);
    }
    // The exclusive share mode belongs to the first opener, so the second open fails although it
    // denies nothing itself.
    TFileStream holder(PathOf("held.bin"), fmOpenReadWrite | fmShareExclusive);
    try {
        TFileStream second(PathOf("held.bin"), fmOpenRead | fmShareDenyNone);
        FAIL() << "second open succeeded";
    } catch (const EFOpenError& e) {
        // 32 is the Windows code for a sharing violation. It tells a held file apart from a
        // missing one, which raises the same exception type.
        EXPECT_EQ(e.ErrorCode(), 32u);
    }
    EXPECT_THROW(TFileStream(PathOf("none\\x.bin"), fmOpenRead), EFOpenError);
}

TEST_F(StreamsTest, CopyFromZeroCopiesTheWholeSource) {
    TMemoryStream source;
    source.WriteBuffer("hello", 5);
    source.SetPosition(3);
    TMemoryStream target;
    // A count of 0 means the whole source from its start, so the position of 3 set above does not
    // shorten the copy to "lo".
    EXPECT_EQ(target.CopyFrom(source, 0), 5);
    EXPECT_EQ(std::string(target.Bytes().begin(), target.Bytes().end()), "hello");
}

TEST_F(StreamsTest, IniFileReadsHexDecimalAndDefaultsWritesBoolsAsDigits) {
    TIniFile ini(PathOf("t.ini"));
    ini.WriteString("Main", "Hex", "0x1F");
    ini.WriteString("Main", "Dec", "-42");
    ini.WriteString("Main", "Bad", "12abc");
    ini.WriteString("Main", "Big", "99999999999");
    ini.WriteBool("Main", "Flag", true);
    struct Case { const char* key; int expected; };
    // The default 7 differs from every stored number, so it marks a rejected value. "12abc" is not
    // cut down to 12, and 99999999999 does not fit an int.
    for (const Case& c : {Case{"Hex", 31}, Case{"Dec", -42}, Case{"Bad", 7}, Case{"Big", 7}, Case{"Missing", 7}})
        EXPECT_EQ(ini.ReadInteger("Main", c.key, 7), c.expected) << c.key;
    EXPECT_EQ(ini.ReadString("Main", "Flag", ""), "1");
    EXPECT_TRUE(ini.ReadBool("Main", "Flag", false));
    EXPECT_TRUE(ini.SectionExists("main"));
    TStringList keys;
    ini.ReadSection("Main", keys);
    // Five keys were written. Reading "Missing" returned the default without creating an entry.
    EXPECT_EQ(keys.Count(), 5);
}

}  // namespace
