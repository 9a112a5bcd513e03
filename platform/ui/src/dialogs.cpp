#include "plat/ui/dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "ui_internal.h"

namespace plat::ui {

std::vector<int> MessageBoxButtons(unsigned flags) {
    switch (flags & 0xF) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

int MessageBoxEscapeResult(unsigned flags) {
    auto buttons = MessageBoxButtons(flags);
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
    if (buttons.size() == 1 && buttons[0] == IDOK) return IDOK;
    return 0;
}

int MessageBoxSafeResult(unsigned flags) {
    auto buttons = MessageBoxButtons(flags);
    for (int id : {IDCANCEL, IDNO, IDOK})
        if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) return id;
    return buttons.front();
}

namespace {

const char16_t* ButtonText(int id) {
    switch (id) {
        case IDOK: return u"OK";
        case IDCANCEL: return u"Cancel";
        case IDABORT: return u"&Abort";
        case IDRETRY: return u"&Retry";
        case IDIGNORE: return u"&Ignore";
        case IDYES: return u"&Yes";
        case IDNO: return u"&No";
        default: return u"";
    }
}

// The window a box or a standard dialog stands over, so that it stands above every window of
// the program and the activation goes back there once it closes: the topmost modal form (every
// other window is blocked: a box over the main window there would hand the activation back to
// the main window when it closes, leaving the modal form behind it), else the window the user
// is working in (a question asked from a modeless window over the main window, such as the
// instance search, would open under it), else its owner's, else the main window. A box asked
// before the main window is first shown belongs to it all the same: without an owner the window
// manager may stack it under the main window once that appears, where nobody sees the question
// the program waits on.
QWidget* WindowOf(TWinControl* owner) {
    TCustomForm* form = owner ? owner->ParentForm() : nullptr;
    QWidget* modal = nullptr;
    if (Application)
        for (TCustomForm* m : Application->ModalForms())
            if (QWidget* w = WidgetOf(m); w && w->isVisible()) modal = w->window();
    if (modal) {
        // A window the modal form opened stands above it already.
        QWidget* own = form && WidgetOf(form) ? WidgetOf(form)->window() : nullptr;
        for (QWindow* up = own && own->isVisible() ? own->windowHandle() : nullptr; up; up = up->transientParent())
            if (up == modal->windowHandle()) return own;
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible() && !active->isMinimized())
        return active;
    if (!form && Application) form = Application->MainForm();
    QWidget* w = WidgetOf(form);
    if (w && w->isVisible()) return w->window();
    return w && Application && form == Application->MainForm() ? w : nullptr;
}

}  // namespace

// Converts "desc|mask;mask|..." to Qt's "desc (mask mask);;...". A description that already
// shows its masks in brackets, as "(*.erf)|*.erf" does, is taken as it stands: Qt would show
// them twice.
QStringList QtFilters(const UString& filter) {
    QStringList parts = ToQt(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(';', ' ');
        const QString shown = "(" + masks + ")";
        const bool masksShown = parts[i].trimmed().endsWith(shown, Qt::CaseInsensitive);
        out << (masksShown ? parts[i] : QString("%1 (%2)").arg(parts[i], masks));
    }
    return out;
}

void PrepareFileDialog(QFileDialog& dialog, const TOpenDialog& d) {
    QStringList filters = QtFilters(d.Filter());
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        int fi = std::clamp(d.FilterIndex(), 1, static_cast<int>(filters.size())) - 1;
        dialog.selectNameFilter(filters[fi]);
    }
    dialog.setDefaultSuffix(ToQt(d.DefaultExt()));
    std::string dir = d.InitialDir().empty() ? sys::GetCurrentDirectory() : d.InitialDir();
    dialog.setDirectory(QString::fromStdString(sys::ToHost(dir)));
    if (d.FileName().empty()) return;
    // A bare name is a name in the initial folder: made a path, it would be one in the current
    // folder, and the dialog would open there.
    if (rtl::ExtractFileDir(d.FileName()).empty()) dialog.selectFile(QString::fromStdString(d.FileName()));
    else dialog.selectFile(QString::fromStdString(sys::ToHost(d.FileName())));
}

