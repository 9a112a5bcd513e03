// Part-based creature previews assembled per second (a body, eighteen part models, a head and
// a weapon in each hand, coloured and idling), beside the engine object of the same body
// model made alone: the cost of the assembly over one object.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/baseitems.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "services/krtoptions.h"
#include "support/objectmodelfixture.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

// Times the assembly of a creature preview from separate models against the creation of its body
// model alone. The fixture generates the models as text, the tables that name them and a blade
// blueprint, then loads the tables and sets up one creature that uses them all. The assembly
// benchmark checks a first build before timing, so an incomplete preview is reported as an error.
// File names, table rows and the creature's part numbers have to agree, because the models are
// found by name.
constexpr const char* kPartNames[19] = {"footr", "footl", "shinr", "shinl", "legl",   "legr",   "pelvis",
                                        "chest", "belt",  "neck",  "forer", "forel",  "bicepr", "bicepl",
                                        "shor",  "shol",  "handr", "handl", "robe"};
// Runs parallel to kPartNames: entry i is the body node paired with part i in the capart table.
// The legs at 4 and 5 come left first, while the other pairs come right first, so the order has to
// be kept in both lists.
constexpr const char* kNodeNames[19] = {"rfoot_g",  "lfoot_g",  "rshin_g", "lshin_g", "lthigh_g", "rthigh_g", "pelvis_g",
                                        "torso_g",  "belt_g",   "neck_g",  "rfarm_g", "lfarm_g",  "rbicep_g", "lbicep_g",
                                        "rshoul_g", "lshoul_g", "rhand_g", "lhand_g", "robe_g"};

void WriteText(const std::string& path, const std::string& text) {
    krtest::WriteBytesToFile(path, {text.begin(), text.end()});
}

// A model with a root dummy, one box-like mesh of two triangles and the dummies given.
std::string ModelText(const std::string& name, const std::vector<std::string>& nodes, bool animations) {
    // The mesh is a unit square cut along its diagonal from vertex 0 to 2: triangles 0 1 2 and 0 2
    // 3. Its bitmap has the same name as the model.
    std::string text = "newmodel " + name + "\nbeginmodelgeom " + name + "\nnode dummy " + name +
                       "\n  parent NULL\nendnode\nnode trimesh " + name + "_mesh\n  parent " + name + "\n  bitmap " +
                       name + "\n  verts 4\n    0 0 0\n    1 0 0\n    1 1 0\n    0 1 0\n  tverts 4\n    0 0 0\n"
                       "    1 0 0\n    1 1 0\n    0 1 0\n  faces 2\n    0 1 2 1 0 1 2 0\n    0 2 3 1 0 2 3 0\nendnode\n";
    // Each extra dummy hangs directly from the root and gives no position, so the hierarchy is
    // flat.
    for (const std::string& node : nodes) text += "node dummy " + node + "\n  parent " + name + "\nendnode\n";
    text += "endmodelgeom " + name + "\n";
    // Each animation lists just the root node, with no keys, so it plays for its length without
    // moving anything.
    if (animations)
        for (const char* animation : {"pause1", "cpause1"})
            text += std::string("newanim ") + animation + " " + name + "\n  length 2\n  animroot " + name +
                    "\n  node dummy " + name + "\n    parent NULL\n  endnode\ndoneanim " + animation + " " + name + "\n";
    return text + "donemodel " + name + "\n";
}

struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CKRBaseItemArray baseItems;
    TTwoDimArrays tables;
    TKRTOptions options;
    // Held by pointer so that it can be made late in the constructor, after the tables and options
    // are in place; a plain member would be built before the constructor body runs.
    std::unique_ptr<CVeyraInterface> bridge;
    TKRCreatureTemplate creature;

    Fixture() {
        const std::string dir = folder.MakeSubfolder("data");
        auto table = [&](const char* name, const std::vector<std::string>& columns,
                         const std::vector<std::vector<std::string>>& rows) {
            WriteText(dir + "/" + name + ".2da", krtest::TwoDaText(columns, rows));
        };
        table("appearance", {"LABEL", "RACE", "MODELTYPE", "MOVERATE", "ENVMAP", "HELMET_SCALE_M", "HELMET_SCALE_F",
                             "WEAPONSCALE", "WING_TAIL_SCALE"},
              {{"Human", "H", "P", "NORM", "default", "1", "1", "1", "1"}});
        table("gender", {"Label", "GENDER"}, {{"Male", "M"}, {"Female", "F"}});
        std::vector<std::vector<std::string>> parts;
        for (int i = 0; i < 19; ++i) parts.push_back({std::to_string(i), kPartNames[i], kNodeNames[i]});
        table("capart", {"NAME", "MDLNAME", "NODENAME"}, parts);
        table("wingmodel", {"LABEL", "MODEL", "ENVMAP"}, {{"None", "", ""}});
        table("tailmodel", {"LABEL", "MODEL", "ENVMAP"}, {{"None", "", ""}});
        table("baseitems", {"ModelType", "ItemClass", "WeaponType", "WeaponWield", "InvSlotWidth", "InvSlotHeight"},
              {{"0", "w_blade", "1", "1", "1", "3"}});
        for (const char* name : {"surfacemat", "visualeffects", "racialtypes", "statescripts", "classes",
                                 "creaturesize", "creaturespeed", "feat", "spells", "metamagic", "fractionalcr",
                                 "skills", "placeables"})
            table(name, {"Label"}, {{name}});

        std::vector<std::string> bodyNodes(std::begin(kNodeNames), std::end(kNodeNames));
        for (const char* node : {"head_g", "rhand", "lhand", "lforearm", "wings", "tail"}) bodyNodes.push_back(node);
        WriteText(dir + "/pmh0.mdl", ModelText("pmh0", bodyNodes, true));
        // Stops at 18, leaving out the robe at index 18, just as the BodyParts loop below does.
        // Part 0 becomes pmh0_footr001, where 001 corresponds to the part number 1 given to the
        // creature.
        for (int i = 0; i < 18; ++i) {
            const std::string name = std::string("pmh0_") + kPartNames[i] + "001";
            WriteText(dir + "/" + name + ".mdl", ModelText(name, {}, false));
        }
        WriteText(dir + "/pmh0_head001.mdl", ModelText("pmh0_head001", {}, false));
        // Joins the item class w_blade from the base item table with the blade's ModelPart1 value
        // 11, written with three digits.
        WriteText(dir + "/w_blade_011.mdl", ModelText("w_blade_011", {}, false));
        // The alias has to exist before the blade is written through the BENCHDATA: path. The
        // folder is registered as a resource folder afterwards, when the models, tables and blade
        // are all in it.
        services.AddFolderAlias("BENCHDATA", dir);
        krtest::BlueprintBuilder blade("UTI ");
        blade.Gff().SetInt(&blade.Top(), 0, "BaseItem");
        blade.Byte("ModelPart1", 11);
        blade.Write("BENCHDATA:kr_blade", 2025);
        services.AddResourceFolder("BENCHDATA", dir);

        baseItems.Load();
        g_pBaseItemArray = &baseItems;
        tables.LoadAll();
        g_pTwoDimArrays = &tables;
        KRTOptions = &options;
        bridge = std::make_unique<CVeyraInterface>();

        creature.SetAppearance(0);
        for (int i = 0; i < 18; ++i) creature.BodyParts[i] = 1;
        creature.AppearanceHead = 1;
        creature.Colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
        // Gives each colour channel its own value, counting up from 1.
        for (int i = 0; i < TKRCreature::kColorCount; ++i) creature.Colors[i] = static_cast<uint8_t>(i + 1);
        // Creates the slot list only if the creature does not have one yet, since the entries
        // below are assigned by index.
        if (!creature.Equipment) creature.Equipment = std::make_unique<InventoryEntryList>(TKRContainer::kEquipmentSlots);
        // The two hand slots. The entries name the blade by resource and carry no item instance,
        // so the weapon comes from the blueprint written above.
        for (size_t slot : {size_t{4}, size_t{5}}) {
            auto entry = std::make_unique<KRInventoryObjectRef>();
            entry->ResRef = std::make_unique<CResRef>("kr_blade");
            (*creature.Equipment)[slot] = std::move(entry);
        }
    }
};

// Never destroyed: the engine's model holders are statics made after the fixture, and
// would be gone before it at exit.
Fixture& TheFixture() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void BM_PartBasedCreatureAssembly(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    Gob* first = fixture.creature.BuildModel();
    // Nineteen attached models are the 18 parts and the head; the two children are the weapons.
    // The null test comes first, so the counts are read only from an existing object.
    if (!first || first->attachedModels.count != 19 || first->children.count != 2) {
        state.SkipWithError("the assembly is not complete");
        delete first;
        return;
    }
    delete first;
    for (auto _ : state) {
        Gob* gob = fixture.creature.BuildModel();
        benchmark::DoNotOptimize(gob);
        // Deleting is timed along with building, here and in the body benchmark alike, so the two
        // figures compare the same full cycle.
        delete gob;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartBasedCreatureAssembly)->Unit(benchmark::kMicrosecond);

void BM_BodyObjectAlone(benchmark::State& state) {
    // Needed for the registered model folder and the engine set-up; pmh0 is the body on which the
    // assembly above is built.
    TheFixture();
    for (auto _ : state) {
        Gob* gob = VeyObjectCreate("pmh0", nullptr, nullptr);
        benchmark::DoNotOptimize(gob);
        delete gob;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BodyObjectAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
