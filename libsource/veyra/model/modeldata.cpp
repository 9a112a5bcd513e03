/*
 * Creates, casts, searches and tears down models, animations and nodes, and reports model
 * warnings. Behaviour sits in callback fields: a base constructor installs defaults and a derived
 * one overwrites those its kind needs, while type values and flags steer the casts and the choice
 * of destructor. MaxTree::Free drives teardown: a compiled tree first gives back its listed
 * textures and buffers, then the Destroy callbacks run over the intact tree, and then the nodes
 * are deleted. Destroy can run more than once for a node, so a callback must leave nothing that
 * could be released twice.
 */
#include "veyra/model/modeldata.h"

#include <strings.h>

#include <cstdarg>
#include <algorithm>
#include <cstring>

#include "veyra/model/model_internal.h"
#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"

using namespace model_internal;

namespace model_internal {

// Fills the whole field: the text, cut to size - 1 bytes, then zeros to the end. With size 4,
// "abcdef" becomes "abc" and a NUL. A null text counts as empty. The size must be at least 1,
// since size - 1 would otherwise wrap to a huge length.
void CopyField(char* field, size_t size, const char* text) {
    if (text == nullptr) text = "";
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(field, text, length);
    std::memset(field + length, 0, size - length);
}

// Bytes are compared unsigned after folding A-Z to lower case, whatever the locale. Folding down
// rather than up decides where '_' (95) falls: it sorts before every letter, so "A_" comes before
// "AB". A name that is a prefix of another sorts first, because its NUL is the smaller byte. The
// model cache is sorted and searched by this order, so a change here affects both.
int CompareNamesIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// A null node gives 0 and a root gives 1, since the node itself is counted.
int NodeDepth(const MdlNode* node) {
    int depth = 0;
    for (; node != nullptr; node = node->parent) ++depth;
    return depth;
}

}  // namespace model_internal

namespace {

int g_warningCount = 0;
VeyModelWarningListener g_warningListener = nullptr;
void* g_warningListenerData = nullptr;  // not owned

void DestroyTreeRoot(MaxTree* tree) {
    if (tree->root != nullptr) tree->root->Destroy(tree->root);
}

void DestroyNodeChildren(MdlNode* node) { MdlNode::DestroyChildren(node); }

// Runs again when the node is deleted after its tree's Destroy; the second release then finds the
// flare list empty.
void DestroyLight(MdlNode* node) {
    MdlNodeLight::ReleaseFlareTextures(static_cast<MdlNodeLight*>(node));
    MdlNode::DestroyChildren(node);
}

// The clone functions make a fresh node that takes over only the name; fields, children and parent
// are not copied here.
MdlNode* CloneDummy(MdlNode* node) { return new MdlNode(node->name); }
MdlNode* CloneLight(MdlNode* node) { return new MdlNodeLight(node->name); }
MdlNode* CloneEmitter(MdlNode* node) { return new MdlNodeEmitter(node->name); }
MdlNode* CloneCamera(MdlNode* node) { return new MdlNodeCamera(node->name); }
MdlNode* CloneReference(MdlNode* node) { return new MdlNodeReference(node->name); }
MdlNode* CloneTriMesh(MdlNode* node) { return new MdlNodeTriMesh(node->name); }
MdlNode* CloneSkin(MdlNode* node) { return new MdlNodeSkin(node->name); }
MdlNode* CloneAnimMesh(MdlNode* node) { return new MdlNodeAnimMesh(node->name); }
MdlNode* CloneTrigger(MdlNode* node) { return new MdlNodeTrigger(node->name); }

int ParseTriggerLine(MdlNode*, char*) { return 0; }

// The node destructors run the Destroy callback once, the most derived first.
void RunDestroyOnce(MdlNode* node) {
    // Clearing the flags marks the callback as done, so the base destructors that follow skip it.
    // They also stop the casts from recognising the node, which is why the callback runs before
    // the flags are cleared.
    if (node->typeFlags != 0) {
        node->Destroy(node);
        node->typeFlags = 0;
    }
}

// -1 stands for no buffer. Resetting the handle makes a second call on it do nothing.
void FreeBuffer(int& handle) {
    if (handle != -1) veyBufferFree(handle);
    handle = -1;
}

// Clears every buffer handle of the meshes of a tree, without recursion.
void ForgetBufferHandles(MdlNode* root) {
    List<MdlNode*> pending;
    if (root != nullptr) pending.Add(root);
    while (pending.count > 0) {
        MdlNode* node = pending[--pending.count];
        // Children are queued before the mesh test, so meshes below a dummy, light or trigger are
        // reached too.
        for (MdlNode* child : node->children) pending.Add(child);
        MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
        if (mesh == nullptr) continue;
        // The handles are dropped without being freed; whoever calls this must already have freed
        // them.
        mesh->indexBuffers.count = 0;
        mesh->indexBuffer = mesh->positionBuffer = mesh->normalBuffer = mesh->colorBuffer = mesh->scalarBuffer = -1;
        for (int& handle : mesh->texCoordBuffers) handle = -1;
        for (int& handle : mesh->extraBuffers) handle = -1;
        if (MdlNodeSkin* skin = MdlNode::AsSkin(mesh)) skin->boneWeightBuffer = skin->boneIndexBuffer = -1;
    }
}

}  // namespace

