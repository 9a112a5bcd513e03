// The location dialog and its bearing dial on objects made in the test: which fields show for
// agreeing and differing objects, where the visual transforms are offered, the typed clamps,
// applying per field, the dial's geometry around the circle and the two mended faults (an
// emptied box, a press on the dial's centre); and the popup's naming rules for sets and
// creature waypoints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/creatureinstance.h"
#include "objects/dialogs/dlglocation.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "veymath/quaternion.h"
#include "viewerfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;

class LocationDialogTest : public krtest::ViewerTest {
protected:
    static void Face(TKRBase& object, float degrees) {
        const Quaternion q = EulerDegreesToQuaternion(degrees, 0.0f, 0.0f);
        object.SetOrientation(q.w, q.x, q.y, q.z);
    }
    std::unique_ptr<TdlgLocation> Open(std::vector<TKRBase*>& objects) {
        auto dialog = std::make_unique<TdlgLocation>(nullptr, [this](int32_t value) { calls.push_back(value); },
                                                     60.0f, 50.0f, &objects);
        dialog->Show();
        driver.ProcessMessages();
        return dialog;
    }
    void Leave(TdlgLocation& dialog, TEdit* box, const char16_t* text) {
        driver.Focus(box);
        box->UserReplaceText(text);
        driver.Focus(dialog.bApply);
    }
    std::vector<int32_t> calls;
};

TEST_F(LocationDialogTest, BoxesShowWhatEveryObjectAgreesOnAndApplyWhatWasSet) {
    TKRCreatureInstance first(nullptr, nullptr), second(nullptr, nullptr);
    first.SetPosition(10.0f, 20.0f, 0.5f);
    second.SetPosition(10.0f, 35.0f, 0.5f);
    Face(first, -90.0f);
    Face(second, -90.0f);
    std::vector<TKRBase*> objects{&first, &second};
    auto dialog = Open(objects);
    EXPECT_EQ(dialog->ePositionX->Text(), u"10.00");
    EXPECT_EQ(dialog->ePositionY->Text(), u"") << "the Y differs";
    EXPECT_EQ(dialog->eBearing->Text(), u"270.0") << "a heading of -90 reads as 270";
    EXPECT_TRUE(dialog->TransformsOffered());
    EXPECT_EQ(dialog->ClientHeight(), TdlgLocation::kHeightWithTransforms);
    // OK without edits keeps each Y; a Y typed and left goes to both.
    dialog->Apply();
    EXPECT_FLOAT_EQ(first.Position.y, 20.0f);
    EXPECT_FLOAT_EQ(second.Position.y, 35.0f);
    EXPECT_FLOAT_EQ(second.Position.x, 10.0f);
    Leave(*dialog, dialog->ePositionY, u"41.5");
    EXPECT_TRUE(dialog->FieldSet(TdlgLocation::kPositionY));
    dialog->Apply();
    EXPECT_FLOAT_EQ(first.Position.y, 41.5f);
    EXPECT_FLOAT_EQ(second.Position.y, 41.5f);
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 1})) << "the callback after every apply";
    // The typed ranges clamp; a text that is no number falls back to the number on entry.
    struct Typed {
        TEdit* box;
        const char16_t* typed;
        const char16_t* shown;
    };
    const std::vector<Typed> typed = {
        {dialog->eScale, u"150", u"100.00"},         {dialog->eTranslationY, u"99", u"60.00"},
        {dialog->eTranslationY, u"-99", u"-60.00"},  {dialog->ePositionX, u"-3", u"0.00"},
        {dialog->eBearing, u"400", u"360.0"},        {dialog->ePositionZ, u"many", u"0.50"},
    };
    for (const Typed& t : typed) {
        Leave(*dialog, t.box, t.typed);
        EXPECT_EQ(t.box->Text(), t.shown) << plat::rtl::ToAnsi(t.typed);
    }
    // The scale sets all three; the bearing is a pure turn about the vertical.
    Leave(*dialog, dialog->eScale, u"2");
    Leave(*dialog, dialog->eBearing, u"45");
    dialog->Apply();
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(second.VisualTransform[k], 2.0f);
    EXPECT_NEAR(QuaternionYawDegrees(second.Orientation), 45.0f, 1e-3f);
    EXPECT_NEAR(second.Orientation.x, 0.0f, 1e-6f);
    EXPECT_NEAR(second.Orientation.y, 0.0f, 1e-6f);
}

