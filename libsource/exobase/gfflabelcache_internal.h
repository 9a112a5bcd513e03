#pragma once
// Labels of a GFF being built, remembered by their 16 bytes: adding a field looks its label up
// among the file's labels, which would otherwise be searched in full for every field.
#include <cstdint>

namespace gff {

class LabelCache {
 public:
  // The label index remembered for the label, or -1.
  int64_t Find(uint64_t low, uint64_t high) const {
    const Slot& slot = m_slots[SlotOf(low, high)];
    return slot.used && slot.low == low && slot.high == high ? slot.index : -1;
  }
  void Remember(uint64_t low, uint64_t high, uint32_t index) {
    Slot& slot = m_slots[SlotOf(low, high)];
    slot.low = low;
    slot.high = high;
    slot.index = index;
    slot.used = true;
  }

 private:
  static constexpr uint32_t kSlots = 256;
  struct Slot {
    uint64_t low = 0;
    uint64_t high = 0;
    uint32_t index = 0;
    bool used = false;
  };
  static uint32_t SlotOf(uint64_t low, uint64_t high) {
    const uint64_t mixed = (low ^ (high * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
    return static_cast<uint32_t>(mixed >> 56) % kSlots;
  }
  Slot m_slots[kSlots];
};

}  // namespace gff
