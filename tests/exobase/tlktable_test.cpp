// Talk tables: opening pairs (resource first, optional feminine file), fetches over flags, genders,
// the custom bit and bad references, and localized strings falling back to the table.
#include "exobase/tlktable.h"

#include <gtest/gtest.h>

#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

using krtest::TlkEntryContent;
using krtest::TlkFileContent;

// Builds four entries whose index is their string reference. The prefix tells which file answered
// a fetch. Flag bit 0x1 announces text, 0x2 a sound and 0x4 a sound length, so entry 0 carries all
// three and entry 2 just a sound.
TlkFileContent Table(const std::string& version, const std::string& prefix, uint32_t language = 0) {
  TlkFileContent content;
  content.version = version;
  content.languageId = language;
  content.entries = {
      {0x7, prefix + "zero", "snd_zero", 1.5f},
      {0x1, prefix + "one", "", 0.0f},
      {0x2, "", "onlysound", 0.0f},
      {0x1, "", "", 0.0f},  // text flag with length 0
  };
  return content;
}

class TalkTable : public ::testing::Test {
 protected:
  // Maps HD0 to the data folder, so that "HD0:dialog" finds the files written there.
  void SetUp() override {
    data = folder.MakeSubfolder("data");
    services.AddFolderAlias("HD0", data);
  }

  // folder must stay declared before services, which is built from it; members are constructed in
  // this order and destroyed in reverse.
  krtest::ScratchFolder folder;
  krtest::BaseServices services{folder};
  std::string data;
};

TEST_F(TalkTable, FetchesOverFlagsGendersAndTheCustomBit) {
  const TlkFileContent masculine = Table("V3.0", "m-", 3), feminine = Table("V3.0", "f-");
  ASSERT_TRUE(krtest::WriteTlkPair(data, "dialog", masculine, &feminine));
  TlkFileContent custom = Table("V3.1", "c-");  // 36-byte entries, no sound lengths
  // Two entries remain, so custom index 1 exists and index 5 lies outside.
  custom.entries.resize(2);
  ASSERT_TRUE(krtest::WriteTlkPair(data, "custom", custom, nullptr));

  CTlkTable table;
  ASSERT_TRUE(table.OpenFile(CExoString("HD0:dialog")));
  // The language comes from the masculine file; the feminine one was written with 0.
  EXPECT_EQ(table.GetLanguageID(), 3u);

  struct Case {
    const char* name;
    bool openCustom;
    uint8_t gender;
    // Bit 0x01000000 selects the custom table and the bits below it are the index. 16777316 is
    // that bit plus 100, and without a custom table the whole decimal number appears in the
    // BadStrRef text.
    uint32_t strRef;
    bool result;
    std::string text;
    std::string sound;
    float length;
    // Fetch may change the gender: a reference missing from the feminine table sets it to 0 and
    // tries the masculine one. In the row with reference 100 that fails as well, and the gender
    // still stays 0.
    uint8_t genderAfter;
  };
  const Case cases[] = {
      {"text, sound and length", false, 0, 0, true, "m-zero", "snd_zero", 1.5f, 0},
      {"feminine file", false, 1, 1, true, "f-one", "", 0.0f, 1},
      {"sound only", false, 0, 2, true, "", "onlysound", 0.0f, 0},
      {"text flag without text", false, 0, 3, false, "", "", 0.0f, 0},
      {"none", false, 0, 0xFFFFFFFF, true, "", "", 9.0f, 0},
      {"gender above 1", false, 2, 0, true, "", "", 9.0f, 2},
      {"outside the table", false, 0, 4, false, "unchanged", "unchanged", 9.0f, 0},
      {"outside the feminine table falls back", false, 1, 100, false, "unchanged", "unchanged", 9.0f, 0},
      {"custom without a custom table", false, 0, 16777316, true, "BadStrRef(16777316)", "unchanged", 9.0f, 0},
      {"custom table, short entries", true, 0, 0x01000000, true, "c-zero", "snd_zero", 0.0f, 0},
      {"custom feminine is the masculine file", true, 1, 0x01000001, true, "c-one", "", 0.0f, 1},
      {"custom index past the custom table", true, 0, 0x01000005, false, "unchanged", "unchanged", 9.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.openCustom) {
      ASSERT_TRUE(table.OpenCustomFile(CExoString("HD0:custom")));
    } else {
      // Closing for each row that wants no custom table keeps the rows independent of their order.
      // The first row does this with none open.
      table.CloseCustomFile();
    }
    table.CurrentGender = c.gender;
    TlkString_st result;
    // The markers show which fields Fetch wrote. 0xFFFFFFFF succeeds and empties text and sound
    // but leaves the length at 9, an index outside the table touches nothing, and a text flag with
    // length 0 fails after clearing all three.
    result.Text = CExoString("unchanged");
    result.SoundResRef = CResRef("unchanged");
    result.SoundLength = 9.0f;
    EXPECT_EQ(table.Fetch(c.strRef, result), c.result);
    EXPECT_EQ(result.Text, CExoString(c.text.c_str()));
    EXPECT_EQ(CExoString(result.SoundResRef), CExoString(c.sound.c_str()));
    EXPECT_EQ(result.SoundLength, c.length);
    EXPECT_EQ(table.CurrentGender, c.genderAfter);
  }
}

