/*
 * Gives the tileset tests a talk table, a message queue and two resource folders, and turns
 * tileset texts into TTileSet objects. SetUp installs the globals and TearDown resets them before
 * the base class is torn down. A test first writes a set, which adds or refreshes its folder, and
 * then loads it by name; messages queued meanwhile can be read back as text.
 */
#include "tilesetfixture.h"

#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

namespace krtest {

void TileSetTest::SetUp() {
    ModuleTest::SetUp();
    if (HasFatalFailure()) return;
    g_pTlkTable = OpenTalkTable({{67304, kOlderLayoutText}, {67305, kOlderLayoutCaption}, {90510, "Hills"},
                                 {90511, "Caves"}});
    queue.AddStringList(&messages);
    ToolsetGlobals.MessageQueue = &queue;
    AddFolderAlias("SETS", "sets");
    AddFolderAlias("SETS2", "sets2");
}

void TileSetTest::TearDown() {
    // The queue belongs to the fixture, so the global pointer must not outlive it.
    ToolsetGlobals.MessageQueue = nullptr;
    g_pTlkTable = nullptr;
    ModuleTest::TearDown();
}

void TileSetTest::WriteSet(const TileSetText& text, const std::string& resRef, const std::string& lineEnd,
                           bool secondSource) {
    text.WriteInto(temp.HostPathOf(secondSource ? "sets2" : "sets"), resRef, lineEnd);
    const CExoString source(secondSource ? "SETS2:" : "SETS:");
    bool& registered = registered_[secondSource ? 1 : 0];
    // A folder is added once and refreshed from then on, so that files written later are found. A
    // failed ASSERT returns from the function, which leaves the flag unset.
    if (!registered) ASSERT_TRUE(resman->AddResourceDirectory(source));
    else ASSERT_TRUE(resman->RefreshResourceDirectory(source));
    registered = true;
}

void TileSetTest::WriteSetBytes(const std::string& bytes, const std::string& resRef) {
    temp.WriteFile("sets/" + resRef + ".set", bytes);
    if (!registered_[0]) ASSERT_TRUE(resman->AddResourceDirectory("SETS:"));
    else ASSERT_TRUE(resman->RefreshResourceDirectory("SETS:"));
    registered_[0] = true;
}

std::unique_ptr<TTileSet> TileSetTest::LoadSet(const std::string& resRef, bool* loaded) {
    auto tileSet = std::make_unique<TTileSet>();
    // Load takes no argument and finds its text by this name, so the name has to be set first.
    tileSet->SetResRef(CResRef(resRef.c_str()));
    const bool result = tileSet->Load();
    if (loaded != nullptr) *loaded = result;
    return tileSet;
}

std::string TileSetTest::MessageLines() const { return plat::rtl::ToAnsi(messages.Text()); }

}  // namespace krtest
