// Tile matching: the tiles that show a wanted neighbourhood in some orientation, the choice
// among them, the configurations a tileset can show, and the terrain change rules.
#include "module/tileset.h"

#include <algorithm>
#include <cstdint>

#include "plat/sys/codepage.h"
#include "plat/sys/random.h"

namespace {

// Descriptor positions: corner i's terrain at 2i, its height at 2i + 1, edge i's crosser at 8 + i.
constexpr int kCorners = 4;
constexpr int kEdgeBase = 8;

// The descriptor of a tile turned by `turns` quarter turns: rotated corner and edge i take
// the tile's corner and edge (i + turns) mod 4.
bool RotatedEquals(const TTileDescriptor& tile, int turns, const TTileDescriptor& wanted) {
    for (int i = 0; i < kCorners; ++i) {
        const int from = (i + turns) % kCorners;
        if (tile[2 * from] != wanted[2 * i] || tile[2 * from + 1] != wanted[2 * i + 1] ||
            tile[kEdgeBase + from] != wanted[kEdgeBase + i])
            return false;
    }
    return true;
}

// The descriptor turned by `turns` quarter turns.
TTileDescriptor Rotated(const TTileDescriptor& d, int turns) {
    TTileDescriptor turned;
    for (int i = 0; i < kCorners; ++i) {
        const int from = (i + turns) % kCorners;
        turned[2 * i] = d[2 * from];
        turned[2 * i + 1] = d[2 * from + 1];
        turned[kEdgeBase + i] = d[kEdgeBase + from];
    }
    return turned;
}

// The least of the four rotations: equal for every rotation of one shape.
TTileDescriptor Shape(const TTileDescriptor& d) {
    TTileDescriptor least = d;
    for (int turns = 1; turns < 4; ++turns) least = std::min(least, Rotated(d, turns));
    return least;
}

}  // namespace

TTileDescriptor TTileSet::GetTileDescriptor(const TTileSetTile& tile) const {
    return {IndexOfTerrain(tile.m_sTopLeft),     tile.m_nTopLeftHeight,
            IndexOfTerrain(tile.m_sTopRight),    tile.m_nTopRightHeight,
            IndexOfTerrain(tile.m_sBottomRight), tile.m_nBottomRightHeight,
            IndexOfTerrain(tile.m_sBottomLeft),  tile.m_nBottomLeftHeight,
            IndexOfCrosser(tile.m_sTop),         IndexOfCrosser(tile.m_sRight),
            IndexOfCrosser(tile.m_sBottom),      IndexOfCrosser(tile.m_sLeft)};
}

void TTileSet::ClearCandidates() {
    m_lCandidateTiles.clear();
    m_lCandidateOrientations.clear();
}

void TTileSet::FindCandidates(const TTileDescriptor& wanted) {
    // A neighbourhood asked for again (an area filled with one terrain) keeps its answer.
    if (m_bLastSearchedValid && wanted == m_aLastSearched) return;
    ClearCandidates();
    m_aLastSearched = wanted;
    m_bLastSearchedValid = true;
    for (TTileSetTile* tile : m_lTiles) {
        if (tile->m_pGroup != nullptr) continue;
        const TTileDescriptor descriptor = GetTileDescriptor(*tile);
        for (int turns = 0; turns < 4; ++turns) {
            if (!RotatedEquals(descriptor, turns, wanted)) continue;
            m_lCandidateTiles.push_back(tile);
            m_lCandidateOrientations.push_back(turns);
        }
    }
}

TTileSetTile* TTileSet::RandomCandidate(int32_t& orientation) {
    orientation = 0;
    if (m_lCandidateTiles.empty()) return nullptr;
    const size_t pick = static_cast<size_t>(plat::sys::CrtRand()) % m_lCandidateTiles.size();
    orientation = m_lCandidateOrientations[pick];
    return m_lCandidateTiles[pick];
}

