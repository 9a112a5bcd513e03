// Text models: the input is served by the resource-open hook as "fuzzmodel.mdl" and read through
// the model cache (the model commands run as a console batch, node blocks straight from the
// stream), post-processed, then freed with everything it loaded.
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

std::string g_model;

void* OpenModel(const char* name, const char* extension, int* size) {
  if (extension[0] == '.') ++extension;
  if (strcasecmp(name, "fuzzmodel") != 0 || strcasecmp(extension, "mdl") != 0) return nullptr;
  void* data = std::malloc(g_model.size() + 1);
  std::memcpy(data, g_model.data(), g_model.size());
  *size = static_cast<int>(g_model.size());
  return data;
}

void CloseModel(void* data) { std::free(data); }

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
  g_model.assign(reinterpret_cast<const char*>(data), size);
  VeyResourceOpenHook = &OpenModel;
  VeyResourceCloseHook = &CloseModel;
  Model::FindOrLoad("fuzzmodel");
  FreeAllModels();
  VeyResourceOpenHook = nullptr;
  VeyResourceCloseHook = nullptr;
  return 0;
}
