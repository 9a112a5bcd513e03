// The identifier hash over keywords, identifier entries and engine structure type names.
#include <cstring>

#include "compiler/scriptcompiler_internal.h"

namespace {

// The position in the array below becomes the index in m_keywords and in the hash slot. The ten
// ENGINE_STRUCTURE_ names share one token, so the token alone does not tell which of them was
// read.
struct KeywordDefinition {
    const char* name;
    int32_t token;
};

// Read column by column from the keyword table; the order fixes their indices.
constexpr KeywordDefinition kKeywords[] = {
    {"if", kTokenIf}, {"do", kTokenDo}, {"else", kTokenElse}, {"int", kTokenInt},
    {"float", kTokenFloatKeyword}, {"string", kTokenStringKeyword}, {"object", kTokenObject},
    {"return", kTokenReturn}, {"while", kTokenWhile}, {"for", kTokenFor},
    {"void", kTokenVoid}, {"case", kTokenCase}, {"break", kTokenBreak}, {"struct", kTokenStruct},
    {"action", kTokenAction}, {"switch", kTokenSwitch}, {"default", kTokenDefault},
    {"#include", kTokenInclude}, {"continue", kTokenContinue},
    {"vector", kTokenVector}, {"const", kTokenConst}, {"#define", kTokenDefine},
    {"OBJECT_SELF", kTokenObjectSelf}, {"OBJECT_INVALID", kTokenObjectInvalid},
    {"ENGINE_NUM_STRUCTURES", kTokenEngineNumStructures},
    {"ENGINE_STRUCTURE_0", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_1", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_2", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_3", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_4", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_5", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_6", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_7", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_8", kTokenEngineStructureDefinition},
    {"ENGINE_STRUCTURE_9", kTokenEngineStructureDefinition},
};
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 35);

// The first slot can be any of 0 to 32767, so the table needs at least 32768 slots. Later probes
// are masked to 0 to 16383.
constexpr uint32_t kFirstSlotMask = 0x7FFF;
constexpr uint32_t kProbeMask = 0x3FFF;

}  // namespace

uint32_t CScriptCompilerInternal::HashText(const char* text, size_t length) const {
    // Bytes are read as unsigned so that characters above 127 index seeds 128 to 255 instead of
    // going negative.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    uint32_t hash = 0;
    size_t i = 0;
    // Four characters a step: the same chain, with each step's addend known beforehand.
    for (; i + 4 <= length; i += 4) {
        // Both loops must give the character at position i the addend i + 512. For six characters
        // this loop uses 512 to 515 and the one below uses 516 and 517. Sums wrap at 32 bits, and
        // an empty text hashes to 0.
        const uint32_t addend = static_cast<uint32_t>(i) + 512u;
        hash = (m_hashSeeds[bytes[i]] ^ hash) + addend;
        hash = (m_hashSeeds[bytes[i + 1]] ^ hash) + addend + 1u;
        hash = (m_hashSeeds[bytes[i + 2]] ^ hash) + addend + 2u;
        hash = (m_hashSeeds[bytes[i + 3]] ^ hash) + addend + 3u;
    }
    for (; i < length; ++i) {
        hash = (m_hashSeeds[bytes[i]] ^ hash) + static_cast<uint32_t>(i) + 512u;
    }
    return hash;
}

// Slots tried for a hash, in order: the first slot anywhere in the table, then on through
// the lower 16384 slots until the one before the first (wrapped) is reached.
template <typename Visit>
static void ProbeSlots(uint32_t hash, Visit visit) {
    const uint32_t first = hash & kFirstSlotMask;
    // With first at 20000, stop is 19999 masked, 3615. The probe visits 20000, then 3617 up to
    // 16383, then 0 up to 3614. With first at 0 the subtraction wraps and stop is 16383.
    const uint32_t stop = (first - 1) & kProbeMask;
    uint32_t slot = first;
    for (int32_t tries = 0; tries < 16384; ++tries) {
        // The visitor ends the walk by returning true. If it never does, its caller keeps the
        // result it set beforehand, so that default must stand for failure.
        if (visit(slot)) {
            return;
        }
        slot = (slot + 1) & kProbeMask;
        if (slot == stop) {
            return;
        }
    }
}

