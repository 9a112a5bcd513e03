// Trigger data and placed triggers: reading defaults against the constructor,
// mistyped fields, kept values, the portrait rule, geometry appended after
// existing points, the orientation without w, the compare and the four forms.
#include <gtest/gtest.h>

#include "exobase/resgff.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "objects/waypointtemplate.h"
#include "support/objectmodelfixture.h"

namespace {

// Exercises trigger data by writing GFF structs in memory, reading them into trigger objects and
// comparing the outcome, or by comparing and copying the objects directly. The fixture prepares a
// portraits table and an empty UTT struct before each test; the struct serves the defaults test,
// and tests that need another file type or one file per case create their own. The plain data
// class is checked for its defaults, portrait rule and compare, the placed instance for its
// geometry, orientation and constructors. Reading changes an existing object, so the tests put
// recognisable values in first and then look at which ones survive.
class TriggerTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        krtest::ObjectModelTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so its outcome has to be
        // asked for here before anything builds on it.
        if (HasFatalFailure()) return;
        // Row numbers follow the order given: gnome is 0, elf 1 and dwarf 2. The names lack the
        // "po_" that the resrefs in the portrait test carry.
        WriteTable("portraits", krtest::TwoDaText({"BaseResRef"}, {{"gnome"}, {"elf"}, {"dwarf"}}));
        ASSERT_TRUE(gff.CreateFile(&top, "UTT ", "V3.2"));
    }
    CResGFF gff;
    CResStruct top;
};

TEST_F(TriggerTest, ReadingDefaultsDifferFromTheConstructor) {
    gff.SetInt(&top, 5, "Faction");  // stored as INT instead of DWORD
    gff.SetString(&top, CExoString("TRG"), "Tag");
    TKRTrigger trigger;
    EXPECT_EQ(trigger.Faction, 1u);
    EXPECT_EQ(trigger.HighlightHeight, 3.0f);
    EXPECT_EQ(trigger.TrapDetectDC, 10);
    EXPECT_EQ(trigger.DisarmDC, 10);
    EXPECT_EQ(trigger.TrapOneShot, 1);
    // These three are set before the read so that a kept value can be told from one reset to a
    // default.
    trigger.LinkedToFlags = 6;
    trigger.LoadScreenID = 44;
    trigger.Portrait = CResRef("po_old");
    trigger.ReadGFF(gff, top);
    EXPECT_STREQ(trigger.Tag.Text(), "TRG");
    // The stored 5 does not arrive because its type is wrong, and the constructor's 1 does not
    // survive either: a field that cannot be read takes the reading default 0.
    EXPECT_EQ(trigger.Faction, 0u);
    EXPECT_EQ(trigger.HighlightHeight, 0.0f);
    EXPECT_EQ(trigger.TrapDetectDC, 0);
    EXPECT_EQ(trigger.DisarmDC, 0);
    EXPECT_EQ(trigger.TrapOneShot, 0);
    EXPECT_EQ(trigger.TrapDetectable, 1);
    EXPECT_EQ(trigger.TrapDisarmable, 1);
    // Kept when missing.
    EXPECT_EQ(trigger.LinkedToFlags, 6);
    EXPECT_EQ(trigger.LoadScreenID, 44);
    // Neither "PortraitId" nor "Portrait": row 0 is not found, Portrait stays.
    EXPECT_STREQ(CExoString(trigger.Portrait).Text(), "po_old");
}

TEST_F(TriggerTest, PortraitRowFromEitherField) {
    struct Case {
        bool withId;
        const char* portrait;
        int32_t expectedId;
        const char* expectedPortrait;
    };
    // A stored id is taken as it is, even 5 with only rows 0 to 2 in the table, and Portrait is
    // blanked. Without an id the resref is looked up in the table: "po_elf" gives row 1,
    // "po_dwarf" row 2, and an unknown name gives 0. In those cases the object's own Portrait
    // stays.
    const Case cases[] = {{true, "po_elf", 5, ""}, {false, "po_elf", 1, "keep"}, {false, "po_dwarf", 2, "keep"},
                          {false, "po_nobody", 0, "keep"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portrait);
        CResGFF file;
        CResStruct root;
        ASSERT_TRUE(file.CreateFile(&root, "UTT ", "V3.2"));
        if (c.withId) file.SetWord(&root, 5, "PortraitId");
        file.SetResRef(&root, CResRef(c.portrait), "Portrait");
        TKRTrigger trigger;
        trigger.Portrait = CResRef("keep");
        trigger.ReadGFF(file, root);
        EXPECT_EQ(trigger.PortraitId, c.expectedId);
        EXPECT_STREQ(CExoString(trigger.Portrait).Text(), c.expectedPortrait);
    }
}

TEST_F(TriggerTest, EqualsIgnoresThePortraitOnly) {
    TKRTrigger a, b;
    b.Portrait = CResRef("po_elf");
    EXPECT_TRUE(a.Equals(b));
    b.OnClick = CResRef("ON_CLICK");
    a.OnClick = CResRef("on_click");
    EXPECT_TRUE(a.Equals(b));  // resrefs ignore case
    b.KeyName = CExoString("Key");
    a.KeyName = CExoString("key");
    EXPECT_FALSE(a.Equals(b));  // texts do not
    // With the key names level again, TrapType is the one compared field that differs, so the next
    // check depends on it alone.
    a.KeyName = b.KeyName;
    a.TrapType = 3;
    EXPECT_FALSE(a.Equals(b));
    a.Assign(b);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_STREQ(CExoString(a.Portrait).Text(), "po_elf");  // copied though not compared
}

