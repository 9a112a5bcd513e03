/*
 * Reads a tileset from the sections of its text resource into terrain and crosser types, change
 * rules, tiles with doors and sounds, and tile groups. Load brings the resource in, Read picks one
 * of two layouts, and each record's own Read fetches its keys back through TTileSet's GetString,
 * GetInt and GetFloat, which supply a default for a missing value. Order matters: rules look up
 * terrains by name and groups look up tiles by index, so those lists must be filled first.
 * TTileSet owns the records, and each tile owns its doors and sounds.
 */
#include "module/tileset.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "plat/sys/codepage.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/numberentry.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

namespace {

// Numbers handed to GetTlkString for the text and caption of the message that ReadOlderLayout
// shows.
constexpr uint32_t kOlderLayoutText = 67304;
constexpr uint32_t kOlderLayoutCaption = 67305;

// A whole decimal integer with an optional sign that fits 32 bits; false for anything else.
bool ParseDecimal(const char* text, int32_t& value) {
    // The sign is noted before the pointer moves past it; a sign with no digits after it is
    // refused. The output is written only on success, so callers can preset it with their default.
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (*text == '\0') return false;
    int64_t number = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
        number = number * 10 + (*text - '0');
        // Allows 2147483648, one more than the largest int32_t, because the sign is applied later
        // and -2147483648 is valid. Testing after every digit also keeps the 64-bit number from
        // overflowing on long input.
        if (number > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    if (negative) number = -number;
    // Refuses 2147483648 without a minus sign, which the loop let through.
    if (number > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(number);
    return true;
}

// Builds section and key names: ("TILE", 3, "DOOR", 0) gives "TILE3DOOR0", and ("TILE", 3) gives
// "TILE3" because a negative second number is left out.
CExoString Numbered(const char* prefix, int32_t number, const char* suffix = "", int32_t second = -1) {
    std::string text = prefix + std::to_string(number) + suffix;
    if (second >= 0) text += std::to_string(second);
    return CExoString(text.c_str());
}

// Accepts just 0, 90, 180 and 270.
bool IsQuarterTurn(int32_t degrees) { return degrees >= 0 && degrees < 360 && degrees % 90 == 0; }

}  // namespace

// ---- Doors and sounds.

namespace {

// The keys doors and sounds share: false when the section has no "Type" or
// Type -1, which ends their list.
bool ReadTypeAndPosition(TTileSet& tileSet, const char* name, int32_t& type, float& x, float& y, float& z) {
    // A Type that is not a whole number also reads as -1 here and ends the list. The outputs are
    // untouched in that case.
    if (tileSet.GetInt(name, "Type", -1) == -1) return false;
    type = tileSet.GetInt(name, "Type", 0);
    x = tileSet.GetFloat(name, "X", 0.0f);
    y = tileSet.GetFloat(name, "Y", 0.0f);
    z = tileSet.GetFloat(name, "Z", 0.0f);
    return true;
}

}  // namespace

// On false the door is unchanged, and ReadTileExtras takes that as the end of the tile's doors.
// The file gives a single angle in degrees, passed as the first of the three Euler angles.
bool TTileDoor::Read(TTileSet& tileSet, const CExoString& section) {
    const char* name = section.Text();
    int32_t type = 0;
    if (!ReadTypeAndPosition(tileSet, name, type, m_fX, m_fY, m_fZ)) return false;
    SetType(type);
    m_qOrientation = EulerDegreesToQuaternion(tileSet.GetFloat(name, "Orientation", 0.0f), 0.0f, 0.0f);
    return true;
}

void TTileDoor::SetType(int32_t type) {
    // A negative type is ignored and the former one stays, so a section with Type -5 still yields
    // a door.
    if (type >= 0) m_nType = type;
}

void TTileDoor::Clear() {
    m_nType = 0;
    m_fX = m_fY = m_fZ = 0.0f;
    m_qOrientation = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}

void TTileDoor::Assign(const TTileDoor& other) { *this = other; }

namespace {

// The differences and squares are taken in double, so large float coordinates do not overflow when
// squared.
float Distance(float ax, float ay, float az, float bx, float by, float bz) {
    const double dx = double(ax) - bx, dy = double(ay) - by, dz = double(az) - bz;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The turn of a rotation about one axis: 2 acos(w), with w kept in acos's domain.
double TurnAngle(const Quaternion& q) { return 2.0 * std::acos(std::fmax(-1.0, std::fmin(1.0, double(q.w)))); }

}  // namespace

// Compares with tolerances: positions must lie less than 0.1 apart, and turns may differ by less
// than 0.1 radian, about 5.7 degrees. Just the size of the turn is compared, not its axis.
bool TTileDoor::Equals(const TTileDoor& other) const {
    if (m_nType != other.m_nType) return false;
    // Written as a negated "less than" so that a NaN distance counts as different.
    if (!(Distance(m_fX, m_fY, m_fZ, other.m_fX, other.m_fY, other.m_fZ) < 0.1f)) return false;
    const double difference = std::fabs(TurnAngle(m_qOrientation) - TurnAngle(other.m_qOrientation));
    // A half turn apart also counts as equal: w = 1 gives an angle of 0 and w = 0 gives pi, so
    // those two doors match.
    return difference < 0.1 || std::fabs(difference - M_PI) < 0.1;
}

// Works like TTileDoor::Read, but a sound has no orientation.
bool TTileSound::Read(TTileSet& tileSet, const CExoString& section) {
    int32_t type = 0;
    if (!ReadTypeAndPosition(tileSet, section.Text(), type, m_fX, m_fY, m_fZ)) return false;
    SetType(type);
    return true;
}

void TTileSound::SetType(int32_t type) {
    if (type >= 0) m_nType = type;
}

void TTileSound::Clear() {
    m_nType = 0;
    m_fX = m_fY = m_fZ = 0.0f;
}

void TTileSound::Assign(const TTileSound& other) { *this = other; }

bool TTileSound::Equals(const TTileSound& other) const {
    return m_nType == other.m_nType && Distance(m_fX, m_fY, m_fZ, other.m_fX, other.m_fY, other.m_fZ) < 0.1f;
}

// ---- Terrain types, tiles and groups.

void TTileSetTerrainType::Read(TTileSet& tileSet, const CExoString& section) {
    // A section without a name leaves the name empty; the record still takes its place in the
    // list, so the indexes of later types do not shift.
    m_sName = tileSet.GetString(section.Text(), "Name", CExoString());
    m_nStrRef = tileSet.GetInt(section.Text(), "StrRef", 0);
}

TTileSetTile::TTileSetTile() = default;

TTileSetTile::~TTileSetTile() { Clear(); }

// Deletes the doors and sounds, which the tile owns, but only forgets the group, which belongs to
// the tileset. m_nTileId keeps its value.
void TTileSetTile::Clear() {
    m_cModel = CResRef();
    m_cWalkMesh = CResRef();
    m_sTopLeft = m_sTopRight = m_sBottomRight = m_sBottomLeft = CExoString();
    m_nTopLeftHeight = m_nTopRightHeight = m_nBottomRightHeight = m_nBottomLeftHeight = 0;
    m_sTop = m_sRight = m_sBottom = m_sLeft = CExoString();
    m_cPathNode = m_cVisibilityNode = m_cDoorVisibilityNode = 0;
    m_sImageMap2D = CExoString();
    m_nOrientation = m_nVisibilityOrientation = m_nDoorVisibilityOrientation = 0;
    for (TTileDoor* door : m_lDoors) delete door;
    m_lDoors.clear();
    for (TTileSound* sound : m_lSounds) delete sound;
    m_lSounds.clear();
    m_pGroup = nullptr;
    m_nMainLight1 = m_nMainLight2 = m_nSourceLight1 = m_nSourceLight2 = 0;
    m_nAnimLoop1 = m_nAnimLoop2 = m_nAnimLoop3 = 0;
}

// Any value other than a quarter turn is ignored and the former orientation stays; the two setters
// below follow the same rule.
void TTileSetTile::SetOrientation(int32_t degrees) {
    if (IsQuarterTurn(degrees)) m_nOrientation = degrees;
}

void TTileSetTile::SetVisibilityOrientation(int32_t degrees) {
    if (IsQuarterTurn(degrees)) m_nVisibilityOrientation = degrees;
}

void TTileSetTile::SetDoorVisibilityOrientation(int32_t degrees) {
    if (IsQuarterTurn(degrees)) m_nDoorVisibilityOrientation = degrees;
}

void TTileSetTile::Read(TTileSet& tileSet, const CExoString& section) {
    const char* name = section.Text();
    const CExoString empty;
    auto text = [&](const char* key) { return tileSet.GetString(name, key, empty); };
    auto integer = [&](const char* key) { return tileSet.GetInt(name, key, 0); };
    // Corner and edge names are kept as text here; GetTileDescriptor turns them into terrain and
    // crosser indexes when a tile is matched.
    SetModel(CResRef(text("Model")));
    SetWalkMesh(CResRef(text("WalkMesh")));
    SetTopLeft(text("TopLeft"));
    SetTopLeftHeight(integer("TopLeftHeight"));
    SetTopRight(text("TopRight"));
    SetTopRightHeight(integer("TopRightHeight"));
    SetBottomRight(text("BottomRight"));
    SetBottomRightHeight(integer("BottomRightHeight"));
    SetBottomLeft(text("BottomLeft"));
    SetBottomLeftHeight(integer("BottomLeftHeight"));
    SetTop(text("Top"));
    SetRight(text("Right"));
    SetBottom(text("Bottom"));
    SetLeft(text("Left"));
    // Each node letter and orientation defaults to the one before it.
    SetPathNode(text("PathNode"));
    // Takes its default from the getter, so SetPathNode must already have run; the next line
    // depends on this one in the same way.
    SetVisibilityNode(tileSet.GetString(name, "VisibilityNode", GetPathNode()));
    SetDoorVisibilityNode(tileSet.GetString(name, "DoorVisibilityNode", GetVisibilityNode()));
    SetImageMap2D(text("ImageMap2D"));
    SetOrientation(tileSet.GetInt(name, "Orientation", 0));
    // The default is the stored orientation, not the text of the key. With Orientation 45, which
    // the setter refuses, a missing VisibilityOrientation takes the value m_nOrientation still
    // holds.
    SetVisibilityOrientation(tileSet.GetInt(name, "VisibilityOrientation", m_nOrientation));
    SetDoorVisibilityOrientation(tileSet.GetInt(name, "DoorVisibilityOrientation", m_nVisibilityOrientation));
    // The lights and animation loops keep the low 8 bits of the number: 256 becomes 0 and -1
    // becomes 255.
    m_nMainLight1 = static_cast<uint8_t>(integer("MainLight1"));
    m_nMainLight2 = static_cast<uint8_t>(integer("MainLight2"));
    m_nSourceLight1 = static_cast<uint8_t>(integer("SourceLight1"));
    m_nSourceLight2 = static_cast<uint8_t>(integer("SourceLight2"));
    m_nAnimLoop1 = static_cast<uint8_t>(integer("AnimLoop1"));
    m_nAnimLoop2 = static_cast<uint8_t>(integer("AnimLoop2"));
    m_nAnimLoop3 = static_cast<uint8_t>(integer("AnimLoop3"));
}

// Drops the pointers without deleting the tiles, which belong to the tileset.
void TTileGroup::Clear() {
    m_sName = CExoString();
    m_nStrRef = 0;
    m_nColumns = m_nRows = 0;
    m_lMembers.clear();
}

// Needs the tileset's tile list to be complete, because members are stored as pointers into it.
// Members are appended, so the group should be new or cleared.
void TTileGroup::Read(TTileSet& tileSet, const CExoString& section) {
    const char* name = section.Text();
    m_pTileSet = &tileSet;
    m_sName = tileSet.GetString(name, "Name", CExoString());
    m_nStrRef = tileSet.GetInt(name, "StrRef", 0);
    m_nColumns = tileSet.GetInt(name, "Columns", 0);
    m_nRows = tileSet.GetInt(name, "Rows", 0);
    // Checked before the sides are multiplied, so a bad size can neither overflow the product nor
    // start a huge loop. The group itself stays in the tileset, with 0 x 0 cells.
    if (m_nColumns < 0 || m_nColumns > kMaxSide || m_nRows < 0 || m_nRows > kMaxSide) {
        if (ToolsetGlobals.MessageQueue != nullptr) {
            std::string warning = "Tileset '" + std::string(tileSet.GetResRef().Text()) + "': tile group '" +
                                  m_sName.Text() + "' has " + std::to_string(m_nColumns) + " x " +
                                  std::to_string(m_nRows) + " cells; it is read without tiles.";
            ToolsetGlobals.MessageQueue->Post(CExoString(warning.c_str()), false);
        }
        m_nColumns = m_nRows = 0;
        return;
    }
    const int32_t cells = m_nColumns * m_nRows;
    for (int32_t cell = 0; cell < cells; ++cell) {
        // The default -2 tells a missing entry from a written -1, which marks an empty cell
        // without a message. A 3 x 2 group reads Tile0 to Tile5.
        const int32_t index = tileSet.GetInt(name, Numbered("Tile", cell).Text(), -2);
        if (index == -2) {
            const std::string text = "Tile group '" + std::string(m_sName.Text()) + "' has no entry for tile #" +
                                     std::to_string(cell) +
                                     "!\nThe toolset will treat this as a NULL tile, which may or may not be what "
                                     "the tileset creator intended.\nPlease inform the tileset creator of this "
                                     "error message.";
            ShowMessageBox(nullptr, text.c_str(), nullptr, plat::ui::MB_ICONERROR, nullptr);
            // Empty cells are stored too, so that a member's position in the list remains its cell
            // number.
            m_lMembers.push_back(nullptr);
        } else if (index < 0 || static_cast<size_t>(index) >= tileSet.m_lTiles.size()) {
            // An index the tile list lacks names no tile: an empty cell, like a negative one.
            m_lMembers.push_back(nullptr);
        } else {
            TTileSetTile* tile = tileSet.m_lTiles[static_cast<size_t>(index)];
            // The mark keeps the tile out of FindCandidates and out of the tile configurations. If
            // two groups name the same tile, the one read last is recorded.
            tile->m_pGroup = this;
            m_lMembers.push_back(tile);
        }
    }
}

// ---- The tileset.

TTileSet::TTileSet() : m_pPrimaryRules(new TTileSetRule(0)), m_pSecondaryRules(new TTileSetRule(0)) {}

// Clear leaves two fresh, empty rule tables behind, so these must be deleted after it.
TTileSet::~TTileSet() {
    Clear();
    delete m_pPrimaryRules;
    delete m_pSecondaryRules;
}

void TTileSet::Clear() {
    for (TTileSetTerrainType* type : m_lTerrainTypes) delete type;
    m_lTerrainTypes.clear();
    for (TTileSetTerrainType* type : m_lCrosserTypes) delete type;
    m_lCrosserTypes.clear();
    for (TTileSetTile* tile : m_lTiles) delete tile;
    m_lTiles.clear();
    for (TTileGroup* group : m_lGroups) delete group;
    m_lGroups.clear();
    m_lTileConfigurations.clear();
    m_lConfigurationShapes.clear();
    // Replaced by tables for zero terrains instead of null, so the rule pointers can be used on an
    // empty tileset; such a table holds no entries and answers -1.
    delete m_pPrimaryRules;
    m_pPrimaryRules = new TTileSetRule(0);
    delete m_pSecondaryRules;
    m_pSecondaryRules = new TTileSetRule(0);
    m_sName = CExoString();
    // The candidates point at the freed tiles: they and the search they answer go too.
    ClearCandidates();
    m_bLastSearchedValid = false;
}

// Demand and Release bracket the reading, because every lookup in Read goes to the resource. False
// means that there is no resource or that it gave no data, and then nothing is read.
bool TTileSet::Load() {
    CResSET* res = GetRes();
    if (res == nullptr || res->Demand() == nullptr) return false;
    Read();
    res->Release();
    return true;
}

CExoString TTileSet::GetString(const char* section, const char* key, const CExoString& def) {
    CResSET* res = GetRes();
    if (res == nullptr) return def;
    char value[CResSET::kValueBufferSize];
    res->GetValue(section, key, value);
    // An empty value counts as missing and gives the default, so callers cannot tell "Key=" from
    // an absent key.
    return value[0] != '\0' ? CExoString(value) : def;
}

// Text that is not entirely a whole number, such as "12.5" or "7x", gives the default, and so does
// a number beyond 32 bits.
int32_t TTileSet::GetInt(const char* section, const char* key, int32_t def) {
    const CExoString text = GetString(section, key, CExoString());
    int32_t value = def;
    return !text.IsEmpty() && ParseDecimal(text.Text(), value) ? value : def;
}

float TTileSet::GetFloat(const char* section, const char* key, float def) {
    const CExoString text = GetString(section, key, CExoString());
    return text.IsEmpty() ? def : ParseFloat(text, def);
}

// Fills exactly four characters, cutting longer text and padding shorter text with NULs: "AB" is
// stored as 'A', 'B', 0, 0. No terminator is added after four characters, so the field must not be
// read as a C string.
void TTileSet::SetType(const CExoString& type) {
    for (int i = 0; i < 4; ++i) m_sType[i] = i < type.GetLength() ? type.Text()[i] : '\0';
}

void TTileSet::SetVersion(const CExoString& version) {
    for (int i = 0; i < 4; ++i) m_sVersion[i] = i < version.GetLength() ? version.Text()[i] : '\0';
}

// Returns the first match, or -1 for an unknown name. The list position is the terrain's code in
// descriptors and rules. The cast to 16 bits holds because reading limits the list to 32767
// entries.
int16_t TTileSet::IndexOfTerrain(const CExoString& name) const {
    for (size_t i = 0; i < m_lTerrainTypes.size(); ++i)
        if (plat::sys::AnsiSameText(m_lTerrainTypes[i]->GetName().Text(), name.Text())) return static_cast<int16_t>(i);
    return -1;
}

// Crossers are numbered apart from terrains, so the same code can stand for one of each.
int16_t TTileSet::IndexOfCrosser(const CExoString& name) const {
    for (size_t i = 0; i < m_lCrosserTypes.size(); ++i)
        if (plat::sys::AnsiSameText(m_lCrosserTypes[i]->GetName().Text(), name.Text())) return static_cast<int16_t>(i);
    return -1;
}

// Rounds toward zero: with a step of 5, a z of 12 gives level 2, while -3 gives 0 and -7 gives -1.
// A step that is zero, negative or not finite gives level 0.
int32_t TTileSet::GetHeightLevel(float z) const {
    if (!std::isfinite(m_fTransition) || m_fTransition <= 0.0f) return 0;
    const double level = std::trunc(double(z) / m_fTransition);
    if (!std::isfinite(level)) return 0;
    // Converting a double outside the int32_t range is undefined in C++, so the level is clamped
    // before the cast.
    if (level > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (level < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(level);
}

// Without a message queue the warning is dropped and reading goes on.
void TTileSet::Warn(const CExoString& text) {
    if (ToolsetGlobals.MessageQueue != nullptr) ToolsetGlobals.MessageQueue->Post(text, false);
}

void TTileSet::ReadGeneral() {
    const CExoString empty;
    // Read first because the warnings here and in ReadCount quote the name.
    m_sName = GetString("GENERAL", "Name", empty);
    SetType(GetString("GENERAL", "Type", empty));
    SetVersion(GetString("GENERAL", "Version", empty));
    m_nDisplayName = GetInt("GENERAL", "DisplayName", -1);
    // Level computations divide by the step, so a step the text does not give stays 0, which
    // they read as level 0.
    m_fTransition = 0.0f;
    // NaN as the default tells a missing step from a written 0: the first brings a warning, the
    // second is accepted silently.
    const float transition = GetFloat("GENERAL", "Transition", std::numeric_limits<float>::quiet_NaN());
    if (std::isfinite(transition)) {
        m_fTransition = transition;
    } else {
        Warn(CExoString(("Tileset '" + std::string(m_sName.Text()) +
                         "' gives no height step (\"Transition\"); its height levels are all 0.")
                            .c_str()));
    }
    // Falls back to the height step, so it has to be read after m_fTransition is settled.
    const float selector = GetFloat("GENERAL", "SelectorHeight", m_fTransition);
    m_fSelectorHeight = std::isfinite(selector) ? selector : m_fTransition;
    // Just the exact text "1" means true; "01", "true" or a missing key means false.
    m_bInterior = GetString("GENERAL", "Interior", empty) == "1";
    m_bHasHeightTransition = GetString("GENERAL", "HasHeightTransition", empty) == "1";
    SetEnvMap(CResRef(GetString("GENERAL", "EnvMap", empty)));
    SetBorder(GetString("GENERAL", "Border", empty));
    SetDefault(GetString("GENERAL", "Default", empty));
    m_sFloor = GetString("GENERAL", "Floor", empty);

    m_nGrass = GetInt("GRASS", "Grass", 0);
    m_fGrassDensity = GetFloat("GRASS", "Density", 0.0f);
    m_fGrassHeight = GetFloat("GRASS", "Height", 0.0f);
    m_fAmbientRed = GetFloat("GRASS", "AmbientRed", 0.0f);
    m_fAmbientGreen = GetFloat("GRASS", "AmbientGreen", 0.0f);
    m_fAmbientBlue = GetFloat("GRASS", "AmbientBlue", 0.0f);
    m_fDiffuseRed = GetFloat("GRASS", "DiffuseRed", 0.0f);
    m_fDiffuseGreen = GetFloat("GRASS", "DiffuseGreen", 0.0f);
    m_fDiffuseBlue = GetFloat("GRASS", "DiffuseBlue", 0.0f);
}

// Returns a count between 0 and the limit, and warns when it had to change the number. It keeps a
// damaged count from creating thousands of blank records.
int32_t TTileSet::ReadCount(const char* section, const char* key, int32_t def, const char* what, const char* prefix) {
    const int32_t count = GetInt(section, key, def);
    // Each counted record has a section of its own, so the text holds no more records than
    // sections of that beginning; codes are 16-bit.
    int32_t limit = 0;
    if (const CResSET* res = GetRes()) {
        const std::string_view start(prefix);
        // The limit is an upper bound, not an exact number, since the prefix also fits other
        // sections. With TILES, TILE0, TILE1 and TILE0DOOR0 it is 4 for "TILE", so a count of 3
        // passes and a count of 9000 is cut to 4.
        for (const CResINISection& candidate : res->m_pSections.Sections())
            if (candidate.Name.substr(0, start.size()) == start) ++limit;
    }
    if (limit > std::numeric_limits<int16_t>::max()) limit = std::numeric_limits<int16_t>::max();
    if (count >= 0 && count <= limit) return count;
    const int32_t cut = count < 0 ? 0 : limit;
    Warn(CExoString(("Tileset '" + std::string(m_sName.Text()) + "': the " + what + " count " +
                     std::to_string(count) + " is read as " + std::to_string(cut) + ".")
                        .c_str()));
    return cut;
}

// Appends to the record lists without emptying them, so a tileset that already holds records needs
// Clear first.
void TTileSet::Read() {
    // An earlier search would answer from the old tile list, so its result is dropped before new
    // tiles arrive.
    ClearCandidates();
    m_bLastSearchedValid = false;
    ReadGeneral();
    // The layouts are told apart by the terrain count: when it is missing, -1 or not a whole
    // number, the terrains are taken to be listed by name as in the older layout.
    if (GetInt("TERRAIN TYPES", "Count", -1) == -1) ReadOlderLayout();
    else ReadCurrentLayout();
}

// Numbers must run from 0 without a gap: with DOOR0, DOOR1 and DOOR3 only the first two are read.
void TTileSet::ReadTileExtras(TTileSetTile& tile, int32_t index, bool withSounds) {
    for (int32_t n = 0;; ++n) {
        auto* door = new TTileDoor();
        // The object is created before it is known whether its section exists, so the one that
        // fails to read is deleted; the others pass to the tile.
        if (!door->Read(*this, Numbered("TILE", index, "DOOR", n))) {
            delete door;
            break;
        }
        tile.m_lDoors.push_back(door);
    }
    if (!withSounds) return;
    for (int32_t n = 0;; ++n) {
        auto* sound = new TTileSound();
        if (!sound->Read(*this, Numbered("TILE", index, "SOUND", n))) {
            delete sound;
            break;
        }
        tile.m_lSounds.push_back(sound);
    }
}

// Fills names, tiles with doors, and groups. Rules, sounds and tile configurations are not read in
// this layout, so those stay as they were before the call.
void TTileSet::ReadOlderLayout() {
    ShowAppMessageBoxHidePreview(GetTlkString(kOlderLayoutText).Text(), GetTlkString(kOlderLayoutCaption).Text(),
                                 plat::ui::MB_ICONWARNING);
    // Serves as the default of the lookups below, so the first missing or empty key ends the list,
    // as does a written "***".
    const CExoString end("***");
    // Codes are 16-bit: no list grows past what they can name.
    constexpr int32_t kMaxTypes = std::numeric_limits<int16_t>::max();
    for (int32_t i = 0; i < kMaxTypes; ++i) {
        const CExoString name = GetString("TERRAIN TYPES", Numbered("Terrain", i).Text(), end);
        if (name == end) break;
        auto* type = new TTileSetTerrainType();
        // This layout has just a name for each type, so no StrRef is read.
        type->SetName(name);
        m_lTerrainTypes.push_back(type);
    }
    for (int32_t i = 0; i < kMaxTypes; ++i) {
        const CExoString name = GetString("CROSSER TYPES", Numbered("Crosser", i).Text(), end);
        if (name == end) break;
        auto* type = new TTileSetTerrainType();
        type->SetName(name);
        m_lCrosserTypes.push_back(type);
    }
    const int32_t tiles = ReadCount("TILES", "Count", 0, "tile", "TILE");
    for (int32_t k = 0; k < tiles; ++k) {
        auto* tile = new TTileSetTile();
        tile->m_nTileId = k;
        tile->Read(*this, Numbered("TILE", k));
        ReadTileExtras(*tile, k, false);
        m_lTiles.push_back(tile);
    }
    // Tiles must be in m_lTiles by now, since each group turns its cell numbers into pointers to
    // them.
    const int32_t groups = ReadCount("GROUPS", "Count", 0, "group", "GROUP");
    for (int32_t k = 0; k < groups; ++k) {
        auto* group = new TTileGroup();
        group->Read(*this, Numbered("GROUP", k));
        m_lGroups.push_back(group);
    }
}

void TTileSet::ReadCurrentLayout() {
    // The default is of no effect here, because Read chooses this layout only when the count is
    // present and not -1.
    const int32_t terrains = ReadCount("TERRAIN TYPES", "Count", -1, "terrain", "TERRAIN");
    for (int32_t i = 0; i < terrains; ++i) {
        auto* type = new TTileSetTerrainType();
        type->Read(*this, Numbered("TERRAIN", i));
        m_lTerrainTypes.push_back(type);
    }
    const int32_t crossers = ReadCount("CROSSER TYPES", "Count", 0, "crosser", "CROSSER");
    for (int32_t i = 0; i < crossers; ++i) {
        auto* type = new TTileSetTerrainType();
        type->Read(*this, Numbered("CROSSER", i));
        m_lCrosserTypes.push_back(type);
    }
    // Fixes the size of both rule tables: 3 terrains give 4 * 3 * 3 = 36 possible entries, one for
    // each pair of terrains and pair of height flags. Terrains added later would not fit the index
    // arithmetic.
    const int32_t terrainCount = static_cast<int32_t>(m_lTerrainTypes.size());
    delete m_pPrimaryRules;
    m_pPrimaryRules = new TTileSetRule(terrainCount);
    const int32_t primary = ReadCount("PRIMARY RULES", "Count", 0, "primary rule", "PRIMARY RULE");
    for (int32_t i = 0; i < primary; ++i) m_pPrimaryRules->Read(*this, Numbered("PRIMARY RULE", i));
    // The table from the constructor or Clear was made for zero terrains and would ignore every
    // entry, so it is replaced.
    delete m_pSecondaryRules;
    m_pSecondaryRules = new TTileSetRule(terrainCount);
    const int32_t secondary = ReadCount("SECONDARY RULES", "Count", 0, "secondary rule", "SECONDARY RULE");
    for (int32_t i = 0; i < secondary; ++i) m_pSecondaryRules->Read(*this, Numbered("SECONDARY RULE", i));
    const int32_t tiles = ReadCount("TILES", "Count", 0, "tile", "TILE");
    for (int32_t i = 0; i < tiles; ++i) {
        auto* tile = new TTileSetTile();
        // The id equals the tile's position in m_lTiles when the list starts empty, and is also
        // the number in its section name.
        tile->m_nTileId = i;
        tile->Read(*this, Numbered("TILE", i));
        m_lTiles.push_back(tile);
        ReadTileExtras(*tile, i, true);
    }
    const int32_t groups = ReadCount("GROUPS", "Count", 0, "group", "GROUP");
    for (int32_t i = 0; i < groups; ++i) {
        auto* group = new TTileGroup();
        group->Read(*this, Numbered("GROUP", i));
        m_lGroups.push_back(group);
    }
    // Has to wait until the groups are read, because m_pGroup is set there. Tiles in a group are
    // left out, as they are in FindCandidates, so a configuration is listed only if a single tile
    // can show it.
    for (const TTileSetTile* tile : m_lTiles)
        if (tile->m_pGroup == nullptr) AddTileConfiguration(GetTileDescriptor(*tile));
}
