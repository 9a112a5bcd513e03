// DLG files: round trips, the written layout field by field, hand-made bytes, the reader's edge
// cases and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversationfixture.h"
#include "exobase/resgff.h"
#include "support/gffimage.h"

namespace krtest {
namespace {

// Builds conversations in memory with Add and CreateLink, or as a DlgLayout or raw GFF bytes, and
// runs them through WriteConversationFile and ReadConversationFile in the fixture's work
// directory. Results are judged by DescribeConversation, by parents and child orders in the model,
// or by DumpFile, which shows the stored GFF fields without going through the conversation reader.
// Entries and replies are numbered separately, and a node's parent is an index into the other
// list, with -1 for the top level. Add asks for the parent check, so a parent has to be added
// before its children. The file keeps ownership of the node behind the returned pointer.
SyncStruct* Add(TDataFile& file, bool isReply, int32_t parent, const char* text) {
  auto node = std::make_unique<SyncStruct>(nullptr, parent, -1, isReply);
  node->Dialogue->Text.AddString(0, CExoString(text));
  return file.AddNode(node, true);
}

// One GFF as text: every field in stored order with its type and value, lists with their
// elements' struct ids.
std::string DumpGff(CResGFF& gff, const CResStruct& owner, int depth) {
  // Indexed by the numeric GFF field type, so the order is fixed: 0 is BYTE, 4 is DWORD, 11 is
  // RESREF, 12 is LOCSTRING and 15 is LIST, the same numbers the hand-made image below uses.
  static const char* const kTypes[] = {"BYTE", "CHAR", "WORD", "SHORT", "DWORD", "INT", "DWORD64", "INT64",
                                       "FLOAT", "DOUBLE", "STRING", "RESREF", "LOCSTRING", "VOID", "STRUCT", "LIST"};
  std::string out;
  const std::string indent(2 * static_cast<size_t>(depth), ' ');
  for (uint32_t i = 0; i < gff.GetFieldCount(&owner); ++i) {
    const std::string label = gff.GetFieldLabel(&owner, i);
    const uint32_t type = gff.GetFieldType(&owner, nullptr, i);
    // The bound keeps an unknown type number from indexing past the sixteen names; such a field is
    // shown as "?" and without a value.
    out += indent + label + " " + (type < 16 ? kTypes[type] : "?");
    // The getters require this flag, but it is not looked at: label and type were just taken from
    // the same struct.
    bool found;
    switch (type) {
      case CResGFF::FIELD_BYTE: out += " " + std::to_string(gff.GetByte(&owner, label.c_str(), found)); break;
      case CResGFF::FIELD_DWORD: out += " " + std::to_string(gff.GetDword(&owner, label.c_str(), found)); break;
      case CResGFF::FIELD_RESREF:
        out += " \"" + std::string(gff.GetResRef(&owner, label.c_str(), found).CopyToString().Text()) + "\"";
        break;
      case CResGFF::FIELD_CEXOSTRING:
        out += " \"" + std::string(gff.GetString(&owner, label.c_str(), found).Text()) + "\"";
        break;
      case CResGFF::FIELD_CEXOLOCSTRING: {
        const CExoLocString text = gff.GetLocString(&owner, label.c_str(), found);
        // Printed as unsigned, so a text without a string reference shows 4294967295, which is
        // 0xFFFFFFFF.
        out += " strref=" + std::to_string(text.StrRef);
        for (int32_t n = 0; n < text.GetStringCount(); ++n) {
          int32_t language;
          CExoString value;
          uint8_t gender;
          text.GetStringByIndex(n, language, value, gender);
          // Language and gender are folded back into one id, two per language: language 0 with
          // gender 0 prints as 0, language 1 with gender 1 as 3.
          out += " " + std::to_string(language * 2 + gender) + "=\"" + value.Text() + "\"";
        }
        break;
      }
      case CResGFF::FIELD_LIST: {
        CResList list;
        gff.GetList(&list, &owner, label.c_str());
        out += " [\n";
        for (uint32_t e = 0; e < gff.GetListCount(&list); ++e) {
          CResStruct element;
          gff.GetListElement(&element, &list, e);
          out += indent + "  {" + std::to_string(gff.GetStructID(&element)) + "\n";
          // The braces sit one level in and the element's fields two. A list at depth 0 has its
          // braces after 2 blanks and its fields after 4.
          out += DumpGff(gff, element, depth + 2);
          out += indent + "  }\n";
        }
        out += indent + "]";
        break;
      }
      default: break;
    }
    out += "\n";
  }
  return out;
}

// Gives the file as comparable text. Bytes that do not load become the word "unreadable", so a
// comparison fails with a readable difference.
std::string DumpFile(const std::string& hostPath) {
  GffFromBytes bytes(ReadHostFile(hostPath));
  if (!bytes.Loaded()) return "unreadable";
  CResStruct top;
  bytes.Gff().GetTopLevelStruct(&top);
  const uint8_t* data = static_cast<const uint8_t*>(bytes.Gff().CRes::GetData());
  // The first 8 bytes of the header are the file type and version, for example "DLG V3.2". They
  // are not fields and have no terminating zero, hence the explicit length.
  return std::string(reinterpret_cast<const char*>(data), 8) + "\n" + DumpGff(bytes.Gff(), top, 0);
}

// A conversation with links under several parents, quests with and without a quest, and every
// field away from its default somewhere and at its default elsewhere. Resrefs are lower case, as
// they read back.
void BuildRichConversation(TDataFile& file) {
  // These are the fields of the conversation itself; the ones after them belong to single nodes.
  file.DelayEntry = 2;
  file.DelayReply = 1;
  file.EndConversation = CResRef("kr_end");
  file.EndConverAbort = CResRef("kr_abort");
  file.PreventZoomIn = true;
  SyncStruct* e0 = Add(file, false, -1, "Halt, traveller.");
  e0->Dialogue->Speaker = CExoString("kr_guard");
  e0->Dialogue->Sound = CResRef("vo_halt");
  e0->Dialogue->Quest = CExoString("q_gate");
  e0->Dialogue->QuestEntry = 2;
  e0->Dialogue->Active = CResRef("c_daytime");
  e0->Dialogue->Script = CResRef("a_wave");
  SyncStruct* e1 = Add(file, false, -1, "The gate is shut.");
  // This node carries a string reference as well as its own string, so both parts of the localized
  // text have to survive.
  e1->Dialogue->Text.StrRef = 90001;
  SyncStruct* r0 = Add(file, true, 0, "Who are you?");
  SyncStruct* r1 = Add(file, true, 0, "Farewell.");
  r1->Dialogue->Quest = CExoString("q_side");
  // Entry 0 together with a quest is a different case from having no quest, where the layout test
  // below expects no QuestEntry field.
  r1->Dialogue->QuestEntry = 0;
  // The parent is the index of r0 in the reply list, which is 0, although entry 0 exists too.
  SyncStruct* e2 = Add(file, false, file.IndexOf(r0), "A guard of the gate.");
  e2->Dialogue->Animation = 5;
  e2->Dialogue->AnimLoop = false;
  e2->Dialogue->Delay = 3;
  e2->Dialogue->Comment = CExoString("first meeting");
  e2->Dialogue->Active = CResRef("c_first");
  // A link is a node of its own in the entry list, with its own payload. The condition and comment
  // set here belong to this reference and leave e2 as it was.
  LinkSyncStruct* toE2 = file.CreateLink(e2, file.IndexOf(r1));
  toE2->Dialogue->Active = CResRef("c_link");
  toE2->Dialogue->Comment = CExoString("said again");
  // r1 now shows below e2 while e2 shows below r1 through the link above. The conversation loops,
  // but only through links, so the tree of real nodes stays finite.
  LinkSyncStruct* toR1 = file.CreateLink(r1, file.IndexOf(e2));
  toR1->Dialogue->Comment = CExoString("loop back");
  SyncStruct* r2 = Add(file, true, file.IndexOf(e1), "Open it.");
  r2->Dialogue->Active = CResRef("c_key");
  // This link is left just as it was created, beside the two whose fields were changed.
  file.CreateLink(e2, file.IndexOf(r2));
  (void)e1;
}

class DlgFile : public ConversationTest {};

TEST_F(DlgFile, WriteThenReadReproducesListsOrdersLinksAndConnections) {
  TDataFile original;
  BuildRichConversation(original);
  // Move a child up so that orders differ from the order of adding.
  original.SetOrder(original.GetReply(1), 1);
  ASSERT_TRUE(WriteConversationFile(&original, CExoString("kr_rich")));
  TDataFile read;
  ASSERT_EQ(ReadConversationFile(&read, CExoString("kr_rich"), false), kConversationReadFromFile);
  // Descriptions are compared because list positions may move: r2 has index 3 here, behind the
  // link toR1, but links take no file index, so it is written as reply 2.
  EXPECT_EQ(DescribeConversation(read), DescribeConversation(original));
  // The counts include links, so one that is lost or doubled changes them.
  EXPECT_EQ(read.Entries.Count(), original.Entries.Count());
  EXPECT_EQ(read.Replies.Count(), original.Replies.Count());
  // A second write of what was read gives the same bytes.
  const std::vector<uint8_t> first = ReadHostFile(HostWork("kr_rich.dlg"));
  // Goes to the same name and replaces the first file, which is why its bytes were fetched
  // beforehand.
  ASSERT_TRUE(WriteConversationFile(&read, CExoString("kr_rich")));
  EXPECT_EQ(ReadHostFile(HostWork("kr_rich.dlg")), first);
  EXPECT_TRUE(questions.empty());
}

TEST_F(DlgFile, ResRefsAreWrittenLowerCasedAndNameASpelledFileOnce) {
  TDataFile file;
  SyncStruct* entry = Add(file, false, -1, "x");
  entry->Dialogue->Script = CResRef("A_Wave");
  ASSERT_TRUE(WriteDlgFixture(DlgLayout(), WorkPath("Mixed.DLG")));
  // Has to follow the creation of Mixed.DLG and precede the write, which is expected to find that
  // file under its existing spelling.
  RefreshWork();
  ASSERT_TRUE(WriteConversationFile(&file, CExoString("mixed")));
  EXPECT_EQ(ReadHostFile(HostWork("mixed.dlg")).size(), 0u);  // no second spelling
  TDataFile read;
  ASSERT_EQ(ReadConversationFile(&read, CExoString("MIXED"), false), kConversationReadFromFile);
  // The file began as a default layout, so this script can only come from the write above. That
  // shows the write went into Mixed.DLG.
  EXPECT_STREQ(read.GetEntry(0)->Dialogue->Script.CopyToString().Text(), "a_wave");
}

TEST_F(DlgFile, TheWrittenLayoutFollowsTheFormatFieldByField) {
  // Links sit before real nodes in both lists, so their file indices are compacted. A child added
  // later hangs below the earlier ones, so each link is shown (and written) above.
  TDataFile file;
  SyncStruct* e0 = Add(file, false, -1, "Hi");
  e0->Dialogue->Speaker = CExoString("Guard");
  e0->Dialogue->Quest = CExoString("q1");
  e0->Dialogue->QuestEntry = 3;
  // Mixed case on purpose: the expected text holds "scr_a".
  e0->Dialogue->Script = CResRef("Scr_A");
  // The condition is stored with the reference to a node, not with the node. It is expected in
  // StartingList, and the EntryList element has no such field.
  e0->Dialogue->Active = CResRef("start_a");
  SyncStruct* r0 = Add(file, true, 0, "Who?");
  LinkSyncStruct* back = file.CreateLink(e0, file.IndexOf(r0));
  back->Dialogue->Comment = CExoString("back");
  back->Dialogue->Active = CResRef("c_back");
  SyncStruct* e1 = Add(file, false, file.IndexOf(r0), "Bye");
  // The link "back" took entry index 1, so e1 is at 2 in the model but must be written as entry 1.
  ASSERT_EQ(file.IndexOf(e1), 2);
  LinkSyncStruct* again = file.CreateLink(r0, file.IndexOf(e1));
  again->Dialogue->Comment = CExoString("again");
  SyncStruct* r1 = Add(file, true, file.IndexOf(e1), "Ok");
  // The same in the reply list: the link "again" has index 1 and r1 has 2, which becomes file
  // index 1.
  ASSERT_EQ(file.IndexOf(r1), 2);
  ASSERT_TRUE(WriteConversationFile(&file, CExoString("layout")));
  // Kept apart because what precedes it differs: entries have a Speaker field in front, replies
  // start with these two.
  const std::string common =
      "    Animation DWORD 0\n"
      "    AnimLoop BYTE 1\n";
  // NumWords is 4 for "Hi", "Who?", "Bye" and "Ok"; the two links add nothing. IsChild 1 marks a
  // link and is followed by LinkComment, while 0 marks the real place and has no comment.
  // QuestEntry appears just where Quest is filled. References in StartingList carry neither
  // IsChild nor a comment. Struct ids count from 0 within their list.
  const std::string expected =
      "DLG V3.2\n"
      "DelayEntry DWORD 0\n"
      "DelayReply DWORD 0\n"
      "NumWords DWORD 4\n"
      "EndConversation RESREF \"\"\n"
      "EndConverAbort RESREF \"\"\n"
      "PreventZoomIn BYTE 0\n"
      "EntryList LIST [\n"
      "  {0\n"
      "    Speaker STRING \"Guard\"\n" + common +
      "    Text LOCSTRING strref=4294967295 0=\"Hi\"\n"
      "    Script RESREF \"scr_a\"\n"
      "    Delay DWORD 4294967295\n"
      "    Comment STRING \"\"\n"
      "    Sound RESREF \"\"\n"
      "    Quest STRING \"q1\"\n"
      "    QuestEntry DWORD 3\n"
      "    RepliesList LIST [\n"
      "      {0\n"
      "        Index DWORD 0\n"
      "        Active RESREF \"\"\n"
      "        IsChild BYTE 0\n"
      "      }\n"
      "    ]\n"
      "  }\n"
      "  {1\n"
      "    Speaker STRING \"\"\n" + common +
      "    Text LOCSTRING strref=4294967295 0=\"Bye\"\n"
      "    Script RESREF \"\"\n"
      "    Delay DWORD 4294967295\n"
      "    Comment STRING \"\"\n"
      "    Sound RESREF \"\"\n"
      "    Quest STRING \"\"\n"
      "    RepliesList LIST [\n"
      "      {0\n"
      "        Index DWORD 0\n"
      "        Active RESREF \"\"\n"
      "        IsChild BYTE 1\n"
      "        LinkComment STRING \"again\"\n"
      "      }\n"
      "      {1\n"
      "        Index DWORD 1\n"
      "        Active RESREF \"\"\n"
      "        IsChild BYTE 0\n"
      "      }\n"
      "    ]\n"
      "  }\n"
      "]\n"
      "ReplyList LIST [\n"
      "  {0\n" + common +
      "    Text LOCSTRING strref=4294967295 0=\"Who?\"\n"
      "    Script RESREF \"\"\n"
      "    Delay DWORD 4294967295\n"
      "    Comment STRING \"\"\n"
      "    Sound RESREF \"\"\n"
      "    Quest STRING \"\"\n"
      "    EntriesList LIST [\n"
      "      {0\n"
      "        Index DWORD 0\n"
      "        Active RESREF \"c_back\"\n"
      "        IsChild BYTE 1\n"
      "        LinkComment STRING \"back\"\n"
      "      }\n"
      "      {1\n"
      "        Index DWORD 1\n"
      "        Active RESREF \"\"\n"
      "        IsChild BYTE 0\n"
      "      }\n"
      "    ]\n"
      "  }\n"
      "  {1\n" + common +
      "    Text LOCSTRING strref=4294967295 0=\"Ok\"\n"
      "    Script RESREF \"\"\n"
      "    Delay DWORD 4294967295\n"
      "    Comment STRING \"\"\n"
      "    Sound RESREF \"\"\n"
      "    Quest STRING \"\"\n"
      "    EntriesList LIST [\n"
      "    ]\n"
      "  }\n"
      "]\n"
      "StartingList LIST [\n"
      "  {0\n"
      "    Index DWORD 0\n"
      "    Active RESREF \"start_a\"\n"
      "  }\n"
      "]\n";
  EXPECT_EQ(DumpFile(HostWork("layout.dlg")), expected);
}

TEST_F(DlgFile, AReferenceWithoutTheLinkFieldIsALink) {
  // Laid out by hand: entry 0 at the start with two references to reply 0, the first with
  // IsChild 0, the second without the field.
  GffImage image;
  // The type is four characters long, so the trailing blank belongs to it.
  image.fileType = "DLG ";
  const uint32_t lEntryList = image.Label("EntryList"), lReplyList = image.Label("ReplyList"),
                 lStarting = image.Label("StartingList"), lReplies = image.Label("RepliesList"),
                 lEntries = image.Label("EntriesList"), lIndex = image.Label("Index"),
                 lActive = image.Label("Active"), lIsChild = image.Label("IsChild"), lText = image.Label("Text");
  std::vector<uint8_t> locText;
  // 20 is the sum of five 4-byte parts: string reference, string count, string id, length and the
  // four characters of "halt".
  AppendU32(locText, 20);          // size of what follows
  AppendU32(locText, 0xFFFFFFFF);  // StrRef
  AppendU32(locText, 1);           // one string
  AppendU32(locText, 0);           // language 0
  AppendU32(locText, 4);
  locText.insert(locText.end(), {'h', 'a', 'l', 't'});
  const uint32_t textData = image.Data(locText);
  // A resref is a length byte followed by that many characters, so a single 0 is an empty one and
  // the next one has length 4.
  const uint32_t emptyResRef = image.Data({0});
  const uint32_t condResRef = image.Data({4, 'c', 'o', 'n', 'd'});
  // Structs: 0 top, 1 entry 0, 2 reply 0, 3 and 4 the entry's references, 5 the starting one.
  // Fields: 0-2 top lists, 3-4 entry (Text, RepliesList), 5 reply (EntriesList),
  // 6-8 first reference, 9-10 second, 11-12 starting reference.
  image.fields = {
      {15, lEntryList, 0}, {15, lReplyList, 8}, {15, lStarting, 16},
      {12, lText, textData}, {15, lReplies, 24},
      {15, lEntries, 36},
      {4, lIndex, 0}, {11, lActive, emptyResRef}, {0, lIsChild, 0},
      {4, lIndex, 0}, {11, lActive, condResRef},
      {4, lIndex, 0}, {11, lActive, emptyResRef},
  };
  // Each struct is its id, a locator and the number of fields. With several fields the locator is
  // the byte offset that Words returns into the field index array; with a single one, as in reply
  // 0, it is the field's own index, here 5.
  image.structs = {
      {0xFFFFFFFF, GffImage::Words(image.fieldIndices, {0, 1, 2}), 3},
      {0, GffImage::Words(image.fieldIndices, {3, 4}), 2},
      {0, 5, 1},
      {0, GffImage::Words(image.fieldIndices, {6, 7, 8}), 3},
      {1, GffImage::Words(image.fieldIndices, {9, 10}), 2},
      {0, GffImage::Words(image.fieldIndices, {11, 12}), 2},
  };
  // A list is its element count followed by struct indices, 4 bytes each. One element takes 8
  // bytes and the two references take 12, which gives the offsets 0, 8, 16, 24 and 36 written into
  // the list fields above. These calls must keep their order or those offsets point at the wrong
  // lists.
  GffImage::Words(image.listIndices, {1, 1});     // 0: EntryList
  GffImage::Words(image.listIndices, {1, 2});     // 8: ReplyList
  GffImage::Words(image.listIndices, {1, 5});     // 16: StartingList
  GffImage::Words(image.listIndices, {2, 3, 4});  // 24: RepliesList
  GffImage::Words(image.listIndices, {0});        // 36: EntriesList
  WriteBytes("byhand.dlg", image.Bytes());
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("byhand"), false), kConversationReadFromFile);
  // One real reply and one link to it, though the file stores a single reply.
  ASSERT_EQ(file.Replies.Count(), 2);
  std::vector<SyncStruct*> children;
  ASSERT_EQ(file.GetChildren(file.GetEntry(0), &children), 2);
  // Read from the last reference up: the link is the bottom child, the reply itself above it.
  EXPECT_EQ(children[0]->AsLink() != nullptr, true);
  EXPECT_EQ(children[0]->AsLink()->Target, 0);
  // "cond" belongs to the second reference, so it is the one without IsChild that became the link.
  EXPECT_STREQ(children[0]->Dialogue->Active.CopyToString().Text(), "cond");
  EXPECT_EQ(children[1], file.GetReply(0));
  CExoString text;
  file.GetEntry(0)->Dialogue->Text.GetString(0, text);
  EXPECT_EQ(text, CExoString("halt"));
}

