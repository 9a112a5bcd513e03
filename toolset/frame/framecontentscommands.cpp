/*
 * Carries out the commands of the module contents tree: its actions are bound to handlers that
 * read the selected node and decide by its branch whether it stands for an area, a conversation, a
 * script or an object placed in the open area. Names taken from conversation and script leaves
 * pass through LeafName, and an empty result ends the command. Editors and choosers run modally,
 * after which the affected branch is refreshed or the target node selected again by name. Work on
 * placed objects goes through the frame's current area viewer and its instance file, so those
 * commands do nothing when no viewer is open.
 */
#include "frame/framecontentscommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "build/resopen.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "dialogs/dlgvartable.h"
#include "exobase/exoresman.h"
#include "frame/contents_internal.h"
#include "frame/contentsrules.h"
#include "frame/framaininventory.h"
#include "frame/frame.h"
#include "exchange/moduleexchange.h"
#include "module/ifo.h"
#include "module/area.h"
#include "module/module.h"
#include "objects/dialogs/dlglocation.h"
#include "objects/gitfile.h"
#include "objects/objectdata.h"
#include "objects/placedbase.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/treeview.h"
#include "script/editor/dlgscripteditor.h"
#include "script/editor/editscript.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "viewer/clipboard.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

constexpr uint16_t kResTypeScript = 2009;
constexpr uint16_t kResTypeArea = 2012;
// An area consists of three resources under one name: this one, kResTypeArea and kResTypeComments.
// Create Copy writes all three.
constexpr uint16_t kResTypeInstances = 2023;
constexpr uint16_t kResTypeConversation = 2029;
constexpr uint16_t kResTypeComments = 2046;
constexpr uint32_t kStrRefDeleteConversation = 8087;
constexpr uint32_t kStrRefDeleteScript = 8088;
constexpr uint32_t kStrRefDeleteArea = 8089;
constexpr uint32_t kStrRefOverwrite = 10388;
constexpr uint32_t kStrRefOnlyOpenArea = 67128;
constexpr uint32_t kStrRefQuestionCaption = 63391;
constexpr uint32_t kStrRefErrorCaption = 63838;

CExoString Narrow(const plat::rtl::UString& text) { return CExoString(plat::rtl::ToAnsi(text).c_str()); }

// Lower case without surrounding blanks.
std::string LowerTrimmed(const std::string& text) {
    // Only spaces and tabs are trimmed, so "  My_Script" followed by a tab becomes "my_script".
    // Text made of blanks alone returns early, because the position arithmetic below needs a
    // character to have been found.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return plat::sys::LowerCase(text.substr(first, last - first + 1));
}

// True for direct children only, not for deeper descendants. The test for a null root matters:
// without it a top-level node, whose parent is null, would count as the child of a branch that
// does not exist.
bool IsChild(const TTreeNode* node, const TTreeNode* root) {
    return node != nullptr && root != nullptr && node->Parent() == root;
}

}  // namespace

// The handlers capture this object, so the pane's actions and its two open callbacks must not fire
// once it is gone. Being a component of the frame ties its lifetime to the frame.
TContentsCommands::TContentsCommands(TfrmFrame& owner, TfraMainInventory& contents)
    : TComponent(&owner), frame(owner), pane(contents) {
    pane.actEdit->SetOnExecute([this](TObject* s) { actEditExecute(s); });
    pane.actNew->SetOnExecute([this](TObject* s) { actNewExecute(s); });
    pane.actRemove->SetOnExecute([this](TObject* s) { actRemoveExecute(s); });
    pane.actCopy->SetOnExecute([this](TObject* s) { actCopyExecute(s); });
    pane.actCut->SetOnExecute([this](TObject* s) { actCutExecute(s); });
    pane.actCopyResource->SetOnExecute([this](TObject* s) { actCopyResourceExecute(s); });
    pane.actRescanInstances->SetOnExecute([this](TObject* s) { actRescanInstancesExecute(s); });
    pane.actRefreshConversations->SetOnExecute([this](TObject* s) { actRefreshConversationsExecute(s); });
    pane.actVariables->SetOnExecute([this](TObject* s) { actVariablesExecute(s); });
    pane.actAddToPalette->SetOnExecute([this](TObject* s) { actAddToPaletteExecute(s); });
    pane.actLocationAdjust->SetOnExecute([this](TObject* s) { actLocationAdjustExecute(s); });
    pane.OnOpenConversation = [this](TTreeNode* leaf) { OpenConversationNode(leaf); };
    pane.OnOpenScript = [this](TTreeNode* leaf) { OpenScriptNode(leaf); };
    pane.actEdit->SetEnabled(false);
    pane.actNew->SetEnabled(false);
    pane.actRemove->SetEnabled(false);
    // The item of Refresh Area stays hidden with its action installed.
    pane.miRefreshArea->SetVisible(false);
}

