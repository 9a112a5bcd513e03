// Parser rules 11, 12 and 15 to 35: types, argument lists, expressions and constants.
// Expression levels 20 to 31 bind from loosest to tightest; each level's continuation
// looks at the token after its left operand.
#include <array>

#include "compiler/scriptcompiler_internal.h"

namespace {

// A rule returns this once it has used the current token, so the cell then on top of the stack
// sees the token after it.
constexpr int32_t kConsumed = 0;
// The token stays current: the rule has only pushed cells or passed a node up, and the new top
// cell looks at the same token again. In f() the ")" first ends the empty argument list unconsumed
// and then closes the call.
constexpr int32_t kNotConsumed = 1;

// These numbers are stored as the rule of a stack cell. Levels 23 to 30 have no name here and
// stand as literals in the switches below, so a renumbering has to reach those case labels as
// well.
enum Rule : int32_t {
    kRuleSequence = 9, kRuleReturnType = 11, kRuleType = 12, kRuleArguments = 15, kRuleAfterArgument = 16,
    kRuleIntegerCondition = 17, kRuleValueExpression = 18, kRuleExpression = 19,
    kRuleAssignment = 20, kRuleConditional = 21, kRuleLogicalOr = 22, kRuleMultiplicative = 31,
    kRuleUnary = 32, kRulePostfix = 33, kRulePrimary = 34, kRuleConstant = 35,
};

constexpr int32_t kStepStart = 0;
// For the expression levels and the postfix rule, a cell at this step holds its left operand in
// node2 and waits for an operator. Other rules give step 1 a meaning of their own, such as "after
// const" in the type rule.
constexpr int32_t kStepContinue = 1;

// The node kind a binary operator token builds at a level, or 0.
constexpr int32_t BinaryOperator(int32_t level, int32_t token) {
    // A token may appear under one level only: the continuation table keeps a single level per
    // token, and a later match would overwrite an earlier one. The table and RunExpressionRule
    // both ask this switch, so an operator added here reaches both.
    switch (level) {
    case 22: return token == kTokenLogicalOr ? kLogicalOr : 0;
    case 23: return token == kTokenLogicalAnd ? kLogicalAnd : 0;
    case 24: return token == kTokenBitwiseOr ? kBitwiseOr : 0;
    case 25: return token == kTokenExclusiveOr ? kBitwiseExclusiveOr : 0;
    case 26: return token == kTokenBitwiseAnd ? kBitwiseAnd : 0;
    case 27:
        if (token == kTokenEqual) return kEqual;
        if (token == kTokenNotEqual) return kNotEqual;
        return 0;
    case 28:
        if (token == kTokenGreaterOrEqual) return kGreaterOrEqual;
        if (token == kTokenGreater) return kGreater;
        if (token == kTokenLess) return kLess;
        if (token == kTokenLessOrEqual) return kLessOrEqual;
        return 0;
    case 29:
        if (token == kTokenShiftLeft) return kShiftLeft;
        if (token == kTokenShiftRight) return kShiftRight;
        if (token == kTokenUnsignedShiftRight) return kUnsignedShiftRight;
        return 0;
    case 30:
        if (token == kTokenPlus) return kAdd;
        if (token == kTokenMinus) return kSubtract;
        return 0;
    case 31:
        if (token == kTokenMultiply) return kMultiply;
        if (token == kTokenDivide) return kDivide;
        if (token == kTokenModulus) return kModulus;
        return 0;
    default: return 0;
    }
}

// The operation a compound assignment builds, or 0.
constexpr int32_t CompoundOperator(int32_t token) {
    // Plain "=" gives 0 as well, so callers have to test kTokenAssign apart to tell it from a
    // token that assigns nothing.
    switch (token) {
    case kTokenMinusAssign: return kSubtract;
    case kTokenPlusAssign: return kAdd;
    case kTokenMultiplyAssign: return kMultiply;
    case kTokenDivideAssign: return kDivide;
    case kTokenModulusAssign: return kModulus;
    case kTokenAndAssign: return kBitwiseAnd;
    case kTokenExclusiveOrAssign: return kBitwiseExclusiveOr;
    case kTokenOrAssign: return kBitwiseOr;
    case kTokenShiftLeftAssign: return kShiftLeft;
    case kTokenShiftRightAssign: return kShiftRight;
    case kTokenUnsignedShiftRightAssign: return kUnsignedShiftRight;
    default: return 0;
    }
}

int32_t UnaryOperator(int32_t token) {
    // Increment and decrement map to their prefix forms here, because this is asked only before an
    // operand. After an operand the same tokens reach the postfix rule, which builds the postfix
    // kinds.
    switch (token) {
    case kTokenMinus: return kNegate;
    case kTokenComplement: return kComplement;
    case kTokenNot: return kLogicalNot;
    case kTokenIncrement: return kPrefixIncrement;
    case kTokenDecrement: return kPrefixDecrement;
    default: return 0;
    }
}

bool IsValueFunctionToken(int32_t kind) {
    // Both range tests need the function tokens to be numbered without gaps. RunPrimaryStart tests
    // the void function token apart, since that call gets a deferred action around it.
    return (kind >= kTokenIntFunction && kind <= kTokenObjectFunction) || kind == kTokenStructureFunction ||
           (kind >= kTokenEngineStructureFunction0 && kind < kTokenEngineStructureFunction0 + kEngineStructureSlots);
}

}  // namespace

