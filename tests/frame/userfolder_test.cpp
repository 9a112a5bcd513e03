// Settling the user folder on temporary folders, krv.ini's bytes, and the patch files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "boxprinter.h"
#include "exobase/exoresman.h"
#include "frame/frame.h"
#include "plat/sys/paths.h"
#include "support/archivewriter.h"
#include "support/samplegamefixture.h"
#include "support/scratchfolder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the "\r\n" in the callers' texts as written. An existing file is overwritten,
// but a missing parent folder is not created, so callers make it first.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        documents = folder.MakeSubfolder("documents");
        // The variable belongs to the whole process and is not put back afterwards, so each test
        // here sets its own value before settling anything.
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        base = documents + "/Korvessa";
    }

    krtest::ScratchFolder folder;
    std::string documents, base;
};

TEST_F(UserFolderTest, SettlesByTheArgumentAndFolderRules) {
    struct Case {
        const char* name;
        // Puts the disk into its starting state; it gets the default base path and the scratch
        // root, both known only at run time.
        std::function<void(const std::string& base, const std::string& root)> prepare;
        std::function<std::vector<std::string>(const std::string& root)> arguments;
        std::string expected;  // relative to the scratch root
        // True when krv.ini was absent before the call and the modules subfolder stands
        // afterwards.
        bool iniWritten;
    };
    const auto none = [](const std::string&, const std::string&) {};
    const auto noArguments = [](const std::string&) { return std::vector<std::string>{}; };
    // The switch "-userdirectory" is exactly 14 characters long, so "-userdirectoryX" still
    // matches it, while "-UserDirectory" already differs at its second character and leaves the
    // default base in force.
    const Case cases[] = {
        {"missing default base is made", none, noArguments, "documents/Korvessa", true},
        {"default base with krv.ini is kept",
         [](const std::string& b, const std::string&) { fs::create_directories(b); WriteFile(b + "/krv.ini", "[Alias]\n"); },
         noArguments, "documents/Korvessa", false},
        {"default base without krv.ini falls back to .0",
         [](const std::string& b, const std::string&) { fs::create_directories(b); }, noArguments,
         "documents/Korvessa.0", true},
        {"numbered fallbacks count up",
         [](const std::string& b, const std::string&) {
             // The base and .0 exist without krv.ini and .1 is a plain file, so all three are
             // passed over and .2 is the first name that can be used.
             fs::create_directories(b);
             fs::create_directories(b + ".0");
             WriteFile(b + ".1", "a file");
         },
         noArguments, "documents/Korvessa.2", true},
        {"a file in the way",
         [](const std::string& b, const std::string&) { WriteFile(b, "not a folder"); }, noArguments,
         "documents/Korvessa.0", true},
        {"a given folder without krv.ini is used as it is",
         [](const std::string&, const std::string& root) { fs::create_directories(root + "/given"); },
         [](const std::string& root) { return std::vector<std::string>{"-userdirectory", root + "/given"}; },
         "given", true},
        {"the last of repeated switches wins", none,
         [](const std::string& root) {
             // The unrelated "/noxp1" between the two pairs shows that scanning goes on past other
             // arguments until the last switch.
             return std::vector<std::string>{"-userdirectory", root + "/first", "/noxp1", "-userdirectory",
                                             root + "/second"};
         },
         "second", true},
        {"a dangling switch keeps the default base", none,
         [](const std::string&) { return std::vector<std::string>{"x.mod", "-userdirectory"}; },
         "documents/Korvessa", true},
        {"the switch is compared on its first 14 characters", none,
         [](const std::string& root) { return std::vector<std::string>{"-userdirectoryX", root + "/long"}; },
         "long", true},
        {"the switch is case-sensitive", none,
         [](const std::string& root) { return std::vector<std::string>{"-UserDirectory", root + "/upper"}; },
         "documents/Korvessa", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case: folders left by an earlier case would otherwise count as taken
        // and push the next one to a numbered name.
        krtest::ScratchFolder scratch;
        const std::string root = scratch.HostPath();
        const std::string caseBase = root + "/documents/Korvessa";
        // Made before prepare runs, because the case with a file in the way writes straight into
        // this folder.
        fs::create_directories(root + "/documents");
        setenv("XDG_DOCUMENTS_DIR", (root + "/documents").c_str(), 1);
        c.prepare(caseBase, root);
        // Has to be read before settling, since the call itself may write krv.ini.
        const auto before = fs::exists(root + "/" + c.expected + "/krv.ini");
        const CExoString settled = TfrmFrame::SettleUserFolder(c.arguments(root));
        // The returned path is in the form FromHost gives, while the checks on disk below use the
        // host path.
        EXPECT_STREQ(settled.Text(), plat::sys::FromHost(root + "/" + c.expected).c_str());
        EXPECT_TRUE(fs::is_regular_file(root + "/" + c.expected + "/krv.ini"));
        EXPECT_EQ(!before && fs::is_directory(root + "/" + c.expected + "/modules"), c.iniWritten);
    }
}

TEST_F(UserFolderTest, WritesTheTwelveSubfoldersAndTheAliasIni) {
    const std::string user = folder.HostPath() + "/Player";
    const CExoString settled = TfrmFrame::SettleUserFolder({"-userdirectory", user});
    const std::string f = plat::sys::FromHost(user);
    // Fatal on a mismatch, as the expected ini text below is built from the same path.
    ASSERT_STREQ(settled.Text(), f.c_str());
    for (const char* sub : {"modules", "override", "hak", "localvault", "dmvault", "servervault", "database",
                            "portraits", "ambient", "movies", "music", "tlk"})
        EXPECT_TRUE(fs::is_directory(user + "/" + sub)) << sub;
    // These six get an alias in krv.ini all the same; only their folders are not made.
    for (const char* absent : {"saves", "screenshots", "currentgame", "logs", "temp", "tempclient"})
        EXPECT_FALSE(fs::exists(user + "/" + absent)) << absent;
    // Compared byte for byte: the order of the aliases, the backslashes, the "\r\n" line ends and
    // the one after the last entry all count.
    const std::string expected = "[Alias]\r\nHD0=" + f + "\r\nMODULES=" + f + "\\modules\r\nSAVES=" + f +
                                 "\\saves\r\nOVERRIDE=" + f + "\\override\r\nHAK=" + f + "\\hak\r\nSCREENSHOTS=" + f +
                                 "\\screenshots\r\nCURRENTGAME=" + f + "\\currentgame\r\nLOGS=" + f +
                                 "\\logs\r\nTEMP=" + f + "\\temp\r\nTEMPCLIENT=" + f + "\\tempclient\r\nLOCALVAULT=" +
                                 f + "\\localvault\r\nDMVAULT=" + f + "\\dmvault\r\nSERVERVAULT=" + f +
                                 "\\servervault\r\nDATABASE=" + f + "\\database\r\nPORTRAITS=" + f +
                                 "\\portraits\r\nAMBIENT=" + f + "\\ambient\r\nMOVIES=" + f + "\\movies\r\nMUSIC=" + f +
                                 "\\music\r\nTLK=" + f + "\\tlk\r\n";
    EXPECT_EQ(krtest::ReadTextFile(user + "/krv.ini"), expected);
}

// An uncreatable folder ends the process with the literal box.
TEST_F(UserFolderTest, UncreatableFolderAborts) {
    // In this style the child process runs the test again from its start, so the blocker file is
    // set up there too before the exit statement is reached.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A plain file as the parent makes creation fail whatever rights the test runs with, which
    // permission bits would not do for root.
    WriteFile(folder.HostPath() + "/blocker", "a file");
    const std::string inside = folder.HostPath() + "/blocker/user";
    // The statement runs in the child alone, and the pattern is matched against what the child
    // writes to stderr, so the box's text has to be printed there.
    EXPECT_EXIT(
        {
            krtest::BoxPrinter boxes;
            boxes.Box(plat::testkit::Match::Any(), plat::testkit::Match::Any(), plat::ui::IDOK);
            TfrmFrame::SettleUserFolder({"-userdirectory", inside});
        },
        ::testing::ExitedWithCode(1), "BOX Error\\|Aborting\\.  Could not create user directory at Z:.*blocker");
}

class PatchFileTest : public ::testing::Test {
protected:
    void SetUp() override { hd0 = folder.MakeSubfolder("hd0"); patch = folder.MakeSubfolder("patch");
        services.AddFolderAlias("HD0", hd0);
        services.AddFolderAlias("PATCH", patch);
        // Each archive holds one resource named after it, such as res_pa in pa.erf, so finding a
        // resource tells which archive was registered.
        for (const char* name : {"pa", "pb", "pc"}) {
            krtest::ErfContents contents;
            contents.entries.push_back({std::string("res_") + name, 10, krtest::BytesOf("text")});
            const krtest::Bytes bytes = krtest::WriteEncapsulatedFile(contents);
            // The temporary stream closes at the end of this statement, so the archive is complete
            // on disk before a test registers it.
            std::ofstream(patch + "/" + name + ".erf", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    // The type has to be the one the entries were written with in SetUp, or nothing would be
    // found.
    bool Has(const char* name) { return services.ResMan().Exists(CResRef(name), 10); }

    // Declared before services, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    std::string hd0, patch;
};

TEST_F(PatchFileTest, RegistersUpToTheFirstGap) {
    // Number 002 is left out, so reading ends after 001 and pc is not registered, though its
    // archive exists and 003 names it.
    WriteFile(hd0 + "/krvpatch.ini", "[Patch]\r\nPatchFile000=pa\r\nPatchFile001=pb\r\nPatchFile003=pc\r\n");
    TfrmFrame::RegisterPatchFiles();
    EXPECT_TRUE(Has("res_pa"));
    EXPECT_TRUE(Has("res_pb"));
    EXPECT_FALSE(Has("res_pc"));
}

TEST_F(PatchFileTest, NoEntriesAndNoFileRegisterNothing) {
    // The first call runs with no krvpatch.ini in the folder at all.
    TfrmFrame::RegisterPatchFiles();
    // An entry without a value ends the list just as a missing one does: 000 is blank, so pa under
    // 001 is not reached.
    WriteFile(hd0 + "/krvpatch.ini", "[Patch]\r\nPatchFile000=\r\nPatchFile001=pa\r\n");
    TfrmFrame::RegisterPatchFiles();
    EXPECT_FALSE(Has("res_pa"));
}

}  // namespace
