// The Tile Properties dialog over fixture tiles whose models have or lack the light parts and
// loop animations: the first tile that supports a control fills it, the swatch dialog is
// scripted both ways, and OK, Cancel and Defaults behave as a designer expects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "module/areatile.h"
#include "areaview/dlgtileproperties.h"
#include "areaview/frmproperties.h"
#include "plat/testkit/modalscript.h"
#include "services/helpwindow.h"
#include "services/krtoptions.h"
#include "support/tilemodels.h"
#include "areaview/dlgcolorselection.h"
#include "viewwindowfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Runs the tile dialog over tiles whose three fixture models support different controls, and
// compares the bytes stored in the tiles before and after. The dialog reads the tile list when it
// is constructed, so a test adds its tiles first and only then calls Make to inspect the controls
// or Run to play a user. OK writes one set of values into the tiles, while Cancel leaves them
// alone. Clicks on a colour panel open the swatch dialog inside the running one, and a second
// script answers it.
std::string Loop(const std::string& model, const std::string& name) {
    return "newanim " + name + " " + model + "\n  length 2\n  transtime 0\n  animroot " + model + "\n  node dummy " +
           model + "\n    parent NULL\n  endnode\ndoneanim " + name + " " + model + "\n";
}

// The field order (main lights, source lights, loops) is the order of the braced lists throughout
// the tests, so moving a field would silently change their meaning.
struct Values {
    uint8_t main1, main2, source1, source2, loop1, loop2, loop3;
    bool operator==(const Values&) const = default;
};

// Fills the aggregate by position; the order here must follow the fields of Values.
Values Of(const TAreaTile& tile) {
    return {tile.m_nMainLight1,   tile.m_nMainLight2, tile.m_nSourceLight1, tile.m_nSourceLight2,
            tile.m_nAnimLoop1, tile.m_nAnimLoop2, tile.m_nAnimLoop3};
}

void Set(TAreaTile& tile, const Values& v) {
    tile.m_nMainLight1 = v.main1;
    tile.m_nMainLight2 = v.main2;
    tile.m_nSourceLight1 = v.source1;
    tile.m_nSourceLight2 = v.source2;
    tile.m_nAnimLoop1 = v.loop1;
    tile.m_nAnimLoop2 = v.loop2;
    tile.m_nAnimLoop3 = v.loop3;
}

// Lets a failed comparison print readable values. The casts are needed because a uint8_t would be
// streamed as a character.
std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << int(v.main1) << " " << int(v.main2) << " " << int(v.source1) << " " << int(v.source2) << " / "
               << int(v.loop1) << int(v.loop2) << int(v.loop3);
}

// Writes the three models once for each test and owns the tiles and the dialog. A tile refers to
// its model by name, so one naming a model that was not written stands for a missing model.
class TilePropertiesTest : public krtest::ViewWindowTest {
protected:
    void SetUp() override {
        ViewWindowTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        // Every light part and loop.
        krtest::TileModelOptions full;
        full.tail = Loop("tfull", "AnimLoop01") + Loop("tfull", "AnimLoop02") + Loop("tfull", "AnimLoop03");
        WriteFixture("tfull.mdl", krtest::TileModelText("tfull", full));
        // Main light 2 only, loops 1 and 3.
        krtest::TileModelOptions second;
        second.mainLights = false;
        second.sourceMarkers = false;
        // With the standard main lights switched off, this single node brings main light 2 back
        // without main light 1.
        second.extraNodes = krtest::TileLightNode("tsecondml2", "tsecond", 0, 0, 5);
        second.tail = Loop("tsecond", "AnimLoop01") + Loop("tsecond", "AnimLoop03");
        WriteFixture("tsecond.mdl", krtest::TileModelText("tsecond", second));
        // Nothing to offer.
        krtest::TileModelOptions bare;
        bare.mainLights = false;
        bare.sourceMarkers = false;
        WriteFixture("tbare.mdl", krtest::TileModelText("tbare", bare));
    }
    void TearDown() override {
        tiles.clear();
        ViewWindowTest::TearDown();
    }

