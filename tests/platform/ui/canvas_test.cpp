// Canvas drawing with GDI pixel rules, text measuring, bitmaps and the paint box.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <algorithm>
#include <string>
#include <vector>
#include <filesystem>
#include <unistd.h>

#include "plat/rtl/streams.h"
#include "plat/sys/paths.h"
#include "plat/testkit/uitest.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

class CanvasTest : public plat::testkit::UiTest {};

// Sizes and clears the caller's bitmap and returns that same object, so Canvas() can be chained.
// The tests also call it midway to wipe the picture, and go on drawing through the canvas
// reference they took earlier.
TBitmap& WhiteBitmap(TBitmap& bitmap, int w, int h) {
    bitmap.SetSize(w, h);
    bitmap.Fill(clWhite);
    return bitmap;
}

// The expected sizes come from Qt's metrics for the same font, not from fixed numbers, so the test
// does not depend on which fonts are installed. The empty string is included: it has no width but
// still a line's height.
TEST_F(CanvasTest, TextMeasuresLikeTheFontMetrics) {
    TBitmap bitmap;
    TCanvas& canvas = WhiteBitmap(bitmap, 10, 10).Canvas();
    struct Case { const char16_t* font; int size; TFontStyles style; const char16_t* text; };
    const Case cases[] = {{u"Arial", 8, 0, u"Select All"}, {u"Courier New", 10, 0, u"mmm iii"},
                          {u"Liberation Sans", 12, fsBold, u"Wide TEXT"}, {u"Arial", 8, 0, u""}};
    for (const Case& c : cases) {
        canvas.Font().SetName(c.font);
        canvas.Font().SetSize(c.size);
        canvas.Font().SetStyle(c.style);
        // Built after name, size and style are set, because the metrics describe the font as it is
        // at this moment.
        QFontMetrics metrics(ToQtFont(canvas.Font()));
        EXPECT_EQ(canvas.TextWidth(c.text), metrics.horizontalAdvance(ToQt(c.text))) << ToQt(c.text).toStdString();
        EXPECT_EQ(canvas.TextHeight(c.text), metrics.height());
    }
    canvas.Font().SetName(u"Courier New");
    EXPECT_EQ(canvas.TextWidth(u"mmm"), canvas.TextWidth(u"iii"));  // fixed pitch
}

TEST_F(CanvasTest, TextOutFillsBehindItsTextAndMovesThePen) {
    TBitmap bitmap;
    TCanvas& canvas = WhiteBitmap(bitmap, 120, 40).Canvas();
    canvas.Brush().Color = clYellow;
    canvas.Font().SetColor(clBlue);
    canvas.TextOut(5, 6, u"Hello");
    // The background box covers columns 5 to 5 + width - 1 and rows 6 to 6 + height - 1. The
    // checks below look at its first pixel and at the first pixels beyond its right and bottom
    // edges.
    int width = canvas.TextWidth(u"Hello"), height = canvas.TextHeight(u"Hello");
    // The pen moves right by the text's width and stays at the top of the line, so a further text
    // could follow on directly.
    EXPECT_EQ(canvas.PenPos(), (TPoint{5 + width, 6}));
    EXPECT_EQ(bitmap.Pixel(5, 6), clYellow);              // top-left corner of the background
    EXPECT_EQ(bitmap.Pixel(5 + width, 6), clWhite);       // right edge exclusive
    EXPECT_EQ(bitmap.Pixel(5, 6 + height), clWhite);
    int blue = 0;
    for (int y = 6; y < 6 + height; ++y)
        for (int x = 5; x < 5 + width; ++x) blue += bitmap.Pixel(x, y) == clBlue;
    // A loose lower bound proves that letters were drawn without fixing their shape; blended edge
    // pixels are not counted.
    EXPECT_GT(blue, 10);
    // A clear brush leaves the background alone.
    WhiteBitmap(bitmap, 120, 40);
    // Only the style is set here, not the colour, so the white corner below is due to bsClear.
    canvas.Brush().Style = bsClear;
    canvas.TextOut(5, 6, u"Hello");
    EXPECT_EQ(bitmap.Pixel(5, 6), clWhite);
}

