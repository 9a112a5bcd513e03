// The contents tree itself: the full rebuild from the module's work directory, the lazy group
// build of an area from its instance file, and the operations that keep the tree in step with
// the module and with the instance file's reports.
#include <map>
#include <memory>
#include <string>

#include "exobase/exoresman.h"
#include "frame/contents_internal.h"
#include "frame/framaininventory.h"
#include "module/area.h"
#include "module/areafile.h"
#include "module/module.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/objectdata.h"
#include "plat/rtl/classes.h"
#include "plat/rtl/sysutils.h"
#include "services/dlgprogress.h"
#include "services/fileservices.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using contents::Wide;
using plat::rtl::UString;

namespace {

constexpr uint16_t kAreaResType = 2012;
constexpr uint32_t kFolderAttribute = 16;
constexpr uint32_t kStrRefAreas = 7907;
constexpr uint32_t kStrRefConversations = 7908;
constexpr uint32_t kStrRefScripts = 2302;
constexpr uint32_t kStrRefRebuildTitle = 10339;
constexpr uint32_t kStrRefLoadingAreas = 10340;
constexpr uint32_t kStrRefLoadingConversations = 10341;
constexpr uint32_t kStrRefLoadingScripts = 10342;
constexpr uint32_t kStrRefBuildTitle = 10376;

// Nodes hold an untyped pointer, so this cast is valid only while whatever is attached to a node
// of this tree derives from TContentsNodeData. Branch roots, groups, placeholders, conversations
// and scripts are added without data and give null here; the two dynamic casts below then tell
// areas from instance leaves and also pass null through.
TContentsNodeData* DataOf(const TTreeNode* node) {
    return node != nullptr ? static_cast<TContentsNodeData*>(node->Data()) : nullptr;
}
TAreaData* AreaDataOf(const TTreeNode* node) { return dynamic_cast<TAreaData*>(DataOf(node)); }
TAreaInstanceData* LeafDataOf(const TTreeNode* node) { return dynamic_cast<TAreaInstanceData*>(DataOf(node)); }

// The file name without folder and extension, in the letter case of the file.
std::string BareName(const UString& path) {
    // The extension is counted with its dot: "Area01.git" has 10 characters, ".git" has 4, so the
    // first 6 remain, "Area01".
    const std::string name = plat::rtl::ExtractFileName(plat::rtl::ToAnsi(path));
    return name.substr(0, name.size() - plat::rtl::ExtractFileExt(name).size());
}

UString ResRefText(const CResRef& resRef) { return Wide(resRef.CopyToString()); }

}  // namespace

// Setting the same pointer again does nothing, so a module whose files changed needs LoadModule or
// one of the refresh methods. Null empties the tree.
void TfraMainInventory::SetModule(TModule* module) {
    if (module == Module) return;
    Module = module;
    LoadModule();
}

// The caller owns the returned list. It is never null: without a module or work directory it is
// simply empty, so the loaders need no check of their own.
plat::rtl::TStringList* TfraMainInventory::ListWorkFiles(const char* mask) {
    auto* files = new plat::rtl::TStringList();
    if (Module == nullptr || Module->WorkDirectory.IsEmpty()) return files;
    const CExoString directory((contents::Ansi(Module->WorkDirectory) + "\\").c_str());
    // Clearing the folder bit keeps a folder whose name happens to fit the mask out of the result.
    FindFilesRecursive(directory, CExoString(mask), *files, false, kAllFileAttributes & ~kFolderAttribute);
    return files;
}

