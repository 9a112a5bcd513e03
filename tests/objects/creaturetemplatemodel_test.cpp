// Creature blueprint previews on the real engine over fixture rule tables and text models:
// whole models with their MODELTYPE attachments, part-based bodies named by the gender, race
// and phenotype rules with the chest armour's parts, robe, head or helmet, the colour table
// handed to every texture replacement, weapons, wings and tail, idling, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "creaturefixture.h"
#include "objects/creaturetemplate.h"
#include "objects/iteminstance.h"
#include "services/krtoptions.h"
#include "support/objects/previewengine.h"
#include "support/mediabuilders.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/texture.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

// The index is the part number used throughout: in BodyParts, in ArmorPartLabel and as the row of
// the capart table. This array and kNodeNames must keep the same order. Index 7, for example,
// pairs "chest" with "torso_g", which gives pmh0_chest001@torso_g in the expected lists.
constexpr const char* kPreviewPartNames[19] = {"footr", "footl", "shinr", "shinl", "legl",   "legr",   "pelvis",
                                        "chest", "belt",  "neck",  "forer", "forel",  "bicepr", "bicepl",
                                        "shor",  "shol",  "handr", "handl", "robe"};
constexpr const char* kNodeNames[19] = {"rfoot_g",  "lfoot_g",  "rshin_g", "lshin_g", "lthigh_g", "rthigh_g", "pelvis_g",
                                        "torso_g",  "belt_g",   "neck_g",  "rfarm_g", "lfarm_g",  "rbicep_g", "lbicep_g",
                                        "rshoul_g", "lshoul_g", "rhand_g", "lhand_g", "robe_g"};

// Appearance rows of the fixture.
enum PreviewAppearance : uint16_t {
    // Each value is the position of its row in the appearance table that SetUp writes, so a row
    // inserted there shifts all the values after it.
    kHumanRow = 0,     // H, P, ENVMAP default, helmet 1.25 / 0.75, weapons 1.5, wings and tail 2
    kRockRow = 1,      // c_rock, F, ENVMAP default, no scale cells
    kWyrmRow = 2,      // c_wyrm, FWT, no ENVMAP
    kMixedRow = 3,     // c_pf, PF
    kNoRaceRow = 4,    // no RACE
    kBaldRow = 5,      // H, P, no helmet scale cells
    kLampRow = 6,      // c_rock, L
    kLongRaceRow = 7,  // a RACE longer than a resref, F
    kWingedRow = 8,    // c_wyrm, W
    kTailedRow = 9,    // c_wyrm, T
    kElfRow = 10,      // E, P: no body model
    kStubRow = 11,     // c_rock, FWT: a model without wing and tail nodes
};

// Base item rows of the preview fixture.
enum PreviewBaseItem : int32_t {
    kBladeRow = 0,   // three parts, melee
    kBowRow = 1,     // simple, ranged
    kArmourRow = 2,  // armour
    kHelmRow = 3,    // coloured helmet
    kShieldRow = 4,  // simple, wielded 7
    kClawRow = 5,    // simple, melee, property column 13
};

