// Script functions and script constants entered into the identifier table by the parser.
#include <cstdio>

#include "compiler/scriptcompiler_internal.h"

namespace {

// Return type code of a type node, or 0 when a function cannot return it.
int32_t ReturnTypeOf(const CScriptParseTreeNode* type) {
    switch (type->kind) {
    case kIntType: return kIdTypeInt;
    case kFloatType: return kIdTypeFloat;
    case kStringType: return kIdTypeString;
    case kObjectType: return kIdTypeObject;
    case kVoidType: return kIdTypeVoid;
    case kStructureType: return kIdTypeStructure;
    default:
        // Engine structures keep their slot number across the two code ranges: the third node kind
        // maps to the third identifier type.
        if (type->kind >= kEngineStructureType0 && type->kind < kEngineStructureType0 + kEngineStructureSlots) {
            return kIdTypeEngineStructure0 + (type->kind - kEngineStructureType0);
        }
        return 0;
    }
}

// Same mapping as ReturnTypeOf but into the parameter codes, which DeclareFunction stores in a
// byte each. 0 again means that the type cannot be used.
int32_t ParameterTypeOf(const CScriptParseTreeNode* type) {
    switch (type->kind) {
    case kIntType: return kParamInt;
    case kObjectType: return kParamObject;
    case kFloatType: return kParamFloat;
    case kStringType: return kParamString;
    case kVoidType: return kParamVoid;
    case kStructureType: return kParamStructure;
    default:
        if (type->kind >= kEngineStructureType0 && type->kind < kEngineStructureType0 + kEngineStructureSlots) {
            return kParamEngineStructure0 + (type->kind - kEngineStructureType0);
        }
        return 0;
    }
}

// The constant under a default or initialiser, and whether it was negated.
const CScriptParseTreeNode* ConstantOf(const CScriptParseTreeNode* value, bool* negated) {
    *negated = false;
    // One minus sign is peeled off. A doubled one leaves a negation node as the result, which the
    // callers' checks on the constant's kind then refuse.
    if (value != nullptr && value->kind == kNegate) {
        *negated = true;
        // Negated parameter defaults hold their operand on the right, expressions on the left.
        return value->right != nullptr ? value->right : value->left;
    }
    return value;
}

}  // namespace

