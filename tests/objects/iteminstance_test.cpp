// Placed items: made from a blueprint with its inventory, the heading in the area
// instance struct with each ground rotation, and the scene object built on the
// real engine from fixture models.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "itemfixture.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "services/krtoptions.h"
#include "support/mediabuilders.h"
#include "support/modelcleanup.h"
#include "veymath/quaternion.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace {

using krtest::ItemTest;

// Makes placed items from blueprints, saves and loads their area structs, and builds their models
// in an engine scene. WriteItemBlueprint puts a blueprint into the override folder,
// TKRItemTemplate loads it, and TKRItemInstance takes over its values and inventory. The tests
// without models pass a null scene. The derived ItemModelTest adds model files, the program
// options, the resource bridge and a scene, which come up in that order and have to be released
// with the scene objects first and the options last.
class ItemInstanceTest : public ItemTest {
protected:
    // The name serves as both resource name and tag. Each blueprint has a stack of 2, first part
    // 11 and one property that adds 1000 to the cost, figures the cost checks below build on. The
    // property has no CostValue and so takes the default.
    void WriteItemBlueprint(const char* name, int32_t baseItem, const std::vector<const char*>& inventory = {}) {
        krtest::BlueprintBuilder builder("UTI ");
        builder.Gff().SetInt(&builder.Top(), baseItem, "BaseItem");
        builder.String("Tag", name).String("Comment", "from the blueprint");
        builder.Gff().SetWord(&builder.Top(), 2, "StackSize");
        builder.Gff().SetByte(&builder.Top(), 11, "ModelPart1");
        CResList properties;
        builder.Gff().AddList(&properties, &builder.Top(), "PropertiesList");
        CResStruct property;
        builder.Gff().AddListElement(&property, &properties, 0);
        builder.Gff().SetWord(&property, 0, "PropertyName");
        builder.Gff().SetByte(&property, 1, "CostTable");
        // Without inventory the list is left out altogether, not written empty.
        if (!inventory.empty()) {
            CResList list;
            builder.Gff().AddList(&list, &builder.Top(), "ItemList");
            for (const char* item : inventory) {
                CResStruct element;
                builder.Gff().AddListElement(&element, &list, 0);
                builder.Gff().SetResRef(&element, CResRef(item), "InventoryRes");
            }
        }
        WriteBlueprint(builder, name, 2025);
    }
};

TEST_F(ItemInstanceTest, MadeFromABlueprintWithItsInventory) {
    // The ring goes into the folder first because the bag refers to it by name.
    WriteItemBlueprint("kr_ring", krtest::kRing);
    WriteItemBlueprint("kr_bag", krtest::kBag, {"kr_ring", "kr_ring"});
    TKRItemTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_bag", -1));
    TKRItemInstance bag(nullptr, &blueprint);
    EXPECT_EQ(bag.AsItem(), &bag);
    EXPECT_STREQ(bag.Tag.Text(), "kr_bag");
    EXPECT_STREQ(bag.Comment.Text(), "from the blueprint");
    EXPECT_EQ(bag.ResourceType, 2025);
    EXPECT_EQ(bag.Part(0), 11);
    // (5 + 1000 for the property) times the stack of 2.
    EXPECT_EQ(bag.Cost, 2010);
    // No placement was given: the position starts at -1 and the orientation is all zeros, which is
    // no rotation at all and differs from the identity.
    EXPECT_EQ(bag.Position.x, -1.0f);
    EXPECT_EQ(bag.Orientation, Quaternion(0, 0, 0, 0));
    ASSERT_EQ(bag.Items->size(), 2u);
    // The second of two equal names, so a repeated name has to give an entry of its own.
    const TKRItemInstance& ring = *(*bag.Items)[1]->Instance;
    EXPECT_EQ(ring.BaseItem, krtest::kRing);
    // Base cost 100 and 1000 for the property, times the multiplier 2 and the stack of 2, gives
    // 4400.
    EXPECT_EQ(ring.Cost, (100 + 1000) * 2 * 2);
    EXPECT_TRUE(bag.EqualsWithInventory(TKRItemInstance(bag)));

    // A blueprint of another kind fills nothing.
    TKRItemGeneratorTemplate generator;
    // The constructor accepts any kind of blueprint; from a generator the item keeps base item 0
    // and no properties.
    TKRItemInstance empty(nullptr, &generator);
    EXPECT_EQ(empty.BaseItem, 0);
    EXPECT_TRUE(empty.Properties.empty());
}

TEST_F(ItemInstanceTest, ABlueprintHoldingItselfIsNotOpenedInsideItself) {
    WriteItemBlueprint("kr_loop", krtest::kBag, {"kr_loop"});
    TKRItemTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_loop", -1));
    TKRItemInstance bag(nullptr, &blueprint);
    ASSERT_EQ(bag.Items->size(), 1u);
    // The inner bag exists, but its own inventory stays empty. Opening it as well would go on
    // without end.
    EXPECT_TRUE((*bag.Items)[0]->Instance->Items->empty());
}

