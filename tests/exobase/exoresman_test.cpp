// The resource manager: search order across sources, adding, refreshing and
// removing sources with live objects, trimming under a budget, renumbering,
// unique names, listings, and raw reads.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exodebug.h"
#include "exobase/exokeytable.h"
#include "exobase/exopackedfile.h"
#include "exobase/exostringlist.h"
#include "exobase/res.h"
#include "exobase/reshelper.h"
#include "support/resmanfixture.h"

namespace {

using krtest::Bytes;
using krtest::BytesOf;

// Scanning a folder turns extensions into these numbers, so a loose .2da, .utd or .are file is
// found under the matching constant.
constexpr uint16_t kResType2da = 2017;
constexpr uint16_t kTypeUtd = 2042;
constexpr uint16_t kTypeIfo = 2014;
constexpr uint16_t kTypeAre = 2012;
using Holder = CResHelper<CRes, kResType2da>;

// Looks at the cached data without demanding it, so a test can see what is in memory without
// causing a load. No data and an empty resource both give an empty string.
std::string ResData(CRes* res) {
    return res->GetData() ? std::string(static_cast<const char*>(res->GetData()), res->GetSize()) : "";
}

// Runs one balanced demand and release. Afterwards the object is normally back on the released
// list with its data still cached, which several tests rely on.
std::string Read(CRes* res) {
    if (res->Demand() == nullptr) return "<fails>";
    // Copied before the release, since releasing can free the data at once when the object was
    // marked by a dump or a rescan.
    std::string data = ResData(res);
    res->Release();
    return data;
}

// Takes ownership of the list and deletes it. Null gives an empty vector, so tests that care about
// null check the pointer themselves.
std::vector<std::string> Names(CExoStringList* list) {
    std::vector<std::string> names;
    for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) names.push_back(list->GetString(i)->Text());
    delete list;
    return names;
}

class ResManagerTest : public krtest::ResManTest {
protected:
    // The signature makes it a hak pak, whatever folder it is written to; some tests put one under
    // user/modules and add it through MODULES:.
    void WriteHak(const std::string& file, std::vector<krtest::ErfEntry> entries) {
        krtest::ErfContents contents;
        contents.signature = "HAK ";
        contents.entries = std::move(entries);
        WriteEncapsulated(file, contents);
    }
};

TEST_F(ResManagerTest, BudgetIsAnEighthOfPhysicalMemory) {
    EXPECT_LE(resman->m_nPhysicalMemory, 0x7FFFFFFFu);
    // The budget has a floor of 16 MiB, which applies below 128 MiB of memory. With the memory
    // figure capped at 0x7FFFFFFF, the largest default is 268435455 bytes.
    EXPECT_EQ(resman->GetBudget(), std::max<int64_t>(resman->m_nPhysicalMemory / 8, 0x1000000));
    EXPECT_EQ(resman->GetAvailable(), resman->GetBudget());
    resman->SetBudget(100);
    EXPECT_EQ(resman->GetAvailable(), 100);
}

