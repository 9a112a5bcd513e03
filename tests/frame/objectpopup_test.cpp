// The object popup of the area view in the running main window on the sample module's
// clearing: what a right click offers for what lies under the pointer and what is selected,
// the property dialogs it and a double-click open, the popup's commands, Add to Palette with
// its endings, and the window with the popup open and the location dialog under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "areaframefixture.h"
#include "build/resopen.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/dlgconversationinput.h"
#include "conversationeditor/fraconversationtree.h"
#include "creature/dlgcreatureedit.h"
#include "dialogs/dlgareatransition.h"
#include "dialogs/dlgdooredit.h"
#include "dialogs/dlgmultiedit.h"
#include "dialogs/dlgplaceableedit.h"
#include "dialogs/dlgsoundedit.h"
#include "store/dlgstoreedit.h"
#include "dialogs/dlgtriggeredit.h"
#include "dialogs/dlgwaypointedit.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/dlgvartable.h"
#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "palette/palettedata.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "item/dlgitemedit.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "objects/creatureinstance.h"
#include "objects/dialogs/dlglocation.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/soundinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/displaygrab.h"
#include "services/tlkstrings.h"
#include "veymath/quaternion.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using Entries = std::set<std::string>;

// A CExoString can hand out a null pointer, and building a std::string from null is undefined, so
// null reads as the empty string here and tags compare as plain strings.
std::string Text(const CExoString& text) { return text.Text() != nullptr ? text.Text() : ""; }

// The tests turn a world point (Over) or an object (OnObject) into a pixel, then drive the mouse
// on the GL panel at that pixel. A popup or dialog runs its own modal loop inside the event that
// opens it, so its answers must be put into a ModalScript before the event is sent. Checks of the
// instance file, the undo count and the contents tree come after the event returns.
class ObjectPopupInFrame : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        // An ASSERT in the base class leaves only the base SetUp. Without this check the code
        // below would go on with a window that never started.
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
        driver.Click(frame->sbModeObject);
        // Mode 7 is the object mode the button switches to. A failure here is fatal in SetUp, so
        // gtest does not run the test body.
        ASSERT_EQ(viewer->EditMode, 7);
        git = viewer->InstanceFile.get();
    }
    // The pixel over a world point of the clearing.
    std::pair<int, int> Over(float x, float y) {
        // EXPECT is used and not ASSERT because a gtest ASSERT can only stand in a function that
        // returns void. After a failed lookup the test goes on and the failure is still reported.
        int px = -1, py = -1;
        EXPECT_TRUE(PixelOver(x, y, px, py)) << x << ", " << y;
        return {px, py};
    }
    // A pixel whose pick hits the object's model, searched around the pixel over its foot.
    std::pair<int, int> OnObject(TKRBase* object) {
        // The pixel over an object's position need not show the object itself, as a thin model may
        // leave it free or another model may cover it. It is only the start of the search.
        const auto foot = Over(object->Position.x, object->Position.y);
        // The search goes outwards in square rings two pixels apart, so the hit nearest to the
        // foot wins. Radius 0 tests one pixel, radius 2 the eight pixels around it, and radius 40
        // is the last ring before giving up.
        for (int radius = 0; radius <= 40; radius += 2)
            for (int dy = -radius; dy <= radius; dy += 2)
                for (int dx = -radius; dx <= radius; dx += 2) {
                    // Only the border of the square is new. A pixel with a smaller distance was
                    // already tested in an earlier ring: at radius 4 the offset (2, 0) is skipped,
                    // because radius 2 covered it.
                    if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                    const int x = foot.first + dx, y = foot.second + dy;
                    // The view's own HitInfo is used again for each pixel, so its mode is put back
                    // to 0 before each pick and nothing carries over from the one before.
                    viewer->HitInfo->mode = 0;
                    Vector hit;
                    // Panel pixels count from the top while the pick takes its y from the bottom,
                    // hence the height minus y: in a panel 600 high, y 100 is passed as 500. Only
                    // the result 2 is followed up as a hit on an object.
                    if (viewer->ViewCamera->Pick(x, viewer->GLPanel->ClientHeight() - y, &hit, viewer->HitInfo.get()) != 2)
                        continue;
                    CVeyObject* found = viewer->HitInfo->hitObject.Get();
                    // The pick can return a part and not the whole object. A scene object with
                    // user tag 11 keeps another scene object in its user data, so the loop climbs
                    // until the tag differs. The user data found there is what gets compared with
                    // the instance.
                    while (found != nullptr && found->GetUserTag() == 11)
                        found = static_cast<CVeyObject*>(found->GetUserData());
                    if (found != nullptr && found->GetUserData() == object) return {x, y};
                }
        // The failure is recorded without stopping, and the foot pixel is returned so that the
        // caller still has a point on which to go on.
        ADD_FAILURE() << "no pixel shows the object";
        return foot;
    }
    // Goes through the tree's flat item list, so nodes at any depth are compared. Nodes without
    // data are passed over, and a null tree simply gives false.
    static bool InPalette(TTreeView* tree, const CResRef& resRef) {
        for (int i = 0; tree != nullptr && i < tree->Items().Count(); ++i)
            if (auto* data = static_cast<PaletteData*>(tree->Items().Item(i)->Data()); data != nullptr && data->ResRef == resRef)
                return true;
        return false;
    }
    // The press carries ssLeft because the button counts as held, and the release carries 0
    // because it no longer is. The messages are processed last, so that what the view posted is
    // done before the test reads the selection.
    void LeftClick(std::pair<int, int> at) {
        driver.MouseMove(viewer->GLPanel, 0, at.first, at.second);
        driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, at.first, at.second);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, at.first, at.second);
        driver.ProcessMessages();
    }
    // A right click; the menu, when it opens, is answered with `choose` (nullopt: closed).
    void RightClick(std::pair<int, int> at, bool menu, std::optional<std::string> choose = std::nullopt) {
        // The script is alive before the first mouse event because the menu is answered while that
        // event is still being handled. With `menu` false nothing is scripted, which is how a case
        // states that no popup is expected.
        ModalScript script;
        if (menu) script.Popup("pmViewerArea", choose);
        driver.MouseMove(viewer->GLPanel, 0, at.first, at.second);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, at.first, at.second);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, at.first, at.second);
        driver.ProcessMessages();
    }
    // The entries the menu showed: the visible actions and submenus by name.
    Entries Shown() const {
        // Reads the visibility the items still have after the popup has closed, so it must follow
        // a right click that opened the menu. An item is listed under its action's name, and a
        // submenu without an action under its own, as with "pmiAnimate". Being a set, the result
        // does not depend on the menu's order.
        Entries shown;
        TMenuItem* root = viewer->pmViewerArea->Items();
        for (int i = 0; i < root->Count(); ++i) {
            TMenuItem* item = root->Items(i);
            if (!item->Visible()) continue;
            auto* action = dynamic_cast<TAction*>(item->Action());
            shown.insert(action != nullptr ? action->Name() : item->Name());
        }
        return shown;
    }
    // Tests compare this count with one taken just before the step they check and do not expect
    // fixed numbers, since clicks and earlier commands may have recorded steps of their own.
    int32_t Steps() const { return g_pUndoManager->GetUndoCount(); }
    template <class T>
    T* First(TInstanceList& list) {
        // Gives null both for an empty list and for a first entry of another type, so a test has
        // to check the result before it uses it.
        return list.empty() ? nullptr : dynamic_cast<T*>(list.front().get());
    }
    // Looks the tag up as it is now. Some commands under test rename waypoints, so pointers are
    // fetched before such a command runs and kept across it.
    TKRWaypointInstance* WaypointTagged(const std::string& tag) {
        for (const auto& entry : git->WaypointList)
            if (Text(entry->AsWaypoint()->Tag) == tag) return entry->AsWaypoint();
        return nullptr;
    }
    // Chooses `item` of the popup a right click at `at` opens, with the modal `more` after it.
    void PopupChoose(std::pair<int, int> at, const std::string& item,
                     const std::function<void(ModalScript&)>& more) {
        // One script holds the popup's answer and, after it, whatever `more` adds, because the
        // chosen command opens its dialog within the same chain of mouse events. Nothing may be
        // added once the button is pressed.
        ModalScript script;
        script.Popup("pmViewerArea", item);
        more(script);
        driver.MouseMove(viewer->GLPanel, 0, at.first, at.second);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, at.first, at.second);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, at.first, at.second);
        driver.ProcessMessages();
    }
    // A double-click on the object at `at` (selected first) of the view's object kind `kind`.
    void DoubleClickOn(std::pair<int, int> at, int kind, const std::function<void(ModalScript&)>& more) {
        // The single click selects the object first, and the kind is set after it so that the
        // click cannot replace it. `more` fills the script before the double-click, whose dialog
        // opens and closes inside that call. The release then ends the mouse gesture.
        LeftClick(at);
        viewer->ObjectKind = kind;
        ModalScript script;
        more(script);
        driver.DoubleClick(viewer->GLPanel);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, at.first, at.second);
    }
    // The clearing's two generic triggers stand in a corner the camera does not show: the first
    // is brought into view at (50, 30); the pixel inside its outline.
    std::pair<int, int> TriggerInView() {
        EXPECT_FALSE(git->TriggerList.empty());
        git->TriggerList.front()->SetPosition(50.0f, 30.0f, 0.0f);
        // The point lies 3 and 2 units from the trigger's new position, which the outline has to
        // cover. The trigger is moved for good, so a caller takes this pixel once and keeps it.
        return Over(53.0f, 32.0f);
    }
    template <class T>
    T* Tagged(TInstanceList& list, const char* tag) {
        for (const auto& entry : list)
            if (auto* typed = dynamic_cast<T*>(entry.get()); typed != nullptr && Text(typed->Tag) == tag) return typed;
        return nullptr;
    }
    // Null means that the area node or the leaf is absent. A test that wants a leaf gone should
    // therefore also find another leaf in the same group, otherwise a lost area node would pass as
    // well.
    TTreeNode* LeafNamed(int32_t kind, const char16_t* text) {
        TfraMainInventory* pane = frame->fraInventory;
        TTreeNode* area = pane->FindAreaNode(CResRef("kr_clearing"));
        return area != nullptr ? pane->FindChildByText(text, pane->FindGroupNode(area, kind)) : nullptr;
    }

    // Borrowed from the viewer, which owns the instance file. It is taken once in SetUp and is
    // valid only as long as the viewer keeps that file.
    TGITFile* git = nullptr;
};

