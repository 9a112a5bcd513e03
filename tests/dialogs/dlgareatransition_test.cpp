// The Area Transition dialog owned by the running main window on the user's copy of the sample
// module with its clearing open: a copy of a placed door or trigger linked to a door, trigger or
// waypoint of the hollow, chosen from the lists or by a click in the 3-D view, with the
// instance files written only for the areas a link changes; the click scripts made from the
// game's standard transition script. Under Xvfb (AreaTransitionUnderXvfb) the dialog with its
// view of the target area is saved as a picture grabbed from the display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "areaframefixture.h"
#include "dialogs/dlgareatransition.h"
#include "dialogs/transitionscript.h"
#include "exobase/exoresman.h"
#include "frame/framaininventory.h"
#include "module/module.h"
#include "objects/doorinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// ---- without the main window ---------------------------------------------------------------

TEST(TransitionScriptName, KeepsResRefCharactersAndCutsTheTag) {
    struct Case {
        const char* tag;
        const char* stem;
    };
    const Case cases[] = {
        {"KR_DOOR", "AT_KR_DOOR_"},
        {"ABCDEFGHI", "AT_ABCDEFGHI_"},     // nine characters fit
        {"ABCDEFGHIJKLMN", "AT_ABCDEFGHI_"},  // longer tags keep their first nine
        {"../x\"y\\z", "AT_xyz_"},           // nothing of a path or a quote
        {"", "AT__"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "AT_ABCDEFGHI_"},  // 32 characters
    };
    for (const Case& c : cases) EXPECT_STREQ(TransitionScriptStem(CExoString(c.tag)).Text(), c.stem) << c.tag;
}

