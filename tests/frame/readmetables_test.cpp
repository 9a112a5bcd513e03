// The README's tables of the main window's shortcuts and of the area view's keys and mouse, held
// against the running editor: the shortcuts read from its menus, the keys from the view's key
// table, and each mouse row done in the view on the sample area with what it does observed.
// A row that differs, one the program lacks and a binding the README lacks each fail by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "frame/framainpalette.h"
#include "module/area.h"
#include "module/areatile.h"
#include "objects/gitfile.h"
#include "objects/placedbase.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/menus.h"
#include "veymath/quaternion.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using Row = std::vector<std::string>;
using Command = TfrmViewerArea::TViewKeyCommand;

// Strips spaces only, at both ends; text that is empty or all spaces gives an empty string. For "
// ab " the first kept index is 2 and the last 3, so two characters are copied.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a table row, "| a | b |"; empty for a line that is not one.
Row Cells(const std::string& line) {
    // The line must begin and end with a bar. The loop starts after the first bar and each later
    // bar closes a cell, so "| a | b |" gives "a" and "b", and "||" gives one empty cell. A bar
    // inside a cell counts as a divider too.
    Row cells;
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') return cells;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// Writes a row back in the README's form, so {"a", "b"} becomes "| a | b |"; used to name rows in
// failure messages.
std::string Joined(const Row& row) {
    std::string text = "|";
    for (const std::string& cell : row) text += " " + cell + " |";
    return text;
}

// The rows of the README table whose head is that row, the rule under the head left out.
std::vector<Row> ReadmeTable(const Row& head) {
    // The README is read from the source tree, not from the working directory. If it can't be
    // opened the failure is noted, the loop reads nothing, and the check at the end fails as well.
    std::ifstream file(std::string(KR_SOURCE_DIR) + "/README.md");
    EXPECT_TRUE(file.is_open()) << "README.md";
    std::vector<Row> rows;
    std::string line;
    bool inside = false;
    while (std::getline(file, line)) {
        const Row cells = Cells(Trim(line));
        if (!inside) {
            // The head has to match cell for cell. The `continue` keeps the head itself out of the
            // rows.
            inside = cells == head;
            continue;
        }
        // The first line that is not a table row ends the table, so later tables are not mixed in.
        if (cells.empty()) break;
        // A rule row is known by a first cell made of dashes and colons alone, such as "---" or
        // ":--". The test for an empty cell comes first because find_first_not_of also gives npos
        // for an empty string, which would drop a row whose first cell is blank.
        if (!cells.front().empty() && cells.front().find_first_not_of("-:") == std::string::npos) continue;
        rows.push_back(cells);
    }
    EXPECT_TRUE(inside) << "README.md has no table headed " << Joined(head);
    return rows;
}

// Each README row against the program's, by their first cell.
void ExpectSameRows(const std::vector<Row>& readme, const std::vector<Row>& program) {
    // Rows are matched by their first cell, so the order of the README's rows is free, while the
    // whole row must be equal once matched.
    std::map<std::string, Row> byKey;
    for (const Row& row : program) byKey[row.front()] = row;
    std::map<std::string, bool> seen;
    for (const Row& row : readme) {
        const auto found = byKey.find(row.empty() ? "" : row.front());
        if (found == byKey.end()) {
            ADD_FAILURE() << "README row " << Joined(row) << ": the program has no such binding";
            continue;
        }
        // Marked as seen even when the other cells differ, so a differing row is reported once and
        // not again as missing.
        seen[row.front()] = true;
        EXPECT_EQ(row, found->second) << "README row " << Joined(row) << " differs from the program's "
                                      << Joined(found->second);
    }
    // The other direction: bindings of the program that no README row named.
    for (const Row& row : program)
        if (!seen.count(row.front())) ADD_FAILURE() << "the program's " << Joined(row) << " has no README row";
}

// The caption as a reader sees it: without the hotkey mark and without the three dots that end it,
// so "&Open..." becomes "Open". A caption of three dots alone is left as it is.
std::string Shown(const UString& caption) {
    std::string text = plat::rtl::ToUtf8(StripHotkey(caption));
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
    return text;
}

// Every item of the menu bar a person can reach that has a shortcut, by its menu path.
void ShortcutRows(TMenuItem* menu, const std::string& path, std::vector<Row>& rows) {
    // Walks the menu depth first and adds an item's own row before those of its submenu. A caption
    // "Save" under the path "File" gives "File > Save".
    for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem* item = menu->Items(i);
        // A hidden item is skipped together with everything below it, since its submenu can't be
        // reached either.
        if (!item->Visible() || item->IsLine()) continue;
        const std::string name = path.empty() ? Shown(item->Caption()) : path + " > " + Shown(item->Caption());
        // A shortcut of 0 means the item has none; it may still have children with one, so the
        // walk goes on below it.
        if (item->ShortCut() != 0) rows.push_back({name, plat::rtl::ToUtf8(ShortCutToText(item->ShortCut()))});
        ShortcutRows(item, name, rows);
    }
}