TEST_F(DlgFile, AnUnreferencedEntryStartsAndIsWrittenIntoTheStartingList) {
  DlgLayout layout;
  layout.entries.resize(2);
  layout.entries[0].text = "listed";
  layout.entries[1].text = "unreferenced";
  layout.starting = {Child(0)};
  WriteLayout(layout, "loose.dlg");
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("loose"), false), kConversationReadFromFile);
  // No reference names entry 1, yet it is kept and placed at the top level beside entry 0.
  EXPECT_EQ(file.GetEntry(1)->Parent, -1);
  ASSERT_TRUE(WriteConversationFile(&file, CExoString("loose")));
  // Both start; the listed one was given the bottom place, so the other is written first.
  const std::string dump = DumpFile(HostWork("loose.dlg"));
  EXPECT_NE(dump.find("StartingList LIST [\n  {0\n    Index DWORD 1\n"), std::string::npos) << dump;
  // The struct ids follow the written order, not the entry indices: id 0 refers to entry 1 and id
  // 1 to entry 0.
  EXPECT_NE(dump.find("  {1\n    Index DWORD 0\n"), std::string::npos) << dump;
}

TEST_F(DlgFile, ReadingKeepsTheLaterPlaceAndTheValidReferencesInTheirOrder) {
  DlgLayout layout;
  layout.entries.resize(4);
  layout.replies.resize(2);
  layout.entries[0].children = {Child(0), Child(1)};
  // Entry 1 hangs under both replies without the link flag; the later reply keeps it.
  layout.replies[0].children = {Child(1)};
  // Out-of-range references between and around valid ones are dropped.
  layout.replies[1].children = {Child(99), Child(2), Child(0xFFFFFFFF), Child(1), Child(3), Child(4)};
  // With four entries the valid indices are 0 to 3, so 7 is dropped here just as 99, 0xFFFFFFFF
  // and 4 are above.
  layout.starting = {Child(0), Child(7)};
  WriteLayout(layout, "order.dlg");
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("order"), false), kConversationReadFromFile);
  // Parent 1 is reply 1. The earlier placement under reply 0 is undone completely, as the next
  // check shows, and leaves no link behind.
  EXPECT_EQ(file.GetEntry(1)->Parent, 1);
  EXPECT_EQ(file.GetChildren(file.GetReply(0), nullptr), 0);
  std::vector<SyncStruct*> children;
  ASSERT_EQ(file.GetChildren(file.GetReply(1), &children), 3);
  // Ascending order: the bottom child first, the top child of the file list last.
  EXPECT_EQ(children[2], file.GetEntry(2));
  EXPECT_EQ(children[1], file.GetEntry(1));
  // The valid references were 2, 1, 3 from top to bottom, so entry 3 has the lowest order.
  EXPECT_EQ(children[0], file.GetEntry(3));
}

