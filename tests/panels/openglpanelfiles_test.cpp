// The OpenGL panel's files: BMP textures, print sizes and printed PDFs, and
// the panel saved as a bitmap.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "panelfixture.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"
#include "plat/ui/printers.h"

namespace {

using namespace paneltest;
using namespace plat::ui;

// Appends the low bytes of value, least significant first, whatever the host's own byte order:
// PutLE(bmp, 54, 4) adds 36 00 00 00 in hex. The shift must stay below the 32 bits of value, so
// bytes is at most 4.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 2 x 2 BMP of 24-bit rows, bottom row first: blue, white below red, green.
std::vector<uint8_t> TwoByTwoBmp() {
    std::vector<uint8_t> bmp = {'B', 'M'};
    PutLE(bmp, 14 + 40 + 16, 4);  // file size
    PutLE(bmp, 0, 4);
    PutLE(bmp, 54, 4);  // pixel offset
    PutLE(bmp, 40, 4);
    PutLE(bmp, 2, 4);   // width
    PutLE(bmp, 2, 4);   // height: bottom-up
    PutLE(bmp, 1, 2);   // planes
    PutLE(bmp, 24, 2);  // bits
    // These 24 bytes complete the headers: 14 for the file header, 16 written so far of the info
    // header, and 24 here make 54, the pixel offset given above.
    for (int i = 0; i < 6; ++i) PutLE(bmp, 0, 4);  // compression 0, sizes, resolutions, colours
    // Two pixels take 6 bytes, and a BMP row is padded to a multiple of four, so each row ends in
    // two zero bytes and the pixels take 16.
    const uint8_t rows[16] = {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0,   // blue, white (B G R)
                              0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0};  // red, green
    bmp.insert(bmp.end(), rows, rows + 16);
    return bmp;
}

// The stream closes on return, so the bytes are on disk before a test asks the panel to load them.
// An empty vector still creates a file, of length zero.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(plat::sys::ToHost(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class OpenGLPanelFilesTest : public PanelTest {
protected:
    // The form is the panel's owner, so the fixture frees the panel with the form. The paint
    // handler clears to opaque red, which gives the saved picture a known colour at every pixel.
    TOpenGLPanel* NewPaintingPanel() {
        auto* panel = new TOpenGLPanel(form);
        panel->SetBounds(0, 0, 80, 40);
        panel->OnPaint = [](TObject*) {
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        };
        panel->SetParent(form);
        return panel;
    }
};

TEST_F(OpenGLPanelFilesTest, BmpTexturesHoldRowsFromTheBottomUp) {
    TOpenGLPanel* panel = NewPaintingPanel();
    WriteFile("square.bmp", TwoByTwoBmp());
    struct Case {
        bool alpha;
        int components;
        uint32_t format;
        std::vector<uint8_t> pixels;
    };
    // The pixels keep the file's bottom-up row order, but B G R becomes R G B and the padding
    // goes: 2 x 2 x 3 = 12 bytes. With alpha, 255 follows each pixel, making 16.
    const Case cases[] = {
        {false, 3, GL_RGB, {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}},
        {true, 4, GL_RGBA, {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        auto texture = panel->LoadBMPTexture("square.bmp", c.alpha);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->components, c.components);
        EXPECT_EQ(texture->width, 2);
        EXPECT_EQ(texture->height, 2);
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->type, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
        EXPECT_EQ(texture->pixels, c.pixels) << c.alpha;
    }
}

TEST_F(OpenGLPanelFilesTest, BrokenBmpFilesGiveNull) {
    TOpenGLPanel* panel = NewPaintingPanel();
    std::vector<uint8_t> truncated = TwoByTwoBmp();
    // 70 bytes become 65: the headers stay whole, but the top row loses its second pixel.
    truncated.resize(truncated.size() - 5);
    std::vector<uint8_t> headerOnly = TwoByTwoBmp();
    // 30 bytes end just after the bit depth, so the info header is there in part only.
    headerOnly.resize(30);
    std::vector<uint8_t> hugeWidth = TwoByTwoBmp();
    // The width sits at offset 18, low byte first, and becomes 0x7FFFFFFF. At three bytes a pixel,
    // such a row no longer fits in 32 bits.
    hugeWidth[18] = 0xFF, hugeWidth[19] = 0xFF, hugeWidth[20] = 0xFF, hugeWidth[21] = 0x7F;
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"truncated.bmp", truncated}, {"header.bmp", headerOnly}, {"huge.bmp", hugeWidth},
                          {"text.bmp", text}, {"empty.bmp", {}}};
    for (const Case& c : cases) {
        WriteFile(c.name, c.bytes);
        EXPECT_EQ(panel->LoadBMPTexture(c.name, true), nullptr) << c.name;
    }
    // Unlike empty.bmp, this file was never written, so opening it is what fails.
    EXPECT_EQ(panel->LoadBMPTexture("missing.bmp", false), nullptr);
}