// Enters a function from its prototype or definition. The new entry is built in the first free
// table slot and counts as declared once m_identifierCount is raised at the end; failures after
// that slot is taken clear it again. The name sits on the return type node, and parameters hang
// off the signature's right, chained through their left links.
int32_t CScriptCompilerInternal::DeclareFunction(CScriptParseTreeNode* function, int32_t defined) {
    if (m_identifierCount >= kIdentifierTableSize) {
        return kScriptErrorTableFull;
    }
    CScriptParseTreeNode* signature = function->left;
    CScriptParseTreeNode* returnType = signature->left;
    CScriptCompilerIdListEntry& entry = IdentifierSlot(m_identifierCount);
    entry.Clear();
    entry.name = returnType->text;
    entry.nameLength = static_cast<int32_t>(entry.name.size());
    entry.hash = HashString(entry.name);
    entry.kind = 1;
    entry.type = returnType->left != nullptr ? ReturnTypeOf(returnType->left) : 0;
    if (entry.type == 0) {
        entry.Clear();
        return kScriptErrorUndeclarableType;
    }
    if (entry.type == kIdTypeStructure) {
        entry.structureName = returnType->left->text;
    }
    entry.actionNumber = -1;

    int32_t count = 0;
    for (const CScriptParseTreeNode* parameter = signature->right; parameter != nullptr; parameter = parameter->left) {
        ++count;
    }
    // Room for all parameters is made before any is stored, because the loop below writes to the
    // arrays by index without checking.
    while (entry.parameterCapacity < count) {
        const int32_t result = GrowParameters(entry);
        if (result < 0) {
            entry.Clear();
            return result;
        }
    }

    int32_t result = 0;
    for (CScriptParseTreeNode* parameter = signature->right; parameter != nullptr && result == 0;
         parameter = parameter->left) {
        CScriptParseTreeNode* type = parameter->right;
        const int32_t code = type != nullptr ? ParameterTypeOf(type) : 0;
        if (code == 0) {
            result = kScriptErrorUndeclarableType;
            break;
        }
        // parameterCount rises only after a parameter has been accepted, so until then it is the
        // index of the current one.
        const size_t i = static_cast<size_t>(entry.parameterCount);
        entry.parameterTypes[i] = static_cast<uint8_t>(code);
        if (code == kParamStructure) {
            entry.parameterStructureNames[i] = type->text.view();
        }
        entry.hasDefault[i] = 0;
        entry.objectDefaults[i] = kObjectDefaultUnset;
        CScriptParseTreeNode* value = type->right;
        if (value == nullptr) {
            // Defaults must run to the end of the list. For (int a, int b = 2, int c), c has none
            // while its predecessor does, so the declaration fails there.
            if (entry.parameterCount > 0 && entry.hasDefault[i - 1]) {
                result = kScriptErrorMissingDefault;
                break;
            }
        } else {
            bool negated = false;
            const CScriptParseTreeNode* constant = ConstantOf(value, &negated);
            const int32_t constantKind = constant != nullptr ? constant->kind : -1;
            if (code == kParamInt) {
                if (constantKind != kIntegerConstant) {
                    result = kScriptErrorDefaultNotConstant;
                } else {
                    // Negating as unsigned keeps the smallest integer from overflowing: 5 becomes
                    // -5, while the bits 0x80000000 stay as they are.
                    const uint32_t bits = static_cast<uint32_t>(constant->intValue);
                    entry.intDefaults[i] = static_cast<int32_t>(negated ? 0u - bits : bits);
                }
            } else if (code == kParamFloat) {
                if (constantKind != kFloatConstant) {
                    result = kScriptErrorDefaultNotConstant;
                } else {
                    entry.floatDefaults[i] = negated ? -constant->floatValue : constant->floatValue;
                }
            } else if (code == kParamString) {
                // A minus sign has no meaning for a string, so a negated one counts as not
                // constant. Objects and vectors are treated alike.
                if (constantKind != kStringConstant || negated) {
                    result = kScriptErrorDefaultNotConstant;
                } else {
                    entry.stringDefaults[i] = constant->text.view();
                }
            } else if (code == kParamObject) {
                if (constantKind != kObjectConstant || negated) {
                    result = kScriptErrorDefaultNotConstant;
                } else {
                    entry.objectDefaults[i] = constant->intValue;
                }
            } else if (code == kParamStructure && type->text == "vector") {
                if (constantKind != kVectorConstant || negated) {
                    result = kScriptErrorDefaultNotConstant;
                } else {
                    entry.vectorDefaults[i] = {constant->vector[0], constant->vector[1], constant->vector[2]};
                }
            } else {
                result = kScriptErrorDefaultNotAllowed;
            }
            if (result == 0) {
                entry.hasDefault[i] = 1;
                // The value now lives in the entry, so its subtree is discarded and unlinked. This
                // has to follow the reads above, because `constant` points into that subtree.
                DiscardTree(value);
                type->right = nullptr;
            }
        }
        if (result == 0) {
            ++entry.parameterCount;
            // Ends up as the position of the last parameter without a default: (int a, int b, int
            // c = 1) gives 2 required out of 3.
            if (!entry.hasDefault[i]) {
                entry.requiredParameterCount = entry.parameterCount;
            }
        }
    }
    if (result < 0) {
        entry.Clear();
        return result;
    }

    // The new entry is not in the hash table yet, so a hit here is an earlier declaration of the
    // same name.
    const int32_t slot = FindIdentifier(entry.name);
    if (slot >= 0 && m_hash[static_cast<size_t>(slot)].kind == kHashIdentifier) {
        CScriptCompilerIdListEntry& existing = m_identifiers[static_cast<size_t>(m_hash[static_cast<size_t>(slot)].index)];
        if (existing.kind == 1) {
            // Parameter count, types and structure names decide whether the two agree. On a match
            // the earlier entry is kept with its own defaults, and those of the repeated
            // declaration are dropped.
            bool same = existing.parameterCount == entry.parameterCount;
            for (int32_t p = 0; same && p < entry.parameterCount; ++p) {
                const size_t i = static_cast<size_t>(p);
                same = existing.parameterTypes[i] == entry.parameterTypes[i] &&
                       (entry.parameterTypes[i] != kParamStructure ||
                        existing.parameterStructureNames[i] == entry.parameterStructureNames[i]);
            }
            // Clearing the entry wipes its name, which the error report below still needs.
            const std::string name = entry.name;
            entry.Clear();
            if (!same) {
                return kScriptErrorParameterMismatch;
            }
            // A definition after a prototype marks the existing entry as defined, and a second
            // definition is an error. Repeated prototypes change nothing.
            if (defined == 1) {
                if (existing.defined) {
                    return ReportNamedError(name, kScriptErrorDefinedTwice, 0);
                }
                existing.defined = 1;
            }
            return 0;
        }
    }

    entry.defined = defined;
    // -1 means no code yet; RelocateDebugRecords relies on it to pass over functions that were
    // never placed.
    entry.codeStart = entry.codeEnd = entry.newCodeStart = entry.newCodeEnd = -1;
    // The hash refers to the slot by the index it will have once the count is raised. If this
    // fails, the count stays put and the slot is free for the next declaration.
    result = AddToHash(kHashIdentifier, m_identifierCount, entry.hash);
    if (result < 0) {
        entry.Clear();
        return result;
    }
    ++m_identifierCount;
    return 0;
}

