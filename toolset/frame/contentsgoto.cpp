// The contents pane's link to the area view: the commands a selection enables, the selected
// placed object shown in the view and the preview window, and Go To, which opens the selected
// node's area and brings its object into view.
#include "exobase/exostring.h"
#include "frame/contents_internal.h"
#include "frame/contentsframelink.h"
#include "frame/framaininventory.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/placedbase.h"
#include "objects/triggerinstance.h"
#include "plat/sys/codepage.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/messages.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

TContentsFrameLink* g_pContentsFrame = nullptr;

namespace {

constexpr uint32_t kStrRefSwitchArea = 7991;
constexpr uint32_t kStrRefSwitchAreaCaption = 58260;

// Guards Go To while it runs: opening an area pumps messages, and a second double-click or
// Shift+Enter pumped meanwhile must not start another.
bool GotoBusy = false;

TAreaInstanceData* LeafOf(const TTreeNode* node) {
    return node != nullptr ? dynamic_cast<TAreaInstanceData*>(static_cast<TContentsNodeData*>(node->Data())) : nullptr;
}

// The placed object at the leaf's position in the current viewer's list of its kind; null when
// there is no viewer, no such list or the position lies beyond it.
TKRBase* ObjectAt(int32_t kind, int32_t index) {
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    TGITFile* file = viewer != nullptr ? viewer->GetInstanceFile() : nullptr;
    TInstanceList* list = file != nullptr ? file->GetInstanceList(kind) : nullptr;
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) return nullptr;
    return (*list)[static_cast<size_t>(index)].get();
}

bool SameName(const CExoString& a, const CExoString& b) {
    return plat::sys::LowerCase(contents::Ansi(a)) == plat::sys::LowerCase(contents::Ansi(b));
}

}  // namespace

bool TfraMainInventory::IsChildOf(const TTreeNode* node, const TTreeNode* root) {
    return node != nullptr && root != nullptr && node->Parent() == root;
}

void TfraMainInventory::tvMainChange(TObject*, TTreeNode* node) {
    const bool opens = IsChildOf(node, AreasNode) || IsChildOf(node, ConversationsNode) ||
                       IsChildOf(node, ScriptsNode) || (node != nullptr && node->Data() != nullptr);
    const bool root = node != nullptr && (node == AreasNode || node == ConversationsNode || node == ScriptsNode);
    actGoto->SetEnabled(opens);
    actEdit->SetEnabled(opens);
    actRemove->SetEnabled(opens);
    actNew->SetEnabled(root);

    TAreaInstanceData* leaf = LeafOf(node);
    if (leaf == nullptr || CurrentAreaNode == nullptr || GetAreaNodeOf(node) != CurrentAreaNode) return;
    TKRBase* object = ObjectAt(leaf->Kind, leaf->Index);
    TContentsFrameLink* frame = g_pContentsFrame;
    if (object == nullptr || frame == nullptr) return;
    frame->ShowInPreview(object);
    frame->SetObjectModeDown();
    frame->EnterObjectSelection();
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    viewer->Selection().assign(1, object);
    TKRPolygon* outline = nullptr;
    if (TKREncounterInstance* encounter = object->AsEncounter()) outline = encounter;
    if (TKRTriggerInstance* trigger = object->AsTrigger()) outline = trigger;
    viewer->SetCurrentPolygon(outline);
}

void TfraMainInventory::actGotoExecute(TObject*) {
    if (GotoBusy) return;
    GotoBusy = true;
    struct ClearBusy {
        ~ClearBusy() { GotoBusy = false; }
    } clearBusy;
    TTreeNode* node = tvMain->Selected();
    if (node == nullptr) return;
    if (IsChildOf(node, ConversationsNode)) {
        if (OnOpenConversation) OnOpenConversation(node);
    } else if (IsChildOf(node, ScriptsNode)) {
        if (OnOpenScript) OnOpenScript(node);
    } else if (AreasNode != nullptr && GetBranchRoot(node) == AreasNode) {
        GoToNode(node);
    }
}

void TfraMainInventory::GoToNode(TTreeNode* node) {
    if (node == nullptr) return;
    if (IsChildOf(node, AreasNode)) {
        // The keyboard goes with the designer to the area, as it goes to an object's, also when
        // the area was open already: the next key (the Menu key above all) is the view's.
        if (EnsureSelectedAreaOpen() && g_pContentsFrame != nullptr) g_pContentsFrame->FocusViewerPanel();
        return;
    }
    if (TAreaInstanceData* leaf = LeafOf(node)) {
        const TAreaInstanceData target = *leaf;
        if (EnsureSelectedAreaOpen()) FocusInstance(target.Kind, target.Index);
    }
}

bool TfraMainInventory::EnsureSelectedAreaOpen() {
    TContentsFrameLink* frame = g_pContentsFrame;
    if (frame == nullptr) return false;
    const CExoString selected = GetSelectedAreaResRef();
    const CExoString open = GetOpenAreaResRef();
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    if (viewer != nullptr && !frame->GetTabsEnabled()) {
        if (SameName(selected, open)) return true;
        // A view with nothing unsaved loses nothing by the switch: only changes are worth a
        // question.
        const CExoString text = GetTlkString(kStrRefSwitchArea);
        const CExoString caption = GetTlkString(kStrRefSwitchAreaCaption);
        if (viewer->GetModified() && ShowMessageBoxHidePreview(this, text.Text(), caption.Text(), MB_YESNO) != IDYES)
            return false;
    }
    TAction* save = frame->SaveAction();
    const bool saveEnabled = save->Enabled();
    frame->SuspendModuleCommands();
    frame->OpenAction()->SetEnabled(false);
    frame->NewAction()->SetEnabled(false);
    save->SetEnabled(false);
    // The area may not open (a save refused, a file missing): then there is nothing to focus.
    const bool opened = frame->SelectArea(selected);
    frame->ResumeModuleCommands();
    frame->OpenAction()->SetEnabled(true);
    frame->NewAction()->SetEnabled(true);
    save->SetEnabled(saveEnabled);
    return opened;
}

void TfraMainInventory::FocusInstance(int32_t kind, int32_t index) {
    SelectInstanceNode(kind, index);
    TContentsFrameLink* frame = g_pContentsFrame;
    if (frame == nullptr) return;
    frame->ShowInstanceKind(kind);
    TKRBase* object = ObjectAt(kind, index);
    if (object == nullptr) return;
    if (!frame->ObjectModeDown()) {
        frame->SetObjectModeDown();
        frame->sbModeChange(nullptr);
    }
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    viewer->Selection().assign(1, object);
    viewer->CenterCameraOn(object->Position);
    viewer->UpdateObjectPropertiesItem();
    frame->FocusViewerPanel();
}
