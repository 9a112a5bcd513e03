/*
 * Stands in for the game's resource system when shaders are tested. InstallShaderFolder sets the
 * folder and both hooks; OpenShader then looks up a lower-cased name in the overrides and after
 * that in the folder, and returns a heap copy that CloseShader frees. The folder, overrides and
 * recorded messages are function-local statics shared by the whole test program, so they last from
 * one test to the next until cleared.
 */
#include "shaderfolder.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "veyra/render/enginehooks.h"
#include "veyra/render/resourcestream.h"

namespace rendertest {
namespace {

// Function-local, so that installing from another file's static set-up works.
std::string& Folder() {
    static std::string folder;
    return folder;
}

void* OpenShader(const char* name, const char* extension, int* size) {
    // Accepts the extension with or without its dot.
    if (extension[0] == '.') ++extension;
    if (strcasecmp(extension, "shd") != 0) return nullptr;
    std::string key = name;
    // Lookups use the lower-case name, so override keys and file names must be lower-case to be
    // found.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text;
    if (auto found = ShaderOverrides().find(key); found != ShaderOverrides().end()) {
        text = found->second;
    } else {
        std::ifstream file(Folder() + "/" + key + ".shd", std::ios::binary);
        if (!file) return nullptr;
        std::ostringstream bytes;
        bytes << file.rdbuf();
        text = bytes.str();
    }
    // The extra byte holds the closing NUL. It also makes an empty shader a valid block with size
    // 0, distinct from a missing one.
    char* data = static_cast<char*>(std::malloc(text.size() + 1));
    if (data == nullptr) return nullptr;
    std::memcpy(data, text.data(), text.size() + 1);
    *size = static_cast<int>(text.size());
    return data;
}

void CloseShader(void* data) { std::free(data); }

void RecordMessage(const char* caption, const char* text) { RecordedMessages().push_back({caption, text}); }

}  // namespace

void InstallShaderFolder(const std::string& folder) {
    Folder() = folder;
    VeyResourceOpenHook = &OpenShader;
    VeyResourceCloseHook = &CloseShader;
}

void RemoveShaderFolder() {
    VeyResourceOpenHook = nullptr;
    VeyResourceCloseHook = nullptr;
    ShaderOverrides().clear();
}

std::map<std::string, std::string>& ShaderOverrides() {
    static std::map<std::string, std::string> overrides;
    return overrides;
}

void RecordEngineMessages() { VeyHooks().messageBox = &RecordMessage; }

std::vector<RecordedMessage>& RecordedMessages() {
    static std::vector<RecordedMessage> messages;
    return messages;
}

}  // namespace rendertest
