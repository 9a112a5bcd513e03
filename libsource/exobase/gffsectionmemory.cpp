#include "exobase/gffsectionmemory_internal.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "exobase/gfflistlayout_internal.h"

namespace gff {

namespace {

// In front of every block: the bytes of its mapping that are readable and writable (0 for a heap
// block), the bytes asked for, and the bytes of address space reserved behind the mapping.
struct alignas(16) BlockHead {
  uint64_t mapped;
  uint64_t size;
  uint64_t reserved;
};

constexpr uint64_t kLargePage = 2u << 20;
// From this size on a block is mapped: the first large page costs less than its small page faults.
constexpr uint64_t kMappedFrom = 128u << 10;
// From this size on a heap block moves into a kept mapping when one is there: its pages are
// already paged in, and the block then grows without any more copies.
constexpr uint64_t kKeptFrom = 16u << 10;
// A kept mapping holds at most this many times the bytes of the block given it, so that a small
// section never holds much more memory than it uses.
constexpr uint64_t kKeptWaste = 256;
// The address space reserved for a mapping: it grows by making more of it writable, in place, so
// growing never copies or moves it (moving pages costs the other threads' TLBs a flush). A block
// that outgrows it moves by its page tables into a reservation twice its size.
constexpr uint64_t kReservedBytes = 256u << 20;

BlockHead* HeadOf(void* block) { return static_cast<BlockHead*>(block) - 1; }
void* BlockOf(BlockHead* head) { return head + 1; }

bool RoundToPages(uint64_t bytes, uint64_t& mapped) {
  if (bytes > UINT64_MAX / 4 - kLargePage) return false;
  mapped = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  return true;
}

// `reserved` bytes of address space at a large-page boundary, none of it accessible yet, or null.
void* ReserveAligned(uint64_t reserved) {
  const uint64_t wide = reserved + kLargePage;
  void* area = mmap(nullptr, wide, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(area);
  const uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) munmap(area, aligned - start);
  const uintptr_t end = start + wide;
  if (end > aligned + reserved) munmap(reinterpret_cast<void*>(aligned + reserved), end - (aligned + reserved));
  void* result = reinterpret_cast<void*>(aligned);
  madvise(result, reserved, MADV_HUGEPAGE);  // a hint; small pages work as well
  return result;
}

// Makes the reservation's first `wanted` bytes writable, of which `mapped` already are.
bool MapMore(void* area, uint64_t mapped, uint64_t wanted) {
  if (wanted <= mapped) return true;
  return mprotect(static_cast<uint8_t*>(area) + mapped, wanted - mapped, PROT_READ | PROT_WRITE) == 0;
}

// The most writable bytes of a kept mapping given to a block of `total` bytes.
uint64_t KeptBound(uint64_t total) { return total > UINT64_MAX / kKeptWaste ? UINT64_MAX : total * kKeptWaste; }

uint64_t ReservationFor(uint64_t mapped) { return mapped <= kReservedBytes / 2 ? kReservedBytes : 2 * mapped; }

// Mappings given back, kept for the next file built: saving a module writes file after file, and
// memory already touched costs no page faults. Bounded in count and in writable bytes.
constexpr size_t kCacheSlots = 8;
constexpr uint64_t kCacheBytes = 32u << 20;

struct Mapping {
  void* area;
  uint64_t mapped;
  uint64_t reserved;
};

std::mutex g_cacheLock;
Mapping g_cache[kCacheSlots];
size_t g_cached = 0;
uint64_t g_cachedBytes = 0;

// The kept mapping with the most writable bytes of those whose reservation holds `needed` bytes
// and which hold at most `mostMapped`, or {null, 0, 0}. The first section of a file to need a
// mapping is the one growing fastest, so it gets the most memory already paged in.
Mapping TakeCached(uint64_t needed, uint64_t mostMapped) {
  std::lock_guard<std::mutex> lock(g_cacheLock);
  size_t best = kCacheSlots;
  for (size_t n = 0; n < g_cached; ++n) {
    if (g_cache[n].reserved >= needed && g_cache[n].mapped <= mostMapped &&
        (best == kCacheSlots || g_cache[n].mapped > g_cache[best].mapped))
      best = n;
  }
  if (best == kCacheSlots) return {nullptr, 0, 0};
  const Mapping taken = g_cache[best];
  g_cache[best] = g_cache[--g_cached];
  g_cachedBytes -= taken.mapped;
  return taken;
}

void GiveBack(void* area, uint64_t mapped, uint64_t reserved) {
  {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    if (g_cached < kCacheSlots && g_cachedBytes + mapped <= kCacheBytes) {
      g_cache[g_cached++] = Mapping{area, mapped, reserved};
      g_cachedBytes += mapped;
      return;
    }
  }
  munmap(area, reserved);
}

// A kept mapping for `total` bytes (head included), holding at most `mostMapped` writable bytes,
// made writable for them; null when none is kept or it cannot be made writable.
BlockHead* TakeKept(uint64_t total, uint64_t mostMapped) {
  uint64_t wanted;
  if (!RoundToPages(total, wanted)) return nullptr;
  const Mapping kept = TakeCached(total, mostMapped);
  if (!kept.area) return nullptr;
  if (!MapMore(kept.area, kept.mapped, wanted)) {
    GiveBack(kept.area, kept.mapped, kept.reserved);
    return nullptr;
  }
  BlockHead* head = static_cast<BlockHead*>(kept.area);
  head->mapped = wanted > kept.mapped ? wanted : kept.mapped;
  head->reserved = kept.reserved;
  return head;
}

// A fresh reservation with its first bytes for `total` writable, or null.
BlockHead* MapFresh(uint64_t total) {
  uint64_t wanted;
  if (!RoundToPages(total, wanted)) return nullptr;
  const uint64_t reserved = ReservationFor(wanted);
  void* area = ReserveAligned(reserved);
  if (!area) return nullptr;
  if (!MapMore(area, 0, wanted)) {
    munmap(area, reserved);
    return nullptr;
  }
  BlockHead* head = static_cast<BlockHead*>(area);
  head->mapped = wanted;
  head->reserved = reserved;
  return head;
}

// The room of a heap block that grows to `total` bytes: a kept mapping not too large for it from
// kKeptFrom on, else the heap below kMappedFrom, else any mapping. Null (with the block as it
// was) on failure.
BlockHead* MoveFromHeap(BlockHead* head, uint64_t total, size_t bytes) {
  BlockHead* moved = total >= kKeptFrom ? TakeKept(total, KeptBound(total)) : nullptr;
  if (!moved && total < kMappedFrom) {
    BlockHead* grown = static_cast<BlockHead*>(std::realloc(head, total));
    if (!grown) return nullptr;
    grown->size = bytes;
    return grown;
  }
  if (!moved) moved = MapFresh(total);
  if (!moved) return nullptr;
  std::memcpy(BlockOf(moved), BlockOf(head), head->size < bytes ? head->size : bytes);
  std::free(head);
  moved->size = bytes;
  return moved;
}

// A mapped block grown past its reservation: its pages move into a larger one by their page
// tables, nothing is copied.
BlockHead* MoveMapping(BlockHead* head, uint64_t total) {
  uint64_t wanted;
  if (!RoundToPages(total, wanted)) return nullptr;
  const uint64_t reserved = ReservationFor(wanted);
  void* area = ReserveAligned(reserved);
  if (!area) return nullptr;
  const uint64_t oldMapped = head->mapped, oldReserved = head->reserved;
  if (!MapMore(area, oldMapped, wanted)) {
    munmap(area, reserved);
    return nullptr;
  }
  if (mremap(head, oldMapped, oldMapped, MREMAP_MAYMOVE | MREMAP_FIXED, area) == MAP_FAILED) {
    munmap(area, reserved);
    return nullptr;
  }
  munmap(reinterpret_cast<uint8_t*>(head) + oldMapped, oldReserved - oldMapped);
  BlockHead* moved = static_cast<BlockHead*>(area);
  moved->mapped = wanted;
  moved->reserved = reserved;
  return moved;
}

}  // namespace

void* SectionAlloc(size_t bytes) {
  const uint64_t total = static_cast<uint64_t>(bytes) + sizeof(BlockHead);
  if (total < bytes) return nullptr;
  BlockHead* head = total >= kKeptFrom ? TakeKept(total, KeptBound(total)) : nullptr;
  if (!head && total < kMappedFrom) {
    head = static_cast<BlockHead*>(std::malloc(total));
    if (head) head->mapped = head->reserved = 0;
  }
  if (!head && total >= kMappedFrom) head = MapFresh(total);
  if (!head) return nullptr;
  head->size = bytes;
  return BlockOf(head);
}

void* SectionRealloc(void* block, size_t bytes) {
  if (!block) return SectionAlloc(bytes);
  BlockHead* head = HeadOf(block);
  const uint64_t total = static_cast<uint64_t>(bytes) + sizeof(BlockHead);
  if (total < bytes) return nullptr;
  if (head->mapped == 0) {
    BlockHead* moved = MoveFromHeap(head, total, bytes);
    return moved ? BlockOf(moved) : nullptr;
  }
  if (total > head->mapped) {
    if (total > head->reserved) {
      head = MoveMapping(head, total);
      if (!head) return nullptr;
    } else {
      uint64_t wanted;
      if (!RoundToPages(total, wanted) || !MapMore(head, head->mapped, wanted)) return nullptr;
      head->mapped = wanted;
    }
  }
  head->size = bytes;
  return BlockOf(head);
}

void SectionFree(void* block) {
  if (!block) return;
  BlockHead* head = HeadOf(block);
  if (head->mapped == 0) {
    std::free(head);
  } else {
    GiveBack(head, head->mapped, head->reserved);
  }
}

namespace {

constexpr uint64_t kKeptLayoutBytes = 32u << 20;

// Never destroyed, like the kept mappings: a file freed during the process's exit still finds it.
std::mutex g_layoutLock;
ListLayout* g_keptLayout = nullptr;

}  // namespace

std::unique_ptr<ListLayout> TakeListLayout() {
  {
    std::lock_guard<std::mutex> lock(g_layoutLock);
    if (g_keptLayout) return std::unique_ptr<ListLayout>(std::exchange(g_keptLayout, nullptr));
  }
  return std::make_unique<ListLayout>();
}

void KeepListLayout(std::unique_ptr<ListLayout> layout, uint64_t roomBound) {
  if (!layout || roomBound > kKeptLayoutBytes) return;
  layout->Reset(0);
  std::unique_ptr<ListLayout> replaced;
  {
    std::lock_guard<std::mutex> lock(g_layoutLock);
    replaced.reset(std::exchange(g_keptLayout, layout.release()));
  }
}

}  // namespace gff
