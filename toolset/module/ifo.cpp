/*
 * Holds a module's information in memory, reads it from the GFF resource bound to the object and
 * writes it to a path. Reset puts the stored fields at their defaults, ReadGFF overwrites them
 * from the resource, and WriteGFF stores them under the same labels, so a label changed on one
 * side must change on the other. Haks are attached apart from reading: RegisterHaks works on the
 * list ReadGFF filled, and UnregisterHaks has to be called before the object goes, since the
 * destructor detaches nothing.
 */
#include "module/ifo.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/sys/clock.h"
#include "plat/sys/file.h"
#include "services/tlkstrings.h"

// The position in this table is also the index into EventScripts, for Reset, ReadGFF and WriteGFF
// alike. Files store each script under its label, so reordering the rows leaves files readable but
// shifts what a fixed index into EventScripts means. An empty default leaves the event without a
// script.
const ModuleEventScript kModuleEventScripts[kModuleEventCount] = {
    {"Mod_OnHeartbeat", ""},
    {"Mod_OnModLoad", "x2_mod_def_load"},
    {"Mod_OnModStart", ""},
    {"Mod_OnClientEntr", "x3_mod_def_enter"},
    {"Mod_OnClientLeav", ""},
    {"Mod_OnActvtItem", "x2_mod_def_act"},
    {"Mod_OnAcquirItem", "x2_mod_def_aqu"},
    {"Mod_OnUsrDefined", ""},
    {"Mod_OnUnAqreItem", "x2_mod_def_unaqu"},
    {"Mod_OnPlrDeath", "kr_o0_death"},
    {"Mod_OnPlrDying", "kr_o0_dying"},
    {"Mod_OnPlrEqItm", "x2_mod_def_equ"},
    {"Mod_OnPlrLvlUp", ""},
    {"Mod_OnSpawnBtnDn", "kr_o0_respawn"},
    {"Mod_OnPlrRest", "x2_mod_def_rest"},
    {"Mod_OnPlrUnEqItm", "x2_mod_def_unequ"},
    {"Mod_OnCutsnAbort", ""},
    {"Mod_OnPlrChat", ""},
};