TEST_F(TriggerTest, PlacedTriggerGeometryAndOrientation) {
    TKRTriggerInstance trigger;
    trigger.Position = Vector{10, 20, 1};
    trigger.Orientation = Quaternion{0.5f, 0.5f, 0.5f, 0.5f};
    // Point i is (i, 2i, 0.25), so its place in the list can be read from its coordinates: the
    // last one is (3, 6, 0.25).
    for (int i = 0; i < 4; ++i) trigger.Vertices.Add(new Vector{float(i), float(i * 2), 0.25f});
    trigger.Comment = CExoString("outline");
    CResGFF git, gic;
    CResStruct gitTop, gicTop;
    ASSERT_TRUE(git.CreateFile(&gitTop, "GIT ", "V3.2"));
    ASSERT_TRUE(gic.CreateFile(&gicTop, "GIC ", "V3.2"));
    trigger.SaveGIT(&git, &gitTop, &gicTop, &gic);
    bool found = false;
    EXPECT_EQ(git.GetFloat(&gitTop, "XOrientation", found), 0.5f);
    EXPECT_EQ(git.GetFloat(&gitTop, "ZOrientation", found), 0.5f);
    // The all-ones type is the answer for a label the struct does not have.
    EXPECT_EQ(git.GetFieldType(&gitTop, "WOrientation"), 0xFFFFFFFFu);
    EXPECT_EQ(git.GetFieldType(&gitTop, "Portrait"), 0xFFFFFFFFu);
    CResList geometry;
    ASSERT_TRUE(git.GetList(&geometry, &gitTop, "Geometry"));
    ASSERT_EQ(git.GetListCount(&geometry), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        CResStruct point;
        ASSERT_TRUE(git.GetListElement(&point, &geometry, i));
        EXPECT_EQ(git.GetStructID(&point), 3u);
        EXPECT_EQ(git.GetFloat(&point, "PointY", found), float(i * 2));
    }

    // Read into a trigger that already holds a point: the four come after it, w stays 1.
    TKRTriggerInstance back;
    back.Vertices.Add(new Vector{-1, -1, -1});
    back.LoadGIT(&git, &gitTop, &gicTop, &gic);
    // Quaternion lists w first. The saved trigger had w 0.5, but the value here is the 1 the new
    // object began with.
    EXPECT_EQ(back.Orientation, (Quaternion{1, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(back.Position, (Vector{10, 20, 1}));
    ASSERT_EQ(back.Vertices.count, 5);
    EXPECT_EQ(*back.Vertices[0], (Vector{-1, -1, -1}));
    EXPECT_EQ(*back.Vertices[4], (Vector{3, 6, 0.25f}));
    EXPECT_STREQ(back.Comment.Text(), "outline");
    // Without a "Geometry" list the points stay as they are.
    CResGFF bare;
    CResStruct bareTop;
    ASSERT_TRUE(bare.CreateFile(&bareTop, "GIT ", "V3.2"));
    back.LoadGIT(&bare, &bareTop, nullptr, nullptr);
    EXPECT_EQ(back.Vertices.count, 5);
}

TEST_F(TriggerTest, TheFourConstructorForms) {
    TKRTriggerTemplate blueprint;
    blueprint.Tag = CExoString("FROM_BLUEPRINT");
    TKRWaypointTemplate other;
    other.Tag = CExoString("WAYPOINT");

    TKRTriggerInstance empty;
    EXPECT_EQ(empty.OwnerScene, nullptr);
    EXPECT_EQ(empty.Faction, 1u);

    // This address must not be read: a constructor or method that began to use the scene would
    // crash here.
    Scene* scene = reinterpret_cast<Scene*>(0x10);  // only stored
    TKRTriggerInstance inScene(scene, &blueprint);
    EXPECT_EQ(inScene.OwnerScene, scene);
    EXPECT_STREQ(inScene.Tag.Text(), "FROM_BLUEPRINT");
    EXPECT_EQ(inScene.CastTemplate(&blueprint), &blueprint);
    EXPECT_EQ(inScene.CastTemplate(&other), nullptr);
    inScene.CopyFromTemplate(&other);  // another kind changes nothing
    EXPECT_STREQ(inScene.Tag.Text(), "FROM_BLUEPRINT");

    // The four numbers after the template are the orientation in the order of Quaternion's
    // members, the last three the position. With a null template the data keeps its constructor
    // values, hence the empty tag.
    TKRTriggerInstance placed(scene, nullptr, 0, 0, 0, 1, 4, 5, 6);
    EXPECT_EQ(placed.Position, (Vector{4, 5, 6}));
    EXPECT_EQ(placed.Orientation, (Quaternion{0, 0, 0, 1}));
    EXPECT_TRUE(placed.Tag.IsEmpty());

    inScene.Vertices.Add(new Vector{1, 1, 0});
    inScene.Vertices.Add(new Vector{3, 1, 0});
    inScene.Vertices.Add(new Vector{3, 4, 0});
    inScene.ResetWorkingPoints();
    inScene.UpdateBoundingBox();
    TKRTriggerInstance copy(&inScene);
    EXPECT_STREQ(copy.Tag.Text(), "FROM_BLUEPRINT");
    EXPECT_EQ(copy.Vertices.count, 3);
    EXPECT_TRUE(copy.Equals(inScene));
    // A null source gives a trigger without points that still has the constructor defaults, such
    // as TrapOneShot 1. The cast settles which constructor is meant.
    TKRTriggerInstance none(static_cast<const TKRTriggerInstance*>(nullptr));
    EXPECT_EQ(none.Vertices.count, 0);
    EXPECT_EQ(none.TrapOneShot, 1);
}

}  // namespace
