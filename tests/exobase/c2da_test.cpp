// Rule tables: parsing of header, default line, columns, rows, quotes and caps, and the getters.
#include "exobase/c2da.h"

#include <gtest/gtest.h>

#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

// Fixture with its own resource folder under the alias TABLES. The tests write a table file, have
// the folder rescanned and load the table by name, so they exercise the way through the resource
// manager as well as the parser.
class RuleTable : public ::testing::Test {
 protected:
  void SetUp() override {
    tables = folder.MakeSubfolder("tables");
    ASSERT_TRUE(services.AddResourceFolder("TABLES", tables));
  }

  // Writes "<name>.2da" with the text and rescans the folder.
  void WriteTable(const std::string& name, const std::string& text) {
    // The string is copied byte by byte, so an embedded NUL and odd line ends reach the file
    // unchanged.
    ASSERT_TRUE(krtest::WriteBytesToFile(tables + "/" + name + ".2da", {text.begin(), text.end()}));
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
  }

  krtest::ScratchFolder folder;
  // Built from folder, so it must stay declared after it; members are destroyed in reverse order,
  // which also lets the folder outlive the services.
  krtest::BaseServices services{folder};
  std::string tables;
};

// Returns the text even when GetString reports false, so callers can check the default or empty
// text that comes with a failure.
std::string Cell(const C2DA& table, int row, int column, bool* found = nullptr) {
  CExoString value;
  const bool got = table.GetString(row, column, value);
  if (found) *found = got;
  return value.Text();
}

