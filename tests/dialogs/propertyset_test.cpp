// Script sets and spell sets over INI text written by the tests.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/propertyset.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"
#include "services/servicesfixture.h"
#include "support/tlkwriter.h"

namespace {

// Gives each test a "sets" folder and a small talk table. Files are written and read back by host
// path, while TPropertySet gets the path converted by Windows().
class PropertySetTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, as the steps after it use what it prepares.
        ServicesTest::SetUp();
        // Only these three texts are supplied. The tests also pass 7542 and 7543, which are not
        // among them, so those keys can be found only under their own names.
        OpenTalkTable({{7232, "On Heartbeat"}, {7434, "On Click"}, {7546, "On Closed"}});
        sets = folder.MakeSubfolder("sets");
    }
    // Writes the text as a file of the sets folder and returns its host path.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = sets + "/" + name;
        EXPECT_TRUE(krtest::WriteBytesToFile(path, {text.begin(), text.end()}));
        return path;
    }
    std::string Read(const std::string& path) {
        const std::vector<uint8_t> bytes = krtest::ReadHostFile(path);
        return {bytes.begin(), bytes.end()};
    }
    std::string Windows(const std::string& hostPath) { return plat::sys::FromHost(hostPath); }

    std::string sets;
};

// Text() may be null, and a std::string can't be built from a null pointer, so null is turned into
// an empty string.
std::string Text(const CExoString& s) { return s.Text() ? s.Text() : ""; }

TEST_F(PropertySetTest, KeysFoundDirectlyOrThroughTheirTalkTableText) {
    const std::string path = Write("set.ini",
                                   "[ResRefs]\r\nOnOpen=door_open\r\nOn Heartbeat=beat_alt\r\nOnEmpty=\r\n"
                                   "OnClick=click_direct\r\nOn Click=click_alt\r\n[Other]\r\nOnLock=elsewhere\r\n");
    TPropertySet set(Windows(path));
    struct Case {
        const char* key;
        int32_t strRef;
        bool found;
        const char* value;
    } const cases[] = {
        {"OnOpen", 7543, true, "door_open"},
        {"OnHeartbeat", 7232, true, "beat_alt"},    // only the talk-table key is there
        {"OnHeartbeat", -1, false, "kept"},          // no StrRef, no alternative
        {"OnClick", 7434, true, "click_direct"},     // the key itself wins
        {"onopen", -1, true, "door_open"},           // keys ignore case
        {"OnEmpty", -1, true, ""},
        {"OnLock", 7542, false, "kept"},             // another section does not count
        {"OnClose", 7546, false, "kept"},
        {"", 7232, true, "beat_alt"},
    };
    // The value starts as "kept" in each case, which shows that a failed read leaves the output
    // alone. The returned flag is what separates a key with an empty value, such as OnEmpty, from
    // a key that is not there. With an empty key the search rests on the StrRef alone: 7232 gives
    // "On Heartbeat" and so "beat_alt".
    for (const Case& c : cases) {
        CExoString value("kept");
        EXPECT_EQ(set.ReadResRef(value, CExoString(c.key), c.strRef), c.found) << c.key << " " << c.strRef;
        EXPECT_EQ(Text(value), c.value) << c.key << " " << c.strRef;
    }
}

