// Challenge ratings per second of a creature blueprint with three classes of spells, feats,
// special abilities, two templates and fourteen equipped item blueprints, over fixture
// rule tables in a folder: each rating loads the equipped blueprints and the templates.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "creature/templatehitdice.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "support/objectmodelfixture.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

using krtest::TwoDaText;

// Times ComputeChallengeRating on one prepared creature. The fixture, built once, writes rule
// tables, template ini files and item blueprints to a scratch folder, registers that folder as
// TABLES, loads the cache and points g_pTwoDimArrays at it. Build then fills the creature with row
// numbers and resource names that match those files, so the two must change together. The timed
// loop rates that same creature again and again, and setup stays outside it.
constexpr int kEquippedItems = 14;

struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    TTwoDimArrays cache;
    TKRCreatureTemplate creature;

    void Write(const std::string& file, const std::string& text) {
        krtest::WriteBytesToFile(tables + "/" + file, {text.begin(), text.end()});
    }

    Fixture() {
        // Write puts this path in front of each file name, so it must be set before the first
        // call.
        tables = folder.MakeSubfolder("tables");
        // Each of these tables gets one row labelled with the table's own name, so that a file
        // exists under every name when LoadAll runs.
        for (const char* name : {"gender", "surfacemat", "visualeffects", "capart", "statescripts", "creaturesize",
                                 "metamagic", "skills", "placeables"})
            Write(std::string(name) + ".2da", TwoDaText({"Label"}, {{name}}));
        Write("appearance.2da", TwoDaText({"LABEL", "MOVERATE"}, {{"Man", "NORM"}}));
        Write("racialtypes.2da", TwoDaText({"Label", "CRModifier", "ConAdjust"}, {{"Human", "1.0", "0"}}));
        Write("classes.2da", TwoDaText({"Label", "HitDie", "AttackBonusTable", "SavingThrowTable"},
                                       {{"Fighter", "10", "CLS_ATK_1", "cls_st_good"},
                                        {"Bard", "6", "CLS_ATK_2", "cls_st_poor"},
                                        {"Cleric", "8", "CLS_ATK_2", "cls_st_poor"}}));
        std::vector<std::vector<std::string>> saves;
        // Integer division shapes the rows, the first being level 1: level 5 gives 2 + 5 / 2 = 4,
        // then 5 / 3 = 1 twice.
        for (int level = 1; level <= 20; ++level)
            saves.push_back({std::to_string(2 + level / 2), std::to_string(level / 3), std::to_string(level / 3)});
        Write("cls_st_good.2da", TwoDaText({"FortSave", "RefSave", "WillSave"}, saves));
        // The same rows under another column order: the high first value is WillSave here but
        // FortSave in cls_st_good, so level 5 has Will 4 and Fort 1.
        Write("cls_st_poor.2da", TwoDaText({"WillSave", "FortSave", "RefSave"}, saves));
        Write("creaturespeed.2da", TwoDaText({"Label", "WALKRATE", "2DAName"}, {{"Default", "2.00", "DEFAULT"},
                                                                                 {"Normal", "2.00", "NORM"}}));
        std::vector<std::vector<std::string>> spells, feats;
        for (int row = 0; row < 100; ++row) spells.push_back({"Spell" + std::to_string(row), std::to_string(row % 10)});
        // Rows divisible by 3 are worth 1 and the rest 0.2, so the 30 feats that Build adds are 10
        // of the first kind and 20 of the second.
        for (int row = 0; row < 100; ++row) feats.push_back({"Feat" + std::to_string(row), row % 3 ? "0.2" : "1"});
        Write("spells.2da", TwoDaText({"Label", "Innate"}, spells));
        Write("feat.2da", TwoDaText({"LABEL", "CRValue"}, feats));
        Write("fractionalcr.2da", TwoDaText({"Label", "Min", "Denominator"}, {{"CR_1_2", "0.40", "2"},
                                                                              {"CR_1_8", "0.00", "8"}}));
        Write("crtemplates.2da", TwoDaText({"NAME", "STRREF"}, {{"Ghostly", "1"}, {"Stoneborn", "2"}}));
        Write("tmlt_ghostly.ini", "[GHOSTLY]\nSTR=2\nNEWHD=12\nBONUSAC=2\n");
        Write("tmlt_stoneborn.ini", "[STONEBORN]\nCON=4\nNEWHD=10\n");
        services.AddResourceFolder("TABLES", tables);
        for (int i = 0; i < kEquippedItems; ++i) {
            krtest::BlueprintBuilder item("UTI ");
            item.Dword("Cost", static_cast<uint32_t>(1000 * (i + 1)));
            item.Write(("TABLES:kr_item" + std::to_string(i)).c_str(), 2025);
        }
        // The item blueprints were written after the folder was registered, so the directory is
        // read again before they are looked up by name.
        services.ResMan().RefreshResourceDirectory(CExoString("TABLES:"));
        cache.LoadAll();
        // The global keeps a bare pointer into this fixture, which must stay alive and in place
        // while ratings run; the static in TheFixture ensures that.
        g_pTwoDimArrays = &cache;
        InstallTemplateHitDieLookup();
        Build();
    }

    void Build() {
        const int classIds[3] = {0, 1, 2};
        for (int slot = 0; slot < 3; ++slot) {
            creature.Classes[slot].ClassId = classIds[slot];
            creature.Classes[slot].Level = 5;
            for (int level = 0; level < 10; ++level)
                for (int n = 0; n < 4; ++n) {
                    auto entry = std::make_unique<KRSpellEntry>();
                    // Four spells per level in each of three classes make 120 entries. The highest
                    // id is 9 * 10 + 3 = 93, inside the 100 rows of spells.2da.
                    entry->Spell = static_cast<uint16_t>(level * 10 + n);
                    creature.Classes[slot].SpellLists[level].push_back(std::move(entry));
                }
        }
        for (uint16_t feat = 0; feat < 30; ++feat) creature.Feats.push_back(feat);
        for (uint16_t spell = 0; spell < 8; ++spell) creature.SpecialAbilities.push_back({spell, 1, 5});
        // Rows of crtemplates.2da: 0 is Ghostly and 1 is Stoneborn, whose names also appear in the
        // ini file names.
        creature.Templates = {0, 1};
        creature.HitPoints = 120;
        creature.Str = creature.Dex = creature.Con = creature.Int = creature.Wis = creature.Cha = 14;
        // Row 1 of creaturespeed.2da, the one whose 2DAName is NORM, as in the MOVERATE of the
        // appearance row.
        creature.WalkRate = 1;
        for (int slot = 0; slot < kEquippedItems; ++slot) {
            auto entry = std::make_unique<KRInventoryObjectRef>();
            entry->ResRef = std::make_unique<CResRef>(("kr_item" + std::to_string(slot)).c_str());
            (*creature.Equipment)[static_cast<size_t>(slot)] = std::move(entry);
        }
    }

    std::string tables;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_ChallengeRating(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    float raw = 0.0f;
    CExoString detail, rating;
    for (auto _ : state) {
        fixture.creature.ComputeChallengeRating(&raw, &detail, &rating);
        benchmark::DoNotOptimize(raw);
    }
    state.SetItemsProcessed(state.iterations());
    // The label shows the rating text left by the last iteration, so a changed result is visible
    // beside the timing.
    state.SetLabel(std::string("rating ") + rating.Text());
}
BENCHMARK(BM_ChallengeRating);

}  // namespace
