// Layout, linking and output: the code buffer's start, the loader, labels and references,
// dropping unreachable functions, filling operands and writing the KCS file.
//
// Code generation starts in RunBackEnd with the program list of a successful parse
// (see scriptparsetree_internal.h for its shape) and the global-variable section in
// m_globalSection. Whatever it does, it ends with EndCompile, which frees the trees and
// removes the script's identifiers so the next compile starts from the specification's.
#include <algorithm>
#include <cstring>

#include "compiler/scriptcompiler_internal.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "plat/sys/changedwrite.h"
#include "plat/sys/file.h"

namespace {

constexpr uint16_t kResourceTypeCode = 2010;
constexpr size_t kRecordStep = 8192;

struct LabelKey {
    int32_t kind, id, secondId;
};

// The first label of each key, in an open-addressed table of label indices (the keys are the
// labels' own), of a power-of-two size at least 4/3 of the labels' count.
class FirstLabelTable {
public:
    FirstLabelTable(const CScriptRecordList<ScriptLabel>& labels, CScriptPagePool* pool)
        : m_labels(labels), m_slots(CScriptPageAllocator<int32_t>(pool)) {
        size_t size = 16;
        m_shift = 60;
        while (size * 3 < labels.size() * 4) {
            size *= 2;
            --m_shift;
        }
        m_slots.assign(size, -1);
        for (size_t i = 0; i < labels.size(); ++i) {
            const ScriptLabel& label = labels[i];
            int32_t& slot = Find(LabelKey{label.kind, label.id, label.secondId});
            if (slot < 0) {
                slot = static_cast<int32_t>(i);  // keeps the label already stored for the key
            }
        }
    }
    int32_t Get(const LabelKey& key) const { return const_cast<FirstLabelTable*>(this)->Find(key); }

private:
    int32_t& Find(const LabelKey& key) {
        const uint64_t packed = (static_cast<uint64_t>(static_cast<uint32_t>(key.id)) << 32) ^
                                static_cast<uint32_t>(key.secondId) ^ (static_cast<uint64_t>(key.kind) << 27);
        const size_t mask = m_slots.size() - 1;
        size_t at = static_cast<size_t>((packed * 0x9E3779B97F4A7C15ull) >> m_shift);
        while (m_slots[at] >= 0) {
            const ScriptLabel& label = m_labels[static_cast<size_t>(m_slots[at])];
            if (label.kind == key.kind && label.id == key.id && label.secondId == key.secondId) {
                break;
            }
            at = (at + 1) & mask;
        }
        return m_slots[at];
    }
    const CScriptRecordList<ScriptLabel>& m_labels;
    std::vector<int32_t, CScriptPageAllocator<int32_t>> m_slots;
    int m_shift;  // 64 - log2(size)
};

std::string EntryFunctionName(int32_t conditional) { return conditional ? "StartingConditional" : "main"; }

}  // namespace

void CScriptCompilerInternal::BeginCode() {
    // Room for the code a tree of this size usually gives, so that the buffer seldom grows: room
    // that is not written is never touched.
    const size_t nodes = m_nodePool.NodesThisCompile();
    const size_t expected = std::min(nodes * (m_textOutput ? 32 : 4), size_t{64} << 20);
    const size_t codeRoom = std::max(expected, static_cast<size_t>(kListingHeaderSize)) + 1;
    // Record lists sized for what a tree of this size usually needs, so that they seldom move,
    // and the code after them, in one room.
    ClearLabelsAndReferences();
    ClearDebugRecords();
    // The rates are what large programs show, with about a tenth to spare: room a list leaves
    // unused lies before the code, in the large pages, and pushes the code's end into small ones.
    const size_t labels = std::max(kRecordStep, nodes / 18);
    const size_t references = std::max(kRecordStep, nodes / 26);
    const size_t lines = m_generateDebugInfo ? nodes / 14 : 0;
    const size_t variables = m_generateDebugInfo ? nodes / 29 : 0;
    const auto rounded = [](size_t bytes) { return (bytes + 63) & ~size_t{63}; };
    const size_t labelsAt = 0;
    const size_t referencesAt = labelsAt + rounded(labels * sizeof(ScriptLabel));
    const size_t linesAt = referencesAt + rounded(references * sizeof(ScriptReference));
    const size_t variablesAt = linesAt + rounded(lines * sizeof(LineRecord));
    const size_t codeAt = variablesAt + rounded(variables * sizeof(VariableRecord));
    m_code.Free();
    if (m_backEndRoom.size() < codeAt + codeRoom) {
        m_backEndRoom.Resize(codeAt + codeRoom, 0);
    }
    uint8_t* room = m_backEndRoom.data();
    m_labels.Place(room + labelsAt, labels);
    m_references.Place(room + referencesAt, references);
    m_lineRecords.Place(room + linesAt, lines);
    m_variableRecords.Place(room + variablesAt, variables);
    m_code.Borrow(room + codeAt, m_backEndRoom.size() - codeAt);
    std::memcpy(m_code.data(), "KCS V1.0", 8);
    m_codeLength = m_textOutput ? kListingHeaderSize : kCodeHeaderSize;
    m_codePosition = kCodeHeaderSize;
    m_typeDepth = 0;
    m_declaredType = 2;
    m_declaredStructureName = CScriptNodeText();
    m_variables.clear();
    m_variablesByName.Clear();
    m_lastStructure = -1;
    m_vectorText = m_nodePool.MakeText("vector");
    m_returnValueText = m_nodePool.MakeText("#retval");
    m_switchValueText = m_nodePool.MakeText("#switcheval");
    m_scopeDepth = 0;
    m_structureState = 0;
    m_inGlobalSection = false;
    m_hadGlobalSection = false;
    m_persistentVariables = 0;
    m_globalsSize = 0;
    m_assignmentTarget = false;
    m_fieldNameContext = false;
    m_insideFunction = false;
    m_functionIndex = -1;
    m_serial = 0;
    m_loopId = m_loopListingId = m_loopDepth = 0;
    m_switchNesting = m_switchId = m_switchListingId = m_switchDepth = 0;
    m_loaderIndex = m_globalsIndex = -1;
    m_codeRuns.clear();
}

