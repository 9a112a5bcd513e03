// Item blueprint previews on the real engine over the fixture base items and text models:
// the model chosen by model type, the composite parts and their fallbacks, the armour
// model by armour class, the environment map, the layered colour table and the turn the
// base item lies with.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "itemfixture.h"
#include "objects/itemtemplate.h"
#include "objects/itemtemplatemodel_internal.h"
#include "services/krtoptions.h"
#include "support/objects/previewengine.h"
#include "support/mediabuilders.h"
#include "veymath/quaternion.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

// Builds item previews with BuildModel and checks the resulting object: its model name, attached
// children, environment texture, user tag and orientation. SetUp writes the armour tables, a small
// text model for each name the cases expect to find, and the environment texture, then starts the
// preview engine. Model numbers left unwritten, such as 99, drive the fallback cases. The options
// pointer aims into the preview engine, so it may be used only while that engine lives. The last
// test needs no object and checks the colour table of a layered item directly.
class ItemPreviewTest : public krtest::ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested for here before more is built on it.
        if (HasFatalFailure()) return;
        WriteArmourTables(true);
        for (const char* name : {"w_blade_b_011", "w_blade_m_012", "w_blade_t_013", "w_blade_def", "it_ring_005",
                                 "helm_003", "gi_armor01", "gi_armor02", "gi_armor03", "gi_armor04"})
            WriteModel(name);
        WriteOverrideFile("chrome1.tga", krtest::ChromeMapBytes());
        preview = std::make_unique<krtest::PreviewEngine>();
        options = &preview->options;
    }
    void TearDown() override {
        preview->Finish();
        ItemTest::TearDown();
    }
    // Writes the smallest useful text model: a dummy root and one child mesh with a single
    // triangle. The root carries the model's own name, and the mesh names it as parent.
    void WriteModel(const std::string& name) {
        WriteOverrideFile(name + ".mdl", "newmodel " + name + "\nbeginmodelgeom " + name + "\nnode dummy " + name +
                                             "\n  parent NULL\nendnode\nnode trimesh " + name +
                                             "_mesh\n  parent " + name +
                                             "\n  bitmap kr_none\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n"
                                             "  faces 1\n    0 1 2 1 0 0 0 0\nendnode\nendmodelgeom " +
                                             name + "\ndonemodel " + name + "\n");
    }
    std::unique_ptr<krtest::PreviewEngine> preview;
    TKRTOptions* options = nullptr;  // the preview engine's settings
};

