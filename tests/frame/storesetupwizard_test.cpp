// The store set-up wizard owned by the running main window on the user's copy of the sample
// module with its clearing open: from the placed store it places the merchant into the viewer's
// instance file, writes the script and the conversation into the work folder, lists them in the
// contents tree and leaves the area modified; from the placed merchant it places a store. Under
// Xvfb (StoreSetupWizardUnderXvfb) the wizard over the main window is saved as a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "dialogs/dlgstoresetupwizard.h"
#include "palette/frablueprintselect.h"
#include "palette/paletteloader.h"
#include "modulefixture.h"
#include "module/module.h"
#include "objects/creatureinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/storeinstance.h"
#include "plat/testkit/displaygrab.h"
#include "module/factionsystem.h"
#include "plat/sys/paths.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

TTreeNode* BlueprintNode(TfraBlueprintSelect* frame, const char* resRef) {
    for (int i = 0; i < frame->tvStandard->Items().Count(); ++i) {
        TTreeNode* node = frame->tvStandard->Items().Item(i);
        const PaletteData* data = NodeData(node);
        if (data == nullptr || data->ResRef != CResRef(resRef)) continue;
        for (TTreeNode* parent = node->Parent(); parent != nullptr; parent = parent->Parent()) parent->Expand(false);
        return node;
    }
    return nullptr;
}

bool HasChild(TTreeNode* branch, const char16_t* text) {
    if (branch == nullptr) return false;
    for (TTreeNode* child = branch->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->Text() == text) return true;
    return false;
}

template <class T> T* FindByTag(TInstanceList& list, const char* tag) {
    for (auto& object : list)
        if (auto* typed = dynamic_cast<T*>(object.get()); typed && typed->Tag == CExoString(tag)) return typed;
    return nullptr;
}

class StoreSetupWizardInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartShownWithSampleModule();
        ASSERT_NE(frame->Module, nullptr);
        ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
        ASSERT_NE(frame->AreaViewer, nullptr);
        viewer = frame->AreaViewer;
        ASSERT_EQ(CurrentInstanceViewer(), static_cast<TInstanceViewerLink*>(viewer));
        file = viewer->GetInstanceFile();
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override {
        if (frame != nullptr) {
            for (TfrmViewerArea* open : frame->OpenViewers()) open->AreaModified = false;
            frame->Modified = 0;
        }
        ModuleFrameTest::TearDown();
    }
    std::string WorkFile(const std::string& name) const {
        return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())) + "/" + name;
    }
    // The sample merchant, selected in the clearing so that the wizard gives him a store.
    TKRCreatureInstance* SelectTheMerchant() {
        TKRCreatureInstance* merchant = FindByTag<TKRCreatureInstance>(file->CreatureList, "KR_MERCHANT");
        if (merchant != nullptr) viewer->SelectionList = {merchant};
        return merchant;
    }
    // Runs the wizard on the selection: the first page filled in, the sample store chosen on the
    // store page, then the rest as `then` goes on.
    int RunWithTheSampleStore(const char16_t* conversation,
                              const std::function<void(TdlgStoreSetupWizard&, Driver&)>& then) {
        ModalScript script;
        script.Form("dlgStoreSetupWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto& wizard = static_cast<TdlgStoreSetupWizard&>(form);
            wizard.eConversationResRef->SetText(conversation);
            d.Click(wizard.bNext);
            ASSERT_EQ(wizard.GetCurrentPage(), TdlgStoreSetupWizard::kStorePage);
            ASSERT_TRUE(d.SelectNode(BlueprintNode(wizard.StoreSelect, "kr_store001")));
            then(wizard, d);
        });
        return RunStoreSetupWizard(frame, CurrentInstanceViewer(), frame);
    }

    TfrmViewerArea* viewer = nullptr;
    TGITFile* file = nullptr;
};