TEST(TransitionScriptText, DropsCommentLinesAndEndsEachLineWithCrLf) {
    struct Case {
        const char* source;
        const char* written;
    };
    const Case cases[] = {
        {"// head\r\n \t// indented\nvoid main()\r\n{\n    x = 1; // kept\n}\n", "void main()\r\n{\r\n    x = 1; // kept\r\n}\r\n"},
        {"// only\n   // comments\r\n", ""},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
        {"/ not a comment\n", "/ not a comment\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransitionScriptText(c.source, std::strlen(c.source)), std::string(c.written)) << c.source;
}

// A square trigger of side 4 at (x, y) whose corners lie at height z.
std::unique_ptr<TKRTriggerInstance> Square(float x, float y, float z) {
    auto trigger = std::make_unique<TKRTriggerInstance>();
    trigger->Position = Vector(x, y, 0.0f);
    for (const Vector& corner : {Vector(0, 0, z), Vector(4, 0, z), Vector(4, 4, z), Vector(0, 4, z)})
        trigger->Vertices.Add(new Vector(corner));
    return trigger;
}

TEST(TransitionTriggerPick, TheLastOutlineUnderTheRayWins) {
    auto first = Square(0.0f, 0.0f, 0.0f), second = Square(2.0f, 2.0f, 0.0f), raised = Square(20.0f, 0.0f, 5.0f);
    TKRTriggerInstance empty;
    const std::vector<TKRTriggerInstance*> triggers{first.get(), second.get(), &empty, raised.get()};
    const Vector down(0.0f, 0.0f, -1.0f);
    struct Case {
        Vector start, direction;
        int expected;
    };
    const Case cases[] = {
        {{1, 1, 50}, down, 0},
        {{3, 3, 50}, down, 1},   // inside both: the later one
        {{5, 5, 50}, down, 1},
        {{10, 10, 50}, down, -1},
        // A slanting ray meets the raised outline at its own height, not on the ground.
        {{-28, 2, 55}, Vector(1, 0, -1).Normalized(), 3},
        {{1, 1, 50}, Vector(1, 0, 0), -1},  // parallel to every plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickTriggerByOutline(triggers, c.start, c.direction), c.expected)
            << c.start.x << " " << c.start.y;
}

// ---- in the running main window --------------------------------------------------------------

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class T>
T* FindByTag(TInstanceList& list, const char* tag) {
    for (auto& object : list)
        if (auto* typed = dynamic_cast<T*>(object.get()); typed && typed->Tag == CExoString(tag)) return typed;
    return nullptr;
}

class AreaTransitionInFrame : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        if (WithTabs()) {
            // Both areas open, each in its tab, the clearing current.
            StartFrame();
            frame->TabsEnabled = true;
            frame->Show();
            driver.ProcessMessages();
            OpenSampleModule(UserModule("kr_sample.mod"));
            Open("kr_hollow");
            if (HasFatalFailure()) return;
            hollowViewer = viewer;
            Open("kr_clearing");
        } else {
            StartOnSampleArea("kr_clearing");
        }
        if (HasFatalFailure()) return;
        file = viewer->GetInstanceFile();
        ASSERT_NE(file, nullptr);
        placedDoor = FindByTag<TKRDoorInstance>(file->DoorList, "KR_DOOR_TSAMPLE");
        ASSERT_NE(placedDoor, nullptr);
        doorCopy.CopyPlacement(*placedDoor);
        static_cast<TKRDoor&>(doorCopy).Assign(*placedDoor);
        hollowGit = WorkFile("kr_hollow.git");
        clearingGit = WorkFile("kr_clearing.git");
        hollowBefore = ReadBytes(hollowGit);
        clearingBefore = ReadBytes(clearingGit);
        ASSERT_FALSE(hollowBefore.empty());
        frame->Modified = 0;
    }
    virtual bool WithTabs() const { return false; }
    std::string WorkFile(const std::string& name) const {
        return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text()) + "\\" + name);
    }
    // The hollow's instance file as the work folder holds it now.
    std::unique_ptr<TGITFile> ReadHollow() {
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        auto read = std::make_unique<TGITFile>(nullptr, nullptr);
        read->Load(CExoString("kr_hollow"));
        return read;
    }
    static void ChooseArea(TdlgAreaTransition* dialog, Driver& d, const char* area) {
        for (int i = 0; i < dialog->cbAreas->Items().Count(); ++i) {
            const auto index = reinterpret_cast<intptr_t>(dialog->cbAreas->Items().Objects(i));
            if (dialog->AreaList[static_cast<size_t>(index)] == CResRef(area)) {
                d.Pick(dialog->cbAreas, i);
                return;
            }
        }
        ADD_FAILURE() << "no area " << area;
    }
    static int ItemOf(TListBox* list, const char* text) {
        return list->Items().IndexOf(plat::rtl::ToUString(text));
    }
    // A pixel of the panel over the candidate of the checked type; false when none is.
    static bool PixelOver(TdlgAreaTransition* dialog, int candidate, int& px, int& py) {
        const int width = dialog->vpArea->ClientWidth(), height = dialog->vpArea->ClientHeight();
        for (int y = 0; y < height; y += 4)
            for (int x = 0; x < width; x += 4)
                if (dialog->PickCandidate(x, y) == candidate) {
                    px = x, py = y;
                    return true;
                }
        return false;
    }

    using Act = std::function<void(TdlgAreaTransition* dialog, Driver& d)>;
    using Answers = std::vector<std::pair<Match, int>>;
    static Match Text(uint32_t strRef) { return Match::Exact(Tlk(strRef)); }
    // Shows the dialog owned by the main window on the copy (the door's by default) of the
    // placed object: `act` works it, and the boxes it raises get these answers in order.
    int Run(const Act& act, const Answers& answers, TKRBase* placed = nullptr, TKRBase* copy = nullptr,
            bool oneWay = false) {
        ModalScript script;
        script.Form("dlgAreaTransition", Text(1082), [&](TForm& form, Driver& d) {
            auto* dialog = static_cast<TdlgAreaTransition*>(&form);
            EXPECT_EQ(dialog->Owner(), frame);
            act(dialog, d);
        });
        for (const auto& [text, answer] : answers) script.Box(text, Match::Any(), answer);
        int result = mrNone;
        {
            TdlgAreaTransition dialog(frame, frame, placed != nullptr ? placed : placedDoor,
                                      copy != nullptr ? copy : &doorCopy, nullptr);
            dialog.SetOneWay(oneWay);
            result = dialog.ShowModal();
        }
        script.VerifyAllUsed();
        return result;
    }

    TGITFile* file = nullptr;
    TfrmViewerArea* hollowViewer = nullptr;
    TKRDoorInstance* placedDoor = nullptr;
    TKRDoorInstance doorCopy;
    std::string hollowGit, clearingGit, hollowBefore, clearingBefore;
};

