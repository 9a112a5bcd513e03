// The placed creature's scene object on the real engine over fixture tables and text models:
// whole models by their MODELTYPE letters, part-based bodies with armour, robe, head or
// helmet, cloak and its hide flags, phenotype and texture fallbacks, weapons on their hand
// nodes, wings and tail, the palette layers of every texture replacement, the environment
// maps by the setting, the model names and the idle animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "creaturefixture.h"
#include "objects/creatureinstance.h"
#include "objects/creatureinstancemodel_internal.h"
#include "objects/iteminstance.h"
#include "services/krtoptions.h"
#include "support/objects/previewengine.h"
#include "support/mediabuilders.h"
#include "support/recordinggob.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

using krtest::RecordedCalls;
using krtest::RecordedCallsStartingWith;
using Names = std::vector<std::string>;

// Body part names and attach nodes of the fixture "CAPART" table, in part order.
const char* const kPartNames[19] = {"footr", "footl", "shinr", "shinl", "legl",  "legr",  "pelvis",
                                    "chest", "belt",  "neck",  "forer", "forel", "bicepr", "bicepl",
                                    "shor",  "shol",  "handr", "handl", "robe"};
// Node names follow the part names, so part 7 gives chest_g, except for the two shoulders: shor
// and shol would give shor_g and shol_g, while the fixture bodies call these nodes rshoulder_g and
// lshoulder_g. The parts table and the body models both use this function, which keeps them in
// step.
std::string NodeOf(int part) {
    if (part == 14) return "rshoulder_g";
    if (part == 15) return "lshoulder_g";
    return std::string(kPartNames[part]) + "_g";
}

// Base item rows of the fixture table.
enum : int32_t { kAxe = 0, kShield = 1, kArmour = 2, kHelm = 3, kTorch = 5, kBow = 6, kDagger = 7, kCloak = 80 };
// Appearance rows.
enum : uint16_t {
    // Part-based, and the one row with helmet scales: 1.25 for gender 0 and 0.75 for gender 1. Its
    // weapon scale of 1.5 and wing scale of 0.5 also come back in the tests below.
    kHuman = 0,
    kWholeF = 1,
    kWholeFWT = 2,
    kWholePF = 3,
    kWholeW = 4,
    kWholeT = 5,
    kWholeL = 6,
    kNoModelType = 7,
    kNoRace = 8,
    // Names a model of 23 characters, past the 16 that a resource name holds, so it must give no
    // body.
    kLongRace = 9,
    kElf = 10,
    // Lies past row 568, where the rule for part textures changes, and is the reason the
    // appearance table has 601 rows.
    kLateElf = 600,
};

