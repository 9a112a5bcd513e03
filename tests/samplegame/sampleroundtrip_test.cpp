// Every sample module opened in the main window, each of its areas opened and saved, and the
// module saved, all without an edit: the saved file holds the members the built one holds, each
// the same but for the fields the editor's writers always rewrite, listed below with the reason.
// A difference outside that table is a writer that changes what it did not edit, or a sample
// file that disagrees with what the editor writes.
#include <fnmatch.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <string>
#include <vector>

#include "exobase/exobase.h"
#include "frame/frame.h"
#include "module/ifo.h"
#include "module/module.h"
#include "modulefixture.h"
#include "plat/testkit/modalscript.h"
#include "support/archivereader.h"
#include "support/gffdump.h"
#include "support/scratchfolder.h"
#include "viewer/viewerarea.h"

namespace krtest {
namespace {

constexpr uint16_t kModuleInfoType = 2014;

// A difference the round trip may show: the member's "name.ext" and the field's path (both
// shell patterns; a path of "" allows the member's bytes to differ when it is no GFF file).
struct AllowedDifference {
    const char* member;
    const char* path;
    const char* reason;
};

const AllowedDifference kAllowedDifferences[] = {
    {"*.are", "Version", "the area's writer counts its saves"},
    {"Module.ifo", "Expansion_Pack", "opening a module adds the installed expansions to those it requires"},
    {"*.git", "*ItemList\\[*\\].[XYZ]Position", "an item in an inventory is written with the item's whole field set"},
    {"*.git", "*ItemList\\[*\\].[XY]Orientation", "an item in an inventory is written with the item's whole field set"},
    {"*.git", "*ItemList\\[*\\].ModelPart[23]", "an item is written with every model part, used or not"},
    {"*.git", "*ItemList\\[*\\].Cost", "an item's cost is worked out from its base item and properties on every write"},
    {"kr_ridge.are", "OnExit", "a resref is written in lower case (the sample names KR_Door_Gate on purpose)"},
    {"*.ptm", "Cast_List\\[*\\].*",
     "the module plot is written with each cast member's blueprint inside, in place of its resref"},
    {"*palcus.itp", "", "the save writes every custom palette, also those a module did not hold"},
};

// The module files of the sample's user folder, by name.
// The sample's modules that no save can take as they stand, each with the reason.
const std::map<std::string, const char*> kNeverSaved = {
    {"kr_haks.mod", "it holds no area, which a save needs: it is there to open with a damaged and a missing hak"},
};

std::vector<std::string> SampleModules() {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KR_SAMPLEUSER_DIR) + "/modules", error))
        if (entry.path().extension() == ".mod" && !kNeverSaved.count(entry.path().filename().string()))
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ExtensionOf(uint16_t type) {
    const CExoString& extension = ExoExtensionOfType(type);
    return extension.IsEmpty() ? std::to_string(type) : std::string(extension.Text());
}

bool IsGff(const Bytes& bytes) {
    return bytes.size() >= 56 && std::string(bytes.begin() + 4, bytes.begin() + 8) == "V3.2";
}

// Every field of the struct and of the structs and lists below it, as "path" -> "type value".
void Flatten(CResGFF& gff, const CResStruct& structure, const std::string& prefix,
             std::map<std::string, std::string>& out) {
    for (const GffDumpField& field : DumpGffFields(gff, structure)) {
        const std::string path = prefix + field.label;
        std::string value = field.value;
        // An orientation turned into an angle and back differs in its last bits.
        if (field.type == CResGFF::FIELD_FLOAT) {
            char text[32];
            const double number = std::round(std::stod(value) * 1e5) / 1e5;
            std::snprintf(text, sizeof text, "%g", number == 0.0 ? 0.0 : number);
            value = text;
        }
        out[path] = std::to_string(field.type) + " " + value;
        if (field.type == CResGFF::FIELD_STRUCT) {
            CResStruct child;
            if (gff.GetStruct(&child, &structure, field.label.c_str())) Flatten(gff, child, path + ".", out);
        } else if (field.type == CResGFF::FIELD_LIST) {
            const std::vector<CResStruct> elements = GffListElements(gff, structure, field.label.c_str());
            // A missing list reads as an empty one, and the writers leave empty lists out.
            if (elements.empty()) out.erase(path);
            // Equipped items are told apart by their slot, the struct id, not by their order.
            const bool bySlot = field.label == "Equip_ItemList";
            for (size_t i = 0; i < elements.size(); ++i) {
                CResStruct element = elements[i];
                const size_t key = bySlot ? gff.GetStructID(&element) : i;
                Flatten(gff, element, path + "[" + std::to_string(key) + "].", out);
            }
        }
    }
}

std::map<std::string, std::string> FlattenGff(const Bytes& bytes) {
    std::map<std::string, std::string> fields;
    GffFromBytes file(bytes);
    CResStruct top;
    if (!file.Loaded() || !file.Gff().GetTopLevelStruct(&top)) return fields;
    fields["(file type)"] = std::string(bytes.begin(), bytes.begin() + 4);
    Flatten(file.Gff(), top, "", fields);
    return fields;
}

