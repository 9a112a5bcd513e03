/*
 * Carries the open and close steps that document windows share. OpenFile settles on a name, stores
 * it in FileName and then calls the virtual Open, which a derived window overrides to read that
 * file. Captions are built from CaptionText, captured at construction, so file names don't pile
 * up.
 */
#include "viewer/viewer.h"

#include <string>

#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/sys/directory.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

// A null text pointer becomes an empty string, since std::string must not be built from null.
std::string TextOf(const CExoString& text) { return text.Text() != nullptr ? text.Text() : ""; }

}  // namespace

TfrmViewer::TfrmViewer(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("frmViewer");
    dlgOpen = new TOpenDialog(this);
    dlgOpen->SetName("dlgOpen");
    dlgSaveAs = new TSaveDialog(this);
    dlgSaveAs->SetName("dlgSaveAs");
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    CaptionText = CExoString(plat::sys::Utf16ToAnsi(Caption()).c_str());
}

TfrmViewer::~TfrmViewer() = default;

UString TfrmViewer::DocumentCaption(const UString& captionText, const CExoString& fileName) {
    std::string stem = plat::rtl::ExtractFileName(TextOf(fileName));
    // Just the last dot counts: "town.old.are" gives "town.old".
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    return captionText + u" - " + plat::sys::AnsiToUtf16(stem);
}

bool TfrmViewer::OpenFile(const CExoString& name) {
    FileName = CExoString();
    if (name.IsEmpty()) {
        // A file dialog can change the process's current directory, so it is put back, even after
        // a cancel.
        const std::string remembered = plat::sys::GetCurrentDirectory();
        if (dlgOpen->Execute()) FileName = CExoString(dlgOpen->FileName().c_str());
        plat::sys::SetCurrentDirectory(remembered);
    } else {
        FileName = name;
    }
    if (FileName.IsEmpty()) return false;

    bool opened = false;
    {
        TMousePtr wait(crHourGlass);
        // A missing file returns before Open, with FileName already holding its name.
        if (!plat::rtl::FileExists(TextOf(FileName))) return false;
        opened = Open();
    }
    SetCaption(DocumentCaption(plat::sys::AnsiToUtf16(TextOf(CaptionText)), FileName));
    return opened;
}

void TfrmViewer::FormCloseQuery(TObject*, bool& canClose) {
    if (!IsModified()) return;
    const CExoString text =
        FormatTlkString(kCloseQuestionStrRef, plat::rtl::ExtractFileName(TextOf(FileName)));
    const CExoString caption = GetTlkString(kCloseQuestionCaptionStrRef);
    // Only No changes canClose; other answers keep the caller's value.
    if (ShowMessageBox(this, text.Text(), caption.Text(), MB_YESNO | MB_ICONWARNING, nullptr) == IDNO) canClose = false;
}
