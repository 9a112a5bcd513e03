/*
 * Checks reading and writing of ini files. Most tests put exact bytes on the host, call the
 * profile functions through the Windows path and compare the whole file afterwards, so a change to
 * an unrelated byte shows up. Names match ignoring case and the first match wins; a write edits
 * that one line and puts a new file in place of the old, unless the bytes would stay the same. A
 * ProfileSession gathers the changes made while it is open and stores them when it ends.
 */
#include "plat/sys/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "plat/sys/error.h"
#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

class ProfileTest : public SystemTest {
protected:
    // Passes a pointer because a null value means delete; tests that delete call ProfileWrite
    // directly.
    bool Write(const std::string& section, const std::string& key, const std::string& value) {
        return ProfileWrite(Win("krv.ini"), section, key, &value);
    }
};

// Shared by several tests whose expected bytes are spelled out, so a changed line here means
// changing those too. It holds a repeated section in another case, spaces around names and values,
// a quoted value, an empty value and a comment containing an equals sign.
const char kSample[] =
    "; user settings\r\n"
    "[Alias]\r\n"
    "HD0 = Z:\\home\\ann\\Korvessa\\\r\n"
    "  Modules=\"Z:\\mods\"  \r\n"
    "; a comment = not a key\r\n"
    "empty=\r\n"
    "\r\n"
    "[Display Options]\r\n"
    "Language=de\r\n"
    "[alias]\r\n"
    "HD0=second section\r\n";

TEST_F(ProfileTest, ReadsValuesTrimmedAndUnquoted) {
    WriteHostFile("krv.ini", kSample);
    struct Case {
        const char* section;
        const char* key;
        bool found;
        const char* value;
    };
    // "Language" exists in the file but not under Alias, so a key must not be found in a later
    // section. The key "empty" counts as not found, yet gives "" and not the default.
    const Case cases[] = {
        {"Alias", "HD0", true, "Z:\\home\\ann\\Korvessa\\"},
        {"ALIAS", "hd0", true, "Z:\\home\\ann\\Korvessa\\"},  // first section and key win
        {"Alias", "MODULES", true, "Z:\\mods"},
        {"Alias", "empty", false, ""},
        {"Alias", "; a comment", false, "dflt"},
        {"Alias", "Language", false, "dflt"},
        {"display options", "language", true, "de"},
        {"Missing", "HD0", false, "dflt"},
    };
    for (const Case& c : cases) {
        // Starts with other text to show that the call overwrites it even when nothing is found.
        std::string out = "junk";
        EXPECT_EQ(ProfileRead(Win("KRV.INI"), c.section, c.key, out, "dflt  "), c.found) << c.key;
        // The || binds before the ?:, so a row with an empty value expects "" although found is
        // false. The other missing rows expect "dflt": the default loses its trailing spaces as
        // well.
        EXPECT_EQ(out, c.found || std::string(c.value).empty() ? c.value : "dflt") << c.key;
    }
    // Repeated sections are both listed, each in its own spelling, while the keys come from the
    // first section alone and leave out the comment line.
    EXPECT_EQ(ProfileSections(Win("krv.ini")), (std::vector<std::string>{"Alias", "Display Options", "alias"}));
    EXPECT_EQ(ProfileKeys(Win("krv.ini"), "alias"), (std::vector<std::string>{"HD0", "Modules", "empty"}));
}

