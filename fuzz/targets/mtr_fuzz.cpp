// Shared materials: the input is the MTR text of "fuzzmaterial", served by the resource-open hook
// and loaded as the engine loads a shared material (textures acquired; with both custom shaders
// named, the custom program built and the parameters' uniform locations looked up), then freed
// with its last user. The shaders "fuzzvs" and "fuzzfs" are served as small valid texts so that
// the program path runs; every other resource is missing. Needs a GL context (surfaceless EGL).
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzgl.h"
#include "fuzzsupport.h"
#include "veyra/render/material.h"
#include "veyra/render/resourcestream.h"

namespace {

std::string g_material;

const char kVertexShader[] =
    "attribute vec3 vPos;\nuniform mat4 m_mvp;\nuniform float fuzzScale;\n"
    "void main() { gl_Position = m_mvp * vec4(vPos * fuzzScale, 1.0); }\n";
const char kFragmentShader[] =
    "uniform vec4 fuzzTint;\nuniform int fuzzMode;\n"
    "void main() { gl_FragColor = fuzzMode == 1 ? fuzzTint : vec4(1.0); }\n";

void* Copy(const char* bytes, size_t size, int* sizeOut) {
  void* data = std::malloc(size + 1);
  if (data == nullptr) return nullptr;
  std::memcpy(data, bytes, size);
  static_cast<char*>(data)[size] = '\0';
  *sizeOut = static_cast<int>(size);
  return data;
}

void* OpenMaterialOrShader(const char* name, const char* extension, int* size) {
  if (extension[0] == '.') ++extension;
  if (strcasecmp(extension, "mtr") == 0 && strcasecmp(name, "fuzzmaterial") == 0)
    return Copy(g_material.data(), g_material.size(), size);
  if (strcasecmp(extension, "shd") == 0 && strcasecmp(name, "fuzzvs") == 0)
    return Copy(kVertexShader, sizeof kVertexShader - 1, size);
  if (strcasecmp(extension, "shd") == 0 && strcasecmp(name, "fuzzfs") == 0)
    return Copy(kFragmentShader, sizeof kFragmentShader - 1, size);
  return nullptr;
}

void CloseMaterialOrShader(void* data) { std::free(data); }

}  // namespace

// The GL context is made before the first input.
void krfuzz::SetUpTarget() { krfuzz::EnsureGLContext(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  if (!krfuzz::EnsureGLContext()) {
    std::fprintf(stderr, "mtr_fuzz: no GL context\n");
    std::abort();
  }
  g_material.assign(reinterpret_cast<const char*>(data), size);
  VeyResourceOpenHook = &OpenMaterialOrShader;
  VeyResourceCloseHook = &CloseMaterialOrShader;
  if (SharedMaterial* material = SharedMaterial::Get("fuzzmaterial")) {
    // A second request finds the loaded material; the one user then frees it.
    material->AddUser();
    if (SharedMaterial::Get("FUZZMATERIAL") != material) std::abort();
    SharedMaterial::DropUser(material);
  }
  VeyResourceOpenHook = nullptr;
  VeyResourceCloseHook = nullptr;
  if (SharedMaterial::Loaded().count != 0) std::abort();
  return 0;
}
