// Code generation: the tree walk, error reports and the compile-time stack model (type
// stack, variable stack, structure sizes).
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "compiler/scriptcompiler_internal.h"

namespace {

// The RSADD mnemonic of a KCS slot type.
void RsaddMnemonic(uint8_t kcsType, char* text, size_t size) {
    switch (kcsType) {
    case 0x03: std::snprintf(text, size, "RSADDI"); break;
    case 0x04: std::snprintf(text, size, "RSADDF"); break;
    case 0x05: std::snprintf(text, size, "RSADDS"); break;
    case 0x06: std::snprintf(text, size, "RSADDO"); break;
    default: std::snprintf(text, size, "RSADDP%1d", kcsType - 0x10); break;
    }
}

}  // namespace

int32_t CScriptCompilerInternal::ReportNodeError(int32_t code, const CScriptParseTreeNode* node,
                                                 std::string_view name) {
    std::string file = m_includeStack[0].name;
    int32_t line = 0;
    if (node != nullptr) {
        if (node->fileIndex >= 0 && node->fileIndex < static_cast<int32_t>(m_fileNames.size())) {
            file = m_fileNames[static_cast<size_t>(node->fileIndex)];
        }
        line = node->line;
    }
    std::string message = FetchMessage(code);
    if (!name.empty()) {
        message += " (" + std::string(name) + ")";
    }
    FormatErrorText(code, file, line, message);
    return kScriptErrorAlreadyReported;
}

int32_t CScriptCompilerInternal::GetIdentifierIndex(const std::string& name) const {
    const int32_t slot = FindIdentifier(name);
    if (slot < 0) {
        return kScriptErrorUndefinedName;
    }
    return m_hash[static_cast<size_t>(slot)].index;
}

int32_t CScriptCompilerInternal::FindStructure(std::string_view name) const {
    // Defined structures have distinct names, so the last one found is the first match too. The
    // first, "vector", is asked for most and checked before the last one found.
    if (m_structureCount > 0 && m_structures[0].name == name) {
        return 0;
    }
    if (m_lastStructure >= 0 && m_lastStructure < m_structureCount &&
        m_structures[static_cast<size_t>(m_lastStructure)].name == name) {
        return m_lastStructure;
    }
    for (int32_t i = 0; i < m_structureCount; ++i) {
        if (m_structures[static_cast<size_t>(i)].name == name) {
            m_lastStructure = i;
            return i;
        }
    }
    return -1;
}

int32_t CScriptCompilerInternal::GetStructureSize(std::string_view name) const {
    const int32_t index = FindStructure(name);
    return index < 0 ? 0 : m_structures[static_cast<size_t>(index)].size;
}

int32_t CScriptCompilerInternal::FindStructureField(std::string_view structureName, std::string_view fieldName) const {
    const int32_t index = FindStructure(structureName);
    if (index < 0) {
        return -611;
    }
    const CScriptCompilerStructureEntry& structure = m_structures[static_cast<size_t>(index)];
    for (int32_t field = structure.firstField; field <= structure.lastField; ++field) {
        if (m_structureFields[static_cast<size_t>(field)].name == fieldName) {
            return field;
        }
    }
    return -614;
}

int32_t CScriptCompilerInternal::StructureSlotCount(int32_t type, std::string_view structureName) const {
    return type == kTypeStructure ? GetStructureSize(structureName) / 4 : 0;
}

void CScriptCompilerInternal::GrowTypeStack() {
    m_typeStack.resize(m_typeStack.empty() ? 1024 : m_typeStack.size() * 2);
}

void CScriptCompilerInternal::ReserveStructureSpace(int32_t structureIndex, bool emit) {
    // Nested structures are expanded in place; their depth is bounded by the table's size.
    const CScriptCompilerStructureEntry& structure = m_structures[static_cast<size_t>(structureIndex)];
    for (int32_t field = structure.firstField; field <= structure.lastField; ++field) {
        const CScriptCompilerStructureFieldEntry& entry = m_structureFields[static_cast<size_t>(field)];
        if (entry.type == kTypeStructure) {
            const int32_t nested = FindStructure(entry.structureName);
            if (nested >= 0) {
                ReserveStructureSpace(nested, emit);
            }
        } else {
            ReserveStackSpace(entry.type, entry.structureName, emit);
        }
    }
}

int32_t CScriptCompilerInternal::ReserveStackSpaceSlow(int32_t type, std::string_view structureName, bool emit) {
    const uint8_t slot = ScalarSlotType(type);
    if (slot != 0) {
        PushTypeSlot(slot);
        if (emit) {
            // The mnemonic is shown only in a listing.
            char mnemonic[16] = "";
            if (m_textOutput) {
                RsaddMnemonic(slot, mnemonic, sizeof(mnemonic));
            }
            EmitSimple(0x02, slot, mnemonic);
        }
        return 1;
    }
    if (type == kTypeStructure) {
        const int32_t index = FindStructure(structureName);
        if (index >= 0) {
            ReserveStructureSpace(index, emit);
            return m_structures[static_cast<size_t>(index)].size / 4;
        }
    }
    return 0;
}