void VeyModelWarning(const char* format, ...) {
    ++g_warningCount;
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    // vfprintf uses up the argument list, so the listener's text needs its own copy.
    va_copy(copy, arguments);
    std::fputs("model: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    if (g_warningListener != nullptr) {
        // The listener receives at most 511 characters, while stderr gets the full message. It is
        // also told the name of the model being read, or an empty name outside a load.
        char text[512];
        std::vsnprintf(text, sizeof(text), format, copy);
        const Model* reading = model_internal::CurrentModel();
        g_warningListener(g_warningListenerData, reading != nullptr ? reading->name : "", text);
    }
    va_end(copy);
}

void VeySetModelWarningListener(VeyModelWarningListener listener, void* data) {
    g_warningListener = listener;
    g_warningListenerData = data;
}

int VeyModelWarningCount() { return g_warningCount; }

// One set of lists is shared by all meshes, so its contents last only until the next user clears
// or refills them.
MeshScratchLists& MeshScratch() {
    static MeshScratchLists lists;
    return lists;
}

// Trees.

MaxTree::MaxTree(const char* treeName) : Destroy(&DestroyTreeRoot), ParseLine(&ParseNodeLine) {
    CopyField(name, sizeof name, treeName);
}

// Type 0 marks a tree as finished; Free and RemoveUser turn such a tree away.
MaxTree::~MaxTree() { type = 0; }

// The compiled bit is masked off, so a compiled model and a text model cast alike.
int MaxTree::GetType(const MaxTree* tree) { return tree != nullptr ? (tree->type & ~kCompiledTreeBit) : 0; }
Model* MaxTree::AsModel(MaxTree* tree) { return GetType(tree) == kTreeModel ? static_cast<Model*>(tree) : nullptr; }
Animation* MaxTree::AsAnimation(MaxTree* tree) {
    return GetType(tree) == kTreeAnimation ? static_cast<Animation*>(tree) : nullptr;
}

MdlNode* MaxTree::FindNode(MaxTree* tree, const char* nodeName) {
    return tree != nullptr ? MdlNode::FindByName(tree->root, nodeName) : nullptr;
}

