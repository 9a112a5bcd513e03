#include "exobase/exostring.h"

#include <locale.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kEmptyText[1] = {0};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Conversions and formatting follow "C" numeric rules whatever the process locale.
locale_t CNumericLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

class ScopedCLocale {
public:
    ScopedCLocale() : previous_(uselocale(CNumericLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }

private:
    locale_t previous_;
};

// The one formatting scratch buffer of the program (user-interface thread).
char* g_formatScratch = nullptr;
size_t g_formatScratchSize = 0;

}  // namespace

CExoString::CExoString() = default;

CExoString::CExoString(const char* text) {
    if (text && *text) Assign(text, uint32_t(strlen(text)));
}

CExoString::CExoString(const CExoString& other) {
    if (!other.IsEmpty()) Assign(other.m_sString, uint32_t(other.GetLength()));
}

CExoString::CExoString(CExoString&& other) noexcept
    : m_sString(other.m_sString), m_nBufferLength(other.m_nBufferLength) {
    other.m_sString = nullptr;
    other.m_nBufferLength = 0;
}

CExoString::CExoString(const char* text, int length) {
    if (!text || length < 1) return;
    m_sString = new char[size_t(length) + 1];
    m_nBufferLength = uint32_t(length) + 1;
    strncpy(m_sString, text, size_t(length));
    m_sString[length] = 0;
}

CExoString::CExoString(int value) {
    char digits[16];
    snprintf(digits, sizeof digits, "%i", value);
    Assign(digits, uint32_t(strlen(digits)));
}

CExoString::CExoString(const CResRef& resRef) {
    int length = resRef.GetLength();
    m_sString = new char[size_t(length) + 1];
    m_nBufferLength = uint32_t(length) + 1;
    memcpy(m_sString, resRef.Text(), size_t(length));
    m_sString[length] = 0;
}

CExoString::~CExoString() { Release(); }

CExoString& CExoString::operator=(const CExoString& other) {
    if (this != &other) {
        if (other.IsEmpty())
            Release();
        else
            Assign(other.m_sString, uint32_t(other.GetLength()));
    }
    return *this;
}

CExoString& CExoString::operator=(CExoString&& other) noexcept {
    if (this != &other) {
        Release();
        m_sString = other.m_sString;
        m_nBufferLength = other.m_nBufferLength;
        other.m_sString = nullptr;
        other.m_nBufferLength = 0;
    }
    return *this;
}

CExoString& CExoString::operator=(const char* text) {
    if (!text || !*text) {
        Release();
    } else if (text != m_sString) {
        // `text` may point into this buffer; Assign copies before freeing.
        Assign(text, uint32_t(strlen(text)));
    }
    return *this;
}

void CExoString::Assign(const char* text, uint32_t length) {
    if (m_sString && m_nBufferLength >= length + 1) {
        memmove(m_sString, text, length);
        m_sString[length] = 0;
        return;
    }
    char* fresh = new char[size_t(length) + 1];
    memcpy(fresh, text, length);
    fresh[length] = 0;
    delete[] m_sString;
    m_sString = fresh;
    m_nBufferLength = length + 1;
}

void CExoString::Release() {
    delete[] m_sString;
    m_sString = nullptr;
    m_nBufferLength = 0;
}

const char* CExoString::Text() const { return m_sString ? m_sString : kEmptyText; }

int CExoString::GetLength() const { return m_sString ? int(strlen(m_sString)) : 0; }

bool CExoString::IsEmpty() const { return !m_sString || !*m_sString; }

uint8_t CExoString::operator[](int index) const {
    if (index < 0 || index >= GetLength()) return 0;
    return uint8_t(m_sString[index]);
}

CExoString CExoString::operator+(const CExoString& other) const {
    int left = GetLength();
    int right = other.GetLength();
    if (left + right == 0) return CExoString();
    CExoString result;
    result.m_sString = new char[size_t(left) + size_t(right) + 1];
    result.m_nBufferLength = uint32_t(left + right + 1);
    memcpy(result.m_sString, Text(), size_t(left));
    memcpy(result.m_sString + left, other.Text(), size_t(right));
    result.m_sString[left + right] = 0;
    return result;
}

CExoString CExoString::Left(int count) const {
    int length = GetLength();
    if (count <= 0 || length == 0) return CExoString();
    return CExoString(m_sString, count < length ? count : length);
}

CExoString CExoString::Right(int count) const {
    int length = GetLength();
    if (count <= 0 || length == 0) return CExoString();
    if (count > length) count = length;
    return CExoString(m_sString + (length - count), count);
}

CExoString CExoString::SubString(int start, int count) const {
    int length = GetLength();
    if (start < 0 || start >= length || count == 0) return CExoString();
    int available = length - start;
    if (count < 0 || count > available) count = available;
    return CExoString(m_sString + start, count);
}

CExoString CExoString::LowerCase() const {
    CExoString result(*this);
    for (int i = 0, n = result.GetLength(); i < n; ++i) result.m_sString[i] = AsciiLower(result.m_sString[i]);
    return result;
}

CExoString CExoString::UpperCase() const {
    CExoString result(*this);
    for (int i = 0, n = result.GetLength(); i < n; ++i) result.m_sString[i] = AsciiUpper(result.m_sString[i]);
    return result;
}

