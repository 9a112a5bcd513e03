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

class RecordingBuildHost : public BuildHost {
public:
    RecordingBuildHost() : previous(g_pBuildHost) { g_pBuildHost = this; }
    ~RecordingBuildHost() override { g_pBuildHost = previous; }
    RecordingBuildHost(const RecordingBuildHost&) = delete;
    RecordingBuildHost& operator=(const RecordingBuildHost&) = delete;

    // One palette node: its depth below the root (0 for a root), text and data.
    struct Node {
        int depth;
        std::string text;
        PaletteData* data;  // not owned; null for a category
    };

    void CopyPaletteTree(uint16_t type, bool custom, plat::ui::TTreeView& tree) override {
        calls.push_back("palette " + std::to_string(type) + (custom ? " custom" : " standard"));
        tree.Items().Clear();
        std::vector<plat::ui::TTreeNode*> parents;
        for (const Node& node : palettes[{type, custom}]) {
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
        calls.push_back("confirm export " + std::to_string(exportList ? exportList->Count() : -1));
        return answerConfirmExport;
    }

    std::map<std::pair<uint16_t, bool>, std::vector<Node>> palettes;
    bool answerDelete = true;
    bool answerConfirmExport = true;
    TModuleInfoHolder* moduleInfo = nullptr;  // not owned
    std::vector<std::string> calls;

private:
    BuildHost* previous;
};

}  // namespace krtest