TEST_F(ResManagerTest, SearchOrderAcrossKeyFilesFoldersAndHak) {
    WriteKeySet("install/data/krv_base.key", {{"data\\krv_a.vlt", {{"door", kResType2da, BytesOf("key")},
                                                                   {"keyonly", kResType2da, BytesOf("k")}}}});
    WriteLoose("user/override/door.2da", "override");
    ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_base"));
    ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:"));
    // The holder is made before the hak pak is added and kept to the end, so the same object is
    // followed from the folder to the hak pak and back.
    Holder holder{CResRef("door")};
    EXPECT_EQ(Read(holder.m_pRes), "override");
    uint32_t kind = 0;
    ASSERT_TRUE(resman->Exists(CResRef("door"), kResType2da, &kind));
    // The kind reported is that of the source which wins the search: 1 for key files, 2 for
    // folders, 3 for encapsulated files. A higher kind is searched first.
    EXPECT_EQ(kind, 2u);
    ASSERT_TRUE(resman->Exists(CResRef("keyonly"), kResType2da, &kind));
    EXPECT_EQ(kind, 1u);

    WriteHak("user/hak/patch.hak", {{"door", kResType2da, BytesOf("hak")}});
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("HAK:patch"));
    ASSERT_TRUE(resman->Exists(CResRef("door"), kResType2da, &kind));
    EXPECT_EQ(kind, 3u);
    EXPECT_EQ(holder.m_pRes->m_cLocation.kind, kResLocationEncapsulated);  // taken over
    EXPECT_EQ(Read(holder.m_pRes), "hak");

    // A demanded object is handed back when the hak pak goes.
    ASSERT_NE(holder.m_pRes->Demand(), nullptr);
    // Removing the source binds the object to the next one that has the name, but the demanded
    // bytes stay as they are. The reader still sees "hak", and the folder's version is loaded at
    // the first demand after the release.
    ASSERT_TRUE(resman->RemoveEncapsulatedResourceFile("HAK:patch"));
    EXPECT_EQ(holder.m_pRes->m_cLocation.kind, kResLocationDirectory);
    EXPECT_EQ(ResData(holder.m_pRes), "hak");
    holder.m_pRes->Release();
    EXPECT_EQ(Read(holder.m_pRes), "override");
    EXPECT_FALSE(resman->RemoveEncapsulatedResourceFile("HAK:patch"));
    EXPECT_FALSE(resman->Exists(CResRef("nothing"), kResType2da));
}

TEST_F(ResManagerTest, NoTakeOverFromSourcesSearchedEarlier) {
    WriteHak("user/hak/first.hak", {{"door", kResType2da, BytesOf("hak")}});
    WriteLoose("user/override/door.2da", "override");
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("HAK:first"));
    Holder holder{CResRef("door")};
    ASSERT_EQ(Read(holder.m_pRes), "hak");
    // Remembered to prove that the binding is untouched. Encapsulated files are searched before
    // folders, so the new folder's "door" must neither take over the live object nor make it drop
    // its cached data.
    CKeyTableEntry* entry = holder.m_pRes->m_pKeyEntry;
    ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:"));
    EXPECT_EQ(holder.m_pRes->m_pKeyEntry, entry);
    EXPECT_NE(holder.m_pRes->GetData(), nullptr);  // not dumped either
    EXPECT_EQ(Read(holder.m_pRes), "hak");
}

TEST_F(ResManagerTest, LastAddedFolderWins) {
    WriteLoose("install/override/x.2da", "install");
    WriteLoose("user/override/x.2da", "user");
    ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:"));
    ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDEINSTALL:"));
    Holder holder{CResRef("x")};
    EXPECT_EQ(Read(holder.m_pRes), "install");
    // A table id is the source kind in the top byte plus a running number: 0x2000002 is the second
    // folder. The newest source sits at the head of its list and is searched first.
    EXPECT_EQ(resman->GetSourceList(2)->GetHead()->m_nTableId, 0x2000002u);
}

TEST_F(ResManagerTest, AddingAnExistingNameRebuildsIt) {
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    WriteLoose("work/late.2da", "late");
    // A folder is scanned when it is added, so a file written later stays unknown until the folder
    // is added again or refreshed.
    EXPECT_FALSE(resman->Exists(CResRef("late"), kResType2da));
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    // Adding the same name again rescans the folder in place instead of listing it twice.
    EXPECT_EQ(resman->GetSourceList(2)->Count(), 1u);
    EXPECT_TRUE(resman->Exists(CResRef("late"), kResType2da));

    // Another spelling is another source; refresh matches either.
    ASSERT_TRUE(resman->AddResourceDirectory("worktemp:"));
    EXPECT_EQ(resman->GetSourceList(2)->Count(), 2u);
    WriteLoose("work/later.2da", "later");
    // Refreshing compares names without case, while adding compares them exactly, which is how two
    // spellings of one folder can be listed together.
    EXPECT_TRUE(resman->RefreshResourceDirectory("WorkTemp:"));
    EXPECT_TRUE(resman->Exists(CResRef("later"), kResType2da));
    EXPECT_FALSE(resman->RefreshResourceDirectory("OVERRIDE:"));
    EXPECT_FALSE(resman->RemoveResourceDirectory("WORKTEMP:x"));
}

