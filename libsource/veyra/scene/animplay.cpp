// Starting, replacing, queueing, overlaying and stopping the runs of an
// object's animations.

#include <strings.h>

#include "veyra/model/modeldata.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/animation_internal.h"
#include "veyra/scene/gob.h"

using namespace animation_internal;

namespace {

// Starts, replays, queues and stops animation runs by name, keeping the run list in the order the
// per-frame update relies on: from the front overlays, then queued runs, then plain ones, the
// latest played of each kind first. PlayAnimation finds or creates a run, inserts it at its place
// and, for a plain run without AnimSync, drops the runs behind it. Events fired on the way may
// delete the object or change the list, so a run is unlisted before its "done" event and the
// object is checked afterwards.
constexpr float kStartOffset = 0.00001f;

bool SameName(const AnimRun* run, const char* name) { return strcasecmp(run->animation->name, name) == 0; }

// The first run from the front that is neither queued nor an overlay.
AnimRun* FindFirstPlainRun(Gob* object) {
    for (AnimRun* run : object->animRuns)
        if ((run->flags & (AnimQueued | AnimOverlay)) == 0) return run;
    return nullptr;
}

// The animation by name from the animation model, then the main model; `from`
// receives the model whose chain held it.
Animation* LookUp(Gob* object, const char* name, Model** from) {
    *from = object->animationModel != nullptr ? object->animationModel : object->model;
    if (object->animationModel != nullptr) {
        if (Animation* animation = Model::FindAnimation(object->animationModel, name)) return animation;
    }
    if (object->model != nullptr) {
        if (Animation* animation = Model::FindAnimation(object->model, name)) {
            *from = object->model;
            return animation;
        }
    }
    // On a miss `from` stays at the preferred model, and PlayAnimation goes on with it when it
    // reuses a run found as "current".
    return nullptr;
}

}  // namespace

namespace animation_internal {

void DeleteRun(Gob* object, AnimRun* run) {
    // The run must already be off the list. A null object means a callback deleted it, so there is
    // no look-at left to update.
    if (object != nullptr && object->lookAt != nullptr && object->lookAt->run == run) object->lookAt->run = nullptr;
    delete run;
}

}  // namespace animation_internal

int Gob::PlayAnimation(const char* name, float speed, int flags, float startTime) {
    if (name == nullptr || name[0] == '\0' || strcasecmp(name, "NULL") == 0) {
        while (animRuns.count > 0) {
            AnimRun* run = animRuns[animRuns.count - 1];
            animRuns.RemoveAt(animRuns.count - 1);
            DeleteRun(this, run);
        }
        return 1;
    }
    AnimRun* found = nullptr;
    if ((flags & AnimNoReuse) == 0) {
        // Among duplicates this takes the run farthest back, whereas GetAnimation returns the one
        // nearest the front.
        for (int i = animRuns.count - 1; i >= 0 && found == nullptr; --i)
            if (SameName(animRuns[i], name)) found = animRuns[i];
        if (found != nullptr && (flags & AnimFinish) != 0) {
            found->flags |= AnimFinish | AnimOnce;
            return 1;
        }
    }
    if (found == nullptr && strcasecmp(name, "current") == 0) found = FindFirstPlainRun(this);
    // A reused run keeps its time and weight; it is unlisted here and inserted again below at its
    // new place.
    if (found != nullptr) animRuns.Remove(found);
    if ((flags & AnimStop) != 0) {
        if (found == nullptr) return 0;
        SafePointer<CVeyObject> self(this);
        FireRunEvent(this, "done", found);
        DeleteRun(self ? this : nullptr, found);
        return 1;
    }

    Model* from = nullptr;
    Animation* animation = LookUp(this, name, &from);
    if (startTime < 0.0f) startTime = 0.0f;
    if (animation != nullptr && startTime > animation->length) startTime = animation->length;

    AnimRun* run = found;
    if (run == nullptr) {
        if (animation == nullptr) return 0;
        run = new AnimRun(animation);
        // The event test excludes the time a step starts from, so the small offset lets an event
        // at the very start fire: from -0.00001 an event at 0 counts, from 0 it would not. A
        // backward run of length 2 begins at 2.00001 unless a nonzero start time is given.
        if (speed == 0.0f)
            run->time = 0.0f;
        else if (speed < 0.0f)
            run->time = animation->length + kStartOffset;
        else
            run->time = -kStartOffset;
        if (startTime != 0.0f) run->time = startTime;
        if ((flags & AnimNoTransition) == 0) {
            run->weight = 0.0f;
            run->transitionTime = animation->transTime;
        }
    }
    run->scale = Model::GetInheritedAnimationScale(from, animation);
    run->done = 0;
    run->speed = speed * visualTransform[9];
    run->flags = flags;

    int at = 0;
    if ((flags & AnimOverlay) == 0) {
        // With the list [overlay, queued, plain], a plain run goes to index 2 and a queued one to
        // index 1.
        while (at < animRuns.count) {
            const int other = animRuns[at]->flags;
            if ((other & AnimOverlay) == 0 && ((flags & AnimQueued) != 0 || (other & AnimQueued) == 0)) break;
            ++at;
        }
    }
    animRuns.InsertAt(at, run);

    if ((flags & AnimSync) != 0 && at + 1 < animRuns.count) {
        run->time = animRuns[at + 1]->time;
        return 1;
    }
    if ((flags & (AnimOverlay | AnimQueued)) != 0) return 1;

    SafePointer<CVeyObject> self(this);
    // A "done" callback may play or stop animations, so the run's index is looked up afresh on
    // each pass.
    for (;;) {
        const int index = animRuns.IndexOf(run);
        if (index < 0 || index + 1 >= animRuns.count) break;
        AnimRun* behind = animRuns[index + 1];
        animRuns.RemoveAt(index + 1);
        FireRunEvent(this, "done", behind);
        DeleteRun(self ? this : nullptr, behind);
        if (!self) return 1;
    }
    if (animRuns.IndexOf(run) >= 0) FireRunEvent(this, "start", run);
    return 1;
}

AnimRun* Gob::GetAnimation(const char* name, float* time, float* length) {
    if (name != nullptr) {
        for (AnimRun* run : animRuns) {
            if (!SameName(run, name)) continue;
            if (time != nullptr) *time = run->time;
            if (length != nullptr) *length = run->animation->length;
            return run;
        }
    }
    Model* from = nullptr;
    Animation* animation = LookUp(this, name, &from);
    // A time of -1 tells the caller that the animation is not running; its length is still given
    // if a model has it.
    if (time != nullptr) *time = -1.0f;
    if (length != nullptr) *length = animation != nullptr ? animation->length : -1.0f;
    return nullptr;
}
