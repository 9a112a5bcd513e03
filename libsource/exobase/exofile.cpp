/*
 * Gives one interface to host file streams and to caller-owned memory buffers, with nKind choosing
 * the path inside each operation. Constructors do not report failure; IsOpened tells whether there
 * is something to read. Asynchronous reads pass through a single request slot shared by the whole
 * program: ReadAsync fills it, the worker thread wakes, reads and raises the done flag, and the
 * caller polls that flag. The stream and the buffer must outlive the request, because the worker
 * holds plain pointers to both.
 */
#include "exobase/exofile.h"

#include <cstdio>
#include <cstring>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exofile_internal.h"

namespace {

// Made before main and stopped after it; every program that uses files links this
// file, and with it the worker. Its thread starts with the first asynchronous read, so
// a program that never reads asynchronously stays single-threaded.
CExoFileThread g_fileReadWorker;

// Leaves pStream null on an empty path, an empty mode or a failed open, which is what IsOpened
// tests later. The path is stored first, so GetFileName works even when the open fails.
void OpenStream(CExoFileInternal& file, const CExoString& path, const CExoString& mode) {
    file.sFileName = path;
    if (path.IsEmpty() || mode.IsEmpty()) return;
    file.pStream = plat::sys::File::Open(path.Text(), mode.Text());
    if (!file.pStream) return;
    // A regular file's length without seeking to its end, which would read its last block.
    const int64_t size = file.pStream->Size();
    // A negative size means the length could not be had directly, so it is measured by seeking to
    // the end and asking for the position.
    if (size >= 0) {
        file.nSize = uint32_t(size);
        // A stream just opened is at the start, but one opened to append may have been moved to
        // the end, and is moved back.
        if (mode.Text()[0] != 'a') return;
    } else {
        file.pStream->Seek(0, SEEK_END);
        file.nSize = uint32_t(file.pStream->Tell());
    }
    file.pStream->Seek(0, SEEK_SET);
}

}  // namespace

CExoFileThread::CExoFileThread() {
    // Created suspended; the first PostRead resumes it.
    thread = std::make_unique<plat::sys::Thread>([this] { return Run(); }, true);
}

CExoFileThread::~CExoFileThread() {
    // The stop flag must be set before the event, so that the woken worker sees it and returns
    // instead of serving a request.
    bStop = true;
    wakeUp.Set();
    thread->Join();
}

CExoFileThread& CExoFileThread::Instance() { return g_fileReadWorker; }

// Waits for the lock while the worker is reading. There is one request slot, so callers should see
// the previous read complete before posting another.
void CExoFileThread::PostRead(void* buffer, plat::sys::File* stream, uint32_t itemSize, uint32_t count) {
    lock.EnterCriticalSection();
    // Cleared before the request is filled in, so that a poll cannot mistake the previous read's
    // completion for this one's.
    bDone = false;
    pBuffer = buffer;
    pStream = stream;
    nItemSize = itemSize;
    nCount = count;
    wakeUp.Set();
    lock.LeaveCriticalSection();
    thread->Resume();  // once; the wake-up stays set until the worker takes it
}

uint32_t CExoFileThread::Run() {
    for (;;) {
        wakeUp.Wait(plat::sys::kInfinite);
        if (bStop) return 0;
        lock.EnterCriticalSection();
        PerformRead();
        lock.LeaveCriticalSection();
    }
}

void CExoFileThread::PerformRead() {
    if (pStream) nBytesRead = uint32_t(pStream->Read(pBuffer, nItemSize, nCount) * nItemSize);
    pStream = nullptr;
    pBuffer = nullptr;
    nItemSize = 0;
    nCount = 0;
    // Set last: a caller that sees it may use the buffer, and the slot is already empty. A request
    // without a stream also counts as done.
    bDone = true;
}

CExoFile::CExoFile(const CExoString& fileName, uint16_t type, const CExoString& mode)
    : m_pcExoFileInternal(std::make_unique<CExoFileInternal>()) {
    // Without a base instance the path is empty, and the file simply stays unopened.
    CExoString path = g_pExoBase ? g_pExoBase->Aliases->ResolveFileName(fileName, type) : CExoString();
    OpenStream(*m_pcExoFileInternal, path, mode);
}

CExoFile::CExoFile(const CExoString& fullPath, const CExoString& mode)
    : m_pcExoFileInternal(std::make_unique<CExoFileInternal>()) {
    OpenStream(*m_pcExoFileInternal, fullPath, mode);
}

CExoFile::CExoFile(void* buffer, uint32_t size) : m_pcExoFileInternal(std::make_unique<CExoFileInternal>()) {
    m_pcExoFileInternal->nKind = CExoFileInternal::kMemoryFile;
    m_pcExoFileInternal->pBuffer = static_cast<const uint8_t*>(buffer);
    m_pcExoFileInternal->nBufferSize = size;
}

CExoFile::~CExoFile() = default;