// Returns the leaf's text only if it is a valid resource name, otherwise an empty string. Callers
// take the empty string as the signal to do nothing, which keeps other texts from being used as
// file names.
CExoString TContentsCommands::LeafName(TTreeNode* leaf) {
    const CExoString name = leaf != nullptr ? Narrow(leaf->Text()) : CExoString();
    return contents::IsResRefName(name) ? name : CExoString();
}

// ---- Edit and the editors.

void TContentsCommands::actEditExecute(TObject*) {
    TTreeNode* node = pane.tvMain->Selected();
    if (node == nullptr) return;
    // The order separates areas from their contents: a direct child of the areas branch is an
    // area, and only what lies deeper reaches the last test and is edited as a placed object.
    if (IsChild(node, pane.ConversationsNode)) {
        OpenConversationNode(node);
    } else if (IsChild(node, pane.ScriptsNode)) {
        OpenScriptNode(node);
    } else if (IsChild(node, pane.AreasNode)) {
        frame.ShowAreaProperties(pane.GetSelectedAreaResRef());
    } else if (pane.AreasNode != nullptr && pane.GetBranchRoot(node) == pane.AreasNode) {
        EditInstance(node);
    }
}

void TContentsCommands::EditInstance(TTreeNode* node) {
    TKRBase* object = pane.GetOpenAreaObject(node);
    // No object comes back for a node that does not stand for one in the open area, such as a
    // group heading, and the command then ends quietly.
    if (object == nullptr || frame.AreaViewer == nullptr) return;
    frame.AreaViewer->ShowObjectProperties(object);
}

void TContentsCommands::OpenConversationNode(TTreeNode* leaf) {
    const CExoString name = LeafName(leaf);
    if (name.IsEmpty() || frame.Module == nullptr) return;
    // The frame's count of reported saves is compared before and after the dialog: 4 and then 5
    // means something was saved and the tree is refreshed, while 4 and still 4 leaves it alone.
    // The dialog's modal result is not used.
    const int32_t saves = frame.EditorSavesReported();
    auto editor = std::make_unique<TdlgConversationEditor>(&pane);
    editor->OpenFileForObject(frame.Module->WorkDirectory, name, CResRef(), CResRef());
    editor->ShowModal();
    if (frame.EditorSavesReported() != saves) {
        actRefreshConversationsExecute(nullptr);
        // The refresh moves the selection to the branch root and may replace the leaves, so the
        // conversation is looked up again by the name taken at the start instead of through the
        // old leaf pointer.
        if (TTreeNode* opened = pane.FindChildByText(contents::Wide(name), pane.ConversationsNode))
            pane.tvMain->SetSelected(opened);
    }
}

void TContentsCommands::OpenScriptNode(TTreeNode* leaf) {
    const CExoString name = LeafName(leaf);
    if (name.IsEmpty()) return;
    auto editor = std::make_unique<TdlgScriptEditor>(&pane);
    editor->OpenScript(name);
    editor->ShowModal();
    // Scripts are refreshed after each visit to the editor, with no check for a save, and the leaf
    // is then found again by name.
    pane.RefreshScripts();
    if (TTreeNode* opened = pane.FindChildByText(contents::Wide(name), pane.ScriptsNode))
        pane.tvMain->SetSelected(opened);
}

// ---- New.

