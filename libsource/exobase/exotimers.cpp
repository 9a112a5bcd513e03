/*
 * Returns the platform layer's tick count as the millisecond clock.
 */
#include "exobase/exotimers.h"

#include "plat/sys/clock.h"

class CExoTimersInternal {
public:
    CExoTimersInternal()
        : nFrequency(plat::sys::QueryPerformanceFrequency()), bHighResolution(nFrequency != 0) {}

    int64_t nFrequency;
    bool bHighResolution;
};

CExoTimers::CExoTimers() : m_pcExoTimersInternal(std::make_unique<CExoTimersInternal>()) {}

// Defaulted here because unique_ptr's deleter needs the complete CExoTimersInternal, which the
// header only declares.
CExoTimers::~CExoTimers() = default;

uint32_t CExoTimers::GetMilliseconds() const { return plat::sys::GetTickCount(); }
