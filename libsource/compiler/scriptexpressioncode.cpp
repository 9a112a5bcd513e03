// Code generation: the visits of every node kind and the code of expressions and calls.
#include <cstdio>
#include <cstring>

#include "compiler/scriptcompiler_internal.h"

namespace {

// Type code alone does not identify a vector, since structures share kTypeStructure; the name must
// match as well. The name is only compared once the type has matched, so it does not matter for
// other types.
bool IsVector(int32_t type, std::string_view structureName) {
    return type == kTypeStructure && structureName == "vector";
}

}  // namespace

namespace {

// The arguments hang off the call as a chain of left pointers, first argument first, while the
// call's right child holds the name. A call without arguments has a null left and counts 0.
int32_t CountArguments(const CScriptParseTreeNode* call) {
    int32_t count = 0;
    for (const CScriptParseTreeNode* argument = call->left; argument != nullptr; argument = argument->left) {
        ++count;
    }
    return count;
}

}  // namespace

// Node type code of an identifier entry's return type; 0 for void, -1 for none known.
static int32_t ReturnTypeOf(const CScriptCompilerIdListEntry& entry) {
    switch (entry.type) {
    case kIdTypeInt: return kTypeInt;
    case kIdTypeFloat: return kTypeFloat;
    case kIdTypeString: return kTypeString;
    case kIdTypeObject: return kTypeObject;
    case kIdTypeVoid: return 0;
    case kIdTypeStructure: return kTypeStructure;
    default: break;
    }
    // Engine structures are mapped by their distance from the first one, so
    // kIdTypeEngineStructure0 + 2 becomes kTypeEngineStructure0 + 2. Both code ranges must
    // therefore keep the same order and hold kEngineStructureSlots entries.
    if (entry.type >= kIdTypeEngineStructure0 && entry.type < kIdTypeEngineStructure0 + kEngineStructureSlots) {
        return kTypeEngineStructure0 + (entry.type - kIdTypeEngineStructure0);
    }
    return -1;
}

// Runs before the arguments generate code, because two things must lie beneath them on the stack:
// room for a script function's result, and the default values of omitted parameters. It leaves the
// identifier index in name->intValue, which CallPostVisit relies on instead of looking the name up
// again.
int32_t CScriptCompilerInternal::CallPreVisit(CScriptParseTreeNode* node) {
    CScriptParseTreeNode* name = node->right;
    if (name == nullptr) {
        return ReportNodeError(-566, node);
    }
    const int32_t slot = FindIdentifier(name->text.c_str(), name->text.size());
    if (slot < 0) {
        return ReportNodeError(-566, node);
    }
    const int32_t index = m_hash[static_cast<size_t>(slot)].index;
    name->intValue = index;
    const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(index)];
    // Identifiers from m_specificationCount upwards are called by a jump and find their result
    // space already reserved under the arguments. Those below it are called as actions, and
    // CallPostVisit reserves their result after the arguments are gone. A void function returns 0
    // and reserves nothing.
    if (index >= m_specificationCount) {
        const int32_t returnType = ReturnTypeOf(entry);
        if (returnType < 0) {
            return ReportNodeError(-566, node);
        }
        if (returnType != 0) {
            ReserveStackSpace(returnType, entry.structureName, true);
        }
    }
    const int32_t supplied = CountArguments(node);
    if (supplied > entry.parameterCount || supplied < entry.requiredParameterCount) {
        return ReportNodeError(-587, node);
    }
    // Omitted parameters are pushed from the last one down, so that lower parameters end up nearer
    // the top. With four parameters and two supplied, the defaults of 3 and then 2 are pushed
    // here, and the supplied arguments follow on top when their nodes are visited.
    for (int32_t parameter = entry.parameterCount - 1; parameter >= supplied; --parameter) {
        const size_t p = static_cast<size_t>(parameter);
        if (!entry.hasDefault[p]) {
            return ReportNodeError(-587, node);
        }
        const int32_t type = entry.parameterTypes[p];
        if (type == kTypeInt) {
            EmitConstInt(entry.intDefaults[p]);
            PushTypeSlot(0x03);
        } else if (type == kTypeFloat) {
            EmitConstFloat(entry.floatDefaults[p]);
            PushTypeSlot(0x04);
        } else if (IsVector(type, entry.parameterStructureNames[p])) {
            // A vector default has no single push: it becomes three float constants, each with its
            // own type slot, the same layout that a vector constant gets in PostVisitNode.
            for (int32_t component = 0; component < 3; ++component) {
                EmitConstFloat(entry.vectorDefaults[p][static_cast<size_t>(component)]);
                PushTypeSlot(0x04);
            }
        } else if (type == kTypeString) {
            EmitConstString(entry.stringDefaults[p]);
            PushTypeSlot(0x05);
        } else if (type == kTypeObject) {
            EmitConstObject(entry.objectDefaults[p]);
            PushTypeSlot(0x06);
        } else {
            // Only int, float, vector, string and object defaults can be turned into constants. A
            // parameter of another type that is left out ends in this error even if it is marked
            // as having a default.
            return ReportNodeError(-629, node);
        }
    }
    return 0;
}

