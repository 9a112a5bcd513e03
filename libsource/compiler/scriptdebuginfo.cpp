// Debug records (line ranges, variable live ranges) and the KDB debug file.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "compiler/scriptcompiler_internal.h"

namespace {

constexpr uint16_t kResourceTypeDebug = 2064;

// Writes printf-style text, so no record can outgrow a buffer.
void Print(CScriptOutputWriter& writer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 256-byte stack buffer first and falls back to a heap string sized from the
// reported length when the text is longer. A formatting error, reported as a negative length,
// writes nothing.
void Print(CScriptOutputWriter& writer, const char* format, ...) {
    char local[256];
    va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up the list it is given, so it gets a copy and the original stays
    // fresh for the second pass.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(local, sizeof(local), format, copy);
    va_end(copy);
    // The length excludes the terminating zero, so 255 characters still fit the local buffer,
    // while 256 would lose the last one and take the other branch.
    if (length >= 0 && static_cast<size_t>(length) < sizeof(local)) {
        writer.Append(local, static_cast<size_t>(length));
    } else if (length > 0) {
        // The extra byte takes the terminating zero that vsnprintf writes; Append then gets the
        // length without it.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, arguments);
        writer.Append(text.data(), static_cast<size_t>(length));
    }
    va_end(arguments);
}

// The most frequent records are written by hand, byte for byte as printf writes them, into a
// line buffer first. Each writer puts its text at `at` and returns the end.
// "%08x" of a 32-bit value.
char* PutHex8(char* at, uint32_t value) {
    // Digits are filled from the right, four bits a round, so 0x1a becomes 0000001a and a cast -1
    // becomes ffffffff. No terminating zero is written, and the caller must have eight free
    // characters at `at`.
    for (int i = 7; i >= 0; --i) {
        at[i] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    }
    return at + 8;
}

// "%0<width>d" for a width of at most 10, in at most 11 characters; printf itself writes
// negative values.
char* PutDecimal(char* at, int32_t value, int width) {
    if (value < 0) {
        // -2147483648 takes 11 characters and snprintf adds a zero after them, hence the 12. That
        // zero lies just past the returned end, so the caller's buffer needs room for it as well.
        return at + std::snprintf(at, 12, "%0*d", width, static_cast<int>(value));
    }
    char digits[10];
    int length = 0;
    uint32_t rest = static_cast<uint32_t>(value);
    // Digits are collected backwards from the end of the array, whose ten places hold the largest
    // value, 2147483647. The loop body runs at least once, so 0 still yields a digit.
    do {
        digits[sizeof(digits) - 1 - length++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    // 42 with width 7 has two digits and gets five zeros, giving 0000042. A value longer than the
    // width makes the count negative, so nothing is padded or cut off.
    for (int pad = width - length; pad > 0; --pad) {
        *at++ = '0';
    }
    std::memcpy(at, digits + sizeof(digits) - length, static_cast<size_t>(length));
    return at + length;
}

// The records 0..count-1 in the order of `key` (stable); empty when they are in that order already.
template <class Key>
std::vector<int32_t> PositionOrder(size_t count, const Key& key) {
    std::vector<int32_t> order;
    for (size_t i = 1; i < count; ++i) {
        // One neighbour out of order is enough to need the full index list. Keys 5, 9, 7 fail at
        // the third record and give the order 0, 2, 1; equal neighbours do not trigger it. Callers
        // must read an empty result as the identity order, not as an absence of records.
        if (key(static_cast<int32_t>(i)) < key(static_cast<int32_t>(i - 1))) {
            order.resize(count);
            for (size_t j = 0; j < count; ++j) order[j] = static_cast<int32_t>(j);
            std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
            break;
        }
    }
    return order;
}

// The first place k of `count` in position order whose record's key is not below `value`.
template <class At, class Key>
size_t FirstAtOrAfter(size_t count, int32_t value, const At& at, const Key& key) {
    // Binary search for a lower bound. With keys 10, 20, 20, 30 and value 20 it probes places 2, 1
    // and 0 and returns 1, the first of the equal keys. It returns `count` when all keys are below
    // the value, so callers test the result before using it.
    size_t first = 0;
    size_t length = count;
    while (length > 0) {
        const size_t half = length / 2;
        if (key(at(first + half)) < value) {
            first += half + 1;
            length -= half + 1;
        } else {
            length = half;
        }
    }
    return first;
}

}  // namespace

// Tables that refer to each other by index are emptied together: m_debugFileOfName holds places in
// m_debugFiles, and the open-record lists hold places in m_variableRecords. Clearing one without
// the other would leave stale indices behind.
void CScriptCompilerInternal::ClearDebugRecords() {
    m_currentLine = -1;
    m_currentLineFile = -1;
    m_currentLineCount = 0;
    m_currentLineStart = 0;
    m_debugFiles.clear();
    m_debugFileOfName.clear();
    m_lineRecords.clear();
    m_variableRecords.clear();
    m_relocatedLines.Release();
    m_relocatedVariables.Release();
    m_openRecordNames.Clear();
    m_openRecordLists.clear();
}

// Opens a line at a code position. Calls may nest: from a cleared state, Begin at 100, Begin at
// 104, End at 108 and End at 112, all for one line of one file, give a single record from 100 to
// 112.
void CScriptCompilerInternal::BeginLineRecord(int32_t fileIndex, int32_t line, int32_t position) {
    if (m_textOutput) {
        PrintText("Line %05d Starts Here\n", line);
    }
    // The same line opened again inside itself just raises the count and keeps the first start
    // position.
    if (line == m_currentLine && fileIndex == m_currentLineFile) {
        ++m_currentLineCount;
        return;
    }
    // A different line replaces the open one without writing a record for it, since one line at a
    // time is tracked.
    m_currentLine = line;
    m_currentLineFile = fileIndex;
    m_currentLineCount = 1;
    m_currentLineStart = position;
}

void CScriptCompilerInternal::EndLineRecord(int32_t fileIndex, int32_t line, int32_t position) {
    if (m_textOutput) {
        PrintText("Line %05d Ends Here\n", line);
    }
    // The line being closed was displaced by another one opened inside it, so its start is no
    // longer known. The state is reset and no record is made.
    if (line != m_currentLine || fileIndex != m_currentLineFile) {
        m_currentLine = -1;
        m_currentLineFile = -1;
        m_currentLineCount = 0;
        return;
    }
    // An inner End of a nested line lowers the count; the outermost End goes on to write the
    // record.
    if (m_currentLineCount >= 2) {
        --m_currentLineCount;
        return;
    }
    if (fileIndex < 0 || fileIndex >= static_cast<int32_t>(m_fileNames.size())) {
        return;
    }
    // Each file's table entry is looked up by name once, at its first record.
    const size_t nameIndex = static_cast<size_t>(fileIndex);
    // -1 marks a file not looked up yet. The table is sized to m_fileNames, which the range check
    // above has shown to be larger than nameIndex.
    if (m_debugFileOfName.size() <= nameIndex) {
        m_debugFileOfName.resize(m_fileNames.size(), -1);
    }
    int32_t table = m_debugFileOfName[nameIndex];
    if (table < 0) {
        const std::string& name = m_fileNames[nameIndex];
        // Two file indices may carry the same name and must then share one entry, so the search is
        // by name rather than by index.
        for (size_t i = 0; i < m_debugFiles.size(); ++i) {
            if (m_debugFiles[i] == name) {
                table = static_cast<int32_t>(i);
                break;
            }
        }
        if (table < 0) {
            // With the file table full, lines of a further file get no records. Its entry stays
            // -1, so the search runs again at that file's next line.
            if (m_debugFiles.size() >= static_cast<size_t>(kMaxDebugFiles)) {
                return;
            }
            m_debugFiles.push_back(name);
            table = static_cast<int32_t>(m_debugFiles.size()) - 1;
        }
        m_debugFileOfName[nameIndex] = table;
    }
    m_lineRecords.push_back({line, m_currentLineStart, position, static_cast<int16_t>(table), false});
}

// Marks the code position where a variable comes into being. The record stays open, with -1 as its
// end, until AddVariableOutRecord finds it by name, type, location and structure name.
void CScriptCompilerInternal::AddVariableInRecord(int32_t variableIndex, int32_t depth, int32_t base) {
    const CScriptCompilerVarStackEntry& variable = m_variables[static_cast<size_t>(variableIndex)];
    // Four units per stack step, relative to the base: depth 5 with base 8 gives location 12. The
    // Out side must compute it in the same way, or the two records would not match.
    const int32_t location = depth * 4 - base;
    if (m_textOutput) {
        PrintText("Var In! %s at %08x:Loc %05d\n", variable.name.c_str(), static_cast<uint32_t>(m_codePosition), location);
        PrintVariableType("", variable.type, variable.structureName.view());
    }
    if (m_generateDebugInfo) {
        // The structure name is left empty for other types, and AddVariableOutRecord does the same
        // before comparing. The name of the variable and of its structure are kept as text offsets
        // into the node pool.
        m_variableRecords.push_back(
            {m_nodePool.TextOffset(variable.name),
             m_nodePool.TextOffset(variable.type == kTypeStructure ? variable.structureName : CScriptNodeText()),
             location, m_codePosition, -1, static_cast<int16_t>(variable.type), false});
        OpenRecords(variable.name.view()).push_back(static_cast<int32_t>(m_variableRecords.size()) - 1);
    }
}

void CScriptCompilerInternal::AddVariableOutRecord(int32_t variableIndex, int32_t depth, int32_t base) {
    const CScriptCompilerVarStackEntry& variable = m_variables[static_cast<size_t>(variableIndex)];
    const int32_t location = depth * 4 - base;
    if (m_textOutput) {
        PrintText("Var Out %s at %08x:Loc %05d\n", variable.name.c_str(), static_cast<uint32_t>(m_codePosition), location);
    }
    if (!m_generateDebugInfo) {
        return;
    }
    const CScriptNodeText structureName = variable.type == kTypeStructure ? variable.structureName : CScriptNodeText();
    // Open records are indexed by name; the latest matching one is closed.
    std::vector<int32_t>& open = OpenRecords(variable.name.view());
    // Searching from the back pairs the end with the innermost open variable when several share a
    // name. The closed record leaves the open list, so a second end cannot overwrite it.
    for (size_t i = open.size(); i-- > 0;) {
        VariableRecord& record = m_variableRecords[static_cast<size_t>(open[i])];
        if (record.type == variable.type && record.location == location && m_nodePool.TextAt(record.structureName) == structureName) {
            record.end = m_codePosition;
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    // No open record matches, so the end is kept on its own with -1 as the start.
    // RelocateDebugRecords then sorts and selects it by its end.
    m_variableRecords.push_back({m_nodePool.TextOffset(variable.name), m_nodePool.TextOffset(structureName), location,
                                 -1, m_codePosition, static_cast<int16_t>(variable.type), false});
}

// Moves records from the positions where code was generated to those where functions were finally
// placed, and lists the surviving ones for WriteDebugFile. Records outside the placed functions
// stay off both lists and so out of the file.
void CScriptCompilerInternal::RelocateDebugRecords() {
    // Every label is resolved by now, so the two orders, whose lengths are known, take the labels'
    // room, whose pages are already in use.
    const size_t lineCount = m_lineRecords.size();
    const size_t variableCount = m_variableRecords.size();
    const size_t labelRoom = m_labels.capacity() * sizeof(ScriptLabel) / sizeof(int32_t);
    // From here on the labels are gone. Their storage may hold the relocated lists, so m_labels
    // must not be filled again while those lists are in use.
    m_labels.clear();
    if (lineCount + variableCount <= labelRoom) {
        int32_t* room = reinterpret_cast<int32_t*>(m_labels.begin());
        // Lines take the first lineCount places and variables the ones right after them. The
        // `relocated` flag lets a record be listed once at most, so neither list outgrows its
        // share.
        m_relocatedLines.Place(room, lineCount);
        m_relocatedVariables.Place(room + lineCount, variableCount);
    } else {
        m_relocatedLines.Release();
        m_relocatedVariables.Release();
    }
    // Records in the order of their position, so each function takes its range by search. Records
    // are made in code order, so the order is seldom more than the records' own (no index list).
    const auto lineKey = [&](int32_t index) { return m_lineRecords[static_cast<size_t>(index)].start; };
    const auto variableKey = [&](int32_t index) {
        const VariableRecord& record = m_variableRecords[static_cast<size_t>(index)];
        return record.start != -1 ? record.start : record.end;
    };
    std::vector<int32_t> lines = PositionOrder(m_lineRecords.size(), lineKey);
    std::vector<int32_t> variables = PositionOrder(m_variableRecords.size(), variableKey);
    const auto lineAt = [&](size_t k) { return lines.empty() ? static_cast<int32_t>(k) : lines[k]; };
    const auto variableAt = [&](size_t k) { return variables.empty() ? static_cast<int32_t>(k) : variables[k]; };
    // Placed functions by new start; of two with one start the first in the table counts.
    std::vector<std::pair<int32_t, int32_t>> byNewStart;
    for (int32_t i = m_specificationCount; i < m_identifierCount; ++i) {
        const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(i)];
        // Functions that were never placed, or that have no code, cannot own records.
        if (entry.newCodeStart >= 0 && entry.codeStart >= 0 && entry.codeEnd > entry.codeStart) {
            byNewStart.emplace_back(entry.newCodeStart, i);
        }
    }
    // Pairs sort by new start and then by table index, which puts the lower index first when two
    // starts are equal.
    std::sort(byNewStart.begin(), byNewStart.end());
    int32_t position = kCodeHeaderSize;
    std::vector<int32_t> chosen;
    while (true) {
        // Pairing the position with INT32_MIN finds the first function at exactly that start. The
        // walk follows the placed code from the header, each function's new end being the next
        // start, and stops at the first position where no function begins.
        const auto found = std::lower_bound(byNewStart.begin(), byNewStart.end(), std::make_pair(position, INT32_MIN));
        if (found == byNewStart.end() || found->first != position) {
            break;
        }
        const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(found->second)];
        // A function moved from 200 to 120 has a shift of -80, so its line at 210 to 218 becomes
        // 130 to 138.
        const int32_t shift = entry.newCodeStart - entry.codeStart;
        chosen.clear();
        const size_t lineCount = m_lineRecords.size();
        for (size_t k = FirstAtOrAfter(lineCount, entry.codeStart, lineAt, lineKey);
             k < lineCount && lineKey(lineAt(k)) < entry.codeEnd; ++k) {
            // A record that has already moved can land inside another function's old range; the
            // flag keeps it from being shifted twice.
            if (!m_lineRecords[static_cast<size_t>(lineAt(k))].relocated) chosen.push_back(lineAt(k));
        }
        // Back to the order in which the records were made, so the file lists them that way within
        // a function.
        if (!std::is_sorted(chosen.begin(), chosen.end())) std::sort(chosen.begin(), chosen.end());
        for (const int32_t index : chosen) {
            LineRecord& record = m_lineRecords[static_cast<size_t>(index)];
            record.start += shift;
            record.end += shift;
            record.relocated = true;
            m_relocatedLines.push_back(index);
        }
        chosen.clear();
        const size_t variableCount = m_variableRecords.size();
        for (size_t k = FirstAtOrAfter(variableCount, entry.codeStart, variableAt, variableKey);
             k < variableCount && variableKey(variableAt(k)) < entry.codeEnd; ++k) {
            if (!m_variableRecords[static_cast<size_t>(variableAt(k))].relocated) chosen.push_back(variableAt(k));
        }
        if (!std::is_sorted(chosen.begin(), chosen.end())) std::sort(chosen.begin(), chosen.end());
        for (const int32_t index : chosen) {
            VariableRecord& record = m_variableRecords[static_cast<size_t>(index)];
            // -1 means that this end of the range is absent and must survive the shift unchanged.
            if (record.start != -1) record.start += shift;
            if (record.end != -1) record.end += shift;
            record.relocated = true;
            m_relocatedVariables.push_back(index);
        }
        position = entry.newCodeEnd;
    }
}

// Returns the list of open variable records for a name, creating it at first use. Use the
// reference before the next call, which may add a list.
std::vector<int32_t>& CScriptCompilerInternal::OpenRecords(std::string_view name) {
    bool added = false;
    // The next free list number is offered as the value; a name already present gives back the
    // number it was added with.
    const int32_t list = m_openRecordNames.Add(name, static_cast<int32_t>(m_openRecordLists.size()), &added);
    if (added) {
        m_openRecordLists.emplace_back();
    }
    return m_openRecordLists[static_cast<size_t>(list)];
}

// Accepts both the variable and the identifier type codes. A null result means the type has no
// fixed letter and needs GetDebugTypeName, so the common types are written without building a
// string.
const char* CScriptCompilerInternal::ScalarDebugTypeName(int32_t type) {
    switch (type) {
    case kTypeInt: case kIdTypeInt: return "i";
    case kTypeFloat: case kIdTypeFloat: return "f";
    case kTypeString: case kIdTypeString: return "s";
    case kTypeObject: case kIdTypeObject: return "o";
    case kTypeVoid: case kIdTypeVoid: return "v";
    default: return nullptr;
    }
}

std::string CScriptCompilerInternal::GetDebugTypeName(int32_t type, std::string_view structureName) const {
    if (const char* scalar = ScalarDebugTypeName(type)) {
        return scalar;
    }
    char text[16];
    if (type == kTypeStructure || type == kIdTypeStructure) {
        // Structures are named by number, so index 3 becomes t0003. The structure records are
        // written in index order, which lets a reader resolve it.
        std::snprintf(text, sizeof(text), "t%04d", FindStructure(structureName));
        return text;
    }
    if (type >= kTypeEngineStructure0 && type < kTypeEngineStructure0 + kEngineStructureSlots) {
        std::snprintf(text, sizeof(text), "e%01d", type - kTypeEngineStructure0);
        return text;
    }
    if (type >= kIdTypeEngineStructure0 && type < kIdTypeEngineStructure0 + kEngineStructureSlots) {
        std::snprintf(text, sizeof(text), "e%01d", type - kIdTypeEngineStructure0);
        return text;
    }
    return "?";
}

// Writes the file in the order files, structures, functions, variables, lines.
// RelocateDebugRecords must have run, since the last two come from its lists. Without debug
// generation it returns 0 and creates nothing.
int32_t CScriptCompilerInternal::WriteDebugFile(const std::string& resref) {
    if (!m_generateDebugInfo) {
        return 0;
    }
    // Binary mode keeps line feeds as they are, so the file holds exactly the text made here.
    return WriteOutputFile(resref, kResourceTypeDebug, "wb", [&](CScriptOutputWriter& text) {
        text.Append("KDB V1.0\n");
        // The five counts must agree with the loops below, so a change to what a loop writes needs
        // the same change here.
        Print(text, "%07d %07d %07d %07d %07d\n", static_cast<int>(m_debugFiles.size()), m_structureCount,
               m_identifierCount - m_specificationCount, static_cast<int>(m_relocatedVariables.size()),
               static_cast<int>(m_relocatedLines.size()));
        const std::string& compiled = m_includeStack[0].name;
        for (size_t i = 0; i < m_debugFiles.size(); ++i) {
            // A capital N marks the file at the bottom of the include stack, the one being
            // compiled; the others get a small n.
            Print(text, "%c%02d %s\n", m_debugFiles[i] == compiled ? 'N' : 'n', static_cast<int>(i), m_debugFiles[i].c_str());
        }
        for (int32_t s = 0; s < m_structureCount; ++s) {
            const CScriptCompilerStructureEntry& structure = m_structures[static_cast<size_t>(s)];
            // Both field bounds are inclusive: fields 4 to 6 count as 3.
            Print(text, "s %02d %s\n", structure.lastField - structure.firstField + 1, structure.name.c_str());
            for (int32_t f = structure.firstField; f <= structure.lastField; ++f) {
                const CScriptCompilerStructureFieldEntry& field = m_structureFields[static_cast<size_t>(f)];
                Print(text, "sf %s %s\n", GetDebugTypeName(field.type, field.structureName).c_str(), field.name.c_str());
            }
        }
        // Functions that were not placed are written too, which keeps the count in the header
        // true. Their positions of -1 appear as ffffffff.
        for (int32_t i = m_specificationCount; i < m_identifierCount; ++i) {
            const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(i)];
            // "f %08x %08x %03d %s %s\n"
            char line[48];
            // With the longest possible decimal the text reaches 32 characters, within the 48
            // reserved.
            char* end = line;
            *end++ = 'f';
            *end++ = ' ';
            end = PutHex8(end, static_cast<uint32_t>(entry.newCodeStart));
            *end++ = ' ';
            end = PutHex8(end, static_cast<uint32_t>(entry.newCodeEnd));
            *end++ = ' ';
            end = PutDecimal(end, entry.parameterCount, 3);
            *end++ = ' ';
            text.Append(line, static_cast<size_t>(end - line));
            if (const char* scalar = ScalarDebugTypeName(entry.type)) {
                text.Append(scalar);
            } else {
                text.Append(GetDebugTypeName(entry.type, entry.structureName).c_str());
            }
            text.Append(' ');
            text.Append(entry.name.c_str());
            text.Append('\n');
            for (int32_t p = 0; p < entry.parameterCount; ++p) {
                // "fp %s\n"
                text.Append("fp ");
                const int32_t type = entry.parameterTypes[static_cast<size_t>(p)];
                if (const char* scalar = ScalarDebugTypeName(type)) {
                    text.Append(scalar);
                } else {
                    text.Append(GetDebugTypeName(type, entry.parameterStructureNames[static_cast<size_t>(p)]).c_str());
                }
                text.Append('\n');
            }
        }
        for (const int32_t index : m_relocatedVariables) {
            const VariableRecord& record = m_variableRecords[static_cast<size_t>(index)];
            // "v %08x %08x %08x %s %s\n"
            char line[32];
            // The fixed part takes 29 of the 32 characters; type and name have no fixed length and
            // go straight to the writer.
            char* end = line;
            *end++ = 'v';
            *end++ = ' ';
            end = PutHex8(end, static_cast<uint32_t>(record.start));
            *end++ = ' ';
            end = PutHex8(end, static_cast<uint32_t>(record.end));
            *end++ = ' ';
            // The cast writes a negative location in two's complement, so -4 would read fffffffc.
            end = PutHex8(end, static_cast<uint32_t>(record.location));
            *end++ = ' ';
            text.Append(line, static_cast<size_t>(end - line));
            if (const char* scalar = ScalarDebugTypeName(record.type)) {
                text.Append(scalar);
            } else {
                text.Append(GetDebugTypeName(record.type, m_nodePool.TextAt(record.structureName).view()).c_str());
            }
            text.Append(' ');
            text.Append(m_nodePool.TextAt(record.name).c_str());
            text.Append('\n');
        }
        for (const int32_t index : m_relocatedLines) {
            const LineRecord& record = m_lineRecords[static_cast<size_t>(index)];
            // "l%02d %07d %08x %08x\n"
            char line[48];
            char* end = line;
            *end++ = 'l';
            end = PutDecimal(end, record.file, 2);
            *end++ = ' ';
            end = PutDecimal(end, record.line, 7);
            *end++ = ' ';
            end = PutHex8(end, static_cast<uint32_t>(record.start));
            *end++ = ' ';
            end = PutHex8(end, static_cast<uint32_t>(record.end));
            *end++ = '\n';
            text.Append(line, static_cast<size_t>(end - line));
        }
    });
}
