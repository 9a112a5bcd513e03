/*
 * Checks opening, reading, writing, sharing, deleting, moving and describing files through Windows
 * paths on a host whose file names tell case apart. The tests build files with the fixture's host
 * helpers, act on them through the layer, and then look at the host again to see the real names
 * and bytes. Existing names are found ignoring case, while new ones keep the spelling given.
 * Failures are read from the last error, which is shared state, so the tables clear it before a
 * call whose error they check. What a stream wrote is compared with the disk only after a flush or
 * close.
 */
#include "plat/sys/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/sys/error.h"
#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

class FileTest : public SystemTest {};

TEST_F(FileTest, OpensExistingFilesIgnoringCase) {
    WriteHostFile("Override/Chair.2DA", "2DA V2.0");
    auto file = File::Open(Win("override\\chair.2da"), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Path(), Win("Override\\Chair.2DA"));
    // Zero-filled and longer than the eight bytes read, so the text is terminated for the string
    // comparison.
    char buffer[16] = {};
    EXPECT_EQ(file->Read(buffer, 1, sizeof buffer), 8u);
    EXPECT_STREQ(buffer, "2DA V2.0");
    // The read asked for 16 bytes and met the end after 8, which is what sets the end-of-file
    // state.
    EXPECT_TRUE(file->Eof());
}

TEST_F(FileTest, CreatingReusesAnEntryThatDiffersOnlyInCase) {
    WriteHostFile("Modules/Module.IFO", "old");
    auto file = File::Open(Win("MODULES/module.ifo"), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Write("new", 1, 3), 3u);
    ASSERT_EQ(file->Close(), 0);
    EXPECT_EQ(HostNames("Modules"), std::vector<std::string>{"Module.IFO"});
    EXPECT_EQ(ReadHostFile("Modules/Module.IFO"), "new");

    // A new name keeps the case given, below the existing folder's own case.
    ASSERT_NE(File::Open(Win("modules\\NewFile.Txt"), "w"), nullptr);
    EXPECT_EQ(HostNames("Modules"), (std::vector<std::string>{"Module.IFO", "NewFile.Txt"}));
}

// The folder named as on disk: only the last name is looked up ignoring case.
TEST_F(FileTest, CreatingInAFolderNamedAsOnDiskReusesAnEntryThatDiffersOnlyInCase) {
    WriteHostFile("Modules/Module.IFO", "old");
    auto file = File::Open(Win("Modules\\MODULE.ifo"), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Path(), Win("Modules\\Module.IFO"));
    ASSERT_EQ(file->Close(), 0);
    EXPECT_EQ(HostNames("Modules"), std::vector<std::string>{"Module.IFO"});
    // Nothing was written, so the file is empty: opening with "wb" cut off the old content under
    // the old name.
    EXPECT_EQ(ReadHostFile("Modules/Module.IFO"), "");

    auto created = File::Open(Win("Modules\\NewFile.Txt"), "w");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Path(), Win("Modules\\NewFile.Txt"));
    EXPECT_EQ(HostNames("Modules"), (std::vector<std::string>{"Module.IFO", "NewFile.Txt"}));
}