int32_t CScriptCompilerInternal::LookUpAndRemember(size_t at, uint64_t first, uint64_t last, const char* text,
                                                   size_t length) const {
    const int32_t slot = ProbeIdentifier(text, length);
    // A failed search is remembered too, with the error code in place of the slot. That is why
    // adding a name must drop the entry for that name, as AddToHash does.
    m_identifierLookups[at] = IdentifierLookup{first, last, static_cast<uint32_t>(length), m_hashGeneration, slot};
    return slot;
}

const std::string* CScriptCompilerInternal::HashedName(int32_t kind, int32_t index) const {
    // The index is not checked against its table, so it must come from a live slot or a filled
    // entry. The pointer leads into that table and may dangle once the table grows.
    switch (kind) {
    case kHashIdentifier: return &m_identifiers[static_cast<size_t>(index)].name;
    case kHashKeyword: return &m_keywords[static_cast<size_t>(index)].name;
    case kHashEngineStructure: return &m_engineStructureNames[index];
    default: return nullptr;
    }
}

int32_t CScriptCompilerInternal::ProbeIdentifier(const char* text, size_t length) const {
    const uint32_t hash = HashText(text, length);
    int32_t found = kScriptErrorUndefinedName;
    ProbeSlots(hash, [&](uint32_t slot) {
        const CScriptCompilerHashSlot& entry = m_hash[slot];
        // An empty slot proves the name absent, because AddToHash would have used it. This holds
        // only while removal leaves a marker instead of emptying the slot.
        if (entry.kind == kHashEmpty) {
            return true;
        }
        // Comparing the full hash first spares a text comparison for names that merely share a
        // path.
        if (entry.kind == kHashDeleted || entry.hash != hash) {
            return false;
        }
        // Only the whole name matches, whatever the slot kind.
        const std::string* name = HashedName(entry.kind, entry.index);
        if (name != nullptr && name->size() == length && ScriptTextsEqual(name->data(), text, length)) {
            // The result is the slot number, not the index of the entry; kind and index are then
            // read from that slot.
            found = static_cast<int32_t>(slot);
            return true;
        }
        return false;
    });
    return found;
}

int32_t CScriptCompilerInternal::AddToHash(int32_t kind, int32_t index, uint32_t hash) {
    // A new slot changes the lookup of its own name only: the slots it passes over keep theirs
    // (no slot becomes empty again).
    const std::string* added = HashedName(kind, index);
    if (added != nullptr && !added->empty() && added->size() <= 16) {
        uint64_t first, last;
        ScriptTextWords(added->data(), added->size(), &first, &last);
        // Generation 0 marks the remembered lookup as stale, which works as long as the current
        // generation is never 0. Names that are empty or longer than 16 characters take the
        // broader ChangeHash instead.
        m_identifierLookups[LookupIndex(first, last, added->size())].generation = 0;
    } else {
        ChangeHash();
    }
    int32_t result = kScriptErrorTableFull;
    ProbeSlots(hash, [&](uint32_t slot) {
        CScriptCompilerHashSlot& entry = m_hash[slot];
        // The first free or deleted slot is taken without looking for the same name further on. If
        // a name is entered twice, a lookup finds whichever slot comes first on the path.
        if (entry.kind == kHashEmpty || entry.kind == kHashDeleted) {
            entry.hash = hash;
            entry.kind = static_cast<uint8_t>(kind);
            entry.index = static_cast<uint16_t>(index);
            result = 0;
            return true;
        }
        return false;
    });
    return result;
}

int32_t CScriptCompilerInternal::RemoveFromHash(int32_t kind, int32_t index, uint32_t hash) {
    ChangeHash();
    ProbeSlots(hash, [&](uint32_t slot) {
        CScriptCompilerHashSlot& entry = m_hash[slot];
        if (entry.kind == kHashEmpty) {
            return true;
        }
        // The entry is matched by kind and index, not by name, and the walk starts from the hash
        // passed in. That must be the hash it was added with, or another path is searched. An
        // entry that is not found changes nothing, and 0 is still returned.
        if (entry.kind == kind && entry.index == index) {
            // A marker, not an empty slot, so later entries on this path stay reachable.
            entry.kind = kHashDeleted;
            return true;
        }
        return false;
    });
    return 0;
}