int32_t CScriptCompilerInternal::GenerateLoader() {
    const std::string entryName = EntryFunctionName(m_compileConditional);
    const int32_t entryIndex = GetIdentifierIndex(entryName);
    if (m_compileConditional) {
        if (entryIndex < 0) return -5182;
        const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(entryIndex)];
        if (entry.type != kIdTypeInt) return -5183;
        if (entry.parameterCount != 0) return -5184;
    } else {
        if (entryIndex < 0) return -623;
        const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(entryIndex)];
        if (entry.type != kIdTypeVoid) return -624;
        if (entry.parameterCount != 0) return -625;
    }
    const int32_t index = AddBackEndIdentifier("#loader");
    if (index < 0) {
        return index;
    }
    m_loaderIndex = index;
    if (m_compileConditional) {
        m_identifiers[static_cast<size_t>(index)].type = kIdTypeInt;
        ++m_scopeDepth;
        const int32_t variable = DeclareVariable(m_returnValueText, kTypeInt, CScriptNodeText(), 0);
        ++m_persistentVariables;
        EmitSimple(0x02, 0x03, "RSADDI");
        AddVariableInRecord(variable, 0, 0);
    }
    const bool hasGlobals = m_globalSection != nullptr && m_globalSection->right != nullptr;
    const int32_t operand = EmitJump(0x1E, 0, hasGlobals ? "FE_#globals" : "FE_" + entryName);
    if (operand >= 0) {
        AddReference(operand, kLabelFunctionEntry, 0, hasGlobals ? 1 : 2);
    }
    EmitReturn(true);
    m_identifiers[static_cast<size_t>(index)].codeEnd = m_codePosition;
    return 0;
}

CScriptParseTreeNode* CScriptCompilerInternal::AttachGlobals(CScriptParseTreeNode* program) {
    if (m_globalSection == nullptr) {
        return program;
    }
    return NewNode(kProgramCell, m_globalSection, program);
}

void CScriptCompilerInternal::AddLabel(int32_t position, int32_t kind, int32_t id, int32_t secondId) {
    m_labels.push_back({kind, id, secondId, position});
}

void CScriptCompilerInternal::AddReference(int32_t position, int32_t kind, int32_t id, int32_t secondId) {
    m_references.push_back({kind, id, secondId, position});
}

void CScriptCompilerInternal::ClearLabelsAndReferences() {
    m_labels.clear();
    m_references.clear();
}

std::string CScriptCompilerInternal::GetLinkName(int32_t id, int32_t secondId) const {
    if (id != 0 && secondId == 0) {
        return id < m_identifierCount ? m_identifiers[static_cast<size_t>(id)].name : std::string();
    }
    if (id == 0 && secondId == 1) {
        return "#globals";
    }
    if (id == 0 && secondId == 2) {
        return EntryFunctionName(m_compileConditional);
    }
    return std::string();
}