namespace {

constexpr uint32_t kDefaultTagStrRef = 10315;
// Assumed by ReadGFF when a file has no Mod_MinGameVer; it compares as older than the toolset's
// version, so such a file passes the version check.
constexpr const char* kVersionOfOldFiles = "1.22";

// Added to the time-derived bytes of every new module id; fixed in every build.
constexpr uint8_t kModuleIdConstant[16] = {0x4B, 0x6F, 0x72, 0x76, 0x65, 0x73, 0x73, 0x61,
                                           0x2D, 0x6D, 0x6F, 0x64, 0x75, 0x6C, 0x65, 0x31};

// GVar_Data of type 4 was once written as decimal text ("%i" of the value).
bool ParseDecimalDword(const CExoString& text, uint32_t& value) {
    // On every failure `value` keeps what the caller had in it.
    if (text.IsEmpty()) return false;
    // strtoll sets errno only on overflow and never clears it, so a value left by an earlier call
    // would otherwise reject good text.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.Text(), &end, 10);
    // The whole text must be a number: "12x" stops at the x and is refused, as is text without
    // digits.
    if (errno != 0 || end == text.Text() || *end != '\0') return false;
    // Both signed and unsigned spellings are accepted, because "%i" prints large values as
    // negative. "-1" and "4294967295" both give 0xFFFFFFFF, while "4294967296" is refused.
    if (parsed < INT32_MIN || parsed > static_cast<long long>(UINT32_MAX)) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

}  // namespace

TIFO::TIFO() { Reset(); }

TIFO::~TIFO() { Reset(); }

// Leaves RegisteredHaks alone: it records what is attached to the resource manager, not what the
// module says, and UnregisterHaks still needs it. The bound resource is not touched either.
void TIFO::Reset() {
    MinGameVersion = kToolsetGameVersion;
    CreatorID = 0;
    ModuleVersion = 0;
    std::memset(ModuleID, 0, sizeof ModuleID);
    RequiredExpansions = InstalledExpansions;
    ModuleName.Clear();
    Description.Clear();
    Tag = GetTlkString(kDefaultTagStrRef);
    CustomTlk = CExoString();
    EntryArea = CResRef();
    StartMovie = CResRef();
    IsSaveGame = 0;
    EntryX = EntryY = EntryZ = EntryDirX = EntryDirY = 0.0f;
    DawnHour = 6;
    DuskHour = 18;
    MinutesPerHour = 2;
    StartMonth = 6;
    StartDay = 1;
    StartHour = 13;
    StartYear = 1372;
    XPScale = 10;
    for (int i = 0; i < kModuleEventCount; ++i) EventScripts[i] = CResRef(kModuleEventScripts[i].defaultScript);
    Areas.clear();
    CutScenes.clear();
    Expansions.clear();
    GlobalVars.clear();
    Haks.clear();
    MissingHaks.clear();
    CachedScripts.clear();
    VarTable.Clear();
}

// Expects a new or Reset object. Expansions, CutScenes and GlobalVars are appended to without
// being cleared, so a second read into the same object would double them; only CachedScripts and
// Haks are emptied here.
int TIFO::ReadGFF() {
    CResGFF* gff = m_pRes;
    if (!gff) return 0;
    // Data cached from an earlier work directory is dropped, so the file is read as it is now.
    if (gff->GetDemands() == 0) gff->Dump();
    // From here on each way out has to call Release, to balance this Demand.
    if (!gff->Demand()) return 0;
    // A GFF of another kind is not module information.
    if (gff->GetSize() < 4 || std::memcmp(gff->CRes::GetData(), "IFO ", 4) != 0) {
        gff->Release();
        return 0;
    }
    CResStruct top;
    gff->GetTopLevelStruct(&top);
    // Each getter reports through `found` whether its label was there. The flag is overwritten by
    // the next call, so it has to be tested at once where a fallback is needed.
    bool found = false;

    ModuleName = gff->GetLocString(&top, "Mod_Name", found);
    Description = gff->GetLocString(&top, "Mod_Description", found);
    Tag = gff->GetString(&top, "Mod_Tag", found);
    // Only a missing label brings the default tag back; a tag stored as empty stays empty.
    if (!found) Tag = GetTlkString(kDefaultTagStrRef);
    EntryArea = gff->GetResRef(&top, "Mod_Entry_Area", found);
    EntryX = gff->GetFloat(&top, "Mod_Entry_X", found);
    EntryY = gff->GetFloat(&top, "Mod_Entry_Y", found);
    EntryZ = gff->GetFloat(&top, "Mod_Entry_Z", found);
    EntryDirX = gff->GetFloat(&top, "Mod_Entry_Dir_X", found);
    EntryDirY = gff->GetFloat(&top, "Mod_Entry_Dir_Y", found);
    IsSaveGame = gff->GetByte(&top, "Mod_IsSaveGame", found);
    // Only 0 and 1 are valid; a stored 2, for example, is read as 0, an ordinary module.
    if (IsSaveGame > 1) IsSaveGame = 0;
    StartMonth = gff->GetByte(&top, "Mod_StartMonth", found);
    StartDay = gff->GetByte(&top, "Mod_StartDay", found);
    StartHour = gff->GetByte(&top, "Mod_StartHour", found);
    XPScale = gff->GetByte(&top, "Mod_XPScale", found, 10);
    for (int i = 0; i < kModuleEventCount; ++i)
        EventScripts[i] = gff->GetResRef(&top, kModuleEventScripts[i].label, found);
    gff->GetData(&top, ModuleID, sizeof ModuleID, "Mod_ID", found);
    MinGameVersion = gff->GetString(&top, "Mod_MinGameVer", found);
    // Sets the old version rather than keeping the one from Reset, which is the toolset's own.
    if (!found) MinGameVersion = kVersionOfOldFiles;
    CreatorID = gff->GetInt(&top, "Mod_Creator_ID", found);
    ModuleVersion = gff->GetDword(&top, "Mod_Version", found);
    CustomTlk = gff->GetString(&top, "Mod_CustomTlk", found);
    RequiredExpansions = gff->GetWord(&top, "Expansion_Pack", found);
    DawnHour = gff->GetByte(&top, "Mod_DawnHour", found);
    DuskHour = gff->GetByte(&top, "Mod_DuskHour", found);
    MinutesPerHour = gff->GetByte(&top, "Mod_MinPerHour", found);
    StartYear = gff->GetDword(&top, "Mod_StartYear", found);

    CResList list;
    CResStruct element;
    CachedScripts.clear();
    if (gff->GetList(&list, &top, "Mod_CacheNSSList")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i)
            if (gff->GetListElement(&element, &list, i))
                CachedScripts.push_back(CExoString(gff->GetResRef(&element, "ResRef", found)));
    }