// A test dresses a creature, has Body build it, and can read the result in two ways: from the
// engine objects, with their children and nodes, and from the calls that the recording objects
// wrote down as text, in order. SetUp puts the tables and models into the override folder and
// swaps the object maker; TearDown undoes the swap.
class CreatureModelTest : public krtest::CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        // A failed assertion in the base returns from the base alone, so without this check the
        // set-up would carry on with a half-made fixture.
        if (HasFatalFailure()) return;
        WriteTables();
        WriteModels();
        preview = std::make_unique<krtest::PreviewEngine>();
        options = &preview->options;
        RecordedCalls().clear();
        // The code that builds bodies makes its scene objects through this pointer, so replacing
        // it is enough to have their calls recorded. TearDown must put the engine's own maker
        // back, as the pointer outlives the test.
        creature_model_internal::MakeObject = &krtest::RecordingObjectCreate;
    }
    void TearDown() override {
        creature_model_internal::MakeObject = &creature_model_internal::EngineObject;
        preview->Finish();
        // The array is a member of this fixture and goes away with it; a pointer left in the
        // global would then dangle into the next test.
        g_pBaseItemArray = nullptr;
        CreatureTest::TearDown();
    }

    void WriteTables() {
        // Rows not filled below, such as 11 to 599, stay blank. The table has to reach row 600 for
        // kLateElf, and the row 999 used in a test lies past its end.
        std::vector<std::vector<std::string>> appearance(601, std::vector<std::string>(9, ""));
        // LABEL MODELTYPE MOVERATE RACE ENVMAP HELMET_SCALE_M HELMET_SCALE_F WEAPONSCALE WING_TAIL_SCALE
        appearance[kHuman] = {"Human", "P", "NORM", "H", "default", "1.25", "0.75", "1.5", "0.5"};
        appearance[kWholeF] = {"Boulder", "F", "FAST", "c_whole", "default", "", "", "", ""};
        appearance[kWholeFWT] = {"Skywyrm", "FWT", "NORM", "c_whole", "", "", "", "2", "3"};
        appearance[kWholePF] = {"Tall", "PF", "NORM", "c_whole", "", "", "", "", ""};
        appearance[kWholeW] = {"Bat", "W", "NORM", "c_whole", "", "", "", "", ""};
        appearance[kWholeT] = {"Rat", "T", "NORM", "c_whole", "", "", "", "", ""};
        appearance[kWholeL] = {"Lizard", "L", "NORM", "c_whole", "", "", "", "", ""};
        appearance[kNoModelType] = {"Hidden", "", "NORM", "c_whole", "", "", "", "", ""};
        appearance[kNoRace] = {"Unnamed", "F", "NORM", "", "", "", "", "", ""};
        appearance[kLongRace] = {"Long", "F", "NORM", "c_averyveryverylongname", "", "", "", "", ""};
        appearance[kElf] = {"Elf", "P", "NORM", "E", "", "", "", "", ""};
        appearance[kLateElf] = {"LateElf", "P", "NORM", "E", "", "", "", "", ""};
        WriteTable("appearance", krtest::TwoDaText({"LABEL", "MODELTYPE", "MOVERATE", "RACE", "ENVMAP",
                                                    "HELMET_SCALE_M", "HELMET_SCALE_F", "WEAPONSCALE",
                                                    "WING_TAIL_SCALE"},
                                                   appearance));
        WriteTable("gender", krtest::TwoDaText({"LABEL", "GENDER"}, {{"Male", "M"}, {"Female", "F"}}));
        std::vector<std::vector<std::string>> parts;
        for (int i = 0; i < 19; ++i) parts.push_back({kPartNames[i], kPartNames[i], NodeOf(i)});
        WriteTable("capart", krtest::TwoDaText({"LABEL", "NAME", "NODE"}, parts));
        // Phenotypes 0 to 2 fall back to 0; 12 to 0; 3 has no default.
        std::vector<std::vector<std::string>> phenotypes(13, {"", ""});
        for (int i : {0, 1, 2, 12}) phenotypes[static_cast<size_t>(i)] = {"P", "0"};
        WriteTable("phenotype", krtest::TwoDaText({"LABEL", "DefaultPhenoType"}, phenotypes));
        // Robe row 3 hides the right foot, row 4 hides the chest.
        WriteTable("parts_robe", krtest::TwoDaText({"COSTMODIFIER", "ACBONUS", "HIDEfootr", "HIDEchest"},
                                                   {{"0", "0", "", ""},
                                                    {"0", "0", "", ""},
                                                    {"0", "0", "", ""},
                                                    {"0", "0", "1", "0"},
                                                    {"0", "0", "0", "1"}}));
        // The hide columns run wing, tail, left shoulder, right shoulder, so the 1 0 0 1 of row 3
        // hides the wings and the right shoulder. Row 4 asks for model 9, which is not written,
        // yet its flags are still expected to count.
        WriteTable("cloakmodel", krtest::TwoDaText({"LABEL", "MODEL", "TEXTURE", "HIDEWING", "HIDETAIL", "HIDESHOL",
                                                    "HIDESHOR"},
                                                   {{"None", "", "", "", "", "", ""},
                                                    {"Plain", "1", "5", "0", "0", "0", "0"},
                                                    {"Hood", "2", "6", "1", "1", "1", "1"},
                                                    {"Cape", "3", "7", "1", "0", "0", "1"},
                                                    {"Lost", "9", "8", "0", "1", "1", "0"}}));
        // Rows 1 and 2 share a model and differ in the environment map. Row 3 names a model that
        // has no file, for the case of wings that can't be loaded.
        WriteTable("wingmodel", krtest::TwoDaText({"LABEL", "MODEL", "ENVMAP"},
                                                  {{"None", "", ""},
                                                   {"Feather", "c_wing_feather", "chrome1"},
                                                   {"Bare", "c_wing_feather", ""},
                                                   {"Missing", "c_wing_none", ""}}));
        WriteTable("tailmodel", krtest::TwoDaText({"LABEL", "MODEL", "ENVMAP"},
                                                  {{"None", "", ""}, {"Scaled", "c_tail_scaled", "chrome1"}}));
        // 81 rows, because the cloak sits in row 80; rows without an entry, such as 77, stay blank
        // and serve as unknown items.
        std::vector<std::vector<std::string>> items(81, std::vector<std::string>(13, ""));
        // InvSlotWidth InvSlotHeight ModelType ItemClass BaseCost Stacking ItemMultiplier RangedWeapon
        // WeaponType WeaponWield PropColumn DefaultModel Label
        items[kAxe] = {"1", "3", "0", "w_axe", "10", "1", "1", "0", "1", "1", "0", "", "Axe"};
        items[kShield] = {"2", "3", "0", "w_shield", "10", "1", "1", "0", "1", "7", "0", "", "Shield"};
        items[kArmour] = {"2", "3", "3", "aa", "10", "1", "1", "0", "0", "0", "0", "", "Armour"};
        items[kHelm] = {"2", "2", "1", "helm", "10", "1", "1", "0", "0", "0", "0", "", "Helm"};
        items[kDagger] = {"1", "2", "0", "w_dagger", "10", "1", "1", "0", "1", "1", "0", "", "Dagger"};
        items[kTorch] = {"1", "2", "0", "w_torch", "10", "1", "1", "0", "1", "1", "13", "", "Torch"};
        items[kBow] = {"1", "3", "0", "w_bow", "10", "1", "1", "1", "1", "1", "0", "", "Bow"};
        items[kCloak] = {"2", "2", "1", "cloak", "10", "1", "1", "0", "0", "0", "0", "", "Cloak"};
        // RotateOnGround: the axe lies turned about Y, the dagger about X.
        for (std::vector<std::string>& row : items) row.emplace_back("");
        // The loop above has just added a fourteenth cell to the rows, so back() is the
        // RotateOnGround cell and not the label before it. These two values give the items a turn
        // on the ground that their turn in the hand can be told from.
        items[kAxe].back() = "1";
        items[kDagger].back() = "2";
        WriteTable("baseitems", krtest::TwoDaText({"InvSlotWidth", "InvSlotHeight", "ModelType", "ItemClass",
                                                   "BaseCost", "Stacking", "ItemMultiplier", "RangedWeapon",
                                                   "WeaponType", "WeaponWield", "PropColumn", "DefaultModel",
                                                   "Label", "RotateOnGround"},
                                                  items));
        creatureBaseItems.Load();
        g_pBaseItemArray = &creatureBaseItems;
        // The base class has already filled the cache from its own tables; without this reload the
        // bodies would be built from those.
        ReloadTables();
    }

    // A model of empty dummy nodes under its root.
    void WriteModel(const std::string& name, const Names& nodes = {}, bool idles = false) {
        // The text form of a model: the root carries the model's own name and has no parent, and
        // the nodes hang straight from it. With c_whole and rhand the result is a root c_whole
        // with one child rhand. The nodes get no position, since the tests go by names and by
        // transforms read back from the body.
        std::string text = "newmodel " + name + "\nbeginmodelgeom " + name + "\nnode dummy " + name +
                           "\n  parent NULL\nendnode\n";
        for (const std::string& node : nodes) text += "node dummy " + node + "\n  parent " + name + "\nendnode\n";
        text += "endmodelgeom " + name + "\n";
        // The fixture writes idles for the bodies alone. At 5 seconds they are longer than the 1.9
        // seconds a build advances them, so the time read back has not wrapped round. Robes and
        // wings have no animation of their own here, but the request to play one is recorded all
        // the same.
        if (idles) {
            for (const char* animation : {"pause1", "cpause1"})
                text += std::string("newanim ") + animation + " " + name + "\n  length 5\n  transtime 0\n  animroot " +
                        name + "\n  node dummy " + name + "\n    parent NULL\n  endnode\ndoneanim " + animation +
                        " " + name + "\n";
        }
        text += "donemodel " + name + "\n";
        WriteOverrideFile(name + ".mdl", text);
    }
    void WritePlt(const std::string& name) {
        support::PltSpec plt;
        plt.width = plt.height = 1;
        plt.pixels = {0, 0};
        const std::vector<uint8_t> bytes = support::BuildPlt(plt);
        WriteOverrideFile(name + ".plt", std::string(bytes.begin(), bytes.end()));
    }
    // What is left out matters as much as what is written. There is no pmh2 or pmh3 body, no elf
    // parts, no robe 003 or 004 and no cloak 009, and the fallback and missing-model tests rest on
    // those gaps. Tests that need robe 004 write it themselves.
    void WriteModels() {
        Names bodyNodes = {"head_g", "rhand", "lhand", "lforearm", "wings", "tail", "root"};
        for (int i = 0; i < 19; ++i) bodyNodes.push_back(NodeOf(i));
        for (const char* body : {"pmh0", "pfh0", "pme0"}) WriteModel(body, bodyNodes, true);
        for (int i = 0; i < 19; ++i) {
            for (const char* body : {"pmh0", "pfh0"}) {
                WriteModel(std::string(body) + "_" + kPartNames[i] + "001");
                WriteModel(std::string(body) + "_" + kPartNames[i] + "005");
            }
        }
        WriteModel("pmh0_HEAD001");
        WriteModel("pmh0_HEAD002");
        WriteModel("c_whole", {"rhand", "lhand", "wings", "tail"});
        WriteModel("c_wing_feather");
        WriteModel("c_tail_scaled");
        for (const char* item : {"w_axe_001", "w_shield_001", "w_dagger_001", "w_torch_001", "w_bow_001"})
            WriteModel(item);
        // The torch and the bow have an effect model too, so when a test finds no effect on them
        // the cause is the rule for that weapon or hand and not a missing file.
        WriteModel("w_axe_fxholy");
        WriteModel("w_dagger_fxholy");
        WriteModel("w_torch_fxholy");
        WriteModel("w_bow_fxholy");
        WriteModel("helm_003");
        WriteModel("pmh0_cloak_001");
        WriteModel("pmh0_cloak_002");
        WriteModel("pmh0_cloak_003");
        WriteOverrideFile("chrome1.tga", krtest::ChromeMapBytes());
    }

    // A placed item of that base item with part 1 set, equipped in the slot.
    static TKRItemInstance* Equip(TKRCreatureInstance& creature, int slot, int32_t baseItem, uint8_t part1 = 1) {
        // Built by hand in place of a blueprint: the model type comes from the base item's row and
        // is set before the parts and colours are touched. Types 1 and 3 get a colour array here,
        // so an axe, being type 0, is given none. An entry already in the slot is replaced.
        auto item = std::make_unique<TKRItemInstance>(nullptr);
        item->BaseItem = baseItem;
        const CKRBaseItem* row = g_pBaseItemArray->GetBaseItem(baseItem);
        item->SetModelType(row ? row->ModelType : 0);
        if (item->PartCount > 0) item->Parts[0] = part1;
        if (item->ModelType == 1 || item->ModelType == 3) item->EnsureColors();
        // Taken before the move below empties item. The creature owns the object, so the pointer
        // is good until the slot is filled again or the creature goes.
        TKRItemInstance* raw = item.get();
        auto& entry = (*creature.Equipment)[static_cast<size_t>(slot)];
        entry = std::make_unique<KRInventoryObjectRef>();
        entry->Instance = std::move(item);
        return raw;
    }
    static void Holy(TKRItemInstance& item) {
        KRItemPropertyDef holy;
        // The tests expect a weapon with this property to carry the model of its class that ends
        // in _fxholy.
        holy.PropertyName = 36;
        item.AppendProperty(holy);
    }
    // A part-based creature with parts 1 everywhere but the robe, and distinct colours.
    static std::unique_ptr<TKRCreatureInstance> PartBased(uint16_t appearance = kHuman, uint8_t gender = 0,
                                                          uint8_t phenotype = 0) {
        auto creature = std::make_unique<TKRCreatureInstance>(nullptr, nullptr);
        creature->SetAppearance(appearance);
        creature->Gender = gender;
        creature->Phenotype = phenotype;
        creature->Colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
        // 10 to 13, which the recorded texture calls show in hexadecimal as 0a to 0d, so a layer
        // with the wrong colour stands out.
        for (int i = 0; i < 4; ++i) creature->Colors[i] = static_cast<uint8_t>(10 + i);
        for (int i = 0; i < 18; ++i) creature->BodyParts[i] = 1;
        return creature;
    }
    // The model names of the objects attached to the object.
    static Names Children(Gob* object) {
        Names names;
        for (int i = 0; i < object->children.count; ++i) names.emplace_back(object->children[i]->GetModelName());
        // Sorted, so the order of attaching does not matter; expected lists must therefore be in
        // alphabetical order too, with c_tail_scaled before c_wing_feather.
        std::sort(names.begin(), names.end());
        return names;
    }
    static Gob* Child(Gob* object, const std::string& model) {
        for (int i = 0; i < object->children.count; ++i)
            if (model == object->children[i]->GetModelName()) return object->children[i];
        return nullptr;
    }
    // The node the object hangs from, "" when it does not, with "*" when it dies with its parent.
    static std::string Hanging(Gob* object) {
        CVeyBehaviorAttach* attach = object && object->behaviour ? object->behaviour->AsAttach() : nullptr;
        if (!attach || !attach->attachPart) return "";
        return std::string(attach->attachPart->GetName()) + (attach->dieWithoutParent ? "*" : "");
    }
    static Names ModelNames(const TKRCreatureInstance& creature) {
        Names names;
        for (int32_t i = 0; i < creature.ModelNames->GetCount(); ++i)
            names.emplace_back(creature.ModelNames->GetString(i)->Text());
        return names;
    }
    static Gob* Body(TKRCreatureInstance& creature) {
        // A creature made without a blueprint gets its body here, after the test has set its
        // fields. The object stays with the creature and is null when the appearance gives no
        // body.
        creature.RebuildModel();
        return static_cast<Gob*>(creature.SceneObject);
    }

    std::unique_ptr<krtest::PreviewEngine> preview;
    TKRTOptions* options = nullptr;  // the preview engine's settings
    CKRBaseItemArray creatureBaseItems;
};

