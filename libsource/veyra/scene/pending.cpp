// Scene operations that are not built yet: the emitter pass and the particle
// draw routines draw nothing, so that callers of the scene interface link.

#include "veyra/scene/animation.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"

void Scene::DrawEmitters() { }
void ForgetVisibleEmitter(PartEmitter* emitter) { VisibleEmitters.Remove(emitter); }
void BeginParticlePass() { }
void EndParticlePass() { }
void PartEmitter::DrawBillboards() { }
void PartEmitter::DrawLinked() { }
void PartEmitter::DrawMotionBlur() { }
void PartEmitter::DrawChunks() { }
void PartEmitter::AnimateFrames(float) { }
float PartEmitter::TileFade() { return 1.0f; }
float PartEmitter::ObjectAlpha() { return 1.0f; }
void LightningEmitter::Update(float) { }
void LightningEmitter::Subdivide(int, int, int, const Vector&, const Vector&, float) { }
