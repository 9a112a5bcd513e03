/*
 * Runs the script compiler against a temporary folder and turns its inner results into text that
 * tests can compare. A ScriptTestCompiler writes its source into the workspace, and the compiler
 * reads it back through LoadSource and ReleaseSource. Compiled files go to the "out" subfolder by
 * way of the OVERRIDE alias, where ReadOutput finds them. LexTokens and ParseToTree hook callbacks
 * into the compiler's internals for one run and take them out again. The workspace changes the
 * current directory and may set g_pExoBase, both of which belong to the whole process, so
 * workspaces should end in the reverse order of their making.
 */
#include "support/scriptworkspace.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/sys/paths.h"

namespace scripttest {

// Holds a constant set from another constant, negative numbers, and defaults given as literals,
// names and vectors. The large generated script uses Roll, Speak, Position, GetSelf, Name, Defer,
// PI_ISH and FALSE from here, so renaming one means changing the generator as well.
const char* const kTestSpecification = R"(// Identifier specification of the compiler tests.
#define ENGINE_NUM_STRUCTURES 3
#define ENGINE_STRUCTURE_0 effect
#define ENGINE_STRUCTURE_1 location
#define ENGINE_STRUCTURE_2 talent

int TRUE = 1;
int FALSE = 0;
int NEG_FIVE = -5;
int ALIAS_OF_TRUE = TRUE;
float PI_ISH = 3.25;
float NEG_HALF = -0.5;
string GREETING = "hello";
vector UP = [0.0, 0.0, 1.0];

/* engine functions */
void Speak(string sText, float fDelay = 0.0);
int Roll(int nSides = 6, int nBonus = -1);
float Distance(object oA = OBJECT_SELF, object oB = OBJECT_INVALID);
object GetSelf();
string Name(object oTarget);
vector Position(object oTarget, vector vOffset = [0.0, 1.0, 0.0]);
effect MakeEffect(int nKind, string sTag = "");
location Where(object oTarget, talent tTalent);
void Defer(action aThing);
talent BestTalent(int nCategory = NEG_FIVE, float fScale = -1.5);
)";

namespace {

// Changes A to Z only, whatever the locale; other bytes pass through as they are.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The resource name of a text: its first 16 characters, without case.
std::string ResourceName(const std::string& name) { return Lower(name.substr(0, 16)); }

}  // namespace

ScriptWorkspace::ScriptWorkspace() {
    char pattern[] = "/tmp/krscriptXXXXXX";
    const char* made = mkdtemp(pattern);
    // An empty m_folder stands for a failed set-up: the rest of the constructor and the removal in
    // the destructor are then skipped.
    m_folder = made != nullptr ? made : "";
    char current[4096];
    // Taken before the chdir below, since the destructor needs it to go back.
    if (getcwd(current, sizeof(current)) != nullptr) {
        m_previousDirectory = current;
    }
    if (!m_folder.empty() && chdir(m_folder.c_str()) != 0) {
        m_folder.clear();
    }
    if (!m_folder.empty()) {
        mkdir(OutputFolder().c_str(), 0755);
        // m_base is filled only when no base library was installed. The destructor relies on this
        // to tell its own library from one that belongs to somebody else, which it leaves in
        // place.
        if (g_pExoBase == nullptr) {
            m_base = std::make_unique<CExoBase>(CExoString(plat::sys::FromHost(m_folder).c_str()));
            g_pExoBase = m_base.get();
        }
        // Set on whichever base is installed now, so it points to this workspace's folder even
        // when the base is not its own.
        g_pExoBase->Aliases->AddAlias("OVERRIDE", plat::sys::FromHost(OutputFolder()).c_str());
    }
}

