// Code generation: declarations, structures, switch dispatch, functions and the
// global-variable section.
#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "compiler/scriptcompiler_internal.h"

// Writes the type part of a listing line and does nothing without text output. The name is printed
// with an explicit length because a string_view need not be terminated. An engine structure shows
// its index as a digit: kTypeEngineStructure0 + 2 prints "e2".
void CScriptCompilerInternal::PrintVariableType(const char* prefix, int32_t type, std::string_view structureName) {
    // prefix is "" for variables and "Struct " for structure fields.
    if (!m_textOutput) {
        return;
    }
    switch (type) {
    case kTypeInt: PrintText("Var Type: i\n"); return;
    case kTypeFloat: PrintText("Var Type: f\n"); return;
    case kTypeString: PrintText("Var Type: s\n"); return;
    case kTypeObject: PrintText("Var Type: o\n"); return;
    case kTypeStructure:
        PrintText("%sVar Type: t%.*s\n", prefix, static_cast<int>(structureName.size()), structureName.data());
        return;
    default:
        if (type >= kTypeEngineStructure0 && type < kTypeEngineStructure0 + kEngineStructureSlots) {
            PrintText("%sVar Type: e%c\n", prefix, static_cast<char>('0' + (type - kTypeEngineStructure0)));
        }
        return;
    }
}

// Runs once the type has been visited and left in m_declaredType. One method serves return types,
// parameters, structure fields and variables; the node kind, m_structureState and
// m_inGlobalSection tell them apart.
int32_t CScriptCompilerInternal::DeclarationPostVisit(CScriptParseTreeNode* node) {
    const int32_t type = m_declaredType;
    const CScriptNodeText structureName = m_declaredStructureName;
    if (node->kind == kFunctionReturnType || node->kind == kParameter) {
        // 2 stands for no type at hand. The reset keeps this type from leaking into the next
        // parameter, while the copies above serve the rest of the method.
        m_declaredType = 2;
        m_declaredStructureName = CScriptNodeText();
        // A declaration without a body does not set m_insideFunction, so its return type and
        // parameters take up no stack and no variables.
        if (!m_insideFunction) {
            return 0;
        }
        if (node->kind == kFunctionReturnType) {
            const CScriptParseTreeNode* typeNode = node->left;
            if (typeNode == nullptr) {
                return ReportNodeError(-566, node);
            }
            if (typeNode->kind == kVoidType) {
                // A void function gets no return variable; FunctionPostVisit and ReturnPostVisit
                // both test for this 0.
                m_functionReturnType = 0;
                m_functionReturnStructure = CScriptNodeText();
                return 0;
            }
            if (type == 2) {
                return ReportNodeError(-566, node);
            }
            m_functionReturnType = type;
            m_functionReturnStructure = structureName;
        } else {
            if (node->right == nullptr || node->right->kind == kVoidType || type == 2) {
                return 0;
            }
            const int32_t existing = FindVariable(node->text.view());
            // Only a variable at the same scope depth clashes, so a name from an outer scope may
            // be hidden.
            if (existing >= 0 && m_variables[static_cast<size_t>(existing)].scope == m_scopeDepth) {
                return ReportNodeError(-581, node);
            }
        }
        if (type == kTypeStructure && FindStructure(structureName.view()) < 0) {
            return ReportNodeError(-611, node);
        }
        // Taken before ReserveStackSpace moves the depth: the variable starts at the old top, at
        // depth * 4 bytes. The return value is declared here like a variable, and
        // FunctionPostVisit relies on it lying directly above the globals.
        const int32_t depth = m_typeDepth;
        const int32_t index = DeclareVariable(node->kind == kFunctionReturnType ? m_returnValueText : node->text, type,
                                              structureName, depth * 4);
        ReserveStackSpace(type, structureName.view(), false);
        AddVariableInRecord(index, depth, m_globalsSize);
        return 0;
    }

    // An identifier under a declaration: a structure field or a variable.
    if (m_structureState == 2) {
        // The structure being defined sits at index m_structureCount, one past the finished ones,
        // until FinishStructureDefinition raises the count.
        const CScriptCompilerStructureEntry& structure = m_structures[static_cast<size_t>(m_structureCount)];
        for (int32_t field = m_currentStructureFirstField; field < m_structureFieldCount; ++field) {
            if (m_structureFields[static_cast<size_t>(field)].name == node->text) {
                return ReportNodeError(-616, node);
            }
        }
        if (m_structureFieldCount >= kMaxStructureFields) {
            return ReportNodeError(-566, node);
        }
        // A structure must not contain itself, as its size would have no end.
        if (type == kTypeStructure && (FindStructure(structureName.view()) < 0 || structureName == structure.name)) {
            return ReportNodeError(-611, node);
        }
        if (static_cast<size_t>(m_structureFieldCount) >= m_structureFields.size()) {
            // Grows by doubling up to the limit, which needs a table that is not empty to begin
            // with.
            m_structureFields.resize(std::min(m_structureFields.size() * 2, static_cast<size_t>(kMaxStructureFields)));
        }
        CScriptCompilerStructureFieldEntry& field = m_structureFields[static_cast<size_t>(m_structureFieldCount++)];
        field.type = static_cast<uint8_t>(type);
        field.structureName = type == kTypeStructure ? structureName.str() : std::string();
        field.name = node->text;
        // Real offsets are assigned in FinishStructureDefinition, once the list of fields is
        // complete.
        field.offset = 0;
        if (m_textOutput) {
            PrintText("Struct Var In! %s at %08x:Loc %05d\n", node->text.c_str(), static_cast<uint32_t>(m_codePosition),
                      m_typeDepth * 4 - m_globalsSize);
            PrintVariableType("Struct ", type, structureName.view());
        }
        return 0;
    }
    const int32_t existing = FindVariable(node->text.view());
    if (existing >= 0 && m_variables[static_cast<size_t>(existing)].scope == m_scopeDepth) {
        return ReportNodeError(-581, node);
    }
    if (type == kTypeStructure && FindStructure(structureName.view()) < 0) {
        return ReportNodeError(-611, node);
    }
    const int32_t depth = m_typeDepth;
    const int32_t index = DeclareVariable(node->text, type, structureName, depth * 4);
    // Globals outlive each function: m_persistentVariables tells FunctionPostVisit how many
    // variables to keep, and m_globalsSize, in bytes, marks where the function frames begin. Two
    // int globals make them 2 and 8.
    if (m_inGlobalSection) {
        ++m_persistentVariables;
        m_globalsSize += SlotCount(type, structureName.view()) * 4;
    }
    ReserveStackSpace(type, structureName.view(), true);
    AddVariableInRecord(index, depth, m_inGlobalSection ? 0 : m_globalsSize);
    return 0;
}

