/*
 * Maps small slot numbers to ini file paths and reads or writes single keys through the platform's
 * profile functions. The paths are fixed at construction; reading and writing first ask GetIniPath
 * and give up on an empty path, which covers both bad slot numbers and slots without a file.
 */
#include "exobase/exoini.h"

#include <string>

#include "plat/sys/profile.h"

class CExoIniInternal {
public:
    static constexpr int32_t kSlotCount = 6;
    // Index = slot; an empty path is a slot without a file.
    CExoString sIniPaths[kSlotCount];
};

namespace {

// The system's private-profile read returns at most this many characters
// (a 256-byte buffer).
constexpr size_t kMaxIniValueCharacters = 255;

}  // namespace

CExoIni::CExoIni(const CExoString& userFolder) : m_pcExoIniInternal(std::make_unique<CExoIniInternal>()) {
    CExoString* paths = m_pcExoIniInternal->sIniPaths;
    // Slot 2 gets no path here, so reads and writes on it return false.
    paths[0] = userFolder + "\\" + "krv.ini";
    paths[1] = userFolder + "\\" + "krvplayer.ini";
    paths[3] = ".\\data\\krvpatch.ini";  // relative to the current directory when used
    paths[4] = userFolder + "\\" + "userpatch.ini";
    paths[5] = userFolder + "\\" + "krtoolset.ini";
}

CExoIni::~CExoIni() = default;

CExoString CExoIni::GetIniPath(int32_t slot) const {
    // Checked before indexing, so an out-of-range slot behaves like one without a file.
    if (slot < 0 || slot >= CExoIniInternal::kSlotCount) return CExoString();
    return m_pcExoIniInternal->sIniPaths[slot];
}

bool CExoIni::ReadIniEntry(CExoString& value, int32_t slot, const CExoString& section,
                           const CExoString& key) const {
    CExoString path = GetIniPath(slot);
    if (path.IsEmpty()) return false;
    std::string read;
    if (!plat::sys::ProfileRead(path.Text(), section.Text(), key.Text(), read, "", kMaxIniValueCharacters))
        return false;
    // The default passed above is empty, so a missing key and a key with an empty value look
    // alike; value is left untouched in both cases.
    if (read.empty()) return false;
    value = read.c_str();
    return true;
}

bool CExoIni::WriteIniEntry(const CExoString& value, int32_t slot, const CExoString& section,
                            const CExoString& key) {
    CExoString path = GetIniPath(slot);
    if (path.IsEmpty()) return false;
    std::string text = value.Text();
    return plat::sys::ProfileWrite(path.Text(), section.Text(), key.Text(), &text);
}
