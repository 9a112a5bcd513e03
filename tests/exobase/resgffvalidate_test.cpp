// Character files ("BIC ") are validated in full before they are viewed; each fault is logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "exobase/exodebug.h"
#include "exobase/resgff.h"
#include "support/gffimage.h"
#include "support/scratchfolder.h"

namespace {

using krtest::AppendU32;
using krtest::GffImage;

// A valid character file: struct 0 holds a list of one struct and a struct field; every struct
// and field has exactly one owner.
GffImage ValidCharacter() {
  GffImage image;
  image.fileType = "BIC ";
  // Labels are numbered in the order they are added, so these are 0 to 3 and a field that names
  // label 4 is the first one out of range.
  const uint32_t l = image.Label("L"), s = image.Label("S"), b = image.Label("B"), n = image.Label("N");
  std::vector<uint8_t> loc;
  // The first word counts the bytes after itself: 8 for the string reference 5 and the count 1, 8
  // for the entry's id 0 and length 3, and 3 for the text. The whole value takes 4 + 19 = 23
  // bytes, so the resref behind it starts at 23 and the field data ends at 26.
  for (uint32_t v : {8u + 8u + 3u, 5u, 1u, 0u, 3u}) AppendU32(loc, v);
  loc.insert(loc.end(), {'a', 'b', 'c'});
  const uint32_t locOffset = image.Data(loc);
  const uint32_t refOffset = image.Data({2, 'r', 'r'});
  // Each field is type, label, data. The list's data is the offset of its block (count 1, then
  // struct 1), the struct field's data is struct number 2, and the byte holds its value 5
  // directly.
  image.fields = {{15, l, GffImage::Words(image.listIndices, {1, 1})}, {14, s, 2}, {0, b, 5}, {12, n, locOffset},
                  {11, n, refOffset}};
  // Struct 1 has a single field and so names field 2 directly, while the two-field structs give
  // the offset of a block of field indices. Three structs of 12 bytes put the fields at 56 + 36 =
  // 92.
  image.structs = {{0xFFFFFFFF, GffImage::Words(image.fieldIndices, {0, 1}), 2}, {1, 2, 1},
                   {2, GffImage::Words(image.fieldIndices, {3, 4}), 2}};
  return image;
}

// Runs one load at a time with the log directed into the scratch folder, so that a test can
// compare the whole log text with what it expects.
class CharacterValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    logs = folder.MakeSubfolder("logs");
    services.AddFolderAlias("LOGS", logs);
  }

  // Loads the bytes with the log open and returns whether they loaded and what was logged.
  bool LoadLogged(const std::vector<uint8_t>& bytes, std::string& logged) {
    services.Base().Log->OpenLogFiles(CExoString("Gff"), 10000000);
    bool loaded;
    {
      // The inner scope destroys the file before the log closes, so whatever its whole life logs
      // is in the text.
      krtest::GffFromBytes file(bytes);
      loaded = file.Loaded();
    }
    // The log is closed before it is read, so that its text is complete on disk. Callers expect
    // the text of this load alone, which relies on each opening starting the log afresh.
    services.Base().Log->CloseLogFiles();
    const std::vector<uint8_t> text = krtest::ReadHostFile(logs + "/GffLog1.txt");
    logged.assign(text.begin(), text.end());
    logged.erase(std::remove(logged.begin(), logged.end(), '\r'), logged.end());
    return loaded;
  }

  // The services are built from the folder, so the folder must be declared first; it then also
  // outlives them.
  krtest::ScratchFolder folder;
  krtest::BaseServices services{folder};
  std::string logs;
};

// This line is expected on every load with the log open, valid or not; a fault adds one line that
// starts with kFault.
const std::string kSent = "*** ValidateGFFResource sent by user.\n";
const std::string kFault = "*** FAULT *** ValidateSafePointersInData.  ";

TEST_F(CharacterValidation, AcceptsAValidFile) {
  std::string logged;
  EXPECT_TRUE(LoadLogged(ValidCharacter().Bytes(), logged));
  EXPECT_EQ(logged, kSent);
}