// Which continuations a token carries on: the binary level whose operator it is (0 for
// none; each binary operator token belongs to one level), and whether it continues a
// postfix expression, a conditional or an assignment.
constinit const std::array<ScriptTokenContinuation, 256> kScriptTokenContinuations = [] {
    // The table is filled at compile time, which is why the two operator functions it calls are
    // constexpr. It is indexed by token kind, so a kind must lie in 0 to 255 to be looked up.
    std::array<ScriptTokenContinuation, 256> table{};
    for (int32_t token = 0; token < 256; ++token) {
        ScriptTokenContinuation& entry = table[static_cast<size_t>(token)];
        for (int32_t level = kRuleLogicalOr; level <= kRuleMultiplicative; ++level) {
            if (BinaryOperator(level, token) != 0) {
                entry.level = static_cast<int8_t>(level);
            }
        }
        // The postfix and conditional tokens are written out here and again in RunExpressionRule.
        // The two must agree: a token missing here lets CloseEndedContinuations drop the very cell
        // that should have taken it.
        entry.postfix = token == kTokenPoint || token == kTokenIncrement || token == kTokenDecrement;
        entry.conditional = token == kTokenQuestion;
        entry.assignment = token == kTokenAssign || CompoundOperator(token) != 0;
    }
    return table;
}();

