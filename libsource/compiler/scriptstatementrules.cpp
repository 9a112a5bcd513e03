// Parser rules 0 to 14: files, includes, top-level declarations and statements.
// A rule returns 0 when it consumed the token, 1 when the token goes on to the entry
// now on top, or a negative code.
#include <cctype>

#include "compiler/scriptcompiler_internal.h"

namespace {

// Grows syntax trees for scripts with an explicit stack in place of recursion. A step pushes the
// entry that is to continue later, then the entry for the part it needs first, so the last one
// pushed takes the next token. PassUp hands a finished subtree to the entry below, where it
// arrives as node2, while node1 is the tree that the entry has been keeping for itself.
// RunStatementRule picks the action from rule and step; RunSequenceStart and RunStatementStart are
// also called directly, to skip a push and pop. One token may pass through several entries before
// one of them consumes it, so the push order and the returned code must agree.
constexpr int32_t kConsumed = 0;
constexpr int32_t kNotConsumed = 1;

// The numbers select the case in RunStatementRule, so they must stay in step with whatever else
// pushes these rules. Rules from kRuleArguments on are pushed here for expressions and arguments
// but have no case in this switch.
enum Rule : int32_t {
    kRuleFile = 0, kRuleTopLevel = 1, kRuleEndGuard = 2, kRuleParameters = 3, kRuleAfterParameter = 4,
    kRuleFields = 5, kRuleFieldNames = 6, kRuleAfterFieldName = 7, kRuleBlock = 8, kRuleSequence = 9,
    kRuleStatement = 10, kRuleReturnType = 11, kRuleType = 12, kRuleDeclarator = 13,
    kRuleAfterDeclarator = 14, kRuleArguments = 15, kRuleIntegerCondition = 17,
    kRuleValueExpression = 18, kRuleExpression = 19, kRuleAssignment = 20, kRuleConditional = 21,
    kRulePrimary = 34,
};

// Steps of rule 0.
enum FileStep : int32_t { kFileStart, kFileAfterDeclaration, kFileLink, kFileIncludeName, kFileIncludeDone };
// Steps of rule 1.
enum TopLevelStep : int32_t {
    kTopStart, kTopAfterType, kTopAfterName, kTopAfterParameters, kTopAfterSignature, kTopAfterBody,
    kTopAfterFields, kTopStructureEnd, kTopGlobalVariable, kTopGlobalEnd,
};
// Steps of rule 3.
enum ParameterStep : int32_t {
    kParamStart, kParamAfterType, kParamAfterName, kParamDefault, kParamDefaultDone,
    kParamNegativeDefaultDone, kParamDone,
};
// Steps of rule 10.
enum StatementStep : int32_t {
    // The order of the names is not always the order of execution. A do loop waits in kStmtDoEnd
    // while its body is parsed, and only then goes through kStmtDoOpen, kStmtDoCondition and
    // kStmtDoClose.
    kStmtStart, kStmtBlockEnd, kStmtBlockClose, kStmtCallOpen, kStmtCallClose, kStmtCallEnd,
    kStmtIfOpen, kStmtIfCondition, kStmtIfThen, kStmtIfElse, kStmtSwitchOpen, kStmtSwitchClose,
    kStmtSwitchBody, kStmtReturnValue, kStmtReturnEnd, kStmtWhileOpen, kStmtWhileCondition,
    kStmtWhileBody, kStmtDoEnd, kStmtDoOpen, kStmtDoCondition, kStmtDoClose, kStmtForOpen,
    kStmtForInit, kStmtForInitEnd, kStmtForCondition, kStmtForConditionEnd, kStmtForIncrement,
    kStmtForIncrementEnd, kStmtForBody, kStmtForDone, kStmtLocalDeclaration, kStmtDeclarationEnd,
    kStmtExpression, kStmtDefaultEnd, kStmtCaseEnd, kStmtJumpEnd,
};

// Relies on the token kinds from kTokenIntFunction to kTokenVoidFunction being contiguous. The
// engine structure range is half open: with N slots, the last kind accepted is the first one plus
// N - 1.
bool IsFunctionNameToken(int32_t kind) {
    return (kind >= kTokenIntFunction && kind <= kTokenVoidFunction) || kind == kTokenStructureFunction ||
           (kind >= kTokenEngineStructureFunction0 && kind < kTokenEngineStructureFunction0 + kEngineStructureSlots);
}

bool IsEngineStructureToken(int32_t kind) {
    return kind >= kTokenEngineStructure0 && kind < kTokenEngineStructure0 + kEngineStructureSlots;
}

// Decides both what may start a structure field and, together with const, what makes a statement a
// local declaration. void and const are absent, so neither is accepted as the start of a field.
bool IsFieldTypeToken(int32_t kind) {
    return kind == kTokenInt || kind == kTokenFloatKeyword || kind == kTokenStringKeyword ||
           kind == kTokenObject || kind == kTokenStruct || kind == kTokenVector || IsEngineStructureToken(kind);
}

// Null gives false, so the cell of an empty statement keeps its plain kind. A braced block is not
// counted here; the for loop tests for that separately.
bool IsControlStatement(const CScriptParseTreeNode* node) {
    return node != nullptr &&
           (node->kind == kIfStatement || node->kind == kWhileStatement || node->kind == kDoStatement ||
            node->kind == kSwitchStatement || node->kind == kForStatement);
}

// The size check comes first, so the loop can index both strings with one counter. The casts to
// unsigned char matter because tolower is undefined for negative char values other than EOF.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Parts of the for-loop skeleton, by their fixed place under the for statement.
CScriptParseTreeNode* ForInit(CScriptParseTreeNode* loop) { return loop->left; }
CScriptParseTreeNode* ForWhile(CScriptParseTreeNode* loop) { return loop->left->right->left; }
CScriptParseTreeNode* ForCondition(CScriptParseTreeNode* loop) { return ForWhile(loop)->left; }
CScriptParseTreeNode* ForBody(CScriptParseTreeNode* loop) { return ForWhile(loop)->right->left; }
// From the while statement the path goes to the body node, then to the cell with the continue
// target, then to the increment cell. The increment thus comes after the target, and a continue
// still reaches it.
CScriptParseTreeNode* ForIncrement(CScriptParseTreeNode* loop) { return ForWhile(loop)->right->right->right; }

}  // namespace

