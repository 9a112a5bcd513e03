// A stroke of the area view's painting tools gives the same tiles however fast the hand moves:
// a fast stroke reaches the program as a few pointer events far apart, a slow one as many close
// together, and the tool paints the whole way between them either way.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class Strokes : public EditorTest {
protected:
    // A left-button stroke over the ground from (fromX, y) to (toX, y), its way sent as `moves`
    // pointer events. A slow stroke's events each wait for the editor's answer before the next,
    // as a hand that takes its time gives the program each move on its own; a fast one's come
    // at once.
    void Stroke(float fromX, float toX, float y, int moves, bool slow) {
        // The screen points first: the camera stays where it is through the stroke.
        std::vector<std::pair<int, int>> way;
        for (int i = 0; i <= moves; ++i) {
            const float along = fromX + (toX - fromX) * static_cast<float>(i) / static_cast<float>(moves);
            int px = 0, py = 0;
            ASSERT_TRUE(PixelOver(along, y, px, py)) << "the view does not show the stroke at " << along << ": " << Last();
            way.emplace_back(px, py);
        }
        x->MoveTo(way[0].first, way[0].second);
        x->Press(1);
        for (size_t i = 1; i < way.size(); ++i) {
            x->MoveTo(way[i].first, way[i].second);
            if (slow) State();
        }
        x->Release(1);
    }

    // The painted ground: the terrain and crosser codes and the tiles' models, once the events
    // of the stroke have been handled (the eraser's leaf, clicked after them, has armed the view).
    std::string Painted() {
        ChooseLeaf("Terrain", "Eraser", "4");
        return Ground(State());
    }
    static std::string Ground(const EditorState& state) {
        return "terrain=" + state.Get("terrain") + " tiles=" + state.Get("tiles");
    }
    // The steps Undo would take back.
    static std::string UndoSteps(const EditorState& state) {
        const std::string counts = state.Get("undo");
        return counts.substr(0, counts.find(','));
    }
};

TEST_F(Strokes, EachPaintingToolGivesTheSameTilesFastAndSlow) {
    Start(true);
    OpenArea("Sample_Clearing");
    // The clearing is 6 x 6 tiles of 10 units with a pond group in its middle (tiles 2 and 3 of
    // rows 2 and 3). Rock goes along the corners between tile rows 4 and 5, the road over the
    // edges between the tiles of row 4: four tiles' way, clear of the pond.
    struct Tool {
        const char* leaf;
        float y;
    };
    for (const Tool tool : {Tool{"Rock", 50.0f}, Tool{"Road", 45.0f}}) {
        SCOPED_TRACE(tool.leaf);
        const std::string start = Painted();
        const std::string steps = UndoSteps(last_);
        std::string painted[2];
        for (const bool slow : {false, true}) {
            ChooseLeaf("Terrain", tool.leaf, "0");
            // From just past the first edge and corner to just short of the last (x 10 to 50).
            ASSERT_NO_FATAL_FAILURE(Stroke(8.0f, 52.0f, tool.y, slow ? 44 : 2, slow));
            painted[slow] = Painted();
            EXPECT_NE(painted[slow], start) << (slow ? "the slow" : "the fast") << " stroke painted nothing";
            // The stroke is one step: Ctrl+Z takes all of it back.
            x->Key(XK_z, kControl);
            ASSERT_TRUE(WaitFor([&] {
                const EditorState now = State();
                return Ground(now) == start && UndoSteps(now) == steps;
            }, 10s))
                << "Ctrl+Z did not take the stroke back: " << Last();
        }
        EXPECT_EQ(painted[0], painted[1]) << "the fast stroke painted other tiles than the slow one";
        // The whole way is painted: every tile of the row beside the stroke is no longer grass.
        const std::string tiles = painted[1].substr(painted[1].find("tiles=") + 6);
        std::vector<std::string> models;
        for (size_t from = 0, comma;; from = comma + 1) {
            comma = tiles.find(',', from);
            models.push_back(tiles.substr(from, comma - from));
            if (comma == std::string::npos) break;
        }
        ASSERT_EQ(models.size(), 36u) << tiles;
        for (int column = 0; column < 6; ++column)
            EXPECT_NE(models[static_cast<size_t>(4 * 6 + column)], "tsm_g") << "tile 4," << column << " is left grass: " << tiles;
    }
}

}  // namespace
