/*
 * Drives the log files of CExoDebug from opening through rotation to closing. OpenLogFiles creates
 * the folder behind the LOGS alias and the first log and error files; until it succeeds, writes
 * are dropped. The size limit is shared by four numbered files, so a file is left once four times
 * its size is above the limit. Tests that read written text back flush or close first.
 */
#include "exobase/exodebug.h"

#include <string>

#include <gtest/gtest.h>

#include "exobase/exoaliaslist.h"
#include "support/exobasefixture.h"

namespace {

using krtest::ExoBaseTest;

class ExoDebugTest : public ExoBaseTest {
protected:
    void SetUp() override {
        ExoBaseTest::SetUp();
        // Only the alias is added, not the folder, so the tests can see whether opening creates
        // it.
        base->Aliases->AddAlias("LOGS", temp.PathOf("logs").c_str());
    }
    std::string Log(int number) { return temp.ReadFile("logs/TestLog" + std::to_string(number) + ".txt"); }
    bool LogExists(int number) { return temp.Exists("logs/TestLog" + std::to_string(number) + ".txt"); }
    CExoDebug& log() { return *base->Log; }
};

TEST_F(ExoDebugTest, ClosedLogWritesNothing) {
    log().WriteToLogFile("dropped");
    log().FlushLogFile();
    log().CloseLogFiles();
    EXPECT_FALSE(log().IsOpen());
    EXPECT_FALSE(temp.Exists("logs"));
}

TEST_F(ExoDebugTest, OpeningCreatesTheFolderAndEmptyFiles) {
    log().OpenLogFiles("Test", 40);
    ASSERT_TRUE(log().IsOpen());
    EXPECT_TRUE(LogExists(1));
    EXPECT_EQ(Log(1), "");
    EXPECT_TRUE(temp.Exists("logs/TestError1.txt"));

    // Opening again changes nothing: same prefix, same limit.
    log().OpenLogFiles("Other", 1000000);
    // Nine bytes give 4 x 9 = 36, within 40, so the next line still goes to file 1.
    log().WriteToLogFile("123456789");
    log().WriteToLogFile("ab");  // 4 x 11 > 40: moves to file 2
    log().FlushLogFile();
    EXPECT_FALSE(temp.Exists("logs/OtherLog1.txt"));
    EXPECT_EQ(Log(1), "123456789ab");
    EXPECT_TRUE(LogExists(2));
    log().CloseLogFiles();
    EXPECT_FALSE(log().IsOpen());
}

TEST_F(ExoDebugTest, RotationWrapsToFileOneEmptied) {
    // With this limit "ten-bytes!" and "file1-line" both land in file 1 (4 x 20 = 80, above 40).
    // Files 2, 3 and 4 then take one 11-byte line each, and "again" starts file 1 anew.
    log().OpenLogFiles("Test", 40);
    ASSERT_TRUE(log().IsOpen());
    // Ten bytes stay (4 x 10 is not above 40); eleven move on to the next file.
    for (const char* line : {"ten-bytes!", "file1-line", "file2-line!", "file3-line!", "file4-line!", "again"})
        log().WriteToLogFile(line);
    log().FlushLogFile();
    EXPECT_EQ(Log(1), "again");  // reopened after file 4, emptied
    EXPECT_EQ(Log(2), "file2-line!");
    EXPECT_EQ(Log(3), "file3-line!");
    EXPECT_EQ(Log(4), "file4-line!");
    EXPECT_FALSE(LogExists(5));
}

TEST_F(ExoDebugTest, TextIsWrittenAsGiven) {
    log().OpenLogFiles("Test", 10000000);
    log().Message.Format("Line %d", 1);
    log().WriteToLogFile(log().Message);
    log().WriteToLogFile("|no line end");
    log().CloseLogFiles();
    EXPECT_EQ(Log(1), "Line 1|no line end");
}

TEST_F(ExoDebugTest, UncreatableFolderLeavesTheLogClosed) {
    temp.WriteFile("logs", "a file where the folder should be");
    log().OpenLogFiles("Test", 40);
    EXPECT_FALSE(log().IsOpen());
    log().WriteToLogFile("dropped");
}

}  // namespace
