// Parse-tree nodes and their pool. The parser builds the tree; code generation walks it.
//
// Hand-over to code generation: after a successful parse of the outermost file the top
// parse-stack entry (the end-of-file guard's "done" state) holds the program in node 2:
// a chain of program cells (kProgramCell, linked by right children) whose lefts are
// function definitions, prototypes (definition without body) or null. Globals and
// structure definitions are in the global-variable section (kGlobalSection, right:
// first statement cell, cells linked by right). A top-level const never reaches the
// tree: it has become identifier-table constants (DeclareScriptConstants).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Node kinds shared by the parser and code generation. Children per kind in comments.
enum ScriptNodeKind : int32_t {
    kCompoundStatement = 0,      // left: statement list
    kStatementCell = 1,          // left: statement, right: next cell
    kDeclaration = 2,            // left: type, right: variable list
    kIntType = 3,
    kFloatType = 4,
    kStringType = 5,
    kObjectType = 6,
    kVariableList = 7,           // left: identifier, right: next variable list (fields)
    kIdentifier = 8,             // text: name
    kStatementList = 9,          // left: first cell
    kIfStatement = 10,           // left: if condition, right: if branches
    kIfBranches = 11,            // left: then cell, right: else cell or null
    kIfCondition = 12,           // left: integer condition
    kCall = 13,                  // left: first argument, right: function name
    kFunctionName = 14,          // text: name
    kAssignment = 15,            // left: value, right: target
    kArgument = 16,              // left: next argument, right: value expression
    kIntegerConstant = 17,
    kFloatConstant = 18,
    kStringConstant = 19,
    kIntegerCondition = 20,      // left: value expression
    kValueExpression = 21,       // left: expression
    kLogicalOr = 22,
    kLogicalAnd = 23,
    kBitwiseOr = 24,
    kBitwiseExclusiveOr = 25,
    kBitwiseAnd = 26,
    kEqual = 27,
    kNotEqual = 28,
    kGreaterOrEqual = 29,
    kGreater = 30,
    kLess = 31,
    kLessOrEqual = 32,
    kShiftLeft = 33,
    kShiftRight = 34,
    kAdd = 35,
    kSubtract = 36,
    kMultiply = 37,
    kDivide = 38,
    kModulus = 39,
    kNegate = 40,                // left: operand (a negative parameter default: right)
    kDeferredAction = 41,        // left: call
    kUnsignedShiftRight = 42,
    kFieldAccess = 43,           // left: structure expression, right: identifier
    kComplement = 44,
    kWhileStatement = 45,        // left: while condition, right: while body
    kWhileBody = 46,             // left: body cell, right: continue cell
    kWhileCondition = 47,        // left: integer condition
    kDoStatement = 48,           // left: body cell, right: do condition
    kDoCondition = 49,           // left: integer condition
    kProgramCell = 50,           // left: top-level item, right: next cell
    kStructureType = 51,         // text: structure name
    kStructureDefinition = 52,   // left: structure type, right: field cells
    kFunctionReturnType = 53,    // left: type, text: function name
    kFunctionSignature = 54,     // left: return type, right: first parameter
    kFunctionDefinition = 55,    // left: signature, right: body or null
    kParameter = 56,             // left: next parameter, right: type (its right: default)
    kVoidType = 57,
    kReturnStatement = 58,       // right: value expression or null
    kLogicalNot = 59,
    kEngineStructureType0 = 60,  // 60 + i for engine structure type i (0..9)
    kObjectConstant = 70,        // intValue 0 OBJECT_SELF, 1 OBJECT_INVALID
    kVectorConstant = 72,        // vector[0..2]
    kGlobalSection = 73,         // right: first global cell
    kPostfixIncrement = 74,
    kPostfixDecrement = 75,
    kPrefixIncrement = 76,
    kPrefixDecrement = 77,
    kConditionalOperator = 78,   // left: conditional condition, right: branches
    kConditionalBranches = 79,   // left: first value, right: second value
    kConditionalCondition = 80,  // left: condition expression
    kSwitchStatement = 81,       // left: switch expression, right: body cell
    kSwitchExpression = 82,      // left: integer condition
    kDefaultLabel = 83,
    kCaseLabel = 84,             // left: constant expression
    kBreakStatement = 85,
    kContinueStatement = 86,
    kContinueTarget = 87,
    kCompoundStatementCell = 88, // as kStatementCell, for compound/if/while/do/switch/for
    kForStatement = 89,          // left: init cell (its right: the while skeleton)
    kConstDeclaration = 90,      // left: type
};