TEST_F(ItemInstanceTest, HeadingWithEachGroundRotation) {
    // One base item without a ground rotation, one turned about Y, one about X, and one with no
    // row in the table. The casts give the list a single element type.
    for (int32_t baseItem : {int32_t(krtest::kBag), int32_t(krtest::kRing), int32_t(krtest::kArmour), int32_t(999)}) {
        for (auto [heading, lying] : {std::pair{0.0f, false}, std::pair{90.0f, false}, std::pair{90.0f, true},
                                      std::pair{-135.0f, true}}) {
            SCOPED_TRACE(testing::Message() << baseItem << " at " << heading << (lying ? " lying" : ""));
            TKRItemInstance item(nullptr);
            MakeItem(item, baseItem);
            const Quaternion facing = EulerDegreesToQuaternion(heading, 0, 0);
            // A placed item holds its ground rotation once read; a new one may hold the heading alone.
            const Quaternion held = lying ? Quaternion::Multiply(facing, GroundRotation(baseItem)) : facing;
            // Saving has to give the same heading whether or not the orientation already includes
            // the ground rotation.
            item.SetOrientation(held.w, held.x, held.y, held.z);
            item.SetPosition(1, 2, 3);
            CResGFF gff;
            CResStruct top;
            ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
            item.SaveGIT(&gff, &top, nullptr, nullptr);
            bool found = false;
            const float x = gff.GetFloat(&top, "XOrientation", found), y = gff.GetFloat(&top, "YOrientation", found);
            // The heading is stored as a direction: 0 degrees gives (0, 1), 90 gives (-1, 0) and
            // -135 gives about (0.707, -0.707). The factor turns degrees into radians.
            EXPECT_NEAR(x, -std::sin(heading * 0.0174532925f), 1e-5f);
            EXPECT_NEAR(y, std::cos(heading * 0.0174532925f), 1e-5f);
            EXPECT_STREQ(gff.GetFieldLabel(&top, 0), "XPosition");

            TKRItemInstance back(nullptr);
            back.LoadGIT(&gff, &top, nullptr, nullptr);
            EXPECT_EQ(back.Position.z, 3.0f);
            // A loaded item has its ground rotation applied in every case, even if it was saved
            // with the heading alone.
            const Quaternion expected = Quaternion::Multiply(facing, GroundRotation(baseItem));
            const Quaternion got = back.Orientation;
            // A quaternion and its negative are the same rotation, so the absolute value of the
            // dot product is compared with 1.
            EXPECT_NEAR(std::fabs(Quaternion::Dot(got, expected)), 1.0f, 1e-5f);
            // Saved again, the heading is the same.
            CResGFF again;
            ASSERT_TRUE(again.CreateFile(&top, "GIT ", "V3.2"));
            // Now the item certainly holds the ground rotation, so this fails if saving does not
            // take it out again.
            back.SaveGIT(&again, &top, nullptr, nullptr);
            EXPECT_NEAR(again.GetFloat(&top, "XOrientation", found), x, 1e-5f);
            EXPECT_NEAR(again.GetFloat(&top, "YOrientation", found), y, 1e-5f);
        }
    }
    const float half = std::sqrt(0.5f);
    // A quarter turn has the sine of half its angle in the axis component: sin 45 degrees, about
    // 0.707.
    EXPECT_NEAR(GroundRotation(krtest::kRing).y, half, 1e-6f);
    EXPECT_NEAR(GroundRotation(krtest::kArmour).x, half, 1e-6f);
    // Without a row the result is the identity, so multiplying by it changes nothing.
    EXPECT_EQ(GroundRotation(999), Quaternion());
}

TEST_F(ItemInstanceTest, CommentComesFromTheCommentStruct) {
    CResGFF gff, gic;
    CResStruct top, gicTop;
    ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
    ASSERT_TRUE(gic.CreateFile(&gicTop, "GIC ", "V3.2"));
    TKRItemInstance item(nullptr);
    MakeItem(item, krtest::kRing);
    item.Comment = CExoString("placed note");
    item.SaveGIT(&gff, &top, &gicTop, &gic);
    bool found = false;
    EXPECT_STREQ(gic.GetString(&gicTop, "Comment", found).Text(), "placed note");
    // This type value means that the field is absent: the comment goes to the comment struct and
    // not to the instance struct.
    EXPECT_EQ(gff.GetFieldType(&top, "Comment"), 0xFFFFFFFFu);
    TKRItemInstance back(nullptr);
    back.Comment = CExoString("old");
    // With no comment struct to read from, the comment already held stays.
    back.LoadGIT(&gff, &top, nullptr, nullptr);
    EXPECT_STREQ(back.Comment.Text(), "old");
    back.LoadGIT(&gff, &top, &gicTop, &gic);
    EXPECT_STREQ(back.Comment.Text(), "placed note");
    // 100 times the multiplier 2, for a single ring without properties.
    EXPECT_EQ(back.Cost, 200);
}

