#include "plat/ui/menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <functional>
#include <map>

#include "plat/ui/actnlist.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "ui_internal.h"

namespace plat::ui {

TShortCut ShortCut(uint16_t key, TShiftState shift) {
    TShortCut s = key & 0xFF;
    if (shift & ssShift) s |= scShift;
    if (shift & ssCtrl) s |= scCtrl;
    if (shift & ssAlt) s |= scAlt;
    return s;
}

void ShortCutToKey(TShortCut s, uint16_t& key, TShiftState& shift) {
    key = s & 0xFF;
    shift = 0;
    if (s & scShift) shift |= ssShift;
    if (s & scCtrl) shift |= ssCtrl;
    if (s & scAlt) shift |= ssAlt;
}

namespace {

bool IsKeyCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F;
}

char16_t KeyOf(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The position of the character a caption marks as its access key; npos for none.
size_t MarkedPosition(const UString& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (IsKeyCharacter(caption[i + 1])) return i + 1;
    }
    return UString::npos;
}

}  // namespace

char16_t AccessKeyOf(const UString& caption) {
    const size_t at = MarkedPosition(caption);
    return at == UString::npos ? 0 : caption[at];
}

UString StripHotkey(const UString& caption) {
    UString out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            const char16_t next = caption[i + 1];
            if (next == u'&') {
                out += u'&';
                ++i;
                continue;
            }
            if (IsKeyCharacter(next)) continue;
        }
        out += caption[i];
    }
    return out;
}


