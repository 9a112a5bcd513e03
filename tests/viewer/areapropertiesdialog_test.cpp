// The Area Properties command of the area view driven as a designer does on the sample area:
// OK, Cancel and Apply with the viewer's commit, Customize Environment with its preview, and
// the loading-screen picker; and pictures of every page and of both sub-dialogs
// (AreaPropertiesDialogsUnderXvfb saves them from real windows).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "module/area.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "services/tlkstrings.h"
#include "build/resopen.h"
#include "dialogs/dlgvartable.h"
#include "module/scriptvariables.h"
#include "loadscreen/dlgloadscreen.h"
#include "viewer/dlgareaproperties.h"
#include "viewerfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string AnsiText(const UString& text) { return plat::rtl::ToAnsi(text); }

// Reads the name from the area itself, not from the dialog, so a test can tell a committed name
// from a typed one. Text() can be null, and a std::string must not be built from null, so that
// case becomes "".
std::string AreaName(const TArea& area) {
    CExoString text;
    area.Name.GetText(0, text, 0);
    return text.Text() ? text.Text() : "";
}

// Compares the whole recorded line, arguments included: a rename to another name does not count as
// the same call.
bool Called(const krtest::RecordingFrameLink& frame, const std::string& call) {
    return std::find(frame.calls.begin(), frame.calls.end(), call) != frame.calls.end();
}

// Presses the mouse on the scheme item of that caption, as a designer picks a scheme.
void PickScheme(Driver& d, TdlgAreaProperties& dialog, const std::string& caption) {
    TListItems& items = dialog.lvLightingSchemes->Items();
    // Looks the item up by its caption, because the list is sorted by text and an item's position
    // is not its scheme row.
    for (int i = 0; i < items.Count(); ++i) {
        if (AnsiText(items[i]->Caption()) != caption) continue;
        const TRect r = items[i]->DisplayRect();
        // It has to be a press: the dialog picks a scheme on mouse down, while a mere selection
        // leaves the values alone. Four pixels in from the corner keeps the point inside the item.
        d.MouseDown(dialog.lvLightingSchemes, mbLeft, ssLeft, r.Left + 4, r.Top + 4);
        d.MouseUp(dialog.lvLightingSchemes, mbLeft, 0, r.Left + 4, r.Top + 4);
        return;
    }
    // This failure does not stop the test, so the steps after it still run with the old scheme.
    ADD_FAILURE() << "no scheme " << caption;
}

// The Data pointer of an item holds the row number itself, not an address, hence the cast to an
// integer. Returns null when the row is not listed, for example because the filter left it out.
TListItem* ItemOfRow(TListView* list, int32_t row) {
    for (int i = 0; i < list->Items().Count(); ++i)
        if (reinterpret_cast<intptr_t>(list->Items()[i]->Data()) == row) return list->Items()[i];
    return nullptr;
}

class AreaPropertiesDialogTest : public krtest::ViewerTest {
protected:
    // A failed ASSERT here leaves only Run; the test body continues after the call.
    void Run() {
        ASSERT_NE(frame.items.miEditAreaProperties, nullptr);
        ASSERT_TRUE(frame.items.miEditAreaProperties->Enabled()) << "bound by AttachFrame";
        // The dialog is modal and runs inside this click, so the script's handlers must be
        // registered before Run. When the click returns, the dialog has closed and the area can be
        // checked.
        frame.items.miEditAreaProperties->Click();
    }
};