// Closes the structure opened at index m_structureCount: lays out its fields one after another,
// checks the size and only then counts the structure as finished.
int32_t CScriptCompilerInternal::FinishStructureDefinition(CScriptParseTreeNode* node) {
    if (m_structureState != 2) {
        return ReportNodeError(-566, node);
    }
    CScriptCompilerStructureEntry& structure = m_structures[static_cast<size_t>(m_structureCount)];
    if (m_textOutput) {
        PrintText("End Struct t%s\n", structure.name.c_str());
    }
    structure.lastField = m_structureFieldCount - 1;
    // For an int, a structure of 12 bytes and a float the offsets are 0, 4 and 16 and the size is
    // 20. The sum is 64-bit and the loop stops at the limit, so nested structures cannot overflow
    // it.
    int64_t size = 0;
    for (int32_t field = structure.firstField; field <= structure.lastField; ++field) {
        CScriptCompilerStructureFieldEntry& entry = m_structureFields[static_cast<size_t>(field)];
        entry.offset = static_cast<int32_t>(size);
        size += entry.type == kTypeStructure ? GetStructureSize(entry.structureName) : 4;
        if (size > kMaxStructureSize) {
            break;
        }
    }
    // Copy and comparison sizes are 16-bit: a larger structure would get wrong code.
    if (size == 0 || size > kMaxStructureSize) {
        // The fields of a refused structure are given back by moving the count to its first field,
        // and the entry is blanked so its name does not linger.
        m_structureFieldCount = structure.firstField;
        structure = CScriptCompilerStructureEntry{};
        return ReportNodeError(-566, node);
    }
    structure.size = static_cast<int32_t>(size);
    m_structureState = 0;
    ++m_structureCount;
    return 0;
}

