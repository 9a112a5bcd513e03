// Skin binding: the bind pose and bone numbers are computed once per skin
// node and kept there, so later objects of the model and later frames skip it.

#include <strings.h>

#include <cstring>

#include "veyra/model/meshpostprocess.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/part.h"

namespace {

constexpr int kBoneSlots = 17;
constexpr int kVertexBufferKind = 0;
constexpr int kStaticUsage = 64;
constexpr int kWriteLock = 17;

// The skin part's inverse transform relative to the tree's root, from local
// transforms only.
void InverseToRoot(const Part* skin, Vector* t, Quaternion* r) {
    *r = Quaternion::Inverse(skin->orientation);
    *t = Quaternion::Rotate(*r, -skin->position);
    for (const Part* a = skin->parent; a != nullptr; a = a->parent) {
        const Quaternion inverse = Quaternion::Inverse(a->orientation);
        *t = *t + Quaternion::Rotate(*r, Quaternion::Rotate(inverse, -a->position));
        *r = Quaternion::Multiply(*r, inverse);
    }
}

// Every part's pose, depth first with each part before its children; part
// number i is the place in this walk.
void SkinBindPose(Part* part, const Vector& t, const Quaternion& r, List<Vector>* positions,
                  List<Quaternion>* orientations, List<Part*>* parts) {
    const Vector p = t + Quaternion::Rotate(r, part->position);
    const Quaternion q = Quaternion::Multiply(r, part->orientation);
    positions->Add(p);
    orientations->Add(q);
    parts->Add(part);
    for (Part* child : part->children) SkinBindPose(child, p, q, positions, orientations, parts);
}

void CountParts(Part* part, int* count) {
    ++*count;
    for (Part* child : part->children) CountParts(child, count);
}

int FindBoneIndex(const List<Part*>& parts, const char* boneName) {
    if (strcasecmp(boneName, "root") == 0) return 0;
    for (int i = 0; i < parts.count; ++i)
        if (parts[i]->node != nullptr && strcasecmp(parts[i]->node->name, boneName) == 0) return i;
    return -1;
}

// Pose, reference lists, bone numbers and the merged mesh of a skin node
// that was never prepared.
void PrepareSkinNode(PartSkin* part, MdlNodeSkin* skin, Part* root) {
    Vector t;
    Quaternion r;
    InverseToRoot(part, &t, &r);
    List<Vector> positions;
    List<Quaternion> orientations;
    List<Part*> parts;
    SkinBindPose(root, t, r, &positions, &orientations, &parts);
    for (int i = 0; i < positions.count; ++i) {
        const Quaternion inverse = Quaternion::Inverse(orientations[i]);
        skin->tBoneRefInv.Add(Quaternion::Rotate(inverse, -positions[i]));
        skin->qBoneRefInv.Add(inverse);
    }
    for (SkinVertexWeight& weight : skin->weights) {
        if (weight.boneNodes[0] != -1) continue;
        for (int j = 0; j < 4; ++j) {
            weight.boneNames[j][sizeof(weight.boneNames[j]) - 1] = '\0';
            weight.boneNodes[j] = FindBoneIndex(parts, weight.boneNames[j]);
            std::memset(weight.boneNames[j], 0, sizeof(weight.boneNames[j]));
        }
    }
    skin->BuildVertices = &MergeSkinVertices;
    skin->BuildVertices(skin);
    FinishSkinVertices(skin);
    skin->boneConstantIndices.SetCount(parts.count);
    for (int& entry : skin->boneConstantIndices) entry = 0;
}

// Bone slots in first-met order, at most 17; weights of unknown bones and of
// bones beyond the slots get index -1.
void BuildBoneBuffers(MdlNodeSkin* skin, int partCount) {
    delete[] skin->boneMap;
    skin->boneMap = new int16_t[partCount > 0 ? partCount : 1];
    skin->boneMapCount = partCount;
    for (int i = 0; i < partCount; ++i) skin->boneMap[i] = -1;
    const int vertices = skin->vertexCount > 0 ? skin->vertexCount : 0;
    skin->boneIndexBuffer = veyBufferCreate(kVertexBufferKind, vertices * 8, kStaticUsage, 0, nullptr);
    skin->boneWeightBuffer = veyBufferCreate(kVertexBufferKind, vertices * 16, kStaticUsage, 0, nullptr);
    auto* indices = static_cast<uint16_t*>(veyBufferLock(skin->boneIndexBuffer, 0, 0, kWriteLock));
    auto* weights = static_cast<float*>(veyBufferLock(skin->boneWeightBuffer, 0, 0, kWriteLock));
    int slots = 0;
    for (int v = 0; v < vertices; ++v) {
        const SkinVertexWeight none;
        const SkinVertexWeight& record = v < skin->weights.count ? skin->weights[v] : none;
        for (int j = 0; j < 4; ++j) {
            int index = -1;
            const float weight = record.weights[j];
            const int bone = record.boneNodes[j];
            if (weight != 0.0f && bone >= 0 && bone < partCount) {
                if (skin->boneMap[bone] == -1 && slots < kBoneSlots) {
                    skin->boneNodes[slots] = static_cast<int16_t>(bone);
                    skin->boneMap[bone] = static_cast<int16_t>(slots++);
                }
                index = skin->boneMap[bone];
            }
            if (indices != nullptr) indices[v * 4 + j] = static_cast<uint16_t>(index);
            if (weights != nullptr) weights[v * 4 + j] = weight;
        }
    }
    veyBufferUnlock(skin->boneIndexBuffer);
    veyBufferUnlock(skin->boneWeightBuffer);
    skin->weights.SetCount(0);
}

}  // namespace

void PartSkin::Bind(Part* root) {
    MdlNodeSkin* skin = MdlNode::AsSkin(node);
    if (skin != nullptr && root != nullptr) {
        const bool prepared = skin->vertexCount > 0;
        // A node that holds reference lists without vertices is not bound.
        if (prepared || skin->tBoneRefInv.count == 0) {
            if (!prepared) PrepareSkinNode(this, skin, root);
            if (skin->boneIndexBuffer == -1 && skin->vertexCount > 0) {
                int partCount = 0;
                CountParts(root, &partCount);
                BuildBoneBuffers(skin, partCount);
                skin->DiscardPostProcessData(skin);
            }
        }
    }
    Part::Bind(root);
}
