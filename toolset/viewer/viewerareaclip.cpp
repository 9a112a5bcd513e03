// The area view's share of the clipboard: copying and cutting a block of tiles with its doors,
// the paste list with its half-transparent ghosts, placing a pasted block or pasted objects,
// turning the block, and freeing the ghosts.
#include <algorithm>
#include <cmath>

#include "module/area.h"
#include "module/areageometry.h"
#include "module/areatile.h"
#include "module/scenesegmenthit.h"
#include "module/tileset.h"
#include "module/useraction.h"
#include "areaview/areaoverlays.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/polygon.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "services/dlgprogress.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"
#include "viewer/tilepainter.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using namespace viewer_internal;

namespace {

// A pasted object keeps its own colours: BeginObjectPaste passes 1.0 for red, green and blue, so
// only this alpha sets the ghost apart from a placed object.
constexpr float kObjectGhostAlpha = 0.5f;
// Tiles and doors of a pasted block are tinted blue.
constexpr float kBlockGhostRed = 0.5f, kBlockGhostGreen = 0.5f, kBlockGhostBlue = 1.0f, kBlockGhostAlpha = 0.5f;
// The drop of a pasted object runs from this far above its target to this far below.
constexpr float kDropAbove = 500.0f;
constexpr float kDropBelow = 100.0f;
constexpr double kHalfPi = 1.5707963267948966;

// Cuts toward zero, so 2.9 gives 2 and -0.5 gives 0. NaN, infinity and anything beyond a million
// either way also give 0, because casting a float that does not fit an int32_t is undefined.
// Callers therefore cannot tell a rejected value from a real 0.
int32_t TruncOf(float value) {
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(static_cast<double>(value));
    if (whole > 1.0e6 || whole < -1.0e6) return 0;
    return static_cast<int32_t>(whole);
}

// Builds the rotation from half the angle, in w, x, y, z order. A quarter turn gives w and z of
// about 0.7071, with x and y at 0.
Quaternion AboutZ(double radians) {
    return Quaternion(static_cast<float>(std::cos(radians / 2.0)), 0.0f, 0.0f,
                      static_cast<float>(std::sin(radians / 2.0)));
}

// Triggers and encounters have an outline instead of a ghost model, so they take the polygon path
// when a paste begins, is drawn and is placed. The object must not be null.
bool IsPolygonCopy(TKRBase* object) { return object->AsTrigger() != nullptr || object->AsEncounter() != nullptr; }

// Null is accepted because building a tile or door model may leave no scene object.
void TintBlockGhost(CVeyObject* object) {
    if (object != nullptr) object->SetColorShift(kBlockGhostRed, kBlockGhostGreen, kBlockGhostBlue, kBlockGhostAlpha, true);
}

// Owns the progress dialog for the length of one operation.
struct TProgressHolder {
    // Freed when the holder leaves its scope, whichever way the operation ends, so no path has to
    // free the dialog itself.
    TdlgProgress* Dialog;
    ~TProgressHolder() { Dialog->Free(); }
};

// The main window owns the paste's messages; without one the view does.
TWinControl* MessageOwner(TWinControl* view) {
    if (Application != nullptr && Application->MainForm() != nullptr) return Application->MainForm();
    return view;
}

// Lets a dialog that was just shown paint itself before a long loop keeps the thread busy. Other
// pending messages are handled here too, so handlers may run in the middle of the caller.
void PumpMessages() {
    if (Application != nullptr) Application->ProcessMessages();
}

// The X and Y an outline's position may take so that every vertex stays inside the bounds.
void ShiftOutlineInside(const TKRPolygon& polygon, float minX, float maxX, float minY, float maxY, float& x, float& y) {
    // Vertices are offsets from the outline's position, so moving the position moves them all.
    // Each vertex that sticks out pulls the position back just far enough: with bounds 0 to 100, x
    // at 95 and a vertex offset of 10, 105 is too far and x becomes 90. For an outline that fits
    // the bounds, one pass is enough.
    for (int i = 0; i < polygon.Vertices.Count(); ++i) {
        const Vector* vertex = polygon.Vertices[i];
        if (vertex == nullptr) continue;
        if (x + vertex->x > maxX) x = maxX - vertex->x;
        else if (x + vertex->x < minX) x = minX - vertex->x;
        if (y + vertex->y > maxY) y = maxY - vertex->y;
        else if (y + vertex->y < minY) y = minY - vertex->y;
    }
}

}  // namespace

