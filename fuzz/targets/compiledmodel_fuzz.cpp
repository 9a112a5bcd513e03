// Compiled model images: the input, with its first byte set to 0 so that it is always taken as
// an image, is served by the resource-open hook as "fuzzimage.mdl" and read through the model
// cache (checked, then built with its buffers and flare textures), then freed with everything it
// loaded.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzsupport.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"

namespace {

std::string g_image;

void* OpenImage(const char* name, const char* extension, int* size) {
  if (extension[0] == '.') ++extension;
  if (strcasecmp(name, "fuzzimage") != 0 || strcasecmp(extension, "mdl") != 0) return nullptr;
  void* data = std::malloc(g_image.size() + 1);
  std::memcpy(data, g_image.data(), g_image.size());
  *size = static_cast<int>(g_image.size());
  return data;
}

void CloseImage(void* data) { std::free(data); }

// Frees every cached model, users before the supermodels they hold.
void FreeAllModels() {
  for (;;) {
    const List<Model*>& cache = VeyModelCache();
    if (cache.count == 0) return;
    Model* unused = cache[cache.count - 1];
    for (Model* model : cache)
      if (model->useCount == 0) unused = model;
    MaxTree::Free(unused);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  g_image.assign(reinterpret_cast<const char*>(data), size);
  if (!g_image.empty()) g_image[0] = '\0';
  VeyResourceOpenHook = &OpenImage;
  VeyResourceCloseHook = &CloseImage;
  Model::FindOrLoad("fuzzimage");
  FreeAllModels();
  VeyResourceOpenHook = nullptr;
  VeyResourceCloseHook = nullptr;
  return 0;
}
