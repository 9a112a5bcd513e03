// CExoTimers: the millisecond clock.
#pragma once

#include <cstdint>
#include <memory>

class CExoTimersInternal;

class CExoTimers {
public:
    CExoTimers();
    ~CExoTimers();
    CExoTimers(const CExoTimers&) = delete;
    CExoTimers& operator=(const CExoTimers&) = delete;

    // Milliseconds since the system started, wrapping at 2^32. Any thread.
    uint32_t GetMilliseconds() const;

private:
    std::unique_ptr<CExoTimersInternal> m_pcExoTimersInternal;
};