// ---- Copy and cut of a block of tiles.

int16_t TfrmViewerArea::ComputeBlockBaseHeight(int32_t firstRow, int32_t firstColumn, int32_t lastRow,
                                               int32_t lastColumn) const {
    // The rows and columns are inclusive tile indices. An invalid range, or one whose corners fall
    // outside the grid, gives a base of 0.
    if (!Area || firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn) return 0;
    // Heights belong to tile corners, and a row of tiles has one more corner than it has tiles. In
    // an area 4 tiles wide, H is 5 and the corner at row 2, column 3 has index 13.
    const int32_t H = Area->Width + 1;
    const int32_t cornerRows = lastRow + 1, cornerColumns = lastColumn + 1;
    if (cornerColumns > Area->Width || cornerRows > Area->Height ||
        static_cast<size_t>(cornerRows * H + cornerColumns) >= HeightGrid.size())
        return 0;
    auto h = [&](int32_t r, int32_t c) { return HeightGrid[static_cast<size_t>(r * H + c)]; };
    int16_t m = h(firstRow, firstColumn);
    for (int32_t r = firstRow; r <= cornerRows; ++r)
        for (int32_t c = firstColumn; c <= cornerColumns; ++c) m = std::min(m, h(r, c));
    // The lowest corner is a fair base only if it also occurs on the block's border. When every
    // border corner is higher, the low spot is a pit inside the block, and using it would lift the
    // surroundings on paste. A single tile has only border corners and so never counts as a pit.
    bool pit = true;
    for (int32_t r = firstRow; r <= cornerRows && pit; ++r)
        for (int32_t c = firstColumn; c <= cornerColumns; ++c) {
            const bool border = r == firstRow || r == cornerRows || c == firstColumn || c == cornerColumns;
            if (border && h(r, c) <= m) {
                pit = false;
                break;
            }
        }
    if (!pit) return m;
    // For a pit, the base is the lowest corner along the last corner row and the last corner
    // column. With 2 by 2 tiles, a middle corner at 0 and all eight around it at 1, the result is
    // 1 and not 0.
    int16_t b = h(cornerRows, cornerColumns);
    for (int32_t c = firstColumn; c <= cornerColumns; ++c) b = std::min(b, h(cornerRows, c));
    for (int32_t r = firstRow; r <= cornerRows; ++r) b = std::min(b, h(r, cornerColumns));
    return b;
}