// The blank columns between the first and the second inked run of columns of the text drawn in
// the font (0 where its letters touch); the font's space width in `spaceWidth`.
int FirstGap(const std::u16string& text, const char16_t* font, int size, int* spaceWidth) {
    TBitmap bitmap;
    TCanvas& canvas = WhiteBitmap(bitmap, 200, 30).Canvas();
    canvas.Font().SetName(font);
    canvas.Font().SetSize(size);
    canvas.TextOut(2, 2, text);
    *spaceWidth = canvas.TextWidth(u" ");
    // One position runs through the three loops below: to the first ink, across the first run,
    // then over the blanks while counting. With ink in columns 3 to 8 and again from 11, the first
    // two stop at 3 and 9, and the third counts columns 9 and 10, giving 2. The text must fit the
    // 200 x 30 bitmap, or clipped ink would falsify the count.
    int x = 0;
    const auto inked = [&](int column) {
        // A single pixel that is not pure white is enough, so faint edge pixels count as ink too.
        for (int y = 0; y < bitmap.Height(); ++y)
            if (bitmap.Pixel(column, y) != clWhite) return true;
        return false;
    };
    while (x < bitmap.Width() && !inked(x)) ++x;
    while (x < bitmap.Width() && inked(x)) ++x;
    int gap = 0;
    while (x < bitmap.Width() && !inked(x)) ++x, ++gap;
    // Reaching the right edge means no second run was found; the blanks counted until then are
    // just the empty rest of the bitmap.
    return x < bitmap.Width() ? gap : 0;  // one run: the letters touch
}

// The unsmoothed text of dialogs spaces its letters evenly: a space between two letters widens
// their gap by its own width, and no gap inside a word is as wide as a space, so "A small" never
// reads "Asmall" nor "sample" "sam ple".
TEST_F(CanvasTest, ASpaceWidensTheGapByItsWidthAndNoLettersStandASpaceApart) {
    struct Pair { const char16_t* joined; const char16_t* spaced; };
    const Pair pairs[] = {{u"As", u"A s"}, {u"mp", u"m p"}, {u"me", u"m e"}, {u"eg", u"e g"}, {u"od", u"o d"}};
    for (int size : {8, 9, 10})
        for (const Pair& p : pairs) {
            SCOPED_TRACE(ToQt(p.spaced).toStdString() + " at " + std::to_string(size));
            int space = 0;
            // Both calls use the same font and size, so the second writes the same space width
            // again.
            const int joined = FirstGap(p.joined, u"MS Sans Serif", size, &space);
            const int spaced = FirstGap(p.spaced, u"MS Sans Serif", size, &space);
            EXPECT_LT(joined, space) << "the letters stand a space apart";
            // One pixel of tolerance is allowed: with a space of 4 and a joined gap of 1, the
            // spaced gap must be at least 4.
            EXPECT_GE(spaced - joined, space - 1) << "the space lost its width";
        }
}

TEST_F(CanvasTest, TextRectCutsTheTextToItsRectangle) {
    TBitmap bitmap;
    TCanvas& canvas = WhiteBitmap(bitmap, 100, 30).Canvas();
    canvas.Brush().Color = clSilver;
    canvas.Font().SetColor(clBlack);
    canvas.TextRect(Rect(0, 0, 20, 30), 2, 2, u"WWWWWWWW");
    // The right edge is exclusive, so column 20 is the first that must stay untouched. The eight
    // wide letters would run well past it without the clipping.
    for (int y = 0; y < 30; ++y) ASSERT_EQ(bitmap.Pixel(20, y), clWhite) << y;
    // This corner lies left of the text, which starts at x 2, so its colour shows that the brush
    // fills the whole rectangle and not just the text's background.
    EXPECT_EQ(bitmap.Pixel(0, 29), clSilver);
}

