// Tile matching over a generated tileset of 600 tiles, per search, with a new neighbourhood
// each call and with one repeated (answered from the last search); and reading generated tileset
// texts of 600 and 6,000 tiles in bytes per second beside the floor for that read: splitting the
// same text into lines and key/value pairs (and, lower still, copying its bytes).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include "module/tileset.h"
#include "support/scratchfolder.h"
#include "support/tilesettext.h"

namespace {

// Times tile matching and tileset loading against one workspace that is built on first use and
// shared by the benchmarks. The workspace generates tilesets, writes them to a scratch folder and
// loads the 600-tile set used for matching, whose own tiles supply the neighbourhoods to search
// for. The load benchmark finds its set by a name made from the tile count, while the split and
// copy benchmarks look up the same text in memory by that count. A size passed to one of these
// must therefore be one that the workspace generates.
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
    // A linear congruential step in wrapping 32-bit arithmetic, so each run yields the same tiles.
    // The upper half is used because the low bits of such a generator repeat quickly. From 12345
    // the first seed is 3554416254, its upper half is 54236, and 54236 % 4 = 0 makes the first
    // corner Grass.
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
        // The second draw happens only when the first gives 0, so tiles use up differing numbers
        // of draws. Adding or reordering a draw changes the tiles that follow.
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
        for (int tiles : {600, 6000}) {
            const std::string name = "tload" + std::to_string(tiles);
            const krtest::TileSetText large = GeneratedTileSet(name, tiles);
            texts[tiles] = large.Text();
            large.WriteInto(sets, name);
        }
        services.AddResourceFolder("SETS", sets);
        matching.SetResRef(CResRef("tmatch"));
        matching.Load();
        // Neighbourhoods of the tiles themselves turned every way, so that most searches find some.
        for (const TTileSetTile* tile : matching.m_lTiles) {
            TTileDescriptor d = matching.GetTileDescriptor(*tile);
            // Entries 0 to 7 are four corner pairs and 8 to 11 the four edges; a pair moves
            // together and its edge moves by the same step. With turns = 1 and i = 3, entries 6
            // and 7 come from 0 and 1, and entry 11 from 8.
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

    // Declared before services, which is constructed from it: members are initialised in this
    // order and destroyed in reverse.
    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    TTileSet matching;
    std::vector<TTileDescriptor> wanted;
    // Looked up with operator[], so a count that was not generated would insert an empty text
    // instead of failing.
    std::map<int, std::string> texts;  // by tile count
};

// The workspace is built on the first call, which the benchmarks make before their timed loop, so
// the set-up is not measured.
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

void BM_LoadTileSet(benchmark::State& state) {
    Workspace& w = Shared();
    const int tiles = static_cast<int>(state.range(0));
    const CResRef name(("tload" + std::to_string(tiles)).c_str());
    for (auto _ : state) {
        TTileSet set;
        set.SetResRef(name);
        // Drop the parsed text so that every round reads and parses the file again.
        if (set.GetRes() != nullptr) set.GetRes()->Dump();
        // The tile count is compared as well, so a load that succeeds with too few tiles is also
        // reported.
        if (!set.Load() || set.m_lTiles.size() != static_cast<size_t>(tiles)) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.texts[tiles].size()));
}
BENCHMARK(BM_LoadTileSet)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

// The floor of a load: the text cut into lines, each key line into its key and value.
void BM_SplitTileSetLines(benchmark::State& state) {
    Workspace& w = Shared();
    const std::string& text = w.texts[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        // The pairs are views into the text, so no characters are copied; growing the vector from
        // empty is part of each round.
        std::vector<std::pair<std::string_view, std::string_view>> pairs;
        size_t sections = 0;
        const std::string_view all(text);
        size_t at = 0;
        while (at < all.size()) {
            // Either character ends a line, so "\r\n" leaves an empty line between the two, which
            // counts as neither section nor pair. In "Name=x\r\nType=SET" the first line ends at
            // 6, the empty one at 7, and the next starts at 8.
            size_t end = all.find_first_of("\r\n", at);
            // A last line without a line end runs to the end of the text; at then passes the size
            // and the loop stops.
            if (end == std::string_view::npos) end = all.size();
            const std::string_view line = all.substr(at, end - at);
            if (!line.empty() && line.front() == '[') {
                ++sections;
            } else if (const size_t equals = line.find('='); equals != std::string_view::npos) {
                pairs.emplace_back(line.substr(0, equals), line.substr(equals + 1));
            }
            at = end + 1;
        }
        benchmark::DoNotOptimize(pairs.data());
        benchmark::DoNotOptimize(sections);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SplitTileSetLines)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

void BM_CopyTileSetBytes(benchmark::State& state) {
    Workspace& w = Shared();
    const std::string& text = w.texts[static_cast<int>(state.range(0))];
    // Allocated once outside the loop, so only the copying is timed.
    std::vector<char> copy(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CopyTileSetBytes)->Arg(600)->Arg(6000);

}  // namespace
