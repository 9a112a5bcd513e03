// Creation of engine objects from models: the part tree of a node tree, the
// reference objects, materials and vertex primitives, and the console
// entries of the object module.

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/material.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/vertexprimitive.h"

// Turns a model into a live engine object and lets the console reach into it. VeyObjectCreate
// makes the Gob, BuildPartTree builds its parts from the node tree, CreateReferenceObjects calls
// VeyObjectCreate again for the models its reference nodes name, and CreateVertexPrimitives then
// prepares the mesh parts. The chain of models under construction is shared by the nested calls
// and ends that recursion. The console functions at the end work on objects found through
// GobRegistry.
Vector HitCheckBoxExpansion;

namespace {

// Models whose objects are being created up the current reference chain.
List<Model*>& CreationChain() {
    // Nested VeyObjectCreate calls share this one list; each adds its model before it makes
    // reference objects and removes it right after.
    static List<Model*> chain;
    return chain;
}
// Deepest chain of reference objects made while their owners are built.
constexpr int kMaxReferenceDepth = 8;

bool InCreationChain(const char* modelName) {
    // A reference node carries only a model name, so names are compared, ignoring case, before
    // anything is loaded.
    for (Model* model : CreationChain())
        if (strcasecmp(model->name, modelName) == 0) return true;
    return false;
}

// Saves the console's history switch and turns it off; puts it back on
// every way out.
class HistorySwitchOff {
public:
    // A nested creation saves the 0 that the outer one has set and puts 0 back, so the outermost
    // call is the one that restores the earlier value.
    HistorySwitchOff() : saved_(VeyConsoleGetHistorySwitch()) { VeyConsoleSetHistorySwitch(0); }
    ~HistorySwitchOff() { Restore(); }
    HistorySwitchOff(const HistorySwitchOff&) = delete;
    HistorySwitchOff& operator=(const HistorySwitchOff&) = delete;
    // May run twice, once by hand and once from the destructor; both write the same saved value.
    void Restore() { VeyConsoleSetHistorySwitch(saved_); }

private:
    uint8_t saved_;
};

// A light with isDynamic 0 joins the owner's light list, which PartLight's destructor takes it out
// of again. With isDynamic 0 and affectDynamic 1 it does both: it is listed and keeps the owner
// animating.
Part* MakeLightPart(MdlNode* node, Gob* owner) {
    auto* light = new PartLight(node, owner);
    if (owner != nullptr) {
        if (light->isDynamic != 0 || light->affectDynamic != 0) owner->keepAnimating = 1;
        if (light->isDynamic == 0) owner->lights.Add(light);
    }
    return light;
}

// Copies the chosen node settings over the part's defaults. Kinds built with takeRender false keep
// renderEnabled at 1 whatever their node says.
template <class MeshPart>
Part* MakeMeshPart(MdlNode* node, Gob* owner, bool takeTileFade, bool takeRender) {
    auto* part = new MeshPart(node, owner);
    if (MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node)) {
        if (takeTileFade) part->tileFade = mesh->tileFade;
        if (takeRender) part->renderEnabled = mesh->render != 0 ? 1 : 0;
    }
    return part;
}

// Parents are made before their children, and a node that yields no part takes its whole subtree
// with it, because its children are not visited.
Part* BuildSubtree(MdlNode* node, Gob* owner, Part* parent) {
    if (node == nullptr) return nullptr;
    Part* part = VeyCreatePartForNode(node, owner);
    if (part == nullptr) return nullptr;
    part->owner = owner;
    part->parent = parent;
    AnimateNode(node, part, 0.0f, 0.0f, 1.0f);
    for (MdlNode* child : node->children)
        if (Part* made = BuildSubtree(child, owner, part)) part->children.Add(made);
    part->nodeIndex = node->index;
    return part;
}

// The hint a mesh part draws with: the node's own, else its shared material's.
int RenderHintOf(const MdlNodeTriMesh* mesh, const Material* material) {
    // A 0 on the node means it sets no hint: with 0 here and 2 on the shared material the answer
    // is 2, and with no shared material it is 1.
    if (mesh->renderHint != 0) return mesh->renderHint;
    if (material != nullptr && material->sharedMaterial != nullptr) return material->sharedMaterial->renderHint;
    return 1;
}