// Works in two passes: it collects and checks the labels in the switch body, then emits one test
// and jump per case and a last jump for values that match none. The jump targets are recorded as
// references by label, since the body's code comes later.
int32_t CScriptCompilerInternal::GenerateSwitchDispatch(CScriptParseTreeNode* node) {
    // Case labels of this switch in source order (left subtree, node, right subtree),
    // not entering nested switches.
    std::vector<int32_t>& values = m_switchValues;
    values.clear();
    std::unordered_set<int32_t> seen;  // used once a switch has many cases
    constexpr size_t kLinearCases = 32;
    bool hasDefault = false;
    std::vector<CScriptParseTreeNode*>& pending = m_switchPending;
    pending.clear();
    CScriptParseTreeNode* current = node->right;
    while (current != nullptr || !pending.empty()) {
        // Stopping at a nested switch keeps that node and its whole subtree off the stack, so its
        // labels stay with the inner switch.
        while (current != nullptr && current->kind != kSwitchStatement) {
            pending.push_back(current);
            current = current->left;
        }
        if (pending.empty()) {
            break;
        }
        CScriptParseTreeNode* visited = pending.back();
        pending.pop_back();
        if (visited->kind == kDefaultLabel) {
            if (hasDefault) {
                return ReportNodeError(-1597, visited);
            }
            hasDefault = true;
        } else if (visited->kind == kCaseLabel) {
            const CScriptParseTreeNode* constant = visited->left;
            int32_t value = 0;
            if (constant != nullptr && constant->kind == kIntegerConstant) {
                value = constant->intValue;
            } else if (constant != nullptr && constant->kind == kNegate &&
                       ((constant->left != nullptr && constant->left->kind == kIntegerConstant) ||
                        (constant->left == nullptr && constant->right != nullptr &&
                         constant->right->kind == kIntegerConstant))) {
                const CScriptParseTreeNode* operand = constant->left != nullptr ? constant->left : constant->right;
                value = static_cast<int32_t>(0u - static_cast<uint32_t>(operand->intValue));
            } else {
                return ReportNodeError(-1599, visited);
            }
            bool duplicate;
            // Short lists are searched directly. At the 33rd case the set is filled with the 32
            // values so far, and from then on each new value goes into both, because the vector
            // still holds the order for the jumps.
            if (values.size() < kLinearCases) {
                duplicate = std::find(values.begin(), values.end(), value) != values.end();
            } else {
                if (seen.empty()) {
                    seen.insert(values.begin(), values.end());
                }
                duplicate = !seen.insert(value).second;
            }
            if (duplicate) {
                return ReportNodeError(-1598, visited);
            }
            values.push_back(value);
        }
        current = visited->right;
    }
    for (const int32_t value : values) {
        // Each test works on a copy of the switch value, so the value itself is still on top of
        // the stack for the next case and for the body.
        EmitStackCopy(0x03, -4, 4);
        EmitConstInt(value);
        EmitOperator(0x0B, 0x20, 0);
        // The names are for display and use m_switchListingId, whereas the references below use
        // m_switchId. Case -1 of listing id 1 is named "_SC_ffffffff_00000001".
        char target[48];
        FormatJumpTarget(target, sizeof(target), "_SC_%08x_%08x", static_cast<uint32_t>(value),
                         static_cast<uint32_t>(m_switchListingId));
        const int32_t operand = EmitJump(0x25, 0, target);
        if (operand >= 0) {
            AddReference(operand, kLabelCase, value, m_switchId);
        }
    }
    char target[48];
    if (hasDefault) {
        FormatJumpTarget(target, sizeof(target), "_SC_DEFAULT_%08x", static_cast<uint32_t>(m_switchListingId));
    } else {
        FormatJumpTarget(target, sizeof(target), "_BR_%08x", static_cast<uint32_t>(m_switchListingId));
    }
    const int32_t operand = EmitJump(0x1D, 0, target);
    if (operand >= 0) {
        // Case references are keyed by value and switch, while default and break references have
        // the switch first and 0 second. The labels must be added with the same order of keys.
        AddReference(operand, hasDefault ? kLabelDefault : kLabelBreak, m_switchId, 0);
    }
    EndNodeLine(node);
    return 0;
}

