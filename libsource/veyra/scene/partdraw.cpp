// What each kind of mesh part draws: index batches, environment-mapped
// batches, skins with their bone matrices, converted skins, and walk-mesh
// boxes in their surface colours.

#include <cstring>
#include <vector>

#include "veymath/matrix.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

constexpr int kCapLighting = 5;
constexpr int kCapCubeMap = 12;
constexpr int kMatrixModel = 2;
constexpr int kMatrixTexture = 3;
constexpr int kEnvironmentUnit = 15;
constexpr int kPrimitiveTriangles = 3;
constexpr int kPrimitiveStrip = 4;
constexpr int kFaceFront = 0;
constexpr int kFaceBoth = 2;
constexpr int kPolygonLine = 1;
constexpr int kPolygonFill = 2;
constexpr int kWindingClockwise = 0;
constexpr int kWindingCounterClockwise = 1;
constexpr int kLockWrite = 1;
constexpr int kLockReadCpuOnly = 24;
// Size of the table PartSkin::Draw fills and hands to veySetBoneIndexMap. The loop there reads
// this many entries of skin->boneNodes without a further bound, so that array has to hold at least
// this many.
constexpr int kBoneSlots = 17;

// Indexed by surface number, with components in 0 .. 1. WalkmeshSurfaceColor repeats the row count
// of 18 as its bound, so adding a row means changing both.
constexpr float kWalkmeshColors[18][3] = {
    {1, 1, 1},           {0.5804f, 0.4863f, 0.3137f}, {1, 1, 0},           {0.2431f, 0.5882f, 0.1255f},
    {0.4f, 0.4f, 0.4f},  {0.5961f, 0.349f, 0.1843f},  {0, 0.7451f, 0.6941f}, {1, 0, 0},
    {0.9961f, 1, 0.7451f}, {0.5098f, 0, 0.502f},      {0.6235f, 0.7255f, 0.7255f}, {0.502f, 0.9961f, 1},
    {0.5373f, 0.6157f, 0}, {0.2863f, 0.1137f, 0},     {0.2784f, 0.3569f, 0.1373f}, {1, 0.3882f, 0},
    {0, 0, 0},           {0, 0.0941f, 1},
};

// The walk-mesh colours and their inverses, 32 packed RGBA words each, kept
// for the run.
int g_walkmeshColors = -1;
int g_walkmeshInverse = -1;

// Packs a colour with red in the lowest byte and alpha fixed at 255. The product is truncated, so
// 0.4863 becomes 124. Components have to lie in 0 .. 1: the mask keeps the low eight bits, which
// makes a larger value wrap (1.1 gives 280, stored as 24). The table's colours and their inverses
// stay in range.
uint32_t Pack(const Vector& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f) & 0xFFu; };
    return byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16 | 0xFF000000u;
}

// Makes both colour buffers on first use and returns at once while the first still exists at its
// full size of 128 bytes, which is 32 words of 4 bytes. The inverse buffer needs no test of its
// own here because the two are created and filled together.
void BuildWalkmeshColors() {
    if (g_walkmeshColors != -1 && veyBufferGetSize(g_walkmeshColors) == 128) return;
    g_walkmeshColors = veyBufferCreate(0, 128, 0, 0, nullptr);
    g_walkmeshInverse = veyBufferCreate(0, 128, 0, 0, nullptr);
    auto* colors = static_cast<uint32_t*>(veyBufferLock(g_walkmeshColors, 0, 0, kLockWrite));
    auto* inverse = static_cast<uint32_t*>(veyBufferLock(g_walkmeshInverse, 0, 0, kLockWrite));
    // The table has 18 rows but the buffers hold 32 words, so entries 18 to 31 take the default
    // colour WalkmeshSurfaceColor returns for unknown surfaces. A failed lock on either buffer
    // skips the filling of both.
    for (int i = 0; i < 32 && colors != nullptr && inverse != nullptr; ++i) {
        const Vector c = WalkmeshSurfaceColor(i);
        colors[i] = Pack(c);
        inverse[i] = Pack(Vector{1.0f, 1.0f, 1.0f} - c);
    }
    veyBufferUnlock(g_walkmeshColors);
    veyBufferUnlock(g_walkmeshInverse);
}

// Vertex arrays are global render state, so a mesh draw that left them enabled would leak its
// arrays into whatever is drawn next. PartSkin::Draw does not use this list; it turns off its own,
// which includes arrays 8 and 9.
void ArraysOffAfterMesh() {
    for (int array : {1, 2, 3, 6, 10, 11, 12}) veyDisableVertexArray(array);
}

