#include "exobase/krnamegen.h"

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exobase/exoresman.h"
#include "exobase/resltr.h"
#include "plat/sys/random.h"
#include "support/exobasefixture.h"
#include "support/mediabuilders.h"

namespace {

using support::LtrWriter;

constexpr int kStart = 0, kMiddle = 1, kEnd = 2;

int Letter(char c) {
  if (c == '\'') return 26;
  if (c == '-') return 27;
  return c - 'a';
}

// A table whose only name is the four letters given: three start letters, then the end
// table after the second and third letter gives the fourth.
std::vector<uint8_t> FixedNameTable(const std::string& four) {
  LtrWriter ltr(28);
  ltr.ForceSingle(kStart, Letter(four[0]));
  ltr.ForcePair(kStart, Letter(four[0]), Letter(four[1]));
  ltr.ForceTriple(kStart, Letter(four[0]), Letter(four[1]), Letter(four[2]));
  ltr.ForceTriple(kEnd, Letter(four[1]), Letter(four[2]), Letter(four[3]));
  return ltr.Bytes();
}

class NameGenTest : public krtest::ExoBaseTest {
 protected:
  void SetUp() override {
    ExoBaseTest::SetUp();
    AddFolderAlias("NAMES", "names");
    plat::sys::CrtSrand(12345);
  }
  void TearDown() override {
    manager.reset();
    ExoBaseTest::TearDown();
  }
  void Write(const std::string& file, const std::vector<uint8_t>& bytes) {
    temp.WriteFile("names/" + file, bytes);
  }
  void Write(const std::string& file, const std::string& text) { temp.WriteFile("names/" + file, text); }
  void StartManager() {
    manager = std::make_unique<CExoResMan>();
    ASSERT_TRUE(manager->AddResourceDirectory(CExoString("NAMES:")));
  }
  void WriteRaceTables() {
    Write("racialtypes.2da",
          "2DA V2.0\n\n"
          "   Label NameGenTableA NameGenTableB\n"
          "0  Dwarf dwarf ****\n"
          "1  Elf **** elf\n"
          "2  Gnome **** ****\n"
          "3  Lost nosuch ****\n"
          "4  HalfElf halfelf elf\n");
    Write("dwarff.ltr", FixedNameTable("dwaf"));
    Write("dwarfm.ltr", FixedNameTable("dwam"));
    Write("elfm.ltr", FixedNameTable("elfm"));
    Write("elfl.ltr", FixedNameTable("elfl"));
    Write("halfelfl.ltr", FixedNameTable("hale"));
    Write("gnomem.ltr", FixedNameTable("gnom"));
    Write("humanm.ltr", FixedNameTable("huma"));
    Write("familiar.ltr", FixedNameTable("fami"));
    Write("animal.ltr", FixedNameTable("anim"));
  }
  std::string Name(int race, int kind) {
    CKRNameGen generator;
    return generator.GetRandomName(race, kind).Text();
  }

  std::unique_ptr<CExoResMan> manager;
};

TEST_F(NameGenTest, TableChoicePerRaceAndKind) {
  WriteRaceTables();
  StartManager();
  struct Case {
    int race;
    int kind;
    const char* name;
  } cases[] = {
      {0, 1, "Dwaf"},   // column A
      {0, 0, "Dwam"},
      {1, 0, "Elfm"},   // column B alone moves to A
      {2, 0, "Gnom"},   // both empty: the race's own name
      {6, 0, "Huma"},   // no row: the race's own name
      {-2, 7, "Fami"},  // familiars and animals ignore the kind
      {-1, 0, "Anim"},
      {3, 0, ""},       // the named table does not exist
      {99, 0, ""},      // no row and no name of its own
      {0, 3, ""},       // unknown kind
      {0, -1, ""},
  };
  CKRNameGen shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "race " << c.race << " kind " << c.kind);
    EXPECT_EQ(Name(c.race, c.kind), c.name);
    EXPECT_EQ(std::string(shared.GetRandomName(c.race, c.kind).Text()), c.name);
    EXPECT_EQ(std::string(shared.GetRandomName(c.race, c.kind).Text()), c.name);  // table kept
  }
}

