/*
 * Stores text inside the string object while it is short and in an owned heap block once it is
 * longer, and keeps fixed-length resource names that compare without regard to case. A tag byte
 * tells the two string layouts apart. Writers either hand their text to Assign or call Reserve,
 * fill the returned buffer and finish with SetLength, which writes the terminator and the length.
 * Searches, slices and case changes build on these and return new strings. Number parsing and
 * formatting share one "C" locale object, and formatted text passes through a shared scratch
 * buffer first.
 */
#include "exobase/exostring.h"

#include <locale.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Folds ASCII letters only, so bytes from 0x80 up pass unchanged and the result does not depend on
// the locale.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Conversions and formatting follow "C" numeric rules whatever the process locale.
locale_t CNumericLocale() {
    // Created on first use and kept for the rest of the run, so each later conversion reuses the
    // same object.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Switches the calling thread to the "C" locale for the object's lifetime. The destructor restores
// the previous locale on every way out of the scope, early returns included.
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

// Reads at most `length` bytes and stops earlier at a NUL, so the source may be an unterminated
// fixed-size field.
void CExoString::AssignBounded(const char* text, uint32_t length) {
    const uint32_t kept = uint32_t(strnlen(text, length));
    memcpy(Reserve(kept), text, kept);
    SetLength(kept);
}

CExoString::CExoString(int value) {
    // The longest value, -2147483648, takes 11 characters and a NUL, so 16 bytes are enough.
    char digits[16];
    snprintf(digits, sizeof digits, "%i", value);
    Assign(digits, uint32_t(strlen(digits)));
}

CExoString::CExoString(const CResRef& resRef) {
    const uint32_t length = uint32_t(resRef.GetLength());
    memcpy(Reserve(length), resRef.Text(), length);
    SetLength(length);
}

CExoString& CExoString::AssignCopy(const CExoString& other) {
    if (this != &other) {
        // An empty source gives the heap block back, whereas a non-empty one may reuse it.
        if (other.IsEmpty())
            Release();
        else
            Assign(other.Text(), uint32_t(other.GetLength()));
    }
    return *this;
}

CExoString& CExoString::operator=(const char* text) {
    if (!text || !*text) {
        Release();
    } else if (text != Text()) {
        Assign(text, uint32_t(strlen(text)));
    }
    return *this;
}

// The buffer must already have room for `length` + 1 bytes. A heap string keeps its length at
// offset 8, a local one in the tag byte itself.
void CExoString::SetLength(uint32_t length) {
    if (IsHeap()) {
        HeapText()[length] = 0;
        memcpy(m_data + 8, &length, sizeof length);
    } else {
        m_data[length] = 0;
        m_data[kTagByte] = char(length);
    }
}

// Returns room for `length` characters and a NUL. The old text is lost when a heap block is too
// small, and a new block has no terminator or length yet, so SetLength must follow the filling.
char* CExoString::Reserve(uint32_t length) {
    if (IsHeap()) {
        if (HeapSize() >= length + 1) return HeapText();
        Release();
    }
    if (length <= kLocalCapacity) return m_data;
    char* block = new char[size_t(length) + 1];
    const uint32_t size = length + 1;
    memcpy(m_data, &block, sizeof block);
    memcpy(m_data + 12, &size, sizeof size);
    m_data[kTagByte] = char(kHeapTag);
    return block;
}

void CExoString::Assign(const char* text, uint32_t length) {
    // A heap string stays on the heap when shorter text arrives: a block of 41 bytes takes 5
    // characters in place, since 41 >= 6. The move must tolerate overlap because `text` may lie
    // inside this string.
    if (IsHeap() ? HeapSize() >= length + 1 : length <= kLocalCapacity) {
        memmove(MutableText(), text, length);
        SetLength(length);
        return;
    }
    // A new block, filled before the old text (which `text` may point into) goes.
    char* block = new char[size_t(length) + 1];
    memcpy(block, text, length);
    block[length] = 0;
    Release();
    const uint32_t size = length + 1;
    memcpy(m_data, &block, sizeof block);
    memcpy(m_data + 8, &length, sizeof length);
    memcpy(m_data + 12, &size, sizeof size);
    m_data[kTagByte] = char(kHeapTag);
}

void CExoString::Release() {
    if (IsHeap()) delete[] HeapText();
    // All zero bytes form a valid empty local string, because a tag of 0 means length 0.
    memset(m_data, 0, sizeof m_data);
}

uint8_t CExoString::operator[](int index) const {
    // Any index outside the text yields 0, so callers can scan without checking the length.
    if (index < 0 || index >= GetLength()) return 0;
    return uint8_t(Text()[index]);
}

CExoString CExoString::operator+(const CExoString& other) const {
    int left = GetLength();
    int right = other.GetLength();
    if (left + right == 0) return CExoString();
    CExoString result;
    char* text = result.Reserve(uint32_t(left + right));
    memcpy(text, Text(), size_t(left));
    memcpy(text + left, other.Text(), size_t(right));
    result.SetLength(uint32_t(left + right));
    return result;
}

CExoString CExoString::Left(int count) const {
    int length = GetLength();
    if (count <= 0 || length == 0) return CExoString();
    return CExoString(Text(), count < length ? count : length);
}

CExoString CExoString::Right(int count) const {
    int length = GetLength();
    if (count <= 0 || length == 0) return CExoString();
    if (count > length) count = length;
    return CExoString(Text() + (length - count), count);
}

CExoString CExoString::SubString(int start, int count) const {
    int length = GetLength();
    if (start < 0 || start >= length || count == 0) return CExoString();
    int available = length - start;
    // A negative count means the rest of the text. With length 5, start 3 and count 10, 2
    // characters remain and are returned.
    if (count < 0 || count > available) count = available;
    return CExoString(Text() + start, count);
}

CExoString CExoString::LowerCase() const {
    CExoString result(*this);
    char* text = result.MutableText();
    for (int i = 0, n = result.GetLength(); i < n; ++i) text[i] = AsciiLower(text[i]);
    return result;
}

CExoString CExoString::UpperCase() const {
    CExoString result(*this);
    char* text = result.MutableText();
    for (int i = 0, n = result.GetLength(); i < n; ++i) text[i] = AsciiUpper(text[i]);
    return result;
}

int CExoString::Find(const CExoString& substring, int start) const {
    int length = GetLength();
    int wanted = substring.GetLength();
    if (length == 0 || wanted == 0 || start < 0 || start > length) return -1;
    const char* text = Text();
    // The last candidate is length minus wanted: in "abcabc", "bc" searched from 2 is found at 4.
    // A start equal to the length is accepted but finds nothing.
    for (int candidate = start; candidate + wanted <= length; ++candidate) {
        if (memcmp(text + candidate, substring.Text(), size_t(wanted)) == 0) return candidate;
    }
    return -1;
}

int CExoString::Find(char character, int start) const {
    int length = GetLength();
    if (length == 0 || character == 0 || start < 0 || start > length) return -1;
    const char* text = Text();
    for (int i = start; i < length; ++i) {
        if (text[i] == character) return i;
    }
    return -1;
}

int32_t CExoString::AsInt() const {
    if (IsEmpty()) return 0;
    // The 64-bit parse itself saturates, so the clamps below hold for any number of digits:
    // "3000000000" gives 2147483647. Parsing stops at the first non-digit, so "12abc" gives 12.
    long long value = strtoll_l(Text(), nullptr, 10, CNumericLocale());
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

float CExoString::AsFloat() const {
    if (IsEmpty()) return 0.0f;
    return float(strtod_l(Text(), nullptr, CNumericLocale()));
}

// Formats in two passes, one to measure and one to write. The arguments may point into this
// string, since its text is replaced only after the scratch buffer is complete. A formatting error
// leaves the string unchanged.
void CExoString::Format(const char* format, ...) {
    ScopedCLocale cLocale;
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    // A va_list is used up by one pass, so measuring needs its own copy.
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
        // The spare 256 bytes save reallocations when lengths creep up: 2000 characters give a
        // buffer of 2257. The buffer never shrinks.
        g_formatScratchSize = length + 257;
        g_formatScratch = new char[g_formatScratchSize];
    }
    vsnprintf(g_formatScratch, length + 1, format, arguments);
    va_end(arguments);

    // The text ends at the first NUL a "%c" of 0 may have put in.
    Assign(g_formatScratch, uint32_t(strnlen(g_formatScratch, length)));
}

bool CExoString::operator==(const CExoString& other) const {
    const int length = GetLength();
    return length == other.GetLength() && memcmp(Text(), other.Text(), size_t(length)) == 0;
}
// A null pointer compares like kEmptyText.
bool CExoString::operator==(const char* text) const { return strcmp(Text(), text ? text : kEmptyText) == 0; }
bool CExoString::operator!=(const CExoString& other) const { return !(*this == other); }
bool CExoString::operator!=(const char* text) const { return !(*this == text); }
// strcmp orders bytes as unsigned char.
bool CExoString::operator<(const CExoString& other) const { return strcmp(Text(), other.Text()) < 0; }
bool CExoString::operator>(const CExoString& other) const { return strcmp(Text(), other.Text()) > 0; }
bool CExoString::operator>=(const CExoString& other) const { return strcmp(Text(), other.Text()) >= 0; }

// Tells equality, not order: true means the same text apart from ASCII case.
bool CExoString::CompareNoCase(const CExoString& other) const {
    int length = GetLength();
    if (length != other.GetLength()) return false;
    const char* text = Text();
    const char* otherText = other.Text();
    for (int i = 0; i < length; ++i) {
        if (AsciiLower(text[i]) != AsciiLower(otherText[i])) return false;
    }
    return true;
}

// CResRef

CResRef::CResRef(const CExoString& text) { SetText(text); }

CResRef::CResRef(const char* text, unsigned char length) {
    if (!text) return;
    SetBytes(text, int(strnlen(text, length)));
}

void CResRef::SetText(const CExoString& text) { SetBytes(text.Text(), text.GetLength()); }

void CResRef::SetText(const char* text) { SetBytes(text ? text : "", text ? int(strnlen(text, kMaxLength)) : 0); }

void CResRef::SetBytes(const char* bytes, int length) {
    if (length > kMaxLength) length = kMaxLength;
    // The zero padding lets names be compared over their full width with memcmp, with no stale
    // bytes after a short name.
    char shown[kMaxLength] = {};
    memcpy(shown, bytes, size_t(length));
    FillHalves(shown);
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
    // All kMaxLength characters matched. Longer text is equal too if it starts with them, in line
    // with the cut SetBytes makes.
    return true;
}

bool CResRef::operator!=(const char* text) const { return !(*this == text); }

CExoString CResRef::CopyToString() const { return CExoString(*this); }

void CResRef::CopyToBuffer(char (&buffer)[17]) const {
    // Copies the second half of the storage, not the first half that comparisons use. A name of
    // full length has no NUL there, hence the one added below.
    memcpy(buffer, m_resRef + kMaxLength, kMaxLength);
    buffer[kMaxLength] = 0;
}
