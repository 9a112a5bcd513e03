// Building and writing GFF files: exact bytes of small files, round trips, block moves and
// compaction, list handles, extending a read file, and a failing write that keeps the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "exobase/reshelper.h"
#include "exobase/gffreplacedfiles_internal.h"
#include "exobase/resgff_internal.h"
#include "support/gffbenchtree.h"
#include "support/gffimage.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

using krtest::GetU32;
using krtest::GffFromBytes;
using krtest::ReadHostFile;

// A localized string with one text in language 0 and one for gender 1 in `secondLanguage`.
CExoLocString TwoTexts(uint32_t strRef, const std::string& first, int secondLanguage, const std::string& second) {
  CExoLocString loc;
  loc.StrRef = strRef;
  loc.AddString(0, CExoString(first.c_str()));
  loc.AddString(secondLanguage, CExoString(second.c_str()), 1);
  return loc;
}

// Expects what TwoTexts put in.
void ExpectTwoTexts(const CExoLocString& loc, uint32_t strRef, const std::string& first, int secondLanguage,
                    const std::string& second) {
  EXPECT_EQ(loc.StrRef, strRef);
  CExoString text;
  EXPECT_TRUE(loc.GetString(0, text));
  EXPECT_EQ(text, CExoString(first.c_str()));
  EXPECT_TRUE(loc.GetString(secondLanguage, text, 1));
  EXPECT_EQ(text, CExoString(second.c_str()));
}

class GffWriter : public ::testing::Test {
 protected:
  void TearDown() override { gff::SetWriteLimitHookForTesting(nullptr); }

  std::string WindowsPath(const std::string& name) const { return folder.Path() + "\\" + name; }
  std::string HostPath(const std::string& name) const { return folder.HostPath() + "/" + name; }

  // Writes the GFF to a file in the scratch folder and returns the file's bytes.
  std::vector<uint8_t> WriteAndRead(CResGFF& gff, const std::string& name = "out.utc") {
    EXPECT_TRUE(gff.WriteFile(WindowsPath(name).c_str()));
    return ReadHostFile(HostPath(name));
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.HostPath()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  krtest::ScratchFolder folder;
  krtest::BaseServices services{folder};
};

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) krtest::AppendU32(out, w);
  return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<uint8_t> Label(const char* text) {
  std::vector<uint8_t> out(16, 0);
  std::memcpy(out.data(), text, std::strlen(text));
  return out;
}

const std::vector<uint8_t> kUtcV32 = {'U', 'T', 'C', ' ', 'V', '3', '.', '2'};

TEST_F(GffWriter, WritesAnEmptyFileAsHeaderAndOneStruct) {
  CResGFF gff;
  CResStruct top;
  ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V2.0"));
  EXPECT_EQ(top.m_nStructIndex, 0u);
  const std::vector<uint8_t> expected =
      Concat({kUtcV32, Words({56, 1, 68, 0, 68, 0, 68, 0, 68, 0, 68, 0}), Words({0xFFFFFFFF, 0xFFFFFFFF, 0})});
  EXPECT_EQ(WriteAndRead(gff), expected);
}

TEST_F(GffWriter, OneFieldUsesTheStructDataAndTwoFieldsABlock) {
  CResGFF gff;
  CResStruct top;
  ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
  ASSERT_TRUE(gff.SetByte(&top, 7, "A"));
  const std::vector<uint8_t> one = Concat({kUtcV32, Words({56, 1, 68, 1, 80, 1, 96, 0, 96, 0, 96, 0}),
                                           Words({0xFFFFFFFF, 0, 1}), Words({0, 0, 7}), Label("A")});
  EXPECT_EQ(WriteAndRead(gff), one);

  ASSERT_TRUE(gff.SetShort(&top, -2, "B"));
  const std::vector<uint8_t> two =
      Concat({kUtcV32, Words({56, 1, 68, 2, 92, 2, 124, 0, 124, 8, 132, 0}), Words({0xFFFFFFFF, 0, 2}),
              Words({0, 0, 7, 3, 1, 0xFFFFFFFE}), Label("A"), Label("B"), Words({0, 1})});
  EXPECT_EQ(WriteAndRead(gff), two);
}

TEST_F(GffWriter, LaysOutValuesListsAndLowerCasedResRefs) {
  CResGFF gff;
  CResStruct top, element;
  CResList list;
  ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
  ASSERT_TRUE(gff.SetResRef(&top, CResRef("Door_A"), "R"));
  ASSERT_TRUE(gff.AddList(&list, &top, "L"));
  ASSERT_TRUE(gff.AddListElement(&element, &list, 5));
  const std::vector<uint8_t> bytes = WriteAndRead(gff);
  const std::vector<uint8_t> expected =
      Concat({kUtcV32, Words({56, 2, 80, 2, 104, 2, 136, 7, 143, 8, 151, 8}),
              Words({0xFFFFFFFF, 0, 2, 5, 0xFFFFFFFF, 0}), Words({11, 0, 0, 15, 1, 0}), Label("R"), Label("L"),
              {6, 'd', 'o', 'o', 'r', '_', 'a'}, Words({0, 1}), Words({1, 1})});
  EXPECT_EQ(bytes, expected);
}