std::vector<UString> WithAccessKeys(const std::vector<UString>& captions) {
    // Keys the captions mark themselves are kept; the other captions (each distinct one once) are
    // matched to free keys: first greedily to letters that start a word, in menu order, then by
    // augmenting paths, so that a caption is left without a key only when no assignment of the
    // free keys could give it one.
    // A mark that an earlier item of another caption holds already is given up: the later item
    // takes a free key like an unmarked one, so that no key stands for two items.
    std::vector<char16_t> reserved;
    std::vector<UString> markedBy;  // the caption that holds each reserved key
    std::vector<UString> plain = captions;
    for (UString& caption : plain) {
        const size_t at = MarkedPosition(caption);
        if (at == UString::npos) continue;
        const auto held = std::find(reserved.begin(), reserved.end(), KeyOf(caption[at]));
        if (held == reserved.end()) {
            reserved.push_back(KeyOf(caption[at]));
            markedBy.push_back(caption);
        } else if (markedBy[static_cast<size_t>(held - reserved.begin())] != caption) {
            caption.erase(at - 1, 1);
        }
    }
    std::vector<UString> pending;  // distinct captions without a mark
    for (const UString& caption : plain)
        if (MarkedPosition(caption) == UString::npos && caption != u"-" &&
            std::find(pending.begin(), pending.end(), caption) == pending.end())
            pending.push_back(caption);
    auto isReserved = [&](char16_t key) { return std::find(reserved.begin(), reserved.end(), key) != reserved.end(); };
    // Each pending caption's candidate positions, word starts first.
    std::vector<std::vector<size_t>> candidates(pending.size());
    for (size_t i = 0; i < pending.size(); ++i)
        for (int pass = 0; pass < 2; ++pass)
            for (size_t k = 0; k < pending[i].size(); ++k) {
                const bool wordStart = k == 0 || !IsKeyCharacter(pending[i][k - 1]);
                if ((pass == 0) != wordStart || !IsKeyCharacter(pending[i][k]) || isReserved(KeyOf(pending[i][k])))
                    continue;
                candidates[i].push_back(k);
            }
    std::vector<size_t> chosen(pending.size(), UString::npos);  // position of the key in the caption
    std::map<char16_t, size_t> holder;                           // key -> pending caption holding it
    for (size_t i = 0; i < pending.size(); ++i)
        for (size_t k : candidates[i]) {
            const bool wordStart = k == 0 || !IsKeyCharacter(pending[i][k - 1]);
            if (!wordStart) break;
            if (holder.emplace(KeyOf(pending[i][k]), i).second) {
                chosen[i] = k;
                break;
            }
        }
    std::function<bool(size_t, std::vector<char16_t>&)> augment = [&](size_t i, std::vector<char16_t>& seen) {
        // A free key of the caption's own first; only then one that another caption gives up.
        for (size_t k : candidates[i]) {
            const char16_t key = KeyOf(pending[i][k]);
            if (holder.count(key) != 0) continue;
            if (chosen[i] != UString::npos) holder.erase(KeyOf(pending[i][chosen[i]]));
            holder[key] = i;
            chosen[i] = k;
            return true;
        }
        for (size_t k : candidates[i]) {
            const char16_t key = KeyOf(pending[i][k]);
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            auto held = holder.find(key);
            if (held == holder.end() || augment(held->second, seen)) {
                if (chosen[i] != UString::npos) holder.erase(KeyOf(pending[i][chosen[i]]));
                holder[key] = i;
                chosen[i] = k;
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < pending.size(); ++i)
        if (chosen[i] == UString::npos) {
            std::vector<char16_t> seen;
            augment(i, seen);
        }
    std::vector<UString> shown = plain;
    for (UString& caption : shown) {
        const auto it = std::find(pending.begin(), pending.end(), caption);
        if (it == pending.end()) continue;
        const size_t at = chosen[static_cast<size_t>(it - pending.begin())];
        if (at != UString::npos) caption.insert(at, 1, u'&');  // none: every character of it is taken
    }
    return shown;
}

std::vector<UString> ShownCaptions(const TMenuItem& menu) {
    std::vector<UString> captions;
    for (int i = 0; i < menu.Count(); ++i) {
        const TMenuItem* item = menu.Items(i);
        if (item->Visible() && !MenuLineHidden(*item)) captions.push_back(item->Caption());
    }
    return WithAccessKeys(captions);
}

UString ShownCaption(const TMenuItem& item) {
    const TMenuItem* menu = item.Parent();
    if (!menu || !item.Visible() || MenuLineHidden(item)) return item.Caption();
    const std::vector<UString> shown = ShownCaptions(*menu);
    size_t listed = 0;
    for (int i = 0; i < menu->Count(); ++i) {
        const TMenuItem* sibling = menu->Items(i);
        if (!sibling->Visible() || MenuLineHidden(*sibling)) continue;
        if (sibling == &item) return listed < shown.size() ? shown[listed] : item.Caption();
        ++listed;
    }
    return item.Caption();
}

UString ShortCutToText(TShortCut s) {
    if (!s) return {};
    UString out;
    if (s & scCtrl) out += u"Ctrl+";
    if (s & scShift) out += u"Shift+";
    if (s & scAlt) out += u"Alt+";
    uint16_t key = s & 0xFF;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) out += static_cast<char16_t>(key);
    else if (key >= VK_F1 && key <= VK_F12) out += u"F" + UString(key - VK_F1 >= 9 ? u"1" : u"") + static_cast<char16_t>(u'0' + (key - VK_F1 + 1) % 10);
    else if (key == VK_DELETE) out += u"Del";
    else if (key == VK_INSERT) out += u"Ins";
    else if (key == VK_RETURN) out += u"Enter";
    else if (key == VK_ESCAPE) out += u"Esc";
    else out += u"?";
    return out;
}

struct TMenuItem::ViewRef {
    QPointer<QAction> action;
    QPointer<QMenu> submenu;
    bool hiddenLine = false;  // a line kept out of view: at either end of its menu or after another
    static void TidyLines(TMenuItem& menu);
    static void Place(TMenuItem& menu, TMenuItem& item);
    // An item's enabled look and its submenus' up to the menu bar, which follow what they hold.
    static void ShowEnabledUpwards(TMenuItem& item);
    static void ShowTexts(TMenuItem& menu);
};

bool MenuLineHidden(const TMenuItem& item) { return item.View()->hiddenLine; }

bool MenuItemShownEnabled(const TMenuItem& item) {
    if (!item.Enabled()) return false;
    if (item.Count() == 0 || item.OnClick) return true;
    for (int i = 0; i < item.Count(); ++i) {
        const TMenuItem& child = *item.Items(i);
        if (child.Visible() && !child.IsLine() && MenuItemShownEnabled(child)) return true;
    }
    return false;
}

bool TMenuItem::ShownEnabled() const { return MenuItemShownEnabled(*this); }

void TMenuItem::ViewRef::ShowEnabledUpwards(TMenuItem& item) {
    // A menu bar's titles open whatever they hold, so that a person sees what is there.
    for (TMenuItem* i = &item; i && i->parent_; i = i->parent_)
        if (i->view_->action)
            i->view_->action->setEnabled(i->parent_->parent_ ? MenuItemShownEnabled(*i) : i->enabled_);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), view_(std::make_unique<ViewRef>()) {}

TMenuItem::~TMenuItem() {
    if (action_) action_->UnregisterClient(this);
    // Sub-items go with their parent.
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        child->Free();
    }
    if (parent_) parent_->Remove(this);
    // No signal of the dying Qt objects may reach this item.
    if (view_->action) {
        QObject::disconnect(view_->action, nullptr, nullptr, nullptr);
        view_->action->deleteLater();
    }
    if (view_->submenu) {
        QObject::disconnect(view_->submenu, nullptr, nullptr, nullptr);
        view_->submenu->deleteLater();
    }
}

