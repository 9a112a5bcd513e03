// The module contents pane of the main window: one tree listing the open module's areas (each
// with its placed objects grouped by kind, built when first needed), its conversations and its
// scripts, kept in step with the module and the instance files of its areas.
#pragma once
#include <cstdint>
#include <functional>

#include "exobase/exolocstring.h"
#include "frame/contentsrules.h"
#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/treeview.h"
#include "script/scriptlistlink.h"

class TdlgProgress;
class TKRBase;
class TModule;

// What a node of the tree owns; area nodes and instance leaves carry one, roots, groups,
// placeholders, conversation and script leaves none.
class TContentsNodeData {
public:
    virtual ~TContentsNodeData() = default;
};

// An area node's area.
class TAreaData : public TContentsNodeData {
public:
    CResRef ResRef;
};

// A placed object's leaf: its kind code, its position in its kind's list of the area's
// instance file and its tag.
class TAreaInstanceData : public TContentsNodeData {
public:
    int32_t Kind = -1;
    int32_t Index = -1;
    CExoString Tag;
};

class TfraMainInventory : public plat::ui::TFrame {
    PLAT_CLASS(TfraMainInventory, plat::ui::TFrame)
public:
    using TObject = plat::rtl::TObject;
    using TTreeNode = plat::ui::TTreeNode;

    explicit TfraMainInventory(plat::rtl::TComponent* owner);
    ~TfraMainInventory() override;

    void Localize();

    // Module and branches.
    void SetModule(TModule* module);
    void LoadModule();
    void LoadGIT();
    void LoadDLG();
    void LoadKSS();
    void RefreshConversations();
    void RefreshScripts();
    void GetAreaNames(plat::rtl::TStrings* list);

    // Areas.
    TTreeNode* AddAreaNode(const CResRef& resRef, const CExoString& text);
    void RenameAreaNode(const CResRef& resRef, const CExoString& text);
    void RefreshAreaNode(const CResRef& resRef);
    // After the editing language changed: every area's name, and the leaves of every built area,
    // read again in it.
    void ShowNamesInEditingLanguage();
    void ShowArea(const CResRef& resRef);
    void BuildInstanceGroups(TTreeNode* areaNode, bool withProgress);
    CExoString GetAreaResRef(TTreeNode* node);
    TTreeNode* FindAreaNode(const CResRef& resRef);
    TTreeNode* GetAreaNodeOf(TTreeNode* node);
    TTreeNode* GetBranchRoot(TTreeNode* node);
    CExoString GetOpenAreaResRef();
    CExoString GetSelectedAreaResRef();
    TKRBase* GetInstanceOfNode(TTreeNode* node);

    // Conversations and scripts.
    void AddConversationNode(const CResRef& resRef);
    void AddScriptNode(const CResRef& resRef);
    bool RemoveConversationNode(const CResRef& resRef);
    bool RemoveScriptNode(const CResRef& resRef);
    TTreeNode* FindChildByText(const plat::rtl::UString& text, TTreeNode* parent);

    // Placed objects.
    bool InstanceNodeAdd(const CResRef& area, int32_t kind, const CExoString& tag, const CExoString& text,
                         int32_t index);
    void InstanceNodeAddLocalized(const CResRef& area, int32_t kind, const CExoString& tag,
                                  const CExoLocString& text, int32_t index);
    void InstanceNodeRemove(int32_t kind, int32_t index);
    void SelectInstanceNode(int32_t kind, int32_t index);
    void RenameInstanceNode(const CResRef& area, int32_t kind, const CExoString& text, int32_t index);
    TTreeNode* FindGroupNode(TTreeNode* areaNode, int32_t kind);
    static CExoString GetGroupCaption(int32_t kind);
    void FreeGroupLeaves(TTreeNode* group);

