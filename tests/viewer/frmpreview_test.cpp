// The preview window on the sample game: the page and fields of every kind, the framing of
// objects, items and tile groups, the terrain orbit, the item icon, and a drawn frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "services/windowtitle.h"
#include "module/area.h"
#include "module/tileset.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/encountertemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/soundtemplate.h"
#include "objects/storetemplate.h"
#include "objects/triggertemplate.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/ui/actnlist.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "veymath/quaternion.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyrapanel.h"
#include "veyrapaneleventhandlerforobject.h"
#include "viewer/frmpreview.h"
#include "viewerfixture.h"

namespace {

using plat::ui::UString;

// Converts the box's UTF-16 text to ANSI, so that it compares with Tlk() results, tags and plain
// literals alike.
std::string Text(const plat::ui::TCustomEdit* edit) { return plat::sys::Utf16ToAnsi(edit->Text()); }
// Constructing a std::string from a null pointer is undefined, so a null Text() becomes "" first.
// The characters are copied into the result before the temporary string they belong to is
// destroyed.
std::string Tlk(uint32_t strRef) { return GetTlkString(strRef).Text() ? GetTlkString(strRef).Text() : ""; }
// A window's title from a command's text: no access key, no ellipsis.
std::string Title(uint32_t strRef) { return plat::sys::Utf16ToAnsi(WindowTitle(plat::sys::AnsiToUtf16(Tlk(strRef)))); }
std::string Caption(const plat::ui::TForm* form) { return plat::sys::Utf16ToAnsi(form->Caption()); }

using krtest::Near;

// q and -q describe the same rotation, so the sign of the dot product is dropped. For unit
// quaternions the dot is the cosine of half the angle between the two rotations; a tolerance of
// 1e-4 on it lets through a difference of about 1.6 degrees.
bool SameRotation(const Quaternion& a, const Quaternion& b) {
    return std::fabs(std::fabs(Quaternion::Dot(Quaternion::Normalized(a), Quaternion::Normalized(b))) - 1.0f) < 1e-4f;
}

// Each test gets a shown preview window tied to the base fixture's frame. The order of setting up
// and taking down matters: the global options and the action are in place before the window is
// created, and the window is deleted before the base releases what it was built on.
class PreviewTest : public krtest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the frame is used.
        if (HasFatalFailure()) return;
        // The global points into this fixture, so TearDown has to reset it before the fixture
        // object goes away.
        KRTOptions = &settings;
        action = new plat::ui::TAction(frame.holder);
        action->SetName("actShowPreviewWindow");
        // The frame has to know the action for the closing test, which expects the window to
        // uncheck it.
        frame.items.actShowPreviewWindow = action;
        // The fixture keeps the window as a raw pointer and deletes it itself in FreeUsers.
        preview = plat::ui::Create<TfrmPreview>(nullptr, &frame);
        preview->Show();
        driver.ProcessMessages();
    }
    // The window was given a pointer to the frame, so it goes before the base frees its own users.
    // With the pointer reset to null, a repeated call would delete null, which does nothing.
    void FreeUsers() override {
        delete preview;
        preview = nullptr;
        ViewerTest::FreeUsers();
    }
    // The base teardown runs first, so the options are still there for whatever it destroys; the
    // global is cleared last.
    void TearDown() override {
        ViewerTest::TearDown();
        KRTOptions = nullptr;
    }

    // Takes any template kind with a Load(resRef, int). It returns void because a gtest ASSERT
    // needs that, and a failed load ends this helper rather than the test that called it.
    template <class T>
    void Load(T& blueprint, const char* resRef) {
        ASSERT_TRUE(blueprint.Load(resRef, -1)) << resRef;
    }
    Camera* PreviewCamera() const { return preview->apPreview->GetCamera(); }
    // The camera's local +Z turned into world space. In the framing tests this points from the
    // looked-at point towards the camera: a camera on the +Y axis looking at the origin gives (0,
    // 1, 0).
    Vector CameraBack() const {
        return Quaternion::Rotate(PreviewCamera()->GetOrientation(), Vector(0.0f, 0.0f, 1.0f));
    }

    TKRTOptions settings;
    plat::ui::TAction* action = nullptr;
    TfrmPreview* preview = nullptr;
};

