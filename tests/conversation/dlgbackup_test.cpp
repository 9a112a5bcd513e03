// Backups beside the DLG, the recovery offer, read-only and failed writes, and the names every
// path-forming routine refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversationfixture.h"
#include "exobase/exoresman.h"
#include "exobase/resgff_internal.h"
#include "exobase/tlktable.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "services/tlkstrings.h"
#include "support/tlkwriter.h"

namespace krtest {
namespace {

// Adds one node with its text under string 0, the place FirstText reads.
void OneLine(TDataFile& file, const char* text) {
  auto node = std::make_unique<SyncStruct>();
  node->Dialogue->Text.AddString(0, CExoString(text));
  file.AddNode(node, true);
}

// Gives an empty text when the conversation has no entries, so a failed read shows as a mismatch
// and not as a crash.
CExoString FirstText(const TDataFile& file) {
  CExoString text;
  if (file.GetEntry(0)) file.GetEntry(0)->Dialogue->Text.GetString(0, text);
  return text;
}

// Sets a file's modification time to the nanosecond.
void SetWriteTime(const std::string& hostPath, int64_t seconds, long nanoseconds) {
  // The first element is the access time, the second the modification time; both get the same
  // value.
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0) << hostPath;
}

class DlgBackup : public ConversationTest {
 protected:
  // "talk.dlg" reading "from the file" and "talk.bak" reading "from the backup", the backup
  // `later` nanoseconds newer.
  void WriteFileAndBackup(long later) {
    // Both are saved under the name "talk": the normal write makes talk.dlg, the autosave
    // talk.bak. The times are set after both writes, since writing would change them again.
    TDataFile file, backup;
    OneLine(file, "from the file");
    OneLine(backup, "from the backup");
    ASSERT_TRUE(WriteConversationFile(&file, CExoString("talk")));
    ASSERT_TRUE(AutosaveConversationFile(&backup, CExoString("talk")));
    SetWriteTime(HostWork("talk.dlg"), 1700000000, 500);
    SetWriteTime(HostWork("talk.bak"), 1700000000, 500 + later);
    // The autosave leaves its temporary name known to the resource manager, and the re-scan clears
    // it.
    RefreshWork();
  }

  void OpenTalkTable() {
    const std::string data = folder.MakeSubfolder("data");
    services.AddFolderAlias("HD0", data);
    TlkFileContent content;
    // The highest StrRef used is 58286, so the table needs 58287 entries; those not filled in stay
    // empty.
    content.entries.resize(58287);
    content.entries[58285].text = "Recover the backup of %s?";
    content.entries[58286].text = "Conversation backup";
    ASSERT_TRUE(WriteTlkPair(data, "dialog", content, nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("HD0:dialog")));
    g_pTlkTable = tlk.get();
  }

  // Clears the global table pointer before tlk is destroyed, and the write hook as well. This also
  // runs when a test stops at a failed ASSERT, so neither reaches the next test.
  void TearDown() override {
    g_pTlkTable = nullptr;
    gff::SetWriteLimitHookForTesting(nullptr);
    ConversationTest::TearDown();
  }

  // Asks what the resource manager knows, which can differ from what is on disk until the folder
  // is scanned again.
  bool Known(const char* name) { return services.ResMan().Exists(CResRef(name), kResTypeDlg); }

