#pragma once

// Whether a scene shows anything that moves by itself, for a host that draws a frame only when
// something changed: a looping animation whose keys move a part, a one-shot animation still
// playing, a look-at turning a part, an emitter, or a pulsing highlight.

class CVeyScene;
struct Animation;
struct Gob;

// Whether playing the animation moves anything: a position, orientation or scale controller
// whose keys do not all hold the same values.
bool AnimationMoves(const Animation* animation);
bool ObjectAnimates(const Gob* object);
bool SceneAnimates(CVeyScene* scene);
