/*
 * Executes KCS byte code on a stack of typed slots and records the engine calls it makes as text.
 * Run checks the header and hands over to Execute, which steps through the instructions and passes
 * engine calls to Action. A stored state waits as pending until the Defer action queues it, and
 * RunDeferred later resumes from such a snapshot. Offsets and sizes in the code are in bytes and a
 * slot counts as four, hence the divisions by 4. Any failure goes through Fail and ends the run
 * with false.
 */
#include "support/kcsinterpreter.h"

#include <cstdio>
#include <cstring>

namespace scripttest {

namespace {

// Two decimals give the recorded calls a fixed form: 1.5 becomes "1.50". Text beyond 31 characters
// is cut.
std::string FormatFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    return text;
}

}  // namespace

KcsInterpreter::KcsInterpreter(std::vector<uint8_t> code) : m_code(std::move(code)) {}

// The first message is kept, so a cause such as "pop from an empty stack" survives when the caller
// then fails with its own, more general text. The constant false lets callers return the result
// directly.
bool KcsInterpreter::Fail(const std::string& why) {
    if (m_error.empty()) {
        m_error = why;
    }
    return false;
}

// The index is signed and 64 bits wide, so an offset reaching below the stack is seen as negative
// and does not wrap. The pointer holds only until the stack next changes size.
KcsSlot* KcsInterpreter::At(int64_t slotIndex) {
    if (slotIndex < 0 || slotIndex >= static_cast<int64_t>(m_stack.size())) {
        Fail("stack access out of range");
        return nullptr;
    }
    return &m_stack[static_cast<size_t>(slotIndex)];
}

bool KcsInterpreter::Pop(KcsSlot* slot) {
    if (m_stack.empty()) {
        return Fail("pop from an empty stack");
    }
    *slot = m_stack.back();
    m_stack.pop_back();
    return true;
}

bool KcsInterpreter::Run() {
    // The header is nine signature bytes and a four-byte length. The size is tested first, so
    // neither the comparison nor the length bytes read past the end.
    if (m_code.size() < 13 || std::memcmp(m_code.data(), "KCS V1.0B", 9) != 0) {
        return Fail("bad header");
    }
    // Big-endian: the bytes 0, 0, 1, 2 give 258. The length counts the whole file, header
    // included.
    const uint32_t length = static_cast<uint32_t>(m_code[9]) << 24 | static_cast<uint32_t>(m_code[10]) << 16 |
                            static_cast<uint32_t>(m_code[11]) << 8 | m_code[12];
    if (length != m_code.size()) {
        return Fail("header length differs from the file length");
    }
    return Execute(13);
}

bool KcsInterpreter::RunDeferred(const KcsDeferred& deferred) {
    // The snapshot replaces the current stack and base. Everything needed is copied out before
    // execution starts, as the run itself may add to the deferred list. Recorded calls continue in
    // the same list.
    m_stack = deferred.stack;
    m_basePointer = deferred.basePointer;
    return Execute(deferred.start);
}

