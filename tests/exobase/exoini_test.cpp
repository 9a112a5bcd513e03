/*
 * Tests ini access by slot number: first the path behind each slot, then reads and writes through
 * it. Sections and keys match in any case, and the first match wins. A failed read leaves the
 * caller's string alone, and a write keeps the rest of the file as it was.
 */
#include "exobase/exoini.h"

#include <string>

#include <gtest/gtest.h>

#include "support/exobasefixture.h"

namespace {

using krtest::ExoBaseTest;

TEST_F(ExoBaseTest, IniSlotsMapToFiles) {
    struct Case {
        int32_t slot;
        std::string path;
    };
    // Slots 2, 6 and -1 have no file and give an empty path. Slot 3 is relative to the current
    // directory; the others lie in the user folder.
    const Case cases[] = {
        {0, UserFolder() + "\\krv.ini"},       {1, UserFolder() + "\\krvplayer.ini"},
        {2, ""},                               {3, ".\\data\\krvpatch.ini"},
        {4, UserFolder() + "\\userpatch.ini"}, {5, UserFolder() + "\\krtoolset.ini"},
        {6, ""},                               {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(base->Ini->GetIniPath(c.slot).Text()), c.path) << c.slot;
}

TEST_F(ExoBaseTest, IniReads) {
    // Longer than the 255 characters a read returns, so the LONG row expects the first 255.
    const std::string longValue(300, 'v');
    temp.WriteFile("user/krv.ini",
                   "; comment\r\n[Alias]\r\nHD0=D:\\Game\r\nEMPTY=\r\nLONG=" + longValue +
                       "\r\n[Alias]\r\nHD0=second\r\n[Other]\r\nkey = \"quoted\" \r\njunk line");
    temp.WriteFile("data/krvpatch.ini", "[Patch]\nPatchFile001=one\n");
    struct Case {
        int32_t slot;
        const char* section;
        const char* key;
        bool found;
        std::string value;
    };
    // HD0 stands in two [Alias] sections and the first one counts. An empty value reads as not
    // found, and the blanks and quotes around a value are removed.
    const Case cases[] = {
        {0, "Alias", "HD0", true, "D:\\Game"},
        {0, "alias", "hd0", true, "D:\\Game"},
        {0, "Alias", "EMPTY", false, "unchanged"},
        {0, "Alias", "MISSING", false, "unchanged"},
        {0, "Alias", "LONG", true, std::string(255, 'v')},
        {0, "Other", "key", true, "quoted"},
        {0, "Nowhere", "key", false, "unchanged"},
        {3, "Patch", "PatchFile001", true, "one"},
        {2, "Alias", "HD0", false, "unchanged"},
        {1, "Alias", "HD0", false, "unchanged"},  // no such file
    };
    for (const Case& c : cases) {
        CExoString value("unchanged");
        EXPECT_EQ(base->Ini->ReadIniEntry(value, c.slot, c.section, c.key), c.found) << c.key;
        EXPECT_EQ(std::string(value.Text()), c.value) << c.key;
    }
}

TEST_F(ExoBaseTest, IniWrites) {
    EXPECT_TRUE(base->Ini->WriteIniEntry("1", 5, "Settings", "First"));
    EXPECT_EQ(temp.ReadFile("user/krtoolset.ini"), "[Settings]\r\nFirst=1\r\n");
    EXPECT_FALSE(base->Ini->WriteIniEntry("x", 2, "Settings", "First"));

    temp.WriteFile("user/krv.ini", "; keep me\r\n[Alias]\r\nHD0=old\r\n\r\n[Display Options]\r\nLanguage=fr\r\n");
    // The key keeps the spelling it has in the file: HD0, not hd0.
    EXPECT_TRUE(base->Ini->WriteIniEntry("new", 0, "Alias", "hd0"));
    // MODULES is new, so it goes after the section's last key, ahead of the blank line.
    EXPECT_TRUE(base->Ini->WriteIniEntry("C:\\m", 0, "Alias", "MODULES"));
    EXPECT_EQ(temp.ReadFile("user/krv.ini"),
              "; keep me\r\n[Alias]\r\nHD0=new\r\nMODULES=C:\\m\r\n\r\n[Display Options]\r\nLanguage=fr\r\n");
}

}  // namespace
