// mdldump: reads a model by name, from the loose files of a folder or through the
// engine's resource bridge over an installation, and prints its node tree with type
// flags, controllers and mesh data, then its animations and events. --buffers adds
// the contents of every vertex and index buffer. Compiled images read like text
// models; --compile DIR also writes the model's image as DIR/compiled/NAME.mdl.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "plat/sys/paths.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/veyrainterface.h"

namespace {

// Set by main before anything is printed. It adds face lines in PrintMesh and contents in
// PrintBuffer; buffer sizes are printed either way.
bool g_buffers = false;

int Usage() {
    std::fprintf(stderr,
                 "usage: mdldump [--buffers] [--compile OUT] --folder DIR NAME\n"
                 "       mdldump [--buffers] [--compile OUT] --install DIR NAME   (reads through data\\krv_base.key and ovr/)\n"
                 "--compile writes the model's compiled image as OUT/compiled/NAME.mdl\n");
    return 2;
}

// The order of the tests matters, because a node can answer to more than one cast: PrintMesh gets
// an AABB node through AsTriMesh, for instance. The general trimesh test therefore comes last, or
// such nodes would be reported as plain trimeshes. A node that answers to none is a "dummy".
const char* KindName(const MdlNode* node) {
    MdlNode* n = const_cast<MdlNode*>(node);
    if (MdlNode::AsLight(n)) return "light";
    if (MdlNode::AsCamera(n)) return "camera";
    if (MdlNode::AsDanglyMesh(n)) return "danglymesh";
    if (MdlNode::AsAnimMesh(n)) return "animmesh";
    if (MdlNode::AsEmitter(n)) return "emitter";
    if (MdlNode::AsReference(n)) return "reference";
    if (MdlNode::AsAABB(n)) return "aabb";
    if (MdlNode::AsSkin(n)) return "skin";
    if (MdlNode::AsTrigger(n)) return "trigger";
    if (MdlNode::AsTriMesh(n)) return "trimesh";
    return "dummy";
}

void Indent(int depth) {
    for (int i = 0; i < depth; ++i) std::fputs("  ", stdout);
}

void PrintVector(const char* label, const Vector& v) { std::printf(" %s (%g %g %g)", label, v.x, v.y, v.z); }

// A handle of -1 means the mesh has no such buffer, and nothing is printed. The label also selects
// the decoding: "colour" is read as single bytes, other vertex data as floats, and `indices`
// forces 16-bit values. Renaming the colour label at the call would change how its data is read.
void PrintBuffer(int depth, const char* label, int handle, bool indices) {
    if (handle == -1) return;
    const int size = veyBufferGetSize(handle);
    Indent(depth);
    std::printf("%s buffer %d: %d bytes\n", label, handle, size);
    if (!g_buffers) return;
    const auto* data = static_cast<const uint8_t*>(veyBufferLock(handle, 0, 0, 24));
    // If the lock fails, the size line stands alone. This return needs no unlock; the path past it
    // ends in veyBufferUnlock.
    if (data == nullptr) return;
    Indent(depth + 1);
    if (indices) {
        // The condition keeps each read inside the buffer and leaves out an incomplete value at
        // the end. memcpy avoids any assumption about the alignment of the data.
        for (int i = 0; i + 2 <= size; i += 2) {
            uint16_t value;
            std::memcpy(&value, data + i, 2);
            std::printf("%u ", value);
        }
    } else if (std::strcmp(label, "colour") == 0) {
        for (int i = 0; i < size; ++i) std::printf("%u ", data[i]);
    } else {
        for (int i = 0; i + 4 <= size; i += 4) {
            float value;
            std::memcpy(&value, data + i, 4);
            std::printf("%g ", value);
        }
    }
    std::printf("\n");
    veyBufferUnlock(handle);
}

void PrintControllers(const MdlNode* node, int depth) {
    for (const NewController& c : node->controllers) {
        Indent(depth);
        std::printf("controller %u rows %u columns 0x%02x:", c.type, c.rowCount, c.columns);
        // The low four bits give the column count, and the bezier bit triples it, as each column
        // then holds three values. Three columns with the bit set make 9 floats per row.
        const int columns = (c.columns & 0x0F) * ((c.columns & kBezierColumnsBit) != 0 ? 3 : 1);
        for (int row = 0; row < c.rowCount; ++row) {
            // Times and values lie in separate runs of controllerData: one time per row from
            // timeIndex, and `columns` values per row from dataIndex. With 9 columns, row 2 starts
            // at dataIndex + 18.
            std::printf(" [%g", node->controllerData[c.timeIndex + row]);
            for (int k = 0; k < columns; ++k) std::printf(" %g", node->controllerData[c.dataIndex + row * columns + k]);
            std::printf("]");
        }
        std::printf("\n");
    }
}

void PrintMesh(MdlNodeTriMesh* mesh, int depth) {
    Indent(depth);
    std::printf("mesh vertices %d faces %d texture \"%s\" render %d shadow %d transparency %d area %g", mesh->vertexCount,
                mesh->faces.count, MdlNodeTriMesh::GetTextureName(mesh), mesh->render, mesh->shadow,
                mesh->transparencyHint, mesh->surfaceArea);
    PrintVector("bmin", mesh->bmin);
    PrintVector("bmax", mesh->bmax);
    std::printf(" radius %g\n", mesh->radius);
    // g_buffers is part of the loop condition, so without --buffers no face is listed and the
    // count in the mesh line has to do.
    for (int f = 0; f < mesh->faces.count && g_buffers; ++f) {
        const MaxFace& face = mesh->faces[f];
        Indent(depth + 1);
        std::printf("face %d vertices %d %d %d adjacent %d %d %d surface %d", f, face.vertexIndices[0],
                    face.vertexIndices[1], face.vertexIndices[2], face.adjacentFaces[0], face.adjacentFaces[1],
                    face.adjacentFaces[2], face.surfaceId);
        PrintVector("normal", face.normal);
        std::printf(" distance %g\n", face.distance);
    }
    PrintBuffer(depth, "position", mesh->positionBuffer, false);
    PrintBuffer(depth, "normal", mesh->normalBuffer, false);
    PrintBuffer(depth, "colour", mesh->colorBuffer, false);
    for (int set = 0; set < 4; ++set) {
        char label[24];
        std::snprintf(label, sizeof label, "texcoord%d", set);
        PrintBuffer(depth, label, mesh->texCoordBuffers[set], false);
    }
    PrintBuffer(depth, "tangent", mesh->extraBuffers[3], false);
    PrintBuffer(depth, "handedness", mesh->scalarBuffer, false);
    // The index handles are stored as unsigned long. The cast turns a stored -1 back into the -1
    // that PrintBuffer skips.
    for (unsigned long handle : mesh->indexBuffers) PrintBuffer(depth, "index", static_cast<int>(handle), true);
    if (MdlNodeAABB* aabb = MdlNode::AsAABB(mesh)) {
        int boxes = 0;
        // Counts the tree with an explicit stack instead of recursion, so a deep tree does not use
        // up the call stack. Inner boxes count as well as leaves: a root with two leaves gives 3.
        // Null children are not pushed, so each popped pointer can be followed.
        List<AABB*> pending;
        if (aabb->aabbTree != nullptr) pending.Add(aabb->aabbTree);
        while (pending.count > 0) {
            AABB* box = pending[--pending.count];
            ++boxes;
            if (box->left != nullptr) pending.Add(box->left);
            if (box->right != nullptr) pending.Add(box->right);
        }
        Indent(depth);
        std::printf("aabb boxes %d\n", boxes);
    }
}

// The sections below are not exclusive: each cast is tried in turn and adds its lines if it
// succeeds. Children follow one level deeper, after all of their parent's own lines.
void PrintNode(MdlNode* node, int depth) {
    Indent(depth);
    std::printf("node %s %s index %d flags 0x%x\n", KindName(node), node->name, node->index, node->typeFlags);
    PrintControllers(node, depth + 1);
    if (MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node)) PrintMesh(mesh, depth + 1);
    if (MdlNodeLight* light = MdlNode::AsLight(node)) {
        Indent(depth + 1);
        std::printf("light priority %d dynamic %d flares %d:", light->lightPriority, light->isDynamic,
                    light->textureNames.count);
        // flareTextures runs parallel to textureNames. A name whose texture pointer is null gets
        // "(none)" directly after it.
        for (int i = 0; i < light->textureNames.count; ++i)
            std::printf(" %s%s", light->textureNames[i], light->flareTextures[i] ? "" : "(none)");
        std::printf("\n");
    }
    if (MdlNodeEmitter* emitter = MdlNode::AsEmitter(node)) {
        Indent(depth + 1);
        std::printf("emitter update \"%s\" render \"%s\" blend \"%s\" texture \"%s\" flags 0x%x\n", emitter->update,
                    emitter->render, emitter->blend, emitter->texture, emitter->emitterFlags);
    }
    if (MdlNodeReference* reference = MdlNode::AsReference(node)) {
        Indent(depth + 1);
        std::printf("reference \"%s\" reattachable %d\n", reference->refModel, reference->reattachable);
    }
    for (MdlNode* child : node->children) PrintNode(child, depth + 1);
}