bool Allowed(const std::string& member, const std::string& path) {
    for (const AllowedDifference& allowed : kAllowedDifferences) {
        if (fnmatch(allowed.member, member.c_str(), 0) == 0 && fnmatch(allowed.path, path.c_str(), 0) == 0) return true;
    }
    return false;
}

// The differences of one member that the table does not allow, one line each.
std::vector<std::string> Differences(const std::string& member, const Bytes& before, const Bytes& after) {
    std::vector<std::string> found;
    if (before == after) return found;
    if (!IsGff(before) || !IsGff(after)) {
        if (!Allowed(member, "")) found.push_back(member + ": its bytes differ");
        return found;
    }
    const std::map<std::string, std::string> old = FlattenGff(before), saved = FlattenGff(after);
    std::set<std::string> paths;
    for (const auto& [path, value] : old) paths.insert(path);
    for (const auto& [path, value] : saved) paths.insert(path);
    for (const std::string& path : paths) {
        const auto was = old.find(path), is = saved.find(path);
        const std::string from = was == old.end() ? "(none)" : was->second;
        const std::string to = is == saved.end() ? "(none)" : is->second;
        if (from == to || Allowed(member, path)) continue;
        found.push_back(member + " " + path + ": " + from + " -> " + to);
    }
    return found;
}

// Whether the module names haks, which its opening asks about.
bool NamesHaks(const ErfContents& module) {
    const ErfEntry* info = FindErfEntry(module, "module", kModuleInfoType);
    if (info == nullptr) return false;
    GffFromBytes file(info->bytes);
    CResStruct top;
    return file.Loaded() && file.Gff().GetTopLevelStruct(&top) &&
           !GffListElements(file.Gff(), top, "Mod_HakList").empty();
}

class SampleRoundTripTest : public ModuleFrameTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SampleRoundTripTest, SavingWithoutAnEditKeepsEveryMember) {
    const std::string& file = GetParam();
    const std::string built = std::string(KR_SAMPLEUSER_DIR) + "/modules/" + file;
    const std::optional<ErfContents> before = ReadEncapsulatedFile(built);
    ASSERT_TRUE(before.has_value()) << built;

    // A module of the installed game has a name the editor saves nothing under: its copy is
    // opened and saved under another.
    std::string opened = file;
    if (std::filesystem::exists(InstalledModule(file))) {
        opened = std::filesystem::path(file).stem().string() + "2.mod";
        std::filesystem::copy_file(built, UserModule(opened));
    }
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    {
        plat::testkit::ModalScript script;
        if (NamesHaks(*before)) ExpectHakQuestion(script, plat::ui::IDYES);
        frame->OpenModule(CExoString(Win(UserModule(opened)).c_str()));
    }
    ASSERT_NE(frame->Module, nullptr);
    ASSERT_NE(frame->Module->ModuleInfo, nullptr);
    std::vector<std::string> areas;
    for (const auto& area : frame->Module->ModuleInfo->Areas)
        if (area) areas.push_back(area->CopyToString().Text());
    ASSERT_FALSE(areas.empty());
    // Each area through its own writers: the one viewer shows one area at a time.
    for (const std::string& area : areas) {
        ASSERT_TRUE(frame->SelectArea(CExoString(area.c_str()))) << area;
        ASSERT_NE(frame->AreaViewer, nullptr) << area;
        EXPECT_TRUE(frame->AreaViewer->Save()) << area;
    }
    ASSERT_TRUE(frame->SaveModule());
    frame->Modified = 0;

    const std::optional<ErfContents> after = ReadEncapsulatedFile(UserModule(opened));
    ASSERT_TRUE(after.has_value());
    std::map<std::string, const Bytes*> saved;
    for (const ErfEntry& entry : after->entries)
        if (!entry.name.empty()) saved[entry.name + "." + ExtensionOf(entry.type)] = &entry.bytes;
    std::vector<std::string> found;
    for (const ErfEntry& entry : before->entries) {
        const std::string member = entry.name + "." + ExtensionOf(entry.type);
        const auto it = saved.find(member);
        if (it == saved.end()) {
            found.push_back(member + ": dropped by the save");
            continue;
        }
        for (const std::string& line : Differences(member, entry.bytes, *it->second)) found.push_back(line);
        saved.erase(it);
    }
    for (const auto& [member, bytes] : saved)
        if (!Allowed(member, "")) found.push_back(member + ": added by the save");
    std::string report;
    for (const std::string& line : found) report += "\n  " + line;
    EXPECT_TRUE(found.empty()) << file << ":" << report;
}

INSTANTIATE_TEST_SUITE_P(EverySampleModule, SampleRoundTripTest, ::testing::ValuesIn(SampleModules()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
}  // namespace krtest