TEST_F(GffWriter, RoundTripsEveryFieldType) {
  CResGFF gff;
  CResStruct top, child, element;
  CResList list;
  ASSERT_TRUE(gff.CreateFile(&top, "UTI ", "V3.2"));
  CExoLocString loc;
  loc.StrRef = 1234;
  loc.AddString(0, CExoString("Sword"));
  loc.AddString(2, CExoString("Epee"), 1);
  const uint8_t blob[] = {0, 1, 2, 250};
  ASSERT_TRUE(gff.SetByte(&top, 200, "Byte"));
  ASSERT_TRUE(gff.SetWord(&top, 60000, "Word"));
  ASSERT_TRUE(gff.SetShort(&top, -300, "Short"));
  ASSERT_TRUE(gff.SetDword(&top, 0xFEDCBA98, "Dword"));
  ASSERT_TRUE(gff.SetInt(&top, -70000, "Int"));
  ASSERT_TRUE(gff.SetFloat(&top, -1.25f, "Float"));
  ASSERT_TRUE(gff.SetString(&top, CExoString("text with spaces"), "String"));
  ASSERT_TRUE(gff.SetString(&top, CExoString(), "Empty"));
  ASSERT_TRUE(gff.SetResRef(&top, CResRef("ABCDEFGHIJKLMNOP"), "ResRef"));
  ASSERT_TRUE(gff.SetLocString(&top, loc, "Loc"));
  ASSERT_TRUE(gff.SetData(&top, blob, sizeof blob, "Blob"));
  ASSERT_TRUE(gff.AddStruct(&child, &top, "Child", 77));
  ASSERT_TRUE(gff.SetByte(&child, 1, "Inner"));
  ASSERT_TRUE(gff.AddList(&list, &top, "List"));
  ASSERT_TRUE(gff.AddListElement(&element, &list, 3));
  ASSERT_TRUE(gff.SetInt(&element, 42, "InList"));

  GffFromBytes file(WriteAndRead(gff));
  ASSERT_TRUE(file.Loaded());
  CResGFF& read = file.Gff();
  read.GetTopLevelStruct(&top);
  bool found;
  EXPECT_EQ(read.GetByte(&top, "Byte", found), 200);
  EXPECT_EQ(read.GetWord(&top, "Word", found), 60000);
  EXPECT_EQ(read.GetShort(&top, "Short", found), -300);
  EXPECT_EQ(read.GetDword(&top, "Dword", found), 0xFEDCBA98u);
  EXPECT_EQ(read.GetInt(&top, "Int", found), -70000);
  EXPECT_EQ(read.GetFloat(&top, "Float", found), -1.25f);
  EXPECT_EQ(read.GetString(&top, "String", found), CExoString("text with spaces"));
  EXPECT_EQ(read.GetString(&top, "Empty", found, CExoString("x")), CExoString());
  EXPECT_TRUE(found);
  EXPECT_EQ(CExoString(read.GetResRef(&top, "ResRef", found)), CExoString("abcdefghijklmnop"));
  const CExoLocString readLoc = read.GetLocString(&top, "Loc", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(readLoc.StrRef, 1234u);
  CExoString text;
  EXPECT_TRUE(readLoc.GetString(0, text));
  EXPECT_EQ(text, CExoString("Sword"));
  EXPECT_TRUE(readLoc.GetString(2, text, 1));
  EXPECT_EQ(text, CExoString("Epee"));
  uint8_t readBlob[4] = {};
  read.GetData(&top, readBlob, 4, "Blob", found, nullptr);
  EXPECT_TRUE(found);
  EXPECT_EQ(std::memcmp(readBlob, blob, 4), 0);
  ASSERT_TRUE(read.GetStruct(&child, &top, "Child"));
  EXPECT_EQ(read.GetStructID(&child), 77u);
  EXPECT_EQ(read.GetByte(&child, "Inner", found), 1);
  ASSERT_TRUE(read.GetList(&list, &top, "List"));
  ASSERT_EQ(read.GetListCount(&list), 1u);
  ASSERT_TRUE(read.GetListElement(&element, &list, 0));
  EXPECT_EQ(read.GetStructID(&element), 3u);
  EXPECT_EQ(read.GetInt(&element, "InList", found), 42);
}

// Values of every length up to past the inline copies' largest, in field data that grows on the way.
TEST_F(GffWriter, KeepsTheBytesOfValuesOfEveryShortLength) {
  constexpr uint32_t kLongest = 40, kRounds = 3;
  auto text = [](uint32_t length, uint32_t seed) {
    std::string out;
    for (uint32_t n = 0; n < length; ++n) out += static_cast<char>('a' + (n * 7 + seed) % 26);
    return out;
  };
  CResGFF gff;
  CResStruct top, element;
  CResList list;
  ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
  ASSERT_TRUE(gff.AddList(&list, &top, "L"));
  uint64_t fieldData = 0;
  for (uint32_t round = 0; round < kRounds; ++round) {
    for (uint32_t length = 0; length <= kLongest; ++length) {
      const std::string value = text(length, round);
      ASSERT_TRUE(gff.AddListElement(&element, &list, length));
      ASSERT_TRUE(gff.SetData(&element, value.data(), length, "D"));
      ASSERT_TRUE(gff.SetString(&element, CExoString(value.c_str()), "S"));
      ASSERT_TRUE(gff.SetLocString(&element, TwoTexts(length, value, 3, text(kLongest - length, round + 1)), "Loc"));
      ASSERT_TRUE(gff.SetResRef(&element, CResRef(value.substr(0, length % 17).c_str()), "R"));
      fieldData += (4 + length) + (4 + length) + (12 + 16 + kLongest) + (1 + length % 17);
    }
  }
  const std::vector<uint8_t> bytes = WriteAndRead(gff);
  EXPECT_EQ(GetU32(bytes, krtest::GffImage::kFieldDataSize), fieldData);
  GffFromBytes file(bytes);
  ASSERT_TRUE(file.Loaded());
  CResGFF& read = file.Gff();
  read.GetTopLevelStruct(&top);
  ASSERT_TRUE(read.GetList(&list, &top, "L"));
  for (uint32_t round = 0; round < kRounds; ++round) {
    for (uint32_t length = 0; length <= kLongest; ++length) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", length " << length);
      const std::string value = text(length, round);
      ASSERT_TRUE(read.GetListElement(&element, &list, round * (kLongest + 1) + length));
      bool found;
      ASSERT_EQ(read.GetDataLength(&element, "D", found), length);
      std::vector<char> data(kLongest + 1, 0);
      read.GetData(&element, data.data(), kLongest, "D", found, nullptr);
      EXPECT_EQ(std::string(data.data(), length), value);
      EXPECT_EQ(read.GetString(&element, "S", found), CExoString(value.c_str()));
      ExpectTwoTexts(read.GetLocString(&element, "Loc", found), length, value, 3, text(kLongest - length, round + 1));
      EXPECT_EQ(CExoString(read.GetResRef(&element, "R", found)),
                CExoString(value.substr(0, length % 17).c_str()));
    }
  }
}