// These are action names, the form in which Shown() reports them. The sets are compared as a
// whole, so an entry too many fails just like a missing one, and a new popup entry for creatures
// has to be added here.
const Entries kCreatureEntries = {"actInstanceProperties", "actNewTemplateFromInstance", "actVariables",
                                  "actCreatureAddWaypoint", "actInstanceDelete",          "actLocationAdjust",
                                  "actWizardStoreSetup",    "actWizardCreatureLevelup",   "actInventoryEdit",
                                  "actConversationEdit"};

// Each row of the table is one right click from a cleared selection. The rows share one window, so
// whatever a row changes in the view has to be put back before the next.
TEST_F(ObjectPopupInFrame, ARightClickOffersWhatFitsThePointerAndTheSelection) {
    struct Case {
        const char* name;
        float x, y;
        bool selectCreatureFirst;
        bool menu;
        Entries shown;
    };
    // Names beginning with "act" are actions and those beginning with "pmi" are submenus that
    // carry no action. The last two rows use the same ground point and differ only in whether a
    // creature was clicked before.
    const std::vector<Case> cases = {
        {"the placed creature", 12.0f, 14.0f, false, true, kCreatureEntries},
        {"the door: no location, its Animate submenu", 30.0f, 20.0f, false, true,
         {"actInstanceProperties", "actNewTemplateFromInstance", "actVariables", "actInstanceDelete", "pmiAnimate",
          "actWizardStoreSetup", "actConversationEdit"}},
        {"the chest: its animations and popup text", 22.0f, 32.0f, false, true,
         {"actInstanceProperties", "actNewTemplateFromInstance", "actVariables", "actInstanceDelete",
          "actLocationAdjust", "pmiAnimatePlaceable", "actAddPopupText", "actWizardStoreSetup",
          "actConversationEdit", "actInventoryEdit"}},
        {"a waypoint of the wayfarer's path", 22.0f, 12.0f, false, true,
         {"actInstanceProperties", "actNewTemplateFromInstance", "actVariables", "actInstanceDelete",
          "actLocationAdjust", "actWaypointCreateSet"}},
        // With the view centred on it: looked at from straight above.
        {"the blade lying in the grass", 16.0f, 24.0f, false, true,
         {"actInstanceProperties", "actNewTemplateFromInstance", "actVariables", "actInstanceDelete",
          "actLocationAdjust"}},
        {"inside the encounter's outline", 45.0f, 41.0f, false, true,
         {"actInstanceDelete", "actInstanceProperties", "actNewTemplateFromInstance", "actPolygonRedraw",
          "actVariables", "actEncounterAddSpawnPoint"}},
        {"inside the trigger's outline, moved into view", 53.0f, 32.0f, false, true,
         {"actInstanceDelete", "actInstanceProperties", "actNewTemplateFromInstance", "actPolygonRedraw",
          "actVariables"}},
        {"empty ground with the creature clicked", 52.0f, 44.0f, true, true, {"actCreatureAddWaypoint"}},
        {"empty ground with nothing selected", 52.0f, 44.0f, false, false, {}},
    };
    // The trigger stands in a corner the camera does not show: it is brought into view.
    TInstanceList& triggers = git->TriggerList;
    // The check is fatal because front() on an empty list is undefined.
    ASSERT_FALSE(triggers.empty());
    triggers.front()->SetPosition(50.0f, 30.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three have to be cleared, since what was chosen before affects the offer: the point
        // (52, 44) gives Add Waypoint after a click on the creature and no menu at all without
        // one.
        viewer->SelectionList.clear();
        viewer->CurrentPolygon = nullptr;
        viewer->ClickedCreature = nullptr;
        if (c.selectCreatureFirst) {
            // The click both selects the creature and leaves it in ClickedCreature, which the
            // right click on empty ground then depends on.
            LeftClick(Over(12.0f, 14.0f));
            ASSERT_NE(viewer->ClickedCreature, nullptr);
        }
        std::pair<int, int> at = Over(c.x, c.y);
        // The waypoint's model need not cover the pixel over its foot, so the table's point is
        // replaced by a pixel that a pick has shown to hit it.
        if (std::string(c.name) == "a waypoint of the wayfarer's path") at = OnObject(WaypointTagged("WP_KR_WAYFARER_01"));
        TKRItemInstance* const blade = First<TKRItemInstance>(git->ItemList);
        const bool onBlade = std::string(c.name) == "the blade lying in the grass";
        // Only the blade's row moves the camera. The old target is kept here and set again after
        // the checks, because the rows after it expect their points in view.
        const Vector lookAt = viewer->CameraLookAt;
        if (onBlade) {
            viewer->CenterCameraOn(blade->Position);
            // The camera move has to be worked off before the pixel is searched, since the search
            // depends on where the camera stands.
            driver.ProcessMessages();
            at = OnObject(blade);
        }
        RightClick(at, c.menu);
        // The right click picks the item under the pointer, as it does any other placed object.
        if (onBlade) {
            EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{blade});
            viewer->CenterCameraOn(lookAt);
            driver.ProcessMessages();
        }
        // Without a menu there is nothing to compare: the items may still carry the visibility of
        // an earlier popup.
        if (c.menu) {
            EXPECT_EQ(Shown(), c.shown);
        }
        EXPECT_EQ(viewer->EditMode, 7);
        // The popup's modal loop comes between press and release, so this checks that the view did
        // not stay in the state of a held right button.
        EXPECT_FALSE(viewer->RightDown);
        if (c.selectCreatureFirst) {
            // A right click on empty ground must leave the clicked creature selected, because the
            // command it offers works for that creature.
            EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{viewer->ClickedCreature});
        }
    }
    // The door's and the placeable's properties and blueprints.
    for (const auto& [x, y] : {std::pair{30.0f, 20.0f}, std::pair{22.0f, 32.0f}}) {
        viewer->SelectionList.clear();
        RightClick(Over(x, y), true);
        EXPECT_TRUE(viewer->actInstanceProperties->Enabled()) << x << "," << y;
        EXPECT_TRUE(viewer->actNewTemplateFromInstance->Enabled()) << x << "," << y;
    }
    // Tile selection offers only the tile properties.
    driver.Click(frame->sbModeTerrain);
    ASSERT_EQ(viewer->EditMode, 1);
    RightClick(Over(25.0f, 25.0f), true);
    // The whole set is compared, so the object entries shown by the earlier popups must have been
    // hidden again.
    EXPECT_EQ(Shown(), Entries{"actTileProperties"});
}

