/*
 * Prepares two unpacked modules, a game folder, a talk table and a message queue for a test, and
 * offers helpers that write packages and read them back. SetUp fills the folders before it
 * registers them as resource directories, and sets globals that TearDown clears again.
 * BuildPackage goes through a source folder and the directory packer, while BuildRawPackage fills
 * keys and resources in memory. PackageKeys and PackageResource open the finished package file
 * anew, so they show what was really written.
 */
#include "support/exchange/exchangefixture.h"

#include <fstream>
#include <sstream>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "module/erffile.h"
#include "module/expansions.h"
#include "module/moduleimportexportinfofile.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

namespace krtest {

namespace {

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, which
// SetUp reports as a failure for the two modules.
std::string ReadWhole(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Carries a resource type in the object slot of a string list. The result is a number in pointer
// form and must never be dereferenced or freed.
void* TypeObject(uint16_t type) { return reinterpret_cast<void*>(static_cast<intptr_t>(type)); }

void FillList(plat::rtl::TStringList& list, const std::vector<std::pair<std::string, uint16_t>>& entries) {
    for (const auto& [name, type] : entries) list.AddObject(plat::rtl::ToUString(name), TypeObject(type));
}

}  // namespace

void TwoModuleTest::SetUp() {
    ModuleTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* module : {"kr_sample", "kr_crossing"}) {
        // The modules are copied into the temporary folder and unpacked from there, so the sample
        // folder itself is only read.
        const std::string bytes = ReadWhole(std::string(KR_SAMPLEUSER_DIR) + "/modules/" + module + ".mod");
        ASSERT_FALSE(bytes.empty()) << module;
        temp.WriteFile(std::string("modules/") + module + ".mod", bytes);
    }
    temp.CreateFolder("work");
    temp.CreateFolder("crossing");
    ASSERT_TRUE(TERFFile::ExtractToDirectory(CExoString(temp.PathOf("modules/kr_sample.mod").c_str()),
                                             CExoString(temp.PathOf("work").c_str())));
    ASSERT_TRUE(TERFFile::ExtractToDirectory(CExoString(temp.PathOf("modules/kr_crossing.mod").c_str()),
                                             CExoString(temp.PathOf("crossing").c_str())));

    // The game data: the script language's identifier specification and one standard script.
    temp.WriteFile("game/krscript.kss", ReadWhole(std::string(KR_SAMPLE_SOURCE_DIR) + "/kss/krscript.kss"));
    temp.WriteFile(std::string("game/") + kStandardScript + ".kss", "void StandardHelper() {}\n");
    {
        // The item in the sample chest's inventory, standard game data.
        CResGFF item;
        CResStruct top;
        ASSERT_TRUE(item.CreateFile(&top, "UTI ", "V3.2"));
        item.SetResRef(&top, CResRef(kStandardItem), "TemplateResRef");
        ASSERT_TRUE(item.WriteFile(temp.PathOf(std::string("game/") + kStandardItem + ".uti").c_str()));
    }
    AddFolderAlias("GAME", "game");
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("GAME:")));
    // Called after the extraction, so the folder already holds the module's files when it is
    // registered.
    UseWorkFolder("work");

    // The table must be on disk before OpenFile asks for it through its alias.
    temp.WriteFile("install/tlk/dialog.tlk", ReadWhole(std::string(KR_SAMPLEGAME_DIR) + "/data/dialog.tlk"));
    sampleTlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(sampleTlk->OpenFile(CExoString("TLK:dialog")));
    g_pTlkTable = sampleTlk.get();
    queue.AddStringList(&messages);
    ToolsetGlobals.MessageQueue = &queue;
    InstalledExpansions = 1;
}

// The globals are cleared before sampleTlk is destroyed, so g_pTlkTable does not point at a dead
// table. The base class is torn down last, once this class has undone its own part.
void TwoModuleTest::TearDown() {
    ToolsetGlobals.MessageQueue = nullptr;
    g_pTlkTable = nullptr;
    InstalledExpansions = 0;
    sampleTlk.reset();
    ModuleTest::TearDown();
}

void TwoModuleTest::UseWorkFolder(const std::string& folder) {
    // The directory is removed while the alias still names the old folder; only then is the alias
    // replaced and the directory added again.
    resman->RemoveResourceDirectory(CExoString("WORKTEMP:"));
    // An alias added again would stand behind the old one.
    g_pExoBase->Aliases->RemoveAlias(CExoString("WORKTEMP"));
    AddFolderAlias("WORKTEMP", folder);
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    // WorkFile reads from this folder, so it has to change together with the alias.
    currentWorkFolder = folder;
}