// A localized string's entries are copied one by one; one too long for the inline copies, after a
// short one was copied, leaves the whole string to the checked path.
TEST_F(GffWriter, LocalizedStringsWithALongLaterEntryReadBack) {
  const struct {
    uint32_t first, second;
  } kCases[] = {{3, 65}, {64, 64}, {0, 200}, {65, 2}};
  CResGFF gff;
  CResStruct top, element;
  CResList list;
  ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
  ASSERT_TRUE(gff.AddList(&list, &top, "L"));
  uint64_t fieldData = 0;
  for (const auto& c : kCases) {
    ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
    ASSERT_TRUE(gff.SetLocString(&element, TwoTexts(c.first, std::string(c.first, 'f'), 2, std::string(c.second, 's')),
                                 "Loc"));
    ASSERT_TRUE(gff.SetByte(&element, 1, "After"));
    fieldData += 12 + 16 + c.first + c.second;
  }
  const std::vector<uint8_t> bytes = WriteAndRead(gff);
  EXPECT_EQ(GetU32(bytes, krtest::GffImage::kFieldDataSize), fieldData);
  GffFromBytes file(bytes);
  ASSERT_TRUE(file.Loaded());
  CResGFF& read = file.Gff();
  read.GetTopLevelStruct(&top);
  ASSERT_TRUE(read.GetList(&list, &top, "L"));
  for (uint32_t n = 0; n < std::size(kCases); ++n) {
    SCOPED_TRACE(testing::Message() << "case " << n);
    ASSERT_TRUE(read.GetListElement(&element, &list, n));
    bool found;
    ExpectTwoTexts(read.GetLocString(&element, "Loc", found), kCases[n].first, std::string(kCases[n].first, 'f'), 2,
                   std::string(kCases[n].second, 's'));
    EXPECT_EQ(read.GetByte(&element, "After", found), 1);
  }
}

TEST_F(GffWriter, RepeatedLabelsAddFieldsAndShareOneLabel) {
  CResGFF gff;
  CResStruct top;
  gff.CreateFile(&top, "UTC ", "V3.2");
  ASSERT_TRUE(gff.SetInt(&top, 1, "Same"));
  ASSERT_TRUE(gff.SetInt(&top, 2, "Same"));
  EXPECT_EQ(gff.GetFieldCount(&top), 2u);
  bool found;
  EXPECT_EQ(gff.GetInt(&top, "Same", found), 1);
  const std::vector<uint8_t> bytes = WriteAndRead(gff);
  EXPECT_EQ(GetU32(bytes, 20), 2u);  // fields
  EXPECT_EQ(GetU32(bytes, 28), 1u);  // labels
}

// The empty label packs to two zero words, which the writer's empty lookups must not take for a
// label already stored: it is stored once, and both fields read back.
TEST_F(GffWriter, TheEmptyLabelIsStoredOnce) {
  CResGFF gff;
  CResStruct top;
  gff.CreateFile(&top, "UTC ", "V3.2");
  ASSERT_TRUE(gff.SetInt(&top, 1, ""));
  ASSERT_TRUE(gff.SetInt(&top, 2, ""));
  const std::string empty;
  ASSERT_TRUE(gff.SetInt(&top, 3, empty.c_str()));
  bool found;
  EXPECT_EQ(gff.GetInt(&top, "", found), 1);
  EXPECT_TRUE(found);
  const std::vector<uint8_t> bytes = WriteAndRead(gff);
  EXPECT_EQ(GetU32(bytes, 20), 3u);  // fields
  ASSERT_EQ(GetU32(bytes, 28), 1u);  // labels
  const std::vector<uint8_t> labels(bytes.begin() + GetU32(bytes, 24), bytes.begin() + GetU32(bytes, 24) + 16);
  EXPECT_EQ(labels, Label(""));
}

// The setters pack a literal label where they are called and any other label in the library: the
// two must give the same stored labels, on both sides of 8 and 16 characters.
TEST_F(GffWriter, LiteralAndBuiltLabelsShareOneLabel) {
  CResGFF gff;
  CResStruct top;
  gff.CreateFile(&top, "UTC ", "V3.2");
  ASSERT_TRUE(gff.SetByte(&top, 1, "B"));
  ASSERT_TRUE(gff.SetWord(&top, 2, "Eight_ch"));
  ASSERT_TRUE(gff.SetShort(&top, 3, "Fifteen_chars15"));
  ASSERT_TRUE(gff.SetDword(&top, 4, "Sixteen_chars_16"));
  ASSERT_TRUE(gff.SetFloat(&top, 5.0f, "Seventeen_chars17"));
  const std::string built[] = {"B", "Eight_ch", "Fifteen_chars15", "Sixteen_chars_16", "Seventeen_chars17"};
  for (const std::string& label : built) ASSERT_TRUE(gff.SetInt(&top, 6, label.c_str()));
  const std::vector<uint8_t> bytes = WriteAndRead(gff);
  EXPECT_EQ(GetU32(bytes, 20), 10u);  // fields
  ASSERT_EQ(GetU32(bytes, 28), 5u);   // labels
  const std::vector<uint8_t> labels(bytes.begin() + GetU32(bytes, 24), bytes.begin() + GetU32(bytes, 24) + 80);
  EXPECT_EQ(labels, Concat({Label("B"), Label("Eight_ch"), Label("Fifteen_chars15"), Label("Sixteen_chars_16"),
                            Label("Seventeen_chars1")}));
}

// Literal labels take the setters' inline path, where a block that must move falls back to the
// checked path; labels known only at run time take the other one. Both build the same file.
TEST_F(GffWriter, LiteralAndRuntimeLabelsBuildTheSameFile) {
  auto build = [&](auto label, const std::string& name) {
    CResGFF gff;
    CResStruct top, child, grandchild;
    gff.CreateFile(&top, "UTC ", "V3.2");
    EXPECT_TRUE(gff.SetByte(&top, 1, label("Byte")));
    EXPECT_TRUE(gff.AddStruct(&child, &top, label("Child"), 3));
    EXPECT_TRUE(gff.SetWord(&child, 2, label("Word")));
    EXPECT_TRUE(gff.SetShort(&child, -3, label("Short")));
    EXPECT_TRUE(gff.SetDword(&top, 4, label("Dword")));  // the top's block moves
    EXPECT_TRUE(gff.AddStruct(&grandchild, &child, label("Grandchild"), 4));  // the child's block moves
    EXPECT_TRUE(gff.SetInt(&grandchild, -5, label("Int")));
    EXPECT_TRUE(gff.SetFloat(&top, 6.5f, label("Float")));  // both blocks move again
    EXPECT_TRUE(gff.SetFloat(&child, 7.5f, label("Float")));
    EXPECT_TRUE(gff.SetFloat(&child, 8.5f, label("A_label_of_17_chr")));  // grows in place
    return WriteAndRead(gff, name);
  };
  std::vector<std::string> copies;
  copies.reserve(16);
  const std::vector<uint8_t> literal = build([](const char* text) { return text; }, "literal.utc");
  const std::vector<uint8_t> runtime = build(
      [&](const char* text) { return copies.emplace_back(text).c_str(); }, "runtime.utc");
  EXPECT_EQ(GetU32(literal, 20), 10u);  // fields
  EXPECT_EQ(literal, runtime);
}

