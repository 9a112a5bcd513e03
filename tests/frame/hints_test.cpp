// The status-bar hints of the running main window: every command shown in the menus and on the
// tool bars, pointed at as a designer does, with the sample module open in an area.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modulefixture.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/bars.h"
#include "plat/ui/menus.h"

// After the program's headers: Qt's keyword macros would clash with their names.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

using namespace krtest;
using namespace plat::ui;

namespace {

QMenuBar* MenuBarOf(const TfrmFrame& frame) {
    const QString title = QString::fromStdU16String(frame.Caption());
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* bar = qobject_cast<QMenuBar*>(widget); bar && bar->window()->windowTitle() == title) return bar;
    return nullptr;
}

// The caption a designer reads: no access letter, no shortcut, no ellipsis.
std::string Plain(const QString& text) {
    QString plain = text.section(QLatin1Char('\t'), 0, 0);
    plain.remove(QLatin1Char('&'));
    if (plain.endsWith(QLatin1String("..."))) plain.chop(3);
    return plain.trimmed().toStdString();
}

struct Command {
    std::string where;    // the menu path or the tool bar button
    std::string caption;  // what the designer reads on it
    std::string hint;     // what the status bar showed while pointing at it
};

class HintsTest : public ModuleFrameTest {
protected:
    std::string StatusHint() const { return plat::rtl::ToAnsi(frame->sbFrame->Panels(0)->Text()); }

    // Points at a placeholder with a known hint first, so that a command that sets no hint of its
    // own shows up as the placeholder.
    void Reset() { Application->SetHint(u"|(stale)"); }

    void WalkMenu(const QString& path, QMenu* menu, std::vector<Command>& commands) {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (!action->isVisible() || action->isSeparator()) continue;
            const QString where = path + " > " + action->text().section(QLatin1Char('\t'), 0, 0);
            if (action->menu()) {
                WalkMenu(where, action->menu(), commands);
                continue;
            }
            Reset();
            action->hover();
            driver.ProcessMessages();
            commands.push_back({where.toStdString(), Plain(action->text()), StatusHint()});
        }
    }
};

TEST_F(HintsTest, EveryMenuItemAndToolButtonShowsItsOwnHint) {
    StartShownWithSampleModule();
    ASSERT_NE(frame->Module, nullptr);
    frame->SelectArea(CExoString("kr_clearing"));
    driver.ProcessMessages();

    std::vector<Command> commands;
    QMenuBar* bar = MenuBarOf(*frame);
    ASSERT_NE(bar, nullptr);
    for (QAction* top : bar->actions())
        if (top->isVisible() && top->menu()) WalkMenu(Plain(top->text()).c_str(), top->menu(), commands);
    const size_t menuCommands = commands.size();
    for (int i = 0; i < frame->ComponentCount(); ++i) {
        auto* button = dynamic_cast<TToolButton*>(frame->Components(i));
        if (!button || button->Style() == tbsSeparator || button->Style() == tbsDivider || !button->Showing())
            continue;
        Reset();
        driver.Hover(button);
        commands.push_back({"button " + std::string(button->Name()),
                            Plain(QString::fromStdU16String(button->Caption())), StatusHint()});
    }
    EXPECT_GT(menuCommands, 40u);
    EXPECT_GT(commands.size() - menuCommands, 20u);

    // Two commands may share a hint only when the designer reads them as the same command.
    std::map<std::string, const Command*> byHint;
    for (const Command& command : commands) {
        SCOPED_TRACE(command.where);
        EXPECT_NE(command.hint, "") << "no hint";
        EXPECT_NE(command.hint, "(stale)") << "the hint of the command pointed at before";
        auto [found, added] = byHint.emplace(command.hint, &command);
        if (!added) {
            EXPECT_EQ(found->second->caption, command.caption)
                << "\"" << command.hint << "\" is also the hint of " << found->second->where;
        }
    }
}

}  // namespace
