/*
 * Frees one model per pass, the last unused one or else the last entry, and reads the cache afresh
 * each time; the loop ends only when the count reaches 0.
 */
#include "support/modelcleanup.h"

#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"

namespace krtest {

void FreeAllCachedModels() {
    for (;;) {
        const List<Model*>& cache = VeyModelCache();
        if (cache.count == 0) return;
        Model* unused = nullptr;
        for (Model* model : cache)
            if (model->useCount == 0) unused = model;
        if (unused == nullptr) unused = cache[cache.count - 1];
        MaxTree::Free(unused);
    }
}

}  // namespace krtest