TEST_F(CreatureModelTest, WholeModelsAttachByTheirModelTypeLetters) {
    struct Case {
        uint16_t appearance;
        bool body;
        Names attached;
    };
    // The same wings, tail and axe are offered to each appearance, so a missing child comes from
    // the letters: W lets wings through, T a tail, L or F a weapon, and PF the lot. The last four
    // cases have no letters, no model name, too long a name, or a row past the table.
    const Case cases[] = {
        {kWholeF, true, {"w_axe_001"}},
        {kWholeFWT, true, {"c_tail_scaled", "c_wing_feather", "w_axe_001"}},
        {kWholePF, true, {"c_tail_scaled", "c_wing_feather", "w_axe_001"}},
        {kWholeW, true, {"c_wing_feather"}},
        {kWholeT, true, {"c_tail_scaled"}},
        {kWholeL, true, {"w_axe_001"}},
        {kNoModelType, false, {}},
        {kNoRace, false, {}},
        {kLongRace, false, {}},
        {999, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appearance);
        TKRCreatureInstance creature(nullptr, nullptr);
        creature.SetAppearance(c.appearance);
        // None of these rows is part-based, not even PF: the letter P has to stand alone for that.
        ASSERT_EQ(creature.BodyPartCount, 0);
        creature.Wings = 1;
        creature.Tail = 1;
        creature.Position = Vector(1, 2, 3);
        Equip(creature, TKRCreatureInstance::kRightHandSlot, kAxe);
        Gob* body = Body(creature);
        ASSERT_EQ(body != nullptr, c.body);
        if (!body) continue;
        EXPECT_STREQ(body->GetModelName(), "c_whole");
        EXPECT_EQ(body->GetUserTag(), 1);
        // A void pointer keeps the bare address, so the creature is turned into its TKRBase part
        // first. That part need not start where the whole creature does, and comparing without the
        // cast could fail on a right pointer.
        EXPECT_EQ(body->GetUserData(), static_cast<void*>(static_cast<TKRBase*>(&creature)));
        EXPECT_EQ(body->GetPosition(), Vector(1, 2, 3));
        EXPECT_EQ(Children(body), c.attached);
        for (const std::string& name : c.attached) {
            Gob* child = Child(body, name);
            EXPECT_EQ(child->GetUserTag(), 11) << name;
            EXPECT_EQ(child->GetUserData(), static_cast<void*>(static_cast<CVeyObject*>(body))) << name;
        }
    }
    // The appearance's "default" map is the chrome map, only with the setting on.
    for (const bool mapping : {true, false}) {
        // Set before the creature is built, as the map is chosen during the build.
        options->UseEnvironmentMapping = mapping;
        TKRCreatureInstance creature(nullptr, nullptr);
        creature.SetAppearance(kWholeF);
        EXPECT_EQ(bool(Body(creature)->environmentTexture), mapping);
    }
}

