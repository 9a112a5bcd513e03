// Where meshes meet shared materials: the two look-ups post-processing and
// the text reader need.

#include <strings.h>

#include "veyra/model/modellists_internal.h"

namespace model_internal {

// Shared materials are not linked into this library yet: every name reads as
// a material-less mesh, whose hint is 1.
int SharedMaterialRenderHint(const char* textureName) {
    (void)textureName;
    return 1;
}

int RenderHintFromWord(const char* word) {
    return word != nullptr && strcasecmp(word, "NormalAndSpecMapped") == 0 ? 2 : 1;
}

}  // namespace model_internal