// By now the arguments have been visited and carry their result types. The method checks them
// against the parameters, takes every parameter off the type stack, gives the call node its own
// type, and only then emits the call.
int32_t CScriptCompilerInternal::CallPostVisit(CScriptParseTreeNode* node) {
    const int32_t index = node->right->intValue;
    const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(index)];
    const int32_t supplied = CountArguments(node);
    // Keeps the position used below within the parameter tables, so this test must come before the
    // loop that indexes them.
    if (supplied > kMaxParameters || supplied > entry.parameterCount) {
        return ReportNodeError(-587, node);
    }
    int32_t position = 0;
    for (const CScriptParseTreeNode* argument = node->left; argument != nullptr; argument = argument->left) {
        const size_t p = static_cast<size_t>(position++);
        // Two structures of different kinds share one type code, so the structure name has to
        // agree too. There are no implicit conversions: an int passed for a float parameter is an
        // error.
        if (argument->resultType != entry.parameterTypes[p] ||
            (argument->resultType == kTypeStructure && argument->resultStructureName.view() != entry.parameterStructureNames[p])) {
            return ReportNodeError(-587, node);
        }
    }
    int32_t slots = 0;
    // The sum runs over the declared parameters, not the supplied arguments, because CallPreVisit
    // pushed defaults for the rest. For an int, a vector and an omitted int, that is 1 + 3 + 1 = 5
    // slots to pop.
    for (int32_t parameter = 0; parameter < entry.parameterCount; ++parameter) {
        slots += SlotCount(entry.parameterTypes[static_cast<size_t>(parameter)],
                           entry.parameterStructureNames[static_cast<size_t>(parameter)]);
    }
    PopSlots(slots);
    const int32_t returnType = ReturnTypeOf(entry);
    // Both void (0) and an unknown return type (-1) leave the node with type 0, so a parent
    // expression sees no value.
    node->resultType = returnType > 0 ? returnType : 0;
    node->resultStructureName =
        returnType == kTypeStructure ? StructureText(entry.structureName) : CScriptNodeText();
    const std::string& name = entry.name;
    if (index >= m_specificationCount) {
        // The target is not fixed here. A non-negative operand position is recorded as a reference
        // to the function's entry label, keyed by the identifier index. The result slots that
        // CallPreVisit reserved are what remains on the type stack after the pop above.
        const int32_t operand = EmitFunctionJump(0x1E, "FE_", name);
        if (operand >= 0) {
            AddReference(operand, kLabelFunctionEntry, index, 0);
        }
    } else {
        // Must follow PopSlots: an action's result takes the place of its arguments, so reserving
        // it earlier would make the pop remove the wrong slots.
        if (returnType > 0) {
            ReserveStackSpace(returnType, entry.structureName, false);
        }
        EmitAction(static_cast<uint32_t>(entry.actionNumber), static_cast<uint32_t>(entry.parameterCount));
    }
    return 0;
}

// Both operands have already generated their code, the left one lying beneath the right. The
// operator is chosen by the node kind and its type byte by the operand types; a type byte still 0
// at the end means that no rule accepted the combination, and the kind's own error is reported.
int32_t CScriptCompilerInternal::PostVisitExpression(CScriptParseTreeNode* node) {
    CScriptParseTreeNode* left = node->left;
    CScriptParseTreeNode* right = node->right;
    const int32_t kind = node->kind;
    const bool unary = kind == kNegate || kind == kComplement || kind == kLogicalNot;
    if (left == nullptr || (!unary && right == nullptr)) {
        return ReportNodeError(-566, node);
    }
    const int32_t lt = left->resultType;
    const std::string_view ls = left->resultStructureName.view();
    // A unary operator replaces its operand with a value of the same type, so the type stack is
    // left untouched: nothing is popped or reserved. Negation takes int or float, while complement
    // and logical not take int only.
    if (unary) {
        uint8_t type = 0;
        if (kind == kNegate && lt == kTypeInt) type = 0x03;
        else if (kind == kNegate && lt == kTypeFloat) type = 0x04;
        else if (kind != kNegate && lt == kTypeInt) type = 0x03;
        if (type == 0) {
            return ReportNodeError(-592, node);
        }
        const uint8_t opcode = kind == kNegate ? 0x19 : kind == kComplement ? 0x1A : 0x22;
        EmitOperator(opcode, type, 0);
        node->resultType = lt;
        node->resultStructureName = CScriptNodeText();
        return 0;
    }
    const int32_t rt = right->resultType;
    const std::string_view rs = right->resultStructureName.view();
    const bool ii = lt == kTypeInt && rt == kTypeInt;
    const bool ff = lt == kTypeFloat && rt == kTypeFloat;
    uint8_t opcode = 0;
    uint8_t type = 0;
    uint32_t structureSize = 0;
    // Comparisons, shifts, bitwise operators and modulus all yield an int, so only the arithmetic
    // cases below change this.
    int32_t result = kTypeInt;
    int32_t error = 0;
    switch (kind) {
    case kBitwiseOr:
    case kBitwiseExclusiveOr:
    case kBitwiseAnd:
        opcode = kind == kBitwiseOr ? 0x08 : kind == kBitwiseExclusiveOr ? 0x09 : 0x0A;
        type = ii ? 0x20 : 0;
        error = -588;
        break;
    case kEqual:
    case kNotEqual:
        opcode = kind == kEqual ? 0x0B : 0x0C;
        error = -589;
        if (ii) type = 0x20;
        else if (ff) type = 0x21;
        else if (lt == kTypeObject && rt == kTypeObject) type = 0x22;
        else if (lt == kTypeString && rt == kTypeString) type = 0x23;
        else if (lt == rt && lt >= kTypeEngineStructure0 && lt < kTypeEngineStructure0 + kEngineStructureSlots)
            type = static_cast<uint8_t>(0x30 + (lt - kTypeEngineStructure0));
        else if (lt == kTypeStructure && rt == kTypeStructure && ls == rs) {
            type = 0x24;
            structureSize = static_cast<uint32_t>(GetStructureSize(ls));
        }
        break;
    case kGreaterOrEqual:
    case kGreater:
    case kLess:
    case kLessOrEqual:
        // The opcode follows from the order of the node kinds, so the four relational kinds must
        // stay consecutive and in this order: kLess, two after kGreaterOrEqual, gives 0x0F. The
        // same holds for kAdd to kDivide below, which start at 0x14.
        opcode = static_cast<uint8_t>(0x0D + (kind - kGreaterOrEqual));
        type = ii ? 0x20 : ff ? 0x21 : 0;
        error = -590;
        break;
    case kShiftLeft:
    case kShiftRight:
    case kUnsignedShiftRight:
        opcode = kind == kShiftLeft ? 0x11 : kind == kShiftRight ? 0x12 : 0x13;
        type = ii ? 0x20 : 0;
        error = -591;
        break;
    case kModulus:
        opcode = 0x18;
        type = ii ? 0x20 : 0;
        error = -592;
        break;
    case kAdd:
    case kSubtract:
    case kMultiply:
    case kDivide: {
        opcode = static_cast<uint8_t>(0x14 + (kind - kAdd));
        error = -592;
        const bool lv = IsVector(lt, ls);
        const bool rv = IsVector(rt, rs);
        // Mixed numbers are not converted first; the type byte tells which side is the int, 0x25
        // for int then float and 0x26 for float then int. Two vectors can be added or subtracted.
        // A vector can be multiplied by a float on either side, but divided only with the vector
        // on the left. Other pairs keep type 0 and fail.
        if (ii) { type = 0x20; result = kTypeInt; }
        else if (lt == kTypeFloat && rt == kTypeInt) { type = 0x26; result = kTypeFloat; }
        else if (lt == kTypeInt && rt == kTypeFloat) { type = 0x25; result = kTypeFloat; }
        else if (ff) { type = 0x21; result = kTypeFloat; }
        else if (kind == kAdd && lt == kTypeString && rt == kTypeString) { type = 0x23; result = kTypeString; }
        else if ((kind == kAdd || kind == kSubtract) && lv && rv) { type = 0x3A; result = kTypeStructure; }
        else if ((kind == kMultiply || kind == kDivide) && lv && rt == kTypeFloat) { type = 0x3B; result = kTypeStructure; }
        else if (kind == kMultiply && lt == kTypeFloat && rv) { type = 0x3C; result = kTypeStructure; }
        break;
    }
    default:
        return ReportNodeError(-593, node);
    }
    if (type == 0) {
        return ReportNodeError(error, node);
    }
    EmitOperator(opcode, type, structureSize);
    // The operands go before the result is reserved, as the result takes their place. For a float
    // times a vector, 1 + 3 = 4 slots are popped and 3 are reserved.
    PopSlots(SlotCount(lt, ls) + SlotCount(rt, rs));
    node->resultStructureName = result == kTypeStructure ? m_vectorText : CScriptNodeText();
    node->resultType = result;
    ReserveStackSpace(result, node->resultStructureName.view(), false);
    return 0;
}