TEST_F(PropertySetTest, WritingUpdatesTheTalkTableKeyWhenItIsThere) {
    const std::string path = Write("set.ini", "[ResRefs]\nOnHeartbeat=old\nOn Heartbeat=old_alt\n");
    {
        // The set lives in a block of its own and is flushed before the block ends, so the second
        // set below reads what reached the file and not what the first one held in memory.
        TPropertySet set(Windows(path));
        set.WriteResRef(CExoString("OnHeartbeat"), CExoString("new_beat"), 7232);  // both lines
        set.WriteResRef(CExoString("OnClick"), CExoString("clicked"), 7434);      // no "On Click" line: one
        set.WriteResRef(CExoString("OnOpen"), CExoString(""), -1);                 // empty values are written
        set.WriteResRef(CExoString(""), CExoString("lost"), -1);                   // no key: nothing
        set.Flush();
    }
    TPropertySet reread(Windows(path));
    CExoString value;
    // Reading with -1 turns the talk-table alternative off, so each of the two lines is checked by
    // itself.
    ASSERT_TRUE(reread.ReadResRef(value, CExoString("OnHeartbeat"), -1));
    EXPECT_EQ(Text(value), "new_beat");
    ASSERT_TRUE(reread.ReadResRef(value, CExoString("On Heartbeat"), -1));
    EXPECT_EQ(Text(value), "new_beat");
    ASSERT_TRUE(reread.ReadResRef(value, CExoString("OnClick"), -1));
    EXPECT_EQ(Text(value), "clicked");
    // Writing updates an alternative line that exists but must not create one.
    EXPECT_FALSE(reread.ReadResRef(value, CExoString("On Click"), -1));
    ASSERT_TRUE(reread.ReadResRef(value, CExoString("OnOpen"), -1));
    EXPECT_EQ(Text(value), "");
    // A value without a key can't be asked for through the set, so the raw text is searched
    // instead.
    EXPECT_EQ(Read(path).find("lost"), std::string::npos);
}

TEST_F(PropertySetTest, SpellSections) {
    const std::string path = Write("spells.ini",
                                   "[Spells0]\nCount=3\nSpell000=12,1,0\nSpell001=7,0\nSpell002=65535, 255,2\n"
                                   "[Spells1]\nSpell000=5,5,5\n"
                                   "[Spells2]\nCount=2147483647\nSpell000=1,2,3\nSpell001=4,5,6\n"
                                   "[Spells3]\nCount=-4\nSpell000=1,1,1\n"
                                   "[Spells4]\nCount=3\nSpell000=1,x,3\nSpell001=99999999999,1,1\nSpell002=1;2;3\n"
                                   "[Spells5]\nSpell000=-1,300,-7\nSpell001=70000,256,255\n");
    TPropertySet set(Windows(path));
    struct CountCase {
        int32_t section;
        int32_t count;
    } const counts[] = {{0, 3}, {1, 0}, {2, 2}, {3, 0}, {4, 3}, {9, 0}};
    // Count is not taken on trust: the huge value in section 2 comes down to the two entries
    // present, and -4 in section 3 becomes 0. Without Count the answer is 0 even though section 1
    // has an entry. Malformed entries still count, so section 4 gives 3.
    for (const CountCase& c : counts) EXPECT_EQ(set.GetSpellCount(c.section), c.count) << c.section;

    struct SpellCase {
        int32_t section, index;
        int spell, first, second;  // what the outputs hold afterwards (they start at 77, 88, 99)
    } const spells[] = {
        {0, 0, 12, 1, 0},
        {0, 1, 77, 88, 99},      // two numbers: nothing changes
        {0, 2, 65535, 255, 2},
        {0, 3, 0, 0, 0},         // a missing entry reads as "0,0,0"
        {1, 0, 5, 5, 5},         // entries are read whatever Count says
        {4, 0, 77, 88, 99},
        {4, 1, 77, 88, 99},      // beyond 32 bits
        {4, 2, 77, 88, 99},
        {5, 0, 0, 255, 0},       // beyond a field's range: held at its ends, never wrapped
        {5, 1, 65535, 255, 255},
    };
    for (const SpellCase& c : spells) {
        // Fresh starting values for each case make an untouched output visible. The three numbers
        // are taken together or not at all: "1,x,3" leaves even the first output at 77.
        uint16_t spell = 77;
        uint8_t first = 88, second = 99;
        // Numbers that fit 32 bits are held to the field's range: "-1,300,-7" gives 0, 255, 0 and
        // 70000 gives 65535. 99999999999 does not fit, so that whole entry is ignored instead of
        // being held at the end. A space after a comma, as in "65535, 255,2", does no harm.
        set.ReadSpell(c.section, c.index, spell, first, second);
        EXPECT_EQ(spell, c.spell) << c.section << "/" << c.index;
        EXPECT_EQ(first, c.first) << c.section << "/" << c.index;
        EXPECT_EQ(second, c.second) << c.section << "/" << c.index;
    }
}