// The first value of the 15-bit sequence after seeding, computed here from its definition.
int FirstRand(uint32_t seed) {
  const uint32_t state = seed * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

TEST_F(NameGenTest, BothColumnsChooseByParity) {
  WriteRaceTables();
  StartManager();
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    plat::sys::CrtSrand(seed);
    const char* expected = (FirstRand(seed) & 1) != 0 ? "Hale" : "Elfl";
    EXPECT_EQ(Name(4, 2), expected) << seed;
  }
}

TEST_F(NameGenTest, MissingRaceTableUsesTheRaceName) {
  Write("dwarfm.ltr", FixedNameTable("dwam"));
  StartManager();
  EXPECT_EQ(Name(0, 0), "Dwam");
}

TEST_F(NameGenTest, FilterRejectsNamesInAnyCase) {
  // After "or" the end table gives 'k' below 0.5 and 'n' above: "Bork" or "Born".
  LtrWriter ltr(28);
  ltr.ForceSingle(kStart, Letter('b'));
  ltr.ForcePair(kStart, Letter('b'), Letter('o'));
  ltr.ForceTriple(kStart, Letter('b'), Letter('o'), Letter('r'));
  ltr.SetTriple(kEnd, Letter('o'), Letter('r'), Letter('k'), 0.5f);
  ltr.ForceTriple(kEnd, Letter('o'), Letter('r'), Letter('n'));
  Write("familiar.ltr", ltr.Bytes());
  Write("namefilter.2da", "2DA V2.0\n\n   Name Other\n0 **** x\n1 bORN y\n");
  StartManager();
  CKRNameGen generator;
  for (int i = 0; i < 30; ++i) EXPECT_EQ(std::string(generator.GetRandomName(-2, 0).Text()), "Bork");
}

TEST_F(NameGenTest, UnmakeableNamesGiveTheEmptyString) {
  Write("familiar.ltr", FixedNameTable("fami"));
  Write("namefilter.2da", "2DA V2.0\n\n   Name\n0 FAMI\n");
  LtrWriter never(28);  // every table 0: no letter for any fraction
  Write("animal.ltr", never.Bytes());
  LtrWriter growing(28);  // "aaa" then 'a' for ever: every name reaches the length limit
  growing.ForceSingle(kStart, 0);
  growing.ForcePair(kStart, 0, 0);
  growing.ForceTriple(kStart, 0, 0, 0);
  growing.ForceTriple(kMiddle, 0, 0, 0);
  Write("dwarfm.ltr", growing.Bytes());
  Write("elfm.ltr", LtrWriter(0).Bytes());
  LtrWriter wide(30);  // letters past the hyphen have no character
  wide.ForceSingle(kStart, 28);
  Write("gnomem.ltr", wide.Bytes());
  StartManager();
  EXPECT_EQ(Name(-2, 0), "");
  EXPECT_EQ(Name(-1, 0), "");
  EXPECT_EQ(Name(0, 0), "");
  EXPECT_EQ(Name(1, 0), "");
  EXPECT_EQ(Name(2, 0), "");
}

TEST_F(NameGenTest, GeneratedNamesHaveTheirShape) {
  // Every table spreads evenly over the 28 letters.
  LtrWriter ltr(28);
  for (int kind = 0; kind < 3; ++kind) {
    for (int i = 0; i < 28; ++i) {
      const float value = (i + 1) / 28.0f;
      ltr.SetSingle(kind, i, value);
      for (int j = 0; j < 28; ++j) {
        ltr.SetPair(kind, j, i, value);
        for (int k = 0; k < 28; ++k) ltr.SetTriple(kind, j, k, i, value);
      }
    }
  }
  Write("humanf.ltr", ltr.Bytes());
  StartManager();
  CKRNameGen generator;
  for (int i = 0; i < 100; ++i) {
    const std::string name = generator.GetRandomName(6, 1).Text();
    ASSERT_GE(name.size(), 3u);
    ASSERT_LT(name.size(), 64u);
    EXPECT_FALSE(std::islower(static_cast<unsigned char>(name[0])));
    for (size_t c = 1; c < name.size(); ++c) {
      const char ch = name[c];
      EXPECT_TRUE((ch >= 'a' && ch <= 'z') || ch == '\'' || ch == '-') << name;
    }
  }
}