TEST_F(LocationDialogTest, KindsWithoutTransformsHideThemAndAnEmptiedBoxAppliesNothing) {
    TKRCreatureInstance creature(nullptr, nullptr);
    TKRWaypointInstance waypoint;
    TKRPlaceableInstance placeable;
    placeable.Static = 1;
    creature.SetPosition(5.0f, 5.0f, 0.0f);
    waypoint.SetPosition(7.0f, 5.0f, 0.0f);
    for (TKRBase* other : std::vector<TKRBase*>{&waypoint, &placeable}) {
        std::vector<TKRBase*> objects{&creature, other};
        auto dialog = Open(objects);
        EXPECT_FALSE(dialog->TransformsOffered());
        EXPECT_FALSE(dialog->gbVisualTransforms->Visible());
        EXPECT_EQ(dialog->ClientHeight(), TdlgLocation::kHeightWithoutTransforms);
    }
    // The shared Y emptied by the designer counts as not set: no object changes half-way.
    std::vector<TKRBase*> objects{&creature, &waypoint};
    auto dialog = Open(objects);
    Leave(*dialog, dialog->ePositionX, u"9");
    driver.Focus(dialog->ePositionY);
    dialog->ePositionY->UserReplaceText(u"");
    driver.Focus(dialog->bApply);
    plat::testkit::ModalScript script;  // no error box
    dialog->Apply();
    EXPECT_FLOAT_EQ(creature.Position.x, 9.0f);
    EXPECT_FLOAT_EQ(waypoint.Position.x, 9.0f);
    EXPECT_FLOAT_EQ(creature.Position.y, 5.0f);
    EXPECT_FLOAT_EQ(waypoint.Position.y, 5.0f);
    // Apply, then Cancel: what was applied stays.
    dialog->bCancelClick(nullptr);
    EXPECT_FLOAT_EQ(waypoint.Position.x, 9.0f);
}