  std::unique_ptr<CTlkTable> tlk;
};

// A backup is written under a temporary name and ends up as talk.bak. The resource manager goes on
// knowing the temporary name although its file is gone, so the second backup takes tempout0002.
// After a re-scan tempout0001 is free again and the third backup uses it.
TEST_F(DlgBackup, BackupsGoThroughTheNextFreeTemporaryNameUntilARescan) {
  TDataFile file;
  OneLine(file, "line");
  ASSERT_TRUE(AutosaveConversationFile(&file, CExoString("talk")));
  EXPECT_TRUE(Known("tempout0001"));
  EXPECT_FALSE(Known("tempout0002"));
  ASSERT_TRUE(AutosaveConversationFile(&file, CExoString("talk")));
  EXPECT_TRUE(Known("tempout0002"));
  EXPECT_FALSE(plat::sys::FileExists(WorkPath("tempout0001.dlg")));
  EXPECT_FALSE(plat::sys::FileExists(WorkPath("tempout0002.dlg")));
  EXPECT_TRUE(plat::sys::FileExists(WorkPath("talk.bak")));
  RefreshWork();
  EXPECT_FALSE(Known("tempout0001"));
  ASSERT_TRUE(AutosaveConversationFile(&file, CExoString("talk")));
  EXPECT_TRUE(Known("tempout0001"));
  // The backup holds the data.
  ASSERT_TRUE(plat::sys::MoveFile(WorkPath("talk.bak"), WorkPath("copy.dlg")));
  // The reader finds the renamed backup as "copy" only after the folder is scanned again.
  RefreshWork();
  TDataFile read;
  ASSERT_EQ(ReadConversationFile(&read, CExoString("copy"), false), kConversationReadFromFile);
  EXPECT_EQ(FirstText(read), CExoString("line"));
}

TEST_F(DlgBackup, ABackupOfTheSameTimeIsNotOffered) {
  WriteFileAndBackup(0);
  TDataFile file;
  // The backup has to be strictly newer: both times are equal here, so no question is asked. One
  // nanosecond more is enough in the next test.
  EXPECT_EQ(ReadConversationFile(&file, CExoString("talk"), false), kConversationReadFromFile);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(FirstText(file), CExoString("from the file"));
}

TEST_F(DlgBackup, ANewerBackupIsOfferedReadAndLeftInPlace) {
  OpenTalkTable();
  WriteFileAndBackup(1);
  // Taken before the read, to show below that recovery leaves the backup's bytes as they were.
  const std::vector<uint8_t> backupBytes = ReadHostFile(HostWork("talk.bak"));
  answer = 6;  // Yes
  TDataFile file;
  EXPECT_EQ(ReadConversationFile(&file, CExoString("talk"), false), kConversationReadFromBackup);
  EXPECT_EQ(FirstText(file), CExoString("from the backup"));
  ASSERT_EQ(questions.size(), 1u);
  // The conversation's name replaces the %s of the talk table text.
  EXPECT_EQ(questions[0].text, "Recover the backup of talk?");
  EXPECT_EQ(questions[0].caption, "Conversation backup");
  EXPECT_EQ(questions[0].flags, 36u);
  EXPECT_EQ(ReadHostFile(HostWork("talk.bak")), backupBytes);
  // Neither the temporary input file nor its resource name remains after the recovery.
  EXPECT_FALSE(plat::sys::FileExists(WorkPath("tempin0001.dlg")));
  EXPECT_FALSE(Known("tempin0001"));
  // It stays until it is deleted.
  DeleteConversationBackup(CExoString("talk"));
  EXPECT_FALSE(plat::sys::FileExists(WorkPath("talk.bak")));
}

TEST_F(DlgBackup, WithoutAnInstalledQuestionTheApplicationMessageBoxAsks) {
  OpenTalkTable();
  WriteFileAndBackup(1);
  // Takes away the fixture's handler, so the question goes to the application's message box, which
  // the script below answers.
  SetConversationQuestionBox(nullptr);
  {
    plat::testkit::ModalScript script;
    script.Box(plat::testkit::Match::Exact(u"Recover the backup of talk?"),
               plat::testkit::Match::Exact(u"Conversation backup"), plat::ui::IDNO, 36u);
    TDataFile file;
    EXPECT_EQ(ReadConversationFile(&file, CExoString("talk"), false), kConversationReadFromFile);
    // Fails if the box never appeared; the result alone would not show it, since the file is also
    // read when nothing is asked.
    script.VerifyAllUsed();
  }
}

TEST_F(DlgBackup, AnsweringNoReadsTheFile) {
  // No talk table is open in this test, yet the question is still asked. The fixture's default
  // answer, 7, declines it.
  WriteFileAndBackup(1);
  TDataFile file;
  EXPECT_EQ(ReadConversationFile(&file, CExoString("talk"), false), kConversationReadFromFile);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(FirstText(file), CExoString("from the file"));
  EXPECT_TRUE(plat::sys::FileExists(WorkPath("talk.bak")));
}

TEST_F(DlgBackup, AFailedRecoveryLeavesTheBackupAndReadsTheFileIntoAnEmptyObject) {
  WriteFileAndBackup(1);
  // A backup that reads two entries and then fails for want of a reply list.
  DlgLayout broken;
  broken.entries.resize(2);
  broken.writeReplyList = false;
  ASSERT_TRUE(WriteDlgFixture(broken, WorkPath("talk.bak")));
  // Rewriting the backup changed its time, so it is set again, well past the file's 1700000000.
  SetWriteTime(HostWork("talk.bak"), 1800000000, 0);
  const std::vector<uint8_t> backupBytes = ReadHostFile(HostWork("talk.bak"));
  answer = 6;
  TDataFile file;
  EXPECT_EQ(ReadConversationFile(&file, CExoString("talk"), false), kConversationReadFromFile);
  // The broken backup holds two entries. A count of one shows that nothing from the failed attempt
  // stayed in the object before the file was read into it.
  EXPECT_EQ(file.Entries.Count(), 1);
  EXPECT_EQ(FirstText(file), CExoString("from the file"));
  EXPECT_EQ(ReadHostFile(HostWork("talk.bak")), backupBytes);
  EXPECT_FALSE(plat::sys::FileExists(WorkPath("tempin0001.dlg")));
}

TEST_F(DlgBackup, RecoveryLooksOnlyAtTheWorkFolder) {
  // A backup without a DLG beside it is not offered, and neither is a DLG found elsewhere.
  TDataFile backup;
  OneLine(backup, "from the backup");
  // Only the autosave runs, so alone.bak exists without an alone.dlg.
  ASSERT_TRUE(AutosaveConversationFile(&backup, CExoString("alone")));
  TDataFile file;
  EXPECT_FALSE(RecoverConversationBackup(&file, CExoString("alone"), false));
  EXPECT_TRUE(questions.empty());
}

TEST_F(DlgBackup, AReadOnlyFileIsMadeWritableAndAFailedWriteKeepsTheOldFile) {
  TDataFile first, second;
  OneLine(first, "first");
  OneLine(second, "second version");
  ASSERT_TRUE(WriteConversationFile(&first, CExoString("talk")));
  // Without write permission on the file, the next write has to lift the protection itself to
  // succeed.
  ASSERT_EQ(chmod(HostWork("talk.dlg").c_str(), 0444), 0);
  ASSERT_TRUE(WriteConversationFile(&second, CExoString("talk")));
  TDataFile read;
  ASSERT_EQ(ReadConversationFile(&read, CExoString("talk"), false), kConversationReadFromFile);
  EXPECT_EQ(FirstText(read), CExoString("second version"));

  const std::vector<uint8_t> before = ReadHostFile(HostWork("talk.dlg"));
  // The hook gets the number of the write and its size and returns how many bytes may go through.
  // Cutting the second write in half makes the save fail after some data has already been written.
  gff::SetWriteLimitHookForTesting([](int writeNumber, size_t size) { return writeNumber == 2 ? size / 2 : size; });
  EXPECT_FALSE(WriteConversationFile(&first, CExoString("talk")));
  gff::SetWriteLimitHookForTesting(nullptr);
  // The comparison is byte for byte, so a partly replaced file would show too.
  EXPECT_EQ(ReadHostFile(HostWork("talk.dlg")), before);
  EXPECT_FALSE(AutosaveConversationFile(nullptr, CExoString("talk")));
  EXPECT_FALSE(WriteConversationFile(nullptr, CExoString("talk")));
}

TEST_F(DlgBackup, NamesThatAreNoPlainResourceNamesAreRefusedByEveryRoutine) {
  // Files outside the work folder that an unsafe name could reach.
  const std::string outside = folder.HostPath() + "/outside";
  // These lie directly above the work folder, where "../outside" would lead if it were followed.
  for (const char* file : {"outside.bak", "outside.dlg"}) {
    FILE* created = std::fopen((folder.HostPath() + "/" + file).c_str(), "wb");
    ASSERT_NE(created, nullptr);
    std::fclose(created);
  }
  TDataFile data;
  OneLine(data, "line");
  // The list covers both kinds of slash, parent folders, a name of seventeen characters, an empty
  // name, a dot, a drive prefix and a control character.
  const char* const names[] = {"../outside", "..\\outside", "..", "a/b", "a\\b", "sub/../../outside",
                               "seventeen_chars_x", "", "talk.dlg", "C:outside", "tab\tname"};
  // With Yes as the answer, a backup offered by mistake would really be read and not merely
  // declined.
  answer = 6;
  for (const char* name : names) {
    const CExoString text(name);
    EXPECT_FALSE(WriteConversationFile(&data, text)) << name;
    EXPECT_FALSE(AutosaveConversationFile(&data, text)) << name;
    TDataFile read;
    EXPECT_EQ(ReadConversationFile(&read, text, false), kConversationReadFailed) << name;
    EXPECT_FALSE(RecoverConversationBackup(&read, text, false)) << name;
    // The deletion gives no result to check, so the files outside the folder are looked for after
    // the loop.
    DeleteConversationBackup(text);
  }
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(plat::sys::FileExists(plat::sys::FromHost(outside + ".bak")));
  EXPECT_TRUE(plat::sys::FileExists(plat::sys::FromHost(outside + ".dlg")));
  // Sixteen characters are fine.
  EXPECT_TRUE(WriteConversationFile(&data, CExoString("sixteen_chars_xy")));
}

}  // namespace
}  // namespace krtest