TEST_F(CharacterValidation, RejectsEachFaultWithItsLogLine) {
  // editImage changes the parts before Bytes() lays them out, so the header still fits them.
  // editBytes changes the finished file, for faults in the header or the size that the layout
  // would not produce. A null edit is skipped.
  struct Case {
    const char* name;
    std::function<void(GffImage&)> editImage;
    std::function<void(std::vector<uint8_t>&)> editBytes;
    std::string fault;
  };
  using Bytes = std::vector<uint8_t>;
  // Validation ends at the first fault, so an edit must pass all checks that come before the one
  // it aims at. In "locstring leftover", for example, the size 21 ends the value at 4 + 21 = 25,
  // still within the 26 bytes of field data, so only the 2 extra bytes are reported.
  const Case cases[] = {
      {"short file", nullptr, [](Bytes& b) { b.resize(40); }, "size < 56."},
      {"version", [](GffImage& i) { i.version = "V3.1"; }, nullptr, "Gff file version mismatch."},
      {"struct offset", nullptr, [](Bytes& b) { krtest::PutU32(b, GffImage::kStructOffset, 60); },
       "structOffset (60) != 56. "},
      {"too many structs", nullptr, [](Bytes& b) { krtest::PutU32(b, GffImage::kStructCount, 0x15555555); },
       "Too many structures (357913941) in object. "},
      {"field offset", nullptr, [](Bytes& b) { krtest::PutU32(b, GffImage::kFieldOffset, 96); },
       "fieldOffset (96) does not immediately follow structure location (92). "},
      {"struct count too large for the file", nullptr,
       [](Bytes& b) {
         // Both words change together: 1000 structs of 12 bytes end at 12056, so the field offset
         // does follow the structs and the check against the file size is the one that fails.
         krtest::PutU32(b, GffImage::kStructCount, 1000);
         krtest::PutU32(b, GffImage::kFieldOffset, 56 + 12000);
       },
       "fieldOffset (12056) larger than size (" + std::to_string(ValidCharacter().Bytes().size()) +
           ") (struct count (1000) is too large). "},
      {"file size", nullptr, [](Bytes& b) { b.push_back(0); },
       "Expected size of file (" + std::to_string(ValidCharacter().Bytes().size()) + ") does not match size (" +
           std::to_string(ValidCharacter().Bytes().size() + 1) + "). "},
      {"field owned twice", [](GffImage& i) { i.structs[1][1] = 3; }, nullptr, "field id (3) referenced more than once."},
      {"field type", [](GffImage& i) { i.fields[2][0] = 16; }, nullptr, "field idx (2).  Invalid field type (16 > 15). "},
      {"label index", [](GffImage& i) { i.fields[2][1] = 4; }, nullptr,
       "field idx (2).  Invalid label reference (4 >= 4). "},
      {"struct field to the top-level struct", [](GffImage& i) { i.fields[1][2] = 0; }, nullptr,
       "struct (0) was referenced more than once."},
      {"list element to a missing struct", [](GffImage& i) { krtest::PutU32(i.listIndices, 4, 9); }, nullptr,
       "field idx (0).  For field type (15), structure at index 0 (value 9) refers to invalid structure (max: 3)."},
      {"struct in two list elements",
       [](GffImage& i) {
         // The old block is cleared so that the new one, count 2 and struct 1 twice, is all the
         // list indices hold.
         i.listIndices.clear();
         i.fields[0][2] = GffImage::Words(i.listIndices, {2, 1, 1});
       },
       nullptr, "struct id (1) was referenced more than once."},
      {"list count past the list indices", [](GffImage& i) { krtest::PutU32(i.listIndices, 0, 5); }, nullptr,
       "field idx (0).  For field type (15), structure count 5 larger than possible number of structures 1."},
      {"resref too long", [](GffImage& i) { i.fieldData[i.fields[4][2]] = 17; }, nullptr,
       "field idx (4).  For field type (11), field is too large: (17 > 16)."},
      {"resref past the field data", [](GffImage& i) { i.fieldData[i.fields[4][2]] = 5; }, nullptr,
       "field idx (4).  For field type (11), start location 23 size 6 ends before dataFieldCount: 26."},
      {"locstring text past its size", [](GffImage& i) { krtest::PutU32(i.fieldData, 0, 8 + 8 + 1); }, nullptr,
       "field idx (3).  For field type (12), not enough data remaining to read string of length 3."},
      {"locstring leftover", [](GffImage& i) { krtest::PutU32(i.fieldData, 0, 8 + 8 + 3 + 2); }, nullptr,
       "field idx (3).  For field type (12), we have some string left over after validation.  2 bytes remain."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GffImage image = ValidCharacter();
    if (c.editImage) c.editImage(image);
    std::vector<uint8_t> bytes = image.Bytes();
    if (c.editBytes) c.editBytes(bytes);
    std::string logged;
    EXPECT_FALSE(LoadLogged(bytes, logged));
    // Comparing the whole text also proves that nothing is logged after the first fault.
    EXPECT_EQ(logged, kSent + kFault + c.fault + "\n");
  }
}

TEST_F(CharacterValidation, LogsNothingWhileTheLogIsClosed) {
  // The same version fault logs its lines in the table above, so the empty log here comes from the
  // log never having been opened, while the file is still rejected.
  GffImage image = ValidCharacter();
  image.version = "V3.1";
  krtest::GffFromBytes file(image.Bytes());
  EXPECT_FALSE(file.Loaded());
  EXPECT_TRUE(krtest::ReadHostFile(logs + "/GffLog1.txt").empty());
}

}  // namespace