// Begins the next statement of a block. The previous cell, null for the first statement, is linked
// to the new one right away, so the chain is already complete when the waiting step 2 entries
// unwind.
int32_t CScriptCompilerInternal::RunSequenceStart(CScriptParseTreeNode* previous, int32_t token) {
    // The brace is left for kStmtBlockEnd. End of file stops the sequence in the same way, and
    // kStmtBlockEnd then reports the unclosed block, since it accepts nothing but a brace.
    if (token == kTokenCloseBrace || token == kTokenEndOfFile) {
        PassUp(nullptr);
        return kNotConsumed;
    }
    CScriptParseTreeNode* cell = NewNode(kStatementCell, nullptr, nullptr);
    if (previous != nullptr) {
        previous->right = cell;
    }
    // Pushed before the statement is started, so that this entry lies below whatever the statement
    // pushes and receives the finished statement as node2.
    PushState(kRuleSequence, 0, 1, cell);
    // The statement's start at once: the parse passes through it on top.
    if (!WithinParseLimits(1)) {
        return kParseLimitReached;
    }
    return RunStatementStart(token);
}

// Chooses the statement form from its first token. Most forms consume that token and leave one
// entry that knows what must follow; declarations and expressions get the token again, because it
// is already part of them.
int32_t CScriptCompilerInternal::RunStatementStart(int32_t token) {
    switch (token) {
    case kTokenOpenBrace:
        // The block's contents are parsed above kStmtBlockEnd, which then turns them into a
        // compound statement. For "{}" the block passes null, and the compound statement simply
        // has no child.
        PushState(kRuleStatement, 0, kStmtBlockEnd, nullptr);
        PushState(kRuleBlock, 0, 0, nullptr);
        return kConsumed;
    case kTokenReturn:
        PushState(kRuleStatement, 0, kStmtReturnValue, NewNode(kReturnStatement, nullptr, nullptr));
        return kConsumed;
    case kTokenSwitch:
        PushState(kRuleStatement, 0, kStmtSwitchOpen, NewNode(kSwitchStatement, nullptr, nullptr));
        return kConsumed;
    case kTokenDefault:
        PushState(kRuleStatement, 0, kStmtDefaultEnd, NewNode(kDefaultLabel, nullptr, nullptr));
        return kConsumed;
    case kTokenCase:
        PushState(kRuleStatement, 0, kStmtCaseEnd, NewNode(kCaseLabel, nullptr, nullptr));
        // The label's value starts at the conditional rule, while an expression statement starts
        // at the assignment rule. The entry pushed before it waits for the colon.
        PushExpressionLevel(kRuleConditional);
        return kConsumed;
    case kTokenBreak:
        PushState(kRuleStatement, 0, kStmtJumpEnd, NewNode(kBreakStatement, nullptr, nullptr));
        return kConsumed;
    case kTokenContinue:
        PushState(kRuleStatement, 0, kStmtJumpEnd, NewNode(kContinueStatement, nullptr, nullptr));
        return kConsumed;
    case kTokenVoidFunction: {
        CScriptParseTreeNode* name = NewNode(kFunctionName, nullptr, nullptr);
        // The name is taken while its token is still the current one. It becomes the right child
        // of the call, and the arguments are attached on the left once they are parsed.
        SetNodeText(name, TokenView());
        PushState(kRuleStatement, 0, kStmtCallOpen, NewNode(kCall, nullptr, name));
        return kConsumed;
    }
    case kTokenIf:
        PushState(kRuleStatement, 0, kStmtIfOpen, nullptr);
        return kConsumed;
    case kTokenElse:
        // An else that belongs to an if is consumed in kStmtIfThen, right after the first branch.
        // One that arrives at the start of a statement therefore has no if waiting for it.
        return kScriptErrorElseWithoutIf;
    case kTokenWhile:
        PushState(kRuleStatement, 0, kStmtWhileOpen, nullptr);
        return kConsumed;
    case kTokenDo:
        // The end step goes below the body, so the while keyword after the body is read by
        // kStmtDoEnd and not taken as the start of a new loop.
        PushState(kRuleStatement, 0, kStmtDoEnd, nullptr);
        PushState(kRuleStatement, 0, kStmtStart, nullptr);
        return kConsumed;
    case kTokenFor:
        PushState(kRuleStatement, 0, kStmtForOpen, nullptr);
        return kConsumed;
    case kTokenSemicolon:
        // An empty statement is passed up as null. In a block this leaves a cell without a child,
        // the bodies of if, else, switch, while and for reject it, and a do body accepts it.
        PassUp(nullptr);
        return kConsumed;
    default:
        // The token is not consumed, because the type rule has to read it. A structure variable
        // takes this path too, as the struct keyword counts as a field type.
        if (token == kTokenConst || IsFieldTypeToken(token)) {
            PushState(kRuleStatement, 0, kStmtLocalDeclaration, nullptr);
            PushState(kRuleType, 0, 0, nullptr);
            return kNotConsumed;
        }
        PushState(kRuleStatement, 0, kStmtExpression, nullptr);
        // The expression rule at once: the parse passes through its start on top.
        if (!WithinParseLimits(1)) {
            return kParseLimitReached;
        }
        return StartExpression(kRuleAssignment, token);
    }
}

