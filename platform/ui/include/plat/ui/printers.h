// The printer: one job at a time drawn on a page canvas and written as a PDF
// into the documents folder.
#pragma once
#include <memory>
#include <string>

#include "plat/ui/graphics.h"

namespace plat::ui {

// An A4 portrait page at `PixelsPerInch` (150) in both axes, white at BeginDoc.
// EndDoc writes the page as "<Title>.pdf" in the documents folder, adding
// " (2)", " (3)"... when the name is taken; characters that cannot stand in a
// file name become '_'.
class TPrinter {
public:
    static constexpr int kPixelsPerInch = 150;
    static constexpr int kPageWidth = 1240;   // 210 mm
    static constexpr int kPageHeight = 1754;  // 297 mm

    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    const UString& Title() const { return title_; }
    void SetTitle(const UString& title) { title_ = title; }
    // Starts a job on a fresh page; false while one runs.
    bool BeginDoc();
    // Writes the page and ends the job; false when no job runs or the file
    // could not be written (the job ends either way).
    bool EndDoc();
    // Ends the job without writing anything.
    void Abort();
    bool Printing() const { return page_ != nullptr; }
    // The page's canvas; throws EInvalidOperation outside a job.
    TCanvas& Canvas();
    int PageWidth() const { return kPageWidth; }
    int PageHeight() const { return kPageHeight; }
    int PixelsPerInchX() const { return kPixelsPerInch; }
    int PixelsPerInchY() const { return kPixelsPerInch; }
    // Stretches the whole bitmap onto the page's `dest` (nearest pixel).
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    // The file the last successful EndDoc wrote (Windows form), "" before.
    const std::string& LastFile() const { return lastFile_; }

private:
    UString title_ = u"Document";
    std::unique_ptr<TBitmap> page_;
    std::string lastFile_;
};

// The one printer of the program.
TPrinter* Printer();

}  // namespace plat::ui