// The item models as text models in the override folder, read by the engine through its
// resource bridge.
class ItemModelTest : public ItemInstanceTest {
protected:
    void SetUp() override {
        ItemInstanceTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure is checked
        // before building on it.
        if (HasFatalFailure()) return;
        WriteArmourTables(true);
        // The files are in lower case while the item asks for names with an upper-case B, M or T,
        // so they have to be found regardless of case. The bag gets no model on purpose, for the
        // case without an object.
        for (const char* name : {"w_blade_b_011", "w_blade_m_012", "w_blade_t_013", "w_blade_def", "it_ring_005",
                                 "helm_003", "gi_armor01", "gi_armor03", "gi_cloak01"})
            WriteModel(name);
        support::TgaSpec chrome;
        chrome.width = chrome.height = 2;
        // Four pixels of three bytes each.
        chrome.pixels.assign(12, 200);
        const std::vector<uint8_t> tga = support::BuildTga(chrome);
        WriteOverrideFile("chrome1.tga", std::string(tga.begin(), tga.end()));
        options = std::make_unique<TKRTOptions>();
        // The global must point at the options before a model is built, as the environment map
        // setting is taken from there.
        KRTOptions = options.get();
        bridge = std::make_unique<CVeyraInterface>();
        scene = std::make_unique<Scene>("items");
    }
    void TearDown() override {
        // The count is read again after each delete, so the loop relies on a deleted object
        // leaving the registry and copes with one that takes others along.
        List<Gob*>& objects = GobRegistry::Objects();
        while (objects.count > 0) delete objects[objects.count - 1];
        // The scene goes before the cached models, and the bridge they were read through goes
        // after them.
        scene.reset();
        krtest::FreeAllCachedModels();
        bridge.reset();
        // Cleared before the options are destroyed, so the global never points at a dead object.
        KRTOptions = nullptr;
        options.reset();
        // Checked once the scene, models and bridge are gone, when no resource stream may still be
        // open.
        EXPECT_EQ(VeyResourceOpenCount(), 0);
        ItemInstanceTest::TearDown();
    }
    // A dummy root with the model's name and a single triangle below it, enough for the engine to
    // load a model with geometry.
    void WriteModel(const std::string& name) {
        WriteOverrideFile(name + ".mdl", "newmodel " + name + "\nbeginmodelgeom " + name + "\nnode dummy " + name +
                                             "\n  parent NULL\nendnode\nnode trimesh " + name +
                                             "_mesh\n  parent " + name +
                                             "\n  bitmap kr_none\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n"
                                             "  faces 1\n    0 1 2 1 0 0 0 0\nendnode\nendmodelgeom " +
                                             name + "\ndonemodel " + name + "\n");
    }
    static std::vector<std::string> Names(const CExoStringList& names) {
        std::vector<std::string> out;
        for (int i = 0; i < names.GetCount(); ++i) out.emplace_back(names[i]->Text());
        return out;
    }
    std::unique_ptr<TKRTOptions> options;
    std::unique_ptr<CVeyraInterface> bridge;
    std::unique_ptr<Scene> scene;
};

TEST_F(ItemModelTest, ThreePartsInBothModes) {
    // Mode 0 attaches the other two parts to the main object; mode 1 makes them objects of their
    // own. Mode 0 runs first, so its check that no middle object is registered cannot meet one
    // left from mode 1.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TKRItemInstance blade(scene.get());
        MakeItem(blade, krtest::kBlade);
        blade.Parts[0] = 11;
        blade.Parts[1] = 12;
        blade.Parts[2] = 13;
        blade.SetPosition(4, 5, 0);
        CExoStringList names;
        Gob* gob = blade.BuildModel(&names, mode);
        ASSERT_NE(gob, nullptr);
        EXPECT_EQ(Names(names), (std::vector<std::string>{"w_blade_B_011", "w_blade_M_012", "w_blade_T_013"}));
        EXPECT_EQ(gob->GetUserTag(), 2);
        // The pointer is converted to TKRBase before void, because a base class may start at
        // another address than the whole object and void pointers compare by address alone.
        EXPECT_EQ(gob->GetUserData(), static_cast<void*>(static_cast<TKRBase*>(&blade)));
        EXPECT_EQ(gob->GetScene(), scene.get());
        EXPECT_EQ(gob->GetPosition().x, 4.0f);
        // Two and not three, since the main part is the object itself.
        EXPECT_EQ(gob->attachedModels.count, mode == 0 ? 2 : 0);
        Gob* middle = GobRegistry::Find("w_blade_M_012");
        EXPECT_EQ(middle != nullptr, mode == 1);
        EXPECT_TRUE(gob->environmentTexture);  // three-part items always get it
    }
}

