/*
 * Keeps a tile's description and carries it into the scene. The constructor or Assign fills in the
 * description, then AddToScene or MakeFloatingObject gives it a model, and
 * SetupLightsAndAnimations applies colours, flames and loops on top. The scene finds a grid tile
 * by its position, so m_vPosition is the key shared by the calls that add, light and remove it.
 * Flames belong to the tile but are lent to the scene, which has to let go of them before they are
 * deleted. Groups hold plain pointers to tiles, and each tile links back to one group.
 */
#include "module/areatile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "exobase/c2da.h"
#include "module/tileset.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace {

constexpr const char* kLoopNames[3] = {"AnimLoop01", "AnimLoop02", "AnimLoop03"};
constexpr int kPlayLoop = 8;
// The same 8 as kPlayLoop with bit 128 added, giving 136.
constexpr int kStopLoop = 128 | 8;
constexpr int kPlayDefault = 10;

// The RED, GREEN and BLUE floats of a row; missing rows and columns give the table default.
Vector RowColour(const C2DA& table, int row) {
    Vector colour;
    table.GetFloat(row, CExoString("RED"), colour.x);
    table.GetFloat(row, CExoString("GREEN"), colour.y);
    table.GetFloat(row, CExoString("BLUE"), colour.z);
    return colour;
}

}  // namespace

TAreaTile::TAreaTile(Scene* scene) : m_pScene(scene) {}

TAreaTile::TAreaTile(TTileSetTile* tile, Scene* scene, int32_t orientation, float heightStep, float x, float y,
                     float z) {
    // Returning here leaves m_pScene null even when a scene was passed, so a later AddToScene on
    // this tile does nothing.
    if (tile == nullptr) return;
    SetModelName(tile->GetModelString().Text());
    m_pTileSetTile = tile;
    m_nTileId = tile->m_nTileId;
    m_pScene = scene;
    m_vPosition = Vector(x, y, z);
    m_nOrientation = orientation;
    m_nHeightLevel = HeightLevel(z, heightStep);
    m_nMainLight1 = tile->m_nMainLight1;
    m_nMainLight2 = tile->m_nMainLight2;
    m_nSourceLight1 = tile->m_nSourceLight1;
    m_nSourceLight2 = tile->m_nSourceLight2;
    m_nAnimLoop1 = tile->m_nAnimLoop1;
    m_nAnimLoop2 = tile->m_nAnimLoop2;
    m_nAnimLoop3 = tile->m_nAnimLoop3;
    if (m_pScene != nullptr) m_pObject = m_pScene->AddTile(m_sModel, &m_vPosition, m_nOrientation, 0, nullptr);
    SetupLightsAndAnimations(m_pScene, nullptr);
}

// A grid tile's model belongs to the scene and stays there; RemoveFromScene is the call that takes
// it out.
TAreaTile::~TAreaTile() {
    if (m_bFloating) {
        delete m_pObject;
    } else if (m_pScene != nullptr && (m_pSourceLight1 != nullptr || m_pSourceLight2 != nullptr)) {
        // Flames exist only while the tile stands in the grid: the scene must not keep them.
        m_pScene->SetTileSourceLights(&m_vPosition, nullptr, nullptr);
    }
    m_pObject = nullptr;
    delete m_pSourceLight1;
    delete m_pSourceLight2;
}

int32_t TAreaTile::HeightLevel(float z, float heightStep) {
    // Written as a negated comparison so that a NaN step is caught too, because every comparison
    // with NaN is false.
    if (!(heightStep > 0.0f) || !std::isfinite(heightStep)) return 0;
    // With a step of 5, a z of 7.5 gives 1.5 and so level 1, while -7.5 gives -1 and not -2.
    const double level = std::trunc(static_cast<double>(z) / static_cast<double>(heightStep));
    // The range is checked while the value is still a double, since converting one that does not
    // fit in int32_t is undefined.
    if (!std::isfinite(level) || level > 2147483647.0 || level < -2147483648.0) return 0;
    return static_cast<int32_t>(level);
}

