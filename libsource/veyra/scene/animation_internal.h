#pragma once

// Shared pieces of animation playback: the run list helpers, the walk guard
// and the key reports.

#include <string>

#include "veylist/safepointer.h"
#include "veyra/scene/animation.h"

class CVeyObject;
struct Gob;
struct NewController;

namespace animation_internal {

// Fires `prefix` + the animation's name on the object.
void FireRunEvent(Gob* object, const char* prefix, const AnimRun* run);
// Deletes a run that is no longer listed; a look-at that drove it forgets it.
void DeleteRun(Gob* object, AnimRun* run);

// While one object's runs are applied, the callbacks fired inside the part
// walk may delete it; the walk stops as soon as they do.
class WalkGuard {
public:
    explicit WalkGuard(CVeyObject* object);
    ~WalkGuard();
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;
    // True when this guard's object or an outer one was deleted.
    bool Aborted() const;

private:
    SafePointer<CVeyObject> object_;
    WalkGuard* outer_;
};
bool WalkAborted();

// The run whose keys are reported while it is applied (null: none).
struct ReportState {
    AnimRun* run = nullptr;
    bool reverse = false;
    float length = 0.0f;
};
ReportState& CurrentReport();
void ReportControllerKeys(const NewController& controller, Part* part, MdlNode* node, float fromTime,
                          float toTime);

}  // namespace animation_internal
