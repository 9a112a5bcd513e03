// The object popup of the area view in the running main window on the sample module's
// clearing: what a right click offers for what lies under the pointer and what is selected,
// the property dialogs it and a double-click open, the popup's commands, Add to Palette with
// its endings, and the window with the popup open and the location dialog under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "areaframefixture.h"
#include "creature/dlgcreatureedit.h"
#include "dialogs/dlgsoundedit.h"
#include "dialogs/dlgvartable.h"
#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "frame/palette/palettedata.h"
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
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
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

std::string Text(const CExoString& text) { return text.Text() != nullptr ? text.Text() : ""; }

class ObjectPopupInFrame : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
        driver.Click(frame->sbModeObject);
        ASSERT_EQ(viewer->EditMode, 7);
        git = viewer->InstanceFile.get();
    }
    // The pixel over a world point of the clearing.
    std::pair<int, int> Over(float x, float y) {
        int px = -1, py = -1;
        EXPECT_TRUE(PixelOver(x, y, px, py)) << x << ", " << y;
        return {px, py};
    }
    // A pixel whose pick hits the object's model, searched around the pixel over its foot.
    std::pair<int, int> OnObject(TKRBase* object) {
        const auto foot = Over(object->Position.x, object->Position.y);
        for (int radius = 0; radius <= 40; radius += 2)
            for (int dy = -radius; dy <= radius; dy += 2)
                for (int dx = -radius; dx <= radius; dx += 2) {
                    if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                    const int x = foot.first + dx, y = foot.second + dy;
                    viewer->HitInfo->mode = 0;
                    Vector hit;
                    if (viewer->ViewCamera->Pick(x, viewer->GLPanel->ClientHeight() - y, &hit, viewer->HitInfo.get()) != 2)
                        continue;
                    CVeyObject* found = viewer->HitInfo->hitObject.Get();
                    while (found != nullptr && found->GetUserTag() == 11)
                        found = static_cast<CVeyObject*>(found->GetUserData());
                    if (found != nullptr && found->GetUserData() == object) return {x, y};
                }
        ADD_FAILURE() << "no pixel shows the object";
        return foot;
    }
    static bool InPalette(TTreeView* tree, const CResRef& resRef) {
        for (int i = 0; tree != nullptr && i < tree->Items().Count(); ++i)
            if (auto* data = static_cast<PaletteData*>(tree->Items().Item(i)->Data()); data != nullptr && data->ResRef == resRef)
                return true;
        return false;
    }
    void LeftClick(std::pair<int, int> at) {
        driver.MouseMove(viewer->GLPanel, 0, at.first, at.second);
        driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, at.first, at.second);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, at.first, at.second);
        driver.ProcessMessages();
    }
    // A right click; the menu, when it opens, is answered with `choose` (nullopt: closed).
    void RightClick(std::pair<int, int> at, bool menu, std::optional<std::string> choose = std::nullopt) {
        ModalScript script;
        if (menu) script.Popup("pmViewerArea", choose);
        driver.MouseMove(viewer->GLPanel, 0, at.first, at.second);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, at.first, at.second);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, at.first, at.second);
        driver.ProcessMessages();
    }
    // The entries the menu showed: the visible actions and submenus by name.
    Entries Shown() const {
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
    int32_t Steps() const { return g_pUndoManager->GetUndoCount(); }
    template <class T>
    T* First(TInstanceList& list) {
        return list.empty() ? nullptr : dynamic_cast<T*>(list.front().get());
    }
    TKRWaypointInstance* WaypointTagged(const std::string& tag) {
        for (const auto& entry : git->WaypointList)
            if (Text(entry->AsWaypoint()->Tag) == tag) return entry->AsWaypoint();
        return nullptr;
    }
    TTreeNode* LeafNamed(int32_t kind, const char16_t* text) {
        TfraMainInventory* pane = frame->fraInventory;
        TTreeNode* area = pane->FindAreaNode(CResRef("kr_clearing"));
        return area != nullptr ? pane->FindChildByText(text, pane->FindGroupNode(area, kind)) : nullptr;
    }

    TGITFile* git = nullptr;
};

