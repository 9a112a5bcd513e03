// The main window on the user's copy of the sample module with its clearing open, for the door
// and placeable dialogs, and a recording stand-in for the main window's services.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "dialogs/dialoghost.h"
#include "exobase/exostring.h"
#include "module/module.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "viewer/viewerarea.h"

namespace krtest {

class SituatedDialogTest : public AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    std::string WorkDir() const { return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())); }
    std::string WorkFile(const std::string& file) const { return WorkDir() + "/" + file; }
    // The placed sample chest of the open clearing.
    TKRPlaceableInstance* PlacedChest() const {
        for (const auto& base : *viewer->GetInstanceFile()->GetInstanceListByResType(2044))
            if (TKRPlaceableInstance* placeable = base->AsPlaceable()) return placeable;
        return nullptr;
    }
    // The sample's blueprints lie in the reserved name space: saving over one asks first.
    static void AcceptReservedName(plat::testkit::ModalScript& script) {
        script.Form("TdlgWarning", plat::testkit::Match::Any(), [](plat::ui::TForm& form, plat::testkit::Driver& d) {
            d.Click(static_cast<plat::ui::TControl*>(form.FindComponent("bYes")));
        });
    }
};

// A conversation editor that records what it is asked and answers as it is told.
struct RecordingConversationEditor : ConversationEditorLink {
    struct Log {
        std::vector<std::string> calls;
        bool opens = true;
        int result = plat::ui::mrOk;
        CExoString shown;
    };
    explicit RecordingConversationEditor(Log& log) : log_(log) {}
    bool OpenFile(const CExoString&, const CExoString& name, const CExoString& tag) override {
        log_.calls.push_back(std::string("OpenFile ") + Text(name) + " " + Text(tag));
        return log_.opens;
    }
    bool OpenFileForObject(const CExoString&, const CExoString& name, const CResRef& resRef,
                           const CResRef& portrait) override {
        log_.calls.push_back(std::string("OpenFileForObject ") + Text(name) + " " + Text(resRef.CopyToString()) + " " +
                             Text(portrait.CopyToString()));
        return log_.opens;
    }
    void New() override { log_.calls.push_back("New"); }
    int ShowModal() override {
        log_.calls.push_back("ShowModal");
        return log_.result;
    }
    CExoString ShownConversation() const override { return log_.shown; }
    static std::string Text(const CExoString& s) { return s.Text() ? s.Text() : ""; }
    Log& log_;
};

// The main window's services as a recorder: conversation edits, inventory edits and refreshes.
struct RecordingDialogHost : DialogHost {
    plat::ui::TTreeView* CreaturePaletteTree(bool) override { return nullptr; }
    int EditBlueprint(plat::ui::TTreeNode*, bool) override { return 0; }
    void RefreshContentsConversations() override { ++conversationRefreshes; }
    void RefreshContentsScripts() override {}
    std::unique_ptr<ConversationEditorLink> MakeConversationEditor(plat::rtl::TComponent*) override {
        return std::make_unique<RecordingConversationEditor>(editor);
    }
    int EditPlaceableInventory(plat::rtl::TComponent* owner, bool instanceForm, std::vector<TKRItemInstance*>*,
                               TKRContainer& container) override {
        inventoryOwner = owner;
        inventoryInstanceForm = instanceForm;
        inventoryContainer = &container;
        ++inventoryEdits;
        return plat::ui::mrOk;
    }
    RecordingConversationEditor::Log editor;
    int conversationRefreshes = 0;
    int inventoryEdits = 0;
    plat::rtl::TComponent* inventoryOwner = nullptr;
    bool inventoryInstanceForm = false;
    TKRContainer* inventoryContainer = nullptr;
};

}  // namespace krtest
