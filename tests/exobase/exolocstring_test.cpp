#include "exobase/exolocstring.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records every gender set and answers fetches from a table.
class RecordingTalkTable : public CExoLocStringTalkTable {
public:
    void SetCurrentGender(uint8_t gender) override { genders.push_back(gender); }
    bool FetchText(uint32_t strRef, CExoString& text) override {
        fetched.push_back(strRef);
        if (strRef == CExoLocString::kNoStrRef) {
            text = "";
            return true;
        }
        auto found = texts.find(strRef);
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
    const Expected expected[] = {{1, "Tür", 0}, {1, "Porte", 1}, {0, "x", 0}};
    for (int32_t i = 0; i < 3; ++i) {
        int32_t language = -1;
        CExoString value;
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
    EXPECT_TRUE(text.GetString(0, own, 1));
    EXPECT_STREQ(own.Text(), "x");
    EXPECT_FALSE(text.GetString(2, own));

    text.RemoveString(0);
    EXPECT_EQ(text.GetStringCount(), 2);
    text.RemoveString(1, 1);
    EXPECT_EQ(text.GetStringCount(), 1);
    text.StrRef = 12;
    text.Clear();
    EXPECT_EQ(text.GetStringCount(), 0);
    EXPECT_EQ(text.StrRef, 12u);
}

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
        std::vector<uint8_t> gendersSet;
    };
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
        talkTable.genders.clear();
        CExoLocString text;
        text.StrRef = c.strRef;
        for (const auto& entry : c.entries) text.AddString(entry.first, entry.second.first, entry.second.second);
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
    EXPECT_TRUE(left == right);
    right.AddString(3, "C");
    EXPECT_TRUE(left != right);

    // Not symmetric: the right side's fallback text counts.
    CExoLocString feminine;
    feminine.AddString(2, "Same", 1);
    CExoLocString masculine;
    masculine.AddString(2, "Same", 0);
    EXPECT_TRUE(feminine == masculine);

    CExoLocString other = left;
    EXPECT_TRUE(other == left);
    other.StrRef = 5;
    EXPECT_TRUE(other != left);
    other = other;
    EXPECT_EQ(other.GetStringCount(), 2);
}

}  // namespace
