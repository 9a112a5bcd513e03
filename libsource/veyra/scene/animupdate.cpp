// The per-frame step of an object: behaviour, look-at, the advance of every
// running animation with its fades and events, and the part-tree walk that
// evaluates the animation's controllers into the parts.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/animation_internal.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/keyeval_internal.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/vertexprimitive.h"
#include "veyra/scene/wind.h"

using namespace animation_internal;

// Advances an object's runs once per frame and blends their poses into its parts. Gob::Update
// walks the run list from back to front, so later plain runs and overlays are laid over earlier
// ones; for each run it settles time and weight, walks the part tree beside the node tree, then
// fires the events passed. The scale, the key report and the innermost guard are globals set
// around that walk. Callbacks can delete the object or its runs, so liveness is tested again after
// they fire.
float CurrentAnimationScale = 1.0f;

namespace {

constexpr int kMaxWalkDepth = 1000;
constexpr int kWriteLock = 1;

int g_walkDepth = 0;
WalkGuard* g_innermostGuard = nullptr;

bool Alive(const SafePointer<CVeyObject>& object) { return static_cast<bool>(object); }

// Blends `count` floats of a dynamic buffer toward the samples k and k + 1.
void BlendSamples(int buffer, const float* samples, int sampleCount, int components, int vertexCount, int k,
                  float fraction, bool interpolate, float weight) {
    // The samples of one vertex lie together: with 4 samples of 3 components, sample 1 of vertex 2
    // starts at float (2 * 4 + 1) * 3 = 27. When interpolating, k + 1 must be a valid sample too.
    if (buffer == -1 || samples == nullptr || sampleCount <= 0 || vertexCount <= 0) return;
    // The size is computed in 64 bits so that large meshes do not overflow, and a buffer too small
    // for it is left untouched.
    const int64_t needed = static_cast<int64_t>(vertexCount) * components * static_cast<int64_t>(sizeof(float));
    if (veyBufferGetSize(buffer) < needed) return;
    auto* current = static_cast<float*>(veyBufferLock(buffer, 0, 0, kWriteLock));
    if (current == nullptr) return;
    for (int i = 0; i < vertexCount; ++i) {
        const float* first = samples + (static_cast<int64_t>(i) * sampleCount + k) * components;
        for (int c = 0; c < components; ++c) {
            float value = first[c];
            if (interpolate) value += (first[components + c] - first[c]) * fraction;
            float& out = current[static_cast<int64_t>(i) * components + c];
            // The buffer's present value is the base of the blend, so runs applied earlier show
            // through: from 2 toward 6 at weight 0.25 gives 3, and weight 0 changes nothing.
            out += (value - out) * weight;
        }
    }
    veyBufferUnlock(buffer);
}

// The animated mesh's vertices and texture coordinates at the time.
void AnimateMeshSamples(MdlNodeAnimMesh* mesh, Part* part, float time, float weight) {
    PartTriMesh* meshPart = part->AsTriMesh();
    if (meshPart == nullptr || meshPart->vertexPrimitive == nullptr) return;
    VertexPrimitiveAnim* primitive = meshPart->vertexPrimitive->AsAnim();
    if (primitive == nullptr) return;
    const float period = mesh->samplePeriod;
    int k = 0;
    float fraction = 0.0f;
    if (period != 0.0f) {
        // With a period of 0.1, time 0.25 gives 2.5 steps: k is 2 and the fraction 0.5. The range
        // test precedes the cast because converting a non-finite or oversized float to int is
        // undefined.
        const float steps = time / period;
        k = std::isfinite(steps) && std::fabs(steps) < 1e9f ? static_cast<int>(steps) : 0;
        fraction = steps - static_cast<float>(k);
    }
    auto play = [&](int buffer, const float* samples, int count, int components) {
        if (count <= 0) return;
        // Interpolation needs a following sample. With 5 samples, k from 0 to 3 blends toward the
        // next one, and from 4 on the last sample is held. Positions and texture coordinates share
        // k but have their own counts.
        if (k >= 0 && k < count - 1) {
            BlendSamples(buffer, samples, count, components, mesh->vertexCount, k, fraction, true, weight);
        } else {
            const int clamped = k < 0 ? 0 : count - 1;
            BlendSamples(buffer, samples, count, components, mesh->vertexCount, clamped, 0.0f, false, weight);
        }
    };
    play(primitive->positionBuffer, reinterpret_cast<const float*>(mesh->sampledVertices), mesh->vertexSampleCount, 3);
    play(primitive->texCoordBuffer, mesh->sampledTexCoords, mesh->texCoordSampleCount, 2);
}

// Every controller of the node, in order, into the part.
void AnimateControllers(MdlNode* node, Part* part, float fromTime, float toTime, float weight) {
    for (int i = 0; !WalkAborted() && i < node->controllers.count; ++i) {
        // The controller is copied because a key report can run callbacks that change or free the
        // node's list; the loop tests for an abort before it reads the node again.
        const NewController controller = node->controllers[i];
        ApplyController(controller, part, node, fromTime, toTime, weight);
        if (CurrentReport().run != nullptr) ReportControllerKeys(controller, part, node, fromTime, toTime);
    }
}

}  // namespace

