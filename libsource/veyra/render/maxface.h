#pragma once

// One triangle of a model mesh, 32 bytes, as the model reader stores it and the
// render layer's coloured-face draw reads it (vertex indices and surface id).

#include <cstdint>

#include "veymath/vector.h"

struct MaxFace {
    Vector normal;             // plane normal; the plane is normal . p + distance = 0
    float distance = 0.0f;
    int32_t surfaceId = 0;     // also the colour index of coloured-face draws
    int16_t adjacentFaces[3] = {-1, -1, -1};
    int16_t vertexIndices[3] = {0, 0, 0};
};
