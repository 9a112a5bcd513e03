// Layered textures coloured from a master palette whose rows the tests choose,
// and drawn through the engine bridge's palettes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "exobase/exoresman.h"
#include "plat/rtl/streams.h"
#include "plat/testkit/modalscript.h"
#include "servicesfixture.h"
#include "services/layeredimages.h"
#include "services/pictures.h"
#include "support/mediabuilders.h"
#include "support/palettebuilders.h"
#include "support/tlkwriter.h"
#include "veyra/render/texture.h"
#include "veyra/render/veyrainterface.h"

namespace {

using plat::rtl::TMemoryStream;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using Bytes = std::vector<uint8_t>;

// Every entry its own colour: red and green the row, blue the shade.
support::Rgba Distinct(int row, int shade) {
    // The row is split over two bytes so that rows past 255 stay distinct: row 823 = 3 * 256 + 55
    // gives red 55 and green 3. Alpha is the same for all entries.
    return {static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8), static_cast<uint8_t>(shade), 0xA0};
}

// Leather 1, leather 2, cloth 1, cloth 2, metal 1, metal 2.
const uint8_t kColours[kItemColourCount] = {11, 22, 33, 44, 55, 66};

class LayeredImagesTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        OpenTalkTable({{63838, "Picture problem"}});
    }
    void TearDown() override {
        // The bridge goes first, while the services of the base fixture are still up.
        bridge.reset();
        ServicesTest::TearDown();
    }
    // Writes the file and then rescans the directory, so that a later lookup by name can find it.
    // A failed ASSERT here returns from Put alone; the calling test runs on.
    void Put(const std::string& file, const Bytes& bytes) {
        ASSERT_TRUE(krtest::WriteBytesToFile(tables + "/" + file, bytes));
        ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
    }
    // The first `slots` palette images of the master palette, loaded by a new bridge.
    void LoadPalettes(const Bytes& master, int slots) {
        for (int slot = 0; slot < slots; ++slot)
            Put(support::PaletteSlotNames()[static_cast<size_t>(slot)] + ".tga", support::BuildPaletteSlotTga(master, slot));
        // The images have to be in place by now, because the bridge loads them while it is
        // constructed.
        bridge = std::make_unique<CVeyraInterface>();
    }
    std::unique_ptr<CVeyraInterface> bridge;
};

TEST_F(LayeredImagesTest, EveryLayerTakesItsRowFromTheSixColours) {
    // An entry is a block start plus a colour index. Metal 1 is 55, so layer 2 reads row 768 + 55
    // = 823, while leather 1, first in kColours, belongs to layer 6 with row 1280 + 11 = 1291.
    // Layers 0, 1, 8 and 9 take nothing from kColours.
    const std::array<int, kLayerCount> expectedRows = {0, 256, 768 + 55, 768 + 66, 1024 + 33,
                                                       1024 + 44, 1280 + 11, 1280 + 22, 0, 0};
    EXPECT_EQ(LayerRowsOfColours(kColours), expectedRows);

    // Ten pixels, one per layer, shade 100 + layer; two rows of five.
    Bytes plt;
    for (uint8_t layer = 0; layer < kLayerCount; ++layer) plt.insert(plt.end(), {static_cast<uint8_t>(100 + layer), layer});
    const Bytes master = support::BuildMasterPalette(7 * 256, Distinct);
    std::unique_ptr<uint8_t[]> decoded = ImageDecode(plt.data(), 5, 2, master.data(), 7 * 256, expectedRows.data());
    ASSERT_NE(decoded, nullptr);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        SCOPED_TRACE(layer);
        const support::Rgba expected = Distinct(expectedRows[static_cast<size_t>(layer)], 100 + layer);
        // Decoding yields four bytes a pixel in the order of the input, so the pixel of layer n
        // starts at 4 * n. Layer 2 with shade 102 must read 55, 3, 102, 0xA0.
        EXPECT_EQ(Bytes(&decoded[4 * layer], &decoded[4 * layer + 4]), Bytes(expected.begin(), expected.end()));
    }
}

