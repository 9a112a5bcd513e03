/*
 * Plants grass blades on mesh faces whose surface has grass settings and groups them into a grid
 * of square bins over the scene. The grid is created empty first; adding a mesh then files each
 * grass face in the bin under its centre, and finishing builds the vertex buffers and hands the
 * bins to the BSP, whose root must exist by then. A bin holds one triangle list per grass index,
 * and each list keeps world corners and blade counts, so its buffers can be freed and rebuilt
 * without the mesh. The lists read their settings by index from one shared table.
 */
#include "veyra/scene/trianglebin.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "plat/sys/clock.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

constexpr int kVertexBufferKind = 0;
constexpr int kDynamicUsage = 2;
constexpr int kLockWrite = 1;
constexpr int kLockReadCpuOnly = 24;
// Applied to each side of the root, so a blade of size 1 is 0.6 wide.
constexpr float kBladeWidth = 0.3f;
constexpr float kBladeHeight = 0.5f;
constexpr float kTwoPi = 6.2831853f;
// Blades one list may hold: its vertex buffers' byte sizes stay within an int.
constexpr int kMaxListBlades = INT_MAX / kBladeVertexBytes;

// Both ends can occur: rand() may return RAND_MAX, which gives exactly 1.
float Random01() { return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); }

// The blade kind the cumulative weights give for a draw in [0, 1).
int ChooseKind(const CVeyGrassInfo& info) {
    // Negative weights count as zero in both sums. With weights 1, 1, 2, 0 the total is 4; a
    // random value of 0.6 gives a draw of 2.4, and the running sums 1, 2, 4 pick kind 2.
    float total = 0.0f;
    for (float weight : info.kindWeights) total += weight > 0.0f ? weight : 0.0f;
    const float draw = Random01() * total;
    float sum = 0.0f;
    for (int kind = 0; kind < 4; ++kind) {
        sum += info.kindWeights[kind] > 0.0f ? info.kindWeights[kind] : 0.0f;
        if (draw < sum) return kind;
    }
    // Reached when no weight is positive or when the draw equals the total.
    return 3;
}

// A uniformly random point of triangle (a, b, c).
Vector RandomPointOn(const Vector& a, const Vector& b, const Vector& c) {
    float u = Random01();
    float v = Random01();
    // Such a point lies in the other half of the parallelogram and is mirrored back into the
    // triangle: (0.8, 0.7) becomes (0.2, 0.3).
    if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    return a + (b - a) * u + (c - a) * v;
}

// Each face takes nine floats, three per corner, so face 2, corner 1 starts at 18 + 3 = 21.
Vector CornerOf(const List<float>& corners, int face, int corner) {
    const float* v = corners.items + static_cast<size_t>(face) * 9 + static_cast<size_t>(corner) * 3;
    return {v[0], v[1], v[2]};
}

float RoundToStep(float value) { return std::round(value / 0.001f) * 0.001f; }

}  // namespace

List<CVeyGrassInfo>& VeyGrassInfos() {
    static List<CVeyGrassInfo> infos;
    return infos;
}

// Also the range check for a face's surfaceId: a negative index or one past the table counts as
// not set.
bool VeyGrassInfoIsSet(int index) {
    const List<CVeyGrassInfo>& infos = VeyGrassInfos();
    return index >= 0 && index < infos.count && infos.items[index].set != 0;
}

// An index outside the table acquires no texture. A texture acquired here is released by the
// destructor.
CVeyTriangleList::CVeyTriangleList(int grassIndex_) : grassIndex(grassIndex_) {
    if (grassIndex >= 0 && grassIndex < VeyGrassInfos().count)
        texture = VeyTextureAcquire(VeyGrassInfos()[grassIndex].textureName, nullptr, 0);
}

CVeyTriangleList::~CVeyTriangleList() {
    Free();
    CVeyTexture* held = texture.Get();
    texture = nullptr;
    CVeyTexture::Release(held);
}

// Drops only what Build makes; faces, corners and blade counts stay for the next Build. A handle
// of -1 means no buffer, so calling this twice is harmless.
void CVeyTriangleList::Free() {
    for (int& handle : vertexBuffers) {
        if (handle != -1) veyBufferFree(handle);
        handle = -1;
    }
    if (colorBuffer != -1) veyBufferFree(colorBuffer);
    colorBuffer = -1;
    hasVertexBuffers = 0;
    hasColorBuffer = 0;
    indices.SetCount(0);
    built = 0;
}

