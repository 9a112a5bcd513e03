/*
 * Answers the engine's resource requests from two folders, or from an override map, through a pair
 * of global hooks. The ServeSampleFolders object installs the hooks and removes them when
 * destroyed; in between, OpenHook returns a heap copy that CloseHook frees.
 */
#include "support/samplefolders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "veyra/render/resourcestream.h"

namespace krtest {
namespace {

struct Served {
    std::string shaders;
    std::string models;
    // Not owned: the map must outlive the serving object.
    const std::map<std::string, std::string>* overrides = nullptr;
};
Served* g_served = nullptr;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

void* OpenHook(const char* name, const char* extension, int* size) {
    if (g_served == nullptr || name == nullptr) return nullptr;
    std::string ext = Lower(extension != nullptr ? extension : "");
    // Accepts the extension with or without its dot, so "MDL" and ".mdl" both give ".mdl".
    if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    const std::string key = Lower(name) + ext;
    // Names are resource names: a folder part would reach outside the folders.
    if (key.find_first_of("/\\") != std::string::npos) return nullptr;
    std::string text;
    // An override wins whatever its extension, and its key must be lower case to be found.
    // Otherwise only .shd and .mdl are looked up, each in its own folder.
    if (g_served->overrides != nullptr && g_served->overrides->count(key) != 0)
        text = g_served->overrides->at(key);
    else if (ext == ".shd" ? !ReadWhole(g_served->shaders + "/" + key, text)
                           : ext != ".mdl" || !ReadWhole(g_served->models + "/" + key, text))
        return nullptr;
    // The extra byte keeps the request above zero for an empty text; it is not counted in the
    // size.
    void* data = std::malloc(text.size() + 1);
    std::memcpy(data, text.data(), text.size());
    *size = static_cast<int>(text.size());
    return data;
}

void CloseHook(void* data) { std::free(data); }

}  // namespace

ServeSampleFolders::ServeSampleFolders(std::string shaderFolder, std::string modelFolder,
                                       const std::map<std::string, std::string>* overrides) {
    // A newer object replaces the settings of an earlier one, and destroying either ends the
    // serving for both.
    delete g_served;
    g_served = new Served{std::move(shaderFolder), std::move(modelFolder), overrides};
    VeyResourceOpenHook = &OpenHook;
    VeyResourceCloseHook = &CloseHook;
}

ServeSampleFolders::~ServeSampleFolders() {
    VeyResourceOpenHook = nullptr;
    VeyResourceCloseHook = nullptr;
    delete g_served;
    g_served = nullptr;
}

}  // namespace krtest
