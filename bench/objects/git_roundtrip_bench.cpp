// An area of 2,000 placed objects of every kind loaded from its instance and comment files and
// saved again without a scene, objects per second, in the full mode and in the mode that passes
// most lists through; beside the GFF reader and writer copying the same bytes field by field.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "exobase/resgff.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "support/gffcopy.h"
#include "support/scratchfolder.h"

namespace {

// Measures TGITFile loading and saving against a plain GFF copy of the same input. The fixture
// builds objects with MakeObject, sorts them into the lists of a TGITFile and saves it once as
// bench in the work folder. RoundTrip then loads that input by resource name in a given mode and
// saves it to a separate output path, so the source stays unchanged between iterations. The copy
// benchmark reads the instance and comment resources itself and writes through the same output
// path.
constexpr int kObjects = 2000;
constexpr int kKinds = 9;

// The index decides everything about the object: its kind, tag and position. With 2,000 objects
// and 9 kinds, kinds 0 and 1 occur 223 times and the others 222 times.
std::unique_ptr<TKRBase> MakeObject(int index) {
    const CExoString tag(("object_" + std::to_string(index)).c_str());
    std::unique_ptr<TKRBase> object;
    // A second, non-owning view of the same object: Tag and Comment are set through TKRObject, the
    // position through TKRBase. Each case takes it before the move, because the local unique_ptr
    // is null afterwards.
    TKRObject* data = nullptr;
    switch (index % kKinds) {
        case 0: { auto o = std::make_unique<TKRCreatureInstance>(nullptr, nullptr); data = o.get(); object = std::move(o); break; }
        case 1: { auto o = std::make_unique<TKRDoorInstance>(); data = o.get(); object = std::move(o); break; }
        case 2: {
            auto o = std::make_unique<TKREncounterInstance>();
            // The low bit gives x and the high bit y, so corners 0 to 3 are (0,0), (1,0), (0,1)
            // and (1,1).
            for (int corner = 0; corner < 4; ++corner) o->Vertices.Add(new Vector{float(corner & 1), float(corner >> 1), 0});
            o->AddSpawnPoint(1, 0, 0, 0, 1, 1, 0);
            data = o.get();
            object = std::move(o);
            break;
        }
        case 3: { auto o = std::make_unique<TKRItemInstance>(nullptr); data = o.get(); object = std::move(o); break; }
        case 4: { auto o = std::make_unique<TKRPlaceableInstance>(); data = o.get(); object = std::move(o); break; }
        case 5: { auto o = std::make_unique<TKRSoundInstance>(); data = o.get(); object = std::move(o); break; }
        case 6: { auto o = std::make_unique<TKRStoreInstance>(nullptr); data = o.get(); object = std::move(o); break; }
        case 7: {
            auto o = std::make_unique<TKRTriggerInstance>();
            for (int corner = 0; corner < 4; ++corner) o->Vertices.Add(new Vector{float(corner & 1), float(corner >> 1), 0});
            data = o.get();
            object = std::move(o);
            break;
        }
        // Remainder 8, the waypoints. Adding a kind means raising kKinds, giving it a case here
        // and adding a branch to the list selection in the fixture.
        default: { auto o = std::make_unique<TKRWaypointInstance>(); data = o.get(); object = std::move(o); break; }
    }
    data->Tag = tag;
    data->Comment = CExoString("placed for the benchmark");
    // Lays the objects out on a grid 64 wide with one unit between neighbours: index 130 goes to x
    // 2, y 2.
    object->SetPosition(static_cast<float>(index % 64), static_cast<float>(index / 64), 0.0f);
    return object;
}

struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    std::string work;
    Fixture() {
        work = folder.MakeSubfolder("work");
        services.AddFolderAlias("WORKTEMP", work);
        {
            TGITFile file(nullptr, nullptr);
            for (int i = 0; i < kObjects; ++i) {
                std::unique_ptr<TKRBase> object = MakeObject(i);
                TInstanceList* list = nullptr;
                if (object->AsCreature()) list = &file.CreatureList;
                else if (object->AsDoor()) list = &file.DoorList;
                else if (object->AsEncounter()) list = &file.EncounterList;
                else if (object->AsItem()) list = &file.ItemList;
                else if (object->AsPlaceable()) list = &file.PlaceableList;
                else if (object->AsSound()) list = &file.SoundList;
                else if (object->AsStore()) list = &file.StoreList;
                else if (object->AsTrigger()) list = &file.TriggerList;
                else list = &file.WaypointList;
                list->push_back(std::move(object));
            }
            file.Save(CExoString((folder.Path() + "\\work\\bench.git").c_str()));
        }
        // Registered as a resource folder only after the save, when the files that Load finds by
        // name already exist.
        services.AddResourceFolder("WORKTEMP", work);
    }
    // Outside the work folder, so that saving does not overwrite the bench input.
    std::string OutPath() const { return folder.Path() + "\\out.git"; }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void RoundTrip(benchmark::State& state, int32_t mode) {
    Fixture& fixture = TheFixture();
    const CExoString out(fixture.OutPath().c_str());
    for (auto _ : state) {
        // A new file object for each pass, so building and destroying the loaded objects counts
        // towards the time.
        TGITFile file(nullptr, nullptr);
        // The mode has to be chosen before Load, which acts on it.
        file.SetLoadMode(mode);
        file.Load(CExoString("bench"));
        benchmark::DoNotOptimize(file.Save(out));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_LoadAndSaveEveryList(benchmark::State& state) { RoundTrip(state, kGitLoadAll); }
BENCHMARK(BM_LoadAndSaveEveryList)->Unit(benchmark::kMillisecond);

// Doors and triggers as objects, waypoints without models, the other lists passed through.
void BM_LoadAndSaveDoorsAndTriggers(benchmark::State& state) { RoundTrip(state, kGitLoadDoorsAndTriggers); }
BENCHMARK(BM_LoadAndSaveDoorsAndTriggers)->Unit(benchmark::kMillisecond);

// The same two files read, copied field by field into new documents and written.
void BM_GffReaderAndWriterCopyTheSameBytes(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    const std::string out = fixture.OutPath();
    for (auto _ : state) {
        // GFF type tags are four characters long, hence the trailing space in both strings.
        for (const auto& [type, fileType] : {std::pair<uint16_t, const char*>{TGITFile::kInstanceType, "GIT "},
                                            std::pair<uint16_t, const char*>{TGITFile::kCommentType, "GIC "}}) {
            CResGFF source(type, fileType, CResRef("bench"));
            CResStruct top;
            CResGFF copy;
            CResStruct copyTop;
            source.GetTopLevelStruct(&top);
            copy.CreateFile(&copyTop, fileType, "V3.2");
            uint64_t sum = 0;
            krtest::CopyStruct(source, top, &copy, &copyTop, sum);
            // Both passes write to the same path, the comment copy replacing the instance copy;
            // only the cost of writing matters here.
            benchmark::DoNotOptimize(copy.WriteFile(out.c_str()));
        }
    }
    // Counts objects rather than files, since one object is spread over both, which keeps the rate
    // comparable with RoundTrip.
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_GffReaderAndWriterCopyTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
