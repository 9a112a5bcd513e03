// The main window's menus as a designer sees them: every menu opened, read from the Qt menus the
// layer builds, on the sample module with recent files listed; and the hint of every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "modulefixture.h"
#include "plat/rtl/classes.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/bars.h"
#include "plat/ui/menus.h"
#include "services/krtoptions.h"
#include "viewer/viewerarea.h"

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

// The access key a caption marks ("&" before it; "&&" is a plain "&"), lower case; 0 for none.
QChar AccessKey(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return QChar();
}

// Items without an access key, and keys two items of one menu share.
void AccessKeyFaults(const std::vector<QAction*>& shown, const std::function<void(const QString&)>& fault) {
    std::map<QChar, QString> taken;
    for (QAction* action : shown) {
        if (action->isSeparator()) continue;
        const QString text = action->text().section('\t', 0, 0);
        const QChar key = AccessKey(text);
        if (key.isNull()) {
            fault("\"" + text + "\" has no access key");
        } else if (!taken.emplace(key, text).second) {
            fault("\"" + text + "\" shares its access key with \"" + taken[key] + "\"");
        }
    }
}

// Every fault of one menu and its submenus, as "path: fault" lines.
void Walk(const QString& path, QMenu* menu, std::vector<std::string>& faults, int& menus) {
    ++menus;
    auto fault = [&](const QString& what) { faults.push_back((path + ": " + what).toStdString()); };
    const std::vector<QAction*> shown = Shown(menu->actions());
    if (shown.empty()) fault("an empty menu");
    AccessKeyFaults(shown, fault);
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

// Every item a menu shows can be chosen by its own access key, as a keyboard user does.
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
        AccessKeyFaults(Shown(bar->actions()), [&](const QString& what) { faults.push_back(what.toStdString()); });
        int menus = 0;
        for (QAction* top : Shown(bar->actions())) {
            ASSERT_NE(top->menu(), nullptr) << top->text().toStdString();
            // Opening a menu runs what the program does before it shows (enabling, checks).
            emit top->menu()->aboutToShow();
            Walk(top->text(), top->menu(), faults, menus);
        }
        EXPECT_GE(menus, 8);  // the top-level menus and their submenus were all walked
        for (const std::string& f : faults) ADD_FAILURE() << f;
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

// The items of one of the program's own popup menus, every one of them as the menu would show it
// were it offered at once (a right click offers fewer): without an access key, or sharing one
// with an item of another caption (items of one caption, such as the two Animate submenus of the
// area view, never show together).
void PopupFaults(const std::string& path, plat::ui::TMenuItem* menu, std::vector<std::string>& faults) {
    std::vector<plat::ui::UString> captions;
    for (int i = 0; i < menu->Count(); ++i) captions.push_back(menu->Items(i)->Caption());
    const std::vector<plat::ui::UString> shown = plat::ui::WithAccessKeys(captions);
    std::map<QChar, QString> taken;
    for (int i = 0; i < menu->Count(); ++i) {
        plat::ui::TMenuItem* item = menu->Items(i);
        if (item->IsLine()) continue;
        const QString text = QString::fromStdU16String(shown[static_cast<size_t>(i)]);
        const QChar key = AccessKey(text);
        if (key.isNull()) {
            faults.push_back(path + ": \"" + text.toStdString() + "\" has no access key");
        } else if (auto [at, added] = taken.emplace(key, text); !added && at->second != text) {
            faults.push_back(path + ": \"" + text.toStdString() + "\" shares its access key with \"" +
                             at->second.toStdString() + "\"");
        }
        if (item->Count() > 0) PopupFaults(path + " > " + text.toStdString(), item, faults);
    }
}

// Every popup menu owned, at any depth, by the component.
void Popups(plat::rtl::TComponent* owner, std::vector<plat::ui::TPopupMenu*>& found) {
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        plat::rtl::TComponent* component = owner->Components(i);
        if (auto* popup = dynamic_cast<plat::ui::TPopupMenu*>(component)) found.push_back(popup);
        Popups(component, found);
    }
}

// The right-click menus of the main window, its panes and the area view carry access keys too.
TEST_F(MainMenuTest, EveryPopupMenuItemHasAnAccessKeyOfItsOwn) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    std::vector<plat::ui::TPopupMenu*> popups;
    Popups(frame, popups);
    ASSERT_NE(frame->AreaViewer, nullptr);
    Popups(frame->AreaViewer, popups);
    EXPECT_GE(popups.size(), 4u);
    std::vector<std::string> faults;
    for (plat::ui::TPopupMenu* popup : popups) PopupFaults(popup->Name(), popup->Items(), faults);
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
