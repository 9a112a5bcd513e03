/*
 * Runs LoadAliases against a made-up install and user folder and checks both results: the alias
 * list in memory and the [Alias] section written back to krv.ini. User aliases come from the ini,
 * with defaults below the user folder for missing or empty values. Install aliases follow from the
 * current directory, and their localized twins also from the Language setting. The fixture
 * therefore has to build the tree and enter its program folder before a test loads the aliases.
 */
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/sys/profile.h"
#include "support/exobasefixture.h"
#include "support/fakeinstall.h"

namespace {

// The order in which LoadAliases writes missing keys. The tests build their expected bytes from
// it, so moving a name here changes what they demand.
const char* const kUserAliasOrder[] = {
    "HD0",         "MODULES",        "SAVES",    "OVERRIDE",  "HAK",     "SCREENSHOTS", "CURRENTGAME", "LOGS",
    "TEMP",        "TEMPCLIENT",     "PATCH",    "LOCALVAULT", "DMVAULT", "SERVERVAULT", "OLDSERVERVAULT",
    "DATABASE",    "PORTRAITS",      "AMBIENT",  "MOVIES",    "MUSIC",   "TLK",         "KRSYNC",
};

class AliasSetupTest : public krtest::ExoBaseTest {
protected:
    void SetUp() override {
        // The base fixture comes first because the install tree is built inside its temp folder.
        ExoBaseTest::SetUp();
        install = std::make_unique<krtest::FakeInstallTree>(temp);
        ASSERT_TRUE(currentDirectory.Enter(install->ProgramFolder()));
    }
    std::string Alias(const char* name) { return base->Aliases->GetAliasPath(name).Text(); }
    std::string User(const std::string& suffix) { return UserFolder() + suffix; }
    std::string Install(const std::string& suffix) { return install->InstallPath() + suffix; }