TTileSetTile* TTileSet::NextCandidate(const TTileDescriptor& wanted, int32_t& orientation, const CResRef& model) {
    FindCandidates(wanted);
    const CExoString modelName = model.CopyToString();
    for (size_t k = 0; k < m_lCandidateTiles.size(); ++k) {
        if (m_lCandidateOrientations[k] != orientation ||
            !plat::sys::AnsiSameText(m_lCandidateTiles[k]->GetModelString().Text(), modelName.Text()))
            continue;
        const size_t next = k + 1 < m_lCandidateTiles.size() ? k + 1 : 0;
        orientation = m_lCandidateOrientations[next];
        return m_lCandidateTiles[next];
    }
    return nullptr;
}

void TTileSet::AddTileConfiguration(const TTileDescriptor& descriptor) {
    if (m_lConfigurationShapes.insert(Shape(descriptor)).second) m_lTileConfigurations.push_back(descriptor);
}

// A configuration matches when one of its rotations equals the descriptor, that is when both
// have the same least rotation.
bool TTileSet::HasTileConfiguration(const TTileDescriptor& descriptor) const {
    return m_lConfigurationShapes.count(Shape(descriptor)) > 0;
}

int32_t TTileSet::GetRuleIndex(int32_t placedTerrain, int32_t placedHeight, int32_t adjacentHeight,
                               int32_t adjacentTerrain) const {
    const int32_t n = static_cast<int32_t>(m_lTerrainTypes.size());
    return placedTerrain * 4 * n + placedHeight * 2 * n + adjacentTerrain * 2 + adjacentHeight;
}

// ---- Rules.

TTileSetRule::TTileSetRule(int32_t terrainCount)
    : m_nTerrainCount(terrainCount < 0 ? 0 : terrainCount),
      m_nEntryCount(int64_t(4) * m_nTerrainCount * m_nTerrainCount) {}

void TTileSetRule::Read(TTileSet& tileSet, const CExoString& section) {
    const char* name = section.Text();
    const CExoString empty;
    const int32_t adjacent = tileSet.IndexOfTerrain(tileSet.GetString(name, "Adjacent", empty));
    const int32_t changed = tileSet.IndexOfTerrain(tileSet.GetString(name, "Changed", empty));
    const int32_t placed = tileSet.IndexOfTerrain(tileSet.GetString(name, "Placed", empty));
    const int32_t adjacentHeight = tileSet.GetInt(name, "AdjacentHeight", 0);
    const int32_t changedHeight = tileSet.GetInt(name, "ChangedHeight", 0);
    const int32_t placedHeight = tileSet.GetInt(name, "PlacedHeight", 0);
    // An unknown terrain or a height flag other than 0 and 1 would land on another rule's entry.
    if (placed < 0 || placed >= m_nTerrainCount || adjacent < 0 || adjacent >= m_nTerrainCount) return;
    if ((placedHeight != 0 && placedHeight != 1) || (adjacentHeight != 0 && adjacentHeight != 1)) return;
    const int64_t index = int64_t(placed) * 4 * m_nTerrainCount + int64_t(placedHeight) * 2 * m_nTerrainCount +
                          int64_t(adjacent) * 2 + adjacentHeight;
    if (index > INT32_MAX) return;
    SetEntry(static_cast<int32_t>(index), static_cast<int16_t>(changed), static_cast<int16_t>(changedHeight));
}

void TTileSetRule::SetEntry(int32_t index, int16_t changedTerrain, int16_t changedHeight) {
    if (index < 0 || index >= m_nEntryCount) return;
    m_lEntries[index] = {changedTerrain, changedHeight};
}

int16_t TTileSetRule::GetChangedTerrain(int32_t index) const {
    const auto found = index >= 0 && index < m_nEntryCount ? m_lEntries.find(index) : m_lEntries.end();
    return found != m_lEntries.end() ? found->second[0] : int16_t(-1);
}

int16_t TTileSetRule::GetChangedHeight(int32_t index) const {
    const auto found = index >= 0 && index < m_nEntryCount ? m_lEntries.find(index) : m_lEntries.end();
    return found != m_lEntries.end() ? found->second[1] : int16_t(-1);
}
