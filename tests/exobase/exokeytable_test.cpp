// Key tables: the hash, probing, key files with their archives, folders,
// encapsulated files, bad input, and the hand-over of live objects when a
// source is rebuilt or torn down.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "exobase/exokeytable.h"
#include "exobase/exopackedfile.h"
#include "exobase/exostringlist.h"
#include "exobase/res.h"
#include "exobase/reshelper.h"
#include "support/resmanfixture.h"

namespace {

using krtest::ArchiveContents;
using krtest::Bytes;
using krtest::BytesOf;
using krtest::ErfContents;

constexpr uint16_t kType2da = 2017;
constexpr uint16_t kTypeTga = 3;
using Holder = CResHelper<CRes, kType2da>;

// Returns an empty string when the object holds no data. The size is passed along, so a zero byte
// in the data doesn't end the string early.
std::string DataOf(CRes* res) {
    return res->GetData() ? std::string(static_cast<const char*>(res->GetData()), res->GetSize()) : "";
}

// The same mixing, one bit at a time instead of through a table.
uint32_t BitwiseHash(const std::string& name, uint16_t type) {
    // Starts at zero and takes at most 16 characters, in lower case. The type is added to each
    // character, but only the low byte of the result counts: for "door" and 2017 the first step is
    // 0x64 + 0x7E1 = 0x845, so 0x45.
    uint32_t h = 0;
    for (size_t i = 0; i < name.size() && i < 16; ++i) {
        uint32_t c = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(name[i])));
        uint32_t x = ((c + type) ^ h) & 0xFF;
        // Eight shifts with the reflected CRC-32 polynomial give what a table entry for this byte
        // would hold.
        for (int bit = 0; bit < 8; ++bit) x = (x & 1) ? 0xEDB88320u ^ (x >> 1) : x >> 1;
        h = (h >> 8) ^ x;
    }
    return h;
}

// Compares the hash with fixed numbers and with the bitwise version, so a mistake made in both
// functions alike would still show. "door" and "DOOR" must agree, while another type must give
// another value.
TEST(KeyTableHash, MatchesIndependentValues) {
    struct Case {
        const char* name;
        uint16_t type;
        uint32_t hash;
    } const cases[] = {
        {"door", 2017, 0x88afdba5}, {"DOOR", 2017, 0x88afdba5}, {"door", 2018, 0x1ca7ba9e},
        {"a", 0, 0x3ab551ce},       {"abcdefghijklmnop", 2042, 0xfe436501},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CExoKeyTable::Hash(CResRef(c.name), c.type), c.hash) << c.name;
        EXPECT_EQ(BitwiseHash(c.name, c.type), c.hash) << c.name;
    }
    // A name of 20 letters hashes like its first 16.
    EXPECT_EQ(CExoKeyTable::Hash(CResRef("abcdefghijklmnopqrst"), 7), BitwiseHash("abcdefghijklmnop", 7));
}

class KeyTableTest : public krtest::ResManTest {
protected:
    // Sets only the signature and the entries; the version keeps its default unless a test changes
    // it.
    ErfContents Erf(const std::string& signature, std::vector<krtest::ErfEntry> entries) {
        ErfContents contents;
        contents.signature = signature;
        contents.entries = std::move(entries);
        return contents;
    }
    void WriteBaseKey(const std::string& name = "door", const std::string& bytes = "base door") {
        // The key file has to be data\krv_base: a key-file source that doesn't include it fails to
        // load, as SetWithoutBaseKeyFails shows.
        WriteKeySet("install/data/krv_base.key", {{"data\\krv_a.vlt", {{name, kType2da, BytesOf(bytes)}}}});
    }
};