void TfraMainInventory::LoadModule() {
    // Clearing destroys the nodes, so the cached node pointers must be reset with it. ShowArea,
    // for one, dereferences CurrentAreaNode and would otherwise touch a freed node.
    tvMain->Items().Clear();
    CurrentAreaNode = nullptr;
    AreasNode = ConversationsNode = ScriptsNode = nullptr;
    if (Module == nullptr) return;
    TTreeNodes& items = tvMain->Items();
    AreasNode = items.Add(nullptr, contents::Tlk(kStrRefAreas));
    ConversationsNode = items.Add(nullptr, contents::Tlk(kStrRefConversations));
    ScriptsNode = items.Add(nullptr, contents::Tlk(kStrRefScripts));

    // Used only for its count, which gives the dialog a range before it is shown; LoadGIT lists
    // the files again and sets the range itself.
    const std::unique_ptr<plat::rtl::TStringList> areaFiles(ListWorkFiles("*.git"));
    Progress = new TdlgProgress(this, true);
    // Frees the dialog on every way out, exceptions included, and resets the member. The loaders
    // test Progress for null because the refresh methods also call them when no dialog exists.
    struct FreeProgress {
        TfraMainInventory* pane;
        ~FreeProgress() {
            pane->Progress->Free();
            pane->Progress = nullptr;
        }
    } freeProgress{this};
    Progress->TaskCount = 3;
    Progress->SetTitle(GetTlkString(kStrRefRebuildTitle));
    Progress->SetTaskRange(0, areaFiles->Count());
    Progress->Show();
    if (OnProgressShown) OnProgressShown(*Progress);

    Progress->CurrentTask = 1;
    Progress->SetStatusText(GetTlkString(kStrRefLoadingAreas));
    LoadGIT();
    Progress->CurrentTask = 2;
    Progress->SetStatusText(GetTlkString(kStrRefLoadingConversations));
    LoadDLG();
    Progress->CurrentTask = 3;
    Progress->SetStatusText(GetTlkString(kStrRefLoadingScripts));
    LoadKSS();
}

// Only appends, so the areas branch has to be empty beforehand. An area gets its caption and
// resource name here, but its objects are not read until BuildInstanceGroups runs for the node.
void TfraMainInventory::LoadGIT() {
    if (AreasNode == nullptr) return;
    const std::unique_ptr<plat::rtl::TStringList> files(ListWorkFiles("*.GIT"));
    if (Progress) Progress->SetTaskRange(0, files->Count());
    for (int i = 0; i < files->Count(); ++i) {
        const std::string name = BareName((*files)[i]);
        // Without a resource manager no file passes this test and the branch stays empty.
        const CResRef resRef(name.c_str());
        // An instance file without its area file is no area of the module.
        if (g_pExoResMan == nullptr || !g_pExoResMan->Exists(resRef, kAreaResType)) continue;
        if (Progress) {
            Progress->StepTask();
            Progress->SetTaskText(CExoString(name.c_str()));
            Progress->Refresh();
        }
        auto* data = new TAreaData();
        data->ResRef = resRef;
        TTreeNode* node = tvMain->Items().AddChildObject(AreasNode, Wide(ReadAreaName(name.c_str(), EditingLanguage)), data);
        // The empty child lets the node be expanded before its groups exist. It also marks the
        // node as unbuilt: one child means placeholder, two or more mean groups.
        tvMain->Items().AddChild(node, UString());
    }
    AreasNode->AlphaSort(false);
}

// Conversations and scripts share this loader. Their leaves carry no data, so the text is their
// only identity, and RemoveLeaf has to find them by it.
void TfraMainInventory::LoadLeaves(TTreeNode* root, const char* mask) {
    if (root == nullptr) return;
    const std::unique_ptr<plat::rtl::TStringList> files(ListWorkFiles(mask));
    if (Progress) Progress->SetTaskRange(0, files->Count());
    for (int i = 0; i < files->Count(); ++i) {
        const std::string name = BareName((*files)[i]);
        if (Progress) {
            Progress->StepTask();
            Progress->SetTaskText(CExoString(name.c_str()));
            Progress->Refresh();
        }
        tvMain->Items().AddChild(root, plat::rtl::ToUString(name));
    }
    root->AlphaSort(false);
}

void TfraMainInventory::LoadDLG() { LoadLeaves(ConversationsNode, "*.DLG"); }

void TfraMainInventory::LoadKSS() { LoadLeaves(ScriptsNode, "*.KSS"); }

// The old leaves must go first because the loader only appends; without that, each refresh would
// list every conversation twice or more. RefreshScripts follows the same pattern.
void TfraMainInventory::RefreshConversations() {
    if (ConversationsNode == nullptr) return;
    ConversationsNode->DeleteChildren();
    LoadDLG();
}

