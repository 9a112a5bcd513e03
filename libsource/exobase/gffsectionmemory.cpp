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

// In front of every block: the bytes of its mapping (0 for a heap block) and the bytes asked for.
struct BlockHead {
  uint64_t mapped;
  uint64_t size;
};
static_assert(sizeof(BlockHead) == 16, "blocks stay 16-byte aligned");

constexpr uint64_t kLargePage = 2u << 20;
// From this size on a block is mapped: the first large page costs less than its small page faults,
// and growing it copies nothing more than moving it to a kept mapping does (reallocating on the
// heap copies the block at every growth).
constexpr uint64_t kMappedFrom = 128u << 10;

BlockHead* HeadOf(void* block) { return static_cast<BlockHead*>(block) - 1; }
void* BlockOf(BlockHead* head) { return head + 1; }

bool RoundToPages(uint64_t bytes, uint64_t& mapped) {
  if (bytes > UINT64_MAX - kLargePage) return false;
  mapped = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  return true;
}

// `mapped` bytes of fresh memory at a large-page boundary, or null.
void* MapAligned(uint64_t mapped) {
  const uint64_t wide = mapped + kLargePage;
  void* area = mmap(nullptr, wide, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(area);
  const uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) munmap(area, aligned - start);
  const uintptr_t end = start + wide;
  if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
  void* result = reinterpret_cast<void*>(aligned);
  madvise(result, mapped, MADV_HUGEPAGE);  // a hint; small pages work as well
  return result;
}

// Mappings given back, kept for the next file built: saving a module writes file after file, and
// memory already touched costs no page faults. Bounded in count and bytes.
constexpr size_t kCacheSlots = 8;
constexpr uint64_t kCacheBytes = 32u << 20;

struct Mapping {
  void* area;
  uint64_t size;
};

std::mutex g_cacheLock;
Mapping g_cache[kCacheSlots];
size_t g_cached = 0;
uint64_t g_cachedBytes = 0;

// A kept mapping of at least `mapped` bytes and not far more, or {null, 0}.
Mapping TakeCached(uint64_t mapped) {
  std::lock_guard<std::mutex> lock(g_cacheLock);
  size_t best = kCacheSlots;
  for (size_t n = 0; n < g_cached; ++n) {
    if (g_cache[n].size >= mapped && g_cache[n].size <= 4 * mapped &&
        (best == kCacheSlots || g_cache[n].size < g_cache[best].size))
      best = n;
  }
  if (best == kCacheSlots) return {nullptr, 0};
  const Mapping taken = g_cache[best];
  g_cache[best] = g_cache[--g_cached];
  g_cachedBytes -= taken.size;
  return taken;
}

void GiveBack(void* area, uint64_t size) {
  {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    if (g_cached < kCacheSlots && g_cachedBytes + size <= kCacheBytes) {
      g_cache[g_cached++] = Mapping{area, size};
      g_cachedBytes += size;
      return;
    }
  }
  munmap(area, size);
}

// A mapping of at least `mapped` bytes: a kept one, else fresh. `mapped` is updated to its size.
void* AcquireMapping(uint64_t& mapped) {
  const Mapping cached = TakeCached(mapped);
  if (cached.area) {
    mapped = cached.size;
    return cached.area;
  }
  return MapAligned(mapped);
}

}  // namespace

void* SectionAlloc(size_t bytes) {
  const uint64_t total = static_cast<uint64_t>(bytes) + sizeof(BlockHead);
  if (total < bytes) return nullptr;
  BlockHead* head;
  uint64_t mapped = 0;
  if (total < kMappedFrom) {
    head = static_cast<BlockHead*>(std::malloc(total));
  } else {
    if (!RoundToPages(total, mapped)) return nullptr;
    head = static_cast<BlockHead*>(AcquireMapping(mapped));
  }
  if (!head) return nullptr;
  head->mapped = mapped;
  head->size = bytes;
  return BlockOf(head);
}

void* SectionRealloc(void* block, size_t bytes) {
  if (!block) return SectionAlloc(bytes);
  BlockHead* head = HeadOf(block);
  const uint64_t total = static_cast<uint64_t>(bytes) + sizeof(BlockHead);
  if (total < bytes) return nullptr;
  if (head->mapped == 0 && total < kMappedFrom) {
    BlockHead* grown = static_cast<BlockHead*>(std::realloc(head, total));
    if (!grown) return nullptr;
    grown->size = bytes;
    return BlockOf(grown);
  }
  if (head->mapped != 0 && total <= head->mapped) {
    head->size = bytes;
    return block;
  }
  if (head->mapped == 0) {
    void* moved = SectionAlloc(bytes);
    if (!moved) return nullptr;
    std::memcpy(moved, block, head->size < bytes ? head->size : bytes);
    std::free(head);
    return moved;
  }
  uint64_t mapped;
  if (!RoundToPages(total, mapped)) return nullptr;
  // A kept mapping is already paged in: copying into it is cheaper than faulting fresh pages.
  const Mapping cached = TakeCached(mapped);
  if (cached.area) {
    BlockHead* fresh = static_cast<BlockHead*>(cached.area);
    std::memcpy(fresh, head, sizeof(BlockHead) + head->size);
    GiveBack(head, head->mapped);
    fresh->mapped = cached.size;
    fresh->size = bytes;
    return BlockOf(fresh);
  }
  // Otherwise the mapping moves by its page tables onto a fresh aligned range: nothing is copied.
  void* target = MapAligned(mapped);
  if (!target) return nullptr;
  void* moved = mremap(head, head->mapped, mapped, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (moved == MAP_FAILED) {
    munmap(target, mapped);
    return nullptr;
  }
  madvise(moved, mapped, MADV_HUGEPAGE);
  head = static_cast<BlockHead*>(moved);
  head->mapped = mapped;
  head->size = bytes;
  return BlockOf(head);
}

void SectionFree(void* block) {
  if (!block) return;
  BlockHead* head = HeadOf(block);
  if (head->mapped == 0) {
    std::free(head);
  } else {
    GiveBack(head, head->mapped);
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
