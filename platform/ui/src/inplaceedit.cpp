/*
 * Edits one line of text in place over a control: the editor holds text, caret and selection
 * itself and pushes them to a Qt line edit. Keys pressed there are caught by the event filter and
 * sent to the owner, while mouse selection comes back through the line edit's signals. An editing
 * key changes text_ first, then goes through Changed, which syncs the widget and calls OnChange
 * last. Handlers may free the owner on the way, so code that goes on afterwards checks a ViewLink
 * taken beforehand.
 */
#include "inplaceedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

#include "ui_internal.h"

namespace plat::ui {

// Sends the line edit's keys to the owner's keyboard path, so nothing reaches
// the line edit (or, through it, the owner's widget) directly.
class InplaceEditorEvents : public QObject {
public:
    InplaceEditorEvents(InplaceEditor* editor, QObject* parent) : QObject(parent), editor_(editor) {}
    void Detach() { editor_ = nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        // The line edit is deleted later than the editor, so events can still arrive after Detach.
        if (!editor_) return false;
        TWinControl* owner = editor_->owner_;
        ViewLink link = LinkOf(owner);
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* ke = static_cast<QKeyEvent*>(event);
                FromQt(link, [&] {
                    uint16_t vk = VirtualKeyOf(ke->key(), ke->modifiers());
                    if (vk && owner->UserKeyDown(vk, ShiftOf(ke->modifiers()))) return;
                    if (!Alive(link)) return;
                    QString text = ke->text();
                    if (text.isEmpty() || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return;
                    for (QChar qc : text) {
                        char16_t ch = qc.unicode();
                        // Delete can carry this character as its text; KeyDown handles that key,
                        // and KeyPress, which turns away only codes below space, would insert it.
                        if (ch == 127) continue;
                        owner->UserKeyPress(ch);
                        if (!Alive(link)) return;
                    }
                });
                return true;
            }
            case QEvent::KeyRelease: {
                auto* ke = static_cast<QKeyEvent*>(event);
                FromQt(link, [&] {
                    uint16_t vk = VirtualKeyOf(ke->key(), ke->modifiers());
                    if (vk) owner->UserKeyUp(vk, ShiftOf(ke->modifiers()));
                });
                return true;
            }
            case QEvent::ShortcutOverride:
                event->accept();  // every key comes to KeyPress, where the keyboard order runs
                return true;
            // Composed text is swallowed, or the line edit would insert it without text_ knowing.
            case QEvent::InputMethod:
                return true;
            case QEvent::FocusIn:
                FromQt(link, [&] { owner->UserFocus(); });
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
                // No selection paste with the middle button.
                return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
            default:
                return false;
        }
    }

private:
    InplaceEditor* editor_;  // not owned; null once the editor is gone
};

InplaceEditor::InplaceEditor(TWinControl* owner) : owner_(owner) {}

// May run inside an event of the line edit itself, when OnChange frees the owner, so the widget is
// hidden now and deleted from the event loop. Its signal handlers capture this editor and must be
// disconnected first.
InplaceEditor::~InplaceEditor() {
    if (events_) events_->Detach();
    if (line_) {
        line_->disconnect();
        line_->hide();
        line_->deleteLater();
    }
}