// Fills the clipboard with the selected tiles, the doors inside their bounding rectangle and the
// block's size. It only appends to Tiles and Doors, so both should be empty on entry if old
// entries are not to mix with the new block. A non-null cut also receives what CutSelection needs
// to clear the area afterwards.
void TfrmViewerArea::CopyTiles(TMainClipBoard& clipboard, TTileCutRecord* cut) {
    if (!Area) return;
    Painter().CopyGrids();
    clipboard.TileSet = Area->m_pTileSet != nullptr ? Area->m_pTileSet->GetResRef() : CExoString();
    std::vector<TAreaTile*> sorted;
    // The selection may name a tile twice or hold a null. A duplicate would shift every later tile
    // by one cell when BeginTilePaste derives cells from list positions.
    for (TAreaTile* tile : TileSelectionList)
        if (tile != nullptr && std::find(sorted.begin(), sorted.end(), tile) == sorted.end()) sorted.push_back(tile);
    // Orders the tiles row by row, by rising y and then rising x. Centres (15, 25) and (5, 35) get
    // keys 2515 and 3505, so the lower row comes first. BeginTilePaste relies on this order, and
    // on one tile for each cell of the rectangle, to turn an index back into a column and row.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TAreaTile* a, const TAreaTile* b) {
        const Vector pa = a->GetPosition(), pb = b->GetPosition();
        return TruncOf(100.0f * pa.y + pa.x) < TruncOf(100.0f * pb.y + pb.x);
    });
    // Leaving here keeps the cut record untouched, and CutSelection then finds no centres to
    // erase.
    if (sorted.empty()) return;
    // Door offsets are measured from the first tile in sorted order, height included. The paste
    // has to add that tile's own height offset again, which is what FirstPasteTileZ supplies.
    const Vector reference = sorted.front()->GetPosition();
    int32_t firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
    for (const TAreaTile* tile : sorted) {
        const Vector at = tile->GetPosition();
        const int32_t column = TruncOf((at.x - static_cast<float>(Area->GetMinX())) / TArea::kTileSize);
        const int32_t row = TruncOf((at.y - static_cast<float>(Area->GetMinY())) / TArea::kTileSize);
        if (firstRow == -1 || row < firstRow) firstRow = row;
        if (lastRow == -1 || row > lastRow) lastRow = row;
        if (firstColumn == -1 || column < firstColumn) firstColumn = column;
        if (lastColumn == -1 || column > lastColumn) lastColumn = column;
    }
    const float minX = TArea::kTileSize * static_cast<float>(firstColumn);
    const float maxX = TArea::kTileSize * static_cast<float>(lastColumn) + TArea::kTileSize;
    const float minY = TArea::kTileSize * static_cast<float>(firstRow);
    const float maxY = TArea::kTileSize * static_cast<float>(lastRow) + TArea::kTileSize;
    if (InstanceFile) {
        for (const auto& object : InstanceFile->DoorList) {
            TKRDoorInstance* door = object ? object->AsDoor() : nullptr;
            if (door == nullptr) continue;
            const Vector at = door->Position;
            // The comparisons are strict, so a door standing exactly on the outer edge of the
            // rectangle is not taken along.
            if (!(at.x > minX && at.x < maxX && at.y > minY && at.y < maxY)) continue;
            ClipBoardDoorStruct entry;
            // The copy has no scene and belongs to the clipboard entry, so a later cut or edit of
            // the area does not affect it.
            entry.Door.reset(static_cast<TKRDoorInstance*>(CopyPlacedObject(*door, nullptr)));
            entry.X = at.x - reference.x;
            entry.Y = at.y - reference.y;
            entry.Z = at.z - reference.z;
            clipboard.Doors.push_back(std::move(entry));
        }
    }
    // Both ends count: rows 2 to 4 give a height of 3.
    clipboard.Height = static_cast<uint8_t>(lastRow - firstRow + 1);
    clipboard.Width = static_cast<uint8_t>(lastColumn - firstColumn + 1);
    const int16_t base = ComputeBlockBaseHeight(firstRow, firstColumn, lastRow, lastColumn);
    for (const TAreaTile* tile : sorted) {
        TClipBoardTile entry;
        entry.Tile = std::make_unique<TAreaTile>(nullptr);
        entry.Tile->Assign(*tile);
        // The tileset the copy came from may close before the paste: the paste finds the tile
        // again by its id in the target area's own tileset.
        entry.Tile->m_pTileSetTile = nullptr;
        // Levels are stored relative to the block's base so that the block can land on ground of
        // another height. A tile at level 3 over a base of 2 is kept as 1, and BeginTilePaste
        // multiplies that by HeightStep.
        entry.HeightLevel = tile->m_nHeightLevel - base;
        clipboard.Tiles.push_back(std::move(entry));
    }
    if (cut != nullptr) {
        // Positions are recorded instead of tile pointers, because CutSelection erases by position
        // while the area's tiles are changing.
        for (const TAreaTile* tile : sorted) cut->Centres.push_back(tile->GetPosition());
        cut->FirstRow = firstRow;
        cut->LastRow = lastRow;
        cut->FirstColumn = firstColumn;
        cut->LastColumn = lastColumn;
        cut->BaseHeight = base;
    }
}