// An environment texture on the owning object is enough by itself, even when the part's material
// has none. DrawEnvironmentMapped looks in the same order, object first and then material, so the
// two have to change together.
bool DrawsEnvironmentMapped(PartTriMesh* part) {
    if (part->owner != nullptr && part->owner->environmentTexture) return true;
    return part->material != nullptr && part->material->HasEnvironmentMap();
}

// Chooses the draw path for plain meshes and skins. A part without a vertex primitive, or whose
// primitive is not a flat one, draws nothing. The caller must have bound the primitive already,
// since neither path binds it.
void DrawMeshPrimitive(PartTriMesh* part) {
    VertexPrimitiveFlat* flat = part->vertexPrimitive != nullptr ? part->vertexPrimitive->AsFlat() : nullptr;
    if (flat == nullptr) return;
    if (DrawsEnvironmentMapped(part))
        flat->DrawEnvironmentMapped();
    else
        flat->DrawBatches();
}

// The gate for PartTriMesh and PartAnimMesh: it runs before any matrix is pushed or part counted,
// so a hidden or empty mesh leaves both the render state and the statistics alone.
bool HasVertices(const PartTriMesh* part) {
    const MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(part->node);
    return mesh != nullptr && mesh->render != 0 && mesh->vertexCount > 0;
}

void CountPart(const PartTriMesh* part) {
    PartRenderState& state = PartRender();
    if (part->owner != nullptr)
        ++state.objectPartsDrawn;
    else
        ++state.staticPartsDrawn;
}

// Row-major 4 x 4 of a rotation and translation, the translation in 3, 7 and 11.
Matrix4x4 BoneMatrix(const Vector& t, const Quaternion& q) {
    // SetPositionOrientation produces the transposed layout, so the result is flipped once to put
    // the translation at the indices veySetBoneMatrix is given.
    Matrix4x4 columns;
    columns.SetPositionOrientation(t, q);
    Matrix4x4 rows;
    Matrix4x4::Transposed(rows, columns);
    return rows;
}

// Every part's pose below the root, depth first with each part before its
// children, as skin binding numbers them; iterative for deep trees.
void PoseWalk(Part* root, const Vector& t, const Quaternion& r, List<Vector>* positions,
              List<Quaternion>* orientations) {
    struct Item {
        Part* part;
        Vector t;
        Quaternion r;
    };
    std::vector<Item> pending{{root, t, r}};
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        // The part's own offset is turned by the accumulated rotation before it is added, and the
        // new pair is what its children inherit. Scale takes no part in these poses.
        const Vector p = item.t + Quaternion::Rotate(item.r, item.part->position);
        const Quaternion q = Quaternion::Multiply(item.r, item.part->orientation);
        positions->Add(p);
        orientations->Add(q);
        // The stack gives back the last item first, so children are pushed in reverse to be
        // visited in order. With children A and B, and C below A, the lists receive the parent, A,
        // C, B. Another order would pair bones with the wrong reference transforms in
        // PartSkin::Draw.
        for (int i = item.part->children.count - 1; i >= 0; --i) pending.push_back({item.part->children[i], p, q});
    }
}

}  // namespace

Vector WalkmeshSurfaceColor(int surface) {
    if (surface < 0 || surface >= 18) return {};
    return {kWalkmeshColors[surface][0], kWalkmeshColors[surface][1], kWalkmeshColors[surface][2]};
}

// Draws the node's index batches with whatever vertex arrays, textures and matrices are already in
// force. DrawEnvironmentMapped wraps this same method, so a change here affects both paths.
void VertexPrimitiveFlat::DrawBatches() {
    MdlNodeTriMesh* mesh = meshNode;
    if (mesh == nullptr) return;
    PartRenderState& state = PartRender();
    ++state.drawCalls;
    // The program hint is settled in three steps: the mesh node's own value, then that of the
    // shared material, then 1. Zero counts as unset at each step.
    int hint = mesh->renderHint;
    if (hint == 0 && part != nullptr && part->material != nullptr && part->material->sharedMaterial != nullptr)
        hint = part->material->sharedMaterial->renderHint;
    if (hint == 0) hint = 1;
    // The buffer handles and their index counts are two parallel lists; stopping at the shorter
    // one keeps a mismatched pair from being read past its end.
    for (int b = 0; b < mesh->indexBuffers.count && b < mesh->vertexIndicesCount.count; ++b) {
        const int count = mesh->vertexIndicesCount[b];
        veySetProgramMode(hint);
        veyDrawElements(mesh->primitiveKind, count, 0, static_cast<int>(mesh->indexBuffers[b]));
        state.trianglesDrawn += count / 3;
    }
    // Strip meshes can carry one more index buffer, which is drawn as a plain triangle list after
    // the strips. A handle of -1 or a zero count means there is none.
    if (mesh->primitiveKind == kPrimitiveStrip && mesh->indexBuffer != -1 && mesh->indexCount > 0) {
        veyBufferLock(mesh->indexBuffer, 0, 0, 0);
        veyBufferUnlock(mesh->indexBuffer);
        veySetProgramMode(hint);
        veyDrawElements(kPrimitiveTriangles, mesh->indexCount, 0, mesh->indexBuffer);
        state.trianglesDrawn += mesh->indexCount / 3;
    }
}

