// Model fuzzing shared by the text and compiled targets: the input is served by the
// resource-open hook as "<name>.mdl", read through the model cache, then freed with
// everything it loaded.
#pragma once

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"

namespace krfuzz {

inline std::string g_modelName;
inline std::string g_modelBytes;

inline void* OpenFuzzModel(const char* name, const char* extension, int* size) {
  if (extension[0] == '.') ++extension;
  if (strcasecmp(name, g_modelName.c_str()) != 0 || strcasecmp(extension, "mdl") != 0) return nullptr;
  void* data = std::malloc(g_modelBytes.size() + 1);
  std::memcpy(data, g_modelBytes.data(), g_modelBytes.size());
  *size = static_cast<int>(g_modelBytes.size());
  return data;
}

inline void CloseFuzzModel(void* data) { std::free(data); }

// Frees every cached model, users before the supermodels they hold.
inline void FreeAllModels() {
  for (;;) {
    const List<Model*>& cache = VeyModelCache();
    if (cache.count == 0) return;
    Model* unused = cache[cache.count - 1];
    for (Model* model : cache)
      if (model->useCount == 0) unused = model;
    MaxTree::Free(unused);
  }
}

inline void LoadAndFreeModel(const char* name, std::string bytes) {
  g_modelName = name;
  g_modelBytes = std::move(bytes);
  VeyResourceOpenHook = &OpenFuzzModel;
  VeyResourceCloseHook = &CloseFuzzModel;
  Model::FindOrLoad(name);
  FreeAllModels();
  VeyResourceOpenHook = nullptr;
  VeyResourceCloseHook = nullptr;
}

}  // namespace krfuzz
