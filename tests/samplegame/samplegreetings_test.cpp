// The default greetings the plot node wizard offers, read from the sample talk table: they go
// into the generated conversations as they stand, so each is a line a speaker says, not a label.
#include <gtest/gtest.h>

#include <string>

#include "exobase/tlktable.h"
#include "support/samplegamefixture.h"

namespace {

using SampleDefaultGreetings = krtest::SampleGameTest;

TEST_F(SampleDefaultGreetings, AreLinesASpeakerSays) {
    CTlkTable table;
    ASSERT_TRUE(table.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
    for (const uint32_t strRef : {3620u, 3623u}) {
        TlkString_st entry;
        ASSERT_TRUE(table.Fetch(strRef, entry)) << strRef;
        const std::string line = entry.Text.Text() ? entry.Text.Text() : "";
        size_t words = line.empty() ? 0 : 1;
        for (char c : line) words += c == ' ' ? 1 : 0;
        EXPECT_GE(words, 4u) << strRef << ": " << line;
        ASSERT_FALSE(line.empty()) << strRef;
        EXPECT_NE(std::string(".!?").find(line.back()), std::string::npos) << strRef << ": " << line;
    }
}

}  // namespace