TEST_F(ResManagerTest, RescanServesTheNewBytesOfAFileWrittenAgain) {
    WriteLoose("work/kr_saved.2da", "first version");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    Holder holder{CResRef("kr_saved")};
    ASSERT_EQ(Read(holder.m_pRes), "first version");  // kept cached on the released list
    struct Case {
        const char* name;
        std::string bytes;
        bool demanded;  // held by a reader while the folder is rescanned
    };
    // The second case matches the first in length and differs in one letter, so the size gives no
    // hint and the file time must reveal the change. The third rescans while the object is
    // demanded.
    const Case cases[] = {
        {"longer", "the second version", false},
        {"same length", "the Second version", false},
        {"while read", "a third one", true},
    };
    const std::filesystem::path file = temp.HostPathOf("work/kr_saved.2da");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.demanded) {
            ASSERT_NE(holder.m_pRes->Demand(), nullptr);
        }
        // Read before the file is rewritten, so that the new time set below is certain to be later
        // than the one the last scan saw.
        const auto written = std::filesystem::last_write_time(file);
        WriteLoose("work/kr_saved.2da", c.bytes);
        // Two writes within the clock's step would carry one time; a saved file's is later.
        std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
        ASSERT_TRUE(resman->RefreshResourceDirectory("WORKTEMP:"));
        if (c.demanded) {
            EXPECT_NE(ResData(holder.m_pRes), c.bytes);  // the reader keeps what it has
            // The stale data can go only once the reader lets go, so the new bytes are expected
            // from the next demand onwards.
            holder.m_pRes->Release();
        }
        EXPECT_EQ(Read(holder.m_pRes), c.bytes);
        // The second read checks that the reloaded data stays right once it comes from the
        // released list.
        EXPECT_EQ(Read(holder.m_pRes), c.bytes);
    }
    // An unchanged file keeps its cached data over a rescan.
    ASSERT_TRUE(resman->RefreshResourceDirectory("WORKTEMP:"));
    // Looked up without a demand: the bytes are still in memory, so the rescan did not throw them
    // away.
    EXPECT_EQ(ResData(holder.m_pRes), "a third one");
}

TEST_F(ResManagerTest, RemovedSourceKeepsDemandedDataUntilFreed) {
    WriteLoose("user/override/solo.2da", "solo");
    ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:"));
    Holder holder{CResRef("solo")};
    ASSERT_NE(holder.m_pRes->Demand(), nullptr);
    // The object loses its source while demanded. Its data must outlive the removal, because a
    // reader may still hold the pointer.
    ASSERT_TRUE(resman->RemoveResourceDirectory("OVERRIDE:"));
    EXPECT_EQ(ResData(holder.m_pRes), "solo");
    // A further demand is served from the bytes in memory. Read releases its own demand, so the
    // one taken above is still open.
    EXPECT_EQ(Read(holder.m_pRes), "solo");

    // A new source under the same table number also holds "solo": the old
    // location must not lead there.
    WriteLoose("work/solo.2da", "other solo");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    // With its list emptied the kind starts numbering at 1 again, so the new folder gets the id
    // that the object's old location carried.
    ASSERT_EQ(resman->GetSourceList(2)->GetHead()->m_nTableId, 0x2000001u);
    holder.m_pRes->Release();
    // Each pass frees part of the released list and returns whether it did anything; looping until
    // it returns false empties the list.
    while (resman->TrimReleasedList()) {
    }
    EXPECT_EQ(holder.m_pRes->GetData(), nullptr);
    // The lookup is not repeated for an object that lost its entry. Demand fails here even though
    // a source with that name now exists.
    EXPECT_EQ(holder.m_pRes->Demand(), nullptr);
    // A new holder binds to the new source's entry with an object of its own.
    Holder newcomer{CResRef("SOLO")};
    EXPECT_NE(newcomer.m_pRes, holder.m_pRes);
    EXPECT_EQ(Read(newcomer.m_pRes), "other solo");
}

