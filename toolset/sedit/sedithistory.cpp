/*
 * Stores the undo records and the rows of text they hold. TSEditHistory owns the records in one
 * vector, where current_ marks the last applied one and everything after it can be redone; adding
 * a record first discards that tail. TSEditRecordLines keeps row 0 apart from the others, so row i
 * lives in rest_[i - 1].
 */
#include "sedit/sedithistory.h"

#include <algorithm>

#include "plat/rtl/exceptions.h"

namespace {

void Check(int index, int count) {
    if (index < 0 || index >= count) throw plat::rtl::EStringListError(u"List index out of bounds");
}

}  // namespace

std::u16string TSEditRecordLines::First() const {
    return firstIsShort_ ? std::u16string(firstShort_, firstShortLength_) : firstLong_;
}

// A row of exactly 24 characters still fits in place, and one of 25 goes to firstLong_. The array
// has no terminator, so firstShortLength_ alone tells where the text ends.
void TSEditRecordLines::SetFirst(const std::u16string& text) {
    firstIsShort_ = text.size() <= kShortRow;
    if (firstIsShort_) {
        std::copy(text.begin(), text.end(), firstShort_);
        firstShortLength_ = static_cast<uint8_t>(text.size());
        firstLong_.clear();
    } else {
        firstLong_ = text;
    }
}

plat::rtl::UString TSEditRecordLines::Get(int index) const {
    Check(index, count_);
    return index == 0 ? First() : rest_[static_cast<size_t>(index - 1)];
}

void TSEditRecordLines::Put(int index, const plat::rtl::UString& text) {
    Check(index, count_);
    if (index == 0) SetFirst(text);
    else rest_[static_cast<size_t>(index - 1)] = text;
}

void TSEditRecordLines::Insert(int index, const plat::rtl::UString& text) {
    if (index < 0 || index > count_) throw plat::rtl::EStringListError(u"List index out of bounds");
    if (count_ == 0) {
        SetFirst(text);
    } else if (index == 0) {
        // The old first row must move to rest_ before SetFirst overwrites it.
        rest_.insert(rest_.begin(), First());
        SetFirst(text);
    } else {
        rest_.insert(rest_.begin() + (index - 1), text);
    }
    ++count_;
}

void TSEditRecordLines::Delete(int index) {
    Check(index, count_);
    if (index > 0) {
        rest_.erase(rest_.begin() + (index - 1));
    } else if (rest_.empty()) {
        SetFirst(std::u16string());
    } else {
        // The second row is copied up before it is erased, as front() is gone afterwards.
        SetFirst(rest_.front());
        rest_.erase(rest_.begin());
    }
    --count_;
}

void TSEditRecordLines::Clear() {
    SetFirst(std::u16string());
    rest_.clear();
    count_ = 0;
}

TSEditDiff* TSEditHistory::Add(TSEditDiff* diff) {
    DropRedo();
    records_.emplace_back(diff);
    ++current_;
    return diff;
}

// Destroys the records after current_, so pointers to them go stale; with current_ at -1 that is
// the whole history.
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

// Returns the record that is current after the step, not the one stepped over, so a caller undoing
// an edit must read Current() first. Stepping back from record 0 succeeds and still returns null.
TSEditDiff* TSEditHistory::StepBack() {
    if (!CanStepBack()) return nullptr;
    --current_;
    return Current();
}

// Here the returned record is the one to apply again.
TSEditDiff* TSEditHistory::StepForward() {
    if (!CanStepForward()) return nullptr;
    ++current_;
    return Current();
}