// Turns a binding into the key name the README uses. Shift is named only when the binding insists
// on its exact shift state and that state includes Shift; a binding that merely tolerates Shift
// gets no prefix.
std::string KeyName(const TfrmViewerArea::TViewKey& binding) {
    std::string name;
    if (binding.exactShift && (binding.shift & ssShift) != 0) name += "Shift+";
    const uint16_t key = binding.key;
    // The keypad digits 1 to 9 have the key codes 97 to 105, so 97 - 96 gives "Keypad 1".
    if (key >= 97 && key <= 105) return name + "Keypad " + std::to_string(key - 96);
    switch (key) {
        case 8: return name + "Backspace";
        case 27: return name + "Escape";
        case 37: return name + "Left";
        case 38: return name + "Up";
        case 39: return name + "Right";
        case 40: return name + "Down";
        case 46: return name + "Delete";
        case VK_APPS: return name + "Menu";
        case VK_F10: return name + "F10";
        case 107: return name + "Keypad +";
        case 109: return name + "Keypad -";
        default: break;
    }
    // The code of a letter key is the capital letter itself, so it can be appended as a character.
    if (key >= 'A' && key <= 'Z') return name + static_cast<char>(key);
    // A key without a name here still gets a text, such as "key 112", so a new binding shows up as
    // a differing row instead of going unnoticed.
    return name + "key " + std::to_string(key);
}

// What each command of the view's keys does, as the README says it.
const std::map<Command, std::string>& CommandTexts() {
    // Built on the first call and kept, so the returned reference and iterators into it stay
    // valid. The texts must equal the README's cells to the letter, and a command added to the key
    // table needs an entry here or the key test stops.
    static const std::map<Command, std::string> texts = {
        {Command::ContextMenu, "Opens the menu of the selection"},
        {Command::RemoveOutlinePoint, "Takes back the last point of the outline being drawn"},
        {Command::Cancel, "Ends placing, painting, pasting or a move"},
        {Command::DeleteSelection, "Deletes the selection"},
        {Command::CameraWhileHeld, "Held: the mouse moves the camera, as with Ctrl"},
        {Command::PanForward, "Pans the camera forward"},
        {Command::PanBack, "Pans the camera back"},
        {Command::PanLeft, "Pans the camera left"},
        {Command::PanRight, "Pans the camera right"},
        {Command::PitchUp, "Pitches the camera up"},
        {Command::PitchDown, "Pitches the camera down"},
        {Command::TurnClockwise, "Turns the camera clockwise"},
        {Command::TurnCounterClockwise, "Turns the camera counter-clockwise"},
        {Command::ZoomIn, "Zooms in"},
        {Command::ZoomOut, "Zooms out"},
        {Command::ResetCamera, "Puts the camera straight over the middle of the view"},
    };
    return texts;
}