void PrintModel(Model* model) {
    std::printf("model %s classification %u fog %u radius %g animationscale %g supermodel \"%s\"%s\n", model->name,
                model->classification, model->fogEnabled, model->radius, model->animationScale, model->supermodelName,
                model->supermodel != nullptr ? "" : " (not linked)");
    if (model->root != nullptr) PrintNode(model->root, 1);
    for (Animation* animation : model->animations) {
        std::printf("animation %s length %g transtime %g animroot \"%s\"\n", animation->name, animation->length,
                    animation->transTime, animation->animRoot);
        for (const ModelEvent& event : animation->events) std::printf("  event %g %s\n", event.time, event.value);
        // An animation has a node tree of its own, printed by the same PrintNode, so its
        // controllers appear in the same form as the model's.
        if (animation->root != nullptr) PrintNode(animation->root, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    std::string install;
    std::string name;
    std::string compileFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--buffers") {
            g_buffers = true;
        } else if (argument == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (argument == "--compile" && i + 1 < argc) {
            std::error_code error;
            // Made absolute while the starting folder is still current. The chdir for --folder
            // comes later and would otherwise change what a relative path means.
            compileFolder = std::filesystem::absolute(argv[++i], error).string();
        } else if (argument == "--install" && i + 1 < argc) {
            install = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && name.empty()) {
            // The first argument without a dash is the model name. A second one, an unknown option
            // or an option without its value ends in Usage.
            name = argument;
        } else {
            return Usage();
        }
    }
    // The two emptiness tests are equal when both or neither of --folder and --install are given;
    // exactly one is required.
    if (name.empty() || folder.empty() == install.empty()) return Usage();

    std::unique_ptr<CExoBase> base;
    std::unique_ptr<CExoResMan> resman;
    std::unique_ptr<CVeyraInterface> bridge;
    if (!folder.empty()) {
        // In folder mode no engine services are created: the folder becomes the current one, and
        // the model is looked for from there.
        if (chdir(folder.c_str()) != 0) {
            std::fprintf(stderr, "mdldump: cannot enter %s\n", folder.c_str());
            return 1;
        }
    } else {
        // Built from the bottom up: base services, the aliases, then the resource manager that
        // resolves paths through them, and last the bridge. Both globals are set as soon as their
        // objects exist.
        base = std::make_unique<CExoBase>(CExoString(plat::sys::FromHost(install).c_str()));
        g_pExoBase = base.get();
        base->Aliases->AddAlias(CExoString("HD0INSTALL"), CExoString(plat::sys::FromHost(install).c_str()));
        base->Aliases->AddAlias(CExoString("OVERRIDEINSTALL"), CExoString(plat::sys::FromHost(install + "/ovr").c_str()));
        resman = std::make_unique<CExoResMan>();
        g_pExoResMan = resman.get();
        // The key table is required and its absence ends the run. The result of adding the ovr
        // folder is ignored, so an installation without one still works.
        if (!resman->AddKeyTable(CExoString("HD0INSTALL:data\\krv_base"))) {
            std::fprintf(stderr, "mdldump: no key file data/krv_base.key in %s\n", install.c_str());
            return 1;
        }
        resman->AddResourceDirectory(CExoString("OVERRIDEINSTALL:"));
        bridge = std::make_unique<CVeyraInterface>();
    }
    Model* model = Model::FindOrLoad(name.c_str());
    if (model == nullptr) {
        std::fprintf(stderr, "mdldump: no model %s\n", name.c_str());
        return 1;
    }
    PrintModel(model);
    std::printf("warnings %d\n", VeyModelWarningCount());
    int status = 0;
    if (!compileFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(compileFolder) / "compiled", error);
        // Write is given no path, so the current folder decides where the image goes. That is why
        // "compiled" is created first and the chdir comes before the call.
        if (chdir(compileFolder.c_str()) != 0 || !IODispatcher::Instance()->Write(model, nullptr)) {
            std::fprintf(stderr, "mdldump: cannot write the compiled image of %s into %s\n", name.c_str(),
                         compileFolder.c_str());
            status = 1;
        } else {
            std::printf("compiled %s/compiled/%s.mdl\n", compileFolder.c_str(), model->name);
        }
    }
    // Users before their supermodels.
    while (VeyModelCache().count > 0) {
        // Frees one model per round. The last entry is the fallback, replaced by a model with use
        // count 0 if there is one, so the loop makes progress even when every count is above zero.
        // A model that others still use waits until they are gone. The search ends before Free is
        // called, because Free takes the model out of the list being walked.
        Model* unused = VeyModelCache()[VeyModelCache().count - 1];
        for (Model* cached : VeyModelCache())
            if (cached->useCount == 0) unused = cached;
        MaxTree::Free(unused);
    }
    // Teardown runs against the order of setup, after the models are gone: bridge, resource
    // manager, then the base, which `base` itself destroys on return. Each global is cleared
    // before its object is destroyed. In folder mode these pointers are empty and the resets do
    // nothing.
    bridge.reset();
    g_pExoResMan = nullptr;
    resman.reset();
    g_pExoBase = nullptr;
    return status;
}
