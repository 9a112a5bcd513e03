/*
 * Builds a text model, finishes it with buffers made through the render layer, and turns a model
 * into indented text so that two trees can be compared as strings. DescribeModel drives one
 * Describer over the model's own fields, its geometry tree and then each animation's tree, locking
 * buffers to read their bytes back. ExpectLinked covers what that text leaves out, the tree and
 * parent pointers. CompleteEveryKind finds nodes by the names used in EveryKindText, so it has to
 * run on a model read from that text, and before the model is described or compiled.
 */
#include "compiledtestsupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

#include "veyra/model/compiledmodel.h"
#include "veyra/render/renderapi.h"

namespace compiledtest {
namespace {

// Gathers the description in text, one line per call of Line. The methods share depth_, and
// whoever raises it must lower it again before returning, or all later lines shift and the
// comparison fails.
class Describer {
public:
    std::string text;

    // The attribute lets the compiler check the arguments against the format. It counts from 2
    // because the hidden this pointer is argument 1.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
        va_end(arguments);
        text += std::string(depth_ * 2, ' ') + buffer + "\n";
    }
    // Nine significant digits are enough to tell any two different float values apart, so equal
    // text here means equal coordinates.
    void Vec(const char* label, const Vector& v) { Line("%s %.9g %.9g %.9g", label, v.x, v.y, v.z); }
    // Handles themselves may differ between two loads of one model, so the bytes are printed and
    // the handle is not. A handle of -1 prints "none", which keeps a missing buffer apart from an
    // empty one that prints "0 bytes".
    void Buffer(const char* label, int handle) {
        if (handle == -1) {
            Line("%s none", label);
            return;
        }
        const int size = veyBufferGetSize(handle);
        const auto* data = static_cast<const uint8_t*>(veyBufferLock(handle, 0, 0, 24));
        std::string hex;
        // When the lock gives no pointer the hex part stays empty, while the size is still
        // printed.
        for (int i = 0; i < size && data != nullptr; ++i) {
            // Two hex digits and the terminating zero.
            char two[3];
            std::snprintf(two, sizeof two, "%02x", data[i]);
            hex += two;
        }
        veyBufferUnlock(handle);
        Line("%s %d bytes %s", label, size, hex.c_str());
    }

    // Prints the node's header at the current depth, then everything below it one level deeper:
    // controllers, fields of its kind, and its children in list order. A changed child order
    // therefore changes the text.
    void Node(MdlNode* node) {
        Line("node %s flags %d index %d inheritcolor %d children %d", node->name, node->typeFlags, node->index,
             node->inheritColor, node->children.count);
        ++depth_;
        for (const NewController& c : node->controllers)
            Line("controller %u rows %u time %u data %u columns %u", c.type, c.rowCount, c.timeIndex, c.dataIndex, c.columns);
        std::string data = "data";
        for (float value : node->controllerData) data += " " + std::to_string(value);
        Line("%s", data.c_str());
        // The casts here rest on typeFlags being equal to the kind's constant; a node must not
        // reach a cast on any other ground.
        if (node->typeFlags == kNodeLight) Light(static_cast<MdlNodeLight*>(node));
        if (node->typeFlags == kNodeEmitter) {
            auto* e = static_cast<MdlNodeEmitter*>(node);
            Line("emitter %g %g %g %d %d %d '%s' '%s' '%s' '%s' '%s' %d %d %d 0x%x", e->deadspace, e->blastRadius,
                 e->blastLength, e->xgrid, e->ygrid, e->spawnType, e->update, e->render, e->blend, e->texture,
                 e->chunkName, e->twoSidedTex, e->loop, e->renderOrder, e->emitterFlags);
        }
        if (node->typeFlags == kNodeReference) {
            auto* r = static_cast<MdlNodeReference*>(node);
            Line("reference '%s' %d", r->refModel, r->reattachable);
        }
        // AsTriMesh gives null for a node that is no mesh. Skins, animated, dangly and box-tree
        // meshes pass through here as well, and Mesh tells them apart by typeFlags.
        if (MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node)) Mesh(mesh);
        for (MdlNode* child : node->children) Node(child);
        --depth_;
    }