// Ends a tree of either kind and must be used for models instead of a plain delete: leaving the
// cache and releasing the supermodel happen in the Destroy callback run from here, not in the
// destructor.
void MaxTree::Free(MaxTree* tree) {
    if (tree == nullptr || tree->type == 0) return;
    const int type = GetType(tree);
    if ((tree->type & kCompiledTreeBit) != 0) {
        // A compiled model owns what its load acquired through these lists;
        // its nodes then forget the handles so none is freed twice.
        for (int i = tree->textureNodes.count - 1; i >= 0; --i)
            if (MdlNodeLight* light = MdlNode::AsLight(tree->textureNodes[i])) MdlNodeLight::ReleaseFlareTextures(light);
        tree->textureNodes.count = 0;
        for (unsigned long handle : tree->bufferHandles) veyBufferFree(static_cast<int>(handle));
        tree->bufferHandles.count = 0;
        ForgetBufferHandles(tree->root);
        if (Model* model = AsModel(tree)) {
            // Animations have node trees of their own, which the walk from the model's root does
            // not reach.
            for (Animation* animation : model->animations) ForgetBufferHandles(animation->root);
            Model* super = model->supermodel;
            // Cleared before the release, so Model::Destroy, which runs later, sees no supermodel
            // and does not release it a second time.
            model->supermodel = nullptr;
            Model::Release(super, model);
        }
    }
    // The callbacks need the tree whole, so they run before any node is deleted.
    tree->Destroy(tree);
    MdlNode* root = tree->root;
    tree->root = nullptr;
    MdlNode::Delete(root);
    // These trees are deleted as roots in their own right; one that could also be reached from the
    // main root would be deleted twice.
    for (int i = tree->detachedRoots.count - 1; i >= 0; --i) MdlNode::Delete(tree->detachedRoots[i]);
    tree->detachedRoots.count = 0;
    if (type == kTreeModel)
        delete static_cast<Model*>(tree);
    else if (type == kTreeAnimation)
        delete static_cast<Animation*>(tree);
    else
        delete tree;
}

Model::Model(const char* modelName) : MaxTree(modelName) {
    type = kTreeModel;
    // Model::Destroy, the static function, hides the inherited callback field of the same name,
    // hence the qualifier.
    MaxTree::Destroy = &Model::Destroy;
    ParseLine = &ParseModelLine;
    // The base constructor has already stored the name, which the sorted insert needs. From here
    // on lookups can find the model, even before its data is read.
    AddToCache(this);
}

Model::~Model() {
    type = 0;
    // The animations belong to the model. Their Destroy callbacks have already run in
    // Model::Destroy when the model ends through Free, and run once more here.
    for (int i = animations.count - 1; i >= 0; --i) MaxTree::Free(animations[i]);
    animations.count = 0;
}

// Leaves the cache first, so no lookup can return the model while it is being taken apart. Nothing
// is deleted here: the animations and nodes get their callbacks now and are freed later by the
// destructor and by Free.
void Model::Destroy(MaxTree* tree) {
    Model* model = static_cast<Model*>(tree);
    RemoveFromCache(model);
    if (model->supermodel != nullptr) {
        Model* super = model->supermodel;
        model->supermodel = nullptr;
        Release(super, model);
    }
    for (int i = model->animations.count - 1; i >= 0; --i) model->animations[i]->Destroy(model->animations[i]);
    char prefix[kTreeNameSize + 2];
    // The dot closes the prefix: "door." does not match entries that begin with "door2.".
    std::snprintf(prefix, sizeof prefix, "%s.", model->name);
    VeyConsoleUnregisterPrefix(prefix);
    DestroyTreeRoot(model);
}

int Model::AddUser(Model* model, void*) { return model != nullptr ? ++model->useCount : 0; }

// Returns the users left, and frees the model when that reaches 0, after which the pointer must
// not be used. A model without users returns 0 and is left alone, so the count never goes below
// zero here.
int Model::RemoveUser(Model* model, void*) {
    if (model == nullptr || model->type == 0 || model->useCount <= 0) return 0;
    const int count = --model->useCount;
    if (count == 0) MaxTree::Free(model);
    return count;
}

Animation::Animation(const char* animationName) : MaxTree(animationName) {
    type = kTreeAnimation;
    ParseLine = &ParseAnimationLine;
}

Animation::~Animation() { type = 0; }

