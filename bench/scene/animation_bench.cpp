// Gob::Update of a thousand objects playing a looping animation with a
// position and an orientation key list on each of four parts (objects per
// second), against the same objects with their animation disabled.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/servedtext.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

// Builds a small text model in memory, creates a crowd of objects from it and times stepping them
// by a sixtieth of a second. Both benchmarks go through Run, which constructs the Crowd before the
// timed loop, so model text, creation and the start of the animation stay out of the figures. The
// two crowds differ in a single DisableAnimation call. The model text has to be served before the
// first object is created by name, which the Crowd's initialiser order sees to.
constexpr int kObjects = 1000;
constexpr float kFrame = 1.0f / 60.0f;
const char* const kLimbs[] = {"body", "head", "arm", "leg"};

std::string WalkerModel() {
    std::string text = "newmodel benchwalker\nbeginmodelgeom benchwalker\nnode dummy benchwalker\n  parent NULL\nendnode\n";
    for (const char* limb : kLimbs)
        text += std::string("node dummy ") + limb + "\n  parent benchwalker\n  position 0 0 1\nendnode\n";
    text += "endmodelgeom benchwalker\nnewanim walk benchwalker\n  length 2\n  event 1 step\n"
            "  node dummy benchwalker\n    parent NULL\n  endnode\n";
    // The same name list drives the geometry and the animation, so the animated nodes match the
    // model's nodes by name.
    for (const char* limb : kLimbs) {
        text += std::string("  node dummy ") + limb + "\n    parent benchwalker\n";
        // Key rows are a time followed by the value. The first and last keys hold the same pose,
        // so the two-second loop closes without a jump.
        text += "    positionkey 3\n      0 0 0 1\n      1 0 1 1\n      2 0 0 1\n";
        text += "    orientationkey 3\n      0 1 0 0 0\n      1 1 0 0 0.5\n      2 1 0 0 0\n  endnode\n";
    }
    text += "doneanim walk benchwalker\ndonemodel benchwalker\n";
    return text;
}

// Built on the first call and kept until the process exits, so the reference stays good for both
// crowds.
const std::string& Served() {
    static const std::string text = WalkerModel();
    return text;
}

struct Crowd {
    explicit Crowd(bool animated) : served(Served()) {
        for (int i = 0; i < kObjects; ++i) {
            Gob* object = VeyObjectCreate("benchwalker", nullptr, nullptr);
            // The last argument runs from 0 to 1.9 and repeats after twenty objects, staying below
            // the walk's length of 2: object 25 gets 0.5.
            object->PlayAnimation("walk", 1.0f, 0, static_cast<float>(i % 20) * 0.1f);
            // Disabled only after the animation was started, so both crowds go through the same
            // set-up.
            if (!animated) object->DisableAnimation();
            objects.push_back(object);
        }
    }
    ~Crowd() {
        for (Gob* object : objects) delete object;
    }
    krtest::ServeOneText served;
    std::vector<Gob*> objects;
};

void Run(benchmark::State& state, bool animated) {
    Crowd crowd(animated);
    for (auto _ : state) {
        for (Gob* object : crowd.objects) object->Update(kFrame);
        // Makes the compiler treat the objects' memory as read, since the loop uses no result of
        // Update.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void GobUpdateAnimated(benchmark::State& state) { Run(state, true); }
BENCHMARK(GobUpdateAnimated)->Unit(benchmark::kMicrosecond);

void GobUpdateAnimationDisabled(benchmark::State& state) { Run(state, false); }
BENCHMARK(GobUpdateAnimationDisabled)->Unit(benchmark::kMicrosecond);

}  // namespace
