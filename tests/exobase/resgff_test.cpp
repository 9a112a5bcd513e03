// Reading GFF files laid out by hand: lookups, exact types, value bounds, lists and corruptions.
#include "exobase/resgff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/gffimage.h"
#include "support/scratchfolder.h"

namespace {

using krtest::AppendU32;
using krtest::GffFromBytes;
using krtest::GffImage;

constexpr uint32_t kTypeByte = 0, kTypeWord = 2, kTypeShort = 3, kTypeDword = 4, kTypeInt = 5, kTypeFloat = 8;
constexpr uint32_t kTypeString = 10, kTypeResRef = 11, kTypeLocString = 12, kTypeBinary = 13, kTypeStruct = 14,
                   kTypeList = 15;

// One struct holding one INT field "Value" = -5, written out byte by byte.
const uint8_t kOneFieldFile[] = {
    'U', 'T', 'C', ' ', 'V', '3', '.', '2',
    56, 0, 0, 0, 1, 0, 0, 0,      // structs at 56, 1
    68, 0, 0, 0, 1, 0, 0, 0,      // fields at 68, 1
    80, 0, 0, 0, 1, 0, 0, 0,      // labels at 80, 1
    96, 0, 0, 0, 0, 0, 0, 0,      // field data at 96, 0 bytes
    96, 0, 0, 0, 0, 0, 0, 0,      // field indices
    96, 0, 0, 0, 0, 0, 0, 0,      // list indices
    0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0,     // struct: id -1, field 0, 1 field
    5, 0, 0, 0, 0, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF,     // field: INT, label 0, -5
    'V', 'a', 'l', 'u', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

std::vector<uint8_t> OneFieldBytes() { return {std::begin(kOneFieldFile), std::end(kOneFieldFile)}; }

TEST(GffReader, ReadsAStructWithOneField) {
  GffFromBytes file(OneFieldBytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top;
  ASSERT_TRUE(gff.GetTopLevelStruct(&top));
  EXPECT_EQ(top.m_nStructIndex, 0u);
  EXPECT_EQ(gff.GetStructID(&top), 0xFFFFFFFFu);
  EXPECT_EQ(gff.GetFieldCount(&top), 1u);
  EXPECT_STREQ(gff.GetFieldLabel(&top, 0), "Value");
  EXPECT_EQ(gff.GetFieldLabel(&top, 1), nullptr);
  EXPECT_EQ(gff.GetFieldType(&top, "Value"), kTypeInt);
  EXPECT_EQ(gff.GetFieldType(&top, nullptr, 0), kTypeInt);
  EXPECT_EQ(gff.GetFieldType(&top, "Other"), 0xFFFFFFFFu);

  bool found = false;
  EXPECT_EQ(gff.GetInt(&top, "Value", found, 7), -5);
  EXPECT_TRUE(found);
  // Labels are case-sensitive, types exact: an INT is not a DWORD.
  EXPECT_EQ(gff.GetInt(&top, "value", found, 7), 7);
  EXPECT_FALSE(found);
  EXPECT_EQ(gff.GetDword(&top, "Value", found, 9u), 9u);
  EXPECT_FALSE(found);
  // Null handles and labels read as missing fields.
  EXPECT_EQ(gff.GetInt(nullptr, "Value", found, 3), 3);
  EXPECT_FALSE(found);
  EXPECT_EQ(gff.GetInt(&top, nullptr, found, 3), 3);
  EXPECT_FALSE(found);
  CResStruct bad;
  bad.m_nStructIndex = 1;
  EXPECT_EQ(gff.GetStructID(&bad), 0xFFFFFFFFu);
  EXPECT_EQ(gff.GetFieldCount(&bad), 0xFFFFFFFFu);
}

// The structure queries of a null handle read as a missing struct, also while a struct is held and
// its label was just read.
TEST(GffReader, StructureQueriesOfANullHandleReadAsMissing) {
  GffFromBytes file(OneFieldBytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top;
  gff.GetTopLevelStruct(&top);
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "the top struct held" : "no struct held");
    if (held) {
      ASSERT_STREQ(gff.GetFieldLabel(&top, 0), "Value");
    }
    EXPECT_EQ(gff.GetFieldCount(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(gff.GetFieldType(nullptr, nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(gff.GetFieldType(nullptr, "Value"), 0xFFFFFFFFu);
    EXPECT_EQ(gff.GetFieldLabel(nullptr, 0), nullptr);
  }
}

TEST(GffReader, FindsFieldsThroughFieldIndicesAndTheFirstLabelWins) {
  GffImage image;
  const uint32_t a = image.Label("A"), b = image.Label("B"), longLabel = image.Label("ABCDEFGHIJKLMNOP");
  image.fields = {{kTypeByte, a, 1}, {kTypeByte, b, 2}, {kTypeByte, a, 3}, {kTypeWord, longLabel, 4}};
  const uint32_t block = GffImage::Words(image.fieldIndices, {0, 1, 2, 3});
  image.structs = {{0xFFFFFFFF, block, 4}};
  GffFromBytes file(image.Bytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top;
  gff.GetTopLevelStruct(&top);
  bool found;
  EXPECT_EQ(gff.GetByte(&top, "A", found), 1);
  EXPECT_TRUE(found);
  EXPECT_EQ(gff.GetByte(&top, "B", found), 2);
  EXPECT_TRUE(found);
  // A label is cut to 16 characters; a stored label of 16 has no terminator.
  EXPECT_EQ(gff.GetWord(&top, "ABCDEFGHIJKLMNOPQRS", found), 4);
  EXPECT_TRUE(found);
  EXPECT_STREQ(gff.GetFieldLabel(&top, 3), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(gff.GetFieldType(&top, nullptr, 2), kTypeByte);
}

// Reading by position first (as a walk over the fields does) must not change what a lookup by
// label finds: the first match, and nothing when a broken reference comes before it.
TEST(GffReader, LookupsAfterReadingByPositionKeepTheFirstMatch) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    std::vector<std::array<uint32_t, 3>> fields;
    bool firstSlotBroken;  // the struct's first field index points past the fields
    uint32_t positionRead;
    const char* wanted;
    bool found;
    uint8_t value;
  };
  const Case cases[] = {
      {"one label index twice", {"A", "B"}, {{kTypeByte, 0, 1}, {kTypeByte, 1, 2}, {kTypeByte, 0, 3}}, false, 2, "A",
       true, 1},
      {"one text under two label indices", {"A", "B", "A"}, {{kTypeByte, 0, 1}, {kTypeByte, 1, 2}, {kTypeByte, 2, 3}},
       false, 2, "A", true, 1},
      {"distinct labels, read from the middle", {"A", "B", "C"}, {{kTypeByte, 0, 1}, {kTypeByte, 1, 2}, {kTypeByte, 2, 3}},
       false, 2, "A", true, 1},
      {"broken label before the match", {"A", "B"}, {{kTypeByte, 7, 1}, {kTypeByte, 1, 2}}, false, 1, "B", false, 0},
      {"broken field before the match", {"A", "B"}, {{kTypeByte, 0, 1}, {kTypeByte, 1, 2}}, true, 1, "B", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GffImage image;
    for (const std::string& label : c.labels) image.Label(label);
    image.fields = c.fields;
    std::vector<uint32_t> order;
    for (uint32_t n = 0; n < c.fields.size(); ++n) order.push_back(n);
    if (c.firstSlotBroken) order[0] = 9;
    const uint32_t block = GffImage::Words(image.fieldIndices, order);
    image.structs = {{0xFFFFFFFF, block, static_cast<uint32_t>(order.size())}};
    GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResGFF& gff = file.Gff();
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    bool found;
    for (int pass = 0; pass < 2; ++pass) {
      gff.GetFieldLabel(&top, c.positionRead);
      gff.GetFieldType(&top, nullptr, c.positionRead);
      EXPECT_EQ(gff.GetByte(&top, c.wanted, found, 0), c.value);
      EXPECT_EQ(found, c.found);
    }
  }
}

// Structs are checked in runs: one struct that is not plain, or a file the whole-run check cannot
// take, must leave every struct reading as on its own. Each file is read as it is and with plain
// structs after it, whose records and indices put the middle struct's inside the sections' long
// passes.
TEST(GffReader, AStructThatIsNotPlainAmongPlainOnes) {
  struct Case {
    const char* name;
    std::vector<uint32_t> labelIndices;  // of the middle struct's fields, valued 1, 2, ...
    bool offWordBoundary;                // its block starts 2 bytes past a word boundary
    bool staleWord;                      // the field indices end in a word past the field count
    uint32_t positionRead;
    const char* wanted;
    bool found;
    uint8_t value;
    bool slotPastFields = false;  // its second slot holds a word past the field count
  };
  std::vector<uint32_t> sixtyFive;
  for (uint32_t n = 0; n < 65; ++n) sixtyFive.push_back(n % 3);
  const Case cases[] = {
      {"one label index twice", {0, 1, 0}, false, false, 2, "A", true, 1},
      {"a label index of 256, label 0 in its low byte", {256, 1, 2}, false, false, 2, "B", false, 0},
      {"a label index from 64 to 255", {70, 1, 2}, false, false, 2, "B", false, 0},
      {"a label index between the label count and 64", {5, 1, 2}, false, false, 2, "B", false, 0},
      {"one field whose label index is past the labels", {5}, false, false, 0, "A", false, 0},
      {"more than 64 fields", sixtyFive, false, false, 64, "B", true, 2},
      {"a block off a word boundary", {0, 1, 2}, true, false, 2, "C", true, 3},
      {"a stale word outside every block", {0, 1, 2}, false, true, 2, "A", true, 1},
      {"a slot past the field count", {0, 1, 2}, false, false, 2, "B", false, 0, true},
  };
  std::vector<std::pair<const Case*, uint32_t>> files;  // a case and the plain structs after it
  for (const Case& c : cases) files.insert(files.end(), {{&c, 0}, {&c, 40}});
  for (const auto& [pCase, structsAfter] : files) {
    const Case& c = *pCase;
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(structsAfter);
    GffImage image;
    for (const char* label : {"A", "B", "C"}) image.Label(label);
    auto addStruct = [&](const std::vector<uint32_t>& labelIndices, uint8_t firstValue) {
      std::vector<uint32_t> slots;
      for (uint32_t labelIndex : labelIndices) {
        slots.push_back(static_cast<uint32_t>(image.fields.size()));
        image.fields.push_back({kTypeByte, labelIndex, static_cast<uint32_t>(firstValue + slots.size() - 1)});
      }
      return slots;
    };
    const std::vector<uint32_t> first = addStruct({0, 1, 2}, 11), last = addStruct({0, 1, 2}, 31);
    const std::vector<uint32_t> middle = addStruct(c.labelIndices, 1);
    const uint32_t firstBlock = GffImage::Words(image.fieldIndices, first);
    const uint32_t lastBlock = GffImage::Words(image.fieldIndices, last);
    if (c.offWordBoundary) image.fieldIndices.resize(image.fieldIndices.size() + 2);
    const uint32_t middleBlock = GffImage::Words(image.fieldIndices, middle);
    if (c.slotPastFields) krtest::PutU32(image.fieldIndices, middleBlock + 4, 0xFFFFFFF0);
    if (c.staleWord) GffImage::Words(image.fieldIndices, {0xFFFFFFF0});
    image.structs = {{0, firstBlock, 3}, {0, middleBlock, static_cast<uint32_t>(middle.size())}, {0, lastBlock, 3}};
    for (uint32_t n = 0; n < structsAfter; ++n)
      image.structs.push_back({0, GffImage::Words(image.fieldIndices, addStruct({0, 1, 2}, 51)), 3});
    GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResGFF& gff = file.Gff();
    CResStruct structs[3];
    for (uint32_t n = 0; n < 3; ++n) structs[n].m_nStructIndex = n;
    bool found;
    for (int pass = 0; pass < 2; ++pass) {
      gff.GetFieldLabel(&structs[1], c.positionRead);
      gff.GetFieldType(&structs[1], nullptr, c.positionRead);
      EXPECT_EQ(gff.GetByte(&structs[1], c.wanted, found, 0), c.value);
      EXPECT_EQ(found, c.found);
      for (uint32_t n : {0u, 2u}) {
        EXPECT_STREQ(gff.GetFieldLabel(&structs[n], 2), "C");
        EXPECT_EQ(gff.GetByte(&structs[n], "B", found, 0), n * 10 + 12);
        EXPECT_TRUE(found);
      }
    }
  }
}

// A struct of any field count from 2 to 64 whose last field repeats the first one's label is not
// plain, though the indices after its block hold the one label it lacks: after a read of the last
// field by position, a lookup of the label still gives the first field.
TEST(GffReader, EveryFieldCountSeesEachSlotOfItsBlockOnly) {
  for (uint32_t count = 2; count <= 64; ++count) {
    SCOPED_TRACE(count);
    GffImage image;
    for (uint32_t n = 0; n < 64; ++n) image.Label("L" + std::to_string(n));
    std::vector<uint32_t> slots;
    for (uint32_t n = 0; n < count; ++n) {
      slots.push_back(n);
      image.fields.push_back({kTypeByte, n + 1 < count ? n : 0, n + 1});
    }
    const uint32_t block = GffImage::Words(image.fieldIndices, slots);
    image.fields.push_back({kTypeByte, count - 1, 0});
    image.fields.push_back({kTypeByte, count - 2, 0});
    const uint32_t nextBlock = GffImage::Words(image.fieldIndices, {count, count + 1});
    image.structs = {{0, block, count}, {0, nextBlock, 2}};
    GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResGFF& gff = file.Gff();
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    EXPECT_STREQ(gff.GetFieldLabel(&top, count - 1), "L0");
    EXPECT_EQ(gff.GetFieldType(&top, nullptr, count - 1), CResGFF::FIELD_BYTE);
    bool found;
    EXPECT_EQ(gff.GetByte(&top, "L0", found, 0), 1);
    EXPECT_TRUE(found);
  }
}

TEST(GffReader, GettersNeedTheExactType) {
  GffImage image;
  const uint32_t types[] = {kTypeByte, kTypeWord, kTypeShort, kTypeDword, kTypeInt, kTypeFloat};
  const char* labels[] = {"Byte", "Word", "Short", "Dword", "Int", "Float"};
  float half = 0.5f;
  uint32_t halfBits;
  std::memcpy(&halfBits, &half, 4);
  const uint32_t values[] = {0xAB, 0xBEEF, 0xFFFE, 0xDEADBEEF, 0xFFFFFFF0, halfBits};
  std::vector<uint32_t> indices;
  for (uint32_t n = 0; n < 6; ++n) {
    image.fields.push_back({types[n], image.Label(labels[n]), values[n]});
    indices.push_back(n);
  }
  image.structs = {{0, GffImage::Words(image.fieldIndices, indices), 6}};
  GffFromBytes file(image.Bytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top;
  gff.GetTopLevelStruct(&top);

  for (uint32_t n = 0; n < 6; ++n) {
    SCOPED_TRACE(labels[n]);
    bool found[6];
    const uint8_t byteValue = gff.GetByte(&top, labels[n], found[0], 1);
    const uint16_t wordValue = gff.GetWord(&top, labels[n], found[1], 1);
    const int16_t shortValue = gff.GetShort(&top, labels[n], found[2], 1);
    const uint32_t dwordValue = gff.GetDword(&top, labels[n], found[3], 1);
    const int32_t intValue = gff.GetInt(&top, labels[n], found[4], 1);
    const float floatValue = gff.GetFloat(&top, labels[n], found[5], 1.0f);
    for (uint32_t g = 0; g < 6; ++g) EXPECT_EQ(found[g], g == n) << "getter " << g;
    if (n == 0) {
        EXPECT_EQ(byteValue, 0xAB);
    }
    if (n == 1) {
        EXPECT_EQ(wordValue, 0xBEEF);
    }
    if (n == 2) {
        EXPECT_EQ(shortValue, -2);
    }
    if (n == 3) {
        EXPECT_EQ(dwordValue, 0xDEADBEEFu);
    }
    if (n == 4) {
        EXPECT_EQ(intValue, -16);
    }
    if (n == 5) {
        EXPECT_EQ(floatValue, 0.5f);
    }
    if (n != 0) {
        EXPECT_EQ(byteValue, 1);
    }
    if (n != 5) {
        EXPECT_EQ(floatValue, 1.0f);
    }
  }
}

// A struct with one field of each value type stored in the field data.
struct ValueFile {
  GffImage image;
  ValueFile() {
    std::vector<uint32_t> indices;
    auto add = [&](uint32_t type, const char* label, uint32_t data) {
      indices.push_back(static_cast<uint32_t>(image.fields.size()));
      image.fields.push_back({type, image.Label(label), data});
    };
    add(kTypeString, "Name", image.DataU32Prefixed("Hello"));
    add(kTypeResRef, "Ref", image.Data({6, 'D', 'o', 'o', 'r', '_', 'A'}));
    add(kTypeBinary, "Blob", image.DataU32Prefixed(std::string("\x01\x02\x03\x04\x05", 5)));
    // CExoLocString: size, StrRef 42, 2 strings: (id 2, "Door") and (id 3, "Porte").
    std::vector<uint8_t> loc;
    AppendU32(loc, 8 + (8 + 4) + (8 + 5));
    AppendU32(loc, 42);
    AppendU32(loc, 2);
    AppendU32(loc, 2);
    AppendU32(loc, 4);
    loc.insert(loc.end(), {'D', 'o', 'o', 'r'});
    AppendU32(loc, 3);
    AppendU32(loc, 5);
    loc.insert(loc.end(), {'P', 'o', 'r', 't', 'e'});
    add(kTypeLocString, "Loc", image.Data(loc));
    image.structs = {{0, GffImage::Words(image.fieldIndices, indices), static_cast<uint32_t>(indices.size())}};
  }
};

TEST(GffReader, ReadsValuesFromTheFieldData) {
  ValueFile values;
  GffFromBytes file(values.image.Bytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top;
  gff.GetTopLevelStruct(&top);
  bool found;
  EXPECT_EQ(gff.GetString(&top, "Name", found, CExoString("x")), CExoString("Hello"));
  EXPECT_TRUE(found);
  EXPECT_EQ(CExoString(gff.GetResRef(&top, "Ref", found)), CExoString("Door_A"));
  EXPECT_TRUE(found);
  const CExoLocString loc = gff.GetLocString(&top, "Loc", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(loc.StrRef, 42u);
  ASSERT_EQ(loc.GetStringCount(), 2);
  CExoString text;
  EXPECT_TRUE(loc.GetString(1, text, 0));
  EXPECT_EQ(text, CExoString("Door"));
  EXPECT_TRUE(loc.GetString(1, text, 1));
  EXPECT_EQ(text, CExoString("Porte"));

  // GetData copies at most the buffer and still reports found.
  uint8_t small[3] = {0, 0, 0xEE};
  EXPECT_EQ(gff.GetData(&top, small, 2, "Blob", found, nullptr), small);
  EXPECT_TRUE(found);
  EXPECT_EQ(small[0], 1);
  EXPECT_EQ(small[1], 2);
  EXPECT_EQ(small[2], 0xEE);
  uint8_t large[8] = {};
  EXPECT_EQ(gff.GetData(&top, large, 8, "Blob", found, nullptr), large);
  EXPECT_EQ(large[4], 5);
  EXPECT_EQ(large[5], 0);
  int marker;
  EXPECT_EQ(gff.GetData(&top, large, 8, "Name", found, &marker), &marker);
  EXPECT_FALSE(found);
}

// Value data that does not add up gives the default and found = false.
TEST(GffReader, RejectsValueDataThatDoesNotFit) {
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
  };
  auto u32 = [](std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) AppendU32(out, w);
    return out;
  };
  auto concat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"string length past the data", kTypeString, concat(u32({10}), {'a', 'b'})},
      {"string length overflowing 32 bits", kTypeString, concat(u32({0xFFFFFFFF}), {'a'})},
      {"string without room for its length", kTypeString, {1, 0}},
      {"resref longer than 16", kTypeResRef, concat({17}, std::vector<uint8_t>(17, 'a'))},
      {"resref past the data", kTypeResRef, {5, 'a', 'b'}},
      {"binary past the data", kTypeBinary, concat(u32({4}), {1})},
      {"locstring with 2 bytes unused", kTypeLocString, concat(u32({8 + 8 + 1 + 2, 1, 1, 0, 1}), {'x', 0, 0})},
      {"locstring size below 8", kTypeLocString, u32({4, 1, 0})},
      {"locstring size past the data", kTypeLocString, u32({100, 1, 0})},
      {"locstring text past its size", kTypeLocString, concat(u32({8 + 8 + 1, 1, 1, 0, 5}), {'x'})},
      {"locstring count past its size", kTypeLocString, u32({8, 1, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GffImage image;
    image.fields = {{c.type, image.Label("F"), image.Data(c.data)}};
    image.structs = {{0, 0, 1}};
    GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResStruct top;
    file.Gff().GetTopLevelStruct(&top);
    bool found = true;
    if (c.type == kTypeString) {
      EXPECT_EQ(file.Gff().GetString(&top, "F", found, CExoString("def")), CExoString("def"));
    } else if (c.type == kTypeResRef) {
      EXPECT_EQ(CExoString(file.Gff().GetResRef(&top, "F", found, CResRef("def"))), CExoString("def"));
    } else if (c.type == kTypeBinary) {
      uint8_t buffer[8];
      EXPECT_EQ(file.Gff().GetData(&top, buffer, 8, "F", found, nullptr), nullptr);
    } else {
      CExoLocString fallback;
      fallback.StrRef = 77;
      EXPECT_EQ(file.Gff().GetLocString(&top, "F", found, fallback).StrRef, 77u);
    }
    EXPECT_FALSE(found);
  }
}

// A name is cut at its stored length or its first NUL, the same whether more field data follows
// it or it ends the data.
TEST(GffReader, CutsNamesAtTheirLengthOrFirstNul) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;  // length byte, then the stored bytes
    const char* expected;
  };
  const Case cases[] = {
      {"empty", {0}, ""},
      {"shorter length than bytes", {3, 'D', 'o', 'o', 'r', '_', 'A'}, "Doo"},
      {"NUL inside", {6, 'a', 'b', 0, 'c', 'd', 'e'}, "ab"},
      {"NUL first", {4, 0, 'x', 'y', 'z'}, ""},
      {"seven", {7, 'T', 'e', 'm', 'p', 'l', 'a', 't'}, "Templat"},
      {"eight", {8, 'T', 'e', 'm', 'p', 'l', 'a', 't', 'e'}, "Template"},
      {"NUL in the second half", {12, 'T', 'e', 'm', 'p', 'l', 'a', 't', 'e', '_', 0, '1', '2'}, "Template_"},
      {"fifteen", {15, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o'}, "abcdefghijklmno"},
      {"sixteen", {16, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'P'},
       "abcdefghijklmnoP"},
  };
  for (const Case& c : cases) {
    for (const bool dataFollows : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dataFollows ? ", data follows" : ", at the end"));
      GffImage image;
      image.fields = {{kTypeResRef, image.Label("F"), image.Data(c.data)}};
      if (dataFollows) image.Data(std::vector<uint8_t>(20, 'z'));
      image.structs = {{0, 0, 1}};
      GffFromBytes file(image.Bytes());
      ASSERT_TRUE(file.Loaded());
      CResStruct top;
      file.Gff().GetTopLevelStruct(&top);
      bool found = false;
      const CResRef name = file.Gff().GetResRef(&top, "F", found, CResRef("def"));
      EXPECT_TRUE(found);
      EXPECT_EQ(CExoString(name), CExoString(c.expected));
      EXPECT_TRUE(name == c.expected);
    }
  }
}

TEST(GffReader, ReadsStructsAndLists) {
  GffImage image;
  const uint32_t child = image.Label("Child"), items = image.Label("Items"), tag = image.Label("Tag");
  const uint32_t list = GffImage::Words(image.listIndices, {2, 2, 3});
  const uint32_t broken = GffImage::Words(image.listIndices, {1, 9});  // element refers to no struct
  const uint32_t brokenLabel = image.Label("Broken");
  image.fields = {{kTypeStruct, child, 1}, {kTypeList, items, list}, {kTypeByte, tag, 10},
                  {kTypeByte, tag, 20}, {kTypeByte, tag, 30}, {kTypeList, brokenLabel, broken}};
  image.structs = {{0xFFFFFFFF, GffImage::Words(image.fieldIndices, {0, 1, 5}), 3},
                   {7, 2, 1}, {8, 3, 1}, {9, 4, 1}};
  GffFromBytes file(image.Bytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top, element;
  gff.GetTopLevelStruct(&top);
  bool found;

  CResStruct childStruct;
  ASSERT_TRUE(gff.GetStruct(&childStruct, &top, "Child"));
  EXPECT_EQ(gff.GetStructID(&childStruct), 7u);
  EXPECT_EQ(gff.GetByte(&childStruct, "Tag", found), 10);
  EXPECT_FALSE(gff.GetStruct(&childStruct, &top, "Items"));

  CResList handle;
  ASSERT_TRUE(gff.GetList(&handle, &top, "Items"));
  EXPECT_FALSE(gff.GetList(&handle, &top, "Child"));
  ASSERT_TRUE(gff.GetList(&handle, &top, "Items"));
  EXPECT_EQ(gff.GetListCount(&handle), 2u);
  ASSERT_TRUE(gff.GetListElement(&element, &handle, 1));
  EXPECT_EQ(gff.GetStructID(&element), 9u);
  EXPECT_EQ(gff.GetByte(&element, "Tag", found), 30);
  EXPECT_FALSE(gff.GetListElement(&element, &handle, 2));

  CResList brokenHandle;
  ASSERT_TRUE(gff.GetList(&brokenHandle, &top, "Broken"));
  EXPECT_EQ(gff.GetListCount(&brokenHandle), 1u);
  EXPECT_FALSE(gff.GetListElement(&element, &brokenHandle, 0));
  EXPECT_EQ(gff.GetListCount(nullptr), 0u);
}

// Reading by position in one struct and by label in another, back and forth, gives each
// lookup its own struct's first match, whether or not the struct repeats a label.
TEST(GffReader, LookupsAlternatingBetweenStructsStayInTheirStruct) {
  GffImage image;
  const uint32_t a = image.Label("A"), b = image.Label("B"), child = image.Label("Child");
  image.fields = {{kTypeByte, a, 1}, {kTypeStruct, child, 1}, {kTypeByte, a, 2}, {kTypeByte, b, 3},
                  {kTypeByte, a, 4}, {kTypeByte, b, 5}};
  image.structs = {{0xFFFFFFFF, GffImage::Words(image.fieldIndices, {0, 1, 5}), 3},
                   {7, GffImage::Words(image.fieldIndices, {2, 3, 4}), 3}};
  GffFromBytes file(image.Bytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top, inner;
  gff.GetTopLevelStruct(&top);
  ASSERT_TRUE(gff.GetStruct(&inner, &top, "Child"));
  bool found;
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_STREQ(gff.GetFieldLabel(&inner, 2), "A");
    EXPECT_EQ(gff.GetByte(&top, "A", found), 1);
    EXPECT_STREQ(gff.GetFieldLabel(&top, 2), "B");
    EXPECT_EQ(gff.GetByte(&inner, "B", found), 3);
    EXPECT_EQ(gff.GetFieldType(&inner, nullptr, 2), kTypeByte);
    EXPECT_EQ(gff.GetByte(&inner, "A", found), 2);
    EXPECT_EQ(gff.GetByte(&top, "B", found), 5);
    EXPECT_EQ(gff.GetFieldCount(&inner), 3u);
    EXPECT_EQ(gff.GetFieldCount(&top), 3u);
    EXPECT_EQ(gff.GetFieldType(&top, nullptr, 1), kTypeStruct);
    EXPECT_EQ(gff.GetByte(&top, "Child", found, 9), 9);
  }
}

// GetByte with the label copied into an array of 17 bytes, as a walk over the fields passes it
// (in a small function, where the getter is inlined and sees the array).
[[gnu::noinline]] uint8_t ByteOfCopiedLabel(CResGFF& gff, const CResStruct* pStruct, const char* label, bool& found) {
  char copy[17];
  std::memcpy(copy, label, sizeof copy);
  return gff.GetByte(pStruct, copy, found, 99);
}

// A label in an array of 16 bytes or more (as a walk copies GetFieldLabel's result) is compared
// as words; it finds what its text finds, whatever follows its NUL and whichever struct's label was
// read last, also when a stored label carries bytes after its NUL (which no text matches).
TEST(GffReader, LabelsInArraysFindWhatTheirTextFinds) {
  struct Wanted {
    const char* text;
    int top;    // the byte found in the plain struct, -1 when missing
    int inner;  // the same in the struct that repeats a label
  };
  const Wanted wanted[] = {{"A", 1, 5},      {"B", 2, -1},  {"C", -1, 7},  {"D", 8, -1},
                           {"Child", -1, -1}, {"ABCDEFGHIJKLMNOPQ", 4, -1}, {"Zz", -1, -1}};
  struct Read {
    bool inner;
    uint32_t position;
    const char* text;
  };
  const Read reads[] = {{false, 0, "A"}, {false, 2, "Child"}, {false, 4, "D"}, {true, 1, "A"}, {true, 2, "C"}};
  for (bool junkLabel : {false, true}) {
    SCOPED_TRACE(junkLabel ? "D stored with bytes after its NUL" : "labels NUL-padded");
    GffImage image;
    const uint32_t a = image.Label("A"), b = image.Label("B"), child = image.Label("Child");
    const uint32_t longLabel = image.Label("ABCDEFGHIJKLMNOP"), c = image.Label("C");
    const uint32_t d = image.Label(junkLabel ? std::string("D\0junk", 6) : "D");
    image.fields = {{kTypeByte, a, 1}, {kTypeByte, b, 2}, {kTypeStruct, child, 1}, {kTypeByte, longLabel, 4},
                    {kTypeByte, d, 8}, {kTypeByte, a, 5}, {kTypeByte, a, 6},       {kTypeByte, c, 7}};
    image.structs = {{0xFFFFFFFF, GffImage::Words(image.fieldIndices, {0, 1, 2, 3, 4}), 5},
                     {1, GffImage::Words(image.fieldIndices, {5, 6, 7}), 3}};
    GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResGFF& gff = file.Gff();
    CResStruct top, inner;
    gff.GetTopLevelStruct(&top);
    ASSERT_TRUE(gff.GetStruct(&inner, &top, "Child"));
    auto expected = [&](const char* text, bool inInner) {
      for (const Wanted& w : wanted)
        if (std::strcmp(w.text, text) == 0) return inInner ? w.inner : junkLabel && text[0] == 'D' ? -1 : w.top;
      return -1;
    };
    for (const Read& read : reads) {
      CResStruct* readStruct = read.inner ? &inner : &top;
      for (bool inInner : {false, true}) {
        CResStruct* lookup = inInner ? &inner : &top;
        // Each wanted text, followed by bytes that are not NUL; then the label just read, raw.
        for (size_t n = 0; n <= std::size(wanted); ++n) {
          const char* text = n < std::size(wanted) ? wanted[n].text : read.text;
          SCOPED_TRACE(std::string(text) + (inInner ? " in the inner struct" : " in the top struct") +
                       (read.inner ? " after reading the inner " : " after reading the top ") +
                       std::to_string(read.position));
          gff.GetFieldLabel(&top, 0);
          const char* readLabel = gff.GetFieldLabel(readStruct, read.position);
          ASSERT_NE(readLabel, nullptr);
          EXPECT_STREQ(readLabel, read.text);
          char label[17];
          if (n < std::size(wanted)) {
            std::memset(label, 'x', sizeof label);
            std::memcpy(label, text, std::min<size_t>(std::strlen(text) + 1, sizeof label));
          } else {
            std::memcpy(label, readLabel, sizeof label);
          }
          EXPECT_EQ(gff.GetFieldType(readStruct, nullptr, read.position),
                    read.inner || read.position != 2 ? kTypeByte : kTypeStruct);
          bool found;
          const uint8_t value = ByteOfCopiedLabel(gff, lookup, label, found);
          const int want = expected(text, inInner);
          EXPECT_EQ(found, want >= 0);
          EXPECT_EQ(value, want >= 0 ? want : 99);
        }
      }
    }
  }
}

// GetList with the label in an array of 17 bytes, as a walk passes its copy of GetFieldLabel's
// result (in a small function, where GetList is inlined, as it is in a walk, and sees the array).
[[gnu::noinline, gnu::flatten]] bool ListOfCopiedLabel(CResGFF& gff, CResList* pList, const CResStruct* pStruct,
                                                       const char* label) {
  char copy[17];
  std::memcpy(copy, label, sizeof copy);
  return gff.GetList(pList, pStruct, copy);
}

// A list label in an array is compared as words: it finds the list its text finds, whatever follows
// its NUL and whichever field's label was read last, and the handle holds the label in its stored
// form; a stored label with bytes after its NUL is matched by no text, even as the label just read.
TEST(GffReader, ListLabelsInArraysFindWhatTheirTextFinds) {
  struct Wanted {
    const char* text;
    uint32_t count;  // 0xFFFFFFFF: no list of that label
  };
  const Wanted wanted[] = {{"Items", 2}, {"Other", 1}, {"Byte", 0xFFFFFFFF}, {"J", 0}, {"Zz", 0xFFFFFFFF}};
  for (bool junkLabel : {false, true}) {
    SCOPED_TRACE(junkLabel ? "J stored with bytes after its NUL" : "labels NUL-padded");
    GffImage image;
    const uint32_t items = image.Label("Items"), other = image.Label("Other"), byte = image.Label("Byte");
    const uint32_t j = image.Label(junkLabel ? std::string("J\0junk", 6) : "J");
    const uint32_t two = GffImage::Words(image.listIndices, {2, 1, 2});
    const uint32_t one = GffImage::Words(image.listIndices, {1, 3});
    const uint32_t none = GffImage::Words(image.listIndices, {0});
    image.fields = {{kTypeList, items, two}, {kTypeList, other, one}, {kTypeByte, byte, 7}, {kTypeList, j, none}};
    image.structs = {{0xFFFFFFFF, GffImage::Words(image.fieldIndices, {0, 1, 2, 3}), 4}, {1, 0, 0}, {2, 0, 0},
                     {3, 0, 0}};
    GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResGFF& gff = file.Gff();
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    for (uint32_t position = 0; position < 4; ++position) {
      // Each wanted text, followed by bytes that are not NUL; then the label just read, raw.
      for (size_t n = 0; n <= std::size(wanted); ++n) {
        const char* readLabel = gff.GetFieldLabel(&top, position);
        ASSERT_NE(readLabel, nullptr);
        char label[17];
        std::memset(label, 'x', sizeof label);
        if (n < std::size(wanted)) std::memcpy(label, wanted[n].text, std::strlen(wanted[n].text) + 1);
        else std::memcpy(label, readLabel, sizeof label);
        const char* text = n < std::size(wanted) ? wanted[n].text : wanted[position].text;
        SCOPED_TRACE(std::string(text) + " after reading position " + std::to_string(position) +
                     (n < std::size(wanted) ? "" : ", raw"));
        uint32_t count = 0xFFFFFFFF;
        for (const Wanted& w : wanted)
          if (std::strcmp(w.text, text) == 0) count = junkLabel && text[0] == 'J' ? 0xFFFFFFFF : w.count;
        CResList list;
        list.m_nStructIndex = 77;
        ASSERT_EQ(ListOfCopiedLabel(gff, &list, &top, label), count != 0xFFFFFFFF);
        if (count == 0xFFFFFFFF) {
          EXPECT_EQ(list.m_nStructIndex, 77u);
          continue;
        }
        char stored[16] = {};
        std::memcpy(stored, text, std::strlen(text));
        EXPECT_EQ(list.m_nStructIndex, 0u);
        EXPECT_EQ(std::memcmp(list.m_szLabel, stored, 16), 0);
        EXPECT_EQ(gff.GetListCount(&list), count);
      }
    }
  }
}

// A list handle's label counts up to its first NUL, whatever follows it, and a full 16 bytes
// has none; a handle built by the caller finds the list exactly when those bytes match.
TEST(GffReader, ListHandlesMatchTheirLabelUpToTheFirstNul) {
  GffImage image;
  const uint32_t items = image.Label("Items"), full = image.Label("ABCDEFGHIJKLMNOP"), eight = image.Label("ABCDEFGH");
  const uint32_t two = GffImage::Words(image.listIndices, {2, 1, 2});
  const uint32_t one = GffImage::Words(image.listIndices, {1, 3});
  const uint32_t none = GffImage::Words(image.listIndices, {0});
  image.fields = {{kTypeList, items, two}, {kTypeList, full, one}, {kTypeList, eight, none}};
  image.structs = {{0xFFFFFFFF, GffImage::Words(image.fieldIndices, {0, 1, 2}), 3}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  GffFromBytes file(image.Bytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  struct Case {
    const char bytes[16];
    uint32_t count;  // 0xFFFFFFFF: no such list
  };
  const Case cases[] = {
      {{'I', 't', 'e', 'm', 's'}, 2},
      {{'I', 't', 'e', 'm', 's', 0, 'x', 'y', 0, 0, 0, 0, 0, 0, 0, 'z'}, 2},
      {{'I', 't', 'e', 'm'}, 0xFFFFFFFF},
      {{'I', 't', 'e', 'm', 's', 'X'}, 0xFFFFFFFF},
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'}, 1},
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0, 'J', 'K'}, 0},
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0}, 0xFFFFFFFF},
      {{0, 'I', 't', 'e', 'm', 's'}, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes, 16));
    CResList handle;
    handle.m_nStructIndex = 0;
    std::memcpy(handle.m_szLabel, c.bytes, 16);
    CResStruct element;
    if (c.count == 0xFFFFFFFF) {
      EXPECT_EQ(gff.GetListCount(&handle), 0u);
      EXPECT_FALSE(gff.GetListElement(&element, &handle, 0));
      continue;
    }
    EXPECT_EQ(gff.GetListCount(&handle), c.count);
    for (uint32_t i = 0; i < c.count; ++i) {
      ASSERT_TRUE(gff.GetListElement(&element, &handle, i));
      EXPECT_EQ(element.m_nStructIndex, c.count == 2 ? 1 + i : 3);
    }
    EXPECT_FALSE(gff.GetListElement(&element, &handle, c.count));
  }
}

// Two lists read in turns, found through the label a walk just copied and by their text: broken
// and overlapping lists read as they are, whichever list was found last.
TEST(GffReader, ListsReadInTurnsKeepTheirOwnElements) {
  struct List {
    uint32_t data;
    int count;  // -1: GetList fails
    std::vector<int> elements;  // each element's struct index, -1 when GetListElement fails
  };
  struct Case {
    const char* name;
    std::vector<uint32_t> listIndices;
    List first, second;
  };
  const Case cases[] = {
      {"two lists", {2, 1, 2, 1, 3}, {0, 2, {1, 2}}, {12, 1, {3}}},
      {"lists sharing words", {2, 2, 1, 3}, {0, 2, {2, 1}}, {4, 2, {1, 3}}},
      {"counts past the list indices", {0x40000000, 1}, {0, 0, {}}, {4, 0, {}}},
      {"count words outside the list indices", {1, 1}, {8, -1, {}}, {6, -1, {}}},
      {"an element to no struct", {1, 9, 0}, {0, 1, {-1}}, {8, 0, {}}},
      {"an offset near the 32-bit end", {0}, {0xFFFFFFFC, -1, {}}, {0, 0, {}}},
  };
  for (const Case& c : cases) {
    GffImage image;
    const uint32_t byte = image.Label("Byte"), first = image.Label("First"), second = image.Label("Second");
    image.fields = {{kTypeByte, byte, 1}, {kTypeList, first, c.first.data}, {kTypeList, second, c.second.data}};
    image.structs = {{0xFFFFFFFF, GffImage::Words(image.fieldIndices, {0, 1, 2}), 3}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    GffImage::Words(image.listIndices, c.listIndices);
    for (bool copiedLabels : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (copiedLabels ? ", labels copied from the walk" : ", labels by text"));
      GffFromBytes file(image.Bytes());
      ASSERT_TRUE(file.Loaded());
      CResGFF& gff = file.Gff();
      CResStruct top;
      gff.GetTopLevelStruct(&top);
      const List* lists[] = {&c.first, &c.second};
      CResList handles[2];
      for (uint32_t n = 0; n < 2; ++n) {
        char label[17];
        const char* read = gff.GetFieldLabel(&top, copiedLabels ? n + 1 : 0);
        ASSERT_NE(read, nullptr);
        std::memcpy(label, read, sizeof label);
        EXPECT_EQ(gff.GetList(&handles[n], &top, copiedLabels ? label : n == 0 ? "First" : "Second"),
                  lists[n]->count >= 0);
      }
      for (uint32_t n : {0u, 1u, 0u, 1u}) {
        if (lists[n]->count < 0) continue;
        SCOPED_TRACE(n);
        EXPECT_EQ(gff.GetListCount(&handles[n]), static_cast<uint32_t>(lists[n]->count));
        CResStruct element;
        for (size_t i = 0; i < lists[n]->elements.size(); ++i) {
          const int want = lists[n]->elements[i];
          EXPECT_EQ(gff.GetListElement(&element, &handles[n], static_cast<uint32_t>(i)), want >= 0);
          if (want >= 0) {
            EXPECT_EQ(element.m_nStructIndex, static_cast<uint32_t>(want));
          }
        }
        EXPECT_FALSE(gff.GetListElement(&element, &handles[n], static_cast<uint32_t>(lists[n]->count)));
      }
    }
  }
}

TEST(GffReader, LoadsWhateverFileTypeAndVersionOutsideCharacterFiles) {
  std::vector<uint8_t> bytes = OneFieldBytes();
  std::memcpy(bytes.data(), "XYZ V9.9", 8);
  GffFromBytes file(bytes);
  EXPECT_TRUE(file.Loaded());
}

TEST(GffReader, SectionsMayComeInAnyOrder) {
  // The label section placed before the structs: offsets are followed, not assumed.
  std::vector<uint8_t> bytes = OneFieldBytes();
  std::vector<uint8_t> moved(bytes.begin(), bytes.begin() + 56);
  moved.insert(moved.end(), bytes.begin() + 80, bytes.begin() + 96);  // label at 56
  moved.insert(moved.end(), bytes.begin() + 56, bytes.begin() + 80);  // struct at 72, field at 84
  krtest::PutU32(moved, GffImage::kLabelOffset, 56);
  krtest::PutU32(moved, GffImage::kStructOffset, 72);
  krtest::PutU32(moved, GffImage::kFieldOffset, 84);
  GffFromBytes file(moved);
  ASSERT_TRUE(file.Loaded());
  CResStruct top;
  file.Gff().GetTopLevelStruct(&top);
  bool found;
  EXPECT_EQ(file.Gff().GetInt(&top, "Value", found), -5);
  EXPECT_TRUE(found);
}

// Files that must not load, and files that load but whose broken parts read as missing.
TEST(GffReader, RefusesSectionsOutsideTheData) {
  struct Case {
    const char* name;
    size_t headerField;
    uint32_t value;
  };
  const Case cases[] = {
      {"structs past the end", GffImage::kStructOffset, 90},
      {"struct count overflowing 32 bits", GffImage::kStructCount, 0x15555556},
      {"fields past the end", GffImage::kFieldCount, 3},
      {"field offset far out", GffImage::kFieldOffset, 0xFFFFFFF0},
      {"labels past the end", GffImage::kLabelCount, 2},
      {"label count overflowing 32 bits", GffImage::kLabelCount, 0x10000001},
      {"field data past the end", GffImage::kFieldDataSize, 1},
      {"field indices past the end", GffImage::kFieldIndicesSize, 4},
      {"list indices past the end", GffImage::kListIndicesSize, 0xFFFFFFFF},
      {"list indices offset far out", GffImage::kListIndicesOffset, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = OneFieldBytes();
    if (c.headerField == GffImage::kListIndicesOffset) krtest::PutU32(bytes, GffImage::kListIndicesSize, 4);
    krtest::PutU32(bytes, c.headerField, c.value);
    GffFromBytes file(bytes);
    EXPECT_FALSE(file.Loaded());
    EXPECT_FALSE(file.Gff().IsLoaded());
    CResStruct top;
    file.Gff().GetTopLevelStruct(&top);
    bool found = true;
    EXPECT_EQ(file.Gff().GetInt(&top, "Value", found, 1), 1);
    EXPECT_FALSE(found);
  }
  for (size_t size : {0u, 1u, 55u}) {
    std::vector<uint8_t> bytes = OneFieldBytes();
    bytes.resize(size);
    GffFromBytes file(bytes);
    EXPECT_FALSE(file.Loaded()) << size;
  }
  // An empty section may have any offset.
  std::vector<uint8_t> bytes = OneFieldBytes();
  krtest::PutU32(bytes, GffImage::kFieldDataOffset, 0xFFFFFFFF);
  EXPECT_TRUE(GffFromBytes(bytes).Loaded());
}

// A struct whose field count claims more slots than the field indices hold has no fields to walk:
// a count of billions would keep a walk over 0..count going for minutes.
TEST(GffReader, AFieldCountPastTheFieldIndicesCountsNoFields) {
  const struct {
    const char* name;
    uint32_t data, count;
    uint32_t fields;
  } cases[] = {
      {"billions of fields", 0, 0xEAEAEAEA, 0},
      {"one slot too many", 0, 3, 0},
      {"block starting past the section", 12, 2, 0},
      {"a block that fits", 0, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GffImage image;
    image.Label("A");
    image.Label("B");
    image.fields = {{kTypeByte, 0, 1}, {kTypeByte, 1, 2}};
    GffImage::Words(image.fieldIndices, {0, 1});
    image.structs = {{0, c.data, c.count}};
    GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResGFF& gff = file.Gff();
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    EXPECT_EQ(gff.GetFieldCount(&top), c.fields);
  }
}

TEST(GffReader, BrokenReferencesReadAsMissing) {
  struct Case {
    const char* name;
    std::vector<std::array<uint32_t, 3>> structs;
    std::vector<std::array<uint32_t, 3>> fields;
    std::vector<uint32_t> fieldIndices;
    std::vector<uint32_t> listIndices;
  };
  const Case cases[] = {
      {"field index past the fields", {{0, 5, 1}}, {{kTypeByte, 0, 1}}, {}, {}},
      {"label index past the labels", {{0, 0, 1}}, {{kTypeByte, 9, 1}}, {}, {}},
      {"field indices slot past the section", {{0, 8, 2}}, {{kTypeByte, 0, 1}}, {0, 0}, {}},
      {"field count far beyond the indices", {{0, 4, 0xFFFFFFFF}}, {{kTypeByte, 0, 1}}, {0}, {}},
      {"type above 15", {{0, 0, 1}}, {{16, 0, 1}}, {}, {}},
      {"type without an accessor", {{0, 0, 1}}, {{1, 0, 1}}, {}, {}},
      {"list offset past the list indices", {{0, 0, 1}}, {{kTypeList, 0, 8}}, {}, {0}},
      {"list count past the list indices", {{0, 0, 1}}, {{kTypeList, 0, 0}}, {}, {0x40000000, 0}},
      {"struct field to a missing struct", {{0, 0, 1}}, {{kTypeStruct, 0, 3}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GffImage image;
    image.Label("F");
    image.structs = c.structs;
    image.fields = c.fields;
    GffImage::Words(image.fieldIndices, c.fieldIndices);
    GffImage::Words(image.listIndices, c.listIndices);
    GffFromBytes file(image.Bytes());
    ASSERT_TRUE(file.Loaded());
    CResGFF& gff = file.Gff();
    CResStruct top, element;
    gff.GetTopLevelStruct(&top);
    bool found = true;
    EXPECT_EQ(gff.GetByte(&top, "F", found, 99), 99);
    EXPECT_FALSE(found);
    CResList list;
    if (gff.GetList(&list, &top, "F")) {
      EXPECT_EQ(gff.GetListCount(&list), 0u);
      EXPECT_FALSE(gff.GetListElement(&element, &list, 0));
    }
    CResStruct child;
    if (gff.GetStruct(&child, &top, "F")) {
        EXPECT_EQ(gff.GetFieldCount(&child), 0xFFFFFFFFu);
    }
  }
}

}  // namespace
