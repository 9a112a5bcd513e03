// The ini-layout resources through the resource manager: the parse of both classes, value
// lookups, the tileset acceptance test and the holders' demands and fresh reads.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/reshelperini.h"
#include "services/resini.h"
#include "support/resmanfixture.h"

namespace {

// One query against a parsed text. When value is empty the query must find nothing, which the ini
// class shows by handing back the caller's default and the set class by an empty string.
struct Lookup {
    const char* section;
    const char* key;
    std::optional<std::string> value;  // nullopt: the default
};

// The text is written twice, bare as an .ini and with kGeneral behind it as a .set, so a row must
// hold for both. Lookups run on the ini even when parses is false, and such rows therefore expect
// only defaults.
struct ParseCase {
    const char* name;
    std::string text;
    bool parses;
    std::vector<Lookup> lookups;
};

// Longer than a line may be: of "k=" and 300 characters 255 are kept, so 253 of the value remain.
// The rest of the line is dropped, and z=1 on the next line still reads.
const std::string kLongValue(300, 'v');

std::vector<ParseCase> ParseCases() {
    // The NUL row passes the length 14, its 13 characters and the literal's own terminator,
    // because a std::string made from the bare pointer would end at the first NUL.
    return {
        {"blanks around =", "[A]\r\nx = 1\r\ny=2\r\n", true, {{"A", "x", "1"}, {"A", "y", "2"}, {"a", "x", {}}, {"A", "X", {}}}},
        {"LF alone, blank lines", "\n\n[A]\nx=1\n\n\ny=2", true, {{"A", "x", "1"}, {"A", "y", "2"}}},
        {"CR alone", "[A]\rx=1\r\r[B]\ry=2\r", true, {{"A", "x", "1"}, {"B", "y", "2"}, {"A", "y", {}}}},
        {"blank-only line fails", "[A]\r\nx=1\r\n \t \r\n", false, {{"A", "x", {}}}},
        {"extra = in the value", "[A]\nk=a=b\n", true, {{"A", "k", "a=b"}}},
        {"text before the first header", "junk\nq=9\n[A]\nx=1\n", true, {{"A", "x", "1"}, {"", "q", {}}}},
        {"first section and key win", "[A]\nx=1\nx=2\n[A]\nx=3\ny=4\n", true, {{"A", "x", "1"}, {"A", "y", {}}}},
        {"line without = fails", "[A]\nx=1\n; a comment\n[B]\ny=2\n", false, {{"B", "y", {}}}},
        {"long line cut", "[A]\nk=" + kLongValue + "\nz=1\n", true, {{"A", "k", kLongValue.substr(0, 253)}, {"A", "z", "1"}}},
        {"header name kept with blanks", "[ Sp ace ]\n k =  v w \n", true, {{" Sp ace ", "k", "v w"}, {"Sp ace", "k", {}}}},
        {"empty value and empty section", "[A]\n[B]\nx=\n", true, {{"B", "x", ""}}},
        {"a NUL ends the text", std::string("[A]\nx=1\n\0y=2\n", 14), true, {{"A", "x", "1"}, {"A", "y", {}}}},
        {"no header at all", "x=1\ny=2", true, {{"", "x", {}}}},
        {"a [ without ] ends a section and opens none", "[A]\nx=1\n[B\ny=2\n", true,
         {{"A", "x", "1"}, {"B", "y", {}}, {"A", "y", {}}}},
        {"an endless line without line end", "[A]\nk=" + std::string(5000, 'w'), true,
         {{"A", "k", std::string(253, 'w')}}},
        {"keys of other case are other keys, repeats after them too", "[A]\nkey=1\nKEY=2\nKey=3\nkey=4\n[a]\nkey=5\n", true,
         {{"A", "key", "1"}, {"A", "KEY", "2"}, {"A", "Key", "3"}, {"a", "key", "5"}, {"a", "KEY", {}}}},
        {"a repeated section adds nothing to the first", "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n[B]\ny=4\n", true,
         {{"A", "x", "1"}, {"A", "z", {}}, {"B", "y", "2"}}},
        {"a header's ] found on a later line", "[A\n]\nx=1\n[B]\ny=2\n", false, {{"B", "y", {}}}},
        {"text after the ] of a header", "[A] trailing\nx=1\n", true, {{"A", "x", "1"}, {"A] trailing", "x", {}}}},
        {"an indented header", "  [A]\nx=1\n", true, {{"A", "x", "1"}}},
        {"blanks around the key kept inside", "[A]\n\ta b = c \t\n", true, {{"A", "a b", "c"}, {"A", "a", {}}}},
    };
}

// Begins with a line end because some texts stop without one: "y=2" followed directly by
// "[GENERAL]" would become one line and the set would lose its section.
const char kGeneral[] = "\r\n[GENERAL]\r\nType=SET\r\nVersion=V1.0\r\n";

class IniResourceTest : public krtest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be asked
        // for here.
        if (HasFatalFailure()) return;
        AddFolderAlias("INITEXTS", "initexts");
    }
    // Writes the files and registers (or rescans) the folder.
    void Write(const std::string& file, const std::string& bytes) {
        WriteLoose("initexts/" + file, bytes);
        // The first write adds the folder and later ones rescan it, so that files written since
        // then are found. A failed ASSERT leaves only Write; the test itself runs on.
        if (!registered_) ASSERT_TRUE(resman->AddResourceDirectory("INITEXTS:"));
        else ASSERT_TRUE(resman->RefreshResourceDirectory("INITEXTS:"));
        registered_ = true;
    }
    bool registered_ = false;
};