// Every node and node text of a compiler lives in one region of address space that the node
// pool reserves once: kNodeRegionBytes long and aligned to that size, so that the region's
// start is any of its addresses with the low bits cleared. A node therefore holds its children
// and texts as 32-bit offsets from the region's start (0 for none), which keeps the node small
// and a large program's tree to few fresh pages.
inline constexpr uintptr_t kNodeRegionBytes = uintptr_t{1} << 32;

inline uintptr_t NodeRegionBase(const void* inside) {
    return reinterpret_cast<uintptr_t>(inside) & ~(kNodeRegionBytes - 1);
}

// The bytes of a text of at least one byte as two words that, with its length, tell it apart:
// its first and last eight bytes (or four, or three picked bytes), read without going past
// either end.
inline void ScriptTextWords(const char* chars, size_t length, uint64_t* first, uint64_t* last) {
    if (length >= 8) {
        std::memcpy(first, chars, sizeof *first);
        std::memcpy(last, chars + length - 8, sizeof *last);
    } else if (length >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, chars, sizeof head);
        std::memcpy(&tail, chars + length - 4, sizeof tail);
        *first = head;
        *last = tail;
    } else {
        *first = (uint64_t{static_cast<unsigned char>(chars[0])} << 16) |
                 (uint64_t{static_cast<unsigned char>(chars[length / 2])} << 8) |
                 static_cast<unsigned char>(chars[length - 1]);
        *last = 0;
    }
}

// Whether two texts of `length` bytes are equal; names are short, so without a call for them.
inline bool ScriptTextsEqual(const char* a, const char* b, size_t length) {
    if (length == 0) {
        return true;
    }
    if (length > 16) {
        return std::memcmp(a, b, length) == 0;
    }
    // Up to 16 bytes the two words cover every byte.
    uint64_t a1, a2, b1, b2;
    ScriptTextWords(a, length, &a1, &a2);
    ScriptTextWords(b, length, &b1, &b2);
    return a1 == b1 && a2 == b2;
}

