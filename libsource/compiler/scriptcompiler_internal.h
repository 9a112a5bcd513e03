// State and operations of the compiler behind CScriptCompiler.
//
// The front end (driver, specification reader, lexer, parser) fills the identifier table
// and builds the parse tree; code generation takes over in RunBackEnd (scriptbackend.cpp).
// Identifier entries below m_specificationCount are the specification's engine actions
// and constants; entries from there up to m_identifierCount are the script's own and are
// removed by DeleteScriptIdentifiers at the end of every compile.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/scriptcompiler.h"
#include "compiler/scriptparsetree_internal.h"

class CExoFile;
namespace plat::sys {
class File;
}

// Sources, messages and the log as the compiler uses them. A source stays valid until
// ReleaseSource of the same slot (0..15 for the include stack, 16 for the specification).
class IScriptCompilerServices {
public:
    virtual ~IScriptCompilerServices() = default;
    // 0 and the text, or -603 when there is no such source.
    virtual int32_t LoadSource(int32_t slot, const std::string& name, const uint8_t** data,
                               uint32_t* size) = 0;
    virtual void ReleaseSource(int32_t slot) = 0;
    // Talk-table text of the StrRef; empty when there is none.
    virtual std::string FetchMessage(uint32_t strRef) = 0;
    virtual void WriteLog(const std::string& text) = 0;
    virtual void FlushLog() = 0;
};

// Result codes of the front end.
enum ScriptResult : int32_t {
    kScriptErrorAlreadyReported = -1,
    kScriptErrorUnexpectedCharacter = -560,
    kScriptErrorStackEmpty = -561,
    kScriptErrorBlockEnd = -563,
    kScriptErrorEndOfFileExpected = -564,
    kScriptErrorVariableName = -565,
    kScriptErrorSyntax = -566,
    kScriptErrorType = -567,
    kScriptErrorOpenParenthesis = -568,
    kScriptErrorCloseParenthesis = -569,
    kScriptErrorCallOpen = -571,
    kScriptErrorCallClose = -572,
    kScriptErrorSemicolon = -573,
    kScriptErrorNotAssignable = -575,
    kScriptErrorTableFull = -577,
    kScriptErrorIntegerConstant = -578,
    kScriptErrorFloatConstant = -579,
    kScriptErrorStringConstant = -580,
    kScriptErrorDoWhile = -596,
    kScriptErrorDeclarationName = -597,
    kScriptErrorAfterTopLevelName = -598,
    kScriptErrorParametersClose = -599,
    kScriptErrorFieldType = -600,
    kScriptErrorStructureEnd = -601,
    kScriptErrorUnknownDirective = -602,
    kScriptErrorNoSource = -603,
    kScriptErrorRecursiveInclude = -604,
    kScriptErrorTooManyFiles = -605,
    kScriptErrorReturnEnd = -606,
    kScriptErrorSpecificationToken = -607,
    kScriptErrorUndeclarableType = -608,
    kScriptErrorDefinedTwice = -609,
    kScriptErrorTokenTooLong = -610,
    kScriptErrorParameterMismatch = -617,
    kScriptErrorUndefinedName = -622,
    kScriptErrorParameterName = -627,
    kScriptErrorMissingDefault = -628,
    kScriptErrorDefaultNotAllowed = -629,
    kScriptErrorDefaultNotConstant = -630,
    kScriptErrorVectorConstant = -631,
    kScriptErrorConditionalColon = -1595,
    kScriptErrorDefaultColon = -1601,
    kScriptErrorCaseColon = -1602,
    kScriptErrorJumpEnd = -1603,
    kScriptErrorConstType = -3741,
    kScriptErrorConstInitialiser = -3752,
    kScriptErrorTooManyParameters = -4835,
    kScriptErrorLineFeedInString = -4855,
    kScriptErrorElseWithoutIf = -6823,
    kScriptErrorSwitchBody = -9081,
    kScriptErrorWhileBody = -9082,
    kScriptErrorForBody = -9083,
    kScriptErrorIfBody = -10407,
    kScriptErrorElseBody = -40104,
};

// Token kinds as the lexer hands them on (type keywords double as parameter type codes).
enum ScriptToken : int32_t {
    kTokenDivide = 1, kTokenInteger = 4, kTokenFloat = 5, kTokenVectorValue = 6, kTokenString = 7,
    kTokenLogicalAnd = 8, kTokenLogicalOr = 9, kTokenMinus = 10, kTokenOpenBrace = 11,
    kTokenCloseBrace = 12, kTokenOpenParenthesis = 13, kTokenCloseParenthesis = 14,
    kTokenSemicolon = 15, kTokenComma = 16, kTokenIf = 17, kTokenElse = 18, kTokenEndOfFile = 19,
    kTokenGreaterOrEqual = 20, kTokenLessOrEqual = 21, kTokenGreater = 22, kTokenLess = 23,
    kTokenNotEqual = 24, kTokenEqual = 25, kTokenPlus = 26, kTokenModulus = 27,
    kTokenAssign = 28, kTokenInt = 29, kTokenFloatKeyword = 30, kTokenStringKeyword = 31,
    kTokenObject = 32, kTokenIdentifier = 33,
    kTokenIntFunction = 34, kTokenFloatFunction = 35, kTokenStringFunction = 36,
    kTokenObjectFunction = 37, kTokenVoidFunction = 38,
    kTokenBitwiseOr = 39, kTokenExclusiveOr = 40, kTokenBitwiseAnd = 41, kTokenShiftLeft = 42,
    kTokenShiftRight = 43, kTokenMultiply = 44, kTokenHexInteger = 45,
    kTokenUnsignedShiftRight = 46, kTokenAction = 47, kTokenComplement = 48, kTokenReturn = 49,
    kTokenWhile = 50, kTokenFor = 51, kTokenDo = 52, kTokenVoid = 53, kTokenStruct = 54,
    kTokenPoint = 55, kTokenStructureFunction = 56, kTokenInclude = 57, kTokenNot = 58,
    kTokenVector = 59, kTokenDefine = 60, kTokenEngineNumStructures = 61,
    kTokenEngineStructureDefinition = 62, kTokenEngineStructure0 = 63,
    kTokenEngineStructureFunction0 = 73, kTokenObjectSelf = 83, kTokenObjectInvalid = 84,
    kTokenOpenBracket = 86, kTokenCloseBracket = 87, kTokenIncrement = 88,
    kTokenDecrement = 89, kTokenMinusAssign = 90, kTokenPlusAssign = 91,
    kTokenMultiplyAssign = 92, kTokenDivideAssign = 93, kTokenModulusAssign = 94,
    kTokenAndAssign = 95, kTokenExclusiveOrAssign = 96, kTokenOrAssign = 97,
    kTokenShiftLeftAssign = 98, kTokenShiftRightAssign = 99,
    kTokenUnsignedShiftRightAssign = 100, kTokenQuestion = 101, kTokenColon = 102,
    kTokenCase = 103, kTokenBreak = 104, kTokenSwitch = 105, kTokenDefault = 106,
    kTokenContinue = 107, kTokenConst = 108,
};

