/*
 * Decides whether a scene would look different in the next frame, walking down from scene to
 * object to animation and stopping at the first thing that moves. An object asks its look-at, then
 * its animation runs, then its part tree for emitters; a run is judged by comparing controller
 * keys through the node tree. Nothing is cached, so an answer holds only for the moment it was
 * asked.
 */
#include "veyra/scene/sceneanimates.h"

#include <cmath>

#include "veyra/model/modeldata.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// Part trees and node trees are shallow; the bound keeps a damaged one finite.
constexpr int kMaxDepth = 64;

// Compares the values of each later row with the first row, so a single key or equal keys count as
// still. With 3 values, 2 rows and dataIndex 10, plain rows start at 10 and 13 and end is 16;
// bezier rows start at 10 and 19 and end is 28.
bool ControllerMoves(const MdlNode* node, const NewController& controller) {
    if (controller.rowCount < 2) return false;
    const int values = controller.columns & 0x0F;
    // A bezier key carries its value and two handles.
    const int stride = values * ((controller.columns & kBezierColumnsBit) != 0 ? 3 : 1);
    if (values == 0) return false;
    const int first = controller.dataIndex;
    const int end = first + stride * controller.rowCount;
    // Rows that would run past the end of the node's data count as still, so the loop does not
    // read there.
    if (end > node->controllerData.count) return false;
    for (int row = 1; row < controller.rowCount; ++row)
        for (int k = 0; k < values; ++k)
            if (std::fabs(node->controllerData[first + row * stride + k] - node->controllerData[first + k]) > 1e-6f)
                return true;
    return false;
}

bool NodeMoves(const MdlNode* node, int depth) {
    if (node == nullptr || depth > kMaxDepth) return false;
    if (node->Is(kNodeEmitter)) return true;
    for (const NewController& controller : node->controllers)
        if (ControllerMoves(node, controller)) return true;
    for (const MdlNode* child : node->children)
        if (NodeMoves(child, depth + 1)) return true;
    return false;
}

bool PartEmits(Part* part, int depth) {
    if (part == nullptr || depth > kMaxDepth) return false;
    if (part->AsEmitter() != nullptr) return true;
    for (Part* child : part->children)
        if (PartEmits(child, depth + 1)) return true;
    return false;
}

}  // namespace

bool AnimationMoves(const Animation* animation) {
    return animation != nullptr && animation->length > 0.0f && NodeMoves(animation->root, 0);
}

bool ObjectAnimates(const Gob* object) {
    if (object == nullptr || object->animationEnabled == 0) return false;
    if (object->lookAt != nullptr && object->lookAt->IsRunning()) return true;
    for (const AnimRun* run : object->animRuns) {
        if (run == nullptr || run->animation == nullptr || run->speed == 0.0f) continue;
        // A one-shot run plays to its end (and fades out) whatever its keys hold.
        if ((run->flags & AnimOnce) != 0) {
            if (run->done == 0) return true;
            // A finished one-shot does not reach the key comparison below, even if its keys
            // differ.
            continue;
        }
        if (AnimationMoves(run->animation)) return true;
    }
    return PartEmits(object->rootPart, 0);
}

bool SceneAnimates(CVeyScene* scene) {
    auto* concrete = dynamic_cast<Scene*>(scene);
    if (concrete == nullptr) return false;
    // Highlighted objects pulse.
    if (concrete->HighlightObjects.count > 0) return true;
    // With emitter updates off only objects that always update move.
    const bool updates = concrete->AreEmitterUpdatesEnabled() != 0;
    for (const Gob* object : concrete->objects)
        if (object != nullptr && (updates || object->alwaysUpdate != 0) && ObjectAnimates(object)) return true;
    return false;
}
