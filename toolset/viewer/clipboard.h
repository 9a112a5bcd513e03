// The area clipboard of the editor: copies of placed objects, or a block of tiles with the doors
// standing on it. The main window owns the one instance for the whole run; the area viewer fills
// its tile part and pastes from it. Nothing here reaches the operating system's clipboard.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "veymath/vector.h"

class Scene;
class TAreaTile;
class TKRBase;
class TKRDoorInstance;

// A door copied with a tile block: its offset from the block's reference point (the position of
// the first tile in sorted order).
struct ClipBoardDoorStruct {
    std::unique_ptr<TKRDoorInstance> Door;
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
};

// A tile of the block and its height level over the block's base height.
struct TClipBoardTile {
    std::unique_ptr<TAreaTile> Tile;
    int32_t HeightLevel = 0;
};

class TMainClipBoard {
public:
    TMainClipBoard();
    ~TMainClipBoard();
    TMainClipBoard(const TMainClipBoard&) = delete;
    TMainClipBoard& operator=(const TMainClipBoard&) = delete;

    // Frees every copy and empties the tileset name; the size, kind and turns stay.
    void Clear();
    bool Empty() const { return Terrain != 0 ? Tiles.empty() : Objects.empty(); }

    std::vector<std::unique_ptr<TKRBase>> Objects;  // never in a scene
    std::vector<ClipBoardDoorStruct> Doors;
    std::vector<TClipBoardTile> Tiles;  // row by row
    uint8_t Width = 0;
    uint8_t Height = 0;
    uint8_t Terrain = 0;        // 0 objects, 1 tiles
    uint8_t PasteRotation = 0;  // quarter turns of the block being placed
    CExoString TileSet;
};

// One entry of an area viewer's paste list.
struct TPasteItem {
    enum Kind : int32_t { kObject = 0, kPolygon = 1, kTile = 2, kDoor = 3 };
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    int32_t Kind = kObject;
    // Objects and outlines: the clipboard's own copy (not owned). Doors: the ghost door (owned).
    TKRBase* Object = nullptr;
    TAreaTile* Tile = nullptr;  // the ghost tile (owned)
};

// A new placed object of the source's kind with its data and placement, in the scene (null: no
// scene); outlines take their geometry along. Null for objects of no copyable kind.
TKRBase* CopyPlacedObject(TKRBase& source, Scene* scene);
// The copyable kinds of the object copy: every placed kind but doors.
bool IsCopyableObject(TKRBase& object);
