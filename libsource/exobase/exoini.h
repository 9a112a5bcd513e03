// CExoIni: keys of the game's ini files by slot: 0 krv.ini, 1 krvplayer.ini,
// 3 .\data\krvpatch.ini, 4 userpatch.ini, 5 krtoolset.ini.
#pragma once

#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class CExoIniInternal;

class CExoIni {
public:
    explicit CExoIni(const CExoString& userFolder);
    ~CExoIni();
    CExoIni(const CExoIni&) = delete;
    CExoIni& operator=(const CExoIni&) = delete;

    // At most 255 characters; false (value unchanged) for a slot without a
    // file, a missing key or an empty value.
    bool ReadIniEntry(CExoString& value, int32_t slot, const CExoString& section,
                      const CExoString& key) const;
    // Creates file and section when missing; false for a slot without a file.
    bool WriteIniEntry(const CExoString& value, int32_t slot, const CExoString& section,
                       const CExoString& key);
    // The file of `slot`; "" when it has none.
    CExoString GetIniPath(int32_t slot) const;

private:
    std::unique_ptr<CExoIniInternal> m_pcExoIniInternal;
};