TEST_F(PropertySetTest, AddingAndErasingSpells) {
    const std::string path = Write("spells.ini", "[Spells1]\nSpell000=1,1,1\n[Spells2]\nCount=1\nSpell000=9,9,9\n");
    {
        TPropertySet set(Windows(path));
        // Since the missing Count reads as 0, the new spell takes the place of the existing
        // "1,1,1" instead of following it.
        set.AddSpell(1, 42, 1, 0);  // no Count: index 0, Count 1
        set.AddSpell(2, 43, 0, 1);
        set.AddSpell(5, 44, 2, 3);  // a new section
        // Comes after the AddSpell on the same section, so the added spell has to go along with
        // the one from the file.
        set.EraseSpellSet(2);
        set.Flush();
    }
    TPropertySet reread(Windows(path));
    EXPECT_EQ(reread.GetSpellCount(1), 1);
    uint16_t spell = 0;
    uint8_t first = 0, second = 0;
    reread.ReadSpell(1, 0, spell, first, second);
    EXPECT_EQ(spell, 42);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(reread.GetSpellCount(2), 0);
    EXPECT_EQ(reread.GetSpellCount(5), 1);
    reread.ReadSpell(5, 0, spell, first, second);
    EXPECT_EQ(spell, 44);
    EXPECT_EQ(second, 3);
    // Checks the written form itself: an index of three digits and numbers joined by commas
    // without spaces.
    EXPECT_NE(Read(path).find("Spell000=44,2,3"), std::string::npos);
}

TEST_F(PropertySetTest, MissingEmptyAndBinaryFilesReadAsEmpty) {
    // The text holds zero bytes, so its length is passed explicitly; built from the bare pointer,
    // the string would end at the first byte. The -1 leaves out only the terminator added by the
    // compiler.
    static const char kBinaryHead[] = "\0\xff[Res\x01\n=\n[ResRefs\n\0OnOpen";
    const std::string binary(std::string(kBinaryHead, sizeof kBinaryHead - 1) + std::string(3000, '\x80'));
    // The first path is never written, so it stands for a missing file; the two Write calls create
    // the others while the list is built.
    for (const std::string& path : {sets + "/missing.ini", Write("empty.ini", ""), Write("binary.ini", binary)}) {
        TPropertySet set(Windows(path));
        CExoString value("kept");
        // In the binary file "OnOpen" does occur, but without "=" and after a section line that is
        // never closed, so it must not be found.
        EXPECT_FALSE(set.ReadResRef(value, CExoString("OnOpen"), 7543)) << path;
        EXPECT_EQ(Text(value), "kept");
        EXPECT_EQ(set.GetSpellCount(0), 0);
    }
}

TEST_F(PropertySetTest, TheFolderIsBesideTheProgramFile) {
    const std::string program = plat::sys::ProgramFile();
    const std::string folder = ScriptTemplatesFolder();
    // Either kind of slash may end the folder part, and the +1 keeps that slash, so the folder
    // name can be added directly. For "C:\bin\a.exe" this leaves "C:\bin\".
    const std::string programFolder = program.substr(0, program.find_last_of("\\/") + 1);
    EXPECT_EQ(folder, programFolder + "scripttemplates");
    // Moving the current directory changes nothing.
    plat::sys::ScopedCurrentDirectory moved(Windows(sets));
    EXPECT_EQ(ScriptTemplatesFolder(), folder);
}

}  // namespace