// The byte setters' literal labels are packed inline, as above. Their fast path leaves a block that
// must move, a value longer than its inline copies and a localized string of many entries to the
// checked path; both paths and both kinds of label give the same file, and every value reads back.
TEST_F(GffWriter, ByteSettersBuildTheSameFileOnEveryPath) {
  const std::string longText = std::string(90, 'q') + "end";
  CExoLocString many;
  many.StrRef = 7;
  for (int32_t language = 0; language < 6; ++language)
    many.AddString(language, CExoString(("text " + std::to_string(language)).c_str()), language % 2);
  CExoLocString longLoc;
  longLoc.AddString(4, CExoString(longText.c_str()), 1);
  uint8_t blob[70];
  for (uint32_t n = 0; n < sizeof blob; ++n) blob[n] = static_cast<uint8_t>(n * 37);
  auto build = [&](auto label, const std::string& name) {
    CResGFF gff;
    CResStruct top, element, child;
    CResList list;
    gff.CreateFile(&top, "UTC ", "V3.2");
    EXPECT_TRUE(gff.AddList(&list, &top, label("List")));
    for (uint32_t n = 0; n < 3; ++n) {
      EXPECT_TRUE(gff.AddListElement(&element, &list, n));
      EXPECT_TRUE(gff.SetString(&element, CExoString("Short"), label("String")));
      EXPECT_TRUE(gff.SetString(&element, CExoString(longText.c_str()), label("LongString")));
      EXPECT_TRUE(gff.SetResRef(&element, CResRef("MixedCase_Name16"), label("ResRef")));
      EXPECT_TRUE(gff.SetData(&element, blob, 24, label("Data")));
      EXPECT_TRUE(gff.SetData(&element, blob, sizeof blob, label("LongData")));
      EXPECT_TRUE(gff.SetData(&element, nullptr, 0, label("NoData")));
      EXPECT_FALSE(gff.SetData(&element, nullptr, 1, label("NoData")));
      EXPECT_TRUE(gff.SetLocString(&element, CExoLocString(), label("NoTexts")));
      EXPECT_TRUE(gff.SetLocString(&element, many, label("ManyTexts")));
      EXPECT_TRUE(gff.SetLocString(&element, longLoc, label("LongText")));
      EXPECT_TRUE(gff.AddStruct(&child, &element, label("Child"), 1));
      EXPECT_TRUE(gff.SetResRef(&child, CResRef("inner"), label("A_label_of_17_chr")));
      EXPECT_TRUE(gff.SetString(&child, CExoString("second"), label("String")));
      EXPECT_TRUE(gff.SetLocString(&element, many, label("Moved")));  // the element's block moves
    }
    EXPECT_FALSE(gff.SetString(nullptr, CExoString("x"), label("String")));
    EXPECT_FALSE(gff.SetResRef(nullptr, CResRef("x"), label("ResRef")));
    EXPECT_FALSE(gff.SetLocString(nullptr, many, label("ManyTexts")));
    EXPECT_FALSE(gff.SetData(nullptr, blob, 1, label("Data")));
    return WriteAndRead(gff, name);
  };
  std::vector<std::string> copies;
  copies.reserve(32);
  const std::vector<uint8_t> literal = build([](const char* text) { return text; }, "literal.utc");
  const std::vector<uint8_t> runtime = build(
      [&](const char* text) { return copies.emplace_back(text).c_str(); }, "runtime.utc");
  EXPECT_EQ(literal, runtime);

  GffFromBytes file(literal);
  ASSERT_TRUE(file.Loaded());
  CResGFF& read = file.Gff();
  CResStruct top, element, child;
  CResList list;
  read.GetTopLevelStruct(&top);
  ASSERT_TRUE(read.GetList(&list, &top, "List"));
  ASSERT_EQ(read.GetListCount(&list), 3u);
  auto expectTexts = [](const CExoLocString& read, const CExoLocString& wanted) {
    EXPECT_EQ(read.StrRef, wanted.StrRef);
    ASSERT_EQ(read.GetStringCount(), wanted.GetStringCount());
    for (int32_t n = 0; n < wanted.GetStringCount(); ++n) {
      int32_t readLanguage, wantedLanguage;
      CExoString readText, wantedText;
      uint8_t readGender, wantedGender;
      ASSERT_TRUE(read.GetStringByIndex(n, readLanguage, readText, readGender));
      ASSERT_TRUE(wanted.GetStringByIndex(n, wantedLanguage, wantedText, wantedGender));
      EXPECT_EQ(readLanguage, wantedLanguage);
      EXPECT_EQ(readGender, wantedGender);
      EXPECT_EQ(readText, wantedText);
    }
  };
  for (uint32_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(testing::Message() << "element " << n);
    ASSERT_TRUE(read.GetListElement(&element, &list, n));
    bool found;
    EXPECT_EQ(read.GetString(&element, "String", found), CExoString("Short"));
    EXPECT_EQ(read.GetString(&element, "LongString", found), CExoString(longText.c_str()));
    EXPECT_EQ(CExoString(read.GetResRef(&element, "ResRef", found)), CExoString("mixedcase_name16"));
    for (const auto& [dataLabel, length] : {std::pair<const char*, uint32_t>{"Data", 24}, {"LongData", 70}}) {
      uint8_t data[sizeof blob] = {};
      EXPECT_EQ(read.GetDataLength(&element, dataLabel, found), length);
      read.GetData(&element, data, sizeof data, dataLabel, found, nullptr);
      EXPECT_EQ(std::memcmp(data, blob, length), 0);
    }
    EXPECT_EQ(read.GetDataLength(&element, "NoData", found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(read.GetFieldCount(&element), 11u);
    expectTexts(read.GetLocString(&element, "NoTexts", found), CExoLocString());
    expectTexts(read.GetLocString(&element, "ManyTexts", found), many);
    expectTexts(read.GetLocString(&element, "LongText", found), longLoc);
    expectTexts(read.GetLocString(&element, "Moved", found), many);
    ASSERT_TRUE(read.GetStruct(&child, &element, "Child"));
    EXPECT_EQ(CExoString(read.GetResRef(&child, "A_label_of_17_ch", found)), CExoString("inner"));
    EXPECT_EQ(read.GetString(&child, "String", found), CExoString("second"));
  }
}

// Blocks that must grow while another block is last move to the end; compaction at 1 % of the file
// squeezes the gaps out when writing.
TEST_F(GffWriter, MovedBlocksAreCompactedFromOnePercent) {
  struct Case {
    uint32_t dataBytes;
    uint32_t expectedFieldIndices;
  };
  const Case cases[] = {{4, 20}, {8000, 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataBytes);
    CResGFF gff;
    CResStruct top, child;
    gff.CreateFile(&top, "UTC ", "V3.2");
    const std::vector<uint8_t> data(c.dataBytes, 0x5A);
    ASSERT_TRUE(gff.AddStruct(&child, &top, "C", 1));
    ASSERT_TRUE(gff.SetData(&child, data.data(), c.dataBytes, "D"));
    ASSERT_TRUE(gff.SetByte(&top, 1, "T1"));   // top's block at 0
    ASSERT_TRUE(gff.SetByte(&child, 2, "X1"));  // child's block at 8
    ASSERT_TRUE(gff.SetByte(&top, 3, "T2"));   // top's block moves to 16, 8 bytes left behind
    const std::vector<uint8_t> bytes = WriteAndRead(gff);
    EXPECT_EQ(GetU32(bytes, 44), c.expectedFieldIndices);
    GffFromBytes file(bytes);
    ASSERT_TRUE(file.Loaded());
    file.Gff().GetTopLevelStruct(&top);
    bool found;
    EXPECT_EQ(file.Gff().GetByte(&top, "T2", found), 3);
    ASSERT_TRUE(file.Gff().GetStruct(&child, &top, "C"));
    EXPECT_EQ(file.Gff().GetByte(&child, "X1", found), 2);
    EXPECT_TRUE(found);
  }
}

TEST_F(GffWriter, AlternateGrowthMovesBlocksAndLeavesNoGapsAfterWriting) {
  CResGFF gff;
  CResStruct top, child;
  gff.CreateFile(&top, "UTC ", "V3.2");
  gff.AddStruct(&child, &top, "C", 1);
  for (int n = 0; n < 20; ++n) {
    const std::string label = "F" + std::to_string(n);
    ASSERT_TRUE(gff.SetInt(&top, n, label.c_str()));
    ASSERT_TRUE(gff.SetInt(&child, 100 + n, label.c_str()));
  }
  const std::vector<uint8_t> bytes = WriteAndRead(gff);
  EXPECT_EQ(GetU32(bytes, 44), 4u * (21 + 20));
  GffFromBytes file(bytes);
  ASSERT_TRUE(file.Loaded());
  file.Gff().GetTopLevelStruct(&top);
  ASSERT_TRUE(file.Gff().GetStruct(&child, &top, "C"));
  for (int n = 0; n < 20; ++n) {
    const std::string label = "F" + std::to_string(n);
    bool found;
    EXPECT_EQ(file.Gff().GetInt(&top, label.c_str(), found), n);
    EXPECT_EQ(file.Gff().GetInt(&child, label.c_str(), found), 100 + n);
  }
}

// Writing compacts the lists, which drops the layout's lists and what the handles remembered of
// them; lists made after that reuse the layout's list numbers. A handle from before the write must
// still append to its own list.
TEST_F(GffWriter, ListHandlesFromBeforeAWriteAppendToTheirOwnLists) {
  CResGFF gff;
  CResStruct top, element;
  CResList items, later;
  gff.CreateFile(&top, "UTC ", "V3.2");
  ASSERT_TRUE(gff.AddList(&items, &top, "Items"));
  for (uint32_t n = 0; n < 40; ++n) {
    CResList inner;
    ASSERT_TRUE(gff.AddListElement(&element, &items, n));
    ASSERT_TRUE(gff.AddList(&inner, &element, "Inner"));  // moves the items' block every time
    ASSERT_TRUE(gff.AddListElement(&element, &inner, 100 + n));
  }
  WriteAndRead(gff, "first.utc");
  ASSERT_TRUE(gff.AddList(&later, &top, "Later"));
  ASSERT_TRUE(gff.AddListElement(&element, &later, 1000));
  ASSERT_TRUE(gff.AddListElement(&element, &items, 40));
  ASSERT_TRUE(gff.AddListElement(&element, &later, 1001));
  GffFromBytes file(WriteAndRead(gff, "second.utc"));
  ASSERT_TRUE(file.Loaded());
  CResGFF& read = file.Gff();
  read.GetTopLevelStruct(&top);
  ASSERT_TRUE(read.GetList(&items, &top, "Items"));
  ASSERT_TRUE(read.GetList(&later, &top, "Later"));
  ASSERT_EQ(read.GetListCount(&items), 41u);
  ASSERT_EQ(read.GetListCount(&later), 2u);
  ASSERT_TRUE(read.GetListElement(&element, &items, 40));
  EXPECT_EQ(read.GetStructID(&element), 40u);
  ASSERT_TRUE(read.GetListElement(&element, &later, 1));
  EXPECT_EQ(read.GetStructID(&element), 1001u);
}

TEST_F(GffWriter, ListHandlesSurviveReallocation) {
  CResGFF gff;
  CResStruct top, element;
  CResList first, second;
  gff.CreateFile(&top, "GIT ", "V3.2");
  ASSERT_TRUE(gff.AddList(&first, &top, "First"));
  ASSERT_TRUE(gff.AddList(&second, &top, "Second"));
  const uint32_t kElements = 300;  // well past the initial struct and list-index capacities
  for (uint32_t n = 0; n < kElements; ++n) {
    ASSERT_TRUE(gff.AddListElement(&element, &first, n));
    ASSERT_TRUE(gff.SetDword(&element, n * 3, "V"));
    ASSERT_TRUE(gff.AddListElement(&element, &second, 1000 + n));
  }
  EXPECT_EQ(gff.GetListCount(&first), kElements);
  EXPECT_EQ(gff.GetListCount(&second), kElements);
  GffFromBytes file(WriteAndRead(gff, "out.git"));
  ASSERT_TRUE(file.Loaded());
  file.Gff().GetTopLevelStruct(&top);
  ASSERT_TRUE(file.Gff().GetList(&first, &top, "First"));
  ASSERT_TRUE(file.Gff().GetList(&second, &top, "Second"));
  ASSERT_EQ(file.Gff().GetListCount(&first), kElements);
  for (uint32_t n = 0; n < kElements; ++n) {
    bool found;
    ASSERT_TRUE(file.Gff().GetListElement(&element, &first, n));
    EXPECT_EQ(file.Gff().GetStructID(&element), n);
    EXPECT_EQ(file.Gff().GetDword(&element, "V", found), n * 3);
    ASSERT_TRUE(file.Gff().GetListElement(&element, &second, n));
    EXPECT_EQ(file.Gff().GetStructID(&element), 1000 + n);
  }
}

TEST_F(GffWriter, ExtendsAFileThatWasRead) {
  GffFromBytes source(krtest::GffImage{
      "IFO ", "V3.2", {{0xFFFFFFFF, 0, 1}}, {{5, 0, 0xFFFFFFFB}}, {"Value"}, {}, {}, {}}.Bytes());
  ASSERT_TRUE(source.Loaded());
  CResGFF& gff = source.Gff();
  CResStruct top;
  gff.GetTopLevelStruct(&top);
  ASSERT_TRUE(gff.SetByte(&top, 9, "Added"));
  bool found;
  EXPECT_EQ(gff.GetInt(&top, "Value", found), -5);  // reads now see the copies
  EXPECT_EQ(gff.GetByte(&top, "Added", found), 9);
  GffFromBytes file(WriteAndRead(gff, "module.ifo"));
  ASSERT_TRUE(file.Loaded());
  file.Gff().GetTopLevelStruct(&top);
  EXPECT_EQ(file.Gff().GetInt(&top, "Value", found), -5);
  EXPECT_TRUE(found);
  EXPECT_EQ(file.Gff().GetByte(&top, "Added", found), 9);
  EXPECT_TRUE(found);
}

TEST_F(GffWriter, CreateFileRules) {
  CResGFF gff;
  CResStruct top;
  EXPECT_FALSE(gff.CreateFile(&top, "UT", "V3.2"));
  EXPECT_FALSE(gff.CreateFile(&top, "UTC", "V3.2"));
  EXPECT_FALSE(gff.WriteFile(WindowsPath("never.utc").c_str()));  // nothing read, nothing started
  EXPECT_FALSE(gff.SetByte(&top, 1, "A"));
  ASSERT_TRUE(gff.CreateFile(&top, "UTCXY", "V1.0"));
  CResStruct second;
  ASSERT_TRUE(gff.CreateFile(&second, "ITP ", "V3.2"));
  EXPECT_EQ(second.m_nStructIndex, 1u);
  EXPECT_EQ(gff.GetStructID(&second), 0xFFFFFFFFu);
  const std::vector<uint8_t> bytes = WriteAndRead(gff);
  ASSERT_GE(bytes.size(), 56u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "ITP V3.2");
  EXPECT_EQ(GetU32(bytes, 12), 2u);
}

TEST_F(GffWriter, WritesToAnAliasFileName) {
  services.AddFolderAlias("WORKTEMP", folder.HostPath());
  CResGFF gff;
  CResStruct top;
  gff.CreateFile(&top, "UTD ", "V3.2");
  gff.SetByte(&top, 1, "A");
  ASSERT_TRUE(gff.WriteFile(CExoString("WORKTEMP:door01"), 2042));
  EXPECT_EQ(ReadHostFile(HostPath("door01.utd")).size(), 96u);
  EXPECT_FALSE(gff.WriteFile(CExoString("NOSUCHALIAS:door01"), 2042));
}

// A write that comes up short leaves the old file as it was and no temporary file behind.
TEST_F(GffWriter, AFailedWriteKeepsTheOldFile) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(krtest::WriteBytesToFile(HostPath("keep.utc"), old));
  CResGFF gff;
  CResStruct top;
  gff.CreateFile(&top, "UTC ", "V3.2");
  gff.SetString(&top, CExoString("new content"), "S");
  for (int failingWrite = 0; failingWrite < 5; ++failingWrite) {
    SCOPED_TRACE(failingWrite);
    static int s_failingWrite;
    s_failingWrite = failingWrite;
    gff::SetWriteLimitHookForTesting(
        [](int writeNumber, size_t requested) -> size_t { return writeNumber == s_failingWrite ? requested / 2 : requested; });
    EXPECT_FALSE(gff.WriteFile(WindowsPath("keep.utc").c_str()));
    EXPECT_EQ(ReadHostFile(HostPath("keep.utc")), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"keep.utc"});
  }
  gff::SetWriteLimitHookForTesting(nullptr);
  ASSERT_TRUE(gff.WriteFile(WindowsPath("keep.utc").c_str()));
  EXPECT_NE(ReadHostFile(HostPath("keep.utc")), old);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"keep.utc"});
}