    void Light(MdlNodeLight* l) {
        Line("light %g %d %d %d %d %d %d %d textures %d", l->flareRadius, l->lightPriority, l->ambientOnly, l->isDynamic,
             l->affectDynamic, l->shadow, l->generateFlare, l->fadingLight, l->flareTextures.count);
        // The texture pointer is reduced to yes or no, since addresses differ from load to load.
        // The count is tested first because flareTextures may be shorter than textureNames.
        for (int i = 0; i < l->textureNames.count; ++i)
            Line("flare '%s' texture %s", l->textureNames[i], l->flareTextures.count > i && l->flareTextures[i] ? "yes" : "no");
        for (float size : l->flareSizes) Line("flare size %g", size);
        for (float position : l->flarePositions) Line("flare position %g", position);
        for (const Vector& shift : l->flareColorShifts) Vec("flare shift", shift);
    }

    // Writes what the mesh kinds share first, then the block of the one kind that typeFlags names.
    void Mesh(MdlNodeTriMesh* m) {
        Vec("bmin", m->bmin);
        Vec("bmax", m->bmax);
        Vec("center", m->center);
        Vec("diffuse", m->diffuse);
        Vec("ambient", m->ambient);
        Vec("specular", m->specular);
        Line("radius %.9g shininess %g shadow %d beaming %d render %d transparency %d hint %d tilefade %d", m->radius,
             m->shininess, m->shadow, m->beaming, m->render, m->transparencyHint, m->renderHint, m->tileFade);
        Line("textures '%s' '%s' '%s' '%s'", m->texture0, m->texture1, m->texture2, m->materialName);
        Line("vertices %d sets %d indexcount %d primitive %u rotate %u area %.9g reserved %d groups %d", m->vertexCount,
             m->texCoordSetCount, m->indexCount, m->primitiveKind, m->rotateTexture, m->surfaceArea, m->reserved,
             m->vertexIndices.count);
        for (const MaxFace& f : m->faces)
            Line("face %.9g %.9g %.9g %.9g surface %d adjacent %d %d %d vertices %d %d %d", f.normal.x, f.normal.y,
                 f.normal.z, f.distance, f.surfaceId, f.adjacentFaces[0], f.adjacentFaces[1], f.adjacentFaces[2],
                 f.vertexIndices[0], f.vertexIndices[1], f.vertexIndices[2]);
        for (unsigned int face : m->leftoverFaces) Line("leftover %u", face);
        for (int count : m->vertexIndicesCount) Line("index count %d", count);
        // The list holds handles as unsigned long; the cast brings a stored -1 back to the value
        // that Buffer prints as "none".
        for (unsigned long handle : m->indexBuffers) Buffer("index buffer", static_cast<int>(handle));
        Buffer("single index", m->indexBuffer);
        Buffer("positions", m->positionBuffer);
        // Unused sets are printed too, as "none", so a buffer that comes back in the wrong slot
        // changes the text. The extra buffers below follow the same rule.
        for (int set = 0; set < 4; ++set) Buffer("texcoords", m->texCoordBuffers[set]);
        Buffer("normals", m->normalBuffer);
        Buffer("colours", m->colorBuffer);
        for (int extra = 0; extra < 5; ++extra) Buffer("extra", m->extraBuffers[extra]);
        Buffer("scalar", m->scalarBuffer);
        if (m->typeFlags == kNodeSkin) {
            auto* s = static_cast<MdlNodeSkin*>(m);
            Buffer("bone weights", s->boneWeightBuffer);
            Buffer("bone indices", s->boneIndexBuffer);
            std::string map = "bone map";
            // boneMap is a bare pointer, so boneMapCount is the only bound and has to match the
            // allocation.
            for (int i = 0; i < s->boneMapCount; ++i) map += " " + std::to_string(s->boneMap[i]);
            Line("%s", map.c_str());
            for (const Quaternion& q : s->qBoneRefInv) Line("q %g %g %g %g", q.w, q.x, q.y, q.z);
            for (const Vector& t : s->tBoneRefInv) Vec("t", t);
            for (int index : s->boneConstantIndices) Line("constant %d", index);
            std::string slots = "slots";
            for (int16_t slot : s->boneNodes) slots += " " + std::to_string(slot);
            Line("%s", slots.c_str());
        }
        if (m->typeFlags == kNodeAnimMesh) {
            auto* a = static_cast<MdlNodeAnimMesh*>(m);
            Line("samples period %g vertices %d texcoords %d lists %d %d %d", a->samplePeriod, a->vertexSampleCount,
                 a->texCoordSampleCount, a->animVerts.count, a->animTVerts.count, a->workVectors.count);
            // One vector per vertex and sample, and below two floats for each: 2 samples of 3
            // vertices make 6 vectors and 12 texture floats. The arrays are null when there are no
            // samples.
            for (int i = 0; a->sampledVertices != nullptr && i < a->vertexSampleCount * a->vertexCount; ++i)
                Vec("sample", a->sampledVertices[i]);
            for (int i = 0; a->sampledTexCoords != nullptr && i < 2 * a->texCoordSampleCount * a->vertexCount; ++i)
                Line("uv %g", a->sampledTexCoords[i]);
        }
        if (m->typeFlags == kNodeDanglyMesh) {
            auto* d = static_cast<MdlNodeDanglyMesh*>(m);
            Line("dangly %g %g %g", d->displacement, d->tightness, d->period);
            for (float c : d->constraints) Line("constraint %g", c);
        }
        if (m->typeFlags == kNodeAABB) {
            // A std::function is needed because the lambda calls itself. Printing "box none" for a
            // missing child keeps the shape of the tree in the text: a leaf shows two such lines,
            // and a left child cannot pass for a right one.
            std::function<void(const AABB*)> box = [&](const AABB* b) {
                if (b == nullptr) {
                    Line("box none");
                    return;
                }
                Line("box %g %g %g %g %g %g face %d flags %d", b->bmin.x, b->bmin.y, b->bmin.z, b->bmax.x, b->bmax.y,
                     b->bmax.z, b->faceIndex, b->planeFlags);
                ++depth_;
                box(b->left);
                box(b->right);
                --depth_;
            };
            box(static_cast<MdlNodeAABB*>(m)->aabbTree);
        }
    }

private:
    // Nesting level of the next line, two spaces each; 0 outside a tree.
    int depth_ = 0;
};

