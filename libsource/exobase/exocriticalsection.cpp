/*
 * Forwards entering and leaving to the platform layer's critical section, which lives in a
 * separately allocated object so that the header needs no platform include.
 */
#include "exobase/exocriticalsection.h"

#include "plat/sys/thread.h"

class CExoCriticalSectionInternal {
public:
    plat::sys::CriticalSection section;
};

CExoCriticalSection::CExoCriticalSection()
    : m_pcExoCriticalSectionInternal(std::make_unique<CExoCriticalSectionInternal>()) {}

CExoCriticalSection::~CExoCriticalSection() = default;

void CExoCriticalSection::EnterCriticalSection() { m_pcExoCriticalSectionInternal->section.Enter(); }

void CExoCriticalSection::LeaveCriticalSection() { m_pcExoCriticalSectionInternal->section.Leave(); }