// A node's text as a value: characters the node pool keeps until the next compile starts,
// so that copying a text copies no characters. The length is stored in the four bytes before
// the characters, which end with a NUL. Reads as a std::string.
class CScriptNodeText {
public:
    CScriptNodeText() = default;
    bool empty() const { return m_chars == nullptr; }
    size_t size() const {
        if (m_chars == nullptr) {
            return 0;
        }
        uint32_t length;
        std::memcpy(&length, m_chars - sizeof length, sizeof length);
        return length;
    }
    const char* c_str() const { return m_chars ? m_chars : ""; }
    std::string_view view() const { return {c_str(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }
    friend bool operator==(const CScriptNodeText& a, const CScriptNodeText& b) { return a.view() == b.view(); }
    friend bool operator==(const CScriptNodeText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const CScriptNodeText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const CScriptNodeText& a, const char* b) { return a.view() == b; }
    friend std::string operator+(std::string a, const CScriptNodeText& b) { return a.append(b.view()); }

private:
    friend class CScriptParseTreeNodePool;
    friend class CScriptNodeTextField;
    explicit CScriptNodeText(const char* chars) : m_chars(chars) {}
    const char* m_chars = nullptr;  // null for the empty text
};

// A text as a node holds it: the offset of its characters in the node region. It lives only
// inside a node, so it cannot be copied out; it reads as a CScriptNodeText.
class CScriptNodeTextField {
public:
    CScriptNodeTextField() = default;
    CScriptNodeTextField(const CScriptNodeTextField&) = delete;
    CScriptNodeTextField& operator=(const CScriptNodeTextField& other) {
        m_offset = other.m_offset;  // both in the same region
        return *this;
    }
    CScriptNodeTextField& operator=(const CScriptNodeText& text) {
        m_offset = text.m_chars == nullptr
                       ? 0
                       : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text.m_chars) - NodeRegionBase(this));
        return *this;
    }
    CScriptNodeText get() const {
        return CScriptNodeText(m_offset == 0 ? nullptr : reinterpret_cast<const char*>(NodeRegionBase(this) + m_offset));
    }
    operator CScriptNodeText() const { return get(); }
    bool empty() const { return m_offset == 0; }
    size_t size() const { return get().size(); }
    const char* c_str() const { return get().c_str(); }
    std::string_view view() const { return get().view(); }
    std::string str() const { return get().str(); }
    operator std::string() const { return str(); }
    friend bool operator==(const CScriptNodeTextField& a, const CScriptNodeTextField& b) { return a.view() == b.view(); }
    friend bool operator==(const CScriptNodeTextField& a, const CScriptNodeText& b) { return a.view() == b.view(); }
    friend bool operator==(const CScriptNodeTextField& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const CScriptNodeTextField& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const CScriptNodeTextField& a, const char* b) { return a.view() == b; }
    friend std::string operator+(std::string a, const CScriptNodeTextField& b) { return a.append(b.view()); }

private:
    uint32_t m_offset = 0;
};

struct CScriptParseTreeNode;

// A child as a node holds it: the child's offset in the node region. Like a text field it
// lives only inside a node; it reads and assigns as a node pointer.
class CScriptNodeLink {
public:
    CScriptNodeLink() = default;
    CScriptNodeLink(const CScriptNodeLink&) = delete;
    CScriptNodeLink& operator=(const CScriptNodeLink& other) {
        m_offset = other.m_offset;  // both in the same region
        return *this;
    }
    CScriptNodeLink& operator=(CScriptParseTreeNode* node) {
        m_offset = node == nullptr ? 0 : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node) - NodeRegionBase(this));
        return *this;
    }
    CScriptNodeLink& operator=(std::nullptr_t) {
        m_offset = 0;
        return *this;
    }
    CScriptParseTreeNode* get() const {
        return m_offset == 0 ? nullptr : reinterpret_cast<CScriptParseTreeNode*>(NodeRegionBase(this) + m_offset);
    }
    operator CScriptParseTreeNode*() const { return get(); }
    CScriptParseTreeNode* operator->() const { return get(); }
    explicit operator bool() const { return m_offset != 0; }
    friend bool operator==(const CScriptNodeLink& a, std::nullptr_t) { return a.m_offset == 0; }
    friend bool operator==(const CScriptNodeLink& a, const CScriptNodeLink& b) { return a.get() == b.get(); }
    friend bool operator==(const CScriptNodeLink& a, const CScriptParseTreeNode* b) { return a.get() == b; }

private:
    uint32_t m_offset = 0;
};

// One node. It owns nothing: its texts and children live in the pool, so a whole tree goes at
// once and nodes are never freed singly. Nodes stay where the pool made them (their links are
// offsets within the pool's region), so a node is assigned but never copied out.
struct CScriptParseTreeNode {
    CScriptParseTreeNode() = default;
    CScriptParseTreeNode(const CScriptParseTreeNode&) = delete;
    CScriptParseTreeNode& operator=(const CScriptParseTreeNode&) = default;

