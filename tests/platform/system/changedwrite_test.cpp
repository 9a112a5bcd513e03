#include "plat/sys/changedwrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

class ChangedWriteTest : public SystemTest {};

// The file's bytes against the pieces, which split "GFF V3.2 body" in several ways; a write is
// needed for any difference, including a file that holds more or fewer bytes, or none at all.
TEST_F(ChangedWriteTest, AWriteIsNeededExactlyWhenTheBytesDiffer) {
    const std::string big(70000, 'k');  // longer than one read of the comparison
    struct Case {
        const char* what;
        const char* onDisk;  // null: no file
        std::vector<std::string> pieces;
        bool needed;
    };
    const Case cases[] = {
        {"same bytes in one piece", "GFF V3.2 body", {"GFF V3.2 body"}, false},
        {"same bytes in pieces", "GFF V3.2 body", {"GFF ", "", "V3.2", " body"}, false},
        {"one byte differs", "GFF V3.2 body", {"GFF V3.2 bodY"}, true},
        {"file is longer", "GFF V3.2 body!", {"GFF V3.2 body"}, true},
        {"file is shorter", "GFF V3.2", {"GFF V3.2 body"}, true},
        {"no file", nullptr, {"GFF V3.2 body"}, true},
        {"empty file, no bytes", "", {}, false},
        {"long file, same bytes", nullptr, {big, "tail"}, false},
        {"long file, last byte differs", nullptr, {big, "tai!"}, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.what) + ".utc";
        if (c.onDisk) WriteHostFile(name, c.onDisk);
        if (std::string(c.what).rfind("long file", 0) == 0) WriteHostFile(name, big + "tail");
        std::vector<WritePiece> pieces;
        for (const std::string& piece : c.pieces) pieces.push_back(WritePiece{piece.data(), piece.size()});
        ChangedFiles record;
        EXPECT_EQ(WriteNeeded(Win(name), pieces.data(), pieces.size()), c.needed) << c.what;
        EXPECT_EQ(record.Paths(), c.needed ? std::vector<std::string>{Win(name)} : std::vector<std::string>{})
            << c.what;
    }
}

// A record lists what was let through while it lived, and no more after it went.
TEST_F(ChangedWriteTest, RecordsListTheWritesLetThroughWhileTheyLive) {
    const std::string bytes = "new";
    const WritePiece piece{bytes.data(), bytes.size()};
    ChangedFiles outer;
    EXPECT_TRUE(WriteNeeded(Win("a.kcs"), &piece, 1));
    {
        ChangedFiles inner;
        EXPECT_TRUE(WriteNeeded(Win("b.kcs"), &piece, 1));
        EXPECT_EQ(inner.Paths(), std::vector<std::string>{Win("b.kcs")});
    }
    WriteHostFile("c.kcs", "new");
    EXPECT_FALSE(WriteNeeded(Win("c.kcs"), &piece, 1));
    EXPECT_EQ(outer.Paths(), (std::vector<std::string>{Win("a.kcs"), Win("b.kcs")}));
}

}  // namespace
}  // namespace plat::sys
