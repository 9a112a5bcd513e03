// The first terrain and tiles of a new area: border terrain on the rim, the floor terrain in
// the middle, the default terrain elsewhere, a fitting tile picked for every cell, then the
// preset named after the tileset and its lighting scheme.
#include <cmath>
#include <cstring>
#include <string>

#include "module/area.h"
#include "module/areatile.h"
#include "module/defaultfile.h"
#include "module/tileset.h"
#include "plat/sys/clock.h"
#include "plat/sys/random.h"

namespace {

// A code column (or row) in the middle of a side of n tiles: the one middle corner of an even
// side, the two corners of the middle tile of an odd one.
bool IsMiddle(int32_t code, int32_t n) {
    if (n % 2 == 0) return code == n;
    return code == 2 * (n / 2) || code == 2 * (n / 2) + 2;
}

int16_t TerrainOrZero(const TTileSet& tileSet, const CExoString& name) {
    const int16_t index = tileSet.IndexOfTerrain(name);
    return index < 0 ? int16_t(0) : index;
}

// Seconds of the platform's clock, so a test clock fixes the tiles picked.
uint32_t ClockSeed() {
    const double seconds = plat::sys::Now() * 86400.0;
    if (!std::isfinite(seconds)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(seconds)));
}

}  // namespace

void TArea::InitialiseTerrain() {
    if (m_pTileSet == nullptr) return;
    TTileSet& tileSet = *m_pTileSet;
    const int16_t border = TerrainOrZero(tileSet, tileSet.GetBorder());
    const int16_t fill = TerrainOrZero(tileSet, tileSet.GetDefault());
    const int16_t floor = TerrainOrZero(tileSet, tileSet.m_sFloor);
    const int32_t width = Width, height = Height;
    const int32_t L = m_nCodeRowLength;
    for (int32_t r = 0; r < m_nCodeRowCount; ++r) {
        for (int32_t c = 0; c < L; ++c) {
            int16_t code = -1;
            if (r % 2 == 0 && c % 2 == 0) {
                if (r == 0 || r == 2 * height || c == 0 || c == 2 * width) code = border;
                else code = IsMiddle(c, width) && IsMiddle(r, height) ? floor : fill;
            }
            m_lCodeGrid[static_cast<size_t>(r * L + c)] = code;
        }
    }

    plat::sys::CrtSrand(ClockSeed());
    TTileDescriptor wanted;
    wanted.fill(-1);
    for (int corner = 0; corner < 4; ++corner) wanted[2 * corner + 1] = 0;
    const float step = tileSet.m_fTransition;
    auto code = [&](int32_t r, int32_t c) { return m_lCodeGrid[static_cast<size_t>(r * L + c)]; };
    for (int32_t cell = 0; cell < GetCellCount(); ++cell) {
        const int32_t row = cell / width, column = cell % width;
        const int32_t r = 2 * row, c = 2 * column;
        const int16_t values[8] = {code(r + 2, c), code(r + 2, c + 2), code(r, c + 2), code(r, c),
                                   code(r + 2, c + 1), code(r + 1, c + 2), code(r, c + 1), code(r + 1, c)};
        bool changed = cell == 0;
        for (int k = 0; k < 8; ++k) {
            int16_t& slot = k < 4 ? wanted[2 * k] : wanted[8 + (k - 4)];
            if (slot != values[k]) changed = true;
            slot = values[k];
        }
        if (changed) tileSet.FindCandidates(wanted);
        int32_t orientation = 0;
        TTileSetTile* pick = tileSet.RandomCandidate(orientation);
        if (pick == nullptr) continue;
        auto* tile = new TAreaTile(nullptr);
        tile->m_nTileId = pick->m_nTileId;
        tile->m_nOrientation = orientation;
        tile->SetPosition(step, static_cast<float>(10 * column + 5 + m_nMinX), static_cast<float>(10 * row + 5 + m_nMinY),
                          0.0f);
        tile->m_nHeightLevel = 0;
        tile->m_pTileSetTile = pick;
        tile->m_nMainLight1 = pick->m_nMainLight1;
        tile->m_nMainLight2 = pick->m_nMainLight2;
        tile->m_nSourceLight1 = pick->m_nSourceLight1;
        tile->m_nSourceLight2 = pick->m_nSourceLight2;
        tile->m_nAnimLoop1 = pick->m_nAnimLoop1;
        tile->m_nAnimLoop2 = pick->m_nAnimLoop2;
        tile->m_nAnimLoop3 = pick->m_nAnimLoop3;
        tile->SetModelName(pick->GetModelString().Text());
        TAreaTile*& slot = m_lTiles[static_cast<size_t>(cell)];
        delete slot;
        slot = tile;
    }

    CExoString presetName = tileSet.CResHelper<CResSET, 2013>::GetResRef().CopyToString();
    if (presetName.IsEmpty()) presetName = tileSet.m_sName;
    std::string trimmed = presetName.Text() != nullptr ? presetName.Text() : "";
    const size_t first = trimmed.find_first_not_of(" \t\r\n");
    trimmed = first == std::string::npos ? std::string() : trimmed.substr(first);
    trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
    presetName = CExoString(trimmed.c_str());
    TDefaultFile presets(TDefaultFile::kAreaPresets);
    presets.GetPreset(this, presetName);
    ApplyLightingScheme();
}
