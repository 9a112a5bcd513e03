// The index of folded names behind the case-insensitive resolution: names made, renamed and
// deleted behind the layer's back (plain POSIX calls) right after the layer read or changed the
// folder, with the change watch and with the stamps alone.
#include "folderindex_internal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

class FolderIndexTest : public SystemTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        detail::SetFolderWatching(GetParam());
        MakeHostFolder("dir");
    }
    void TearDown() override {
        detail::SetFolderWatching(true);
        SystemTest::TearDown();
    }

    // A file made through the layer, which indexes the folder and notes the name.
    void MakeThroughLayer(const std::string& name, const std::string& bytes = "layer") {
        auto file = File::Open(Win("dir/" + name), "wb");
        ASSERT_NE(file, nullptr) << name;
        ASSERT_EQ(file->Write(bytes.data(), 1, bytes.size()), bytes.size());
    }
    void MakeBehind(const std::string& name) {
        const int fd = ::open(Host("dir/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::write(fd, "behind", 6), 6);
        ::close(fd);
    }
};

// Each round works in the tick the layer last read or changed the folder, in which a change
// may leave the folder's stamps as they were; many rounds make that all but certain.
constexpr int kRounds = 40;

TEST_P(FolderIndexTest, FindsANameMadeBehindItRightAfterItsOwnChange) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string n = std::to_string(round);
        MakeThroughLayer("own" + n + ".txt");
        MakeBehind("Other" + n + ".TXT");
        EXPECT_TRUE(FileExists(Win("dir/OTHER" + n + ".txt"))) << round;
        // Writing under another case goes to the file that is there, never to a second one.
        MakeThroughLayer("other" + n + ".txt", "rewritten");
        EXPECT_EQ(ReadHostFile("dir/Other" + n + ".TXT"), "rewritten") << round;
    }
    EXPECT_EQ(HostNames("dir").size(), 2u * kRounds);
}

TEST_P(FolderIndexTest, FindsANameMadeBehindItRightAfterAMiss) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string n = std::to_string(round);
        EXPECT_FALSE(FileExists(Win("dir/late" + n + ".txt"))) << round;
        MakeBehind("LATE" + n + ".TXT");
        EXPECT_EQ(ToHost(Win("dir/late" + n + ".txt")), Host("dir/LATE" + n + ".TXT")) << round;
    }
}

TEST_P(FolderIndexTest, FollowsARenameBehindItToAnotherCase) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string n = std::to_string(round);
        MakeThroughLayer("Name" + n + ".txt");
        ASSERT_TRUE(FileExists(Win("dir/name" + n + ".txt")));
        ASSERT_EQ(::rename(Host("dir/Name" + n + ".txt").c_str(), Host("dir/NAME" + n + ".TXT").c_str()), 0);
        EXPECT_EQ(ToHost(Win("dir/name" + n + ".txt")), Host("dir/NAME" + n + ".TXT")) << round;
        MakeThroughLayer("name" + n + ".txt", "again");
        EXPECT_EQ(ReadHostFile("dir/NAME" + n + ".TXT"), "again") << round;
    }
    EXPECT_EQ(HostNames("dir").size(), static_cast<size_t>(kRounds));
}

TEST_P(FolderIndexTest, ForgetsANameDeletedBehindIt) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string n = std::to_string(round);
        MakeThroughLayer("Gone" + n + ".txt");
        ASSERT_TRUE(FileExists(Win("dir/GONE" + n + ".TXT")));
        ASSERT_EQ(::unlink(Host("dir/Gone" + n + ".txt").c_str()), 0);
        EXPECT_FALSE(FileExists(Win("dir/GONE" + n + ".TXT"))) << round;
        EXPECT_EQ(GetFileAttributes(Win("dir/gone" + n + ".TXT")), kInvalidAttributes) << round;
    }
    EXPECT_TRUE(HostNames("dir").empty());
}

TEST_P(FolderIndexTest, KeepsTrackOfItsOwnRenamesAndDeletes) {
    MakeThroughLayer("first.txt");
    ASSERT_TRUE(MoveFile(Win("dir/FIRST.TXT"), Win("dir/First.Txt")));
    EXPECT_EQ(ToHost(Win("dir/first.txt")), Host("dir/First.Txt"));
    ASSERT_TRUE(MoveFile(Win("dir/first.txt"), Win("dir/second.txt")));
    EXPECT_FALSE(FileExists(Win("dir/FIRST.txt")));
    EXPECT_TRUE(FileExists(Win("dir/SECOND.txt")));
    ASSERT_TRUE(DeleteFile(Win("dir/Second.TXT")));
    EXPECT_FALSE(FileExists(Win("dir/second.txt")));
    ASSERT_TRUE(CreateDirectory(Win("dir/Sub")));
    EXPECT_TRUE(DirectoryExists(Win("dir/SUB")));
    ASSERT_TRUE(RemoveDirectory(Win("dir/sub")));
    EXPECT_FALSE(DirectoryExists(Win("dir/Sub")));
    EXPECT_TRUE(HostNames("dir").empty());
}

