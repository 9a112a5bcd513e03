#include "support/servedtext.h"

#include <cstdlib>
#include <cstring>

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

}  // namespace krtest