TEST_F(CanvasTest, ShapesKeepThePixelRules) {
    TBitmap bitmap;
    TCanvas& canvas = WhiteBitmap(bitmap, 40, 40).Canvas();
    canvas.Pen().Color = clBlack;
    canvas.Brush().Color = clRed;
    // Right and bottom are exclusive: the figure covers pixels 0 to 20 both ways, which puts its
    // centre at (10, 10).
    canvas.Ellipse(Rect(0, 0, 21, 21));
    EXPECT_EQ(bitmap.Pixel(10, 10), clRed);   // filled inside
    EXPECT_EQ(bitmap.Pixel(10, 0), clBlack);  // outline on the top edge
    EXPECT_EQ(bitmap.Pixel(10, 20), clBlack); // last row is B-1
    EXPECT_EQ(bitmap.Pixel(10, 21), clWhite);
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);   // corners outside the ellipse

    WhiteBitmap(bitmap, 40, 40);
    canvas.Brush().Color = clLime;
    // The left side runs from (20, 2) to (2, 38) and passes x 18.5 at y 5, so (3, 5) is outside,
    // while (20, 30) is well inside.
    canvas.Polygon({{20, 2}, {38, 38}, {2, 38}});
    EXPECT_EQ(bitmap.Pixel(20, 30), clLime);
    EXPECT_EQ(bitmap.Pixel(20, 2), clBlack);
    EXPECT_EQ(bitmap.Pixel(3, 5), clWhite);

    WhiteBitmap(bitmap, 40, 40);
    canvas.Brush().Color = clNavy;
    // The frame takes the brush's colour, not the pen's, and covers pixels 5 to 14 because the far
    // edges are exclusive.
    canvas.FrameRect(Rect(5, 5, 15, 15));
    EXPECT_EQ(bitmap.Pixel(5, 5), clNavy);
    EXPECT_EQ(bitmap.Pixel(14, 14), clNavy);
    EXPECT_EQ(bitmap.Pixel(15, 15), clWhite);
    EXPECT_EQ(bitmap.Pixel(10, 10), clWhite);  // no fill

    // Drawn with the pen, which is still black from the start of the test, not with the navy
    // brush.
    canvas.Polyline({{0, 30}, {10, 30}, {10, 39}});
    EXPECT_EQ(bitmap.Pixel(0, 30), clBlack);
    EXPECT_EQ(bitmap.Pixel(10, 35), clBlack);
    EXPECT_EQ(bitmap.Pixel(10, 39), clWhite);  // the end pixel is left out
}

TEST_F(CanvasTest, WidePensDrawRoundDotsAlongTheLine) {
    struct Case { int width; TPoint from, to; std::vector<TPoint> inked, clear; };
    // Width 1 paints x 5 to 14 and omits the end pixel. Width 3 adds a pixel all round, so the
    // same line reaches from x 4 to 16 and from y 9 to 11. Width 2 cannot be centred: a line at x
    // 10 covers columns 9 and 10. Width 5 with equal ends leaves a single dot, whose roundness
    // shows in (8, 10) being black and the corner (8, 8) white.
    const Case cases[] = {
        {1, {5, 10}, {15, 10}, {{5, 10}, {14, 10}}, {{15, 10}, {10, 9}}},
        {3, {5, 10}, {15, 10}, {{5, 9}, {10, 11}, {15, 10}, {16, 10}, {4, 10}}, {{10, 8}, {10, 12}, {17, 10}}},
        {2, {10, 5}, {10, 15}, {{9, 5}, {10, 15}, {9, 10}}, {{11, 10}, {8, 10}, {10, 17}}},
        {5, {10, 10}, {10, 10}, {{10, 10}, {8, 10}, {12, 10}, {10, 8}}, {{8, 8}, {12, 12}, {13, 10}}},
    };
    for (const Case& c : cases) {
        // A new bitmap for each case keeps the ink of one line from satisfying the checks of the
        // next.
        TBitmap bitmap;
        TCanvas& canvas = WhiteBitmap(bitmap, 30, 30).Canvas();
        canvas.Pen().Width = c.width;
        canvas.MoveTo(c.from.X, c.from.Y);
        canvas.LineTo(c.to.X, c.to.Y);
        for (TPoint p : c.inked) EXPECT_EQ(bitmap.Pixel(p.X, p.Y), clBlack) << c.width << " at " << p.X << "," << p.Y;
        for (TPoint p : c.clear) EXPECT_EQ(bitmap.Pixel(p.X, p.Y), clWhite) << c.width << " at " << p.X << "," << p.Y;
        // The pen position becomes the end point even where the line leaves that pixel unpainted.
        EXPECT_EQ(canvas.PenPos(), c.to);
    }
}