const Entries kCreatureEntries = {"actInstanceProperties", "actNewTemplateFromInstance", "actVariables",
                                  "actCreatureAddWaypoint", "actInstanceDelete",          "actLocationAdjust",
                                  "actWizardStoreSetup",    "actWizardCreatureLevelup",   "actInventoryEdit",
                                  "actConversationEdit"};

TEST_F(ObjectPopupInFrame, ARightClickOffersWhatFitsThePointerAndTheSelection) {
    struct Case {
        const char* name;
        float x, y;
        bool selectCreatureFirst;
        bool menu;
        Entries shown;
    };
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
    ASSERT_FALSE(triggers.empty());
    triggers.front()->SetPosition(50.0f, 30.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->SelectionList.clear();
        viewer->CurrentPolygon = nullptr;
        viewer->ClickedCreature = nullptr;
        if (c.selectCreatureFirst) {
            LeftClick(Over(12.0f, 14.0f));
            ASSERT_NE(viewer->ClickedCreature, nullptr);
        }
        std::pair<int, int> at = Over(c.x, c.y);
        if (std::string(c.name) == "a waypoint of the wayfarer's path") at = OnObject(WaypointTagged("WP_KR_WAYFARER_01"));
        RightClick(at, c.menu);
        if (c.menu) {
            EXPECT_EQ(Shown(), c.shown);
        }
        EXPECT_EQ(viewer->EditMode, 7);
        EXPECT_FALSE(viewer->RightDown);
        if (c.selectCreatureFirst) {
            EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{viewer->ClickedCreature});
        }
    }
    // The dialogs other work brings stay disabled: the door's properties and blueprint.
    viewer->SelectionList.clear();
    RightClick(Over(30.0f, 20.0f), true);
    EXPECT_FALSE(viewer->actInstanceProperties->Enabled());
    EXPECT_FALSE(viewer->actNewTemplateFromInstance->Enabled());
    EXPECT_FALSE(viewer->actConversationEdit->Enabled()) << "left to the module commands";
    // Tile selection offers only the tile properties.
    driver.Click(frame->sbModeTerrain);
    ASSERT_EQ(viewer->EditMode, 1);
    RightClick(Over(25.0f, 25.0f), true);
    EXPECT_EQ(Shown(), Entries{"actTileProperties"});
}

