// CExoCriticalSection: a recursive lock (its owner may enter again).
#pragma once

#include <memory>

// Offers mutual exclusion through paired calls: each EnterCriticalSection needs a
// LeaveCriticalSection from the same thread, because no scope guard releases the lock on an early
// return.
class CExoCriticalSectionInternal;

class CExoCriticalSection {
public:
    CExoCriticalSection();
    ~CExoCriticalSection();
    CExoCriticalSection(const CExoCriticalSection&) = delete;
    CExoCriticalSection& operator=(const CExoCriticalSection&) = delete;

    void EnterCriticalSection();
    void LeaveCriticalSection();

private:
    std::unique_ptr<CExoCriticalSectionInternal> m_pcExoCriticalSectionInternal;
};
