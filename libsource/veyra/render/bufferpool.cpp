// Vertex and index buffers addressed by integer handles. Each entry keeps a CPU
// copy; unlocking uploads it to the GL buffer (static buffers once, and again
// after a write lock; dynamic ones every time). Handles outside the pool and
// free entries are ignored.

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "veyra/render/bufferpool_internal.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"

namespace bufferpool {
namespace {

constexpr int kInitialEntries = 100;
constexpr int kDynamicFlags = 2;
// The dynamic vertex-array usage of the editor's overlay buffers: uploaded as dynamic draw too.
constexpr int kDynamicVertexArrayFlags = 66;
constexpr int kCpuOnlyLockFlag = 0x10;
constexpr int kWriteLockFlag = 0x1;
constexpr uint8_t kCpuOnlyKindBit = 0x10;

struct Entry {
    std::unique_ptr<uint8_t[]> cpu;
    int size = 0;
    GLuint glName = 0;
    uint8_t kind = 0;
    int flags = 0;
    bool uploaded = false;
    bool created = false;
    bool inUse = false;
};

struct Pool {
    std::vector<Entry> entries;
    std::vector<int> freeHandles;
    int64_t bytesInUse = 0;
    int64_t bytesAllocated = 0;

    Pool() { Reset(); }
    void Reset() {
        entries.clear();
        entries.resize(kInitialEntries);
        freeHandles.clear();
        for (int handle = 0; handle < kInitialEntries; ++handle) freeHandles.push_back(handle);
        bytesInUse = bytesAllocated = 0;
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

Entry* Find(int handle) {
    Pool& pool = ThePool();
    if (handle < 0 || handle >= static_cast<int>(pool.entries.size())) return nullptr;
    Entry& entry = pool.entries[static_cast<size_t>(handle)];
    return entry.inUse ? &entry : nullptr;
}

GLenum Target(const Entry& entry) {
    return (entry.kind & 1) != 0 ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
}

}  // namespace

bool Get(int handle, EntryView& out) {
    Entry* entry = Find(handle);
    if (entry == nullptr) return false;
    out.cpu = entry->cpu.get();
    out.size = entry->size;
    out.glName = entry->created ? entry->glName : 0;
    out.kind = entry->kind & 1;
    return true;
}

int Create(int kind, int size, int flags) {
    if (size <= 0) return -1;
    Pool& pool = ThePool();
    pool.bytesInUse += size;
    pool.bytesAllocated += size;
    int handle;
    if (!pool.freeHandles.empty()) {
        handle = pool.freeHandles.back();
        pool.freeHandles.pop_back();
    } else {
        // Double the pool: the old capacity is handed out now, the rest later,
        // highest first.
        const int oldCapacity = static_cast<int>(pool.entries.size());
        pool.entries.resize(static_cast<size_t>(oldCapacity) * 2);
        for (int fresh = oldCapacity + 1; fresh < oldCapacity * 2; ++fresh) pool.freeHandles.push_back(fresh);
        handle = oldCapacity;
    }
    Entry& entry = pool.entries[static_cast<size_t>(handle)];
    entry = Entry{};
    entry.cpu.reset(new uint8_t[static_cast<size_t>(size)]());
    entry.size = size;
    entry.kind = static_cast<uint8_t>(kind == 1 ? 1 : 0);
    entry.flags = flags;
    entry.inUse = true;
    return handle;
}

void* Lock(int handle, int flags) {
    Entry* entry = Find(handle);
    if (entry == nullptr) return nullptr;
    if ((flags & kCpuOnlyLockFlag) != 0)
        entry->kind |= kCpuOnlyKindBit;
    else
        entry->kind &= static_cast<uint8_t>(~kCpuOnlyKindBit);
    // A static buffer locked for writing again (relit vertex colours) uploads
    // once more at its unlock; plain locks keep the one upload.
    if ((flags & kWriteLockFlag) != 0 && (flags & kCpuOnlyLockFlag) == 0) entry->uploaded = false;
    return entry->cpu.get();
}

void Unlock(int handle) {
    Entry* entry = Find(handle);
    if (entry == nullptr || (entry->kind & kCpuOnlyKindBit) != 0) return;
    // Before the GL entry points are loaded (no view yet) the CPU copy is all
    // there is; it is uploaded at the first unlock that finds them.
    if (glGenBuffers == nullptr || glBindBuffer == nullptr || glBufferData == nullptr) return;
    if (!entry->created) {
        glGenBuffers(1, &entry->glName);
        entry->created = true;
    }
    const GLenum target = Target(*entry);
    glBindBuffer(target, entry->glName);
    if (entry->flags == kDynamicFlags || entry->flags == kDynamicVertexArrayFlags)
        glBufferData(target, entry->size, entry->cpu.get(), GL_DYNAMIC_DRAW);
    else if (!entry->uploaded)
        glBufferData(target, entry->size, entry->cpu.get(), GL_STATIC_DRAW);
    entry->uploaded = true;
}

void Free(int handle) {
    Entry* entry = Find(handle);
    if (entry == nullptr) return;  // a second Free must not list the handle twice
    Pool& pool = ThePool();
    pool.bytesInUse -= entry->size;
    if (entry->created) glDeleteBuffers(1, &entry->glName);
    *entry = Entry{};
    pool.freeHandles.push_back(handle);
}

void Resize(int handle, int size) {
    Entry* entry = Find(handle);
    if (entry == nullptr || size < 0) return;
    ThePool().bytesInUse += size - entry->size;
    std::unique_ptr<uint8_t[]> fresh(new uint8_t[static_cast<size_t>(std::max(size, 1))]());
    std::memcpy(fresh.get(), entry->cpu.get(), static_cast<size_t>(std::min(size, entry->size)));
    entry->cpu = std::move(fresh);
    entry->size = size;
    if (entry->created) {
        glDeleteBuffers(1, &entry->glName);
        glGenBuffers(1, &entry->glName);
    }
    entry->uploaded = false;
}

int GetSize(int handle) {
    Entry* entry = Find(handle);
    return entry != nullptr ? entry->size : 0;
}

void ResetForTesting() {
    Pool& pool = ThePool();
    for (Entry& entry : pool.entries)
        if (entry.inUse && entry.created) glDeleteBuffers(1, &entry.glName);
    pool.Reset();
}

}  // namespace bufferpool

namespace GLRender {
int64_t PoolBytesInUse() { return bufferpool::ThePool().bytesInUse; }
int64_t PoolBytesAllocated() { return bufferpool::ThePool().bytesAllocated; }
int PoolCapacity() { return static_cast<int>(bufferpool::ThePool().entries.size()); }
uint32_t PoolGLName(int handle) {
    bufferpool::EntryView view;
    return bufferpool::Get(handle, view) ? view.glName : 0;
}
}  // namespace GLRender

int veyBufferCreate(int kind, int size, int flags, int, int* handleOut) {
    const int handle = bufferpool::Create(kind, size, flags);
    if (handleOut != nullptr) *handleOut = handle;
    return handle;
}
int veyBufferCreateSmall() { return bufferpool::Create(0, 8, bufferpool::kDynamicFlags); }
void* veyBufferLock(int handle, int, int, int flags) { return bufferpool::Lock(handle, flags); }
void veyBufferUnlock(int handle) { bufferpool::Unlock(handle); }
void veyBufferFree(int handle) { bufferpool::Free(handle); }
void veyBufferResize(int handle, int size) { bufferpool::Resize(handle, size); }
int veyBufferGetSize(int handle) { return bufferpool::GetSize(handle); }