void TContentsCommands::actNewExecute(TObject*) {
    TTreeNode* node = pane.tvMain->Selected();
    if (node == nullptr || frame.Module == nullptr) return;
    // New acts only on the branch roots themselves; with a leaf selected none of the three tests
    // matches.
    if (node == pane.ConversationsNode) {
        auto editor = std::make_unique<TdlgConversationEditor>(&pane);
        editor->OpenFileForObject(frame.Module->WorkDirectory, CExoString(), CResRef(), CResRef());
        // The editor is opened without a file and its own New command is run before it is shown,
        // so the user starts in a fresh conversation.
        editor->actNew->Execute();
        editor->ShowModal();
        actRefreshConversationsExecute(nullptr);
    } else if (node == pane.ScriptsNode) {
        // An empty name means that no script was saved, and the selection then stays where it is.
        const CExoString saved = EditScript(&pane, CExoString(), false, false, true);
        if (saved.IsEmpty()) return;
        // Both sides are put in lower case before comparing, since the leaf may show the name in a
        // different case from the one the editor returned. A saved "MyScript" finds a leaf named
        // "myscript".
        const plat::rtl::UString wanted = plat::rtl::ToUString(LowerTrimmed(contents::Ansi(saved)));
        for (int i = 0; pane.ScriptsNode != nullptr && i < pane.ScriptsNode->Count(); ++i) {
            TTreeNode* leaf = pane.ScriptsNode->Item(i);
            if (plat::rtl::ToUString(plat::sys::LowerCase(plat::rtl::ToAnsi(leaf->Text()))) == wanted) {
                pane.tvMain->SetSelected(leaf);
                break;
            }
        }
    } else if (node == pane.AreasNode) {
        // The area wizard is an action of the frame; nothing is selected or refreshed here
        // afterwards.
        frame.actWizardArea->Execute();
    }
}

// ---- Delete.

