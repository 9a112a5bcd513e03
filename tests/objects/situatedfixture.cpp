/*
 * Builds the world the door, placeable and store tests run in, and takes it down again. SetUp
 * writes small rule tables to the override folder and then loads the placeables table from there
 * into the cache behind g_pTwoDimArrays. StartEngine is optional: it writes text models and a
 * chrome texture, then creates options, bridge and scene in that order. TearDown uses the bridge
 * to tell whether the engine was started and releases things in the opposite order, ending with a
 * check that no render resource is left open. The remaining functions report animations, file
 * bytes and field labels in a form tests can compare.
 */
#include "situatedfixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "exobase/c2da.h"
#include "services/krtoptions.h"
#include "support/mediabuilders.h"
#include "support/modelcleanup.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace krtest {

void SituatedTest::SetUp() {
    ItemTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it must be checked
    // before building on a half-made fixture.
    if (HasFatalFailure()) return;
    // Row order is the id: it must stay in step with FixtureDoorType. "d_missing" is never written
    // as a model, and the last name has 21 characters, more than the 16 a resref holds.
    WriteTable("doortypes", TwoDaText({"Label", "Model", "TemplateResRef", "VisibleModel"},
                                      {{"None", "", "", "0"},
                                       {"Wood", "d_wood", "kr_door_wood", "1"},
                                       {"Arch", "d_arch", "", "0"},
                                       {"Lost", "", "kr_door_lost", "1"},
                                       {"Gone", "d_missing", "", "1"},
                                       {"Long", "d_model_name_too_long", "", "1"}}));
    // Plank and Curtain differ in VisibleModel, so generic doors cover both the closed and the
    // open case; Blank has neither cell filled.
    WriteTable("genericdoors", TwoDaText({"Label", "ModelName", "VisibleModel"},
                                         {{"Plank", "g_plank", "1"}, {"Curtain", "g_curtain", "0"}, {"Blank", "", ""}}));
    // The order matches FixturePlaceable. Mirror and Shiny spell the reflection "default" and
    // "Default", and Missing names a model StartEngine doesn't write.
    WriteTable("placeables", TwoDaText({"Label", "ModelName", "Reflection"},
                                       {{"Stone", "p_stone", ""},
                                        {"Mirror", "p_mirror", "default"},
                                        {"Shiny", "p_shiny", "Default"},
                                        {"Nothing", "", ""},
                                        {"Missing", "p_missing", ""}}));
    WriteTable("portraits", TwoDaText({"Label", "BaseResRef"}, {{"None", ""}, {"Elf", "elf_"}, {"Dwarf", "dwarf_"}}));
    cache = std::make_unique<TTwoDimArrays>();
    // The table is read from the override folder, so this has to come after WriteTable.
    cache->PlaceablesTable = new C2DA(CResRef("placeables"));
    ASSERT_TRUE(cache->PlaceablesTable->Load());
    // The global only borrows the cache; the fixture keeps ownership and clears the pointer before
    // freeing it.
    g_pTwoDimArrays = cache.get();
}

void SituatedTest::TearDown() {
    // Without StartEngine there is no bridge, and none of the engine state below exists.
    if (bridge) {
        // Deleting the last entry shortens the registry, which is what ends the loop. Gobs held by
        // a test's own locals are already gone, since the test body has ended.
        List<Gob*>& objects = GobRegistry::Objects();
        while (objects.count > 0) delete objects[objects.count - 1];
        scene.reset();
        // Cached models go after the gobs that show them and before the bridge that serves their
        // resources.
        FreeAllCachedModels();
        bridge.reset();
        KRTOptions = nullptr;
        options.reset();
        // A resource still open here means something in the test leaked, even if its own
        // expectations passed.
        EXPECT_EQ(VeyResourceOpenCount(), 0);
    }
    g_pTwoDimArrays = nullptr;
    cache.reset();
    ItemTest::TearDown();
}

