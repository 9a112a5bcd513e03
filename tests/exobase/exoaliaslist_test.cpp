/*
 * Checks how an alias list turns names such as "HD0:dialog" into paths. The fixture fills one list
 * before each test, so the tests don't affect each other. A lookup takes the text before the colon
 * as a prefix in any case, puts one closing backslash after the folder, then adds the name and the
 * extension of its type. A name that can't be resolved gives an empty string.
 */
#include "exobase/exoaliaslist.h"

#include <gtest/gtest.h>

namespace {

class ExoAliasListTest : public ::testing::Test {
protected:
    void SetUp() override {
        aliases.AddAlias("hd0", "C:\\user");
        aliases.AddAlias("HAK", "C:\\user\\hak\\");
        // Added before TLK, yet the prefixes "TL" and "TLK" must find TLK, so a lookup can't
        // simply follow the order of adding.
        aliases.AddAlias("TLKINSTALL", "C:\\game\\data\\tlk");
        aliases.AddAlias("TLK", "C:\\user\\tlk");
        aliases.AddAlias("TLKLOCINSTALL", "C:\\game\\lang\\fr\\data\\tlk");
        aliases.AddAlias("WORKTEMP", "C:\\work\\one");
        aliases.AddAlias("WORKTEMP", "C:\\work\\two");
        aliases.AddAlias("EMPTY", "");
    }

    CExoAliasList aliases;
};

TEST_F(ExoAliasListTest, ResolvesAliasFileNames) {
    struct Case {
        const char* fileName;
        uint16_t type;
        const char* path;
    };
    const Case cases[] = {
        {"HD0:dialog", 2018, "C:\\user\\dialog.tlk"},
        {"hd0:x", 2017, "C:\\user\\x.2da"},
        {"HD0:\\x", 2017, "C:\\user\\x.2da"},
        {"HD0:\\\\x", 2017, "C:\\user\\\\x.2da"},  // only one backslash is skipped
        {"HAK:", 0xFFFF, "C:\\user\\hak\\"},
        {"HAK:sub\\name", 0xFFFF, "C:\\user\\hak\\sub\\name"},
        {"HAK:name", 5, "C:\\user\\hak\\name"},  // a type without extension adds no dot
        {"TLK:x", 2018, "C:\\user\\tlk\\x.tlk"},
        {"TL:x", 2018, "C:\\user\\tlk\\x.tlk"},
        {"WORKTEMP:module", 2014, "C:\\work\\one\\module.ifo"},
        {":x", 2017, ""},
        {"x", 2017, ""},
        {"", 2017, ""},
        {"NOPE:x", 2017, ""},
        {"EMPTY:x", 2017, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(aliases.ResolveFileName(c.fileName, c.type).Text(), c.path) << c.fileName;
}

TEST_F(ExoAliasListTest, PrefixLookupAndRemoval) {
    EXPECT_STREQ(aliases.GetAliasPath("tlkinstall").Text(), "C:\\game\\data\\tlk\\");
    // The length 3 cuts "TLKX" to "TLK". Without it the whole name has to match, and it doesn't.
    EXPECT_STREQ(aliases.GetAliasPath("TLKX", 3).Text(), "C:\\user\\tlk\\");
    EXPECT_STREQ(aliases.GetAliasPath("TLKX").Text(), "");
    EXPECT_STREQ(aliases.GetAliasPath("").Text(), "");

    aliases.RemoveAlias("nothere");
    aliases.RemoveAlias("");
    aliases.RemoveAlias("worktemp");  // the oldest goes first
    EXPECT_STREQ(aliases.GetAliasPath("WORKTEMP").Text(), "C:\\work\\two\\");
    aliases.RemoveAlias("WORKTEMP");
    EXPECT_STREQ(aliases.GetAliasPath("WORKTEMP").Text(), "");
    // With TLK gone, its three letters match the longer TLKINSTALL, ahead of TLKLOCINSTALL.
    aliases.RemoveAlias("TLK");
    EXPECT_STREQ(aliases.GetAliasPath("TLK", 3).Text(), "C:\\game\\data\\tlk\\");
}

}  // namespace