// Four keys in four buckets leave no empty slot to end a search. Probing has to wrap from the last
// bucket to the first, and a search for an absent key has to stop after one full round instead of
// running forever.
TEST_F(KeyTableTest, ExactlyFullTableWrapsAndMissesCleanly) {
    WriteEncapsulated("user/hak/four.hak", Erf("HAK ", {{"a", kType2da, {'1'}},
                                                         {"b", kType2da, {'2'}},
                                                         {"c", kType2da, {'3'}},
                                                         {"d", kType2da, {'4'}}}));
    CExoKeyTable table;
    ASSERT_TRUE(table.LoadTable(kResSourceEncapsulated, "HAK:four", 0x4000001, false));
    ASSERT_EQ(table.m_nBucketCount, 4u);  // trunc(4 x 1.2)
    for (const char* name : {"a", "b", "c", "d"}) {
        CKeyTableEntry* entry = table.FindKey(CResRef(name), kType2da);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->m_cLocation.kind, kResLocationEncapsulated);
        EXPECT_EQ(entry->m_cLocation.source, 0x4000001u);
        // The table number comes from the low part of the source id: 0x4000001 gives 1, as
        // 0x2000005 gives 5 in the folder test.
        EXPECT_EQ(entry->m_cLocation.table, 1u);
    }
    EXPECT_EQ(table.FindKey(CResRef("e"), kType2da), nullptr);
    // The type is part of the key, so the same name under another type is a miss.
    EXPECT_EQ(table.FindKey(CResRef("a"), kTypeTga), nullptr);
    CResLocation location;
    location.kind = kResLocationEncapsulated;
    // AddKey returns null when it adds nothing: here for a full table, then for a name already
    // present in another case, then for an empty name.
    EXPECT_EQ(table.AddKey(CResRef("e"), kType2da, location, false), nullptr);  // full
    EXPECT_EQ(table.AddKey(CResRef("A"), kType2da, location, false), nullptr);  // present
    EXPECT_EQ(table.AddKey(CResRef(), kType2da, location, false), nullptr);
}

TEST_F(KeyTableTest, FirstKeyFileListedWins) {
    WriteBaseKey("door", "base door");
    WriteKeySet("install/data/krv_patch.key", {{"data\\krv_p.vlt", {{"door", kType2da, BytesOf("patch door")},
                                                                    {"patch", kType2da, BytesOf("p")}}}});
    // The patch is listed first, so its "door" hides the one in the base key file. The base file
    // must still be in the list for the load to succeed.
    ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_patch;HD0INSTALL:data\\krv_base"));
    Holder door(CResRef("door"));
    ASSERT_NE(door.m_pRes->Demand(), nullptr);
    EXPECT_EQ(DataOf(door.m_pRes), "patch door");
    door.m_pRes->Release();
    // Archives are numbered across the key files.
    EXPECT_EQ(door.m_pRes->m_cLocation.source, 0u);
    Holder base(CResRef("patch"));
    EXPECT_NE(base.m_pRes->Demand(), nullptr);
    base.m_pRes->Release();
}

TEST_F(KeyTableTest, SecondKeyFileArchivesAreNumberedAfterTheFirst) {
    WriteBaseKey("door", "base door");
    WriteKeySet("install/data/krv_patch.key", {{"data\\krv_p.vlt", {{"patch", kType2da, BytesOf("p")}}}});
    // The patch key file brings one archive, number 0, so the first archive of the base key file
    // gets number 1.
    ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_patch;HD0INSTALL:data\\krv_base"));
    Holder door(CResRef("door"));
    EXPECT_EQ(door.m_pRes->m_cLocation.source, 1u);
    ASSERT_NE(door.m_pRes->Demand(), nullptr);
    EXPECT_EQ(DataOf(door.m_pRes), "base door");
    door.m_pRes->Release();
}

// The same key file exists in the plain and in the localized install folder. Only the localized
// one is read, which is why the table ends up with one archive and not two.
TEST_F(KeyTableTest, LocalizedKeyFileIsPreferred) {
    WriteBaseKey("door", "base door");
    WriteKeySet("install/loc/data/krv_base.key", {{"data\\krv_l.vlt", {{"door", kType2da, BytesOf("loc door")}}}},
                "install/loc");
    CExoKeyTable table;
    ASSERT_TRUE(table.LoadTable(kResSourceKeyFiles, "HD0INSTALL:data\\krv_base", 77, false));
    // Key-file sources have table number 0 whatever id is passed, here 77.
    EXPECT_EQ(table.m_nTableId, 0u);
    ASSERT_EQ(table.m_nArchiveCount, 1u);
    EXPECT_EQ(table.GetArchive(0)->m_sName, "HD0LOCINSTALL:data\\krv_l");
}