TEST_F(NameGenTest, LetterTableSizeIsChecked) {
  std::vector<uint8_t> short28 = FixedNameTable("dwam");
  short28.resize(short28.size() - 1);  // part of the last float missing
  Write("dwarfm.ltr", short28);
  Write("elfm.ltr", FixedNameTable("elfm"));
  std::vector<uint8_t> badMagic = FixedNameTable("gnom");
  badMagic[5] = '2';
  Write("gnomem.ltr", badMagic);
  StartManager();
  CKRNameGen generator;
  EXPECT_FALSE(generator.LoadTable(CResRef("dwarfm")));
  EXPECT_EQ(generator.m_bLoaded, 0);
  EXPECT_FALSE(generator.LoadTable(CResRef("gnomem")));
  EXPECT_TRUE(generator.LoadTable(CResRef("elfm")));
  EXPECT_EQ(generator.m_bLoaded, 1);
  EXPECT_EQ(generator.GetRes()->GetDemands(), 1);
  EXPECT_EQ(generator.GetRes()->m_nDataLength, (3u * 28 + 3u * 28 * 28 + 3u * 28 * 28 * 28) * 4);
  generator.ReleaseTable();
  EXPECT_EQ(generator.m_bLoaded, 0);
  EXPECT_EQ(Name(0, 0), "");
}

TEST(ResLtrTest, TablesFollowTheFileOrder) {
  // N = 2: singles (start, middle, end), pairs after letter 0 then 1, triples after (0, 0),
  // (0, 1), (1, 0), (1, 1); each table 2 floats. Value v is written as float v.
  std::vector<uint8_t> bytes = {'L', 'T', 'R', ' ', 'V', '1', '.', '0', 2};
  for (int v = 0; v < 6 + 12 + 24; ++v) support::AppendF32LE(bytes, static_cast<float>(v));
  exobase_media::LetterTables tables;
  ASSERT_TRUE(exobase_media::ReadLetterTables(bytes.data(), bytes.size(), tables));
  EXPECT_EQ(tables.letterCount, 2);
  EXPECT_EQ(tables.singles[kMiddle], (std::vector<float>{2, 3}));
  EXPECT_EQ(tables.singles[kEnd], (std::vector<float>{4, 5}));
  // Pair start after letter 1 comes after the three pair tables of letter 0.
  EXPECT_EQ(tables.pairs[kStart], (std::vector<float>{6, 7, 12, 13}));
  EXPECT_EQ(tables.pairs[kEnd], (std::vector<float>{10, 11, 16, 17}));
  // Triple end after (0, 1): the second block of three, its third table.
  EXPECT_EQ(tables.triples[kEnd][(0 * 2 + 1) * 2], 18 + 6 + 4);
  EXPECT_EQ(tables.triples[kMiddle][(1 * 2 + 1) * 2 + 1], 18 + 18 + 2 + 1);

  LtrWriter writer(2);
  EXPECT_EQ(writer.Bytes().size(), bytes.size());
  bytes.pop_back();
  EXPECT_FALSE(exobase_media::ReadLetterTables(bytes.data(), bytes.size(), tables));
  const uint8_t empty[] = {'L', 'T', 'R', ' ', 'V', '1', '.', '0', 0};
  EXPECT_TRUE(exobase_media::ReadLetterTables(empty, sizeof(empty), tables));
  EXPECT_FALSE(exobase_media::ReadLetterTables(empty, 8, tables));
}

}  // namespace