// Made as spelled: the folder is found ignoring case, the name is taken as it stands.
TEST_F(FileTest, CreatingAsSpelledTakesTheNameAsItStands) {
    WriteHostFile("Modules/Module.IFO", "old");
    WriteHostFile("Modules/same.txt", "old");
    struct Case {
        const char* path;
        const char* made;
    };
    const Case cases[] = {
        {"MODULES\\New.Txt", "Modules\\New.Txt"},      // new, below the folder's own case
        {"modules\\same.txt", "Modules\\same.txt"},    // the same name: written over
        {"Modules\\MODULE.ifo", "Modules\\MODULE.ifo"},  // another case: a file of its own
    };
    for (const Case& c : cases) {
        auto file = File::CreateAsSpelled(Win(c.path), Share::Exclusive);
        ASSERT_NE(file, nullptr) << c.path;
        EXPECT_EQ(file->Path(), Win(c.made)) << c.path;
        ASSERT_EQ(file->Write("new", 1, 3), 3u);
        ASSERT_EQ(file->Close(), 0);
    }
    // MODULE.ifo and Module.IFO now stand side by side, which a plain Open for writing would not
    // bring about. This needs a host file system that tells case apart.
    EXPECT_EQ(HostNames("Modules"), (std::vector<std::string>{"MODULE.ifo", "Module.IFO", "New.Txt", "same.txt"}));
    EXPECT_EQ(ReadHostFile("Modules/same.txt"), "new");
    EXPECT_EQ(ReadHostFile("Modules/Module.IFO"), "old");

    // Stays open through the loop below, so the last failure meets a sharing conflict.
    auto held = File::Open(Win("Modules\\New.Txt"), "rb", Share::Exclusive);
    ASSERT_NE(held, nullptr);
    struct Failure {
        std::string path;
        uint32_t error;
    };
    // A file used as a folder counts as a missing path, while naming a folder as the file to
    // create is refused as access denied.
    const Failure failures[] = {
        {Win("nodir\\x.txt"), kErrorPathNotFound},
        {Win("Modules\\same.txt\\x.txt"), kErrorPathNotFound},
        {Win("Modules"), kErrorAccessDenied},
        {Win("Modules\\bad|name"), kErrorInvalidName},
        {Win("Modules\\New.Txt"), kErrorSharingViolation},
    };
    for (const Failure& f : failures) {
        // Clears the error of the case before, which could otherwise pass for this one's.
        SetLastError(0);
        EXPECT_EQ(File::CreateAsSpelled(f.path), nullptr) << f.path;
        EXPECT_EQ(LastError(), f.error) << f.path;
    }
    // The refused creation must not have emptied the held file.
    EXPECT_EQ(ReadHostFile("Modules/New.Txt"), "new");
}

