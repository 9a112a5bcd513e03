// The menus and buttons on the screen as Qt draws them.
#include "plat/ui/onscreen.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolTip>

#include "plat/ui/forms.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

// Qt menu texts may hold a shortcut after a tab, so the caption is cut there: Open, tab, Ctrl+O
// gives Open. `local` is in the coordinates of `on`; the right and bottom edges lie one past the
// last pixel, so an item 80 wide at screen x 100 spans 100 to 180.
ShownMenuItem ItemOf(QAction* action, const QRect& local, QWidget* on) {
    ShownMenuItem item;
    QString text = action->text();
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) text.truncate(tab);
    item.caption = FromQt(text);
    item.enabled = action->isEnabled();
    item.checked = action->isChecked();
    item.submenu = action->menu() != nullptr;
    const QPoint at = on->mapToGlobal(local.topLeft());
    item.screen = TRect{at.x(), at.y(), at.x() + local.width(), at.y() + local.height()};
    return item;
}

}  // namespace

std::vector<ShownMenuItem> MenuBarTitles(const TCustomForm& form) {
    std::vector<ShownMenuItem> titles;
    QWidget* window = WidgetOf(&form);
    // Only direct children are searched, so a menu bar inside some nested widget is not taken for
    // the window's own.
    auto* bar = window != nullptr ? window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (bar == nullptr || !bar->isVisible()) return titles;
    for (QAction* action : bar->actions())
        if (action->isVisible() && !action->isSeparator())
            titles.push_back(ItemOf(action, bar->actionGeometry(action), bar));
    return titles;
}

std::vector<std::vector<ShownMenuItem>> ShownMenus(std::vector<int>* highlighted) {
    std::vector<QMenu*> menus;
    QWidget* top = QApplication::activePopupWidget();
    // The active popup is left out here and added after the loop, so that it comes last whatever
    // order Qt lists the windows in.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible() && widget != top)
            menus.push_back(menu);
    if (auto* menu = qobject_cast<QMenu*>(top); menu != nullptr && menu->isVisible()) menus.push_back(menu);
    std::vector<std::vector<ShownMenuItem>> shown;
    if (highlighted != nullptr) highlighted->clear();
    for (QMenu* menu : menus) {
        std::vector<ShownMenuItem> items;
        // Stays -1 when no listed item is highlighted. The index counts listed items only: with
        // New, a separator and a highlighted Open it is 1, not 2.
        int active = -1;
        for (QAction* action : menu->actions()) {
            if (!action->isVisible() || action->isSeparator()) continue;
            if (action == menu->activeAction()) active = static_cast<int>(items.size());
            items.push_back(ItemOf(action, menu->actionGeometry(action), menu));
        }
        shown.push_back(std::move(items));
        // One entry is added for each menu, so `highlighted` runs parallel to the returned list.
        if (highlighted != nullptr) highlighted->push_back(active);
    }
    return shown;
}

std::vector<ShownMenuItem> ActiveWindowButtons() {
    std::vector<ShownMenuItem> buttons;
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr) return buttons;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // A button without text, such as one with an icon alone, is left out because there is no
        // caption to report.
        if (!button->isVisible() || button->text().isEmpty()) continue;
        ShownMenuItem item;
        item.caption = FromQt(button->text());
        item.enabled = button->isEnabled();
        item.checked = button->isChecked();
        const QPoint at = button->mapToGlobal(QPoint(0, 0));
        item.screen = TRect{at.x(), at.y(), at.x() + button->width(), at.y() + button->height()};
        buttons.push_back(item);
    }
    return buttons;
}

UString ShownToolTip() { return QToolTip::isVisible() ? FromQt(QToolTip::text()) : UString(); }

// Gives an empty text unless the active window itself is a message box; the cast also turns a null
// active window into null.
UString ShownMessageText() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
    return box != nullptr ? FromQt(box->text()) : UString();
}

}  // namespace plat::ui
