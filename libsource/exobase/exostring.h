// CExoString: the owned 8-bit text of the base library, and CResRef, the
// 16-character resource name compared without regard to case.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "exobase/asciicase_internal.h"

class CResRef;

// A text of up to 22 characters is held inside the object; a longer one in a
// heap block. The length is kept, never counted. Text() of an empty string is a
// static "". Bytes are unsigned wherever compared.
class CExoString {
public:
    CExoString() = default;
    CExoString(const char* text) {
        if (!text || !*text) return;
        const size_t length = std::strlen(text);
        if (length > kLocalCapacity) {
            Assign(text, uint32_t(length));
            return;
        }
        std::memcpy(m_data, text, length);
        m_data[kTagByte] = char(length);
    }
    CExoString(const CExoString& other) {
        if (!other.IsHeap())
            std::memcpy(m_data, other.m_data, sizeof m_data);
        else if (other.HeapLength() != 0)
            Assign(other.HeapText(), other.HeapLength());
    }
    CExoString(CExoString&& other) noexcept {
        std::memcpy(m_data, other.m_data, sizeof m_data);
        std::memset(other.m_data, 0, sizeof other.m_data);
    }
    // The first `length` characters (fewer when a NUL comes first).
    CExoString(const char* text, int length) { AssignIntoEmpty(text, length); }
    // Decimal text of the value.
    explicit CExoString(int value);
    // The name in its stored case.
    CExoString(const CResRef& resRef);
    ~CExoString() {
        if (IsHeap()) delete[] HeapText();
    }

    CExoString& operator=(const CExoString& other) {
        if (!IsHeap() && !other.IsHeap()) {
            if (this != &other) std::memcpy(m_data, other.m_data, sizeof m_data);
            return *this;
        }
        return AssignCopy(other);
    }
    CExoString& operator=(CExoString&& other) noexcept {
        if (this != &other) {
            if (IsHeap()) delete[] HeapText();
            std::memcpy(m_data, other.m_data, sizeof m_data);
            std::memset(other.m_data, 0, sizeof other.m_data);
        }
        return *this;
    }
    CExoString& operator=(const char* text);

    // Never null: a static "" when empty. A moved or reassigned string's text
    // may move with it.
    const char* Text() const {
        if (IsHeap()) return HeapText();
        return m_data[kTagByte] != 0 ? m_data : kEmptyText;
    }
    int GetLength() const { return IsHeap() ? int(HeapLength()) : int(uint8_t(m_data[kTagByte])); }
    bool IsEmpty() const { return GetLength() == 0; }
    // The byte at `index`, unsigned; 0 outside the text.
    uint8_t operator[](int index) const;

    CExoString operator+(const CExoString& other) const;
    CExoString Left(int count) const;
    CExoString Right(int count) const;
    // `count` < 0 takes the rest of the text.
    CExoString SubString(int start, int count = -1) const;
    // ASCII letters only; every other byte unchanged.
    CExoString LowerCase() const;
    CExoString UpperCase() const;
    // Absolute position of the first match at or after `start`, or -1.
    int Find(const CExoString& substring, int start = 0) const;
    int Find(char character, int start = 0) const;

    // Decimal conversion clamped to 32 bits; "C" numeric rules whatever the locale.
    int32_t AsInt() const;
    float AsFloat() const;

    // printf-style formatting into this string, keeping a result of any length.
    // Shares one scratch buffer program-wide: user-interface thread only.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool operator==(const CExoString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const CExoString& other) const;
    bool operator!=(const char* text) const;
    bool operator<(const CExoString& other) const;
    bool operator>(const CExoString& other) const;
    bool operator>=(const CExoString& other) const;
    // Equality ignoring ASCII case.
    bool CompareNoCase(const CExoString& other) const;

private:
    // Layout of m_data. Held here: the text, its NUL, and in the last byte the
    // length. In a heap block: the block's pointer, the length and the block's
    // size (bytes including the NUL) at the front, and kHeapTag in the last byte.
    static constexpr int kTagByte = 23;
    static constexpr uint32_t kLocalCapacity = 22;  // characters, the NUL not counted
    static constexpr uint8_t kHeapTag = 0x80;
    static constexpr char kEmptyText[1] = {};

