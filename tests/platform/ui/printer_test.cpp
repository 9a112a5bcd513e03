// The printer's jobs written as PDFs into the documents folder, and the
// screen's colour depth.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "plat/rtl/exceptions.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/forms.h"
#include "plat/ui/printers.h"

namespace {

using namespace plat::ui;

// Drives TPrinter through BeginDoc, drawing on its page and EndDoc, then opens the file that
// LastFile names to see what was written. EndDoc's result tells whether a file came out, and
// Printing must be false again whichever way the job ended. The tests also call members outside a
// job, where Canvas throws and EndDoc returns false.
class PrinterTest : public plat::testkit::UiTest {};

// Returns the first four bytes. The fifth stays zero and ends the string, and a file that can't be
// opened gives "", so the comparison fails cleanly. ToHost is needed because LastFile joins its
// parts with a backslash.
std::string Magic(const std::string& path) {
    std::ifstream in(plat::sys::ToHost(path), std::ios::binary);
    char magic[5] = {};
    in.read(magic, 4);
    return magic;
}

TEST_F(PrinterTest, JobsWritePdfsNamedAfterTheTitle) {
    TPrinter printer;
    EXPECT_FALSE(printer.Printing());
    EXPECT_THROW(printer.Canvas(), plat::rtl::EInvalidOperation);
    EXPECT_FALSE(printer.EndDoc());
    const std::string folder = plat::sys::DocumentsFolder();
    struct Case {
        std::u16string title;
        std::string file;
    };
    // The order matters, as each job leaves its file for the next: ".." takes Document.pdf, so the
    // empty title gets "Document (2).pdf".
    const Case cases[] = {
        {u"Faction chart", "Faction chart.pdf"},
        {u"Faction chart", "Faction chart (2).pdf"},  // the name is taken
        {u"..\\up/and:out", ".._up_and_out.pdf"},
        {u"..", "Document.pdf"},
        {u"", "Document (2).pdf"},
    };
    for (const Case& c : cases) {
        printer.SetTitle(c.title);
        ASSERT_TRUE(printer.BeginDoc());
        EXPECT_FALSE(printer.BeginDoc());  // one job at a time
        EXPECT_EQ(printer.Canvas().Pixel(10, 10), clWhite);
        TBitmap picture;
        picture.SetSize(4, 2);
        picture.Fill(clBlue);
        printer.StretchDraw(Bounds(100, 200, 40, 20), picture);
        // The 4 by 2 picture is stretched over x 100..139 and y 200..219, so 139 is the last blue
        // column.
        EXPECT_EQ(printer.Canvas().Pixel(139, 219), clBlue);
        EXPECT_EQ(printer.Canvas().Pixel(140, 219), clWhite);
        ASSERT_TRUE(printer.EndDoc());
        EXPECT_EQ(printer.LastFile(), folder + "\\" + c.file);
        EXPECT_EQ(Magic(printer.LastFile()), "%PDF") << c.file;
    }
    EXPECT_EQ(printer.PageWidth(), 1240);
    EXPECT_EQ(printer.PageHeight(), 1754);
    EXPECT_EQ(printer.PixelsPerInchX(), 150);
}

TEST_F(PrinterTest, UnwritableDocumentsFolderEndsTheJobWithoutAFile) {
    TPrinter printer;
    ASSERT_TRUE(printer.BeginDoc());
    // Copied into a string, since setenv may invalidate the pointer getenv returned.
    const std::string documents = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
    // Changed after BeginDoc has succeeded, so the failure has to show at EndDoc.
    setenv("XDG_DOCUMENTS_DIR", "/proc/krtoolset-no-such-folder", 1);
    EXPECT_FALSE(printer.EndDoc());
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.LastFile(), "");
    // A failed job must not block the next one.
    ASSERT_TRUE(printer.BeginDoc());
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(Printer(), Printer());
}

TEST_F(PrinterTest, ScreenReportsItsColourDepth) {
    const int bits = Screen->GetDisplayBPP();
    EXPECT_TRUE(bits == 16 || bits == 24 || bits == 32) << bits;
}

}  // namespace