    std::unique_ptr<krtest::FakeInstallTree> install;
};

TEST_F(AliasSetupTest, MissingIniGetsEveryKeyInOrder) {
    base->LoadAliases(0);
    EXPECT_EQ(Alias("HD0"), User("\\"));
    EXPECT_EQ(Alias("MODULES"), User("\\modules\\"));
    EXPECT_EQ(Alias("KRSYNC"), User("\\krsync\\"));

    std::string expected = "[Alias]\r\n";
    for (const char* name : kUserAliasOrder) {
        // Aliases read back with a closing backslash, but by default the ini stores it for HD0
        // alone. So "...\modules\" loses its last character here, while HD0 keeps it.
        std::string value = std::string(name) == "HD0" ? User("\\") : Alias(name).substr(0, Alias(name).size() - 1);
        expected += std::string(name) + "=" + value + "\r\n";
    }
    EXPECT_EQ(temp.ReadFile("user/krv.ini"), expected);

    // English: no language folder, except for the localized override folder.
    EXPECT_EQ(Alias("HD0LOCINSTALL"), Install("\\"));
    EXPECT_EQ(Alias("TLKLOCINSTALL"), Install("\\data\\tlk\\"));
    EXPECT_EQ(Alias("OVERRIDELOCINSTALL"), Install("\\lang\\en\\data\\ovr\\"));
    EXPECT_EQ(Alias("HD0INSTALL"), Install("\\"));
    EXPECT_EQ(Alias("TEXTUREINSTALL"), Install("\\data\\txpk\\"));
    // The forward slashes stay as they are; only the closing separator is a backslash.
    EXPECT_EQ(Alias("KRSYNCMIGRATIONINSTALL"), Install("/data/krsyncmigrations\\"));
    EXPECT_EQ(Alias("TESTINSTALL"), "");
}

TEST_F(AliasSetupTest, ExistingValuesAreKept) {
    temp.WriteFile("user/krv.ini", "; mine\r\n[Alias]\r\nHD0=D:\\Game\r\nLOGS=\r\n");
    base->LoadAliases(0);
    EXPECT_EQ(Alias("HD0"), "D:\\Game\\");
    EXPECT_STREQ(base->Aliases->ResolveFileName("HD0:dialog", 2018).Text(), "D:\\Game\\dialog.tlk");
    EXPECT_EQ(Alias("LOGS"), User("\\logs\\"));  // an empty value reads as missing
    std::string written = temp.ReadFile("user/krv.ini");
    // Existing lines stay in place; new keys follow the section's last key.
    const std::string start = "; mine\r\n[Alias]\r\nHD0=D:\\Game\r\nLOGS=" + User("\\logs") + "\r\nMODULES=";
    EXPECT_EQ(written.compare(0, start.size(), start), 0) << written;
}

TEST_F(AliasSetupTest, LanguageFolders) {
    install->AddLanguageTalkTable("de");
    struct Case {
        const char* language;
        std::string hd0Localized;
        std::string overrideLocalized;
    };
    const Case cases[] = {
        {"DE", "\\lang\\de\\", "\\lang\\de\\data\\ovr\\"},
        {"fr", "\\", "\\lang\\en\\data\\ovr\\"},  // no French talk table: back to English
        {"ru", "\\", "\\lang\\en\\data\\ovr\\"},
        {"", "\\", "\\lang\\en\\data\\ovr\\"},
    };
    for (const Case& c : cases) {
        temp.WriteFile("user/krv.ini", std::string("[Display Options]\r\nLanguage=") + c.language + "\r\n");
        // Each row gets its own object and loads once, so no alias from an earlier language can
        // remain.
        CExoBase fresh(CExoString(UserFolder().c_str()));
        CExoBase* previous = g_pExoBase;
        // The global points at the new object only for the load. It must be put back before that
        // object goes out of scope at the end of the pass, or it would dangle.
        g_pExoBase = &fresh;
        fresh.LoadAliases(0);
        g_pExoBase = previous;
        EXPECT_EQ(std::string(fresh.Aliases->GetAliasPath("HD0LOCINSTALL").Text()), Install(c.hd0Localized))
            << c.language;
        EXPECT_EQ(std::string(fresh.Aliases->GetAliasPath("OVERRIDELOCINSTALL").Text()),
                  Install(c.overrideLocalized))
            << c.language;
        EXPECT_STREQ(fresh.Aliases->GetAliasPath("TESTINSTALL").Text(), "");
    }
}

TEST_F(AliasSetupTest, ShallowCurrentDirectoryFallsBack) {
    // A drive root has no parent folders to climb to, so the install aliases become relative:
    // "..\..\" and the subfolder after it.
    ASSERT_TRUE(currentDirectory.Enter("Z:\\"));
    base->LoadAliases(0);
    EXPECT_EQ(Alias("HD0INSTALL"), "..\\..\\");
    EXPECT_EQ(Alias("MODULESINSTALL"), "..\\..\\data\\mod\\");
}

// The aliases are read and written back through one held copy of the file: the bytes are those
// that writing each alias in turn gives, whatever the file held, and a file that already reads
// so is not replaced.
TEST_F(AliasSetupTest, WritingBackGivesTheBytesOfOneWriteAnAliasAndKeepsAnUnchangedFile) {
    // Four starting points: no file, no [Alias] section, mixed case with an empty value and a
    // section after it, and bare line feeds with a repeated key and no final line end.
    const std::string cases[] = {
        "",
        "[Display Options]\r\nLanguage=en\r\n",
        "; mine\r\n[alias]\r\nhd0=D:\\Game\r\nLOGS=\r\nModules=E:\\Mods\r\n[Other]\r\nA=1\r\n",
        "[Alias]\nSAVES=S:\\Saves\nSAVES=S:\\Second\nTLK=T:\\Tlk",
    };
    for (const std::string& start : cases) {
        // An empty start means that neither file exists, not that both are empty.
        if (start.empty()) {
            std::remove(temp.HostPathOf("user/krv.ini").c_str());
            std::remove(temp.HostPathOf("user/reference.ini").c_str());
        } else {
            temp.WriteFile("user/krv.ini", start);
            temp.WriteFile("user/reference.ini", start);
        }
        CExoBase fresh(CExoString(UserFolder().c_str()));
        CExoBase* previous = g_pExoBase;
        g_pExoBase = &fresh;
        fresh.LoadAliases(0);
        g_pExoBase = previous;

        const std::string reference = UserFolder() + "\\reference.ini";
        // Builds the reference one key at a time. A value that is present is written back as read;
        // a missing or empty one takes the default from the loaded list. In the third case HD0
        // stays D:\Game, while LOGS gets the logs folder below the user folder.
        for (const char* name : kUserAliasOrder) {
            std::string value;
            if (!plat::sys::ProfileRead(reference, "Alias", name, value, "", 255) || value.empty()) {
                // The defaults: the user folder with its separator for HD0, its subfolders without.
                const std::string path = fresh.Aliases->GetAliasPath(name).Text();
                value = std::string(name) == "HD0" ? path : path.substr(0, path.size() - 1);
            }
            ASSERT_TRUE(plat::sys::ProfileWrite(reference, "Alias", name, &value));
        }
        EXPECT_EQ(temp.ReadFile("user/krv.ini"), temp.ReadFile("user/reference.ini")) << start;

        // The inode number tells whether the path still names the same file. Storing a replacement
        // would put a different file there, even with equal bytes.
        struct stat first {};
        ASSERT_EQ(stat(temp.HostPathOf("user/krv.ini").c_str(), &first), 0);
        // The first load has filled in the missing keys, so this second one has nothing left to
        // write.
        CExoBase again(CExoString(UserFolder().c_str()));
        g_pExoBase = &again;
        again.LoadAliases(0);
        g_pExoBase = previous;
        struct stat second {};
        ASSERT_EQ(stat(temp.HostPathOf("user/krv.ini").c_str(), &second), 0);
        EXPECT_EQ(second.st_ino, first.st_ino) << start << ": stored again though nothing changed";
    }
}

}  // namespace
