// The identifier specification: engine functions, constants and engine structure types.
#include <cmath>

#include "compiler/scriptcompiler_internal.h"

namespace {

// Reader states.
enum SpecState : int32_t {
    // A constant such as "int X = 5;" runs through kSpecType, kSpecName, kSpecConstantEquals and
    // kSpecConstantValue, and its semicolon leads back to kSpecStart. A function leaves kSpecName
    // for kSpecParameters at "(" and goes to kSpecParameterEquals and back for each default value.
    kSpecStart = 0, kSpecType = 1, kSpecName = 2, kSpecParameters = 3, kSpecConstantEquals = 4,
    kSpecConstantValue = 5, kSpecDefine = 6, kSpecNumStructures = 7, kSpecStructureName = 8,
    kSpecVectorDefault = 9, kSpecVectorConstant = 10, kSpecParameterEquals = 11,
};

// Action counts as a type here because a parameter may have it; ReadSpecificationToken refuses it
// separately as the type of a constant or function.
bool IsTypeToken(int32_t kind) {
    return kind == kTokenInt || kind == kTokenFloatKeyword || kind == kTokenStringKeyword ||
           kind == kTokenObject || kind == kTokenAction || kind == kTokenVoid || kind == kTokenVector ||
           (kind >= kTokenEngineStructure0 && kind < kTokenEngineStructure0 + kEngineStructureSlots);
}

}  // namespace

// Replaces the whole specification by the one named. The name alone decides: setting the current
// name again returns at once and reads nothing, even if the source has changed since.
void CScriptCompilerInternal::SetIdentifierSpecification(const std::string& name) {
    if (name == m_specificationName) {
        return;
    }
    m_specificationName = name;
    if (!m_identifiers.empty()) {
        // The hash entries are found through the stored hashes, so they must go before the list is
        // cleared; otherwise the hash table would keep indices of entries that no longer exist.
        for (int32_t i = m_identifierCount - 1; i >= 0; --i) {
            RemoveFromHash(kHashIdentifier, i, m_identifiers[i].hash);
        }
        m_identifierCount = 0;
        m_identifiers.clear();
    }
    // Engine structure names come from the specification too, so names of the old one must not
    // stay findable under the new one.
    for (int32_t d = 0; d < kEngineStructureSlots; ++d) {
        if (m_engineStructureDefined[d]) {
            RemoveFromHash(kHashEngineStructure, d, m_engineStructureHashes[d]);
            m_engineStructureDefined[d] = 0;
        }
        m_engineStructureNames[d].clear();
    }
    m_engineStructureCount = 0;
    // One slot stays allocated although no identifier is in use: m_identifierCount, not the
    // vector's size, tells how many entries are valid.
    m_identifiers.resize(1);
    m_specificationMode = true;
    m_identifierCount = 0;
    m_specificationCount = 0;
    CompileIdentifierSpecification();
    // Reset only after the read, because the error text of a failed read still uses m_line.
    m_line = 1;
    m_column = 1;
    ClearParseStack();
    m_specificationMode = false;
}

// Reads the specification through the same lexer as a script, with m_specificationMode set for the
// duration. Gives 0, or kScriptErrorAlreadyReported once the error text has been formatted here,
// so a caller need not report it again.
int32_t CScriptCompilerInternal::CompileIdentifierSpecification() {
    m_nextActionNumber = 0;
    m_specState = kSpecStart;
    m_specVectorComponent = 0;
    m_tokenKind = kLexIdle;
    m_tokenLength = 0;
    m_line = 1;
    m_column = 1;
    // The caller may have set the mode already, as SetIdentifierSpecification does, so the old
    // value is put back at the end instead of plain false.
    const bool wasSpecificationMode = m_specificationMode;
    m_specificationMode = true;
    // The specification's own name is shown in its error texts.
    m_specificationErrorFile = m_specificationName;

    const uint8_t* text = nullptr;
    uint32_t size = 0;
    // A failed load skips the lexer and takes the same error path below as a failed token, with
    // m_line still 1.
    int32_t result = m_services->LoadSource(kSpecificationSourceSlot, m_specificationName, &text, &size);
    if (result >= 0) {
        result = RunLexer(text, size);
    }
    // Whatever was read stays; statements ended so far are the specification's entries.
    m_specificationCount = m_identifierCount;
    m_tokenKind = kLexIdle;
    m_tokenLength = 0;
    m_specificationMode = wasSpecificationMode;
    if (result < 0) {
        const std::string message = FetchMessage(result);
        FormatErrorText(result, m_specificationErrorFile, m_line, message);
        m_services->ReleaseSource(kSpecificationSourceSlot);
        return kScriptErrorAlreadyReported;
    }
    m_services->ReleaseSource(kSpecificationSourceSlot);
    return 0;
}

