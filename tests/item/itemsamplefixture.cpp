/*
 * Brings up the sample game for the item editor tests and takes it down again. SetUp installs the
 * talk table, message queue and base items as globals before it opens the module, and leaves the
 * work folder's host path for the tests. TearDown closes the module before it frees the stream the
 * module was opened on.
 */
#include "itemsamplefixture.h"

#include "exobase/exoresman.h"
#include "module/expansions.h"
#include "plat/sys/paths.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

namespace {
std::string Text(const CExoString& text) { return text.Text() ? text.Text() : ""; }
}  // namespace

void SampleItemEditor::SetUp() {
    SampleGameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    services.AddFolderAlias("MODULES", user + "/modules");
    services.AddFolderAlias("HAK", user + "/hak");
    InstalledExpansions = 3;
    ASSERT_TRUE(tlk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
    g_pTlkTable = &tlk;
    queue.AddStringList(&messages);
    ToolsetGlobals.MessageQueue = &queue;
    baseItems.Load();
    g_pBaseItemArray = &baseItems;
    served = std::make_unique<krtest::ServeSampleFolders>(KR_SAMPLE_SHADER_DIR, KR_SAMPLE_MODEL_DIR);
    file = user + "/modules/kr_sample.mod";
    stream = std::make_unique<plat::rtl::TFileStream>(file, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
    ASSERT_EQ(module.Open(CExoString(file.c_str()), stream.get()), kModuleOk);
    workHost = plat::sys::ToHost(Text(module.WorkDirectory));
}
void SampleItemEditor::TearDown() {
    // Queued messages run first, so a form still waiting for one to finish closing is not counted
    // as left open.
    driver.ProcessMessages();
    plat::testkit::CheckNoFormsLeftOpen();
    module.Close();
    stream.reset();
    served.reset();
    g_pBaseItemArray = nullptr;
    ToolsetGlobals.MessageQueue = nullptr;
    g_pTlkTable = nullptr;
    InstalledExpansions = 0;
}