CScriptNodeText CScriptCompilerInternal::StructureText(const std::string& name) {
    return name == "vector" ? m_vectorText : m_nodePool.MakeText(name);
}

void CScriptVariableNames::Clear() {
    if (m_count != 0) {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_count = 0;
        NewGeneration();
    }
}

void CScriptVariableNames::NewGeneration() {
    if (++m_generation == 0) {
        m_recent.fill(Recent{});
        m_generation = 1;
    }
}

CScriptVariableNames::Recent* CScriptVariableNames::RecentOf(std::string_view name, uint64_t* first, uint64_t* last) {
    if (name.size() - 1 >= 16) {
        return nullptr;
    }
    ScriptTextWords(name.data(), name.size(), first, last);
    const uint64_t mixed = (*first ^ std::rotl(*last, 29) ^ name.size()) * 0x9E3779B97F4A7C15ull;
    Recent* recent = &m_recent[static_cast<size_t>(mixed >> 58)];
    if (recent->generation == m_generation && recent->first == *first && recent->last == *last &&
        recent->length == name.size()) {
        return recent;
    }
    recent->generation = 0;  // to be made again by the caller
    return recent;
}

void CScriptVariableNames::Remember(Recent* recent, uint64_t first, uint64_t last, std::string_view name,
                                    const Slot& slot) {
    if (recent != nullptr) {
        *recent = Recent{first, last, static_cast<uint32_t>(name.size()), m_generation,
                         static_cast<uint32_t>(&slot - m_slots.data())};
    }
}

uint32_t CScriptVariableNames::Hash(std::string_view name) {
    // Eight characters at a time: names are short.
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t hash = name.size() * kMultiplier;
    const char* at = name.data();
    size_t rest = name.size();
    for (; rest >= 8; at += 8, rest -= 8) {
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        hash = (hash ^ word) * kMultiplier;
    }
    if (rest != 0) {
        uint64_t word = 0;
        for (size_t i = 0; i < rest; ++i) {
            word |= static_cast<uint64_t>(static_cast<uint8_t>(at[i])) << (8 * i);
        }
        hash = (hash ^ word) * kMultiplier;
    }
    return static_cast<uint32_t>(hash >> 32);
}

CScriptVariableNames::Slot& CScriptVariableNames::Probe(std::string_view name, uint32_t hash) {
    // Texts of one compile are mostly shared, so an equal name is often the same characters.
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    for (;;) {
        Slot& slot = m_slots[at];
        if (slot.chars == nullptr ||
            (slot.hash == hash && slot.length == name.size() &&
             (slot.chars == name.data() || ScriptTextsEqual(slot.chars, name.data(), name.size())))) {
            return slot;
        }
        at = (at + 1) & mask;
    }
}

void CScriptVariableNames::Grow() {
    std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
    old.swap(m_slots);
    NewGeneration();
    for (const Slot& slot : old) {
        if (slot.chars != nullptr) {
            Probe(std::string_view(slot.chars, slot.length), slot.hash) = slot;
        }
    }
}

int32_t* CScriptVariableNames::Find(std::string_view name) {
    if (m_count == 0) {
        return nullptr;
    }
    uint64_t first = 0, last = 0;
    Recent* recent = RecentOf(name, &first, &last);
    if (recent != nullptr && recent->generation != 0) {
        return &m_slots[recent->slot].value;
    }
    Slot& slot = Probe(name, Hash(name));
    if (slot.chars == nullptr) {
        return nullptr;
    }
    Remember(recent, first, last, name, slot);
    return &slot.value;
}

int32_t& CScriptVariableNames::Add(std::string_view name, int32_t value, bool* added) {
    if ((m_count + 1) * 2 > m_slots.size()) {
        Grow();
    }
    uint64_t first = 0, last = 0;
    Recent* recent = RecentOf(name, &first, &last);
    if (recent != nullptr && recent->generation != 0) {
        *added = false;
        return m_slots[recent->slot].value;
    }
    const uint32_t hash = Hash(name);
    Slot& slot = Probe(name, hash);
    *added = slot.chars == nullptr;
    if (*added) {
        // A name's characters are never null, even for the empty name.
        slot = {name.data() != nullptr ? name.data() : "", static_cast<uint32_t>(name.size()), hash, value};
        ++m_count;
    }
    Remember(recent, first, last, name, slot);
    return slot.value;
}

