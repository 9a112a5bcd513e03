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
#include "support/gffcopy.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

// Two kinds of object are measured, so one pass handles 2 * 200 = 400 of them. The 2,000 items
// inside the placeables are part of the work but are not added to the reported rate.
constexpr int kObjectsPerKind = 200;
constexpr int kItemsPerPlaceable = 10;

// Member order matters here: the services are built on the scratch folder, so the folder has to be
// declared first, and it is then also destroyed last.
struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CKRBaseItemArray baseItems;
    CResGFF git;  // the "Door List" and "Placeable List" of every benchmark below
    Fixture() {
        const std::string tables = folder.MakeSubfolder("tables");
        // Row 0 takes a slot of 1 by 1 and row 1 one of 1 by 2. WriteObjects gives its items base
        // types 0 and 1, so both rows have to be there.
        const std::string baseItemText =
            "2DA V2.0\n\n InvSlotWidth InvSlotHeight ModelType ItemClass BaseCost Stacking ItemMultiplier\n"
            "0 1 1 0 it_test 1 1 1\n1 1 2 0 it_test 1 1 1\n";
        krtest::WriteBytesToFile(tables + "/baseitems.2da", {baseItemText.begin(), baseItemText.end()});
        // Doors look their visible model up in these on every read.
        const std::string doorTypes = "2DA V2.0\n\n Label Model VisibleModel\n0 None **** 0\n1 Wood d_wood 1\n";
        krtest::WriteBytesToFile(tables + "/doortypes.2da", {doorTypes.begin(), doorTypes.end()});
        const std::string genericDoors = "2DA V2.0\n\n Label ModelName VisibleModel\n0 Plank g_plank 1\n";
        krtest::WriteBytesToFile(tables + "/genericdoors.2da", {genericDoors.begin(), genericDoors.end()});
        // The tables are on disk before the folder is registered, and the base items are loaded
        // after that, since Load is given no path of its own.
        services.AddResourceFolder("TABLES", tables);
        baseItems.Load();
        // The global points into this object, so the fixture must stay at one address for as long
        // as items are read or written. TheFixture keeps it in a static for that.
        g_pBaseItemArray = &baseItems;
        WriteObjects(git);
    }

    // Builds the document one pair at a time: door i is made on the stack and saved into a struct
    // just added to its list, then placeable i likewise. The objects are gone after each round,
    // and only what SaveGIT wrote stays in the document.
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
            // The position varies with the index, so door 7 stands at (7, 2, 0) and no two doors
            // are written with equal values.
            door.SetPosition(static_cast<float>(i), 2.0f, 0.0f);
            CResStruct element;
            gff.AddListElement(&element, &doors, 8);
            door.SaveGIT(&gff, &element, nullptr, nullptr);

            TKRPlaceableInstance placeable;
            placeable.Tag = CExoString(("chest_" + std::to_string(i)).c_str());
            placeable.Static = 0;
            placeable.HasInventory = 1;
            for (int item = 0; item < kItemsPerPlaceable; ++item) {
                // The ten items alternate between base item rows 0 and 1, five of each. release()
                // gives up ownership as the pointer is passed to the placeable, so nothing in this
                // loop deletes the item.
                auto instance = std::make_unique<TKRItemInstance>(nullptr);
                instance->BaseItem = item % 2;
                instance->SetModelType(0);
                placeable.AddItemInstance(instance.release());
            }
            // The door has already been saved through this handle, so it can be reused for the
            // placeable's struct. The ids 8 and 9 are the same ones the write benchmark uses;
            // change them in both places, or the two documents differ.
            gff.AddListElement(&element, &placeables, 9);
            placeable.SaveGIT(&gff, &element, nullptr, nullptr);
        }
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so writing the tables
// and the document is not measured. The benchmarks share this one document and must leave it
// unchanged.
Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Calls read(element) for every element of the list.
template <class Read>
void ForEachElement(CResGFF& gff, const char* label, Read read) {
    CResStruct top;
    CResList list;
    // A missing list ends the call without a sign to the caller, just as an empty list would.
    if (!gff.GetTopLevelStruct(&top) || !gff.GetList(&list, &top, label)) return;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // An element that can't be fetched is skipped and the walk goes on. The handle lives for
        // one round, so a callback must not keep its address.
        if (gff.GetListElement(&element, &list, i)) read(element);
    }
}

void BM_ReadPlacedDoorsAndPlaceables(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    for (auto _ : state) {
        // The vector is local to the pass, so allocating the objects and destroying them count
        // towards the time. They are deleted through TKRBase, which therefore needs a virtual
        // destructor.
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
    // The objects are loaded once, ahead of the timed loop, so the passes measure saving alone.
    // Two typed vectors are used so that SaveGIT is called on the concrete types.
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
        // Each pass starts a new document; with a shared one the lists would grow from pass to
        // pass. Creating and destroying it is part of the measured time.
        CResGFF gff;
        CResStruct top, element;
        gff.CreateFile(&top, "GIT ", "V3.2");
        CResList doorList, placeableList;
        gff.AddList(&doorList, &top, "Door List");
        gff.AddList(&placeableList, &top, "Placeable List");
        // One handle serves all the structs in turn, because each object is saved before the next
        // struct is added.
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

using krtest::CopyStruct;

void BM_GffReaderWalksTheSameBytes(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    CResStruct top;
    fixture.git.GetTopLevelStruct(&top);
    for (auto _ : state) {
        uint64_t sum = 0;
        // With null for the target document and struct, the walk has nowhere to write. The sum
        // gathers what was read, and handing it to DoNotOptimize keeps the compiler from dropping
        // the reads.
        CopyStruct(fixture.git, top, nullptr, nullptr, sum);
        benchmark::DoNotOptimize(sum);
    }
    // Counted as the same 400 objects per pass as in the read benchmark, so the two rates can be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * 2 * kObjectsPerKind);
}
BENCHMARK(BM_GffReaderWalksTheSameBytes)->Unit(benchmark::kMillisecond);

void BM_GffReaderAndWriterCopyTheSameBytes(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    CResStruct top;
    fixture.git.GetTopLevelStruct(&top);
    for (auto _ : state) {
        // A new target per pass, as in the write benchmark, so this time covers reading, writing
        // and building up a whole document.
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
