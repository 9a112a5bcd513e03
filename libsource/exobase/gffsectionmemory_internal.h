#pragma once
// Memory of the GFF sections. Small sections live on the heap; large ones in reserved address
// space advised for large pages, made writable in whole 2 MB steps as they grow, so they grow in
// place. Freed mappings are kept for the next file, whose growing sections move into them early.
// Building a file of a few megabytes then takes a handful of page faults instead of thousands,
// and growing a section copies it only while it is small. Each block records its own kind and
// size, so one free fits all.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace gff {

class ListLayout;

// Like malloc, realloc and free (realloc keeps the first min(old, new) bytes; null on failure,
// leaving the old block as it was). Never give these pointers to the C library, or its to these.
void* SectionAlloc(size_t bytes);
void* SectionRealloc(void* block, size_t bytes);
void SectionFree(void* block);

// The list layout of a freed file, kept for the next file built: its lists and blocks keep their
// room, so that build does not grow them again from nothing (each growth copies them into fresh
// heap pages). One is kept, holding at most a bounded number of bytes; `roomBound` bounds what
// the given one holds. TakeListLayout gives the kept one, emptied, or a new one.
std::unique_ptr<ListLayout> TakeListLayout();
void KeepListLayout(std::unique_ptr<ListLayout> layout, uint64_t roomBound);

}  // namespace gff
