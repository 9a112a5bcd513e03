// Waypoint data and placed waypoints: the facing stored as a unit vector over
// a table of headings, reading defaults, the constructor forms and the
// appearance list with its gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "objects/triggertemplate.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/strings.h"
#include "services/tlkstrings.h"
#include "support/objectmodelfixture.h"
#include "support/tlkwriter.h"
#include "veymath/quaternion.h"

namespace {

// Checks how placed waypoints turn a stored x and y facing into a quaternion and back, which
// defaults apply on reading and on construction, and how the appearance list is filled from a
// table. The fixture adds nothing to its base: each test makes the GFF structs, templates and
// tables it needs. The list test also points the global talk table at a local one, and has to
// clear that pointer while the local table still exists.
class WaypointTest : public krtest::ObjectModelTest {};

TEST_F(WaypointTest, FacingRoundTripsAsAUnitVector) {
    struct Case {
        float x, y;        // stored facing
        float degrees;     // facing read
        float backX, backY;
    };
    // Degrees count from the positive y axis and grow towards negative x, so (1, 0) is -90 and
    // (0.6, 0.8) is about -36.87. A zero vector has no direction: it reads as 0 degrees and is
    // written back as (0, 1).
    const Case cases[] = {{1, 0, -90, 1, 0}, {0, 1, 0, 0, 1}, {0, 0, 0, 0, 1}, {-1, 0, 90, -1, 0},
                          {0, -1, 180, 0, -1}, {0.6f, 0.8f, -36.869896f, 0.6f, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        CResGFF git;
        CResStruct top;
        ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
        git.SetFloat(&top, c.x, "XOrientation");
        git.SetFloat(&top, c.y, "YOrientation");
        TKRWaypointInstance waypoint;
        waypoint.LoadGIT(&git, &top, nullptr, nullptr);
        // Signs are dropped because 180 and -180 are the same facing; the comparison with the
        // expected quaternion below tells left from right.
        EXPECT_NEAR(std::fabs(QuaternionYawDegrees(waypoint.Orientation)), std::fabs(c.degrees), 1e-3f);
        const Quaternion expected = EulerDegreesToQuaternion(c.degrees, 0, 0);
        // A quaternion and its negative describe the same rotation, so a dot product of either 1
        // or -1 is a match.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(waypoint.Orientation, expected)), 1.0f, 1e-5f);
        CResGFF out;
        CResStruct outTop;
        ASSERT_TRUE(out.CreateFile(&outTop, "GIT ", "V3.2"));
        waypoint.SaveGIT(&out, &outTop, nullptr, nullptr);
        bool found = false;
        EXPECT_NEAR(out.GetFloat(&outTop, "XOrientation", found), c.backX, 1e-5f);
        EXPECT_NEAR(out.GetFloat(&outTop, "YOrientation", found), c.backY, 1e-5f);
        EXPECT_EQ(out.GetFieldType(&outTop, "ZOrientation"), 0xFFFFFFFFu);
    }
}

TEST_F(WaypointTest, ReadingDefaultsAndConstructorForms) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTW ", "V3.2"));
    gff.SetString(&top, CExoString("WP"), "Tag");
    gff.SetDword(&top, 3, "Appearance");  // mistyped: the default 1
    TKRWaypoint waypoint;
    // The file has no resref, so this one is kept, whereas the Appearance set on the next line is
    // replaced by the reading default.
    waypoint.TemplateResRef = CResRef("kept");
    waypoint.Appearance = 2;
    waypoint.ReadGFF(gff, top);
    EXPECT_STREQ(CExoString(waypoint.TemplateResRef).Text(), "kept");
    EXPECT_EQ(waypoint.MapNoteEnabled, 1);
    EXPECT_EQ(waypoint.HasMapNote, 0);
    EXPECT_EQ(waypoint.Appearance, 1);

    TKRWaypointTemplate blueprint;
    blueprint.Tag = CExoString("BP");
    blueprint.MapNoteEnabled = 1;
    blueprint.Appearance = 0;
    TKRTriggerTemplate trigger;
    Scene* scene = reinterpret_cast<Scene*>(0x10);  // only stored

    TKRWaypointInstance plain;
    // The default form leaves the orientation all zero, which is no rotation at all; the placed
    // form further down sets it from its arguments.
    EXPECT_EQ(plain.Orientation, (Quaternion{0, 0, 0, 0}));
    EXPECT_EQ(plain.MapNoteEnabled, 0);
    EXPECT_EQ(plain.SceneObject, nullptr);
    TKRWaypointInstance fromBlueprint(scene, &blueprint);
    EXPECT_EQ(fromBlueprint.OwnerScene, scene);
    EXPECT_STREQ(fromBlueprint.Tag.Text(), "BP");
    EXPECT_EQ(fromBlueprint.MapNoteEnabled, 1);
    EXPECT_EQ(fromBlueprint.SceneObject, nullptr);  // no model built
    fromBlueprint.CopyFromTemplate(&trigger);
    EXPECT_STREQ(fromBlueprint.Tag.Text(), "BP");
    // The orientation comes first, with w leading, and the position after it. Without a blueprint
    // Appearance is 1; with one, its 0 is taken, as the last check shows.
    TKRWaypointInstance placed(nullptr, nullptr, 1, 0, 0, 0, 4, 5, 6);
    EXPECT_EQ(placed.ResourceType, 2058);
    EXPECT_EQ(placed.Appearance, 1);
    EXPECT_EQ(placed.Position, (Vector{4, 5, 6}));
    EXPECT_EQ(placed.Orientation, (Quaternion{1, 0, 0, 0}));
    TKRWaypointInstance placedFromBlueprint(nullptr, &blueprint, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(placedFromBlueprint.MapNoteEnabled, 1);
    EXPECT_EQ(placedFromBlueprint.Appearance, 0);
}

TEST_F(WaypointTest, AppearanceListKeepsRowNumbers) {
    AddFolderAlias("TLKTEST", "tlk");
    ASSERT_TRUE(krtest::WriteTlkPair(temp.HostPathOf("tlk"), "dialog",
                                     krtest::TlkFromTexts({{10, "Plain"}, {12, "Post"}, {13, "Flag"}}), nullptr));
    auto tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("TLKTEST:dialog")));
    g_pTlkTable = tlk.get();
    // Row 1 has no text number and is left out of the list, so list positions and row numbers part
    // from there on: entry 1 is row 2 and entry 2 is row 3.
    WriteTable("waypoint", krtest::TwoDaText({"RESREF", "STRREF"},
                                             {{"gi_waypoint", "10"}, {"wp_hidden", ""}, {"wp_post01", "12"},
                                              {"wp_flag", "13"}}));
    plat::rtl::TStringList list;
    // This entry must be gone afterwards, because filling replaces the list's contents and does
    // not add to them.
    list.Add(u"left over");
    FillWaypointAppearances(list);
    ASSERT_EQ(list.Count(), 3);
    const char16_t* names[] = {u"Plain", u"Post", u"Flag"};
    const intptr_t rows[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i], names[i]);
        // The row number travels in the entry's object pointer as a plain integer; it points at
        // nothing and must not be followed.
        EXPECT_EQ(reinterpret_cast<intptr_t>(list.Objects(i)), rows[i]);
    }
    // The global is a bare pointer to the table that tlk owns, so it is cleared before tlk goes
    // out of scope.
    g_pTlkTable = nullptr;
    // Without a table the list stays empty.
    RemoveTable("waypoint");
    // The list still holds three entries here, so the count of 0 shows that it is emptied even
    // when there is nothing to fill it with.
    FillWaypointAppearances(list);
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
