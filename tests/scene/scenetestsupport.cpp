/*
 * Builds model texts in memory and gives them to the engine as if they were resource files.
 * InstallModelHook points the two resource hooks at a map from file name to text, so a load by
 * name ends in OpenHook, which hands out a copy of the mapped text. The map is borrowed through
 * one pointer shared by the whole process, so it must outlive the hook and a second install
 * replaces the first. Tear-down deletes objects before the cached models they were made from, and
 * only then removes the hook.
 */
#include "scenetestsupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/modelcleanup.h"
#include "veyra/model/modelcache.h"
#include "veyra/render/resourcestream.h"
#include "veyra/scene/gobregistry.h"

namespace scenetest {
namespace {

std::map<std::string, std::string>* g_files = nullptr;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void* OpenHook(const char* name, const char* extension, int* size) {
    if (g_files == nullptr) return nullptr;
    const std::string ext = Lower(extension);
    // Both parts are folded to lower case and a missing dot is added, so "SL_Pane" with "mdl" or
    // ".MDL" finds "sl_pane.mdl", the form of key that PutModel stores.
    const std::string key = Lower(name) + (ext[0] == '.' ? ext : "." + ext);
    auto found = g_files->find(key);
    if (found == g_files->end()) return nullptr;
    // The extra byte keeps the request above zero for an empty text. The copy is released by
    // CloseHook, so malloc here and free there must stay a pair.
    void* data = std::malloc(found->second.size() + 1);
    std::memcpy(data, found->second.data(), found->second.size());
    *size = static_cast<int>(found->second.size());
    return data;
}

void CloseHook(void* data) { std::free(data); }

}  // namespace

std::string ModelText(const std::string& name, const std::string& body, const std::string& tail,
                      const std::string& header) {
    return "newmodel " + name + "\n" + header + "beginmodelgeom " + name + "\nnode dummy " + name +
           "\n  parent NULL\nendnode\n" + body + "\nendmodelgeom " + name + "\n" + tail + "\ndonemodel " + name + "\n";
}

void InstallModelHook(std::map<std::string, std::string>* files) {
    g_files = files;
    VeyResourceOpenHook = &OpenHook;
    VeyResourceCloseHook = &CloseHook;
}

void RemoveModelHook() {
    VeyResourceOpenHook = nullptr;
    VeyResourceCloseHook = nullptr;
    g_files = nullptr;
}

void SceneTest::SetUp() { InstallModelHook(&files); }

void SceneTest::TearDown() {
    FreeAllObjectsAndModels();
    RemoveModelHook();
}

void SceneTest::PutModel(const std::string& name, const std::string& text) { files[Lower(name) + ".mdl"] = text; }

Model* SceneTest::LoadModel(const std::string& name, const std::string& body, const std::string& tail) {
    PutModel(name, ModelText(name, body, tail));
    return Model::FindOrLoad(name.c_str());
}

Gob* SceneTest::MakeObject(const std::string& name, const std::string& body, const char* objectName) {
    PutModel(name, ModelText(name, body));
    return VeyObjectCreate(name.c_str(), objectName, nullptr);
}

Gob* MakeObjectFromFile(const char* name, const std::string& body) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    const std::string text = ModelText(name, body);
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return VeyObjectCreate(nullptr, name, file);  // the engine closes the file with its stream
}

void GlSceneTest::TearDown() {
    // Objects and models go before the base tear-down, while the GL view that their uploaded
    // buffers belong to still exists.
    FreeAllObjectsAndModels();
    rendertest::RenderFixture::TearDown();
}

std::string CubeNodeText(const std::string& kind, const std::string& name, const std::string& parent,
                         int surface, const std::string& extra) {
    std::string body = "node " + kind + " " + name + "\n  parent " + parent + "\n  verts 8\n";
    // Bits 0, 1 and 2 of the vertex number pick the sign of x, y and z: vertex 5 (binary 101)
    // becomes 1 -1 1. The face table below depends on this numbering.
    for (int v = 0; v < 8; ++v)
        body += std::string("    ") + ((v & 1) ? "1" : "-1") + ((v & 2) ? " 1" : " -1") + ((v & 4) ? " 1\n" : " -1\n");
    // Two triangles for each side, wound so that their normals point out of the cube: 0 2 3 gives
    // -z and 4 5 7 gives +z.
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    body += "  faces 12\n";
    for (const auto& face : faces)
        body += "    " + std::to_string(face[0]) + " " + std::to_string(face[1]) + " " + std::to_string(face[2]) +
                " 1 0 0 0 " + std::to_string(surface) + "\n";
    return body + extra + "endnode\n";
}

void FreeAllObjectsAndModels() {
    // The loop ends only because deleting an object takes it out of this registry list; deleting
    // from the back leaves the remaining entries in place.
    List<Gob*>& objects = GobRegistry::Objects();
    while (objects.count > 0) delete objects[objects.count - 1];
    krtest::FreeAllCachedModels();
}

}  // namespace scenetest
