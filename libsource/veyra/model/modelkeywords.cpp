// The keyword lines of node blocks: each kind's handler tests its own
// keywords on every line, then hands the line to its base's handler.

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "veyra/model/model_internal.h"
#include "veyra/model/modellists_internal.h"
#include "veyra/render/enginetext.h"
#include "veyra/render/material.h"
#include "veyra/render/resourcestream.h"

using namespace model_internal;

namespace {

// Valid only once Keyword has matched: it steps over the keyword's length without looking at the
// text, so on any other line the result could lie past the terminating NUL.
const char* ValueAfter(const char* line, const char* keyword) { return line + std::strlen(keyword); }

bool Keyword(const char* line, const char* keyword) { return VeyIsKeyword(line, keyword); }

// Copies one word into a fixed char field. A keyword with no word after it leaves the field as it
// was, so a default or an earlier value survives. The word is parsed without a length limit; the
// bound is the field size handed to CopyField.
void ReadWordField(const char* line, const char* keyword, char* field, size_t size) {
    if (!Keyword(line, keyword)) return;
    std::string word;
    VeyParseWord(ValueAfter(line, keyword), word, SIZE_MAX);
    if (!word.empty()) CopyField(field, size, word.c_str());
}

void ReadFloat(const char* line, const char* keyword, float& out) {
    if (Keyword(line, keyword)) VeyParseFloat(ValueAfter(line, keyword), out);
}
void ReadVector(const char* line, const char* keyword, Vector& out) {
    if (Keyword(line, keyword)) VeyParseVector(ValueAfter(line, keyword), out);
}
// Serves plain integers as well as switches: lightpriority, xgrid and spawntype come through here,
// which is why the target is an int.
void ReadBool(const char* line, const char* keyword, int& out) {
    if (Keyword(line, keyword)) VeyParseBool(ValueAfter(line, keyword), out);
}

// Appends a controller when its data stays addressable by 16-bit indices.
void AddController(MdlNode* node, uint32_t type, const List<VeyGenericKey>& keys, bool isStatic, bool bezier) {
    // An empty list adds no controller at all, and the code below may therefore read keys[0].
    if (keys.count == 0) return;
    // Counts the values of a key without its time. A timed key's count includes the time, so "0.5
    // 1 2 3" has count 4 and three values. A static key has no time: its first value sits in
    // key.time and belongs to the count.
    auto valueCount = [&](const VeyGenericKey& key) {
        if (isStatic) return std::clamp(key.count, 0, kVeyKeyNumbers);
        return std::clamp(key.count - 1, 0, kVeyKeyNumbers - 1);
    };
    // Totals the floats to be written, one time for each key plus its values, in 64 bits so that
    // the limit test cannot overflow. Two keys of three values need 2 + 6 = 8 floats.
    int64_t total = keys.count;
    for (const VeyGenericKey& key : keys) total += valueCount(key);
    const int64_t timeIndex = node->controllerData.count;
    const int64_t dataIndex = timeIndex + keys.count;
    // All limits are tested before anything is written, so a dropped controller leaves the node's
    // data untouched. dataIndex has its own test because keys without values could end exactly at
    // 65536, which passes the total but does not fit 16 bits.
    if (keys.count > 0xFFFF || timeIndex + total > kMaxControllerData || dataIndex > 0xFFFF) {
        VeyModelWarning("%s: controller %u beyond the node's controller data; dropped", node->name, type);
        return;
    }
    NewController controller;
    controller.type = type;
    controller.rowCount = static_cast<uint16_t>(keys.count);
    controller.timeIndex = static_cast<uint16_t>(timeIndex);
    controller.dataIndex = static_cast<uint16_t>(dataIndex);
    // The first key alone sets the column count for the whole controller. Bezier columns count
    // groups of three values: nine values give 3 | 0x10 = 0x13, whereas three linear values give
    // 3.
    const int firstValues = valueCount(keys[0]);
    controller.columns = static_cast<uint8_t>(bezier ? (firstValues / 3) | kBezierColumnsBit : firstValues);
    // Times go in as one block and the values follow, matching timeIndex and dataIndex. With 10
    // floats present and two keys of three values, times take 10 and 11 and values 12 to 17. A
    // static value gets the time 0.
    for (const VeyGenericKey& key : keys) node->controllerData.Add(isStatic ? 0.0f : key.time);
    for (const VeyGenericKey& key : keys) {
        const int values = valueCount(key);
        for (int i = 0; i < values; ++i) {
            // Undoes the shift made by VeyParseKey: value 0 of a static key is in key.time, and
            // value i is in key.values[i - 1].
            if (isStatic)
                node->controllerData.Add(i == 0 ? key.time : key.values[i - 1]);
            else
                node->controllerData.Add(key.values[i]);
        }
    }
    node->controllers.Add(controller);
}

// A controller keyword alone (a static value), with "key" (a linear key list)
// or with "bezierkey".
void ReadController(MdlNode* node, const char* line, const char* keyword, uint32_t type) {
    // Three spellings lead to one controller type: for "position" these are "position",
    // "positionkey" and "positionbezierkey".
    const std::string key = std::string(keyword) + "key";
    const std::string bezier = std::string(keyword) + "bezierkey";
    if (Keyword(line, keyword)) {
        VeyGenericKey value;
        const int read = VeyParseKey(ValueAfter(line, keyword), value);
        // The count covers every number read, the one in value.time included, as AddController
        // expects of a static key.
        value.count = read;
        // The rotation becomes a quaternion in x, y, z, w order, put back in the same shifted
        // layout. For "0 0 1 3.14159" the half angle is about 1.5708, so the result is about (0,
        // 0, 1, 0). The test looks at the number count, not at the controller type.
        if (read == 4) {
            // Four numbers are an axis and an angle; VeyParseKey took the first as a time.
            float numbers[4] = {value.time, value.values[0], value.values[1], value.values[2]};
            Vector axis(numbers[0], numbers[1], numbers[2]);
            axis.Normalize();
            const float s = std::sin(numbers[3] * 0.5f);
            value.time = axis.x * s;
            value.values[0] = axis.y * s;
            value.values[1] = axis.z * s;
            value.values[2] = std::cos(numbers[3] * 0.5f);
        }
        // The single value travels as a list of one key, so static and keyed controllers share the
        // limit checks and layout of AddController.
        List<VeyGenericKey> keys;
        keys.Add(value);
        AddController(node, type, keys, true, false);
    }
    if (Keyword(line, key.c_str()) || Keyword(line, bezier.c_str())) {
        // Decides both which keyword length to skip and how AddController encodes the columns.
        const bool isBezier = Keyword(line, bezier.c_str());
        List<VeyGenericKey> keys;
        VeyReadModelList(ValueAfter(line, isBezier ? bezier.c_str() : key.c_str()), keys);
        AddController(node, type, keys, false, isBezier);
    }
}

// Events, flare names and other word lists: one word a line into 128-byte buffers.
void ReadTextureNames(MdlNodeLight* light, const char* text) {
    // The list comes in two forms: with a count on the keyword line, exactly that many lines are
    // taken; without one, lines are taken until the end-of-list line. Either form stops when the
    // stream ends and keeps the names read so far.
    int count = 0;
    char letter = 0;
    const int fields = VeyParseListCount(text, count, letter);
    auto addLine = [&](const char* line) {
        while (*line == ' ' || *line == '\t') ++line;
        std::string word;
        VeyParseWord(line, word, SIZE_MAX);
        // The light owns this buffer from the Add on. One is added for every line, even when no
        // word was found, so a name's position in the list matches its line.
        char* buffer = new char[kFlareNameSize];
        CopyField(buffer, kFlareNameSize, word.c_str());
        light->textureNames.Add(buffer);
    };
    if (fields >= 1) {
        for (int i = 0; i < count; ++i) {
            const char* line = VeyResourceReadLine();
            if (line == nullptr) return;
            addLine(line);
        }
        return;
    }
    for (;;) {
        const char* line = VeyResourceReadLine();
        if (line == nullptr || VeyBeginsWithEndList(line)) return;
        addLine(line);
    }
}

// "vertexindices": a group count, then per group its index count and that
// many lines of one integer.
void ReadVertexIndices(MdlNodeTriMesh* mesh, const char* text) {
    int groups = 0;
    char letter = 0;
    // Without a group count there is no way to tell where the groups end, so nothing is read.
    if (VeyParseListCount(text, groups, letter) == 0) return;
    for (int g = 0; g < groups; ++g) {
        const char* header = VeyResourceReadLine();
        if (header == nullptr) return;
        int length = 0;
        VeyParseBool(header, length);
        // A negative length counts as an empty group; the group still gets its entry, which keeps
        // later groups at their own numbers.
        if (length < 0) length = 0;
        List<unsigned int> indices;
        for (int i = 0; i < length; ++i) {
            const char* line = VeyResourceReadLine();
            if (line == nullptr) break;
            int value = 0;
            VeyParseBool(line, value);
            indices.Add(static_cast<unsigned int>(value));
        }
        // At least one zeroed element is allocated, so an empty group also has an array of its
        // own, while its recorded length stays 0.
        auto* group = new unsigned int[static_cast<size_t>(indices.count > 0 ? indices.count : 1)]();
        for (int i = 0; i < indices.count; ++i) group[i] = indices[i];
        // These two lists run in parallel and must grow together: entry g of one is the length of
        // entry g of the other.
        mesh->vertexIndices.Add(group);
        mesh->vertexIndicesLength.Add(indices.count);
        // Fewer indices than announced means the stream ended. The shortened group is kept with
        // its real length and the remaining groups are given up.
        if (indices.count < length) return;
    }
}

// An inner box whose subtrees are still being read. The count reaches 2 when the right child is
// linked, and the box is then closed once it is on top of the stack.
struct PendingBox {
    AABB* box;
    int childrenRead;  // 0: none yet, 1: left read
    bool flagsGiven;
};

// One box line "%f %f %f %f %f %f %d %d"; false when fewer than seven numbers.
bool ReadBoxLine(const char* text, AABB& box, int& planeFlags, bool& flagsGiven) {
    // Numbers are collected in locals first, so the box stays unchanged unless all six bounds and
    // the face index were read.
    float numbers[6];
    for (float& number : numbers)
        if (!VeyScanFloat(text, number)) return false;
    int face = 0;
    if (!VeyScanInt(text, face)) return false;
    int flags = 0;
    // The eighth number is optional. Its absence is reported separately from a 0, because an inner
    // box without flags gets them worked out from its children.
    flagsGiven = VeyScanInt(text, flags);
    planeFlags = flagsGiven ? flags : 0;
    box.bmin = Vector(numbers[0], numbers[1], numbers[2]);
    box.bmax = Vector(numbers[3], numbers[4], numbers[5]);
    box.faceIndex = face;
    return true;
}

// Names the axis and sign along which the right box lies from the left: 1, 2, 4 for positive x, y,
// z and 8, 16, 32 for the negative directions. Boxes with the same centre give 32.
int SplitDirection(const AABB& left, const AABB& right) {
    // Sums of corners are twice the centres; the factor changes neither the comparison nor the
    // sign. With x from 0 to 2 on the left and 4 to 6 on the right, d.x is 10 - 2 = 8, and if x
    // dominates the result is 1.
    const Vector d = (right.bmin + right.bmax) - (left.bmin + left.bmax);
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax > ay && ax > az) return d.x > 0 ? 1 : 8;
    if (ay > az) return d.y > 0 ? 2 : 16;
    return d.z > 0 ? 4 : 32;
}

