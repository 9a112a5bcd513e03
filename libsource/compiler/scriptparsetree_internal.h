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

#include <cstdint>
#include <cstring>
#include <memory>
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

// A node's text: characters the node pool keeps until the next compile starts, so that a node
// holds one pointer and copying a node or a text copies no characters. The length is stored in
// the four bytes before the characters, which end with a NUL. Reads as a std::string.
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
    friend std::string operator+(const char* a, const CScriptNodeText& b) { return a + b.str(); }
    friend std::string operator+(const std::string& a, const CScriptNodeText& b) { return a + b.str(); }

private:
    friend class CScriptParseTreeNodePool;
    explicit CScriptNodeText(const char* chars) : m_chars(chars) {}
    const char* m_chars = nullptr;  // null for the empty text
};

// One node. It owns nothing: its texts and children live in the pool, so a whole tree goes at
// once and nodes are never freed singly. Members are ordered by size so that the node has no
// padding.
struct CScriptParseTreeNode {
    CScriptNodeText text;             // identifier, function, structure or field name, string
    CScriptNodeText resultStructureName;  // set by code generation
    CScriptParseTreeNode* left = nullptr;   // not owned (pool)
    CScriptParseTreeNode* right = nullptr;  // not owned (pool)
    int32_t intValue = 0;             // integer constant; free for code generation after parse
    // Code generation keeps saved positions and loop state only in control-flow nodes, and only
    // vector constants hold a vector, so the two share their room.
    union {
        int32_t scratch[3] = {0, 0, 0};
        float vector[3];
    };
    float floatValue = 0.0f;
    int32_t line = 0;
    int32_t column = 0;
    int32_t resultType = 0;           // set by code generation
    int32_t stackLevel = 0;           // set by code generation
    int16_t kind = 0;                 // a ScriptNodeKind
    int16_t fileIndex = -1;           // index into the file-name table (at most 128), -1 for none

    void Clear();
};
static_assert(std::is_trivially_destructible_v<CScriptParseTreeNode>, "a compile's tree is dropped without a walk");

// A block is one 2 MB page where the system has large pages: a large program's tree takes
// hundreds of thousands of nodes, and every small page would cost a fault on first use.
inline constexpr size_t kNodeBlockBytes = size_t{2} << 20;
inline constexpr int32_t kNodesPerBlock = static_cast<int32_t>(kNodeBlockBytes / sizeof(CScriptParseTreeNode));

// Room for kNodesPerBlock nodes, each made as it is handed out, so memory that no compile needs
// is never touched.
struct CScriptParseTreeNodeBlock {
    CScriptParseTreeNodeBlock();
    ~CScriptParseTreeNodeBlock();
    CScriptParseTreeNodeBlock(const CScriptParseTreeNodeBlock&) = delete;
    CScriptParseTreeNodeBlock& operator=(const CScriptParseTreeNodeBlock&) = delete;
    CScriptParseTreeNode* Node(int32_t index) { return reinterpret_cast<CScriptParseTreeNode*>(storage) + index; }

    void* storage;  // owned: kNodeBlockBytes, aligned to them
};

// Blocks of nodes reused by every compile: nodes go out from the current block's last
// node downward, each made afresh.
class CScriptParseTreeNodePool {
public:
    // The next node, cleared. The parser checks OverLimit after each rule it runs.
    CScriptParseTreeNode* Allocate();
    bool OverLimit() const { return m_nodesThisCompile > m_limit; }
    // Back to the first block and the first text chunk, at the start of each outermost compile:
    // the previous compile's nodes and texts are given out again.
    void Rewind();
    size_t NodesThisCompile() const { return m_nodesThisCompile; }
    void SetLimit(size_t limit) { m_limit = limit; }
    // A text kept until the next Rewind; an empty text takes no room.
    CScriptNodeText MakeText(const char* chars, size_t length);
    CScriptNodeText MakeText(std::string_view text) { return MakeText(text.data(), text.size()); }

private:
    // Texts go into chunks that are kept for later compiles; a text longer than a chunk gets
    // a chunk of its own.
    struct TextChunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };
    static constexpr size_t kTextChunkBytes = size_t{64} << 10;
    std::vector<TextChunk> m_textChunks;
    size_t m_currentTextChunk = 0;
    size_t m_textUsed = 0;  // bytes used in the current chunk

    std::vector<std::unique_ptr<CScriptParseTreeNodeBlock>> m_blocks;
    size_t m_currentBlock = 0;
    int32_t m_nextFree = -1;  // index of the next free node in the current block, -1 none
    size_t m_nodesThisCompile = 0;
    size_t m_limit = 4000000;
};