TEST_F(CanvasTest, StretchDrawAndCopyRectScaleWithTransparency) {
    TBitmap source;
    WhiteBitmap(source, 2, 2);
    source.SetPixel(0, 0, clRed);
    source.SetPixel(1, 0, clBlue);
    source.SetPixel(1, 1, clGreen);  // (0, 1) stays white: the transparent colour
    TBitmap target;
    TCanvas& canvas = WhiteBitmap(target, 20, 20).Canvas();
    canvas.Brush().Color = clYellow;
    canvas.FillRect(Rect(0, 0, 20, 20));
    source.SetTransparent(true);
    // Each source pixel becomes a block of 5 x 5, so the red block ends at x 4 and the blue one
    // begins at x 5. Pure colours on both sides of that border show that the scaling does not
    // blend.
    canvas.StretchDraw(Rect(0, 0, 10, 10), source);
    EXPECT_EQ(target.Pixel(4, 4), clRed);
    EXPECT_EQ(target.Pixel(5, 4), clBlue);
    EXPECT_EQ(target.Pixel(9, 9), clGreen);
    EXPECT_EQ(target.Pixel(2, 8), clYellow);  // transparent pixels left alone
    EXPECT_EQ(target.Pixel(10, 10), clYellow);

    // Overlapping copy reads the pixels as they were before.
    canvas.CopyRect(Rect(5, 0, 15, 10), canvas, Rect(0, 0, 10, 10));
    EXPECT_EQ(target.Pixel(5, 0), clRed);
    // Pixel 14 comes from pixel 9, which is blue before the copy. Copying in place from left to
    // right would already have overwritten 9 with the red of pixel 4.
    EXPECT_EQ(target.Pixel(14, 0), clBlue);
}

TEST_F(CanvasTest, ScanLineRowsFollowThePixelFormat) {
    struct Case { TPixelFormat format; int rowBytes; int pixelBytes; };
    // All rows take 12 bytes, but for different reasons: 3 pixels of 3 bytes make 9, padded to a
    // multiple of 4, while 3 pixels of 4 bytes make 12 exactly.
    const Case cases[] = {{pf24bit, 12, 3}, {pf32bit, 12, 4}, {pfDevice, 12, 4}};
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.format);
        WhiteBitmap(bitmap, 3, 2);
        EXPECT_EQ(bitmap.RowBytes(), c.rowBytes);
        bitmap.SetPixel(1, 1, RGB(10, 20, 30));
        // The pointer leads into the bitmap's own pixels, so the writes through it below must show
        // up in Pixel.
        uint8_t* row = bitmap.ScanLine(1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row[c.pixelBytes], 30);  // blue first
        EXPECT_EQ(row[c.pixelBytes + 2], 10);
        // Bytes run blue, green, red, so FF 00 00 turns the first pixel of row 1 pure blue.
        row[0] = 0xFF;
        row[1] = row[2] = 0;
        // Skips two pixels and then the blue byte; white without its green is RGB(255, 0, 255).
        bitmap.ScanLine(0)[2 * c.pixelBytes + 1] = 0;  // green out of (2, 0)
        EXPECT_EQ(bitmap.Pixel(0, 1), clBlue);
        EXPECT_EQ(bitmap.Pixel(2, 0), RGB(255, 0, 255));
        EXPECT_EQ(bitmap.Pixel(1, 1), RGB(10, 20, 30));
        // The bitmap has rows 0 and 1 only; a row past the end gives null instead of a pointer
        // beyond the pixels.
        EXPECT_EQ(bitmap.ScanLine(2), nullptr);
    }
    TBitmap odd;
    odd.SetPixelFormat(pf24bit);
    odd.SetSize(5, 1);
    EXPECT_EQ(odd.RowBytes(), 16);  // 15 bytes padded to 4
}

