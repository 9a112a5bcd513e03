// Area rotation by counter-clockwise quarter turns: the grids, every tile's cell, position and
// orientation, the placed objects and the start location, as one undoable action.
#include <cmath>

#include "services/funcp.h"
#include "module/area.h"
#include "module/area_internal.h"
#include "module/areatile.h"
#include "module/areaviewerlink.h"
#include "module/useraction.h"
#include "module/tileset.h"
#include "veyra/scene/scene.h"

namespace {

using RotateStep = TBMemFuncP4<TArea, void, int32_t, TUserAction*>;

// The place of (i, j) of a grid of rows x columns after n quarter turns.
void Turned(int32_t n, int32_t rows, int32_t columns, int32_t i, int32_t j, int32_t& row, int32_t& column) {
    // Rows grow with y, so case 1 is counter-clockwise. In a grid of 2 rows and 3 columns, (0, 2)
    // goes to row 2, column 1 after one turn, and to row 0, column 0 after three, the default
    // case.
    switch (n) {
        case 1: row = j; column = rows - 1 - i; break;
        case 2: row = rows - 1 - i; column = columns - 1 - j; break;
        default: row = columns - 1 - j; column = i; break;
    }
}

// Takes the old row and column counts, whose product must equal the grid's size. Each element
// lands in a cell of its own, so the result has no gaps; for the tile grid only the pointers move.
template <class T>
std::vector<T> TurnedGrid(const std::vector<T>& grid, int32_t n, int32_t rows, int32_t columns) {
    const int32_t newColumns = n == 2 ? columns : rows;
    std::vector<T> turned(grid.size());
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            int32_t r = 0, c = 0;
            Turned(n, rows, columns, i, j, r, c);
            turned[static_cast<size_t>(r * newColumns + c)] = grid[static_cast<size_t>(i * columns + j)];
        }
    return turned;
}

}  // namespace

void TArea::RotateWithUndo(int32_t quarterTurns) {
    auto* action = new TUserAction;
    Rotate(quarterTurns, action);
    RecordAction(action);
}