// Copies first and erases second, since the copy reads the tiles, doors and corner heights that
// the erasing changes. The record filled by CopyTiles drives both loops below, so they work on the
// block as it was before the cut.
void TfrmViewerArea::CutSelection(TMainClipBoard& clipboard) {
    if (!Area) return;
    SetModified(true);
    TProgressHolder progress{new TdlgProgress(this, true)};
    const CExoString text = GetTlkString(kCutTilesStrRef);
    progress.Dialog->SetTitle(text);
    progress.Dialog->SetTaskText(text);
    TTileCutRecord cut;
    CopyTiles(clipboard, &cut);
    progress.Dialog->SetTaskRange(0, 2 * static_cast<int>(cut.Centres.size()));
    progress.Dialog->Show();
    PumpMessages();
    // Only the first erase is flagged as starting a new step; the others continue it.
    bool newStep = true;
    for (const Vector& centre : cut.Centres) {
        EraseTileAt(newStep, centre.x, centre.y);
        newStep = false;
        progress.Dialog->StepTask();
    }
    if (cut.FirstRow >= 0) {
        TTilePainter& painter = Painter();
        // Levels every corner of the erased block to its base height. Corners run one past the
        // last tile both ways, so a block of 2 by 2 tiles has 9 of them. CommitTileObjects follows
        // once all corners are set.
        for (int32_t r = cut.FirstRow; r <= cut.LastRow + 1; ++r)
            for (int32_t c = cut.FirstColumn; c <= cut.LastColumn + 1; ++c) {
                painter.SetCornerHeight(cut.BaseHeight, false,
                                        Vector(TArea::kTileSize * static_cast<float>(c),
                                               TArea::kTileSize * static_cast<float>(r), 0.0f));
                progress.Dialog->StepTask();
            }
        CommitTileObjects();
    }
    StrokeTileList.clear();
    TileSelectionList.clear();
}

// ---- The paste list and its ghosts.

void TfrmViewerArea::ClearPasteGhosts() {
    // What is freed depends on who owns it. Tile and door ghosts were made for the list and are
    // deleted whole. A kObject item borrows the clipboard's copy, so only the model built for it
    // goes, and the pointer is nulled so that the next BeginObjectPaste builds a new one. Polygons
    // are borrowed and had nothing built.
    for (TPasteItem& item : PasteList) {
        switch (item.Kind) {
            case TPasteItem::kObject:
                if (item.Object != nullptr && item.Object->SceneObject != nullptr) {
                    delete item.Object->SceneObject;
                    item.Object->SceneObject = nullptr;
                }
                break;
            case TPasteItem::kTile: delete item.Tile; break;
            case TPasteItem::kDoor: delete item.Object; break;
            default: break;
        }
        item.Object = nullptr;
        item.Tile = nullptr;
    }
    PasteList.clear();
}

// Turns each clipboard object into a paste item holding its offset from centre, which is later
// added to the ground point. The items point at the clipboard's own objects, so the clipboard must
// outlive the list. Nothing is cleared here: ghosts of an earlier paste have to go through
// ClearPasteGhosts first.
void TfrmViewerArea::BeginObjectPaste(TMainClipBoard& clipboard, const Vector& centre, TdlgProgress* progress) {
    PasteSource = &clipboard;
    for (const auto& entry : clipboard.Objects) {
        TKRBase* copy = entry.get();
        if (copy == nullptr) continue;
        TPasteItem item;
        item.X = copy->Position.x - centre.x;
        item.Y = copy->Position.y - centre.y;
        item.Z = copy->Position.z - centre.z;
        item.Object = copy;
        if (IsPolygonCopy(copy)) {
            item.Kind = TPasteItem::kPolygon;
        } else {
            item.Kind = TPasteItem::kObject;
            if (copy->SceneObject == nullptr) {
                // The ghost is built without an owner scene, as DrawPasteGhosts positions and
                // renders it by hand.
                copy->OwnerScene = nullptr;
                copy->RebuildModel();
                if (copy->SceneObject != nullptr)
                    copy->SceneObject->SetColorShift(1.0f, 1.0f, 1.0f, kObjectGhostAlpha, true);
            }
        }
        PasteList.push_back(item);
        if (progress != nullptr) progress->StepTask();
    }
    // Mode 11 is the one in which DrawPasteGhosts draws object and outline ghosts; tile blocks use
    // mode 5.
    SetEditMode(11);
}