TEST_F(FileTest, ReportsWhyAnOpenFails) {
    MakeHostFolder("dir");
    WriteHostFile("present.txt", "x");
    struct Case {
        std::string path;
        const char* mode;
        uint32_t error;
    };
    // The two missing paths differ in where they break: a missing file in an existing folder is
    // "file not found", a missing folder is "path not found", for writing as well as reading. The
    // unknown mode is tried on a file that exists, so the mode alone can be the reason.
    const Case cases[] = {
        {Win("missing.txt"), "rb", kErrorFileNotFound},
        {Win("nodir\\x.txt"), "rb", kErrorPathNotFound},
        {Win("nodir\\x.txt"), "wb", kErrorPathNotFound},
        {Win("dir"), "rb", kErrorAccessDenied},
        {Win("bad|name"), "wb", kErrorInvalidName},
        {Win("present.txt"), "q", kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(File::Open(c.path, c.mode), nullptr) << c.path;
        EXPECT_EQ(LastError(), c.error) << c.path;
    }
}

TEST_F(FileTest, TextModeWritesAndReadsCrLf) {
    {
        auto file = File::Open(Win("text.txt"), "w");
        ASSERT_NE(file, nullptr);
        // The result counts the bytes handed in, not those on disk: three here, though the newline
        // becomes two bytes. Printf counts the same way, giving 3 for "42" and its newline.
        EXPECT_EQ(file->Write("a\nb", 1, 3), 3u);
        EXPECT_EQ(file->Printf("%d\n", 42), 3);
    }
    // The block above has closed the stream, so its buffered text is on disk by now.
    EXPECT_EQ(ReadHostFile("text.txt"), "a\r\nb42\r\n");

    // Three kinds of line end in one file: in text mode CR LF is read as a newline, a lone CR
    // stays an ordinary character, and a lone LF ends a line. That makes two lines, not three.
    WriteHostFile("mixed.txt", "one\r\ntwo\rthree\n");
    auto file = File::Open(Win("mixed.txt"), "r");
    ASSERT_NE(file, nullptr);
    char line[32];
    ASSERT_NE(file->GetS(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(file->GetS(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "two\rthree\n");
    EXPECT_EQ(file->GetS(line, sizeof line), nullptr);

    auto binary = File::Open(Win("mixed.txt"), "rb");
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(binary->GetS(line, sizeof line), nullptr);
    // A binary stream hands out the CR that the text stream dropped.
    EXPECT_STREQ(line, "one\r\n");
}

TEST_F(FileTest, SeeksTellsAndAppends) {
    WriteHostFile("data.bin", "0123456789");
    auto file = File::Open(Win("data.bin"), "r+b");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Seek(0, SEEK_END), 0);
    EXPECT_EQ(file->Tell(), 10);
    EXPECT_EQ(file->Seek(4, SEEK_SET), 0);
    EXPECT_EQ(file->Write("xy", 1, 2), 2u);
    // A target before the start and an unknown origin are both refused.
    EXPECT_EQ(file->Seek(-1, SEEK_SET), -1);
    EXPECT_EQ(file->Seek(0, 7), -1);
    // The stream is still open, so without the flush the two bytes could still sit in its buffer
    // when the host file is read.
    EXPECT_EQ(file->Flush(), 0);
    EXPECT_EQ(ReadHostFile("data.bin"), "0123xy6789");
    file.reset();

    auto append = File::Open(Win("data.bin"), "ab");
    ASSERT_NE(append, nullptr);
    EXPECT_EQ(append->Write("!", 1, 1), 1u);
    EXPECT_EQ(append->Close(), 0);
    // A second Close reports EOF and a write after it writes nothing; neither touches the file.
    EXPECT_EQ(append->Close(), EOF);
    EXPECT_EQ(append->Write("?", 1, 1), 0u);
    EXPECT_EQ(ReadHostFile("data.bin"), "0123xy6789!");
}

// A gathered write skips empty pieces, goes on past a batch of pieces and past a piece longer than
// one call writes, and leaves the stream at its end for the writes and seeks after it; a text
// stream turns its newlines into CR LF as Write does.
TEST_F(FileTest, GatheredWritesPutThePiecesInOrder) {
    std::vector<std::string> texts;
    // Every third text is empty, starting with the first, which leaves 100 short lines among 150
    // pieces.
    for (int n = 0; n < 150; ++n) texts.push_back(n % 3 == 0 ? "" : std::to_string(n) + "\n");
    std::string large(2500000, '\0');
    // The pattern repeats every 23 bytes, so a block put in the wrong place by a power of two
    // would not match by chance.
    for (size_t n = 0; n < large.size(); ++n) large[n] = static_cast<char>('a' + n % 23);
    // The large piece goes in the middle, so there are short pieces to write before and after it.
    texts.insert(texts.begin() + 70, large);
    std::vector<WritePiece> pieces;
    std::string expected;
    for (const std::string& text : texts) {
        // A piece only points at the bytes of its text, so texts must not change or go away until
        // the write is done.
        pieces.push_back(WritePiece{text.data(), text.size()});
        expected += text;
    }
    auto file = File::Open(Win("pieces.bin"), "w+b");
    ASSERT_NE(file, nullptr);
    // This byte goes through the ordinary write first; the gathered pieces have to land behind it
    // even if it is still buffered.
    ASSERT_EQ(file->Write("<", 1, 1), 1u);
    EXPECT_EQ(file->WriteGathered(pieces.data(), pieces.size()), expected.size());
    // One byte for "<" and then the pieces: the position must count both kinds of write.
    EXPECT_EQ(file->Tell(), static_cast<int64_t>(1 + expected.size()));
    ASSERT_EQ(file->Write(">", 1, 1), 1u);
    // A C update stream needs a seek between writing and reading.
    ASSERT_EQ(file->Seek(0, SEEK_SET), 0);
    std::string back(expected.size() + 2, '\0');
    EXPECT_EQ(file->Read(back.data(), 1, back.size()), back.size());
    EXPECT_EQ(back, "<" + expected + ">");
    ASSERT_EQ(file->Close(), 0);
    EXPECT_EQ(ReadHostFile("pieces.bin"), "<" + expected + ">");

    auto text = File::Open(Win("pieces.txt"), "w");
    ASSERT_NE(text, nullptr);
    const WritePiece lines[] = {{"a\n", 2}, {"", 0}, {"b\n", 2}};
    // Four bytes were handed in, and six reach the disk because of the two added CRs.
    EXPECT_EQ(text->WriteGathered(lines, 3), 4u);
    ASSERT_EQ(text->Close(), 0);
    EXPECT_EQ(ReadHostFile("pieces.txt"), "a\r\nb\r\n");

    auto reader = File::Open(Win("pieces.txt"), "rb");
    ASSERT_NE(reader, nullptr);
    // A stream opened for reading takes none of the pieces and leaves the file alone.
    EXPECT_EQ(reader->WriteGathered(lines, 3), 0u);
    reader.reset();
    EXPECT_EQ(ReadHostFile("pieces.txt"), "a\r\nb\r\n");
}

// Whether a second open is allowed while a first one is held.
TEST_F(FileTest, SharingModesConflictLikeWindows) {
    struct Case {
        const char* firstMode;
        Share firstShare;
        const char* secondMode;
        Share secondShare;
        bool allowed;
    };
    // A conflict can come from either side: the first open may deny what the second wants, or the
    // second may deny what the first already does, as when "rb" with DenyWrite follows a plain
    // "r+b". A first open that only reads and denies nothing does not stand in the way, not even
    // of an exclusive one after it.
    const Case cases[] = {
        {"rb", Share::DenyNone, "rb", Share::DenyNone, true},
        {"rb", Share::DenyNone, "r+b", Share::DenyNone, true},
        {"r+b", Share::DenyNone, "r+b", Share::DenyNone, true},
        {"rb", Share::DenyWrite, "rb", Share::DenyWrite, true},
        {"rb", Share::DenyWrite, "r+b", Share::DenyNone, false},
        {"r+b", Share::DenyNone, "rb", Share::DenyWrite, false},
        {"r+b", Share::DenyWrite, "rb", Share::DenyNone, true},
        {"r+b", Share::DenyWrite, "r+b", Share::DenyNone, false},
        {"rb", Share::DenyNone, "r+b", Share::Exclusive, true},
        {"r+b", Share::Exclusive, "rb", Share::DenyNone, false},
        {"r+b", Share::Exclusive, "rb", Share::DenyWrite, false},
        {"r+b", Share::DenyNone, "r+b", Share::Exclusive, false},
    };
    WriteHostFile("shared.bin", "keep");
    for (const Case& c : cases) {
        // Both streams close at the end of the round, so a case starts with the file free.
        auto first = File::Open(Win("shared.bin"), c.firstMode, c.firstShare);
        ASSERT_NE(first, nullptr);
        SetLastError(0);
        auto second = File::Open(Win("shared.bin"), c.secondMode, c.secondShare);
        // The share modes are cast because a scoped enumeration has no output operator of its own.
        EXPECT_EQ(second != nullptr, c.allowed) << c.firstMode << int(c.firstShare) << " then " << c.secondMode
                                                << int(c.secondShare);
        if (!c.allowed) {
            EXPECT_EQ(LastError(), kErrorSharingViolation);
        }
    }
    // A refused "w" open truncates nothing.
    auto holder = File::Open(Win("shared.bin"), "rb", Share::DenyWrite);
    // Opening with "wb" would empty the file, so the sharing check has to come before the
    // truncation.
    EXPECT_EQ(File::Open(Win("shared.bin"), "wb"), nullptr);
    EXPECT_EQ(ReadHostFile("shared.bin"), "keep");
}

TEST_F(FileTest, DeleteFailsOnReadOnlyAndHeldFiles) {
    WriteHostFile("ro.txt", "x");
    ASSERT_TRUE(SetFileAttributes(Win("ro.txt"), kAttrReadOnly));
    // Setting only the read-only bit still reads back with the archive bit, which an ordinary file
    // carries.
    EXPECT_EQ(GetFileAttributes(Win("RO.TXT")), kAttrReadOnly | kAttrArchive);
    EXPECT_FALSE(DeleteFile(Win("ro.txt")));
    EXPECT_EQ(LastError(), kErrorAccessDenied);
    // Read-only stops an open for appending but not the one for reading below.
    EXPECT_EQ(File::Open(Win("ro.txt"), "ab"), nullptr);
    EXPECT_EQ(LastError(), kErrorAccessDenied);
    EXPECT_NE(File::Open(Win("ro.txt"), "rb"), nullptr);
    ASSERT_TRUE(SetFileAttributes(Win("ro.txt"), kAttrNormal));

    WriteHostFile("held.txt", "x");
    {
        auto writer = File::Open(Win("held.txt"), "ab");
        ASSERT_NE(writer, nullptr);
        // An open writer blocks the delete, and the error tells this apart from the read-only case
        // above.
        EXPECT_FALSE(DeleteFile(Win("held.txt")));
        EXPECT_EQ(LastError(), kErrorSharingViolation);
    }
    {
        auto reader = File::Open(Win("held.txt"), "rb");
        EXPECT_TRUE(DeleteFile(Win("HELD.txt")));  // a plain reader does not hold it
    }
    EXPECT_FALSE(FileExists(Win("held.txt")));
    EXPECT_FALSE(DeleteFile(Win("held.txt")));
    EXPECT_EQ(LastError(), kErrorFileNotFound);
}

TEST_F(FileTest, MoveRefusesAnExistingTargetUnlessOnlyTheCaseChanges) {
    WriteHostFile("a.txt", "a");
    WriteHostFile("b.txt", "b");
    // B.TXT does not exist under that spelling, but b.txt does, and ignoring case that is the same
    // target.
    EXPECT_FALSE(MoveFile(Win("a.txt"), Win("B.TXT")));
    EXPECT_EQ(LastError(), kErrorAlreadyExists);
    // The target found ignoring case is the source itself, so this is a rename and not a clash.
    EXPECT_TRUE(MoveFile(Win("a.txt"), Win("A.Txt")));
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"A.Txt", "b.txt"}));
    EXPECT_EQ(ReadHostFile("A.Txt"), "a");
    EXPECT_TRUE(MoveFile(Win("a.txt"), Win("sub.txt")));
    EXPECT_EQ(ReadHostFile("sub.txt"), "a");
    EXPECT_FALSE(MoveFile(Win("missing"), Win("x")));
    EXPECT_EQ(LastError(), kErrorFileNotFound);

    // The last argument says whether an existing target makes the copy fail.
    EXPECT_TRUE(CopyFile(Win("B.txt"), Win("c.txt"), true));
    EXPECT_EQ(ReadHostFile("c.txt"), "b");
    EXPECT_FALSE(CopyFile(Win("b.txt"), Win("C.TXT"), true));
    EXPECT_EQ(LastError(), kErrorFileExists);
    EXPECT_TRUE(CopyFile(Win("sub.txt"), Win("C.TXT"), false));
    // The copy to C.TXT went into the existing c.txt, which keeps its spelling.
    EXPECT_EQ(ReadHostFile("c.txt"), "a");
}

