// A BuildHost that records what the dialogs ask and answers from its fields;
// installed while it lives.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "build/buildhost.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/treeview.h"

namespace krtest {

// Calls that would act or show something append one text line to `calls`, in arrival order, so a
// test can compare whole sequences. Plain getters such as CurrentModule and ViewerArea answer from
// a field and leave no line.
class RecordingBuildHost : public BuildHost {
public:
    // The global is set in the constructor body, after the default member initializers have run,
    // so the host is complete once it can be reached. Nested recorders must end in reverse order
    // of creation, because each puts back the pointer it found.
    RecordingBuildHost() : previous(g_pBuildHost) { g_pBuildHost = this; }
    ~RecordingBuildHost() override { g_pBuildHost = previous; }
    // A copy would also write `previous` back when destroyed, and so uninstall the recorder while
    // the original still lives.
    RecordingBuildHost(const RecordingBuildHost&) = delete;
    RecordingBuildHost& operator=(const RecordingBuildHost&) = delete;

    // One palette node: its depth below the root (0 for a root), text and data.
    struct Node {
        // May exceed the depth of the node before it by at most one; a bigger jump is padded with
        // null parents and the node is added like a root.
        int depth;
        std::string text;
        PaletteData* data;  // not owned; null for a category
    };

    // Rebuilds the tree from `palettes`. Clearing first lets a dialog ask repeatedly without
    // doubling the nodes.
    void CopyPaletteTree(uint16_t type, bool custom, plat::ui::TTreeView& tree) override {
        calls.push_back("palette " + std::to_string(type) + (custom ? " custom" : " standard"));
        tree.Items().Clear();
        std::vector<plat::ui::TTreeNode*> parents;
        // A palette the test did not set up gets an empty entry from operator[], so the tree
        // simply stays empty.
        for (const Node& node : palettes[{type, custom}]) {
            // `parents` holds the path to the current node. For depths 0, 1, 1, 0 the second 1
            // cuts the path back to the root, which becomes its parent too, and the last 0 empties
            // it, giving a null parent.
            parents.resize(static_cast<size_t>(node.depth));
            plat::ui::TTreeNode* parent = parents.empty() ? nullptr : parents.back();
            parents.push_back(tree.Items().AddChildObject(parent, plat::rtl::ToUString(node.text), node.data));
        }
    }
    bool DeleteScript(plat::ui::TWinControl*, const CExoString& name) override {
        calls.push_back(std::string("delete script ") + name.Text());
        return answerDelete;
    }
    bool DeleteConversation(plat::ui::TWinControl*, const CExoString& name) override {
        calls.push_back(std::string("delete conversation ") + name.Text());
        return answerDelete;
    }
    void RemoveScriptNode(const CExoString& name) override { calls.push_back(std::string("remove script node ") + name.Text()); }
    void RemoveConversationNode(const CExoString& name) override {
        calls.push_back(std::string("remove conversation node ") + name.Text());
    }
    void MarkModuleModified() override { calls.push_back("modified"); }
    TModuleInfoHolder* ModuleInfoHolder() override { return moduleInfo; }
    bool ConfirmExportOfOpenArea(plat::ui::TWinControl*, const plat::rtl::TStrings* exportList) override {
        // A null list is written as -1 to tell it from an empty one, which gives 0.
        calls.push_back("confirm export " + std::to_string(exportList ? exportList->Count() : -1));
        return answerConfirmExport;
    }

    // What the Build dialog asks.
    TModule* CurrentModule() override { return module; }
    BuildAreaChoice AskSaveOpenArea() override {
        calls.push_back("ask save area");
        return answerSaveArea;
    }
    void UpdatePalettePane() override { calls.push_back("update palette pane"); }
    void ReloadCustomPalettes() override { calls.push_back("reload palettes"); }
    void SaveCustomPalettes(const CExoString&) override { calls.push_back("save palettes"); }
    void SelectBlueprint(uint16_t type, const CExoString& resRef) override {
        calls.push_back("select blueprint " + std::to_string(type) + " " + resRef.Text());
    }
    // Plays the viewer following the selection. `viewerInstances` changes only if the answer is
    // yes and the area has an entry in `areaFiles`; otherwise the previous file stays.
    // `viewerArea` is not touched, so a test sets it itself.
    bool SelectArea(const CExoString& resRef) override {
        calls.push_back(std::string("select area ") + resRef.Text());
        const auto file = areaFiles.find(resRef.Text());
        if (answerSelectArea && file != areaFiles.end()) viewerInstances = file->second;
        return answerSelectArea;
    }
    bool ShowAreaProperties(const CExoString& resRef) override {
        calls.push_back(std::string("area properties ") + resRef.Text());
        return true;
    }
    void ShowModuleProperties() override { calls.push_back("module properties"); }
    void SetObjectMode() override { calls.push_back("object mode"); }
    TArea* ViewerArea() override { return viewerArea; }
    TGITFile* ViewerInstances() override { return viewerInstances; }
    bool ViewerModified() override { return viewerModified; }
    void SelectInstance(TKRBase* object) override { calls.push_back("select " + Named(object)); }
    void CenterCameraOn(TKRBase* object) override { calls.push_back("centre on " + Named(object)); }
    void ShowObjectProperties(TKRBase* object, const CExoString& textField) override {
        // " at " appears only with a text field, so opening the properties without one gives just
        // "properties of" and the name.
        calls.push_back("properties of " + Named(object) + (textField.IsEmpty() ? "" : " at " + std::string(textField.Text())));
    }
    void EditScript(plat::ui::TWinControl*, const CExoString& name, bool compile) override {
        calls.push_back(std::string(compile ? "compile script " : "open script ") + name.Text());
    }
    void EditConversation(plat::ui::TWinControl*, const CExoString& name) override {
        calls.push_back(std::string("conversation ") + name.Text());
    }
    void EditJournal() override { calls.push_back("journal"); }

    std::map<std::pair<uint16_t, bool>, std::vector<Node>> palettes;
    TModule* module = nullptr;          // not owned
    TArea* viewerArea = nullptr;        // not owned
    TGITFile* viewerInstances = nullptr;  // not owned
    bool viewerModified = false;
    BuildAreaChoice answerSaveArea = BuildAreaChoice::kBuildFromView;
    bool answerSelectArea = true;
    // The instance file the viewer shows once an area is selected, by area.
    std::map<std::string, TGITFile*> areaFiles;
    // Names the placed objects the calls mention.
    std::map<const TKRBase*, std::string> objectNames;
    // Shared by DeleteScript and DeleteConversation.
    bool answerDelete = true;
    bool answerConfirmExport = true;
    TModuleInfoHolder* moduleInfo = nullptr;  // not owned
    // Grows for the life of the recorder; a test that checks single steps has to clear it in
    // between.
    std::vector<std::string> calls;

private:
    // The pointer is only compared as a key, not dereferenced, so null or an object without a
    // registered name gives "?".
    std::string Named(const TKRBase* object) const {
        const auto found = objectNames.find(object);
        return found == objectNames.end() ? std::string("?") : found->second;
    }
    BuildHost* previous;
};

}  // namespace krtest
