// The wizard step list: ids, parents and depths as steps are added, operations on ids no step
// has, and where a drawn row puts its mark and caption.
#include <gtest/gtest.h>

#include <memory>

#include "plat/ui/graphics.h"
#include "plotwizard/progressframe.h"

namespace {

using namespace plat::ui;

struct AddCase {
    int32_t id, parent;
    int32_t wantId, wantParentRow, wantDepth;
};

TEST(ProgressFrameTest, AddStepTable) {
    TfraProgress frame(nullptr);
    // ids 0, 1, 3 stay; a second 1 takes the gap 2; a third takes 4; an unknown parent is
    // dropped; children and grandchildren nest.
    const AddCase cases[] = {
        {0, -1, 0, -1, 0}, {1, -1, 1, -1, 0}, {3, -1, 3, -1, 0}, {1, -1, 2, -1, 0}, {1, -1, 4, -1, 0},
        {10, 77, 10, -1, 0}, {11, 0, 11, 0, 1}, {12, 11, 12, 5 + 1, 2}, {0, 12, 5, 7, 3},
    };
    int row = 0;
    for (const AddCase& c : cases) {
        const int32_t got = frame.AddStep(u"step", c.id, c.parent);
        EXPECT_EQ(got, c.wantId) << row;
        EXPECT_EQ(frame.StepIdAt(row), c.wantId) << row;
        EXPECT_EQ(frame.IndexOfStep(c.wantId), row) << row;
        EXPECT_EQ(frame.GetStepDepth(c.wantId), c.wantDepth) << row;
        ++row;
    }
    EXPECT_EQ(frame.StepCount(), row);
    EXPECT_EQ(frame.dgMain->RowCount(), row);
    EXPECT_EQ(frame.NextFreeStepId(), 6);
}

TEST(ProgressFrameTest, UnknownIdsAndRowsChangeNothing) {
    TfraProgress frame(nullptr);
    frame.AddStep(u"a", 0, -1);
    frame.AddStep(u"b", 1, -1);
    frame.SetStepState(1, kStepMissing);
    frame.SelectStep(1);
    frame.SetStepState(9, kStepDone);
    frame.SelectStep(9);
    EXPECT_EQ(frame.GetStepState(1), kStepMissing);
    EXPECT_EQ(frame.GetStepState(9), 0);
    EXPECT_EQ(frame.GetStepDepth(9), 0);
    EXPECT_EQ(frame.IndexOfStep(9), -1);
    EXPECT_EQ(frame.dgMain->Row(), 1);
    for (int r : {-1, 2, 100}) EXPECT_EQ(frame.StepIdAt(r), -1) << r;
    frame.Clear();
    EXPECT_EQ(frame.StepCount(), 0);
    EXPECT_EQ(frame.dgMain->RowCount(), 1);  // a grid keeps one row
    EXPECT_EQ(frame.GetStepState(1), 0);
    EXPECT_EQ(frame.NextFreeStepId(), 0);
}

// Counts the non-background pixels of a band of the bitmap.
int Ink(const TBitmap& b, int left, int right, int top, int bottom, TColor background) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (ColorToRGB(b.Pixel(x, y)) != ColorToRGB(background)) ++n;
    return n;
}

TEST(ProgressFrameTest, DrawnRowsPutTheMarkAndCaptionByDepth) {
    TfraProgress frame(nullptr);
    frame.SetBounds(0, 0, 200, 120);
    frame.FrameResize(&frame);
    struct Row {
        int32_t parent, state;
        int markLeft;  // -1: no mark expected
        int captionLeft;
    };
    const Row rows[] = {{-1, kStepDone, 0, 20}, {0, kStepMissing, 20, 40}, {1, kStepUnseen, 40, 60},
                        {-1, 7, -1, 20}, {-1, 0, -1, 20}};
    for (int i = 0; i < 5; ++i) {
        frame.AddStep(u"Wg", i, rows[i].parent);
        frame.SetStepState(i, rows[i].state);
    }
    frame.SelectStep(4);
    TBitmap shot;
    frame.dgMain->PaintTo(shot);
    ASSERT_GE(shot.Height(), 5 * 16);
    const TColor window = shot.Pixel(shot.Width() - 2, 16 * 6 < shot.Height() ? 16 * 6 : 1);
    for (int i = 0; i < 4; ++i) {
        const TRect cell = frame.dgMain->CellRect(0, i);
        const int top = cell.Top, bottom = cell.Top + 16;
        if (rows[i].markLeft >= 0) {
            EXPECT_GT(Ink(shot, rows[i].markLeft, rows[i].markLeft + 16, top, bottom, window), 10) << i;
            if (rows[i].markLeft > 0) {
                EXPECT_EQ(Ink(shot, 0, rows[i].markLeft, top, bottom, window), 0) << i;
            }
        } else {
            EXPECT_EQ(Ink(shot, 0, 20, top, bottom, window), 0) << i;
        }
        EXPECT_GT(Ink(shot, rows[i].captionLeft, rows[i].captionLeft + 20, top, bottom, window), 0) << i;
        EXPECT_EQ(Ink(shot, rows[i].captionLeft - 2, rows[i].captionLeft, top, bottom, window), 0) << i;
    }
    // The selected row is filled with the highlight colour.
    const TRect sel = frame.dgMain->CellRect(0, 4);
    EXPECT_EQ(ColorToRGB(shot.Pixel(sel.Left + 150, sel.Top + 8)), ColorToRGB(clHighlight));
    // Rows past the captions draw nothing.
    frame.Clear();
    frame.dgMain->SetRowCount(3);
    TBitmap empty;
    frame.dgMain->PaintTo(empty);
    EXPECT_EQ(Ink(empty, 0, 150, 16, 48, empty.Pixel(150, 20)), 0);
}

}  // namespace
