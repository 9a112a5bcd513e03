// The lines of the source-code edit control: a string list whose items carry
// an owned line property, with direct access to the texts for the edits.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "plat/rtl/strings.h"

struct TSEditLineProperty {
    bool Highlight = false;
};

class TSEditLineList : public plat::rtl::TStrings {
public:
    int Count() const override { return static_cast<int>(items_.size()); }
    plat::rtl::UString Get(int index) const override;
    void Put(int index, const plat::rtl::UString& text) override;
    void Insert(int index, const plat::rtl::UString& text) override;
    void Delete(int index) override;
    void Clear() override { items_.clear(); }
    // The text of a row in range (the caller checks).
    std::u16string& Ref(int index) { return items_[static_cast<size_t>(index)].text; }
    const std::u16string& Ref(int index) const { return items_[static_cast<size_t>(index)].text; }
    // Created on first request; null for a row out of range.
    TSEditLineProperty* Property(int index);
    const TSEditLineProperty* PropertyIfAny(int index) const;
    void DeleteRange(int first, int last);

private:
    struct Item {
        std::u16string text;
        std::unique_ptr<TSEditLineProperty> property;
    };
    std::vector<Item> items_;
};