TEST_F(FileTest, DirectoriesAreCreatedOneLevelAtATime) {
    MakeHostFolder("Logs");
    EXPECT_FALSE(CreateDirectory(Win("logs")));
    EXPECT_EQ(LastError(), kErrorAlreadyExists);
    // The parent "a" is missing, and CreateDirectory makes only the last level.
    EXPECT_FALSE(CreateDirectory(Win("a\\b")));
    EXPECT_EQ(LastError(), kErrorPathNotFound);
    EXPECT_TRUE(CreateDirectory(Win("LOGS\\Sub")));
    EXPECT_TRUE(DirectoryExists(Win("logs\\sub")));
    EXPECT_FALSE(FileExists(Win("logs\\sub")));
    EXPECT_EQ(GetFileAttributes(Win("logs\\sub")), kAttrDirectory);

    // Makes the missing levels x, y and z below the existing Logs. Asking again for a folder that
    // is there also succeeds, unlike with CreateDirectory.
    EXPECT_TRUE(ForceDirectories(Win("LOGS\\x\\y\\z")));
    EXPECT_TRUE(ForceDirectories(Win("logs\\x")));
    EXPECT_EQ(HostNames("Logs"), (std::vector<std::string>{"Sub", "x"}));

    // x still holds y, and a folder that is not empty is not removed.
    EXPECT_FALSE(RemoveDirectory(Win("logs\\x")));
    EXPECT_EQ(LastError(), kErrorDirNotEmpty);
    EXPECT_TRUE(RemoveDirectory(Win("logs\\x\\Y\\z")));
    EXPECT_FALSE(DirectoryExists(Win("logs\\x\\y\\z")));
}

