/*
 * Serves model texts from memory to the loader and reads results back for the checks. SetUp points
 * the resource hooks at the running test and PutModel stores bytes under a lower-case file name; a
 * load then reaches OpenHook, which hands out a copy that CloseHook frees. TearDown frees the
 * cached models, removes the hooks and expects no resource to be left open. The hooks are plain
 * functions and find the test through one global pointer, so one fixture can be active at a time.
 */
#include "modeltestsupport.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/modelcleanup.h"
#include "veyra/model/modelcache.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/resourcestream.h"

namespace modeltest {
namespace {

ModelTest* g_current = nullptr;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void* OpenHook(const char* name, const char* extension, int* size) {
    if (g_current == nullptr) return nullptr;
    std::string key = Lower(name);
    const std::string ext = Lower(extension);
    // The extension may come with or without its dot: "Door01" with "mdl" or ".mdl" gives
    // "door01.mdl".
    key += ext[0] == '.' ? ext : "." + ext;
    // Counted before the lookup, so requests for names that are not registered count as well.
    ++g_current->opens[Lower(name)];
    auto found = g_current->files.find(key);
    if (found == g_current->files.end()) return nullptr;
    // The spare byte keeps the size above zero, since malloc(0) may return null and an empty file
    // would then look like a missing one.
    void* data = std::malloc(found->second.size() + 1);
    std::memcpy(data, found->second.data(), found->second.size());
    *size = static_cast<int>(found->second.size());
    return data;
}

void CloseHook(void* data) { std::free(data); }

}  // namespace

void ModelTest::SetUp() {
    g_current = this;
    VeyResourceOpenHook = &OpenHook;
    VeyResourceCloseHook = &CloseHook;
    warningsBefore = VeyModelWarningCount();
}

void ModelTest::TearDown() {
    FreeAllModels();
    VeyResourceOpenHook = nullptr;
    VeyResourceCloseHook = nullptr;
    g_current = nullptr;
    EXPECT_EQ(VeyResourceOpenCount(), 0);
}

void ModelTest::PutModel(const std::string& name, const std::string& bytes) { files[Lower(name) + ".mdl"] = bytes; }

Model* ModelTest::ReadModel(const std::string& name, const std::string& text) {
    PutModel(name, text);
    return Model::FindOrLoad(name.c_str());
}

Model* ModelTest::ReadGeometry(const std::string& body, const std::string& name, const std::string& tail) {
    return ReadModel(name, "newmodel " + name + "\nbeginmodelgeom " + name + "\nnode dummy root\n  parent NULL\nendnode\n" +
                               body + "\nendmodelgeom " + name + "\n" + tail + "\ndonemodel " + name + "\n");
}

int ModelTest::OpensOf(const std::string& name) const {
    const auto found = opens.find(Lower(name));
    return found != opens.end() ? found->second : 0;
}

void FreeAllModels() { krtest::FreeAllCachedModels(); }

template <class T>
std::vector<T> BufferValues(int handle) {
    std::vector<T> values;
    if (handle == -1) return values;
    const int size = veyBufferGetSize(handle);
    const auto* data = static_cast<const uint8_t*>(veyBufferLock(handle, 0, 0, 24));
    values.resize(static_cast<size_t>(size) / sizeof(T));
    if (data != nullptr) std::memcpy(values.data(), data, values.size() * sizeof(T));
    veyBufferUnlock(handle);
    return values;
}
// The template's body is in this file, so a test can link only the element types listed here.
template std::vector<float> BufferValues<float>(int);
template std::vector<uint8_t> BufferValues<uint8_t>(int);
template std::vector<uint16_t> BufferValues<uint16_t>(int);

MdlNode* Node(Model* model, const char* name) { return MaxTree::FindNode(model, name); }

}  // namespace modeltest
