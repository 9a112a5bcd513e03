// The spell checker over the US English dictionary that the package list installs: word
// splitting of the game's texts, the look-up in the game's code page, suggestions, the
// designer's word list (a damaged one kept aside), the ignore-all and change-all lists, a
// missing dictionary, and texts of any bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/sys/codepage.h"
#include "services/spelling/spelling.h"
#include "spellerfixture.h"

namespace {

namespace fs = std::filesystem;
using spelling::SplitWords;
using spelling::TextWord;
using spelling::TKRTSpelling;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::u16string> WordsOf(const std::vector<TextWord>& words) {
    std::vector<std::u16string> out;
    for (const TextWord& w : words) out.push_back(w.word);
    return out;
}

class SpellingTest : public krtest::SpellerTest {};

TEST(SpellingWords, SplitOnTheGamesPunctuationAndSkipTokens) {
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> words;
    };
    const std::vector<Case> cases = {
        {u"Welcome, <FirstName>! The gate opens.", {u"Welcome", u"The", u"gate", u"opens"}},
        {u"<StartAction>[Opne the dor]</Start>", {u"Opne", u"the", u"dor"}},
        {u"<CUSTOM1001> and <Sir/Madam>", {u"and"}},
        {u"a < b and c > d", {u"a", u"b", u"and", u"c", u"d"}},
        {u"don't 'quoted' travellers'", {u"don't", u"quoted", u"travellers"}},
        {u"well-known 2nd x10 42", {u"well", u"known"}},
        {u"line\r\nbreak\ttab\x01" u"ctl", {u"line", u"break", u"tab", u"ctl"}},
        {u"caf\u00e9 na\u00efve \u00d7times", {u"caf\u00e9", u"na\u00efve", u"times"}},
        {u"<unclosed token", {u"unclosed", u"token"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WordsOf(SplitWords(c.text)), c.words) << plat::sys::Utf16ToUtf8(c.text);
    // Positions count UTF-16 units of the text.
    EXPECT_EQ(SplitWords(u"<FirstName> waits"), (std::vector<TextWord>{{12, 5, u"waits"}}));
}

TEST(SpellingWords, DictionariesOfTheEditingLanguages) {
    EXPECT_EQ(spelling::DictionaryName(0), "en_US");
    EXPECT_EQ(spelling::DictionaryName(1), "fr_FR");
    EXPECT_EQ(spelling::DictionaryName(2), "de_DE");
    EXPECT_EQ(spelling::DictionaryName(3), "it_IT");
    EXPECT_EQ(spelling::DictionaryName(4), "es_ES");
    for (int language : {5, 128, 129, 130, 131, -1}) EXPECT_EQ(spelling::DictionaryName(language), "") << language;
}

TEST_F(SpellingTest, FindsTheMisspeltWordWithItsPlaceAndSuggestions) {
    const std::vector<TextWord> misspelt = speller.Misspelt(std::string_view("Then I will wait here until the mornnig."));
    ASSERT_EQ(misspelt, (std::vector<TextWord>{{32, 7, u"mornnig"}}));
    const std::vector<std::u16string> suggestions = speller.Suggest(u"mornnig");
    ASSERT_FALSE(suggestions.empty());
    EXPECT_EQ(suggestions.front(), u"morning");
    EXPECT_EQ(speller.CountErrors("Welcome, <FirstName>! The gate opens at dawn."), 0);
    EXPECT_EQ(speller.CountErrors("greets evrey visitor and evrey guest"), 2);
}

TEST_F(SpellingTest, TextsInTheGamesCodePageAreConverted) {
    // 1252 bytes: the curly apostrophe 0x92 of "don’t" reaches the dictionary as U+2019, which
    // it takes for "'"; "naïve" (0xEF), which the US dictionary lacks, is reported as itself.
    EXPECT_EQ(speller.CountErrors("don\x92t wait"), 0);
    EXPECT_EQ(WordsOf(speller.Misspelt(std::string_view("naive na\xEFve"))), (std::vector<std::u16string>{u"na\u00efve"}));
    // Suggestions the code page cannot hold are not offered.
    for (const std::u16string& s : speller.Suggest(u"cafe")) EXPECT_EQ(s.find(u'\u2019'), std::u16string::npos);
}

TEST_F(SpellingTest, IgnoreAllAndChangeAllLastUntilTheListsAreCleared) {
    speller.IgnoreAll(u"mornnig");
    EXPECT_TRUE(speller.Misspelt(std::string_view("until the mornnig")).empty());
    speller.ChangeAll(u"evrey", u"every");
    ASSERT_NE(speller.ChangeAllReplacement(u"evrey"), nullptr);
    EXPECT_EQ(*speller.ChangeAllReplacement(u"evrey"), u"every");
    speller.ClearCheckLists();
    EXPECT_EQ(speller.CountErrors("until the mornnig"), 1);
    EXPECT_EQ(speller.ChangeAllReplacement(u"evrey"), nullptr);
}

TEST_F(SpellingTest, WordsAddedToTheListStayAcrossSessions) {
    const fs::path list = folder / spelling::kWordListFileName;
    speller.LoadWordList(list.string());
    EXPECT_EQ(speller.CountErrors("Gatewarden"), 1);
    EXPECT_TRUE(speller.AddToWordList(u"Gatewarden"));
    EXPECT_TRUE(speller.AddToWordList(u"mornnig"));
    speller.ClearCheckLists();
    EXPECT_EQ(speller.CountErrors("Gatewarden mornnig"), 0);
    EXPECT_EQ(ReadFile(list), "Gatewarden\nmornnig\n");

    TKRTSpelling next;
    ASSERT_TRUE(next.Open(0, {"/usr/share/hunspell"}));
    next.LoadWordList(list.string());
    EXPECT_EQ(next.CountErrors("Gatewarden mornnig"), 0);
    // A listed word at the start of a sentence.
    EXPECT_EQ(next.CountErrors("Mornnig came."), 0);
}

// The dictionary is read at the first look-up: words added to the list before it, and a
// dictionary opened again, give the same answers and suggestions as words added after it.
TEST_F(SpellingTest, WordsAddedBeforeTheFirstLookUpReachTheSuggestions) {
    struct Case {
        const char* name;
        bool lookUpFirst;
        bool reopen;
    };
    const Case cases[] = {{"added before any look-up", false, false},
                          {"added after a look-up", true, false},
                          {"added, then the dictionary opened again", false, true}};
    std::vector<std::vector<std::u16string>> found;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRTSpelling one;
        ASSERT_TRUE(one.Open(0, {"/usr/share/hunspell"}));
        EXPECT_TRUE(one.Available());
        if (c.lookUpFirst) {
            EXPECT_EQ(one.CountErrors("Quillwright"), 1);
        }
        one.AddToWordList(u"Quillwright");
        if (c.reopen) {
            ASSERT_TRUE(one.Open(0, {"/usr/share/hunspell"}));
        }
        EXPECT_TRUE(one.Correct(u"Quillwright"));
        EXPECT_FALSE(one.Correct(u"mornnig"));
        found.push_back(one.Suggest(u"Quillwrigt"));
        EXPECT_NE(std::find(found.back().begin(), found.back().end(), u"Quillwright"), found.back().end());
    }
    EXPECT_EQ(found[0], found[1]);
    EXPECT_EQ(found[0], found[2]);
}

TEST_F(SpellingTest, ADamagedWordListIsKeptAsideAndReported) {
    const fs::path list = folder / spelling::kWordListFileName;
    const std::string damaged("Gatewarden\n\xFF\xFE\x00garbage", 21);
    WriteFile(list, damaged);
    std::vector<std::string> lines;
    speller.LoadWordList(list.string(), [&](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(list.string() + ".bak"), std::string::npos) << lines[0];
    EXPECT_TRUE(speller.Words().empty());
    EXPECT_FALSE(fs::exists(list));
    EXPECT_EQ(ReadFile(list.string() + ".bak"), damaged);
    // The new list starts empty; the backup is left alone.
    EXPECT_TRUE(speller.AddToWordList(u"Ansel"));
    EXPECT_EQ(ReadFile(list), "Ansel\n");
    EXPECT_EQ(ReadFile(list.string() + ".bak"), damaged);
}

TEST_F(SpellingTest, TextsOfAnyBytesAndLength) {
    // An 8 KB node of one word, every byte value, control characters, a word over Hunspell's limit.
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const std::vector<std::string> texts = {std::string(8192, 'q'), all, "a\x01\x02\x7F\x81\x8D word\x1B[0m", std::string(300, 'x') + " ok",
                                            std::string(8192, ' ') + "mornnig"};
    for (const std::string& text : texts) {
        (void)speller.Misspelt(std::string_view(text));
        for (const TextWord& w : speller.Misspelt(std::string_view(text))) (void)speller.Suggest(w.word);
    }
    EXPECT_EQ(speller.CountErrors(std::string(8192, ' ') + "mornnig"), 1);
    // A double-byte code page with a broken lead byte at the end.
    plat::sys::SetAnsiCodePage(932);
    (void)speller.Misspelt(std::string_view("abc \x82"));
    (void)speller.Misspelt(std::string_view("\x82\xA0\x82"));
    plat::sys::SetAnsiCodePage(1252);
}

TEST(SpellingAvailability, AMissingDictionaryLeavesSpellingUnavailable) {
    TKRTSpelling speller;
    EXPECT_FALSE(speller.Open(0, {"/nonexistent/hunspell"}));
    EXPECT_FALSE(speller.Available());
    EXPECT_TRUE(speller.Correct(u"mornnig"));
    EXPECT_TRUE(speller.Misspelt(std::string_view("mornnig")).empty());
    EXPECT_TRUE(speller.Suggest(u"mornnig").empty());
    // A language without a dictionary, even where the folder holds others.
    EXPECT_FALSE(speller.Open(5, {"/usr/share/hunspell"}));
    EXPECT_FALSE(speller.Open(1, {"/nonexistent/hunspell"}));
}

}  // namespace