TEST_F(AreaPropertiesDialogTest, ApplyCommitsAtOnceAndOkRenamesTheTreeEntry) {
    OpenArea("kr_clearing");
    // Drops the calls recorded while the area was opened, so the count at the end covers the
    // dialog's commits alone.
    frame.calls.clear();
    // A reference to the viewer's own area, so the handler can watch it change while the dialog is
    // still open.
    TArea& area = *viewer->Area;
    ModalScript script;
    script.Form("TdlgAreaProperties", Match::Exact(u"Area Properties"), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgAreaProperties&>(form);
        EXPECT_TRUE(dialog.bApply->Visible()) << "the viewer's dialog has Apply";
        // The resref and the tileset of an area that is already open are shown but cannot be
        // edited.
        EXPECT_FALSE(dialog.eResRef->Enabled());
        EXPECT_FALSE(dialog.cbTileSet->Enabled());
        d.Paste(dialog.eName, u"Sunny Clearing");
        d.SelectTab(dialog.pcAreaProp, dialog.tsVisual);
        PickScheme(d, dialog, "Always light");
        // The TdlgEnvironment handler below runs within this click, so the next expectations
        // already see what it did.
        d.Click(dialog.bCustomize);
        // The sub-dialog's Apply previewed row 1's light on the area itself.
        EXPECT_EQ(area.SunAmbientColor, 128u * 0x010101u);
        EXPECT_EQ(AreaName(area), "Sample Clearing") << "the preview writes only the environment";
        d.Click(dialog.bApply);
        // The name reaches the area while the dialog is still open; before Apply it was still
        // "Sample Clearing".
        EXPECT_EQ(AreaName(area), "Sunny Clearing");
        EXPECT_TRUE(Called(frame, "RenameAreaNode kr_clearing Sunny Clearing"));
        EXPECT_FALSE(dialog.Values.SchemeChanged) << "Apply clears the flag";
        d.Click(dialog.m_bOK);
    });
    script.Form("TdlgEnvironment", Match::Any(), [&](TForm& form, Driver& d) {
        auto& environment = static_cast<TdlgEnvironment&>(form);
        EXPECT_TRUE(environment.rbAlwaysDay->Checked());
        d.Click(environment.bApply);
        // Cancel closes the sub-dialog without taking back the light that its Apply has put on the
        // area.
        d.Click(environment.bCancel);
    });
    Run();
    script.VerifyAllUsed();
    // "Always light" is row 1 of the schemes: no cycle and no night, which the viewer's own
    // DayNight follows with 1.
    EXPECT_EQ(area.LightingScheme, 1);
    EXPECT_EQ(area.DayNightCycle, 0);
    EXPECT_EQ(viewer->DayNight, 1);
    EXPECT_TRUE(viewer->AreaModified);
    // Two commits, by Apply and then by OK, still leave this at 1, while the rename is recorded
    // both times.
    EXPECT_EQ(frame.moduleModified, 1);
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "RenameAreaNode kr_clearing Sunny Clearing"), 2)
        << "Apply and OK";
}

TEST_F(AreaPropertiesDialogTest, CancelLeavesTheAreaButNotThePreview) {
    OpenArea("kr_clearing");
    TArea& area = *viewer->Area;
    // Kept as a copy, since the reference would show the value after the dialog and not the one
    // before it.
    const uint8_t scheme = area.LightingScheme;
    // Starts from false, so that a true at the end could only come from this run.
    viewer->AreaModified = false;
    ModalScript script;
    script.Form("TdlgAreaProperties", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgAreaProperties&>(form);
        d.Paste(dialog.eName, u"Forgotten");
        d.SelectTab(dialog.pcAreaProp, dialog.tsVisual);
        PickScheme(d, dialog, "Always dark");
        d.Click(dialog.bCustomize);
        d.Click(dialog.m_bCancel);
    });
    script.Form("TdlgEnvironment", Match::Any(), [&](TForm& form, Driver& d) {
        auto& environment = static_cast<TdlgEnvironment&>(form);
        EXPECT_TRUE(environment.rbAlwaysNight->Checked());
        // With Always Night chosen the sun's colours have no use, so their panel is disabled.
        EXPECT_FALSE(environment.pSunAmbientColor->Enabled());
        d.Click(environment.bOK);
    });
    Run();
    script.VerifyAllUsed();
    EXPECT_EQ(AreaName(area), "Sample Clearing");
    // The preview writes only the environment; the scheme number goes to the area with a commit,
    // which Cancel leaves out.
    EXPECT_EQ(area.LightingScheme, scheme);
    EXPECT_EQ(area.IsNight, 1) << "the environment OK previewed row 2 on the area";
    EXPECT_FALSE(viewer->AreaModified);
    EXPECT_FALSE(Called(frame, "RenameAreaNode kr_clearing Forgotten"));
}