// Starts with Free, so a rebuild does not leak the earlier buffers. Blade places are drawn anew,
// so a rebuilt list does not repeat its former layout.
void CVeyTriangleList::Build() {
    Free();
    if (totalBlades <= 0 || grassIndex < 0 || grassIndex >= VeyGrassInfos().count) return;
    const CVeyGrassInfo& info = VeyGrassInfos()[grassIndex];
    // Buffer 0 takes the corner positions, buffer 1 the blade's root and buffer 2 the texture
    // coordinates. AddFace caps totalBlades so that these byte sizes fit an int.
    for (int& handle : vertexBuffers)
        handle = veyBufferCreate(kVertexBufferKind, totalBlades * kBladeVertexBytes, kDynamicUsage, 0, nullptr);
    colorBuffer = veyBufferCreate(kVertexBufferKind, totalBlades * kBladeColorBytes, kDynamicUsage, 0, nullptr);
    hasVertexBuffers = 1;
    hasColorBuffer = 1;
    // Blades share no vertices and are written in order, so the indices simply count up, four per
    // blade.
    indices.SetCount(totalBlades * 4);
    for (int i = 0; i < indices.count; ++i) indices[i] = i;

    auto* positions = static_cast<float*>(veyBufferLock(vertexBuffers[0], 0, 0, kLockWrite));
    auto* roots = static_cast<float*>(veyBufferLock(vertexBuffers[1], 0, 0, kLockWrite));
    auto* texCoords = static_cast<float*>(veyBufferLock(vertexBuffers[2], 0, 0, kLockWrite));
    auto* colours = static_cast<uint32_t*>(veyBufferLock(colorBuffer, 0, 0, kLockWrite));
    if (positions != nullptr && roots != nullptr && texCoords != nullptr && colours != nullptr) {
        int blade = 0;
        for (int face = 0; face < faces.count; ++face) {
            const Vector a = CornerOf(corners, face, 0);
            const Vector b = CornerOf(corners, face, 1);
            const Vector c = CornerOf(corners, face, 2);
            // n counts within the face while blade runs on across faces; the second test keeps
            // writes inside buffers sized for totalBlades.
            for (int n = 0; n < bladeCounts[face] && blade < totalBlades; ++n, ++blade) {
                const Vector root = RandomPointOn(a, b, c);
                const float turn = Random01() * kTwoPi;
                const int kind = ChooseKind(info);
                // The factor lies between 0.8 and 1.2 and scales width and height alike.
                const float size = 1.0f + (Random01() * 0.4f - 0.2f);
                // The blade is turned about the z axis only, so it stands upright even on a
                // sloping face.
                const Vector side{std::cos(turn) * kBladeWidth * size, std::sin(turn) * kBladeWidth * size, 0.0f};
                const Vector up{0.0f, 0.0f, kBladeHeight * size};
                const Vector quad[4] = {root - side, root + side, root + side + up, root - side + up};
                // The texture is split into four columns, one per kind: kind 2 spans 0.5 to 0.75.
                // The third coordinate is 0 at the two bottom corners and 1 at the two top ones.
                const float u0 = static_cast<float>(kind) * 0.25f;
                const float uv[4][3] = {{u0, 0.0f, 0.0f}, {u0 + 0.25f, 0.0f, 0.0f},
                                        {u0 + 0.25f, 1.0f, 1.0f}, {u0, 1.0f, 1.0f}};
                for (int corner = 0; corner < 4; ++corner) {
                    // Index of the corner's first float: blade 3, corner 2 is vertex 14 and starts
                    // at 42.
                    const size_t at = (static_cast<size_t>(blade) * 4 + static_cast<size_t>(corner)) * 3;
                    positions[at] = quad[corner].x;
                    positions[at + 1] = quad[corner].y;
                    positions[at + 2] = quad[corner].z;
                    // The same root is repeated for the four corners, so each vertex carries it.
                    roots[at] = root.x;
                    roots[at + 1] = root.y;
                    roots[at + 2] = root.z;
                    for (int k = 0; k < 3; ++k) texCoords[at + static_cast<size_t>(k)] = uv[corner][k];
                    colours[static_cast<size_t>(blade) * 4 + static_cast<size_t>(corner)] = 0xFFFFFFFFu;
                }
            }
        }
    }
    for (int handle : vertexBuffers) veyBufferUnlock(handle);
    veyBufferUnlock(colorBuffer);
    // Blade placement above drew from the shared generator; start it afresh.
    std::srand(plat::sys::GetTickCount());
    built = 1;
}

// The box starts inverted so that the first corner added sets both ends.
CVeyTriangleBin::CVeyTriangleBin()
    : boxMin{FLT_MAX, FLT_MAX, FLT_MAX}, boxMax{-FLT_MAX, -FLT_MAX, -FLT_MAX} {}