TEST_F(CanvasTest, BmpFilesKeepPixelsAndDepth) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("krt-bmp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(format);
        WhiteBitmap(bitmap, 5, 3);
        // The two marks sit in opposite corners, so a picture loaded upside down or mirrored would
        // fail. The width of 5 also makes the 24-bit rows need padding: 15 bytes become 16.
        bitmap.SetPixel(0, 0, clRed);
        bitmap.SetPixel(4, 2, RGB(1, 2, 3));
        // The bitmap's file methods are given the layer's own path form, so the host path is
        // converted first.
        const std::string path = plat::sys::FromHost((dir / "b.bmp").string());
        ASSERT_TRUE(bitmap.SaveToFile(path));
        TBitmap loaded;
        ASSERT_TRUE(loaded.LoadFromFile(path));
        EXPECT_EQ(loaded.Width(), 5);
        EXPECT_EQ(loaded.Height(), 3);
        EXPECT_EQ(loaded.Pixel(0, 0), clRed);
        EXPECT_EQ(loaded.Pixel(4, 2), RGB(1, 2, 3));
        EXPECT_EQ(loaded.Pixel(2, 1), clWhite);
        // The depth is checked for 24 bits only; for 32 bits the test asks just for equal pixels.
        if (format == pf24bit) {
            EXPECT_EQ(loaded.PixelFormat(), pf24bit);
        }
    }
    std::filesystem::remove_all(dir);
    TBitmap missing;
    // The folder was removed above, so the file cannot exist; the failure is reported by the
    // return value.
    EXPECT_FALSE(missing.LoadFromFile(plat::sys::FromHost((dir / "none.bmp").string())));
}

TEST_F(CanvasTest, BmpFromAStreamIsReadFromItsPosition) {
    // Three bytes of something else, then a 1 x 2 24-bit BMP: bottom row blue, top row red.
    const uint8_t bytes[] = {
        'x', 'y', 'z',
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
        40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        255, 0, 0, 0, 0, 0, 255, 0};
    // The BMP part is 62 bytes long: 54 of headers, then two rows of 3 colour bytes and 1 padding
    // byte. Rows are stored from the bottom up and colours blue first, so 255 0 0 is the blue
    // bottom row.
    plat::rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes, sizeof bytes);
    TBitmap bitmap;
    // From here the reader meets "xy" where "BM" should stand, so it has to refuse and leave the
    // bitmap empty.
    stream.SetPosition(0);
    EXPECT_FALSE(bitmap.LoadFromStream(stream));
    EXPECT_EQ(bitmap.Width(), 0);
    // Set explicitly, so the second attempt does not depend on where the failed one left the
    // stream.
    stream.SetPosition(3);
    ASSERT_TRUE(bitmap.LoadFromStream(stream));
    EXPECT_EQ(bitmap.Width(), 1);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.Pixel(0, 0), clRed);
    EXPECT_EQ(bitmap.Pixel(0, 1), clBlue);
}

TEST_F(CanvasTest, PaintBoxDrawsThroughOnPaintOnly) {
    auto* form = new TForm(Application);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    auto* box = New<TPaintBox>(form, form, "pbView");
    box->SetBounds(10, 10, 60, 40);
    box->SetColor(clWhite);
    int paints = 0;
    // The handler captures locals by reference, so the form that owns the box has to be freed
    // before they go out of scope.
    box->OnPaint = [&](TObject*) {
        ++paints;
        box->Canvas().Brush().Color = clRed;
        // Fills only the left half of the 60 pixel wide box, leaving the right half to the box's
        // own colour.
        box->Canvas().FillRect(Rect(0, 0, 30, 40));
    };
    EXPECT_THROW(box->Canvas(), plat::rtl::Exception);  // no canvas outside a paint
    form->Show();
    auto image = driver.Grab(form);
    EXPECT_GT(paints, 0);
    // The picture is in form coordinates and the box starts at x 10: 15 is column 5 of the box,
    // inside the red half, and 50 is column 40, outside it.
    EXPECT_EQ(image.Pixel(15, 20), clRed);
    EXPECT_EQ(image.Pixel(50, 20), clWhite);
    form->Free();
}

}  // namespace
