// The .mod container: the bytes the packer writes, unpacking, refused files and failed saves.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>

#include "folderindex_internal.h"
#include "module/module.h"
#include "moduletestkit.h"
#include "plat/rtl/streams.h"
#include "plat/sys/file.h"
#include "support/archivewriter.h"
#include "support/scratchfolder.h"

namespace {

using krtest::Bytes;
using krtest::TextOf;

Bytes ToBytes(const std::vector<uint8_t>& bytes) { return Bytes(bytes.begin(), bytes.end()); }

void AppendKey(Bytes& out, const std::string& name, uint32_t id, uint16_t type) {
    krtest::AppendPadded(out, name, 16);
    krtest::AppendU32(out, id);
    krtest::AppendU16(out, type);
    krtest::AppendU16(out, 0);
}

class ModuleFileTest : public krtest::ModuleModelTest {
protected:
    // The module's work directory "work/pack": one file packed under a 16-character name, the
    // upper-case module information, and files the module file does not hold: a 17-character
    // name, a type it does not pack, a conversation's timed backup and a type without a name.
    void WritePackFixture() {
        temp.WriteFile("work/pack/abcdefghijklmnop.utc", std::string("creature"));
        temp.WriteFile("work/pack/abcdefghijklmnopq.uti", std::string("too long"));
        temp.WriteFile("work/pack/Module.IFO", std::string("IFO bytes!"));
        temp.WriteFile("work/pack/table.2da", std::string("2DA"));
        temp.WriteFile("work/pack/kr_talk.bak", std::string("backup"));
        temp.WriteFile("work/pack/.utc", std::string("nameless"));
        module.WorkDirectory = CExoString(temp.PathOf("work/pack").c_str());
        auto* text = new TModuleString();
        text->LanguageID = 1;  // language 0, gender 1
        text->SetText("Hi!");
        module.SetString(0, text);
    }

    // A .mod file of the hand-built layout: header, one string, keys, gap, entries, data; only
    // the two resources it holds are listed.
    static Bytes ExpectedPackBytes() {
        const uint32_t strings = 8 + 3, keys = 160 + strings, resources = keys + 32 * 2, data = resources + 16;
        Bytes out;
        krtest::AppendText(out, "MOD V1.0");
        for (uint32_t value : {1u, strings, 2u, 160u, keys, resources, 126u, 59u, 0xFFFFFFFFu})
            krtest::AppendU32(out, value);
        out.resize(160, 0);
        krtest::AppendU32(out, 1);
        krtest::AppendU32(out, 3);
        krtest::AppendText(out, "Hi!");
        AppendKey(out, "abcdefghijklmnop", 0, 2027);
        AppendKey(out, "Module", 1, 2014);
        out.resize(out.size() + 16, 0);  // the gap, never written
        krtest::AppendU32(out, data);
        krtest::AppendU32(out, 8);
        krtest::AppendU32(out, data + 8);
        krtest::AppendU32(out, 10);
        krtest::AppendText(out, "creature");
        krtest::AppendText(out, "IFO bytes!");
        return out;
    }

    // Reads `bytes` as the module's file and unpacks it.
    int Read(TModule& reader, const Bytes& bytes, plat::rtl::TMemoryStream& stream) {
        stream.Clear();
        if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.SetPosition(0);
        reader.Stream = &stream;
        return reader.ReadModFile();
    }