namespace animation_internal {

// Guards form a stack through outer_, so they must end in the reverse order of their creation, as
// scoped locals do.
WalkGuard::WalkGuard(CVeyObject* object) : object_(object), outer_(g_innermostGuard) { g_innermostGuard = this; }
WalkGuard::~WalkGuard() { g_innermostGuard = outer_; }

bool WalkGuard::Aborted() const {
    // A callback in one object's walk may start the walk of another. The inner walk must stop as
    // well when an outer object is gone, hence the search through the whole chain.
    for (const WalkGuard* guard = this; guard != nullptr; guard = guard->outer_)
        if (!guard->object_) return true;
    return false;
}

bool WalkAborted() { return g_innermostGuard != nullptr && g_innermostGuard->Aborted(); }

void FireRunEvent(Gob* object, const char* prefix, const AnimRun* run) {
    // The name is put together before firing, "done" and "walk" giving "donewalk", because the
    // callback may free the run. The object may be gone on return, so callers must check it.
    const std::string event = std::string(prefix) + run->animation->name;
    object->FireEvent(event.c_str(), nullptr);
}

}  // namespace animation_internal

void AnimateNode(MdlNode* node, Part* part, float fromTime, float toTime, float weight) {
    if (node == nullptr || part == nullptr) return;
    // An installed step replaces everything below, including the mesh samples and the emitter's
    // reach.
    if (node->Animate != nullptr) {
        AnimateArguments arguments{fromTime, toTime, weight};
        node->Animate(node, part, &arguments);
        return;
    }
    if (MdlNodeAnimMesh* mesh = MdlNode::AsAnimMesh(node)) AnimateMeshSamples(mesh, part, toTime, weight);
    AnimateControllers(node, part, fromTime, toTime, weight);
    // The settings may have changed how far the particles fly. A key report
    // may have deleted the object, and the part with it.
    if (animation_internal::WalkAborted()) return;
    if (PartEmitter* emitter = part->AsEmitter()) emitter->ComputeReach();
}

void AnimatePartTree(Part* part, MdlNode* node, float fromTime, float toTime, float weight) {
    if (part == nullptr || node == nullptr) return;
    ++g_walkDepth;
    // A manually transformed part keeps its own state, but its children are still walked.
    if (part->manualTransform == 0) AnimateNode(node, part, fromTime, toTime, weight);
    if (!WalkAborted()) {
        PartLight* light = part->AsLight();
        if (light != nullptr && light->isDynamic == 0 && part->owner != nullptr)
            part->owner->FireEvent("AnimateStaticLight", light);
    }
    // Past the depth limit children are left as they are. The counter is shared by nested walks,
    // so each path must reach the decrement at the end.
    if (g_walkDepth < kMaxWalkDepth) {
        for (int i = 0; !WalkAborted() && i < part->children.count; ++i) {
            Part* child = part->children[i];
            const int n = node->children.count;
            for (int j = 0; j < n; ++j) {
                // The search starts at the child's own position, which hits at once when both
                // lists have the same order; for i = 2 of 3 nodes it tries 2, 0, 1. A child
                // without a matching node is skipped with its whole subtree, and with no nodes the
                // modulo is not reached.
                MdlNode* candidate = node->children[(i + j) % n];
                if (candidate->index == child->nodeIndex) {
                    AnimatePartTree(child, candidate, fromTime, toTime, weight);
                    break;
                }
            }
        }
    }
    --g_walkDepth;
}