void CScriptCompilerInternal::SetHashSeeds(const std::array<uint32_t, 256>& seeds) {
    // The slots depend on the seeds: take every name out, then enter it again.
    decltype(m_hash) old(m_hash.get_allocator());
    old.swap(m_hash);
    ChangeHash();
    // The seeds must be in place before the loops below, because HashString is used there for
    // every name. Each stored hash is renewed as well, since removal later starts its walk from
    // it.
    m_hashSeeds = seeds;
    m_hash.assign(kHashSlotCount, CScriptCompilerHashSlot{});
    for (size_t i = 0; i < m_keywords.size(); ++i) {
        m_keywords[i].hash = HashString(m_keywords[i].name);
        AddToHash(kHashKeyword, static_cast<int32_t>(i), m_keywords[i].hash);
    }
    for (int32_t d = 0; d < kEngineStructureSlots; ++d) {
        if (m_engineStructureDefined[d]) {
            m_engineStructureHashes[d] = HashString(m_engineStructureNames[d]);
            AddToHash(kHashEngineStructure, d, m_engineStructureHashes[d]);
        }
    }
    for (int32_t i = 0; i < m_identifierCount; ++i) {
        m_identifiers[i].hash = HashString(m_identifiers[i].name);
        AddToHash(kHashIdentifier, i, m_identifiers[i].hash);
    }
}

void CScriptCompilerInternal::BuildKeywordTable() {
    // A second call leaves the table as it is, so the keywords are not hashed twice.
    if (!m_keywords.empty()) {
        return;
    }
    m_keywords.reserve(35);
    for (const KeywordDefinition& keyword : kKeywords) {
        CScriptCompilerKeyWordEntry entry;
        entry.name = keyword.name;
        entry.nameLength = static_cast<int32_t>(entry.name.size());
        entry.hash = HashString(entry.name);
        entry.token = keyword.token;
        m_keywords.push_back(entry);
        AddToHash(kHashKeyword, static_cast<int32_t>(m_keywords.size() - 1), entry.hash);
    }
}

void CScriptCompilerInternal::RemoveKeywordsFromHash() {
    // Only the slots are given up. The keywords stay in m_keywords with their hashes, so a later
    // BuildKeywordTable returns at once.
    for (int32_t i = static_cast<int32_t>(m_keywords.size()) - 1; i >= 0; --i) {
        RemoveFromHash(kHashKeyword, i, m_keywords[i].hash);
    }
}

void CScriptCompilerIdListEntry::Clear() {
    *this = CScriptCompilerIdListEntry{};
}

void CScriptCompilerInternal::DeleteScriptIdentifiers() {
    // Identifiers below m_specificationCount stay. With 10 identifiers and a count of 7, entries
    // 9, 8 and 7 go and 7 remain. The slot is removed before Clear, which wipes the hash needed to
    // find it.
    for (int32_t i = m_identifierCount - 1; i >= m_specificationCount; --i) {
        RemoveFromHash(kHashIdentifier, i, m_identifiers[i].hash);
        m_identifiers[i].Clear();
    }
    // The count is only ever lowered here. The cleared entries stay in the vector, ready for
    // IdentifierSlot to hand out again.
    if (m_identifierCount > m_specificationCount) {
        m_identifierCount = m_specificationCount;
    }
}

void CScriptCompilerInternal::ResetStructureTables() {
    if (m_structures.empty()) {
        m_structures.resize(256);
        // Fields grow as structures are defined (at most kMaxStructureFields); "vector" has three.
        m_structureFields.resize(16);
    }
    // Only the entries in use are cleared, going by the old counts, so the counts must not be
    // reset until the end.
    for (int32_t i = 0; i < m_structureCount; ++i) {
        m_structures[i] = CScriptCompilerStructureEntry{};
    }
    for (int32_t i = 0; i < m_structureFieldCount; ++i) {
        m_structureFields[i] = CScriptCompilerStructureFieldEntry{};
    }
    m_structures[0].name = "vector";
    m_structures[0].firstField = 0;
    // The last field is inclusive: fields 0 to 2 are x, y and z at offsets 0, 4 and 8, which makes
    // the size 12.
    m_structures[0].lastField = 2;
    m_structures[0].size = 12;
    const char* fieldNames[3] = {"x", "y", "z"};
    for (int32_t i = 0; i < 3; ++i) {
        m_structureFields[i].type = kParamFloat;
        m_structureFields[i].name = fieldNames[i];
        m_structureFields[i].offset = 4 * i;
    }
    // The vector structure always holds index 0 and the first three fields, so the next structure
    // starts at index 1 and field 3.
    m_structureCount = 1;
    m_structureFieldCount = 3;
}

