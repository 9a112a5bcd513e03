/*
 * Tests CExoLocString, a list of texts keyed by language and gender with a StrRef into a talk
 * table as another source. The fixture installs a fake talk table before each test, and GetText
 * reaches it through that shared setting when the string's own entries do not answer. The tests
 * cover entry order and ids, building an entry from raw bytes, a round trip through a GFF file,
 * the order of fallbacks, and comparison. Entry ids combine both keys as language * 2 + gender,
 * which is why very large languages get tests of their own.
 */
#include "exobase/exolocstring.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exobase/resgff.h"
#include "support/gffimage.h"
#include "support/scratchfolder.h"

namespace {

// Records every gender set and answers fetches from a table.
class RecordingTalkTable : public CExoLocStringTalkTable {
public:
    // The recorded sequence lets a test tell whether GetText consulted the table at all, and with
    // which gender.
    void SetCurrentGender(uint8_t gender) override { genders.push_back(gender); }
    bool FetchText(uint32_t strRef, CExoString& text) override {
        fetched.push_back(strRef);
        // An unset StrRef counts as a successful fetch of empty text, which is a different outcome
        // from the failure returned for an unknown number.
        if (strRef == CExoLocString::kNoStrRef) {
            text = "";
            return true;
        }
        auto found = texts.find(strRef);
        // The text is left untouched on failure, so a caller's earlier value can be seen to
        // survive.
        if (found == texts.end()) return false;
        text = found->second.c_str();
        return true;
    }

    std::map<uint32_t, std::string> texts;
    std::vector<uint8_t> genders;
    std::vector<uint32_t> fetched;
};

class ExoLocStringTest : public ::testing::Test {
protected:
    // The talk table is registered globally, not per string, so TearDown has to unregister it
    // before this fixture and its table are destroyed.
    void SetUp() override { SetLocStringTalkTable(&talkTable); }
    void TearDown() override { SetLocStringTalkTable(nullptr); }

