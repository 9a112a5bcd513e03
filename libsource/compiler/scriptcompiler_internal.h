// State and operations of the compiler behind CScriptCompiler.
//
// The front end (driver, specification reader, lexer, parser) fills the identifier table
// and builds the parse tree; code generation takes over in RunBackEnd (scriptbackend.cpp).
// Identifier entries below m_specificationCount are the specification's engine actions
// and constants; entries from there up to m_identifierCount are the script's own and are
// removed by DeleteScriptIdentifiers at the end of every compile.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "compiler/scriptcompiler.h"
#include "compiler/scriptparsetree_internal.h"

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
    std::vector<uint8_t> parameterTypes;
    std::vector<std::string> parameterStructureNames;
    std::vector<int32_t> hasDefault;
    std::vector<int32_t> intDefaults;
    std::vector<float> floatDefaults;
    std::vector<std::string> stringDefaults;
    std::vector<int32_t> objectDefaults;
    std::vector<std::array<float, 3>> vectorDefaults;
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

struct CScriptCompilerHashSlot {
    uint32_t hash = 0;
    int32_t kind = kHashEmpty;
    int32_t index = 0;
};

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

// Number texts as the lexer stores them. Integers accumulate in 32 bits and wrap; a
// leading "-" negates. Floats are read digit by digit in single precision.
int32_t ParseScriptInteger(const char* text, size_t length);
int32_t ParseScriptHexInteger(const char* text, size_t length);
float ParseScriptFloat(const char* text, size_t length);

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

    // Identifier hash and tables.
    uint32_t HashText(const char* text, size_t length) const;
    uint32_t HashString(const std::string& text) const { return HashText(text.data(), text.size()); }
    int32_t FindIdentifier(const char* text, size_t length) const;  // slot, or -622
    int32_t FindIdentifier(const std::string& name) const { return FindIdentifier(name.data(), name.size()); }
    int32_t AddToHash(int32_t kind, int32_t index, uint32_t hash);  // 0 or -577
    int32_t RemoveFromHash(int32_t kind, int32_t index, uint32_t hash);
    void BuildKeywordTable();
    void RemoveKeywordsFromHash();
    void SetHashSeeds(const std::array<uint32_t, 256>& seeds);
    void ResetStructureTables();
    void DeleteScriptIdentifiers();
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
    int32_t FinishIdentifier();
    int32_t ClassifyIdentifier();
    int32_t StoreCharacter(int32_t c);
    int32_t HandOnToken(int32_t kind);
    // Token kind of a name as the lexer would classify it (without substitution).
    int32_t ClassifyName(const std::string& name, int32_t* constantSlot) const;

    // Parser machinery.
    int32_t ParseToken();
    void PushState(int32_t rule, int32_t alternative, int32_t step, CScriptParseTreeNode* node1);
    bool PopState(ScriptParseStackEntry* entry);
    void PassUp(CScriptParseTreeNode* node);
    CScriptParseTreeNode* NewNode(int32_t kind, CScriptParseTreeNode* left, CScriptParseTreeNode* right);
    CScriptParseTreeNode* CopySubtree(CScriptParseTreeNode* node);
    void ResetNode(CScriptParseTreeNode* node) { node->Clear(); }
    void FreeTree(CScriptParseTreeNode* node);
    int32_t AppendGlobal(CScriptParseTreeNode* declaration);
    CScriptParseTreeNode* WrapStatement(CScriptParseTreeNode* statement);
    bool IsNotAssignable(const CScriptParseTreeNode* node) const;
    void PushExpressionLevel(int32_t level);
    int32_t RunStatementRule(const ScriptParseStackEntry& entry);
    int32_t RunExpressionRule(const ScriptParseStackEntry& entry);
    int32_t RecordUndefinedName(const CScriptParseTreeNode* node);

    const char* TokenText() const { return m_tokenText; }
    std::string TokenString() const { return std::string(m_tokenText, m_tokenLength); }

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
    int32_t m_lastFileNameIndex = -1;
    std::unordered_set<std::string> m_filesRead;  // lower-case names read to the end
    std::string m_lastErrorText;
    std::string m_undefinedName;  // recorded for -622
    std::string m_specificationErrorFile;  // shown for errors inside the specification

    // Identifier tables.
    std::array<uint32_t, 256> m_hashSeeds{};
    std::vector<CScriptCompilerHashSlot> m_hash;
    std::vector<CScriptCompilerKeyWordEntry> m_keywords;
    std::vector<CScriptCompilerIdListEntry> m_identifiers;  // empty until a specification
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
    std::vector<ScriptParseStackEntry> m_parseStack;
    int32_t m_parseStackTop = -1;
    size_t m_parseStackLimit = 4000000;
    CScriptParseTreeNodePool m_nodePool;
    CScriptParseTreeNode* m_globalSection = nullptr;
    CScriptParseTreeNode* m_lastGlobalCell = nullptr;
    CScriptParseTreeNode* m_program = nullptr;  // set after a parse, before the back end
};
