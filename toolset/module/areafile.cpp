// The area file: an "ARE " GFF of the area's properties, its expansion list and one tile
// element per cell, read with a scene for the area viewer or without one for dialogs and
// lists; and the area's name and tag read alone.
#include "module/areafile.h"

#include <cstring>
#include <string>

#include "exobase/resgff.h"
#include "module/area.h"
#include "module/area_internal.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "services/messagequeue.h"
#include "veyra/scene/scene.h"

namespace {

// The resource type used to look up an area; WriteGFF names its tileset through the neighbouring
// type, 2013.
constexpr uint16_t kAreaResType = 2012;
// Four characters, the trailing space included: Readable() compares exactly these four bytes and
// WriteGFF puts them in the header of a new file.
constexpr const char* kAreaFileType = "ARE ";
// Struct ids that WriteGFF stamps on list elements. ReadGFF does not check them; it goes by list
// label and element position.
constexpr uint32_t kExpansionStructId = 0;
constexpr uint32_t kTileStructId = 1;

// The area resource, demanded; null data when it cannot be read or is no area file.
class AreaResource {
public:
    explicit AreaResource(const char* resref)
        : gff_(kAreaResType, kAreaFileType, CResRef(resref != nullptr ? resref : "")) {}
    // The order of the tests matters: the size is known to be at least 4 before four bytes are
    // compared, and top_ is filled last. Gff() and Top() give usable values only after this has
    // returned true.
    bool Readable() {
        return gff_.IsLoaded() && gff_.GetSize() >= 4 && std::memcmp(gff_.CRes::GetData(), kAreaFileType, 4) == 0 &&
               gff_.GetTopLevelStruct(&top_);
    }
    CResGFF& Gff() { return gff_; }
    const CResStruct* Top() const { return &top_; }

private:
    CResGFF gff_;
    CResStruct top_;
};

// Row first, then column, both counted from 0: cell 8 of an area 6 wide is shown as "(1, 2)".
std::string CellName(int32_t row, int32_t column) {
    return "(" + std::to_string(row) + ", " + std::to_string(column) + ")";
}

// Turns a null name into empty text, so the callers below can hand it back as their fallback.
CExoString ResRefText(const char* resref) { return CExoString(resref != nullptr ? resref : ""); }

}  // namespace