TEST_F(RuleTable, ParsesColumnsRowsAndCells) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> columns;
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> cells;  // "" is an empty cell
    std::string defaultValue;
  };
  // 45 characters over the limit of 255. The surplus must be dropped and not become a token of its
  // own, or z would miss column b.
  const std::string longToken(300, 'x');
  // Column names and row labels are expected in lower case, while cells keep theirs. Rows follow
  // the lines of the text: the open quote swallows the second line into a cell, yet a second row
  // remains with an empty label and empty cells. The NUL case passes its length, 9 + 4 + 6 + 6 + 6
  // = 31, because the literal would otherwise end at the NUL.
  const Case cases[] = {
      {"blank lines, indented columns, hex", "2DA V2.0\n\n   Name Value\n0 Hello 12\n1 **** 0x1F\n",
       {"name", "value"}, {"0", "1"}, {{"Hello", "12"}, {"", "0x1F"}}, ""},
      {"mixed line ends", "2DA V2.0\r\nA B\r0 a b\n\r\n1 c d\r\n", {"a", "b"}, {"0", "1"}, {{"a", "b"}, {"c", "d"}}, ""},
      {"tabs and case", "2DA V2.0\n\tNaMe\tOTHER\nRowX\tv1\tV2\n", {"name", "other"}, {"rowx"}, {{"v1", "V2"}}, ""},
      {"quotes", "2DA V2.0\nA B\n0 \"a b\" \"\"\n", {"a", "b"}, {"0"}, {{"a b", ""}}, ""},
      {"too many tokens", "2DA V2.0\nA\n0 x y z\n", {"a"}, {"0"}, {{"x"}}, ""},
      {"too few tokens", "2DA V2.0\nDEFAULT: 7\nA B C\n0 x\n", {"a", "b", "c"}, {"0"}, {{"x", "7", "7"}}, "7"},
      {"DEFAULT with a separate colon", "2DA V2.0\nDEFAULT : 7\nA B\n0\n", {"a", "b"}, {"0"}, {{"7", "7"}}, "7"},
      {"DEFAULT with a glued colon", "2DA V2.0\nDEFAULT :7\nA\n0\n", {"a"}, {"0"}, {{"7"}}, "7"},
      {"DEFAULT without colon", "2DA V2.0\nDEFAULT 7\nA\n0\n", {"a"}, {"0"}, {{"7"}}, "7"},
      {"lower-case default", "2DA V2.0\ndefault: 7\nA\n0\n", {"a"}, {"0"}, {{"7"}}, "7"},
      {"default of stars kept as text", "2DA V2.0\nDEFAULT: ****\nA B\n0 x\n", {"a", "b"}, {"0"}, {{"x", "****"}},
       "****"},
      {"DEFAULT:7 is one token: a column line", "2DA V2.0\nDEFAULT:7 B\n0 x y\n", {"default:7", "b"}, {"0"},
       {{"x", "y"}}, ""},
      {"tokens cut at 255", "2DA V2.0\nA B\n0 " + longToken + " z\n", {"a", "b"}, {"0"},
       {{std::string(255, 'x'), "z"}}, ""},
      {"no rows", "2DA V2.0\nA B\n\n  \n", {"a", "b"}, {}, {}, ""},
      {"open quote runs to the end", "2DA V2.0\nA B\n0 \"x y\n1 p q\n", {"a", "b"}, {"0", ""},
       {{"x y\n1 p q\n", ""}, {"", ""}}, ""},
      {"a NUL ends the text", std::string("2DA V2.0\nA B\n0 x y\n1 p\0q\n2 r s\n", 31), {"a", "b"}, {"0", "1"},
       {{"x", "y"}, {"p", ""}}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new name in each round, t0, t1 and so on, keeps the cases from meeting a table loaded
    // earlier.
    const std::string name = "t" + std::to_string(n++);
    WriteTable(name, c.text);
    C2DA table{CResRef(name.c_str())};
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.m_sDefaultValue, CExoString(c.defaultValue.c_str()));
    // The counts are asserted because the loops below index the table's arrays by the expected
    // sizes.
    ASSERT_EQ(table.m_nNumColumns, static_cast<int>(c.columns.size()));
    for (size_t i = 0; i < c.columns.size(); ++i) EXPECT_EQ(table.m_pColumnNames[i], CExoString(c.columns[i].c_str()));
    ASSERT_EQ(table.m_nNumRows, static_cast<int>(c.labels.size()));
    for (size_t r = 0; r < c.labels.size(); ++r) {
      EXPECT_EQ(table.m_pRowLabels[r], CExoString(c.labels[r].c_str()));
      for (size_t col = 0; col < c.columns.size(); ++col) {
        bool found;
        EXPECT_EQ(Cell(table, static_cast<int>(r), static_cast<int>(col), &found), c.cells[r][col]);
        // An empty cell must be reported as not found, whereas a cell filled from the default
        // counts as found.
        EXPECT_EQ(found, !c.cells[r][col].empty());
      }
    }
  }
}

