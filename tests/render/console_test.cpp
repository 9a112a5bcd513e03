/*
 * Checks the text console by executing whole lines and comparing the reply, the variables changed
 * and the functions called. Entries are ConsoleFunc objects that tie a name to a variable or a
 * function and stay in a sorted table while they live. The holder functions note their calls in
 * CallLog, which shows the order of nested calls and that a refused line ran nothing. CallLog and
 * the entry table are shared by all tests, so the fixture empties the log before each one, and
 * tests that add entries use name prefixes of their own.
 */
#include "veyra/render/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "veyra/render/console_internal.h"

namespace {

// Holding the reply as a std::string keeps it valid when a later command reuses the buffer behind
// it.
std::string Exec(const std::string& line) { return VeyConsoleExecute(line.c_str()); }

std::vector<std::string> CallLog;

// Hands its own argument back, so the reply shows exactly what text reached the function after
// trimming and substitution.
char* Echo(char* arguments) {
    CallLog.push_back(arguments);
    return arguments;
}
// The reply lives in one static buffer that the next call overwrites. A line with two shouts thus
// gives "<a> and <b>" only if the console copies the first reply before it makes the second call.
char* Shout(char* arguments) {
    CallLog.push_back(std::string("shout:") + arguments);
    static char reply[64];
    std::snprintf(reply, sizeof reply, "<%s>", arguments);
    return reply;
}
// Its reply is a bracketed call to itself, so substituting it always leaves another bracket to
// substitute.
char* Bracketed(char*) {
    static char reply[] = "[ctest.bracketed]";
    return reply;
}
char* Null(char*) { return nullptr; }
char* Long(char*) {
    static char reply[4000];
    // The last of the 4000 bytes is not filled and stays 0 from static initialisation, which ends
    // the string.
    std::fill(reply, reply + 3999, 'x');
    return reply;
}
void Plain() { CallLog.push_back("plain"); }
void Writer(char* arguments) { CallLog.push_back(std::string("writer:") + arguments); }

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { CallLog.clear(); }
};

int g_number = 0;
float g_real = 0.0f;
Vector g_vector;
// Entries at namespace scope stay registered for the whole run, so every test can call them.
ConsoleFunc g_numberEntry("ctest.number", &g_number);
ConsoleFunc g_realEntry("ctest.real", &g_real);
ConsoleFunc g_vectorEntry("ctest.vector", &g_vector);
ConsoleFunc g_echoEntry("ctest.echo", &Echo);
ConsoleFunc g_shoutEntry("ctest.shout", &Shout);
ConsoleFunc g_bracketedEntry("ctest.bracketed", &Bracketed);
ConsoleFunc g_nullEntry("ctest.null", &Null);
ConsoleFunc g_longEntry("ctest.long", &Long);
ConsoleFunc g_plainEntry("ctest.plain", &Plain);
ConsoleFunc g_writerEntry("ctest.writer", &Writer, ConsoleAccess::NotFromScripts);

TEST_F(ConsoleTest, IntVariableSetAndRead) {
    struct Case {
        const char* line;
        int before;
        int after;
    };
    // Each case gives the line, the value before and the value after. A number is read as far as
    // it goes, so "12abc" sets 12, while text without a number or a value too large for an int
    // leaves the variable alone. The reply is the value after the line in either case.
    const Case cases[] = {
        {"ctest.number 5", 0, 5},       {"ctest.number=5", 0, 5},       {"ctest.number = 5", 0, 5},
        {"ctest.number", 7, 7},         {"ctest.number abc", 7, 7},     {"ctest.number 12abc", 0, 12},
        {"ctest.number -3  \r\n", 0, -3}, {"ctest.number 99999999999", 4, 4}, {"  ctest.number", 8, 8},
        {"\"ctest.number 6", 0, 6},
    };
    for (const Case& c : cases) {
        g_number = c.before;
        const std::string reply = Exec(c.line);
        EXPECT_EQ(g_number, c.after) << c.line;
        EXPECT_EQ(reply, std::to_string(c.after)) << c.line;
    }
}

TEST_F(ConsoleTest, FloatAndVectorVariables) {
    g_real = 1.5f;
    EXPECT_EQ(Exec("ctest.real 2.25"), "2.250000");
    EXPECT_EQ(Exec("ctest.real nonsense"), "2.250000");
    EXPECT_EQ(Exec("ctest.real 1e999"), "2.250000") << "out of range is no number";
    g_vector = Vector(1, 2, 3);
    // Two numbers set only the first two components; the third keeps its 3.
    EXPECT_EQ(Exec("ctest.vector 7 8"), "7.000000 8.000000 3.000000");
    EXPECT_EQ(Exec("ctest.vector"), "7.000000 8.000000 3.000000");
}