// Lexer states that exist only while a token is read.
enum ScriptLexState : int32_t {
    kLexIdle = 0, kLexLineComment = 2, kLexBlockComment = 3, kLexIdentifier = 6,
};

// Identifier-entry type codes (function return types, constant types).
enum ScriptIdentifierType : int32_t {
    kIdTypeInt = 34, kIdTypeFloat = 35, kIdTypeString = 36, kIdTypeObject = 37,
    kIdTypeVoid = 38, kIdTypeStructure = 56, kIdTypeEngineStructure0 = 73,
};

// Parameter type codes (the type keywords' token kinds).
enum ScriptParameterType : uint8_t {
    kParamInt = 29, kParamFloat = 30, kParamString = 31, kParamObject = 32, kParamAction = 47,
    kParamVoid = 53, kParamStructure = 54, kParamEngineStructure0 = 63,
};

inline constexpr int32_t kIdentifierTableSize = 16384;
inline constexpr int32_t kHashSlotCount = 32768;
inline constexpr int32_t kMaxParameters = 32;
inline constexpr int32_t kEngineStructureSlots = 10;
inline constexpr int32_t kFileNameTableSize = 128;
inline constexpr int32_t kIncludeStackSize = 16;
inline constexpr int32_t kTokenTextSize = 512;
inline constexpr int32_t kSpecificationSourceSlot = kIncludeStackSize;
inline constexpr int32_t kObjectDefaultUnset = 0x7F000000;

// A text of a parameter array (a structure name, a string default): one pointer, null for the
// empty text, else to its length and NUL-ended characters on the heap.
class CScriptParameterText {
public:
    CScriptParameterText() = default;
    CScriptParameterText(std::string_view text) { Assign(text); }
    CScriptParameterText(const char* text) { Assign(text); }
    CScriptParameterText(const CScriptParameterText& other) { Assign(other.view()); }
    CScriptParameterText(CScriptParameterText&& other) noexcept : m_block(std::move(other.m_block)) {}
    CScriptParameterText& operator=(const CScriptParameterText& other) {
        if (this != &other) {
            Assign(other.view());
        }
        return *this;
    }
    CScriptParameterText& operator=(CScriptParameterText&& other) noexcept {
        m_block = std::move(other.m_block);
        return *this;
    }
    CScriptParameterText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    CScriptParameterText& operator=(const char* text) { return *this = std::string_view(text); }
    CScriptParameterText& operator=(const std::string& text) { return *this = std::string_view(text); }