    bool IsHeap() const { return uint8_t(m_data[kTagByte]) == kHeapTag; }
    char* HeapText() const {
        char* text;
        std::memcpy(&text, m_data, sizeof text);
        return text;
    }
    uint32_t HeapLength() const {
        uint32_t length;
        std::memcpy(&length, m_data + 8, sizeof length);
        return length;
    }
    uint32_t HeapSize() const {
        uint32_t size;
        std::memcpy(&size, m_data + 12, sizeof size);
        return size;
    }
    char* MutableText() { return IsHeap() ? HeapText() : m_data; }
    void SetLength(uint32_t length);
    // Room for `length` characters and the NUL, the old text dropped; the
    // caller writes the text, then SetLength.
    char* Reserve(uint32_t length);
    // `text` may point into this string's own text.
    void Assign(const char* text, uint32_t length);
    // Copy assignment when either side holds a heap block.
    CExoString& AssignCopy(const CExoString& other);
    // The first `length` characters up to a NUL, into an empty string.
    void AssignBounded(const char* text, uint32_t length);
    // Into an empty string: copies 1 to kLocalCapacity characters and returns true when none is
    // a NUL; else returns false with the string still empty. Reads only those characters, as the
    // two overlapping blocks of 16, 8 or 4 bytes that start and end them, tested for a NUL at once
    // by their bytewise minimum. Always inlined: out of line, the call costs about as much as the
    // copy.
    [[gnu::always_inline]] bool CopyShortWithoutNul(const char* text, uint32_t length) {
        if (length >= 16) {
            if (!CopyCoveringBlocks<16>(text, length)) return false;
        } else if (length >= 8) {
            if (!CopyCoveringBlocks<8>(text, length)) return false;
        } else if (length >= 4) {
            if (!CopyCoveringBlocks<4>(text, length)) return false;
        } else {
            // 1 to 3 characters: the first, the middle and the last cover them all.
            const char first = text[0], middle = text[length / 2], last = text[length - 1];
            if (first == 0 || middle == 0 || last == 0) return false;
            m_data[0] = first;
            m_data[length / 2] = middle;
            m_data[length - 1] = last;
        }
        m_data[kTagByte] = char(length);
        return true;
    }
    // CopyShortWithoutNul's blocks of kSize bytes, for kSize <= length <= 2 * kSize.
    template <uint32_t kSize>
    [[gnu::always_inline]] bool CopyCoveringBlocks(const char* text, uint32_t length) {
        typedef uint8_t Block __attribute__((vector_size(kSize)));
        Block first, last;
        std::memcpy(&first, text, kSize);
        std::memcpy(&last, text + length - kSize, kSize);
        const Block least = first < last ? first : last;
        const Block nul = least == 0;
        // The flags as words, so that no vector needs to be stored to be read.
        constexpr uint32_t kWords = kSize > 8 ? 2 : 1;
        uint64_t nulWords[kWords] = {};
        std::memcpy(nulWords, &nul, kSize);
        if ((nulWords[0] | nulWords[kWords - 1]) != 0) return false;
        std::memcpy(m_data, &first, kSize);
        std::memcpy(m_data + length - kSize, &last, kSize);
        return true;
    }
    // The first `length` characters up to a NUL, into an empty string.
    void AssignIntoEmpty(const char* text, int length) {
        if (!text || length < 1) return;
        if (uint32_t(length) > kLocalCapacity || !CopyShortWithoutNul(text, uint32_t(length)))
            AssignBounded(text, uint32_t(length));
    }
    void Release();

    // A localized string fills its free entries, which hold empty strings, in place.
    friend class CExoLocString;

    alignas(8) char m_data[24] = {};
};
static_assert(sizeof(CExoString) == 24);

// 32 bytes: the name lower-cased (compared) then in its given case (shown).
// Neither half is terminated when the name has 16 characters.
class CResRef {
public:
    static constexpr int kMaxLength = 16;

    CResRef() = default;
    CResRef(const CExoString& text);
    // Text constructor; a template so that a `char[16]` key picks the raw
    // constructor below while string literals and pointers come here.
    template <class CharPointer,
              std::enable_if_t<std::is_same_v<CharPointer, const char*> ||
                                   std::is_same_v<CharPointer, char*>,
                               int> = 0>
    [[gnu::always_inline]] CResRef(CharPointer text) {
        // Inlined everywhere so that a literal's halves are folded where it is named.
        if (__builtin_constant_p(std::strlen(text))) {
            char shown[kMaxLength] = {};
            const size_t length = std::strlen(text);
            std::memcpy(shown, text, length < size_t(kMaxLength) ? length : size_t(kMaxLength));
            FillHalves(shown);
        } else {
            SetText(static_cast<const char*>(text));
        }
    }
    // Exactly 16 bytes as stored in archive keys and talk-table entries: no
    // search for a terminator.
    CResRef(const char (&bytes)[16]) { FillHalves(bytes); }
    // The first `length` characters, for length-prefixed fields; null gives "".
    CResRef(const char* text, unsigned char length);
    CResRef(const CResRef& other) = default;
    CResRef& operator=(const CResRef& other) = default;

    void SetText(const CExoString& text);
    void SetText(const char* text);

    bool operator==(const CResRef& other) const;
    bool operator!=(const CResRef& other) const;
    // At most 16 characters compared, lower-cased, stopping after a matching NUL.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const;

    // Bytes 16..31: not terminated for a 16-character name.
    const char* Text() const { return m_resRef + kMaxLength; }
    int GetLength() const {
        if constexpr (std::endian::native == std::endian::little) {
            // The shown half read as two words; the lowest zero byte's flag is the lowest set bit.
            auto zeroFlags = [](uint64_t word) {
                return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
            };
            uint64_t low, high;
            std::memcpy(&low, m_resRef + kMaxLength, 8);
            std::memcpy(&high, m_resRef + kMaxLength + 8, 8);
            if (const uint64_t flags = zeroFlags(low)) return std::countr_zero(flags) / 8;
            if (const uint64_t flags = zeroFlags(high)) return 8 + std::countr_zero(flags) / 8;
            return kMaxLength;
        } else {
            return int(strnlen(m_resRef + kMaxLength, kMaxLength));
        }
    }
    bool IsSet() const { return m_resRef[0] != 0; }
    bool IsEmpty() const { return m_resRef[0] == 0; }
    CExoString CopyToString() const;
    // Copies the shown half into `buffer` and terminates it.
    void CopyToBuffer(char (&buffer)[17]) const;

private:
    void SetBytes(const char* bytes, int length);
    // Both halves from the 16 shown bytes, lowered as one vector of two words.
    void FillHalves(const char* shown) {
        typedef uint64_t Words __attribute__((vector_size(16)));
        Words bytes;
        std::memcpy(&bytes, shown, sizeof bytes);
        const Words lowered = asciicase::AsciiLowerWords(bytes);
        std::memcpy(m_resRef, &lowered, sizeof lowered);
        std::memcpy(m_resRef + kMaxLength, shown, kMaxLength);
    }

    char m_resRef[2 * kMaxLength] = {};
};
static_assert(sizeof(CResRef) == 32);
