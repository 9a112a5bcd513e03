/*
 * Reads named area presets from three ini resources and lays them over an area's current
 * properties. Construction collects the entry names of all three, and GetPreset then copies the
 * area into a record, reads the preset over it and writes the record back. One resource is bound
 * at a time, so SelectResource has to come before any ReadValue, and the values are read between a
 * Demand and its Release. Keys that are absent or unreadable leave the record's value alone, which
 * is how a partial preset keeps the rest of the area.
 */
#include "module/defaultfile.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

#include "module/area.h"
#include "module/area_internal.h"
#include "plat/sys/codepage.h"

namespace {

// Indexed by an entry's Kind minus 1, so the order must match the kinds 1 to 3.
const char* const kResources[3] = {"AreaG", "AreaO", "AreaL"};

// A whole decimal number, else the value stays.
void ReadInteger(const CExoString& text, int32_t& value) {
    if (text.IsEmpty()) return;
    const char* begin = text.Text();
    const char* end = begin + text.GetLength();
    // std::from_chars does not accept a leading plus sign, so it is skipped here and "+5" reads as
    // 5.
    if (begin != end && *begin == '+') ++begin;
    int32_t parsed = 0;
    const auto result = std::from_chars(begin, end, parsed, 10);
    // The number must use up the whole text: "12" is stored, while "12abc", " 12" or a value too
    // large for int32_t leaves the old one.
    if (result.ec == std::errc() && result.ptr == end && begin != end) value = parsed;
}

// Keeps the lowest eight bits: 300 becomes 44 and -1 becomes 255.
uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

// Every field that ToArea writes has to be filled here. One left out would go back to the area as
// its default whenever the preset lacks that key.
void TAreaPreset::FromArea(const TArea& area) {
    Scheme = area.LightingScheme;
    Interior = area.Interior;
    Natural = area.Natural;
    Subterranean = area.Underground;
    AmbientSndDay = area.m_sAudio.AmbientSndDay;
    AmbientSndNight = area.m_sAudio.AmbientSndNight;
    AmbientSndDayVol = area.m_sAudio.AmbientSndDayVol;
    AmbientSndNitVol = area.m_sAudio.AmbientSndNitVol;
    EnvAudio = area.m_sAudio.EnvAudio;
    MusicBattle = area.m_sAudio.MusicBattle;
    MusicDay = area.m_sAudio.MusicDay;
    MusicNight = area.m_sAudio.MusicNight;
    MusicDelay = area.m_sAudio.MusicDelay;
    OnEnter = area.OnEnter;
    OnExit = area.OnExit;
    OnHeartbeat = area.OnHeartbeat;
    OnUserDefined = area.OnUserDefined;
    PlayerVsPlayer = area.PlayerVsPlayer;
    ListenCheck = area.ModListenCheck;
    SpotCheck = area.ModSpotCheck;
    NoRest = area.NoRest;
}

void TAreaPreset::ToArea(TArea& area) const {
    area.LightingScheme = LowByte(Scheme);
    area.Interior = Interior;
    area.Natural = Natural;
    area.Underground = Subterranean;
    area.m_sAudio.AmbientSndDay = AmbientSndDay;
    area.m_sAudio.AmbientSndNight = AmbientSndNight;
    area.m_sAudio.AmbientSndDayVol = LowByte(AmbientSndDayVol);
    area.m_sAudio.AmbientSndNitVol = LowByte(AmbientSndNitVol);
    area.m_sAudio.EnvAudio = EnvAudio;
    area.m_sAudio.MusicBattle = MusicBattle;
    area.m_sAudio.MusicDay = MusicDay;
    area.m_sAudio.MusicNight = MusicNight;
    area.m_sAudio.MusicDelay = MusicDelay;
    area.OnEnter = OnEnter;
    area.OnExit = OnExit;
    area.OnHeartbeat = OnHeartbeat;
    area.OnUserDefined = OnUserDefined;
    area.PlayerVsPlayer = LowByte(PlayerVsPlayer);
    area.ModListenCheck = ListenCheck;
    area.ModSpotCheck = SpotCheck;
    area.NoRest = LowByte(NoRest);
    // Comes last because it has to work from the LightingScheme stored above.
    area.ApplyLightingScheme();
}

TDefaultFile::TDefaultFile(uint32_t resourceType) : m_nResourceType(resourceType) {
    if (resourceType != kAreaPresets) return;
    // The order matters to FindEntry, which returns the first match: a name in "AreaG" hides the
    // same name in "AreaO" or "AreaL".
    for (int32_t kind = 1; kind <= 3; ++kind) ReadEntries(kResources[kind - 1], kind);
}

TDefaultFile::~TDefaultFile() {
    for (DFTEntry* entry : m_lEntries) delete entry;
    m_lEntries.clear();
}

// The demand taken here is released before returning, so callers make their own Demand before
// reading values.
bool TDefaultFile::SelectResource(const char* name) {
    SetResRef(CResRef(name));
    CResSET* res = GetRes();
    if (res == nullptr) return false;
    // Text cached from an earlier lookup is dropped, so the preset is read as it is now.
    if (res->GetDemands() == 0) res->Dump();
    if (res->Demand() == nullptr) return false;
    // Asked while the demand is still held, before the text is released.
    const bool accepted = res->IsParsed();
    res->Release();
    return accepted;
}

// An empty value counts as no value and gives `def`, so a preset cannot blank out a setting by
// leaving its key empty.
CExoString TDefaultFile::ReadValue(const char* section, const char* key, const CExoString& def) const {
    CResSET* res = GetRes();
    if (res == nullptr) return def;
    char value[CResSET::kValueBufferSize];
    res->GetValue(section, key, value);
    return value[0] != '\0' ? CExoString(value) : def;
}

// A resource that cannot be selected adds no entries, and the other kinds are still read.
void TDefaultFile::ReadEntries(const char* name, int32_t kind) {
    if (!SelectResource(name)) return;
    CResSET* res = GetRes();
    if (res->Demand() == nullptr) return;
    ReadValue("GENERAL", "Version", CExoString("Bad"));
    int32_t number = 0;
    ReadInteger(ReadValue("ENTRIES", "Number", CExoString("0")), number);
    // A count of 1200 posts the message and reads 999 entries. A zero or negative count skips the
    // loop.
    if (number > kMaxEntries) {
        PostAreaMessage(CExoString((std::string("Area presets '") + name + "': " + std::to_string(number) +
                                    " entries were asked for; only the first " + std::to_string(kMaxEntries) +
                                    " are read.")
                                       .c_str()));
        number = kMaxEntries;
    }
    for (int32_t i = 1; i <= number; ++i) {
        char key[16];
        // Padded to three digits, so entry 7 is looked up as "Name007".
        std::snprintf(key, sizeof(key), "Name%03d", static_cast<int>(i));
        auto* entry = new DFTEntry;
        entry->Kind = kind;
        // A number without a name still adds an entry, with an empty Name.
        entry->Name = ReadValue("ENTRIES", key, CExoString());
        m_lEntries.push_back(entry);
    }
    res->Release();
}

// Missing text is compared as an empty string, so the comparison never gets a null pointer.
const DFTEntry* TDefaultFile::FindEntry(const CExoString& name) const {
    const char* wanted = name.Text() != nullptr ? name.Text() : "";
    for (const DFTEntry* entry : m_lEntries)
        if (plat::sys::AnsiSameText(entry->Name.Text() != nullptr ? entry->Name.Text() : "", wanted)) return entry;
    return nullptr;
}

// Each failure returns before the first field is written, so the record is unchanged when this
// gives false.
bool TDefaultFile::ReadPreset(TAreaPreset& record, const CExoString& name) {
    const DFTEntry* entry = FindEntry(name);
    if (entry == nullptr || entry->Kind < 1 || entry->Kind > 3) return false;
    // The resource has to be bound again, because the constructor went through all three and may
    // have left a different one selected.
    if (!SelectResource(kResources[entry->Kind - 1])) return false;
    CResSET* res = GetRes();
    if (res->Demand() == nullptr) return false;
    const char* section = name.Text() != nullptr ? name.Text() : "";
    const CExoString none;
    // With an empty default, a missing key reaches ReadInteger as empty text and the field keeps
    // its value.
    auto integer = [&](const char* key, int32_t& value) { ReadInteger(ReadValue(section, key, none), value); };
    auto script = [&](const char* key, CResRef& value) {
        const CExoString text = ReadValue(section, key, none);
        // An empty script name does not clear the area's script; it stays as the record had it.
        if (!text.IsEmpty()) value = CResRef(text.Text());
    };
    integer("AmbientSoundDay", record.AmbientSndDay);
    integer("AmbientSoundNight", record.AmbientSndNight);
    integer("AmbientSoundDayVolume", record.AmbientSndDayVol);
    integer("AmbientSoundNightVolume", record.AmbientSndNitVol);
    integer("EnvAudio", record.EnvAudio);
    integer("MusicBattle", record.MusicBattle);
    integer("MusicDay", record.MusicDay);
    integer("MusicNight", record.MusicNight);
    integer("MusicDelay", record.MusicDelay);
    script("OnEnter", record.OnEnter);
    script("OnExit", record.OnExit);
    script("OnHeartbeat", record.OnHeartbeat);
    script("OnUserDefined", record.OnUserDefined);
    integer("PlayerVsPlayer", record.PlayerVsPlayer);
    integer("Interior", record.Interior);
    integer("Natural", record.Natural);
    integer("Subterranean", record.Subterranean);
    integer("ListenCheck", record.ListenCheck);
    integer("SpotCheck", record.SpotCheck);
    integer("NoRest", record.NoRest);
    integer("EnvScheme", record.Scheme);
    res->Release();
    return true;
}

bool TDefaultFile::GetPreset(TArea* area, const CExoString& name) {
    if (area == nullptr) return false;
    // Work is done on a copy, so a preset that is not found leaves the area as it was and
    // ApplyLightingScheme is not run.
    TAreaPreset record;
    record.FromArea(*area);
    if (!ReadPreset(record, name)) return false;
    record.ToArea(*area);
    return true;
}