void TMenuItem::Notification(TComponent* component, rtl::TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == rtl::opRemove && component == action_) action_ = nullptr;
}

void TMenuItem::SetCaption(const UString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    SyncView();
}

void TMenuItem::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    if (checked && radioItem_ && parent_)
        for (TMenuItem* peer : parent_->items_)
            if (peer != this && peer->radioItem_ && peer->groupIndex_ == groupIndex_ && peer->checked_) {
                peer->checked_ = false;
                peer->SyncView();
            }
    SyncView();
}

void TMenuItem::SetEnabled(bool e) { if (e != enabled_) { enabled_ = e; SyncView(); } }
void TMenuItem::SetVisible(bool v) { if (v != visible_) { visible_ = v; SyncView(); } }
void TMenuItem::SetShortCut(TShortCut s) { shortCut_ = s; SyncView(); }

void TMenuItem::SetAction(TBasicAction* action) {
    if (action == action_) return;
    if (action_) action_->UnregisterClient(this);
    action_ = action;
    if (action_) {
        action_->RegisterClient(this);
        ActionChanged();
    }
}

void TMenuItem::ActionChanged() {
    auto* a = dynamic_cast<TAction*>(action_);
    if (!a) return;
    caption_ = a->Caption();
    hint_ = a->Hint();
    enabled_ = a->Enabled();
    visible_ = a->Visible();
    checked_ = a->Checked();
    shortCut_ = a->ShortCut();
    SyncView();
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->parent_) item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    item->SyncView();
    SyncView();
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    if (view_->submenu && item->view_->action) view_->submenu->removeAction(item->view_->action);
    ViewRef::TidyLines(*this);
    ViewRef::ShowEnabledUpwards(*this);
}

void TMenuItem::Delete(int index) {
    TMenuItem* item = Items(index);
    Remove(item);
    item->Free();
}

void TMenuItem::Clear() {
    while (!items_.empty()) Delete(Count() - 1);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const UString& caption) const {
    for (TMenuItem* i : items_)
        if (DisplayCaption(i->caption_) == DisplayCaption(caption)) return i;
    return nullptr;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut s) {
    for (TMenuItem* i : items_) {
        if (!i->visible_) continue;
        if (i->shortCut_ == s && i->enabled_) return i;
        if (TMenuItem* found = i->FindShortCut(s)) return found;
    }
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_) i = i->parent_;
    return i->menu_;
}

void TMenuItem::Click() {
    if (action_) {
        action_->ExecuteFrom(this);
        return;
    }
    rtl::Fire(OnClick, this);
}

