/*
 * Sets up what the area edit tests share: a talk table, a message queue whose lines land in a
 * string list, and the tileset text written out as a file. SetUp has to come before MakeArea,
 * which loads that tileset, and Put and Fill work on the area MakeArea leaves behind. Picture and
 * MessageLines then turn the grid and the queued lines into values a test can compare.
 */
#include "areaeditfixture.h"

#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "support/tilesettext.h"

namespace krtest {

using plat::testkit::Match;
using plat::testkit::ModalScript;

void AreaEditTest::SetUp() {
    AreaTest::SetUp();
    if (HasFatalFailure()) return;
    g_pTlkTable = OpenTalkTable({{2737, "Group at row %d, column %d does not fit."},
                                 {63838, "Error"},
                                 {63840, "Warning"},
                                 {67276, "Placed objects were deleted."},
                                 {53179, "Rotating area"},
                                 {90770, "Talk-table clearing"}});
    queue.AddStringList(&messages);
    ToolsetGlobals.MessageQueue = &queue;
    WriteFixture("tfix.set", TileSetText::Current().Text());
}

void AreaEditTest::TearDown() {
    // The area goes first, while the message queue and talk table are still installed.
    area.reset();
    ToolsetGlobals.MessageQueue = nullptr;
    g_pTlkTable = nullptr;
    AreaTest::TearDown();
}

void AreaEditTest::MakeArea(int16_t width, int16_t height, const char* tileSet) {
    // The old area is destroyed before its successor is built, so two areas never share the scene
    // and viewer.
    area.reset();
    area = std::make_unique<TArea>(&scene, width, height, &viewer.selection);
    area->SetViewer(&viewer);
    undo->Reset(area.get(), 8);
    auto* set = new TTileSet;
    set->SetResRef(CResRef(tileSet));
    {
        ModalScript script;
        // Loading the tileset raises a box about the group 'Pond'; the script answers it with OK.
        script.Box(Match::Contains(u"Tile group 'Pond'"), Match::Any(), plat::ui::IDOK);
        ASSERT_TRUE(set->Load());
    }
    area->m_pTileSet = set;
    viewer.codeGrid = area->m_lCodeGrid;
    viewer.heightGrid = area->m_lHeightGrid;
}

TAreaTile* AreaEditTest::Put(int32_t row, int32_t column, int32_t id, int32_t orientation) {
    const Vector at = Centre(row, column);
    auto* tile = new TAreaTile(Kit(id), &scene, orientation, area->m_pTileSet->m_fTransition, at.x, at.y, at.z);
    // Cells run row by row: in an area 4 wide, row 1, column 2 is cell 6.
    const int32_t cell = row * area->Width + column;
    delete area->m_lTiles[static_cast<size_t>(cell)];
    area->m_lTiles[static_cast<size_t>(cell)] = tile;
    area->StampTileCodes(cell, tile);
    return tile;
}

void AreaEditTest::Fill(int32_t id) {
    for (int32_t row = 0; row < area->Height; ++row)
        for (int32_t column = 0; column < area->Width; ++column) Put(row, column, id);
}

std::vector<CellPicture> AreaEditTest::Picture() const {
    std::vector<CellPicture> cells;
    for (TAreaTile* tile : area->m_lTiles)
        cells.push_back(tile == nullptr ? CellPicture{} : CellPicture{tile, tile->m_nOrientation, tile->m_nHeightLevel});
    return cells;
}

std::string AreaEditTest::MessageLines() const { return plat::rtl::ToAnsi(messages.Text()); }

}  // namespace krtest
