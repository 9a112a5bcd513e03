// Tilesets: the tile kit of an area, read from a tileset text (type 2013): terrain and crosser
// types, tiles with their corner terrains and heights, edge crossers, doors and sounds, tile
// groups, the terrain change rules, and the general and grass settings. Two layouts are read:
// the current one (with [TERRAIN TYPES] "Count") and an older one without rules.
#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "services/resini.h"
#include "exobase/exostring.h"
#include "exobase/reshelper.h"
#include "veymath/quaternion.h"

namespace plat::rtl { class TStrings; }

class TTileSet;
class TTileGroup;

// Corner terrain codes and heights (top-left, top-right, bottom-right, bottom-left, each a
// code then a height), then the top, right, bottom and left crosser codes.
using TTileDescriptor = std::array<int16_t, 12>;

class TTileDoor {
public:
    // False when the section has no "Type" or Type -1: the end of the tile's door list.
    bool Read(TTileSet& tileSet, const CExoString& section);
    void SetType(int32_t type);  // negative values are ignored
    void Clear();
    void Assign(const TTileDoor& other);
    // Same type, positions under 0.1 apart, and turns within 0.1 radian, or a half turn apart.
    bool Equals(const TTileDoor& other) const;

    int32_t m_nType = 0;
    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;
    Quaternion m_qOrientation;  // about the vertical axis
};

class TTileSound {
public:
    bool Read(TTileSet& tileSet, const CExoString& section);
    void SetType(int32_t type);
    void Clear();
    void Assign(const TTileSound& other);
    bool Equals(const TTileSound& other) const;

    int32_t m_nType = 0;
    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;
};

// A terrain or a crosser type.
class TTileSetTerrainType : public CResHelper<CRes, 1> {
public:
    void Read(TTileSet& tileSet, const CExoString& section);
    const CExoString& GetName() const { return m_sName; }
    void SetName(const CExoString& name) { m_sName = name; }

    CExoString m_sName;
    int32_t m_nStrRef = 0;
};

class TTileSetTile {
public:
    TTileSetTile();
    ~TTileSetTile();
    TTileSetTile(const TTileSetTile&) = delete;
    TTileSetTile& operator=(const TTileSetTile&) = delete;

    void Read(TTileSet& tileSet, const CExoString& section);
    // Every field to its default; doors and sounds freed.
    void Clear();

    const CExoString& GetTopLeft() const { return m_sTopLeft; }
    const CExoString& GetTopRight() const { return m_sTopRight; }
    const CExoString& GetBottomRight() const { return m_sBottomRight; }
    const CExoString& GetBottomLeft() const { return m_sBottomLeft; }
    const CExoString& GetTop() const { return m_sTop; }
    const CExoString& GetRight() const { return m_sRight; }
    const CExoString& GetBottom() const { return m_sBottom; }
    const CExoString& GetLeft() const { return m_sLeft; }
    CExoString GetModelString() const { return m_cModel.CopyToString(); }
    CExoString GetPathNode() const { return LetterText(m_cPathNode); }
    CExoString GetVisibilityNode() const { return LetterText(m_cVisibilityNode); }
    CExoString GetDoorVisibilityNode() const { return LetterText(m_cDoorVisibilityNode); }

    void SetModel(const CResRef& model) { m_cModel = model; }
    void SetWalkMesh(const CResRef& walkMesh) { m_cWalkMesh = walkMesh; }
    void SetTopLeft(const CExoString& name) { m_sTopLeft = name; }
    void SetTopRight(const CExoString& name) { m_sTopRight = name; }
    void SetBottomRight(const CExoString& name) { m_sBottomRight = name; }
    void SetBottomLeft(const CExoString& name) { m_sBottomLeft = name; }
    void SetTopLeftHeight(int32_t height) { m_nTopLeftHeight = static_cast<int16_t>(height); }
    void SetTopRightHeight(int32_t height) { m_nTopRightHeight = static_cast<int16_t>(height); }
    void SetBottomRightHeight(int32_t height) { m_nBottomRightHeight = static_cast<int16_t>(height); }
    void SetBottomLeftHeight(int32_t height) { m_nBottomLeftHeight = static_cast<int16_t>(height); }
    void SetTop(const CExoString& name) { m_sTop = name; }
    void SetRight(const CExoString& name) { m_sRight = name; }
    void SetBottom(const CExoString& name) { m_sBottom = name; }
    void SetLeft(const CExoString& name) { m_sLeft = name; }
    // The first character of the text; none for an empty text.
    void SetPathNode(const CExoString& letter) { m_cPathNode = FirstLetter(letter); }
    void SetVisibilityNode(const CExoString& letter) { m_cVisibilityNode = FirstLetter(letter); }
    void SetDoorVisibilityNode(const CExoString& letter) { m_cDoorVisibilityNode = FirstLetter(letter); }
    void SetImageMap2D(const CExoString& name) { m_sImageMap2D = name; }
    // Degrees; only 0, 90, 180 and 270 are taken, other values are ignored.
    void SetOrientation(int32_t degrees);
    void SetVisibilityOrientation(int32_t degrees);
    void SetDoorVisibilityOrientation(int32_t degrees);