// Checks size and tile list first, then takes the properties, clears the old tiles, replaces the
// tileset, sizes the grids and fills them cell by cell. A false result means the area's own fields
// were left as they were.
bool TArea::ReadGFF(const char* resref, bool withScene) {
    AreaProgress progress(m_pViewer, kReadTitleStrRef, false);
    TMousePtr cursor;
    AreaResource resource(resref);
    // Both conditions are needed. Without a scene the tiles still get their ids, orientation,
    // height and lights from the file, but no model, groups or tile codes.
    const bool scene = withScene && m_pScene != nullptr;
    bool read = false;
    if (resource.Readable()) {
        CResGFF& gff = resource.Gff();
        const CResStruct* top = resource.Top();
        bool found = false;
        // The size decides every index below: a size the grids cannot hold refuses the file
        // before anything of the area changes.
        const int32_t width = gff.GetInt(top, "Width", found, 6);
        // A missing size field reads as 6, which then goes through the same range check as a
        // stored one.
        const int32_t height = gff.GetInt(top, "Height", found, 6);
        // A tile list that holds no readable tile (its entries reaching past the end of the
        // file's lists read as none) is damage: read, it would give an area without its tiles,
        // which a save would then write over the file. Lists shorter or longer than the grid
        // are read as far as they go.
        CResList tileList;
        const bool sized = width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide;
        const bool listed = gff.GetFieldType(top, "Tile_List") == CResGFF::FIELD_LIST;
        // A file with no Tile_List, or with a field of another type under that label, passes and
        // gives an area whose cells are all empty. A list that is present must open and count at
        // least one element.
        const bool tilesWhole =
            !listed || (gff.GetList(&tileList, top, "Tile_List") && gff.GetListCount(&tileList) > 0);
        if (sized && tilesWhole) {
            read = true;
            // From here on the file is accepted. The found flag is not looked at: a missing field
            // simply takes the default given in its call.
            ID = gff.GetInt(top, "ID", found, 1);
            Creator_ID = gff.GetInt(top, "Creator_ID", found, 0);
            Version = gff.GetDword(top, "Version", found, 0);
            Tag = gff.GetString(top, "Tag", found);
            Name = gff.GetLocString(top, "Name", found);
            Comments = gff.GetString(top, "Comments", found);
            // The name comes from the argument, not from the "ResRef" field in the file, so a file
            // stored under another name is known by the name it was opened with.
            ResRef = CResRef(resref != nullptr ? resref : "");
            CResList list;
            CResStruct element;
            if (gff.GetList(&list, top, "Expansion_List")) {
                const uint32_t count = gff.GetListCount(&list);
                for (uint32_t i = 0; i < count; ++i) {
                    if (!gff.GetListElement(&element, &list, i)) continue;
                    auto* expansion = new TExpansion;
                    expansion->Name = gff.GetLocString(&element, "Expansion_Name", found);
                    expansion->ID = gff.GetInt(&element, "Expansion_ID", found, 0);
                    if (i < m_lExpansions.size()) {
                        delete m_lExpansions[i];
                        m_lExpansions.erase(m_lExpansions.begin() + i);
                    }
                    m_lExpansions.push_back(expansion);
                }
            }
            // Three switches share one number: 5 gives Interior 1, Underground 0 and Natural 1.
            // WriteGFF packs them with the same bits.
            const uint32_t flags = gff.GetDword(top, "Flags", found, 0);
            Interior = (flags & 1) != 0 ? 1 : 0;
            Underground = (flags & 2) != 0 ? 1 : 0;
            Natural = (flags & 4) != 0 ? 1 : 0;
            // The weather values are stored as INT but held in a byte, so only the low eight bits
            // survive: 300 becomes 44.
            ChanceRain = static_cast<uint8_t>(gff.GetInt(top, "ChanceRain", found, 0) & 0xFF);
            ChanceSnow = static_cast<uint8_t>(gff.GetInt(top, "ChanceSnow", found, 0) & 0xFF);
            ChanceLightning = static_cast<uint8_t>(gff.GetInt(top, "ChanceLightning", found, 0) & 0xFF);
            WindPower = static_cast<uint8_t>(gff.GetInt(top, "WindPower", found, 0) & 0xFF);
            ModSpotCheck = gff.GetInt(top, "ModSpotCheck", found, 0);
            ModListenCheck = gff.GetInt(top, "ModListenCheck", found, 0);
            MoonAmbientColor = gff.GetDword(top, "MoonAmbientColor", found, 0);
            MoonDiffuseColor = gff.GetDword(top, "MoonDiffuseColor", found, 0);
            MoonFogAmount = gff.GetByte(top, "MoonFogAmount", found, 0);
            MoonFogColor = gff.GetDword(top, "MoonFogColor", found, 0);
            MoonShadows = gff.GetByte(top, "MoonShadows", found, 0);
            SunAmbientColor = gff.GetDword(top, "SunAmbientColor", found, 0);
            SunDiffuseColor = gff.GetDword(top, "SunDiffuseColor", found, 0);
            SunFogAmount = gff.GetByte(top, "SunFogAmount", found, 0);
            SunFogColor = gff.GetDword(top, "SunFogColor", found, 0);
            SunShadows = gff.GetByte(top, "SunShadows", found, 0);
            FogClipDist = gff.GetFloat(top, "FogClipDist", found, 45.0f);
            SkyBox = gff.GetByte(top, "SkyBox", found, 0);
            ShadowOpacity = gff.GetByte(top, "ShadowOpacity", found, 50);
            IsNight = gff.GetByte(top, "IsNight", found, 0);
            DayNightCycle = gff.GetByte(top, "DayNightCycle", found, 1);
            LoadScreenID = gff.GetWord(top, "LoadScreenID", found, 0);
            LightingScheme = gff.GetByte(top, "LightingScheme", found, 0);
            PlayerVsPlayer = gff.GetByte(top, "PlayerVsPlayer", found, 0);
            NoRest = gff.GetByte(top, "NoRest", found, 0);
            // Width and Height now describe the new grid while m_lTiles still holds the old cells,
            // so the clearing loop below walks the vector itself and not GetCellCount().
            Width = static_cast<uint8_t>(width);
            Height = static_cast<uint8_t>(height);
            OnEnter = gff.GetResRef(top, "OnEnter", found);
            OnExit = gff.GetResRef(top, "OnExit", found);
            OnHeartbeat = gff.GetResRef(top, "OnHeartbeat", found);
            OnUserDefined = gff.GetResRef(top, "OnUserDefined", found);
            const CResRef tileSetName = gff.GetResRef(top, "Tileset", found);

            // Old tiles (an area read twice) leave the scene with their groups and lights while
            // the grid that holds them still stands: a new grid would leave their lights behind
            // in the scene, pointing into the freed tiles.
            for (TAreaGroup* group : m_lGroups) delete group;
            m_lGroups.clear();
            const bool hadTiles = !m_lTiles.empty();
            // The loop variable is a reference to the slot, so setting it to null clears the grid
            // entry too and no slot keeps a pointer to a tile already given up.
            for (TAreaTile*& tile : m_lTiles) {
                if (tile == nullptr) continue;
                tile->RemoveFromScene();
                DestroyParkedTile(tile);
                tile = nullptr;
            }
            // The scene's grid is 32 by 32 whatever the area's size, and it is created before the
            // AddTile calls below place anything in the scene.
            if (scene) {
                m_pScene->CreateTileGrid(32, 32, 0, 1, kTileSize);
                LoadTileLightColours();
                ApplySunLight();
            }
            // Each cell is 10 units wide and deep with the origin at 0, so a width of 6 spans 0 to
            // 60. Tile positions below are offset from these minimums.
            m_nMaxY = 10 * Height;
            m_nMinY = 0;
            m_nMaxX = 10 * Width;
            m_nMinX = 0;

            // The old tiles were cleared first because their m_pTileSetTile pointers were taken
            // from this tileset's list.
            delete m_pTileSet;
            m_pTileSet = new TTileSet;
            m_pTileSet->SetResRef(tileSetName);
            // The tileset is loaded only for a scene; otherwise it carries just its name, which is
            // enough for WriteGFF to store it again. A failed load is reported but does not make
            // the read fail.
            if (scene && !m_pTileSet->Load())
                PostAreaMessage(CExoString(("Area '" + std::string(resref != nullptr ? resref : "") +
                                            "': its tileset cannot be read; its tiles are left out.")
                                               .c_str()));

            const bool hasTiles = gff.GetList(&list, top, "Tile_List");
            const uint32_t count = hasTiles ? gff.GetListCount(&list) : 0;
            // The 4 covers the three conditional steps that follow and the one after
            // RefreshStaticGeometry(): 36 tiles give a total of 40.
            if (hasTiles && scene) progress.Show(static_cast<int32_t>(count) + 4);
            if (hadTiles) progress.Step();
            if (!m_lCodeGrid.empty()) progress.Step();
            if (!m_lHeightGrid.empty()) progress.Step();
            // Every cell starts null, and cells that the list does not reach or cannot supply stay
            // so. Code that walks the grid must expect null entries.
            m_lTiles.assign(static_cast<size_t>(GetCellCount()), nullptr);
            // The code grid has two entries per cell plus a closing one in each direction: a 6 by
            // 6 area gets 13 by 13, or 169 zeros.
            m_nCodeRowLength = static_cast<int16_t>(2 * Width + 1);
            m_nCodeRowCount = static_cast<int16_t>(2 * Height + 1);
            m_lCodeGrid.assign(static_cast<size_t>(m_nCodeRowLength) * static_cast<size_t>(m_nCodeRowCount), 0);
            // The height grid has one entry per cell corner, so 6 by 6 cells need 7 by 7 entries.
            m_nHeightRowLength = static_cast<int16_t>(Width + 1);
            m_nHeightRowCount = static_cast<int16_t>(Height + 1);
            m_lHeightGrid.assign(static_cast<size_t>(m_nHeightRowLength) * static_cast<size_t>(m_nHeightRowCount), 0);

            const float step = m_pTileSet->m_fTransition;
            const uint32_t cells = static_cast<uint32_t>(GetCellCount());
            std::string unknownTiles;
            // Stops at the shorter of list and grid: 10 elements for 36 cells fill the first 10,
            // and elements past the last cell are ignored.
            for (uint32_t i = 0; hasTiles && i < count && i < cells; ++i) {
                // An unreadable element leaves its own cell null; i still advances, so later tiles
                // keep their places.
                if (!gff.GetListElement(&element, &list, i)) continue;
                // Cells run along a row first: with Width 6, element 8 is row 1, column 2.
                const int32_t row = static_cast<int32_t>(i) / Width, column = static_cast<int32_t>(i) % Width;
                auto* tile = new TAreaTile(scene ? m_pScene : nullptr);
                tile->m_nTileId = gff.GetInt(&element, "Tile_ID", found, 0);
                // Brings any stored number into 0 to 3. C++ keeps the sign in a remainder, so the
                // 4 is added before the second one: -1 becomes 3, and 5 becomes 1.
                tile->m_nOrientation = ((gff.GetInt(&element, "Tile_Orientation", found, 0) % 4) + 4) % 4;
                const int32_t level = gff.GetInt(&element, "Tile_Height", found, 0);
                tile->m_nMainLight1 = gff.GetByte(&element, "Tile_MainLight1", found, 1);
                tile->m_nMainLight2 = gff.GetByte(&element, "Tile_MainLight2", found, 1);
                tile->m_nSourceLight1 = gff.GetByte(&element, "Tile_SrcLight1", found, 1);
                tile->m_nSourceLight2 = gff.GetByte(&element, "Tile_SrcLight2", found, 1);
                tile->m_nAnimLoop1 = gff.GetByte(&element, "Tile_AnimLoop1", found, 1);
                tile->m_nAnimLoop2 = gff.GetByte(&element, "Tile_AnimLoop2", found, 1);
                tile->m_nAnimLoop3 = gff.GetByte(&element, "Tile_AnimLoop3", found, 1);
                // The position is the cell's centre, hence the 5: row 1, column 2 gives x 25 and y
                // 15. The height is the level times the tileset's step.
                tile->m_vPosition = Vector(static_cast<float>(10 * column + m_nMinX + 5),
                                           static_cast<float>(10 * row + m_nMinY + 5),
                                           static_cast<float>(static_cast<double>(level) * step));
                tile->m_nHeightLevel = level;
                if (scene) {
                    const int32_t id = tile->m_nTileId;
                    // The negative test comes before the cast, since a negative id turned into
                    // size_t would become a huge number. The check needs a loaded tileset, so a
                    // read without a scene keeps ids as they are.
                    if (id < 0 || static_cast<size_t>(id) >= m_pTileSet->m_lTiles.size()) {
                        // A tile the tileset lacks leaves its cell empty.
                        unknownTiles += (unknownTiles.empty() ? "" : ", ") + CellName(row, column);
                        // The tile is neither in the scene nor in m_lTiles yet, so deleting it
                        // here leaves no pointer behind.
                        delete tile;
                        progress.Step();
                        continue;
                    }
                    TTileSetTile* definition = m_pTileSet->m_lTiles[static_cast<size_t>(id)];
                    tile->m_pTileSetTile = definition;
                    // The model name must be set before AddTile, which is given m_sModel.
                    tile->SetModelName(definition->GetModelString().Text());
                    tile->m_pObject =
                        m_pScene->AddTile(tile->m_sModel, &tile->m_vPosition, tile->m_nOrientation, 0, nullptr);
                    const Vector at = tile->GetPosition();
                    tile->SetPosition(step, at.x, at.y, at.z);
                    // The level is set again after SetPosition, so the tile ends with the level
                    // from the file whatever that call did to it.
                    tile->m_nHeightLevel = level;
                    tile->SetupLightsAndAnimations(m_pScene, nullptr);
                    // The tile is passed along with its index because its slot in m_lTiles is
                    // still null at this point.
                    StampTileCodes(static_cast<int32_t>(i), tile);
                    progress.Step();
                }
                m_lTiles[i] = tile;
            }
            if (!unknownTiles.empty())
                PostAreaMessage(CExoString(("Area '" + std::string(resref != nullptr ? resref : "") +
                                            "': tiles its tileset does not have were left out at " + unknownTiles + ".")
                                               .c_str()));
            // Groups are rebuilt once, after the loop, when every tile that could be placed is in
            // the grid.
            if (hasTiles && scene) RebuildGroups();
        }
    }
    // This tests m_pScene and not the local flag, so an existing scene is also refreshed after a
    // refused file or a read that asked for no scene.
    if (m_pScene != nullptr) {
        m_pScene->RefreshStaticGeometry();
        progress.Step();
    }
    return read;
}