// Takes the current token and moves the state machine one step; what must last between tokens
// lives in members. Gives 0 to go on or a negative error. The entry being filled is the newest one
// in the list, and it is null as long as there is none.
int32_t CScriptCompilerInternal::ReadSpecificationToken() {
    const int32_t kind = m_tokenKind;
    CScriptCompilerIdListEntry* entry = m_identifierCount > 0 ? &m_identifiers[m_identifierCount - 1] : nullptr;
    // Default values belong to the parameter appended last, so its index is the count less one.
    const bool haveParameter = entry != nullptr && entry->parameterCount > 0;
    const size_t parameter = haveParameter ? static_cast<size_t>(entry->parameterCount - 1) : 0;

    if (kind == kTokenEndOfFile) {
        return 0;
    }
    // Commas and closing parentheses carry no meaning in any state. A parameter list therefore
    // ends at the semicolon, not at the parenthesis.
    if (kind == kTokenCloseParenthesis || kind == kTokenComma) {
        return 0;
    }
    if (kind == kTokenSemicolon) {
        if (m_specState == kSpecParameters && entry != nullptr) {
            // Functions are numbered in the order of their declarations and constants take no
            // number: "int A = 1; void F(); int G();" gives F 0 and G 1. Inserting or moving a
            // function in the specification shifts the numbers of those after it.
            entry->actionNumber = m_nextActionNumber++;
            entry->defined = 1;
            int32_t required = 0;
            // The count reaches up to the last parameter without a default, not just the number of
            // such parameters: (int a, int b = 2) needs 1, while (int a, int b = 2, int c) needs
            // 3.
            for (int32_t i = 0; i < entry->parameterCount; ++i) {
                if (!entry->hasDefault[static_cast<size_t>(i)]) {
                    required = i + 1;
                }
            }
            entry->requiredParameterCount = required;
        }
        // Only statements that made entries count, so a stray ";" adds nothing.
        m_specificationCount = m_identifierCount;
        m_specState = kSpecStart;
        return 0;
    }
    if (kind == kTokenMinus) {
        if ((m_specState == kSpecConstantEquals || m_specState == kSpecParameterEquals) && entry != nullptr) {
            entry->intValue = -1;
        }
        return 0;
    }

    // A pending minus lives in the entry's integer value until a number takes it.
    auto takePendingMinus = [&]() {
        if (entry != nullptr && entry->intValue == -1) {
            entry->intValue = 0;
            return true;
        }
        return false;
    };
    const std::string tokenText = TokenString();
    // The sign is split off so that the stored text of a constant can be built from its final
    // value, with the sign written once. A minus token followed by "5" gives the value -5 and the
    // text "-5".
    const bool textNegative = !tokenText.empty() && tokenText[0] == '-';
    const std::string unsignedText = textNegative ? tokenText.substr(1) : tokenText;

    switch (m_specState) {
    case kSpecStart:
        if (IsTypeToken(kind)) {
            m_specType = kind;
            m_specState = kSpecType;
            return 0;
        }
        if (kind == kTokenDefine) {
            m_specState = kSpecDefine;
            return 0;
        }
        break;
    case kSpecDefine:
        if (kind == kTokenEngineNumStructures) {
            m_specState = kSpecNumStructures;
            return 0;
        }
        if (kind == kTokenEngineStructureDefinition) {
            // The index is the digit that ends the token: a token ending in "3" names structure 3.
            m_specStructureIndex = m_tokenText[m_tokenLength - 1] - '0';
            m_specState = kSpecStructureName;
            return 0;
        }
        break;
    case kSpecStructureName:
        if (kind == kTokenIdentifier) {
            const int32_t d = m_specStructureIndex;
            // A second definition of the same index replaces the first, whose name has to leave
            // the hash table before its hash is overwritten.
            if (m_engineStructureDefined[d]) {
                RemoveFromHash(kHashEngineStructure, d, m_engineStructureHashes[d]);
            }
            m_engineStructureDefined[d] = 1;
            m_engineStructureNames[d] = tokenText;
            m_engineStructureHashes[d] = HashString(tokenText);
            const int32_t result = AddToHash(kHashEngineStructure, d, m_engineStructureHashes[d]);
            if (result < 0) {
                // Without this the index would count as defined, and a later clean-up would try to
                // remove a hash entry that was not added.
                m_engineStructureDefined[d] = 0;
                return result;
            }
            m_specState = kSpecStart;
            return 0;
        }
        break;
    case kSpecNumStructures:
        if (kind == kTokenInteger) {
            int32_t count = ParseScriptInteger(m_tokenText, static_cast<size_t>(m_tokenLength));
            // The count is held to 0 to 10, with negative numbers raised to 1: 12 becomes 10, -3
            // becomes 1 and 0 stays 0.
            if (count > 9) {
                count = 10;
            } else if (count < 0) {
                count = 1;
            }
            // The count statement wipes the names defined so far, so it has to come before the
            // structure definitions it is meant to cover.
            for (int32_t d = 0; d < kEngineStructureSlots; ++d) {
                if (m_engineStructureDefined[d]) {
                    RemoveFromHash(kHashEngineStructure, d, m_engineStructureHashes[d]);
                }
                m_engineStructureDefined[d] = 0;
                m_engineStructureNames[d].clear();
            }
            m_engineStructureCount = count;
            m_specState = kSpecStart;
            return 0;
        }
        break;
    case kSpecType:
        if (kind == kTokenIdentifier) {
            if (m_specType == kTokenAction) {
                return kScriptErrorSpecificationToken;
            }
            if (m_identifierCount >= kIdentifierTableSize) {
                return kScriptErrorTableFull;
            }
            // The entry is built in the slot just past the end, and the count grows only once the
            // hash table has taken it. On failure the slot is cleared and the list is as long as
            // before.
            CScriptCompilerIdListEntry& created = IdentifierSlot(m_identifierCount);
            created.Clear();
            // Taken for a function until an "=" after the name turns it into a constant with kind
            // 0.
            created.kind = 1;
            switch (m_specType) {
            case kTokenInt: created.type = kIdTypeInt; break;
            case kTokenFloatKeyword: created.type = kIdTypeFloat; break;
            case kTokenStringKeyword: created.type = kIdTypeString; break;
            case kTokenObject: created.type = kIdTypeObject; break;
            case kTokenVoid: created.type = kIdTypeVoid; break;
            case kTokenVector:
                created.type = kIdTypeStructure;
                created.structureName = "vector";
                break;
            // The type tokens and the type ids of engine structures run in parallel: the token for
            // structure 3 gives kIdTypeEngineStructure0 + 3.
            default: created.type = kIdTypeEngineStructure0 + (m_specType - kTokenEngineStructure0); break;
            }
            created.name = tokenText;
            created.nameLength = static_cast<int32_t>(tokenText.size());
            created.hash = HashString(tokenText);
            const int32_t result = AddToHash(kHashIdentifier, m_identifierCount, created.hash);
            if (result < 0) {
                created.Clear();
                return result;
            }
            ++m_identifierCount;
            m_specState = kSpecName;
            return 0;
        }
        break;
    case kSpecName:
        if (kind == kTokenAssign) {
            // No null check is needed: kSpecName is entered only after an entry has been added.
            entry->kind = 0;
            m_specState = kSpecConstantEquals;
            return 0;
        }
        if (kind == kTokenOpenParenthesis) {
            m_specState = kSpecParameters;
            return 0;
        }
        break;
    case kSpecParameters:
        if (IsTypeToken(kind)) {
            const int32_t result = AppendParameter(*entry);
            if (result < 0) {
                return result;
            }
            const size_t added = static_cast<size_t>(entry->parameterCount - 1);
            // A vector is stored as a structure named "vector". The other parameter types keep the
            // token kind itself, cut to a byte, and not the kIdType values used for the entry's
            // own type.
            if (kind == kTokenVector) {
                entry->parameterTypes[added] = kParamStructure;
                entry->parameterStructureNames[added] = "vector";
            } else {
                entry->parameterTypes[added] = static_cast<uint8_t>(kind);
            }
            return 0;
        }
        // Parameter names are accepted and dropped; only position and type are kept.
        if (kind == kTokenIdentifier) {
            return 0;
        }
        if (kind == kTokenAssign) {
            m_specState = kSpecParameterEquals;
            return 0;
        }
        break;
    case kSpecConstantEquals:
        if (kind == kTokenInteger) {
            // Types are matched without conversion, so "float X = 1;" is refused here and has to
            // be written with a float literal.
            if (entry->type != kIdTypeInt) {
                return kScriptErrorIntegerConstant;
            }
            const bool pending = takePendingMinus();
            int32_t value = ParseScriptInteger(m_tokenText, static_cast<size_t>(m_tokenLength));
            if (pending) {
                // Negating as unsigned keeps the lowest 32-bit value defined: it maps to itself,
                // where a signed negation would overflow.
                value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
            }
            entry->intValue = value;
            entry->valueText = value < 0 ? "-" + unsignedText : unsignedText;
            m_specState = kSpecConstantValue;
            return 0;
        }
        if (kind == kTokenFloat) {
            if (entry->type != kIdTypeFloat) {
                return kScriptErrorFloatConstant;
            }
            const bool pending = takePendingMinus();
            float value = ParseScriptFloat(m_tokenText, static_cast<size_t>(m_tokenLength));
            if (pending) {
                value = -value;
            }
            entry->floatValue = value;
            // A negative zero does not compare below zero, so a minus before "0.0" leaves the text
            // "0.0" without a sign.
            entry->valueText = value < 0.0f ? "-" + unsignedText : unsignedText;
            m_specState = kSpecConstantValue;
            return 0;
        }
        if (kind == kTokenString) {
            if (entry->type != kIdTypeString) {
                return kScriptErrorStringConstant;
            }
            entry->valueText = tokenText;
            m_specState = kSpecConstantValue;
            return 0;
        }
        if (kind == kTokenOpenBracket) {
            m_specVectorComponent = 0;
            entry->vectorValue[0] = entry->vectorValue[1] = entry->vectorValue[2] = 0.0f;
            m_specState = kSpecVectorConstant;
            return 0;
        }
        break;
    case kSpecParameterEquals:
        // Catches an "=" that stands before the first parameter type, where there is nothing to
        // give a default to.
        if (!haveParameter) {
            break;
        }
        if (kind == kTokenInteger) {
            int32_t value = ParseScriptInteger(m_tokenText, static_cast<size_t>(m_tokenLength));
            if (takePendingMinus()) {
                value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
            }
            // The kind of literal picks the array that takes the default; hasDefault only tells
            // that one was given.
            entry->hasDefault[parameter] = 1;
            entry->intDefaults[parameter] = value;
            m_specState = kSpecParameters;
            return 0;
        }
        if (kind == kTokenFloat) {
            float value = ParseScriptFloat(m_tokenText, static_cast<size_t>(m_tokenLength));
            if (takePendingMinus()) {
                value = -value;
            }
            entry->hasDefault[parameter] = 1;
            entry->floatDefaults[parameter] = value;
            m_specState = kSpecParameters;
            return 0;
        }
        if (kind == kTokenString) {
            entry->hasDefault[parameter] = 1;
            entry->stringDefaults[parameter] = tokenText;
            m_specState = kSpecParameters;
            return 0;
        }
        if (kind == kTokenObjectSelf || kind == kTokenObjectInvalid) {
            entry->hasDefault[parameter] = 1;
            // Object defaults are stored as codes: 0 for the object itself, 1 for the invalid
            // object.
            entry->objectDefaults[parameter] = kind == kTokenObjectSelf ? 0 : 1;
            m_specState = kSpecParameters;
            return 0;
        }
        if (kind == kTokenOpenBracket) {
            m_specVectorComponent = 0;
            entry->hasDefault[parameter] = 1;
            // Zeros go in first, so a list with fewer than three components leaves the rest at
            // zero: [1.0] becomes 1, 0, 0.
            entry->vectorDefaults[parameter] = {0.0f, 0.0f, 0.0f};
            m_specState = kSpecVectorDefault;
            return 0;
        }
        break;
    case kSpecVectorConstant:
    case kSpecVectorDefault:
        if (kind == kTokenFloat) {
            if (m_specState == kSpecVectorDefault && !haveParameter) {
                break;
            }
            float value = ParseScriptFloat(m_tokenText, static_cast<size_t>(m_tokenLength));
            if (takePendingMinus()) {
                value = -value;
            }
            // Components past the third are read and dropped.
            if (m_specVectorComponent < 3) {
                if (m_specState == kSpecVectorConstant) {
                    entry->vectorValue[m_specVectorComponent] = value;
                } else {
                    entry->vectorDefaults[parameter][static_cast<size_t>(m_specVectorComponent)] = value;
                }
                ++m_specVectorComponent;
            }
            return 0;
        }
        if (kind == kTokenCloseBracket) {
            m_specVectorComponent = 0;
            // After a default more parameters may follow, so reading goes back to the list; after
            // a constant only the end of the statement is awaited.
            m_specState = m_specState == kSpecVectorDefault ? kSpecParameters : kSpecConstantValue;
            return 0;
        }
        break;
    default:
        break;
    }
    // Reached by a token that its state does not accept, including a second value after a finished
    // constant, since kSpecConstantValue has no case of its own.
    return kScriptErrorSpecificationToken;
}