    CResRef m_cModel;
    CResRef m_cWalkMesh;
    int32_t m_nTileId = 0;
    CExoString m_sTopLeft;
    int16_t m_nTopLeftHeight = 0;
    CExoString m_sTopRight;
    int16_t m_nTopRightHeight = 0;
    CExoString m_sBottomRight;
    int16_t m_nBottomRightHeight = 0;
    CExoString m_sBottomLeft;
    int16_t m_nBottomLeftHeight = 0;
    CExoString m_sTop, m_sRight, m_sBottom, m_sLeft;
    char m_cPathNode = 0, m_cVisibilityNode = 0, m_cDoorVisibilityNode = 0;  // 0: none
    CExoString m_sImageMap2D;
    int32_t m_nOrientation = 0, m_nVisibilityOrientation = 0, m_nDoorVisibilityOrientation = 0;
    std::vector<TTileDoor*> m_lDoors;    // owned
    std::vector<TTileSound*> m_lSounds;  // owned
    TTileGroup* m_pGroup = nullptr;      // not owned; a grouped tile is placed only with its group
    uint8_t m_nMainLight1 = 0, m_nMainLight2 = 0, m_nSourceLight1 = 0, m_nSourceLight2 = 0;
    uint8_t m_nAnimLoop1 = 0, m_nAnimLoop2 = 0, m_nAnimLoop3 = 0;

private:
    static char FirstLetter(const CExoString& text) { return text.IsEmpty() ? 0 : text.Text()[0]; }
    static CExoString LetterText(char letter) { return letter ? CExoString(&letter, 1) : CExoString(); }
};

class TTileGroup : public CResHelper<CRes, 1> {
public:
    static constexpr int32_t kMaxSide = 32;

    void Read(TTileSet& tileSet, const CExoString& section);
    void Clear();
    const CExoString& GetName() const { return m_sName; }
    void SetName(const CExoString& name) { m_sName = name; }

    CExoString m_sName;
    int32_t m_nColumns = 0, m_nRows = 0;
    std::vector<TTileSetTile*> m_lMembers;  // not owned; row by row, null for an empty cell
    TTileSet* m_pTileSet = nullptr;         // not owned: the owner
    int32_t m_nStrRef = 0;
};

// The terrain change table: for a placed terrain and an adjacent one with their height flags,
// the adjacent corner's changed terrain and height, -1 for no change. Of the 4 x N x N entries
// only those a rule set are kept, so a text naming many terrains costs no more than its rules.
class TTileSetRule {
public:
    explicit TTileSetRule(int32_t terrainCount);

    void Read(TTileSet& tileSet, const CExoString& section);
    void SetEntry(int32_t index, int16_t changedTerrain, int16_t changedHeight);
    // -1 outside the table.
    int16_t GetChangedTerrain(int32_t index) const;
    int16_t GetChangedHeight(int32_t index) const;
    int32_t GetTerrainCount() const { return m_nTerrainCount; }

    int32_t m_nTerrainCount = 0;
    int64_t m_nEntryCount = 0;  // 4 x N x N
    std::unordered_map<int32_t, std::array<int16_t, 2>> m_lEntries;  // index -> (terrain, height)
};

class TTileSet : public CResHelper<CResSET, 2013> {
public:
    TTileSet();
    ~TTileSet() override;

    // Demands the text, reads it into the records and releases it; false when the resource
    // gives no usable text (the records stay as they were).
    bool Load();
    // Adds to what the lists hold: read into a fresh tileset.
    void Read();
    void ReadGeneral();
    // Frees terrains, crossers, tiles, groups and configurations, empties the rule tables and
    // the name; general and grass fields and the candidates stay.
    void Clear();

    // One value of the demanded text; an empty value counts as missing.
    CExoString GetString(const char* section, const char* key, const CExoString& def);
    // A decimal integer, else `def`.
    int32_t GetInt(const char* section, const char* key, int32_t def);
    // A number read as "%f" reads it, else `def`.
    float GetFloat(const char* section, const char* key, float def);

