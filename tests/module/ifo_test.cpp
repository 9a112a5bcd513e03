// The module information: the written GFF, read fallbacks, the version test, ids and haks.
#include <gtest/gtest.h>

#include <cstring>

#include "exobase/exoaliaslist.h"
#include "exobase/exokeytable.h"
#include "exobase/resgff.h"
#include "module/ifo.h"
#include "moduletestkit.h"

namespace {

using krtest::TextOf;

class IfoTest : public krtest::ModuleModelTest {
protected:
    // Writes `info` to work/Module.IFO and reads it back through the resource manager.
    std::unique_ptr<CResGFF> WriteAndLoad(TIFO& info) {
        // EXPECT is used because a fatal assertion cannot be placed in a function that returns a
        // value; a failed write shows up again when the caller checks the loaded file.
        EXPECT_TRUE(info.WriteGFF(CExoString(temp.PathOf("work/Module.IFO").c_str())));
        return LoadGff("work/Module.IFO", 2014, "IFO ");
    }
    // Reads a hand-written information file through a fresh TIFO.
    std::unique_ptr<TIFO> ReadBack(void (*fill)(CResGFF&, CResStruct&)) {
        CResGFF gff;
        CResStruct top;
        gff.CreateFile(&top, "IFO ", "V3.2");
        fill(gff, top);
        // Each call gets a folder of its own, so that one test can read several files named
        // module.ifo without meeting an earlier one.
        const std::string folder = "read/" + std::to_string(++reads);
        temp.CreateFolder(folder);
        EXPECT_TRUE(gff.WriteFile(temp.PathOf(folder + "/module.ifo").c_str()));
        // The alias still points to the previous folder and has to be dropped before it is bound
        // to the new one; the directory is then added again so that the new file is found.
        base->Aliases->RemoveAlias(CExoString("WORKTEMP"));
        base->Aliases->AddAlias(CExoString("WORKTEMP"), CExoString(temp.PathOf(folder).c_str()));
        resman->AddResourceDirectory(CExoString("WORKTEMP:"));
        auto info = std::make_unique<TIFO>();
        // A recognisable pattern that shows whether ReadGFF touched the id.
        std::memset(info->ModuleID, 0xAB, 16);
        // ReadGFF finds its file by this name, so it has to be set first.
        info->SetResRef(CResRef("module"));
        EXPECT_EQ(info->ReadGFF(), 1);
        return info;
    }
    int reads = 0;
};

TEST_F(IfoTest, WritesTheFieldsInTheirOrderWithTheirTypes) {
    TIFO info;
    // Each list gets at least one element, because the struct ids checked further down exist only
    // on elements.
    info.Expansions.push_back(std::make_unique<TExpansion>());
    info.CutScenes.push_back(std::make_unique<TCutScene>());
    // The types 2 to 5 are written and 7 is not, so five variables here become four elements in
    // the file.
    for (int32_t type : {2, 3, 4, 5, 7}) {
        info.GlobalVars.push_back(std::make_unique<TGlobalVar>());
        info.GlobalVars.back()->Type = type;
    }
    info.Areas.push_back(std::make_unique<CResRef>("area1"));
    info.Haks = {CExoString("one"), CExoString("two")};
    info.CachedScripts = {CExoString("script")};
    auto gff = WriteAndLoad(info);
    ASSERT_TRUE(gff->IsLoaded());
    CResStruct top;
    gff->GetTopLevelStruct(&top);
    using F = CResGFF::FieldType;
    struct Field {
        const char* label;
        uint32_t type;
    };
    // The order counts: labels and types are compared index by index with the fields of the file.
    std::vector<Field> expected = {
        {"Mod_ID", F::FIELD_BINARY},         {"Mod_MinGameVer", F::FIELD_CEXOSTRING},
        {"Mod_Creator_ID", F::FIELD_INT},    {"Mod_Version", F::FIELD_DWORD},
        {"Expansion_Pack", F::FIELD_WORD},   {"Mod_Name", F::FIELD_CEXOLOCSTRING},
        {"Mod_Tag", F::FIELD_CEXOSTRING},    {"Mod_Description", F::FIELD_CEXOLOCSTRING},
        {"Mod_IsSaveGame", F::FIELD_BYTE},   {"Mod_CustomTlk", F::FIELD_CEXOSTRING},
        {"Mod_Entry_Area", F::FIELD_RESREF}, {"Mod_Entry_X", F::FIELD_FLOAT},
        {"Mod_Entry_Y", F::FIELD_FLOAT},     {"Mod_Entry_Z", F::FIELD_FLOAT},
        {"Mod_Entry_Dir_X", F::FIELD_FLOAT}, {"Mod_Entry_Dir_Y", F::FIELD_FLOAT},
        {"Mod_Expan_List", F::FIELD_LIST},   {"Mod_DawnHour", F::FIELD_BYTE},
        {"Mod_DuskHour", F::FIELD_BYTE},     {"Mod_MinPerHour", F::FIELD_BYTE},
        {"Mod_StartMonth", F::FIELD_BYTE},   {"Mod_StartDay", F::FIELD_BYTE},
        {"Mod_StartHour", F::FIELD_BYTE},    {"Mod_StartYear", F::FIELD_DWORD},
        {"Mod_XPScale", F::FIELD_BYTE},
    };
    for (const ModuleEventScript& event : kModuleEventScripts) expected.push_back({event.label, F::FIELD_RESREF});
    for (const char* list : {"Mod_CutSceneList", "Mod_GVar_List", "Mod_Area_list", "Mod_HakList", "Mod_CacheNSSList"})
        expected.push_back({list, F::FIELD_LIST});
    // The start movie comes after the event scripts and before the five lists. With 25 fields
    // above and 18 scripts that is index 43, and 43 + 1 + 5 gives the 49 fields expected below.
    expected.insert(expected.begin() + 43, {"Mod_StartMovie", F::FIELD_RESREF});
    ASSERT_EQ(gff->GetFieldCount(&top), 49u);  // no local variables: no "VarTable"
    for (uint32_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(gff->GetFieldLabel(&top, i), expected[i].label) << i;
        EXPECT_EQ(gff->GetFieldType(&top, nullptr, i), expected[i].type) << expected[i].label;
    }
    struct ListIds {
        const char* list;
        std::vector<uint32_t> ids;
    };
    // The struct ids are fixed for each list, except for the variables, where the id of an element
    // is the type of the variable. Reading depends on this, as the next test shows.
    const ListIds lists[] = {{"Mod_Expan_List", {0}}, {"Mod_CutSceneList", {1}}, {"Mod_GVar_List", {2, 3, 4, 5}},
                             {"Mod_Area_list", {6}}, {"Mod_HakList", {8, 8}},   {"Mod_CacheNSSList", {9}}};
    for (const ListIds& l : lists) {
        CResList list;
        ASSERT_TRUE(gff->GetList(&list, &top, l.list));
        ASSERT_EQ(gff->GetListCount(&list), l.ids.size()) << l.list;
        for (uint32_t i = 0; i < l.ids.size(); ++i) {
            CResStruct element;
            gff->GetListElement(&element, &list, i);
            EXPECT_EQ(gff->GetStructID(&element), l.ids[i]) << l.list;
        }
    }
    // The DWORD variable is written as a DWORD.
    CResList gvars;
    gff->GetList(&gvars, &top, "Mod_GVar_List");
    CResStruct dword;
    // Index 2 is the third variable, the one of type 4.
    gff->GetListElement(&dword, &gvars, 2);
    EXPECT_EQ(gff->GetFieldType(&dword, "GVar_Data"), F::FIELD_DWORD);
}

TEST_F(IfoTest, ReadFallbacksDifferFromTheDefaults) {
    // A file without any field shows the values used for absent ones. They are not those of a new
    // TIFO: the dawn hour reads as 0 here but starts as 6 below, and the load script is empty
    // instead of named.
    auto empty = ReadBack([](CResGFF&, CResStruct&) {});
    EXPECT_EQ(TextOf(empty->MinGameVersion), "1.22");
    EXPECT_EQ(TextOf(empty->Tag), "MODULE001");
    EXPECT_EQ(empty->XPScale, 10);
    EXPECT_EQ(empty->DawnHour, 0);
    EXPECT_EQ(empty->StartYear, 0u);
    EXPECT_EQ(empty->RequiredExpansions, 0);
    EXPECT_TRUE(empty->EventScripts[1].IsEmpty());
    EXPECT_EQ(empty->ModuleID[0], 0xAB);  // an absent id leaves the id as it was
    EXPECT_TRUE(empty->Haks.empty());

    TIFO defaults;
    EXPECT_EQ(TextOf(defaults.MinGameVersion), "1.77");
    EXPECT_EQ(defaults.DawnHour, 6);
    EXPECT_EQ(defaults.StartYear, 1372u);
    EXPECT_STREQ(defaults.EventScripts[1].Text(), "x2_mod_def_load");
    EXPECT_EQ(defaults.RequiredExpansions, 3);

    auto odd = ReadBack([](CResGFF& gff, CResStruct& top) {
        // A flag of 2 is not accepted as true and reads as 0.
        gff.SetByte(&top, 2, "Mod_IsSaveGame");
        gff.SetString(&top, "single", "Mod_Hak");
        CResList list;
        CResStruct element;
        gff.AddList(&list, &top, "Mod_Area_list");
        // The first two names differ in case alone and count as one area, so two areas remain.
        for (const char* name : {"Area01", "area01", "area02"}) {
            gff.AddListElement(&element, &list, 6);
            gff.SetResRef(&element, CResRef(name), "Area_Name");
        }
        gff.AddList(&list, &top, "Mod_GVar_List");
        // The struct id 4 makes this a DWORD variable although its data is text. "-2" wraps to
        // 2^32 - 2, which is 0xFFFFFFFE.
        gff.AddListElement(&element, &list, 4);
        gff.SetString(&element, "old", "GVar_Name");
        gff.SetString(&element, "-2", "GVar_Data");  // the decimal text once written for DWORDs
        // An unknown type does not drop the variable; it is kept with type 0.
        gff.AddListElement(&element, &list, 7);
        gff.SetString(&element, "strange", "GVar_Name");
    });
    EXPECT_EQ(odd->IsSaveGame, 0);
    ASSERT_EQ(odd->Haks.size(), 1u);
    EXPECT_EQ(TextOf(odd->Haks[0]), "single");
    EXPECT_EQ(odd->Areas.size(), 2u);
    ASSERT_EQ(odd->GlobalVars.size(), 2u);
    EXPECT_EQ(odd->GlobalVars[0]->DwordValue, 0xFFFFFFFEu);
    EXPECT_EQ(odd->GlobalVars[1]->Type, 0);

    auto resref = ReadBack([](CResGFF& gff, CResStruct& top) {
        // The single hak may be stored as a string or as a resource name, and both have to end up
        // as one list element.
        gff.SetResRef(&top, CResRef("asresref"), "Mod_Hak");
        CResList list;
        CResStruct element;
        gff.AddList(&list, &top, "Mod_GVar_List");
        gff.AddListElement(&element, &list, 4);
        gff.SetDword(&element, 0xFFFFFFF0u, "GVar_Data");
    });
    ASSERT_EQ(resref->Haks.size(), 1u);
    EXPECT_EQ(TextOf(resref->Haks[0]), "asresref");
    EXPECT_EQ(resref->GlobalVars[0]->DwordValue, 0xFFFFFFF0u);

    // The old single hak is written back as a list.
    temp.CreateFolder("work");
    resref->WriteGFF(CExoString(temp.PathOf("work/Module.IFO").c_str()));
    auto gff = LoadGff("work/Module.IFO", 2014, "IFO ");
    CResStruct top;
    gff->GetTopLevelStruct(&top);
    CResList haks;
    ASSERT_TRUE(gff->GetList(&haks, &top, "Mod_HakList"));
    EXPECT_EQ(gff->GetListCount(&haks), 1u);
}

TEST_F(IfoTest, VersionTestIsTextual) {
    struct Case {
        const char* version;
        bool supported;
        const char* raised;
    };
    // The versions are compared with "1.77" character by character, not as numbers. "1.8" is
    // higher because 8 follows 7, "1.100" is lower because 1 comes before 7, and "1.770" is higher
    // because it goes on after the same start. An empty version is lower than everything.
    const Case cases[] = {
        {"1.77", true, "1.77"}, {"1.8", false, "1.8"},  {"1.100", true, "1.77"},
        {"1.22", true, "1.77"}, {"", true, "1.77"},     {"1.770", false, "1.770"}, {"2.0", false, "2.0"},
    };
    for (const Case& c : cases) {
        CExoString version(c.version);
        EXPECT_EQ(IsVersionSupported(version), c.supported) << c.version;
        // The version is changed only if it is lower than the game's, so a higher one that is not
        // supported stays as it is and is not cut down.
        RaiseToGameVersion(version);
        EXPECT_EQ(TextOf(version), c.raised) << c.version;
    }
}

TEST_F(IfoTest, ModuleIdComesFromTheClockAndIsKeptOnRewrite) {
    temp.CreateFolder("work");
    TIFO info;
    ASSERT_TRUE(info.WriteGFF(CExoString(temp.PathOf("work/Module.IFO").c_str())));
    // 2026-03-01 12:00 local: 46082 days and 43200 seconds, squared byte by byte, plus the constant.
    const uint8_t expected[16] = {0x4B, 0x6F, 0x72, 0x76, 0x65, 0x73, 0x73, 0x61,
                                  0x97, 0x49, 0x10, 0x7E, 0x6E, 0x81, 0x65, 0xC1};
    EXPECT_EQ(std::memcmp(info.ModuleID, expected, 16), 0);
    // One hour later a newly made id would differ, so the equal bytes after the second write show
    // that the existing id was kept.
    clock.Set(krtest::kMarchFirst2026Noon + 3600);
    ASSERT_TRUE(info.WriteGFF(CExoString(temp.PathOf("work/Module.IFO").c_str())));
    EXPECT_EQ(std::memcmp(info.ModuleID, expected, 16), 0);
    uint8_t later[16];
    // Confirms that the moved clock really gives another id; without this the check above could
    // pass for the wrong reason.
    TIFO::GenerateModuleID(later);
    EXPECT_NE(std::memcmp(later, expected, 16), 0);
}

TEST_F(IfoTest, HaksRegisterLastFirstAndEmptyEntriesAreKept) {
    // Both haks hold a resource of the same name and type, so a lookup can tell which of them has
    // priority.
    WriteHak("first", {{"shared", 2027, krtest::BytesOf("first")}});
    WriteHak("second", {{"shared", 2027, krtest::BytesOf("second")}});
    TIFO info;
    // The empty name is passed over without counting as missing, while "gone" has no file. One
    // missing hak makes the result false, but the others are registered all the same.
    info.Haks = {CExoString("first"), CExoString(""), CExoString("second"), CExoString("gone")};
    EXPECT_FALSE(info.RegisterHaks());
    ASSERT_EQ(info.MissingHaks.size(), 1u);
    EXPECT_EQ(TextOf(info.GetMissingHaksText()), "gone");
    // The first in the list has the highest priority, so it is registered last and wins.
    CExoKeyTable* table = nullptr;
    ASSERT_NE(resman->FindKeyEntry(CResRef("shared"), 2027, &table), nullptr);
    ASSERT_NE(table, nullptr);
    // The name of the table tells which hak served the resource.
    EXPECT_EQ(TextOf(table->m_sName), "HAK:first");
    EXPECT_TRUE(info.UnregisterHaks());
    EXPECT_FALSE(resman->Exists(CResRef("shared"), 2027));
    // Unregistering leaves the list alone, so the empty and the missing entry are still there to
    // be written back.
    EXPECT_EQ(info.Haks.size(), 4u);
}

}  // namespace