// The type a node leaves, read by its parent.
static void SetResult(CScriptParseTreeNode* node, int32_t type, const CScriptNodeText& structureName) {
    node->resultType = type;
    node->resultStructureName = structureName;
}

// The kinds whose pre-visit, in-visit and post-visit do anything: the walk calls the other
// visits not at all. Each list holds exactly the cases of its visit's switch below that do
// something.
bool CScriptCompilerInternal::HasPreVisit(int32_t kind) {
    switch (kind) {
    case kCompoundStatement: case kStatementCell: case kCompoundStatementCell: case kIntType: case kFloatType:
    case kStringType: case kObjectType: case kVoidType: case kStructureType: case kIfCondition: case kIfBranches:
    case kCall: case kConditionalBranches: case kIntegerCondition: case kValueExpression: case kDeferredAction:
    case kWhileStatement: case kDoStatement: case kStructureDefinition: case kFunctionDefinition:
    case kGlobalSection: case kPrefixIncrement: case kPrefixDecrement: case kSwitchStatement: case kCaseLabel:
    case kConstDeclaration:
        return true;
    default:
        // Engine structure type nodes form a range of kinds rather than separate labels;
        // PreVisitNode treats the same range in its default branch, so the two tests must stay
        // alike.
        return kind >= kEngineStructureType0 && kind < kEngineStructureType0 + kEngineStructureSlots;
    }
}

bool CScriptCompilerInternal::HasInVisit(int32_t kind) {
    switch (kind) {
    case kStatementCell: case kCompoundStatementCell: case kIfBranches: case kAssignment: case kLogicalAnd:
    case kLogicalOr: case kFieldAccess: case kWhileStatement: case kDoStatement: case kFunctionDefinition:
    case kConditionalBranches: case kSwitchStatement: case kStructureDefinition:
        return true;
    default:
        return false;
    }
}

// This list names the exceptions, unlike the two above. A kind that nobody handles therefore still
// reaches PostVisitNode, whose default branch reports it instead of passing it over in silence.
bool CScriptCompilerInternal::HasPostVisit(int32_t kind) {
    switch (kind) {
    case kStatementCell: case kCompoundStatementCell: case kFunctionName: case kWhileBody: case kProgramCell:
    case kFunctionSignature: case kForStatement:
        return false;
    default:
        return true;
    }
}

