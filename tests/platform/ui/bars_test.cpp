// Tool buttons' down rules and the status bar's panels.
#include <gtest/gtest.h>

#include "plat/testkit/uitest.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/imglist.h"

namespace {

using namespace plat::ui;

class BarsTest : public plat::testkit::UiTest {};

TEST_F(BarsTest, ToolButtonsFollowTheirStyleAndGroup) {
    auto* form = new TForm(Application);
    auto* bar = New<TToolBar>(form, form, "tbMain");
    bar->SetAlign(alTop);
    auto make = [&](TToolButtonStyle style, bool grouped) {
        auto* b = New<TToolButton>(form, bar);
        b->SetStyle(style);
        b->SetGrouped(grouped);
        return b;
    };
    TToolButton* plain = make(tbsButton, false);
    TToolButton* toggle = make(tbsCheck, false);
    make(tbsSeparator, false);
    TToolButton* a = make(tbsCheck, true);
    TToolButton* b = make(tbsCheck, true);
    int clicks = 0;
    for (TToolButton* t : {plain, toggle, a, b}) t->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    EXPECT_EQ(toggle->Left(), plain->Left() + plain->Width());
    EXPECT_EQ(a->Left(), toggle->Left() + toggle->Width() + 8);  // after the separator

    struct Step { TToolButton* button; bool plainDown, toggleDown, aDown, bDown; };
    const Step steps[] = {
        {plain, false, false, false, false}, {toggle, false, true, false, false}, {toggle, false, false, false, false},
        {a, false, false, true, false},      {b, false, false, false, true},      {b, false, false, false, true},
    };
    int expectedClicks = 0;
    for (const Step& s : steps) {
        driver.Click(s.button);
        ++expectedClicks;
        EXPECT_EQ(plain->Down(), s.plainDown);
        EXPECT_EQ(toggle->Down(), s.toggleDown);
        EXPECT_EQ(a->Down(), s.aDown);
        EXPECT_EQ(b->Down(), s.bDown) << expectedClicks;
    }
    EXPECT_EQ(clicks, expectedClicks);
    a->SetDown(true);  // by code: the peer is released, nothing fires
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(clicks, expectedClicks);

    // A linked action runs instead of OnClick.
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    plain->SetAction(action);
    driver.Click(plain);
    EXPECT_EQ(executed, 1);
    form->Free();
}

TEST_F(BarsTest, ActionsWithoutHandlerAreDisabledForTheirClients) {
    auto* form = new TForm(Application);
    auto* bar = New<TToolBar>(form, form, "tbMain");
    auto* button = New<TToolButton>(form, bar, "tbGo");
    auto* menu = new TMainMenu(form);
    auto* item = new TMenuItem(form);
    menu->Items()->Add(item);
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetShortCut(ShortCut('G', ssCtrl));
    button->SetAction(action);
    item->SetAction(action);
    form->Show();
    EXPECT_FALSE(action->Enabled());
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(item->Enabled());
    EXPECT_FALSE(action->Execute());
    EXPECT_FALSE(list->IsShortCut('G', ssCtrl));
    int executed = 0;
    action->SetOnExecute([&](TObject*) { ++executed; });
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(item->Enabled());
    action->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());
    action->SetEnabled(true);
    // A handler assigned directly reaches the clients at the next idle update.
    action->SetOnExecute(nullptr);
    EXPECT_FALSE(button->Enabled());
    action->OnExecute = [&](TObject*) { ++executed; };
    driver.Idle();
    EXPECT_TRUE(button->Enabled());
    driver.Click(button);
    EXPECT_EQ(executed, 1);
    // The rule can be switched off.
    action->OnExecute = nullptr;
    action->SetDisableIfNoHandler(false);
    EXPECT_TRUE(action->Enabled());
    EXPECT_TRUE(item->Enabled());
    form->Free();
}