int CExoString::Find(const CExoString& substring, int start) const {
    int length = GetLength();
    int wanted = substring.GetLength();
    if (length == 0 || wanted == 0 || start < 0 || start > length) return -1;
    for (int candidate = start; candidate + wanted <= length; ++candidate) {
        if (memcmp(m_sString + candidate, substring.m_sString, size_t(wanted)) == 0) return candidate;
    }
    return -1;
}

int CExoString::Find(char character, int start) const {
    int length = GetLength();
    if (length == 0 || character == 0 || start < 0 || start > length) return -1;
    for (int i = start; i < length; ++i) {
        if (m_sString[i] == character) return i;
    }
    return -1;
}

int32_t CExoString::AsInt() const {
    if (IsEmpty()) return 0;
    long long value = strtoll_l(m_sString, nullptr, 10, CNumericLocale());
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

float CExoString::AsFloat() const {
    if (IsEmpty()) return 0.0f;
    return float(strtod_l(m_sString, nullptr, CNumericLocale()));
}

void CExoString::Format(const char* format, ...) {
    ScopedCLocale cLocale;
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    int needed = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (needed < 0) {
        va_end(arguments);
        return;
    }
    size_t length = size_t(needed);
    if (!g_formatScratch) {
        g_formatScratchSize = 1024;
        g_formatScratch = new char[g_formatScratchSize];
    }
    if (g_formatScratchSize < length + 1) {
        delete[] g_formatScratch;
        g_formatScratchSize = length + 257;
        g_formatScratch = new char[g_formatScratchSize];
    }
    vsnprintf(g_formatScratch, length + 1, format, arguments);
    va_end(arguments);

    if (!m_sString || m_nBufferLength < length + 2) {
        delete[] m_sString;
        m_sString = new char[length + 2];
        m_nBufferLength = uint32_t(length + 2);
    }
    memcpy(m_sString, g_formatScratch, length + 1);
    m_sString[length] = 0;
}

bool CExoString::operator==(const CExoString& other) const { return strcmp(Text(), other.Text()) == 0; }
bool CExoString::operator==(const char* text) const { return strcmp(Text(), text ? text : kEmptyText) == 0; }
bool CExoString::operator!=(const CExoString& other) const { return !(*this == other); }
bool CExoString::operator!=(const char* text) const { return !(*this == text); }
// strcmp orders bytes as unsigned char.
bool CExoString::operator<(const CExoString& other) const { return strcmp(Text(), other.Text()) < 0; }
bool CExoString::operator>(const CExoString& other) const { return strcmp(Text(), other.Text()) > 0; }
bool CExoString::operator>=(const CExoString& other) const { return strcmp(Text(), other.Text()) >= 0; }

bool CExoString::CompareNoCase(const CExoString& other) const {
    int length = GetLength();
    if (length != other.GetLength()) return false;
    for (int i = 0; i < length; ++i) {
        if (AsciiLower(m_sString[i]) != AsciiLower(other.m_sString[i])) return false;
    }
    return true;
}

// CResRef

CResRef::CResRef() = default;

CResRef::CResRef(const CExoString& text) { SetText(text); }

CResRef::CResRef(const char (&bytes)[16]) {
    for (int i = 0; i < kMaxLength; ++i) {
        m_resRef[i] = AsciiLower(bytes[i]);
        m_resRef[kMaxLength + i] = bytes[i];
    }
}

CResRef::CResRef(const char* text, unsigned char length) {
    if (!text) return;
    CExoString name(text, int(length));
    SetText(name);
}

void CResRef::SetText(const CExoString& text) { SetBytes(text.Text(), text.GetLength()); }

void CResRef::SetText(const char* text) { SetBytes(text ? text : "", text ? int(strnlen(text, kMaxLength)) : 0); }

void CResRef::SetBytes(const char* bytes, int length) {
    memset(m_resRef, 0, sizeof m_resRef);
    if (length > kMaxLength) length = kMaxLength;
    for (int i = 0; i < length; ++i) {
        m_resRef[i] = AsciiLower(bytes[i]);
        m_resRef[kMaxLength + i] = bytes[i];
    }
}

bool CResRef::operator==(const CResRef& other) const { return memcmp(m_resRef, other.m_resRef, kMaxLength) == 0; }
bool CResRef::operator!=(const CResRef& other) const { return !(*this == other); }

bool CResRef::operator==(const char* text) const {
    if (!text || !*text) return IsEmpty();
    for (int i = 0; i < kMaxLength; ++i) {
        char c = AsciiLower(text[i]);
        if (c != m_resRef[i]) return false;
        if (c == 0) return true;
    }
    return true;
}

bool CResRef::operator!=(const char* text) const { return !(*this == text); }

int CResRef::GetLength() const { return int(strnlen(m_resRef + kMaxLength, kMaxLength)); }

CExoString CResRef::CopyToString() const { return CExoString(*this); }

void CResRef::CopyToBuffer(char (&buffer)[17]) const {
    memcpy(buffer, m_resRef + kMaxLength, kMaxLength);
    buffer[kMaxLength] = 0;
}