TEST_F(CreatureModelTest, PartBasedBodyWithArmourRobeAndHead) {
    auto creature = PartBased();
    creature->AppearanceHead = 2;
    creature->BodyParts[0] = 0;  // the armour's foot shows, its shin (2) leaves the creature's
    TKRItemInstance* armour = Equip(*creature, TKRCreatureInstance::kArmourSlot, kArmour);
    armour->Parts[0] = 5;
    armour->Parts[2] = 2;
    // Neither this chest nor the creature's own may appear, since robe row 4 below hides the part.
    // A 005 chest among the model names would mean the flag was missed.
    armour->Parts[7] = 5;
    armour->Parts[TKRCreatureInstance::kRobePart] = 4;  // hides the chest
    const uint8_t colours[6] = {1, 2, 3, 4, 5, 6};       // leather 1, 2, cloth 1, 2, metal 1, 2
    for (int i = 0; i < 6; ++i) armour->Colors[i] = colours[i];
    WriteModel("pmh0_robe004");
    Gob* body = Body(*creature);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->GetModelName(), "pmh0");

    Names attached;
    // 18 is the length of the text searched for, so what is left is the model and its node, as in
    // pmh0_footr005 footr_g.
    for (const std::string& call : RecordedCallsStartingWith("pmh0: AttachModel ")) attached.push_back(call.substr(18));
    Names expected;
    for (int i = 0; i < 18; ++i) {
        // Part 7 is the chest the robe hides. The list is not sorted: parts must be attached in
        // table order and the head after them.
        if (i == 7) continue;
        const int number = i == 0 ? 5 : 1;
        char name[32];
        std::snprintf(name, sizeof name, "pmh0_%s%03d %s", kPartNames[i], number, NodeOf(i).c_str());
        expected.emplace_back(name);
    }
    expected.emplace_back("pmh0_HEAD002 head_g");
    EXPECT_EQ(attached, expected);

    // Every replacement gets the ten layers: skin, hair, the armour's metal, cloth, leather, tattoos.
    const std::string layers = " 10 00a 10b 205 206 403 404 501 502 60c 60d";
    const Names textures = RecordedCallsStartingWith("pmh0: ReplacePartTexture pmh0_footr005 ");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0], "pmh0: ReplacePartTexture pmh0_footr005 pmh0_footr005" + layers);
    EXPECT_EQ(RecordedCallsStartingWith("pmh0: ReplacePartTexture pmh0_HEAD002 "),
              Names{"pmh0: ReplacePartTexture pmh0_HEAD002 pmh0_HEAD002" + layers});

    // The robe is an object of its own hanging from the robe node and idling with the body.
    Gob* robe = Child(body, "pmh0_robe004");
    ASSERT_NE(robe, nullptr);
    EXPECT_EQ(robe->GetUserTag(), 11);
    EXPECT_EQ(Hanging(robe), "robe_g*");
    EXPECT_EQ(RecordedCallsStartingWith("pmh0_robe004: ReplacePartTexture"),
              Names{"pmh0_robe004: ReplacePartTexture pmh0_robe004 pmh0_robe004" + layers});
    EXPECT_EQ(RecordedCallsStartingWith("pmh0_robe004: PlayAnimation"),
              (Names{"pmh0_robe004: PlayAnimation pause1 1 1 0", "pmh0_robe004: PlayAnimation cpause1 1 1 0"}));
    const Names bodyAnimations = RecordedCallsStartingWith("pmh0: PlayAnimation");
    EXPECT_EQ(bodyAnimations, (Names{"pmh0: PlayAnimation pause1 1 1 0", "pmh0: PlayAnimation cpause1 1 1 0"}));
    // The robe idles with the body without advancing it once more.
    EXPECT_EQ(RecordedCallsStartingWith("pmh0: Update"), (Names{"pmh0: Update 0.9", "pmh0: Update 1"}));
    // The body plays first.
    const auto first = std::find_if(RecordedCalls().begin(), RecordedCalls().end(),
                                    [](const std::string& call) { return call.find("PlayAnimation") != call.npos; });
    ASSERT_NE(first, RecordedCalls().end());
    EXPECT_EQ(*first, "pmh0: PlayAnimation pause1 1 1 0");

    Names names = ModelNames(*creature);
    EXPECT_EQ(names.front(), "pmh0");
    EXPECT_NE(std::find(names.begin(), names.end(), "pmh0_robe004"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "pmh0_HEAD002"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "pmh0_chest005"), names.end());
    // The body, the 18 parts less the hidden chest, the head and the robe: 20 names.
    EXPECT_EQ(names.size(), 1u + 17u + 1u + 1u);
}