// The box tree in depth-first order, the root on the keyword line, read with
// an explicit stack so a deep tree cannot exhaust the native stack. A tree
// cut short by the stream or by a line that is not a box is refused whole.
AABB* ReadAABBTree(const char* firstLine) {
    // Holds the path of unfinished inner boxes, the deepest on top. For the lines inner, leaf,
    // inner, leaf, leaf, the second inner box becomes the root's right child, the last leaf
    // completes it, and both boxes close in that same step.
    List<PendingBox> pending;
    AABB* root = nullptr;
    const char* line = firstLine;
    for (;;) {
        auto* box = new AABB;
        int flags = 0;
        bool flagsGiven = false;
        if (line == nullptr || !ReadBoxLine(line, *box, flags, flagsGiven)) {
            // The new box is not linked yet, so it is deleted by itself; every earlier box already
            // hangs from root and goes with DeleteTree.
            delete box;
            AABB::DeleteTree(root);
            if (root != nullptr || line != nullptr) VeyModelWarning("aabb tree incomplete; refused");
            return nullptr;
        }
        if (root == nullptr) {
            root = box;
        } else {
            // The stack cannot be empty here, since the function returns as soon as it is. This
            // reference must not be used after the Add below, which may move the elements.
            PendingBox& top = pending[pending.count - 1];
            if (top.childrenRead == 0)
                top.box->left = box;
            else
                top.box->right = box;
            ++top.childrenRead;
        }
        // Face index -1 marks an inner box, which must still receive two children. Any other index
        // makes a leaf: it is not pushed, and flags given on its line are not stored.
        if (box->faceIndex == -1) {
            box->planeFlags = flags;
            pending.Add({box, 0, flagsGiven});
        }
        // Close every inner box whose two subtrees are complete.
        while (pending.count > 0 && pending[pending.count - 1].childrenRead == 2) {
            // Popping one box can expose a parent that is complete too, hence the loop. Both child
            // pointers are set by now, so SplitDirection may dereference them.
            const PendingBox done = pending[--pending.count];
            if (!done.flagsGiven) done.box->planeFlags = SplitDirection(*done.box->left, *done.box->right);
        }
        // An empty stack means the root is complete. A root that is itself a leaf returns here
        // after the first line, before the stream is touched.
        if (pending.count == 0) return root;
        line = VeyResourceReadLine();
        if (line != nullptr)
            while (*line == ' ' || *line == '\t') ++line;
    }
}