// Large files replaced one after another, more of them than wait for their close at once: each save
// leaves exactly its own bytes, no temporary file, and once the replaced files are closed, no
// descriptor left open.
TEST_F(GffWriter, ReplacingLargeFilesLeavesExactlyTheNewBytes) {
  std::vector<uint8_t> expected[2];
  CResGFF trees[2];
  for (int n = 0; n < 2; ++n) {
    krtest::BuildGffBenchmarkTree(trees[n], 1000 + 200 * n);
    expected[n] = WriteAndRead(trees[n], "fresh" + std::to_string(n) + ".git");
    ASSERT_GT(expected[n].size(), 300000u);
    std::filesystem::remove(HostPath("fresh" + std::to_string(n) + ".git"));
  }
  ASSERT_NE(expected[0], expected[1]);
  auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  gff::WaitForReplacedFiles();
  const auto descriptorsBefore = openDescriptors();
  for (int save = 0; save < 20; ++save) {
    SCOPED_TRACE(save);
    ASSERT_TRUE(trees[save % 2].WriteFile(WindowsPath("area.git").c_str()));
    EXPECT_EQ(ReadHostFile(HostPath("area.git")), expected[save % 2]);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"area.git"});
  }
  gff::WaitForReplacedFiles();
  EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

// A freed file leaves its list layout, with the room its lists grew to, for the next file built:
// that file has the bytes of one built with a layout of its own.
TEST_F(GffWriter, AFileBuiltWithAFreedFilesLayoutHasTheSameBytes) {
  std::vector<uint8_t> expected;
  {
    CResGFF takesAnyKeptLayout, fresh;
    CResStruct top;
    ASSERT_TRUE(takesAnyKeptLayout.CreateFile(&top, "GIT ", "V3.2"));
    krtest::BuildGffBenchmarkTree(fresh, 300);
    expected = WriteAndRead(fresh, "fresh.git");
  }
  {
    CResGFF larger;
    krtest::BuildGffBenchmarkTree(larger, 2000);
  }
  CResGFF reusing;
  krtest::BuildGffBenchmarkTree(reusing, 300);
  EXPECT_EQ(WriteAndRead(reusing, "reusing.git"), expected);
}

