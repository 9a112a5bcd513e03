// Portrait lookups in the portraits table and the display names of resource types.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "exobase/c2da.h"
#include "exobase/tlktable.h"
#include "objects/displaynames.h"
#include "objects/portraits.h"
#include "services/tlkstrings.h"
#include "support/objectmodelfixture.h"
#include "support/tlkwriter.h"

namespace {

using krtest::TwoDaText;

// Writes a six-row portraits table and loads it, so each lookup can be tried both with a table
// passed in and with one it loads itself.
class PortraitsTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before its services are used.
        if (HasFatalFailure()) return;
        WriteTable("portraits", TwoDaText({"BaseResRef", "Race"}, {
                                                                      {"Hu_M_01", "6"},
                                                                      {"", "1"},  // unreadable
                                                                      {"Elf_F_02", "1"},
                                                                      {"elf_f_02", "1"},  // later duplicate
                                                                      {"abcdefghijklmnopqrst", "4"},
                                                                      {"gnome_M", "2"},
                                                                  }));
        table = std::make_unique<C2DA>(CResRef("portraits"));
        ASSERT_TRUE(table->Load());
    }
    // The table goes before the resource manager that holds its data.
    void TearDown() override {
        table.reset();
        ObjectModelTest::TearDown();
    }
    std::unique_ptr<C2DA> table;
};

// A name needs its "po_" prefix, and the rest is matched without regard to case. The first of two
// equal rows wins, so row 2 is found and not row 3. Zero means both row 0 and not found, so
// callers cannot tell the two apart.
TEST_F(PortraitsTest, RowOfAName) {
    struct Case {
        const char* name;
        int row;
    };
    const Case cases[] = {
        {"po_hu_m_01", 0},   {"PO_ELF_F_02", 2}, {"po_Elf_f_02", 2}, {"po_gnome_m", 5},
        {"po_", 0},          {"", 0},            {"po_dwarf", 0},    {"elf_f_02", 0},
        {"po_abcdefghijklmnopqrst", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetPortraitIndex(c.name, table.get()), c.row);
        // The overload taking a CExoString has to agree with the one taking plain text.
        EXPECT_EQ(GetPortraitIndex(CExoString(c.name), table.get()), c.row);
        // Loaded for the call.
        EXPECT_EQ(GetPortraitIndex(c.name), c.row);
    }
    // The cast picks the const char* overload; a bare nullptr would not say which one is meant.
    EXPECT_EQ(GetPortraitIndex(static_cast<const char*>(nullptr), table.get()), 0);
    EXPECT_EQ(GetPortraitIndexFromResRef(CResRef("PO_Gnome_M"), table.get()), 5);
    EXPECT_EQ(GetPortraitIndexFromResRef(CResRef("po_elf_f_02")), 2);
    EXPECT_EQ(GetPortraitIndexFromResRef(CResRef(), table.get()), 0);
}

// The name is "po_", the cell in lower case, then the size letter. Only lower-case h, l, m, s and
// t are added; another size gives the name without a suffix. Row 4 keeps "po_" and 13 letters of
// its cell, which fills the 16 characters and leaves no room for the size. An unreadable cell or a
// row past the end gives an empty resref.
TEST_F(PortraitsTest, ResRefOfARow) {
    struct Case {
        uint16_t row;
        char size;
        const char* resRef;
    };
    const Case cases[] = {
        {2, 'h', "po_elf_f_02h"}, {2, 'l', "po_elf_f_02l"}, {2, 'm', "po_elf_f_02m"}, {2, 's', "po_elf_f_02s"},
        {2, 't', "po_elf_f_02t"}, {2, 'x', "po_elf_f_02"},  {2, 'H', "po_elf_f_02"},  {2, '\0', "po_elf_f_02"},
        {0, 'm', "po_hu_m_01m"},  {1, 'm', ""},             {99, 'm', ""},
        {4, 'h', "po_abcdefghijklm"},  // a resref's 16 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.size);
        EXPECT_STREQ(GetPortraitResRef(c.row, c.size, table.get()).Text(), c.resRef);
        EXPECT_STREQ(GetPortraitResRef(c.row, c.size).Text(), c.resRef);
    }
}