// Buttons 40 wide, then a separator and two more: 208 pixels in one row.
TEST_F(BarsTest, AWrapableToolBarPutsItsButtonsInRowsWithinItsWidth) {
    auto* form = new TForm(Application);
    form->SetClientHeight(200);
    auto* bar = New<TToolBar>(form, form, "tbMain");
    bar->SetAlign(alTop);
    bar->SetButtonWidth(40);
    std::vector<TToolButton*> buttons;
    for (TToolButtonStyle style : {tbsButton, tbsButton, tbsButton, tbsSeparator, tbsButton, tbsButton}) {
        buttons.push_back(New<TToolButton>(form, bar));
        buttons.back()->SetStyle(style);
    }
    auto* below = New<TPanel>(form, form, "pBelow");
    below->SetAlign(alClient);
    form->SetClientWidth(120);
    form->Show();
    const int row = bar->ButtonHeight();
    struct Case { bool wrapable; int width; int rows; TPoint fourth, fifth; };
    const Case cases[] = {
        {false, 120, 1, {128, 0}, {168, 0}},
        {true, 120, 2, {0, row}, {40, row}},  // the separator that would begin the second row takes no room
        {true, 300, 1, {128, 0}, {168, 0}},   // widened: one row again
        {true, 100, 3, {48, row}, {0, 2 * row}},
    };
    for (const Case& c : cases) {
        bar->SetWrapable(c.wrapable);
        form->SetClientWidth(c.width);
        driver.ProcessMessages();
        SCOPED_TRACE(testing::Message() << "wrapable " << c.wrapable << " width " << c.width);
        EXPECT_EQ(bar->Width(), c.width);
        EXPECT_EQ(bar->NaturalSize(c.width).cy, c.rows * row + 4);
        EXPECT_EQ(bar->Height(), c.rows * row + 4);
        EXPECT_EQ(below->Top(), bar->Height());  // what lies below moves down
        EXPECT_EQ((TPoint{buttons[4]->Left(), buttons[4]->Top()}), c.fourth);
        EXPECT_EQ((TPoint{buttons[5]->Left(), buttons[5]->Top()}), c.fifth);
        if (c.wrapable) {
            for (TToolButton* b : buttons) EXPECT_LE(b->Left() + b->Width(), bar->ClientWidth());
        }
    }
    form->Free();
}

// A bar of captions only is one line of text high; with images the caption goes below the image.
// A bar whose buttons show either an image or a caption (pictures for some, words for others) is
// one line high too: it leaves no empty band below its buttons.
TEST_F(BarsTest, CaptionedButtonsAreAsHighAsWhatTheyShow) {
    struct Case {
        const char* name;
        bool images;         // the bar has an image list
        bool pictured;       // the second button shows its image, without a caption
        bool captionAndImage;  // the first button shows an image above its caption
        bool tall;           // the row holds an image and a line of text below it
    };
    const Case cases[] = {
        {"captions only", false, false, false, false},
        {"an image list, no button showing an image", true, false, false, false},
        {"a caption and a picture beside it", true, true, false, false},
        {"a caption below its image", true, false, true, true},
        {"a caption below its image, a picture beside it", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = new TForm(Application);
        form->SetClientWidth(300);
        auto* bar = New<TToolBar>(form, form, "tbCaptions");
        bar->SetAlign(alTop);
        bar->SetShowCaptions(true);
        auto* below = New<TPanel>(form, form, "pBelow");
        below->SetAlign(alClient);
        auto* button = New<TToolButton>(form, bar, "bOpen");
        button->SetCaption(u"Open");
        auto* picture = New<TToolButton>(form, bar, "bFilter");
        if (c.images) {
            auto* images = new TImageList(form);
            images->SetWidth(16);
            images->SetHeight(16);
            TBitmap square;
            square.SetSize(16, 16);
            images->AddMasked(square, clWhite);
            bar->SetImages(images);
        }
        if (c.pictured) picture->SetImageIndex(0);
        else picture->SetCaption(u"Filter");
        if (c.captionAndImage) button->SetImageIndex(0);
        bar->ArrangeButtons();
        form->Show();
        driver.ProcessMessages();
        if (c.tall) {
            EXPECT_GE(button->Height(), 3 + 17 + 10);  // the image, then a line of text below it
        } else {
            EXPECT_LT(button->Height(), 3 + 17 + 10);
        }
        // The default font's line fits the default button height.
        if (!c.pictured && !c.captionAndImage) {
            EXPECT_EQ(button->Height(), bar->ButtonHeight());
        }
        EXPECT_EQ(picture->Height(), button->Height()) << "the buttons of a row are equally high";
        EXPECT_EQ(bar->Height(), button->Height() + 4);
        EXPECT_EQ(below->Top(), bar->Height());
        form->Free();
    }
}

TEST_F(BarsTest, StatusBarPanelsAndSimpleText) {
    auto* form = new TForm(Application);
    form->SetClientWidth(300);
    form->SetClientHeight(100);
    auto* status = New<TStatusBar>(form, form, "sbMain");
    TStatusPanel* first = status->AddPanel();
    first->SetWidth(120);
    first->SetText(u"Area: Harbour");
    status->AddPanel()->SetText(u"x 10, y 4");
    form->Show();
    EXPECT_EQ(status->Top() + status->Height(), form->ClientHeight());
    EXPECT_EQ(status->PanelRect(0), Rect(0, 0, 120, status->ClientHeight()));
    EXPECT_EQ(status->PanelRect(1).Right, status->ClientWidth());  // the last takes the rest
    auto image = driver.Grab(status);
    int dark = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < image.height; ++y) dark += image.Pixel(x, y) == clBlack;
    EXPECT_GT(dark, 10);  // the first panel's text
    status->SetSimplePanel(true);
    status->SetSimpleText(u"");
    image = driver.Grab(status);
    dark = 0;
    for (int x = 0; x < image.width; ++x)
        for (int y = 0; y < image.height; ++y) dark += image.Pixel(x, y) == clBlack;
    EXPECT_EQ(dark, 0);  // the panels are hidden behind the empty simple text
    form->Free();
}

}  // namespace

