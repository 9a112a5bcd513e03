// The state of CExoFile and the program-wide file-read worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "exobase/exocriticalsection.h"
#include "exobase/exostring.h"
#include "plat/sys/file.h"
#include "plat/sys/thread.h"

class CExoFileInternal {
public:
    static constexpr int32_t kStreamFile = 1;
    static constexpr int32_t kMemoryFile = 2;

    virtual ~CExoFileInternal() = default;

    int32_t nKind = kStreamFile;
    const uint8_t* pBuffer = nullptr;  // memory file: the caller's bytes
    uint32_t nBufferSize = 0;
    int64_t nPosition = 0;  // memory file; outside the buffer reads give 0
    std::unique_ptr<plat::sys::File> pStream;
    CExoString sFileName;
    uint32_t nSize = 0;
};

// One read at a time on its own thread. The wake-up event remembers a signal
// given while the worker is still busy, so no request is lost.
class CExoFileThread {
public:
    CExoFileThread();
    ~CExoFileThread();  // stops and joins the thread

    void PostRead(void* buffer, plat::sys::File* stream, uint32_t itemSize, uint32_t count);
    bool IsDone() const { return bDone.load(); }

    static CExoFileThread& Instance();

private:
    uint32_t Run();
    void PerformRead();

    CExoCriticalSection lock;
    std::atomic<bool> bDone{false};
    std::atomic<bool> bStop{false};
    plat::sys::Event wakeUp;  // auto-reset
    plat::sys::File* pStream = nullptr;  // not owned
    uint32_t nItemSize = 0;
    uint32_t nCount = 0;
    void* pBuffer = nullptr;  // not owned
    uint32_t nBytesRead = 0;
    std::unique_ptr<plat::sys::Thread> thread;
};