TEST_F(ConsoleTest, FunctionHoldersAndReplies) {
    EXPECT_EQ(Exec("ctest.plain ignored"), "");
    EXPECT_EQ(Exec("ctest.echo  hello world  \t"), "hello world");
    EXPECT_EQ(Exec("ctest.null"), "");
    EXPECT_EQ(Exec("ctest.long").size(), static_cast<size_t>(kConsoleReplyBytes - 1)) << "cut to the buffer";
    // Only two calls appear because the null and the long function do not log.
    EXPECT_EQ(CallLog, (std::vector<std::string>{"plain", "hello world"}));
}

TEST_F(ConsoleTest, NameEndsAtBlankOrEqualsButNotTab) {
    // The tab becomes part of the name looked up, so the error repeats the whole text.
    EXPECT_EQ(Exec("ctest.echo\tvalue"), "Function ctest.echo\tvalue not found");
    EXPECT_EQ(Exec("nosuch.entry 1"), "Function nosuch.entry not found");
    EXPECT_EQ(Exec("ctest.echo==  x"), "x");
}

TEST_F(ConsoleTest, BracketSubstitution) {
    struct Case {
        const char* line;
        const char* reply;
        std::vector<std::string> calls;
    };
    // Brackets are replaced from the inside out and from left to right, before the outer function
    // runs. In the second case shout gets "c" and replies "<c>", the outer shout gets that and
    // replies "<<c>>", and echo comes last. Brackets inside quotes stay plain text, and a missing
    // ']' stops the line before any call.
    const Case cases[] = {
        {"ctest.echo [ctest.shout a] and [ctest.shout b]", "<a> and <b>", {"shout:a", "shout:b", "<a> and <b>"}},
        {"ctest.echo [ctest.shout [ctest.shout c]]", "<<c>>", {"shout:c", "shout:<c>", "<<c>>"}},
        {"ctest.echo \"[ctest.shout q]\"", "\"[ctest.shout q]\"", {"\"[ctest.shout q]\""}},
        {"ctest.echo [ctest.shout x", "missing ']'", {}},
        {"ctest.echo \"[ctest.shout x] [ctest.shout y]", "\"[ctest.shout x] [ctest.shout y]",
         {"\"[ctest.shout x] [ctest.shout y]"}},  // an unmatched quote ends the scan
    };
    for (const Case& c : cases) {
        CallLog.clear();
        EXPECT_EQ(Exec(c.line), c.reply) << c.line;
        EXPECT_EQ(CallLog, c.calls) << c.line;
    }
}

TEST_F(ConsoleTest, LimitsEndTheLineWithAnError) {
    EXPECT_EQ(Exec("ctest.echo [ctest.bracketed]"), "too many substitutions") << "a self-reproducing reply";
    EXPECT_TRUE(CallLog.empty());
    // Builds 40 calls inside one another with their closing brackets, so the depth is the only
    // thing wrong with the line. The empty log shows that not even the innermost echo ran.
    std::string deep = "ctest.echo ";
    for (int i = 0; i < 40; ++i) deep += "[ctest.echo ";
    deep += "x" + std::string(40, ']');
    EXPECT_EQ(Exec(deep), "nesting too deep");
    EXPECT_TRUE(CallLog.empty());
    EXPECT_EQ(Exec("ctest.echo " + std::string(kConsoleLineBytes, 'a')), "line too long");
    EXPECT_EQ(Exec(std::string(200, 'n') + " 1"), "name too long");
    // A substitution whose result would not fit is refused, not cut.
    const std::string wide = "ctest.echo " + std::string(kConsoleLineBytes - 40, 'b') + " [ctest.long]";
    // The line as typed is 16 bytes shorter than kConsoleLineBytes and is accepted; it is the long
    // reply put in place of the bracket that no longer fits.
    EXPECT_EQ(Exec(wide), "line too long");
    EXPECT_TRUE(CallLog.empty());
}

TEST_F(ConsoleTest, NotAllowedEntryIsRefusedInsideScripts) {
    EXPECT_EQ(Exec("ctest.writer a"), "");
    {
        // Lines count as coming from a script while this object lives, hence the inner block.
        ConsoleScriptScope script;
        EXPECT_EQ(Exec("ctest.writer b"), "Function ctest.writer not allowed in scripts");
        // The refusal text takes the place of the bracket like any reply, so echo still runs and
        // logs it, while the writer is not called.
        EXPECT_EQ(Exec("ctest.echo [ctest.writer c]"), "Function ctest.writer not allowed in scripts");
    }
    EXPECT_EQ(CallLog, (std::vector<std::string>{"writer:a", "Function ctest.writer not allowed in scripts"}));
}

