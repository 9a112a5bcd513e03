// Edit > Area Properties in the running main window on the sample module: the designer renames
// the open area, picks a lighting scheme, customises its environment and a loading screen, and
// presses OK; the contents tree shows the new name and the module is marked modified.
#include <gtest/gtest.h>

#include <string>

#include "frame/framaininventory.h"
#include "module/area.h"
#include "modulefixture.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/treeview.h"
#include "loadscreen/dlgloadscreen.h"
#include "viewer/dlgareaproperties.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The palette and tree texts are UString; converting them once here lets the checks below compare
// against narrow literals.
std::string Text(const UString& text) { return plat::rtl::ToAnsi(text); }

class AreaPropertiesFrameTest : public krtest::ModuleFrameTest {
protected:
    // Also runs when a test stopped on a fatal assertion, so the frame may not exist yet. Each
    // viewer's flag and the frame's own flag are cleared separately, and both before the base
    // class gets its turn.
    void TearDown() override {
        // Nothing changed is left to ask about at shutdown.
        if (frame != nullptr) {
            for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
            frame->Modified = 0;
        }
        krtest::ModuleFrameTest::TearDown();
    }
};

TEST_F(AreaPropertiesFrameTest, EditAreaPropertiesRenamesTheAreaInTheTree) {
    StartShownWithSampleModule();
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_FALSE(frame->miEditAreaProperties->Enabled()) << "no area is open yet";
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    TfrmViewerArea* viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(frame->miEditAreaProperties->Enabled());
    // Reset after the area has been opened, so a nonzero value at the end comes from the dialog
    // and not from opening the area.
    frame->Modified = 0;

    // All three handlers are registered before Choose, because the menu command runs the dialog to
    // its end before it returns. The two nested dialogs open inside the first handler, from its
    // clicks on bCustomize and bBrowseAreaTransitionBitmap.
    ModalScript script;
    script.Form("TdlgAreaProperties", Match::Exact(u"Area Properties"), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgAreaProperties&>(form);
        d.Paste(dialog.eName, u"Misty Clearing");
        d.SelectTab(dialog.pcAreaProp, dialog.tsVisual);
        TListItems& schemes = dialog.lvLightingSchemes->Items();
        for (int i = 0; i < schemes.Count(); ++i) {
            // The row is looked up by caption, so its place in the list does not matter; the
            // scheme's number, 3, is checked separately after the click.
            if (Text(schemes[i]->Caption()) != "Storm") continue;
            const TRect r = schemes[i]->DisplayRect();
            // Press and release land 4 pixels inside the row's top left corner, as a real click
            // would, so the list's own selection handling has to carry the choice into the
            // dialog's Values.
            d.MouseDown(dialog.lvLightingSchemes, mbLeft, ssLeft, r.Left + 4, r.Top + 4);
            d.MouseUp(dialog.lvLightingSchemes, mbLeft, 0, r.Left + 4, r.Top + 4);
        }
        EXPECT_EQ(dialog.Values.LightingScheme, 3);
        d.Click(dialog.bCustomize);
        d.SelectTab(dialog.pcAreaProp, dialog.tsAreaPropAdv);
        d.Click(dialog.bBrowseAreaTransitionBitmap);
        d.Click(dialog.m_bOK);
    });
    script.Form("TdlgEnvironment", Match::Any(), [&](TForm& form, Driver& d) {
        auto& environment = static_cast<TdlgEnvironment&>(form);
        d.Paste(environment.eRain, u"75");
        d.Click(environment.bOK);
    });
    script.Form("TdlgLoadScreen", Match::Any(), [&](TForm& form, Driver& d) {
        auto& picker = static_cast<TdlgLoadScreen&>(form);
        d.Click(picker.xbRandom);
        ASSERT_GT(picker.lvLoadScreens->Items().Count(), 0);
        // The first row is the screen that the last check expects as LoadScreenID 1.
        EXPECT_TRUE(d.SelectItem(picker.lvLoadScreens->Items()[0]));
        d.Click(picker.bOK);
    });
    driver.Choose(frame->miEditAreaProperties);
    // The expectations inside the handlers count for something only if their forms really opened,
    // which is what this makes sure of.
    script.VerifyAllUsed();

    TTreeNode* node = frame->fraInventory->FindAreaNode(CResRef("kr_clearing"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Text(node->Text()), "Misty Clearing");
    EXPECT_NE(frame->Modified, 0);
    // Read from the viewer's area after OK, so these are the values the dialogs handed over and
    // not what their controls still show.
    const TArea& area = *viewer->GetArea();
    EXPECT_EQ(area.LightingScheme, 3);
    EXPECT_EQ(area.ChanceRain, 75);
    EXPECT_EQ(area.LoadScreenID, 1);
}

}  // namespace
