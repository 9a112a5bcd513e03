// The preview's rules without a window: part-based model and texture names with their
// phenotype and race fallbacks, the colour block, the armour override, the numbers the
// Appearance page lists, the camera framing and the mouse's drag and wheel steps.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "creature/creaturepreview.h"
#include "creatureformfixture.h"
#include "exobase/c2da.h"
#include "objects/itemtemplate.h"

namespace {

namespace cp = creature_preview;

// An empty CExoString may hold a null Text(), and std::string must not be built from null, so null
// becomes "". Cases can then expect "" for "no name".
std::string S(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Resources that "exist" for one case: names of models (2002) and textures (6).
class FakeResources {
public:
    // Takes both sets by value and moves them in, so a case can pass brace lists directly.
    FakeResources(std::set<std::string> models, std::set<std::string> textures)
        : models_(std::move(models)), textures_(std::move(textures)) {
        // The hook is shared by the whole namespace and captures this, so one instance should live
        // at a time and must stay in scope for every lookup of its case.
        cp::SetExistsTest([this](const CExoString& name, uint16_t type) {
            // Any type other than kModelType is looked up among the textures. The match is exact
            // and case-sensitive, so names need the spelling the code builds, such as HEAD in
            // capitals.
            const std::set<std::string>& set = type == cp::kModelType ? models_ : textures_;
            return set.count(S(name)) > 0;
        });
    }
    // Removes the lambda before the sets it reads are gone; otherwise the next lookup would go
    // through a dangling this.
    ~FakeResources() { cp::SetExistsTest(nullptr); }

private:
    std::set<std::string> models_, textures_;
};

TEST(CreaturePreviewNames, PrefixesAndFallbacks) {
    EXPECT_EQ(S(cp::ModelPrefix('m', 'h', 2, true)), "pmh2");
    EXPECT_EQ(S(cp::ModelPrefix('f', 'e', 12, true)), "pfe12");
    EXPECT_EQ(S(cp::ModelPrefix('f', 'e', 12, false)), "pfe1") << "heads and single parts take the first digit";
    // Part numbers are padded to three digits: 7 becomes 007.
    EXPECT_EQ(S(cp::BodyPartModelName(CExoString("pmh0"), CExoString("chest"), 7)), "pmh0_chest007");
    EXPECT_EQ(S(cp::HeadModelName(CExoString("pmh0"), 12)), "pmh0_HEAD012");
    // The cut leaves 16 characters: five for "pmh0_" and eleven of the stem.
    EXPECT_EQ(S(cp::CutToResRef(CExoString("pmh0_averyveryverylongstem001"))), "pmh0_averyveryve");

    FakeResources resources({"pmh2_legl001", "pmh2_HEAD002"}, {});
    const CExoString prefix("pmh2"), fallback("pmh0");
    EXPECT_EQ(S(cp::PartModelWithFallback(prefix, fallback, CExoString("legl"), 1)), "pmh2_legl001");
    // Neither chest model exists here, yet the fallback name comes back: only the first choice is
    // tested. With an empty fallback, as in the next check, the prefix's own name is kept.
    EXPECT_EQ(S(cp::PartModelWithFallback(prefix, fallback, CExoString("chest"), 1)), "pmh0_chest001");
    EXPECT_EQ(S(cp::PartModelWithFallback(prefix, CExoString(), CExoString("chest"), 1)), "pmh2_chest001");
    EXPECT_EQ(S(cp::HeadModelWithFallback(prefix, fallback, 2)), "pmh2_HEAD002");
    EXPECT_EQ(S(cp::HeadModelWithFallback(prefix, fallback, 3)), "pmh0_HEAD003");
}

TEST(CreaturePreviewNames, TextureRules) {
    struct Case {
        const char* what;
        const char* model;
        int appearance;
        int phenotype;
        std::set<std::string> textures;
        const char* expected;
    };
    // Each row lists only the textures that should matter. In the first, the creature's own
    // texture exists and is still passed over; in the fourth nothing exists, so the last name is
    // returned untested. The phenotype 10 row offers pmh10_chest001 to show that it is not picked.
    const Case cases[] = {
        {"row 568 takes the human letter untested", "pme0_chest001", 568, 0, {"pme0_chest001"}, "pmh0_chest001"},
        {"row 569 tries its own letter first", "pme0_chest001", 569, 0, {"pme0_chest001"}, "pme0_chest001"},
        {"then the human letter", "pme2_chest001", 569, 2, {"pmh2_chest001"}, "pmh2_chest001"},
        {"then phenotype 0", "pme2_chest001", 569, 2, {}, "pmh0_chest001"},
        {"phenotype 9 still tries the human letter", "pme9_chest001", 569, 9, {"pmh9_chest001"}, "pmh9_chest001"},
        {"phenotype 10 goes to the human phenotype 0", "pme10_chest001", 569, 10, {"pmh10_chest001"}, "pmh0_chest001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew in each round, so the hook is cleared and no texture carries over from the
        // row before.
        FakeResources resources({}, c.textures);
        EXPECT_EQ(
            S(cp::BuildPartTextureName(CExoString(c.model), c.appearance, c.phenotype, 'm', CExoString("chest"), 1)),
            c.expected);
    }
    {
        FakeResources resources({}, {"pmh2_chest001", "pme2_HEAD001"});
        EXPECT_EQ(S(cp::UpdatePartTextureName(CExoString("pme2_chest001"))), "pmh2_chest001");
        EXPECT_EQ(S(cp::UpdatePartTextureName(CExoString("pme2_neck001"))), "pmh0_neck001");
        // Heads keep their race letter: pme2_HEAD002 is missing and falls to pme0, where the neck
        // above went from pme2 to pmh0.
        EXPECT_EQ(S(cp::HeadTextureName(CExoString("pme2_HEAD001"))), "pme2_HEAD001");
        EXPECT_EQ(S(cp::HeadTextureName(CExoString("pme2_HEAD002"))), "pme0_HEAD002");
    }
}

TEST(CreaturePreviewNames, ColourBlockAndArmourOverride) {
    TKRItemTemplate armour;
    armour.BaseItem = 16;
    armour.SetModelType(3);
    armour.EnsureColors();
    const uint8_t colours[6] = {10, 11, 12, 13, 14, 15};  // leather 1, 2, cloth 1, 2, metal 1, 2
    // Writes six bytes through the raw pointer, so EnsureColors has to come first.
    std::copy(std::begin(colours), std::end(colours), armour.Colors.get());
    const uint8_t creature[4] = {1, 2, 3, 4};  // skin, hair, tattoo 1, 2
    uint16_t block[cp::kColorBlockSize];
    // Each entry holds its band in the high byte and the colour in the low one: metal 1 is 14 and
    // gives 0x200 + 14 = 0x20e. The block runs skin, hair, metal, cloth, leather, tattoo, while
    // the item stores leather, cloth, metal.
    cp::FillColorBlock(creature, &armour, block);
    // Both metals in the 512 band.
    const uint16_t expected[cp::kColorBlockSize] = {1, 0x102, 0x20e, 0x20f, 0x40c, 0x40d, 0x50a, 0x50b, 0x603, 0x604};
    EXPECT_TRUE(std::equal(std::begin(block), std::end(block), std::begin(expected)));
    // The block still holds the armoured values, so this also proves that the six item entries are
    // overwritten with 0 and not merely skipped.
    cp::FillColorBlock(creature, nullptr, block);
    const uint16_t bare[cp::kColorBlockSize] = {1, 0x102, 0, 0, 0, 0, 0, 0, 0x603, 0x604};
    EXPECT_TRUE(std::equal(std::begin(block), std::end(block), std::begin(bare)));

    // Fatal on purpose: the loop writes Parts[7] and must not run on a shorter array.
    ASSERT_GE(armour.PartCount, cp::kBodyPartCount);
    // Worn numbers 0 to 2 leave the creature's own 9 showing; higher ones replace it. 200 would
    // turn negative if the byte were read as signed. The first element must spell out std::pair,
    // since the type of the list is deduced from it.
    for (const auto& [worn, shown] : {std::pair{0, 9}, {1, 9}, {2, 9}, {5, 5}, {200, 200}}) {
        armour.Parts[7] = static_cast<uint8_t>(worn);
        EXPECT_EQ(cp::ShownPartNumber(&armour, 7, 9), shown) << worn;
        EXPECT_EQ(cp::ArmourOverrides(&armour, 7), worn > 2) << worn;
    }
    EXPECT_EQ(cp::ShownPartNumber(nullptr, 7, 9), 9);
}

TEST(CreaturePreviewNames, ListedNumbers) {
    // The models sit on the edges of the listed ranges. Heads 50, 99 and 200 exist but are left
    // out, as are chests 3 and 199, while chests 200 and 255 are listed.
    FakeResources resources(
        {"pmh0_HEAD001", "pmh0_HEAD049", "pmh0_HEAD050", "pmh0_HEAD099", "pmh0_HEAD100", "pmh0_HEAD199", "pmh0_HEAD200",
         "pmh0_chest002", "pmh0_chest003", "pmh0_chest199", "pmh0_chest200", "pmh0_chest255"},
        {});
    // Keeps the entries' order, so the comparisons check sorting as well as content.
    const auto numbers = [](const std::vector<cp::ListEntry>& entries) {
        std::vector<int> found;
        for (const cp::ListEntry& entry : entries) found.push_back(entry.Number);
        return found;
    };
    const std::vector<cp::ListEntry> heads = cp::HeadEntries(CExoString("pmh0"));
    EXPECT_EQ(numbers(heads), (std::vector<int>{0, 1, 49, 100, 199}));
    EXPECT_EQ(S(heads[0].Name), "pmh0_HEAD000") << "0 is listed without a model";
    EXPECT_EQ(numbers(cp::BodyPartEntries(CExoString("pmh0"), CExoString("chest"))),
              (std::vector<int>{0, 2, 200, 255}));
}

TEST(CreaturePreviewNames, FramingDragAndWheel) {
    const Quaternion camera = cp::FramingOrientation();
    const Vector back = cp::BackAxis(camera);
    EXPECT_NEAR(back.x, 0.0f, 1e-5f);
    EXPECT_NEAR(back.y, 1.0f, 1e-5f);
    EXPECT_NEAR(back.z, 0.0f, 1e-5f);
    // Only the centre's height, 0.7, reaches the result; the 4.4 is the distance along the back
    // axis, which is +Y here.
    const Vector position = cp::FramingPosition(camera, Vector(5.0f, 6.0f, 0.7f), 2.0f);
    EXPECT_NEAR(position.x, 0.0f, 1e-5f) << "the centre's x and y are not used";
    EXPECT_NEAR(position.y, 4.4f, 1e-5f);
    EXPECT_NEAR(position.z, 0.7f, 1e-5f);

    const float pi = 3.14159265358979f;
    // The identity rotation, w first, so each result below is the bare step.
    const Quaternion none(1.0f, 0.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        float dx, dz;
        Quaternion expected;
    };
    // The larger move picks the axis and only its sign counts, so 0.5 and 50 give the same step.
    // Quaternions hold half angles: pi/128 is a tilt of pi/64, about 2.8 degrees, and pi/64 a turn
    // of pi/32, about 5.6 degrees.
    const Case cases[] = {
        {"mostly up tilts about world X", 0.1f, 0.5f, {std::cos(pi / 128), std::sin(pi / 128), 0, 0}},
        {"a long way up is still one step", 0.1f, 50.0f, {std::cos(pi / 128), std::sin(pi / 128), 0, 0}},
        {"down tilts back", 0.0f, -0.5f, {std::cos(pi / 128), -std::sin(pi / 128), 0, 0}},
        {"mostly right turns against it", 0.5f, 0.1f, {std::cos(pi / 64), 0, 0, -std::sin(pi / 64)}},
        {"equal moves turn", -0.5f, 0.5f, {std::cos(pi / 64), 0, 0, std::sin(pi / 64)}},
        {"no move keeps it", 0.0f, 0.0f, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Quaternion q = cp::RotateStep(none, c.dx, c.dz);
        EXPECT_NEAR(q.w, c.expected.w, 1e-5f);
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-5f);
    }
    // The turn is about the creature's own up axis: tilted a quarter about X it turns about -Y.
    const Quaternion tilted(std::cos(pi / 4), std::sin(pi / 4), 0.0f, 0.0f);
    const Quaternion turned = cp::RotateStep(tilted, 1.0f, 0.0f);
    // Taking the tilt back out leaves the step in world axes. A quarter turn about X carries the
    // creature's up axis from Z to -Y, so the step must show in y; a turn about world Z would show
    // in z instead. fabs leaves the direction open.
    const Quaternion about = Quaternion::Multiply(turned, Quaternion::Inverse(tilted));
    EXPECT_NEAR(std::fabs(about.y), std::sin(pi / 64), 1e-4f);
    EXPECT_NEAR(about.z, 0.0f, 1e-4f);

    EXPECT_FLOAT_EQ(cp::WheelStep(2.0f, true), 2.1f);
    EXPECT_FLOAT_EQ(cp::WheelStep(2.0f, false), 1.9f);
    // Shows that the step is a fixed 0.1 and not five percent: 0.55 - 0.1 = 0.45 is raised to 0.5,
    // whereas five percent off would stop at 0.5225.
    EXPECT_FLOAT_EQ(cp::WheelStep(0.55f, false), 0.5f) << "never closer than 0.5";
    EXPECT_FLOAT_EQ(cp::WheelStep(0.5f, false), 0.5f);
    // The limit must not act as a plain clamp, or rolling closer from 0.3 would throw the camera
    // back to 0.5.
    EXPECT_FLOAT_EQ(cp::WheelStep(0.3f, false), 0.3f) << "a closer camera is not pushed away";
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class CreaturePreviewSampleNames : public krtest::CreatureFormTest {};

TEST_F(CreaturePreviewSampleNames, DefaultPhenotypePrefixFromTheTable) {
    C2DA phenotypes{CResRef("PHENOTYPE")};
    // Fatal, because the checks below read rows of this table.
    ASSERT_TRUE(phenotypes.Load());
    // Row 1 leads to phenotype 0, hence pmh0. An empty result means there is no other phenotype to
    // try, and PartModelWithFallback then keeps the creature's own prefix.
    EXPECT_EQ(S(cp::DefaultPhenotypePrefix('m', 'h', 1, &phenotypes)), "pmh0");
    EXPECT_EQ(S(cp::DefaultPhenotypePrefix('m', 'h', 0, &phenotypes)), "") << "the same phenotype";
    EXPECT_EQ(S(cp::DefaultPhenotypePrefix('m', 'h', 2, &phenotypes)), "") << "row 2 names itself";
    EXPECT_EQ(S(cp::DefaultPhenotypePrefix('m', 'h', 77, &phenotypes)), "") << "no such row";
    EXPECT_EQ(S(cp::DefaultPhenotypePrefix('m', 'h', 1, nullptr)), "");
}

}  // namespace
