// The recent-files list of the File menu: entries after the separator that
// follows Import and Export, newest first, at most ten.
#include <string>

#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "services/fileservices.h"
#include "services/shownpath.h"
#include "services/krtoptions.h"

using namespace plat::ui;

namespace {

constexpr int kFirstRecentPosition = 11;
constexpr int kMaxRecentFiles = 10;

UString Replaced(UString text, const UString& from, const UString& to) {
    for (size_t at = text.find(from); at != UString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The list keeps the program's form of each path, which is what opening reads; the entry shows
// the host path.
UString ShownEntry(const UString& entry) {
    const CExoString path(plat::rtl::ToAnsi(entry).c_str());
    return plat::rtl::ToUString(ModuleText(ShownPath(path)));
}

}  // namespace

void TfrmFrame::AddRecentFile(const CExoString& path) {
    if (!plat::sys::FileExists(ModuleText(path))) return;
    plat::rtl::TStringList& list = *KRTOptions->RecentFiles;
    const UString entry = plat::rtl::ToUString(ModuleText(path));
    const int index = list.IndexOf(entry);
    if (index >= 0) list.Delete(index);
    list.Insert(0, entry);
}

void TfrmFrame::slMRUListChange(TObject*) {
    plat::rtl::TStringList& list = *KRTOptions->RecentFiles;
    if (list.Count() > kMaxRecentFiles) {
        // The deletion runs this event again, which rebuilds the entries.
        list.Delete(list.Count() - 1);
        return;
    }
    for (int i = miFile->IndexOf(miFileExitSeparator) - 1; i >= kFirstRecentPosition; --i) miFile->Delete(i);
    if (list.Count() == 0) return;
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = new TMenuItem(this);
        item->SetName("MRU" + std::to_string(i));
        item->SetTag(-1);
        item->SetCaption(u"&" + plat::rtl::ToUString(std::to_string(i + 1)) + u" " + Replaced(ShownEntry(list[i]), u"&", u"&&"));
        item->SetHint(u"|" + list[i]);  // the status bar names the whole path
        item->OnClick = [this](TObject* s) { miMRUFileClick(s); };
        miFile->Insert(kFirstRecentPosition + i, item);
    }
    auto* separator = new TMenuItem(this);
    separator->SetName("MRUSeparator");
    separator->SetTag(-1);
    separator->SetCaption(u"-");
    miFile->Insert(kFirstRecentPosition + list.Count(), separator);
}

void TfrmFrame::miMRUFileClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    // The caption shows the host form; the list holds the path to open.
    const int index = miFile->IndexOf(item) - kFirstRecentPosition;
    const plat::rtl::TStringList& list = *KRTOptions->RecentFiles;
    if (index < 0 || index >= list.Count()) return;
    const UString path = list[index];
    const bool saveEnabled = actSave->Enabled();
    actOpen->SetEnabled(false);
    actNew->SetEnabled(false);
    actSave->SetEnabled(false);
    OpenModule(CExoString(plat::rtl::ToAnsi(path).c_str()));
    actOpen->SetEnabled(true);
    actNew->SetEnabled(true);
    actSave->SetEnabled(saveEnabled);
}