// Mouse and palette helpers on top of the area fixture, and the list of mouse rows built from
// them. They work on `viewer` and `frame`, so an area must be open first.
class ReadmeTablesTest : public krtest::AreaFrameTest {
protected:
    // `shift` holds the modifier keys alone. The button's own flag is added for the press and left
    // out of the release, when the button is no longer down. The pointer is moved to the pixel
    // before the press, as a real mouse would be.
    void Click(TMouseButton button, TShiftState shift, int px, int py) {
        const TShiftState held = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
        driver.MouseMove(viewer->GLPanel, shift, px, py);
        driver.MouseDown(viewer->GLPanel, button, shift | held, px, py);
        driver.MouseUp(viewer->GLPanel, button, shift, px, py);
        driver.ProcessMessages();
    }
    void Drag(TMouseButton button, TShiftState shift, int fromX, int fromY, int toX, int toY) {
        const TShiftState held = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
        driver.MouseMove(viewer->GLPanel, shift, fromX, fromY);
        driver.MouseDown(viewer->GLPanel, button, shift | held, fromX, fromY);
        // Four moves with the button held, the last exactly at the end point: from 100 to 160 they
        // land on 115, 130, 145 and 160. Multiplying before dividing keeps whole-number rounding
        // from building up.
        for (int k = 1; k <= 4; ++k)
            driver.MouseMove(viewer->GLPanel, shift | held, fromX + (toX - fromX) * k / 4, fromY + (toY - fromY) * k / 4);
        driver.MouseUp(viewer->GLPanel, button, shift, toX, toY);
        driver.ProcessMessages();
    }
    // Turns a point on the ground into a pixel of the view. A failed assertion ends this helper
    // only, and the probe that called it runs on.
    void Over(float x, float y, int& px, int& py) { ASSERT_TRUE(PixelOver(x, y, px, py)) << x << ", " << y; }
    // Puts the view in a known state before a probe: object mode on, keys going to the view, and
    // Escape to end any placing or painting an earlier probe left behind.
    void ObjectMode() {
        driver.Click(frame->sbModeObject);
        driver.Focus(viewer->GLPanel);
        driver.Key(viewer->GLPanel, VK_ESCAPE);
    }
    // The sample area must hold at least one creature, since front() of an empty list is not
    // valid. The instance file keeps ownership.
    TKRBase* FirstCreature() const { return viewer->InstanceFile->CreatureList.front().get(); }
    // The first creature selected alone by a click on it; its pixel in px, py.
    void SelectFirstCreature(int& px, int& py) {
        ObjectMode();
        TKRBase* creature = FirstCreature();
        Over(creature->Position.x, creature->Position.y, px, py);
        Click(mbLeft, 0, px, py);
        // Comparing the whole list also proves that nothing else stayed selected from an earlier
        // probe.
        ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{creature});
    }
    // Sums all corner heights, so raising one corner by one step shows as a sum one higher,
    // wherever the corner is.
    int HeightSum() const {
        int sum = 0;
        for (int16_t h : viewer->GetArea()->m_lHeightGrid) sum += h;
        return sum;
    }
    // A chest placed from the palette by a click, Shift held or not: placing ends without it.
    void PlaceChest(bool withShift) {
        // Comes before the blueprint is chosen, as its Escape would end the placing again.
        ObjectMode();
        TfraMainPalette* pane = frame->fraPalettes;
        Choose(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest");
        const size_t placeables = viewer->InstanceFile->PlaceableList.size();
        int px = 0, py = 0;
        Over(40.0f, 20.0f, px, py);
        uint16_t shift = VK_SHIFT;
        // Shift is sent as a key of its own as well as in the click's shift state, so the view
        // sees it go down before the click and come up after it.
        if (withShift) viewer->KeyDown(viewer, shift, ssShift);
        Click(mbLeft, withShift ? ssShift : 0, px, py);
        shift = VK_SHIFT;
        if (withShift) viewer->KeyUp(viewer, shift, 0);
        EXPECT_EQ(viewer->InstanceFile->PlaceableList.size(), placeables + 1);
        // The mode tells the two rows apart, since both add exactly one placeable: 10 while
        // placing goes on, 7 once it has ended.
        EXPECT_EQ(viewer->EditMode, withShift ? 10 : 7) << (withShift ? "placing goes on" : "placing ends");
    }
    // One row of the README's mouse table with the action that proves it; the two texts are
    // compared with the README and the probe is run later.
    struct MouseRow {
        std::string input, does;
        std::function<void()> probe;  // does it, failing when the program does not
    };
    std::vector<MouseRow> MouseRows();
};