TEST_F(RuleTable, AnswersByColumnNameAndConvertsNumbers) {
  // The default 3.5 shows in each getter: the text is 3.5, the integer 3 and the float 3.5.
  WriteTable("rules", "2DA V2.0\nDEFAULT: 3.5\nName Value Hex\n0 Hello 12 0x1F\n1 **** -5 0X10\n2 x 12abc 0x\n"
                      "3 y 2.5 0xZZ\n");
  C2DA table{CResRef("RULES")};
  ASSERT_TRUE(table.Load());
  EXPECT_EQ(table.GetColumnIndex(CExoString("NAME")), 0);
  EXPECT_EQ(table.GetColumnIndex(CExoString("value")), 1);
  EXPECT_EQ(table.GetColumnIndex(CExoString("missing")), -1);

  CExoString text;
  EXPECT_TRUE(table.GetString(0, CExoString("Name"), text));
  EXPECT_EQ(text, CExoString("Hello"));
  // A cell of stars gives empty text and not the default; the default is for a column or row that
  // does not exist.
  EXPECT_FALSE(table.GetString(1, CExoString("name"), text));
  EXPECT_EQ(text, CExoString(""));
  EXPECT_FALSE(table.GetString(0, CExoString("missing"), text));
  EXPECT_EQ(text, CExoString("3.5"));

  struct IntCase {
    int row;
    int column;
    int32_t value;
    bool found;
  };
  // Reading stops at the first character that does not fit: 12abc gives 12, and 0x and 0xZZ give 0
  // but count as found. Outside the table the result is false with 3, while the stars in row 1
  // give false with 0.
  const IntCase ints[] = {
      {0, 1, 12, true}, {0, 2, 31, true}, {1, 1, -5, true},  {1, 2, 16, true},  {2, 1, 12, true},
      {2, 2, 0, true},  {3, 2, 0, true},  {1, 0, 0, false},  {-1, 0, 3, false}, {4, 0, 3, false},
      {0, 3, 3, false}, {0, -1, 3, false},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    // 99 is expected in no case, so a getter that leaves its output untouched is noticed.
    int32_t value = 99;
    EXPECT_EQ(table.GetInteger(c.row, c.column, value), c.found);
    EXPECT_EQ(value, c.value);
  }
  float value = 0;
  EXPECT_TRUE(table.GetFloat(3, CExoString("Value"), value));
  EXPECT_EQ(value, 2.5f);
  EXPECT_FALSE(table.GetFloat(1, 0, value));
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(table.GetFloat(9, 0, value));
  EXPECT_EQ(value, 3.5f);
  int32_t integer = 0;
  EXPECT_FALSE(table.GetInteger(9, CExoString("Value"), integer));
  EXPECT_EQ(integer, 3);

  // A loaded table holds one demand; unloading gives it back and empties the table.
  EXPECT_EQ(table.m_pRes->GetDemands(), 1);
  table.Unload();
  EXPECT_EQ(table.m_pRes->GetDemands(), 0);
  // Unloading drops the default as well, so the text is now empty and not 3.5.
  EXPECT_FALSE(table.GetString(0, 0, text));
  EXPECT_EQ(text, CExoString(""));
  EXPECT_EQ(table.m_nNumRows, 0);
}

TEST_F(RuleTable, RefusesBadTables) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"other version", "2DA V2.1\nA\n0 x\n"},
      {"tab in the header", "2DA\tV2.0\nA\n0 x\n"},
      {"no header", "A B\n0 x y\n"},
      {"short", "2DA"},
      {"no column line", "2DA V2.0\n\n  \n"},
      {"only a default line", "2DA V2.0\nDEFAULT: 1\n"},
      // 200000 columns by 3000000 rows cannot be held; refused before anything is allocated.
      {"too large", "2DA V2.0\n" + [] {
         // The text takes only about 6.4 million bytes, but it asks for 200000 * 3000000 =
         // 600000000000 cells, more than 32 bits can count.
         std::string columns;
         for (int i = 0; i < 200000; ++i) columns += "c ";
         std::string rows;
         for (int i = 0; i < 3000000; ++i) rows += "r\n";
         return columns + "\n" + rows;
       }()},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "bad" + std::to_string(n++);
    WriteTable(name, c.text);
    C2DA table{CResRef(name.c_str())};
    EXPECT_FALSE(table.Load());
    EXPECT_FALSE(table.m_bLoaded);
    // The resource pointer may be null after a failed load, so it is tested first. Where there is
    // one, Load must have given its demand back.
    if (table.m_pRes) {
        EXPECT_EQ(table.m_pRes->GetDemands(), 0);
    }
    // The outputs start as x and 5 to show that the getters clear them even on a table that never
    // loaded.
    CExoString text("x");
    EXPECT_FALSE(table.GetString(0, 0, text));
    EXPECT_EQ(text, CExoString(""));
    int32_t value = 5;
    EXPECT_FALSE(table.GetInteger(0, 0, value));
    EXPECT_EQ(value, 0);
  }
  // No file of this name was written, so here the load fails at finding the table and not at
  // parsing it.
  C2DA missing{CResRef("nosuchtable")};
  EXPECT_FALSE(missing.Load());
}

}  // namespace