// Builds a separate ghost for each tile and door, so turning or moving the block never alters the
// clipboard's entries. The list owns these ghosts until ClearPasteGhosts.
void TfrmViewerArea::BeginTilePaste(TMainClipBoard& clipboard, TdlgProgress* progress) {
    PasteSource = &clipboard;
    TTileSet* set = Area ? Area->m_pTileSet : nullptr;
    // Width divides the tile index below, so an empty block's 0 is raised to 1.
    const int32_t width = clipboard.Width > 0 ? clipboard.Width : 1;
    VeyBatchLoadBegin();
    for (size_t j = 0; j < clipboard.Tiles.size(); ++j) {
        const TClipBoardTile& entry = clipboard.Tiles[j];
        auto* ghost = new TAreaTile(nullptr);
        ghost->Assign(*entry.Tile);
        ghost->m_bFloating = 1;
        const size_t id = static_cast<size_t>(ghost->m_nTileId);
        // Looks the tile up in the target area's tileset. A negative id, one past the end or an
        // area without a tileset gives null, which the block handed to StampBlock then carries.
        ghost->m_pTileSetTile =
            set != nullptr && ghost->m_nTileId >= 0 && id < set->m_lTiles.size() ? set->m_lTiles[id] : nullptr;
        if (ghost->MakeFloatingObject()) {
            ghost->m_pObject->SetOrientation(
                Quaternion::Multiply(AboutZ(ghost->m_nOrientation * kHalfPi), Quaternion()));
            TintBlockGhost(ghost->m_pObject);
        }
        TPasteItem item;
        item.Kind = TPasteItem::kTile;
        item.Tile = ghost;
        // Recovers the cell from the sorted order. In a block 3 wide, index 4 is column 1, row 1.
        // Offsets start at 0 for the first tile, so that tile is the one under the cursor.
        item.X = TArea::kTileSize * static_cast<float>(static_cast<int32_t>(j) % width);
        item.Y = TArea::kTileSize * static_cast<float>(static_cast<int32_t>(j) / width);
        item.Z = static_cast<float>(entry.HeightLevel) * HeightStep;
        PasteList.push_back(item);
        if (progress != nullptr) progress->StepTask();
    }
    // Doors must be appended after all tiles: PasteTiles walks the list from its end and stops at
    // the first item that is not a door.
    for (const ClipBoardDoorStruct& entry : clipboard.Doors) {
        TKRBase* ghost = entry.Door ? CopyPlacedObject(*entry.Door, nullptr) : nullptr;
        if (ghost != nullptr) {
            ghost->RebuildModel();
            if (ghost->SceneObject != nullptr) {
                ghost->SceneObject->SetOrientation(entry.Door->Orientation);
                TintBlockGhost(ghost->SceneObject);
            }
            TPasteItem item;
            item.Kind = TPasteItem::kDoor;
            item.Object = ghost;
            item.X = entry.X;
            item.Y = entry.Y;
            item.Z = entry.Z;
            PasteList.push_back(item);
        }
        if (progress != nullptr) progress->StepTask();
    }
    VeyBatchLoadEnd();
    SetEditMode(5);
}

void TfrmViewerArea::RotatePasteBlock() {
    if (PasteSource == nullptr) return;
    // The number of quarter turns is kept with the clipboard and handed to BlockFits and
    // StampBlock, while Width and Height stay those of the unturned block. It must therefore
    // change together with the offsets below.
    PasteSource->PasteRotation = static_cast<uint8_t>((PasteSource->PasteRotation + 1) % 4);
    const Quaternion turn = AboutZ(kHalfPi);
    for (TPasteItem& item : PasteList) {
        const float x = item.X, y = item.Y;
        if (item.Kind == TPasteItem::kTile && item.Tile != nullptr) {
            // A quarter turn counterclockwise about the first tile: the offset (10, 0) becomes (0,
            // 10), and (0, 10) becomes (-10, 0). The old x and y are saved first because both
            // results need them.
            item.X = -y;
            item.Y = x;
            const Vector at = item.Tile->GetPosition();
            item.Tile->SetPosition(HeightStep, -at.y, at.x, at.z);
            // The stored orientation and the model's rotation are separate. PasteTiles passes on
            // the number, while the model only shows it, so both have to turn.
            item.Tile->m_nOrientation = (item.Tile->m_nOrientation + 1) % 4;
            if (item.Tile->m_pObject != nullptr)
                item.Tile->m_pObject->SetOrientation(Quaternion::Multiply(turn, item.Tile->m_pObject->GetOrientation()));
        } else if (item.Kind == TPasteItem::kDoor && item.Object != nullptr) {
            item.X = -y;
            item.Y = x;
            const Vector at = item.Object->Position;
            item.Object->SetPosition(-at.y, at.x, at.z);
            const Quaternion turned = Quaternion::Multiply(turn, item.Object->Orientation);
            item.Object->SetOrientation(turned.w, turned.x, turned.y, turned.z);
        }
    }
}