TEST_F(ObjectPopupInFrame, PropertiesOpenByKindFromThePopupTheDoubleClickAndTheEditMenu) {
    // A double-click on the creature opens its dialog; OK is one undo step on top of the
    // history, which keeps what was there.
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_NE(wayfarer, nullptr);
    const auto creature = Over(12.0f, 14.0f);
    // The click has to come before the step count below, so that a step the click itself might
    // record is not taken for the dialog's.
    LeftClick(creature);
    ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{wayfarer});
    viewer->ObjectKind = TfrmViewerArea::kKindCreature;
    const int32_t stepsBefore = Steps();
    const std::string tagBefore = Text(wayfarer->Tag);
    {
        ModalScript script;
        script.Form("dlgCreatureEdit", Match::Any(), [](TForm& form, Driver& d) {
            // The script matched the form by its name, and the cast relies on that: the name given
            // to Form and the class cast to must be changed together.
            auto& dialog = static_cast<TdlgCreatureEdit&>(form);
            d.Focus(dialog.eTag);
            dialog.eTag->UserReplaceText(u"KR_WAYFARER_RENAMED");
            d.Click(dialog.bOK);
        });
        driver.DoubleClick(viewer->GLPanel);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, creature.first, creature.second);
    }
    EXPECT_EQ(Text(wayfarer->Tag), "KR_WAYFARER_RENAMED");
    EXPECT_EQ(Steps(), stepsBefore + 1) << "the creature dialog's OK is one step on top";
    EXPECT_TRUE(viewer->IsModified());
    // Undo has to bring back both the tag and the count, and redo the new tag. From here on the
    // wayfarer keeps the renamed tag.
    driver.Choose(frame->miUndo);
    EXPECT_EQ(Text(wayfarer->Tag), tagBefore);
    EXPECT_EQ(Steps(), stepsBefore);
    driver.Choose(frame->miRedo);
    EXPECT_EQ(Text(wayfarer->Tag), "KR_WAYFARER_RENAMED");

    // Object Properties of the Edit menu on the wind: the ambience is off while it is open,
    // Cancel changes nothing.
    TKRSoundInstance* birds = nullptr;
    for (const auto& entry : git->SoundList)
        if (Text(entry->AsSound()->Tag) == "KR_SND_BIRDS") birds = entry->AsSound();
    ASSERT_NE(birds, nullptr);
    viewer->SelectionList.assign(1, birds);
    viewer->ObjectKind = TfrmViewerArea::kKindSound;
    // The selection was set directly and not by a click, so the menu item has not followed it yet.
    // Without this call the item would still show the state of the earlier selection.
    viewer->UpdateObjectPropertiesItem();
    ASSERT_TRUE(frame->miObjectProperties->Visible());
    ASSERT_TRUE(frame->miObjectProperties->Enabled());
    // The ambience is switched on first, so that finding it off in the dialog can only come from
    // the dialog being open.
    viewer->SetAmbientEnabled(true);
    // Starts as true, the value that fails, so the check below also fails if the dialog's handler
    // never ran.
    bool ambientWhileOpen = true;
    {
        ModalScript script;
        script.Form("dlgSoundEdit", Match::Any(), [&](TForm& form, Driver& d) {
            // This must be read in here, while the dialog is open. After the call returns the
            // ambience is already on again.
            ambientWhileOpen = viewer->AmbientOn;
            auto& dialog = static_cast<TdlgSoundEdit&>(form);
            d.Focus(dialog.eTag);
            dialog.eTag->UserReplaceText(u"KR_SND_LARKS");
            d.Click(dialog.bCancel);
        });
        driver.Choose(frame->miObjectProperties);
    }
    EXPECT_FALSE(ambientWhileOpen);
    EXPECT_TRUE(viewer->AmbientOn);
    EXPECT_EQ(Text(birds->Tag), "KR_SND_BIRDS");
    // OK renames its leaf of the contents tree.
    {
        ModalScript script;
        script.Form("dlgSoundEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgSoundEdit&>(form);
            d.Focus(dialog.eTag);
            dialog.eTag->UserReplaceText(u"KR_SND_LARKS");
            d.Click(dialog.bOK);
        });
        // The menu item is used a second time without another refresh, so it also has to remain
        // usable after the cancelled dialog.
        driver.Choose(frame->miObjectProperties);
    }
    EXPECT_EQ(Text(birds->Tag), "KR_SND_LARKS");
    // The two checks belong together: the new leaf proves that the area and its sound group were
    // found, so the missing old one means a rename and not a lost tree.
    EXPECT_NE(LeafNamed(kInstanceSound, u"KR_SND_LARKS"), nullptr);
    EXPECT_EQ(LeafNamed(kInstanceSound, u"KR_SND_BIRDS"), nullptr);

    // The item on the ground through the popup.
    TKRItemInstance* blade = First<TKRItemInstance>(git->ItemList);
    ASSERT_NE(blade, nullptr);
    viewer->SelectionList.assign(1, blade);
    const int32_t itemSteps = Steps();
    {
        ModalScript script;
        script.Form("dlgItemEdit", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(static_cast<TdlgItemEdit&>(form).bOK);
        });
        // The action is called directly, as only the selection matters to it here. The undo count
        // above was taken before it.
        viewer->actInstancePropertiesExecute(nullptr);
    }
    // OK counts as a step even though no field of the item dialog was touched.
    EXPECT_EQ(Steps(), itemSteps + 1);
}

TEST_F(ObjectPopupInFrame, PopupCommandsActOnTheKindsTheyName) {
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_NE(wayfarer, nullptr);
    // Add Waypoint from empty ground: the first free number after the creature's tag, one step.
    LeftClick(Over(12.0f, 14.0f));
    // The command takes its creature from this field, so a click that missed would make the rest
    // of the block meaningless.
    ASSERT_EQ(viewer->ClickedCreature, wayfarer);
    const int32_t steps = Steps();
    const size_t waypoints = git->WaypointList.size();
    // The script answers with the name of the menu item, beginning with "pmi", while Shown()
    // reports the name of its action, beginning with "act".
    RightClick(Over(52.0f, 44.0f), true, "pmiCreatureAddWaypoint");
    ASSERT_EQ(git->WaypointList.size(), waypoints + 1);
    // The new waypoint is read from the end of the list, where it is added. The number 04 in its
    // tag means that 01 to 03 were taken.
    TKRWaypointInstance* added = git->WaypointList.back()->AsWaypoint();
    EXPECT_EQ(Text(added->Tag), "WP_KR_WAYFARER_04");
    // The position comes from a pixel turned back into a ground point, so it can only match the
    // asked point roughly. One unit is allowed.
    EXPECT_NEAR(added->Position.x, 52.0f, 1.0f);
    EXPECT_NEAR(added->Position.y, 44.0f, 1.0f);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(LeafNamed(kInstanceWaypoint, u"WP_KR_WAYFARER_04"), nullptr);

    // Create Set numbers the waypoints by their places in the selection.
    TKRWaypointInstance* first = WaypointTagged("WP_KR_WAYFARER_01");
    TKRWaypointInstance* second = WaypointTagged("WP_KR_WAYFARER_02");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The creature stands at place 1 on purpose. It uses up the number 01 without being renamed,
    // so the waypoints at places 2 and 3 become Path_02 and Path_03.
    viewer->SelectionList = {wayfarer, first, second};
    {
        ModalScript script;
        script.Input(Match::Any(), Match::Any(), u"Path");
        viewer->actWaypointCreateSetExecute(nullptr);
    }
    EXPECT_EQ(Text(first->Tag), "Path_02");
    EXPECT_EQ(Text(second->Tag), "Path_03");
    EXPECT_EQ(Text(wayfarer->Tag), "KR_WAYFARER");
    {
        ModalScript script;
        // No text stands for a cancelled input box. The tags given above must stay as they are.
        script.Input(Match::Any(), Match::Any(), std::nullopt);
        viewer->actWaypointCreateSetExecute(nullptr);
    }
    EXPECT_EQ(Text(first->Tag), "Path_02");

    // Reverse Door twice comes back; no undo step.
    TKRDoorInstance* door = First<TKRDoorInstance>(git->DoorList);
    ASSERT_NE(door, nullptr);
    // A copy, because the command changes the door's orientation in place and the value from
    // before is needed twice below.
    const Quaternion before = door->Orientation;
    viewer->SelectionList = {door, wayfarer};
    const int32_t doorSteps = Steps();
    viewer->actDoorReverseExecute(nullptr);
    // The absolute value makes the check independent of how the angle wraps: a turn from 90
    // degrees may read as 270 or as -90, and both differ from 90 by 180.
    EXPECT_NEAR(std::abs(QuaternionYawDegrees(door->Orientation) - QuaternionYawDegrees(before)), 180.0f, 1e-2f);
    viewer->actDoorReverseExecute(nullptr);
    // The yaw angles are compared and not the quaternions, because a quaternion and its negative
    // describe the same rotation.
    EXPECT_NEAR(QuaternionYawDegrees(door->Orientation), QuaternionYawDegrees(before), 1e-2f);
    EXPECT_EQ(Steps(), doorSteps);

    // Mute leaves the modified mark alone.
    TKRSoundInstance* sound = First<TKRSoundInstance>(git->SoundList);
    ASSERT_NE(sound, nullptr);
    // The earlier commands may have marked the area already, so the mark is cleared to make the
    // check below speak for the mute alone.
    viewer->AreaModified = false;
    // A door is selected along with the sound, so the command also has to cope with an object that
    // has no sound to switch.
    viewer->SelectionList = {sound, door};
    viewer->actSoundTurnOffExecute(nullptr);
    EXPECT_FALSE(sound->GetPlayInToolset());
    EXPECT_FALSE(viewer->IsModified());
    viewer->actSoundTurnOnExecute(nullptr);
    EXPECT_TRUE(sound->GetPlayInToolset());

    // Add Spawn Point at the right click inside the encounter: one step.
    TKREncounterInstance* encounter = First<TKREncounterInstance>(git->EncounterList);
    ASSERT_NE(encounter, nullptr);
    // The encounter is not selected beforehand: the right click inside its outline has to find it
    // on its own.
    viewer->SelectionList.clear();
    const size_t points = encounter->SpawnPoints.size();
    const int32_t spawnSteps = Steps();
    RightClick(Over(45.0f, 41.0f), true, "pmiEncounterAddSpawnPoint");
    EXPECT_EQ(encounter->SpawnPoints.size(), points + 1);
    EXPECT_EQ(Steps(), spawnSteps + 1);

    // Add Popup Text changes the placeables of a mixed selection only.
    TKRPlaceableInstance* chest = First<TKRPlaceableInstance>(git->PlaceableList);
    ASSERT_NE(chest, nullptr);
    // Kept before the command runs, to show that the creature in the same selection is passed
    // over.
    const CResRef creatureConversation = wayfarer->Conversation;
    viewer->SelectionList = {chest, wayfarer};
    {
        ModalScript script;
        script.Form("dlgAddPopupText", Match::Any(), [](TForm& form, Driver& d) {
            // The controls are looked up by name, and a missing or different one gives null. An
            // ASSERT in here leaves only this handler and not the test itself.
            auto* name = dynamic_cast<TEdit*>(form.FindComponent("eFileName"));
            auto* text = dynamic_cast<TMemo*>(form.FindComponent("mText"));
            ASSERT_NE(name, nullptr);
            ASSERT_NE(text, nullptr);
            d.Type(name, u"kr_chestnote");
            d.Focus(text);
            text->UserReplaceText(u"An old chest.");
            d.Click(dynamic_cast<TButton*>(form.FindComponent("bOK")));
        });
        viewer->actAddPopupTextExecute(nullptr);
    }
    // The command does more than set the conversation: it also names the script run on use, and it
    // leaves the chest non-static and useable. The creature's conversation must be as before.
    EXPECT_EQ(Text(CExoString(chest->Conversation)), "kr_chestnote");
    EXPECT_EQ(Text(CExoString(chest->OnUsed)), "kr_startconv");
    EXPECT_EQ(chest->Static, 0);
    EXPECT_EQ(chest->Useable, 1);
    EXPECT_EQ(wayfarer->Conversation, creatureConversation);
    EXPECT_NE(frame->fraInventory->FindChildByText(u"kr_chestnote", frame->fraInventory->ConversationsNode), nullptr);

    // Variables of the first selected object: OK marks the area modified.
    viewer->AreaModified = false;
    {
        ModalScript script;
        script.Form("dlgVarTable", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(dynamic_cast<TButton*>(form.FindComponent("bOK")));
        });
        viewer->actVariablesExecute(nullptr);
    }
    EXPECT_TRUE(viewer->IsModified());

    // The placeable Animate submenu follows the model's animations and checks the state.
    const auto shownAnimations = [&] {
        // Gives one character for each item in the fixed order default, open, closed, destroyed,
        // activated, deactivated: X for visible and checked, o for visible only, a dash for
        // hidden. "ooX-oo" therefore means that closed is checked and destroyed is not offered.
        std::string shown;
        for (TMenuItem* item : {viewer->miPlaceableDefault, viewer->miPlaceableOpen, viewer->miPlaceableClosed,
                                viewer->miPlaceableDestroyed, viewer->miPlaceableActivated,
                                viewer->miPlaceableDeactivated})
            shown += item->Visible() ? (item->Checked() ? 'X' : 'o') : '-';
        return shown;
    };
    viewer->SelectionList = {chest};
    // State 2 is the closed one, so the X stands in the third place. The menu is set up by hand
    // because no popup opens here.
    chest->AnimationState = 2;
    viewer->SetupPlaceableAnimationMenu();
    EXPECT_EQ(shownAnimations(), "ooXooo");
    EXPECT_TRUE(viewer->pmiAnimatePlaceable->Enabled());
    chest->Appearance = 5;  // the barrel, whose model has no "dead"
    // Setting the appearance alone does not touch the menu, so it is set up again. The state is
    // still 2, and only the fourth place may change.
    viewer->SetupPlaceableAnimationMenu();
    EXPECT_EQ(shownAnimations(), "ooX-oo");
    chest->Appearance = 1;
    viewer->SelectionList = {chest};
    RightClick(Over(22.0f, 32.0f), true);
    // Whether the animation takes effect depends on Static, so it is set explicitly before both
    // calls. The calls are otherwise the same: the first gives state 1, the second falls back to
    // 0.
    chest->Static = 0;
    viewer->actAnimateExecute("open", 1);
    EXPECT_EQ(chest->AnimationState, 1);
    chest->Static = 1;
    viewer->actAnimateExecute("open", 1);
    EXPECT_EQ(chest->AnimationState, 0) << "a static placeable stays in its default state";
}