void TfraMainInventory::RefreshScripts() {
    if (ScriptsNode == nullptr) return;
    ScriptsNode->DeleteChildren();
    LoadKSS();
}

// Returns the captions shown, not resource names, in the present order of the tree. The list is
// cleared even when there is no module.
void TfraMainInventory::GetAreaNames(plat::rtl::TStrings* list) {
    if (list == nullptr) return;
    list->Clear();
    if (AreasNode == nullptr) return;
    for (int i = 0; i < AreasNode->Count(); ++i) list->Add(AreasNode->Item(i)->Text());
}

// Unlike LoadGIT, this builds the groups at once and needs no placeholder, so the area's instance
// file should already be in place. Returns null when no module is loaded.
TTreeNode* TfraMainInventory::AddAreaNode(const CResRef& resRef, const CExoString& text) {
    if (AreasNode == nullptr) return nullptr;
    auto* data = new TAreaData();
    data->ResRef = resRef;
    TTreeNode* node = tvMain->Items().AddChildObject(AreasNode, Wide(text), data);
    BuildInstanceGroups(node, true);
    node->AlphaSort(false);
    AreasNode->Expand(false);
    node->Expand(false);
    return node;
}

// Only the caption changes. The node is found by the resource name in its data, so later look-ups
// still work; the branch is sorted again because the caption is the sort key.
void TfraMainInventory::RenameAreaNode(const CResRef& resRef, const CExoString& text) {
    TTreeNode* node = FindAreaNode(resRef);
    if (node == nullptr) return;
    node->SetText(Wide(text));
    AreasNode->AlphaSort(false);
}

void TfraMainInventory::RefreshAreaNode(const CResRef& resRef) {
    TTreeNode* node = FindAreaNode(resRef);
    if (node == nullptr) return;
    const UString name = Wide(ReadAreaName(resRef.CopyToString().Text(), EditingLanguage));
    if (name != node->Text()) node->SetText(name);
    BuildInstanceGroups(node, true);
    tvMain->Invalidate();
}

// Built nodes are filled again so that their leaf texts are produced anew; unbuilt ones get just a
// new caption. Sorting waits until after the loop, since moving nodes during it would upset the
// access by position.
void TfraMainInventory::ShowNamesInEditingLanguage() {
    if (AreasNode == nullptr) return;
    for (int i = 0; i < AreasNode->Count(); ++i) {
        TTreeNode* node = AreasNode->Item(i);
        TAreaData* area = AreaDataOf(node);
        if (area == nullptr) continue;
        node->SetText(Wide(ReadAreaName(area->ResRef.CopyToString().Text(), EditingLanguage)));
        if (node->Count() >= 2) BuildInstanceGroups(node, false);  // an unbuilt node has one placeholder
    }
    AreasNode->AlphaSort(false);
    tvMain->Invalidate();
}

void TfraMainInventory::ShowArea(const CResRef& resRef) {
    TTreeNode* node = FindAreaNode(resRef);
    if (node == nullptr) return;
    // The area left is folded away: otherwise the pane grows by an area's objects at every switch.
    if (CurrentAreaNode != nullptr && CurrentAreaNode != node && !CurrentAreaNode->Deleted())
        CurrentAreaNode->Collapse(false);
    // Must be set before the build: BuildInstanceGroups reads the viewer's live file only for the
    // node that is CurrentAreaNode, and would load a separate copy for any other.
    CurrentAreaNode = node;
    BuildInstanceGroups(node, false);
    tvMain->Invalidate();
}