TEST_F(AreaTransitionInFrame, ADoorLinksToADoorOfTheHollowBothWays) {
    const int result = Run(
        [&](TdlgAreaTransition* dialog, Driver& d) {
            // A door source: Door and Both Ways; the current area is the first target, without
            // the placed door being edited.
            EXPECT_TRUE(dialog->rbTargetDoor->Checked());
            EXPECT_TRUE(dialog->rbBothWays->Checked());
            EXPECT_TRUE(dialog->pAreaDoors->Visible());
            EXPECT_FALSE(dialog->pAreaTriggers->Visible());
            EXPECT_EQ(dialog->AreaList[static_cast<size_t>(dialog->TargetArea)], CResRef("kr_clearing"));
            EXPECT_EQ(ItemOf(dialog->lbAreaDoors, "KR_DOOR_TSAMPLE"), -1);
            EXPECT_EQ(dialog->TargetFile, file);

            ChooseArea(dialog, d, "kr_hollow");
            EXPECT_TRUE(dialog->TargetFileOwned);
            ASSERT_EQ(dialog->lbAreaDoors->Items().Count(), 1);
            // Only area-transition triggers are offered.
            EXPECT_EQ(dialog->lbAreaTriggers->Items().Count(), 1);
            // Nothing chosen yet: OK asks for a choice and the dialog stays.
            d.Click(dialog->bOK);
            EXPECT_EQ(dialog->ModalResult(), mrNone);
            d.Select(dialog->lbAreaDoors, ItemOf(dialog->lbAreaDoors, "KR_DOOR_HOLLOW"));
            // The final question refused keeps the dialog open, unchanged.
            d.Click(dialog->bOK);
            EXPECT_EQ(dialog->ModalResult(), mrNone);
            EXPECT_TRUE(doorCopy.LinkedTo.IsEmpty());
            d.Click(dialog->bOK);
        },
        // The copy's tag is its blueprint's (66908).
        {{Text(66905), IDOK}, {Text(66908), IDYES}, {Text(67050), IDNO}, {Text(66908), IDYES}, {Text(67050), IDYES}});
    EXPECT_EQ(result, mrOk);

    EXPECT_EQ(doorCopy.LinkedTo, CExoString("KR_DOOR_HOLLOW"));
    EXPECT_EQ(doorCopy.LinkedToFlags, TKRDoor::kLinkDoor);
    // The placed door is the caller's to change.
    EXPECT_TRUE(placedDoor->LinkedTo.IsEmpty());
    auto hollow = ReadHollow();
    TKRDoorInstance* target = FindByTag<TKRDoorInstance>(hollow->DoorList, "KR_DOOR_HOLLOW");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->LinkedTo, CExoString("KR_DOOR_TSAMPLE"));
    EXPECT_EQ(target->LinkedToFlags, TKRDoor::kLinkDoor);
    EXPECT_EQ(hollow->WaypointList.size(), 1u);
    // The clearing got nothing the dialog placed: its file stays as it was.
    EXPECT_EQ(ReadBytes(clearingGit), clearingBefore);
    EXPECT_EQ(frame->Modified, 1);
    // The hollow opened afterwards shows the link.
    Open("kr_hollow");
    TKRDoorInstance* shown = FindByTag<TKRDoorInstance>(viewer->GetInstanceFile()->DoorList, "KR_DOOR_HOLLOW");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->LinkedTo, CExoString("KR_DOOR_TSAMPLE"));
}

