// Byte code encoder and text listing: every instruction is either stored as KCS bytes
// (operands big-endian, written byte by byte) or printed as its listing line.
#include <sys/mman.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

#include "compiler/scriptcompiler_internal.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the address sanitizer through __has_feature, GCC through the macro tested below;
// either one turns on the leak checker calls.
#define KR_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(KR_LEAK_CHECKED)
#define KR_LEAK_CHECKED 1
#endif
#ifdef KR_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// First size of the code buffer, 512 KB. This is below kMappedRoomBytes, so small programs stay on
// the heap.
constexpr size_t kCodeBufferStep = 0x80000;
constexpr size_t kHugePageBytes = size_t{2} << 20;
// Room from this size on is mapped on its own: the code of a large program then costs a few
// huge-page faults instead of one fault per 4 KB page.
constexpr size_t kMappedRoomBytes = size_t{1} << 20;

// A mapping of at least `bytes`, starting at a huge-page boundary; null when there is none. Its
// length is not rounded up to whole huge pages: the part after the last whole one stays in small
// pages, so no more memory is in use than the bytes written need, rounded to 4 KB.
uint8_t* MapRoom(size_t bytes, size_t* mapped) {
    // Rounds up to whole 4 KB pages: 5000 bytes become 8192.
    const size_t length = (bytes + 4095) & ~size_t{4095};
    // The system may place the area at any page, so one extra huge page is requested to be sure
    // that an aligned start with the full length behind it lies inside.
    const size_t span = length + kHugePageBytes;
    void* area = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    // Next 2 MB boundary at or after start: 0x201000 gives 0x400000, and an address already on a
    // boundary stays as it is.
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    // Gives back the pages before the boundary. An aligned start has none, and munmap rejects a
    // length of zero.
    if (aligned > start) {
        munmap(area, aligned - start);
    }
    // Gives back the rest behind the room, so that exactly `length` bytes stay mapped and one
    // later munmap of that length removes them.
    if (aligned + length < start + span) {
        munmap(reinterpret_cast<void*>(aligned + length), start + span - aligned - length);
    }
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint; small pages work as well
    *mapped = length;
    return reinterpret_cast<uint8_t*>(aligned);
}
}  // namespace

// Moves the buffer to new memory of the given capacity and keeps at most the first `keep` bytes.
// Pointers into the old memory are invalid afterwards unless it was borrowed. Bytes past the kept
// part are not cleared here.
void CScriptCodeBuffer::Resize(size_t capacity, size_t keep) {
    size_t mapped = 0;
    // Large rooms are mapped; small ones, and large ones whose mapping failed, come from the heap.
    // m_mapped stays 0 for heap memory, which is how Free tells them apart.
    uint8_t* bytes = capacity >= kMappedRoomBytes ? MapRoom(capacity, &mapped) : nullptr;
    if (bytes == nullptr) {
        bytes = new uint8_t[capacity];
    }
    // The copy may run past neither the old buffer nor the new one, so shrinking cuts the
    // contents. An empty buffer has capacity 0 and skips the copy from its null pointer.
    const size_t kept = std::min(keep, std::min(capacity, m_capacity));
    if (kept != 0) {
        std::memcpy(bytes, m_bytes, kept);
    }
    // Only after the copy, since this releases the old bytes and clears the fields set next.
    Free();
    m_bytes = bytes;
    m_capacity = capacity;
    m_mapped = mapped;
}

// Memory has three origins, and each is given up in its own way: borrowed memory is left to its
// owner, a mapping is unmapped with its full length, and heap memory is deleted. The borrowed flag
// is tested first, because such memory must not be released here. Calling it again does no harm,
// as deleting null does nothing.
void CScriptCodeBuffer::Free() {
    if (m_borrowed) {
        m_borrowed = false;
    } else if (m_mapped != 0) {
        munmap(m_bytes, m_mapped);
    } else {
        delete[] m_bytes;
    }
    m_bytes = nullptr;
    m_capacity = 0;
    m_mapped = 0;
}

