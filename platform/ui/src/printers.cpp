/*
 * Prints by drawing one page into a bitmap and saving it as a PDF in the documents folder.
 * BeginDoc creates the white page, Canvas and StretchDraw draw on it, and EndDoc writes it out
 * while Abort drops it. The page pointer is itself the printing state, set from BeginDoc until
 * EndDoc or Abort.
 */
#include "plat/ui/printers.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"

namespace plat::ui {

namespace {

// The title as a file name: no folder separators, no drive colon, no control
// characters, and never empty or a dot name.
std::string FileNameOf(const UString& title) {
    std::string name = rtl::ToUtf8(title);
    for (char& c : name) {
        // Without the unsigned cast the bytes of a non-ASCII UTF-8 letter could be negative and
        // would be replaced as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            c = '_';
    }
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "Document";
    return name;
}

// Writes the page into a PDF of the A4 size, at the page's resolution.
bool WritePdf(const TBitmap& page, const std::string& hostPath) {
    QPdfWriter writer(QString::fromStdString(hostPath));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(TPrinter::kPixelsPerInch);
    QImage image(page.Width(), page.Height(), QImage::Format_ARGB32);
    const std::vector<uint32_t>& pixels = page.Pixels();
    // The bitmap's rows follow each other without gaps, so row y starts at y * width; the image is
    // filled through its own row addresses.
    for (int y = 0; y < page.Height(); ++y)
        std::copy_n(&pixels[static_cast<size_t>(y) * static_cast<size_t>(page.Width())], page.Width(),
                    reinterpret_cast<uint32_t*>(image.scanLine(y)));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    // With no margins and the writer at the page's resolution, one bitmap pixel covers one unit of
    // the PDF page.
    painter.drawImage(QRect(0, 0, page.Width(), page.Height()), image);
    // A full disk shows only in the written file.
    return painter.end() && QFile(QString::fromStdString(hostPath)).size() > 0;
}

}  // namespace

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

bool TPrinter::BeginDoc() {
    // A second BeginDoc is refused and leaves the page in progress untouched.
    if (page_) return false;
    page_ = std::make_unique<TBitmap>();
    page_->SetPixelFormat(pf24bit);
    page_->SetSize(kPageWidth, kPageHeight);
    page_->Fill(clWhite);
    return true;
}

bool TPrinter::EndDoc() {
    if (!page_) return false;
    // Taking the page out first ends the printing state on every way out, so a failed save does
    // not block the next BeginDoc.
    std::unique_ptr<TBitmap> page = std::move(page_);
    const std::string folder = sys::DocumentsFolder();
    if (folder.empty()) return false;
    const std::string base = folder + "\\" + FileNameOf(title_);
    std::string path = base + ".pdf";
    // If Report.pdf exists, Report (2).pdf is tried next, then Report (3).pdf.
    for (int n = 2; sys::FileExists(path) && n < 10000; ++n) path = base + " (" + std::to_string(n) + ").pdf";
    const std::string host = sys::ToHost(path);
    if (!WritePdf(*page, host)) {
        // Removes what a failed write may have left behind.
        QFile::remove(QString::fromStdString(host));
        return false;
    }
    // Set only after a successful write, with the path as it was before ToHost.
    lastFile_ = path;
    return true;
}

void TPrinter::Abort() { page_.reset(); }

TCanvas& TPrinter::Canvas() {
    if (!page_) throw rtl::EInvalidOperation(u"Printer is not printing");
    return page_->Canvas();
}

void TPrinter::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    // Drawing outside a print job or with an empty size is ignored here, whereas Canvas() throws
    // when there is no page.
    if (!page_ || dest.Width() <= 0 || dest.Height() <= 0 || bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
    page_->Canvas().StretchDraw(dest, bitmap);
}

TPrinter* Printer() {
    static TPrinter printer;
    return &printer;
}

}  // namespace plat::ui
