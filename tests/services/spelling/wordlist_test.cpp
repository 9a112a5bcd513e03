// The word-list reader: what a list file may hold, and what makes it damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/spelling/wordlist.h"

namespace {

using spelling::FormatWordList;
using spelling::ParseWordList;

// A damaged list gives no value at all, so the valid word "good" ahead of a broken sequence is
// lost with the rest, while an empty file is a valid list of no words.
TEST(WordList, ReadsOneWordPerLineAndRefusesWhatIsNoList) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        std::vector<std::string> words;
    };
    // Length is counted in bytes: 100 pass and 101 fail. The NUL case gives its length of 3
    // because the literal alone would end at the NUL.
    const std::vector<Case> cases = {
        {"empty", "", true, {}},
        {"line feeds and CR LF, empty lines", "Ansel\r\n\nwayfarer\ncaf\xC3\xA9", true, {"Ansel", "wayfarer", "caf\xC3\xA9"}},
        {"invalid UTF-8", "good\n\xFF\xFEwide\n", false, {}},
        {"a broken sequence at the end", "good\n\xC3", false, {}},
        {"an overlong form", "\xC0\xAF", false, {}},
        {"a surrogate", "\xED\xA0\x80", false, {}},
        {"a NUL byte", std::string("a\0b", 3), false, {}},
        {"a tab", "two\twords", false, {}},
        {"a blank inside", "two words", false, {}},
        {"a word of 100 bytes", std::string(100, 'a'), true, {std::string(100, 'a')}},
        {"a word of 101 bytes", std::string(101, 'a'), false, {}},
    };
    for (const Case& c : cases) {
        const auto words = ParseWordList(c.bytes);
        ASSERT_EQ(words.has_value(), c.valid) << c.what;
        if (words) {
            EXPECT_EQ(*words, c.words) << c.what;
        }
    }
}

TEST(WordList, WrittenListsReadBack) {
    const std::vector<std::string> words = {"Ansel", "Gatewarden", "na\xC3\xAFve"};
    const std::string bytes = FormatWordList(words);
    // The writer ends the last word with a line feed too, and the reader makes no extra empty word
    // of it, so the round trip is exact.
    EXPECT_EQ(bytes, "Ansel\nGatewarden\nna\xC3\xAFve\n");
    EXPECT_EQ(ParseWordList(bytes), words);
}

}  // namespace