// Only builds the list; nothing is done in the view until a probe is called. The locals are
// captured by value because they are gone by then, while the view is reached through `this`.
std::vector<ReadmeTablesTest::MouseRow> ReadmeTablesTest::MouseRows() {
    TfraMainPalette* pane = frame->fraPalettes;
    const int cx = viewer->GLPanel->ClientWidth() / 2, cy = viewer->GLPanel->ClientHeight() / 2;
    return {
        {"Wheel", "Zooms in and out",
         [=, this] {
             // One wheel step in and one out. Zooming in must lessen the camera's distance, and
             // the step out is compared with the zoomed-in distance, so it need not return exactly
             // to the start.
             ObjectMode();
             const float before = viewer->CameraDistance;
             driver.Wheel(viewer->GLPanel, 120, 0, cx, cy);
             const float in = viewer->CameraDistance;
             EXPECT_LT(in, before);
             driver.Wheel(viewer->GLPanel, -120, 0, cx, cy);
             EXPECT_GT(viewer->CameraDistance, in);
         }},
        {"Ctrl + left drag", "Pans the camera",
         [=, this] {
             // A pan moves the point looked at and must leave the yaw alone, which sets it apart
             // from a turn.
             ObjectMode();
             const Vector before = viewer->CameraLookAt;
             const float yaw = viewer->CameraYaw;
             Drag(mbLeft, ssCtrl, cx, cy, cx + 60, cy + 40);
             EXPECT_TRUE(viewer->CameraLookAt.x != before.x || viewer->CameraLookAt.y != before.y);
             EXPECT_EQ(viewer->CameraYaw, yaw);
         }},
        {"Ctrl + right drag, or a middle drag", "Turns the camera around the point it looks at",
         [=, this] {
             ObjectMode();
             // The row names two inputs, so both are tried: the right button with Ctrl, then the
             // middle button with no key. Each must change the yaw while the x of the point looked
             // at stays.
             for (const auto& [button, shift] : {std::pair{mbRight, TShiftState{ssCtrl}}, {mbMiddle, TShiftState{0}}}) {
                 const float yaw = viewer->CameraYaw;
                 const Vector at = viewer->CameraLookAt;
                 Drag(button, shift, cx, cy, cx + 60, cy);
                 EXPECT_NE(viewer->CameraYaw, yaw) << "button " << button;
                 EXPECT_EQ(viewer->CameraLookAt.x, at.x) << "button " << button;
             }
         }},
        {"Left click on an object", "Selects it",
         [this] {
             int px = 0, py = 0;
             SelectFirstCreature(px, py);
         }},
        {"Shift + left click on an object", "Adds it to the selection, or takes it out",
         [this] {
             int px = 0, py = 0;
             // Starts with the creature alone. The first Shift click adds the placeable at the end
             // of the list, and the second on the same pixel takes it out, leaving the creature
             // selected.
             SelectFirstCreature(px, py);
             TKRBase* placeable = viewer->InstanceFile->PlaceableList.front().get();
             int qx = 0, qy = 0;
             Over(placeable->Position.x, placeable->Position.y, qx, qy);
             Click(mbLeft, ssShift, qx, qy);
             EXPECT_EQ(viewer->SelectionList, (std::vector<TKRBase*>{FirstCreature(), placeable}));
             Click(mbLeft, ssShift, qx, qy);
             EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{FirstCreature()});
         }},
        {"Left drag from the ground", "Selects the objects within the band",
         [this] {
             // The band runs from 3 units before the creature to 3 units past it on both axes, a
             // square of 6 by 6. It has to start on bare ground, as a drag that starts on an
             // object moves the selection instead.
             ObjectMode();
             TKRBase* creature = FirstCreature();
             int fx = 0, fy = 0, tx = 0, ty = 0;
             Over(creature->Position.x - 3.0f, creature->Position.y - 3.0f, fx, fy);
             Over(creature->Position.x + 3.0f, creature->Position.y + 3.0f, tx, ty);
             Drag(mbLeft, 0, fx, fy, tx, ty);
             // Other objects may lie within the band too, so the creature is looked for in the
             // list and the list is not compared as a whole.
             EXPECT_NE(std::find(viewer->SelectionList.begin(), viewer->SelectionList.end(), creature),
                       viewer->SelectionList.end());
         }},
        {"Left drag on an object", "Moves the selection",
         [this] {
             // The drag starts on the creature that was just selected and ends 3 units along x and
             // 2 along y. The mouse moves by whole pixels, so each coordinate may be off by up to
             // 1.
             int px = 0, py = 0, mx = 0, my = 0;
             SelectFirstCreature(px, py);
             TKRBase* creature = FirstCreature();
             // A copy, because the drag changes the creature's own position.
             const Vector from = creature->Position;
             Over(from.x + 3.0f, from.y + 2.0f, mx, my);
             Drag(mbLeft, 0, px, py, mx, my);
             EXPECT_NEAR(creature->Position.x, from.x + 3.0f, 1.0f);
             EXPECT_NEAR(creature->Position.y, from.y + 2.0f, 1.0f);
         }},
        {"Shift + right drag", "Turns the selection",
         [this] {
             int px = 0, py = 0;
             SelectFirstCreature(px, py);
             const float before = QuaternionYawDegrees(FirstCreature()->Orientation);
             Drag(mbRight, ssShift, px, py, px + 20, py);
             EXPECT_NE(QuaternionYawDegrees(FirstCreature()->Orientation), before);
         }},
        {"Ctrl + wheel", "Scales the selected objects",
         [=, this] {
             // The wheel is turned at the middle of the view and not over the creature, so this
             // also shows that the selection is scaled wherever the pointer is.
             int px = 0, py = 0;
             SelectFirstCreature(px, py);
             float before[kVisualTransformCount], after[kVisualTransformCount];
             FirstCreature()->GetVisualTransform(before);
             driver.Wheel(viewer->GLPanel, 120, ssCtrl, cx, cy);
             FirstCreature()->GetVisualTransform(after);
             EXPECT_GT(after[kVisualScaleX], before[kVisualScaleX]);
         }},
        {"Right click on an object", "Opens its menu",
         [this] {
             // The expected menu is named before the click that opens it, and VerifyAllUsed fails
             // the row if it never came up.
             int px = 0, py = 0;
             SelectFirstCreature(px, py);
             plat::testkit::ModalScript script;
             script.Popup("pmViewerArea", std::nullopt);
             Click(mbRight, 0, px, py);
             script.VerifyAllUsed();
         }},
        {"Left click with a blueprint chosen", "Places it", [this] { PlaceChest(false); }},
        {"Shift + left click with a blueprint chosen", "Places it and keeps it for the next",
         [this] { PlaceChest(true); }},
        {"Clicks, then a double-click, with a trigger or encounter chosen", "Draws its outline",
         [=, this] {
             // Three clicks set the corners of a triangle and the double-click at the last one
             // closes it. The button release after it completes the mouse sequence, and one new
             // trigger must then be in the list.
             ObjectMode();
             Choose(pane->tbTriggers, pane->tvStandardTriggers, "Generic Trigger");
             const size_t triggers = viewer->InstanceFile->TriggerList.size();
             int px = 0, py = 0;
             for (const auto& [x, y] : {std::pair{26.0f, 15.0f}, {33.0f, 15.0f}, {33.0f, 19.0f}}) {
                 Over(x, y, px, py);
                 Click(mbLeft, 0, px, py);
             }
             driver.DoubleClick(viewer->GLPanel);
             driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
             driver.ProcessMessages();
             EXPECT_EQ(viewer->InstanceFile->TriggerList.size(), triggers + 1);
         }},
        {"Left click or drag with a terrain chosen", "Paints it",
         [this] {
             ChooseTerrain("Rock");
             // Kept as a copy of the name, since painting is expected to change the tile's model.
             const std::string before = viewer->GetArea()->GetTile(0, 0)->m_sModel;
             int px = 0, py = 0;
             Over(10.0f, 10.0f, px, py);
             Click(mbLeft, 0, px, py);
             EXPECT_NE(viewer->GetArea()->GetTile(0, 0)->m_sModel, before);
         }},
        {"Left or right click with Raise/Lower chosen", "Raises or lowers the corner",
         [this] {
             // On open grass: a new area of the sample tileset.
             {
                 // AddArea gets a bare pointer and `fresh` is freed at the end of this block, so
                 // the area is opened afterwards by its name and not through this object.
                 auto fresh = std::make_unique<TArea>(nullptr, 8, 8, nullptr);
                 fresh->ResRef = CResRef("kr_open");
                 ASSERT_TRUE(frame->AddArea(fresh.get(), CExoString("Open Grass"), CResRef("tsample")));
             }
             // From here the view shows another area. This is the last row, so no later probe
             // finds the sample area gone.
             Open("kr_open");
             ChooseTerrain("Raise/Lower");
             // The left click must raise the sum by exactly one and the right click on the same
             // pixel must bring it back.
             const int before = HeightSum();
             int px = 0, py = 0;
             Over(40.0f, 40.0f, px, py);
             Click(mbLeft, 0, px, py);
             EXPECT_EQ(HeightSum(), before + 1);
             Click(mbRight, 0, px, py);
             EXPECT_EQ(HeightSum(), before);
         }},
    };
}

