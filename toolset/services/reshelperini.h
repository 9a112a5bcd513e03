// Holders that demand text resources by name and read them afresh: an ini
// resource (type 7), held for the holder's lifetime, and script sources
// (type 2009), whose demands the caller accounts for.
#pragma once
#include <cstdint>

#include "services/resini.h"
#include "compiler/scriptsourcefile.h"
#include "exobase/reshelper.h"

class CResHelperINI : public CResHelper<CResINI, 7> {
public:
    explicit CResHelperINI(const CExoString& name);
    ~CResHelperINI() override;

    // Binds the name (its first 16 characters), drops the data of an undemanded resource so
    // the file is read again, and demands it. A demand this holder held is released first.
    bool Load(const CExoString& name);
    // Releases the holder's demand, dumping the data at the last one; the remaining count.
    // Without a held demand nothing is released.
    int Release();

    bool m_bDemanded = false;
};

class CResHelperKSS : public CResHelper<CResKSS, 2009> {
public:
    CResHelperKSS() = default;

    // Demands the source of that name, read afresh when nobody held it; `text` is not
    // terminated: `size` bytes. The caller releases it with Release.
    bool GetResource(const CExoString& name, const uint8_t** text, uint32_t* size);
    // Releases one demand, dumping the data at the last one; the remaining count.
    int Release();
    // Binds the name and drops the data when nobody demands it; the demand count.
    int Refresh(const CExoString& name);
};