TEST_F(DlgFile, MissingListsAndUnreadableFilesReadAsFailure) {
  // A missing reply or starting list makes the read fail, while a file without an entry list still
  // reads, even though its references to entry 0 then have no target.
  struct Case {
    const char* what;
    bool entries, replies, starting;
    int expected;
  } const cases[] = {
      {"no reply list", true, false, true, kConversationReadFailed},
      {"no starting list", true, true, false, kConversationReadFailed},
      {"no entry list", false, true, true, kConversationReadFromFile},
  };
  for (const Case& test : cases) {
    DlgLayout layout;
    layout.entries.resize(2);
    layout.replies.resize(1);
    layout.entries[0].children = {Child(0)};
    layout.starting = {Child(0)};
    layout.writeEntryList = test.entries;
    layout.writeReplyList = test.replies;
    layout.writeStartingList = test.starting;
    WriteLayout(layout, "lists.dlg");
    TDataFile file;
    EXPECT_EQ(ReadConversationFile(&file, CExoString("lists"), false), test.expected) << test.what;
    if (!test.replies) {
      // A failed read does not empty the conversation, so a caller must go by the result and not
      // by whether nodes are present.
      EXPECT_EQ(file.Entries.Count(), 2) << "entries read before the failure stay";
    }
  }
  DlgLayout wrongType;
  wrongType.fileType = "UTC ";
  WriteLayout(wrongType, "wrongtype.dlg");
  // A list field of another type counts as missing.
  {
    CResGFF gff;
    CResStruct top;
    CResList list;
    gff.CreateFile(&top, "DLG ", "V3.2");
    gff.AddList(&list, &top, "EntryList");
    // The label is right but the field is a number, so a lookup by name alone would accept it.
    gff.SetDword(&top, 3, "ReplyList");
    gff.AddList(&list, &top, "StartingList");
    ASSERT_TRUE(gff.WriteFile(WorkPath("wronglist.dlg").c_str()));
  }
  WriteBytes("notgff.dlg", {'h', 'e', 'l', 'l', 'o'});
  DlgLayout whole;
  whole.entries.resize(1);
  whole.starting = {Child(0)};
  WriteLayout(whole, "whole.dlg");
  std::vector<uint8_t> truncated = ReadHostFile(HostWork("whole.dlg"));
  // Cutting the end leaves the header as it was, so it still describes more data than the file now
  // has.
  truncated.resize(truncated.size() - 9);
  WriteBytes("truncated.dlg", truncated);
  // No file was written for "absent"; the others exist and fail because of their content.
  for (const char* name : {"wrongtype", "wronglist", "notgff", "truncated", "absent"}) {
    TDataFile file;
    EXPECT_EQ(ReadConversationFile(&file, CExoString(name), true), kConversationReadFailed) << name;
  }
  // whole.dlg is intact, so the failure comes from the null conversation.
  EXPECT_EQ(ReadConversationFile(nullptr, CExoString("whole"), false), kConversationReadFailed);
}