// With an area open, as a designer works: the blueprint wizards show only then.
TEST_F(ReadmeTablesTest, TheShortcutsOfTheMainWindowAreTheReadmes) {
    StartOnSampleArea("kr_clearing");
    std::vector<Row> program;
    ShortcutRows(frame->mmFrame->Items(), "", program);
    ASSERT_FALSE(program.empty());
    // And the commands on no menu whose keys work all the same.
    std::vector<TShortCut> onMenus;
    // A std::function because the lambda calls itself. Unlike ShortcutRows it also takes hidden
    // items, so a command whose menu item is hidden does not come back below as one that is on no
    // menu.
    std::function<void(TMenuItem*)> collect = [&](TMenuItem* menu) {
        for (int i = 0; i < menu->Count(); ++i) {
            if (menu->Items(i)->ShortCut() != 0) onMenus.push_back(menu->Items(i)->ShortCut());
            collect(menu->Items(i));
        }
    };
    collect(frame->mmFrame->Items());
    for (int i = 0; i < frame->alFrame->ActionCount(); ++i) {
        // Entries of the list that are not a TAction give null here and are passed over.
        auto* action = dynamic_cast<TAction*>(frame->alFrame->Actions(i));
        if (action == nullptr || !action->Visible() || action->ShortCut() == 0) continue;
        // Matched by shortcut and not by caption, as the menu may word the same command
        // differently. What is left gets its bare caption as its name, having no menu path.
        if (std::find(onMenus.begin(), onMenus.end(), action->ShortCut()) != onMenus.end()) continue;
        program.push_back({Shown(action->Caption()), plat::rtl::ToUtf8(ShortCutToText(action->ShortCut()))});
    }
    ExpectSameRows(ReadmeTable({"Command", "Shortcut"}), program);
}