namespace {

using namespace plat::ui;

class SplitterTest : public plat::testkit::UiTest {};

TEST_F(SplitterTest, ResizesTheNeighbourWithinMinSizeAndOnCanResize) {
    auto* form = new TForm(Application);
    form->SetClientWidth(400);
    form->SetClientHeight(200);
    auto* left = New<TPanel>(form, form, "pLeft");
    left->SetAlign(alLeft);
    left->SetWidth(100);
    auto* splitter = New<TSplitter>(form, form, "spLeft");
    splitter->SetMinSize(40);
    auto* client = New<TPanel>(form, form, "pClient");
    client->SetAlign(alClient);
    form->Show();
    EXPECT_EQ(splitter->ResizedControl(), left);
    EXPECT_EQ(splitter->Left(), 100);
    struct Case { int delta; int expected; };
    const Case cases[] = {{50, 150}, {-1000, 40}, {1000, 400 - 3 - 40}};
    for (const Case& c : cases) {
        splitter->UserDrag(c.delta);
        EXPECT_EQ(left->Width(), c.expected) << c.delta;
        EXPECT_EQ(splitter->Left(), c.expected);
    }
    splitter->OnCanResize = [](TObject*, int& size, bool& accept) {
        accept = size != 200;
        size = size / 10 * 10;
    };
    EXPECT_EQ(splitter->UserDrag(-157), -1);  // 200 refused
    EXPECT_EQ(splitter->UserDrag(-150), 200);  // 207 rounded down
    form->Free();
}

TEST_F(BarsTest, ControlBarRearrangesBandsInRows) {
    auto* form = new TForm(Application);
    auto* bar = new TControlBar(form);
    bar->SetParent(form);
    bar->SetAlign(alTop);
    TPanel* panels[3];
    for (TPanel*& p : panels) {
        p = new TPanel(form);
        p->SetWidth(50);
        p->SetParent(bar);
    }
    std::vector<TControl*> moved;
    bar->OnBandMove = [&](TObject*, TControl* band) { moved.push_back(band); };
    bar->ArrangeBands();
    struct Case { int band, x, y; std::vector<int> rows, lefts; int rowCount; };
    const Case cases[] = {
        {-1, 0, 0, {0, 0, 0}, {11, 74, 137}, 1},
        {2, 0, 30, {0, 0, 1}, {11, 74, 11}, 2},      // to a new row below
        {0, 100, 5, {0, 0, 1}, {74, 11, 11}, 2},     // after the second band
        {0, 0, 40, {1, 0, 1}, {11, 11, 74}, 2},      // before the third band
        {1, 200, 80, {0, 1, 0}, {11, 11, 74}, 2},    // the emptied row closes up
    };
    for (const Case& c : cases) {
        if (c.band >= 0) bar->UserMoveBand(panels[c.band], c.x, c.y);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bar->BandRow(panels[i]), c.rows[i]) << "band " << i << " after moving " << c.band;
            EXPECT_EQ(panels[i]->Left(), c.lefts[i]) << "band " << i << " after moving " << c.band;
            EXPECT_EQ(panels[i]->Top(), c.rows[i] * bar->RowSize() + 2);
        }
        EXPECT_EQ(bar->RowCount(), c.rowCount);
    }
    EXPECT_EQ(moved.size(), 4u);
    EXPECT_EQ(bar->BandRow(form), -1);
    panels[0]->Free();
    panels[2]->Free();  // the first row empties and closes up
    EXPECT_EQ(bar->RowCount(), 1);
    EXPECT_EQ(bar->BandRow(panels[1]), 0);
    form->Free();
}

}  // namespace

namespace {

// A tick set by position is drawn under the bar, beside none from Frequency.
TEST_F(BarsTest, TrackBarTicksSetOneByOneAreDrawn) {
    auto* form = new TForm(Application);
    form->SetClientWidth(240);
    form->SetClientHeight(60);
    auto* bar = New<TTrackBar>(form, form, "tbTicks");
    bar->SetBounds(10, 10, 200, 33);
    bar->SetMax(100);
    bar->SetFrequency(1000);  // no interval ticks inside the range
    form->Show();
    auto darkPixels = [&] {
        const auto image = driver.Grab(bar);
        int dark = 0;
        for (int y = image.height - 5; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const TColor c = image.Pixel(x, y);
                dark += (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60;
            }
        return dark;
    };
    const int before = darkPixels();
    bar->SetTick(25);
    bar->SetTick(75);
    EXPECT_EQ(bar->Ticks(), (std::vector<int>{25, 75}));
    EXPECT_GE(darkPixels(), before + 6);
    form->Free();
}

}  // namespace
