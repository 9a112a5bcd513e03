// CExoRand: a combined Tausworthe generator seeded from an entropy pool.
#pragma once

#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class CExoRandInternal;

class CExoRand {
public:
    // Seeds itself from system entropy.
    CExoRand();
    ~CExoRand();
    CExoRand(const CExoRand&) = delete;
    CExoRand& operator=(const CExoRand&) = delete;

    uint32_t Rand();
    void Seed(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void AddEntropy(const void* bytes, uint32_t count);
    void AddSystemEntropy();
    // `length` bytes (1..128), none of them NUL.
    CExoString GetRandomString(uint32_t length);

    CExoRandInternal* GetInternal() const { return m_pcExoRandInternal.get(); }

private:
    std::unique_ptr<CExoRandInternal> m_pcExoRandInternal;
};