void InplaceEditor::Open(const TRect& rect, const UString& text, const UString& mask) {
    mask_ = ParsedEditMask(mask);
    text_ = mask_.Format(text);
    active_ = true;
    // The widget is made once and reused by later calls; font and colours are read from the owner
    // each time.
    if (!line_) {
        QWidget* parent = WidgetOf(owner_);
        if (!parent) return;  // no view: the editor works on its text alone
        line_ = new QLineEdit(parent);
        line_->setFrame(false);
        line_->setContextMenuPolicy(Qt::NoContextMenu);
        line_->setAcceptDrops(false);
        line_->setFocusPolicy(Qt::ClickFocus);
        events_ = new InplaceEditorEvents(this, line_);
        line_->installEventFilter(events_);
        // Clicks and drags in the line edit move the caret and the selection.
        QObject::connect(line_, &QLineEdit::cursorPositionChanged, line_, [this](int, int pos) {
            if (active_ && !line_->hasSelectedText()) {
                selStart_ = std::min(static_cast<size_t>(pos), text_.size());
                selLength_ = 0;
            }
        });
        QObject::connect(line_, &QLineEdit::selectionChanged, line_, [this] {
            if (active_ && line_->hasSelectedText()) {
                selStart_ = std::min(static_cast<size_t>(line_->selectionStart()), text_.size());
                selLength_ = std::min(static_cast<size_t>(line_->selectedText().size()), text_.size() - selStart_);
            }
        });
    }
    line_->setFont(ToQtFont(owner_->Font()));
    line_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; padding: 0px 1px; background: %1; color: %2; }")
                             .arg(ToQtColor(owner_->Color()).name(), ToQtColor(owner_->Font().Color()).name()));
    SelectAll();
    Place(rect);
    line_->show();
    line_->raise();
    // Focus moves only if the owner has it, so opening an editor does not pull it from another
    // control.
    if (line_->parentWidget()->isVisible() && owner_->Focused()) line_->setFocus(Qt::OtherFocusReason);
}

void InplaceEditor::Close() {
    if (!active_) return;
    // Cleared before the focus moves, so a nested Close returns at once and the signal handlers
    // ignore what follows.
    active_ = false;
    if (!line_) return;
    if (line_->hasFocus()) {
        // Back to the owner while it has the focus; otherwise the focus is
        // moving elsewhere and the line edit just lets it go.
        if (owner_->Focused() && line_->parentWidget()) line_->parentWidget()->setFocus(Qt::OtherFocusReason);
        else line_->clearFocus();
    }
    line_->hide();
}