namespace {
// Pool chunks hold the tables' elements, whose texts and arrays are on the heap. A chunk may be
// mapped memory, which the leak checker does not search for pointers, so each chunk is made
// known to it for as long as the pool has it.
void WatchPoolChunk(const CScriptCodeBuffer& chunk) {
#ifdef KR_LEAK_CHECKED
    __lsan_register_root_region(chunk.data(), chunk.size());
#else
    (void)chunk;
#endif
}

// Must get the same address and size as WatchPoolChunk did, so a chunk may not be resized while it
// is in the pool.
void ForgetPoolChunk(const CScriptCodeBuffer& chunk) {
#ifdef KR_LEAK_CHECKED
    __lsan_unregister_root_region(chunk.data(), chunk.size());
#else
    (void)chunk;
#endif
}
}  // namespace

CScriptPagePool::CScriptPagePool() = default;

// The body runs before the members are destroyed, so each chunk is withdrawn from the leak checker
// while its memory still exists.
CScriptPagePool::~CScriptPagePool() {
    for (const auto& chunk : m_chunks) {
        ForgetPoolChunk(*chunk);
    }
}

// Hands out a block from the free list of its rounded size, or else cuts one from the newest
// chunk. The contents are not cleared, and a reused block still holds old data.
void* CScriptPagePool::Take(size_t bytes) {
    const size_t rounded = Rounded(bytes);
    for (FreeBlocks& blocks : m_free) {
        if (blocks.bytes == rounded && blocks.first != nullptr) {
            void* block = blocks.first;
            // The first bytes of a free block hold the pointer to the next free one, so the list
            // needs no memory of its own. The pointer is copied bytewise because the block is raw
            // storage.
            std::memcpy(&blocks.first, block, sizeof blocks.first);
            return block;
        }
    }
    // Written as a subtraction so that a large request cannot overflow a sum; m_used never exceeds
    // m_room. The unused end of the previous chunk is not handed out later, since blocks are cut
    // from the newest chunk only.
    if (rounded > m_room - m_used) {
        auto chunk = std::make_unique<CScriptCodeBuffer>();
        // A request larger than the usual chunk gets a chunk of its own size.
        chunk->Resize(std::max(kChunkBytes, rounded), 0);
        WatchPoolChunk(*chunk);
        m_chunks.push_back(std::move(chunk));
        m_used = 0;
        m_room = m_chunks.back()->size();
    }
    void* block = m_chunks.back()->data() + m_used;
    m_used += rounded;
    return block;
}

// `bytes` must round to the same size as in the Take call, or the block lands in the wrong list
// and is later handed out for another size. The block goes to the front of its list, so the one
// given last is taken first. Nothing returns to the system before the pool is destroyed.
void CScriptPagePool::Give(void* block, size_t bytes) {
    const size_t rounded = Rounded(bytes);
    auto blocks = std::find_if(m_free.begin(), m_free.end(), [&](const FreeBlocks& b) { return b.bytes == rounded; });
    if (blocks == m_free.end()) {
        m_free.push_back({rounded, nullptr});
        blocks = m_free.end() - 1;
    }
    // From here on the block's first bytes are a list link, so the caller must be done with its
    // contents.
    std::memcpy(block, &blocks->first, sizeof blocks->first);
    blocks->first = block;
}

// Doubles the capacity until the request and one spare byte fit. With 500000 bytes written and
// 100000 more wanted, 600001 exceeds 524288, so the buffer grows to 1048576, which is also the
// size from which it is mapped. Only the bytes written so far are carried over, and pointers into
// m_code become invalid.
bool CScriptCompilerInternal::GrowCodeRoom(size_t bytes) {
    const size_t needed = static_cast<size_t>(m_codeLength) + bytes + 1;
    size_t capacity = m_code.empty() ? kCodeBufferStep : m_code.size();
    while (capacity < needed) {
        capacity *= 2;
    }
    m_code.Resize(capacity, static_cast<size_t>(m_codeLength));
    return true;
}

// The length goes back to 0 together with the memory; otherwise the next instruction would be
// placed behind bytes that no longer exist.
void CScriptCompilerInternal::FreeCodeBuffer() {
    m_code.Free();
    m_codeLength = 0;
    m_labels.Release();
    m_references.Release();
    m_lineRecords.Release();
    m_variableRecords.Release();
    m_backEndRoom.Free();
}

void CScriptCompilerInternal::PutInt16(uint32_t value) {
    StoreCode16(AppendCode(2), value);
}

void CScriptCompilerInternal::PutInt32(uint32_t value) {
    StoreCode32(AppendCode(4), value);
}

// Overwrites four bytes already written, without changing m_codeLength. It takes an offset and not
// a pointer, because the buffer may have moved since the operand was stored.
void CScriptCompilerInternal::StoreBigEndian32(int32_t position, uint32_t value) {
    StoreCode32(m_code.data() + position, value);
}