// Neither file counts as the base: the first has another name and the second lies outside the data
// folder. A failed load leaves no entries behind, and the manager must not keep the source in its
// list.
TEST_F(KeyTableTest, SetWithoutBaseKeyFails) {
    WriteKeySet("install/data/krv_other.key", {{"data\\krv_o.vlt", {{"door", kType2da, BytesOf("x")}}}});
    WriteKeySet("install/krv_base.key", {{"data\\krv_b.vlt", {{"door", kType2da, BytesOf("x")}}}});
    CExoKeyTable table;
    EXPECT_FALSE(table.LoadTable(kResSourceKeyFiles, "HD0INSTALL:data\\krv_other;HD0INSTALL:krv_base", 0, false));
    EXPECT_EQ(table.m_pEntries, nullptr);
    EXPECT_FALSE(resman->AddKeyTable("HD0INSTALL:data\\krv_other"));
    EXPECT_EQ(resman->GetSourceList(kResSourceKeyFiles)->Count(), 0u);
}

TEST_F(KeyTableTest, ArchiveNameFallsBackToInstallFolder) {
    // Listed as "data\\krv_a.vlt": looked for as "data\\krv_a" under the
    // localized alias first, then under HD0INSTALL.
    WriteBaseKey();
    CExoKeyTable table;
    ASSERT_TRUE(table.LoadTable(kResSourceKeyFiles, "HD0INSTALL:data\\krv_base", 0, false));
    EXPECT_EQ(table.GetArchive(0)->m_sName, "HD0INSTALL:data\\krv_a");
    // Loading reads the archive's header and closes the file again, so a table holds no open file
    // until data is demanded.
    EXPECT_TRUE(table.GetArchive(0)->IsHeaderLoaded());
    EXPECT_FALSE(table.GetArchive(0)->IsOpen());

    // The alias is chosen while the table loads, so a new table is needed to notice the localized
    // archive.
    temp.WriteFile("install/loc/data/krv_a.vlt", krtest::WriteVltFile({{kType2da, BytesOf("loc")}}));
    CExoKeyTable localized;
    ASSERT_TRUE(localized.LoadTable(kResSourceKeyFiles, "HD0INSTALL:data\\krv_base", 0, false));
    EXPECT_EQ(localized.GetArchive(0)->m_sName, "HD0LOCINSTALL:data\\krv_a");
}