TEST_F(PortraitsTest, MissingTableOrColumnFindsNothing) {
    // The fixture's own table stays loaded, so these lookups pass no table and have to load the
    // changed files themselves.
    RemoveTable("portraits");
    EXPECT_EQ(GetPortraitIndex("po_elf_f_02"), 0);
    EXPECT_STREQ(GetPortraitResRef(2, 'm').Text(), "");
    // Row 1 exists here, so the empty result can only come from the missing BaseResRef column.
    WriteTable("portraits", TwoDaText({"Race"}, {{"1"}, {"2"}}));
    EXPECT_EQ(GetPortraitIndex("po_elf_f_02"), 0);
    EXPECT_STREQ(GetPortraitResRef(1, 'm').Text(), "");
    // A table that was never loaded is handled like a missing one; it is not loaded on the
    // caller's behalf.
    C2DA notLoaded{CResRef("nosuchtable")};
    EXPECT_EQ(GetPortraitIndex("po_elf_f_02", &notLoaded), 0);
    EXPECT_STREQ(GetPortraitResRef(2, 'm', &notLoaded).Text(), "");
}

class DisplayNameTest : public krtest::ObjectModelTest {
protected:
    void TearDown() override {
        // The global pointer is cleared before the table it points to is freed. This also covers a
        // test that stops early at a failed assertion.
        g_pTlkTable = nullptr;
        tlk.reset();
        ObjectModelTest::TearDown();
    }
    std::unique_ptr<CTlkTable> tlk;
};

TEST_F(DisplayNameTest, ListedTypesNameThemselvesAndOthersAreEmpty) {
    // Resource type, then the number of its string in the talk table and the text expected there.
    const std::map<uint16_t, std::pair<uint32_t, const char*>> names = {
        {2012, {7373, "Area"}},       {2025, {6586, "Item"}},   {2027, {7241, "Creature"}},
        {2029, {7382, "Conversation"}}, {2032, {7167, "Trigger"}}, {2035, {62018, "Sound"}},
        {2040, {6587, "Encounter"}},  {2042, {62019, "Door"}},  {2044, {6591, "Placeable"}},
        {2051, {62020, "Store"}},     {2058, {6588, "Waypoint"}},   {2009, {67206, "Script"}},
    };
    krtest::TlkFileContent content;
    // The highest string number used is 67206, so the list needs 67207 entries; those not filled
    // below stay without text.
    content.entries.resize(67207);
    for (auto& [type, entry] : names) content.entries[entry.first].text = entry.second;
    // Type 2017 is not a listed type. Text under that number would show up if a type were used
    // directly as a string number.
    content.entries[2017].text = "not a type name";
    AddFolderAlias("TLKTEST", "tlk");
    ASSERT_TRUE(krtest::WriteTlkPair(temp.HostPathOf("tlk"), "dialog", content, nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("TLKTEST:dialog")));
    g_pTlkTable = tlk.get();

    for (auto& [type, entry] : names) {
        SCOPED_TRACE(type);
        EXPECT_STREQ(ResourceTypeDisplayName(type).Text(), entry.second);
    }
    // Types 2026 and 2041 sit right beside listed ones, which catches a lookup that works by
    // ranges; 0 and 0xFFFF are the ends of the type's range.
    for (uint16_t other : {uint16_t{2017}, uint16_t{2026}, uint16_t{2041}, uint16_t{0xFFFF}, uint16_t{0}}) {
        SCOPED_TRACE(other);
        EXPECT_STREQ(ResourceTypeDisplayName(other).Text(), "");
    }
    g_pTlkTable = nullptr;
    // Door has a name above, so only the missing talk table can explain the empty text.
    EXPECT_STREQ(ResourceTypeDisplayName(2042).Text(), "");
}

}  // namespace