// Walks down handing each node on as the expected parent of its children. EXPECT rather than
// ASSERT lets one run report every wrong link, with the node's name.
void ExpectNodeLinked(MdlNode* node, MaxTree* tree, MdlNode* parent) {
    EXPECT_EQ(node->tree, tree) << node->name;
    EXPECT_EQ(node->parent, parent) << node->name;
    for (MdlNode* child : node->children) ExpectNodeLinked(child, tree, node);
}

// Creates a buffer of exactly the given bytes and returns its handle, which the caller stores in a
// mesh. The kind is 1 for the plate's index buffer below and 0 for the per-vertex data.
int NewBuffer(int kind, const std::vector<uint8_t>& bytes) {
    const int handle = veyBufferCreate(kind, static_cast<int>(bytes.size()), 64, 0, nullptr);
    auto* data = static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 17));
    std::memcpy(data, bytes.data(), bytes.size());
    veyBufferUnlock(handle);
    return handle;
}

// Copies the values' memory as it lies, so T must be trivially copyable. Four vertices of three
// floats give 48 bytes.
template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

}  // namespace

// Nodes come after the parent they name. The events stand out of time order, 0.5 before 0.25, and
// "hollow" has samples but no vertices, so the empty case is covered too. CompleteEveryKind looks
// up "plate" and "body", and its bone data repeats the weights of "body"; change them together.
std::string EveryKindText() {
    return R"(newmodel every
classification character
setanimationscale 1.5
beginmodelgeom every
  bmin -1 -2 -3
  bmax 4 5 6
  radius 9
node dummy every
  parent NULL
  inheritcolor 1
  position 1 2 3
  orientation 0 0 1 1.5708
endnode
node light lamp
  parent every
  flareradius 3
  lightpriority 2
  texturenames
    a
    bb
  endlist
  flaresizes 2
    0.5
    1.5
  flarepositions 2
    0.25
    0.75
  flarecolorshifts 1
    1 0 0
  colorkey 2
    0 1 1 1
    1 0 0 0
endnode
node emitter spark
  parent every
  update Fountain
  render Normal
  blend Lighten
  texture kr_spark
  chunkName chunk
  xgrid 2
  renderorder 3
  p2p 1
  birthrate 20
endnode
node reference ref
  parent every
  refModel kr_box
  reattachable 1
endnode
node camera cam
  parent every
endnode
node trimesh plate
  parent every
  bitmap kr_grey
  diffuse 0.5 0.25 1
  verts 4
    0 0 0
    1 0 0
    1 1 0
    0 1 0
  tverts 4
    0 0 0
    1 0 0
    1 1 0
    0 1 0
  tverts1 4
    0 0 0
    0.5 0 0
    0.5 0.5 0
    0 0.5 0
  texindices1 2
    0 1 2
    0 2 3
  colors 4
    1 0 0
    0 1 0
    0 0 1
    1 1 1
  faces 2
    0 1 2 1 0 1 2 1
    0 2 3 1 0 2 3 2
  vertexindices 1
    3
    2
    1
    0
  leftoverfaces 1
    1
  alpha 0.5
endnode
node skin body
  parent every
  verts 3
    0 0 0
    1 0 0
    0 1 0
  faces 1
    0 1 2 1 0 0 0 0
  weights 3
    every 1
    lamp 0.5 every 0.5
    lamp 1
  qbone_ref_inv 1
    0 0 1 1.5708
  tbone_ref_inv 1
    1 2 3
  boneconstantindices 2
    4
    5
endnode
node animmesh wave
  parent every
  sampleperiod 0.5
  verts 3
    0 0 0
    1 0 0
    0 1 0
  tverts 3
    0 0 0
    1 0 0
    0 1 0
  faces 1
    0 1 2 1 0 1 2 0
  animverts 6
    0 0 0
    1 0 0
    0 1 0
    0 0 1
    1 0 1
    0 1 1
  animtverts 6
    0 0 0
    1 0 0
    0 1 0
    0.5 0 0
    1 0.5 0
    0 1 0
endnode
node animmesh hollow
  parent every
  animverts 2
    1 1 1
    2 2 2
endnode
node danglymesh cloth
  parent every
  displacement 0.5
  tightness 2
  period 3
  verts 3
    0 0 0
    1 0 0
    0 1 0
  constraints 3
    10
    20
    30
  faces 1
    0 1 2 1 0 0 0 0
endnode
node aabb walk
  parent every
  verts 4
    0 0 0
    1 0 0
    1 1 0
    0 1 0
  faces 2
    0 1 2 1 0 0 0 1
    0 2 3 1 0 0 0 4
  aabb 0 0 0 1 1 0 -1
    0 0 0 1 1 0 0
    0 0 0 1 1 0 1
endnode
endmodelgeom every
newanim wave every
  length 2
  transtime 0.5
  event 0.5 hit
  event 0.25 start
  node dummy every
    parent NULL
    positionkey 2
      0 0 0 0
      1 1 1 1
  endnode
  node dummy lamp
    parent every
    position 0 0 1
  endnode
doneanim wave every
donemodel every
)";
}