ScriptWorkspace::~ScriptWorkspace() {
    if (m_base != nullptr) {
        g_pExoBase = nullptr;
        m_base.reset();
    }
    // Leave the folder before it is deleted; a failure is only reported, because a destructor has
    // no result to return.
    if (!m_previousDirectory.empty() && chdir(m_previousDirectory.c_str()) != 0) {
        std::perror("chdir");
    }
    if (m_folder.empty()) {
        return;
    }
    // The output folder lies inside m_folder and rmdir takes only empty folders, so it has to go
    // first. The sweep does not descend into further subfolders.
    for (const std::string& folder : {OutputFolder(), m_folder}) {
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* item = readdir(dir)) {
                const std::string file = item->d_name;
                if (file != "." && file != "..") {
                    std::remove((folder + "/" + file).c_str());
                }
            }
            closedir(dir);
        }
        rmdir(folder.c_str());
    }
}

// Replaces an earlier text of the same name. The file keeps the full name as given, but LoadSource
// passes over stems longer than 16 characters, so a longer name is written and never found.
void ScriptWorkspace::Write(const std::string& name, const std::string& text) {
    std::ofstream out(m_folder + "/" + name + ".kss", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Counts are kept by resource name, so "BigMain" and "bigmain" share one. Only loads that found a
// file are counted.
int32_t ScriptWorkspace::ReadCount(const std::string& name) const {
    const auto found = m_reads.find(ResourceName(name));
    return found == m_reads.end() ? 0 : found->second;
}

// A request for "AVeryLongScriptName" is cut and lowered to "averylongscriptn". It matches a file
// AVeryLongScriptN.kss, but not AVeryLongScriptName.kss, whose stem has 19 characters. The listing
// is read anew on each call, so a source rewritten between two compiles is picked up.
int32_t ScriptWorkspace::LoadSource(int32_t slot, const std::string& name, const uint8_t** data, uint32_t* size) {
    // Looked up in the folder's listing by resource name, like a resource directory.
    const std::string wanted = ResourceName(name);
    std::string path;
    if (!wanted.empty()) {
        if (DIR* dir = opendir(m_folder.c_str())) {
            while (dirent* item = readdir(dir)) {
                const std::string file = item->d_name;
                // The size test comes first: it keeps substr within the name and rules out a file
                // called just ".kss".
                if (file.size() > 4 && Lower(file.substr(file.size() - 4)) == ".kss" &&
                    ResourceName(file.substr(0, file.size() - 4)) == wanted && file.size() - 4 <= 16) {
                    path = m_folder + "/" + file;
                    break;
                }
            }
            closedir(dir);
        }
    }
    if (path.empty()) {
        return kScriptErrorNoSource;
    }
    std::ifstream in(path, std::ios::binary);
    // The slot owns the bytes. Map entries do not move when others are added, so the pointer
    // handed out stays good while nested includes load into other slots, until this slot is loaded
    // again or released.
    std::vector<uint8_t>& bytes = m_loaded[slot];
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ++m_reads[wanted];
    *data = bytes.data();
    *size = static_cast<uint32_t>(bytes.size());
    return 0;
}

// Frees the slot's bytes, which ends the pointer given out by LoadSource; a slot that holds
// nothing is ignored.
void ScriptWorkspace::ReleaseSource(int32_t slot) { m_loaded.erase(slot); }

std::string ScriptWorkspace::FetchMessage(uint32_t strRef) { return "message " + std::to_string(strRef); }

// The workspace is declared before the compiler, so it is built first and outlives the compiler
// that keeps using it. A null specification leaves the compiler without one, for tests that set
// their own.
ScriptTestCompiler::ScriptTestCompiler(const char* specification) {
    compiler.SetServices(&workspace);
    if (specification != nullptr) {
        workspace.Write("krscript", specification);
        compiler.SetIdentifierSpecification("krscript");
    }
}

// Overwrites the same test.kss each time, so one object can compile several sources in turn.
int32_t ScriptTestCompiler::Compile(const std::string& source) {
    workspace.Write("test", source);
    return compiler.CompileFile("test");
}

// Takes the file name with its extension, unlike Write, which adds one.
std::string ReadOutput(const ScriptWorkspace& workspace, const std::string& fileName) {
    std::ifstream in(workspace.OutputFolder() + "/" + fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Gives nullptr for a kind without a short name, and Print then falls back to a number. Each name
// must stay distinct, or two kinds would look the same in a printed tree.
const char* KindName(int32_t kind) {
    switch (kind) {
    case kCompoundStatement: return "block";
    case kStatementCell: return "cell";
    case kDeclaration: return "decl";
    case kIntType: return "int";
    case kFloatType: return "float";
    case kStringType: return "string";
    case kObjectType: return "object";
    case kVariableList: return "vars";
    case kIdentifier: return "id";
    case kStatementList: return "list";
    case kIfStatement: return "if";
    case kIfBranches: return "branches";
    case kIfCondition: return "ifcond";
    case kCall: return "call";
    case kFunctionName: return "fn";
    case kAssignment: return "assign";
    case kArgument: return "arg";
    case kIntegerConstant: return "i";
    case kFloatConstant: return "f";
    case kStringConstant: return "s";
    case kIntegerCondition: return "intcond";
    case kValueExpression: return "value";
    case kLogicalOr: return "or";
    case kLogicalAnd: return "and";
    case kBitwiseOr: return "bor";
    case kBitwiseExclusiveOr: return "xor";
    case kBitwiseAnd: return "band";
    case kEqual: return "eq";
    case kNotEqual: return "ne";
    case kGreaterOrEqual: return "ge";
    case kGreater: return "gt";
    case kLess: return "lt";
    case kLessOrEqual: return "le";
    case kShiftLeft: return "shl";
    case kShiftRight: return "shr";
    case kAdd: return "add";
    case kSubtract: return "sub";
    case kMultiply: return "mul";
    case kDivide: return "div";
    case kModulus: return "mod";
    case kNegate: return "neg";
    case kDeferredAction: return "action";
    case kUnsignedShiftRight: return "ushr";
    case kFieldAccess: return "field";
    case kComplement: return "comp";
    case kWhileStatement: return "while";
    case kWhileBody: return "wbody";
    case kWhileCondition: return "wcond";
    case kDoStatement: return "do";
    case kDoCondition: return "docond";
    case kProgramCell: return "prog";
    case kStructureType: return "struct";
    case kStructureDefinition: return "structdef";
    case kFunctionReturnType: return "ret";
    case kFunctionSignature: return "sig";
    case kFunctionDefinition: return "func";
    case kParameter: return "param";
    case kVoidType: return "void";
    case kReturnStatement: return "return";
    case kLogicalNot: return "not";
    case kObjectConstant: return "o";
    case kVectorConstant: return "v";
    case kGlobalSection: return "globals";
    case kPostfixIncrement: return "postinc";
    case kPostfixDecrement: return "postdec";
    case kPrefixIncrement: return "preinc";
    case kPrefixDecrement: return "predec";
    case kConditionalOperator: return "cond";
    case kConditionalBranches: return "condbranches";
    case kConditionalCondition: return "condcond";
    case kSwitchStatement: return "switch";
    case kSwitchExpression: return "switchexpr";
    case kDefaultLabel: return "default";
    case kCaseLabel: return "case";
    case kBreakStatement: return "break";
    case kContinueStatement: return "continue";
    case kContinueTarget: return "target";
    case kCompoundStatementCell: return "ccell";
    case kForStatement: return "for";
    case kConstDeclaration: return "const";
    default: return nullptr;
    }
}

// Writes the node, then its left and right subtrees, by recursion; `node` must not be null, which
// PrintTree and the child checks see to. An addition of 1 and 2 becomes "add(i:1 i:2)".
void Print(const CScriptParseTreeNode* node, std::string& out) {
    const char* name = KindName(node->kind);
    if (name != nullptr) {
        out += name;
    } else if (node->kind >= kEngineStructureType0 && node->kind < kEngineStructureType0 + 10) {
        // The ten kinds from kEngineStructureType0 on print as engine0 to engine9.
        out += "engine" + std::to_string(node->kind - kEngineStructureType0);
    } else {
        out += "kind" + std::to_string(node->kind);
    }
    // %g needs at most 13 characters for a double, so three of them with the colon and commas take
    // 42 and fit.
    char number[64];
    switch (node->kind) {
    case kIntegerConstant:
    case kObjectConstant:
        out += ":" + std::to_string(node->intValue);
        break;
    case kFloatConstant:
        std::snprintf(number, sizeof(number), ":%g", static_cast<double>(node->floatValue));
        out += number;
        break;
    case kVectorConstant:
        std::snprintf(number, sizeof(number), ":%g,%g,%g", static_cast<double>(node->vector[0]),
                      static_cast<double>(node->vector[1]), static_cast<double>(node->vector[2]));
        out += number;
        break;
    default:
        // Empty text adds no colon, so an empty string constant prints as a bare "s".
        if (!node->text.empty()) {
            out += ":" + node->text;
        }
        break;
    }
    // A leaf gets no parentheses. A missing left child needs its "-" so that a lone right child is
    // not taken for a left one: "(- i:2)" against "(i:2)".
    if (node->left != nullptr || node->right != nullptr) {
        out += "(";
        if (node->left != nullptr) {
            Print(node->left, out);
        } else {
            out += "-";
        }
        if (node->right != nullptr) {
            out += " ";
            Print(node->right, out);
        }
        out += ")";
    }
}

}  // namespace

std::string PrintTree(const CScriptParseTreeNode* node) {
    std::string out;
    if (node != nullptr) {
        Print(node, out);
    }
    return out;
}

std::pair<std::string, int32_t> LexTokens(CScriptCompilerInternal& compiler, const std::string& text) {
    std::string tokens;
    // Clears what an earlier run may have left of a token, so it cannot run into the first one
    // here; the same is done after the run for the next user.
    compiler.m_tokenKind = 0;
    compiler.m_tokenLength = 0;
    compiler.m_tokenSink = [&](int32_t kind, const std::string& tokenText) {
        if (kind != kTokenEndOfFile) {
            if (!tokens.empty()) {
                tokens += " ";
            }
            tokens += std::to_string(kind) + ":" + tokenText;
        }
        return 0;
    };
    const int32_t result =
        compiler.RunLexer(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    // The sink refers to the local `tokens`, so it must not stay installed after the return.
    compiler.m_tokenSink = nullptr;
    compiler.m_tokenKind = 0;
    compiler.m_tokenLength = 0;
    return {tokens, result};
}

std::pair<std::string, int32_t> ParseToTree(ScriptTestCompiler& test, const std::string& source) {
    std::string tree;
    CScriptCompilerInternal& internal = test.internal();
    internal.m_programObserver = [&](CScriptParseTreeNode* program) {
        if (internal.m_globalSection != nullptr) {
            tree = PrintTree(internal.m_globalSection) + " ";
        }
        tree += PrintTree(program);
    };
    bool parsed = false;
    // Wraps the printing observer in one that also notes the call. The capture copies the old
    // function before the assignment replaces it, so `print` calls the first observer and not
    // itself.
    internal.m_programObserver = [&, print = internal.m_programObserver](CScriptParseTreeNode* program) {
        parsed = true;
        print(program);
    };
    const int32_t result = test.Compile(source);
    // Both observers refer to locals of this function, so they are taken out before it returns.
    internal.m_programObserver = nullptr;
    // An error that comes after the tree was handed over still gives 0. If the observer was never
    // called, the tree is empty and the compile's own code is returned.
    return {tree, parsed ? 0 : result};
}

}  // namespace scripttest
