// The area's objects through the display server. What a designer did in the view before (a
// double-click that opened a dialog, say) must not make the next placing click do nothing: the
// dialog a double-click opens takes that click's release, which the view then never sees. And an
// item dragged onto an inventory slot that holds one leaves nothing lost.
#include <gtest/gtest.h>

#include <string>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class AreaObjects : public EditorTest {
protected:
    // Clicks the ground point; false when the view does not show it.
    bool ClickGround(float wx, float wy, int clicks = 1) {
        int px = 0, py = 0;
        if (!PixelOver(wx, wy, px, py)) return false;
        for (int i = 0; i < clicks; ++i) x->Click(px, py);
        return true;
    }

    // Places the merchant at the ground point and opens its properties with a double-click.
    void OpenPlacedCreature(float wx, float wy) {
        ChoosePalette("creaturebutton");
        ChooseLeaf("People", "Hesper_the_Merchant", "10");
        const std::string creatures = State().Get("creatures");
        ASSERT_TRUE(ClickGround(wx, wy)) << "the view does not show the point: " << Last();
        ASSERT_TRUE(WaitFor([&] { return State().Get("creatures") != creatures && State().Get("mode") == "7"; }, 10s))
            << "the creature was not placed: " << Last();
        ASSERT_TRUE(ClickGround(wx, wy, 2));
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgCreatureEdit"; }, 20s))
            << "the double-click on the creature opened no dialog: " << Last();
    }

    // The placed merchant's inventory editor, from its properties; the note on a placed
    // creature's inventory comes first, and Return takes it.
    void OpenPlacedInventory() {
        Start(true);
        OpenArea("Sample_Clearing");
        OpenPlacedCreature(12.0f, 44.0f);
        int bx = 0, by = 0;
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt("bInventory", bx, by, "buttons"); }, 10s)) << Last();
        x->Click(bx, by);
        ASSERT_TRUE(WaitFor([&] {
            if (x->Title(x->ActiveWindow()) == "Warning") x->Key(XK_Return);
            return State().Get("form") == "dlgInventory";
        }, 20s)) << "no inventory editor: " << Last();
    }

    void ChoosePalette(const char* button) {
        const Box rect = Rect(State(), button);
        ASSERT_GT(rect.width, 0) << button << ": " << Last();
        x->Click(rect.CentreX(), rect.CentreY());
    }
};

// A creature placed, then double-clicked: its properties open, and Escape closes them. The
// trigger palette's Generic Trigger then draws its outline point by point and ends with a
// double-click, and the area holds one trigger more.
TEST_F(AreaObjects, ATriggerIsPlacedAfterADoubleClickOpenedADialog) {
    Start(true);
    OpenArea("Sample_Clearing");
    OpenPlacedCreature(12.0f, 44.0f);
    x->SaveScreenshot(Screenshot("properties"));
    x->Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return State().Get("modal") == "-"; }, 20s)) << "Escape left the dialog: " << Last();

    ChoosePalette("triggerbutton");
    ChooseLeaf("Triggers", "Generic_Trigger", "10");
    const std::string triggers = State().Get("triggers");
    ASSERT_FALSE(triggers.empty()) << Last();
    ASSERT_TRUE(ClickGround(20.0f, 20.0f));
    ASSERT_TRUE(WaitFor([&] { return State().Get("triggers") != triggers; }, 10s))
        << "the first click of the outline placed nothing: " << Last();
    EXPECT_EQ(State().Get("mode"), "10") << "the first click ended the placing";
    ASSERT_TRUE(ClickGround(28.0f, 20.0f));
    ASSERT_TRUE(ClickGround(28.0f, 28.0f, 2));
    EXPECT_TRUE(WaitFor([&] { return State().Get("mode") == "7"; }, 10s))
        << "the double-click did not end the outline: " << Last();
    EXPECT_EQ(std::stoi(State().Get("triggers")), std::stoi(triggers) + 1) << Last();
    EXPECT_EQ(State().Get("modal"), "-") << "the outline was refused: " << Last();
    x->SaveScreenshot(Screenshot("trigger"));
}

// A helmet dragged from the inventory editor's palette onto the helmet slot, twice: the first
// one, replaced, goes into the backpack.
TEST_F(AreaObjects, AReplacedSlotItemGoesIntoTheBackpack) {
    ASSERT_NO_FATAL_FAILURE(OpenPlacedInventory());
    int rx = 0, ry = 0;
    if (!State().NodeAt("Open_Helm", rx, ry, "inventorynodes")) {
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Armour", rx, ry, "inventorynodes"); }, 10s)) << Last();
        x->Click(rx, ry);
        x->Click(rx, ry);
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Open_Helm", rx, ry, "inventorynodes"); }, 10s)) << Last();
    }
    const Box helmet = Rect(State(), "helmet");
    ASSERT_GT(helmet.width, 0) << Last();
    ASSERT_EQ(State().Get("helmetheld"), "0") << "the merchant wears a helmet already";
    const int backpack = std::stoi(State().Get("backpack"));
    for (int drop = 1; drop <= 2; ++drop) {
        SCOPED_TRACE(drop);
        x->MoveTo(rx, ry);
        x->Press();
        for (int step = 1; step <= 8; ++step)
            x->MoveTo(rx + (helmet.CentreX() - rx) * step / 8, ry + (helmet.CentreY() - ry) * step / 8);
        x->Release();
        if (drop == 1) {
            ASSERT_TRUE(WaitFor([&] { return State().Get("helmetheld") == "1"; }, 10s))
                << "the drop put no helmet on: " << Last();
        }
    }
    EXPECT_TRUE(WaitFor([&] { return State().Get("backpack") == std::to_string(backpack + 1); }, 10s))
        << "the replaced helmet is not in the backpack: " << Last();
    EXPECT_EQ(State().Get("backpack"), std::to_string(backpack + 1)) << Last();
    x->SaveScreenshot(Screenshot("inventory"));
}

// Return on a blueprint of the inventory editor's palette puts it into the backpack, as a double
// click does.
TEST_F(AreaObjects, ReturnOnAPaletteBlueprintPutsItIn) {
    ASSERT_NO_FATAL_FAILURE(OpenPlacedInventory());
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Armour", rx, ry, "inventorynodes"); }, 10s)) << Last();
    // The folder opened and the blueprint chosen by the keyboard.
    x->Click(rx, ry);
    ASSERT_TRUE(WaitFor([&] { return State().Get("treeselected") == "Armour"; }, 10s)) << Last();
    x->Key(XK_Right);
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Open_Helm", rx, ry, "inventorynodes"); }, 10s)) << Last();
    for (int down = 0; down < 10 && State().Get("treeselected") != "Open_Helm"; ++down) {
        const std::string before = State().Get("treeselected");
        x->Key(XK_Down);
        WaitFor([&] { return State().Get("treeselected") != before; }, 2s);
    }
    ASSERT_EQ(State().Get("treeselected"), "Open_Helm") << Last();
    const int backpack = std::stoi(State().Get("backpack"));
    x->Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return State().Get("backpack") == std::to_string(backpack + 1); }, 10s))
        << "Return put nothing in: " << Last();
    EXPECT_EQ(State().Get("form"), "dlgInventory") << "Return closed the editor";
}

}  // namespace
