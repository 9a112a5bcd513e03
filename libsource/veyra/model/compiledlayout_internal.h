/*
 * Converts model records to little-endian bytes and back by running the same sequence of offset
 * and field calls with either FieldWriter or FieldReader as Io. Tables build on each other over
 * one record pointer: the tree and node tables fill the first 112 bytes, the kind tables continue
 * at 112, and the tables that extend a mesh continue at 624. A skin record is thus NodeFields,
 * MeshFields and SkinFields together. Neither Io class knows the record's length, so the caller
 * must provide the full size before running a table.
 */
#pragma once

// The layout of every record kind of a compiled image: record sizes, the order
// in which node kinds are told apart, and one field table per record kind.
// A table is a function template run with a field writer (native record ->
// bytes) or a field reader (bytes -> native record), so both directions visit
// the same fields at the same offsets and widths. Pointers and lists of a
// record are not native values in the image: they pass through the record's
// Refs structure, which the writer fills from its running offsets and the
// reader checks against its own before anything is built.

#include <cstdint>
#include <cstring>

#include "veyra/model/modeldata.h"

namespace compiled {

// The sizes must match the end of the last field in each table, since the offsets there are plain
// numbers. A field added to a table moves everything behind it, and growth of the node or mesh
// part also moves the tables that continue after it.
inline constexpr uint32_t kHeaderSize = 12;
inline constexpr uint32_t kModelRecordSize = 232;
inline constexpr uint32_t kAnimationRecordSize = 196;
inline constexpr uint32_t kEventSize = 36;
inline constexpr uint32_t kNodeRecordSize = 112;
inline constexpr uint32_t kLightRecordSize = 204;
inline constexpr uint32_t kEmitterRecordSize = 328;
inline constexpr uint32_t kReferenceRecordSize = 180;
// The base of the four sizes that follow: 624 plus 100 for a skin, 56 for an animated mesh, 24 for
// a dangly mesh and 4 for an AABB mesh.
inline constexpr uint32_t kTriMeshRecordSize = 624;
inline constexpr uint32_t kSkinRecordSize = 724;
inline constexpr uint32_t kAnimMeshRecordSize = 680;
inline constexpr uint32_t kDanglyRecordSize = 648;
inline constexpr uint32_t kAABBRecordSize = 628;
inline constexpr uint32_t kBoxSize = 40;
inline constexpr uint32_t kFaceSize = 32;
inline constexpr uint32_t kControllerSize = 12;
// Offset of typeFlags in every node record.
inline constexpr uint32_t kTypeFlagsOffset = 108;
// A buffer field of the image that names no raw contents.
inline constexpr uint32_t kNoRaw = 0xFFFFFFFFu;
// Bone slots of a skin (boneNodes entries); bone indices address them.
inline constexpr int kBoneSlots = 17;

// Node kinds in the order writer and reader compare typeFlags for equality.
inline constexpr int kKindOrder[] = {kNodeAABB,      kNodeAnimMesh, kNodeDummy,     kNodeCamera,
                                     kNodeDanglyMesh, kNodeEmitter, kNodeLight,     kNodeReference,
                                     kNodeSkin,      kNodeTrigger,  kNodeTriMesh};

// The record size of a kind, 0 for type flags of no kind.
inline uint32_t RecordSizeOfKind(int typeFlags) {
    // Flags are compared whole and not bit by bit, so a combination that equals none of these
    // constants gives 0. Dummy, camera and trigger nodes add no fields and use the bare node
    // record.
    switch (typeFlags) {
        case kNodeAABB: return kAABBRecordSize;
        case kNodeAnimMesh: return kAnimMeshRecordSize;
        case kNodeDummy: return kNodeRecordSize;
        case kNodeCamera: return kNodeRecordSize;
        case kNodeDanglyMesh: return kDanglyRecordSize;
        case kNodeEmitter: return kEmitterRecordSize;
        case kNodeLight: return kLightRecordSize;
        case kNodeReference: return kReferenceRecordSize;
        case kNodeSkin: return kSkinRecordSize;
        case kNodeTrigger: return kNodeRecordSize;
        case kNodeTriMesh: return kTriMeshRecordSize;
        default: return 0;
    }
}

inline bool IsMeshKind(int typeFlags) {
    // These are the kinds whose record size covers the 624 bytes of node and mesh fields. A new
    // mesh kind has to be added here as well as in RecordSizeOfKind.
    return typeFlags == kNodeTriMesh || typeFlags == kNodeSkin || typeFlags == kNodeAnimMesh ||
           typeFlags == kNodeDanglyMesh || typeFlags == kNodeAABB;
}

// A list as stored: items offset and count (the capacity word repeats the count).
struct ListRef {
    // Takes 12 bytes in the image, though only two words are kept here; a list at offset 120 is
    // followed by the next field at 132.
    uint32_t items = 0;
    uint32_t count = 0;
};

struct TreeRefs {
    uint32_t root = 0;
    uint8_t type = 0;
};
struct ModelRefs {
    ListRef animations;
};
struct AnimationRefs {
    ListRef events;
};
struct NodeRefs {
    uint32_t tree = 0;
    uint32_t parent = 0;
    // Lies at kTypeFlagsOffset in the image, so the kind can be found from the raw bytes before a
    // table is chosen.
    int32_t typeFlags = 0;
    ListRef children;
    ListRef controllers;
    ListRef controllerData;
};
struct LightRefs {
    ListRef flareTextures;
    ListRef flareSizes;
    ListRef flarePositions;
    ListRef flareColorShifts;
    ListRef textureNames;
};
// Buffer fields hold raw-block offsets, kNoRaw for none.
struct MeshRefs {
    ListRef faces;
    ListRef vertexIndices;
    ListRef leftoverFaces;
    ListRef vertexIndicesCount;
    ListRef indexBuffers;
    // Starts as kNoRaw and not 0, because 0 is itself a usable offset. A writer that leaves a
    // buffer field untouched therefore stores "none".
    uint32_t indexBuffer = kNoRaw;
    uint32_t position = kNoRaw;
    uint32_t texCoords[4] = {kNoRaw, kNoRaw, kNoRaw, kNoRaw};
    uint32_t normal = kNoRaw;
    uint32_t color = kNoRaw;
    uint32_t extras[5] = {kNoRaw, kNoRaw, kNoRaw, kNoRaw, kNoRaw};
    uint32_t scalar = kNoRaw;
};
struct SkinRefs {
    ListRef weights;
    uint32_t boneWeights = kNoRaw;
    uint32_t boneIndices = kNoRaw;
    // Starts at 0, unlike the two buffer fields above, so the two sorts of field need different
    // tests for "none".
    uint32_t boneMap = 0;
    ListRef qBoneRefInv;
    ListRef tBoneRefInv;
    ListRef boneConstantIndices;
};
struct AnimMeshRefs {
    ListRef animVerts;
    ListRef animTVerts;
    ListRef workVectors;
    // Both sample fields start at 0 and not at kNoRaw, as SkinRefs::boneMap does.
    uint32_t sampledVertices = 0;
    uint32_t sampledTexCoords = 0;
};
struct DanglyRefs {
    ListRef constraints;
};
struct AABBRefs {
    uint32_t tree = 0;
};
struct BoxRefs {
    uint32_t left = 0;
    uint32_t right = 0;
};

// The tables. R is the native record, const for the writer.

template <class Io, class R>
void TreeFields(Io& io, R& tree, TreeRefs& refs) {
    // Zero marks bytes that have no native counterpart. The writer clears them, and the reader
    // passes over them.
    io.Zero(0, 8);  // Destroy, ParseLine
    // The field's width comes from the native array, not from the table. The 64 bytes up to offset
    // 72 hold only while the array has that length.
    io.Text(8, tree.name);
    io.Ref(72, refs.root);
    io.I32(76, tree.nodeCounter);
    io.Zero(80, 12);  // textureNodes
    io.Zero(92, 12);  // bufferHandles
    io.Zero(104, 4);  // compiledSource
    io.U8(108, refs.type);
    io.Zero(109, 3);
}

template <class Io, class R>
void ModelFields(Io& io, R& model, ModelRefs& refs) {
    // Begins where TreeFields ends, at 109 + 3 = 112. The last text runs from 168 to 232, which is
    // kModelRecordSize.
    io.U8(112, model.reservedFlag);
    io.U8(113, model.tilePrepared);
    io.U8(114, model.classification);
    io.U8(115, model.fogEnabled);
    io.Zero(116, 4);  // useCount
    io.List(120, refs.animations);
    io.Zero(132, 4);  // supermodel, linked by name
    io.Vec(136, model.bmin);
    io.Vec(148, model.bmax);
    io.F32(160, model.radius);
    io.F32(164, model.animationScale);
    io.Text(168, model.supermodelName);
}

template <class Io, class R>
void AnimationFields(Io& io, R& animation, AnimationRefs& refs) {
    // Also continues after the tree fields; the event list at 184 takes 12 bytes and ends at
    // kAnimationRecordSize, 196.
    io.F32(112, animation.length);
    io.F32(116, animation.transTime);
    io.Text(120, animation.animRoot);
    io.List(184, refs.events);
}

template <class Io, class R>
void EventFields(Io& io, R& event) {
    io.F32(0, event.time);
    // The text fills the record from 4 to kEventSize, which leaves 32 bytes for it.
    io.Text(4, event.value);
}

template <class Io, class R>
void NodeFields(Io& io, R& node, NodeRefs& refs) {
    io.Zero(0, 24);  // Destroy, ParseLine, PostProcess, Animate, Clone, CreatePart
    io.I32(24, node.inheritColor);
    io.I32(28, node.index);
    io.Text(32, node.name);
    io.Ref(64, refs.tree);
    io.Ref(68, refs.parent);
    io.List(72, refs.children);
    io.List(84, refs.controllers);
    io.List(96, refs.controllerData);
    // Goes through refs and not through the node, so a reader has the value without having built
    // anything.
    io.I32(108, refs.typeFlags);
}

template <class Io, class R>
void ControllerFields(Io& io, R& controller) {
    io.U32(0, controller.type);
    // Row count and both indices are 16 bits wide in the image, so none of them can go beyond
    // 65535.
    io.U16(4, controller.rowCount);
    io.U16(6, controller.timeIndex);
    io.U16(8, controller.dataIndex);
    io.U8(10, controller.columns);
    io.Zero(11, 1);
}

template <class Io, class R>
void LightFields(Io& io, R& light, LightRefs& refs) {
    io.F32(112, light.flareRadius);
    // Five lists of 12 bytes each run from 116 to 176, where the plain fields resume.
    io.List(116, refs.flareTextures);
    io.List(128, refs.flareSizes);
    io.List(140, refs.flarePositions);
    io.List(152, refs.flareColorShifts);
    io.List(164, refs.textureNames);
    io.I32(176, light.lightPriority);
    io.I32(180, light.ambientOnly);
    io.I32(184, light.isDynamic);
    io.I32(188, light.affectDynamic);
    io.I32(192, light.shadow);
    io.I32(196, light.generateFlare);
    io.I32(200, light.fadingLight);
}

template <class Io, class R>
void EmitterFields(Io& io, R& emitter) {
    io.F32(112, emitter.deadspace);
    io.F32(116, emitter.blastRadius);
    io.F32(120, emitter.blastLength);
    io.I32(124, emitter.xgrid);
    io.I32(128, emitter.ygrid);
    io.I32(132, emitter.spawnType);
    // The five texts differ in width: 32 bytes for each of the first three, 64 for the texture and
    // 16 for the chunk name, ending at 312.
    io.Text(136, emitter.update);
    io.Text(168, emitter.render);
    io.Text(200, emitter.blend);
    io.Text(232, emitter.texture);
    io.Text(296, emitter.chunkName);
    io.I32(312, emitter.twoSidedTex);
    io.I32(316, emitter.loop);
    io.I16(320, emitter.renderOrder);
    io.Zero(322, 2);
    io.U32(324, emitter.emitterFlags);
}

template <class Io, class R>
void ReferenceFields(Io& io, R& reference) {
    io.Text(112, reference.refModel);
    io.I32(176, reference.reattachable);
}

template <class Io, class R>
void MeshFields(Io& io, R& mesh, MeshRefs& refs) {
    io.Zero(112, 8);  // BuildVertices, DiscardPostProcessData
    io.List(120, refs.faces);
    io.Vec(132, mesh.bmin);
    io.Vec(144, mesh.bmax);
    io.F32(156, mesh.radius);
    io.Vec(160, mesh.center);
    io.Vec(172, mesh.diffuse);
    io.Vec(184, mesh.ambient);
    io.Vec(196, mesh.specular);
    io.F32(208, mesh.shininess);
    io.I32(212, mesh.shadow);
    io.I32(216, mesh.beaming);
    io.I32(220, mesh.render);
    io.I32(224, mesh.transparencyHint);
    io.I32(228, mesh.renderHint);
    io.Text(232, mesh.texture0);
    io.Text(296, mesh.texture1);
    io.Text(360, mesh.texture2);
    io.Text(424, mesh.materialName);
    io.I32(488, mesh.tileFade);
    io.List(492, refs.vertexIndices);
    io.List(504, refs.leftoverFaces);
    io.List(516, refs.vertexIndicesCount);
    io.List(528, refs.indexBuffers);
    io.Ref(540, refs.indexBuffer);
    io.I32(544, mesh.indexCount);
    io.U8(548, mesh.primitiveKind);
    io.Zero(549, 3);
    io.Zero(552, 4);  // postProcess
    io.Ref(556, refs.position);
    // Vertex and set counts are signed 16-bit values, so 32767 is the largest count that stays
    // positive.
    io.I16(560, mesh.vertexCount);
    io.I16(562, mesh.texCoordSetCount);
    // All four slots are stored whatever texCoordSetCount says, which keeps the later offsets
    // fixed. The last slot is at 564 + 12 = 576 and ends at 580, where the normal field begins.
    for (uint32_t set = 0; set < 4; ++set) io.Ref(564 + 4 * set, refs.texCoords[set]);
    io.Ref(580, refs.normal);
    io.Ref(584, refs.color);
    // Five slots from 588 to 608; the last one is at 588 + 16 = 604.
    for (uint32_t extra = 0; extra < 5; ++extra) io.Ref(588 + 4 * extra, refs.extras[extra]);
    io.Ref(608, refs.scalar);
    io.U8(612, mesh.buffersUploaded);
    io.U8(613, mesh.rotateTexture);
    io.Zero(614, 2);
    io.F32(616, mesh.surfaceArea);
    io.I32(620, mesh.reserved);
}

template <class Io, class R>
void SkinFields(Io& io, R& skin, SkinRefs& refs) {
    io.List(624, refs.weights);
    io.Ref(636, refs.boneWeights);
    io.Ref(640, refs.boneIndices);
    io.Ref(644, refs.boneMap);
    io.I32(648, skin.boneMapCount);
    io.List(652, refs.qBoneRefInv);
    io.List(664, refs.tBoneRefInv);
    io.List(676, refs.boneConstantIndices);
    // The 17 slots of two bytes run from 688 to 722, and two cleared bytes bring the record to
    // 724. Changing kBoneSlots changes the record size.
    for (uint32_t slot = 0; slot < kBoneSlots; ++slot) io.I16(688 + 2 * slot, skin.boneNodes[slot]);
    io.Zero(722, 2);
}

template <class Io, class R>
void AnimMeshFields(Io& io, R& anim, AnimMeshRefs& refs) {
    io.F32(624, anim.samplePeriod);
    // Three lists fill 628 to 664, directly before the two sample offsets.
    io.List(628, refs.animVerts);
    io.List(640, refs.animTVerts);
    io.List(652, refs.workVectors);
    io.Ref(664, refs.sampledVertices);
    io.Ref(668, refs.sampledTexCoords);
    io.I32(672, anim.vertexSampleCount);
    io.I32(676, anim.texCoordSampleCount);
}

template <class Io, class R>
void DanglyFields(Io& io, R& dangly, DanglyRefs& refs) {
    io.List(624, refs.constraints);
    io.F32(636, dangly.displacement);
    io.F32(640, dangly.tightness);
    io.F32(644, dangly.period);
}

// The native record is unnamed because this kind adds nothing but the tree offset; the parameter
// keeps the call the same as for the other tables.
template <class Io, class R>
void AABBFields(Io& io, R&, AABBRefs& refs) {
    io.Ref(624, refs.tree);
}

template <class Io, class R>
void BoxFields(Io& io, R& box, BoxRefs& refs) {
    io.Vec(0, box.bmin);
    io.Vec(12, box.bmax);
    // The child boxes are stored as offsets, as are the other links between records, and start at
    // 0 in BoxRefs.
    io.Ref(24, refs.left);
    io.Ref(28, refs.right);
    io.I32(32, box.faceIndex);
    io.I32(36, box.planeFlags);
}

template <class Io, class R>
void FaceFields(Io& io, R& face) {
    io.Vec(0, face.normal);
    io.F32(12, face.distance);
    io.I32(16, face.surfaceId);
    // Three 16-bit values at 20, 22 and 24, then three more at 26, 28 and 30, which end exactly at
    // kFaceSize.
    for (uint32_t k = 0; k < 3; ++k) io.I16(20 + 2 * k, face.adjacentFaces[k]);
    for (uint32_t k = 0; k < 3; ++k) io.I16(26 + 2 * k, face.vertexIndices[k]);
}

// Little-endian words.
inline void PutU16(uint8_t* at, uint16_t value) {
    // Written byte by byte, so the result does not depend on the host's byte order or on the
    // alignment of the address. 0x1234 is stored as 34 12.
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
inline void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline uint16_t GetU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
inline uint32_t GetU32(const uint8_t* at) {
    // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more shifted by 24
    // as a plain int would reach the sign bit.
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}
inline uint32_t FloatBits(float value) {
    uint32_t bits;
    // Copies the bit pattern without converting the number: 1.0f becomes 0x3F800000 and is stored
    // as 00 00 80 3F. A pointer cast would break the language's aliasing rules.
    std::memcpy(&bits, &value, 4);
    return bits;
}
inline float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Writes one record's fields into its reserved bytes.
class FieldWriter {
public:
    // Keeps only the address and checks no bounds, so the whole record must be reserved before a
    // table runs.
    explicit FieldWriter(uint8_t* record) : record_(record) {}
    void Zero(uint32_t offset, uint32_t width) { std::memset(record_ + offset, 0, width); }
    void U8(uint32_t offset, const uint8_t& value) { record_[offset] = value; }
    // The cast keeps the bits of a negative value: -1 is stored as FF FF, and FieldReader turns it
    // back into -1.
    void I16(uint32_t offset, const int16_t& value) { PutU16(record_ + offset, static_cast<uint16_t>(value)); }
    void U16(uint32_t offset, const uint16_t& value) { PutU16(record_ + offset, value); }
    // A const reference also accepts a converted temporary, so a field of another type would
    // compile here. The plain references of FieldReader reject it, which makes the reader the
    // stricter check of a table.
    void I32(uint32_t offset, const int& value) { PutU32(record_ + offset, static_cast<uint32_t>(value)); }
    void U32(uint32_t offset, const uint32_t& value) { PutU32(record_ + offset, value); }
    void F32(uint32_t offset, const float& value) { PutU32(record_ + offset, FloatBits(value)); }
    void Vec(uint32_t offset, const Vector& value) {
        F32(offset, value.x);
        F32(offset + 4, value.y);
        F32(offset + 8, value.z);
    }
    void Ref(uint32_t offset, const uint32_t& value) { PutU32(record_ + offset, value); }
    void List(uint32_t offset, const ListRef& list) {
        PutU32(record_ + offset, list.items);
        PutU32(record_ + offset + 4, list.count);
        // Fills the capacity word, so a stored list has no room beyond its items.
        PutU32(record_ + offset + 8, list.count);
    }
    // The text up to its end, then zeros to the end of the field.
    template <size_t N>
    void Text(uint32_t offset, const char (&text)[N]) {
        // Stops at N - 1 so that at least one zero follows. A 32-byte array without a zero is cut
        // to 31 characters, which FieldReader then accepts.
        const size_t length = strnlen(text, N - 1);
        std::memcpy(record_ + offset, text, length);
        std::memset(record_ + offset + length, 0, N - length);
    }

private:
    uint8_t* record_;
};

// Reads one record's fields from bytes known to hold the whole record. A text
// field without its terminating zero marks the record as refused.
class FieldReader {
public:
    explicit FieldReader(const uint8_t* record) : record_(record) {}
    // The parameters are unused, but the method must exist because the shared tables call it.
    void Zero(uint32_t, uint32_t) {}
    void U8(uint32_t offset, uint8_t& value) { value = record_[offset]; }
    void I16(uint32_t offset, int16_t& value) { value = static_cast<int16_t>(GetU16(record_ + offset)); }
    void U16(uint32_t offset, uint16_t& value) { value = GetU16(record_ + offset); }
    void I32(uint32_t offset, int& value) { value = static_cast<int>(GetU32(record_ + offset)); }
    void U32(uint32_t offset, uint32_t& value) { value = GetU32(record_ + offset); }
    void F32(uint32_t offset, float& value) { value = BitsFloat(GetU32(record_ + offset)); }
    void Vec(uint32_t offset, Vector& value) {
        F32(offset, value.x);
        F32(offset + 4, value.y);
        F32(offset + 8, value.z);
    }
    void Ref(uint32_t offset, uint32_t& value) { value = GetU32(record_ + offset); }
    void List(uint32_t offset, ListRef& list) {
        // Offset and count are taken as they stand and the third word is not read. The caller has
        // to check both before following them.
        list.items = GetU32(record_ + offset);
        list.count = GetU32(record_ + offset + 4);
    }
    template <size_t N>
    void Text(uint32_t offset, char (&text)[N]) {
        // The search stays within the N bytes of the field, so a missing zero cannot lead into the
        // next one.
        const void* end = std::memchr(record_ + offset, 0, N);
        if (end == nullptr) {
            unterminated = true;
            text[0] = '\0';
            return;
        }
        // Copies the whole field, including the bytes after the zero.
        std::memcpy(text, record_ + offset, N);
    }
    // Set by any failed text and never cleared, so one test after all tables of a record is
    // enough. Reading goes on after a failure, so the caller must make that test before using the
    // record.
    bool unterminated = false;

private:
    const uint8_t* record_;
};

}  // namespace compiled
