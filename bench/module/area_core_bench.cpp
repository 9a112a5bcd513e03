// Area core throughput on a 32 x 32 area: stamping the codes of every cell, relighting every
// tile in a scene with a tile grid (new colours, light set-up and flames), and, beside it,
// placing the same 1,024 tile models with the scene's AddTile alone; under a headless GL view.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "support/arealighttables.h"
#include "support/headlessview.h"
#include "support/modelcleanup.h"
#include "support/scratchfolder.h"
#include "support/tilemodels.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/scene.h"

namespace {

// Times three operations over one workspace that is built on first use and holds two areas of the
// same size. The first area has no scene and serves the stamping; the second has its tiles in a
// scene and serves the relighting. The AddTile timing touches neither area and fills a fresh scene
// in each round, but still needs the workspace for the view, the services and the model file. Both
// areas are reused from round to round, so building them stays outside the timed loops.
constexpr int kSide = 32;
// The name of the .mdl file the workspace writes, of the definition's model and of the model
// handed to AddTile. All three have to agree for the tiles to find their model.
constexpr const char* kTileModel = "bt_area";

// Switches off four parts of the generated model and appends fifteen animations, named "1" to
// "15", each holding just the dummy root.
std::string FlameText() {
    krtest::TileModelOptions options;
    options.floor = options.walkMesh = options.mainLights = options.sourceMarkers = false;
    for (int i = 1; i <= 15; ++i) {
        const std::string name = std::to_string(i);
        options.tail += "newanim " + name + " fx_flame01\n  length 2\n  transtime 0\n  animroot fx_flame01\n"
                        "  node dummy fx_flame01\n    parent NULL\n  endnode\ndoneanim " + name + " fx_flame01\n";
    }
    return krtest::TileModelText("fx_flame01", options);
}

// Cells are numbered row by row: index 33 is column 1, row 1, so its centre is (15, 15, 0). The
// row relies on integer division.
Vector CellCentre(int index) {
    return Vector(10.0f * static_cast<float>(index % kSide) + 5.0f, 10.0f * static_cast<float>(index / kSide) + 5.0f,
                  0.0f);
}

// Set-up order matters: the files are written before their folder is registered, and the interface
// and undo manager are in place before an area or tile is made.
struct Workspace {
    Workspace() : services(folder) {
        const std::string host = folder.MakeSubfolder("areafix");
        WriteText(host + "/lightcolor.2da", krtest::LightColorTableText());
        WriteText(host + "/environment.2da", krtest::EnvironmentTableText());
        WriteText(host + std::string("/") + kTileModel + ".mdl", krtest::TileModelText(kTileModel));
        WriteText(host + "/fx_flame01.mdl", FlameText());
        services.AddResourceFolder("AREAFIX", host);
        bridge = std::make_unique<CVeyraInterface>();
        g_pUndoManager = &undo;

        definition.SetModel(CResRef(kTileModel));
        definition.SetBottomLeft("Grass");
        definition.SetTopRight("Rock");
        definition.SetTop("Road");
        stampArea = std::make_unique<TArea>(nullptr, kSide, kSide, nullptr);
        stampArea->m_pTileSet = new TTileSet;
        for (const char* name : {"Grass", "Rock"}) {
            auto* terrain = new TTileSetTerrainType;
            terrain->SetName(name);
            stampArea->m_pTileSet->m_lTerrainTypes.push_back(terrain);
        }
        auto* road = new TTileSetTerrainType;
        road->SetName("Road");
        stampArea->m_pTileSet->m_lCrosserTypes.push_back(road);
        for (int i = 0; i < kSide * kSide; ++i) {
            auto* tile = new TAreaTile(nullptr);
            // One definition serves every tile; only the orientation differs, cycling through 0 to
            // 3.
            tile->m_pTileSetTile = &definition;
            tile->m_nOrientation = i % 4;
            stampArea->m_lTiles[static_cast<size_t>(i)] = tile;
        }

        litScene = Scene::Create("bench_area");
        // The grid comes before the tiles, and its 10-unit cells match the spacing in CellCentre.
        litScene->CreateTileGrid(kSide, kSide, 0, 1, 10.0f);
        litArea = std::make_unique<TArea>(litScene, kSide, kSide, nullptr);
        for (int i = 0; i < kSide * kSide; ++i) {
            const Vector centre = CellCentre(i);
            litArea->m_lTiles[static_cast<size_t>(i)] =
                new TAreaTile(&definition, litScene, i % 4, 2.5f, centre.x, centre.y, centre.z);
        }
    }
    // Tears down users before what they use: the lit area before its scene, and the cached models
    // before the interface. The global undo pointer is cleared because it points at a member that
    // dies with the workspace.
    ~Workspace() {
        litArea.reset();
        delete litScene;
        stampArea.reset();
        g_pUndoManager = nullptr;
        krtest::FreeAllCachedModels();
        bridge.reset();
    }
    static void WriteText(const std::string& path, const std::string& text) {
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }

    krtest::HeadlessView view;
    // Must stay above the services, whose constructor takes it; destruction in reverse order then
    // keeps the folder until they are gone.
    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    std::unique_ptr<CVeyraInterface> bridge;
    TCommand<TArea> undo{nullptr, 32};
    TTileSetTile definition;
    std::unique_ptr<TArea> stampArea;
    Scene* litScene = nullptr;
    std::unique_ptr<TArea> litArea;
};

Workspace& Shared() {
    static Workspace workspace;
    return workspace;
}

void BM_StampTileCodesEveryCell(benchmark::State& state) {
    TArea& area = *Shared().stampArea;
    for (auto _ : state) {
        for (int i = 0; i < kSide * kSide; ++i) area.StampTileCodes(i, area.m_lTiles[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(area.m_lCodeGrid.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_StampTileCodesEveryCell)->Unit(benchmark::kMicrosecond);

void BM_RelightTilesEveryCell(benchmark::State& state) {
    TArea& area = *Shared().litArea;
    for (auto _ : state) area.RelightTiles();
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_RelightTilesEveryCell)->Unit(benchmark::kMillisecond);

void BM_AddTileEveryCellAlone(benchmark::State& state) {
    // Called for its side effects alone; the result is not needed.
    Shared();
    for (auto _ : state) {
        // Making and deleting the scene are kept off the clock, so a round counts just its 1,024
        // AddTile calls.
        state.PauseTiming();
        Scene* scene = Scene::Create("bench_tiles");
        scene->CreateTileGrid(kSide, kSide, 0, 1, 10.0f);
        state.ResumeTiming();
        for (int i = 0; i < kSide * kSide; ++i) {
            const Vector centre = CellCentre(i);
            benchmark::DoNotOptimize(scene->AddTile(kTileModel, &centre, i % 4, 0, nullptr));
        }
        state.PauseTiming();
        delete scene;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_AddTileEveryCellAlone)->Unit(benchmark::kMillisecond);

}  // namespace