// Surrounds DrawBatches with the environment set-up: the map is bound on unit 15 and, for a cube
// map, the camera's rotation is multiplied into the texture matrix of unit 1. The set-up and the
// undoing below mirror each other, so a step added to one needs its partner in the other.
void VertexPrimitiveFlat::DrawEnvironmentMapped() {
    if (part == nullptr) return;
    Gob* object = part->owner;
    CVeyTexture* environment = object != nullptr && object->environmentTexture ? object->environmentTexture.Get()
                               : part->material != nullptr ? part->material->environmentMap.Get()
                                                           : nullptr;
    // The object's colour shift counts only once it has been set. A part alpha of 0.5 with a shift
    // alpha of 0.5 gives 0.25.
    float alpha = part->alpha;
    if (object != nullptr && object->colorShiftSet != 0) alpha *= object->colorShift[3];
    const bool cube = environment != nullptr && environment->IsCubeMap();
    // Each texture unit has its own texture matrix, so unit 1 is selected before the push, and
    // again before the pop at the end. Model mode is put back straight away because later matrix
    // calls expect it. Without a current camera the rotation stays at the default quaternion.
    if (cube) {
        Quaternion view;
        if (CurrentCamera != nullptr) view = CurrentCamera->GetOrientation();
        veyActiveTexture(1);
        veyMatrixMode(kMatrixTexture);
        veyPushMatrix();
        veyMultPositionOrientation(Vector{}, view);
        veyMatrixMode(kMatrixModel);
    }
    veyColor4f(1.0f, 1.0f, 1.0f, alpha);
    veyActiveTexture(kEnvironmentUnit);
    if (environment != nullptr) environment->Bind(-1);
    // True for parts without an owner and for parts whose object belongs to a tile. The same flag
    // decides the closing call with two nulls after the draw, so the textures passed here do not
    // stay set for the next part.
    const bool reserved = object == nullptr || object->tile != nullptr;
    if (reserved) {
        CVeyTexture* first = part->material != nullptr ? part->material->textures[0].Get() : nullptr;
        veyReservedCall8(first, environment != nullptr ? environment->AsBasic() : nullptr);
    }
    DrawBatches();
    if (reserved) veyReservedCall8(nullptr, nullptr);
    veyActiveTexture(0);
    if (cube) {
        veyActiveTexture(1);
        veyMatrixMode(kMatrixTexture);
        veyPopMatrix();
        veyMatrixMode(kMatrixModel);
        veyActiveTexture(0);
    }
    veyDisable(kCapCubeMap);
}

// The pushes are undone in reverse order, texture rotation before local transform. The early
// return comes before them, so no path leaves a matrix on the stack.
void PartTriMesh::Draw() {
    if (!HasVertices(this)) return;
    CountPart(this);
    PushLocalTransform();
    PushTextureRotation();
    if (vertexPrimitive != nullptr) vertexPrimitive->Bind();
    DrawMeshPrimitive(this);
    PopTextureRotation();
    PopLocalTransform();
    ArraysOffAfterMesh();
}

// Unlike PartTriMesh::Draw, this applies no texture rotation and goes straight to DrawBatches, so
// an environment map on the object or material has no effect here.
void PartAnimMesh::Draw() {
    if (!HasVertices(this)) return;
    CountPart(this);
    PushLocalTransform();
    VertexPrimitiveFlat* flat = vertexPrimitive != nullptr ? vertexPrimitive->AsFlat() : nullptr;
    if (flat != nullptr) {
        flat->Bind();
        flat->DrawBatches();
    }
    PopLocalTransform();
    ArraysOffAfterMesh();
}

