// The undo history of the source-code edit control: one record per user edit
// saying what range it removed and what it inserted, with both texts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/rtl/strings.h"

// Positions are (column, row); range ends are inclusive, and an end column of
// -1 takes in the line break before the end row.
struct TSEditPoint {
    int X = -1, Y = -1;
    bool operator==(const TSEditPoint&) const = default;
};

enum TSEditDiffKind : int32_t { dkInsert = 0, dkDelete = 1, dkReplace = 2 };

// The rows a record removed or inserted. Most records hold one short row, kept in place; a
// longer first row and the rows after it go to the heap.
class TSEditRecordLines : public plat::rtl::TStrings {
public:
    int Count() const override { return count_; }
    plat::rtl::UString Get(int index) const override;
    void Put(int index, const plat::rtl::UString& text) override;
    void Insert(int index, const plat::rtl::UString& text) override;
    void Delete(int index) override;
    void Clear() override;

private:
    static constexpr size_t kShortRow = 24;
    std::u16string First() const;
    void SetFirst(const std::u16string& text);
    // The first row: its characters here when it is short, else in firstLong_.
    char16_t firstShort_[kShortRow] = {};
    uint8_t firstShortLength_ = 0;
    bool firstIsShort_ = true;
    std::u16string firstLong_;
    std::vector<std::u16string> rest_;
    int count_ = 0;
};

struct TSEditDiff {
    bool ClosesGroup = true;
    TSEditPoint CaretBefore, RemovedStart, RemovedEnd, InsertedStart, InsertedEnd;
    TSEditRecordLines RemovedLines, InsertedLines;
    int32_t Kind = dkInsert;
};

class TSEditHistory {
public:
    // Drops the redo steps and takes the record over; returns it.
    TSEditDiff* Add(TSEditDiff* diff);
    void DropRedo();
    void Clear();
    TSEditDiff* Current() const { return Item(current_); }
    TSEditDiff* Item(int index) const;
    bool CanStepBack() const { return current_ >= 0; }
    bool CanStepForward() const { return current_ < Count() - 1; }
    TSEditDiff* StepBack();
    TSEditDiff* StepForward();
    int Count() const { return static_cast<int>(records_.size()); }
    int CurrentIndex() const { return current_; }

private:
    std::vector<std::unique_ptr<TSEditDiff>> records_;
    int current_ = -1;
};