TEST_F(ObjectPopupInFrame, AddToPaletteReportsAnUnchangedInstanceAndFilesAChangedOne) {
    // The wind as placed equals its blueprint: the notice only.
    TKRSoundInstance* wind = nullptr;
    for (const auto& entry : git->SoundList)
        if (Text(entry->AsSound()->Tag) == "KR_SND_WIND") wind = entry->AsSound();
    // The block rests on the next check too: only an instance equal to its blueprint leads to the
    // notice, and a changed sample module would otherwise fail further down with a less clear
    // message.
    ASSERT_NE(wind, nullptr);
    ASSERT_TRUE(TfrmViewerArea::SameAsBlueprintSound(wind));
    viewer->SelectionList.assign(1, wind);
    {
        ModalScript script;
        // Only the notice is scripted and no dialog, as an unchanged instance must not get as far
        // as the sound editor.
        script.Box(Match::Exact(Tlk(TfrmViewerArea::kNothingNewStrRef)), Match::Any(), IDOK);
        viewer->actNewTemplateFromInstanceExecute(nullptr);
    }
    // A comment alone is no change.
    wind->Comment = CExoString("moved a little");
    EXPECT_TRUE(TfrmViewerArea::SameAsBlueprintSound(wind));
    // A changed tag is: the sound dialog in new-blueprint mode, the custom palette, the
    // instance re-pointed.
    wind->Tag = CExoString("KR_SND_GALE");
    EXPECT_FALSE(TfrmViewerArea::SameAsBlueprintSound(wind));
    // The selection is set again because the command before it may have changed it.
    viewer->SelectionList.assign(1, wind);
    {
        ModalScript script;
        script.Form("dlgSoundEdit", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgSoundEdit&>(form);
            // rfind with position 0 looks only at the start of the text, so the result 0 means
            // "begins with". What follows the old name is left open, as the counter depends on the
            // names already in use.
            EXPECT_EQ(plat::rtl::ToAnsi(dialog.eTemplateResRef->Text()).rfind("kr_snd_wind", 0), 0u);
            d.Click(dialog.bOK);
        });
        // The answers stand in the order in which the windows come: the editor, the question
        // answered with Yes, and the notice that the blueprint was added.
        script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(dynamic_cast<TButton*>(form.FindComponent("bYes")));
        });
        script.Box(Match::Exact(Tlk(TfrmViewerArea::kBlueprintAddedStrRef)),
                   Match::Exact(Tlk(TfrmViewerArea::kBlueprintAddedCaptionStrRef)), IDOK);
        viewer->actNewTemplateFromInstanceExecute(nullptr);
    }
    const std::string name = Text(CExoString(wind->TemplateResRef));
    // The instance itself must have been moved to the new blueprint. The name must also keep
    // within 16 characters even with the counter added.
    EXPECT_NE(name, "kr_snd_wind");
    EXPECT_LE(name.size(), 16u);
    // 2035 asks for the sound palette and `true` for the custom one. The lookup uses the
    // instance's current name, so it ties the palette entry to the re-pointed instance.
    EXPECT_TRUE(InPalette(frame->fraPalettes->PaletteTree(2035, true), wind->TemplateResRef))
        << "the new blueprint stands in the custom sound palette";
}

// The items a placed creature got from its blueprint, unchanged, are no changed items: no
// question about its inventory. The blueprints' stored costs are no part of the comparison (a
// placed item computes its own). The wayfarer itself was placed with a conversation of its own,
// so its dialog follows.
TEST_F(ObjectPopupInFrame, UnchangedInventoryItemsAreNotOffered) {
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_NE(wayfarer, nullptr);
    std::vector<TKRItemInstance*> changed;
    // The function appends what it finds to the vector it is given, so the test starts with an
    // empty one.
    TfrmViewerArea::CollectChangedItems(*wayfarer, changed);
    EXPECT_TRUE(changed.empty()) << changed.size() << " items taken for changed";
    viewer->SelectionList.assign(1, wayfarer);
    {
        ModalScript script;
        script.Form("dlgCreatureEdit", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgCreatureEdit&>(form);
            // Cancel is usable here because no item has been filed before the creature. When items
            // were filed first it is greyed out, as the test of the changed creature shows.
            EXPECT_TRUE(dialog.bCancel->Enabled());
            d.Click(dialog.bCancel);
        });
        viewer->actNewTemplateFromInstanceExecute(nullptr);
    }
    // Cancelling must leave the creature on its old blueprint.
    EXPECT_EQ(Text(CExoString(wayfarer->TemplateResRef)), "kr_wayfarer");
}