void TwoModuleTest::BuildPackage(const std::string& relative,
                                 const std::vector<std::pair<std::string, std::string>>& files,
                                 const std::optional<PackageInfo>& info) {
    // The counter gives each package a source folder of its own (packages/source1, then
    // packages/source2), so files of an earlier package cannot slip into a later one.
    const std::string folder = "packages/source" + std::to_string(++packagesBuilt);
    temp.CreateFolder(folder);
    for (const auto& [name, bytes] : files) temp.WriteFile(folder + "/" + name, bytes);
    // For "out/a.erf" the folder "out" is created; a name without a slash needs no folder.
    const size_t slash = relative.find_last_of('/');
    if (slash != std::string::npos) temp.CreateFolder(relative.substr(0, slash));
    // The export information becomes one more file in the source folder and is packed like the
    // others; without it, the package has only the given files.
    if (info) {
        TModuleImportExportInfoFile file;
        file.MinGameVersion = CExoString(info->minGameVersion.c_str());
        file.ExpansionPack = info->expansions;
        file.Comments = CExoString(info->comments.c_str());
        FillList(file.Top, info->top);
        FillList(file.Dependencies, info->dependencies);
        FillList(file.Missing, info->missing);
        ASSERT_TRUE(file.Write(CExoString(temp.PathOf(folder + "/ExportInfo.gff").c_str())));
    }
    // Must come last, since the packer takes what the folder holds at this moment.
    ASSERT_TRUE(TERFFile::PackDirectory(CExoString(temp.PathOf(relative).c_str()),
                                        CExoString(temp.PathOf(folder).c_str())));
}

// No source folder is involved, so names that no file could have and repeated names can be used.
// Keys and Resources grow in step: element i of one belongs to element i of the other, the pairing
// by which PackageResource finds its data.
void TwoModuleTest::BuildRawPackage(const std::string& relative, const std::vector<PackageEntry>& entries) {
    TERFFile package;
    for (const PackageEntry& entry : entries) {
        auto key = std::make_unique<TERFKey>();
        key->SetResRef(CExoString(entry.name.c_str()));
        key->ResType = entry.type;
        auto resource = std::make_unique<TERFResource>();
        resource->ResourceSize = static_cast<uint32_t>(entry.bytes.size());
        // An empty entry keeps its key and a resource of size 0, with no buffer allocated.
        if (!entry.bytes.empty()) {
            resource->Data.reset(new uint8_t[entry.bytes.size()]);
            std::copy(entry.bytes.begin(), entry.bytes.end(), resource->Data.get());
        }
        package.Keys.push_back(std::move(key));
        package.Resources.push_back(std::move(resource));
    }
    package.SetFileType("ERF V1.0");
    const size_t slash = relative.find_last_of('/');
    if (slash != std::string::npos) temp.CreateFolder(relative.substr(0, slash));
    plat::rtl::TFileStream stream(temp.PathOf(relative), plat::rtl::fmCreate);
    ASSERT_TRUE(package.Write(stream));
}

// The type is printed as a number, so keys "a" of type 10 and "b" of type 2017 give "a.10 b.2017".
// A package without keys gives an empty string, while one that cannot be read gives a text of its
// own, so a test can tell them apart.
std::string TwoModuleTest::PackageKeys(const std::string& relative) const {
    TERFFile package;
    plat::rtl::TFileStream stream(temp.PathOf(relative), plat::rtl::fmOpenRead);
    if (!package.Read(stream)) return "(unreadable)";
    std::string keys;
    for (const auto& key : package.Keys) {
        const CExoString name = key->GetResRef();
        keys += (keys.empty() ? "" : " ") + std::string(name.Text() ? name.Text() : "") + "." +
                std::to_string(key->ResType);
    }
    return keys;
}

// Returns the first key that matches in both name and type; a later duplicate is not reached. A
// package that cannot be read also gives nullopt, the same as a missing resource.
std::optional<std::string> TwoModuleTest::PackageResource(const std::string& relative, const std::string& name,
                                                          uint16_t type) const {
    TERFFile package;
    plat::rtl::TFileStream stream(temp.PathOf(relative), plat::rtl::fmOpenRead);
    if (!package.Read(stream)) return std::nullopt;
    for (size_t i = 0; i < package.Keys.size(); ++i) {
        const CExoString key = package.Keys[i]->GetResRef();
        if (package.Keys[i]->ResType != type || name != (key.Text() ? key.Text() : "")) continue;
        const TERFResource& resource = *package.Resources[i];
        // The length is passed explicitly, so zero bytes inside the data do not cut the string
        // short.
        return std::string(reinterpret_cast<const char*>(resource.Data.get()), resource.ResourceSize);
    }
    return std::nullopt;
}

std::string TwoModuleTest::MessageLines() const { return plat::rtl::ToAnsi(messages.Text()); }

}  // namespace krtest
