// The blueprint chooser over palette trees from a recording host, and the type
// selector's geometry and selection.
#include <gtest/gtest.h>

#include "build/resourceselection.h"
#include "build/restypeselector.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "recordinghost.h"
#include "resourcefixture.h"

namespace {

using namespace plat::ui;
using namespace krtest;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;

// The talk table supplies the captions the tests compare; with these entries the radio button for
// type 2025 comes out with an empty caption.
class ResourceChoosersTest : public krtest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        OpenTalkTable({{7889, "Open Resource"}, {5197, "OK"}, {67, "Cancel"}, {5835, "Standard"}, {6593, "Custom"},
                       {7241, "Creature"}, {62019, "Door"}, {6591, "Placeable"}, {67685, "Stores"}});
    }
    krtest::RecordingBuildHost host;
};

TEST_F(ResourceChoosersTest, TypeSelectorRowsAndSelection) {
    auto* dlg = Create<TdlgResTypeSelector>(nullptr);
    EXPECT_EQ(ToAnsi(dlg->Caption()), "Open Resource");
    EXPECT_EQ(dlg->SelectType(2027), -1);  // nothing offered, nothing checked
    struct Case {
        uint16_t type;
        int clientHeight;
        int top;
        std::string caption;
    };
    // Each type adds a row of 25 pixels: button i sits at 25 * (i + 1) and the client height is 66
    // + 25 * (i + 1), so the third gives 75 and 141.
    const Case cases[] = {{2027, 91, 25, "Creature"}, {2042, 116, 50, "Door"}, {2044, 141, 75, "Placeable"}, {2025, 166, 100, ""}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        dlg->AddType(c.type);
        EXPECT_EQ(dlg->ClientHeight(), c.clientHeight);
        ASSERT_EQ(dlg->Entries().size(), i + 1);
        // New buttons go to the end, so the entries keep the order in which the types were offered
        // and IndexOfType equals the loop index.
        TRadioButton* radio = dlg->Entries().back().Radio;
        EXPECT_EQ(radio->Top(), c.top);
        EXPECT_EQ(radio->Left(), 10);
        // A margin of 10 pixels on either side of the panel.
        EXPECT_EQ(radio->Width(), dlg->pRadioButtons->Width() - 20);
        EXPECT_EQ(ToAnsi(radio->Caption()), c.caption);
        EXPECT_EQ(dlg->IndexOfType(c.type), static_cast<int>(i));
    }
    dlg->AddType(2027);  // offered already: nothing changes
    EXPECT_EQ(dlg->Entries().size(), 4u);
    EXPECT_EQ(dlg->ClientHeight(), 166);
    EXPECT_EQ(dlg->IndexOfType(2035), -1);

    // Adding types checks none of them; there is no default selection.
    EXPECT_EQ(dlg->GetSelectedType(), -1);
    EXPECT_EQ(dlg->SelectType(2042), 2042);
    EXPECT_EQ(dlg->GetSelectedType(), 2042);
    // SelectType returns the type selected afterwards and not the one asked for, so a caller can
    // tell from the result whether the request took effect.
    EXPECT_EQ(dlg->SelectType(2035), 2042);  // not offered: the current selection
    EXPECT_EQ(dlg->SelectType(2044), 2044);
    EXPECT_FALSE(dlg->Entries()[1].Radio->Checked());

    // A double-click on a radio button presses OK.
    plat::testkit::ModalScript script;
    script.Form("TdlgResTypeSelector", Match::Any(), [](TForm& form, Driver& drv) {
        auto& selector = static_cast<TdlgResTypeSelector&>(form);
        // Type 2044 is still selected from above, so the final 2027 shows that this click took
        // effect before the double-click closed the dialog.
        drv.Click(selector.Entries()[0].Radio);
        drv.DoubleClick(selector.Entries()[0].Radio);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->GetSelectedType(), 2027);
    dlg->Free();
}

TEST_F(ResourceChoosersTest, BlueprintChooserOverThePaletteTrees) {
    // The tree nodes point straight at these records, so they must outlive the dialog.
    PaletteData wolf{2027, CResRef("KR_Wolf")}, bear{2027, CResRef("kr_bear")}, shop{2051, CResRef("kr_Shop")};
    // The key is the type and whether the palette is the custom one. An entry with a null record
    // is a category, and one with a record is a blueprint that can be chosen. Type 2051 gets no
    // custom palette.
    host.palettes[{2027, false}] = {{0, "Animals", nullptr}, {1, "Wolf", &wolf}};
    host.palettes[{2027, true}] = {{0, "Mine", nullptr}, {1, "Bear", &bear}};
    host.palettes[{2051, false}] = {{0, "Shops", nullptr}, {1, "Shop", &shop}};

    auto* dlg = Create<TdlgResourceSelection>(nullptr);
    EXPECT_EQ(dlg->GetSelectedType(), 0xFFFF);
    EXPECT_EQ(dlg->pcMain->ActivePage(), dlg->tsStandard);
    EXPECT_FALSE(dlg->bOk->Enabled());
    // The nine buttons in tool-bar order.
    ASSERT_EQ(dlg->tbPaletteSwitcher->ButtonCount(), 9);
    EXPECT_EQ(dlg->tbPaletteSwitcher->Buttons(4), dlg->tbStores);
    EXPECT_EQ(dlg->tbPaletteSwitcher->Buttons(6), dlg->tbSounds);

    // An unknown type is turned down before the host is asked: the call log stays empty and the
    // selected type stays at 0xFFFF, the value for none.
    dlg->ShowObjectType(1234, false);  // no palette: empty trees
    EXPECT_EQ(dlg->GetSelectedType(), 0xFFFF);
    EXPECT_EQ(dlg->tvStandard->Items().Count(), 0);
    EXPECT_TRUE(host.calls.empty());

    dlg->ShowObjectType(2027, true);
    EXPECT_FALSE(dlg->pTop->Visible());
    EXPECT_EQ(dlg->GetSelectedType(), 2027);
    // Both palettes are fetched at once, standard first, and not when their page is opened.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"palette 2027 standard", "palette 2027 custom"}));
    ASSERT_EQ(dlg->tvStandard->Items().Count(), 2);
    EXPECT_EQ(dlg->tvStandard->Items().Item(1)->Data(), &wolf);  // the palette's own record

    plat::testkit::ModalScript script;
    script.Form("TdlgResourceSelection", Match::Any(), [&](TForm&, Driver& drv) {
        drv.SelectNode(dlg->tvStandard->Items().Item(0));  // a category
        EXPECT_FALSE(dlg->bOk->Enabled());
        EXPECT_EQ(ToAnsi(plat::rtl::ToUString(dlg->GetSelected().Text())), "");
        drv.DoubleClick(dlg->tvStandard);  // stays open on a category
        drv.SelectNode(dlg->tvStandard->Items().Item(1));
        EXPECT_TRUE(dlg->bOk->Enabled());
        EXPECT_STREQ(dlg->GetSelected().Text(), "KR_Wolf");
        // The OK button and GetSelected follow the active page, so the wolf chosen on the other
        // page no longer counts.
        drv.SelectTab(dlg->pcMain, dlg->tsCustom);  // nothing selected on this page
        EXPECT_FALSE(dlg->bOk->Enabled());
        EXPECT_STREQ(dlg->GetSelected().Text(), "");
        // The bear's node lies under this category. Toggling would close a category that is
        // already open, hence the check.
        if (!dlg->tvCustom->Items().Item(0)->Expanded()) drv.ToggleNode(dlg->tvCustom->Items().Item(0));
        drv.SelectNode(dlg->tvCustom->Items().Item(1));
        EXPECT_TRUE(dlg->bOk->Enabled());
        drv.DoubleClick(dlg->tvCustom);
    });
    // ShowObjectType hid this panel when called with true; the second run below expects it to stay
    // visible.
    dlg->pTop->SetVisible(true);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    // The choice can still be read after the dialog has closed, until Free.
    EXPECT_STREQ(dlg->GetSelected().Text(), "kr_bear");

    // A tool button shows its kind's palettes and stays the only one down.
    plat::testkit::ModalScript again;
    again.Form("TdlgResourceSelection", Match::Any(), [&](TForm&, Driver& drv) {
        drv.Click(dlg->tbCreatures);
        drv.Click(dlg->tbStores);
        EXPECT_TRUE(dlg->tbStores->Down());
        EXPECT_FALSE(dlg->tbCreatures->Down());
        EXPECT_EQ(dlg->GetSelectedType(), 2051);
        EXPECT_TRUE(dlg->pTop->Visible());
        // The bear from type 2027 must be gone: the trees are emptied even where the new type has
        // no palette to fill them.
        EXPECT_EQ(dlg->tvCustom->Items().Count(), 0);
        drv.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->DisableAllTypes();
    EXPECT_FALSE(dlg->tbSounds->Enabled());
    // Enabling works on one type at a time, so after DisableAllTypes the door button stays
    // disabled.
    dlg->EnableObjectType(2035, true);
    dlg->EnableObjectType(1234, true);  // no button: ignored
    EXPECT_TRUE(dlg->tbSounds->Enabled());
    EXPECT_FALSE(dlg->tbDoors->Enabled());
    dlg->Free();
}

// Without a main window every palette is empty.
TEST_F(ResourceChoosersTest, WithoutAHostThePalettesAreEmpty) {
    BuildHost* saved = g_pBuildHost;
    g_pBuildHost = nullptr;
    auto* dlg = Create<TdlgResourceSelection>(nullptr);
    dlg->ShowObjectType(2027, false);
    // Type 2027 is known, so it is taken as the selected type even though no host supplies its
    // palettes; the unknown 1234 above was not.
    EXPECT_EQ(dlg->GetSelectedType(), 2027);
    EXPECT_EQ(dlg->tvStandard->Items().Count(), 0);
    EXPECT_EQ(dlg->tvCustom->Items().Count(), 0);
    EXPECT_FALSE(dlg->bOk->Enabled());
    dlg->Free();
    g_pBuildHost = saved;
}

}  // namespace