void CScriptCompilerInternal::CloseEndedContinuations(const ScriptTokenContinuation& token) {
    // What the binary-level, conditional, assignment and postfix continuations do for a token
    // that does not carry them on, and a finished statement sequence's cells, without a pop
    // and a rule call each: most operands end at once at every level above them. These hand their operand on and make no node, so the
    // parse limits, checked after the rule that ran before, still hold after them.
    while (m_parseStackTop >= 0) {
        ScriptParseStackEntry& entry = m_parseStack[static_cast<size_t>(m_parseStackTop)];
        // Most cells hand on the operand they received. The cases below replace it where the cell
        // also holds a half-built node, or a finished one in node1.
        CScriptParseTreeNode* operand = entry.node2;
        switch (entry.rule) {
        case kRuleLogicalOr: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30:
        case kRuleMultiplicative:
            if (entry.alternative != 0) {
                // A run: its levels above the token's close and hand the operand down unchanged.
                const int32_t top = entry.alternative;
                // The token's operator belongs to a level inside the run, so only the tighter
                // levels close. With a run of 22 to 31 and "+" (level 30), one level closes, the
                // extra depth drops from 9 to 8 and the run becomes 22 to 30. With "||" (level 22)
                // all 9 go, and alternative 0 turns the cell into an ordinary single level.
                if (token.level >= entry.rule && token.level <= top) {
                    m_parseStackRunExtra -= top - token.level;
                    entry.alternative = static_cast<int16_t>(token.level == entry.rule ? 0 : token.level);
                    return;
                }
                // The whole run ends. Only its surplus levels are taken off here, 9 for a run of
                // 22 to 31, because the cell itself is counted by the stack top and leaves with
                // the decrement below.
                m_parseStackRunExtra -= top - entry.rule;
                break;
            }
            // The cell's own operator follows, so the cell stays for RunExpressionRule, which
            // completes any waiting operation and starts the next one.
            if (entry.rule == token.level) {
                return;
            }
            // The waiting operation gets its right operand and becomes the operand for the level
            // below. In a + b * c; the ";" first completes b * c at level 31, then hangs that
            // product to the right of a + at level 30.
            if (entry.node1 != nullptr) {
                entry.node1->right = entry.node2;
                operand = entry.node1;
            }
            break;
        case kRuleConditional:
            // Steps 2 and 3 must see the token themselves: one demands a colon, the other stores
            // the second value. Only an untouched condition can be handed on here.
            if (entry.step != kStepContinue || token.conditional) {
                return;
            }
            break;
        case kRuleAssignment:
            // At step 2 an assignment is waiting for its value, which must be attached to its
            // node, so that cell is left to RunExpressionRule.
            if (entry.step != kStepContinue || token.assignment) {
                return;
            }
            break;
        case kRuleSequence:
            // After the statements of a block: each cell goes back to the one before it.
            if (entry.step != 2) {
                return;
            }
            // The sequence is handed on from node1, not from node2 as in the operand cases.
            operand = entry.node1;
            break;
        case kRulePostfix:
            // A cell at step 2 takes the current token as a field name, so it must not be closed
            // here, whatever the token is.
            if (entry.step != kStepContinue || token.postfix) {
                return;
            }
            // Alternative 1 means node1 is a field access still lacking its right child, and node2
            // is the name just read. Without this step a.b would pass up only b.
            if (entry.alternative == 1) {  // after a field name
                entry.node1->right = entry.node2;
                operand = entry.node1;
            }
            break;
        // Every other rule gives the token a meaning or builds a node, so the closing ends at the
        // first such cell.
        default:
            return;
        }
        // The cell must leave before PassUp runs, so that the operand lands in node2 of the cell
        // below, where the next turn of the loop reads it.
        --m_parseStackTop;
        PassUp(operand);
    }
}

CScriptNodeText CScriptCompilerInternal::MakeAndRememberText(size_t at, uint64_t first, uint64_t last,
                                                             std::string_view text) {
    // The entry at this index is overwritten, so of two texts that share an index only the later
    // is remembered. The words, the length and the serial are stored beside the result so that a
    // reader can tell whether the entry is for its text and still current. The caller supplies an
    // index within m_textLookups.
    const CScriptNodeText made = m_nodePool.MakeText(text);
    m_textLookups[at] = TextLookup{first, last, static_cast<uint32_t>(text.size()), m_textLookupSerial, made};
    return made;
}

void CScriptCompilerInternal::PushContinuations(int32_t level) {
    // Continuations from this level down to the tightest binary level. The binary levels' continuations, none holding an operation yet, go in as one run
    // entry: rule is its loosest level, alternative its tightest (0 for a single level).
    int32_t continuation = level;
    // Assignment and conditional get cells of their own because they are not part of a run. Level
    // 20 pushes cells for 20 and 21 and then one run for 22 to 31, so three cells stand for twelve
    // levels.
    for (; continuation < kRuleLogicalOr; ++continuation) {
        PushState(continuation, 0, kStepContinue, nullptr);
    }
    if (continuation < kRuleMultiplicative) {
        PushState(continuation, kRuleMultiplicative, kStepContinue, nullptr);
        // The depth limit counts levels, not cells, so the levels the run hides are added here: 9
        // for a run from 22, 4 for one from 27. CloseEndedContinuations subtracts them again as
        // levels close, and the two must balance or the depth drifts.
        m_parseStackRunExtra += kRuleMultiplicative - continuation;
    } else if (continuation == kRuleMultiplicative) {
        // A run of one level is an ordinary cell with alternative 0 and adds no extra depth. Level
        // 32, asked for after a multiplicative operator, matches no branch and pushes nothing.
        PushState(continuation, 0, kStepContinue, nullptr);
    }
}