// Rebuilds the part's vertices from the model's other mesh nodes in their present pose, then draws
// the result as an ordinary mesh. A buffer of 16-bit node numbers tells which node each vertex is
// copied from. When the conditions for rebuilding fail, the mesh is drawn with the vertices it
// already has.
void PartConvertedSkin::Draw() {
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
    Gob* object = owner;
    if (mesh != nullptr && object != nullptr && object->model != nullptr && object->model->root != nullptr &&
        parent != nullptr && mesh->vertexCount > 0) {
        // The current transform of every model node, in depth-first model
        // order, in the frame this part is drawn in (its parent's).
        struct Item {
            Part* part;
            PartTransform transform;
        };
        std::vector<Item> pending;
        std::vector<std::pair<MdlNode*, PartTransform>> transforms;
        for (int i = parent->children.count - 1; i >= 0; --i) {
            Part* child = parent->children[i];
            // Starting from the siblings' local transforms, not from the parent's own, keeps the
            // results in the parent's frame. This part is left out, so neither it nor its children
            // appear in the list.
            if (child != this) pending.push_back({child, PartTransform{}.Then(child->position, child->orientation, child->scale)});
        }
        while (!pending.empty()) {
            const Item item = pending.back();
            pending.pop_back();
            transforms.emplace_back(item.part->node, item.transform);
            for (int i = item.part->children.count - 1; i >= 0; --i) {
                Part* child = item.part->children[i];
                pending.push_back({child, item.transform.Then(child->position, child->orientation, child->scale)});
            }
        }
        // Lists the model's nodes parent first and children in order. The position in this list is
        // the number that the node-number buffer refers to, so the walk must keep this order.
        std::vector<MdlNode*> nodes;
        std::vector<MdlNode*> walk{object->model->root};
        while (!walk.empty()) {
            MdlNode* next = walk.back();
            walk.pop_back();
            nodes.push_back(next);
            for (int i = next->children.count - 1; i >= 0; --i) walk.push_back(next->children[i]);
        }
        const int handle = mesh->extraBuffers[kConvertedSkinNodeNumbers];
        const auto* numbers = static_cast<const uint16_t*>(veyBufferLock(handle, 0, 0, kLockReadCpuOnly));
        auto* positions = static_cast<float*>(veyBufferLock(mesh->positionBuffer, 0, 0, kLockWrite));
        auto* normals = static_cast<float*>(veyBufferLock(mesh->normalBuffer, 0, 0, kLockWrite));
        const int count = mesh->vertexCount;
        // Locks can fail and buffers can be smaller than the vertex count implies. Two bytes are
        // needed per node number and twelve per position or normal; if one check fails, the loop
        // below does nothing.
        const bool sized = numbers != nullptr && positions != nullptr && normals != nullptr &&
                           veyBufferGetSize(handle) >= 2 * count && veyBufferGetSize(mesh->positionBuffer) >= 12 * count &&
                           veyBufferGetSize(mesh->normalBuffer) >= 12 * count;
        std::vector<int> read(nodes.size(), 0);
        for (int v = 0; sized && v < count; ++v) {
            const size_t k = numbers[v];
            if (k >= nodes.size()) continue;
            MdlNodeTriMesh* source = MdlNode::AsTriMesh(nodes[k]);
            if (source == nullptr) continue;
            // A per-node counter supplies the source vertex, as the buffer stores only node
            // numbers. For the numbers 3, 3, 5, 3 the vertices come from node 3 vertex 0, node 3
            // vertex 1, node 5 vertex 0 and node 3 vertex 2.
            const int index = read[k]++;
            if (index >= source->vertexCount) continue;
            const auto* sp = static_cast<const float*>(veyBufferLock(source->positionBuffer, 0, 0, kLockReadCpuOnly));
            const auto* sn = static_cast<const float*>(veyBufferLock(source->normalBuffer, 0, 0, kLockReadCpuOnly));
            PartTransform place;
            // Matches by node pointer. A source node that no visited part uses leaves the default
            // transform in place.
            for (const auto& entry : transforms)
                if (entry.first == source) place = entry.second;
            if (sp != nullptr) {
                const Vector p = place.position + Quaternion::Rotate(place.orientation, Vector{sp[3 * index], sp[3 * index + 1], sp[3 * index + 2]});
                std::memcpy(positions + 3 * v, &p, 12);
            }
            // Normals are directions, so they are rotated but not moved.
            if (sn != nullptr) {
                const Vector n = Quaternion::Rotate(place.orientation, Vector{sn[3 * index], sn[3 * index + 1], sn[3 * index + 2]});
                std::memcpy(normals + 3 * v, &n, 12);
            }
        }
        veyBufferUnlock(mesh->positionBuffer);
        veyBufferUnlock(mesh->normalBuffer);
    }
    PartTriMesh::Draw();
}

