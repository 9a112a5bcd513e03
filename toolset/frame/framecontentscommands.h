// The commands of the module contents pane that reach above it: the editors, the viewer, the
// clipboard, the resource browser and the main window's deletions. The main window makes one
// and installs its handlers on the pane's actions when it creates the pane.
#pragma once
#include "exobase/exostring.h"
#include "plat/rtl/classes.h"

class TfrmFrame;
class TfraMainInventory;
class TKRBase;
namespace plat::ui { class TTreeNode; }

class TContentsCommands : public plat::rtl::TComponent {
public:
    using TObject = plat::rtl::TObject;
    using TTreeNode = plat::ui::TTreeNode;

    // Owned by the frame.
    TContentsCommands(TfrmFrame& frame, TfraMainInventory& pane);

    void actEditExecute(TObject* sender);
    void actNewExecute(TObject* sender);
    void actRemoveExecute(TObject* sender);
    void actCopyExecute(TObject* sender);
    void actCutExecute(TObject* sender);
    void actCopyResourceExecute(TObject* sender);
    void actRescanInstancesExecute(TObject* sender);
    void actRefreshConversationsExecute(TObject* sender);
    void actAddToPaletteExecute(TObject* sender);
    void actLocationAdjustExecute(TObject* sender);
    void actVariablesExecute(TObject* sender);

    void OpenConversationNode(TTreeNode* leaf);
    void OpenScriptNode(TTreeNode* leaf);
    void EditInstance(TTreeNode* node);
    void CopyToClipboard();
    // A copy of the placed object that belongs to no scene and no area; null for no known kind.
    static TKRBase* CloneInstance(TKRBase& object);

private:
    // The leaf's text as a resource name; empty when it is not one.
    static CExoString LeafName(TTreeNode* leaf);
    TfrmFrame& frame;
    TfraMainInventory& pane;
};