void Animation::AddEvent(Animation* animation, float time, const char* eventName) {
    ModelEvent event;
    event.time = time;
    CopyField(event.value, sizeof event.value, eventName);
    // Finds the first event that is not earlier, which keeps the list sorted by time. An event
    // with an equal time goes in front: adding 0.5 to 0.1, 0.5 inserts at index 1, before the
    // older 0.5.
    int at = 0;
    while (at < animation->events.count && animation->events[at].time < time) ++at;
    animation->events.InsertAt(at, event);
}

// Nodes.

MdlNode::MdlNode(const char* nodeName)
    : Destroy(&DestroyNodeChildren), ParseLine(&ParseDummyLine), PostProcess(&PostProcessNothing),
      Clone(&CloneDummy) {
    CopyField(name, sizeof name, nodeName);
}

// In a derived node the flags are already 0 here and the callback is skipped. The children are
// deleted only after it, since the callback still walks them.
MdlNode::~MdlNode() {
    RunDestroyOnce(this);
    for (int i = children.count - 1; i >= 0; --i) Delete(children[i]);
    children.count = 0;
}

MdlNodeLight* MdlNode::AsLight(MdlNode* node) {
    return node != nullptr && node->Is(kNodeLight) ? static_cast<MdlNodeLight*>(node) : nullptr;
}
MdlNodeEmitter* MdlNode::AsEmitter(MdlNode* node) {
    return node != nullptr && node->Is(kNodeEmitter) ? static_cast<MdlNodeEmitter*>(node) : nullptr;
}
MdlNodeCamera* MdlNode::AsCamera(MdlNode* node) {
    return node != nullptr && node->Is(kNodeCamera) ? static_cast<MdlNodeCamera*>(node) : nullptr;
}
MdlNodeReference* MdlNode::AsReference(MdlNode* node) {
    return node != nullptr && node->Is(kNodeReference) ? static_cast<MdlNodeReference*>(node) : nullptr;
}
// A trigger's flags hold the mesh bits, but its record has none of the mesh
// fields, so it is no mesh.
MdlNodeTriMesh* MdlNode::AsTriMesh(MdlNode* node) {
    return node != nullptr && node->Is(kNodeTriMesh) && !node->Is(kNodeTrigger) ? static_cast<MdlNodeTriMesh*>(node)
                                                                                 : nullptr;
}
MdlNodeSkin* MdlNode::AsSkin(MdlNode* node) {
    return node != nullptr && node->Is(kNodeSkin) ? static_cast<MdlNodeSkin*>(node) : nullptr;
}
MdlNodeAnimMesh* MdlNode::AsAnimMesh(MdlNode* node) {
    return node != nullptr && node->Is(kNodeAnimMesh) ? static_cast<MdlNodeAnimMesh*>(node) : nullptr;
}
MdlNodeDanglyMesh* MdlNode::AsDanglyMesh(MdlNode* node) {
    return node != nullptr && node->Is(kNodeDanglyMesh) ? static_cast<MdlNodeDanglyMesh*>(node) : nullptr;
}
MdlNodeAABB* MdlNode::AsAABB(MdlNode* node) {
    return node != nullptr && node->Is(kNodeAABB) ? static_cast<MdlNodeAABB*>(node) : nullptr;
}
MdlNodeTrigger* MdlNode::AsTrigger(MdlNode* node) {
    return node != nullptr && node->Is(kNodeTrigger) ? static_cast<MdlNodeTrigger*>(node) : nullptr;
}

// Depth first, the node before its children, ignoring case; with duplicate names the first one met
// in that order is returned.
MdlNode* MdlNode::FindByName(MdlNode* node, const char* nodeName) {
    if (node == nullptr || nodeName == nullptr) return nullptr;
    if (strcasecmp(node->name, nodeName) == 0) return node;
    for (MdlNode* child : node->children)
        if (MdlNode* found = FindByName(child, nodeName)) return found;
    return nullptr;
}