// The test goes by the form of the tree and does not evaluate conditions. Loops and switches are
// not among the kinds looked into, so a return inside one does not count. FunctionPostVisit uses
// the answer to refuse functions with a path that gives no value.
bool CScriptCompilerInternal::AlwaysReturns(const CScriptParseTreeNode* root) const {
    // Evaluated on a heap stack: a return statement returns; both branches of an if must;
    // blocks, cells, lists and if statements return when either child does.
    std::vector<ReturnFrame>& frames = m_returnFrames;
    frames.clear();
    bool result = false;
    frames.push_back({root, 0});
    while (!frames.empty()) {
        // This reference points into the vector and is invalid after push_back. That is why the
        // stage is set before a child is pushed and the frame is not touched afterwards.
        ReturnFrame& frame = frames.back();
        const CScriptParseTreeNode* node = frame.node;
        if (node == nullptr) {
            result = false;
            frames.pop_back();
            continue;
        }
        const int32_t kind = node->kind;
        const bool either = kind == kCompoundStatement || kind == kStatementCell || kind == kStatementList ||
                            kind == kIfStatement || kind == kCompoundStatementCell;
        if (kind == kReturnStatement || (!either && kind != kIfBranches)) {
            result = kind == kReturnStatement;
            frames.pop_back();
            continue;
        }
        // Without an else branch the condition may be false and control runs on, so the first
        // branch need not be looked at.
        if (kind == kIfBranches && node->right == nullptr) {
            result = false;
            frames.pop_back();
            continue;
        }
        if (frame.stage == 0) {
            frame.stage = 1;
            frames.push_back({node->left, 0});
        } else if (frame.stage == 1) {
            // At this point result is the answer of the left child. A returning child settles a
            // block, and a branch that does not return settles an if, so the right child is
            // skipped and result stands.
            if (either && result) {
                frames.pop_back();
                continue;
            }
            if (kind == kIfBranches && !result) {
                frames.pop_back();
                continue;
            }
            frame.stage = 2;
            frames.push_back({node->right, 0});
        } else {
            frames.pop_back();
        }
    }
    return result;
}

// Opens a function that has a body; a bare declaration is passed over. The function must already
// be in the identifier table, since its labels are keyed by its index there.
int32_t CScriptCompilerInternal::FunctionPreVisit(CScriptParseTreeNode* node) {
    if (node->right == nullptr) {
        return 0;
    }
    m_insideFunction = true;
    ++m_scopeDepth;
    const CScriptParseTreeNode* signature = node->left;
    const CScriptParseTreeNode* returnType = signature != nullptr ? signature->left.get() : nullptr;
    if (returnType == nullptr) {
        return ReportNodeError(-566, node);
    }
    const int32_t index = GetIdentifierIndex(returnType->text);
    if (index < 0) {
        return ReportNodeError(-566, node);
    }
    CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(index)];
    entry.codeStart = m_codePosition;
    entry.codeEnd = entry.newCodeStart = entry.newCodeEnd = -1;
    m_functionName = returnType->text;
    m_functionIndex = index;
    // Void until DeclarationPostVisit meets the return type, so nothing carries over from the
    // previous function.
    m_functionReturnType = 0;
    m_functionReturnStructure = CScriptNodeText();
    AddLabel(m_codePosition, kLabelFunctionEntry, index, 0);
    if (m_textOutput) {
        PrintText("FE_%s:\n", m_functionName.c_str());
    }
    // The entry function gets a second label with the fixed key 0, 2. The global section refers to
    // that key and so needs neither the function's index nor its position.
    if (m_functionName == (m_compileConditional ? "StartingConditional" : "main")) {
        AddLabel(m_codePosition, kLabelFunctionEntry, 0, 2);
    }
    return 0;
}