// Setup on a door that already holds a link shows the destination it holds: its area, its kind
// and its entry chosen; a link to nothing the module holds leaves the current area shown.
TEST_F(AreaTransitionInFrame, ALinkTheSourceHoldsIsShownAsTheChosenDestination) {
    struct Case {
        const char* linkedTo;
        uint8_t flags;
        const char* area;
        const char* kind;  // "door" or "waypoint"
        const char* chosen;  // nullptr: nothing chosen
    };
    const Case cases[] = {
        {"KR_DOOR_HOLLOW", TKRDoor::kLinkDoor, "kr_hollow", "door", "KR_DOOR_HOLLOW"},
        {"KR_WP_HOLLOW", TKRDoor::kLinkWaypoint, "kr_hollow", "waypoint", "KR_WP_HOLLOW"},
        {"KR_NOWHERE", TKRDoor::kLinkDoor, "kr_clearing", "door", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linkedTo);
        doorCopy.LinkedTo = CExoString(c.linkedTo);
        doorCopy.LinkedToFlags = c.flags;
        const int result = Run(
            [&](TdlgAreaTransition* dialog, Driver& d) {
                EXPECT_EQ(dialog->AreaList[static_cast<size_t>(dialog->TargetArea)], CResRef(c.area));
                const int item = dialog->cbAreas->ItemIndex();
                ASSERT_GE(item, 0);
                EXPECT_EQ(dialog->TargetArea, static_cast<int>(reinterpret_cast<intptr_t>(
                                                  dialog->cbAreas->Items().Objects(item))));
                const bool door = std::string(c.kind) == "door";
                EXPECT_EQ(dialog->rbTargetDoor->Checked(), door);
                EXPECT_EQ(dialog->rbTargetWaypoint->Checked(), !door);
                TListBox* list = door ? dialog->lbAreaDoors : dialog->lbAreaWaypoints;
                EXPECT_TRUE(list->Parent()->Visible());
                EXPECT_EQ(list->ItemIndex(), c.chosen ? ItemOf(list, c.chosen) : -1);
                if (c.chosen) {
                    EXPECT_GE(list->ItemIndex(), 0);
                }
                d.Click(dialog->bCancel);
            },
            {});
        EXPECT_EQ(result, mrCancel);
    }
    EXPECT_EQ(ReadBytes(hollowGit), hollowBefore);
}

TEST_F(AreaTransitionInFrame, ADoorLinksToATriggerPickedInTheViewThroughANewWaypoint) {
    const int result = Run(
        [&](TdlgAreaTransition* dialog, Driver& d) {
            ChooseArea(dialog, d, "kr_hollow");
            d.Click(dialog->rbTargetTrigger);
            EXPECT_TRUE(dialog->pAreaTriggers->Visible());
            EXPECT_FALSE(dialog->pAreaDoors->Visible());
            ASSERT_EQ(dialog->TargetTriggers.size(), 1u);
            int x = 0, y = 0;
            ASSERT_TRUE(PixelOver(dialog, 0, x, y));
            d.MouseMove(dialog->vpArea, 0, x, y);
            EXPECT_EQ(dialog->lAreaDisplayStatus->Caption(), u"KR_TRG_TRANSIT");
            d.MouseDown(dialog->vpArea, mbLeft, 0, x, y);
            d.MouseUp(dialog->vpArea, mbLeft, 0, x, y);
            EXPECT_EQ(dialog->lbAreaTriggers->ItemIndex(), ItemOf(dialog->lbAreaTriggers, "KR_TRG_TRANSIT"));
            const char* folder = std::getenv("KRT_SCREENSHOT_DIR");
            const char* platform = std::getenv("QT_QPA_PLATFORM");
            if (folder != nullptr && platform != nullptr && std::string(platform) == "xcb" &&
                plat::testkit::WaitForExposed(dialog)) {
                d.Idle();
                dialog->FormPaint(dialog);
                const plat::testkit::Image image = plat::testkit::GrabFromDisplay(dialog);
                const std::string path = std::string(folder) + "/AreaTransition.TargetArea.png";
                EXPECT_TRUE(image.width > 0 && plat::testkit::SaveImage(image, path)) << path;
            }
            d.Click(dialog->bOK);
        },
        // Both tags are their blueprints'.
        {{Text(66908), IDYES}, {Text(66909), IDYES}, {Text(67050), IDYES}});
    EXPECT_EQ(result, mrOk);

    EXPECT_EQ(doorCopy.LinkedTo, CExoString("WP_KR_TRG_TRANSIT"));
    EXPECT_EQ(doorCopy.LinkedToFlags, TKRDoor::kLinkWaypoint);
    auto hollow = ReadHollow();
    TKRTriggerInstance* trigger = FindByTag<TKRTriggerInstance>(hollow->TriggerList, "KR_TRG_TRANSIT");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->LinkedTo, CExoString("KR_DOOR_TSAMPLE"));
    EXPECT_EQ(trigger->LinkedToFlags, TKRDoor::kLinkDoor);
    // The waypoint stands at the trigger's centre (corners 0 to 4 from (12, 3)).
    TKRWaypointInstance* waypoint = FindByTag<TKRWaypointInstance>(hollow->WaypointList, "WP_KR_TRG_TRANSIT");
    ASSERT_NE(waypoint, nullptr);
    EXPECT_NEAR(waypoint->Position.x, 14.0f, 0.05f);
    EXPECT_NEAR(waypoint->Position.y, 5.0f, 0.05f);
    EXPECT_EQ(ReadBytes(clearingGit), clearingBefore);
}