// Only runs the callbacks. The children stay in the list and are freed by the destructor.
void MdlNode::DestroyChildren(MdlNode* node) {
    for (int i = node->children.count - 1; i >= 0; --i) node->children[i]->Destroy(node->children[i]);
}

// The choice rests on typeFlags, so the node must still have its flags: once they are cleared it
// would be deleted as a plain MdlNode and the derived members would be left behind.
void MdlNode::Delete(MdlNode* node) {
    if (node == nullptr) return;
    // One kind is chosen, most derived first, so the right destructor runs.
    if (AsLight(node) != nullptr) delete static_cast<MdlNodeLight*>(node);
    else if (AsCamera(node) != nullptr) delete static_cast<MdlNodeCamera*>(node);
    else if (AsDanglyMesh(node) != nullptr) delete static_cast<MdlNodeDanglyMesh*>(node);
    else if (AsAnimMesh(node) != nullptr) delete static_cast<MdlNodeAnimMesh*>(node);
    else if (AsEmitter(node) != nullptr) delete static_cast<MdlNodeEmitter*>(node);
    else if (AsReference(node) != nullptr) delete static_cast<MdlNodeReference*>(node);
    else if (AsAABB(node) != nullptr) delete static_cast<MdlNodeAABB*>(node);
    else if (AsSkin(node) != nullptr) delete static_cast<MdlNodeSkin*>(node);
    else if (AsTrigger(node) != nullptr) delete static_cast<MdlNodeTrigger*>(node);
    else if (AsTriMesh(node) != nullptr) delete static_cast<MdlNodeTriMesh*>(node);
    else delete node;
}

MdlNodeLight::MdlNodeLight(const char* nodeName) : MdlNode(nodeName) {
    typeFlags = kNodeLight;
    Destroy = &DestroyLight;
    ParseLine = &ParseLightLine;
    PostProcess = &PostProcessLight;
    Clone = &CloneLight;
}

MdlNodeLight::~MdlNodeLight() {
    RunDestroyOnce(this);
    ReleaseFlareTextures(this);
    // The light owns its texture names, each a character array of its own.
    for (int i = textureNames.count - 1; i >= 0; --i) delete[] textureNames[i];
    textureNames.count = 0;
}

// Each slot is emptied before its texture is released, and the list ends with no entries, so
// repeated calls are harmless.
void MdlNodeLight::ReleaseFlareTextures(MdlNodeLight* light) {
    for (int i = light->flareTextures.count - 1; i >= 0; --i) {
        CVeyTexture* texture = light->flareTextures[i].Get();
        light->flareTextures[i] = nullptr;  // a safe pointer on a handle keeps it alive
        CVeyTexture::Release(texture);
    }
    light->flareTextures.SetCount(0);
}

MdlNodeEmitter::MdlNodeEmitter(const char* nodeName) : MdlNode(nodeName) {
    typeFlags = kNodeEmitter;
    ParseLine = &ParseEmitterLine;
    PostProcess = &PostProcessEmitter;
    Clone = &CloneEmitter;
}

MdlNodeCamera::MdlNodeCamera(const char* nodeName) : MdlNode(nodeName) {
    typeFlags = kNodeCamera;
    Clone = &CloneCamera;
}

MdlNodeReference::MdlNodeReference(const char* nodeName) : MdlNode(nodeName) {
    typeFlags = kNodeReference;
    ParseLine = &ParseReferenceLine;
    Clone = &CloneReference;
}

MdlNodeTrigger::MdlNodeTrigger(const char* nodeName) : MdlNode(nodeName) {
    typeFlags = kNodeTrigger;
    ParseLine = &ParseTriggerLine;
    Clone = &CloneTrigger;
}

MdlNodeTriMesh_PostProcess::~MdlNodeTriMesh_PostProcess() {
    for (NodeVertex* vertex : vertices) delete vertex;
    vertices.count = 0;
}