// Appends formatted text to the code buffer in two passes: the first measures, the second writes.
// Output that is empty or fails to format adds nothing.
void CScriptCompilerInternal::PrintText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        // vsnprintf also writes a closing NUL, which needs one byte more. m_codeLength does not
        // count it, so the next text overwrites it.
        EnsureCodeRoom(static_cast<size_t>(length) + 1);
        std::vsnprintf(reinterpret_cast<char*>(m_code.data() + m_codeLength), static_cast<size_t>(length) + 1,
                       format, arguments);
        m_codeLength += length;
    }
    va_end(arguments);
}

// Shows m_codePosition and not m_codeLength, which counts characters when a listing is made. Each
// emitter therefore prints first and moves m_codePosition afterwards.
void CScriptCompilerInternal::PrintListingAddress() {
    PrintText("  %08x   ", static_cast<uint32_t>(m_codePosition));
}

// A label takes up no code, so m_codePosition stays as it is; in byte code mode nothing is
// written.
void CScriptCompilerInternal::PrintLabel(const char* format, int32_t id) {
    if (m_textOutput) {
        PrintText(format, static_cast<uint32_t>(id));
    }
}

void CScriptCompilerInternal::BeginInstruction(uint8_t opcode, uint8_t type) {
    uint8_t* at = AppendCode(2);
    at[0] = opcode;
    at[1] = type;
}

void CScriptCompilerInternal::EmitSimple(uint8_t opcode, uint8_t type, const char* mnemonic) {
    if (m_textOutput) {
        PrintListingAddress();
        PrintText("%s\n", mnemonic);
    } else {
        BeginInstruction(opcode, type);
    }
    // Moved in both modes by the size of the byte form, so that addresses in a listing match the
    // offsets in the compiled code.
    m_codePosition += 2;
}

// Prints the line only; unlike the Emit methods it leaves m_codePosition to the caller. Negative
// offsets appear in two's complement, so -8 is shown as fffffff8.
void CScriptCompilerInternal::PrintStackCopy(uint8_t opcode, int32_t offset, uint32_t size) {
    const char* name = opcode == 0x01 ? "CPDOWNSP" : opcode == 0x03 ? "CPTOPSP" : opcode == 0x26 ? "CPDOWNBP" : "CPTOPBP";
    PrintListingAddress();
    PrintText("%s %08x,%04x\n", name, static_cast<uint32_t>(offset), size & 0xFFFFu);
}

void CScriptCompilerInternal::EmitConstInt(int32_t value) {
    if (m_textOutput) {
        PrintListingAddress();
        PrintText("CONSTI %08x\n", static_cast<uint32_t>(value));
    } else {
        EmitWithOperand32(0x04, 0x03, static_cast<uint32_t>(value));
    }
    // Two bytes for opcode and type and four for the operand.
    m_codePosition += 6;
}

void CScriptCompilerInternal::EmitConstFloat(float value) {
    if (m_textOutput) {
        PrintListingAddress();
        PrintText("CONSTF %19.9f\n", static_cast<double>(value));
    } else {
        uint32_t bits = 0;
        // Copies the bit pattern without converting the value: 1.0 becomes 3F800000 and is stored
        // as 3F 80 00 00.
        std::memcpy(&bits, &value, sizeof(bits));
        EmitWithOperand32(0x04, 0x04, bits);
    }
    m_codePosition += 6;
}

// The length is a 16-bit operand in front of the text, and no closing NUL is stored. "abc" becomes
// 04 05 00 03 61 62 63, seven bytes in all.
void CScriptCompilerInternal::EmitConstString(std::string_view text) {
    const uint32_t length = static_cast<uint32_t>(text.size()) & 0xFFFFu;
    if (m_textOutput) {
        // The listing shows the text up to its first NUL, as %s would.
        PrintListingAddress();
        PrintText("CONSTS %04x %.*s\n", length, static_cast<int>(text.size()), text.data());
    } else {
        uint8_t* at = AppendCode(4 + length);
        at[0] = 0x04;
        at[1] = 0x05;
        StoreCode16(at + 2, length);
        std::memcpy(at + 4, text.data(), length);
    }
    m_codePosition += 4 + static_cast<int32_t>(length);
}