TEST_F(DlgFile, DamagedListsAndFieldsAreSkippedWithoutReadingOutOfBounds) {
  // Every single byte of a small file set to 0xFF in turn: the reader may fail but never reads
  // outside the file (the sanitizer builds catch that) and never hangs.
  TDataFile source;
  BuildRichConversation(source);
  ASSERT_TRUE(WriteConversationFile(&source, CExoString("source")));
  const std::vector<uint8_t> bytes = ReadHostFile(HostWork("source.dlg"));
  ASSERT_FALSE(bytes.empty());
  // A step of 7 damages offsets 0, 7, 14 and so on, one per pass, which limits the number of files
  // written and read.
  for (size_t at = 0; at < bytes.size(); at += 7) {
    // Starts from the intact bytes again, so damage does not add up over the passes.
    std::vector<uint8_t> damaged = bytes;
    damaged[at] = 0xFF;
    WriteBytes("damaged.dlg", damaged);
    TDataFile file;
    const int result = ReadConversationFile(&file, CExoString("damaged"), false);
    // Both results are allowed: a changed header can make the file unreadable, while a changed
    // letter in a text does no harm to the structure.
    EXPECT_TRUE(result == kConversationReadFailed || result == kConversationReadFromFile);
    // Walks what was accepted, so a bad index or parent left in the model would come to light here
    // as well.
    if (result == kConversationReadFromFile) DescribeConversation(file);
  }
}