int32_t CScriptCompilerInternal::LayoutFunctions() {
    if (m_textOutput) {
        for (int32_t i = m_specificationCount; i < m_identifierCount; ++i) {
            CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(i)];
            if (entry.codeStart >= 0) {
                entry.newCodeStart = entry.codeStart;
                entry.newCodeEnd = entry.codeEnd;
            }
        }
        m_newCodeLength = m_codeLength;
        return 0;
    }
    m_newCodeLength = kCodeHeaderSize;
    return PlaceFunction("#loader");
}

int32_t CScriptCompilerInternal::PlaceFunction(const std::string& rootName) {
    // Depth first in first-call order, on a heap stack. References are recorded in code
    // order, so a function's calls are one sorted range of the reference list.
    struct Frame {
        size_t next;
        size_t end;
    };
    std::vector<Frame> frames;
    auto place = [&](const std::string& name) -> int32_t {
        const int32_t index = GetIdentifierIndex(name);
        if (index < 0) {
            return ReportNamedError(name, index, 0);
        }
        CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(index)];
        if (entry.newCodeStart >= 0) {
            return 0;
        }
        const int32_t length = entry.codeStart >= 0 && entry.codeEnd >= entry.codeStart ? entry.codeEnd - entry.codeStart : 0;
        entry.newCodeStart = m_newCodeLength;
        entry.newCodeEnd = m_newCodeLength + length;
        m_newCodeLength += length;
        if (length > 0) {
            const auto byPosition = [](const ScriptReference& reference, int32_t position) {
                return reference.position < position;
            };
            const auto first = std::lower_bound(m_references.begin(), m_references.end(), entry.codeStart, byPosition);
            const auto last = std::lower_bound(first, m_references.end(), entry.codeEnd, byPosition);
            frames.push_back({static_cast<size_t>(first - m_references.begin()),
                              static_cast<size_t>(last - m_references.begin())});
        }
        return 0;
    };
    int32_t result = place(rootName);
    while (result >= 0 && !frames.empty()) {
        Frame& frame = frames.back();
        while (frame.next < frame.end && m_references[frame.next].kind != kLabelFunctionEntry) {
            ++frame.next;
        }
        if (frame.next >= frame.end) {
            frames.pop_back();
            continue;
        }
        const ScriptReference& reference = m_references[frame.next++];
        result = place(GetLinkName(reference.id, reference.secondId));
    }
    return result < 0 ? kScriptErrorAlreadyReported : 0;
}

int32_t CScriptCompilerInternal::ResolveReferences() {
    // Functions sorted by start, searched by position.
    // Code ranges do not overlap, so no two functions share a start.
    std::vector<std::pair<int32_t, int32_t>> byStart;  // start and identifier of each function
    for (int32_t i = m_specificationCount; i < m_identifierCount; ++i) {
        const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(i)];
        if (entry.codeStart >= 0 && entry.codeEnd > entry.codeStart) {
            byStart.emplace_back(entry.codeStart, i);
        }
    }
    if (!std::is_sorted(byStart.begin(), byStart.end())) {
        std::sort(byStart.begin(), byStart.end());
    }
    std::vector<int32_t> functions(byStart.size());
    std::vector<int32_t> starts(byStart.size());
    for (size_t i = 0; i < byStart.size(); ++i) {
        starts[i] = byStart[i].first;
        functions[i] = byStart[i].second;
    }
    auto holder = [&](int32_t position) -> int32_t {
        const auto after = std::upper_bound(starts.begin(), starts.end(), position);
        if (after == starts.begin()) {
            return -1;
        }
        const int32_t index = functions[static_cast<size_t>(after - starts.begin()) - 1];
        return position < m_identifiers[static_cast<size_t>(index)].codeEnd ? index : -1;
    };
    auto unresolved = [&](int32_t id, int32_t secondId) -> int32_t {
        const std::string name = GetLinkName(id, secondId);
        if (name.empty()) {
            return ReportNodeError(-566, nullptr);
        }
        return ReportNamedError(name, kScriptErrorUndefinedName, 0);
    };
    // The first label made of each kind and ids.
    const FirstLabelTable firstLabels(m_labels, &m_pagePool);
    for (const ScriptReference& reference : m_references) {
        const int32_t function = holder(reference.position);
        if (function < 0) {
            return ReportNodeError(-566, nullptr);
        }
        const CScriptCompilerIdListEntry& source = m_identifiers[static_cast<size_t>(function)];
        if (source.newCodeStart < 0) {
            continue;
        }
        const int32_t newOperand = reference.position + (source.newCodeStart - source.codeStart);
        const int32_t found = firstLabels.Get(LabelKey{reference.kind, reference.id, reference.secondId});
        if (found < 0) {
            return unresolved(reference.id, reference.secondId);
        }
        const ScriptLabel* label = &m_labels[static_cast<size_t>(found)];
        int32_t target = function;
        if (reference.kind == kLabelFunctionEntry || reference.kind == kLabelFunctionExit) {
            if (reference.secondId != 0 || reference.id == 0) {
                const std::string name = GetLinkName(reference.id, reference.secondId);
                target = name.empty() ? -1 : GetIdentifierIndex(name);
                if (target < 0) {
                    return unresolved(reference.id, reference.secondId);
                }
            } else {
                target = reference.id;
            }
        }
        const CScriptCompilerIdListEntry& targetEntry = m_identifiers[static_cast<size_t>(target)];
        const int32_t distance =
            targetEntry.newCodeStart + (label->position - targetEntry.codeStart) - (newOperand - 2);
        StoreBigEndian32(reference.position, static_cast<uint32_t>(distance));
    }
    return 0;
}