void CScriptCompilerInternal::PushExpressionLevel(int32_t level) {
    // The continuations go in first so that the unary start ends on top and runs first. Each
    // operand then falls to the tightest level before it reaches a looser one.
    PushContinuations(level);
    PushState(kRuleUnary, 0, kStepStart, nullptr);
}

int32_t CScriptCompilerInternal::RunUnaryStart(int32_t token) {
    const int32_t unary = UnaryOperator(token);
    if (unary != 0) {
        // The operand is a postfix expression: prefix operators do not nest.
        PushState(kRuleUnary, 0, 1, NewNode(unary, nullptr, nullptr));
        // Going to the postfix rule instead of back to the unary rule makes a second prefix
        // operator a syntax error in RunPrimaryStart, while -(-a) still parses through the
        // parentheses.
        PushState(kRulePostfix, 0, kStepStart, nullptr);
        return kConsumed;
    }
    // The postfix rule's start and its primary at once: the parse passes through the
    // postfix start, then the postfix continuation with the primary's start above it,
    // and its depth limit applies to the deeper of the two.
    PushState(kRulePostfix, 0, kStepContinue, nullptr);
    if (ParseDepth() + 1 > m_parseStackLimit) {
        return kParseLimitReached;
    }
    return RunPrimaryStart(token);
}

int32_t CScriptCompilerInternal::StartExpression(int32_t level, int32_t token) {
    // This does the work of PushExpressionLevel for a token already at hand: the unary start is
    // run directly instead of being pushed. The check below counts that skipped cell, so the limit
    // is reached at the same depth either way.
    PushContinuations(level);
    // The unary rule at once: the parse passes through its start on top.
    if (!WithinParseLimits(1)) {
        return kParseLimitReached;
    }
    return RunUnaryStart(token);
}

int32_t CScriptCompilerInternal::RunPrimaryStart(int32_t token) {
    switch (token) {
    case kTokenInteger:
    case kTokenHexInteger:
    case kTokenFloat:
    case kTokenString:
    case kTokenObjectSelf:
    case kTokenObjectInvalid:
    case kTokenOpenBracket:
        // The constant rule at once: the parse passes through its start on top.
        if (ParseDepth() + 1 > m_parseStackLimit) {
            return kParseLimitReached;
        }
        return RunConstantStart(token);
    case kTokenIdentifier: {
        // An identifier is complete with its one token, so it goes straight up. Whether the name
        // is declared is not looked at here.
        CScriptParseTreeNode* identifier = NewNode(kIdentifier, nullptr, nullptr);
        SetNodeText(identifier, TokenView());
        PassUp(identifier);
        return kConsumed;
    }
    case kTokenOpenParenthesis:
        // The cell waiting for ")" goes below the expression, so it sees the token that ends the
        // expression.
        PushState(kRulePrimary, 0, 1, nullptr);
        // The inner expression starts again at the assignment level, which is why an assignment is
        // accepted inside parentheses even where the surrounding level takes none.
        PushState(kRuleExpression, 0, kStepStart, nullptr);
        return kConsumed;
    default:
        break;
    }
    if (IsValueFunctionToken(token) || token == kTokenVoidFunction) {
        CScriptParseTreeNode* name = NewNode(kFunctionName, nullptr, nullptr);
        SetNodeText(name, TokenView());
        // The name is the right child of the call. The left child stays empty until the closing
        // parenthesis, when the argument list is put there.
        CScriptParseTreeNode* call = NewNode(kCall, nullptr, name);
        // A void function in an expression is a deferred action.
        PushState(kRulePrimary, 0, 2,
                  token == kTokenVoidFunction ? NewNode(kDeferredAction, call, nullptr) : call);
        return kConsumed;
    }
    return kScriptErrorSyntax;
}