// Runs before a node's children. It records in the node what the later visits need: stackLevel for
// depth checks, and scratch for jump operands, label ids or saved outer state. The result 1 is
// used for nodes whose children give no code, such as types and case labels; 0 lets the visit go
// on normally.
int32_t CScriptCompilerInternal::PreVisitNode(CScriptParseTreeNode* node) {
    switch (node->kind) {
    case kCompoundStatement:
        // The raised depth marks the variables that belong to this block. PostVisitNode removes
        // exactly those and then compares the depth with the level stored here.
        ++m_scopeDepth;
        node->stackLevel = m_typeDepth;
        return 0;
    case kStatementCell:
    case kCompoundStatementCell:
        // The level before the statement is kept so that InVisitNode can drop whatever value the
        // statement leaves behind.
        node->stackLevel = m_typeDepth;
        if (node->kind == kStatementCell) {
            BeginNodeLine(node);
        }
        return 0;
    // Setting m_declaredType puts identifiers into declaring mode: until kDeclaration resets it to
    // 2, the identifier visit creates a variable instead of reading one.
    case kIntType: m_declaredType = kTypeInt; m_declaredStructureName = CScriptNodeText(); return 1;
    case kFloatType: m_declaredType = kTypeFloat; m_declaredStructureName = CScriptNodeText(); return 1;
    case kStringType: m_declaredType = kTypeString; m_declaredStructureName = CScriptNodeText(); return 1;
    case kObjectType: m_declaredType = kTypeObject; m_declaredStructureName = CScriptNodeText(); return 1;
    case kVoidType: return 1;
    case kStructureType:
        // Type nodes are leaves, apart from a parameter's default value, which is no code.
        if (m_structureState != 1) {
            m_declaredType = kTypeStructure;
            m_declaredStructureName = node->text;
        }
        return 1;
    case kIfCondition:
        BeginNodeLine(node);
        return 0;
    case kIfBranches: {
        // The condition must have left an int on top of the stack, slot type 0x03, since the jump
        // consumes it. The depth is tested first so that an empty stack is never read.
        if (m_typeDepth < 1 || TopSlot() != 0x03) {
            return ReportNodeError(-619, node);
        }
        PopSlots(1);
        node->scratch[1] = m_codeLength;
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_I1_%08x", static_cast<uint32_t>(node->scratch[1]));
        // The distance is unknown until the branch has been generated, so 0 is written and the
        // operand position kept in scratch[0] for PatchJumpHere. The code length in scratch[1]
        // only serves to make the listing labels unique.
        node->scratch[0] = EmitJump(0x1F, 0, target);
        return 0;
    }
    case kCall:
        return CallPreVisit(node);
    case kConditionalBranches: {
        if (m_typeDepth < 1 || TopSlot() != 0x03) {
            return ReportNodeError(-619, node);
        }
        PopSlots(1);
        // The scratch use differs from that of kIfBranches: here scratch[0] and scratch[1] hold
        // the two jumps and scratch[2] the label id. The later visits depend on this layout.
        node->scratch[2] = m_codeLength;
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_CH1_%08x", static_cast<uint32_t>(node->scratch[2]));
        node->scratch[0] = EmitJump(0x1F, 0, target);
        return 0;
    }
    case kIntegerCondition:
    case kValueExpression:
        // PostVisitNode subtracts this level from the depth it finds, to check that the expression
        // pushed exactly as many slots as its type needs.
        node->stackLevel = m_typeDepth;
        return 0;
    case kDeferredAction: {
        // The stack is split into globals and the rest: with 10 slots in use and 8 bytes of
        // globals, the sizes are 8 and 40 - 8 = 32. The state is stored before the jump, because
        // the deferred code that follows is jumped over on the normal path and has to be entered
        // separately.
        EmitStoreState(static_cast<uint32_t>(m_globalsSize), static_cast<uint32_t>(m_typeDepth * 4 - m_globalsSize));
        node->scratch[1] = m_codeLength;
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_X%08x", static_cast<uint32_t>(node->scratch[1]));
        node->scratch[0] = EmitJump(0x1D, 0, target);
        return 0;
    }
    case kWhileStatement:
    case kDoStatement:
        // The enclosing loop's id, depth and listing id are saved in the node and put back by
        // PostVisitNode, so nested loops need no separate stack. All three scratch fields are
        // taken by this.
        node->scratch[0] = m_loopId;
        node->scratch[1] = m_loopDepth;
        node->scratch[2] = m_loopListingId;
        // Loops and switches draw their ids from the same rising counter. The construct opened
        // later has the larger id, which is how a break finds out whether a loop or a switch is
        // the innermost one.
        m_loopId = ++m_serial;
        m_loopListingId = m_codeLength;
        m_loopDepth = m_typeDepth;
        node->intValue = m_codeLength;  // the loop's top
        PrintLabel(node->kind == kWhileStatement ? "_W1_%08x:\n" : "_DW1_%08x:\n", m_loopListingId);
        if (node->kind == kWhileStatement) {
            BeginNodeLine(node);
        }
        return 0;
    case kStructureDefinition:
        // A definition can only start from state 0; one that begins while another is in progress
        // is rejected.
        if (m_structureState != 0) {
            return ReportNodeError(-566, node);
        }
        m_structureState = 1;
        return 0;
    case kFunctionDefinition:
        return FunctionPreVisit(node);
    case kGlobalSection:
        return GlobalSectionPreVisit(node);
    case kPrefixIncrement:
    case kPrefixDecrement:
        // The offset is known only after the operand; the line or operand is rewritten then.
        node->scratch[0] = m_codeLength;
        node->scratch[1] = m_codePosition;
        EmitIncrement(node->kind == kPrefixIncrement ? 0x24 : 0x23, 0);
        return 0;
    case kSwitchStatement:
        ++m_switchNesting;
        // As with loops, the outer switch is saved in the node for PostVisitNode to restore. The
        // new depth is measured before the switch expression is pushed, so inside the body the
        // switch value is the one slot above it.
        node->scratch[0] = m_switchId;
        node->scratch[1] = m_switchDepth;
        node->scratch[2] = m_switchListingId;
        m_switchId = ++m_serial;
        m_switchListingId = m_codeLength;
        m_switchDepth = m_typeDepth;
        BeginNodeLine(node);
        return 0;
    case kCaseLabel: {
        const CScriptParseTreeNode* constant = node->left;
        int32_t value = 0;
        if (constant != nullptr && constant->kind == kIntegerConstant) {
            value = constant->intValue;
        } else if (constant != nullptr && constant->kind == kNegate) {
            const CScriptParseTreeNode* operand = constant->left != nullptr ? constant->left : constant->right;
            // The negation is done in unsigned arithmetic, where the most negative value wraps to
            // itself instead of overflowing. An operand of 5 gives -5. The operand is accepted on
            // either side of the negate node.
            value = operand != nullptr ? static_cast<int32_t>(0u - static_cast<uint32_t>(operand->intValue)) : 0;
        }
        AddLabel(m_codePosition, kLabelCase, value, m_switchId);
        if (m_textOutput) {
            PrintText("_SC_%08x_%08x:\n", static_cast<uint32_t>(value), static_cast<uint32_t>(m_switchListingId));
        }
        // A label can be reached straight from the dispatch, when only the switch value lies above
        // the saved depth. With m_switchDepth 6 the depth here must be 7; a variable declared
        // earlier in the body and still on the stack would make it larger and is an error.
        if (m_typeDepth != m_switchDepth + 1) {
            return ReportNodeError(-6804, node);
        }
        return 1;
    }
    case kConstDeclaration:
        return ReportNodeError(-3742, node);
    default:
        if (node->kind >= kEngineStructureType0 && node->kind < kEngineStructureType0 + kEngineStructureSlots) {
            m_declaredType = kTypeEngineStructure0 + (node->kind - kEngineStructureType0);
            m_declaredStructureName = CScriptNodeText();
            return 1;
        }
        return 0;
    }
}