TEST_F(GffWriter, ReadsThroughTheResourceManager) {
  const std::string data = folder.MakeSubfolder("override");
  {
    CResGFF gff;
    CResStruct top;
    gff.CreateFile(&top, "UTP ", "V3.2");
    gff.SetWord(&top, 513, "Appearance");
    ASSERT_TRUE(gff.WriteFile((folder.Path() + "\\override\\chest.utp").c_str()));
  }
  ASSERT_TRUE(services.AddResourceFolder("OVERRIDE", data));
  auto first = std::make_unique<CResGFF>(2044, "UTC ", CResRef("chest"));  // file type not compared
  ASSERT_TRUE(first->IsLoaded());
  CResStruct top;
  first->GetTopLevelStruct(&top);
  bool found;
  EXPECT_EQ(first->GetWord(&top, "Appearance", found), 513);
  // Every object reads a copy of its own, also while another one lives.
  CResGFF second(2044, "UTP ", CResRef("chest"));
  ASSERT_TRUE(second.IsLoaded());
  CResStruct secondTop;
  second.GetTopLevelStruct(&secondTop);
  EXPECT_EQ(second.GetWord(&secondTop, "Appearance", found), 513);
  CResGFF missing(2044, "UTP ", CResRef("nothere"));
  EXPECT_FALSE(missing.IsLoaded());

  // Turning the view into a writer gives up the demand; trimming then frees the data but never the
  // object, which keeps its copies.
  ASSERT_TRUE(first->SetByte(&top, 1, "Open"));
  services.ResMan().DumpAll();
  while (services.ResMan().TrimReleasedList()) {
  }
  EXPECT_EQ(first->GetWord(&top, "Appearance", found), 513);
  EXPECT_TRUE(first->IsLoaded());
  first.reset();
  CResGFF third(2044, "UTP ", CResRef("chest"));
  EXPECT_TRUE(third.IsLoaded());
}

