// Placed creatures in the area instance file: the facing stored as a unit vector, the
// placed creature written and read back whole with its inventory, equipment, visual
// transform and comment, and creatures made from a blueprint.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "creaturefixture.h"
#include "exobase/resgff.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/iteminstance.h"
#include "veymath/quaternion.h"

namespace {

// The creatures of these tests have no scene, so what is checked is their fields and files, not a
// body. WriteRing and FillBlueprint go together: the blueprint names the ring by resource, and the
// ring's file must be there when a creature turns that name into an item.
class CreatureInstanceTest : public krtest::CreatureTest {
protected:
    void WriteRing() {
        krtest::BlueprintBuilder ring("UTI ");
        ring.Gff().SetInt(&ring.Top(), krtest::kRing, "BaseItem");
        WriteBlueprint(ring, "kr_ring", 2025);
    }
    // A creature blueprint carrying one ring, wearing one in slot 1, with one random list entry.
    static void FillBlueprint(TKRCreatureTemplate& blueprint) {
        blueprint.TemplateResRef = CResRef("kr_way");
        blueprint.Tag = CExoString("WAY");
        blueprint.Race = 6;
        blueprint.Gender = 1;
        blueprint.Phenotype = 2;
        blueprint.FactionID = 4;
        // Set before BodyParts is written below: the appearance decides whether the creature has
        // body parts, and a whole-model row leaves it with a count of 0. Colors gets its array by
        // hand on the next line.
        blueprint.SetAppearance(krtest::kPartBased);
        blueprint.Colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
        blueprint.Colors[0] = 7;
        blueprint.BodyParts[3] = 5;
        blueprint.Conversation = CResRef("kr_talk");
        blueprint.RandomList->push_back(CResRef("kr_loot"));
        auto carried = std::make_unique<KRInventoryObjectRef>();
        carried->ResRef = std::make_unique<CResRef>("kr_ring");
        carried->x = 0;
        carried->y = 0;
        // Moves ownership of the entry into the blueprint; carried is empty afterwards.
        blueprint.Items->push_back(std::move(carried));
        (*blueprint.Equipment)[1] = std::make_unique<KRInventoryObjectRef>();
        (*blueprint.Equipment)[1]->ResRef = std::make_unique<CResRef>("kr_ring");
    }
    static float Heading(const Quaternion& q) { return QuaternionYawDegrees(q); }
    // A quaternion and its negative are the same turn, so the dot product may be 1 or -1; taking
    // its size accepts both. A plain comparison could fail on a rotation rebuilt from a facing
    // vector with the opposite sign.
    static bool SameRotation(const Quaternion& a, const Quaternion& b) {
        return std::fabs(std::fabs(Quaternion::Dot(a, b)) - 1.0f) < 1e-5f;
    }
};

TEST_F(CreatureInstanceTest, HeadingWrittenAsFacingVectorAndReadBack) {
    struct Case {
        float heading;
        float x, y;
    };
    const float half = std::sqrt(0.5f);
    // A heading of 0 looks along +Y and grows anticlockwise, giving x = -sin and y = cos. So 90
    // gives (-1, 0), and -135 gives (0.707, -0.707).
    const Case cases[] = {{0, 0, 1}, {90, -1, 0}, {180, 0, -1}, {-90, 1, 0}, {45, -half, half}, {-135, half, -half}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        TKRCreatureInstance creature(nullptr, nullptr);
        const Quaternion q = EulerDegreesToQuaternion(c.heading, 0.0f, 0.0f);
        creature.SetOrientation(q.w, q.x, q.y, q.z);
        creature.SetPosition(1, 2, 3);
        CResGFF git;
        CResStruct top;
        ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
        // The comment struct and its file may be null: the position and facing go to the area file
        // alone.
        creature.SaveGIT(&git, &top, nullptr, nullptr);
        bool found = false;
        EXPECT_NEAR(git.GetFloat(&top, "XOrientation", found), c.x, 1e-5f);
        EXPECT_NEAR(git.GetFloat(&top, "YOrientation", found), c.y, 1e-5f);
        EXPECT_EQ(git.GetFloat(&top, "ZPosition", found), 3.0f);

        TKRCreatureInstance back(nullptr, nullptr);
        back.LoadGIT(&git, &top, nullptr, nullptr);
        // The file holds two numbers for the facing, so the quaternion is rebuilt from them and
        // may differ in its last digits or its sign. The position is compared exactly.
        EXPECT_TRUE(SameRotation(back.Orientation, q));
        EXPECT_EQ(back.Position, Vector(1, 2, 3));
    }
    // A facing vector of any length gives its heading; none at all faces +Y.
    struct Read {
        float x, y;
        float heading;
    };
    // Length does not count: (-3, 0) points the same way as (-1, 0) and reads as 90, and (0.5,
    // 0.5) lies halfway between +Y and +X, which is -45.
    for (const Read& r : {Read{-3, 0, 90}, Read{0, 0, 0}, Read{0.5f, 0.5f, -45}}) {
        CResGFF git;
        CResStruct top;
        ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
        git.SetFloat(&top, r.x, "XOrientation");
        git.SetFloat(&top, r.y, "YOrientation");
        TKRCreatureInstance creature(nullptr, nullptr);
        creature.LoadGIT(&git, &top, nullptr, nullptr);
        EXPECT_NEAR(Heading(creature.Orientation), r.heading, 1e-3f) << r.x << " " << r.y;
    }
}

TEST_F(CreatureInstanceTest, NewCreatureIsTurnedByTheDefaultOrientation) {
    TKRCreatureInstance creature(nullptr, nullptr);
    // MadeFromABlueprint expects this same value from a creature that is given a blueprint but no
    // facing.
    EXPECT_EQ(creature.Orientation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(creature.Position, Vector(0, 0, 0));
    EXPECT_EQ(creature.AsCreature(), &creature);
    EXPECT_EQ(creature.ContainerForm, TKRContainer::kPlacedForm);
    EXPECT_EQ(creature.SceneObject, nullptr);
}

TEST_F(CreatureInstanceTest, PlacedCreatureRoundTripsWithInventoryTransformAndComment) {
    WriteRing();
    TKRCreatureTemplate blueprint;
    FillBlueprint(blueprint);
    TKRCreatureInstance creature(nullptr, nullptr);
    // The copy turns the resource names of the ring entries into item instances, which the two
    // assertions before the save rely on.
    creature.CopyFromTemplate(&blueprint);
    creature.Comment = CExoString("by the well");
    creature.SetPosition(4, 5, 0.5f);
    const float transform[kVisualTransformCount] = {2, 2, 2, 0, 0, 15, 0, 0, 1, 1.5f};
    creature.SetVisualTransform(transform);
    ASSERT_EQ(creature.Items->size(), 1u);
    ASSERT_TRUE((*creature.Equipment)[1] && (*creature.Equipment)[1]->Instance);

    CResGFF git, gic;
    CResStruct gitTop, gicTop;
    ASSERT_TRUE(git.CreateFile(&gitTop, "GIT ", "V3.2"));
    ASSERT_TRUE(gic.CreateFile(&gicTop, "GIC ", "V3.2"));
    creature.SaveGIT(&git, &gitTop, &gicTop, &gic);
    bool found = false;
    EXPECT_STREQ(gic.GetString(&gicTop, "Comment", found).Text(), "by the well");
    // 0xFFFFFFFF is what GetFieldType gives for a field that is not there: the comment belongs to
    // the GIC file and must not end up in the GIT.
    EXPECT_EQ(git.GetFieldType(&gitTop, "Comment"), 0xFFFFFFFFu);
    EXPECT_EQ(git.GetFieldType(&gitTop, "ItemList"), CResGFF::FIELD_LIST);
    EXPECT_EQ(git.GetFieldType(&gitTop, "Equip_ItemList"), CResGFF::FIELD_LIST);
    EXPECT_EQ(git.GetFieldType(&gitTop, "VisualTransform"), CResGFF::FIELD_STRUCT);

    for (const bool withComment : {true, false}) {
        SCOPED_TRACE(withComment);
        TKRCreatureInstance back(nullptr, nullptr);
        back.Comment = CExoString("old");
        // The null struct, not the file beside it, is what tells LoadGIT to leave the comment
        // alone, so "old" survives the second pass.
        back.LoadGIT(&git, &gitTop, withComment ? &gicTop : nullptr, &gic);
        EXPECT_STREQ(back.Comment.Text(), withComment ? "by the well" : "old");
        // The instance file keeps neither the comment nor the blueprint's resource type.
        back.Comment = creature.Comment;
        back.ResourceType = creature.ResourceType;
        // Naming the base class runs its comparison alone, so the position and facing are checked
        // apart further down.
        EXPECT_TRUE(back.TKRCreature::Equals(creature));
        ASSERT_EQ(back.Items->size(), 1u);
        EXPECT_EQ((*back.Items)[0]->Instance->BaseItem, krtest::kRing);
        EXPECT_EQ((*back.Items)[0]->Instance->TemplateResRef, CResRef("kr_ring"));
        EXPECT_EQ(back.Items->front()->x, 0);
        ASSERT_TRUE((*back.Equipment)[1] && (*back.Equipment)[1]->Instance);
        float values[kVisualTransformCount];
        back.GetVisualTransform(values);
        for (int i = 0; i < kVisualTransformCount; ++i) EXPECT_EQ(values[i], transform[i]) << i;
        EXPECT_EQ(back.Position, Vector(4, 5, 0.5f));
        EXPECT_TRUE(SameRotation(back.Orientation, creature.Orientation));
        // Loading the same struct again replaces what the creature holds.
        back.LoadGIT(&git, &gitTop, nullptr, nullptr);
        // A load that appended to the list would leave 2 entries here.
        EXPECT_EQ(back.RandomList->size(), 1u);
        EXPECT_EQ(back.Items->size(), 1u);
    }

    // A creature that holds nothing still writes its equipment list.
    TKRCreatureInstance bare(nullptr, nullptr);
    CResGFF empty;
    CResStruct top;
    ASSERT_TRUE(empty.CreateFile(&top, "GIT ", "V3.2"));
    bare.SaveGIT(&empty, &top, nullptr, nullptr);
    EXPECT_EQ(empty.GetFieldType(&top, "Equip_ItemList"), CResGFF::FIELD_LIST);
    // No transform was set, so no struct is written; on the creature above, setting one made it
    // appear.
    EXPECT_EQ(empty.GetFieldType(&top, "VisualTransform"), 0xFFFFFFFFu);
}

TEST_F(CreatureInstanceTest, MadeFromABlueprint) {
    WriteRing();
    TKRCreatureTemplate blueprint;
    FillBlueprint(blueprint);

    // Placed: the whole blueprint, its random list once, its items made into placed items.
    const Quaternion facing = EulerDegreesToQuaternion(30, 0, 0);
    TKRCreatureInstance placed(nullptr, &blueprint, facing, Vector(7, 8, 9));
    // Compared exactly, since the constructor keeps the facing as given and no file stands in
    // between.
    EXPECT_EQ(placed.Orientation, facing);
    EXPECT_EQ(placed.Position, Vector(7, 8, 9));
    EXPECT_TRUE(placed.TKRCreature::Equals(blueprint));
    EXPECT_STREQ(placed.Tag.Text(), "WAY");
    ASSERT_EQ(placed.RandomList->size(), 1u);
    EXPECT_EQ((*placed.RandomList)[0], CResRef("kr_loot"));
    ASSERT_EQ(placed.Items->size(), 1u);
    ASSERT_TRUE((*placed.Items)[0]->Instance);
    // Once the item instance exists the entry no longer holds a resource name, so the instance
    // alone says what the item is.
    EXPECT_FALSE((*placed.Items)[0]->ResRef);
    EXPECT_EQ((*placed.Items)[0]->Instance->BaseItem, krtest::kRing);
    ASSERT_TRUE((*placed.Equipment)[1] && (*placed.Equipment)[1]->Instance);
    EXPECT_EQ(placed.ContainerForm, TKRContainer::kPlacedForm);

    // Scene only: the fields a scene object needs, with arrays the copy that follows fills.
    TKRCreatureInstance preview(nullptr, &blueprint);
    EXPECT_EQ(preview.Orientation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(preview.TemplateResRef, CResRef("kr_way"));
    EXPECT_EQ(preview.Race, 6);
    EXPECT_EQ(preview.Gender, 1);
    EXPECT_EQ(preview.Phenotype, 2);
    EXPECT_EQ(preview.Appearance, krtest::kPartBased);
    EXPECT_EQ(preview.FactionID, 4);
    EXPECT_EQ(preview.Conversation, CResRef("kr_talk"));
    EXPECT_EQ(preview.BodyPartCount, TKRCreature::kBodyParts);
    ASSERT_TRUE(preview.BodyParts && preview.Colors);
    // The array is there but still zeroed; the blueprint's 5 arrives with Assign below. Code that
    // reads BodyParts between the two steps sees 0 and not the blueprint's value.
    EXPECT_EQ(preview.BodyParts[3], 0);
    EXPECT_TRUE(preview.Tag.IsEmpty());
    EXPECT_TRUE(preview.Items->empty());
    EXPECT_TRUE(preview.RandomList->empty());
    preview.Assign(blueprint);
    EXPECT_EQ(preview.BodyParts[3], 5);
    // One entry and not two: the constructor left the list empty, so the copy brings in the
    // blueprint's entry once.
    EXPECT_EQ(preview.RandomList->size(), 1u);

    // Any other blueprint kind copies nothing and builds nothing.
    TKRCreatureInstance none(nullptr, nullptr, facing, Vector(1, 1, 1));
    EXPECT_FALSE(none.TemplateResRef.IsSet());
    EXPECT_EQ(none.SceneObject, nullptr);
}

}  // namespace
