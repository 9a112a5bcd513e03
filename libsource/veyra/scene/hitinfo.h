#pragma once

// Hit records: a segment query's options and the answer the object, part and
// scene hit tests write into it.

#include <cstdint>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/vector.h"

class CVeyObject;

struct CHitInfo {
    CHitInfo(int queryMode, int queryMask, int queryBoxMode);
    ~CHitInfo() = default;
    CHitInfo(const CHitInfo&) = delete;
    CHitInfo& operator=(const CHitInfo&) = delete;

    // Stores the query, empties the exclusions, resets the switches and the result.
    int Set(int queryMode, int queryMask, int queryBoxMode);
    // Clears the result; the query is untouched.
    int Reset();

    int mode = 0;         // 0: static geometry and objects; else static geometry only
    int surfaceMask = 0;  // walk-mesh faces whose surface bit is clear are passed through
    List<CVeyObject*> excluded;
    int boxMode = 0;      // non-zero: mesh parts are tested as their boxes
    int kind = 0;         // 0 none, 1 static geometry, 2 object
    Vector hitPoint;
    Vector secondHitPoint;
    int hitSurfaceBit = 0;
    SafePointer<CVeyObject> hitObject;
    int faceNumber = -1;
    Vector hitNormal;
    char hitPartName[32] = {};  // a copy, so the record outlives the part
    int reserved[2] = {0, 0};
    int startInside = 0;  // set: a segment starting inside a box is no hit
    uint8_t skipCharacters = 0;
    uint8_t skipFaint = 1;
};

// All surface kinds but 30.
inline constexpr int kAllWalkSurfaces = static_cast<int>(0xBFFFFFFFu);

// The record used when a test is given none.
extern CHitInfo SharedHitInfo;
// Alpha at or below which objects are faint; doors are skipped from 1.0 up.
extern float FaintObjectThreshold;

// The surface bit of a walk-mesh face's surface id.
inline int SurfaceBit(int surfaceId) {
    return static_cast<int>(1u << (static_cast<unsigned>(surfaceId) % 32u));
}
