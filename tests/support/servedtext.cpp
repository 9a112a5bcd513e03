/*
 * Replaces the engine's resource open and close hooks so that requests are answered from strings
 * in memory. Constructors install the hooks and destructors undo that. The hooks are plain
 * function pointers without a context argument, so the text, the lookup and the hooks behind sit
 * in globals; each class therefore supports one live object at a time, and a ServeTextsInFront
 * must end before whatever it was put in front of.
 */
#include "support/servedtext.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "veyra/render/resourcestream.h"

namespace krtest {
namespace {

const std::string* g_served = nullptr;

void* Serve(const char*, const char*, int* size) {
    void* data = std::malloc(g_served->size());
    std::memcpy(data, g_served->data(), g_served->size());
    *size = static_cast<int>(g_served->size());
    return data;
}

void Close(void* data) { std::free(data); }

ServeTextsInFront::Lookup g_lookup = nullptr;
VeyResourceOpenHookFn g_behindOpen = nullptr;
VeyResourceCloseHookFn g_behindClose = nullptr;
std::vector<void*> g_copies;  // the copies made here; the hooks behind free their own

void* ServeInFront(const char* name, const char* extension, int* size) {
    const std::string* text = g_lookup(name);
    if (text == nullptr) return g_behindOpen != nullptr ? g_behindOpen(name, extension, size) : nullptr;
    void* data = std::malloc(text->size());
    std::memcpy(data, text->data(), text->size());
    *size = static_cast<int>(text->size());
    g_copies.push_back(data);
    return data;
}

// A pointer found in g_copies came from ServeInFront's malloc and is freed here; any other was
// opened by the hook behind, so its own close hook gets it.
void CloseInFront(void* data) {
    for (size_t i = 0; i < g_copies.size(); ++i)
        if (g_copies[i] == data) {
            g_copies.erase(g_copies.begin() + static_cast<long>(i));
            std::free(data);
            return;
        }
    if (g_behindClose != nullptr) g_behindClose(data);
}

}  // namespace

ServeOneText::ServeOneText(const std::string& text) {
    g_served = &text;
    VeyResourceOpenHook = &Serve;
    VeyResourceCloseHook = &Close;
}

ServeOneText::~ServeOneText() {
    VeyResourceOpenHook = nullptr;
    VeyResourceCloseHook = nullptr;
    g_served = nullptr;
}

ServeTextsInFront::ServeTextsInFront(Lookup lookup) {
    g_lookup = lookup;
    g_behindOpen = VeyResourceOpenHook;
    g_behindClose = VeyResourceCloseHook;
    VeyResourceOpenHook = &ServeInFront;
    VeyResourceCloseHook = &CloseInFront;
}

ServeTextsInFront::~ServeTextsInFront() {
    VeyResourceOpenHook = g_behindOpen;
    VeyResourceCloseHook = g_behindClose;
    g_lookup = nullptr;
}

}  // namespace krtest