// Runs one step of one entry for the current token. A step that needs more input pushes its own
// continuation explicitly; a step that pushes nothing and passes a node up has finished its rule.
int32_t CScriptCompilerInternal::RunStatementRule(const ScriptParseStackEntry& entry) {
    // Kind and nodes are read into locals first, since the steps below push new entries and the
    // include step changes m_tokenKind. The tests in a step thus all see the same token.
    const int32_t token = m_tokenKind;
    CScriptParseTreeNode* node1 = entry.node1;
    CScriptParseTreeNode* node2 = entry.node2;

    switch (entry.rule) {
    case kRuleFile:
        switch (entry.step) {
        case kFileStart:
            // Only the outermost file gets an end guard, placed below its first declaration. At
            // depth 2 or more an included file is being read, and its end must not end the whole
            // parse.
            if (node1 == nullptr && m_includeDepth < 2) {
                PushState(kRuleEndGuard, 0, 0, nullptr);
            }
            if (token == kTokenEndOfFile) {
                PassUp(nullptr);
                // An included file consumes its own end of file, so the including file goes on
                // with its next token. In the outermost file the token stays available for the end
                // guard.
                return m_includeDepth >= 2 ? kConsumed : kNotConsumed;
            }
            if (token == kTokenInclude) {
                PushState(kRuleFile, 0, kFileIncludeName, node1);
                return kConsumed;
            }
            // The declaration is parsed on top, and its result reaches kFileAfterDeclaration as
            // node2. That step wraps it in a cell and starts over with the same token.
            PushState(kRuleFile, 0, kFileAfterDeclaration, node1);
            PushState(kRuleTopLevel, 0, kTopStart, nullptr);
            return kNotConsumed;
        case kFileAfterDeclaration: {
            CScriptParseTreeNode* cell = NewNode(kProgramCell, node2, nullptr);
            // The link entry stays below the next start. For declarations A and B the stack holds
            // link A, then link B; the end of file passes null up and the links close in reverse
            // order.
            PushState(kRuleFile, 0, kFileLink, cell);
            PushState(kRuleFile, 0, kFileStart, cell);
            return kNotConsumed;
        }
        case kFileLink:
            // The chain is built from its tail. With cells A and B, B gets null on its right and
            // is passed up, then A gets B, so the first cell is what finally comes out.
            node1->right = node2;
            PassUp(node1);
            return kNotConsumed;
        case kFileIncludeName: {
            if (token != kTokenString) {
                return kNotConsumed;
            }
            // The name is copied into a string of its own because the token is reset before
            // CompileFile uses it.
            const std::string name = TokenString();
            // A name counts as read if its lower-case form is in m_filesRead or if it equals an
            // entry of m_fileNames regardless of case. The loop over m_fileNames is skipped once
            // the first lookup has succeeded.
            bool alreadyRead = m_filesRead.count([&] {
                std::string lower = name;
                for (char& c : lower) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                return lower;
            }()) != 0;
            for (size_t i = 0; !alreadyRead && i < m_fileNames.size(); ++i) {
                alreadyRead = EqualNoCase(m_fileNames[i], name);
            }
            if (alreadyRead) {
                // A repeated include adds no cells, and parsing continues behind its name with the
                // same last cell. This also stops files that include each other from recursing
                // without end.
                PushState(kRuleFile, 0, kFileStart, node1);
                return kConsumed;
            }
            // Both entries must be in place before CompileFile runs: the upper one takes the
            // tokens of the included file, and the lower one receives its cells afterwards.
            PushState(kRuleFile, 0, kFileIncludeDone, node1);
            PushState(kRuleFile, 0, kFileStart, node1);
            // The token state is cleared so that the included file does not begin with the remains
            // of the file name token. CompileFile's result is returned as this step's result, so a
            // failure inside the include ends this parse as well.
            m_tokenKind = kLexIdle;
            m_tokenLength = 0;
            return CompileFile(name);
        }
        case kFileIncludeDone: {
            // Relink the included file's cells where the #include stood.
            std::vector<CScriptParseTreeNode*> cells;
            for (CScriptParseTreeNode* cell = node2; cell != nullptr; cell = cell->right) {
                cells.push_back(cell);
            }
            for (CScriptParseTreeNode* cell : cells) {
                cell->right = nullptr;
                // Pushed in source order, so the last included cell is on top and receives the
                // rest of the including file. With cells C1 and C2 and a remainder R, C2 is linked
                // to R first, then C1 to C2.
                PushState(kRuleFile, 0, kFileLink, cell);
            }
            // An include that produced no cells leaves the previous last cell, possibly null, as
            // the one to continue from.
            PushState(kRuleFile, 0, kFileStart, cells.empty() ? node1 : cells.back());
            return kNotConsumed;
        }
        }
        break;

    case kRuleEndGuard:
        if (entry.step == 0) {
            if (token != kTokenEndOfFile) {
                return kScriptErrorEndOfFileExpected;
            }
            // The end of file is consumed here, so the finished tree needs an entry to wait in.
            // The PassUp below delivers it to the entry just pushed, and step 1 passes it further.
            PushState(kRuleEndGuard, 0, 1, node2);
            PassUp(node2);
            return kConsumed;
        }
        PassUp(node2);
        return kNotConsumed;

    case kRuleTopLevel:
        switch (entry.step) {
        case kTopStart:
            // A function, a structure and a global variable all begin with a type, so the choice
            // between them is put off until the token after it.
            PushState(kRuleTopLevel, 0, kTopAfterType, nullptr);
            PushState(kRuleReturnType, 0, 0, nullptr);
            return kNotConsumed;
        case kTopAfterType:
            // A brace straight after a structure type makes this a definition. With a name
            // instead, the same type serves as a return type or as the type of a variable.
            if (node2 != nullptr && node2->kind == kStructureType && token == kTokenOpenBrace) {
                CScriptParseTreeNode* definition = NewNode(kStructureDefinition, node2, nullptr);
                PushState(kRuleTopLevel, 0, kTopAfterFields, definition);
                PushState(kRuleFields, 0, 0, nullptr);
                return kConsumed;
            }
            // Function name tokens are accepted besides plain identifiers, so a function that was
            // declared earlier can be declared again with its body.
            if (token == kTokenIdentifier || IsFunctionNameToken(token)) {
                // The declaration is first built as a function: definition, signature, return
                // type, type. The name is stored as text on the return type node, where
                // kTopGlobalVariable later looks for it.
                CScriptParseTreeNode* returnType = NewNode(kFunctionReturnType, node2, nullptr);
                SetNodeText(returnType, TokenView());
                CScriptParseTreeNode* signature = NewNode(kFunctionSignature, returnType, nullptr);
                CScriptParseTreeNode* definition = NewNode(kFunctionDefinition, signature, nullptr);
                PushState(kRuleTopLevel, 0, kTopAfterName, definition);
                return kConsumed;
            }
            // The type is not yet linked into a larger tree at this point, so it is released here.
            FreeTree(node2);
            return kScriptErrorDeclarationName;
        case kTopAfterName:
            if (token == kTokenOpenParenthesis) {
                PushState(kRuleTopLevel, 0, kTopAfterParameters, node1);
                PushState(kRuleParameters, 0, kParamStart, nullptr);
                return kConsumed;
            }
            // These three tokens show that the name belongs to a variable. The token is kept,
            // since the declarator must see whether a value, another name or the end follows.
            if (token == kTokenSemicolon || token == kTokenComma || token == kTokenAssign) {
                PushState(kRuleTopLevel, 0, kTopGlobalVariable, node1);
                return kNotConsumed;
            }
            return kScriptErrorAfterTopLevelName;
        case kTopAfterParameters:
            if (token == kTokenCloseParenthesis) {
                // The parameters go to the right of the signature, beside the return type. For
                // "()" node2 is null and the right side stays empty.
                node1->left->right = node2;
                PushState(kRuleTopLevel, 0, kTopAfterSignature, node1);
                return kConsumed;
            }
            return kScriptErrorParametersClose;
        case kTopAfterSignature:
            if (token == kTokenSemicolon) {
                // The second argument is 0 for a declaration without a body and 1 for one with a
                // body. The node passed up for a mere declaration has nothing on its right.
                const int32_t result = DeclareFunction(node1, 0);
                if (result < 0) {
                    return result;
                }
                PassUp(node1);
                return kConsumed;
            }
            if (token == kTokenOpenBrace) {
                // The function is declared before any token of its body is handled, so that the
                // body can already refer to it, as a recursive call does. A negative result stops
                // the parse before the body's entries are pushed.
                const int32_t result = DeclareFunction(node1, 1);
                if (result < 0) {
                    return result;
                }
                PushState(kRuleTopLevel, 0, kTopAfterBody, node1);
                PushState(kRuleStatement, 0, kStmtBlockEnd, nullptr);
                PushState(kRuleBlock, 0, 0, nullptr);
                return kConsumed;
            }
            return kScriptErrorSyntax;
        case kTopAfterBody:
            // kStmtBlockClose has already consumed the closing brace, so the current token starts
            // whatever follows the function and has to be handed on.
            node1->right = node2;
            PassUp(node1);
            return kNotConsumed;
        case kTopAfterFields:
            if (token == kTokenCloseBrace) {
                // node2 is the first cell of the fields, or null if the braces were empty.
                node1->right = node2;
                PushState(kRuleTopLevel, 0, kTopStructureEnd, node1);
                return kConsumed;
            }
            return kScriptErrorFieldType;
        case kTopStructureEnd:
            if (token == kTokenSemicolon) {
                // The semicolon after the brace is required before the definition goes to
                // AppendGlobal. This step itself passes nothing up, and any result that is not
                // negative is turned into a consumed token.
                const int32_t result = AppendGlobal(node1);
                return result < 0 ? result : kConsumed;
            }
            return kScriptErrorStructureEnd;
        case kTopGlobalVariable: {
            // The name was read as if it named a function: rebuild it as a declaration.
            CScriptParseTreeNode* signature = node1->left;
            CScriptParseTreeNode* returnType = signature->left;
            CScriptParseTreeNode* type = returnType->left;
            // A copy, because the node holding the text is reset further down while the name is
            // still needed for the declaration and the identifier.
            const std::string name = returnType->text;
            if (type == nullptr || type->kind == kVoidType) {
                return kScriptErrorType;
            }
            // The name token may have been a function name, which is allowed for a function but
            // not for a variable. Classifying the text again accepts only a plain identifier and
            // lets a negative code through unchanged.
            const int32_t kind = ClassifyName(name, nullptr);
            if (kind < 0) {
                return kind;
            }
            if (kind != kTokenIdentifier) {
                return kScriptErrorVariableName;
            }
            CScriptParseTreeNode* declaration = NewNode(kDeclaration, type, nullptr);
            CScriptParseTreeNode* cell = NewNode(kStatementCell, declaration, nullptr);
            CScriptParseTreeNode* list = NewNode(kStatementList, cell, nullptr);
            // For a constant the const node moves from around the type to around the cell. "const
            // int A = 1;" changes from const over int to list, const, cell, declaration, int, and
            // kTopGlobalEnd recognises constants by that place.
            if (type->kind == kConstDeclaration) {
                declaration->left = type->left;
                type->left = cell;
                list->left = type;
            }
            SetNodeText(declaration, name);
            CScriptParseTreeNode* identifier = NewNode(kIdentifier, nullptr, nullptr);
            SetNodeText(identifier, name);
            declaration->right = NewNode(kVariableList, identifier, nullptr);
            // The type now belongs to the declaration or the list, so it is detached before the
            // three function nodes are reset; otherwise two trees would point to it.
            returnType->left = nullptr;
            ResetNode(node1);
            ResetNode(signature);
            ResetNode(returnType);
            PushState(kRuleTopLevel, 0, kTopGlobalEnd, list);
            // Starts at step 1 because the name has already been read and its variable list built
            // above. The unconsumed token then decides between a value, a comma and the end.
            PushState(kRuleDeclarator, 0, 1, cell);
            return kNotConsumed;
        }
        case kTopGlobalEnd:
            if (token != kTokenSemicolon) {
                return kScriptErrorSemicolon;
            }
            // Constants are evaluated by DeclareScriptConstants and their tree is released whether
            // that succeeds or not, which is why the result is checked only afterwards. Other
            // globals keep their tree and go to AppendGlobal.
            if (node1->left != nullptr && node1->left->kind == kConstDeclaration) {
                const int32_t result = DeclareScriptConstants(node1);
                FreeTree(node1);
                if (result < 0) {
                    return result;
                }
                return kConsumed;
            }
            {
                const int32_t result = AppendGlobal(node1);
                return result < 0 ? result : kConsumed;
            }
        }
        break;

    case kRuleParameters:
        switch (entry.step) {
        case kParamStart:
            // The parenthesis is left for kTopAfterParameters, which consumes it and attaches the
            // list. Null stands for no further parameter.
            if (token == kTokenCloseParenthesis) {
                PassUp(nullptr);
                return kNotConsumed;
            }
            PushState(kRuleParameters, 0, kParamAfterType, nullptr);
            PushState(kRuleType, 0, 0, nullptr);
            return kNotConsumed;
        case kParamAfterType:
            if (token == kTokenIdentifier) {
                // The type hangs on the parameter's right, and the left is kept free for the next
                // parameter. Only a plain identifier is accepted as the name, so a known function
                // name is refused.
                CScriptParseTreeNode* parameter = NewNode(kParameter, nullptr, node2);
                SetNodeText(parameter, TokenView());
                PushState(kRuleParameters, 0, kParamAfterName, parameter);
                return kConsumed;
            }
            FreeTree(node2);
            return kScriptErrorParameterName;
        case kParamAfterName:
            if (token == kTokenAssign) {
                PushState(kRuleParameters, 0, kParamDefault, node1);
                return kConsumed;
            }
            // The done step waits below while the rest of the list is parsed, and then receives
            // the next parameter or null.
            PushState(kRuleParameters, 0, kParamDone, node1);
            PushState(kRuleAfterParameter, 0, 0, nullptr);
            return kNotConsumed;
        case kParamDefault:
            // A default value is a single primary expression with an optional minus before it, not
            // a full expression.
            if (token == kTokenMinus) {
                // The default hangs on the right of the type node. For "int n = -5" the path is
                // parameter, type, negate, 5, with the operand on the right of the negate node.
                node1->right->right = NewNode(kNegate, nullptr, nullptr);
                PushState(kRuleParameters, 0, kParamNegativeDefaultDone, node1);
                PushState(kRulePrimary, 0, 0, nullptr);
                return kConsumed;
            }
            PushState(kRuleParameters, 0, kParamDefaultDone, node1);
            PushState(kRulePrimary, 0, 0, nullptr);
            return kNotConsumed;
        case kParamDefaultDone:
            node1->right->right = node2;
            PushState(kRuleParameters, 0, kParamDone, node1);
            PushState(kRuleAfterParameter, 0, 0, nullptr);
            return kNotConsumed;
        case kParamNegativeDefaultDone:
            node1->right->right->right = node2;
            PushState(kRuleParameters, 0, kParamDone, node1);
            PushState(kRuleAfterParameter, 0, 0, nullptr);
            return kNotConsumed;
        case kParamDone:
            // Links the list from its end. For "int a, float b", b is finished first with null on
            // its left, then a takes b on its left and is passed up.
            node1->left = node2;
            PassUp(node1);
            return kNotConsumed;
        }
        break;

    case kRuleAfterParameter:
        if (token == kTokenCloseParenthesis) {
            PassUp(nullptr);
            return kNotConsumed;
        }
        if (token == kTokenComma) {
            PushState(kRuleParameters, 0, kParamStart, nullptr);
            return kConsumed;
        }
        return kScriptErrorSyntax;

    case kRuleFields:
        switch (entry.step) {
        case 0:
            if (IsFieldTypeToken(token)) {
                CScriptParseTreeNode* cell = NewNode(kStatementCell, nullptr, nullptr);
                // Each declaration of fields gets its own cell, which steps 1 to 3 carry along.
                // The type token is not consumed, because the type rule reads it.
                PushState(kRuleFields, 0, 1, cell);
                PushState(kRuleType, 0, 0, nullptr);
                return kNotConsumed;
            }
            if (token == kTokenCloseBrace) {
                PassUp(node1);
                return kNotConsumed;
            }
            return kScriptErrorFieldType;
        case 1:
            node1->left = NewNode(kDeclaration, node2, nullptr);
            PushState(kRuleFields, 0, 2, node1);
            PushState(kRuleFieldNames, 0, 0, nullptr);
            return kNotConsumed;
        case 2:
            if (token == kTokenSemicolon) {
                // The names are the right child of the declaration, beside their type. Step 3 then
                // waits below a fresh step 0, so the cells of later fields are linked from the
                // last one back to the first.
                node1->left->right = node2;
                PushState(kRuleFields, 0, 3, node1);
                PushState(kRuleFields, 0, 0, nullptr);
                return kConsumed;
            }
            return kScriptErrorSemicolon;
        case 3:
            node1->right = node2;
            PassUp(node1);
            return kNotConsumed;
        }
        break;

    case kRuleFieldNames:
        if (entry.step == 0) {
            if (token != kTokenIdentifier) {
                return kScriptErrorVariableName;
            }
            CScriptParseTreeNode* identifier = NewNode(kIdentifier, nullptr, nullptr);
            SetNodeText(identifier, TokenView());
            CScriptParseTreeNode* list = NewNode(kVariableList, identifier, nullptr);
            // A name after a comma is appended to the list node of the name before it. For "a, b;"
            // the node of b is linked to the right of a as soon as b is read.
            if (node1 != nullptr) {
                node1->right = list;
            }
            PushState(kRuleFieldNames, 0, 1, list);
            PushState(kRuleAfterFieldName, 0, 0, list);
            return kConsumed;
        }
        if (token == kTokenSemicolon) {
            // Each name leaves a waiting entry that passes up its own list node, so the last one
            // to unwind belongs to the first name. The semicolon goes through them all unconsumed
            // and ends up with step 2 of the fields rule.
            PassUp(node1);
            return kNotConsumed;
        }
        return kScriptErrorVariableName;

    case kRuleAfterFieldName:
        if (token == kTokenSemicolon) {
            PassUp(node1);
            return kNotConsumed;
        }
        if (token == kTokenComma) {
            // Hands over the current list node, so that step 0 can attach the next name to it.
            PushState(kRuleFieldNames, 0, 0, node1);
            return kConsumed;
        }
        return kScriptErrorVariableName;

    case kRuleBlock:
        if (entry.step == 0) {
            // An empty block yields null and not an empty statement list. A block with content
            // comes out of step 1 as a list whose left child is its first cell.
            if (token == kTokenCloseBrace) {
                PassUp(nullptr);
                return kNotConsumed;
            }
            PushState(kRuleBlock, 0, 1, nullptr);
            PushState(kRuleSequence, 0, 0, nullptr);
            return kNotConsumed;
        }
        PassUp(NewNode(kStatementList, node2, nullptr));
        return kNotConsumed;

    case kRuleSequence:
        switch (entry.step) {
        case 0:
            return RunSequenceStart(node1, token);
        case 1:
            node1->left = node2;
            // The cell's kind depends on its statement, which is known only now. Control
            // statements get a compound cell; simple statements, nested blocks and empty
            // statements keep the plain one.
            if (IsControlStatement(node2)) {
                node1->kind = kCompoundStatementCell;
            }
            // This entry remains on the stack while the rest of the block is parsed, so the depth
            // grows with the number of statements as well as with nesting. Step 2 ignores node2,
            // since the cells are already linked, and the first cell is the last one passed up.
            PushState(kRuleSequence, 0, 2, node1);
            // The sequence's start at once: the parse passes through it on top.
            if (!WithinParseLimits(1)) {
                return kParseLimitReached;
            }
            return RunSequenceStart(node1, token);
        case 2:
            PassUp(node1);
            return kNotConsumed;
        }
        break;

    case kRuleStatement:
        switch (entry.step) {
        case kStmtStart:
            return RunStatementStart(token);
        case kStmtBlockEnd:
            // Wraps the contents without consuming the brace; the entry just pushed sees the same
            // brace again and consumes it. The compound statement is thus finished by the time the
            // token is gone.
            if (token == kTokenCloseBrace) {
                PushState(kRuleStatement, 0, kStmtBlockClose, NewNode(kCompoundStatement, node2, nullptr));
                return kNotConsumed;
            }
            return kScriptErrorBlockEnd;
        case kStmtBlockClose:
            if (token == kTokenCloseBrace) {
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorBlockEnd;
        case kStmtCallOpen:
            if (token == kTokenOpenParenthesis) {
                PushState(kRuleStatement, 0, kStmtCallClose, node1);
                PushState(kRuleArguments, 0, 0, nullptr);
                return kConsumed;
            }
            return kScriptErrorCallOpen;
        case kStmtCallClose:
            if (token == kTokenCloseParenthesis) {
                // The arguments go to the left of the call, opposite the name. A call used as a
                // statement still needs its semicolon, which the next step checks.
                node1->left = node2;
                PushState(kRuleStatement, 0, kStmtCallEnd, node1);
                return kConsumed;
            }
            return kScriptErrorCallClose;
        case kStmtCallEnd:
            if (token == kTokenSemicolon) {
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorSemicolon;
        case kStmtIfOpen:
            if (token == kTokenOpenParenthesis) {
                // The condition and the two branches each get a holder node before anything is
                // parsed, so later steps only fill in places: the first branch goes left and the
                // else branch right under the branches node.
                CScriptParseTreeNode* branches = NewNode(kIfBranches, nullptr, nullptr);
                CScriptParseTreeNode* condition = NewNode(kIfCondition, nullptr, nullptr);
                PushState(kRuleStatement, 0, kStmtIfCondition, NewNode(kIfStatement, condition, branches));
                PushState(kRuleIntegerCondition, 0, 0, nullptr);
                return kConsumed;
            }
            return kScriptErrorOpenParenthesis;
        case kStmtIfCondition:
            if (token == kTokenCloseParenthesis) {
                node1->left->left = node2;
                PushState(kRuleStatement, 0, kStmtIfThen, node1);
                PushState(kRuleStatement, 0, kStmtStart, nullptr);
                return kConsumed;
            }
            return kScriptErrorCloseParenthesis;
        case kStmtIfThen:
            // Null means that the body was only a semicolon, so "if (a);" is an error.
            if (node2 == nullptr) {
                return kScriptErrorIfBody;
            }
            node1->right->left = WrapStatement(node2);
            // An inner if lies above an outer one on the stack and sees the else first. In "if (a)
            // if (b) x(); else y();" the else therefore belongs to the test of b.
            if (token == kTokenElse) {
                // Gives the branches node the line of the else keyword, since the node itself was
                // created back at the opening parenthesis.
                node1->right->line = m_line;
                PushState(kRuleStatement, 0, kStmtIfElse, node1);
                PushState(kRuleStatement, 0, kStmtStart, nullptr);
                return kConsumed;
            }
            // Without an else, the current token already belongs to the next statement and is
            // passed on.
            PassUp(node1);
            return kNotConsumed;
        case kStmtIfElse:
            if (node2 == nullptr) {
                return kScriptErrorElseBody;
            }
            node1->right->right = WrapStatement(node2);
            PassUp(node1);
            return kNotConsumed;
        case kStmtSwitchOpen:
            if (token == kTokenOpenParenthesis) {
                PushState(kRuleStatement, 0, kStmtSwitchClose, node1);
                PushState(kRuleIntegerCondition, 0, 0, nullptr);
                return kConsumed;
            }
            return kScriptErrorOpenParenthesis;
        case kStmtSwitchClose:
            if (token == kTokenCloseParenthesis) {
                // The value to switch on and the body have separate holders. The body is parsed as
                // an ordinary statement, and case and default are accepted as statements inside
                // it, so their placement is not checked in this step.
                node1->left = NewNode(kSwitchExpression, node2, nullptr);
                node1->right = NewNode(kCompoundStatementCell, nullptr, nullptr);
                PushState(kRuleStatement, 0, kStmtSwitchBody, node1);
                PushState(kRuleStatement, 0, kStmtStart, nullptr);
                return kConsumed;
            }
            return kScriptErrorCloseParenthesis;
        case kStmtSwitchBody:
            if (node2 == nullptr) {
                return kScriptErrorSwitchBody;
            }
            node1->right->left = node2;
            PassUp(node1);
            return kNotConsumed;
        case kStmtReturnValue:
            if (token == kTokenSemicolon) {
                // A return without a value leaves the node's right side null, which sets it apart
                // from one with a value.
                PassUp(node1);
                return kConsumed;
            }
            PushState(kRuleStatement, 0, kStmtReturnEnd, node1);
            PushState(kRuleValueExpression, 0, 0, nullptr);
            return kNotConsumed;
        case kStmtReturnEnd:
            if (token == kTokenSemicolon) {
                node1->right = node2;
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorReturnEnd;
        case kStmtWhileOpen:
            if (token == kTokenOpenParenthesis) {
                PushState(kRuleStatement, 0, kStmtWhileCondition, NewNode(kWhileStatement, nullptr, nullptr));
                PushState(kRuleIntegerCondition, 0, 0, nullptr);
                return kConsumed;
            }
            return kScriptErrorOpenParenthesis;
        case kStmtWhileCondition:
            if (token == kTokenCloseParenthesis) {
                node1->left = NewNode(kWhileCondition, node2, nullptr);
                node1->right = NewNode(kWhileBody, nullptr, nullptr);
                PushState(kRuleStatement, 0, kStmtWhileBody, node1);
                PushState(kRuleStatement, 0, kStmtStart, nullptr);
                return kConsumed;
            }
            return kScriptErrorCloseParenthesis;
        case kStmtWhileBody: {
            CScriptParseTreeNode* target = NewNode(kContinueTarget, nullptr, nullptr);
            // The continue target follows the body's wrapper as its right neighbour, so it lies
            // behind the last body statement and before the next test of the condition.
            CScriptParseTreeNode* continueCell = NewNode(kCompoundStatementCell, target, nullptr);
            if (node2 == nullptr) {
                return kScriptErrorWhileBody;
            }
            CScriptParseTreeNode* wrapper = WrapStatement(node2);
            wrapper->right = continueCell;
            node1->right->left = wrapper;
            PassUp(node1);
            return kNotConsumed;
        }
        case kStmtDoEnd:
            if (token == kTokenWhile) {
                // A body that is only ";" is kept as a cell without a statement.
                CScriptParseTreeNode* wrapper = WrapStatement(node2);
                CScriptParseTreeNode* condition = NewNode(kDoCondition, nullptr, nullptr);
                PushState(kRuleStatement, 0, kStmtDoOpen, NewNode(kDoStatement, wrapper, condition));
                return kConsumed;
            }
            return kScriptErrorDoWhile;
        case kStmtDoOpen:
            if (token == kTokenOpenParenthesis) {
                PushState(kRuleStatement, 0, kStmtDoCondition, node1);
                PushState(kRuleIntegerCondition, 0, 0, nullptr);
                return kConsumed;
            }
            return kScriptErrorOpenParenthesis;
        case kStmtDoCondition:
            if (token == kTokenCloseParenthesis) {
                // The condition goes into the holder on the right of the do statement, whose left
                // side already has the wrapped body.
                node1->right->left = node2;
                PushState(kRuleStatement, 0, kStmtDoClose, node1);
                return kConsumed;
            }
            return kScriptErrorCloseParenthesis;
        case kStmtDoClose:
            if (token == kTokenSemicolon) {
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorSemicolon;
        case kStmtForOpen:
            if (token == kTokenOpenParenthesis) {
                // A for loop is built as a while loop with extra cells: init, then the loop, with
                // condition, body, continue target and increment inside it. All places exist from
                // the start, so a clause that is left out simply leaves its cell empty.
                CScriptParseTreeNode* increment = NewNode(kStatementCell, nullptr, nullptr);
                CScriptParseTreeNode* target = NewNode(kContinueTarget, nullptr, nullptr);
                CScriptParseTreeNode* continueCell = NewNode(kCompoundStatementCell, target, increment);
                CScriptParseTreeNode* bodyHolder = NewNode(kStatementCell, nullptr, nullptr);
                CScriptParseTreeNode* body = NewNode(kWhileBody, bodyHolder, continueCell);
                CScriptParseTreeNode* condition = NewNode(kWhileCondition, nullptr, nullptr);
                CScriptParseTreeNode* loop = NewNode(kWhileStatement, condition, body);
                CScriptParseTreeNode* loopCell = NewNode(kCompoundStatementCell, loop, nullptr);
                CScriptParseTreeNode* init = NewNode(kStatementCell, nullptr, loopCell);
                PushState(kRuleStatement, 0, kStmtForInit, NewNode(kForStatement, init, nullptr));
                return kConsumed;
            }
            return kScriptErrorOpenParenthesis;
        case kStmtForInit:
            if (token == kTokenSemicolon) {
                // An empty first clause fills nothing in. The current semicolon is the one that
                // ends it, so the condition clause starts with the next token.
                PushState(kRuleStatement, 0, kStmtForCondition, node1);
                return kConsumed;
            }
            PushState(kRuleStatement, 0, kStmtForInitEnd, node1);
            PushState(kRuleIntegerCondition, 0, 0, nullptr);
            return kNotConsumed;
        case kStmtForInitEnd:
            if (token == kTokenSemicolon) {
                ForInit(node1)->left = node2;
                PushState(kRuleStatement, 0, kStmtForCondition, node1);
                return kConsumed;
            }
            return kScriptErrorSemicolon;
        case kStmtForCondition:
            if (token == kTokenSemicolon) {
                // An omitted condition is replaced by the constant 1, so "for (;;)" gets a
                // condition that is always true and the while statement never lacks one.
                CScriptParseTreeNode* one = NewNode(kIntegerConstant, nullptr, nullptr);
                one->intValue = 1;
                ForCondition(node1)->left = NewNode(kIntegerCondition, NewNode(kValueExpression, one, nullptr), nullptr);
                PushState(kRuleStatement, 0, kStmtForIncrement, node1);
                return kConsumed;
            }
            PushState(kRuleStatement, 0, kStmtForConditionEnd, node1);
            PushState(kRuleIntegerCondition, 0, 0, nullptr);
            return kNotConsumed;
        case kStmtForConditionEnd:
            if (token == kTokenSemicolon) {
                ForCondition(node1)->left = node2;
                PushState(kRuleStatement, 0, kStmtForIncrement, node1);
                return kConsumed;
            }
            return kScriptErrorSemicolon;
        case kStmtForIncrement:
            if (token == kTokenCloseParenthesis) {
                PushState(kRuleStatement, 0, kStmtForBody, node1);
                return kConsumed;
            }
            PushState(kRuleStatement, 0, kStmtForIncrementEnd, node1);
            PushState(kRuleIntegerCondition, 0, 0, nullptr);
            return kNotConsumed;
        case kStmtForIncrementEnd:
            if (token == kTokenCloseParenthesis) {
                ForIncrement(node1)->left = node2;
                PushState(kRuleStatement, 0, kStmtForBody, node1);
                return kConsumed;
            }
            return kScriptErrorSemicolon;
        case kStmtForBody:
            // The closing parenthesis was consumed before this step, whether or not there was an
            // increment, so the current token is the first of the body and is handed to the
            // statement start.
            PushState(kRuleStatement, 0, kStmtForDone, node1);
            PushState(kRuleStatement, 0, kStmtStart, nullptr);
            return kNotConsumed;
        case kStmtForDone: {
            if (node2 == nullptr) {
                return kScriptErrorForBody;
            }
            CScriptParseTreeNode* holder = ForBody(node1);
            // The holder was created as a plain cell at the opening parenthesis. A control
            // statement or a block turns it into a compound cell; any other body gives it its own
            // line, so "for (...)" with its statement on the next line is recorded at the
            // statement.
            holder->left = node2;
            if (IsControlStatement(node2) || node2->kind == kCompoundStatement) {
                holder->kind = kCompoundStatementCell;
            } else {
                holder->line = node2->line;
            }
            PassUp(node1);
            return kNotConsumed;
        }
        case kStmtLocalDeclaration: {
            // Only the type is known so far. The list stays with the end step, while the
            // declarator adds names, values and further cells below it.
            CScriptParseTreeNode* declaration = NewNode(kDeclaration, node2, nullptr);
            CScriptParseTreeNode* cell = NewNode(kStatementCell, declaration, nullptr);
            CScriptParseTreeNode* list = NewNode(kStatementList, cell, nullptr);
            PushState(kRuleStatement, 0, kStmtDeclarationEnd, list);
            PushState(kRuleDeclarator, 0, 0, cell);
            return kNotConsumed;
        }
        case kStmtDeclarationEnd:
            if (token == kTokenSemicolon) {
                // node1, the list, is passed up and not node2: the declarator hands back its last
                // cell, whereas the list holds the first.
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorSemicolon;
        case kStmtExpression:
            if (token == kTokenSemicolon) {
                PassUp(node2);
                return kConsumed;
            }
            // An identifier followed by a parenthesis is a call to a name not known as a function.
            // It is recorded by name, which says more than a missing semicolon would.
            if (token == kTokenOpenParenthesis && node2 != nullptr && node2->kind == kIdentifier) {
                return RecordUndefinedName(node2);
            }
            return kScriptErrorSemicolon;
        case kStmtDefaultEnd:
            if (token == kTokenColon) {
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorDefaultColon;
        case kStmtCaseEnd:
            if (token == kTokenColon) {
                // The value is attached only once the colon has been seen. The label is then
                // passed up as a statement of its own, and the statement after it gets a separate
                // cell.
                node1->left = node2;
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorCaseColon;
        case kStmtJumpEnd:
            if (token == kTokenSemicolon) {
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorJumpEnd;
        }
        break;

    case kRuleDeclarator:
        switch (entry.step) {
        case 0:
            if (token == kTokenIdentifier) {
                CScriptParseTreeNode* identifier = NewNode(kIdentifier, nullptr, nullptr);
                SetNodeText(identifier, TokenView());
                // The variable list goes to the right of the declaration and its type stays on the
                // left. Step 1 depends on this path when it looks up the name for an assignment.
                node1->left->right = NewNode(kVariableList, identifier, nullptr);
                PushState(kRuleDeclarator, 0, 1, node1);
                return kConsumed;
            }
            return kScriptErrorVariableName;
        case 1:
            if (token == kTokenAssign) {
                // A value becomes a separate assignment in the following cell, with the target on
                // the right and the value on the left. "int a = 3;" gives a cell declaring a, then
                // a cell assigning 3 to a, both with the same line.
                CScriptParseTreeNode* target = NewNode(kIdentifier, nullptr, nullptr);
                target->text = node1->left->right->left->text;
                CScriptParseTreeNode* assignment = NewNode(kAssignment, nullptr, target);
                CScriptParseTreeNode* cell = NewNode(kStatementCell, assignment, nullptr);
                cell->line = node1->line;
                node1->right = cell;
                PushState(kRuleDeclarator, 0, 2, node1);
                PushState(kRuleValueExpression, 0, 0, nullptr);
                return kConsumed;
            }
            PushState(kRuleAfterDeclarator, 0, 0, node1);
            return kNotConsumed;
        case 2:
            // Fills the value into the assignment that step 1 placed in the next cell; until then
            // its left side was empty.
            node1->right->left->left = node2;
            PushState(kRuleAfterDeclarator, 0, 0, node1);
            return kNotConsumed;
        }
        break;

    case kRuleAfterDeclarator:
        if (token == kTokenSemicolon) {
            PassUp(node1);
            return kNotConsumed;
        }
        if (token == kTokenComma) {
            // Each further name gets a declaration with its own type node, made from the kind of
            // the first. A structure type needs its name copied as well, because the kind alone
            // does not tell which structure it is.
            const CScriptParseTreeNode* firstType = node1->left->left;
            CScriptParseTreeNode* type = NewNode(firstType != nullptr ? static_cast<int32_t>(firstType->kind) : kIntType, nullptr, nullptr);
            if (firstType != nullptr && firstType->kind == kStructureType) {
                type->text = firstType->text;
            }
            CScriptParseTreeNode* cell = NewNode(kStatementCell, NewNode(kDeclaration, type, nullptr), nullptr);
            cell->line = node1->line;
            (node1->right != nullptr ? node1->right.get() : node1)->right = cell;
            // Starts at step 0, because the name after the comma is still to be read, and with the
            // new cell, so that its value and any later names attach there.
            PushState(kRuleDeclarator, 0, 0, cell);
            return kConsumed;
        }
        return kScriptErrorVariableName;

    default:
        break;
    }
    // Reached by a rule without a case above or by a step its rule does not know, since each
    // recognised step returns by itself.
    return kScriptErrorSyntax;
}