TEST_P(FolderIndexTest, ThreadsFindTheNamesEachOtherMade) {
    constexpr int kPerThread = 150;
    std::atomic<int> made[2] = {0, 0};
    const auto worker = [&](int self, const std::string& prefix, const std::string& otherPrefix) {
        for (int i = 0; i < kPerThread; ++i) {
            if (auto file = File::Open(Win("dir/" + prefix + std::to_string(i) + ".txt"), "ab")) file->Write("x", 1, 1);
            made[self].store(i + 1);
            while (made[1 - self].load() <= i) std::this_thread::yield();
            // The other thread's name in another case: the file it made, never a second one.
            if (auto file = File::Open(Win("dir/" + otherPrefix + std::to_string(i) + ".TXT"), "ab"))
                file->Write("y", 1, 1);
        }
    };
    std::thread a(worker, 0, "a", "B");
    std::thread b(worker, 1, "b", "A");
    a.join();
    b.join();
    const std::vector<std::string> names = HostNames("dir");
    EXPECT_EQ(names.size(), 2u * kPerThread);
    for (const std::string& name : names) EXPECT_EQ(ReadHostFile("dir/" + name).size(), 2u) << name;
}

// A name made as spelled is not searched for in another case, so filling a folder reads no listing
// of it, watched or not; later look-ups still see every name, made there or behind the layer.
TEST_P(FolderIndexTest, MakingFilesAsSpelledReadsNoListing) {
    ASSERT_FALSE(FileExists(Win("dir/missing.txt")));
    const size_t before = detail::FolderListingsRead();
    for (int i = 0; i < 50; ++i) ASSERT_NE(File::CreateAsSpelled(Win("dir/Made" + std::to_string(i) + ".txt")), nullptr);
    EXPECT_EQ(detail::FolderListingsRead(), before);
    MakeBehind("Behind.TXT");
    EXPECT_TRUE(FileExists(Win("dir/behind.txt")));
    EXPECT_TRUE(FileExists(Win("dir/MADE49.TXT")));
    EXPECT_FALSE(FileExists(Win("dir/missing.txt")));
}

// Names made and removed behind the layer in a watched folder come in with the watch's reports:
// the look-ups after them read the folder no more, and still see it as it is.
TEST_P(FolderIndexTest, ChangesBehindAWatchedFolderReadNoListing) {
    ASSERT_FALSE(FileExists(Win("dir/missing.txt")));
    const size_t before = detail::FolderListingsRead();
    for (int round = 0; round < kRounds; ++round) {
        const std::string n = std::to_string(round);
        MakeBehind("Behind" + n + ".TXT");
        EXPECT_TRUE(FileExists(Win("dir/behind" + n + ".txt"))) << round;
        EXPECT_FALSE(FileExists(Win("dir/missing.txt"))) << round;
        ASSERT_EQ(::unlink(Host("dir/Behind" + n + ".TXT").c_str()), 0);
        EXPECT_FALSE(FileExists(Win("dir/behind" + n + ".txt"))) << round;
    }
    if (GetParam()) {
        EXPECT_EQ(detail::FolderListingsRead(), before);
    }
}

TEST_P(FolderIndexTest, HoldsABoundedNumberOfFolders) {
    for (int i = 0; i < 300; ++i) {
        MakeHostFolder("many/f" + std::to_string(i));
        EXPECT_FALSE(FileExists(Win("many/f" + std::to_string(i) + "/missing.txt")));
    }
    EXPECT_LE(detail::IndexedFolderCount(), 256u);
    // Folders removed through the layer take their indexes with them.
    const size_t before = detail::IndexedFolderCount();
    for (int i = 299; i >= 290; --i) ASSERT_TRUE(RemoveDirectory(Win("many/f" + std::to_string(i))));
    EXPECT_LE(detail::IndexedFolderCount(), before - 10);
}

INSTANTIATE_TEST_SUITE_P(Modes, FolderIndexTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Watched" : "StampsAlone";
                         });

}  // namespace
}  // namespace plat::sys