TEST_F(ReadmeTablesTest, TheKeysOfTheAreaViewAreTheReadmes) {
    // One row a command, its keys in the order of the view's table.
    std::vector<Command> order;
    // The map sorts by command, so `order` keeps the sequence in which commands first appear in
    // the view's table.
    std::map<Command, std::string> keys;
    for (const TfrmViewerArea::TViewKey& binding : TfrmViewerArea::KeyBindings()) {
        std::string& names = keys[binding.command];
        // KeyName never returns an empty text, so an empty entry means the command is met for the
        // first time. A second key is added after a comma, so keys named "A" and "Left" become "A,
        // Left".
        if (names.empty()) order.push_back(binding.command);
        names += (names.empty() ? "" : ", ") + KeyName(binding);
    }
    std::vector<Row> program;
    for (Command command : order) {
        const auto text = CommandTexts().find(command);
        // Stops before a missing text would be read through the end iterator.
        ASSERT_NE(text, CommandTexts().end()) << "command " << static_cast<int>(command) << " has no text";
        program.push_back({keys[command], text->second});
    }
    ExpectSameRows(ReadmeTable({"Key", "Does"}), program);
}

TEST_F(ReadmeTablesTest, TheMouseOfTheAreaViewDoesWhatTheReadmeSays) {
    StartOnSampleArea("kr_clearing");
    std::vector<MouseRow> probes = MouseRows();
    std::vector<Row> program;
    // The texts are compared before any probe runs; differences there don't stop the test, so the
    // probes run regardless.
    for (const MouseRow& probe : probes) program.push_back({probe.input, probe.does});
    const std::vector<Row> readme = ReadmeTable({"Mouse", "Does"});
    ExpectSameRows(readme, program);
    // Each from the camera the area opened with.
    const Vector lookAt = viewer->CameraLookAt;
    // Together with the look-at point these are the camera values the probes change, saved once
    // before the first of them.
    const float distance = viewer->CameraDistance, yaw = viewer->CameraYaw, pitch = viewer->CameraPitch;
    // Only the camera is put back between probes. Objects that were moved, placed or scaled stay
    // so, which is why the probes read positions and counts afresh.
    for (const MouseRow& probe : probes) {
        // Adds the row's text to every failure inside the probe, which would otherwise not say
        // which README row it belongs to.
        SCOPED_TRACE("the README's mouse row " + Joined({probe.input, probe.does}));
        viewer->CameraLookAt = lookAt;
        viewer->CameraDistance = distance;
        viewer->CameraYaw = yaw;
        viewer->CameraPitch = pitch;
        viewer->CameraOrbit(0, 0);
        probe.probe();
    }
}

}  // namespace
