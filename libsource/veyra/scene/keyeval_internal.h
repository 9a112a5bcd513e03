#pragma once

// Key evaluation of node controllers: the key interval at a time and the
// value of a scalar, vector or orientation controller there.

#include "veyra/model/modeldata.h"

struct KeyInterval {
    int key = 0;            // the first key whose time is not below t; rowCount past the last
    float fraction = 1.0f;  // position between key - 1 and key
};

// False when the controller's keys do not lie inside the node's data.
bool ControllerKeysInRange(const NewController& controller, const MdlNode* node);
KeyInterval FindKeyInterval(const NewController& controller, float time, const MdlNode* node);
// Key k's time; the caller checks the range.
float ControllerKeyTime(const NewController& controller, const MdlNode* node, int key);
// Values a key carries (the low four bits of columns).
inline int ControllerValueCount(const NewController& controller) { return controller.columns & 0x0F; }

// Each writes the value at the time and returns 1, or 0 without writing when
// the controller does not hold 1, 3 or 4 values a key or its keys are broken.
int EvaluateScalarController(const NewController& controller, float time, const MdlNode* node, float* out);
// Position controllers are scaled by CurrentAnimationScale.
int EvaluateVectorController(const NewController& controller, float time, const MdlNode* node, Vector* out);
// Keys hold (x, y, z, w); the result is (w, x, y, z).
int EvaluateQuaternionController(const NewController& controller, float time, const MdlNode* node, Quaternion* out);

struct Part;

// Replaces the part's field at the controller's code by the blend of itself
// and the value at toTime; unknown codes and forms that do not fit change nothing.
void ApplyController(const NewController& controller, Part* part, MdlNode* node, float fromTime, float toTime,
                     float weight);