// A holder of the resource and the objects its callers own never share one object: a holder bound
// while a caller's object lives keeps working after its owner deleted it, a caller's object reads
// while a holder holds the resource, and the holder still sees a file written since it read.
TEST_F(GffWriter, HoldersAndCallersOwnObjectsReadTheSameResourceApart) {
  const std::string data = folder.MakeSubfolder("override");
  auto write = [&](uint16_t appearance, int extraFields) {
    CResGFF gff;
    CResStruct top;
    gff.CreateFile(&top, "UTP ", "V3.2");
    gff.SetWord(&top, appearance, "Appearance");
    for (int i = 0; i < extraFields; ++i) gff.SetByte(&top, 1, ("Extra" + std::to_string(i)).c_str());
    ASSERT_TRUE(gff.WriteFile((folder.Path() + "\\override\\chest.utp").c_str()));
  };
  auto appearance = [](CResGFF& gff) {
    CResStruct top;
    bool found = false;
    return gff.GetTopLevelStruct(&top) ? gff.GetWord(&top, "Appearance", found) : -1;
  };
  write(513, 0);
  ASSERT_TRUE(services.AddResourceFolder("OVERRIDE", data));
  using Holder = CResHelper<CResGFF, 2044>;
  auto owned = std::make_unique<CResGFF>(2044, "UTP ", CResRef("chest"));
  ASSERT_TRUE(owned->IsLoaded());
  Holder holder(CResRef("chest"));
  ASSERT_NE(holder.m_pRes, owned.get());
  owned.reset();
  ASSERT_NE(holder.m_pRes->Demand(), nullptr);
  EXPECT_EQ(appearance(*holder.m_pRes), 513);
  holder.m_pRes->Release();

  write(514, 3);
  CResGFF fresh(2044, "UTP ", CResRef("chest"));
  ASSERT_TRUE(fresh.IsLoaded());
  EXPECT_EQ(appearance(fresh), 514);
  // The copy's read does not hide from the rescan that the holder's data is old.
  services.ResMan().RefreshResourceDirectory(CExoString("OVERRIDE:"));
  ASSERT_NE(holder.m_pRes->Demand(), nullptr);
  EXPECT_EQ(appearance(*holder.m_pRes), 514);
  holder.m_pRes->Release();
}