TEST_F(ResManagerTest, TrimmingFreesMostRecentlyReleasedFirstInPassesOfOneMebibyte) {
    const std::string big(600 * 1024, 'b');
    for (const char* name : {"a", "b", "c", "d"}) WriteLoose(std::string("work/") + name + ".2da", big);
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    Holder a{CResRef("a")}, b{CResRef("b")}, c{CResRef("c")}, d{CResRef("d")};
    // Each file is 614400 bytes, so the budget is 1945600. Loading a, b and c leaves 102400, too
    // little for d.
    resman->SetBudget(3 * int64_t(big.size()) + 100 * 1024);
    // The order of release decides the order of trimming: c is released last and is therefore the
    // first to be freed.
    for (Holder* holder : {&a, &b, &c}) {
        ASSERT_NE(holder->m_pRes->Demand(), nullptr);
        holder->m_pRes->Release();
    }
    // d needs room: c then b go (1.2 MB reaches the pass size), a stays.
    ASSERT_NE(d.m_pRes->Demand(), nullptr);
    EXPECT_EQ(c.m_pRes->GetData(), nullptr);
    // Freeing c would already make room for d, but a pass goes on until it has freed 1048576
    // bytes. c gives 614400, and b brings it to 1228800.
    EXPECT_EQ(b.m_pRes->GetData(), nullptr);
    EXPECT_NE(a.m_pRes->GetData(), nullptr);
    // a and d remain loaded: 1945600 - 1228800 = 716800.
    EXPECT_EQ(resman->GetAvailable(), 3 * int64_t(big.size()) + 100 * 1024 - 2 * int64_t(big.size()));
    d.m_pRes->Release();

    // A demand beyond the budget still succeeds after trimming what it can.
    resman->SetBudget(1);
    ASSERT_NE(b.m_pRes->Demand(), nullptr);
    // The budget is a target and not a hard limit. With b alone in memory the available amount is
    // 1 - 614400, a negative number that callers of GetAvailable must expect.
    EXPECT_LT(resman->GetAvailable(), 0);
    EXPECT_EQ(a.m_pRes->GetData(), nullptr);
    EXPECT_EQ(d.m_pRes->GetData(), nullptr);
    b.m_pRes->Release();
}

// What a holder lets go stays listed for a later holder only where a later look-up can find it:
// bound to an entry. Objects of names no source holds, and of entries gone, are not kept.
TEST_F(ResManagerTest, ReleasedListKeepsOnlyObjectsALookUpCanFindAgain) {
    WriteLoose("work/here.2da", "here");
    WriteLoose("work/gone.2da", "gone");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    // Counts below are compared with this baseline and not with zero, so objects listed earlier do
    // not matter.
    const uint32_t before = resman->GetReleasedList().Count();
    for (int i = 0; i < 50; ++i) {
        Holder missing{CResRef("nothere")};
        EXPECT_EQ(missing.m_pRes->Demand(), nullptr);
    }
    EXPECT_EQ(resman->GetReleasedList().Count(), before) << "each look-up of a missing name stayed listed";

    // A bound object stays listed, and the next holder of its name gets it back with its data.
    CRes* kept = nullptr;
    {
        Holder here{CResRef("here")};
        EXPECT_EQ(Read(here.m_pRes), "here");
        kept = here.m_pRes;
    }
    EXPECT_EQ(resman->GetReleasedList().Count(), before + 1);
    Holder again{CResRef("here")};
    // The same pointer shows that the new holder took the object off the released list's hands
    // instead of creating a second one for the entry.
    EXPECT_EQ(again.m_pRes, kept);
    EXPECT_EQ(Read(again.m_pRes), "here");

    // An object whose file went with a rescan is bound to nothing once let go.
    {
        Holder gone{CResRef("gone")};
        EXPECT_EQ(Read(gone.m_pRes), "gone");
        std::filesystem::remove(temp.HostPathOf("work/gone.2da"));
        // The rescan must come while the holder is alive: the object then loses its entry in use,
        // and the end of the scope shows what becomes of it.
        ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
    }
    // The extra one is the object of "here". Read released it, so it is listed even though a
    // holder still refers to it; the object of "gone" is not added.
    EXPECT_EQ(resman->GetReleasedList().Count(), before + 1);
}

