/*
 * Checks printf-style formatting and number parsing: long results kept whole, "%hs" read as a
 * narrow string, and a point as decimal mark whatever the C locale says. CommaLocale changes the
 * locale of the whole process while it lives and restores the saved one at its end.
 */
#include "plat/sys/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace plat::sys {
namespace {

// Switches the process to a comma-decimal locale when the machine has one.
class CommaLocale {
public:
    CommaLocale() {
        // Copied into a string because a later setlocale call may overwrite the text this pointer
        // refers to.
        saved_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                // A locale that loads but uses a point leaves this false, so the search goes on.
                active_ = std::localeconv()->decimal_point[0] == ',';
                if (active_) return;
            }
        }
        std::setlocale(LC_ALL, saved_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

TEST(FormatTest, KeepsResultsOfAnyLength) {
    const std::string long_(5000, 'x');
    EXPECT_EQ(FormatAnsi("[%s]", long_.c_str()), "[" + long_ + "]");
    EXPECT_EQ(FormatAnsi("%s", ""), "");
    // 2.25 is an exact tie at one decimal and rounds to the even 2.2, zero-padded to five
    // characters.
    EXPECT_EQ(FormatAnsi("%d-%05.1f-%x", -7, 2.25, 255u), "-7-002.2-ff");
}

TEST(FormatTest, ReadsNarrowStringConversionsAsStrings) {
    // Held in a variable: the compiler would warn about "%hs" in a literal.
    const char* format = "%hs|%-4hs|%%hs";
    EXPECT_EQ(FormatAnsi(format, "ab", "c"), "ab|c   |%hs");
}

TEST(FormatTest, NumbersIgnoreACommaLocale) {
    CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(FormatAnsi("%.2f", 1.5), "1.50");
    char* end = nullptr;
    const char* text = "3.25rest";
    EXPECT_DOUBLE_EQ(StrToDoubleC(text, &end), 3.25);
    EXPECT_STREQ(end, "rest");
}

TEST(FormatTest, ParsesNumbersInTheCLocale) {
    char* end = nullptr;
    EXPECT_DOUBLE_EQ(StrToDoubleC("-1.5e2", &end), -150.0);
    EXPECT_EQ(*end, '\0');
    EXPECT_DOUBLE_EQ(StrToDoubleC("junk", &end), 0.0);
    EXPECT_DOUBLE_EQ(StrToDoubleC(nullptr), 0.0);
}

}  // namespace
}  // namespace plat::sys
