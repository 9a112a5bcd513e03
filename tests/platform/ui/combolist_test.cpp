// A combo box's open list takes Escape and Return itself: Escape closes the list, Return picks
// the entry the list highlights, and neither presses the window's Cancel or OK.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <string>

#include "plat/testkit/uitest.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

// Opens a drop-down list with Alt+Down, sends keys straight to the list's view, and compares the
// combo's state after each one. Both buttons append to one shared string, so a key that leaked to
// the window would leave a trace there.
class ComboListTest : public plat::testkit::UiTest {};

TEST_F(ComboListTest, TheOpenListTakesEscapeAndReturn) {
    auto* form = new TForm(Application);
    auto* combo = New<TComboBox>(form, form, "cbScript");
    combo->SetStyle(csDropDownList);
    for (const char16_t* item : {u"first", u"second", u"third"}) combo->Items().Add(item);
    combo->SetItemIndex(1);
    std::string pressed;
    auto* ok = New<TButton>(form, form, "bOK");
    ok->SetDefault(true);
    ok->OnClick = [&](TObject*) { pressed += "ok "; };
    auto* cancel = New<TButton>(form, form, "bCancel");
    cancel->SetCancel(true);
    cancel->OnClick = [&](TObject*) { pressed += "cancel "; };
    form->Show();
    driver.Focus(combo);
    // The open list is a view separate from the combo's own widget, so the closing and picking
    // keys must be sent to this view.
    QAbstractItemView* list = static_cast<QComboBox*>(WidgetOf(combo))->view();
    driver.Key(combo, VK_DOWN, ssAlt);
    ASSERT_TRUE(combo->DroppedDown());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 1);
    driver.Key(combo, VK_DOWN, ssAlt);
    ASSERT_TRUE(combo->DroppedDown());
    // The highlight starts on entry 1, which Escape left unchanged; Down moves it to 2, and Return
    // commits it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2) << "Return did not pick the highlighted entry";
    EXPECT_EQ(pressed, "") << "a key of the open list pressed a button of the window";
    form->Hide();
    form->Free();
}

}  // namespace