TEST_F(ResManagerTest, RenumberingNearTheLimit) {
    // A low limit brings on renumbering after a few sources. The four folders below take numbers 1
    // to 4 and use it up.
    resman->SetTableNumberLimit(4);
    for (int i = 1; i <= 4; ++i) {
        WriteLoose("work/d" + std::to_string(i) + "/f" + std::to_string(i) + ".2da", "in d" + std::to_string(i));
        ASSERT_TRUE(resman->AddResourceDirectory(("WORKTEMP:d" + std::to_string(i)).c_str()));
    }
    Holder live{CResRef("f3")};
    ASSERT_NE(live.m_pRes->Demand(), nullptr);
    live.m_pRes->Release();
    ASSERT_TRUE(resman->RemoveResourceDirectory("WORKTEMP:d1"));
    ASSERT_TRUE(resman->RemoveResourceDirectory("WORKTEMP:d2"));
    WriteLoose("work/d5/f5.2da", "in d5");
    // The next number would be 5, over the limit, but two numbers are free since d1 and d2 went.
    // The remaining folders are renumbered in their order: d3 becomes 1, d4 becomes 2, and d5 gets
    // 3.
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:d5"));
    std::vector<uint32_t> ids;
    CExoLinkedList<CExoKeyTable>* list = resman->GetSourceList(2);
    for (CExoLinkedListPosition pos = list->GetHeadPos(); pos != nullptr; list->GetNext(pos))
        ids.push_back(list->GetAtPos(pos)->m_nTableId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x2000003, 0x2000002, 0x2000001}));
    // The live object followed its source to the new number.
    ASSERT_NE(live.m_pRes->m_pKeyEntry, nullptr);
    // The location stores the table number and the source id, so renumbering has to update both in
    // live objects. Left at 3, they would now point to d5.
    EXPECT_EQ(live.m_pRes->m_cLocation.table, 1u);
    EXPECT_EQ(live.m_pRes->m_cLocation.source, 0x2000001u);
    EXPECT_EQ(Read(live.m_pRes), "in d3");
    // f4 was not loaded before the renumbering, so this read must go to disk through the new
    // number, whereas f3 may still be cached.
    Holder f4{CResRef("f4")};
    EXPECT_EQ(Read(f4.m_pRes), "in d4");
}

TEST_F(ResManagerTest, FullKindRefusesAnotherSourceWithLogLine) {
    resman->SetTableNumberLimit(3);
    // These folders are not written first; adding one succeeds even when it has no files.
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(resman->AddResourceDirectory(("WORKTEMP:d" + std::to_string(i)).c_str()));
    base->Log->OpenLogFiles("Res", 10000000);
    // All three numbers are in use, so renumbering cannot free one. The call fails and the list
    // stays as it was.
    EXPECT_FALSE(resman->AddResourceDirectory("WORKTEMP:d4"));
    // Closed before the log is read back, so that the line is sure to be in the file.
    base->Log->CloseLogFiles();
    EXPECT_EQ(resman->GetSourceList(2)->Count(), 3u);
    EXPECT_NE(temp.ReadFile("user/logs/ResLog1.txt").find(
                  "Too many hak packs. Reduce the number of hak packs you are using."),
              std::string::npos);
}

TEST_F(ResManagerTest, MakeUniqueResRef) {
    // The taken names set up the collisions: door needs its third number, taken013 blocks the
    // first candidate after taken12, and x999 with x1000 exhausts the search from x998.
    for (const char* name : {"door001", "door002", "x999", "x1000", "taken013"})
        WriteLoose(std::string("work/") + name + ".utd", "x");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    struct Case {
        const char* name;
        bool found;
        const char* output;
    } const cases[] = {
        {"door", true, "door003"},
        {"door12", true, "door013"},
        {"taken12", true, "taken014"},
        {"chest", true, "chest001"},
        {"abcdefghijklmnop", true, "abcdefghijklm001"},
        {"abcdefghijklmn12", true, "abcdefghijklm001"},  // a long prefix drops its number
        {"abcdefghijklm999", true, "abcdefghijklm100"},  // cut to 16 characters
        {"", true, "001"},
        {"y999", true, "y1000"},
        {"x998", false, "x1000"},  // 999 and 1000 are taken: the search gives up
        {"x1000", false, "x1000"},
        {"a123456789", false, "a123456789"},  // eight digits: 23456789
    };
    // A trailing number is the starting point and the next one is tried first, padded to three
    // digits: door12 gives door013. Numbers above 1000 are not tried, so y999 still gets y1000,
    // while a name already at 1000 or beyond comes back unchanged. abcdefghijklm999 goes on to
    // 1000, which makes 17 characters, and loses the last one.
    for (const Case& c : cases) {
        CResRef output;
        EXPECT_EQ(resman->MakeUniqueResRef(CResRef(c.name), kTypeUtd, output), c.found) << c.name;
        // The output is filled on failure too, so callers must test the result: for x998 it holds
        // x1000, a name that is taken.
        EXPECT_EQ(CExoString(output), c.output) << c.name;
    }
}

