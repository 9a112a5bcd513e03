// The contents pane's keys in the running main window on the sample module: Shift+Return goes to
// an area's view with the keyboard, whether the area was open already or not, so that the next
// key (the Menu key above all) is the view's.
#include <gtest/gtest.h>

#include "frame/framaininventory.h"
#include "modulefixture.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;

class ContentsPaneKeys : public krtest::ModuleFrameTest {};

TEST_F(ContentsPaneKeys, ShiftReturnOnAnAreaGivesItsViewTheKeyboardOpenOrNot) {
    StartShownWithSampleModule();
    TfraMainInventory* pane = frame->fraInventory;
    ASSERT_NE(pane->AreasNode, nullptr);
    TTreeNode* clearing = nullptr;
    for (int i = 0; i < pane->AreasNode->Count(); ++i)
        if (pane->AreasNode->Item(i)->Text() == u"Sample Clearing") clearing = pane->AreasNode->Item(i);
    ASSERT_NE(clearing, nullptr);
    clearing->MakeVisible();
    for (const char* when : {"not yet open", "open already"}) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(driver.SelectNode(clearing));
        driver.Focus(pane->tvMain);
        ASSERT_TRUE(pane->tvMain->Focused());
        driver.Key(pane->tvMain, VK_RETURN, ssShift);
        driver.ProcessMessages();
        ASSERT_NE(frame->AreaViewer, nullptr);
        EXPECT_TRUE(frame->AreaViewer->GLPanel->Focused());
    }
}

}  // namespace