// Sizes the mesh's faces to the face lines and copies their material ids.
void RefreshSurfaceIds(MdlNodeTriMesh* mesh) {
    MdlNodeTriMesh_PostProcess* record = mesh->postProcess;
    // A mesh without face lines keeps its faces as they are instead of being resized to zero.
    if (record == nullptr || record->faces.count == 0) return;
    if (mesh->faces.count != record->faces.count) mesh->faces.SetCount(record->faces.count);
    for (int i = 0; i < record->faces.count; ++i) mesh->faces[i].surfaceId = record->faces[i].materialId;
}

}  // namespace

namespace model_internal {

// Has the signature of a line handler but discards the line; 0 reports that it linked no node.
int IgnoreLine(MdlNode*, char*) { return 0; }

// The result of this and of the other keyword handlers is that of ParseBaseLine: 1 when the line
// linked the node into its tree, otherwise 0.
int ParseDummyLine(MdlNode* node, char* line) { return MdlNode::ParseBaseLine(node, line); }

// The cast is unchecked, here and in the handlers below, so each handler may be installed only on
// nodes of its own kind.
int ParseReferenceLine(MdlNode* node, char* line) {
    auto* reference = static_cast<MdlNodeReference*>(node);
    ReadWordField(line, "refModel", reference->refModel, sizeof reference->refModel);
    ReadBool(line, "reattachable", reference->reattachable);
    return MdlNode::ParseBaseLine(node, line);
}

int ParseLightLine(MdlNode* node, char* line) {
    auto* light = static_cast<MdlNodeLight*>(node);
    ReadBool(line, "ambientonly", light->ambientOnly);
    ReadBool(line, "shadow", light->shadow);
    ReadBool(line, "isdynamic", light->isDynamic);
    // Another keyword for the field of isdynamic; when a node has both, the later line wins.
    ReadBool(line, "nDynamicType", light->isDynamic);
    ReadBool(line, "affectdynamic", light->affectDynamic);
    ReadBool(line, "lightpriority", light->lightPriority);
    ReadBool(line, "generateflare", light->generateFlare);
    ReadBool(line, "fadingLight", light->fadingLight);
    if (Keyword(line, "texturenames")) ReadTextureNames(light, ValueAfter(line, "texturenames"));
    if (Keyword(line, "flaresizes"))
        VeyReadModelList(ValueAfter(line, "flaresizes"), light->flareSizes);
    if (Keyword(line, "flarepositions"))
        VeyReadModelList(ValueAfter(line, "flarepositions"), light->flarePositions);
    if (Keyword(line, "flarecolorshifts"))
        VeyReadModelList(ValueAfter(line, "flarecolorshifts"), light->flareColorShifts);
    ReadFloat(line, "flareradius", light->flareRadius);
    // Type numbers mean something only together with the node kind: 88 is radius on a light and
    // birthrate on an emitter, and 140 is multiplier here and grav there.
    ReadController(node, line, "color", 76);
    ReadController(node, line, "radius", 88);
    ReadController(node, line, "shadowradius", 96);
    ReadController(node, line, "verticaldisplacement", 100);
    ReadController(node, line, "multiplier", 140);
    return MdlNode::ParseBaseLine(node, line);
}

int ParseEmitterLine(MdlNode* node, char* line) {
    auto* emitter = static_cast<MdlNodeEmitter*>(node);
    struct FlagKeyword {
        const char* keyword;
        uint32_t bit;
    };
    static constexpr FlagKeyword kFlags[] = {
        {"p2p", 0x1},        {"affectedByWind", 0x4}, {"m_isTinted", 0x8},      {"bounce", 0x10},
        {"random", 0x20},    {"inherit", 0x40},       {"inheritvel", 0x80},     {"inherit_local", 0x100},
        {"splat", 0x200},    {"inherit_part", 0x400},
    };
    // Gathers the bits this line turns on. A flag with the value 0 adds nothing, and as the bits
    // are only ORed into emitterFlags, it does not clear a bit set by an earlier line.
    uint32_t bits = 0;
    for (const FlagKeyword& flag : kFlags) {
        if (!Keyword(line, flag.keyword)) continue;
        uint8_t value = 0;
        VeyParseBoolByte(ValueAfter(line, flag.keyword), value);
        if (value != 0) bits |= flag.bit;
    }
    // Unlike the flags in the table, which accept any nonzero value, this one sets its bit for
    // exactly 1.
    if (Keyword(line, "p2p_sel")) {
        int value = 0;
        VeyParseBool(ValueAfter(line, "p2p_sel"), value);
        if (value == 1) bits |= 0x2;
    }
    emitter->emitterFlags |= bits;
    if (Keyword(line, "renderorder")) VeyParseInt16(ValueAfter(line, "renderorder"), emitter->renderOrder);
    ReadBool(line, "spawntype", emitter->spawnType);
    ReadWordField(line, "update", emitter->update, sizeof emitter->update);
    ReadWordField(line, "render", emitter->render, sizeof emitter->render);
    ReadWordField(line, "blend", emitter->blend, sizeof emitter->blend);
    ReadWordField(line, "texture", emitter->texture, sizeof emitter->texture);
    ReadWordField(line, "chunkName", emitter->chunkName, sizeof emitter->chunkName);
    ReadBool(line, "xgrid", emitter->xgrid);
    ReadBool(line, "ygrid", emitter->ygrid);
    ReadBool(line, "loop", emitter->loop);
    ReadFloat(line, "deadspace", emitter->deadspace);
    ReadBool(line, "twosidedtex", emitter->twoSidedTex);
    ReadFloat(line, "blastRadius", emitter->blastRadius);
    ReadFloat(line, "blastLength", emitter->blastLength);
    struct ControllerKeyword {
        const char* keyword;
        uint32_t type;
    };
    // Maps each animated emitter property to its controller type. The loop below tries every entry
    // in its static, key and bezierkey spelling, so a new property needs only a row here.
    static constexpr ControllerKeyword kControllers[] = {
        {"blurlength", 204},     {"detonate", 228},       {"velocity", 192},       {"randvel", 164},
        {"birthrate", 88},       {"colorStart", 108},     {"colorMid", 468},       {"colorEnd", 96},
        {"percentStart", 480},   {"percentMid", 481},     {"percentEnd", 482},     {"alphaStart", 84},
        {"alphaMid", 464},       {"alphaEnd", 80},        {"sizeStart", 168},      {"sizeMid", 484},
        {"sizeEnd", 172},        {"sizeStart_y", 176},    {"sizeMid_y", 488},      {"sizeEnd_y", 180},
        {"frameStart", 136},     {"frameEnd", 132},       {"lifeExp", 144},        {"mass", 148},
        {"spread", 184},         {"particleRot", 160},    {"lightningScale", 216}, {"fps", 128},
        {"xsize", 196},          {"ysize", 200},          {"bounce_co", 92},       {"lightningDelay", 208},
        {"lightningRadius", 212}, {"p2p_bezier2", 152},   {"p2p_bezier3", 156},    {"combinetime", 120},
        {"drag", 124},           {"grav", 140},           {"threshold", 188},
    };
    for (const ControllerKeyword& controller : kControllers)
        ReadController(node, line, controller.keyword, controller.type);
    return MdlNode::ParseBaseLine(node, line);
}

// Shared by plain meshes and by the dangly, animated, skin and box tree kinds, whose handlers
// finish by calling it.
int ParseTriMeshLine(MdlNode* node, char* line) {
    auto* mesh = static_cast<MdlNodeTriMesh*>(node);
    // Must come first, because the list table below takes addresses inside this record.
    MdlNodeTriMesh_PostProcess* record = MdlNodeTriMesh::EnsurePostProcess(mesh);
    // Writes the same field as the texture0 keyword below, so the later of the two lines in a node
    // decides.
    if (Keyword(line, "bitmap")) {
        std::string word;
        VeyParseWord(ValueAfter(line, "bitmap"), word, SIZE_MAX);
        if (!word.empty()) CopyField(mesh->texture0, sizeof mesh->texture0, word.c_str());
    }
    if (Keyword(line, "renderhint")) {
        std::string word;
        VeyParseWord(ValueAfter(line, "renderhint"), word, SIZE_MAX);
        mesh->renderHint = VeyRenderHintFromName(word.c_str());
    }
    // The field is a single byte, so ReadBool, which writes an int, cannot be used for it.
    if (Keyword(line, "rotatetexture")) VeyParseBoolByte(ValueAfter(line, "rotatetexture"), mesh->rotateTexture);
    ReadBool(line, "shadow", mesh->shadow);
    ReadBool(line, "transparencyhint", mesh->transparencyHint);
    ReadBool(line, "beaming", mesh->beaming);
    ReadBool(line, "render", mesh->render);
    ReadBool(line, "tilefade", mesh->tileFade);
    ReadVector(line, "diffuse", mesh->diffuse);
    ReadVector(line, "ambient", mesh->ambient);
    ReadVector(line, "specular", mesh->specular);
    ReadVector(line, "bmin", mesh->bmin);
    ReadVector(line, "bmax", mesh->bmax);
    ReadFloat(line, "shininess", mesh->shininess);
    ReadWordField(line, "texture0", mesh->texture0, sizeof mesh->texture0);
    ReadWordField(line, "texture1", mesh->texture1, sizeof mesh->texture1);
    ReadWordField(line, "texture2", mesh->texture2, sizeof mesh->texture2);
    ReadWordField(line, "materialname", mesh->materialName, sizeof mesh->materialName);
    struct VectorList {
        const char* keyword;
        List<Vector>* list;
    };
    // The texindices and mirrorlist rows go to lists shared by all meshes of the model being read,
    // not to this mesh. They hold this mesh's data only until another mesh's lines arrive.
    MeshScratchLists& scratch = MeshScratch();
    // Rebuilt on each call because its pointers refer to the current mesh's record; a static table
    // would keep pointing at the first mesh.
    const VectorList vectorLists[] = {
        {"verts", &record->verts},         {"tverts", &record->tverts0},           {"tverts1", &record->tverts1},
        {"tverts2", &record->tverts2},     {"tverts3", &record->tverts3},          {"colors", &record->colors},
        {"normals", &record->normals},     {"texindices1", &scratch.texIndices[0]}, {"texindices2", &scratch.texIndices[1]},
        {"texindices3", &scratch.texIndices[2]},
    };
    for (const VectorList& list : vectorLists)
        if (Keyword(line, list.keyword))
            VeyReadModelList(ValueAfter(line, list.keyword), *list.list);
    if (Keyword(line, "tangents"))
        VeyReadModelList(ValueAfter(line, "tangents"), record->tangents);
    // Only an empty record takes a face list, so the first nonempty one stays. The surface ids are
    // copied at once, which also sizes mesh->faces to match the record.
    if (Keyword(line, "faces") && record->faces.count == 0) {
        VeyReadModelList(ValueAfter(line, "faces"), record->faces);
        RefreshSurfaceIds(mesh);
    }
    if (Keyword(line, "mirrorlist"))
        VeyReadModelList(ValueAfter(line, "mirrorlist"), scratch.mirrorList);
    if (Keyword(line, "vertexindices")) ReadVertexIndices(mesh, ValueAfter(line, "vertexindices"));
    if (Keyword(line, "vertexindicescount"))
        VeyReadModelList(ValueAfter(line, "vertexindicescount"), mesh->vertexIndicesCount);
    // Read as signed integers and converted one by one, because the target list holds unsigned
    // values. They are appended to what is already there.
    if (Keyword(line, "leftoverfaces")) {
        List<int> values;
        VeyReadModelList(ValueAfter(line, "leftoverfaces"), values);
        for (int value : values) mesh->leftoverFaces.Add(static_cast<unsigned int>(value));
    }
    ReadController(node, line, "selfillumcolor", 100);
    ReadController(node, line, "alpha", 128);
    return MdlNode::ParseBaseLine(node, line);
}

// Tests the dangly keywords, then passes the same line on through the mesh handler to the base
// handler, which is where a parent line takes effect.
int ParseDanglyLine(MdlNode* node, char* line) {
    auto* dangly = static_cast<MdlNodeDanglyMesh*>(node);
    MdlNodeTriMesh::EnsurePostProcess(dangly);
    ReadFloat(line, "displacement", dangly->displacement);
    ReadFloat(line, "period", dangly->period);
    ReadFloat(line, "tightness", dangly->tightness);
    // Stored on the node itself, not in the post-process record that holds the vertices.
    if (Keyword(line, "constraints"))
        VeyReadModelList(ValueAfter(line, "constraints"), dangly->constraints);
    return ParseTriMeshLine(node, line);
}

// The sampled vertices and texture coordinates go into lists on the node, apart from the verts and
// tverts of the post-process record that ParseTriMeshLine fills.
int ParseAnimMeshLine(MdlNode* node, char* line) {
    auto* anim = static_cast<MdlNodeAnimMesh*>(node);
    MdlNodeTriMesh::EnsurePostProcess(anim);
    ReadFloat(line, "sampleperiod", anim->samplePeriod);
    if (Keyword(line, "animverts"))
        VeyReadModelList(ValueAfter(line, "animverts"), anim->animVerts);
    if (Keyword(line, "animtverts"))
        VeyReadModelList(ValueAfter(line, "animtverts"), anim->animTVerts);
    return ParseTriMeshLine(node, line);
}

// Weights and the bone reference lists are kept on the skin node; its geometry goes the usual way
// through ParseTriMeshLine.
int ParseSkinLine(MdlNode* node, char* line) {
    auto* skin = static_cast<MdlNodeSkin*>(node);
    MdlNodeTriMesh::EnsurePostProcess(skin);
    if (Keyword(line, "weights")) VeyReadModelList(ValueAfter(line, "weights"), skin->weights);
    if (Keyword(line, "qbone_ref_inv"))
        VeyReadModelList(ValueAfter(line, "qbone_ref_inv"), skin->qBoneRefInv);
    if (Keyword(line, "tbone_ref_inv"))
        VeyReadModelList(ValueAfter(line, "tbone_ref_inv"), skin->tBoneRefInv);
    if (Keyword(line, "boneconstantindices"))
        VeyReadModelList(ValueAfter(line, "boneconstantindices"), skin->boneConstantIndices);
    return ParseTriMeshLine(node, line);
}

int ParseAABBLine(MdlNode* node, char* line) {
    auto* aabb = static_cast<MdlNodeAABB*>(node);
    MdlNodeTriMesh::EnsurePostProcess(aabb);
    if (Keyword(line, "aabb")) {
        // A repeated aabb line replaces the tree. The old one is freed first and the pointer is
        // overwritten right after, with null when the new tree is refused, so it never keeps a
        // freed tree.
        AABB::DeleteTree(aabb->aabbTree);
        aabb->aabbTree = ReadAABBTree(ValueAfter(line, "aabb"));
    }
    return ParseTriMeshLine(node, line);
}

}  // namespace model_internal