TEST_F(DlgFile, ACycleOfReferencesEndsAndIsNeitherShownNorLost) {
  // Entry 1 is placed under reply 0, then under reply 1, which hangs under entry 1 itself.
  DlgLayout layout;
  layout.entries.resize(2);
  layout.replies.resize(2);
  layout.entries[0].text = "start";
  layout.entries[0].children = {Child(0)};
  layout.entries[1].children = {Child(1)};
  layout.replies[0].children = {Child(1)};
  // The same entry is named twice under one parent, so placing it again where it already hangs is
  // covered too.
  layout.replies[1].children = {Child(1), Child(1)};
  layout.starting = {Child(0)};
  WriteLayout(layout, "cycle.dlg");
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("cycle"), false), kConversationReadFromFile);
  // The two parents refer to different lists: entry 1 hangs under reply 1, and reply 1 hangs under
  // entry 1. Nothing joins the pair to the top level.
  EXPECT_EQ(file.GetEntry(1)->Parent, 1);
  EXPECT_EQ(file.GetReply(1)->Parent, 1);
  const std::string shown = DescribeConversation(file);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3) << "the cycle is not reachable:\n" << shown;
  // The pair cannot be reached from the top, so it would vanish if writing followed the shown
  // tree. Reading the file back must still give two entries and the same parent.
  ASSERT_TRUE(WriteConversationFile(&file, CExoString("cycle")));
  TDataFile again;
  ASSERT_EQ(ReadConversationFile(&again, CExoString("cycle"), false), kConversationReadFromFile);
  EXPECT_EQ(again.Entries.Count(), 2);
  EXPECT_EQ(again.GetReply(1)->Parent, 1);
}

