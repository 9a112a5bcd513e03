// Name lookups in the object registry among ten thousand objects, against
// std::map lookups of the same names (a case-insensitive order).

#include <benchmark/benchmark.h>
#include <strings.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

// Creates ten thousand named objects once and looks them up in turn, through the registry and
// through a map that refers to the same objects. Both benchmarks share one Objects instance and
// walk the same list of names, so they differ only in the lookup. Each name in the list belongs to
// a live object.
constexpr int kObjects = 10000;

struct IgnoringCase {
    // Names that differ only in case compare as equal, so the map treats them as one key.
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// 7919 shares no factor with 10000, so the numbers 0 to 9999 each come up once, in scattered
// order: 2 gives Creature_5838. The largest product, about 79 million, fits in an int.
std::string NameOf(int i) { return "Creature_" + std::to_string((i * 7919) % kObjects); }

struct Objects {
    Objects() {
        for (int i = 0; i < kObjects; ++i) {
            made.push_back(std::make_unique<Gob>(NameOf(i).c_str()));
            byName[made.back()->name] = made.back().get();
            // 31 shares no factor with 10000 either, so each name is listed once, but not in
            // creation order.
            names.push_back(NameOf((i * 31) % kObjects));
        }
    }
    // Growing the vector moves the pointers and not the objects, so the addresses kept in byName
    // stay valid.
    std::vector<std::unique_ptr<Gob>> made;
    std::map<std::string, Gob*, IgnoringCase> byName;
    std::vector<std::string> names;
};

// Built by whichever benchmark runs first and kept until the process exits.
Objects& Shared() {
    static Objects objects;
    return objects;
}

void RegistryFind(benchmark::State& state) {
    Objects& objects = Shared();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GobRegistry::Find(objects.names[i].c_str()));
        i = (i + 1) % objects.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RegistryFind);

void StdMapFind(benchmark::State& state) {
    Objects& objects = Shared();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(objects.byName.find(objects.names[i]));
        i = (i + 1) % objects.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StdMapFind);

}  // namespace