TEST_F(CreatureModelTest, RobeWingsAndTailIdleWithTheBodyEachAdvancingOnce) {
    WriteModel("pmh0_robe004");
    for (const bool inScene : {false, true}) {
        SCOPED_TRACE(inScene ? "in a scene" : "outside a scene");
        RecordedCalls().clear();
        Scene* scene = inScene ? Scene::Create("cm_idle") : nullptr;
        auto creature = PartBased();
        creature->Wings = 1;
        creature->Tail = 1;
        Equip(*creature, TKRCreatureInstance::kArmourSlot, kArmour)->Parts[TKRCreatureInstance::kRobePart] = 4;
        // Given before Body, because the build puts the object into this scene. In the first pass
        // it is null and the body stands alone.
        creature->OwnerScene = scene;
        Gob* body = Body(*creature);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetScene(), scene);
        EXPECT_EQ(Children(body), (Names{"c_tail_scaled", "c_wing_feather", "pmh0_robe004"}));
        for (const std::string model : {"pmh0", "pmh0_robe004", "c_wing_feather", "c_tail_scaled"})
            EXPECT_EQ(RecordedCallsStartingWith(model + ": Update"),
                      (Names{model + ": Update 0.9", model + ": Update 1"}));
        // Both steps count, in a scene as well.
        float time = 0.0f;
        float length = 0.0f;
        ASSERT_NE(body->GetAnimation("cpause1", &time, &length), nullptr);
        // 0.9 and 1 make 1.9. A scene that advanced the body once more, or a step that was
        // dropped, would show as another sum.
        EXPECT_NEAR(time, 1.9f, 1e-4f);
        // The creature and the objects it put into the scene go before the scene they belong to.
        // Deleting the null scene of the first pass does nothing.
        creature.reset();
        delete scene;
    }
}

