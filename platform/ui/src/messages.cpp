/*
 * Delivers messages to controls, either at once through Perform or queued through the application,
 * and implements file drops and text clipboard access. A drop allocates a record of paths and
 * sends its address to the form as an integer handle in WM_DROPFILES; the handler reads the paths
 * with DragQueryFile and may end the drop with DragFinish. The set of open drops decides which
 * handles are valid, and the set of accepting forms decides who may get a drop at all.
 */
#include "plat/ui/messages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "plat/sys/paths.h"
#include "plat/ui/forms.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

// Forms that take dropped files; entries go when the form does.
// Kept as components: a form being freed is no longer a TWinControl when its notice arrives.
std::set<const rtl::TComponent*>& AcceptingForms() {
    static std::set<const rtl::TComponent*> forms;
    return forms;
}

struct DropData {
    std::vector<std::string> paths;  // Windows form
};
// Drop handles still open; DragFinish or the end of the drop frees them.
std::set<DropData*>& OpenDrops() {
    static std::set<DropData*> drops;
    return drops;
}

// The number is only compared with the open records, so a handle that is already finished gives
// null without its memory being read.
DropData* DropOf(uintptr_t handle) {
    auto* data = reinterpret_cast<DropData*>(handle);
    return OpenDrops().count(data) ? data : nullptr;
}

// Forgets a form that accepted drops once it is freed.
class DropNotifier : public rtl::TComponent {
public:
    DropNotifier() : TComponent(nullptr) {}
protected:
    void Notification(TComponent* component, rtl::TOperation operation) override {
        if (operation == rtl::opRemove) AcceptingForms().erase(component);
    }
};
DropNotifier& Notifier() {
    static DropNotifier* notifier = new DropNotifier();  // lives until exit
    return *notifier;
}

}  // namespace

intptr_t SendMessage(TControl* target, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    return target ? target->Perform(msg, wparam, lparam) : 0;
}

bool PostMessage(TControl* target, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    if (!target || !Application) return false;
    Application->PostMessage(target, msg, wparam, lparam);
    return true;
}

void DragAcceptFiles(TWinControl* form, bool accept) {
    if (!form) return;
    if (accept) {
        // The notice is requested only when the form is newly inserted, so accepting twice in a
        // row does not register twice.
        if (AcceptingForms().insert(form).second) form->FreeNotification(&Notifier());
    } else {
        AcceptingForms().erase(form);
    }
}

bool AcceptsDroppedFiles(const TWinControl* form) { return AcceptingForms().count(form) != 0; }

// Serves three uses: the file count, the length of one path when `buffer` is null, and a copy of
// the path. The copy is cut to size - 1 bytes and ends with a zero: with size 5, C:\a.txt is
// stored as C:\a and 4 is returned.
uint32_t DragQueryFile(uintptr_t drop, uint32_t index, char* buffer, uint32_t size) {
    DropData* data = DropOf(drop);
    if (!data) return 0;
    // This test must stay before the range check, which would turn the count request into 0.
    if (index == 0xFFFFFFFFu) return static_cast<uint32_t>(data->paths.size());
    if (index >= data->paths.size()) return 0;
    const std::string& path = data->paths[index];
    if (!buffer) return static_cast<uint32_t>(path.size());
    if (size == 0) return 0;
    size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

void DragFinish(uintptr_t drop) {
    // A second call for the same handle finds no record and does nothing, which lets UserDropFiles
    // finish a drop that the handler has finished already.
    if (DropData* data = DropOf(drop)) {
        OpenDrops().erase(data);
        delete data;
    }
}

bool UserDropFiles(TWinControl* form, const std::vector<std::string>& paths) {
    if (!form || !AcceptsDroppedFiles(form) || !form->EnabledChain()) return false;
    auto* data = new DropData();
    // Only a path that begins with a slash is converted; one like C:\a.txt is taken as it stands.
    for (const std::string& p : paths) data->paths.push_back(!p.empty() && p[0] == '/' ? sys::FromHost(p) : p);
    OpenDrops().insert(data);
    auto handle = reinterpret_cast<uintptr_t>(data);
    SafeCall([&] { form->Perform(WM_DROPFILES, handle, 0); });
    DragFinish(handle);  // a handler that forgot to finish leaks nothing
    return true;
}

UString TClipboard::AsText() const { return FromQt(QGuiApplication::clipboard()->text()); }
void TClipboard::SetAsText(const UString& text) { QGuiApplication::clipboard()->setText(ToQt(text)); }
bool TClipboard::HasText() const { return !QGuiApplication::clipboard()->text().isEmpty(); }
void TClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace plat::ui