    TModule module;
};

TEST_F(ModuleFileTest, PacksTheLayoutByteForByteAndUnpacksItAgain) {
    WritePackFixture();
    plat::rtl::TMemoryStream stream;
    ASSERT_EQ(module.WriteModFile(stream), kModuleOk);
    const Bytes expected = ExpectedPackBytes();
    EXPECT_EQ(ToBytes(stream.Bytes()), expected);
    // Each file left out is reported by its name.
    const std::string lines = MessageLines();
    for (const char* left : {"abcdefghijklmnopq.uti", "table.2da", "kr_talk.bak", "\\.utc"})
        EXPECT_NE(lines.find(left), std::string::npos) << left << " was not reported: " << lines;
    EXPECT_EQ(lines.find("Module.IFO"), std::string::npos) << lines;

    TModule reader;
    plat::rtl::TMemoryStream source;
    ASSERT_EQ(Read(reader, expected, source), kModuleOk);
    EXPECT_EQ(TextOf(reader.WorkDirectory), temp.PathOf("user/modules/temp0"));
    ASSERT_NE(reader.GetString(0), nullptr);
    EXPECT_EQ(reader.GetString(0)->LanguageID, 1u);
    EXPECT_EQ(TextOf(reader.GetString(0)->GetText()), "Hi!");
    std::vector<CExoString> files;
    reader.ListWorkDirFiles(&files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(temp.ReadFile("user/modules/temp0/abcdefghijklmnop.utc"), "creature");
    EXPECT_EQ(temp.ReadFile("user/modules/temp0/Module.ifo"), "IFO bytes!");
}

TEST_F(ModuleFileTest, EmptyWorkDirectoryEndsAfterTheStrings) {
    temp.CreateFolder("work/empty");
    module.WorkDirectory = CExoString(temp.PathOf("work/empty").c_str());
    plat::rtl::TMemoryStream stream;
    ASSERT_EQ(module.WriteModFile(stream), kModuleOk);
    ASSERT_EQ(stream.Bytes().size(), 160u);
    EXPECT_EQ(module.OffsetToKeyList, 160u);
    EXPECT_EQ(module.OffsetToResourceList, 160u);
}

TEST_F(ModuleFileTest, ReadingRefusesDamagedAndForeignFiles) {
    WritePackFixture();
    plat::rtl::TMemoryStream packed;
    ASSERT_EQ(module.WriteModFile(packed), kModuleOk);
    const Bytes good = ToBytes(packed.Bytes());
    const uint32_t keys = 160 + 11, resources = keys + 64;
    struct Case {
        const char* name;
        size_t offset;   // where `patch` goes; SIZE_MAX: cut the file to `cut`
        std::string patch;
        uint32_t value;  // patched as U32 when `patch` is empty
        size_t cut;
        int expected;
    };
    const Case cases[] = {
        {"erf file type", 0, "ERF ", 0, 0, kModuleNotAModule},
        {"hak file type", 0, "HAK ", 0, 0, kModuleNotAModule},
        {"newer minor version", 4, "V1.1", 0, 0, kModuleTooNew},
        {"newer major version", 4, "V2.0", 0, 0, kModuleTooNew},
        {"older version", 4, "V0.9", 0, 0, kModuleOk},
        {"lower-case v", 4, "v1.0", 0, 0, kModuleNotAModule},
        {"comma", 4, "V1,0", 0, 0, kModuleNotAModule},
        {"letter for digit", 4, "VX.0", 0, 0, kModuleNotAModule},
        {"cut header", SIZE_MAX, "", 0, 100, kModuleNotAModule},
        {"cut data", SIZE_MAX, "", 0, 260, kModuleNotAModule},
        {"huge entry count", 16, "", 0x10000000, 0, kModuleNotAModule},
        {"key list past the end", 24, "", 0xFFFFFF00, 0, kModuleNotAModule},
        {"resource list past the end", 28, "", 0xFFFFFF00, 0, kModuleNotAModule},
        {"data offset past the end", resources, "", 0xFFFFFFF0, 0, kModuleNotAModule},
        {"huge data size", resources + 4, "", 0x7FFFFFFF, 0, kModuleNotAModule},
        {"huge language count", 8, "", 0xFFFFFFFF, 0, kModuleNotAModule},
        {"huge string size", 164, "", 0xFFFFFFF0, 0, kModuleNotAModule},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        if (c.offset == SIZE_MAX)
            bytes.resize(c.cut);
        else if (!c.patch.empty())
            std::memcpy(bytes.data() + c.offset, c.patch.data(), c.patch.size());
        else
            krtest::PatchU32(bytes, c.offset, c.value);
        TModule reader;
        plat::rtl::TMemoryStream stream;
        EXPECT_EQ(Read(reader, bytes, stream), c.expected) << c.name;
        EXPECT_EQ(temp.Exists("user/modules/temp0"), c.expected == kModuleOk) << c.name;
        reader.Close();
        EXPECT_FALSE(temp.Exists("user/modules/temp0")) << c.name;
    }
    // The older version is kept for the next save.
    Bytes older = good;
    std::memcpy(older.data() + 4, "V0.9", 4);
    TModule reader;
    plat::rtl::TMemoryStream stream;
    ASSERT_EQ(Read(reader, older, stream), kModuleOk);
    EXPECT_EQ(reader.GetVersion(), "V0.9");
}

TEST_F(ModuleFileTest, EmptyFileReadsAsAnEmptyModule) {
    plat::rtl::TMemoryStream stream;
    ASSERT_EQ(Read(module, {}, stream), kModuleOk);
    EXPECT_EQ(module.GetFileType(), "MOD ");
    EXPECT_EQ(module.GetVersion(), "V1.0");
    EXPECT_EQ(module.EntryCount, 0u);
    EXPECT_TRUE(temp.Exists("user/modules/temp0"));
}

TEST_F(ModuleFileTest, HostileNamesAreSkippedAndReported) {
    krtest::ErfContents contents;
    contents.signature = "MOD ";
    for (const char* name : {"..\\..\\escape", "a/b", "c:d", "ok_name", "dot.dot", "tab\tname"})
        contents.entries.push_back({name, 2027, krtest::BytesOf("x")});
    contents.entries.push_back({"unknown_type", 9, krtest::BytesOf("y")});
    TModule reader;
    plat::rtl::TMemoryStream stream;
    ASSERT_EQ(Read(reader, krtest::WriteEncapsulatedFile(contents), stream), kModuleOk);
    std::vector<CExoString> files;
    reader.ListWorkDirFiles(&files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(TextOf(files[0]), temp.PathOf("user/modules/temp0/ok_name.utc"));
    EXPECT_FALSE(temp.Exists("escape.utc"));
    EXPECT_FALSE(temp.Exists("user/escape.utc"));
    const std::string lines = MessageLines();
    for (const char* name : {"..\\..\\escape", "a/b", "c:d", "dot.dot"}) EXPECT_NE(lines.find(name), std::string::npos) << name;
}

TEST_F(ModuleFileTest, UnpacksThousandsOfFilesAndLargeOnesWithEveryByteInPlace) {
    constexpr int kCount = 4000;
    struct Type {
        uint16_t id;
        const char* extension;
    };
    constexpr Type kTypes[] = {{2027, ".utc"}, {2025, ".uti"}, {2029, ".dlg"}, {2023, ".git"}, {2012, ".are"}};
    krtest::ErfContents contents;
    contents.signature = "MOD ";
    std::map<std::string, Bytes> expected;  // file name -> bytes
    for (int i = 0; i < kCount; ++i) {
        const Type& type = kTypes[i % std::size(kTypes)];
        Bytes bytes(static_cast<size_t>(1 + i % 211));
        for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(i * 7 + b * 13 + (i >> 8));
        const std::string name = "Res_" + std::to_string(i);
        contents.entries.push_back({name, type.id, bytes});
        expected[name + type.extension] = bytes;
    }
    // Resources larger than the unpack reads at once, and ones that end past what it read.
    for (const auto& [name, size] : {std::pair{"Big_a", size_t{5} << 20}, {"Big_b", size_t{3} << 20},
                                     {"Big_c", size_t{3} << 20}, {"Small_after", size_t{7}}}) {
        Bytes bytes(size);
        for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(b * 31 + size + b / 4096);
        contents.entries.push_back({name, 2029, bytes});
        expected[std::string(name) + ".dlg"] = bytes;
    }
    // Names that differ in case only are one file, holding the later entry's bytes.
    contents.entries.push_back({"Twin", 2027, krtest::BytesOf("first twin")});
    contents.entries.push_back({"TWIN", 2027, krtest::BytesOf("second")});
    expected["Twin.utc"] = krtest::BytesOf("second");

    TModule reader;
    plat::rtl::TMemoryStream stream;
    ASSERT_EQ(Read(reader, krtest::WriteEncapsulatedFile(contents), stream), kModuleOk);
    std::vector<CExoString> files;
    reader.ListWorkDirFiles(&files);
    EXPECT_EQ(files.size(), expected.size());
    for (const auto& [name, bytes] : expected)
        ASSERT_EQ(ToBytes(krtest::ReadHostFile(temp.HostPathOf("user/modules/temp0/" + name))), bytes) << name;
}

// Without a change watch (none left on the host, or a shared file system) the folder index trusts
// no miss after the process's own change, so an unpack that looked each new name up in its folder
// would read the folder again for every file.
TEST_F(ModuleFileTest, UnpackingWithoutAFolderWatchReadsNoListingPerFile) {
    struct Unwatched {
        Unwatched() { plat::sys::detail::SetFolderWatching(false); }
        ~Unwatched() { plat::sys::detail::SetFolderWatching(true); }
    } unwatched;
    std::vector<size_t> listings;  // read during each unpack
    // Both stay open, each in a work folder of its own.
    TModule readers[2];
    plat::rtl::TMemoryStream streams[2];
    for (const int count : {40, 400}) {
        krtest::ErfContents contents;
        contents.signature = "MOD ";
        for (int i = 0; i < count; ++i)
            contents.entries.push_back({"Res_" + std::to_string(i), 2027, krtest::BytesOf(std::to_string(i))});
        // Names that differ in case only are still one file, holding the later entry's bytes.
        contents.entries.push_back({"Twin", 2027, krtest::BytesOf("first twin")});
        contents.entries.push_back({"TWIN", 2027, krtest::BytesOf("second")});

        TModule& reader = readers[listings.size()];
        const std::string folder = "user/modules/temp" + std::to_string(listings.size()) + "/";
        const size_t before = plat::sys::detail::FolderListingsRead();
        ASSERT_EQ(Read(reader, krtest::WriteEncapsulatedFile(contents), streams[listings.size()]), kModuleOk) << count;
        listings.push_back(plat::sys::detail::FolderListingsRead() - before);
        std::vector<CExoString> files;
        reader.ListWorkDirFiles(&files);
        EXPECT_EQ(files.size(), static_cast<size_t>(count) + 1) << count;
        EXPECT_EQ(temp.ReadFile(folder + "Res_" + std::to_string(count - 1) + ".utc"), std::to_string(count - 1));
        EXPECT_EQ(temp.ReadFile(folder + "Twin.utc"), "second") << count;
        EXPECT_FALSE(temp.Exists(folder + "TWIN.utc")) << count;
    }
    // A few listings go to the modules folder, as the free work folder is chosen and made, and one
    // to the work folder for the name met twice; how many depends on the clock, never on the count.
    for (size_t i = 0; i < listings.size(); ++i) EXPECT_LE(listings[i], 4u) << "unpack " << i;
}

TEST_F(ModuleFileTest, FailedSaveKeepsTheModuleFile) {
    WriteWorkDirectory("work/save", {}, {{"door.utd", "door"}});
    ASSERT_EQ(module.OpenDirectory(CExoString(temp.PathOf("work/save").c_str())), kModuleOk);
    const std::string target = temp.PathOf("user/modules/kept.mod");
    temp.WriteFile("user/modules/kept.mod", std::string("the old module"));

    {
        // A work file another program holds cannot be read: the entry pass fails.
        auto held = plat::sys::File::Open(temp.PathOf("work/save/door.utd"), "rb", plat::sys::Share::Exclusive);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(module.SaveAs(CExoString(target.c_str()), nullptr), kModuleEntriesFailed);
        EXPECT_NE(MessageLines().find("door.utd"), std::string::npos);
    }
    EXPECT_EQ(temp.ReadFile("user/modules/kept.mod"), "the old module");
    EXPECT_FALSE(temp.Exists("user/modules/kept.~mod"));

    // A folder that refuses the temporary file: the header cannot be written.
    temp.CreateFolder("user/modules/kept.~mod");
    EXPECT_EQ(module.SaveAs(CExoString(target.c_str()), nullptr), kModuleHeaderNotWritten);
    EXPECT_EQ(temp.ReadFile("user/modules/kept.mod"), "the old module");

    plat::sys::RemoveDirectory(temp.PathOf("user/modules/kept.~mod"));
    ASSERT_EQ(module.SaveAs(CExoString(target.c_str()), nullptr), kModuleOk);
    const std::string saved = temp.ReadFile("user/modules/kept.mod");
    EXPECT_EQ(saved.substr(0, 8), "MOD V1.0");
    EXPECT_FALSE(temp.Exists("user/modules/kept.~mod"));
}

}  // namespace
