/*
 * Tests two services of CExoBase: mapping between resource types and file extensions, and listing
 * a folder named through an alias. The type table is walked in both directions, through the object
 * and through free functions. Listings run over real files in a temp folder, filtered by type and
 * by file or folder, and sorted on request. Their return value says whether the search matched
 * anything, which is not the same as whether names were added.
 */
#include "exobase/exobase.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase_internal.h"
#include "support/exobasefixture.h"

namespace {

using krtest::ExoBaseTest;

TEST_F(ExoBaseTest, EveryTypeMapsToItsExtensionAndBack) {
    const CExoBaseInternal& table = *base->TypeTable;
    // 83 real types plus a last entry, 0xFFFF with an empty extension, for an invalid type. The
    // loop below stops before it because it checks for three-letter extensions.
    ASSERT_EQ(table.nEntryCount, 84u);
    EXPECT_EQ(table.pTypeIds[83], 0xFFFF);
    EXPECT_TRUE(table.pExtensions[83].IsEmpty());
    for (uint32_t i = 0; i < 83; ++i) {
        const CExoString& extension = base->ExtensionOfType(table.pTypeIds[i]);
        EXPECT_EQ(extension.GetLength(), 3) << table.pTypeIds[i];
        EXPECT_EQ(base->TypeOfExtension(extension), table.pTypeIds[i]);
        EXPECT_EQ(base->TypeOfExtension(extension.UpperCase()), table.pTypeIds[i]);
        EXPECT_EQ(ExoTypeOfExtension(extension), table.pTypeIds[i]);
    }
    EXPECT_EQ(base->InstalledExpansions, 3u);
}

TEST_F(ExoBaseTest, TypeTableSamplesAndUnknowns) {
    struct Case {
        uint16_t type;
        const char* extension;
    };
    const Case cases[] = {{2017, "2da"}, {2009, "kss"}, {9998, "vlt"}, {0, "res"},  {2075, "sql"}, {2059, "4pc"},
                          {5, ""},       {2004, ""},    {2006, ""},    {2019, ""},  {2020, ""},    {2021, ""},
                          {2028, ""},    {0xFFFF, ""},  {12345, ""}};
    // Numbers without an extension, such as 5 or 12345, give an empty string. In the other
    // direction an unknown or empty extension gives 0xFFFF.
    for (const Case& c : cases) {
        EXPECT_STREQ(base->ExtensionOfType(c.type).Text(), c.extension) << c.type;
        EXPECT_STREQ(ExoExtensionOfType(c.type).Text(), c.extension) << c.type;
    }
    EXPECT_EQ(base->TypeOfExtension("UTC"), 2027);
    EXPECT_EQ(base->TypeOfExtension("utc"), 2027);
    EXPECT_EQ(base->TypeOfExtension("xyz"), 0xFFFF);
    EXPECT_EQ(base->TypeOfExtension(""), 0xFFFF);
}

std::vector<std::string> Names(const CExoArrayList<CExoString>& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i) names.push_back(list[i].Text());
    return names;
}

TEST_F(ExoBaseTest, DirectoryContents) {
    AddFolderAlias("OVERRIDE", "ovr");
    temp.WriteFile("ovr/b.2da", "x");
    temp.WriteFile("ovr/Table.2DA", "x");
    temp.WriteFile("ovr/notes.txt", "x");
    temp.WriteFile("ovr/noextension", "x");
    temp.CreateFolder("ovr/Sub");
    // A folder whose name looks like a 2da file: it must stay out of the file listings and appear
    // in the folder listing.
    temp.CreateFolder("ovr/sub2.2da");
    AddFolderAlias("EMPTY", "empty");
    base->Aliases->AddAlias("GONE", temp.PathOf("gone").c_str());  // no such folder

    struct Case {
        const char* directory;
        uint16_t type;
        bool folders;
        bool sorted;
        bool result;
        std::vector<std::string> names;
    };
    // Rows that expect more than one name ask for sorting, since the order of an unsorted listing
    // depends on the file system.
    const Case cases[] = {
        {"OVERRIDE:", 2017, false, true, true, {"Table.2DA", "b.2da"}},
        {"OVERRIDE:", 0xFFFF, false, true, true, {"Table.2DA", "b.2da", "noextension", "notes.txt"}},
        {"OVERRIDE:", 0xFFFF, true, true, true, {"Sub", "sub2.2da"}},
        {"OVERRIDE:", 2027, false, false, false, {}},
        {"EMPTY:", 0xFFFF, false, false, true, {}},  // "." and ".." match
        {"EMPTY:", 2017, false, false, false, {}},
        {"GONE:", 0xFFFF, false, false, false, {}},
        {"MISSING:", 0xFFFF, false, false, false, {}},
        {"nocolon", 0xFFFF, false, false, false, {}},
    };
    for (const Case& c : cases) {
        CExoArrayList<CExoString> list;
        // In OVERRIDE, type 2017 matches two files and type 2027 none, so the second returns
        // false. A missing folder, an unknown alias and a name without a colon fail the same way.
        EXPECT_EQ(base->GetDirectoryContents(list, c.directory, c.type, c.folders, c.sorted), c.result)
            << c.directory << " " << c.type;
        EXPECT_EQ(Names(list), c.names) << c.directory << " " << c.type;
    }

    // A failed listing leaves the list as it was.
    CExoArrayList<CExoString> kept;
    kept.Add("keep");
    EXPECT_FALSE(base->GetDirectoryContents(kept, "OVERRIDE:nothere", 0xFFFF, false, false));
    EXPECT_EQ(Names(kept), (std::vector<std::string>{"keep"}));
}

TEST_F(ExoBaseTest, SortedListingInsertsByByteOrder) {
    AddFolderAlias("OVERRIDE", "ovr");
    // Upper case sorts before lower case by byte value: 'A' is 0x41 and 'a' is 0x61, so A.2da
    // comes ahead of a.2da. Two names differ only in case, so the temp folder must lie on a
    // case-sensitive file system to hold all four.
    for (const char* name : {"b.2da", "A.2da", "a.2da", "c.2da"}) temp.WriteFile(std::string("ovr/") + name, "x");
    CExoArrayList<CExoString> sorted;
    ASSERT_TRUE(base->GetDirectoryContents(sorted, "OVERRIDE:", 2017, false, true));
    EXPECT_EQ(Names(sorted), (std::vector<std::string>{"A.2da", "a.2da", "b.2da", "c.2da"}));

    CExoArrayList<CExoString> unsorted;
    ASSERT_TRUE(base->GetDirectoryContents(unsorted, "OVERRIDE:", 2017, false, false));
    // Only the count is checked, because the order is not fixed without sorting.
    EXPECT_EQ(unsorted.GetCount(), 4);
}

}  // namespace