TEST_F(ConsoleTest, RegistrationOrderDuplicatesAndRemoval) {
    auto b = std::make_unique<ConsoleFunc>("corder.b", &Plain);
    auto a = std::make_unique<ConsoleFunc>("corder.a", &Echo);
    auto c = std::make_unique<ConsoleFunc>("corder.c", &Plain);
    auto a2 = std::make_unique<ConsoleFunc>("corder.a", &Shout);
    auto upper = std::make_unique<ConsoleFunc>("corder.B", &Plain);
    std::vector<ConsoleFunc*> order;
    for (int i = 0; i < console_internal::TableCount(); ++i) {
        ConsoleFunc* entry = console_internal::TableEntry(i);
        if (std::string(entry->name).rfind("corder.", 0) == 0) order.push_back(entry);
    }
    // Names sort by character code, which puts "corder.B" before "corder.a", and equal names keep
    // the order in which they were registered.
    EXPECT_EQ(order, (std::vector<ConsoleFunc*>{upper.get(), a.get(), a2.get(), b.get(), c.get()}));
    EXPECT_EQ(Exec("corder.a x"), "x") << "the first of equal names is found";
    a.reset();
    EXPECT_EQ(Exec("corder.a y"), "<y>") << "removal takes the entry itself";
    a2.reset();
    EXPECT_EQ(Exec("corder.a y"), "Function corder.a not found");
}

// The last entry found is remembered by its place in the table; an entry added or removed
// before that place must not make a later lookup find the second of two equal names.
TEST_F(ConsoleTest, AddingAnEntryAfterALookupStillFindsTheFirstOfItsName) {
    auto a = std::make_unique<ConsoleFunc>("cstale.a", &Echo);
    auto b = std::make_unique<ConsoleFunc>("cstale.b", &Echo);
    EXPECT_EQ(Exec("cstale.b y"), "y");
    // Goes in right behind the first cstale.a, at the place where cstale.b was just found. A
    // lookup that trusted the remembered place would answer "<x>" from this entry.
    auto a2 = std::make_unique<ConsoleFunc>("cstale.a", &Shout);
    EXPECT_EQ(Exec("cstale.a x"), "x");
    EXPECT_EQ(Exec("cstale.a z"), "z") << "found again by its remembered place";
    auto before = std::make_unique<ConsoleFunc>("cstale.0", &Echo);
    EXPECT_EQ(Exec("cstale.a w"), "w");
    // Removing this entry moves both equal names down by one, so the remembered place now holds
    // the second of them.
    before.reset();
    EXPECT_EQ(Exec("cstale.a v"), "v");
}

TEST_F(ConsoleTest, PrefixRemovalTakesOnlyThePrefix) {
    new ConsoleFunc("s1.ambient", &g_number);
    new ConsoleFunc("s1.fog", &g_number);
    auto other = std::make_unique<ConsoleFunc>("s10.fog", &g_number);
    EXPECT_EQ(Exec("s1.fog"), std::to_string(g_number)) << "cached now";
    // The dot belongs to the prefix and keeps s10.fog out. The entry looked up just before is
    // among those removed, so the remembered place must not bring it back.
    EXPECT_EQ(VeyConsoleUnregisterPrefix("s1."), 2);
    EXPECT_EQ(Exec("s1.fog"), "Function s1.fog not found");
    EXPECT_EQ(Exec("s10.fog"), std::to_string(g_number));
}

TEST_F(ConsoleTest, OverlongEntryNamesAreRefused) {
    ConsoleFunc longName(std::string(80, 'z').c_str(), &Plain);
    EXPECT_FALSE(longName.IsRegistered());
    // The longest name accepted is 79 characters. The string passed in is gone after this
    // statement, so the lookup below works only because the entry keeps its own copy of the name.
    ConsoleFunc fits(std::string(79, 'z').c_str(), &Plain);
    EXPECT_TRUE(fits.IsRegistered());
    EXPECT_EQ(Exec(std::string(79, 'z')), "");
    EXPECT_EQ(CallLog, (std::vector<std::string>{"plain"}));
}

TEST_F(ConsoleTest, TraceListsEachNameOnce) {
    // The trace list outlives a single test, so it is emptied before counting.
    VeyConsoleDeleteTraceList();
    EXPECT_EQ(Exec("trace gob.x"), "gob.x");
    EXPECT_EQ(Exec("trace gob.x"), "already being traced");
    EXPECT_EQ(Exec("trace " + std::string(300, 't')), "trace text too long");
    EXPECT_EQ(VeyConsoleTraceCount(), 1);
    VeyConsoleDeleteTraceList();
    EXPECT_EQ(VeyConsoleTraceCount(), 0);
}

}  // namespace