// Last stop of every keyword handler. It returns 1 only when a parent line has just linked the
// node, as the root or under a parent; all other lines, and parent lines that are refused, return
// 0.
int MdlNode::ParseBaseLine(MdlNode* node, char* line) {
    ReadController(node, line, "position", kControllerPosition);
    ReadController(node, line, "orientation", kControllerOrientation);
    ReadController(node, line, "scale", kControllerScale);
    if (Keyword(line, "wirecolor")) {
        // The keyword is recognised and its colour parsed, but the value is stored nowhere.
        Vector discarded;
        VeyParseVector(ValueAfter(line, "wirecolor"), discarded);
    }
    ReadBool(line, "inheritcolor", node->inheritColor);
    if (std::strncmp(line, "parent", 6) != 0) return 0;
    // The root needs its own test below: it has no parent, so the parent pointer alone would not
    // show that it is already linked.
    MaxTree* tree = node->tree;
    // A node takes its first parent line: a second would link it twice.
    if (tree == nullptr || node->parent != nullptr || tree->root == node) return 0;
    std::string word;
    VeyParseWord(line + 6, word, SIZE_MAX);
    // Bounded to the size of a node's name field, since no stored name can be longer than that.
    char parentName[kNodeNameSize];
    CopyField(parentName, sizeof parentName, word.c_str());
    // The word NULL, in any letter case, makes this node the root. An earlier root moves to
    // detachedRoots with its whole subtree, so the tree still holds it for freeing.
    if (strcasecmp(parentName, "NULL") == 0) {
        if (tree->root != nullptr) tree->detachedRoots.Add(tree->root);
        tree->root = node;
        return 1;
    }
    // The parent must already be findable in the tree, so in the text a parent comes before its
    // children. An unknown name leaves this node unlinked.
    MdlNode* parent = MaxTree::FindNode(tree, parentName);
    if (parent == nullptr) return 0;
    // Checked before either link is made, so a refused node leaves the parent and the tree
    // unchanged.
    if (NodeDepth(parent) >= kMaxNodeDepth) {
        VeyModelWarning("%s: node deeper than %d levels; dropped", node->name, kMaxNodeDepth);
        return 0;
    }
    // Both directions are set together: the parent pointer only refers, while the entry in
    // children makes the parent the owner.
    node->parent = parent;
    parent->children.Add(node);
    return 1;
}