TEST_F(TalkTable, FeminineFetchOfAMissingEntryReadsTheMasculineText) {
  TlkFileContent masculine = Table("V3.0", "m-"), feminine = Table("V3.0", "f-");
  // Leaves the feminine file with entry 0 alone, so reference 1 has to come from the masculine
  // file.
  feminine.entries.resize(1);
  ASSERT_TRUE(krtest::WriteTlkPair(data, "dialog", masculine, &feminine));
  CTlkTable table;
  ASSERT_TRUE(table.OpenFile(CExoString("HD0:dialog")));
  table.CurrentGender = 1;
  TlkString_st result;
  EXPECT_TRUE(table.Fetch(1, result));
  EXPECT_EQ(result.Text, CExoString("m-one"));
  EXPECT_EQ(table.CurrentGender, 0);
}

TEST_F(TalkTable, OpeningPairs) {
  CTlkTable table;
  EXPECT_FALSE(table.OpenFile(CExoString("HD0:dialog")));  // nothing there
  EXPECT_EQ(table.GetLanguageID(), 0u);

  // A bad masculine header fails; a bad feminine header closes the whole pair.
  TlkFileContent bad = Table("V3.0", "b-");
  bad.signature = "TLX ";
  const TlkFileContent good = Table("V3.0", "g-", 4);
  ASSERT_TRUE(krtest::WriteTlkPair(data, "badmale", bad, nullptr));
  EXPECT_FALSE(table.OpenFile(CExoString("HD0:badmale")));
  ASSERT_TRUE(krtest::WriteTlkPair(data, "badfemale", good, &bad));
  // The masculine half is valid with language 4, yet the language reads 0 and the fetch below
  // fails, so no half-open pair is left behind.
  EXPECT_FALSE(table.OpenFile(CExoString("HD0:badfemale")));
  EXPECT_EQ(table.GetLanguageID(), 0u);
  TlkString_st result;
  EXPECT_FALSE(table.Fetch(0, result));
  // Five bytes end inside the version field, before a full header.
  ASSERT_TRUE(krtest::WriteBytesToFile(data + "/short.tlk", {'T', 'L', 'K', ' ', 'V'}));
  EXPECT_FALSE(table.OpenFile(CExoString("HD0:short")));

  // Without a feminine file, slot 1 is the masculine file.
  ASSERT_TRUE(krtest::WriteTlkPair(data, "dialog", good, nullptr));
  // The same object opens normally after the failures above.
  ASSERT_TRUE(table.OpenFile(CExoString("HD0:dialog")));
  EXPECT_EQ(table.GetLanguageID(), 4u);
  table.CurrentGender = 1;
  EXPECT_TRUE(table.Fetch(1, result));
  EXPECT_EQ(result.Text, CExoString("g-one"));
  // The gender stays 1 because slot 1 answered by itself; no fallback took place.
  EXPECT_EQ(table.CurrentGender, 1);
}

