#pragma once
// Lookups of a GFF being built, remembered so that adding does not search: labels by their 16
// bytes (adding a field looks its label up among the file's labels, which would otherwise be
// searched in full for every field), and lists by their struct and label (adding an element finds
// its list, which would otherwise be searched for among the struct's fields every time).
#include <bit>
#include <cstdint>
#include <cstring>

#include "exobase/gffwords_internal.h"

namespace gff {

class LabelCache {
 public:
  // The label index remembered for the label, or 0xFFFFFFFF; `slot` is LabelCacheSlot(low, high).
  uint32_t Find(uint64_t low, uint64_t high, uint32_t slot) const {
    static_assert(kSlots == 256, "LabelCacheSlot gives one of 256 slots");
    const Slot& stored = m_slots[slot];
    return stored.low == low && stored.high == high ? stored.index : 0xFFFFFFFF;
  }
  uint32_t Find(uint64_t low, uint64_t high) const { return Find(low, high, LabelCacheSlot(low, high)); }
  void Remember(uint64_t low, uint64_t high, uint32_t index) {
    Slot& slot = m_slots[LabelCacheSlot(low, high)];
    slot.low = low;
    slot.high = high;
    slot.index = index;
    slot.last = 0xFFFFFFFF;
  }
  // Find for a field about to be added as `field`, which is noted when the label is found. A label
  // found is one of the file's: slots hold only labels already stored, and labels are never removed.
  bool FindForField(uint64_t low, uint64_t high, uint32_t slot, uint32_t field, uint32_t& index) {
    Slot& stored = m_slots[slot];
    if (stored.low != low || stored.high != high) return false;
    stored.last = field;
    index = stored.index;
    return true;
  }
  // No field with the slot's label is newer than this one, or 0xFFFFFFFF when not known: every
  // field added while the slot holds its label is noted (before it is added: should adding fail,
  // the index noted is that of a later field, which keeps the bound).
  uint32_t LastField(uint32_t slot) const { return m_slots[slot].last; }
  void NoteField(uint32_t slot, uint32_t field) { m_slots[slot].last = field; }

  // A list field found by the search for the struct's first field with the label. Fields are only
  // appended to a struct, in order, so the search keeps finding it; whatever rewrites a struct's
  // fields forgets every list. `layoutList` is the list of the layout last seen at the field's
  // offset, or kNoList.
  // Structs and labels from these indices on were made while building (the ones before came
  // from the file read): a made label's bytes are no other label's.
  void SetBuiltFrom(uint32_t firstStruct, uint32_t firstLabel) {
    m_firstBuiltStruct = firstStruct;
    m_firstBuiltLabel = firstLabel;
  }
  bool IsBuilt(uint32_t structIndex, uint32_t labelIndex) const {
    return structIndex >= m_firstBuiltStruct && labelIndex >= m_firstBuiltLabel;
  }

  static constexpr uint32_t kNoList = 0xFFFFFFFF;
  struct ListEntry {
    uint32_t structIndex = 0;
    uint64_t low = 0;
    uint64_t high = 0;
    uint32_t fieldIndex = kNoList;  // kNoList: an empty entry
    uint32_t layoutList = kNoList;
  };

  ListEntry* FindList(uint32_t structIndex, uint64_t low, uint64_t high) {
    ListEntry* entry = KeyedList(structIndex, low, high);
    return entry && entry->fieldIndex != kNoList ? entry : nullptr;
  }
  // FindList where an empty entry may also be given, for a caller that compares its field index
  // with the file's field count.
  ListEntry* KeyedList(uint32_t structIndex, uint64_t low, uint64_t high) {
    ListEntry& entry = m_lists[ListSlotOf(structIndex, low, high)];
    return entry.structIndex == structIndex && entry.low == low && entry.high == high ? &entry : nullptr;
  }
  void RememberList(uint32_t structIndex, uint64_t low, uint64_t high, uint32_t fieldIndex, uint32_t layoutList) {
    m_lists[ListSlotOf(structIndex, low, high)] = ListEntry{structIndex, low, high, fieldIndex, layoutList};
  }
  // Every entry empty: a forgotten entry holds no list of the layout either, since AddListElement's
  // fast path takes an entry holding one for one of a list field.
  void ForgetLists() {
    for (ListEntry& entry : m_lists) entry.fieldIndex = entry.layoutList = kNoList;
  }
  // The layout's lists were dropped (the section was turned into plain bytes).
  void ForgetLayoutLists() {
    for (ListEntry& entry : m_lists) entry.layoutList = kNoList;
  }

 private:
  static constexpr uint32_t kSlots = 256;
  // Enough that a list filled over a long run (a struct's list of elements, each with lists of
  // its own made in between) is seldom pushed out by the others: each list made lands on its slot
  // one time in kListSlots, and a push-out costs a search.
  static constexpr uint32_t kListSlots = 256;
  struct Slot {  // an empty slot holds words no stored form has (an empty low word, then a byte)
    uint64_t low = 0;
    uint64_t high = 1;
    uint32_t index = 0xFFFFFFFF;
    uint32_t last = 0xFFFFFFFF;
  };
  static uint32_t ListSlotOf(uint32_t structIndex, uint64_t low, uint64_t high) {
    // A sum suffices: the top bits of the product depend on every bit of it.
    const uint64_t mixed = (low + high + structIndex) * 0x9E3779B97F4A7C15ull;
    static_assert(kListSlots == 256, "the top 8 bits pick the slot");
    return static_cast<uint32_t>(mixed >> 56);
  }
  Slot m_slots[kSlots];
  ListEntry m_lists[kListSlots];
  uint32_t m_firstBuiltStruct = 0;
  uint32_t m_firstBuiltLabel = 0;
};

}  // namespace gff