void TContentsCommands::actRemoveExecute(TObject*) {
    TTreeNode* node = pane.tvMain->Selected();
    if (node == nullptr) return;
    // Puts the node's own text into the question, so it has to be asked while the node still
    // exists. Anything but Yes counts as a refusal.
    auto ask = [&](uint32_t strRef) {
        return ShowMessageBoxHidePreview(&pane, FormatTlkString(strRef, Narrow(node->Text())).Text(),
                                         GetTlkString(kStrRefQuestionCaption).Text(),
                                         MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    if (IsChild(node, pane.AreasNode)) {
        const CExoString area = pane.GetAreaResRef(node);
        // The conditions run from left to right: a missing name asks nothing, a refusal deletes
        // nothing, and a failed DeleteArea leaves both the node and the module's modified state
        // untouched.
        if (area.IsEmpty() || !ask(kStrRefDeleteArea) || !frame.DeleteArea(area)) return;
        // The node frees its data and stops being the current area node as it goes.
        node->Delete();
        frame.SetModified(1);
    } else if (IsChild(node, pane.ConversationsNode)) {
        // A leaf text that is no resource name names no file to delete.
        const CExoString name = LeafName(node);
        if (name.IsEmpty() || !ask(kStrRefDeleteConversation)) return;
        frame.DeleteConversation(&pane, name);
        // The branch is rebuilt from the conversations that remain, so the old node must not be
        // used after this call.
        actRefreshConversationsExecute(nullptr);
        frame.SetModified(1);
    } else if (IsChild(node, pane.ScriptsNode)) {
        const CExoString name = LeafName(node);
        if (name.IsEmpty() || !ask(kStrRefDeleteScript)) return;
        frame.DeleteScript(&pane, name);
        pane.RefreshScripts();
        if (pane.ScriptsNode != nullptr) {
            // The deleted leaf can no longer hold the selection, so it moves to the open branch
            // root.
            pane.tvMain->SetSelected(pane.ScriptsNode);
            pane.ScriptsNode->Expand(false);
        }
        frame.SetModified(1);
    } else if (TKRBase* object = pane.GetOpenAreaObject(node)) {
        TfrmViewerArea* viewer = frame.AreaViewer;
        if (viewer == nullptr || viewer->GetInstanceFile() == nullptr) return;
        const std::vector<TKRBase*> list{object};
        std::vector<TKRBase*>& selection = viewer->Selection();
        // The object is taken out of the view's selection before it is deleted, so the selection
        // keeps no pointer to something that has left the area. Other selected objects stay
        // selected.
        selection.erase(std::remove(selection.begin(), selection.end(), object), selection.end());
        // The instance file reports the removal to the tree, which drops the leaf.
        viewer->GetInstanceFile()->DeleteInstancesWithUndo(&list, 1);
        viewer->SetModified(true);
    }
}

// ---- Copy and Cut.

TKRBase* TContentsCommands::CloneInstance(TKRBase& object) { return CopyPlacedObject(object, nullptr); }

void TContentsCommands::CopyToClipboard() {
    TTreeNode* node = pane.tvMain->Selected();
    // Nodes outside the areas branch are ignored silently; inside it, anything that is not a leaf
    // of the open area gets the warning below.
    if (node == nullptr || pane.AreasNode == nullptr || pane.GetBranchRoot(node) != pane.AreasNode) return;
    if (!pane.IsOpenAreaLeaf(node)) {
        ShowAppMessageBoxHidePreview(GetTlkString(kStrRefOnlyOpenArea).Text(), GetTlkString(kStrRefErrorCaption).Text(),
                                     MB_OK | MB_ICONWARNING);
        return;
    }
    TfrmViewerArea* viewer = frame.AreaViewer;
    TKRBase* object = pane.GetOpenAreaObject(node);
    // The row names the object: it is copied whatever the view has selected.
    if (viewer == nullptr || object == nullptr || frame.ClipBoard == nullptr) return;
    // The copy is made before the clipboard is cleared, so a failure here keeps the earlier
    // contents.
    TKRBase* copy = CloneInstance(*object);
    if (copy == nullptr) return;
    frame.ClipBoard->Clear();
    frame.ClipBoard->Terrain = 0;
    frame.ClipBoard->Objects.emplace_back(copy);
    frame.actPaste->SetEnabled(true);
}

void TContentsCommands::actCopyExecute(TObject*) { CopyToClipboard(); }

void TContentsCommands::actCutExecute(TObject* sender) {
    // The node is remembered before copying so that the check below judges the row the user chose.
    TTreeNode* node = pane.tvMain->Selected();
    CopyToClipboard();
    // Only a leaf of the open area is cut; the warning above stood for any other.
    if (!pane.IsOpenAreaLeaf(node)) return;
    // The selected leaf stands for a placed object, so this takes the branch that deletes without
    // asking a question.
    actRemoveExecute(sender);
    if (frame.AreaViewer != nullptr) frame.AreaViewer->SetModified(true);
}

// ---- Create Copy.

void TContentsCommands::actCopyResourceExecute(TObject*) {
    TTreeNode* node = pane.tvMain->Selected();
    if (node == nullptr || frame.Module == nullptr || g_pExoResMan == nullptr) return;
    // Zero stands for a selection that cannot be copied, such as a branch root or a placed object,
    // and the check after the branches ends the command.
    uint16_t type = 0;
    CExoString source;
    if (IsChild(node, pane.ConversationsNode)) {
        type = kResTypeConversation;
        source = LeafName(node);
    } else if (IsChild(node, pane.ScriptsNode)) {
        type = kResTypeScript;
        source = LeafName(node);
    } else if (IsChild(node, pane.AreasNode)) {
        type = kResTypeArea;
        // An area's resource name is asked of the pane instead of being read from the node's text,
        // since the text is a label and need not be the resource name.
        source = pane.GetAreaResRef(node);
    }
    if (type == 0 || !contents::IsResRefName(source)) return;

    CResRef proposed;
    // If no unique name can be made, the source name itself is proposed; the user can change it or
    // will meet the overwrite question.
    if (!g_pExoResMan->MakeUniqueResRef(CResRef(source), type, proposed)) proposed = CResRef(source);
    CExoString target = proposed.CopyToString();
    bool copy = false;
    {
        auto browser = std::make_unique<TdlgResOpen>(&pane);
        browser->SetResType(type);
        // Repeats until the user has decided. Cancel in the chooser leaves with copy still false,
        // and any result other than OK shows it again. A name that is free sets both flags and
        // ends the loop. The chooser opens each time with the last name entered, so a rejected one
        // can be corrected.
        for (bool decided = false; !decided;) {
            browser->SetResRef(target);
            const int result = browser->ShowModal();
            if (result == mrCancel) break;
            if (result != mrOk) continue;
            // The name is normalised before it is checked or looked up, so " MyArea " is tested
            // and written as "myarea".
            target = CExoString(LowerTrimmed(contents::Ansi(browser->GetResRef())).c_str());
            // Only a plain resource name becomes a file of the work folder; anything else is asked again.
            if (!contents::IsResRefName(target)) continue;
            if (!g_pExoResMan->Exists(CResRef(target), type)) {
                copy = decided = true;
                continue;
            }
            const int answer = ShowMessageBoxHidePreview(
                &pane, FormatTlkString(kStrRefOverwrite, target).Text(), GetTlkString(kStrRefQuestionCaption).Text(),
                MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
            // Yes overwrites, No goes back to the chooser for another name, and Cancel ends the
            // command without copying.
            if (answer == IDYES) copy = decided = true;
            else if (answer != IDNO) decided = true;
        }
    }
    if (!copy) return;

    frame.SetModified(1);
    const CExoString folder((contents::Ansi(frame.Module->WorkDirectory) + "\\").c_str());
    WriteResourceToFile(CResRef(source), type, folder, &target);
    if (type == kResTypeArea) {
        WriteResourceToFile(CResRef(source), kResTypeInstances, folder, &target);
        WriteResourceToFile(CResRef(source), kResTypeComments, folder, &target);
        if (frame.Module->ModuleInfo) frame.Module->ModuleInfo->Areas.push_back(std::make_unique<CResRef>(target));
    }
    // The resource manager reads the work folder again after all files are written, so the new
    // names are known before the tree gets its node.
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    if (type == kResTypeArea) {
        // The new area node takes its label from the source node, so both rows show the same text
        // although their resource names differ.
        if (TTreeNode* added = pane.AddAreaNode(CResRef(target), Narrow(node->Text()))) {
            added->Collapse(false);
            pane.tvMain->SetSelected(added);
        }
        return;
    }
    // A copy over an existing resource keeps its one leaf.
    TTreeNode* root = node->Parent();
    TTreeNode* added = pane.FindChildByText(contents::Wide(target), root);
    if (added == nullptr) added = pane.tvMain->Items().AddChild(root, contents::Wide(target));
    pane.tvMain->SetSelected(added);
}

// ---- Refreshes and variables.

void TContentsCommands::actRescanInstancesExecute(TObject*) {
    TTreeNode* node = pane.tvMain->Selected();
    // The command works from the area node or from anything below it, because the pane finds the
    // area the selected node belongs to.
    TTreeNode* area = node != nullptr ? pane.GetAreaNodeOf(node) : nullptr;
    if (area == nullptr) return;
    pane.BuildInstanceGroups(area, true);
    pane.tvMain->Invalidate();
}

// Also called directly by the open, new and delete commands. It leaves the selection on the branch
// root, so a caller that wants a leaf selected has to do that afterwards.
void TContentsCommands::actRefreshConversationsExecute(TObject*) {
    if (pane.ConversationsNode == nullptr) return;
    pane.RefreshConversations();
    pane.tvMain->SetSelected(pane.ConversationsNode);
    pane.ConversationsNode->Expand(false);
}

void TContentsCommands::actAddToPaletteExecute(TObject*) {
    TKRBase* object = pane.GetOpenAreaObject(pane.tvMain->Selected());
    if (object == nullptr || frame.AreaViewer == nullptr) return;
    frame.AreaViewer->AddInstanceToPalette(object);
}

void TContentsCommands::actLocationAdjustExecute(TObject*) {
    TKRBase* object = pane.GetOpenAreaObject(pane.tvMain->Selected());
    TfrmViewerArea* viewer = frame.AreaViewer;
    TArea* area = viewer != nullptr ? viewer->GetArea() : nullptr;
    if (object == nullptr || area == nullptr) return;
    // Declared before the dialog, which receives its address, so that the list is destroyed after
    // it.
    const std::vector<TKRBase*> objects{object};
    // The limits are the area's size at 10 units a tile, height first: an area 8 tiles wide and 16
    // high gives 160 and then 80. The callback marks the area modified whenever the dialog reports
    // a change, so the modal result is not needed.
    auto dialog = std::make_unique<TdlgLocation>(
        &pane, [viewer](int32_t) { viewer->SetModified(true); }, 10.0f * static_cast<float>(area->Height),
        10.0f * static_cast<float>(area->Width), &objects);
    dialog->ShowModal();
}

void TContentsCommands::actVariablesExecute(TObject*) {
    TKRObject* data = contents::ObjectDataOf(pane.GetOpenAreaObject(pane.tvMain->Selected()));
    if (data == nullptr || data->VarTable == nullptr) return;
    // The dialog is given the object's own variable table, not a copy made here. The area is
    // marked modified only when it closes with OK.
    auto dialog = std::make_unique<TdlgVarTable>(&pane, data->VarTable);
    if (dialog->ShowModal() == mrOk && frame.AreaViewer != nullptr) frame.AreaViewer->SetModified(true);
}
