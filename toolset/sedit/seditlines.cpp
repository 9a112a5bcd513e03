/*
 * Keeps the rows in one vector, each text beside its optional property, so insertions and
 * deletions shift both together.
 */
#include "sedit/seditlines.h"

#include <algorithm>

#include "plat/rtl/exceptions.h"

namespace {

void Check(int index, int count) {
    if (index < 0 || index >= count) throw plat::rtl::EStringListError(u"List index out of bounds");
}

}  // namespace

plat::rtl::UString TSEditLineList::Get(int index) const {
    Check(index, Count());
    return items_[static_cast<size_t>(index)].text;
}

void TSEditLineList::Put(int index, const plat::rtl::UString& text) {
    Check(index, Count());
    // The row's property stays, so a highlight survives a change of text.
    items_[static_cast<size_t>(index)].text = text;
}

void TSEditLineList::Insert(int index, const plat::rtl::UString& text) {
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count()) throw plat::rtl::EStringListError(u"List index out of bounds");
    items_.insert(items_.begin() + index, Item{text, nullptr});
}

void TSEditLineList::Delete(int index) {
    Check(index, Count());
    items_.erase(items_.begin() + index);
}

void TSEditLineList::DeleteRange(int first, int last) {
    // Clamps instead of throwing: with 5 rows, 3 to 9 removes rows 3 and 4, and an empty list
    // returns below.
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    if (first > last) return;
    items_.erase(items_.begin() + first, items_.begin() + last + 1);
}

TSEditLineProperty* TSEditLineList::Property(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    // A reference, so the new property is stored in the row, which owns it until erased.
    auto& property = items_[static_cast<size_t>(index)].property;
    if (!property) property = std::make_unique<TSEditLineProperty>();
    return property.get();
}

const TSEditLineProperty* TSEditLineList::PropertyIfAny(int index) const {
    // Null also means a row in range whose property was never requested.
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].property.get();
}