    // Published handlers.
    void tvMainExpanding(TObject* sender, TTreeNode* node, bool& allow);
    void tvMainCustomDrawItem(TObject* sender, TTreeNode* node, plat::ui::TCustomDrawState state, bool& defaultDraw);
    void tvMainMouseMove(TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void tvMainChange(TObject* sender, TTreeNode* node);
    void tvMainKeyDown(TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void tvMainMouseDown(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y);
    void tvMainEditing(TObject* sender, TTreeNode* node, bool& allow);
    void tvMainEdited(TObject* sender, TTreeNode* node, plat::rtl::UString& text);
    // Run for the selected node as it is drawn: tells whether the in-place editor holds the focus.
    void tvMainAdvancedCustomDrawItem(TTreeNode* node, plat::ui::TCustomDrawState state);
    void actGotoExecute(TObject* sender);

    // The pop-up menu set for the node; false when the node has none.
    bool PrepareMenu(TTreeNode* node);
    contents::MenuNodeKind MenuKindOf(TTreeNode* node);
    // Whether the node is a placed object's leaf of the open area, and that leaf's object when
    // it exists at its position.
    bool IsOpenAreaLeaf(TTreeNode* node);
    TKRBase* GetOpenAreaObject(TTreeNode* node);
    // The editing language's name of the area (gender 0): in the open area's viewer, or read from
    // and written back to the work folder; then the node. False when nothing was written.
    bool RenameArea(TTreeNode* areaNode, const CExoString& newName);
    // What Go To runs on conversation and script leaves; installed by the main window.
    std::function<void(TTreeNode*)> OnOpenConversation, OnOpenScript;

    // The Go To chain: the selected node's area opened (asking before another replaces the
    // single viewer), then its placed object selected and brought into view.
    void GoToNode(TTreeNode* node);
    bool EnsureSelectedAreaOpen();
    void FocusInstance(int32_t kind, int32_t index);

    // Controls. The pop-up menu and its actions are localised here; Go To is the pane's own, the
    // other commands are installed by the main window (until then their actions stay disabled).
    plat::ui::TTreeView* tvMain;
    plat::ui::TActionList* alMain;
    plat::ui::TAction *actGoto, *actRemove, *actNew, *actEdit, *actRescanInstances, *actAddToPalette, *actCopy,
        *actCut, *actAreaExport, *actCopyResource, *actRefreshConversations, *actLocationAdjust, *actVariables;
    plat::ui::TPopupMenu* pmMainArea;
    plat::ui::TMenuItem *miNew, *miObjectFocus, *miLocationAdjust, *miAreaView, *miEdit, *miSeparatorClipboard,
        *miCopyResource, *miCut, *miCopy, *miPaste, *miDelete, *miSeparatorResources, *miRefreshArea,
        *miAddtoPalette, *miAreaExport, *N1, *miVariables, *miProperties;

    TModule* Module = nullptr;                 // not owned; null without a module
    TTreeNode* AreasNode = nullptr;            // the three roots, null while no module is shown
    TTreeNode* ConversationsNode = nullptr;
    TTreeNode* ScriptsNode = nullptr;
    TTreeNode* CurrentAreaNode = nullptr;      // the open area's node; null when none
    TdlgProgress* Progress = nullptr;          // the running full rebuild's dialog; owned while it runs
    bool EditStarted = false, EditActive = false;
    // Called with each progress dialog once it shows; for observers in tests.
    std::function<void(TdlgProgress&)> OnProgressShown;

    // Whether the node hangs directly under the root (null: no).
    static bool IsChildOf(const TTreeNode* node, const TTreeNode* root);
private:
    void BuildDesign();
    void NodeDeleted(TTreeNode* node);
    // Adds a leaf per file of the work directory matching the mask under the root, then sorts it.
    void LoadLeaves(TTreeNode* root, const char* mask);
    plat::rtl::TStringList* ListWorkFiles(const char* mask);
    bool RemoveLeaf(TTreeNode* root, const CResRef& resRef);
    TTreeNode* FindLeafByIndex(TTreeNode* group, int32_t index);
};

// The main window's contents pane, for the windows that add scripts to it; null while none
// exists. Not owned.
extern TfraMainInventory* MainInventoryPane;