    RecordingTalkTable talkTable;
};

TEST_F(ExoLocStringTest, EntriesById) {
    CExoLocString text;
    EXPECT_EQ(text.StrRef, 0xFFFFFFFFu);
    text.AddString(1, "Door", 0);
    text.AddString(1, "Porte", 1);
    text.AddString(0, "x", 1);  // language 0 has gender 0 only
    text.AddString(1, "Tür", 0);  // replaces in place
    ASSERT_EQ(text.GetStringCount(), 3);

    struct Expected {
        int32_t language;
        const char* text;
        uint8_t gender;
    };
    // The replaced text keeps index 0, and the entry added for language 0 with gender 1 comes back
    // with gender 0.
    const Expected expected[] = {{1, "Tür", 0}, {1, "Porte", 1}, {0, "x", 0}};
    for (int32_t i = 0; i < 3; ++i) {
        int32_t language = -1;
        CExoString value;
        // Neither 9 here nor -1 above belongs to an expected entry, so a match shows that the call
        // really wrote the value.
        uint8_t gender = 9;
        ASSERT_TRUE(text.GetStringByIndex(i, language, value, gender));
        EXPECT_EQ(language, expected[i].language);
        EXPECT_STREQ(value.Text(), expected[i].text);
        EXPECT_EQ(gender, expected[i].gender);
        EXPECT_EQ(text.GetStringLength(i), int32_t(strlen(expected[i].text)));
    }
    int32_t language;
    CExoString value;
    uint8_t gender;
    EXPECT_FALSE(text.GetStringByIndex(3, language, value, gender));
    EXPECT_EQ(text.GetStringLength(3), 0);

    CExoString own;
    // Asking for gender 1 still finds the text, because gender is ignored for language 0 on lookup
    // just as on insertion.
    EXPECT_TRUE(text.GetString(0, own, 1));
    EXPECT_STREQ(own.Text(), "x");
    EXPECT_FALSE(text.GetString(2, own));

    text.RemoveString(0);
    EXPECT_EQ(text.GetStringCount(), 2);
    text.RemoveString(1, 1);
    EXPECT_EQ(text.GetStringCount(), 1);
    // Clear drops the entries but leaves StrRef alone.
    text.StrRef = 12;
    text.Clear();
    EXPECT_EQ(text.GetStringCount(), 0);
    EXPECT_EQ(text.StrRef, 12u);
}

// Beyond the first two entries: order kept through removal, copy and replacement.
TEST_F(ExoLocStringTest, ManyEntriesKeepInsertionOrder) {
    CExoLocString text;
    const std::string longText(100, 'L');
    // Languages 1 to 5 get genders 1, 0, 1, 0, 1, so the checks below can work out the expected
    // gender from the language alone.
    for (int32_t language = 1; language <= 5; ++language)
        text.AddString(language, CExoString((std::to_string(language) + longText).c_str()), uint8_t(language % 2));
    // Without a gender the removal also reaches the gender 1 entry; the next line names the gender
    // and takes out language 4.
    text.RemoveString(1);
    text.RemoveString(4, 0);
    // Replaces a text of 101 characters with a short one, and the entry must keep its place at the
    // end.
    text.AddString(5, CExoString("five"), 1);
    CExoLocString copy(text);
    // Removing from the copy must not disturb the source, so both lists are checked afterwards:
    // three entries in the source, two in the copy.
    copy.RemoveString(2);
    const struct {
        const CExoLocString* text;
        std::vector<std::string> expected;
    } cases[] = {
        {&text, {"2" + longText, "3" + longText, "five"}},
        {&copy, {"3" + longText, "five"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.text->GetStringCount(), int32_t(c.expected.size()));
        for (int32_t i = 0; i < c.text->GetStringCount(); ++i) {
            int32_t language;
            CExoString value;
            uint8_t gender;
            ASSERT_TRUE(c.text->GetStringByIndex(i, language, value, gender));
            EXPECT_EQ(std::string(value.Text()), c.expected[size_t(i)]);
            EXPECT_EQ(gender, uint8_t(language % 2));
        }
    }
    CExoString found;
    EXPECT_TRUE(copy.GetString(5, found, 1));
    EXPECT_STREQ(found.Text(), "five");
    EXPECT_FALSE(copy.GetString(2, found, 0));
}

// AddStringBytes builds its text in the entry; it must give what AddString of the same text gives,
// also into slots freed by removal or clearing and for repeated ids.
TEST_F(ExoLocStringTest, AddStringBytesAgreesWithAddString) {
    struct Step {
        int32_t language;
        std::string bytes;  // may hold NULs
        int length;
        uint8_t gender;
        enum { kAdd, kRemove, kClear } action = kAdd;
    };
    const std::string longText(40, 'w');
    // The cases mix repeated ids with longer and shorter replacements, texts holding NULs, a
    // length of -1, and lengths below the bytes supplied, such as 2 for "tail". The last two free
    // slots by removal or clearing before adding again.
    const std::vector<std::vector<Step>> cases = {
        {{0, "", 0, 0}, {1, "x", 1, 1}, {2, "abc", -1, 0}},
        {{0, "A placed object", 15, 0}, {1, "Un objet", 8, 1}, {0, "zero", 4, 1}},
        {{4, std::string("ab\0cd", 5), 5, 0}, {4, std::string("\0x", 2), 2, 1}, {5, "tail", 2, 0}},
        {{1, std::string(22, 'q'), 22, 0}, {1, std::string(23, 'r'), 23, 1}, {1, "again", 5, 0}},
        {{3, longText, 40, 1}, {3, "short", 5, 1}, {6, longText, 39, 0}, {6, "x", 1, 0}},
        {{1, longText, 40, 0}, {2, "two", 3, 0}, {1, "", 0, 0, Step::kRemove}, {7, "seven", 5, 1},
         {8, "eight", 5, 0}, {9, longText + longText, 80, 1}},
        {{1, longText, 40, 0}, {2, "two", 3, 0}, {0, "", 0, 0, Step::kClear}, {3, "three", 5, 0}},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        CExoLocString expected;
        CExoLocString built;
        for (const Step& step : cases[n]) {
            // Removals and clears are applied alike to both strings, so a difference can only come
            // from the way texts were added.
            if (step.action == Step::kRemove) {
                expected.RemoveString(step.language, step.gender);
                built.RemoveString(step.language, step.gender);
            } else if (step.action == Step::kClear) {
                expected.Clear();
                built.Clear();
            } else {
                // CExoString gets the same pointer and length, so whatever it makes of -1 or an
                // inner NUL is the yardstick for AddStringBytes.
                expected.AddString(step.language, CExoString(step.bytes.data(), step.length), step.gender);
                built.AddStringBytes(step.language, step.bytes.data(), step.length, step.gender);
            }
        }
        ASSERT_EQ(built.GetStringCount(), expected.GetStringCount());
        for (int32_t i = 0; i < expected.GetStringCount(); ++i) {
            int32_t expectedId = 0;
            int32_t builtId = 0;
            const CExoString* expectedText = expected.StringAt(i, expectedId);
            const CExoString* builtText = built.StringAt(i, builtId);
            EXPECT_EQ(builtId, expectedId);
            // The text comparison below stops at the first NUL, so lengths are compared
            // separately.
            EXPECT_EQ(builtText->GetLength(), expectedText->GetLength());
            EXPECT_STREQ(builtText->Text(), expectedText->Text());
        }
    }
}

// StringAt gives each entry in place, in insertion order, beyond the first two as well.
TEST_F(ExoLocStringTest, StringAtGivesEntriesInPlace) {
    CExoLocString text;
    text.AddString(0, "zero", 1);
    text.AddString(3, "three", 1);
    text.AddString(0x7FFFFFFF, "last", 1);
    // The ids follow from language * 2 + gender: 3 * 2 + 1 is 7, and 0x7FFFFFFF * 2 + 1 is
    // 0xFFFFFFFF, which reads as -1 in an int32_t. Language 0 ignores its gender and stays 0.
    const struct {
        int32_t id;
        const char* text;
    } expected[] = {{0, "zero"}, {7, "three"}, {-1, "last"}};
    for (int32_t i = 0; i < 3; ++i) {
        int32_t id = 99;
        const CExoString* entry = text.StringAt(i, id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(id, expected[i].id);
        EXPECT_STREQ(entry->Text(), expected[i].text);
    }
    int32_t id = 99;
    // An index outside the list, on either side, gives null and leaves the id argument as it was.
    EXPECT_EQ(text.StringAt(3, id), nullptr);
    EXPECT_EQ(text.StringAt(-1, id), nullptr);
    EXPECT_EQ(id, 99);
}

// Language ids read from files reach 0x7FFFFFFF; their entries keep both language and gender.
TEST_F(ExoLocStringTest, LargestLanguageIdsKeepLanguageAndGender) {
    CExoLocString text;
    text.AddString(0x7FFFFFFF, "last", 1);
    text.AddString(0x7FFFFFFF, "last masculine", 0);
    // This id is 0x80000001, with the top bit set. Halving it as a signed number would give a
    // negative language, so it must be treated as unsigned to return 0x40000000.
    text.AddString(0x40000000, "middle", 1);
    ASSERT_EQ(text.GetStringCount(), 3);
    struct Expected {
        int32_t language;
        uint8_t gender;
        const char* text;
    };
    const Expected expected[] = {{0x7FFFFFFF, 1, "last"}, {0x7FFFFFFF, 0, "last masculine"}, {0x40000000, 1, "middle"}};
    for (int32_t i = 0; i < 3; ++i) {
        int32_t language = 0;
        CExoString value;
        uint8_t gender = 9;
        ASSERT_TRUE(text.GetStringByIndex(i, language, value, gender));
        EXPECT_EQ(language, expected[i].language);
        EXPECT_EQ(gender, expected[i].gender);
        EXPECT_STREQ(value.Text(), expected[i].text);
    }
    CExoString found;
    // Fallbacks are off, so the text has to come from the entry itself.
    EXPECT_TRUE(text.GetText(0x7FFFFFFF, found, 1, false));
    EXPECT_STREQ(found.Text(), "last");
    EXPECT_FALSE(text.GetString(0, found));  // no wrapped id lands on language 0
    // With no gender given, both entries of the language go, and three entries become one.
    text.RemoveString(0x7FFFFFFF);
    EXPECT_EQ(text.GetStringCount(), 1);
}

// A GFF localized string whose entry ids are 0xFFFFFFFF and 0xFFFFFFFE reads and writes back as stored.
TEST_F(ExoLocStringTest, LargestEntryIdsOfAGffFileSurviveReadAndWrite) {
    krtest::GffImage image;
    // The body holds the StrRef, the entry count, and then an id, a byte length and the characters
    // for each entry. It comes to 29 bytes, and the size placed in front of it does not count its
    // own four bytes.
    std::vector<uint8_t> body;
    krtest::AppendU32(body, 0xFFFFFFFF);  // StrRef
    krtest::AppendU32(body, 2);
    krtest::AppendU32(body, 0xFFFFFFFF);
    krtest::AppendU32(body, 4);
    body.insert(body.end(), {'l', 'a', 's', 't'});
    krtest::AppendU32(body, 0xFFFFFFFE);
    krtest::AppendU32(body, 1);
    body.push_back('m');
    std::vector<uint8_t> data;
    krtest::AppendU32(data, static_cast<uint32_t>(body.size()));
    data.insert(data.end(), body.begin(), body.end());
    image.fields = {{12, image.Label("Name"), image.Data(data)}};
    image.structs = {{0xFFFFFFFF, 0, 1}};
    krtest::GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResStruct top;
    ASSERT_TRUE(file.Gff().GetTopLevelStruct(&top));
    bool found = false;
    const CExoLocString name = file.Gff().GetLocString(&top, "Name", found);
    ASSERT_TRUE(found);
    ASSERT_EQ(name.GetStringCount(), 2);
    int32_t language = 0;
    uint8_t gender = 9;
    CExoString text;
    ASSERT_TRUE(name.GetStringByIndex(0, language, text, gender));
    // Both ids halve to the same language, and the lowest bit tells them apart: 0xFFFFFFFF gives
    // gender 1 and 0xFFFFFFFE gives gender 0.
    EXPECT_EQ(language, 0x7FFFFFFF);
    EXPECT_EQ(gender, 1);
    ASSERT_TRUE(name.GetStringByIndex(1, language, text, gender));
    EXPECT_EQ(language, 0x7FFFFFFF);
    EXPECT_EQ(gender, 0);

    krtest::ScratchFolder folder;
    CResGFF out;
    CResStruct outTop;
    ASSERT_TRUE(out.CreateFile(&outTop, "UTC ", "V3.2"));
    ASSERT_TRUE(out.SetLocString(&outTop, name, "Name"));
    // The same file is named twice: with a slash for reading it back directly, and with a
    // backslash for WriteFile.
    const std::string path = folder.HostPath() + "/name.utc";
    ASSERT_TRUE(out.WriteFile((folder.Path() + "\\name.utc").c_str()));
    const std::vector<uint8_t> written = krtest::ReadHostFile(path);
    // Searches the whole file, so the test does not depend on where the writer places the field
    // data.
    EXPECT_NE(std::search(written.begin(), written.end(), data.begin(), data.end()), written.end())
        << "the field data is written back byte for byte";
}

// GetText first looks for the asked language and gender. With fallbacks it then tries the other
// gender of that language, and only after that the talk table. If the table yields empty text,
// fallbacks go on to id 0 and to languages 1 to 4.
TEST_F(ExoLocStringTest, GetTextFallbacks) {
    talkTable.texts = {{100, "From table"}, {200, ""}};
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, std::pair<const char*, uint8_t>>> entries;
        uint32_t strRef;
        int32_t language;
        uint8_t gender;
        bool fallbacks;
        bool result;
        const char* text;
        // An empty list means the answer was found before the talk table was asked.
        std::vector<uint8_t> gendersSet;
    };
    // In "languages 1 to 4, own gender first", StrRef 200 yields empty text. The table is set to
    // gender 0 because language 0 has no other, yet the search afterwards still uses the requested
    // gender 1, so "Es" of language 4 beats "De" of language 3. In the last case language 5 lies
    // outside the searched range, so the empty table text stands and the call still succeeds.
    const Case cases[] = {
        {"own entry", {{0, {"Chest", 0}}}, 0xFFFFFFFF, 0, 1, true, true, "Chest", {}},
        {"empty table text takes id 0", {{0, {"Chest", 0}}}, 0xFFFFFFFF, 1, 0, true, true, "Chest", {0}},
        {"no fallbacks: table text", {{0, {"Chest", 0}}}, 0xFFFFFFFF, 1, 0, false, true, "", {0}},
        {"other gender", {{2, {"Masc", 0}}}, 0xFFFFFFFF, 2, 1, true, true, "Masc", {}},
        {"other gender needs fallbacks", {{2, {"Masc", 0}}}, 300, 2, 1, false, false, "unchanged", {1}},
        {"odd gender tries feminine", {{2, {"Fem", 1}}}, 0xFFFFFFFF, 2, 5, true, true, "Fem", {}},
        {"table text", {{3, {"Other", 0}}}, 100, 1, 1, true, true, "From table", {1}},
        {"table failure", {}, 300, 4, 0, true, false, "unchanged", {0}},
        {"languages 1 to 4, own gender first", {{4, {"Es", 1}}, {3, {"De", 0}}}, 200, 0, 1, true, true, "Es",
         {0}},
        {"languages 1 to 4, then other gender", {{3, {"De", 1}}, {4, {"Es", 0}}}, 200, 2, 0, true, true, "Es",
         {0}},
        {"nothing to fall back on", {{5, {"Jp", 0}}}, 200, 2, 0, true, true, "", {0}},
    };
    for (const Case& c : cases) {
        // One table serves the whole loop, so genders left from the previous case would spoil the
        // comparison.
        talkTable.genders.clear();
        CExoLocString text;
        text.StrRef = c.strRef;
        for (const auto& entry : c.entries) text.AddString(entry.first, entry.second.first, entry.second.second);
        // A known starting value shows that a failed call leaves the output alone.
        CExoString out("unchanged");
        EXPECT_EQ(text.GetText(c.language, out, c.gender, c.fallbacks), c.result) << c.name;
        EXPECT_STREQ(out.Text(), c.text) << c.name;
        EXPECT_EQ(talkTable.genders, c.gendersSet) << c.name;
    }
}

TEST_F(ExoLocStringTest, WithoutTalkTable) {
    SetLocStringTalkTable(nullptr);
    CExoLocString text;
    text.AddString(2, "Masc", 0);
    CExoString out;
    // With no table and no fallbacks there is nowhere left to look, so the call fails; the next
    // one succeeds because the other gender is tried first.
    EXPECT_FALSE(text.GetText(2, out, 1, false));
    EXPECT_TRUE(text.GetText(2, out, 1, true));
    EXPECT_STREQ(out.Text(), "Masc");
}

TEST_F(ExoLocStringTest, EqualityComparesWithShownText) {
    CExoLocString left;
    CExoLocString right;
    left.StrRef = right.StrRef = 0xFFFFFFFF;
    left.AddString(1, "A");
    left.AddString(2, "B");
    right.AddString(2, "B");
    right.AddString(1, "A");
    // Entries are matched by language, not by position, so the differing insertion order does not
    // matter.
    EXPECT_TRUE(left == right);
    right.AddString(3, "C");
    EXPECT_TRUE(left != right);

    // Not symmetric: the right side's fallback text counts.
    CExoLocString feminine;
    feminine.AddString(2, "Same", 1);
    CExoLocString masculine;
    masculine.AddString(2, "Same", 0);
    // Looking up language 2, gender 1 on the right falls back to its gender 0 entry, which holds
    // the same text.
    EXPECT_TRUE(feminine == masculine);

    CExoLocString other = left;
    EXPECT_TRUE(other == left);
    // The entries are still equal here, so a different StrRef alone makes the strings unequal.
    other.StrRef = 5;
    EXPECT_TRUE(other != left);
    // Assigning to itself must keep both entries; clearing the target before copying would lose
    // them.
    other = other;
    EXPECT_EQ(other.GetStringCount(), 2);
}

}  // namespace