TEST_F(AreaTransitionInFrame, ATriggerLinksToAWaypointOneWayAndTargetToCurrentWritesTheTarget) {
    TKRTriggerInstance* placed = FindByTag<TKRTriggerInstance>(file->TriggerList, "KR_TRG_GENERIC");
    ASSERT_NE(placed, nullptr);
    TKRTriggerInstance triggerCopy(placed);
    auto toWaypoint = [&](TdlgAreaTransition* dialog, Driver& d) {
        EXPECT_TRUE(dialog->rbTargetTrigger->Checked());
        ChooseArea(dialog, d, "kr_hollow");
        // A waypoint target: only Current To Target.
        d.Click(dialog->rbTargetWaypoint);
        EXPECT_TRUE(dialog->rbCurrentToTarget->Checked());
        EXPECT_FALSE(dialog->rbBothWays->Enabled());
        EXPECT_FALSE(dialog->rbTargetToCurrent->Enabled());
        d.Select(dialog->lbAreaWaypoints, ItemOf(dialog->lbAreaWaypoints, "KR_WP_HOLLOW"));
        d.Click(dialog->bOK);
    };
    EXPECT_EQ(Run(toWaypoint, {{Text(67050), IDYES}}, placed, &triggerCopy), mrOk);
    EXPECT_EQ(triggerCopy.LinkedTo, CExoString("KR_WP_HOLLOW"));
    EXPECT_EQ(triggerCopy.LinkedToFlags, TKRDoor::kLinkWaypoint);
    // Only the copy changed: no instance file is written.
    EXPECT_EQ(ReadBytes(hollowGit), hollowBefore);
    EXPECT_EQ(ReadBytes(clearingGit), clearingBefore);

    // One way: Both Ways and Target To Current stay off for every type.
    auto oneWay = [&](TdlgAreaTransition* dialog, Driver& d) {
        EXPECT_TRUE(dialog->rbCurrentToTarget->Checked());
        for (TRadioButton* type : {dialog->rbTargetDoor, dialog->rbTargetTrigger}) {
            d.Click(type);
            EXPECT_FALSE(dialog->rbBothWays->Enabled());
            EXPECT_FALSE(dialog->rbTargetToCurrent->Enabled());
        }
        d.Click(dialog->bCancel);
    };
    EXPECT_EQ(Run(oneWay, {}, placed, &triggerCopy, true), mrCancel);

    // Target To Current: the hollow's door names the door; the copy keeps its old link, after
    // the question about the link it already has.
    doorCopy.LinkedTo = CExoString("SOMEWHERE");
    auto targetToCurrent = [&](TdlgAreaTransition* dialog, Driver& d) {
        ChooseArea(dialog, d, "kr_hollow");
        d.Click(dialog->rbTargetToCurrent);
        d.Select(dialog->lbAreaDoors, 0);
        d.Click(dialog->bOK);
    };
    EXPECT_EQ(Run(targetToCurrent, {{Text(66908), IDYES}, {Text(67050), IDYES}}), mrOk);
    EXPECT_EQ(doorCopy.LinkedTo, CExoString("SOMEWHERE"));
    auto hollow = ReadHollow();
    TKRDoorInstance* target = FindByTag<TKRDoorInstance>(hollow->DoorList, "KR_DOOR_HOLLOW");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->LinkedTo, CExoString("KR_DOOR_TSAMPLE"));
    EXPECT_EQ(ReadBytes(clearingGit), clearingBefore);

    // Linking that door again asks about its link; No closes with OK and links nothing.
    const std::string linked = ReadBytes(hollowGit);
    EXPECT_EQ(Run(targetToCurrent,
                  {{Text(66908), IDYES}, {Text(67050), IDYES}, {Match::Contains(Tlk(67052)), IDNO}}),
              mrOk);
    EXPECT_EQ(ReadBytes(hollowGit), linked);
}