TEST_F(DlgFile, AChainOfAHundredThousandLinesReadsAndWritesWithoutRecursion) {
  // Entries and replies alternate, 50000 of each: reply n hangs under entry n and entry n under
  // reply n-1. A reader or writer that called itself per level would need a stack 100000 calls
  // deep.
  WriteLayout(ChainLayout(100000), "chain.dlg");
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("chain"), false), kConversationReadFromFile);
  ASSERT_EQ(file.Entries.Count(), 50000);
  ASSERT_EQ(file.Replies.Count(), 50000);
  EXPECT_EQ(file.GetEntry(49999)->Parent, 49998);
  EXPECT_EQ(file.GetReply(49999)->Parent, 49999);
  // A null parent asks for the top level and a null vector for the count alone. One child means
  // that no line came loose from the chain.
  EXPECT_EQ(file.GetChildren(nullptr, nullptr), 1);
  // Written under another name, so the second read depends on this write and not on the fixture
  // file.
  ASSERT_TRUE(WriteConversationFile(&file, CExoString("chain2")));
  TDataFile again;
  ASSERT_EQ(ReadConversationFile(&again, CExoString("chain2"), false), kConversationReadFromFile);
  EXPECT_EQ(again.GetEntry(49999)->Parent, 49998);
}

}  // namespace
}  // namespace krtest