void TArea::Rotate(int32_t quarterTurns, TUserAction* action) {
    AreaProgress progress(m_pViewer, kRotateTitleStrRef, false);
    // The undo step completes the full circle: one turn is undone by three. Both steps carry a
    // null action, so replaying them records nothing further.
    if (action != nullptr)
        action->AddStep(new RotateStep(this, &TArea::Rotate, 4 - quarterTurns, nullptr),
                        new RotateStep(this, &TArea::Rotate, quarterTurns, nullptr));
    const int32_t n = quarterTurns;
    if (n < 1 || n > 3) return;
    const int32_t width = Width, height = Height;
    const int32_t newWidth = n == 2 ? width : height, newHeight = n == 2 ? height : width;
    progress.SetTexts(kRotateStatusStrRef, kRotateTaskStrRef);
    // Each tile counts twice, once when it leaves the scene and once when it returns; empty cells
    // count for nothing.
    progress.Show(2 * width * height);
    progress.Pump();

    // The row lengths and counts are still the old ones here, as TurnedGrid needs; they are
    // swapped further down.
    m_lCodeGrid = TurnedGrid(m_lCodeGrid, n, m_nCodeRowCount, m_nCodeRowLength);
    m_lHeightGrid = TurnedGrid(m_lHeightGrid, n, m_nHeightRowCount, m_nHeightRowLength);
    for (TAreaTile* tile : m_lTiles) {
        if (tile == nullptr) continue;
        tile->RemoveFromScene();
        progress.Step();
    }
    m_lTiles = TurnedGrid(m_lTiles, n, height, width);
    const float step = m_pTileSet != nullptr ? m_pTileSet->m_fTransition : 0.0f;
    for (int32_t r = 0; r < newHeight; ++r)
        for (int32_t c = 0; c < newWidth; ++c) {
            TAreaTile* tile = m_lTiles[static_cast<size_t>(r * newWidth + c)];
            if (tile == nullptr) continue;
            // Saved and put back so that the tile keeps its level whatever SetPosition does to it.
            const int32_t level = tile->m_nHeightLevel;
            tile->SetPosition(step, static_cast<float>(10 * c + 5), static_cast<float>(10 * r + 5), tile->GetPosition().z);
            tile->m_nHeightLevel = level;
            // Orientation counts quarter turns, so 3 turned by 2 gives 1. Adding 4 before the
            // second remainder brings a negative value into 0 to 3: -3 turned by 1 gives 2.
            tile->m_nOrientation = (((tile->m_nOrientation + n) % 4) + 4) % 4;
            tile->AddToScene();
            progress.Step();
        }

    // Kept because the instances and the start location turn about the old centre and are then
    // placed around the new one.
    const int32_t oldMaxX = m_nMaxX, oldMaxY = m_nMaxY;
    if (n != 2) {
        std::swap(m_nCodeRowLength, m_nCodeRowCount);
        std::swap(m_nHeightRowLength, m_nHeightRowCount);
    }
    Width = static_cast<uint8_t>(newWidth);
    Height = static_cast<uint8_t>(newHeight);
    m_nMaxX = 10 * newWidth;
    m_nMaxY = 10 * newHeight;
    SyncViewerGrids();

    if (m_pViewer != nullptr) {
        m_pViewer->RotateInstances(n, static_cast<float>(oldMaxX), static_cast<float>(oldMaxY),
                                   static_cast<float>(m_nMaxX), static_cast<float>(m_nMaxY), progress.Dialog());
        Vector position;
        Quaternion orientation;
        const StartTurn last = m_sLastStartTurn;
        const auto same = [](const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        const auto sameTurn = [](const Quaternion& a, const Quaternion& b) {
            return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
        };
        if (!m_pViewer->GetStartLocation(position, orientation)) {
            // No start location means nothing to restore, so the record is cleared.
            m_sLastStartTurn = StartTurn();
        } else if (last.turns != 0 && (last.turns + n) % 4 == 0 && same(last.turnedPosition, position) &&
                   sameTurn(last.turnedOrientation, orientation)) {
            // This turn completes a circle with the last one, such as 1 then 3, and the start
            // location has not changed since. The stored values are set back exactly, with no
            // rounding from a second calculation, and the record is mirrored so that a redo finds
            // its match too.
            m_pViewer->SetStartLocation(last.position, last.orientation);
            m_sLastStartTurn = StartTurn{position, last.position, orientation, last.orientation, n};
        } else {
            const float cx = static_cast<float>(oldMaxX / 2), cy = static_cast<float>(oldMaxY / 2);
            const float nx = static_cast<float>(m_nMaxX / 2), ny = static_cast<float>(m_nMaxY / 2);
            // The offset from the old centre is turned and added to the new centre. In an area 20
            // wide and 30 high, (12, 20) has offset (2, 5), and one turn takes it to (-5 + 15, 2 +
            // 10), which is (10, 12).
            const float t = position.x - cx, u = position.y - cy;
            Vector turned = position;
            float angle = 0.0f;
            switch (n) {
                case 1: turned = Vector(-u + nx, t + ny, position.z); angle = static_cast<float>(M_PI / 2); break;
                case 2: turned = Vector(-t + nx, -u + ny, position.z); angle = static_cast<float>(M_PI); break;
                default: turned = Vector(u + nx, -t + ny, position.z); angle = static_cast<float>(3 * M_PI / 2); break;
            }
            // A rotation about the z axis, built from half the angle: for a quarter turn w and z
            // are both about 0.7071.
            const Quaternion about(std::cos(angle / 2), 0.0f, 0.0f, std::sin(angle / 2));
            const Quaternion facing = Quaternion::Multiply(about, orientation);
            m_pViewer->SetStartLocation(turned, facing);
            m_sLastStartTurn = StartTurn{position, turned, orientation, facing, n};
        }
    }
    if (m_pScene != nullptr) m_pScene->RefreshStaticGeometry();
}