// The state before anything is shown. The kind pages have no visible tabs, so the page changes
// through the Show calls of the later tests and not by a click on a tab.
TEST_F(PreviewTest, ConstructionHidesTheKindTabsAndLeavesAnEmptyWindow) {
    for (int i = 0; i < preview->pcProperties->PageCount(); ++i)
        EXPECT_FALSE(preview->pcProperties->Pages(i)->TabVisible()) << i;
    EXPECT_TRUE(preview->Objects.empty());
    EXPECT_EQ(preview->TerrainTile, nullptr);
    EXPECT_EQ(Caption(preview), Title(7901));
    EXPECT_EQ(plat::sys::Utf16ToAnsi(preview->lResRef->Caption()), Tlk(7128));
    EXPECT_TRUE(preview->eName->ReadOnly());
    EXPECT_EQ(preview->eName->MaxLength(), 1023);
    EXPECT_FALSE(preview->xbActive->Enabled());
    EXPECT_TRUE(preview->rb3D->Checked());
    EXPECT_FALSE(preview->p2D->Visible());
}

// These helpers are called on the class without a window's state, so their edge values can be
// checked without loading a blueprint.
TEST_F(PreviewTest, FormatsTheFieldsThatAreNotPlainText) {
    struct Case {
        float rating;
        const char* text;
    };
    // Three decimals are always written, and the last is rounded: 12.3456 gives 12.346.
    for (const Case& c : {Case{1.5f, "1.500"}, Case{0.0f, "0.000"}, Case{12.3456f, "12.346"}})
        EXPECT_STREQ(TfrmPreview::ChallengeRatingText(c.rating).Text(), c.text) << c.rating;
    struct Volume {
        int volume;
        const char* text;
    };
    // A volume of 0 to 127 becomes 0 to 10 by truncation. 12 and 13 lie on either side of the
    // first step at 12.7: 12 / 127 x 10 is 0.94 and gives 0, 13 gives 1.02 and so 1. 64 gives 5.04
    // and so 5.
    for (const Volume& v : {Volume{127, "10"}, Volume{64, "5"}, Volume{12, "0"}, Volume{13, "1"}, Volume{0, "0"}})
        EXPECT_STREQ(TfrmPreview::VolumeText(v.volume).Text(), v.text) << v.volume;
    EXPECT_EQ(std::string(TfrmPreview::TriggerTypeText(0).Text()), Tlk(1076));
    EXPECT_EQ(std::string(TfrmPreview::TriggerTypeText(1).Text()), Tlk(1082));
    EXPECT_EQ(std::string(TfrmPreview::TriggerTypeText(2).Text()), Tlk(1663));
    // Values just outside 0 to 2, on both sides, give an empty text and not the text of a
    // neighbouring type.
    EXPECT_EQ(TfrmPreview::TriggerTypeText(3).GetLength(), 0);
    EXPECT_EQ(TfrmPreview::TriggerTypeText(-1).GetLength(), 0);
    EXPECT_STREQ(TfrmPreview::GetTrapName(1).Text(), "Average Spike Trap");
    // A row number the table does not hold gives an empty name, and the same goes for the faction
    // below.
    EXPECT_EQ(TfrmPreview::GetTrapName(40).GetLength(), 0);
    EXPECT_STREQ(TfrmPreview::GetFactionName(1).Text(), "Hostile");
    EXPECT_EQ(TfrmPreview::GetFactionName(999).GetLength(), 0);
}