// Leaves are always discarded and made anew from the instance lists, never compared with the old
// ones, so after a build each Index equals the object's position in its list. A node without area
// data is left alone.
void TfraMainInventory::BuildInstanceGroups(TTreeNode* areaNode, bool withProgress) {
    TAreaData* area = AreaDataOf(areaNode);
    if (area == nullptr) return;
    const bool wasExpanded = areaNode->Expanded();

    // A built node keeps its nine groups and their expanded states; a node that is unbuilt, or
    // whose groups no longer all match their captions, gets nine new collapsed ones.
    bool reuse = areaNode->Count() >= 2;
    // One missing caption is enough to give up reuse. An unbuilt node has a single child and
    // starts with reuse false, so its placeholder is deleted below with the rest.
    for (const contents::TreeKind& kind : contents::kTreeKinds)
        if (reuse && FindGroupNode(areaNode, kind.Code) == nullptr) reuse = false;
    // The states are read before the leaves are deleted, so emptying a group cannot alter what is
    // remembered.
    std::map<int32_t, bool> groupExpanded;
    if (reuse) {
        for (const contents::TreeKind& kind : contents::kTreeKinds) {
            TTreeNode* group = FindGroupNode(areaNode, kind.Code);
            groupExpanded[kind.Code] = group->Expanded();
            FreeGroupLeaves(group);
        }
    } else {
        areaNode->DeleteChildren();
    }

    TdlgProgress* progress = nullptr;
    if (withProgress) {
        // This dialog is local and separate from the Progress member that LoadModule uses. Its
        // nine tasks match the nine groups, numbered from 1 in the loop below.
        progress = new TdlgProgress(this, true);
        progress->TaskCount = 9;
        progress->SetTitle(GetTlkString(kStrRefBuildTitle));
        progress->Show();
        if (OnProgressShown) OnProgressShown(*progress);
    }
    struct FreeProgress {
        TdlgProgress* dialog;
        ~FreeProgress() {
            if (dialog) dialog->Free();
        }
    } freeProgress{progress};

    // The open area's live file, or a file loaded for this build only.
    TGITFile* file = nullptr;
    // Declared outside the branch that fills it because file is a plain pointer into it and has to
    // stay valid until the last leaf is made.
    std::unique_ptr<TGITFile> temporary;
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    // GetInstanceOfNode resolves a leaf's index in the viewer's file, so the open area's leaves
    // have to be numbered from that same file.
    if (areaNode == CurrentAreaNode && viewer != nullptr) file = viewer->GetInstanceFile();
    if (file == nullptr) {
        temporary = std::make_unique<TGITFile>(viewer, nullptr);
        temporary->Load(area->ResRef.CopyToString());
        file = temporary.get();
    }

    for (size_t order = 0; order < std::size(contents::kTreeKinds); ++order) {
        const contents::TreeKind& kind = contents::kTreeKinds[order];
        TTreeNode* group = reuse ? FindGroupNode(areaNode, kind.Code)
                                 : tvMain->Items().AddChild(areaNode, Wide(GetGroupCaption(kind.Code)));
        // A kind without a list still keeps its group, just with no leaves.
        if (TInstanceList* list = file->GetInstanceList(kind.Code)) {
            if (progress) {
                progress->CurrentTask = static_cast<int32_t>(order) + 1;
                progress->SetStatusText(GetTlkString(kind.StatusStrRef));
                progress->SetTaskRange(0, static_cast<int>(list->size()));
            }
            for (size_t i = 0; i < list->size(); ++i) {
                TKRBase* object = (*list)[i].get();
                const CExoString text = contents::LeafTextOf(object);
                if (progress) {
                    progress->StepTask();
                    progress->SetTaskText(text);
                    progress->Refresh();
                }
                auto* data = new TAreaInstanceData();
                data->Kind = kind.Code;
                // The position in the instance list, not in the tree. The sort below moves leaves
                // by text, so the object at position 5 may well be shown first and still carry 5.
                data->Index = static_cast<int32_t>(i);
                if (const TKRObject* objectData = contents::ObjectDataOf(object)) data->Tag = objectData->Tag;
                tvMain->Items().AddChildObject(group, Wide(text), data);
            }
        }
        group->AlphaSort(false);
        // Comes after the leaves are added, when there is something to expand. New groups skip the
        // map and stay collapsed.
        group->SetExpanded(reuse && groupExpanded[kind.Code]);
    }
    // Groups end up ordered by caption, not in the order of kTreeKinds, which is why FindGroupNode
    // searches by caption and not by position.
    areaNode->AlphaSort(false);
    areaNode->SetExpanded(wasExpanded);
}

