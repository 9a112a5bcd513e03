// A main window for instance-file tests that keeps the module contents tree as a list of leaves
// (kind, index, tag, caption) and records every call in order. It is the program's main window
// (g_pInstanceFrame) while it lives; its current viewer is whatever the test sets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objects/instancelinks.h"

namespace krtest {

class RecordingInstanceTree : public TInstanceFrameLink {
public:
    struct Leaf {
        std::string area;
        int32_t kind = 0;
        int32_t index = 0;
        std::string tag;
        std::string caption;
    };

    RecordingInstanceTree();
    ~RecordingInstanceTree() override;
    RecordingInstanceTree(const RecordingInstanceTree&) = delete;
    RecordingInstanceTree& operator=(const RecordingInstanceTree&) = delete;

    TInstanceViewerLink* GetCurrentViewer() override { return viewer; }
    // Recorded as "Add <area> <kind> <tag> <caption> <index>"; the leaf is appended.
    void InstanceNodeAdd(const CResRef& area, int32_t kind, const CExoString& tag, const CExoString& caption,
                         int32_t index) override;
    // The caption is the name's text in the editing language; recorded like InstanceNodeAdd.
    void InstanceNodeAddLocalized(const CResRef& area, int32_t kind, const CExoString& tag,
                                  const CExoLocString& name, int32_t index) override;
    // Recorded as "Remove <kind> <index>"; the leaf goes and later leaves of the kind move down.
    void InstanceNodeRemove(int32_t kind, int32_t index) override;
    // Sets the current viewer's modified flag, when there is a viewer.
    void MarkCurrentAreaModified() override;
    void MarkModuleModified() override;
    // The area view's tool buttons: recorded as "Click sbDrawItems", "Down sbDrawItems" or
    // "Up sbDrawItems".
    void ClickAreaViewButton(TAreaViewButton button) override;
    void SetAreaViewButtonDown(TAreaViewButton button, bool down) override;

    // The leaves of one kind, in the order they were added.
    std::vector<Leaf> LeavesOf(int32_t kind) const;
    // The calls joined by "; ".
    std::string Calls() const;

    std::vector<std::string> calls;
    std::vector<Leaf> leaves;
    TInstanceViewerLink* viewer = nullptr;  // not owned
    bool moduleModified = false;

private:
    TInstanceFrameLink* previous_ = nullptr;  // the main window before this one; not owned
};

}  // namespace krtest