TEST_F(CreatureModelTest, WeaponsInTheHandsTakeTheHandsTurnNotTheirTurnOnTheGround) {
    // If the two items lay unturned on the ground, a weapon that wrongly kept that turn would look
    // right in the hand, and the test would prove nothing.
    ASSERT_FALSE(GroundRotation(kAxe) == Quaternion());
    ASSERT_FALSE(GroundRotation(kDagger) == Quaternion());
    auto creature = PartBased();
    // Takes w first, so this is no turn at all; the body starts out unturned and is turned later
    // in the test.
    creature->SetOrientation(1, 0, 0, 0);
    for (const auto& [slot, baseItem] : {std::pair{TKRCreatureInstance::kRightHandSlot, int32_t{kAxe}},
                                         std::pair{TKRCreatureInstance::kLeftHandSlot, int32_t{kDagger}}}) {
        // As read from an instance file, the item holds its turn on the ground.
        const Quaternion ground = GroundRotation(baseItem);
        Equip(*creature, slot, baseItem)->SetOrientation(ground.w, ground.x, ground.y, ground.z);
    }
    Gob* body = Body(*creature);
    ASSERT_NE(body, nullptr);
    // q and -q are the same turn.
    auto expectSameTurn = [](const Quaternion& a, const Quaternion& b) {
        const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << a.w << " " << a.x << " " << a.y << " " << a.z;
    };
    auto expectHeld = [&](const char* node) {
        SCOPED_TRACE(node);
        Gob* weapon = nullptr;
        // Found by node and not by model, with the star asking for a weapon that goes when its
        // body does.
        for (int i = 0; i < body->children.count; ++i)
            if (Hanging(body->children[i]) == std::string(node) + "*") weapon = body->children[i];
        ASSERT_NE(weapon, nullptr);
        Vector handPosition;
        Quaternion handTurn;
        // The hand is read again at each check, so the second round compares with where the hand
        // is after the body moved.
        ASSERT_TRUE(body->GetPartWorldTransform(node, &handPosition, &handTurn));
        expectSameTurn(weapon->GetOrientation(), handTurn);
        expectSameTurn(weapon->GetWorldOrientation(), handTurn);
        EXPECT_EQ(weapon->GetWorldPosition(), handPosition);
    };
    expectHeld("rhand");
    expectHeld("lhand");
    // Moved and turned with the body, they follow the hands on their next update, as a frame
    // of the scene updates them.
    body->SetPosition(Vector(4, 5, 0));
    body->SetOrientation(EulerDegreesToQuaternion(30.0f, 45.0f, 0.0f));
    // A step of 0 lets the weapons catch up with the hands while no time passes.
    for (int i = 0; i < body->children.count; ++i) body->children[i]->Update(0.0f);
    expectHeld("rhand");
    expectHeld("lhand");
}

TEST_F(CreatureModelTest, HelmetInPlaceOfTheHeadScaledByGender) {
    for (const uint8_t gender : {0, 1}) {
        SCOPED_TRACE(int(gender));
        RecordedCalls().clear();
        auto creature = PartBased(kHuman, gender);
        creature->AppearanceHead = 1;
        TKRItemInstance* helm = Equip(*creature, TKRCreatureInstance::kHelmetSlot, kHelm, 3);
        // 20 to 25, or 14 to 19 in hexadecimal. The recorded layers list metal, cloth, then
        // leather, so the last pair comes first, as 218 219, and the first pair last, as 514 515.
        for (int i = 0; i < 6; ++i) helm->Colors[i] = static_cast<uint8_t>(20 + i);
        const std::string body = gender == 1 ? "pfh0" : "pmh0";
        Gob* object = Body(*creature);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(RecordedCallsStartingWith(body + ": AttachModel " + body + "_HEAD").empty());
        Gob* helmet = Child(object, "helm_003");
        ASSERT_NE(helmet, nullptr);
        EXPECT_EQ(Hanging(helmet), "head_g*");
        EXPECT_EQ(RecordedCallsStartingWith("helm_003: SetModelFactor"),
                  Names{gender == 1 ? "helm_003: SetModelFactor 0.75 0" : "helm_003: SetModelFactor 1.25 0"});
        EXPECT_EQ(RecordedCallsStartingWith("helm_003: ReplacePartTexture"),
                  Names{"helm_003: ReplacePartTexture helm_003 helm_003 10 00a 10b 218 219 416 417 514 515 60c 60d"});
        // The helmet does not idle with the body.
        EXPECT_TRUE(RecordedCallsStartingWith("helm_003: PlayAnimation").empty());
    }
    // A helmet, robe or cloak whose model is missing leaves the rest of the body built.
    RecordedCalls().clear();
    auto creature = PartBased();
    Equip(*creature, TKRCreatureInstance::kHelmetSlot, kHelm, 9);
    TKRItemInstance* armour = Equip(*creature, TKRCreatureInstance::kArmourSlot, kArmour);
    armour->Parts[TKRCreatureInstance::kRobePart] = 3;  // no pmh0_robe003
    Equip(*creature, TKRCreatureInstance::kCloakSlot, kCloak, 4);  // no pmh0_cloak_009
    creature->Wings = 1;
    Gob* body = Body(*creature);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Children(body), Names{"c_wing_feather"});
    // 18 parts less the foot: the robe's hide flag holds although its model is missing. The left
    // shoulder that cloak row 4 hides is still counted, because hiding it is a separate detach
    // call and not a skipped attach.
    EXPECT_EQ(RecordedCallsStartingWith("pmh0: AttachModel ").size(), 17u);  // the robe hides the right foot
}

TEST_F(CreatureModelTest, CloakHideFlags) {
    struct Case {
        int32_t baseItem;
        uint8_t row;
        const char* cloak;  // null: none
        bool wings, tail, leftShoulder, rightShoulder;
    };
    const Case cases[] = {
        {kCloak, 1, "pmh0_cloak_001", true, true, true, true},
        {kCloak, 2, "pmh0_cloak_002", false, false, false, false},
        {kCloak, 3, "pmh0_cloak_003", false, true, true, false},
        {kCloak, 4, nullptr, true, false, false, true},
        {kCloak, 0, nullptr, true, true, true, true},
        {kAxe, 2, nullptr, true, true, true, true},  // not a cloak's model type: wings and tail stay
    };
    // The model and the hide flags are separate results of a cloak row: row 4 puts no cloak on the
    // body, yet takes away the tail and the left shoulder. Row 0 and the axe change nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baseItem) + " row " + std::to_string(c.row));
        RecordedCalls().clear();
        auto creature = PartBased();
        creature->Wings = 1;
        creature->Tail = 1;
        TKRItemInstance* cloak = Equip(*creature, TKRCreatureInstance::kCloakSlot, c.baseItem, c.row);
        // Equip gives colours to model types 1 and 3, so the axe has no array to write to.
        if (cloak->Colors)
            for (int i = 0; i < 6; ++i) cloak->Colors[i] = static_cast<uint8_t>(30 + i);
        Gob* body = Body(*creature);
        ASSERT_NE(body, nullptr);
        Names expected;
        if (c.wings) expected.emplace_back("c_wing_feather");
        if (c.tail) expected.emplace_back("c_tail_scaled");
        if (c.cloak) expected.emplace_back(c.cloak);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Children(body), expected);
        // A hidden shoulder is attached with the other parts and then detached, left before right.
        Names detached;
        if (!c.leftShoulder) detached.emplace_back("pmh0: DetachModel lshoulder_g");
        if (!c.rightShoulder) detached.emplace_back("pmh0: DetachModel rshoulder_g");
        EXPECT_EQ(RecordedCallsStartingWith("pmh0: DetachModel"), detached);
        if (c.cloak) {
            // "root" is the body's root part.
            EXPECT_EQ(Hanging(Child(body, c.cloak)), "pmh0*");
            // The texture number comes from its own column and not from the model number: row 1
            // wears cloak_005 on pmh0_cloak_001. The colours 30 to 35 read 1e to 23 in
            // hexadecimal.
            const std::string texture = c.row == 1 ? "cloak_005" : c.row == 2 ? "cloak_006" : "cloak_007";
            EXPECT_EQ(RecordedCallsStartingWith(std::string(c.cloak) + ": ReplacePartTexture"),
                      Names{std::string(c.cloak) + ": ReplacePartTexture " + c.cloak + " " + texture +
                            " 10 00a 10b 222 223 420 421 51e 51f 60c 60d"});
            // The cloak's model is not listed.
            const Names names = ModelNames(*creature);
            EXPECT_EQ(std::find(names.begin(), names.end(), c.cloak), names.end());
        }
    }
}