    Haks.clear();
    // Two layouts are read. Where the list exists it decides alone, even when empty; without it a
    // single Mod_Hak at the top level is tried, first as a string and then as a resref, and taken
    // only when not empty.
    if (gff->GetList(&list, &top, "Mod_HakList")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i)
            if (gff->GetListElement(&element, &list, i)) Haks.push_back(gff->GetString(&element, "Mod_Hak", found));
    } else {
        CExoString single = gff->GetString(&top, "Mod_Hak", found);
        if (!found) single = CExoString(gff->GetResRef(&top, "Mod_Hak", found));
        if (!single.IsEmpty()) Haks.push_back(single);
    }

    if (gff->GetList(&list, &top, "Mod_Expan_List")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            if (!gff->GetListElement(&element, &list, i)) continue;
            auto expansion = std::make_unique<TExpansion>();
            expansion->Name = gff->GetLocString(&element, "Expansion_Name", found);
            expansion->ID = gff->GetInt(&element, "Expansion_ID", found);
            Expansions.push_back(std::move(expansion));
        }
    }

    StartMovie = gff->GetResRef(&top, "Mod_StartMovie", found);

    if (gff->GetList(&list, &top, "Mod_CutSceneList")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            if (!gff->GetListElement(&element, &list, i)) continue;
            auto cutScene = std::make_unique<TCutScene>();
            cutScene->Name = gff->GetResRef(&element, "CutScene_Name", found);
            cutScene->ID = gff->GetDword(&element, "CutScene_ID", found);
            CutScenes.push_back(std::move(cutScene));
        }
    }

    if (gff->GetList(&list, &top, "Mod_GVar_List")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            if (!gff->GetListElement(&element, &list, i)) continue;
            auto variable = std::make_unique<TGlobalVar>();
            variable->Name = gff->GetString(&element, "GVar_Name", found);
            // The element's struct id, not a field, tells the type of GVar_Data, so it picks the
            // getter as well as the Type.
            const uint32_t structId = gff->GetStructID(&element);
            switch (structId) {
                case TGlobalVar::kInteger: variable->IntValue = gff->GetInt(&element, "GVar_Data", found); break;
                case TGlobalVar::kString: variable->StringValue = gff->GetString(&element, "GVar_Data", found); break;
                case TGlobalVar::kDword:
                    variable->DwordValue = gff->GetDword(&element, "GVar_Data", found);
                    // Reached when the field is not a DWORD. If the text does not parse either,
                    // DwordValue keeps what GetDword returned.
                    if (!found) ParseDecimalDword(gff->GetString(&element, "GVar_Data", found), variable->DwordValue);
                    break;
                case TGlobalVar::kFloat: variable->FloatValue = gff->GetFloat(&element, "GVar_Data", found); break;
                default: break;
            }
            // An id outside 2 to 5, such as 7, becomes type 0. The variable then stays in memory
            // with its name but no value, and WriteGFF leaves it out.
            variable->Type = (structId >= 2 && structId <= 5) ? static_cast<int32_t>(structId) : 0;
            GlobalVars.push_back(std::move(variable));
        }
    }

    if (gff->GetList(&list, &top, "Mod_Area_list")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            if (!gff->GetListElement(&element, &list, i)) continue;
            const CResRef name = gff->GetResRef(&element, "Area_Name", found);
            // A repeated area is dropped and its first position kept, so Areas holds each name
            // once in file order.
            bool present = false;
            for (const auto& area : Areas) present = present || *area == name;
            if (!present) Areas.push_back(std::make_unique<CResRef>(name));
        }
    }

    // Local variables sit in the top-level struct itself, so they must be read before the resource
    // is released.
    VarTable.ReadGFF(gff, &top);
    gff->Release();
    return 1;
}