// Moves each ghost to follow GroundPoint and renders it at once. Offsets in the list stay
// unchanged, so each draw starts from them anew and no error builds up.
void TfrmViewerArea::DrawPasteGhosts() {
    if (!Area) return;
    const float minX = static_cast<float>(Area->GetMinX()), maxX = static_cast<float>(Area->GetMaxX());
    const float minY = static_cast<float>(Area->GetMinY()), maxY = static_cast<float>(Area->GetMaxY());
    if (EditMode == 11) {
        HitInfo->Reset();
        HitInfo->mode = 1;
        for (const TPasteItem& item : PasteList) {
            if (item.Object == nullptr) continue;
            float x = GroundPoint.x + item.X, y = GroundPoint.y + item.Y;
            const float z = GroundPoint.z + item.Z;
            if (item.Kind == TPasteItem::kObject) {
                CVeyObject* ghost = item.Object->SceneObject;
                if (ghost == nullptr) continue;
                x = std::clamp(x, minX, maxX);
                y = std::clamp(y, minY, maxY);
                Vector hit;
                // Finds the surface under the target by a vertical segment: for a target at height
                // 0 it runs from 500 down to -100. With no hit the ghost is not drawn in this
                // pass, whereas PasteObjects still places the object at the target point.
                if (SceneSegmentHit(ViewScene, Vector(x, y, z + kDropAbove), Vector(x, y, z - kDropBelow), &hit,
                                    HitInfo.get()) == 0)
                    continue;
                ghost->SetPosition(hit);
                ghost->Render(true);
            } else if (auto* polygon = dynamic_cast<TKRPolygon*>(item.Object)) {
                // Only the local x and y are shifted; the clipboard's polygon itself stays where
                // it was.
                ShiftOutlineInside(*polygon, minX, maxX, minY, maxY, x, y);
                const OverlayColours& colours = item.Object->AsTrigger() != nullptr ? kTriggerColours : kEncounterColours;
                DrawPolygonOutline(polygon, Vector(x, y, z), polygon->Orientation, Vector(x, y, z), colours.selected, 0);
            }
        }
    } else if (EditMode == 5) {
        const Vector centre = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
        const float base = TileBaseHeight(centre);
        for (const TPasteItem& item : PasteList) {
            const Vector at(centre.x + item.X, centre.y + item.Y, base + item.Z);
            if (item.Kind == TPasteItem::kTile && item.Tile != nullptr) {
                item.Tile->SetPosition(HeightStep, at.x, at.y, at.z);
                if (item.Tile->m_pObject != nullptr) item.Tile->m_pObject->Render(true);
            } else if (item.Kind == TPasteItem::kDoor && item.Object != nullptr) {
                // A door's height offset counts from the first tile, not from the base. With a
                // base of 10, a first tile 5 above it and a door offset of 0, the door stands at
                // 15.
                item.Object->SetPosition(at.x, at.y, at.z + FirstPasteTileZ());
                if (item.Object->SceneObject != nullptr) {
                    item.Object->SceneObject->SetPosition(item.Object->Position);
                    item.Object->SceneObject->Render(true);
                }
            }
        }
    }
}

// ---- Placing a pasted block.

float TfrmViewerArea::FirstPasteTileZ() const {
    // The doors' offsets are taken from the first tile of the block, which stands at its own
    // height offset.
    for (const TPasteItem& item : PasteList)
        if (item.Kind == TPasteItem::kTile) return item.Z;
    // Without a tile in the list, doors are placed straight from the base.
    return 0.0f;
}

