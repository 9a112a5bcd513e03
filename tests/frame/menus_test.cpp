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

}  // namespace