int32_t CScriptCompilerInternal::FindVariable(std::string_view name) const {
    const int32_t* found = const_cast<CScriptVariableNames&>(m_variablesByName).Find(name);
    return found == nullptr ? -1 : *found;
}

int32_t CScriptCompilerInternal::DeclareVariable(CScriptNodeText name, int32_t type, CScriptNodeText structureName,
                                                 int32_t offset) {
    const int32_t index = static_cast<int32_t>(m_variables.size());
    CScriptCompilerVarStackEntry& entry = m_variables.emplace_back();
    entry.name = name;
    entry.type = type;
    entry.scope = m_scopeDepth;
    entry.offset = offset;
    entry.structureName = structureName;
    // The first entry of a name gives the map its key, which stays valid as long as the entry's
    // text; a later entry of the same name hides it until popped.
    bool added = false;
    int32_t& latest = m_variablesByName.Add(name.view(), index, &added);
    if (!added) {
        entry.shadowed = latest;
        latest = index;
    }
    return index;
}

void CScriptCompilerInternal::PopVariable() {
    const CScriptCompilerVarStackEntry& top = m_variables.back();
    if (int32_t* latest = m_variablesByName.Find(top.name.view())) {
        *latest = top.shadowed;
    }
    m_variables.pop_back();
}

bool CScriptCompilerInternal::IsGlobalSeenFromFunction(int32_t offset) const {
    return offset < m_globalsSize && !m_inGlobalSection;
}

int32_t CScriptCompilerInternal::GenerateCode(CScriptParseTreeNode* root) {
    // Pre-, in- and post-visit in depth-first order. A node waits on a heap stack only while one
    // of its subtrees is walked, so that no tree is too deep for the native stack; the stack's
    // room is kept for later compiles. Nothing the visits do touches the walk's stack, so its
    // start and room are held here.
    if (root == nullptr) {
        return 0;
    }
    std::vector<WalkFrame>& frames = m_walkFrames;
    WalkFrame* stack = frames.data();
    size_t room = frames.size();
    size_t depth = 0;
    auto wait = [&](CScriptParseTreeNode* node, int32_t stage) {
        if (depth == room) [[unlikely]] {
            frames.resize(frames.empty() ? 1024 : depth * 2);
            stack = frames.data();
            room = frames.size();
        }
        stack[depth++] = {node, stage};
    };
    // Which visits of each kind do anything: bit 0 the pre-visit, bit 1 the in-visit, bit 2 the
    // post-visit.
    static const std::array<uint8_t, 128> kVisits = [] {
        std::array<uint8_t, 128> visits{};
        for (int32_t kind = 0; kind < 128; ++kind) {
            visits[static_cast<size_t>(kind)] =
                static_cast<uint8_t>((HasPreVisit(kind) ? 1 : 0) | (HasInVisit(kind) ? 2 : 0) | (HasPostVisit(kind) ? 4 : 0));
        }
        return visits;
    }();
    const auto visits = [](const CScriptParseTreeNode* node) {
        return kVisits[static_cast<uint8_t>(node->kind) & 127u];
    };
    CScriptParseTreeNode* node = root;
    for (;;) {
        // A node reached for the first time.
        const uint8_t nodeVisits = visits(node);
        int32_t result = (nodeVisits & 1) != 0 ? PreVisitNode(node) : 0;
        if (result < 0) {
            return result;
        }
        if (result == 0) {
            if (CScriptParseTreeNode* left = node->left; left != nullptr) {
                wait(node, 1);
                node = left;
                continue;
            }
            result = (nodeVisits & 2) != 0 ? InVisitNode(node) : 0;
            if (result < 0) {
                return result;
            }
            if (CScriptParseTreeNode* right = node->right; right != nullptr) {
                wait(node, 2);
                node = right;
                continue;
            }
            result = (nodeVisits & 4) != 0 ? PostVisitNode(node) : 0;
            if (result < 0) {
                return result;
            }
        }
        // Back up to the nearest node whose right subtree is still to be walked.
        CScriptParseTreeNode* next = nullptr;
        while (next == nullptr) {
            if (depth == 0) {
                return 0;
            }
            const WalkFrame frame = stack[--depth];
            const uint8_t frameVisits = visits(frame.node);
            if (frame.stage == 1) {
                result = (frameVisits & 2) != 0 ? InVisitNode(frame.node) : 0;
                if (result < 0) {
                    return result;
                }
                if (CScriptParseTreeNode* right = frame.node->right; right != nullptr) {
                    // The frame just taken is the room for this one.
                    stack[depth++] = {frame.node, 2};
                    next = right;
                    continue;
                }
            }
            result = (frameVisits & 4) != 0 ? PostVisitNode(frame.node) : 0;
            if (result < 0) {
                return result;
            }
        }
        node = next;
    }
}