TEST_F(AreaPropertiesDialogTest, ThePickerTakesADoubleClickAndTheRandomBox) {
    OpenArea("kr_clearing");
    ModalScript script;
    script.Form("TdlgAreaProperties", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgAreaProperties&>(form);
        d.SelectTab(dialog.pcAreaProp, dialog.tsAreaPropAdv);
        // Each browse click opens a picker of the same class. The two handlers below serve them in
        // the order they were registered: the first picks row 2, the second goes back to random.
        d.Click(dialog.bBrowseAreaTransitionBitmap);
        // The picker's result goes into the dialog's working values as soon as it closes, before
        // the dialog's own OK.
        EXPECT_EQ(dialog.Values.LoadScreenID, 2);
        EXPECT_EQ(AnsiText(dialog.eLoadScreen->Text()), "Hills");
        d.Click(dialog.bBrowseAreaTransitionBitmap);
        EXPECT_EQ(dialog.Values.LoadScreenID, 0);
        EXPECT_EQ(AnsiText(dialog.eLoadScreen->Text()), "Random Loading Screen");
        d.Click(dialog.m_bOK);
    });
    script.Form("TdlgLoadScreen", Match::Any(), [&](TForm& form, Driver& d) {
        auto& picker = static_cast<TdlgLoadScreen&>(form);
        EXPECT_TRUE(picker.xbFilterTileSet->Checked()) << "filtered by the area's tileset";
        // Of the sample's loading screens, only rows 1 and 2 belong to this tileset and have a
        // thumbnail of the right width.
        EXPECT_EQ(picker.lvLoadScreens->Items().Count(), 2);
        // The sample area's loading screen is row 0, the random one.
        EXPECT_TRUE(picker.xbRandom->Checked());
        EXPECT_FALSE(picker.lvLoadScreens->Enabled());
        // Unticking Random enables the list, which the double-clicks below need.
        d.Click(picker.xbRandom);
        // A double-click with nothing selected does nothing.
        d.DoubleClick(picker.lvLoadScreens);
        EXPECT_TRUE(picker.Visible());
        TListItem* hills = ItemOfRow(picker.lvLoadScreens, 2);
        ASSERT_NE(hills, nullptr);
        EXPECT_TRUE(d.SelectItem(hills));
        // With an item selected, the double-click accepts it and closes the picker, so this
        // handler presses no OK.
        d.DoubleClick(picker.lvLoadScreens);
    });
    script.Form("TdlgLoadScreen", Match::Any(), [&](TForm& form, Driver& d) {
        auto& picker = static_cast<TdlgLoadScreen&>(form);
        // The second picker opens on the row held in the dialog's values, although the area still
        // has 0.
        EXPECT_EQ(picker.CurrentRow(), 2);
        // Random wins over the row selected in the list: the result is 0, not 2.
        d.Click(picker.xbRandom);
        EXPECT_FALSE(picker.lvLoadScreens->Enabled());
        d.Click(picker.bOK);
    });
    Run();
    script.VerifyAllUsed();
    EXPECT_EQ(viewer->Area->LoadScreenID, 0);
}

