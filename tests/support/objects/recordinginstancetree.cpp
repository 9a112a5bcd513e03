/*
 * Stands in for the main window and keeps two records: the log of calls, and the leaves that
 * result from them. Adding and removing nodes change both, and removal renumbers the leaves so
 * that they follow the shifted indices of their kind. Construction swaps the object into
 * g_pInstanceFrame and destruction puts the former window back, so nested windows have to end in
 * reverse order.
 */
#include "support/objects/recordinginstancetree.h"

#include "services/tlkstrings.h"

namespace krtest {

namespace {

// Text() may give null, which std::string must not be built from; such a string is recorded as
// empty.
std::string Text(const CExoString& text) { return text.Text() != nullptr ? text.Text() : ""; }

const char* ButtonName(TAreaViewButton button) {
    switch (button) {
    case TAreaViewButton::sbModeObject: return "sbModeObject";
    case TAreaViewButton::sbDrawCreatures: return "sbDrawCreatures";
    case TAreaViewButton::sbDrawItems: return "sbDrawItems";
    case TAreaViewButton::sbDrawPlaceables: return "sbDrawPlaceables";
    case TAreaViewButton::sbDrawEncounters: return "sbDrawEncounters";
    case TAreaViewButton::sbDrawTriggers: return "sbDrawTriggers";
    case TAreaViewButton::sbDrawWaypoints: return "sbDrawWaypoints";
    }
    return "unknown";
}

}  // namespace

RecordingInstanceTree::RecordingInstanceTree() : previous_(g_pInstanceFrame) { g_pInstanceFrame = this; }

RecordingInstanceTree::~RecordingInstanceTree() {
    // If another window has been installed since, it stays in place.
    if (g_pInstanceFrame == this) g_pInstanceFrame = previous_;
}

void RecordingInstanceTree::InstanceNodeAdd(const CResRef& area, int32_t kind, const CExoString& tag,
                                            const CExoString& caption, int32_t index) {
    Leaf leaf{Text(CExoString(area)), kind, index, Text(tag), Text(caption)};
    calls.push_back("Add " + leaf.area + " " + std::to_string(kind) + " " + leaf.tag + " " + leaf.caption + " " +
                    std::to_string(index));
    leaves.push_back(leaf);
}

// Goes through InstanceNodeAdd once the caption is resolved, so the log shows one "Add" entry with
// plain text, just as for an unlocalized name.
void RecordingInstanceTree::InstanceNodeAddLocalized(const CResRef& area, int32_t kind, const CExoString& tag,
                                                     const CExoLocString& name, int32_t index) {
    CExoString caption;
    name.GetText(EditingLanguage, caption);
    InstanceNodeAdd(area, kind, tag, caption, index);
}

void RecordingInstanceTree::InstanceNodeRemove(int32_t kind, int32_t index) {
    // Logged before the search, so a request for a leaf that is not there still shows up.
    calls.push_back("Remove " + std::to_string(kind) + " " + std::to_string(index));
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (leaves[i].kind != kind || leaves[i].index != index) continue;
        leaves.erase(leaves.begin() + static_cast<std::ptrdiff_t>(i));
        // With indices 0, 1 and 2 in one kind, removing 1 turns 2 into 1. Leaves of other kinds
        // keep their numbers.
        for (Leaf& later : leaves)
            if (later.kind == kind && later.index > index) --later.index;
        // Stop at the first match: after the renumbering another leaf may carry the index just
        // removed, and going on could delete it too.
        return;
    }
}

void RecordingInstanceTree::MarkCurrentAreaModified() {
    calls.push_back("MarkCurrentAreaModified");
    if (viewer != nullptr) viewer->SetModified(true);
}

void RecordingInstanceTree::MarkModuleModified() {
    calls.push_back("MarkModuleModified");
    moduleModified = true;
}

std::vector<RecordingInstanceTree::Leaf> RecordingInstanceTree::LeavesOf(int32_t kind) const {
    std::vector<Leaf> found;
    for (const Leaf& leaf : leaves)
        if (leaf.kind == kind) found.push_back(leaf);
    return found;
}

std::string RecordingInstanceTree::Calls() const {
    std::string text;
    for (const std::string& call : calls) text += (text.empty() ? "" : "; ") + call;
    return text;
}

void RecordingInstanceTree::ClickAreaViewButton(TAreaViewButton button) {
    calls.push_back(std::string("Click ") + ButtonName(button));
}

void RecordingInstanceTree::SetAreaViewButtonDown(TAreaViewButton button, bool down) {
    calls.push_back(std::string(down ? "Down " : "Up ") + ButtonName(button));
}

}  // namespace krtest