TEST_F(ResManagerTest, GetResOfTypeIsNullOrSorted) {
    // No match gives null and not an empty list, so callers need a null check before using the
    // result. A list returned is theirs to delete.
    EXPECT_EQ(resman->GetResOfType(kTypeAre), nullptr);
    WriteLoose("work/b.are", "1");
    WriteLoose("work/A.are", "1");
    WriteLoose("work/z.utd", "1");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    WriteHak("user/modules/m.hak", {{"module", kTypeIfo, BytesOf("ifo")},
                                    {"b", kTypeAre, BytesOf("1")},
                                    {"c", kTypeAre, BytesOf("1")}});
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("MODULES:m"));
    // "b" exists in both the folder and the hak pak but is listed once, and the result is sorted
    // across sources.
    EXPECT_EQ(Names(resman->GetResOfType(kTypeAre)), (std::vector<std::string>{"A", "b", "c"}));
    // With the second argument set, the folder's "A" is left out and the names in the encapsulated
    // file remain.
    EXPECT_EQ(Names(resman->GetResOfType(kTypeAre, true)), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(resman->GetResOfType(kResType2da), nullptr);

    // GetResOfTypeInTable takes its table from the entry the given object is bound to, here the
    // file holding "module". An object without an entry names no table and gives null.
    CResHelper<CRes, kTypeIfo> ifo{CResRef("module")};
    EXPECT_EQ(Names(resman->GetResOfTypeInTable(kTypeAre, ifo.m_pRes)), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(resman->GetResOfTypeInTable(kResType2da, ifo.m_pRes), nullptr);
    CResHelper<CRes, kTypeIfo> unbound{CResRef("nothere")};
    EXPECT_EQ(resman->GetResOfTypeInTable(kTypeAre, unbound.m_pRes), nullptr);
}

// Names differing only in case are one name: listed once, in the spelling of the
// source searched first.
TEST_F(ResManagerTest, GetResOfTypeMergesNamesWithoutCase) {
    WriteLoose("work/SHARED.are", "1");
    WriteLoose("work/Mine.are", "1");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    WriteHak("user/modules/m.hak", {{"shared", kTypeAre, BytesOf("1")},
                                    {"mine", kTypeAre, BytesOf("1")},
                                    {"theirs", kTypeAre, BytesOf("1")}});
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("MODULES:m"));
    const std::vector<std::string> names = Names(resman->GetResOfType(kTypeAre));
    // Five entries of this type lie in the two sources, and SHARED and Mine each fold into a name
    // of the hak pak, which leaves three.
    EXPECT_EQ(names.size(), 3u);
    for (const char* name : {"shared", "mine", "theirs"})
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [&](const std::string& n) { return CExoString(n.c_str()).CompareNoCase(CExoString(name)); }),
                  1)
            << name;
}

TEST_F(ResManagerTest, ExistsReportsWorkFolderAndModuleFile) {
    WriteLoose("work/area1.are", "x");
    WriteHak("user/modules/m.hak", {{"area2", kTypeAre, BytesOf("y")}});
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("MODULES:m"));
    uint32_t kind = 0;
    ASSERT_TRUE(resman->Exists(CResRef("area1"), kTypeAre, &kind));
    EXPECT_EQ(kind, 2u);
    ASSERT_TRUE(resman->Exists(CResRef("area2"), kTypeAre, &kind));
    EXPECT_EQ(kind, 3u);
    // Lookup ignores case but includes the type, so the same name under another type is not found.
    EXPECT_TRUE(resman->Exists(CResRef("AREA2"), kTypeAre));
    EXPECT_FALSE(resman->Exists(CResRef("area2"), kResType2da));
}