void TAreaTile::SetModelName(const char* name) {
    // At most kModelNameLength characters, the rest of the buffer zero.
    std::memset(m_sModel, 0, sizeof(m_sModel));
    if (name != nullptr) std::memcpy(m_sModel, name, strnlen(name, kModelNameLength));
}

void TAreaTile::AddToScene() {
    if (m_pScene == nullptr) return;
    m_pObject = m_pScene->AddTile(m_sModel, &m_vPosition, m_nOrientation, 0, nullptr);
    SetupLightsAndAnimations(m_pScene, nullptr);
}

// m_pScene is kept, so AddToScene can put the same tile back later.
void TAreaTile::RemoveFromScene() {
    if (m_pScene != nullptr) {
        m_pScene->SetTileSourceLights(&m_vPosition, nullptr, nullptr);
        m_pScene->RemoveTile(&m_vPosition);
        m_pObject = nullptr;
    }
    delete m_pSourceLight1;
    m_pSourceLight1 = nullptr;
    delete m_pSourceLight2;
    m_pSourceLight2 = nullptr;
}

// A grid tile's model does not move with it. RemoveFromScene looks the tile up by m_vPosition, so
// take the tile out before changing its position.
int32_t TAreaTile::SetPosition(float heightStep, float x, float y, float z) {
    m_vPosition = Vector(x, y, z);
    if (m_bFloating && m_pObject != nullptr) m_pObject->SetPosition(m_vPosition);
    m_nHeightLevel = HeightLevel(z, heightStep);
    return m_nHeightLevel;
}

void TAreaTile::Assign(const TAreaTile& other) {
    // Without this check, assigning a tile to itself would lose its scene and object below.
    if (&other == this) return;
    std::memcpy(m_sModel, other.m_sModel, sizeof(m_sModel));
    m_sModel[kModelNameLength] = '\0';
    m_nTileId = other.m_nTileId;
    m_nOrientation = other.m_nOrientation;
    m_nHeightLevel = other.m_nHeightLevel;
    m_pTileSetTile = other.m_pTileSetTile;
    m_vPosition = other.m_vPosition;
    m_nMainLight1 = other.m_nMainLight1;
    m_nMainLight2 = other.m_nMainLight2;
    m_nSourceLight1 = other.m_nSourceLight1;
    m_nSourceLight2 = other.m_nSourceLight2;
    m_nAnimLoop1 = other.m_nAnimLoop1;
    m_nAnimLoop2 = other.m_nAnimLoop2;
    m_nAnimLoop3 = other.m_nAnimLoop3;
    m_nMark = 0;
    // A floating tile's own object would be lost here: it goes with the link to it.
    if (m_bFloating) delete m_pObject;
    // The object is not shared with the source tile, because two floating tiles would both delete
    // it. Set m_pScene again before AddToScene, which returns at once without a scene.
    m_pObject = nullptr;
    m_pScene = nullptr;
}

bool TAreaTile::MakeFloatingObject() {
    if (!m_bFloating) return false;
    // An earlier object is taken out of its scene before it is deleted, so repeated calls leave
    // one object per tile.
    if (m_pObject != nullptr) {
        m_pObject->AddToScene(nullptr);
        delete m_pObject;
        m_pObject = nullptr;
    }
    m_pObject = VeyObjectCreate(m_sModel, nullptr, nullptr);
    if (m_pObject == nullptr) return false;
    m_pObject->AddToScene(m_pScene);
    m_pObject->SetPosition(m_vPosition);
    m_pObject->SetUserTag(0);
    // Lets code that holds the object get back to this tile.
    m_pObject->SetUserData(this);
    m_nMark = 0;
    return true;
}

Gob* TAreaTile::MakeFlame(uint8_t value, const char* objectName) {
    Gob* flame = VeyObjectCreate("fx_flame01", objectName, nullptr);
    if (flame == nullptr) return nullptr;
    char animation[16];
    // The animation is named by the decimal value, so 7 plays "7". The largest value, 255, needs
    // four bytes with its terminator.
    std::snprintf(animation, sizeof(animation), "%i", static_cast<int>(value));
    flame->PlayAnimation(animation, 1.0f, 0, 0.0f);
    flame->Update(1.0f);
    return flame;
}