TEST_F(StoreSetupWizardInFrame, TheSampleStoreGetsItsMerchant) {
    // The sample's factions: "Hostile" is hostile to the players, "Merchant" is not.
    {
        FactionSystem factions;
        ASSERT_TRUE(factions.Load());
        EXPECT_EQ(factions.GetFactionName(1), "Hostile");
        EXPECT_LT(factions.GetReputation(0, 1, false), 10);
        EXPECT_EQ(factions.GetFactionName(3), "Merchant");
        EXPECT_GE(factions.GetReputation(0, 3, false), 10);
    }
    TKRStoreInstance* store = FindByTag<TKRStoreInstance>(file->StoreList, "KR_STORE001");
    ASSERT_NE(store, nullptr);
    ASSERT_NE(FindByTag<TKRCreatureInstance>(file->CreatureList, "KR_MERCHANT"), nullptr);
    const size_t creatures = file->CreatureList.size();
    viewer->AreaModified = false;
    viewer->SelectionList = {store};

    ModalScript script;
    script.Form("dlgStoreSetupWizard", Match::Exact(u"Store Setup Wizard"), [&](TForm& form, Driver& d) {
        auto* wizard = static_cast<TdlgStoreSetupWizard*>(&form);
        EXPECT_EQ(wizard->Owner(), frame);
        EXPECT_EQ(wizard->Area, file);
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->GetCurrentPage(), TdlgStoreSetupWizard::kShopkeeperPage);
        // The frame copies the main window's creature palette.
        TTreeNode* merchant = BlueprintNode(wizard->ShopkeeperSelect, "kr_merchant");
        ASSERT_NE(merchant, nullptr);
        EXPECT_EQ(merchant->Text(), u"Hesper the Merchant");
        ASSERT_TRUE(d.SelectNode(merchant));
        const bool pictures = std::getenv("KRT_SCREENSHOT_DIR") != nullptr;
        if (pictures) {
            ASSERT_TRUE(plat::testkit::WaitForExposed(wizard));
            d.Screenshot(wizard, "shopkeeper");
        }
        d.DoubleClick(wizard->ShopkeeperSelect->tvStandard);  // a confirmed choice moves on
        ASSERT_EQ(wizard->GetCurrentPage(), TdlgStoreSetupWizard::kFinishPage);
        EXPECT_FALSE(wizard->pFaction->Visible());
        if (pictures) d.Screenshot(wizard, "finish");
        d.Click(wizard->bFinish);
    });
    EXPECT_EQ(RunStoreSetupWizard(frame, CurrentInstanceViewer(), frame), mrOk);

    // The merchant stands at the store, in the viewer's own instance file, undoably.
    ASSERT_EQ(file->CreatureList.size(), creatures + 1);
    auto* placed = dynamic_cast<TKRCreatureInstance*>(file->CreatureList.back().get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->TemplateResRef, CResRef("kr_merchant"));
    EXPECT_FLOAT_EQ(placed->Position.x, store->Position.x);
    EXPECT_FLOAT_EQ(placed->Position.y, store->Position.y);
    EXPECT_EQ(placed->Conversation, CResRef("store001"));
    EXPECT_TRUE(viewer->AreaModified);

    // The script and the conversation in the work folder and in the contents tree.
    EXPECT_TRUE(std::filesystem::exists(WorkFile("openstore001.kss")));
    EXPECT_TRUE(std::filesystem::exists(WorkFile("openstore001.kcs")));
    EXPECT_TRUE(std::filesystem::exists(WorkFile("store001.dlg")));
    EXPECT_TRUE(HasChild(frame->fraInventory->ConversationsNode, u"store001"));
    EXPECT_TRUE(HasChild(frame->fraInventory->ScriptsNode, u"openstore001"));
}

TEST_F(StoreSetupWizardInFrame, TheSampleMerchantGetsAStore) {
    TKRCreatureInstance* merchant = SelectTheMerchant();
    ASSERT_NE(merchant, nullptr);
    const size_t stores = file->StoreList.size();
    EXPECT_EQ(RunWithTheSampleStore(u"hesper_shop", [](TdlgStoreSetupWizard& wizard, Driver& d) {
                  d.Click(wizard.bNext);
                  d.Click(wizard.bFinish);
              }),
              mrOk);
    ASSERT_EQ(file->StoreList.size(), stores + 1);
    EXPECT_FLOAT_EQ(file->StoreList.back()->Position.x, merchant->Position.x);
    EXPECT_EQ(merchant->Conversation, CResRef("hesper_shop"));
    EXPECT_TRUE(viewer->AreaModified);
    // The store's tag is its own in the module (the clearing's store was made from the same
    // blueprint), and the open-store script finds the store by it.
    const CExoString tag = static_cast<TKRStoreInstance*>(file->StoreList.back().get())->Tag;
    for (size_t i = 0; i + 1 < file->StoreList.size(); ++i)
        EXPECT_FALSE(static_cast<TKRStoreInstance*>(file->StoreList[i].get())->Tag.CompareNoCase(tag)) << tag.Text();
    std::ifstream source(WorkFile("openstore001.kss"));
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(std::string("\"") + tag.Text() + "\""), std::string::npos) << text;

    // With no selection, or two, the command does not run.
    viewer->SelectionList.clear();
    EXPECT_EQ(RunStoreSetupWizard(frame, CurrentInstanceViewer(), frame), mrNone);
}

// Return all the way, as a designer goes through the wizard from the keyboard: Return in the
// store list confirms the store and moves on, and Return on the finish page finishes, not Back.
TEST_F(StoreSetupWizardInFrame, ReturnOnTheFinishPageFinishes) {
    TKRCreatureInstance* merchant = SelectTheMerchant();
    ASSERT_NE(merchant, nullptr);
    const size_t stores = file->StoreList.size();
    EXPECT_EQ(RunWithTheSampleStore(u"keyboard_shop", [](TdlgStoreSetupWizard& wizard, Driver& d) {
                  d.Key(wizard.StoreSelect->tvStandard, VK_RETURN);
                  ASSERT_EQ(wizard.GetCurrentPage(), TdlgStoreSetupWizard::kFinishPage);
                  TWinControl* focused = wizard.ActiveControl();
                  ASSERT_NE(focused, nullptr);
                  EXPECT_NE(focused, static_cast<TWinControl*>(wizard.bBack)) << "the keyboard is on Back";
                  d.Key(focused, VK_RETURN);
                  EXPECT_EQ(wizard.ModalResult(), mrOk) << "Return did not finish: " << focused->Name();
                  if (wizard.ModalResult() != mrOk) d.Click(wizard.bCancel);
              }),
              mrOk);
    EXPECT_EQ(file->StoreList.size(), stores + 1);
    EXPECT_EQ(merchant->Conversation, CResRef("keyboard_shop"));
}

}  // namespace