// SetUp writes rule tables, text models, textures and item blueprints as resources, then starts
// the preview engine. A test fills a creature with MakeCreature and Equip, calls BuildModel, and
// reads the result back through Describe, Child, Rows and Texture. The file names written in SetUp
// decide which parts can appear, so the expected lists in the tests depend on them.
class CreaturePreviewTest : public krtest::CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before anything is built on top of it.
        if (HasFatalFailure()) return;
        // The two helmet scales of the Human row differ, 1.25 and 0.75, so that reading the column
        // of the wrong gender shows up. Empty cells are deliberate inputs too: an empty RACE must
        // give no object, and an empty helmet scale must read as 0.
        WriteTable("appearance",
                   krtest::TwoDaText({"LABEL", "RACE", "MODELTYPE", "MOVERATE", "ENVMAP", "HELMET_SCALE_M",
                                      "HELMET_SCALE_F", "WEAPONSCALE", "WING_TAIL_SCALE"},
                                     {{"Human", "H", "P", "NORM", "default", "1.25", "0.75", "1.5", "2"},
                                      {"Rock", "c_rock", "F", "NORM", "default", "", "", "", ""},
                                      {"Wyrm", "c_wyrm", "FWT", "NORM", "", "1", "1", "1", "1"},
                                      {"Mixed", "c_pf", "PF", "NORM", "", "1", "1", "1", "1"},
                                      {"NoRace", "", "P", "NORM", "", "1", "1", "1", "1"},
                                      {"Bald", "H", "P", "NORM", "", "", "", "1", "1"},
                                      {"Lamp", "c_rock", "L", "NORM", "", "1", "1", "1", "1"},
                                      {"Long", "c_far_too_long_model", "F", "NORM", "", "1", "1", "1", "1"},
                                      {"Winged", "c_wyrm", "W", "NORM", "", "1", "1", "1", "1"},
                                      {"Tailed", "c_wyrm", "T", "NORM", "", "1", "1", "1", "1"},
                                      {"Elf", "E", "P", "NORM", "", "1", "1", "1", "1"},
                                      {"Stub", "c_rock", "FWT", "NORM", "", "1", "1", "1", "1"}}));
        // The row is the creature's Gender value and the letter goes into the model name: gender 0
        // with RACE H and phenotype 0 gives "pmh0", gender 1 gives "pfh0".
        WriteTable("gender", krtest::TwoDaText({"Label", "GENDER"}, {{"Male", "M"}, {"Female", "F"}}));
        std::vector<std::vector<std::string>> parts;
        for (int i = 0; i < 19; ++i) parts.push_back({std::to_string(i), kPreviewPartNames[i], kNodeNames[i]});
        WriteTable("capart", krtest::TwoDaText({"NAME", "MDLNAME", "NODENAME"}, parts));
        // Row 1 has a model and its own environment map, row 2 a model without a map, and row 3
        // names a model for which no file is written below, so wings of that row have to be
        // dropped.
        WriteTable("wingmodel", krtest::TwoDaText({"LABEL", "MODEL", "ENVMAP"},
                                                  {{"None", "", ""}, {"Feather", "w_feather", "chrome1"},
                                                   {"Bare", "w_bare", ""}, {"Lost", "w_lost", ""}}));
        WriteTable("tailmodel", krtest::TwoDaText({"LABEL", "MODEL", "ENVMAP"},
                                                  {{"None", "", ""}, {"Scaled", "t_scaled", "chrome1"}}));
        // Row 3, the one kr_robed uses, hides the right foot with a 1 and leaves the chest visible
        // with a 0.
        WriteTable("parts_robe", krtest::TwoDaText({"COSTMODIFIER", "ACBONUS", "HIDEfootr", "HIDEchest"},
                                                   {{"0", "0", "", ""}, {"1", "0", "0", "0"}, {"1", "0", "0", "0"},
                                                    {"1", "0", "1", "0"}}));
        // One entry for each PreviewBaseItem value, filled by index. A new base item needs a
        // larger count here as well as a new enum value.
        std::vector<std::vector<std::string>> rows(6);
        // ModelType ItemClass DefaultModel RangedWeapon WeaponType WeaponWield PropColumn InvSlotWidth InvSlotHeight
        // RotateOnGround
        rows[kBladeRow] = {"2", "w_blade", "", "", "1", "1", "0", "1", "3", "1"};
        rows[kBowRow] = {"0", "w_bow", "", "1", "1", "1", "0", "1", "3", ""};
        rows[kArmourRow] = {"3", "aa", "", "", "", "", "6", "2", "3", ""};
        rows[kHelmRow] = {"1", "helm", "", "", "", "", "7", "2", "2", ""};
        rows[kShieldRow] = {"0", "it_shield", "", "", "", "7", "0", "2", "2", ""};
        rows[kClawRow] = {"0", "w_claw", "", "", "1", "1", "13", "1", "1", "2"};
        WriteTable("baseitems", krtest::TwoDaText({"ModelType", "ItemClass", "DefaultModel", "RangedWeapon",
                                                   "WeaponType", "WeaponWield", "PropColumn", "InvSlotWidth",
                                                   "InvSlotHeight", "RotateOnGround"},
                                                  rows));
        // baseItems is filled after its table has been written, so that it holds the rows above
        // when items are built.
        baseItems.Load();
        ReloadTables();

        // c_rock gets these nodes alone. Having no wings or tail node, it makes the Stub row,
        // which is FWT on this model, drop both attachments.
        const std::vector<std::string> handNodes = {"rhand", "lhand", "lforearm"};
        std::vector<std::string> bodyNodes(std::begin(kNodeNames), std::end(kNodeNames));
        for (const char* node : {"head_g", "rhand", "lhand", "lforearm", "wings", "tail"}) bodyNodes.push_back(node);
        // These are the only two part-based bodies. Other phenotypes must therefore fall back to
        // the body ending in 0, and race E finds no body at either phenotype.
        for (const char* body : {"pmh0", "pfh0"}) WriteModel(body, bodyNodes, true);
        WriteModel("c_rock", handNodes, true);
        WriteModel("c_wyrm", {"rhand", "lhand", "lforearm", "wings", "tail"}, true);
        WriteModel("c_pf", {"rhand", "lhand", "lforearm", "wings", "tail"}, true);
        // What is absent from this list matters as much as what is in it. With no pfh2_footr001,
        // for instance, a female of phenotype 2 shows a chest and a head but no foot, and with no
        // pmh1_head001 a male of phenotype 12 has no head.
        for (const char* name : {"pmh0_footr001", "pmh0_chest001", "pmh0_chest003", "pmh0_pelvis005", "pmh0_robe003",
                                 "pmh0_head001", "pfh2_chest001", "pfh2_head001", "pmh1_chest001", "pmh1_footr001",
                                 "pmh0_footr255", "helm_003", "w_blade_b_011", "w_blade_m_011", "w_blade_t_011",
                                 "w_blade_fxacid", "w_bow_011", "it_shield_011", "w_claw_011", "w_claw_fxacid",
                                 "w_feather", "w_bare", "t_scaled"})
            WriteModel(name, {}, false);
        // Layered textures: pmh1_footr001 has its own, pmh1_chest001 falls back to pmh0_chest001.
        for (const char* name : {"pmh0_chest001", "pmh1_footr001", "pmh0_head001"}) WritePlt(name);
        WriteOverrideFile("chrome1.tga", krtest::ChromeMapBytes());

        // Part number 11 becomes the three-digit suffix of the model names, so this blade asks for
        // w_blade_b_011, w_blade_m_011 and w_blade_t_011.
        WriteItem("kr_blade", kBladeRow, 11, true);
        WriteItem("kr_bow", kBowRow, 11, true);
        WriteItem("kr_shield", kShieldRow, 11, false);
        WriteItem("kr_claw", kClawRow, 11, true);
        WriteItem("kr_helm", kHelmRow, 3, false, {11, 12, 13, 14, 15, 16});
        // Part 9 asks for helm_009, which has no model file, while kr_helm with part 3 finds
        // helm_003.
        WriteItem("kr_nohelm", kHelmRow, 9, false, {11, 12, 13, 14, 15, 16});
        // 999 lies far beyond the six base item rows, so this item loads as a blueprint that has
        // no row to describe it.
        WriteItem("kr_norow", 999, 3, false);
        WriteArmour("kr_plain", {}, 0, {1, 2, 3, 4, 5, 6});
        // Traced against a creature with foot 1, chest 1 and pelvis 0: chest 3 and pelvis 5 are
        // above 2 and replace its own values, while foot 2 is not, so the creature keeps footr001.
        WriteArmour("kr_plate", {{7, 3}, {0, 2}, {6, 5}}, 0, {1, 2, 3, 4, 5, 6});
        WriteArmour("kr_robed", {{7, 3}}, 3, {1, 2, 3, 4, 5, 6});

        preview = std::make_unique<krtest::PreviewEngine>();
        // Points into the preview engine, so it is valid only while that engine exists.
        options = &preview->options;
    }
    void TearDown() override {
        // Torn down in the reverse order of SetUp: the engine finishes while the base fixture it
        // was started on is still up.
        preview->Finish();
        CreatureTest::TearDown();
    }

    // A model with a root dummy of its name, one triangle "<name>_mesh" textured "<name>",
    // dummies at the nodes and, when asked, the idle animations of five seconds.
    void WriteModel(const std::string& name, const std::vector<std::string>& nodes, bool animations) {
        // The mesh and its bitmap are both derived from the model name. Rows and Texture look the
        // mesh up as "<name>_mesh", so names must be unique among the models on one object, and
        // the suffix has to change in all three places together.
        std::string text = "newmodel " + name + "\nbeginmodelgeom " + name + "\nnode dummy " + name +
                           "\n  parent NULL\nendnode\nnode trimesh " + name + "_mesh\n  parent " + name + "\n  bitmap " +
                           name + "\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n  tverts 3\n    0 0 0\n    1 0 0\n"
                           "    0 1 0\n  faces 1\n    0 1 2 1 0 1 2 0\nendnode\n";
        // The dummies hang directly under the root and carry no position or turn of their own.
        for (const std::string& node : nodes) text += "node dummy " + node + "\n  parent " + name + "\nendnode\n";
        text += "endmodelgeom " + name + "\n";
        // Parts, weapons, wings and tails are written without animations, so a lookup of "cpause1"
        // on one of them finds nothing.
        if (animations)
            for (const char* animation : {"pause1", "cpause1"})
                text += std::string("newanim ") + animation + " " + name + "\n  length 5\n  animroot " + name +
                        "\n  node dummy " + name + "\n    parent NULL\n  endnode\ndoneanim " + animation + " " + name +
                        "\n";
        WriteOverrideFile(name + ".mdl", text + "donemodel " + name + "\n");
    }
    void WritePlt(const std::string& name) {
        support::PltSpec plt;
        plt.width = plt.height = 2;
        // Two bytes for each of the 2 x 2 pixels make 8. The content is irrelevant, since the
        // tests look at which texture was chosen and which rows it was given, not at pixels.
        plt.pixels.assign(8, 0);
        const std::vector<uint8_t> bytes = support::BuildPlt(plt);
        WriteOverrideFile(name + ".plt", std::string(bytes.begin(), bytes.end()));
    }
    // An item blueprint; `effect` gives it the acid visual effect property.
    void WriteItem(const char* name, int32_t baseItem, uint8_t part, bool effect, std::vector<uint8_t> colours = {}) {
        krtest::BlueprintBuilder builder("UTI ");
        builder.Gff().SetInt(&builder.Top(), baseItem, "BaseItem");
        // All three parts get the same number. Simple items and helmets show just one numbered
        // model, so the one value serves every model type written here.
        for (const char* label : {"ModelPart1", "ModelPart2", "ModelPart3"}) builder.Byte(label, part);
        const char* colourLabels[6] = {"Leather1Color", "Leather2Color", "Cloth1Color",
                                       "Cloth2Color",   "Metal1Color",   "Metal2Color"};
        // A shorter list writes fewer colour fields, and entries past the sixth are ignored
        // instead of running over the label array.
        for (size_t i = 0; i < colours.size() && i < 6; ++i) builder.Byte(colourLabels[i], colours[i]);
        CResList properties;
        // The list is written even when it stays empty; the effect flag decides only whether it
        // gets an element.
        builder.Gff().AddList(&properties, &builder.Top(), "PropertiesList");
        if (effect) {
            CResStruct property;
            builder.Gff().AddListElement(&property, &properties, 0);
            // Property 83 with subtype 0 is what leads to the "_fxacid" models that the weapon
            // tests look for.
            builder.Gff().SetWord(&property, 83, "PropertyName");
            builder.Gff().SetWord(&property, 0, "Subtype");
        }
        WriteBlueprint(builder, name, 2025);
    }
    // An armour with the given (part, number) pairs set, its robe part and colours.
    void WriteArmour(const char* name, const std::vector<std::pair<int, uint8_t>>& parts, uint8_t robe,
                     const std::vector<uint8_t>& colours) {
        krtest::BlueprintBuilder builder("UTI ");
        builder.Gff().SetInt(&builder.Top(), kArmourRow, "BaseItem");
        // ArmorPartLabel takes the same part index as kPreviewPartNames, so the pair {7, 3} sets
        // the chest to 3.
        for (const auto& [part, number] : parts) builder.Byte(ArmorPartLabel(part), number);
        // Index 18 is the robe, the last of the 19 parts. It is written for each armour, with 0
        // standing for no robe.
        builder.Byte(ArmorPartLabel(18), robe);
        const char* colourLabels[6] = {"Leather1Color", "Leather2Color", "Cloth1Color",
                                       "Cloth2Color",   "Metal1Color",   "Metal2Color"};
        for (size_t i = 0; i < colours.size() && i < 6; ++i) builder.Byte(colourLabels[i], colours[i]);
        CResList properties;
        builder.Gff().AddList(&properties, &builder.Top(), "PropertiesList");
        WriteBlueprint(builder, name, 2025);
    }

    // A part-based creature: foot 1, chest 1, head 1, the given colours; nothing equipped.
    static void MakeCreature(TKRCreatureTemplate& creature, uint16_t appearance, uint8_t gender = 0,
                             uint8_t phenotype = 0) {
        // The appearance has to be set first, because HasBodyParts depends on it. A creature
        // without body parts must not have BodyParts indexed, hence the check around those two
        // writes.
        creature.SetAppearance(appearance);
        creature.Gender = gender;
        creature.Phenotype = phenotype;
        if (creature.HasBodyParts()) {
            creature.BodyParts[0] = 1;
            creature.BodyParts[7] = 1;
        }
        creature.AppearanceHead = 1;
        // make_unique clears the array, so the colours after the first four are 0. The four values
        // all differ, which lets the colour test tell which one ended up in which entry.
        creature.Colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
        const uint8_t colours[4] = {2, 5, 7, 9};
        for (int i = 0; i < 4; ++i) creature.Colors[i] = colours[i];
    }
    static void Equip(TKRCreatureTemplate& creature, int slot, const char* resRef) {
        // The slot list is created on first use. Equipping a slot again replaces the entry, and
        // the old one is freed by its unique_ptr.
        if (!creature.Equipment) creature.Equipment = std::make_unique<InventoryEntryList>(TKRContainer::kEquipmentSlots);
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(resRef);
        (*creature.Equipment)[static_cast<size_t>(slot)] = std::move(entry);
    }

    // What is on the object: "model@node" for attached models, "+model@node" for attached
    // objects (with "~" when not set to die with the parent), each in attachment order.
    static std::vector<std::string> Describe(Gob* gob) {
        std::vector<std::string> found;
        for (int i = 0; i < gob->attachedModels.count; ++i) {
            // attachedParts runs parallel to attachedModels and holds the root part of each model.
            // The node it hangs from is that root's parent, and "?" stands for a missing one.
            Part* root = gob->attachedParts[i];
            found.push_back(std::string(gob->attachedModels[i]->name) + "@" +
                            (root && root->parent ? root->parent->GetName() : "?"));
        }
        for (int i = 0; i < gob->children.count; ++i) {
            Gob* child = gob->children[i];
            // A child may have no behaviour, or one that is not an attachment. Both give a null
            // here and show in the text as "?" and "~" instead of crashing the test.
            CVeyBehaviorAttach* attach = child->behaviour ? child->behaviour->AsAttach() : nullptr;
            found.push_back(std::string("+") + child->GetModelName() + "@" +
                            (attach && attach->attachPart ? attach->attachPart->GetName() : "?") +
                            (attach && attach->dieWithoutParent ? "" : "~"));
        }
        return found;
    }
    static Gob* Child(Gob* gob, const std::string& model) {
        // The first child of that model wins, and null means there is none, so callers test or
        // assert the result before using it.
        for (int i = 0; i < gob->children.count; ++i)
            if (model == gob->children[i]->GetModelName()) return gob->children[i];
        return nullptr;
    }
    // The colour rows and the layered texture handed to the mesh of an attached model.
    static std::vector<int> Rows(Gob* gob, const std::string& model) {
        std::vector<int> rows;
        // An empty vector is returned when the mesh or its material is missing, so comparing it
        // with an expected table fails cleanly.
        Part* part = gob->FindPart((model + "_mesh").c_str());
        PartTriMesh* mesh = part ? part->AsTriMesh() : nullptr;
        if (!mesh || !mesh->material) return rows;
        // The material keeps each row as a fraction of the palette, so it is multiplied back to a
        // row number. Rounding is needed because a product such as 260.9999 would otherwise be cut
        // to 260 instead of 261 (0x105).
        for (int i = 0; i < mesh->material->schemeValueCount; ++i)
            rows.push_back(static_cast<int>(std::lround(mesh->material->schemeValues[i] * Material::kSchemeRowsPerPalette)));
        return rows;
    }
    static std::string Texture(Gob* gob, const std::string& model) {
        Part* part = gob->FindPart((model + "_mesh").c_str());
        PartTriMesh* mesh = part ? part->AsTriMesh() : nullptr;
        // Each step may give null, and a break in the chain ends in an empty string, which differs
        // from the texture names the test expects.
        CVeyTexture* texture = mesh && mesh->material ? mesh->material->textures[0].Get() : nullptr;
        CVeyTextureBasic* data = texture ? texture->Resolve()->AsBasic() : nullptr;
        return data ? data->fileName : "";
    }

    std::unique_ptr<krtest::PreviewEngine> preview;
    TKRTOptions* options = nullptr;  // the preview engine's settings
};