TEST_F(AreaTransitionInFrame, DoorsAndWaypointsArePickedAndCancelWritesNothing) {
    // The ridge's area file is damaged in the work folder: a clear message, no lists.
    std::ofstream(WorkFile("kr_ridge.are"), std::ios::binary | std::ios::trunc) << "damaged";
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    const int result = Run(
        [&](TdlgAreaTransition* dialog, Driver& d) {
            ChooseArea(dialog, d, "kr_ridge");
            EXPECT_EQ(dialog->lbAreaDoors->Items().Count(), 0);
            ChooseArea(dialog, d, "kr_hollow");
            {
                // An exposed view shows the target area's tile grid over the black, not the bare scene.
                dialog->vpArea->Render();
                const plat::testkit::Image image = d.Grab(dialog->vpArea);
                int red = 0;
                for (uint32_t pixel : image.pixels) {
                    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                    if (r > 128 && g < 64 && b < 64) ++red;
                }
                EXPECT_GT(red, 100) << "the tile grid";
            }
            // Doors and waypoints are picked through the engine's pick of their models.
            struct Pick {
                TRadioButton* type;
                TListBox* list;
                const char16_t* tag;
            };
            for (const Pick& pick : {Pick{dialog->rbTargetDoor, dialog->lbAreaDoors, u"KR_DOOR_HOLLOW"},
                                     Pick{dialog->rbTargetWaypoint, dialog->lbAreaWaypoints, u"KR_WP_HOLLOW"}}) {
                d.Click(pick.type);
                int x = 0, y = 0;
                ASSERT_TRUE(PixelOver(dialog, 0, x, y)) << plat::rtl::ToAnsi(pick.tag);
                d.MouseMove(dialog->vpArea, 0, x, y);
                EXPECT_EQ(dialog->lAreaDisplayStatus->Caption(), pick.tag);
                d.MouseDown(dialog->vpArea, mbLeft, 0, x, y);
                d.MouseUp(dialog->vpArea, mbLeft, 0, x, y);
                EXPECT_EQ(pick.list->ItemIndex(), 0);
                // Off every object the status is empty.
                d.MouseMove(dialog->vpArea, 0, 1, 1);
                EXPECT_EQ(dialog->lAreaDisplayStatus->Caption(), u"");
            }
            d.Click(dialog->bCancel);
        },
        {{Match::Contains(u"kr_ridge"), IDOK}});
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(doorCopy.LinkedTo.IsEmpty());
    EXPECT_EQ(ReadBytes(hollowGit), hollowBefore);
    EXPECT_EQ(ReadBytes(clearingGit), clearingBefore);
    EXPECT_EQ(frame->Modified, 0);
}

class AreaTransitionWithTabs : public AreaTransitionInFrame {
protected:
    bool WithTabs() const override { return true; }
};