void CScriptCompilerInternal::EmitConstObject(int32_t value) {
    if (m_textOutput) {
        PrintListingAddress();
        PrintText("CONSTO %08x\n", static_cast<uint32_t>(value));
    } else {
        EmitWithOperand32(0x04, 0x06, static_cast<uint32_t>(value));
    }
    m_codePosition += 6;
}

// The action number takes two bytes and the argument count one: number 0x0102 with 3 arguments is
// stored as 05 00 01 02 03.
void CScriptCompilerInternal::EmitAction(uint32_t number, uint32_t argumentCount) {
    if (m_textOutput) {
        PrintListingAddress();
        PrintText("ACTION %04x %02x\n", number & 0xFFFFu, argumentCount & 0xFFu);
    } else {
        uint8_t* at = AppendCode(5);
        at[0] = 0x05;
        at[1] = 0x00;
        StoreCode16(at + 2, number);
        at[4] = static_cast<uint8_t>(argumentCount);
    }
    m_codePosition += 5;
}

namespace {

const char* OperatorName(uint8_t opcode) {
    switch (opcode) {
    case 0x06: return "LOGAND";
    case 0x07: return "LOGOR";
    case 0x08: return "INCOR";
    case 0x09: return "EXCOR";
    case 0x0A: return "BOOLAND";
    case 0x0B: return "EQUAL";
    case 0x0C: return "NEQUAL";
    case 0x0D: return "GEQ";
    case 0x0E: return "GT";
    case 0x0F: return "LT";
    case 0x10: return "LEQ";
    case 0x11: return "SHLEFT";
    case 0x12: return "SHRIGHT";
    case 0x13: return "USHRIGHT";
    case 0x14: return "ADD";
    case 0x15: return "SUB";
    case 0x16: return "MUL";
    case 0x17: return "DIV";
    case 0x18: return "MOD";
    case 0x19: return "NEG";
    case 0x1A: return "COMP";
    case 0x22: return "NOT";
    default: return "?";
    }
}

// The operand suffix of a listing line ("II", "FV", "P2P2", ...).
std::string OperandSuffix(uint8_t type) {
    switch (type) {
    case 0x03: return "I";
    case 0x04: return "F";
    case 0x20: return "II";
    case 0x21: return "FF";
    case 0x22: return "OO";
    case 0x23: return "SS";
    case 0x25: return "IF";
    case 0x26: return "FI";
    case 0x3A: return "VV";
    case 0x3B: return "VF";
    case 0x3C: return "FV";
    default: break;
    }
    // The last digit of the type is the number in the suffix, so 0x32 gives "P2P2". Types not
    // covered give an empty suffix; 0x24 never needs one, since EmitOperator prints "TT" itself.
    if (type >= 0x30 && type <= 0x39) {
        const char digit = static_cast<char>('0' + (type - 0x30));
        return std::string("P") + digit + "P" + digit;
    }
    return "";
}

}  // namespace

// Type 0x24 compares or handles whole structures and carries their size as an extra 16-bit
// operand, making four bytes instead of two. Opcode 0x14 with type 0x20 is stored as 14 20 and
// listed as "ADDII".
void CScriptCompilerInternal::EmitOperator(uint8_t opcode, uint8_t type, uint32_t structureSize) {
    const int32_t size = type == 0x24 ? 4 : 2;
    if (m_textOutput) {
        PrintListingAddress();
        if (type == 0x24) {
            PrintText("%sTT %04x\n", OperatorName(opcode), structureSize & 0xFFFFu);
        } else if (opcode == 0x11 || opcode == 0x12) {
            // Shifts are listed by their name alone, without an operand suffix.
            PrintText("%s\n", OperatorName(opcode));
        } else {
            PrintText("%s%s\n", OperatorName(opcode), OperandSuffix(type).c_str());
        }
    } else {
        BeginInstruction(opcode, type);
        if (type == 0x24) {
            PutInt16(structureSize);
        }
    }
    m_codePosition += size;
}

// An adjustment of -4 is listed as "MOVSP fffffffc" and stored as 1B 00 FF FF FF FC.
void CScriptCompilerInternal::EmitMoveStack(int32_t adjustment) {
    if (m_textOutput) {
        PrintListingAddress();
        PrintText("MOVSP %08x\n", static_cast<uint32_t>(adjustment));
    } else {
        EmitWithOperand32(0x1B, 0x00, static_cast<uint32_t>(adjustment));
    }
    m_codePosition += 6;
}

