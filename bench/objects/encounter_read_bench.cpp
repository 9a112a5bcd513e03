// Reading an encounter of 50 creature entries, each loading its creature blueprint and
// recomputing its rating, beside loading and rating the same 50 blueprints alone: the
// ratio is the encounter's own cost.
#include <benchmark/benchmark.h>

#include <string>

#include "exobase/resgff.h"
#include "objects/creaturetemplate.h"
#include "objects/encounter.h"
#include "objects/ruletables.h"
#include "support/objectmodelfixture.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

using krtest::TwoDaText;

// Compares two ways to load and rate the same creatures: through TKREncounter::ReadGFF, and
// directly through TKRCreatureTemplate. The shared fixture saves the blueprints to a scratch
// folder, loads the rule tables behind g_pTwoDimArrays, and builds the encounter document in
// memory with one list element per blueprint. Both benchmarks report creatures per second, so
// their figures can be set side by side.
constexpr int kCreatures = 50;

// File names, tags, encounter references and direct loads all go through this function, which
// keeps them in step.
std::string CreatureName(int i) { return "kr_beast" + std::to_string(i); }

struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    TTwoDimArrays cache;
    CResGFF encounter;
    CResStruct top;

    void Write(const std::string& file, const std::string& text) {
        krtest::WriteBytesToFile(blueprints + "/" + file, {text.begin(), text.end()});
    }

    Fixture() {
        // The path has to be set before Write or SaveToFile uses it.
        blueprints = folder.MakeSubfolder("blueprints");
        Write("classes.2da", TwoDaText({"Label", "HitDie", "AttackBonusTable", "SavingThrowTable"},
                                       {{"Fighter", "10", "CLS_ATK_1", "cls_st_good"}}));
        Write("racialtypes.2da", TwoDaText({"Label", "CRModifier", "ConAdjust"}, {{"Beast", "1.0", "0"}}));
        Write("fractionalcr.2da", TwoDaText({"Label", "Min", "Denominator"}, {{"CR_1_2", "0.40", "2"}}));
        services.AddResourceFolder("BLUEPRINTS", blueprints);
        for (int i = 0; i < kCreatures; ++i) {
            TKRCreatureTemplate creature;
            creature.Classes[0].ClassId = 0;
            // Levels cycle from 1 to 10 while hit points keep rising: creature 23 has level 1 + 3
            // = 4 and 33 hit points.
            creature.Classes[0].Level = static_cast<uint16_t>(1 + i % 10);
            creature.HitPoints = static_cast<int16_t>(10 + i);
            creature.Tag = CExoString(CreatureName(i).c_str());
            creature.SaveToFile((blueprints + "/" + CreatureName(i) + ".utc").c_str());
        }
        // The blueprints are complete on disk by now, so this refresh lets the resource manager
        // find them by name.
        services.ResMan().RefreshResourceDirectory(CExoString("BLUEPRINTS:"));
        cache.LoadAll();
        g_pTwoDimArrays = &cache;

        encounter.CreateFile(&top, "UTE ", "V3.2");
        CResList list;
        encounter.AddList(&list, &top, "CreatureList");
        for (int i = 0; i < kCreatures; ++i) {
            CResStruct element;
            encounter.AddListElement(&element, &list, 0);
            encounter.SetResRef(&element, CResRef(CreatureName(i).c_str()), "ResRef");
            encounter.SetInt(&element, 0, "Appearance");
            // A fixed starting value, the same for each entry whatever the level of its blueprint.
            encounter.SetFloat(&element, 1.0f, "CR");
            encounter.SetByte(&element, 0, "SingleSpawn");
        }
    }

    std::string blueprints;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_EncounterRead(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    // One encounter object takes each read, so its construction is not timed.
    TKREncounter encounter;
    for (auto _ : state) {
        encounter.ReadGFF(fixture.encounter, fixture.top);
        benchmark::DoNotOptimize(encounter.CreatureList.data());
    }
    state.SetItemsProcessed(state.iterations() * kCreatures);
    // Reports the flag after the last read: a run labelled with missing blueprints has not done
    // the full loading work and should not be compared.
    state.SetLabel(encounter.AllCreaturesValid ? "all valid" : "missing blueprints");
}
BENCHMARK(BM_EncounterRead);

void BM_CreatureBlueprintsAlone(benchmark::State& state) {
    // Called for its side effects: this benchmark may run alone under a filter, and it needs the
    // registered folder and the global table cache.
    TheFixture();
    float rating = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kCreatures; ++i) {
            // A new template for each load keeps values of the previous creature out of the next
            // one, and its construction and destruction are part of the timing.
            TKRCreatureTemplate creature;
            creature.Load(CreatureName(i).c_str(), -1);
            // No output pointers are passed; the result is taken from the ChallengeRating member
            // instead.
            creature.ComputeChallengeRating(nullptr, nullptr, nullptr);
            rating += creature.ChallengeRating;
        }
        benchmark::DoNotOptimize(rating);
    }
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_CreatureBlueprintsAlone);

}  // namespace