void PartSkin::Draw() {
    MdlNodeSkin* skin = MdlNode::AsSkin(node);
    if (skin == nullptr || skin->vertexCount <= 0 || skin->render == 0) return;
    Part* root = this;
    while (root->parent != nullptr) root = root->parent;
    // The topmost part is found first because both Bind and the pose walk below start from it.
    Bind(root);
    CountPart(this);
    // (t, r): the skin part's inverse transform relative to the root, from local transforms.
    Quaternion r = Quaternion::Inverse(orientation);
    Vector t = Quaternion::Rotate(r, -position);
    // Appends the inverse of each ancestor up to and including the root. The walk then applies the
    // root's transform again, which cancels it and leaves poses relative to the skin part. With
    // the root at the origin, the skin at z = 1 and a bone at z = 3, t is -1 and the bone's pose
    // comes out at z = 2.
    for (const Part* a = parent; a != nullptr; a = a->parent) {
        const Quaternion inverse = Quaternion::Inverse(a->orientation);
        t = t + Quaternion::Rotate(r, Quaternion::Rotate(inverse, -a->position));
        r = Quaternion::Multiply(r, inverse);
    }
    // Kept between calls and emptied by resetting the counts, so the storage can be reused. Two
    // skins cannot be drawn at the same time from different threads because of this.
    static List<Vector> poses;
    static List<Quaternion> turns;
    poses.count = 0;
    turns.count = 0;
    PoseWalk(root, t, r, &poses, &turns);
    if (vertexPrimitive != nullptr) vertexPrimitive->Bind();
    uint16_t table[kBoneSlots];
    for (int i = 0; i < kBoneSlots; ++i) table[i] = static_cast<uint16_t>(skin->boneNodes[i]);
    veySetBoneIndexMap(table, kBoneSlots);
    // Index i is a part's number in the walk, not a slot of the table above. Each pose is combined
    // with the inverse reference transform of the same number, which is applied to the vertex
    // first. The three bounds stop at the shortest list.
    for (int i = 0; i < poses.count && i < skin->tBoneRefInv.count && i < skin->qBoneRefInv.count; ++i) {
        const Vector bt = poses[i] + Quaternion::Rotate(turns[i], skin->tBoneRefInv[i]);
        const Quaternion bq = Quaternion::Multiply(turns[i], skin->qBoneRefInv[i]);
        veySetBoneMatrix(i, BoneMatrix(bt, bq));
    }
    DrawMeshPrimitive(this);
    for (int array : {9, 8, 1, 2, 3}) veyDisableVertexArray(array);
}

// Draws the walk mesh when the scene asks for it, in four passes: filled faces for both windings,
// then outlines for both. Lighting is off during the passes so that the surface colours appear
// unshaded, and is enabled again at the end.
void PartAABB::Draw() {
    Scene* scene = CurrentScene;
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
    if (scene == nullptr || scene->showWalkmesh == 0 || mesh == nullptr || mesh->positionBuffer == -1) return;
    BuildWalkmeshColors();
    // The lock and unlock pair runs once per mesh, before its position buffer is first drawn from;
    // the flag on the node keeps later frames from repeating it.
    if (mesh->buffersUploaded == 0) {
        veyBufferLock(mesh->positionBuffer, 0, 0, kLockWrite);
        veyBufferUnlock(mesh->positionBuffer);
        mesh->buffersUploaded = 1;
    }
    veyDisable(kCapLighting);
    veyColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    PushLocalTransform();
    PartRender().trianglesDrawn += mesh->faces.count;
    // Flipping the front-face winding selects which side a pass treats as front. One side is
    // filled with the surface colour and the other with the inverse; the line passes swap the two
    // tables, so edges stand out against their own fill. The last pass leaves counter-clockwise as
    // the front winding.
    veyFrontFace(kWindingClockwise);
    veyDrawColoredFaces(0, mesh->faces, mesh->positionBuffer, 0, g_walkmeshColors);
    veyFrontFace(kWindingCounterClockwise);
    veyDrawColoredFaces(0, mesh->faces, mesh->positionBuffer, 0, g_walkmeshInverse);
    veyPolygonMode(kFaceFront, kPolygonLine);
    veyFrontFace(kWindingClockwise);
    veyDrawColoredFaces(0, mesh->faces, mesh->positionBuffer, 0, g_walkmeshInverse);
    veyFrontFace(kWindingCounterClockwise);
    veyDrawColoredFaces(0, mesh->faces, mesh->positionBuffer, 0, g_walkmeshColors);
    veyPolygonMode(kFaceBoth, kPolygonFill);
    PopLocalTransform();
    veyEnable(kCapLighting);
}