TEST_F(LayeredImagesTest, RowsBeyondThePaletteAndLayersWithoutARowWarnAndFail) {
    const Bytes master = support::BuildMasterPalette(1024, Distinct);
    const std::array<int, kLayerCount> rows = LayerRowsOfColours(kColours);
    struct Case {
        const char* name;
        Bytes pixels;  // three pixels in one row
        // Handed to the decoder apart from the buffer, so the last case can claim 0 rows while a
        // 1024-row palette is still passed.
        int masterHeight;
        const char16_t* warning;
    };
    // The warning names the first pixel without a usable row. In the first case layers 0 and 1
    // give rows 0 and 256, then layer 4 gives 1024 + 33 = 1057, past 1024, so x is 2. Layers 10
    // and 255 lie outside the ten-entry row table and are reported as row -1.
    const Case cases[] = {
        {"cloth row past a short palette", {1, 0, 2, 1, 3, 4}, 1024,
         u"row = 1057 < masterheight = 1024\nx = 2, y = 0\nencodedheight = 1, encodedwidth = 3"},
        {"layer 10 has no row", {1, 0, 2, 10, 3, 1}, 1024,
         u"row = -1 < masterheight = 1024\nx = 1, y = 0\nencodedheight = 1, encodedwidth = 3"},
        {"layer 255 has no row", {1, 255, 2, 0, 3, 1}, 1024,
         u"row = -1 < masterheight = 1024\nx = 0, y = 0\nencodedheight = 1, encodedwidth = 3"},
        {"no palette at all", {1, 0, 2, 0, 3, 0}, 0,
         u"row = 0 < masterheight = 0\nx = 0, y = 0\nencodedheight = 1, encodedwidth = 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript script;
        script.Box(Match::Exact(c.warning), Match::Exact(u"Picture problem"), plat::ui::IDOK, plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
        EXPECT_EQ(ImageDecode(c.pixels.data(), 3, 1, master.data(), c.masterHeight, rows.data()), nullptr);
    }
    // Bad sizes fail without a box.
    ModalScript quiet;
    // One pixel only, so both sizes have to be refused before pixel data is read.
    const Bytes one = {1, 0};
    EXPECT_EQ(ImageDecode(one.data(), 0, 1, master.data(), 1024, rows.data()), nullptr);
    EXPECT_EQ(ImageDecode(one.data(), 1, kMaxPictureSide + 1, master.data(), 1024, rows.data()), nullptr);
}

TEST_F(LayeredImagesTest, LayeredTexturesDrawInTheItemColoursOfTheBridgePalette) {
    const Bytes master = support::BuildMasterPalette(7 * 256, Distinct);
    LoadPalettes(master, 7);
    // 3 x 1: metal 1 shade 7, leather 2 shade 8, skin shade 9.
    support::PltSpec spec;
    spec.width = 3;
    spec.height = 1;
    spec.pixels = {7, 2, 8, 7, 9, 0};
    Put("ihelm_011.plt", support::BuildPlt(spec));
    TMemoryStream stream;
    // The name is given in upper case and the file was written in lower case; the lookup must
    // match them anyway.
    ASSERT_TRUE(ComposeBMPFromPLT(&stream, kColours, 0, 0, CExoString("IHELM_011")));
    // Rows 823, 1302 and 0: blue = shade, green = row / 256, red = row % 256; then the black column.
    Bytes expected = {'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
    // The width field is 4, not 3, because of the added column. Four pixels of 3 bytes make a
    // 12-byte row, already a multiple of four and so unpadded, and 54 + 12 gives the size field
    // 66.
    expected.resize(54, 0);
    expected.insert(expected.end(), {7, 3, 823 % 256, 8, 5, 1302 % 256, 9, 0, 0, 0, 0, 0});
    EXPECT_EQ(stream.Bytes(), expected);
    EXPECT_FALSE(ComposeBMPFromPLT(&stream, kColours, 0, 0, CExoString("ihelm_absent")));
}

TEST_F(LayeredImagesTest, ADecodeThatFailsShowsTheWarningThenTheError) {
    // Without the engine bridge no palette is loaded: every row is out.
    ASSERT_EQ(VeyPaletteRowCount(), 0);
    support::PltSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.pixels = {1, 0, 1, 0, 1, 0, 5, 3};
    Put("ipm_chest001.plt", support::BuildPlt(spec));
    TMemoryStream stream;
    {
        ModalScript script;
        // The decoder warns about the first pixel, since row 0 is already out of a palette with 0
        // rows; the composer then adds its own error naming the texture.
        script.Box(Match::Exact(u"row = 0 < masterheight = 0\nx = 0, y = 0\nencodedheight = 2, encodedwidth = 2"),
                   Match::Exact(u"Picture problem"), plat::ui::IDOK);
        script.Box(Match::Exact(u"ComposeBMPFromPLT(): ImageDecode() failed. ResRef = ipm_chest001"),
                   Match::Exact(u"Picture problem"), plat::ui::IDOK, plat::ui::MB_OK | plat::ui::MB_ICONERROR);
        EXPECT_FALSE(ComposeBMPFromPLT(&stream, kColours, 0, 0, CExoString("ipm_chest001")));
    }
    EXPECT_EQ(stream.Size(), 0);

    // A header whose size the pixel data cannot hold is refused when read.
    spec.width = 4;
    // 4 x 2 pixels need 16 bytes and only 6 are given.
    spec.pixels.resize(6);
    Put("ipm_pelvis001.plt", support::BuildPlt(spec));
    EXPECT_FALSE(ComposeBMPFromPLT(&stream, kColours, 0, 0, CExoString("ipm_pelvis001")));
    // A texture of no height draws nothing either.
    spec.height = 0;
    spec.pixels.clear();
    Put("ipm_belt001.plt", support::BuildPlt(spec));
    EXPECT_FALSE(ComposeBMPFromPLT(&stream, kColours, 0, 0, CExoString("ipm_belt001")));
    // All three failures used the same stream, and none may have written to it.
    EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
