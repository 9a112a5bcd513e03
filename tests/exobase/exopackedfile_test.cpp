// Archive readers: header checks, entry bounds, reference-counted opening,
// short reads, and the descriptions of encapsulated files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exobase/exokeytable.h"
#include "exobase/exopackedfile.h"
#include "exobase/reshelper.h"
#include "support/resmanfixture.h"

namespace {

using krtest::Bytes;
using krtest::BytesOf;

// This type number goes with resources written straight into archives here, so no test in this
// group depends on a file extension being mapped to a type.
constexpr uint16_t kType2da = 2017;

class PackedFileTest : public krtest::ResManTest {};

// Each case patches one 32-bit header field of a valid two-entry archive, so a refusal can be
// blamed on that field alone. The fields lie at 0 signature, 4 version, 8 resource count, 12
// fixed-resource count and 16 table offset, with 16-byte table entries after the 20-byte header.
// The table case leaves 8 bytes where two entries need 32. The count case is chosen for overflow:
// 0x20000000 entries of 16 bytes make 2^33, which is 0 in 32 bits, so a bounds check done in 32
// bits would let it through.
TEST_F(PackedFileTest, VltHeaderChecks) {
    const Bytes good = krtest::WriteVltFile({{kType2da, BytesOf("abc")}, {kType2da, BytesOf("de")}});
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        bool loads;
    } const cases[] = {
        {"good", 12, 0, true},  // the fixed-resource count is never read
        {"signature", 0, 0x46544C57, false},  // "WLTF"
        {"version", 4, 0x20203256, false},    // "V2  "
        {"no resources", 8, 0, false},
        {"table past the end", 16, static_cast<uint32_t>(good.size()) - 8, false},
        {"count past the end", 8, 0x20000000, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        krtest::PatchU32(bytes, c.offset, c.value);
        temp.WriteFile("install/data/a.vlt", bytes);
        CExoResFile reader;
        // The name carries an alias and no extension; the reader resolves it to
        // install/data/a.vlt.
        reader.m_sName = "HD0INSTALL:data\\a";
        EXPECT_EQ(reader.LoadHeader(0), c.loads) << c.what;
        EXPECT_EQ(reader.IsHeaderLoaded(), c.loads) << c.what;
        // Loading the header must not keep the file open, even on success. Opening is left to
        // AddReference.
        EXPECT_FALSE(reader.IsOpen()) << c.what;
    }
    // Twelve bytes hold the signature, version and count but end before the table offset, so the
    // header itself is cut short.
    temp.WriteFile("install/data/a.vlt", Bytes(good.begin(), good.begin() + 12));
    CExoResFile truncated;
    truncated.m_sName = "HD0INSTALL:data\\a";
    EXPECT_FALSE(truncated.LoadHeader(0));
    CExoResFile missing;
    missing.m_sName = "HD0INSTALL:data\\missing";
    EXPECT_FALSE(missing.LoadHeader(0));
}

TEST_F(PackedFileTest, VltEntriesAndReferenceCountedOpening) {
    Bytes bytes = krtest::WriteVltFile({{kType2da, BytesOf("abc")}, {kType2da, BytesOf("de")}});
    // LoadHeader still accepts this archive: an entry's offset is judged per entry by
    // IsResourceInFile, so one bad entry does not cost the others.
    krtest::PatchU32(bytes, 20 + 16 + 4, 0xFFFFFFF0u);  // entry 1's offset wraps past the end
    temp.WriteFile("install/data/a.vlt", bytes);
    CExoResFile reader;
    reader.m_sName = "HD0INSTALL:data\\a";
    ASSERT_TRUE(reader.LoadHeader(0));
    EXPECT_EQ(reader.GetResourceCount(), 2u);
    EXPECT_EQ(reader.m_nFileSize, bytes.size());
    EXPECT_EQ(reader.GetResourceSize(0), 3u);
    // Index 2 is one past the last entry. Size, bounds check and read all answer it with 0 or
    // false instead of touching the table.
    EXPECT_EQ(reader.GetResourceSize(2), 0u);
    EXPECT_TRUE(reader.IsResourceInFile(0));
    EXPECT_FALSE(reader.IsResourceInFile(1));
    EXPECT_FALSE(reader.IsResourceInFile(2));

    char buffer[8] = {};
    EXPECT_EQ(reader.ReadResource(0, buffer, 3), 0u);  // not open
    reader.AddReference();
    ASSERT_TRUE(reader.IsOpen());
    CExoFile* file = reader.GetFile();
    reader.AddReference();
    EXPECT_EQ(reader.GetFile(), file);  // opened once
    EXPECT_EQ(reader.GetUsers(), 2);
    // A request larger than the resource is cut to its size, 3 of the 8 bytes asked, so the read
    // cannot run on into the next entry's data.
    EXPECT_EQ(reader.ReadResource(0, buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(reader.ReadResource(0, buffer, 2), 2u);
    EXPECT_EQ(reader.ReadResource(2, buffer, 2), 0u);
    EXPECT_EQ(reader.ReadResource(0, nullptr, 2), 0u);
    // Two AddReference calls need two releases; the first leaves the file open for the remaining
    // user, the second closes it and drops the CExoFile.
    reader.ReleaseReference();
    EXPECT_TRUE(reader.IsOpen());
    reader.ReleaseReference();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.GetFile(), nullptr);
    reader.UnloadHeader();
    EXPECT_FALSE(reader.IsHeaderLoaded());
    EXPECT_EQ(reader.GetResourceSize(0), 0u);
}

TEST_F(PackedFileTest, EncapsulatedVersionsReadAlike) {
    for (const char* version : {"V1.0", "V1.1"}) {
        krtest::ErfContents contents;
        contents.version = version;
        contents.entries = {{"a", kType2da, BytesOf("alpha")}, {"b", kType2da, BytesOf("be")}};
        WriteEncapsulated("user/modules/v.erf", contents);
        CExoEncapsulatedFile reader;
        reader.m_sName = "MODULES:v";
        ASSERT_TRUE(reader.LoadHeader(CExoEncapsulatedFile::kKindErf)) << version;
        EXPECT_EQ(reader.GetResourceCount(), 2u);
        EXPECT_EQ(reader.GetResourceSize(1), 2u);
        reader.AddReference();
        char buffer[8] = {};
        EXPECT_EQ(reader.ReadResource(0, buffer, 8), 5u);
        EXPECT_EQ(std::string(buffer, 5), "alpha");
        reader.ReleaseReference();
        EXPECT_FALSE(reader.IsOpen());
        CExoEncapsulatedFile wrongKind;
        wrongKind.m_sName = "MODULES:v";
        // The kind passed to LoadHeader must agree with the file's signature, so a valid ERF is
        // refused when asked for as a hak pak.
        EXPECT_FALSE(wrongKind.LoadHeader(CExoEncapsulatedFile::kKindHak));
    }
}

TEST_F(PackedFileTest, DescriptionsByLanguage) {
    krtest::ErfContents contents;
    contents.signature = "MOD ";
    contents.descriptions = {{0, "English"}, {1, "Francais"}};
    contents.entries = {{"module", 2014, BytesOf("x")}};
    WriteEncapsulated("user/modules/d.mod", contents);
    CExoEncapsulatedFile reader;
    reader.m_sName = "MODULES:d";
    ASSERT_TRUE(reader.LoadHeader(CExoEncapsulatedFile::kKindModule));
    const CExoLocString& description = reader.GetDescription();
    EXPECT_EQ(description.GetStringCount(), 2);
    CExoString text;
    ASSERT_TRUE(description.GetString(0, text, 0));
    EXPECT_EQ(text, "English");
    ASSERT_TRUE(description.GetString(1, text, 0));
    EXPECT_EQ(text, "Francais");
    // Language 1 was stored under 0 for the last argument. Asking with 1 fails instead of falling
    // back to that string.
    EXPECT_FALSE(description.GetString(1, text, 1));
}

TEST_F(PackedFileTest, DescriptionRunningPastItsBlockKeepsEarlierStrings) {
    krtest::ErfContents contents;
    contents.descriptions = {{0, "first"}, {1, "second"}};
    contents.entries = {{"a", kType2da, BytesOf("x")}};
    Bytes bytes = krtest::WriteEncapsulatedFile(contents);
    // Offset 12 holds the size of the description block. Each string takes 8 bytes ahead of its
    // text, so 8 + 5 covers "first" and 8 + 3 stops after three of the six letters of "second".
    // The header still loads and the cut string is dropped whole.
    krtest::PatchU32(bytes, 12, 8 + 5 + 8 + 3);  // the block ends inside "second"
    temp.WriteFile("user/modules/p.erf", bytes);
    CExoEncapsulatedFile reader;
    reader.m_sName = "MODULES:p";
    ASSERT_TRUE(reader.LoadHeader(CExoEncapsulatedFile::kKindErf));
    EXPECT_EQ(reader.GetDescription().GetStringCount(), 1);

    // An oversized block length is no reason to refuse the file: both strings lie within the real
    // bytes and are read.
    krtest::PatchU32(bytes, 12, 0x7FFFFFFF);  // a block past the end of the file
    temp.WriteFile("user/modules/p.erf", bytes);
    CExoEncapsulatedFile pastEnd;
    pastEnd.m_sName = "MODULES:p";
    ASSERT_TRUE(pastEnd.LoadHeader(CExoEncapsulatedFile::kKindErf));
    EXPECT_EQ(pastEnd.GetDescription().GetStringCount(), 2);
}

TEST_F(PackedFileTest, ResourceListPastTheEndFailsTheHeader) {
    krtest::ErfContents contents;
    contents.entries = {{"a", kType2da, BytesOf("x")}};
    Bytes bytes = krtest::WriteEncapsulatedFile(contents);
    // Offset 28 holds the position of the resource list. Four bytes before the end there is no
    // room for one entry, and unlike a damaged description this fails the whole header.
    krtest::PatchU32(bytes, 28, static_cast<uint32_t>(bytes.size()) - 4);
    temp.WriteFile("user/modules/r.erf", bytes);
    CExoEncapsulatedFile reader;
    reader.m_sName = "MODULES:r";
    EXPECT_FALSE(reader.LoadHeader(CExoEncapsulatedFile::kKindErf));
}

TEST_F(PackedFileTest, ShortReadIsAFailedDemand) {
    WriteKeySet("install/data/krv_base.key", {{"data\\krv_a.vlt", {{"long", kType2da, Bytes(4000, 'x')}}}});
    ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_base"));
    // The archive shrinks after its header was read.
    std::filesystem::resize_file(temp.HostPathOf("install/data/krv_a.vlt"), 1000);
    // Taken before the demand, so the check below shows that a failed read gives back whatever it
    // charged to the budget.
    const int64_t available = resman->GetAvailable();
    CResHelper<CRes, kType2da> holder{CResRef("long")};
    EXPECT_EQ(holder.m_pRes->Demand(), nullptr);
    EXPECT_EQ(holder.m_pRes->GetData(), nullptr);
    EXPECT_EQ(resman->GetAvailable(), available);
    auto* archive = resman->GetSourceList(1)->GetHead()->GetArchive(0);
    // A good read leaves a key-file archive open for later ones; after this failed read it must be
    // closed with no user left over.
    EXPECT_FALSE(archive->IsOpen());
    EXPECT_EQ(archive->GetUsers(), 0);
}

}  // namespace
