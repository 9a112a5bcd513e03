// Tile matching over a generated tileset of 600 tiles, per search, with a new neighbourhood
// each call and with one repeated (answered from the last search); and reading a generated
// tileset text of 6000 tiles in bytes per second beside copying the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "module/tileset.h"
#include "support/scratchfolder.h"
#include "support/tilesettext.h"

namespace {

const char* const kTerrains[] = {"Grass", "Rock", "Sand", "Water"};
const char* const kCrossers[] = {"Road", "Wall"};

// Tiles with corner terrains, heights and crossers taken from a fixed sequence.
krtest::TileSetText GeneratedTileSet(const std::string& name, int tiles) {
    krtest::TileSetText text;
    text.Section("GENERAL", {{"Name", name}, {"Type", "SET"}, {"Version", "V1.0"}, {"Transition", "2.5"}});
    text.Section("TERRAIN TYPES", {{"Count", "4"}});
    for (int i = 0; i < 4; ++i) text.Section("TERRAIN" + std::to_string(i), {{"Name", kTerrains[i]}, {"StrRef", "0"}});
    text.Section("CROSSER TYPES", {{"Count", "2"}});
    for (int i = 0; i < 2; ++i) text.Section("CROSSER" + std::to_string(i), {{"Name", kCrossers[i]}, {"StrRef", "0"}});
    text.Section("TILES", {{"Count", std::to_string(tiles)}});
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    static const char* const kCorners[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
    static const char* const kEdges[] = {"Top", "Right", "Bottom", "Left"};
    for (int i = 0; i < tiles; ++i) {
        std::vector<std::pair<std::string, std::string>> keys{{"Model", "tgen_" + std::to_string(i)},
                                                              {"WalkMesh", "tgen_" + std::to_string(i) + "_wk"}};
        for (const char* corner : kCorners) {
            keys.emplace_back(corner, kTerrains[next(4)]);
            keys.emplace_back(std::string(corner) + "Height", std::to_string(next(4) == 0 ? 1 : 0));
        }
        for (const char* edge : kEdges)
            if (next(4) == 0) keys.emplace_back(edge, kCrossers[next(2)]);
        keys.emplace_back("PathNode", "A");
        keys.emplace_back("Orientation", "0");
        keys.emplace_back("ImageMap2D", "mtgen_" + std::to_string(i));
        text.Section("TILE" + std::to_string(i), keys);
    }
    return text;
}

struct Workspace {
    Workspace() : services(folder) {
        const std::string sets = folder.MakeSubfolder("sets");
        GeneratedTileSet("tmatch", 600).WriteInto(sets, "tmatch");
        const krtest::TileSetText large = GeneratedTileSet("tlarge", 6000);
        largeText = large.Text();
        large.WriteInto(sets, "tlarge");
        services.AddResourceFolder("SETS", sets);
        matching.SetResRef(CResRef("tmatch"));
        matching.Load();
        // Neighbourhoods of the tiles themselves turned every way, so that most searches find some.
        for (const TTileSetTile* tile : matching.m_lTiles) {
            TTileDescriptor d = matching.GetTileDescriptor(*tile);
            for (int turns = 0; turns < 4; ++turns) {
                TTileDescriptor turned;
                for (int i = 0; i < 4; ++i) {
                    turned[2 * i] = d[2 * ((i + turns) % 4)];
                    turned[2 * i + 1] = d[2 * ((i + turns) % 4) + 1];
                    turned[8 + i] = d[8 + (i + turns) % 4];
                }
                wanted.push_back(turned);
            }
        }
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    TTileSet matching;
    std::vector<TTileDescriptor> wanted;
    std::string largeText;
};

Workspace& Shared() {
    static Workspace workspace;
    return workspace;
}

void BM_FindCandidatesNewNeighbourhood(benchmark::State& state) {
    Workspace& w = Shared();
    size_t next = 0;
    for (auto _ : state) {
        w.matching.FindCandidates(w.wanted[next]);
        benchmark::DoNotOptimize(w.matching.GetCandidateCount());
        next = (next + 1) % w.wanted.size();
    }
}
BENCHMARK(BM_FindCandidatesNewNeighbourhood)->Unit(benchmark::kMicrosecond);

void BM_FindCandidatesRepeated(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        w.matching.FindCandidates(w.wanted[0]);
        benchmark::DoNotOptimize(w.matching.GetCandidateCount());
    }
}
BENCHMARK(BM_FindCandidatesRepeated);

void BM_LoadLargeTileSet(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        TTileSet set;
        set.SetResRef(CResRef("tlarge"));
        // Drop the parsed text so that every round reads and parses the file again.
        if (set.GetRes() != nullptr) set.GetRes()->Dump();
        if (!set.Load() || set.m_lTiles.size() != 6000) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.largeText.size()));
}
BENCHMARK(BM_LoadLargeTileSet)->Unit(benchmark::kMillisecond);

void BM_CopyLargeTileSetBytes(benchmark::State& state) {
    Workspace& w = Shared();
    std::vector<char> copy(w.largeText.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), w.largeText.data(), w.largeText.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.largeText.size()));
}
BENCHMARK(BM_CopyLargeTileSetBytes);

}  // namespace