CVeyTriangleBin::~CVeyTriangleBin() {
    for (int i = lists.count - 1; i >= 0; --i) delete lists[i];
    lists.count = 0;
}

// Adds a face with its world corners and blade count to the list for its grass index, creating
// that list on first use. Faces without grass settings, with bad vertex indices or with less than
// one blade change nothing.
void CVeyTriangleBin::AddFace(const MaxFace& face, PartTriMesh* part, MdlNodeTriMesh* node) {
    const int index = face.surfaceId;
    if (part == nullptr || node == nullptr || !VeyGrassInfoIsSet(index)) return;
    const auto* positions = static_cast<const float*>(veyBufferLock(node->positionBuffer, 0, 0, kLockReadCpuOnly));
    if (positions == nullptr) return;
    const int available = veyBufferGetSize(node->positionBuffer) / 12;
    Vector worldPosition;
    Quaternion worldOrientation;
    part->GetWorldTransform(&worldPosition, &worldOrientation);
    Vector corner[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        const int vertex = face.vertexIndices[k];
        if (vertex < 0 || vertex >= available) {
            inside = false;
            // Leaves the loop instead of returning, so the buffer is still unlocked below.
            break;
        }
        const float* v = positions + static_cast<size_t>(vertex) * 3;
        corner[k] = Quaternion::Rotate(worldOrientation, Vector{v[0], v[1], v[2]}) + worldPosition;
    }
    veyBufferUnlock(node->positionBuffer);
    if (!inside) return;

    // Half the cross product of two edges is the area: legs of 3 and 4 give 12 / 2 = 6, and a
    // density of 2.5 then asks for 15 blades.
    const float area = CrossProduct(corner[1] - corner[0], corner[2] - corner[1]).Magnitude() / 2.0f;
    const float wanted = area * VeyGrassInfos()[index].density;
    // Truncated. A product that is not a number, or that would take the list past
    // what its buffer sizes can count, adds no face rather than a wrapped count.
    if (!(wanted >= 1.0f) || wanted >= static_cast<float>(kMaxListBlades)) return;
    const int blades = static_cast<int>(wanted);

    CVeyTriangleList* list = nullptr;
    for (CVeyTriangleList* candidate : lists)
        if (candidate->grassIndex == index) list = candidate;
    // Compared by subtraction because adding first could overflow an int.
    if (list != nullptr && list->totalBlades > kMaxListBlades - blades) return;
    if (list == nullptr) {
        list = new CVeyTriangleList(index);
        lists.Add(list);
    }
    // These arrays run in parallel: entry i of counts, faces and parts belongs to the nine corner
    // floats from 9 * i. Build relies on this, so they must grow together.
    list->bladeCounts.Add(blades);
    list->faces.Add(face);
    list->parts.Add(part);
    for (const Vector& c : corner) {
        list->corners.Add(c.x);
        list->corners.Add(c.y);
        list->corners.Add(c.z);
        boxMin = Vector::Min(boxMin, c);
        boxMax = Vector::Max(boxMax, c);
    }
    list->totalBlades += blades;
    ++faceCount;
    ComputeBounds();
}

void CVeyTriangleBin::Finish() {
    BuildAll();
    ComputeBounds();
}

void CVeyTriangleBin::BuildAll() {
    for (CVeyTriangleList* list : lists) list->Build();
}

// Lists emptied by FreeAll are skipped, because Free clears their built flag.
void CVeyTriangleBin::RebuildBuilt() {
    for (CVeyTriangleList* list : lists)
        if (list->built) list->Build();
}

void CVeyTriangleBin::FreeAll() {
    for (CVeyTriangleList* list : lists) list->Free();
}

void CVeyTriangleBin::ComputeBounds() {
    // Without faces the box is still inverted and would give a meaningless centre and radius.
    if (!HasFaces()) return;
    centre = (boxMin + boxMax) * 0.5f;
    // Half the diagonal, so the sphere encloses the box: from (0, 0, 0) to (6, 8, 0) the radius is
    // 5.
    radius = (boxMax - boxMin).Magnitude() / 2.0f;
}

// Slots without a bin are null, which delete accepts. BSP nodes are not touched here, so filed
// bins must be taken out of them beforehand.
void DeleteGrassBinGrid(Scene* scene) {
    for (List<CVeyTriangleBin*>& column : scene->grassBins) {
        for (int row = column.count - 1; row >= 0; --row) delete column[row];
        column.count = 0;
    }
    scene->grassBins.SetCount(0);
}

// The scene's grass grid.