    CScriptNodeLink left;             // not owned (pool)
    CScriptNodeLink right;            // not owned (pool)
    CScriptNodeTextField text;        // identifier, function, structure or field name, string
    CScriptNodeTextField resultStructureName;  // set by code generation
    int32_t intValue = 0;             // integer constant; free for code generation after parse
    // Kinds that use one of these use none of the others, so they share their room: saved
    // positions and loop state (code generation: if and conditional branches, deferred actions,
    // loops and their conditions, switches, increments, logical and/or), a vector constant's
    // vector, a float constant's value, and the stack level (code generation: compound
    // statements, statement cells, value expressions and conditions, function definitions).
    union {
        int32_t scratch[3] = {0, 0, 0};
        float vector[3];
        float floatValue;
        int32_t stackLevel;
    };
    int32_t line = 0;
    int16_t resultType = 0;           // set by code generation: a ScriptValueType or 0
    int8_t kind = 0;                  // a ScriptNodeKind (all below 128)
    int8_t fileIndex = -1;            // index into the file-name table (at most 128), -1 for none

    void Clear();
};
static_assert(std::is_trivially_destructible_v<CScriptParseTreeNode>, "a compile's tree is dropped without a walk");
static_assert(sizeof(CScriptParseTreeNode) == 40, "the node's fields are packed without padding");

// Blocks in large pages for the compiler's long-lived tables (the identifier entries, the
// identifier hash) and the linker's label table: thousands of entries then cost a few page
// faults instead of one per 4 KB of heap. A block given back is given out again for a block
// of its size; the pages go with the pool.
class CScriptCodeBuffer;

class CScriptPagePool {
public:
    CScriptPagePool();
    ~CScriptPagePool();
    CScriptPagePool(const CScriptPagePool&) = delete;
    CScriptPagePool& operator=(const CScriptPagePool&) = delete;
    void* Take(size_t bytes);
    void Give(void* block, size_t bytes);

private:
    static constexpr size_t Rounded(size_t bytes) { return (bytes + 15) & ~size_t{15}; }
    static constexpr size_t kChunkBytes = size_t{2} << 20;
    struct FreeBlocks {
        size_t bytes;
        void* first;  // each block holds the next one's address
    };
    std::vector<FreeBlocks> m_free;  // by size; only a few sizes are ever given back
    std::vector<std::unique_ptr<CScriptCodeBuffer>> m_chunks;
    size_t m_used = 0;  // bytes given out of the last chunk
    size_t m_room = 0;  // the last chunk's length
};