TEST_F(PreviewTest, ChoosesThePageByEitherTypeOfAKind) {
    struct Case {
        int32_t type;
        plat::ui::TTabSheet* page;
    };
    // Most kinds appear with two type numbers that must lead to the same page. The entries with
    // nullptr cover types without a page as well as values that are negative, zero or too large
    // for 16 bits.
    const Case cases[] = {
        {2025, preview->tsItem},     {2024, preview->tsItem},      {2027, preview->tsCreature},
        {2026, preview->tsCreature}, {2032, preview->tsTrigger},   {2031, preview->tsTrigger},
        {2035, preview->tsSound},    {2034, preview->tsSound},     {2040, preview->tsEncounter},
        {2039, preview->tsEncounter}, {2042, preview->tsDoor},     {2041, preview->tsDoor},
        {2044, preview->tsPlaceable}, {2043, preview->tsPlaceable}, {2051, preview->tsStore},
        {2050, preview->tsStore},    {2058, preview->tsWaypoint},  {2012, nullptr},
        {2055, nullptr},             {2054, nullptr},              {-1, nullptr},
        {0, nullptr},                {70000, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(preview->PageForResourceType(c.type), c.page) << c.type;
}

TEST_F(PreviewTest, ShowsTheKindPageOfABlueprintOfEitherType) {
    TKRCreatureTemplate creature;
    Load(creature, "kr_wayfarer");
    for (int32_t type : {int32_t{TKRCreatureTemplate::kTypeUt}, int32_t{TKRCreatureTemplate::kTypeBt}}) {
        creature.SetResourceType(type);
        // Emptying the window between the passes keeps the second type from passing on fields left
        // over from the first.
        preview->Clear();
        preview->ShowTemplate(&creature);
        EXPECT_EQ(preview->pcProperties->ActivePage(), preview->tsCreature) << type;
        EXPECT_EQ(Caption(preview), Title(TfrmPreview::kCreatureCaption));
        EXPECT_EQ(Text(preview->eName), "Ansel");
        EXPECT_EQ(Text(preview->eTag), std::string(creature.Tag.Text()));
        EXPECT_EQ(Text(preview->eResRef), "kr_wayfarer");
        EXPECT_EQ(Text(preview->eChallengeRating), "1.000");
        EXPECT_EQ(Text(preview->eCreatureFaction), "Commoner");
    }
    // Any other type clears what was shown.
    creature.SetResourceType(2012);
    // 2012 has no page in the table of the test above, so the creature's name and rating must go
    // although the same object is passed in.
    preview->ShowTemplate(&creature);
    EXPECT_EQ(Text(preview->eName), "");
    EXPECT_EQ(Text(preview->eChallengeRating), "");
    // A null template is accepted and leaves the fields empty.
    preview->ShowTemplate(nullptr);
    EXPECT_EQ(Text(preview->eTag), "");
}

// One window shows the blueprints one after another, so the test also covers what a later
// blueprint does to fields filled by an earlier one.
TEST_F(PreviewTest, FillsTheFieldsOfEveryKind) {
    TKRTriggerTemplate transit, generic, trap;
    Load(transit, "kr_trg_transit");
    Load(generic, "kr_trg_generic");
    Load(trap, "kr_trg_trap");
    preview->ShowTemplate(&transit);
    EXPECT_EQ(preview->pcProperties->ActivePage(), preview->tsTrigger);
    EXPECT_TRUE(preview->eTriggerDestination->Enabled());
    EXPECT_TRUE(preview->lTriggerDestination->Enabled());
    EXPECT_EQ(Text(preview->eTriggerDestination), "KR_WP_NOTE");
    EXPECT_EQ(Text(preview->eTriggerType), Tlk(1082));
    // The order matters: the transit trigger has just enabled and filled the destination box, so
    // this call has to disable and empty it again.
    preview->ShowTemplate(&generic);
    EXPECT_FALSE(preview->eTriggerDestination->Enabled());
    EXPECT_EQ(Text(preview->eTriggerDestination), "");
    EXPECT_EQ(Text(preview->eTriggerType), Tlk(1076));
    EXPECT_FALSE(preview->eTriggerTrap->Enabled());
    // The trap box was disabled by the generic trigger and must come back to life here.
    preview->ShowTemplate(&trap);
    EXPECT_TRUE(preview->eTriggerTrap->Enabled());
    EXPECT_EQ(Text(preview->eTriggerTrap), "Average Spike Trap");
    EXPECT_EQ(Text(preview->eTriggerType), Tlk(1663));

    TKRSoundTemplate sound;
    Load(sound, "kr_snd_birds");
    preview->ShowTemplate(&sound);
    EXPECT_EQ(Caption(preview), Title(TfrmPreview::kSoundCaption));
    EXPECT_EQ(Text(preview->eVolume), "7");  // trunc(100 / 127 x 10)
    EXPECT_TRUE(preview->xbActive->Checked());

    TKREncounterTemplate encounter;
    Load(encounter, "kr_enc_beasts");
    preview->ShowTemplate(&encounter);
    EXPECT_EQ(Text(preview->eDifficulty), "Normal");
    EXPECT_EQ(Text(preview->eSpawnOption), Tlk(TfrmPreview::kSpawnSingleShot));
    EXPECT_EQ(Text(preview->eEncounterFaction), "Hostile");
    // A row missing from the table gives an empty text; an unknown option keeps the text.
    encounter.DifficultyIndex = 40;
    // 7 is no known option. The text expected below is the one the previous ShowTemplate call
    // wrote, so that call has to come first.
    encounter.SpawnOption = 7;
    preview->ShowTemplate(&encounter);
    EXPECT_EQ(Text(preview->eDifficulty), "");
    EXPECT_EQ(Text(preview->eSpawnOption), Tlk(TfrmPreview::kSpawnSingleShot));

    TKRDoorTemplate door;
    Load(door, "kr_door_tsample");
    // The link, the trap and the lock are set by hand so that the three door fields have known
    // values to show. Trap type 2 reads "Minor Fire Trap", where row 1 of the same names is the
    // spike trap.
    door.LinkedToFlags = 1;
    door.LinkedTo = CExoString("KR_DOOR_OTHER");
    door.TrapFlag = 1;
    door.TrapType = 2;
    door.Locked = 1;
    preview->ShowTemplate(&door);
    EXPECT_EQ(Caption(preview), Title(TfrmPreview::kDoorCaption));
    EXPECT_EQ(Text(preview->eDoorDestination), "KR_DOOR_OTHER");
    EXPECT_EQ(Text(preview->eDoorTrap), "Minor Fire Trap");
    EXPECT_TRUE(preview->xbDoorLocked->Checked());

    TKRPlaceableTemplate chest;
    Load(chest, "kr_chest001");
    preview->ShowTemplate(&chest);
    EXPECT_EQ(preview->pcProperties->ActivePage(), preview->tsPlaceable);
    EXPECT_FALSE(preview->ePlaceableTrap->Enabled());
    EXPECT_EQ(Text(preview->ePlaceableTrap), "");
    EXPECT_FALSE(preview->xbPlaceableLocked->Checked());

    TKRItemTemplate blade;
    Load(blade, "kr_blade001");
    preview->ShowTemplate(&blade);
    EXPECT_EQ(Text(preview->eItemCost), "10");

    TKRStoreTemplate store;
    Load(store, "kr_store001");
    preview->ShowTemplate(&store);
    EXPECT_EQ(Caption(preview), Title(TfrmPreview::kStoreCaption));
    TKRWaypointTemplate waypoint;
    Load(waypoint, "kr_wp_note");
    preview->ShowTemplate(&waypoint);
    EXPECT_EQ(Caption(preview), Title(TfrmPreview::kWaypointCaption));
    EXPECT_EQ(Text(preview->eResRef), "kr_wp_note");
}

// The model is moved and the camera stays on a fixed axis: the centre of the bounding sphere is
// brought to the origin, and the camera looks at it from +Y.
TEST_F(PreviewTest, FramesABlueprintWithTheCameraOnItsOwnAxisAtTwiceTheRadius) {
    TKRPlaceableTemplate chest;
    Load(chest, "kr_chest001");
    preview->ShowTemplateModel(&chest, true);
    ASSERT_EQ(preview->Objects.size(), 1u);
    Gob* model = preview->Objects[0];
    EXPECT_EQ(preview->Controller->Object(), model);
    EXPECT_TRUE(preview->Controller->WheelZoom);
    ASSERT_GT(preview->BoundRadius, 0.0f);
    // Placing the model at minus its sphere's centre puts that centre on the origin. A centre of
    // (0, 0, 0.5) would put the model at (0, 0, -0.5).
    EXPECT_TRUE(Near(model->GetPosition(), -preview->BoundCentre, 1e-4f));
    EXPECT_TRUE(Near(PreviewCamera()->GetPosition(), Vector(0.0f, 2.0f * preview->BoundRadius, 0.0f), 1e-3f));
    EXPECT_TRUE(Near(CameraBack(), Vector(0.0f, 1.0f, 0.0f), 1e-4f));
    // Half a turn about +Z on the right of the built orientation.
    Gob* built = chest.BuildModel();
    ASSERT_NE(built, nullptr);
    // Components run w, x, y, z. Half a turn about Z has w = cos 90 = 0 and z = sin 90 = 1, hence
    // (0, 0, 0, 1).
    EXPECT_TRUE(SameRotation(model->GetOrientation(),
                             Quaternion::Multiply(built->GetOrientation(), Quaternion(0.0f, 0.0f, 0.0f, 1.0f))));
    // BuildModel hands its result to the caller, so this comparison model is the test's to delete;
    // the one in Objects belongs to the window.
    delete built;

    // A new preview deletes the models of the last one.
    preview->ShowTemplateModel(&chest, false);
    // Still one model and not two. The pointer taken above now refers to a deleted model and must
    // not be used from here on.
    ASSERT_EQ(preview->Objects.size(), 1u);
    preview->Clear();
    EXPECT_TRUE(preview->Objects.empty());
    // The controller has to let go of the model too, or it would keep a pointer to a deleted
    // object.
    EXPECT_EQ(preview->Controller->Object(), nullptr);
}

// A blueprint whose model cannot be built still fills its page. The paint at the end has no
// expectation of its own: it has to get through with an empty Objects list.
TEST_F(PreviewTest, ABlueprintWithoutAModelShowsItsFieldsOnly) {
    TKRPlaceableTemplate chest;
    Load(chest, "kr_chest001");
    chest.Appearance = 9999;
    preview->ShowTemplateModel(&chest, true);
    preview->ShowTemplate(&chest);
    EXPECT_TRUE(preview->Objects.empty());
    EXPECT_EQ(Text(preview->eResRef), "kr_chest001");
    preview->FormPaint(preview);
}

// Each case builds a second model of the same item, turns it as the window is expected to, and
// measures it. The window's position, radius and camera are then checked against those
// measurements, so no model sizes are written into the test.
TEST_F(PreviewTest, LaysItemsByTheirBaseItemAndPicksTheControllerMode) {
    struct Case {
        const char* resRef;
        int32_t base;         // the base item row the blueprint is given
        int rotateOnGround;   // that row's RotateOnGround for the case
        bool lying;
        int mode;
    };
    // The first and fourth cases use the same blade with the same row contents and RotateOnGround
    // 0; only the row number differs. Lying down and mode 1 therefore come from the number 6
    // itself. The two helmet cases differ in RotateOnGround alone, which changes the pose but not
    // the mode.
    const Case cases[] = {
        {"kr_blade001", 0, 0, false, 2},  // model type 2
        {"kr_helm001", 17, 0, false, 0},
        {"kr_helm001", 17, 1, true, 0},   // rotates on the ground
        {"kr_blade001", 6, 0, true, 1},   // the crossbow rows lie and spin about -Z
        {"kr_armour001", 16, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resRef) + " on row " + std::to_string(c.base));
        TKRItemTemplate item;
        Load(item, c.resRef);
        CKRBaseItem* row = baseItems.GetBaseItem(c.base);
        ASSERT_NE(row, nullptr);
        // The base item table is shared, so the row is copied here and put back at the end of the
        // pass. It must stay changed until after ShowItemModel, which has to see the same row as
        // the reference model.
        const CKRBaseItem saved = *row;
        if (c.base != item.BaseItem) {
            // The row takes the models of the blueprint's own row.
            *row = *baseItems.GetBaseItem(item.BaseItem);
            item.BaseItem = c.base;
        }
        // This has to follow the copy above, which would otherwise overwrite it with the value of
        // the blueprint's own row.
        row->RotateOnGround = static_cast<uint8_t>(c.rotateOnGround);

        Gob* reference = item.BuildModel();
        ASSERT_NE(reference, nullptr);
        Quaternion expected = reference->GetOrientation();
        // Read from the right: the built orientation, then a quarter turn about +X (w and x both
        // sqrt 0.5, the cosine and sine of 45 degrees), then half a turn about +Z.
        if (c.lying)
            expected = Quaternion::Multiply(
                Quaternion::Multiply(Quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                     Quaternion(std::sqrt(0.5f), std::sqrt(0.5f), 0.0f, 0.0f)),
                expected);
        // The turn is applied before measuring, because the height of the sphere's centre depends
        // on how the item lies.
        reference->SetOrientation(expected);
        Vector centre;
        float radius = 0.0f;
        reference->GetBoundingSphere(&centre, &radius);
        delete reference;

        preview->ShowItemModel(&item);
        ASSERT_FALSE(preview->Objects.empty());
        Gob* model = preview->Objects[0];
        EXPECT_TRUE(SameRotation(model->GetOrientation(), expected));
        EXPECT_EQ(preview->Controller->RotationMode(), c.mode);
        // Unlike a blueprint shown by ShowTemplateModel, an item is centred in height alone; x and
        // y stay 0.
        EXPECT_TRUE(Near(model->GetPosition(), Vector(0.0f, 0.0f, -centre.z), 1e-4f));
        // Items get half as much room again. A sphere of radius 0.4 gives a BoundRadius of 0.6,
        // and the camera at twice that stands 1.2 away, which is the 3 x radius checked next.
        EXPECT_NEAR(preview->BoundRadius, radius * 1.5f, 1e-4f);
        EXPECT_TRUE(Near(PreviewCamera()->GetPosition(), Vector(0.0f, 3.0f * radius, 0.0f), 1e-3f));
        *row = saved;
    }
}

// The panel's visibility follows two things, the chosen radio button and whether the shown object
// is an item, and the steps change one at a time.
TEST_F(PreviewTest, ShowsTheItemIconOnlyForItemsWhileTwoDIsChosen) {
    TKRItemTemplate blade;
    Load(blade, "kr_blade001");
    TKRCreatureTemplate creature;
    Load(creature, "kr_wayfarer");
    // Nothing has been shown yet, and choosing 2D brings up the panel all the same.
    driver.Click(preview->rb2D);
    EXPECT_TRUE(preview->p2D->Visible());
    preview->ShowItemModel(&blade);
    ASSERT_NE(preview->Image2D, nullptr);
    // 32 pixels a cell of the short blade's 1 x 3 inventory size.
    EXPECT_EQ(preview->Image2D->Width(), 32);
    EXPECT_EQ(preview->Image2D->Height(), 96);
    EXPECT_EQ(preview->img2D->Picture().Width(), 32);
    EXPECT_TRUE(preview->p2D->Visible());
    // 2D is still chosen, but a creature has no icon: the panel hides and both the image and the
    // picture are dropped, so no old icon can return.
    preview->ShowTemplateModel(&creature, false);
    EXPECT_FALSE(preview->p2D->Visible());
    EXPECT_EQ(preview->Image2D, nullptr);
    EXPECT_EQ(preview->img2D->Picture().Width(), 0);
    // The panel comes back without another click, so the choice of 2D outlasted the creature.
    preview->ShowTemplateModel(&blade, false);
    EXPECT_TRUE(preview->p2D->Visible());
    driver.Click(preview->rb3D);
    EXPECT_FALSE(preview->p2D->Visible());
}

// A placed object is shown by a model of the preview's own, with a fixed orientation that depends
// on its kind.
TEST_F(PreviewTest, ShowsAFreshModelOfAPlacedInstanceHalfTurnedForPlaceables) {
    OpenArea("kr_clearing");
    ASSERT_FALSE(viewer->InstanceFile->PlaceableList.empty());
    TKRBase* chest = viewer->InstanceFile->PlaceableList[0].get();
    preview->ShowInstance(chest);
    EXPECT_EQ(preview->pcProperties->ActivePage(), preview->tsPlaceable);
    ASSERT_EQ(preview->Objects.size(), 1u);
    Gob* model = preview->Objects[0];
    // The window deletes its models when something else is shown. Taking over the area's scene
    // object would destroy it under the open area.
    EXPECT_NE(static_cast<CVeyObject*>(model), chest->SceneObject);
    EXPECT_TRUE(SameRotation(model->GetOrientation(), Quaternion(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(Near(PreviewCamera()->GetPosition(), Vector(0.0f, 2.0f * preview->BoundRadius, 0.0f), 1e-3f));

    // Encounters, stores and triggers show their fields without a model.
    for (TInstanceList* list : {&viewer->InstanceFile->EncounterList, &viewer->InstanceFile->StoreList,
                                &viewer->InstanceFile->TriggerList}) {
        ASSERT_FALSE(list->empty());
        preview->ShowInstance(list->front().get());
        // On the first pass this also shows that the chest's model is gone and does not linger
        // behind an object without one.
        EXPECT_TRUE(preview->Objects.empty());
        EXPECT_NE(Text(preview->eTag), "");
    }
    ASSERT_FALSE(viewer->InstanceFile->WaypointList.empty());
    preview->ShowInstance(viewer->InstanceFile->WaypointList.front().get());
    EXPECT_EQ(preview->Objects.size(), 1u);
    // The identity: a waypoint does not get the half turn that placeables get.
    EXPECT_TRUE(SameRotation(preview->Objects[0]->GetOrientation(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f)));
}

TEST_F(PreviewTest, ShowsATileGroupLaidOutByColumnsAndRows) {
    OpenArea("kr_clearing");
    TTileSet* tileSet = viewer->Area->m_pTileSet;
    ASSERT_NE(tileSet, nullptr);
    ASSERT_FALSE(tileSet->m_lGroups.empty());
    TTileGroup* group = tileSet->m_lGroups[0];
    // A 2 x 3 group of the test's own from the pond's four tiles and two more.
    ASSERT_EQ(group->m_lMembers.size(), 4u);
    // This tile belongs to the group only while the test has it enlarged; the last part of the
    // test relies on taking it out again.
    TTileSetTile* extra = FindTileByModel(tileSet, CExoString("tsm_g"));
    ASSERT_NE(extra, nullptr);
    // Rows times columns has to match the member count: 3 rows of 2 make the 6 members filled in
    // below.
    group->m_nRows = 3;
    group->m_lMembers.push_back(extra);
    group->m_lMembers.push_back(extra);

    // The name differs in case from the lower-case one used further down, and both must find the
    // same tile.
    preview->ShowTerrain(viewer, CExoString("TSM_POND0"));
    EXPECT_EQ(preview->pcProperties->ActivePage(), preview->tsTerrain);
    EXPECT_EQ(Caption(preview), Title(TfrmPreview::kTerrainCaption));
    // Blueprint models set this to true, so showing terrain has to switch it off.
    EXPECT_FALSE(preview->Controller->WheelZoom);
    ASSERT_EQ(preview->Objects.size(), 6u);
    // Members run along a row first. Cells are 10 wide and the tiles are centred on their origin,
    // hence the 5: member 3 is column 1, row 1 and stands at (15, 15, 0).
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Near(preview->Objects[static_cast<size_t>(i)]->GetPosition(),
                         Vector(10.0f * (i % 2) + 5.0f, 10.0f * (i / 2) + 5.0f, 0.0f), 1e-4f))
            << i;
    // The middle of the 20 x 30 ground that the 2 columns and 3 rows cover.
    EXPECT_TRUE(Near(preview->LookAt, Vector(10.0f, 15.0f, 0.0f), 1e-4f));
    // Sine and cosine of 45 degrees: the camera looks down at that slope from the +Y side.
    const float side = std::sqrt(0.5f);
    EXPECT_TRUE(Near(CameraBack(), Vector(0.0f, side, side), 1e-4f));
    // The distance of 60 is twice the BoundRadius of 30, the length of the 3 rows. The single tile
    // below follows the same rule with 10 and 20.
    EXPECT_TRUE(Near(PreviewCamera()->GetPosition(), Vector(10.0f, 15.0f + 60.0f * side, 60.0f * side), 1e-3f));
    EXPECT_FLOAT_EQ(preview->BoundRadius, 30.0f);

    // The same tile again rebuilds nothing; another member of the group is another tile.
    const Gob* first = preview->Objects[0];
    preview->ShowTerrain(viewer, CExoString("tsm_pond0"));
    EXPECT_EQ(preview->Objects[0], first);
    // An unknown name leaves the present preview standing instead of emptying the window.
    preview->ShowTerrain(viewer, CExoString("no_such_tile"));
    EXPECT_EQ(preview->Objects[0], first);

    // A tile of no group is shown alone.
    group->m_nRows = 2;
    // Back to the four pond tiles. Without this tsm_g would still be a member, and the whole group
    // would be laid out instead of the one tile.
    group->m_lMembers.resize(4);
    preview->ShowTerrain(viewer, CExoString("tsm_g"));
    ASSERT_EQ(preview->Objects.size(), 1u);
    // Centred on its origin, it stands under the look-at point.
    EXPECT_TRUE(Near(preview->Objects[0]->GetPosition(), Vector(5.0f, 5.0f, 0.0f), 1e-4f));
    EXPECT_TRUE(Near(preview->LookAt, Vector(5.0f, 5.0f, 0.0f), 1e-4f));
    EXPECT_TRUE(Near(PreviewCamera()->GetPosition(), Vector(5.0f, 5.0f + 20.0f * side, 20.0f * side), 1e-3f));
}

TEST_F(PreviewTest, ARightDragTurnsATerrainPreviewAboutUp) {
    OpenArea("kr_clearing");
    preview->ShowTerrain(viewer, CExoString("tsm_g"));
    const int width = preview->apPreview->Width();
    ASSERT_GT(width, 0);
    // The camera circles the look-at point and not the world's origin, so offsets from that point
    // are compared.
    const Vector before = PreviewCamera()->GetPosition() - preview->LookAt;
    driver.MouseMove(preview->apPreview, 0, 100, 50);
    driver.MouseDown(preview->apPreview, plat::ui::mbRight, plat::ui::ssRight, 100, 50);
    EXPECT_TRUE(preview->RightDrag);
    // 20 pixels to the left with the right button held; this is the movement that turns the view.
    driver.MouseMove(preview->apPreview, plat::ui::ssRight, 80, 50);
    driver.MouseUp(preview->apPreview, plat::ui::mbRight, 0, 80, 50);
    EXPECT_FALSE(preview->RightDrag);
    EXPECT_EQ(preview->LastX, 80);
    // Dragging across the full width is one full turn, and dragging left counts as positive. With
    // a width of 400, the 20 pixels would make 18 degrees.
    const float angle = 6.28318530718f / static_cast<float>(width) * 20.0f;
    // A plain rotation about +Z: z is kept, so neither the camera's height nor its distance
    // changes.
    const Vector turned(before.x * std::cos(angle) - before.y * std::sin(angle),
                        before.x * std::sin(angle) + before.y * std::cos(angle), before.z);
    EXPECT_TRUE(Near(PreviewCamera()->GetPosition() - preview->LookAt, turned, 1e-3f));
}

TEST_F(PreviewTest, DrawsTheSamplePlaceableOverTheBackground) {
    TKRPlaceableTemplate chest;
    Load(chest, "kr_chest001");
    preview->ShowTemplateModel(&chest, true);
    preview->FormPaint(preview);
    const plat::gl::Image& frameImage = preview->apPreview->LastFrame();
    ASSERT_GT(frameImage.width, 0);
    // The corner stands for the background, as the camera's distance leaves room around the chest.
    const uint32_t background = frameImage.Pixel(0, 0);
    int differing = 0;
    for (int y = 0; y < frameImage.height; ++y)
        for (int x = 0; x < frameImage.width; ++x) differing += frameImage.Pixel(x, y) != background ? 1 : 0;
    // A low bar on purpose of the count: it tells a drawn model from an empty frame without fixing
    // its exact shape or shading.
    EXPECT_GT(differing, 50);
}

TEST_F(PreviewTest, ClosingUnchecksTheShowPreviewAction) {
    // Checked first, so that the unchecking can be seen.
    action->SetChecked(true);
    preview->Close();
    // Close does not free the window: it is still read below, and FreeUsers deletes it afterwards.
    driver.ProcessMessages();
    EXPECT_FALSE(action->Checked());
    EXPECT_FALSE(preview->Visible());
}

}  // namespace