TEST_F(ObjectPopupInFrame, PropertiesOpenByKindFromThePopupTheDoubleClickAndTheEditMenu) {
    // A double-click on the creature opens its dialog; OK empties the histories.
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_NE(wayfarer, nullptr);
    const auto creature = Over(12.0f, 14.0f);
    LeftClick(creature);
    ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{wayfarer});
    viewer->ObjectKind = TfrmViewerArea::kKindCreature;
    {
        ModalScript script;
        script.Form("dlgCreatureEdit", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgCreatureEdit&>(form);
            d.Focus(dialog.eTag);
            dialog.eTag->UserReplaceText(u"KR_WAYFARER_RENAMED");
            d.Click(dialog.bOK);
        });
        driver.DoubleClick(viewer->GLPanel);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, creature.first, creature.second);
    }
    EXPECT_EQ(Text(wayfarer->Tag), "KR_WAYFARER_RENAMED");
    EXPECT_EQ(Steps(), 0) << "the histories go after the creature dialog";
    EXPECT_TRUE(viewer->IsModified());

    // The door's dialog is not in this build: its double-click opens nothing.
    LeftClick(Over(30.0f, 20.0f));
    viewer->ObjectKind = TfrmViewerArea::kKindDoor;
    {
        ModalScript script;
        const auto door = Over(30.0f, 20.0f);
        driver.DoubleClick(viewer->GLPanel);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, door.first, door.second);
    }

    // Object Properties of the Edit menu on the wind: the ambience is off while it is open,
    // Cancel changes nothing.
    TKRSoundInstance* birds = nullptr;
    for (const auto& entry : git->SoundList)
        if (Text(entry->AsSound()->Tag) == "KR_SND_BIRDS") birds = entry->AsSound();
    ASSERT_NE(birds, nullptr);
    viewer->SelectionList.assign(1, birds);
    viewer->ObjectKind = TfrmViewerArea::kKindSound;
    viewer->UpdateObjectPropertiesItem();
    ASSERT_TRUE(frame->miObjectProperties->Visible());
    ASSERT_TRUE(frame->miObjectProperties->Enabled());
    viewer->SetAmbientEnabled(true);
    bool ambientWhileOpen = true;
    {
        ModalScript script;
        script.Form("dlgSoundEdit", Match::Any(), [&](TForm& form, Driver& d) {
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
        driver.Choose(frame->miObjectProperties);
    }
    EXPECT_EQ(Text(birds->Tag), "KR_SND_LARKS");
    EXPECT_NE(LeafNamed(kInstanceSound, u"KR_SND_LARKS"), nullptr);
    EXPECT_EQ(LeafNamed(kInstanceSound, u"KR_SND_BIRDS"), nullptr);

    // The item on the ground through the popup.
    TKRItemInstance* blade = First<TKRItemInstance>(git->ItemList);
    ASSERT_NE(blade, nullptr);
    viewer->SelectionList.assign(1, blade);
    {
        ModalScript script;
        script.Form("dlgItemEdit", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(static_cast<TdlgItemEdit&>(form).bOK);
        });
        viewer->actInstancePropertiesExecute(nullptr);
    }
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ObjectPopupInFrame, PopupCommandsActOnTheKindsTheyName) {
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_NE(wayfarer, nullptr);
    // Add Waypoint from empty ground: the first free number after the creature's tag, one step.
    LeftClick(Over(12.0f, 14.0f));
    ASSERT_EQ(viewer->ClickedCreature, wayfarer);
    const int32_t steps = Steps();
    const size_t waypoints = git->WaypointList.size();
    RightClick(Over(52.0f, 44.0f), true, "pmiCreatureAddWaypoint");
    ASSERT_EQ(git->WaypointList.size(), waypoints + 1);
    TKRWaypointInstance* added = git->WaypointList.back()->AsWaypoint();
    EXPECT_EQ(Text(added->Tag), "WP_KR_WAYFARER_04");
    EXPECT_NEAR(added->Position.x, 52.0f, 1.0f);
    EXPECT_NEAR(added->Position.y, 44.0f, 1.0f);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(LeafNamed(kInstanceWaypoint, u"WP_KR_WAYFARER_04"), nullptr);

    // Create Set numbers the waypoints by their places in the selection.
    TKRWaypointInstance* first = WaypointTagged("WP_KR_WAYFARER_01");
    TKRWaypointInstance* second = WaypointTagged("WP_KR_WAYFARER_02");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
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
        script.Input(Match::Any(), Match::Any(), std::nullopt);
        viewer->actWaypointCreateSetExecute(nullptr);
    }
    EXPECT_EQ(Text(first->Tag), "Path_02");

    // Reverse Door twice comes back; no undo step.
    TKRDoorInstance* door = First<TKRDoorInstance>(git->DoorList);
    ASSERT_NE(door, nullptr);
    const Quaternion before = door->Orientation;
    viewer->SelectionList = {door, wayfarer};
    const int32_t doorSteps = Steps();
    viewer->actDoorReverseExecute(nullptr);
    EXPECT_NEAR(std::abs(QuaternionYawDegrees(door->Orientation) - QuaternionYawDegrees(before)), 180.0f, 1e-2f);
    viewer->actDoorReverseExecute(nullptr);
    EXPECT_NEAR(QuaternionYawDegrees(door->Orientation), QuaternionYawDegrees(before), 1e-2f);
    EXPECT_EQ(Steps(), doorSteps);

    // Mute leaves the modified mark alone.
    TKRSoundInstance* sound = First<TKRSoundInstance>(git->SoundList);
    ASSERT_NE(sound, nullptr);
    viewer->AreaModified = false;
    viewer->SelectionList = {sound, door};
    viewer->actSoundTurnOffExecute(nullptr);
    EXPECT_FALSE(sound->GetPlayInToolset());
    EXPECT_FALSE(viewer->IsModified());
    viewer->actSoundTurnOnExecute(nullptr);
    EXPECT_TRUE(sound->GetPlayInToolset());

    // Add Spawn Point at the right click inside the encounter: one step.
    TKREncounterInstance* encounter = First<TKREncounterInstance>(git->EncounterList);
    ASSERT_NE(encounter, nullptr);
    viewer->SelectionList.clear();
    const size_t points = encounter->SpawnPoints.size();
    const int32_t spawnSteps = Steps();
    RightClick(Over(45.0f, 41.0f), true, "pmiEncounterAddSpawnPoint");
    EXPECT_EQ(encounter->SpawnPoints.size(), points + 1);
    EXPECT_EQ(Steps(), spawnSteps + 1);

    // Add Popup Text changes the placeables of a mixed selection only.
    TKRPlaceableInstance* chest = First<TKRPlaceableInstance>(git->PlaceableList);
    ASSERT_NE(chest, nullptr);
    const CResRef creatureConversation = wayfarer->Conversation;
    viewer->SelectionList = {chest, wayfarer};
    {
        ModalScript script;
        script.Form("dlgAddPopupText", Match::Any(), [](TForm& form, Driver& d) {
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
        std::string shown;
        for (TMenuItem* item : {viewer->miPlaceableDefault, viewer->miPlaceableOpen, viewer->miPlaceableClosed,
                                viewer->miPlaceableDestroyed, viewer->miPlaceableActivated,
                                viewer->miPlaceableDeactivated})
            shown += item->Visible() ? (item->Checked() ? 'X' : 'o') : '-';
        return shown;
    };
    viewer->SelectionList = {chest};
    chest->AnimationState = 2;
    viewer->SetupPlaceableAnimationMenu();
    EXPECT_EQ(shownAnimations(), "ooXooo");
    EXPECT_TRUE(viewer->pmiAnimatePlaceable->Enabled());
    chest->Appearance = 5;  // the barrel, whose model has no "dead"
    viewer->SetupPlaceableAnimationMenu();
    EXPECT_EQ(shownAnimations(), "ooX-oo");
    chest->Appearance = 1;
    viewer->SelectionList = {chest};
    RightClick(Over(22.0f, 32.0f), true);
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
    ASSERT_NE(wind, nullptr);
    ASSERT_TRUE(TfrmViewerArea::SameAsBlueprintSound(wind));
    viewer->SelectionList.assign(1, wind);
    {
        ModalScript script;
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
    viewer->SelectionList.assign(1, wind);
    {
        ModalScript script;
        script.Form("dlgSoundEdit", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgSoundEdit&>(form);
            EXPECT_EQ(plat::rtl::ToAnsi(dialog.eTemplateResRef->Text()).rfind("kr_snd_wind", 0), 0u);
            d.Click(dialog.bOK);
        });
        script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(dynamic_cast<TButton*>(form.FindComponent("bYes")));
        });
        script.Box(Match::Exact(Tlk(TfrmViewerArea::kBlueprintAddedStrRef)),
                   Match::Exact(Tlk(TfrmViewerArea::kBlueprintAddedCaptionStrRef)), IDOK);
        viewer->actNewTemplateFromInstanceExecute(nullptr);
    }
    const std::string name = Text(CExoString(wind->TemplateResRef));
    EXPECT_NE(name, "kr_snd_wind");
    EXPECT_LE(name.size(), 16u);
    EXPECT_TRUE(InPalette(frame->fraPalettes->PaletteTree(2035, true), wind->TemplateResRef))
        << "the new blueprint stands in the custom sound palette";
}