// Places the block in stages: BlockFits checks the spot, StampBlock matches the tiles, and its
// callback changes the area. Returns true only when the block was placed. A missing area, tileset
// or paste source returns false without a message.
bool TfrmViewerArea::PasteTiles() {
    if (!Area || Area->m_pTileSet == nullptr || PasteSource == nullptr) return false;
    // The press has taken the ground point under the cursor.
    const Vector centre = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
    TTilePainter& painter = Painter();
    const int32_t width = PasteSource->Width, rows = PasteSource->Height;
    const int32_t turns = PasteSource->PasteRotation;
    bool fitted = painter.BlockFits(width, rows, turns, centre);
    bool placed = false;
    if (!fitted) {
        ShowMessageBox(MessageOwner(this), GetTlkString(kBlockMisfitStrRef).Text(),
                       GetTlkString(kWarningCaptionStrRef).Text(), MB_OK | MB_ICONWARNING, nullptr);
    } else {
        TProgressHolder progress{new TdlgProgress(this, true)};
        progress.Dialog->SetTitle(GetTlkString(kPasteTilesTitleStrRef));
        // The range leaves about a tenth over the number of tiles for the work after them: 3 by 4
        // tiles give 13.2, cut to 13.
        progress.Dialog->SetTaskRange(0, TruncOf(1.1f * static_cast<float>(width * rows)));
        progress.Dialog->SetTaskText(GetTlkString(kPasteTilesTaskStrRef));
        progress.Dialog->Show();
        PumpMessages();
        painter.CopyGrids();
        const int32_t row = TruncOf(centre.y - static_cast<float>(Area->GetMinY())) / 10;
        const int32_t column = TruncOf(centre.x - static_cast<float>(Area->GetMinX())) / 10;
        const TAreaTile* under = Area->GetTile(row, column);
        // A point with no tile under it gives a base of 0.
        const float base =
            static_cast<float>(TruncOf(under != nullptr ? static_cast<float>(under->m_nHeightLevel) * HeightStep : 0.0f));
        std::vector<TTilePainter::TBlockTile> block;
        std::vector<TAreaClipItem> items;
        for (TPasteItem& item : PasteList) {
            if (item.Kind != TPasteItem::kTile || item.Tile == nullptr) continue;
            // block and items are filled in the same pass, so the same index means the same tile
            // in both.
            block.push_back({item.Tile->m_pTileSetTile, item.Tile->m_nOrientation, item.Z});
            item.Tile->SetPosition(HeightStep, centre.x + item.X, centre.y + item.Y, base + item.Z);
            items.push_back({TAreaClipItem::kTileKind, item.Tile});
        }
        // The callback captures locals by reference and so may run only during this call. Its
        // order matters: tiles are placed and applied before the doors are added, and the static
        // geometry is refreshed last so that it includes both.
        placed = painter.StampBlock(block, width, rows, turns, row, column, base, [&] {
            if (InstanceFile) InstanceFile->DeletePendingInstances();
            Area->PurgeRedoTiles();
            std::vector<TAreaClipItem*> pointers;
            // These addresses stay valid because items is complete by now; adding to it later
            // could move its elements.
            for (TAreaClipItem& item : items) pointers.push_back(&item);
            delete Area->PlaceGroupTiles(&pointers, progress.Dialog);
            ApplyTileChanges(kApplyRecorded);
            Area->RebuildGroups();
            // Relies on the doors standing at the end of the list, and adds them last one first.
            for (auto it = PasteList.rbegin(); it != PasteList.rend() && it->Kind == TPasteItem::kDoor; ++it) {
                if (it->Object == nullptr || !InstanceFile) continue;
                const Vector at(centre.x + it->X, centre.y + it->Y, base + FirstPasteTileZ() + it->Z);
                // The area gets a fresh copy in the view's scene. The ghost stays with the list
                // and is deleted by ClearPasteGhosts.
                auto* door = static_cast<TKRDoorInstance*>(CopyPlacedObject(*it->Object, ViewScene));
                door->SetPosition(at.x, at.y, at.z);
                door->RebuildModel();
                // Passing false keeps the doors from starting a step of their own.
                InstanceFile->AddDoorInstanceUndoable(door, false);
            }
            CommitTileObjects();
            progress.Dialog->SetTaskText(GetTlkString(kLightingTaskStrRef));
            if (Settings != nullptr && Settings->UseAreaLighting != 0 && ViewScene != nullptr) {
                ViewScene->RefreshStaticGeometry();
                StaticGeometryFresh = true;
            }
            progress.Dialog->StepTask();
        });
    }
    StrokeTileList.clear();
    ChangedCellList.clear();
    // After a failure the ghosts stay, so the same block can be tried elsewhere. The second
    // message is limited to blocks that fitted but could not be matched, as a misfit has already
    // been reported.
    if (placed) {
        ClearPasteGhosts();
        SetModified(true);
    } else if (fitted) {
        ShowMessageBox(MessageOwner(this),
                       GetTlkString(kBlockUnmatchedStrRef).Text(), GetTlkString(kWarningCaptionStrRef).Text(),
                       MB_OK | MB_ICONWARNING, nullptr);
    }
    return placed;
}

// ---- Placing pasted objects.