namespace {

// The program's title for a box that has none of its own: an untitled window would show the
// program file's name.
UString ProgramTitle() {
    if (!Application) return UString();
    if (!Application->Title().empty()) return Application->Title();
    return Application->MainForm() ? Application->MainForm()->Caption() : UString();
}

// A box given no caption is captioned after its icon, as the class library's boxes are.
UString UntitledBoxCaption(unsigned icon) {
    switch (icon) {
        case MB_ICONERROR: return u"Error";
        case MB_ICONQUESTION: return u"Question";
        case MB_ICONWARNING: return u"Warning";
        case MB_ICONINFORMATION: return u"Information";
        default: return ProgramTitle();
    }
}

// The texts of the message boxes being shown, outermost first.
std::vector<UString>& ShownBoxTexts() {
    static std::vector<UString> texts;
    return texts;
}

// The control that had the keyboard before a box gets it back when the box closes, in its window,
// which the window manager activates again: a box shown while the keyboard moved on (a box
// leaving warns about) would leave it on no control.
void GiveFocusBack(const QPointer<QWidget>& had) {
    if (had && had->isVisible() && had->isEnabled()) had->setFocus(Qt::OtherFocusReason);
}

class QtModalHost : public ModalHost {
public:
    int MessageBox(TWinControl* owner, const UString& text, const UString& caption, unsigned flags) override {
        ShownBoxTexts().push_back(text);
        struct Shown {
            ~Shown() { ShownBoxTexts().pop_back(); }
        } shown;
        QMessageBox box(WindowOf(owner));
        box.setWindowTitle(ToQt(caption.empty() ? UntitledBoxCaption(flags & 0xF0) : caption));
        box.setText(ToQt(text));
        switch (flags & 0xF0) {
            case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
            case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
            case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
            case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
            default: break;
        }
        std::vector<int> ids = MessageBoxButtons(flags);
        std::vector<QPushButton*> buttons;
        for (int id : ids) buttons.push_back(box.addButton(ToQt(ButtonText(id)), QMessageBox::ActionRole));
        size_t defaultIndex = std::min<size_t>((flags >> 8) & 0xF, ids.size() - 1);
        box.setDefaultButton(buttons[defaultIndex]);
        int escape = MessageBoxEscapeResult(flags);
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == escape) box.setEscapeButton(buttons[i]);
        // A box asked from a press handler: the control that holds the mouse would take the
        // box's every click, as a modal form's.
        CancelMouseCapture();
        const QPointer<QWidget> had = QApplication::focusWidget();
        box.exec();
        GiveFocusBack(had);
        for (size_t i = 0; i < ids.size(); ++i)
            if (box.clickedButton() == buttons[i]) return ids[i];
        return escape ? escape : MessageBoxSafeResult(flags);
    }

    int MessageDlg(const UString& text, TMsgDlgType type, TMsgDlgButtons buttons) override {
        QMessageBox box(WindowOf(nullptr));
        // Captioned after the kind of box, as the class library does.
        static const char16_t* const captions[] = {u"Warning", u"Error", u"Information", u"Confirm"};
        box.setWindowTitle(ToQt(type == mtCustom ? ProgramTitle() : UString(captions[type])));
        box.setText(ToQt(text));
        static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                                  QMessageBox::Question, QMessageBox::NoIcon};
        box.setIcon(icons[type]);
        struct B { TMsgDlgButtons bit; const char16_t* text; int result; };
        static const B all[] = {{mbYes, u"&Yes", mrYes}, {mbNo, u"&No", mrNo}, {mbOK, u"OK", mrOk},
                                {mbCancel, u"Cancel", mrCancel}, {mbAbort, u"&Abort", mrAbort}, {mbRetry, u"&Retry", mrRetry},
                                {mbIgnore, u"&Ignore", mrIgnore}, {mbAll, u"&All", mrAll}, {mbNoToAll, u"N&o to All", mrNoToAll},
                                {mbYesToAll, u"Yes to &All", mrYesToAll}};
        std::vector<std::pair<QPushButton*, int>> made;
        for (const B& b : all)
            if (buttons & b.bit) made.push_back({box.addButton(ToQt(b.text), QMessageBox::ActionRole), b.result});
        if (made.empty()) made.push_back({box.addButton("OK", QMessageBox::ActionRole), mrOk});
        box.setDefaultButton(made.front().first);
        CancelMouseCapture();
        const QPointer<QWidget> had = QApplication::focusWidget();
        box.exec();
        GiveFocusBack(had);
        for (auto& [button, result] : made)
            if (box.clickedButton() == button) return result;
        return mrCancel;
    }

    bool InputQuery(const UString& caption, const UString& prompt, UString& value) override {
        bool ok = false;
        QString v = QInputDialog::getText(WindowOf(nullptr), ToQt(caption), ToQt(prompt), QLineEdit::Normal, ToQt(value), &ok);
        if (ok) value = FromQt(v);
        return ok;
    }

    void RunModalForm(TCustomForm& form) override {
        while (!form.ModalFinished()) Application->HandleMessage();
    }

    bool FileDialog(TOpenDialog& d) override {
        QFileDialog dialog(WindowOf(nullptr), ToQt(d.Title()));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(d.IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (d.IsSave()) dialog.setFileMode(QFileDialog::AnyFile);
        else dialog.setFileMode(d.Options() & ofAllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(d.Options() & ofOverwritePrompt));
        PrepareFileDialog(dialog, d);
        const QStringList filters = dialog.nameFilters();
        if (dialog.exec() != QDialog::Accepted) return false;
        std::vector<std::string> files;
        for (const QString& f : dialog.selectedFiles()) files.push_back(sys::FromHost(f.toStdString()));
        d.Accept(files, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
        return !files.empty();
    }

    bool ColorDialog(TColorDialog& d) override {
        QColor c = QColorDialog::getColor(ToQtColor(d.Color()), WindowOf(nullptr));
        if (!c.isValid()) return false;
        d.SetColor(FromQtColor(c));
        return true;
    }

    bool FontDialog(TFontDialog& d) override {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, ToQtFont(d.Font()), WindowOf(nullptr));
        if (!ok) return false;
        d.Font().SetName(FromQt(f.family()));
        d.Font().SetSize(f.pointSize() > 0 ? f.pointSize() : (f.pixelSize() * 72 + 48) / 96);
        d.Font().SetStyle((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0));
        return true;
    }

    bool BrowseForFolder(const UString& title, std::string& folder) override {
        QString start = QString::fromStdString(sys::ToHost(folder.empty() ? sys::GetCurrentDirectory() : folder));
        QString chosen = QFileDialog::getExistingDirectory(WindowOf(nullptr), ToQt(title), start,
                                                           QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty()) return false;
        folder = sys::FromHost(chosen.toStdString());
        return true;
    }

    TMenuItem* Popup(TPopupMenu& menu, int x, int y) override {
        QMenu qmenu;
        std::map<QAction*, TMenuItem*> map;
        std::function<void(QMenu*, TMenuItem*)> build = [&](QMenu* into, TMenuItem* parent) {
            // The access keys are given among the items this popup shows.
            const std::vector<UString> captions = ShownCaptions(*parent);
            size_t shown = 0;
            for (int i = 0; i < parent->Count(); ++i) {
                TMenuItem* item = parent->Items(i);
                if (!item->Visible() || MenuLineHidden(*item)) continue;
                const QString caption = ToQt(captions[shown++]);
                if (item->IsLine()) { into->addSeparator(); continue; }
                if (item->Count() > 0) {
                    QMenu* sub = into->addMenu(caption);
                    sub->setEnabled(MenuItemShownEnabled(*item));
                    build(sub, item);
                    continue;
                }
                QAction* a = into->addAction(caption);
                a->setEnabled(item->Enabled());
                a->setCheckable(item->Checked());
                a->setChecked(item->Checked());
                map[a] = item;
            }
        };
        build(&qmenu, menu.Items());
        QAction* chosen = qmenu.exec(QPoint(x, y));
        auto it = map.find(chosen);
        return it == map.end() ? nullptr : it->second;
    }
};