    TAreaTile* AddTile(const char* model, const Values& values) {
        auto tile = std::make_unique<TAreaTile>(nullptr);
        std::strncpy(tile->m_sModel, model, TAreaTile::kModelNameLength);
        Set(*tile, values);
        // Ownership is kept apart from the list the dialog sees. The tiles live on the heap, so
        // the raw pointers stay valid when either vector grows.
        owned.push_back(std::move(tile));
        tiles.push_back(owned.back().get());
        return tiles.back();
    }
    // A dialog over the tiles, freed at the end of the test.
    TdlgTileProperties* Make() {
        // The new dialog is constructed before reset frees the previous one, whose pointers are
        // dead afterwards. It receives the address of the list, not a copy.
        dialog.reset(new TdlgTileProperties(nullptr, &tiles));
        return dialog.get();
    }
    // Runs the dialog modally; `act` plays the user.
    int Run(const std::function<void(TdlgTileProperties&, Driver&)>& act) {
        // Makes a dialog of its own, so nothing done to one from an earlier Make carries over.
        // Each act ends with a click that closes the dialog, which lets ShowModal return.
        TdlgTileProperties* dlg = Make();
        plat::testkit::ModalScript script;
        script.Form("TdlgTileProperties", Match::Exact(u"Tile Properties"),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgTileProperties&>(form), d); });
        return dlg->ShowModal();
    }

    // Forms are released through Free, not through a plain delete by the smart pointer.
    struct FreeForm {
        void operator()(TForm* form) const { form->Free(); }
    };
    // Members are destroyed in reverse order, so the dialog goes before the list it points to, and
    // the list before the tiles.
    std::vector<std::unique_ptr<TAreaTile>> owned;
    std::vector<TAreaTile*> tiles;
    std::unique_ptr<TdlgTileProperties, FreeForm> dialog;
};

// Colour of source-light value v: swatch (v / 4) * 8 + v % 4 shows table row 2 v.
int SourceColor(int value) { return krtest::LightSwatchColor(2 * value); }

TEST_F(TilePropertiesTest, TheFirstTileThatSupportsAControlFillsIt) {
    // This model lacks main light 1, the source lights and loop 2, so the 7, 1 and 2 stored here
    // must not appear in the dialog.
    AddTile("tsecond", {7, 8, 1, 2, 1, 0, 0});
    AddTile("tfull", {3, 9, 5, 14, 0, 1, 1});
    TdlgTileProperties* dlg = Make();
    EXPECT_EQ(dlg->Caption(), u"Tile Properties");
    EXPECT_EQ(dlg->xbAnimLoop2->Caption(), u"Animation Loop 2");
    EXPECT_EQ(dlg->pSourceLight1->Hint(), u"Pick a colour|Pick a colour");
    EXPECT_EQ(dlg->bOK->Hint(), u"Keep|Keeps the changes");
    EXPECT_FALSE(dlg->lCustomColor1->Visible());
    EXPECT_FALSE(dlg->pCustomColor2->Visible());

    // Main light 1 and the source lights only from the second tile; main light 2 from the first.
    EXPECT_TRUE(dlg->pMainLight1->Enabled() && dlg->lMainLight1->Enabled());
    EXPECT_EQ(dlg->m_nMainLight1, 3u);
    EXPECT_EQ(dlg->pMainLight1->Color(), krtest::LightSwatchColor(3));
    EXPECT_EQ(dlg->m_nMainLight2, 8u);
    EXPECT_EQ(dlg->pMainLight2->Color(), krtest::LightSwatchColor(8));
    EXPECT_EQ(dlg->m_nSourceLight1, 5u);
    EXPECT_EQ(dlg->pSourceLight1->Color(), SourceColor(5));
    EXPECT_EQ(dlg->m_nSourceLight2, 14u);
    EXPECT_EQ(dlg->pSourceLight2->Color(), SourceColor(14));
    EXPECT_TRUE(dlg->lSourceLight2->Enabled());
    // Loops 1 and 3 from the first tile, loop 2 (which it lacks) from the second.
    EXPECT_TRUE(dlg->xbAnimLoop1->Enabled() && dlg->xbAnimLoop1->Checked());
    EXPECT_TRUE(dlg->xbAnimLoop2->Enabled() && dlg->xbAnimLoop2->Checked());
    EXPECT_TRUE(dlg->xbAnimLoop3->Enabled());
    EXPECT_FALSE(dlg->xbAnimLoop3->Checked());

    // OK writes the dialog's values into both tiles.
    EXPECT_EQ(Run([](TdlgTileProperties& d, Driver& drv) {
                  drv.Screenshot(&d, "tileproperties");
                  drv.Click(d.bOK);
              }),
              mrOk);
    // The result mixes both tiles: main light 2 and loops 1 and 3 come from the first, the rest
    // from the second. Each tile takes the whole set, even values its own model cannot show.
    const Values expected{3, 8, 5, 14, 1, 1, 0};
    EXPECT_EQ(Of(*tiles[0]), expected);
    EXPECT_EQ(Of(*tiles[1]), expected);
}