// The conditional gives a const char*, which selects the overload below and not this one again.
bool TArea::WriteGFF(const CExoString& path) { return WriteGFF(path.Text() != nullptr ? path.Text() : ""); }

// Builds the whole file in memory from the area's fields, expansions and cells, and writes it to
// the path in the last step. Labels and value types must stay in line with ReadGFF, which looks
// fields up by label.
bool TArea::WriteGFF(const char* path) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, kAreaFileType, "V3.2")) return false;
    gff.SetInt(&top, ID, "ID");
    gff.SetInt(&top, Creator_ID, "Creator_ID");
    // The file gets the next number while the member keeps its value: an area holding 7 writes 8,
    // and holds 8 only once that file is read.
    gff.SetDword(&top, Version + 1, "Version");
    gff.SetString(&top, Tag, "Tag");
    gff.SetLocString(&top, Name, "Name");
    gff.SetResRef(&top, ResRef, "ResRef");
    gff.SetString(&top, Comments, "Comments");
    CResList expansions;
    gff.AddList(&expansions, &top, "Expansion_List");
    CResStruct element;
    for (const TExpansion* expansion : m_lExpansions) {
        gff.AddListElement(&element, &expansions, kExpansionStructId);
        gff.SetLocString(&element, expansion->Name, "Expansion_Name");
        gff.SetInt(&element, expansion->ID, "Expansion_ID");
    }
    const uint32_t flags = (Interior ? 1u : 0u) | (Underground ? 2u : 0u) | (Natural ? 4u : 0u);
    gff.SetDword(&top, flags, "Flags");
    gff.SetInt(&top, ModSpotCheck, "ModSpotCheck");
    gff.SetInt(&top, ModListenCheck, "ModListenCheck");
    gff.SetDword(&top, MoonAmbientColor, "MoonAmbientColor");
    gff.SetDword(&top, MoonDiffuseColor, "MoonDiffuseColor");
    gff.SetByte(&top, MoonFogAmount, "MoonFogAmount");
    gff.SetDword(&top, MoonFogColor, "MoonFogColor");
    gff.SetByte(&top, MoonShadows, "MoonShadows");
    gff.SetDword(&top, SunAmbientColor, "SunAmbientColor");
    gff.SetDword(&top, SunDiffuseColor, "SunDiffuseColor");
    gff.SetByte(&top, SunFogAmount, "SunFogAmount");
    gff.SetDword(&top, SunFogColor, "SunFogColor");
    gff.SetByte(&top, SunShadows, "SunShadows");
    gff.SetByte(&top, static_cast<uint8_t>(IsNight), "IsNight");
    gff.SetByte(&top, LightingScheme, "LightingScheme");
    gff.SetByte(&top, ShadowOpacity, "ShadowOpacity");
    gff.SetFloat(&top, FogClipDist, "FogClipDist");
    gff.SetByte(&top, SkyBox, "SkyBox");
    gff.SetByte(&top, DayNightCycle, "DayNightCycle");
    gff.SetInt(&top, ChanceRain, "ChanceRain");
    gff.SetInt(&top, ChanceSnow, "ChanceSnow");
    gff.SetInt(&top, ChanceLightning, "ChanceLightning");
    gff.SetInt(&top, WindPower, "WindPower");
    gff.SetWord(&top, LoadScreenID, "LoadScreenID");
    gff.SetByte(&top, PlayerVsPlayer, "PlayerVsPlayer");
    gff.SetByte(&top, NoRest, "NoRest");
    gff.SetInt(&top, Width, "Width");
    gff.SetInt(&top, Height, "Height");
    gff.SetResRef(&top, OnEnter, "OnEnter");
    gff.SetResRef(&top, OnExit, "OnExit");
    gff.SetResRef(&top, OnHeartbeat, "OnHeartbeat");
    gff.SetResRef(&top, OnUserDefined, "OnUserDefined");
    // An area without a tileset writes an empty name. The qualified call picks the GetResRef of
    // the tileset's resource helper base.
    const CResRef tileSetName = m_pTileSet != nullptr ? m_pTileSet->CResHelper<CResSET, 2013>::GetResRef() : CResRef();
    gff.SetResRef(&top, tileSetName, "Tileset");

    // One element per cell: the reader takes an element's position for its cell, so an empty
    // cell writes a placeholder rather than shifting every later tile.
    CResList tiles;
    gff.AddList(&tiles, &top, "Tile_List");
    std::string emptyCells;
    const int32_t count = GetCellCount();
    for (int32_t i = 0; i < count; ++i) {
        const TAreaTile* tile = GetTileByIndex(i);
        gff.AddListElement(&element, &tiles, kTileStructId);
        if (tile == nullptr) {
            // The cell's position is noted for the message after the loop, in the same row and
            // column order as in ReadGFF.
            emptyCells += (emptyCells.empty() ? "" : ", ") + CellName(i / Width, i % Width);
            gff.SetInt(&element, 0, "Tile_ID");
            gff.SetInt(&element, 0, "Tile_Orientation");
            gff.SetInt(&element, 0, "Tile_Height");
            // These are the values ReadGFF assumes when the fields are missing. On the next read
            // the placeholder is an ordinary tile with id 0; nothing in the file marks the cell as
            // empty.
            for (const char* label : {"Tile_MainLight1", "Tile_MainLight2", "Tile_SrcLight1", "Tile_SrcLight2",
                                      "Tile_AnimLoop1", "Tile_AnimLoop2", "Tile_AnimLoop3"})
                gff.SetByte(&element, 1, label);
            continue;
        }
        gff.SetInt(&element, tile->m_nTileId, "Tile_ID");
        gff.SetInt(&element, tile->m_nOrientation, "Tile_Orientation");
        gff.SetInt(&element, tile->m_nHeightLevel, "Tile_Height");
        gff.SetByte(&element, tile->m_nMainLight1, "Tile_MainLight1");
        gff.SetByte(&element, tile->m_nMainLight2, "Tile_MainLight2");
        gff.SetByte(&element, tile->m_nSourceLight1, "Tile_SrcLight1");
        gff.SetByte(&element, tile->m_nSourceLight2, "Tile_SrcLight2");
        gff.SetByte(&element, tile->m_nAnimLoop1, "Tile_AnimLoop1");
        gff.SetByte(&element, tile->m_nAnimLoop2, "Tile_AnimLoop2");
        gff.SetByte(&element, tile->m_nAnimLoop3, "Tile_AnimLoop3");
    }
    // One message lists all the empty cells, and they do not stop the save.
    if (!emptyCells.empty()) {
        const CExoString name = ResRef.CopyToString();
        PostAreaMessage(CExoString(("Area '" + std::string(name.Text() ? name.Text() : "") +
                                    "': empty cells were saved as tile 0 at " + emptyCells + ".")
                                       .c_str()));
    }
    return gff.WriteFile(path != nullptr ? path : "");
}

