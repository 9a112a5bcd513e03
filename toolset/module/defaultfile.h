// Area presets: named sets of area properties (lighting scheme, terrain flags, ambient sounds
// and music, event scripts, player-versus-player setting, check modifiers, no-rest flag) in
// the ini resources "AreaG", "AreaO" and "AreaL". A preset is read over what a record already
// holds: keys the preset lacks keep their values. A TDefaultFile is made for one lookup.
#pragma once
#include <cstdint>
#include <vector>

#include "services/resini.h"
#include "exobase/exostring.h"
#include "exobase/reshelper.h"

class TArea;

struct DFTEntry {
    int32_t Kind = 0;  // 1 "AreaG", 2 "AreaO", 3 "AreaL"
    CExoString Name;
};

// The values a preset is read over.
struct TAreaPreset {
    int32_t Scheme = 0;
    int32_t Interior = 0;
    int32_t Natural = 0;
    int32_t Subterranean = 0;
    int32_t AmbientSndDay = 0;
    int32_t AmbientSndNight = 0;
    int32_t AmbientSndDayVol = 0;
    int32_t AmbientSndNitVol = 0;
    int32_t EnvAudio = 0;
    int32_t MusicBattle = 0;
    int32_t MusicDay = 0;
    int32_t MusicNight = 0;
    int32_t MusicDelay = 0;  // milliseconds
    CResRef OnEnter, OnExit, OnHeartbeat, OnUserDefined;
    int32_t PlayerVsPlayer = 0;
    int32_t ListenCheck = 0;
    int32_t SpotCheck = 0;
    int32_t NoRest = 0;

    // The area's values, its preset audio included.
    void FromArea(const TArea& area);
    // Back into the area (one-byte fields keep their low byte), then its lighting scheme.
    void ToArea(TArea& area) const;
};

class TDefaultFile : public CResHelper<CResSET, 7> {
public:
    static constexpr uint32_t kAreaPresets = 2012;
    // Entries past this count are not read: the names run Name001 to Name999.
    static constexpr int32_t kMaxEntries = 999;

    // Type 2012 reads the entries of "AreaG", "AreaO" and "AreaL" in that order; any other
    // type gives no entries.
    explicit TDefaultFile(uint32_t resourceType);
    ~TDefaultFile() override;
    TDefaultFile(const TDefaultFile&) = delete;
    TDefaultFile& operator=(const TDefaultFile&) = delete;

    // Reads the named preset over the area's values; false (the area untouched) when there is
    // no such preset.
    bool GetPreset(TArea* area, const CExoString& name);
    // Reads the named preset over the record: the entry is found ignoring case, its keys are
    // read from the section spelled as `name` is. False when there is no such entry or its
    // resource cannot be read.
    bool ReadPreset(TAreaPreset& record, const CExoString& name);
    // The first entry of that name ignoring case, or null.
    const DFTEntry* FindEntry(const CExoString& name) const;
    const std::vector<DFTEntry*>& Entries() const { return m_lEntries; }

    uint32_t m_nResourceType = 0;

private:
    // Binds the resource and tells whether it holds a usable preset text.
    bool SelectResource(const char* name);
    void ReadEntries(const char* name, int32_t kind);
    // A non-empty value, else `def`.
    CExoString ReadValue(const char* section, const char* key, const CExoString& def) const;

    std::vector<DFTEntry*> m_lEntries;  // owned
};
