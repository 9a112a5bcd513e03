/*
 * Gives service tests scratch data and table folders, a talk table and 2da files written on
 * request; SetUp must run first, since OpenTalkTable and WriteTable write into its folders.
 */
#include "servicesfixture.h"

#include "exobase/exoresman.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "support/tlkwriter.h"

namespace krtest {

void ServicesTest::SetUp() {
    data = folder.MakeSubfolder("data");
    tables = folder.MakeSubfolder("tables");
    services.AddFolderAlias("HD0", data);
    ASSERT_TRUE(services.AddResourceFolder("TABLES", tables));
}

void ServicesTest::TearDown() {
    driver.ProcessMessages();
    plat::testkit::CheckNoFormsLeftOpen();
    // g_pTlkTable is cleared before the table it points to is destroyed.
    g_pTlkTable = nullptr;
    tlk.reset();
}

void ServicesTest::OpenTalkTable(const std::map<uint32_t, std::string>& texts, uint32_t language) {
    TlkFileContent spec = TlkFromTexts(texts);
    spec.languageId = language;
    ASSERT_TRUE(WriteTlkPair(data, "dialog", spec, nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("HD0:dialog")));
    g_pTlkTable = tlk.get();
}

void ServicesTest::WriteTable(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteBytesToFile(tables + "/" + name + ".2da", {text.begin(), text.end()}));
    // Without the rescan the resource manager would not list the newly written file.
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
}

}  // namespace krtest