TEST_F(KeyTableTest, BadKeyFilesFailTheLoad) {
    // A valid key file to start from. Each row damages one field or cuts the end, so a failed load
    // can be put down to that one change.
    const Bytes good = krtest::BuildKeySet({{"data\\krv_a.vlt", {{"door", kType2da, BytesOf("x")}}}}).key;
    struct Case {
        const char* what;
        size_t offset;  // 32-bit field to overwrite, or the size to cut to
        uint32_t value;
        bool cut;
    } const cases[] = {
        {"archive table past the end", 16, 0xFFFFFFF0u, false},
        {"key table past the end", 20, static_cast<uint32_t>(good.size()) - 10, false},
        {"key count past the end", 12, 0x10000000u, false},
        {"archive count past the end", 8, 0x7FFFFFFFu, false},
        {"name offset before the block", 28, 3, false},
        {"name offset after the block", 28, 1000, false},
        {"truncated key table", good.size() - 5, 0, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        if (c.cut)
            bytes.resize(c.offset);
        else
            krtest::PatchU32(bytes, c.offset, c.value);
        temp.WriteFile("install/data/krv_base.key", bytes);
        CExoKeyTable table;
        EXPECT_FALSE(table.LoadTable(kResSourceKeyFiles, "HD0INSTALL:data\\krv_base", 0, false)) << c.what;
    }
    // An archive name without a dot has no extension to cut off, and the load fails.
    temp.WriteFile("install/data/krv_base.key",
                   krtest::WriteKeyFile({{"data\\nodot", 0, 0}}, {{"door", kType2da, 0}}));
    CExoKeyTable noDot;
    EXPECT_FALSE(noDot.LoadTable(kResSourceKeyFiles, "HD0INSTALL:data\\krv_base", 0, false));
}

TEST_F(KeyTableTest, OutOfRangeKeysFailAtDemandWithoutAllocating) {
    // Archive 0 holds one resource whose size lies past the end of the file.
    Bytes vlt = krtest::WriteVltFile({{kType2da, BytesOf("abc")}});
    // Overwrites the size in the archive's only entry. The value is far larger than the file, so
    // it has to be checked against the file before memory is taken for it.
    krtest::PatchU32(vlt, 20 + 8, 0x7FFFFFF0u);
    temp.WriteFile("install/data/krv_a.vlt", vlt);
    temp.WriteFile("install/data/krv_base.key",
                   krtest::WriteKeyFile({{"data\\krv_a.vlt", 0, 0}},
                                        {{"liar", kType2da, krtest::KeyResourceId(0, 0)},
                                         {"farentry", kType2da, krtest::KeyResourceId(0, 5)},
                                         {"fararchive", kType2da, krtest::KeyResourceId(3, 0)}}));
    // The load succeeds although the keys point nowhere: entry 5 of an archive with one entry, and
    // archive 3 of a set with one. These numbers are first checked when the data is demanded.
    ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_base"));
    // Measured before the loop and compared after each failed Demand, so memory booked for a read
    // and not given back would show.
    const int64_t available = resman->GetAvailable();
    for (const char* name : {"liar", "farentry", "fararchive"}) {
        // The braces are needed. With parentheses this line would declare a function with a
        // parameter called name, not an object.
        Holder holder{CResRef(name)};
        ASSERT_NE(holder.m_pRes->m_pKeyEntry, nullptr) << name;
        EXPECT_EQ(holder.m_pRes->Demand(), nullptr) << name;
        EXPECT_EQ(resman->GetAvailable(), available) << name;
    }
}

TEST_F(KeyTableTest, FolderFileNames) {
    // A file name is split at its last dot, so "a.b.tga" gives "a.b". Names are cut to 16
    // characters and extensions to three, which turns "x.2dax" into type 2da. A file is skipped if
    // its name or extension is empty or the extension is unknown.
    struct Case {
        const char* file;
        const char* name;  // null: skipped
        uint16_t type;
    } const cases[] = {
        {"a.b.tga", "a.b", kTypeTga},
        {"readme", nullptr, 0},
        {".tga", nullptr, 0},
        {"noext.", nullptr, 0},
        {"odd.xyz", nullptr, 0},
        {"x.2dax", "x", kType2da},
        {"UPPER.TGA", "upper", kTypeTga},
        {"averyveryverylongname.tga", "averyveryverylon", kTypeTga},
    };
    for (const Case& c : cases) WriteLoose(std::string("work/") + c.file, "bytes");
    WriteLoose("work/empty.2da", "");
    CExoKeyTable table;
    ASSERT_TRUE(table.LoadTable(kResSourceDirectory, "WORKTEMP:", 0x2000005, false));
    // The size follows the number of files, not of keys: eight from the cases and the empty one
    // make 2 x 9 + 1 = 19, including the four that are skipped.
    EXPECT_EQ(table.m_nBucketCount, 2u * 9 + 1);
    int keys = 0;
    for (uint32_t i = 0; i < table.m_nBucketCount; ++i) keys += table.m_pEntries[i].m_cResRef.IsSet();
    EXPECT_EQ(keys, 5);  // the four named below and "empty"
    for (const Case& c : cases) {
        if (c.name == nullptr) continue;
        CKeyTableEntry* entry = table.FindKey(CResRef(c.name), c.type);
        ASSERT_NE(entry, nullptr) << c.file;
        EXPECT_EQ(entry->m_cLocation.kind, kResLocationDirectory);
        EXPECT_EQ(entry->m_cLocation.source, 0x2000005u);
        EXPECT_EQ(entry->m_cLocation.table, 5u);
    }
    // The key keeps the case of the file name, though searching ignores it.
    EXPECT_STREQ(CExoString(table.FindKey(CResRef("upper"), kTypeTga)->m_cResRef).Text(), "UPPER");
}

// These keys exist, but no data can be had through them. "averyveryverylon" and "x" with type 2da
// no longer spell the names on disk, and the third file has no bytes. The failure shows at Demand
// and not when the folder is loaded.
TEST_F(KeyTableTest, FolderFilesThatCannotBeReadFailAtDemand) {
    WriteLoose("work/averyveryverylongname.2da", "long");
    WriteLoose("work/empty.2da", "");
    WriteLoose("work/x.2dax", "x");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    for (const char* name : {"averyveryverylon", "empty", "x"}) {
        Holder holder{CResRef(name)};
        ASSERT_NE(holder.m_pRes->m_pKeyEntry, nullptr) << name;
        EXPECT_EQ(holder.m_pRes->Demand(), nullptr) << name;
    }
}

// A folder that isn't there loads as a source without keys, with 2 x 0 + 1 = 1 bucket. It can
// still be added to the manager.
TEST_F(KeyTableTest, MissingFolderIsAnEmptySource) {
    CExoKeyTable table;
    EXPECT_TRUE(table.LoadTable(kResSourceDirectory, "WORKTEMP:nothere", 0x2000001, false));
    EXPECT_EQ(table.m_nBucketCount, 1u);
    EXPECT_EQ(table.GetResOfType(kType2da), nullptr);
    EXPECT_TRUE(resman->AddResourceDirectory("WORKTEMP:nothere"));
}

TEST_F(KeyTableTest, GetResOfTypeSortsAndReturnsNullWhenNone) {
    WriteLoose("work/b.2da", "1");
    WriteLoose("work/A.2da", "1");
    WriteLoose("work/a1.2da", "1");
    WriteLoose("work/c.tga", "1");
    CExoKeyTable table;
    ASSERT_TRUE(table.LoadTable(kResSourceDirectory, "WORKTEMP:", 0x2000001, false));
    // The caller owns the returned list and has to delete it. Null, not an empty list, means that
    // no key has this type.
    std::unique_ptr<CExoStringList> list(table.GetResOfType(kType2da));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(*list->GetString(0), "A");
    EXPECT_EQ(*list->GetString(1), "a1");
    EXPECT_EQ(*list->GetString(2), "b");
    EXPECT_EQ(table.GetResOfType(2042), nullptr);
    EXPECT_EQ(table.GetResOfType(0xFFFF), nullptr);
}

// The extension decides which signature is accepted: "HAK " for hak, "ERF " for erf, and "MOD "
// for mod, sav and krm. Versions V1.0 and V1.1 load; V1.2 and V2.0 don't.
TEST_F(KeyTableTest, EncapsulatedKindsSignaturesAndVersions) {
    struct Case {
        const char* extension;
        const char* signature;
        const char* version;
        bool loads;
        uint8_t kind;
    } const cases[] = {
        {"hak", "HAK ", "V1.0", true, CExoEncapsulatedFile::kKindHak},
        {"hak", "ERF ", "V1.0", false, 0},
        {"erf", "ERF ", "V1.1", true, CExoEncapsulatedFile::kKindErf},
        {"erf", "MOD ", "V1.0", false, 0},
        {"mod", "MOD ", "V1.0", true, CExoEncapsulatedFile::kKindModule},
        {"mod", "HAK ", "V1.0", false, 0},
        {"sav", "MOD ", "V1.1", true, CExoEncapsulatedFile::kKindSavedGame},
        {"krm", "MOD ", "V1.0", true, CExoEncapsulatedFile::kKindStandaloneModule},
        {"erf", "ERF ", "V2.0", false, 0},
        {"erf", "ERF ", "V1.2", false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each row. The source is named without its extension, so with a shared
        // name a file left by an earlier row could be found instead.
        const std::string base = "f" + std::to_string(n++);
        ErfContents contents = Erf(c.signature, {{"door", kType2da, BytesOf("hak door")}});
        contents.version = c.version;
        WriteEncapsulated("user/modules/" + base + "." + c.extension, contents);
        CExoKeyTable table;
        const bool loaded = table.LoadTable(kResSourceEncapsulated, ("MODULES:" + base).c_str(), 0x4000001, false);
        EXPECT_EQ(loaded, c.loads) << c.extension << " " << c.signature << " " << c.version;
        if (!loaded || !c.loads) continue;
        ASSERT_EQ(table.m_nArchiveCount, 1u);
        // The cast holds because an encapsulated source keeps its reader as archive 0.
        auto* reader = static_cast<CExoEncapsulatedFile*>(table.GetArchive(0));
        EXPECT_EQ(reader->m_nKind, c.kind);
        EXPECT_TRUE(reader->IsHeaderLoaded());
        EXPECT_NE(table.FindKey(CResRef("door"), kType2da), nullptr);
    }
    // An encapsulated file without entries fails to load, unlike an empty folder.
    WriteEncapsulated("user/modules/none.erf", Erf("ERF ", {}));
    CExoKeyTable empty;
    EXPECT_FALSE(empty.LoadTable(kResSourceEncapsulated, "MODULES:none", 0x4000001, false));
    CExoKeyTable missing;
    EXPECT_FALSE(missing.LoadTable(kResSourceEncapsulated, "MODULES:missing", 0x4000001, false));
    CExoKeyTable reserved;
    // Source kind 4 is refused even though MODULES:f0 names a file that loaded above as an
    // encapsulated source.
    EXPECT_FALSE(reserved.LoadTable(4, "MODULES:f0", 0x8000001, false));
}

// Two files share the name "both". The mod file is tried before the erf file, and the first one
// found is the only one read: their keys are not merged.
TEST_F(KeyTableTest, EncapsulatedTypesAreTriedInOrder) {
    WriteEncapsulated("user/modules/both.erf", Erf("ERF ", {{"e", kType2da, {'e'}}}));
    WriteEncapsulated("user/modules/both.mod", Erf("MOD ", {{"m", kType2da, {'m'}}}));
    CExoKeyTable table;
    ASSERT_TRUE(table.LoadTable(kResSourceEncapsulated, "MODULES:both", 0x4000001, false));
    EXPECT_NE(table.FindKey(CResRef("m"), kType2da), nullptr);
    EXPECT_EQ(table.FindKey(CResRef("e"), kType2da), nullptr);
}

TEST_F(KeyTableTest, EncapsulatedKeyListPastTheEndFails) {
    Bytes bytes = krtest::WriteEncapsulatedFile(Erf("ERF ", {{"a", kType2da, {'a'}}}));
    // Raises the entry count from 1 to 1000, so the key list would run past the end of the file.
    krtest::PatchU32(bytes, 16, 1000);  // entries
    temp.WriteFile("user/modules/liar.erf", bytes);
    CExoKeyTable table;
    EXPECT_FALSE(table.LoadTable(kResSourceEncapsulated, "MODULES:liar", 0x4000001, false));
    temp.WriteFile("user/modules/short.erf", Bytes(bytes.begin(), bytes.begin() + 100));
    CExoKeyTable shortFile;
    EXPECT_FALSE(shortFile.LoadTable(kResSourceEncapsulated, "MODULES:short", 0x4000001, false));
}

TEST_F(KeyTableTest, EntryIndexBeyondCountUsesLow14Bits) {
    Bytes bytes = krtest::WriteEncapsulatedFile(
        Erf("HAK ", {{"a", kType2da, BytesOf("first")}, {"b", kType2da, BytesOf("second")}}));
    // Entry "b" claims resource id 0x4000 | 0: its low 14 bits name entry 0.
    krtest::PatchU32(bytes, krtest::kErfHeaderSize + 24 + 16, 0x4000);
    temp.WriteFile("user/hak/ids.hak", bytes);
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile("HAK:ids"));
    Holder b(CResRef("b"));
    EXPECT_EQ(b.m_pRes->m_cLocation.entry, 0u);
    ASSERT_NE(b.m_pRes->Demand(), nullptr);
    EXPECT_EQ(DataOf(b.m_pRes), "first");
    b.m_pRes->Release();
}

// ---- Hand-over on rebuild and teardown --------------------------------------

struct HandOverCase {
    // The three flags span the cases of a source going away: how it goes, whether the object is
    // still demanded at that moment, and whether another folder holds the same name.
    bool rebuild;  // refresh after deleting the file, else remove the source
    bool demanded;
    bool heldElsewhere;
};

class HandOverTest : public KeyTableTest, public ::testing::WithParamInterface<HandOverCase> {};

// Follows one live object while the folder it came from loses its file or is removed. If another
// source has the name, the object moves there; if not, it is unbound. In both cases data that is
// still demanded must stay readable until the last release, since a holder may be using the
// pointer.
TEST_P(HandOverTest, LiveObjectMovesOrIsUnbound) {
    const HandOverCase c = GetParam();
    if (c.heldElsewhere) WriteLoose("install/override/x.2da", "install x");
    WriteLoose("user/override/x.2da", "user x");
    ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDEINSTALL:"));
    // Added last, so OVERRIDE wins over OVERRIDEINSTALL. It is table 2, and table 1 is where the
    // object can move to.
    ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:"));
    Holder holder(CResRef("x"));
    CRes* res = holder.m_pRes;
    ASSERT_NE(res->Demand(), nullptr);
    EXPECT_EQ(DataOf(res), "user x");
    if (!c.demanded) res->Release();
    // A copy, because the hand-over may change the location in the object itself.
    const CResLocation before = res->m_cLocation;
    EXPECT_EQ(before.table, 2u);

    if (c.rebuild) {
        std::filesystem::remove(temp.HostPathOf("user/override/x.2da"));
        ASSERT_TRUE(resman->RefreshResourceDirectory("override:"));
    } else {
        ASSERT_TRUE(resman->RemoveResourceDirectory("OVERRIDE:"));
    }

    if (c.heldElsewhere) {
        ASSERT_NE(res->m_pKeyEntry, nullptr);
        // The link runs both ways: the object points at its new key entry and that entry points
        // back at the object.
        EXPECT_EQ(res->m_pKeyEntry->m_pRes, res);
        EXPECT_EQ(res->m_cLocation.table, 1u);
        if (c.demanded) {
            EXPECT_EQ(DataOf(res), "user x");  // kept until the last release
            EXPECT_TRUE(res->m_nFlags & CRes::kFlagListed);
            // The last release drops the old bytes, so the next Demand reads "install x" from the
            // new source instead of returning "user x" again.
            res->Release();
            EXPECT_EQ(res->GetData(), nullptr);
        } else {
            EXPECT_EQ(res->GetData(), nullptr);
        }
        ASSERT_NE(res->Demand(), nullptr);
        EXPECT_EQ(DataOf(res), "install x");
        res->Release();
    } else if (c.demanded) {
        // Unbound from its key, but the old location stays while the data is demanded.
        EXPECT_EQ(res->m_pKeyEntry, nullptr);
        EXPECT_EQ(res->m_cLocation.kind, before.kind);
        EXPECT_EQ(res->m_cLocation.table, before.table);
        EXPECT_EQ(DataOf(res), "user x");
        ASSERT_NE(res->Demand(), nullptr);  // still usable while its data lives
        // The first release pairs with the Demand just above, the second with the one at the start
        // of the test. Only then can Dump drop the data, and with no key left there is nothing to
        // load it from again.
        res->Release();
        res->Release();
        res->Dump();
        EXPECT_EQ(res->Demand(), nullptr);
    } else {
        // Nobody holds the data here, so it goes at once and the location is cleared as well.
        EXPECT_EQ(res->m_pKeyEntry, nullptr);
        EXPECT_EQ(res->m_cLocation.kind, kResLocationNone);
        EXPECT_EQ(res->GetData(), nullptr);
        EXPECT_EQ(res->Demand(), nullptr);
    }
}

// The eight rows are the 2 x 2 x 2 combinations of the three flags.
INSTANTIATE_TEST_SUITE_P(RebuildAndTeardown, HandOverTest,
                         ::testing::Values(HandOverCase{true, false, false}, HandOverCase{true, false, true},
                                           HandOverCase{true, true, false}, HandOverCase{true, true, true},
                                           HandOverCase{false, false, false}, HandOverCase{false, false, true},
                                           HandOverCase{false, true, false}, HandOverCase{false, true, true}));

TEST_F(KeyTableTest, RebuildKeepsObjectsOfFilesStillThere) {
    WriteLoose("work/keep.2da", "keep");
    ASSERT_TRUE(resman->AddResourceDirectory("WORKTEMP:"));
    Holder holder(CResRef("keep"));
    ASSERT_NE(holder.m_pRes->Demand(), nullptr);
    holder.m_pRes->Release();
    // Kept only to compare addresses. The refresh builds new entries, so this pointer must not be
    // followed afterwards.
    CKeyTableEntry* old = holder.m_pRes->m_pKeyEntry;
    WriteLoose("work/new.2da", "new");
    ASSERT_TRUE(resman->RefreshResourceDirectory("WORKTEMP:"));
    EXPECT_NE(holder.m_pRes->m_pKeyEntry, old);
    EXPECT_EQ(holder.m_pRes->m_pKeyEntry->m_pRes, holder.m_pRes);
    // Read without a new Demand, so the bytes can only be those loaded before the refresh.
    EXPECT_EQ(DataOf(holder.m_pRes), "keep");  // moved, not dumped
    EXPECT_TRUE(resman->Exists(CResRef("new"), kType2da));
}

}  // namespace
