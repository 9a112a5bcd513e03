// The main window's menus as a designer sees them: every menu opened, read from the Qt menus the
// layer builds, on the sample module with recent files listed; and the hint of every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "modulefixture.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/bars.h"
#include "plat/ui/menus.h"
#include "services/krtoptions.h"

// After the program's headers: Qt's keyword macros would clash with their names.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

using namespace krtest;
using namespace plat::ui;

namespace {

// The menu bar of the main window (the frame's window title names it).
QMenuBar* MenuBarOf(const TfrmFrame& frame) {
    const QString title = QString::fromStdU16String(frame.Caption());
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* bar = qobject_cast<QMenuBar*>(widget); bar && bar->window()->windowTitle() == title) return bar;
    return nullptr;
}

// What the menu shows, from top to bottom: visible actions only.
std::vector<QAction*> Shown(const QList<QAction*>& actions) {
    std::vector<QAction*> shown;
    for (QAction* action : actions)
        if (action->isVisible()) shown.push_back(action);
    return shown;
}

// Every fault of one menu and its submenus, as "path: fault" lines.
void Walk(const QString& path, QMenu* menu, std::vector<std::string>& faults, int& menus) {
    ++menus;
    auto fault = [&](const QString& what) { faults.push_back((path + ": " + what).toStdString()); };
    const std::vector<QAction*> shown = Shown(menu->actions());
    if (shown.empty()) fault("an empty menu");
    for (size_t i = 0; i < shown.size(); ++i) {
        QAction* action = shown[i];
        if (action->isSeparator()) {
            if (!action->text().isEmpty()) fault("a separator drawn with the text \"" + action->text() + "\"");
            if (i == 0) fault("a separator at the top");
            if (i + 1 == shown.size()) fault("a separator at the bottom");
            if (i > 0 && shown[i - 1]->isSeparator()) fault("two separators in a row");
            continue;
        }
        const QString text = action->text();
        if (text.trimmed().isEmpty()) fault("an item without a caption at " + QString::number(i));
        else if (text.trimmed() == "-") fault("a separator shown as the item \"-\"");
        if (!action->menu()) continue;
        // A submenu that opens on nothing to choose is an enabled command that does nothing.
        const std::vector<QAction*> inside = Shown(action->menu()->actions());
        if (action->isEnabled() && std::none_of(inside.begin(), inside.end(), [](QAction* a) {
                return !a->isSeparator() && a->isEnabled();
            }))
            fault("the submenu " + text + " is enabled with every item in it disabled");
        Walk(path + " > " + text, action->menu(), faults, menus);
    }
}

class MainMenuTest : public ModuleFrameTest {};

TEST_F(MainMenuTest, EveryMenuShowsCaptionsAndSingleSeparatorsOnly) {
    StartShownWithSampleModule();
    ASSERT_NE(frame->Module, nullptr);
    // An empty recent-files group and a listed one each leave one separator around it.
    for (bool withRecent : {false, true}) {
        SCOPED_TRACE(withRecent ? "with recent files" : "without recent files");
        KRTOptions->RecentFiles->Clear();
        if (withRecent) frame->AddRecentFile(frame->ModuleFileName);
        QMenuBar* bar = MenuBarOf(*frame);
        ASSERT_NE(bar, nullptr);
        std::vector<std::string> faults;
        int menus = 0;
        for (QAction* top : Shown(bar->actions())) {
            ASSERT_NE(top->menu(), nullptr) << top->text().toStdString();
            // Opening a menu runs what the program does before it shows (enabling, checks).
            emit top->menu()->aboutToShow();
            Walk(top->text(), top->menu(), faults, menus);
        }
        EXPECT_GE(menus, 8);  // the top-level menus and their submenus were all walked
        EXPECT_EQ(faults, std::vector<std::string>{});
    }
    // No area is open: the command that checks the open one has nothing to check.
    ASSERT_EQ(frame->AreaViewer, nullptr);
    EXPECT_FALSE(frame->actVerifyArea->Enabled());
    EXPECT_FALSE(frame->miVerifyArea->Enabled());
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

// The status-bar hints of every command shown in the menus and on the tool bars, pointed at as a
// designer does, with an area open.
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

// The letter a caption's access mark picks, lower-cased; 0 without one.
QChar AccessLetter(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&') return text[i + 1].toLower();
            ++i;
        }
    return QChar(0);
}

// The Tools menu is reached from the keyboard as every other one: each command has an access
// letter of its own in the menu, though its caption comes from the talk table.
TEST_F(MainMenuTest, TheToolsCommandsHaveAccessLettersOfTheirOwn) {
    StartShownWithSampleModule();
    QMenuBar* bar = MenuBarOf(*frame);
    ASSERT_NE(bar, nullptr);
    QMenu* tools = nullptr;
    for (QAction* top : Shown(bar->actions()))
        if (top->text().remove('&') == "Tools") tools = top->menu();
    ASSERT_NE(tools, nullptr);
    emit tools->aboutToShow();
    std::vector<QChar> letters;
    for (QAction* action : Shown(tools->actions())) {
        if (action->isSeparator()) continue;
        const QChar letter = AccessLetter(action->text());
        EXPECT_NE(letter, QChar(0)) << action->text().toStdString() << " has no access letter";
        EXPECT_EQ(std::count(letters.begin(), letters.end(), letter), 0)
            << action->text().toStdString() << " shares its letter";
        letters.push_back(letter);
    }
    EXPECT_GE(letters.size(), 5u);
}

}  // namespace
