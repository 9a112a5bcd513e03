/*
 * Lists the texts of a form's menu bar by walking its Qt actions depth first, with a submenu's
 * title just before its entries.
 */
#include "plat/testkit/menutext.h"

#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "ui_internal.h"

namespace plat::testkit {

namespace {

void Collect(const QList<QAction*>& actions, std::vector<rtl::UString>& texts) {
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        texts.push_back(action->text().toStdU16String());
        if (action->menu()) Collect(action->menu()->actions(), texts);
    }
}

}  // namespace

std::vector<rtl::UString> ShownMenuTexts(const ui::TCustomForm* form) {
    std::vector<rtl::UString> texts;
    QWidget* window = ui::WidgetOf(form);
    // Only a direct child counts, so a bar nested deeper is ignored; without one the list stays
    // empty.
    auto* bar = window ? window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (bar) Collect(bar->actions(), texts);
    return texts;
}

}  // namespace plat::testkit