TEST_F(ObjectPopupInFrame, AChangedCreatureOffersItsChangedItemsOnce) {
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_NE(wayfarer, nullptr);
    std::vector<TKRItemInstance*> items;
    // A creature holds items in two places, carried and equipped, and either list can be absent.
    // An entry can also have no instance, so both pointers are tested before use.
    for (InventoryEntryList* list : {wayfarer->Items.get(), wayfarer->Equipment.get()})
        if (list != nullptr)
            for (const auto& entry : *list)
                if (entry != nullptr && entry->Instance != nullptr) items.push_back(entry->Instance.get());
    // The two lines below index the first two items, so fewer must stop the test.
    ASSERT_GE(items.size(), 2u);
    items[0]->Tag = CExoString("KR_CHANGED_ONE");
    items[1]->Tag = CExoString("KR_CHANGED_TWO");
    std::vector<TKRItemInstance*> changed;
    TfrmViewerArea::CollectChangedItems(*wayfarer, changed);
    EXPECT_EQ(changed.size(), 2u);
    // A copy of the name from before. It is compared after No, when it must be the same, and after
    // Yes, when it must differ.
    const CResRef firstName = items[0]->TemplateResRef;
    viewer->SelectionList.assign(1, wayfarer);
    // No to the question: nothing is added and nothing is said.
    {
        ModalScript script;
        script.Box(Match::Any(), Match::Exact(Tlk(TfrmViewerArea::kWarningCaptionStrRef)), IDNO);
        viewer->actNewTemplateFromInstanceExecute(nullptr);
    }
    EXPECT_EQ(items[0]->TemplateResRef, firstName) << "the items keep their blueprints";
    // The command leaves nothing selected, even when the question was answered with No. That is
    // why the creature is selected again before the second run.
    EXPECT_TRUE(viewer->SelectionList.empty()) << "the object mode was applied again";
    // Yes: two item dialogs and the creature dialog, none of them with Cancel.
    viewer->SelectionList.assign(1, wayfarer);
    int itemDialogs = 0;
    {
        ModalScript script;
        // The windows come in a fixed order: the question, one dialog for each changed item, the
        // creature's dialog, and a single notice at the end for all of them.
        script.Box(Match::Any(), Match::Exact(Tlk(TfrmViewerArea::kWarningCaptionStrRef)), IDYES);
        for (int k = 0; k < 2; ++k)
            script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
                auto& dialog = static_cast<TdlgItemEdit&>(form);
                // Once the question is answered with Yes, the run cannot be cancelled halfway. The
                // same is expected of the creature dialog after the items.
                EXPECT_FALSE(dialog.bCancel->Enabled());
                ++itemDialogs;
                dialog.SetPaletteCategory(1);  // as the designer picks it
                d.Click(dialog.bOK);
            });
        script.Form("dlgCreatureEdit", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgCreatureEdit&>(form);
            EXPECT_FALSE(dialog.bCancel->Enabled());
            dialog.SetPaletteCategory(1);
            d.Click(dialog.bOK);
        });
        script.Box(Match::Exact(Tlk(TfrmViewerArea::kBlueprintAddedStrRef)), Match::Any(), IDOK);
        viewer->actNewTemplateFromInstanceExecute(nullptr);
    }
    EXPECT_EQ(itemDialogs, 2);
    EXPECT_NE(items[0]->TemplateResRef, firstName) << "the item points to its new blueprint";
    // 2025 stands for the item palette and 2027 for the creature palette, each in its custom form.
    // The names are read from the instances, which must already point to the new blueprints.
    EXPECT_TRUE(InPalette(frame->fraPalettes->PaletteTree(2025, true), items[0]->TemplateResRef));
    EXPECT_TRUE(InPalette(frame->fraPalettes->PaletteTree(2027, true), wayfarer->TemplateResRef));
    EXPECT_NE(Text(CExoString(wayfarer->TemplateResRef)), "kr_wayfarer");
}

TEST_F(ObjectPopupInFrame, AdjustLocationSetsWhatTheDesignerSetsOnTheWholeSelection) {
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    // The merchant is taken by index 1 in the next line, so the list must hold at least two
    // creatures.
    ASSERT_GE(git->CreatureList.size(), 2u);
    TKRCreatureInstance* merchant = git->CreatureList[1]->AsCreature();  // the merchant
    ASSERT_NE(wayfarer, nullptr);
    // The two Y values differ and the dialog will leave that field alone, so each one's value is
    // kept for the comparison at the end.
    const float wayfarerY = wayfarer->Position.y, merchantY = merchant->Position.y;
    // The wayfarer, then the merchant by Shift: the popup over him offers Adjust Location.
    LeftClick(Over(12.0f, 14.0f));
    const auto over = OnObject(merchant);
    // Shift has to be present in all three events, since the click is meant to add to the
    // selection and not to replace it. The wayfarer, clicked first, stays in front.
    driver.MouseMove(viewer->GLPanel, ssShift, over.first, over.second);
    driver.MouseDown(viewer->GLPanel, mbLeft, ssShift | ssLeft, over.first, over.second);
    driver.MouseUp(viewer->GLPanel, mbLeft, ssShift, over.first, over.second);
    // The vector stands in parentheses because the macro would otherwise take the comma inside the
    // braces for the end of its argument.
    ASSERT_EQ(viewer->SelectionList, (std::vector<TKRBase*>{wayfarer, merchant}));
    const int32_t steps = Steps();
    viewer->AreaModified = false;
    // Kept in the scope of the whole test so that VerifyAllUsed below can tell whether both the
    // popup and the dialog really came.
    ModalScript script;
    script.Popup("pmViewerArea", "pmiLocationAdjust");
    script.Form("dlgLocation", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgLocation&>(form);
        // A field on which the selected objects disagree is shown empty, and one on which they
        // agree shows the shared value. An empty field also means "leave as it is" when OK is
        // clicked.
        EXPECT_EQ(dialog.ePositionX->Text(), u"") << "the two stand apart";
        EXPECT_EQ(dialog.ePositionZ->Text(), u"0.00") << "and on the same height";
        EXPECT_TRUE(dialog.gbVisualTransforms->Visible()) << "two creatures";
        d.Focus(dialog.ePositionX);
        dialog.ePositionX->UserReplaceText(u"33.333");
        // A field is checked and rewritten when the focus leaves it, hence the moves between
        // fields. 33.333 becomes 33.33, and that rounded value is what both creatures get.
        d.Focus(dialog.eScale);
        EXPECT_EQ(dialog.ePositionX->Text(), u"33.33");
        dialog.eScale->UserReplaceText(u"150");
        d.Focus(dialog.ePositionY);
        EXPECT_EQ(dialog.eScale->Text(), u"100.00") << "clamped to the typed range";
        // The clamped 100.00 is replaced before OK, so that the value applied is 1.5. The last
        // focus move makes the scale field take it in. The Y field only gets the focus and stays
        // empty.
        d.Focus(dialog.eScale);
        dialog.eScale->UserReplaceText(u"1.5");
        d.Focus(dialog.ePositionY);
        d.Click(dialog.bOK);
    });
    driver.MouseDown(viewer->GLPanel, mbRight, ssRight, over.first, over.second);
    driver.MouseUp(viewer->GLPanel, mbRight, 0, over.first, over.second);
    script.VerifyAllUsed();
    EXPECT_NEAR(wayfarer->Position.x, 33.33f, 1e-3f);
    EXPECT_NEAR(merchant->Position.x, 33.33f, 1e-3f);
    EXPECT_FLOAT_EQ(wayfarer->Position.y, wayfarerY) << "the Y that differed stays each one's";
    EXPECT_FLOAT_EQ(merchant->Position.y, merchantY);
    // The single scale typed into the dialog goes to the first three entries of the transform
    // alike.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(merchant->VisualTransform[k], 1.5f);
    EXPECT_TRUE(viewer->IsModified());
    // The area is marked as modified although this command records nothing for undo.
    EXPECT_EQ(Steps(), steps) << "no undo step";
}

TEST_F(ObjectPopupInFrame, TilePropertiesTakeTheWholeGroupAndTheWizardsAndInventoryNeedOneCreature) {
    // A right click on a tile of the pond offers its tile properties for every tile of the group;
    // the selection comes back afterwards.
    TArea& area = *viewer->Area;
    ASSERT_FALSE(area.m_lGroups.empty());
    TAreaGroup& pond = *area.m_lGroups.front();
    // A group of one tile could not show whether the others join in, so more than one is required.
    ASSERT_GT(pond.m_lMembers.size(), 1u);
    TAreaTile* tile = pond.m_lMembers.front();
    int32_t row = 0, column = 0;
    // Fills row and column by reference. They are needed because the test clicks at a world point
    // and not at the tile itself.
    viewer->TileCellOf(tile, row, column);
    driver.Click(frame->sbModeTerrain);
    ASSERT_EQ(viewer->EditMode, 1);
    size_t tiles = 0;
    {
        ModalScript script;
        script.Popup("pmViewerArea", "pmiTileProperties");
        script.Form("dlgTileProperties", Match::Any(), [&](TForm& form, Driver& d) {
            // Counted while the dialog is open, which is when the command works on the whole
            // group.
            tiles = viewer->TileSelectionList.size();
            d.Click(dynamic_cast<TButton*>(form.FindComponent("bOK")));
        });
        // A cell is 10 units wide and the 5 added aims at its middle: column 2, row 3 gives the
        // point (25, 35). Column goes with x and row with y.
        const auto at = Over(column * 10.0f + 5.0f, row * 10.0f + 5.0f);
        driver.MouseMove(viewer->GLPanel, 0, at.first, at.second);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, at.first, at.second);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, at.first, at.second);
    }
    EXPECT_EQ(tiles, pond.m_lMembers.size()) << "the group's tiles join the clicked one";
    EXPECT_EQ(viewer->PopupTiles.size(), pond.m_lMembers.size());
    EXPECT_EQ(viewer->TileSelectionList.size(), pond.m_lMembers.size()) << "the selection grew by the group";
    // The clicked tile has to stay first, with the rest of the group behind it.
    EXPECT_EQ(viewer->TileSelectionList.front(), tile);
    EXPECT_TRUE(viewer->IsModified());

    // The level-up wizard does nothing for a door or for two creatures.
    driver.Click(frame->sbModeObject);
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    // No script is set up for these two wizard calls, as no window is expected for a door or for
    // two creatures.
    viewer->SelectionList = {git->DoorList.front().get()};
    viewer->RunLevelUpWizard();
    viewer->SelectionList = {git->CreatureList[0].get(), git->CreatureList[1].get()};
    viewer->RunLevelUpWizard();
    // The same false is returned when the editor is cancelled, as at the end of the test. The
    // result alone does not tell whether the editor was opened.
    EXPECT_FALSE(viewer->EditInventory()) << "two selected";
    // One creature's inventory: the optional warning first, then the editor in creature mode.
    viewer->SelectionList = {wayfarer};
    ModalScript script;
    script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& d) {
        d.Click(dynamic_cast<TButton*>(form.FindComponent("bOk")));
    });
    script.Form("dlgInventory", Match::Any(), [](TForm& form, Driver& d) {
        d.Click(dynamic_cast<TButton*>(form.FindComponent("mbCancel")));
    });
    EXPECT_FALSE(viewer->EditInventory()) << "cancelled";
}

