// The line search of find in files.
#include <gtest/gtest.h>

#include "editor/scriptsearchlines.h"

namespace {

TEST(SearchScriptLines, OneHitPerLineByWordAndCase) {
    const std::vector<std::u16string> lines = {
        u"nCount",                  // 0: the name alone
        u"x = nCount + nCount + nCount;",  // 1: three hits, one result
        u"nCountMax = 1;",          // 2: inside a longer name
        u"my_nCount = 2;",          // 3: next to an underscore
        u"(NCOUNT)",                // 4: other case, between punctuation
        u"",                        // 5
        u"nCountX nCount",          // 6: the second occurrence is a word
    };
    struct Case {
        bool wholeWord, matchCase;
        std::vector<int> hits;
    } cases[] = {
        {false, false, {0, 1, 2, 3, 4, 6}},
        {false, true, {0, 1, 2, 3, 6}},
        {true, false, {0, 1, 4, 6}},
        {true, true, {0, 1, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "whole word " << c.wholeWord << ", match case " << c.matchCase);
        EXPECT_EQ(SearchScriptLines(lines, u"nCount", c.wholeWord, c.matchCase), c.hits);
    }
    EXPECT_TRUE(SearchScriptLines(lines, u"", false, false).empty());
    EXPECT_TRUE(SearchScriptLines(lines, std::u16string(5000, u'n'), false, false).empty());
}

}  // namespace