TEST_F(CreaturePreviewTest, WholeModelsAttachByTheirModelTypeLetters) {
    struct Case {
        const char* name;
        uint16_t appearance;
        const char* model;  // null: no object
        std::vector<std::string> attached;
        float weaponScale;
        bool environment;  // "default" taken as the chrome map while the setting is on
    };
    // Every creature is given two weapons, wings and a tail, so an attachment missing from a row's
    // list was refused by the MODELTYPE letters, by a missing node or by having no body at all.
    // Wings and tail come after the weapons because the lists follow the order of attachment.
    const Case cases[] = {
        {"F: weapons only", kRockRow, "c_rock", {"+w_blade_b_011@rhand", "+w_claw_011@lhand"}, 1.0f, true},
        {"L: weapons only", kLampRow, "c_rock", {"+w_blade_b_011@rhand", "+w_claw_011@lhand"}, 1.0f, false},
        {"FWT: weapons, wings and tail", kWyrmRow, "c_wyrm",
         {"+w_blade_b_011@rhand", "+w_claw_011@lhand", "+w_feather@wings", "+t_scaled@tail"}, 1.0f, false},
        {"PF: a whole model with weapons, wings and tail", kMixedRow, "c_pf",
         {"+w_blade_b_011@rhand", "+w_claw_011@lhand", "+w_feather@wings", "+t_scaled@tail"}, 1.0f, false},
        {"wings and tail that cannot be attached are dropped", kStubRow, "c_rock",
         {"+w_blade_b_011@rhand", "+w_claw_011@lhand"}, 1.0f, false},
        {"W: wings only", kWingedRow, "c_wyrm", {"+w_feather@wings"}, 1.0f, false},
        {"T: tail only", kTailedRow, "c_wyrm", {"+t_scaled@tail"}, 1.0f, false},
        {"no RACE", kNoRaceRow, nullptr, {}, 1.0f, false},
        {"a RACE longer than a resref", kLongRaceRow, nullptr, {}, 1.0f, false},
        {"a row beyond the table", 300, nullptr, {}, 1.0f, false},
    };
    // The whole table runs twice. With the setting off, even the Rock row, the only one here that
    // expects a map, must have no environment texture.
    for (bool mapping : {true, false}) {
        options->UseEnvironmentMapping = mapping;
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (mapping ? "" : ", no environment mapping"));
            TKRCreatureTemplate creature;
            MakeCreature(creature, k.appearance);
            creature.Wings = 1;
            creature.Tail = 1;
            // Slot 4 is the right hand and slot 5 the left, which the expected rhand and lhand
            // nodes confirm.
            Equip(creature, 4, "kr_blade");
            Equip(creature, 5, "kr_claw");
            // BuildModel hands over a raw pointer that the caller owns, so it goes straight into a
            // unique_ptr.
            std::unique_ptr<Gob> gob(creature.BuildModel());
            ASSERT_EQ(gob != nullptr, k.model != nullptr);
            if (!gob) continue;
            EXPECT_STREQ(gob->GetModelName(), k.model);
            EXPECT_EQ(gob->GetUserTag(), 1);
            EXPECT_EQ(bool(gob->environmentTexture), k.environment && mapping);
            EXPECT_EQ(Describe(gob.get()), k.attached);
            // The wings-only and tail-only rows have no weapon, so the scale is checked only where
            // one was attached.
            if (Gob* weapon = Child(gob.get(), "w_blade_b_011")) {
                EXPECT_FLOAT_EQ(weapon->factors[0], k.weaponScale);
            }
            // The idle animations play on the body, and every object of the list (the body,
            // wings and tail, not the weapons) is advanced by 0.9 seconds once: the wings and
            // the tail do not advance the body again.
            float time = 0.0f, length = 0.0f;
            ASSERT_NE(gob->GetAnimation("cpause1", &time, &length), nullptr);
            // The body stands at 0.9 after one advance. If wings and tail advanced it as well, it
            // would stand at 2.7, still short of the five-second length, so the extra time cannot
            // be hidden by the animation wrapping round.
            EXPECT_NEAR(time, 0.9f, 1e-4f);
        }
    }
    // The bodies were destroyed at the end of each pass, so a count of 0 shows that their weapons,
    // wings and tails went with them.
    EXPECT_EQ(GobRegistry::Objects().count, 0);
}

