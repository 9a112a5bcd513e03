// CExoFile: a stream file opened by alias file name, type and mode (or by full
// path), or a read-only view over a memory buffer; asynchronous reads go
// through one program-wide worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class CExoFileInternal;
namespace plat::sys {
struct WritePiece;
}

class CExoFile {
public:
    // Stream file at the alias file name resolved with `type` through the
    // aliases of g_pExoBase (none installed: not opened); `mode` is a C mode
    // string ("rb", "wb", "w").
    CExoFile(const CExoString& fileName, uint16_t type, const CExoString& mode);
    // Stream file at a full path.
    CExoFile(const CExoString& fullPath, const CExoString& mode);
    // Memory file over `buffer`, which stays the caller's.
    CExoFile(void* buffer, uint32_t size);
    virtual ~CExoFile();
    CExoFile(const CExoFile&) = delete;
    CExoFile& operator=(const CExoFile&) = delete;

    // Memory files only: new buffer, position 0.
    void SetMemoryBuffer(void* buffer, uint32_t size);
    bool IsOpened() const;
    // 0xFFFFFFFF for a stream file that did not open.
    uint32_t GetSize() const;
    // Bytes read: whole items for a stream, up to the buffer's end in memory.
    uint32_t Read(void* buffer, uint32_t itemSize, uint32_t count);
    uint32_t Write(const void* buffer, uint32_t itemSize, uint32_t count);
    uint32_t WriteString(const CExoString& text);
    // Stream files: the pieces in order, as one write where the host allows; bytes written.
    uint64_t WriteGathered(const plat::sys::WritePiece* pieces, size_t count);
    // origin 0 start, 1 current, 2 back from the end.
    bool Seek(int32_t offset, int32_t origin);
    bool Rewind();
    bool Flush();
    // The resolved path of a stream file.
    const CExoString& GetFileName() const;

    // Hands the read to the worker and returns at once; poll
    // IsReadAsyncComplete and touch neither file nor buffer meanwhile.
    void ReadAsync(void* buffer, uint32_t itemSize, uint32_t count);
    bool IsReadAsyncComplete() const;

protected:
    std::unique_ptr<CExoFileInternal> m_pcExoFileInternal;
};