void CScriptCompilerInternal::ReorderFunctions() {
    const size_t length = static_cast<size_t>(m_newCodeLength);
    const size_t used = std::max(length, static_cast<size_t>(kCodeHeaderSize));
    std::vector<ScriptCodeRun> runs;  // the placed functions by new start, whose runs these are
    std::vector<int32_t> starts;
    for (int32_t i = m_specificationCount; i < m_identifierCount; ++i) {
        const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(i)];
        if (entry.newCodeStart >= 0 && entry.codeStart >= 0 && entry.codeEnd > entry.codeStart) {
            runs.push_back({entry.codeStart, entry.codeEnd - entry.codeStart});
            starts.push_back(entry.newCodeStart);
        }
    }
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return starts[a] != starts[b] ? starts[a] < starts[b] : runs[a].length < runs[b].length;
    });
    int64_t covered = kCodeHeaderSize;
    m_codeRuns.clear();
    m_codeRuns.reserve(runs.size());
    for (const size_t index : order) {
        covered = starts[index] == covered ? starts[index] + runs[index].length : -1;
        m_codeRuns.push_back(runs[index]);
    }
    m_codeLength = m_newCodeLength;
    if (covered == static_cast<int64_t>(used)) {
        // The functions follow each other from the header on: the file is written from the runs,
        // with no copy of the code.
        return;
    }
    // Otherwise they are laid out in the second buffer, which then becomes the code buffer; a
    // later function overwrites an earlier one and any byte left uncovered is zero.
    m_codeRuns.clear();
    const size_t room = std::max(used + 1, m_code.size());
    if (m_layoutBuffer.size() < room) {
        m_layoutBuffer.Resize(room, 0);
    }
    uint8_t* layout = m_layoutBuffer.data();
    std::memset(layout, 0, used);
    std::memcpy(layout, m_code.data(), kCodeHeaderSize);
    for (size_t i = 0; i < runs.size(); ++i) {
        std::memcpy(layout + starts[i], m_code.data() + runs[i].from, static_cast<size_t>(runs[i].length));
    }
    m_code.Swap(m_layoutBuffer);
    m_layoutBuffer.Free();  // the room it held may be borrowed, and is not to be laid out into again
}

void CScriptCompilerInternal::FinishHeader() {
    if (m_textOutput) {
        char text[16];
        std::snprintf(text, sizeof(text), "T %08x\n", static_cast<uint32_t>(m_codeLength));
        std::memcpy(m_code.data() + 8, text, 11);
        m_code[19] = '\n';
    } else {
        m_code[8] = 0x42;
        StoreBigEndian32(9, static_cast<uint32_t>(m_codeLength));
    }
}