void SituatedTest::StartEngine() {
    const std::vector<std::string> door = {"opened1", "opened2", "closed", "trans"};
    const std::vector<std::string> placeable = {"default", "open", "close", "on", "off", "dead"};
    // Only rows meant to build get a model; leaving the others out is what makes BuildModel fail
    // for them.
    for (const char* name : {"d_wood", "d_arch", "g_plank", "g_curtain"}) WriteModel(name, door);
    for (const char* name : {"p_stone", "p_mirror", "p_shiny"}) WriteModel(name, placeable);
    // The marker a store is shown with; the empty list makes a model without animations.
    WriteModel("gi_waypoint", {});
    support::TgaSpec chrome;
    chrome.width = chrome.height = 2;
    // 2 x 2 pixels of three bytes each make 12.
    chrome.pixels.assign(12, 200);
    const std::vector<uint8_t> tga = support::BuildTga(chrome);
    WriteOverrideFile("chrome1.tga", std::string(tga.begin(), tga.end()));
    options = std::make_unique<TKRTOptions>();
    // The global is set before the bridge and the scene are made, so they find the options in
    // place.
    KRTOptions = options.get();
    bridge = std::make_unique<CVeyraInterface>();
    scene = std::make_unique<Scene>("situated");
}

void SituatedTest::WriteItemBlueprint(const char* name) {
    BlueprintBuilder builder("UTI ");
    // The base item is an INT field, set on the GFF directly and not through the builder's chained
    // helpers.
    builder.Gff().SetInt(&builder.Top(), kRing, "BaseItem");
    builder.String("Tag", name);
    WriteBlueprint(builder, name, 2025);
}

// The model is a root dummy with one triangle below it. Each animation repeats only the root node
// and names it as animroot, so the names must agree throughout the text.
void SituatedTest::WriteModel(const std::string& name, const std::vector<std::string>& animations) {
    std::string text = "newmodel " + name + "\nbeginmodelgeom " + name + "\nnode dummy " + name +
                       "\n  parent NULL\nendnode\nnode trimesh " + name + "_mesh\n  parent " + name +
                       "\n  bitmap kr_none\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n"
                       "  faces 1\n    0 1 2 1 0 0 0 0\nendnode\nendmodelgeom " +
                       name + "\n";
    // One second each, so that "off" at speed 4 ends well within two seconds.
    for (const std::string& animation : animations)
        text += "newanim " + animation + " " + name + "\n  length 1\n  transtime 0\n  animroot " + name +
                "\n  node dummy " + name + "\n    parent NULL\n  endnode\ndoneanim " + animation + " " + name + "\n";
    text += "donemodel " + name + "\n";
    WriteOverrideFile(name + ".mdl", text);
}

void SituatedTest::RecordStarts(Gob* object) {
    // The callback keeps the address of this vector, so the fixture must outlive the object's
    // events; clearing it drops what an earlier recording left.
    started.clear();
    object->RegisterCallback(
        [](CVeyObject*, const char* event, void* data) {
            const std::string name = event ? event : "";
            // Events other than starts are ignored. The five letters of the prefix are cut off, so
            // "startclosed" is kept as "closed".
            if (name.rfind("start", 0) == 0) static_cast<std::vector<std::string>*>(data)->push_back(name.substr(5));
        },
        "", &started);
}

std::string SituatedTest::NewestAnimation(Gob* object) {
    const std::vector<std::string> names = Animations(object);
    return names.empty() ? std::string() : names.front();
}

std::vector<std::string> SituatedTest::Animations(Gob* object) {
    std::vector<std::string> names;
    if (!object) return names;
    for (int i = 0; i < object->animRuns.count; ++i) {
        const AnimRun* run = object->animRuns[i];
        // A run without an animation still adds "", so that positions in the result match those in
        // animRuns.
        names.emplace_back(run && run->animation ? run->animation->name : "");
    }
    return names;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed write gives "", never the content of an older file at that path.
std::string BytesOf(CResGFF& gff, const std::string& path) {
    if (!gff.WriteFile(path.c_str())) return std::string();
    return ReadFileBytes(path);
}

std::vector<std::string> FieldLabels(CResGFF& gff, const CResStruct& structure) {
    std::vector<std::string> labels;
    const uint32_t count = gff.GetFieldCount(&structure);
    for (uint32_t i = 0; i < count; ++i) {
        const char* label = gff.GetFieldLabel(&structure, i);
        // A missing label becomes "", keeping the count and order of the fields.
        labels.emplace_back(label ? label : "");
    }
    return labels;
}

}  // namespace krtest