TEST_F(IniResourceTest, BothClassesParseLinesSectionsAndKeysAlike) {
    const std::vector<ParseCase> cases = ParseCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "case" + std::to_string(i);
        Write(name + ".ini", cases[i].text);
        Write(name + ".set", cases[i].text + kGeneral);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const ParseCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string name = "case" + std::to_string(i);
        // This constructor already demands the resource, so m_bDemanded tells at once whether that
        // worked.
        CResHelperINI ini(name.c_str());
        EXPECT_EQ(ini.m_bDemanded, c.parses);
        ASSERT_NE(ini.GetRes(), nullptr);
        EXPECT_EQ(ini.GetRes()->IsParsed(), c.parses);
        CResHelper<CResSET, 2013> set{CResRef(name.c_str())};
        // The set is demanded by hand, so the loop has to release it by hand, and only if the
        // demand succeeded.
        const bool setDemanded = set.GetRes()->Demand() != nullptr;
        // The NUL case loses the appended GENERAL section with the rest of the text.
        const bool nulCase = c.text.find('\0') != std::string::npos;
        EXPECT_EQ(setDemanded, c.parses && !nulCase);
        EXPECT_EQ(set.GetRes()->IsParsed(), setDemanded);
        for (const Lookup& lookup : c.lookups) {
            SCOPED_TRACE(std::string(lookup.section) + "/" + lookup.key);
            // An empty value is not a missing one: for "x=" this gives "" and not the default.
            EXPECT_EQ(ini.GetRes()->GetStringValue(lookup.section, lookup.key, "(default)").Text(),
                      lookup.value.value_or("(default)"));
            if (!setDemanded) continue;
            char out[CResSET::kValueBufferSize];
            set.GetRes()->GetValue(lookup.section, lookup.key, out);
            // GetValue leaves "" for a missing key and for an empty value alike, so only the ini
            // check above tells the two apart.
            EXPECT_EQ(std::string(out), lookup.value.value_or(""));
        }
        if (setDemanded) set.GetRes()->Release();
    }
}