TEST_F(CreatureModelTest, PhenotypeAndTextureFallbacks) {
    struct Case {
        uint16_t appearance;
        uint8_t phenotype;
        const char* body;
        const char* model;    // the chest's model
        const char* texture;  // and texture
    };
    const Case cases[] = {
        // pmh2 missing: the body of phenotype 0; the parts fall back to the default phenotype.
        {kHuman, 2, "pmh0", "pmh0_chest001", "pmh0_chest001"},
        // No default phenotype: the part keeps its own (missing) model name.
        {kHuman, 3, "pmh0", "pmh3_chest001", "pmh0_chest001"},
        // Phenotypes of 10 and more name their textures by their own rule.
        {kHuman, 12, "pmh0", "pmh0_chest001", "pmh0_chest001"},
        // Rows up to 568 look under the human letter; later rows keep theirs while it exists.
        {kElf, 0, "pme0", "pme0_chest001", "pmh0_chest001"},
        {kLateElf, 0, "pme0", "pme0_chest001", "pme0_chest001"},
    };
    // With both layered textures there, the two elves differ by their row alone: row 10 is led to
    // pmh0_chest001, while row 600 keeps pme0_chest001.
    WritePlt("pme0_chest001");
    WritePlt("pmh0_chest001");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.appearance) + " phenotype " + std::to_string(c.phenotype));
        RecordedCalls().clear();
        auto creature = PartBased(c.appearance, 0, c.phenotype);
        Gob* body = Body(*creature);
        ASSERT_NE(body, nullptr);
        EXPECT_STREQ(body->GetModelName(), c.body);
        const std::string prefix = std::string(c.body) + ": ReplacePartTexture " + c.model + " ";
        const Names textures = RecordedCallsStartingWith(prefix);
        ASSERT_EQ(textures.size(), 1u);
        EXPECT_EQ(textures[0].substr(prefix.size(), std::string(c.texture).size()), c.texture);
    }
    // Without a layered texture the fourth character falls back to "0"; phenotype 12 uses "ph0".
    RecordedCalls().clear();
    auto tall = PartBased(kHuman, 0, 12);
    Body(*tall);
    const Names belt = RecordedCallsStartingWith("pmh0: ReplacePartTexture pmh0_belt001 ");
    ASSERT_EQ(belt.size(), 1u);
    // The first 52 characters end in the 1 of the layer count 10, which proves the texture name
    // stops at pmh0_belt001 without spelling out the layers.
    EXPECT_EQ(belt[0].substr(0, 52), "pmh0: ReplacePartTexture pmh0_belt001 pmh0_belt001 1");
    RecordedCalls().clear();
    auto second = PartBased(kHuman, 0, 2);
    Body(*second);
    EXPECT_EQ(RecordedCallsStartingWith("pmh0: ReplacePartTexture pmh0_belt001 pmh0_belt001").size(), 1u);
}

TEST_F(CreatureModelTest, WeaponsOnTheirHandNodesWithTheirEffects) {
    struct Case {
        int32_t right, left;
        Names rightAttached, leftAttached;
        const char* leftNode;
    };
    const Case cases[] = {
        {kAxe, kDagger, {"w_axe_fxholy"}, {"w_dagger_fxholy"}, "lhand*"},
        {kTorch, kTorch, {}, {"w_torch_fxholy"}, "lhand*"},  // the right hand's torch shows no effect
        {kBow, kShield, {}, {}, "lforearm*"},
    };
    // Both hands hold an item with the holy property. With torches in both hands the models are
    // the same, which is why the two objects are told apart by the nodes they hang from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        auto creature = PartBased();
        Holy(*Equip(*creature, TKRCreatureInstance::kRightHandSlot, c.right));
        Holy(*Equip(*creature, TKRCreatureInstance::kLeftHandSlot, c.left));
        Gob* body = Body(*creature);
        ASSERT_NE(body, nullptr);
        const std::string rightModel = g_pBaseItemArray->GetBaseItem(c.right)->ItemClass.Text() + std::string("_001");
        const std::string leftModel = g_pBaseItemArray->GetBaseItem(c.left)->ItemClass.Text() + std::string("_001");
        Gob* right = nullptr;
        Gob* left = nullptr;
        for (int i = 0; i < body->children.count; ++i) {
            Gob* child = body->children[i];
            const std::string hanging = Hanging(child);
            if (hanging == "rhand*") right = child;
            else if (hanging == c.leftNode) left = child;
        }
        ASSERT_NE(right, nullptr);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(rightModel, right->GetModelName());
        EXPECT_EQ(leftModel, left->GetModelName());
        auto attachedModels = [](Gob* object) {
            Names names;
            for (Model* model : object->attachedModels) names.emplace_back(model->name);
            return names;
        };
        EXPECT_EQ(attachedModels(right), c.rightAttached);
        EXPECT_EQ(attachedModels(left), c.leftAttached);
        for (Gob* weapon : {right, left}) {
            EXPECT_EQ(weapon->GetUserTag(), 11);
            EXPECT_FLOAT_EQ(weapon->factors[0], 1.5f);
        }
        // Weapons do not idle with the body; their models are listed.
        const Names names = ModelNames(*creature);
        EXPECT_NE(std::find(names.begin(), names.end(), rightModel), names.end());
    }
}