// Sets 1 to 3 have their own lists; 0 and any number out of range give the first list.
List<Vector>& MdlNodeTriMesh_PostProcess::TVerts(int set) {
    switch (set) {
        case 1: return tverts1;
        case 2: return tverts2;
        case 3: return tverts3;
        default: return tverts0;
    }
}

MdlNodeTriMesh::MdlNodeTriMesh(const char* nodeName)
    : MdlNode(nodeName), BuildVertices(&BuildTriMeshVertices), DiscardPostProcessData(&DiscardTriMeshData) {
    typeFlags = kNodeTriMesh;
    ParseLine = &ParseTriMeshLine;
    PostProcess = &PostProcessTriMesh;
    Clone = &CloneTriMesh;
    // Creating a mesh of any kind empties the shared mirror list, so entries still needed for an
    // earlier mesh must be used before the next one is created.
    MeshScratch().mirrorList.count = 0;
}

MdlNodeTriMesh::~MdlNodeTriMesh() {
    RunDestroyOnce(this);
    delete postProcess;
    postProcess = nullptr;
    // These handles are freed without a test for -1, unlike the single ones below. For a compiled
    // model the list is already empty, because ForgetBufferHandles cleared it.
    for (unsigned long& handle : indexBuffers) veyBufferFree(static_cast<int>(handle));
    indexBuffers.count = 0;
    FreeBuffer(indexBuffer);
    FreeBuffer(positionBuffer);
    for (int& handle : texCoordBuffers) FreeBuffer(handle);
    FreeBuffer(normalBuffer);
    FreeBuffer(colorBuffer);
    for (int& handle : extraBuffers) FreeBuffer(handle);
    FreeBuffer(scalarBuffer);
    for (unsigned int* group : vertexIndices) delete[] group;
    vertexIndices.count = 0;
}

// Creates the record at first use; the mesh owns it and deletes it in its destructor.
MdlNodeTriMesh_PostProcess* MdlNodeTriMesh::EnsurePostProcess(MdlNodeTriMesh* mesh) {
    if (mesh->postProcess == nullptr) mesh->postProcess = new MdlNodeTriMesh_PostProcess;
    return mesh->postProcess;
}

// Locks and unlocks each existing buffer once. The flag turns later calls away, so a buffer
// created after the first call is not touched unless the flag is reset.
void MdlNodeTriMesh::UploadBuffers(MdlNodeTriMesh* mesh) {
    if (mesh == nullptr || mesh->buffersUploaded != 0) return;
    auto touch = [](int handle) {
        if (handle == -1) return;
        veyBufferLock(handle, 0, 0, 0);
        veyBufferUnlock(handle);
    };
    // Animated and dangly meshes leave their position buffer out of this pass.
    if (AsAnimMesh(mesh) == nullptr && AsDanglyMesh(mesh) == nullptr) touch(mesh->positionBuffer);
    touch(mesh->normalBuffer);
    touch(mesh->colorBuffer);
    for (int handle : mesh->texCoordBuffers) touch(handle);
    touch(mesh->extraBuffers[3]);
    touch(mesh->scalarBuffer);
    for (unsigned long handle : mesh->indexBuffers) touch(static_cast<int>(handle));
    mesh->buffersUploaded = 1;
}

bool MdlNodeTriMesh::HasDanglyBuffers(const MdlNodeTriMesh* mesh) {
    return mesh->normalBuffer != -1 && mesh->extraBuffers[3] != -1 && mesh->scalarBuffer != -1;
}

// The material name takes precedence; texture0 counts only when it is empty.
const char* MdlNodeTriMesh::GetTextureName(const MdlNodeTriMesh* mesh) {
    return mesh->materialName[0] != '\0' ? mesh->materialName : mesh->texture0;
}

MdlNodeSkin::MdlNodeSkin(const char* nodeName) : MdlNodeTriMesh(nodeName) {
    typeFlags = kNodeSkin;
    ParseLine = &ParseSkinLine;
    PostProcess = &PostProcessSkin;
    Clone = &CloneSkin;
    BuildVertices = nullptr;  // the skin's merge runs at its first binding, installed there
}

