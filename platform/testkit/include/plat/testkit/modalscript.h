// Scripted answers to every modal box, dialog, popup and form a test opens.
#pragma once
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"

namespace plat::testkit {

using ui::UString;
class Driver;

// How a text is matched.
struct Match {
    enum Kind { kExact, kContains, kRegex, kAny } kind = kAny;
    UString text;
    static Match Exact(UString t) { return {kExact, std::move(t)}; }
    static Match Contains(UString t) { return {kContains, std::move(t)}; }
    static Match Regex(UString t) { return {kRegex, std::move(t)}; }
    static Match Any() { return {}; }
    bool Matches(const UString& value) const;
    std::string Describe() const;
};

enum class ModalKind { Box, Dlg, Input, Form, File, Folder, Color, Font, Popup };

// One modal interaction that happened.
struct ModalRecord {
    ModalKind kind;
    UString text;     // box text, form class, menu name, dialog title
    UString caption;  // box or form caption
    int answer = 0;
    bool expected = true;
    std::string Describe() const;
};

// FIFO of expected modal interactions. While alive it is the modal host; an
// interaction that does not match the next entry fails the test, naming it,
// and is answered safely (IDCANCEL, else IDNO, else IDOK; mrCancel for forms).
// Entries left unused fail the test when the script ends.
class ModalScript : public ui::ModalHost {
public:
    using FormAction = std::function<void(ui::TForm& form, Driver& driver)>;
    ModalScript();
    ~ModalScript() override;
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& Box(Match text, Match caption, int answer, std::optional<unsigned> flags = {});
    ModalScript& Dlg(Match text, int modalResult);
    // nullopt cancels.
    ModalScript& Input(Match caption, Match prompt, std::optional<UString> value);
    // `classOrName`: the form's class name or component name.
    ModalScript& Form(std::string classOrName, Match caption, FormAction act);
    // nullopt cancels; the path is in Windows form.
    ModalScript& File(Match title, std::optional<std::string> path);
    ModalScript& Folder(Match title, std::optional<std::string> path);
    ModalScript& Color(std::optional<ui::TColor> color);
    // On OK the dialog's custom colours also become these entries ("ColorA=BBGGRR" ...).
    ModalScript& Color(std::optional<ui::TColor> color, std::vector<UString> customColors);
    // The font dialog: nullopt cancels, else the chosen face and point size.
    struct FontChoice {
        UString name;
        int size = 10;
    };
    ModalScript& Font(std::optional<FontChoice> font);
    // `item`: the chosen item's component name or caption; nullopt closes the menu.
    ModalScript& Popup(std::string menu, std::optional<std::string> item);

    const std::vector<ModalRecord>& Log() const { return log_; }
    size_t Pending() const { return entries_.size() - next_; }
    // Fails the test for entries not used; called by the destructor.
    void VerifyAllUsed();

    // ModalHost
    int MessageBox(ui::TWinControl* owner, const UString& text, const UString& caption, unsigned flags) override;
    int MessageDlg(const UString& text, ui::TMsgDlgType type, ui::TMsgDlgButtons buttons) override;
    bool InputQuery(const UString& caption, const UString& prompt, UString& value) override;
    void RunModalForm(ui::TCustomForm& form) override;
    bool FileDialog(ui::TOpenDialog& dialog) override;
    bool ColorDialog(ui::TColorDialog& dialog) override;
    bool FontDialog(ui::TFontDialog& dialog) override;
    bool BrowseForFolder(const UString& title, std::string& folder) override;
    ui::TMenuItem* Popup(ui::TPopupMenu& menu, int x, int y) override;

private:
    struct Entry {
        ModalKind kind = ModalKind::Box;
        Match text{}, caption{};
        int answer = 0;
        std::optional<unsigned> flags{};
        std::optional<UString> value{};
        std::optional<std::string> path{};
        std::optional<ui::TColor> color{};
        std::optional<std::vector<UString>> customColors{};
        std::optional<FontChoice> font{};
        std::string name{};
        FormAction act{};
    };
    // The next entry when it is of `kind` and matches; else null after failing the test.
    const Entry* Take(ModalKind kind, const UString& text, const UString& caption,
                      const std::function<bool(const Entry&)>& matches, const std::string& what);
    std::string LogText() const;

    std::vector<Entry> entries_;
    size_t next_ = 0;
    std::vector<ModalRecord> log_;
    ui::ModalHost* previous_;
    bool verified_ = false;
};

}  // namespace plat::testkit