TEST_F(CreaturePreviewTest, WeaponsWingsAndTailFollowTheirRules) {
    struct Case {
        const char* name;
        const char* right;
        const char* left;
        uint32_t wings;
        std::vector<std::string> attached;
        std::vector<std::string> effects;  // effect models on the weapons, right then left
    };
    // The bow and the claw carry the effect property in their blueprints just like the blade. An
    // empty effect list for them therefore comes from the ranged rule and the property column
    // rule, not from a property that is absent.
    const Case cases[] = {
        {"melee in the right hand carries its effect", "kr_blade", nullptr, 0, {"+w_blade_b_011@rhand"},
         {"w_blade_fxacid"}},
        {"a ranged weapon carries none", "kr_bow", nullptr, 0, {"+w_bow_011@rhand"}, {}},
        {"property column 13 carries none in the right hand", "kr_claw", nullptr, 0, {"+w_claw_011@rhand"}, {}},
        {"but does in the left", nullptr, "kr_claw", 0, {"+w_claw_011@lhand"}, {"w_claw_fxacid"}},
        {"wielded 7 goes on the forearm", nullptr, "kr_shield", 0, {"+it_shield_011@lforearm"}, {}},
        {"a missing blueprint adds nothing", "kr_gone", "kr_norow", 0, {}, {}},
        {"wings of the row beyond the table", nullptr, nullptr, 99, {}, {}},
        {"wings whose model is missing", nullptr, nullptr, 3, {}, {}},
        {"wings of row 0xFFFFFFFF", nullptr, nullptr, 0xFFFFFFFFu, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TKRCreatureTemplate creature;
        // This row is FWT and its model has all the nodes, so what is missing from a result is due
        // to the item or the wing row.
        MakeCreature(creature, kWyrmRow);
        creature.Wings = k.wings;
        if (k.right) Equip(creature, 4, k.right);
        if (k.left) Equip(creature, 5, k.left);
        std::unique_ptr<Gob> gob(creature.BuildModel());
        ASSERT_NE(gob, nullptr);
        EXPECT_EQ(Describe(gob.get()), k.attached);
        std::vector<std::string> effects;
        // Effect models are attached to the weapon object, not to the body, so they do not appear
        // in Describe and are collected one level down.
        for (int i = 0; i < gob->children.count; ++i)
            for (int m = 0; m < gob->children[i]->attachedModels.count; ++m)
                effects.emplace_back(gob->children[i]->attachedModels[m]->name);
        EXPECT_EQ(effects, k.effects);
    }
    EXPECT_EQ(GobRegistry::Objects().count, 0);

    // Wings and tail take their own environment map (or none) whatever the setting, and the
    // appearance's scale; the operations do nothing without a creature object.
    options->UseEnvironmentMapping = false;
    // The Human row asks for a wing and tail scale of 2 and has an ENVMAP of its own, which
    // separates the wings' values from those of the body.
    TKRCreatureTemplate creature;
    MakeCreature(creature, kHumanRow);
    creature.Wings = 1;
    creature.Tail = 1;
    std::unique_ptr<Gob> gob(creature.BuildModel());
    ASSERT_NE(gob, nullptr);
    Gob* wings = Child(gob.get(), "w_feather");
    ASSERT_NE(wings, nullptr);
    EXPECT_TRUE(bool(wings->environmentTexture));
    EXPECT_FLOAT_EQ(wings->factors[0], 2.0f);
    ASSERT_NE(Child(gob.get(), "t_scaled"), nullptr);
    creature.Wings = 2;
    // Building again gives a new object and leaves the first one alone; gob is used once more at
    // the end of this test.
    std::unique_ptr<Gob> bare(creature.BuildModel());
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(Child(bare.get(), "w_bare"), nullptr);
    EXPECT_FALSE(bool(Child(bare.get(), "w_bare")->environmentTexture));
    // The list collects the objects that are to be advanced when idling. It starts empty, so a
    // count of 0 after the null calls and 1 after the real one shows exactly what was added.
    List<CVeyObject*> list;
    creature.AttachWings(nullptr, &list);
    creature.AttachTail(nullptr, &list);
    creature.AttachWeapons(nullptr);
    EXPECT_EQ(list.count, 0);
    creature.AttachWings(gob.get(), &list);
    EXPECT_EQ(list.count, 1);
}

TEST_F(CreaturePreviewTest, WeaponsInTheHandsTakeTheHandsTurnNotTheirTurnOnTheGround) {
    // Both weapons lie turned on the ground: the blade about Y, the claw about X.
    ASSERT_FALSE(GroundRotation(kBladeRow) == Quaternion());
    // If either weapon had no ground turn, the comparisons below would pass even when that turn
    // was wrongly applied, so the test stops here in that case.
    ASSERT_FALSE(GroundRotation(kClawRow) == Quaternion());
    TKRCreatureTemplate creature;
    MakeCreature(creature, kWyrmRow);
    Equip(creature, 4, "kr_blade");
    Equip(creature, 5, "kr_claw");
    std::unique_ptr<Gob> gob(creature.BuildModel());
    ASSERT_NE(gob, nullptr);
    // q and -q are the same turn.
    auto expectSameTurn = [](const Quaternion& a, const Quaternion& b) {
        // For unit quaternions this product is the cosine of half the angle between the two turns,
        // so an absolute value of 1 means that they are the same.
        const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << a.w << " " << a.x << " " << a.y << " " << a.z;
    };
    auto expectHeld = [&](const char* weaponModel, const char* node) {
        SCOPED_TRACE(weaponModel);
        Gob* weapon = Child(gob.get(), weaponModel);
        // A failed ASSERT leaves this lambda only; the test itself goes on to the other hand.
        ASSERT_NE(weapon, nullptr);
        Vector handPosition;
        Quaternion handTurn;
        ASSERT_TRUE(gob->GetPartWorldTransform(node, &handPosition, &handTurn));
        // The local and the world turn are both compared with the hand's world turn, because an
        // attached weapon takes over the world values and does not keep a turn relative to the
        // hand.
        expectSameTurn(weapon->GetOrientation(), handTurn);
        expectSameTurn(weapon->GetWorldOrientation(), handTurn);
        EXPECT_EQ(weapon->GetWorldPosition(), handPosition);
    };
    expectHeld("w_blade_b_011", "rhand");
    expectHeld("w_claw_011", "lhand");
    // Moved and turned with the body, they follow the hands on their next update, as a frame
    // of the scene updates them.
    gob->SetPosition(Vector(4, 5, 0));
    // The turn about more than one axis gives the hands a new orientation, so a weapon that kept
    // its old one, or followed the position alone, would fail.
    gob->SetOrientation(EulerDegreesToQuaternion(90.0f, 30.0f, 0.0f));
    // No time passes in this update, so the weapons move because they follow the hands and not
    // because of an animation.
    for (int i = 0; i < gob->children.count; ++i) gob->children[i]->Update(0.0f);
    expectHeld("w_blade_b_011", "rhand");
    expectHeld("w_claw_011", "lhand");
}

TEST_F(CreaturePreviewTest, PartBasedBodiesFollowTheNameRules) {
    struct Case {
        const char* name;
        uint16_t appearance;
        uint8_t gender, phenotype;
        const char* chest;   // slot 1
        const char* helmet;  // slot 0
        const char* body;    // null: no object
        std::vector<std::string> attached;
        // Compared only when helm_003 is attached, so the 0 in the rows without a helmet is a
        // filler. In the Bald row it is the expected value.
        float helmetScale;
    };
    // Attached models come in part order, then the head: foot 0, pelvis 6, chest 7, head_g.
    // Helmets and robes are objects of their own and follow with a "+". The digit in a part name
    // comes from the phenotype even when the body fell back: phenotype 12 gives pmh1_chest001 on
    // the body pmh0.
    const Case cases[] = {
        {"own parts and head", kHumanRow, 0, 0, nullptr, nullptr, "pmh0",
         {"pmh0_footr001@rfoot_g", "pmh0_chest001@torso_g", "pmh0_head001@head_g"}, 0},
        {"an armour's parts above 2 win, 2 and below keep the creature's", kHumanRow, 0, 0, "kr_plate", nullptr, "pmh0",
         {"pmh0_footr001@rfoot_g", "pmh0_pelvis005@pelvis_g", "pmh0_chest003@torso_g", "pmh0_head001@head_g"}, 0},
        {"a robe hides the foot and hangs as its own object", kHumanRow, 0, 0, "kr_robed", nullptr, "pmh0",
         {"pmh0_chest003@torso_g", "pmh0_head001@head_g", "+pmh0_robe003@robe_g"}, 0},
        {"a male helmet instead of the head", kHumanRow, 0, 0, nullptr, "kr_helm", "pmh0",
         {"pmh0_footr001@rfoot_g", "pmh0_chest001@torso_g", "+helm_003@head_g"}, 1.25f},
        {"a female helmet", kHumanRow, 1, 2, nullptr, "kr_helm", "pfh0",
         {"pfh2_chest001@torso_g", "+helm_003@head_g"}, 0.75f},
        {"an empty helmet scale cell is 0", kBaldRow, 0, 0, nullptr, "kr_helm", "pmh0",
         {"pmh0_footr001@rfoot_g", "pmh0_chest001@torso_g", "+helm_003@head_g"}, 0.0f},
        {"a helmet whose model is missing leaves the rest", kHumanRow, 0, 0, nullptr, "kr_nohelm", "pmh0",
         {"pmh0_footr001@rfoot_g", "pmh0_chest001@torso_g"}, 0},
        {"a helmet without a base item row adds nothing", kHumanRow, 0, 0, nullptr, "kr_norow", "pmh0",
         {"pmh0_footr001@rfoot_g", "pmh0_chest001@torso_g"}, 0},
        {"phenotype 2 falls back to the body of 0 and keeps its part names", kHumanRow, 1, 2, nullptr, nullptr, "pfh0",
         {"pfh2_chest001@torso_g", "pfh2_head001@head_g"}, 0},
        {"phenotype 12 names parts by its first digit", kHumanRow, 0, 12, nullptr, nullptr, "pmh0",
         {"pmh1_footr001@rfoot_g", "pmh1_chest001@torso_g"}, 0},
        {"no body model at either phenotype", kElfRow, 0, 0, nullptr, nullptr, nullptr, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TKRCreatureTemplate creature;
        MakeCreature(creature, k.appearance, k.gender, k.phenotype);
        if (k.chest) Equip(creature, 1, k.chest);
        if (k.helmet) Equip(creature, 0, k.helmet);
        std::unique_ptr<Gob> gob(creature.BuildModel());
        ASSERT_EQ(gob != nullptr, k.body != nullptr);
        if (!gob) continue;
        EXPECT_STREQ(gob->GetModelName(), k.body);
        // Expected for each part-based body here, including the Bald row, whose ENVMAP cell is
        // empty. Whole models differ: without an ENVMAP cell they get no environment texture.
        EXPECT_TRUE(bool(gob->environmentTexture));
        EXPECT_EQ(Describe(gob.get()), k.attached);
        if (Gob* helmet = Child(gob.get(), "helm_003")) {
            EXPECT_FLOAT_EQ(helmet->factors[0], k.helmetScale);
        }
        if (Gob* robe = Child(gob.get(), "pmh0_robe003")) {
            float time = 0.0f, length = 0.0f;
            EXPECT_EQ(robe->GetAnimation("cpause1", &time, &length), nullptr);  // the robe model has none
            // The body carries user tag 1; a robe hung on it as a separate object must not carry
            // it too.
            EXPECT_EQ(robe->GetUserTag(), 0);
        }
    }
    EXPECT_EQ(GobRegistry::Objects().count, 0);
}

TEST_F(CreaturePreviewTest, ColourTableAndTextureNamesOfEveryReplacement) {
    // Skin 2, hair 5, tattoos 7 and 9; the armour's leather 1, 2, cloth 3, 4, metal 5, 6; the
    // helmet's leather 11, 12, cloth 13, 14, metal 15, 16.
    const std::vector<int> own = {0x002, 0x105, 0x607, 0x609, 0, 0, 0, 0, 0, 0};
    // In each value the high byte is the palette and the low byte the colour. Metal 5 gives 0x205,
    // cloth 3 gives 0x403 and leather 1 gives 0x501. Skin and hair still come from the creature,
    // but entries 2 and 3, which hold the tattoos on an undressed body, now hold the armour's
    // metals.
    const std::vector<int> armour = {0x002, 0x105, 0x205, 0x206, 0x403, 0x404, 0x501, 0x502, 0, 0};
    // The same layout with the helmet's own colours: metal 15 is 0x20F, cloth 13 is 0x40D and
    // leather 11 is 0x50B.
    const std::vector<int> helmet = {0x002, 0x105, 0x20F, 0x210, 0x40D, 0x40E, 0x50B, 0x50C, 0, 0};

    TKRCreatureTemplate plain;
    MakeCreature(plain, kHumanRow);
    std::unique_ptr<Gob> gob(plain.BuildModel());
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(Rows(gob.get(), "pmh0_chest001"), own);
    EXPECT_EQ(Rows(gob.get(), "pmh0_head001"), own);

    TKRCreatureTemplate dressed;
    MakeCreature(dressed, kHumanRow);
    // kr_plain sets no part numbers, so the creature keeps its own foot and chest and only the
    // colours change. Wearing the helmet at the same time shows that neither item's colours spill
    // over to the other's models.
    Equip(dressed, 1, "kr_plain");
    Equip(dressed, 0, "kr_helm");
    std::unique_ptr<Gob> clothed(dressed.BuildModel());
    ASSERT_NE(clothed, nullptr);
    EXPECT_EQ(Rows(clothed.get(), "pmh0_chest001"), armour);
    EXPECT_EQ(Rows(clothed.get(), "pmh0_footr001"), armour);
    // The helmet is a separate object, so its mesh is looked up on the child and not on the body.
    Gob* helm = Child(clothed.get(), "helm_003");
    ASSERT_NE(helm, nullptr);
    EXPECT_EQ(Rows(helm, "helm_003"), helmet);

    // Texture names: the model's own when a layered texture of that name exists, else the
    // fourth character becomes '0'.
    TKRCreatureTemplate mounted;
    // Phenotype 1 makes the fourth character a 1. The foot has a layered texture of that name; the
    // chest does not, so pmh1_chest001 is drawn with pmh0_chest001.
    MakeCreature(mounted, kHumanRow, 0, 1);
    std::unique_ptr<Gob> rider(mounted.BuildModel());
    ASSERT_NE(rider, nullptr);
    EXPECT_STREQ(rider->GetModelName(), "pmh0");
    EXPECT_EQ(Texture(rider.get(), "pmh1_footr001"), "pmh1_footr001");
    EXPECT_EQ(Texture(rider.get(), "pmh1_chest001"), "pmh0_chest001");
}

TEST_F(CreaturePreviewTest, BadInputGivesSkippedPartsOrNoObject) {
    // Part values up to 255, phenotypes of any byte, a short "CAPART" table.
    TKRCreatureTemplate creature;
    // The body falls back to pmh0, but the parts keep a phenotype digit for which there are no
    // files. Even the ordinary chest 1 is therefore missing from the result, along with the foot
    // and head set to 255.
    MakeCreature(creature, kHumanRow, 0, 255);
    creature.BodyParts[0] = 255;
    creature.AppearanceHead = 255;
    // Both values are far beyond the tables and would be negative as signed 32-bit numbers, so a
    // bounds check made on a signed row alone would let them through.
    creature.Wings = 0xFFFFFFFFu;
    creature.Tail = 0x80000000u;
    std::unique_ptr<Gob> gob(creature.BuildModel());
    ASSERT_NE(gob, nullptr);
    EXPECT_STREQ(gob->GetModelName(), "pmh0");
    EXPECT_EQ(Describe(gob.get()), std::vector<std::string>{});
    gob.reset();

    // One row instead of 19, and no NODENAME column. None of the body parts can be placed, not
    // even the foot that does have a row, while the object itself is still built.
    WriteTable("capart", krtest::TwoDaText({"NAME", "MDLNAME"}, {{"0", "footr"}}));
    TKRCreatureTemplate shortTable;
    MakeCreature(shortTable, kHumanRow);
    gob.reset(shortTable.BuildModel());
    ASSERT_NE(gob, nullptr);
    // The head survives because its node, head_g, is not one of the nodes listed in the capart
    // table.
    EXPECT_EQ(Describe(gob.get()), std::vector<std::string>{"pmh0_head001@head_g"});
    gob.reset();

    // A creature whose part is 255 on a full table asks for a three-digit name.
    std::vector<std::vector<std::string>> parts;
    for (int i = 0; i < 19; ++i) parts.push_back({std::to_string(i), kPreviewPartNames[i], kNodeNames[i]});
    // Puts the full table back, since the short one would hide the part that is checked next.
    WriteTable("capart", krtest::TwoDaText({"NAME", "MDLNAME", "NODENAME"}, parts));
    TKRCreatureTemplate worn;
    MakeCreature(worn, kHumanRow);
    // SetUp writes pmh0_footr255, so at phenotype 0 the largest part value finds its model, where
    // the same value found nothing at phenotype 255.
    worn.BodyParts[0] = 255;
    gob.reset(worn.BuildModel());
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(Describe(gob.get()),
              (std::vector<std::string>{"pmh0_footr255@rfoot_g", "pmh0_chest001@torso_g", "pmh0_head001@head_g"}));
}

}  // namespace