// A plain entry is described by what resolving its path saw of it; a symbolic link by its target,
// or by itself when it leads nowhere.
TEST_F(FileTest, AttributesOfSymbolicLinksAreThoseOfTheirTargets) {
    WriteHostFile("ro.txt", "x");
    ASSERT_TRUE(SetFileAttributes(Win("ro.txt"), kAttrReadOnly));
    MakeHostFolder("folder");
    std::filesystem::create_symlink("ro.txt", Host("toro"));
    std::filesystem::create_symlink("folder", Host("tofolder"));
    std::filesystem::create_symlink("nowhere", Host("broken"));
    struct Case {
        const char* name;
        uint32_t attributes;
    };
    // "toro" is read-only because its target is. "broken" has no target to describe it, so it
    // shows the attributes of an ordinary file.
    const Case cases[] = {
        {"ro.txt", kAttrReadOnly | kAttrArchive},
        {"toro", kAttrReadOnly | kAttrArchive},
        {"folder", kAttrDirectory},
        {"tofolder", kAttrDirectory},
        {"broken", kAttrArchive},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileAttributes(Win(c.name)), c.attributes) << c.name;
    ASSERT_TRUE(SetFileAttributes(Win("ro.txt"), kAttrNormal));
}

TEST_F(FileTest, ReportsSizesTimesAndAttributes) {
    WriteHostFile("five.bin", "12345");
    WriteHostFile(".hidden", "");
    EXPECT_EQ(FileSize(Win("FIVE.BIN")), 5);
    // A missing file has a size of -1, not 0, so it can be told from an empty one.
    EXPECT_EQ(FileSize(Win("none")), -1);
    EXPECT_TRUE(LastWriteTime(Win("five.bin")).has_value());
    EXPECT_FALSE(LastWriteTime(Win("none")).has_value());
    // A leading dot in the host name is what makes the file hidden.
    EXPECT_EQ(GetFileAttributes(Win(".hidden")), kAttrHidden | kAttrArchive);
    EXPECT_EQ(GetFileAttributes(Win("none")), kInvalidAttributes);
    // None of these folders exists, and the call must still answer with a number of bytes that is
    // not negative.
    EXPECT_GE(DiskFreeBytes(Win("not\\yet\\made")), 0);
}

}  // namespace
}  // namespace plat::sys