// Closes the frame in a fixed order: local variables are dropped, the exit label is set, the stack
// is cut down to the return value, and the return is emitted. Return statements jump to that
// label, so the clean-up of the parameters exists once per function.
int32_t CScriptCompilerInternal::FunctionPostVisit(CScriptParseTreeNode* node) {
    if (node->right == nullptr) {
        return 0;
    }
    const bool returnsValue = m_functionReturnType != 0;
    // What stays is the globals and, directly above them, the return value's variable if there is
    // one.
    const size_t keep = static_cast<size_t>(m_persistentVariables + (returnsValue ? 1 : 0));
    while (m_variables.size() > keep) {
        const CScriptCompilerVarStackEntry& top = m_variables.back();
        // The record has to be written before the pop, which removes the entry that top refers to.
        AddVariableOutRecord(static_cast<int32_t>(m_variables.size()) - 1, top.offset / 4, m_globalsSize);
        PopVariable();
    }
    BeginNodeLine(node->right);
    AddLabel(m_codePosition, kLabelFunctionExit, m_functionIndex, 0);
    if (m_textOutput) {
        PrintText("FX_%s:\n", m_functionName.c_str());
    }
    const int32_t returnSlots = returnsValue ? SlotCount(m_functionReturnType, m_functionReturnStructure.view()) : 0;
    // The frame base is counted in slots. With 8 bytes of globals and an int return it is 2 + 1 =
    // 3; at depth 5 the stack is then moved by -8 bytes.
    const int32_t frameBase = m_globalsSize / 4 + returnSlots;
    if (m_typeDepth > frameBase) {
        EmitMoveStack(-(m_typeDepth - frameBase) * 4);
        m_typeDepth = frameBase;
    }
    if (returnsValue) {
        AddVariableOutRecord(static_cast<int32_t>(m_variables.size()) - 1, m_globalsSize / 4, m_globalsSize);
    }
    EmitReturn(false);
    if (returnsValue && !AlwaysReturns(node->right)) {
        return ReportNodeError(-621, node);
    }
    // Its variable had to stay until here for the record above. Taking it off the compiler's count
    // now lets the next function start right above the globals again.
    if (returnsValue) {
        PopVariable();
        PopSlots(returnSlots);
    }
    --m_scopeDepth;
    m_identifiers[static_cast<size_t>(m_functionIndex)].codeEnd = m_codePosition;
    m_insideFunction = false;
    EndNodeLine(node->right);
    return 0;
}

// Checks the value against the function's type, stores it in the return slot, removes what lies
// above the function's body level and jumps to the shared exit.
int32_t CScriptCompilerInternal::ReturnPostVisit(CScriptParseTreeNode* node) {
    if (!m_insideFunction) {
        return 0;
    }
    const CScriptParseTreeNode* value = node->right;
    if (m_functionReturnType == 0) {
        // An expression of type 0 is let through, so a void function may return the result of
        // another void call.
        if (value != nullptr && value->resultType != 0) {
            return ReportNodeError(-620, node);
        }
    } else {
        if (value == nullptr || value->resultType != m_functionReturnType ||
            (m_functionReturnType == kTypeStructure && value->resultStructureName != m_functionReturnStructure)) {
            return ReportNodeError(-620, node);
        }
        // The target is given relative to the top of the stack. With 8 bytes of globals and depth
        // 5 it is 8 - 20 = -12, three slots down, which is slot 2, the first one above the
        // globals.
        EmitStackCopy(0x01, m_globalsSize - m_typeDepth * 4,
                      static_cast<uint32_t>(SlotCount(m_functionReturnType, m_functionReturnStructure.view()) * 4));
    }
    // m_typeDepth is not changed here, because statements after the return are still generated for
    // the depth they would have had without it.
    if (m_typeDepth != m_functionBodyLevel) {
        EmitMoveStack((m_functionBodyLevel - m_typeDepth) * 4);
    }
    if (m_functionIndex < 0) {
        return ReportNodeError(-566, node);
    }
    const int32_t operand = EmitFunctionJump(0x1D, "FX_", m_functionName);
    if (operand >= 0) {
        AddReference(operand, kLabelFunctionExit, m_functionIndex, 0);
    }
    return 0;
}