TEST_F(ResManagerTest, DumpAllFreesReleasedAndMarksDemanded) {
    WriteLoose("work/a.2da", "a");
    WriteLoose("work/b.2da", "b");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    Holder a{CResRef("a")}, b{CResRef("b")};
    ASSERT_NE(a.m_pRes->Demand(), nullptr);
    ASSERT_NE(b.m_pRes->Demand(), nullptr);
    b.m_pRes->Release();
    resman->DumpAll();
    // A demanded object survives the dump with its data and is merely marked; its last release
    // then frees the data at once instead of leaving it cached.
    EXPECT_NE(a.m_pRes->GetData(), nullptr);
    EXPECT_EQ(b.m_pRes->GetData(), nullptr);
    a.m_pRes->Release();
    EXPECT_EQ(a.m_pRes->GetData(), nullptr);
}

TEST_F(ResManagerTest, EncapsulatedFileOfMoreThan16384EntriesReadsEveryEntry) {
    // 16384 is 2^14. An entry index kept in 14 bits would wrap there and read entry 16384 as entry
    // 0, so forty entries lie past that point.
    constexpr uint32_t kCount = 16384 + 40;
    krtest::ErfContents contents;
    contents.signature = "HAK ";
    for (uint32_t i = 0; i < kCount; ++i) {
        Bytes bytes;
        // Every resource holds its own index, so reading a wrong entry shows up as a wrong value
        // and not just as a failure.
        krtest::AppendU32(bytes, i);
        contents.entries.push_back({"e" + std::to_string(i), kResType2da, bytes});
    }
    WriteEncapsulated("user/hak/big.hak", contents);
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("HAK:big"));
    auto owned = std::make_unique<CRes>();
    for (uint32_t i = 0; i < kCount; ++i) {
        CKeyTableEntry* entry = resman->FindKeyEntry(CResRef(("e" + std::to_string(i)).c_str()), kResType2da);
        ASSERT_NE(entry, nullptr) << i;
        // Checks the stored location apart from the read, which tells a truncated index in the
        // table from a fault in reading the archive.
        ASSERT_EQ(entry->m_cLocation.entry, i);
        CResHelper<CRes, kResType2da> holder{CResRef(("e" + std::to_string(i)).c_str())};
        auto* data = static_cast<const uint8_t*>(holder.m_pRes->Demand());
        ASSERT_NE(data, nullptr) << i;
        uint32_t value = 0;
        std::memcpy(&value, data, 4);
        EXPECT_EQ(value, i);
        holder.m_pRes->Release();
    }
}

TEST_F(ResManagerTest, ReadRawKeepsLoadedSizeAndFailsShort) {
    WriteLoose("work/raw.2da", "abcdef");
    WriteHak("user/hak/raw.hak", {{"inhak", kResType2da, BytesOf("0123")}});
    WriteKeySet("install/data/krv_base.key", {{"data\\krv_a.vlt", {{"inkey", kResType2da, BytesOf("wxyz")}}}});
    ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_base"));
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("HAK:raw"));

    struct Case {
        const char* name;
        std::string bytes;
    } const cases[] = {{"raw", "abcdef"}, {"inhak", "0123"}, {"inkey", "wxyz"}};
    // The same contract is checked for each kind of source: a loose file, a hak pak and a key-file
    // archive.
    for (const Case& c : cases) {
        Holder holder{CResRef(c.name)};
        CRes* res = holder.m_pRes;
        char buffer[16] = {};
        EXPECT_TRUE(res->ReadRaw(3, buffer)) << c.name;
        EXPECT_EQ(std::string(buffer, 3), c.bytes.substr(0, 3));
        // With nothing loaded, a raw read leaves the size at the number of bytes asked for, so 3
        // here is not the resource's real size. It fills the caller's buffer and caches nothing.
        EXPECT_EQ(res->GetSize(), 3u);
        EXPECT_EQ(res->GetData(), nullptr);
        EXPECT_FALSE(res->ReadRaw(10, buffer)) << c.name;  // the resource is shorter
        ASSERT_NE(res->Demand(), nullptr);
        // Demand sets the real size again after the raw reads.
        EXPECT_EQ(res->GetSize(), c.bytes.size());
        EXPECT_TRUE(res->ReadRaw(2, buffer));
        EXPECT_FALSE(res->ReadRaw(10, buffer));
        EXPECT_EQ(res->GetSize(), c.bytes.size());  // in use: unchanged
        // Raw reads on an object in use must leave the demand count balanced, whether they succeed
        // or fail; otherwise the release below would not be the last.
        EXPECT_EQ(res->GetDemands(), 1);
        res->Release();
    }
    Holder unbound{CResRef("nothere")};
    char buffer[4];
    EXPECT_FALSE(unbound.m_pRes->ReadRaw(1, buffer));
}