int32_t CScriptCompilerInternal::GrowParameters(CScriptCompilerIdListEntry& entry) {
    // Capacity goes 4, 8, 16 and so on. A step that would pass kMaxParameters fails before
    // anything in the entry has changed.
    const int32_t capacity = entry.parameterCapacity == 0 ? 4 : entry.parameterCapacity * 2;
    if (capacity > kMaxParameters) {
        return kScriptErrorTooManyParameters;
    }
    entry.parameterCapacity = capacity;
    const size_t size = static_cast<size_t>(capacity);
    // The parallel arrays are resized together, because one parameter index is used in all of
    // them.
    entry.parameterTypes.resize(size, 0);
    entry.parameterStructureNames.resize(size);
    entry.hasDefault.resize(size, 0);
    entry.intDefaults.resize(size, 0);
    entry.floatDefaults.resize(size, 0.0f);
    entry.stringDefaults.resize(size);
    entry.objectDefaults.resize(size, kObjectDefaultUnset);
    entry.vectorDefaults.resize(size, {0.0f, 0.0f, 0.0f});
    return 0;
}

// Appends an empty parameter slot, growing the arrays when full; 0 or -4835.
int32_t CScriptCompilerInternal::AppendParameter(CScriptCompilerIdListEntry& entry) {
    // With four parameters and a capacity of 4, the fifth call grows the arrays to 8 and then
    // fills index 4. On failure the count is unchanged.
    if (entry.parameterCount >= entry.parameterCapacity) {
        const int32_t result = GrowParameters(entry);
        if (result < 0) {
            return result;
        }
    }
    const size_t i = static_cast<size_t>(entry.parameterCount);
    // Growing gives default values only to the slots it adds, so a slot from an earlier growth is
    // reset here before use.
    entry.parameterTypes[i] = 0;
    entry.parameterStructureNames[i].clear();
    entry.hasDefault[i] = 0;
    entry.intDefaults[i] = 0;
    entry.floatDefaults[i] = 0.0f;
    entry.stringDefaults[i].clear();
    entry.objectDefaults[i] = kObjectDefaultUnset;
    entry.vectorDefaults[i] = {0.0f, 0.0f, 0.0f};
    ++entry.parameterCount;
    return 0;
}

int32_t ParseScriptInteger(const char* text, size_t length) {
    size_t i = 0;
    bool negative = false;
    if (length > 0 && text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Unsigned arithmetic makes overflow wrap instead of being undefined: 4294967295 gives -1.
    // Reading stops at the first character that is not a digit, and an empty text or a lone "-"
    // gives 0.
    uint32_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    if (negative) {
        // Negating in unsigned form also covers the lowest value: -2147483648 comes out exact,
        // though its positive counterpart does not fit in int32_t.
        value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

int32_t ParseScriptHexInteger(const char* text, size_t length) {
    uint32_t value = 0;
    // The first two characters are skipped as the prefix without being checked. 0xFF gives 15 * 16
    // + 15 = 255, and 0xFFFFFFFF gives -1. Beyond eight digits only the low 32 bits remain.
    for (size_t i = 2; i < length; ++i) {
        const char c = text[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            break;
        }
        value = value * 16u + digit;
    }
    return static_cast<int32_t>(value);
}

float ParseScriptFloat(const char* text, size_t length) {
    size_t i = 0;
    bool negative = false;
    if (length > 0 && text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Digits are added up in single precision, so rounding builds up and the last bits can differ
    // from a library conversion. Another method could change the constants scripts get.
    float value = 0.0f;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10.0f + static_cast<float>(text[i] - '0');
    }
    if (i < length && text[i] == '.') {
        // For 2.75 the value goes from 2 to about 2.7 with scale 0.1, then to about 2.75 with
        // scale 0.01. There is no exponent form: 1e5 stops at the "e" and gives 1.
        float scale = 0.1f;
        for (++i; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
            value = value + static_cast<float>(text[i] - '0') * scale;
            scale = scale * 0.1f;
        }
    }
    return negative ? -value : value;
}

CScriptCompilerIdListEntry& CScriptCompilerInternal::IdentifierSlot(int32_t index) {
    // The index must not be negative. Growing can move the entries, so references from earlier
    // calls may no longer be valid. The identifier count is left to the caller.
    if (static_cast<size_t>(index) >= m_identifiers.size()) {
        m_identifiers.resize(static_cast<size_t>(index) + 1);
    }
    return m_identifiers[static_cast<size_t>(index)];
}