// Accepts only a direct child of the areas branch; a group or an instance leaf gives an empty
// name. Callers holding such a node go through GetAreaNodeOf first.
CExoString TfraMainInventory::GetAreaResRef(TTreeNode* node) {
    if (node == nullptr || AreasNode == nullptr || node->Parent() != AreasNode) return CExoString();
    TAreaData* area = AreaDataOf(node);
    return area != nullptr ? area->ResRef.CopyToString() : CExoString();
}

// Compares resource names because captions need not be unique: two areas may bear the same name.
TTreeNode* TfraMainInventory::FindAreaNode(const CResRef& resRef) {
    if (AreasNode == nullptr) return nullptr;
    for (int i = 0; i < AreasNode->Count(); ++i) {
        TTreeNode* node = AreasNode->Item(i);
        if (TAreaData* area = AreaDataOf(node); area != nullptr && area->ResRef == resRef) return node;
    }
    return nullptr;
}

// Climbs from the node itself, so leaf, group and area node all lead to the same area node. The
// areas root and nodes of the other branches give null.
TTreeNode* TfraMainInventory::GetAreaNodeOf(TTreeNode* node) {
    for (; node != nullptr; node = node->Parent())
        if (AreasNode != nullptr && node->Parent() == AreasNode) return node;
    return nullptr;
}

TTreeNode* TfraMainInventory::GetBranchRoot(TTreeNode* node) {
    for (; node != nullptr; node = node->Parent())
        if (node == AreasNode || node == ConversationsNode || node == ScriptsNode) return node;
    return nullptr;
}

CExoString TfraMainInventory::GetOpenAreaResRef() {
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    TArea* area = viewer != nullptr ? viewer->GetArea() : nullptr;
    return area != nullptr ? area->ResRef.CopyToString() : CExoString();
}

// A selection inside the areas branch takes precedence over the open area. With the areas root
// itself selected there is no area node, so the result is empty and not the open area.
CExoString TfraMainInventory::GetSelectedAreaResRef() {
    TTreeNode* selected = tvMain->Selected();
    if (selected != nullptr && GetBranchRoot(selected) == AreasNode && AreasNode != nullptr)
        return GetAreaResRef(GetAreaNodeOf(selected));
    return GetOpenAreaResRef();
}

// The index is looked up in the viewer's file whatever area the node stands under, so pass only
// leaves of the area that is open. The object returned still belongs to the instance list.
TKRBase* TfraMainInventory::GetInstanceOfNode(TTreeNode* node) {
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    TAreaInstanceData* leaf = LeafDataOf(node);
    if (viewer == nullptr || leaf == nullptr) return nullptr;
    TGITFile* file = viewer->GetInstanceFile();
    TInstanceList* list = file != nullptr ? file->GetInstanceList(leaf->Kind) : nullptr;
    if (list == nullptr || leaf->Index < 0 || static_cast<size_t>(leaf->Index) >= list->size()) return nullptr;
    return (*list)[static_cast<size_t>(leaf->Index)].get();
}

void TfraMainInventory::AddConversationNode(const CResRef& resRef) {
    if (ConversationsNode == nullptr) return;
    tvMain->Items().AddChild(ConversationsNode, ResRefText(resRef));
    ConversationsNode->AlphaSort(false);
    ConversationsNode->Expand(false);
}

void TfraMainInventory::AddScriptNode(const CResRef& resRef) {
    if (ScriptsNode == nullptr) return;
    tvMain->Items().AddChild(ScriptsNode, ResRefText(resRef));
    ScriptsNode->AlphaSort(false);
    ScriptsNode->Expand(false);
}

// True means that the branch exists, not that a leaf was found and deleted.
bool TfraMainInventory::RemoveLeaf(TTreeNode* root, const CResRef& resRef) {
    if (root == nullptr) return false;
    if (TTreeNode* leaf = FindChildByText(ResRefText(resRef), root)) leaf->Delete();
    return true;
}

bool TfraMainInventory::RemoveConversationNode(const CResRef& resRef) { return RemoveLeaf(ConversationsNode, resRef); }

bool TfraMainInventory::RemoveScriptNode(const CResRef& resRef) { return RemoveLeaf(ScriptsNode, resRef); }

TTreeNode* TfraMainInventory::FindChildByText(const UString& text, TTreeNode* parent) {
    if (parent == nullptr) return nullptr;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Item(i)->Text() == text) return parent->Item(i);
    return nullptr;
}