    const CExoString& GetResRef() const { return m_sName; }
    const CExoString& GetBorder() const { return m_sBorder; }
    const CExoString& GetDefault() const { return m_sDefault; }
    void SetName(const CExoString& name) { m_sName = name; }
    void SetBorder(const CExoString& name) { m_sBorder = name; }
    void SetDefault(const CExoString& name) { m_sDefault = name; }
    void SetEnvMap(const CResRef& envMap) { m_cEnvMap = envMap; }
    void SetType(const CExoString& type);
    void SetVersion(const CExoString& version);

    // Ignoring letter case; -1 when none matches.
    int16_t IndexOfTerrain(const CExoString& name) const;
    int16_t IndexOfCrosser(const CExoString& name) const;
    // The height level of a height: Z over the step, truncated; 0 when the step is not a
    // positive finite number.
    int32_t GetHeightLevel(float z) const;

    // ---- Matching.
    // The tile's descriptor in orientation 0.
    TTileDescriptor GetTileDescriptor(const TTileSetTile& tile) const;
    void FindCandidates(const TTileDescriptor& wanted);
    void ClearCandidates();
    // A random candidate and its orientation; null and 0 without candidates.
    TTileSetTile* RandomCandidate(int32_t& orientation);
    // The candidate after the one of that model and orientation, wrapping; null (orientation
    // unchanged) when none is.
    TTileSetTile* NextCandidate(const TTileDescriptor& wanted, int32_t& orientation, const CResRef& model);
    void AddTileConfiguration(const TTileDescriptor& descriptor);
    bool HasTileConfiguration(const TTileDescriptor& descriptor) const;
    int32_t GetRuleIndex(int32_t placedTerrain, int32_t placedHeight, int32_t adjacentHeight,
                         int32_t adjacentTerrain) const;
    size_t GetCandidateCount() const { return m_lCandidateTiles.size(); }

    CExoString m_sName;
    int32_t m_nDisplayName = -1;
    CExoString m_sDefault, m_sBorder;
    CExoString m_sFloor;
    char m_sType[4] = {};     // NUL padded
    char m_sVersion[4] = {};  // NUL padded
    float m_fTransition = 0.0f;  // the height step; 0 when the text gives none
    float m_fSelectorHeight = 0.0f;
    bool m_bInterior = false;
    CResRef m_cEnvMap;
    std::vector<TTileSetTerrainType*> m_lTerrainTypes;  // owned; index = terrain code
    std::vector<TTileSetTerrainType*> m_lCrosserTypes;  // owned; index = crosser code
    std::vector<TTileGroup*> m_lGroups;                 // owned
    TTileSetRule* m_pPrimaryRules;                      // owned
    TTileDescriptor m_aLastSearched = {};
    bool m_bLastSearchedValid = false;  // no search yet: the first one always runs
    TTileSetRule* m_pSecondaryRules;                    // owned
    std::vector<TTileSetTile*> m_lCandidateTiles;       // not owned
    std::vector<int32_t> m_lCandidateOrientations;      // parallel to the tiles
    std::vector<TTileDescriptor> m_lTileConfigurations;
    std::set<TTileDescriptor> m_lConfigurationShapes;  // each configuration in its least rotation
    std::vector<TTileSetTile*> m_lTiles;  // owned; index = tile id
    int32_t m_nGrass = 0;
    float m_fGrassDensity = 0.0f, m_fGrassHeight = 0.0f;
    float m_fAmbientRed = 0.0f, m_fAmbientGreen = 0.0f, m_fAmbientBlue = 0.0f;
    float m_fDiffuseRed = 0.0f, m_fDiffuseGreen = 0.0f, m_fDiffuseBlue = 0.0f;
    bool m_bHasHeightTransition = false;

private:
    // A count from the text, cut to what the text can hold and warned about when cut.
    int32_t ReadCount(const char* section, const char* key, int32_t def, const char* what, const char* prefix);
    void ReadOlderLayout();
    void ReadCurrentLayout();
    void ReadTileExtras(TTileSetTile& tile, int32_t index, bool withSounds);
    void Warn(const CExoString& text);
};

// The first tile (grouped tiles included) whose model is `model` ignoring letter case; null when none.
TTileSetTile* FindTileByModel(TTileSet* tileSet, const CExoString& model);
// Display names of the game's tilesets and the parallel resrefs; `names` may sort itself.
void ListTileSets(plat::rtl::TStrings* names, plat::rtl::TStrings* resRefs);
// [GENERAL] "DisplayName" (-1 when none or when the text cannot be demanded) and, as `name`,
// "UnlocalizedName" or else "Name".
int32_t GetTileSetDisplayName(const CExoString& resRef, CExoString& name);
CExoString GetTileSetDefaultAreaProperties(const CExoString& resRef);