TEST_F(ObjectPopupInFrame, TheDoorPlaceableTriggerWaypointAndStoreDialogsOpenByDoubleClickAndPopup) {
    TKRDoorInstance* door = First<TKRDoorInstance>(git->DoorList);
    ASSERT_NE(door, nullptr);
    TKRPlaceableInstance* chest = First<TKRPlaceableInstance>(git->PlaceableList);
    TKRWaypointInstance* waypoint = WaypointTagged("WP_KR_WAYFARER_01");
    TKRStoreInstance* store = First<TKRStoreInstance>(git->StoreList);
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(waypoint, nullptr);
    ASSERT_NE(store, nullptr);
    TKRTriggerInstance* trigger = git->TriggerList.front()->AsTrigger();
    // The trigger is moved into view before the table is run, and its pixel is kept, because it is
    // reached through its outline and not by a search for its model.
    const auto triggerAt = TriggerInView();
    // The rows carry functions that fetch the controls, because the dialogs differ: the door and
    // the placeable keep the tag in a nested frame, the others on the form itself, and the store
    // names its OK button bOk.
    struct Case {
        const char* name;
        TKRBase* object;
        int viewKind;          // the view's object kind for the double-click
        int32_t listCode;      // the contents tree's group
        bool byDoubleClick;    // else by the popup's Properties
        const char* form;
        std::function<TEdit*(TForm&)> tag;
        std::function<TButton*(TForm&)> ok, cancel;
        const char16_t* newTag;
        bool undoStep;         // the placeable's OK is one undo step on top of the history
    };
    const std::vector<Case> cases = {
        {"the door", door, TfrmViewerArea::kKindDoor, kInstanceDoor, true, "dlgDoorEdit",
         [](TForm& f) { return static_cast<TdlgDoorEdit&>(f).fraSituatedBasic1->eTag; },
         [](TForm& f) { return static_cast<TdlgDoorEdit&>(f).bOK; },
         [](TForm& f) { return static_cast<TdlgDoorEdit&>(f).bCancel; }, u"KR_DOOR_RENAMED", false},
        {"the chest", chest, TfrmViewerArea::kKindPlaceable, kInstancePlaceable, true, "dlgPlaceableEdit",
         [](TForm& f) { return static_cast<TdlgPlaceableEdit&>(f).fraSituatedBasic1->eTag; },
         [](TForm& f) { return static_cast<TdlgPlaceableEdit&>(f).bOK; },
         [](TForm& f) { return static_cast<TdlgPlaceableEdit&>(f).bCancel; }, u"KR_CHEST_RENAMED", true},
        {"the first trigger", trigger, TfrmViewerArea::kKindTrigger, kInstanceTrigger, false, "dlgTriggerEdit",
         [](TForm& f) { return static_cast<TdlgTriggerEdit&>(f).eTag; },
         [](TForm& f) { return static_cast<TdlgTriggerEdit&>(f).bOK; },
         [](TForm& f) { return static_cast<TdlgTriggerEdit&>(f).bCancel; }, u"KR_TRG_RENAMED", false},
        {"a waypoint of the wayfarer's path", waypoint, TfrmViewerArea::kKindWaypoint, kInstanceWaypoint, true,
         "dlgWaypointEdit", [](TForm& f) { return static_cast<TdlgWaypointEdit&>(f).eTag; },
         [](TForm& f) { return static_cast<TdlgWaypointEdit&>(f).bOK; },
         [](TForm& f) { return static_cast<TdlgWaypointEdit&>(f).bCancel; }, u"WP_KR_RENAMED", false},
        {"the store", store, TfrmViewerArea::kKindStore, kInstanceStore, false, "dlgStoreEdit",
         [](TForm& f) { return static_cast<TdlgStoreEdit&>(f).eTag; },
         [](TForm& f) { return static_cast<TdlgStoreEdit&>(f).bOk; },
         [](TForm& f) { return static_cast<TdlgStoreEdit&>(f).bCancel; }, u"KR_STORE_RENAMED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag is a member of TKRObject, while the table and the selection hold TKRBase
        // pointers. The cast is checked at run time and the test stops if it fails.
        TKRObject* data = dynamic_cast<TKRObject*>(c.object);
        ASSERT_NE(data, nullptr);
        const std::string before = Text(data->Tag);
        const auto at = c.object == trigger ? triggerAt : OnObject(c.object);
        // Cancel first, then OK with a new tag, each the way the case opens it.
        for (const bool ok : {false, true}) {
            int32_t stepsBefore = 0;  // as the dialog opens: the click that opened it may record
            // The selection is emptied so that the object found in it afterwards can only have
            // come from the click.
            viewer->SelectionList.clear();
            viewer->CurrentPolygon = nullptr;
            viewer->AreaModified = false;
            // Counts how often the handler ran. It must be exactly once for each pass, so a dialog
            // that never opened is caught here.
            int shown = 0;
            const auto answer = [&](ModalScript& script) {
                script.Form(c.form, Match::Any(), [&](TForm& form, Driver& d) {
                    ++shown;
                    stepsBefore = Steps();
                    TEdit* tag = c.tag(form);
                    d.Focus(tag);
                    tag->UserReplaceText(c.newTag);
                    d.Click(ok ? c.ok(form) : c.cancel(form));
                });
            };
            // Both ways take the same answer, and both return only after the dialog has closed, so
            // the checks below see the final state.
            if (c.byDoubleClick) DoubleClickOn(at, c.viewKind, answer);
            else PopupChoose(at, "pmiProperties", answer);
            EXPECT_EQ(shown, 1);
            ASSERT_FALSE(viewer->SelectionList.empty());
            EXPECT_EQ(viewer->SelectionList.front(), c.object);
            // The cancelled pass stops here, as the checks below are about the new tag.
            if (!ok) {
                EXPECT_EQ(Text(data->Tag), before) << "Cancel changes nothing";
                EXPECT_FALSE(viewer->IsModified());
                continue;
            }
            EXPECT_EQ(data->Tag, CExoString(plat::rtl::ToAnsi(c.newTag).c_str()));
            EXPECT_TRUE(viewer->IsModified());
            // The rows with an undo step check the count. For the others the leaf in the contents
            // tree is looked up, which also shows that the tree was refreshed.
            if (c.undoStep) {
                EXPECT_EQ(Steps(), stepsBefore + 1) << "the placeable dialog's OK is one step on top";
            } else if (c.listCode != kInstancePlaceable) {
                EXPECT_NE(LeafNamed(c.listCode, c.newTag), nullptr) << "the contents tree shows the new tag";
            }
        }
    }
}

TEST_F(ObjectPopupInFrame, TwoPlaceablesOrTwoDoorsGoTogetherToTheMultiObjectEditor) {
    // A second chest and a second door beside the clearing's own.
    TKRPlaceableTemplate chestBlueprint;
    ASSERT_TRUE(chestBlueprint.Load("kr_chest001", -1));
    TKRDoorTemplate doorBlueprint;
    ASSERT_TRUE(doorBlueprint.Load("kr_door_tsample", -1));
    // The arrays hold raw pointers to the shared base type, so one loop serves both kinds. The
    // second object of each pair is what the Add call returned, placed a few units to the side:
    // the chest at x 28 beside 22, the door at 34 beside 30.
    TKRSituated* chests[] = {First<TKRPlaceableInstance>(git->PlaceableList),
                             git->AddPlaceableInstance(&chestBlueprint, Vector(28.0f, 32.0f, 0.0f), Quaternion())};
    TKRSituated* doors[] = {First<TKRDoorInstance>(git->DoorList),
                            git->AddDoorInstance(&doorBlueprint, true, Vector(34.0f, 20.0f, 0.0f), Quaternion())};
    struct Case {
        const char* name;
        TKRSituated* const* objects;
        int viewKind;
        uint32_t caption;  // of the Edit menu's item and of the editor
        const char16_t* tag;
    };
    const Case cases[] = {{"two chests", chests, TfrmViewerArea::kKindPlaceable, 7691, u"KR_CHESTS"},
                          {"two doors", doors, TfrmViewerArea::kKindDoor, 7302, u"KR_DOORS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRSituated* first = c.objects[0];
        TKRSituated* second = c.objects[1];
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // A second object from the same blueprint could carry the same tag as the first. The tag
        // is set apart so that the editor has to show an empty field.
        second->Tag = CExoString("KR_SECOND");
        const CExoString firstComment = first->Comment;
        // The selection holds another base type, which is reached by a checked cast across the
        // class hierarchy.
        viewer->SelectionList = {dynamic_cast<TKRBase*>(first), dynamic_cast<TKRBase*>(second)};
        viewer->ObjectKind = c.viewKind;
        viewer->AreaModified = false;
        // As the selection was set directly, the menu item has to be refreshed by hand before its
        // caption and state can be checked.
        viewer->UpdateObjectPropertiesItem();
        ASSERT_TRUE(frame->miObjectProperties->Visible());
        EXPECT_EQ(frame->miObjectProperties->Caption(), Tlk(c.caption));
        ASSERT_TRUE(frame->miObjectProperties->Enabled());
        {
            ModalScript script;
            script.Form("dlgSituatedMultiEditor", Match::Any(), [&](TForm& form, Driver& d) {
                auto& editor = static_cast<TdlgSituatedMultiEditor&>(form);
                // An empty tag means "differs". Only the field filled in below is written to both
                // objects, while the comment, which was not set, must stay.
                EXPECT_TRUE(editor.fraSituatedBasic1->eTag->Text().empty()) << "the tags differ";
                d.Focus(editor.fraSituatedBasic1->eTag);
                editor.fraSituatedBasic1->eTag->UserReplaceText(c.tag);
                d.Click(editor.bOK);
            });
            driver.Choose(frame->miObjectProperties);
        }
        const CExoString tag(plat::rtl::ToAnsi(c.tag).c_str());
        EXPECT_EQ(first->Tag, tag);
        EXPECT_EQ(second->Tag, tag);
        EXPECT_EQ(first->Comment, firstComment) << "what was not set stays each one's";
        EXPECT_TRUE(viewer->IsModified());
    }
}

TEST_F(ObjectPopupInFrame, AChangedDoorPlaceableAndTriggerAreFiledIntoTheCustomPalette) {
    TKRDoorInstance* door = First<TKRDoorInstance>(git->DoorList);
    ASSERT_NE(door, nullptr);
    TKRPlaceableInstance* chest = First<TKRPlaceableInstance>(git->PlaceableList);
    ASSERT_NE(chest, nullptr);
    TKRTriggerInstance* trigger = git->TriggerList.front()->AsTrigger();
    // `source` is checked before the run and used again afterwards to work out how the new name
    // must begin. `confirm` checks and closes the editor of the row's own kind.
    struct Case {
        const char* name;
        TKRBase* object;
        const char* source;  // its blueprint before
        const char* form;
        uint16_t paletteType;
        bool changedItems;  // the chest's item is changed from its blueprint first
        const char* changedTag;
        std::function<void(TForm&, Driver&)> confirm;
    };
    const std::vector<Case> cases = {
        {"the door", door, "kr_door_tsample", "dlgDoorEdit", 2042, false, "KR_DOOR_CHANGED",
         [](TForm& form, Driver& d) {
             auto& dialog = static_cast<TdlgDoorEdit&>(form);
             EXPECT_TRUE(dialog.bCancel->Enabled());
             // The source name has 15 characters, and its first 13, "kr_door_tsamp", must start
             // the new name. What follows is the counter.
             EXPECT_EQ(plat::rtl::ToAnsi(dialog.fraSituatedAdvanced1->eTemplate->Text()).rfind("kr_door_tsamp", 0), 0u);
             EXPECT_EQ(dialog.fraSituatedBasic1->eTag->Text(), u"KR_DOOR_CHANGED") << "the instance's values";
             dialog.SetPaletteCategory(9);  // the custom door palette has categories 0 and 9
             d.Click(dialog.bOK);
         }},
        {"the chest", chest, "kr_chest001", "dlgPlaceableEdit", 2044, true, "KR_CHEST_CHANGED",
         [](TForm& form, Driver& d) {
             auto& dialog = static_cast<TdlgPlaceableEdit&>(form);
             // An item was filed just before, so there is no way back and Cancel is off. The door
             // and the trigger bring no items and can still be cancelled.
             EXPECT_FALSE(dialog.bCancel->Enabled()) << "its item became a blueprint first";
             // Taken by its blueprint: a counter of its own.
             EXPECT_EQ(plat::rtl::ToAnsi(dialog.fraSituatedAdvanced1->eTemplate->Text()).rfind("kr_chest", 0), 0u);
             EXPECT_FALSE(dialog.fraSituatedAdvanced1->eTemplate->ReadOnly());
             EXPECT_EQ(dialog.fraSituatedBasic1->eTag->Text(), u"KR_CHEST_CHANGED") << "the instance's values";
             dialog.SetPaletteCategory(1);  // as the designer picks it
             d.Click(dialog.bOK);
         }},
        {"the first trigger", trigger, "kr_trg_generic", "dlgTriggerEdit", 2032, false, "KR_TRG_CHANGED",
         [](TForm& form, Driver& d) {
             auto& dialog = static_cast<TdlgTriggerEdit&>(form);
             // Taken by its blueprint: the first 13 characters and a counter.
             EXPECT_EQ(plat::rtl::ToAnsi(dialog.eTemplateName->Text()).rfind("kr_trg_generi", 0), 0u);
             EXPECT_TRUE(dialog.bCancel->Enabled());
             EXPECT_EQ(dialog.eTag->Text(), u"KR_TRG_CHANGED");
             EXPECT_EQ(dialog.Mode, 1);
             dialog.SetPaletteCategory(1);
             d.Click(dialog.bOK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.object, nullptr);
        auto* object = dynamic_cast<TKRObject*>(c.object);
        ASSERT_NE(object, nullptr);
        // The expected new name is worked out from this source, so a changed sample module has to
        // be noticed here.
        ASSERT_EQ(object->TemplateResRef, CResRef(c.source));
        // The changed tag is what makes the instance differ from its blueprint. Without it the
        // command would only give the notice that there is nothing new.
        object->Tag = CExoString(c.changedTag);
        if (c.changedItems) {
            auto* container = dynamic_cast<TKRContainer*>(c.object);
            // The three conditions are tested from left to right, so a missing container or list
            // is never read.
            ASSERT_TRUE(container != nullptr && container->Items != nullptr && !container->Items->empty());
            ASSERT_NE(container->Items->front()->Instance, nullptr);
            container->Items->front()->Instance->Tag = CExoString("KR_ITEM_CHANGED");
        }
        viewer->SelectionList.assign(1, c.object);
        viewer->AreaModified = false;
        {
            ModalScript script;
            // The question and the item's dialog come before the object's own editor, so they have
            // to be scripted first, and only for the row that has a changed item.
            if (c.changedItems) {
                script.Box(Match::Any(), Match::Exact(Tlk(TfrmViewerArea::kWarningCaptionStrRef)), IDYES);
                script.Form("dlgItemEdit", Match::Any(), [](TForm& form, Driver& d) {
                    auto& dialog = static_cast<TdlgItemEdit&>(form);
                    dialog.SetPaletteCategory(1);
                    d.Click(dialog.bOK);
                });
            }
            script.Form(c.form, Match::Any(), c.confirm);
            script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& d) {
                d.Click(dynamic_cast<TButton*>(form.FindComponent("bYes")));
            });
            script.Box(Match::Exact(Tlk(TfrmViewerArea::kBlueprintAddedStrRef)),
                       Match::Exact(Tlk(TfrmViewerArea::kBlueprintAddedCaptionStrRef)), IDOK);
            viewer->actNewTemplateFromInstanceExecute(nullptr);
        }
        const std::string name = Text(CExoString(object->TemplateResRef));
        EXPECT_NE(name, c.source) << "re-pointed to the new blueprint";
        // The source's name without its counter, at most 13 characters, and a counter.
        std::string stem = c.source;
        while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
        // For "kr_chest001" the digits are dropped and "kr_chest" must start the new name.
        // "kr_trg_generic" has no digits but 14 characters, so it is cut to "kr_trg_generi".
        EXPECT_EQ(name.rfind(stem.substr(0, 13), 0), 0u) << name;
        EXPECT_TRUE(viewer->IsModified());
        EXPECT_TRUE(InPalette(frame->fraPalettes->PaletteTree(c.paletteType, true), object->TemplateResRef));
    }
}

TEST_F(ObjectPopupInFrame, ATriggerOpenedInTheAreaLinksToTheHollow) {
    TKRTriggerInstance* trigger = git->TriggerList.front()->AsTrigger();
    // The trigger is moved but stays the same object, so the pointer taken above remains good.
    const auto at = TriggerInView();
    int transitions = 0;
    PopupChoose(at, "pmiProperties", [&](ModalScript& script) {
        script.Form("dlgTriggerEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgTriggerEdit&>(form);
            // An area transition: its page and the button that links it.
            d.Pick(dialog.cbTriggerType, dialog.cbTriggerType->Items().IndexOf(Tlk(1082)));
            ASSERT_TRUE(dialog.tsAreaTransition->TabVisible());
            d.SelectTab(dialog.pcTrigger, dialog.tsAreaTransition);
            ASSERT_TRUE(dialog.bSetupAreaTransition->Enabled());
            // This click opens the transition dialog and returns only when it has closed, so the
            // two checks after it already see the new link. The inner dialog is answered by the
            // next entries of the same script.
            d.Click(dialog.bSetupAreaTransition);
            EXPECT_EQ(dialog.eLinkedTo->Text(), u"KR_WP_HOLLOW");
            EXPECT_TRUE(dialog.rbLinkedToWaypoint->Checked());
            d.Click(dialog.bOK);
        });
        // Setup Area Transition: the hollow's waypoint, one way.
        script.Form("dlgAreaTransition", Match::Any(), [&](TForm& form, Driver& d) {
            auto& transition = static_cast<TdlgAreaTransition&>(form);
            ++transitions;
            EXPECT_NE(transition.SourceTrigger, nullptr);
            for (int i = 0; i < transition.cbAreas->Items().Count(); ++i) {
                // Each entry of the box keeps, in the place of an object pointer, an index into
                // AreaList. The area is therefore found through that index and not through the row
                // number, which may be a different one.
                const auto index = reinterpret_cast<intptr_t>(transition.cbAreas->Items().Objects(i));
                if (transition.AreaList[static_cast<size_t>(index)] == CResRef("kr_hollow")) d.Pick(transition.cbAreas, i);
            }
            // The area has to be picked and the target set to waypoints before the list is used,
            // since the list is expected to hold that area's waypoints. The one-way link is
            // already chosen and is only checked.
            d.Click(transition.rbTargetWaypoint);
            EXPECT_TRUE(transition.rbCurrentToTarget->Checked());
            d.Select(transition.lbAreaWaypoints, transition.lbAreaWaypoints->Items().IndexOf(u"KR_WP_HOLLOW"));
            d.Click(transition.bOK);
        });
        script.Box(Match::Exact(Tlk(67050)), Match::Any(), IDYES);
    });
    EXPECT_EQ(transitions, 1);
    // Type 1 belongs to the area transition picked in the dialog, and the flags value 2 to a link
    // whose target is a waypoint.
    EXPECT_EQ(trigger->Type, 1);
    EXPECT_EQ(Text(trigger->LinkedTo), "KR_WP_HOLLOW");
    EXPECT_EQ(trigger->LinkedToFlags, 2);
    EXPECT_TRUE(viewer->IsModified());
}

// Edit Conversation opens the one selected object's conversation in the conversation editor,
// and closing it unchanged leaves the area as it was; an object without one gets the
// conversation written and saved there, and nothing when the new one is closed unsaved.
TEST_F(ObjectPopupInFrame, EditConversationOpensTheSelectedObjectsConversation) {
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_GE(git->CreatureList.size(), 2u);
    TKRCreatureInstance* merchant = git->CreatureList[1]->AsCreature();
    // This creature and the door have to start without a conversation, since their rows are about
    // a new one.
    ASSERT_EQ(Text(CExoString(merchant->Conversation)), "");
    TKRDoorInstance* door = First<TKRDoorInstance>(git->DoorList);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(Text(CExoString(door->Conversation)), "");
    struct Case {
        const char* name;
        TKRBase* object;
        // A pointer to the object's own member, so that reading it after the editor has closed
        // gives the current value and not a copy from before.
        CResRef* conversation;
        std::string opened, saved;  // the file the editor opens on ("": a new one), the name saved under
    };
    const Case cases[] = {
        {"the wayfarer's own talk", wayfarer, &wayfarer->Conversation, "kr_sample_talk", ""},
        {"the merchant's new talk, saved", merchant, &merchant->Conversation, "", "merchant_talk"},
        // The editor's new file has a name before it is saved: the door must not come to name it.
        {"the door's new talk, closed unsaved", door, &door->Conversation, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pixel is searched anew for each row. The left click then selects the object, because
        // the popup entry works on a selection of one.
        const auto at = OnObject(c.object);
        LeftClick(at);
        ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{c.object});
        viewer->AreaModified = false;
        ModalScript script;
        script.Popup("pmViewerArea", "pmiConversationEdit");
        // The sample talk names a quest the journal lacks; the editor asks once as it opens.
        if (!c.opened.empty()) {
            script.Form("dlgConfirmation", Match::Any(), [](TForm& form, Driver& d) {
                d.Click(static_cast<TdlgConfirmation&>(form).bNo);
            });
        }
        script.Form("dlgConversationEditor", Match::Any(), [&](TForm& form, Driver& d) {
            auto& editor = static_cast<TdlgConversationEditor&>(form);
            ASSERT_EQ(editor.FileTabCount(), 1);
            TfraConversationTree* tree = TdlgConversationEditor::FrameOf(editor.FileTab(0));
            if (!c.opened.empty()) {
                EXPECT_EQ(Text(editor.FileTab(0)->FileName), c.opened);
                EXPECT_GT(tree->RootNode()->Count(), 0);
            } else {
                EXPECT_EQ(tree->RootNode()->Count(), 0) << "a new conversation";
            }
            if (!c.saved.empty()) {
                // The root is selected so that the new entry is added under it. Without this the
                // Add button would have no chosen place.
                ASSERT_TRUE(d.SelectNode(tree->RootNode()));
                // A second script for the windows that Add and Save open from inside this handler:
                // first the text input, then the file browser. It is verified before the editor is
                // closed, so an unused answer shows up here.
                ModalScript inner;
                inner.Form("dlgConversationInput", Match::Any(), [](TForm& input, Driver& i) {
                    i.Click(static_cast<TdlgConversationInput&>(input).OKButton);
                });
                inner.Form("TdlgResOpen", Match::Any(), [&](TForm& browser, Driver& b) {
                    static_cast<TdlgResOpen&>(browser).cbResRef->SetText(plat::rtl::ToUString(c.saved));
                    b.Click(static_cast<TdlgResOpen&>(browser).bOK);
                });
                d.Click(editor.tbAdd);
                d.Click(editor.tbSave);
                inner.VerifyAllUsed();
            }
            d.Click(editor.bOK);
        });
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, at.first, at.second);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, at.first, at.second);
        driver.ProcessMessages();
        script.VerifyAllUsed();
        // For the wayfarer the expected name is the unchanged "kr_sample_talk", for the merchant
        // the saved "merchant_talk", and for the door the empty name, since nothing was saved.
        EXPECT_EQ(Text(CExoString(*c.conversation)), c.saved.empty() ? c.opened : c.saved);
        EXPECT_EQ(viewer->IsModified(), !c.saved.empty()) << "only a new conversation marks the area";
    }
}