TEST_F(TalkTable, ATalkTableFoundByTheResourceManagerWins) {
  // override is a keyword just in certain positions, so it is a valid variable name here.
  const std::string override = folder.MakeSubfolder("override");
  ASSERT_TRUE(krtest::WriteTlkPair(data, "dialog", Table("V3.0", "alias-"), nullptr));
  ASSERT_TRUE(krtest::WriteTlkPair(override, "dialog", Table("V3.0", "override-"), nullptr));
  ASSERT_TRUE(services.AddResourceFolder("OVERRIDE", override));
  CTlkTable table;
  ASSERT_TRUE(table.OpenFile(CExoString("HD0:dialog")));
  TlkString_st result;
  EXPECT_TRUE(table.Fetch(1, result));
  // The file under HD0 exists and would open too, so the prefix is what proves that the resource
  // was chosen.
  EXPECT_EQ(result.Text, CExoString("override-one"));
}

// Entry counts, offsets and lengths that point outside the file fail without reading past it.
TEST_F(TalkTable, RefusesReferencesOutsideTheFile) {
  TlkFileContent content = Table("V3.0", "x-");
  content.entries[1].rawTextPlacement = true;
  content.entries[1].rawTextOffset = 2;
  content.entries[1].rawTextLength = 0x7FFFFFF0;  // starts inside, runs far past the end
  content.entries[2] = {0x1, "", "", 0, true, 0xFFFFFF00, 4};  // starts past the end
  content.overrideEntryCount = true;
  content.entryCount = 0x10000000;  // claims far more entries than the file holds
  ASSERT_TRUE(krtest::WriteTlkPair(data, "broken", content, nullptr));
  CTlkTable table;
  // Opening succeeds despite the false count; bad references are caught one by one when fetched.
  ASSERT_TRUE(table.OpenFile(CExoString("HD0:broken")));
  // 1 has the overlong text and 2 the offset past the end. 4 and 0x00FFFFF0 lie below the claimed
  // count but beyond the entries really written, so checking against the count alone would let
  // them through.
  const uint32_t refs[] = {1, 2, 4, 0x00FFFFF0};
  for (uint32_t strRef : refs) {
    SCOPED_TRACE(strRef);
    TlkString_st result;
    EXPECT_FALSE(table.Fetch(strRef, result));
    EXPECT_TRUE(result.Text.IsEmpty());
  }
  TlkString_st result;
  // One broken entry does not spoil the others in the same table.
  EXPECT_TRUE(table.Fetch(0, result));
  EXPECT_EQ(result.Text, CExoString("x-zero"));
}

TEST_F(TalkTable, LocalizedStringsFallBackToTheTable) {
  ASSERT_TRUE(krtest::WriteTlkPair(data, "dialog", Table("V3.0", "m-"), nullptr));
  CExoLocString name;
  name.StrRef = 1;
  CExoString text;
  {
    // name is never handed this table; the lookup finds it while it exists, which is why the scope
    // matters.
    CTlkTable table;
    ASSERT_TRUE(table.OpenFile(CExoString("HD0:dialog")));
    table.CurrentGender = 1;
    EXPECT_TRUE(name.GetText(1, text, 0));
    EXPECT_EQ(text, CExoString("m-one"));
    EXPECT_EQ(table.CurrentGender, 0);  // set by the lookup
    name.StrRef = 4;  // outside the table: the lookup fails and the text stays
    text = CExoString("kept");
    EXPECT_FALSE(name.GetText(1, text, 0));
    EXPECT_EQ(text, CExoString("kept"));
  }
  // The table removed itself when it went away.
  name.StrRef = 1;
  // The same reference worked inside the block, so the table's absence is what makes it fail.
  EXPECT_FALSE(name.GetText(1, text, 0));
}

}  // namespace
