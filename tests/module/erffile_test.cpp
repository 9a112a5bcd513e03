// Erf packages: the compact layout, round trips, damaged packages and extraction.
#include <gtest/gtest.h>

#include <cstring>

#include "module/erffile.h"
#include "moduletestkit.h"
#include "plat/rtl/streams.h"
#include "plat/sys/file.h"
#include "support/archivewriter.h"

namespace {

using krtest::Bytes;
using krtest::TextOf;

// Reads four bytes, lowest first, so A0 00 00 00 gives 160. The caller must make sure that at + 3
// is inside the buffer. The casts come before the shifts because a byte would otherwise be
// promoted to a signed int, and a top byte of 0x80 or more would be shifted into the sign bit.
uint32_t GetU32(const Bytes& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

class ErfFileTest : public krtest::ModuleModelTest {
protected:
    CExoString Path(const std::string& relative) const { return CExoString(temp.PathOf(relative).c_str()); }
    Bytes FileBytes(const std::string& relative) const { return krtest::BytesOf(temp.ReadFile(relative)); }

    // The header of a package written on the fixed clock's day.
    static Bytes Header(uint32_t entries, uint32_t keys, uint32_t resources) {
        // Builds the expected header independently of TERFFile, so the layout tests compare whole
        // files byte for byte.
        Bytes out;
        krtest::AppendText(out, "ERF V1.0");
        // The numbers follow the 8 bytes of text, so the entry count lands at offset 16, the key
        // list offset at 24 and the resource list offset at 28; the damage test patches these same
        // places. 126 counts the years from 1900, and 59 is the day of the year counted from zero,
        // after the 31 and 28 days of January and February.
        for (uint32_t value : {0u, 0u, entries, 160u, keys, resources, 126u, 59u, 0u}) krtest::AppendU32(out, value);
        // Text and numbers take 8 + 9 * 4 = 44 bytes; zeros fill the rest up to 160, where the
        // lists begin.
        out.resize(160, 0);
        return out;
    }
};

TEST_F(ErfFileTest, PacksTheCompactLayout) {
    temp.CreateFolder("empty");
    temp.CreateFolder("out");
    ASSERT_TRUE(TERFFile::PackDirectory(Path("out/empty.erf"), Path("empty")));
    // Without entries both lists are empty, so they start at the same offset, right after the
    // header.
    EXPECT_EQ(FileBytes("out/empty.erf"), Header(0, 160, 160));

    temp.WriteFile("one/a.utc", std::string("0123456789"));
    // The file in the subfolder must not be packed; the entry count of 1 and the exact size below
    // would both give it away.
    temp.CreateFolder("one/sub");
    temp.WriteFile("one/sub/hidden.utc", std::string("not packed"));
    ASSERT_TRUE(TERFFile::PackDirectory(Path("out/one.erf"), Path("one")));
    // One key takes 16 + 4 + 2 + 2 = 24 bytes, so the resource list starts at 160 + 24 = 184. Its
    // single element is 8 bytes long, which puts the data at 192 and the end of the file at 192 +
    // 10 = 202.
    Bytes expected = Header(1, 160, 184);
    krtest::AppendPadded(expected, "a", 16);
    krtest::AppendU32(expected, 0);
    krtest::AppendU16(expected, 2027);
    krtest::AppendU16(expected, 0);
    krtest::AppendU32(expected, 192);
    krtest::AppendU32(expected, 10);
    krtest::AppendText(expected, "0123456789");
    EXPECT_EQ(FileBytes("out/one.erf"), expected);
    EXPECT_EQ(expected.size(), 202u);
}

TEST_F(ErfFileTest, RoundTripCutsNamesRewritesIdsAndKeepsUnknownTypes) {
    // The name has 20 letters and a key holds 16, so the last four are lost; the extension
    // survives because the type is stored apart from the name.
    temp.WriteFile("many/abcdefghijklmnopqrst.uti", std::string("long name"));
    temp.WriteFile("many/odd.zzz", std::string("unknown"));
    temp.WriteFile("many/zero.dlg", std::string());
    ASSERT_TRUE(TERFFile::PackDirectory(Path("many.erf"), Path("many")));

    TERFFile erf;
    plat::rtl::TFileStream stream(temp.PathOf("many.erf"), plat::rtl::fmOpenRead);
    ASSERT_TRUE(erf.Read(stream));
    ASSERT_EQ(erf.GetEntryCount(), 3);
    EXPECT_EQ(TextOf(erf.Keys[0]->GetResRef()), "abcdefghijklmnop");
    // The keys come back in the order of the file names, which the fixed indices in this test rely
    // on.
    EXPECT_EQ(TextOf(erf.Keys[1]->GetResRef()), "odd");
    EXPECT_EQ(erf.Keys[1]->ResType, 0xFFFF);
    EXPECT_EQ(erf.Resources[2]->ResourceSize, 0u);

    // ResIDs are the indices at every write.
    erf.Keys[0]->ResID = 7;
    // Two keys now share an id, which Write has to replace with 0, 1 and 2.
    erf.Keys[2]->ResID = 7;
    plat::rtl::TMemoryStream rewritten;
    ASSERT_TRUE(erf.Write(rewritten));
    TERFFile again;
    // The stream is not rewound between Write and Read, so this also holds the two to working back
    // to back on one stream.
    ASSERT_TRUE(again.Read(rewritten));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again.Keys[i]->ResID, static_cast<uint32_t>(i));

    temp.CreateFolder("back");
    temp.WriteFile("back/odd", std::string("a much longer file than the resource"));
    ASSERT_TRUE(TERFFile::ExtractToDirectory(Path("many.erf"), Path("back")));
    EXPECT_EQ(temp.ReadFile("back/abcdefghijklmnop.uti"), "long name");
    // A type the table lacks is named by its number, so nothing else is overwritten and the
    // number comes back as the type when the folder is packed again.
    EXPECT_EQ(temp.ReadFile("back/odd.65535"), "unknown");
    EXPECT_EQ(temp.ReadFile("back/odd"), "a much longer file than the resource");
    EXPECT_EQ(temp.ReadFile("back/zero.dlg"), "");

    // An extension made of digits is taken as the type number itself, and extraction turns it back
    // into the same extension.
    temp.WriteFile("numbered/raw.4321", std::string("raw"));
    ASSERT_TRUE(TERFFile::PackDirectory(Path("numbered.erf"), Path("numbered")));
    TERFFile numbered;
    plat::rtl::TFileStream numberedStream(temp.PathOf("numbered.erf"), plat::rtl::fmOpenRead);
    ASSERT_TRUE(numbered.Read(numberedStream));
    ASSERT_EQ(numbered.GetEntryCount(), 1);
    EXPECT_EQ(numbered.Keys[0]->ResType, 4321);
    temp.CreateFolder("numbered_back");
    ASSERT_TRUE(TERFFile::ExtractToDirectory(Path("numbered.erf"), Path("numbered_back")));
    EXPECT_EQ(temp.ReadFile("numbered_back/raw.4321"), "raw");
}

TEST_F(ErfFileTest, ReadOnlyTargetAndUnreadableFilesFailThePack) {
    temp.WriteFile("src/a.utc", std::string("a"));
    temp.WriteFile("src/b.utc", std::string("b"));
    temp.WriteFile("locked.erf", std::string("old package"));
    // The old package must be left whole when the target cannot be opened, so its contents are
    // compared after the failed pack.
    ASSERT_TRUE(plat::sys::SetFileAttributes(temp.PathOf("locked.erf"), plat::sys::kAttrReadOnly));
    EXPECT_FALSE(TERFFile::PackDirectory(Path("locked.erf"), Path("src")));
    EXPECT_EQ(temp.ReadFile("locked.erf"), "old package");

    // While held is open, a.utc cannot be read. It has to stay alive across the PackDirectory
    // call, as closing it would let the file be packed.
    auto held = plat::sys::File::Open(temp.PathOf("src/a.utc"), "rb", plat::sys::Share::Exclusive);
    ASSERT_NE(held, nullptr);
    // A single unreadable file makes the result false and is named in the messages, but the
    // package is still written with the other files.
    EXPECT_FALSE(TERFFile::PackDirectory(Path("partial.erf"), Path("src")));
    EXPECT_NE(MessageLines().find("a.utc"), std::string::npos);
    TERFFile erf;
    plat::rtl::TFileStream stream(temp.PathOf("partial.erf"), plat::rtl::fmOpenRead);
    ASSERT_TRUE(erf.Read(stream));
    // The count in the header has to match the files really packed; a count of 2 would describe an
    // entry that is not there.
    ASSERT_EQ(erf.GetEntryCount(), 1);
    EXPECT_EQ(TextOf(erf.Keys[0]->GetResRef()), "b");
}

TEST_F(ErfFileTest, DamagedPackagesAreRefused) {
    krtest::ErfContents contents;
    contents.entries = {{"first", 2027, krtest::BytesOf("one")}, {"second", 2025, krtest::BytesOf("two")}};
    // The description gives the package a string list, which begins at offset 160. The size of its
    // first string is at 164, the place one of the cases patches.
    contents.descriptions = {{0, "desc"}};
    const Bytes good = krtest::WriteEncapsulatedFile(contents);
    // An element of the resource list is an offset followed by a size, so the two data cases patch
    // resources and resources + 4.
    const uint32_t resources = GetU32(good, 28);
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
        size_t cut;  // nonzero: the file is cut to this size instead
    };
    // Several values are picked to overflow 32-bit sums. 0x20000000 keys of 24 bytes come to
    // 0x300000000, whose low 32 bits are 0, and a key list at 0xFFFFFFF0 with 48 bytes of keys
    // would end at 0x20. A bounds check done in 32 bits would let both pass.
    const Case cases[] = {
        {"cut header", 0, 0, 100},
        {"huge entry count", 16, 0x20000000, 0},
        {"key list past the end", 24, 0xFFFFFFF0, 0},
        {"resource list past the end", 28, 0xFFFFFFF0, 0},
        {"data past the end", resources, 0xFFFFFF00, 0},
        {"huge data size", resources + 4, 0x7FFFFFFF, 0},
        {"huge string count", 8, 0x10000000, 0},
        {"huge string size", 164, 0xFFFFFFF0, 0},
        {"cut data", 0, 0, good.size() - 1},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy, so the faults do not add up.
        Bytes bytes = good;
        if (c.cut)
            bytes.resize(c.cut);
        else
            krtest::PatchU32(bytes, c.offset, c.value);
        plat::rtl::TMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        TERFFile erf;
        EXPECT_FALSE(erf.Read(stream)) << c.name;
        // A failed Read must also leave the object without entries, so a caller never sees a
        // half-read list.
        EXPECT_EQ(erf.GetEntryCount(), 0) << c.name;
    }
    // Another file type reads the same way.
    Bytes hak = good;
    std::memcpy(hak.data(), "HAK ", 4);
    plat::rtl::TMemoryStream stream;
    stream.Write(hak.data(), static_cast<int64_t>(hak.size()));
    TERFFile erf;
    ASSERT_TRUE(erf.Read(stream));
    EXPECT_EQ(erf.GetEntryCount(), 2);
    uint32_t count = 0;
    // ReadHeader works on the same stream after a full Read and returns the entry count through
    // its second argument.
    EXPECT_TRUE(erf.ReadHeader(stream, count));
    EXPECT_EQ(count, 2u);
}

TEST_F(ErfFileTest, ExtractionSkipsAndReportsHostileNames) {
    krtest::ErfContents contents;
    // The names cover a parent path, both kinds of separator, a drive prefix, an empty name and
    // two dots inside a name. Only "fine" may reach the disk.
    for (const char* name : {"..\\outside", "sub/inner", "c:drive", "fine", "", "dot..dot"})
        contents.entries.push_back({name, 2027, krtest::BytesOf("x")});
    WriteEncapsulated("hostile.erf", contents);
    temp.CreateFolder("target");
    // Skipping a name makes the result false, yet the remaining entries are still extracted.
    EXPECT_FALSE(TERFFile::ExtractToDirectory(Path("hostile.erf"), Path("target")));
    EXPECT_EQ(temp.ReadFile("target/fine.utc"), "x");
    EXPECT_FALSE(temp.Exists("outside.utc"));
    EXPECT_FALSE(temp.Exists("target/sub"));
    const std::string lines = MessageLines();
    // The empty name is left out of this list because searching for an empty text succeeds in any
    // string and would prove nothing.
    for (const char* name : {"..\\outside", "sub/inner", "c:drive", "dot..dot"})
        EXPECT_NE(lines.find(name), std::string::npos) << name;
}

}  // namespace