void Scene::CreateGrassBinGrid(int columns, int rows) {
    // Bins of an earlier grid leave the nodes they were filed in before they go.
    if (bspRoot != nullptr) {
        for (List<CVeyTriangleBin*>& column : grassBins) {
            for (CVeyTriangleBin* bin : column) {
                // FinishGrassBins files no faceless bin, so there is nothing to take out for one.
                if (bin == nullptr || !bin->HasFaces()) continue;
                BSPNode* node = BSPFindNode(bspRoot, bin->centre, bin->radius);
                if (node != nullptr && node->contents != nullptr) node->contents->grassBins.Remove(bin);
            }
        }
    }
    DeleteGrassBinGrid(this);
    // Set even if the grid turns out empty below, which is why AddMeshToGrassBins also tests the
    // column count.
    grassBinsBuilt = 1;
    // Rounded up so that a partly covered bin at the edge exists: 2.5 bins' worth of tiles gives
    // 3.
    const int binColumns = static_cast<int>(std::ceil(static_cast<float>(columns) * TileSize / kGrassBinSize));
    const int binRows = static_cast<int>(std::ceil(static_cast<float>(rows) * TileSize / kGrassBinSize));
    if (binColumns <= 0 || binRows <= 0) return;
    grassBins.SetCount(binColumns);
    for (List<CVeyTriangleBin*>& column : grassBins) {
        column.SetCount(binRows);
        // Bins are created only when a first face falls into their slot.
        for (CVeyTriangleBin*& bin : column) bin = nullptr;
    }
}

uint8_t Scene::HasTriangleBins() { return grassBinsBuilt; }

void Scene::AddMeshToGrassBins(PartTriMesh* mesh) {
    if (!grassBinsBuilt || mesh == nullptr || mesh->AsAABB() == nullptr || grassBins.count == 0) return;
    MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
    if (node == nullptr) return;
    const auto* positions = static_cast<const float*>(veyBufferLock(node->positionBuffer, 0, 0, kLockReadCpuOnly));
    if (positions == nullptr) return;
    const int available = veyBufferGetSize(node->positionBuffer) / 12;
    Vector worldPosition;
    Quaternion worldOrientation;
    mesh->GetWorldTransform(&worldPosition, &worldOrientation);
    for (const MaxFace& face : node->faces) {
        if (!VeyGrassInfoIsSet(face.surfaceId)) continue;
        Vector sum;
        bool inside = true;
        for (int vertex : face.vertexIndices) {
            if (vertex < 0 || vertex >= available) {
                inside = false;
                break;
            }
            const float* v = positions + static_cast<size_t>(vertex) * 3;
            sum = sum + Vector{v[0], v[1], v[2]};
        }
        if (!inside) continue;
        // Averaging the local corners first needs one transform instead of three and gives the
        // same centre.
        Vector centreOfFace = Quaternion::Rotate(worldOrientation, sum * (1.0f / 3.0f)) + worldPosition;
        centreOfFace = {RoundToStep(centreOfFace.x), RoundToStep(centreOfFace.y), RoundToStep(centreOfFace.z)};
        // Converting a non-finite value to int is undefined; z is not tested because it does not
        // choose the bin.
        if (!std::isfinite(centreOfFace.x) || !std::isfinite(centreOfFace.y)) continue;
        const int columns = grassBins.count;
        const int rows = grassBins[0].count;
        const float cx = std::floor(centreOfFace.x / kGrassBinSize);
        const float cy = std::floor(centreOfFace.y / kGrassBinSize);
        // Clamped while still a float, so a huge coordinate never reaches the conversion. With 12
        // columns, -2 gives column 0 and 15 gives column 11.
        const int column = cx < 0.0f ? 0 : (cx >= static_cast<float>(columns) ? columns - 1 : static_cast<int>(cx));
        const int row = cy < 0.0f ? 0 : (cy >= static_cast<float>(rows) ? rows - 1 : static_cast<int>(cy));
        // A reference to the slot, so a new bin lands in the grid itself. AddFace may still refuse
        // the face and leave the bin empty.
        CVeyTriangleBin*& bin = grassBins[column][row];
        if (bin == nullptr) bin = new CVeyTriangleBin;
        bin->AddFace(face, mesh, node);
    }
    veyBufferUnlock(node->positionBuffer);
}

void Scene::FinishGrassBins() {
    for (List<CVeyTriangleBin*>& column : grassBins) {
        for (CVeyTriangleBin* bin : column) {
            if (bin == nullptr || bspRoot == nullptr) continue;
            // A bin whose faces all fell below one blade has no box to file by.
            if (!bin->HasFaces()) continue;
            // Buffers and bounds are completed before the bin is handed on for filing.
            bin->Finish();
            AddGrassBin(bin);
        }
    }
}
