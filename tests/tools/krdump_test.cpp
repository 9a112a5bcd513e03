// Runs krdump on generated files and checks a few lines of its output and its exit status.
#include <gtest/gtest.h>


#include <cstdio>
#include <string>

#include "exobase/resgff.h"
#include "support/archivewriter.h"
#include "support/scratchfolder.h"
#include "support/toolrun.h"
#include "support/tlkwriter.h"

namespace {

krtest::ToolRun RunKrdump(const std::string& arguments) { return krtest::RunTool(KRDUMP_PATH, arguments); }

class Krdump : public ::testing::Test {
 protected:
  // Gives the forward-slash host path the probe is started with. Code that writes through the
  // engine classes uses folder.Path() and a backslash instead, for the same folder.
  std::string Host(const std::string& name) const { return folder.HostPath() + "/" + name; }
  krtest::ScratchFolder folder;
};

TEST_F(Krdump, PrintsAGffTree) {
  {
    // The services and the GFF objects live only in this block; the probe then reads the finished
    // file from disk.
    krtest::BaseServices services(folder);
    CResGFF gff;
    CResStruct top, child, element;
    CResList list;
    gff.CreateFile(&top, "UTP ", "V3.2");
    gff.SetWord(&top, 513, "Appearance");
    CExoLocString name;
    // The string carries both a StrRef and one embedded text, so the dump has to show the two side
    // by side.
    name.StrRef = 12;
    name.AddString(0, CExoString("Chest"));
    gff.SetLocString(&top, name, "LocName");
    const uint8_t blob[] = {0xDE, 0xAD};
    gff.SetData(&top, blob, 2, "Blob");
    gff.AddStruct(&child, &top, "Lock", 4);
    // Mixed case on purpose: the dump is expected to show this name as key_01.
    gff.SetResRef(&child, CResRef("Key_01"), "KeyName");
    gff.AddList(&list, &top, "ItemList");
    gff.AddListElement(&element, &list, 0);
    gff.SetInt(&element, -3, "Count");
    ASSERT_TRUE(gff.WriteFile((folder.Path() + "\\chest.utp").c_str()));
  }
  const krtest::ToolRun run = RunKrdump("gff " + Host("chest.utp"));
  EXPECT_EQ(run.status, 0) << run.output;
  // The 5 fields are Appearance, LocName, Blob, Lock and ItemList; KeyName and Count belong to the
  // nested structs and are not counted. The id 4294967295 is 0xFFFFFFFF, all bits set.
  for (const char* line : {"struct 0 id 4294967295, 5 fields", "Appearance (WORD): 513",
                           "LocName (CExoLocString): StrRef 12, 1 strings", "language 0 gender 0: \"Chest\"",
                           "Blob (binary): 2 bytes DE AD", "KeyName (ResRef): \"key_01\"",
                           "ItemList (list): 1 elements", "Count (INT): -3"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST_F(Krdump, MarksAStructThatRepeatsOnItsPath) {
  // Struct 1 holds a struct field pointing back at itself.
  std::vector<uint8_t> bytes = {'U', 'T', 'C', ' ', 'V', '3', '.', '2'};
  // Each value is written low byte first. The 8 signature bytes and these 24 words make 104 bytes,
  // which is the label offset given in the table. Adding or removing a word means recomputing the
  // offsets.
  for (uint32_t v : {56u, 2u, 80u, 2u, 104u, 1u, 120u, 0u, 120u, 0u, 120u, 0u, 0u, 0u, 1u, 9u, 1u, 1u, 14u, 0u, 1u,
                     14u, 0u, 1u})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  // One label padded to 16 bytes. It takes the file from 104 to 120 bytes, the offset given for
  // the three empty sections.
  bytes.insert(bytes.end(), {'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(krtest::WriteBytesToFile(Host("loop.utc"), bytes));
  const krtest::ToolRun run = RunKrdump("gff " + Host("loop.utc"));
  // A loop is reported in the output but is no failure, so the status stays 0. Without the check
  // on the path the probe would descend into struct 1 for ever.
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("struct 1 repeats on its path"), std::string::npos) << run.output;
}

TEST_F(Krdump, PrintsA2daTableAndOneCell) {
  const std::string text = "2DA V2.0\nLabel Cost\n0 Sword 10\n1 **** 0x20\n";
  // The inner braces pass an iterator pair, so the vector is filled from the range of characters.
  ASSERT_TRUE(krtest::WriteBytesToFile(Host("items.2da"), {text.begin(), text.end()}));
  krtest::ToolRun run = RunKrdump("2da " + Host("items.2da"));
  EXPECT_EQ(run.status, 0) << run.output;
  // Column labels come out in lower case although the file has Label and Cost. A cell of four
  // asterisks is printed bare, while a real value is quoted as it stands in the file, 0x20 not
  // becoming 32.
  EXPECT_NE(run.output.find("columns: label cost"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1 [1]: **** \"0x20\""), std::string::npos) << run.output;
  // The column is asked for as Cost, so the lookup has to work although the listing shows cost.
  run = RunKrdump("2da " + Host("items.2da") + " 0 Cost");
  EXPECT_NE(run.output.find("\"10\" (found: true)"), std::string::npos) << run.output;
  // The table has only rows 0 and 1, so row 5 is reported as not found.
  run = RunKrdump("2da " + Host("items.2da") + " 5 0");
  EXPECT_NE(run.output.find("(found: false)"), std::string::npos) << run.output;
}

TEST_F(Krdump, PrintsATalkTableEntry) {
  krtest::TlkFileContent content;
  // Flags 0x7 switch on text, sound name and sound length together. The default version V3.0 gives
  // 40-byte entries, the only kind that stores the 2.5.
  content.entries = {{0x7, "Hello there", "vo_hello", 2.5f}};
  ASSERT_TRUE(krtest::WriteTlkPair(folder.HostPath(), "dialog", content, nullptr));
  // No feminine table was written, so asking for gender 1 must still find the entry in dialog.tlk.
  krtest::ToolRun run = RunKrdump("tlk " + Host("dialog.tlk") + " 0 --gender 1");
  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* line : {"text: \"Hello there\"", "sound: \"vo_hello\"", "sound length: 2.5", "result: true"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  // The table holds only entry 0, so 7 is out of range: the probe prints a false result and also
  // fails by status.
  run = RunKrdump("tlk " + Host("dialog.tlk") + " 7");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("result: false"), std::string::npos) << run.output;
}

// A saved module, an erf and a hak: their members listed in stored order (name, type, size),
// one extracted byte for byte; the GFF printer sends a module to the listing.
TEST_F(Krdump, ListsAndExtractsTheMembersOfAModuleErfOrHak) {
  // This is no valid GFF on purpose: listing and extracting must treat members as plain bytes.
  const krtest::Bytes ifo = krtest::BytesOf("IFO V3.2 not parsed here");
  const krtest::Bytes script = krtest::BytesOf("void main() {}");
  for (const char* signature : {"MOD ", "ERF ", "HAK "}) {
    SCOPED_TRACE(signature);
    const std::string extension = signature == std::string("MOD ") ? "mod" : signature == std::string("ERF ") ? "erf" : "hak";
    const std::string file = Host("kr_big." + extension);
    krtest::ErfContents contents;
    contents.signature = signature;
    contents.entries = {{"module", 2014, ifo}, {"kr_door_open", 2009, script}};
    ASSERT_TRUE(krtest::WriteHostFile(file, krtest::WriteEncapsulatedFile(contents)));
    krtest::ToolRun run = RunKrdump("erf " + file);
    EXPECT_EQ(run.status, 0) << run.output;
    const size_t first = run.output.find("module.ifo");
    const size_t second = run.output.find("kr_door_open.kss");
    // Both positions are checked against npos first, because npos is the largest size_t and a
    // missing second name would otherwise satisfy the order check.
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(second, std::string::npos) << run.output;
    EXPECT_LT(first, second) << run.output;
    EXPECT_NE(run.output.find("type  2014  " + std::to_string(ifo.size()) + " bytes"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("type  2009  " + std::to_string(script.size()) + " bytes"), std::string::npos)
        << run.output;

    const std::string out = Host("extracted.kss");
    // The three rounds share this output name. A file left from the round before would hold the
    // same script and hide a failed extraction.
    std::remove(out.c_str());
    // The member was stored in lower case, so this also checks that names are matched without
    // regard to case.
    run = RunKrdump("erf " + file + " KR_DOOR_OPEN.kss " + out);
    EXPECT_EQ(run.status, 0) << run.output;
    std::string extracted;
    // If nothing was extracted the string stays empty and the comparison below fails, so no
    // separate check for the file is needed.
    if (std::FILE* in = std::fopen(out.c_str(), "rb")) {
      char buffer[256];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) extracted.append(buffer, n);
      std::fclose(in);
    }
    EXPECT_EQ(extracted, std::string(script.begin(), script.end()));

    run = RunKrdump("erf " + file + " kr_missing.kss " + out);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("no member kr_missing.kss"), std::string::npos) << run.output;
    run = RunKrdump("gff " + file);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("krdump erf lists them"), std::string::npos) << run.output;
    std::remove(file.c_str());
  }
  // The signature is right but the file stops after six bytes, inside the version, so the reader
  // must notice the short header.
  ASSERT_TRUE(krtest::WriteBytesToFile(Host("broken.hak"), {'H', 'A', 'K', ' ', 'V', '1'}));
  const krtest::ToolRun run = RunKrdump("erf " + Host("broken.hak"));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("broken.hak cannot be read as a module, erf or hak"), std::string::npos) << run.output;
}

TEST_F(Krdump, FailsClearlyOnBadInput) {
  ASSERT_TRUE(krtest::WriteBytesToFile(Host("broken.utc"), {'U', 'T', 'C', ' ', 'V', '3'}));
  ASSERT_TRUE(krtest::WriteBytesToFile(Host("broken.2da"), {'2', 'D', 'A'}));
  ASSERT_TRUE(krtest::WriteBytesToFile(Host("broken.tlk"), {'T', 'L', 'K'}));
  // Covers three files cut short, two that do not exist, an unknown command and an entry number
  // that is not a number.
  const std::string cases[] = {
      "gff " + Host("broken.utc"), "2da " + Host("broken.2da"), "tlk " + Host("broken.tlk") + " 0",
      "gff " + Host("missing.utc"), "gff " + Host("averyveryverylongname.utc"), "nothing " + Host("broken.utc"),
      "tlk " + Host("broken.tlk") + " notanumber",
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const krtest::ToolRun run = RunKrdump(arguments);
    // Greater than zero, not just different from it: RunTool returns -1 for a child that did not
    // exit normally, and that must not pass as a refusal.
    EXPECT_GT(run.status, 0);
    EXPECT_FALSE(run.output.empty());
  }
  // The name has 21 characters; the message must give the limit of 16 rather than only say that
  // the file is missing.
  EXPECT_NE(RunKrdump("gff " + Host("averyveryverylongname.utc")).output.find("16 characters"), std::string::npos);
}

}  // namespace
