// CExoString: the owned 8-bit text of the base library, and CResRef, the
// 16-character resource name compared without regard to case.
#pragma once

#include <cstdint>
#include <type_traits>

class CResRef;

// An empty string normally holds no buffer; a buffer holding "" behaves exactly
// like no buffer in every operation. Bytes are unsigned wherever compared.
class CExoString {
public:
    CExoString();
    CExoString(const char* text);
    CExoString(const CExoString& other);
    CExoString(CExoString&& other) noexcept;
    // The first `length` characters (fewer when a NUL comes first).
    CExoString(const char* text, int length);
    // Decimal text of the value.
    explicit CExoString(int value);
    // The name in its stored case.
    CExoString(const CResRef& resRef);
    ~CExoString();

    CExoString& operator=(const CExoString& other);
    CExoString& operator=(CExoString&& other) noexcept;
    CExoString& operator=(const char* text);

    // Never null: a static "" when empty.
    const char* Text() const;
    int GetLength() const;
    bool IsEmpty() const;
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
    void Assign(const char* text, uint32_t length);
    void Release();

    char* m_sString = nullptr;       // owned, NUL-terminated, or null
    uint32_t m_nBufferLength = 0;    // bytes of the buffer including the NUL
};

// 32 bytes: the name lower-cased (compared) then in its given case (shown).
// Neither half is terminated when the name has 16 characters.
class CResRef {
public:
    static constexpr int kMaxLength = 16;

    CResRef();
    CResRef(const CExoString& text);
    // Text constructor; a template so that a `char[16]` key picks the raw
    // constructor below while string literals and pointers come here.
    template <class CharPointer,
              std::enable_if_t<std::is_same_v<CharPointer, const char*> ||
                                   std::is_same_v<CharPointer, char*>,
                               int> = 0>
    CResRef(CharPointer text) { SetText(static_cast<const char*>(text)); }
    // Exactly 16 bytes as stored in archive keys and talk-table entries: no
    // search for a terminator.
    CResRef(const char (&bytes)[16]);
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
    int GetLength() const;
    bool IsSet() const { return m_resRef[0] != 0; }
    bool IsEmpty() const { return m_resRef[0] == 0; }
    CExoString CopyToString() const;
    // Copies the shown half into `buffer` and terminates it.
    void CopyToBuffer(char (&buffer)[17]) const;

private:
    void SetBytes(const char* bytes, int length);

    char m_resRef[2 * kMaxLength] = {};
};
static_assert(sizeof(CResRef) == 32);