// Builds the whole GFF in memory and touches the disk only in the final WriteFile. Returns 0 when
// the GFF cannot be created or the file cannot be written.
int TIFO::WriteGFF(const CExoString& path) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, "IFO ", "V3.2")) return 0;
    // A module gets a new id only when nothing exists at the path yet. Saving over an existing
    // file keeps the id in ModuleID, so the module's identity survives later saves; the new id
    // also replaces the member.
    if (!plat::sys::FileExists(path.Text() ? path.Text() : "")) GenerateModuleID(ModuleID);

    gff.SetData(&top, ModuleID, sizeof ModuleID, "Mod_ID");
    gff.SetString(&top, MinGameVersion, "Mod_MinGameVer");
    gff.SetInt(&top, CreatorID, "Mod_Creator_ID");
    gff.SetDword(&top, ModuleVersion, "Mod_Version");
    gff.SetWord(&top, RequiredExpansions, "Expansion_Pack");
    gff.SetLocString(&top, ModuleName, "Mod_Name");
    gff.SetString(&top, Tag, "Mod_Tag");
    gff.SetLocString(&top, Description, "Mod_Description");
    gff.SetByte(&top, IsSaveGame, "Mod_IsSaveGame");
    gff.SetString(&top, CustomTlk, "Mod_CustomTlk");
    gff.SetResRef(&top, EntryArea, "Mod_Entry_Area");
    gff.SetFloat(&top, EntryX, "Mod_Entry_X");
    gff.SetFloat(&top, EntryY, "Mod_Entry_Y");
    gff.SetFloat(&top, EntryZ, "Mod_Entry_Z");
    gff.SetFloat(&top, EntryDirX, "Mod_Entry_Dir_X");
    gff.SetFloat(&top, EntryDirY, "Mod_Entry_Dir_Y");
    // This list has its own handle because it is added here but filled further down, after other
    // top-level fields; the shared `list` below is reused for one list after another.
    CResList expansionList;
    gff.AddList(&expansionList, &top, "Mod_Expan_List");
    gff.SetByte(&top, DawnHour, "Mod_DawnHour");
    gff.SetByte(&top, DuskHour, "Mod_DuskHour");
    gff.SetByte(&top, MinutesPerHour, "Mod_MinPerHour");
    gff.SetByte(&top, StartMonth, "Mod_StartMonth");
    gff.SetByte(&top, StartDay, "Mod_StartDay");
    gff.SetByte(&top, StartHour, "Mod_StartHour");
    gff.SetDword(&top, StartYear, "Mod_StartYear");
    gff.SetByte(&top, XPScale, "Mod_XPScale");
    for (int i = 0; i < kModuleEventCount; ++i) gff.SetResRef(&top, EventScripts[i], kModuleEventScripts[i].label);
    CResStruct element;
    for (const auto& expansion : Expansions) {
        // The last argument is the struct id. Each list uses a fixed one that ReadGFF does not
        // check, except Mod_GVar_List, where it carries the type.
        gff.AddListElement(&element, &expansionList, 0);
        gff.SetLocString(&element, expansion->Name, "Expansion_Name");
        gff.SetInt(&element, expansion->ID, "Expansion_ID");
    }
    gff.SetResRef(&top, StartMovie, "Mod_StartMovie");

    CResList list;
    gff.AddList(&list, &top, "Mod_CutSceneList");
    for (const auto& cutScene : CutScenes) {
        gff.AddListElement(&element, &list, 1);
        gff.SetResRef(&element, cutScene->Name, "CutScene_Name");
        gff.SetDword(&element, cutScene->ID, "CutScene_ID");
    }
    gff.AddList(&list, &top, "Mod_GVar_List");
    for (const auto& variable : GlobalVars) {
        // Type 0 has no value to store, and ReadGFF could not tell the type of such an element.
        if (variable->Type < TGlobalVar::kInteger || variable->Type > TGlobalVar::kFloat) continue;
        gff.AddListElement(&element, &list, static_cast<uint32_t>(variable->Type));
        gff.SetString(&element, variable->Name, "GVar_Name");
        switch (variable->Type) {
            case TGlobalVar::kInteger: gff.SetInt(&element, variable->IntValue, "GVar_Data"); break;
            case TGlobalVar::kString: gff.SetString(&element, variable->StringValue, "GVar_Data"); break;
            case TGlobalVar::kDword: gff.SetDword(&element, variable->DwordValue, "GVar_Data"); break;
            // Can only be kFloat, since the range test above let through 2 to 5 and the other
            // three have their own cases.
            default: gff.SetFloat(&element, variable->FloatValue, "GVar_Data"); break;
        }
    }
    gff.AddList(&list, &top, "Mod_Area_list");
    for (const auto& area : Areas) {
        gff.AddListElement(&element, &list, 6);
        gff.SetResRef(&element, *area, "Area_Name");
    }
    // Added even without haks, so ReadGFF finds the list and does not turn to the old single
    // field.
    gff.AddList(&list, &top, "Mod_HakList");
    for (const CExoString& hak : Haks) {
        gff.AddListElement(&element, &list, 8);
        gff.SetString(&element, hak, "Mod_Hak");
    }
    gff.AddList(&list, &top, "Mod_CacheNSSList");
    for (const CExoString& script : CachedScripts) {
        gff.AddListElement(&element, &list, 9);
        gff.SetResRef(&element, CResRef(script), "ResRef");
    }
    VarTable.WriteGFF(&gff, &top);
    return gff.WriteFile(path.Text()) ? 1 : 0;
}