TEST_F(AreaPropertiesDialogTest, ScriptRowsBrowseTheRowOfTheFocusedButton) {
    OpenArea("kr_clearing");
    ModalScript script;
    script.Form("TdlgAreaProperties", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgAreaProperties&>(form);
        d.SelectTab(dialog.pcAreaProp, dialog.tsAreaPropScript);
        EXPECT_EQ(dialog.cbOnExit->Items().Count(), 0) << "filled on first entry only";
        // Entering a script combo is what fills its list; the combos not yet entered stay empty.
        d.Focus(dialog.cbOnExit);
        EXPECT_GT(dialog.cbOnExit->Items().Count(), 0);
        // Without a focused button of a row, the action does nothing.
        dialog.actBrowseResourceExecute(nullptr);
        // The action finds its row through the focused button, so the focus is set before the
        // click.
        d.Focus(dialog.bBrowseOnHeartbeat);
        d.Click(dialog.bBrowseOnHeartbeat);
        EXPECT_EQ(AnsiText(dialog.cbOnHeartbeat->Text()), "mod_heartbeat");
        EXPECT_GT(dialog.cbOnExit->Items().Count(), 0) << "a filled list is refreshed";
        EXPECT_EQ(dialog.cbOnEnter->Items().Count(), 0) << "an empty one stays empty";
        // The variables dialog edits the dialog's own copy.
        d.SelectTab(dialog.pcAreaProp, dialog.tsAreaPropAdv);
        d.Click(dialog.bVariablesEdit);
        d.Click(dialog.m_bOK);
    });
    script.Form("TdlgResOpen", Match::Any(), [&](TForm& form, Driver& d) {
        auto& browser = static_cast<TdlgResOpen&>(form);
        // Sets the result directly instead of choosing it from the browser's list; OK then hands
        // it to the row that asked.
        browser.SetResRef(CExoString("mod_heartbeat"));
        d.Click(browser.bOK);
    });
    script.Form("TdlgVarTable", Match::Any(), [&](TForm& form, Driver& d) {
        auto& variables = static_cast<TdlgVarTable&>(form);
        d.Paste(variables.eName, u"kr_visits");
        d.Paste(variables.eValue, u"3");
        // Add turns the typed name and value into a variable of the table; OK then returns the
        // table to the area dialog.
        d.Click(variables.bAdd);
        d.Click(variables.bOK);
    });
    Run();
    script.VerifyAllUsed();
    EXPECT_EQ(AnsiText(plat::rtl::ToUString(viewer->Area->OnHeartbeat.CopyToString().Text())), "mod_heartbeat");
    // Fatal, because the loop below goes through this pointer.
    ASSERT_NE(viewer->InstanceFile->Variables, nullptr);
    bool found = false;
    // Looks through the whole list, so the order and any other variables do not matter. A null
    // name counts as empty.
    for (TKRScriptVariable* variable : viewer->InstanceFile->Variables->GetList())
        found = found || AnsiText(plat::rtl::ToUString(variable->Name.Text() ? variable->Name.Text() : "")) == "kr_visits";
    EXPECT_TRUE(found) << "OK replaced the instance file's variables";
}

// Pictures for a person to look at; under Xvfb from real windows.
TEST_F(AreaPropertiesDialogTest, ScreensOfEveryPage) {
    OpenArea("kr_clearing");
    ModalScript script;
    script.Form("TdlgAreaProperties", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgAreaProperties&>(form);
        const std::pair<TTabSheet*, const char*> pages[] = {
            {dialog.tsAreaPropBasic, "basic"}, {dialog.tsVisual, "visual"},     {dialog.tsAudio, "audio"},
            {dialog.tsAreaPropScript, "events"}, {dialog.tsAreaPropAdv, "advanced"}, {dialog.tsAreaComments, "comments"},
        };
        for (const auto& [page, name] : pages) {
            d.SelectTab(dialog.pcAreaProp, page);
            d.Screenshot(&dialog, name);
        }
        d.SelectTab(dialog.pcAreaProp, dialog.tsVisual);
        // The loop ended on the comments page, so the page with this button is selected again
        // before the click.
        d.Click(dialog.bCustomize);
        d.SelectTab(dialog.pcAreaProp, dialog.tsAreaPropAdv);
        d.Click(dialog.bBrowseAreaTransitionBitmap);
        d.Click(dialog.m_bCancel);
    });
    script.Form("TdlgEnvironment", Match::Any(), [&](TForm& form, Driver& d) {
        d.Screenshot(static_cast<TWinControl*>(&form), "environment");
        d.Click(static_cast<TdlgEnvironment&>(form).bCancel);
    });
    script.Form("TdlgLoadScreen", Match::Any(), [&](TForm& form, Driver& d) {
        auto& picker = static_cast<TdlgLoadScreen&>(form);
        // The sample area uses the random screen, so the list is disabled until this box is
        // unticked.
        d.Click(picker.xbRandom);
        // If row 1 is not listed, the picture is taken without a selection and the test goes on.
        if (TListItem* meadow = ItemOfRow(picker.lvLoadScreens, 1)) d.SelectItem(meadow);
        d.Screenshot(&picker, "loadscreen");
        d.Click(picker.bCancel);
    });
    Run();
    script.VerifyAllUsed();
}

}  // namespace