// Adds a defined void function that has no declaration in the source and starts at the current
// code position. Gives its index or a negative error; the count grows only after the hash entry
// exists, so a failure adds nothing.
int32_t CScriptCompilerInternal::AddBackEndIdentifier(const std::string& name) {
    if (m_identifierCount >= kIdentifierTableSize) {
        return kScriptErrorTableFull;
    }
    const int32_t index = m_identifierCount;
    CScriptCompilerIdListEntry& entry = IdentifierSlot(index);
    entry.Clear();
    entry.name = name;
    entry.nameLength = static_cast<int32_t>(name.size());
    entry.hash = HashString(name);
    entry.kind = 1;
    entry.type = kIdTypeVoid;
    entry.defined = 1;
    entry.codeStart = m_codePosition;
    if (AddToHash(kHashIdentifier, index, entry.hash) < 0) {
        entry.Clear();
        return kScriptErrorTableFull;
    }
    ++m_identifierCount;
    return index;
}

// Opens the code that sets up the globals, as a function of its own named "#globals". While
// m_inGlobalSection is set, declarations count as persistent. A second such section is an error.
int32_t CScriptCompilerInternal::GlobalSectionPreVisit(CScriptParseTreeNode* node) {
    if (node->right == nullptr) {
        return 0;
    }
    ++m_scopeDepth;
    if (m_hadGlobalSection) {
        return ReportNodeError(-566, node);
    }
    m_hadGlobalSection = true;
    m_inGlobalSection = true;
    const int32_t index = AddBackEndIdentifier("#globals");
    if (index < 0) {
        return ReportNodeError(index, node);
    }
    m_globalsIndex = index;
    if (m_textOutput) {
        PrintText("FE_#globals:\n");
    }
    AddLabel(m_codePosition, kLabelFunctionEntry, index, 0);
    // The fixed key 0, 1 makes this entry findable without its index, in the same way as 0, 2 for
    // the entry function.
    AddLabel(m_codePosition, kLabelFunctionEntry, 0, 1);
    return 0;
}

// Runs after the globals have been set up on the stack: it saves the base pointer, runs the entry
// function, restores the base pointer, removes the globals and returns.
int32_t CScriptCompilerInternal::GlobalSectionPostVisit(CScriptParseTreeNode* node) {
    if (node->right == nullptr) {
        return 0;
    }
    m_inGlobalSection = false;
    EmitSimple(0x2A, 0x00, "SAVEBP");
    if (m_compileConditional) {
        // Makes room for the int that the conditional leaves behind; it must lie below the call's
        // own frame, so it is reserved before the jump.
        EmitSimple(0x02, 0x03, "RSADDI");
    }
    const int32_t operand =
        EmitJump(0x1E, 0, m_compileConditional ? "FE_StartingConditional" : "FE_main");
    if (operand >= 0) {
        AddReference(operand, kLabelFunctionEntry, 0, 2);
    }
    if (m_compileConditional) {
        // Counted from the top, the result takes 4 bytes, the saved base pointer 4 and the globals
        // m_globalsSize; the 4 bytes below them receive the result. With 8 bytes of globals the
        // offset is -20.
        EmitStackCopy(0x01, -m_globalsSize - 12, 4);
        EmitMoveStack(-4);
    }
    // The saved base pointer lies above the globals, so it has to be taken off before they are
    // removed.
    EmitSimple(0x2B, 0x00, "RESTOREBP");
    if (m_globalsSize != 0) {
        EmitMoveStack(-m_globalsSize);
    }
    EmitReturn(false);
    m_identifiers[static_cast<size_t>(m_globalsIndex)].codeEnd = m_codePosition;
    return 0;
}
