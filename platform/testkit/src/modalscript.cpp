/*
 * Stands in for the user when the program under test opens a modal window. A test queues the
 * windows it expects with their answers; the object is the modal host for its lifetime, and each
 * host call goes through Take, which logs the window and compares it with the next queued entry. A
 * match yields that entry's answer, while a mismatch records a test failure and gives a fallback
 * result so that the program can go on. Entries left over at the end are failures too.
 */
#include "plat/testkit/modalscript.h"

#include <gtest/gtest.h>

#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/ui/menus.h"

namespace plat::testkit {

using rtl::ToUtf8;

bool Match::Matches(const UString& value) const {
    switch (kind) {
        case kExact: return value == text;
        case kContains: return value.find(text) != UString::npos;
        // The pattern may match anywhere in the value: "save" also matches "Not saved". Both sides
        // are UTF-8 bytes, so a dot stands for one byte, not one accented letter. A malformed
        // pattern throws std::regex_error.
        case kRegex: return std::regex_search(ToUtf8(value), std::regex(ToUtf8(text)));
        default: return true;
    }
}

std::string Match::Describe() const {
    switch (kind) {
        case kExact: return "\"" + ToUtf8(text) + "\"";
        case kContains: return "containing \"" + ToUtf8(text) + "\"";
        case kRegex: return "matching /" + ToUtf8(text) + "/";
        default: return "anything";
    }
}

static const char* KindName(ModalKind k) {
    switch (k) {
        case ModalKind::Box: return "message box";
        case ModalKind::Dlg: return "message dialog";
        case ModalKind::Input: return "input box";
        case ModalKind::Form: return "modal form";
        case ModalKind::File: return "file dialog";
        case ModalKind::Folder: return "folder dialog";
        case ModalKind::Color: return "colour dialog";
        case ModalKind::Font: return "font dialog";
        default: return "popup menu";
    }
}

std::string ModalRecord::Describe() const {
    std::string s = std::string(KindName(kind)) + " \"" + ToUtf8(text) + "\"";
    if (!caption.empty()) s += " (caption \"" + ToUtf8(caption) + "\")";
    if (!expected) s += " [unexpected]";
    return s;
}

// SetModalHost hands back the host it replaces, kept so that the destructor can restore it.
// Scripts can therefore nest, provided the inner one is destroyed first.
ModalScript::ModalScript() : previous_(ui::SetModalHost(this)) {}

ModalScript::~ModalScript() {
    VerifyAllUsed();
    ui::SetModalHost(previous_);
}

// Works once, so after an early call the destructor's call does nothing; call it only when the
// last entry is queued. Entries from next_ onward are the unused ones, because Take moves next_
// past an entry only when it matches.
void ModalScript::VerifyAllUsed() {
    if (verified_) return;
    verified_ = true;
    for (size_t i = next_; i < entries_.size(); ++i)
        ADD_FAILURE() << "Scripted " << KindName(entries_[i].kind) << " " << entries_[i].text.Describe()
                      << " was never shown. Shown:" << LogText();
}

std::string ModalScript::LogText() const {
    if (log_.empty()) return " nothing";
    std::string s;
    for (const ModalRecord& r : log_) s += "\n  " + r.Describe();
    return s;
}

ModalScript& ModalScript::Box(Match text, Match caption, int answer, std::optional<unsigned> flags) {
    Entry e{ModalKind::Box, std::move(text), std::move(caption), answer};
    e.flags = flags;
    entries_.push_back(std::move(e));
    return *this;
}

ModalScript& ModalScript::Dlg(Match text, int modalResult) {
    entries_.push_back(Entry{ModalKind::Dlg, std::move(text), Match::Any(), modalResult});
    return *this;
}

ModalScript& ModalScript::Input(Match caption, Match prompt, std::optional<UString> value) {
    // The prompt is stored as the entry's text and the caption as its caption, the reverse of the
    // argument order; InputQuery compares them in the same way.
    Entry e{ModalKind::Input, std::move(prompt), std::move(caption)};
    e.value = std::move(value);
    entries_.push_back(std::move(e));
    return *this;
}

ModalScript& ModalScript::Form(std::string classOrName, Match caption, FormAction act) {
    Entry e{ModalKind::Form, Match::Any(), std::move(caption)};
    e.name = std::move(classOrName);
    e.act = std::move(act);
    entries_.push_back(std::move(e));
    return *this;
}

ModalScript& ModalScript::File(Match title, std::optional<std::string> path) {
    Entry e{ModalKind::File, std::move(title), Match::Any()};
    e.path = std::move(path);
    entries_.push_back(std::move(e));
    return *this;
}

ModalScript& ModalScript::Folder(Match title, std::optional<std::string> path) {
    Entry e{ModalKind::Folder, std::move(title), Match::Any()};
    e.path = std::move(path);
    entries_.push_back(std::move(e));
    return *this;
}

ModalScript& ModalScript::Color(std::optional<ui::TColor> color) {
    Entry e{ModalKind::Color, Match::Any(), Match::Any()};
    e.color = color;
    entries_.push_back(std::move(e));
    return *this;
}

ModalScript& ModalScript::Color(std::optional<ui::TColor> color, std::vector<UString> customColors) {
    Color(color);
    entries_.back().customColors = std::move(customColors);
    return *this;
}

ModalScript& ModalScript::Font(std::optional<FontChoice> font) {
    Entry e{ModalKind::Font, Match::Any(), Match::Any()};
    e.font = std::move(font);
    entries_.push_back(std::move(e));
    return *this;
}

ModalScript& ModalScript::Popup(std::string menu, std::optional<std::string> item) {
    Entry e{ModalKind::Popup, Match::Any(), Match::Any()};
    e.name = std::move(menu);
    e.path = std::move(item);
    entries_.push_back(std::move(e));
    return *this;
}

// Only the next entry is compared, so windows must appear in script order. A mismatch leaves next_
// where it is: with Box A then Dlg B queued, an early Dlg B fails, and Box A still matches
// afterwards. Null means that the failure is already recorded and the caller must choose its own
// fallback.
const ModalScript::Entry* ModalScript::Take(ModalKind kind, const UString& text, const UString& caption,
                                            const std::function<bool(const Entry&)>& matches, const std::string& what) {
    // Logged before the comparison so that the failure message, which prints the log, includes
    // this very window.
    log_.push_back(ModalRecord{kind, text, caption, 0, true});
    if (next_ < entries_.size() && entries_[next_].kind == kind && matches(entries_[next_])) return &entries_[next_++];
    log_.back().expected = false;
    std::string expected = next_ < entries_.size()
                               ? std::string(KindName(entries_[next_].kind)) + " " + entries_[next_].text.Describe()
                               : std::string("nothing more");
    ADD_FAILURE() << "Unexpected " << what << " (script expected " << expected << "). Shown:" << LogText();
    return nullptr;
}

int ModalScript::MessageBox(ui::TWinControl*, const UString& text, const UString& caption, unsigned flags) {
    const Entry* e = Take(ModalKind::Box, text, caption, [&](const Entry& e) {
        return e.text.Matches(text) && e.caption.Matches(caption) && (!e.flags || *e.flags == flags);
    }, "message box \"" + ToUtf8(text) + "\" (caption \"" + ToUtf8(caption) + "\")");
    int answer = e ? e->answer : ui::MessageBoxSafeResult(flags);
    log_.back().answer = answer;
    return answer;
}

// The dialog's type and buttons are not compared; an unexpected dialog is answered with mrCancel.
int ModalScript::MessageDlg(const UString& text, ui::TMsgDlgType, ui::TMsgDlgButtons) {
    const Entry* e = Take(ModalKind::Dlg, text, {}, [&](const Entry& e) { return e.text.Matches(text); },
                          "message dialog \"" + ToUtf8(text) + "\"");
    int answer = e ? e->answer : ui::mrCancel;
    log_.back().answer = answer;
    return answer;
}

bool ModalScript::InputQuery(const UString& caption, const UString& prompt, UString& value) {
    const Entry* e = Take(ModalKind::Input, prompt, caption,
                          [&](const Entry& e) { return e.text.Matches(prompt) && e.caption.Matches(caption); },
                          "input box \"" + ToUtf8(prompt) + "\"");
    // False stands for Cancel and leaves value untouched, both for an unexpected box and for one
    // scripted without a value.
    if (!e || !e->value) return false;
    value = *e->value;
    return true;
}

void ModalScript::RunModalForm(ui::TCustomForm& form) {
    UString className = rtl::FromUtf8(form.ClassName());
    const Entry* e = Take(ModalKind::Form, className, form.Caption(), [&](const Entry& e) {
        // An entry names a form by class or by component name. The emptiness check keeps an entry
        // with an empty name from matching a form just because it has no name.
        return (e.name == form.ClassName() || (!form.Name().empty() && e.name == form.Name())) && e.caption.Matches(form.Caption());
    }, "modal form " + form.ClassName() + " \"" + form.Name() + "\" (caption \"" + ToUtf8(form.Caption()) + "\")");
    Driver driver;
    // Lets pending events run before the script acts; they may already finish the form, which is
    // why ModalFinished is tested before the action.
    driver.ProcessMessages();
    if (e && e->act && !form.ModalFinished()) {
        // Works on a copy, since the action may queue further entries on this script while it
        // runs. Afterwards e is only tested for null, not read.
        FormAction act = e->act;
        act(static_cast<ui::TForm&>(form), driver);
    } else if (!e) {
        form.SetModalResult(ui::mrCancel);
    }
    driver.ProcessMessages();
    // A scripted form must be closed by its action or by itself; an entry without an action fails
    // here if the form stays open. The form is aborted either way so that the modal run can end.
    if (!form.ModalFinished()) {
        if (e) ADD_FAILURE() << "Modal form " << form.ClassName() << " \"" << ToUtf8(form.Caption()) << "\" was left open by its script";
        form.AbortModal(ui::mrCancel);
    }
    log_.back().answer = form.ModalResult();
}

bool ModalScript::FileDialog(ui::TOpenDialog& dialog) {
    const Entry* e = Take(ModalKind::File, dialog.Title(), {}, [&](const Entry& e) { return e.text.Matches(dialog.Title()); },
                          "file dialog \"" + ToUtf8(dialog.Title()) + "\"");
    if (!e || !e->path) return false;
    dialog.Accept({*e->path}, dialog.FilterIndex());
    return true;
}

bool ModalScript::ColorDialog(ui::TColorDialog& dialog) {
    const Entry* e = Take(ModalKind::Color, {}, {}, [](const Entry&) { return true; }, "colour dialog");
    if (!e || !e->color) return false;
    dialog.SetColor(*e->color);
    // No list leaves the dialog's custom colours alone, while an empty one clears them.
    if (e->customColors) {
        dialog.CustomColors().Clear();
        for (const UString& entry : *e->customColors) dialog.CustomColors().Add(entry);
    }
    return true;
}

// The record's text is the font the dialog opened on, "name size".
bool ModalScript::FontDialog(ui::TFontDialog& dialog) {
    const UString opened = dialog.Font().Name() + u" " + rtl::ToUString(std::to_string(dialog.Font().Size()));
    const Entry* e = Take(ModalKind::Font, opened, {}, [](const Entry&) { return true; }, "font dialog");
    if (!e || !e->font) return false;
    dialog.Font().SetName(e->font->name);
    dialog.Font().SetSize(e->font->size);
    return true;
}

bool ModalScript::BrowseForFolder(const UString& title, std::string& folder) {
    const Entry* e = Take(ModalKind::Folder, title, {}, [&](const Entry& e) { return e.text.Matches(title); },
                          "folder dialog \"" + ToUtf8(title) + "\"");
    if (!e || !e->path) return false;
    folder = *e->path;
    return true;
}

// Searches depth first, testing an item before its submenu, so the first hit in menu order wins
// when names repeat. The caption is compared as Caption() returns it, with nothing stripped.
static ui::TMenuItem* FindItem(ui::TMenuItem* parent, const std::string& name) {
    for (int i = 0; i < parent->Count(); ++i) {
        ui::TMenuItem* item = parent->Items(i);
        if (item->Name() == name || rtl::ToUtf8(item->Caption()) == name) return item;
        if (ui::TMenuItem* found = FindItem(item, name)) return found;
    }
    return nullptr;
}

// Null covers three cases: an unexpected menu, one scripted to be dismissed, and an item that is
// not found. The first and the last also fail the test.
ui::TMenuItem* ModalScript::Popup(ui::TPopupMenu& menu, int, int) {
    UString name = rtl::FromUtf8(menu.Name());
    const Entry* e = Take(ModalKind::Popup, name, {}, [&](const Entry& e) { return e.name == menu.Name(); },
                          "popup menu \"" + menu.Name() + "\"");
    if (!e || !e->path) return nullptr;
    ui::TMenuItem* item = FindItem(menu.Items(), *e->path);
    if (!item) ADD_FAILURE() << "Popup menu " << menu.Name() << " has no item " << *e->path;
    return item;
}

}  // namespace plat::testkit
