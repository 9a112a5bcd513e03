/*
 * Lays out a small dialog with a model row, a texture row and a Done button, and fills in the two
 * values on request. The constructor reads no counters, so ShowUsage has to be called for the
 * figures to appear, and again to refresh them.
 */
#include "areaview/dlgsystemusage.h"

#include "plat/rtl/sysutils.h"
#include "services/localize.h"
#include "services/tlkstrings.h"
#include "veyra/render/texturebudget.h"
#include "veyra/scene/gobregistry.h"

using namespace plat::ui;

namespace {

// Rows by Tag: 2 the form, 3 and 4 the row labels, 5 the Done button.
const LocalizationEntry kSystemUsageTable[] = {
    {0, 0, 0}, {-1, -1, -1}, {7972, -1, -1}, {7139, -1, -1}, {7973, -1, -1}, {7355, -1, -1},
};

// The memory line of a byte count: thousands of bytes, truncated.
UString ThousandsOfBytes(int bytes) {
    // Integer division drops the remainder: 1999999 bytes are shown as 1999.
    const CExoString text = FormatTlkString(67129, bytes / 1000);
    // The text pointer may be null, and is then replaced by an empty caption.
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

}  // namespace

TdlgSystemUsage::TdlgSystemUsage(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgSystemUsage");
    SetCaption(u"Area Statistics");
    SetTag(2);
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    SetClientWidth(226);
    SetClientHeight(92);

    lModel = New<TLabel>(this, this, "lModel");
    lModel->SetTag(3);
    lModel->SetBounds(12, 12, 90, 13);
    lModelSize = New<TLabel>(this, this, "lModelSize");
    // The value labels carry Tag -1, unlike the row labels, whose tags select a row of the text
    // table.
    lModelSize->SetTag(-1);
    lModelSize->SetAlignment(taRightJustify);
    lModelSize->SetBounds(110, 12, 104, 13);
    lTexture = New<TLabel>(this, this, "lTexture");
    lTexture->SetTag(4);
    lTexture->SetBounds(12, 34, 90, 13);
    lTextureSize = New<TLabel>(this, this, "lTextureSize");
    lTextureSize->SetTag(-1);
    lTextureSize->SetAlignment(taRightJustify);
    lTextureSize->SetBounds(110, 34, 104, 13);
    bDone = New<TButton>(this, this, "bDone");
    bDone->SetTag(5);
    bDone->SetDefault(true);
    // The button is both default and cancel, so Enter and Escape close the dialog with the same
    // result.
    bDone->SetCancel(true);
    bDone->SetModalResult(mrOk);
    bDone->SetBounds(76, 58, 75, 25);

    LocalizeControls(this, kSystemUsageTable);
}

void TdlgSystemUsage::ShowUsage() {
    lTextureSize->SetCaption(ThousandsOfBytes(VeyTextureMemoryUsage()));
    lModelSize->SetCaption(ThousandsOfBytes(VeyGetModelMemoryUsage()));
}