TEST(PrintSizes, EachScaleModePlacesThePictureAtTheMargins) {
    const PrintPage page{1240, 1754, 150, 150};  // margins 27, printable 1186 x 1700
    struct Case {
        TOpenGLPrintScale scale;
        int width, height, screenPpi;
        TRect expected;
    };
    // Proportional scales by page ppi over screen ppi: at 192, 48 x 150 / 192 = 37.5, cut to 37.
    // Fit takes the smaller of the two ratios: for 3 x 7 that is 1700 / 7, so the width is 728.57,
    // cut to 728. A zero width gives an empty rectangle at the margins.
    const Case cases[] = {
        {pglNone, 100, 50, 96, Bounds(27, 27, 100, 50)},
        {pglProportional, 96, 48, 96, Bounds(27, 27, 150, 75)},
        {pglProportional, 96, 48, 0, Bounds(27, 27, 150, 75)},  // below 1: 96
        {pglProportional, 96, 48, 192, Bounds(27, 27, 75, 37)},
        {pglPrintToFit, 100, 50, 96, Bounds(27, 27, 1186, 593)},
        {pglPrintToFit, 2000, 4000, 96, Bounds(27, 27, 850, 1700)},  // larger than the page
        {pglPrintToFit, 1186, 1700, 96, Bounds(27, 27, 1186, 1700)},
        {pglPrintToFit, 3, 7, 96, Bounds(27, 27, 728, 1700)},
        {pglPrintToFit, 0, 7, 96, Bounds(27, 27, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintRect(c.scale, c.width, c.height, page, c.screenPpi), c.expected)
            << c.scale << " " << c.width << "x" << c.height;
}

TEST_F(OpenGLPanelFilesTest, PrintingWritesAPdfIntoTheDocumentsFolder) {
    TOpenGLPanel* panel = NewPaintingPanel();
    // Zero is no usable resolution; printing must put 96 in its place and leave it in the
    // property.
    panel->PixelsPerInch = 0;
    ASSERT_TRUE(panel->PrintOpenGLPanel());
    EXPECT_EQ(panel->PixelsPerInch, 96);
    const std::string file = Printer()->LastFile();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with the folder.
    EXPECT_EQ(file.rfind(plat::sys::DocumentsFolder() + "\\", 0), 0u) << file;
    std::ifstream pdf(plat::sys::ToHost(file), std::ios::binary);
    // The fifth byte stays zero and ends the string after a read of four. If the file can't be
    // opened, the string stays empty and the comparison fails.
    char magic[5] = {};
    pdf.read(magic, 4);
    EXPECT_STREQ(magic, "%PDF");
}

TEST_F(OpenGLPanelFilesTest, PrintingIntoAFolderThatCannotBeWrittenFails) {
    TOpenGLPanel* panel = NewPaintingPanel();
    // Copied into a string, since the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string documents = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
    setenv("XDG_DOCUMENTS_DIR", "/proc/krtoolset-no-such-folder", 1);
    EXPECT_FALSE(panel->PrintOpenGLPanel());
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    // A failed print must not leave a job open on the shared printer.
    EXPECT_FALSE(Printer()->Printing());
}

TEST_F(OpenGLPanelFilesTest, SavedPanelReloadsWithItsPicture) {
    TOpenGLPanel* panel = NewPaintingPanel();
    ASSERT_TRUE(panel->SaveOpenGLPanelToFile("panel.bmp"));
    TBitmap reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile("panel.bmp"));
    EXPECT_EQ(reloaded.Width(), 80);
    EXPECT_EQ(reloaded.Height(), 40);
    EXPECT_EQ(reloaded.Pixel(40, 20), clRed);
    // The bottom left corner, as rows run from 0 to 39: the red must reach the edges as well as
    // the centre.
    EXPECT_EQ(reloaded.Pixel(0, 39), clRed);
}

}  // namespace