TEST_F(ProfileTest, ReadsAwkwardFiles) {
    const std::string longValue(300, 'v');
    // Mixes a byte order mark, all three kinds of line end, a line without an equals sign, a
    // header without its closing bracket and a last line that is not ended.
    WriteHostFile("odd.ini",
                  "\xEF\xBB\xBF" "[One]\n"
                  "k1=lf\r"
                  "k2=cr only\r\n"
                  "junk line without equals\n"
                  "quote='single'\n"
                  "half=\"open\n"
                  "long=" + longValue + "\n"
                  "[Two\n"
                  "k=no bracket\n"
                  "[Last]\n"
                  "end=no final line end");
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    // A matching pair of quotes is removed, but a lone opening quote stays part of the value. The
    // 300-character value is cut to 255, the limit when the caller gives none.
    const Case cases[] = {
        {"One", "k1", "lf"},           {"One", "k2", "cr only"},  {"One", "quote", "single"},
        {"One", "half", "\"open"},     {"One", "long", longValue.substr(0, 255)},
        {"Two", "k", "no bracket"},    {"Last", "end", "no final line end"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_TRUE(ProfileRead(Win("odd.ini"), c.section, c.key, out)) << c.key;
        EXPECT_EQ(out, c.value) << c.key;
    }
    std::string out;
    // With a limit of 2047 the same value comes back whole.
    EXPECT_TRUE(ProfileRead(Win("odd.ini"), "One", "long", out, "", 2047));
    EXPECT_EQ(out, longValue);
    EXPECT_FALSE(ProfileRead(Win("none.ini"), "One", "k1", out, "x"));
    EXPECT_EQ(out, "x");
    WriteHostFile("empty.ini", "");
    EXPECT_FALSE(ProfileRead(Win("empty.ini"), "One", "k1", out));
}

TEST_F(ProfileTest, WritesKeepEveryOtherByte) {
    WriteHostFile("krv.ini", kSample);
    ASSERT_TRUE(Write("alias", "hd0", "D:\\Game"));        // in place, existing spelling
    ASSERT_TRUE(Write("Alias", "SAVES", "Z:\\saves"));     // after the section's last key
    ASSERT_TRUE(Write("Display Options", "Gamma", "1"));   // section that is not last
    ASSERT_TRUE(Write("New", "Key", "value"));             // new section at the end
    // HD0 loses the spaces around its equals sign because its line is written anew, while the
    // Modules line keeps its own. SAVES goes right after the last key, ahead of the blank line,
    // and the second alias section is not touched.
    EXPECT_EQ(ReadHostFile("krv.ini"),
              "; user settings\r\n"
              "[Alias]\r\n"
              "HD0=D:\\Game\r\n"
              "  Modules=\"Z:\\mods\"  \r\n"
              "; a comment = not a key\r\n"
              "empty=\r\n"
              "SAVES=Z:\\saves\r\n"
              "\r\n"
              "[Display Options]\r\n"
              "Language=de\r\n"
              "Gamma=1\r\n"
              "[alias]\r\n"
              "HD0=second section\r\n"
              "[New]\r\n"
              "Key=value\r\n");
}

TEST_F(ProfileTest, NewLinesFollowTheFilesLineEnds) {
    // The last line is not ended, so the first write has to end "x=1" before it can add "y=2".
    WriteHostFile("krv.ini", "[A]\nx=1");
    ASSERT_TRUE(Write("A", "y", "2"));
    ASSERT_TRUE(Write("B", "z", "3"));
    EXPECT_EQ(ReadHostFile("krv.ini"), "[A]\nx=1\ny=2\n[B]\nz=3\n");

    WriteHostFile("krv.ini", "[A]");
    ASSERT_TRUE(Write("A", "k", "v"));
    // With no line end in the file to copy, CRLF is used.
    EXPECT_EQ(ReadHostFile("krv.ini"), "[A]\r\nk=v\r\n");
}

// Many keys written at once give the bytes that writing them one by one gives.
TEST_F(ProfileTest, WritingManyKeysAtOnceMatchesWritingThemInTurn) {
    struct Case {
        const char* what;
        const char* file;  // null: no file
        const char* section;
        ProfileEntries entries;
    };
    // In the first row "Saves" is added and "saves" then finds that new key, so it ends as one
    // line, "Saves=last". In the byte order mark row the "k=0" before the header belongs to no
    // section and must stay, while the k under [A] changes.
    const Case cases[] = {
        {"replaced, added and the first of two", kSample, "ALIAS",
         {{"hd0", "D:\\Game"}, {"Saves", "Z:\\saves"}, {"MODULES", "m"}, {"saves", "last"}, {"New", ""}}},
        {"a section that is not last", kSample, "Display Options", {{"Gamma", "1"}, {"language", "en"}}},
        {"a new section", kSample, "New", {{"a", "1"}, {"b", "2"}}},
        {"a file without a last line end", "[A]\nx=1", "A", {{"y", "2"}, {"x", "3"}}},
        {"a header without a line end", "[A]", "a", {{"k", "v"}}},
        {"a byte order mark", "\xEF\xBB\xBFk=0\r\n[A]\r\nk=1\r\n", "A", {{"K", "2"}}},
        {"an empty file", "", "A", {{"k", "v"}}},
        {"no file", nullptr, "A", {{"k", "v"}, {"l", "w"}}},
        {"nothing to write", "[A]\r\nk=1\r\n", "A", {}},
        {"values as they are", "[A]\r\nk=1\r\nl=2\r\n", "A", {{"l", "2"}, {"k", "1"}}},
    };
    for (const Case& c : cases) {
        // Clears what the previous row left, since the row with no file must start without one. In
        // the first round there is nothing to remove, and the result is ignored.
        std::remove(Host("inturn.ini").c_str());
        std::remove(Host("atonce.ini").c_str());
        if (c.file) {
            WriteHostFile("inturn.ini", c.file);
            WriteHostFile("atonce.ini", c.file);
        }
        for (const auto& [key, value] : c.entries) ASSERT_TRUE(ProfileWrite(Win("inturn.ini"), c.section, key, &value));
        ASSERT_TRUE(ProfileWriteKeys(Win("atonce.ini"), c.section, c.entries)) << c.what;
        EXPECT_EQ(ReadHostFile("atonce.ini"), ReadHostFile("inturn.ini")) << c.what;
    }
}

// A section read whole gives what reading its keys one by one gives, repeats included.
TEST_F(ProfileTest, ReadsAWholeSectionInFileOrder) {
    WriteHostFile("krv.ini", kSample);
    // The empty key is listed here with "", although ProfileRead reports it as not found. The HD0
    // of the second alias section is left out.
    EXPECT_EQ(ProfileSectionValues(Win("krv.ini"), "alias"),
              (ProfileEntries{{"HD0", "Z:\\home\\ann\\Korvessa\\"}, {"Modules", "Z:\\mods"}, {"empty", ""}}));
    EXPECT_EQ(ProfileSectionValues(Win("krv.ini"), "Display Options"), (ProfileEntries{{"Language", "de"}}));
    EXPECT_TRUE(ProfileSectionValues(Win("krv.ini"), "Missing").empty());
    EXPECT_TRUE(ProfileSectionValues(Win("missing.ini"), "Alias").empty());
    WriteHostFile("krv.ini", "[A]\r\nk=1\r\nK=2\r\n");
    // Names that differ in case are both listed, while a single read of "K" would give the first
    // one's "1".
    EXPECT_EQ(ProfileSectionValues(Win("krv.ini"), "A"), (ProfileEntries{{"k", "1"}, {"K", "2"}}));
}

TEST_F(ProfileTest, CreatesAMissingFileWithItsSection) {
    ASSERT_TRUE(Write("Alias", "HD0", "Z:\\u\\"));
    EXPECT_EQ(ReadHostFile("krv.ini"), "[Alias]\r\nHD0=Z:\\u\\\r\n");
    std::string out;
    EXPECT_TRUE(ProfileRead(Win("krv.ini"), "Alias", "HD0", out));
    EXPECT_EQ(out, "Z:\\u\\");
    const std::string value = "x";
    SetLastError(0);
    // A missing file is created, but a missing folder is not.
    EXPECT_FALSE(ProfileWrite(Win("nofolder\\krv.ini"), "A", "k", &value));
    EXPECT_EQ(LastError(), kErrorPathNotFound);
}

TEST_F(ProfileTest, DeletesKeysAndErasesSections) {
    WriteHostFile("krv.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    ASSERT_TRUE(ProfileWrite(Win("krv.ini"), "a", "X", nullptr));
    // Deleting a key or erasing a section that is not there succeeds and changes nothing.
    ASSERT_TRUE(ProfileWrite(Win("krv.ini"), "a", "missing", nullptr));
    ASSERT_TRUE(ProfileEraseSection(Win("krv.ini"), "b"));
    ASSERT_TRUE(ProfileEraseSection(Win("krv.ini"), "none"));
    EXPECT_EQ(ReadHostFile("krv.ini"), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

TEST_F(ProfileTest, SeesChangesMadeBehindItsBack) {
    WriteHostFile("krv.ini", "[A]\r\nx=1\r\n");
    std::string out;
    ASSERT_TRUE(ProfileRead(Win("krv.ini"), "A", "x", out));
    EXPECT_EQ(out, "1");
    // The new text is one byte longer, so the two versions differ in size even if both are written
    // within one tick of the file's time stamp.
    WriteHostFile("krv.ini", "[A]\r\nx=22\r\n");
    ASSERT_TRUE(ProfileRead(Win("krv.ini"), "A", "x", out));
    EXPECT_EQ(out, "22");
}

TEST_F(ProfileTest, AFailedWriteLeavesTheFileWhole) {
    WriteHostFile("krv.ini", "[A]\r\nx=1\r\n");
    // Putting a new file in place of an old one needs write permission on the folder, not on the
    // file, so the refusal has to come from looking at the file's own mode.
    ASSERT_EQ(chmod(Host("krv.ini").c_str(), 0444), 0);
    SetLastError(0);
    EXPECT_FALSE(Write("A", "x", "2"));
    EXPECT_EQ(LastError(), kErrorAccessDenied);
    EXPECT_EQ(ReadHostFile("krv.ini"), "[A]\r\nx=1\r\n");
}

TEST_F(ProfileTest, AWriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    WriteHostFile("krv.ini", "[A]\r\nx=1\r\n");
    // The write puts a new file in place, so this mode has to be carried over to it.
    ASSERT_EQ(chmod(Host("krv.ini").c_str(), 0640), 0);
    EXPECT_TRUE(Write("A", "x", "2"));
    struct stat st {};
    ASSERT_EQ(stat(Host("krv.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Lists the whole folder, so a temporary file left behind would appear here.
    EXPECT_EQ(HostNames(), std::vector<std::string>{"krv.ini"});
}

// A key written with the value it holds, in the form it is written, leaves the file untouched
// (the same file, not a copy put in its place); any other write still replaces it, and a
// read-only file still refuses the write.
TEST_F(ProfileTest, AnUnchangedKeyLeavesTheFileInPlace) {
    WriteHostFile("krv.ini", "[A]\r\nx=1\r\ny = 2\r\n");
    struct stat before {};
    ASSERT_EQ(stat(Host("krv.ini").c_str(), &before), 0);
    struct Case {
        const char* key;
        const char* value;
        bool inPlace;
        const char* after;
    };
    // The rows run in order on one file, each starting from the bytes the row before left. Writing
    // y=2 over "y = 2" changes the bytes and replaces the file; writing it again finds "y=2" and
    // leaves the file alone.
    const Case cases[] = {
        {"x", "1", true, "[A]\r\nx=1\r\ny = 2\r\n"},
        {"y", "2", false, "[A]\r\nx=1\r\ny=2\r\n"},  // the spacing is written anew
        {"y", "2", true, "[A]\r\nx=1\r\ny=2\r\n"},
        {"x", "3", false, "[A]\r\nx=3\r\ny=2\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Write("A", c.key, c.value)) << c.key << "=" << c.value;
        struct stat now {};
        ASSERT_EQ(stat(Host("krv.ini").c_str(), &now), 0);
        // The inode number tells the same file from a new one with equal contents.
        EXPECT_EQ(now.st_ino == before.st_ino, c.inPlace) << c.key << "=" << c.value;
        EXPECT_EQ(ReadHostFile("krv.ini"), c.after) << c.key << "=" << c.value;
        // A replaced file has a new inode, which the next row must compare against.
        before = now;
    }
    ASSERT_EQ(chmod(Host("krv.ini").c_str(), 0444), 0);
    SetLastError(0);
    // The file already holds x=3, so nothing would change, yet a read-only file still refuses.
    EXPECT_FALSE(Write("A", "x", "3"));
    EXPECT_EQ(LastError(), kErrorAccessDenied);
}

// A session gives, read for read and byte for byte, what the same calls give without one, and
// stores the file once at its end (in place when nothing changed).
TEST_F(ProfileTest, ASessionGivesTheSameFileAndStoresItOnce) {
    // Key and value are null in the steps that do not use them.
    struct Step {
        enum { Read, Write, Delete, Erase } kind;
        const char* section;
        const char* key;
        const char* value;
    };
    // Case and repeated names: the first section or key of a name answers, whatever its case.
    const std::vector<Step> steps = {
        {Step::Read, "alias", "hd0", nullptr},        {Step::Write, "Alias", "hd0", "D:\\Game"},
        {Step::Read, "ALIAS", "HD0", nullptr},        {Step::Write, "New", "Key", "one"},
        {Step::Write, "new", "KEY", "two"},           {Step::Read, "New", "key", nullptr},
        {Step::Write, "Display Options", "Gamma", "1"}, {Step::Delete, "Alias", "empty", nullptr},
        {Step::Erase, "display options", nullptr, nullptr}, {Step::Read, "Display Options", "Language", nullptr},
        {Step::Write, "Display Options", "Language", "fr"}, {Step::Read, "alias", "HD0", nullptr},
    };
    // Runs the steps through the ordinary calls and ignores their results, since some reads find
    // nothing for some starting texts. Between the erase and the next write to Display Options, a
    // read has to give the default.
    auto run = [&](std::vector<std::string>& reads) {
        for (const Step& step : steps) {
            // Steps that read nothing record this mark, so entries of the two runs line up by
            // position.
            std::string out = "?";
            // Building a string from a null pointer is undefined, so steps without a value get an
            // empty one.
            const std::string value = step.value ? step.value : "";
            switch (step.kind) {
                case Step::Read: ProfileRead(Win("krv.ini"), step.section, step.key, out, "default"); break;
                case Step::Write: ProfileWrite(Win("krv.ini"), step.section, step.key, &value); break;
                case Step::Delete: ProfileWrite(Win("krv.ini"), step.section, step.key, nullptr); break;
                case Step::Erase: ProfileEraseSection(Win("krv.ini"), step.section); break;
            }
            reads.push_back(out);
        }
    };
    for (const char* start : {kSample, "", "[A]\nx=1"}) {
        std::vector<std::string> plainReads, sessionReads;
        WriteHostFile("krv.ini", start);
        run(plainReads);
        const std::string plain = ReadHostFile("krv.ini");
        // The plain run changed the file, so the session must start again from the same bytes.
        WriteHostFile("krv.ini", start);
        {
            // The calls are not handed the session; it serves them because they name the same
            // file. The inner braces end it before the checks below, which need the stored result.
            ProfileSession session(Win("krv.ini"));
            run(sessionReads);
            EXPECT_EQ(ReadHostFile("krv.ini"), start) << "nothing is stored before the end";
        }
        EXPECT_EQ(sessionReads, plainReads) << start;
        EXPECT_EQ(ReadHostFile("krv.ini"), plain) << start;
        EXPECT_EQ(HostNames(), std::vector<std::string>{"krv.ini"});
    }

    // Rewriting every key as it reads leaves the file in place.
    WriteHostFile("krv.ini", "[A]\r\nx=1\r\ny=2\r\n");
    struct stat before {}, after {};
    ASSERT_EQ(stat(Host("krv.ini").c_str(), &before), 0);
    {
        ProfileSession session(Win("krv.ini"));
        EXPECT_TRUE(Write("A", "x", "1"));
        EXPECT_TRUE(Write("A", "y", "3"));
        // y goes to 3 and back to 2, so what counts at the end is whether the final text differs,
        // not whether a write took place.
        EXPECT_TRUE(Write("A", "y", "2"));
    }
    ASSERT_EQ(stat(Host("krv.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // A read-only file refuses the writes inside the session as it does outside.
    ASSERT_EQ(chmod(Host("krv.ini").c_str(), 0444), 0);
    {
        ProfileSession session(Win("krv.ini"));
        SetLastError(0);
        // The refusal must come from the write itself, as the end of a session has no result to
        // return.
        EXPECT_FALSE(Write("A", "x", "9"));
        EXPECT_EQ(LastError(), kErrorAccessDenied);
    }
    EXPECT_EQ(ReadHostFile("krv.ini"), "[A]\r\nx=1\r\ny=2\r\n");
}

}  // namespace
}  // namespace plat::sys
