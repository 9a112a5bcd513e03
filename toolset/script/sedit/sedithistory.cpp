/*
 * Keeps edits in one vector with current_ as the present position, -1 before the first, and
 * discards the edits beyond it when a new one is added.
 */
#include "sedit/sedithistory.h"

TSEditDiff* TSEditHistory::Add(TSEditDiff* diff) {
    DropRedo();
    // The history owns the record from here; the returned pointer lasts until DropRedo removes it.
    records_.emplace_back(diff);
    ++current_;
    return diff;
}

void TSEditHistory::DropRedo() {
    if (current_ < 0) current_ = -1;
    records_.resize(static_cast<size_t>(current_ + 1));
}

void TSEditHistory::Clear() {
    current_ = -1;
    DropRedo();
}

TSEditDiff* TSEditHistory::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return records_[static_cast<size_t>(index)].get();
}

TSEditDiff* TSEditHistory::StepBack() {
    if (!CanStepBack()) return nullptr;
    --current_;
    return Current();
}

TSEditDiff* TSEditHistory::StepForward() {
    if (!CanStepForward()) return nullptr;
    ++current_;
    return Current();
}