TEST_F(TilePropertiesTest, MissingOrBareModelsEnableNothingAndOkWritesTheInitialValues) {
    AddTile("tmissing", {4, 5, 6, 7, 1, 1, 1});
    AddTile("tbare", {8, 9, 10, 11, 1, 0, 1});
    TdlgTileProperties* dlg = Make();
    // The list type is spelled out because the panels, labels and check boxes have different
    // pointer types, from which none could be deduced.
    for (TControl* control : std::initializer_list<TControl*>{
             dlg->pMainLight1, dlg->lMainLight1, dlg->pMainLight2, dlg->pSourceLight1, dlg->lSourceLight2,
             dlg->xbAnimLoop1, dlg->xbAnimLoop2, dlg->xbAnimLoop3})
        EXPECT_FALSE(control->Enabled()) << control->Name();
    // OK does not skip disabled controls, so the zeros the dialog started with replace values such
    // as 4, 5, 6, 7.
    EXPECT_EQ(Run([](TdlgTileProperties& d, Driver& drv) { drv.Click(d.bOK); }), mrOk);
    EXPECT_EQ(Of(*tiles[0]), (Values{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Of(*tiles[1]), (Values{0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TilePropertiesTest, ValuesPastTheSwatchesPaintTheFormColour) {
    AddTile("tfull", {200, 31, 16, 15, 0, 0, 0});
    TdlgTileProperties* dlg = Make();
    EXPECT_EQ(dlg->m_nMainLight1, 200u);
    EXPECT_EQ(dlg->pMainLight1->Color(), clBtnFace);
    EXPECT_EQ(dlg->pMainLight2->Color(), krtest::LightSwatchColor(31));
    // Value 16 maps to (16 / 4) * 8 + 0 = 32, one past the last swatch, while 15 maps to 3 * 8 + 3
    // = 27 and still has a colour.
    EXPECT_EQ(dlg->pSourceLight1->Color(), clBtnFace);  // swatch 32 does not exist
    EXPECT_EQ(dlg->pSourceLight2->Color(), SourceColor(15));
}

TEST_F(TilePropertiesTest, SwatchesMapBothWaysAndCancelKeepsTheTiles) {
    AddTile("tfull", {3, 9, 5, 14, 0, 1, 1});
    const Values before = Of(*tiles[0]);
    // The index 0 is a real swatch, so -1 marks that the picker reported no selection.
    int shownSource = -1, shownMain = -1;
    EXPECT_EQ(Run([&](TdlgTileProperties& d, Driver& drv) {
                  // The three answers have to be registered before the clicks below, as each click
                  // returns only when its picker has closed. They are listed in the order of those
                  // clicks: source light 1, main light 1, main light 2.
                  plat::testkit::ModalScript swatches;
                  // Source light 5 opens on swatch 9; picking swatch 10 stores 6.
                  swatches.Form("TdlgColorSelection", Match::Any(), [&](TForm& form, Driver& inner) {
                      auto& picker = static_cast<TdlgColorSelection&>(form);
                      picker.GetIndex(&shownSource);
                      // Source lights use the half-width mode, where only the left four columns
                      // are offered.
                      EXPECT_FALSE(picker.pExtra->Visible());
                      inner.Click(picker.Panels[10]);
                      inner.Click(picker.OKButton);
                  });
                  // Main light 3 opens on swatch 3; a double-click on swatch 20 takes it.
                  swatches.Form("TdlgColorSelection", Match::Any(), [&](TForm& form, Driver& inner) {
                      auto& picker = static_cast<TdlgColorSelection&>(form);
                      picker.GetIndex(&shownMain);
                      inner.DoubleClick(picker.Panels[20]);
                  });
                  // Cancel in the swatches changes nothing.
                  swatches.Form("TdlgColorSelection", Match::Any(), [&](TForm& form, Driver& inner) {
                      auto& picker = static_cast<TdlgColorSelection&>(form);
                      inner.Click(picker.Panels[0]);
                      inner.Click(picker.CancelButton);
                  });
                  drv.Click(d.pSourceLight1);
                  drv.Click(d.pMainLight1);
                  drv.Click(d.pMainLight2);
                  EXPECT_EQ(d.m_nSourceLight1, 6u);
                  EXPECT_EQ(d.pSourceLight1->Color(), SourceColor(6));
                  EXPECT_EQ(d.m_nMainLight1, 20u);
                  EXPECT_EQ(d.pMainLight1->Color(), krtest::LightSwatchColor(20));
                  EXPECT_EQ(d.m_nMainLight2, 9u);
                  // Changes a loop as well, so that Cancel has both lights and loops to throw
                  // away.
                  drv.Click(d.xbAnimLoop1);
                  drv.Click(d.bCancel);
              }),
              mrCancel);
    EXPECT_EQ(shownSource, 9);
    EXPECT_EQ(shownMain, 3);
    EXPECT_EQ(Of(*tiles[0]), before);
}

TEST_F(TilePropertiesTest, DefaultsShowTheStoredValuesAgain) {
    AddTile("tfull", {3, 9, 5, 14, 0, 1, 1});
    EXPECT_EQ(Run([&](TdlgTileProperties& d, Driver& drv) {
                  plat::testkit::ModalScript swatches;
                  swatches.Form("TdlgColorSelection", Match::Any(), [&](TForm& form, Driver& inner) {
                      inner.DoubleClick(static_cast<TdlgColorSelection&>(form).Panels[12]);
                  });
                  drv.Click(d.pMainLight2);
                  drv.Click(d.xbAnimLoop2);
                  // A main light uses the swatch index as its value, without the mapping of the
                  // source lights.
                  EXPECT_EQ(d.m_nMainLight2, 12u);
                  EXPECT_FALSE(d.xbAnimLoop2->Checked());
                  drv.Click(d.bDefaults);
                  // The tile still holds 9, because the dialog writes to its tiles only on OK;
                  // that is what lets Defaults bring the value back.
                  EXPECT_EQ(d.m_nMainLight2, 9u);
                  EXPECT_EQ(d.pMainLight2->Color(), krtest::LightSwatchColor(9));
                  EXPECT_TRUE(d.xbAnimLoop2->Checked());
                  drv.Click(d.bOK);
              }),
              mrOk);
    EXPECT_EQ(Of(*tiles[0]), (Values{3, 9, 5, 14, 0, 1, 1}));
}

TEST_F(TilePropertiesTest, ShowingTheDialogRecreatesTheHelpWindow) {
    TKRTOptions options;
    TKRTOptions* previousOptions = KRTOptions;
    // The global points at a local object for this test and gets its old value back at the end,
    // before the local goes out of scope.
    KRTOptions = &options;
    Application->CreateForm(frmHelp);
    frmHelp->ShowHelp(7974);
    frmHelp->SetTag(99);  // a new window has its own tag
    int tagWhileShown = -1;
    AddTile("tbare", {0, 0, 0, 0, 0, 0, 0});
    Run([&](TdlgTileProperties& d, Driver& drv) {
        // Three outcomes can be told apart: 99 is the old window, -1 is no window, and another tag
        // is a window made anew.
        tagWhileShown = frmHelp != nullptr ? frmHelp->Tag() : -1;
        drv.Click(d.bCancel);
    });
    ASSERT_NE(frmHelp, nullptr);
    EXPECT_NE(tagWhileShown, 99);
    EXPECT_NE(tagWhileShown, -1);
    // The new window must still show the topic the old one had been given.
    EXPECT_EQ(frmHelp->GetHelpStrRef(), 7974);
    frmHelp->Free();
    KRTOptions = previousOptions;
}

TEST_F(TilePropertiesTest, ThePropertiesBaseIsAPlainOkCancelDialog) {
    struct Case {
        bool ok;
        int result;
    };
    for (const Case c : {Case{true, mrOk}, Case{false, mrCancel}}) {
        // The form is freed at the end of each round, so both buttons are tried on a fresh one.
        auto* form = new TfrmProperties(nullptr);
        EXPECT_EQ(form->ClientWidth(), 280);
        EXPECT_EQ(form->ClientHeight(), 376);
        plat::testkit::ModalScript script;
        script.Form("TfrmProperties", Match::Exact(u"Properties"), [&](TForm& f, Driver& d) {
            auto& properties = static_cast<TfrmProperties&>(f);
            d.Click(c.ok ? properties.m_bOK : properties.m_bCancel);
        });
        EXPECT_EQ(form->ShowModal(), c.result);
        form->Free();
    }
}

}  // namespace