// Lists of a file as read may share one block of list indices; compaction copies the block once
// for each list, so its buffer is sized by the copies rather than by the section.
TEST_F(GffWriter, CompactsListsThatShareABlock) {
  std::vector<uint8_t> bytes;
  {
    CResGFF gff;
    CResStruct top, element;
    CResList a, b, c;
    ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
    for (int n = 0; n < 80; ++n) ASSERT_TRUE(gff.SetByte(&top, 1, ("F" + std::to_string(n)).c_str()));
    ASSERT_TRUE(gff.AddList(&a, &top, "A"));
    ASSERT_TRUE(gff.AddList(&b, &top, "B"));
    ASSERT_TRUE(gff.AddList(&c, &top, "C"));
    for (int n = 0; n < 1100; ++n) ASSERT_TRUE(gff.AddListElement(&element, &a, 0));
    bytes = WriteAndRead(gff, "shared.git");
  }
  // Fields 81 and 82 (lists B and C) point at list A's block.
  const uint32_t fields = GetU32(bytes, 16);
  const uint32_t aStart = GetU32(bytes, fields + 12 * 80 + 8);
  krtest::PutU32(bytes, fields + 12 * 81 + 8, aStart);
  krtest::PutU32(bytes, fields + 12 * 82 + 8, aStart);
  GffFromBytes source(bytes);
  ASSERT_TRUE(source.Loaded());
  CResGFF& gff = source.Gff();
  CResStruct top, child;
  gff.GetTopLevelStruct(&top);
  ASSERT_TRUE(gff.AddStruct(&child, &top, "S", 1));
  ASSERT_TRUE(gff.SetByte(&child, 1, "X"));
  ASSERT_TRUE(gff.SetByte(&child, 2, "Y"));
  ASSERT_TRUE(gff.SetByte(&top, 3, "Late"));  // the top block moves: compaction is due
  const std::vector<uint8_t> written = WriteAndRead(gff, "shared2.git");
  ASSERT_GE(written.size(), 56u);
  EXPECT_EQ(GetU32(written, 52), 3u * (4 + 4 * 1100));  // compacted: one copy for each list
  GffFromBytes file(written);
  ASSERT_TRUE(file.Loaded());
  file.Gff().GetTopLevelStruct(&top);
  for (const char* label : {"A", "B", "C"}) {
    CResList list;
    ASSERT_TRUE(file.Gff().GetList(&list, &top, label)) << label;
    EXPECT_EQ(file.Gff().GetListCount(&list), 1100u) << label;
  }
}

// A list handle finds the struct's first field with its label, as a lookup does: a second list
// under a label already taken adds to the first, a label first taken by a value adds nothing,
// handles stay good after a write compacted the lists, and a handle's bytes after its NUL are
// not part of its label.
TEST_F(GffWriter, ListHandlesFindTheFirstFieldWithTheirLabel) {
  CResGFF gff;
  CResStruct top, element;
  CResList first, again, taken, items;
  ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
  ASSERT_TRUE(gff.AddList(&first, &top, "Twice"));
  ASSERT_TRUE(gff.SetByte(&top, 1, "Value"));
  ASSERT_TRUE(gff.AddList(&again, &top, "Twice"));
  ASSERT_TRUE(gff.AddList(&taken, &top, "Value"));
  ASSERT_TRUE(gff.AddList(&items, &top, "Items"));
  ASSERT_TRUE(gff.AddListElement(&element, &again, 1));
  EXPECT_FALSE(gff.AddListElement(&element, &taken, 2));
  for (uint32_t n = 0; n < 400; ++n) {
    ASSERT_TRUE(gff.AddListElement(&element, &items, n));
    ASSERT_TRUE(gff.AddListElement(&element, &first, 10));
  }
  EXPECT_EQ(gff.GetListCount(&first), 401u);
  ASSERT_GE(WriteAndRead(gff, "first.git").size(), 56u);
  std::memcpy(items.m_szLabel, "Items\0junk", 10);
  ASSERT_TRUE(gff.AddListElement(&element, &items, 400));
  ASSERT_TRUE(gff.AddListElement(&element, &again, 10));
  GffFromBytes file(WriteAndRead(gff, "second.git"));
  ASSERT_TRUE(file.Loaded());
  file.Gff().GetTopLevelStruct(&top);
  ASSERT_TRUE(file.Gff().GetList(&items, &top, "Items"));
  EXPECT_EQ(file.Gff().GetListCount(&items), 401u);
  ASSERT_TRUE(file.Gff().GetList(&first, &top, "Twice"));
  EXPECT_EQ(file.Gff().GetListCount(&first), 402u);
  EXPECT_EQ(file.Gff().GetFieldCount(&top), 5u);
}

// A list handle finds the first field with its label in its own struct, also when structs made
// before it used the label: one of those may hold the label's newest field, or the struct itself.
TEST_F(GffWriter, ListHandlesInLaterStructsFindTheirOwnStructsFirstField) {
  struct Case {
    bool valueFirst;  // a value takes the label before the list
    bool listFirst;   // a list takes it before the list
  };
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {false, false}, {false, true}, {true, false}};
  CResGFF gff;
  CResStruct top, element, added;
  CResList items, first, list;
  ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
  ASSERT_TRUE(gff.AddList(&items, &top, "Items"));
  for (const Case& c : cases) {
    ASSERT_TRUE(gff.AddListElement(&element, &items, 0));
    if (c.valueFirst) {
      ASSERT_TRUE(gff.SetByte(&element, 1, "Slots"));
    }
    if (c.listFirst) {
      ASSERT_TRUE(gff.AddList(&first, &element, "Slots"));
    }
    ASSERT_TRUE(gff.AddList(&list, &element, "Slots"));
    EXPECT_EQ(gff.AddListElement(&added, &list, 1), !c.valueFirst);
  }
  GffFromBytes file(WriteAndRead(gff, "later.git"));
  ASSERT_TRUE(file.Loaded());
  file.Gff().GetTopLevelStruct(&top);
  ASSERT_TRUE(file.Gff().GetList(&items, &top, "Items"));
  ASSERT_EQ(file.Gff().GetListCount(&items), std::size(cases));
  for (uint32_t n = 0; n < std::size(cases); ++n) {
    ASSERT_TRUE(file.Gff().GetListElement(&element, &items, n));
    EXPECT_EQ(file.Gff().GetFieldCount(&element), cases[n].valueFirst || cases[n].listFirst ? 2u : 1u) << n;
    EXPECT_EQ(file.Gff().GetList(&list, &element, "Slots"), !cases[n].valueFirst) << n;
    if (!cases[n].valueFirst) {
      EXPECT_EQ(file.Gff().GetListCount(&list), 1u) << n;
    }
  }
}

}  // namespace
