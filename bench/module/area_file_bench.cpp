// A 32 x 32 area: its first terrain and tiles from a generated tileset beside the same number
// of candidate searches alone; and writing then reading its area file without scene beside the
// GFF writer and reader on the same fields.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "support/scratchfolder.h"
#include "support/tilesettext.h"

namespace {

// Sets two area operations beside the bare work underneath them, all in one shared workspace with
// a generated tileset and a folder for the written files. While it is built, the workspace lays
// out one area and keeps the descriptor of each cell, which the candidate search later replays
// without an area. The two file timings write into the same folder and read back by resource name,
// so the folder has to be rescanned once after each file first appears. Each timing reports cells
// per second, 1,024 to a round, which makes the pairs directly comparable.
constexpr int kSide = 32;

// Every corner pattern of two terrains (and its rotations), so every cell finds tiles.
krtest::TileSetText GeneratedTileSet() {
    krtest::TileSetText text;
    text.Section("GENERAL", {{"Name", "tgen"}, {"Type", "SET"}, {"Version", "V1.0"}, {"Transition", "2.5"},
                             {"Border", "Rock"}, {"Default", "Grass"}, {"Floor", "Rock"}});
    text.Section("TERRAIN TYPES", {{"Count", "2"}});
    text.Section("TERRAIN0", {{"Name", "Grass"}, {"StrRef", "0"}});
    text.Section("TERRAIN1", {{"Name", "Rock"}, {"StrRef", "0"}});
    text.Section("CROSSER TYPES", {{"Count", "0"}});
    // Has to match the loop below, which writes sections TILE0 to TILE15.
    text.Section("TILES", {{"Count", "16"}});
    static const char* const kCorners[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
    for (int i = 0; i < 16; ++i) {
        std::vector<std::pair<std::string, std::string>> keys{{"Model", "tgen_" + std::to_string(i)}};
        for (int corner = 0; corner < 4; ++corner) {
            // Bit n of the tile number picks the terrain of corner n. Tile 5 is binary 0101, so
            // TopLeft and BottomRight are Rock while TopRight and BottomLeft are Grass.
            keys.emplace_back(kCorners[corner], (i >> corner) & 1 ? "Rock" : "Grass");
            keys.emplace_back(std::string(kCorners[corner]) + "Height", "0");
        }
        text.Section("TILE" + std::to_string(i), keys);
    }
    return text;
}

// The tileset text is written and its folder registered before Load looks it up by name. Laying
// out the area in turn needs the loaded set, and the descriptors need the laid-out area.
struct Workspace {
    Workspace() : services(folder) {
        const std::string sets = folder.MakeSubfolder("sets");
        GeneratedTileSet().WriteInto(sets, "tgen");
        services.AddResourceFolder("SETS", sets);
        areas = folder.MakeSubfolder("areas");
        services.AddResourceFolder("AREAS", areas);
        tileSet.SetResRef(CResRef("tgen"));
        tileSet.Load();
        // The descriptors a new area asks for, cell by cell, as its first terrain leaves them.
        TArea area(nullptr, kSide, kSide, nullptr);
        area.m_pTileSet = &tileSet;
        area.InitialiseTerrain();
        const int L = area.m_nCodeRowLength;
        // The code grid has two steps to a cell, so neighbours share the codes on their common
        // border. Even rows and columns hold corners, and an odd step lies in the middle of an
        // edge.
        auto code = [&](int r, int c) { return area.m_lCodeGrid[static_cast<size_t>(r * L + c)]; };
        for (int cell = 0; cell < kSide * kSide; ++cell) {
            // Cell 33 is column 1, row 1 and starts at r = 2, c = 2; its corners lie at rows and
            // columns 2 and 4, its edge middles at 3. The last cell starts at 62 and reaches 64,
            // so the grid needs 65 codes each way.
            const int r = 2 * (cell / kSide), c = 2 * (cell % kSide);
            // Corners go clockwise from the top left, each followed by a zero, then the top,
            // right, bottom and left edges. The top is at r + 2 because rows count upwards.
            cells.push_back({code(r + 2, c), 0, code(r + 2, c + 2), 0, code(r, c + 2), 0, code(r, c), 0,
                             code(r + 2, c + 1), code(r + 1, c + 2), code(r, c + 1), code(r + 1, c)});
        }
        // The set is a member of the workspace and only lent to this local area, so it is taken
        // back before the area is destroyed.
        area.m_pTileSet = nullptr;
        path = areas + "/kr_big.are";
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    TTileSet tileSet;
    std::vector<TTileDescriptor> cells;
    std::string areas, path;
};

Workspace& Shared() {
    static Workspace workspace;
    return workspace;
}

void BM_InitialiseTerrain(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        // A new area in each round, since the first terrain is what is measured; its construction
        // and destruction are therefore timed too.
        TArea area(nullptr, kSide, kSide, nullptr);
        area.m_pTileSet = &w.tileSet;
        area.InitialiseTerrain();
        benchmark::DoNotOptimize(area.m_lTiles.data());
        area.m_pTileSet = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_InitialiseTerrain)->Unit(benchmark::kMillisecond);

// The same searches alone; a search for the previous cell's neighbourhood is answered at once,
// as it is when the area is laid out.
void BM_FindCandidatesOfEveryCell(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        // The descriptors are replayed in cell order, which keeps equal neighbours next to each
        // other as in the layout.
        for (const TTileDescriptor& wanted : w.cells) {
            w.tileSet.FindCandidates(wanted);
            benchmark::DoNotOptimize(w.tileSet.GetCandidateCount());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_FindCandidatesOfEveryCell)->Unit(benchmark::kMillisecond);

void BM_WriteThenReadAreaWithoutScene(benchmark::State& state) {
    Workspace& w = Shared();
    TArea area(nullptr, kSide, kSide, nullptr);
    // This area gets a tile set of its own, so unlike the shared one it is not taken back at the
    // end.
    area.m_pTileSet = new TTileSet;
    for (size_t i = 0; i < area.m_lTiles.size(); ++i) {
        auto* tile = new TAreaTile(nullptr);
        // The same ids, 0 to 15 in turn, that the bare GFF timing stores as Tile_ID.
        tile->m_nTileId = static_cast<int32_t>(i % 16);
        area.m_lTiles[i] = tile;
    }
    // The file exists before the folder is scanned once; every round then writes it anew.
    area.WriteGFF(w.path.c_str());
    w.services.ResMan().RefreshResourceDirectory("AREAS:");
    for (auto _ : state) {
        if (!area.WriteGFF(w.path.c_str())) state.SkipWithError("write failed");
        // Starts with no cells, so the count of 1,024 checked below can only come from the file.
        TArea read(nullptr, 0, 0, nullptr);
        if (!read.ReadGFF("kr_big", false) || read.GetCellCount() != kSide * kSide) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_WriteThenReadAreaWithoutScene)->Unit(benchmark::kMillisecond);

// The GFF writer and reader alone on the same tile elements and a like number of top fields.
void BM_WriteThenReadGffAlone(benchmark::State& state) {
    Workspace& w = Shared();
    static const char* const kByteFields[] = {"Tile_MainLight1", "Tile_MainLight2", "Tile_SrcLight1", "Tile_SrcLight2",
                                              "Tile_AnimLoop1", "Tile_AnimLoop2", "Tile_AnimLoop3"};
    const std::string path = w.areas + "/kr_gff.are";
    bool scanned = false;
    for (auto _ : state) {
        {
            CResGFF gff;
            CResStruct top;
            gff.CreateFile(&top, "ARE ", "V3.2");
            for (int i = 0; i < 40; ++i) gff.SetInt(&top, i, ("Field" + std::to_string(i)).c_str());
            CResList list;
            gff.AddList(&list, &top, "Tile_List");
            for (int i = 0; i < kSide * kSide; ++i) {
                CResStruct element;
                gff.AddListElement(&element, &list, 1);
                gff.SetInt(&element, i % 16, "Tile_ID");
                gff.SetInt(&element, 0, "Tile_Orientation");
                gff.SetInt(&element, 0, "Tile_Height");
                for (const char* label : kByteFields) gff.SetByte(&element, 1, label);
            }
            if (!gff.WriteFile(path.c_str())) state.SkipWithError("write failed");
        }
        // The file does not exist until the first round has written it, so the rescan happens
        // here, once and with the clock stopped.
        if (!scanned) {
            state.PauseTiming();
            w.services.ResMan().RefreshResourceDirectory("AREAS:");
            scanned = true;
            state.ResumeTiming();
        }
        CResGFF gff(2012, "ARE ", CResRef("kr_gff"));
        CResStruct top;
        CResList list;
        // The order counts: the list is looked up in the top struct, which is available only once
        // the file is loaded.
        if (!gff.IsLoaded() || !gff.GetTopLevelStruct(&top) || !gff.GetList(&list, &top, "Tile_List"))
            state.SkipWithError("read failed");
        bool found = false;
        // Adding up the values keeps the reads from being optimised away. With all fields found,
        // the top ones give 780, the ids 64 times 120 and the byte fields 7 times 1,024, so 15,628
        // in all.
        int64_t sum = 0;
        for (int i = 0; i < 40; ++i) sum += gff.GetInt(&top, ("Field" + std::to_string(i)).c_str(), found);
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            gff.GetListElement(&element, &list, i);
            sum += gff.GetInt(&element, "Tile_ID", found) + gff.GetInt(&element, "Tile_Orientation", found) +
                   gff.GetInt(&element, "Tile_Height", found);
            for (const char* label : kByteFields) sum += gff.GetByte(&element, label, found, 1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_WriteThenReadGffAlone)->Unit(benchmark::kMillisecond);

}  // namespace
