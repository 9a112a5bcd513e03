// Real Qt input reaches the same entry points as the driver.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "plat/testkit/uitest.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

class WiringTest : public plat::testkit::UiTest {};

TEST_F(WiringTest, QtClicksAndKeysFireOurEventsAndCodeChangesFireNoQtSignals) {
    auto* form = new TForm(Application);
    auto* edit = New<TEdit>(form, form, "eText");
    auto* button = New<TButton>(form, form, "bGo");
    button->SetDefault(true);
    int clicks = 0, changes = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    edit->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    driver.ProcessMessages();

    edit->SetText(u"code");
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(static_cast<QPushButton*>(WidgetOf(button)), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QWidget* line = WidgetOf(edit);
    QTest::keyClicks(line, "ab");
    EXPECT_EQ(edit->Text(), u"abcode");  // code put the caret at 0
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(edit->Modified());
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);  // Enter went to the default button
    button->SetEnabled(false);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    form->Hide();
    form->Free();
}

}  // namespace