void CExoFile::SetMemoryBuffer(void* buffer, uint32_t size) {
    CExoFileInternal& file = *m_pcExoFileInternal;
    if (file.nKind != CExoFileInternal::kMemoryFile) return;
    file.pBuffer = static_cast<const uint8_t*>(buffer);
    file.nBufferSize = size;
    file.nPosition = 0;
}

bool CExoFile::IsOpened() const {
    const CExoFileInternal& file = *m_pcExoFileInternal;
    // A memory file of size 0 or with a null buffer counts as not opened.
    if (file.nKind == CExoFileInternal::kMemoryFile) return file.pBuffer && file.nBufferSize != 0;
    return file.pStream != nullptr;
}

uint32_t CExoFile::GetSize() const {
    const CExoFileInternal& file = *m_pcExoFileInternal;
    if (file.nKind == CExoFileInternal::kMemoryFile) return file.nBufferSize;
    return file.pStream ? file.nSize : 0xFFFFFFFFu;
}

uint32_t CExoFile::Read(void* buffer, uint32_t itemSize, uint32_t count) {
    if (!IsOpened()) return 0;
    CExoFileInternal& file = *m_pcExoFileInternal;
    if (file.nKind == CExoFileInternal::kStreamFile)
        return uint32_t(file.pStream->Read(buffer, itemSize, count) * itemSize);
    if (file.nPosition < 0 || file.nPosition >= int64_t(file.nBufferSize)) return 0;
    // Computed in 64 bits, so the product cannot overflow. A request beyond the end is cut short:
    // at position 8 of a 10-byte buffer, one item of 4 bytes yields 2 bytes.
    uint64_t wanted = uint64_t(itemSize) * count;
    uint64_t available = uint64_t(file.nBufferSize) - uint64_t(file.nPosition);
    uint64_t n = wanted < available ? wanted : available;
    memcpy(buffer, file.pBuffer + file.nPosition, size_t(n));
    return uint32_t(n);
}

uint32_t CExoFile::Write(const void* buffer, uint32_t itemSize, uint32_t count) {
    CExoFileInternal& file = *m_pcExoFileInternal;
    // Memory files have no stream, so writing to them returns 0.
    if (!file.pStream) return 0;
    return uint32_t(file.pStream->Write(buffer, itemSize, count) * itemSize);
}

uint64_t CExoFile::WriteGathered(const plat::sys::WritePiece* pieces, size_t count) {
    CExoFileInternal& file = *m_pcExoFileInternal;
    if (!file.pStream) return 0;
    return file.pStream->WriteGathered(pieces, count);
}

uint32_t CExoFile::WriteString(const CExoString& text) {
    if (text.IsEmpty()) return 0;
    return Write(text.Text(), 1, uint32_t(text.GetLength()));
}

bool CExoFile::Seek(int32_t offset, int32_t origin) {
    CExoFileInternal& file = *m_pcExoFileInternal;
    if (file.nKind == CExoFileInternal::kStreamFile) {
        if (!file.pStream) return false;
        int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
        return file.pStream->Seek(offset, whence) == 0;
    }
    // For a memory file, origin 0 is capped at the size, while origins 1 and 2 may leave the
    // position outside the buffer, where Read returns 0. Origin 2 counts backwards: offset 10 in
    // 100 bytes lands at 90. The result tells whether the file is open, not whether the position
    // is in range.
    int64_t size = file.nBufferSize;
    if (origin == 0)
        file.nPosition = offset < size ? offset : size;
    else if (origin == 1)
        file.nPosition += offset;
    else if (origin == 2)
        file.nPosition = size - offset;
    return IsOpened();
}

bool CExoFile::Rewind() {
    CExoFileInternal& file = *m_pcExoFileInternal;
    if (file.nKind == CExoFileInternal::kStreamFile) return file.pStream && file.pStream->Seek(0, SEEK_SET) == 0;
    file.nPosition = 0;
    return IsOpened();
}

bool CExoFile::Flush() {
    CExoFileInternal& file = *m_pcExoFileInternal;
    if (file.nKind == CExoFileInternal::kMemoryFile || !file.pStream) return false;
    return file.pStream->Flush() == 0;
}

const CExoString& CExoFile::GetFileName() const { return m_pcExoFileInternal->sFileName; }

void CExoFile::ReadAsync(void* buffer, uint32_t itemSize, uint32_t count) {
    CExoFileInternal& file = *m_pcExoFileInternal;
    // Memory files and unopened streams are ignored silently, so no completion follows for them.
    if (file.nKind != CExoFileInternal::kStreamFile || !file.pStream) return;
    CExoFileThread::Instance().PostRead(buffer, file.pStream.get(), itemSize, count);
}

bool CExoFile::IsReadAsyncComplete() const {
    if (m_pcExoFileInternal->nKind != CExoFileInternal::kStreamFile) return false;
    // The flag belongs to the worker, not to this file: it describes the latest request posted by
    // any CExoFile, and is false before the first one.
    return CExoFileThread::Instance().IsDone();
}