bool CScriptCompilerInternal::IsSafeOutputName(const std::string& name) const {
    // The name becomes part of "alias:name": separators would leave the output folder.
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

int32_t CScriptCompilerInternal::WriteOutputFile(const std::string& resref, uint16_t type, const char* mode,
                                                 const std::function<void(CScriptOutputWriter&)>& produce) {
    if (!IsSafeOutputName(resref)) {
        return -4836;
    }
    const std::string fileName = m_outputAlias + ":" + resref;
    const CExoString path = g_pExoBase != nullptr
                                ? g_pExoBase->Aliases->ResolveFileName(
                                      CExoString(fileName.c_str(), static_cast<int>(fileName.size())), type)
                                : CExoString();
    if (path.IsEmpty()) {
        return -4836;
    }
    {
        CScriptOutputWriter writer(m_outputBytes);
        produce(writer);
    }
    // An output the file already holds leaves the file as it is, its time too.
    const plat::sys::WritePiece output{m_outputBytes.data(), m_outputBytes.size()};
    if (!plat::sys::WriteNeeded(path.Text(), &output, 1)) {
        return 0;
    }
    // An existing output is written over in place and then cut to the new length: emptying it
    // first would make the file system free its blocks and cached pages only to take new ones
    // for the same bytes, which costs more than the whole write.
    const bool replace = std::strcmp(mode, "wb") == 0;
    std::unique_ptr<plat::sys::File> file = replace ? plat::sys::File::Open(path.Text(), "r+b") : nullptr;
    const bool overwrite = file != nullptr;
    if (!overwrite) {
        file = plat::sys::File::Open(path.Text(), mode);
    }
    if (file == nullptr) {
        return -4836;
    }
    bool complete = m_outputBytes.empty() || file->Write(m_outputBytes.data(), 1, m_outputBytes.size()) == m_outputBytes.size();
    if (overwrite && complete) {
        const int64_t written = file->Tell();
        complete = written >= 0 && file->Truncate(written) == 0;
    }
    complete = complete && file->Flush() == 0;
    file.reset();
    const std::string writtenPath = path.Text();
    if (!complete) {
        // A truncated file must not be taken for a compiled script.
        plat::sys::DeleteFile(writtenPath);
        return -4836;
    }
    if (m_perFileCleanup && g_pExoResMan != nullptr) {
        const std::string directory = m_outputAlias + ":";
        g_pExoResMan->RefreshResourceDirectory(CExoString(directory.c_str(), static_cast<int>(directory.size())));
    }
    return 0;
}

int32_t CScriptCompilerInternal::WriteOutputFile(const std::string& resref, uint16_t type, const char* mode,
                                                 const uint8_t* data, size_t size) {
    return WriteOutputFile(resref, type, mode, [&](CScriptOutputWriter& writer) { writer.Append(data, size); });
}

int32_t CScriptCompilerInternal::WriteCodeFile(const std::string& resref) {
    // The listing is written in binary mode too: its header states the length of the text as built,
    // and text mode would store every line feed as CR LF.
    const int32_t result = WriteOutputFile(resref, kResourceTypeCode, "wb", [&](CScriptOutputWriter& writer) {
        if (m_codeRuns.empty()) {
            writer.Append(m_code.data(), static_cast<size_t>(m_codeLength));
            return;
        }
        writer.Append(m_code.data(), kCodeHeaderSize);
        for (const ScriptCodeRun& run : m_codeRuns) {
            writer.Append(m_code.data() + run.from, static_cast<size_t>(run.length));
        }
    });
    m_codeRuns.clear();
    if (result == 0 && m_perFileCleanup) {
        FreeCodeBuffer();
    }
    return result;
}

int32_t CScriptCompilerInternal::RunBackEnd(CScriptParseTreeNode* program) {
    const std::string name = m_includeStack[0].name;
    BeginCode();
    int32_t result = GenerateLoader();
    if (result < 0) {
        ReportNodeError(result, nullptr);
        if (result == kScriptErrorTableFull) {
            result = kScriptErrorAlreadyReported;
        }
        return EndCompile(result, program);
    }
    result = GenerateCode(AttachGlobals(program));
    if (result >= 0) {
        if (m_textOutput) {
            result = LayoutFunctions();
            if (result >= 0) result = ResolveReferences();
            if (result >= 0) RelocateDebugRecords();
        } else {
            result = LayoutFunctions();
            if (result >= 0) result = ResolveReferences();
            if (result >= 0) {
                RelocateDebugRecords();
                ReorderFunctions();
            }
        }
    }
    if (result >= 0) {
        result = WriteDebugFile(name);
    }
    result = EndCompile(result < 0 ? result : 0, program);
    if (result == 0) {
        FinishHeader();
        result = WriteCodeFile(name);
    }
    return result;
}

int32_t CScriptCompilerInternal::EndCompile(int32_t result, CScriptParseTreeNode* program) {
    // Every node of the compile goes, the program's and the global section's with the rest: they
    // own nothing, and the next compile's Rewind gives them out again.
    (void)program;
    m_globalSection = nullptr;
    m_lastGlobalCell = nullptr;
    m_program = nullptr;
    if (result < 0) {
        if (m_perFileCleanup) {
            FreeCodeBuffer();
        } else {
            m_codeLength = 0;
        }
    }
    DeleteScriptIdentifiers();
    ClearLabelsAndReferences();
    return result;
}
