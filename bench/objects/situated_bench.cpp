// Placed doors and placeables (each placeable holding ten items) read from and
// written to a GIT-like document, objects per second, beside the GFF reader
// walking the same bytes and the reader and writer copying them field by field.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "objects/baseitems.h"
#include "objects/doorinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

constexpr int kObjectsPerKind = 200;
constexpr int kItemsPerPlaceable = 10;

struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CKRBaseItemArray baseItems;
    CResGFF git;  // the "Door List" and "Placeable List" of every benchmark below
    Fixture() {
        const std::string tables = folder.MakeSubfolder("tables");
        const std::string baseItemText =
            "2DA V2.0\n\n InvSlotWidth InvSlotHeight ModelType ItemClass BaseCost Stacking ItemMultiplier\n"
            "0 1 1 0 it_test 1 1 1\n1 1 2 0 it_test 1 1 1\n";
        krtest::WriteBytesToFile(tables + "/baseitems.2da", {baseItemText.begin(), baseItemText.end()});
        // Doors look their visible model up in these on every read.
        const std::string doorTypes = "2DA V2.0\n\n Label Model VisibleModel\n0 None **** 0\n1 Wood d_wood 1\n";
        krtest::WriteBytesToFile(tables + "/doortypes.2da", {doorTypes.begin(), doorTypes.end()});
        const std::string genericDoors = "2DA V2.0\n\n Label ModelName VisibleModel\n0 Plank g_plank 1\n";
        krtest::WriteBytesToFile(tables + "/genericdoors.2da", {genericDoors.begin(), genericDoors.end()});
        services.AddResourceFolder("TABLES", tables);
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
        WriteObjects(git);
    }

    static void WriteObjects(CResGFF& gff) {
        CResStruct top;
        gff.CreateFile(&top, "GIT ", "V3.2");
        CResList doors, placeables;
        gff.AddList(&doors, &top, "Door List");
        gff.AddList(&placeables, &top, "Placeable List");
        for (int i = 0; i < kObjectsPerKind; ++i) {
            TKRDoorInstance door;
            door.Tag = CExoString(("door_" + std::to_string(i)).c_str());
            door.Appearance = 1;
            door.SetPosition(static_cast<float>(i), 2.0f, 0.0f);
            CResStruct element;
            gff.AddListElement(&element, &doors, 8);
            door.SaveGIT(&gff, &element, nullptr, nullptr);

            TKRPlaceableInstance placeable;
            placeable.Tag = CExoString(("chest_" + std::to_string(i)).c_str());
            placeable.Static = 0;
            placeable.HasInventory = 1;
            for (int item = 0; item < kItemsPerPlaceable; ++item) {
                auto instance = std::make_unique<TKRItemInstance>(nullptr);
                instance->BaseItem = item % 2;
                instance->SetModelType(0);
                placeable.AddItemInstance(instance.release());
            }
            gff.AddListElement(&element, &placeables, 9);
            placeable.SaveGIT(&gff, &element, nullptr, nullptr);
        }
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Calls read(element) for every element of the list.
template <class Read>
void ForEachElement(CResGFF& gff, const char* label, Read read) {
    CResStruct top;
    CResList list;
    if (!gff.GetTopLevelStruct(&top) || !gff.GetList(&list, &top, label)) return;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (gff.GetListElement(&element, &list, i)) read(element);
    }
}

void BM_ReadPlacedDoorsAndPlaceables(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    for (auto _ : state) {
        std::vector<std::unique_ptr<TKRBase>> objects;
        ForEachElement(fixture.git, "Door List", [&](CResStruct& element) {
            auto door = std::make_unique<TKRDoorInstance>();
            door->LoadGIT(&fixture.git, &element, nullptr, nullptr);
            objects.push_back(std::move(door));
        });
        ForEachElement(fixture.git, "Placeable List", [&](CResStruct& element) {
            auto placeable = std::make_unique<TKRPlaceableInstance>();
            placeable->LoadGIT(&fixture.git, &element, nullptr, nullptr);
            objects.push_back(std::move(placeable));
        });
        benchmark::DoNotOptimize(objects.size());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kObjectsPerKind);
}
BENCHMARK(BM_ReadPlacedDoorsAndPlaceables)->Unit(benchmark::kMillisecond);

