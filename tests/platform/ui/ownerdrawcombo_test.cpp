// Owner-drawn combo boxes: every entry is drawn by the handler, plain and selected, into the
// pictures the view shows for it, at the item height; only new or changed entries are drawn
// again, and entries added inside BeginUpdate/EndUpdate are drawn once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QIcon>
#include <QImage>

#include <utility>
#include <vector>

#include "plat/rtl/exceptions.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/forms.h"
#include "plat/ui/graphics.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

class OwnerDrawComboTest : public plat::testkit::UiTest {};

TEST_F(OwnerDrawComboTest, EntriesAreDrawnByTheHandlerAtTheItemHeight) {
    auto* form = new TForm(Application);
    auto* combo = New<TComboBox>(form, form, "cbCursor");
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetItemHeight(20);
    combo->SetWidth(100);
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    combo->OnDrawItem = [&](plat::rtl::TObject*, int index, TRect rect, TOwnerDrawState state) {
        drawn.emplace_back(index, state);
        EXPECT_EQ(rect.Bottom - rect.Top, 20);
        combo->Canvas().Brush().Color = (state & odSelected) != 0 ? clBlue : (index == 1 ? clRed : clWhite);
        combo->Canvas().FillRect(rect);
    };
    combo->Items().Add(u"");
    combo->Items().Add(u"");
    form->Show();
    driver.ProcessMessages();
    const std::vector<std::pair<int, TOwnerDrawState>> expected = {{0, 0}, {0, odSelected}, {1, 0}, {1, odSelected}};
    EXPECT_EQ(drawn, expected);
    auto* view = static_cast<QComboBox*>(WidgetOf(combo));
    ASSERT_EQ(view->count(), 2);
    EXPECT_EQ(view->iconSize().height(), 20);
    const QImage plain = view->itemIcon(1).pixmap(view->iconSize(), QIcon::Normal).toImage();
    const QImage selected = view->itemIcon(1).pixmap(view->iconSize(), QIcon::Selected).toImage();
    EXPECT_EQ(plain.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(selected.pixelColor(5, 5), QColor(0, 0, 255));
    // Selecting draws nothing new; a new entry draws only itself.
    drawn.clear();
    combo->SetItemIndex(1);
    EXPECT_TRUE(drawn.empty());
    combo->Items().Add(u"");
    EXPECT_EQ(drawn, (std::vector<std::pair<int, TOwnerDrawState>>{{2, 0}, {2, odSelected}}));
    drawn.clear();
    combo->Items().BeginUpdate();
    for (int i = 0; i < 100; ++i) combo->Items().Add(u"");
    EXPECT_TRUE(drawn.empty());
    combo->Items().EndUpdate();
    EXPECT_EQ(drawn.size(), 200u);
    EXPECT_EQ(view->count(), 103);
    EXPECT_THROW(combo->Canvas(), plat::rtl::Exception);
    form->Hide();
    form->Free();
}

}  // namespace