TEST_F(AreaTransitionWithTabs, TheHollowOpenInATabLendsItsLiveInstanceFile) {
    ASSERT_NE(hollowViewer, nullptr);
    ASSERT_NE(hollowViewer, viewer);
    TGITFile* hollowFile = hollowViewer->GetInstanceFile();
    ASSERT_EQ(frame->OpenAreaInstanceFile(CResRef("kr_hollow")), hollowFile);
    const int result = Run(
        [&](TdlgAreaTransition* dialog, Driver& d) {
            ChooseArea(dialog, d, "kr_hollow");
            EXPECT_EQ(dialog->TargetFile, hollowFile);
            EXPECT_FALSE(dialog->TargetFileOwned);
            d.Select(dialog->lbAreaDoors, 0);
            d.Click(dialog->bOK);
        },
        {{Text(66908), IDYES}, {Text(67050), IDYES}});
    EXPECT_EQ(result, mrOk);
    // The viewer's own door got the link, and its file is still whole and the viewer's.
    TKRDoorInstance* target = FindByTag<TKRDoorInstance>(hollowFile->DoorList, "KR_DOOR_HOLLOW");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->LinkedTo, CExoString("KR_DOOR_TSAMPLE"));
    EXPECT_EQ(hollowViewer->GetInstanceFile(), hollowFile);
    auto hollow = ReadHollow();
    EXPECT_EQ(FindByTag<TKRDoorInstance>(hollow->DoorList, "KR_DOOR_HOLLOW")->LinkedTo, CExoString("KR_DOOR_TSAMPLE"));
}

TEST_F(AreaTransitionInFrame, TheClickScriptIsWrittenCompiledAndListed) {
    const CResRef name = CreateTransitionScript(frame, frame, CExoString("KR_DOOR_HOLLOW"));
    ASSERT_TRUE(name.IsSet());
    const std::string text = name.CopyToString().Text();
    EXPECT_EQ(text.rfind("AT_KR_DOOR_H_", 0), 0u) << text;
    EXPECT_EQ(text.size(), 16u);
    const std::string source = ReadBytes(WorkFile(text + ".kss"));
    EXPECT_EQ(source.find("//"), std::string::npos);
    EXPECT_NE(source.find("void main()\r\n{\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(WorkFile(text + ".kcs")));
    bool listed = false;
    for (TTreeNode* child = frame->fraInventory->ScriptsNode->getFirstChild(); child != nullptr;
         child = child->getNextSibling())
        listed = listed || child->Text() == plat::rtl::ToUString(text);
    EXPECT_TRUE(listed);
    // A second one gets the next counter.
    EXPECT_NE(CreateTransitionScript(frame, frame, CExoString("KR_DOOR_HOLLOW")), name);
}

TEST_F(AreaTransitionInFrame, AScriptThatCannotBeWrittenGivesNoName) {
    // Folders stand where every free name's file would go.
    for (int counter = 0; counter < 10; ++counter)
        std::filesystem::create_directories(WorkFile("AT_BLOCKED_" + std::string("00") + std::to_string(counter) + ".kss"));
    ModalScript script;
    script.Box(Match::Contains(u"at_blocked_001.kss"), Match::Exact(Tlk(8130)), IDOK);
    EXPECT_FALSE(CreateTransitionScript(frame, frame, CExoString("BLOCKED")).IsSet());
    script.VerifyAllUsed();
}

TEST_F(AreaTransitionInFrame, WithoutAnOpenAreaTheDialogRefuses) {
    ASSERT_TRUE(frame->CloseAreaViewer(false));
    ASSERT_EQ(CurrentInstanceViewer(), nullptr);
    TKRDoorInstance copy;
    ModalScript script;
    script.Box(Match::Exact(Tlk(66906)), Match::Any(), IDOK);
    {
        TdlgAreaTransition dialog(frame, frame, nullptr, &copy, nullptr);
        EXPECT_EQ(dialog.ShowModal(), mrCancel);
    }
    script.VerifyAllUsed();
    EXPECT_TRUE(copy.LinkedTo.IsEmpty());
}

}  // namespace