// A normal- and specular-mapped mesh without the maps or buffers it needs is
// drawn plainly; the node keeps the downgrade for every later object.
void CheckRenderHint(MdlNodeTriMesh* mesh, Material* material) {
    // Hint 2 is the mapped drawing. The material is used unchecked from here on, so the caller
    // must pass one that is not null.
    if (RenderHintOf(mesh, material) != 2) return;
    const bool maps = material->HasStageTexture(1) && material->HasStageTexture(2);
    const bool buffers = mesh->positionBuffer != -1 && mesh->texCoordBuffers[0] != -1 && mesh->normalBuffer != -1;
    // Since RenderHintOf asks the node first, the 1 stored here also overrides a 2 from the shared
    // material.
    if (!maps || !buffers) mesh->renderHint = 1;
}

// The caller owns the result. A part that is none of the three special kinds, a PartAABB for
// instance, gets the flat primitive.
VertexPrimitive* MakeVertexPrimitive(PartTriMesh* mesh) {
    if (mesh->AsSkin() != nullptr) return new VertexPrimitiveSkinned(mesh);
    if (mesh->AsAnimMesh() != nullptr) return new VertexPrimitiveAnim(mesh);
    if (mesh->AsDanglyMesh() != nullptr) return new VertexPrimitiveDangly(mesh);
    return new VertexPrimitiveFlat(mesh);
}

}  // namespace

// The node's own CreatePart hook goes before the built-in choices. The special mesh kinds are
// tested before kNodeTriMesh, so a node that answers to both gets the special part. A trigger node
// without a hook gives null, which makes BuildSubtree drop it.
Part* VeyCreatePartForNode(MdlNode* node, Gob* owner) {
    if (node == nullptr) return nullptr;
    if (node->CreatePart != nullptr) return node->CreatePart(node, owner);
    if (node->Is(kNodeTrigger)) return nullptr;
    if (node->Is(kNodeAABB)) return new PartAABB(node, owner);
    if (node->Is(kNodeDanglyMesh)) return MakeMeshPart<PartDanglyMesh>(node, owner, true, false);
    if (node->Is(kNodeAnimMesh)) return MakeMeshPart<PartAnimMesh>(node, owner, true, false);
    if (node->Is(kNodeSkin)) return new PartSkin(node, owner);
    if (node->Is(kNodeTriMesh)) return MakeMeshPart<PartTriMesh>(node, owner, true, true);
    if (node->Is(kNodeReference)) return new PartReference(node, owner);
    if (node->Is(kNodeCamera)) return new PartCamera(node, owner);
    if (node->Is(kNodeLight)) return MakeLightPart(node, owner);
    if (node->Is(kNodeEmitter)) return PartEmitter::CreateFromNode(node, owner);
    return new Part(node, owner);
}

Part* BuildPartTree(MdlNode* root, Gob* owner, bool bind) {
    Part* part = BuildSubtree(root, owner, nullptr);
    // Binding waits until the whole tree stands, because the parts are handed the root and can
    // then reach any other part.
    if (part != nullptr && bind) part->Bind(part);
    return part;
}

void CreateVertexPrimitives(Gob* object, Part* part) {
    if (part == nullptr) return;
    if (PartTriMesh* mesh = part->AsTriMesh()) {
        MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
        if (mesh->material != nullptr && node != nullptr) {
            // The material is filled from the node first; CheckRenderHint then asks it for its
            // stage textures.
            mesh->material->InitFromPart(*node);
            CheckRenderHint(node, mesh->material);
        }
        // The mesh owns its primitive, so a second run over the same tree must delete the old one
        // before replacing it.
        delete mesh->vertexPrimitive;
        mesh->vertexPrimitive = node != nullptr ? MakeVertexPrimitive(mesh) : nullptr;
    }
    for (Part* child : part->children) CreateVertexPrimitives(object, child);
}

// Walks the parts, parents first, and fills each reference part that has no living object yet. A
// refused or failed creation leaves the reference empty, and the walk still goes on to its
// children.
void CreateReferenceObjects(Gob* object, Part* part) {
    if (part == nullptr) return;
    if (PartReference* reference = part->AsReference()) {
        MdlNodeReference* node = MdlNode::AsReference(reference->node);
        // A model already being made up the chain would make objects without end.
        if (node != nullptr && reference->LiveObject() == nullptr && !InCreationChain(node->refModel) &&
            CreationChain().count < kMaxReferenceDepth) {
            // The object being built is itself in the chain, so at most seven levels of reference
            // objects hang below the outermost one: with eight models in the chain the test 8 < 8
            // fails.
            reference->SetObject(VeyObjectCreate(node->refModel, nullptr, nullptr));
            if (Gob* made = reference->LiveObject()) made->AttachTo(object, reference->GetName(), 0);
        }
    }
    for (int i = 0; i < part->children.count; ++i) CreateReferenceObjects(object, part->children[i]);
}

