/*
 * Adds two folders of loose files as resource directories on top of the module fixture and keeps
 * the resource manager in step with them. The write helpers put a file down and then rescan both
 * directories, so a test can look the file up right after the call. AddResRefList only fills a
 * builder; its list reaches the disk through WriteGff.
 */
#include "support/dependencyfixture.h"

#include "exobase/resgff.h"

namespace krtest {

void DependencyModuleTest::SetUp() {
    ModuleTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it is tested here before its
    // results are used.
    if (HasFatalFailure()) return;
    AddFolderAlias("GAME", "game");
    workFolder = temp.HostPathOf("work");
    gameFolder = temp.HostPathOf("game");
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("GAME:")));
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    // Has to follow both AddResourceDirectory calls, because WriteGame rescans the two
    // directories.
    WriteGame("portraits.2da", TwoDaText({"BaseResRef"}, {{"hu_m_"}, {"el_f_"}}));
}

void DependencyModuleTest::Rescan() {
    ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
    ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("GAME:")));
}

void DependencyModuleTest::WriteWork(const std::string& file, const std::string& bytes) {
    temp.WriteFile("work/" + file, bytes);
    Rescan();
}

void DependencyModuleTest::WriteGame(const std::string& file, const std::string& bytes) {
    temp.WriteFile("game/" + file, bytes);
    Rescan();
}

void DependencyModuleTest::WriteGff(BlueprintBuilder& builder, const std::string& alias, const std::string& name,
                                    uint16_t type) {
    ASSERT_TRUE(builder.Write((alias + ":" + name).c_str(), type)) << name;
    Rescan();
}

void DependencyModuleTest::AddResRefList(BlueprintBuilder& builder, const char* list, const char* field,
                                         const std::vector<std::string>& names, uint32_t structId) {
    CResList resList;
    CResStruct element;
    builder.Gff().AddList(&resList, &builder.Top(), list);
    for (const std::string& name : names) {
        // One handle serves all elements: it is pointed at the new struct before the field is set.
        builder.Gff().AddListElement(&element, &resList, structId);
        builder.Gff().SetResRef(&element, CResRef(name.c_str()), field);
    }
}

}  // namespace krtest