namespace {

// The menu bar of a window that a modal form blocks opens no menu: its commands would run behind
// the modal form's back, and a window one of them opens would take no input while the modal form
// runs. A click there gives the keyboard back to the modal form instead.
class BlockedMenuBarFilter : public QObject {
public:
    BlockedMenuBarFilter(QMenuBar* bar, TCustomForm* form) : QObject(bar), form_(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        const QEvent::Type type = event->type();
        const bool input = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                           type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress ||
                           type == QEvent::KeyRelease;
        if (!input || !form_ || TakesInput(form_)) return false;
        if (type == QEvent::MouseButtonPress) ReturnInputToModalForm();
        return true;
    }

private:
    TCustomForm* form_;  // not owned: the form whose window holds the bar, and so outlives it
};

// Whether the menu is a main menu whose form a modal form blocks.
bool BlockedMainMenu(const TMenu* menu) {
    const auto* main = dynamic_cast<const TMainMenu*>(menu);
    const auto* form = main ? dynamic_cast<const TCustomForm*>(main->Owner()) : nullptr;
    return form && !TakesInput(form);
}

}  // namespace

void TMenuItem::UserChoose() {
    for (const TMenuItem* i = this; i && i->parent_; i = i->parent_)
        if (!i->enabled_ || !i->visible_) return;
    if (BlockedMainMenu(GetParentMenu())) return;
    if (autoCheck_) SetChecked(!checked_);
    Click();
}

void TMenuItem::UserOpen() {
    if (enabled_ && !BlockedMainMenu(GetParentMenu())) rtl::Fire(OnClick, this);
}

void TMenuItem::UserHover() {
    if (Application) Application->SetHint(LongHint(hint_));
}

void TMenuItem::SyncView() {
    if (!parent_) return;  // root items have no action of their own
    ViewRef& v = *view_;
    if (!v.action) {
        v.action = new QAction();
        QObject::connect(v.action, &QAction::triggered, v.action, [this] { SafeCall([this] { UserChoose(); }); });
        QObject::connect(v.action, &QAction::hovered, v.action, [this] { SafeCall([this] { UserHover(); }); });
    }
    QAction* a = v.action;
    QSignalBlocker block(a);
    // A separator draws as a line only: a text would be drawn beside it as if it were an item.
    a->setSeparator(IsLine());
    a->setVisible(visible_ && !v.hiddenLine);
    a->setCheckable(checked_ || autoCheck_ || radioItem_);
    a->setChecked(checked_);
    a->setStatusTip(ToQt(LongHint(hint_)));
    if (!items_.empty()) {
        if (!v.submenu) {
            v.submenu = new QMenu();
            QObject::connect(v.submenu, &QMenu::aboutToShow, v.submenu, [this] { SafeCall([this] { UserOpen(); }); });
        }
        a->setMenu(v.submenu);
        for (TMenuItem* child : items_) {
            child->SyncView();
            ViewRef::Place(*this, *child);
        }
    }
    ViewRef::Place(*parent_, *this);
    ViewRef::TidyLines(*parent_);
    ViewRef::ShowEnabledUpwards(*this);
    ViewRef::ShowTexts(*parent_);
}

void TMenuItem::ViewRef::ShowTexts(TMenuItem& menu) {
    // Every item's access key depends on its siblings' captions: a caption change may move them.
    // Only the items shown share out the keys: a hidden item holds none (showing it gives them
    // out again, as every change of an item does).
    const std::vector<UString> shown = ShownCaptions(menu);
    size_t next = 0;
    for (size_t i = 0; i < menu.items_.size(); ++i) {
        const TMenuItem* item = menu.items_[i];
        const bool listed = item->Visible() && !MenuLineHidden(*item);
        const UString caption = listed && next < shown.size() ? shown[next++] : item->caption_;
        QAction* action = item->view_->action;
        if (!action) continue;
        // A menu shows the text after a tab as the item's right-hand shortcut text.
        QString text = item->IsLine() ? QString() : ToQt(caption);
        if (item->shortCut_ && !item->IsLine()) text += QLatin1Char('\t') + ToQt(ShortCutToText(item->shortCut_));
        if (action->text() != text) {
            QSignalBlocker block(action);
            action->setText(text);
        }
    }
}

void TMenuItem::ViewRef::Place(TMenuItem& menu, TMenuItem& item) {
    QMenu* submenu = menu.view_->submenu;
    QAction* action = item.view_->action;
    if (!submenu || !action || submenu->actions().contains(action)) return;
    // An item inserted among others (the recent files above Exit) goes where it stands in the
    // menu, before the first later item already shown; at the end otherwise.
    QAction* before = nullptr;
    auto it = std::find(menu.items_.begin(), menu.items_.end(), &item);
    if (it != menu.items_.end())
        for (++it; it != menu.items_.end() && !before; ++it)
            if ((*it)->view_->action && submenu->actions().contains((*it)->view_->action)) before = (*it)->view_->action;
    submenu->insertAction(before, action);
}

