// Placed tiles: one cell of an area's grid filled with a tileset tile in an orientation and at
// a height level, with its tile model in the scene's tile grid, two main-light colours, up to two
// flame objects for its source lights and three animation loops. Floating copies (the paste
// preview) own an engine object of their own. A placed tile group lists the tiles that were
// placed together from one tileset group.
#pragma once
#include <cstdint>
#include <vector>

#include "veymath/vector.h"

class C2DA;
class Scene;
class TAreaGroup;
class TTileSetTile;
struct Gob;

class TAreaTile {
public:
    static constexpr int kModelNameLength = 16;

    // An empty tile: every field zero or null.
    explicit TAreaTile(Scene* scene);
    // Places the tileset tile at the position, its model added to the scene's tile grid when
    // there is a scene; without a tileset tile the tile stays empty.
    TAreaTile(TTileSetTile* tile, Scene* scene, int32_t orientation, float heightStep, float x, float y, float z);
    // A floating tile deletes its engine object; every tile deletes its flame objects, which the
    // scene is told to drop first while the tile still stands in it.
    ~TAreaTile();
    TAreaTile(const TAreaTile&) = delete;
    TAreaTile& operator=(const TAreaTile&) = delete;

    // The tile model into the scene's tile grid, then its lights and loops.
    void AddToScene();
    // The tile out of the scene's tile grid (flames dropped first), then the flames deleted.
    void RemoveFromScene();
    // Stores the position (a floating object moves with it) and returns the new height level.
    int32_t SetPosition(float heightStep, float x, float y, float z);
    Vector GetPosition() const { return m_vPosition; }
    // Copies the tile's description; mark 0, no scene and no object. Floating flag, group and
    // flame objects stay as they were.
    void Assign(const TAreaTile& other);
    // For floating tiles: a new engine object of the tile model in the tile's scene. False when
    // the tile is not floating or the model cannot be made.
    bool MakeFloatingObject();

    int32_t GetMark() const { return m_nMark; }
    void IncMark() { ++m_nMark; }
    void DecMark() { --m_nMark; }
    void ClearMark() { m_nMark = 0; }

    // Applies the loops to the tile's object and the light colours and flames to the scene.
    // `table` is a loaded "lightcolor" table, or null to read one for this call.
    void SetupLightsAndAnimations(Scene* scene, C2DA* table);

    // The height level of a height: z over the step, truncated toward zero; 0 when the step is
    // not a positive finite number or the quotient does not fit.
    static int32_t HeightLevel(float z, float heightStep);

    char m_sModel[kModelNameLength + 1] = {};  // terminated
    int32_t m_nTileId = 0;
    int32_t m_nOrientation = 0;
    int32_t m_nHeightLevel = 0;
    int32_t m_bFloating = 0;
    TTileSetTile* m_pTileSetTile = nullptr;  // not owned
    Gob* m_pObject = nullptr;                // owned by the scene, or by a floating tile
    Scene* m_pScene = nullptr;               // not owned
    Vector m_vPosition;
    int32_t m_nMark = 0;               // edits recorded since the tile left the grid
    TAreaGroup* m_pGroup = nullptr;    // not owned
    uint8_t m_nMainLight1 = 0, m_nMainLight2 = 0;
    uint8_t m_nSourceLight1 = 0, m_nSourceLight2 = 0;  // 0: no light
    uint8_t m_nAnimLoop1 = 0, m_nAnimLoop2 = 0, m_nAnimLoop3 = 0;
    Gob* m_pSourceLight1 = nullptr;  // owned
    Gob* m_pSourceLight2 = nullptr;  // owned

    // Keeps at most kModelNameLength characters of `name`; null leaves it empty.
    void SetModelName(const char* name);

private:
    // A flame of the source-light value, or null.
    static Gob* MakeFlame(uint8_t value, const char* objectName);
};

class TAreaGroup {
public:
    TAreaGroup() = default;
    // Clears the group link of every member; the tiles stay.
    ~TAreaGroup();
    TAreaGroup(const TAreaGroup&) = delete;
    TAreaGroup& operator=(const TAreaGroup&) = delete;

    void SetShape(int32_t rows, int32_t columns, int32_t orientation);
    void AddTile(TAreaTile* tile);

    int32_t m_nRows = 0;
    int32_t m_nColumns = 0;
    int32_t m_nOrientation = 0;
    std::vector<TAreaTile*> m_lMembers;  // not owned; row by row
};