void BM_WritePlacedDoorsAndPlaceables(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    std::vector<std::unique_ptr<TKRDoorInstance>> doors;
    std::vector<std::unique_ptr<TKRPlaceableInstance>> placeables;
    ForEachElement(fixture.git, "Door List", [&](CResStruct& element) {
        doors.push_back(std::make_unique<TKRDoorInstance>());
        doors.back()->LoadGIT(&fixture.git, &element, nullptr, nullptr);
    });
    ForEachElement(fixture.git, "Placeable List", [&](CResStruct& element) {
        placeables.push_back(std::make_unique<TKRPlaceableInstance>());
        placeables.back()->LoadGIT(&fixture.git, &element, nullptr, nullptr);
    });
    for (auto _ : state) {
        CResGFF gff;
        CResStruct top, element;
        gff.CreateFile(&top, "GIT ", "V3.2");
        CResList doorList, placeableList;
        gff.AddList(&doorList, &top, "Door List");
        gff.AddList(&placeableList, &top, "Placeable List");
        for (auto& door : doors) {
            gff.AddListElement(&element, &doorList, 8);
            door->SaveGIT(&gff, &element, nullptr, nullptr);
        }
        for (auto& placeable : placeables) {
            gff.AddListElement(&element, &placeableList, 9);
            placeable->SaveGIT(&gff, &element, nullptr, nullptr);
        }
        benchmark::DoNotOptimize(gff.GetFieldCount(&top));
    }
    state.SetItemsProcessed(state.iterations() * 2 * kObjectsPerKind);
}
BENCHMARK(BM_WritePlacedDoorsAndPlaceables)->Unit(benchmark::kMillisecond);

// Reads every field of the struct, and of the structs and lists below it, by label; with a
// target, writes each into it.
void CopyStruct(CResGFF& from, const CResStruct& source, CResGFF* to, const CResStruct* target, uint64_t& sum) {
    const uint32_t count = from.GetFieldCount(&source);
    for (uint32_t i = 0; i < count; ++i) {
        const char* found = from.GetFieldLabel(&source, i);
        if (!found) continue;
        const std::string label = found;
        const uint32_t type = from.GetFieldType(&source, nullptr, i);
        bool present = false;
        switch (type) {
            case CResGFF::FIELD_BYTE: {
                const uint8_t v = from.GetByte(&source, label.c_str(), present);
                sum += v;
                if (to) to->SetByte(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_WORD: {
                const uint16_t v = from.GetWord(&source, label.c_str(), present);
                sum += v;
                if (to) to->SetWord(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_SHORT: {
                const int16_t v = from.GetShort(&source, label.c_str(), present);
                sum += static_cast<uint64_t>(v);
                if (to) to->SetShort(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_DWORD: {
                const uint32_t v = from.GetDword(&source, label.c_str(), present);
                sum += v;
                if (to) to->SetDword(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_INT: {
                const int32_t v = from.GetInt(&source, label.c_str(), present);
                sum += static_cast<uint64_t>(v);
                if (to) to->SetInt(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_FLOAT: {
                const float v = from.GetFloat(&source, label.c_str(), present);
                sum += static_cast<uint64_t>(v);
                if (to) to->SetFloat(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_CEXOSTRING: {
                const CExoString v = from.GetString(&source, label.c_str(), present);
                sum += static_cast<uint64_t>(v.GetLength());
                if (to) to->SetString(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_RESREF: {
                const CResRef v = from.GetResRef(&source, label.c_str(), present);
                sum += static_cast<uint8_t>(v.Text()[0]);
                if (to) to->SetResRef(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_CEXOLOCSTRING: {
                const CExoLocString v = from.GetLocString(&source, label.c_str(), present);
                sum += v.StrRef;
                if (to) to->SetLocString(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_STRUCT: {
                CResStruct child, copy;
                if (!from.GetStruct(&child, &source, label.c_str())) break;
                if (to) to->AddStruct(&copy, target, label.c_str(), from.GetStructID(&child));
                CopyStruct(from, child, to, to ? &copy : nullptr, sum);
                break;
            }
            case CResGFF::FIELD_LIST: {
                CResList list, copyList;
                if (!from.GetList(&list, &source, label.c_str())) break;
                if (to) to->AddList(&copyList, target, label.c_str());
                const uint32_t elements = from.GetListCount(&list);
                for (uint32_t e = 0; e < elements; ++e) {
                    CResStruct element, copy;
                    if (!from.GetListElement(&element, &list, e)) continue;
                    if (to) to->AddListElement(&copy, &copyList, from.GetStructID(&element));
                    CopyStruct(from, element, to, to ? &copy : nullptr, sum);
                }
                break;
            }
            default: break;
        }
    }
}

void BM_GffReaderWalksTheSameBytes(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    CResStruct top;
    fixture.git.GetTopLevelStruct(&top);
    for (auto _ : state) {
        uint64_t sum = 0;
        CopyStruct(fixture.git, top, nullptr, nullptr, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kObjectsPerKind);
}
BENCHMARK(BM_GffReaderWalksTheSameBytes)->Unit(benchmark::kMillisecond);

void BM_GffReaderAndWriterCopyTheSameBytes(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    CResStruct top;
    fixture.git.GetTopLevelStruct(&top);
    for (auto _ : state) {
        CResGFF copy;
        CResStruct copyTop;
        copy.CreateFile(&copyTop, "GIT ", "V3.2");
        uint64_t sum = 0;
        CopyStruct(fixture.git, top, &copy, &copyTop, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kObjectsPerKind);
}
BENCHMARK(BM_GffReaderAndWriterCopyTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