void TMenuItem::ViewRef::TidyLines(TMenuItem& menu) {
    // An optional group that is empty or hidden must not leave two lines in a row, nor a line at
    // either end: a line shows only between two visible items.
    TMenuItem* pending = nullptr;  // the line waiting for a visible item after it
    bool itemBefore = false;
    auto hide = [](TMenuItem* line, bool hidden) {
        if (line->view_->hiddenLine == hidden) return;
        line->view_->hiddenLine = hidden;
        if (line->view_->action) line->view_->action->setVisible(line->visible_ && !hidden);
    };
    for (TMenuItem* item : menu.items_) {
        if (item->IsLine()) {
            if (pending || !itemBefore || !item->visible_) hide(item, true);
            else pending = item;
            continue;
        }
        if (!item->visible_) continue;
        if (pending) hide(pending, false);
        pending = nullptr;
        itemBefore = true;
    }
    if (pending) hide(pending, true);
}

// ---- TMenu ----

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {
    items_->menu_ = this;
    items_->view_->submenu = new QMenu();
}

TMenu::~TMenu() {
    items_->Free();
}

// Brings the actions of the items below `item` that have the shortcut up to date, so that the
// search sees the state the command before this key left, not that of the last idle pass.
static void UpdateShortCutActions(TMenuItem* item, TShortCut s) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->ShortCut() == s)
            if (auto* action = dynamic_cast<TContainedAction*>(child->Action())) {
                if (action->ActionList()) action->ActionList()->UpdateAction(action);
                else action->Update();
            }
        UpdateShortCutActions(child, s);
    }
}

bool TMenu::IsShortCut(uint16_t key, TShiftState shift) {
    const TShortCut s = ShortCut(key, shift);
    if (s == 0) return false;
    UpdateShortCutActions(items_, s);
    TMenuItem* item = items_->FindShortCut(s);
    if (!item) return false;
    item->UserChoose();
    return true;
}

// The menu bar of a main menu, built from its items.
QMenuBar* MenuBarOf(TMainMenu* menu, QWidget* parent, TCustomForm* form) {
    auto* bar = new QMenuBar(parent);
    bar->installEventFilter(new BlockedMenuBarFilter(bar, form));
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* item = menu->Items()->Items(i);
        item->SyncView();
        if (item->View()->action) bar->addAction(item->View()->action);
    }
    return bar;
}

// The mnemonic of a caption: the character after a single '&', upper case; 0 when none.
static char16_t MnemonicOf(const UString& caption) {
    const char16_t c = AccessKeyOf(caption);
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool OpenMenuByMnemonic(TMainMenu* menu, QWidget* window, uint16_t key) {
    if (!menu || !window || key == 0) return false;
    auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) return false;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* item = menu->Items()->Items(i);
        if (!item->Visible() || !item->Enabled() || MnemonicOf(item->Caption()) != key) continue;
        QAction* action = item->View()->action;
        if (!action) return false;
        bar->setActiveAction(action);  // opens the item's menu (its OnClick runs on aboutToShow)
        // A menu opened from the keyboard starts on its first item, so that the first Down goes
        // to the second one and Return runs what is highlighted. The menu is given a Down key
        // rather than an active action: an active action that is a submenu would open it, and
        // the keys after it would go to that submenu.
        if (QMenu* submenu = item->View()->submenu; submenu && submenu->isVisible() && !submenu->activeAction()) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(submenu, &down);
        }
        return true;
    }
    return false;
}

void TPopupMenu::Popup(int x, int y) {
    // The menu takes the pointer over from the control whose press opened it; that control never
    // sees the release, and a hold it kept would take every click of a dialog the choice opens.
    CancelMouseCapture();
    rtl::Fire(OnPopup, this);
    if (TMenuItem* chosen = CurrentModalHost().Popup(*this, x, y)) chosen->UserChoose();
}

}  // namespace plat::ui
