#pragma once

// Program-wide values of the scene settings and the frame passes.

#include "veylist/safepointer.h"
#include "veymath/vector.h"

class CVeyObject;

// The light colour at the focus taken by the last tile-scene render, and the
// object whose own lights that sample leaves out (set by GetObjectLightSample).
extern Vector FocusLightSample;
extern SafePointer<CVeyObject> LightSampleObject;
// Stored by the scene's shared-value setters; nothing reads them.
extern float SharedFloatValue;
extern int SharedIntValue;