// -3 is none of the numbers in the text, so getting it proves that the default was used. "word"
// has text and gives 0 instead. "huge" does not fit an int and must stop at INT_MAX; cutting it to
// 32 bits would give 1215752191.
TEST_F(IniResourceTest, IntegerValuesReadAsAtolDoesWithTheDefaultForEmptyOrMissing) {
    Write("numbers.ini", "[N]\nplain=42\nsuffix=12abc\nword=abc\nempty=\nsigned=-7\nplus=+5\nhuge=99999999999\n");
    CResHelperINI ini("numbers");
    ASSERT_TRUE(ini.m_bDemanded);
    const struct { const char* key; int expected; } cases[] = {
        {"plain", 42}, {"suffix", 12}, {"word", 0}, {"empty", -3}, {"missing", -3},
        {"signed", -7}, {"plus", 5}, {"huge", INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.GetRes()->GetIntValue("N", c.key, -3), c.expected) << c.key;
    EXPECT_EQ(ini.GetRes()->GetIntValue("n", "plain", -3), -3);
}

TEST_F(IniResourceTest, TilesetTextIsUsableOnlyWithTypeSetAndVersionOnePointZero) {
    const struct { const char* name; const char* general; bool usable; } cases[] = {
        {"setok", "[GENERAL]\nType=SET\nVersion=V1.0\n", true},
        {"setnewer", "[GENERAL]\nType=SET\nVersion=V1.1\n", false},
        {"setlower", "[GENERAL]\nType=set\nVersion=V1.0\n", false},
        {"setnotype", "[GENERAL]\nVersion=V1.0\n", false},
        {"setsection", "[General]\nType=SET\nVersion=V1.0\n", false},
        {"setnone", "[TILES]\nCount=0\n", false},
    };
    for (const auto& c : cases) Write(std::string(c.name) + ".set", std::string(c.general) + "[TILES]\nCount=3\n");
    for (const auto& c : cases) {
        CResHelper<CResSET, 2013> set{CResRef(c.name)};
        const bool demanded = set.GetRes()->Demand() != nullptr;
        EXPECT_EQ(demanded, c.usable) << c.name;
        EXPECT_EQ(set.GetRes()->IsParsed(), c.usable) << c.name;
        // Filled beforehand so that an empty result shows GetValue wrote to the buffer, also when
        // the demand failed.
        char out[CResSET::kValueBufferSize] = "x";
        set.GetRes()->GetValue("TILES", "Count", out);
        EXPECT_EQ(std::string(out), c.usable ? "3" : "") << c.name;
        if (demanded) set.GetRes()->Release();
    }
}

TEST_F(IniResourceTest, IniHolderKeepsOneDemandAndReadsAChangedFileAfresh) {
    Write("fresh.ini", "[A]\nx=1\n");
    {
        CResHelperINI ini("fresh");
        ASSERT_TRUE(ini.m_bDemanded);
        EXPECT_EQ(ini.GetRes()->GetIntValue("A", "x", 0), 1);
        // Loading the name already held succeeds without a second demand, so one Release is
        // enough.
        EXPECT_TRUE(ini.Load("fresh"));
        EXPECT_EQ(ini.GetRes()->GetDemands(), 1);
        // Another holder's demand keeps the data: it is not read again under it.
        CResHelperINI second("fresh");
        EXPECT_EQ(ini.GetRes()->GetDemands(), 2);
        // Release returns the demands that remain on the resource, here the one of the first
        // holder.
        EXPECT_EQ(second.Release(), 1);
        EXPECT_EQ(second.Release(), 1) << "a holder without a demand releases nothing";
        EXPECT_EQ(ini.Release(), 0);
        EXPECT_EQ(ini.GetRes()->GetData(), nullptr) << "the last release drops the data";
    }
    Write("fresh.ini", "[A]\nx=2\n");
    CResHelperINI ini("fresh");
    ASSERT_TRUE(ini.m_bDemanded);
    EXPECT_EQ(ini.GetRes()->GetIntValue("A", "x", 0), 2);
    CResHelperINI missing("nosuchini");
    EXPECT_FALSE(missing.m_bDemanded);
    EXPECT_EQ(missing.Release(), 0);
}

TEST_F(IniResourceTest, ScriptSourceHolderGivesTheCurrentTextAndLeavesDemandsToTheCaller) {
    Write("kr_probe.kss", "void main() {}\n");
    CResHelperKSS holder;
    const uint8_t* text = nullptr;
    uint32_t size = 0;
    // A successful GetResource leaves one demand behind for the caller to release. The text
    // pointer is good only until then, because the last release drops the data.
    ASSERT_TRUE(holder.GetResource("kr_probe", &text, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), size), "void main() {}\n");
    EXPECT_EQ(holder.Refresh("kr_probe"), 1) << "a demanded source is not dropped";
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(holder.GetRes()->GetData(), nullptr);
    Write("kr_probe.kss", "void main() {1}\n");
    // With no demand left Refresh returns 0, and the next GetResource reads the new text.
    EXPECT_EQ(holder.Refresh("kr_probe"), 0);
    ASSERT_TRUE(holder.GetResource("kr_probe", &text, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), size), "void main() {1}\n");
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_FALSE(holder.GetResource("kr_none", &text, &size));
}

}  // namespace