void InplaceEditor::Place(const TRect& rect) {
    bounds_ = rect;
    const QRect geometry(rect.Left, rect.Top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
    // Owner drawing may resize rows while painting: leave an unchanged editor alone.
    if (line_ && line_->geometry() != geometry) line_->setGeometry(geometry);
}

void InplaceEditor::SetText(const UString& text) {
    text_ = mask_.Format(text);
    selStart_ = text_.size();
    selLength_ = 0;
    Sync();
}

void InplaceEditor::SelectAll() {
    selStart_ = 0;
    selLength_ = text_.size();
    Sync();
}

void InplaceEditor::Sync() {
    if (!line_) return;
    // setText moves the caret to the end; unblocked, its signals would overwrite selStart_ with
    // that position.
    QSignalBlocker block(line_);
    QString shown = ToQt(text_);
    if (line_->text() != shown) line_->setText(shown);
    if (selLength_ > 0) line_->setSelection(static_cast<int>(selStart_), static_cast<int>(selLength_));
    else line_->setCursorPosition(static_cast<int>(selStart_));
}

// Both values are clamped: with 3 characters, start 2 and length 5 erase one, and a start past the
// end erases none. Under a mask the text keeps its length and its literals. The caller has to sync
// the widget.
void InplaceEditor::Erase(size_t start, size_t length) {
    start = std::min(start, text_.size());
    length = std::min(length, text_.size() - start);
    if (mask_.Empty()) {
        text_.erase(start, length);
    } else {
        for (size_t i = start; i < start + length; ++i)
            if (!mask_.IsLiteral(i)) text_[i] = mask_.Blank();
    }
    selStart_ = start;
    selLength_ = 0;
}

void InplaceEditor::Changed(const UString& before) {
    Sync();
    if (text_ == before || !OnChange) return;
    // The copy outlives the editor, whereas running OnChange directly could destroy it during its
    // own call; no member is touched afterwards.
    auto handler = OnChange;  // may free the owner and this editor
    handler();
}

bool InplaceEditor::KeyDown(uint16_t key, TShiftState shift) {
    (void)shift;
    const size_t end = selStart_ + selLength_;
    switch (key) {
        // With a selection, Left and Right only collapse it: start 1 and length 2 put the caret at
        // 1 or at 3.
        case VK_LEFT: selStart_ = selLength_ ? selStart_ : (selStart_ > 0 ? selStart_ - 1 : 0); break;
        case VK_RIGHT: selStart_ = selLength_ ? end : std::min(selStart_ + 1, text_.size()); break;
        case VK_HOME: selStart_ = 0; break;
        case VK_END: selStart_ = text_.size(); break;
        case VK_DELETE: {
            UString before = text_;
            // Without a selection this takes the character after the caret; at the end of the text
            // nothing goes, yet the key counts as used.
            Erase(selStart_, selLength_ ? selLength_ : 1);
            Changed(before);
            return true;
        }
        default: return false;
    }
    selLength_ = 0;
    Sync();
    return true;
}

bool InplaceEditor::KeyPress(char16_t ch) {
    const UString before = text_;
    if (ch == u'\b') {
        if (selLength_) {
            Erase(selStart_, selLength_);
        } else if (mask_.Empty()) {
            if (selStart_ > 0) Erase(selStart_ - 1, 1);
        } else if (size_t prev = mask_.PrevInput(selStart_); prev != UString::npos) {
            // Erase leaves the caret on prev, so backspace jumps over literals.
            Erase(prev, 1);
        }
        Changed(before);
        return true;
    }
    if (ch < u' ') return false;
    if (mask_.Empty()) {
        // With "bc" selected in "abcd", a typed x gives "axd" and the caret at 2.
        text_.replace(selStart_, selLength_, 1, ch);
        selStart_ += 1;
        selLength_ = 0;
        Changed(before);
        return true;
    }
    // Erase below already alters the text and the selection, so a refused character needs these to
    // go back.
    const size_t oldStart = selStart_, oldLength = selLength_;
    if (selLength_) Erase(selStart_, selLength_);
    size_t pos = selStart_;
    if (pos < text_.size() && mask_.IsLiteral(pos) && ch == text_[pos]) {
        selStart_ = pos + 1;  // typing a literal steps over it
    } else {
        pos = mask_.NextInput(pos);
        char16_t c = ch;
        // The blank character is taken at an input position without asking the mask.
        if (pos >= text_.size() || !(c == mask_.Blank() || mask_.Accepts(pos, c))) {
            // Refused: nothing changes, the selection included.
            text_ = before;
            selStart_ = oldStart;
            selLength_ = oldLength;
            Sync();
            return true;
        }
        text_[pos] = c;
        selStart_ = mask_.NextInput(pos + 1);
    }
    Changed(before);
    return true;
}

void EditorKeyDown(InplaceEditor& editor, TWinControl* owner, uint16_t& key, TShiftState shift,
                   const std::function<void(bool cancel)>& end) {
    switch (key) {
        case VK_RETURN: key = 0; end(false); return;
        case VK_ESCAPE: key = 0; end(true); return;
        case VK_TAB: {
            key = 0;
            // Taken before end runs, so that a freed owner is noticed and the focus is left alone.
            ViewLink link = LinkOf(owner);
            end(false);
            if (!Alive(link)) return;
            if (TCustomForm* form = owner->ParentForm()) form->SelectNext(owner, !(shift & ssShift));
            return;
        }
        default:
            if (editor.KeyDown(key, shift)) key = 0;
            return;
    }
}

// Relies on the text being fully selected, as Open leaves it: the first character then replaces
// the old text, and a single Delete clears it. Each step may close the edit or free the owner;
// Alive is asked first, so editing is not called for an owner that is gone.
void TypeAndEnter(TWinControl* owner, const UString& text, const std::function<bool()>& editing) {
    ViewLink link = LinkOf(owner);
    if (text.empty()) {
        uint16_t key = VK_DELETE;
        owner->UserKeyDown(key, 0);
        if (!Alive(link) || !editing()) return;
    }
    for (char16_t c : text) {
        char16_t ch = c;
        owner->UserKeyPress(ch);
        if (!Alive(link) || !editing()) return;
    }
    uint16_t key = VK_RETURN;
    owner->UserKeyDown(key, 0);
    // Enter is expected to close the edit, so only the owner's life decides whether the key is
    // released.
    if (!Alive(link)) return;
    uint16_t up = VK_RETURN;
    owner->UserKeyUp(up, 0);
}

}  // namespace plat::ui
