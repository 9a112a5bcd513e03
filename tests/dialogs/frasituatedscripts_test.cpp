// The event-script frame and the trap frame: rows by kind, script sets written and read
// (with the talk-table keys), lazy name lists and their refresh, browse and edit through
// recorders standing for the resource browser and the script editor; the trap list sorted
// by name with its rows, defaults, clearing, enabling, DC entry and the script callbacks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs/frasituatedscripts.h"
#include "dialogs/frmtrap.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "situatedframesfixture.h"

namespace {

using namespace plat::ui;
using krtest::SituatedFramesTest;
using R = TfraSituatedScripts::Row;

// Overrides the two calls through which a row's buttons leave the frame, so no real browser or
// editor opens. Each override logs the call first and then changes the box, which lets a test
// check both which box was handed over and what the frame made of the new text.
class RecordingScripts : public TfraSituatedScripts {
    PLAT_CLASS(RecordingScripts, TfraSituatedScripts)
public:
    explicit RecordingScripts(plat::rtl::TComponent* owner) : TfraSituatedScripts(owner) {}
    std::vector<std::string> calls;
    std::string answer = "s_close";

protected:
    // As the browser does: the chosen name into the box, then a fresh list to the refresh.
    void BrowseScript(TComboBox* box) override {
        // The box's name is logged, so the test can tell that a button passed the box of its own
        // row.
        calls.push_back("browse " + box->Name());
        box->SetText(plat::rtl::ToUString(answer));
        plat::rtl::TStringList names;
        // Four names, one more than the three a box gets when it is entered, so the item count
        // alone tells a refreshed list from a first fill.
        for (const char* n : {"s_close", "s_heart", "s_new", "s_open"}) names.Add(plat::rtl::ToUString(n));
        RefreshScriptLists(names);
    }
    void EditScriptInBox(TComboBox* box) override {
        // The text is taken before it is replaced below; an empty box is logged as "edit " with
        // the space still there.
        calls.push_back("edit " + plat::rtl::ToAnsi(box->Text()));
        box->SetText(u"s_edited");
    }
};

// Replaces only the browse step of the trap frame. The refresh callback goes on to the base class,
// so the list passed to RefreshAllScriptLists can be followed out to the frame's owner.
class RecordingTrap : public TfrmTrap {
    PLAT_CLASS(RecordingTrap, TfrmTrap)
public:
    RecordingTrap(plat::rtl::TComponent* owner, TResRefListCallback refresh) : TfrmTrap(owner, std::move(refresh)) {}
    int browsed = 0;

protected:
    void BrowseScript(TComboBox* box) override {
        ++browsed;
        // The test reads this back as "s_trap": the "!" must be dropped even though the text is
        // set by code and not typed.
        box->SetText(u"s_trap!");
        plat::rtl::TStringList names;
        // A single name, so a box filled earlier with three items visibly shrinks to one.
        names.Add(u"s_trap");
        RefreshAllScriptLists(names);
    }
};

// Binary mode keeps the bytes as written, line ends included. A file that can't be opened gives an
// empty string and no error, so searches for text that must be there fail in that case.
std::string ReadText(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ScriptsFrame : public SituatedFramesTest {};

TEST_F(ScriptsFrame, RowsFollowTheObjectKind) {
    auto* frame = New<TfraSituatedScripts>(Host(), Host(), "fraScripts");
    struct Case {
        int kind;
        bool failToOpen, disturbed, used;
        const char* click;
    };
    // One frame goes through both kinds in turn, so the second pass also shows that rows hidden
    // for kind 0 come back for kind 1 and that the click caption is replaced.
    for (const Case& c : {Case{0, true, false, false, "On Area Transition Click"}, Case{1, false, true, true, "OnClick"}}) {
        frame->SetObjectKind(c.kind);
        EXPECT_TRUE(frame->RowAt(R::kOnClick).panel->Visible());
        EXPECT_EQ(frame->RowAt(R::kOnFailToOpen).panel->Visible(), c.failToOpen);
        EXPECT_EQ(frame->RowAt(R::kOnInvDisturbed).panel->Visible(), c.disturbed);
        EXPECT_EQ(frame->RowAt(R::kOnUsed).panel->Visible(), c.used);
        EXPECT_EQ(Text(frame->RowAt(R::kOnClick).caption->Caption()), c.click);
    }
    // The buttons can also be found by component name, made of "bBrowse" or "bEdit" and the
    // event's name, and must be the same objects the row holds.
    EXPECT_EQ(frame->FindComponent("bBrowseOnClosed"), frame->RowAt(R::kOnClosed).browse);
    EXPECT_EQ(frame->FindComponent("bEditOnHeartbeat"), frame->RowAt(R::kOnHeartbeat).edit);
    EXPECT_EQ(Text(frame->RowAt(R::kOnClosed).caption->Caption()), "On Closed");
}

TEST_F(ScriptsFrame, ASetSavedFromADoorLoadsIntoAPlaceable) {
    auto* doorFrame = New<TfraSituatedScripts>(Host(), Host(), "fraDoor");
    doorFrame->SetObjectKind(0);
    TKRDoor door;
    // The slot number decides the event: slot 7 is the open script and slot 4 the heartbeat, as
    // the saved keys and the loaded boxes below confirm. OnFailToOpen is a field of its own
    // outside the array.
    door.Scripts[7] = CResRef("s_open");
    door.Scripts[4] = CResRef("s_heart");
    door.OnFailToOpen = CResRef("s_fail");
    doorFrame->LoadFromObject(&door);
    const std::string file = temp.PathOf("door.ini");
    doorFrame->SaveScriptSet(file);
    // The same file under two paths: PathOf gives the one the frame takes, HostPathOf the one a
    // standard stream opens.
    const std::string text = ReadText(temp.HostPathOf("door.ini"));
    EXPECT_NE(text.find("OnOpen=s_open"), std::string::npos);
    EXPECT_NE(text.find("OnFailToOpen=s_fail"), std::string::npos);
    EXPECT_NE(text.find("OnClose="), std::string::npos);  // empty boxes are written too
    // Rows that kind 0 hides leave no key behind. The keys to look for are "OnDisturbed" and
    // "OnUse", which differ from the row names kOnInvDisturbed and kOnUsed.
    EXPECT_EQ(text.find("OnDisturbed"), std::string::npos);
    EXPECT_EQ(text.find("OnUse="), std::string::npos);

    auto* frame = New<TfraSituatedScripts>(Host(), Host(), "fraPlaceable");
    frame->SetObjectKind(1);
    TKRPlaceable chest{TKRContainer::kBlueprintForm};
    // These two events have no key in a set saved from a door. Giving them values first shows that
    // loading leaves a box alone when its key is absent, instead of emptying it.
    chest.OnUsed = CResRef("s_keep");
    chest.OnInvDisturbed = CResRef("s_keep2");
    frame->LoadFromObject(&chest);
    ASSERT_TRUE(frame->LoadScriptSet(file));
    EXPECT_EQ(Text(frame->Box(R::kOnOpen)->Text()), "s_open");
    EXPECT_EQ(Text(frame->Box(R::kOnHeartbeat)->Text()), "s_heart");
    EXPECT_EQ(Text(frame->Box(R::kOnUsed)->Text()), "s_keep");
    EXPECT_EQ(Text(frame->Box(R::kOnInvDisturbed)->Text()), "s_keep2");
    EXPECT_EQ(Text(frame->Box(R::kOnFailToOpen)->Text()), "s_fail");  // a hidden row is filled too
    // Loading a set changes only the boxes; the object gets the names when the frame is saved to
    // it.
    frame->SaveToObject(&chest);
    EXPECT_STREQ(chest.Scripts[7].CopyToString().Text(), "s_open");
    EXPECT_FALSE(frame->LoadScriptSet(temp.PathOf("missing.ini")));
}

TEST_F(ScriptsFrame, TheTalkTableKeyOfAnEventStandsForItsKey) {
    temp.WriteFile("alt.ini", "[ResRefs]\r\nHeartbeat Event=s_heart\r\nOnOpen=s_open_with_a_name_too_long\r\n"
                              "garbage line\r\n");
    auto* frame = New<TfraSituatedScripts>(Host(), Host(), "fraScripts");
    // The line without "=" is passed over and does not make the load fail.
    ASSERT_TRUE(frame->LoadScriptSet(temp.PathOf("alt.ini")));
    EXPECT_EQ(Text(frame->Box(R::kOnHeartbeat)->Text()), "s_heart");
    // A resource name holds 16 characters, so "s_open_with_a_name_too_long" is cut after
    // "s_open_with_a_na".
    EXPECT_EQ(Text(frame->Box(R::kOnOpen)->Text()), "s_open_with_a_na");
    // A row filled from a set counts as changed, as if the user had typed it. The closed row had
    // no key in the file and stays unchanged.
    EXPECT_TRUE(frame->RowChanged(R::kOnHeartbeat));
    EXPECT_FALSE(frame->RowChanged(R::kOnClosed));
    // Saving over a file holding both keys updates both lines.
    temp.WriteFile("both.ini", "[ResRefs]\r\nOnHeartbeat=old\r\nHeartbeat Event=old\r\n");
    // The heartbeat box still holds "s_heart" from the load above, and that value must replace
    // "old" under both keys.
    frame->SaveScriptSet(temp.PathOf("both.ini"));
    const std::string text = ReadText(temp.HostPathOf("both.ini"));
    EXPECT_NE(text.find("OnHeartbeat=s_heart"), std::string::npos);
    EXPECT_NE(text.find("Heartbeat Event=s_heart"), std::string::npos);
    temp.WriteFile("empty.ini", "");
    // An empty file that exists loads with success and changes no box, while a missing file
    // returns false.
    EXPECT_TRUE(frame->LoadScriptSet(temp.PathOf("empty.ini")));
    EXPECT_EQ(Text(frame->Box(R::kOnHeartbeat)->Text()), "s_heart");
}

TEST_F(ScriptsFrame, ListsFillWhenEnteredAndRefreshOnlyFilledBoxes) {
    auto* frame = new RecordingScripts(Host());
    frame->SetParent(Host());
    frame->SetAlign(alClient);
    frame->SetObjectKind(0);
    // Opened on a button, not on its first box (which a window opens on), no box is entered yet.
    Host()->SetActiveControl(frame->RowAt(R::kOnHeartbeat).edit);
    Host()->Show();
    for (int row = 0; row < TfraSituatedScripts::kRowCount; ++row) EXPECT_EQ(frame->Box(row)->Items().Count(), 0);
    driver.Focus(frame->Box(R::kOnOpen));
    // Entering a box is what fills its list, and only that box: the closed row has not been
    // entered and still has no items.
    EXPECT_EQ(frame->Box(R::kOnOpen)->Items().Count(), 3);
    EXPECT_EQ(Text(frame->Box(R::kOnOpen)->Items()[0]), "s_close");
    EXPECT_EQ(frame->Box(R::kOnClosed)->Items().Count(), 0);
    // The space and the hyphen are refused as they are typed, so seven keys leave the five letters
    // "sopen".
    driver.Type(frame->Box(R::kOnOpen), u"s op-en");
    EXPECT_EQ(Text(frame->Box(R::kOnOpen)->Text()), "sopen");
    EXPECT_TRUE(frame->RowChanged(R::kOnOpen));

    // A browse puts its name into its box and its list into every filled box.
    driver.Click(frame->RowAt(R::kOnClosed).browse);
    EXPECT_EQ(frame->calls, (std::vector<std::string>{"browse cbOnClosed"}));
    EXPECT_EQ(Text(frame->Box(R::kOnClosed)->Text()), "s_close");
    EXPECT_TRUE(frame->RowChanged(R::kOnClosed));
    // This box was entered before, so its three items become the four new ones. Its typed text
    // must survive the exchange, although "sopen" is not in the new list.
    EXPECT_EQ(frame->Box(R::kOnOpen)->Items().Count(), 4);
    EXPECT_EQ(Text(frame->Box(R::kOnOpen)->Text()), "sopen");
    // The browsed box got its name without ever being entered, so its own list stays empty until
    // then.
    EXPECT_EQ(frame->Box(R::kOnClosed)->Items().Count(), 0);
    driver.Click(frame->RowAt(R::kOnHeartbeat).edit);
    EXPECT_EQ(frame->calls.back(), "edit ");
    EXPECT_EQ(Text(frame->Box(R::kOnHeartbeat)->Text()), "s_edited");

    // Only the changed rows reach the objects.
    TKRDoor a, b;
    // The two doors differ in slot 2 and agree on OnFailToOpen. The frame shows a value the
    // objects share and leaves the box empty where they differ.
    a.Scripts[2] = CResRef("s_death_a");
    b.Scripts[2] = CResRef("s_death_b");
    a.OnFailToOpen = b.OnFailToOpen = CResRef("s_fail");
    auto* multi = new RecordingScripts(Host());
    multi->SetParent(Host());
    multi->SetObjectKind(0);
    multi->AddObject(&a);
    multi->AddObject(&b);
    EXPECT_EQ(Text(multi->Box(R::kOnDeath)->Text()), "");
    EXPECT_EQ(Text(multi->Box(R::kOnFailToOpen)->Text()), "s_fail");
    // No row has changed yet, so nothing may be written. If unchanged rows were applied too, the
    // empty death box would wipe out both doors' different scripts.
    multi->ApplyToObjects();
    EXPECT_STREQ(a.Scripts[2].CopyToString().Text(), "s_death_a");
    multi->SetVisible(true);
    frame->SetVisible(false);
    // The browse marks only the user-defined row, slot 11, as changed, so the next apply puts
    // "s_close" there in both doors and leaves slot 2 out.
    driver.Click(multi->RowAt(R::kOnUserDefined).browse);
    multi->ApplyToObjects();
    for (TKRDoor* d : {&a, &b}) {
        EXPECT_STREQ(d->Scripts[11].CopyToString().Text(), "s_close");
        EXPECT_STRNE(d->Scripts[2].CopyToString().Text(), "s_close");
    }
}

class TrapFrame : public SituatedFramesTest {};

TEST_F(TrapFrame, TrapNamesAreSortedAndCarryTheirRows) {
    std::vector<std::string> refreshed;
    auto* frame = new RecordingTrap(Host(), [&](plat::rtl::TStrings& names) {
        for (int i = 0; i < names.Count(); ++i) refreshed.push_back(Text(names[i]));
    });
    frame->SetParent(Host());
    frame->SetAlign(alClient);
    std::vector<std::pair<std::string, int>> items;
    // Each item carries its table row as a number in its object pointer, so the cast goes through
    // intptr_t before it is narrowed to int. Sorting moves the names, and this number is what
    // still leads back to the row.
    for (int i = 0; i < frame->cbTrapType->Items().Count(); ++i)
        items.emplace_back(Text(frame->cbTrapType->Items()[i]),
                           static_cast<int>(reinterpret_cast<intptr_t>(frame->cbTrapType->Items().GetObject(i))));
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"Alpha Trap", 1}, {"Beta Trap", 3}, {"Mu Trap", 2}, {"Zeta Trap", 0}}));
    // This list is in row order, not in the order of the sorted names: Zeta Trap, row 0, has 15
    // and Beta Trap, row 3, has 0.
    EXPECT_EQ(frame->SetDCs(), (std::vector<int32_t>{15, 20, 18, 0}));

    // The second name in that order, whatever its row.
    frame->SetDefaults();
    // Beta Trap stands second in the sorted list and carries row 3, whose set DC is 0. Both the
    // row and the DC box below follow from that.
    EXPECT_EQ(frame->SelectedTrapType(), 3);
    EXPECT_EQ(Text(frame->eSetDC->Text()), "0");
    EXPECT_TRUE(frame->xbTrapOneShot->Checked());
    // The argument is a row number: row 2 is Mu Trap, so the set DC becomes 18.
    frame->SelectTrapType(2);
    EXPECT_EQ(Text(frame->eSetDC->Text()), "18");
    EXPECT_EQ(Text(frame->eDetectDCMod->Text()), "0");
    EXPECT_EQ(Text(frame->eDisarmDCMod->Text()), "-2");
    // No item carries row 9. The selection is dropped and the DC box emptied, so the 18 of the
    // previous trap does not linger.
    frame->SelectTrapType(9);
    EXPECT_EQ(frame->SelectedTrapType(), -1);
    EXPECT_EQ(Text(frame->eSetDC->Text()), "");

    // Fills the type, the DC boxes and a script box first, so that Clear has something to remove.
    frame->SelectTrapType(0);
    frame->cbOnDisarm->SetText(u"x");
    frame->Clear();
    EXPECT_EQ(frame->cbTrapType->ItemIndex(), -1);
    for (TEdit* e : {frame->eSetDC, frame->eDetectDCMod, frame->eDisarmDCMod}) EXPECT_EQ(Text(e->Text()), "");
    // Cleared does not mean unchecked throughout: detectable and disarmable end up checked, and
    // only the one-shot box, which SetDefaults had checked, is off.
    EXPECT_TRUE(frame->xbTrapDetectable->Checked());
    EXPECT_TRUE(frame->xbTrapDisarmable->Checked());
    EXPECT_FALSE(frame->xbTrapOneShot->Checked());
    EXPECT_EQ(Text(frame->cbOnDisarm->Text()), "");

    // Enabling: the DC controls stay off while their box is unchecked.
    Host()->Show();
    // Clear left this box checked, so one click unchecks it. That disables the DC controls and
    // also sets their number to 0.
    driver.Click(frame->xbTrapDetectable);
    EXPECT_FALSE(frame->eDetectionDC->Enabled());
    EXPECT_FALSE(frame->udDetectionDC->Enabled());
    EXPECT_EQ(Text(frame->eDetectionDC->Text()), "0");
    // Enabling the whole frame still respects each check box: detection stays off because its box
    // is unchecked, while the disarm DC comes on.
    frame->EnableControls(true);
    EXPECT_FALSE(frame->lDetectionDC->Enabled());
    EXPECT_TRUE(frame->eDisarmDC->Enabled());
    EXPECT_TRUE(frame->cbTrapType->Enabled());
    // Disabling goes the other way and overrides the check boxes: the disarm DC goes off although
    // its box is still checked.
    frame->EnableControls(false);
    EXPECT_FALSE(frame->eDisarmDC->Enabled());
    EXPECT_FALSE(frame->bEditOnTrapTriggered->Enabled());
    // The entry steps below need the disarm DC box enabled again.
    frame->EnableControls(true);

    // DC entry: letters go at once, a number is clamped, an empty box takes its own number back.
    driver.Focus(frame->eDisarmDC);
    frame->eDisarmDC->SelectAll();
    // The "a" is refused at once and leaves 300. That is above the limit of 250 but is left alone
    // while typing; Return brings it down.
    driver.Type(frame->eDisarmDC, u"3a00");
    EXPECT_EQ(Text(frame->eDisarmDC->Text()), "300");
    driver.Key(frame->eDisarmDC, VK_RETURN);
    EXPECT_EQ(Text(frame->eDisarmDC->Text()), "250");
    driver.Focus(frame->cbTrapType);
    driver.Focus(frame->eDisarmDC);
    frame->eDisarmDC->SelectAll();
    // Pasting an empty text over the selection empties the box. Leaving it then restores 250, the
    // last number it held, and not 0.
    driver.Paste(frame->eDisarmDC, u"");
    driver.Focus(frame->cbTrapType);
    EXPECT_EQ(Text(frame->eDisarmDC->Text()), "250");

    // The two script boxes: the callback hears each change; a browse refreshes the owner too.
    std::vector<TComboBox*> changed;
    // Set only now, so the text changes made earlier in the test are not in the list.
    frame->SetOnScriptChanged([&](TComboBox* box) { changed.push_back(box); });
    driver.Focus(frame->cbOnDisarm);
    EXPECT_EQ(frame->cbOnDisarm->Items().Count(), 3);
    driver.Type(frame->cbOnDisarm, u"d");
    // One key gives exactly one call. The check stops the test on failure because the next line
    // reads the first element.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], frame->cbOnDisarm);
    driver.Click(frame->bBrowseOnTrapTriggered);
    EXPECT_EQ(frame->browsed, 1);
    // Only the last call is looked at, so the browse may report its box more than once.
    EXPECT_EQ(changed.back(), frame->cbOnTrapTriggered);
    EXPECT_EQ(Text(frame->cbOnTrapTriggered->Text()), "s_trap");
    // The owner's callback receives the very list the browse passed on.
    EXPECT_EQ(refreshed, (std::vector<std::string>{"s_trap"}));
    // The disarm box was entered and goes from three items to one; the triggered box was never
    // entered and keeps an empty list.
    EXPECT_EQ(frame->cbOnDisarm->Items().Count(), 1);
    EXPECT_EQ(frame->cbOnTrapTriggered->Items().Count(), 0);
}

}  // namespace