// The test specification's engine functions, in their action numbers' order.
bool KcsInterpreter::Action(uint32_t number, uint32_t argumentCount) {
    KcsSlot a, b, c, d;
    // Checks for whatever kind is passed, not just int. The first argument is the topmost slot, so
    // code pushes the arguments last to first: for Roll(2, 6) it pushes 6, then 2.
    auto popInt = [&](KcsSlot* slot, uint8_t kind) { return Pop(slot) && (slot->kind == kind || Fail("argument type")); };
    switch (number) {
    case 0:  // void Speak(string, float)
        // The count is tested before anything is popped. When a pop fails, its more precise
        // message has already been stored and this one is ignored.
        if (argumentCount != 2 || !popInt(&a, 0x05) || !popInt(&b, 0x04)) return Fail("Speak");
        m_calls.push_back("Speak(" + a.text + "," + FormatFloat(b.real) + ")");
        return true;
    case 1:  // int Roll(int, int)
        if (argumentCount != 2 || !popInt(&a, 0x03) || !popInt(&b, 0x03)) return Fail("Roll");
        m_calls.push_back("Roll(" + std::to_string(a.integer) + "," + std::to_string(b.integer) + ")");
        // The result comes from the rollResult setting, so a test can steer the branches that
        // depend on it.
        m_stack.push_back(KcsSlot{0x03, rollResult, 0.0f, {}});
        return true;
    case 2:  // float Distance(object, object)
        if (argumentCount != 2 || !popInt(&a, 0x06) || !popInt(&b, 0x06)) return Fail("Distance");
        m_calls.push_back("Distance(" + std::to_string(a.integer) + "," + std::to_string(b.integer) + ")");
        m_stack.push_back(KcsSlot{0x04, 0, 1.5f, {}});
        return true;
    case 3:  // object GetSelf()
        m_calls.push_back("GetSelf()");
        // The object is always number 7, so Name of it yields "n7".
        m_stack.push_back(KcsSlot{0x06, 7, 0.0f, {}});
        return true;
    case 4:  // string Name(object)
        if (argumentCount != 1 || !popInt(&a, 0x06)) return Fail("Name");
        m_calls.push_back("Name(" + std::to_string(a.integer) + ")");
        m_stack.push_back(KcsSlot{0x05, 0, 0.0f, "n" + std::to_string(a.integer)});
        return true;
    case 5:  // vector Position(object, vector)
        // A vector takes three float slots, so these two arguments need four pops.
        if (argumentCount != 2 || !popInt(&a, 0x06) || !popInt(&b, 0x04) || !popInt(&c, 0x04) || !popInt(&d, 0x04))
            return Fail("Position");
        m_calls.push_back("Position(" + std::to_string(a.integer) + "," + FormatFloat(b.real) + "," + FormatFloat(c.real) +
                          "," + FormatFloat(d.real) + ")");
        m_stack.push_back(KcsSlot{0x04, 0, b.real + 1.0f, {}});
        m_stack.push_back(KcsSlot{0x04, 0, c.real + 2.0f, {}});
        m_stack.push_back(KcsSlot{0x04, 0, d.real + 3.0f, {}});
        return true;
    case 8:  // void Defer(action)
        // An action argument has no slot on the stack; it is the state saved by STORE_STATE, so
        // nothing is popped here.
        if (argumentCount != 1 || !m_hasPendingState) return Fail("Defer");
        m_calls.push_back("Defer()");
        m_deferred.push_back(m_pendingState);
        // One stored state serves one Defer; a second without a new STORE_STATE fails.
        m_hasPendingState = false;
        return true;
    case 9:  // talent BestTalent(int, float)
        if (argumentCount != 2 || !popInt(&a, 0x03) || !popInt(&b, 0x04)) return Fail("BestTalent");
        m_calls.push_back("BestTalent(" + std::to_string(a.integer) + "," + FormatFloat(b.real) + ")");
        // The slot carries just the talent kind, with no value in it.
        m_stack.push_back(KcsSlot{0x12, 0, 0.0f, {}});
        return true;
    default:
        return Fail("unknown action " + std::to_string(number));
    }
}