TEST_F(CreatureModelTest, EnvironmentMapsFollowTheSettingButWingsAndTailKeepTheirs) {
    for (const bool mapping : {true, false}) {
        SCOPED_TRACE(mapping);
        options->UseEnvironmentMapping = mapping;
        RecordedCalls().clear();
        auto creature = PartBased();
        creature->Wings = 2;  // no map in its row
        creature->Tail = 1;
        TKRItemInstance* armour = Equip(*creature, TKRCreatureInstance::kArmourSlot, kArmour);
        armour->Parts[TKRCreatureInstance::kRobePart] = 4;
        WriteModel("pmh0_robe004");
        Equip(*creature, TKRCreatureInstance::kHelmetSlot, kHelm, 3);
        Gob* body = Body(*creature);
        ASSERT_NE(body, nullptr);
        // With the setting on, the body is given two maps in this order; with it off, no call is
        // made at all, rather than one with an empty name.
        const Names expectedBody = mapping ? Names{"pmh0: SetEnvironmentTexture Chrome1",
                                                   "pmh0: SetEnvironmentTexture chrome1"}
                                           : Names{};
        EXPECT_EQ(RecordedCallsStartingWith("pmh0: SetEnvironmentTexture"), expectedBody);
        for (const char* part : {"pmh0_robe004", "helm_003"})
            EXPECT_EQ(RecordedCallsStartingWith(std::string(part) + ": SetEnvironmentTexture"),
                      mapping ? Names{std::string(part) + ": SetEnvironmentTexture Chrome1"} : Names{})
                << part;
        // The blank map of wing row 2 is still passed on, as an empty name, hence the space at the
        // end. The same is expected with the setting on and off.
        EXPECT_EQ(RecordedCallsStartingWith("c_wing_feather: SetEnvironmentTexture"),
                  Names{"c_wing_feather: SetEnvironmentTexture "});
        EXPECT_EQ(RecordedCallsStartingWith("c_tail_scaled: SetEnvironmentTexture"),
                  Names{"c_tail_scaled: SetEnvironmentTexture chrome1"});
        EXPECT_EQ(RecordedCallsStartingWith("c_wing_feather: SetModelFactor"),
                  Names{"c_wing_feather: SetModelFactor 0.5 0"});
    }
}

TEST_F(CreatureModelTest, BadTableRowsAndValuesGiveSkippedPartsNotCrashes) {
    // Body parts up to 255, phenotype 255, unknown base items, wings and tail rows past their
    // tables and a missing wing model.
    for (const uint32_t row : {3u, 99u, 0x80000000u, 0xFFFFFFFFu}) {
        RecordedCalls().clear();
        auto creature = PartBased(kHuman, 0, 255);
        for (int i = 0; i < 18; ++i) creature->BodyParts[i] = 255;
        creature->AppearanceHead = 255;
        // Row 3 is the wing row without a model file and already past the end of the two-row tail
        // table. The last two values turn negative when read as signed 32-bit numbers, the last
        // one to -1, so a check for too large an index alone would let them through in that form.
        creature->Wings = row;
        creature->Tail = row;
        // 77 is a blank row of the table, 999 lies past its end and -1 before its start.
        Equip(*creature, TKRCreatureInstance::kHelmetSlot, 77);
        Equip(*creature, TKRCreatureInstance::kRightHandSlot, 999);
        Equip(*creature, TKRCreatureInstance::kCloakSlot, -1);
        Gob* body = Body(*creature);
        ASSERT_NE(body, nullptr);
        EXPECT_STREQ(body->GetModelName(), "pmh0");
        EXPECT_TRUE(Children(body).empty());
        // 16 characters is the length of a resource name. A name such as pmh255_bicepr255 would
        // just fill it.
        for (const std::string& name : ModelNames(*creature)) EXPECT_LE(name.size(), 16u) << name;
    }
    // A short parts table skips the parts it lacks; one without the node column skips every part.
    WriteTable("capart", krtest::TwoDaText({"LABEL", "NAME", "NODE"}, {{"footr", "footr", "footr_g"}}));
    RecordedCalls().clear();
    auto creature = PartBased();
    ASSERT_NE(Body(*creature), nullptr);
    EXPECT_EQ(RecordedCallsStartingWith("pmh0: AttachModel "), Names{"pmh0: AttachModel pmh0_footr001 footr_g"});
    // Body is expected to see the new parts table without ReloadTables, while the gender table
    // below is followed by a reload.
    WriteTable("capart", krtest::TwoDaText({"LABEL", "NAME"}, {{"footr", "footr"}, {"footl", "footl"}}));
    RecordedCalls().clear();
    ASSERT_NE(Body(*creature), nullptr);
    EXPECT_TRUE(RecordedCallsStartingWith("pmh0: AttachModel ").empty());
    // No gender letter: no part-based body.
    WriteTable("gender", krtest::TwoDaText({"LABEL", "GENDER"}, {{"Male", ""}}));
    ReloadTables();
    // The same creature had a body a moment ago; a rebuild that can't name a body has to leave
    // null and not the old object.
    EXPECT_EQ(Body(*creature), nullptr);
}

}  // namespace
