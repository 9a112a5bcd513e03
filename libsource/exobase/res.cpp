/*
 * Forwards the demand, release and read calls of a resource to the global manager, with a fixed
 * failure result when there is none.
 */
#include "exobase/res.h"

#include "exobase/exoresman.h"

CRes::CRes() = default;

// With room before, m_pData lies 6 bytes into its allocation: for data at 106 the buffer starts at
// 100, and operator delete needs that start.
CRes::~CRes() {
    if (g_pExoResMan != nullptr) {
        g_pExoResMan->ForgetResource(this);
    } else if (m_pData != nullptr) {
        // The manager is gone: nobody else can free the buffer.
        uint8_t* start = static_cast<uint8_t*>(m_pData) - (m_bRoomBefore ? kRoomBeforeBytes : 0);
        ::operator delete(start);
        m_pData = nullptr;
    }
}

bool CRes::BeforeFree() { return true; }

bool CRes::AfterRead() { return true; }

void* CRes::Demand() { return g_pExoResMan != nullptr ? g_pExoResMan->Demand(this) : nullptr; }

// Without a manager the answer is the same -1 as for a resource that is not demanded.
int CRes::Release() { return g_pExoResMan != nullptr ? g_pExoResMan->Release(this) : -1; }

bool CRes::Request() { return g_pExoResMan != nullptr && g_pExoResMan->Request(this); }

int CRes::CancelRequest() { return g_pExoResMan != nullptr ? g_pExoResMan->CancelRequest(this) : 0; }

void CRes::Dump() {
    if (g_pExoResMan != nullptr) g_pExoResMan->Dump(this);
}

bool CRes::ReadRaw(uint32_t count, void* buffer) {
    return g_pExoResMan != nullptr && g_pExoResMan->ReadRaw(this, count, buffer);
}