// A given file wins over modelName. Returns null when no model comes of it; a null or empty
// objectName falls back to the model's name.
Gob* VeyObjectCreate(const char* modelName, const char* objectName, std::FILE* file) {
    HistorySwitchOff historyOff;
    Model* model = file != nullptr ? Model::LoadFromFile(file) : Model::FindOrLoad(modelName);
    if (model == nullptr) return nullptr;
    Gob* object = new Gob(objectName != nullptr && objectName[0] != '\0' ? objectName : model->name);
    // Set before the parts are built, since the PartTriMesh constructor reads the owner's model
    // for its fog flag.
    object->model = model;
    Model::AddUser(model, object);
    object->rootPart = BuildPartTree(model->root, object, true);
    if (object->rootPart != nullptr) object->rootPart->owner = object;
    CreationChain().Add(model);
    CreateReferenceObjects(object, object->rootPart);
    CreationChain().Remove(model);
    object->FireEvent("_EmitterTarget", nullptr);
    CreateVertexPrimitives(object, object->rootPart);
    historyOff.Restore();
    if (model->classification & 8) object->UpdateBoundingBox();
    object->UpdateBoundingSphere();
    object->MarkDirty();
    return object;
}

namespace {

constexpr int kMaxWordLength = 63;
constexpr const char* kControlPartUsage = "usage:  setcolor objectname partname r g b";

// The next blank-separated word; false when there is none or it is too long.
bool ReadWord(const char*& cursor, char* word) {
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    const char* start = cursor;
    while (*cursor != '\0' && *cursor != ' ' && *cursor != '\t') ++cursor;
    const size_t length = static_cast<size_t>(cursor - start);
    // The cursor has already moved past the word when this fails, and word is left untouched. 63
    // characters plus the closing zero fill the callers' 64-byte buffers.
    if (length == 0 || length > static_cast<size_t>(kMaxWordLength)) return false;
    std::memcpy(word, start, length);
    word[length] = '\0';
    return true;
}

// Takes an object name, a part name and a rest that is handed on as one node line. The reply lives
// in a static buffer, so the next call overwrites it.
char* ControlPart(char* arguments) {
    static char reply[64];
    char objectName[kMaxWordLength + 1];
    char partName[kMaxWordLength + 1];
    const char* cursor = arguments != nullptr ? arguments : "";
    const char* message = kControlPartUsage;
    if (ReadWord(cursor, objectName) && ReadWord(cursor, partName)) {
        Gob* object = GobRegistry::Find(objectName);
        Part* part = object != nullptr ? object->FindPart(partName) : nullptr;
        if (object == nullptr) {
            message = "no object by that name";
        } else if (part == nullptr) {
            message = "no part by that name";
        } else {
            while (*cursor == ' ' || *cursor == '\t') ++cursor;
            // The line is parsed into a clone, so the part's own node keeps its values; the part
            // itself holds the new ones after the clone is deleted.
            MdlNode* copy = part->node != nullptr && part->node->Clone != nullptr ? part->node->Clone(part->node) : nullptr;
            if (copy != nullptr) {
                char line[kConsoleLineBytes];
                std::snprintf(line, sizeof(line), "%s", cursor);
                copy->ParseLine(copy, line);
                AnimateNode(copy, part, 0.0f, 0.0f, 1.0f);
                MdlNode::Delete(copy);
            }
            message = "OK";
        }
    }
    std::snprintf(reply, sizeof(reply), "%s", message);
    return reply;
}

char* ObjectCount(char*) {
    static char reply[16];
    // An int needs at most 11 characters and the closing zero, so 16 bytes are enough.
    std::snprintf(reply, sizeof(reply), "%d", GobRegistry::Objects().count);
    return reply;
}

// Registered at start-up, destroyed at exit.
ConsoleFunc g_objectCountEntry("gobs.num", &ObjectCount);
ConsoleFunc g_boxExpansionEntry("g_HitCheckBoxExpansion", &HitCheckBoxExpansion);
ConsoleFunc g_controlPartEntry("controlpart", &ControlPart);

}  // namespace