// Compares characters, not numbers: "1.69" is supported because '6' sorts before '7', and "1.8" is
// not because '8' sorts after it. A null or empty text counts as the oldest version.
bool IsVersionSupported(const CExoString& version) {
    return std::strcmp(version.Text() ? version.Text() : "", kToolsetGameVersion) <= 0;
}

// Only raises: an equal or newer version stays as it is, while an empty one becomes the toolset's.
void RaiseToGameVersion(CExoString& version) {
    if (std::strcmp(version.Text() ? version.Text() : "", kToolsetGameVersion) < 0) version = kToolsetGameVersion;
}

bool TIFO::CheckMinGameVersion() const { return IsVersionSupported(MinGameVersion); }

void TIFO::RaiseMinGameVersion() { RaiseToGameVersion(MinGameVersion); }

// Turns the current time into eight bytes, squares each into two bytes and adds the fixed constant
// as one 128-bit number. The time counts whole seconds, so two ids made within the same second are
// equal.
void TIFO::GenerateModuleID(uint8_t (&id)[16]) {
    const double now = plat::sys::Now();
    const double days = std::trunc(now);
    // The clock counts in days, with the time of day as the fraction; 0.5 gives 43200 seconds.
    const int64_t seconds = static_cast<int64_t>((now - days) * 60.0 * 60.0 * 24.0);
    // A clock value of 2.5 gives 2 * 86400 + 43200 = 216000, which is 0x34BC0.
    const uint64_t timeCount = static_cast<uint64_t>(static_cast<int64_t>(days) * 86400 + seconds);
    uint8_t squares[16];
    for (int i = 0; i < 8; ++i) {
        // Takes the highest byte first, so for 0x34BC0 the last three bytes are 0x03, 0x4B and
        // 0xC0.
        const uint8_t byte = static_cast<uint8_t>(timeCount >> (8 * (7 - i)));
        // The largest square, 255 * 255 = 65025, still fits 16 bits. 0x4B squared is 5625 or
        // 0x15F9, stored low byte first as F9 15.
        const uint16_t square = static_cast<uint16_t>(byte * byte);
        squares[2 * i] = static_cast<uint8_t>(square & 0xFF);
        squares[2 * i + 1] = static_cast<uint8_t>(square >> 8);
    }
    unsigned carry = 0;
    // Adds from the last byte to the first, passing the carry on; for 0x34BC0, byte 12 is 0x75 +
    // 0xF9 = 0x16E, which leaves 0x6E and carries 1 into byte 11. A carry out of byte 0 is
    // dropped.
    for (int i = 15; i >= 0; --i) {
        const unsigned sum = kModuleIdConstant[i] + squares[i] + carry;
        id[i] = static_cast<uint8_t>(sum & 0xFF);
        carry = sum >> 8;
    }
}

bool TIFO::RegisterHaks() {
    // Registering again (after a second module naming the same haks took them away on its
    // close, as a save to a savegame does) must not forget what is still attached from before.
    std::vector<CExoString> added;
    // MissingHaks is replaced by this call, while `added` holds only this call's successes, to be
    // merged into RegisteredHaks below.
    const bool complete = RegisterHakFiles(Haks, &MissingHaks, &added);
    for (const CExoString& name : added) {
        bool known = false;
        // Hak names are matched without regard to case, and CompareNoCase is true on a match; a
        // name listed twice would be removed twice later.
        for (const CExoString& held : RegisteredHaks) known = known || held.CompareNoCase(name);
        if (!known) RegisteredHaks.push_back(name);
    }
    return complete;
}

bool TIFO::UnregisterHaks() {
    const bool complete = UnregisterHakFiles(RegisteredHaks);
    // Cleared even when a removal failed, so a second call has nothing to do and returns true.
    RegisteredHaks.clear();
    return complete;
}

// One name per line, without a trailing line break. RegisterHakFiles works from last to first, so
// when haks "a" and "b" are both missing, "b" comes first.
CExoString TIFO::GetMissingHaksText() const {
    std::string text;
    for (const CExoString& name : MissingHaks) {
        if (!text.empty()) text += "\r\n";
        if (name.Text()) text += name.Text();
    }
    return CExoString(text.c_str());
}