// Gives blocks of at least kPooledBytes from a CScriptPagePool and smaller ones from the heap.
template <class T>
class CScriptPageAllocator {
public:
    using value_type = T;
    explicit CScriptPageAllocator(CScriptPagePool* pool) noexcept : m_pool(pool) {}
    template <class U>
    CScriptPageAllocator(const CScriptPageAllocator<U>& other) noexcept : m_pool(other.m_pool) {}
    T* allocate(size_t count) {
        if (Pooled(count)) return static_cast<T*>(m_pool->Take(count * sizeof(T)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* items, size_t count) noexcept {
        if (Pooled(count)) {
            m_pool->Give(items, count * sizeof(T));
        } else {
            std::allocator<T>().deallocate(items, count);
        }
    }
    friend bool operator==(const CScriptPageAllocator& a, const CScriptPageAllocator& b) {
        return a.m_pool == b.m_pool;
    }

private:
    template <class U>
    friend class CScriptPageAllocator;
    static constexpr size_t kPooledBytes = 256;
    static bool Pooled(size_t count) {
        return alignof(T) <= 16 && count >= (kPooledBytes + sizeof(T) - 1) / sizeof(T) &&
               count <= (size_t{1} << 40) / sizeof(T);
    }
    CScriptPagePool* m_pool;
};

// The nodes and texts of every compile of one compiler, bump-allocated in the node region.
// Only the part a compile uses is ever touched, and the next compile reuses it.
class CScriptParseTreeNodePool {
public:
    // The table of shared texts comes from `pages`.
    explicit CScriptParseTreeNodePool(CScriptPagePool* pages) : m_textSlots(CScriptPageAllocator<TextSlot>(pages)) {}
    ~CScriptParseTreeNodePool();
    CScriptParseTreeNodePool(const CScriptParseTreeNodePool&) = delete;
    CScriptParseTreeNodePool& operator=(const CScriptParseTreeNodePool&) = delete;

    // The next node, cleared: a recycled one if there is one. Every node given out counts
    // toward the limit, recycled or not. The parser checks OverLimit after each rule it runs.
    CScriptParseTreeNode* Allocate() {
        ++m_nodesThisCompile;
        if (m_freeNodes != 0) {
            return TakeRecycled();
        }
        if (m_used + sizeof(CScriptParseTreeNode) > m_capacity) {
            Reserve(sizeof(CScriptParseTreeNode));
        }
        void* at = m_region + m_used;
        m_used += sizeof(CScriptParseTreeNode);
        return new (at) CScriptParseTreeNode();
    }
    // Takes back a node that nothing refers to any more, for Allocate to give out again before
    // the next Rewind. A node already taken back is left as it is.
    void Recycle(CScriptParseTreeNode* node);
    static bool IsRecycled(const CScriptParseTreeNode* node) { return node->kind == kRecycledKind; }
    bool OverLimit() const { return m_nodesThisCompile > m_limit; }
    // Back to the region's start, at the start of each outermost compile: the previous
    // compile's nodes and texts are given out again.
    void Rewind();
    size_t NodesThisCompile() const { return m_nodesThisCompile; }
    void SetLimit(size_t limit) { m_limit = limit; }
    // A text kept until the next Rewind; an empty text takes no room. Equal texts of a compile
    // share their characters (names recur all through a program), up to kMaxSharedTexts
    // different ones; texts past that are stored each time.
    CScriptNodeText MakeText(const char* chars, size_t length);
    CScriptNodeText MakeText(std::string_view text) { return MakeText(text.data(), text.size()); }
    // A text of this pool as its offset in the region (0 for the empty text), and back.
    uint32_t TextOffset(CScriptNodeText text) const {
        return text.m_chars == nullptr ? 0 : static_cast<uint32_t>(text.m_chars - m_region);
    }
    CScriptNodeText TextAt(uint32_t offset) const { return CScriptNodeText(offset == 0 ? nullptr : m_region + offset); }

private:
    CScriptParseTreeNode* TakeRecycled();
    // The kind that marks a recycled node (no node kind is negative); its intValue holds the
    // region offset of the next recycled node, 0 for none.
    static constexpr int8_t kRecycledKind = -1;

    // The characters of a new text, stored at the end of the used part.
    [[gnu::noinline]] const char* StoreText(const char* chars, size_t length);
    // A new text shared from now on, entered in the free slot of its hash.
    [[gnu::noinline]] CScriptNodeText AddText(size_t slot, uint32_t hash, const char* chars, size_t length);
    void GrowTextTable();

    // Texts of the compile by hash, open-addressed, at most half full: region offsets of the
    // characters (0 for a free slot) with their hashes.
    struct TextSlot {
        uint32_t offset;
        uint32_t hash;
    };
    static constexpr size_t kMaxSharedTexts = size_t{1} << 16;
    std::vector<TextSlot, CScriptPageAllocator<TextSlot>> m_textSlots;  // a power of two long, or empty
    size_t m_textCount = 0;
    size_t m_textRoom = 0;  // texts the table takes before it grows: half its slots

    // Reserves the region on first use and makes room for `bytes` more; past the region's
    // end there is no memory (std::bad_alloc), which the node limit keeps far away.
    void Reserve(size_t bytes);

    // Offset 0 stands for "none", so the first bytes of the region are never handed out.
    static constexpr size_t kFirstOffset = 8;
    // The region is made usable in steps of one large page.
    static constexpr size_t kCommitStep = size_t{2} << 20;
    char* m_region = nullptr;  // owned mapping of kNodeRegionBytes, or null before first use
    size_t m_used = 0;
    size_t m_capacity = 0;  // bytes from the region's start made usable
    size_t m_nodesThisCompile = 0;
    size_t m_limit = 4000000;
    uint32_t m_freeNodes = 0;  // region offset of the first recycled node, 0 for none
};