// The derived destructor runs the Destroy callback while the skin's members still exist, then
// frees what only a skin has; the mesh destructor frees the rest.
MdlNodeSkin::~MdlNodeSkin() {
    RunDestroyOnce(this);
    delete[] boneMap;
    boneMap = nullptr;
    FreeBuffer(boneWeightBuffer);
    FreeBuffer(boneIndexBuffer);
}

MdlNodeAnimMesh::MdlNodeAnimMesh(const char* nodeName) : MdlNodeTriMesh(nodeName) {
    typeFlags = kNodeAnimMesh;
    ParseLine = &ParseAnimMeshLine;
    PostProcess = &PostProcessAnimMesh;
    Clone = &CloneAnimMesh;
    BuildVertices = &BuildAnimMeshVertices;
    DiscardPostProcessData = &DiscardAnimMeshData;
    // Any names the mesh defaults may hold are emptied, so GetTextureName gives an empty string
    // until one is set.
    texture0[0] = texture1[0] = texture2[0] = materialName[0] = '\0';
}

MdlNodeAnimMesh::~MdlNodeAnimMesh() {
    RunDestroyOnce(this);
    delete[] sampledVertices;
    sampledVertices = nullptr;
    delete[] sampledTexCoords;
    sampledTexCoords = nullptr;
}

MdlNodeDanglyMesh::MdlNodeDanglyMesh(const char* nodeName) : MdlNodeTriMesh(nodeName) {
    typeFlags = kNodeDanglyMesh;
    ParseLine = &ParseDanglyLine;
    PostProcess = &PostProcessDangly;
    BuildVertices = &BuildDanglyVertices;
}

// Keeps the tri-mesh post-processing and vertex building, but starts with render and shadow off.
MdlNodeAABB::MdlNodeAABB(const char* nodeName) : MdlNodeTriMesh(nodeName) {
    typeFlags = kNodeAABB;
    ParseLine = &ParseAABBLine;
    render = 0;
    shadow = 0;
}

MdlNodeAABB::~MdlNodeAABB() {
    RunDestroyOnce(this);
    AABB::DeleteTree(aabbTree);
    aabbTree = nullptr;
}

// Uses a list of pending boxes instead of recursion, so a deep tree cannot exhaust the call stack.
// Both children are queued before their parent is deleted, because its links are gone afterwards.
void AABB::DeleteTree(AABB* box) {
    List<AABB*> pending;
    if (box != nullptr) pending.Add(box);
    while (pending.count > 0) {
        AABB* next = pending[--pending.count];
        if (next->left != nullptr) pending.Add(next->left);
        if (next->right != nullptr) pending.Add(next->right);
        delete next;
    }
}

// The word is matched without regard to case. A null or unknown word gives a plain node rather
// than a failure, and the caller owns the result.
MdlNode* VeyCreateNodeOfType(const char* typeWord, const char* nodeName) {
    if (typeWord == nullptr) typeWord = "";
    if (strcasecmp(typeWord, "camera") == 0) return new MdlNodeCamera(nodeName);
    if (strcasecmp(typeWord, "emitter") == 0) return new MdlNodeEmitter(nodeName);
    if (strcasecmp(typeWord, "light") == 0) return new MdlNodeLight(nodeName);
    if (strcasecmp(typeWord, "trimesh") == 0) return new MdlNodeTriMesh(nodeName);
    if (strcasecmp(typeWord, "animmesh") == 0) return new MdlNodeAnimMesh(nodeName);
    if (strcasecmp(typeWord, "danglymesh") == 0) return new MdlNodeDanglyMesh(nodeName);
    if (strcasecmp(typeWord, "reference") == 0) return new MdlNodeReference(nodeName);
    if (strcasecmp(typeWord, "aabb") == 0) return new MdlNodeAABB(nodeName);
    if (strcasecmp(typeWord, "skin") == 0) return new MdlNodeSkin(nodeName);
    return new MdlNode(nodeName);
}