    bool empty() const { return m_block == nullptr; }
    size_t size() const {
        if (m_block == nullptr) {
            return 0;
        }
        uint32_t length;
        std::memcpy(&length, m_block.get(), sizeof length);
        return length;
    }
    const char* c_str() const { return m_block ? m_block.get() + sizeof(uint32_t) : ""; }
    std::string_view view() const { return {c_str(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    void clear() { m_block.reset(); }
    friend bool operator==(const CScriptParameterText& a, const CScriptParameterText& b) { return a.view() == b.view(); }
    friend bool operator==(const CScriptParameterText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const CScriptParameterText& a, const char* b) { return a.view() == b; }

private:
    void Assign(std::string_view text) {
        if (text.empty()) {
            m_block.reset();
            return;
        }
        const uint32_t length = static_cast<uint32_t>(text.size());
        std::unique_ptr<char[]> block(new char[sizeof length + text.size() + 1]);
        std::memcpy(block.get(), &length, sizeof length);
        std::memcpy(block.get() + sizeof length, text.data(), text.size());
        block[sizeof length + text.size()] = '\0';
        m_block = std::move(block);
    }
    std::unique_ptr<char[]> m_block;
};

// One of the parameter arrays of an identifier entry. The first four elements live inside the
// entry, so that a function of up to four parameters takes no allocation for them; a longer
// array moves to the heap. Elements are indexed unchecked, as in std::vector.
template <typename T>
class CScriptParameterArray {
public:
    CScriptParameterArray() = default;
    ~CScriptParameterArray() { delete[] m_heap; }
    CScriptParameterArray(const CScriptParameterArray& other) { *this = other; }
    CScriptParameterArray(CScriptParameterArray&& other) noexcept { *this = std::move(other); }
    CScriptParameterArray& operator=(const CScriptParameterArray& other) {
        if (this != &other) {
            resize(other.m_size);
            std::copy(other.data(), other.data() + other.m_size, data());
        }
        return *this;
    }
    CScriptParameterArray& operator=(CScriptParameterArray&& other) noexcept {
        if (this != &other) {
            delete[] m_heap;
            m_heap = other.m_heap;
            m_heapCapacity = other.m_heapCapacity;
            std::move(other.m_inline, other.m_inline + kInline, m_inline);
            m_size = other.m_size;
            other.m_heap = nullptr;
            other.m_heapCapacity = 0;
            other.m_size = 0;
        }
        return *this;
    }

    size_t size() const { return m_size; }
    T* data() { return m_heap ? m_heap : m_inline; }
    const T* data() const { return m_heap ? m_heap : m_inline; }
    T& operator[](size_t index) { return data()[index]; }
    const T& operator[](size_t index) const { return data()[index]; }
    // As std::vector's resize: elements past the old size become `value`.
    void resize(size_t size, const T& value = T()) {
        if (size > kInline && size > m_heapCapacity) {
            T* grown = new T[size];
            std::move(data(), data() + m_size, grown);
            delete[] m_heap;
            m_heap = grown;
            m_heapCapacity = static_cast<uint32_t>(size);
        }
        std::fill(data() + std::min<size_t>(m_size, size), data() + size, value);
        m_size = static_cast<uint32_t>(size);
    }

private:
    static constexpr size_t kInline = 4;
    T m_inline[kInline] = {};
    T* m_heap = nullptr;  // all elements, once there are more than kInline
    uint32_t m_heapCapacity = 0;
    uint32_t m_size = 0;
};

struct CScriptCompilerIdListEntry {
    std::string name;
    int32_t nameLength = 0;
    uint32_t hash = 0;
    int32_t kind = 0;  // 1 function, 0 constant
    int32_t type = 0;  // ScriptIdentifierType
    int32_t defined = 0;
    std::string structureName;
    std::string valueText;  // a constant's value as source text, substituted by the lexer
    int32_t intValue = 0;   // while the specification is read, -1 also marks a pending minus
    float floatValue = 0.0f;
    float vectorValue[3] = {0.0f, 0.0f, 0.0f};
    int32_t actionNumber = -1;
    int32_t parameterCount = 0;
    int32_t requiredParameterCount = 0;
    int32_t parameterCapacity = 0;
    // Parameter arrays, each parameterCapacity long.
    CScriptParameterArray<uint8_t> parameterTypes;
    CScriptParameterArray<CScriptParameterText> parameterStructureNames;
    CScriptParameterArray<int32_t> hasDefault;
    CScriptParameterArray<int32_t> intDefaults;
    CScriptParameterArray<float> floatDefaults;
    CScriptParameterArray<CScriptParameterText> stringDefaults;
    CScriptParameterArray<int32_t> objectDefaults;
    CScriptParameterArray<std::array<float, 3>> vectorDefaults;
    int32_t codeStart = -1, codeEnd = -1, newCodeStart = -1, newCodeEnd = -1;

    void Clear();  // the empty state of an unused entry
};

struct CScriptCompilerKeyWordEntry {
    std::string name;
    uint32_t hash = 0;
    int32_t nameLength = 0;
    int32_t token = 0;
};

enum ScriptHashKind : int32_t {
    kHashEmpty = 0, kHashIdentifier = 1, kHashKeyword = 2, kHashEngineStructure = 3,
    kHashDeleted = 4,  // a removed entry: lookups go on past it, insertions reuse it
};

// Eight bytes, so that the whole table is fewer pages and cache lines.
struct CScriptCompilerHashSlot {
    uint32_t hash = 0;
    uint16_t index = 0;  // into the table of its kind; identifiers stay below kIdentifierTableSize
    uint8_t kind = kHashEmpty;
};
static_assert(kIdentifierTableSize <= 65536, "identifier indices fit a hash slot");

struct CScriptCompilerStructureEntry {
    std::string name;
    int32_t firstField = 0, lastField = 0, size = 0;
};

struct CScriptCompilerStructureFieldEntry {
    uint8_t type = 0;
    std::string structureName;
    std::string name;
    int32_t offset = 0;
};

// Reading position and source of one file on the include stack.
struct CScriptCompilerIncludeFileStackEntry {
    std::string name;
    int32_t savedLine = 0, savedColumn = 0, savedLexState = 0, savedTokenLength = 0;
};

// One parser state: rule in progress, its alternative and step, the node it builds and
// the result a finished sub-rule handed back. Nodes are pool pointers, never owned here.
struct ScriptParseStackEntry {
    int16_t rule = 0;
    int16_t alternative = 0;
    int32_t step = 0;
    CScriptParseTreeNode* node1 = nullptr;
    CScriptParseTreeNode* node2 = nullptr;
};

// The parser's stack of states, in memory of its own: address space for many states is
// reserved at once and its pages come when the stack first reaches them, so a deep parse
// neither copies the stack as it grows nor touches more than its deepest state needs.
class CScriptParseStack {
public:
    CScriptParseStack() = default;
    ~CScriptParseStack();
    CScriptParseStack(const CScriptParseStack&) = delete;
    CScriptParseStack& operator=(const CScriptParseStack&) = delete;

    ScriptParseStackEntry* data() { return m_entries; }
    ScriptParseStackEntry& operator[](size_t index) { return m_entries[index]; }
    const ScriptParseStackEntry& operator[](size_t index) const { return m_entries[index]; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // At least `count` entries, the new ones cleared; the stack never shrinks. No memory:
    // std::bad_alloc.
    void resize(size_t count);

private:
    static constexpr size_t kFirstReservation = size_t{1} << 20;  // entries
    ScriptParseStackEntry* m_entries = nullptr;  // owned mapping of m_reservedBytes
    size_t m_size = 0;
    size_t m_reservedBytes = 0;
};

// A rule's result besides consumed (0), not consumed (1) and a negative code: a state the
// rule passed through went over the parse-stack limit (the parse ends as for any limit).
inline constexpr int32_t kParseLimitReached = 2;

// The continuations a token carries on (see CloseEndedContinuations).
struct ScriptTokenContinuation {
    int8_t level = 0;  // the binary level whose operator the token is, 0 for none
    bool postfix = false;
    bool conditional = false;
    bool assignment = false;
};

// The continuations of each token kind below 256 (the rest carry none).
extern const std::array<ScriptTokenContinuation, 256> kScriptTokenContinuations;

// Number texts as the lexer stores them. Integers accumulate in 32 bits and wrap; a
// leading "-" negates. Floats are read digit by digit in single precision.
int32_t ParseScriptInteger(const char* text, size_t length);
int32_t ParseScriptHexInteger(const char* text, size_t length);
float ParseScriptFloat(const char* text, size_t length);

// Code generation: one named variable on the compile-time stack. Its texts are the node
// pool's, kept until the next compile starts.
struct CScriptCompilerVarStackEntry {
    CScriptNodeText name;
    int32_t type = 0;  // node type code (29 int ... 54 structure, 63 + n engine structure)
    int32_t scope = 0;
    int32_t offset = 0;  // bytes from the bottom of the stack
    CScriptNodeText structureName;
    int32_t shadowed = -1;  // the entry of the same name this one hides, -1 for none
};

// Names of the compile-time stack's variables, each to a value (the latest entry of the name),
// in an open-addressed table. Keys are the entries' pool texts, which outlive the table's use.
class CScriptVariableNames {
public:
    // Forgets every name; the room is kept.
    void Clear();
    // The value of a name, or null when the name was never added.
    int32_t* Find(std::string_view name);
    // The value of a name, added with `value` when new; *added tells which.
    int32_t& Add(std::string_view name, int32_t value, bool* added);

private:
    struct Slot {
        const char* chars = nullptr;  // null for a free slot
        uint32_t length = 0;
        uint32_t hash = 0;
        int32_t value = 0;
    };
    static uint32_t Hash(std::string_view name);
    Slot& Probe(std::string_view name, uint32_t hash);
    void Grow();
    // The slots of names of up to 16 bytes found or added last (slots stay put until the table
    // grows or is cleared, which start a new generation).
    struct Recent {
        uint64_t first = 0, last = 0;
        uint32_t length = 0;
        uint32_t generation = 0;  // 0: never made
        uint32_t slot = 0;
    };
    Recent* RecentOf(std::string_view name, uint64_t* first, uint64_t* last);
    void Remember(Recent* recent, uint64_t first, uint64_t last, std::string_view name, const Slot& slot);
    void NewGeneration();
    std::vector<Slot> m_slots;  // a power of two long, at most half full
    size_t m_count = 0;
    std::array<Recent, 64> m_recent{};
    uint32_t m_generation = 1;
};

// Bytes of code or listing text. New room is not cleared, so memory is touched only where bytes
// are written; large room is a mapping of its own in huge pages where the system gives them.
class CScriptCodeBuffer {
public:
    CScriptCodeBuffer() = default;
    ~CScriptCodeBuffer() { Free(); }
    CScriptCodeBuffer(const CScriptCodeBuffer&) = delete;
    CScriptCodeBuffer& operator=(const CScriptCodeBuffer&) = delete;
    uint8_t* data() { return m_bytes; }
    const uint8_t* data() const { return m_bytes; }
    size_t size() const { return m_capacity; }  // the room, not the bytes in use
    bool empty() const { return m_capacity == 0; }
    uint8_t& operator[](size_t index) { return m_bytes[index]; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + m_capacity; }
    // Room for `capacity` bytes in all, of its own; the first `keep` bytes stay.
    void Resize(size_t capacity, size_t keep);
    // Room that stays another's: `capacity` bytes at `room`, valid until the owner lets it go.
    void Borrow(uint8_t* room, size_t capacity) {
        Free();
        m_bytes = room;
        m_capacity = capacity;
        m_borrowed = true;
    }
    void Free();
    void Swap(CScriptCodeBuffer& other) {
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_mapped, other.m_mapped);
        std::swap(m_borrowed, other.m_borrowed);
    }

private:
    uint8_t* m_bytes = nullptr;
    size_t m_capacity = 0;
    size_t m_mapped = 0;  // the length of the mapping the room is in, 0 for heap room
    bool m_borrowed = false;
};

// A growing list of plain records in room it is given (a part of the back end's record room) or,
// once that is full, in room of its own, so that the lists of one compile share their pages.
template <class T>
class CScriptRecordList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // Starts empty in `capacity` records of room at `room` (null: none until the first record).
    void Place(void* room, size_t capacity) {
        m_own.Free();
        m_items = static_cast<T*>(room);
        m_size = 0;
        m_capacity = room != nullptr ? capacity : 0;
    }
    void Release() { Place(nullptr, 0); }
    void push_back(const T& item) {
        if (m_size == m_capacity) Grow();
        m_items[m_size++] = item;
    }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    T& operator[](size_t index) { return m_items[index]; }
    const T& operator[](size_t index) const { return m_items[index]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_size; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_size; }

private:
    void Grow() {
        const size_t capacity = m_capacity < 1024 ? 1024 : m_capacity * 2;
        CScriptCodeBuffer room;
        room.Resize(capacity * sizeof(T), 0);
        if (m_size != 0) std::memcpy(room.data(), m_items, m_size * sizeof(T));
        m_own.Swap(room);
        m_items = reinterpret_cast<T*>(m_own.data());
        m_capacity = capacity;
    }
    T* m_items = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    CScriptCodeBuffer m_own;  // the room once the given room is full
};

// Output bytes on their way to a file, gathered whole first: a file that already holds them is
// not written again. The room is the compiler's, kept from file to file.
class CScriptOutputWriter {
public:
    explicit CScriptOutputWriter(std::string& bytes) : m_bytes(bytes) { m_bytes.clear(); }
    CScriptOutputWriter(const CScriptOutputWriter&) = delete;
    CScriptOutputWriter& operator=(const CScriptOutputWriter&) = delete;
    void Append(const void* data, size_t size) { m_bytes.append(static_cast<const char*>(data), size); }
    void Append(std::string_view text) { m_bytes.append(text); }
    void Append(char c) { m_bytes.push_back(c); }

private:
    std::string& m_bytes;  // not owned
};

// A piece of the code buffer in its place in the written file.
struct ScriptCodeRun {
    int32_t from = 0, length = 0;
};

// A code position registered under a kind and ids, found by references at link time.
struct ScriptLabel {
    int32_t kind = 0, id = 0, secondId = 0, position = 0;
};

// An operand to fill at link time with the distance to a matching label.
struct ScriptReference {
    int32_t kind = 0, id = 0, secondId = 0, position = 0;
};

enum ScriptLabelKind : int32_t {
    kLabelFunctionEntry = 1, kLabelFunctionExit = 2, kLabelBreak = 3, kLabelContinue = 4,
    kLabelCase = 5, kLabelDefault = 6,
};

// Node type codes of code generation (the type keywords' token kinds).
enum ScriptValueType : int32_t {
    kTypeInt = 29, kTypeFloat = 30, kTypeString = 31, kTypeObject = 32, kTypeAction = 47,
    kTypeVoid = 53, kTypeStructure = 54, kTypeEngineStructure0 = 63,
};

inline constexpr int32_t kMaxStructures = 256;
inline constexpr int32_t kMaxStructureFields = 4096;
inline constexpr int32_t kMaxStructureSize = 65535;
inline constexpr int32_t kCodeHeaderSize = 13;
inline constexpr int32_t kListingHeaderSize = 20;
inline constexpr int32_t kMaxDebugFiles = 128;

class CScriptCompilerInternal {
public:
    explicit CScriptCompilerInternal(CScriptCompiler* owner);
    ~CScriptCompilerInternal();

    // Driver.
    int32_t CompileFile(const std::string& name);
    void ResetForCompile();
    int32_t ParseSourceText(const uint8_t* text, uint32_t size);
    int32_t ReportParseError(int32_t code);
    int32_t FormatErrorText(int32_t code, const std::string& fileName, int32_t line,
                            const std::string& message);
    int32_t ReportNamedError(const std::string& name, int32_t code, int32_t levelsBack);
    void AbortParse();
    void SaveIncludeState();
    void RestoreIncludeState();
    std::string FetchMessage(int32_t code);
    void FinishBatch();
    // Feeds a text to the lexer one character and look-ahead at a time; 0 or the
    // lexer's negative result (not yet reported).
    int32_t RunLexer(const uint8_t* text, uint32_t size);

    // Back end seam: everything after a successful parse of the outermost file. RunBackEnd
    // gets the program list; the global-variable section is m_globalSection. Both end in
    // EndCompile, whose result is the compile's.
    int32_t RunBackEnd(CScriptParseTreeNode* program);
    int32_t EndCompile(int32_t result, CScriptParseTreeNode* program);
    void ClearLabelsAndReferences();

    // --- code generation (encoder, tree walk, linker, debug records) ---
    // Encoder and listing.
    bool EnsureCodeRoom(size_t bytes);
    bool GrowCodeRoom(size_t bytes);
    void FreeCodeBuffer();
    void PutByte(uint8_t value);
    void PutInt16(uint32_t value);
    void PutInt32(uint32_t value);
    // Room for `bytes` more bytes of code, counted in at once; the bytes go at the pointer.
    uint8_t* AppendCode(size_t bytes);
    // An instruction with one 32-bit operand.
    void EmitWithOperand32(uint8_t opcode, uint8_t type, uint32_t operand);
    void PrintText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintListingAddress();
    void BeginInstruction(uint8_t opcode, uint8_t type);
    void EmitSimple(uint8_t opcode, uint8_t type, const char* mnemonic);
    void EmitStackCopy(uint8_t opcode, int32_t offset, uint32_t size);
    void PrintStackCopy(uint8_t opcode, int32_t offset, uint32_t size);
    void EmitConstInt(int32_t value);
    void EmitConstFloat(float value);
    void EmitConstString(std::string_view text);
    void EmitConstObject(int32_t value);
    void EmitAction(uint32_t number, uint32_t argumentCount);
    void EmitOperator(uint8_t opcode, uint8_t type, uint32_t structureSize);
    void EmitMoveStack(int32_t adjustment);
    // A jump or call; returns the operand's buffer position (binary mode), -1 in a listing.
    // The name a jump shows in the listing; left empty when no listing is written, since only
    // the listing reads it.
    void FormatJumpTarget(char* target, size_t size, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    int32_t EmitJump(uint8_t opcode, int32_t distance, std::string_view target);
    // A jump to a function's entry or exit label ("FE_name", "FX_name"); the name is put
    // together only for the listing.
    int32_t EmitFunctionJump(uint8_t opcode, const char* prefix, std::string_view name);
    void EmitDestruct(uint32_t total, uint32_t keptOffset, uint32_t keptSize);
    void EmitIncrement(uint8_t opcode, int32_t offset);
    void EmitStoreState(uint32_t globalsSize, uint32_t stackSize);
    void EmitReturn(bool shortForm);
    void PrintLabel(const char* format, int32_t id);
    void PatchJumpHere(int32_t operandPosition);
    void StoreBigEndian32(int32_t position, uint32_t value);

    // Tree walk and stack model.
    int32_t GenerateCode(CScriptParseTreeNode* root);
    static bool HasPreVisit(int32_t kind);
    static bool HasInVisit(int32_t kind);
    static bool HasPostVisit(int32_t kind);
    int32_t PreVisitNode(CScriptParseTreeNode* node);
    int32_t InVisitNode(CScriptParseTreeNode* node);
    int32_t PostVisitNode(CScriptParseTreeNode* node);
    int32_t PostVisitExpression(CScriptParseTreeNode* node);
    // With a name, the message is followed by it in brackets, as the parser names an undeclared
    // function: the designer sees which identifier the line means.
    int32_t ReportNodeError(int32_t code, const CScriptParseTreeNode* node, std::string_view name = {});
    int32_t GetIdentifierIndex(const std::string& name) const;
    int32_t FindStructure(std::string_view name) const;
    int32_t GetStructureSize(std::string_view name) const;
    int32_t FindStructureField(std::string_view structureName, std::string_view fieldName) const;
    // Scalars inline; structures and emitted reservations out of line.
    int32_t SlotCount(int32_t type, std::string_view structureName) const;
    int32_t StructureSlotCount(int32_t type, std::string_view structureName) const;
    int32_t ReserveStackSpace(int32_t type, std::string_view structureName, bool emit);
    int32_t ReserveStackSpaceSlow(int32_t type, std::string_view structureName, bool emit);
    void ReserveStructureSpace(int32_t structureIndex, bool emit);
    void PushTypeSlot(uint8_t kcsType);
    void GrowTypeStack();
    // Never below the bottom, so no later push can land outside the type stack.
    void PopSlots(int32_t count) { m_typeDepth = count > m_typeDepth ? 0 : m_typeDepth - count; }
    uint8_t TopSlot(int32_t below = 0) const { return m_typeStack[static_cast<size_t>(m_typeDepth - 1 - below)]; }
    int32_t FindVariable(std::string_view name) const;
    // A structure name as a pool text, the shared one for "vector".
    CScriptNodeText StructureText(const std::string& name);
    int32_t DeclareVariable(CScriptNodeText name, int32_t type, CScriptNodeText structureName, int32_t offset);
    void PopVariable();
    bool IsGlobalSeenFromFunction(int32_t offset) const;
    int32_t CallPreVisit(CScriptParseTreeNode* node);
    int32_t CallPostVisit(CScriptParseTreeNode* node);
    int32_t DeclarationPostVisit(CScriptParseTreeNode* node);
    int32_t FinishStructureDefinition(CScriptParseTreeNode* node);
    int32_t GenerateSwitchDispatch(CScriptParseTreeNode* node);
    bool AlwaysReturns(const CScriptParseTreeNode* node) const;
    int32_t FunctionPreVisit(CScriptParseTreeNode* node);
    int32_t FunctionPostVisit(CScriptParseTreeNode* node);
    int32_t ReturnPostVisit(CScriptParseTreeNode* node);
    int32_t GlobalSectionPreVisit(CScriptParseTreeNode* node);
    int32_t GlobalSectionPostVisit(CScriptParseTreeNode* node);
    int32_t AddBackEndIdentifier(const std::string& name);
    void PrintVariableType(const char* prefix, int32_t type, std::string_view structureName);

    // Layout, linking and output.
    void BeginCode();
    int32_t GenerateLoader();
    CScriptParseTreeNode* AttachGlobals(CScriptParseTreeNode* program);
    void AddLabel(int32_t position, int32_t kind, int32_t id, int32_t secondId);
    void AddReference(int32_t position, int32_t kind, int32_t id, int32_t secondId);
    std::string GetLinkName(int32_t id, int32_t secondId) const;
    int32_t LayoutFunctions();
    int32_t PlaceFunction(const std::string& name);
    int32_t ResolveReferences();
    void ReorderFunctions();
    void FinishHeader();
    // Opens the output file, lets `produce` write it and keeps it only when every byte went in.
    int32_t WriteOutputFile(const std::string& resref, uint16_t type, const char* mode,
                            const std::function<void(CScriptOutputWriter&)>& produce);
    int32_t WriteOutputFile(const std::string& resref, uint16_t type, const char* mode, const uint8_t* data,
                            size_t size);
    int32_t WriteCodeFile(const std::string& resref);
    bool IsSafeOutputName(const std::string& name) const;

    // Debug records and the KDB file.
    void BeginLineRecord(int32_t fileIndex, int32_t line, int32_t position);
    void EndLineRecord(int32_t fileIndex, int32_t line, int32_t position);
    void BeginNodeLine(const CScriptParseTreeNode* node);
    void EndNodeLine(const CScriptParseTreeNode* node);
    void AddVariableInRecord(int32_t variableIndex, int32_t depth, int32_t base);
    void AddVariableOutRecord(int32_t variableIndex, int32_t depth, int32_t base);
    void RelocateDebugRecords();
    int32_t WriteDebugFile(const std::string& resref);
    std::string GetDebugTypeName(int32_t type, std::string_view structureName) const;
    void ClearDebugRecords();

    // Identifier hash and tables.
    uint32_t HashText(const char* text, size_t length) const;
    uint32_t HashString(const std::string& text) const { return HashText(text.data(), text.size()); }
    int32_t FindIdentifier(const char* text, size_t length) const;  // slot, or -622 (inline below)
    int32_t FindIdentifier(const std::string& name) const { return FindIdentifier(name.data(), name.size()); }
    int32_t AddToHash(int32_t kind, int32_t index, uint32_t hash);  // 0 or -577
    int32_t RemoveFromHash(int32_t kind, int32_t index, uint32_t hash);
    void BuildKeywordTable();
    void RemoveKeywordsFromHash();
    void SetHashSeeds(const std::array<uint32_t, 256>& seeds);
    void ResetStructureTables();
    void DeleteScriptIdentifiers();
    // The entry at `index` (at most the table size), made when it does not exist yet.
    CScriptCompilerIdListEntry& IdentifierSlot(int32_t index);
    int32_t GrowParameters(CScriptCompilerIdListEntry& entry);
    int32_t AppendParameter(CScriptCompilerIdListEntry& entry);
    int32_t DeclareFunction(CScriptParseTreeNode* function, int32_t defined);
    int32_t DeclareScriptConstants(CScriptParseTreeNode* constList);

    // Specification.
    void SetIdentifierSpecification(const std::string& name);
    int32_t CompileIdentifierSpecification();
    int32_t ReadSpecificationToken();

    // Lexer.
    int32_t LexCharacter(int32_t c, int32_t lookAhead);
    int32_t FinishToken();
    int32_t SinkToken();  // hands the token to m_tokenSink
    int32_t FinishIdentifier();
    int32_t ClassifyIdentifier();
    int32_t StoreCharacter(int32_t c);
    // Stores the run of `length` characters at `position` of the text of `size` in the token in
    // progress, counting their columns; -610 once the token text is full, after storing what fits.
    int32_t AppendTokenRun(const uint8_t* text, uint32_t position, uint32_t size, uint32_t length);
    int32_t HandOnToken(int32_t kind);
    // Token kind of a name as the lexer would classify it (without substitution).
    int32_t ClassifyName(std::string_view name, int32_t* constantSlot) const;

    // Parser machinery.
    int32_t ParseToken();
    void PushState(int32_t rule, int32_t alternative, int32_t step, CScriptParseTreeNode* node1);
    bool PopState(ScriptParseStackEntry* entry);
    void PassUp(CScriptParseTreeNode* node);
    CScriptParseTreeNode* NewNode(int32_t kind, CScriptParseTreeNode* left, CScriptParseTreeNode* right);
    // The file-name table index of the file a new node comes from.
    int32_t NodeFileIndex() {
        const int32_t slot = m_includeDepth > 0 ? m_includeDepth - 1 : 0;
        return m_lastFileNameIndex >= 0 && m_lastFileNameSlot == slot ? m_lastFileNameIndex : FindNodeFileIndex(slot);
    }
    int32_t FindNodeFileIndex(int32_t slot);
    void GrowParseStack();
    CScriptParseTreeNode* CopySubtree(CScriptParseTreeNode* node);
    void ResetNode(CScriptParseTreeNode* node) { node->Clear(); }
    void FreeTree(CScriptParseTreeNode* node);
    // FreeTree for a tree that nothing refers to any more: its nodes are given out again.
    void DiscardTree(CScriptParseTreeNode* node);
    int32_t AppendGlobal(CScriptParseTreeNode* declaration);
    CScriptParseTreeNode* WrapStatement(CScriptParseTreeNode* statement);
    bool IsNotAssignable(const CScriptParseTreeNode* node) const;
    void PushExpressionLevel(int32_t level);
    void ClearParseStack() {
        m_parseStackTop = -1;
        m_parseStackRunExtra = 0;
    }
    // Pops the continuations on top that the current token does not carry on (binary levels,
    // conditional, assignment, postfix) and finished sequence cells, handing each one's
    // operand up as the rule would.
    void CloseEndedContinuations(const ScriptTokenContinuation& token);
    static ScriptTokenContinuation ContinuationOfToken(int32_t token) {
        return token >= 0 && token < 256 ? kScriptTokenContinuations[static_cast<size_t>(token)] : ScriptTokenContinuation{};
    }
    // States on the parse stack, a run of binary levels counting as its levels.
    size_t ParseDepth() const { return static_cast<size_t>(m_parseStackTop + 1 + m_parseStackRunExtra); }
    // Whether the parse limits hold with `pending` more states on the stack: a rule that runs
    // the next rule at once checks the state it passes through as the parse loop would.
    bool WithinParseLimits(size_t pending) const {
        return ParseDepth() + pending <= m_parseStackLimit && !m_nodePool.OverLimit();
    }
    // The continuations PushExpressionLevel pushes, without the unary rule above them.
    void PushContinuations(int32_t level);
    // PushExpressionLevel followed at once by the unary rule's start for this token.
    int32_t StartExpression(int32_t level, int32_t token);
    // The start steps of rules, for rules that run them at once.
    int32_t RunUnaryStart(int32_t token);
    int32_t RunPrimaryStart(int32_t token);
    int32_t RunConstantStart(int32_t token);
    int32_t RunSequenceStart(CScriptParseTreeNode* previous, int32_t token);
    int32_t RunStatementStart(int32_t token);
    int32_t RunStatementRule(const ScriptParseStackEntry& entry);
    int32_t RunExpressionRule(const ScriptParseStackEntry& entry);
    int32_t RecordUndefinedName(const CScriptParseTreeNode* node);

    const char* TokenText() const { return m_tokenText; }
    std::string TokenString() const { return std::string(m_tokenText, m_tokenLength); }
    std::string_view TokenView() const { return std::string_view(m_tokenText, static_cast<size_t>(m_tokenLength)); }
    void SetNodeText(CScriptParseTreeNode* node, std::string_view text) { node->text = SharedText(text); }
    // The pool's text of these characters. The pool shares equal texts; the last one made for a
    // short text is kept here too, so that a name the source repeats is not hashed again.
    CScriptNodeText SharedText(std::string_view text);
    CScriptNodeText MakeAndRememberText(size_t at, uint64_t first, uint64_t last, std::string_view text);
    // The pool's texts go with its rewind at the start of a compile, and these with them.
    void ForgetSharedTexts() {
        if (++m_textLookupSerial == 0) {
            m_textLookups.fill(TextLookup{});
            m_textLookupSerial = 1;
        }
    }

    // --- state ---
    CScriptCompiler* m_owner;  // not owned
    IScriptCompilerServices* m_services = nullptr;  // not owned
    std::unique_ptr<IScriptCompilerServices> m_defaultServices;

    // Settings.
    std::string m_specificationName;
    std::string m_outputAlias = "OVERRIDE";
    int32_t m_generateDebugInfo = 1;
    int32_t m_textOutput = 0;
    int32_t m_compileConditional = 0;
    int32_t m_perFileCleanup = 1;

    // Driver.
    int32_t m_includeDepth = 0;
    CScriptCompilerIncludeFileStackEntry m_includeStack[kIncludeStackSize];
    int32_t m_line = 1;
    int32_t m_column = 1;
    std::vector<std::string> m_fileNames;  // at most kFileNameTableSize
    int32_t m_lastFileNameIndex = -1;  // found for the include slot m_lastFileNameSlot
    int32_t m_lastFileNameSlot = -1;
    std::unordered_set<std::string> m_filesRead;  // lower-case names read to the end
    std::string m_lastErrorText;
    std::string m_undefinedName;  // recorded for -622
    std::string m_specificationErrorFile;  // shown for errors inside the specification

    // Identifier tables.
    std::array<uint32_t, 256> m_hashSeeds{};
    CScriptPagePool m_pagePool;  // before the tables that give their blocks back to it
    std::vector<CScriptCompilerHashSlot, CScriptPageAllocator<CScriptCompilerHashSlot>> m_hash{
        CScriptPageAllocator<CScriptCompilerHashSlot>(&m_pagePool)};
    // The last lookups of short names (up to 16 bytes, which their two words hold exactly), each
    // with the table generation it was made in: any change to the table starts a new generation.
    struct IdentifierLookup {
        uint64_t first = 0, last = 0;
        uint32_t length = 0;
        uint32_t generation = 0;  // 0: never made
        int32_t slot = 0;
    };
    mutable std::array<IdentifierLookup, 256> m_identifierLookups{};
    uint32_t m_hashGeneration = 1;
    int32_t ProbeIdentifier(const char* text, size_t length) const;
    int32_t LookUpAndRemember(size_t at, uint64_t first, uint64_t last, const char* text, size_t length) const;
    static size_t LookupIndex(uint64_t first, uint64_t last, size_t length) {
        return static_cast<size_t>(((first ^ std::rotl(last, 29) ^ length) * 0x9E3779B97F4A7C15u) >> 56);
    }
    // The name a hash slot of this kind and index stands for, or null.
    const std::string* HashedName(int32_t kind, int32_t index) const;
    void ChangeHash() {
        if (++m_hashGeneration == 0) {
            m_identifierLookups.fill(IdentifierLookup{});
            m_hashGeneration = 1;
        }
    }
    std::vector<CScriptCompilerKeyWordEntry> m_keywords;
    // Empty until a specification; grows by entries as they are made, up to kIdentifierTableSize,
    // keeping every entry in place.
    std::deque<CScriptCompilerIdListEntry, CScriptPageAllocator<CScriptCompilerIdListEntry>> m_identifiers{
        CScriptPageAllocator<CScriptCompilerIdListEntry>(&m_pagePool)};
    int32_t m_identifierCount = 0;
    int32_t m_specificationCount = 0;
    int32_t m_engineStructureCount = 0;
    int32_t m_engineStructureDefined[kEngineStructureSlots] = {};
    std::string m_engineStructureNames[kEngineStructureSlots];
    uint32_t m_engineStructureHashes[kEngineStructureSlots] = {};
    std::vector<CScriptCompilerStructureEntry> m_structures;
    std::vector<CScriptCompilerStructureFieldEntry> m_structureFields;
    int32_t m_structureCount = 0;
    int32_t m_structureFieldCount = 0;

    // Specification reader.
    bool m_specificationMode = false;
    int32_t m_specState = 0;
    int32_t m_specType = 0;
    int32_t m_specStructureIndex = 0;
    int32_t m_specVectorComponent = 0;
    int32_t m_nextActionNumber = 0;

    // Lexer.
    int32_t m_tokenKind = 0;
    int32_t m_tokenLength = 0;
    char m_tokenText[kTokenTextSize] = {};
    // Receives the parsed program just before code generation (tests and tools).
    std::function<void(CScriptParseTreeNode* program)> m_programObserver;
    // Test hook: when set, tokens go here instead of the parser or specification reader.
    std::function<int32_t(int32_t kind, const std::string& text)> m_tokenSink;

    // Parser.
    CScriptParseStack m_parseStack;
    int32_t m_parseStackTop = -1;
    int32_t m_parseStackRoom = 0;  // m_parseStack.size() as PushState last saw it
    // A run of binary-level continuations that hold no operation yet is one entry (see
    // PushExpressionLevel); this counts the levels runs hold beyond one each, so that the
    // stack limit applies to the states as if each had its own entry.
    int32_t m_parseStackRunExtra = 0;
    size_t m_parseStackLimit = 4000000;
    CScriptParseTreeNodePool m_nodePool{&m_pagePool};
    struct TextLookup {
        uint64_t first = 0, last = 0;
        uint32_t length = 0;
        uint32_t serial = 0;  // 0: never made
        CScriptNodeText text;
    };
    std::array<TextLookup, 256> m_textLookups{};
    uint32_t m_textLookupSerial = 1;
    CScriptParseTreeNode* m_globalSection = nullptr;
    CScriptParseTreeNode* m_lastGlobalCell = nullptr;
    CScriptParseTreeNode* m_program = nullptr;  // set after a parse, before the back end

    // --- code generation state ---
    CScriptCodeBuffer m_code;
    int32_t m_codeLength = 0;          // bytes of code, or characters of listing
    int32_t m_codePosition = 13;       // binary offset of the next instruction, in both modes
    // The code file as pieces of m_code in file order after the header, when ReorderFunctions
    // found the placed functions to follow each other; empty when m_code holds the file as it is.
    std::vector<ScriptCodeRun> m_codeRuns;
    std::string m_outputBytes;  // the output file being made, gathered whole
    CScriptCodeBuffer m_layoutBuffer;  // the functions in their final order otherwise, then swapped in
    int32_t m_newCodeLength = 0;
    std::vector<uint8_t> m_typeStack;  // one KCS type byte per slot; grows
    int32_t m_typeDepth = 0;
    // The tree walk's stack of nodes and visit stages, and AlwaysReturns' own.
    struct WalkFrame {
        CScriptParseTreeNode* node;
        int32_t stage;
    };
    std::vector<WalkFrame> m_walkFrames;
    struct ReturnFrame {
        const CScriptParseTreeNode* node;
        int32_t stage;
    };
    mutable std::vector<ReturnFrame> m_returnFrames;
    // GenerateSwitchDispatch's case values and walk.
    std::vector<int32_t> m_switchValues;
    std::vector<CScriptParseTreeNode*> m_switchPending;
    int32_t m_declaredType = 2;
    CScriptNodeText m_declaredStructureName;
    std::vector<CScriptCompilerVarStackEntry> m_variables;
    // The latest entry of each name, -1 when none is left.
    CScriptVariableNames m_variablesByName;
    mutable int32_t m_lastStructure = -1;  // FindStructure's last find
    // Pool texts of the back end's own names, made by BeginCode.
    CScriptNodeText m_vectorText, m_returnValueText, m_switchValueText;
    int32_t m_scopeDepth = 0;
    int32_t m_structureState = 0;
    int32_t m_currentStructureFirstField = 0;
    bool m_inGlobalSection = false;
    bool m_hadGlobalSection = false;
    int32_t m_persistentVariables = 0;
    int32_t m_globalsSize = 0;
    bool m_assignmentTarget = false;
    bool m_fieldNameContext = false;
    bool m_insideFunction = false;
    std::string m_functionName;
    int32_t m_functionIndex = -1;
    int32_t m_functionReturnType = 0;
    CScriptNodeText m_functionReturnStructure;
    int32_t m_functionBodyLevel = 0;
    // Loop and switch context. Ids are a per-compile serial (0: none); listing ids are the
    // listing length at the construct's start.
    int32_t m_serial = 0;
    int32_t m_loopId = 0, m_loopListingId = 0, m_loopDepth = 0;
    int32_t m_switchNesting = 0;
    int32_t m_switchId = 0, m_switchListingId = 0, m_switchDepth = 0;
    // Labels, references and debug records of a compile, then the code, placed in one room by
    // BeginCode so that they share their pages.
    CScriptCodeBuffer m_backEndRoom;
    CScriptRecordList<ScriptLabel> m_labels;
    CScriptRecordList<ScriptReference> m_references;
    int32_t m_loaderIndex = -1;
    int32_t m_globalsIndex = -1;
    // Debug records.
    int32_t m_currentLine = -1, m_currentLineFile = -1, m_currentLineCount = 0, m_currentLineStart = 0;
    std::vector<std::string> m_debugFiles;
    std::vector<int32_t> m_debugFileOfName;  // m_debugFiles index by file-name index; -1 not yet looked up
    struct LineRecord { int32_t line, start, end; int16_t file; bool relocated; };
    // The names are node texts by their offsets in the node region (TextOffset), which keeps the
    // record at 24 bytes.
    struct VariableRecord { uint32_t name, structureName; int32_t location, start, end; int16_t type; bool relocated; };
    CScriptRecordList<LineRecord> m_lineRecords;
    CScriptRecordList<VariableRecord> m_variableRecords;
    // The record indices in relocation order, in the room of the labels once they are resolved.
    CScriptRecordList<int32_t> m_relocatedLines, m_relocatedVariables;
    // Open variable records by name: the name's list of record indices.
    CScriptVariableNames m_openRecordNames;
    std::vector<std::vector<int32_t>> m_openRecordLists;
    std::vector<int32_t>& OpenRecords(std::string_view name);
    // The debug type name of a type with a name of its own ("i", "f", ...), else null.
    static const char* ScalarDebugTypeName(int32_t type);
};

// Called for every parser step and every code byte: inline.

inline CScriptNodeText CScriptCompilerInternal::SharedText(std::string_view text) {
    if (text.size() - 1 >= 16) {
        return m_nodePool.MakeText(text);
    }
    uint64_t first, last;
    ScriptTextWords(text.data(), text.size(), &first, &last);
    const size_t at = LookupIndex(first, last, text.size());
    const TextLookup& lookup = m_textLookups[at];
    if (lookup.serial == m_textLookupSerial && lookup.first == first && lookup.last == last &&
        lookup.length == text.size()) {
        return lookup.text;
    }
    return MakeAndRememberText(at, first, last, text);
}

// Sources name the same few identifiers over and over: a short name's last lookup answers again
// while the table is unchanged.
inline int32_t CScriptCompilerInternal::FindIdentifier(const char* text, size_t length) const {
    if (length - 1 >= 16) {
        return ProbeIdentifier(text, length);
    }
    uint64_t first, last;
    ScriptTextWords(text, length, &first, &last);
    const size_t at = LookupIndex(first, last, length);
    const IdentifierLookup& lookup = m_identifierLookups[at];
    if (lookup.generation == m_hashGeneration && lookup.first == first && lookup.last == last &&
        lookup.length == length) {
        return lookup.slot;
    }
    return LookUpAndRemember(at, first, last, text, length);
}

inline void CScriptCompilerInternal::PushState(int32_t rule, int32_t alternative, int32_t step,
                                               CScriptParseTreeNode* node1) {
    if (m_parseStackTop + 1 >= m_parseStackRoom) {
        GrowParseStack();
    }
    ScriptParseStackEntry& entry = m_parseStack.data()[++m_parseStackTop];
    entry.rule = static_cast<int16_t>(rule);
    entry.alternative = static_cast<int16_t>(alternative);
    entry.step = step;
    entry.node1 = node1;
    entry.node2 = nullptr;
}

inline CScriptParseTreeNode* CScriptCompilerInternal::NewNode(int32_t kind, CScriptParseTreeNode* left,
                                                              CScriptParseTreeNode* right) {
    const int32_t fileIndex = NodeFileIndex();
    CScriptParseTreeNode* node = m_nodePool.Allocate();
    node->kind = static_cast<int8_t>(kind);
    node->left = left;
    node->right = right;
    node->line = m_line;
    node->fileIndex = static_cast<int8_t>(fileIndex);
    return node;
}

inline bool CScriptCompilerInternal::PopState(ScriptParseStackEntry* entry) {
    if (m_parseStackTop < 0) {
        return false;
    }
    *entry = m_parseStack[m_parseStackTop--];
    return true;
}

inline void CScriptCompilerInternal::PassUp(CScriptParseTreeNode* node) {
    if (m_parseStackTop >= 0) {
        m_parseStack[m_parseStackTop].node2 = node;
    }
}

// The KCS slot type of a scalar type code, 0 for anything else.
inline uint8_t ScalarSlotType(int32_t type) {
    switch (type) {
    case kTypeInt: return 0x03;
    case kTypeFloat: return 0x04;
    case kTypeString: return 0x05;
    case kTypeObject: return 0x06;
    default: break;
    }
    if (type >= kTypeEngineStructure0 && type < kTypeEngineStructure0 + kEngineStructureSlots) {
        return static_cast<uint8_t>(0x10 + (type - kTypeEngineStructure0));
    }
    return 0;
}

inline int32_t CScriptCompilerInternal::SlotCount(int32_t type, std::string_view structureName) const {
    return ScalarSlotType(type) != 0 ? 1 : StructureSlotCount(type, structureName);
}

inline void CScriptCompilerInternal::PushTypeSlot(uint8_t kcsType) {
    if (static_cast<size_t>(m_typeDepth) >= m_typeStack.size()) {
        GrowTypeStack();
    }
    m_typeStack[static_cast<size_t>(m_typeDepth++)] = kcsType;
}

inline int32_t CScriptCompilerInternal::ReserveStackSpace(int32_t type, std::string_view structureName, bool emit) {
    const uint8_t slot = ScalarSlotType(type);
    if (slot != 0 && !emit) {
        PushTypeSlot(slot);
        return 1;
    }
    return ReserveStackSpaceSlow(type, structureName, emit);
}

// Every emission makes its own room, so no single visit can overrun the buffer.
inline bool CScriptCompilerInternal::EnsureCodeRoom(size_t bytes) {
    if (static_cast<size_t>(m_codeLength) + bytes + 1 <= m_code.size()) {
        return true;
    }
    return GrowCodeRoom(bytes);
}

inline void CScriptCompilerInternal::PutByte(uint8_t value) {
    EnsureCodeRoom(1);
    m_code[static_cast<size_t>(m_codeLength++)] = value;
}

inline uint8_t* CScriptCompilerInternal::AppendCode(size_t bytes) {
    EnsureCodeRoom(bytes);
    uint8_t* at = m_code.data() + m_codeLength;
    m_codeLength += static_cast<int32_t>(bytes);
    return at;
}

// Operands are big-endian.
inline void StoreCode16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

inline void StoreCode32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

inline void CScriptCompilerInternal::EmitWithOperand32(uint8_t opcode, uint8_t type, uint32_t operand) {
    uint8_t* at = AppendCode(6);
    at[0] = opcode;
    at[1] = type;
    StoreCode32(at + 2, operand);
}

// Called for most expressions and statements: inline.

inline void CScriptCompilerInternal::EmitStackCopy(uint8_t opcode, int32_t offset, uint32_t size) {
    if (m_textOutput) {
        PrintStackCopy(opcode, offset, size);
    } else {
        uint8_t* at = AppendCode(8);
        at[0] = opcode;
        at[1] = 0x01;
        StoreCode32(at + 2, static_cast<uint32_t>(offset));
        StoreCode16(at + 6, size);
    }
    m_codePosition += 8;
}

inline void CScriptCompilerInternal::BeginNodeLine(const CScriptParseTreeNode* node) {
    if (m_generateDebugInfo) {
        BeginLineRecord(node->fileIndex, node->line, m_codePosition);
    }
}

inline void CScriptCompilerInternal::EndNodeLine(const CScriptParseTreeNode* node) {
    if (m_generateDebugInfo) {
        EndLineRecord(node->fileIndex, node->line, m_codePosition);
    }
}