TEST_F(ItemModelTest, MainModelChoice) {
    struct Case {
        const char* name;
        int32_t baseItem;
        uint8_t part0;
        uint8_t torso;
        const char* model;  // null: no object
        bool environment;
    };
    // Part numbers are padded to three digits, so ring part 5 asks for it_ring_005. Blade part 99
    // has no file and falls back to w_blade_def, with no other parts attached. For armour the
    // torso part decides through its armour class: torso 3 gives gi_armor03 and torso 0 gives
    // gi_armor01.
    const Case cases[] = {
        {"missing main model: the default alone", krtest::kBlade, 99, 0, "w_blade_def", true},
        {"simple item with the environment map", krtest::kRing, 5, 0, "it_ring_005", true},
        {"armour class 5", krtest::kArmour, 0, 3, "gi_armor03", true},
        {"armour class 0", krtest::kArmour, 0, 0, "gi_armor01", true},
        {"coloured", krtest::kHelm, 3, 0, "helm_003", true},
        {"cloak", krtest::kCloak, 0, 0, "gi_cloak01", true},
        {"no model and no default", krtest::kBag, 1, 0, nullptr, false},
        {"no base item row", 999, 0, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRItemInstance item(scene.get());
        MakeItem(item, c.baseItem);
        item.Parts[0] = c.part0;
        // Only an item with enough parts has a torso entry; for the others this would write past
        // their parts.
        if (item.PartCount > TKRItem::kTorsoPart) item.Parts[TKRItem::kTorsoPart] = c.torso;
        CExoStringList names;
        Gob* gob = item.BuildModel(&names, 0);
        ASSERT_EQ(gob != nullptr, c.model != nullptr);
        if (!gob) continue;
        EXPECT_STREQ(gob->GetModelName(), c.model);
        EXPECT_EQ(gob->attachedModels.count, 0);
        EXPECT_EQ(bool(gob->environmentTexture), c.environment);
        delete gob;
    }
    // Without the setting no item gets the map.
    options->UseEnvironmentMapping = false;
    TKRItemInstance ring(scene.get());
    MakeItem(ring, krtest::kRing);
    ring.Parts[0] = 5;
    // The list of names is optional.
    Gob* gob = ring.BuildModel(nullptr, 0);
    ASSERT_NE(gob, nullptr);
    EXPECT_FALSE(gob->environmentTexture);
    delete gob;
}

TEST_F(ItemModelTest, PlacedFromABlueprintAndRebuilt) {
    WriteItemBlueprint("kr_ring", krtest::kRing);
    TKRItemTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_ring", -1));
    // The blueprint's part 11 has no ring model, so it is changed to 5 before the item takes it
    // over.
    blueprint.Parts[0] = 5;
    TKRItemInstance ring(scene.get(), &blueprint, EulerDegreesToQuaternion(90, 0, 0), Vector(1, 2, 3));
    Gob* gob = static_cast<Gob*>(ring.GetGob());
    ASSERT_NE(gob, nullptr);
    EXPECT_STREQ(gob->GetModelName(), "it_ring_005");
    EXPECT_EQ(gob->GetPosition().y, 2.0f);
    // 1100 times the multiplier 2 is 2200, times the stack of 2.
    EXPECT_EQ(ring.Cost, 2200 * 2);
    ring.Parts[0] = 99;  // no such model and no default
    ring.RebuildModel();
    // A rebuild that finds no model drops the old object instead of keeping it.
    EXPECT_EQ(ring.GetGob(), nullptr);
}

// Each rebuild names the models of that build only, so the area's statistics count them once.
TEST_F(ItemModelTest, ARebuildReplacesTheModelNames) {
    TKRItemInstance blade(scene.get());
    MakeItem(blade, krtest::kBlade);
    blade.Parts[0] = 11;
    blade.Parts[1] = 12;
    blade.Parts[2] = 13;
    const std::vector<std::string> expected{"w_blade_B_011", "w_blade_M_012", "w_blade_T_013"};
    // The first build happens here, after the parts were set, and fills ModelNames.
    ASSERT_NE(blade.GetGob(), nullptr);
    EXPECT_EQ(Names(*blade.ModelNames), expected);
    const int size = blade.GetModelDataSize();
    EXPECT_GT(size, 0);
    // If each build added to the list, four builds would leave twelve names and not three.
    for (int i = 0; i < 3; ++i) blade.RebuildModel();
    EXPECT_EQ(Names(*blade.ModelNames), expected);
    EXPECT_EQ(blade.GetModelDataSize(), size);
}

}  // namespace
