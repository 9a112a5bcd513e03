/*
 * Extends the resource manager fixture with aliases and with writers that put module information,
 * hak files and talk tables below the temporary folder. WriteWorkDirectory builds on
 * WriteModuleInfo, and OpenTalkTable on WriteTalkTable. The opened talk table belongs to the
 * fixture, which drops it before the base fixture is torn down.
 */
#include "support/modulefixture.h"

#include "exobase/exoaliaslist.h"
#include "exobase/resgff.h"
#include "support/tlkwriter.h"

namespace krtest {

void ModuleTest::SetUp() {
    ResManTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    AddFolderAlias("HD0", "user");
    AddFolderAlias("TLK", "install/tlk");
}

void ModuleTest::TearDown() {
    tlk.reset();
    ResManTest::TearDown();
}

void ModuleTest::WriteModuleInfo(const std::string& file, const ModuleInfoFields& fields) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, fields.fileType.c_str(), "V3.2"));
    if (fields.minGameVersion) gff.SetString(&top, CExoString(fields.minGameVersion->c_str()), "Mod_MinGameVer");
    if (fields.tag) gff.SetString(&top, CExoString(fields.tag->c_str()), "Mod_Tag");
    if (!fields.description.empty()) {
        CExoLocString description;
        // The id packs language and gender: 5 is language 2, gender 1.
        for (const auto& [id, text] : fields.description)
            description.AddString(id / 2, CExoString(text.c_str()), static_cast<uint8_t>(id % 2));
        gff.SetLocString(&top, description, "Mod_Description");
    }
    if (fields.customTlk) gff.SetString(&top, CExoString(fields.customTlk->c_str()), "Mod_CustomTlk");
    if (fields.entryArea) gff.SetResRef(&top, CResRef(fields.entryArea->c_str()), "Mod_Entry_Area");
    CResList list;
    CResStruct element;
    // Written even when there are no areas. The same list and element objects are pointed at the
    // hak list afterwards, so the area list must be finished first.
    gff.AddList(&list, &top, "Mod_Area_list");
    for (const std::string& area : fields.areas) {
        gff.AddListElement(&element, &list, 6);
        gff.SetResRef(&element, CResRef(area.c_str()), "Area_Name");
    }
    gff.AddList(&list, &top, "Mod_HakList");
    for (const std::string& hak : fields.haks) {
        gff.AddListElement(&element, &list, 8);
        gff.SetString(&element, CExoString(hak.c_str()), "Mod_Hak");
    }
    // Takes the part before the last slash: work/Module.IFO gives work, and a bare file name gives
    // an empty folder name.
    temp.CreateFolder(file.substr(0, file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/')));
    ASSERT_TRUE(gff.WriteFile(temp.PathOf(file).c_str())) << file;
}

void ModuleTest::WriteWorkDirectory(const std::string& folder, const ModuleInfoFields& fields,
                                    const std::map<std::string, std::string>& files) {
    temp.CreateFolder(folder);
    // The folder is created first, and a loose file named Module.IFO would be written after this
    // one.
    WriteModuleInfo(folder + "/Module.IFO", fields);
    for (const auto& [name, bytes] : files) temp.WriteFile(folder + "/" + name, bytes);
}

void ModuleTest::WriteHak(const std::string& name, const std::vector<ErfEntry>& entries) {
    ErfContents contents;
    contents.signature = "HAK ";
    contents.entries = entries;
    WriteEncapsulated("user/hak/" + name + ".hak", contents);
}

void ModuleTest::WriteTalkTable(const std::string& name, const std::map<uint32_t, std::string>& texts) {
    const TlkFileContent content = TlkFromTexts(texts);
    ASSERT_TRUE(WriteTlkPair(temp.HostPathOf("install/tlk"), name, content, nullptr));
}

CTlkTable* ModuleTest::OpenTalkTable(const std::map<uint32_t, std::string>& texts) {
    WriteTalkTable("dialog", texts);
    tlk = std::make_unique<CTlkTable>();
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failed
    // open the caller still gets a non-null pointer.
    EXPECT_TRUE(tlk->OpenFile(CExoString("TLK:dialog")));
    // The fixture keeps ownership, so the pointer is good until the next call or TearDown.
    return tlk.get();
}

}  // namespace krtest