int32_t CScriptCompilerInternal::RunConstantStart(int32_t token) {
    // The length goes with the text to the number parsers, which stop at it and need no
    // terminator.
    const size_t length = static_cast<size_t>(m_tokenLength);
    CScriptParseTreeNode* constant = nullptr;
    switch (token) {
    case kTokenInteger:
        constant = NewNode(kIntegerConstant, nullptr, nullptr);
        constant->intValue = ParseScriptInteger(m_tokenText, length);
        break;
    case kTokenHexInteger:
        constant = NewNode(kIntegerConstant, nullptr, nullptr);
        constant->intValue = ParseScriptHexInteger(m_tokenText, length);
        break;
    case kTokenFloat:
        constant = NewNode(kFloatConstant, nullptr, nullptr);
        constant->floatValue = ParseScriptFloat(m_tokenText, length);
        break;
    case kTokenString:
        constant = NewNode(kStringConstant, nullptr, nullptr);
        SetNodeText(constant, TokenView());
        break;
    case kTokenObjectSelf:
    case kTokenObjectInvalid:
        constant = NewNode(kObjectConstant, nullptr, nullptr);
        // The two object constants differ only in this value: 0 for OBJECT_SELF and 1 for
        // OBJECT_INVALID.
        constant->intValue = token == kTokenObjectSelf ? 0 : 1;
        break;
    case kTokenOpenBracket:
        // A vector takes several tokens, so its node waits in a constant cell while the components
        // arrive, instead of being passed up at the end like the other constants.
        PushState(kRuleConstant, 0, 1, NewNode(kVectorConstant, nullptr, nullptr));
        return kConsumed;
    default:
        return kScriptErrorSyntax;
    }
    PassUp(constant);
    return kConsumed;
}