// A fixture of its own without the object popup's SetUp, so that the test can decide whether to
// run before it opens the window on the area.
class ObjectPopupScreen : public krtest::AreaFrameTest {};

TEST_F(ObjectPopupScreen, SavesTheWindowWithThePopupOpenAndTheLocationDialog) {
    // This stands before the window is started, because the grabs below need a real display.
    if (!std::getenv("KRT_OBJECTPOPUP_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    StartOnSampleArea("kr_clearing");
    ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    driver.Click(frame->sbModeObject);
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(12.0f, 14.0f, px, py));
    driver.ProcessMessages();
    // The press opens the popup, whose loop holds up the call, so the picture is taken while the
    // menu is open. The release is therefore sent only after the grab has returned.
    const plat::testkit::Image image = plat::testkit::GrabWhilePopupOpen(frame, [&] {
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, px, py);
    });
    driver.MouseUp(viewer->GLPanel, mbRight, 0, px, py);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_OBJECTPOPUP_SCREENSHOT));

    ModalScript script;
    script.Form("dlgLocation", Match::Any(), [](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgLocation&>(form);
        // The dialog has to be on the screen before it is grabbed, or the picture could show an
        // undrawn window.
        ASSERT_TRUE(plat::testkit::WaitForExposed(&dialog));
        d.Focus(dialog.eBearing);
        dialog.eBearing->UserReplaceText(u"135");
        // Gives the dialog the chance to redraw with the new bearing before the picture is taken.
        // Cancel then leaves the creature where it stood.
        d.ProcessMessages();
        const plat::testkit::Image shot = plat::testkit::GrabFromDisplay(&dialog);
        EXPECT_GT(shot.width, 0);
        EXPECT_TRUE(plat::testkit::SaveImage(shot, KR_LOCATIONDIALOG_SCREENSHOT));
        d.Click(dialog.bCancel);
    });
    // Works on what the right click above selected. The script must be complete by now, as the
    // call returns only when the dialog has closed.
    viewer->actLocationAdjustExecute(nullptr);
    script.VerifyAllUsed();

    // The trigger's dialog opened from the view.
    viewer->SelectionList.assign(1, viewer->InstanceFile->TriggerList.front().get());
    ModalScript trigger;
    trigger.Form("dlgTriggerEdit", Match::Any(), [](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgTriggerEdit&>(form);
        ASSERT_TRUE(plat::testkit::WaitForExposed(&dialog));
        d.ProcessMessages();
        const plat::testkit::Image shot = plat::testkit::GrabFromDisplay(&dialog);
        EXPECT_GT(shot.width, 0);
        EXPECT_TRUE(plat::testkit::SaveImage(shot, KR_TRIGGERDIALOG_SCREENSHOT));
        d.Click(dialog.bCancel);
    });
    viewer->actInstancePropertiesExecute(nullptr);
}

}  // namespace