// Runs between the left and the right child, which is where a jump over the right part, a label in
// front of it or a mode flag for it has to be placed.
int32_t CScriptCompilerInternal::InVisitNode(CScriptParseTreeNode* node) {
    switch (node->kind) {
    case kStatementCell:
    case kCompoundStatementCell: {
        const CScriptParseTreeNode* statement = node->left;
        // A declaration is recognised either directly or as the first entry of a statement list.
        // Its variables live on the stack, so they must not be cleared away as an unused value
        // would be.
        const bool declaration =
            statement != nullptr &&
            (statement->kind == kDeclaration ||
             (statement->kind == kStatementList && statement->left != nullptr && statement->left->left != nullptr &&
              statement->left->left->kind == kDeclaration));
        // An expression used as a statement leaves its result on the stack. If the depth was 5
        // before and is 6 now, one slot is dropped by a move of -4, and the type depth is set back
        // to match.
        if (!declaration && m_typeDepth > node->stackLevel) {
            EmitMoveStack(-(m_typeDepth - node->stackLevel) * 4);
            m_typeDepth = node->stackLevel;
        }
        if (node->kind == kStatementCell) {
            EndNodeLine(node);
        }
        return 0;
    }
    case kIfBranches: {
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_I2_%08x", static_cast<uint32_t>(node->scratch[1]));
        // The jump that ends the true branch must be emitted before the first jump is patched;
        // otherwise a false condition would land on it and skip the else part as well.
        node->scratch[2] = EmitJump(0x1D, 0, target);
        PatchJumpHere(node->scratch[0]);
        PrintLabel("_I1_%08x:\n", node->scratch[1]);
        if (node->right != nullptr) {
            BeginNodeLine(node->right);
            EmitSimple(0x2D, 0x00, "NOP");
            EndNodeLine(node->right);
        }
        return 0;
    }
    case kAssignment:
        if (node->right == nullptr || (node->right->kind != kIdentifier && node->right->kind != kFieldAccess)) {
            return ReportNodeError(-586, node);
        }
        // The value is the left child and has been generated already; the right child is the
        // target. While the flag is set, identifier and field visits record only type and offset
        // and copy nothing onto the stack.
        m_assignmentTarget = true;
        return 0;
    case kLogicalAnd: {
        // The jump consumes what it tests, so a copy of the left result is tested and the original
        // stays. If it is zero, the right side and the AND are skipped and that zero is the
        // result. Copy and jump cancel out, so the type depth does not change.
        EmitStackCopy(0x03, -4, 4);
        node->scratch[1] = m_codeLength;
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_ILA_%08x", static_cast<uint32_t>(node->scratch[1]));
        node->scratch[0] = EmitJump(0x1F, 0, target);
        return 0;
    }
    case kLogicalOr: {
        EmitStackCopy(0x03, -4, 4);
        // The label id is the offset of the JMP line, two fixed-length lines further on.
        node->scratch[1] = m_codeLength + (m_textOutput ? 31 + 35 : 0);
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_ILO1_%08x", static_cast<uint32_t>(node->scratch[1]));
        // The distance counts from the start of this jump: 6 bytes for itself, 8 for the stack
        // copy and 6 for the next jump make 20, which leads to the right operand. It has to change
        // if an instruction is added between.
        EmitJump(0x1F, 20, target);
        // When the left side is true, a second copy of it stands in for the right operand. The OR
        // then finds two values on both paths, and the right side is not evaluated.
        EmitStackCopy(0x03, -4, 4);
        FormatJumpTarget(target, sizeof(target), "_ILO2_%08x", static_cast<uint32_t>(node->scratch[1]));
        node->scratch[0] = EmitJump(0x1D, 0, target);
        PrintLabel("_ILO1_%08x:\n", node->scratch[1]);
        return 0;
    }
    case kFieldAccess:
        // The right child is a field name, not a variable. The flag keeps the identifier visit
        // from looking it up; PostVisitNode finds the field through the structure on the left.
        m_fieldNameContext = true;
        return 0;
    case kWhileStatement: {
        if (m_typeDepth < 1 || TopSlot() != 0x03) {
            return ReportNodeError(-619, node);
        }
        PopSlots(1);
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_W2_%08x", static_cast<uint32_t>(m_loopListingId));
        // The exit jump is kept in the condition node, because this node's three scratch fields
        // already hold the saved outer loop. PostVisitNode reads it from the same place.
        node->left->scratch[0] = EmitJump(0x1F, 0, target);
        EndNodeLine(node);
        return 0;
    }
    case kDoStatement:
        BeginNodeLine(node->right != nullptr ? node->right.get() : node);
        // In a do loop, continue goes to the condition, so its label is set here, after the body
        // and before the condition's code.
        AddLabel(m_codePosition, kLabelContinue, m_loopId, 0);
        PrintLabel("_CN_%08x:\n", m_loopListingId);
        return 0;
    case kFunctionDefinition:
        node->stackLevel = m_typeDepth;
        m_functionBodyLevel = m_typeDepth;
        return 0;
    case kConditionalBranches: {
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_CH2_%08x", static_cast<uint32_t>(node->scratch[2]));
        node->scratch[1] = EmitJump(0x1D, 0, target);
        PatchJumpHere(node->scratch[0]);
        PrintLabel("_CH1_%08x:\n", node->scratch[2]);
        if (node->left != nullptr) {
            // Only one branch runs, and both leave their result in the same slots. The first
            // result is therefore taken off the type stack before the second branch is generated;
            // otherwise the depth would count it twice.
            PopSlots(SlotCount(node->left->resultType, node->left->resultStructureName.view()));
        }
        return 0;
    }
    case kSwitchStatement:
        return GenerateSwitchDispatch(node);
    case kStructureDefinition: {
        // The name has been read, so structure type nodes that follow are field types again and
        // may set the declared type.
        m_structureState = 2;
        const CScriptParseTreeNode* name = node->left;
        if (name == nullptr || name->kind != kStructureType) {
            return ReportNodeError(-566, node);
        }
        if (FindStructure(name->text.view()) >= 0) {
            return ReportNodeError(-615, node);
        }
        if (m_structureCount >= kMaxStructures) {
            return ReportNodeError(-566, node);
        }
        // The entry is filled in at the first free place but not yet counted. Its fields start at
        // the current end of the shared field table, and lastField -1 with size 0 stands for a
        // structure that has no fields yet.
        CScriptCompilerStructureEntry& entry = m_structures[static_cast<size_t>(m_structureCount)];
        entry.name = name->text;
        entry.firstField = m_structureFieldCount;
        entry.lastField = -1;
        entry.size = 0;
        m_currentStructureFirstField = m_structureFieldCount;
        if (m_textOutput) {
            PrintText("Start Struct t%s\n", entry.name.c_str());
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Runs after both children, when their code is emitted and their result types are known. Most
// cases check those types, emit the operation and pass a type upwards with SetResult; statement
// constructs patch their pending jumps and restore the outer state.
int32_t CScriptCompilerInternal::PostVisitNode(CScriptParseTreeNode* node) {
    CScriptParseTreeNode* left = node->left;
    CScriptParseTreeNode* right = node->right;
    switch (node->kind) {
    case kCompoundStatement: {
        const int32_t before = m_typeDepth;
        // Variables of this block are removed newest first, stopping at the persistent ones. The
        // out record is written while the entry still exists, and the depth is lowered per
        // variable, but a single stack move follows for all: from depth 9 to 6, a move of -12.
        while (!m_variables.empty() && m_variables.back().scope == m_scopeDepth &&
               static_cast<int32_t>(m_variables.size()) > m_persistentVariables) {
            const CScriptCompilerVarStackEntry& top = m_variables.back();
            m_typeDepth -= SlotCount(top.type, top.structureName.view());
            AddVariableOutRecord(static_cast<int32_t>(m_variables.size()) - 1, m_typeDepth, m_globalsSize);
            PopVariable();
        }
        --m_scopeDepth;
        if (m_typeDepth != before) {
            EmitMoveStack(-(before - m_typeDepth) * 4);
        }
        // Once the block's variables are gone, the depth must be what it was on entry. A
        // difference means that some statement pushed or popped too much.
        if (m_typeDepth != node->stackLevel) {
            return ReportNodeError(-583, node);
        }
        return 0;
    }
    case kStatementCell:
    case kCompoundStatementCell:
    case kFunctionName:
    case kWhileBody:
    case kProgramCell:
    case kFunctionSignature:
    case kForStatement:
        return 0;
    case kArgument:
        if (right != nullptr) {
            SetResult(node, right->resultType, right->resultStructureName);
        }
        return 0;
    case kDeclaration:
        // The value 2 ends declaring mode, so later identifiers are read as variables again.
        m_declaredType = 2;
        m_declaredStructureName = CScriptNodeText();
        node->resultType = 0;
        return 0;
    case kVariableList:
    case kStatementList:
        node->resultType = 0;
        return 0;
    case kIdentifier:
        // The order of the tests matters: a name being declared does not exist yet, and a field
        // name is no variable, so both must be sorted out before the lookup that reports unknown
        // names.
        if (m_declaredType != 2) {
            return DeclarationPostVisit(node);
        }
        if (m_fieldNameContext) {
            return 0;
        }
        {
            const int32_t index = FindVariable(node->text.view());
            if (index < 0) {
                return ReportNodeError(-582, node, node->text.view());
            }
            const CScriptCompilerVarStackEntry& variable = m_variables[static_cast<size_t>(index)];
            SetResult(node, variable.type, variable.structureName);
            node->intValue = variable.offset;
            if (m_assignmentTarget) {
                return 0;
            }
            const int32_t size = SlotCount(variable.type, variable.structureName.view()) * 4;
            // Globals used inside a function are addressed from the end of the global area, other
            // variables from the top of the stack. A variable at offset 8 with 5 slots in use is
            // reached at 8 - 20 = -12. The offset is computed before the copy's own slots are
            // reserved.
            if (IsGlobalSeenFromFunction(variable.offset)) {
                EmitStackCopy(0x27, variable.offset - m_globalsSize, static_cast<uint32_t>(size));
            } else {
                EmitStackCopy(0x03, variable.offset - m_typeDepth * 4, static_cast<uint32_t>(size));
            }
            ReserveStackSpace(variable.type, variable.structureName.view(), false);
        }
        return 0;
    case kIfStatement:
    case kWhileCondition:
    case kDoCondition:
    case kConditionalCondition:
        if (left != nullptr) {
            SetResult(node, left->resultType, left->resultStructureName);
        }
        return 0;
    case kIfCondition:
        if (left != nullptr) {
            SetResult(node, left->resultType, left->resultStructureName);
        }
        EndNodeLine(node);
        return 0;
    case kIfBranches:
        PatchJumpHere(node->scratch[2]);
        PrintLabel("_I2_%08x:\n", node->scratch[1]);
        return 0;
    case kCall:
        return CallPostVisit(node);
    case kAssignment: {
        // Cleared before anything can return, so that identifiers visited later are read normally
        // again.
        m_assignmentTarget = false;
        if (left == nullptr || right == nullptr) {
            return ReportNodeError(-566, node);
        }
        if (left->resultType != right->resultType ||
            (right->resultType == kTypeStructure && left->resultStructureName != right->resultStructureName)) {
            return ReportNodeError(-618, node);
        }
        SetResult(node, right->resultType, right->resultStructureName);
        // The target visit left its offset in intValue and pushed nothing, so the top of the stack
        // is still the assigned value. It is copied down and not popped, because an assignment is
        // itself an expression; a statement cell drops the value if it is unused.
        const int32_t offset = right->intValue;
        const uint32_t size = static_cast<uint32_t>(SlotCount(right->resultType, right->resultStructureName.view()) * 4);
        if (IsGlobalSeenFromFunction(offset)) {
            EmitStackCopy(0x26, offset - m_globalsSize, size);
        } else {
            EmitStackCopy(0x01, offset - m_typeDepth * 4, size);
        }
        return 0;
    }
    case kIntegerConstant:
        EmitConstInt(node->intValue);
        PushTypeSlot(0x03);
        SetResult(node, kTypeInt, CScriptNodeText());
        return 0;
    case kFloatConstant:
        EmitConstFloat(node->floatValue);
        PushTypeSlot(0x04);
        SetResult(node, kTypeFloat, CScriptNodeText());
        return 0;
    case kStringConstant:
        EmitConstString(node->text.view());
        PushTypeSlot(0x05);
        SetResult(node, kTypeString, CScriptNodeText());
        return 0;
    case kObjectConstant:
        EmitConstObject(node->intValue);
        PushTypeSlot(0x06);
        SetResult(node, kTypeObject, CScriptNodeText());
        return 0;
    case kVectorConstant:
        for (int32_t component = 0; component < 3; ++component) {
            EmitConstFloat(node->vector[component]);
            PushTypeSlot(0x04);
        }
        SetResult(node, kTypeStructure, m_vectorText);
        return 0;
    case kIntegerCondition:
    case kValueExpression: {
        // The expression must have pushed exactly what its type takes. A type that needs slots
        // while nothing was pushed gets its own error; any other difference is reported as a depth
        // error. The int test for conditions comes last.
        const int32_t growth = m_typeDepth - node->stackLevel;
        const int32_t type = left != nullptr ? left->resultType : 0;
        const std::string_view structureName = left != nullptr ? left->resultStructureName.view() : std::string_view();
        const int32_t slots = SlotCount(type, structureName);
        if (growth == 0 && slots != 0) {
            return ReportNodeError(-585, node);
        }
        if (growth != slots) {
            return ReportNodeError(-583, node);
        }
        if (node->kind == kIntegerCondition && type != kTypeInt) {
            return ReportNodeError(-584, node);
        }
        SetResult(node, type, left != nullptr ? left->resultStructureName : CScriptNodeText());
        return 0;
    }
    case kLogicalAnd:
    case kLogicalOr: {
        if (left == nullptr || right == nullptr) {
            return ReportNodeError(-566, node);
        }
        if (left->resultType != kTypeInt || right->resultType != kTypeInt) {
            return ReportNodeError(-588, node);
        }
        if (node->kind == kLogicalAnd) {
            // The AND comes before the patch, so the short path jumps past it with a single value
            // on the stack. The OR below comes after its patch, because both of its paths arrive
            // with two values.
            EmitOperator(0x06, 0x20, 0);
            PatchJumpHere(node->scratch[0]);
            PrintLabel("_ILA_%08x:\n", node->scratch[1]);
        } else {
            PatchJumpHere(node->scratch[0]);
            PrintLabel("_ILO2_%08x:\n", node->scratch[1]);
            EmitOperator(0x07, 0x20, 0);
        }
        PopSlots(1);
        SetResult(node, kTypeInt, CScriptNodeText());
        return 0;
    }
    case kDeferredAction:
        // The deferred code ends with its own return, and the jump from PreVisitNode is patched
        // behind it. The node gets an action type for the parameter check in CallPostVisit; no
        // slot is pushed here.
        EmitReturn(true);
        PatchJumpHere(node->scratch[0]);
        PrintLabel("_X%08x:\n", node->scratch[1]);
        SetResult(node, kTypeAction, CScriptNodeText());
        return 0;
    case kFieldAccess: {
        m_fieldNameContext = false;
        if (left == nullptr || right == nullptr) {
            return ReportNodeError(-566, node);
        }
        if (left->resultType != kTypeStructure) {
            return ReportNodeError(-612, node);
        }
        const int32_t field = FindStructureField(left->resultStructureName.view(), right->text.view());
        if (field < 0) {
            // A negative result of the field search is itself the error number and is passed on
            // unchanged.
            return ReportNodeError(field, node);
        }
        const CScriptCompilerStructureFieldEntry& entry = m_structureFields[static_cast<size_t>(field)];
        SetResult(node, entry.type,
                  entry.type == kTypeStructure ? StructureText(entry.structureName) : CScriptNodeText());
        // Offsets add up through nested accesses: a structure at 8 with a field at 4 gives 12.
        // Assignments and increments use this sum to address the field directly within the
        // variable.
        node->intValue = left->intValue + entry.offset;
        if (m_assignmentTarget) {
            return 0;
        }
        const int32_t total = GetStructureSize(left->resultStructureName.view());
        const int32_t fieldSlots = SlotCount(entry.type, entry.structureName);
        // The whole structure has been copied onto the stack, and this keeps only the field's
        // bytes. For a float field of a vector, 12 bytes shrink to 4: three slots are popped and
        // one is reserved.
        EmitDestruct(static_cast<uint32_t>(total), static_cast<uint32_t>(entry.offset),
                     static_cast<uint32_t>(fieldSlots * 4));
        PopSlots(total / 4);
        ReserveStackSpace(entry.type, entry.structureName, false);
        return 0;
    }
    case kWhileStatement: {
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_W1_%08x", static_cast<uint32_t>(m_loopListingId));
        // The distance counts from the start of the jump and is negative: with the top at 100 and
        // the jump at 160, it is -60. The exit is patched afterwards, so a false condition lands
        // behind this jump, at the same place as a break.
        EmitJump(0x1D, node->intValue - m_codeLength, target);
        PatchJumpHere(left->scratch[0]);
        PrintLabel("_W2_%08x:\n", m_loopListingId);
        AddLabel(m_codePosition, kLabelBreak, m_loopId, 0);
        PrintLabel("_BR_%08x:\n", m_loopListingId);
        m_loopId = node->scratch[0];
        m_loopDepth = node->scratch[1];
        m_loopListingId = node->scratch[2];
        return 0;
    }
    case kDoStatement: {
        if (m_typeDepth < 1 || TopSlot() != 0x03) {
            return ReportNodeError(-619, node);
        }
        PopSlots(1);
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_DW2_%08x", static_cast<uint32_t>(m_loopListingId));
        // A zero condition skips the backward jump that follows: two jumps of 6 bytes each make
        // 12, counted from the start of the first.
        EmitJump(0x1F, 12, target);
        FormatJumpTarget(target, sizeof(target), "_DW1_%08x", static_cast<uint32_t>(m_loopListingId));
        EmitJump(0x1D, node->intValue - m_codeLength, target);
        PrintLabel("_DW2_%08x:\n", m_loopListingId);
        AddLabel(m_codePosition, kLabelBreak, m_loopId, 0);
        PrintLabel("_BR_%08x:\n", m_loopListingId);
        EndNodeLine(right != nullptr ? right : node);
        m_loopId = node->scratch[0];
        m_loopDepth = node->scratch[1];
        m_loopListingId = node->scratch[2];
        return 0;
    }
    case kStructureDefinition:
        return FinishStructureDefinition(node);
    case kFunctionReturnType:
    case kParameter:
        return DeclarationPostVisit(node);
    case kFunctionDefinition:
        return FunctionPostVisit(node);
    case kReturnStatement:
        return ReturnPostVisit(node);
    case kGlobalSection:
        return GlobalSectionPostVisit(node);
    case kPostfixIncrement:
    case kPostfixDecrement:
    case kPrefixIncrement:
    case kPrefixDecrement: {
        if (left == nullptr) {
            return ReportNodeError(-566, node);
        }
        if (left->resultType != kTypeInt || (left->kind != kIdentifier && left->kind != kFieldAccess)) {
            return ReportNodeError(-1594, left);
        }
        const bool increment = node->kind == kPostfixIncrement || node->kind == kPrefixIncrement;
        const bool global = IsGlobalSeenFromFunction(left->intValue);
        const uint8_t opcode = global ? (increment ? 0x29 : 0x28) : (increment ? 0x24 : 0x23);
        if (node->kind == kPostfixIncrement || node->kind == kPostfixDecrement) {
            // The operand's visit has already copied the old value to the stack, so incrementing
            // the variable now leaves the old value as the result. The depth includes that copy:
            // offset 8 at depth 5 gives -12.
            EmitIncrement(opcode, global ? left->intValue - m_globalsSize : left->intValue - m_typeDepth * 4);
        } else {
            // The prefix instruction stands before the operand's code and runs with one slot less
            // on the stack than is counted now, hence the added 4: offset 8 at depth 5 gives -8.
            // Globals are addressed from a fixed base and need no correction.
            const int32_t offset = global ? left->intValue - m_globalsSize : left->intValue - m_typeDepth * 4 + 4;
            if (m_textOutput) {
                // Same line length for every form: rewritten in place.
                const char* name = opcode == 0x24 ? "INCISP" : opcode == 0x23 ? "DECISP" : opcode == 0x29 ? "INCIBP" : "DECIBP";
                char line[64];
                const int length = std::snprintf(line, sizeof(line), "  %08x   %s %08x\n",
                                                 static_cast<uint32_t>(node->scratch[1]), name,
                                                 static_cast<uint32_t>(offset));
                std::memcpy(m_code.data() + node->scratch[0], line, static_cast<size_t>(length));
            } else {
                // The opcode is replaced because the placeholder could not know whether the
                // operand is a global. The type byte after it stays, and the four operand bytes
                // start at position 2.
                m_code[static_cast<size_t>(node->scratch[0])] = opcode;
                StoreBigEndian32(node->scratch[0] + 2, static_cast<uint32_t>(offset));
            }
        }
        SetResult(node, kTypeInt, CScriptNodeText());
        return 0;
    }
    case kConditionalOperator:
        if (right != nullptr) {
            SetResult(node, right->resultType, right->resultStructureName);
        }
        return 0;
    case kConditionalBranches:
        PatchJumpHere(node->scratch[1]);
        PrintLabel("_CH2_%08x:\n", node->scratch[2]);
        // Both branches share one result, so their types must be equal, and for structures the
        // names as well. The slots of the right branch are still counted and serve as the result
        // of the whole expression.
        if (left == nullptr || right == nullptr || left->resultType != right->resultType ||
            (left->resultType == kTypeStructure && left->resultStructureName != right->resultStructureName)) {
            return ReportNodeError(-1596, node);
        }
        SetResult(node, left->resultType, left->resultStructureName);
        return 0;
    case kSwitchStatement: {
        // The search goes from the newest variable back, so a nested switch finds its own hidden
        // value first. The persistent variables are left out. The entry is popped only when it is
        // the last one, as the list works as a stack.
        for (int32_t i = static_cast<int32_t>(m_variables.size()) - 1; i >= m_persistentVariables; --i) {
            if (m_variables[static_cast<size_t>(i)].name == "#switcheval") {
                AddVariableOutRecord(i, m_switchDepth, m_globalsSize);
                if (i == static_cast<int32_t>(m_variables.size()) - 1) {
                    PopVariable();
                }
                break;
            }
        }
        AddLabel(m_codePosition, kLabelBreak, m_switchId, 0);
        PrintLabel("_BR_%08x:\n", m_switchListingId);
        --m_switchNesting;
        m_switchId = node->scratch[0];
        m_switchDepth = node->scratch[1];
        m_switchListingId = node->scratch[2];
        return 0;
    }
    case kSwitchExpression: {
        if (m_typeDepth < 1 || TopSlot() != 0x03) {
            return ReportNodeError(-1600, node);
        }
        // The switch value is already on the stack, so it only gets a variable entry for the slot
        // it occupies: at depth 7 that is (7 - 1) * 4 = 24. No further slot is reserved.
        const int32_t index = DeclareVariable(m_switchValueText, kTypeInt, CScriptNodeText(), (m_typeDepth - 1) * 4);
        AddVariableInRecord(index, m_typeDepth - 1, m_globalsSize);
        return 0;
    }
    case kDefaultLabel:
        AddLabel(m_codePosition, kLabelDefault, m_switchId, 0);
        PrintLabel("_SC_DEFAULT_%08x:\n", m_switchListingId);
        // The default label follows the same depth rule as the case labels, with an error of its
        // own.
        if (m_typeDepth != m_switchDepth + 1) {
            return ReportNodeError(-6805, node);
        }
        return 0;
    case kBreakStatement: {
        if (m_loopId == 0 && m_switchId == 0) {
            return ReportNodeError(-4834, node);
        }
        // An id of 0 means that no such construct is open, and the larger id belongs to the inner
        // one. With loop 3 around switch 5 the break leaves the switch; with switch 5 around loop
        // 6 it leaves the loop.
        const bool fromSwitch = m_switchId > m_loopId;
        // Leaving a switch keeps the switch value, because the normal way out of the body arrives
        // with it too. Leaving a loop goes back to the depth at which the loop began.
        const int32_t targetDepth = fromSwitch ? m_switchDepth + 1 : m_loopDepth;
        if (m_typeDepth != targetDepth) {
            // m_typeDepth is deliberately left alone: the move belongs to the path that jumps
            // away, while the code after the break is generated for the depth before it.
            EmitMoveStack((targetDepth - m_typeDepth) * 4);
        }
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_BR_%08x",
                         static_cast<uint32_t>(fromSwitch ? m_switchListingId : m_loopListingId));
        const int32_t operand = EmitJump(0x1D, 0, target);
        if (operand >= 0) {
            AddReference(operand, kLabelBreak, fromSwitch ? m_switchId : m_loopId, 0);
        }
        return 0;
    }
    case kContinueStatement: {
        if (m_typeDepth != m_loopDepth) {
            // Continue ignores switches and drops everything above the loop's depth, including the
            // value of a switch in between. From depth 7 to a loop depth of 4, the move is -12.
            EmitMoveStack((m_loopDepth - m_typeDepth) * 4);
        }
        char target[32];
        FormatJumpTarget(target, sizeof(target), "_CN_%08x", static_cast<uint32_t>(m_loopListingId));
        const int32_t operand = EmitJump(0x1D, 0, target);
        if (operand >= 0) {
            AddReference(operand, kLabelContinue, m_loopId, 0);
        }
        return 0;
    }
    case kContinueTarget:
        // Continue statements of the current loop refer to this label by the loop id. A do loop
        // sets its label in InVisitNode instead.
        AddLabel(m_codePosition, kLabelContinue, m_loopId, 0);
        PrintLabel("_CN_%08x:\n", m_loopListingId);
        return 0;
    case kBitwiseOr: case kBitwiseExclusiveOr: case kBitwiseAnd: case kEqual: case kNotEqual:
    case kGreaterOrEqual: case kGreater: case kLess: case kLessOrEqual: case kShiftLeft:
    case kShiftRight: case kAdd: case kSubtract: case kMultiply: case kDivide: case kModulus:
    case kNegate: case kUnsignedShiftRight: case kComplement: case kLogicalNot:
        return PostVisitExpression(node);
    default:
        return ReportNodeError(-593, node);
    }
}