// A start reads dozens of resources from each key-file archive: the first read opens it and it
// stays open, so every later read, whatever its order or kind, finds the same open file and the
// same bytes. Encapsulated files (modules are saved over) are still closed after each read.
TEST_F(ResManagerTest, KeyFileArchivesOpenOnceAndReadTheSameBytesInAnyOrder) {
    WriteHak("user/hak/held.hak", {{"inhak", kResType2da, BytesOf("0123")}});
    WriteKeySet("install/data/krv_base.key", {{"data\\krv_a.vlt", {{"a1", kResType2da, BytesOf("alpha")},
                                                                  {"a2", kResType2da, BytesOf("al")}}},
                                              {"data\\krv_b.vlt", {{"b1", kResType2da, BytesOf("beta")}}}});
    ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_base"));
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("HAK:held"));
    // These pointers belong to the tables in the source lists. The hak pak's stays good
    // throughout, while the key table's must be fetched again after each rebuild.
    CExoKeyTable* keys = resman->GetSourceList(kResSourceKeyFiles)->GetHead();
    CExoPackedFile* hak = resman->GetSourceList(kResSourceEncapsulated)->GetHead()->GetArchive(0);
    const std::map<std::string, std::string> stored{{"a1", "alpha"}, {"a2", "al"}, {"b1", "beta"}, {"inhak", "0123"}};

    // The orders move back and forth between the archives and repeat names, so neither reading one
    // archive to its end nor a first read at its first entry is taken for granted.
    const std::vector<std::vector<std::string>> orders{{"a1", "a2", "b1", "inhak"},
                                                       {"b1", "inhak", "a1", "b1", "a2", "a1"},
                                                       {"inhak", "a2", "a2", "b1", "a1"}};
    for (const auto& order : orders) {
        resman->DumpAll();  // every demand reads again
        // One slot for each key-file archive, cleared every round because the rebuilt table opens
        // its files anew.
        CExoFile* opened[2] = {nullptr, nullptr};
        for (const std::string& name : order) {
            // Each name is read through Demand and then raw, since both paths must share the open
            // file.
            for (const bool raw : {false, true}) {
                Holder holder{CResRef(name.c_str())};
                std::string got;
                if (raw) {
                    char buffer[16] = {};
                    const uint32_t size = static_cast<uint32_t>(stored.at(name).size());
                    // A failed raw read leaves the string empty, which then fails the comparison
                    // under this name.
                    if (holder.m_pRes->ReadRaw(size, buffer)) got.assign(buffer, size);
                } else {
                    got = Read(holder.m_pRes);
                }
                EXPECT_EQ(got, stored.at(name)) << name << (raw ? " raw" : "");
                if (name == "inhak") {
                    // Checked after every read from the hak pak, so a file left open by either
                    // path is caught straight away.
                    EXPECT_FALSE(hak->IsOpen());
                    continue;
                }
                // The first letter picks the archive: a1 and a2 are in the first file of the key
                // set, b1 is in the second.
                const int index = name[0] == 'a' ? 0 : 1;
                CExoPackedFile* archive = keys->GetArchive(index);
                ASSERT_TRUE(archive->IsOpen()) << name;
                // The first read of a round records the open file, and later reads must return the
                // same pointer. A different one would mean it was closed and opened again in
                // between.
                if (opened[index] == nullptr) opened[index] = archive->GetFile();
                EXPECT_EQ(archive->GetFile(), opened[index]) << name << ": opened again";
            }
        }
        // Adding the set again rebuilds the table with readers of its own, opened afresh.
        ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_base"));
        // The old table was replaced, so its pointer must not be used in the next round.
        keys = resman->GetSourceList(kResSourceKeyFiles)->GetHead();
    }
}

}  // namespace