// Target names appear only in listings, so byte code mode skips the formatting and leaves an empty
// string. `size` must be at least 1; longer names are cut to fit.
void CScriptCompilerInternal::FormatJumpTarget(char* target, size_t size, const char* format, ...) {
    if (!m_textOutput) {
        target[0] = '\0';
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(target, size, format, arguments);
    va_end(arguments);
}

// Returns the offset of the four-byte distance in m_code, for patching once the target is known,
// or -1 for a listing, where the target is printed by name.
int32_t CScriptCompilerInternal::EmitJump(uint8_t opcode, int32_t distance, std::string_view target) {
    int32_t operand = -1;
    if (m_textOutput) {
        const char* name = opcode == 0x1D ? "JMP" : opcode == 0x1E ? "JSR" : opcode == 0x1F ? "JZ" : "JNZ";
        PrintListingAddress();
        PrintText("%s %.*s\n", name, static_cast<int>(target.size()), target.data());
    } else {
        EmitWithOperand32(opcode, 0x00, static_cast<uint32_t>(distance));
        // The operand was appended last, so it starts four bytes before the end.
        operand = m_codeLength - 4;
    }
    m_codePosition += 6;
    return operand;
}

// The distance is stored as 0, to be filled in through the returned offset. The target name is put
// together only for a listing.
int32_t CScriptCompilerInternal::EmitFunctionJump(uint8_t opcode, const char* prefix, std::string_view name) {
    if (!m_textOutput) {
        return EmitJump(opcode, 0, std::string_view());
    }
    std::string target(prefix);
    target += name;
    return EmitJump(opcode, 0, target);
}

// Makes an earlier forward jump land at the current end of the code. A jump at 100 has its operand
// at 102; with m_codeLength at 130 the distance is 130 - 100 = 30. The -1 that EmitJump returns
// for listings is ignored.
void CScriptCompilerInternal::PatchJumpHere(int32_t operandPosition) {
    // The distance counts from the jumping instruction's first byte, two before its operand.
    if (!m_textOutput && operandPosition >= 0) {
        StoreBigEndian32(operandPosition, static_cast<uint32_t>(m_codeLength - (operandPosition - 2)));
    }
}

// Three 16-bit operands follow the opcode and type: the total size, then the offset and size of
// the part that is kept. That makes 8 bytes.
void CScriptCompilerInternal::EmitDestruct(uint32_t total, uint32_t keptOffset, uint32_t keptSize) {
    if (m_textOutput) {
        PrintListingAddress();
        PrintText("DESTRUCT %04x,%04x,%04x\n", total & 0xFFFFu, keptOffset & 0xFFFFu, keptSize & 0xFFFFu);
    } else {
        uint8_t* at = AppendCode(8);
        at[0] = 0x21;
        at[1] = 0x01;
        StoreCode16(at + 2, total);
        StoreCode16(at + 4, keptOffset);
        StoreCode16(at + 6, keptSize);
    }
    m_codePosition += 8;
}

void CScriptCompilerInternal::EmitIncrement(uint8_t opcode, int32_t offset) {
    if (m_textOutput) {
        const char* name = opcode == 0x24 ? "INCISP" : opcode == 0x23 ? "DECISP" : opcode == 0x29 ? "INCIBP" : "DECIBP";
        PrintListingAddress();
        PrintText("%s %08x\n", name, static_cast<uint32_t>(offset));
    } else {
        EmitWithOperand32(opcode, 0x03, static_cast<uint32_t>(offset));
    }
    m_codePosition += 6;
}

// The type byte 0x10 is listed as the first of the three values, though the byte code holds only
// two 32-bit operands, which gives 2 + 4 + 4 = 10 bytes.
void CScriptCompilerInternal::EmitStoreState(uint32_t globalsSize, uint32_t stackSize) {
    if (m_textOutput) {
        PrintListingAddress();
        PrintText("STORE_STATE %08x %08x %08x\n", 0x10u, globalsSize, stackSize);
    } else {
        uint8_t* at = AppendCode(10);
        at[0] = 0x2C;
        at[1] = 0x10;
        StoreCode32(at + 2, globalsSize);
        StoreCode32(at + 6, stackSize);
    }
    m_codePosition += 10;
}

// The short form changes only the name in the listing; both forms are stored as 20 00.
void CScriptCompilerInternal::EmitReturn(bool shortForm) {
    EmitSimple(0x20, 0x00, shortForm ? "RETN" : "RET");
}