int32_t CScriptCompilerInternal::RunExpressionRule(const ScriptParseStackEntry& entry) {
    const int32_t token = m_tokenKind;
    // Across the rules node1 is what the cell was pushed with, usually a node under construction,
    // and node2 is what the rule above it passed up. Both are read here before a PushState can
    // reuse the stack cell.
    CScriptParseTreeNode* node1 = entry.node1;
    CScriptParseTreeNode* node2 = entry.node2;

    switch (entry.rule) {
    case kRuleReturnType:
        if (token == kTokenVoid) {
            PassUp(NewNode(kVoidType, nullptr, nullptr));
            return kConsumed;
        }
        // Anything but void is left to the type rule with the token unread, so void is accepted as
        // a return type but not as a type elsewhere.
        PushState(kRuleType, 0, kStepStart, nullptr);
        return kNotConsumed;

    case kRuleType: {
        if (entry.step == 1) {  // after const
            // Only int, float and string can be constant. The type becomes the left child of the
            // const node made a token earlier, and that node is what goes up.
            if (token == kTokenInt || token == kTokenFloatKeyword || token == kTokenStringKeyword) {
                const int32_t kind = token == kTokenInt ? kIntType : token == kTokenFloatKeyword ? kFloatType : kStringType;
                node1->left = NewNode(kind, nullptr, nullptr);
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorConstType;
        }
        if (entry.step == 2) {  // structure name
            if (token == kTokenIdentifier) {
                SetNodeText(node1, TokenView());
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorType;
        }
        int32_t kind = -1;
        switch (token) {
        case kTokenConst:
            PushState(kRuleType, 0, 1, NewNode(kConstDeclaration, nullptr, nullptr));
            return kConsumed;
        case kTokenVector: {
            CScriptParseTreeNode* type = NewNode(kStructureType, nullptr, nullptr);
            // The keyword builds the same node as struct followed by the name vector, so both lead
            // to the structure entry of that name.
            SetNodeText(type, "vector");
            PassUp(type);
            return kConsumed;
        }
        case kTokenStruct:
            PushState(kRuleType, 0, 2, NewNode(kStructureType, nullptr, nullptr));
            return kConsumed;
        case kTokenInt: kind = kIntType; break;
        case kTokenFloatKeyword: kind = kFloatType; break;
        case kTokenStringKeyword: kind = kStringType; break;
        case kTokenObject: kind = kObjectType; break;
        default:
            if (token >= kTokenEngineStructure0 && token < kTokenEngineStructure0 + kEngineStructureSlots) {
                // The slot number carries over from token to node kind: the token three after the
                // first gives the type kind three after the first.
                kind = kEngineStructureType0 + (token - kTokenEngineStructure0);
            }
            break;
        }
        if (kind < 0) {
            return kScriptErrorType;
        }
        PassUp(NewNode(kind, nullptr, nullptr));
        return kConsumed;
    }

    case kRuleArguments:
        switch (entry.step) {
        case kStepStart:
            if (token == kTokenCloseBrace) {
                return kScriptErrorSyntax;
            }
            if (token == kTokenCloseParenthesis) {
                // An empty list is a null node, and the ")" stays for the call rule, which checks
                // for it.
                PassUp(nullptr);
                return kNotConsumed;
            }
            PushState(kRuleArguments, 0, 1, nullptr);
            PushState(kRuleValueExpression, 0, kStepStart, nullptr);
            return kNotConsumed;
        case 1: {  // first argument
            // An argument node holds its value on the right and the next argument on the left.
            // f(a, b) gives a node for a whose left child is the node for b, whose left child is
            // null.
            CScriptParseTreeNode* argument = NewNode(kArgument, nullptr, node2);
            PushState(kRuleArguments, 0, 2, argument);
            // The same argument is handed to the rule above only so that it can inspect the value
            // if the next token is wrong. The list cell below remains the one that links it.
            PushState(kRuleAfterArgument, 0, kStepStart, argument);
            return kNotConsumed;
        }
        case 2:  // rest of the list
            // At the ")" one cell per argument is waiting here. They finish from the last argument
            // back to the first, each linking the list behind it, so stack depth grows with the
            // number of arguments.
            node1->left = node2;
            PassUp(node1);
            return kNotConsumed;
        }
        break;

    case kRuleAfterArgument:
        if (entry.step == kStepStart) {
            if (token == kTokenCloseParenthesis) {
                PassUp(nullptr);
                return kNotConsumed;
            }
            if (token == kTokenComma) {
                PushState(kRuleAfterArgument, 0, 1, nullptr);
                // A value must follow the comma, so f(a,) fails with a syntax error when the
                // primary rule meets the ")".
                PushState(kRuleValueExpression, 0, kStepStart, nullptr);
                return kConsumed;
            }
            // A "(" after a bare name is the call of a function never declared.
            const CScriptParseTreeNode* value = node1 != nullptr ? node1->right.get() : nullptr;
            // The argument's right child is the value expression wrapper, so the expression itself
            // is one level further down, on its left.
            if (value != nullptr && value->left != nullptr && value->left->kind == kIdentifier) {
                return RecordUndefinedName(value->left);
            }
            return kScriptErrorSyntax;
        } else {
            CScriptParseTreeNode* argument = NewNode(kArgument, nullptr, node2);
            PushState(kRuleArguments, 0, 2, argument);
            PushState(kRuleAfterArgument, 0, kStepStart, argument);
            return kNotConsumed;
        }

    case kRuleIntegerCondition:
    case kRuleValueExpression:
        if (entry.step == kStepStart) {
            PushState(entry.rule, 0, 1, nullptr);
            return StartExpression(kRuleAssignment, token);
        } else {
            CScriptParseTreeNode* value = NewNode(kValueExpression, node2, nullptr);
            // A condition gets two wrappers, the integer condition outside and the value
            // expression inside. Other values get the inner one alone.
            PassUp(entry.rule == kRuleIntegerCondition ? NewNode(kIntegerCondition, value, nullptr) : value);
            return kNotConsumed;
        }

    case kRuleExpression:
        // No cell is pushed for this rule itself, so the finished expression goes unwrapped to
        // whatever cell lies below.
        return StartExpression(kRuleAssignment, token);

    case kRuleAssignment:
        if (entry.step == kStepContinue) {
            const int32_t compound = CompoundOperator(token);
            if (token != kTokenAssign && compound == 0) {
                PassUp(node2);
                return kNotConsumed;
            }
            // The target is checked before any node is built. A variable or field is known as a
            // target only now, since it was parsed as an ordinary left operand.
            if (IsNotAssignable(node2)) {
                return kScriptErrorNotAssignable;
            }
            if (compound == 0) {
                PushState(kRuleAssignment, 0, 2, NewNode(kAssignment, nullptr, node2));
            } else {
                // a += b becomes an assignment with a on the right and the sum of a and b on the
                // left. The target stands twice in that tree, so the operation gets its own copy
                // instead of sharing nodes. Alternative 1 records that the value belongs inside
                // the operation.
                CScriptParseTreeNode* operation = NewNode(compound, CopySubtree(node2), nullptr);
                PushState(kRuleAssignment, 1, 2, NewNode(kAssignment, operation, node2));
            }
            // The value starts at the conditional level, so the second "=" in a = b = c is not
            // taken as part of the value; a = (b = c) is.
            PushExpressionLevel(kRuleConditional);
            return kConsumed;
        } else {
            // The value of an assignment is a conditional expression.
            if (token == kTokenOpenParenthesis && node2 != nullptr && node2->kind == kIdentifier) {
                return RecordUndefinedName(node2);
            }
            if (entry.alternative == 0) {
                node1->left = node2;
            } else {
                // For a compound assignment the left child is already the operation, and the value
                // becomes its right operand.
                node1->left->right = node2;
            }
            PassUp(node1);
            return kNotConsumed;
        }

    case kRuleConditional:
        switch (entry.step) {
        case kStepContinue:
            if (token == kTokenQuestion) {
                CScriptParseTreeNode* condition = NewNode(kConditionalCondition, node2, nullptr);
                CScriptParseTreeNode* branches = NewNode(kConditionalBranches, nullptr, nullptr);
                // For c ? x : y the operator has a condition node holding c on its left and a
                // branches node on its right, whose children x and y are filled in by steps 2 and
                // 3.
                PushState(kRuleConditional, 0, 2, NewNode(kConditionalOperator, condition, branches));
                PushExpressionLevel(kRuleConditional);
                return kConsumed;
            }
            PassUp(node2);
            return kNotConsumed;
        case 2:  // after the first value
            if (token != kTokenColon) {
                return kScriptErrorConditionalColon;
            }
            node1->right->left = node2;
            PushState(kRuleConditional, 0, 3, node1);
            // The second value may be a conditional itself. In a ? b : c ? d : e the cell pushed
            // here takes the second "?", so the operator groups from the right.
            PushExpressionLevel(kRuleConditional);
            return kConsumed;
        case 3:  // after the second value
            node1->right->right = node2;
            PassUp(node1);
            return kNotConsumed;
        }
        break;

    case kRuleLogicalOr: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30:
    case kRuleMultiplicative: {
        // node1: the operation waiting for its right operand (none after the first operand).
        const int32_t level = entry.rule;
        const int32_t operation = BinaryOperator(level, token);
        CScriptParseTreeNode* left = node2;
        // Completing the earlier operation before starting a new one makes a level group from the
        // left. In 10 - 4 - 3 the second "-" finds 10 - 4 waiting, gives it the 4, and uses the
        // result as its own left operand, for a value of 3.
        if (node1 != nullptr) {
            node1->right = node2;
            left = node1;
        }
        if (operation == 0) {
            PassUp(left);
            return kNotConsumed;
        }
        PushState(level, 0, kStepContinue, NewNode(operation, left, nullptr));
        // The right operand is parsed from the next tighter level, so an operator of this level
        // ends it and returns here instead of being absorbed.
        PushExpressionLevel(level + 1);
        return kConsumed;
    }

    case kRuleUnary:
        if (entry.step == kStepStart) {
            return RunUnaryStart(token);
        }
        node1->left = node2;
        PassUp(node1);
        return kNotConsumed;

    case kRulePostfix:
        switch (entry.step) {
        case kStepStart:
            PushState(kRulePostfix, 0, kStepContinue, nullptr);
            PushState(kRulePrimary, 0, kStepStart, nullptr);
            return kNotConsumed;
        case kStepContinue: {
            CScriptParseTreeNode* expression = node2;
            if (entry.alternative == 1) {  // after a field name
                node1->right = node2;
                expression = node1;
            }
            if (token == kTokenPoint) {
                PushState(kRulePostfix, 1, kStepContinue, NewNode(kFieldAccess, expression, nullptr));
                // The name cell goes on top to take the next token. The field access below then
                // returns to the continue step, so a.b.c nests as the field c of a.b.
                PushState(kRulePostfix, 0, 2, nullptr);
                return kConsumed;
            }
            if (token == kTokenIncrement || token == kTokenDecrement) {
                // No new postfix cell is pushed, so nothing further can attach: after a++ neither
                // a point nor another increment is taken by this rule.
                PassUp(NewNode(token == kTokenIncrement ? kPostfixIncrement : kPostfixDecrement, expression, nullptr));
                return kConsumed;
            }
            PassUp(expression);
            return kNotConsumed;
        }
        case 2: {  // field name: whatever the token, its text names the field
            CScriptParseTreeNode* field = NewNode(kIdentifier, nullptr, nullptr);
            SetNodeText(field, TokenView());
            PassUp(field);
            return kConsumed;
        }
        }
        break;

    case kRulePrimary:
        switch (entry.step) {
        case kStepStart:
            return RunPrimaryStart(token);
        case 1:  // after a parenthesised expression
            if (token == kTokenCloseParenthesis) {
                // Parentheses leave no node behind; the grouping survives only in the shape of the
                // tree.
                PassUp(node2);
                return kConsumed;
            }
            return kScriptErrorSyntax;
        case 2:  // call open
            if (token == kTokenOpenParenthesis) {
                PushState(kRulePrimary, 0, 3, node1);
                PushState(kRuleArguments, 0, kStepStart, nullptr);
                return kConsumed;
            }
            return kScriptErrorCallOpen;
        case 3:  // call close
            if (token == kTokenCloseParenthesis) {
                // A deferred action wraps the call, so the arguments go to the call inside, while
                // the wrapper is what is passed up.
                CScriptParseTreeNode* call = node1->kind == kDeferredAction ? node1->left.get() : node1;
                call->left = node2;
                PassUp(node1);
                return kConsumed;
            }
            return kScriptErrorCallClose;
        }
        break;

    case kRuleConstant: {
        const size_t length = static_cast<size_t>(m_tokenLength);
        if (entry.step == kStepStart) {
            return RunConstantStart(token);
        }
        // Vector steps: 1 after "[", 2 after x, 3 before y, 4 after y, 5 before z, 6 after z.
        const int32_t step = entry.step;
        // A component may be left out only from the end: "[]", "[1.0]" and "[1.0, 2.0]" are
        // accepted, but "]" straight after a comma is not. Components that are left out keep the
        // values the node was made with.
        const bool closeAllowed = step == 1 || step == 2 || step == 4 || step == 6;
        const bool commaAllowed = step == 2 || step == 4;
        const bool floatAllowed = step == 1 || step == 3 || step == 5;
        if (token == kTokenCloseBracket && closeAllowed) {
            PassUp(node1);
            return kConsumed;
        }
        if (token == kTokenComma && commaAllowed) {
            PushState(kRuleConstant, 0, step + 1, node1);
            return kConsumed;
        }
        if (token == kTokenFloat && floatAllowed) {
            // Steps 1, 3 and 5 map to components 0, 1 and 2; for y the step is 3 and (3 - 1) / 2
            // is 1.
            node1->vector[(step - 1) / 2] = ParseScriptFloat(m_tokenText, length);
            PushState(kRuleConstant, 0, step + 1, node1);
            return kConsumed;
        }
        return kScriptErrorVectorConstant;
    }

    default:
        break;
    }
    // Reached when a rule or step has no case above, so an unexpected cell ends the parse with an
    // error instead of being dropped.
    return kScriptErrorSyntax;
}