void TfrmViewerArea::PasteObjects(int x, int y) {
    // Needs a list built by BeginObjectPaste.
    if (!Area || !InstanceFile || InstancesBusy() || PasteList.empty()) return;
    SelectionList.clear();
    HitInfo->Set(0, 0xBFFFFFFFu, 0);
    HitInfo->mode = 1;
    Vector ground;
    // A click that misses the ground leaves the ghosts in place for another try.
    if (PickAt(x, y, ground) != 1 || !std::isfinite(ground.x) || !std::isfinite(ground.y) || !std::isfinite(ground.z))
        return;
    GroundPoint = ground;
    const float minX = static_cast<float>(Area->GetMinX()), maxX = static_cast<float>(Area->GetMaxX());
    const float minY = static_cast<float>(Area->GetMinY()), maxY = static_cast<float>(Area->GetMaxY());
    // Stays true until an object has really been added. The continue paths skip the reset at the
    // end of the loop, so a skipped first item does not use up the start of the step.
    bool newStep = true;
    for (const TPasteItem& item : PasteList) {
        TKRBase* copy = item.Object;
        if (copy == nullptr) continue;
        float tx = ground.x + item.X, ty = ground.y + item.Y;
        const float tz = ground.z + item.Z;
        if (item.Kind == TPasteItem::kObject) {
            tx = std::clamp(tx, minX, maxX);
            ty = std::clamp(ty, minY, maxY);
            copy->SetPosition(tx, ty, tz);
            // A new copy goes into the area and the clipboard keeps its own, so the same objects
            // can be pasted again.
            TKRBase* placed = CopyPlacedObject(*copy, ViewScene);
            if (placed == nullptr) continue;
            // Dropped onto the ground below; without ground under it the target point stays.
            HitInfo->Reset();
            HitInfo->mode = copy->AsPlaceable() != nullptr ? 0 : 1;
            Vector hit;
            if (SceneSegmentHit(ViewScene, Vector(tx, ty, tz + kDropAbove), Vector(tx, ty, tz - kDropBelow), &hit,
                                HitInfo.get()) != 0 &&
                std::isfinite(hit.x) && std::isfinite(hit.y) && std::isfinite(hit.z))
                placed->SetPosition(hit.x, hit.y, hit.z);
            else
                placed->SetPosition(tx, ty, tz);
            placed->RebuildModel();
            if (TKRPlaceableInstance* p = placed->AsPlaceable()) InstanceFile->AddPlaceableInstanceUndoable(p, newStep);
            else if (TKRCreatureInstance* c = placed->AsCreature()) InstanceFile->AddCreatureInstanceUndoable(c, newStep);
            else if (TKRItemInstance* i = placed->AsItem()) InstanceFile->AddItemInstanceUndoable(i, newStep);
            else if (TKRWaypointInstance* w = placed->AsWaypoint()) InstanceFile->AddWaypointInstanceUndoable(w, newStep);
            else if (TKRSoundInstance* s = placed->AsSound()) InstanceFile->AddSoundInstanceUndoable(s, newStep);
            else if (TKRStoreInstance* st = placed->AsStore()) InstanceFile->AddStoreInstanceUndoable(st, newStep);
            else {
                // No list took this object, so it is still owned here and has to be deleted.
                delete placed;
                continue;
            }
            SelectionList.push_back(placed);
        } else {
            auto* polygon = dynamic_cast<TKRPolygon*>(copy);
            if (polygon == nullptr) continue;
            ShiftOutlineInside(*polygon, minX, maxX, minY, maxY, tx, ty);
            copy->SetPosition(tx, ty, tz);
            TKRBase* placed = CopyPlacedObject(*copy, ViewScene);
            // A failed copy falls through both tests to the last branch, where deleting null does
            // nothing.
            if (TKREncounterInstance* e = placed != nullptr ? placed->AsEncounter() : nullptr) {
                InstanceFile->AddEncounterInstanceUndoable(e, newStep);
            } else if (TKRTriggerInstance* t = placed != nullptr ? placed->AsTrigger() : nullptr) {
                InstanceFile->AddTriggerInstanceUndoable(t, newStep);
                t->ResetWorkingPoints();
            } else {
                delete placed;
                continue;
            }
            SelectionList.push_back(placed);
        }
        newStep = false;
    }
    SetModified(true);
    // Removes the ghost models and empties the list, but the clipboard's objects remain.
    ClearPasteGhosts();
}
