// The item editor's Appearance page over the running main window on the sample module, with the
// real engine: the armour blueprint kr_armour001 on its mannequin gets a robe, another torso and
// a colour picked with the picker (the preview recoloured, Cancel restoring it), and the blade
// kr_blade001 its second colours; with pictures of the page with its 3-D preview and of the colour
// picker, read from the display under Xvfb (ItemEditUnderXvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "item/colorpicker.h"
#include "item/dlgitemedit.h"
#include "item/itemtexts.h"
#include "modulefixture.h"
#include "panels/veyrapanel.h"
#include "plat/testkit/displaygrab.h"
#include "veyra/scene/gob.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ItemEditInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        StartShownWithSampleModule();
    }
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    static CExoString WorkFolder() { return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")); }
    // A blueprint dialog on the sample item, set up as the palette's Edit does.
    TdlgItemEdit* Dialog(const char* resRef) {
        auto* dialog = new TdlgItemEdit(frame, nullptr, nullptr, false);
        CResRef name(resRef);
        EXPECT_TRUE(dialog->CheckResRef(name, true));
        dialog->SetFolder(WorkFolder());
        return dialog;
    }
    // Under X11 the 3-D panel is a native window of its own: the picture is read from the display.
    static void Shoot(TForm& form, Driver& d, const std::string& name) {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const char* folder = std::getenv("KRT_SCREENSHOT_DIR");
        if (!platform || std::string(platform) != "xcb" || !folder) {
            d.Screenshot(&form, name);
            return;
        }
        ASSERT_TRUE(plat::testkit::WaitForExposed(&form));
        for (int i = 0; i < 3; ++i) {
            Application->UserSetActive(true);
            bool done = false;
            if (Application->OnIdle) Application->OnIdle(Application, done);
            d.ProcessMessages();
        }
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(&form);
        ASSERT_GT(image.width, 0);
        EXPECT_TRUE(plat::testkit::SaveImage(image, std::string(folder) + "/ItemEditInFrame." + name + ".png"));
    }
    static int PositionOfRow(TComboBox* combo, intptr_t row) {
        for (int i = 0; i < combo->Items().Count(); ++i)
            if (reinterpret_cast<intptr_t>(combo->Items().Objects(i)) == row) return i;
        return -1;
    }
};

TEST_F(ItemEditInFrame, TheArmourGetsARobeAnotherTorsoAndAPickedColour) {
    TdlgItemEdit* dialog = Dialog("kr_armour001");
    std::vector<uint8_t> shown;
    ModalScript script;
    script.Form("dlgItemEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pgAdvanced, dialog->tsAppearance);
        ASSERT_NE(dialog->FPreview, nullptr);
        EXPECT_STREQ(dialog->FPreview->GetModelName(), "pmh0");
        // The hiding robe on a new mannequin; the torso swapped on it.
        const int robe = PositionOfRow(dialog->cbRobe, 1);
        ASSERT_GT(robe, 0);
        d.Pick(dialog->cbRobe, robe);
        ASSERT_NE(dialog->FRobePreview, nullptr);
        d.Pick(dialog->cbTorso, PositionOfRow(dialog->cbTorso, 2));
        EXPECT_EQ(ItemAnsi(dialog->meArmor2->Text()), "4");
        shown = dialog->FColors;
        d.Click(dialog->bColorChooser);
        EXPECT_EQ(dialog->FColors, shown);
        Shoot(*dialog, d, "armour");
        d.Click(dialog->bCancel);
    });
    script.Form("ColorPicker", Match::Any(), [&](TForm& form, Driver& d) {
        auto& picker = static_cast<TColorPicker&>(form);
        d.Pick(picker.TexLayerList, 2);  // Cloth 1
        d.MouseDown(picker.Image, mbLeft, ssLeft, 2 * 32 + 4, 4 * 32 + 4);
        d.MouseMove(picker.Image, ssLeft, 3 * 32 + 4, 4 * 32 + 4);
        EXPECT_EQ(dialog->FColors[2], 3 + 4 * 16);  // the preview follows the drag
        d.MouseUp(picker.Image, mbLeft, 0, 3 * 32 + 4, 4 * 32 + 4);
        Shoot(form, d, "colorpicker");
        d.Click(picker.m_bCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_FALSE(Application->OnIdle);  // the dialog's close took its idle handler away
    dialog->Free();
    frame->RestoreIdleHandler();
}

// The preview shows the item as the dialog opens, on its first page, before any part is chosen.
TEST_F(ItemEditInFrame, ThePreviewShowsTheItemFromTheStart) {
    TdlgItemEdit* dialog = Dialog("kr_blade001");
    ModalScript script;
    script.Form("dlgItemEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_EQ(dialog->pgAdvanced->ActivePage(), dialog->tsGeneral);
        bool done = false;
        if (Application->OnIdle) Application->OnIdle(Application, done);
        const plat::testkit::Image image = d.Grab(dialog->vpItem);
        std::map<uint32_t, int> colours;
        for (uint32_t pixel : image.pixels) ++colours[pixel & 0xFFFFFFu];
        EXPECT_GT(colours.size(), 1u) << "a black preview";
        d.Click(dialog->bCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    dialog->Free();
}

TEST_F(ItemEditInFrame, TheBladeGetsItsSecondColours) {
    TdlgItemEdit* dialog = Dialog("kr_blade001");
    ModalScript script;
    script.Form("dlgItemEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pgAdvanced, dialog->tsAppearance);
        ASSERT_EQ(dialog->cbWeaponTopColor->Items().Count(), 2);
        // The second colour of every part: the preview is built from w_sblade_b_012 up.
        d.Pick(dialog->cbWeaponTopColor, 1);
        d.Pick(dialog->cbWeaponMiddleColor, 1);
        d.Pick(dialog->cbWeaponBottomColor, 1);
        EXPECT_EQ(dialog->FParts, (std::vector<uint8_t>{12, 12, 12}));
        ASSERT_NE(dialog->FPreview, nullptr);
        EXPECT_STREQ(dialog->FPreview->GetModelName(), "w_sblade_b_012");
        EXPECT_FALSE(dialog->bColorChooser->Visible());
        Shoot(*dialog, d, "blade");
        d.Click(dialog->bCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    dialog->Free();
    frame->RestoreIdleHandler();
}

}  // namespace
