// The main window's side of the door and placeable dialogs: the conversation editor they open
// on the object's conversation and the inventory editor of a placeable.
#include "conversationeditor/dlgconversationeditor.h"
#include "frame/frame.h"
#include "item/dlginventory.h"

using namespace plat::ui;

namespace {

// Puts the conversation editor form behind the ConversationEditorLink interface, so that callers
// can drive it without knowing the form, and runs the inventory editor for a placeable. The link
// creates its form in the constructor and frees it in the destructor; callers receive the link as
// a unique_ptr, so the form lasts as long as that pointer does. EditPlaceableInventory instead
// creates, shows and frees its form within one call.
class TFrameConversationEditorLink : public ConversationEditorLink {
public:
    explicit TFrameConversationEditorLink(plat::rtl::TComponent* owner) : editor_(new TdlgConversationEditor(owner)) {}
    ~TFrameConversationEditorLink() override { editor_->Free(); }
    // Copying is barred because two links would free the same form.
    TFrameConversationEditorLink(const TFrameConversationEditorLink&) = delete;
    TFrameConversationEditorLink& operator=(const TFrameConversationEditorLink&) = delete;

    bool OpenFile(const CExoString& folder, const CExoString& name, const CExoString& speakerTag) override {
        return editor_->OpenFile(folder, name, speakerTag);
    }
    bool OpenFileForObject(const CExoString& folder, const CExoString& name, const CResRef& objectResRef,
                           const CResRef& objectTemplate) override {
        return editor_->OpenFileForObject(folder, name, objectResRef, objectTemplate);
    }
    void New() override { editor_->actNew->Execute(); }
    int ShowModal() override { return editor_->ShowModal(); }
    CExoString ShownConversation() const override { return editor_->ChosenConversation; }

private:
    TdlgConversationEditor* editor_;
};

}  // namespace

std::unique_ptr<ConversationEditorLink> TfrmFrame::MakeConversationEditor(plat::rtl::TComponent* owner) {
    return std::make_unique<TFrameConversationEditorLink>(owner != nullptr ? owner : this);
}

int TfrmFrame::EditPlaceableInventory(plat::rtl::TComponent* owner, bool instanceForm,
                                      std::vector<TKRItemInstance*>* droppedItems, TKRContainer& container) {
    auto* editor = new TdlgInventory(owner != nullptr ? owner : this, instanceForm, TdlgInventory::kPlaceable, 0,
                                     droppedItems, nullptr, &container);
    // The form works with the caller's container by address, and its result is kept before the
    // form is freed.
    const int result = editor->ShowModal();
    editor->Free();
    return result;
}
