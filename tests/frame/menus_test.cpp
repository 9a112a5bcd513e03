// The main window's menus as a designer sees them: every menu opened, read from the Qt menus the
// layer builds, on the sample module with recent files listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "modulefixture.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/menus.h"
#include "services/krtoptions.h"

// After the program's headers: Qt's keyword macros would clash with their names.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

using namespace krtest;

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
        if (action->menu()) Walk(path + " > " + text, action->menu(), faults, menus);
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