bool KcsInterpreter::Execute(uint32_t start) {
    // Return addresses are kept apart from the value stack. The list starts empty for each run, so
    // the outermost return ends deferred code just as it ends the main code.
    std::vector<uint32_t> returns;
    uint32_t pc = start;
    // Reads past the end give 0, so an instruction cut off at the end of the code cannot read
    // outside the buffer.
    auto u8 = [&](uint32_t at) -> uint32_t { return at < m_code.size() ? m_code[at] : 0; };
    auto u16 = [&](uint32_t at) -> uint32_t { return u8(at) << 8 | u8(at + 1); };
    auto i32 = [&](uint32_t at) -> int32_t {
        return static_cast<int32_t>(u8(at) << 24 | u8(at + 1) << 16 | u8(at + 2) << 8 | u8(at + 3));
    };
    // Bounds endless loops in the tested code: a run that has not returned within this many
    // instructions fails.
    const int64_t limit = static_cast<int64_t>(stepLimit);
    for (int64_t step = 0; step < limit; ++step) {
        if (pc + 2 > m_code.size()) {
            return Fail("pc outside the code");
        }
        const uint8_t opcode = m_code[pc];
        const uint8_t type = m_code[pc + 1];
        // The depth before the instruction acts. Stack offsets below count from here, even while
        // the instruction pushes.
        const int64_t top = static_cast<int64_t>(m_stack.size());
        switch (opcode) {
        case 0x01: case 0x03: case 0x26: case 0x27: {  // CPDOWNSP CPTOPSP CPDOWNBP CPTOPBP
            const int32_t offset = i32(pc + 2);
            const int64_t slots = u16(pc + 6) / 4;
            // Offsets from the top are negative: with five slots, offset -8 gives base 3, the
            // second slot from the top. The BP forms count from the saved base instead.
            const int64_t base = (opcode == 0x01 || opcode == 0x03 ? top : m_basePointer) + offset / 4;
            if (opcode == 0x03 || opcode == 0x27) {
                for (int64_t i = 0; i < slots; ++i) {
                    // Looked up anew in each round, because the push may move the stack's storage.
                    KcsSlot* from = At(base + i);
                    if (from == nullptr) return false;
                    m_stack.push_back(*from);
                }
            } else {
                for (int64_t i = 0; i < slots; ++i) {
                    KcsSlot* to = At(base + i);
                    // The source is the topmost block, and it stays on the stack after the copy.
                    KcsSlot* from = At(top - slots + i);
                    if (to == nullptr || from == nullptr) return false;
                    *to = *from;
                }
            }
            pc += 8;
            break;
        }
        case 0x02: {  // RSADD
            KcsSlot slot;
            slot.kind = type;
            m_stack.push_back(slot);
            pc += 2;
            break;
        }
        case 0x04: {  // CONST
            KcsSlot slot;
            slot.kind = type;
            if (type == 0x05) {
                // A string has a two-byte length and then its characters, so "abc" takes 7 bytes
                // in all; the other constants take 6.
                const uint32_t length = u16(pc + 2);
                if (pc + 4 + length > m_code.size()) return Fail("string outside the code");
                slot.text.assign(reinterpret_cast<const char*>(m_code.data()) + pc + 4, length);
                pc += 4 + length;
            } else {
                const int32_t value = i32(pc + 2);
                // The four bytes are the float's bit pattern, not a number to convert: 0x3F800000
                // becomes 1.0.
                if (type == 0x04) std::memcpy(&slot.real, &value, sizeof(value));
                else slot.integer = value;
                pc += 6;
            }
            m_stack.push_back(slot);
            break;
        }
        case 0x05:
            if (!Action(u16(pc + 2), u8(pc + 4))) return false;
            pc += 5;
            break;
        case 0x1B: {  // MOVSP
            const int64_t slots = top + i32(pc + 2) / 4;
            // The stack may shrink or stay as it is, but not grow: with five slots, -8 leaves
            // three.
            if (slots < 0 || slots > top) return Fail("MOVSP out of range");
            m_stack.resize(static_cast<size_t>(slots));
            pc += 6;
            break;
        }
        // Jumps count from the start of their own instruction. The unsigned addition wraps, so -6
        // at position 40 leads to 34.
        case 0x1D: pc += static_cast<uint32_t>(i32(pc + 2)); break;
        case 0x1E:
            // Execution resumes behind the six-byte call instruction.
            returns.push_back(pc + 6);
            pc += static_cast<uint32_t>(i32(pc + 2));
            break;
        case 0x1F: case 0x25: {  // JZ JNZ
            KcsSlot value;
            // The tested value is consumed whether or not the jump is taken.
            if (!Pop(&value) || value.kind != 0x03) return Fail("jump test not int");
            const bool jump = opcode == 0x1F ? value.integer == 0 : value.integer != 0;
            pc += jump ? static_cast<uint32_t>(i32(pc + 2)) : 6u;
            break;
        }
        case 0x20:
            // With no call left to return to, this ends the run successfully.
            if (returns.empty()) return true;
            pc = returns.back();
            returns.pop_back();
            break;
        case 0x21: {  // DESTRUCT
            const int64_t total = u16(pc + 2) / 4, kept = u16(pc + 4) / 4, size = u16(pc + 6) / 4;
            if (total > top || kept + size > total) return Fail("DESTRUCT out of range");
            // Removes a block from the top but saves a part of it. With sizes 12, 4 and 4 and the
            // slots A B C on top, B alone remains. The part is copied out first because the resize
            // destroys it.
            std::vector<KcsSlot> part(m_stack.end() - total + kept, m_stack.end() - total + kept + size);
            m_stack.resize(static_cast<size_t>(top - total));
            m_stack.insert(m_stack.end(), part.begin(), part.end());
            pc += 8;
            break;
        }
        case 0x23: case 0x24: case 0x28: case 0x29: {  // DECISP INCISP DECIBP INCIBP
            // The two lower opcodes address from the top, the other two from the base pointer.
            const int64_t base = opcode <= 0x24 ? top : m_basePointer;
            KcsSlot* slot = At(base + i32(pc + 2) / 4);
            if (slot == nullptr || slot->kind != 0x03) return Fail("increment of a non-int");
            slot->integer += (opcode == 0x24 || opcode == 0x29) ? 1 : -1;
            pc += 6;
            break;
        }
        case 0x2A: {  // SAVEBP
            KcsSlot saved;
            saved.integer = m_basePointer;
            // The base becomes the index of the slot that holds the old base. With four slots
            // present it is 4, so offset -4 from the base reaches slot 3, the last one before the
            // saved value.
            m_basePointer = static_cast<int32_t>(top);
            m_stack.push_back(saved);
            pc += 2;
            break;
        }
        case 0x2B: {
            KcsSlot saved;
            // The saved base must be on top again, so code has to clear whatever it pushed since
            // SAVEBP.
            if (!Pop(&saved)) return false;
            m_basePointer = saved.integer;
            pc += 2;
            break;
        }
        case 0x2C:  // STORE_STATE: the deferred code follows this and the JMP after it
            // The type byte is the distance to the deferred code: 16 covers the 10 bytes here and
            // the 6 of the JMP. The whole stack is copied, whatever sizes the instruction gives,
            // so later changes do not reach the snapshot.
            m_pendingState = KcsDeferred{pc + type, m_stack, m_basePointer};
            m_hasPendingState = true;
            pc += 10;
            break;
        case 0x2D: pc += 2; break;
        case 0x19: case 0x1A: case 0x22: {  // NEG COMP NOT
            if (m_stack.empty()) return Fail("unary on an empty stack");
            KcsSlot& slot = m_stack.back();
            // Integer negation goes through unsigned arithmetic, so the lowest int wraps to itself
            // and does not overflow.
            if (opcode == 0x19 && type == 0x04) slot.real = -slot.real;
            else if (opcode == 0x19) slot.integer = static_cast<int32_t>(0u - static_cast<uint32_t>(slot.integer));
            else if (opcode == 0x1A) slot.integer = ~slot.integer;
            else slot.integer = slot.integer == 0 ? 1 : 0;
            pc += 2;
            break;
        }
        default: {  // binary operators
            if (opcode < 0x06 || opcode > 0x18) return Fail("unknown opcode " + std::to_string(opcode));
            // Operands take one slot unless the type says otherwise: 0x24 gives the size in bytes,
            // so 8 means two slots each, 0x3A has vectors on both sides, 0x3B on the left and 0x3C
            // on the right.
            int64_t leftSlots = 1, rightSlots = 1;
            if (type == 0x24) leftSlots = rightSlots = u16(pc + 2) / 4;
            if (type == 0x3A) leftSlots = rightSlots = 3;
            if (type == 0x3B) leftSlots = 3;
            if (type == 0x3C) rightSlots = 3;
            if (leftSlots + rightSlots > top) return Fail("operands missing");
            // The left operand was pushed first and lies below the right. Both are copied because
            // l and r must stay valid after the stack is cut.
            std::vector<KcsSlot> left(m_stack.end() - leftSlots - rightSlots, m_stack.end() - rightSlots);
            std::vector<KcsSlot> right(m_stack.end() - rightSlots, m_stack.end());
            m_stack.resize(static_cast<size_t>(top - leftSlots - rightSlots));
            const KcsSlot& l = left[0];
            const KcsSlot& r = right[0];
            // Lets the mixed int and float types share one path by converting the int side.
            auto real = [](const KcsSlot& s) { return s.kind == 0x04 ? s.real : static_cast<float>(s.integer); };
            auto pushInt = [&](int32_t v) { m_stack.push_back(KcsSlot{0x03, v, 0.0f, {}}); };
            auto pushFloat = [&](float v) { m_stack.push_back(KcsSlot{0x04, 0, v, {}}); };
            const bool ints = type == 0x20;
            const bool floats = type == 0x21 || type == 0x25 || type == 0x26;
            switch (opcode) {
            case 0x06: pushInt(l.integer && r.integer); break;
            case 0x07: pushInt(l.integer || r.integer); break;
            case 0x08: pushInt(l.integer | r.integer); break;
            case 0x09: pushInt(l.integer ^ r.integer); break;
            case 0x0A: pushInt(l.integer & r.integer); break;
            case 0x0B: case 0x0C: {
                bool same = left.size() == right.size();
                for (size_t i = 0; same && i < left.size(); ++i) {
                    // All three value members are compared but the kinds are not. Structures are
                    // equal when every slot matches.
                    same = left[i].integer == right[i].integer && left[i].real == right[i].real && left[i].text == right[i].text;
                }
                pushInt(opcode == 0x0B ? same : !same);
                break;
            }
            case 0x0D: pushInt(ints ? l.integer >= r.integer : l.real >= r.real); break;
            case 0x0E: pushInt(ints ? l.integer > r.integer : l.real > r.real); break;
            case 0x0F: pushInt(ints ? l.integer < r.integer : l.real < r.real); break;
            case 0x10: pushInt(ints ? l.integer <= r.integer : l.real <= r.real); break;
            // The count is masked to 0..31, so shifting by 33 shifts by 1.
            case 0x11: pushInt(static_cast<int32_t>(static_cast<uint32_t>(l.integer) << (r.integer & 31))); break;
            case 0x12: pushInt(l.integer >> (r.integer & 31)); break;
            // Fills with zeros where the shift above keeps the sign: -8 by 1 gives 0x7FFFFFFC here
            // and -4 there.
            case 0x13: pushInt(static_cast<int32_t>(static_cast<uint32_t>(l.integer) >> (r.integer & 31))); break;
            case 0x18:
                if (r.integer == 0) return Fail("modulus by zero");
                pushInt(l.integer % r.integer);
                break;
            default: {  // ADD SUB MUL DIV
                if (type == 0x23) {
                    m_stack.push_back(KcsSlot{0x05, 0, 0.0f, l.text + r.text});
                } else if (type == 0x3A || type == 0x3B || type == 0x3C) {
                    // Works component by component, with a scalar side used for all three: (1, 2,
                    // 3) times 2 gives (2, 4, 6).
                    for (int i = 0; i < 3; ++i) {
                        const float a = type == 0x3C ? l.real : left[static_cast<size_t>(i)].real;
                        const float b = type == 0x3B ? r.real : right[static_cast<size_t>(i)].real;
                        pushFloat(opcode == 0x14 ? a + b : opcode == 0x15 ? a - b : opcode == 0x16 ? a * b : a / b);
                    }
                } else if (ints) {
                    // Integer division by zero is undefined in C++, so it ends the run as an
                    // error; float division has no such test.
                    if (opcode == 0x17 && r.integer == 0) return Fail("division by zero");
                    pushInt(opcode == 0x14 ? l.integer + r.integer : opcode == 0x15 ? l.integer - r.integer
                            : opcode == 0x16 ? l.integer * r.integer : l.integer / r.integer);
                } else if (floats) {
                    const float a = real(l), b = real(r);
                    pushFloat(opcode == 0x14 ? a + b : opcode == 0x15 ? a - b : opcode == 0x16 ? a * b : a / b);
                } else {
                    return Fail("bad arithmetic type");
                }
                break;
            }
            }
            // The structure forms carry a two-byte size after the type, which has to be stepped
            // over as well.
            pc += type == 0x24 ? 4 : 2;
            break;
        }
        }
    }
    return Fail("step limit reached");
}

}  // namespace scripttest