TEST_F(ObjectPopupInFrame, AChangedCreatureOffersItsChangedItemsOnce) {
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_NE(wayfarer, nullptr);
    std::vector<TKRItemInstance*> items;
    for (InventoryEntryList* list : {wayfarer->Items.get(), wayfarer->Equipment.get()})
        if (list != nullptr)
            for (const auto& entry : *list)
                if (entry != nullptr && entry->Instance != nullptr) items.push_back(entry->Instance.get());
    ASSERT_GE(items.size(), 2u);
    items[0]->Tag = CExoString("KR_CHANGED_ONE");
    items[1]->Tag = CExoString("KR_CHANGED_TWO");
    std::vector<TKRItemInstance*> changed;
    TfrmViewerArea::CollectChangedItems(*wayfarer, changed);
    EXPECT_EQ(changed.size(), 2u);
    const CResRef firstName = items[0]->TemplateResRef;
    viewer->SelectionList.assign(1, wayfarer);
    // No to the question: nothing is added and nothing is said.
    {
        ModalScript script;
        script.Box(Match::Any(), Match::Exact(Tlk(TfrmViewerArea::kWarningCaptionStrRef)), IDNO);
        viewer->actNewTemplateFromInstanceExecute(nullptr);
    }
    EXPECT_EQ(items[0]->TemplateResRef, firstName) << "the items keep their blueprints";
    EXPECT_TRUE(viewer->SelectionList.empty()) << "the object mode was applied again";
    // Yes: two item dialogs and the creature dialog, none of them with Cancel.
    viewer->SelectionList.assign(1, wayfarer);
    int itemDialogs = 0;
    {
        ModalScript script;
        script.Box(Match::Any(), Match::Exact(Tlk(TfrmViewerArea::kWarningCaptionStrRef)), IDYES);
        for (int k = 0; k < 2; ++k)
            script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
                auto& dialog = static_cast<TdlgItemEdit&>(form);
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
    EXPECT_TRUE(InPalette(frame->fraPalettes->PaletteTree(2025, true), items[0]->TemplateResRef));
    EXPECT_TRUE(InPalette(frame->fraPalettes->PaletteTree(2027, true), wayfarer->TemplateResRef));
    EXPECT_NE(Text(CExoString(wayfarer->TemplateResRef)), "kr_wayfarer");
}

TEST_F(ObjectPopupInFrame, AdjustLocationSetsWhatTheDesignerSetsOnTheWholeSelection) {
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    ASSERT_GE(git->CreatureList.size(), 2u);
    TKRCreatureInstance* merchant = git->CreatureList[1]->AsCreature();  // the merchant
    ASSERT_NE(wayfarer, nullptr);
    const float wayfarerY = wayfarer->Position.y, merchantY = merchant->Position.y;
    // The wayfarer, then the merchant by Shift: the popup over him offers Adjust Location.
    LeftClick(Over(12.0f, 14.0f));
    const auto over = OnObject(merchant);
    driver.MouseMove(viewer->GLPanel, ssShift, over.first, over.second);
    driver.MouseDown(viewer->GLPanel, mbLeft, ssShift | ssLeft, over.first, over.second);
    driver.MouseUp(viewer->GLPanel, mbLeft, ssShift, over.first, over.second);
    ASSERT_EQ(viewer->SelectionList, (std::vector<TKRBase*>{wayfarer, merchant}));
    const int32_t steps = Steps();
    viewer->AreaModified = false;
    ModalScript script;
    script.Popup("pmViewerArea", "pmiLocationAdjust");
    script.Form("dlgLocation", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgLocation&>(form);
        EXPECT_EQ(dialog.ePositionX->Text(), u"") << "the two stand apart";
        EXPECT_EQ(dialog.ePositionZ->Text(), u"0.00") << "and on the same height";
        EXPECT_TRUE(dialog.gbVisualTransforms->Visible()) << "two creatures";
        d.Focus(dialog.ePositionX);
        dialog.ePositionX->UserReplaceText(u"33.333");
        d.Focus(dialog.eScale);
        EXPECT_EQ(dialog.ePositionX->Text(), u"33.33");
        dialog.eScale->UserReplaceText(u"150");
        d.Focus(dialog.ePositionY);
        EXPECT_EQ(dialog.eScale->Text(), u"100.00") << "clamped to the typed range";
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
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(merchant->VisualTransform[k], 1.5f);
    EXPECT_TRUE(viewer->IsModified());
    EXPECT_EQ(Steps(), steps) << "no undo step";
}

TEST_F(ObjectPopupInFrame, TilePropertiesTakeTheWholeGroupAndTheWizardsAndInventoryNeedOneCreature) {
    // A right click on a tile of the pond offers its tile properties for every tile of the group;
    // the selection comes back afterwards.
    TArea& area = *viewer->Area;
    ASSERT_FALSE(area.m_lGroups.empty());
    TAreaGroup& pond = *area.m_lGroups.front();
    ASSERT_GT(pond.m_lMembers.size(), 1u);
    TAreaTile* tile = pond.m_lMembers.front();
    int32_t row = 0, column = 0;
    viewer->TileCellOf(tile, row, column);
    driver.Click(frame->sbModeTerrain);
    ASSERT_EQ(viewer->EditMode, 1);
    size_t tiles = 0;
    {
        ModalScript script;
        script.Popup("pmViewerArea", "pmiTileProperties");
        script.Form("dlgTileProperties", Match::Any(), [&](TForm& form, Driver& d) {
            tiles = viewer->TileSelectionList.size();
            d.Click(dynamic_cast<TButton*>(form.FindComponent("bOK")));
        });
        const auto at = Over(column * 10.0f + 5.0f, row * 10.0f + 5.0f);
        driver.MouseMove(viewer->GLPanel, 0, at.first, at.second);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, at.first, at.second);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, at.first, at.second);
    }
    EXPECT_EQ(tiles, pond.m_lMembers.size()) << "the group's tiles join the clicked one";
    EXPECT_EQ(viewer->PopupTiles.size(), pond.m_lMembers.size());
    EXPECT_EQ(viewer->TileSelectionList.size(), pond.m_lMembers.size()) << "the selection grew by the group";
    EXPECT_EQ(viewer->TileSelectionList.front(), tile);
    EXPECT_TRUE(viewer->IsModified());

    // The level-up wizard does nothing for a door or for two creatures.
    driver.Click(frame->sbModeObject);
    TKRCreatureInstance* wayfarer = First<TKRCreatureInstance>(git->CreatureList);
    viewer->SelectionList = {git->DoorList.front().get()};
    viewer->RunLevelUpWizard();
    viewer->SelectionList = {git->CreatureList[0].get(), git->CreatureList[1].get()};
    viewer->RunLevelUpWizard();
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

class ObjectPopupScreen : public krtest::AreaFrameTest {};

TEST_F(ObjectPopupScreen, SavesTheWindowWithThePopupOpenAndTheLocationDialog) {
    if (!std::getenv("KRT_OBJECTPOPUP_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    StartOnSampleArea("kr_clearing");
    ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    driver.Click(frame->sbModeObject);
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(12.0f, 14.0f, px, py));
    driver.ProcessMessages();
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
        ASSERT_TRUE(plat::testkit::WaitForExposed(&dialog));
        d.Focus(dialog.eBearing);
        dialog.eBearing->UserReplaceText(u"135");
        d.ProcessMessages();
        const plat::testkit::Image shot = plat::testkit::GrabFromDisplay(&dialog);
        EXPECT_GT(shot.width, 0);
        EXPECT_TRUE(plat::testkit::SaveImage(shot, KR_LOCATIONDIALOG_SCREENSHOT));
        d.Click(dialog.bCancel);
    });
    viewer->actLocationAdjustExecute(nullptr);
}

}  // namespace