TEST_F(ItemPreviewTest, ModelsPartsEnvironmentAndTurnByModelType) {
    // A quaternion holds the half angle, so the cosine and sine of 45 degrees describe a turn of
    // 90 degrees.
    const float c = std::cos(static_cast<float>(M_PI / 4.0));
    const float s = std::sin(static_cast<float>(M_PI / 4.0));
    struct Case {
        const char* name;
        int32_t baseItem;
        // A shorter list leaves zeros behind it: {5} becomes 5, 0, 0.
        uint8_t parts[3];
        uint8_t torso;
        const char* model;  // null: no object
        std::vector<std::string> attached;
        bool environment;
        Quaternion orientation;
    };
    // For the blade, a missing first part drops the whole composite to w_blade_def, even though
    // parts 12 and 13 exist, while a missing second part is just left out. For armour the torso
    // number is not the class itself: torso 2 has class 3 and shows gi_armor04, torso 1 has class
    // 4 and shows gi_armor03.
    const Case cases[] = {
        {"composite with every part", krtest::kBlade, {11, 12, 13}, 0, "w_blade_b_011",
         {"w_blade_m_012", "w_blade_t_013"}, true, {}},
        {"composite without its first part: the default alone", krtest::kBlade, {99, 12, 13}, 0, "w_blade_def", {},
         true, {}},
        {"composite without its second part", krtest::kBlade, {11, 99, 13}, 0, "w_blade_b_011", {"w_blade_t_013"},
         true, {}},
        {"simple with its environment map, turned about Y", krtest::kRing, {5}, 0, "it_ring_005", {}, true,
         {c, 0, s, 0}},
        {"simple without a model or default", krtest::kBag, {1}, 0, nullptr, {}, false, {}},
        {"layered", krtest::kHelm, {3}, 0, "helm_003", {}, true, {}},
        {"armour class 0, turned about X", krtest::kArmour, {}, 0, "gi_armor01", {}, true, {c, s, 0, 0}},
        {"armour class 3", krtest::kArmour, {}, 2, "gi_armor04", {}, true, {c, s, 0, 0}},
        {"armour class 4", krtest::kArmour, {}, 1, "gi_armor03", {}, true, {c, s, 0, 0}},
        {"armour class 7", krtest::kArmour, {}, 4, "gi_armor02", {}, true, {c, s, 0, 0}},
        {"no base item row", 999, {}, 0, nullptr, {}, false, {}},
    };
    for (bool mapping : {true, false}) {
        options->UseEnvironmentMapping = mapping;
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (mapping ? "" : ", no environment mapping"));
            TKRItemTemplate item;
            MakeItem(item, k.baseItem);
            // Parts are written only up to the item's own PartCount, which depends on the base
            // item, so a case with fewer parts ignores the rest of its numbers.
            for (int i = 0; i < 3 && i < item.PartCount; ++i) item.Parts[i] = k.parts[i];
            if (item.PartCount > TKRItem::kTorsoPart) item.Parts[TKRItem::kTorsoPart] = k.torso;
            std::unique_ptr<Gob> gob(item.BuildModel());
            // Stops the test on a mismatch, so k.model is not null once the object is known to
            // exist.
            ASSERT_EQ(gob != nullptr, k.model != nullptr);
            if (!gob) continue;
            EXPECT_STREQ(gob->GetModelName(), k.model);
            EXPECT_EQ(gob->GetUserTag(), 2);
            // With mapping switched off no case may carry the texture, whatever its own flag says.
            EXPECT_EQ(bool(gob->environmentTexture), k.environment && mapping);
            std::vector<std::string> attached;
            for (int i = 0; i < gob->children.count; ++i) attached.emplace_back(gob->children[i]->GetModelName());
            EXPECT_EQ(attached, k.attached);
            const Quaternion turn = gob->GetOrientation();
            // The components are compared one by one, so the sign counts too: the negated
            // quaternion is the same turn but would fail here.
            EXPECT_NEAR(turn.w, k.orientation.w, 1e-6f);
            EXPECT_NEAR(turn.x, k.orientation.x, 1e-6f);
            EXPECT_NEAR(turn.y, k.orientation.y, 1e-6f);
            EXPECT_NEAR(turn.z, k.orientation.z, 1e-6f);
        }
    }
    // The attached parts die with the object.
    EXPECT_EQ(GobRegistry::Objects().count, 0);
}

TEST_F(ItemPreviewTest, LayeredColourTableCarriesSkinAndHairFirst) {
    TKRItemTemplate item;
    MakeItem(item, krtest::kHelm);
    // Leather 1, leather 2, cloth 1, cloth 2, metal 1, metal 2.
    const uint8_t colours[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) item.Colors[i] = colours[i];
    // Left uninitialised, so LayeredItemColours has to write all ten entries, including the two
    // closing zeros.
    uint16_t table[10];
    LayeredItemColours(item, table);
    // The high byte is the colour group and the low byte the item's colour. Metal comes first
    // although it is last in Colors: Colors[4] = 5 gives 0x205, cloth Colors[2] = 3 gives 0x403
    // and leather Colors[0] = 1 gives 0x501. The first two entries take nothing from the item.
    const uint16_t expected[10] = {0x000, 0x100, 0x205, 0x206, 0x403, 0x404, 0x501, 0x502, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table[i], expected[i]) << i;
    // Without colours the groups stay and each low byte drops to 0. The table still holds the
    // first result, so a skipped entry would show up.
    item.Colors.reset();
    LayeredItemColours(item, table);
    const uint16_t bare[10] = {0x000, 0x100, 0x200, 0x200, 0x400, 0x400, 0x500, 0x500, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table[i], bare[i]) << i;
}

}  // namespace
