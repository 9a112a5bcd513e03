// The area view's windows on the sample game: the Tile Properties dialog over tiles of the
// tsample tileset (the road crossing offers every light and loop, the grass tile its loops, the
// rock tile its flames) with the sample's light colours and texts, and the Area Statistics line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "exobase/tlktable.h"
#include "module/areatile.h"
#include "areaview/dlgsystemusage.h"
#include "areaview/dlgtileproperties.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "support/samplebridgefixture.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "areaview/dlgcolorselection.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

class SampleWindowsTest : public krtest::SampleBridgeTest {
protected:
    void SetUp() override {
        SampleBridgeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tlk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
        g_pTlkTable = &tlk;
    }
    void FreeUsers() override {
        List<Gob*>& objects = GobRegistry::Objects();
        while (objects.count > 0) delete objects[objects.count - 1];
    }
    void TearDown() override {
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
        SampleBridgeTest::TearDown();
    }
    TAreaTile* AddTile(const char* model, uint8_t main1, uint8_t source1, uint8_t loop2) {
        auto tile = std::make_unique<TAreaTile>(nullptr);
        std::strncpy(tile->m_sModel, model, TAreaTile::kModelNameLength);
        tile->m_nMainLight1 = main1;
        tile->m_nSourceLight1 = source1;
        tile->m_nSourceLight2 = source1;
        tile->m_nAnimLoop2 = loop2;
        owned.push_back(std::move(tile));
        tiles.push_back(owned.back().get());
        return tiles.back();
    }

    CTlkTable tlk;
    Driver driver;
    std::vector<std::unique_ptr<TAreaTile>> owned;
    std::vector<TAreaTile*> tiles;
};

TEST_F(SampleWindowsTest, TilePropertiesOverTheSampleTiles) {
    AddTile("tsm_r", 4, 2, 0);      // lights and flames, no loops
    AddTile("tsm_roadc", 12, 9, 1);  // everything
    AddTile("tsm_g", 6, 0, 0);      // lights and loops, no flames
    auto* dlg = new TdlgTileProperties(nullptr, &tiles);
    plat::testkit::ModalScript script;
    script.Form("TdlgTileProperties", Match::Exact(u"Tile Properties"), [&](TForm& form, Driver& d) {
        auto& properties = static_cast<TdlgTileProperties&>(form);
        EXPECT_EQ(properties.lSourceLight1->Caption(), u"Source Light 1");
        // Lights from the rock tile, which comes first; the loops from the road crossing.
        EXPECT_EQ(properties.m_nMainLight1, 4u);
        EXPECT_EQ(properties.pMainLight1->Color(), 0x0000FF);  // "Red" is the fifth row
        EXPECT_EQ(properties.m_nSourceLight1, 2u);
        EXPECT_TRUE(properties.pSourceLight2->Enabled());
        EXPECT_TRUE(properties.xbAnimLoop2->Enabled() && properties.xbAnimLoop2->Checked());
        EXPECT_TRUE(properties.xbAnimLoop3->Enabled());
        d.Screenshot(&properties, "sample");
        d.Click(properties.bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    for (TAreaTile* tile : tiles) {
        EXPECT_EQ(tile->m_nMainLight1, 4);
        EXPECT_EQ(tile->m_nAnimLoop2, 1);
    }
}

TEST_F(SampleWindowsTest, SwatchesOfTheSampleTables) {
    auto* dlg = new TdlgColorSelection(nullptr);
    EXPECT_EQ(dlg->Caption(), u"Change Color");  // a window title carries no ellipsis
    dlg->SetMode(TdlgColorSelection::kMainLightColors);
    EXPECT_EQ(dlg->Panels[5]->Color(), 255 + 127 * 256);  // "Orange": 1.0, 0.5, 0.0
    EXPECT_EQ(dlg->Panels[5]->Hint(), u"255, 127, 0|");
    dlg->SetMode(TdlgColorSelection::kTileColors);
    EXPECT_EQ(dlg->Panels[31]->Color(), 25 + 25 * 256 + 25 * 65536);  // "Soot": 0.1 each
    dlg->Free();
}

TEST_F(SampleWindowsTest, AreaStatisticsUsesTheSampleTexts) {
    auto* dlg = new TdlgSystemUsage(nullptr);
    dlg->ShowUsage();
    EXPECT_EQ(dlg->Caption(), u"Area Statistics");
    EXPECT_EQ(dlg->lTexture->Caption(), u"Textures:");
    EXPECT_EQ(dlg->lModelSize->Caption(), u"0 KB");
    dlg->Free();
}

}  // namespace
