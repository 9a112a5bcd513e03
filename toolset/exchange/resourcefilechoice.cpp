/*
 * Runs an open or save dialog again and again until it gives a file whose base name can serve as a
 * resource name, or the user cancels. Only the base name is returned, so a caller that needs the
 * full path takes it from the dialog afterwards.
 */
#include "exchange_internal.h"
#include "exchange/moduleexchange.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/resrefrules.h"
#include "services/shownpath.h"
#include "services/tlkstrings.h"

using namespace exchange;
using namespace plat::ui;

namespace {

// Asked as a question; the text of 2379 is the one that reports a file that cannot be opened.
constexpr uint32_t kStrRefFileExists = 113403;
constexpr uint32_t kStrRefNameEmpty = 67280;
constexpr uint32_t kStrRefNameTooLong = 67283;
constexpr uint32_t kStrRefNameNotResRef = 67286;
constexpr uint32_t kStrRefNameCaption = 58000;

// The StrRef that refuses the base name, or 0 for a usable one.
uint32_t NameRefusal(const std::string& base) {
    if (base.empty()) return kStrRefNameEmpty;
    // A name of exactly kMaxLength characters passes; one more is refused.
    if (base.size() > static_cast<size_t>(CResRef::kMaxLength)) return kStrRefNameTooLong;
    if (!IsNormalisedResRef(CExoString(base.c_str()))) return kStrRefNameNotResRef;
    return 0;
}

}  // namespace

CExoString ChooseResourceFile(TOpenDialog* dialog, bool* merge, TWinControl* owner) {
    if (merge) *merge = false;
    if (!dialog) return CExoString();
    for (;;) {
        bool chosen = false;
        {
            // The dialog may change the current directory.
            plat::sys::ScopedCurrentDirectory keep;
            chosen = dialog->Execute();
        }
        // Cancelling the dialog is the way out of the loop without a name; the empty result tells
        // the caller so.
        if (!chosen) return CExoString();
        const std::string fileName = dialog->FileName();
        if (dialog->IsSave()) {
            std::string path = fileName;
            // The extension is added only to the copy used for the existence test; the dialog's
            // own file name stays as typed.
            if (plat::rtl::ExtractFileExt(path).empty()) path += "." + ExtensionOf(kTypeErf);
            if (plat::sys::FileExists(path)) {
                const CExoString shown = ShownPath(CExoString(path.c_str()));
                const int answer = Box(owner, FormatTlkString(kStrRefFileExists, shown), kStrRefQuestionCaption,
                                       MB_YESNOCANCEL | MB_ICONQUESTION);
                if (merge) *merge = answer == IDYES;
                // Yes and No both go on to the name check, with merge telling them apart; any
                // other answer opens the dialog again.
                if (answer != IDYES && answer != IDNO) continue;
            }
        }
        std::string base = plat::rtl::ExtractFileName(fileName);
        base.resize(base.size() - plat::rtl::ExtractFileExt(base).size());
        if (const uint32_t refusal = NameRefusal(base)) {
            Box(owner, GetTlkString(refusal), kStrRefNameCaption, MB_OK | MB_ICONERROR);
            continue;
        }
        return CExoString(base.c_str());
    }
}
