/*
 * Builds a scratch game for the browser tests out of four subfolders, two registered as resource
 * folders and two reached through aliases. The helpers write one-byte placeholder files, tables or
 * paks there, and those that need it make the resource manager look again. They build paths from
 * the folder names that SetUp stores, so SetUp has to run first. OpenTalkTable and OpenModule also
 * publish pointers to objects the fixture owns, and TearDown withdraws these before it frees the
 * objects.
 */
#include "resourcefixture.h"

#include "build/resopen.h"
#include "build/resrefmru.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "support/archivewriter.h"
#include "support/tlkwriter.h"

namespace krtest {

namespace {

// The extension is what follows the last dot, so "a.b.utc" gives the type of "utc". Without a dot,
// npos + 1 wraps to 0 and the whole name is taken as the extension.
uint16_t TypeOf(const std::string& file) {
    return ExoTypeOfExtension(CExoString(file.substr(file.rfind('.') + 1).c_str()));
}

}  // namespace

void ResourceTest::SetUp() {
    data = folder.MakeSubfolder("data");
    game = folder.MakeSubfolder("game");
    work = folder.MakeSubfolder("work");
    hak = folder.MakeSubfolder("hak");
    services.AddFolderAlias("HD0", data);
    services.AddFolderAlias("HAK", hak);
    ASSERT_TRUE(services.AddResourceFolder("GAME", game));
    ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", work));
    SetResOpenModuleFilter(nullptr);
}

void ResourceTest::TearDown() {
    // Queued messages are handled first, while the talk table and the module are still there for
    // the handlers that run.
    driver.ProcessMessages();
    plat::testkit::CheckNoFormsLeftOpen();
    // The filter points at the resource that moduleInfo holds, so it is cleared before the reset.
    SetResOpenModuleFilter(nullptr);
    moduleInfo.reset();
    // Saved into this test's own folder, so no test sees another's names.
    FreeResRefMRULists();
    // Cleared before the table it points to is destroyed.
    g_pTlkTable = nullptr;
    tlk.reset();
}

void ResourceTest::OpenTalkTable(const std::map<uint32_t, std::string>& texts) {
    const TlkFileContent spec = TlkFromTexts(texts);
    ASSERT_TRUE(WriteTlkPair(data, "dialog", spec, nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("HD0:dialog")));
    g_pTlkTable = tlk.get();
}

void ResourceTest::AddGameFiles(const std::vector<std::string>& files) {
    // A failed ASSERT returns from this helper, not from the test that called it.
    for (const std::string& file : files) ASSERT_TRUE(WriteHostFile(game + "/" + file, BytesOf("x")));
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("GAME:")));
}

void ResourceTest::AddModuleFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) ASSERT_TRUE(WriteHostFile(work + "/" + file, BytesOf("x")));
}

void ResourceTest::AddHak(const std::string& name, const std::vector<std::string>& files) {
    ErfContents contents;
    contents.signature = "HAK ";
    // The last dot splits each name: "chest.utp" becomes the entry "chest" with the type of "utp".
    for (const std::string& file : files)
        contents.entries.push_back({file.substr(0, file.rfind('.')), TypeOf(file), BytesOf("x")});
    ASSERT_TRUE(WriteHostFile(hak + "/" + name + ".hak", WriteEncapsulatedFile(contents)));
    ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString(("HAK:" + name).c_str())));
}

void ResourceTest::WriteTable(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteHostFile(game + "/" + name + ".2da", BytesOf(text)));
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("GAME:")));
}

void ResourceTest::OpenModule() {
    AddModuleFiles({"module.ifo"});
    // The work folder was empty when SetUp registered it, so it is scanned again before "module"
    // is looked up.
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:")));
    moduleInfo = std::make_unique<CResHelper<CRes, kTypeIfo>>(CResRef("module"));
    ASSERT_NE(moduleInfo->m_pRes, nullptr);
    SetResOpenModuleFilter(moduleInfo->m_pRes);
}

}  // namespace krtest
