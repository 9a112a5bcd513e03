// Script sources as resources: the KSS resource class and the source file of one read.
#pragma once

#include <cstdint>

#include "exobase/res.h"
#include "exobase/reshelper.h"

// A script source resource (type 2009). The text is the resource's data, not terminated;
// its size bounds it.
class CResKSS : public CRes {
public:
    static constexpr uint16_t kResType = 2009;

    bool AfterRead() override;
    bool BeforeFree() override;

    const uint8_t* GetKSSDataPtr() const { return m_pTextData; }
    uint32_t GetKSSSize() const { return m_nTextSize; }

    int32_t m_bServiced = 0;
    uint32_t m_nTextSize = 0;
    const uint8_t* m_pTextData = nullptr;  // not owned: the resource's data
};

// Holds the text of one script source while the compiler reads it. A compile reads each
// source once, so a text this holder read in goes again when it is released and nobody
// else demands it: a program's sources do not pile up in memory while it compiles. A text
// that was already in memory stays there as its other users left it.
class CScriptSourceFile : public CResHelper<CResKSS, 2009> {
public:
    // Points at the name (its first 16 characters, without case), demands the text and
    // gives it; -603 when there is none.
    int32_t LoadSource(const CExoString& name, const uint8_t** data, uint32_t* size);
    // Drops the demand and lets go of the name.
    void ReleaseSource();

private:
    bool m_bDemanded = false;
    bool m_bReadHere = false;  // the demand read the text in
};