// A failed ASSERT leaves only this function, not the calling test, which then goes on with a model
// completed in part.
void CompleteEveryKind(Model* model) {
    auto* plate = MdlNode::AsTriMesh(MaxTree::FindNode(model, "plate"));
    ASSERT_NE(plate, nullptr);
    // The count after merging, which can differ from the number of vertices in the text; the extra
    // buffers must match it.
    const int vertices = plate->vertexCount;
    ASSERT_GT(vertices, 0);
    std::vector<float> extra(static_cast<size_t>(vertices) * 3);
    // Rising values in slot 0 and the same values reversed in slot 4, so that exchanged buffers
    // show up. With 4 vertices slot 0 runs from 0 to 5.5 and slot 4 from 5.5 to 0.
    for (size_t i = 0; i < extra.size(); ++i) extra[i] = 0.5f * static_cast<float>(i);
    plate->extraBuffers[0] = NewBuffer(0, Bytes(extra));
    plate->extraBuffers[4] = NewBuffer(0, Bytes(std::vector<float>(extra.rbegin(), extra.rend())));
    plate->indexBuffer = NewBuffer(1, Bytes(std::vector<uint16_t>{0, 1, 2}));
    plate->indexCount = 3;

    MdlNode* root = model->root;
    // Built by hand, so the links a reader would set are set here. Taking the index from
    // nodeCounter and advancing it keeps the index unique and the counter in step with the tree.
    auto* trigger = new MdlNodeTrigger("zone");
    trigger->tree = model;
    trigger->parent = root;
    trigger->index = model->nodeCounter++;
    root->children.Add(trigger);

    auto* skin = MdlNode::AsSkin(MaxTree::FindNode(model, "body"));
    ASSERT_NE(skin, nullptr);
    skin->vertexCount = 3;
    skin->positionBuffer = NewBuffer(0, Bytes(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    skin->normalBuffer = NewBuffer(0, Bytes(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    // Four weights and four bone indices per vertex. The second vertex has weights 0.5 0.5 with
    // bones 1 and 0, which is the text's "lamp 0.5 every 0.5"; unused places hold weight 0 and
    // index -1.
    skin->boneWeightBuffer = NewBuffer(0, Bytes(std::vector<float>{1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0}));
    skin->boneIndexBuffer = NewBuffer(0, Bytes(std::vector<int16_t>{0, -1, -1, -1, 1, 0, -1, -1, 1, -1, -1, -1}));
    skin->boneMapCount = 3;
    skin->boneMap = new int16_t[3]{0, 1, -1};
    skin->boneNodes[0] = 0;
    skin->boneNodes[1] = 1;
    // The text weights are emptied, as the two bone buffers now hold them.
    skin->weights.SetCount(0);
}

// Each tree returns the depth to 0, so model and animation headings stand unindented. Null roots
// are skipped.
std::string DescribeModel(Model* model) {
    Describer d;
    d.Line("model '%s' reserved %u classification %u fog %u radius %.9g scale %g super '%s' counter %d", model->name,
           model->reservedFlag, model->classification, model->fogEnabled, model->radius, model->animationScale,
           model->supermodelName, model->nodeCounter);
    d.Vec("bmin", model->bmin);
    d.Vec("bmax", model->bmax);
    if (model->root != nullptr) d.Node(model->root);
    for (Animation* animation : model->animations) {
        d.Line("animation '%s' length %g trans %g root '%s' counter %d", animation->name, animation->length,
               animation->transTime, animation->animRoot, animation->nodeCounter);
        for (const ModelEvent& event : animation->events) d.Line("event %g '%s'", event.time, event.value);
        if (animation->root != nullptr) d.Node(animation->root);
    }
    return d.text;
}

// An animation's nodes must point to the animation as their tree, not to the model. Both kinds of
// root have a null parent.
void ExpectLinked(Model* model) {
    if (model->root != nullptr) ExpectNodeLinked(model->root, model, nullptr);
    for (Animation* animation : model->animations)
        if (animation->root != nullptr) ExpectNodeLinked(animation->root, animation, nullptr);
}

// A failed compile is recorded as a test failure, and the bytes written so far are still returned.
std::vector<uint8_t> ImageOf(const Model* model) {
    std::vector<uint8_t> image;
    EXPECT_TRUE(VeyCompileModelImage(model, image));
    return image;
}

// Built from a range, so zero bytes inside the image are kept and do not end the string.
std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace compiledtest