// Walks the cells and adds one identifier of kind 0 per declaration. An error stops the walk, and
// constants entered before it stay in the table.
int32_t CScriptCompilerInternal::DeclareScriptConstants(CScriptParseTreeNode* constList) {
    // list -> const declaration -> first cell; declarations and their initialisers alternate.
    CScriptParseTreeNode* cell = constList->left != nullptr ? constList->left->left.get() : nullptr;
    while (cell != nullptr) {
        CScriptParseTreeNode* declaration = cell->left;
        // Cells that hold something other than a declaration are passed over. An initialiser is
        // normally consumed together with the declaration before it.
        if (declaration == nullptr || declaration->kind != kDeclaration) {
            cell = cell->right;
            continue;
        }
        const CScriptParseTreeNode* type = declaration->left;
        const CScriptParseTreeNode* variables = declaration->right;
        if (type == nullptr || variables == nullptr || variables->left == nullptr) {
            return kScriptErrorSyntax;
        }
        int32_t entryType = 0;
        if (type->kind == kIntType) {
            entryType = kIdTypeInt;
        } else if (type->kind == kFloatType) {
            entryType = kIdTypeFloat;
        } else if (type->kind == kStringType) {
            entryType = kIdTypeString;
        } else {
            return kScriptErrorSyntax;
        }

        // The initialiser, when there is one, is the next cell's assignment.
        const CScriptParseTreeNode* value = nullptr;
        // Looks one cell ahead. For the cells A, assignment, B, the first round takes A with its
        // value and moves on to B, which then has no initialiser and gets the default of its type.
        CScriptParseTreeNode* next = cell->right;
        if (next != nullptr && next->left != nullptr && next->left->kind == kAssignment) {
            value = next->left->left;
            // The constant may be wrapped in an expression node, which has to come off before
            // ConstantOf can see a minus sign or the constant itself.
            if (value != nullptr && value->kind == kValueExpression) {
                value = value->left;
            }
            next = next->right;
        }

        if (m_identifierCount >= kIdentifierTableSize) {
            return kScriptErrorTableFull;
        }
        // Built as a local, so an unsuitable initialiser returns without having touched the table.
        CScriptCompilerIdListEntry entry;
        entry.name = variables->left->text;
        entry.nameLength = static_cast<int32_t>(entry.name.size());
        entry.hash = HashString(entry.name);
        entry.kind = 0;
        entry.type = entryType;
        char text[96];
        if (value == nullptr) {
            entry.valueText = entryType == kIdTypeInt ? "0" : entryType == kIdTypeFloat ? "0.0f" : "";
        } else {
            bool negated = false;
            const CScriptParseTreeNode* constant = ConstantOf(value, &negated);
            // The constant's kind must match the declared type exactly. Nothing is converted, so
            // an integer constant given to a float falls through to the error.
            if (entryType == kIdTypeInt && constant != nullptr && constant->kind == kIntegerConstant) {
                const uint32_t bits = static_cast<uint32_t>(constant->intValue);
                entry.intValue = static_cast<int32_t>(negated ? 0u - bits : bits);
                std::snprintf(text, sizeof(text), "%d", static_cast<int>(entry.intValue));
                entry.valueText = text;
            } else if (entryType == kIdTypeFloat && constant != nullptr && constant->kind == kFloatConstant) {
                entry.floatValue = negated ? -constant->floatValue : constant->floatValue;
                // The sign comes from the format and the digits from the constant before negation,
                // so -1.5 is stored as -1.500000.
                std::snprintf(text, sizeof(text), negated ? "-%f" : "%f", static_cast<double>(constant->floatValue));
                entry.valueText = text;
            } else if (entryType == kIdTypeString && constant != nullptr && constant->kind == kStringConstant &&
                       !negated) {
                entry.valueText = constant->text;
            } else {
                return kScriptErrorConstInitialiser;
            }
        }
        const int32_t result = AddToHash(kHashIdentifier, m_identifierCount, entry.hash);
        if (result < 0) {
            return result;
        }
        // Must go to the same index that was just given to the hash, so the count is raised after
        // the move and not before.
        IdentifierSlot(m_identifierCount) = std::move(entry);
        ++m_identifierCount;
        cell = next;
    }
    return 0;
}
