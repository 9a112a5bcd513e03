// The lexer: one character and one look-ahead per call, tokens handed on as they end.
#include <array>
#include <cstring>

#include "compiler/scriptcompiler_internal.h"

namespace {

// States of tokens in progress beyond the ScriptLexState ones (numbers match the tokens).
constexpr int32_t kLexInteger = kTokenInteger;
constexpr int32_t kLexFloat = kTokenFloat;
constexpr int32_t kLexString = kTokenString;
constexpr int32_t kLexHex = kTokenHexInteger;
constexpr int32_t kLexAfterLess = kTokenShiftLeft;
constexpr int32_t kLexAfterGreater = kTokenShiftRight;
constexpr int32_t kLexAfterTwoGreater = kTokenUnsignedShiftRight;

constexpr bool IsLetter(int32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Byte classes of the runs RunLexer takes without a call per character.
enum CharacterClass : uint8_t {
    kClassName = 1,            // letter, digit or underscore: continues a name
    kClassLetter = 2,          // letter or underscore: starts a name
    kClassBlank = 4,           // space or tab
    kClassStringPlain = 8,     // stored as it is inside a string: not line feed, quote, backslash
    kClassCommentPlain = 16,   // passed over inside a block comment: not line feed, "*", "/"
    kClassDigit = 32,
};

constexpr std::array<uint8_t, 256> MakeCharacterClasses() {
    std::array<uint8_t, 256> classes{};
    for (int32_t c = 0; c < 256; ++c) {
        uint8_t bits = 0;
        if (IsLetter(c)) {
            bits |= kClassName | kClassLetter;
        }
        if (c >= '0' && c <= '9') {
            bits |= kClassName | kClassDigit;
        }
        if (c == ' ' || c == '\t') {
            bits |= kClassBlank;
        }
        if (c != '\n' && c != '"' && c != '\\') {
            bits |= kClassStringPlain;
        }
        if (c != '\n' && c != '*' && c != '/') {
            bits |= kClassCommentPlain;
        }
        classes[static_cast<size_t>(c)] = bits;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> kCharacterClasses = MakeCharacterClasses();

// Token kinds of the characters that are a whole token when they come between tokens, else 0.
constexpr std::array<uint8_t, 256> MakeSingleTokens() {
    std::array<uint8_t, 256> tokens{};
    tokens['{'] = kTokenOpenBrace;
    tokens['}'] = kTokenCloseBrace;
    tokens['('] = kTokenOpenParenthesis;
    tokens[')'] = kTokenCloseParenthesis;
    tokens['['] = kTokenOpenBracket;
    tokens[']'] = kTokenCloseBracket;
    tokens[';'] = kTokenSemicolon;
    tokens[','] = kTokenComma;
    tokens['~'] = kTokenComplement;
    tokens['?'] = kTokenQuestion;
    tokens[':'] = kTokenColon;
    return tokens;
}

constexpr std::array<uint8_t, 256> kSingleTokens = MakeSingleTokens();

// Length of the run from `start` of bytes that all have `bits`.
uint32_t RunOf(const uint8_t* text, uint32_t start, uint32_t size, uint8_t bits) {
    uint32_t end = start;
    // Eight at a time while eight remain, so that the end of the text is checked once for eight.
    while (size - end >= 8) {
        for (uint32_t k = 0; k < 8; ++k) {
            if ((kCharacterClasses[text[end + k]] & bits) == 0) {
                return end + k - start;
            }
        }
        end += 8;
    }
    while (end < size && (kCharacterClasses[text[end]] & bits) != 0) {
        ++end;
    }
    return end - start;
}

}  // namespace

int32_t CScriptCompilerInternal::AppendTokenRun(const uint8_t* text, uint32_t position, uint32_t size,
                                                uint32_t length) {
    // As StoreCharacter would, one at a time: what fits is stored, then the first that does
    // not fit fails.
    const uint32_t room = static_cast<uint32_t>(kTokenTextSize - 1 - m_tokenLength);
    const uint32_t stored = length < room ? length : room;
    char* to = m_tokenText + m_tokenLength;
    if (stored <= 16 && room >= 16 && size - position >= 16) {
        // A short run in one fixed copy; what it takes past the run is cut off below.
        std::memcpy(to, text + position, 16);
    } else {
        std::memcpy(to, text + position, stored);
    }
    m_tokenLength += static_cast<int32_t>(stored);
    m_tokenText[m_tokenLength] = '\0';
    m_column += static_cast<int32_t>(stored);
    return stored < length ? kScriptErrorTokenTooLong : 0;
}

int32_t CScriptCompilerInternal::RunLexer(const uint8_t* text, uint32_t size) {
    // Bytes are 0..255; -1 marks the end. The text is bounded by its size alone.
    uint32_t position = 0;
    while (position < size) {
        // The most frequent characters and runs are taken here as LexCharacter would take them
        // one by one: blanks, line feeds, names and one-character tokens between tokens; the
        // characters inside a name or number, the body of a line comment, plain characters of
        // a string or of a block comment. Only line feeds move to a new line.
        const int32_t state = m_tokenKind;
        uint32_t run = 0;
        if (state == kLexIdle) {
            while (position < size) {
                const uint8_t c = text[position];
                const uint8_t classes = kCharacterClasses[c];
                if ((classes & kClassBlank) != 0) {
                    ++m_column;
                    ++position;
                } else if (c == '\n') {
                    ++m_line;
                    m_column = 1;
                    ++position;
                } else if ((classes & kClassLetter) != 0) {
                    m_tokenKind = kLexIdentifier;
                    m_tokenLength = 0;
                    run = RunOf(text, position, size, kClassName);
                    const int32_t stored = AppendTokenRun(text, position, size, run);
                    if (stored < 0) {
                        return stored;
                    }
                    position += run;
                    if (position == size) {
                        break;  // a name cut off by the end of the text is dropped there
                    }
                    // The character after the name ends it, then is read between tokens.
                    const int32_t result = FinishIdentifier();
                    if (result < 0) {
                        return result;
                    }
                } else if (kSingleTokens[c] != 0) {
                    const int32_t result = HandOnToken(kSingleTokens[c]);
                    if (result < 0) {
                        return result;
                    }
                    ++m_column;
                    ++position;
                } else if ((classes & kClassDigit) != 0) {
                    m_tokenKind = kLexInteger;
                    m_tokenLength = 0;
                    run = RunOf(text, position, size, kClassDigit);
                    const int32_t result = AppendTokenRun(text, position, size, run);
                    if (result < 0) {
                        return result;
                    }
                    position += run;
                    break;  // what follows the digits decides what the number is
                } else if (c == '"') {
                    m_tokenKind = kLexString;
                    m_tokenLength = 0;
                    ++m_column;
                    ++position;
                    break;
                } else {
                    break;
                }
            }
            if (position == size) {
                break;
            }
            if (m_tokenKind != kLexIdle) {
                continue;  // a number or string has begun
            }
        }
        const uint8_t c = text[position];
        const uint8_t classes = kCharacterClasses[c];
        if (state == kLexIdentifier) {
            if ((classes & kClassName) != 0) {
                run = RunOf(text, position, size, kClassName);
                const int32_t result = AppendTokenRun(text, position, size, run);
                if (result < 0) {
                    return result;
                }
                position += run;
                continue;
            }
            // Any other character ends the name, then is read between tokens.
            const int32_t result = FinishIdentifier();
            if (result < 0) {
                return result;
            }
            continue;
        } else if (state == kLexInteger || state == kLexFloat || state == kLexHex) {
            if ((classes & kClassDigit) != 0) {
                run = RunOf(text, position, size, kClassDigit);
                const int32_t result = AppendTokenRun(text, position, size, run);
                if (result < 0) {
                    return result;
                }
                position += run;
                continue;
            }
            if (state != kLexHex && c != '.' && c != 'x' && c != 'X') {
                // Anything else ends a decimal number and is then read between tokens, but for
                // the "f" that ends a float, which goes with it.
                const bool floatSuffix = state == kLexFloat && c == 'f';
                const int32_t result = FinishToken();
                if (result < 0) {
                    return result;
                }
                if (floatSuffix) {
                    ++m_column;
                    ++position;
                }
                continue;
            }
        } else if (state == kLexLineComment) {
            if (c != '\n') {
                const void* lineEnd = std::memchr(text + position, '\n', size - position);
                run = lineEnd != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(lineEnd) - (text + position))
                                         : size - position;
                m_column += static_cast<int32_t>(run);
                position += run;
                continue;
            }
        } else if (state == kLexString) {
            if (c == '"') {
                const int32_t result = FinishToken();
                if (result < 0) {
                    return result;
                }
                ++m_column;
                ++position;
                continue;
            }
            if ((classes & kClassStringPlain) != 0) {
                run = RunOf(text, position, size, kClassStringPlain);
                const int32_t result = AppendTokenRun(text, position, size, run);
                if (result < 0) {
                    return result;
                }
                position += run;
                continue;
            }
        } else if (state == kLexBlockComment) {
            if ((classes & kClassCommentPlain) != 0) {
                run = RunOf(text, position, size, kClassCommentPlain);
                m_tokenLength = 0;  // the run breaks any "*" before it
                m_column += static_cast<int32_t>(run);
                position += run;
                continue;
            }
        }
        const int32_t lookAhead = position + 1 < size ? static_cast<int32_t>(text[position + 1]) : -1;
        const int32_t consumed = LexCharacter(c, lookAhead);
        if (consumed < 0) {
            return consumed;
        }
        for (int32_t i = 0; i <= consumed && position < size; ++i) {
            if (text[position] == '\n') {
                ++m_line;
                m_column = 1;
            } else {
                ++m_column;
            }
            ++position;
        }
    }
    return LexCharacter(-1, -1);
}

int32_t CScriptCompilerInternal::StoreCharacter(int32_t c) {
    if (m_tokenLength >= kTokenTextSize - 1) {
        return kScriptErrorTokenTooLong;
    }
    m_tokenText[m_tokenLength++] = static_cast<char>(c);
    m_tokenText[m_tokenLength] = '\0';
    return 0;
}

int32_t CScriptCompilerInternal::HandOnToken(int32_t kind) {
    m_tokenKind = kind;
    return FinishToken();
}

// Apart from FinishToken, so that the text copy for the hook costs the parser's path nothing.
__attribute__((noinline)) int32_t CScriptCompilerInternal::SinkToken() {
    return m_tokenSink(m_tokenKind, TokenString());
}

int32_t CScriptCompilerInternal::FinishToken() {
    m_tokenText[m_tokenLength] = '\0';
    int32_t result = 0;
    if (m_tokenSink) {
        result = SinkToken();
    } else if (m_specificationMode) {
        result = ReadSpecificationToken();
    } else {
        result = ParseToken();
    }
    if (result < 0) {
        return result;
    }
    if (static_cast<int32_t>(m_fileNames.size()) >= kFileNameTableSize) {
        return kScriptErrorTooManyFiles;
    }
    m_tokenKind = kLexIdle;
    m_tokenLength = 0;
    m_tokenText[0] = '\0';
    return 0;
}

int32_t CScriptCompilerInternal::ClassifyName(std::string_view name, int32_t* constantSlot) const {
    if (constantSlot != nullptr) {
        *constantSlot = -1;
    }
    const int32_t slot = FindIdentifier(name.data(), name.size());
    if (slot < 0) {
        if (!name.empty() && name[0] == '#') {
            return kScriptErrorUnknownDirective;
        }
        return kTokenIdentifier;
    }
    const CScriptCompilerHashSlot& found = m_hash[static_cast<size_t>(slot)];
    if (found.kind == kHashKeyword) {
        return m_keywords[static_cast<size_t>(found.index)].token;
    }
    if (found.kind == kHashEngineStructure) {
        return kTokenEngineStructure0 + found.index;
    }
    const CScriptCompilerIdListEntry& entry = m_identifiers[static_cast<size_t>(found.index)];
    if (entry.kind == 1) {
        return entry.type;
    }
    if (constantSlot != nullptr) {
        *constantSlot = found.index;
    }
    switch (entry.type) {
    case kIdTypeInt: return kTokenInteger;
    case kIdTypeFloat: return kTokenFloat;
    case kIdTypeString: return kTokenString;
    default: return kTokenVectorValue;
    }
}

int32_t CScriptCompilerInternal::ClassifyIdentifier() {
    int32_t constant = -1;
    const int32_t kind = ClassifyName(TokenView(), &constant);
    if (kind < 0) {
        return kind;
    }
    if (constant >= 0) {
        // A constant's name is replaced by its value text.
        const std::string& value = m_identifiers[static_cast<size_t>(constant)].valueText;
        const size_t length = value.size() < kTokenTextSize - 1 ? value.size() : kTokenTextSize - 1;
        value.copy(m_tokenText, length);
        m_tokenLength = static_cast<int32_t>(length);
        m_tokenText[m_tokenLength] = '\0';
    }
    m_tokenKind = kind;
    return 0;
}

int32_t CScriptCompilerInternal::FinishIdentifier() {
    const int32_t result = ClassifyIdentifier();
    if (result < 0) {
        return result;
    }
    return FinishToken();
}

int32_t CScriptCompilerInternal::LexCharacter(int32_t c, int32_t lookAhead) {
    int32_t& state = m_tokenKind;

    // 1. End of text: whatever is still being read is dropped.
    if (c == -1) {
        m_tokenLength = 0;
        return HandOnToken(kTokenEndOfFile);
    }

    // 2. Comments.
    if (state == kLexLineComment) {
        if (c == '\n') {
            state = kLexIdle;
        }
        return 0;
    }
    if (state == kLexBlockComment) {
        if (c == '*') {
            m_tokenLength = 1;
        } else if (c == '/' && m_tokenLength == 1) {
            state = kLexIdle;
            m_tokenLength = 0;
        } else {
            m_tokenLength = 0;
        }
        return 0;
    }

    // 3. Strings.
    if (state == kLexString) {
        if (c == '\n') {
            return kScriptErrorLineFeedInString;
        }
        if (c == '"') {
            return FinishToken();
        }
        if (c == '\\') {
            if (lookAhead == 'n' || lookAhead == '\\' || lookAhead == '"') {
                const int32_t result = StoreCharacter(lookAhead == 'n' ? '\n' : lookAhead);
                return result < 0 ? result : 1;
            }
            return 0;
        }
        return StoreCharacter(c);
    }

    // 4. Digits continue numbers and identifiers.
    if (c >= '0' && c <= '9') {
        if (state == kLexIdle) {
            state = kLexInteger;
            m_tokenLength = 0;
        }
        if (state == kLexInteger || state == kLexFloat || state == kLexIdentifier || state == kLexHex) {
            return StoreCharacter(c);
        }
        return kScriptErrorUnexpectedCharacter;
    }

    // 5. The point.
    if (c == '.') {
        if (state == kLexInteger) {
            state = kLexFloat;
            return StoreCharacter(c);
        }
        if (state == kLexIdentifier) {
            const int32_t result = FinishIdentifier();
            if (result < 0) {
                return result;
            }
            return HandOnToken(kTokenPoint);
        }
        if (state == kLexIdle) {
            return HandOnToken(kTokenPoint);
        }
        return kScriptErrorUnexpectedCharacter;
    }

    // 6. "0x" starts a hexadecimal number.
    if ((c == 'x' || c == 'X') && state == kLexInteger && m_tokenLength == 1 && m_tokenText[0] == '0') {
        state = kLexHex;
        return StoreCharacter(c);
    }

    // 7. Anything else ends a decimal number; "f" after a float is its suffix.
    if (state == kLexInteger || state == kLexFloat) {
        const bool floatSuffix = state == kLexFloat && c == 'f';
        const int32_t result = FinishToken();
        if (result < 0 || floatSuffix) {
            return result;
        }
    }

    // 8. Letters.
    if (IsLetter(c)) {
        if (state == kLexIdle) {
            state = kLexIdentifier;
            m_tokenLength = 0;
            return StoreCharacter(c);
        }
        if (state == kLexHex) {
            if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
                return StoreCharacter(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
            }
            return kScriptErrorUnexpectedCharacter;
        }
        if (state == kLexIdentifier) {
            return StoreCharacter(c);
        }
        return kScriptErrorUnexpectedCharacter;
    }

    // 9. Everything else first ends a pending identifier or hexadecimal number.
    if (state == kLexIdentifier) {
        const int32_t result = FinishIdentifier();
        if (result < 0) {
            return result;
        }
    } else if (state == kLexHex) {
        const int32_t result = FinishToken();
        if (result < 0) {
            return result;
        }
    }

    const bool shiftPending = state == kLexAfterLess || state == kLexAfterGreater || state == kLexAfterTwoGreater;
    if (c == ' ' || c == '\n' || c == '\t') {
        return 0;
    }
    if (c == '"') {
        if (state != kLexIdle) {
            return kScriptErrorUnexpectedCharacter;
        }
        state = kLexString;
        m_tokenLength = 0;
        return 0;
    }
    if (c == '#') {
        if (state != kLexIdle) {
            return kScriptErrorUnexpectedCharacter;
        }
        state = kLexIdentifier;
        m_tokenLength = 0;
        return StoreCharacter(c);
    }

    // Operators of one or two characters, handed on from the idle state only.
    auto single = [&](int32_t kind) {
        if (state != kLexIdle) {
            return static_cast<int32_t>(kScriptErrorUnexpectedCharacter);
        }
        return HandOnToken(kind);
    };
    auto pair = [&](int32_t kind) -> int32_t {
        if (state != kLexIdle) {
            return kScriptErrorUnexpectedCharacter;
        }
        const int32_t result = HandOnToken(kind);
        return result < 0 ? result : 1;
    };
    if (c != '<' && c != '>' && shiftPending) {
        return kScriptErrorUnexpectedCharacter;
    }
    switch (c) {
    case '{': return single(kTokenOpenBrace);
    case '}': return single(kTokenCloseBrace);
    case '(': return single(kTokenOpenParenthesis);
    case ')': return single(kTokenCloseParenthesis);
    case '[': return single(kTokenOpenBracket);
    case ']': return single(kTokenCloseBracket);
    case ';': return single(kTokenSemicolon);
    case ',': return single(kTokenComma);
    case '~': return single(kTokenComplement);
    case '?': return single(kTokenQuestion);
    case ':': return single(kTokenColon);
    case '/':
        if (lookAhead == '*') {
            state = kLexBlockComment;
            m_tokenLength = 0;
            return 1;
        }
        if (lookAhead == '/') {
            state = kLexLineComment;
            return 1;
        }
        return lookAhead == '=' ? pair(kTokenDivideAssign) : single(kTokenDivide);
    case '*': return lookAhead == '=' ? pair(kTokenMultiplyAssign) : single(kTokenMultiply);
    case '%': return lookAhead == '=' ? pair(kTokenModulusAssign) : single(kTokenModulus);
    case '^': return lookAhead == '=' ? pair(kTokenExclusiveOrAssign) : single(kTokenExclusiveOr);
    case '=': return lookAhead == '=' ? pair(kTokenEqual) : single(kTokenAssign);
    case '!': return lookAhead == '=' ? pair(kTokenNotEqual) : single(kTokenNot);
    case '+':
        if (lookAhead == '=') return pair(kTokenPlusAssign);
        if (lookAhead == '+') return pair(kTokenIncrement);
        return single(kTokenPlus);
    case '-':
        if (lookAhead == '=') return pair(kTokenMinusAssign);
        if (lookAhead == '-') return pair(kTokenDecrement);
        return single(kTokenMinus);
    case '&':
        if (lookAhead == '&') return pair(kTokenLogicalAnd);
        if (lookAhead == '=') return pair(kTokenAndAssign);
        return single(kTokenBitwiseAnd);
    case '|':
        if (lookAhead == '|') return pair(kTokenLogicalOr);
        if (lookAhead == '=') return pair(kTokenOrAssign);
        return single(kTokenBitwiseOr);
    case '<':
        if (state == kLexAfterLess) {
            if (lookAhead == '=') {
                const int32_t result = HandOnToken(kTokenShiftLeftAssign);
                return result < 0 ? result : 1;
            }
            return HandOnToken(kTokenShiftLeft);
        }
        if (state != kLexIdle) {
            return kScriptErrorUnexpectedCharacter;
        }
        if (lookAhead == '=') return pair(kTokenLessOrEqual);
        if (lookAhead == '<') {
            state = kLexAfterLess;
            return 0;
        }
        return single(kTokenLess);
    case '>':
        if (state == kLexAfterTwoGreater) {
            if (lookAhead == '=') {
                const int32_t result = HandOnToken(kTokenUnsignedShiftRightAssign);
                return result < 0 ? result : 1;
            }
            return HandOnToken(kTokenUnsignedShiftRight);
        }
        if (state == kLexAfterGreater) {
            if (lookAhead == '>') {
                state = kLexAfterTwoGreater;
                return 0;
            }
            if (lookAhead == '=') {
                const int32_t result = HandOnToken(kTokenShiftRightAssign);
                return result < 0 ? result : 1;
            }
            return HandOnToken(kTokenShiftRight);
        }
        if (state != kLexIdle) {
            return kScriptErrorUnexpectedCharacter;
        }
        if (lookAhead == '=') return pair(kTokenGreaterOrEqual);
        if (lookAhead == '>') {
            state = kLexAfterGreater;
            return 0;
        }
        return single(kTokenGreater);
    default:
        // Carriage return, "@", "$", quotes, backslash, control and high bytes.
        return 0;
    }
}
