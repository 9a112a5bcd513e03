// The sound set file reader over byte arrays laid out by hand: valid files, and every damaged
// form refused with the set left empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/soundsetfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first: 0x01020304 becomes 04 03 02 01. The array grows when needed, with
// zeros in any gap, and never shrinks, so parts can be written in any order.
void PutU32(Bytes& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Pads short text with zeros and cuts long text at `width`. A text of exactly `width` characters
// gets no terminator.
void PutText(Bytes& bytes, size_t at, const std::string& text, size_t width) {
    if (bytes.size() < at + width) bytes.resize(at + width);
    for (size_t i = 0; i < width; ++i) bytes[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

// One record as the test wants it laid out: 16 bytes of name, then the 4-byte StrRef. Keeping the
// offset separate from the position in the list lets records be shared or stored out of order.
struct Entry {
    std::string resRef;
    uint32_t strRef;
    uint32_t offset;  // where the 20-byte record lies
};

// Header, the table at `table`, then each entry at its own offset.
Bytes SoundSet(uint32_t count, uint32_t table, const std::vector<Entry>& entries) {
    Bytes bytes;
    PutText(bytes, 0, "SSF ", 4);
    PutText(bytes, 4, "V1.0", 4);
    PutU32(bytes, 8, count);
    PutU32(bytes, 12, table);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The table holds one 4-byte offset per entry. In the out-of-order case the table at 16
        // holds 68, 28 and 48, so entry 0 is "c" although its record lies last.
        PutU32(bytes, table + 4 * i, entries[i].offset);
        PutText(bytes, entries[i].offset, entries[i].resRef, 16);
        PutU32(bytes, entries[i].offset + 16, entries[i].strRef);
    }
    return bytes;
}

std::string ResRefOf(const TSoundSetFile& file, uint32_t index) {
    char buffer[17];
    std::memset(buffer, 'x', sizeof buffer);
    if (!file.GetResRef(index, buffer)) return "<none>";
    EXPECT_EQ(buffer[16], '\0');
    return buffer;
}

TEST(SoundSetFileTest, ValidFiles) {
    struct Case {
        const char* name;
        Bytes bytes;
        // The expected values run in table order, not in the order the records are stored.
        std::vector<std::string> resRefs;
        std::vector<uint32_t> strRefs;
    } const cases[] = {
        {"no entries", SoundSet(0, 16, {}), {}, {}},
        {"one", SoundSet(1, 16, {{"vs_hello", 7, 20}}), {"vs_hello"}, {7}},
        {"many, stored out of order", SoundSet(3, 16, {{"c", 3, 68}, {"a", 1, 28}, {"b", 0xFFFFFFFF, 48}}),
         {"c", "a", "b"}, {3, 1, 0xFFFFFFFF}},
        {"full 16 characters", SoundSet(1, 16, {{"abcdefghijklmnop", 9, 20}}), {"abcdefghijklmnop"}, {9}},
        {"an empty resref", SoundSet(2, 16, {{"", 5, 24}, {"x", 6, 44}}), {"", "x"}, {5, 6}},
        {"two entries sharing one record", SoundSet(2, 16, {{"same", 2, 24}, {"same", 2, 24}}), {"same", "same"},
         {2, 2}},
        {"table after the entries", SoundSet(1, 36, {{"late", 4, 16}}), {"late"}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSoundSetFile file;
        ASSERT_TRUE(file.Load(c.bytes.data(), c.bytes.size()));
        ASSERT_EQ(file.GetEntryCount(), static_cast<int>(c.resRefs.size()));
        EXPECT_EQ(file.EntryCount, c.resRefs.size());
        for (size_t i = 0; i < c.resRefs.size(); ++i) {
            EXPECT_EQ(ResRefOf(file, static_cast<uint32_t>(i)), c.resRefs[i]) << i;
            EXPECT_EQ(file.GetEntry(static_cast<int>(i))->StrRef, c.strRefs[i]) << i;
        }
        // The first index past the end and the largest 32-bit index must both be refused. For the
        // file without entries, the first of these is index 0.
        EXPECT_EQ(ResRefOf(file, static_cast<uint32_t>(c.resRefs.size())), "<none>");
        EXPECT_EQ(ResRefOf(file, 0xFFFFFFFF), "<none>");
    }
}

TEST(SoundSetFileTest, TypeAndVersionAreNotChecked) {
    Bytes bytes = SoundSet(1, 16, {{"odd", 1, 20}});
    // Overwrites the type and version together, 8 bytes in all, and leaves the count, table and
    // record as they were.
    PutText(bytes, 0, "XYZ?V9.9", 8);
    TSoundSetFile file;
    ASSERT_TRUE(file.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(std::string(file.FileType, 4), "XYZ?");
    EXPECT_EQ(ResRefOf(file, 0), "odd");
}

TEST(SoundSetFileTest, DamagedFilesAreRefusedAndLeaveTheSetEmpty) {
    // The layout the cases damage: header 0 to 15, table 16 to 23, records at 24 and 44, 64 bytes
    // in all.
    const Bytes good = SoundSet(2, 16, {{"one", 1, 24}, {"two", 2, 44}});
    // Patches one field in a copy of `good`: 8 is the count, 12 the table offset, 16 and 20 the
    // two entry offsets. Several values are picked to wrap in 32 bits: a count of 2^31 times 4
    // gives 0, and 0xFFFFFFF0 plus a 20-byte record gives 4, which would look in range. The entry
    // offset 64 is exactly the file's end, so no byte of its record exists.
    auto with = [&](size_t at, uint32_t value) {
        Bytes bytes = good;
        PutU32(bytes, at, value);
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    } const cases[] = {
        {"empty", {}},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 15)},
        {"header only, one entry claimed", Bytes(good.begin(), good.begin() + 16)},
        {"count of 2^31", with(8, 0x80000000u)},
        {"count of 2^32 - 1", with(8, 0xFFFFFFFFu)},
        {"count just past the table's room", with(8, 17)},
        {"table offset past the end", with(12, 0xFFFFFFFCu)},
        {"table wrapping in 32 bits", with(12, 0xFFFFFFFFu)},
        {"entry offset past the end", with(20, 64)},
        {"entry offset wrapping in 32 bits", with(16, 0xFFFFFFF0u)},
        {"entry cut short by the end", Bytes(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSoundSetFile file;
        ASSERT_TRUE(file.Load(good.data(), good.size()));  // a set loaded before is dropped too
        EXPECT_FALSE(file.Load(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(file.GetEntryCount(), 0);
        EXPECT_EQ(file.EntryCount, 0u);
        // An empty set is marked by this table offset as well as by a count of 0.
        EXPECT_EQ(file.TableOffset, 0xFFFFFFFFu);
        EXPECT_EQ(ResRefOf(file, 0), "<none>");
    }
    TSoundSetFile file;
    // A null pointer has to be refused even though the length claims 100 bytes.
    EXPECT_FALSE(file.Load(nullptr, 100));
}

TEST(SoundSetFileTest, ASecondLoadReplacesTheFirst) {
    const Bytes first = SoundSet(3, 16, {{"a", 1, 28}, {"b", 2, 48}, {"c", 3, 68}});
    // Shorter than the first on purpose: index 1 was valid before, so a leftover entry would show
    // up in the check below.
    const Bytes second = SoundSet(1, 16, {{"z", 9, 20}});
    TSoundSetFile file;
    ASSERT_TRUE(file.Load(first.data(), first.size()));
    ASSERT_TRUE(file.Load(second.data(), second.size()));
    EXPECT_EQ(file.GetEntryCount(), 1);
    EXPECT_EQ(ResRefOf(file, 0), "z");
    EXPECT_EQ(ResRefOf(file, 1), "<none>");
    file.Clear();
    EXPECT_EQ(file.GetEntryCount(), 0);
    // Clear puts the standard type and version back instead of blanking them.
    EXPECT_EQ(std::string(file.FileType, 4), "SSF ");
    EXPECT_EQ(std::string(file.FileVersion, 4), "V1.0");
}

}  // namespace
