#pragma once

// The buffer pool behind the render API's buffer entries.

#include <cstdint>

namespace bufferpool {

struct EntryView {
    uint8_t* cpu = nullptr;
    int size = 0;
    uint32_t glName = 0;
    int kind = 0;  // 0 vertex, 1 index
};

// False for -1, a handle outside the pool or a free entry.
bool Get(int handle, EntryView& out);
int Create(int kind, int size, int flags);
void* Lock(int handle, int flags);
void Unlock(int handle);
void Free(int handle);
void Resize(int handle, int size);
int GetSize(int handle);
void ResetForTesting();

}  // namespace bufferpool