CExoString ReadAreaName(const char* resref, int32_t language) {
    CExoString name;
    ReadAreaName(ResRefText(resref), language, name);
    return name;
}

// The resource name is put in first, so each way out that finds no usable text leaves it as the
// result. An empty text in the file counts as none.
void ReadAreaName(const CExoString& resref, int32_t language, CExoString& name) {
    name = resref;
    AreaResource resource(resref.Text());
    if (!resource.Readable()) return;
    bool found = false;
    const CExoLocString text = resource.Gff().GetLocString(resource.Top(), "Name", found);
    CExoString shown;
    if (text.GetText(language, shown, 0) && !shown.IsEmpty()) name = shown;
}

// The name is cleared before resref is used, so the two arguments must not be the same object. The
// file is opened once here for the check and again by ReadAreaName, which by itself could not tell
// a failure from a fallback.
bool TryReadAreaName(const CExoString& resref, int32_t language, CExoString& name) {
    name = CExoString();
    if (!AreaResource(resref.Text()).Readable()) return false;
    ReadAreaName(resref, language, name);
    return true;
}

// Tags carry no language, so none is asked for. A null resref gives empty text when there is no
// tag to return.
CExoString ReadAreaTag(const char* resref) {
    const CExoString name = ResRefText(resref);
    AreaResource resource(resref);
    if (!resource.Readable()) return name;
    bool found = false;
    const CExoString tag = resource.Gff().GetString(resource.Top(), "Tag", found);
    return tag.IsEmpty() ? name : tag;
}