// An item lying on the ground shows its heading, and OK with or without a new bearing leaves it
// lying: only the heading about the vertical is the designer's.
TEST_F(LocationDialogTest, ALyingItemKeepsLyingWithItsHeading) {
    struct Case {
        const char* name;
        int32_t baseItem;
        const char16_t* typed;  // the bearing typed, or none
        float heading;          // the heading it is placed with
        const char16_t* shown;  // the bearing box as the dialog opens
        float after;            // the heading after OK
    };
    const Case cases[] = {
        {"the blade, lying turned about X, OK untouched", 0, nullptr, 30.0f, u"30.0", 30.0f},
        {"the blade turned to 120", 0, u"120", 30.0f, u"30.0", 120.0f},
        {"the crossbow, lying turned about Y, turned to 200", 6, u"200", -60.0f, u"300.0", 200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion lying = GroundRotation(c.baseItem);
        ASSERT_FALSE(lying == Quaternion()) << "the sample's base item lies on the ground";
        TKRItemInstance item(nullptr);
        item.BaseItem = c.baseItem;
        const Quaternion placed = Quaternion::Multiply(EulerDegreesToQuaternion(c.heading, 0.0f, 0.0f), lying);
        item.SetOrientation(placed.w, placed.x, placed.y, placed.z);
        std::vector<TKRBase*> objects{&item};
        auto dialog = Open(objects);
        EXPECT_EQ(dialog->eBearing->Text(), c.shown);
        if (c.typed != nullptr) Leave(*dialog, dialog->eBearing, c.typed);
        dialog->Apply();
        const Quaternion expected = Quaternion::Multiply(EulerDegreesToQuaternion(c.after, 0.0f, 0.0f), lying);
        EXPECT_NEAR(std::fabs(Quaternion::Dot(item.Orientation, expected)), 1.0f, 1e-4f);
    }
}

TEST(BearingPanelGeometry, TheLineAndThePointFollowTheDialAroundTheCircle) {
    // A client of 80 x 60: centre (41, 31), radius 30.
    EXPECT_EQ(TBearingPanel::Centre(80, 60).X, 41);
    EXPECT_EQ(TBearingPanel::Centre(80, 60).Y, 31);
    struct Case {
        double bearing;
        int endX, endY;
    };
    // 0 up, 90 left, 180 down, 270 right; products truncated toward zero.
    for (const Case& c : std::vector<Case>{{0, 41, 1}, {90, 11, 31}, {180, 41, 61}, {270, 71, 31}, {45, 20, 10},
                                           {135, 20, 52}, {225, 62, 52}, {315, 62, 10}}) {
        const TPoint end = TBearingPanel::LineEnd(80, 60, c.bearing);
        EXPECT_EQ(end.X, c.endX) << c.bearing;
        EXPECT_EQ(end.Y, c.endY) << c.bearing;
    }
    // The point's bearing, against the dial's own formula; the axes included.
    struct Point {
        int x, y;
        double bearing;
    };
    for (const Point& p : std::vector<Point>{{61, 31, 270.0}, {41, 11, 360.0}, {21, 31, 90.0}, {41, 51, 180.0},
                                             {61, 11, 315.0}, {21, 11, 45.0}, {21, 51, 135.0}, {61, 51, 225.0}}) {
        double bearing = -1.0;
        ASSERT_TRUE(TBearingPanel::BearingAt(80, 60, p.x, p.y, bearing)) << p.x << "," << p.y;
        EXPECT_NEAR(bearing, p.bearing, 1e-9) << p.x << "," << p.y;
        // And the line drawn for it points back at the press.
        const TPoint end = TBearingPanel::LineEnd(80, 60, bearing);
        EXPECT_NEAR(std::atan2(31.0 - end.Y, end.X - 41.0), std::atan2(31.0 - p.y, p.x - 41.0), 0.05);
    }
    double untouched = 12.0;
    EXPECT_FALSE(TBearingPanel::BearingAt(80, 60, 41, 31, untouched)) << "a press on the centre sets nothing";
    EXPECT_EQ(untouched, 12.0);
}

TEST(PopupNames, SetMembersAndCreatureWaypointsAreNumberedAsTabled) {
    EXPECT_EQ(std::string(TfrmViewerArea::SetMemberTag(CExoString("Path"), 1).Text()), "Path_02");
    EXPECT_EQ(std::string(TfrmViewerArea::SetMemberTag(CExoString("Path"), 11).Text()), "Path_12");
    struct Case {
        std::vector<const char*> tags;
        const char* next;
    };
    for (const Case& c : std::vector<Case>{
             {{"WP_Guard_01", "WP_Guard_02"}, "WP_Guard_03"},
             {{"WP_Guard_02"}, "WP_Guard_01"},
             {{"wp_Guard_01"}, "WP_Guard_01"},
             // Two equal tags raise the number twice in one pass: the next pass tests 3.
             {{"WP_Guard_01", "WP_Guard_01", "WP_Guard_02"}, "WP_Guard_03"},
             {{"WP_Guard_01", "WP_Guard_01"}, "WP_Guard_03"},
             {{}, "WP_Guard_01"},
         }) {
        std::vector<CExoString> tags;
        for (const char* tag : c.tags) tags.emplace_back(tag);
        EXPECT_EQ(std::string(TfrmViewerArea::NextCreatureWaypointTag(CExoString("Guard"), tags).Text()), c.next);
    }
}

}  // namespace