void Gob::FireAnimationEvents(Gob* object, Animation* animation, float fromTime, float toTime, bool reverse) {
    if (object == nullptr || animation == nullptr) return;
    // Names first: a callback may release the model that holds the animation.
    std::vector<std::string> names;
    auto collect = [&](float from, float to) {
        const List<ModelEvent>& events = animation->events;
        if (!reverse) {
            // The interval excludes its start and includes its end, so an event on a frame
            // boundary fires in one frame only: a step from 1.9 to 2 fires an event at 2, and the
            // next step from 2 does not.
            for (int i = 0; i < events.count; ++i)
                if (from < events[i].time && events[i].time <= to) names.emplace_back(events[i].value);
        } else {
            for (int i = events.count - 1; i >= 0; --i)
                if (to <= events[i].time && events[i].time < from) names.emplace_back(events[i].value);
        }
    };
    // A forward step that ends before it began has wrapped. Going from 1.9 to 0.1 collects the
    // events after 1.9 first, then those up to 0.1. The reverse case mirrors this.
    if (!reverse && fromTime > toTime) {
        collect(fromTime, 1e9f);
        collect(-1e9f, toTime);
    } else if (reverse && fromTime < toTime) {
        collect(fromTime, -1e9f);
        collect(1e9f, toTime);
    } else {
        collect(fromTime, toTime);
    }
    SafePointer<CVeyObject> self(object);
    for (const std::string& name : names) {
        if (!Alive(self)) return;
        object->FireEvent(name.c_str(), nullptr);
    }
}

