// Key reports: while a run with AnimReportKeys is applied, every position and
// orientation key passed in the frame is reported to the object's callbacks.

#include "veyra/render/frameclock.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/animation_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/keyeval_internal.h"
#include "veyra/scene/part.h"

namespace animation_internal {

namespace {

// Returns the first match in the node's list, or null. The pointer leads into the node and lives
// no longer than it.
const NewController* FindController(const MdlNode* node, uint32_t type) {
    for (const NewController& controller : node->controllers)
        if (controller.type == type) return &controller;
    return nullptr;
}

// The first key whose time is not below t.
int FirstKeyAtOrAfter(const NewController& controller, const MdlNode* node, float t) {
    // When t lies past the last key the result is rowCount, which callers must not use as a key.
    int k = 0;
    while (k < controller.rowCount && ControllerKeyTime(controller, node, k) < t) ++k;
    return k;
}

// Fires one key with the value of the position and orientation at its time.
void ReportControllerKey(const NewController& controller, Gob* object, MdlNode* node, int key, float interval) {
    const float keyTime = ControllerKeyTime(controller, node, key);
    const bool isVector = controller.type == kControllerPosition;
    Vector position;
    Quaternion orientation;
    bool hasPosition = false, hasOrientation = false;
    // The key's own controller gives one half of the pose; the node's other movement controller,
    // if there is one, is interpolated at the same time to give the other half.
    if (isVector) {
        hasPosition = EvaluateVectorController(controller, keyTime, node, &position) != 0;
        if (const NewController* other = FindController(node, kControllerOrientation))
            hasOrientation = EvaluateQuaternionController(*other, keyTime, node, &orientation) != 0;
    } else {
        hasOrientation = EvaluateQuaternionController(controller, keyTime, node, &orientation) != 0;
        if (const NewController* other = FindController(node, kControllerPosition))
            hasPosition = EvaluateVectorController(*other, keyTime, node, &position) != 0;
    }
    AnimKeyReport report;
    report.interval = interval;
    // A missing half is passed as null. Both pointers lead to locals of this call, so a callback
    // must copy what it wants to keep.
    report.position = hasPosition ? &position : nullptr;
    report.orientation = hasOrientation ? &orientation : nullptr;
    report.isVector = isVector ? 1 : 0;
    report.keyTime = keyTime;
    object->FireEvent("ReportKey", &report);
}

}  // namespace

ReportState& CurrentReport() {
    // One state shared by all callers and handed out by reference, so what a caller stores here is
    // what ReportControllerKeys reads later.
    static ReportState state;
    return state;
}

void ReportControllerKeys(const NewController& controller, Part* part, MdlNode* node, float fromTime,
                          float toTime) {
    const ReportState& state = CurrentReport();
    Gob* object = part->owner;
    if (object == nullptr || state.reverse) return;
    // Only movement keys are reported: positions and orientations.
    const int values = ControllerValueCount(controller);
    const bool isVector = controller.type == kControllerPosition && values == 3;
    const bool isOrientation = controller.type == kControllerOrientation && values == 4;
    if ((!isVector && !isOrientation) || !ControllerKeysInRange(controller, node)) return;
    // Copied before the first callback, so a change to the shared state during the walk does not
    // shift the intervals.
    const float length = state.length;
    if (fromTime < 0.0f) fromTime = 0.0f;
    if (toTime > length) toTime = length;
    const int rows = controller.rowCount;
    // The keys passed are those from a up to but not including b, so a key exactly at toTime is
    // left for the next range that starts there.
    const int a = FirstKeyAtOrAfter(controller, node, fromTime);
    const int b = FirstKeyAtOrAfter(controller, node, toTime);
    float reported = 0.0f;
    // The node belongs to the model; a callback that deletes the object may free it.
    auto report = [&](int key, float interval) {
        // Counted before the event fires; the sum is needed for the remainder at the end.
        reported += interval;
        ReportControllerKey(controller, object, node, key, interval);
    };
    auto time = [&](int key) { return ControllerKeyTime(controller, node, key); };
    if (fromTime < toTime) {
        // The abort test comes first in the condition because time(k) reads the node. The first
        // interval runs from fromTime, later ones from the previous key: keys 0, 0.5, 1 and a
        // range 0.4 to 1 report only key 1, with interval 0.1.
        for (int k = a; !WalkAborted() && k < b; ++k) report(k, k == a ? time(k) - fromTime : time(k) - time(k - 1));
    } else {
        // The range wraps past the end. The gap is the stretch still to play after the last
        // reported key, or after fromTime if no key is left. With length 2, keys 0, 0.5, 1 and a
        // range 1.5 to 0.6, the gap is 0.5, so key 0 reports 0.5 and key 1 another 0.5.
        const float gap = a == rows ? length - fromTime : length - time(rows - 1);
        for (int k = a; !WalkAborted() && k < rows; ++k) report(k, k == a ? time(k) - fromTime : time(k) - time(k - 1));
        for (int k = 0; !WalkAborted() && k < b; ++k) report(k, k == 0 ? time(0) + gap : time(k) - time(k - 1));
    }
    if (WalkAborted()) return;
    AnimKeyReport rest;
    // A closing report without a pose carries the frame time that no key accounted for, so the
    // intervals of one call add up to VeyFrameTime.
    rest.interval = VeyFrameTime - reported;
    rest.isVector = isVector ? 1 : 0;
    object->FireEvent("ReportKey", &rest);
}

}  // namespace animation_internal