// False when the area is unknown or its groups are not built yet. The index must be the object's
// position in its instance list; other leaves are not shifted, so this fits an object appended at
// the end, such as index 4 in a list that held four.
bool TfraMainInventory::InstanceNodeAdd(const CResRef& area, int32_t kind, const CExoString& tag,
                                        const CExoString& text, int32_t index) {
    TTreeNode* group = FindGroupNode(FindAreaNode(area), kind);
    if (group == nullptr) return false;
    auto* data = new TAreaInstanceData();
    data->Kind = kind;
    data->Index = index;
    data->Tag = tag;
    tvMain->Items().AddChildObject(group, Wide(text), data);
    group->AlphaSort(false);
    return true;
}

void TfraMainInventory::InstanceNodeAddLocalized(const CResRef& area, int32_t kind, const CExoString& tag,
                                                 const CExoLocString& text, int32_t index) {
    InstanceNodeAdd(area, kind, tag, contents::LocalizedText(text), index);
}

TTreeNode* TfraMainInventory::FindLeafByIndex(TTreeNode* group, int32_t index) {
    if (group == nullptr) return nullptr;
    for (int i = 0; i < group->Count(); ++i)
        if (TAreaInstanceData* leaf = LeafDataOf(group->Item(i)); leaf != nullptr && leaf->Index == index)
            return group->Item(i);
    return nullptr;
}

// Works on the current area only and mirrors the removal of one object from the instance list, so
// it must run exactly once for each object removed.
void TfraMainInventory::InstanceNodeRemove(int32_t kind, int32_t index) {
    TTreeNode* group = FindGroupNode(CurrentAreaNode, kind);
    if (group == nullptr) return;
    if (TTreeNode* leaf = FindLeafByIndex(group, index)) leaf->Delete();
    // The list closes the gap, and the leaves have to follow: with positions 0 to 4 and 2 removed,
    // the leaves holding 3 and 4 now hold 2 and 3. Without this they would point at the wrong
    // objects.
    for (int i = 0; i < group->Count(); ++i)
        if (TAreaInstanceData* leaf = LeafDataOf(group->Item(i)); leaf != nullptr && leaf->Index > index)
            --leaf->Index;
}

// A negative index, an unbuilt group or an index without a leaf all end in a null node, which
// clears the selection.
void TfraMainInventory::SelectInstanceNode(int32_t kind, int32_t index) {
    TTreeNode* group = index >= 0 ? FindGroupNode(CurrentAreaNode, kind) : nullptr;
    tvMain->SetSelected(FindLeafByIndex(group, index));
}

// Index and Tag stay as they are; only the text and, through the sort, the place within the group
// change.
void TfraMainInventory::RenameInstanceNode(const CResRef& area, int32_t kind, const CExoString& text,
                                           int32_t index) {
    TTreeNode* group = FindGroupNode(FindAreaNode(area), kind);
    TTreeNode* leaf = FindLeafByIndex(group, index);
    if (leaf == nullptr) return;
    leaf->SetText(Wide(text));
    group->AlphaSort(false);
}

TTreeNode* TfraMainInventory::FindGroupNode(TTreeNode* areaNode, int32_t kind) {
    if (areaNode == nullptr) return nullptr;
    // An unknown kind has an empty caption, which would match the placeholder.
    const UString caption = Wide(GetGroupCaption(kind));
    if (caption.empty()) return nullptr;
    for (int i = 0; i < areaNode->Count(); ++i)
        if (plat::rtl::AnsiSameText(areaNode->Item(i)->Text(), caption)) return areaNode->Item(i);
    return nullptr;
}

CExoString TfraMainInventory::GetGroupCaption(int32_t kind) {
    for (const contents::TreeKind& entry : contents::kTreeKinds)
        if (entry.Code == kind) return GetTlkString(entry.CaptionStrRef);
    return CExoString();
}

// The group node itself stays, so BuildInstanceGroups can fill it again.
void TfraMainInventory::FreeGroupLeaves(TTreeNode* group) {
    if (group == nullptr) return;
    group->DeleteChildren();
}
