// The scene's shadow-volume batch until the drawing passes provide it: no
// batch is ever open, so nothing is written.

#include <cstdint>

class Scene;

float* ShadowBatchVertices(Scene*) { return nullptr; }
uint16_t* ShadowBatchIndices(Scene*) { return nullptr; }
void ShadowBatchAddVertices(Scene*, int) {}
void ShadowBatchAddIndices(Scene*, int) {}
void ShadowBatchAddCount(Scene*, int) {}
bool ShadowBatchReserve(Scene*, int) { return false; }