void Gob::Update(float seconds) {
    if (scene != nullptr) {
        // A second call within the same scene frame does nothing, so time is not advanced twice.
        // Without a scene there is no such check.
        if (scene->frameCounter == lastUpdateFrame) return;
        lastUpdateFrame = scene->frameCounter;
    }
    if (movementWind == 1 && scene != nullptr && scene->windManager != nullptr) {
        // The wind source receives the distance moved since the last update, for example 5 for a
        // move of (3, 4, 0), so this must come before previousPosition is overwritten.
        const Vector moved(position.x - previousPosition.x, position.y - previousPosition.y,
                           position.z - previousPosition.z);
        scene->windManager->AddPointSource(position.x, position.y, position.z, 1.0f, moved.Magnitude(),
                                           movementWindValue);
    }
    // Saved before the behaviour runs, so that a move made by the behaviour counts in the next
    // update's difference.
    previousPosition = position;
    previousOrientation = orientation;

    SafePointer<CVeyObject> self(this);
    if (behaviour != nullptr) {
        behaviour->Update(seconds);
        if (!Alive(self)) return;
    }
    if (scene != nullptr && !scene->AreEmitterUpdatesEnabled() && alwaysUpdate == 0) return;
    if (animationEnabled == 0) return;

    if (lookAt != nullptr) {
        if (lookAt->IsRunning()) lookAt->Update(seconds);
        if (!Alive(self)) return;
        if (lookAt != nullptr && !lookAt->IsRunning()) {
            AnimRun* run = lookAt->run;
            // The look-at owns its animation, so the runs that play it must leave the list before
            // the look-at is deleted. Its own run is spared in the loop because it is deleted once
            // below, listed or not.
            for (int i = animRuns.count - 1; i >= 0; --i) {
                AnimRun* listed = animRuns[i];
                if (listed->animation != lookAt->animation) continue;
                animRuns.RemoveAt(i);
                if (listed != run) delete listed;
            }
            lookAt->run = nullptr;
            delete run;
            delete lookAt;
            lookAt = nullptr;
        }
    }

    // Out of view the runs stand still: no time passes and no events fire, and they later resume
    // where they stopped.
    if (model != nullptr && inViewVolume == 0 && keepAnimating == 0 && (model->classification & 1) == 0) return;

    // A queued run at the very back has nothing left to wait for, as when it was queued on an idle
    // object, so it starts now.
    if (animRuns.count > 0 && (animRuns[animRuns.count - 1]->flags & AnimQueued) != 0) {
        AnimRun* last = animRuns[animRuns.count - 1];
        last->flags &= ~AnimQueued;
        FireRunEvent(this, "start", last);
        if (!Alive(self)) return;
    }

    for (int i = animRuns.count - 1; i >= 0 && Alive(self); --i) {
        // Callbacks may have shortened the list since the index was chosen.
        if (i >= animRuns.count) continue;
        AnimRun* run = animRuns[i];
        if ((run->flags & AnimQueued) != 0) continue;
        run->previousTime = run->time;
        run->time += seconds * run->speed;
        const float length = run->animation->length;
        // A callback may remove or delete the run; it is used only while still listed here.
        auto stillListed = [&]() { return Alive(self) && i < animRuns.count && animRuns[i] == run; };
        // An ended one-shot run fades out (over half its transition time) and does not fade in.
        bool fadingOut = false;
        if ((run->flags & AnimOnce) != 0) {
            // The flag was set in the previous update, so the final pose has been applied once
            // before the run is removed here.
            if (run->done != 0) {
                animRuns.RemoveAt(i);
                FireRunEvent(this, "done", run);
                DeleteRun(Alive(self) ? this : nullptr, run);
                continue;
            }
            // AnimFinish ends the run at its present time instead of waiting for the end of the
            // animation.
            bool ended = (run->flags & AnimFinish) != 0;
            if (run->time < 0.0f && run->speed <= 0.0f) {
                run->time = 0.0f;
                ended = true;
            } else if (run->time > length && run->speed >= 0.0f) {
                run->time = length;
                ended = true;
            }
            if (ended) {
                fadingOut = true;
                // The queued run starts as this one begins to fade, and the loop reaches it next,
                // within the same update.
                if (i >= 1 && (animRuns[i - 1]->flags & AnimQueued) != 0) {
                    AnimRun* queued = animRuns[i - 1];
                    queued->flags &= ~AnimQueued;
                    FireRunEvent(this, "start", queued);
                    if (!stillListed()) continue;
                }
                // With a transition of 0.5 s and frames of 0.05 s the weight falls by 0.2 a frame,
                // so the fade takes about 0.25 s. Without a transition, subtracting 2 ends it at
                // once.
                run->weight -= run->transitionTime <= 0.0f ? 2.0f : 2.0f * seconds / run->transitionTime;
                if (run->weight <= 0.0f) {
                    run->weight = 0.0f;
                    run->done = 1;
                    // Without a transition the last pose is still applied at full weight in this
                    // frame.
                    if (run->transitionTime == 0.0f) run->weight = 1.0f;
                }
            }
        } else if (run->time < 0.0f && run->speed <= 0.0f) {
            if ((run->flags & AnimLoopEvents) != 0) {
                FireRunEvent(this, "loop", run);
                if (!stillListed()) continue;
            }
            run->time += length;
            if (run->time < 0.0f) run->time = 0.0f;
        } else if (run->time > length && run->speed >= 0.0f) {
            if ((run->flags & AnimLoopEvents) != 0) {
                FireRunEvent(this, "loop", run);
                if (!stillListed()) continue;
            }
            // At length 2 a time of 2.1 becomes 0.1, and the smaller time tells
            // FireAnimationEvents of the wrap. Only one length is taken off: after a long frame, 5
            // becomes 3 and is held at 2.
            run->time -= length;
            if (run->time > length) run->time = length;
        }
        if (!fadingOut && run->done == 0 && run->weight < 1.0f) {
            run->weight += run->transitionTime <= 0.0f ? 1.0f : seconds / run->transitionTime;
            if (run->weight >= 1.0f) {
                run->weight = 1.0f;
                if ((run->flags & AnimOverlay) == 0) {
                    // At full weight a plain run covers those behind it, so they are deleted
                    // without a "done" event. An overlay leaves them in place. Removing from the
                    // back keeps index i valid.
                    while (animRuns.count > i + 1) {
                        AnimRun* behind = animRuns[animRuns.count - 1];
                        animRuns.RemoveAt(animRuns.count - 1);
                        DeleteRun(this, behind);
                    }
                }
            }
        }

        const bool reverse = run->speed < 0.0f;
        // These values are copied because a callback during the walk may delete the run, which is
        // not read again after it.
        Animation* animation = run->animation;
        const float fromTime = run->previousTime;
        const float toTime = run->time;
        CurrentAnimationScale = run->scale;
        if ((run->flags & AnimReportKeys) != 0) CurrentReport() = ReportState{run, reverse, length};
        {
            WalkGuard guard(this);
            AnimatePartTree(rootPart, animation->root, fromTime, toTime, run->weight);
        }
        // The globals are reset before the liveness test, so they do not outlast the walk even if
        // the object was deleted in it.
        CurrentReport() = ReportState{};
        CurrentAnimationScale = 1.0f;
        if (!Alive(self)) return;
        // Events come after the walk, so their callbacks see the parts already posed by this run.
        FireAnimationEvents(this, animation, fromTime, toTime, reverse);
    }
    if (!Alive(self) || rootPart == nullptr) return;
    rootPart->Simulate(seconds);
    // The counter cycles through 0 to 4, so the bounding sphere is refreshed on every fifth update
    // that gets this far.
    updateCounter = static_cast<int16_t>((updateCounter + 1) % 5);
    if (updateCounter == 0) UpdateBoundingSphere();
}