// The loops need only m_pObject, while colours and flames need the scene. It can be called again
// after the light or loop values change, because the flames are rebuilt each time.
void TAreaTile::SetupLightsAndAnimations(Scene* scene, C2DA* table) {
    if (m_pObject != nullptr) {
        bool present[3];
        for (int i = 0; i < 3; ++i) {
            // The length starts at -1 as a marker: a loop counts as present when an animation is
            // returned or when the call has changed the length.
            float length = -1.0f;
            present[i] = m_pObject->GetAnimation(kLoopNames[i], nullptr, &length) != nullptr || length != -1.0f;
        }
        m_pObject->PlayAnimation("tiledefault", 1.0f, kPlayDefault, 0.0f);
        // A loop plays only if its value is not 0 and the model has it; otherwise it gets
        // kStopLoop, which also ends one started by an earlier call.
        const uint8_t loops[3] = {m_nAnimLoop1, m_nAnimLoop2, m_nAnimLoop3};
        for (int i = 0; i < 3; ++i)
            m_pObject->PlayAnimation(kLoopNames[i], 1.0f, loops[i] != 0 && present[i] ? kPlayLoop : kStopLoop, 0.0f);
    }

    std::unique_ptr<C2DA> ownTable;
    // Reading the table for each tile is avoidable: a caller with many tiles can load it once and
    // pass it in.
    if (table == nullptr) {
        ownTable = std::make_unique<C2DA>(CResRef("lightcolor"));
        ownTable->Load();
        table = ownTable.get();
    }
    const Vector main1 = RowColour(*table, m_nMainLight1);
    const Vector main2 = RowColour(*table, m_nMainLight2);
    // Without a scene the existing flames are left as they are.
    if (scene == nullptr) return;

    scene->SetTileLightColors(&m_vPosition, &main1, &main2);
    // The scene drops the first flame before it is deleted, while the second stays attached. The
    // second is then handled the same way, so the scene never holds a deleted flame.
    scene->SetTileSourceLights(&m_vPosition, nullptr, m_pSourceLight2);
    delete m_pSourceLight1;
    m_pSourceLight1 = nullptr;
    // The scene's count limits the flames: with a count of 1 the first can be made but the second,
    // which needs 2, cannot.
    if (m_nSourceLight1 != 0 && scene->CountTileSourceLights(&m_vPosition) >= 1)
        m_pSourceLight1 = MakeFlame(m_nSourceLight1, "sourcelight1");
    scene->SetTileSourceLights(&m_vPosition, m_pSourceLight1, nullptr);
    delete m_pSourceLight2;
    m_pSourceLight2 = nullptr;
    if (m_nSourceLight2 != 0 && scene->CountTileSourceLights(&m_vPosition) >= 2)
        m_pSourceLight2 = MakeFlame(m_nSourceLight2, "sourcelight2");
    scene->SetTileSourceLights(&m_vPosition, m_pSourceLight1, m_pSourceLight2);
}

// Reads every member, so the tiles must still exist; delete the group before its tiles. A tile
// that has since joined another group keeps that newer link.
TAreaGroup::~TAreaGroup() {
    for (TAreaTile* tile : m_lMembers)
        if (tile != nullptr && tile->m_pGroup == this) tile->m_pGroup = nullptr;
}

void TAreaGroup::SetShape(int32_t rows, int32_t columns, int32_t orientation) {
    m_nRows = rows;
    m_nColumns = columns;
    m_nOrientation = orientation;
}

// A null tile is still stored, so it takes up a place in the row-by-row list. The group does not
// own what it is given.
void TAreaGroup::AddTile(TAreaTile* tile) {
    m_lMembers.push_back(tile);
    if (tile != nullptr) tile->m_pGroup = this;
}