QtModalHost& QtHost() {
    static QtModalHost host;
    return host;
}

ModalHost* g_host = nullptr;

}  // namespace

ModalHost& CurrentModalHost() { return g_host ? *g_host : QtHost(); }

UString ShownMessageBoxText() { return ShownBoxTexts().empty() ? UString() : ShownBoxTexts().back(); }

ModalHost* SetModalHost(ModalHost* host) {
    ModalHost* previous = g_host;
    g_host = host;
    return previous;
}

int MessageBox(TWinControl* owner, const UString& text, const UString* caption, unsigned flags) {
    return CurrentModalHost().MessageBox(owner, text, caption ? *caption : UString(u"Error"), flags);
}

int MessageBox(TWinControl* owner, const UString& text, const UString& caption, unsigned flags) {
    return MessageBox(owner, text, &caption, flags);
}

void ShowMessage(const UString& text) {
    UString title = Application ? Application->Title() : UString();
    MessageBox(nullptr, text, title, MB_OK);
}

int MessageDlg(const UString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    (void)helpContext;
    return CurrentModalHost().MessageDlg(text, type, buttons);
}

bool InputQuery(const UString& caption, const UString& prompt, UString& value) {
    return CurrentModalHost().InputQuery(caption, prompt, value);
}

UString InputBox(const UString& caption, const UString& prompt, const UString& def) {
    UString value = def;
    return InputQuery(caption, prompt, value) ? value : def;
}

std::string BrowseForFolder(const UString& title, const std::string& initialFolder) {
    std::string folder = initialFolder;
    return CurrentModalHost().BrowseForFolder(title, folder) ? folder : std::string();
}

// ---- Dialog components ----

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(std::make_unique<rtl::TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::Accept(const std::vector<std::string>& files, int filterIndex) {
    files_->Clear();
    for (const std::string& f : files) files_->Add(rtl::ToUString(f));
    if (!files.empty()) fileName_ = files.front();
    if (filterIndex > 0) filterIndex_ = filterIndex;
}

bool TOpenDialog::Execute() {
    if (!CurrentModalHost().FileDialog(*this)) return false;
    if (!(options_ & ofNoChangeDir) && !fileName_.empty()) sys::SetCurrentDirectory(rtl::ExtractFileDir(fileName_));
    return true;
}

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner), customColors_(std::make_unique<rtl::TStringList>()) {}
TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute() { return CurrentModalHost().ColorDialog(*this); }
bool TFontDialog::Execute() { return CurrentModalHost().FontDialog(*this); }

}  // namespace plat::ui
