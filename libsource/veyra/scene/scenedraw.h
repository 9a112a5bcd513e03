#pragma once

// Program-wide values and helpers of the scene's drawing passes.

#include <cstdint>

#include "veylist/list.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

struct Gob;
struct Part;
struct PartEmitter;

// Darkness of a stencil shadow (0.5); the area's sun settings set it.
extern float ShadowOpacity;
// Static beam volumes are drawn while this is set (1).
extern int BeamsOn;
// Emitters and triggers are drawn while this is set (1).
extern int EmittersAndTriggersOn;
// "maxshadowdist": objects farther from the focus cast no shadow volumes (25.0).
extern float MaxShadowDistance;

// Whether stencil shadows are on (VeyShadowsOn / VeyShadowsOff).
bool StencilShadowsOn();
// The object order of the object passes: characters first, effects last, doors
// after other objects, otherwise the farther object first. A strict weak
// ordering: equal objects keep their list order under the stable sort.
bool VisibleObjectBefore(Gob* a, Gob* b);
void SortVisibleObjects(List<Gob*>* objects);
// The emitter order of the emitter pass: the one farther from the camera (by
// its object's position, or its own without object) first; emitters of one
// object, or at one distance, by their nodes' render order, lower first. A
// strict weak ordering under a stable sort: equal keys keep their list order.
void SortEmittersByDistance(List<PartEmitter*>* emitters, const Vector& camera);
// Clears the stencil buffer to 127 (write mask 255).
void ResetStencil();

// The highlight quad buffer holds this many vertices (24 bytes each).
inline constexpr int kHighlightVertexCapacity = 1024;
// Writes the highlight quads of the part tree (three crossing quads per mesh
// that is not a skin) from `count` on; quads that would pass the capacity are
// left out. The camera position fades quads seen edge-on.
void DrawHighlightBoxes(Part* root, float objectScale, const Vector& position, const Quaternion& orientation,
                        const Vector& colour, float size, const Vector& cameraPosition, uint8_t* vertices,
                        int capacity, int* count);
